// The stroke's way into the engine: the first point, every further point and
// the end of a stroke. Each input point becomes one point per symmetry copy
// (copy 0 the point itself, then the mirror copies); every copy keeps its own
// tracking state (its last dab point, the distance still to go to its next
// dab, its velocity and resaturation) and hands its segments to the dab
// spacing of dab_output.h. All state lives here and is used on the thread
// that delivers the stroke's points.
#pragma once

#include "brush/engine/method_table.h"
#include "brush/engine/structured_clone.h"

#include <cstdint>
#include <memory>

#include "picture/picture_forward.h"
#include "platform/classic/mac_types.h"
#include "brush/engine/active_brush.h"
#include "brush/engine/brush_tracking.h"
#include "brush/engine/grain_source.h"

namespace Zantiq::Orvella::Brush {

class CDeformableBitmapBrush;
struct brush_engine;
struct EngineContext;

// Per-copy arrays have one entry per symmetry copy: entry 0 is the stroke
// itself, n mirror axes use 2n entries.
constexpr int kSymmetryCopies = 24;

// What the stroke code passes with each point.
struct StrokeParams {
    int32_t ox = 0, oy = 0;   // playback offset (16.16 pixels)
    int32_t px = 0, py = 0;   // replayed dab offset, in dab radii (16.16)
    uint32_t color = 0;       // the replayed dab colour
    int32_t* direc = nullptr; // receives the stroke direction (16.16 radians)
    bool playback = false;
    bool replaying = false;
    bool stroking_selections = false;
};

// Smooths tilt per copy: the raw value for the first 25 samples, then the
// mean of the last 25.
class PointSmoother {
public:
    static constexpr int kSamples = 25;
    virtual ~PointSmoother() = default;
    void Clear();
    double GetSmoothPointParam(double value);
    int count() const { return count_; }

private:
    double samples_[kSamples] = {};
    int count_ = 0;
};

// ---- the stroke's state
// What the stroke keeps for one symmetry copy from one point to the next.
struct stroke_copy_state {
    Zantiq::Orvella::Utility::BrushSavePnt last_point; // the copy's last dab point
    int32_t phase = 0;       // 16.16 distance to the next dab
    bool phase_init = false;
    int32_t last_v = 0;      // 16.16 length of the last segment
    double total_dist = 0.0; // pixels since the first point
    float resat = 0.0f;
    float resat_alpha = 0.0f;
    Zantiq::Orvella::Utility::BrushSavePnt last_brush_point;
    PointSmoother smoother;
    // The media tool's last point (with the playback offset) and the
    // tracking state pointing at it.
    Zantiq::Orvella::Utility::BrushSavePnt tool_point;
    BrushTrackingState tool_tracking;
    // A classic dab brush with the deformable flag: the bristle spine whose
    // tip each point of the copy is moved to; null otherwise.
    std::shared_ptr<CDeformableBitmapBrush> deformable;
};

// The stroke being drawn: its symmetry copies and the stroke-wide values.
// Written by the stroke entry points on the calling thread only.
struct stroke_context {
    // A stroke of `owner`, whose owner's current brush is `owners_brush`.
    stroke_context(brush_engine& owner, EngineContext& host_context, ActiveBrush& owners_brush)
        : engine(owner), host(host_context), owners_brush_(&owners_brush) {
        take_brush(owners_brush);
    }
    // Another stroke of the engine of `other`, painting with `brush`.
    stroke_context(const stroke_context& other, ActiveBrush& brush)
        : engine(other.engine), host(other.host), owners_brush_(other.owners_brush_) {
        take_brush(brush);
    }
    // The engine the stroke paints through and the program's context it
    // was handed: what the stroke's dabs, stores and media read and write.
    brush_engine& engine;
    EngineContext& host;
    stroke_copy_state copies[kSymmetryCopies];
    float direction = 100.0f; // radians in [0, 2 pi); 100 before the first segment
    int32_t pressure = 0;     // 16.16
    // Drawing the stroke preview (no picture is changed for good).
    bool preview = false;
    // What the media tools paint in this stroke: depth (the drawing picture
    // has depth and the brush draws depth) and colour.
    bool do_depth = false;
    bool do_color = true;
    // Stroke procedures a plug-in brush installs in place of the engine's
    // dabs (null: none).
    struct plugin_procs {
        void (*first_point)(Picture::picture* target, BrushTrackingState* state) = nullptr;
        void (*next_point)(BrushTrackingState* state) = nullptr;
        void (*end)() = nullptr;
    } plugin;
    // The paper grain the stroke paints with, taken at its start (and when
    // the paper is rebuilt between strokes); null: no grain.
    std::shared_ptr<const IGrainRows> grain;
    // The brush the stroke paints with, taken at its start; the dab path
    // reads the variant and its state here. `handed`: it is not the owner's
    // current brush (whose colour procedures the engine's slots hold).
    ActiveBrush* painting = nullptr;
    bool handed = false;
    const brush_def_record& brush() const { return painting->bdef; }
    brush_state_record& state() const { return painting->BSR; }
    void take_brush(ActiveBrush& b) {
        painting = &b;
        handed = &b != owners_brush_;
    }
    // The brush a dab's variability procedures are chosen for (null: the
    // owner's, the slots' own).
    const ActiveBrush* variability_brush() const { return handed ? painting : nullptr; }
    // A tracking state of the stroke at `point`.
    BrushTrackingState track(Zantiq::Orvella::Utility::BrushSavePnt* point, int32_t velocity = 0,
                             int32_t dir_x = 0, int32_t dir_y = 0) {
        return BrushTrackingState{point, velocity, dir_x, dir_y, painting, true, this};
    }
    // The procedures the stroke's dabs are stored with: the method binding
    // set_pen_type installs for the variant and the target (the store, tile,
    // span and warp procedures and the depth triple), handed from the stroke
    // entry through dab output to the store.
    method_binding binding;
    // The current brush of the engine's owner.
    const ActiveBrush& owners_brush() const { return *owners_brush_; }

private:
    ActiveBrush* owners_brush_;
};

// The current dab's 16.16 matrix.
using dab_matrix = int32_t[4];

// ---- entry points
// The largest distance of a stroke coordinate, and of a playback offset,
// from the origin: just under 16,384 pixels (16.16), beyond any document's
// side. Points and offsets are held within it where they enter (the entry
// points below, and script playback), so that a coordinate and an offset,
// or two coordinates, always differ by less than 2^31.
constexpr int32_t kMostStrokeCoordinate = (int32_t(1) << 30) - 1;
constexpr int32_t bound_stroke_coordinate(int64_t value) {
    return value > kMostStrokeCoordinate    ? kMostStrokeCoordinate
           : value < -kMostStrokeCoordinate ? -kMostStrokeCoordinate
                                            : int32_t(value);
}

// The points of `stroke`, which paints with its brush from the first point
// to its end (the program's stroke driver hands the stroke the brush owner
// started), with `mirror_count` axes at `mirror_angles` (radians, each less
// `angle_offset`) through `centre` (pixels); at most 12 axes. The point and
// the playback offsets are first held within kMostStrokeCoordinate. Each of
// these calls binds its stroke for the brush suite (SuiteBinding) while it
// runs: the plug-in procedures it calls work with this stroke.
void BrushEngine_brush_first_point(stroke_context& stroke,
                                   Zantiq::Orvella::Utility::BrushSavePnt* point,
                                   StrokeParams& params, StructuredCloneParams& clone, bool option,
                                   int mirror_count, const double* mirror_angles,
                                   double angle_offset, const double* centre);
void BrushEngine_brush_next_point(stroke_context& stroke,
                                  Zantiq::Orvella::Utility::BrushSavePnt* point,
                                  StrokeParams& params, StructuredCloneParams& clone, bool option,
                                  int mirror_count, const double* mirror_angles,
                                  double angle_offset, const double* centre);
// The end of `stroke`: classic dabs dry the markers; media tools end the
// stroke of each copy and report what they changed.
void BrushEngine_brush_draw_end(stroke_context& stroke, int mirror_count);
// The same for one copy of the engine's stroke.
void brush_first_point(stroke_context& stroke, int copy,
                       Zantiq::Orvella::Utility::BrushSavePnt* point, StrokeParams& params,
                       StructuredCloneParams& clone, bool option);
void brush_next_point(stroke_context& stroke, int copy,
                      Zantiq::Orvella::Utility::BrushSavePnt* point, StrokeParams& params,
                      StructuredCloneParams& clone, bool option);
// The stroke's brush state fields that hold for a whole stroke (selection
// mode, depth controls, paper colour, clone sampling, smoothing).
void set_stroke_state(const stroke_context& stroke);
// Dries the marker paint of the drawing picture after a marker stroke.
void EndStroke(const stroke_context& stroke);

// The engine's stroke paints a stroke preview (its `preview` flag); a
// handed stroke of the engine reads the flag of the engine's own stroke.
bool GetDoingStrokePreview(const brush_engine& engine);

// Reflects the pixel point (x + dx, y + dy) across the line through `centre`
// along (-sin a, cos a) for `angle` a (radians; 0 is the vertical line, which
// mirrors x and keeps y) and writes the result less (dx, dy) back into x and y.
void mirror_point(double& x, double& y, double dx, double dy, double angle, const double* centre);

} // namespace Zantiq::Orvella::Brush
