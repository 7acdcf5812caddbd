/*
 * Builds the "Color Adjust" category's effect list: HueAdjust, Contrast, Bloom and Gloom, each
 * with one program from the colour-adjust kernels included here and a list of float values. Bloom
 * and Gloom have the same shape of values, an intensity and a saturation for the effect image and
 * for the base image. Only the names of the effect image's two values differ between them.
 */
#include "effects/kernels/fx_color_adjust_kernels.h"

using namespace fx_kernels;

// BaseIntensity and BaseSaturation appear under the same names, descriptions and numbers in both
// Bloom and Gloom. None of the four entries sets Create or OwnBinding.
TfxEffectList ColorAdjustEffects() {
  return InCategory(
      "Color Adjust",
      {
          {.Name = "HueAdjust",
           .ClassName = "TfxHueAdjustFilter",
           .Desc = "Changes the overall hue, or tint, of the source pixels.",
           .Values = {FloatValue("Hue", "The hue offset.", 0, -1, 1)},
           .Passes = {FX_PROGRAM(HueAdjust)}},
          {.Name = "Contrast",
           .ClassName = "TfxContrastFilter",
           .Desc = "An effect that controls brightness and contrast.",
           .Values = {FloatValue("Brightness", "The brightness offset.", 0, -1, 1),
                      FloatValue("Contrast", "The contrast multiplier.", 1.5, 0, 2)},
           .Passes = {FX_PROGRAM(Contrast)}},
          {.Name = "Bloom",
           .ClassName = "TfxBloomFilter",
           .Desc = "An effect that intensifies bright regions.",
           .Values = {FloatValue("BloomIntensity", "Intensity of the bloom image.", 1, 0, 1),
                      FloatValue("BaseIntensity", "Intensity of the base image.", 0.5, 0, 1),
                      FloatValue("BloomSaturation", "Saturation of the bloom image.", 1, 0, 1),
                      FloatValue("BaseSaturation", "Saturation of the base image.", 0.5, 0, 1)},
           .Passes = {FX_PROGRAM(Bloom)}},
          {.Name = "Gloom",
           .ClassName = "TfxGloomFilter",
           .Desc = "An effect that intensifies dark regions.",
           .Values = {FloatValue("GloomIntensity", "Intensity of the gloom image.", 1, 0, 1),
                      FloatValue("BaseIntensity", "Intensity of the base image.", 0.5, 0, 1),
                      FloatValue("GloomSaturation", "Saturation of the gloom image.", 1, 0, 1),
                      FloatValue("BaseSaturation", "Saturation of the base image.", 0.5, 0, 1)},
           .Passes = {FX_PROGRAM(Gloom)}},
      });
}
