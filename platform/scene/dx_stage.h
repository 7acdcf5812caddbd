// The stage every view of this application shows: the root object, the
// camera rig, and the floating layer with its image, with their names and
// their start geometry.
#pragma once

#include "platform/scene/dx_scene.h"

struct TdxStage {
  TdxVisualObject* Root1 = nullptr;   // receives pointer, wheel and drop events
  TdxDummy* Dummy1 = nullptr;         // outer gimbal, rotation (0, 0, 10)
  TdxDummy* Dummy2 = nullptr;         // inner gimbal, rotation (0, 0, 10)
  TdxCamera* Camera1 = nullptr;       // at (0, -14, 0) in Dummy2, looking along +Y
  TdxObjectLayer* FrameLayer = nullptr;  // 8.85 x 4.85 at (0, 0, 0.5), 531 x 291 pixels
  TvxLayout* Root3 = nullptr;         // the layer's 2D content
  TvxImage* imgView = nullptr;        // client-aligned, wrap mode Fit
};

namespace dxStage {
constexpr float kCameraDistance = 14;
constexpr float kGimbalStartAngle = 10;
constexpr float kFieldOfView = 45;
constexpr float kLayerWidth = 8.85f;
constexpr float kLayerHeight = 1;
constexpr float kLayerDepth = 4.85f;
constexpr float kLayerZ = 0.5f;
constexpr int kLayerPixelsW = 531;
constexpr int kLayerPixelsH = 291;
}  // namespace dxStage

// Builds the stage in the scene and makes Camera1 the scene's camera.
TdxStage BuildStage(TdxScene* scene);
