// The tessellation panel of Make Mosaic: the sites of the current
// tessellation inside its enclosing triangle, the automatic point layouts,
// the points a stroke places, the tile kind and point layout its lists choose.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "effects/esoterica/tess_cells.h"
#include "effects/esoterica/tess_subdivision.h"

namespace Zantiq::Orvella::Effects::Tessellation {

// The panel's point layouts.
inline constexpr short kTessEvenLayout = 0;
inline constexpr short kTessRandomLayout = 1;
inline constexpr short kTessLuminanceLayout = 2;
inline constexpr short kTessInvertedLuminanceLayout = 3;

// The seed the shared generator takes when a tessellation starts, so that
// its automatic layouts repeat.
inline constexpr int kTessRandomSeed = 0x1234567;
// The event modifier that makes a stroke place offset pairs.
inline constexpr uint16_t kTessCommandModifier = 0x0100;

// The names the panel's lists are bound by.
inline constexpr std::string_view kTessTileListName = "esoterica-mt-tess-combo-box-tile";
inline constexpr std::string_view kTessSpaceListName = "esoterica-mt-tess-combo-box-space";

// A 16.16 picture or window point.
struct TessFixedPoint {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const TessFixedPoint&) const = default;
};

// One sample of a stroke: its window position and its picture position (both
// 16.16) and its time stamp in ticks.
struct TessStrokeSample {
    TessFixedPoint window;
    TessFixedPoint picture;
    int32_t time = 0;
};

// The clone source's pixel (0x00RRGGBB) sampled bilinearly at a 16.16
// picture position; empty when there is no clone source.
using TessCloneSampler = std::function<uint32_t(int32_t x, int32_t y)>;

class TessellationPanel {
public:
    // Starts a tessellation on a canvas of width by height pixels: kind and
    // layout 0, no points, the enclosing triangle, the shared generator
    // seeded. The panel has no subdivision when its records run out.
    void init_data(int width, int height);
    // Throws the sites away and builds the enclosing triangle again; the
    // kind, the layout and the generator are kept.
    void on_clear_button();
    // Adds points by the current layout; returns how many were inserted.
    int on_add_points_button(const TessCloneSampler& clone);
    // A list's new selection: the tile kind or the point layout. Returns
    // whether the overlay changed.
    bool onComboBoxChanged(int index, std::string_view list);

    // Inserts one site; counts it when it goes in.
    bool insert_point(TessPoint p);
    // Inserts the points strokes have listed, in order, and empties the list;
    // returns how many went in.
    int insert_pending_points();

    // A stroke: its first sample with the event's modifiers, each later
    // sample (false when it is skipped as too close), and its end.
    void stroke_begin(const TessStrokeSample& sample, uint16_t modifiers);
    bool stroke_sample(const TessStrokeSample& sample);
    void stroke_end();

    void tess_first_point(TessFixedPoint p);
    void tess_next_point(TessFixedPoint p);
    // dx, dy: the stroke's unit direction in 2.30.
    void tess_output_point(TessFixedPoint p, int32_t dx, int32_t dy);

    int point_count() const { return fPointCount; }
    short tile_kind() const { return fTileKind; }
    short point_layout() const { return fPointLayout; }
    int width() const { return fWidth; }
    int height() const { return fHeight; }
    TessSubdivision* subdivision() { return fSubdivision.get(); }
    // The corners of the enclosing triangle.
    const TessPoint* enclosing_triangle() const { return fCorners; }
    // Picture points waiting to be inserted, and the 16.16 picture points
    // drawn as ink while the stroke runs.
    const std::vector<TessPoint>& points_to_add() const { return fPointsToAdd; }
    const std::vector<TessFixedPoint>& ink_points() const { return fInk; }
    void clear_ink() { fInk.clear(); }
    // Limits the records of the next subdivision made (tests of running out).
    void limit_records(int records) { fRecordLimit = records; }

private:
    void tess_build_enclosing_triangle();
    void tess_output_point_inner(TessFixedPoint p);
    bool tess_inside_enclosing(TessPoint p) const;
    int tess_spaced_layout(const TessCloneSampler& clone);

    int fWidth = 0;
    int fHeight = 0;
    int fPointCount = 0;
    short fTileKind = kTessCentroidCells;
    short fPointLayout = kTessEvenLayout;
    std::unique_ptr<TessSubdivision> fSubdivision;
    TessPoint fCorners[3];
    int fRecordLimit = -1;

    uint16_t fStrokeModifiers = 0;
    int16_t fStrokePointsSeen = 0;
    int32_t fLastSampleTime = 0;
    TessFixedPoint fStrokeRing[4];
    int fRingNext = 0;
    TessFixedPoint fLastWindowPoint;
    int32_t fPairWidth = 4 << 16;
    int32_t fPointSpacing = 5 << 16;
    TessFixedPoint fStrokePosition;
    bool fSpacingStarted = false;
    int32_t fDistanceToNext = 0;

    std::vector<TessPoint> fPointsToAdd;
    std::vector<TessFixedPoint> fInk;
};

} // namespace Zantiq::Orvella::Effects::Tessellation
