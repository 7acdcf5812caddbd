// Kernels of the category Blur: BoxBlur, DirectionalBlur, RadialBlur
// (the Gaussian passes are in effects/fx_kernels.h).
// Each is its program in effects/glsl/<Name>.frag, generic over the lane type.
#pragma once

#include "effects/fx_effect.h"

namespace fx_kernels {
using namespace glsl;

template <class T>
vec4<T> BoxBlurKernel(const TfxFrag<T>& f) {
  const T s = T(0.002f) * f.c(0).x;
  vec4<T> sum = f.Texture0(f.uv) * T(4);
  for (int k = 1; k <= 5; ++k) {
    const T o = T(k) * s;
    sum += f.Texture0(vec2<T>(f.uv.x + o, f.uv.y));
    sum += f.Texture0(vec2<T>(f.uv.x - o, f.uv.y));
    sum += f.Texture0(vec2<T>(f.uv.x, f.uv.y + o));
    sum += f.Texture0(vec2<T>(f.uv.x, f.uv.y - o));
  }
  return sum / T(24);
}

template <class T>
vec4<T> DirectionalBlurKernel(const TfxFrag<T>& f) {
  const T theta = f.c(0).x * T(3.14159265f) / T(180);
  const vec2<T> dir = vec2<T>(cos(theta), sin(theta)) * (T(0.001f) * f.c(1).x);
  vec4<T> sum(0);
  for (int k = 1; k <= 16; ++k) sum += f.Texture0(f.uv - dir * T(k));
  return sum / T(16);
}

template <class T>
vec4<T> RadialBlurKernel(const TfxFrag<T>& f) {
  const vec2<T> center = f.c(0).xy();
  const vec2<T> d = f.uv - center;
  vec4<T> sum(0);
  for (int k = 0; k <= 14; ++k)
    sum += f.Texture0(center + d * (T(1) + f.c(1).x * T(0.02f) * T(k) / T(14)));
  return sum / T(15);
}

}  // namespace fx_kernels
