// A text layer drawn on the fly: its shadow and body composited into a
// caller's block of pixels, the coverage of one pixel for picking, and the
// text and its shadow rasterised tile by tile into new image layers.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "picture/canvas.h"
#include "picture/memory_info.h"
#include "picture/picture.h"
#include "picture/picture_create.h"
#include "picture/tile_store.h"
#include "platform/classic/quickdraw.h"
#include "platform/strings/kvo_string.h"
#include "resources/string_lists.h"
#include "rip/tile.h"
#include "shapekernel/float_affine.h"
#include "shapekernel/float_bounds.h"
#include "text/text_object.h"
#include "text/text_placement.h"
#include "utility/pixel_blocks.h"
#include "utility/rects.h"

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace Zantiq::Orvella::Text {

namespace text_render_detail {

// An opacity at or below this draws nothing. The early exits test !(opacity > kInvisible) instead
// of opacity <= kInvisible, so a NaN opacity also counts as invisible.
constexpr float kInvisible = 0.001f;

// No pixel inside (a CRect of zero width does not count as empty).
bool NoArea(const Utility::CRect& r) { return r.right <= r.left || r.bottom <= r.top; }

// A block of 32-bit pixels, |rows| x columns stored row after row, as a
// picture view (no copy).
Utility::TKvoPixelBucket PixelView(unsigned* pixels, int rows, int columns) {
    // The rows are packed with no padding, so a caller's block must be exactly columns * 4 bytes
    // from one row to the next. A negative row count is taken by its magnitude and the view still
    // runs from the top down.
    Utility::TKvoPixelBucket view{};
    view.pixels = pixels;
    view.width = columns;
    view.height = std::abs(rows);
    view.rowBytes = view.rowContentBytes = view.rowStep = columns * 4;
    view.bitsPerPixel = view.depth = 32;
    view.bytesPerPixel = 4;
    view.topDown = 1;
    view.valid = 1;
    return view;
}

// The area in the block's coordinates, clipped to the block; empty when
// there is nothing to draw.
Utility::CRect BlockArea(const Rect* area, int rows, int columns) {
    Utility::CRect clip;
    // A missing area means nothing to draw, not the whole block. For 100 rows of 50 columns, an
    // area with top -10, left 5, bottom 30 and right 80 is cut to top 0, left 5, bottom 30 and
    // right 50.
    if (area == nullptr || rows == 0 || columns <= 0) return clip;
    clip = Utility::CRect(area->top, area->left, area->bottom, area->right);
    clip.Intersect(Utility::CRect(0, 0, std::abs(rows), columns));
    return clip;
}

// A coverage byte weighted by an opacity, halves away from zero.
unsigned char Weighted(unsigned char coverage, float opacity) {
    // Clamping first keeps the product within 0 to 255, so the cast cannot wrap. A coverage of 255
    // at opacity 0.5 gives 127.5, which becomes 128.
    const float o = std::clamp(opacity, 0.0f, 1.0f);
    return static_cast<unsigned char>(std::lround(double(coverage) * double(o)));
}

// Bytes of the whole tiles over a rectangle of a layer's own pixels.
uint64_t TextTileBytes(const Utility::CRect& r) {
    // The last row and column are found from bottom - 1 and right - 1, so an edge lying exactly on
    // a tile boundary does not add a tile. The coordinates must not be negative, since the
    // division rounds toward zero. The counts are widened to 64 bits before they are multiplied,
    // so a large layer cannot overflow the sum compared with the memory budget.
    if (NoArea(r)) return 0;
    const uint64_t rows = uint64_t((r.bottom - 1) / RIP::kTileSize - r.top / RIP::kTileSize + 1);
    const uint64_t columns = uint64_t((r.right - 1) / RIP::kTileSize - r.left / RIP::kTileSize + 1);
    return rows * columns * uint64_t(RIP::kTileSize) * RIP::kTileSize * 4;
}

// The bounds in whole pixels, clipped to the document (its plane when there
// is none) and held to the largest layer.
Rect LayerRect(const ShapeKernel::DTBounds& b, const Picture::canvas* document) {
    Rect out{0, 0, 0, 0};
    // Values that are not finite must be turned away before the casts to 16 bits below, which have
    // no defined result for them.
    if (b.Null() || !std::isfinite(b.left) || !std::isfinite(b.top) || !std::isfinite(b.right) ||
        !std::isfinite(b.bottom))
        return out;
    const Rect plane = document != nullptr ? document->bounds : Rect{0, 0, Picture::kMaxDocumentSide, Picture::kMaxDocumentSide};
    // Edges are rounded outward so that partly covered pixels are kept: left 10.3 and right 20.2
    // give columns 10 up to 21. The size limit is measured from the clipped top and left, so an
    // oversized text loses its bottom and right parts.
    const double top = std::max<double>(std::floor(b.top), plane.top);
    const double left = std::max<double>(std::floor(b.left), plane.left);
    const double bottom = std::min<double>({std::ceil(b.bottom), double(plane.bottom), top + Picture::kMaxDocumentSide});
    const double right = std::min<double>({std::ceil(b.right), double(plane.right), left + Picture::kMaxDocumentSide});
    // Once this test passes, all four edges lie between the plane's own edges, which are 16-bit
    // values, so the casts below fit.
    if (!(bottom > top && right > left)) return out;
    return Rect{int16_t(top), int16_t(left), int16_t(bottom), int16_t(right)};
}

// An empty rectangle must not take part in the union. LayerRect returns zeros for one, and uniting
// with those would stretch the result to the document's origin.
void UniteRects(Rect& into, const Rect& other) {
    if (other.bottom <= other.top || other.right <= other.left) return;
    if (into.bottom <= into.top || into.right <= into.left) {
        into = other;
        return;
    }
    into = UnitedRects(into, other);
}

} // namespace text_render_detail

namespace text_render_detail {

// Draws into a caller's block of pixels through `draw(picture, clip)`, when
// the text shows and the area holds a pixel of the block.
template <typename Draw>
void DrawIntoBlock(float opacity, CTextPlacement* placement, unsigned* pixels, int rows, int columns,
                   const Rect* area, Draw draw) {
    // Each early exit leaves the caller's pixels as they were; nothing is cleared here. A caller
    // that needs a background fills it beforehand, as TileRenderText does.
    if (!(opacity > kInvisible) || placement == nullptr || pixels == nullptr) return;
    const Utility::CRect clip = BlockArea(area, rows, columns);
    if (NoArea(clip)) return;
    // The view and the picture live only for this call, while the pixels belong to the caller, so
    // `draw` must not keep a reference to the picture.
    Utility::TKvoPixelBucket view = PixelView(pixels, rows, columns);
    Utility::CPicture picture(&view);
    draw(picture, clip);
}

} // namespace text_render_detail

void CText::Render(const ShapeKernel::DTAffine2D& m, unsigned* pixels, int rows, int columns,
                   const Rect* area, bool /*flag*/) {
    // The shadow and body with their blur: a shadow cast outside the letters
    // lies under them, the inside shadow is drawn with the body.
    text_render_detail::DrawIntoBlock(opacity, placement, pixels, rows, columns, area,
                                      [&](Utility::CPicture& picture, const Utility::CRect& clip) {
                                          placement->RenderIntoPicture(&picture, clip, m, false);
                                      });
}

void CText::RenderTextOnly(const ShapeKernel::DTAffine2D& m, unsigned* pixels, int rows,
                           int columns, const Rect* area) {
    text_render_detail::DrawIntoBlock(opacity, placement, pixels, rows, columns, area,
                                      [&](Utility::CPicture& picture, const Utility::CRect& clip) {
                                          // Unlike Render, this invalidates the placement before
                                          // drawing. TileRenderText comes through here for each
                                          // tile it draws of the body, so the invalidation is
                                          // repeated tile by tile.
                                          placement->Invalidate();
                                          placement->RenderBody(&picture, clip, m, true, false);
                                      });
}

void CText::RenderShadowOnly(const ShapeKernel::DTAffine2D& m, unsigned* pixels, int rows,
                             int columns, const Rect* area) {
    text_render_detail::DrawIntoBlock(opacity, placement, pixels, rows, columns, area,
                                      [&](Utility::CPicture& picture, const Utility::CRect& clip) {
                                          placement->Invalidate();
                                          placement->RenderShadow(&picture, clip, m, true, false);
                                      });
}

// Both masks are drawn over the single pixel at row 0, column 0, so the caller's transform must
// bring the pixel being picked to the origin. The raw coverage is weighted by the opacities only
// afterwards: a body coverage of 200 at opacity 0.5 is returned as 100.
void CText::RenderMasksOnePixel(const ShapeKernel::DTAffine2D& m, unsigned char* bodyCoverage,
                                unsigned char* shadowCoverage, bool& /*flag*/) {
    using namespace text_render_detail;
    // With either pointer null, neither byte is written. Past this point both are zero until the
    // end, so a later early exit reports no coverage.
    if (bodyCoverage == nullptr || shadowCoverage == nullptr) return;
    *bodyCoverage = *shadowCoverage = 0;
    // It gives up only when both parts are invisible. If just one of them shows, both may be
    // drawn, and the weighting brings the other to zero or close to it.
    if (placement == nullptr || (!(opacity > kInvisible) && !(shadowOpacity > kInvisible))) return;
    // Describes one byte as an 8-bit picture of a single pixel. The byte must outlive the view,
    // which holds its address.
    const auto wrap = [](unsigned char* byte) {
        Utility::TKvoPixelBucket view{};
        view.pixels = byte;
        view.width = view.height = 1;
        view.rowBytes = view.rowContentBytes = view.rowStep = 1;
        view.bitsPerPixel = view.depth = 8;
        view.bytesPerPixel = 1;
        view.topDown = 1;
        view.valid = 1;
        return view;
    };
    unsigned char body = 0, shadow = 0;
    Utility::TKvoPixelBucket bodyView = wrap(&body), shadowView = wrap(&shadow);
    Utility::CMask8 bodyMask(&bodyView), shadowMask(&shadowView);
    const Utility::CRect one(0, 0, 1, 1);
    placement->RenderBodyMask(&bodyMask, one, m);
    // With no shadow method the shadow byte keeps its initial zero.
    if (shadowMethod != 0) placement->RenderShadowMask(&shadowMask, one, m);
    *bodyCoverage = Weighted(body, opacity);
    *shadowCoverage = Weighted(shadow, shadowOpacity);
}

// Fills the tiles under the layer with the flat colour and draws either the body or the shadow
// over it, then sets the layer's name and opacity. The layer's bounds, h and v must be set before
// the call, since the tile range and the drawing offset come from them. After a failure some tiles
// may already be written, so the caller should drop the layer, as RasterizeTextIntoLayers does.
bool CText::TileRenderText(Picture::layer* target, float layerOpacity, CPixel& colour, const TKvoStringUTF8& name,
                           bool shadow) {
    using namespace text_render_detail;
    if (target == nullptr || !target->pixel_db.valid()) return false;
    RIP::IPictureDatabase* db = target->pixel_db.get();
    // The layer's rectangle in its own pixels.
    const Utility::CRect local(target->bounds.top - target->v, target->bounds.left - target->h,
                      target->bounds.bottom - target->v, target->bounds.right - target->h);
    // Negative local coordinates are refused because the tile numbers below come from a division
    // that rounds toward zero: pixel -1 would be assigned to tile 0.
    if (local.bottom - local.top > Picture::kMaxDocumentSide || local.right - local.left > Picture::kMaxDocumentSide ||
        local.top < 0 || local.left < 0)
        return false;
    // The cost is checked before the first tile is loaded, so a layer over the budget is refused
    // with its tiles unchanged.
    if (TextTileBytes(local) > Picture::memory_budget()) return false;
    // The colour's own high byte is replaced by FF: 0x00123456 becomes 0xFF123456.
    const uint32_t background = (colour.value & 0x00FFFFFFu) | 0xFF000000u;
    if (!NoArea(local)) {
        for (int row = local.top / RIP::kTileSize; row <= (local.bottom - 1) / RIP::kTileSize; ++row)
            for (int column = local.left / RIP::kTileSize; column <= (local.right - 1) / RIP::kTileSize; ++column) {
                RIP::ITile* tile = tile_store::load_tile(db, column, row);
                uint32_t* px = tile != nullptr ? tile_store::tile_pixels(tile) : nullptr;
                if (px == nullptr) return false;
                tile_store::lock_tile(tile);
                // The whole tile is filled, including the part beyond the layer's edge, while the
                // text is drawn only inside the clipped area below. An invisible text still leaves
                // tiles of plain colour.
                std::fill(px, px + RIP::kTileSize * RIP::kTileSize, background);
                if (opacity > kInvisible && placement != nullptr) {
                    ShapeKernel::DTAffine2D m;
                    m.InitIdent();
                    // Moves document coordinates into this tile's pixels by taking off the layer's
                    // position and then the tile's. With h at 40, document x of 40 + kTileSize
                    // lands on pixel 0 of column 1.
                    m.Translate(Utility::Vector2D{float(-target->h - column * RIP::kTileSize), float(-target->v - row * RIP::kTileSize)});
                    Utility::CRect area = local;
                    area.Intersect(Utility::CRect(row * RIP::kTileSize, column * RIP::kTileSize, (row + 1) * RIP::kTileSize,
                                         (column + 1) * RIP::kTileSize));
                    // The clip is moved from layer pixels to tile pixels, since the tile is passed
                    // on as a block with its own origin.
                    const Rect inTile{int16_t(area.top - row * RIP::kTileSize), int16_t(area.left - column * RIP::kTileSize),
                                      int16_t(area.bottom - row * RIP::kTileSize), int16_t(area.right - column * RIP::kTileSize)};
                    if (shadow)
                        RenderShadowOnly(m, px, RIP::kTileSize, RIP::kTileSize, &inTile);
                    else
                        RenderTextOnly(m, px, RIP::kTileSize, RIP::kTileSize, &inTile);
                }
                // The change is reported while the tile is still locked, after the last write to
                // its pixels.
                tile_store::tile_changed(tile);
                tile_store::unlock_tile(tile);
            }
    }
    target->name = name;
    const float o = std::clamp(layerOpacity, 0.0f, 1.0f);
    // Full opacity is FFFF and 0.5 becomes 32768. The cap matters for a float just below 1, which
    // rounds up to 65536 and would no longer fit in 16 bits.
    target->opacity = o == 1.0f ? uint16_t(0xFFFF) : uint16_t(std::min(65535.0, std::trunc(double(o) * 65536.0 + 0.5)));
    target->selected = false;
    return true;
}

// A true result can come with null layers, when there is nothing to show or it lies outside the
// document. Text is made before shadow, so if the shadow fails, false is returned with textLayer
// already set, and that layer is still the caller's to deal with.
bool CText::RasterizeTextIntoLayers(Picture::layer*& textLayer, Picture::layer*& shadowLayer, bool& separate,
                                    const TKvoStringUTF8& name) {
    using namespace text_render_detail;
    textLayer = shadowLayer = nullptr;
    separate = shadowMethod != 2;
    if (placement == nullptr) return true;
    const bool empty = placement->Empty();
    const bool hasText = !empty && opacity != 0.0f;
    const bool hasShadow = shadowMethod != 0 && !empty && shadowOpacity != 0.0f;
    if (!hasText && !hasShadow) return true;
    ShapeKernel::DTBounds textBounds, shadowBounds;
    GetTextDisplayBounds(textBounds);
    GetShadowDisplayBounds(shadowBounds);
    const Rect textRect = LayerRect(textBounds, ownerCanvas);
    Rect shadowRect = LayerRect(shadowBounds, ownerCanvas);
    // With this method the shadow's layer must span the text's rectangle too. The union is made
    // before the budget check, so the larger size is what gets counted.
    if (shadowMethod == 2) UniteRects(shadowRect, textRect);
    // Both layers are held at once.
    const auto bytes = [](const Rect& r) { return TextTileBytes(Utility::CRect(0, 0, r.bottom - r.top, r.right - r.left)); };
    // TileRenderText checks each layer alone; only this sum catches two layers that fit singly but
    // not together.
    if ((hasText ? bytes(textRect) : 0) + (hasShadow ? bytes(shadowRect) : 0) > Picture::memory_budget()) return false;
    const auto make = [&](const Rect& r, float layerOpacity, CPixel colour, const TKvoStringUTF8& layerName,
                          bool shadow, int16_t method, Picture::layer*& out) {
        // Nothing of it lies in the document: no layer.
        if (r.bottom <= r.top || r.right <= r.left) return true;
        Picture::layer* l = Picture::make_picture_scrap(int16_t(r.bottom - r.top), int16_t(r.right - r.left), 0xFF000000u, false);
        if (l == nullptr) return false;
        // Position and bounds are set before the drawing call. With h and v equal to the left and
        // top of the bounds, the layer's own pixels start at 0, 0, which matches the sizes counted
        // for the budget.
        l->h = r.left;
        l->v = r.top;
        l->bounds = r;
        if (!TileRenderText(l, layerOpacity, colour, layerName, shadow)) {
            // The output pointer is assigned only on success, so a disposed layer never reaches
            // the caller.
            dispose_picture(l);
            return false;
        }
        l->composite_method = method;
        out = l;
        return true;
    };
    if (hasText && !make(textRect, opacity, color, name, false, compositeMethod, textLayer)) return false;
    if (hasShadow) {
        TKvoStringUTF8 shadowName;
        GetIndexString(shadowName, 1, 259);
        if (!make(shadowRect, shadowOpacity, shadowColor, shadowName, true, shadowCompositeMethod, shadowLayer))
            return false;
    }
    return true;
}

} // namespace Zantiq::Orvella::Text
