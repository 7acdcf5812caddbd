/*
 * Gives the tests their pictures as premultiplied AARRGGBB words, built with Premul, and a way to
 * compare them channel by channel. EnsureCatalogue registers the test picture adapter and builds
 * the catalogue once per process; UseDevice and RegisteredFilterNames call it before anything
 * else. RunFilter takes a filter by name from input to output on whichever device is current,
 * ComparePictures measures how far two results differ, and ValueSetsFor derives labelled value
 * sets from a filter's descriptor alone.
 */
#include "support/fx_test_support.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

#include "shader/fx_devices.h"

const TfxTestBitmapAdapter TestBitmapAdapter;

// Each colour is scaled by alpha and rounded to nearest by the +127, e.g. v=200, a=128 gives
// 25727/255 = 100. With the default a=255 each value comes back unchanged.
uint32_t Premul(int r, int g, int b, int a) {
  auto m = [a](int v) { return uint32_t((v * a + 127) / 255); };
  return (uint32_t(a) << 24) | (m(r) << 16) | (m(g) << 8) | m(b);
}

// Red rises across the width and green down the height; max(1, w - 1) keeps a one-pixel-wide
// picture from dividing by zero. Blue is an 8x8 checker. From every 37th column a 3-pixel red bar
// starts. With softAlpha, alpha fades over the bottom quarter: for h=40 rows 31..39 fade, and row
// 39 gets 255 - 9*255/10 = 26.
TfxTestBitmap StructuredPicture(int w, int h, bool softAlpha) {
  TfxTestBitmap b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int r = x * 255 / std::max(1, w - 1);
      int g = y * 255 / std::max(1, h - 1);
      int bl = ((x / 8 + y / 8) % 2) ? 220 : 40;
      if (x % 37 < 3) r = 255, g = 0, bl = 0;  // thin hard bars
      int a = 255;
      if (softAlpha && y > h * 3 / 4) a = 255 - (y - h * 3 / 4) * 255 / std::max(1, h / 4);
      b.At(x, y) = Premul(r, g, bl, std::clamp(a, 0, 255));
    }
  return b;
}

// Rings 6 pixels wide around the centre alternate between two colours, green falls from 255 at the
// left edge to 0 at the right, and every pixel is opaque.
TfxTestBitmap OtherStructuredPicture(int w, int h) {
  TfxTestBitmap b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const double cx = x - w / 2.0, cy = y - h / 2.0;
      const int ring = int(std::sqrt(cx * cx + cy * cy) / 6) % 2;
      b.At(x, y) = Premul(ring ? 30 : 200, 255 - x * 255 / std::max(1, w - 1), ring ? 240 : 60);
    }
  return b;
}

// Function statics are set up once per process: the comma expression registers the adapter on the
// first call only, and the engine is built once after it.
void EnsureCatalogue() {
  static const bool adapter = (RegisterAdapter(&TestBitmapAdapter), true);
  // The catalogue alone: each test makes its device with UseDevice.
  static const TfxEngine engine;
  (void)adapter;
  (void)engine;
}

// The old device is released before the new one is made, so two devices never exist at once. The
// result is false when MakeShaderDevice returns null.
bool UseDevice(const std::string& kind) {
  EnsureCatalogue();
  ShaderDevice.reset();
  ShaderDevice = MakeShaderDevice(kind, 512, 512);
  return ShaderDevice != nullptr;
}

// The input is copied so the filter never writes into the caller's picture. The target is passed
// as given. Values are set after Input and Target. Produced is true only when Output decodes to a
// TfxTestBitmap. An unknown name records a test failure and returns Produced false.
TfxRunResult RunFilter(const std::string& name, const TfxTestBitmap& input,
                       const std::vector<std::pair<std::string, TfxVariant>>& values,
                       TfxTestBitmap* target) {
  TfxRunResult result;
  auto filter = CreateFilterByName(name);
  if (!filter) {
    ADD_FAILURE() << "no filter named " << name;
    return result;
  }
  TfxTestBitmap in = input;
  filter->SetValue("Input", EncodeObject(fxObject(&in)));
  if (target) filter->SetValue("Target", EncodeObject(fxObject(target)));
  for (const auto& [k, v] : values) filter->SetValue(k, v);
  TfxObject out = DecodeObject(filter->GetValue("Output"));
  if (auto* pic = out.As<TfxTestBitmap>()) {
    result.Produced = true;
    result.Picture = *pic;
  }
  return result;
}

// Pictures of different sizes count as wholly different. For each pixel the largest of its four
// channel differences is taken. Worst names the first pixel that reaches the largest difference,
// since ties do not replace it. An empty picture gives a share of 0.
TfxDiff ComparePictures(const TfxTestBitmap& a, const TfxTestBitmap& b, int tolerance) {
  TfxDiff d;
  if (a.W != b.W || a.H != b.H) {
    d.MaxChannel = 255;
    d.ShareOver = 1;
    d.Worst = "sizes differ";
    return d;
  }
  size_t over = 0;
  for (int y = 0; y < a.H; ++y)
    for (int x = 0; x < a.W; ++x) {
      int worst = 0;
      for (int c = 0; c < 4; ++c)
        worst = std::max(worst, std::abs(Channel(a.At(x, y), c) - Channel(b.At(x, y), c)));
      if (worst > tolerance) ++over;
      if (worst > d.MaxChannel) {
        d.MaxChannel = worst;
        std::ostringstream s;
        s << "at (" << x << "," << y << "): " << std::hex << a.At(x, y) << " vs " << b.At(x, y);
        d.Worst = s.str();
      }
    }
  d.ShareOver = a.Px.empty() ? 0 : double(over) / double(a.Px.size());
  return d;
}

// Names come in FilterRegistry's order.
std::vector<std::string> RegisteredFilterNames() {
  EnsureCatalogue();
  std::vector<std::string> names;
  for (const TfxFilterEntry& e : FilterRegistry()) names.push_back(e.Class->FilterAttr().Name);
  return names;
}

// "defaults" always comes first. A number set is added only when the filter has float values, each
// placed at min + where*(max - min). Points are in pixels: for a 100x40 input, "points outside" is
// (150, -10).
std::vector<TfxValueSet> ValueSetsFor(const TfxFilterRec& rec, int w, int h) {
  std::vector<TfxValueSet> sets{{"defaults", {}}};
  auto floats = [&](const char* label, double where) {
    TfxValueSet s{label, {}};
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
    TfxValueSet s{label, {}};
    for (const TfxValueRec& v : rec.Values)
      if (v.ValueType == feValuePoint) s.Values.push_back({v.Name, EncodePoint(p)});
    if (!s.Values.empty()) sets.push_back(s);
  }
  return sets;
}
