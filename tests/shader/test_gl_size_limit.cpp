// Pictures past the OpenGL context's size limit: the device hands them to the
// CPU device and gives exactly its pixels. The limit is forced down to 64 so
// small pictures cross it; the real one (16384 and more) behaves the same.
#include <gtest/gtest.h>

#include "shader/fx_shader_cpu.h"
#include "shader/fx_shader_gl.h"
#include "support/fx_test_support.h"

namespace {

constexpr int kLimit = 64;
using TValues = std::vector<std::pair<std::string, TfxVariant>>;

struct TLimitCase {
  std::string Label, Filter;
  int W, H;
  TValues Values;
  int TargetW = 0, TargetH = 0;
};

class GLSizeLimit : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureCatalogue();
    if (!ProbeShaderDeviceGL()) GTEST_SKIP() << "no OpenGL device here";
    FGL = CreateShaderDeviceGL(32, 32);
    ASSERT_NE(FGL, nullptr);
    auto* gl = static_cast<TfxShaderDeviceGL*>(FGL.get());
    ASSERT_GE(gl->MaxSize(), 4096);
    gl->LimitSize(kLimit);
    ASSERT_EQ(gl->MaxSize(), kLimit);
    gl->LimitSize(kLimit * 2);
    EXPECT_EQ(gl->MaxSize(), kLimit) << "a limit is only ever lowered";
    FCPU = std::make_unique<TfxShaderDeviceCPU>(32, 32);
  }
  void TearDown() override { ShaderDevice.reset(); }

  // Runs `body` with the given device as the process's device.
  template <class F>
  static auto On(std::unique_ptr<TfxShaderDevice>& dev, F body) {
    std::swap(dev, ShaderDevice);
    auto r = body();
    std::swap(dev, ShaderDevice);
    return r;
  }

  static void ExpectExactly(const TfxTestBitmap& gl, const TfxTestBitmap& cpu,
                            const std::string& label) {
    const TfxDiff d = ComparePictures(gl, cpu, 0);
    EXPECT_EQ(d.ShareOver, 0.0) << label << ": " << gl.W << "x" << gl.H << " vs " << cpu.W << "x"
                                << cpu.H << ", largest difference " << d.MaxChannel << " "
                                << d.Worst;
  }

  std::unique_ptr<TfxShaderDevice> FGL, FCPU;
};

TEST_F(GLSizeLimit, PicturesPastTheLimitGiveTheCpuPixels) {
  const TLimitCase cases[] = {
      {"wide input", "Invert", 100, 30, {}},
      {"tall input", "Invert", 30, 100, {}},
      {"two passes", "GaussianBlur", 100, 40, {}},
      {"scattered samples", "Swirl", 90, 70, {}},
      {"framed input one texel past", "AffineTransform", 63, 20, {{"Rotation", 10.0}}},
      {"output past, input within", "Crop", 50, 50,
       {{"LeftTop", EncodePoint({0, 0})}, {"RightBottom", EncodePoint({120, 20})}}},
      {"target past, input within", "FadeTransition", 50, 30, {{"Progress", 40.0}}, 100, 30},
  };
  for (const TLimitCase& c : cases) {
    const TfxTestBitmap input = StructuredPicture(c.W, c.H);
    TfxTestBitmap target = OtherStructuredPicture(c.TargetW ? c.TargetW : c.W,
                                                  c.TargetH ? c.TargetH : c.H);
    auto run = [&] { return RunFilter(c.Filter, input, c.Values, &target); };
    const TfxRunResult gl = On(FGL, run), cpu = On(FCPU, run);
    ASSERT_TRUE(cpu.Produced) << c.Label;
    ASSERT_TRUE(gl.Produced) << c.Label;
    ExpectExactly(gl.Picture, cpu.Picture, c.Label);
  }
}

// A chain keeps its intermediate result on one device; when a later filter
// crosses the limit (here through its target) the result moves to the CPU, and
// a later picture within the limit runs on OpenGL again.
TEST_F(GLSizeLimit, ChainsCrossingTheLimitGiveTheCpuPixels) {
  const TLimitCase cases[] = {
      {"within, then a target past", "FadeTransition", 40, 30, {{"Progress", 40.0}}, 100, 30},
      {"past throughout", "Swirl", 100, 40, {}},
  };
  for (const TLimitCase& c : cases) {
    auto run = [&] {
      TfxTestBitmap in = StructuredPicture(c.W, c.H);
      TfxTestBitmap target = OtherStructuredPicture(c.TargetW ? c.TargetW : c.W,
                                                    c.TargetH ? c.TargetH : c.H);
      auto first = CreateFilterByName("Invert");
      auto second = CreateFilterByName(c.Filter);
      first->SetValue("Input", EncodeObject(fxObject(&in)));
      second->SetValue("Target", EncodeObject(fxObject(&target)));
      for (const auto& [k, v] : c.Values) second->SetValue(k, v);
      second->SetInputFilter(first.get());
      auto* out = DecodeObject(second->GetValue("Output")).As<TfxTestBitmap>();
      return out ? *out : TfxTestBitmap();
    };
    const TfxTestBitmap gl = On(FGL, run), cpu = On(FCPU, run);
    ASSERT_EQ(cpu.W, c.W) << c.Label;
    ExpectExactly(gl, cpu, c.Label);
  }
  const TfxTestBitmap small = StructuredPicture(20, 20);
  auto invert = [&] { return RunFilter("Invert", small); };
  ExpectExactly(On(FGL, invert).Picture, On(FCPU, invert).Picture, "small picture afterwards");
}

}  // namespace
