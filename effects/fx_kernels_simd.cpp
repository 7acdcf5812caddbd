// Every catalogue kernel instantiated on the SIMD lane type, once for each
// instruction set, the best of which is chosen when the program starts.
#include "effects/fx_cat_blur.h"
#include "effects/kernels/fx_all_kernels.h"
#include "shader/fx_lane_rows.h"

#include <cstddef>
#include <vector>
#include <utility>

// SSE4, AVX2 and AVX-512 on x86; elsewhere what the processor family offers.
#ifndef HWY_DISABLED_TARGETS
#define HWY_DISABLED_TARGETS (HWY_SSSE3 | HWY_AVX3_DL)
#endif
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "effects/fx_kernels_simd.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep

#include "shader/fx_simd_lanes-inl.h"

HWY_BEFORE_NAMESPACE();
namespace fx_simd {
namespace HWY_NAMESPACE {

// A kernel's scalar row (first) and its row on lanes (second).
using TLaneRowPair = std::pair<TfxCpuRowFn, TfxCpuRowFn>;

// Emulated vectors are no faster than the float kernels: no lane rows there.
#if HWY_TARGET != HWY_SCALAR && HWY_TARGET != HWY_EMU128
// The Gaussian passes on lanes, sums in the kernel's order. Where every tap of
// a lane group sits on a texel centre along the pass's axis (whole-pixel
// steps), a tap reads a row mixed vertically once (pass 1) or two whole rows
// (pass 2), as the float row functions do; elsewhere it is a full lane lookup.
// A row whose axis cannot be worked out on lanes runs the float row function.

// Texel columns idx of rows r0 and r1 mixed by a: one load each where the
// columns are consecutive.
inline glsl::vec4<TLanes> MixedTexels(const uint32_t* r0, const uint32_t* r1, VI idx, TLanes a,
                                      bool zeroA) {
  const DU du;
  const int first = hn::GetLane(idx);
  const bool runs = hn::AllTrue(DI(), hn::Eq(idx, hn::Iota(DI(), first)));
  const auto read = [&](const uint32_t* row) {
    return Texels(runs ? hn::LoadU(du, row + first) : hn::GatherIndex(du, row, idx));
  };
  const glsl::vec4<TLanes> top = read(r0);
  return zeroA ? top : mix(top, read(r1), a);
}

// The horizontal axis of the lookup at u (saturated), nullopt-like false where
// any lane leaves a texel centre.
inline bool CentredAxis(TLanes u, int n, TAxisLanes& ax) {
  return AxisOf(saturate(u) * float(n) - 0.5f, n, ax) && AllTrue(ax.A == 0.f);
}

TfxCpuRowFn FloatGaussianRow(int pass) {
  static const TfxCpuRowFn rows[2] = {GaussianBlurProgram(1).CpuRow,
                                      GaussianBlurProgram(2).CpuRow};
  return rows[pass - 1];
}

TLanes ColumnsU(const TfxCpuPass& p, int x) {
  const TLanes column = hn::Iota(DF(), 0.f);
  return ((column + float(x)) + 0.5f) / float(p.W) * p.UScale + p.UOffset;
}

void StoreGroup(VU px, uint32_t* out, int x, int w) {
  constexpr int n = TLanes::kLanes;
  if (x + n <= w) return hn::StoreU(px, DU(), out + x);
  HWY_ALIGN uint32_t rest[n];
  hn::Store(px, DU(), rest);
  for (int i = 0; x + i < w; ++i) out[x + i] = rest[i];
}

// Pass 1 (horizontal).
HWY_FLATTEN void GaussianLanes1(const TfxCpuPass& p, int y) {
  constexpr int n = TLanes::kLanes;
  const TfxCpuTexture& t = *p.Tex[0];
  const float v = (float(y) + 0.5f) / float(p.H) * p.VScale + p.VOffset;
  TAxisLanes ay;
  const TLanes fy = saturate(TLanes(v)) * float(t.H) - 0.5f;
  if (t.Empty() || !AllTrue(abs(fy) < HUGE_VALF) || !AxisOf(fy, t.H, ay))
    return FloatGaussianRow(1)(p, y);
  const bool zeroA = AllTrue(ay.A == 0.f);
  const uint32_t *r0 = t.Row(hn::GetLane(ay.I0)), *r1 = t.Row(hn::GetLane(ay.I1));
  // The row mixed vertically, as floats per channel, padded for whole groups.
  thread_local std::vector<float> line[4];
  const size_t padded = size_t(t.W) + 2 * n;
  for (auto& c : line) c.resize(padded);
  for (int x = 0; x < t.W; x += n) {
    HWY_ALIGN int32_t cols[n];
    for (int i = 0; i < n; ++i) cols[i] = x + i < t.W ? x + i : t.W - 1;
    const glsl::vec4<TLanes> m = MixedTexels(r0, r1, hn::Load(DI(), cols), ay.A, zeroA);
    hn::StoreU(m.x.V, DF(), line[0].data() + x), hn::StoreU(m.y.V, DF(), line[1].data() + x);
    hn::StoreU(m.z.V, DF(), line[2].data() + x), hn::StoreU(m.w.V, DF(), line[3].data() + x);
  }
  const TLanes step = TLanes(1.f) / TLanes(p.C[0].x);
  const glsl::vec2<TLanes> vq(TLanes(0.f), saturate(TLanes(v)));
  uint32_t* out = p.Out + size_t(y) * size_t(p.W);
  for (int x = 0; x < p.W; x += n) {
    const TLanes u = ColumnsU(p, x);
    glsl::vec4<TLanes> sum(TLanes(0.f));
    for (int i = 0; i < 19; ++i) {
      const TLanes q = u + TLanes(float(i - 8)) * step;
      TAxisLanes ax;
      glsl::vec4<TLanes> s;
      if (CentredAxis(q, t.W, ax)) {
        const int first = hn::GetLane(ax.I0);
        if (hn::AllTrue(DI(), hn::Eq(ax.I0, hn::Iota(DI(), first))))
          s = {hn::LoadU(DF(), line[0].data() + first), hn::LoadU(DF(), line[1].data() + first),
               hn::LoadU(DF(), line[2].data() + first), hn::LoadU(DF(), line[3].data() + first)};
        else
          s = {hn::GatherIndex(DF(), line[0].data(), ax.I0),
               hn::GatherIndex(DF(), line[1].data(), ax.I0),
               hn::GatherIndex(DF(), line[2].data(), ax.I0),
               hn::GatherIndex(DF(), line[3].data(), ax.I0)};
      } else {
        s = Bilinear(t, {saturate(q), vq.y});
      }
      sum += s * TLanes(fx_kernels::kGaussWeight[i]);
    }
    StoreGroup(Pack(sum), out, x, p.W);
  }
}

// Pass 2 (vertical).
HWY_FLATTEN void GaussianLanes2(const TfxCpuPass& p, int y) {
  constexpr int n = TLanes::kLanes;
  const TfxCpuTexture& t = *p.Tex[0];
  if (t.Empty()) return FloatGaussianRow(2)(p, y);
  const float v = (float(y) + 0.5f) / float(p.H) * p.VScale + p.VOffset;
  const float step = 1.f / p.C[0].x;
  TAxisLanes ay[19];
  float qy[19];
  for (int i = 0; i < 19; ++i) {
    qy[i] = glsl::saturate(v + float(i - 8) * step);
    const TLanes fy = TLanes(qy[i]) * float(t.H) - 0.5f;
    if (!AllTrue(abs(fy) < HUGE_VALF) || !AxisOf(fy, t.H, ay[i])) return FloatGaussianRow(2)(p, y);
  }
  uint32_t* out = p.Out + size_t(y) * size_t(p.W);
  for (int x = 0; x < p.W; x += n) {
    const TLanes u = ColumnsU(p, x);
    TAxisLanes ax;
    const bool centred = CentredAxis(u, t.W, ax);
    glsl::vec4<TLanes> sum(TLanes(0.f));
    for (int i = 0; i < 19; ++i) {
      const glsl::vec4<TLanes> s =
          centred ? MixedTexels(t.Row(hn::GetLane(ay[i].I0)), t.Row(hn::GetLane(ay[i].I1)), ax.I0,
                                ay[i].A, AllTrue(ay[i].A == 0.f))
                  : Bilinear(t, {saturate(u), TLanes(qy[i])});
      sum += s * TLanes(fx_kernels::kGaussWeight[i]);
    }
    StoreGroup(Pack(sum), out, x, p.W);
  }
}

// BoxBlur and DirectionalBlur on lanes. Taps on the pixel's own texel row
// (every tap of DirectionalBlur at 0 or 180 degrees, BoxBlur's centre and
// horizontal ones) read that row converted to floats once, with the lookup's
// own horizontal axis and weight for every lane, which gives exactly the
// lookup's value; other taps are full lane lookups. A row whose own lookup is
// not on a texel row runs the lane kernel.

// One texel row as floats per channel.
struct TFloatRow {
  std::vector<float> C[4];
  int Y = -1;
};

// The texel row of output row y's own lookups as floats (this thread's copy),
// with their height v; nullptr where they mix two rows.
const TFloatRow* OwnRow(const TfxCpuPass& p, int y, float& v) {
  thread_local TFloatRow r;
  const TfxCpuTexture& t = *p.Tex[0];
  v = (float(y) + 0.5f) / float(p.H) * p.VScale + p.VOffset;
  TAxisLanes ay;
  const TLanes fy = TLanes(v) * float(t.H) - 0.5f;
  if (t.Empty() || !AllTrue(abs(fy) < HUGE_VALF) || !AxisOf(fy, t.H, ay) || !AllTrue(ay.A == 0.f))
    return nullptr;
  constexpr int n = TLanes::kLanes;
  r.Y = hn::GetLane(ay.I0);
  for (auto& c : r.C) c.resize(size_t(t.W) + n);
  const uint32_t* row = t.Row(r.Y);
  for (int x = 0; x < t.W; x += n) {
    HWY_ALIGN int32_t cols[n];
    for (int i = 0; i < n; ++i) cols[i] = x + i < t.W ? x + i : t.W - 1;
    const VU px = x + n <= t.W ? hn::LoadU(DU(), row + x) : hn::GatherIndex(DU(), row, hn::Load(DI(), cols));
    const glsl::vec4<TLanes> m = Texels(px);
    hn::StoreU(m.x.V, DF(), r.C[0].data() + x), hn::StoreU(m.y.V, DF(), r.C[1].data() + x);
    hn::StoreU(m.z.V, DF(), r.C[2].data() + x), hn::StoreU(m.w.V, DF(), r.C[3].data() + x);
  }
  return &r;
}

inline glsl::vec4<TLanes> RowTexels(const TFloatRow& r, VI idx) {
  const int first = hn::GetLane(idx);
  if (hn::AllTrue(DI(), hn::Eq(idx, hn::Iota(DI(), first))))
    return {hn::LoadU(DF(), r.C[0].data() + first), hn::LoadU(DF(), r.C[1].data() + first),
            hn::LoadU(DF(), r.C[2].data() + first), hn::LoadU(DF(), r.C[3].data() + first)};
  return {hn::GatherIndex(DF(), r.C[0].data(), idx), hn::GatherIndex(DF(), r.C[1].data(), idx),
          hn::GatherIndex(DF(), r.C[2].data(), idx), hn::GatherIndex(DF(), r.C[3].data(), idx)};
}

// The lookup at (qx, v) of the row's own height: Bilinear's steps along x.
inline glsl::vec4<TLanes> AlongRow(const TfxCpuTexture& t, const TFloatRow& r, TLanes qx,
                                   TLanes v) {
  const TLanes fx = qx * float(t.W) - 0.5f;
  TAxisLanes ax;
  if (!AllTrue(abs(fx) < HUGE_VALF) || !AxisOf(fx, t.W, ax)) return Bilinear(t, {qx, v});
  const glsl::vec4<TLanes> first = RowTexels(r, ax.I0);
  if (AllTrue(ax.A == 0.f)) return first;
  return first + (RowTexels(r, ax.I1) - first) * ax.A;  // as mix
}

// True where the lookups at height qy (the same for every lane) read row r alone.
inline bool OnRow(const TfxCpuTexture& t, TLanes qy, const TFloatRow& r) {
  TAxisLanes ay;
  const TLanes fy = qy * float(t.H) - 0.5f;
  return AllTrue(abs(fy) < HUGE_VALF) && AxisOf(fy, t.H, ay) && AllTrue(ay.A == 0.f) &&
         hn::GetLane(ay.I0) == r.Y;
}

HWY_FLATTEN void BoxBlurLanes(const TfxCpuPass& p, int y) {
  constexpr int n = TLanes::kLanes;
  float v;
  const TFloatRow* own = OwnRow(p, y, v);
  if (!own) return LaneRow<&fx_kernels::BoxBlurKernel<TLanes>>(p, y);
  const TFloatRow& row = *own;
  const TfxCpuTexture& t = *p.Tex[0];
  const TLanes s = TLanes(0.002f) * TLanes(p.C[0].x), vy(v);
  uint32_t* out = p.Out + size_t(y) * size_t(p.W);
  for (int x = 0; x < p.W; x += n) {
    const TLanes u = ColumnsU(p, x);
    glsl::vec4<TLanes> sum = AlongRow(t, row, u, vy) * TLanes(4.f);
    for (int k = 1; k <= 5; ++k) {
      const TLanes o = TLanes(float(k)) * s;
      sum += AlongRow(t, row, u + o, vy);
      sum += AlongRow(t, row, u - o, vy);
      sum += Bilinear(t, {u, vy + o});
      sum += Bilinear(t, {u, vy - o});
    }
    StoreGroup(Pack(sum / TLanes(24.f)), out, x, p.W);
  }
}

HWY_FLATTEN void DirectionalBlurLanes(const TfxCpuPass& p, int y) {
  constexpr int n = TLanes::kLanes;
  float v;
  const TFloatRow* own = OwnRow(p, y, v);
  if (!own) return LaneRow<&fx_kernels::DirectionalBlurKernel<TLanes>>(p, y);
  const TFloatRow& row = *own;
  const TfxCpuTexture& t = *p.Tex[0];
  const TLanes theta = TLanes(p.C[0].x) * TLanes(3.14159265f) / TLanes(180.f);
  const glsl::vec2<TLanes> dir =
      glsl::vec2<TLanes>(cos(theta), sin(theta)) * (TLanes(0.001f) * TLanes(p.C[1].x));
  TLanes qy[16];
  bool onRow[16];
  for (int k = 1; k <= 16; ++k) {
    qy[k - 1] = TLanes(v) - dir.y * TLanes(float(k));
    onRow[k - 1] = OnRow(t, qy[k - 1], row);
  }
  uint32_t* out = p.Out + size_t(y) * size_t(p.W);
  for (int x = 0; x < p.W; x += n) {
    const TLanes u = ColumnsU(p, x);
    glsl::vec4<TLanes> sum(TLanes(0.f));
    for (int k = 1; k <= 16; ++k) {
      const TLanes qx = u - dir.x * TLanes(float(k));
      if (onRow[k - 1])
        sum += AlongRow(t, row, qx, qy[k - 1]);
      else
        sum += Bilinear(t, {qx, qy[k - 1]});
    }
    StoreGroup(Pack(sum / TLanes(16.f)), out, x, p.W);
  }
}
#endif

#if HWY_TARGET == HWY_SCALAR || HWY_TARGET == HWY_EMU128
const TLaneRowPair* LaneRows(size_t& count) {
  count = 0;
  return nullptr;
}
#else
#define FX_LANE_ROW(ns, Name) \
  {&CpuRow<&ns::Name##Kernel<float>>, &LaneRow<&ns::Name##Kernel<TLanes>>},
const TLaneRowPair* LaneRows(size_t& count) {
  // The blur rows come first: the first entry for a kernel is the one used.
  static const TLaneRowPair kRows[] = {
      {&CpuRow<&fx_kernels::BoxBlurKernel<float>>, &BoxBlurLanes},
      {&CpuRow<&fx_kernels::DirectionalBlurKernel<float>>, &DirectionalBlurLanes},
      FX_FOR_EACH_KERNEL(FX_LANE_ROW){FloatGaussianRow(1), &GaussianLanes1},
      {FloatGaussianRow(2), &GaussianLanes2}};
  count = sizeof kRows / sizeof kRows[0];
  return kRows;
}
#undef FX_LANE_ROW
#endif

const char* TargetName() { return hwy::TargetName(HWY_TARGET); }
int Lanes() { return TLanes::kLanes; }

}  // namespace HWY_NAMESPACE
}  // namespace fx_simd
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace fx_simd {
HWY_EXPORT(LaneRows);
HWY_EXPORT(TargetName);
HWY_EXPORT(Lanes);
}  // namespace fx_simd

TfxCpuRowFn LaneRowFor(TfxCpuRowFn scalar) {
  size_t count = 0;
  const auto* rows = HWY_DYNAMIC_DISPATCH(fx_simd::LaneRows)(count);
  for (size_t i = 0; i < count; ++i)
    if (rows[i].first == scalar) return rows[i].second;
  return nullptr;
}

const char* LaneTargetName() { return HWY_DYNAMIC_DISPATCH(fx_simd::TargetName)(); }
int LaneCount() { return HWY_DYNAMIC_DISPATCH(fx_simd::Lanes)(); }
#endif
