// Category "Composite": NormalBlend.
#pragma once

#include "effects/fx_effect.h"

class TfxNormalBlendFilter : public TfxShaderFilter {
 public:
  // Spelled as the .ClassName string of the NormalBlend entry in CompositeEffects.
  static constexpr const char* ClassName = "TfxNormalBlendFilter";
  static TfxFilterRec FilterAttr();
  TfxNormalBlendFilter();
};
