// The OpenGL device beyond the plain contract: pictures past the context's size
// limit, and its two ways of feeding the rasterizer (plain, and the software
// rasterizer's: memory-order textures, texel fetches at the pixel).
#include <gtest/gtest.h>

#include "shader/fx_shader_cpu.h"
#include "shader/fx_shader_gl.h"
#include "support/fx_test_support.h"

namespace {

using TValues = std::vector<std::pair<std::string, TfxVariant>>;

// Runs `body` with the given device as the process's device.
template <class F>
auto On(std::unique_ptr<TfxShaderDevice>& dev, F body) {
  std::swap(dev, ShaderDevice);
  auto r = body();
  std::swap(dev, ShaderDevice);
  return r;
}

// ---------------------------------------------------------------------------
// Pictures past the size limit: handed to the CPU device, exactly its pixels.
// The limit is forced down to 64 so small pictures cross it; the real one
// (16384 and more) behaves the same.

constexpr int kLimit = 64;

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

// ---------------------------------------------------------------------------
// Plain and software paths give the same pixels, also with several devices.

class GLPaths : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureCatalogue();
    if (!ProbeShaderDeviceGL()) GTEST_SKIP() << "no OpenGL device here";
    FPlain = CreateShaderDeviceGL(16, 16, TfxGLPaths::Plain);
    FSoftware = CreateShaderDeviceGL(16, 16, TfxGLPaths::Software);
    FCPU = std::make_unique<TfxShaderDeviceCPU>(16, 16);
    ASSERT_TRUE(FPlain && FSoftware);
    EXPECT_FALSE(static_cast<TfxShaderDeviceGL*>(FPlain.get())->SoftwarePaths());
    EXPECT_TRUE(static_cast<TfxShaderDeviceGL*>(FSoftware.get())->SoftwarePaths());
  }
  void TearDown() override { ShaderDevice.reset(); }

  static void ExpectClose(const TfxTestBitmap& a, const TfxTestBitmap& b, const std::string& label,
                          int tolerance = 3) {
    const TfxDiff d = ComparePictures(a, b, tolerance);
    EXPECT_LE(d.ShareOver, 0.02) << label << ": largest difference " << d.MaxChannel << " " << d.Worst;
  }

  std::unique_ptr<TfxShaderDevice> FPlain, FSoftware, FCPU;
};

// Filters are made on every device first, then run in turn on pictures of
// changing sizes, so each device resizes while another's context is current.
TEST_F(GLPaths, BothPathsGiveTheCpuPixelsTakingTurns) {
  const std::pair<std::string, TValues> filters[] = {
      {"Invert", {}},          {"Sepia", {}},     {"GaussianBlur", {}}, {"Pixellate", {}},
      {"FadeTransition", {}},  {"Swirl", {}},     {"AffineTransform", {{"Rotation", 20.0}}},
      {"WaterTransition", {}},
  };
  const std::pair<int, int> sizes[] = {{96, 64}, {70, 90}};
  std::unique_ptr<TfxShaderDevice>* devices[] = {&FCPU, &FPlain, &FSoftware};
  for (const auto& [name, values] : filters) {
    std::unique_ptr<TfxFilter> made[3];
    for (int d = 0; d < 3; ++d) made[d] = On(*devices[d], [&] { return CreateFilterByName(name); });
    for (auto [w, h] : sizes) {
      TfxTestBitmap input = StructuredPicture(w, h);
      TfxTestBitmap target = OtherStructuredPicture(w, h);  // the pixel grid: fetched directly
      TfxTestBitmap out[3];
      for (int d = 0; d < 3; ++d)
        out[d] = On(*devices[d], [&] {
          made[d]->SetValue("Input", EncodeObject(fxObject(&input)));
          made[d]->SetValue("Target", EncodeObject(fxObject(&target)));
          for (const auto& [k, v] : values) made[d]->SetValue(k, v);
          auto* o = DecodeObject(made[d]->GetValue("Output")).As<TfxTestBitmap>();
          return o ? *o : TfxTestBitmap();
        });
      const std::string label = name + " at " + std::to_string(w) + "x" + std::to_string(h);
      ExpectClose(out[1], out[0], label + ", plain");
      ExpectClose(out[2], out[0], label + ", software");
    }
    for (int d = 0; d < 3; ++d) On(*devices[d], [&] { made[d].reset(); return 0; });
  }
}

// A pass written as a test would: c[0].x shifts the picture left.
class TOneProgram : public TfxShaderFilter {
 public:
  static constexpr const char* ClassName = "TOneProgram";
  explicit TOneProgram(const char* glsl)
      : TfxShaderFilter(MakeFilterRec("OneProgram", "", {FloatValue("Shift", "", 0, -1, 1)})) {
    FCode = {"one", glsl, nullptr};
    CreatePass(1, FCode);
  }

 private:
  TfxProgramCode FCode;
};

// Programs the software paths rewrite must keep their meaning: samples at a
// `uv` that is not the pixel's, an output of another name, text before #version.
TEST_F(GLPaths, RewrittenProgramsKeepTheirMeaning) {
  const char* programs[] = {
      "#version 330 core\nin vec2 uv;\nuniform vec4 c[16];\nuniform sampler2D Texture0;\n"
      "out vec4 fragColor;\n"
      "vec4 At(vec2 uv) { return texture(Texture0, uv); }\n"
      "void main() { fragColor = At(uv + vec2(c[0].x, 0.0)); }\n",
      "#version 330 core\nin vec2 uv;\nuniform vec4 c[16];\nuniform sampler2D Texture0;\n"
      "out vec4 result;\n"
      "void main() { vec2 q = uv; result = texture(Texture0, uv) * 0.5 + texture(Texture0, q + "
      "vec2(c[0].x, 0.0)) * 0.5; }\n",
      "// a comment first\n#version 330 core\nin vec2 uv;\nuniform sampler2D Texture0;\n"
      "out vec4 fragColor;\nvoid main() { fragColor = texture(Texture0, uv).bgra; }\n",
  };
  const TfxTestBitmap input = StructuredPicture(50, 40);
  for (const char* glsl : programs) {
    auto run = [&] {
      TOneProgram f(glsl);
      TfxTestBitmap in = input;
      f.SetValue("Input", EncodeObject(fxObject(&in)));
      f.SetValue("Shift", 0.25);
      auto* out = DecodeObject(f.GetValue("Output")).As<TfxTestBitmap>();
      return out ? *out : TfxTestBitmap();
    };
    const TfxTestBitmap plain = On(FPlain, run), software = On(FSoftware, run);
    ASSERT_EQ(plain.W, 50) << glsl;
    ExpectClose(software, plain, glsl, 1);
  }
}

}  // namespace
