// Blur, Wiggle, Shape, Ripple, RotateCrumble, Saturate, Slide, Swirl, Water,
// Wave and Line transitions: the cases that pin their formulas, and the places
// where a careless program yields no colour at all (no direction, no fuzz, no
// normal, a register nobody binds). Run on both devices.
#include <algorithm>
#include <cmath>

#include "support/fx_test_support.h"

namespace {
using TValues = std::vector<std::pair<std::string, TfxVariant>>;

class TransitionsII : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override { FX_USE_DEVICE_OR_SKIP(GetParam()); }
};

TfxVariant Pt(float x, float y) { return EncodePoint({x, y}); }

TfxTestBitmap ApplyTo(const std::string& name, const TfxTestBitmap& input, TValues values,
                      TfxTestBitmap target) {
  TfxRunResult r = RunFilter(name, input, values, &target);
  EXPECT_TRUE(r.Produced) << name;
  return r.Picture;
}

// Every channel of a and b blended with weight t of b, in 8-bit steps.
uint32_t Blend(uint32_t a, uint32_t b, double t) {
  uint32_t px = 0;
  for (int c = 0; c < 4; ++c) {
    const double v = Channel(a, c) + (Channel(b, c) - Channel(a, c)) * t;
    px |= uint32_t(std::lround(std::clamp(v, 0.0, 255.0))) << (8 * c);
  }
  return px;
}

TfxTestBitmap FlipRows(const TfxTestBitmap& b) {
  TfxTestBitmap f(b.W, b.H);
  for (int y = 0; y < b.H; ++y)
    for (int x = 0; x < b.W; ++x) f.At(x, y) = b.At(x, b.H - 1 - y);
  return f;
}

void ExpectSame(const TfxTestBitmap& got, const TfxTestBitmap& want, int tolerance,
                const std::string& what) {
  const TfxDiff d = ComparePictures(got, want, tolerance);
  EXPECT_EQ(d.ShareOver, 0) << what << ": worst " << d.MaxChannel << " " << d.Worst;
}

// ---------------------------------------------------------------------------
// Saturate: all four channels scaled by 1 + 2p and clamped; past 80 % the
// scaled input fades into the target by (p - 0.8) * 5.

TEST_P(TransitionsII, SaturateScalesAllFourChannelsThenFades) {
  TfxTestBitmap input = StructuredPicture(32, 24);  // soft alpha in the bottom quarter
  input.At(0, 0) = Premul(100, 60, 20, 128);
  const TfxTestBitmap target = OtherStructuredPicture(32, 24);
  struct TCase {
    double Progress, Scale, TargetWeight;
  };
  for (const TCase& c : {TCase{50, 2.0, 0}, TCase{80, 2.6, 0}, TCase{90, 2.8, 0.5}}) {
    const TfxTestBitmap out =
        ApplyTo("SaturateTransition", input, {{"Progress", c.Progress}}, target);
    TfxTestBitmap want(32, 24);
    for (size_t i = 0; i < want.Px.size(); ++i)
      want.Px[i] = Blend(Blend(0, input.Px[i], c.Scale), target.Px[i], c.TargetWeight);
    ExpectSame(out, want, 1, "Progress " + std::to_string(c.Progress));
  }
  // Alpha is scaled like the colours: half-transparent becomes opaque at 80 %.
  const TfxTestBitmap out = ApplyTo("SaturateTransition", input, {{"Progress", 80.0}}, target);
  EXPECT_EQ(Channel(out.At(0, 0), 3), 255);
}

// ---------------------------------------------------------------------------
// Slide: the input moves by -p * SlideAmount, the target (moved alike and
// wrapped) comes in from the opposite edge. Half-picture moves land on texel
// centres, so the expectation is a pure shift of whole pixels.

TEST_P(TransitionsII, SlideMovesAgainstSlideAmountAndTheTargetFollows) {
  constexpr int W = 40, H = 20;
  const TfxTestBitmap input = StructuredPicture(W, H, false);
  const TfxTestBitmap target = OtherStructuredPicture(W, H);
  struct TCase {
    float Sx, Sy;
    double Progress;
    int Dx, Dy;  // the pixel shift p * SlideAmount
  };
  for (const TCase& c : {TCase{W / 2.f, 0, 100, W / 2, 0}, TCase{-W / 2.f, 0, 100, -W / 2, 0},
                         TCase{-W, 0, 50, -W / 2, 0}, TCase{0, -H / 2.f, 100, 0, -H / 2},
                         TCase{-W / 2.f, H / 2.f, 100, -W / 2, H / 2}}) {
    const TfxTestBitmap out =
        ApplyTo("SlideTransition", input,
                {{"Progress", c.Progress}, {"SlideAmount", Pt(c.Sx, c.Sy)}}, target);
    TfxTestBitmap want(W, H);
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const int sx = x + c.Dx, sy = y + c.Dy;
        const bool inside = sx >= 0 && sx < W && sy >= 0 && sy < H;
        want.At(x, y) = inside ? input.At(sx, sy) : target.At((sx + W) % W, (sy + H) % H);
      }
    ExpectSame(out, want, 1, "SlideAmount " + std::to_string(c.Sx) + "," + std::to_string(c.Sy));
  }
  // Spelled out for a negative amount: the input has moved right by half a
  // picture, and the target's right half has come in at the left edge.
  const TfxTestBitmap out = ApplyTo(
      "SlideTransition", input, {{"Progress", 100.0}, {"SlideAmount", Pt(-W / 2.f, 0)}}, target);
  EXPECT_EQ(out.At(W - 1, 5), input.At(W / 2 - 1, 5));
  EXPECT_EQ(out.At(0, 5), target.At(W / 2, 5));
}

// ---------------------------------------------------------------------------
// Line: the input on the side the normal points to, the target on the other,
// across a band of 2 * FuzzyAmount; the anchor moves from Origin to Offset.

TEST_P(TransitionsII, LineEdgeIsHardWithoutFuzzAndFollowsTheAnchor) {
  constexpr int W = 40, H = 20;
  const TfxTestBitmap input = StructuredPicture(W, H);
  const TfxTestBitmap target = OtherStructuredPicture(W, H);
  struct TCase {
    const char* What;
    TValues Values;
    bool Vertical;    // the edge runs along columns (else along rows)
    int Edge;         // first column or row on the far side of the line
    bool InputFirst;  // the input lies before the edge
    bool OnLine;      // the column or row just before Edge lies on the line itself
  };
  const TCase cases[] = {
      {"anchor half-way from Origin to Offset",
       {{"Progress", 50.0}, {"Origin", Pt(0, 0)}, {"Offset", Pt(W, 0)}, {"Normal", Pt(1, 0)}},
       true,
       W / 2,
       false,
       false},
      {"normal pointing left",
       {{"Progress", 50.0}, {"Origin", Pt(0, 0)}, {"Offset", Pt(W, 0)}, {"Normal", Pt(-3, 0)}},
       true,
       W / 2,
       true,
       false},
      {"horizontal line at the Offset",
       {{"Progress", 100.0},
        {"Origin", Pt(0, 0)},
        {"Offset", Pt(0, H / 4.f)},
        {"Normal", Pt(0, 7)}},
       false,
       H / 4,
       false,
       false},
      // 0 / 0 on the line itself: either picture will do, but a colour it must be.
      {"line through the centres of column 10",
       {{"Progress", 0.0}, {"Origin", Pt(10.5f, 0)}, {"Normal", Pt(1, 0)}},
       true,
       11,
       false,
       true},
  };
  for (const TCase& c : cases) {
    TValues values = c.Values;
    values.push_back({"FuzzyAmount", 0.0});
    const TfxTestBitmap out = ApplyTo("LineTransition", input, values, target);
    TfxTestBitmap want(W, H);
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const int at = c.Vertical ? x : y;
        const bool before = at < c.Edge;
        want.At(x, y) = before == c.InputFirst ? input.At(x, y) : target.At(x, y);
        if (c.OnLine && at == c.Edge - 1 &&
            (out.At(x, y) == input.At(x, y) || out.At(x, y) == target.At(x, y)))
          want.At(x, y) = out.At(x, y);
      }
    ExpectSame(out, want, 0, c.What);
  }

  // With fuzz, a band of width 2 * FuzzyAmount: t = (s + f) / 2f across it.
  const double fuzzy = 0.1;
  const TfxTestBitmap out = ApplyTo(
      "LineTransition", input,
      {{"Progress", 0.0}, {"Origin", Pt(W / 2.f, 0)}, {"Normal", Pt(1, 0)}, {"FuzzyAmount", fuzzy}},
      target);
  TfxTestBitmap want(W, H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const double s = (x + 0.5) / W - 0.5;
      const double t = std::clamp((s + fuzzy) / (2 * fuzzy), 0.0, 1.0);
      want.At(x, y) = Blend(target.At(x, y), input.At(x, y), t);
    }
  ExpectSame(out, want, 1, "soft band");
}

TEST_P(TransitionsII, LineWithoutNormalKeepsTheInput) {
  const TfxTestBitmap input = StructuredPicture(24, 16);
  for (double fuzzy : {0.0, 0.1}) {
    const TfxTestBitmap out = ApplyTo(
        "LineTransition", input, {{"Progress", 50.0}, {"Normal", Pt(0, 0)}, {"FuzzyAmount", fuzzy}},
        OtherStructuredPicture(24, 16));
    ExpectSame(out, input, 0, "FuzzyAmount " + std::to_string(fuzzy));
  }
}

// ---------------------------------------------------------------------------
// A pixel exactly on the centre has no direction; it must still get a colour.
// With opaque pictures any real colour is opaque, while NaN comes out as 0.

TEST_P(TransitionsII, CentrePixelGetsAColour) {
  const TfxTestBitmap input = StructuredPicture(21, 21, false);  // pixel (10, 10) is on the centre
  const TfxTestBitmap target = OtherStructuredPicture(21, 21);
  for (const char* name :
       {"WiggleTransition", "ShapeTransition", "RippleTransition", "SwirlTransition"})
    for (double progress : {30.0, 60.0}) {
      const TfxTestBitmap out = ApplyTo(name, input, {{"Progress", progress}}, target);
      EXPECT_EQ(Channel(out.At(10, 10), 3), 255) << name << " at " << progress;
    }
}

// Wiggle and Shape read a seed from c[1], where they have no value: the result
// must not depend on what the previous filter left in that register.
TEST_P(TransitionsII, WiggleAndShapeIgnoreWhatRegister1LastHeld) {
  const TfxTestBitmap input = StructuredPicture(32, 32, false);
  const TfxTestBitmap target = OtherStructuredPicture(32, 32);
  for (const char* name : {"WiggleTransition", "ShapeTransition"}) {
    ASSERT_TRUE(UseDevice(GetParam()));
    const TfxTestBitmap fresh = ApplyTo(name, input, {{"Progress", 40.0}}, target);
    ApplyTo("WaterTransition", input, {{"RandomSeed", 0.5}}, target);  // leaves c[1] = 0.5
    const TfxTestBitmap after = ApplyTo(name, input, {{"Progress", 40.0}}, target);
    ExpectSame(after, fresh, 0, name);
  }
}

// ---------------------------------------------------------------------------
// Swirl and Wave: samples that land outside the picture are transparent black
// before the cross-fade (not wrapped, not clamped to the edge).

TEST_P(TransitionsII, SamplesOutsideThePictureAreTransparent) {
  const TfxTestBitmap input = StructuredPicture(40, 40, false);
  const TfxTestBitmap target = OtherStructuredPicture(40, 40);
  for (const auto& [name, values] :
       {std::pair<const char*, TValues>{"SwirlTransition", {{"Strength", 70.0}}},
        std::pair<const char*, TValues>{"WaveTransition", {}}}) {
    TValues v = values;
    v.push_back({"Progress", 50.0});
    const TfxTestBitmap out = ApplyTo(name, input, v, target);
    int halfAlpha = 0, lower = 0;
    for (uint32_t px : out.Px) {
      const int a = Channel(px, 3);
      halfAlpha += std::abs(a - 128) <= 1;
      lower += a < 127;
    }
    EXPECT_GT(halfAlpha, 0) << name << ": no sample fell outside";
    EXPECT_EQ(lower, 0) << name;
  }
}

// A negative Strength twists the other way: mirrored top to bottom, the swirl
// with -S is the swirl with +S.
TEST_P(TransitionsII, SwirlWithNegativeStrengthIsTheMirrorImage) {
  const TfxTestBitmap input = StructuredPicture(32, 32, false);
  const TfxTestBitmap target = OtherStructuredPicture(32, 32);
  const TValues plus = {{"Progress", 50.0}, {"Strength", 40.0}};
  const TValues minus = {{"Progress", 50.0}, {"Strength", -40.0}};
  const TfxTestBitmap a = ApplyTo("SwirlTransition", input, plus, target);
  const TfxTestBitmap b = ApplyTo("SwirlTransition", FlipRows(input), minus, FlipRows(target));
  ExpectSame(FlipRows(b), a, 2, "mirrored");
  const TfxTestBitmap c = ApplyTo("SwirlTransition", input, minus, target);
  EXPECT_GT(ComparePictures(a, c, 8).ShareOver, 0.2) << "the sign of Strength has no effect";
}

// ---------------------------------------------------------------------------
// Water: transparent input lets the target through at every progress, and
// seeds above 0.9 act as 0.9.

TEST_P(TransitionsII, WaterShowsTheTargetThroughTransparentInput) {
  const TfxTestBitmap target = OtherStructuredPicture(24, 24);
  for (double progress : {0.0, 40.0}) {
    const TfxTestBitmap out =
        ApplyTo("WaterTransition", TfxTestBitmap(24, 24, 0), {{"Progress", progress}}, target);
    ExpectSame(out, target, 0, "Progress " + std::to_string(progress));
  }
}

TEST_P(TransitionsII, WaterSeedsAbove09ActAs09) {
  const TfxTestBitmap input = StructuredPicture(32, 32);
  const TfxTestBitmap target = OtherStructuredPicture(32, 32);
  auto run = [&](double seed) {
    return ApplyTo("WaterTransition", input, {{"Progress", 50.0}, {"RandomSeed", seed}}, target);
  };
  const TfxTestBitmap at09 = run(0.9);
  ExpectSame(run(0.97), at09, 0, "seed 0.97");
  ExpectSame(run(1.0), at09, 0, "seed 1");
  EXPECT_GT(ComparePictures(run(0.5), at09, 8).ShareOver, 0.2) << "the seed has no effect";
}

INSTANTIATE_TEST_SUITE_P(Devices, TransitionsII, ::testing::Values("gl", "cpu"));
}  // namespace
