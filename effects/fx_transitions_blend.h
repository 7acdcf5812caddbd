// Transitions that mix the two pictures' colours in place.
// Each kernel is its program in effects/glsl/<Name>.frag.
#pragma once

#include "effects/fx_cat_transition.h"

namespace fx_transitions {

template <class T>
vec4<T> FadeTransitionKernel(const TfxFrag<T>& f) {
  return mix(f.Texture0(f.uv), f.Texture1(f.uv), ProgressOf(f));
}
template <class T>
T BrightKey(const vec4<T>& s) {
  return s.x + T(1.1f) * s.y + T(0.9f) * s.z;
}
template <class T>
vec4<T> BrightTransitionKernel(const TfxFrag<T>& f) {
  const T p = ProgressOf(f);
  const T s = p * T(0.01f);
  // The first sample (-1, -1) is kept unless a later one is strictly darker
  // and below 1; rows j = -1..2, columns i = -1..1, in that order.
  vec4<T> chosen = f.Texture0(f.uv + vec2<T>(-s, -s));
  T m = min(BrightKey(chosen), T(1));
  for (int j = -1; j <= 2; ++j)
    for (int i = -1; i <= 1; ++i) {
      if (i == -1 && j == -1) continue;
      const vec4<T> t = f.Texture0(f.uv + vec2<T>(T(i) * s, T(j) * s));
      const T k = BrightKey(t);
      const auto darker = k < m;
      chosen = select(darker, t, chosen);
      m = select(darker, k, m);
    }
  return mix(chosen, f.Texture1(f.uv), p);
}
template <class T>
vec4<T> BlurTransitionKernel(const TfxFrag<T>& f) {
  const T p = ProgressOf(f);
  const vec2<T> stride = (f.uv - vec2<T>(T(0.5f))) * (T(0.02f) * p);
  vec4<T> sum(T(0));
  for (int k = 0; k < 24; ++k) sum += f.Texture0(f.uv - stride * T(float(k)));
  return mix(sum / T(24), f.Texture1(f.uv), p);
}
template <class T>
vec4<T> SaturateTransitionKernel(const TfxFrag<T>& f) {
  const T p = ProgressOf(f);
  const vec4<T> b = clamp(f.Texture0(f.uv) * (T(1) + T(2) * p), T(0), T(1));
  return select(p <= T(0.8f), b, mix(b, f.Texture1(f.uv), (p - T(0.8f)) * T(5)));
}
}  // namespace fx_transitions
