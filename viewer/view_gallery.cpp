/*
 * Describes the viewer's effect gallery and applies pointer-move or automatic-tick changes to the
 * chosen effect through a TEffectHost. A gallery index selects a caption and a component name. The
 * component name, minus its "Effect1" suffix, selects a list of move steps. ChooseGalleryEntry
 * turns every listed component off and then turns the chosen one on. ApplyMoveRow then walks that
 * component's steps in order, drawing random numbers from one TRandom. The order of the draws is
 * fixed by each row's order, so a seeded TRandom reproduces the same values.
 */
#include "viewer/view_gallery.h"

#include <chrono>
#include <cstring>
#include <map>

namespace {

// Captions as the user sees them; several repeat (a filter and a transition of
// the same name), so the index selects, never the caption.
const TGalleryEntry kGallery[kGalleryCount] = {
    {"Nenhum", nullptr},
    {"AffineTransform", "AffineTransformEffect1"},
    {"BandedSwirl", "BandedSwirlEffect1"},
    {"Bands", "BandsEffect1"},
    {"Bloom", "BloomEffect1"},
    {"BoxBlur", "BoxBlurEffect1"},
    {"ColorKeyAlpha", "ColorKeyAlphaEffect1"},
    {"Contrast", "ContrastEffect1"},
    {"Crop", "CropEffect1"},
    {"DirectionalBlur", "DirectionalBlurEffect1"},
    {"Emboss", "EmbossEffect1"},
    {"Fill", "FillEffect1"},
    {"FillRGB", "FillRGBEffect1"},
    {"GaussianBlur", "GaussianBlurEffect1"},
    {"Gloom", "GloomEffect1"},
    {"HueAdjust", "HueAdjustEffect1"},
    {"Invert", "InvertEffect1"},
    {"Magnify", "MagnifyEffect1"},
    {"MaskToAlpha", "MaskToAlphaEffect1"},
    {"Monochrome", "MonochromeEffect1"},
    {"NormalBlend", "NormalBlendEffect1"},
    {"PaperSketch", "PaperSketchEffect1"},
    {"PencilStroke", "PencilStrokeEffect1"},
    {"PerspectiveTransform", "PerspectiveTransformEffect1"},
    {"Pinch", "PinchEffect1"},
    {"Pixellate", "PixellateEffect1"},
    {"RadialBlur", "RadialBlurEffect1"},
    {"Ripple", "RippleEffect1"},
    {"Sepia", "SepiaEffect1"},
    {"Sharpen ", "SharpenEffect1"},
    {"SmoothMagnify", "SmoothMagnifyEffect1"},
    {"Swirl", "SwirlEffect1"},
    {"Tiler", "TilerEffect1"},
    {"Toon", "ToonEffect1"},
    {"Wave", "WaveEffect1"},
    {"Wrap", "WrapEffect1"},
    {"Wiggle", "WiggleTransitionEffect1"},
    {"BandedSwirlTransition", "BandedSwirlTransitionEffect1"},
    {"Blind", "BlindTransitionEffect1"},
    {"Blood", "BloodTransitionEffect1"},
    {"Blur", "BlurTransitionEffect1"},
    {"Bright", "BrightTransitionEffect1"},
    {"Circle", "CircleTransitionEffect1"},
    {"Crumble", "CrumbleTransitionEffect1"},
    {"Disolve", "DisolveTransitionEffect1"},
    {"Drop", "DropTransitionEffect1"},
    {"Fade", "FadeTransitionEffect1"},
    {"Line", "LineTransitionEffect1"},
    {"Magnify", "MagnifyTransitionEffect1"},
    {"Pixellate", "PixellateTransitionEffect1"},
    {"Ripple", "RippleTransitionEffect1"},
    {"Rotate Crumble", "RotateCrumbleTransitionEffect1"},
    {"Saturate", "SaturateTransitionEffect1"},
    {"Shape", "ShapeTransitionEffect1"},
    {"Slide", "SlideTransitionEffect1"},
    {"Swirl", "SwirlTransitionEffect1"},
    {"Water", "WaterTransitionEffect1"},
    {"Wave", "WaveTransitionEffect1"},
};

// The fill colour both fill components store: opaque red 32, green 48, blue 64.
constexpr double kFillColor = 0xFF203040u;

// ---------------------------------------------------------------------------
// Move rows, one list of steps per effect (the gallery component's name
// without "Effect1"), applied in order.

enum TStepKind {
  // Each kind says which TMoveStep fields it reads: skRandom, skTenth and skRandomPoint use N as
  // the bound of R, skFixed uses Value, and skAnimate uses Value, Seconds and Delay.
  skEnable,       // Enabled := true
  skCentre,       // point := P
  skFixed,        // float := Value
  skRandom,       // float := R(N)
  skTenth,        // float := R(N)/10
  skRandomPoint,  // point := (R(N), R(N)), X drawn first
  skTarget,       // Target := the displayed picture
  skAnimate,      // animate float to Value over Seconds after Delay
  skHue,          // the hue rule
};

// One step of a move row; Property names the component property it writes, and is unused by
// skEnable and skTarget.
struct TMoveStep {
  TStepKind Kind;
  const char* Property = nullptr;
  // Exclusive upper bound handed to TRandom::R, so N = 20 yields 0..19.
  int N = 0;
  float Value = 0;
  double Seconds = 0;
  double Delay = 0;
};

// These helpers fill the aggregate in field order (Kind, Property, N, Value, Seconds, Delay), so
// each sets only the fields its kind reads and leaves the rest zero.
TMoveStep Centre(const char* p = "Center") { return {skCentre, p}; }
TMoveStep Fixed(const char* p, float v) { return {skFixed, p, 0, v}; }
TMoveStep Rnd(const char* p, int n) { return {skRandom, p, n}; }
TMoveStep Tenth(const char* p, int n) { return {skTenth, p, n}; }
// Delay defaults to 0, so the animation starts at once unless a later step must wait for an
// earlier one, as in the Ripple row.
TMoveStep Animate(const char* p, float to, double seconds, double delay = 0) {
  return {skAnimate, p, 0, to, seconds, delay};
}

// Every transition row ends with the picture as its own target and a random progress.
std::vector<TMoveStep> Transition(std::vector<TMoveStep> first = {}) {
  // The target and progress steps come after any extra steps passed in, so the Slide row sets its
  // point before the picture becomes its target.
  first.push_back({skTarget, "Target"});
  // R(100) gives a whole-number progress of 0..99.
  first.push_back(Rnd("Progress", 100));
  return first;
}

// Built once on first call and keyed by the component name without "Effect1". Gallery components
// missing here, such as Crop, Fill or Invert, get no row, so a move leaves them unchanged. In the
// Ripple row, Phase is set to 0 first because the animation runs from the current value, so Phase
// always sweeps 0 to 20 over one second. Amplitude rises to 0.1 in 0.5 s, and its second animation
// waits 0.5 s so it starts as the rise ends.
const std::map<std::string, std::vector<TMoveStep>>& MoveRows() {
  static const std::map<std::string, std::vector<TMoveStep>> rows = {
      {"AffineTransform", {Centre(), Rnd("Rotation", 180)}},
      {"BandedSwirl", {Centre(), Rnd("Bands", 20), Rnd("Strength", 70), Tenth("AspectRatio", 20)}},
      {"Bands", {Rnd("BandDensity", 150), Tenth("BandIntensity", 10)}},
      {"Bloom",
       {Tenth("BloomIntensity", 10), Tenth("BaseIntensity", 10), Tenth("BloomSaturation", 10),
        Tenth("BaseSaturation", 10)}},
      {"BoxBlur", {Rnd("BlurAmount", 10)}},
      {"ColorKeyAlpha", {Tenth("ColorKey", 10)}},
      {"Contrast", {Tenth("Brightness", 10), Tenth("Contrast", 20)}},
      {"DirectionalBlur", {Tenth("BlurAmount", 10)}},
      {"Emboss", {Tenth("Amount", 10)}},
      {"GaussianBlur", {Rnd("BlurAmount", 10)}},
      {"Gloom", {Tenth("GloomIntensity", 10)}},
      {"HueAdjust", {{skHue, "Hue"}}},
      {"Magnify", {Centre()}},
      {"PaperSketch", {Rnd("BrushSize", 10)}},
      {"PencilStroke", {Rnd("BrushSize", 19)}},
      {"Pinch", {Centre(), Tenth("Radius", 10)}},
      {"Pixellate", {Rnd("BlockCount", 1000)}},
      {"RadialBlur", {Tenth("BlurAmount", 100)}},
      {"Ripple",
       {Centre(), Fixed("Phase", 0), Animate("Phase", 20, 1.0), Animate("Amplitude", 0.1f, 0.5),
        Animate("Amplitude", 0, 0.5, 0.5)}},
      {"Sepia", {Tenth("Amount", 10)}},
      {"Sharpen", {Tenth("Amount", 20)}},
      {"SmoothMagnify", {{skEnable}, Centre()}},
      {"Swirl", {Tenth("Strength", 10)}},
      {"Tiler", {Rnd("VerticalTileCount", 20), Rnd("HorizontalTileCount", 20)}},
      {"Toon", {Rnd("Levels", 15)}},
      {"Wave", {Rnd("WaveSize", 256)}},
      {"Wrap", {Tenth("RightEnd", 10)}},
      {"WiggleTransition", Transition()},
      {"BandedSwirlTransition", Transition({Centre()})},
      {"BlindTransition", Transition()},
      {"BloodTransition", Transition()},
      {"BlurTransition", Transition()},
      {"BrightTransition", Transition()},
      {"CircleTransition", Transition({Centre()})},
      {"CrumbleTransition", Transition()},
      {"DisolveTransition", Transition()},
      {"DropTransition", Transition()},
      {"FadeTransition", Transition()},
      {"LineTransition", Transition()},
      {"MagnifyTransition", Transition({Centre()})},
      {"PixellateTransition", Transition()},
      {"RippleTransition", Transition()},
      {"RotateCrumbleTransition", Transition()},
      {"SaturateTransition", Transition()},
      {"ShapeTransition", Transition()},
      {"SlideTransition", Transition({{skRandomPoint, "SlideAmount", 65535}})},
      {"SwirlTransition", Transition({Rnd("Strength", 70)})},
      {"WaterTransition", Transition({Tenth("RandomSeed", 10)})},
      {"WaveTransition", Transition()},
  };
  // Returned by reference; the map outlives every caller, so MoveRowOf can keep pointers into it.
  return rows;
}

// Turns a draw into tenths: R(10) yields 0..9, which gives 0.0..0.9, and Tenth("AspectRatio", 20)
// gives 0.0..1.9.
float TenthOf(int r) { return float(double(r) / 10.0); }

// Only the HueAdjust row uses this. On a pointer move it flips the sign of the hue on each call: a
// current value of 0.4 becomes a negative tenth such as -0.7, and the next move draws a positive
// tenth again.
void ApplyHue(const std::string& comp, const char* prop, bool automatic, TRandom& random,
              TEffectHost& host) {
  if (automatic) {
    // A full sweep after each tick that draws this entry.
    host.SetFloat(comp, prop, -1);
    // The animation starts from the -1 just stored, so each tick sweeps the full -1..1 over one
    // second.
    host.AnimateFloat(comp, prop, 1, 1.0, 0);
  } else if (host.GetFloat(comp, prop) >= 0) {
    // R(10) is drawn only in these two branches, so the automatic path uses no random number for
    // the hue.
    host.SetFloat(comp, prop, -TenthOf(random.R(10)));
  } else {
    host.SetFloat(comp, prop, TenthOf(random.R(10)));
  }
}

}  // namespace

// Bounds-checked lookup; -1 or 58 give nullptr rather than reading outside the table.
const TGalleryEntry* GalleryEntry(int index) {
  return index >= 0 && index < kGalleryCount ? &kGallery[index] : nullptr;
}

// Entry 0 yields nullptr because its Component is null, and so does any out-of-range index.
// Callers treat that as "no component".
const char* GalleryComponent(int index) {
  const TGalleryEntry* e = GalleryEntry(index);
  return e ? e->Component : nullptr;
}

// Built once and returned by reference. ChooseGalleryEntry disables every name here, so a
// component missing from this list would stay on when another entry is chosen. Records with an
// empty Stored list keep all of their class defaults.
const std::vector<TEffectComponentRec>& EffectComponents() {
  // Child order of the displayed picture, as the window description lists them.
  static const std::vector<TEffectComponentRec> list = {
      {"BlurTransitionEffect1", "TvxBlurTransitionEffect", {{"Progress", 30}}},
      {"AffineTransformEffect1", "TvxAffineTransformEffect", {{"Scale", 1}}},
      {"BandedSwirlEffect1",
       "TvxBandedSwirlEffect",
       {{"Bands", 10}, {"Strength", 30}, {"AspectRatio", 1.5}}},
      {"BandedSwirlTransitionEffect1",
       "TvxBandedSwirlTransitionEffect",
       {{"Progress", 30}, {"Strength", 1}, {"Frequency", 20}}},
      {"BandsEffect1", "TvxBandsEffect", {{"BandDensity", 65}, {"BandIntensity", 0.2f}}},
      {"BlindTransitionEffect1",
       "TvxBlindTransitionEffect",
       {{"Progress", 30}, {"NumberOfBlinds", 5}}},
      {"BloodTransitionEffect1",
       "TvxBloodTransitionEffect",
       {{"Progress", 30}, {"RandomSeed", 0.3f}}},
      {"BloomEffect1",
       "TvxBloomEffect",
       {{"BloomIntensity", 1},
        {"BaseIntensity", 0.5},
        {"BloomSaturation", 1},
        {"BaseSaturation", 0.5}}},
      {"BoxBlurEffect1", "TvxBoxBlurEffect", {{"BlurAmount", 1}}},
      {"BrightTransitionEffect1", "TvxBrightTransitionEffect", {{"Progress", 30}}},
      {"CircleTransitionEffect1",
       "TvxCircleTransitionEffect",
       {{"Progress", 30}, {"FuzzyAmount", 0.1f}, {"Size", 1}}},
      {"ColorKeyAlphaEffect1", "TvxColorKeyAlphaEffect", {{"Tolerance", 0.3f}}},
      {"ContrastEffect1", "TvxContrastEffect", {{"Contrast", 1.5}}},
      {"CropEffect1", "TvxCropEffect", {}},
      {"CrumbleTransitionEffect1", "TvxCrumbleTransitionEffect", {{"Progress", 30}}},
      {"DirectionalBlurEffect1", "TvxDirectionalBlurEffect", {{"BlurAmount", 1}}},
      {"DisolveTransitionEffect1", "TvxDisolveTransitionEffect", {{"Progress", 30}}},
      {"DropTransitionEffect1", "TvxDropTransitionEffect", {{"Progress", 30}}},
      {"EmbossEffect1", "TvxEmbossEffect", {{"Amount", 0.5}, {"Width", 3}}},
      {"FadeTransitionEffect1", "TvxFadeTransitionEffect", {{"Progress", 30}}},
      {"FillEffect1", "TvxFillEffect", {{"Color", kFillColor}}},
      {"FillRGBEffect1", "TvxFillRGBEffect", {{"Color", kFillColor}}},
      {"GaussianBlurEffect1", "TvxGaussianBlurEffect", {{"BlurAmount", 1}}},
      {"GloomEffect1",
       "TvxGloomEffect",
       {{"GloomIntensity", 1},
        {"BaseIntensity", 0.5},
        {"GloomSaturation", 1},
        {"BaseSaturation", 0.5}}},
      {"HueAdjustEffect1", "TvxHueAdjustEffect", {}},
      {"InvertEffect1", "TvxInvertEffect", {}},
      {"LineTransitionEffect1",
       "TvxLineTransitionEffect",
       {{"Progress", 30}, {"FuzzyAmount", 0.1f}}},
      {"MagnifyEffect1",
       "TvxMagnifyEffect",
       {{"Radius", 0.25}, {"Magnification", 2}, {"AspectRatio", 1.5}}},
      {"MagnifyTransitionEffect1", "TvxMagnifyTransitionEffect", {{"Progress", 30}}},
      {"MaskToAlphaEffect1", "TvxMaskToAlphaEffect", {}},
      {"MonochromeEffect1", "TvxMonochromeEffect", {}},
      {"NormalBlendEffect1", "TvxNormalBlendEffect", {}},
      {"PaperSketchEffect1", "TvxPaperSketchEffect", {{"BrushSize", 3}}},
      {"PencilStrokeEffect1", "TvxPencilStrokeEffect", {{"BrushSize", 5}}},
      {"PerspectiveTransformEffect1", "TvxPerspectiveTransformEffect", {}},
      {"PinchEffect1",
       "TvxPinchEffect",
       {{"Radius", 0.25}, {"Strength", 10}, {"AspectRatio", 1.5}}},
      {"PixellateEffect1", "TvxPixellateEffect", {{"BlockCount", 25}}},
      {"PixellateTransitionEffect1", "TvxPixellateTransitionEffect", {{"Progress", 30}}},
      {"RadialBlurEffect1", "TvxRadialBlurEffect", {{"BlurAmount", 1}}},
      {"RippleEffect1",
       "TvxRippleEffect",
       {{"Amplitude", 0.1f}, {"Frequency", 70}, {"AspectRatio", 1.5}}},
      {"RippleTransitionEffect1", "TvxRippleTransitionEffect", {{"Progress", 30}}},
      {"RotateCrumbleTransitionEffect1", "TvxRotateCrumbleTransitionEffect", {{"Progress", 30}}},
      {"SaturateTransitionEffect1", "TvxSaturateTransitionEffect", {{"Progress", 30}}},
      {"SepiaEffect1", "TvxSepiaEffect", {{"Amount", 0.5}}},
      {"ShapeTransitionEffect1", "TvxShapeTransitionEffect", {{"Progress", 30}}},
      {"SharpenEffect1", "TvxSharpenEffect", {{"Amount", 1}}},
      {"SlideTransitionEffect1", "TvxSlideTransitionEffect", {{"Progress", 30}}},
      {"SmoothMagnifyEffect1",
       "TvxSmoothMagnifyEffect",
       {{"InnerRadius", 0.2f}, {"OuterRadius", 0.4f}, {"Magnification", 2}, {"AspectRatio", 1.5}}},
      {"SwirlEffect1", "TvxSwirlEffect", {{"Strength", 10}, {"AspectRatio", 1.5}}},
      {"SwirlTransitionEffect1", "TvxSwirlTransitionEffect", {{"Progress", 30}, {"Strength", 30}}},
      {"TilerEffect1", "TvxTilerEffect", {{"VerticalTileCount", 4}, {"HorizontalTileCount", 3}}},
      {"ToonEffect1", "TvxToonEffect", {{"Levels", 5}}},
      {"WaterTransitionEffect1",
       "TvxWaterTransitionEffect",
       {{"Progress", 30}, {"RandomSeed", 0.3f}}},
      {"WaveEffect1", "TvxWaveEffect", {{"WaveSize", 64}}},
      {"WaveTransitionEffect1", "TvxWaveTransitionEffect", {{"Progress", 30}}},
      {"WiggleTransitionEffect1", "TvxWiggleTransitionEffect", {{"Progress", 30}}},
      {"WrapEffect1",
       "TvxWrapEffect",
       {{"LeftControl1", 0.25},
        {"LeftControl2", 0.25},
        {"RightStart", 1},
        {"RightControl1", 0.75},
        {"RightControl2", 0.75},
        {"RightEnd", 1}}},
  };
  return list;
}

// Seeds from the system clock's tick count, so each window gets a different sequence. Tests use
// the explicit-seed constructor instead.
TRandom::TRandom()
    : FEngine(uint64_t(std::chrono::system_clock::now().time_since_epoch().count())) {}

int TRandom::R(int n) {
  // A bound of 1 or less returns 0 without drawing, so the engine does not advance and later draws
  // are unchanged.
  if (n <= 1) return 0;
  // Inclusive range 0..n-1, so R(100) is uniform over 0..99.
  return std::uniform_int_distribution<int>(0, n - 1)(FEngine);
}

// Shifts the pointer by a fixed offset: a pointer at (450, 200) gives the centre (50, 50).
TfxPoint PointerCentre(float x, float y) { return MakePoint(x - 400, y - 150); }

void ChooseGalleryEntry(int index, TEffectHost& host) {
  // Everything goes off first, so at most one component is on afterwards; index 0 or an
  // out-of-range index leaves all of them off.
  for (const TEffectComponentRec& c : EffectComponents()) host.SetEnabled(c.Name, false);
  if (const char* comp = GalleryComponent(index)) host.SetEnabled(comp, true);
}

namespace {
// Finds the row by stripping the seven characters of "Effect1" from the component name, so
// "WiggleTransitionEffect1" looks up "WiggleTransition". This keeps the filter "Magnify" and the
// transition "MagnifyTransition" apart even though their captions repeat.
const std::vector<TMoveStep>* MoveRowOf(int index) {
  const char* comp = GalleryComponent(index);
  if (!comp) return nullptr;
  const std::string name(comp);
  const auto it = MoveRows().find(name.substr(0, name.size() - std::strlen("Effect1")));
  return it == MoveRows().end() ? nullptr : &it->second;
}
}  // namespace

// The result is nullptr for "Nenhum", for out-of-range indexes and for components without a row.
bool HasMoveRow(int index) { return MoveRowOf(index) != nullptr; }

void ApplyMoveRow(int index, TfxPoint centre, bool automatic, TRandom& random, TEffectHost& host) {
  const std::vector<TMoveStep>* row = MoveRowOf(index);
  if (!row) return;
  // Copied into a std::string once, so every host call in the loop receives the same name.
  const std::string comp = GalleryComponent(index);
  for (const TMoveStep& s : *row) {
    switch (s.Kind) {
      case skEnable:
        host.SetEnabled(comp, true);
        break;
      case skCentre:
        host.SetPoint(comp, s.Property, centre);
        break;
      case skFixed:
        host.SetFloat(comp, s.Property, s.Value);
        break;
      case skRandom:
        host.SetFloat(comp, s.Property, float(random.R(s.N)));
        break;
      case skTenth:
        host.SetFloat(comp, s.Property, TenthOf(random.R(s.N)));
        break;
      // X is drawn before Y, which fixes which draw lands on which axis for a seeded generator:
      // the draws 100 and 200 give the point (100, 200).
      case skRandomPoint: {
        const float x = float(random.R(s.N));
        const float y = float(random.R(s.N));
        host.SetPoint(comp, s.Property, MakePoint(x, y));
        break;
      }
      case skTarget:
        host.SetTargetToPicture(comp);
        break;
      case skAnimate:
        host.AnimateFloat(comp, s.Property, s.Value, s.Seconds, s.Delay);
        break;
      case skHue:
        // Only this step reads automatic; every other step behaves the same on a pointer move and
        // on a tick.
        ApplyHue(comp, s.Property, automatic, random, host);
        break;
    }
  }
}
