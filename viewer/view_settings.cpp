/*
 * Maps menu tags to a quality or a wrap mode, refusing tags out of range, and holds the table of
 * layer sliders.
 */
#include "viewer/view_settings.h"

bool QualityForTag(int tag, TViewQuality& quality) {
  if (tag < vqLow || tag > vqSuperHigh) return false;
  quality = TViewQuality(tag);
  return true;
}

bool WrapModeForTag(int tag, TViewWrapMode& mode) {
  // Indexed by menu tag: tag 0 gives vwFit (1) and tag 1 gives vwOriginal (0).
  static const TViewWrapMode kByTag[] = {vwFit, vwOriginal, vwStretch, vwTile};
  if (tag < 0 || tag > 3) return false;
  mode = kByTag[tag];
  return true;
}

const TLayerSlider* LayerSliders() {
  // Each row holds the name, transform, axis, min, max and start; scale starts at 1, the others at
  // 0.
  static const TLayerSlider kSliders[kLayerSliderCount] = {
      {"tbRotateX", ltRotation, 0, 0, 360, 0},  {"tbRotateY", ltRotation, 1, 0, 360, 0},
      {"tbRotateZ", ltRotation, 2, 0, 360, 0},  {"tbScaleX", ltScale, 0, 0, 2, 1},
      {"tbScaleY", ltScale, 1, 0, 2, 1},        {"tbScaleZ", ltScale, 2, 0, 2, 1},
      {"tbPositionX", ltPosition, 0, -1, 1, 0}, {"tbPositionY", ltPosition, 1, -1, 1, 0},
      {"tbPositionZ", ltPosition, 2, -1, 1, 0},
  };
  return kSliders;
}
