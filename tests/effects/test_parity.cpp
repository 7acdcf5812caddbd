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

struct TParitySet {
  std::string Label;
  TValues Values;
};

std::vector<std::string> RegisteredNames() {
  EnsureCatalogue();
  std::vector<std::string> names;
  for (const TfxFilterEntry& e : FilterRegistry()) names.push_back(e.Class->FilterAttr().Name);
  return names;
}

// Value sets derived from the descriptor alone.
std::vector<TParitySet> SetsFor(const TfxFilterRec& rec, int w, int h) {
  std::vector<TParitySet> sets{{"defaults", {}}};
  auto floats = [&](const char* label, double where) {
    TParitySet s{label, {}};
    for (const TfxValueRec& v : rec.Values)
      if (v.ValueType == feValueFloat)
        s.Values.push_back({v.Name, v.Min.AsNumber() + where * (v.Max.AsNumber() - v.Min.AsNumber())});
    if (!s.Values.empty()) sets.push_back(s);
  };
  floats("minimum", 0);
  floats("quarter", 0.25);
  floats("midpoint", 0.5);
  floats("maximum", 1);
  const std::pair<const char*, TfxPoint> points[] = {
      {"points at the centre", {w / 2.f, h / 2.f}},
      {"points at a corner", {0, 0}},
      {"points outside", {w * 1.5f, -h * 0.25f}},
      {"points off centre", {w * 0.3f, h * 0.7f}}};
  for (const auto& [label, p] : points) {
    TParitySet s{label, {}};
    for (const TfxValueRec& v : rec.Values)
      if (v.ValueType == feValuePoint) s.Values.push_back({v.Name, EncodePoint(p)});
    if (!s.Values.empty()) sets.push_back(s);
  }
  return sets;
}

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
  for (const TParitySet& set : SetsFor(rec, input.W, input.H)) {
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

INSTANTIATE_TEST_SUITE_P(AllFilters, Parity, ::testing::ValuesIn(RegisteredNames()),
                         [](const auto& info) { return info.param; });

}  // namespace
