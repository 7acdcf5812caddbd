// View settings: menu tags to render quality and wrap mode, and the nine layer
// sliders with the transform component each one drives.
#pragma once

// Render quality in the order of the "Qualidade" menu's tags.
enum TViewQuality { vqLow = 0, vqHigh = 1, vqSuperHigh = 2 };

// Wrap modes by their numbers: Original 0, Fit 1, Stretch 2, Tile 3.
enum TViewWrapMode { vwOriginal = 0, vwFit = 1, vwStretch = 2, vwTile = 3 };

// False for a tag that names no quality (nothing is to change then).
bool QualityForTag(int tag, TViewQuality& quality);
// The "Modo" menu's tags are Fit, Original, Stretch, Tile: not the mode numbers.
bool WrapModeForTag(int tag, TViewWrapMode& mode);

enum TLayerTransform { ltRotation, ltScale, ltPosition };

struct TLayerSlider {
  const char* Name;  // "tbRotateX"
  TLayerTransform Transform;
  int Axis;  // 0 X, 1 Y, 2 Z
  float Min, Max, Start;
};

constexpr int kLayerSliderCount = 9;
// The nine sliders: rotation X, Y, Z; scale X, Y, Z; position X, Y, Z.
const TLayerSlider* LayerSliders();
