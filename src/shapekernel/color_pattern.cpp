// The colour pattern's lookups, allocation, centring, copying and packed form.
#include "shapekernel/color_pattern.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "utility/memory_savers.h"

namespace Zantiq::Orvella::ShapeKernel {

namespace {

// Reads the most significant byte first, whatever the host's byte order. The unsigned view
// matters: a plain char of 0x80 could sign-extend and set the higher bytes in the OR.
uint32_t PatternRead32(const char* p) {
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | uint32_t(b[3]);
}

// Bytes FF FE give -2, so negative rectangle edges survive packing.
int16_t PatternRead16(const char* p) {
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return int16_t(uint16_t(b[0]) << 8 | b[1]);
}

void PatternWrite32(char*& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) *out++ = char((v >> shift) & 0xFF);
}

void PatternWrite16(char*& out, int16_t v) {
    *out++ = char((uint16_t(v) >> 8) & 0xFF);
    *out++ = char(uint16_t(v) & 0xFF);
}

// A remainder that stays inside 0..n-1 for negative x too.
int WrapIntoBlock(int x, int n) {
    // The remainder takes the sign of x: -3 % 8 is -3, which then becomes 5. n must be above zero.
    const int r = x % n;
    return r < 0 ? r + n : r;
}

// Scales an offset within span to an index within extent: offset 50 of 100 over 8 pixels gives 4,
// and offset 100 gives 8, clamped to 7. The product is taken in 64 bits so that it cannot
// overflow; extent must be at least 1 for the clamp.
int StretchIntoBlock(int offset, int extent, int span) {
    if (span == 0) return 0;
    const int u = int16_t(int32_t(int64_t(offset) * extent / span));
    return std::clamp(u, 0, extent - 1);
}

} // namespace


CColorPattern::CColorPattern(unsigned char mask, unsigned char red, unsigned char green, unsigned char blue)
    : colour(uint32_t(mask) << 24 | uint32_t(red) << 16 | uint32_t(green) << 8 | blue) {}

CColorPattern::~CColorPattern() { FreePattern(); }

void CColorPattern::FreePattern() {
    std::free(pixels);
    pixels = nullptr;
}

int32_t CColorPattern::PixelCount() const {
    const int32_t w = Width(), h = Height();
    return (w > 0 && h > 0) ? w * h : 0;
}

// Sizes the block from bounds, so those are set first. It overwrites the pointer without freeing,
// so callers free the old block beforehand; an empty rectangle succeeds and allocates nothing.
bool CColorPattern::Allocate() {
    const int32_t n = PixelCount();
    if (n == 0) return true;
    pixels = static_cast<CPixel*>(MallocWithRetry(size_t(n) * sizeof(CPixel)));
    return pixels != nullptr;
}

bool CColorPattern::AllocPattern(short height, short width) { return AllocPattern(Rect{0, 0, height, width}); }

bool CColorPattern::AllocPattern(const Rect& r) {
    FreePattern();
    bounds = r;
    return Allocate();
}

void CColorPattern::CenterBounds() {
    // Both halves are taken before an edge moves, because the size depends on the edges. Edges 0
    // and 5 become -2 and 3.
    const short h = short(Width() / 2), k = short(Height() / 2);
    bounds.left = int16_t(bounds.left - h);
    bounds.right = int16_t(bounds.right - h);
    bounds.top = int16_t(bounds.top - k);
    bounds.bottom = int16_t(bounds.bottom - k);
}

bool CColorPattern::Clone(const CColorPattern& source) {
    if (&source == this) return true;
    // The pattern is solid until the pixels are in place: if the allocation fails, GetColor still
    // answers with the source's plain colour.
    mode = kSolid;
    colour = source.colour;
    FreePattern();
    if (source.pixels != nullptr) {
        bounds = source.bounds;
        if (!Allocate()) return false;
        if (pixels) std::memcpy(pixels, source.pixels, size_t(PixelCount()) * sizeof(CPixel));
    }
    mode = source.mode;
    return true;
}

void CColorPattern::GetColor(short h, short v, CPixel& out) const {
    const int width = Width(), height = Height();
    if (mode == kSolid || pixels == nullptr || width <= 0 || height <= 0) {
        out = colour;
        return;
    }
    const int x = int16_t(h - bounds.left), y = int16_t(v - bounds.top);
    if (mode == kTiled) {
        out = pixels[WrapIntoBlock(y, height) * width + WrapIntoBlock(x, width)];
        return;
    }
    const int u = StretchIntoBlock(x - text_rect.left, width, text_rect.right - text_rect.left);
    const int w = StretchIntoBlock(y - text_rect.top, height, text_rect.bottom - text_rect.top);
    out = pixels[w * width + u];
}

long CColorPattern::GetPackedSize() const {
    if (mode == kSolid) return 5;
    // One mode byte, four 16-bit edges and four bytes per pixel: a 2 by 3 block takes 33. PackData
    // does not check the room it has, so the buffer must hold this many bytes beforehand.
    return 9 + long(PixelCount()) * 4;
}

void CColorPattern::PackData(char*& out) const {
    *out++ = char(mode & 0xFF);
    if (mode == kSolid) {
        PatternWrite32(out, colour.value);
        return;
    }
    PatternWrite16(out, bounds.top);
    PatternWrite16(out, bounds.left);
    PatternWrite16(out, bounds.bottom);
    PatternWrite16(out, bounds.right);
    const int32_t n = PixelCount();
    // Missing pixels are written as zeros, keeping the length in step with the rectangle just
    // written.
    for (int32_t i = 0; i < n; ++i) PatternWrite32(out, pixels ? pixels[i].value : 0u);
}

// The read position moves only on success, so after a failure the caller still stands at the mode
// byte.
bool CColorPattern::UnpackData(const char*& in, size_t available) {
    if (available < 1) return false;
    const int16_t packed_mode = int8_t(in[0]);
    if (packed_mode == kSolid) {
        if (available < 5) return false;
        FreePattern();
        mode = kSolid;
        colour = PatternRead32(in + 1);
        in += 5;
        return true;
    }
    if (available < 9) return false;
    const Rect r{PatternRead16(in + 1), PatternRead16(in + 3), PatternRead16(in + 5), PatternRead16(in + 7)};
    const int32_t w = int16_t(r.right - r.left), h = int16_t(r.bottom - r.top);
    const size_t n = (w > 0 && h > 0) ? size_t(w) * size_t(h) : 0;
    // Dividing the remaining bytes avoids a product that could overflow: 4 pixels need 25 bytes,
    // since 24 would leave 15 / 4 = 3.
    if (n > (available - 9) / 4) return false; // the pixels it names are not all there
    if (!AllocPattern(r)) return false;
    mode = packed_mode;
    const char* p = in + 9;
    for (size_t i = 0; i < n; ++i, p += 4) pixels[i] = PatternRead32(p);
    in = p;
    return true;
}

// Each name becomes a function with its own static, built on the first call, so code that runs
// during static initialisation can use it too.
#define ORVELLA_NAMED_PATTERN(name, m, r, g, b)     \
    const CColorPattern& name() {                   \
        static const CColorPattern pattern(m, r, g, b); \
        return pattern;                             \
    }
ORVELLA_NAMED_PATTERN(kSelectionDisplayColor, 255, 0, 128, 128)
ORVELLA_NAMED_PATTERN(kBlackColor, 255, 0, 0, 0)
ORVELLA_NAMED_PATTERN(kLightRed, 0, 255, 240, 240)
ORVELLA_NAMED_PATTERN(kDarkRed, 0, 208, 136, 136)
ORVELLA_NAMED_PATTERN(kLightGreen, 0, 244, 255, 244)
ORVELLA_NAMED_PATTERN(kDarkGreen, 0, 132, 192, 132)
ORVELLA_NAMED_PATTERN(kLightBlue, 0, 232, 232, 255)
ORVELLA_NAMED_PATTERN(kDarkBlue, 0, 164, 164, 224)
ORVELLA_NAMED_PATTERN(kPatBlack, 0, 0, 0, 0)
ORVELLA_NAMED_PATTERN(kPatWhite, 0, 255, 255, 255)
ORVELLA_NAMED_PATTERN(kPatRed, 0, 255, 0, 0)
ORVELLA_NAMED_PATTERN(kPatGreen, 0, 0, 255, 0)
ORVELLA_NAMED_PATTERN(kPatLightGray, 0, 208, 208, 208)
#undef ORVELLA_NAMED_PATTERN

} // namespace Zantiq::Orvella::ShapeKernel
