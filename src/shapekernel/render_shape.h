// Puts figures onto rasters (the fill and the stroke of a shape, its fill with
// an inside shadow, rectangles, frames, ovals and quadrilaterals), each fed as
// edges to a scan converter whose coverage rows are composited into a 32-bit
// picture, a 16-bit picture, an 8-bit mask or a picture's mask bytes.
#pragma once

#include <cstdint>

#include "utility/affine.h"
#include "utility/fixed_vector.h"
#include "utility/pixel.h"
#include "utility/pixel_blocks.h"
#include "utility/rects.h"

namespace Zantiq::Orvella::ShapeKernel {

class CBezierEvaluator;
class CScanConverterBase;
class CShape;

// Every entry point clips the figure's box (mapped by the transform) to the
// clip rectangle, given in destination pixels, and draws nothing when the box
// is empty or lies outside it. The clip is also held to the destination.

// The fill of a shape in its fill colour and opacity, under its fill rule.
// The table, value and flag are carried for callers and do not change the result.
void RenderShapeIntoPicture(CScanConverterBase* sc, CShape* shape, short kind,
                            Utility::CAffine2D* affine, Utility::CPicture* picture, Utility::CRect* clip,
                            const unsigned char* table, short value, bool flag);
void RenderShapeIntoPicture16(CScanConverterBase* sc, CShape* shape, short kind,
                              Utility::CAffine2D* affine, Utility::CPicture16* picture, Utility::CRect* clip);
// The fill's coverage united into the mask at full opacity, whatever the
// shape's opacities.
void RenderShapeIntoMask8(CScanConverterBase* sc, CShape* shape, Utility::CAffine2D* affine,
                          Utility::CMask8* mask, Utility::CRect* clip);

// The stroke of a shape in its stroke colour and opacity, always nonzero; the
// stroke width is a width in destination pixels.
void RenderStrokedShapeIntoPicture(CScanConverterBase* sc, CShape* shape, short kind,
                                   Utility::CAffine2D* affine, Utility::CPicture* picture, Utility::CRect* clip,
                                   const unsigned char* table, short value, bool flag);
void RenderStrokedShapeIntoPicture16(CScanConverterBase* sc, CShape* shape, short kind,
                                     Utility::CAffine2D* affine, Utility::CPicture16* picture, Utility::CRect* clip);

// The fill, tinted toward the shadow colour by mixAmount (16.16) and showing
// the plain fill colour through the shadow mask, which covers shadowRect
// (destination pixels). Nothing is drawn when the scratch row cannot be had.
void RenderInsideShadow8ShapeIntoPicture(CScanConverterBase* sc, CShape* shape, short kind,
                                         Utility::CAffine2D* affine, Utility::CPicture* picture, Utility::CRect* clip,
                                         Utility::CMask8* shadowMask, Utility::CRect* shadowRect, CPixel shadowColour,
                                         int mixAmount, short maskKind);

// The box of the mapped bounds.
void RenderRectIntoPicture(CScanConverterBase* sc, Utility::CBounds* bounds, CPixel colour, int opacity,
                           short kind, Utility::CAffine2D* affine, Utility::CPicture* picture, Utility::CRect* clip);
// The ellipse inscribed in the box of the mapped bounds.
void RenderOvalIntoPicture(CScanConverterBase* sc, Utility::CBounds* bounds, CPixel colour, int opacity,
                           short kind, Utility::CAffine2D* affine, Utility::CPicture* picture, Utility::CRect* clip);
// The quadrilateral p0 p1 p2 p3; bounds must enclose the four points.
void RenderQuadrilateralIntoPicture(CScanConverterBase* sc, Utility::CBounds* bounds, const Utility::CFixedPoint2& p0,
                                    const Utility::CFixedPoint2& p1, const Utility::CFixedPoint2& p2,
                                    const Utility::CFixedPoint2& p3, CPixel colour, int opacity, short kind,
                                    Utility::CAffine2D* affine, Utility::CPicture* picture, Utility::CRect* clip);
void RenderQuadrilateralIntoMask8(CScanConverterBase* sc, Utility::CBounds* bounds, const Utility::CFixedPoint2& p0,
                                  const Utility::CFixedPoint2& p1, const Utility::CFixedPoint2& p2,
                                  const Utility::CFixedPoint2& p3, int opacity, Utility::CAffine2D* affine,
                                  Utility::CMask8* mask, Utility::CRect* clip);
// Into the mask bytes of a picture, which hold 255 minus the mask value.
void RenderQuadrilateralIntoMask32(CScanConverterBase* sc, Utility::CBounds* bounds, const Utility::CFixedPoint2& p0,
                                   const Utility::CFixedPoint2& p1, const Utility::CFixedPoint2& p2,
                                   const Utility::CFixedPoint2& p3, int opacity, Utility::CAffine2D* affine,
                                   Utility::CPicture* picture, Utility::CRect* clip);
// A frame of four bands thicknessX and thicknessY (16.16) wide inside the
// bounds, each band's corners mapped by bandAffine and then drawn as a
// quadrilateral through affine.
void RenderHollowRectIntoPicture(CScanConverterBase* sc, Utility::CBounds* bounds,
                                 Utility::CAffine2D* bandAffine, int thicknessX, int thicknessY,
                                 CPixel colour, int opacity, short kind, Utility::CAffine2D* affine,
                                 Utility::CPicture* picture, Utility::CRect* clip);

// The edges of a shape's fill (every contour, children in queue order),
// relative to the working rectangle's top-left corner; curves that cannot
// reach its rows are not flattened.
void ShapeSegments(CScanConverterBase* sc, CBezierEvaluator* evaluator, CShape* shape,
                   Utility::CAffine2D* affine, Utility::CRect* working);
// The edges of the ellipse inscribed in the box of the mapped bounds.
void OvalSegments(CScanConverterBase* sc, Utility::CBounds* bounds, Utility::CAffine2D* affine,
                  Utility::CRect* working);

// Unites coverage times opacity into 8-bit mask values: m + w (255 - m).
void composite_mask8(int opacity, unsigned char* mask, int* coverage, short count);

// The shape's colour reduced to a 16-bit pixel (mask bit and 5 bits a channel).
Utility::Pixel16 ShapeColourToPixel16(CPixel colour);

// Span contexts and scan procedures of the family.
struct TPictureSpan {
    Utility::CPicture* picture;
    CPixel colour;
    int32_t opacity;
    int16_t kind;
    bool flag;
    const unsigned char* table;
    int16_t leftPlusTop;
    int16_t value;
};
struct TPicture16Span {
    Utility::CPicture16* picture;
    Utility::Pixel16 colour;
    int32_t opacity;
    int16_t kind;
};
struct TMaskSpan {
    void* mask; // CMask8*, or CPicture* for the mask bytes
    int32_t opacity;
};
struct TInsideShadowSpan {
    Utility::CPicture* picture;
    CPixel fillColour;
    int32_t opacity;
    int16_t kind;
    Utility::CMask8* shadowMask;
    int32_t shadowLeft, shadowTop, shadowRight, shadowBottom; // relative to the working rectangle
    CPixel shadowColour;
    int32_t mixAmount;
    int16_t maskKind;
    CPixel* scratch;
};

void scanproc(void* context, int y, int x, int count, int* coverage);
void scanproc16(void* context, int y, int x, int count, int* coverage);
void scanprocmask8(void* context, int y, int x, int count, int* coverage);
void scanprocmask32(void* context, int y, int x, int count, int* coverage);
void inside_shadow_scanproc8(void* context, int y, int x, int count, int* coverage);

} // namespace Zantiq::Orvella::ShapeKernel
