// The line renderer: three scan converters (half discs for the caps, the
// segment body between its start and end edges, and the round join's
// sector) over the bounding boxes of their shapes, and the pixel rules of the
// mask, grey and colour modes.
#include "imaging/line_rendering.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "picture/tile_store.h"
#include "platform/classic/quickdraw.h"
#include "utility/color_mix.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace Zantiq::Orvella::Imaging {

namespace {

constexpr double kLineFixedOne = 65536.0;
// Stands in as the neighbour's length at a line's two free ends, where no real segment limits how
// far the edge test reaches.
constexpr double kLineUnbounded = 1e300;

// Nearest, an exact half going down.
int LineRoundHalfDown(double v) { return int(std::ceil(v - 0.5)); }

// The radius a 16.16 half-width draws: half a pixel more for a solid edge,
// never under half a pixel.
double LineRadius(int32_t halfWidth, bool solid) {
    // A solid half-width of 1.5 gives 2.0, and a soft half-width of 0 gives 0.5. The floor keeps
    // the radius positive, which LineCoverage needs because it divides by it.
    return std::max(double(halfWidth) / kLineFixedOne + (solid ? 0.5 : 0.0), 0.5);
}

// Coverage at distance d inside radius r; negative outside.
double LineCoverage(double d, double r, bool solid) {
    // Written as a negated comparison so that a NaN distance also counts as outside.
    if (!(d < r)) return -1.0;
    // A solid edge fades only over its last pixel: with r = 2, d = 0.5 gives 1 and d = 1.25 gives
    // 0.75. The soft form falls all the way from the centre, so d = 0.5 gives 0.75 and only d = 0
    // is full.
    if (solid) return r - d < 1.0 ? r - d : 1.0;
    return 1.0 - d / r;
}

double LineDot(double ax, double ay, double bx, double by) { return ax * bx + ay * by; }

// A unit direction as the 16.16 pair the converters are handed.
double LineHeld(double v) { return std::nearbyint(v * kLineFixedOne) / kLineFixedOne; }

} // namespace

LineRenderer::LineRenderer() = default;
LineRenderer::~LineRenderer() = default;

// Fills the table that turns coverage into a mask byte in write(). An empty table means the
// straight curve, so kinds 3, 5 and 6 simply free it. The table outlives a pass and is recomputed
// only when it was empty or the kind has changed.
void LineRenderer::build_profile(int kind) {
    if (kind == 3 || kind == 5 || kind == 6) {
        mProfile.clear();
        mProfile.shrink_to_fit();
    } else if (kind == kLineProfileSquare || kind == kLineProfileSmooth || kind == kLineProfileInverse) {
        const bool fresh = mProfile.empty();
        if (fresh) {
            try {
                mProfile.resize(4097);
            } catch (const std::bad_alloc&) {
                mProfile.clear(); // the straight curve then
            }
        }
        if (!mProfile.empty() && (fresh || kind != mProfileKind)) {
            for (int i = 0; i < 4096; ++i) {
                // x is the coverage i / 4096 in 16.16 and sq its square in the same scale. At i =
                // 2048, x is 32768 and sq is 16384, so the square, smooth and inverse profiles
                // store 64, 128 and 191.
                const int64_t x = 16 * int64_t(i), sq = x * x / 65536;
                int64_t t = 0;
                if (kind == kLineProfileSquare) t = sq;
                else if (kind == kLineProfileSmooth) t = 3 * sq - 2 * (sq * x / 65536);
                else t = 65536 - (65536 - x) * (65536 - x) / 65536;
                const int64_t v = ((t << 8) - t + 0x8000) >> 16;
                mProfile[size_t(i)] = uint8_t(std::clamp<int64_t>(v, 0, 255));
            }
            // The loop stops one short of this entry, yet write() does reach it: a coverage just
            // below 1, such as 0.9999, rounds to index 4096.
            mProfile[4096] = 255;
        }
    }
    mProfileKind = kind;
}

// Begins a pass over a stored picture, ending any earlier one first. refuseRowBuffers works once:
// it is cleared as it is read and makes this call fail. On false the size stays zero, so clip()
// rejects every shape. The two row buffers are as wide as the picture, which is enough because
// clip() keeps each run inside it.
bool LineRenderer::start_picture_line_rendering(RIP::IPictureDatabase* picture, int rows, int columns,
                                                RIP::IPictureDatabase* maskDatabase, bool mask, bool undoRender,
                                                uint32_t colour, uint16_t weight, int profileKind) {
    end_line_rendering();
    mRowsRefused = false;
    const bool refused = refuseRowBuffers;
    refuseRowBuffers = false;
    if (refused || picture == nullptr || rows <= 0 || columns <= 0 || (mask && maskDatabase == nullptr)) return false;
    try {
        mScanline.assign(size_t(columns), 0);
        mScanline2.assign(size_t(columns), 0);
    } catch (const std::bad_alloc&) {
        end_line_rendering();
        return false;
    }
    mPicture = picture;
    mMaskDatabase = maskDatabase;
    mRows = rows;
    mColumns = columns;
    mPreviewCase = false;
    mMask = mask;
    mUndoRender = mask && undoRender;
    mColour = colour & 0xFFFFFFu;
    mWeight = weight;
    if (mask) build_profile(profileKind);
    return true;
}

// Draws straight into the caller's pixels, which must hold rows * columns values and stay alive
// until the pass ends. The fill is white with a zero top byte; colour mode reads that byte as the
// coverage already drawn, so zero marks a pixel as untouched.
bool LineRenderer::start_preview_line_rendering(uint32_t* pixels, int rows, int columns, uint32_t colour) {
    end_line_rendering();
    if (pixels == nullptr || rows <= 0 || columns <= 0) return false;
    std::fill_n(pixels, size_t(rows) * size_t(columns), 0x00FFFFFFu);
    mPreview = pixels;
    mRows = rows;
    mColumns = columns;
    mPreviewCase = true;
    mMask = mUndoRender = false;
    mColour = colour & 0xFFFFFFu;
    return true;
}

// Drops the buffers and targets and zeroes the size, after which clip() lets nothing through.
// mRowsRefused and the profile table are left as they are.
void LineRenderer::end_line_rendering() {
    mScanline.clear();
    mScanline.shrink_to_fit();
    mScanline2.clear();
    mScanline2.shrink_to_fit();
    mPicture = mMaskDatabase = nullptr;
    mPreview = nullptr;
    mRows = mColumns = 0;
    mPreviewCase = false;
}

// Boxes are half open: columns -3 to 5 become 0 to 5, meaning pixels 0 to 4. False means nothing
// is left to draw.
bool LineRenderer::clip(Box& box) const {
    box.top = std::max(box.top, 0);
    box.left = std::max(box.left, 0);
    box.bottom = std::min(box.bottom, mRows);
    box.right = std::min(box.right, mColumns);
    return box.top < box.bottom && box.left < box.right;
}

// Merges coverage c, from 0 to 1, into a pixel. Partial coverage replaces only a weaker value, so
// caps, bodies and joins can overlap without building up at their seams.
void LineRenderer::write(uint32_t& pixel, double c, bool grey) const {
    const bool full = c >= 1.0;
    if (mMask) {
        uint32_t g = 255;
        if (!full) g = mProfile.empty() ? uint32_t(LineRoundHalfDown(c * 255.0)) : mProfile[size_t(LineRoundHalfDown(c * 4096.0))];
        // Only the top byte changes. The low 24 bits must survive because undo_render_row mixes
        // from them.
        pixel = (pixel & 0x00FFFFFFu) | (std::max(pixel >> 24, g) << 24);
    } else if (grey) {
        if (full) {
            pixel |= 0x00FFFFFFu;
            return;
        }
        const auto v = uint32_t(LineRoundHalfDown(c * 255.0));
        // The multiplication copies v into all four bytes, so 0x80 becomes 0x80808080.
        if (v > (pixel & 0xFFu)) pixel = v * 0x01010101u;
    } else {
        if (full) {
            pixel = 0xFF000000u | mColour;
            return;
        }
        const auto a = uint32_t(LineRoundHalfDown(c * 255.0));
        // The top byte keeps the strongest coverage so far. The colour is mixed afresh from white,
        // not from the pixel's present colour, so repeated drawing does not compound. The factor
        // 257 stretches 0..255 to 0..65535: a coverage of 0.5 gives a = 127 and a weight of 32639.
        if ((pixel >> 24) < a)
            pixel = a << 24 |
                    Utility::mix_colors(0xFFFFFFu, mColour, static_cast<unsigned short>(a * 257));
    }
}

// Rebuilds a picture row from the mask row that scan() has just left in mScanline: the low 24 bits
// are the colour to start from, the top byte the strength. Since the result comes from those
// stored colours and not from the picture's current ones, a second shape over the same pixels does
// not tint them twice. With mWeight 32768, a mask byte of 128 gives a weight of 16448.
void LineRenderer::undo_render_row(int row, int left, int count) {
    if (!tile_store::get_row(mPicture, row, left, count, mScanline2.data())) {
        mRowsRefused = true;
        return;
    }
    for (int i = 0; i < count; ++i) {
        const uint32_t stored = mScanline[size_t(i)];
        // The stored mask byte times the weight, scaled so that 255 gives the weight.
        const auto w = static_cast<unsigned short>(((stored >> 24) * mWeight + 127) / 255);
        uint32_t& p = mScanline2[size_t(i)];
        p = (p & 0xFF000000u) | Utility::mix_colors(stored, mColour, w);
    }
    mRowsRefused |= !tile_store::put_row(mPicture, row, left, count, mScanline2.data());
}

// Common loop of the three converters: clips the box, asks cover for each pixel at its integer
// coordinates and hands every non-negative answer to write(). A refused row is noted in
// mRowsRefused and skipped while the others go on, so true means the box met the picture, not that
// every row was stored. The changed rectangle is the whole clipped box and is set only on true.
template <class Cover> bool LineRenderer::scan(Box box, Rect* changed, Cover cover, bool grey) {
    if (!clip(box)) return false;
    const int count = box.right - box.left;
    RIP::IPictureDatabase* target = mMask ? mMaskDatabase : mPicture;
    for (int y = box.top; y < box.bottom; ++y) {
        uint32_t* row = nullptr;
        if (mPreviewCase) {
            row = mPreview + size_t(y) * size_t(mColumns) + size_t(box.left);
        } else {
            row = mScanline.data();
            if (!tile_store::get_row(target, y, box.left, count, row)) {
                mRowsRefused = true;
                continue;
            }
        }
        for (int x = box.left; x < box.right; ++x) {
            const double c = cover(double(x), double(y));
            if (c >= 0.0) write(row[x - box.left], c, grey);
        }
        if (!mPreviewCase) {
            // The mask row is stored before the picture row is recomputed, and a refusal skips the
            // recomputation, so the picture does not show a mask row that was not kept.
            if (!tile_store::put_row(target, y, box.left, count, row)) {
                mRowsRefused = true;
                continue;
            }
            if (mUndoRender) undo_render_row(y, box.left, count);
        }
    }
    *changed = Rect{int16_t(box.top), int16_t(box.left), int16_t(box.bottom), int16_t(box.right)};
    return true;
}

bool LineRenderer::render_half_circle(Vec centre, int32_t halfWidth, Vec direction, Rect* rect, bool solid,
                                      bool grey) {
    const double r = LineRadius(halfWidth, solid);
    // The box holds the whole disc and the cover test picks the half. The open right and bottom
    // sides lose nothing: with centre 10 and r = 2 the columns are 8 to 11, and column 12 lies at
    // distance 2, which is already outside.
    const Box box{int(std::floor(centre.y - r)), int(std::floor(centre.x - r)), int(std::ceil(centre.y + r)),
                  int(std::ceil(centre.x + r))};
    return scan(
        box, rect,
        [&](double x, double y) {
            const double dx = x - centre.x, dy = y - centre.y;
            if (LineDot(dx, dy, direction.x, direction.y) < 0.0) return -1.0;
            return LineCoverage(std::sqrt(dx * dx + dy * dy), r, solid);
        },
        grey);
}

bool LineRenderer::render_line_interior(Vec p1, Vec p2, Vec e1, Vec e2, int32_t h1, int32_t h2, Neighbour before,
                                        Neighbour after, Rect* rect, bool solid, bool grey) {
    const double r1 = LineRadius(h1, solid), r2 = LineRadius(h2, solid);
    const double vx = p2.x - p1.x, vy = p2.y - p1.y, l2 = vx * vx + vy * vy;
    // Also protects the divisions by l and l2 below.
    if (!(l2 > 0.0)) return false;
    const double l = std::sqrt(l2);
    const Box box{int(std::floor(std::min(p1.y - r1, p2.y - r2))), int(std::floor(std::min(p1.x - r1, p2.x - r2))),
                  int(std::ceil(std::max(p1.y + r1, p2.y + r2))), int(std::ceil(std::max(p1.x + r1, p2.x + r2)))};
    return scan(
        box, rect,
        [&](double x, double y) {
            const double ax = x - p1.x, ay = y - p1.y, bx = x - p2.x, by = y - p2.y;
            const double along = LineDot(ax, ay, vx, vy);
            // Keeps the pixels between the perpendiculars through p1 and p2, which also holds t
            // below within 0 to 1.
            if (along < 0.0 || LineDot(bx, by, vx, vy) > 0.0) return -1.0;
            // Pixels behind the start edge are left to the previous segment, but only where they
            // project onto its length. Beyond that its body does not reach, and dropping them here
            // would leave a gap. The end edge mirrors this with the next segment.
            if (LineDot(ax, ay, e1.x, e1.y) < 0.0) {
                const double back = -LineDot(ax, ay, before.direction.x, before.direction.y);
                if (back >= 0.0 && back <= before.length) return -1.0;
            }
            if (LineDot(bx, by, e2.x, e2.y) > 0.0) {
                const double on = LineDot(bx, by, after.direction.x, after.direction.y);
                if (on >= 0.0 && on <= after.length) return -1.0;
            }
            const double t = along / l2;
            // The cross product over the length is the distance from the axis: for v = (3, 4) and
            // an offset of (1, 0) it is 4 / 5 = 0.8. The radius it is compared with runs linearly
            // from r1 to r2, so 1 and 3 give 1.5 at t = 0.25.
            const double d = std::fabs(ax * vy - ay * vx) / l;
            return LineCoverage(d, r1 + (r2 - r1) * t, solid);
        },
        grey);
}

// Fills the outer side of a bend: the part of the disc that is not ahead along a, the new
// direction, nor behind along b, the old one. Going from (1, 0) to (0, 1), that is the quarter
// with dx >= 0 and dy <= 0.
bool LineRenderer::render_circular_section(Vec joint, int32_t halfWidth, Vec a, Vec b, Rect* rect, bool solid,
                                           bool grey) {
    const double r = LineRadius(halfWidth, solid);
    // The sector's bounds: the joint, its two edge rays and the disc's
    // extreme points in the directions the sector spans.
    double top = joint.y, left = joint.x, bottom = joint.y, right = joint.x;
    auto take = [&](double ux, double uy) {
        // The edge rays lie exactly on the sector's border, so the small tolerance stops rounding
        // from rejecting them.
        if (LineDot(ux, uy, a.x, a.y) > 1e-12 || LineDot(ux, uy, b.x, b.y) < -1e-12) return;
        top = std::min(top, joint.y + r * uy);
        bottom = std::max(bottom, joint.y + r * uy);
        left = std::min(left, joint.x + r * ux);
        right = std::max(right, joint.x + r * ux);
    };
    take(-a.y, a.x);
    take(a.y, -a.x);
    take(-b.y, b.x);
    take(b.y, -b.x);
    take(1, 0);
    take(-1, 0);
    take(0, 1);
    take(0, -1);
    const Box box{int(std::floor(top)), int(std::floor(left)), int(std::ceil(bottom)), int(std::ceil(right))};
    return scan(
        box, rect,
        [&](double x, double y) {
            const double dx = x - joint.x, dy = y - joint.y;
            if (LineDot(dx, dy, a.x, a.y) > 0.0 || LineDot(dx, dy, b.x, b.y) < 0.0) return -1.0;
            return LineCoverage(std::sqrt(dx * dx + dy * dy), r, solid);
        },
        grey);
}

namespace {

// The union of what the converters changed.
struct LineChanges {
    bool any = false;
    Rect bounds{0, 0, 0, 0};
    // r must stay a reference: callers pass the rectangle that the converter call in the same
    // argument list fills, and it is read here only after that call has finished.
    void add(bool drawn, const Rect& r) {
        if (!drawn) return;
        if (any) UnionRect(&bounds, &r, &bounds);
        else bounds = r;
        any = true;
    }
    bool report(Rect* rect) const {
        if (any && rect != nullptr) *rect = bounds;
        return any;
    }
};

} // namespace

// Works one segment behind, because a body's end edge depends on the direction that follows. The
// first call draws only the start cap; each later one draws the pending body and the join, then
// stores its own segment. render_line_end must draw the last one before the pass ends. A repeated
// point is ignored, which also avoids dividing by a zero length.
bool LineRenderer::render_line(FixedPoint start, FixedPoint end, int32_t h1, int32_t h2, Rect* rect, bool solid,
                               bool grey) {
    if (start.x == end.x && start.y == end.y) return false;
    const Vec p1{start.x / kLineFixedOne, start.y / kLineFixedOne}, p2{end.x / kLineFixedOne, end.y / kLineFixedOne};
    const double length = std::hypot(p2.x - p1.x, p2.y - p1.y);
    const Vec u{(p2.x - p1.x) / length, (p2.y - p1.y) / length};
    LineChanges changes;
    Rect r{};
    Vec q{LineHeld(u.x), LineHeld(u.y)};
    if (mPending) {
        if (double(mHw1) / kLineFixedOne > double(mHw2) / kLineFixedOne + mLength)
            changes.add(render_half_circle(mP1, mHw1, mDirection, &r, solid, grey), r);
        // The sum of two unit vectors points along their bisector: (1, 0) and (0, 1) give about
        // (0.7071, 0.7071).
        const double sx = u.x + mDirection.x, sy = u.y + mDirection.y, s = std::hypot(sx, sy);
        // A segment turning straight back has no bisector: the pending body
        // then ends square, and the join's sector is the half disc behind it.
        const Vec bisector = s > 1e-9 ? Vec{LineHeld(sx / s), LineHeld(sy / s)}
                                      : Vec{LineHeld(mDirection.x), LineHeld(mDirection.y)};
        changes.add(render_line_interior(mP1, mP2, mStartEdge, bisector, mHw1, mHw2, mBefore, Neighbour{u, length},
                                         &r, solid, grey),
                    r);
        changes.add(render_circular_section(p1, h1, u, mDirection, &r, solid, grey), r);
        // The same edge ends the old body and starts the new one, so both split the bend along one
        // line.
        q = bisector;
        // Must come after the pending body has used the old mBefore and before mDirection and
        // mLength are overwritten below.
        mBefore = Neighbour{mDirection, mLength};
    } else {
        mBefore = Neighbour{u, kLineUnbounded};
        changes.add(render_half_circle(p1, h1, Vec{-u.x, -u.y}, &r, solid, grey), r);
    }
    mP1 = p1;
    mP2 = p2;
    mHw1 = h1;
    mHw2 = h2;
    mDirection = u;
    mStartEdge = q;
    mLength = length;
    mPending = true;
    return changes.report(rect);
}

// Draws the pending body with a square end and then its end cap. A second call finds nothing
// pending and answers false.
bool LineRenderer::render_line_end(Rect* rect, bool solid, bool grey) {
    if (!mPending) return false;
    LineChanges changes;
    Rect r{};
    // A start disc wider than the segment and its end disc shows whole.
    if (double(mHw1) / kLineFixedOne > double(mHw2) / kLineFixedOne + mLength)
        changes.add(render_half_circle(mP1, mHw1, mDirection, &r, solid, grey), r);
    changes.add(render_line_interior(mP1, mP2, mStartEdge, mDirection, mHw1, mHw2, mBefore,
                                     Neighbour{mDirection, kLineUnbounded}, &r, solid, grey),
                r);
    changes.add(render_half_circle(mP2, mHw2, mDirection, &r, solid, grey), r);
    mPending = false;
    return changes.report(rect);
}

// Gives the bounds of a segment with both its discs without drawing or touching the pending one.
// With x from 2 to 10 and a solid half-width of 1, the radius is 1.5 and the columns run from 0 to
// 12, before clipping on the right. It needs the size set by a start call, and on false leaves
// rect alone.
bool LineRenderer::render_line_rect(FixedPoint start, FixedPoint end, int32_t h1, int32_t h2, Rect* rect,
                                    bool solid) const {
    const double r1 = LineRadius(h1, solid), r2 = LineRadius(h2, solid);
    const double x1 = start.x / kLineFixedOne, y1 = start.y / kLineFixedOne;
    const double x2 = end.x / kLineFixedOne, y2 = end.y / kLineFixedOne;
    const int bottom = int(std::ceil(std::max(y2 + r2, y1 + r1)));
    const int right = int(std::ceil(std::max(x2 + r2, x1 + r1)));
    const int top = int(std::floor(std::min(y2 - r2, y1 - r1)));
    const int left = int(std::floor(std::min(x2 - r2, x1 - r1)));
    if (bottom <= 0 || right <= 0 || top >= mRows || left >= mColumns) return false;
    if (rect != nullptr)
        *rect = Rect{int16_t(std::max(top, 0)), int16_t(std::max(left, 0)), int16_t(std::min(bottom, mRows)),
                     int16_t(std::min(right, mColumns))};
    return true;
}

} // namespace Zantiq::Orvella::Imaging
