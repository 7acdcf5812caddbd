// Kernels of the category Color: Invert, Monochrome, ColorKeyAlpha, MaskToAlpha.
// Each is its program in effects/glsl/<Name>.frag, generic over the lane type.
#pragma once

#include "effects/fx_effect.h"

namespace fx_kernels {
using namespace glsl;

template <class T>
vec4<T> InvertKernel(const TfxFrag<T>& f) {
  const vec4<T> s = f.Texture0(f.uv);
  return {s.w - s.x, s.w - s.y, s.w - s.z, s.w};
}

template <class T>
vec4<T> MonochromeKernel(const TfxFrag<T>& f) {
  const vec4<T> s = f.Texture0(f.uv);
  const T y = dot(s.rgb(), vec3<T>(0.2126f, 0.7152f, 0.0722f));
  return {y, y, y, s.w};
}

template <class T>
vec4<T> ColorKeyAlphaKernel(const TfxFrag<T>& f) {
  const vec4<T> s = f.Texture0(f.uv);
  const vec3<T> d = abs(s.rgb() - vec3<T>(f.c(0).x, 0, 0));
  const T tol = f.c(1).x;
  const auto match = d.x < tol && d.y < tol && d.z < tol;
  return select(match, vec4<T>(0), s);
}

template <class T>
vec4<T> MaskToAlphaKernel(const TfxFrag<T>& f) {
  const vec4<T> s = f.Texture0(f.uv);
  const vec3<T> straight = select(s.w > T(0), s.rgb() / s.w, vec3<T>(0));
  return {straight, s.x};
}
}  // namespace fx_kernels
