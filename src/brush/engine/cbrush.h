// The base of the media tools that paint without pens (bristle, spatter,
// airbrush, rendered, palette knife, spray, blend, digital oil, particles):
// the record they share, their stroke pointers and the helpers they have in
// common (noise, weight profiles, tracking conversion, the repeats of a
// pattern, redraw requests); the colour lookups in the gradient ramp and the
// clone source, and one colour's variability.
#pragma once

#include "brush/engine/rand_table.h"

#include <cstdint>
#include <vector>

#include "brush/engine/active_brush.h"
#include "brush/engine/brush_mix.h"
#include "brush/engine/brush_tracking.h"
#include "picture/picture_forward.h"
#include "utility/pixel.h"
#include "utility/random.h"
#include "utility/rects.h"

struct mask_entry;

namespace Zantiq::Orvella::Brush {

class CWeightsGrid;
struct StructuredCloneParams;
struct speckle_set;
struct stroke_context;

// The kind of a tool instance, 0..34; each serves one media dab type.
using CBrushType = uint8_t;
constexpr int kBrushTypeCount = 35;
// Painting-thread slots of the registry.
constexpr int kBrushThreadSlots = 24;

class CBrush;

// The record every tool instance shares.
class CBrushGlobals {
public:
    CBrushGlobals() { Init(); }
    ~CBrushGlobals();
    CBrushGlobals(const CBrushGlobals&) = delete;
    CBrushGlobals& operator=(const CBrushGlobals&) = delete;

    // Colour 0, a new generator, no tool selected in any slot.
    void Init();

    uint32_t color = 0;           // the current foreground colour
    Zantiq::Orvella::Utility::CRandom* random = nullptr; // owned
    CBrush* brushes[kBrushThreadSlots] = {}; // the tool selected for each symmetry copy
    // The tools of every slot whose Reset does something (KeepsRandomState),
    // in slot and kind order: those a stroke's start reseeds.
    std::vector<CBrush*> seeded_tools;
    // The point set of the engine the tools are made for, which the bristle
    // family lays its bristles out from when it is made (null: none).
    const speckle_set* speckles = nullptr;
};

// One sample of a stroke in the units the tools paint with.
struct CStrokeData {
    float x = 0, y = 0;       // pixels
    float pressure = 0;       // 0..1
    float pressure_cubed = 0;
    float bearing = 0;        // radians
    float tilt = 0;           // radians
    float wheel = 0;
    float rotation = 0;       // radians
};

// Where a tool's stroke paints and what it reports back.
struct PaintVectorArgs {
    const void* stroke_params = nullptr;
    const StructuredCloneParams* clone_params = nullptr;
    int* out_first = nullptr;
    int* out_second = nullptr;
    // A further point's segment, for tools that lay dabs along it with the
    // engine's spacing: its length (16.16), which such a tool lowers by
    // what it consumed, null at a first point; the unit direction and the
    // pen values' changes per unit of length (16.16).
    int* remaining = nullptr;
    int dir_x = 0, dir_y = 0;
    int d_pressure = 0, d_velocity = 0, d_tilt = 0, d_bearing = 0, d_wheel = 0, d_rotation = 0;
};

class CBrush : public Zantiq::Orvella::Utility::IRandomInitializer {
public:
    CBrush(CBrushType type, CBrushGlobals* globals);
    ~CBrush() override = default;

    // Prepares the tool of `engine` for `brush`, which it paints with from
    // then on (until a stroke hands it the stroke's brush); non-zero stops a
    // set-up of all tools.
    int SetUp(brush_engine& engine, ActiveBrush& brush) {
        tool_engine_ = &engine;
        tool_brush_ = &brush;
        return SetUpTool();
    }
    // Starts the tool's part of `stroke`: the tool paints with the stroke's
    // brush through the stroke's engine and keeps the stroke's target
    // picture, its canvas and the canvas's mask.
    void SetUpStroke(stroke_context& stroke, Zantiq::Orvella::Picture::picture* target, Zantiq::Orvella::Picture::canvas* target_canvas, mask_entry* mask);
    // The feature size of variant `brush`; both further arguments are not
    // used.
    virtual float SetUpFeature(const brush_def_record& brush, float, float);
    virtual void PaintVector(int sample, BrushTrackingState* previous, BrushTrackingState* current,
                             bool first, BlendMode mode, bool last, BrushTrackingState* extra,
                             PaintVectorArgs& args) = 0;
    virtual void EndStroke(Zantiq::Orvella::Utility::CRect& changed) = 0;
    virtual CPixel GetColor() = 0;
    virtual void SetColor(CPixel color) = 0;
    virtual void DoSetUp() {}
    // What the tool carries from one stroke to the next goes back to where a
    // new program starts it (a recording starts, a script's seed is played).
    virtual void RestartRunningState() {}
    // Whether Reset changes anything: a stroke's start reseeds only the
    // tools that keep random state of their own. A tool whose Reset does
    // nothing says so.
    virtual bool KeepsRandomState() const { return true; }
    virtual void ComputeBristles(BrushTrackingState*, BrushTrackingState*, bool) {}

    // A sample converted to pixels, radians and fractions; the view's
    // rotation is taken out of the bearing and the rotation. Nothing when
    // `state` is null.
    void ConvertTrackingState(const BrushTrackingState* state, CStrokeData* out) const;
    // Asks the program to redraw `area` and marks the canvas changed; an
    // empty rectangle does nothing.
    void Update(Zantiq::Orvella::Utility::CRect& area, bool flag);

    // The next place a dab is repeated at on a pattern picture: call with
    // index 0 and the dab's position until false. False at once for a
    // picture that is not a pattern of type 1 to 3.
    static bool NextWrapAroundAlias(short& index, float& x, float& y, Zantiq::Orvella::Picture::picture* target);
    // Noise of strength `strength` at (x, y, z): random values drawn from
    // `random` (the tools' shared generator, tools_random) at scale above
    // 0.99, else gradient noise at (x, y) x scale. Strength 0.001 or below
    // gives 0 and draws nothing.
    static void GetNoise(Zantiq::Orvella::Utility::CRandom& random, float x, float y, float& out,
                         float z, float scale, float strength);
    static void GetNoise(Zantiq::Orvella::Utility::CRandom& random, float x, float y, float& out1,
                         float& out2, float z, float scale, float strength);
    // A clumpiness setting 0..1 as a noise frequency.
    static float GetNoiseScale(float clumpiness);
    // The weight of profile `profile` at distance x (0 centre, 1 edge).
    static float GetWeightFromProfile(int profile, float x);

    // The brush the tool paints with: the brush handed to SetUp, or the
    // brush of the stroke SetUpStroke started; its variant and state record.
    ActiveBrush& painting() const { return *tool_brush_; }
    const brush_def_record& brush() const { return tool_brush_->bdef; }
    brush_state_record& brush_state() const { return tool_brush_->BSR; }
    // The stroke SetUpStroke started; only while painting it.
    stroke_context& stroke() const { return *tool_stroke_; }
    // The engine the tool was set up in (SetUp, or the stroke's).
    brush_engine& tool_engine() const { return *tool_engine_; }

    CBrushType type;
    CBrushGlobals* globals;
    Zantiq::Orvella::Picture::picture* target = nullptr;
    Zantiq::Orvella::Picture::canvas* target_canvas = nullptr;
    mask_entry* mask = nullptr;
    Zantiq::Orvella::Picture::picture* ink_layer = nullptr;
    float noise_time = 0.0f; // advanced by the particle tools as they paint

protected:
    // What SetUp and SetUpStroke do for the tool, with brush() set.
    virtual int SetUpTool() = 0;
    virtual void SetUpToolStroke(Zantiq::Orvella::Picture::picture* target, Zantiq::Orvella::Picture::canvas* target_canvas, mask_entry* mask) = 0;

private:
    ActiveBrush* tool_brush_ = nullptr;
    stroke_context* tool_stroke_ = nullptr;
    brush_engine* tool_engine_ = nullptr;
};

// The gradient ramp's pixel at t (0..1, clamped); black without a ramp.
uint32_t GradientLookup(float t);
// The clone source's pixel at fractions v of its height and h of its width;
// 0 when there is no clone source. The three-argument form samples the
// source's mip levels at `level` when it has them.
uint32_t PatternLookup(float v, float h);
uint32_t PatternLookup(float v, float h, float level);
// One colour after the variant's colour variability, as an RGB pixel.
uint32_t GetRandomHSVColor(unsigned hsv, BrushTrackingState* state);
uint32_t GetRandomRGBColor(unsigned rgb, BrushTrackingState* state);
// The same with no tracked point, after the variability of `brush` (a tool's
// load of its bristles), asked for the tool's engine `engine` (its slots,
// smooth jitter and colours): the colour the form above gives with no state
// when `brush` is that engine's owner's current one.
uint32_t GetRandomRGBColor(unsigned rgb, brush_engine& engine, const ActiveBrush& brush);

// 65,536 values strictly between -0.5 and 0.5, made when the program is
// loaded.

// The engine start-up's call that readies `engine`'s weights grid of the
// deformable bristle media (brush/particles/deformable/weights_grid.h).
void InitDeformableMediaWeights(brush_engine& engine);

} // namespace Zantiq::Orvella::Brush
