/*
 * Declares the seven Style effects as one category list. Each entry pairs a filter class name with
 * its user values and a single fragment program pass taken from the style kernels. Each value is a
 * float with a default and a min..max range.
 */
#include "effects/kernels/fx_style_kernels.h"

using namespace fx_kernels;

// Builds the list afresh on each call and hands the category name and the declarations to
// InCategory. The ranges bound the user values; for example, Toon's Levels defaults to 5 within
// 3..15.
TfxEffectList StyleEffects() {
  // The ClassName strings repeat the ClassName constants of the filter classes in fx_cat_style.h.
  // Desc may be empty, as it is for Pixellate.
  return InCategory(
      "Style",
      {
          {.Name = "Pixellate",
           .ClassName = "TfxPixellateFilter",
           .Desc = "",
           .Values = {FloatValue("BlockCount", "The number of pixel blocks.", 25, 1, 1000)},
           .Passes = {FX_PROGRAM(Pixellate)}},
          {.Name = "Emboss",
           .ClassName = "TfxEmbossFilter",
           .Desc = "An effect that embosses the input.",
           .Values = {FloatValue("Amount", "The amplitude of the embossing.", 0.5, 0, 1),
                      FloatValue("Width",
                                 "The separation between samples (as a fraction of input size).", 3,
                                 0, 10)},
           .Passes = {FX_PROGRAM(Emboss)}},
          {.Name = "Sharpen",
           .ClassName = "TfxSharpenFilter",
           .Desc = "An effect that sharpens the input.",
           .Values = {FloatValue("Amount", "The amount of sharpening.", 1, 0, 2)},
           .Passes = {FX_PROGRAM(Sharpen)}},
          {.Name = "Toon",
           .ClassName = "TfxToonFilter",
           .Desc = "An effect that applies cartoon-like shading (posterization).",
           .Values = {FloatValue("Levels", "The number of color levels to use.", 5, 3, 15)},
           .Passes = {FX_PROGRAM(Toon)}},
          {.Name = "Sepia",
           .ClassName = "TfxSepiaFilter",
           .Desc = "Sepia effect.",
           .Values = {FloatValue("Amount", "The amount of sharpening.", 0.5, 0, 1)},
           .Passes = {FX_PROGRAM(Sepia)}},
          {.Name = "PaperSketch",
           .ClassName = "TfxPaperSketchFilter",
           .Desc = "An paper sketch effect.",
           .Values = {FloatValue("BrushSize", "The brush size of the sketch effect.", 3, 0.6, 10)},
           .Passes = {FX_PROGRAM(PaperSketch)}},
          {.Name = "PencilStroke",
           .ClassName = "TfxPencilStrokeFilter",
           .Desc = "An pencil stroke effect.",
           .Values = {FloatValue("BrushSize", "The brush size of the sketch effect.", 5, 1, 19)},
           .Passes = {FX_PROGRAM(PencilStroke)}},
      });
}
