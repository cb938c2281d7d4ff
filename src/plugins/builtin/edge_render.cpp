// The edge effect engine.
#include "plugins/builtin/edge_render.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Zantiq::Orvella::Plugins::Builtin::Edges {
namespace {

// The low three bits of a vertex flag. The turn bits tell follow_contour which way the outline
// bends at that vertex, and measure_contour clears the start bit as it passes, so an outline is
// not found twice.
constexpr uint8_t kStart = 0x04, kLeftTurn = 0x02, kRightTurn = 0x01;
constexpr int kMostContours = 1000;

// Record values are 16.16 fixed point: 65536 is 1.0 and 32768 is 0.5.
float fixed(int32_t v) { return float(v) / 65536.0f; }
// Adds half a degree and shifts, in 64 bits so the addition cannot overflow: 45.5 degrees is
// 2981888 and gives 46.
int16_t rounded_degrees(int32_t v) { return int16_t((int64_t(v) + 0x8000) >> 16); }
int wrap360(int a) {
    // The remainder keeps the sign of its operand, so negative angles need the extra turn: -90
    // becomes 270.
    a %= 360;
    return a < 0 ? a + 360 : a;
}
float tan_degrees(int a) {
    const DegreeTables& t = degree_tables();
    a = wrap360(a);
    // The cosine entry is zero at 90 and 270 degrees, so the quotient is not finite there.
    return t.sinD[a] / t.cosD[a];
}

DegreeTables make_tables() noexcept {
    DegreeTables t{};
    // One sweep from 0 to 45 degrees fills both tables, since every other entry is a sine or
    // cosine of the same angle with its sign or place changed.
    float s = 0, c = 1;
    for (int k = 0; k <= 45; ++k) {
        t.cosD[270 + k] = s;
        t.sinD[180 - k] = s;
        t.cosD[90 - k] = s;
        t.sinD[k] = s;
        t.cosD[270 - k] = -s;
        t.sinD[180 + k] = -s;
        t.cosD[90 + k] = -s;
        // For k = 0 the index would be 360, outside the 0 to 359 that wrap360 yields.
        if (k >= 1) t.sinD[360 - k] = -s;
        if (k >= 1) t.cosD[360 - k] = c;
        t.sinD[90 + k] = c;
        t.cosD[k] = c;
        t.sinD[90 - k] = c;
        t.cosD[180 + k] = -c;
        t.cosD[180 - k] = -c;
        t.sinD[270 - k] = -c;
        t.sinD[270 + k] = -c;
        // Turns the pair by one degree, the factors being the cosine and sine of 1 degree. Both
        // new values are computed from the old pair before either is replaced.
        const double s2 = double(s) * 0.9998477 + double(c) * 0.0174524;
        const double c2 = double(c) * 0.9998477 - double(s) * 0.0174524;
        s = float(s2);
        c = float(c2);
    }
    return t;
}

// The render's random draws, 0 to 65535.
struct Random {
    uint32_t state;
    int next() {
        // An xorshift step: a state of zero would stay zero for good, which is why record_seed
        // does not return it. The draws are consumed in a fixed order, so adding or removing one
        // changes the edge that a given record produces.
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return int(state >> 16);
    }
};

// One render's state.
struct Carver {
    const EdgeRecord& r;
    const EdgeParams& p;
    EdgePlanes& planes;
    Random random;

    uint8_t flag(int x, int y) const { return planes.vertices[size_t(y) * size_t(planes.vCols) + size_t(x)]; }
    // Heights hold 0 where no stamp has reached, -1 under the core of a stamp, and otherwise the
    // depth of the edge at that pixel.
    float& height(int x, int y) { return planes.heights[size_t(y) * size_t(planes.pCols) + size_t(x)]; }

    void shave_vertex(int x, int y, int radius);
    float random_radius(float ra, float rb, float length, float q);
    void shave_segment_contour(float r0, float r1, int n, int16_t* d, int16_t* x, int16_t* y);
    void shave_segment_interior(float length, float r0, float x0, float y0, float r1, float x1, float y1);
    void present_edger();
    void blend_burn(float largest);
    void blend_tear(float largest);
};

void Carver::shave_vertex(int x, int y, int radius) {
    // Stamps the edger table, scaled to the given radius, around a vertex. The vertex lies between
    // pixels x - 1 and x, so the stamp covers x - radius - 1 to x + radius, cut to the picture:
    // radius 4 at x = 20 covers 15 to 24.
    const int x0 = std::max(0, x - radius - 1), x1 = std::min(planes.pCols - 1, x + radius);
    const int y0 = std::max(0, y - radius - 1), y1 = std::min(planes.pRows - 1, y + radius);
    if (x0 > x1 || y0 > y1) return;
    // Maps pixel centres to table cells so that the outermost pixels meet the table's rim. With
    // edgerRadius 10 and radius 4, u is 9.5 / 4.5 and v is 10: the first pixel gives -4.5 * u + 10
    // = 0.5, cell 0, and the last 19.5, cell 19.
    const float u = (float(p.edgerRadius) - 0.5f) / (float(radius) + 0.5f);
    const float v = (float(p.edgerRadius) - 0.5f) + 0.5f;
    auto source = [&](int c, int centre) { return int(std::trunc((float(c - centre) + 0.5f) * u + v)); };
    const int span = p.edgerSpan;
    struct Walk {
        int s, a, q, rem, e;
    };
    auto walk = [&](int d0, int d1, int centre) {
        const int s0 = source(d0, centre), s1 = source(d1, centre);
        const int a = d1 <= d0 ? 1 : d1 - d0, b = s1 - s0;
        // Integer stepping: q whole cells for each pixel, and one more whenever the error e falls
        // below zero. From cell 0 to 19 in 9 steps, q is 2, rem is 1 and e starts at 4, so the
        // extra cell comes once, after the fifth pixel.
        return Walk{s0, a, b / a, b % a, a / 2};
    };
    Walk rows = walk(y0, y1, y);
    for (int row = y0; row <= y1; ++row) {
        if (rows.e < 0) {
            rows.e += rows.a;
            ++rows.s;
        }
        const int sr = std::clamp(rows.s, 0, span - 1);
        // The column walk starts afresh on each row, as its state is used up along the way.
        Walk cols = walk(x0, x1, x);
        for (int column = x0; column <= x1; ++column) {
            if (cols.e < 0) {
                cols.e += cols.a;
                ++cols.s;
            }
            const float s = planes.edger[size_t(sr) * size_t(span) + size_t(std::clamp(cols.s, 0, span - 1))];
            float& h = height(column, row);
            // A core wins over everything and otherwise the greater depth stays, so the result
            // does not depend on the order in which stamps land.
            if (h < 0 || s < 0) h = -1;
            else if (h < s) h = s;
            cols.e -= cols.rem;
            cols.s += cols.q;
        }
        rows.e -= rows.rem;
        rows.s += rows.q;
    }
}

float Carver::random_radius(float ra, float rb, float length, float q) {
    // Picks a radius for a point at fraction q between two known radii. The bounds let it differ
    // from each end by at most jaggedness times the distance to that end: 10 and 10, length 8, q
    // 0.5 and jaggedness 0.5 give 8 to 12, before the limits of minimumRadius and edgerRadius.
    const float j = p.jaggednessFloat * length;
    float hi = ra + q * j, lo = ra - q * j;
    hi = std::min(hi, rb + (1 - q) * j);
    lo = std::max(lo, rb - (1 - q) * j);
    lo = std::max(lo, p.minimumRadius);
    hi = std::min(hi, float(p.edgerRadius));
    // The draw spans -1 to 2, and the second term is zero when the two radii average half of
    // edgerRadius. Larger radii pull the result down and smaller ones up, which keeps the edge
    // from drifting to one extreme. Jaggedness 0 gives exactly 0.5.
    double t = ((random.next() * 4.577706569008925e-5 - 1) + 3 * (1 - (double(ra) + rb) * p.invEdgerRadius)) *
                   p.jaggednessFloat +
               0.5;
    t = std::clamp(t, 0.0, 1.0);
    return lo + (hi - lo) * float(t);
}

// Yields 0.25 to 0.75, so neither part of a split is shorter than a quarter and the recursions
// below keep shrinking.
float split_fraction(Random& random) { return float(random.next() * 7.62951094834821e-6 + 0.25); }

void Carver::shave_segment_contour(float r0, float r1, int n, int16_t* d, int16_t* x, int16_t* y) {
    const int16_t x0 = *x, y0 = *y;
    // Only the start of a run is stamped. Its end is the start of the next run, which stamps it
    // with the same radius.
    if (r0 > 0.5f) shave_vertex(x0, y0, int(std::trunc(r0 + 0.5f)));
    float rm = 0;
    int16_t xm = x0, ym = y0;
    // Runs under 5 steps are walked and not split. From 5 up, the rounded split leaves at least
    // one step on each side. The walk moves d, x and y, so the first half must finish before the
    // second, and on return they stand at the end of the run.
    if (n < 5) {
        follow_contour(planes, n, d, x, y);
    } else {
        const float mid = split_fraction(random);
        rm = random_radius(r0, r1, float(n), mid);
        const int m = int(std::trunc(float(n) * mid + 0.5f));
        shave_segment_contour(r0, rm, m, d, x, y);
        xm = *x;
        ym = *y;
        shave_segment_contour(rm, r1, n - m, d, x, y);
    }
    const float xDiff = float(*x - x0), yDiff = float(*y - y0);
    const float length12 = hypotenuse_float(xDiff, yDiff);
    const float inv = length12 > 0 ? 1 / length12 : 1;
    // The outline is walked with the content on its left, so this normal to the chord points into
    // the content. A closed outline has a chord of length 0 at the outermost level and makes no
    // cut there.
    const float xN = yDiff * inv, yN = -xDiff * inv;
    if (n < 5 || !(length12 > 3)) return;
    float length = p.jaggednessFloat * p.intensityFloat * rm;
    // The draw spreads the angle by up to 180 degrees either way, scaled down as wind strength
    // rises: at full strength only the set direction is left. Adding 360 keeps ordinary angles
    // positive and the extra 0.5 makes truncation round.
    const double angle =
        (random.next() * 0.0054932478828107105 - 180) * p.windWeakness + p.directionFloat + 360.5;
    const int a = wrap360(int16_t(std::trunc(angle)));
    const DegreeTables& t = degree_tables();
    const float c = t.cosD[a], s = t.sinD[a];
    // Cuts are made only when they head into the content. The sine is subtracted because rows
    // count downwards while angles turn upwards.
    if (!(xN * c - yN * s > 0)) return;
    length = length * p.jaggednessFloat * float(random.next() * 7.62951094834821e-6 + 0.5);
    const float lo = std::max(0.3f * rm, rm - length), hi = std::max(0.5f * rm, lo);
    const float rf = lo + float(random.next() * 1.525902189669642e-5) * (hi - lo);
    const float xf = float(xm) + c * length, yf = float(ym) - s * length;
    // A cut of up to 3 pixels is a single stamp at its tip. A longer one is split at a random
    // point into two tapering pieces, drawn by shave_segment_interior.
    if (length <= 3) {
        if (rf > 0.25f) shave_vertex(int(std::trunc(xf + 0.5f)), int(std::trunc(yf + 0.5f)), int(std::trunc(rf)));
        return;
    }
    const float q = split_fraction(random);
    const float rq = random_radius(rm, rf, length, q);
    const float xq = float(xm) + (xf - float(xm)) * q, yq = float(ym) + (yf - float(ym)) * q;
    shave_segment_interior(q * length, rm, float(xm), float(ym), rq, xq, yq);
    shave_segment_interior((1 - q) * length, rq, xq, yq, rf, xf, yf);
}

void Carver::shave_segment_interior(float length, float r0, float x0, float y0, float r1, float x1, float y1) {
    // The first part is handled by recursion and the second by the loop, with the start moved to
    // the split point. Each piece stamps only its end, since its start is the end of the piece
    // before or lies on the outline.
    while (length > 3) {
        const float q = split_fraction(random);
        const float rq = random_radius(r0, r1, length, q);
        const float xq = x0 + (x1 - x0) * q, yq = y0 + (y1 - y0) * q;
        shave_segment_interior(q * length, r0, x0, y0, rq, xq, yq);
        x0 = xq;
        y0 = yq;
        r0 = rq;
        length *= 1 - q;
    }
    if (r1 > 0.25f) shave_vertex(int(std::trunc(x1 + 0.5f)), int(std::trunc(y1 + 0.5f)), int(std::trunc(r1)));
}

void Carver::present_edger() {
    // Draws one sample stamp in the middle instead of following outlines, then lays a dashed cross
    // over it. The cross must come second, as it overwrites the heights.
    const int cx = planes.pCols / 2, cy = planes.pRows / 2;
    shave_vertex(cx, cy, int(std::trunc(float(p.edgerRadius) * p.jaggednessFloat + 0.5f)));
    for (int row = cy - 1; row <= cy; ++row)
        for (int i = 0; row >= 0 && row < planes.pRows && i < planes.pCols; ++i) {
            // The dashes repeat every 8 pixels: 0 and 1 are restored to untouched, 4 and 5 are cut
            // away, and the pairs between keep what the stamp left.
            const int dash = (i / 2) % 4;
            if (dash == 0) height(i, row) = 0;
            else if (dash == 2) height(i, row) = -1;
        }
    for (int column = cx - 1; column <= cx; ++column)
        for (int j = 0; column >= 0 && column < planes.pCols && j < planes.pRows; ++j) {
            const int dash = (j / 2) % 4;
            if (dash == 0) height(column, j) = 0;
            else if (dash == 2) height(column, j) = -1;
        }
}

uint32_t scaled_channels(uint32_t pixel, float fr, float fg, float fb) {
    // The mask wraps and does not clamp, so factors must lie within 0 to 1. The top byte, the
    // transparency, passes through unchanged.
    auto channel = [](uint32_t v, float f) { return uint32_t(std::trunc(float(v) * f + 0.5f)) & 0xFFu; };
    return (pixel & 0xFF000000u) | channel(pixel >> 16 & 0xFF, fr) << 16 | channel(pixel >> 8 & 0xFF, fg) << 8 |
           channel(pixel & 0xFF, fb);
}

void Carver::blend_burn(float largest) {
    const bool outer = r.outerMargin > 0;
    // Depth `full` is where the picture is burnt through. With an outer margin it is 0.9 of the
    // largest depth; without one it shrinks as intensity grows: 0.6 at intensity 0.5 and 0.3 at
    // intensity 1.
    const float full = outer ? 0.9f * largest : (1.5f - p.intensityFloat) * 0.6f * largest;
    const float chr = 0.6f * full;
    const float fr = float(r.colorRed) * 1.525902e-5f, fg = float(r.colorGreen) * 1.525902e-5f,
                fb = float(r.colorBlue) * 1.525902e-5f;
    for (int row = 0; row < planes.pRows; ++row)
        for (int column = 0; column < planes.pCols; ++column) {
            uint32_t& pixel = planes.pixels[size_t(row) * size_t(planes.pCols) + size_t(column)];
            float h = height(column, row);
            if ((pixel >> 24) == 255 || h == 0) continue;
            // A plane of stamp cores alone (largest 0) burns its pixels away.
            if (h < 0) h = largest;
            if (largest > 0 && r.usePaperTexture && planes.texture) {
                // Paper grain deepens the burn, most at shallow depths and not at all at the
                // deepest: with full grain the factor runs from near 2.5 down to 1.
                const float w = 1 - h / largest;
                const float tex = float(255 - planes.texture[size_t(row) * size_t(planes.pCols) + size_t(column)]);
                h = h * (tex * 0.00392f * 1.5f * w * w + 1);
            }
            if (largest > 0 && h < full) {
                // Up to `chr` the pixel moves from its own colour to the burn colour, and from
                // there to `full` it goes on to black. With largest 1 and an outer margin, `full`
                // is 0.9 and `chr` 0.54: a burn channel of 0.4 gives a factor of 0.7 at depth 0.27
                // and 0.2 at depth 0.72.
                if (h < chr)
                    pixel = scaled_channels(pixel, 1 - (1 - fr) * h / chr, 1 - (1 - fg) * h / chr, 1 - (1 - fb) * h / chr);
                else
                    pixel = scaled_channels(pixel, fr * (full - h) / (full - chr), fg * (full - h) / (full - chr),
                                            fb * (full - h) / (full - chr));
            } else {
                // A burnt-through pixel becomes transparent when there is an outer margin, and
                // opaque black otherwise.
                pixel = outer ? (pixel | 0xFF000000u) : 0;
            }
        }
}

void Carver::blend_tear(float largest) {
    const float k = largest > 0 ? p.intensityFloat / largest : 0;
    const float limit = 0.8f * largest;
    // The weight below is capped at 1, so without a tear colour a threshold of 1 is not exceeded
    // and the pixel keeps its own colour.
    const float threshold = r.tearColor ? 0.4f * limit * p.intensityFloat : 1.0f;
    // The factor is about 1/256 and takes a 16-bit colour value to 8 bits: 65535 gives 255.
    const uint32_t tear = uint32_t(std::trunc(r.colorRed * 0.0039063)) << 16 |
                          uint32_t(std::trunc(r.colorGreen * 0.0039063)) << 8 |
                          uint32_t(std::trunc(r.colorBlue * 0.0039063));
    for (int row = 0; row < planes.pRows; ++row)
        for (int column = 0; column < planes.pCols; ++column) {
            uint32_t& pixel = planes.pixels[size_t(row) * size_t(planes.pCols) + size_t(column)];
            const uint32_t top = pixel >> 24;
            float h = height(column, row);
            if (top == 255 || h == 0) continue;
            if (h < 0) h = largest;
            if (planes.texture) {
                const float tex = float(255 - planes.texture[size_t(row) * size_t(planes.pCols) + size_t(column)]);
                h = h + tex * 0.00392f * p.intensityFloat * h;
            }
            // A plane of stamp cores alone (largest 0) tears its pixels away.
            if (largest > 0 && h <= limit) {
                // The factor is held to 1, so the top byte cannot pass 255.
                const float w = std::min(h * k, 1.0f);
                uint32_t colour = pixel & 0x00FFFFFFu;
                if (threshold < w) colour = tear;
                // Moves the transparency towards 255 by the weight, in fixed point with 24
                // fraction bits and half a unit added to round. A top byte of 55 with weight 0.5
                // becomes 55 + 100 = 155.
                const uint64_t mixed = (uint64_t(top) << 24) + (1u << 23) +
                                       uint64_t(std::trunc(double(255 - top) * 16777216.0 * double(w)));
                pixel = uint32_t(std::min<uint64_t>(mixed >> 24, 255)) << 24 | colour;
            } else {
                pixel |= 0xFF000000u;
            }
        }
}

// ---- The bevel.

struct Beveller {
    const EdgeRecord& r;
    const EdgeParams& p;
    EdgePlanes& planes;

    // This plane changes meaning from step to step: squared distance to the outline, then distance
    // into the bevel, then height. The Beveller methods must therefore run in the order
    // render_edges calls them.
    float& z(int x, int y) { return planes.vertexZ[size_t(y) * size_t(planes.vCols) + size_t(x)]; }
    float alpha(int x, int y) const {
        // Returns transparency, not opacity: 1 is fully transparent, and everything outside the
        // picture counts as that.
        if (x < 0 || y < 0 || x >= planes.pCols || y >= planes.pRows) return 1;
        return float(planes.pixels[size_t(y) * size_t(planes.pCols) + size_t(x)] >> 24) / 255.0f;
    }
    void shave_vertex_simple(int d, int x, int y);
    void convert_D2_to_D();
    void color_outer_bevel();
    void profile_and_smooth();
    void illuminate();
};

void Beveller::shave_vertex_simple(int d, int x, int y) {
    static const int kCx[4] = {1, 0, -1, 0}, kCy[4] = {0, -1, 0, 1};
    static const int kPx[4] = {-1, -1, 0, 0}, kPy[4] = {-1, 0, 0, -1};
    // With the walk heading d, this is the pixel behind and to the left, which lies on the content
    // side of the outline.
    const int cx = kCx[d], cy = kCy[d], px = x + kPx[d], py = y + kPy[d];
    const uint8_t f = planes.vertices[size_t(y) * size_t(planes.vCols) + size_t(x)];
    float ox, oy;
    // Partly transparent edge pixels move the measured point into the content, giving an outline
    // finer than whole pixels. On a straight run, two half-transparent pixels shift it by 0.5 and
    // two opaque ones not at all. An outer corner shifts by about 0.29 along both axes even when
    // opaque, which rounds it.
    if (f & kLeftTurn) {
        const float o = 1 - std::sqrt((1 - alpha(px, py)) * 0.5f);
        ox = float(cy - cx) * o;
        oy = float(-(cx + cy)) * o;
    } else if (f & kRightTurn) {
        const float o = std::sqrt(alpha(px + cx, py + cy) * 0.5f);
        ox = float(cx + cy) * o;
        oy = float(cy - cx) * o;
    } else {
        const float o = 1 - ((1 - alpha(px, py)) * 0.5f + (1 - alpha(px + cx, py + cy)) * 0.5f);
        ox = float(cy) * o;
        oy = float(-cx) * o;
    }
    const float ex = float(x) + ox, ey = float(y) + oy;
    const float cone = p.coneRadius;
    const int r0 = int(std::max(0.0f, float(y) - cone)), r1 = int(std::min(float(y) + cone, float(planes.vRows - 1)));
    const int c0 = int(std::max(0.0f, float(x) - cone)), c1 = int(std::min(float(x) + cone, float(planes.vCols - 1)));
    for (int row = r0; row <= r1; ++row) {
        const float dy = float(row) - ey, dy2 = dy * dy;
        float* line = &z(0, row);
        for (int column = c0; column <= c1; ++column) {
            const float dx = float(column) - ex;
            // Keeping the minimum over all stamps leaves the squared distance to the nearest
            // outline point. The root is put off to convert_D2_to_D, so it is taken once for each
            // vertex.
            line[column] = std::min(line[column], dx * dx + dy2);
        }
    }
}

void Beveller::convert_D2_to_D() {
    for (int y = 0; y < planes.vRows; ++y)
        for (int x = 0; x < planes.vCols; ++x) {
            // A vertex is inside only when all four pixels around it have some opacity. Those on
            // the border of the grid count as outside.
            const bool interior = x > 0 && y > 0 && x < planes.vCols - 1 && y < planes.vRows - 1 &&
                                  alpha(x - 1, y - 1) < 1 && alpha(x, y - 1) < 1 && alpha(x - 1, y) < 1 &&
                                  alpha(x, y) < 1;
            const double d = std::sqrt(double(z(x, y)));
            // Measures from the outer foot of the bevel. With an overhang of 3 pixels and a margin
            // of 10, a vertex 4 pixels inside gives 7 and one 12 inside is held at 10, while 2
            // pixels outside gives 1 and 5 outside gives -2, beyond the bevel.
            z(x, y) = interior ? float(std::min(d + p.overhangD, double(p.imarginPixels))) : float(p.overhangD - d);
        }
}

void Beveller::color_outer_bevel() {
    const float outR = float(r.colorRed) * 1.525902e-5f, outG = float(r.colorGreen) * 1.525902e-5f,
                outB = float(r.colorBlue) * 1.525902e-5f;
    for (int i = 0; i < planes.pRows; ++i)
        for (int j = 0; j < planes.pCols; ++j) {
            // The mean of the pixel's four corners. This needs distances and so must come before
            // profile_and_smooth turns them into heights. It also gives overhang pixels their
            // opacity, without which illuminate would skip them.
            const float m = (z(j, i) + z(j + 1, i) + z(j, i + 1) + z(j + 1, i + 1)) * 0.25f;
            if (!(m > 0 && p.overhangD > 0 && m < p.imarginPixels)) continue;
            uint32_t& pixel = planes.pixels[size_t(i) * size_t(planes.pCols) + size_t(j)];
            // The distance, up to 1, serves as coverage: 0.25 leaves a transparency byte of 191. A
            // pixel that was fully transparent takes the outside colour alone.
            const float d = std::min(m, 1.0f), a = float(pixel >> 24) / 255.0f;
            float pw, cw;
            if ((pixel >> 24) == 255) {
                pw = 0;
                cw = 1;
            } else if (d < 1) {
                pw = (d - p.overhangFloat) / d;
                cw = std::max(0.0f, p.overhangFloat / d);
            } else {
                pw = 1 - a;
                cw = a;
            }
            // Where the outside portion exceeds the coverage the weights
            // leave 0..1: the pixel's own share is held at 0 and each
            // channel to 0..255.
            pw = std::clamp(pw, 0.0f, 1.0f);
            cw = std::clamp(cw, 0.0f, 1.0f);
            auto mix = [&](uint32_t channel, float outside) {
                const float v = (float(channel) * 0.0039215686f * pw + outside * cw) * 255.999f;
                return uint32_t(std::clamp(v, 0.0f, 255.0f));
            };
            pixel = uint32_t(std::trunc((1 - d) * 255.999f)) << 24 | mix(pixel >> 16 & 0xFF, outR) << 16 |
                    mix(pixel >> 8 & 0xFF, outG) << 8 | mix(pixel & 0xFF, outB);
        }
}

void Beveller::profile_and_smooth() {
    const size_t count = size_t(planes.vRows) * size_t(planes.vCols);
    // The distance is scaled to a share of the margin for the profile and the height scaled back
    // to pixels, so slopes come out true in illuminate. Distances below zero become height 0.
    for (size_t i = 0; i < count; ++i)
        planes.vertexZ[i] = p.imarginPixels * bevel_heightOfR(p, planes.vertexZ[i] * p.invIMargin);
    if (p.smoothRadius <= 0) return;
    // Rows first, then columns through the stride. Both passes share one scratch plane, sized for
    // the longer of the two.
    for (int y = 0; y < planes.vRows; ++y)
        smooth_array(p.smoothRadius, &z(0, y), 1, planes.vCols, planes.smooth);
    for (int x = 0; x < planes.vCols; ++x)
        smooth_array(p.smoothRadius, &z(x, 0), planes.vCols, planes.vRows, planes.smooth);
}

void Beveller::illuminate() {
    const float reflection = fixed(r.reflection);
    const bool reflect = reflection > 0 && planes.pattern && planes.patternRows > 0 && planes.patternCols > 0;
    const float lights[3] = {p.lightR, p.lightG, p.lightB};
    for (int i = 0; i < planes.pRows; ++i)
        for (int j = 0; j < planes.pCols; ++j) {
            uint32_t& pixel = planes.pixels[size_t(i) * size_t(planes.pCols) + size_t(j)];
            if ((pixel >> 24) == 255) continue;
            const float tl = z(j, i), tr = z(j + 1, i), bl = z(j, i + 1), br = z(j + 1, i + 1);
            // The two diagonal differences give the unit normal: half their sum is left minus
            // right, half their difference bottom minus top. A flat spot gives (0, 0, 1), and a
            // rise of 1 pixel per pixel to the right gives nx -0.71 and nz 0.71.
            const float g = bl - tr, e = tl - br;
            const float nz = 1 / std::sqrt((g * g + e * e) * 0.5f + 1);
            const float nx = (g + e) * 0.5f * nz, ny = (g - e) * 0.5f * nz;
            float c[3] = {float(pixel >> 16 & 0xFF) * 0.0039215686f, float(pixel >> 8 & 0xFF) * 0.0039215686f,
                          float(pixel & 0xFF) * 0.0039215686f};
            if (reflect) {
                // The normal picks the place in the pattern, with a flat surface reading its
                // middle. The four nearest pixels are blended with weights that add up to 1, and
                // `at` wraps indices past the pattern's sides.
                const float px = (nx + 1) * float(planes.patternCols) * 0.5f;
                const float py = (1 - ny) * float(planes.patternRows) * 0.5f;
                const float fx0 = std::floor(px), fy0 = std::floor(py);
                const float fx = px - fx0, fy = py - fy0;
                auto at = [&](int x, int y) {
                    x %= planes.patternCols;
                    y %= planes.patternRows;
                    if (x < 0) x += planes.patternCols;
                    if (y < 0) y += planes.patternRows;
                    return planes.pattern[size_t(y) * size_t(planes.patternCols) + size_t(x)];
                };
                const int ix = int(fx0), iy = int(fy0);
                const uint32_t q[4] = {at(ix, iy), at(ix + 1, iy), at(ix + 1, iy + 1), at(ix, iy + 1)};
                const float w[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), fx * fy, (1 - fx) * fy};
                for (int ch = 0; ch < 3; ++ch) {
                    float v = 0;
                    for (int k = 0; k < 4; ++k) v += float(q[k] >> (16 - 8 * ch) & 0xFF) * 0.0039215686f * w[k];
                    c[ch] = c[ch] * (1 - reflection) + v * reflection;
                }
            }
            const float dot = p.lightX * nx + p.lightY * ny + p.lightZ * nz;
            float diffuse = 0, shine = 0;
            // A surface facing away from the light gets neither term, so its colour goes to black
            // while its transparency stays.
            if (dot > 0) {
                diffuse = p.intensityFloat * std::min(dot, 1.0f);
                // The upright part of the mirrored light: at 1 it goes straight to the viewer and
                // the shine is strongest. With scatter 0.5, scatter10 is 5, so a value of 0.9
                // makes the denominator 1 and halves the shine.
                const float zr = std::clamp(nz * 2 * std::min(dot, 1.0f) - p.lightZ, 0.0f, 1.0f);
                const float denominator = (1 - zr) * p.scatter10 + p.scatterFloat;
                shine = denominator > 0 ? p.scatteredShine * p.intensityFloat * p.scatterFloat / denominator : 0;
            }
            uint32_t out = pixel & 0xFF000000u;
            for (int ch = 0; ch < 3; ++ch) {
                const float l = lights[ch], lit = c[ch] * l;
                // Strengths above 1 lift the colour towards white instead of multiplying it past
                // the limit: lit 0.6 with diffuse 1.5 gives 0.8. Both forms agree at 1.
                const float dpart = diffuse <= 1 ? lit * diffuse : lit + (1 - lit) * (diffuse - 1);
                const float spart = shine <= 1 ? l * shine : l + (1 - l) * (shine - 1);
                const float v = std::clamp(std::min(1.0f, dpart + spart) * 255.999f, 0.0f, 255.0f);
                out |= uint32_t(v) << (16 - 8 * ch);
            }
            pixel = out;
        }
}

// The next start vertex before `*from` in the reverse scan (all of `bits`).
bool next_start(const EdgePlanes& planes, uint8_t bits, size_t* from) {
    // `*from` is exclusive: it begins one past the last vertex and receives the index found, so
    // the next call goes on below it. False leaves it unchanged.
    for (size_t i = *from; i-- > 0;)
        if ((planes.vertices[i] & bits) == bits) {
            *from = i;
            return true;
        }
    return false;
}

} // namespace

const DegreeTables& degree_tables() {
    // Built once, on first use. The language makes that initialisation happen a single time even
    // when several threads arrive together.
    static const DegreeTables tables = make_tables();
    return tables;
}

float hypotenuse_float(float a, float b) {
    const float A = std::fabs(a), B = std::fabs(b);
    if (A == 0 && B == 0) return 0;
    const float big = std::max(A, B), small = std::min(A, B);
    // Dividing by the larger side keeps the squares from overflowing. Newton's method then finds
    // the root of 1 + t * t from a start that is not below it, so the values fall until they
    // settle. For 3 and 4, s is 1.5625, the root is 1.25 and the result 5.
    const float t = small / big, s = t * t + 1;
    float x = s * 0.5f + 0.5f, y = x;
    for (int i = 0; i < 6; ++i) {
        y = (s / x + x) * 0.5f;
        if (!(y < x)) break;
        x = y;
    }
    return big * y;
}

int16_t AngleOfXY(float x, float y) {
    const float ax = std::fabs(x), ay = std::fabs(y);
    if (ax + ay == 0) return 0;
    const DegreeTables& d = degree_tables();
    const bool steep = ay > ax;
    // Folding the vector into the first eighth keeps the ratio within 0 to 1, so the search ends
    // by about 45 degrees. The step after it picks the nearer of two neighbouring degrees.
    const float t = steep ? ax / ay : ay / ax;
    int k = 0;
    while (k < 90 && d.sinD[k] < t * d.cosD[k]) ++k;
    if (k > 0 && t * d.cosD[k - 1] - d.sinD[k - 1] < d.sinD[k] - t * d.cosD[k]) --k;
    if (steep) k = 90 - k;
    if (x >= 0 && y >= 0) return int16_t(k);
    if (x <= 0 && y >= 0) return int16_t(180 - k);
    if (x <= 0 && y <= 0) return int16_t(180 + k);
    // With a positive x and a slightly negative y, k can be 0 and the result 360, so the range is
    // 0 to 360 with both ends included.
    return int16_t(360 - k);
}

void prepare_params(const EdgeRecord& r, EdgeParams& p) {
    const DegreeTables& t = degree_tables();
    p = EdgeParams{};
    // Margins are shares of the longer side: a margin of 0.05 on 300 by 400 pixels is 20 pixels.
    // The floor of 1 covers an empty record.
    const float size = float(std::max(std::max(1, int(r.rows)), int(r.cols)));
    p.imarginPixels = fixed(r.margin) * size;
    p.invIMargin = p.imarginPixels > 0 ? 1 / p.imarginPixels : 0;
    p.omarginPixels = size * fixed(r.outerMargin);
    p.jaggednessFloat = fixed(r.jaggedness);
    p.intensityFloat = fixed(r.intensity);
    p.overhangFloat = r.effectKind == kBevel ? fixed(r.overhang) : 0;
    p.heightFloat = fixed(r.height);
    p.transitionFloat = fixed(r.transition);
    p.scatterFloat = fixed(r.scatter);
    p.windWeakness = 1 - fixed(r.windStrength);
    p.directionShort = rounded_degrees(r.direction);
    p.directionFloat = float(p.directionShort);
    p.iangleShort = rounded_degrees(r.rimSlope);
    p.mangleShort = rounded_degrees(r.cliffSlope);
    p.oangleShort = rounded_degrees(r.baseSlope);
    p.langleShort = rounded_degrees(r.lightHeight);
    p.lightR = float(r.lightRed) * 1.525902e-5f;
    p.lightG = float(r.lightGreen) * 1.525902e-5f;
    p.lightB = float(r.lightBlue) * 1.525902e-5f;
    p.smoothRadius = int(std::trunc(p.imarginPixels * 0.5f * fixed(r.smoothing) + 0.5f));
    const float core = p.omarginPixels * p.intensityFloat;
    // The stamp is a core of at least 1 pixel with the inner margin around it. A margin of 20 and
    // no outer margin give core 1, radius 21 and a table 43 cells wide; at intensity 0.5 the
    // smallest radius is 5.25.
    p.edgerCore = core >= 1 ? core : 1;
    p.minimumRadius = (p.edgerCore + p.imarginPixels) * 0.5f * p.intensityFloat;
    p.edgerRadius = int16_t(std::trunc(p.edgerCore + p.imarginPixels));
    p.invEdgerRadius = p.edgerRadius > 0 ? 1.0f / float(p.edgerRadius) : 1;
    p.edgerSpan = 2 * p.edgerRadius + 1;
    // The overhang is added on both sides: a margin of 20 with an overhang of 0.5 turns 300 rows
    // into 320.
    const float growth = 2 * p.imarginPixels * p.overhangFloat;
    p.pRows = int(std::trunc(float(r.rows) + growth));
    p.pCols = int(std::trunc(float(r.cols) + growth));
    p.vRows = p.pRows + 1;
    p.vCols = p.pCols + 1;
    // The bevel.
    p.overhangD = p.overhangFloat * p.imarginPixels;
    // Reaches the farther of the two sides of the bevel, outside or inside the outline, with one
    // pixel to spare.
    p.coneRadius = std::max(p.overhangD, p.imarginPixels - p.overhangD) + 1;
    p.scatteredShine = fixed(r.shine);
    p.scatter10 = (1 - p.scatterFloat) * 10;
    const int d = wrap360(p.directionShort), h = wrap360(p.langleShort);
    // A unit vector towards the light, from its direction around the picture and its height above
    // it.
    p.lightX = t.cosD[d] * t.cosD[h];
    p.lightY = t.cosD[h] * t.sinD[d];
    p.lightZ = t.sinD[h];
    if (p.transitionFloat > 0) {
        p.cliffR1 = tan_degrees(p.oangleShort);
        const float w = 1 / p.transitionFloat, g = tan_degrees(p.mangleShort);
        // The coefficients of the cubic cliff: height 0 with the base slope at t = 0, then
        // heightFloat with the cliff slope at t = transition. The division by the transition is
        // why zero is left out.
        p.cliffR2 = w * ((3 * w * p.heightFloat - g) - p.cliffR1 - p.cliffR1);
        p.cliffR3 = w * w * ((g + p.cliffR1) - 2 * p.heightFloat * w);
    }
    if (p.transitionFloat < 1) {
        const float g = tan_degrees(p.iangleShort);
        // The rim is a parabola that starts at heightFloat with the rim slope and is level at t =
        // 1. Its constant term is the height of the flat top.
        p.rimR2 = -0.5f * g / (1 - p.transitionFloat);
        p.rimR0 = 0.5f * g * (1 - p.transitionFloat) + p.heightFloat;
    } else {
        p.rimR0 = p.heightFloat;
    }
}

float bevel_heightOfR(const EdgeParams& p, float t) {
    // Written as a negated comparison so that not a number gives 0 as well as zero and negative
    // distances.
    if (!(t > 0)) return 0;
    if (t < p.transitionFloat) return ((p.cliffR3 * t + p.cliffR2) * t + p.cliffR1) * t;
    if (t < 1) {
        const float u = 1 - t;
        return p.rimR0 + p.rimR2 * u * u;
    }
    return p.rimR0;
}

void smooth_convolve(int radius, float* values, int stride, int count, float* scratch) {
    if (radius < 1 || count < 1) return;
    // Reading past either end repeats the end sample. Results go to scratch first, because later
    // steps still need the unsmoothed values.
    auto at = [&](int i) { return values[size_t(std::clamp(i, 0, count - 1)) * size_t(stride)]; };
    // Running sums: `rising` holds the samples i - r .. i, `falling` i + 1 .. i + r;
    // the triangle sum moves by (entering half) - (leaving half).
    double rising = 0, falling = 0, sum = 0;
    for (int k = -radius; k <= 0; ++k) rising += at(k);
    for (int k = 1; k <= radius; ++k) falling += at(k);
    for (int k = -radius; k <= radius; ++k) sum += double(radius + 1 - (k < 0 ? -k : k)) * at(k);
    // The weights rise from 1 to radius + 1 and fall again, adding up to the square of radius + 1.
    // Radius 1 weighs 1, 2, 1 over 4, so 0, 0, 4, 0 gives 1 at the second place.
    const double scale = 1.0 / (double(radius + 1) * double(radius + 1));
    for (int i = 0; i < count; ++i) {
        scratch[i] = float(sum * scale);
        // Step to i + 1: the right half gains a sample, the left loses one.
        const float entering = at(i + radius + 1), centre = at(i + 1), leaving = at(i - radius);
        sum += falling + entering - rising;
        rising += centre - leaving;
        falling += entering - centre;
    }
    for (int i = 0; i < count; ++i) values[size_t(i) * size_t(stride)] = scratch[i];
}

void smooth_array(int radius, float* values, int stride, int count, float* scratch) {
    if (radius < 2) {
        smooth_convolve(radius, values, stride, count, scratch);
        return;
    }
    // Two passes at about 0.71 of the radius, close to 1 over the root of 2, spread about as far
    // as one full pass but give a softer curve. Radius 10 becomes two passes of 7.
    const int reduced = radius * 71 / 100;
    smooth_convolve(reduced, values, stride, count, scratch);
    smooth_convolve(reduced, values, stride, count, scratch);
}

bool plane_sizes(const EdgeRecord& r, const EdgeParams& p, int patternRows, int patternCols, PlaneSizes& out) {
    // Sizes are in bytes. Planes the kind does not use stay 0, which Blocks::take turns into a
    // null pointer.
    out = PlaneSizes{};
    const size_t pixels = size_t(p.pRows) * size_t(p.pCols), vertices = size_t(p.vRows) * size_t(p.vCols);
    out.pixels = 4 * pixels;
    out.vertices = vertices;
    if (r.effectKind == kBevel) {
        out.vertexZ = 4 * vertices;
        out.smooth = 4 * size_t(std::max(p.vRows, p.vCols));
        if (r.reflection > 0) out.pattern = 4 * size_t(patternRows) * size_t(patternCols);
    } else {
        out.heights = 4 * pixels;
        out.edger = 4 * size_t(p.edgerSpan) * size_t(p.edgerSpan);
    }
    if (r.usePaperTexture) out.texture = pixels;
    const size_t total =
        out.pixels + out.vertices + out.heights + out.edger + out.vertexZ + out.smooth + out.texture + out.pattern;
    return total < size_t(INT32_MAX);
}

uint32_t record_seed(const EdgeRecord& r) {
    uint8_t bytes[kRecordSize];
    pack(r, bytes);
    uint32_t h = 2166136261u;
    // An FNV-1a hash of the packed record. The first 18 bytes are left out, so a change there does
    // not alter the random edge.
    for (size_t i = 18; i < kRecordSize; ++i) h = (h ^ bytes[i]) * 16777619u;
    return h == 0 ? 1 : h;
}

void build_vertex_grid(EdgePlanes& planes) {
    // Pixels outside the picture count as empty, so content touching the border still has a closed
    // outline along it.
    auto content = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < planes.pCols && y < planes.pRows &&
               (planes.pixels[size_t(y) * size_t(planes.pCols) + size_t(x)] >> 24) != 255;
    };
    for (int y = 0; y < planes.vRows; ++y)
        for (int x = 0; x < planes.vCols; ++x) {
            const bool ul = content(x - 1, y - 1), ur = content(x, y - 1), dl = content(x - 1, y), dr = content(x, y);
            const int n = int(ul) + int(ur) + int(dl) + int(dr);
            uint8_t f = 0;
            if (n != 0 && n != 4) {
                // The start bit marks a vertex with content above left and none below left, which
                // is one the walk reaches heading right. Every outline has such a vertex.
                f = ul && !dl ? 0xFC : 0xF8;
                if (n == 1) f |= kLeftTurn;
                else if (n == 3) f |= kRightTurn;
                else if (ur == dl) f |= kRightTurn;
            }
            planes.vertices[size_t(y) * size_t(planes.vCols) + size_t(x)] = f;
        }
}

void follow_contour(const EdgePlanes& planes, int steps, int16_t* d, int16_t* x, int16_t* y) {
    static const int kDx[4] = {1, 0, -1, 0}, kDy[4] = {0, -1, 0, 1};
    auto flag = [&] { return planes.vertices[size_t(*y) * size_t(planes.vCols) + size_t(*x)]; };
    for (; steps > 0; --steps) {
        // The turn belongs to the vertex being left, so it comes before the step. The backward
        // loop steps first and then undoes the turn, which retraces the walk exactly.
        const uint8_t f = flag();
        if (f & kLeftTurn) *d = int16_t((*d + 1) % 4);
        else if (f & kRightTurn) *d = int16_t((*d + 3) % 4);
        *x = int16_t(*x + kDx[*d]);
        *y = int16_t(*y + kDy[*d]);
    }
    for (; steps < 0; ++steps) {
        *x = int16_t(*x - kDx[*d]);
        *y = int16_t(*y - kDy[*d]);
        const uint8_t f = flag();
        if (f & kLeftTurn) *d = int16_t((*d + 3) % 4);
        else if (f & kRightTurn) *d = int16_t((*d + 1) % 4);
    }
}

int measure_contour(EdgePlanes& planes, int x, int y) {
    const int64_t most = int64_t(planes.vRows) * planes.vCols;
    int16_t d = 0, cx = int16_t(x), cy = int16_t(y);
    int count = 0;
    for (;;) {
        uint8_t& start = planes.vertices[size_t(cy) * size_t(planes.vCols) + size_t(cx)];
        // Rightward arrivals are the only places where the start bit can sit, so the inner loop
        // runs on until the heading is 0 again. Meeting a bit already cleared means the outline
        // has closed. A start without the bit gives 0.
        if (!(start & kStart)) return count;
        start = uint8_t(start & ~kStart);
        do {
            follow_contour(planes, 1, &d, &cx, &cy);
            // Leaving the grid or exceeding the number of vertices gives 0, and render_edges then
            // carves nothing for this outline.
            if (++count >= most || cx < 0 || cy < 0 || cx >= planes.vCols || cy >= planes.vRows) return 0;
        } while (d != 0);
    }
}

void fill_edger(const EdgeRecord& r, const EdgeParams& p, float slope, float* edger) {
    const int span = p.edgerSpan;
    const float radius = float(p.edgerRadius), K = p.edgerCore;
    // Without a margin there is no slope to divide by, so the stamp is a plain disc of core cells.
    if (r.margin == 0) {
        for (int i = 0; i < span; ++i)
            for (int j = 0; j < span; ++j)
                edger[i * span + j] =
                    hypotenuse_float(float(j) + 0.5f - radius, float(i) + 0.5f - radius) <= K ? -1.0f : 0.0f;
        return;
    }
    const float I = p.imarginPixels, l = slope * I, D0 = I - l;
    // Depth falls in a straight line from 1 to m and then along a parabola to 0, with the
    // constants chosen so that the slopes match where they meet. For a burn with margin 10, l is
    // 7, D0 is 3 and m about 0.18. A tear has D0 = 0, so the straight line covers the whole
    // margin.
    const float m = D0 / (2 * I - D0), o = l > 0 ? (1 - m) / l : 0, u = D0 > 0 ? m / (D0 * D0) : 0;
    float wx = 0, wy = 0;
    if (r.effectKind == kBurn && r.windStrength >= 0) {
        const DegreeTables& t = degree_tables();
        const int d = wrap360(p.directionShort);
        wx = fixed(r.windStrength) * t.cosD[d];
        wy = fixed(r.windStrength) * t.sinD[d];
    }
    for (int i = 0; i < span; ++i)
        for (int j = 0; j < span; ++j) {
            const float X = float(j) + 0.5f - radius, Y = float(i) + 0.5f - radius;
            const float D = hypotenuse_float(X, Y), E = D - K;
            float v;
            if (E <= 0 && K > 0) {
                v = -1;
            } else if (E >= I) {
                v = 0;
            } else {
                // H exceeds 1 on the side the wind blows towards, which makes S smaller and the
                // depth there greater. The bending fades out at both the core and the outer rim,
                // so neither is moved.
                const float H = D > 0 ? (wx * X - wy * Y) / D + 1 : 1;
                const float S = D > 0 ? (1 - E * E / (I * I)) * ((1 - E * H * H * 0.25f / D) - 1) + 1 : 1;
                const float k = hypotenuse_float(X * S, Y * S) - l - K;
                if (k <= 0 && l > 0) v = m - k * o;
                else if (k >= D0) v = 0;
                else v = u * (D0 - k) * (D0 - k);
            }
            edger[i * span + j] = v;
        }
}

void render_edges(const EdgeRecord& r, const EdgeParams& p, EdgePlanes& planes, uint32_t seed) {
    build_vertex_grid(planes);
    const bool bevel = r.effectKind == kBevel;
    const size_t pixels = size_t(planes.pRows) * size_t(planes.pCols);
    const size_t vertices = size_t(planes.vRows) * size_t(planes.vCols);
    if (bevel) {
        // A value beyond the reach of the cone. Vertices no stamp touches convert to the full
        // margin inside the content and to a negative distance outside it.
        const float far = (p.coneRadius + 2) * (p.coneRadius + 2);
        std::fill(planes.vertexZ, planes.vertexZ + vertices, far);
    } else {
        std::fill(planes.heights, planes.heights + pixels, 0.0f);
        fill_edger(r, p, r.effectKind == kBurn ? 0.7f : 1.0f, planes.edger);
    }
    Carver carver{r, p, planes, Random{seed}};
    Beveller beveller{r, p, planes};
    if (r.showEdger) {
        if (bevel) beveller.shave_vertex_simple(0, planes.pCols / 2, planes.pRows / 2);
        else carver.present_edger();
    } else {
        size_t from = vertices;
        // With interior edges, only start vertices not yet cleared are looked for. Otherwise the
        // first edge vertex from the end is taken, the bottom right corner of the lowest content,
        // and that one outline is followed.
        const uint8_t bits = r.interiorEdges ? 0xFC : 0xF8;
        for (int n = 0; n < (r.interiorEdges ? kMostContours : 1) && next_start(planes, bits, &from); ++n) {
            const int16_t sx = int16_t(from % size_t(planes.vCols)), sy = int16_t(from / size_t(planes.vCols));
            const int count = measure_contour(planes, sx, sy);
            int16_t d = 0, x = sx, y = sy;
            if (bevel) {
                for (int i = 0; i < count; ++i) {
                    beveller.shave_vertex_simple(d, x, y);
                    follow_contour(planes, 1, &d, &x, &y);
                }
            } else if (count > 0) {
                // Starts at a random place on the outline, so the first split is not tied to the
                // corner where the scan found it. With 200 steps, a draw of 32768 moves on 100.
                // Both ends then use the same radius because the walk comes back to where it
                // began.
                follow_contour(planes, int(std::trunc(double(count) * carver.random.next() / 65536.0)), &d, &x, &y);
                const float radius = float(p.edgerRadius) * 0.5f;
                carver.shave_segment_contour(radius, radius, count, &d, &x, &y);
            }
            if (!r.interiorEdges) break;
        }
    }
    if (bevel) {
        beveller.convert_D2_to_D();
        if (r.overhang > 0) beveller.color_outer_bevel();
        beveller.profile_and_smooth();
        beveller.illuminate();
        return;
    }
    float largest = 0;
    // Cores are -1 and do not count here. The blend functions turn them into this largest depth,
    // and it stays 0 when no sloping part was stamped.
    for (size_t i = 0; i < pixels; ++i) largest = std::max(largest, planes.heights[i]);
    if (r.effectKind == kBurn) carver.blend_burn(largest);
    else carver.blend_tear(largest);
}

} // namespace Zantiq::Orvella::Plugins::Builtin::Edges
