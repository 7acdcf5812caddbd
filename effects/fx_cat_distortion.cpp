/*
 * Builds the "Distortion" category's effect list of nine entries, each with one program from the
 * distortion kernels included here. Values that several entries share come from small helpers in
 * the anonymous namespace. Each call returns a fresh record by value, so editing a helper changes
 * every entry that calls it. Entries that need a value of the same name but another description or
 * other numbers, such as Pinch's Center and Strength, build it inline instead. Of the nine, Wrap
 * alone sets AntiAlias.
 */
#include "effects/fx_kernels.h"
#include "effects/kernels/fx_distortion_kernels.h"

using namespace glsl;
using namespace fx_kernels;

namespace {
// Values several filters share.
TfxValueRec CenterValue() {
  // Used by Ripple, Swirl, Magnify, SmoothMagnify and BandedSwirl; Pinch builds its own Center
  // with the same numbers and a description of its own.
  return PointValue("Center", "The center point of the ripples.", 150, 150);
}
TfxValueRec AspectRatioValue() {
  // Shared by the same five entries as Center, and by Pinch as well, so six entries read a value
  // named AspectRatio.
  return FloatValue("AspectRatio", "The aspect ratio (width / height) of the input.", 1.5, 0.5, 2);
}
TfxValueRec MagnificationValue() {
  // Used by Magnify and SmoothMagnify only, both with the same numbers.
  return FloatValue("Magnification", "The magnification factor.", 2, 1, 5);
}
// Swirl passes 10 and BandedSwirl 30 as def; the range numbers stay -70 and 70 for both. Pinch's
// Strength has the same name and description but is built inline with other numbers.
TfxValueRec TwistStrengthValue(double def) {
  return FloatValue("Strength", "The amount of twist to the spiral.", def, -70, 70);
}
}  // namespace

// Bands and Wave take no Center or AspectRatio. Wrap's eight curve values mirror each other: the
// left side uses 0, 0.25, 0.25 and 0, and the right side uses 1, 0.75, 0.75 and 1.
TfxEffectList DistortionEffects() {
  // None of the nine entries sets Create or OwnBinding, unlike the Gaussian blur and the geometry
  // transforms.
  return InCategory(
      "Distortion",
      {
          {.Name = "Ripple",
           .ClassName = "TfxRippleFilter",
           .Desc = "An effect that superimposes rippling waves upon the input.",
           .Values = {CenterValue(),
                      FloatValue("Amplitude", "The amplitude of the ripples.", 0.1, 0, 1),
                      FloatValue("Frequency", "The frequency of the ripples.", 70, 0, 100),
                      FloatValue("Phase", "The phase of the ripples.", 0, -20, 20),
                      AspectRatioValue()},
           .Passes = {FX_PROGRAM(Ripple)}},
          {.Name = "Swirl",
           .ClassName = "TfxSwirlFilter",
           .Desc = "An effect that swirls the input in a spiral.",
           .Values = {CenterValue(), TwistStrengthValue(10), AspectRatioValue()},
           .Passes = {FX_PROGRAM(Swirl)}},
          {.Name = "Magnify",
           .ClassName = "TfxMagnifyFilter",
           .Desc = "An effect that magnifies a circular region.",
           .Values = {CenterValue(),
                      FloatValue("Radius", "The radius of the magnified region.", 0.25, 0, 1),
                      MagnificationValue(), AspectRatioValue()},
           .Passes = {FX_PROGRAM(Magnify)}},
          {.Name = "SmoothMagnify",
           .ClassName = "TfxSmoothMagnifyFilter",
           .Desc = "An effect that magnifies a circular region.",
           .Values =
               {CenterValue(),
                FloatValue("InnerRadius", "The inner radius of the magnified region.", 0.2, 0, 1),
                FloatValue("OuterRadius", "The outer radius of the magnified region.", 0.4, 0, 1),
                MagnificationValue(), AspectRatioValue()},
           .Passes = {FX_PROGRAM(SmoothMagnify)}},
          {.Name = "Bands",
           .ClassName = "TfxBandsFilter",
           .Desc = "An effect that creates bands of bright regions.",
           .Values =
               {FloatValue(
                    "BandDensity",
                    "The number of verical bands to add to the output. The higher the value the "
                    "more bands.",
                    65, 0, 150),
                FloatValue("BandIntensity", "Intensity of each band.", 0.2, 0, 1)},
           .Passes = {FX_PROGRAM(Bands)}},
          {.Name = "Wave",
           .ClassName = "TfxWaveFilter",
           .Desc = "An effect that applies a wave pattern to the input.",
           .Values =
               {FloatValue(
                    "Time",
                    "The moment in time. Animate this value over a long period of time. The speed "
                    "depends on the size. The larger the size, the larger the increase in time on "
                    "every frame, thus from 0 to 2048 in a smaller amount of time.",
                    0, 0, 2048),
                FloatValue(
                    "WaveSize",
                    "The distance between waves. (the higher the value the closer the waves are to "
                    "their neighbor).",
                    64, 32, 256)},
           .Passes = {FX_PROGRAM(Wave)}},
          {.Name = "Wrap",
           .ClassName = "TfxWrapFilter",
           .Desc = "Wrap image by two Bezier curves.",
           .Values = {FloatValue("LeftStart", "Left wrap curve start point", 0, 0, 1),
                      FloatValue("LeftControl1", "Left wrap curve control point 1", 0.25, 0, 1),
                      FloatValue("LeftControl2", "Left wrap curve control point 2", 0.25, 0, 1),
                      FloatValue("LeftEnd", "Left wrap curve end point", 0, 0, 1),
                      FloatValue("RightStart", "Right wrap curve start point", 1, 0, 1),
                      FloatValue("RightControl1", "Right wrap curve control point 1", 0.75, 0, 1),
                      FloatValue("RightControl2", "Right wrap curve control point 2", 0.75, 0, 1),
                      FloatValue("RightEnd", "Right wrap curve end point", 1, 0, 1)},
           .Passes = {FX_PROGRAM(Wrap)},
           .AntiAlias = true},
          {.Name = "BandedSwirl",
           .ClassName = "TfxBandedSwirlFilter",
           .Desc = "An effect that swirls the input in alternating clockwise and counterclockwise "
                   "bands.",
           .Values = {CenterValue(),
                      FloatValue("Bands", "The number of bands in the swirl.", 10, 0, 20),
                      TwistStrengthValue(30), AspectRatioValue()},
           .Passes = {FX_PROGRAM(BandedSwirl)}},
          {.Name = "Pinch",
           .ClassName = "TfxPinchFilter",
           .Desc = "An effect that pinches a circular region.",
           .Values = {PointValue("Center", "The center point of the pinched region.", 150, 150),
                      FloatValue("Radius", "The radius of the pinched region.", 0.25, 0, 1),
                      FloatValue("Strength", "The amount of twist to the spiral.", 10, 0, 20),
                      AspectRatioValue()},
           .Passes = {FX_PROGRAM(Pinch)}},
      });
}
