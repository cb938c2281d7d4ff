// The float kernel's transforms: a single-precision 2-D affine map, the
// placement record (flips, scales, slant, angle, offset) a placed object's map
// is built from, and the full mapping of a placed object through its placement
// and an offset. All are plain values, copied freely.
#pragma once

#include "shapekernel/float_bounds.h"
#include "shapekernel/float_shape_point.h"
#include "utility/fixed_vector.h"
#include "utility/points.h"
#include "utility/utility_forward.h"

namespace Zantiq::Orvella::ShapeKernel {

// Flips, axis scales, slant, overall scale, angle (radians) and offset, from
// which DTAffine2D::Master builds a placed object's transform.
struct DTMasterAffine2D {
    bool flip_horizontal = false;
    bool flip_vertical = false;
    double scale_horizontal = 1.0;
    double scale_vertical = 1.0;
    double slant = 0.0;
    double scale = 1.0;
    double angle = 0.0;
    double offset[2] = {0.0, 0.0};

    // offset points at two doubles, which are copied.
    void Init(bool flip_h, bool flip_v, double scale_h, double scale_v, double slant_, double scale_,
              double angle_, const double* offset_);
};

// x' = a x + c y + tx, y' = b x + d y + ty, y down. The default value is the
// zero transform; callers that need the identity call InitIdent.
struct DTAffine2D {
    float a = 0.0f;
    float b = 0.0f;
    float c = 0.0f;
    float d = 0.0f;
    float tx = 0.0f;
    float ty = 0.0f;

    DTAffine2D() = default;
    explicit DTAffine2D(const Utility::COffsetAffine2D& m) { Init(&m); }

    void InitIdent();
    void Init(float a_, float b_, float c_, float d_, float tx_, float ty_);
    // Six 16.16 values in field order.
    void Init(int a_, int b_, int c_, int d_, int tx_, int ty_);
    // Folds the source offset of the fixed-point map into the translation.
    void Init(const Utility::COffsetAffine2D* m);
    void Fetch(float* a_, float* b_, float* c_, float* d_, float* tx_, float* ty_) const;
    // Each field as 16.16: trunc(field * 65536 + 0.5) in double precision.
    void Fetch(int* a_, int* b_, int* c_, int* d_, int* tx_, int* ty_) const;

    void Translate(const Utility::Vector2D& v);
    void Translate(const Utility::CFixedVector2& v);

    void Transform(Utility::Vector2D& p) const;
    void Transform(Utility::CFixedPoint2& p) const;
    void VecTransform(Utility::Vector2D& v) const;
    // Through the inverse; a singular transform maps everything to (0, 0).
    void InverseTransform(Utility::Vector2D& p) const;
    void InverseTransform(Utility::CFixedPoint2& p) const;
    void InverseTransformVec(Utility::Vector2D& v) const;
    // The bounds of the four mapped corners; an empty box is left alone.
    void TransformBounds(DTBounds* box) const;
    void InverseTransformBounds(DTBounds* box) const;

    // Scales the output by s about p: what mapped onto p still does.
    void SetScaling(float s, const Utility::Vector2D& p);
    void SetScaling(int s, const Utility::CFixedPoint2& p); // 16.16
    // Becomes the transform that applies o first and then this one.
    void ComposeBefore(const DTAffine2D* o);
    // The square root of the absolute determinant: the geometric mean of the
    // axis scales (a mirroring transform has a negative determinant, and its
    // scale is that of its mirror image).
    float GetScale() const;
    // Rebuilds all six fields: axis scales with flips, slant, rotation,
    // overall scale, then the offset.
    void Master(const DTMasterAffine2D* m);

private:
    // 1/det, or 0 when the determinant is 0.
    float InverseFactor() const;
    void InverseMap(float& x, float& y, bool with_translation) const;
};

// What a placed object maps its points through before the full transform's
// offset: the text layers' placement (its master transform, then its text
// curve) implements it.
class DTPlacementMapping {
public:
    virtual void TransformPoint(const Utility::Vector2D& in, Utility::Vector2D& out, const Utility::Vector2D& reference) const = 0;
    virtual void TransformShape(const TShapePoint& in, TShapePoint& out, const Utility::Vector2D& reference) const = 0;
    virtual void TransformBounds(const DTBounds& in, DTBounds& out, const Utility::Vector2D& reference) const = 0;
    // TransformShape of count points, in[i] to out[i], all with one
    // reference; a placement may map them at once.
    virtual void TransformShapes(const TShapePoint* in, TShapePoint* out, int count,
                                 const Utility::Vector2D& reference) const {
        for (int i = 0; i < count; ++i) TransformShape(in[i], out[i], reference);
    }

protected:
    ~DTPlacementMapping() = default;
};

// One placed object's whole mapping: its placement, then an offset. The
// placement is not owned and must outlive the value.
struct DTFullTransform {
    const DTPlacementMapping* placement = nullptr;
    Utility::Vector2D offset;
    Utility::Vector2D reference;

    void TransformPoint(const Utility::Vector2D& in, Utility::Vector2D& out) const;
    void TransformShape(const TShapePoint& in, TShapePoint& out) const;
    // TransformShape of count points, in[i] to out[i].
    void TransformShapes(const TShapePoint* in, TShapePoint* out, int count) const;
    void TransformBounds(const DTBounds& in, DTBounds& out) const;
};

} // namespace Zantiq::Orvella::ShapeKernel
