// The placement's drawing of its body and shadow into pictures, mask pairs
// and layers: blurred and inner-shadow layers are rendered into cached masks,
// blurred and composited as a flat colour; plain layers go straight to the
// shape rendering.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "shapekernel/text_composite.h"
#include "text/object_placement.h"
#include "utility/composite.h"
#include "utility/memory_savers.h"

namespace Zantiq::Orvella::Text {

namespace {

// The largest blur radius or length drawn, in destination pixels.
constexpr float kLargestBlur = 1024.0f;

int PlacementWidth(const Utility::CRect& r) { return r.right - r.left; }
int PlacementHeight(const Utility::CRect& r) { return r.bottom - r.top; }

// The overlap of two rectangles; false when they share no pixel.
bool PlacementOverlap(const Utility::CRect& a, const Utility::CRect& b, Utility::CRect& out) {
    // Right and bottom edges are exclusive, so spans 0..10 and 10..20 only touch and give false.
    // The output is written even then and may be inverted, so use it only after true.
    out.left = std::max(a.left, b.left);
    out.top = std::max(a.top, b.top);
    out.right = std::min(a.right, b.right);
    out.bottom = std::min(a.bottom, b.bottom);
    return out.right > out.left && out.bottom > out.top;
}

template <class Block>
Utility::CRect PlacementCover(const Block& b) {
    // The rectangle's constructor takes top, left, bottom, right, which is why height comes before
    // width.
    return Utility::CRect(0, 0, b.height, b.width);
}

// A mask for the rectangle, retried once after memory is freed; null when
// no mask with pixels can be had.
Utility::CMask8* NewPlacementMask(Utility::CRect r) {
    // Two things can fail: the object itself, or its pixels, which shows as an invalid mask or
    // null pixels. Each failure asks for memory to be freed before another attempt, so at most
    // three allocations are tried. The caller owns the result.
    auto* mask = new (std::nothrow) Utility::CMask8(&r);
    if (mask == nullptr && Utility::DSMFreeMemory()) mask = new (std::nothrow) Utility::CMask8(&r);
    if (mask != nullptr && (!mask->valid || mask->pixels == nullptr)) {
        delete mask;
        if (!Utility::DSMFreeMemory()) return nullptr;
        mask = new (std::nothrow) Utility::CMask8(&r);
        if (mask != nullptr && (!mask->valid || mask->pixels == nullptr)) {
            delete mask;
            mask = nullptr;
        }
    }
    return mask;
}

// A row buffer, retried once after memory is freed.
template <class T>
bool PlacementRowBuffer(std::vector<T>& row, size_t count) {
    // Running out of memory is turned into false here, so that a drawing routine can give up
    // without an exception passing through it.
    try {
        row.assign(count, T{});
        return true;
    } catch (const std::bad_alloc&) {
    }
    if (!Utility::DSMFreeMemory()) return false;
    try {
        row.assign(count, T{});
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// This is the same non-zero test that picks a blurred preparation, so a layer it accepts takes its
// pixels from a mask prepared for that blur.
bool PlacementBlurs(const TStandardProperties& p) { return p.focus != 0.0f || p.mbAmount != 0.0f; }

// The parts of a mask at mask_rect and of a picture at picture_rect over
// their overlap `area`; false where they do not meet or a part cannot be had.
bool SliceMaskOverPicture(Utility::CMask8& mask, const Utility::CRect& mask_rect, Utility::CPicture& picture, const Utility::CRect& picture_rect,
                          Utility::CRect& area, Utility::CMask8& from, Utility::CPicture& to) {
    if (!PlacementOverlap(mask_rect, picture_rect, area)) return false;
    // Each cover tells SubSlice which coordinates its block spans. The mask lies at mask_rect, but
    // the picture starts at (0, 0), so picture_rect must lie within the picture. Callers draw by
    // writing into the second slice.
    Utility::CRect mask_cover = mask_rect, picture_cover = PlacementCover(picture);
    mask.SubSlice(&mask_cover, &area, &from);
    picture.SubSlice(&picture_cover, &area, &to);
    return from.valid && to.valid;
}

} // namespace

bool CObjectPlacement::PrepareDefocusedMask(Utility::CMask8** slot, Utility::CRect* slot_rect,
                                            const ShapeKernel::DTAffine2D& affine, bool* clipped,
                                            const Utility::Vector2D& offset, float focus,
                                            const Utility::CRect* extra) {
    // The direction is passed as zero because a defocus does not read it.
    return PrepareBlurredMask(slot, slot_rect, affine, clipped, offset, focus, 0.0f, false, extra);
}

bool CObjectPlacement::PrepareMotionBlurredMask(Utility::CMask8** slot, Utility::CRect* slot_rect,
                                                const ShapeKernel::DTAffine2D& affine,
                                                bool* clipped, const Utility::Vector2D& offset, float amount,
                                                float direction, const Utility::CRect* extra) {
    return PrepareBlurredMask(slot, slot_rect, affine, clipped, offset, amount, direction, true, extra);
}

bool CObjectPlacement::PrepareBlurredMask(Utility::CMask8** slot, Utility::CRect* slot_rect,
                                          const ShapeKernel::DTAffine2D& affine, bool* clipped,
                                          const Utility::Vector2D& offset, float amount, float direction,
                                          bool motion, const Utility::CRect* extra) {
    amount = std::fabs(amount);
    // The old mask moves into this owner and the slot is emptied, so every early return frees it
    // and leaves null for the callers to test. Only the release at the end puts a mask back in the
    // slot.
    std::unique_ptr<Utility::CMask8> kept(*slot);
    *slot = nullptr;
    if (!std::isfinite(amount) || !std::isfinite(direction)) return false;
    float a = amount * 36.0f * affine.GetScale();
    // Finite factors can still overflow when multiplied, so the product is tested again before it
    // is turned into an integer.
    if (!std::isfinite(a)) return false;
    // A blur from a damaged record is drawn at the largest one the masks
    // allow, so that a band's mask stays a few megabytes.
    a = std::min(a, kLargestBlur);
    // The radius or length as 16.16: 18 pixels gives 1179648. The cap above keeps it at or below
    // 1024 x 65536 = 67108864, which an int holds.
    const int r = int(a * 65536.0f + 0.5f);
    short margin_h = 0, margin_v = 0;
    if (motion) {
        Utility::CMask8::MotionBlurSidebearing(r, PlacementFixedAngle(direction), &margin_h, &margin_v);
        // Each of the blur's passes samples between two pixels, reaching one
        // pixel further than its step: one pixel more per pass on both axes.
        short passes = 1;
        // Counts one pass plus one for each halving of the whole length: 10 pixels goes through
        // 10, 5, 2 and 1, giving 5 passes, and a length below one pixel gives 1.
        for (int whole = r >> 16; whole > 0; whole >>= 1) ++passes;
        margin_h = short(margin_h + passes);
        margin_v = short(margin_v + passes);
    } else {
        margin_h = margin_v = short(Utility::CMask8::DefocusSidebearing(r));
    }
    // Worked on as a copy, since textBounds must stay in document coordinates. Empty bounds return
    // true with an empty slot: there is nothing to draw, which is not a failure.
    ShapeKernel::DTBounds bounds = textBounds;
    if (bounds.Null()) return true;
    // The offset is applied before the affine, so it is in document units and a shadow's distance
    // scales with the view.
    if (offset.x != 0.0f || offset.y != 0.0f) bounds.Translate(offset);
    affine.TransformBounds(&bounds);
    // Infinite or NaN edges have no pixel rectangle, so they are turned away before the conversion
    // and count as nothing to draw.
    if (bounds.Null() || !std::isfinite(bounds.left) || !std::isfinite(bounds.top) || !std::isfinite(bounds.right) ||
        !std::isfinite(bounds.bottom))
        return true;
    Utility::CRect R;
    bounds.ConvertToRect(R);
    // For an inner shadow the extra rectangle is the body's mask. The clipping later works only
    // inside the shadow mask, so that mask must also cover body pixels the moved copy does not
    // reach.
    if (extra != nullptr) R.Add(*extra);
    // The blurred text reaches the margins beyond its bounds: a target that
    // only meets that fringe still draws it, and the mask holds the glyphs
    // within the margins of the target, so that a target cut in bands gives
    // the pixels of one whole render.
    R.left -= margin_h, R.right += margin_h;
    R.top -= margin_v, R.bottom += margin_v;
    Utility::CRect reach = renderRect;
    reach.left -= margin_h, reach.right += margin_h;
    reach.top -= margin_v, reach.bottom += margin_v;
    Utility::CRect inside;
    // The first test asks whether the blurred text meets the target at all; the second overwrites
    // the result with the area to render. With text at 0..100, margins of 10 and a target of
    // 50..80, R is -10..110, the reach is 40..90 and the mask spans 40..90. It counts as clipped,
    // so FollowMasks will not move it.
    if (!PlacementOverlap(R, renderRect, inside) || !PlacementOverlap(R, reach, inside)) return true;
    *clipped = R.left < reach.left || R.top < reach.top || R.right > reach.right || R.bottom > reach.bottom;
    R = inside;
    // A mask of the right size is used again. Otherwise the old one is freed before the new one is
    // allocated, so the two never take up memory together.
    if (!kept || kept->width != PlacementWidth(R) || kept->height != PlacementHeight(R)) {
        kept.reset();
        Utility::CRect at_origin(0, 0, PlacementHeight(R), PlacementWidth(R));
        kept.reset(NewPlacementMask(at_origin));
        if (!kept) return false;
    }
    *slot_rect = R;
    // The mask's own pixels start at (0, 0), so the affine is shifted by the rectangle's corner:
    // with R.left at 40, what would land on column 45 goes to column 5. The slot's rectangle keeps
    // the real position.
    ShapeKernel::DTAffine2D moved = affine;
    moved.tx -= float(R.left);
    moved.ty -= float(R.top);
    // A mask used again still holds the previous render's coverage.
    kept->Fill(0);
    const Utility::CRect local(0, 0, PlacementHeight(R), PlacementWidth(R));
    // On failure the mask is freed with its owner and the slot stays empty, although the slot's
    // rectangle has already changed; a rectangle means something only while its mask is not null.
    if (!RenderIntoMask(offset, kept.get(), local, moved)) return false;
    // A zero amount is a normal case: an inner shadow needs the sharp coverage as a mask even when
    // nothing is blurred.
    if (a != 0.0f) {
        if (motion)
            kept->MotionBlur(r, PlacementFixedAngle(direction));
        else
            kept->Defocus(r);
    }
    *slot = kept.release();
    return true;
}

bool CObjectPlacement::CompositeMask(Utility::CMask8* mask, const Utility::CRect* mask_rect, Utility::CPicture* picture,
                                     const Utility::CRect& picture_rect, CPixel colour, float opacity, int16_t method) {
    // A null mask is what preparation leaves when the text misses the target, so this counts as
    // done, not as an error.
    if (mask == nullptr || mask_rect == nullptr || picture == nullptr) return true;
    Utility::CRect area;
    Utility::CMask8 from;
    Utility::CPicture to;
    if (!SliceMaskOverPicture(*mask, *mask_rect, *picture, picture_rect, area, from, to)) return true;
    const short kind = ShapeKernel::convert_composite_method(method);
    // The strength is 16.16, so an opacity of 0.5 becomes 32768.
    const int strength = PlacementFixed(opacity);
    for (int y = 0; y < from.height; ++y)
        Utility::composite_flat_color8(kind, strength, to.Row(y), colour, from.Row(y), short(from.width));
    return true;
}

bool CObjectPlacement::StoreMaskAsAlpha(Utility::CMask8* mask, const Utility::CRect* mask_rect, Utility::CPicture* picture,
                                        const Utility::CRect& picture_rect) {
    if (mask == nullptr || mask_rect == nullptr || picture == nullptr) return true;
    Utility::CRect area;
    Utility::CMask8 from;
    Utility::CPicture to;
    if (!SliceMaskOverPicture(*mask, *mask_rect, *picture, picture_rect, area, from, to)) return true;
    for (int y = 0; y < from.height; ++y) {
        const unsigned char* m = from.Row(y);
        CPixel* p = to.Row(y);
        // The three colour bytes stay and the top byte takes the inverse of the coverage: full
        // coverage of 255 stores 0, and none stores 255. Pixels outside the overlap keep the byte
        // the caller left there.
        for (int x = 0; x < from.width; ++x) p[x] = (p[x] & 0x00FFFFFFu) | (CPixel(255 - m[x]) << 24);
    }
    return true;
}

bool CObjectPlacement::CopyInMask(Utility::CMask8* source, const Utility::CRect* source_rect, Utility::CMask8* destination,
                                  const Utility::CRect& destination_rect) {
    if (source == nullptr || source_rect == nullptr || destination == nullptr) return true;
    Utility::CRect area;
    // Pixels of the destination outside the overlap are not touched, so the caller must have
    // cleared them, as RenderIntoMask8s does.
    if (!PlacementOverlap(*source_rect, destination_rect, area)) return true;
    Utility::CRect source_cover = *source_rect, destination_cover = PlacementCover(*destination);
    Utility::CMask8 from, to;
    source->SubSlice(&source_cover, &area, &from);
    destination->SubSlice(&destination_cover, &area, &to);
    if (from.valid && to.valid) from.Copy(&to);
    return true;
}

bool CObjectPlacement::ClipInsideShadowMask(Utility::CMask8* body_mask, const Utility::CRect& body_rect, Utility::CMask8* shadow_mask,
                                            const Utility::CRect& shadow_rect) {
    // Without a body mask there is nothing to clip against, and the shadow mask is left as it was.
    if (body_mask == nullptr) return false;
    if (shadow_mask == nullptr) return true;
    Utility::CRect area;
    if (!PlacementOverlap(body_rect, shadow_rect, area)) {
        // With no shared pixel the body covers nothing within the shadow mask, so the result there
        // is zero throughout.
        shadow_mask->Fill(0);
        return true;
    }
    std::vector<unsigned char> row;
    // One row of body coverage is enough, laid out in the shadow mask's columns.
    if (!PlacementRowBuffer(row, size_t(std::max(shadow_mask->width, 0)))) return false;
    for (int y = 0; y < shadow_mask->height; ++y) {
        // Clearing the row each time makes the columns and rows beyond the body's mask count as no
        // coverage.
        std::fill(row.begin(), row.end(), static_cast<unsigned char>(0));
        const int v = shadow_rect.top + y;
        if (v >= area.top && v < area.bottom) {
            const unsigned char* b = body_mask->Row(v - body_rect.top);
            for (int h = area.left; h < area.right; ++h) row[size_t(h - shadow_rect.left)] = b[h - body_rect.left];
        }
        unsigned char* s = shadow_mask->Row(y);
        // Body coverage times the uncovered share of the moved copy, with 127 added to round to
        // the nearest: a body of 100 and a copy of 100 give (100 x 155 + 127) / 255 = 61. A copy
        // of 255 gives 0, and a copy of 0 keeps the body's value.
        for (int x = 0; x < shadow_mask->width; ++x)
            s[x] = static_cast<unsigned char>((int(row[size_t(x)]) * (255 - int(s[x])) + 127) / 255);
    }
    return true;
}

// Each row is built in four steps: fill with the body colour, tint all of it with the shadow
// colour, put the body colour back where the moved copy covers, then composite the row through the
// body mask. The shadow mask must therefore be the moved copy itself, not one that
// ClipInsideShadowMask has already changed.
bool CObjectPlacement::CompositeInsideShadowMask(Utility::CMask8* body_mask, const Utility::CRect* body_rect, Utility::CPicture* picture,
                                                 const Utility::CRect& picture_rect, CPixel body_colour, float body_opacity,
                                                 Utility::CMask8* shadow_mask, const Utility::CRect* shadow_rect, CPixel shadow_colour,
                                                 float shadow_opacity) {
    if (body_mask == nullptr || body_rect == nullptr || picture == nullptr) return false;
    Utility::CRect area;
    Utility::CMask8 from;
    Utility::CPicture to;
    if (!SliceMaskOverPicture(*body_mask, *body_rect, *picture, picture_rect, area, from, to)) return false;
    std::vector<CPixel> row;
    if (!PlacementRowBuffer(row, size_t(PlacementWidth(area)))) return false;
    const short body_kind = ShapeKernel::convert_composite_method(body.compositeMethod);
    const short shadow_kind = ShapeKernel::convert_composite_method(shadow.compositeMethod);
    // The shadow mask's rectangle relative to the overlap's top-left.
    Utility::CRect shadow_at;
    // Without a shadow mask the step that puts the body colour back is skipped, so the whole body
    // stays tinted.
    const bool has_shadow = shadow_mask != nullptr && shadow_rect != nullptr;
    if (has_shadow) {
        // Rows and columns below count from the overlap's corner, so the shadow's rectangle is
        // moved to the same origin; its edges may become negative.
        shadow_at = *shadow_rect;
        shadow_at.left -= area.left, shadow_at.right -= area.left;
        shadow_at.top -= area.top, shadow_at.bottom -= area.top;
    }
    const Utility::CRect row_span(0, 0, 1, PlacementWidth(area));
    for (int y = 0; y < from.height; ++y) {
        std::fill(row.begin(), row.end(), body_colour);
        Utility::composite_overlay_flat_color(shadow_kind, PlacementFixed(shadow_opacity), row.data(), shadow_colour,
                                     short(row.size()));
        Utility::CRect in_row;
        // Beyond the shadow mask the moved copy has no coverage and the tint stays. One-row
        // rectangles cut the columns: a shadow at -5..20 over a row 12 wide gives 0..12, and
        // reading starts at mask column 5.
        if (has_shadow && y >= shadow_at.top && y < shadow_at.bottom &&
            PlacementOverlap(Utility::CRect(0, shadow_at.left, 1, shadow_at.right), row_span, in_row)) {
            const unsigned char* s = shadow_mask->Row(y - shadow_at.top) + (in_row.left - shadow_at.left);
            // 0x10000 is 1.0 in 16.16, so the mask alone decides how much body colour returns.
            Utility::composite_flat_color8(0, 0x10000, row.data() + in_row.left, body_colour, s,
                                  short(in_row.right - in_row.left));
        }
        // The body's opacity is applied only here, to the finished row, so it weakens the tint and
        // the body colour alike.
        Utility::composite_scan8(body_kind, PlacementFixed(body_opacity), to.Row(y), row.data(), from.Row(y),
                        short(from.width));
    }
    return true;
}

bool CObjectPlacement::RenderIntoPicture(Utility::CPicture* picture, const Utility::CRect& rect,
                                         const ShapeKernel::DTAffine2D& affine, bool special) {
    // The bounds are refreshed because mask preparation reads them. The mask and layer routines
    // below use the stored value instead, so it must be current before they are called.
    GetTextBoundsNoBlur(textBounds);
    if (textBounds.Null() || (body.opacity == 0.0f && shadow.opacity == 0.0f)) return true;
    // Preparation cuts its masks to this rectangle, so it has to be set first.
    renderRect = rect;
    // The shadow is handled before the body: an outer one must lie beneath it, and an inner one
    // must have its mask ready when the body is drawn. A failed preparation leaves an empty slot,
    // which CompositeMask skips.
    if (shadowOn) {
        if (shadow.focus != 0.0f)
            PrepareDefocusedMask(&shadowMask, &shadowMaskRect, affine, &shadowMaskClipped, shadowOffset,
                                 shadow.focus, nullptr);
        else if (shadow.mbAmount != 0.0f)
            PrepareMotionBlurredMask(&shadowMask, &shadowMaskRect, affine, &shadowMaskClipped, shadowOffset,
                                     shadow.mbAmount, shadow.mbAngle, nullptr);
        else if (insideShadow)
            PrepareDefocusedMask(&shadowMask, &shadowMaskRect, affine, &shadowMaskClipped, shadowOffset, 0.0f,
                                 nullptr);
        // An inner shadow draws nothing by itself; its mask only changes how the body is painted
        // below.
        if (!insideShadow && shadow.opacity != 0.0f) {
            if (PlacementBlurs(shadow))
                CompositeMask(shadowMask, &shadowMaskRect, picture, rect, shadowColor, shadow.opacity,
                              shadow.compositeMethod);
            else
                RenderShadow(picture, rect, affine, special, special);
        }
    }
    if (body.opacity != 0.0f) {
        if (body.focus != 0.0f)
            PrepareDefocusedMask(&bodyMask, &bodyMaskRect, affine, &bodyMaskClipped, Utility::Vector2D{0.0f, 0.0f},
                                 body.focus, nullptr);
        else if (body.mbAmount != 0.0f)
            PrepareMotionBlurredMask(&bodyMask, &bodyMaskRect, affine, &bodyMaskClipped, Utility::Vector2D{0.0f, 0.0f},
                                     body.mbAmount, body.mbAngle, nullptr);
        if (body.focus > 0.0f || body.mbAmount > 0.0f) {
            // An inner shadow whose mask this target does not meet tints the
            // whole body here, as it does outside the mask in a whole render.
            if (shadowOn && insideShadow) {
                CompositeInsideShadowMask(bodyMask, &bodyMaskRect, picture, rect, bodyColor, body.opacity,
                                          shadowMask, &shadowMaskRect, shadowColor, shadow.opacity);
                // The body has been drawn together with its tint, so the plain composite must not
                // run as well.
                return true;
            }
            CompositeMask(bodyMask, &bodyMaskRect, picture, rect, bodyColor, body.opacity, body.compositeMethod);
        } else {
            // The shadow mask is passed only for an inner shadow, and may be null even then; an
            // outer shadow has already been drawn.
            RenderBodyWithShadowMask(picture, rect, affine, special, special,
                                     shadowOn && insideShadow ? shadowMask : nullptr, shadowMaskRect);
        }
    }
    return true;
}

// The body's mask for an inner shadow or a blur: defocused, motion-blurred,
// or for an inner shadow made unblurred.
void CObjectPlacement::PrepareBodyMask(const ShapeKernel::DTAffine2D& affine,
                                       bool for_inner_shadow) {
    const Utility::Vector2D still{0.0f, 0.0f};
    // Focus is tested first, so it wins when both blurs are set. With no blur and no inner shadow
    // nothing is prepared and the slot keeps what it had, so callers must not read the mask in
    // that case.
    if (body.focus != 0.0f)
        PrepareDefocusedMask(&bodyMask, &bodyMaskRect, affine, &bodyMaskClipped, still, body.focus, nullptr);
    else if (body.mbAmount != 0.0f)
        PrepareMotionBlurredMask(&bodyMask, &bodyMaskRect, affine, &bodyMaskClipped, still, body.mbAmount,
                                 body.mbAngle, nullptr);
    else if (for_inner_shadow)
        PrepareDefocusedMask(&bodyMask, &bodyMaskRect, affine, &bodyMaskClipped, still, 0.0f, nullptr);
}

// A sharp outer shadow matches no branch, since it is rendered directly without a mask. The offset
// is passed on so that the mask holds the moved copy.
void CObjectPlacement::PrepareShadowMask(const ShapeKernel::DTAffine2D& affine,
                                         const Utility::CRect* extra) {
    if (shadow.focus != 0.0f)
        PrepareDefocusedMask(&shadowMask, &shadowMaskRect, affine, &shadowMaskClipped, shadowOffset, shadow.focus,
                             extra);
    else if (shadow.mbAmount != 0.0f)
        PrepareMotionBlurredMask(&shadowMask, &shadowMaskRect, affine, &shadowMaskClipped, shadowOffset,
                                 shadow.mbAmount, shadow.mbAngle, extra);
    else if (insideShadow)
        PrepareDefocusedMask(&shadowMask, &shadowMaskRect, affine, &shadowMaskClipped, shadowOffset, 0.0f, extra);
}

bool CObjectPlacement::RenderIntoMask8s(Utility::CMask8* body_out, Utility::CMask8* shadow_out, const Utility::CRect& rect,
                                        const ShapeKernel::DTAffine2D& affine,
                                        bool* shadow_visible) {
    // Both masks are cleared before any return, so empty text or a layer with zero opacity gives
    // no coverage instead of old values.
    if (body_out != nullptr) body_out->Fill(0);
    if (shadow_out != nullptr) shadow_out->Fill(0);
    if (shadow_visible != nullptr) *shadow_visible = !insideShadow;
    renderRect = rect;
    if (textBounds.Null()) return true;
    Utility::CRect extra;
    bool has_extra = false;
    // The body comes first because an inner shadow needs both its mask and that mask's rectangle.
    if (body.opacity != 0.0f) {
        PrepareBodyMask(affine, insideShadow);
        // The shadow mask is widened by the body's rectangle only if a body mask was really made;
        // the rectangle of an empty slot may be out of date.
        if (bodyMask != nullptr && insideShadow) {
            extra = bodyMaskRect;
            has_extra = true;
        }
        if (PlacementBlurs(body) || insideShadow)
            CopyInMask(bodyMask, &bodyMaskRect, body_out, rect);
        else if (body_out != nullptr)
            RenderBodyMask(body_out, rect, affine);
    }
    if (shadowOn && shadow.opacity != 0.0f) {
        PrepareShadowMask(affine, has_extra ? &extra : nullptr);
        // This changes the cached mask in place. It is not applied twice, because the next
        // preparation clears the mask and renders the moved copy again.
        if (insideShadow) ClipInsideShadowMask(bodyMask, bodyMaskRect, shadowMask, shadowMaskRect);
        if (PlacementBlurs(shadow) || insideShadow)
            CopyInMask(shadowMask, &shadowMaskRect, shadow_out, rect);
        else if (shadow_out != nullptr)
            RenderShadowMask(shadow_out, rect, affine);
    }
    return true;
}

void CObjectPlacement::RenderBodyIntoLayer(Utility::CPicture& layer, const Utility::CRect& rect,
                                           const ShapeKernel::DTAffine2D& affine) {
    if (textBounds.Null() || body.opacity == 0.0f) return;
    renderRect = rect;
    // Only a blurred body gets a mask here; the inner shadow is left to RenderShadowIntoLayer,
    // which clips it against the body itself.
    PrepareBodyMask(affine, false);
    if (body.focus > 0.0f || body.mbAmount > 0.0f)
        StoreMaskAsAlpha(bodyMask, &bodyMaskRect, &layer, rect);
    else
        RenderBody(&layer, rect, affine, true, false);
}

void CObjectPlacement::RenderShadowIntoLayer(Utility::CPicture& layer, const Utility::CRect& rect,
                                             const ShapeKernel::DTAffine2D& affine) {
    if (textBounds.Null() || shadow.opacity == 0.0f || !shadowOn) return;
    renderRect = rect;
    Utility::CRect extra;
    bool has_extra = false;
    if (insideShadow) {
        // Even an unblurred body needs a mask here, since the inner shadow is what remains of the
        // body's coverage. It is used for clipping only and is not drawn into the layer.
        PrepareBodyMask(affine, true);
        if (bodyMask != nullptr) {
            extra = bodyMaskRect;
            has_extra = true;
        }
    }
    PrepareShadowMask(affine, has_extra ? &extra : nullptr);
    // This must follow both preparations and come before the mask is stored, or the layer would
    // show the whole moved copy.
    if (insideShadow) ClipInsideShadowMask(bodyMask, bodyMaskRect, shadowMask, shadowMaskRect);
    if (PlacementBlurs(shadow) || insideShadow)
        StoreMaskAsAlpha(shadowMask, &shadowMaskRect, &layer, rect);
    else
        RenderShadow(&layer, rect, affine, true, false);
}

} // namespace Zantiq::Orvella::Text
