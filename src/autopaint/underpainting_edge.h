// The soft border an underpainting run ends with: a rectangle, an oval or a
// torn outline inset from the canvas edges becomes the selection, is
// feathered and inverted, and the border outside it is cleared.
#pragma once

#include <cstdint>
#include <vector>

#include "autopaint/underpainting_steps.h"
#include "picture/picture_forward.h"
#include "platform/classic/mac_types.h"

namespace Zantiq::Orvella::Effects {

// The generator of the torn outline: two 16-bit multiply-with-carry words,
// so one seed always gives the same tear.
class EdgeRandom {
public:
    // z takes the seed; w is 0 for a seed of 0 or more, all ones otherwise.
    void Reset(int64_t seed);
    // The next number in [0, 1], in steps of 1/65535.
    double Next();

    uint32_t z = 0;
    uint32_t w = 0;
};

// One outline point in canvas pixels.
struct EdgePoint {
    double x = 0;
    double y = 0;
    bool operator==(const EdgePoint& o) const { return x == o.x && y == o.y; }
};

// The edge width in pixels: `size` x 0.25 x the smaller side, rounded.
int UnderpaintingEdgeWidth(double size, int height, int width);
// The edge types.
enum : int { kEdgeNone = 0, kEdgeRectangle = 1, kEdgeOval = 2, kEdgeJagged = 3 };
// The largest feather radius of the edge, in pixels.
inline constexpr int kEdgeFeatherLimit = 181;

// Inserts `count` points between points[index] and points[index + 1], each
// displaced across the side by up to half of `amplitude` either way (the
// factors say which way is across); the numbers are drawn from the point
// nearest the far corner backwards.
void JagSegment(std::vector<EdgePoint>& points, int count, int index, int amplitude, int xFactor,
                int yFactor, EdgeRandom& random);
// The closed 45-point torn outline of `inset`: each corner, ten displaced
// points per side (left, bottom, right, top) and the closing corner.
std::vector<EdgePoint> JaggedOutline(const Rect& inset, int amplitude, EdgeRandom& random);
// Replaces the canvas's selection by the closed polygon (antialiased with
// 4 x 4 samples per pixel); false when the mask could not be written.
bool MakeOutlineSelection(Picture::canvas* c, const std::vector<EdgePoint>& points);

// The edge step the underpainting registers.
class UnderpaintingEdgeEffect final : public IUnderpaintingEdge {
public:
    // `keepSelection`: the canvas had a selection when the sequence was
    // prepared; the border then follows it, and it is back afterwards.
    void apply(IEffectArguments& args, const Rect& area, int type, double size, uint32_t seed,
               bool keepSelection) override;

    // The generator of the last torn edge (for tests).
    const EdgeRandom& random() const { return mRandom; }

private:
    EdgeRandom mRandom;
};

// Registers the edge step (start-up) and takes it away again.
void AttachUnderpaintingEdge();
void DetachUnderpaintingEdge();

} // namespace Zantiq::Orvella::Effects
