// Every kernel of the catalogue, for a device that instantiates them all on a
// lane type of its own. FX_FOR_EACH_KERNEL(X) expands X(namespace, Name) for
// each pass program Name (its kernel is namespace::NameKernel).
#pragma once

#include "effects/fx_kernels.h"
#include "effects/fx_transitions_blend.h"
#include "effects/fx_transitions_geometry.h"
#include "effects/fx_transitions_noise.h"
#include "effects/kernels/fx_blur_kernels.h"
#include "effects/kernels/fx_color_adjust_kernels.h"
#include "effects/kernels/fx_color_kernels.h"
#include "effects/kernels/fx_distortion_kernels.h"
#include "effects/kernels/fx_fill_blend_tile_kernels.h"
#include "effects/kernels/fx_geometry_kernels.h"
#include "effects/kernels/fx_style_kernels.h"

// clang-format off
#define FX_FOR_EACH_KERNEL(X)                                                              \
  X(fx_kernels, GaussianBlur_pass1) X(fx_kernels, GaussianBlur_pass2)                      \
  X(fx_kernels, BoxBlur) X(fx_kernels, DirectionalBlur) X(fx_kernels, RadialBlur)          \
  X(fx_kernels, Invert) X(fx_kernels, Monochrome) X(fx_kernels, ColorKeyAlpha)             \
  X(fx_kernels, MaskToAlpha) X(fx_kernels, HueAdjust) X(fx_kernels, Contrast)              \
  X(fx_kernels, Bloom) X(fx_kernels, Gloom) X(fx_kernels, NormalBlend)                     \
  X(fx_kernels, Ripple) X(fx_kernels, Swirl) X(fx_kernels, Magnify)                        \
  X(fx_kernels, SmoothMagnify) X(fx_kernels, Bands) X(fx_kernels, Wave)                    \
  X(fx_kernels, Wrap) X(fx_kernels, BandedSwirl) X(fx_kernels, Pinch)                      \
  X(fx_kernels, Fill) X(fx_kernels, FillRGB) X(fx_kernels, AffineTransform)                \
  X(fx_kernels, PerspectiveTransform) X(fx_kernels, Crop) X(fx_kernels, Pixellate)         \
  X(fx_kernels, Emboss) X(fx_kernels, Sharpen) X(fx_kernels, Toon) X(fx_kernels, Sepia)    \
  X(fx_kernels, PaperSketch) X(fx_kernels, PencilStroke) X(fx_kernels, Tiler)              \
  X(fx_transitions, BandedSwirlTransition) X(fx_transitions, BlindTransition)              \
  X(fx_transitions, BloodTransition) X(fx_transitions, CircleTransition)                   \
  X(fx_transitions, MagnifyTransition) X(fx_transitions, CrumbleTransition)                \
  X(fx_transitions, DisolveTransition) X(fx_transitions, DropTransition)                   \
  X(fx_transitions, FadeTransition) X(fx_transitions, BrightTransition)                    \
  X(fx_transitions, PixellateTransition) X(fx_transitions, BlurTransition)                 \
  X(fx_transitions, WiggleTransition) X(fx_transitions, ShapeTransition)                   \
  X(fx_transitions, RippleTransition) X(fx_transitions, RotateCrumbleTransition)           \
  X(fx_transitions, SaturateTransition) X(fx_transitions, SlideTransition)                 \
  X(fx_transitions, SwirlTransition) X(fx_transitions, WaterTransition)                    \
  X(fx_transitions, WaveTransition) X(fx_transitions, LineTransition)
// clang-format on
