#include "effects/fx_cat_transition.h"

using namespace glsl;

TfxEffectDecl Transition(TfxEffectDecl own) {
  TfxValueRecArray values;
  values.push_back(FloatValue(
      "Progress", "The amount(%) of the transition from first texture to the second texture.", 30,
      0, 100));
  for (TfxValueRec& v : own.Values) values.push_back(std::move(v));
  values.push_back(TargetValue());
  own.Values = std::move(values);
  own.Desc = "A transition effect.";
  return own;
}

TfxValueRec RandomSeedValue(double def, double min, double max) {
  return FloatValue("RandomSeed", "The seed value that determines dripiness.", def, min, max);
}

namespace {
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
vec4<T> BloodTransitionKernel(const TfxFrag<T>& f) {
  const T p = ProgressOf(f);
  // One row of the noise, picked by the seed, gives every column its value.
  const T n = f.Texture2(vec2<T>(f.uv.x, f.c(1).x)).x;
  const T s = min(p * n + p, T(1));
  const vec2<T> q(f.uv.x, f.uv.y - s);
  return select(q.y > T(0), f.Texture0(q), f.Texture1(fract(q)));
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
  const bool inside = q.x >= T(0) && q.x <= T(1) && q.y >= T(0) && q.y <= T(1);
  const vec4<T> a = select(inside, f.Texture0(q), vec4<T>(T(0)));
  const vec4<T> b = f.Texture1(f.uv);
  // Alpha that rounds to 0 in 8 bits is transparent: a sample a hair off a
  // texel centre must not leave a dark seam along transparent edges.
  return select(a.w < T(0.5f / 255.f), b, mix(a, b, p));
}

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
      const bool darker = k < m;
      chosen = select(darker, t, chosen);
      m = select(darker, k, m);
    }
  return mix(chosen, f.Texture1(f.uv), p);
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
}  // namespace

// Registry order matters: lookup by name walks it.
TfxEffectList TransitionEffects() {
  TfxEffectList all = InCategory(
      "Transition",
      {
          Transition(
              {.Name = "BandedSwirlTransition",
               .ClassName = "TfxBandedSwirlTransition",
               .Values = {FloatValue("Strength", "The amount of twist to the spiral.", 1, 0, 10),
                          FloatValue("Frequency", "The frequency of the spiral.", 20, 0, 100),
                          PointValue("Center", "The center point of the ripples.", 150, 150)},
               .Passes = {FX_PROGRAM(BandedSwirlTransition)}}),
          Transition(
              {.Name = "BlindTransition",
               .ClassName = "TfxBlindTransition",
               .Values = {FloatValue("NumberOfBlinds", "The number of Blinds strips", 5, 2, 15)},
               .Passes = {FX_PROGRAM(BlindTransition)}}),
          Transition({.Name = "BloodTransition",
                      .ClassName = "TfxBloodTransition",
                      .Values = {RandomSeedValue(0.3, 0, 1)},
                      .Passes = {FX_PROGRAM(BloodTransition)},
                      .Noise = true}),
          Transition({.Name = "CircleTransition",
                      .ClassName = "TfxCircleTransition",
                      .Values = {FloatValue("FuzzyAmount", "The fuzziness factor.", 0.1, 0, 1),
                                 FloatValue("Size", "The size of the circle.", 1, 0, 2),
                                 PointValue("Center", "The center point of effect.", 150, 150)},
                      .Passes = {FX_PROGRAM(CircleTransition)}}),
          Transition({.Name = "MagnifyTransition",
                      .ClassName = "TfxMagnifyTransition",
                      .Values = {PointValue("Center", "The center point of effect.", 150, 150)},
                      .Passes = {FX_PROGRAM(MagnifyTransition)}}),
          Transition({.Name = "CrumbleTransition",
                      .ClassName = "TfxCrumbleTransition",
                      .Values = {RandomSeedValue(0, -1, 1)},
                      .Passes = {FX_PROGRAM(CrumbleTransition)},
                      .Noise = true}),
          Transition({.Name = "DisolveTransition",
                      .ClassName = "TfxDisolveTransition",
                      .Values = {RandomSeedValue(0, -1, 1)},
                      .Passes = {FX_PROGRAM(DisolveTransition)},
                      .Noise = true}),
          Transition({.Name = "DropTransition",
                      .ClassName = "TfxDropTransition",
                      .Values = {RandomSeedValue(0, -1, 1)},
                      .Passes = {FX_PROGRAM(DropTransition)},
                      .Noise = true}),
          Transition({.Name = "FadeTransition",
                      .ClassName = "TfxFadeTransition",
                      .Passes = {FX_PROGRAM(FadeTransition)}}),
          Transition({.Name = "BrightTransition",
                      .ClassName = "TfxBrightTransition",
                      .Passes = {FX_PROGRAM(BrightTransition)}}),
          Transition({.Name = "PixellateTransition",
                      .ClassName = "TfxPixellateTransition",
                      .Passes = {FX_PROGRAM(PixellateTransition)}}),
      });
  for (TfxEffectDecl& d : TransitionEffectsII()) all.push_back(std::move(d));
  return all;
}
