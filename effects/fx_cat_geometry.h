// Category "Geometry": AffineTransform, PerspectiveTransform, Crop. These size
// their own output; the two transforms work out their mapping on the processor
// and hand only its inverse to the pixel program.
#pragma once

#include "effects/fx_effect.h"

// A 3 x 3 matrix acting on row vectors: (x, y, 1) x M. mRC is row R, column C;
// m31, m32 translate, m13, m23 are the perspective terms. Declared in this
// order on purpose.
struct TfxAffineMatrix {
  float m11, m12, m31;
  float m21, m22, m32;
  float m13, m23, m33;
};

TfxAffineMatrix IdentityMatrix();
// A x B: applies A first, then B.
TfxAffineMatrix MatrixMultiply(const TfxAffineMatrix& a, const TfxAffineMatrix& b);
// Turns clockwise on the screen (y downwards) for a positive angle.
TfxAffineMatrix RotationMatrix(double radians);
// The weight takes 1 in place of m33; every matrix transformed here has m33 = 1.
TfxPoint TransformPoint(const TfxPoint& p, const TfxAffineMatrix& m);
double MatrixDeterminant(const TfxAffineMatrix& m);
void AdjointMatrix(TfxAffineMatrix& m);
void ScaleMatrix(TfxAffineMatrix& m, double factor);
// A (nearly) singular matrix becomes the identity.
void InvertMatrix(TfxAffineMatrix& m);

// What the affine and the perspective filter share: the output is sized to the
// transformed picture's bounding box, and the program gets the inverse mapping.
class TfxTransformFilter : public TfxEffectFilter {
 public:
  void CalcOutputSize(int& width, int& height) override;
  void PreparePass() override;
  // The forward mapping of normalised input to normalised output coordinates,
  // before fitting, for an input of w x h pixels.
  virtual void PrepareMatrix(int w, int h) = 0;

 protected:
  // perspective: the program also divides by a weight, read from c[4].
  TfxTransformFilter(const char* name, bool perspective);

  TfxAffineMatrix FMatrix = IdentityMatrix();
  TfxAffineMatrix FInvMatrix = IdentityMatrix();
  bool FPerspective;
};

// Rotation about a centre point in pixel space, then uniform scaling.
class TfxAffineFilter : public TfxTransformFilter {
 public:
  TfxAffineFilter();
  void PrepareMatrix(int w, int h) override;
};

// The projective mapping of the unit square onto four corner points.
class TfxPerspectiveFilter : public TfxTransformFilter {
 public:
  TfxPerspectiveFilter();
  void PrepareMatrix(int w, int h) override;
};

class TfxCropFilter : public TfxEffectFilter {
 public:
  TfxCropFilter();
  void CalcOutputSize(int& width, int& height) override;
};
