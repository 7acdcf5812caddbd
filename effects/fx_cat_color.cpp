#include "effects/fx_cat_color.h"

#include "effects/fx_catalogue.h"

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
  const bool match = d.x < tol && d.y < tol && d.z < tol;
  return select(match, vec4<T>(0), s);
}

template <class T>
vec4<T> MaskToAlphaKernel(const TfxFrag<T>& f) {
  const vec4<T> s = f.Texture0(f.uv);
  const vec3<T> straight = select(s.w > T(0), s.rgb() / s.w, vec3<T>(0));
  return {straight, s.x};
}
}  // namespace

TfxFilterRec TfxInvertFilter::FilterAttr() {
  return MakeFilterRec("Invert", "An effect that inverts all colors.", {});
}
TfxInvertFilter::TfxInvertFilter() : TfxShaderFilter(FilterAttr()) {
  CreatePass(1, FX_PROGRAM(Invert));
}

TfxFilterRec TfxMonochromeFilter::FilterAttr() {
  return MakeFilterRec("Monochrome", "Remaps colors so they fall within shades of a single color.",
                       {});
}
TfxMonochromeFilter::TfxMonochromeFilter() : TfxShaderFilter(FilterAttr()) {
  CreatePass(1, FX_PROGRAM(Monochrome));
}

TfxFilterRec TfxColorKeyAlphaFilter::FilterAttr() {
  return MakeFilterRec(
      "ColorKeyAlpha", "An effect that makes pixels of a particular color transparent.",
      {FloatValue("ColorKey", "The color that becomes transparent.", 0, -1, 1),
       FloatValue("Tolerance", "The tolerance in color differences.", 0.3, 0, 1)});
}
TfxColorKeyAlphaFilter::TfxColorKeyAlphaFilter() : TfxShaderFilter(FilterAttr()) {
  CreatePass(1, FX_PROGRAM(ColorKeyAlpha));
}

TfxFilterRec TfxMaskToAlphaFilter::FilterAttr() {
  return MakeFilterRec("MaskToAlpha",
                       "Converts a grayscale image to a white image that is masked by alpha.", {});
}
TfxMaskToAlphaFilter::TfxMaskToAlphaFilter() : TfxShaderFilter(FilterAttr()) {
  CreatePass(1, FX_PROGRAM(MaskToAlpha));
}

void RegisterColorFilters() {
  RegisterFilter("Color", FilterClassOf<TfxInvertFilter>());
  RegisterFilter("Color", FilterClassOf<TfxMonochromeFilter>());
  RegisterFilter("Color", FilterClassOf<TfxColorKeyAlphaFilter>());
  RegisterFilter("Color", FilterClassOf<TfxMaskToAlphaFilter>());
}
