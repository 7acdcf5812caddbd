/*
 * Holds the 3 x 3 matrix helpers and the Geometry category's filters. Matrices act on row vectors:
 * TransformPoint multiplies (x, y, 1) by the matrix, so MatrixMultiply(a, b) applies a first.
 * Translation sits in m31 and m32, and the perspective terms sit in m13 and m23. For both
 * transforms, CalcOutputSize has PrepareMatrix build FMatrix, sizes the output from the mapped
 * unit-square corners, refits FMatrix onto the output's unit square and stores its inverse in
 * FInvMatrix. PreparePass then hands FInvMatrix to the program, so it relies on CalcOutputSize
 * having run. Crop only sizes its output from two points.
 */
#include "effects/fx_cat_geometry.h"
#include "effects/kernels/fx_geometry_kernels.h"

#include <cmath>

using namespace fx_kernels;

// ---------------------------------------------------------------------------
// Matrices. Arithmetic runs in extended precision; every stored element is a
// single-precision number, so results do not depend on the order of storing.

namespace {
using TExt = long double;

// Row-major view of the nine elements, whose declaration order is not.
constexpr float TfxAffineMatrix::*kCell[3][3] = {
    {&TfxAffineMatrix::m11, &TfxAffineMatrix::m12, &TfxAffineMatrix::m13},
    {&TfxAffineMatrix::m21, &TfxAffineMatrix::m22, &TfxAffineMatrix::m23},
    {&TfxAffineMatrix::m31, &TfxAffineMatrix::m32, &TfxAffineMatrix::m33}};

// Cofactor expansion along the first row, with each product formed in extended precision before
// any rounding.
TExt Determinant(const TfxAffineMatrix& m) {
  return TExt(m.m11) * (TExt(m.m22) * m.m33 - TExt(m.m32) * m.m23) -
         TExt(m.m12) * (TExt(m.m33) * m.m21 - TExt(m.m23) * m.m31) +
         TExt(m.m13) * (TExt(m.m32) * m.m21 - TExt(m.m22) * m.m31);
}

// The single-precision number nearest to 1e-40 (a denormal).
constexpr float kSingularDeterminant = 1e-40f;
}  // namespace

TfxAffineMatrix IdentityMatrix() { return TfxAffineMatrix{1, 0, 0, 0, 1, 0, 0, 0, 1}; }

// Plain row-by-column product c = a b; each element's three products are summed in extended
// precision and rounded to float once.
TfxAffineMatrix MatrixMultiply(const TfxAffineMatrix& a, const TfxAffineMatrix& b) {
  TfxAffineMatrix c{};
  for (int r = 0; r < 3; ++r)
    for (int col = 0; col < 3; ++col) {
      TExt sum = 0;
      for (int k = 0; k < 3; ++k) sum += TExt(a.*kCell[r][k]) * TExt(b.*kCell[k][col]);
      c.*kCell[r][col] = float(sum);
    }
  return c;
}

// The layout takes the row vector (1, 0) to (c, s), so 90 degrees carries it to about (0, 1).
TfxAffineMatrix RotationMatrix(double radians) {
  TfxAffineMatrix m = IdentityMatrix();
  const float c = float(std::cos(TExt(radians)));
  const float s = float(std::sin(TExt(radians)));
  m.m11 = c;
  m.m12 = s;
  m.m21 = -s;
  m.m22 = c;
  return m;
}

TfxPoint TransformPoint(const TfxPoint& p, const TfxAffineMatrix& m) {
  const TExt x = TExt(p.X) * m.m11 + TExt(p.Y) * m.m21 + m.m31;
  const TExt y = TExt(p.X) * m.m12 + TExt(p.Y) * m.m22 + m.m32;
  const float w = float(TExt(p.X) * m.m13 + TExt(p.Y) * m.m23 + 1);
  // Affine matrices have m13 = m23 = 0, so w is exactly 1 and no division happens. A w of exactly
  // 0 also skips the division and returns x and y unscaled.
  if (w == 0 || w == 1) return {float(x), float(y)};
  const float r = float(1 / TExt(w));
  return {float(x * r), float(y * r)};
}

double MatrixDeterminant(const TfxAffineMatrix& m) { return double(Determinant(m)); }

// Replaces m by its adjugate, the transpose of its cofactor matrix, so that m times the result is
// det(m) times the identity. o keeps the old elements because each new element reads several of
// them.
void AdjointMatrix(TfxAffineMatrix& m) {
  const TfxAffineMatrix o = m;
  auto x = [](float v) { return TExt(v); };
  m.m11 = float(x(o.m22) * o.m33 - x(o.m32) * o.m23);
  m.m12 = float(-(x(o.m33) * o.m12 - x(o.m32) * o.m13));
  m.m13 = float(x(o.m23) * o.m12 - x(o.m22) * o.m13);
  m.m21 = float(-(x(o.m33) * o.m21 - x(o.m23) * o.m31));
  m.m22 = float(x(o.m33) * o.m11 - x(o.m31) * o.m13);
  m.m23 = float(-(x(o.m23) * o.m11 - x(o.m21) * o.m13));
  m.m31 = float(x(o.m32) * o.m21 - x(o.m22) * o.m31);
  m.m32 = float(-(x(o.m32) * o.m11 - x(o.m31) * o.m12));
  m.m33 = float(x(o.m22) * o.m11 - x(o.m21) * o.m12);
}

void ScaleMatrix(TfxAffineMatrix& m, double factor) {
  for (auto& row : kCell)
    for (auto cell : row) m.*cell = float(TExt(m.*cell) * factor);
}

// Inverts in place as adjugate over determinant. Example: diag(2, 4, 1) has determinant 8 and
// adjugate diag(4, 2, 8), which gives diag(0.5, 0.25, 1). A determinant smaller than
// kSingularDeterminant, such as that of the all-zero matrix, yields the identity instead.
void InvertMatrix(TfxAffineMatrix& m) {
  const TExt d = Determinant(m);
  if (std::fabs(d) < TExt(kSingularDeterminant)) {
    m = IdentityMatrix();
    return;
  }
  AdjointMatrix(m);
  const TExt inv = 1 / d;
  for (auto& row : kCell)
    for (auto cell : row) m.*cell = float(TExt(m.*cell) * inv);
}

// ---------------------------------------------------------------------------
// Output size

namespace {
// Largest output the geometry filters make: a side of 32768 pixels and 2^27
// pixels in all (512 MiB). Point values are not clamped, so a stretched shape
// or crop rectangle could otherwise ask for tens of gigabytes.
constexpr double kMaxSide = 32768;
constexpr double kMaxPixels = double(1 << 27);

// Rounds a computed output size to whole pixels, halves to the even neighbour.
// A size that is not finite or beyond the limits becomes 0 x 0: no output.
void RoundOutputSize(TExt w, TExt h, int& width, int& height) {
  // Rounding comes before the checks, so a side of 32768.4 rounds to 32768 and passes. Examples:
  // 2.5 x 3.5 becomes 2 x 4, while 40000 x 1 and 20000 x 20000 (4e8 pixels) both give 0 x 0. The
  // area is tested only when both sides are positive.
  const TExt rw = std::nearbyint(w), rh = std::nearbyint(h);
  if (!std::isfinite(rw) || !std::isfinite(rh) || std::fabs(rw) > kMaxSide ||
      std::fabs(rh) > kMaxSide || (rw > 0 && rh > 0 && rw * rh > kMaxPixels)) {
    width = height = 0;
    return;
  }
  width = int(rw);
  height = int(rh);
}

}  // namespace

// ---------------------------------------------------------------------------
// Both transforms

TfxTransformFilter::TfxTransformFilter(const char* name, bool perspective)
    : TfxEffectFilter(name), FPerspective(perspective) {}

void TfxTransformFilter::CalcOutputSize(int& width, int& height) {
  width = height = 0;
  const int win = GetObjectWidth(FInput), hin = GetObjectHeight(FInput);
  if (win <= 0 || hin <= 0) return;
  // PrepareMatrix overwrites the whole of FMatrix on each call, so the fit applied on an earlier
  // call does not accumulate.
  PrepareMatrix(win, hin);

  float maxX = -100, maxY = -100, minX = 100, minY = 100;
  // The -100 and 100 seeds are replaced by any corner coordinate inside that range.
  for (TfxPoint corner : {TfxPoint{1, 1}, TfxPoint{0, 1}, TfxPoint{0, 0}, TfxPoint{1, 0}}) {
    const TfxPoint p = TransformPoint(corner, FMatrix);
    if (p.X > maxX) maxX = p.X;
    if (p.Y > maxY) maxY = p.Y;
    if (p.X < minX) minX = p.X;
    if (p.Y < minY) minY = p.Y;
  }
  // The box is in input-normalised units, so its sides are scaled by the input's pixel size.
  // Example: a 100 x 50 input turned 90 degrees spans 0.5 by 2 units and gives a 50 x 100 output,
  // while Scale 2 with no rotation gives 200 x 100.
  RoundOutputSize(TExt(win) * (TExt(maxX) - minX), TExt(hin) * (TExt(maxY) - minY), width, height);
  // A picture that shrinks below half a pixel has no output, and nothing to fit.
  if (width <= 0 || height <= 0) return;

  // Move the box's corner to the origin and shrink the box to the output's unit square.
  TfxAffineMatrix fit = IdentityMatrix();
  // This sets output x = (x - minX) * win / width, sending minX to 0 and maxX to about 1. For
  // Scale 2 above, the factor is 0.5 and FMatrix ends at about the identity.
  fit.m11 = float(TExt(win) / width);
  fit.m22 = float(TExt(hin) / height);
  fit.m31 = float(-TExt(minX) * fit.m11);
  fit.m32 = float(-TExt(minY) * fit.m22);
  FMatrix = MatrixMultiply(FMatrix, fit);
  // The inverse takes output unit coordinates back to the input's. A singular FMatrix leaves
  // FInvMatrix as the identity.
  FInvMatrix = FMatrix;
  InvertMatrix(FInvMatrix);
}

// Parameter 2 gets the coefficients that give the input x (m11, m21, m31), and parameter 3 gets
// those for y. Only the perspective transform also gets parameter 4, the coefficients of the
// divisor w.
void TfxTransformFilter::PreparePass() {
  ShaderDevice->SetShader(FShaders[FPass]);
  const TfxAffineMatrix& inv = FInvMatrix;
  ShaderDevice->SetShaderParamF(2, inv.m11, inv.m21, inv.m31, 0);
  ShaderDevice->SetShaderParamF(3, inv.m12, inv.m22, inv.m32, 0);
  if (FPerspective) ShaderDevice->SetShaderParamF(4, inv.m13, inv.m23, inv.m33, 0);
}

// ---------------------------------------------------------------------------
// AffineTransform

TfxAffineFilter::TfxAffineFilter() : TfxTransformFilter("AffineTransform", false) {}

// The steps run in this order: shift Center to the origin in normalised units, scale up to pixels,
// rotate, scale back to units, shift Center back, then apply Scale about the normalised origin.
// Example: Center (150, 150) on a 300 x 300 input gives a first shift of -0.5 on each axis.
void TfxAffineFilter::PrepareMatrix(int w, int h) {
  const TfxPoint c = GetPointValue("Center");
  const TExt degrees = GetValue("Rotation").AsNumber();
  const TExt scale = GetValue("Scale").AsNumber();

  // Rotate in pixel space about the centre, then back to normalised units.
  TfxAffineMatrix toOrigin = IdentityMatrix();
  toOrigin.m31 = float(-TExt(c.X) / w);
  toOrigin.m32 = float(-TExt(c.Y) / h);
  TfxAffineMatrix toPixels = IdentityMatrix();
  toPixels.m11 = float(w);
  toPixels.m22 = float(h);
  FMatrix = MatrixMultiply(toOrigin, toPixels);
  FMatrix = MatrixMultiply(FMatrix, RotationMatrix(double(degrees * TExt(0.017453292f))));
  TfxAffineMatrix toUnits = IdentityMatrix();
  toUnits.m11 = float(1 / TExt(w));
  toUnits.m22 = float(1 / TExt(h));
  FMatrix = MatrixMultiply(FMatrix, toUnits);
  TfxAffineMatrix back = IdentityMatrix();
  back.m31 = float(TExt(c.X) / w);
  back.m32 = float(TExt(c.Y) / h);
  FMatrix = MatrixMultiply(FMatrix, back);
  TfxAffineMatrix scaling = IdentityMatrix();
  scaling.m11 = scaling.m22 = float(scale);
  FMatrix = MatrixMultiply(FMatrix, scaling);
}

// ---------------------------------------------------------------------------
// PerspectiveTransform

TfxPerspectiveFilter::TfxPerspectiveFilter() : TfxTransformFilter("PerspectiveTransform", true) {}

// Solves the projective map that takes the unit square's corners (0, 0), (1, 0), (1, 1) and (0, 1)
// to TopLeft, TopRight, BottomRight and BottomLeft, each normalised by the input size. For a
// parallelogram, sx and sy vanish, which makes g and hh zero and the matrix affine.
void TfxPerspectiveFilter::PrepareMatrix(int w, int h) {
  auto norm = [w, h](const TfxPoint& p) {
    return TfxPoint{float(TExt(p.X) / w), float(TExt(p.Y) / h)};
  };
  const TfxPoint p0 = norm(GetPointValue("TopLeft")), p1 = norm(GetPointValue("TopRight")),
                 p2 = norm(GetPointValue("BottomRight")), p3 = norm(GetPointValue("BottomLeft"));
  const float x0 = p0.X, y0 = p0.Y, x1 = p1.X, y1 = p1.Y, x2 = p2.X, y2 = p2.Y, x3 = p3.X,
              y3 = p3.Y;
  const float sx = float(TExt(x0) - x1 + x2 - x3);
  const float sy = float(TExt(y0) - y1 + y2 - y3);
  const float dx1 = float(TExt(x1) - x2), dx2 = float(TExt(x3) - x2);
  const float dy1 = float(TExt(y1) - y2), dy2 = float(TExt(y3) - y2);
  const float d = float(TExt(dx1) * dy2 - TExt(dx2) * dy1);
  // With every corner at (0, 0), the output sizes to 0 x 0, so CalcOutputSize returns before
  // fitting or inverting.
  if (d == 0) {
    FMatrix = TfxAffineMatrix{};  // degenerate shape: every corner goes to (0, 0)
    return;
  }
  // Example: the points listed in GeometryEffects on a 300 x 300 input normalise to (0, 0), (1,
  // 0), (7/6, 1) and (0, 1). That gives sx = 1/6, sy = 0, d = -7/6, g = 0 and hh = -1/7. The
  // corner (1, 1) then maps to (1, 6/7) over w = 6/7, which is (7/6, 1).
  const float g = float((TExt(sx) * dy2 - TExt(sy) * dx2) / d);
  const float hh = float((TExt(dx1) * sy - TExt(dy1) * sx) / d);
  FMatrix.m11 = float(TExt(x1) - x0 + TExt(g) * x1);
  FMatrix.m21 = float(TExt(x3) - x0 + TExt(hh) * x3);
  FMatrix.m31 = x0;
  FMatrix.m12 = float(TExt(y1) - y0 + TExt(g) * y1);
  FMatrix.m22 = float(TExt(y3) - y0 + TExt(hh) * y3);
  FMatrix.m32 = y0;
  FMatrix.m13 = g;
  FMatrix.m23 = hh;
  FMatrix.m33 = 1;
}

// ---------------------------------------------------------------------------
// Crop

TfxCropFilter::TfxCropFilter() : TfxEffectFilter("Crop") {}

// The size is RightBottom minus LeftTop in the points' own units, rounded by RoundOutputSize; for
// example, (0, 0) and (150, 150) give 150 x 150.
void TfxCropFilter::CalcOutputSize(int& width, int& height) {
  // An empty picture has nothing to crop (and its points would not normalise).
  width = height = 0;
  if (GetObjectWidth(FInput) <= 0 || GetObjectHeight(FInput) <= 0) return;
  const TfxPoint lt = GetPointValue("LeftTop"), rb = GetPointValue("RightBottom");
  RoundOutputSize(TExt(rb.X) - lt.X, TExt(rb.Y) - lt.Y, width, height);
}

// Only the two transforms set OwnBinding, matching their own PreparePass; Crop sets Create but not
// OwnBinding.
TfxEffectList GeometryEffects() {
  return InCategory(
      "Geometry",
      {
          // Both transforms fade their edges out through a transparent frame.
          {.Name = "AffineTransform",
           .ClassName = "TfxAffineFilter",
           .Desc = "Applies an affine transform to an image.",
           .Values = {PointValue("Center", "The center point of the rotation.", 150, 150),
                      FloatValue("Rotation", "Rotation angle in degrees.", 0, -180, 180),
                      FloatValue("Scale", "Scale value as floating.", 1, 0.05, 4)},
           .Passes = {FX_PROGRAM(AffineTransform)},
           .AntiAlias = true,
           .Create = &MakeFilter<TfxAffineFilter>,
           .OwnBinding = true},
          {.Name = "PerspectiveTransform",
           .ClassName = "TfxPerspectiveFilter",
           .Desc = "Applies an perspective transform to an image.",
           .Values =
               {PointValue("TopLeft", "Top left point of result transformation.", 0, 0),
                PointValue("TopRight", "Top right point of result transformation.", 300, 0),
                PointValue("BottomRight", "Bottom right point of result transformation.", 350, 300),
                PointValue("BottomLeft", "Bottom left point of result transformation.", 0, 300)},
           .Passes = {FX_PROGRAM(PerspectiveTransform)},
           .AntiAlias = true,
           .Create = &MakeFilter<TfxPerspectiveFilter>,
           .OwnBinding = true},
          {.Name = "Crop",
           .ClassName = "TfxCropFilter",
           .Desc = "The size and shape of the cropped image depend on the rectangle you specify.",
           .Values = {PointValue("LeftTop", "Left-top corner of cropping rect", 0, 0),
                      PointValue("RightBottom", "Left-top corner of cropping rect", 150, 150)},
           .Passes = {FX_PROGRAM(Crop)},
           .Create = &MakeFilter<TfxCropFilter>},
      });
}
