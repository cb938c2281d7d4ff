// Everything about a placed text object that is not about its characters:
// the transform from placement space to the document and the curve after it,
// the body and shadow properties, the shadow's offset and kind, the bounds of
// the laid-out text and the cached blurred masks. It maps points, shape
// points and bounds to the document and grows bounds by blur margins.
#pragma once

#include <cstdint>

#include "platform/classic/mac_types.h"
#include "platform/core/pixel_word.h"
#include "shapekernel/float_affine.h"
#include "shapekernel/float_bounds.h"
#include "shapekernel/text_curve.h"
#include "utility/pixel_blocks.h"
#include "utility/rects.h"

class CText;

// The body's or the shadow's properties. Amounts are stored / 36 (x 36 is
// the blur in document pixels); where focus and motion blur are both set,
// focus wins.
struct TStandardProperties {
    float opacity = 1.0f;
    float focus = 0.0f;
    float mbAmount = 0.0f;
    float mbAngle = 0.0f; // radians
    int16_t compositeMethod = 0;
};

class CObjectPlacement : public DTPlacementMapping {
public:
    CObjectPlacement(CText* text, CPixel body_colour, DTCurveTransformation& curve);
    virtual ~CObjectPlacement() = default;
    CObjectPlacement(const CObjectPlacement&) = delete;
    CObjectPlacement& operator=(const CObjectPlacement&) = delete;

    // What the text placement supplies.
    virtual bool RenderIntoMask(const Vector2D& offset, CMask8* mask, const CRect& rect, const DTAffine2D& affine) = 0;
    virtual void RenderShadow(CPicture* picture, const CRect& rect, const DTAffine2D& affine, bool layer,
                              bool special) = 0;
    virtual void RenderShadowMask(CMask8* mask, const CRect& rect, const DTAffine2D& affine) = 0;
    virtual void RenderBody(CPicture* picture, const CRect& rect, const DTAffine2D& affine, bool layer,
                            bool special) = 0;
    virtual void RenderBodyMask(CMask8* mask, const CRect& rect, const DTAffine2D& affine) = 0;
    // Placement units one document pixel spans along x and y at the base point.
    virtual void OneDatabasePixel(float* x, float* y) = 0;
    // The laid-out text's bounds in the document without blur.
    virtual void GetTextBoundsNoBlur(DTBounds& out) = 0;
    // Marks every character's cached bounds stale.
    virtual void InvalidateCharacterBounds() = 0;
    // The zoom of the document view the text is shown in (1 without one).
    virtual float ViewZoom() const { return 1.0f; }

    void SetCompositeMethod(int16_t method) { body.compositeMethod = method; }
    void SetShadowCompositeMethod(int16_t method) { shadow.compositeMethod = method; }
    void SetShadowColor(CPixel colour) { shadowColor = colour; }
    void SetShadowOpacity(float opacity) { shadow.opacity = opacity; }
    // Each stores v / 36; a zero amount drops the cached mask it no longer needs.
    void SetFocus(float v);
    void SetMBAmount(float v);
    void SetMBAngle(float angle) { body.mbAngle = angle; }
    void SetShadowFocus(float v);
    void SetShadowMBAmount(float v);
    void SetShadowMBAngle(float angle) { shadow.mbAngle = angle; }
    void SetShadowOffset(const Vector2D& p);
    void GetShadowOffset(Vector2D& out) const { out = shadowOffset; }
    // Turns the requested shadow kind into the one rendering reads.
    void ResetShadow();

    // Moves the text by d in the document, keeping aligned cached masks aligned.
    void Translate(const Vector2D& d);
    // Moves the text so that its master translation becomes p.
    void SetPosition(const Vector2D& p);
    void TranslateShadow(const Vector2D& d);
    // Recomputes the text's bounds; after every change of transform, curve or text.
    void TransformUpdate();
    void Invalidate() {}
    void MoveBezier(Point p);
    void MoveBezier(const Vector2D& p);
    void GetCenter(Vector2D& out) const { curve->GetCenter(out); }
    void GetCenter(Point& out) const;
    // Rebuilds the placement affine from the master record.
    void MasterChanged() { placementAffine.Master(&master); }

    // Through the placement affine, then the curve given the mapped reference.
    void TransformPoint(const Vector2D& in, Vector2D& out, const Vector2D& reference) const override;
    void TransformShape(const TShapePoint& in, TShapePoint& out, const Vector2D& reference) const override;
    // The box of a 4 x 4 grid of mapped points, which follows a bending curve.
    void TransformBounds(const DTBounds& in, DTBounds& out, const Vector2D& reference) const override;

    // One screen pixel in placement units: OneDatabasePixel over the view zoom.
    void OneScreenPixel(float* x, float* y);
    // The bounds of the origin marker, a cross 6 screen pixels long.
    void OriginBounds(DTBounds* out);
    // Grows bounds by the blur margins of the body or the shadow.
    void DefocusOutsize(DTBounds* bounds, bool of_shadow) const;
    // The same, then the shadow's bounds move by its offset.
    void DefocusAndTranslate(DTBounds& bounds, bool of_shadow) const;

    bool shadowRequested = false;
    bool shadowOutside = false;
    DTMasterAffine2D master;
    DTAffine2D placementAffine;
    bool bodyMaskClipped = false;
    bool shadowMaskClipped = false;
    bool insideShadow = false;
    bool shadowOn = false;
    CText* text;
    CMask8* bodyMask = nullptr;   // owned; deleted by the text placement's Dispose
    CMask8* shadowMask = nullptr; // owned
    CRect bodyMaskRect;
    CRect shadowMaskRect;
    CRect renderRect;
    Vector2D shadowOffset{4.0f, 4.0f};
    TStandardProperties body;
    TStandardProperties shadow;
    CPixel bodyColor;
    CPixel shadowColor = 0;
    DTBounds textBounds;
    DTCurveTransformation* curve;

protected:
    void DeleteBodyMask();
    void DeleteShadowMask();

private:
    // Moves the cached mask rectangles with the text when they can follow it.
    void FollowMasks(const Vector2D& d, bool moved_text);
};
