// Category "Color Adjust": HueAdjust, Contrast, Bloom, Gloom.
#pragma once

#include "effects/fx_effect.h"

// As in the other category headers, each class's ClassName matches the .ClassName string of its
// entry in ColorAdjustEffects.
class TfxHueAdjustFilter : public TfxShaderFilter {
 public:
  static constexpr const char* ClassName = "TfxHueAdjustFilter";
  static TfxFilterRec FilterAttr();
  TfxHueAdjustFilter();
};

class TfxContrastFilter : public TfxShaderFilter {
 public:
  static constexpr const char* ClassName = "TfxContrastFilter";
  static TfxFilterRec FilterAttr();
  TfxContrastFilter();
};

// TfxBloomFilter and TfxGloomFilter declare the same members; their entries differ in value names
// and program.
class TfxBloomFilter : public TfxShaderFilter {
 public:
  static constexpr const char* ClassName = "TfxBloomFilter";
  static TfxFilterRec FilterAttr();
  TfxBloomFilter();
};

class TfxGloomFilter : public TfxShaderFilter {
 public:
  static constexpr const char* ClassName = "TfxGloomFilter";
  static TfxFilterRec FilterAttr();
  TfxGloomFilter();
};
