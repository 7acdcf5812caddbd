// The colour, colour-adjust, composite and generator filters: the cases that
// pin each formula, on every device.
#include <gtest/gtest.h>

#include "support/fx_test_support.h"

namespace {

// One pinned case: the named filter runs on a 4 x 3 picture filled with In, with Values set, and
// every output pixel must be within Tolerance of Expected.
struct TColorCase {
  const char* Label;
  const char* Filter;
  uint32_t In;  // premultiplied $AARRGGBB, the whole picture
  std::vector<std::pair<std::string, TfxVariant>> Values;
  // Expected is the one colour of the whole output picture, in the same premultiplied form as In.
  uint32_t Expected;
  // The largest per-channel difference allowed; 0 demands exact pixels.
  int Tolerance;
};

// With alpha 255, premultiplying leaves r, g and b as they are.
uint32_t Opaque(int r, int g, int b) { return Premul(r, g, b, 255); }

// A function-local static, built once on the first call, so each device's run reads the same list.
const std::vector<TColorCase>& Cases() {
  // Worked values: for half grey, premultiplied inversion gives 0x80 - 0x40 = 0x40 in each colour
  // channel, so the picture comes back unchanged. For monochrome, 0.2126 x 255 = 54.2 gives 0x36
  // for red, and 0.7152 x 255 = 182.4 gives 0xB6 for green.
  static const std::vector<TColorCase> cases = {
      // Premultiplied inversion keeps alpha.
      {"invert white", "Invert", Opaque(255, 255, 255), {}, Opaque(0, 0, 0), 0},
      {"invert half grey", "Invert", 0x80404040u, {}, 0x80404040u, 0},
      // BT.709 luma on the premultiplied colour.
      {"monochrome red", "Monochrome", Opaque(255, 0, 0), {}, 0xFF363636u, 1},
      {"monochrome green", "Monochrome", Opaque(0, 255, 0), {}, 0xFFB6B6B6u, 1},
      // Strictly below the tolerance, on all three components.
      {"key below tolerance", "ColorKeyAlpha", Opaque(76, 76, 76), {}, 0, 0},
      {"key at tolerance", "ColorKeyAlpha", Opaque(76, 77, 76), {}, Opaque(76, 77, 76), 0},
      {"key is red only", "ColorKeyAlpha", Opaque(200, 77, 0), {{"ColorKey", 0.8}},
       Opaque(200, 77, 0), 0},
      {"key matches red", "ColorKeyAlpha", Opaque(200, 20, 0), {{"ColorKey", 0.8}}, 0, 0},
      // Straight colour, premultiplied red as the new alpha.
      {"mask grey", "MaskToAlpha", Opaque(100, 100, 100), {}, 0x64646464u, 0},
      {"mask transparent", "MaskToAlpha", 0, {}, 0, 0},
      // Hue: rows of the sector table, greys and the unwrapped last row.
      {"hue zero", "HueAdjust", Opaque(40, 150, 220), {{"Hue", 0}}, Opaque(40, 150, 220), 1},
      {"hue grey", "HueAdjust", Opaque(90, 90, 90), {{"Hue", 0.7}}, Opaque(90, 90, 90), 0},
      {"hue red to green", "HueAdjust", Opaque(255, 0, 0), {{"Hue", 2.0 / 3.0}}, Opaque(0, 255, 0), 1},
      {"hue red to cyan", "HueAdjust", Opaque(255, 0, 0), {{"Hue", 1}}, Opaque(0, 255, 255), 1},
      {"hue blue to magenta", "HueAdjust", Opaque(0, 0, 255), {{"Hue", 1}}, Opaque(255, 0, 255), 1},
      // Contrast on the straight colour.
      {"contrast identity", "Contrast", 0x80402010u, {{"Contrast", 1}, {"Brightness", 0}},
       0x80402010u, 1},
      {"contrast zero", "Contrast", Opaque(10, 200, 250), {{"Contrast", 0}, {"Brightness", 0.1}},
       Opaque(153, 153, 153), 1},
      {"contrast clamps", "Contrast", Opaque(250, 5, 128), {{"Contrast", 2}, {"Brightness", 0}},
       Opaque(255, 0, 129), 1},
      {"contrast transparent", "Contrast", 0, {}, 0, 0},
      // Bloom and gloom.
      {"bloom all zero", "Bloom", 0xC0806040u,
       {{"BloomIntensity", 0}, {"BaseIntensity", 0}, {"BloomSaturation", 0}, {"BaseSaturation", 0}},
       0xC0000000u, 0},
      {"bloom transparent", "Bloom", 0, {}, 0, 0},
      {"gloom transparent", "Gloom", 0, {}, 0, 0},
      {"gloom of white", "Gloom", Opaque(255, 255, 255), {}, Opaque(255, 255, 255), 1},
      // Generators: the colour as it is, or premultiplied by each pixel's alpha.
      {"fill default", "Fill", Opaque(1, 2, 3), {}, 0xFF203040u, 0},
      {"fill not premultiplied", "Fill", Opaque(1, 2, 3), {{"Color", int64_t(0x80FF0000u)}},
       0x80FF0000u, 0},
      {"fill rgb soft edge", "FillRGB", 0x80102030u, {}, Premul(0x20, 0x30, 0x40, 0x80), 1},
      {"fill rgb transparent", "FillRGB", 0, {}, 0, 0},
  };
  return cases;
}

// Each test body runs once per device name, after SetUp has selected that device through
// FX_USE_DEVICE_OR_SKIP.
class ColorFilters : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override { FX_USE_DEVICE_OR_SKIP(GetParam()); }
};

// A case that produces no picture ends the loop because of the ASSERT. A colour mismatch only
// records a failure, and the loop goes on to the next case.
TEST_P(ColorFilters, PinnedCases) {
  for (const TColorCase& c : Cases()) {
    const TfxRunResult r = RunFilter(c.Filter, TfxTestBitmap(4, 3, c.In), c.Values);
    ASSERT_TRUE(r.Produced) << c.Label;
    // ShareOver is the share of pixels beyond the tolerance, so 0 means every pixel matched.
    const TfxDiff d = ComparePictures(r.Picture, TfxTestBitmap(4, 3, c.Expected), c.Tolerance);
    EXPECT_EQ(d.ShareOver, 0) << c.Label << ": " << d.Worst;
  }
}

// The fourth argument of RunFilter is the target. The 8 x 8 targets differ in size from the 32 x
// 16 input, yet the output is compared at the input's size.
TEST_P(ColorFilters, NormalBlendLaysTheTargetOver) {
  const TfxTestBitmap in = StructuredPicture(32, 16);
  TfxTestBitmap opaque(8, 8, Opaque(9, 99, 199)), clear(8, 8, 0), half(8, 8, 0x80400000u);
  // An opaque target hides the input completely, and a fully clear one leaves it exact.
  EXPECT_EQ(ComparePictures(RunFilter("NormalBlend", in, {}, &opaque).Picture,
                            TfxTestBitmap(32, 16, Opaque(9, 99, 199)), 0).ShareOver, 0);
  EXPECT_EQ(ComparePictures(RunFilter("NormalBlend", in, {}, &clear).Picture, in, 0).ShareOver, 0);
  // Half-alpha red over opaque blue: red is 0x40 + 0 = 0x40, and blue is 200 x (1 - 128/255) =
  // 99.6, which rounds to 0x64. Alpha stays 255, and tolerance 1 covers the rounding.
  const TfxTestBitmap over = RunFilter("NormalBlend", TfxTestBitmap(4, 4, Opaque(0, 0, 200)), {}, &half).Picture;
  EXPECT_EQ(ComparePictures(over, TfxTestBitmap(4, 4, 0xFF400064u), 1).ShareOver, 0);
}

// Names each instance by its device, so the runs show as Devices/ColorFilters.PinnedCases/gl and
// /cpu.
INSTANTIATE_TEST_SUITE_P(Devices, ColorFilters, ::testing::Values("gl", "cpu"),
                         [](const auto& info) { return info.param; });

}  // namespace
