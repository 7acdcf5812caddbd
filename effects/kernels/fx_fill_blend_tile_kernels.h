// Kernels of the small categories Composite (NormalBlend), Generator (Fill,
// FillRGB) and Tiles (Tiler). Each is its program in effects/glsl/<Name>.frag,
// generic over the lane type.
#pragma once

#include "effects/fx_effect.h"

namespace fx_kernels {
using namespace glsl;

template <class T>
vec4<T> NormalBlendKernel(const TfxFrag<T>& f) {
  const vec4<T> s = f.Texture0(f.uv);
  const vec4<T> d = f.Texture1(f.uv);
  return d + (T(1) - d.w) * s;
}

template <class T>
vec4<T> FillKernel(const TfxFrag<T>& f) {
  return f.c(0);
}

template <class T>
vec4<T> FillRGBKernel(const TfxFrag<T>& f) {
  const T a = f.Texture0(f.uv).w;
  return {f.c(0).rgb() * a, a};
}

// c0 counts rows (scales v), c1 columns (scales u); an offset past the tile's
// edge wraps round, rolling each tile's content.
template <class T>
vec4<T> TilerKernel(const TfxFrag<T>& f) {
  const vec2<T> q(fract(f.uv.x * f.c(1).x) + f.c(2).x, fract(f.uv.y * f.c(0).x) + f.c(3).x);
  return f.Texture0(q);
}
}  // namespace fx_kernels
