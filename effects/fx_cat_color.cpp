#include "effects/fx_effect.h"

using namespace glsl;

namespace {
template <class T>
vec4<T> InvertKernel(const TfxFrag<T>& f) {
  const vec4<T> s = f.Texture0(f.uv);
  return {s.w - s.x, s.w - s.y, s.w - s.z, s.w};
}

template <class T>
vec4<T> MonochromeKernel(const TfxFrag<T>& f) {
  const vec4<T> s = f.Texture0(f.uv);
  const T y = dot(s.rgb(), vec3<T>(0.2126f, 0.7152f, 0.0722f));
  return {y, y, y, s.w};
}

template <class T>
vec4<T> ColorKeyAlphaKernel(const TfxFrag<T>& f) {
  const vec4<T> s = f.Texture0(f.uv);
  const vec3<T> d = abs(s.rgb() - vec3<T>(f.c(0).x, 0, 0));
  const T tol = f.c(1).x;
  const auto match = d.x < tol && d.y < tol && d.z < tol;
  return select(match, vec4<T>(0), s);
}

template <class T>
vec4<T> MaskToAlphaKernel(const TfxFrag<T>& f) {
  const vec4<T> s = f.Texture0(f.uv);
  const vec3<T> straight = select(s.w > T(0), s.rgb() / s.w, vec3<T>(0));
  return {straight, s.x};
}
}  // namespace

TfxEffectList ColorEffects() {
  return InCategory(
      "Color",
      {
          {.Name = "Invert",
           .ClassName = "TfxInvertFilter",
           .Desc = "An effect that inverts all colors.",
           .Passes = {FX_PROGRAM(Invert)}},
          {.Name = "Monochrome",
           .ClassName = "TfxMonochromeFilter",
           .Desc = "Remaps colors so they fall within shades of a single color.",
           .Passes = {FX_PROGRAM(Monochrome)}},
          {.Name = "ColorKeyAlpha",
           .ClassName = "TfxColorKeyAlphaFilter",
           .Desc = "An effect that makes pixels of a particular color transparent.",
           .Values = {FloatValue("ColorKey", "The color that becomes transparent.", 0, -1, 1),
                      FloatValue("Tolerance", "The tolerance in color differences.", 0.3, 0, 1)},
           .Passes = {FX_PROGRAM(ColorKeyAlpha)}},
          {.Name = "MaskToAlpha",
           .ClassName = "TfxMaskToAlphaFilter",
           .Desc = "Converts a grayscale image to a white image that is masked by alpha.",
           .Passes = {FX_PROGRAM(MaskToAlpha)}},
      });
}
