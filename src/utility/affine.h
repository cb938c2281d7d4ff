// 2-D affine transforms of the drawing core: CAffine2D maps shape and glyph
// coordinates to picture coordinates with six 16.16 coefficients, and
// CMasterAffine2D holds the same transform decomposed into flips, scales,
// skew, rotation and offset so that each part can be edited on its own.
#pragma once

#include <cstdint>

#include "utility/fixed_vector.h"
#include "utility/rects.h"

namespace Zantiq::Orvella::Utility {

// Flips, axis scales, skew, uniform scale, rotation (radians) and offset
// (pixels), applied in that order.
struct CMasterAffine2D {
    bool flipX = false;
    bool flipY = false;
    double scaleX = 1.0;
    double scaleY = 1.0;
    double skew = 0.0;
    double scale = 1.0;
    double angle = 0.0;
    double offset[2] = {0.0, 0.0};

    void SetIdentity();
    // offset points at two doubles.
    void Init(bool flipX_, bool flipY_, double scaleX_, double scaleY_, double skew_, double scale_,
              double angle_, double* offset_);
    // Maps p[0], p[1] in place; VecTransform leaves out the offset.
    void Transform(double* p) const;
    void VecTransform(double* p) const;
    // No flip, unit axis scales and no skew (rotation and uniform scale free).
    bool Orthonormal() const;
    // Orthonormal with unit scale and no rotation: only the offset remains.
    bool JustOffset() const;
};

// x' = xx*x + xy*y + tx, y' = yx*x + yy*y + ty, all fields 16.16.
struct CAffine2D {
    int32_t xx = 0x10000;
    int32_t yx = 0;
    int32_t xy = 0;
    int32_t yy = 0x10000;
    int32_t tx = 0;
    int32_t ty = 0;

    void SetIdentity();
    void Init(int xx_, int yx_, int xy_, int yy_, int tx_, int ty_);
    void Fetch(int* xx_, int* yx_, int* xy_, int* yy_, int* tx_, int* ty_) const;
    void Translate(const CFixedVector2& v);

    void Transform(CFixedPoint2& p) const;
    void Transform(const CFixedPoint2& p, CFixedPoint2& out) const;
    // Linear part only, each product truncated by itself.
    void VecTransform(CFixedVector2& v) const;
    // Inverse mappings; a singular transform maps everything to (0, 0).
    void InverseTransform(CFixedPoint2& p) const;
    void InverseTransformVec(CFixedVector2& v) const;
    // Bounds of the four mapped corners; empty bounds are left unchanged.
    void TransformBounds(CBounds* b) const;
    void InverseTransformBounds(CBounds* b) const;

    // |determinant| as a float in real units, and its square root in 16.16.
    float GetScaleSquared() const;
    int GetScale() const;
    // Post-scales by the 16.16 factor s about centre.
    void SetScaling(int s, const CFixedPoint2& centre);
    // Becomes the transform that applies other first and then this one.
    void ComposeBefore(const CAffine2D* other);
    // Replaces the transform by its inverse (all zeros when singular).
    void Inverse();

    void Master(const CMasterAffine2D* m);
    void ComputeMaster(CMasterAffine2D& m) const;
};

} // namespace Zantiq::Orvella::Utility
