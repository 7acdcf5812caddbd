/*
 * Declares the single Tiles effect, Tiler. Its four float values feed one program pass: vertical
 * and horizontal tile counts in 0..20 (defaults 4 and 3) and horizontal and vertical offsets in
 * 0..1.
 */
#include "effects/kernels/fx_fill_blend_tile_kernels.h"

using namespace fx_kernels;

// Returns a one-entry list under the category name "Tiles".
TfxEffectList TilesEffects() {
  return InCategory(
      "Tiles",
      {
          {.Name = "Tiler",
           .ClassName = "TfxTilerFilter",
           .Desc = "Pixel shader tiles the image across multiple rows and columns",
           .Values =
               {FloatValue(
                    "VerticalTileCount",
                    "The number of verical tiles to add to the output. The higher the value the "
                    "more tiles.",
                    4, 0, 20),
                FloatValue(
                    "HorizontalTileCount",
                    "The number of horizontal tiles to add to the output. The higher the value the "
                    "more tiles.",
                    3, 0, 20),
                FloatValue("HorizontalOffset", "Change the horizontal offset of each tile.", 0, 0,
                           1),
                FloatValue("VerticalOffset", "Change the vertical offset of each tile.", 0, 0, 1)},
           .Passes = {FX_PROGRAM(Tiler)}},
      });
}
