// Scan kernels that composite a row of source pixels onto a destination row with one of the
// eighteen composite methods, the coverage coming from a mask row or the source's mask bytes.
#include "utility/composite_methods.h"

namespace Zantiq::Orvella::Utility {

using namespace Zantiq::Orvella::Utility::composite_detail;

namespace {

constexpr int kFullOpacity = 0x10000;

// The Scan and Fast structs share one interface, source(i) for the pixel to lay and weight(i) for
// its coverage, so the row loops take either kind as a template argument. They borrow the row
// pointers and own nothing, which suffices because each lives for a single kernel call.
struct ScanMask32 {
    const CPixel* src;
    const int* mask;
    int opacity;
    CPixel source(int i) const { return src[i]; }
    int weight(int i) const { return weight32(mask[i], opacity); }
};

struct ScanMask8 {
    const CPixel* src;
    const unsigned char* mask;
    int opacity;
    CPixel source(int i) const { return src[i]; }
    int weight(int i) const { return weight8(mask[i], opacity); }
};

// A mask byte holds transparency, so it is inverted first: 0 becomes coverage 255 and 255 becomes
// coverage 0.
struct ScanOwnMask {
    const CPixel* src;
    int opacity;
    CPixel source(int i) const { return src[i]; }
    int weight(int i) const { return weight8(255u - src[i].mask(), opacity); }
};

// The source row supplies coverage alone here; its colours are ignored, and the constant's own
// mask byte plays no part in the weight.
struct ScanOwnMaskFlat {
    const CPixel* src;
    CPixel color;
    int opacity;
    CPixel source(int) const { return color; }
    int weight(int i) const { return weight8(255u - src[i].mask(), opacity); }
};

// Full-opacity normal-method weights: the mask entry itself, or a byte coverage x 257 with a
// full byte copying the whole pixel.
struct FastMask32 {
    const CPixel* src;
    const int* mask;
    CPixel source(int i) const { return src[i]; }
    int weight(int i) const { return mask[i]; }
};

// A partial byte such as 128 weighs 128 x 257 = 32896, just over half of 0x10000.
struct FastMask8 {
    const CPixel* src;
    const unsigned char* mask;
    CPixel source(int i) const { return src[i]; }
    int weight(int i) const { return full_weight8(mask[i]); }
};

struct FastOwnMask {
    const CPixel* src;
    CPixel source(int i) const { return src[i]; }
    int weight(int i) const { return full_weight8(255u - src[i].mask()); }
};

struct FastOwnMaskFlat {
    const CPixel* src;
    CPixel color;
    CPixel source(int) const { return color; }
    int weight(int i) const { return full_weight8(255u - src[i].mask()); }
};

// Every kernel asks this before touching a row, so the method number is known to be valid by the
// time it reaches dispatch.
bool nothing_to_do(short method, int opacity, short count) {
    return count <= 0 || opacity == 0 || !valid_method(method);
}

} // namespace

void composite_scan(short method, int opacity, CPixel* dst, const CPixel* src, const int* mask,
                    short count) {
    if (nothing_to_do(method, opacity, count)) return;
    // With opacity at 1.0 there is nothing to scale, so the mask entry serves directly as the
    // weight; any other opacity or method takes the general path.
    if (method == kCompositeNormal && opacity == kFullOpacity)
        return run_normal<false>(dst, FastMask32{src, mask}, count);
    dispatch<false>(method, dst, ScanMask32{src, mask, opacity}, count);
}

void composite_scan8(short method, int opacity, CPixel* dst, const CPixel* src,
                     const unsigned char* mask, short count) {
    if (nothing_to_do(method, opacity, count)) return;
    if (method == kCompositeNormal && opacity == kFullOpacity)
        return run_normal<false>(dst, FastMask8{src, mask}, count);
    dispatch<false>(method, dst, ScanMask8{src, mask, opacity}, count);
}

void composite_scan32(short method, int opacity, CPixel* dst, const CPixel* src, short count) {
    if (nothing_to_do(method, opacity, count)) return;
    // The span call returns how many leading pixels it finished. With count 10 and a return of 8,
    // both pointers advance by 8 and the loops below handle the last 2. Pointers and count must
    // move together, because the covers index from the new start.
    if (method == kCompositeNormal) {
        // The vector forms' own span first; the row loop does what it leaves.
        const int done = normal_own_mask_span(dst, src, count, opacity);
        if (done == count) return;
        dst += done;
        src += done;
        count = short(count - done);
    }
    if (method == kCompositeNormal && opacity == kFullOpacity)
        return run_normal<false>(dst, FastOwnMask{src}, count);
    dispatch<false>(method, dst, ScanOwnMask{src, opacity}, count);
}

// Unlike composite_scan32, this has no vector span step: that routine takes its colours from the
// source row and has no parameter for a constant one.
void composite_scan32_flat_color(short method, int opacity, CPixel* dst, const CPixel* src,
                                 short count, CPixel color) {
    if (nothing_to_do(method, opacity, count)) return;
    if (method == kCompositeNormal && opacity == kFullOpacity)
        return run_normal<false>(dst, FastOwnMaskFlat{src, color}, count);
    dispatch<false>(method, dst, ScanOwnMaskFlat{src, color, opacity}, count);
}

} // namespace Zantiq::Orvella::Utility
