// Category "Distortion": Ripple, Swirl, Magnify, SmoothMagnify, Bands, Wave,
// Wrap, BandedSwirl, Pinch. Each shows the input at a displaced position; Ripple
// and Bands also shade the colour.
#pragma once

#include "effects/fx_effect.h"

// The nine classes differ only in their descriptor and program.
#define FX_DISTORTION_FILTER(Cls)                  \
  class Cls : public TfxShaderFilter {             \
   public:                                         \
    static constexpr const char* ClassName = #Cls; \
    static TfxFilterRec FilterAttr();              \
    Cls();                                         \
  };

FX_DISTORTION_FILTER(TfxRippleFilter)
FX_DISTORTION_FILTER(TfxSwirlFilter)
FX_DISTORTION_FILTER(TfxMagnifyFilter)
FX_DISTORTION_FILTER(TfxSmoothMagnifyFilter)
FX_DISTORTION_FILTER(TfxBandsFilter)
FX_DISTORTION_FILTER(TfxWaveFilter)
FX_DISTORTION_FILTER(TfxWrapFilter)  // sets FAntiAlise: its curved edges fade into the frame
FX_DISTORTION_FILTER(TfxBandedSwirlFilter)
FX_DISTORTION_FILTER(TfxPinchFilter)

#undef FX_DISTORTION_FILTER
