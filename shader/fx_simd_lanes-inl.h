// A lane type for the generic kernels on Highway vectors: one float per pixel
// of a lane group, with the operators, masks and GLSL built-ins the kernels
// use, and texture lookups for a whole group. Every operation rounds as its
// float counterpart in shader/fx_glsl_math.h does, except sin, cos and atan,
// which are Highway's polynomials (within a few units in the last place).
//
// Included once per target by a file that includes hwy/foreach_target.h.
#if defined(PIXOMIR_FX_SIMD_LANES_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef PIXOMIR_FX_SIMD_LANES_INL_H_
#undef PIXOMIR_FX_SIMD_LANES_INL_H_
#else
#define PIXOMIR_FX_SIMD_LANES_INL_H_
#endif

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "hwy/contrib/math/math-inl.h"
#include "hwy/highway.h"
#include "shader/fx_shader_cpu.h"

HWY_BEFORE_NAMESPACE();
namespace fx_simd {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

using DF = hn::ScalableTag<float>;
using DI = hn::RebindToSigned<DF>;
using DU = hn::RebindToUnsigned<DF>;
using VF = hn::Vec<DF>;
using VI = hn::Vec<DI>;
using VU = hn::Vec<DU>;

struct TMask {
  hn::Mask<DF> M;
};

struct TLanes {
  static constexpr int kLanes = int(hn::MaxLanes(DF()));
  VF V;
  TLanes() : V(hn::Zero(DF())) {}
  TLanes(VF v) : V(v) {}
  TLanes(float x) : V(hn::Set(DF(), x)) {}  // constants broadcast
  float Lane(int i) const { return hn::ExtractLane(V, size_t(i)); }
  void SetLane(int i, float x) {
    HWY_ALIGN float a[kLanes];
    hn::Store(V, DF(), a);
    a[i] = x;
    V = hn::Load(DF(), a);
  }
};

inline TLanes operator+(TLanes a, TLanes b) { return hn::Add(a.V, b.V); }
inline TLanes operator-(TLanes a, TLanes b) { return hn::Sub(a.V, b.V); }
inline TLanes operator*(TLanes a, TLanes b) { return hn::Mul(a.V, b.V); }
inline TLanes operator/(TLanes a, TLanes b) { return hn::Div(a.V, b.V); }
inline TLanes operator-(TLanes a) { return hn::Neg(a.V); }
inline TLanes& operator+=(TLanes& a, TLanes b) { return a = a + b; }
inline TLanes& operator-=(TLanes& a, TLanes b) { return a = a - b; }
inline TLanes& operator*=(TLanes& a, TLanes b) { return a = a * b; }
inline TLanes& operator/=(TLanes& a, TLanes b) { return a = a / b; }

inline TMask operator<(TLanes a, TLanes b) { return {hn::Lt(a.V, b.V)}; }
inline TMask operator>(TLanes a, TLanes b) { return {hn::Gt(a.V, b.V)}; }
inline TMask operator<=(TLanes a, TLanes b) { return {hn::Le(a.V, b.V)}; }
inline TMask operator>=(TLanes a, TLanes b) { return {hn::Ge(a.V, b.V)}; }
inline TMask operator==(TLanes a, TLanes b) { return {hn::Eq(a.V, b.V)}; }
inline TMask operator!=(TLanes a, TLanes b) { return {hn::Ne(a.V, b.V)}; }
inline TMask operator&&(TMask a, TMask b) { return {hn::And(a.M, b.M)}; }
inline TMask operator||(TMask a, TMask b) { return {hn::Or(a.M, b.M)}; }
inline TMask operator!(TMask a) { return {hn::Not(a.M)}; }
inline bool AllTrue(TMask m) { return hn::AllTrue(DF(), m.M); }

inline TLanes select(TMask m, TLanes a, TLanes b) { return hn::IfThenElse(m.M, a.V, b.V); }

// As the float forms: comparisons rather than Min/Max, whose NaN and signed-zero
// results differ between instruction sets.
inline TLanes min(TLanes a, TLanes b) { return select(b < a, b, a); }
inline TLanes max(TLanes a, TLanes b) { return select(a < b, b, a); }
inline TLanes clamp(TLanes x, TLanes lo, TLanes hi) { return min(max(x, lo), hi); }
inline TLanes saturate(TLanes x) { return clamp(x, 0.f, 1.f); }
inline TLanes abs(TLanes a) { return hn::Abs(a.V); }
inline TLanes floor(TLanes a) { return hn::Floor(a.V); }
inline TLanes ceil(TLanes a) { return hn::Ceil(a.V); }
inline TLanes round(TLanes a) { return hn::Round(a.V); }  // to even, as nearbyint
inline TLanes fract(TLanes a) { return a - floor(a); }
inline TLanes sqrt(TLanes a) { return hn::Sqrt(a.V); }
inline TLanes mod(TLanes a, TLanes b) { return a - b * floor(a / b); }
inline TLanes step(TLanes edge, TLanes x) { return select(x < edge, 0.f, 1.f); }
inline TLanes mix(TLanes a, TLanes b, TLanes t) { return a + (b - a) * t; }
inline TLanes smoothstep(TLanes e0, TLanes e1, TLanes x) {
  const TLanes t = clamp((x - e0) / (e1 - e0), 0.f, 1.f);
  return t * t * (3.f - 2.f * t);
}

// A scalar function applied lane by lane: exactly the float result. Kept out
// of line so that the kernels it serves stay small.
template <float (*Fn)(float)>
HWY_NOINLINE TLanes EachLane(TLanes a) {
  HWY_ALIGN float v[TLanes::kLanes];
  hn::Store(a.V, DF(), v);
  for (float& x : v) x = Fn(x);
  return hn::Load(DF(), v);
}
inline float ScalarSin(float a) { return std::sin(a); }
inline float ScalarCos(float a) { return std::cos(a); }
inline float ScalarTan(float a) { return std::tan(a); }

// Highway's sine and cosine hold their accuracy up to |x| = 39000; beyond
// that, and for infinities and NaN, the lanes go through the float functions.
inline bool InTrigRange(TLanes a) { return AllTrue(abs(a) < 30000.f); }
inline TLanes sin(TLanes a) { return InTrigRange(a) ? hn::Sin(DF(), a.V) : EachLane<ScalarSin>(a); }
inline TLanes cos(TLanes a) { return InTrigRange(a) ? hn::Cos(DF(), a.V) : EachLane<ScalarCos>(a); }
inline TLanes tan(TLanes a) { return EachLane<ScalarTan>(a); }

HWY_NOINLINE TLanes Atan2EachLane(TLanes y, TLanes x) {
  HWY_ALIGN float vy[TLanes::kLanes], vx[TLanes::kLanes];
  hn::Store(y.V, DF(), vy);
  hn::Store(x.V, DF(), vx);
  for (int i = 0; i < TLanes::kLanes; ++i) vy[i] = std::atan2(vy[i], vx[i]);
  return hn::Load(DF(), vy);
}
// atan(y / x), moved by pi into the left half-plane. Where both are 0 or
// either is not finite the lanes go through std::atan2.
inline TLanes atan(TLanes y, TLanes x) {
  const VF inf = hn::Set(DF(), HUGE_VALF);
  const auto ordinary = (abs(x) < inf && abs(y) < inf) && !(x == 0.f && y == 0.f);
  if (!AllTrue(ordinary)) return Atan2EachLane(y, x);
  const TLanes r = hn::Atan(DF(), hn::Div(y.V, x.V));
  const TLanes pi = hn::CopySign(hn::Set(DF(), 3.14159265358979f), y.V);
  return select(x < 0.f, r + pi, r);
}

// ---------------------------------------------------------------------------
// Texture lookups for a lane group, each lane exactly as SampleTexture.

// v / 255 for v in 0..255, exactly as the division rounds. With a fused
// multiply-add, the product by the reciprocal corrected by one Newton step,
// which gives the quotient for every byte (checked for all 256) at a fraction
// of a division's cost.
inline TLanes Unorm8(VU v) {
  const VF x = hn::ConvertTo(DF(), hn::BitCast(DI(), v));
#if HWY_NATIVE_FMA
  const VF r = hn::Set(DF(), 1.f / 255.f);
  const VF q = hn::Mul(x, r);
  return TLanes(hn::MulAdd(hn::NegMulAdd(q, hn::Set(DF(), 255.f), x), r, q));
#else
  return TLanes(hn::Div(x, hn::Set(DF(), 255.f)));
#endif
}

// 8-bit components to 0..1, exactly float(v) / 255.
inline glsl::vec4<TLanes> Texels(VU p) {
  const DU du;
  const VU byte = hn::Set(du, 255u);
  auto unorm = [](VU v) { return Unorm8(v); };
  return {unorm(hn::And(hn::ShiftRight<16>(p), byte)), unorm(hn::And(hn::ShiftRight<8>(p), byte)),
          unorm(hn::And(p, byte)), unorm(hn::ShiftRight<24>(p))};
}

HWY_NOINLINE glsl::vec4<TLanes> SampleEachLane(const TfxCpuTexture& t, glsl::vec2<TLanes> q) {
  HWY_ALIGN float u[TLanes::kLanes], v[TLanes::kLanes], c[4][TLanes::kLanes];
  hn::Store(q.x.V, DF(), u);
  hn::Store(q.y.V, DF(), v);
  for (int i = 0; i < TLanes::kLanes; ++i) {
    const glsl::vec4f s = SampleTexture(t, {u[i], v[i]});
    c[0][i] = s.x, c[1][i] = s.y, c[2][i] = s.z, c[3][i] = s.w;
  }
  return {hn::Load(DF(), c[0]), hn::Load(DF(), c[1]), hn::Load(DF(), c[2]), hn::Load(DF(), c[3])};
}

// One axis of the lookup: texel indices i0, i1 (wrapped) and the weight of i1.
struct TAxisLanes {
  VI I0, I1;
  TLanes A;
};

// False where a lane needs the wrap of a huge index, left to SampleTexture.
inline bool AxisOf(TLanes f, int n, TAxisLanes& r) {
  TLanes i = floor(f);
  TLanes a = f - i;
  // Snapped to a texel centre as SampleTexture does.
  constexpr float kSnap = 1.f / 4096.f;
  a = select(a < kSnap, 0.f, a);
  const TMask up = a > 1.f - kSnap;
  a = select(up, 0.f, a);
  i = select(up, i + 1.f, i);
  const TLanes nf = float(n);
  if (!AllTrue(i >= 0.f && i < nf)) {
    // Exact in floats: |i| and n * floor(i / n) stay below 2^24.
    if (!AllTrue(abs(i) < 4194304.f) || n > 4194304) return false;
    i = i - nf * floor(i / nf);
    i = select(i < 0.f, i + nf, i);
    i = select(i >= nf, i - nf, i);
  }
  const DI di;
  r.I0 = hn::ConvertTo(di, i.V);
  const VI next = hn::Add(r.I0, hn::Set(di, 1));
  r.I1 = hn::IfThenZeroElse(hn::Eq(next, hn::Set(di, n)), next);
  r.A = a;
  return true;
}

// Texels (x, y) of every lane. Where all lanes read one row within a span of
// kLanes texels (neighbouring taps, whatever their offset), one load of the
// span and a permutation of its lanes: a gather costs several times as much.
inline glsl::vec4<TLanes> Fetch(const TfxCpuTexture& t, VI x, VI y) {
  const DI di;
  constexpr int n = TLanes::kLanes;
  const int row = hn::GetLane(y);
  if (t.W >= n && hn::AllTrue(di, hn::Eq(y, hn::Set(di, row)))) {
    const int base = std::min(hn::GetLane(x), t.W - n);
    const VI offset = hn::Sub(x, hn::Set(di, base));
    const DU du;
    if (hn::AllTrue(du, hn::Lt(hn::BitCast(du, offset), hn::Set(du, uint32_t(n))))) {
      const VU span = hn::LoadU(du, t.Row(row) + base);
      return Texels(hn::TableLookupLanes(span, hn::IndicesFromVec(du, offset)));
    }
  }
  const VI index = hn::Add(hn::Mul(y, hn::Set(di, t.W)), x);
  return Texels(hn::GatherIndex(DU(), t.Data(), index));
}

inline glsl::vec4<TLanes> Bilinear(const TfxCpuTexture& t, glsl::vec2<TLanes> q) {
  const TLanes fx = q.x * float(t.W) - 0.5f, fy = q.y * float(t.H) - 0.5f;
  TAxisLanes ax, ay;
  const TLanes limit = HUGE_VALF;
  if (!AllTrue(abs(fx) < limit && abs(fy) < limit) || !AxisOf(fx, t.W, ax) ||
      !AxisOf(fy, t.H, ay))
    return SampleEachLane(t, q);
  // A zero weight gives the first texel exactly (mix(a, b, 0) is a), so where
  // every lane's weight along an axis is zero the second texels are not read.
  const bool alongX = !AllTrue(ax.A == 0.f), alongY = !AllTrue(ay.A == 0.f);
  auto row = [&](VI y) {
    const glsl::vec4<TLanes> first = Fetch(t, ax.I0, y);
    return alongX ? mix(first, Fetch(t, ax.I1, y), ax.A) : first;
  };
  const glsl::vec4<TLanes> top = row(ay.I0);
  return alongY ? mix(top, row(ay.I1), ay.A) : top;
}

// The lookup a kernel's TfxFrag makes (found by argument-dependent lookup):
// where every lane reads at its own pixel centre on a texture of the output's
// grid, a plain load of the lane group's texels.
inline glsl::vec4<TLanes> SampleLanes(const TfxFrag<TLanes>& f, int unit, glsl::vec2<TLanes> q) {
  const TfxCpuTexture& t = *f.P->Tex[unit];
  if (t.Empty()) return glsl::vec4<TLanes>(TLanes(0.f));
  const int b = f.P->Centred[unit];
  if (b >= 0 && f.X >= 0 && AllTrue(q.x == f.uv.x && q.y == f.uv.y))
    return Texels(hn::LoadU(DU(), t.Row(f.Y + b) + f.X + b));
  return Bilinear(t, q);
}

// ---------------------------------------------------------------------------
// Writing a lane group: 0..1 components to $AARRGGBB words as PackColor.

inline VU Quantise(TLanes v) {
  v = select(v > 0.f, v, 0.f);  // NaN goes to 0
  v = select(v < 1.f, v, 1.f);
  return hn::BitCast(DU(), hn::ConvertTo(DI(), (v * 255.f + 0.5f).V));
}

inline VU Pack(const glsl::vec4<TLanes>& c) {
  return hn::Or(hn::Or(hn::ShiftLeft<24>(Quantise(c.w)), hn::ShiftLeft<16>(Quantise(c.x))),
                hn::Or(hn::ShiftLeft<8>(Quantise(c.y)), Quantise(c.z)));
}

// The row function of a kernel on lane groups of pixels; the last group of a
// row may stick out past its end and only its pixels inside are written.
template <glsl::vec4<TLanes> (*Kernel)(const TfxFrag<TLanes>&)>
HWY_FLATTEN void LaneRow(const TfxCpuPass& p, int y) {
  constexpr int n = TLanes::kLanes;
  const DF df;
  TfxFrag<TLanes> f{{}, &p, 0, y};
  f.uv.y = TLanes((float(y) + 0.5f) / float(p.H) * p.VScale + p.VOffset);
  uint32_t* out = p.Out + size_t(y) * size_t(p.W);
  const VF column = hn::Iota(df, 0.f);
  for (int x = 0; x < p.W; x += n) {
    const bool whole = x + n <= p.W;
    f.X = whole ? x : -1;
    f.uv.x = ((TLanes(column) + float(x)) + 0.5f) / float(p.W) * p.UScale + p.UOffset;
    const VU px = Pack(Kernel(f));
    if (whole) {
      hn::StoreU(px, DU(), out + x);
    } else {
      HWY_ALIGN uint32_t rest[n];
      hn::Store(px, DU(), rest);
      for (int i = 0; x + i < p.W; ++i) out[x + i] = rest[i];
    }
  }
}

}  // namespace HWY_NAMESPACE
}  // namespace fx_simd
HWY_AFTER_NAMESPACE();

#endif  // PIXOMIR_FX_SIMD_LANES_INL_H_
