// The CPU device's kernels on SIMD lane groups give what the float kernels
// give, for every registered filter at the value sets of its descriptor.
//
// Tolerance: a channel may differ by 1 level (of 255) anywhere; at most 0.1%
// of the pixels may differ by more. Every lane operation rounds as the float
// one except sin, cos and atan, Highway's polynomials within 2 units in the
// last place of the C library's; a value that moves by that much can land on
// the other side of a rounding boundary (measured: at most 1 level, in at most
// 0.11% of the pixels, all in filters with those functions). A threshold or a
// texel edge could turn that into more, hence the small share.
#include <gtest/gtest.h>

#include "effects/fx_catalogue.h"
#include "shader/fx_lane_rows.h"
#include "shader/fx_shader_cpu.h"
#include "support/fx_test_support.h"

namespace {

constexpr int kTolerance = 1;
constexpr double kShareAllowed = 0.001;

class SimdLanes : public ::testing::TestWithParam<std::string> {
 protected:
  static void SetUpTestSuite() {
    EnsureCatalogue();
    FLanes = MakeDevice(true);
    FScalar = MakeDevice(false);
  }
  static void TearDownTestSuite() {
    FLanes.reset();
    FScalar.reset();
  }

  static std::unique_ptr<TfxShaderDevice> MakeDevice(bool lanes) {
    auto d = std::make_unique<TfxShaderDeviceCPU>(64, 64);
    d->UseLanes(lanes);
    return d;
  }
  static TfxRunResult RunOn(std::unique_ptr<TfxShaderDevice>& dev, const TfxTestBitmap& in,
                            const TfxValueSet& set, TfxTestBitmap& target) {
    std::swap(dev, ShaderDevice);
    TfxRunResult r = RunFilter(GetParam(), in, set.Values, &target);
    std::swap(dev, ShaderDevice);
    return r;
  }

  static std::unique_ptr<TfxShaderDevice> FLanes, FScalar;
};
std::unique_ptr<TfxShaderDevice> SimdLanes::FLanes, SimdLanes::FScalar;

TEST_P(SimdLanes, EveryKernelHasARowOnLanes) {
  if (LaneCount() <= 1) GTEST_SKIP() << "no SIMD lanes on this processor";
  const TfxEffectDecl* decl = FindEffectDecl(GetParam());
  ASSERT_NE(decl, nullptr);
  for (const TfxProgramCode& pass : decl->Passes)
    EXPECT_NE(LaneRowFor(pass.CpuRow), nullptr) << pass.Name << " on " << LaneTargetName();
}

TEST_P(SimdLanes, LanesMatchTheFloatKernels) {
  const TfxFilterRec rec = FindFilterClass(GetParam())->FilterAttr();
  // An odd width leaves a part group at the end of every row.
  const TfxTestBitmap input = StructuredPicture(101, 61);
  TfxTestBitmap target = OtherStructuredPicture(80, 60);
  for (const TfxValueSet& set : ValueSetsFor(rec, input.W, input.H)) {
    const TfxRunResult lanes = RunOn(FLanes, input, set, target);
    const TfxRunResult scalar = RunOn(FScalar, input, set, target);
    ASSERT_EQ(lanes.Produced, scalar.Produced) << set.Label;
    if (!lanes.Produced) continue;
    const TfxDiff d = ComparePictures(lanes.Picture, scalar.Picture, kTolerance);
    EXPECT_LE(d.ShareOver, kShareAllowed)
        << set.Label << ": " << d.ShareOver * 100 << "% of pixels differ by more than "
        << kTolerance << "; largest " << d.MaxChannel << " " << d.Worst;
  }
}

INSTANTIATE_TEST_SUITE_P(AllFilters, SimdLanes, ::testing::ValuesIn(RegisteredFilterNames()),
                         [](const auto& info) { return info.param; });

}  // namespace
