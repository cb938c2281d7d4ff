// Growth through the effects framework, under the name "Growth": branching
// growths in their colours drawn on the target, radial (each branch point
// spreading its children over its sector onto the next of a set of rings)
// or fractal (each branch forking in two), with jitter from the program's
// random stream. The record holds every growth drawn while its dialog is
// open, so that each preview draws them all from the saved pixels and Cancel
// takes them all back; a run records them all as the line "growth" (token
// 363). Its declaration (esoterica/growth_declaration.cpp) makes the line,
// its registration and its menu item.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "effects/effect_declaration.h"
#include "imaging/line_rendering.h"

namespace Zantiq::Orvella::Effects {

inline constexpr const char* kGrowthName = "Growth";
// The undo entry's operation code.
inline constexpr short kGrowthUndoCode = 147;
inline constexpr short kGrowthToken = 363;

// The range of each shape setting, ends included, which the check of a
// growth's settings (in floats), the line's fields and the dialog's sliders
// share.
inline constexpr Script::FieldRange kGrowthFlatness{0, 1.5}, kGrowthThinout{0, 1.5},
    kGrowthRandom{0, 1}, kGrowthThickness{0, 0.33}, kGrowthBranches{1, 20}, kGrowthLevels{1, 11},
    kGrowthFork{0, 3.1}, kGrowthForkRatio{0, 1.5};

// The slider values, each with its accepted range (bounds included).
struct GrowthSettings {
    float flatness = 0.75f;  // 0 to 1.5: each level's ring distance or length over the last
    float thinout = 0.75f;   // 0 to 1.5: each level's half-width over the last
    float random = 0.5f;     // 0 to 1: angular jitter, a share of the sector or fork angle
    float thickness = 0.06f; // 0 to 0.33: the first half-width as a share of the size
    float branch = 3.0f;     // 1 to 20: branches at the centre (rounded)
    float maxLevel = 8.0f;   // 1 to 11: levels (rounded)
    float fork = 1.0f;       // 0 to 3.1: the first fork angle, radians
    float forkRatio = 1.0f;  // 0 to 1.5: each fork angle over the last
    bool hardEdges = true;
    bool fractal = true; // forks when true, rings when false
};
bool growth_settings_valid(const GrowthSettings& s);

// One line of a growth: 16.16 target pixels and half-widths.
struct GrowthSegment {
    Imaging::FixedPoint from, to;
    int32_t fromHalfWidth = 0, toHalfWidth = 0;
};

// The walk of one growth: the settings in 16.16, the levels' branch counts
// and the distances that follow from the size.
class GrowthTree {
public:
    explicit GrowthTree(const GrowthSettings& s);
    // The growth's radius (16.16); the first ring distance (or segment
    // length) and half-width follow, the ring distances of all levels adding
    // up to the size.
    void setSize(int32_t size);
    int32_t initialRingDistance() const { return mRingDistance; }
    int32_t initialHalfWidth() const { return mHalfWidth; }
    int levels() const { return mLevels; }
    // Every line of the growth around `centre`, in drawing order, the
    // random numbers drawn from the program's stream one per branch.
    std::vector<GrowthSegment> walk(Imaging::FixedPoint centre) const;

private:
    int32_t jitter(int32_t width) const;
    void branchRadial(Imaging::FixedPoint root, Imaging::FixedPoint from, int level, int32_t a0, int32_t a1,
                      int32_t radius, int32_t halfWidth, int32_t ring, std::vector<GrowthSegment>& out) const;
    void branchFork(Imaging::FixedPoint from, int depth, int32_t angle, int32_t spread, int32_t halfWidth,
                    int32_t length, std::vector<GrowthSegment>& out) const;

    int32_t mRandom, mFlatness, mThinout, mThickness, mForkRatio, mFork;
    bool mFractal;
    int mLevels;
    std::array<int16_t, 14> mBranches{3, 3, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
    int32_t mSize = 200 << 16;
    int32_t mRingDistance = 48 << 16;
    int32_t mHalfWidth = 8 << 16;
};

// One growth drawn: where (target coordinates, 16.16), how big, the stream's
// state it began with, its settings and its colour.
struct Growth {
    Imaging::FixedPoint centre;
    int32_t size = 0;
    int32_t seed = 1;
    GrowthSettings settings;
    uint32_t colour = 0;
};

// The lines of a growth inside `area`, in its colour over white with their
// coverage in the top byte (0 to 255), row after row over `drawn` (the part
// of `area` they may reach); false when they miss it. The program's random
// stream ends where the walk left it.
bool growth_coverage(const Growth& g, const Rect& area, Rect& drawn, std::vector<uint32_t>& coverage);

struct GrowthArguments : TypedEffectArguments<GrowthArguments> {
    std::vector<Growth> growths;
};

class GrowthEffect : public Effect {
public:
    // Draws every growth of the record in order inside `rect`, through the
    // selection when `maskBySelection`; false (nothing to keep) without one.
    bool execute(IEffectArguments* args, Rect* rect, bool plainArea, bool maskBySelection, bool dialogFlag) override;
    // The "growth" line of every growth of the record.
    bool record(IEffectArguments* args) override;
    bool acceptsArguments(const IEffectArguments* args) override;
};

// One growth as the line "growth" holds it: 16.16 place and size, the
// switches as 0 or 1.
struct GrowthLineItem {
    int32_t x = 0, y = 0, size = 0, seed = 1;
    uint32_t colour = 0;
    float flatness = 0, thinout = 0, random = 0, thickness = 0, branch = 1, maxLevel = 1, fork = 0, forkRatio = 0;
    int16_t hardEdges = 0, fractal = 0;
};

// The values of a "growth" line: its count and each growth in order. The
// effect's record holds growths, not its line; the declaration is made over
// the line.
struct GrowthLine {
    int16_t count = 0;
    std::vector<GrowthLineItem> growths;
};

template <> const EffectDeclaration<GrowthLine>& declaration<GrowthLine>();
extern template class EffectDeclaration<GrowthLine>;

// Writes the "growth" token of the record's growths into every running
// recording (nothing when it holds none).
void rec_growth(const GrowthArguments& args);

} // namespace Zantiq::Orvella::Effects
