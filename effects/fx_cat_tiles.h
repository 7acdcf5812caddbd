// Category "Tiles": Tiler.
#pragma once

#include "effects/fx_effect.h"

// Adds only the registration hooks to TfxShaderFilter; its entry is in TilesEffects.
class TfxTilerFilter : public TfxShaderFilter {
 public:
  static constexpr const char* ClassName = "TfxTilerFilter";
  static TfxFilterRec FilterAttr();
  TfxTilerFilter();
};
