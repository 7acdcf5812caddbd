#include "effects/fx_cat_composite.h"

#include "effects/fx_catalogue.h"

using namespace glsl;

namespace {
template <class T>
vec4<T> NormalBlendKernel(const TfxFrag<T>& f) {
  const vec4<T> s = f.Texture0(f.uv);
  const vec4<T> d = f.Texture1(f.uv);
  return d + (T(1) - d.w) * s;
}
}  // namespace

TfxFilterRec TfxNormalBlendFilter::FilterAttr() {
  return MakeFilterRec("NormalBlend", "Normal blending of two images.", {TargetValue()});
}
TfxNormalBlendFilter::TfxNormalBlendFilter() : TfxShaderFilter(FilterAttr()) {
  CreatePass(1, FX_PROGRAM(NormalBlend));
}

void RegisterCompositeFilters() {
  RegisterFilter("Composite", FilterClassOf<TfxNormalBlendFilter>());
}
