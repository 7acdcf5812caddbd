// CPU shader device: runs each pass's C++ kernel over the output rows on a
// small thread pool, sampling exactly as the OpenGL device does. It is the
// reference for tests and the device used where no OpenGL context can be made.
#pragma once

#include <cmath>
#include <cstdint>
#include <map>
#include <type_traits>
#include <vector>

#include "shader/fx_glsl_math.h"
#include "shader/fx_shader.h"

// A texture: 8-bit premultiplied $AARRGGBB words, as the GPU holds them,
// either its own (Px) or, where a picture's rows lie end to end, read in place
// through View.
struct TfxCpuTexture {
  int W = 0;
  int H = 0;
  std::vector<uint32_t> Px;
  const uint32_t* View = nullptr;
  bool Empty() const { return W <= 0 || H <= 0; }
  const uint32_t* Data() const { return View ? View : Px.data(); }
  const uint32_t* Row(int y) const { return Data() + size_t(y) * size_t(W); }
};

// Bilinear lookup with wrap-around addressing and texel centres at (i+0.5)/W,
// as GL_LINEAR with GL_REPEAT. An empty texture reads transparent black.
namespace fx_cpu_detail {
// v / 255 for every byte, exactly as the division gives it.
struct TUnorm8 {
  float V[256];
  TUnorm8() {
    for (int i = 0; i < 256; ++i) V[i] = float(i) / 255.f;
  }
};
inline const TUnorm8 kUnorm8;

inline glsl::vec4f Texel(uint32_t p) {
  return {kUnorm8.V[(p >> 16) & 255], kUnorm8.V[(p >> 8) & 255], kUnorm8.V[p & 255],
          kUnorm8.V[p >> 24]};
}

// Index i modulo n, for any finite i (huge ones through fmod, to stay defined).
inline int Wrap(float i, int n) {
  if (std::fabs(i) < 1e9f) {
    const int m = int(i) % n;
    return m < 0 ? m + n : m;
  }
  const double m = std::fmod(double(i), double(n));
  return int(m < 0 ? m + n : m);
}
}  // namespace fx_cpu_detail

inline glsl::vec4f SampleTexture(const TfxCpuTexture& t, glsl::vec2f uv) {
  if (t.Empty()) return glsl::vec4f(0.f);
  const float fx = uv.x * float(t.W) - 0.5f;
  const float fy = uv.y * float(t.H) - 0.5f;
  if (!std::isfinite(fx) || !std::isfinite(fy)) return glsl::vec4f(0.f);
  float x0f = std::floor(fx), y0f = std::floor(fy);
  float ax = fx - x0f, ay = fy - y0f;
  // A coordinate a rounding error away from a texel centre is that centre, as
  // on a GPU, whose filter weights have a few bits of sub-texel precision only.
  constexpr float kSnap = 1.f / 4096.f;
  if (ax < kSnap) ax = 0.f;
  if (ax > 1.f - kSnap) ax = 0.f, x0f += 1.f;
  if (ay < kSnap) ay = 0.f;
  if (ay > 1.f - kSnap) ay = 0.f, y0f += 1.f;
  // Wrapping (an integer division) only for a sample outside the picture.
  const int x0 = x0f >= 0.f && x0f < float(t.W) ? int(x0f) : fx_cpu_detail::Wrap(x0f, t.W);
  const int y0 = y0f >= 0.f && y0f < float(t.H) ? int(y0f) : fx_cpu_detail::Wrap(y0f, t.H);
  const int x1 = x0 + 1 == t.W ? 0 : x0 + 1, y1 = y0 + 1 == t.H ? 0 : y0 + 1;
  const uint32_t* r0 = t.Row(y0);
  using fx_cpu_detail::Texel;
  // A zero weight leaves the other texel out: mix(a, b, 0) is exactly a.
  const glsl::vec4f top = ax == 0.f ? Texel(r0[x0]) : glsl::mix(Texel(r0[x0]), Texel(r0[x1]), ax);
  if (ay == 0.f) return top;
  const uint32_t* r1 = t.Row(y1);
  const glsl::vec4f bottom =
      ax == 0.f ? Texel(r1[x0]) : glsl::mix(Texel(r1[x0]), Texel(r1[x1]), ax);
  return glsl::mix(top, bottom, ay);
}


// Everything one pass of a kernel sees.
struct TfxCpuPass {
  const TfxCpuTexture* Tex[3] = {nullptr, nullptr, nullptr};
  glsl::vec4f C[16];
  int W = 0, H = 0;
  // Where texture i has texel (x + Centred[i], y + Centred[i]) at the centre
  // of output pixel (x, y), its sample at a pixel's own uv is that texel; -1
  // where the grids differ.
  int Centred[3] = {-1, -1, -1};
  // uv of output pixel (x, y) = ((x + 0.5) / W * UScale + UOffset, ...)
  float UScale = 1, UOffset = 0, VScale = 1, VOffset = 0;
  uint32_t* Out = nullptr;  // W x H
};

// Lanes of a kernel's scalar type. float is one lane; a vector type T (for a
// SIMD device) provides T::kLanes, Lane(i) and SetLane(i, v), and the GLSL
// functions and operators the kernels use, comparisons giving a mask type that
// select() takes.
template <class T>
struct TfxLanes {
  static constexpr int Count = T::kLanes;
  static float Get(const T& v, int i) { return v.Lane(i); }
  static void Set(T& v, int i, float x) { v.SetLane(i, x); }
};
template <>
struct TfxLanes<float> {
  static constexpr int Count = 1;
  static float Get(float v, int) { return v; }
  static void Set(float& v, int, float x) { v = x; }
};

// A texture lookup for every lane, each exactly as SampleTexture.
template <class T>
glsl::vec4<T> SampleTextureLanes(const TfxCpuTexture& t, glsl::vec2<T> q) {
  if constexpr (std::is_same_v<T, float>) {
    return SampleTexture(t, q);
  } else {
    using L = TfxLanes<T>;
    glsl::vec4<T> r;
    for (int i = 0; i < L::Count; ++i) {
      const glsl::vec4f s = SampleTexture(t, {L::Get(q.x, i), L::Get(q.y, i)});
      L::Set(r.x, i, s.x), L::Set(r.y, i, s.y), L::Set(r.z, i, s.z), L::Set(r.w, i, s.w);
    }
    return r;
  }
}

template <class T>
struct TfxFrag;

// A lookup of a kernel on lane type T, lane by lane. A lane type with faster
// lookups brings its own SampleLanes, found by argument-dependent lookup.
template <class T>
glsl::vec4<T> SampleLanes(const TfxFrag<T>& f, int unit, glsl::vec2<T> q) {
  return SampleTextureLanes(*f.P->Tex[unit], q);
}

// What a kernel receives for one pixel (or one lane group of pixels): uv, the
// constants c[i] broadcast to every lane and the samplers, under the names the
// fragment programs use.
template <class T>
struct TfxFrag {
  glsl::vec2<T> uv;
  const TfxCpuPass* P;
  int X = -1, Y = -1;  // the output pixel (the group's first), -1 where unknown
  glsl::vec4<T> c(int i) const {
    const glsl::vec4f& k = P->C[i];
    return {T(k.x), T(k.y), T(k.z), T(k.w)};
  }
  glsl::vec4<T> Texture0(glsl::vec2<T> q) const { return Sample(0, q); }
  glsl::vec4<T> Texture1(glsl::vec2<T> q) const { return Sample(1, q); }
  glsl::vec4<T> Texture2(glsl::vec2<T> q) const { return Sample(2, q); }

 private:
  glsl::vec4<T> Sample(int unit, glsl::vec2<T> q) const {
    if constexpr (std::is_same_v<T, float>) {
      // The common lookup at the pixel's own centre reads its texel directly.
      const int b = P->Centred[unit];
      if (b >= 0 && X >= 0 && q.x == uv.x && q.y == uv.y)
        return fx_cpu_detail::Texel(P->Tex[unit]->Row(Y + b)[X + b]);
      return SampleTexture(*P->Tex[unit], q);
    } else {
      return SampleLanes(*this, unit, q);
    }
  }
};

// 0..1 components to an 8-bit $AARRGGBB word, rounded as a UNORM8 target does.
inline uint32_t PackColor(const glsl::vec4f& c) {
  // Written as max then min so they compile to branch-free instructions.
  auto q = [](float v) -> uint32_t {
    v = v > 0.f ? v : 0.f;  // NaN goes to 0
    v = v < 1.f ? v : 1.f;
    return uint32_t(int(v * 255.f + 0.5f));
  };
  return (q(c.w) << 24) | (q(c.x) << 16) | (q(c.y) << 8) | q(c.z);
}

inline glsl::vec4f UnpackColor(uint32_t p) {
  return {float((p >> 16) & 255) / 255.f, float((p >> 8) & 255) / 255.f, float(p & 255) / 255.f,
          float(p >> 24) / 255.f};
}

// The row function of a kernel `vec4f Kernel(const TfxFrag<float>&)`.
template <glsl::vec4f (*Kernel)(const TfxFrag<float>&)>
void CpuRow(const TfxCpuPass& p, int y) {
  TfxFrag<float> f{{0.f, 0.f}, &p, 0, y};
  f.uv.y = (float(y) + 0.5f) / float(p.H) * p.VScale + p.VOffset;
  uint32_t* out = p.Out + size_t(y) * size_t(p.W);
  for (int x = 0; x < p.W; ++x) {
    f.X = x;
    f.uv.x = (float(x) + 0.5f) / float(p.W) * p.UScale + p.UOffset;
    out[x] = PackColor(Kernel(f));
  }
}

class TfxShaderDeviceCPU : public TfxShaderDevice {
 public:
  TfxShaderDeviceCPU(int width, int height);
  ~TfxShaderDeviceCPU() override;

  const char* DeviceName() const override { return "cpu"; }
  void ResizeDevice(int width, int height) override;
  int CreateShader(const TfxProgramCode& code) override;
  void DestroyShader(int shader) override;
  void SetShader(int shader) override;
  void SetShaderParamF(int index, float x, float y, float z, float w) override;

  int InternalLoads() const { return FInternalLoads; }
  // Kernels run on SIMD lane groups where the processor has them (the
  // default, unless PIXOMIR_CPU_SIMD=0), else one float pixel at a time.
  void UseLanes(bool on) { FUseLanes = on; }
  bool UsesLanes() const { return FUseLanes; }

 protected:
  void BindInput(TfxObject input, TfxAdapterClass adapter, bool antiAlias) override;
  void BindChainedInput() override;
  void BindTarget(TfxObject target) override;
  void BindInternal(const std::string& name) override;
  void ClearSurface() override;
  void DrawPass(bool antiAlias) override;
  void PassResultToUnit0() override;
  void KeepResult() override;
  void ReadBack(TfxObject output, TfxAdapterClass adapter) override;
  void EndProcess() override;

 private:
  struct TRows {
    TfxCpuRowFn Scalar, Lanes;
  };
  std::map<int, TRows> FPrograms;
  int FNextHandle = 1;
  bool FUseLanes;
  TfxCpuRowFn FCurrent = nullptr;
  glsl::vec4f FConst[16];

  TfxCpuTexture FInputTex, FTargetTex, FInternalTex, FSurface, FPassTex, FKept;
  const TfxCpuTexture* FUnit0 = nullptr;
  bool FHasTarget = false;
  std::string FLoadedInternalName;
  int FInternalLoads = 0;
  bool FSurfaceDirty = false;  // cleared in name only: zeroed if no pass writes it

  void FinishSurface();
};
