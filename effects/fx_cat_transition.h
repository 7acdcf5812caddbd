// Category "Transition": the shared frame of the 22 transitions. Values are
// "Progress" first, the transition's own values, "Target" last; the program
// reads Progress (0..100) from c[0].x and scales it by 0.01 itself.
#pragma once

#include <string>
#include <vector>

#include "effects/fx_effect.h"

TfxFilterRec TransitionAttr(const std::string& name, std::vector<TfxValueRec> own = {});
TfxValueRec RandomSeedValue(double def, double min, double max);

// Registers the second eleven transitions, in order (fx_cat_transition_ii.cpp).
void RegisterTransitionFiltersII();
