/*
 * Builds the "Generator" category: Fill and FillRGB, each with one Color value and one program
 * from the fill, blend and tile kernels included here.
 */
#include "effects/kernels/fx_fill_blend_tile_kernels.h"

using namespace fx_kernels;

namespace {
// One packed colour, used as the Color value of both entries, so the two start from the same
// colour.
constexpr uint32_t kDefaultFill = 0xFF203040u;
}  // namespace

TfxEffectList GeneratorEffects() {
  return InCategory("Generator",
                    {
                        {.Name = "Fill",
                         .ClassName = "TfxFillFilter",
                         .Desc = "Generates a solid color.",
                         .Values = {ColorValue("Color", "The fill color.", kDefaultFill)},
                         .Passes = {FX_PROGRAM(Fill)}},
                        {.Name = "FillRGB",
                         .ClassName = "TfxFillOpaqueFilter",
                         .Desc = "Fill all pixels with not empty alpha.",
                         .Values = {ColorValue("Color", "The fill color.", kDefaultFill)},
                         .Passes = {FX_PROGRAM(FillRGB)}},
                    });
}
