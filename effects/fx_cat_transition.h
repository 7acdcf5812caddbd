// Category "Transition": the shared frame of the 22 transitions. Values are
// "Progress" first, the transition's own values, "Target" last; the program
// reads Progress (0..100) from c[0].x and scales it by 0.01 itself. Unit 0
// holds the input, unit 1 the target, unit 2 the "clouds" noise. The kernels
// are grouped by what they share: fx_transitions_noise.h (the noise picture),
// fx_transitions_geometry.h (moved or masked positions) and
// fx_transitions_blend.h (colours mixed in place).
#pragma once

#include "effects/fx_effect.h"

// A transition's declaration from its own part: the shared description and the
// Progress and Target values round its own values.
TfxEffectDecl Transition(TfxEffectDecl own);
TfxValueRec RandomSeedValue(double def, double min, double max);

namespace fx_transitions {
using namespace glsl;

// Progress arrives unscaled (0..100).
template <class T>
T ProgressOf(const TfxFrag<T>& f) {
  return f.c(0).x * T(0.01f);
}

constexpr float kPi = 3.14159265f;
// The seed Wiggle and Shape bind to c[1].x, where they have no value.
constexpr float kFixedSeed = 0.0f;
// The angle of d about the origin, 0 where d has no direction.
template <class T>
T AngleOr0(vec2<T> d, T len) {
  return select(len > T(0), atan(d.y, d.x), T(0));
}
// (theta + pi) / 2pi: 0..1 around the centre, a noise texture column.
template <class T>
T TurnFraction(vec2<T> d, T len) {
  return (AngleOr0(d, len) + kPi) / (T(2) * kPi);
}
template <class T>
auto InUnitSquare(vec2<T> q) {
  return q.x >= T(0) && q.y >= T(0) && q.x <= T(1) && q.y <= T(1);
}
}  // namespace fx_transitions
