// Construction, views, overlap, copies and tiled fetches shared by the mask,
// picture and 16-bit picture blocks.
#include "utility/pixel_blocks.h"

#include "utility/memory_blocks.h"

#include <climits>
#include <cstring>

namespace Zantiq::Orvella::Utility {

namespace Utility = Zantiq::Orvella::Utility;

namespace {

// A signed 16-bit cut of a 64-bit difference.
int32_t cut16(int64_t v) { return int32_t(int16_t(uint16_t(uint64_t(v) & 0xFFFF))); }

// Address arithmetic that never overflows a pointer: views of areas outside a
// block are computed but never dereferenced.
void* offsetAddress(void* base, int64_t bytes) {
    return reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(base) + uintptr_t(bytes));
}

// Floor division and the matching non-negative remainder.
int floorDiv(int a, int b) {
    int q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

} // namespace

template <class Block, class Element, unsigned kBits>
void CPixelBlock<Block, Element, kBits>::Clear() {
    pixels = nullptr;
    rowBytes = width = height = 0;
    bitsPerPixel = depth = 0;
    bytesPerPixel = 0;
    topDown = 0;
    rowSlack = rowContentBytes = rowStep = rowSkip = 0;
    reserved = 0;
    valid = 0;
    reserved64 = 0;
    ownsPixels = 0;
}

template <class Block, class Element, unsigned kBits>
void CPixelBlock<Block, Element, kBits>::DeriveRowFields() {
    rowContentBytes = bytesPerPixel * width;
    rowSlack = rowBytes - rowContentBytes;
    if (depth == 0) {
        rowStep = 0;
        rowSkip = 0;
    } else if (topDown) {
        rowStep = rowBytes;
        rowSkip = rowBytes - rowContentBytes;
    } else {
        rowStep = -rowBytes;
        rowSkip = -rowBytes - rowContentBytes;
    }
}

template <class Block, class Element, unsigned kBits>
CPixelBlock<Block, Element, kBits>::CPixelBlock() {
    Clear();
}

template <class Block, class Element, unsigned kBits>
CPixelBlock<Block, Element, kBits>::CPixelBlock(CRect* rect) {
    Clear();
    if (!rect) return;
    const int32_t w = cut16(int64_t(rect->right) - rect->left);
    const int32_t h = cut16(int64_t(rect->bottom) - rect->top);
    constexpr int32_t bpp = int32_t(sizeof(Element));
    // A negative width has no memory layout; a size beyond a signed 32-bit
    // count cannot be asked of the allocator.
    const int64_t bytes = int64_t(w) * h * bpp;
    if (w < 0 || bytes < 0 || bytes > INT_MAX) return;
    char* memory = SMmalloc(int(bytes));
    if (!memory) return;
    pixels = memory;
    width = w;
    height = h < 0 ? -h : h;
    rowBytes = rowContentBytes = rowStep = w * bpp;
    rowSlack = rowSkip = 0;
    bitsPerPixel = depth = kBits;
    bytesPerPixel = bpp;
    topDown = 1;
    reserved = 0;
    reserved64 = 0;
    ownsPixels = 1;
    valid = 1;
}

template <class Block, class Element, unsigned kBits>
CPixelBlock<Block, Element, kBits>::CPixelBlock(TKvoPixelBucket* d) {
    Clear();
    if (!d || !d->valid) return;
    pixels = d->pixels;
    rowBytes = d->rowBytes;
    width = d->width;
    bitsPerPixel = d->bitsPerPixel;
    depth = d->depth;
    bytesPerPixel = d->bytesPerPixel;
    reserved = d->reserved;
    reserved64 = d->reserved64;
    height = d->height < 0 ? (d->height == INT32_MIN ? INT32_MAX : -d->height) : d->height;
    topDown = d->topDown ? 1 : 0;
    DeriveRowFields();
    valid = 1;
}

template <class Block, class Element, unsigned kBits>
CPixelBlock<Block, Element, kBits>::~CPixelBlock() {
    if (valid && ownsPixels && pixels) SMmfree(static_cast<char*>(pixels));
}

template <class Block, class Element, unsigned kBits>
void CPixelBlock<Block, Element, kBits>::SubSlice(CRect* blockBounds, CRect* area, Block* out) {
    if (!out) return;
    out->valid = 0;
    if (!blockBounds || !area) return;
    CRect r = *area;
    r -= CVector{blockBounds->left, blockBounds->top}; // the area in block coordinates
    const bool nonEmpty = r.right >= r.left && r.bottom >= r.top;
    // Views must stay inside the block's memory.
    if (nonEmpty && (r.left < 0 || r.top < 0 || r.right > width || r.bottom > height)) return;
    const int64_t memoryRow = topDown ? int64_t(r.top) : int64_t(height) - r.bottom;
    out->pixels = offsetAddress(pixels, int64_t(r.left) * bytesPerPixel + memoryRow * rowBytes);
    int32_t w = 0, h = 0;
    if (nonEmpty) {
        w = cut16(int64_t(r.right) - r.left);
        h = cut16(int64_t(r.bottom) - r.top);
    }
    out->bytesPerPixel = bytesPerPixel;
    out->rowBytes = rowBytes;
    out->topDown = topDown;
    out->width = w;
    out->height = h < 0 ? -h : h;
    out->bitsPerPixel = out->depth = bitsPerPixel;
    out->DeriveRowFields();
    out->reserved = 0;
    out->ownsPixels = 0;
    out->valid = 1;
}

template <class Block, class Element, unsigned kBits>
bool CPixelBlock<Block, Element, kBits>::Overlap(Block* other) {
    if (!other) return false;
    // The pictures compare their steps in whole elements of two bytes or more.
    const int shift = sizeof(Element) > 1 ? 1 : 0;
    if ((rowStep >> shift) != (other->rowStep >> shift)) return false;
    auto span = [](const TKvoPixelBucket& b, const unsigned char* top, uintptr_t& lo, uintptr_t& hi) {
        const uintptr_t first = reinterpret_cast<uintptr_t>(top);
        const uintptr_t last = first + uintptr_t(intptr_t(b.height - 1) * b.rowStep);
        lo = first < last ? first : last;
        hi = (first < last ? last : first) + uintptr_t(intptr_t(b.width) * b.bytesPerPixel);
    };
    uintptr_t aLo, aHi, bLo, bHi;
    span(*this, reinterpret_cast<const unsigned char*>(Row(0)), aLo, aHi);
    span(*other, reinterpret_cast<const unsigned char*>(other->Row(0)), bLo, bHi);
    return aLo < bHi && bLo < aHi;
}

template <class Block, class Element, unsigned kBits>
void CPixelBlock<Block, Element, kBits>::Copy(Block* destination) {
    if (!destination || width <= 0 || height <= 0) return;
    const bool overlapping = Overlap(destination);
    const auto src = reinterpret_cast<uintptr_t>(pixels);
    const auto dst = reinterpret_cast<uintptr_t>(destination->pixels);
    // Rows in order of their memory address: top to bottom for top-down
    // blocks, bottom to top for bottom-up ones.
    const bool rowsAscend = rowStep >= 0;
    if (overlapping && dst > src) {
        // From the highest address down, each row from its last pixel.
        for (int k = 0; k < height; ++k) {
            const int r = rowsAscend ? height - 1 - k : k;
            const Element* s = Row(r);
            Element* d = destination->Row(r);
            for (int x = width - 1; x >= 0; --x) d[x] = s[x];
        }
        return;
    }
    const size_t rowLength = size_t(width) * size_t(bytesPerPixel);
    for (int k = 0; k < height; ++k) {
        // Overlapping with the destination lower: from the lowest address up.
        const int r = (overlapping && !rowsAscend) ? height - 1 - k : k;
        std::memmove(destination->Row(r), Row(r), rowLength);
    }
}

template <class Block, class Element, unsigned kBits>
void CPixelBlock<Block, Element, kBits>::PatternFetch(short row, short column, short count, Element* out) {
    if (count <= 0 || !out || width <= 0 || height <= 0) return;
    int y = row % height;
    while (y < 0) y += height;
    int x = column % width;
    while (x < 0) x += width;
    const Element* source = Row(y);
    int written = 0;
    // The rest of the row from x.
    const int first = count < width - x ? count : width - x;
    std::memcpy(out, source + x, size_t(first) * sizeof(Element));
    written = first;
    // Whole rows, after the first one from the copy already made.
    const Element* wholeRow = nullptr;
    while (count - written >= width) {
        std::memcpy(out + written, wholeRow ? wholeRow : source, size_t(width) * sizeof(Element));
        if (!wholeRow) wholeRow = out + written;
        written += width;
    }
    if (count > written) std::memcpy(out + written, source, size_t(count - written) * sizeof(Element));
}

template <class Block, class Element, unsigned kBits>
void CPixelBlock<Block, Element, kBits>::MirrorFetch(short row, short column, short count, Element* out) {
    if (count <= 0 || !out || width <= 0 || height <= 0) return;
    const int ty = floorDiv(row, height);
    const int ry = row - ty * height;
    const Element* source = Row((ty & 1) ? height - 1 - ry : ry);
    int k = 0;
    while (k < count) {
        const int X = column + k;
        const int tx = floorDiv(X, width);
        const int cx = X - tx * width;
        const int run = (width - cx) < (count - k) ? (width - cx) : (count - k);
        if (tx & 1) {
            // A mirrored tile: from the right edge leftward.
            for (int i = 0; i < run; ++i) out[k + i] = source[width - 1 - (cx + i)];
        } else {
            std::memcpy(out + k, source + cx, size_t(run) * sizeof(Element));
        }
        k += run;
    }
}

template class CPixelBlock<CMask8, unsigned char, 8>;
template class CPixelBlock<CPicture, CPixel, 32>;
template class CPixelBlock<CPicture16, Pixel16, 16>;

} // namespace Zantiq::Orvella::Utility
