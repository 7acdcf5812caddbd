// Kernels of the category Geometry: AffineTransform, PerspectiveTransform, Crop.
// Each is its program in effects/glsl/<Name>.frag, generic over the lane type.
#pragma once

#include "effects/fx_effect.h"

namespace fx_kernels {
using namespace glsl;

template <class T>
auto InUnitSquare(T x, T y) {
  return x >= T(0) && x <= T(1) && y >= T(0) && y <= T(1);
}

template <class T>
vec4<T> AffineTransformKernel(const TfxFrag<T>& f) {
  const T x = f.uv.x * f.c(2).x + f.uv.y * f.c(2).y + f.c(2).z;
  const T y = f.uv.x * f.c(3).x + f.uv.y * f.c(3).y + f.c(3).z;
  return select(InUnitSquare(x, y), f.Texture0(vec2<T>(x, y)), vec4<T>(0));
}

template <class T>
vec4<T> PerspectiveTransformKernel(const TfxFrag<T>& f) {
  const T w = f.uv.x * f.c(4).x + f.uv.y * f.c(4).y + f.c(4).z;
  // Dividing by a weight of exactly 1 changes nothing, so no branch for it.
  const T x = (f.uv.x * f.c(2).x + f.uv.y * f.c(2).y + f.c(2).z) / w;
  const T y = (f.uv.x * f.c(3).x + f.uv.y * f.c(3).y + f.c(3).z) / w;
  return select(InUnitSquare(x, y), f.Texture0(vec2<T>(x, y)), vec4<T>(0));
}

template <class T>
vec4<T> CropKernel(const TfxFrag<T>& f) {
  const vec2<T> lt = f.c(0).xy(), rb = f.c(1).xy();
  const vec2<T> q = lt + f.uv * (rb - lt);
  return select(InUnitSquare(q.x, q.y), f.Texture0(q), vec4<T>(0));
}

}  // namespace fx_kernels
