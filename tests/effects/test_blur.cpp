// The blur filters: the two Gaussian passes, each filter's taps against a
// reference built from whole-pixel offsets or the exact picture function, and
// uniform pictures, on every device.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "effects/fx_cat_blur.h"
#include "shader/fx_shader_cpu.h"
#include "support/fx_test_support.h"

namespace {

using TValues = std::vector<std::pair<std::string, TfxVariant>>;

constexpr double kGauss[19] = {0.03887254,  0.043173481, 0.04736194,  0.051319249, 0.05492492,
                               0.058062654, 0.060626529, 0.062526897, 0.063695587, 0.03887254,
                               0.063695587, 0.062526897, 0.060626529, 0.058062654, 0.05492492,
                               0.051319249, 0.04736194,  0.043173481, 0.03887254};

// The four channels of a pixel as numbers 0..255, and back with rounding.
struct TPx {
  double C[4] = {0, 0, 0, 0};
};
TPx Unpack(uint32_t p) {
  TPx r;
  for (int c = 0; c < 4; ++c) r.C[c] = Channel(p, c);
  return r;
}
uint32_t Pack(const TPx& p) {
  uint32_t r = 0;
  for (int c = 0; c < 4; ++c)
    r |= uint32_t(std::clamp(int(std::floor(p.C[c] + 0.5)), 0, 255)) << (8 * c);
  return r;
}

// A weighted sum of pixels at whole-pixel offsets, wrapping round the edges.
struct TTap {
  int Dx, Dy;
  double Weight;
};
TfxTestBitmap Taps(const TfxTestBitmap& in, const std::vector<TTap>& taps) {
  TfxTestBitmap out(in.W, in.H);
  for (int y = 0; y < in.H; ++y)
    for (int x = 0; x < in.W; ++x) {
      TPx sum;
      for (const TTap& t : taps) {
        const TPx s = Unpack(in.At(((x + t.Dx) % in.W + in.W) % in.W, ((y + t.Dy) % in.H + in.H) % in.H));
        for (int c = 0; c < 4; ++c) sum.C[c] += t.Weight * s.C[c];
      }
      out.At(x, y) = Pack(sum);
    }
  return out;
}

// One Gaussian pass along x (or y) with taps `step` pixels apart. A tap beyond
// the picture lands on the edge line itself, where wrap-around sampling mixes
// the outermost pixels of both sides half and half.
TfxTestBitmap GaussPass(const TfxTestBitmap& in, int step, bool vertical) {
  TfxTestBitmap out(in.W, in.H);
  const int n = vertical ? in.H : in.W;
  auto at = [&](int x, int y, int i) {
    return vertical ? Unpack(in.At(x, i)) : Unpack(in.At(i, y));
  };
  for (int y = 0; y < in.H; ++y)
    for (int x = 0; x < in.W; ++x) {
      TPx sum;
      for (int k = -8; k <= 10; ++k) {
        const int i = (vertical ? y : x) + k * step;
        TPx s;
        if (i >= 0 && i < n) {
          s = at(x, y, i);
        } else {
          const TPx a = at(x, y, 0), b = at(x, y, n - 1);
          for (int c = 0; c < 4; ++c) s.C[c] = (a.C[c] + b.C[c]) / 2;
        }
        for (int c = 0; c < 4; ++c) sum.C[c] += kGauss[k + 8] * s.C[c];
      }
      out.At(x, y) = Pack(sum);
    }
  return out;
}

void ExpectClose(const TfxRunResult& r, const TfxTestBitmap& expected, int tolerance,
                 const std::string& label) {
  ASSERT_TRUE(r.Produced) << label;
  const TfxDiff d = ComparePictures(r.Picture, expected, tolerance);
  EXPECT_LE(d.MaxChannel, tolerance) << label << ": " << d.Worst;
}

class BlurOnDevice : public ::testing::TestWithParam<const char*> {};

TEST_P(BlurOnDevice, UniformPictureStaysUniform) {
  FX_USE_DEVICE_OR_SKIP(GetParam());
  const uint32_t color = Premul(200, 120, 40, 200);
  const TfxTestBitmap in(37, 23, color);
  const std::pair<const char*, TValues> cases[] = {
      {"GaussianBlur", {{"BlurAmount", 1}}},
      {"GaussianBlur", {{"BlurAmount", 0.01}}},
      {"GaussianBlur", {{"BlurAmount", 10}}},
      {"BoxBlur", {{"BlurAmount", 1}}},
      {"BoxBlur", {{"BlurAmount", 10}}},
      {"DirectionalBlur", {{"Angle", 0}, {"BlurAmount", 10}}},
      {"DirectionalBlur", {{"Angle", 137}, {"BlurAmount", 3}}},
      {"RadialBlur", {{"Center", EncodePoint({5, 40})}, {"BlurAmount", 10}}},
      {"RadialBlur", {}},
  };
  for (const auto& [name, values] : cases)
    ExpectClose(RunFilter(name, in, values), in, 1, name);
}

// Taps at whole pixels, so bilinear sampling returns texels and a reference of
// plain sums applies: pass 1 along x from the input, pass 2 along y from pass
// 1's 8-bit result, asymmetric taps from -8 to +10 steps, edge clamping.
TEST_P(BlurOnDevice, GaussianBlurIsTwoPassesOfTheTabledTaps) {
  FX_USE_DEVICE_OR_SKIP(GetParam());
  const TfxTestBitmap in = StructuredPicture(48, 40);
  for (int amount : {1, 2, 10}) {
    const TfxTestBitmap expected = GaussPass(GaussPass(in, amount, false), amount, true);
    ExpectClose(RunFilter("GaussianBlur", in, {{"BlurAmount", amount}}), expected, 1,
                "BlurAmount " + std::to_string(amount));
  }
}

// BoxBlur's step is 0.002 x BlurAmount of the picture: on 200 x 100 with
// BlurAmount 5, two pixels across and one down. Samples wrap round the edges.
TEST_P(BlurOnDevice, BoxBlurIsACrossOfTwentyOneSamples) {
  FX_USE_DEVICE_OR_SKIP(GetParam());
  const TfxTestBitmap in = StructuredPicture(200, 100);
  std::vector<TTap> taps{{0, 0, 4.0 / 24}};
  for (int k = 1; k <= 5; ++k)
    for (TTap t : {TTap{2 * k, 0, 1}, TTap{-2 * k, 0, 1}, TTap{0, k, 1}, TTap{0, -k, 1}})
      taps.push_back({t.Dx, t.Dy, 1.0 / 24});
  ExpectClose(RunFilter("BoxBlur", in, {{"BlurAmount", 5}}), Taps(in, taps), 2, "BoxBlur");
}

// DirectionalBlur averages the sixteen samples behind the pixel, k = 1..16
// steps of 0.001 x BlurAmount: one pixel per step on 100 x 100 at BlurAmount 10.
TEST_P(BlurOnDevice, DirectionalBlurTrailsSixteenSamples) {
  FX_USE_DEVICE_OR_SKIP(GetParam());
  const TfxTestBitmap in = StructuredPicture(100, 100);
  const struct {
    double Angle;
    int Dx, Dy;
  } cases[] = {{0, -1, 0}, {90, 0, -1}, {180, 1, 0}, {270, 0, 1}, {360, -1, 0}};
  for (const auto& c : cases) {
    std::vector<TTap> taps;
    for (int k = 1; k <= 16; ++k) taps.push_back({k * c.Dx, k * c.Dy, 1.0 / 16});
    ExpectClose(RunFilter("DirectionalBlur", in, {{"Angle", c.Angle}, {"BlurAmount", 10}}),
                Taps(in, taps), 2, "Angle " + std::to_string(c.Angle));
  }
}

// RadialBlur averages fifteen samples on the ray from the centre, from the
// pixel out to 1.2 times its distance at BlurAmount 10. The picture is a smooth
// function of position, so the reference evaluates that function at the exact
// sample points; pixels whose samples stay inside the picture are compared.
TEST_P(BlurOnDevice, RadialBlurSamplesAlongTheRayFromTheCenter) {
  FX_USE_DEVICE_OR_SKIP(GetParam());
  constexpr int kSize = 96;
  constexpr double kC = 48.5;  // the centre of pixel (48, 48)
  auto picture = [](double px, double py) {
    const double dx = px - kC, dy = py - kC, r = std::hypot(dx, dy), a = std::atan2(dy, dx);
    TPx p;
    p.C[2] = 128 + 100 * std::sin(r / 5);       // rings
    p.C[1] = 128 + 100 * std::cos(a);           // rays
    p.C[0] = 128 + 60 * std::sin(r / 4 + a);    // spirals
    p.C[3] = 255;
    return p;
  };
  TfxTestBitmap in(kSize, kSize);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) in.At(x, y) = Pack(picture(x + 0.5, y + 0.5));

  const TfxRunResult r =
      RunFilter("RadialBlur", in, {{"Center", EncodePoint({kC, kC})}, {"BlurAmount", 10}});
  ASSERT_TRUE(r.Produced);
  EXPECT_EQ(r.Picture.At(48, 48), in.At(48, 48)) << "the pixel at the centre is unchanged";
  int worst = 0, changed = 0;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const double dx = x + 0.5 - kC, dy = y + 0.5 - kC, dist = std::hypot(dx, dy);
      if (dist < 6 || dist * 1.2 > 46) continue;
      TPx sum;
      for (int k = 0; k <= 14; ++k) {
        const double f = 1 + 10 * 0.02 * k / 14;
        const TPx s = picture(kC + dx * f, kC + dy * f);
        for (int c = 0; c < 4; ++c) sum.C[c] += s.C[c] / 15;
      }
      const uint32_t expected = Pack(sum), got = r.Picture.At(x, y);
      for (int c = 0; c < 4; ++c) worst = std::max(worst, std::abs(Channel(got, c) - Channel(expected, c)));
      changed += std::abs(Channel(got, 2) - Channel(in.At(x, y), 2)) > 8;
    }
  EXPECT_LE(worst, 3);
  EXPECT_GT(changed, 500) << "the rings are blurred";
}

INSTANTIATE_TEST_SUITE_P(Devices, BlurOnDevice, ::testing::Values("gl", "cpu"),
                         [](const auto& info) { return std::string(info.param); });

// A CPU device that logs the program and constants each pass selects, with
// the pass number the filter holds at that moment, and still draws.
class TGaussRecorder : public TfxShaderDeviceCPU {
 public:
  TGaussRecorder() : TfxShaderDeviceCPU(512, 512) {}
  void Process(TfxShaderFilter& filter, TfxObject input, TfxObject output, TfxObject target,
               TfxAdapterClass adapter) override {
    FFilter = &filter;
    TfxShaderDeviceCPU::Process(filter, input, output, target, adapter);
    FFilter = nullptr;
  }
  void SetShader(int shader) override {
    Log.push_back("pass " + std::to_string(FFilter ? FFilter->Pass() : 0) + " shader " +
                  std::to_string(shader));
    TfxShaderDeviceCPU::SetShader(shader);
  }
  void SetShaderParamF(int index, float x, float y, float z, float w) override {
    std::ostringstream s;
    s << "pass " << (FFilter ? FFilter->Pass() : 0) << " c" << index << " " << x << " " << y << " "
      << z << " " << w;
    Log.push_back(s.str());
    TfxShaderDeviceCPU::SetShaderParamF(index, x, y, z, w);
  }
  std::vector<std::string> Log;

 private:
  TfxShaderFilter* FFilter = nullptr;
};

TEST(GaussianBlur, EachPassSelectsItsProgramAndStep) {
  EnsureCatalogue();
  auto dev = std::make_unique<TGaussRecorder>();
  TGaussRecorder* rec = dev.get();
  ShaderDevice = std::move(dev);
  auto filter = CreateFilterByName("GaussianBlur");
  auto* shader = static_cast<TfxShaderFilter*>(filter.get());
  ASSERT_EQ(shader->PassCount(), 2);
  ASSERT_NE(shader->ShaderHandle(1), 0);
  ASSERT_NE(shader->ShaderHandle(2), 0);
  ASSERT_NE(shader->ShaderHandle(1), shader->ShaderHandle(2));

  TfxTestBitmap in = StructuredPicture(40, 30);
  filter->SetValue("Input", EncodeObject(fxObject(&in)));
  filter->SetValue("BlurAmount", 4);
  filter->GetValue("Output");
  const std::vector<std::string> expected = {
      "pass 1 shader " + std::to_string(shader->ShaderHandle(1)), "pass 1 c0 10 0 0 0",
      "pass 2 shader " + std::to_string(shader->ShaderHandle(2)), "pass 2 c0 7.5 0 0 0"};
  EXPECT_EQ(rec->Log, expected) << "the width, then the height, over BlurAmount; nothing else";
  ShaderDevice.reset();
}

// The CPU device runs the Gaussian passes through row functions that hoist
// sampling work; they must give exactly the plain kernels' pixels, including
// at the edges and for constants no filter binds.
TEST(GaussianBlur, RowFunctionsGiveExactlyTheKernelsPixels) {
  const TfxTestBitmap pic = StructuredPicture(53, 37);
  TfxCpuTexture tex;
  tex.W = pic.W;
  tex.H = pic.H;
  tex.Px = pic.Px;
  std::vector<uint32_t> fast(pic.Px.size()), plain(pic.Px.size());
  for (int pass : {1, 2})
    for (float c0 : {5.3f, 53.f, 37.f, 3700.f, 0.f, -12.f, 1e-30f}) {
      TfxCpuPass p;
      p.Tex[0] = &tex;
      p.C[0] = glsl::vec4f(c0, 0, 0, 0);
      p.W = pic.W;
      p.H = pic.H;
      const TfxCpuRowFn fastRow = GaussianBlurProgram(pass).CpuRow;
      const TfxCpuRowFn plainRow = GaussianBlurProgram(pass, true).CpuRow;
      ASSERT_NE(fastRow, plainRow);
      for (int y = 0; y < p.H; ++y) {
        p.Out = fast.data();
        fastRow(p, y);
        p.Out = plain.data();
        plainRow(p, y);
      }
      EXPECT_EQ(fast, plain) << "pass " << pass << ", c0 " << c0;
    }
}

}  // namespace
