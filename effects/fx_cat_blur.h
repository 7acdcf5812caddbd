// Category "Blur": GaussianBlur, BoxBlur, DirectionalBlur, RadialBlur.
#pragma once

#include "effects/fx_effect.h"

// Separable blur in two passes, horizontal then vertical; its one value reaches
// the programs only as a step length, so it binds its own constants.
class TfxGaussianBlurFilter : public TfxEffectFilter {
 public:
  TfxGaussianBlurFilter();
  void PreparePass() override;
};

// The program of a Gaussian pass (1 horizontal, 2 vertical). On the CPU device
// it runs as a row function that hoists the per-row and per-column sampling
// work; with kernelOnly it runs the plain per-pixel kernel, which gives the same
// pixels and serves to check that.
TfxProgramCode GaussianBlurProgram(int pass, bool kernelOnly = false);
