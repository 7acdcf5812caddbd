// The generic kernels run on a second lane type: four lanes at once give, lane
// by lane, exactly what the float kernel gives for each pixel alone. The lane
// type here is a plain array; a SIMD device wraps its vectors the same way.
#include <gtest/gtest.h>

#include <random>

#include "effects/fx_kernels.h"

namespace lanes {

struct TMask4 {
  bool M[4];
};

struct TLane4 {
  static constexpr int kLanes = 4;
  float V[4] = {0, 0, 0, 0};
  TLane4() = default;
  TLane4(float x) : V{x, x, x, x} {}  // constants broadcast
  float Lane(int i) const { return V[i]; }
  void SetLane(int i, float x) { V[i] = x; }
};

template <class F>
TLane4 Map(F f, const TLane4& a, const TLane4& b = {}) {
  TLane4 r;
  for (int i = 0; i < 4; ++i) r.V[i] = f(a.V[i], b.V[i]);
  return r;
}
template <class F>
TMask4 Test(F f, const TLane4& a, const TLane4& b) {
  TMask4 r;
  for (int i = 0; i < 4; ++i) r.M[i] = f(a.V[i], b.V[i]);
  return r;
}

#define LANE_OP(op)                                             \
  inline TLane4 operator op(const TLane4& a, const TLane4& b) { \
    return Map([](float x, float y) { return x op y; }, a, b);  \
  }                                                             \
  inline TLane4& operator op##=(TLane4& a, const TLane4& b) { return a = a op b; }
LANE_OP(+)
LANE_OP(-)
LANE_OP(*)
LANE_OP(/)
#undef LANE_OP
inline TLane4 operator-(const TLane4& a) { return TLane4(0.f) - a; }

#define LANE_CMP(op)                                            \
  inline TMask4 operator op(const TLane4& a, const TLane4& b) { \
    return Test([](float x, float y) { return x op y; }, a, b); \
  }
LANE_CMP(<)
LANE_CMP(>)
LANE_CMP(<=)
LANE_CMP(>=)
#undef LANE_CMP
inline TMask4 operator&&(const TMask4& a, const TMask4& b) {
  TMask4 r;
  for (int i = 0; i < 4; ++i) r.M[i] = a.M[i] && b.M[i];
  return r;
}
inline TLane4 select(const TMask4& m, const TLane4& a, const TLane4& b) {
  TLane4 r;
  for (int i = 0; i < 4; ++i) r.V[i] = m.M[i] ? a.V[i] : b.V[i];
  return r;
}

// Each built-in lane by lane through the scalar one, so the rounding is the same.
#define LANE_FN1(fn)                                           \
  inline TLane4 fn(const TLane4& a) {                          \
    return Map([](float x, float) { return glsl::fn(x); }, a); \
  }
LANE_FN1(sin)
LANE_FN1(cos)
LANE_FN1(sqrt)
LANE_FN1(saturate)
#undef LANE_FN1
inline TLane4 atan(const TLane4& y, const TLane4& x) {
  return Map([](float a, float b) { return glsl::atan(a, b); }, y, x);
}
}  // namespace lanes

namespace {
using glsl::vec2;
using glsl::vec4f;
using lanes::TLane4;
using TKernel1 = vec4f (*)(const TfxFrag<float>&);
using TKernel4 = glsl::vec4<TLane4> (*)(const TfxFrag<TLane4>&);

struct TKernelCase {
  const char* Name;
  TKernel1 One;
  TKernel4 Four;
  std::vector<glsl::vec4f> Constants;
};

// Runs both forms over every pixel of a small picture (lanes four pixels
// apart, the centre pixel among them) and counts differing components.
int Mismatches(const TKernelCase& k) {
  TfxCpuTexture tex;
  tex.W = 37, tex.H = 23;
  std::mt19937 rng(7);
  for (int i = 0; i < tex.W * tex.H; ++i) tex.Px.push_back(rng());
  TfxCpuPass pass;
  pass.Tex[0] = &tex;
  for (size_t i = 0; i < k.Constants.size(); ++i) pass.C[i] = k.Constants[i];
  int bad = 0;
  for (int p = 0; p + 3 < tex.W * tex.H; p += 4) {
    TfxFrag<TLane4> four{{}, &pass};
    for (int l = 0; l < 4; ++l) {
      four.uv.x.SetLane(l, (float((p + l) % tex.W) + 0.5f) / float(tex.W));
      four.uv.y.SetLane(l, (float((p + l) / tex.W) + 0.5f) / float(tex.H));
    }
    const glsl::vec4<TLane4> r4 = k.Four(four);
    for (int l = 0; l < 4; ++l) {
      const TfxFrag<float> one{{four.uv.x.Lane(l), four.uv.y.Lane(l)}, &pass};
      const vec4f r1 = k.One(one);
      bad += (r1.x != r4.x.Lane(l)) + (r1.y != r4.y.Lane(l)) + (r1.z != r4.z.Lane(l)) +
             (r1.w != r4.w.Lane(l));
    }
  }
  return bad;
}
}  // namespace

TEST(GenericKernels, FourLanesGiveWhatOneLaneGivesPerPixel) {
  using namespace fx_kernels;
  // Centres on a pixel centre, so one lane meets the centre's masked case.
  const vec4f centre{(18 + 0.5f) / 37, (11 + 0.5f) / 23, 0, 0};
  const TKernelCase cases[] = {
      {"Ripple",
       &RippleKernel<float>,
       &RippleKernel<TLane4>,
       {centre, vec4f(0.4f), vec4f(40), vec4f(1.5f), vec4f(1.6f)}},
      // A strong twist sends many positions off the picture: the mask clears them.
      {"Swirl", &SwirlKernel<float>, &SwirlKernel<TLane4>, {centre, vec4f(25), vec4f(1.6f)}},
      {"GaussianBlur pass 1",
       &GaussianBlur_pass1Kernel<float>,
       &GaussianBlur_pass1Kernel<TLane4>,
       {vec4f(37 / 2.5f)}},
      {"GaussianBlur pass 2",
       &GaussianBlur_pass2Kernel<float>,
       &GaussianBlur_pass2Kernel<TLane4>,
       {vec4f(23 / 2.5f)}},
  };
  for (const TKernelCase& k : cases) EXPECT_EQ(Mismatches(k), 0) << k.Name;
}
