// The geometry filters: the matrix helpers against independent routes, output
// sizes, and the pictures of cases with known answers, on every device.
#include <gtest/gtest.h>

#include <cmath>

#include "effects/fx_cat_geometry.h"
#include "support/fx_test_support.h"

namespace {

using TValues = std::vector<std::pair<std::string, TfxVariant>>;

// Translation sits in the third row, so points act as rows multiplied on the left: Translation(2,
// 3) sends (1, 1) to (3, 4).
TfxAffineMatrix Translation(float x, float y) {
  TfxAffineMatrix m = IdentityMatrix();
  m.m31 = x;
  m.m32 = y;
  return m;
}

// Scale factors sit on the diagonal, leaving the translation row at zero.
TfxAffineMatrix Scaling(float sx, float sy) {
  TfxAffineMatrix m = IdentityMatrix();
  m.m11 = sx;
  m.m22 = sy;
  return m;
}

// Element (r, c) counted from 1, computed by hand rather than through the helpers.
float At(const TfxAffineMatrix& m, int r, int c) {
  // Elements are laid out by row, so At(m, 3, 1) reads m31, the x translation.
  const float rows[3][3] = {{m.m11, m.m12, m.m13}, {m.m21, m.m22, m.m23}, {m.m31, m.m32, m.m33}};
  return rows[r - 1][c - 1];
}

// Checks all nine elements; a failure names the element as row then column, so "31" is m31.
void ExpectNear(const TfxAffineMatrix& a, const TfxAffineMatrix& b, float tol, const char* what) {
  for (int r = 1; r <= 3; ++r)
    for (int c = 1; c <= 3; ++c)
      EXPECT_NEAR(At(a, r, c), At(b, r, c), tol) << what << ": element " << r << c;
}

// A rotation and translation with nonzero m13 and m23, so the weight varies with both x and y and
// the matrix is not affine; the inverse tests need this case.
TfxAffineMatrix SomePerspective() {
  TfxAffineMatrix m = MatrixMultiply(RotationMatrix(0.4), Translation(0.3f, -0.2f));
  m.m13 = 0.15f;
  m.m23 = -0.1f;
  return m;
}

// (1, 1) is first translated to (3, 4), then scaled to (30, -4); with the right matrix applied
// first the result would be (12, 2).
TEST(AffineMatrix, ProductAppliesTheLeftMatrixFirst) {
  const TfxAffineMatrix a = Translation(2, 3), b = Scaling(10, -1);
  const TfxPoint p = TransformPoint({1, 1}, MatrixMultiply(a, b));
  EXPECT_FLOAT_EQ(p.X, 30);
  EXPECT_FLOAT_EQ(p.Y, -4);
}

// A quarter turn sends (1, 0) to (0, 1); with y growing downwards that is clockwise.
TEST(AffineMatrix, RotationTurnsClockwiseOnTheScreen) {
  const TfxPoint p = TransformPoint({1, 0}, RotationMatrix(M_PI / 2));
  EXPECT_NEAR(p.X, 0, 1e-6);
  EXPECT_NEAR(p.Y, 1, 1e-6) << "x to y, which points down";
}

TEST(AffineMatrix, TransformPointDividesByTheWeight) {
  TfxAffineMatrix m = IdentityMatrix();
  m.m13 = 1;  // weight = x + 1
  // At (3, 2) the weight is 3 + 1 = 4, giving (0.75, 0.5).
  const TfxPoint p = TransformPoint({3, 2}, m);
  EXPECT_FLOAT_EQ(p.X, 0.75f);
  EXPECT_FLOAT_EQ(p.Y, 0.5f);
  m.m13 = -0.5f;  // weight 0 at x = 2: left undivided
  const TfxPoint q = TransformPoint({2, 3}, m);
  EXPECT_FLOAT_EQ(q.X, 2);
  EXPECT_FLOAT_EQ(q.Y, 3);
}

// Covers a general affine product, a large scaling whose determinant is 80000, and the perspective
// matrix.
TEST(AffineMatrix, InverseAndAdjugateAgreeWithTheProduct) {
  const TfxAffineMatrix cases[] = {
      MatrixMultiply(MatrixMultiply(Translation(-0.5f, -0.25f), RotationMatrix(1.1)),
                     Scaling(2.5f, 0.75f)),
      Scaling(400, 200), SomePerspective()};
  for (const TfxAffineMatrix& m : cases) {
    // InvertMatrix works in place, so it gets a copy and m stays intact for the products.
    TfxAffineMatrix inv = m;
    InvertMatrix(inv);
    ExpectNear(MatrixMultiply(m, inv), IdentityMatrix(), 1e-5f, "M x inverse(M)");
    ExpectNear(MatrixMultiply(inv, m), IdentityMatrix(), 1e-5f, "inverse(M) x M");

    // M x adj(M) = det(M) x I
    TfxAffineMatrix adj = m;
    // AdjointMatrix also overwrites its argument, hence the second copy.
    AdjointMatrix(adj);
    TfxAffineMatrix detI = IdentityMatrix();
    ScaleMatrix(detI, MatrixDeterminant(m));
    // Adjugate elements grow with the determinant, so the tolerance does too: for Scaling(400,
    // 200) it is 1e-3 x 80000 = 80.
    ExpectNear(MatrixMultiply(m, adj), detI, 1e-3f * float(std::fabs(MatrixDeterminant(m))),
               "M x adj(M)");
  }
  // det(A x B) = det(A) x det(B)
  const TfxAffineMatrix a = cases[0], b = cases[2];
  // Multiplicativity is checked on the affine case together with the perspective one.
  EXPECT_NEAR(MatrixDeterminant(MatrixMultiply(a, b)),
              MatrixDeterminant(a) * MatrixDeterminant(b), 1e-5);
}

// A singular or near-singular matrix comes back as the exact identity, not as a matrix of huge or
// infinite values.
TEST(AffineMatrix, SingularMatrixInvertsToTheIdentity) {
  TfxAffineMatrix flat = Scaling(1, 0);
  InvertMatrix(flat);
  // Zero tolerance: the result must be exactly the identity.
  ExpectNear(flat, IdentityMatrix(), 0, "singular");
  TfxAffineMatrix tiny = Scaling(1e-21f, 1e-21f);  // determinant 1e-42, below the threshold
  InvertMatrix(tiny);
  ExpectNear(tiny, IdentityMatrix(), 0, "nearly singular");
}

// Exposes the mapping a perspective filter builds.
class TPerspectiveProbe : public TfxPerspectiveFilter {
 public:
  // Read access to the matrix that PrepareMatrix fills.
  const TfxAffineMatrix& Matrix() const { return FMatrix; }
};

// PrepareMatrix gets the picture size, and the matrix maps unit-square corners to the points
// divided by that size, which is why the results are multiplied back by 200 and 100.
TEST(PerspectiveTransform, UnitSquareCornersLandOnThePoints) {
  EnsureCatalogue();
  const TfxPoint shapes[][4] = {{{0, 0}, {300, 0}, {350, 300}, {0, 300}},
                                {{20, 10}, {180, 40}, {150, 190}, {5, 120}},
                                {{50, 0}, {150, 0}, {200, 100}, {0, 100}}};
  for (const auto& shape : shapes) {
    TPerspectiveProbe f;
    const char* names[] = {"TopLeft", "TopRight", "BottomRight", "BottomLeft"};
    for (int i = 0; i < 4; ++i) f.SetValue(names[i], EncodePoint(shape[i]));
    f.PrepareMatrix(200, 100);
    // Same order as the names: TopLeft at (0, 0), TopRight at (1, 0), and so on round the square.
    const TfxPoint corners[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) {
      const TfxPoint p = TransformPoint(corners[i], f.Matrix());
      EXPECT_NEAR(p.X * 200, shape[i].X, 1e-3) << names[i];
      EXPECT_NEAR(p.Y * 100, shape[i].Y, 1e-3) << names[i];
    }
  }
}

// ---------------------------------------------------------------------------
// Output sizes and pictures

class GeometryOnDevice : public ::testing::TestWithParam<const char*> {};

// ASSERT here only leaves this helper; it stops the pixel comparison when there is no output or
// the sizes differ, where comparing would be meaningless.
void ExpectSame(const TfxRunResult& r, const TfxTestBitmap& expected, int tolerance,
                const std::string& label) {
  ASSERT_TRUE(r.Produced) << label;
  ASSERT_EQ(r.Picture.W, expected.W) << label;
  ASSERT_EQ(r.Picture.H, expected.H) << label;
  const TfxDiff d = ComparePictures(r.Picture, expected, tolerance);
  EXPECT_LE(d.MaxChannel, tolerance) << label << ": " << d.Worst;
}

// The caller must keep the rectangle inside the input.
TfxTestBitmap Region(const TfxTestBitmap& in, int x0, int y0, int w, int h) {
  TfxTestBitmap out(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) out.At(x, y) = in.At(x0 + x, y0 + y);
  return out;
}

// With no rotation and no scale the centre has no effect, even far outside the picture, so every
// centre must give back the input within one level.
TEST_P(GeometryOnDevice, IdentityTransformsReturnTheInput) {
  FX_USE_DEVICE_OR_SKIP(GetParam());
  const TfxTestBitmap in = StructuredPicture(64, 48);
  for (TfxPoint c : {TfxPoint{0, 0}, TfxPoint{150, 150}, TfxPoint{17, 40}})
    ExpectSame(RunFilter("AffineTransform", in, {{"Center", EncodePoint(c)}}), in, 1,
               "affine about (" + std::to_string(c.X) + ", " + std::to_string(c.Y) + ")");
  ExpectSame(RunFilter("PerspectiveTransform", in,
                       {{"TopLeft", EncodePoint({0, 0})},
                        {"TopRight", EncodePoint({64, 0})},
                        {"BottomRight", EncodePoint({64, 48})},
                        {"BottomLeft", EncodePoint({0, 48})}}),
             in, 1, "perspective onto the picture's own corners");
}

TEST_P(GeometryOnDevice, QuarterTurnIsClockwise) {
  FX_USE_DEVICE_OR_SKIP(GetParam());
  const TfxTestBitmap in = StructuredPicture(400, 200);
  // Output is 200 wide and 400 tall; output (0, 0) shows input (0, 199), the bottom-left pixel.
  TfxTestBitmap turned(200, 400);  // output (x, y) shows input (y, 199 - x)
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 200; ++x) turned.At(x, y) = in.At(y, 199 - x);
  const TfxRunResult r = RunFilter(
      "AffineTransform", in,
      {{"Rotation", 90}, {"Center", EncodePoint({200, 100})}, {"Scale", 1}});
  ExpectSame(r, turned, 1, "Rotation 90");
  EXPECT_EQ(r.Picture.At(0, 0), in.At(0, 199)) << "top-left shows the input's bottom-left";
}

TEST_P(GeometryOnDevice, AffineSizesFollowTheTransformedBox) {
  FX_USE_DEVICE_OR_SKIP(GetParam());
  const TfxTestBitmap in = StructuredPicture(100, 100, false);
  const TfxRunResult r45 = RunFilter("AffineTransform", in, {{"Rotation", 45}});
  ASSERT_TRUE(r45.Produced);
  // The box of a 100 x 100 square turned 45 degrees is 100 x sqrt(2) = 141.42 wide, rounded to
  // 141.
  EXPECT_EQ(r45.Picture.W, 141);
  EXPECT_EQ(r45.Picture.H, 141);
  // The box corners lie outside the turned square and so must be fully transparent.
  for (auto [x, y] : {std::pair{0, 0}, {140, 0}, {0, 140}, {140, 140}})
    EXPECT_EQ(Channel(r45.Picture.At(x, y), 3), 0) << "corner " << x << "," << y;
  EXPECT_EQ(Channel(r45.Picture.At(70, 70), 3), 255);
  // The edge fades through the transparent frame rather than stepping.
  int partial = 0;
  // Row 35 crosses the slanted edges; pixels with alpha strictly between 10 and 245 show a graded
  // edge.
  for (int x = 0; x < 141; ++x) {
    const int a = Channel(r45.Picture.At(x, 35), 3);
    partial += a > 10 && a < 245;
  }
  EXPECT_GE(partial, 2);

  // Scaling doubles the size, and the centre then only moves the box, which the fit removes.
  const TfxRunResult a = RunFilter("AffineTransform", in, {{"Scale", 2}});
  const TfxRunResult b =
      RunFilter("AffineTransform", in, {{"Scale", 2}, {"Center", EncodePoint({10, 90})}});
  ASSERT_TRUE(a.Produced);
  // A 100 x 100 input at scale 2 gives 200 x 200.
  EXPECT_EQ(a.Picture.W, 200);
  EXPECT_EQ(a.Picture.H, 200);
  ExpectSame(b, a.Picture, 1, "Scale 2 about another centre");
}

TEST_P(GeometryOnDevice, PerspectiveDefaultsPullTheBottomRightCornerOut) {
  FX_USE_DEVICE_OR_SKIP(GetParam());
  const TfxTestBitmap in = StructuredPicture(300, 300, false);
  const TfxRunResult r = RunFilter("PerspectiveTransform", in);
  ASSERT_TRUE(r.Produced);
  // The output box reaches x = 350 while the height stays 300.
  ASSERT_EQ(r.Picture.W, 350);
  ASSERT_EQ(r.Picture.H, 300);
  EXPECT_EQ(Channel(r.Picture.At(345, 5), 3), 0) << "outside the shape";
  EXPECT_EQ(Channel(r.Picture.At(340, 295), 3), 255) << "inside, near the pulled corner";
}

TEST_P(GeometryOnDevice, CropReturnsTheRectangle) {
  FX_USE_DEVICE_OR_SKIP(GetParam());
  const TfxTestBitmap in = StructuredPicture(400, 300);
  // Defaults give the 150 x 150 square at the origin; tolerance 0 because a crop only copies
  // pixels.
  ExpectSame(RunFilter("Crop", in), Region(in, 0, 0, 150, 150), 0, "defaults");
  ExpectSame(RunFilter("Crop", in,
                       {{"LeftTop", EncodePoint({100, 50})}, {"RightBottom", EncodePoint({300, 250})}}),
             Region(in, 100, 50, 200, 200), 0, "(100,50)-(300,250)");

  // Beyond the right and bottom edges: transparent.
  const TfxRunResult r = RunFilter(
      "Crop", in, {{"LeftTop", EncodePoint({350, 250})}, {"RightBottom", EncodePoint({450, 350})}});
  ASSERT_TRUE(r.Produced);
  ASSERT_EQ(r.Picture.W, 100);
  // Output (49, 49) is input (399, 299), the last pixel; (60, 10) lies at x = 410 and (10, 60) at
  // y = 310, both outside, so they are 0.
  EXPECT_EQ(r.Picture.At(49, 49), in.At(399, 299));
  EXPECT_EQ(r.Picture.At(60, 10), 0u);
  EXPECT_EQ(r.Picture.At(10, 60), 0u);
}

// Each device gives its own test name; a device that is not available is skipped inside the test.
INSTANTIATE_TEST_SUITE_P(Devices, GeometryOnDevice, ::testing::Values("gl", "cpu"),
                         [](const auto& info) { return std::string(info.param); });

// Sizes round halves to the even neighbour; a size of zero or less, or one too
// large to hold, produces nothing and raises nothing.
TEST(GeometrySizes, RoundingAndEmptyOutputs) {
  FX_USE_DEVICE_OR_SKIP("cpu");
  const TfxTestBitmap in = StructuredPicture(40, 30);
  auto crop = [&](TfxPoint lt, TfxPoint rb) {
    return RunFilter("Crop", in, {{"LeftTop", EncodePoint(lt)}, {"RightBottom", EncodePoint(rb)}});
  };
  // 2.5 rounds down to 2 and 3.5 up to 4, both to the even neighbour.
  const TfxRunResult halves = crop({0, 0}, {2.5f, 3.5f});
  ASSERT_TRUE(halves.Produced);
  EXPECT_EQ(halves.Picture.W, 2);
  EXPECT_EQ(halves.Picture.H, 4);

  // Each of these runs must produce no picture: for example 10.5 - 10 = 0.5 rounds to 0, and 6 x
  // 0.05 = 0.3 rounds to 0.
  const std::pair<const char*, TfxRunResult> empty[] = {
      {"crop narrower than half a pixel", crop({10, 10}, {10.5f, 20})},
      {"crop turned inside out", crop({30, 20}, {10, 5})},
      {"crop of 65535 x 65535", crop({0, 0}, {65535, 65535})},
      {"crop of an empty picture", RunFilter("Crop", TfxTestBitmap(0, 30))},
      {"affine shrunk below half a pixel",
       RunFilter("AffineTransform", StructuredPicture(6, 6), {{"Scale", 0.05}})},
      {"perspective onto a line",
       RunFilter("PerspectiveTransform", in,
                 {{"TopRight", EncodePoint({40, 0})},
                  {"BottomRight", EncodePoint({40, 30})},
                  {"BottomLeft", EncodePoint({40, 60})}})},
      {"perspective onto a huge shape",
       RunFilter("PerspectiveTransform", in,
                 {{"TopRight", EncodePoint({65535, 0})},
                  {"BottomRight", EncodePoint({65535, 65535})},
                  {"BottomLeft", EncodePoint({0, 65535})}})}};
  for (const auto& [label, r] : empty) EXPECT_FALSE(r.Produced) << label;
}

TEST(GeometrySizes, EmptyRunKeepsThePreviousOutput) {
  FX_USE_DEVICE_OR_SKIP("cpu");
  auto f = CreateFilterByName("AffineTransform");
  TfxTestBitmap in = StructuredPicture(6, 6);
  // Setting the input gives a first, normal 6 x 6 output.
  f->SetValue("Input", EncodeObject(fxObject(&in)));
  // Copied by value so the later comparison is against a separate picture, not against whatever
  // Output holds afterwards.
  const TfxTestBitmap first = *DecodeObject(f->GetValue("Output")).As<TfxTestBitmap>();
  // Scale 0.05 shrinks the 6 x 6 input to 0.3 pixels, so this run produces nothing.
  f->SetValue("Scale", 0.05);
  const auto* second = DecodeObject(f->GetValue("Output")).As<TfxTestBitmap>();
  ASSERT_NE(second, nullptr);
  // The empty run leaves the earlier output readable and unchanged.
  EXPECT_EQ(second->Px, first.Px);
}

}  // namespace
