// Kernels of the category Style: Pixellate, Emboss, Sharpen, Toon, Sepia, PaperSketch, PencilStroke.
// Each is its program in effects/glsl/<Name>.frag, generic over the lane type.
#pragma once

#include "effects/fx_effect.h"

namespace fx_kernels {
using namespace glsl;

// 8-bit colours put n * straight exactly on a level for many values (51/255
// at 5 levels); rounding of sample positions and of the division can drop
// them just below it. Exact values off a level lie at least 1/255 away, so
// this nudge only settles the ones on a level, as exact arithmetic would.
constexpr float kToonNudge = 0.002f;

// A pixel centre can sit exactly on a block edge (at 1000 blocks across 250
// pixels every one does), where rounding of uv picks either block; a nudge of
// 1/4096 block settles the tie as exact arithmetic would.
constexpr float kBlockNudge = 0.000244140625f;

// Below this a red-channel Laplacian is rounding of the sample positions.
constexpr float kSketchNoise = 0.0001f;

template <class T>
vec4<T> PixellateKernel(const TfxFrag<T>& f) {
  const T n = f.c(0).x;
  return f.Texture0((floor(f.uv * n + T(kBlockNudge)) + T(0.5)) / n);
}

template <class T>
vec4<T> EmbossKernel(const TfxFrag<T>& f) {
  const T amount = f.c(0).x;
  const vec2<T> d(T(0.001f) * f.c(1).x);
  const vec4<T> p = f.Texture0(f.uv + d);
  const vec4<T> m = f.Texture0(f.uv - d);
  const vec3<T> e = T(0.5) + amount * (p.rgb() - m.rgb());
  const T y = (e.x + e.y + e.z) * T(1.0f / 3.0f);
  return {y, y, y, T(1) + amount * (p.w - m.w)};
}

template <class T>
vec4<T> SharpenKernel(const TfxFrag<T>& f) {
  const vec4<T> s = f.Texture0(f.uv);
  const vec2<T> d(T(0.003f));
  const vec4<T> m = f.Texture0(f.uv - d);
  const vec4<T> p = f.Texture0(f.uv + d);
  return {s.rgb() + f.c(0).x * (m.rgb() - p.rgb()), s.w};
}

template <class T>
vec4<T> ToonKernel(const TfxFrag<T>& f) {
  const vec4<T> s = f.Texture0(f.uv);
  const T n = floor(f.c(0).x);
  // A transparent pixel has no straight colour; it stays transparent black.
  const vec3<T> straight = select(s.w > T(0), s.rgb() / s.w, vec3<T>(0));
  return {s.w * (floor(n * straight + T(kToonNudge)) / n), s.w};
}

template <class T>
vec4<T> SepiaKernel(const TfxFrag<T>& f) {
  const vec4<T> s = f.Texture0(f.uv);
  const T amount = f.c(0).x;
  const T sum = s.x + s.y + s.z;
  const vec3<T> tone = sum * vec3<T>(0.26666668f, 0.13333334f, 0.06666667f);
  return {(T(1) - amount) * s.rgb() + amount * tone, s.w};
}

// Four-neighbour Laplacian of the red channel at distance d.
template <class T>
T RedLaplacian(const TfxFrag<T>& f, T centre, T d) {
  return f.Texture0(f.uv + vec2<T>(T(0), d)).x + f.Texture0(f.uv + vec2<T>(d, T(0))).x +
         f.Texture0(f.uv - vec2<T>(d, T(0))).x + f.Texture0(f.uv - vec2<T>(T(0), d)).x -
         T(4) * centre;
}

template <class T>
vec4<T> PaperSketchKernel(const TfxFrag<T>& f) {
  const vec4<T> s = f.Texture0(f.uv);
  const T lap = RedLaplacian(f, s.x, T(0.001f) * f.c(0).x);
  const T y = dot(s.rgb(), vec3<T>(0.3f, 0.59f, 0.11f));
  // A negative response gives 1 - 1/lap, above 1, so white once written.
  // Responses within kSketchNoise of 0 are rounding of the sample positions,
  // not edges, and count as 0 so that every device draws the same picture.
  return {vec3<T>(select(lap < -T(kSketchNoise), T(1), y)), s.w};
}

template <class T>
vec4<T> PencilStrokeKernel(const TfxFrag<T>& f) {
  const vec4<T> s = f.Texture0(f.uv);
  const T lap = RedLaplacian(f, s.x, T(0.01f) * f.c(0).x);
  return {vec3<T>(T(1) - lap), s.w};
}
}  // namespace fx_kernels
