// Kernels of the category Distortion: Magnify, SmoothMagnify, Bands, Wave, Wrap,
// BandedSwirl, Pinch (Ripple and Swirl are in effects/fx_kernels.h). Where a
// program has an if or a ternary the kernel has a select.
// Each is its program in effects/glsl/<Name>.frag, generic over the lane type.
#pragma once

#include "effects/fx_effect.h"
#include "effects/fx_kernels.h"

namespace fx_kernels {
using namespace glsl;

template <class T>
vec4<T> MagnifyKernel(const TfxFrag<T>& f) {
  // c(0) is the centre, c(1) the radius, c(2) the factor and c(3) the aspect that divides y.
  // Inside the radius the kernel samples nearer the centre: with factor 2, a point 0.1 away reads
  // 0.05 away.
  const vec2<T> center = f.c(0).xy();
  const vec2<T> d = f.uv - center;
  const T dist = length(vec2<T>(d.x, d.y / f.c(3).x));
  return f.Texture0(select(dist < f.c(1).x, center + d / f.c(2).x, f.uv));
}

template <class T>
vec4<T> SmoothMagnifyKernel(const TfxFrag<T>& f) {
  const vec2<T> center = f.c(0).xy();
  const T inner = f.c(1).x;
  const T ring = max(inner, f.c(2).x) - inner;
  const vec2<T> d = f.uv - center;
  const T dist = length(vec2<T>(d.x, d.y / f.c(4).x));
  // t runs from 0 at the inner radius to 1 at the outer one. A ring of zero width falls back to
  // step, which gives a hard edge.
  const T t = select(ring > T(0), saturate((dist - inner) / ring), step(inner, dist));
  const T s = t * t * (T(3) - T(2) * t);
  // Smoothstep s blends the magnified point m (s = 0, inside) with the untouched uv (s = 1,
  // outside).
  const vec2<T> m = center + d / f.c(3).x;
  return f.Texture0(m + s * (f.uv - m));
}

template <class T>
vec4<T> BandsKernel(const TfxFrag<T>& f) {
  const vec4<T> s = f.Texture0(f.uv);
  // The tan is clamped to ±1e6 so its poles give a finite shift. The same amount is added to each
  // premultiplied channel.
  const T t = T(0.5f) * f.c(1).x * clamp(tan(f.c(0).x * f.uv.x), T(-1e6f), T(1e6f));
  return {s.x + t, s.y + t, s.z + t, s.w};
}

template <class T>
vec4<T> WaveKernel(const TfxFrag<T>& f) {
  const T time = f.c(0).x;
  const T size = f.c(1).x;
  const vec2<T> uv = f.uv;
  // Three sine ripples from three centres are summed; two of the centres move with time (one along
  // x, one at 1/7 the rate along y). The sum lies in -3..3, so dividing by size keeps the shift
  // within 3/size.
  const T s = sin(size * length(vec2<T>(uv.x + time - T(0.128f), uv.y - T(0.128f)))) +
              sin(size * length(uv - vec2<T>(T(0.64f)))) +
              sin(size * length(vec2<T>(uv.x - T(0.192f), uv.y + time * T(1.f / 7.f) - T(0.64f))));
  return f.Texture0(uv + s / size);
}

template <class T>
T Bezier(T t, T p0, T p1, T p2, T p3) {
  // Cubic Bernstein form: t = 0 gives p0 and t = 1 gives p3.
  const T s = T(1) - t;
  return s * s * s * p0 + T(3) * s * s * t * p1 + T(3) * s * t * t * p2 + t * t * t * p3;
}

template <class T>
vec4<T> WrapKernel(const TfxFrag<T>& f) {
  // Each row's left and right edges come from two cubic curves in y, with control values
  // c(0)..c(3) and c(4)..c(7). The row is stretched onto 0..1: with left 0.2 and right 0.6, x =
  // 0.4 reads 0.5. An empty or reversed span is transparent, and the select keeps its division
  // finite.
  const T t = f.uv.y;
  const T left = Bezier(t, f.c(0).x, f.c(1).x, f.c(2).x, f.c(3).x);
  const T right = Bezier(t, f.c(4).x, f.c(5).x, f.c(6).x, f.c(7).x);
  const T span = right - left;
  const auto inside = span > T(0) && left <= f.uv.x && f.uv.x <= right;
  const T x = (f.uv.x - left) / select(span > T(0), span, T(1));
  return select(inside, f.Texture0(vec2<T>(x, f.uv.y)), vec4<T>(T(0)));
}

template <class T>
vec4<T> BandedSwirlKernel(const TfxFrag<T>& f) {
  const vec2<T> center = f.c(0).xy();
  const T ar = f.c(3).x;
  const TPolar<T> p = PolarAround(f.uv, center, ar);
  // Across each band the weight holds 1 for the first quarter, ramps to -1 by the half, holds -1,
  // then ramps back to 1. Alternate bands therefore twist opposite ways, more at larger distance.
  const T phi = fract(p.dist * f.c(1).x);
  const T w = select(phi < T(0.25f), T(1),
                     select(phi < T(0.5f), T(1) - T(8) * (phi - T(0.25f)),
                            select(phi < T(0.75f), T(-1), T(8) * (phi - T(0.75f)) - T(1))));
  return f.Texture0(FromPolar(center, ar, p.dist, p.theta + f.c(2).x * w * p.dist));
}

template <class T>
vec4<T> PinchKernel(const TfxFrag<T>& f) {
  const T radius = f.c(1).x;
  // k is the reach of the effect; the tiny addend keeps dist / k finite at radius 0. For radius
  // 0.2, sin(1.6) ≈ 1, so k ≈ 0.2.
  const T k = abs(radius * sin(T(8) * radius)) + T(0.00000001f);
  const vec2<T> e = f.c(0).xy() - f.uv;
  const T dist = length(vec2<T>(e.x, e.y / f.c(3).x));
  // The weight is 1 at the centre and falls linearly to 0 at k. The sample moves c(2).x·a of the
  // way towards c(0).
  const T a = saturate(T(1) - dist / k);
  return f.Texture0(f.uv + f.c(2).x * a * e);
}

}  // namespace fx_kernels
