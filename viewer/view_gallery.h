// The effect gallery and what a pointer move or an automatic tick does to the
// chosen effect. Pure logic over a small host interface, so it runs and is
// tested without the scene.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/fx_core.h"

// ---------------------------------------------------------------------------
// Gallery: 58 entries; entry 0 ("Nenhum") enables no component.

constexpr int kGalleryCount = 58;
constexpr int kEffectCount = 57;
// The automatic mode draws from 0..kAutomaticDraw-1, so the last entry never comes up.
constexpr int kAutomaticDraw = 57;
// The gallery entry shown at start.
constexpr int kGalleryStartIndex = 30;

struct TGalleryEntry {
  const char* Caption;
  const char* Component;  // nullptr for "Nenhum"
};

// The entry of an index; nullptr outside 0..57.
const TGalleryEntry* GalleryEntry(int index);
// The component an index enables; nullptr for "Nenhum" and outside 0..57.
const char* GalleryComponent(int index);

// ---------------------------------------------------------------------------
// The 57 effect components of the displayed picture, in child order, with the
// property values the window stores for them (all other properties keep their
// class defaults).

struct TStoredValue {
  const char* Property;
  double Value;  // a float, or a colour as an unsigned 32-bit number
};

struct TEffectComponentRec {
  const char* Name;       // "SmoothMagnifyEffect1"
  const char* ClassName;  // "TvxSmoothMagnifyEffect"
  std::vector<TStoredValue> Stored;
};

const std::vector<TEffectComponentRec>& EffectComponents();

// ---------------------------------------------------------------------------
// R(n): a whole number uniform over 0..n-1. One generator per window, seeded
// from the clock unless a test gives a seed.

class TRandom {
 public:
  TRandom();
  explicit TRandom(uint64_t seed) : FEngine(seed) {}
  int R(int n);

 private:
  std::mt19937_64 FEngine;
};

// ---------------------------------------------------------------------------
// What the move rows need of the effect components. The window implements it
// over the scene's components; tests record the calls.

class TEffectHost {
 public:
  virtual ~TEffectHost() = default;
  virtual void SetEnabled(const std::string& component, bool enabled) = 0;
  virtual float GetFloat(const std::string& component, const std::string& property) = 0;
  virtual void SetFloat(const std::string& component, const std::string& property,
                        float value) = 0;
  virtual void SetPoint(const std::string& component, const std::string& property,
                        TfxPoint value) = 0;
  // Hands the displayed picture to the component as its "Target".
  virtual void SetTargetToPicture(const std::string& component) = 0;
  // A linear float animation from the property's current value, running on
  // after the call returns.
  virtual void AnimateFloat(const std::string& component, const std::string& property,
                            float to, double seconds, double delaySeconds) = 0;
};

// The centre given to the pointer-following effects for a pointer at (x, y)
// of the scene's client area.
TfxPoint PointerCentre(float x, float y);

// Choosing an entry: all components off, then the entry's component on.
void ChooseGalleryEntry(int index, TEffectHost& host);

// Applies the move row of a gallery index with centre P: the work of a pointer
// move without a drag, and of each automatic tick (automatic = true, which only
// changes the hue rule). Indexes without a row change nothing.
void ApplyMoveRow(int index, TfxPoint centre, bool automatic, TRandom& random,
                  TEffectHost& host);

// True when the index has a move row (so a move changes something).
bool HasMoveRow(int index);
