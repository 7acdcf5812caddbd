#include "effects/fx_cat_blur.h"
#include "effects/fx_kernels.h"
#include "effects/kernels/fx_blur_kernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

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

// The horizontal axes of `taps` lookups at u + (i - 8) * step for every
// output column: the same for every row of a pass, so each thread works them
// out once a pass. Centred[x]: every lookup of column x finite and on a texel
// centre, so each is one texel (or one vertical mix) with no horizontal weight.
struct TColumnTaps {
  int W = -1, TexW = -1, Taps = 0;
  uint32_t Key[3] = {};
  std::vector<TAxis> Axes;  // W x Taps
  std::vector<char> Centred;
  bool AllCentred = false;
};

const TColumnTaps& ColumnTaps(const TfxCpuPass& p, int texW, int taps, float step) {
  thread_local TColumnTaps t;
  uint32_t key[3];
  std::memcpy(&key[0], &step, 4);
  std::memcpy(&key[1], &p.UScale, 4);
  std::memcpy(&key[2], &p.UOffset, 4);
  if (t.W == p.W && t.TexW == texW && t.Taps == taps && std::memcmp(key, t.Key, sizeof key) == 0)
    return t;
  t.W = p.W, t.TexW = texW, t.Taps = taps;
  std::memcpy(t.Key, key, sizeof key);
  t.Axes.resize(size_t(p.W) * size_t(taps));
  t.Centred.assign(size_t(p.W), 1);
  for (int x = 0; x < p.W; ++x) {
    const float u = (float(x) + 0.5f) / float(p.W) * p.UScale + p.UOffset;
    for (int i = 0; i < taps; ++i) {
      const TAxis a = AxisOf(saturate(taps == 1 ? u : u + float(i - 8) * step), texW);
      t.Centred[size_t(x)] &= a.Finite && a.A == 0.f;
      t.Axes[size_t(x) * size_t(taps) + size_t(i)] = a;
    }
  }
  t.AllCentred = std::all_of(t.Centred.begin(), t.Centred.end(), [](char c) { return c != 0; });
  return t;
}

// One texel of row r0, or mixed with row r1 by a: Bilinear with no
// horizontal weight.
inline vec4f Vertical(const uint32_t* r0, const uint32_t* r1, int x, float a) {
  using fx_cpu_detail::Texel;
  return a == 0.f ? Texel(r0[x]) : mix(Texel(r0[x]), Texel(r1[x]), a);
}

// Pass 1: the row (mixed vertically once) as floats, then a 1-D convolution
// of it where a column's taps sit on texel centres, summed in the kernel's
// order; full lookups elsewhere.
void GaussianRow(const TfxCpuPass& p, const TfxCpuTexture& t, const TAxis& ay,
                 const TColumnTaps& taps, uint32_t* out) {
  thread_local std::vector<vec4f> line;
  line.resize(size_t(t.W));
  const uint32_t *r0 = t.Row(ay.I0), *r1 = t.Row(ay.I1);
  for (int x = 0; x < t.W; ++x) line[size_t(x)] = Vertical(r0, r1, x, ay.A);
  for (int x = 0; x < p.W; ++x) {
    const TAxis* a = &taps.Axes[size_t(x) * 19];
    vec4f sum(0.f);
    if (taps.Centred[size_t(x)])
      for (int i = 0; i < 19; ++i) sum += line[size_t(a[i].I0)] * kGaussWeight[i];
    else
      for (int i = 0; i < 19; ++i) sum += Bilinear(t, a[i], ay) * kGaussWeight[i];
    out[x] = PackColor(sum);
  }
}

// Pass 2 with every column on a texel centre: the taps' rows accumulated one
// after another into a row of sums, each pixel's in the kernel's order.
void GaussianColumnCentred(const TfxCpuPass& p, const TfxCpuTexture& t, const TAxis (&ay)[19],
                           const TColumnTaps& cols, uint32_t* out) {
  thread_local std::vector<vec4f> sum;
  sum.assign(size_t(p.W), vec4f(0.f));
  for (int i = 0; i < 19; ++i) {
    const uint32_t *r0 = t.Row(ay[i].I0), *r1 = t.Row(ay[i].I1);
    for (int x = 0; x < p.W; ++x)
      sum[size_t(x)] += Vertical(r0, r1, cols.Axes[size_t(x)].I0, ay[i].A) * kGaussWeight[i];
  }
  for (int x = 0; x < p.W; ++x) out[x] = PackColor(sum[size_t(x)]);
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
    const TColumnTaps& taps = ColumnTaps(p, t.W, 19, step);
    if (ay.Finite) return GaussianRow(p, t, ay, taps, out);
    for (int x = 0; x < p.W; ++x) {
      const TAxis* ax = &taps.Axes[size_t(x) * 19];
      vec4f sum(0.f);
      for (int i = 0; i < 19; ++i) sum += Bilinear(t, ax[i], ay) * kGaussWeight[i];
      out[x] = PackColor(sum);
    }
  } else {
    TAxis ay[19];
    bool finite = true;
    for (int i = 0; i < 19; ++i) {
      ay[i] = AxisOf(saturate(v + float(i - 8) * step), t.H);
      finite = finite && ay[i].Finite;
    }
    const TColumnTaps& cols = ColumnTaps(p, t.W, 1, 0.f);
    if (cols.AllCentred && finite) return GaussianColumnCentred(p, t, ay, cols, out);
    for (int x = 0; x < p.W; ++x) {
      vec4f sum(0.f);
      for (int i = 0; i < 19; ++i) sum += Bilinear(t, cols.Axes[size_t(x)], ay[i]) * kGaussWeight[i];
      out[x] = PackColor(sum);
    }
  }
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
