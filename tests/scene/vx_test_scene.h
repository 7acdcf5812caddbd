// Helpers for scene tests: a shown scene at the design size with the stage,
// frames drawn on demand, and pixel lookups at world points.
#pragma once

#include <QImage>

#include <memory>
#include <string>

#include "platform/scene/dx_scene.h"
#include "platform/scene/dx_stage.h"

// Makes the shader device of the given kind ("gl" or "cpu") the way the
// viewer does; false when that kind cannot be made here.
bool UseSceneDevice(const std::string& kind);

struct TvxTestScene {
  std::unique_ptr<TdxScene> Scene;
  TdxStage Stage;

  explicit TvxTestScene(int width = 1366, int height = 686);
  // Draws a frame now and returns it.
  QImage Frame();
  // The frame's pixel where a point of the layer's content (pixels) lands.
  QRgb LayerPixel(const QImage& frame, double contentX, double contentY) const;
  // Where a point of the layer's content lands in the scene, in pixels.
  QPointF LayerPoint(double contentX, double contentY) const;
};

// A picture of two flat halves: left `left`, right `right` (opaque $AARRGGBB).
void FillHalves(TvxBitmap& b, int w, int h, uint32_t left, uint32_t right);
