#include "scene_bindings/dx_vgimagefx.h"

#include <cmath>

#include "platform/scene/vx_registry.h"

// ---------------------------------------------------------------------------
// Adapter

const TfxVXBitmapAdapter VXBitmapAdapter;

bool TfxVXBitmapAdapter::Support(TfxObject obj) const { return obj.Is<TvxBitmap>(); }

TfxObject TfxVXBitmapAdapter::Create(int width, int height) const {
  return fxObject(new TvxBitmap(width, height));
}

void TfxVXBitmapAdapter::Destroy(TfxObject obj) const { delete obj.As<TvxBitmap>(); }

int TfxVXBitmapAdapter::GetWidth(TfxObject obj) const {
  const TvxBitmap* b = obj.As<TvxBitmap>();
  return b ? b->Width() : 0;
}

int TfxVXBitmapAdapter::GetHeight(TfxObject obj) const {
  const TvxBitmap* b = obj.As<TvxBitmap>();
  return b ? b->Height() : 0;
}

uint32_t* TfxVXBitmapAdapter::GetScanline(TfxObject obj, int line) const {
  TvxBitmap* b = obj.As<TvxBitmap>();
  return b ? b->Scanline(line) : nullptr;
}

void TfxVXBitmapAdapter::SetSize(TfxObject obj, int width, int height) const {
  if (TvxBitmap* b = obj.As<TvxBitmap>()) b->SetSize(width, height);
}

// ---------------------------------------------------------------------------
// Image effect base

std::string TvxImageFXEffect::FilterNameOf(const std::string& className) {
  // "Tvx" + filter name + "Effect"
  if (className.size() <= 9) return std::string();
  return className.substr(3, className.size() - 9);
}

TvxImageFXEffect::TvxImageFXEffect(QObject* owner, const char* className)
    : TvxEffect(owner), FFilter(CreateFilterByName(FilterNameOf(className))) {
  SetDisablePaint(true);
}

TvxImageFXEffect::~TvxImageFXEffect() = default;

void TvxImageFXEffect::ProcessEffect(TvxCanvas*, TvxBitmap* visual, float) {
  if (!FFilter || !visual) return;
  // Setting Input always marks the filter modified: every call processes.
  FFilter->SetValue("Input", EncodeObject(fxObject(visual)));
  const TfxObject out = DecodeObject(FFilter->GetValue("Output"));
  if (const TvxBitmap* result = out.As<TvxBitmap>()) visual->Assign(*result);
}

float TvxImageFXEffect::ReadFloat(const char* name) const {
  return FFilter ? float(FFilter->GetValue(name).AsNumber()) : 0.f;
}

void TvxImageFXEffect::WriteFloat(const char* name, float value) {
  if (!FFilter) return;
  FFilter->SetValue(name, TfxVariant(double(value)));
  UpdateParentEffects();
}

TvxPoint TvxImageFXEffect::ReadPoint(const char* name) const {
  if (!FFilter) return TvxPoint{};
  const TfxPoint p = DecodePoint(FFilter->GetValue(name));
  // Whole pixels, halves to the even neighbour.
  return TvxPoint{std::nearbyint(p.X), std::nearbyint(p.Y)};
}

void TvxImageFXEffect::WritePoint(const char* name, const TvxPoint& value) {
  if (!FFilter) return;
  FFilter->SetValue(name, EncodePoint(MakePoint(value.X, value.Y)));
  UpdateParentEffects();
}

uint32_t TvxImageFXEffect::ReadColor(const char* name) const {
  return FFilter ? FFilter->GetValue(name).AsColor() : 0u;
}

void TvxImageFXEffect::WriteColor(const char* name, uint32_t value) {
  if (!FFilter) return;
  FFilter->SetValue(name, TfxVariant(unsigned(value)));
  UpdateParentEffects();
}

TvxBitmap* TvxImageFXEffect::ReadBitmap(const char* name) const {
  return FFilter ? DecodeObject(FFilter->GetValue(name)).As<TvxBitmap>() : nullptr;
}

void TvxImageFXEffect::WriteBitmap(const char* name, TvxBitmap* value) {
  if (!FFilter) return;
  FFilter->SetValue(name, EncodeObject(fxObject(value)));
  UpdateParentEffects();
}

// ---------------------------------------------------------------------------
// The 57 classes: each passes its own class name, which names its filter.

#define VX_FX_CONSTRUCTOR(Class) \
  Class::Class(QObject* owner) : TvxImageFXEffect(owner, staticMetaObject.className()) {}

VX_FX_CONSTRUCTOR(TvxRippleEffect)
VX_FX_CONSTRUCTOR(TvxSwirlEffect)
VX_FX_CONSTRUCTOR(TvxMagnifyEffect)
VX_FX_CONSTRUCTOR(TvxSmoothMagnifyEffect)
VX_FX_CONSTRUCTOR(TvxBandsEffect)
VX_FX_CONSTRUCTOR(TvxWaveEffect)
VX_FX_CONSTRUCTOR(TvxWrapEffect)
VX_FX_CONSTRUCTOR(TvxBandedSwirlEffect)
VX_FX_CONSTRUCTOR(TvxPinchEffect)
VX_FX_CONSTRUCTOR(TvxTilerEffect)
VX_FX_CONSTRUCTOR(TvxPixellateEffect)
VX_FX_CONSTRUCTOR(TvxEmbossEffect)
VX_FX_CONSTRUCTOR(TvxSharpenEffect)
VX_FX_CONSTRUCTOR(TvxToonEffect)
VX_FX_CONSTRUCTOR(TvxSepiaEffect)
VX_FX_CONSTRUCTOR(TvxPaperSketchEffect)
VX_FX_CONSTRUCTOR(TvxPencilStrokeEffect)
VX_FX_CONSTRUCTOR(TvxFillEffect)
VX_FX_CONSTRUCTOR(TvxFillRGBEffect)
VX_FX_CONSTRUCTOR(TvxNormalBlendEffect)
VX_FX_CONSTRUCTOR(TvxHueAdjustEffect)
VX_FX_CONSTRUCTOR(TvxContrastEffect)
VX_FX_CONSTRUCTOR(TvxBloomEffect)
VX_FX_CONSTRUCTOR(TvxGloomEffect)
VX_FX_CONSTRUCTOR(TvxInvertEffect)
VX_FX_CONSTRUCTOR(TvxMonochromeEffect)
VX_FX_CONSTRUCTOR(TvxColorKeyAlphaEffect)
VX_FX_CONSTRUCTOR(TvxMaskToAlphaEffect)
VX_FX_CONSTRUCTOR(TvxBandedSwirlTransitionEffect)
VX_FX_CONSTRUCTOR(TvxBlindTransitionEffect)
VX_FX_CONSTRUCTOR(TvxBloodTransitionEffect)
VX_FX_CONSTRUCTOR(TvxCircleTransitionEffect)
VX_FX_CONSTRUCTOR(TvxMagnifyTransitionEffect)
VX_FX_CONSTRUCTOR(TvxCrumbleTransitionEffect)
VX_FX_CONSTRUCTOR(TvxDisolveTransitionEffect)
VX_FX_CONSTRUCTOR(TvxDropTransitionEffect)
VX_FX_CONSTRUCTOR(TvxFadeTransitionEffect)
VX_FX_CONSTRUCTOR(TvxBrightTransitionEffect)
VX_FX_CONSTRUCTOR(TvxPixellateTransitionEffect)
VX_FX_CONSTRUCTOR(TvxBlurTransitionEffect)
VX_FX_CONSTRUCTOR(TvxWiggleTransitionEffect)
VX_FX_CONSTRUCTOR(TvxShapeTransitionEffect)
VX_FX_CONSTRUCTOR(TvxRippleTransitionEffect)
VX_FX_CONSTRUCTOR(TvxRotateCrumbleTransitionEffect)
VX_FX_CONSTRUCTOR(TvxSaturateTransitionEffect)
VX_FX_CONSTRUCTOR(TvxSlideTransitionEffect)
VX_FX_CONSTRUCTOR(TvxSwirlTransitionEffect)
VX_FX_CONSTRUCTOR(TvxWaterTransitionEffect)
VX_FX_CONSTRUCTOR(TvxWaveTransitionEffect)
VX_FX_CONSTRUCTOR(TvxLineTransitionEffect)
VX_FX_CONSTRUCTOR(TvxAffineTransformEffect)
VX_FX_CONSTRUCTOR(TvxPerspectiveTransformEffect)
VX_FX_CONSTRUCTOR(TvxCropEffect)
VX_FX_CONSTRUCTOR(TvxGaussianBlurEffect)
VX_FX_CONSTRUCTOR(TvxBoxBlurEffect)
VX_FX_CONSTRUCTOR(TvxDirectionalBlurEffect)
VX_FX_CONSTRUCTOR(TvxRadialBlurEffect)
#undef VX_FX_CONSTRUCTOR

// ---------------------------------------------------------------------------
// Registration

const std::vector<TvxImageFXClass>& ImageFXEffectClasses() {
  static const std::vector<TvxImageFXClass> classes = {
      {"FX Distortion", &TvxRippleEffect::staticMetaObject},
      {"FX Distortion", &TvxSwirlEffect::staticMetaObject},
      {"FX Distortion", &TvxMagnifyEffect::staticMetaObject},
      {"FX Distortion", &TvxSmoothMagnifyEffect::staticMetaObject},
      {"FX Distortion", &TvxBandsEffect::staticMetaObject},
      {"FX Distortion", &TvxWaveEffect::staticMetaObject},
      {"FX Distortion", &TvxWrapEffect::staticMetaObject},
      {"FX Distortion", &TvxBandedSwirlEffect::staticMetaObject},
      {"FX Distortion", &TvxPinchEffect::staticMetaObject},
      {"FX Tiles", &TvxTilerEffect::staticMetaObject},
      {"FX Style", &TvxPixellateEffect::staticMetaObject},
      {"FX Style", &TvxEmbossEffect::staticMetaObject},
      {"FX Style", &TvxSharpenEffect::staticMetaObject},
      {"FX Style", &TvxToonEffect::staticMetaObject},
      {"FX Style", &TvxSepiaEffect::staticMetaObject},
      {"FX Style", &TvxPaperSketchEffect::staticMetaObject},
      {"FX Style", &TvxPencilStrokeEffect::staticMetaObject},
      {"FX Generator", &TvxFillEffect::staticMetaObject},
      {"FX Generator", &TvxFillRGBEffect::staticMetaObject},
      {"FX Composite", &TvxNormalBlendEffect::staticMetaObject},
      {"FX Color Adjust", &TvxHueAdjustEffect::staticMetaObject},
      {"FX Color Adjust", &TvxContrastEffect::staticMetaObject},
      {"FX Color Adjust", &TvxBloomEffect::staticMetaObject},
      {"FX Color Adjust", &TvxGloomEffect::staticMetaObject},
      {"FX Color", &TvxInvertEffect::staticMetaObject},
      {"FX Color", &TvxMonochromeEffect::staticMetaObject},
      {"FX Color", &TvxColorKeyAlphaEffect::staticMetaObject},
      {"FX Color", &TvxMaskToAlphaEffect::staticMetaObject},
      {"FX Transition", &TvxBandedSwirlTransitionEffect::staticMetaObject},
      {"FX Transition", &TvxBlindTransitionEffect::staticMetaObject},
      {"FX Transition", &TvxBloodTransitionEffect::staticMetaObject},
      {"FX Transition", &TvxCircleTransitionEffect::staticMetaObject},
      {"FX Transition", &TvxMagnifyTransitionEffect::staticMetaObject},
      {"FX Transition", &TvxCrumbleTransitionEffect::staticMetaObject},
      {"FX Transition", &TvxDisolveTransitionEffect::staticMetaObject},
      {"FX Transition", &TvxDropTransitionEffect::staticMetaObject},
      {"FX Transition", &TvxFadeTransitionEffect::staticMetaObject},
      {"FX Transition", &TvxBrightTransitionEffect::staticMetaObject},
      {"FX Transition", &TvxPixellateTransitionEffect::staticMetaObject},
      {"FX Transition", &TvxBlurTransitionEffect::staticMetaObject},
      {"FX Transition", &TvxWiggleTransitionEffect::staticMetaObject},
      {"FX Transition", &TvxShapeTransitionEffect::staticMetaObject},
      {"FX Transition", &TvxRippleTransitionEffect::staticMetaObject},
      {"FX Transition", &TvxRotateCrumbleTransitionEffect::staticMetaObject},
      {"FX Transition", &TvxSaturateTransitionEffect::staticMetaObject},
      {"FX Transition", &TvxSlideTransitionEffect::staticMetaObject},
      {"FX Transition", &TvxSwirlTransitionEffect::staticMetaObject},
      {"FX Transition", &TvxWaterTransitionEffect::staticMetaObject},
      {"FX Transition", &TvxWaveTransitionEffect::staticMetaObject},
      {"FX Transition", &TvxLineTransitionEffect::staticMetaObject},
      {"FX Geometry", &TvxAffineTransformEffect::staticMetaObject},
      {"FX Geometry", &TvxPerspectiveTransformEffect::staticMetaObject},
      {"FX Geometry", &TvxCropEffect::staticMetaObject},
      {"FX Blur", &TvxGaussianBlurEffect::staticMetaObject},
      {"FX Blur", &TvxBoxBlurEffect::staticMetaObject},
      {"FX Blur", &TvxDirectionalBlurEffect::staticMetaObject},
      {"FX Blur", &TvxRadialBlurEffect::staticMetaObject},  };
  return classes;
}

void RegisterImageFXEffects() {
  RegisterAdapter(&VXBitmapAdapter);
  for (const TvxImageFXClass& c : ImageFXEffectClasses())
    RegisterVisualObjects(QString::fromLatin1(c.Category), {c.Class});
}

void UnregisterImageFXEffects() { UnregisterAdapter(&VXBitmapAdapter); }
