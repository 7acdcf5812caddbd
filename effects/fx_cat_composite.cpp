#include "effects/fx_effect.h"

using namespace glsl;

namespace {
template <class T>
vec4<T> NormalBlendKernel(const TfxFrag<T>& f) {
  const vec4<T> s = f.Texture0(f.uv);
  const vec4<T> d = f.Texture1(f.uv);
  return d + (T(1) - d.w) * s;
}
}  // namespace

TfxEffectList CompositeEffects() {
  return InCategory("Composite", {
                                     {.Name = "NormalBlend",
                                      .ClassName = "TfxNormalBlendFilter",
                                      .Desc = "Normal blending of two images.",
                                      .Values = {TargetValue()},
                                      .Passes = {FX_PROGRAM(NormalBlend)}},
                                 });
}
