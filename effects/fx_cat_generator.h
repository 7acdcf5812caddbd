// Category "Generator": Fill, FillRGB.
#pragma once

#include "effects/fx_effect.h"

// Spelled as the .ClassName string of the Fill entry in GeneratorEffects.
class TfxFillFilter : public TfxShaderFilter {
 public:
  static constexpr const char* ClassName = "TfxFillFilter";
  static TfxFilterRec FilterAttr();
  TfxFillFilter();
};

// Registered under the effect name FillRGB, which is not derived from this class's name.
class TfxFillOpaqueFilter : public TfxShaderFilter {
 public:
  static constexpr const char* ClassName = "TfxFillOpaqueFilter";
  static TfxFilterRec FilterAttr();
  TfxFillOpaqueFilter();
};
