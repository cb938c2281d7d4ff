// The tessellation panel: sites from strokes and from the automatic layouts.
#include "effects/esoterica/tess_panel.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "utility/fixed.h"
#include "utility/random.h"

namespace Zantiq::Orvella::Effects::Tessellation {

namespace {

// The spaced layouts stop after this many accepted points; the random layout makes this many
// attempts and may accept fewer.
constexpr int kTessLayoutPoints = 500;
constexpr int kTessLayoutTries = 10000;

double tess_squared_distance(TessPoint p, TessPoint q) {
    double dx = p.x - q.x;
    double dy = p.y - q.y;
    return dx * dx + dy * dy;
}

// (0.3·R + 0.59·G + 0.11·B) / 255 of a 0x00RRGGBB pixel.
double tess_luminance(uint32_t pixel) {
    // The weights add up to 1, so black gives 0 and white gives 1.
    double r = (pixel >> 16) & 0xFF;
    double g = (pixel >> 8) & 0xFF;
    double b = pixel & 0xFF;
    return (0.3 * r + 0.59 * g + 0.11 * b) / 255;
}

int32_t tess_scale_230(int32_t direction, int32_t length) {
    // `direction` is a fraction with 30 binary places, so 0x20000000 (0.5) times 0x30000 (3
    // pixels) gives 0x18000 (1.5 pixels). The product needs 64 bits.
    return static_cast<int32_t>((int64_t(direction) * length) / (int64_t(1) << 30));
}

} // namespace

void TessellationPanel::tess_build_enclosing_triangle() {
    double w = fWidth;
    double h = fHeight;
    // A 100 by 100 canvas gets (170, -20), (-70, -20) and (50, 250), which enclose it with room to
    // spare. tess_inside_enclosing relies on this order of corners.
    fCorners[0] = {1.7 * w, -0.2 * h};
    fCorners[1] = {-0.7 * w, -0.2 * h};
    fCorners[2] = {0.5 * w, 2.5 * h};
    fSubdivision = std::make_unique<TessSubdivision>();
    // The limit has to be set before init_sub_div, which already takes records; when that fails
    // the subdivision stays null and the insertion methods do nothing.
    fSubdivision->records().refuse_after(fRecordLimit);
    if (!fSubdivision->init_sub_div(fCorners[0], fCorners[1], fCorners[2])) fSubdivision.reset();
    fPointCount = 0;
}

void TessellationPanel::init_data(int width, int height) {
    fWidth = width;
    fHeight = height;
    fTileKind = kTessCentroidCells;
    fPointLayout = kTessEvenLayout;
    fPointsToAdd.clear();
    fInk.clear();
    tess_build_enclosing_triangle();
    // A fixed seed makes the same layouts on the same canvas give the same points after each
    // restart.
    Utility::seed = kTessRandomSeed;
    Utility::random_going = true;
}

// Unlike init_data, this keeps the size, tile kind, layout and random seed, so the next layout
// continues the random sequence.
void TessellationPanel::on_clear_button() {
    fPointsToAdd.clear();
    fInk.clear();
    tess_build_enclosing_triangle();
}

// True is returned for a valid tile kind, which changes the lines tess_overlay_segments gives; a
// layout choice affects later points only and returns false.
bool TessellationPanel::onComboBoxChanged(int index, std::string_view list) {
    if (list == kTessTileListName && index >= 0 && index <= 2) {
        fTileKind = static_cast<short>(index);
        return true;
    }
    if (list == kTessSpaceListName && index >= 0 && index <= 3)
        fPointLayout = static_cast<short>(index);
    return false;
}

bool TessellationPanel::insert_point(TessPoint p) {
    if (!fSubdivision) return false;
    TessBounds bounds;
    if (!fSubdivision->insert_site(p, bounds)) return false;
    ++fPointCount;
    return true;
}

int TessellationPanel::insert_pending_points() {
    int inserted = 0;
    for (TessPoint p : fPointsToAdd)
        if (insert_point(p)) ++inserted;
    // Points that could not be inserted are dropped with the rest and not tried again.
    fPointsToAdd.clear();
    return inserted;
}

bool TessellationPanel::tess_inside_enclosing(TessPoint p) const {
    return count_clock_wise(fCorners[0], fCorners[1], p) &&
           count_clock_wise(fCorners[1], fCorners[2], p) &&
           count_clock_wise(fCorners[2], fCorners[0], p);
}

int TessellationPanel::tess_spaced_layout(const TessCloneSampler& clone) {
    // An area in square pixels, comparable with squared distances. For a 360 by 260 canvas it is
    // 72000, so with 100 points a new one needs a squared distance of 720, about 27 pixels.
    const double budget = double(fHeight + 40) * double(fWidth + 40) * 0.6;
    int accepted = 0;
    for (int attempt = 0; attempt < kTessLayoutTries && accepted < kTessLayoutPoints; ++attempt) {
        int64_t rx = Utility::FixRand();
        int64_t ry = Utility::FixRand();
        // Maps a 16.16 fraction onto the canvas plus 20 pixels on each side: 0x8000 on a width of
        // 360 gives 180.
        TessPoint p{double((fWidth + 40) * rx - 20 * 65536) / 65536,
                    double((fHeight + 40) * ry - 20 * 65536) / 65536};
        if (!tess_inside_enclosing(p)) continue;
        TessEdge* e = fSubdivision->locate(p);
        if (!e) continue;
        if (attempt > 0) {
            // The distance is measured to the three corners of the triangle around the point, not
            // to all sites, which keeps each attempt cheap.
            double spacing =
                std::min({tess_squared_distance(p, org(e)), tess_squared_distance(p, dest(e)),
                          tess_squared_distance(p, dest(l_next(e)))});
            double scale = 1;
            // The even layout never calls the sampler, which may be empty there.
            if (fPointLayout != kTessEvenLayout) {
                double l = tess_luminance(clone(tess_fixed(p.x), tess_fixed(p.y)));
                if (fPointLayout == kTessInvertedLuminanceLayout) l = 1 - l;
                // Ranges from 0.1 for black to 1 for white, so dark areas accept points at about a
                // third of the distance; the inverted layout swaps the two.
                scale = 0.1 + 0.9 * l;
            }
            double bound = fPointCount > 0 ? scale * budget / fPointCount
                                           : std::numeric_limits<double>::infinity();
            if (!(spacing >= bound)) continue;
        }
        if (insert_point(p)) ++accepted;
    }
    return accepted;
}

int TessellationPanel::on_add_points_button(const TessCloneSampler& clone) {
    if (!fSubdivision) return 0;
    switch (fPointLayout) {
    case kTessRandomLayout: {
        int accepted = 0;
        for (int attempt = 0; attempt < kTessLayoutPoints; ++attempt) {
            int64_t rx = Utility::FixRand();
            int64_t ry = Utility::FixRand();
            TessPoint p{double((fWidth + 40) * rx - 20 * 65536) / 65536,
                        double((fHeight + 40) * ry - 20 * 65536) / 65536};
            if (tess_inside_enclosing(p) && insert_point(p)) ++accepted;
        }
        return accepted;
    }
    case kTessLuminanceLayout:
    case kTessInvertedLuminanceLayout:
        // Without a clone source there is no luminance to read, so no points are added.
        if (!clone) return 0;
        return tess_spaced_layout(clone);
    default:
        return tess_spaced_layout(clone);
    }
}

void TessellationPanel::stroke_begin(const TessStrokeSample& sample, uint16_t modifiers) {
    fStrokeModifiers = modifiers;
    fStrokeRing[0] = sample.picture;
    fRingNext = 1;
    fStrokePointsSeen = 1;
    fLastSampleTime = sample.time;
    fLastWindowPoint = {(sample.window.x + 0x8000) >> 16, (sample.window.y + 0x8000) >> 16};
}

bool TessellationPanel::stroke_sample(const TessStrokeSample& sample) {
    TessFixedPoint w{(sample.window.x + 0x8000) >> 16, (sample.window.y + 0x8000) >> 16};
    int32_t wx = w.x - fLastWindowPoint.x;
    int32_t wy = w.y - fLastWindowPoint.y;
    auto d2 = static_cast<int16_t>(wx * wx + wy * wy);
    auto dt = static_cast<int16_t>(sample.time - fLastSampleTime);
    // A squared move of 9 is refused after 2 time units but accepted after 3; below 2 it is
    // refused however long it took. The stored time and place stay as they were, so slow movement
    // adds up until it passes.
    if ((dt < 3 && d2 < 10) || d2 < 2) return false;
    fLastSampleTime = sample.time;
    fLastWindowPoint = w;
    fStrokeRing[fRingNext] = sample.picture;
    ++fStrokePointsSeen;
    fRingNext = (fRingNext + 1) & 3;

    // The first sample goes out now and the second is held back, because smoothing it needs the
    // sample after it.
    if (fStrokePointsSeen == 2) {
        tess_first_point(fStrokeRing[0]);
        return true;
    }
    // With fRingNext already advanced, +1, +2 and +3 are the oldest, middle and newest of the last
    // three samples. After the third sample fRingNext is 3 and they sit in slots 0, 1 and 2.
    const TessFixedPoint& o = fStrokeRing[(fRingNext + 1) & 3];
    // A reference, so the smoothed position is written back and serves as the oldest sample next
    // time.
    TessFixedPoint& m = fStrokeRing[(fRingNext + 2) & 3];
    const TessFixedPoint& n = fStrokeRing[(fRingNext + 3) & 3];
    int32_t length = Utility::FixedVectorLength(n.x - o.x, n.y - o.y);
    int64_t dist = 0;
    // A stroke that came back to where it was has no direction to measure
    // from; its middle sample is smoothed as one lying on the path.
    if (length != 0) {
        int64_t ux = (int64_t(n.x - o.x) << 16) / length;
        int64_t uy = (int64_t(n.y - o.y) << 16) / length;
        // The cross product with the unit direction from oldest to newest: how far the middle
        // sample lies off that line, in 16.16.
        dist = (int64_t(m.y - o.y) * ux / 65536) - (int64_t(m.x - o.x) * uy / 65536);
    }
    // Within just under 5 pixels the sample is averaged with weights 1, 2, 1: (0,0), (4,2), (8,0)
    // moves the middle to (4,1). Farther off, it is kept as a real corner.
    if (std::llabs(dist) <= 0x4FFFF) {
        m.x = static_cast<int32_t>((2 * int64_t(m.x) + o.x + n.x) >> 2);
        m.y = static_cast<int32_t>((2 * int64_t(m.y) + o.y + n.y) >> 2);
    }
    tess_next_point(m);
    return true;
}

void TessellationPanel::stroke_end() {
    // A single sample has not gone out yet, so it does here; otherwise the newest sample is still
    // held back and ends the path.
    if (fStrokePointsSeen < 2)
        tess_first_point(fStrokeRing[0]);
    else
        tess_next_point(fStrokeRing[(fRingNext + 3) & 3]);
}

void TessellationPanel::tess_first_point(TessFixedPoint p) {
    // With the command modifier points come in pairs across the stroke, and at its start there is
    // no direction to place them by.
    if (!(fStrokeModifiers & kTessCommandModifier)) tess_output_point(p, 0, 0);
    fStrokePosition = p;
    fSpacingStarted = false;
    fDistanceToNext = 0;
}

void TessellationPanel::tess_next_point(TessFixedPoint p) {
    if (p == fStrokePosition) return;
    int32_t dxl = p.x - fStrokePosition.x;
    int32_t dyl = p.y - fStrokePosition.y;
    int32_t length = Utility::FixedVectorLength(dxl, dyl);
    if (length == 0) return;
    int32_t step = fDistanceToNext;
    if (!fSpacingStarted) {
        step = fPointSpacing;
        fDistanceToNext = fPointSpacing;
    }
    fSpacingStarted = true;
    auto dx = static_cast<int32_t>(double(dxl) / length * 1073741824.0);
    auto dy = static_cast<int32_t>(double(dyl) / length * 1073741824.0);
    int32_t remaining = length;
    // With a spacing of 10, a segment of 25 puts points at 10 and 20 and leaves 5 to go, so the
    // next segment's first point comes after 5. The spacing must be positive or the loop would not
    // end.
    while (remaining >= step) {
        fStrokePosition.x += tess_scale_230(dx, step);
        fStrokePosition.y += tess_scale_230(dy, step);
        tess_output_point(fStrokePosition, dx, dy);
        remaining -= step;
        step = fPointSpacing;
        fDistanceToNext = fPointSpacing;
    }
    fDistanceToNext = step - remaining;
    // Set to the segment's exact end, so the truncation in the steps does not build up along the
    // stroke.
    fStrokePosition = p;
}

void TessellationPanel::tess_output_point(TessFixedPoint p, int32_t dx, int32_t dy) {
    if (!(fStrokeModifiers & kTessCommandModifier)) {
        tess_output_point_inner(p);
        return;
    }
    // The pair lies fPairWidth apart at right angles to the stroke: moving right, (dx, dy) is (1,
    // 0), and the points fall half the width below and above.
    int32_t h = fPairWidth / 2;
    int32_t ox = tess_scale_230(dy, h);
    int32_t oy = tess_scale_230(dx, h);
    tess_output_point_inner({p.x - ox, p.y + oy});
    tess_output_point_inner({p.x + ox, p.y - oy});
}

void TessellationPanel::tess_output_point_inner(TessFixedPoint p) {
    // Right and bottom edges are excluded, and the 64-bit products keep large canvas sizes from
    // overflowing.
    if (p.x < 0 || p.y < 0 || int64_t(p.x) >= int64_t(fWidth) * 65536 ||
        int64_t(p.y) >= int64_t(fHeight) * 65536)
        return;
    // Ink keeps the 16.16 position, the pending list takes pixels; insert_pending_points empties
    // only the latter.
    fInk.push_back(p);
    fPointsToAdd.push_back({p.x / 65536.0, p.y / 65536.0});
}

} // namespace Zantiq::Orvella::Effects::Tessellation
