// What the per-dab dynamics read beyond the brush definition: a few host
// values of the running stroke and the host procedures they sample through.
// Every brush setting (expressions, jitter, colour variability, the paint
// well) is read from the one definition record, the variant the stroke was
// handed, so that a variant setting reaches the stroke road and the dynamics
// alike.
#pragma once

#include <cstdint>

#include "brush/engine/brush_host.h"
#include "brush/engine/engine_context.h"
#include "picture/picture_forward.h"
#include "platform/core/registered.h"

namespace Zantiq::Orvella::Brush {

// The input a property follows (stored as one signed byte per property).
enum BrushAnimators : int {
    kAnimatorNone = 1,
    kAnimatorVelocity = 2,
    kAnimatorAngle = 3,
    kAnimatorPressure = 4,
    kAnimatorWheel = 5,
    kAnimatorTilt = 6,
    kAnimatorBearing = 7,
    kAnimatorRotation = 8,
    kAnimatorClone = 9,
    kAnimatorRandom = 10,
    kAnimatorSequential = 11,
};

// How angles become fractions: the expression's direction (0), half a turn
// (1), a full turn (2), a full turn relative to the canvas view (3).
enum BrushAngleTreatment : int {
    kAnglePlain = 0,
    kAngleHalfTurn = 1,
    kAngleFullTurn = 2,
    kAngleViewRelative = 3,
};

// The property asking for a fraction; selects its audio and jitter rules.
enum BrushController : int {
    kControllerPlain = 1,
    kControllerSize = 2,
    kControllerAngle = 3,
    kControllerFeatureSize = 4,
    kControllerFlow = 5,
    kControllerStrokeJitter = 6,
    kControllerOpacity = 7,
    kControllerGrain = 8,
    kControllerColor = 9,
    kControllerBleed = 10,
    kControllerResaturation = 11,
    kControllerDepth = 12,
    kControllerRank1 = 13,
    kControllerRank2 = 14,
    kControllerRank3 = 15,
    kControllerVolume = 16,
    kControllerParticleWindStrength = 17,
    kControllerParticleWindDirection = 18,
    kControllerParticleGlobalNoise = 19,
    kControllerParticleLocalNoise = 20,
    kControllerParticleEmissionJitter = 21,
    kControllerParticleOrbitGravity = 22,
    kControllerParticleSpringStiffness = 23,
    kControllerSpeckleThickness = 24,
    kControllerColorVariability = 25,
};
static_assert(kControllerColorVariability + 1 == kBrushControllerCount,
              "one controller number per property");

// The variant's audio expression of a controller, or null for a controller
// that sound does not drive (plain and the three ranks).
using BrushAudioImpact = Zantiq::Orvella::BrushDef::BrushDefinitionPacked::AudioExpression::Impact;
BrushAudioImpact* controller_audio(Zantiq::Orvella::BrushDef::BrushDefinition& brush, int controller);
const BrushAudioImpact* controller_audio(const Zantiq::Orvella::BrushDef::BrushDefinition& brush, int controller);

// Bits of the variant's behaviour flags that invert an expression.
enum : int32_t {
    kJitterInvert = 1 << 7,
    kColorInvert = 1 << 10,
    kResaturationInvert = 1 << 12,
    kBleedInvert = 1 << 13,
};

// Per-stroke values the stroke road keeps here for the dynamics.
struct BrushDynamicsContext {
    // The user's brush-tracking velocity scale and power and pressure scale
    // and power (16.16), the program's global tracking values; a variant
    // that uses its own tracking values overrides them.
    int32_t vscale = 0x10000;
    int32_t vpower = 0x10000;
    int32_t pscale = 0x10000;
    int32_t ppower = 0x10000;
    // The current dab radius (16.16).
    int32_t cur_radius = 0x10000;
    // The picture painted (a layer or the canvas) and the canvas; a layer's
    // origin turns its points into canvas points.
    Zantiq::Orvella::Picture::picture* main_drawing_picture = nullptr;
    Zantiq::Orvella::Picture::picture* main_drawing_buffer = nullptr;
    int16_t layer_origin_h = 0;
    int16_t layer_origin_v = 0;
    // Strokes on a layer pick up the colour composited beneath it.
    bool pick_up_underlying = false;
    // The paint well's colour, carried from dab to dab.
    uint32_t last_dab_color = 0;
};

extern BrushDynamicsContext glbDynamics;

// The program's side of the dynamics. Every default is neutral: jitter on,
// no view rotation, no clone source, pictures that read as 0, no gradient
// and no colour set.
class IBrushDynamicsHost {
public:
    virtual ~IBrushDynamicsHost() = default;

    // Whether jitter is applied at all (the user's jitter switch).
    virtual bool use_jitter() { return true; }
    // The canvas view's rotation, 16.16 radians.
    virtual int32_t view_rotation() { return 0; }

    // The clone source of the stroke. The points are canvas points; the
    // host maps them through the clone transform (always for the average,
    // when `map` for the single pixel) and reads the source composited or
    // plain as the source asks.
    virtual bool has_clone_source() { return false; }
    virtual uint32_t clone_pixel(short /*h*/, short /*v*/, bool /*map*/) { return 0; }
    virtual uint32_t clone_averaged_pixel(short /*h*/, short /*v*/, int32_t /*radius*/) {
        return 0;
    }
    // Sets the foreground colour without a user-interface update.
    virtual void set_current_color(uint32_t) {}

    // Pixels of the drawing picture: plane 0 colour, 1 wet, 3 digital-wet
    // marker; whether a plane exists; the digital-wet state made on demand.
    virtual uint32_t load_pixel_layer(Zantiq::Orvella::Picture::picture*, int /*plane*/, short /*h*/, short /*v*/) {
        return 0;
    }
    virtual bool layer_database_valid(Zantiq::Orvella::Picture::picture*, int /*plane*/) { return false; }
    virtual void ensure_digital_wet(Zantiq::Orvella::Picture::picture*) {}
    // The value of the painted channel or mask at (h, v) in the top byte.
    virtual uint32_t load_pixel_mask(Zantiq::Orvella::Picture::picture*, const drawing_mask&, short /*h*/, short /*v*/) {
        return 0;
    }
    // What lies beneath the layer at canvas point (h, v).
    virtual uint32_t load_pixel_composited_below_floater(Zantiq::Orvella::Picture::picture* /*canvas*/, Zantiq::Orvella::Picture::picture* /*layer*/,
                                                         short /*h*/, short /*v*/) {
        return 0;
    }
    // Lays `over` (a pixel of the layer) onto `below` by the layer's method.
    // The default is plain coverage by the pixel's opacity.
    virtual void pixel_combine(Zantiq::Orvella::Picture::picture*, uint32_t* below, const uint32_t* over);
    // The average under a dab of radius `radius` (16.16), with the smallest
    // opacity (0..1) met stored in `min_alpha`.
    virtual uint32_t load_averaged_pixel_alpha_pickup_min_alpha(Zantiq::Orvella::Picture::picture*, short /*h*/,
                                                                short /*v*/, int32_t /*radius*/,
                                                                float& /*min_alpha*/) {
        return 0;
    }
    // The dye-median colour of a plane under a dab of a stroke whose brush
    // state has the selection drawing mode `draw_mode` (2 inside the
    // selection, 3 outside it, else the selection is not heeded).
    virtual uint32_t load_median_dye_pixel(Zantiq::Orvella::Picture::picture*, int /*plane*/, short /*h*/, short /*v*/,
                                           int32_t /*radius*/, int /*draw_mode*/) {
        return 0;
    }

    // The current gradient's colour at t (0..1).
    virtual uint32_t gradient_lookup(float /*t*/) { return 0; }
    // A colour of the current colour set for k (0..65535); false when the
    // set has none.
    virtual bool get_random_color(uint32_t& /*color*/, int /*k*/) { return false; }
};

using BrushDynamicsHost = Registered<IBrushDynamicsHost>;

} // namespace Zantiq::Orvella::Brush
