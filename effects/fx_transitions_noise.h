// Transitions that read the "clouds" noise picture on unit 2.
// Each kernel is its program in effects/glsl/<Name>.frag.
#pragma once

#include "effects/fx_cat_transition.h"

namespace fx_transitions {

template <class T>
vec4<T> BloodTransitionKernel(const TfxFrag<T>& f) {
  const T p = ProgressOf(f);
  // One row of the noise, picked by the seed, gives every column its value.
  const T n = f.Texture2(vec2<T>(f.uv.x, f.c(1).x)).x;
  const T s = min(p * n + p, T(1));
  const vec2<T> q(f.uv.x, f.uv.y - s);
  return select(q.y > T(0), f.Texture0(q), f.Texture1(fract(q)));
}
template <class T>
vec4<T> CrumbleTransitionKernel(const TfxFrag<T>& f) {
  const T p = ProgressOf(f);
  const T k = select(p <= T(0.5f), T(2) * p, T(2) - T(2) * p);
  const vec4<T> nz =
      f.Texture2(vec2<T>(T(0.2f) * f.uv.x, fract(T(0.2f) * f.uv.y + min(f.c(1).x, T(0.9f)))));
  const vec2<T> o = T(2) * nz.xy() - T(1);
  const vec2<T> q = fract(f.uv + k * o);
  return mix(f.Texture0(q), f.Texture1(q), p);
}
template <class T>
vec4<T> DisolveTransitionKernel(const TfxFrag<T>& f) {
  const T p = ProgressOf(f);
  const T n = f.Texture2(fract(f.uv + f.c(1).x)).x;
  return select(n <= p, f.Texture1(f.uv), f.Texture0(f.uv));
}
template <class T>
vec4<T> DropTransitionKernel(const TfxFrag<T>& f) {
  const T p = ProgressOf(f);
  const T n = f.Texture2(vec2<T>(T(0.2f) * f.uv.x, f.c(1).x)).x;
  const vec2<T> q(f.uv.x, f.uv.y - n * p);
  const auto inside = q.x >= T(0) && q.x <= T(1) && q.y >= T(0) && q.y <= T(1);
  const vec4<T> a = select(inside, f.Texture0(q), vec4<T>(T(0)));
  const vec4<T> b = f.Texture1(f.uv);
  // Alpha that rounds to 0 in 8 bits is transparent: a sample a hair off a
  // texel centre must not leave a dark seam along transparent edges.
  return select(a.w < T(0.5f / 255.f), b, mix(a, b, p));
}
template <class T>
vec4<T> WiggleTransitionKernel(const TfxFrag<T>& f) {
  const T p = ProgressOf(f);
  const vec2<T> m(T(0.5f));
  const vec2<T> d = f.uv - m;
  const T r = length(d);
  const T a = TurnFraction(d, r);
  const T v = fract(T(0.2f) * r + p / T(3) + f.c(1).x);
  const T w = T(4) * f.Texture2(vec2<T>(a, v)).x - T(2);
  const vec2<T> qi = fract(m + d * (T(1) + w * min(p, T(0.3f))));
  const vec2<T> qt = fract(m + d * (T(1) + w * min(T(1) - p, T(0.3f))));
  return mix(f.Texture0(qi), f.Texture1(qt), p);
}
template <class T>
vec4<T> ShapeTransitionKernel(const TfxFrag<T>& f) {
  const T p = ProgressOf(f);
  const vec2<T> d = f.uv - vec2<T>(T(0.5f));
  const T r = length(d);
  const T a = TurnFraction(d, r);
  const T n = f.Texture2(vec2<T>(a, fract(T(0.2f) * p + f.c(1).x))).x;
  return select(r < p * (T(0.70710677f) + n), f.Texture1(f.uv), f.Texture0(f.uv));
}
// The two-channel noise offset of Water and RotateCrumble, -1..1 per axis,
// read from a tenth of the noise picture at a row the seed chooses.
template <class T>
vec2<T> NoiseOffset(const TfxFrag<T>& f) {
  const vec4<T> nz =
      f.Texture2(vec2<T>(T(0.1f) * f.uv.x, fract(T(0.1f) * f.uv.y + min(f.c(1).x, T(0.9f)))));
  return T(2) * nz.xy() - T(1);
}
template <class T>
vec4<T> RotateCrumbleTransitionKernel(const TfxFrag<T>& f) {
  const T p = ProgressOf(f);
  const vec2<T> pivot = f.uv + T(0.1f) * NoiseOffset(f);
  const vec2<T> d = f.uv - pivot;
  const T rho = length(d);
  const T alpha = AngleOr0(d, rho) + T(2) * kPi * p;
  const vec2<T> q = fract(pivot + rho * vec2<T>(cos(alpha), sin(alpha)));
  return mix(f.Texture0(q), f.Texture1(q), p);
}
template <class T>
vec4<T> WaterTransitionKernel(const TfxFrag<T>& f) {
  const T p = ProgressOf(f);
  const vec2<T> q = fract(f.uv + p * NoiseOffset(f));
  const vec4<T> a = f.Texture0(q);
  const vec4<T> t = f.Texture1(f.uv);
  return select(a.w <= T(0), t, mix(a, t, p));
}
}  // namespace fx_transitions
