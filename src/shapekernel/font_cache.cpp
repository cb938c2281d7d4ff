// The outline font's character cache: tracing glyphs into nested contours,
// their measures, kerning, the per-scale bitmap caches and their limits,
// drawing, and the two kinds of reference count.
#include "shapekernel/font_cache.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

#include "platform/core/float_to_int.h"
#include "platform/font/kvo_font.h"
#include "platform/strings/kvo_string.h"
#include "shapekernel/render_shape.h"
#include "shapekernel/scan_converter.h"
#include "shapekernel/shape.h"
#include "utility/affine.h"
#include "utility/memory_blocks.h"

namespace Zantiq::Orvella::ShapeKernel {

namespace {

// v to the nearest 16.16 value (ties to even), held to 32 bits.
int32_t FontFix(double v) { return SaturateToInt32(std::nearbyint(v * 65536.0)); }

// What the outline callbacks build into.
struct OutlineContext {
    // The contour being traced. The context owns it until OutlineEnd moves it into the queue; it
    // is null between contours and after a failed allocation, so the segment callbacks test it
    // first.
    CShape* current = nullptr;
    // End of the previous segment in the font's own units, not yet scaled; OutlineCurveTo needs it
    // as the start of its quadratic.
    TOutlinePoint last;
    CQueue* contours = nullptr;
    float factor = 0.0f;

    // Scales a font point to a fraction of the em in 16.16 and flips y. At size 16 the factor is
    // 0.0625, so the point (8, 4) becomes (32768, -16384), which is half an em across and a
    // quarter em up.
    Utility::CFixedPoint2 Em(const TOutlinePoint& p) const { return Utility::CFixedPoint2(FontFix(p.x * factor), FontFix(-p.y * factor)); }
};

// A contour inside a member goes into it; otherwise it joins the queue and
// takes in the members inside it. Directions alternate with depth.
void QueueInsert(CQueue* queue, CShape* contour, short level) {
    // The first member that holds the contour takes it, and the recursion repeats the test among
    // that member's children. The member is then oriented again because its children have changed.
    for (CQueue* q = queue->Next(); q != queue; q = q->Next()) {
        auto* member = static_cast<CShape*>(q);
        if (contour->Inside(member)) {
            QueueInsert(&member->fChildren, contour, short(1 - level));
            member->Orient(level);
            return;
        }
    }
    // The contour joins before the members are tested, so the loop below has to skip it. If the
    // hole of an "O" arrives first, it sits here at level 0; when the outer ring arrives, the hole
    // is unlinked and reinserted under the ring at level 1, which turns it the other way.
    queue->Append(contour);
    for (CQueue* q = queue->Next(); q != queue;) {
        // Read before the member can move: after Unlink and reinsertion its links belong to
        // another queue.
        CQueue* next = q->Next();
        auto* member = static_cast<CShape*>(q);
        if (member != contour && member->Inside(contour)) {
            member->Unlink();
            QueueInsert(&contour->fChildren, member, short(1 - level));
        }
        q = next;
    }
    contour->Orient(level);
}

// Starts a new contour and drops one that was begun but not ended. When memory runs out it still
// answers 0, and current stays null, so the rest of this contour is skipped while later ones can
// still be built.
int OutlineBegin(const TOutlinePoint& point, bool, void* data) {
    auto* ctx = static_cast<OutlineContext*>(data);
    delete ctx->current;
    ctx->current = new (std::nothrow) CShape;
    if (ctx->current == nullptr) return 0;
    ctx->current->AddStart();
    ctx->current->AddMoveTo(ctx->Em(point));
    ctx->last = point;
    return 0;
}

// A line is stored as a cubic whose controls both lie on its end point, so a contour is made of
// curves alone.
int OutlineLineTo(const TOutlinePoint& point, void* data) {
    auto* ctx = static_cast<OutlineContext*>(data);
    ctx->last = point;
    if (ctx->current) {
        const Utility::CFixedPoint2 p = ctx->Em(point);
        ctx->current->AddCurveTo(p, p, p);
    }
    return 0;
}

// Raises a quadratic to the equivalent cubic by putting each control two thirds of the way from an
// end point to the quadratic's control. From (0, 0) with control (3, 3) to (6, 0) the controls
// become (2, 2) and (4, 2). The arithmetic is done in font units and scaled by Em afterwards.
int OutlineCurveTo(const TOutlinePoint& control, const TOutlinePoint& end, void* data) {
    auto* ctx = static_cast<OutlineContext*>(data);
    const TOutlinePoint l = ctx->last;
    const TOutlinePoint c1{l.x + 2.0f / 3.0f * (control.x - l.x), l.y + 2.0f / 3.0f * (control.y - l.y)};
    const TOutlinePoint c2{end.x + 2.0f / 3.0f * (control.x - end.x), end.y + 2.0f / 3.0f * (control.y - end.y)};
    if (ctx->current) ctx->current->AddCurveTo(ctx->Em(c1), ctx->Em(c2), ctx->Em(end));
    ctx->last = end;
    return 0;
}

// Cubics pass straight through, but last must still be updated or a quadratic that follows would
// start from the wrong point.
int OutlineBezier(const TOutlinePoint& c1, const TOutlinePoint& c2, const TOutlinePoint& end, void* data) {
    auto* ctx = static_cast<OutlineContext*>(data);
    ctx->last = end;
    if (ctx->current) ctx->current->AddCurveTo(ctx->Em(c1), ctx->Em(c2), ctx->Em(end));
    return 0;
}

int OutlineEnd(void* data) {
    auto* ctx = static_cast<OutlineContext*>(data);
    CShape* contour = ctx->current;
    if (contour == nullptr) return 0;
    // Cleared as ownership goes to the queue; otherwise the delete at the end of LoadOutline would
    // free a contour that is still queued.
    ctx->current = nullptr;
    contour->AddEnd();
    // Outer contours take direction 0, their holes 1, islands 0 again.
    QueueInsert(ctx->contours, contour, 0);
    return 0;
}

void DeleteContours(CQueue& queue) {
    while (!queue.IsEmptyQueue()) {
        CQueue* q = queue.Next();
        // Unlinked before it is deleted, so the queue head does not point at freed memory when the
        // loop tests it again.
        q->Unlink();
        delete static_cast<CShape*>(q);
    }
}

// Frees the bitmaps of one scale cache through the font that lists them.
void FreeCacheBitmaps(CFont* font, CScaledBitmapCache* cache) {
    // Must run before the scale cache is deleted, since each bitmap's owner points back to the
    // cache and FreeBitmap writes through it. Without a font nothing is freed.
    for (CachedGlyphBitmap*& slot : cache->phase_slots)
        if (slot != nullptr && font != nullptr) font->FreeBitmap(slot); // clears the slot
}

// The phase arithmetic of a drawing scale: sub-pixel bits and their mask.
void PhaseOfScale(int32_t scale, short& shift, short& mask) {
    // Scales are 16.16 pixels per em, so the limits are 10, 16 and 22 pixels. Small text gets
    // eight horizontal positions per pixel, then four, then two, and above 22 pixels whole pixels
    // only. The mask is (1 << shift) - 1 and picks the phase out of a shifted pen position.
    if (scale <= 0xA0000)
        shift = 3, mask = 7;
    else if (scale <= 0x100000)
        shift = 2, mask = 3;
    else if (scale <= 0x160000)
        shift = 1, mask = 1;
    else
        shift = 0, mask = 0;
}

// A mask viewing a bitmap's data.
Utility::CMask8 MaskOver(CachedGlyphBitmap* b) {
    Utility::TKvoPixelBucket view{};
    view.pixels = b->Data();
    view.width = b->Width();
    view.height = b->Height();
    view.rowBytes = view.rowContentBytes = view.rowStep = b->Width();
    view.bitsPerPixel = view.depth = 8;
    view.bytesPerPixel = 1;
    view.topDown = 1;
    // A blank glyph has a bitmap without pixels; its mask is marked invalid, and BuildCachedBitmap
    // tests that before filling or rendering.
    view.valid = b->Width() > 0 && b->Height() > 0 ? 1 : 0;
    return Utility::CMask8(&view);
}

Utility::CAffine2D ScaleAt(int32_t scale, int32_t tx, int32_t ty) {
    Utility::CAffine2D m;
    m.Init(scale, 0, 0, scale, tx, ty);
    return m;
}

} // namespace

// ---- the character element ----

void CCharCacheElement::Init() {
    // Resets the measures and the loaded mark but leaves the contour and scale cache queues alone.
    font = nullptr;
    loaded = false;
    metrics = TCharacterMetrics{};
    bounds.Nullify();
    rep_bounds.Nullify();
    area = 0.0f;
}

// Traces the glyph on first use and keeps the result. Loaded is set even when there is no platform
// font, so an empty outline is remembered as well and the font is not asked again.
bool CCharCacheElement::LoadOutline(unsigned short c, CFont* owner) {
    if (loaded) return true;
    font = owner;
    DeleteContours(shapes);
    TKvoFont* platform = owner->PlatformFont();
    OutlineContext ctx;
    ctx.contours = &shapes;
    // One over the font size, which makes contours and metrics independent of the size the
    // platform font was opened at; the drawing scale is applied later.
    ctx.factor = platform ? 1.0f / platform->GetSize() : 0.0f;
    TKvoCharacterMetrics m{};
    if (platform) {
        platform->BuildOutline(OutlineBegin, OutlineLineTo, OutlineCurveTo, OutlineBezier, OutlineEnd, c, m, &ctx);
    }
    delete ctx.current; // a contour the font never closed
    metrics.values[0] = metrics.values[1] = 0;
    metrics.values[2] = FontFix(m.advanceWidth * ctx.factor);
    // Negated to match the y flip in Em, so advances and contours share one direction.
    metrics.values[3] = FontFix(-m.advanceHeight * ctx.factor);
    bounds.Nullify();
    float sum = 0.0f;
    for (CQueue* q = shapes.Next(); q != &shapes; q = q->Next()) {
        auto* contour = static_cast<CShape*>(q);
        // The outermost contours are enough for the bounds, as nested ones lie inside them.
        bounds.Add(contour->fBounds);
        sum += contour->Area();
    }
    if (sum != 0.0f && !bounds.IsEmpty()) {
        // Both sides are 16.16, so their product carries a factor of 2^32, which the division
        // removes.
        const float box = float(double(bounds.Width()) * double(bounds.Height()) / 4294967296.0);
        rep_bounds = bounds;
        // Shrinks the box about its centre until its area equals that of the glyph. A box of 0.5
        // by 1.0 with a glyph area of 0.125 has a ratio of 0.25, the root is 0.5, and the result
        // is 0.25 by 0.5, again 0.125. With a zero sum, rep_bounds and area keep their earlier
        // values.
        rep_bounds.ScaleAboutCenter(FontFix(std::sqrt(double(sum / box))));
        area = sum;
    }
    loaded = true;
    return true;
}

void CCharCacheElement::Term() {
    while (!scale_caches.IsEmptyQueue()) {
        auto* cache = static_cast<CScaledBitmapCache*>(scale_caches.Next());
        // The bitmaps go first, while the cache they point back to still exists.
        FreeCacheBitmaps(font, cache);
        cache->Unlink();
        delete cache;
    }
    DeleteContours(shapes);
}

void CCharCacheElement::Release(int32_t scale) {
    for (CQueue* q = scale_caches.Next(); q != &scale_caches; q = q->Next()) {
        auto* cache = static_cast<CScaledBitmapCache*>(q);
        if (cache->scale != scale) continue;
        FreeCacheBitmaps(font, cache);
        cache->Unlink();
        delete cache;
        // GetCharacterBitmap adds a cache only after finding none for the scale, so there is one
        // at most. Leaving here also avoids stepping on from the node just deleted.
        return;
    }
}

void CCharCacheElement::Status(int& characters, int& caches, int& bitmaps, int& bytes) const {
    // Adds to the counters without clearing them, so that CFont::Status can sum over its elements;
    // it zeroes them beforehand. Elements that were allocated with their table but not traced are
    // not counted.
    if (!loaded) return;
    ++characters;
    for (CQueue* q = scale_caches.Next(); q != &scale_caches; q = q->Next()) {
        ++caches;
        for (CachedGlyphBitmap* b : static_cast<CScaledBitmapCache*>(q)->phase_slots)
            if (b) ++bitmaps, bytes += b->capacity + 56;
    }
}

// ---- the font ----

CFont::CFont(TKvoFont* platform_font, CScanConverterBase* sc, CFontList* owner)
    : platform_font_(platform_font), two_level_(TKvoStringUTF8::KvoIsJapanSystem()), owner_(owner), sc_(sc) {}

CFont::~CFont() {
    // The tables go before the bitmap queue is drained, because elements release their bitmaps
    // through this font's FreeBitmap, which needs the queue and the count intact.
    delete[] single_;
    if (blocks_) {
        for (int k = 0; k < 256; ++k) delete[] blocks_[k];
        // The pointer table came from calloc and so goes back through free, while its blocks came
        // from new[] and need delete[].
        std::free(blocks_);
    }
    while (!sizes_.IsEmptyQueue()) {
        CQueue* q = sizes_.Next();
        q->Unlink();
        delete static_cast<SizeReference*>(q);
    }
    // Elements free their own bitmaps; any left over (none normally) go here.
    while (!bitmaps_.IsEmptyQueue()) FreeBitmap(static_cast<CachedGlyphBitmap*>(bitmaps_.Next()));
}

// Visits both layouts, since a single-level font also has blocks once a character above 255 is
// used. It allocates nothing, and it passes on elements that were not loaded, so callers must
// check for that.
template <class F>
void CFont::ForEachElement(F&& f) const {
    if (single_)
        for (int i = 0; i < 256; ++i) f(single_[i]);
    if (blocks_)
        for (int k = 0; k < 256; ++k)
            if (blocks_[k])
                for (int i = 0; i < 256; ++i) f(blocks_[k][i]);
}

// Characters 0-255 of the single-level layout live in its table; the large
// sets, and characters above 255 of the single-level layout, in blocks of 256.
CCharCacheElement* CFont::Element(unsigned short c) {
    if (!two_level_ && c < 256) {
        if (single_ == nullptr) single_ = new (std::nothrow) CCharCacheElement[256];
        return single_ ? &single_[c] : nullptr;
    }
    // Zeroed memory matters here: a null entry marks a block that has not been made yet.
    if (blocks_ == nullptr) blocks_ = static_cast<CCharCacheElement**>(std::calloc(256, sizeof(CCharCacheElement*)));
    if (blocks_ == nullptr) return nullptr;
    // The high byte picks the block and the low byte the element, so 0x3042 is element 0x42 of
    // block 0x30. A failed allocation leaves the entry null, and a later call tries again.
    CCharCacheElement*& block = blocks_[c >> 8];
    if (block == nullptr) block = new (std::nothrow) CCharCacheElement[256];
    return block ? &block[c & 0xFF] : nullptr;
}

// The way in for the measures and for drawing: the element comes back already traced. Null means
// its table or block could not be allocated.
CCharCacheElement* CFont::CharCacheElementPointer(unsigned short c) {
    CCharCacheElement* e = Element(c);
    if (e) e->LoadOutline(c, this);
    return e;
}

bool CFont::EmptyCharacter(unsigned short c) {
    CCharCacheElement* e = CharCacheElementPointer(c);
    // A character whose element could not be allocated counts as empty too.
    return e == nullptr || e->shapes.IsEmptyQueue();
}

CQueue* CFont::BeginUsingShapes(unsigned short c) {
    CCharCacheElement* e = CharCacheElementPointer(c);
    // The queue still belongs to the element, so callers must not free or unlink its contours.
    return e ? &e->shapes : nullptr;
}

void CFont::GetMetrics(unsigned short c, TCharacterMetrics& out) {
    const CCharCacheElement* e = CharCacheElementPointer(c);
    out = e ? e->metrics : TCharacterMetrics{};
}

void CFont::GetBounds(unsigned short c, Utility::CBounds& out) {
    const CCharCacheElement* e = CharCacheElementPointer(c);
    if (e)
        out = e->bounds;
    else
        out.Nullify();
}

void CFont::GetRepBounds(unsigned short c, Utility::CBounds& out) {
    const CCharCacheElement* e = CharCacheElementPointer(c);
    if (e)
        out = e->rep_bounds;
    else
        out.Nullify();
}

float CFont::GetRepArea(unsigned short c) {
    const CCharCacheElement* e = CharCacheElementPointer(c);
    return e ? e->area : 0.0f;
}

int32_t CFont::GetKerningOffset(unsigned short a, unsigned short b) {
    // The size test protects the division below. Fonts with the two-level layout get no kerning.
    if (two_level_ || platform_font_ == nullptr || platform_font_->GetSize() == 0.0f) return 0;
    // An em fraction in 16.16, like the metrics: a kerning of -1 at size 16 gives -4096.
    return FontFix(platform_font_->FindKerning(a, b) / platform_font_->GetSize());
}

void CFont::FreeBitmap(CachedGlyphBitmap* bitmap) {
    // Empties the slot that refers to this bitmap, so its cache builds a new one on the next
    // request instead of following a stale pointer. A bitmap not yet handed to a cache has no
    // owner.
    if (bitmap->owner) bitmap->owner->phase_slots[bitmap->phase & 7] = nullptr;
    bitmap->Unlink();
    // The bitmap was made by placement new in a block from SMmalloc, so it is destroyed by hand
    // and the block returned with SMmfree.
    bitmap->~CachedGlyphBitmap();
    Utility::SMmfree(reinterpret_cast<char*>(bitmap));
    --bitmap_count_;
}

// Renders one glyph at one scale and phase into a new or recycled bitmap. It comes back with no
// owner; GetCharacterBitmap must store it in a slot and set the owner, as FreeBitmap relies on
// that link in both directions.
CachedGlyphBitmap* CFont::BuildCachedBitmap(unsigned short c, int32_t scale, short phase, short shift) {
    CCharCacheElement* e = CharCacheElementPointer(c);
    if (e == nullptr) return nullptr;
    // The phase becomes a shift to the right by a fraction of a pixel: phase 3 with shift 3 is
    // 24576, or 0.375 pixel.
    Utility::CAffine2D transform = ScaleAt(scale, int32_t((int64_t(phase) * 0x10000) >> shift), 0);
    Utility::CBounds box = e->bounds;
    Utility::CRect rect;
    if (box.IsEmpty()) {
        rect = Utility::CRect(0, 0, 0, 0);
    } else {
        transform.TransformBounds(&box);
        box.ConvertToRect(rect);
    }
    const int64_t w = std::max<int64_t>(0, int64_t(rect.right) - rect.left);
    const int64_t h = std::max<int64_t>(0, int64_t(rect.bottom) - rect.top);
    // Collapses a box without area to a point, so width and height are both zero. Such a glyph
    // still gets a bitmap, which lets a blank character be cached and not mistaken for a failure.
    if (w == 0 || h == 0) rect = Utility::CRect(rect.top, rect.left, rect.top, rect.left);
    const int64_t size = w * h;
    if (size > kLargestBitmap) return nullptr; // drawn through the scan converter instead
    CachedGlyphBitmap* bitmap = nullptr;
    if (bitmap_count_ >= (two_level_ ? kTwoLevelBitmapLimit : kBitmapLimit)) {
        // At the limit, the first bitmap in the queue with enough room is reused. New and reused
        // bitmaps join at the tail and cache hits do not move them, so the search starts with the
        // one rendered longest ago.
        for (CQueue* q = bitmaps_.Next(); q != &bitmaps_; q = q->Next()) {
            auto* b = static_cast<CachedGlyphBitmap*>(q);
            if (b->capacity >= size) {
                bitmap = b;
                break;
            }
        }
        if (bitmap) {
            // The previous owner must forget the bitmap before its pixels are overwritten, or it
            // would draw the wrong glyph.
            if (bitmap->owner) bitmap->owner->phase_slots[bitmap->phase & 7] = nullptr;
            bitmap->Unlink();
            bitmaps_.Append(bitmap);
        } else if (!bitmaps_.IsEmptyQueue()) {
            // None is large enough, so the oldest is freed to make room for the allocation below,
            // which brings the count back to where it was.
            FreeBitmap(static_cast<CachedGlyphBitmap*>(bitmaps_.Next()));
        }
    }
    if (bitmap == nullptr) {
        // Rounded up to a multiple of 16, which gives reuse some slack: 100 bytes become 112. The
        // capacity field has 16 bits, so kLargestBitmap must keep the rounded size within 32767.
        const int capacity = int((size + 15) & ~int64_t(15));
        char* memory = Utility::SMmalloc(int(sizeof(CachedGlyphBitmap)) + capacity);
        if (memory == nullptr) return nullptr;
        bitmap = new (memory) CachedGlyphBitmap;
        bitmap->capacity = int16_t(capacity);
        bitmaps_.Append(bitmap);
        ++bitmap_count_;
    }
    bitmap->owner = nullptr;
    bitmap->phase = phase;
    bitmap->rect = rect;
    Utility::CMask8 mask = MaskOver(bitmap);
    if (mask.valid) {
        // Needed because both a recycled bitmap and a fresh block can hold old bytes.
        mask.Fill(0);
        // Moves the top left corner of rect to the mask's origin. A left edge of -2 gives a shift
        // of +131072, two pixels to the right.
        Utility::CFixedVector2 corner(-rect.left * 0x10000, -rect.top * 0x10000);
        transform.Translate(corner);
        Utility::CRect area(0, 0, int(h), int(w));
        for (CQueue* q = e->shapes.Next(); q != &e->shapes; q = q->Next())
            RenderShapeIntoMask8(sc_, static_cast<CShape*>(q), &transform, &mask, &area);
    }
    return bitmap;
}

// Finds or builds the bitmap for the pen's sub-pixel position and gives the whole pixel in
// pixel_x. The bitmap belongs to the font, and a later call may recycle or free it, so it should
// be used before another is requested.
CachedGlyphBitmap* CFont::GetCharacterBitmap(unsigned short c, int32_t scale, Utility::CFixedPoint2& pen, short& pixel_x) {
    CCharCacheElement* e = CharCacheElementPointer(c);
    if (e == nullptr) return nullptr;
    short shift = 0, mask = 0;
    PhaseOfScale(scale, shift, mask);
    // Rounds the pen to the nearest phase step. At a scale of 12.0 the shift is 2, so a pen at 5.4
    // gives 22, which is phase 2 of pixel 5. A pen at 5.9 gives 24, so the rounding carries over
    // to phase 0 of pixel 6.
    const int16_t p = int16_t((int32_t(uint32_t(pen.x) << shift) + 0x8000) >> 16);
    const short phase = short(p & mask);
    pixel_x = short(p >> shift);
    CScaledBitmapCache* cache = nullptr;
    for (CQueue* q = e->scale_caches.Next(); q != &e->scale_caches; q = q->Next())
        if (static_cast<CScaledBitmapCache*>(q)->scale == scale) {
            cache = static_cast<CScaledBitmapCache*>(q);
            break;
        }
    if (cache == nullptr) {
        cache = new (std::nothrow) CScaledBitmapCache(scale);
        if (cache == nullptr) return nullptr;
        e->scale_caches.Prepend(cache); // the newest scale is found first
    }
    // This reference stays good during the build: making room may clear slots in this or other
    // caches, but it does not delete a cache.
    CachedGlyphBitmap*& slot = cache->phase_slots[phase];
    if (slot == nullptr) {
        CachedGlyphBitmap* made = BuildCachedBitmap(c, scale, phase, shift);
        if (made == nullptr) return nullptr;
        slot = made;
        made->owner = cache;
    }
    return slot;
}

// Draws one character and advances the pen. Two-level fonts go straight through the scan
// converter, others use cached bitmaps. The pen also moves for blanks and for glyphs outside the
// clip, but not when the picture is invalid or the element cannot be had.
void CFont::CachedDrawCharacter(Utility::CPicture* picture, int c, int32_t scale, Utility::CFixedPoint2& pen, CPixel colour,
                                int opacity, short kind, Utility::CRect* clip) {
    if (picture == nullptr || !picture->valid) return;
    const unsigned short ch = static_cast<unsigned short>(c & 0xFFFF);
    CCharCacheElement* e = CharCacheElementPointer(ch);
    if (e == nullptr) return;
    Utility::CRect area(0, 0, picture->height, picture->width);
    if (clip) area.Intersect(*clip);
    auto through_converter = [&] {
        Utility::CAffine2D transform = ScaleAt(scale, pen.x, pen.y);
        for (CQueue* q = e->shapes.Next(); q != &e->shapes; q = q->Next()) {
            auto* contour = static_cast<CShape*>(q);
            // Colour and opacity are written into the cached contours themselves, so they are set
            // again before each rendering.
            contour->fFillColour = colour;
            contour->fFillOpacity = opacity;
            RenderShapeIntoPicture(sc_, contour, kind, &transform, picture, &area, nullptr, 0, false);
        }
    };
    if (two_level_) {
        if (ch != 32 && ch != 13) through_converter();
    } else if (ch != 32) {
        short pixel_x = 0;
        CachedGlyphBitmap* b = GetCharacterBitmap(ch, scale, pen, pixel_x);
        if (b == nullptr) {
            through_converter(); // a glyph too large to keep
        } else if (b->Width() > 0 && b->Height() > 0) {
            // Vertically the pen is rounded to a whole pixel, as phases exist only across: 7.5
            // goes to row 8.
            const int16_t pixel_y = int16_t((int64_t(pen.y) + 0x8000) >> 16);
            Utility::CRect place = b->rect;
            place.left += pixel_x, place.right += pixel_x, place.top += pixel_y, place.bottom += pixel_y;
            if (!place.Outside(area)) {
                // The visible part, in picture coordinates. The picture is sliced relative to its
                // full area and the mask relative to the glyph's place, so the two slices cover
                // the same pixels.
                Utility::CRect part = place;
                part.Intersect(area);
                Utility::CRect whole(0, 0, picture->height, picture->width);
                Utility::CPicture picture_part;
                picture->SubSlice(&whole, &part, &picture_part);
                Utility::CMask8 mask = MaskOver(b);
                Utility::CMask8 mask_part;
                mask.SubSlice(&place, &part, &mask_part);
                if (picture_part.valid && mask_part.valid)
                    mask_part.Composite(&picture_part, colour, kind, opacity);
            }
        }
    }
    // The advance is an em fraction and the scale is pixels per em, both 16.16, hence the
    // division: 0.5 em at 12.0 is 32768 * 786432 / 65536 = 393216, or 6 pixels. Working in double
    // keeps the product from overflowing, and fractions are cut towards zero.
    pen.x += int32_t(std::trunc(double(e->metrics.AdvanceX()) * scale / 65536.0));
    pen.y += int32_t(std::trunc(double(e->metrics.AdvanceY()) * scale / 65536.0));
}

int CFont::AddRef() { return ++references_; }

// Leaves the list that links the font before destroying it. No member may be touched after this
// call.
void CFont::DeleteSelf() {
    Unlink();
    delete this;
}

int CFont::Release() {
    --references_;
    // The plain count and the scale records each keep the font alive; whichever is given up last
    // deletes it.
    if (references_ <= 0 && sizes_.IsEmptyQueue()) {
        DeleteSelf();
        return 0;
    }
    return references_;
}

CFont::SizeReference* CFont::FindSize(int32_t scale) const {
    for (CQueue* q = sizes_.Next(); q != &sizes_; q = q->Next())
        if (static_cast<SizeReference*>(q)->scale == scale) return static_cast<SizeReference*>(q);
    return nullptr;
}

int CFont::AddRef(int32_t scale) {
    if (SizeReference* r = FindSize(scale)) return ++r->count;
    auto* r = new (std::nothrow) SizeReference;
    if (r == nullptr) return 0; // no record: the scale is not counted
    r->scale = scale;
    r->count = 1;
    sizes_.Append(r);
    return 1;
}

int CFont::Release(int32_t scale) {
    SizeReference* r = FindSize(scale);
    // A scale that was not counted is ignored, and bitmaps cached for it stay.
    if (r == nullptr) return 0;
    if (--r->count > 0) return references_;
    r->Unlink();
    delete r;
    // The last user of this scale is gone, so its bitmaps are dropped from the loaded characters.
    // Those not loaded have no caches to look through.
    ForEachElement([scale](CCharCacheElement& e) {
        if (e.loaded) e.Release(scale);
    });
    // Has to come last, since it may destroy this font; the return below reads no member.
    if (sizes_.IsEmptyQueue() && references_ <= 0) DeleteSelf();
    return 0;
}

void CFont::Status(int& refs, int& scales, int& characters, int& caches, int& bitmaps, int& bytes) const {
    refs = references_;
    scales = 0;
    for (CQueue* q = sizes_.Next(); q != &sizes_; q = q->Next()) ++scales;
    characters = caches = bitmaps = bytes = 0;
    ForEachElement([&](const CCharCacheElement& e) { e.Status(characters, caches, bitmaps, bytes); });
}

} // namespace Zantiq::Orvella::ShapeKernel
