// Transitions that move or mask positions: swirls, lenses, slides, lines.
// Each kernel is its program in effects/glsl/<Name>.frag.
#pragma once

#include "effects/fx_cat_transition.h"

namespace fx_transitions {

template <class T>
vec4<T> BandedSwirlTransitionKernel(const TfxFrag<T>& f) {
  const T p = ProgressOf(f);
  const vec2<T> center = f.c(3).xy();
  const vec2<T> d = f.uv - center;
  const T r = length(d);
  // atan(0, 0) is undefined; at the centre any angle will do, as r is 0 there.
  T theta = select(r > T(0), atan(d.y, d.x), T(0));
  theta = theta + sin(r * f.c(2).x) * f.c(1).x * p;
  const vec2<T> q = fract(center + r * vec2<T>(cos(theta), sin(theta)));
  return mix(f.Texture0(q), f.Texture1(f.uv), p);
}
template <class T>
vec4<T> BlindTransitionKernel(const TfxFrag<T>& f) {
  const T p = ProgressOf(f);
  const T strip = fract(f.uv.y * f.c(1).x);
  return select(strip < p, f.Texture1(f.uv), f.Texture0(f.uv));
}
template <class T>
vec4<T> CircleTransitionKernel(const TfxFrag<T>& f) {
  const T p = ProgressOf(f);
  const T w = T(2) * f.c(1).x;
  const T e = length(f.uv - f.c(3).xy()) - p * (f.c(2).x + w);
  // Without fuzziness the rim has no width: the hard edge, its radius on the input's side.
  const T t = select(w > T(0), clamp((e + w) / max(w, T(1e-30f)), T(0), T(1)), step(T(0), e));
  return mix(f.Texture1(f.uv), f.Texture0(f.uv), t);
}
template <class T>
vec4<T> MagnifyTransitionKernel(const TfxFrag<T>& f) {
  const T p = ProgressOf(f);
  const vec2<T> center = f.c(1).xy();
  const vec2<T> v = f.uv - center;
  const T len = length(v);
  // The centre itself has no direction; any unit vector keeps its colour finite.
  const vec2<T> n = select(len > T(0), v / max(len, T(1e-30f)), vec2<T>(T(1), T(0)));
  const T e = max(abs(n.x), abs(n.y));
  const T m = p * T(0.70710677f);
  // e - m reaches 0 only on the diagonals at the very end; the coordinate then
  // lies far outside and wraps, but stays finite.
  const vec2<T> qOut = center + n * e * (len - m) / max(e - m, T(1e-6f));
  const vec2<T> qIn = center + n * (e * T(0.5f)) * len / max(min(m, e * T(0.5f)), T(1e-6f));
  return select(len < m, f.Texture1(qIn), f.Texture0(qOut));
}
template <class T>
vec4<T> PixellateTransitionKernel(const TfxFrag<T>& f) {
  const T p = ProgressOf(f);
  const T k = select(p < T(0.5f), T(1) - T(2) * p, T(2) * p - T(1));
  const T cells = T(1000) * k * k + T(5);  // 1005 at both ends, 5 halfway
  const vec2<T> q = floor(f.uv * cells + T(0.5f)) / cells;
  const T t = clamp((p - T(0.4f)) * T(5), T(0), T(1));
  return mix(f.Texture0(q), f.Texture1(q), t);
}
template <class T>
vec4<T> RippleTransitionKernel(const TfxFrag<T>& f) {
  const T p = ProgressOf(f);
  const vec2<T> m(T(0.5f));
  const vec2<T> d = f.uv - m;
  const T r = length(d);
  const vec2<T> n = select(r > T(0), d / r, vec2<T>(T(0)));
  const T wave = T(0.05f) * cos(T(20) * r - T(10) * p);
  const vec2<T> qi = m + n * (r + wave * p);
  const vec2<T> qt = m + n * (r + wave * (T(1) - p));
  return mix(f.Texture0(qi), f.Texture1(qt), p);
}
template <class T>
vec4<T> SlideTransitionKernel(const TfxFrag<T>& f) {
  const T p = ProgressOf(f);
  const vec2<T> q = f.uv + p * f.c(1).xy();
  return select(InUnitSquare(q), f.Texture0(q), f.Texture1(fract(q)));
}
template <class T>
vec4<T> SwirlTransitionKernel(const TfxFrag<T>& f) {
  const T p = ProgressOf(f);
  const vec2<T> m(T(0.5f));
  const vec2<T> d = f.uv - m;
  const T r = length(d);
  const T theta = AngleOr0(d, r) + f.c(1).x * r * r * p;
  const vec2<T> q = m + r * vec2<T>(cos(theta), sin(theta));
  const vec4<T> a = select(InUnitSquare(q), f.Texture0(q), vec4<T>(T(0)));
  return mix(a, f.Texture1(f.uv), p);
}
template <class T>
vec4<T> WaveTransitionKernel(const TfxFrag<T>& f) {
  const T p = ProgressOf(f);
  const vec2<T> q(f.uv.x + T(0.1f) * p * sin(T(20) * f.uv.y + T(14) * p), f.uv.y);
  const vec4<T> a = select(InUnitSquare(q), f.Texture0(q), vec4<T>(T(0)));
  return mix(a, f.Texture1(f.uv), p);
}
template <class T>
vec4<T> LineTransitionKernel(const TfxFrag<T>& f) {
  const T p = ProgressOf(f);
  const vec2<T> o = f.c(1).xy() + p * (f.c(3).xy() - f.c(1).xy());
  const vec2<T> normal = f.c(2).xy();
  const T len = length(normal);
  const T s = select(len > T(0), dot(normal / len, f.uv - o), T(0));
  const T fuzz = f.c(4).x;
  // No fuzz: a hard edge. No normal: no line, the input stays.
  T t = select(fuzz > T(0), clamp((s + fuzz) / (T(2) * fuzz), T(0), T(1)), step(T(0), s));
  t = select(len > T(0), t, T(1));
  return mix(f.Texture1(f.uv), f.Texture0(f.uv), t);
}
}  // namespace fx_transitions
