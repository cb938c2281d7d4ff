// Puts float shapes and float quadrilaterals onto 32-bit pictures and 8-bit
// masks: each maps its geometry through a placed object's full transform and
// an affine map, clips it to a rectangle of the target, feeds the edges to a
// scan converter and composites each covered span.
#pragma once

#include <vector>

#include <cstdint>

#include "platform/core/pixel_word.h"
#include "shapekernel/float_affine.h"
#include "shapekernel/float_bounds.h"
#include "shapekernel/scan_converter.h"
#include "utility/pixel_blocks.h"
#include "utility/rects.h"

namespace Zantiq::Orvella::ShapeKernel {

class DTBezierEvaluator;
class DTShape;

// The edges of a shape tree in the coordinates of the clipped rectangle rect;
// curves that cannot reach its rows are not flattened. False when an edge
// could not be stored. drop_retraced: a straight line out and the same line
// back (a glyph's contour joined to its origin), which covers nothing, is
// left out, as the body and mask renders leave it out.
bool DTShapeSegments(CScanConverterBase* sc, DTBezierEvaluator* evaluator, DTShape* shape, const DTFullTransform& full,
                     const DTAffine2D& affine, const Utility::CRect& rect, bool drop_retraced = false);

// A shape's body in its fill colour and opacity by its layer composite method
// (0-25). With the layer flag only the mask bytes take the coverage; with the
// special flag too, the colour is laid over the picture's inverted mask bytes.
// True when done or nothing is to be drawn; false when the render could not run.
// What such a render leaves for drawing the same shape again on a picture of
// the same size through the same maps, clip, method and flags: nothing to
// draw, or the slice it drew on and the converter's hold on its rows; or the
// slice and the name the render was asked for by, when the converter did not
// keep its rows (it may keep them by the next draw: a render of the same name
// since may have); or no way to draw it again but afresh.
struct DTKeptShapeRender {
    enum Kind : uint8_t { kAfresh, kNothing, kRows, kNamed } kind = kAfresh;
    Utility::CRect rect;
    CScanConverterBase::Kept rows;
    std::vector<int32_t> name; // kNamed: the render's name, as the converter was given it
    bool nameKeyed = false;    // kNamed: nameKey is the converter's key of the name
    uint64_t nameKey = 0;
};
bool DTRenderShapeIntoPicture(CScanConverterBase* sc, DTShape* shape, int16_t method, const DTFullTransform& full,
                              const DTAffine2D& affine, Utility::CPicture* picture, const Utility::CRect& clip, bool layer, bool special,
                              DTKeptShapeRender* kept = nullptr);
// The render `kept` describes drawn again, in the shape's colour and opacity
// of now: true when drawn; false, with nothing drawn, when the converter no
// longer holds its rows (the caller then renders afresh). A named render the
// converter holds by now is drawn from its rows, and `kept` becomes its hold.
bool DTReplayShapeIntoPicture(CScanConverterBase* sc, const DTShape& shape, int16_t method, Utility::CPicture* picture,
                              bool layer, bool special, DTKeptShapeRender& kept);

// The body with an inside shadow: the shadow colour over the body colour
// except where the shadow mask (shadow_rect in picture coordinates) is set.
bool DTRenderInsideShadowShapeIntoPicture(CScanConverterBase* sc, DTShape* shape, int16_t kind,
                                          const DTFullTransform& full, const DTAffine2D& affine, Utility::CPicture* picture,
                                          const Utility::CRect& clip, Utility::CMask8* shadow_mask, const Utility::CRect& shadow_rect,
                                          CPixel shadow_colour, float shadow_opacity, int16_t shadow_kind);
// The same on a slice already cut for rect, shadow_rect in slice coordinates.
bool dtrender_inside_shadow_shape(CScanConverterBase* sc, DTShape* shape, bool stroke, int16_t kind,
                                  const DTFullTransform& full, const DTAffine2D& affine, const Utility::CRect& rect,
                                  Utility::CPicture* slice, Utility::CMask8* shadow_mask, const Utility::CRect& shadow_rect, CPixel shadow_colour,
                                  float shadow_opacity, int16_t shadow_kind);

// The coverage of a shape united into a mask at full strength, whatever the
// shape's opacities (which are as they were afterwards).
bool DTRenderShapeIntoMask(CScanConverterBase* sc, DTShape* shape, const DTFullTransform& full,
                           const DTAffine2D& affine, Utility::CMask8* mask, const Utility::CRect& clip);
bool dtrender_shape_into_mask(CScanConverterBase* sc, DTShape* shape, bool stroke, const DTFullTransform& full,
                              const DTAffine2D& affine, const Utility::CRect& rect, Utility::CMask8* slice);

// A quadrilateral p1-p4 (bounds: the box of the four) in one colour by composite kind.
void DTRenderQuadrilateralIntoPicture(CScanConverterBase* sc, const DTBounds& bounds, const Utility::Vector2D& p1,
                                      const Utility::Vector2D& p2, const Utility::Vector2D& p3, const Utility::Vector2D& p4, CPixel colour,
                                      float opacity, int16_t kind, const DTAffine2D& affine, Utility::CPicture* picture,
                                      const Utility::CRect& clip);
// The same in shape space: each side followed through the full transform to
// within a quarter pixel.
void DTRenderTransformedQuadrilateralIntoPicture(CScanConverterBase* sc, const DTBounds& bounds, const Utility::Vector2D& p1,
                                                 const Utility::Vector2D& p2, const Utility::Vector2D& p3, const Utility::Vector2D& p4,
                                                 CPixel colour, float opacity, int16_t kind,
                                                 const DTFullTransform& full, const DTAffine2D& affine,
                                                 Utility::CPicture* picture, const Utility::CRect& clip);
// A frame inside bounds: side bars h wide, top and bottom bars v high, not overlapping.
void DTRenderHollowRectIntoPicture(CScanConverterBase* sc, const DTBounds& bounds, const DTFullTransform& full,
                                   float h, float v, CPixel colour, float opacity, int16_t kind,
                                   const DTAffine2D& affine, Utility::CPicture* picture, const Utility::CRect& clip);

// The span procedures, exposed for the callers that render through their own frames.
struct DTShapeRenderer {
    DTShapeRenderer(Utility::CPicture* slice_, float opacity_, int16_t method_, CPixel colour_)
        : slice(slice_), opacity(opacity_), method(method_), colour(colour_) {}
    static void scanproc(void* context, int y, int x, int count, int* coverage);
    static void layerscanproc(void* context, int y, int x, int count, int* coverage);
    static void specialscanproc(void* context, int y, int x, int count, int* coverage);
    // scanproc on rows the converter kept in 16 bits, for the normal method
    // at full opacity only.
    static void packedscanproc(void* context, int y, int x, int count, const uint16_t* coverage);

    Utility::CPicture* slice;
    float opacity;
    int16_t method;
    CPixel colour;
};

} // namespace Zantiq::Orvella::ShapeKernel
