/*
 * Sets up a shown scene with the stage built on it, and maps points of the stage's frame layer to
 * scene and frame pixels. The constructor sizes the scene before building the stage, then shows it
 * and waits for exposure. LayerPoint places a content pixel on the layer's local XZ plane, carries
 * it to world space through the layer's matrix and projects it. LayerPixel then scales that point
 * by the frame's device pixel ratio.
 */
#include "vx_test_scene.h"

#include <QTest>

#include "platform/scene/dx_shader_host.h"
#include "shader/fx_shader.h"

bool UseSceneDevice(const std::string& kind) {
  // The device maker returns the kind it actually made, so a mismatch means the requested kind is
  // unavailable.
  return CreateSceneShaderDevice(512, 512, kind) == kind;
}

TvxTestScene::TvxTestScene(int width, int height) : Scene(std::make_unique<TdxScene>()) {
  Scene->resize(width, height);
  Stage = BuildStage(Scene.get());
  Scene->show();
  (void)QTest::qWaitForWindowExposed(Scene.get());
}

QImage TvxTestScene::Frame() { return Scene->grabFramebuffer(); }

QPointF TvxTestScene::LayerPoint(double cx, double cy) const {
  TdxObjectLayer* l = Stage.FrameLayer;
  const QSize s = l->ContentSize();
  // Worked: cx = 0 gives -0.5 * Width and cx = content width gives +0.5 * Width. cy is flipped, so
  // content row 0 lands at +0.5 * Depth, the top.
  const QVector3D local(float((cx / s.width() - 0.5) * l->Width()), 0,
                        float((0.5 - cy / s.height()) * l->Depth()));
  const QVector3D w = l->AbsoluteMatrix().map(local);
  QPointF px;
  Scene->Project({w.x(), w.y(), w.z()}, px);
  return px;
}

QRgb TvxTestScene::LayerPixel(const QImage& frame, double cx, double cy) const {
  const QPointF p = LayerPoint(cx, cy);
  const qreal dpr = frame.devicePixelRatio();
  return frame.pixel(int(p.x() * dpr), int(p.y() * dpr));
}

void FillHalves(TvxBitmap& b, int w, int h, uint32_t left, uint32_t right) {
  b.SetSize(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.Scanline(y)[x] = x < w / 2 ? left : right;
}
