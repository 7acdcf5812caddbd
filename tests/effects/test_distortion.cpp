// The distortion filters: the parameters at which each returns its input, and
// the sample positions each computes, checked against the formulas evaluated
// here in double precision on a picture whose colour is its own coordinate.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "support/fx_test_support.h"

namespace {

using TValues = std::vector<std::pair<std::string, TfxVariant>>;

TfxVariant Point(float x, float y) { return EncodePoint(MakePoint(x, y)); }

// Red = x, green = y: a bilinear sample at texel coordinate (fx, fy) inside the
// picture reads back (fx, fy), so the output shows where each pixel sampled.
constexpr int kSide = 256;
TfxTestBitmap Coordinates() {
  TfxTestBitmap b(kSide, kSide);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) b.At(x, y) = Premul(x, y, 0);
  return b;
}

class Distortion : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override { FX_USE_DEVICE_OR_SKIP(GetParam()); }
};

TEST(DistortionCatalogue, RegisteredInOrderAndOnlyWrapFramesItsInput) {
  ASSERT_TRUE(UseDevice("cpu"));
  std::vector<std::string> names;
  for (const TfxFilterEntry& e : FilterRegistry())
    if (e.Category == "Distortion") names.push_back(e.Class->FilterAttr().Name);
  const std::vector<std::string> expected = {"Ripple",        "Swirl",       "Magnify",
                                             "SmoothMagnify", "Bands",       "Wave",
                                             "Wrap",          "BandedSwirl", "Pinch"};
  ASSERT_EQ(names, expected);
  for (const std::string& name : names) {
    auto filter = CreateFilterByName(name);
    auto* shader = dynamic_cast<TfxShaderFilter*>(filter.get());
    ASSERT_NE(shader, nullptr) << name;
    EXPECT_EQ(shader->AntiAlias(), name == "Wrap") << name;
    EXPECT_NE(shader->ShaderHandle(1), 0) << name;
  }
}

// Parameters at which a filter shows its input as it is.
TEST_P(Distortion, IdentityParameters) {
  const TfxVariant center = Point(20, 15);
  const double ar = 64.0 / 48.0;
  const struct {
    const char* Filter;
    TValues Values;
  } cases[] = {
      {"Ripple", {{"Center", center}, {"Amplitude", 0}, {"Frequency", 40}, {"Phase", 3}}},
      {"Swirl", {{"Center", center}, {"Strength", 0}, {"AspectRatio", ar}}},
      {"Magnify", {{"Center", center}, {"Radius", 0.6}, {"Magnification", 1}}},
      {"Magnify", {{"Center", center}, {"Radius", 0}, {"Magnification", 4}}},
      {"SmoothMagnify", {{"Center", center}, {"Magnification", 1}}},
      // No ring and no inner disc: the ring's width of 0 must not reach the
      // pixel whose distance is 0 as well (0 / 0).
      {"SmoothMagnify", {{"Center", Point(20.5f, 15.5f)}, {"InnerRadius", 0}, {"OuterRadius", 0}}},
      {"Bands", {{"BandDensity", 150}, {"BandIntensity", 0}}},
      {"Bands", {{"BandDensity", 0}, {"BandIntensity", 1}}},
      {"Wrap",
       {{"LeftStart", 0},
        {"LeftControl1", 0},
        {"LeftControl2", 0},
        {"LeftEnd", 0},
        {"RightStart", 1},
        {"RightControl1", 1},
        {"RightControl2", 1},
        {"RightEnd", 1}}},
      {"BandedSwirl", {{"Center", center}, {"Strength", 0}, {"Bands", 7}}},
      {"Pinch", {{"Center", center}, {"Strength", 0}}},
      {"Pinch", {{"Center", center}, {"Radius", 0}, {"Strength", 20}}},
  };
  const TfxTestBitmap input = StructuredPicture(64, 48);
  for (const auto& c : cases) {
    const TfxRunResult r = RunFilter(c.Filter, input, c.Values);
    ASSERT_TRUE(r.Produced) << c.Filter;
    const TfxDiff d = ComparePictures(r.Picture, input, 1);
    EXPECT_EQ(d.ShareOver, 0) << c.Filter << " " << c.Values.back().first << ": " << d.Worst;
  }
}

// Where the formula sends output pixel (u, v): texture position q and the
// colour factor k; Skip marks positions on a hard edge, Clear those the filter
// must leave transparent.
struct TSample {
  double Qx, Qy, K = 1;
  bool Skip = false, Clear = false;
};
using TMapping = std::function<TSample(double u, double v)>;

double Sat(double x) { return std::clamp(x, 0.0, 1.0); }

// The twist of Swirl and BandedSwirl; w(dist) scales the twist per ring.
TMapping Twist(double cx, double cy, double strength, double ar, bool clearOutside,
               std::function<double(double)> w) {
  return [=](double u, double v) {
    const double dx = u - cx, dy = (v - cy) / ar;
    const double dist = std::hypot(dx, dy);
    const double theta = (dist > 0 ? std::atan2(dy, dx) : 0) + strength * w(dist) * dist;
    TSample s{cx + dist * std::cos(theta), cy + dist * ar * std::sin(theta)};
    const double margin = 1e-4;
    s.Clear = clearOutside &&
              (s.Qx < -margin || s.Qy < -margin || s.Qx > 1 + margin || s.Qy > 1 + margin);
    s.Skip = clearOutside && !s.Clear &&
             (s.Qx < margin || s.Qy < margin || s.Qx > 1 - margin || s.Qy > 1 - margin);
    return s;
  };
}

TMapping Ripple(double cx, double cy, double amplitude, double frequency, double phase, double ar) {
  return [=](double u, double v) {
    const double dx = u - cx, dy = (v - cy) / ar;
    const double dist = std::hypot(dx, dy);
    const double nx = dist > 0 ? dx / dist : 0, ny = dist > 0 ? dy / dist : 0;
    const double a = frequency * dist + phase;
    const double f = Sat(1 - dist) * Sat(1 - dist);
    const double r = dist + amplitude * std::sin(a) * f;
    const double light = Sat(std::cos(a) * f);
    return TSample{cx + r * nx, cy + r * ny * ar, 1 - 0.2 * amplitude * (1 - light)};
  };
}

TMapping Lens(double cx, double cy, double inner, double outer, double magnification, double ar,
              bool hardEdge) {
  return [=](double u, double v) {
    const double dx = u - cx, dy = v - cy;
    const double dist = std::hypot(dx, dy / ar);
    const double mx = cx + dx / magnification, my = cy + dy / magnification;
    double t = hardEdge ? (dist < inner ? 0 : 1) : Sat((dist - inner) / (outer - inner));
    t = t * t * (3 - 2 * t);
    TSample s{mx + t * (u - mx), my + t * (v - my)};
    s.Skip = hardEdge && std::abs(dist - inner) < 1e-4;
    return s;
  };
}

TMapping Wave(double time, double size) {
  return [=](double u, double v) {
    const double s = std::sin(size * std::hypot(u + time - 0.128, v - 0.128)) +
                     std::sin(size * std::hypot(u - 0.64, v - 0.64)) +
                     std::sin(size * std::hypot(u - 0.192, v + time / 7 - 0.64));
    return TSample{u + s / size, v + s / size};
  };
}

TMapping Pinch(double cx, double cy, double radius, double strength, double ar) {
  return [=](double u, double v) {
    const double k = std::abs(radius * std::sin(8 * radius)) + 1e-8;
    const double ex = cx - u, ey = cy - v;
    const double a = Sat(1 - std::hypot(ex, ey / ar) / k);
    return TSample{u + strength * a * ex, v + strength * a * ey};
  };
}

// Every output pixel of the coordinate picture against its mapping: the colour
// it sampled (times k) where q falls inside the picture, transparent black where
// the filter clears. Positions that would wrap are not checked.
TEST_P(Distortion, SamplePositionsFollowTheFormulas) {
  const double c = 128.5 / kSide;  // the centre of pixel (128, 128): no direction there
  const struct {
    const char* Label;
    const char* Filter;
    TValues Values;
    TMapping Map;
  } cases[] = {
      {"ripple",
       "Ripple",
       {{"Center", Point(128.5f, 128.5f)}, {"AspectRatio", 1}},
       Ripple(c, c, 0.1, 70, 0, 1)},
      {"ripple, phase and aspect",
       "Ripple",
       {{"Center", Point(100, 140)},
        {"Amplitude", 0.05},
        {"Frequency", 30},
        {"Phase", 2},
        {"AspectRatio", 2}},
       Ripple(100.0 / kSide, 140.0 / kSide, 0.05, 30, 2, 2)},
      // Beyond one picture width: not displaced, darkened by 1 - 0.2 * Amplitude.
      {"ripple far field",
       "Ripple",
       {{"Center", Point(-300, -300)}, {"Amplitude", 1}},
       Ripple(-300.0 / kSide, -300.0 / kSide, 1, 70, 0, 1.5)},
      {"swirl",
       "Swirl",
       {{"Center", Point(128.5f, 128.5f)}, {"Strength", 3}},
       Twist(c, c, 3, 1.5, true, [](double) { return 1.0; })},
      {"swirl 70 leaves the picture",
       "Swirl",
       {{"Center", Point(128.5f, 128.5f)}, {"Strength", 70}, {"AspectRatio", 1}},
       Twist(c, c, 70, 1, true, [](double) { return 1.0; })},
      // Without bands: the swirl without its outside test.
      {"banded swirl, no bands",
       "BandedSwirl",
       {{"Center", Point(128.5f, 128.5f)}, {"Bands", 0}, {"Strength", 70}, {"AspectRatio", 1}},
       Twist(c, c, 70, 1, false, [](double) { return 1.0; })},
      {"banded swirl",
       "BandedSwirl",
       {{"Center", Point(90, 160)}, {"Bands", 3}, {"Strength", 6}, {"AspectRatio", 1.25}},
       Twist(90.0 / kSide, 160.0 / kSide, 6, 1.25, false,
             [](double dist) {
               const double phi = dist * 3 - std::floor(dist * 3);
               return phi < 0.25   ? 1.0
                      : phi < 0.5  ? 1 - 8 * (phi - 0.25)
                      : phi < 0.75 ? -1.0
                                   : 8 * (phi - 0.75) - 1;
             })},
      {"magnify",
       "Magnify",
       {{"Center", Point(128.5f, 128.5f)},
        {"Radius", 0.3},
        {"Magnification", 2.5},
        {"AspectRatio", 0.8}},
       Lens(c, c, 0.3, 0.3, 2.5, 0.8, true)},
      {"smooth magnify",
       "SmoothMagnify",
       {{"Center", Point(110, 120)},
        {"InnerRadius", 0.1},
        {"OuterRadius", 0.3},
        {"Magnification", 3},
        {"AspectRatio", 1}},
       Lens(110.0 / kSide, 120.0 / kSide, 0.1, 0.3, 3, 1, false)},
      // At most 3 / 32 of the picture, the same on both axes.
      {"wave", "Wave", {{"Time", 0}, {"WaveSize", 32}}, Wave(0, 32)},
      {"wave later", "Wave", {{"Time", 3.5}, {"WaveSize", 120}}, Wave(3.5, 120)},
      // The effective radius rises and falls with Radius: about 58 and 6 pixels.
      {"pinch",
       "Pinch",
       {{"Center", Point(128.5f, 128.5f)}, {"AspectRatio", 1}},
       Pinch(c, c, 0.25, 10, 1)},
      {"pinch small",
       "Pinch",
       {{"Center", Point(128.5f, 128.5f)}, {"Radius", 0.4}, {"Strength", 20}, {"AspectRatio", 1}},
       Pinch(c, c, 0.4, 20, 1)},
  };
  const TfxTestBitmap input = Coordinates();
  for (const auto& cs : cases) {
    SCOPED_TRACE(cs.Label);
    const TfxRunResult r = RunFilter(cs.Filter, input, cs.Values);
    ASSERT_TRUE(r.Produced);
    int checked = 0, failures = 0;
    for (int y = 0; y < kSide && failures < 5; ++y)
      for (int x = 0; x < kSide && failures < 5; ++x) {
        const TSample s = cs.Map((x + 0.5) / kSide, (y + 0.5) / kSide);
        const uint32_t px = r.Picture.At(x, y);
        if (s.Skip) continue;
        if (s.Clear) {
          ++checked;
          if (px != 0) {
            ADD_FAILURE() << "(" << x << "," << y << ") should be clear";
            ++failures;
          }
          continue;
        }
        const double fx = s.Qx * kSide - 0.5, fy = s.Qy * kSide - 0.5;
        if (fx < 0.05 || fy < 0.05 || fx > kSide - 1.05 || fy > kSide - 1.05) continue;
        ++checked;
        if (std::abs(Channel(px, 2) - s.K * fx) > 1 || std::abs(Channel(px, 1) - s.K * fy) > 1 ||
            Channel(px, 3) != 255) {
          ADD_FAILURE() << "(" << x << "," << y << ") sampled " << Channel(px, 2) << ","
                        << Channel(px, 1) << " alpha " << Channel(px, 3) << ", expected "
                        << s.K * fx << "," << s.K * fy;
          ++failures;
        }
      }
    EXPECT_GT(checked, kSide * kSide / 4);
  }
}

TEST_P(Distortion, SmoothMagnifyWithoutRingIsMagnify) {
  const TfxTestBitmap input = StructuredPicture(96, 64);
  const TValues common = {{"Center", Point(30, 40)}, {"Magnification", 3}, {"AspectRatio", 1.5}};
  TValues magnify = common, smooth = common;
  magnify.push_back({"Radius", 0.3});
  smooth.push_back({"InnerRadius", 0.3});
  smooth.push_back({"OuterRadius", 0.1});  // smaller than the inner one: no ring either
  const TfxTestBitmap hard = RunFilter("Magnify", input, magnify).Picture;
  const TfxDiff d = ComparePictures(RunFilter("SmoothMagnify", input, smooth).Picture, hard, 1);
  EXPECT_EQ(d.ShareOver, 0) << d.Worst;
  EXPECT_GT(ComparePictures(hard, input, 1).ShareOver, 0.05);  // the lens did something
}

// Vertical stripes: 0.5 * BandIntensity * tan(BandDensity * u) added to the
// premultiplied colour, alpha kept; past the pole the clamp gives white, then black.
TEST_P(Distortion, BandsAddATangentOfU) {
  TfxTestBitmap input(64, 4, Premul(128, 128, 128));
  for (int x = 0; x < input.W; ++x) input.At(x, 3) = 0x80202020u;
  const TfxRunResult r = RunFilter("Bands", input, {{"BandDensity", 3}, {"BandIntensity", 0.2}});
  ASSERT_TRUE(r.Produced);
  bool white = false, black = false;
  for (int y = 0; y < input.H; ++y)
    for (int x = 0; x < input.W; ++x) {
      const double t = 0.5 * 0.2 * std::tan(3 * (x + 0.5) / input.W);
      const uint32_t in = input.At(x, y), out = r.Picture.At(x, y);
      const double expected = 255 * Sat(Channel(in, 0) / 255.0 + t);
      for (int ch = 0; ch < 3; ++ch)
        EXPECT_NEAR(Channel(out, ch), expected, 1) << "(" << x << "," << y << ") channel " << ch;
      EXPECT_EQ(Channel(out, 3), Channel(in, 3)) << "(" << x << "," << y << ")";
      white |= y == 0 && Channel(out, 0) == 255;
      black |= y == 0 && Channel(out, 0) == 0;
    }
  EXPECT_TRUE(white && black);
}

// Each row's span between the two curves shows the whole row of the framed
// picture, so the span's ends fade into the transparent frame; outside the
// span the pixel is transparent black.
TEST_P(Distortion, WrapSqueezesEachRowBetweenItsCurves) {
  const TfxTestBitmap input = Coordinates();
  const TfxRunResult r = RunFilter("Wrap", input);  // defaults: 0 .25 .25 0 | 1 .75 .75 1
  ASSERT_TRUE(r.Produced);
  const double framed = kSide + 2;
  int faded = 0, failures = 0;
  for (int y = 0; y < kSide && failures < 5; ++y) {
    const double t = (y + 1.5) / framed;
    const double left = 0.75 * t * (1 - t), right = 1 - left;
    for (int x = 0; x < kSide && failures < 5; ++x) {
      const double u = (x + 1.5) / framed;
      const uint32_t px = r.Picture.At(x, y);
      if (u < left - 1e-4 || u > right + 1e-4) {
        if (px != 0) {
          ADD_FAILURE() << "(" << x << "," << y << ") outside the span";
          ++failures;
        }
        continue;
      }
      if (u < left + 1e-4 || u > right - 1e-4) continue;
      // Texel coordinate in the picture, -1 and kSide being the frame.
      const double fx = (u - left) / (right - left) * framed - 1.5;
      const double fy = t * framed - 1.5;
      double alpha = 255, red = fx;
      if (fx < 0 && fx > -1) {
        alpha = 255 * (1 + fx);
        red = 0;
        ++faded;
      } else if (fx < 0 || fx > kSide - 1) {
        continue;
      }
      if (std::abs(Channel(px, 3) - alpha) > 1.5 || std::abs(Channel(px, 2) - red) > 1 ||
          std::abs(Channel(px, 1) - fy * alpha / 255) > 1) {
        ADD_FAILURE() << "(" << x << "," << y << ") is " << std::hex << px << std::dec
                      << ", expected red " << red << " alpha " << alpha;
        ++failures;
      }
    }
  }
  EXPECT_GT(faded, 20);
  // Nearly the full width at the top, 0.1875..0.8125 at mid-height.
  EXPECT_EQ(Channel(r.Picture.At(2, 0), 3), 255);
  EXPECT_EQ(Channel(r.Picture.At(kSide - 3, 0), 3), 255);
  EXPECT_EQ(r.Picture.At(int(0.18 * framed), kSide / 2), 0u);
  EXPECT_NE(r.Picture.At(int(0.2 * framed), kSide / 2), 0u);
}

INSTANTIATE_TEST_SUITE_P(Devices, Distortion, ::testing::Values("gl", "cpu"),
                         [](const auto& info) { return info.param; });

}  // namespace
