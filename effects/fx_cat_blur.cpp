#include "effects/fx_cat_blur.h"
#include "effects/fx_kernels.h"

#include <algorithm>
#include <cmath>

using namespace glsl;
using namespace fx_kernels;

namespace {
// The CPU device runs the Gaussian passes through these row functions rather
// than the per-pixel kernels above: one axis of every tap's bilinear lookup is
// the same for a whole row (pass 1) or a whole column (pass 2), so it is worked
// out once. Each step is the sampler's own arithmetic in the same order, so the
// pixels are exactly the kernels' (the tests hold them to that).

// One axis of a bilinear lookup with wrap-around, for a coordinate in 0..1.
struct TAxis {
  int I0 = 0, I1 = 0;
  float A = 0;
  bool Finite = false;
};

TAxis AxisOf(float q, int n) {
  TAxis r;
  const float t = q * float(n) - 0.5f;
  r.Finite = std::isfinite(t);
  if (!r.Finite) return r;
  // q is clamped to 0..1, so t lies in -0.5..n-0.5: floor by truncation is exact
  // there, and wrapping touches only the ends.
  int i = int(t);
  if (float(i) > t) --i;
  r.A = t - float(i);
  // Snapped to the texel centre as SampleTexture does.
  constexpr float kSnap = 1.f / 4096.f;
  if (r.A < kSnap) r.A = 0.f;
  if (r.A > 1.f - kSnap) r.A = 0.f, ++i;
  r.I0 = i < 0 ? i + n : i;
  r.I1 = i + 1 >= n ? i + 1 - n : i + 1;
  return r;
}

inline vec4f Bilinear(const TfxCpuTexture& t, const TAxis& x, const TAxis& y) {
  using fx_cpu_detail::Texel;
  if (!x.Finite || !y.Finite) return vec4f(0.f);
  // A zero weight leaves the other texel out: mix(a, b, 0) is exactly a.
  const uint32_t* r0 = t.Row(y.I0);
  const vec4f top = x.A == 0.f ? Texel(r0[x.I0]) : mix(Texel(r0[x.I0]), Texel(r0[x.I1]), x.A);
  if (y.A == 0.f) return top;
  const uint32_t* r1 = t.Row(y.I1);
  const vec4f bottom = x.A == 0.f ? Texel(r1[x.I0]) : mix(Texel(r1[x.I0]), Texel(r1[x.I1]), x.A);
  return mix(top, bottom, y.A);
}

template <int Pass>
void GaussianBlurRow(const TfxCpuPass& p, int y) {
  uint32_t* out = p.Out + size_t(y) * size_t(p.W);
  const TfxCpuTexture& t = *p.Tex[0];
  if (t.Empty()) {
    std::fill(out, out + p.W, PackColor(vec4f(0.f)));
    return;
  }
  const float step = 1.f / p.C[0].x;
  const float v = (float(y) + 0.5f) / float(p.H) * p.VScale + p.VOffset;
  if constexpr (Pass == 1) {
    const TAxis ay = AxisOf(saturate(v), t.H);
    for (int x = 0; x < p.W; ++x) {
      const float u = (float(x) + 0.5f) / float(p.W) * p.UScale + p.UOffset;
      vec4f sum(0.f);
      for (int i = 0; i < 19; ++i)
        sum += Bilinear(t, AxisOf(saturate(u + float(i - 8) * step), t.W), ay) * kGaussWeight[i];
      out[x] = PackColor(sum);
    }
  } else {
    TAxis ay[19];
    for (int i = 0; i < 19; ++i) ay[i] = AxisOf(saturate(v + float(i - 8) * step), t.H);
    for (int x = 0; x < p.W; ++x) {
      const float u = (float(x) + 0.5f) / float(p.W) * p.UScale + p.UOffset;
      const TAxis ax = AxisOf(saturate(u), t.W);
      vec4f sum(0.f);
      for (int i = 0; i < 19; ++i) sum += Bilinear(t, ax, ay[i]) * kGaussWeight[i];
      out[x] = PackColor(sum);
    }
  }
}

template <class T>
vec4<T> BoxBlurKernel(const TfxFrag<T>& f) {
  const T s = T(0.002f) * f.c(0).x;
  vec4<T> sum = f.Texture0(f.uv) * T(4);
  for (int k = 1; k <= 5; ++k) {
    const T o = T(k) * s;
    sum += f.Texture0(vec2<T>(f.uv.x + o, f.uv.y));
    sum += f.Texture0(vec2<T>(f.uv.x - o, f.uv.y));
    sum += f.Texture0(vec2<T>(f.uv.x, f.uv.y + o));
    sum += f.Texture0(vec2<T>(f.uv.x, f.uv.y - o));
  }
  return sum / T(24);
}

template <class T>
vec4<T> DirectionalBlurKernel(const TfxFrag<T>& f) {
  const T theta = f.c(0).x * T(3.14159265f) / T(180);
  const vec2<T> dir = vec2<T>(cos(theta), sin(theta)) * (T(0.001f) * f.c(1).x);
  vec4<T> sum(0);
  for (int k = 1; k <= 16; ++k) sum += f.Texture0(f.uv - dir * T(k));
  return sum / T(16);
}

template <class T>
vec4<T> RadialBlurKernel(const TfxFrag<T>& f) {
  const vec2<T> center = f.c(0).xy();
  const vec2<T> d = f.uv - center;
  vec4<T> sum(0);
  for (int k = 0; k <= 14; ++k)
    sum += f.Texture0(center + d * (T(1) + f.c(1).x * T(0.02f) * T(k) / T(14)));
  return sum / T(15);
}
}  // namespace

TfxProgramCode GaussianBlurProgram(int pass, bool kernelOnly) {
  TfxProgramCode code = pass == 1 ? FX_PROGRAM(GaussianBlur_pass1) : FX_PROGRAM(GaussianBlur_pass2);
  if (!kernelOnly) code.CpuRow = pass == 1 ? &GaussianBlurRow<1> : &GaussianBlurRow<2>;
  return code;
}

TfxGaussianBlurFilter::TfxGaussianBlurFilter() : TfxEffectFilter("GaussianBlur") {}

void TfxGaussianBlurFilter::PreparePass() {
  ShaderDevice->SetShader(FShaders[FPass]);
  // One step = BlurAmount pixels along the pass's axis, handed over as its reciprocal.
  const double amount = GetValue("BlurAmount").AsNumber();
  const int extent = FPass == 1 ? GetObjectWidth(FInput) : GetObjectHeight(FInput);
  ShaderDevice->SetShaderParamF(0, float(extent / amount), 0, 0, 0);
}

TfxEffectList BlurEffects() {
  return InCategory(
      "Blur",
      {
          {.Name = "GaussianBlur",
           .ClassName = "TfxGaussianBlurFilter",
           .Desc = "An effect that GaussianBlurs.",
           .Values = {FloatValue("BlurAmount", "The GaussianBlur factor.", 1, 0.01, 10)},
           .Passes = {GaussianBlurProgram(1), GaussianBlurProgram(2)},
           .Create = &MakeFilter<TfxGaussianBlurFilter>,
           .OwnBinding = true},
          {.Name = "BoxBlur",
           .ClassName = "TfxBlurFilter",
           .Desc = "An effect that blurs.",
           .Values = {FloatValue("BlurAmount", "The blur factor.", 1, 0.01, 10)},
           .Passes = {FX_PROGRAM(BoxBlur)}},
          {.Name = "DirectionalBlur",
           .ClassName = "TfxDirectionalBlurFilter",
           .Desc = "An effect that blurs in a single direction.",
           .Values = {FloatValue("Angle", "The direction of the blur (in degrees).", 0, 0, 360),
                      FloatValue("BlurAmount",
                                 "The scale of the blur (as a fraction of the input size).", 1,
                                 0.01, 10)},
           .Passes = {FX_PROGRAM(DirectionalBlur)}},
          {.Name = "RadialBlur",
           .ClassName = "TfxZoomBlurFilter",
           .Desc = "An effect that applies a radial blur to the input.",
           .Values = {PointValue("Center", "The center point of the ripples.", 150, 150),
                      FloatValue("BlurAmount",
                                 "The scale of the blur (as a fraction of the input size).", 1,
                                 0.01, 10)},
           .Passes = {FX_PROGRAM(RadialBlur)}},
      });
}
