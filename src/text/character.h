// One laid-out character of a text layer: its code, its glyph as outer
// contours (holes as their children) in placement space, its advance, its
// place on the baseline, its colour and the cached bounds of the glyph after
// the placement and curve; and the outline sink that builds the glyph from
// the platform font's outline callbacks.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "picture/picture_forward.h"
#include "platform/core/pixel_word.h"
#include "shapekernel/float_affine.h"
#include "shapekernel/float_bounds.h"
#include "shapekernel/float_render.h"
#include "shapekernel/float_shape.h"
#include "shapekernel/shapekernel_forward.h"
#include "utility/fixed_vector.h"
#include "utility/pixel_blocks.h"
#include "utility/rects.h"

namespace Zantiq::Orvella::Text {

class CObjectPlacement;

// What a glyph build answers when a contour cannot be built.
inline constexpr uint32_t kGlyphOutlineFailed = 0x80014005u;

class CCharacter {
public:
    static constexpr uint16_t kCarriageReturn = 13;

    explicit CCharacter(CObjectPlacement* placement_);
    ~CCharacter() { Dispose(); }
    CCharacter(const CCharacter&) = delete;
    CCharacter& operator=(const CCharacter&) = delete;

    // Traces the glyph of code in font through t (36 units per em, font y
    // up) and appends its contours; false when the font cannot outline it
    // (the contours delivered before the failure stay).
    bool GetCharacter(uint16_t code_, const ShapeKernel::DTAffine2D* t,
                      ShapeKernel::CFont* font_);
    // The same with the layout's transform: 36 units per em at the char point.
    bool BuildGlyph();
    // The glyph as BuildGlyph builds it in place of the contours held: those
    // held are kept when they are that very build (the same code, font, size
    // and char point, and nothing changed them since), otherwise dropped and
    // built again.
    bool RebuildGlyph();
    bool Translate(const Utility::Vector2D& d);

    void SetCharPoint(const Utility::Vector2D& p) { charPoint = p, boundsValid = false; }
    const Utility::Vector2D& GetCharPoint() const { return charPoint; }
    void SetFont(ShapeKernel::CFont* f) { font = f, asBuilt = false; }
    ShapeKernel::CFont* GetFont() const { return font; }
    float GetWidth() const { return float(advance.x) / 65536.0f; }
    Utility::Vector2D GetMiddlePoint() const { return {charPoint.x + GetWidth() / 2.0f, charPoint.y}; }
    void SetColor(CPixel colour);
    void SetOpacity(float opacity);
    void InvalidateBounds() { boundsValid = false; }

    // The glyph's bounds after the placement and curve, rebuilt when stale.
    const ShapeKernel::DTBounds& BoundsAfterCurveTransform();
    void GetCharacterTextBounds(ShapeKernel::DTBounds& out);
    void GetCharacterShadowBounds(ShapeKernel::DTBounds& out);
    void GetCharacterTextAndShadowBounds(ShapeKernel::DTBounds& out);
    // p in document space.
    bool PtInCharacter(const Utility::Vector2D& p);

    bool RenderIntoPicture(Utility::CPicture* picture, const Utility::CRect& rect,
                           const ShapeKernel::DTAffine2D& view, int16_t method,
                           bool layer, bool special);
    // Asks for the memory a body render drawn again from its memory reads
    // first, ahead of that render.
    void FetchKeptBodyAhead(const ShapeKernel::CScanConverterBase& sc) const;
    // The two steps before that, a glyph apart each: asks for this
    // character's note of its last body render, then (the note read) for
    // its lists of kept renders and of shapes, so that FetchKeptBodyAhead
    // reads them at once.
    void FetchBodyNoteAhead() const;
    void FetchKeptListAhead() const;
    bool RenderIntoPictureShadow(Utility::CPicture* picture, const Utility::CRect& rect,
                                 const ShapeKernel::DTAffine2D& view,
                                 CPixel shadow_colour, float shadow_opacity, int16_t method,
                                 bool layer, bool special);
    bool RenderInsideShadowIntoPicture(Utility::CPicture* picture, const Utility::CRect& rect,
                                       const ShapeKernel::DTAffine2D& view,
                                       int16_t body_method, Utility::CMask8* shadow_mask,
                                       const Utility::CRect& shadow_rect, CPixel shadow_colour,
                                       float shadow_opacity, int16_t shadow_method);
    bool RenderIntoMask(const Utility::Vector2D& offset, Utility::CMask8* mask, const Utility::CRect& rect,
                        const ShapeKernel::DTAffine2D& view);
    bool RenderIntoMaskShadow(Utility::CMask8* mask, const Utility::CRect& rect,
                              const ShapeKernel::DTAffine2D& view);
    // One vector shape layer per glyph shape, into the group's list, each
    // named with this character appended (placement_shapes.cpp); the shadow's
    // moved by the shadow offset in the given colour and opacity.
    void GenerateShapesBody(Picture::canvas* c, Picture::cruiser_group* group, int16_t method);
    void GenerateShapesShadow(Picture::canvas* c, Picture::cruiser_group* group, int16_t method, CPixel colour, float opacity);
    void Dispose() { shapes.clear(), ShapesChanged(); }
    // For anything that changes the contours in place: they are no longer
    // what a build gives.
    void ShapesChanged() { asBuilt = false, pointBoundsKnown = false, ShapesMoved(); }

    uint16_t code = 0;
    std::vector<std::unique_ptr<ShapeKernel::DTShape>> shapes;
    Utility::CFixedVector2 metricOffset;
    Utility::CFixedVector2 advance;
    CObjectPlacement* placement;
    ShapeKernel::CFont* font = nullptr;
    CPixel color = 0;
    Utility::Vector2D charPoint;
    ShapeKernel::DTBounds cachedBounds;
    bool boundsValid = false;

private:
    // The transform BuildGlyph traces through.
    ShapeKernel::DTAffine2D LayoutTransform() const;
    // GetCharacter; laid_out where t is LayoutTransform, whose glyph is built
    // from the font's kept build at the origin when no contours are held.
    bool Trace(uint16_t code_, const ShapeKernel::DTAffine2D* t,
               ShapeKernel::CFont* font_, bool laid_out);
    ShapeKernel::DTFullTransform Full(const Utility::Vector2D& offset) const;
    // Whether shapes, metricOffset and advance are just what the last
    // successful GetCharacter into no contours made, and what it was given.
    bool asBuilt = false;
    struct BuildKey {
        ShapeKernel::CFont* font = nullptr;
        float size = 0.0f;
        uint16_t code = 0;
        ShapeKernel::DTAffine2D transform;
    } built;
    bool SameBuild(const ShapeKernel::DTAffine2D& t) const;
    // The extremes of every point and control point of the top-level
    // contours, all finite, as the last build into no contours found them
    // (moved with the glyph since); unknown where anything else changed them.
    ShapeKernel::DTBounds pointBounds;
    bool pointBoundsKnown = false;
    // BoundsAfterCurveTransform from the extreme points alone where that
    // gives the same bounds; false where every point must be mapped.
    bool StraightBounds(ShapeKernel::DTBounds& out) const;
    template <class Render>
    bool EachShape(Render&& render);

    // The contours are no longer those the body was last drawn from. A note
    // already let go of (whose key nothing reads while it is not valid) is
    // left as it is: clearing its words again costs each build.
    void ShapesMoved() {
        ++shapesVersion;
        if (bodyMemo.valid || bodyMemo.kept.capacity() != 0) bodyMemo = BodyMemo{};
    }
    // Counts every change of the contours.
    uint64_t shapesVersion = 0;
    // What the last body render into a picture drew each shape from, and
    // everything that render followed from: the same words again draw the
    // same pixels from the converter's memory, without mapping a point.
    static constexpr size_t kBodyKeyWords = 30;
    using BodyKey = std::array<uint32_t, kBodyKeyWords>;
    struct BodyMemo {
        bool valid = false;
        BodyKey key{};
        std::vector<ShapeKernel::DTKeptShapeRender> kept; // one for each shape
    } bodyMemo;
    // The words of a body render; false where the placement's curve bends
    // the text (its words would be every sample's).
    bool MakeBodyKey(BodyKey& key, const Utility::CPicture& picture, const Utility::CRect& rect,
                     const ShapeKernel::DTAffine2D& view, int16_t method,
                     bool layer, bool special) const;
};

} // namespace Zantiq::Orvella::Text
