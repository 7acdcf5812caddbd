// Kernels of the category Color Adjust: HueAdjust, Contrast, Bloom, Gloom.
// Each is its program in effects/glsl/<Name>.frag, generic over the lane type.
#pragma once

#include "effects/fx_effect.h"

namespace fx_kernels {
using namespace glsl;

// Un-premultiplies a colour by dividing rgb by alpha. A pixel with alpha 0 gives black rather than
// a division by zero.
template <class T>
vec3<T> Straight(const vec4<T>& s) {
  return select(s.w > T(0), s.rgb() / s.w, vec3<T>(0));
}

// Converts the pixel to hue, saturation and value, turns the hue by half of c(0).x, and converts
// back. Value is the largest channel. A grey pixel (delta 0) divides by 1 instead and gets hue 0
// and saturation 0, so all three channels come out as v.
template <class T>
vec4<T> HueAdjustKernel(const TfxFrag<T>& f) {
  const vec4<T> s = f.Texture0(f.uv);
  const T mx = max(s.x, max(s.y, s.z));
  const T mn = min(s.x, min(s.y, s.z));
  const T delta = mx - mn;
  const auto grey = delta == T(0);
  const T safeDelta = select(grey, T(1), delta);
  const vec3<T> d = (vec3<T>(mx) - s.rgb()) / (T(6) * safeDelta) + T(0.5);
  // Red largest: hue is (g-b)/(6·delta). For (1, 0.5, 0) that is 1/12. With b above g it goes
  // negative: i is then -1, which falls to the last case, the sector that wraps round to red.
  const T hue = select(s.x == mx, d.z - d.y,
                       select(s.y == mx, T(1) / T(3) + d.x - d.z, T(2) / T(3) + d.y - d.x));
  const T h = select(grey, T(0), hue);
  const T sat = select(grey, T(0), delta / select(grey, T(1), mx));
  // Worked case: h = 1/12 and c(0).x = 1 give hs = 7/12, i = 3 and fr = 0.5. With sat = 1 and v =
  // 1, the result is (p, q, v) = (0, 0.5, 1).
  const T hs = h + T(0.5) * f.c(0).x;
  const T i = floor(T(6) * hs);
  const T fr = T(6) * hs - i;
  const T v = mx, p = v * (T(1) - sat), q = v * (T(1) - sat * fr),
          u = v * (T(1) - sat * (T(1) - fr));
  const vec3<T> rgb =
      select(i == T(0), vec3<T>(v, u, p),
             select(i == T(1), vec3<T>(q, v, p),
                    select(i == T(2), vec3<T>(p, v, u),
                           select(i == T(3), vec3<T>(p, q, v),
                                  select(i == T(4), vec3<T>(u, p, v), vec3<T>(v, p, q))))));
  return {rgb, s.w};
}

template <class T>
vec4<T> ContrastKernel(const TfxFrag<T>& f) {
  const vec4<T> s = f.Texture0(f.uv);
  // Centres the straight colour on 0.5, scales it by c(1).x (never below 0), adds c(0).x, and
  // premultiplies again.
  const vec3<T> t = (Straight(s) - T(0.5)) * max(f.c(1).x, T(0)) + f.c(0).x + T(0.5);
  return {t * s.w, s.w};
}

// The weighted grey goes into all three channels. mix(Luma(v), v, k) is then grey at k = 0 and
// unchanged at k = 1.
template <class T>
vec3<T> Luma(const vec3<T>& v) {
  return vec3<T>(dot(v, vec3<T>(0.3f, 0.59f, 0.11f)));
}

template <class T>
vec4<T> BloomKernel(const TfxFrag<T>& f) {
  const vec4<T> s = f.Texture0(f.uv);
  const vec3<T> st = Straight(s);
  const vec3<T> base = mix(Luma(st), st, f.c(3).x) * f.c(1).x;
  // Channels above 0.25 are stretched so that 0.25 maps to 0 and 1 maps to 1; 0.625 becomes 0.5.
  // c(2) and c(3) set the saturation of the bloom and of the base; c(0) and c(1) set their
  // strength.
  vec3<T> bloom = saturate((st - T(0.25)) * (T(4) / T(3)));
  bloom = mix(Luma(bloom), bloom, f.c(2).x) * f.c(0).x;
  const vec3<T> t = base * (T(1) - saturate(bloom)) + bloom;
  return {t * s.w, s.w};
}

template <class T>
vec4<T> GloomKernel(const TfxFrag<T>& f) {
  const vec4<T> s = f.Texture0(f.uv);
  const vec3<T> st = Straight(s);
  const vec3<T> n = T(1) - st;
  // Gloom is Bloom worked on the inverted colour and inverted back. Channels below 0.75 feed it,
  // with 0 mapping to 1.
  vec3<T> gloom = saturate((T(0.75) - st) * (T(4) / T(3)));
  gloom = mix(Luma(gloom), gloom, f.c(2).x) * f.c(0).x;
  const vec3<T> base = mix(Luma(n), n, f.c(3).x) * f.c(1).x;
  const vec3<T> t = T(1) - (base * (T(1) - saturate(gloom)) + gloom);
  return {t * s.w, s.w};
}
}  // namespace fx_kernels
