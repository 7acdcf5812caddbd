// Category "Transition", second eleven. Each kernel is its fragment program in
// effects/glsl/<Name>.frag written with the GLSL built-ins of fx_glsl_math.h.
#include "effects/fx_cat_transition.h"

using namespace glsl;

namespace {
// Declared in an unnamed namespace, so this constant and the helpers below are private to this
// file.
constexpr float kPi = 3.14159265f;
// The seed Wiggle and Shape bind to c[1].x, where they have no value.
constexpr float kFixedSeed = 0.0f;

// The angle of d about the origin, 0 where d has no direction.
template <class T>
T AngleOr0(vec2<T> d, T len) {
  // atan(y, x) gives -pi..pi. At the centre itself (len 0) the angle is taken as 0, which
  // TurnFraction maps to 0.5.
  return select(len > T(0), atan(d.y, d.x), T(0));
}

// (theta + pi) / 2pi: 0..1 around the centre, a noise texture column.
template <class T>
T TurnFraction(vec2<T> d, T len) {
  // Example: d pointing along -x gives theta = pi, so the result is 1.0; d along +y gives pi/2, so
  // the result is 0.75.
  return (AngleOr0(d, len) + kPi) / (T(2) * kPi);
}

template <class T>
bool InUnitSquare(vec2<T> q) {
  // Inclusive on both ends, so a point on the edge, such as (1, 0.5), counts as inside.
  return q.x >= T(0) && q.y >= T(0) && q.x <= T(1) && q.y <= T(1);
}

template <class T>
vec4<T> BlurTransitionKernel(const TfxFrag<T>& f) {
  // Averages 24 input samples that step back toward the centre. The stride is 2% of the offset
  // from (0.5, 0.5) per unit of progress, so at p = 1 the last sample lies 46% of the way to the
  // centre. At p = 0 all samples coincide.
  const T p = ProgressOf(f);
  const vec2<T> stride = (f.uv - vec2<T>(T(0.5f))) * (T(0.02f) * p);
  vec4<T> sum(T(0));
  for (int k = 0; k < 24; ++k) sum += f.Texture0(f.uv - stride * T(float(k)));
  return mix(sum / T(24), f.Texture1(f.uv), p);
}

template <class T>
vec4<T> WiggleTransitionKernel(const TfxFrag<T>& f) {
  const T p = ProgressOf(f);
  const vec2<T> m(T(0.5f));
  const vec2<T> d = f.uv - m;
  const T r = length(d);
  const T a = TurnFraction(d, r);
  // v picks a noise row from the radius, the progress and the fixed seed in c[1].x; fract keeps it
  // within 0..1.
  const T v = fract(T(0.2f) * r + p / T(3) + f.c(1).x);
  // Maps the noise red channel from 0..1 to -2..2, giving the radial warp factor.
  const T w = T(4) * f.Texture2(vec2<T>(a, v)).x - T(2);
  // The warp is capped at 0.3: the input is warped by min(p, 0.3) and the target by min(1-p, 0.3).
  // Each side is therefore unwarped at its own end; at p = 0 the input is read at m + d = uv, and
  // fract wraps any position that leaves 0..1.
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
  // The target shows inside a noisy radius p * (sqrt(1/2) + n). Since sqrt(1/2) is the
  // centre-to-corner distance, with n = 0 the target covers the whole picture at p = 1.
  return select(r < p * (T(0.70710677f) + n), f.Texture1(f.uv), f.Texture0(f.uv));
}

template <class T>
vec4<T> RippleTransitionKernel(const TfxFrag<T>& f) {
  const T p = ProgressOf(f);
  const vec2<T> m(T(0.5f));
  const vec2<T> d = f.uv - m;
  const T r = length(d);
  // The unit direction from the centre, set to zero at the centre so nothing divides by r = 0.
  const vec2<T> n = select(r > T(0), d / r, vec2<T>(T(0)));
  // A radial cosine ring of amplitude 0.05 whose phase moves with p. The input gets it weighted by
  // p and the target by 1-p, so each is undistorted at its own end.
  const T wave = T(0.05f) * cos(T(20) * r - T(10) * p);
  const vec2<T> qi = m + n * (r + wave * p);
  const vec2<T> qt = m + n * (r + wave * (T(1) - p));
  return mix(f.Texture0(qi), f.Texture1(qt), p);
}

// The two-channel noise offset of Water and RotateCrumble, -1..1 per axis,
// read from a tenth of the noise picture at a row the seed chooses.
template <class T>
vec2<T> NoiseOffset(const TfxFrag<T>& f) {
  // Samples a 0.1 x 0.1 patch of the noise picture. The seed in c[1].x, capped at 0.9, shifts the
  // row, and fract wraps it into 0..1.
  const vec4<T> nz =
      f.Texture2(vec2<T>(T(0.1f) * f.uv.x, fract(T(0.1f) * f.uv.y + min(f.c(1).x, T(0.9f)))));
  // Red and green run 0..1 and become -1..1.
  return T(2) * nz.xy() - T(1);
}

template <class T>
vec4<T> RotateCrumbleTransitionKernel(const TfxFrag<T>& f) {
  const T p = ProgressOf(f);
  // Each pixel turns about its own pivot, which lies up to 0.1 away per axis. The turn is a full
  // circle over the progress, so at p = 0 and p = 1 q comes back to uv, up to the fract wrap.
  const vec2<T> pivot = f.uv + T(0.1f) * NoiseOffset(f);
  const vec2<T> d = f.uv - pivot;
  const T rho = length(d);
  const T alpha = AngleOr0(d, rho) + T(2) * kPi * p;
  const vec2<T> q = fract(pivot + rho * vec2<T>(cos(alpha), sin(alpha)));
  return mix(f.Texture0(q), f.Texture1(q), p);
}

template <class T>
vec4<T> SaturateTransitionKernel(const TfxFrag<T>& f) {
  const T p = ProgressOf(f);
  // Brightens the input by up to three times at p = 1, clamped to 0..1.
  const vec4<T> b = clamp(f.Texture0(f.uv) * (T(1) + T(2) * p), T(0), T(1));
  // Pure brightening up to p = 0.8. From there (p - 0.8) * 5 runs 0..1; for example, p = 0.9
  // blends halfway to the target.
  return select(p <= T(0.8f), b, mix(b, f.Texture1(f.uv), (p - T(0.8f)) * T(5)));
}

template <class T>
vec4<T> SlideTransitionKernel(const TfxFrag<T>& f) {
  const T p = ProgressOf(f);
  // Shifts the lookup by p times the SlideAmount point in c[1].xy. Inside the unit square the
  // input shows; outside it the target shows, wrapped with fract.
  const vec2<T> q = f.uv + p * f.c(1).xy();
  return select(InUnitSquare(q), f.Texture0(q), f.Texture1(fract(q)));
}

template <class T>
vec4<T> SwirlTransitionKernel(const TfxFrag<T>& f) {
  const T p = ProgressOf(f);
  const vec2<T> m(T(0.5f));
  const vec2<T> d = f.uv - m;
  const T r = length(d);
  // The twist grows with the square of the radius and is scaled by Strength in c[1].x and by the
  // progress. For example, Strength 30, r = 0.5 and p = 0.5 add 3.75 radians.
  const T theta = AngleOr0(d, r) + f.c(1).x * r * r * p;
  const vec2<T> q = m + r * vec2<T>(cos(theta), sin(theta));
  // Positions twisted outside the picture read transparent black rather than wrapping.
  const vec4<T> a = select(InUnitSquare(q), f.Texture0(q), vec4<T>(T(0)));
  return mix(a, f.Texture1(f.uv), p);
}

template <class T>
vec4<T> WaterTransitionKernel(const TfxFrag<T>& f) {
  const T p = ProgressOf(f);
  // Displaces each axis by up to p, wrapped with fract.
  const vec2<T> q = fract(f.uv + p * NoiseOffset(f));
  const vec4<T> a = f.Texture0(q);
  const vec4<T> t = f.Texture1(f.uv);
  // Where the displaced input has alpha 0 or below, the target shows alone.
  return select(a.w <= T(0), t, mix(a, t, p));
}

template <class T>
vec4<T> WaveTransitionKernel(const TfxFrag<T>& f) {
  const T p = ProgressOf(f);
  // Only x moves, by a sine in y with amplitude 0.1 p and a phase that shifts with p. Points
  // pushed outside the picture read transparent black.
  const vec2<T> q(f.uv.x + T(0.1f) * p * sin(T(20) * f.uv.y + T(14) * p), f.uv.y);
  const vec4<T> a = select(InUnitSquare(q), f.Texture0(q), vec4<T>(T(0)));
  return mix(a, f.Texture1(f.uv), p);
}

template <class T>
vec4<T> LineTransitionKernel(const TfxFrag<T>& f) {
  const T p = ProgressOf(f);
  // The line origin slides from Origin (c[1]) to Offset (c[3]) as p goes from 0 to 1.
  const vec2<T> o = f.c(1).xy() + p * (f.c(3).xy() - f.c(1).xy());
  const vec2<T> normal = f.c(2).xy();
  const T len = length(normal);
  // s is the signed distance of uv from the moving line along the normalised Normal (c[2]). It is
  // positive on the side the normal points to.
  const T s = select(len > T(0), dot(normal / len, f.uv - o), T(0));
  const T fuzz = f.c(4).x;
  // No fuzz: a hard edge. No normal: no line, the input stays.
  T t = select(fuzz > T(0), clamp((s + fuzz) / (T(2) * fuzz), T(0), T(1)), step(T(0), s));
  t = select(len > T(0), t, T(1));
  // t = 1 shows the input and t = 0 the target. With fuzz f the blend spans s from -f to f; for
  // example, f = 0.1 and s = 0 give t = 0.5.
  return mix(f.Texture1(f.uv), f.Texture0(f.uv), t);
}

}  // namespace

// Registers these eleven kernels under the Transition category with the same Transition wrapper.
// Wiggle and Shape have no own values and take their seed from kFixedSeed bound to slot 1.
TfxEffectList TransitionEffectsII() {
  return InCategory(
      "Transition",
      {
          Transition({.Name = "BlurTransition",
                      .ClassName = "TfxBlurTransition",
                      .Passes = {FX_PROGRAM(BlurTransition)}}),
          Transition({.Name = "WiggleTransition",
                      .ClassName = "TfxWiggleTransition",
                      .Passes = {FX_PROGRAM(WiggleTransition)},
                      .Noise = true,
                      .Fixed = {{1, kFixedSeed}}}),
          Transition({.Name = "ShapeTransition",
                      .ClassName = "TfxShapeTransition",
                      .Passes = {FX_PROGRAM(ShapeTransition)},
                      .Noise = true,
                      .Fixed = {{1, kFixedSeed}}}),
          Transition({.Name = "RippleTransition",
                      .ClassName = "TfxRippleTransition",
                      .Passes = {FX_PROGRAM(RippleTransition)}}),
          Transition({.Name = "RotateCrumbleTransition",
                      .ClassName = "TfxRotateCrumbleTransition",
                      .Values = {RandomSeedValue(0, -1, 1)},
                      .Passes = {FX_PROGRAM(RotateCrumbleTransition)},
                      .Noise = true}),
          Transition({.Name = "SaturateTransition",
                      .ClassName = "TfxSaturateTransition",
                      .Passes = {FX_PROGRAM(SaturateTransition)}}),
          Transition(
              {.Name = "SlideTransition",
               .ClassName = "TfxSlideInTransition",
               .Values = {MakeValueRec("SlideAmount", "The center point of the ripples.",
                                       feValuePoint, EncodePoint({150, 150}),
                                       EncodePoint({-65535, -65535}), EncodePoint({65535, 65535}))},
               .Passes = {FX_PROGRAM(SlideTransition)}}),
          Transition({.Name = "SwirlTransition",
                      .ClassName = "TfxSwirlTransition",
                      .Values = {FloatValue("Strength", "The amount of twist to the spiral.", 30,
                                            -70, 70)},
                      .Passes = {FX_PROGRAM(SwirlTransition)}}),
          Transition({.Name = "WaterTransition",
                      .ClassName = "TfxWaterTransition",
                      .Values = {RandomSeedValue(0.3, 0, 1)},
                      .Passes = {FX_PROGRAM(WaterTransition)},
                      .Noise = true}),
          Transition({.Name = "WaveTransition",
                      .ClassName = "TfxWaveTransition",
                      .Passes = {FX_PROGRAM(WaveTransition)}}),
          Transition({.Name = "LineTransition",
                      .ClassName = "TfxLineTransition",
                      .Values = {PointValue("Origin", "The line origin.", 0, 0),
                                 PointValue("Normal", "The line normal.", 150, 150),
                                 PointValue("Offset", "The line offset.", 400, 400),
                                 FloatValue("FuzzyAmount", "The fuzziness factor.", 0.1, 0, 1)},
                      .Passes = {FX_PROGRAM(LineTransition)}}),
      });
}
