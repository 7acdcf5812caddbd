// Style and tile filters: the identities and small pictures that pin each
// formula, run on both devices. OpenGL-vs-CPU parity over the whole catalogue
// lives elsewhere.
#include <functional>
#include <optional>

#include "support/fx_test_support.h"

namespace {
using TValues = std::vector<std::pair<std::string, TfxVariant>>;
// Expected output pixel (x, y) for an input, or nothing where any value will do.
using TExpect = std::function<std::optional<uint32_t>(const TfxTestBitmap& in, int x, int y)>;

struct TStyleCase {
  const char* What;
  const char* Filter;
  TValues Values;
  std::function<TfxTestBitmap()> Input;
  TExpect Expect;
};

TfxTestBitmap Uniform(int w, int h, uint32_t px) { return TfxTestBitmap(w, h, px); }

// A picture of one colour with a single pixel of another at (x, y).
TfxTestBitmap Dot(int w, int h, uint32_t background, uint32_t dot, int x, int y) {
  TfxTestBitmap b(w, h, background);
  b.At(x, y) = dot;
  return b;
}

TExpect Same() {
  return [](const TfxTestBitmap& in, int x, int y) { return in.At(x, y); };
}
TExpect Everywhere(uint32_t px) {
  return [px](const TfxTestBitmap&, int, int) { return px; };
}
// The output shows input texel map(x, y).
TExpect Texel(std::function<std::pair<int, int>(int, int)> map) {
  return [map](const TfxTestBitmap& in, int x, int y) {
    auto [u, v] = map(x, y);
    return in.At(u, v);
  };
}

constexpr uint32_t kMidGrey = 0xFF808080u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kBlack = 0xFF000000u;

const std::vector<TStyleCase>& Cases() {
  static const std::vector<TStyleCase> cases = {
      // Pixellate: 5 blocks across 45 x 35 gives 9 x 7 blocks, each showing its
      // centre texel; one block shows the picture's centre.
      {"blocks per axis", "Pixellate", {{"BlockCount", 5}}, [] { return StructuredPicture(45, 35); },
       Texel([](int x, int y) { return std::pair{x / 9 * 9 + 4, y / 7 * 7 + 3}; })},
      {"one block", "Pixellate", {{"BlockCount", 1}}, [] { return StructuredPicture(45, 35); },
       Texel([](int, int) { return std::pair{22, 17}; })},
      // 1000 blocks over 250 pixels put every pixel centre on a block edge: it
      // belongs to the block on its right, whose centre is 1/8 pixel further on.
      {"pixel centres on block edges", "Pixellate", {{"BlockCount", 1000}},
       [] {
         TfxTestBitmap b(250, 4);
         for (int x = 0; x < b.W; ++x)
           for (int y = 0; y < b.H; ++y) b.At(x, y) = Premul(x % 3 * 120, 0, 0);
         return b;
       },
       [](const TfxTestBitmap& in, int x, int y) {
         const int r = (Channel(in.At(x, y), 2) * 7 + Channel(in.At((x + 1) % in.W, y), 2)) / 8;
         return Premul(r, 0, 0);
       }},

      // Emboss: mid grey, opaque, wherever the diagonal neighbours agree.
      {"amount 0", "Emboss", {{"Amount", 0}}, [] { return StructuredPicture(61, 47); },
       Everywhere(kMidGrey)},
      {"uniform translucent", "Emboss", {{"Amount", 1}},
       [] { return Uniform(20, 10, Premul(200, 90, 30, 128)); }, Everywhere(kMidGrey)},
      // Width 10 separates the samples by 1/100 of the picture, one pixel here:
      // the pixel up-left of the dot sees it ahead (+), the one down-right behind.
      {"direction and separation", "Emboss", {{"Amount", 1}, {"Width", 10}},
       [] { return Dot(100, 100, kBlack, kWhite, 50, 50); },
       [](const TfxTestBitmap&, int x, int y) {
         return x == 49 && y == 49 ? kWhite : x == 51 && y == 51 ? kBlack : kMidGrey;
       }},

      // Sharpen.
      {"amount 0", "Sharpen", {{"Amount", 0}}, [] { return StructuredPicture(61, 47); }, Same()},
      {"uniform", "Sharpen", {{"Amount", 2}}, [] { return Uniform(20, 10, Premul(200, 90, 30, 128)); },
       Same()},
      // 0.003 of 1000 pixels is 3: the pixel 3 down-right of the dot sees it behind
      // (its colour added), the one 3 up-left sees it ahead (subtracted).
      {"direction and separation", "Sharpen", {{"Amount", 0.5}},
       [] { return Dot(1000, 1000, Premul(100, 100, 100), Premul(200, 100, 100), 500, 500); },
       [](const TfxTestBitmap& in, int x, int y) -> uint32_t {
         if (x == 503 && y == 503) return Premul(150, 100, 100);
         if (x == 497 && y == 497) return Premul(50, 100, 100);
         return in.At(x, y);
       }},

      // Toon at 5 levels, on the straight colour: 0.99 drops to 0.8, 1 and
      // 0.2 (exactly on a level) stay, transparent stays transparent black.
      {"levels", "Toon", {{"Levels", 5}},
       [] {
         TfxTestBitmap b(3, 2);
         b.At(0, 0) = Premul(252, 255, 51);
         b.At(1, 0) = Premul(0, 0, 0, 0);
         b.At(2, 0) = 0x00FFFFFFu;  // not a valid premultiplied colour, still no alpha
         b.At(0, 1) = 0x80808080u;  // straight white at half alpha
         b.At(1, 1) = 0x80404040u;  // straight 0.5 at half alpha: level 0.4
         b.At(2, 1) = Premul(101, 153, 204);
         return b;
       },
       [](const TfxTestBitmap&, int x, int y) -> uint32_t {
         const uint32_t want[2][3] = {{0xFFCCFF33u, 0, 0}, {0x80808080u, 0x80333333u, 0xFF3399CCu}};
         return want[y][x];
       }},
      {"fractional levels count whole", "Toon", {{"Levels", 5.9}},
       [] { return Uniform(4, 4, Premul(252, 255, 51)); }, Everywhere(0xFFCCFF33u)},
      {"levels on 8-bit steps", "Toon", {{"Levels", 15}},
       [] {
         TfxTestBitmap b(97, 61);
         for (int y = 0; y < b.H; ++y)
           for (int x = 0; x < b.W; ++x)
             b.At(x, y) = Premul((x * 7 + y * 3) % 16 * 17, (x * 5 + y * 11) % 16 * 17, x % 16 * 17);
         return b;
       },
       Same()},

      // Sepia.
      {"amount 0", "Sepia", {{"Amount", 0}}, [] { return StructuredPicture(61, 47); }, Same()},
      {"white at amount 1", "Sepia", {{"Amount", 1}}, [] { return Uniform(8, 8, kWhite); },
       Everywhere(0xFFCC6633u)},

      // PaperSketch: a uniform picture gives its own grey (of the premultiplied
      // colour); with BrushSize 10 the neighbours lie one pixel away at 100
      // pixels, and a pixel brighter in red than they are turns white.
      {"uniform", "PaperSketch", {}, [] { return Uniform(20, 10, Premul(200, 100, 50, 128)); },
       Everywhere(0x803E3E3Eu)},
      {"bright pixel", "PaperSketch", {{"BrushSize", 10}},
       [] { return Dot(100, 100, Premul(51, 51, 51), Premul(255, 51, 51), 50, 50); },
       [](const TfxTestBitmap&, int x, int y) {
         return x == 50 && y == 50 ? kWhite : 0xFF333333u;
       }},
      // Along a smooth ramp the response is zero up to rounding: grey, not
      // speckled white. The wrap from the last column to the first is a real edge.
      {"ramp", "PaperSketch", {},
       [] {
         TfxTestBitmap b(120, 40);
         for (int y = 0; y < b.H; ++y)
           for (int x = 0; x < b.W; ++x) b.At(x, y) = Premul(2 * x, 80, 40);
         return b;
       },
       [](const TfxTestBitmap& in, int x, int) -> std::optional<uint32_t> {
         if (x < 2 || x > in.W - 3) return std::nullopt;
         const int grey = int(0.3 * 2 * x + 0.59 * 80 + 0.11 * 40 + 0.5);
         return 0xFF000000u | uint32_t(grey * 0x010101);
       }},

      // PencilStroke: white paper with the picture's alpha; at BrushSize 2 on 100
      // pixels the neighbours lie two pixels away, so the dark ring is there.
      {"uniform", "PencilStroke", {}, [] { return Uniform(20, 10, Premul(200, 100, 50, 128)); },
       Everywhere(0x80FFFFFFu)},
      {"red dot", "PencilStroke", {{"BrushSize", 2}},
       [] { return Dot(100, 100, kBlack, Premul(255, 0, 0), 50, 50); },
       [](const TfxTestBitmap&, int x, int y) {
         const int dx = std::abs(x - 50), dy = std::abs(y - 50);
         return (dx == 2 && dy == 0) || (dx == 0 && dy == 2) ? kBlack : kWhite;
       }},

      // Tiler.
      {"one tile", "Tiler", {{"VerticalTileCount", 1}, {"HorizontalTileCount", 1}},
       [] { return StructuredPicture(61, 47); }, Same()},
      {"one tile, full offsets wrap round", "Tiler",
       {{"VerticalTileCount", 1}, {"HorizontalTileCount", 1}, {"HorizontalOffset", 1},
        {"VerticalOffset", 1}},
       [] { return StructuredPicture(61, 47); }, Same()},
      // Three columns of 10 pixels over 30 show every third texel; the offsets
      // roll the content by half the width and a quarter of the height.
      {"columns and offsets", "Tiler",
       {{"VerticalTileCount", 1}, {"HorizontalTileCount", 3}, {"HorizontalOffset", 0.5},
        {"VerticalOffset", 0.25}},
       [] { return StructuredPicture(30, 8, false); },
       Texel([](int x, int y) { return std::pair{(3 * (x % 10) + 1 + 15) % 30, (y + 2) % 8}; })},
      {"no tiles: the colour at the offsets", "Tiler",
       {{"VerticalTileCount", 0}, {"HorizontalTileCount", 0}, {"HorizontalOffset", 0.25},
        {"VerticalOffset", 0.75}},
       [] { return StructuredPicture(10, 6, false); },
       Texel([](int, int) { return std::pair{2, 4}; })},
  };
  return cases;
}

class StyleFilters : public ::testing::TestWithParam<const char*> {};

TEST_P(StyleFilters, PinnedPictures) {
  FX_USE_DEVICE_OR_SKIP(GetParam());
  for (const TStyleCase& c : Cases()) {
    SCOPED_TRACE(std::string(c.Filter) + ": " + c.What);
    const TfxTestBitmap in = c.Input();
    TfxRunResult r = RunFilter(c.Filter, in, c.Values);
    ASSERT_TRUE(r.Produced);
    TfxTestBitmap want = r.Picture;
    for (int y = 0; y < in.H; ++y)
      for (int x = 0; x < in.W; ++x)
        if (auto px = c.Expect(in, x, y)) want.At(x, y) = *px;
    const TfxDiff d = ComparePictures(r.Picture, want, 1);
    EXPECT_LE(d.MaxChannel, 1) << d.Worst << " (output vs expected)";
  }
}

INSTANTIATE_TEST_SUITE_P(Devices, StyleFilters, ::testing::Values("gl", "cpu"));

TEST(StyleFilters, RegisteredInOrderUnderTheirCategories) {
  EnsureCatalogue();
  std::vector<std::string> style, tiles;
  for (const TfxFilterEntry& e : FilterRegistry()) {
    if (e.Category == "Style") style.push_back(e.Class->FilterAttr().Name);
    if (e.Category == "Tiles") tiles.push_back(e.Class->FilterAttr().Name);
  }
  EXPECT_EQ(style, (std::vector<std::string>{"Pixellate", "Emboss", "Sharpen", "Toon", "Sepia",
                                             "PaperSketch", "PencilStroke"}));
  EXPECT_EQ(tiles, std::vector<std::string>{"Tiler"});
}
}  // namespace
