// Category "Style": Pixellate, Emboss, Sharpen, Toon, Sepia, PaperSketch,
// PencilStroke.
#pragma once

#include "effects/fx_effect.h"

// Each Style class adds only a ClassName, a static FilterAttr and a default constructor to
// TfxShaderFilter. Its pixel work is the single program pass of the StyleEffects entry with the
// same ClassName.
class TfxPixellateFilter : public TfxShaderFilter {
 public:
  // The same string as the ClassName of the Pixellate entry in StyleEffects.
  static constexpr const char* ClassName = "TfxPixellateFilter";
  // Static, so the filter's record can be read without an instance.
  static TfxFilterRec FilterAttr();
  TfxPixellateFilter();
};

// Emboss carries two values, Amount (0..1) and Width (0..10). It is the only Style effect with
// more than one value.
class TfxEmbossFilter : public TfxShaderFilter {
 public:
  static constexpr const char* ClassName = "TfxEmbossFilter";
  static TfxFilterRec FilterAttr();
  TfxEmbossFilter();
};

class TfxSharpenFilter : public TfxShaderFilter {
 public:
  static constexpr const char* ClassName = "TfxSharpenFilter";
  static TfxFilterRec FilterAttr();
  TfxSharpenFilter();
};

class TfxToonFilter : public TfxShaderFilter {
 public:
  static constexpr const char* ClassName = "TfxToonFilter";
  static TfxFilterRec FilterAttr();
  TfxToonFilter();
};

class TfxSepiaFilter : public TfxShaderFilter {
 public:
  static constexpr const char* ClassName = "TfxSepiaFilter";
  static TfxFilterRec FilterAttr();
  TfxSepiaFilter();
};

class TfxPaperSketchFilter : public TfxShaderFilter {
 public:
  static constexpr const char* ClassName = "TfxPaperSketchFilter";
  static TfxFilterRec FilterAttr();
  TfxPaperSketchFilter();
};

class TfxPencilStrokeFilter : public TfxShaderFilter {
 public:
  static constexpr const char* ClassName = "TfxPencilStrokeFilter";
  static TfxFilterRec FilterAttr();
  TfxPencilStrokeFilter();
};
