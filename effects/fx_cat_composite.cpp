/*
 * Builds the "Composite" category with a single entry, NormalBlend, whose one value is
 * TargetValue() and whose program comes from the fill, blend and tile kernels included here.
 */
#include "effects/kernels/fx_fill_blend_tile_kernels.h"

using namespace fx_kernels;

TfxEffectList CompositeEffects() {
  return InCategory("Composite", {
                                     {.Name = "NormalBlend",
                                      .ClassName = "TfxNormalBlendFilter",
                                      .Desc = "Normal blending of two images.",
                                      .Values = {TargetValue()},
                                      .Passes = {FX_PROGRAM(NormalBlend)}},
                                 });
}
