// The effect bindings: class-to-filter names, properties against the filter
// descriptors, a class without its filter, processing, the adapter and the
// registration -- and a rendered frame that shows the effect.
#include <gtest/gtest.h>

#include <QMetaProperty>

#include <cmath>

#include "effects/fx_catalogue.h"
#include "shader/fx_shader_cpu.h"
#include "platform/scene/dx_shader_host.h"
#include "platform/scene/vx_registry.h"
#include "scene_bindings/dx_vgimagefx.h"
#include "support/fx_test_support.h"
#include "vx_test_scene.h"

namespace {
// A fresh registry with the whole catalogue (tests below empty it).
void RegisterFilters() {
  DestroyFilterRegistry();
  RegisterCatalogue();
}

class ImageFX : public testing::Test {
 protected:
  void SetUp() override {
    static const bool once = [] {
      RegisterImageFXEffects();
      return true;
    }();
    (void)once;
    if (!ShaderDevice) ShaderDevice = std::make_unique<TfxShaderDeviceCPU>(64, 64);
    RegisterFilters();
  }
  TvxImage Owner;
};

std::string Name(const QMetaObject* mo) { return mo->className(); }
}  // namespace

TEST_F(ImageFX, ClassNamesNameTheirFilters) {
  const std::pair<const char*, const char*> cases[] = {
      {"TvxFillRGBEffect", "FillRGB"},
      {"TvxRadialBlurEffect", "RadialBlur"},
      {"TvxSlideTransitionEffect", "SlideTransition"},
      {"TvxBoxBlurEffect", "BoxBlur"},
      {"TvxAffineTransformEffect", "AffineTransform"},
      {"TvxBandedSwirlTransitionEffect", "BandedSwirlTransition"},
  };
  for (auto [cls, filter] : cases) {
    EXPECT_EQ(TvxImageFXEffect::FilterNameOf(cls), filter);
    std::unique_ptr<QObject> o(CreateVisualObject(cls, &Owner));
    auto* fx = qobject_cast<TvxImageFXEffect*>(o.get());
    ASSERT_NE(fx, nullptr) << cls;
    ASSERT_NE(fx->Filter(), nullptr) << cls;
    EXPECT_EQ(fx->Filter()->Name(), filter);
    EXPECT_TRUE(fx->DisablePaint());
    EXPECT_TRUE(fx->Enabled());
  }
  // Registry names that differ from the filter classes' names.
  const std::pair<const char*, const char*> classes[] = {
      {"FillRGB", "TfxFillOpaqueFilter"},
      {"RadialBlur", "TfxZoomBlurFilter"},
      {"BoxBlur", "TfxBlurFilter"},
      {"SlideTransition", "TfxSlideInTransition"},
  };
  for (auto [filter, cls] : classes) {
    ASSERT_NE(FindFilterClass(filter), nullptr) << filter;
    EXPECT_STREQ(FindFilterClass(filter)->ClassName, cls);
  }
}

TEST_F(ImageFX, RegisteredInOrderUnderSceneCategories) {
  const auto& classes = ImageFXEffectClasses();
  ASSERT_EQ(classes.size(), 57u);
  EXPECT_EQ(Name(classes.front().Class), "TvxRippleEffect");
  EXPECT_EQ(Name(classes[9].Class), "TvxTilerEffect");
  EXPECT_STREQ(classes[9].Category, "FX Tiles");
  EXPECT_EQ(Name(classes[18].Class), "TvxFillRGBEffect");
  EXPECT_EQ(Name(classes.back().Class), "TvxRadialBlurEffect");
  EXPECT_STREQ(classes.back().Category, "FX Blur");
  // The scene's registry holds them in that order, creatable by name.
  std::vector<std::string> registered;
  for (const TvxObjectClassEntry& e : VisualObjectRegistry())
    if (e.Category.startsWith("FX ")) registered.push_back(e.Class->className());
  ASSERT_EQ(registered.size(), 57u);
  for (size_t i = 0; i < 57; ++i) EXPECT_EQ(registered[i], Name(classes[i].Class));
  std::unique_ptr<QObject> o(CreateVisualObject("tvxrippleeffect", &Owner));
  EXPECT_NE(qobject_cast<TvxRippleEffect*>(o.get()), nullptr);
  EXPECT_EQ(CreateVisualObject("TvxNoSuchEffect", &Owner), nullptr);
}

// Every class with a registered filter: its published properties are the
// filter's float and colour values in order, reading their defaults and
// clamping to their ranges.
TEST_F(ImageFX, PublishedPropertiesFollowTheFilterDescriptor) {
  int checked = 0;
  for (const TvxImageFXClass& c : ImageFXEffectClasses()) {
    std::unique_ptr<QObject> o(c.Class->newInstance(Q_ARG(QObject*, &Owner)));
    auto* fx = qobject_cast<TvxImageFXEffect*>(o.get());
    ASSERT_NE(fx, nullptr);
    if (!fx->Filter()) continue;
    ++checked;
    std::vector<std::string> props, values;
    const QMetaObject* mo = c.Class;
    for (int i = TvxImageFXEffect::staticMetaObject.propertyCount(); i < mo->propertyCount(); ++i)
      props.push_back(mo->property(i).name());
    for (const TfxValueRec& v : fx->Filter()->Values())
      if (v.ValueType == feValueFloat || v.ValueType == feValueColor) values.push_back(v.Name);
    EXPECT_EQ(props, values) << Name(mo);
    for (const TfxValueRec& v : fx->Filter()->Values()) {
      const char* n = v.Name.c_str();
      if (v.ValueType == feValueFloat) {
        EXPECT_FLOAT_EQ(fx->property(n).toFloat(), float(v.Default.AsNumber())) << Name(mo) << n;
        fx->setProperty(n, float(v.Max.AsNumber() + 1000));
        EXPECT_FLOAT_EQ(fx->property(n).toFloat(), float(v.Max.AsNumber())) << Name(mo) << n;
        fx->setProperty(n, float(v.Min.AsNumber() - 1000));
        EXPECT_FLOAT_EQ(fx->property(n).toFloat(), float(v.Min.AsNumber())) << Name(mo) << n;
      } else if (v.ValueType == feValueColor) {
        EXPECT_EQ(fx->property(n).toUInt(), v.Default.AsColor());
        fx->setProperty(n, 0x12345678u);
        EXPECT_EQ(fx->property(n).toUInt(), 0x12345678u);
      }
    }
  }
  EXPECT_EQ(checked, 57);  // the whole catalogue
}

TEST_F(ImageFX, RoundTripsClampAndRoundPoints) {
  TvxRippleEffect ripple(&Owner);
  EXPECT_EQ(ripple.Center(), vxPoint(150, 150));
  EXPECT_FLOAT_EQ(ripple.Frequency(), 70);
  ripple.SetAmplitude(5);
  EXPECT_FLOAT_EQ(ripple.Amplitude(), 1);
  ripple.SetAmplitude(-1);
  EXPECT_FLOAT_EQ(ripple.Amplitude(), 0);
  ripple.SetCenter({150.5f, 151.5f});
  EXPECT_EQ(ripple.Center(), vxPoint(150, 152));  // halves to even
  ripple.SetCenter({-10, 70000});
  EXPECT_EQ(ripple.Center(), vxPoint(-10, 70000));  // points are not clamped
  ripple.SetCenter({-2.5f, 3.49f});
  EXPECT_EQ(ripple.Center(), vxPoint(-2, 3));

  TvxFillEffect fill(&Owner);
  EXPECT_EQ(fill.Color(), 4280299584u);
  fill.SetColor(0xFFFFFFFFu);
  EXPECT_EQ(fill.Color(), 0xFFFFFFFFu);

  TvxNormalBlendEffect blend(&Owner);
  EXPECT_EQ(blend.Target(), nullptr);
  TvxBitmap target(3, 3);
  blend.SetTarget(&target);
  EXPECT_EQ(blend.Target(), &target);
  blend.SetTarget(nullptr);
  EXPECT_EQ(blend.Target(), nullptr);
  EXPECT_FALSE(DecodeObject(blend.Filter()->GetValue("Target")));

  TvxColorKeyAlphaEffect key(&Owner);
  key.SetColorKey(0.7f);
  EXPECT_FLOAT_EQ(key.ColorKey(), 0.7f);
  key.SetColorKey(-3);
  EXPECT_FLOAT_EQ(key.ColorKey(), -1);
}

// Callers that know only a value's name reach points and the target through
// the base class; a name of another kind, or none, sets nothing.
TEST_F(ImageFX, PointsAndTargetSetByValueName) {
  TvxSlideTransitionEffect slide(&Owner);
  TvxImageFXEffect& base = slide;
  EXPECT_TRUE(base.SetPointByName("slideamount", {7, -9}));
  EXPECT_EQ(slide.SlideAmount(), vxPoint(7, -9));
  TvxBitmap target(2, 2);
  EXPECT_TRUE(base.SetBitmapByName("Target", &target));
  EXPECT_EQ(slide.Target(), &target);
  EXPECT_FALSE(base.SetPointByName("Progress", {1, 1}));  // a float
  EXPECT_FALSE(base.SetPointByName("Center", {1, 1}));    // not a value of this filter
  EXPECT_FALSE(base.SetBitmapByName("SlideAmount", nullptr));
  EXPECT_FLOAT_EQ(slide.Progress(), 30);
  EXPECT_EQ(slide.Target(), &target);

  TvxRippleEffect ripple(&Owner);
  EXPECT_FALSE(ripple.SetBitmapByName("Target", &target));
  EXPECT_TRUE(ripple.SetPointByName("Center", {3, 4}));
  EXPECT_EQ(ripple.Center(), vxPoint(3, 4));
}

TEST_F(ImageFX, WritesReRenderTheOwner) {
  TvxRippleEffect ripple(&Owner);
  Owner.SetSize(8, 8);
  QImage canvas(8, 8, QImage::Format_ARGB32_Premultiplied);
  QPainter p(&canvas);
  Owner.PaintTo(p);
  EXPECT_FALSE(Owner.EffectsMarked());
  ripple.SetPhase(3);
  EXPECT_TRUE(Owner.EffectsMarked());
  Owner.PaintTo(p);
  ripple.SetCenter({1, 1});
  EXPECT_TRUE(Owner.EffectsMarked());
}

TEST_F(ImageFX, WithoutItsFilterAClassReadsZeroAndIgnoresWrites) {
  DestroyFilterRegistry();
  TvxRippleEffect ripple(&Owner);
  TvxFillEffect fill(&Owner);
  TvxSlideTransitionEffect slide(&Owner);
  EXPECT_EQ(ripple.Filter(), nullptr);
  ripple.SetAmplitude(0.5f);
  ripple.SetCenter({3, 4});
  EXPECT_FLOAT_EQ(ripple.Amplitude(), 0);
  EXPECT_EQ(ripple.Center(), vxPoint(0, 0));
  EXPECT_FLOAT_EQ(ripple.property("Frequency").toFloat(), 0);
  fill.SetColor(0xFF00FF00);
  EXPECT_EQ(fill.Color(), 0u);
  TvxBitmap target(2, 2);
  slide.SetTarget(&target);
  EXPECT_EQ(slide.Target(), nullptr);
  EXPECT_EQ(slide.SlideAmount(), vxPoint(0, 0));
  TvxBitmap visual(4, 4);
  visual.Clear(0xFF102030);
  ripple.ProcessEffect(nullptr, &visual, 0);
  EXPECT_EQ(visual.Scanline(3)[3], 0xFF102030u);
}

TEST_F(ImageFX, EveryProcessEffectCallProcesses) {
  TvxInvertEffect invert(&Owner);
  ASSERT_NE(invert.Filter(), nullptr);
  TvxBitmap visual(6, 4);
  visual.Clear(0xFF204080);
  invert.ProcessEffect(nullptr, &visual, 0);
  EXPECT_EQ(visual.Scanline(2)[3], 0xFFDFBF7Fu);
  invert.ProcessEffect(nullptr, &visual, 0);  // same visual, nothing else set
  EXPECT_EQ(visual.Scanline(2)[3], 0xFF204080u);

  // An empty visual later receives the earlier output the filter kept.
  TvxBitmap empty;
  invert.ProcessEffect(nullptr, &empty, 0);
  EXPECT_EQ(empty.Width(), 6);
  EXPECT_EQ(empty.Scanline(0)[0], 0xFF204080u);
  // An effect that never produced anything leaves an empty visual alone.
  TvxMonochromeEffect mono(&Owner);
  TvxBitmap empty2;
  mono.ProcessEffect(nullptr, &empty2, 0);
  EXPECT_TRUE(empty2.IsEmpty());
}

TEST_F(ImageFX, TransitionTargetIsStretchedOverTheObject) {
  TvxFadeTransitionEffect fade(&Owner);
  ASSERT_NE(fade.Filter(), nullptr);
  TvxBitmap target;
  FillHalves(target, 300, 200, 0xFFFF0000, 0xFF0000FF);
  fade.SetTarget(&target);
  fade.SetProgress(100);
  TvxBitmap visual(640, 480);
  visual.Clear(0xFF00FF00);
  fade.ProcessEffect(nullptr, &visual, 0);
  ASSERT_EQ(visual.Width(), 640);
  EXPECT_EQ(visual.Scanline(100)[100], 0xFFFF0000u);
  EXPECT_EQ(visual.Scanline(400)[300], 0xFFFF0000u);
  EXPECT_EQ(visual.Scanline(100)[340], 0xFF0000FFu);
  EXPECT_EQ(visual.Scanline(470)[630], 0xFF0000FFu);
}

TEST_F(ImageFX, AdapterServesSceneBitmapsUntilUnregistered) {
  const TfxAdapter& a = VXBitmapAdapter;
  TvxBitmap b(5, 3);
  TfxTestBitmap other(2, 2);
  EXPECT_TRUE(a.Support(fxObject(&b)));
  EXPECT_FALSE(a.Support(fxObject(&other)));
  EXPECT_EQ(a.GetWidth(fxObject(&b)), 5);
  EXPECT_EQ(a.GetScanline(fxObject(&b), 2), b.Bits() + 10);
  EXPECT_EQ(a.GetScanline(fxObject(&b), 3), nullptr);
  EXPECT_EQ(a.GetStartLine(fxObject(&b)), b.Bits());
  b.Clear(7);
  a.SetSize(fxObject(&b), 5, 3);
  EXPECT_EQ(b.Scanline(1)[1], 7u);
  a.SetSize(fxObject(&b), 2, 2);
  EXPECT_EQ(b.Scanline(1)[1], 0u);
  TfxObject made = a.Create(4, 4);
  ASSERT_TRUE(made.Is<TvxBitmap>());
  EXPECT_EQ(made.As<TvxBitmap>()->Scanline(3)[3], 0u);
  a.Destroy(made);

  EXPECT_EQ(FindAdapter(fxObject(&b)), &VXBitmapAdapter);
  UnregisterImageFXEffects();
  EXPECT_EQ(FindAdapter(fxObject(&b)), nullptr);
  RegisterAdapter(&VXBitmapAdapter);
}

// A frame of the scene with an engine effect on and off: the layer's pixels
// change as the filter says, on each device.
class ImageFXFrame : public testing::TestWithParam<std::string> {};

TEST_P(ImageFXFrame, RenderedFrameShowsTheEffect) {
  RegisterImageFXEffects();
  if (!UseSceneDevice(GetParam())) GTEST_SKIP() << "no " << GetParam() << " device here";
  RegisterFilters();
  TvxTestScene t;
  FillHalves(t.Stage.imgView->Bitmap(), 531, 291, 0xFFC83C1E, 0xFF2080F0);
  auto* invert = new TvxInvertEffect(t.Stage.imgView);
  invert->SetEnabled(false);
  auto* fill = new TvxFillRGBEffect(t.Stage.imgView);
  fill->SetEnabled(false);
  t.Stage.imgView->Repaint();

  auto near = [](QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) <= 2 && std::abs(qGreen(a) - qGreen(b)) <= 2 &&
           std::abs(qBlue(a) - qBlue(b)) <= 2;
  };
  QImage off = t.Frame();
  EXPECT_TRUE(near(t.LayerPixel(off, 130, 145), 0xFFC83C1E));
  invert->SetEnabled(true);
  QImage on = t.Frame();
  EXPECT_TRUE(near(t.LayerPixel(on, 130, 145), 0xFF37C3E1)) << std::hex << t.LayerPixel(on, 130, 145);
  EXPECT_TRUE(near(t.LayerPixel(on, 400, 145), 0xFFDF7F0F)) << std::hex << t.LayerPixel(on, 400, 145);
  EXPECT_EQ(on.pixel(5, 5), off.pixel(5, 5));

  // A property write re-runs the filter in the next frame.
  invert->SetEnabled(false);
  fill->SetEnabled(true);
  fill->SetColor(0xFF00FF00);
  EXPECT_TRUE(near(t.LayerPixel(t.Frame(), 265, 145), 0xFF00FF00));
  fill->SetColor(0xFF0000FF);
  EXPECT_TRUE(near(t.LayerPixel(t.Frame(), 265, 145), 0xFF0000FF));

  // The painter path (no OpenGL 3.3 for the scene) shows the same result.
  t.Scene->SetPainterRendering(true);
  EXPECT_TRUE(near(t.LayerPixel(t.Frame(), 265, 145), 0xFF0000FF));
  delete invert;
  delete fill;
  ShaderDevice.reset();
}

namespace {
// A child painted into the picture under its owner's effects; counts that.
class TPaintCounter : public TvxControl {
 public:
  using TvxControl::TvxControl;
  int Paints = 0;

 protected:
  void PaintContent(QPainter&) override { ++Paints; }
};
}  // namespace

// A value change runs the filter again over the picture as it was painted,
// and the layer draws the new result without painting the rest again; on
// OpenGL the result never leaves the GPU. A new picture is read again.
TEST_P(ImageFXFrame, ValuesRunOverTheKeptPictureAndNewPicturesAreRead) {
  RegisterImageFXEffects();
  if (!UseSceneDevice(GetParam())) GTEST_SKIP() << "no " << GetParam() << " device here";
  RegisterFilters();
  TvxTestScene t;
  TvxImage* img = t.Stage.imgView;
  TdxObjectLayer* layer = t.Stage.FrameLayer;
  FillHalves(img->Bitmap(), 531, 291, 0xFFC83C1E, 0xFF2080F0);
  auto* counter = new TPaintCounter(img);
  counter->SetBounds(0, 0, 4, 4);
  auto* fill = new TvxFillRGBEffect(img);
  fill->SetColor(0xFF00FF00);
  img->Repaint();
  t.Frame();
  const int paints = counter->Paints;
  const quint64 content = layer->ContentGeneration();
  ASSERT_NE(layer->Overlay(), nullptr);
  EXPECT_EQ(layer->Overlay()->Result.Texture != 0, GetParam() == "gl");

  auto near = [](QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) <= 2 && std::abs(qGreen(a) - qGreen(b)) <= 2 &&
           std::abs(qBlue(a) - qBlue(b)) <= 2;
  };
  for (uint32_t colour : {0xFF0000FFu, 0xFFFF8000u}) {
    fill->SetColor(colour);
    const QImage f = t.Frame();
    EXPECT_TRUE(near(t.LayerPixel(f, 130, 145), colour)) << std::hex << t.LayerPixel(f, 130, 145);
  }
  EXPECT_EQ(counter->Paints, paints);
  EXPECT_EQ(layer->ContentGeneration(), content);

  // Another effect over the same picture, then a new picture under it.
  fill->SetEnabled(false);
  auto* invert = new TvxInvertEffect(img);
  EXPECT_TRUE(near(t.LayerPixel(t.Frame(), 130, 145), 0xFF37C3E1));
  FillHalves(img->Bitmap(), 531, 291, 0xFF2080F0, 0xFFC83C1E);
  img->Repaint();
  const QImage f = t.Frame();
  EXPECT_TRUE(near(t.LayerPixel(f, 130, 145), 0xFFDF7F0F)) << std::hex << t.LayerPixel(f, 130, 145);
  EXPECT_GT(counter->Paints, paints);

  // Full content: the result painted in, as the painter path and tests read it.
  EXPECT_TRUE(near(layer->RenderContent().pixel(130, 145), 0xFFDF7F0F));
  delete invert;
  delete fill;
  ShaderDevice.reset();
}

INSTANTIATE_TEST_SUITE_P(Devices, ImageFXFrame, testing::Values("gl", "cpu"));

// Where no OpenGL 3.3 context can be made (ctest runs this once more with
// Mesa held to OpenGL 2.1), the CPU device runs the effect and the painter
// draws the scene; elsewhere whatever was chosen draws the same.
TEST(Fallback, EffectsShowWithoutOpenGL33) {
  RegisterImageFXEffects();
  RegisterFilters();
  const std::string made = CreateSceneShaderDevice();
  ASSERT_FALSE(made.empty());
  RegisterFilters();  // filters made after the device
  TvxTestScene t;
  FillHalves(t.Stage.imgView->Bitmap(), 531, 291, 0xFFC83C1E, 0xFF2080F0);
  t.Stage.imgView->Repaint();
  t.Frame();
  TvxInvertEffect invert(t.Stage.imgView);  // a new effect shows at once
  const QImage f = t.Frame();
  const QRgb left = t.LayerPixel(f, 130, 145);
  EXPECT_NEAR(qRed(left), 0x37, 2);
  EXPECT_NEAR(qGreen(left), 0xC3, 2);
  EXPECT_NEAR(qBlue(left), 0xE1, 2);
  if (qEnvironmentVariableIsSet("PIXOMIR_EXPECT_FALLBACK")) {
    if (t.Scene->UsesOpenGL()) GTEST_SKIP() << "this driver ignores the version limit";
    EXPECT_EQ(made, "cpu");
  }
  invert.SetEnabled(false);
  ShaderDevice.reset();
}
