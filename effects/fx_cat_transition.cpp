/*
 * Builds the Transition category. Transition wraps each effect's own values between a leading
 * Progress value and a trailing Target value and sets the shared description. TransitionEffects
 * then lists twenty-two such declarations. Eight entries set Noise. Those seeded through
 * RandomSeedValue expose the seed as a user value, while Wiggle and Shape have no seed value and
 * instead bind kFixedSeed to constant slot 1 through Fixed.
 */
#include "effects/fx_cat_transition.h"

#include "effects/fx_transitions_blend.h"
#include "effects/fx_transitions_geometry.h"
#include "effects/fx_transitions_noise.h"

using namespace fx_transitions;

// Takes the declaration by value and moves its values out, so the caller's braced temporary is
// consumed. The result is Progress, then the own values in their given order, then Target. For
// example, Circle's three values become five, with FuzzyAmount at index 1 and Target at index 4.
// The kernels read value i from c[i], so Line's Origin, Normal, Offset and FuzzyAmount arrive in
// c[1]..c[4].
TfxEffectDecl Transition(TfxEffectDecl own) {
  TfxValueRecArray values;
  // Progress is listed as 0..100 with default 30. Kernels scale it by 0.01 through ProgressOf, so
  // the default reaches them as 0.3.
  values.push_back(FloatValue(
      "Progress", "The amount(%) of the transition from first texture to the second texture.", 30,
      0, 100));
  // Moving leaves own.Values holding moved-from records, which the assignment below replaces as a
  // whole.
  for (TfxValueRec& v : own.Values) values.push_back(std::move(v));
  // Target goes last, so Progress keeps index 0 and the own values keep indices 1..n.
  values.push_back(TargetValue());
  own.Values = std::move(values);
  // Overwrites any Desc the caller gave; no entry in the lists sets one.
  own.Desc = "A transition effect.";
  return own;
}

// Every seeded entry uses this name and description with a float value, but the ranges differ.
// Blood and Water use 0..1 with default 0.3, while Crumble, Disolve, Drop and RotateCrumble use
// -1..1 with default 0.
TfxValueRec RandomSeedValue(double def, double min, double max) {
  return FloatValue("RandomSeed", "The seed value that determines dripiness.", def, min, max);
}

// Registry order matters: lookup by name walks it.
TfxEffectList TransitionEffects() {
  // Each entry passes through Transition, so its Values list only the effect's own values.
  // SlideTransition is built with MakeValueRec so that its point may range from -65535 to 65535 on
  // each axis. Its ClassName, TfxSlideInTransition, differs from its Name.
  return InCategory(
      "Transition",
      {
          Transition(
              {.Name = "BandedSwirlTransition",
               .ClassName = "TfxBandedSwirlTransition",
               .Values = {FloatValue("Strength", "The amount of twist to the spiral.", 1, 0, 10),
                          FloatValue("Frequency", "The frequency of the spiral.", 20, 0, 100),
                          PointValue("Center", "The center point of the ripples.", 150, 150)},
               .Passes = {FX_PROGRAM(BandedSwirlTransition)}}),
          Transition(
              {.Name = "BlindTransition",
               .ClassName = "TfxBlindTransition",
               .Values = {FloatValue("NumberOfBlinds", "The number of Blinds strips", 5, 2, 15)},
               .Passes = {FX_PROGRAM(BlindTransition)}}),
          Transition({.Name = "BloodTransition",
                      .ClassName = "TfxBloodTransition",
                      .Values = {RandomSeedValue(0.3, 0, 1)},
                      .Passes = {FX_PROGRAM(BloodTransition)},
                      .Noise = true}),
          Transition({.Name = "CircleTransition",
                      .ClassName = "TfxCircleTransition",
                      .Values = {FloatValue("FuzzyAmount", "The fuzziness factor.", 0.1, 0, 1),
                                 FloatValue("Size", "The size of the circle.", 1, 0, 2),
                                 PointValue("Center", "The center point of effect.", 150, 150)},
                      .Passes = {FX_PROGRAM(CircleTransition)}}),
          Transition({.Name = "MagnifyTransition",
                      .ClassName = "TfxMagnifyTransition",
                      .Values = {PointValue("Center", "The center point of effect.", 150, 150)},
                      .Passes = {FX_PROGRAM(MagnifyTransition)}}),
          Transition({.Name = "CrumbleTransition",
                      .ClassName = "TfxCrumbleTransition",
                      .Values = {RandomSeedValue(0, -1, 1)},
                      .Passes = {FX_PROGRAM(CrumbleTransition)},
                      .Noise = true}),
          Transition({.Name = "DisolveTransition",
                      .ClassName = "TfxDisolveTransition",
                      .Values = {RandomSeedValue(0, -1, 1)},
                      .Passes = {FX_PROGRAM(DisolveTransition)},
                      .Noise = true}),
          Transition({.Name = "DropTransition",
                      .ClassName = "TfxDropTransition",
                      .Values = {RandomSeedValue(0, -1, 1)},
                      .Passes = {FX_PROGRAM(DropTransition)},
                      .Noise = true}),
          Transition({.Name = "FadeTransition",
                      .ClassName = "TfxFadeTransition",
                      .Passes = {FX_PROGRAM(FadeTransition)}}),
          Transition({.Name = "BrightTransition",
                      .ClassName = "TfxBrightTransition",
                      .Passes = {FX_PROGRAM(BrightTransition)}}),
          Transition({.Name = "PixellateTransition",
                      .ClassName = "TfxPixellateTransition",
                      .Passes = {FX_PROGRAM(PixellateTransition)}}),
          Transition({.Name = "BlurTransition",
                      .ClassName = "TfxBlurTransition",
                      .Passes = {FX_PROGRAM(BlurTransition)}}),
          Transition({.Name = "WiggleTransition",
                      .ClassName = "TfxWiggleTransition",
                      .Passes = {FX_PROGRAM(WiggleTransition)},
                      .Noise = true,
                      .Fixed = {{1, kFixedSeed}}}),
          Transition({.Name = "ShapeTransition",
                      .ClassName = "TfxShapeTransition",
                      .Passes = {FX_PROGRAM(ShapeTransition)},
                      .Noise = true,
                      .Fixed = {{1, kFixedSeed}}}),
          Transition({.Name = "RippleTransition",
                      .ClassName = "TfxRippleTransition",
                      .Passes = {FX_PROGRAM(RippleTransition)}}),
          Transition({.Name = "RotateCrumbleTransition",
                      .ClassName = "TfxRotateCrumbleTransition",
                      .Values = {RandomSeedValue(0, -1, 1)},
                      .Passes = {FX_PROGRAM(RotateCrumbleTransition)},
                      .Noise = true}),
          Transition({.Name = "SaturateTransition",
                      .ClassName = "TfxSaturateTransition",
                      .Passes = {FX_PROGRAM(SaturateTransition)}}),
          Transition(
              {.Name = "SlideTransition",
               .ClassName = "TfxSlideInTransition",
               .Values = {MakeValueRec("SlideAmount", "The center point of the ripples.",
                                       feValuePoint, EncodePoint({150, 150}),
                                       EncodePoint({-65535, -65535}), EncodePoint({65535, 65535}))},
               .Passes = {FX_PROGRAM(SlideTransition)}}),
          Transition({.Name = "SwirlTransition",
                      .ClassName = "TfxSwirlTransition",
                      .Values = {FloatValue("Strength", "The amount of twist to the spiral.", 30,
                                            -70, 70)},
                      .Passes = {FX_PROGRAM(SwirlTransition)}}),
          Transition({.Name = "WaterTransition",
                      .ClassName = "TfxWaterTransition",
                      .Values = {RandomSeedValue(0.3, 0, 1)},
                      .Passes = {FX_PROGRAM(WaterTransition)},
                      .Noise = true}),
          Transition({.Name = "WaveTransition",
                      .ClassName = "TfxWaveTransition",
                      .Passes = {FX_PROGRAM(WaveTransition)}}),
          Transition({.Name = "LineTransition",
                      .ClassName = "TfxLineTransition",
                      .Values = {PointValue("Origin", "The line origin.", 0, 0),
                                 PointValue("Normal", "The line normal.", 150, 150),
                                 PointValue("Offset", "The line offset.", 400, 400),
                                 FloatValue("FuzzyAmount", "The fuzziness factor.", 0.1, 0, 1)},
                      .Passes = {FX_PROGRAM(LineTransition)}}),
      });
}
