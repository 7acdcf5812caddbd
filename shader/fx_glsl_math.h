// GLSL's vector types and built-ins in C++, with exactly GLSL's meaning and
// argument order, so a CPU kernel reads like its fragment program. Templates
// over the scalar type: float gives the single-precision reference.
#pragma once

#include <cmath>
#include <utility>

namespace glsl {

// Two components of T. The {} initialisers make a default vector all zero for float, and the
// one-scalar constructor is explicit, so a scalar becomes a vector only where code asks for it, as
// the operators below do.
template <class T>
struct vec2 {
  T x{}, y{};
  vec2() = default;
  constexpr vec2(T a, T b) : x(a), y(b) {}
  explicit constexpr vec2(T a) : x(a), y(a) {}
};

// Follows vec2's rules. It has no swizzles, so a colour gets from vec4 to vec3 through rgb().
template <class T>
struct vec3 {
  T x{}, y{}, z{};
  vec3() = default;
  constexpr vec3(T a, T b, T c) : x(a), y(b), z(c) {}
  // Explicit for the same reason as vec2's: vec3f v = 1.f does not compile, while vec3f(1.f) gives
  // (1, 1, 1).
  explicit constexpr vec3(T a) : x(a), y(a), z(a) {}
};

template <class T>
struct vec4 {
  T x{}, y{}, z{}, w{};
  vec4() = default;
  constexpr vec4(T a, T b, T c, T d) : x(a), y(b), z(c), w(d) {}
  explicit constexpr vec4(T a) : x(a), y(a), z(a), w(a) {}
  // Widens as GLSL vec4(v, a) does: vec4((0.2, 0.4, 0.6), 1) gives (0.2, 0.4, 0.6, 1).
  constexpr vec4(vec3<T> v, T d) : x(v.x), y(v.y), z(v.z), w(d) {}
  // Swizzles are read-only functions that return copies, and rgb() and xyz() give the same three
  // components, so writes must go to x, y, z and w directly.
  constexpr vec3<T> rgb() const { return {x, y, z}; }
  constexpr vec3<T> xyz() const { return {x, y, z}; }
  constexpr vec2<T> xy() const { return {x, y}; }
  constexpr T r() const { return x; }
  constexpr T g() const { return y; }
  constexpr T b() const { return z; }
  constexpr T a() const { return w; }
};

// Component I of a vector, chosen at compile time: component-wise code written
// with these stays in registers (a loop over &x goes through memory, which
// costs most with wide SIMD lane types).
template <int I, class V>
constexpr auto& Comp(V& v) {
  if constexpr (I == 0) return v.x;
  else if constexpr (I == 1) return v.y;
  else if constexpr (I == 2) return v.z;
  else return v.w;
}

// r[i] = f(a[i]) and r[i] = f(a[i], b[i]) for every component, in order.
template <class V, class F, int... I>
constexpr V Each(std::integer_sequence<int, I...>, const V& a, F f) {
  // r starts default-constructed, and the comma fold then assigns each component left to right, x
  // before y before z before w.
  V r;
  ((Comp<I>(r) = f(Comp<I>(a))), ...);
  return r;
}
template <class V, class F, int... I>
constexpr V Each(std::integer_sequence<int, I...>, const V& a, const V& b, F f) {
  // The binary form pairs components by index: Each with + over (1, 2) and (3, 4) gives (4, 6).
  V r;
  ((Comp<I>(r) = f(Comp<I>(a), Comp<I>(b))), ...);
  return r;
}

// f(a[i], b[i]) for every component, in order, for its side effects.
template <class V, class F, int... I>
constexpr void Visit(std::integer_sequence<int, I...>, const V& a, const V& b, F f) {
  (f(Comp<I>(a), Comp<I>(b)), ...);
}

// Component-wise application of a unary or binary scalar function.
#define GLSL_MAP1(V, N, f)                                   \
  template <class T>                                         \
  inline V<T> f(const V<T>& a) {                             \
    return Each(std::make_integer_sequence<int, N>{}, a,     \
                [](const T& x) { return f(x); });            \
  }
#define GLSL_MAP2(V, N, f)                                                 \
  template <class T>                                                       \
  inline V<T> f(const V<T>& a, const V<T>& b) {                            \
    return Each(std::make_integer_sequence<int, N>{}, a, b,                \
                [](const T& x, const T& y) { return f(x, y); });           \
  }
// Operators act per component, so vec * vec is the component-wise product and dot is separate;
// each result goes through T(...) to come back as T. Scalar forms splat the scalar: vec3(1, 2, 3)
// * 2.f is (2, 4, 6). The scalar must be exactly T for deduction, so vec3f * 2 with an int does
// not compile. Compound forms exist only for +=, -=, *= with vectors and *=, /= with scalars. dot
// sums from zero in order x, y, z, w: dot((1,2,3),(4,5,6)) = 4 + 10 + 18 = 32.
#define GLSL_OPS(V, N)                                                                       \
  template <class T>                                                                       \
  inline V<T> operator+(V<T> a, const V<T>& b) {                                           \
    return Each(std::make_integer_sequence<int, N>{}, a, b,                                 \
                [](const T& x, const T& y) { return T(x + y); });                           \
  }                                                                                        \
  template <class T>                                                                       \
  inline V<T> operator-(V<T> a, const V<T>& b) {                                           \
    return Each(std::make_integer_sequence<int, N>{}, a, b,                                 \
                [](const T& x, const T& y) { return T(x - y); });                           \
  }                                                                                        \
  template <class T>                                                                       \
  inline V<T> operator*(V<T> a, const V<T>& b) {                                           \
    return Each(std::make_integer_sequence<int, N>{}, a, b,                                 \
                [](const T& x, const T& y) { return T(x * y); });                           \
  }                                                                                        \
  template <class T>                                                                       \
  inline V<T> operator/(V<T> a, const V<T>& b) {                                           \
    return Each(std::make_integer_sequence<int, N>{}, a, b,                                 \
                [](const T& x, const T& y) { return T(x / y); });                           \
  }                                                                                        \
  template <class T>                                                                       \
  inline V<T> operator+(V<T> a, T s) { return a + V<T>(s); }                               \
  template <class T>                                                                       \
  inline V<T> operator-(V<T> a, T s) { return a - V<T>(s); }                               \
  template <class T>                                                                       \
  inline V<T> operator*(V<T> a, T s) { return a * V<T>(s); }                               \
  template <class T>                                                                       \
  inline V<T> operator/(V<T> a, T s) { return a / V<T>(s); }                               \
  template <class T>                                                                       \
  inline V<T> operator+(T s, const V<T>& a) { return V<T>(s) + a; }                        \
  template <class T>                                                                       \
  inline V<T> operator-(T s, const V<T>& a) { return V<T>(s) - a; }                        \
  template <class T>                                                                       \
  inline V<T> operator*(T s, const V<T>& a) { return V<T>(s) * a; }                        \
  template <class T>                                                                       \
  inline V<T> operator/(T s, const V<T>& a) { return V<T>(s) / a; }                        \
  template <class T>                                                                       \
  inline V<T> operator-(const V<T>& a) { return V<T>(T(0)) - a; }                          \
  template <class T>                                                                       \
  inline V<T>& operator+=(V<T>& a, const V<T>& b) { return a = a + b; }                    \
  template <class T>                                                                       \
  inline V<T>& operator-=(V<T>& a, const V<T>& b) { return a = a - b; }                    \
  template <class T>                                                                       \
  inline V<T>& operator*=(V<T>& a, const V<T>& b) { return a = a * b; }                    \
  template <class T>                                                                       \
  inline V<T>& operator*=(V<T>& a, T s) { return a = a * s; }                              \
  template <class T>                                                                       \
  inline V<T>& operator/=(V<T>& a, T s) { return a = a / s; }                              \
  template <class T>                                                                       \
  inline T dot(const V<T>& a, const V<T>& b) {                                             \
    T s = T(0);                                                                            \
    Visit(std::make_integer_sequence<int, N>{}, a, b,                                     \
          [&s](const T& x, const T& y) { s += x * y; });                                   \
    return s;                                                                              \
  }

GLSL_OPS(vec2, 2)
GLSL_OPS(vec3, 3)
GLSL_OPS(vec4, 4)

// Scalars.
inline float abs(float a) { return std::fabs(a); }
// floor rounds toward minus infinity and ceil toward plus infinity: floor(-1.5) = -2, ceil(-1.5) =
// -1.
inline float floor(float a) { return std::floor(a); }
inline float ceil(float a) { return std::ceil(a); }
// Uses a - floor(a), so negative input wraps into [0, 1): fract(-1.25) = -1.25 - (-2) = 0.75.
inline float fract(float a) { return a - std::floor(a); }
inline float sqrt(float a) { return std::sqrt(a); }
// Zero gives +infinity and negative input gives NaN, following 1 / sqrt.
inline float inversesqrt(float a) { return 1.0f / std::sqrt(a); }
inline float sin(float a) { return std::sin(a); }
inline float cos(float a) { return std::cos(a); }
inline float tan(float a) { return std::tan(a); }
inline float exp(float a) { return std::exp(a); }
inline float exp2(float a) { return std::exp2(a); }
inline float log(float a) { return std::log(a); }
inline float log2(float a) { return std::log2(a); }
// Both zeros give 0, and so does NaN, because it fails both comparisons.
inline float sign(float a) { return a > 0.f ? 1.f : (a < 0.f ? -1.f : 0.f); }
// nearbyint follows the current rounding mode, which by default rounds to nearest with halves to
// even: round(2.5) = 2 and round(3.5) = 4, where std::round gives 3 for 2.5.
inline float round(float a) { return std::nearbyint(a); }
// Rounds toward zero: trunc(-1.5) = -1, where floor gives -2.
inline float trunc(float a) { return std::trunc(a); }
// min keeps a unless b is strictly smaller, so a NaN in b is dropped (min(1, NaN) = 1) while a NaN
// in a is returned; max behaves the same way.
inline float min(float a, float b) { return b < a ? b : a; }
inline float max(float a, float b) { return a < b ? b : a; }
// A negative base with a non-integer exponent gives NaN, as std::pow does.
inline float pow(float a, float b) { return std::pow(a, b); }
// GLSL mod: x - y * floor(x / y).
inline float mod(float a, float b) { return a - b * std::floor(a / b); }
// An x equal to edge gives 1: step(0.5, 0.5) = 1. A NaN x also gives 1, because x < edge is false.
inline float step(float edge, float x) { return x < edge ? 0.f : 1.f; }
// A NaN x passes through both bounds as NaN; with lo above hi the result is hi.
inline float clamp(float x, float lo, float hi) { return min(max(x, lo), hi); }
// saturate(1.7) = 1 and saturate(-0.2) = 0, while NaN stays NaN.
inline float saturate(float x) { return clamp(x, 0.f, 1.f); }
// t is not clamped: mix(2, 6, 0.25) = 2 + 4 * 0.25 = 3, and t = 2 extrapolates to 10.
inline float mix(float a, float b, float t) { return a + (b - a) * t; }
inline float smoothstep(float e0, float e1, float x) {
  // smoothstep(0, 2, 0.5) gives t = 0.25 and a result of 0.0625 * 2.5 = 0.15625. With e0 == e1 the
  // division is by zero: x above the edge gives 1, x below it gives 0, and x equal to it gives
  // NaN.
  float t = clamp((x - e0) / (e1 - e0), 0.f, 1.f);
  return t * t * (3.f - 2.f * t);
}
// GLSL's two-argument atan(y, x).
inline float atan(float y, float x) { return std::atan2(y, x); }
// The one-argument form stays within [-pi/2, pi/2]; the two-argument form above keeps the
// quadrant.
inline float atan(float a) { return std::atan(a); }
// asin and acos give NaN outside [-1, 1], as the std functions do.
inline float asin(float a) { return std::asin(a); }
inline float acos(float a) { return std::acos(a); }
// The branch-free form of `cond ? a : b` that kernels use in place of an if.
// For float lanes the condition is a bool; a vector lane type brings its own
// select(mask, a, b), which the vector forms below apply to each component.
inline float select(bool cond, float a, float b) { return cond ? a : b; }
// One mask chooses for every component, so each lane takes a whole vector from a or from b; with a
// bool mask this resolves to the scalar select above for each component.
template <class M, class T>
inline vec2<T> select(const M& m, const vec2<T>& a, const vec2<T>& b) {
  return {select(m, a.x, b.x), select(m, a.y, b.y)};
}
template <class M, class T>
inline vec3<T> select(const M& m, const vec3<T>& a, const vec3<T>& b) {
  return {select(m, a.x, b.x), select(m, a.y, b.y), select(m, a.z, b.z)};
}
template <class M, class T>
inline vec4<T> select(const M& m, const vec4<T>& a, const vec4<T>& b) {
  return {select(m, a.x, b.x), select(m, a.y, b.y), select(m, a.z, b.z), select(m, a.w, b.w)};
}

// Vector forms exist only for the functions listed here; exp, log, tan, sign and the other scalars
// have none. clamp, mix and smoothstep also take a scalar bound or weight, which must be exactly
// T. length and normalize build on dot, so normalize of a zero float vector divides 0 by 0 and
// gives NaN in every component.
#define GLSL_VEC_FUNCS(V, N)                                                       \
  GLSL_MAP1(V, N, abs)                                                             \
  GLSL_MAP1(V, N, floor)                                                           \
  GLSL_MAP1(V, N, ceil)                                                            \
  GLSL_MAP1(V, N, fract)                                                           \
  GLSL_MAP1(V, N, sqrt)                                                            \
  GLSL_MAP1(V, N, sin)                                                             \
  GLSL_MAP1(V, N, cos)                                                             \
  GLSL_MAP1(V, N, saturate)                                                        \
  GLSL_MAP1(V, N, round)                                                           \
  GLSL_MAP2(V, N, min)                                                             \
  GLSL_MAP2(V, N, max)                                                             \
  GLSL_MAP2(V, N, pow)                                                             \
  GLSL_MAP2(V, N, mod)                                                             \
  GLSL_MAP2(V, N, step)                                                            \
  template <class T>                                                               \
  inline V<T> clamp(const V<T>& x, T lo, T hi) {                                   \
    return Each(std::make_integer_sequence<int, N>{}, x,                           \
                [&](const T& v) { return clamp(v, lo, hi); });                     \
  }                                                                                \
  template <class T>                                                               \
  inline V<T> clamp(const V<T>& x, const V<T>& lo, const V<T>& hi) {               \
    return min(max(x, lo), hi);                                                    \
  }                                                                                \
  template <class T>                                                               \
  inline V<T> mix(const V<T>& a, const V<T>& b, T t) {                             \
    return a + (b - a) * t;                                                        \
  }                                                                                \
  template <class T>                                                               \
  inline V<T> mix(const V<T>& a, const V<T>& b, const V<T>& t) {                   \
    return a + (b - a) * t;                                                        \
  }                                                                                \
  template <class T>                                                               \
  inline V<T> smoothstep(T e0, T e1, const V<T>& x) {                              \
    return Each(std::make_integer_sequence<int, N>{}, x,                           \
                [&](const T& v) { return smoothstep(e0, e1, v); });                \
  }                                                                                \
  template <class T>                                                               \
  inline T length(const V<T>& a) { return sqrt(dot(a, a)); }                       \
  template <class T>                                                               \
  inline T distance(const V<T>& a, const V<T>& b) { return length(a - b); }        \
  template <class T>                                                               \
  inline V<T> normalize(const V<T>& a) { return a / length(a); }

// Expanded after the scalar overloads, so f(x) in the mapped forms finds the float overloads by
// ordinary lookup and a lane type's own functions by argument-dependent lookup.
GLSL_VEC_FUNCS(vec2, 2)
GLSL_VEC_FUNCS(vec3, 3)
GLSL_VEC_FUNCS(vec4, 4)

#undef GLSL_MAP1
#undef GLSL_MAP2
#undef GLSL_OPS
#undef GLSL_VEC_FUNCS

using vec2f = vec2<float>;
using vec3f = vec3<float>;
using vec4f = vec4<float>;

}  // namespace glsl
