// Every catalogue kernel instantiated on the SIMD lane type, once for each
// instruction set, the best of which is chosen when the program starts.
#include "effects/kernels/fx_all_kernels.h"
#include "shader/fx_lane_rows.h"

#include <cstddef>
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
#if HWY_TARGET == HWY_SCALAR || HWY_TARGET == HWY_EMU128
const TLaneRowPair* LaneRows(size_t& count) {
  count = 0;
  return nullptr;
}
#else
#define FX_LANE_ROW(ns, Name) \
  {&CpuRow<&ns::Name##Kernel<float>>, &LaneRow<&ns::Name##Kernel<TLanes>>},
const TLaneRowPair* LaneRows(size_t& count) {
  static const TLaneRowPair kRows[] = {FX_FOR_EACH_KERNEL(FX_LANE_ROW)};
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
