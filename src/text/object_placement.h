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

namespace Zantiq::Orvella::Text {

class CText;

// A value as 16.16 (x 65536 + 0.5, truncated), held to the 16.16 range; no
// number gives 0.
int32_t PlacementFixed(double v);
// An angle in radians as 16.16 radians of the same direction: one beyond a
// whole turn is first brought within half a turn either way; no number
// gives 0.
int32_t PlacementFixedAngle(double radians);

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

class CObjectPlacement : public ShapeKernel::DTPlacementMapping {
public:
    CObjectPlacement(CText* text, CPixel body_colour,
                     ShapeKernel::DTCurveTransformation& curve);
    virtual ~CObjectPlacement() = default;
    CObjectPlacement(const CObjectPlacement&) = delete;
    CObjectPlacement& operator=(const CObjectPlacement&) = delete;

    // What the text placement supplies.
    virtual bool RenderIntoMask(const Utility::Vector2D& offset, Utility::CMask8* mask, const Utility::CRect& rect,
                                const ShapeKernel::DTAffine2D& affine) = 0;
    virtual void RenderShadow(Utility::CPicture* picture, const Utility::CRect& rect,
                              const ShapeKernel::DTAffine2D& affine, bool layer,
                              bool special) = 0;
    virtual void RenderShadowMask(Utility::CMask8* mask, const Utility::CRect& rect,
                                  const ShapeKernel::DTAffine2D& affine) = 0;
    virtual void RenderBody(Utility::CPicture* picture, const Utility::CRect& rect,
                            const ShapeKernel::DTAffine2D& affine, bool layer,
                            bool special) = 0;
    virtual void RenderBodyMask(Utility::CMask8* mask, const Utility::CRect& rect,
                                const ShapeKernel::DTAffine2D& affine) = 0;
    // Placement units one document pixel spans along x and y at the base point.
    virtual void OneDatabasePixel(float* x, float* y) = 0;
    // The laid-out text's bounds in the document without blur.
    virtual void GetTextBoundsNoBlur(ShapeKernel::DTBounds& out) = 0;
    // Marks every character's cached bounds stale.
    virtual void InvalidateCharacterBounds() = 0;
    // The zoom of the document view the text is shown in (1 without one).
    virtual float ViewZoom() const { return 1.0f; }
    // The body with its inner shadow taken from the given mask (shadow_rect
    // in picture coordinates); the plain body by default.
    virtual void RenderBodyWithShadowMask(Utility::CPicture* picture, const Utility::CRect& rect,
                                          const ShapeKernel::DTAffine2D& affine,
                                          bool layer, bool special, Utility::CMask8* /*shadow_mask*/,
                                          const Utility::CRect& /*shadow_rect*/) {
        RenderBody(picture, rect, affine, layer, special);
    }

    // ---- compositing (placement_compositing.cpp). The picture or masks
    // cover (0, 0) to their size; rect is the part to update; affine maps
    // the document to their pixels. Blurred and inner-shadow layers go
    // through cached masks, plain ones straight to the shape rendering.
    // The shadow then the body into a picture; special inverts the mask
    // bytes around each plain composite.
    bool RenderIntoPicture(Utility::CPicture* picture, const Utility::CRect& rect,
                           const ShapeKernel::DTAffine2D& affine, bool special);
    // The body's and the shadow's coverage into two masks; *shadow_visible
    // is false for an inner shadow.
    bool RenderIntoMask8s(Utility::CMask8* body_out, Utility::CMask8* shadow_out, const Utility::CRect& rect,
                          const ShapeKernel::DTAffine2D& affine,
                          bool* shadow_visible);
    // The body or the shadow as the mask bytes of a layer whose colour the
    // caller has filled; colour bytes stay as they are.
    void RenderBodyIntoLayer(Utility::CPicture& layer, const Utility::CRect& rect,
                             const ShapeKernel::DTAffine2D& affine);
    void RenderShadowIntoLayer(Utility::CPicture& layer, const Utility::CRect& rect,
                               const ShapeKernel::DTAffine2D& affine);
    // Renders the coverage moved by offset into a mask covering the text's
    // mapped bounds (and extra) cut to renderRect grown by the blur margins,
    // then blurs it. The slot is empty when the text lies outside renderRect
    // or on failure (false).
    bool PrepareDefocusedMask(Utility::CMask8** slot, Utility::CRect* slot_rect,
                              const ShapeKernel::DTAffine2D& affine, bool* clipped,
                              const Utility::Vector2D& offset, float focus, const Utility::CRect* extra);
    bool PrepareMotionBlurredMask(Utility::CMask8** slot, Utility::CRect* slot_rect,
                                  const ShapeKernel::DTAffine2D& affine,
                                  bool* clipped, const Utility::Vector2D& offset, float amount,
                                  float direction, const Utility::CRect* extra);
    // Leaves in the shadow mask the part of the body the moved copy does not cover.
    static bool ClipInsideShadowMask(Utility::CMask8* body_mask, const Utility::CRect& body_rect, Utility::CMask8* shadow_mask,
                                     const Utility::CRect& shadow_rect);
    // The body tinted by the shadow outside the moved copy, through the body mask.
    // Uses the body's and the shadow's composite methods.
    bool CompositeInsideShadowMask(Utility::CMask8* body_mask, const Utility::CRect* body_rect, Utility::CPicture* picture,
                                   const Utility::CRect& picture_rect, CPixel body_colour, float body_opacity,
                                   Utility::CMask8* shadow_mask, const Utility::CRect* shadow_rect, CPixel shadow_colour,
                                   float shadow_opacity);
    // A flat colour through the mask into the picture, by layer composite method.
    static bool CompositeMask(Utility::CMask8* mask, const Utility::CRect* mask_rect, Utility::CPicture* picture, const Utility::CRect& picture_rect,
                              CPixel colour, float opacity, int16_t method);
    // 255 minus each mask value into the picture's mask bytes.
    static bool StoreMaskAsAlpha(Utility::CMask8* mask, const Utility::CRect* mask_rect, Utility::CPicture* picture, const Utility::CRect& picture_rect);
    static bool CopyInMask(Utility::CMask8* source, const Utility::CRect* source_rect, Utility::CMask8* destination, const Utility::CRect& destination_rect);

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
    void SetShadowOffset(const Utility::Vector2D& p);
    void GetShadowOffset(Utility::Vector2D& out) const { out = shadowOffset; }
    // Turns the requested shadow kind into the one rendering reads.
    void ResetShadow();

    // Moves the text by d in the document, keeping aligned cached masks aligned.
    void Translate(const Utility::Vector2D& d);
    // Moves the text so that its master translation becomes p.
    void SetPosition(const Utility::Vector2D& p);
    void TranslateShadow(const Utility::Vector2D& d);
    // Recomputes the text's bounds; after every change of transform, curve or text.
    void TransformUpdate();
    void Invalidate() {}
    void MoveBezier(Point p);
    void MoveBezier(const Utility::Vector2D& p);
    void GetCenter(Utility::Vector2D& out) const { curve->GetCenter(out); }
    void GetCenter(Point& out) const;
    // Rebuilds the placement affine from the master record.
    void MasterChanged() { placementAffine.Master(&master); }

    // Through the placement affine, then the curve given the mapped reference.
    void TransformPoint(const Utility::Vector2D& in, Utility::Vector2D& out, const Utility::Vector2D& reference) const override;
    // The reference through the placement affine, and TransformPoint with a
    // reference mapped so: the points of one glyph share their reference.
    Utility::Vector2D MappedReference(const Utility::Vector2D& reference) const;
    void TransformPointMapped(const Utility::Vector2D& in, Utility::Vector2D& out, const Utility::Vector2D& mapped_reference) const;
    void TransformShape(const ShapeKernel::TShapePoint& in,
                        ShapeKernel::TShapePoint& out,
                        const Utility::Vector2D& reference) const override;
    // On a straight curve every point is mapped in one loop, the affine and
    // the move to the curve's start as TransformPointMapped does them.
    void TransformShapes(const ShapeKernel::TShapePoint* in, ShapeKernel::TShapePoint* out, int count,
                         const Utility::Vector2D& reference) const override;
    // The box of a 4 x 4 grid of mapped points, which follows a bending curve.
    void TransformBounds(const ShapeKernel::DTBounds& in,
                         ShapeKernel::DTBounds& out,
                         const Utility::Vector2D& reference) const override;

    // One screen pixel in placement units: OneDatabasePixel over the view zoom.
    void OneScreenPixel(float* x, float* y);
    // The bounds of the origin marker, a cross 6 screen pixels long.
    void OriginBounds(ShapeKernel::DTBounds* out);
    // Grows bounds by the blur margins of the body or the shadow.
    void DefocusOutsize(ShapeKernel::DTBounds* bounds, bool of_shadow) const;
    // The same, then the shadow's bounds move by its offset.
    void DefocusAndTranslate(ShapeKernel::DTBounds& bounds, bool of_shadow) const;

    bool shadowRequested = false;
    bool shadowOutside = false;
    ShapeKernel::DTMasterAffine2D master;
    ShapeKernel::DTAffine2D placementAffine;
    bool bodyMaskClipped = false;
    bool shadowMaskClipped = false;
    bool insideShadow = false;
    bool shadowOn = false;
    CText* text;
    Utility::CMask8* bodyMask = nullptr;   // owned; deleted by the text placement's Dispose
    Utility::CMask8* shadowMask = nullptr; // owned
    Utility::CRect bodyMaskRect;
    Utility::CRect shadowMaskRect;
    Utility::CRect renderRect;
    Utility::Vector2D shadowOffset{4.0f, 4.0f};
    TStandardProperties body;
    TStandardProperties shadow;
    CPixel bodyColor;
    CPixel shadowColor = 0;
    ShapeKernel::DTBounds textBounds;
    ShapeKernel::DTCurveTransformation* curve;

protected:
    void DeleteBodyMask();
    void DeleteShadowMask();
    bool PrepareBlurredMask(Utility::CMask8** slot, Utility::CRect* slot_rect,
                            const ShapeKernel::DTAffine2D& affine, bool* clipped,
                            const Utility::Vector2D& offset, float amount, float direction, bool motion,
                            const Utility::CRect* extra);
    void PrepareBodyMask(const ShapeKernel::DTAffine2D& affine,
                         bool for_inner_shadow);
    void PrepareShadowMask(const ShapeKernel::DTAffine2D& affine,
                           const Utility::CRect* extra);

private:
    // Moves the cached mask rectangles with the text when they can follow it.
    void FollowMasks(const Utility::Vector2D& d, bool moved_text);
};

} // namespace Zantiq::Orvella::Text
