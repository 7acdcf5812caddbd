/*
 * Builds the "Color" category's effect list for InCategory: four entries, each pairing a filter
 * class name with one program made by FX_PROGRAM from the colour kernels included here.
 */
#include "effects/kernels/fx_color_kernels.h"

using namespace fx_kernels;

// Only ColorKeyAlpha carries values, and no entry sets Create or OwnBinding, which the Gaussian
// blur and geometry entries set.
TfxEffectList ColorEffects() {
  return InCategory(
      "Color",
      {
          {.Name = "Invert",
           .ClassName = "TfxInvertFilter",
           .Desc = "An effect that inverts all colors.",
           .Passes = {FX_PROGRAM(Invert)}},
          {.Name = "Monochrome",
           .ClassName = "TfxMonochromeFilter",
           .Desc = "Remaps colors so they fall within shades of a single color.",
           .Passes = {FX_PROGRAM(Monochrome)}},
          {.Name = "ColorKeyAlpha",
           .ClassName = "TfxColorKeyAlphaFilter",
           .Desc = "An effect that makes pixels of a particular color transparent.",
           .Values = {FloatValue("ColorKey", "The color that becomes transparent.", 0, -1, 1),
                      FloatValue("Tolerance", "The tolerance in color differences.", 0.3, 0, 1)},
           .Passes = {FX_PROGRAM(ColorKeyAlpha)}},
          {.Name = "MaskToAlpha",
           .ClassName = "TfxMaskToAlphaFilter",
           .Desc = "Converts a grayscale image to a white image that is masked by alpha.",
           .Passes = {FX_PROGRAM(MaskToAlpha)}},
      });
}
