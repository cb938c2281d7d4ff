// Pixel rows and the Cairo images built on them.
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "document/neutral/neutral_cairo.h"
#include "document/neutral/neutral_image.h"
#include "document/neutral/neutral_pens.h"

namespace Zantiq::Neutral {

namespace {

// The largest extent an image may have; beyond it allocation fails as out
// of memory rather than overflowing the row arithmetic.
constexpr float kMaxExtent = 65536.0f;

int truncPixels(float v) {
    return int(v); // truncation toward zero, as every conversion of the layer
}

// A caller's rectangle in whole pixels, clipped to width x height; false when
// nothing is left. (dx, dy) is how far the origin moved inward.
bool clipToPixels(const CNRect& rect, int width, int height, int& x, int& y, int& w, int& h,
                 int& dx, int& dy) {
    x = truncPixels(rect.x);
    y = truncPixels(rect.y);
    w = truncPixels(rect.width);
    h = truncPixels(rect.height);
    dx = x < 0 ? -x : 0;
    dy = y < 0 ? -y : 0;
    x += dx;
    y += dy;
    // Columns cut off at the left count against the width. A rectangle at x = -3, 10 wide, on an
    // image 5 wide gives dx = 3, x = 0 and w = min(10 - 3, 5 - 0) = 5.
    w = std::min(w - dx, width - x);
    h = std::min(h - dy, height - y);
    return w > 0 && h > 0;
}


} // namespace

// ---- CNImageData32

CNImageData32::CNImageData32(CNBrushPattern& pattern)
    : mPixels(pattern.words), mSize(8, 8), mRowBytes(32), mOwned(false) {}

CNImageData32::CNImageData32(const CNSize& size) {
    // The upper bound is applied to the float, before the conversion that a huge value would make
    // undefined; negative extents become 0.
    const int w = std::max(0, truncPixels(std::min(size.width, kMaxExtent)));
    const int h = std::max(0, truncPixels(std::min(size.height, kMaxExtent)));
    // The spare word keeps the array from being empty at a zero extent. The words start
    // uninitialised, so fill them before reading.
    mPixels = new uint32_t[size_t(w) * size_t(h) + 1];
    mSize = CNSize(float(w), float(h));
    mRowBytes = size_t(w) * 4;
    mOwned = true;
}

CNImageData32::CNImageData32(uint32_t* pixels, const CNSize& size, size_t rowBytes)
    : mPixels(pixels), mSize(size), mRowBytes(rowBytes), mOwned(false) {}

// Deletes the pixels only when they are owned, and in both cases leaves an empty view, so a second
// call does nothing and the destructor may follow an explicit call.
void CNImageData32::Free() {
    if (mOwned) delete[] mPixels;
    mPixels = nullptr;
    mSize = CNSize(0, 0);
    mRowBytes = 0;
    mOwned = false;
}

// The rows stay the caller's and must outlive the view. They must not be this view's own allocated
// pixels, because Free deletes those first. A null pointer gives an empty view whatever size is
// passed.
void CNImageData32::SetView(uint32_t* pixels, const CNSize& size, size_t rowBytes) {
    Free();
    mPixels = pixels;
    mSize = pixels != nullptr ? size : CNSize(0, 0);
    mRowBytes = pixels != nullptr ? rowBytes : 0;
}

void CNImageData32::SolidFill(uint32_t colour) {
    if (mPixels == nullptr) return;
    const int w = truncPixels(mSize.width), h = truncPixels(mSize.height);
    // Filling row by row leaves untouched any bytes between the end of one row and the start of
    // the next.
    for (int y = 0; y < h; ++y) std::fill_n(Row(y), w, colour);
}

void CNImageData32::PatternFill(const CNBrushPattern& pattern, int location, bool blend) {
    static const uint32_t masks[6] = {0xFFFFFFFFu, 0x00FFFFFFu, 0x00FF0000u,
                                      0x0000FF00u, 0x000000FFu, 0xFF000000u};
    if (mPixels == nullptr || location < 0 || location > 5) return;
    const uint32_t mask = masks[location];
    const int w = truncPixels(mSize.width), h = truncPixels(mSize.height);
    for (int y = 0; y < h; ++y) {
        uint32_t* row = Row(y);
        for (int x = 0; x < w; ++x) {
            const uint32_t p = pattern.Fetch(x, y);
            const uint32_t value = blend ? MixDestAlpha(p, row[x]) : p;
            // Bits outside the mask keep the old pixel. For location 2, an old word 0xFF102030 and
            // a value 0xFF998877 give 0xFF992030.
            row[x] = (row[x] & ~mask) | (value & mask);
        }
    }
}

uint32_t CNImageData32::MixDestAlpha(uint32_t source, uint32_t dest) {
    const uint32_t a = dest >> 24;
    // The weights a and 255 - a add up to 255, so a channel stays within 0 to 255. With a = 128, s
    // = 200 and d = 100 the result is (25600 + 12700) / 255 = 150.
    auto mix = [a](uint32_t s, uint32_t d) { return (s * a + d * (255 - a)) / 255; };
    const uint32_t r = mix((source >> 16) & 0xFF, (dest >> 16) & 0xFF);
    const uint32_t g = mix((source >> 8) & 0xFF, (dest >> 8) & 0xFF);
    const uint32_t b = mix(source & 0xFF, dest & 0xFF);
    // A destination alpha of 0 stays 0, and one of 255 takes the source's alpha. With a = 128 and
    // an opaque source it is 128 * 382 / 255 = 191.
    const uint32_t alpha = std::min<uint32_t>(255, a * ((source >> 24) + 255 - a) / 255);
    return alpha << 24 | r << 16 | g << 8 | b;
}

bool CNImageData32::CopyRect(const CNImageData32& source, const CNRect& sourceRect,
                             const CNPoint& destPoint) {
    if (mPixels == nullptr || source.mPixels == nullptr) return false;
    // Tested before truncation, because -0.5 would become 0 and pass as a valid position.
    if (destPoint.x < 0 || destPoint.y < 0) return false;
    const int sx = truncPixels(sourceRect.x), sy = truncPixels(sourceRect.y);
    const int w = truncPixels(sourceRect.width), h = truncPixels(sourceRect.height);
    const int dx = truncPixels(destPoint.x), dy = truncPixels(destPoint.y);
    // A width or height of 0 is let through: if the edge tests below pass too, nothing is copied
    // and the result is true.
    if (w < 0 || h < 0) return false;
    if (dx + w > truncPixels(mSize.width) || dy + h > truncPixels(mSize.height)) return false;
    // A source rectangle past the source's edges would read outside it.
    if (sx < 0 || sy < 0 || sx + w > truncPixels(source.mSize.width) ||
        sy + h > truncPixels(source.mSize.height))
        return false;
    const size_t bytes = size_t(w) * 4;
    auto copyRow = [&](int r) {
        // memmove, because in a purely sideways scroll the source and destination overlap within
        // the same row.
        std::memmove(Row(dy + r) + dx, source.Row(sy + r) + sx, bytes);
    };
    // Bottom-up when moving down within one image, so no row is read after
    // it was overwritten.
    if (dy > sy) {
        for (int r = h - 1; r >= 0; --r) copyRow(r);
    } else {
        for (int r = 0; r < h; ++r) copyRow(r);
    }
    return true;
}

bool CNImageData32::Scroll(int dx, int dy) {
    const int w = truncPixels(mSize.width), h = truncPixels(mSize.height);
    const int keptW = w - std::abs(dx), keptH = h - std::abs(dy);
    // A move farther than the extent keeps no pixels and counts as done. Without this test the
    // negative extent would make CopyRect return false.
    if (keptW < 0 || keptH < 0 || mPixels == nullptr) return true;
    // On each axis at most one of the two offsets is non-zero: dx = 3 copies column 0 to column 3,
    // and dx = -3 copies column 3 to column 0.
    const CNRect from(float(dx >= 0 ? 0 : -dx), float(dy >= 0 ? 0 : -dy), float(keptW),
                      float(keptH));
    const CNPoint to(float(dx >= 0 ? dx : 0), float(dy >= 0 ? dy : 0));
    return CopyRect(*this, from, to);
}

void CNImageData32::UpdateRect(const CNRect& rect, const void* data, size_t rowBytes) {
    if (mPixels == nullptr || data == nullptr) return;
    int x, y, w, h, dx, dy;
    if (!clipToPixels(rect, truncPixels(mSize.width), truncPixels(mSize.height), x, y, w, h, dx, dy)) return;
    // data begins at the corner of the unclipped rectangle, so the clipped part must be skipped
    // here too: dy = 2 and dx = 3 advance it by 2 * rowBytes + 12 bytes.
    const auto* src = static_cast<const uint8_t*>(data) + size_t(dy) * rowBytes + size_t(dx) * 4;
    for (int r = 0; r < h; ++r) std::memcpy(Row(y + r) + x, src + size_t(r) * rowBytes, size_t(w) * 4);
}

// ---- CNImage_Cairo

CNImage_Cairo::~CNImage_Cairo() {
    Free();
}

CNImage* CNImage_Cairo::CreateOfSameType() {
    auto* image = new CNImage_Cairo();
    image->UseColorSpace(mAssignedSpace);
    return image;
}

// An unchanged type and size keep the present pixels and their content. Otherwise the longer
// overload allocates anew with no data, and the pixels start uninitialised.
bool CNImage_Cairo::Allocate(CNDrawingContext* ctx, const CNSize& size, CNImageType type) {
    if (type == mType && size == mSize && (mPixels != nullptr || type == kImageNone))
        return mDefer > 0 || mImage != nullptr;
    return Allocate(ctx, size, type, nullptr, 0);
}

bool CNImage_Cairo::Allocate(CNDrawingContext* ctx, const CNSize& size, CNImageType type,
                             const void* data, size_t rowBytes) {
    Free();
    // Written as a negated "all in range" so that a NaN extent, for which these comparisons are
    // false, is refused as well.
    if (!(size.width >= 0 && size.height >= 0 && size.width <= kMaxExtent &&
          size.height <= kMaxExtent))
        throw std::bad_alloc();
    const int w = truncPixels(size.width), h = truncPixels(size.height);
    mSize = CNSize(float(w), float(h));
    mType = type;
    // Mask rows are rounded up to whole 32-bit words: 33 pixels need (33 + 31) / 32 = 2 words, or
    // 8 bytes.
    if (type == kImageRGB || type == kImageARGB)
        mRowBytes = size_t(w) * 4;
    else if (type == kImageMask)
        mRowBytes = size_t((w + 31) / 32) * 4;
    else
        return mDefer > 0;
    mPixels = new (std::nothrow) uint8_t[mRowBytes * size_t(h) + 4];
    // Type, size and row length are already set by now, so they are cleared before the throw and
    // the image does not claim pixels it lacks.
    if (mPixels == nullptr) {
        Free();
        throw std::bad_alloc();
    }
    return UpdateRect(ctx, CNRect(0, 0, float(w), float(h)), data, rowBytes);
}

// Copies the clipped part of data, if there is any, then drops the Cairo image and makes it again
// unless deferred. That second half also runs when data is null, which Unlock and DoDeferedCreate
// use to refresh the image after the pixels changed. True means the image exists or its making is
// deferred.
bool CNImage_Cairo::UpdateRect(CNDrawingContext*, const CNRect& rect, const void* data,
                               size_t rowBytes) {
    if (mPixels == nullptr) return mDefer > 0 || mImage != nullptr;
    const int width = truncPixels(mSize.width), height = truncPixels(mSize.height);
    int x, y, w, h, dx, dy;
    const bool inside = clipToPixels(rect, width, height, x, y, w, h, dx, dy);
    if (data != nullptr && inside) {
        const auto* src = static_cast<const uint8_t*>(data);
        if (mType == kImageRGB || mType == kImageARGB) {
            src += size_t(dy) * rowBytes + size_t(dx) * 4;
            for (int r = 0; r < h; ++r)
                std::memcpy(mPixels + size_t(y + r) * mRowBytes + size_t(x) * 4,
                            src + size_t(r) * rowBytes, size_t(w) * 4);
        } else if (mType == kImageMask) {
            // Mask rows are read as 32-bit words, so the distance between source rows is rounded
            // down to a multiple of 4.
            const size_t srcRow = rowBytes & ~size_t(3);
            for (int r = 0; r < h; ++r) {
                const auto* s = reinterpret_cast<const uint32_t*>(src + size_t(r + dy) * srcRow);
                auto* d = reinterpret_cast<uint32_t*>(mPixels + size_t(y + r) * mRowBytes);
                for (int i = 0; i < w; ++i) {
                    // Bits move one at a time because source and destination columns may sit at
                    // different places in their words. Source pixel 35 is in word 1 and is shifted
                    // down by 31 - 3 = 28.
                    const int si = i + dx, di = x + i;
                    const uint32_t bit = (s[si / 32] >> (31 - si % 32)) & 1u;
                    const uint32_t mask = 1u << (31 - di % 32);
                    d[di / 32] = bit ? (d[di / 32] | mask) : (d[di / 32] & ~mask);
                }
            }
        }
    }
    // The old surface must go before rebuild, which may resize the mConverted buffer that surface
    // points into, and which sets mImage only on success.
    if (mImage != nullptr) {
        cairo_surface_destroy(mImage);
        mImage = nullptr;
    }
    if (mDefer == 0) rebuild();
    return mDefer > 0 || mImage != nullptr;
}

void CNImage_Cairo::rebuild() {
    const int w = truncPixels(mSize.width), h = truncPixels(mSize.height);
    cairo_surface_t* surface = nullptr;
    if (mType == kImageRGB) {
        // The words are Cairo's own RGB24 layout: drawn without a copy.
        surface = cairo_image_surface_create_for_data(mPixels, CAIRO_FORMAT_RGB24, w, h,
                                                      int(mRowBytes));
    } else if (mType == kImageARGB) {
        // Cairo's ARGB32 takes premultiplied colour, so the converted words go to a second buffer
        // and mPixels keeps the caller's values. The surface only borrows this buffer, which must
        // not be resized while the surface lives.
        mConverted.resize(size_t(w) * size_t(h) + 1);
        for (int y = 0; y < h; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(mPixels + size_t(y) * mRowBytes);
            uint32_t* out = mConverted.data() + size_t(y) * size_t(w);
            for (int x = 0; x < w; ++x) out[x] = CairoPremultiplied(row[x]);
        }
        surface = cairo_image_surface_create_for_data(
            reinterpret_cast<unsigned char*>(mConverted.data()), CAIRO_FORMAT_ARGB32, w, h, w * 4);
    } else if (mType == kImageMask) {
        mConverted.resize(size_t(w) * size_t(h) + 1);
        for (int y = 0; y < h; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(mPixels + size_t(y) * mRowBytes);
            uint32_t* out = mConverted.data() + size_t(y) * size_t(w);
            // Pixel 33, for example, is bit 31 - 1 = 30 of word 1.
            for (int x = 0; x < w; ++x)
                out[x] = (row[x / 32] >> (31 - x % 32)) & 1u ? 0xFFFFFFFFu : 0xFF000000u;
        }
        surface = cairo_image_surface_create_for_data(
            reinterpret_cast<unsigned char*>(mConverted.data()), CAIRO_FORMAT_RGB24, w, h, w * 4);
    } else {
        return;
    }
    // Cairo reports failure through a surface in an error state, not a null pointer. mImage then
    // stays null, which UpdateRect turns into false.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return;
    }
    mImage = surface;
}

bool CNImage_Cairo::CopyRect(CNDrawingContext*, CNImage* source, const CNRect& sourceRect,
                             const CNPoint& destPoint) {
    auto* other = dynamic_cast<CNImage_Cairo*>(source);
    if (other == nullptr || !CanCopyRect() || !other->CanCopyRect()) return false;
    // Both views borrow their pixels, so their destructors free nothing. When source is this same
    // image they cover the same rows, which the copying order in CNImageData32::CopyRect allows
    // for.
    CNImageData32 from(reinterpret_cast<uint32_t*>(other->mPixels), other->mSize, other->mRowBytes);
    CNImageData32 to(reinterpret_cast<uint32_t*>(mPixels), mSize, mRowBytes);
    return to.CopyRect(from, sourceRect, destPoint);
}

// Success stores this image in the token, and Unlock acts only when handed that token back. Masks,
// empty images and a null token are refused, with the view emptied.
bool CNImage_Cairo::Lock(CNImageData32& view, bool, void** token) {
    if ((mType == kImageRGB || mType == kImageARGB) && mPixels != nullptr && token != nullptr) {
        view.SetView(reinterpret_cast<uint32_t*>(mPixels), mSize, mRowBytes);
        *token = this;
        return true;
    }
    view.SetView(nullptr, CNSize(0, 0), 0);
    if (token != nullptr) *token = nullptr;
    return false;
}

void CNImage_Cairo::Unlock(CNImageData32& view, void** token) {
    if (token == nullptr || *token != this) return;
    *token = nullptr;
    view.SetView(nullptr, CNSize(0, 0), 0);
    // With null data no pixels are copied; the call is made for its rebuild, so that words written
    // through the view reach the Cairo image.
    UpdateRect(nullptr, CNRect(0, 0, mSize.width, mSize.height), nullptr, 0);
}

// The surface is destroyed before the buffers it reads from. The deferral count is left alone, so
// a deferral begun earlier still holds for the next allocation.
void CNImage_Cairo::Free() {
    if (mImage != nullptr) cairo_surface_destroy(mImage);
    mImage = nullptr;
    delete[] mPixels;
    mPixels = nullptr;
    mConverted.clear();
    mConverted.shrink_to_fit();
    mRowBytes = 0;
    mType = kImageNone;
    mSize = CNSize(0, 0);
}

bool CNImage_Cairo::Scroll(int dx, int dy) {
    // Having nothing to move counts as success, while a mask is refused because the view moves
    // whole words and a mask packs 32 pixels into each.
    if (mType == kImageNone) return true;
    if (mType != kImageRGB && mType != kImageARGB) return false;
    CNImageData32 view(reinterpret_cast<uint32_t*>(mPixels), mSize, mRowBytes);
    return view.Scroll(dx, dy);
}

// EndDefer calls this after its count has reached zero, so UpdateRect goes on to rebuild.
bool CNImage_Cairo::DoDeferedCreate(CNDrawingContext* ctx) {
    return UpdateRect(ctx, CNRect(0, 0, mSize.width, mSize.height), nullptr, 0);
}

} // namespace Zantiq::Neutral
