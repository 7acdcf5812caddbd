// Category "Color": Invert, Monochrome, ColorKeyAlpha, MaskToAlpha.
#pragma once

#include "effects/fx_effect.h"

// Each class here exposes ClassName, spelled exactly as the .ClassName string of its entry in
// ColorEffects, with a static FilterAttr declared beside its constructor.
class TfxInvertFilter : public TfxShaderFilter {
 public:
  static constexpr const char* ClassName = "TfxInvertFilter";
  static TfxFilterRec FilterAttr();
  TfxInvertFilter();
};

class TfxMonochromeFilter : public TfxShaderFilter {
 public:
  static constexpr const char* ClassName = "TfxMonochromeFilter";
  static TfxFilterRec FilterAttr();
  TfxMonochromeFilter();
};

// The one class of the four whose entry carries values: ColorKey and Tolerance.
class TfxColorKeyAlphaFilter : public TfxShaderFilter {
 public:
  static constexpr const char* ClassName = "TfxColorKeyAlphaFilter";
  static TfxFilterRec FilterAttr();
  TfxColorKeyAlphaFilter();
};

class TfxMaskToAlphaFilter : public TfxShaderFilter {
 public:
  static constexpr const char* ClassName = "TfxMaskToAlphaFilter";
  static TfxFilterRec FilterAttr();
  TfxMaskToAlphaFilter();
};
