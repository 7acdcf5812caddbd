#include "viewer/view_gallery.h"

#include <chrono>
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
// Move rows, one list of steps per gallery index, applied in order.

enum TStepKind {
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

struct TMoveStep {
  TStepKind Kind;
  const char* Property = nullptr;
  int N = 0;
  float Value = 0;
  double Seconds = 0;
  double Delay = 0;
};

TMoveStep Centre(const char* p = "Center") { return {skCentre, p}; }
TMoveStep Fixed(const char* p, float v) { return {skFixed, p, 0, v}; }
TMoveStep Rnd(const char* p, int n) { return {skRandom, p, n}; }
TMoveStep Tenth(const char* p, int n) { return {skTenth, p, n}; }
TMoveStep Animate(const char* p, float to, double seconds, double delay = 0) {
  return {skAnimate, p, 0, to, seconds, delay};
}

// Every transition row ends with the picture as its own target and a random progress.
std::vector<TMoveStep> Transition(std::vector<TMoveStep> first = {}) {
  first.push_back({skTarget, "Target"});
  first.push_back(Rnd("Progress", 100));
  return first;
}

const std::map<int, std::vector<TMoveStep>>& MoveRows() {
  static const std::map<int, std::vector<TMoveStep>> rows = {
      {1, {Centre(), Rnd("Rotation", 180)}},
      {2, {Centre(), Rnd("Bands", 20), Rnd("Strength", 70), Tenth("AspectRatio", 20)}},
      {3, {Rnd("BandDensity", 150), Tenth("BandIntensity", 10)}},
      {4,
       {Tenth("BloomIntensity", 10), Tenth("BaseIntensity", 10), Tenth("BloomSaturation", 10),
        Tenth("BaseSaturation", 10)}},
      {5, {Rnd("BlurAmount", 10)}},
      {6, {Tenth("ColorKey", 10)}},
      {7, {Tenth("Brightness", 10), Tenth("Contrast", 20)}},
      {9, {Tenth("BlurAmount", 10)}},
      {10, {Tenth("Amount", 10)}},
      {13, {Rnd("BlurAmount", 10)}},
      {14, {Tenth("GloomIntensity", 10)}},
      {15, {{skHue, "Hue"}}},
      {17, {Centre()}},
      {21, {Rnd("BrushSize", 10)}},
      {22, {Rnd("BrushSize", 19)}},
      {24, {Centre(), Tenth("Radius", 10)}},
      {25, {Rnd("BlockCount", 1000)}},
      {26, {Tenth("BlurAmount", 100)}},
      {27,
       {Centre(), Fixed("Phase", 0), Animate("Phase", 20, 1.0), Animate("Amplitude", 0.1f, 0.5),
        Animate("Amplitude", 0, 0.5, 0.5)}},
      {28, {Tenth("Amount", 10)}},
      {29, {Tenth("Amount", 20)}},
      {30, {{skEnable}, Centre()}},
      {31, {Tenth("Strength", 10)}},
      {32, {Rnd("VerticalTileCount", 20), Rnd("HorizontalTileCount", 20)}},
      {33, {Rnd("Levels", 15)}},
      {34, {Rnd("WaveSize", 256)}},
      {35, {Tenth("RightEnd", 10)}},
      {36, Transition()},
      {37, Transition({Centre()})},
      {38, Transition()},
      {39, Transition()},
      {40, Transition()},
      {41, Transition()},
      {42, Transition({Centre()})},
      {43, Transition()},
      {44, Transition()},
      {45, Transition()},
      {46, Transition()},
      {47, Transition()},
      {48, Transition({Centre()})},
      {49, Transition()},
      {50, Transition()},
      {51, Transition()},
      {52, Transition()},
      {53, Transition()},
      {54, Transition({{skRandomPoint, "SlideAmount", 65535}})},
      {55, Transition({Rnd("Strength", 70)})},
      {56, Transition({Tenth("RandomSeed", 10)})},
      {57, Transition()},
  };
  return rows;
}

float TenthOf(int r) { return float(double(r) / 10.0); }

void ApplyHue(const std::string& comp, const char* prop, bool automatic, TRandom& random,
              TEffectHost& host) {
  if (automatic) {
    // A full sweep after each tick that draws this entry.
    host.SetFloat(comp, prop, -1);
    host.AnimateFloat(comp, prop, 1, 1.0, 0);
  } else if (host.GetFloat(comp, prop) >= 0) {
    host.SetFloat(comp, prop, -TenthOf(random.R(10)));
  } else {
    host.SetFloat(comp, prop, TenthOf(random.R(10)));
  }
}

}  // namespace

const TGalleryEntry* GalleryEntry(int index) {
  return index >= 0 && index < kGalleryCount ? &kGallery[index] : nullptr;
}

const char* GalleryComponent(int index) {
  const TGalleryEntry* e = GalleryEntry(index);
  return e ? e->Component : nullptr;
}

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
      {"RotateCrumbleTransitionEffect1",
       "TvxRotateCrumbleTransitionEffect",
       {{"Progress", 30}}},
      {"SaturateTransitionEffect1", "TvxSaturateTransitionEffect", {{"Progress", 30}}},
      {"SepiaEffect1", "TvxSepiaEffect", {{"Amount", 0.5}}},
      {"ShapeTransitionEffect1", "TvxShapeTransitionEffect", {{"Progress", 30}}},
      {"SharpenEffect1", "TvxSharpenEffect", {{"Amount", 1}}},
      {"SlideTransitionEffect1", "TvxSlideTransitionEffect", {{"Progress", 30}}},
      {"SmoothMagnifyEffect1",
       "TvxSmoothMagnifyEffect",
       {{"InnerRadius", 0.2f}, {"OuterRadius", 0.4f}, {"Magnification", 2}, {"AspectRatio", 1.5}}},
      {"SwirlEffect1", "TvxSwirlEffect", {{"Strength", 10}, {"AspectRatio", 1.5}}},
      {"SwirlTransitionEffect1",
       "TvxSwirlTransitionEffect",
       {{"Progress", 30}, {"Strength", 30}}},
      {"TilerEffect1",
       "TvxTilerEffect",
       {{"VerticalTileCount", 4}, {"HorizontalTileCount", 3}}},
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

TRandom::TRandom()
    : FEngine(uint64_t(std::chrono::system_clock::now().time_since_epoch().count())) {}

int TRandom::R(int n) {
  if (n <= 1) return 0;
  return std::uniform_int_distribution<int>(0, n - 1)(FEngine);
}

TfxPoint PointerCentre(float x, float y) { return MakePoint(x - 400, y - 150); }

void ChooseGalleryEntry(int index, TEffectHost& host) {
  for (const TEffectComponentRec& c : EffectComponents()) host.SetEnabled(c.Name, false);
  if (const char* comp = GalleryComponent(index)) host.SetEnabled(comp, true);
}

bool HasMoveRow(int index) { return MoveRows().count(index) != 0; }

void ApplyMoveRow(int index, TfxPoint centre, bool automatic, TRandom& random,
                  TEffectHost& host) {
  const auto it = MoveRows().find(index);
  if (it == MoveRows().end()) return;
  const std::string comp = GalleryComponent(index);
  for (const TMoveStep& s : it->second) {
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
        ApplyHue(comp, s.Property, automatic, random, host);
        break;
    }
  }
}
