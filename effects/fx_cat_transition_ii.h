// Category "Transition", second eleven: Blur, Wiggle, Shape, Ripple,
// RotateCrumble, Saturate, Slide, Swirl, Water, Wave and Line transitions.
// The frame they share (values, description) is in fx_cat_transition.h.
#pragma once

#include "effects/fx_cat_transition.h"

FX_TRANSITION_CLASS(TfxBlurTransition);
FX_TRANSITION_CLASS(TfxRippleTransition);
FX_TRANSITION_CLASS(TfxRotateCrumbleTransition);
FX_TRANSITION_CLASS(TfxSaturateTransition);
FX_TRANSITION_CLASS(TfxSlideInTransition);
FX_TRANSITION_CLASS(TfxSwirlTransition);
FX_TRANSITION_CLASS(TfxWaterTransition);
FX_TRANSITION_CLASS(TfxWaveTransition);
FX_TRANSITION_CLASS(TfxLineTransition);

// Wiggle and Shape read a noise seed from c[1], where their descriptors have
// no value (position 1 is "Target"); they bind a fixed seed there themselves,
// so the result never depends on what the device last held in that register.
class TfxWiggleTransition : public TfxShaderFilter {
 public:
  static constexpr const char* ClassName = "TfxWiggleTransition";
  static TfxFilterRec FilterAttr();
  TfxWiggleTransition();
  void PreparePass() override;
};

class TfxShapeTransition : public TfxShaderFilter {
 public:
  static constexpr const char* ClassName = "TfxShapeTransition";
  static TfxFilterRec FilterAttr();
  TfxShapeTransition();
  void PreparePass() override;
};
