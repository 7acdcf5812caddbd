// What the scene draws: the layer with its content, tint, opacity and
// lighting, the effect painting rule, multisampling, and the painter path.
#include <gtest/gtest.h>

#include <QMutexLocker>
#include <QTest>

#include <stdexcept>
#include <thread>

#include "vx_test_scene.h"

namespace {
// Inverts the colour of every pixel and counts its runs.
class TCountingInvert : public TvxEffect {
 public:
  using TvxEffect::TvxEffect;
  int Runs = 0;
  QSize LastSize;
  void ProcessEffect(TvxCanvas*, TvxBitmap* visual, float) override {
    ++Runs;
    LastSize = QSize(visual->Width(), visual->Height());
    for (int y = 0; y < visual->Height(); ++y)
      for (int x = 0; x < visual->Width(); ++x) {
        uint32_t& p = visual->Scanline(y)[x];
        const uint32_t a = p >> 24;
        p = (a << 24) | ((a - ((p >> 16) & 255)) << 16) | ((a - ((p >> 8) & 255)) << 8) |
            (a - (p & 255));
      }
  }
};

int Dist(QRgb a, QRgb b) {
  return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                   std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
}

constexpr uint32_t kLeft = 0xFFC83C1E, kRight = 0xFF2080F0;
}  // namespace

TEST(SceneRender, LayerShowsPictureWithTintAndBackground) {
  TvxTestScene t;
  FillHalves(t.Stage.imgView->Bitmap(), 531, 291, kLeft, kRight);
  t.Stage.imgView->Repaint();
  QImage f = t.Frame();
  EXPECT_LE(Dist(t.LayerPixel(f, 130, 145), kLeft), 1);
  EXPECT_LE(Dist(t.LayerPixel(f, 400, 145), kRight), 1);
  EXPECT_LE(Dist(f.pixel(5, 5), 0xFF1F07B5), 1);  // the background fill

  // Modulation multiplies; the background colour follows its setting.
  t.Stage.FrameLayer->SetModulationColor(0xFF808080);
  t.Scene->SetFill(0xFF00FF00);
  f = t.Frame();
  EXPECT_LE(Dist(t.LayerPixel(f, 130, 145), qRgb(0xC8 / 2, 0x3C / 2, 0x1E / 2)), 2);
  EXPECT_EQ(f.pixel(5, 5), 0xFF00FF00u);

  // Opacity 0 hides the picture, not the layer's tint or the background.
  t.Stage.FrameLayer->SetModulationColor(0xFFFFFFFF);
  t.Stage.imgView->SetOpacity(0);
  f = t.Frame();
  EXPECT_EQ(t.LayerPixel(f, 130, 145), 0xFF00FF00u);
  t.Stage.imgView->SetOpacity(0.5f);
  f = t.Frame();
  EXPECT_LE(Dist(t.LayerPixel(f, 130, 145), qRgb(0x64, 0x9E, 0x0F)), 2);
}

TEST(SceneRender, AmbientLightShadesOnlyLitLayers) {
  TvxTestScene t;
  FillHalves(t.Stage.imgView->Bitmap(), 531, 291, 0xFFFFFFFF, 0xFFFFFFFF);
  t.Stage.imgView->Repaint();
  t.Scene->SetAmbient(0xFF404040);
  EXPECT_LE(Dist(t.LayerPixel(t.Frame(), 265, 145), 0xFFFFFFFF), 1);
  t.Stage.FrameLayer->SetLighting(true);
  EXPECT_LE(Dist(t.LayerPixel(t.Frame(), 265, 145), 0xFF404040), 1);
}

TEST(SceneRender, EffectsRunOnceUntilSomethingChanges) {
  TvxTestScene t;
  FillHalves(t.Stage.imgView->Bitmap(), 531, 291, kLeft, kRight);
  auto* fx = new TCountingInvert(t.Stage.imgView);
  fx->SetDisablePaint(true);
  t.Stage.imgView->Repaint();
  QImage f = t.Frame();
  EXPECT_EQ(fx->Runs, 1);
  EXPECT_EQ(fx->LastSize, QSize(531, 291));  // the layer's size, not the picture's
  EXPECT_LE(Dist(t.LayerPixel(f, 130, 145), 0xFF37C3E1), 1);
  // A frame for another reason (the camera) draws the last result again.
  t.Stage.Camera1->Position().SetY(-13);
  f = t.Frame();
  EXPECT_EQ(fx->Runs, 1);
  EXPECT_LE(Dist(t.LayerPixel(f, 400, 145), 0xFFDF7F0F), 1);
  fx->UpdateParentEffects();
  t.Frame();
  EXPECT_EQ(fx->Runs, 2);
  // Disabled effects are not run and the picture shows as it is.
  fx->SetEnabled(false);
  f = t.Frame();
  EXPECT_EQ(fx->Runs, 2);
  EXPECT_LE(Dist(t.LayerPixel(f, 130, 145), kLeft), 1);
}

TEST(SceneRender, EffectWithoutDisablePaintIsCoveredByThePicture) {
  TvxTestScene t;
  FillHalves(t.Stage.imgView->Bitmap(), 531, 291, kLeft, kRight);
  auto* fx = new TCountingInvert(t.Stage.imgView);
  t.Stage.imgView->Repaint();
  const QImage f = t.Frame();
  EXPECT_EQ(fx->Runs, 1);
  EXPECT_LE(Dist(t.LayerPixel(f, 130, 145), kLeft), 1);
}

TEST(SceneRender, QualityMultisamplesLayerEdges) {
  TvxTestScene t;
  FillHalves(t.Stage.imgView->Bitmap(), 531, 291, 0xFFFFFFFF, 0xFFFFFFFF);
  t.Stage.imgView->Repaint();
  t.Scene->SetFill(0xFF000000);
  t.Stage.FrameLayer->RotationAngle().SetY(17);  // slanted edges
  auto greys = [&] {
    const QImage f = t.Frame();
    int n = 0;
    for (int y = 0; y < f.height(); ++y)
      for (int x = 0; x < f.width(); ++x) {
        const int g = qGreen(f.pixel(x, y));
        n += g > 8 && g < 247;
      }
    return n;
  };
  if (!t.Scene->UsesOpenGL()) GTEST_SKIP() << "no OpenGL 3.3 here";
  EXPECT_EQ(greys(), 0);
  EXPECT_EQ(t.Scene->Samples(), 0);
  t.Scene->SetQuality(dxHighQuality);
  const int high = greys();
  if (t.Scene->Samples() == 0) GTEST_SKIP() << "the driver offers no multisampling";
  EXPECT_GT(high, 500);
  EXPECT_LE(t.Scene->Samples(), 4);
  t.Scene->SetQuality(dxSuperHighQuality);
  EXPECT_GT(greys(), 500);
  EXPECT_GE(t.Scene->Samples(), 4);
  EXPECT_LE(t.Scene->Samples(), 8);
}

TEST(SceneRender, PainterPathDrawsTheSameLayer) {
  TvxTestScene t;
  FillHalves(t.Stage.imgView->Bitmap(), 531, 291, kLeft, kRight);
  t.Stage.imgView->Repaint();
  const QImage gl = t.Frame();
  t.Scene->SetPainterRendering(true);
  EXPECT_FALSE(t.Scene->UsesOpenGL());
  const QImage painted = t.Frame();
  for (auto [x, y] : {std::pair{40, 30}, {130, 145}, {400, 145}, {500, 260}})
    EXPECT_LE(Dist(t.LayerPixel(painted, x, y), t.LayerPixel(gl, x, y)), 3) << x << "," << y;
  EXPECT_LE(Dist(painted.pixel(5, 5), 0xFF1F07B5), 1);
  // Turned away with one side only, the layer is not drawn.
  t.Stage.FrameLayer->SetTwoSide(false);
  t.Stage.FrameLayer->RotationAngle().SetZ(180);
  EXPECT_LE(Dist(t.Frame().pixel(683, 343), 0xFF1F07B5), 1);
}

TEST(SceneRender, OneSidedLayerHidesItsBack) {
  TvxTestScene t;
  if (!t.Scene->UsesOpenGL()) GTEST_SKIP() << "no OpenGL 3.3 here";
  FillHalves(t.Stage.imgView->Bitmap(), 531, 291, kLeft, kRight);
  t.Stage.imgView->Repaint();
  t.Stage.FrameLayer->RotationAngle().SetZ(180);
  EXPECT_GT(Dist(t.Frame().pixel(683, 343), 0xFF1F07B5), 50);  // both sides by default
  t.Stage.FrameLayer->SetTwoSide(false);
  EXPECT_LE(Dist(t.Frame().pixel(683, 343), 0xFF1F07B5), 1);
}

TEST(SceneRender, FailingEffectIsReportedAndThePictureStays) {
  struct TThrowing : TvxEffect {
    using TvxEffect::TvxEffect;
    void ProcessEffect(TvxCanvas*, TvxBitmap*, float) override {
      throw std::runtime_error("no such resource");
    }
  };
  QStringList reported;
  vxSetErrorHandler([&](const QString& m) { reported << m; });
  TvxTestScene t;
  FillHalves(t.Stage.imgView->Bitmap(), 531, 291, kLeft, kRight);
  auto* fx = new TThrowing(t.Stage.imgView);
  fx->SetDisablePaint(true);
  t.Stage.imgView->Repaint();
  const QImage f = t.Frame();
  EXPECT_LE(Dist(t.LayerPixel(f, 130, 145), kLeft), 1);
  EXPECT_EQ(reported, QStringList({"no such resource"}));
  t.Frame();
  EXPECT_EQ(reported.size(), 1);  // reported once per processing, not per frame
  vxSetErrorHandler(nullptr);
}

TEST(SceneRender, FramesFromAnotherThreadReachTheLayer) {
  TvxTestScene t;
  TvxImage* img = t.Stage.imgView;
  FillHalves(img->Bitmap(), 531, 291, kLeft, kLeft);
  img->Repaint();
  t.Frame();
  // A decoder thread writes the picture under its lock and asks for a repaint.
  std::thread decoder([img] {
    QMutexLocker lock(&img->BitmapMutex());
    FillHalves(img->Bitmap(), 531, 291, kRight, kRight);
    img->Repaint();
  });
  decoder.join();
  QCoreApplication::processEvents();
  EXPECT_LE(Dist(t.LayerPixel(t.Frame(), 265, 145), kRight), 1);
}

namespace {
// Counts the paint events a widget receives and the area they cover.
class TPaintCounter : public QObject {
 public:
  int Paints = 0;
  QRegion Area;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() != QEvent::Paint) return false;
    ++Paints;
    Area += static_cast<QPaintEvent*>(e)->region();
    return false;
  }
};
}  // namespace

// A still scene draws nothing; a change of the layer's content repaints the
// layer's part of the window only, a move of the camera all of it.
TEST(SceneRender, RepaintsOnlyWhatChanged) {
  TvxTestScene t;
  auto* hud = new TdxGUIObjectLayer(t.Scene.get(), vaTop, 1366, 40);
  QTest::qWait(200);
  TPaintCounter counter, scene;
  hud->installEventFilter(&counter);
  t.Scene->installEventFilter(&scene);
  const quint64 frames = t.Scene->FrameCount();
  QTest::qWait(300);
  EXPECT_EQ(t.Scene->FrameCount(), frames);

  t.Stage.imgView->Repaint();
  EXPECT_TRUE(QTest::qWaitFor([&] { return t.Scene->FrameCount() > frames; }, 2000));
  QTest::qWait(50);
  EXPECT_EQ(counter.Paints, 0);
  for (const QPointF& corner : {t.LayerPoint(0, 0), t.LayerPoint(531, 0), t.LayerPoint(0, 291),
                                t.LayerPoint(531, 291)})
    EXPECT_TRUE(scene.Area.contains(corner.toPoint())) << corner.x() << "," << corner.y();

  t.Stage.Camera1->Position().SetY(-13);
  EXPECT_TRUE(QTest::qWaitFor([&] { return counter.Paints > 0; }, 2000));
}
