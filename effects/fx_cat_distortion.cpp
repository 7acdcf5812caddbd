#include "effects/fx_kernels.h"

using namespace glsl;
using namespace fx_kernels;

// Each kernel is its program in effects/glsl/<Name>.frag, the same operations in
// the same order, so both devices round alike. Where a program has an if or a
// ternary the kernel has a select.
namespace {

template <class T>
vec4<T> MagnifyKernel(const TfxFrag<T>& f) {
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
  const T t = select(ring > T(0), saturate((dist - inner) / ring), step(inner, dist));
  const T s = t * t * (T(3) - T(2) * t);
  const vec2<T> m = center + d / f.c(3).x;
  return f.Texture0(m + s * (f.uv - m));
}

template <class T>
vec4<T> BandsKernel(const TfxFrag<T>& f) {
  const vec4<T> s = f.Texture0(f.uv);
  const T t = T(0.5f) * f.c(1).x * clamp(tan(f.c(0).x * f.uv.x), T(-1e6f), T(1e6f));
  return {s.x + t, s.y + t, s.z + t, s.w};
}

template <class T>
vec4<T> WaveKernel(const TfxFrag<T>& f) {
  const T time = f.c(0).x;
  const T size = f.c(1).x;
  const vec2<T> uv = f.uv;
  const T s = sin(size * length(vec2<T>(uv.x + time - T(0.128f), uv.y - T(0.128f)))) +
              sin(size * length(uv - vec2<T>(T(0.64f)))) +
              sin(size * length(vec2<T>(uv.x - T(0.192f), uv.y + time * T(1.f / 7.f) - T(0.64f))));
  return f.Texture0(uv + s / size);
}

template <class T>
T Bezier(T t, T p0, T p1, T p2, T p3) {
  const T s = T(1) - t;
  return s * s * s * p0 + T(3) * s * s * t * p1 + T(3) * s * t * t * p2 + t * t * t * p3;
}

template <class T>
vec4<T> WrapKernel(const TfxFrag<T>& f) {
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
  const T phi = fract(p.dist * f.c(1).x);
  const T w = select(phi < T(0.25f), T(1),
                     select(phi < T(0.5f), T(1) - T(8) * (phi - T(0.25f)),
                            select(phi < T(0.75f), T(-1), T(8) * (phi - T(0.75f)) - T(1))));
  return f.Texture0(FromPolar(center, ar, p.dist, p.theta + f.c(2).x * w * p.dist));
}

template <class T>
vec4<T> PinchKernel(const TfxFrag<T>& f) {
  const T radius = f.c(1).x;
  const T k = abs(radius * sin(T(8) * radius)) + T(0.00000001f);
  const vec2<T> e = f.c(0).xy() - f.uv;
  const T dist = length(vec2<T>(e.x, e.y / f.c(3).x));
  const T a = saturate(T(1) - dist / k);
  return f.Texture0(f.uv + f.c(2).x * a * e);
}

// Values several filters share.
TfxValueRec CenterValue() {
  return PointValue("Center", "The center point of the ripples.", 150, 150);
}
TfxValueRec AspectRatioValue() {
  return FloatValue("AspectRatio", "The aspect ratio (width / height) of the input.", 1.5, 0.5, 2);
}
TfxValueRec MagnificationValue() {
  return FloatValue("Magnification", "The magnification factor.", 2, 1, 5);
}
TfxValueRec TwistStrengthValue(double def) {
  return FloatValue("Strength", "The amount of twist to the spiral.", def, -70, 70);
}
}  // namespace

TfxEffectList DistortionEffects() {
  return InCategory(
      "Distortion",
      {
          {.Name = "Ripple",
           .ClassName = "TfxRippleFilter",
           .Desc = "An effect that superimposes rippling waves upon the input.",
           .Values = {CenterValue(),
                      FloatValue("Amplitude", "The amplitude of the ripples.", 0.1, 0, 1),
                      FloatValue("Frequency", "The frequency of the ripples.", 70, 0, 100),
                      FloatValue("Phase", "The phase of the ripples.", 0, -20, 20),
                      AspectRatioValue()},
           .Passes = {FX_PROGRAM(Ripple)}},
          {.Name = "Swirl",
           .ClassName = "TfxSwirlFilter",
           .Desc = "An effect that swirls the input in a spiral.",
           .Values = {CenterValue(), TwistStrengthValue(10), AspectRatioValue()},
           .Passes = {FX_PROGRAM(Swirl)}},
          {.Name = "Magnify",
           .ClassName = "TfxMagnifyFilter",
           .Desc = "An effect that magnifies a circular region.",
           .Values = {CenterValue(),
                      FloatValue("Radius", "The radius of the magnified region.", 0.25, 0, 1),
                      MagnificationValue(), AspectRatioValue()},
           .Passes = {FX_PROGRAM(Magnify)}},
          {.Name = "SmoothMagnify",
           .ClassName = "TfxSmoothMagnifyFilter",
           .Desc = "An effect that magnifies a circular region.",
           .Values =
               {CenterValue(),
                FloatValue("InnerRadius", "The inner radius of the magnified region.", 0.2, 0, 1),
                FloatValue("OuterRadius", "The outer radius of the magnified region.", 0.4, 0, 1),
                MagnificationValue(), AspectRatioValue()},
           .Passes = {FX_PROGRAM(SmoothMagnify)}},
          {.Name = "Bands",
           .ClassName = "TfxBandsFilter",
           .Desc = "An effect that creates bands of bright regions.",
           .Values =
               {FloatValue(
                    "BandDensity",
                    "The number of verical bands to add to the output. The higher the value the "
                    "more bands.",
                    65, 0, 150),
                FloatValue("BandIntensity", "Intensity of each band.", 0.2, 0, 1)},
           .Passes = {FX_PROGRAM(Bands)}},
          {.Name = "Wave",
           .ClassName = "TfxWaveFilter",
           .Desc = "An effect that applies a wave pattern to the input.",
           .Values =
               {FloatValue(
                    "Time",
                    "The moment in time. Animate this value over a long period of time. The speed "
                    "depends on the size. The larger the size, the larger the increase in time on "
                    "every frame, thus from 0 to 2048 in a smaller amount of time.",
                    0, 0, 2048),
                FloatValue(
                    "WaveSize",
                    "The distance between waves. (the higher the value the closer the waves are to "
                    "their neighbor).",
                    64, 32, 256)},
           .Passes = {FX_PROGRAM(Wave)}},
          {.Name = "Wrap",
           .ClassName = "TfxWrapFilter",
           .Desc = "Wrap image by two Bezier curves.",
           .Values = {FloatValue("LeftStart", "Left wrap curve start point", 0, 0, 1),
                      FloatValue("LeftControl1", "Left wrap curve control point 1", 0.25, 0, 1),
                      FloatValue("LeftControl2", "Left wrap curve control point 2", 0.25, 0, 1),
                      FloatValue("LeftEnd", "Left wrap curve end point", 0, 0, 1),
                      FloatValue("RightStart", "Right wrap curve start point", 1, 0, 1),
                      FloatValue("RightControl1", "Right wrap curve control point 1", 0.75, 0, 1),
                      FloatValue("RightControl2", "Right wrap curve control point 2", 0.75, 0, 1),
                      FloatValue("RightEnd", "Right wrap curve end point", 1, 0, 1)},
           .Passes = {FX_PROGRAM(Wrap)},
           .AntiAlias = true},
          {.Name = "BandedSwirl",
           .ClassName = "TfxBandedSwirlFilter",
           .Desc = "An effect that swirls the input in alternating clockwise and counterclockwise "
                   "bands.",
           .Values = {CenterValue(),
                      FloatValue("Bands", "The number of bands in the swirl.", 10, 0, 20),
                      TwistStrengthValue(30), AspectRatioValue()},
           .Passes = {FX_PROGRAM(BandedSwirl)}},
          {.Name = "Pinch",
           .ClassName = "TfxPinchFilter",
           .Desc = "An effect that pinches a circular region.",
           .Values = {PointValue("Center", "The center point of the pinched region.", 150, 150),
                      FloatValue("Radius", "The radius of the pinched region.", 0.25, 0, 1),
                      FloatValue("Strength", "The amount of twist to the spiral.", 10, 0, 20),
                      AspectRatioValue()},
           .Passes = {FX_PROGRAM(Pinch)}},
      });
}
