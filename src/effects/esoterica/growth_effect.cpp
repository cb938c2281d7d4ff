// Growth: the two walks, the coverage of a growth's lines and the row pass
// that lays each growth's colour over the target.
#include "effects/esoterica/growth_effect.h"

#include <algorithm>
#include <cmath>
#include <climits>
#include <cstdint>
#include <vector>

#include "picture/obey_frisket.h"
#include "picture/tile_store.h"
#include "platform/classic/fix_math.h"
#include "utility/color_mix.h"
#include "utility/random.h"
#include "utility/small_routines.h"

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace Zantiq::Orvella::Effects {

namespace {

namespace Im = Imaging;

// A full turn in 16.16 radians.
constexpr int32_t kGrowthTurn = 0x64880;

// Rounds to the nearest 16.16 number for values of 0 and up: 0.5 gives 32768.
int32_t GrowthFixed(float v) { return int32_t(double(v) * 65536.0 + 0.5); }
int32_t GrowthScaled(int32_t ratio, int32_t v) { return int32_t(int64_t(ratio) * v / 65536); }

// Both ends are allowed, and a NaN fails since neither comparison holds for it.
bool GrowthIn(float v, Script::FieldRange range) {
    return v >= float(range.least) && v <= float(range.most);
}

// The point at `angle` and `distance` from `p`.
Im::FixedPoint GrowthPoint(Im::FixedPoint p, int32_t angle, int32_t distance) {
    // The angle is in 16.16 radians, and the sine and cosine carry 30 fraction bits, hence the
    // division by 1 << 30. Angle 0 points along x.
    return {p.x + int32_t(int64_t(FracCos(angle)) * distance / (int64_t(1) << 30)),
            p.y + int32_t(int64_t(FracSin(angle)) * distance / (int64_t(1) << 30))};
}

} // namespace

bool growth_settings_valid(const GrowthSettings& s) {
    return GrowthIn(s.flatness, kGrowthFlatness) && GrowthIn(s.thinout, kGrowthThinout) &&
           GrowthIn(s.random, kGrowthRandom) && GrowthIn(s.thickness, kGrowthThickness) &&
           GrowthIn(s.branch, kGrowthBranches) && GrowthIn(s.maxLevel, kGrowthLevels) &&
           GrowthIn(s.fork, kGrowthFork) && GrowthIn(s.forkRatio, kGrowthForkRatio);
}

// Turns the settings into 16.16 once, for use by every step of the walk. Levels and branches are
// counts and are rounded to whole numbers, so 4.4 gives 4 and 4.5 gives 5.
GrowthTree::GrowthTree(const GrowthSettings& s)
    : mRandom(GrowthFixed(s.random)), mFlatness(GrowthFixed(s.flatness)), mThinout(GrowthFixed(s.thinout)),
      mThickness(GrowthFixed(s.thickness)), mForkRatio(GrowthFixed(s.forkRatio)), mFork(GrowthFixed(s.fork)),
      mFractal(s.fractal), mLevels((GrowthFixed(s.maxLevel) + 0x8000) >> 16) {
    mBranches[0] = int16_t((GrowthFixed(s.branch) + 0x8000) >> 16);
    // Needs mLevels, mFlatness and mThickness, so it comes after they are set. A caller with a
    // size of its own calls setSize again before walking.
    setSize(mSize);
}

// Finds the first ring's distance so that all the rings together add up to the size, each being
// the flatness times the one before. With size 140, 3 levels and flatness 0.5 the sum is 1.75, so
// the rings are 80, 40 and 20.
void GrowthTree::setSize(int32_t size) {
    mSize = size;
    int64_t sum = 0;
    int32_t q = 0x10000;
    for (int i = 0; i < mLevels; ++i) {
        sum += q;
        q = GrowthScaled(mFlatness, q);
    }
    // With no levels the sum is 0, and the test avoids dividing by it.
    mRingDistance = sum > 0 ? int32_t(double(size) / double(sum) * 65536.0) : 0;
    mHalfWidth = GrowthScaled(mThickness, size);
}

int32_t GrowthTree::jitter(int32_t width) const {
    const int r = Utility::FixRand();
    const int64_t j = int64_t(mRandom) * r / 65536 - mRandom / 2 + 0x8000;
    return int32_t(j * width / 65536);
}

// Lists the lines depth first, each before those that grow from its end. The shape depends on the
// state of the random stream at the call, so the caller seeds it first.
std::vector<GrowthSegment> GrowthTree::walk(Im::FixedPoint centre) const {
    std::vector<GrowthSegment> out;
    // Both walks divide the turn by the first branch count, so a count of 0 must stop here.
    if (mLevels <= 0 || mBranches[0] <= 0) return out;
    if (mFractal)
        branchFork(centre, 0, 0, kGrowthTurn, mHalfWidth, mRingDistance, out);
    else
        branchRadial(centre, centre, 0, 0, kGrowthTurn, 0, mHalfWidth, mRingDistance, out);
    return out;
}

// Splits the sector from a0 to a1 evenly among this level's branches and gives each its own part
// to divide further. Points are measured from the root at the summed radius, not from the parent's
// end, so a level's points all lie on one circle.
void GrowthTree::branchRadial(Im::FixedPoint root, Im::FixedPoint from, int level, int32_t a0, int32_t a1,
                              int32_t radius, int32_t halfWidth, int32_t ring,
                              std::vector<GrowthSegment>& out) const {
    if (level >= mLevels || level >= int(mBranches.size())) return;
    const int m = mBranches[size_t(level)];
    // With a full turn of 411776 and 4 branches, each part is 102944.
    const int32_t w = (a1 - a0) / m;
    const int32_t nextHalf = GrowthScaled(mThinout, halfWidth), nextRing = GrowthScaled(mFlatness, ring);
    const int32_t r = radius + ring;
    int32_t a = a0;
    for (int i = 0; i < m; ++i, a += w) {
        // Only the line's end is jittered. The next level divides the plain part from a to a + w,
        // so the jitter does not build up from ring to ring.
        const Im::FixedPoint p = GrowthPoint(root, a + jitter(w), r);
        out.push_back({from, p, halfWidth, nextHalf});
        branchRadial(root, p, level + 1, a, a + w, r, nextHalf, nextRing, out);
    }
}

// Depth 0 sends out the trunks around the full turn, ignoring `angle` and `spread`; each deeper
// call splits in two from the parent's end. The lines double at each level: 5 trunks and 3 levels
// give 5 * (1 + 2 + 4) = 35.
void GrowthTree::branchFork(Im::FixedPoint from, int depth, int32_t angle, int32_t spread, int32_t halfWidth,
                            int32_t length, std::vector<GrowthSegment>& out) const {
    if (depth >= mLevels) return;
    const int32_t nextLength = GrowthScaled(mFlatness, length), nextHalf = GrowthScaled(mThinout, halfWidth);
    if (depth == 0) {
        const int m = mBranches[0];
        const int32_t w = kGrowthTurn / m;
        int32_t a = 0;
        for (int i = 0; i < m; ++i, a += w) {
            const int32_t trunk = a + jitter(w);
            const Im::FixedPoint p = GrowthPoint(from, trunk, length);
            out.push_back({from, p, halfWidth, nextHalf});
            // The fork setting becomes the first spread, in radians like the angles.
            branchFork(p, 1, trunk, mFork, nextHalf, nextLength, out);
        }
        return;
    }
    // With fork 1.0, ratio 0.5 and no randomness, the first pair turns 0.5 radians to either side
    // and the next pair 0.25.
    const int32_t childSpread = GrowthScaled(mForkRatio, spread);
    const int32_t first = angle - jitter(spread);
    const Im::FixedPoint p1 = GrowthPoint(from, first, length);
    out.push_back({from, p1, halfWidth, nextHalf});
    branchFork(p1, depth + 1, first, childSpread, nextHalf, nextLength, out);
    // Drawn only after the first branch's whole subtree has taken its random numbers. Moving it up
    // would change the shape that a stored seed gives.
    const int32_t second = angle + jitter(spread);
    const Im::FixedPoint p2 = GrowthPoint(from, second, length);
    out.push_back({from, p2, halfWidth, nextHalf});
    branchFork(p2, depth + 1, second, childSpread, nextHalf, nextLength, out);
}

// Draws one growth into a block just large enough for its visible part. It reseeds the program's
// stream and leaves it where the walk ended. On false `drawn` is not set, and the coverage is not
// to be used.
bool growth_coverage(const Growth& g, const Rect& area, Rect& drawn,
                     std::vector<uint32_t>& coverage) {
    GrowthTree tree(g.settings);
    tree.setSize(g.size);
    ::Zantiq::Orvella::Utility::seed = g.seed;
    const std::vector<GrowthSegment> lines = tree.walk(g.centre);
    const bool solid = g.settings.hardEdges;
    // The bounds of every line (its ends widened by their half-widths and a
    // pixel more), clipped to the area; the lines are then drawn into a
    // coverage block of those bounds only.
    int64_t top = INT64_MAX, left = INT64_MAX, bottom = INT64_MIN, right = INT64_MIN;
    for (const GrowthSegment& s : lines) {
        // A thin line counts as at least half a pixel to each side: a half-width of 0.25 widens
        // the bounds by 0.5 + 1 = 1.5 pixels. The sums are 64-bit, so points near the ends of 32
        // bits do not wrap.
        const int64_t h1 = std::max<int64_t>(s.fromHalfWidth, 0x8000) + 0x10000,
                      h2 = std::max<int64_t>(s.toHalfWidth, 0x8000) + 0x10000;
        left = std::min({left, int64_t(s.from.x) - h1, int64_t(s.to.x) - h2});
        right = std::max({right, int64_t(s.from.x) + h1, int64_t(s.to.x) + h2});
        top = std::min({top, int64_t(s.from.y) - h1, int64_t(s.to.y) - h2});
        bottom = std::max({bottom, int64_t(s.from.y) + h1, int64_t(s.to.y) + h2});
    }
    if (lines.empty()) return false;
    // Clamps before narrowing to short, since a far-off coordinate such as 40000 would otherwise
    // wrap to a negative one.
    const auto held = [](int64_t v, short least, short most) {
        return short(std::clamp<int64_t>(v, least, most));
    };
    // The shift rounds down, also below zero, and the far sides take one more because they are
    // exclusive: from 3.75 to 12.25 becomes 3 to 13.
    const Rect b{held(top >> 16, area.top, area.bottom), held(left >> 16, area.left, area.right),
                 held((bottom >> 16) + 1, area.top, area.bottom), held((right >> 16) + 1, area.left, area.right)};
    // Lines wholly outside the area clamp to an empty box.
    if (b.bottom <= b.top || b.right <= b.left) return false;
    const int h = b.bottom - b.top, w = b.right - b.left;
    coverage.assign(size_t(h) * size_t(w), 0);
    Im::LineRenderer lines2;
    if (!lines2.start_preview_line_rendering(coverage.data(), h, w, g.colour)) return false;
    // The renderer's block starts at 0, 0, so every line is moved by the box's corner.
    const Im::FixedPoint shift{int32_t(b.left) << 16, int32_t(b.top) << 16};
    for (const GrowthSegment& s : lines) {
        Rect r;
        const Im::FixedPoint from{s.from.x - shift.x, s.from.y - shift.y}, to{s.to.x - shift.x, s.to.y - shift.y};
        (void)lines2.render_line(from, to, s.fromHalfWidth, s.toHalfWidth, &r, solid, false);
        (void)lines2.render_line_end(&r, solid, false);
    }
    lines2.end_line_rendering();
    drawn = b;
    return true;
}

// One growth with a bad setting or a negative size refuses the whole record. An empty list passes
// here, though execute returns false for it.
bool GrowthEffect::acceptsArguments(const IEffectArguments* args) {
    const GrowthArguments* a = GrowthArguments::of(args);
    if (a == nullptr) return false;
    return std::all_of(a->growths.begin(), a->growths.end(),
                       [](const Growth& g) { return growth_settings_valid(g.settings) && g.size >= 0; });
}

// An empty list also returns true, but rec_growth writes no line for it.
bool GrowthEffect::record(IEffectArguments* args) {
    const GrowthArguments* a = GrowthArguments::of(args);
    if (a == nullptr || !acceptsArguments(a)) return false;
    rec_growth(*a);
    return true;
}

// Lays the growths down in list order, reading, blending and writing back a row at a time, so a
// later growth covers the earlier ones where they cross.
bool GrowthEffect::execute(IEffectArguments* args, Rect* rect, bool, bool maskBySelection, bool) {
    GrowthArguments* a = GrowthArguments::of(args);
    if (a == nullptr || rect == nullptr || a->database == nullptr || a->growths.empty() || !acceptsArguments(a))
        return false;
    const Rect area{std::max<short>(rect->top, 0), std::max<short>(rect->left, 0),
                    std::min<short>(rect->bottom, a->height), std::min<short>(rect->right, a->width)};
    std::vector<uint32_t> coverage, row, untouched;
    for (Growth g : a->growths) {
        // A growth stands at its place on the canvas, wherever the target's
        // pixels start.
        g.centre.x -= int32_t(a->originH) * 65536;
        g.centre.y -= int32_t(a->originV) * 65536;
        Rect d;
        // A growth with nothing to draw in the area is passed over, and the rest are still drawn.
        if (!growth_coverage(g, area, d, coverage)) continue;
        const int w = d.right - d.left;
        row.resize(size_t(w));
        untouched.resize(size_t(w));
        for (int y = d.top; y < d.bottom; ++y) {
            // A failed read or write stops the run; rows written before it stay written.
            if (!tile_store::get_row(a->database, y, d.left, w, row.data())) return false;
            untouched = row;
            const uint32_t* c = coverage.data() + size_t(y - d.top) * size_t(w);
            for (int k = 0; k < w; ++k) {
                // The coverage is the word's top byte. Times 257 it fills 16 bits exactly: 255
                // becomes 65535 and 128 becomes 32896.
                const uint32_t weight = c[k] >> 24;
                if (weight == 0) continue;
                uint32_t& p = row[size_t(k)];
                // The canvas keeps its selection byte; a layer takes on the
                // colour's opacity where the lines cover it.
                p = a->isCanvas ? (p & 0xFF000000u) |
                                      Utility::mix_colors(p, g.colour, uint16_t(weight * 257))
                                : Utility::TransMix(g.colour & 0x00FFFFFFu, p, int(weight * 257));
            }
            // Has to follow the blending and come before the write, as it works from both the
            // blended row and the copy taken beforehand.
            if (maskBySelection)
                restore_frisket_mask(a->originH, a->originV, a->isCanvas, short(y), d.left, short(w), row.data(),
                                     untouched.data(), a->isCanvas ? Picture::kFrisketColourBlend : Picture::kFrisketFullBlend);
            if (!tile_store::put_row(a->database, y, d.left, w, row.data())) return false;
        }
    }
    // Also reached when no growth touched the area.
    return true;
}

} // namespace Zantiq::Orvella::Effects
