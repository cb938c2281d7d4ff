// Off-screen pixels of the portable drawing layer: an image is made by a
// drawing context, filled a rectangle at a time from pixel buffers the rest
// of the system owns, scrolled and copied in place, and drawn by the context.
// CNImageData32 is a plain view (or owner) of 32-bit pixel rows with the
// copying, scrolling and filling routines the images use.
#pragma once

#include <cstddef>
#include <cstdint>

#include "document/neutral/neutral_types.h"

namespace Zantiq::Neutral {

class CNDrawingContext;
class CNBrushPattern;
// A colour space handed down by colour management; pixels are drawn as device
// RGB on this platform, so the layer only keeps and passes the pointer on.
struct CNColorSpace;

// 0 no pixels; 1 words 0xXXRRGGBB (top byte ignored); 2 words 0xAARRGGBB,
// alpha not premultiplied; 3 one bit per pixel, most significant bit of each
// 32-bit word left-most, 0 black and 1 white.
using CNImageType = uint8_t;
inline constexpr CNImageType kImageNone = 0;
inline constexpr CNImageType kImageRGB = 1;
inline constexpr CNImageType kImageARGB = 2;
inline constexpr CNImageType kImageMask = 3;

class CNImageData32 {
public:
    CNImageData32() = default;
    // A view of the 8 x 8 pattern's words, not owned.
    explicit CNImageData32(CNBrushPattern& pattern);
    // Owned pixels, width x height words (the extent truncated).
    explicit CNImageData32(const CNSize& size);
    // A view of someone else's rows.
    CNImageData32(uint32_t* pixels, const CNSize& size, size_t rowBytes);
    ~CNImageData32() { Free(); }
    CNImageData32(const CNImageData32&) = delete;
    CNImageData32& operator=(const CNImageData32&) = delete;

    void Free();
    // Points at someone else's rows (freeing owned pixels first).
    void SetView(uint32_t* pixels, const CNSize& size, size_t rowBytes);

    uint32_t* Pixels() const { return mPixels; }
    const CNSize& Size() const { return mSize; }
    size_t RowBytes() const { return mRowBytes; }
    bool OwnsPixels() const { return mOwned; }
    uint32_t* Row(int y) const {
        return reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(mPixels) + size_t(y) * mRowBytes);
    }

    void SolidFill(uint32_t colour);
    // location: 0 all channels, 1 colour, 2 red, 3 green, 4 blue, 5 alpha;
    // above 5 nothing.
    void PatternFill(const CNBrushPattern& pattern, int location, bool blend);
    // The source's colour over this pixel weighted by this pixel's alpha.
    static uint32_t MixDestAlpha(uint32_t source, uint32_t dest);
    // Copies the rectangle of source (which must lie inside it) to destPoint;
    // false, copying nothing, when either view is empty, destPoint is
    // negative or the copy would pass this view's right or bottom edge.
    // Safe within one view in both directions.
    bool CopyRect(const CNImageData32& source, const CNRect& sourceRect, const CNPoint& destPoint);
    // Moves the content by (dx, dy) within itself; the uncovered bands keep
    // their old pixels.
    bool Scroll(int dx, int dy);
    // Copies rows of a caller's buffer (rowBytes apart) to rect's origin.
    void UpdateRect(const CNRect& rect, const void* data, size_t rowBytes);

private:
    uint32_t* mPixels = nullptr;
    CNSize mSize{0, 0};
    size_t mRowBytes = 0;
    bool mOwned = false;
};

class CNImage {
public:
    virtual ~CNImage() = default;
    virtual CNImage* CreateOfSameType() = 0;
    virtual bool Allocate(CNDrawingContext* ctx, const CNSize& size, CNImageType type) = 0;
    // Throws std::bad_alloc when the pixels cannot be had (the image is then
    // left freed).
    virtual bool Allocate(CNDrawingContext* ctx, const CNSize& size, CNImageType type,
                          const void* data, size_t rowBytes) = 0;
    virtual bool UpdateRect(CNDrawingContext* ctx, const CNRect& rect, const void* data,
                            size_t rowBytes) = 0;
    virtual bool CopyRect(CNDrawingContext*, CNImage* /*source*/, const CNRect& /*sourceRect*/,
                          const CNPoint& /*destPoint*/) {
        return false;
    }
    virtual bool CanCopyRect() { return false; }
    virtual bool Lock(CNImageData32& view, bool write, void** token) = 0;
    virtual void Unlock(CNImageData32& view, void** token) = 0;
    virtual void Free() = 0;
    virtual bool Scroll(int /*dx*/, int /*dy*/) { return false; }
    virtual bool DoDeferedCreate(CNDrawingContext*) { return true; }
    // The colour space of later allocations (device RGB when none).
    virtual void UseColorSpace(CNColorSpace* space) = 0;

    CNImageType Type() const { return mType; }
    const CNSize& Size() const { return mSize; }
    // While above zero, pixel changes do not rebuild the platform image.
    int DeferralCount() const { return mDefer; }
    void BeginDefer() { ++mDefer; }
    // Lowers the count; at zero the platform image is rebuilt once.
    bool EndDefer(CNDrawingContext* ctx) {
        if (mDefer > 0 && --mDefer == 0) return DoDeferedCreate(ctx);
        return true;
    }

protected:
    CNImageType mType = kImageNone;
    CNSize mSize{0, 0};
    int32_t mDefer = 0;
};

} // namespace Zantiq::Neutral
