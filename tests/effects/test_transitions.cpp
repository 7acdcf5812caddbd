// Transitions: every registered transition shows its input at Progress 0 and
// its Target at 100, with the documented exceptions as rows of one table; then
// the cases that pin single transitions, and the shared noise texture.
#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <sstream>

#include "shader/fx_resources.h"
#include "shader/fx_shader_cpu.h"
#include "shader/fx_shader_gl.h"
#include "support/fx_test_support.h"

namespace {
using TValues = std::vector<std::pair<std::string, TfxVariant>>;

constexpr int kW = 200, kH = 160;
constexpr int kTol = 3;  // 8-bit levels between devices and the sampled expectation

std::vector<std::string> Transitions() {
  std::vector<std::string> names;
  for (const TfxFilterEntry& e : FilterRegistry())
    if (e.Category == "Transition") names.push_back(e.Class->FilterAttr().Name);
  return names;
}

bool Registered(const std::string& name) { return FindFilterClass(name) != nullptr; }

TfxCpuTexture AsTexture(const TfxTestBitmap& b) {
  TfxCpuTexture t;
  t.W = b.W;
  t.H = b.H;
  t.Px = b.Px;
  return t;
}

// The structured input with a fully transparent block, where the transitions
// that let the Target through transparent input show it. Columns 26 and 53 are
// ones where a pixel centre lands a hair off its texel in single precision, so
// the sample there picks up a trace of the opaque neighbour.
TfxTestBitmap InvariantInput() {
  TfxTestBitmap b = StructuredPicture(kW, kH);
  for (int y = 20; y < 50; ++y)
    for (int x = 26; x < 54; ++x) b.At(x, y) = 0;
  return b;
}

// ---------------------------------------------------------------------------
// What a pixel must show.

enum class TSource {
  Input,    // the input sampled at Q
  Target,   // the Target sampled at Q
  Between,  // a blend: every channel between input and Target at the pixel
  Either,   // the input or the Target at the pixel
  Any,      // input moved about in a way the invariant does not cover
};

struct TExpect {
  TSource Src;
  glsl::vec2f Q;
};

struct TPixel {
  int X, Y;
  glsl::vec2f Uv;  // the pixel centre, normalised
};

// An exception: what the pixel shows instead of the plain input or Target.
using TRule = std::function<TExpect(const TPixel&)>;

glsl::vec2f Norm(float x, float y) { return {x / kW, y / kH}; }

// Where the noise red channel sampled at q can be exactly 0.
bool NoiseMayBeZero(glsl::vec2f q) {
  const TfxRawPicture noise = LoadRawPicture("clouds");
  const int x0 = int(std::floor(q.x * noise.Width - 0.5f)),
            y0 = int(std::floor(q.y * noise.Height - 0.5f));
  for (int dy = 0; dy < 2; ++dy)
    for (int dx = 0; dx < 2; ++dx) {
      const int x = ((x0 + dx) % noise.Width + noise.Width) % noise.Width;
      const int y = ((y0 + dy) % noise.Height + noise.Height) % noise.Height;
      if (((noise.Pixels[size_t(y) * size_t(noise.Width) + size_t(x)] >> 16) & 255u) == 0)
        return true;
    }
  return false;
}

glsl::vec2f Snapped1005(glsl::vec2f uv) {
  return {std::floor(uv.x * 1005.f + 0.5f) / 1005.f, std::floor(uv.y * 1005.f + 0.5f) / 1005.f};
}

// Inside radius Size the Target, beyond Size + 2 FuzzyAmount the input, the rim blends.
TRule CircleAtEnd(glsl::vec2f center, float size, float fuzzy) {
  return [=](const TPixel& px) {
    const float d = glsl::length(px.Uv - center);
    const TSource s = d < size ? TSource::Target
                               : (d > size + 2 * fuzzy ? TSource::Input : TSource::Between);
    return TExpect{s, px.Uv};
  };
}

struct TException {
  const char* Name;
  double Progress;
  TValues Values;  // empty: the exception of the defaults; else a case of its own
  TRule Rule;
};

const TfxTestBitmap& Input() {
  static const TfxTestBitmap b = InvariantInput();
  return b;
}

bool InputTransparent(const TPixel& px) { return Input().At(px.X, px.Y) >> 24 == 0; }

const std::vector<TException>& Exceptions() {
  static const std::vector<TException> rows = {
      {"DisolveTransition", 0, {},
       [](const TPixel& px) {
         return TExpect{NoiseMayBeZero(px.Uv) ? TSource::Either : TSource::Input, px.Uv};
       }},
      {"DropTransition", 0, {},
       [](const TPixel& px) {
         return TExpect{InputTransparent(px) ? TSource::Target : TSource::Input, px.Uv};
       }},
      {"WaterTransition", 0, {},
       [](const TPixel& px) {
         return TExpect{InputTransparent(px) ? TSource::Target : TSource::Input, px.Uv};
       }},
      {"PixellateTransition", 0, {},
       [](const TPixel& px) { return TExpect{TSource::Input, Snapped1005(px.Uv)}; }},
      {"PixellateTransition", 100, {},
       [](const TPixel& px) { return TExpect{TSource::Target, Snapped1005(px.Uv)}; }},
      // Defaults: centre (150, 150), Size 1, FuzzyAmount 0.1; the far corner lies in the rim.
      {"CircleTransition", 100, {}, CircleAtEnd(Norm(150, 150), 1, 0.1f)},
      {"CircleTransition", 100,
       {{"Center", EncodePoint({0, 0})}, {"Size", 0.5}, {"FuzzyAmount", 0.05}},
       CircleAtEnd(Norm(0, 0), 0.5f, 0.05f)},
      {"MagnifyTransition", 100, {},
       [](const TPixel& px) {
         // Beyond sqrt(2)/2 from the centre the squeezed input stays.
         const float d = glsl::length(px.Uv - Norm(150, 150));
         return TExpect{d < 0.70710677f - 0.01f ? TSource::Target : TSource::Any, px.Uv};
       }},
      {"SlideTransition", 100, {},
       [](const TPixel& px) {
         // The input moved by SlideAmount (150, 150) still covers part of the picture.
         const glsl::vec2f q = px.Uv + Norm(150, 150);
         const bool inside = q.x >= 0 && q.x <= 1 && q.y >= 0 && q.y <= 1;
         return inside ? TExpect{TSource::Input, q} : TExpect{TSource::Target, glsl::fract(q)};
       }},
      {"LineTransition", 0, {},
       [](const TPixel& px) {
         // Defaults: the line through Origin (0, 0) with normal (150, 150) and a
         // 0.1 soft band; the corner at the origin lies inside the band.
         const glsl::vec2f n = glsl::normalize(Norm(150, 150));
         return TExpect{glsl::dot(n, px.Uv) < 0.1f ? TSource::Between : TSource::Input, px.Uv};
       }},
  };
  return rows;
}

struct TInvariantCase {
  std::string Name;
  double Progress;
  TValues Values;
  TRule Rule;  // null: the plain input (Progress 0) or Target (Progress 100)
};

// Every registered transition at both ends with its defaults, plus the
// exception rows that carry values of their own.
std::vector<TInvariantCase> InvariantCases() {
  std::vector<TInvariantCase> cases;
  for (const std::string& name : Transitions())
    for (double progress : {0.0, 100.0}) {
      TInvariantCase c{name, progress, {}, nullptr};
      for (const TException& e : Exceptions())
        if (name == e.Name && progress == e.Progress && e.Values.empty()) c.Rule = e.Rule;
      cases.push_back(c);
    }
  for (const TException& e : Exceptions())
    if (!e.Values.empty() && Registered(e.Name))
      cases.push_back({e.Name, e.Progress, e.Values, e.Rule});
  return cases;
}

bool Near(const glsl::vec4f& want, uint32_t got) {
  const uint32_t w = PackColor(want);
  for (int ch = 0; ch < 4; ++ch)
    if (std::abs(Channel(w, ch) - Channel(got, ch)) > kTol) return false;
  return true;
}

// Checks an output against a case's expectations; returns "" when it holds,
// else how many pixels fail and the first of them.
std::string CheckInvariant(const TInvariantCase& c, const TfxTestBitmap& input,
                           const TfxTestBitmap& target, const TfxTestBitmap& out) {
  if (out.W != input.W || out.H != input.H) return "output has another size";
  const TfxCpuTexture in = AsTexture(input), tg = AsTexture(target);
  int failures = 0;
  std::string first;
  for (int y = 0; y < out.H; ++y)
    for (int x = 0; x < out.W; ++x) {
      const TPixel px{x, y, {(x + 0.5f) / out.W, (y + 0.5f) / out.H}};
      const TExpect e = c.Rule ? c.Rule(px)
                               : TExpect{c.Progress == 0 ? TSource::Input : TSource::Target, px.Uv};
      const uint32_t got = out.At(x, y);
      const glsl::vec4f a = SampleTexture(in, px.Uv), b = SampleTexture(tg, px.Uv);
      bool ok = true;
      switch (e.Src) {
        case TSource::Input: ok = Near(SampleTexture(in, e.Q), got); break;
        case TSource::Target: ok = Near(SampleTexture(tg, e.Q), got); break;
        case TSource::Either: ok = Near(a, got) || Near(b, got); break;
        case TSource::Any: break;
        case TSource::Between: {
          const uint32_t pa = PackColor(a), pb = PackColor(b);
          for (int ch = 0; ch < 4; ++ch) {
            const int lo = std::min(Channel(pa, ch), Channel(pb, ch)) - kTol;
            const int hi = std::max(Channel(pa, ch), Channel(pb, ch)) + kTol;
            ok = ok && Channel(got, ch) >= lo && Channel(got, ch) <= hi;
          }
          break;
        }
      }
      if (!ok && failures++ == 0) {
        std::ostringstream s;
        s << "(" << x << "," << y << ") shows " << std::hex << got;
        first = s.str();
      }
    }
  if (failures == 0) return "";
  return std::to_string(failures) + " pixels off, first " + first;
}

class TransitionDevices : public ::testing::TestWithParam<std::string> {};

INSTANTIATE_TEST_SUITE_P(Devices, TransitionDevices, ::testing::Values("gl", "cpu"));

TEST_P(TransitionDevices, ShowInputAtStartAndTargetAtEnd) {
  FX_USE_DEVICE_OR_SKIP(GetParam());
  const TfxTestBitmap& input = Input();
  TfxTestBitmap target = OtherStructuredPicture(kW, kH);
  const std::vector<TInvariantCase> cases = InvariantCases();
  ASSERT_GE(cases.size(), 22u);
  for (const TInvariantCase& c : cases) {
    SCOPED_TRACE(c.Name + " at Progress " + std::to_string(int(c.Progress)));
    TValues values = c.Values;
    values.push_back({"Progress", c.Progress});
    const TfxRunResult r = RunFilter(c.Name, input, values, &target);
    ASSERT_TRUE(r.Produced);
    EXPECT_EQ(CheckInvariant(c, input, target, r.Picture), "");

    // The check must tell the two pictures apart: swapped, the same case fails.
    TfxTestBitmap swappedTarget = input;
    const TfxRunResult s = RunFilter(c.Name, target, values, &swappedTarget);
    ASSERT_TRUE(s.Produced);
    EXPECT_NE(CheckInvariant(c, input, target, s.Picture), "") << "swapped pictures pass";
  }
}

// ---------------------------------------------------------------------------
// Cases that pin single transitions.

TfxTestBitmap Solid(int w, int h, uint32_t px) { return TfxTestBitmap(w, h, px); }
const uint32_t kRed = Premul(255, 0, 0), kBlue = Premul(0, 0, 255);

TEST_P(TransitionDevices, BlindStripsCountFromTheTopWithAPartialStripAtTheBottom) {
  FX_USE_DEVICE_OR_SKIP(GetParam());
  // 2.5 strips over 160 rows: 64, 64 and a partial 32; the Target covers the
  // top 40% of each, the partial one included.
  TfxTestBitmap target = Solid(8, 160, kBlue);
  const TfxRunResult r =
      RunFilter("BlindTransition", Solid(8, 160, kRed), {{"NumberOfBlinds", 2.5}, {"Progress", 40}},
                &target);
  ASSERT_TRUE(r.Produced);
  const std::vector<std::pair<int, uint32_t>> bands = {
      {0, kBlue}, {26, kRed}, {64, kBlue}, {90, kRed}, {128, kBlue}, {154, kRed}, {160, 0}};
  for (size_t i = 0; i + 1 < bands.size(); ++i)
    for (int y = bands[i].first; y < bands[i + 1].first; ++y)
      ASSERT_EQ(r.Picture.At(3, y), bands[i].second) << "row " << y;
}

TEST_P(TransitionDevices, DisolveSeedWrapsAround) {
  FX_USE_DEVICE_OR_SKIP(GetParam());
  const TfxTestBitmap input = StructuredPicture(kW, kH);
  TfxTestBitmap target = OtherStructuredPicture(kW, kH);
  auto run = [&](double seed) {
    return RunFilter("DisolveTransition", input, {{"RandomSeed", seed}, {"Progress", 37}}, &target)
        .Picture;
  };
  const TfxTestBitmap zero = run(0), one = run(1), half = run(0.5);
  EXPECT_EQ(ComparePictures(zero, one, 0).MaxChannel, 0) << ComparePictures(zero, one, 0).Worst;
  // The seed does move the pattern.
  EXPECT_GT(ComparePictures(zero, half, kTol).ShareOver, 0.1);
}

TEST_P(TransitionDevices, CircleRimRunsFromTargetToInput) {
  FX_USE_DEVICE_OR_SKIP(GetParam());
  // Centre in the middle, Size 1, Progress 50: FuzzyAmount 0.1 puts the rim
  // between radius 0.5 x 1.2 - 0.2 = 0.4 and 0.6, with a linear blend; without
  // fuzziness the edge is hard at radius 0.5.
  const int n = 101;
  TfxTestBitmap target = Solid(n, n, kBlue);
  for (double fuzzy : {0.1, 0.0}) {
    SCOPED_TRACE("FuzzyAmount " + std::to_string(fuzzy));
    const TfxRunResult r = RunFilter(
        "CircleTransition", Solid(n, n, kRed),
        {{"Center", EncodePoint({50.5f, 50.5f})}, {"FuzzyAmount", fuzzy}, {"Progress", 50}},
        &target);
    ASSERT_TRUE(r.Produced);
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        const double d = std::hypot((x + 0.5) / n - 0.5, (y + 0.5) / n - 0.5);
        const uint32_t px = r.Picture.At(x, y);
        ASSERT_EQ(Channel(px, 3), 255) << x << "," << y;
        if (fuzzy > 0) {
          const double t = std::clamp((d - 0.4) / 0.2, 0.0, 1.0);  // share of the input
          ASSERT_NEAR(Channel(px, 2), 255 * t, 2) << x << "," << y << " at radius " << d;
          ASSERT_EQ(Channel(px, 2) + Channel(px, 0), 255) << x << "," << y;
        } else if (std::abs(d - 0.5) > 1e-4) {
          ASSERT_EQ(px, d < 0.5 ? kBlue : kRed) << x << "," << y << " at radius " << d;
        }
      }
  }
}

// A pixel exactly on a centre has no direction; it must still get a plain
// colour. Red input, blue Target: every output is an opaque blend of the two.
TEST_P(TransitionDevices, PixelsWithoutDirectionStayFinite) {
  FX_USE_DEVICE_OR_SKIP(GetParam());
  const int n = 41;  // pixel (20, 20) is the picture's centre (0.5, 0.5)
  TfxTestBitmap target = Solid(n, n, kBlue);
  struct TCase {
    std::string Name;
    TValues Values;
    bool Whole = false;  // every pixel, not only the centre one
  };
  std::vector<TCase> cases;
  for (const std::string& name : Transitions()) {
    TValues centred;  // every point value on the centre pixel
    for (const TfxValueRec& v : FindFilterClass(name)->FilterAttr().Values)
      if (v.ValueType == feValuePoint) centred.push_back({v.Name, EncodePoint({20.5f, 20.5f})});
    cases.push_back({name, centred, false});
  }
  if (Registered("LineTransition"))
    cases.push_back(
        {"LineTransition", {{"Normal", EncodePoint({0, 0})}, {"FuzzyAmount", 0}}, true});
  for (const TCase& c : cases)
    for (double progress : {0.0, 37.0, 50.0, 100.0}) {
      SCOPED_TRACE(c.Name + " at Progress " + std::to_string(int(progress)));
      TValues values = c.Values;
      values.push_back({"Progress", progress});
      const TfxRunResult r = RunFilter(c.Name, Solid(n, n, kRed), values, &target);
      ASSERT_TRUE(r.Produced);
      for (int y = c.Whole ? 0 : 20; y <= (c.Whole ? n - 1 : 20); ++y)
        for (int x = c.Whole ? 0 : 20; x <= (c.Whole ? n - 1 : 20); ++x) {
          const uint32_t px = r.Picture.At(x, y);
          ASSERT_EQ(Channel(px, 3), 255) << x << "," << y << ": " << std::hex << px;
          ASSERT_EQ(Channel(px, 1), 0) << x << "," << y << ": " << std::hex << px;
          ASSERT_NEAR(Channel(px, 2) + Channel(px, 0), 255, 1)
              << x << "," << y << ": " << std::hex << px;
        }
    }
}

// The noise picture is made once, however many noise transitions run.
TEST_P(TransitionDevices, NoiseLoadsOncePerDevice) {
  FX_USE_DEVICE_OR_SKIP(GetParam());
  const std::set<std::string> noiseUsers = {
      "BloodTransition",   "CrumbleTransition", "DisolveTransition",       "DropTransition",
      "WiggleTransition",  "ShapeTransition",   "RotateCrumbleTransition", "WaterTransition"};
  const TfxTestBitmap input = StructuredPicture(16, 16);
  TfxTestBitmap target = OtherStructuredPicture(16, 16);
  int users = 0;
  for (int round = 0; round < 2; ++round)
    for (const std::string& name : Transitions()) {
      auto filter = CreateFilterByName(name);
      auto* shader = dynamic_cast<TfxShaderFilter*>(filter.get());
      ASSERT_NE(shader, nullptr);
      EXPECT_EQ(shader->NeedInternalSecondTex(), noiseUsers.count(name) ? "clouds" : "") << name;
      if (round == 0 && noiseUsers.count(name)) ++users;
      EXPECT_TRUE(RunFilter(name, input, {{"Progress", 50}}, &target).Produced);
    }
  EXPECT_GE(users, 4);
  int loads = -1;
  if (auto* gl = dynamic_cast<TfxShaderDeviceGL*>(ShaderDevice.get())) loads = gl->InternalLoads();
  if (auto* cpu = dynamic_cast<TfxShaderDeviceCPU*>(ShaderDevice.get()))
    loads = cpu->InternalLoads();
  EXPECT_EQ(loads, 1);
}

// The OpenGL programs and the CPU kernels agree inside the transitions, where
// the ends and the defaults do not look.
TEST(TransitionParity, OpenGLMatchesCPUMidway) {
  if (!UseDevice("gl")) GTEST_SKIP() << "no gl device here";
  const TfxTestBitmap& input = Input();
  TfxTestBitmap target = OtherStructuredPicture(kW, kH);
  std::vector<std::pair<std::string, double>> runs;
  for (const std::string& name : Transitions())
    for (double progress : {25.0, 50.0, 75.0}) runs.push_back({name, progress});
  std::vector<TfxTestBitmap> gl;
  for (const auto& [name, progress] : runs)
    gl.push_back(RunFilter(name, input, {{"Progress", progress}}, &target).Picture);
  ASSERT_TRUE(UseDevice("cpu"));
  for (size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE(runs[i].first + " at Progress " + std::to_string(int(runs[i].second)));
    const TfxTestBitmap cpu =
        RunFilter(runs[i].first, input, {{"Progress", runs[i].second}}, &target).Picture;
    const TfxDiff d = ComparePictures(gl[i], cpu, kTol);
    // A threshold (noise against Progress, the darkest neighbour) may flip a
    // pixel lying right on it, as the two devices filter with other precision.
    EXPECT_LE(d.ShareOver, 0.003) << d.Worst;
  }
}
}  // namespace
