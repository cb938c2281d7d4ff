// The anti-aliased line: clipping to the grown clip box, the choice of the
// inner loop, and the one loop both directions share with the axes exchanged.
#include "utility/aa_line.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Zantiq::Orvella::Utility {

namespace {

// Pixels to 16.16, nearest with ties to even (the default rounding mode).
int32_t AALineRound(double pixels) { return int32_t(std::nearbyint(pixels * 65536.0)); }

// Down to a multiple of one pixel (toward minus infinity).
int32_t AALineFloorPixel(int32_t v) { return int32_t(uint32_t(v) & 0xFFFF0000u); }

int AALineCode(float x, float y, float left, float top, float right, float bottom) {
    int code = 0;
    if (x > right)
        code |= 1;
    else if (x < left)
        code |= 2;
    if (y > bottom)
        code |= 8;
    else if (y < top)
        code |= 4;
    return code;
}

// Moves (x, y, t) onto one boundary of the box, toward the other end.
void AALineMove(int code, float& x, float& y, float& t, float ox, float oy, float ot, float left,
                float top, float right, float bottom) {
    auto onto_x = [&](float edge) {
        if (ox != x) {
            const float s = (edge - x) / (ox - x);
            y += s * (oy - y);
            t += s * (ot - t);
        }
        x = edge;
    };
    auto onto_y = [&](float edge) {
        if (oy != y) {
            const float s = (edge - y) / (oy - y);
            x += s * (ox - x);
            t += s * (ot - t);
        }
        y = edge;
    };
    if (code & 2)
        onto_x(left);
    else if (code & 1)
        onto_x(right);
    else if (code & 8)
        onto_y(bottom);
    else if (code & 4)
        onto_y(top);
}

// The blend of one coverage (0 to 256) of `colour` into a pixel's colour bytes.
void AALineBlend(CPixel& pixel, int v, unsigned int colour) {
    if (v <= 0) return;
    const int w = v <= 255 ? 257 * v : 65535;
    uint32_t out = pixel.value & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const int p = int((pixel.value >> shift) & 0xFF), q = int((colour >> shift) & 0xFF);
        const int moved = p + (((q - p) * w + 0x8000) >> 16);
        out |= uint32_t(moved & 0xFF) << shift;
    }
    pixel.value = out;
}

int AALinePlain(int v, int e) { return (v * e) >> 8; }

// Makes up for the blend the previous line of a polyline already made in the
// shared pixel, so that the pixel ends with the coverage of both parts.
int AALineJoint(int v, int e) {
    const int k = 256 - ((v * (256 - e)) >> 8);
    const int factor = k == 0 ? 256 : ((65536 / k) * e) >> 8;
    return (v * factor) >> 8;
}

} // namespace

CRect CAALine::Writable() const {
    CRect r = *clip;
    if (picture != nullptr) {
        r.left = std::max(r.left, 0);
        r.top = std::max(r.top, 0);
        r.right = std::min(r.right, picture->width);
        r.bottom = std::min(r.bottom, picture->height);
    }
    return r;
}

bool CAALine::Clip(float& x0, float& y0, float& t0, float& x1, float& y1, float& t1) {
    const float left = float(clip->left) - 2.0f, top = float(clip->top) - 2.0f;
    const float right = float(clip->right) + 2.0f, bottom = float(clip->bottom) + 2.0f;
    int c0 = AALineCode(x0, y0, left, top, right, bottom);
    int c1 = AALineCode(x1, y1, left, top, right, bottom);
    for (int pass = 1; (c0 | c1) != 0; ++pass) {
        if ((c0 & c1) != 0 || pass == 9) return false;
        if (c0 != 0) {
            AALineMove(c0, x0, y0, t0, x1, y1, t1, left, top, right, bottom);
            c0 = AALineCode(x0, y0, left, top, right, bottom);
        } else {
            AALineMove(c1, x1, y1, t1, x0, y0, t0, left, top, right, bottom);
            c1 = AALineCode(x1, y1, left, top, right, bottom);
        }
    }
    return true;
}

void CAALine::LineTo(float x0, float y0, float x1, float y1, float strength, unsigned int colour) {
    if (picture == nullptr || clip == nullptr || !picture->valid || picture->depth != 32 ||
        picture->pixels == nullptr)
        return;
    // A strength or coordinate that is not a number would reach the integer
    // conversions below undefined.
    if (!(strength > 0.0f) || !std::isfinite(strength)) return;
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) return;
    const CRect writable = Writable();
    if (writable.right <= writable.left || writable.bottom <= writable.top) return;
    float t0 = 0.0f, t1 = 1.0f;
    if (!Clip(x0, y0, t0, x1, y1, t1)) return;
    // Past 32767 pixels the 16.16 positions of the inner loops overflow.
    constexpr float kMost = 32767.0f;
    if (std::fabs(x0) > kMost || std::fabs(y0) > kMost || std::fabs(x1) > kMost || std::fabs(y1) > kMost)
        return;
    if (std::fabs(x0 - x1) > std::fabs(y0 - y1)) {
        if (x0 < x1)
            HorizInner(x0, y0 + 0.5f, x1, y1 + 0.5f, strength, colour, t0 < t1);
        else
            HorizInner(x1, y1 + 0.5f, x0, y0 + 0.5f, strength, colour, t1 < t0);
    } else if (y0 != y1) {
        if (y0 < y1)
            VertInner(x0 + 0.5f, y0, x1 + 0.5f, y1, strength, colour, t0 < t1);
        else
            VertInner(x1 + 0.5f, y1, x0 + 0.5f, y0, strength, colour, t1 < t0);
    }
}

void CAALine::HorizInner(float x0, float y0, float x1, float y1, float strength, unsigned int colour,
                         bool first_point_first) {
    Inner(x0, y0, x1, y1, strength, colour, first_point_first, true);
}

void CAALine::VertInner(float x0, float y0, float x1, float y1, float strength, unsigned int colour,
                        bool first_point_first) {
    Inner(y0, x0, y1, x1, strength, colour, first_point_first, false);
}

// a runs along the line (x for the horizontal loop), b across it.
void CAALine::Inner(float a0, float b0, float a1, float b1, float strength, unsigned int colour,
                    bool first_point_first, bool across_is_y) {
    if (picture == nullptr || clip == nullptr || !(a0 < a1) || !std::isfinite(strength)) return;
    constexpr float kMost = 32769.0f;
    if (!(std::fabs(a0) <= kMost && std::fabs(a1) <= kMost && std::fabs(b0) <= kMost &&
          std::fabs(b1) <= kMost))
        return;
    const CRect writable = Writable();
    const int along_lo = across_is_y ? writable.left : writable.top;
    const int along_hi = across_is_y ? writable.right : writable.bottom;
    const int across_lo = across_is_y ? writable.top : writable.left;
    const int across_hi = across_is_y ? writable.bottom : writable.right;

    const float da = a1 - a0, db = b1 - b0;
    const float r = 1.0f / da;
    int32_t h = 0x8000;
    if (db != 0.0f) {
        const float squares = da * da + db * db;
        h = std::max(AALineRound(double(r * 0.5f) * std::sqrt(double(squares))), int32_t(0x8000));
    }
    const int32_t A0 = AALineRound(a0), A1 = AALineRound(a1), B0 = AALineRound(b0),
                  B1 = AALineRound(b1);
    const int32_t slope = AALineRound(double(db * r));

    const int first = A0 >> 16;
    const int end = int16_t((A1 + 0xFFFF) >> 16);
    const int last = end - 1;
    const int c0 = std::max(along_lo, first);
    const int c_end = std::min(along_hi, end);
    if (c0 >= c_end) return;
    int32_t centre = B0 + int32_t(std::trunc((double(c0) * 65536.0 - A0) / 65536.0 * slope));

    // The band's rows (or columns) over the whole run against the clip.
    const int band_lo = (std::min(centre, B1) - h) >> 16;
    const int band_hi = int16_t((std::max(centre, B1) + h + 0xFFFF) >> 16);
    CRect box, limits;
    limits = writable;
    if (across_is_y)
        box = CRect(band_lo, c0, band_hi, c_end);
    else
        box = CRect(c0, band_lo, c_end, band_hi);
    if (box.Outside(limits)) return;
    // Each pixel is tested even when the box lies inside the clip: the
    // centre advances by a rounded slope and may drift past the box's edge.

    const int e_start = (AALineFloorPixel(A0 + 0x10000) - A0) >> 8;
    const int e_end = (A1 - AALineFloorPixel(A1 - 1)) >> 8;
    const int strength_int = int(std::min(strength, 131072.0f));

    for (int c = c0; c < c_end; ++c, centre += slope) {
        const int32_t top = centre - h, bottom = centre + h;
        const int rt = top >> 16;
        const int rb = int16_t((bottom + 0xFFFF) >> 16) - 1;
        const int a = (AALineFloorPixel(top + 0x10000) - top) >> 9;
        const int b = (bottom - AALineFloorPixel(bottom - 1)) >> 9;
        int v[3] = {2 * a, 0, 0};
        int rows = 1;
        if (rb == rt + 1) {
            v[1] = 2 * b;
            rows = 2;
        } else if (rb != rt) {
            v[1] = std::min(255, (bottom - top) >> 8);
            v[2] = 2 * b;
            rows = 3;
        }
        for (int i = 0; i < rows; ++i) {
            if (strength_int <= 0x10000) v[i] = (v[i] * strength_int) >> 16;
            // The end columns: the line's first point takes the joint weight,
            // its last point the plain one, the first point's weight first.
            const bool at_first = c == first, at_last = c == last;
            if (first_point_first) {
                if (at_first) v[i] = AALineJoint(v[i], e_start);
                if (at_last) v[i] = AALinePlain(v[i], e_end);
            } else {
                if (at_last) v[i] = AALineJoint(v[i], e_end);
                if (at_first) v[i] = AALinePlain(v[i], e_start);
            }
        }
        for (int i = 0; i < rows; ++i) {
            const int across = rt + i;
            if (across < across_lo || across >= across_hi) continue;
            CPixel* row = picture->Row(across_is_y ? across : c);
            AALineBlend(row[across_is_y ? c : across], v[i], colour);
        }
    }
}

} // namespace Zantiq::Orvella::Utility
