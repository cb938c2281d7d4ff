// The 16-bit picture block's own operations: fills, overlays, compositing through the 16-bit
// kernels, collapsing masked layers with a one-bit presence, flag extraction and gradient
// overlays on the three 5-bit fields.
#include "utility/composite16.h"
#include "utility/gradation_ramp.h"
#include "utility/pixel_blocks.h"

#include <algorithm>
#include <cstdint>

namespace Zantiq::Orvella::Utility {

namespace {

constexpr unsigned kField = 0x1F;
constexpr unsigned kColourBits = 0x7FFF;

// Each 5-bit field moved by F(field of p, field of target); the flag bits given apart.
template <class F> Pixel16 mapFields(Pixel16 p, Pixel16 target, unsigned flag, F f) {
    unsigned out = flag;
    for (int shift = 0; shift <= 10; shift += 5) {
        const int c = int((p >> shift) & kField);
        const int k = int((target >> shift) & kField);
        out |= unsigned(f(c, k) & int(kField)) << shift;
    }
    return Pixel16(out);
}

// Source coverage of a mask value at an opacity, kept to 0..255 so that opacities outside
// 0..1 cannot push a field beyond its five bits.
int collapseCoverage(int m, int opacity) {
    const int64_t a = (int64_t(m) * opacity + 32768) >> 16;
    return int(std::clamp<int64_t>(a, 0, 255));
}

// Lays the colour fields of s over d with coverage a (0..255): an absent destination takes
// s's colour, present when a passes half; a present one moves toward s and stays present.
Pixel16 collapsePixel16(Pixel16 d, Pixel16 s, int a) {
    if (a == 0) return d;
    if (a == 255 || (d & kPixel16Present) == 0)
        return Pixel16((s & kColourBits) | (a > 127 ? kPixel16Present : 0u));
    const int w = a * 257;
    return mapFields(d, s, kPixel16Present,
                     [w](int c, int k) { return c + (((k - c) * w + 32768) >> 16); });
}

void gradePixel16(Pixel16& px, Pixel16 colour, int w) {
    px = mapFields(px, colour, px & kPixel16Present,
                   [w](int c, int k) { return c + (((k - c) * w) >> 12); });
}

} // namespace

void CPicture16::Fill(Pixel16 pixel) {
    for (int r = 0; r < height; ++r) {
        Pixel16* p = Row(r);
        for (int x = 0; x < width; ++x)
            p[x] = pixel;
    }
}

void CPicture16::FillMask(short value) {
    const unsigned flag = (value & 1) ? kPixel16Present : 0u;
    for (int r = 0; r < height; ++r) {
        Pixel16* p = Row(r);
        for (int x = 0; x < width; ++x)
            p[x] = Pixel16((p[x] & kColourBits) | flag);
    }
}

void CPicture16::Overlay(Pixel16 colour, int opacity) {
    if (height <= 0) return;
    const int w = opacity >= 65536 ? 65535 : (opacity < 0 ? 0 : opacity);
    const int k = w >> 1;
    const unsigned flag = colour & kPixel16Present;
    for (int r = 0; r < height; ++r) {
        Pixel16* p = Row(r);
        for (int x = 0; x < width; ++x)
            p[x] = mapFields(p[x], colour, flag,
                             [k](int c, int t) { return c + (((t - c) * k + 16384) >> 15); });
    }
}

void CPicture16::Composite8(CMask8* mask, CPicture16* destination, short method, int opacity) {
    if (!mask || !destination) return;
    for (int r = 0; r < height; ++r)
        composite_scan8_16(method, opacity, destination->Row(r), Row(r), mask->Row(r),
                                    short(width));
}

void CPicture16::Composite16(CPicture16* destination, short method, int opacity) {
    if (!destination) return;
    for (int r = 0; r < height; ++r)
        composite_scan16_alpha(method, opacity, destination->Row(r), Row(r), short(width));
}

void CPicture16::Composite16FlatColor(CPicture16* destination, short method, int opacity,
                                      Pixel16 colour) {
    if (!destination) return;
    for (int r = 0; r < height; ++r)
        composite_scan16_flat_color(method, opacity, destination->Row(r), Row(r),
                                             short(width), colour);
}

void CPicture16::CollapseProc(CPicture16* source, CMask8* mask, int opacity) {
    if (!source || !mask) return;
    for (int r = 0; r < height; ++r) {
        Pixel16* d = Row(r);
        const Pixel16* s = source->Row(r);
        const unsigned char* m = mask->Row(r);
        for (int x = 0; x < width; ++x)
            d[x] = collapsePixel16(d[x], s[x], collapseCoverage(m[x], opacity));
    }
}

void CPicture16::CollapseShadow(CMask8* mask, int opacity, Pixel16 colour) {
    if (!mask) return;
    for (int r = 0; r < mask->height; ++r) {
        Pixel16* d = Row(r);
        const unsigned char* m = mask->Row(r);
        for (int x = 0; x < mask->width; ++x)
            d[x] = collapsePixel16(d[x], colour, collapseCoverage(m[x], opacity));
    }
}

void CPicture16::ExtractMask(CMask8* mask) {
    if (!mask) return;
    for (int r = 0; r < height; ++r) {
        const Pixel16* p = Row(r);
        unsigned char* m = mask->Row(r);
        for (int x = 0; x < width; ++x)
            m[x] = (p[x] & kPixel16Present) ? 255 : 0;
    }
}

double CPicture16::InterpolationFunction(short curve, double t) {
    return CPicture::InterpolationFunction(curve, t);
}

void CPicture16::OverlayGradation(Pixel16 colour, short direction, double start, double end,
                                  short curve) {
    gradation_detail::overlayGradation(*this, direction, start, end, curve,
                                       [&](Pixel16& px, int w) { gradePixel16(px, colour, w); });
}

void CPicture16::OverlayGradation(Pixel16 colour, short direction, double start, double end,
                                  short curve, CRect& area, CRect& gradient) {
    gradation_detail::overlayGradation(*this, direction, start, end, curve, area, gradient,
                                       [&](Pixel16& px, int w) { gradePixel16(px, colour, w); });
}

} // namespace Zantiq::Orvella::Utility
