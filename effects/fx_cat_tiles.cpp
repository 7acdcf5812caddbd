#include "effects/fx_effect.h"

using namespace glsl;

namespace {
// c0 counts rows (scales v), c1 columns (scales u); an offset past the tile's
// edge wraps round, rolling each tile's content.
template <class T>
vec4<T> TilerKernel(const TfxFrag<T>& f) {
  const vec2<T> q(fract(f.uv.x * f.c(1).x) + f.c(2).x, fract(f.uv.y * f.c(0).x) + f.c(3).x);
  return f.Texture0(q);
}
}  // namespace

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
