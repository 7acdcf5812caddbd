#include "effects/fx_cat_generator.h"

#include "effects/fx_catalogue.h"

using namespace glsl;

namespace {
constexpr uint32_t kDefaultFill = 0xFF203040u;

template <class T>
vec4<T> FillKernel(const TfxFrag<T>& f) {
  return f.c(0);
}

template <class T>
vec4<T> FillRGBKernel(const TfxFrag<T>& f) {
  const T a = f.Texture0(f.uv).w;
  return {f.c(0).rgb() * a, a};
}
}  // namespace

TfxFilterRec TfxFillFilter::FilterAttr() {
  return MakeFilterRec("Fill", "Generates a solid color.",
                       {ColorValue("Color", "The fill color.", kDefaultFill)});
}
TfxFillFilter::TfxFillFilter() : TfxShaderFilter(FilterAttr()) { CreatePass(1, FX_PROGRAM(Fill)); }

TfxFilterRec TfxFillOpaqueFilter::FilterAttr() {
  return MakeFilterRec("FillRGB", "Fill all pixels with not empty alpha.",
                       {ColorValue("Color", "The fill color.", kDefaultFill)});
}
TfxFillOpaqueFilter::TfxFillOpaqueFilter() : TfxShaderFilter(FilterAttr()) {
  CreatePass(1, FX_PROGRAM(FillRGB));
}

void RegisterGeneratorFilters() {
  RegisterFilter("Generator", FilterClassOf<TfxFillFilter>());
  RegisterFilter("Generator", FilterClassOf<TfxFillOpaqueFilter>());
}
