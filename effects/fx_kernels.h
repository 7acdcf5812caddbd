// Kernels written generic over the lane type: float for the CPU device, a
// vector type (see TfxLanes) for a SIMD device. They use masks rather than bool
// (auto for a comparison's result), select rather than ?: or if, and constants
// broadcast with T(...). Each is its program in effects/glsl, the same
// operations in the same order, so every device rounds alike.
#pragma once

#include "effects/fx_effect.h"

namespace fx_kernels {
using namespace glsl;

// Gaussian taps at -8..+10 steps. The kernel is not centred on the pixel: the
// largest weight sits at 0 and again at +2, the smallest at -8, +1 and +10.
constexpr float kGaussWeight[19] = {
    0.03887254f,  0.043173481f, 0.04736194f, 0.051319249f, 0.05492492f,  0.058062654f, 0.060626529f,
    0.062526897f, 0.063695587f, 0.03887254f, 0.063695587f, 0.062526897f, 0.060626529f, 0.058062654f,
    0.05492492f,  0.051319249f, 0.04736194f, 0.043173481f, 0.03887254f};

// Nineteen taps along one axis at -8..+10 steps of 1 / c[0].x, each position
// clamped to 0..1.
template <class T, bool Vertical>
vec4<T> GaussianTaps(const TfxFrag<T>& f) {
  const T step = T(1) / f.c(0).x;
  vec4<T> sum(T(0));
  for (int i = 0; i < 19; ++i) {
    const T o = T(i - 8) * step;
    const vec2<T> q = Vertical ? vec2<T>(f.uv.x, f.uv.y + o) : vec2<T>(f.uv.x + o, f.uv.y);
    sum += f.Texture0(vec2<T>(saturate(q.x), saturate(q.y))) * T(kGaussWeight[i]);
  }
  return sum;
}

template <class T>
vec4<T> GaussianBlur_pass1Kernel(const TfxFrag<T>& f) {
  return GaussianTaps<T, false>(f);
}

template <class T>
vec4<T> GaussianBlur_pass2Kernel(const TfxFrag<T>& f) {
  return GaussianTaps<T, true>(f);
}

// Position relative to a centre, measured in picture widths: the vertical
// offset is divided by the aspect ratio (width / height).
template <class T>
struct TPolar {
  vec2<T> d;
  T dist;
  T theta;  // 0 on the centre itself, where the angle is undefined
};

template <class T>
TPolar<T> PolarAround(vec2<T> uv, vec2<T> center, T ar) {
  TPolar<T> p;
  p.d = vec2<T>(uv.x - center.x, (uv.y - center.y) / ar);
  p.dist = length(p.d);
  p.theta = select(p.dist > T(0), atan(p.d.y, p.d.x), T(0));
  return p;
}

// Back from (dist, angle) around the centre to texture coordinates.
template <class T>
vec2<T> FromPolar(vec2<T> center, T ar, T dist, T theta) {
  return {center.x + dist * cos(theta), center.y + dist * ar * sin(theta)};
}

template <class T>
vec4<T> RippleKernel(const TfxFrag<T>& f) {
  const vec2<T> center = f.c(0).xy();
  const T amplitude = f.c(1).x;
  const T ar = f.c(4).x;
  const vec2<T> d(f.uv.x - center.x, (f.uv.y - center.y) / ar);
  const T dist = length(d);
  const vec2<T> n = select(dist > T(0), d / dist, vec2<T>(T(0)));
  const T a = f.c(2).x * dist + f.c(3).x;
  T falloff = saturate(T(1) - dist);
  falloff = falloff * falloff;
  const T r = dist + amplitude * sin(a) * falloff;
  const vec4<T> s = f.Texture0(vec2<T>(center.x + r * n.x, center.y + r * n.y * ar));
  const T light = saturate(cos(a) * falloff);
  const T k = T(1) - T(0.2f) * amplitude * (T(1) - light);
  return {k * s.x, k * s.y, k * s.z, s.w};
}

template <class T>
vec4<T> SwirlKernel(const TfxFrag<T>& f) {
  const vec2<T> center = f.c(0).xy();
  const T ar = f.c(2).x;
  const TPolar<T> p = PolarAround(f.uv, center, ar);
  const vec2<T> q = FromPolar(center, ar, p.dist, p.theta + f.c(1).x * p.dist);
  const auto inside = q.x >= T(0) && q.y >= T(0) && q.x <= T(1) && q.y <= T(1);
  return select(inside, f.Texture0(q), vec4<T>(T(0)));
}

}  // namespace fx_kernels
