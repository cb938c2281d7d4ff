// Liquid ink: a layer's ink kept as two fields, an ink height per pixel
// (float, -0.5 no ink) and an ink colour per pixel (0xFF000000 no colour),
// changed by metaballs, soft discs whose weight falls smoothly from the
// centre to an outer radius. A liquid_ink_fields works on the two fields of
// one layer (its own, or a liquid-ink layer's height and colour planes);
// brushes turn dabs and path segments into metaballs with RenderLiquidInk and
// RenderLiquidInkVector.
//
// Worker threads may apply metaballs to one layer at the same time (a
// bristle brush renders its bristles in parallel): every field update is an
// atomic read-modify-write of its pixel, so overlapping metaballs lose no
// update, and each worker draws from its own random stream. Tiles are made
// resident (and saved for undo) beforehand by PretouchTiles on the calling
// thread; the field operations themselves load nothing in parallel.
#pragma once

#include <cstdint>

#include "brush/engine/brush_forward.h"
#include "brush/engine/brush_tracking.h"
#include "brush/media/aa_line.h"
#include "brushdef/brushdef_forward.h"
#include "picture/picture_forward.h"
#include "platform/classic/mac_types.h"
#include "platform/core/registered.h"
#include "utility/utility_forward.h"

namespace Zantiq::Orvella::RIP {
class IPictureDatabase;
} // namespace Zantiq::Orvella::RIP

namespace Zantiq::Orvella::Brush {

// The liquid-ink settings of a brush variant, as the metaballs use them.
struct liquid_ink_settings {
    int type = 1; // 1 ink and colour ... 9 presoftened ink and colour (kLiquidInk*)
    float smoothness = 0.5f;
    float volume = 1.0f;
    float min_volume = 0.0f;
    float random_volume = 0.0f;
    float random_size = 0.0f;
    float bristle_fraction = 0.0f;
    float advance = 0.25f;
    bool clone_sample = false;
    int16_t volume_animator = 1; // 1 none
    float direction_volume = 0.0f;
    bool volume_invert = false;
    bool volume_audio = false; // the volume follows the sound level when the point has one
};
// The settings of a variant. The render calls read those of the brush they
// are handed at every call, so a changed variant or slider is met at the next
// dab.
liquid_ink_settings liquid_ink_settings_of(const BrushDef::BrushDefinition& b);

// The radius of the metaballs a path lays for a bristle or particle of
// `size_factor` on a brush of `scale` (the bristles' feature size):
// "bristle-fraction" of the scale, 0.0129852 of it when the fraction is 0,
// never below 0.01 pixels.
float liquid_ink_path_radius(const liquid_ink_settings& s, float size_factor, float scale);

enum : int {
    kLiquidInkPlusColor = 1,
    kLiquidInkOnly = 2,
    kLiquidColorOnly = 3,
    kLiquidSoftenInkPlusColor = 4,
    kLiquidSoftenInkOnly = 5,
    kLiquidSoftenColorOnly = 6,
    kLiquidResist = 7,
    kLiquidErase = 8,
    kLiquidPresoftenedInkPlusColor = 9,
};

// One soft disc of ink. Set x, y, radius, smoothness, volume and resist;
// Synchronize fills in the rest.
struct metaball {
    float x = 0, y = 0;
    float radius = 0;
    float smoothness = 0; // width of the soft rim as a fraction of the radius
    float volume = 0;
    bool resist = false; // height subtracted, softening inverted, no colour
    // The selection mode of the stroke laying the metaball (the brush
    // state's span_mode): 1 ignores the selection row, 3 inverts it.
    int16_t span_mode = 1;
    float left = 0, top = 0, right = 0, bottom = 0;
    float inner_radius = 0, outer_radius = 0;
    float inner_radius_sq = 0, outer_radius_sq = 0;
    float falloff_scale = 0;
    Rect bounds = {0, 0, 0, 0};
    Rect clip = {0, 0, 0, 0};
};

// The path of one bristle or particle between calls: the previous point's
// x, y, pressure, tilt, bearing and wheel (pixels and fractions) and the
// distance still to travel before the next metaball.
struct TVectorizationState {
    float x = 0, y = 0, pressure = 0, tilt = 0, bearing = 0, wheel = 0;
    float distance = 0;
};

// 16-bit floor and ceiling of a float (limited to the 16-bit range).
int16_t TrueFloor(float v);
int16_t TrueCeiling(float v);

// The empty result rectangle of the render calls: inverted, so that any
// union with it is the other rectangle.
constexpr Rect kLiquidInkNoRect = {32767, 32767, -32768, -32768};

class liquid_ink_fields {
public:
    // The two fields over the layer's area, filled with "no ink".
    explicit liquid_ink_fields(Zantiq::Orvella::Picture::picture* layer);
    // Works on fields the layer owns (not disposed of here); the owner may
    // point height_db and color_db elsewhere before each use.
    liquid_ink_fields(Zantiq::Orvella::Picture::picture* layer, Zantiq::Orvella::RIP::IPictureDatabase* height, Zantiq::Orvella::RIP::IPictureDatabase* color);
    ~liquid_ink_fields();
    liquid_ink_fields(const liquid_ink_fields&) = delete;
    liquid_ink_fields& operator=(const liquid_ink_fields&) = delete;
    bool valid() const;

    void Synchronize(metaball* m) const;
    // height += weight x volume (minus for a resist metaball)
    void AddHeightMetaball(metaball* m);
    // height pulled toward -0.5 by weight x volume
    void AddEraseMetaball(metaball* m);
    // colour mixed toward `color` by weight x strength, four pixels at a
    // time where the stroke's `processor` flags allow SSE2; nothing for resist
    void AddColorMetaball(const Zantiq::Orvella::Brush::processor_options& processor, metaball* m,
                          unsigned color, float strength);
    // height moved toward a softened copy of itself by the weight
    void AddSoftenMetaball(metaball* m, float soften_radius);
    // colour moved toward a softened copy by weight x strength
    void AddColorSoftenMetaball(metaball* m, float soften_radius, float strength);

    // The per-row forms of the five operations, over `count` words of a row
    // run in place (within one tile): the first pixel's position `x`, the step
    // between pixels and the row's position `y` (integer positions for the
    // height forms, pixel centres for the colour forms), the softened copy of
    // the run (soften forms) and the canvas pixels under it whose top bytes
    // weight the changes by the stroke's selection mode (null: no selection).
    static void AddHeightMetaballVector(const metaball* m, float x, float step, float y, int count,
                                        uint32_t* heights, const uint32_t* selection);
    static void AddEraseMetaballVector(const metaball* m, float x, float step, float y, int count,
                                       uint32_t* heights, const uint32_t* selection);
    static void AddColorMetaballVector(const metaball* m, unsigned color, float strength, float x, float step,
                                       float y, int count, uint32_t* colors, const uint32_t* selection);
    // Four pixels at a time (no selection): the weights in single precision,
    // rounded to nearest, and only 0xFF000000 taken as a pixel without colour.
    static void AddColorMetaballVector_SSE2(const metaball* m, unsigned color, float strength, float x,
                                            float step, float y, int count, uint32_t* colors);
    static void AddSoftenMetaballVector(const metaball* m, float x, float step, float y, int count,
                                        uint32_t* heights, const float* softened, const uint32_t* selection);
    static void AddColorSoftenMetaballVector(const metaball* m, float strength, float x, float step, float y,
                                             int count, uint32_t* colors, const uint32_t* softened,
                                             const uint32_t* selection);

    // Make resident (and save for undo) the tiles of one dab, of the
    // segments of one stroke sample (each record from a previous to a
    // current position) grown by the metaball reach, or of a rectangle.
    // The reach grows by the smoothness of variant `brush`.
    void PretouchTiles(const BrushDef::BrushDefinition& brush, float x, float y, float radius);
    void PretouchTiles(const BrushDef::BrushDefinition& brush, const TSpeckleDef& def, float radius);
    void PretouchTiles(const Rect& r);

    // One dab of `brush` (its variant's liquid-ink settings, its state's
    // selection mode): metaballs by the liquid-ink type at (x, y) and each
    // wrap-around copy. `r` covers them; kLiquidInkNoRect for a type outside 1 to 9.
    // `engine`: the engine whose stroke paints (its processor flags).
    void RenderLiquidInk(Zantiq::Orvella::Brush::brush_engine& engine,
                         const Zantiq::Orvella::Brush::ActiveBrush& brush, float x, float y,
                         float radius, unsigned color, float amount, Rect& r);
    // One path segment of `brush` (as a dab's, with its state's opacity),
    // from the state's point to the tracked point:
    // evenly spaced metaballs (the spacing carried in the state from call
    // to call), at most 10,001 per call; a segment longer than that many
    // steps leaves its end bare and the next segment starts afresh, never
    // going back over this one. (x, y) is the sample position for
    // clone colours; the factors scale volume and size. `random` is the
    // caller's stream (one per worker or bristle); null draws from the
    // engine's shared stream under the lock of the engine whose stroke
    // filled `tracking`. `engine`: the engine whose stroke paints (its
    // processor flags, the volume expression's speed slew and smooth jitter).
    void RenderLiquidInkVector(Zantiq::Orvella::Brush::brush_engine& engine,
                               const Zantiq::Orvella::Brush::ActiveBrush& brush,
                               TVectorizationState* state,
                               Zantiq::Orvella::Brush::BrushTrackingState* tracking, float x,
                               float y, float volume_factor, float size_factor, float scale,
                               unsigned color, Rect& r,
                               Zantiq::Orvella::Utility::CRandom* random = nullptr);

    // The soften buffer's usual size in elements; a metaball whose block
    // needs more is softened whole in a larger buffer of its thread.
    static constexpr int kSoftenBufSize = 30000;

    Zantiq::Orvella::Picture::picture* layer = nullptr;
    Zantiq::Orvella::Picture::canvas* target_canvas = nullptr; // whose selection and undo apply; set by the owner
    Zantiq::Orvella::RIP::IPictureDatabase* height_db = nullptr;
    Zantiq::Orvella::RIP::IPictureDatabase* color_db = nullptr;

private:
    bool owns_planes_ = true;
    // Walks the clipped bounds in row runs that lie within one tile of `db`:
    // run(words, x, y, count, first column, selection row).
    template <class Run>
    void each_run(metaball* m, bool centres, Zantiq::Orvella::RIP::IPictureDatabase* db, Run run);
    // Softens the block of `db` under the clipped bounds with `radius` (cells
    // that cannot be had read as `missing`), then walks its runs:
    // add(words, x, y, count, the run's softened samples, selection row).
    template <class Layer, class Sample, class Add>
    void each_softened_run(metaball* m, bool centres, Zantiq::Orvella::RIP::IPictureDatabase* db,
                           uint32_t missing, float radius, Add add);
    // The area a metaball of the type changes: its bounds, grown for types
    // that lay colour.
    Rect reach(const metaball& m, int type) const;
    void apply(const Zantiq::Orvella::Brush::processor_options& processor, int type, metaball* m,
               unsigned color, float strength, float soften_height, float soften_color,
               float soften_strength);
    // Applies the metaball at (x, y) and at each wrap-around copy of a
    // pattern target, adding the areas they change to `r` (its first
    // area when `first`).
    void apply_with_copies(const Zantiq::Orvella::Brush::processor_options& processor, int type,
                           metaball* m, float x, float y, unsigned color, float strength,
                           float soften_height, float soften_color, float soften_strength, Rect& r,
                           bool& first);
};

// Where the ink fields of a picture and the undo copies of its fields live:
// the wet-media area registers its own over its liquid-ink layers. The
// headless default has no ink layers and saves no ink for undo.
struct liquid_ink_undo_planes {
    Zantiq::Orvella::RIP::IPictureDatabase* height = nullptr;
    Zantiq::Orvella::RIP::IPictureDatabase* color = nullptr;
};
class ILiquidInkLayers {
public:
    virtual ~ILiquidInkLayers() = default;
    virtual liquid_ink_fields* ink_layer(Zantiq::Orvella::Picture::picture*) { return nullptr; }
    // The fields' databases of the canvas's latest undo entry (null: that
    // field is not saved).
    virtual liquid_ink_undo_planes latest_undo(Zantiq::Orvella::Picture::canvas*) { return {}; }
};
using LiquidInkLayers = Registered<ILiquidInkLayers>;

} // namespace Zantiq::Orvella::Brush
