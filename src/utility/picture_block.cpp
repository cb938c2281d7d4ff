// The picture block's own operations: fills, inversion, overlays, compositing
// through the scan-line kernels, collapsing masked layers, coverage
// extraction and gradient overlays.
#include "utility/composite.h"
#include "utility/gradation_ramp.h"
#include "utility/pixel_blocks.h"
#include "utility/word_fill.h"

#include <algorithm>
#include <cmath>

namespace Zantiq::Orvella::Utility {

namespace {

// Source-over of non-premultiplied colour s with coverage a (0..255) onto d.
CPixel collapsePixel(CPixel d, CPixel s, int a) {
    if (a == 0) return d;
    // The top byte runs opposite to coverage: 255 is an empty pixel, 0 a fully covered one.
    const int t = int(d.mask());
    // An empty destination has no colour to mix in, so s is taken unblended and only its coverage
    // a is recorded. Full coverage replaces the destination the same way.
    if (a == 255 || t == 255) return (s.value & 0x00FFFFFFu) | (uint32_t(255 - a) << 24);
    const int cov = 255 - t;
    int w, n;
    if (cov == 255) {
        // Multiplying by 257 stretches 0..255 to 0..65535, and a destination that is already fully
        // covered stays so.
        w = a * 257;
        n = 255;
    } else {
        // The joint coverage n is a plus the part of the old coverage that a leaves visible, and w
        // is the share of s in it. For a = 128 and cov = 128, n is 128 + 63 = 191 and w is 43919,
        // about 0.67. Since a is at least 1 here, n cannot be zero.
        n = int16_t(a + (((255 - a) * cov * 257) >> 16));
        w = (a * 65536) / n;
    }
    uint32_t out = uint32_t(255 - n) << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        const int dc = int((d.value >> shift) & 0xFF);
        const int sc = int((s.value >> shift) & 0xFF);
        const int c = dc + int((int64_t(sc - dc) * w + 32768) >> 16);
        out |= uint32_t(c & 0xFF) << shift;
    }
    return out;
}

// Source coverage of a mask value at an opacity, kept to 0..255 so that
// opacities outside 0..1 cannot reach a zero coverage divisor.
int collapseCoverage32(int m, int opacity) {
    // Opacity is 16.16, so 65536 stands for one: m = 200 at 32768 gives 100. The 64-bit product
    // keeps large opacities from overflowing before the clamp.
    const int64_t a = (int64_t(m) * opacity + 32768) >> 16;
    return int(std::clamp<int64_t>(a, 0, 255));
}

// w counts in 4096ths: 0 keeps the pixel and 4096 reaches the colour exactly. Because the shift
// floors, c = 10 and k = 9 already give 9 at w = 1. The pixel's own top byte is kept.
void gradePixel(CPixel& px, CPixel colour, int w) {
    uint32_t v = px.value & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const int c = int((px.value >> shift) & 0xFF);
        const int k = int((colour.value >> shift) & 0xFF);
        v |= uint32_t((c + (((k - c) * w) >> 12)) & 0xFF) << shift; // >> 12 floors
    }
    px = v;
}

} // namespace

void CPicture::Fill(CPixel pixel) {
    if (height <= 0) return;
    for (int r = 0; r < height; ++r)
        eng_filllong(Row(r), (unsigned short)width, int(pixel.value));
}

void CPicture::Invert() {
    for (int r = 0; r < height; ++r) {
        CPixel* p = Row(r);
        // Only the colour bits are flipped, so coverage is unaffected and a second call restores
        // the picture.
        for (int x = 0; x < width; ++x) p[x] = p[x].value ^ 0x00FFFFFFu;
    }
}

void CPicture::FillMask(short value) {
    // The byte is stored as given, in the inverted sense: 255 makes the pixels empty and 0 makes
    // them fully covered.
    const uint32_t mask = uint32_t(value & 0xFF) << 24;
    for (int r = 0; r < height; ++r) {
        CPixel* p = Row(r);
        for (int x = 0; x < width; ++x) p[x] = (p[x].value & 0x00FFFFFFu) | mask;
    }
}

void CPicture::Overlay(CPixel colour, int opacity) {
    if (height <= 0) return;
    const int w = opacity >= 65536 ? 65535 : (opacity < 0 ? 0 : opacity);
    // Halving gives a 15-bit weight of at most 32767. Even so, a difference of 255 yields (255 *
    // 32767 + 16384) >> 15 = 255, so full opacity still reaches the target, and no field leaves
    // 0..255.
    const int k = w >> 1;
    for (int r = 0; r < height; ++r) {
        CPixel* p = Row(r);
        for (int x = 0; x < width; ++x) {
            // The top byte comes from the colour whatever the opacity, so even opacity 0 replaces
            // the pixel's coverage.
            uint32_t v = colour.value & 0xFF000000u;
            for (int shift = 0; shift < 24; shift += 8) {
                const int c = int((p[x].value >> shift) & 0xFF);
                const int target = int((colour.value >> shift) & 0xFF);
                v |= uint32_t(c + (((target - c) * k + 16384) >> 15)) << shift;
            }
            p[x] = v;
        }
    }
}

void CPicture::FrontToBackOverlay(CPixel colour, int opacity) {
    if (height <= 0) return;
    for (int r = 0; r < height; ++r) f2b_composite_flat_color(opacity, Row(r), colour, short(width));
}

void CPicture::Composite8(CMask8* mask, CPicture* destination, short method, int opacity) {
    if (!mask || !destination) return;
    // This picture is the source and sets the extent, so the mask and destination must have at
    // least its rows and width.
    for (int r = 0; r < height; ++r)
        composite_scan8(method, opacity, destination->Row(r), Row(r), mask->Row(r), short(width));
}

void CPicture::Composite32(CPicture* destination, short method, int opacity) {
    if (!destination) return;
    for (int r = 0; r < height; ++r)
        composite_scan32(method, opacity, destination->Row(r), Row(r), short(width));
}

void CPicture::Composite32FlatColor(CPicture* destination, short method, int opacity, CPixel colour) {
    if (!destination) return;
    for (int r = 0; r < height; ++r)
        composite_scan32_flat_color(method, opacity, destination->Row(r), Row(r), short(width), colour);
}

void CPicture::FrontToBackComposite8(CMask8* mask, CPicture* destination, short /*method*/, int opacity) {
    if (!mask || !destination) return;
    for (int r = 0; r < height; ++r)
        f2b_composite_scan8(opacity, destination->Row(r), Row(r), mask->Row(r), short(width));
}

void CPicture::FrontToBackComposite32(CPicture* destination, short /*method*/, int opacity) {
    if (!destination) return;
    for (int r = 0; r < height; ++r) f2b_composite_scan32(opacity, destination->Row(r), Row(r), short(width));
}

void CPicture::CollapseProc(CPicture* source, CMask8* mask, int opacity) {
    if (!source || !mask) return;
    for (int r = 0; r < height; ++r) {
        // Here this picture is the destination, the reverse of the Composite calls.
        CPixel* d = Row(r);
        const CPixel* s = source->Row(r);
        const unsigned char* m = mask->Row(r);
        for (int x = 0; x < width; ++x) d[x] = collapsePixel(d[x], s[x], collapseCoverage32(m[x], opacity));
    }
}

void CPicture::CollapseShadow(CMask8* mask, int opacity, CPixel colour) {
    if (!mask) return;
    // The mask sets the extent here, so it must not be larger than the picture.
    for (int r = 0; r < mask->height; ++r) {
        CPixel* d = Row(r);
        const unsigned char* m = mask->Row(r);
        for (int x = 0; x < mask->width; ++x) d[x] = collapsePixel(d[x], colour, collapseCoverage32(m[x], opacity));
    }
}

void CPicture::ExtractMask(CMask8* mask) {
    if (!mask) return;
    for (int r = 0; r < height; ++r) {
        const CPixel* p = Row(r);
        unsigned char* m = mask->Row(r);
        // Subtracting from 255 turns the stored byte back into coverage, so an empty pixel gives
        // 0.
        for (int x = 0; x < width; ++x) m[x] = (unsigned char)(255 - p[x].mask());
    }
}

double CPicture::InterpolationFunction(short curve, double t) {
    // Every curve maps 0 to 0 and 1 to 1. At t = 0.25, curve 1 gives 0.15625 with flat ends, curve
    // 2 gives 0.0625 with a slow start, and curve 3 gives 0.4375 with a fast start.
    switch (curve) {
    case 1: return t * t * (3.0 - 2.0 * t);
    case 2: return t * t;
    case 3: return t + (t - t * t);
    default: return t;
    }
}

void CPicture::OverlayGradation(CPixel colour, short direction, double start, double end,
                                  short curve) {
    // The lambda supplies the 32-bit pixel step, while the direction, range and curve are handed
    // on to the shared ramp code.
    gradation_detail::overlayGradation(*this, direction, start, end, curve,
                                       [&](CPixel& px, int w) { gradePixel(px, colour, w); });
}

void CPicture::OverlayGradation(CPixel colour, short direction, double start, double end,
                                  short curve, CRect& area, CRect& gradient) {
    gradation_detail::overlayGradation(*this, direction, start, end, curve, area, gradient,
                                       [&](CPixel& px, int w) { gradePixel(px, colour, w); });
}

} // namespace Zantiq::Orvella::Utility
