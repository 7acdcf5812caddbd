// Every registered filter gives the same picture on the OpenGL and the CPU
// device: at its defaults, with every number at its minimum, midpoint and
// maximum, and with its points inside, on the edge of and outside the picture.
//
// Tolerance: a channel may differ by up to 3 levels (of 255) anywhere; at most
// 2% of the pixels may differ by more, since a discontinuous formula (a floor,
// a threshold) can fall on either side of an edge when the two devices'
// arithmetic differs in the last bit.
#include <gtest/gtest.h>

#include "shader/fx_shader_cpu.h"
#include "shader/fx_shader_gl.h"
#include "support/fx_test_support.h"

namespace {

constexpr int kTolerance = 3;
constexpr double kShareAllowed = 0.02;

using TValues = std::vector<std::pair<std::string, TfxVariant>>;

class Parity : public ::testing::TestWithParam<std::string> {
 protected:
  static void SetUpTestSuite() {
    EnsureCatalogue();
    if (ProbeShaderDeviceGL()) FGL = CreateShaderDeviceGL(512, 512);
    FCPU = std::make_unique<TfxShaderDeviceCPU>(512, 512);
  }
  static void TearDownTestSuite() {
    FGL.reset();
    FCPU.reset();
  }

  // Runs on one device, swapped in as the process's device for the duration.
  static TfxRunResult RunOn(std::unique_ptr<TfxShaderDevice>& dev, const std::string& name,
                            const TfxTestBitmap& in, const TValues& values, TfxTestBitmap& target) {
    std::swap(dev, ShaderDevice);
    TfxRunResult r = RunFilter(name, in, values, &target);
    std::swap(dev, ShaderDevice);
    return r;
  }

  static std::unique_ptr<TfxShaderDevice> FGL, FCPU;
};
std::unique_ptr<TfxShaderDevice> Parity::FGL, Parity::FCPU;

TEST_P(Parity, OpenGLMatchesTheCpuReference) {
  if (!FGL) GTEST_SKIP() << "no OpenGL device here";
  const TfxFilterRec rec = FindFilterClass(GetParam())->FilterAttr();
  const TfxTestBitmap input = StructuredPicture(96, 64);
  TfxTestBitmap target = OtherStructuredPicture(80, 60);  // stretched over the output
  for (const TfxValueSet& set : ValueSetsFor(rec, input.W, input.H)) {
    const TfxRunResult gl = RunOn(FGL, GetParam(), input, set.Values, target);
    const TfxRunResult cpu = RunOn(FCPU, GetParam(), input, set.Values, target);
    ASSERT_EQ(gl.Produced, cpu.Produced) << set.Label;
    if (!gl.Produced) continue;
    const TfxDiff d = ComparePictures(gl.Picture, cpu.Picture, kTolerance);
    EXPECT_LE(d.ShareOver, kShareAllowed)
        << set.Label << ": " << d.ShareOver * 100 << "% of pixels differ by more than "
        << kTolerance << "; largest " << d.MaxChannel << " " << d.Worst;
  }
}

INSTANTIATE_TEST_SUITE_P(AllFilters, Parity, ::testing::ValuesIn(RegisteredFilterNames()),
                         [](const auto& info) { return info.param; });

}  // namespace
