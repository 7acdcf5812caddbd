// Shared test support: a plain in-memory picture with its adapter, structured
// test pictures, device set-up for both devices, and pixel comparison.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/fx_core.h"
#include "shader/fx_shader.h"

// A contiguous W x H picture of $AARRGGBB words.
struct TfxTestBitmap {
  int W = 0, H = 0;
  std::vector<uint32_t> Px;
  TfxTestBitmap() = default;
  TfxTestBitmap(int w, int h, uint32_t fill = 0) : W(w), H(h), Px(size_t(w) * size_t(h), fill) {}
  ~TfxTestBitmap() { ForgetObject(this); }
  uint32_t& At(int x, int y) { return Px[size_t(y) * size_t(W) + size_t(x)]; }
  uint32_t At(int x, int y) const { return Px[size_t(y) * size_t(W) + size_t(x)]; }
};

class TfxTestBitmapAdapter : public TfxAdapter {
 public:
  const char* ClassName() const override { return "TfxTestBitmapAdapter"; }
  bool Support(TfxObject obj) const override { return obj.Is<TfxTestBitmap>(); }
  TfxObject Create(int w, int h) const override { return fxObject(new TfxTestBitmap(w, h)); }
  void Destroy(TfxObject obj) const override { delete obj.As<TfxTestBitmap>(); }
  int GetWidth(TfxObject obj) const override { return obj.As<TfxTestBitmap>()->W; }
  int GetHeight(TfxObject obj) const override { return obj.As<TfxTestBitmap>()->H; }
  uint32_t* GetScanline(TfxObject obj, int y) const override {
    auto* b = obj.As<TfxTestBitmap>();
    return (y < 0 || y >= b->H) ? nullptr : &b->Px[size_t(y) * size_t(b->W)];
  }
  void SetSize(TfxObject obj, int w, int h) const override {
    auto* b = obj.As<TfxTestBitmap>();
    if (b->W == w && b->H == h) return;
    *b = TfxTestBitmap(w, h);
  }
};

extern const TfxTestBitmapAdapter TestBitmapAdapter;

// Premultiplied $AARRGGBB from straight 8-bit components.
uint32_t Premul(int r, int g, int b, int a = 255);

// Pictures with structure in every channel: gradients, a checker, soft alpha
// edges and a few hard colour bars, so both geometry and colour faults show.
TfxTestBitmap StructuredPicture(int w, int h, bool softAlpha = true);
TfxTestBitmap OtherStructuredPicture(int w, int h);  // a different one, for targets

// Registers the test adapter and the whole catalogue once per process.
void EnsureCatalogue();

// Makes ShaderDevice a fresh device of the given kind ("gl" or "cpu").
// Returns false when that kind cannot be made here (then the test skips).
bool UseDevice(const std::string& kind);

#define FX_USE_DEVICE_OR_SKIP(kind)                                      \
  do {                                                                   \
    if (!UseDevice(kind)) GTEST_SKIP() << "no " << (kind) << " device here"; \
  } while (0)

// Runs a filter by name on an input with values set, returning its output.
struct TfxRunResult {
  bool Produced = false;
  TfxTestBitmap Picture;
};
TfxRunResult RunFilter(const std::string& name, const TfxTestBitmap& input,
                       const std::vector<std::pair<std::string, TfxVariant>>& values = {},
                       TfxTestBitmap* target = nullptr);

// The registry names of every registered filter, in registry order.
std::vector<std::string> RegisteredFilterNames();

// Value sets derived from a filter's descriptor alone, for a w x h input: its
// defaults, every number at its minimum, quarter, midpoint and maximum, and its
// points at the centre, at a corner, outside and off centre of the picture.
struct TfxValueSet {
  std::string Label;
  std::vector<std::pair<std::string, TfxVariant>> Values;
};
std::vector<TfxValueSet> ValueSetsFor(const TfxFilterRec& rec, int w, int h);

// Differences between two pictures of the same size.
struct TfxDiff {
  int MaxChannel = 0;          // largest difference of one channel, 0..255
  double ShareOver = 0;        // share of pixels with any channel over the tolerance
  std::string Worst;           // where the largest difference is, for messages
};
TfxDiff ComparePictures(const TfxTestBitmap& a, const TfxTestBitmap& b, int tolerance);

// One channel of a pixel: 0 blue, 1 green, 2 red, 3 alpha.
inline int Channel(uint32_t px, int c) { return int((px >> (8 * c)) & 255u); }
