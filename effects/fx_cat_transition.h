// Category "Transition": the shared frame of the 22 transitions and the first
// eleven. Values are "Progress" first, the transition's own values, "Target"
// last; the program reads Progress (0..100) from c[0].x and scales it by 0.01
// itself. Unit 0 holds the input, unit 1 the target, unit 2 the "clouds" noise.
#pragma once

#include <string>
#include <vector>

#include "effects/fx_effect.h"

TfxFilterRec TransitionAttr(const std::string& name, std::vector<TfxValueRec> own = {});
TfxValueRec RandomSeedValue(double def, double min, double max);

// Registers the second eleven transitions, in order (fx_cat_transition_ii.cpp).
void RegisterTransitionFiltersII();

// A transition has no state of its own: a descriptor and one program.
#define FX_TRANSITION_CLASS(Cls)                         \
  class Cls : public TfxShaderFilter {                   \
   public:                                               \
    static constexpr const char* ClassName = #Cls;       \
    static TfxFilterRec FilterAttr();                    \
    Cls();                                               \
  }

FX_TRANSITION_CLASS(TfxBandedSwirlTransition);
FX_TRANSITION_CLASS(TfxBlindTransition);
FX_TRANSITION_CLASS(TfxBloodTransition);
FX_TRANSITION_CLASS(TfxCircleTransition);
FX_TRANSITION_CLASS(TfxMagnifyTransition);
FX_TRANSITION_CLASS(TfxCrumbleTransition);
FX_TRANSITION_CLASS(TfxDisolveTransition);
FX_TRANSITION_CLASS(TfxDropTransition);
FX_TRANSITION_CLASS(TfxFadeTransition);
FX_TRANSITION_CLASS(TfxBrightTransition);
FX_TRANSITION_CLASS(TfxPixellateTransition);
