#include "effects/fx_effect.h"

using namespace glsl;

namespace {
constexpr uint32_t kDefaultFill = 0xFF203040u;

template <class T>
vec4<T> FillKernel(const TfxFrag<T>& f) {
  return f.c(0);
}

template <class T>
vec4<T> FillRGBKernel(const TfxFrag<T>& f) {
  const T a = f.Texture0(f.uv).w;
  return {f.c(0).rgb() * a, a};
}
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
