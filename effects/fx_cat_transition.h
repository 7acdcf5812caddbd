// Category "Transition": the shared frame of the 22 transitions. Values are
// "Progress" first, the transition's own values, "Target" last; the program
// reads Progress (0..100) from c[0].x and scales it by 0.01 itself. Unit 0
// holds the input, unit 1 the target, unit 2 the "clouds" noise.
#pragma once

#include "effects/fx_effect.h"

// A transition's declaration from its own part: the shared description and the
// Progress and Target values round its own values.
TfxEffectDecl Transition(TfxEffectDecl own);
TfxValueRec RandomSeedValue(double def, double min, double max);

// The second eleven, in registry order (fx_cat_transition_ii.cpp).
TfxEffectList TransitionEffectsII();

// Progress arrives unscaled (0..100).
template <class T>
T ProgressOf(const TfxFrag<T>& f) {
  return f.c(0).x * T(0.01f);
}
