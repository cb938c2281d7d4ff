// The paint well's operations and the samples that feed them.
#include "brush/engine/paint_well.h"

#include <algorithm>
#include <cmath>

#include "brush/engine/animation_fraction.h"
#include "brush/engine/brush_dynamics.h"
#include "brush/engine/brush_engine.h"
#include "brush/engine/brush_host.h"
#include "brush/engine/dynamics_math.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/engine_state.h"
#include "brush/engine/pixel_wells.h"
#include "utility/color_mix.h"

namespace Zantiq::Orvella::Brush {

namespace {

// Computes the colour, and with alpha wells the opacity, that a dab paints with as paint passes
// between brush, well and canvas. For each dab well_preproc comes first: it stores the canvas
// sample in the engine and mixes the well into the state's cur_color. well_postproc then mixes
// that stored sample into cur_color and returns the result as the new well colour. The two
// therefore have to run in that order on the same engine and brush. The sampling functions read
// pixels through the dynamics host and take the target picture and layer origin from glbDynamics.
constexpr int kStrokeImageHose = 3;

// The digital watercolour methods keep their colour in a plane of their own
// (plane 3), except in image-hose strokes.
bool digital_wet_method(const brush_def_record& b) {
    return b.pen_type >= 41 && b.pen_type <= 45 && b.stroke_type != kStrokeImageHose;
}

bool drawing_on_layer() {
    return glbDynamics.main_drawing_picture != glbDynamics.main_drawing_buffer;
}

// A point of the drawing picture as a canvas point.
void to_canvas(short& h, short& v) {
    // When the drawing picture is the main buffer itself, its points already are canvas points and
    // no origin is added.
    if (!drawing_on_layer()) return;
    h = short(h + glbDynamics.layer_origin_h);
    v = short(v + glbDynamics.layer_origin_v);
}

uint32_t well_mix(const brush_def_record& brush, uint32_t a, uint32_t b, float t) {
    return alpha_wells_active(brush) ? Utility::mix_colors_float_alpha(a, b, t)
                                     : Utility::mix_colors_float(a, b, t);
}

// The dab opacity scaled by the well's opacity and the transparency of the
// new dab colour.
void set_well_opacity(brush_state_record& s, float well_alpha) {
    // The factor applies to whatever opacity the state holds at the call. With opacity 65536,
    // well_alpha 0.5 and a top byte of 128, it is 0.5 * 127/255, about 0.249, and the new opacity
    // is 16320.
    const uint32_t t = s.cur_color >> 24;
    const float factor = well_alpha * (1.0f - float(t) / 255.0f);
    const double o = double(factor) * (double(s.opacity) / 65536.0) * 65536.0;
    set_brush_state_opacity(s, Zantiq::Orvella::Brush::dynamics_math::trunc_sat(o + 0.5));
}

} // namespace

bool supports_alpha_wells(int dab_type, int pen_type, int stroke_type) {
    const int d = dab_type, m = pen_type;
    // Failing this test is not a refusal, since the method and stroke tests below still apply. Dab
    // type 3 with method 3 gets no alpha wells at stroke type 0, but gets them at stroke type 10.
    if (d < 6 || d == 48 || d == 49 || d == 50 || d == 52) {
        switch (m) {
        case 1: case 2: case 4: case 5: case 8: case 11: case 12: case 13: case 14:
        case 17: case 18: case 31: case 32: case 33: case 46:
            return true;
        default: break;
        }
    }
    if (m >= 100 || stroke_type >= 10) return true;
    switch (d) {
    case 8: case 9: case 10: case 11: case 18: case 36: case 37: case 38: return true;
    default: return false;
    }
}

bool alpha_wells_active(const brush_def_record& b) {
    return b.use_alpha_wells && supports_alpha_wells(b.dab_type, b.pen_type, b.stroke_type);
}

// ---- filling the well -------------------------------------------------------

uint32_t well_init_clone(const brush_def_record& brush, const Utility::BrushSavePnt* save_point,
                         uint32_t color, bool map_clone) {
    IBrushDynamicsHost& host = BrushDynamicsHost::get();
    // With no clone source or no point to sample, the brush colour fills the well instead.
    if (!host.has_clone_source() || !save_point) return color;
    // Save points are 16.16 fixed point; the shift keeps the whole pixel. The point must be moved
    // to canvas coordinates before the clone lookup, which is not given the layer.
    short h = short(save_point->x >> 16), v = short(save_point->y >> 16);
    to_canvas(h, v);
    uint32_t p = host.clone_pixel(h, v, map_clone);
    // A top byte of 0 means opaque in an alpha well, so the cloned colour enters the well as full
    // paint.
    if (alpha_wells_active(brush)) p &= 0x00FFFFFFu;
    return p;
}

uint32_t well_init_resat_mix(const brush_def_record& brush, uint32_t sample, uint32_t color) {
    const float resat = brush.resat;
    // At 0 the well starts as the pure canvas sample, at 1 as the brush colour.
    if (resat <= 0.0001f) return sample;
    return well_mix(brush, sample, color, resat);
}

uint32_t well_init(const ActiveBrush& brush, const Utility::BrushSavePnt* save_point,
                   uint32_t color, bool from_clone, bool map_clone) {
    return Zantiq::Orvella::Brush::Wells::Initialize(brush, save_point, color, from_clone,
                                                           map_clone);
}

uint32_t sample_resat_color_composited(Picture::picture* pic, int, short h, short v) {
    IBrushDynamicsHost& host = BrushDynamicsHost::get();
    const uint32_t p = host.load_pixel_layer(pic, 0, h, v);
    // A top byte of 0 is an opaque pixel: nothing beneath can show through, so the lower layers
    // are not read.
    if ((p >> 24) == 0) return p;
    uint32_t below = host.load_pixel_composited_below_floater(
        glbDynamics.main_drawing_buffer, pic, short(h + glbDynamics.layer_origin_h),
        short(v + glbDynamics.layer_origin_v));
    // The layer's pixel is combined into `below`, which carries the result out.
    host.pixel_combine(pic, &below, &p);
    return below;
}

uint32_t sample_resat_color_layer(const ActiveBrush& brush, Picture::picture* pic, int, short h, short v) {
    const uint32_t p = BrushDynamicsHost::get().load_pixel_layer(pic, 0, h, v);
    // With alpha wells a layer's transparency stays in the sample, while the main buffer's top
    // byte is cleared so that its colour counts as opaque.
    if (alpha_wells_active(brush.bdef))
        return pic == glbDynamics.main_drawing_buffer ? (p & 0x00FFFFFFu) : p;
    if (!brush.BSR.transparent_target) return p;
    const uint32_t t = p >> 24;
    if (t == 0) return p & 0x00FFFFFFu;
    // The colour seen over white.
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const uint32_t x = (p >> shift) & 0xFF;
        // Multiplying by 257 and shifting by 16 with a half added is a rounded division by 255.
        // Black (x = 0) at transparency 128 gives 255 - 127 = 128, and at transparency 255 every
        // channel becomes 255, plain white.
        out |= (255 - (((255 - x) * (255 - t) * 257 + 0x8000) >> 16)) << shift;
    }
    return out;
}

uint32_t sample_resat_color(const ActiveBrush& brush, Picture::picture*, int, short h, short v) {
    IBrushDynamicsHost& host = BrushDynamicsHost::get();
    Picture::picture* const p = glbDynamics.main_drawing_picture;
    const bool digital = digital_wet_method(brush.bdef);
    // Requested before any read of plane 3; the plane's validity is still tested below, and a
    // plane that is not valid falls through to the ordinary layer sample.
    if (digital) host.ensure_digital_wet(p);
    const drawing_mask mask = BrushHost::get().main_drawing_mask();
    // The order of these cases decides which source wins: mask, wet plane, digital watercolour
    // plane, composite, then the layer alone.
    if (mask.present && mask.kind >= 2 && mask.kind <= 4) {
        // Painting a channel or a mask: the well holds its grey.
        const uint32_t m = host.load_pixel_mask(p, mask, h, v) >> 24;
        // Copies the grey into red, green and blue and leaves the top byte 0: 0x80 becomes
        // 0x808080.
        return m * 0x010101u;
    }
    if (brush.bdef.wet) return host.load_pixel_layer(p, 1, h, v);
    if (digital && host.layer_database_valid(p, 3)) {
        const uint32_t d = host.load_pixel_layer(p, 3, h, v);
        return d == 0 ? 0xFFFFFFFFu : d;
    }
    if (glbDynamics.pick_up_underlying) return sample_resat_color_composited(p, 0, h, v);
    return sample_resat_color_layer(brush, p, 0, h, v);
}

// ---- each dab ---------------------------------------------------------------

uint32_t sample_bleed_color(brush_engine& engine, const ActiveBrush& painting, Picture::picture* pic, short h, short v,
                            int radius) {
    IBrushDynamicsHost& host = BrushDynamicsHost::get();
    const brush_def_record& brush = painting.bdef;
    // This branch alone passes on pickup_min_alpha. The median sample below leaves the value of an
    // earlier dab in place, and the dry-out refill reads whatever is there.
    if (alpha_wells_active(brush) && !glbDynamics.pick_up_underlying)
        return host.load_averaged_pixel_alpha_pickup_min_alpha(pic, h, v, radius,
                                                               engine.pickup_min_alpha);
    int plane = 0;
    if (brush.wet)
        plane = 1;
    else if (digital_wet_method(brush) && host.layer_database_valid(pic, 3))
        plane = 3;
    return host.load_median_dye_pixel(pic, plane, h, v, radius, painting.BSR.draw_mode);
}

void well_preproc_resat_mix(brush_engine& engine, ActiveBrush& brush, uint32_t well, float resat,
                            float well_alpha, BrushTrackingState* state) {
    // On entry cur_color has to hold the colour to resaturate toward, because the mix runs from
    // the well to it and then overwrites it.
    const brush_def_record& d = brush.bdef;
    brush_state_record& s = brush.BSR;
    const int f = get_animation_fraction(
        engine, d, d.resat_animator, (d.behavior_flags & kResaturationInvert) != 0,
        d.direction_resaturation, kAnglePlain, state, kControllerResaturation);
    // The animation fraction is 16.16 and scales resat: 32768 with a resat of 0.5 gives t = 0.25.
    const float t = std::clamp(float(f) / 65536.0f * resat, 0.0f, 1.0f);
    if (alpha_wells_active(d)) {
        s.cur_color = Utility::mix_colors_float_alpha(well, s.cur_color, t);
        set_well_opacity(s, well_alpha);
    } else {
        s.cur_color = Utility::mix_colors_float(well, s.cur_color, t);
    }
}

long well_preproc(brush_engine& engine, ActiveBrush& brush, Point pt, int radius, uint32_t well, float resat,
                  float well_alpha, BrushTrackingState* state) {
    // Sampled before the dab is painted, so the colour that bleeds in afterwards is the canvas
    // without this dab's own paint.
    if (brush.bdef.bleed > 0.0001f)
        engine.pickup_color =
            sample_bleed_color(engine, brush, glbDynamics.main_drawing_picture, pt.h, pt.v, radius);
    // From 0.9999 up the well is ignored: cur_color stays as it came in, the resaturation animator
    // is not consulted, and well_alpha does not scale the opacity here.
    if (resat < 0.9999f) well_preproc_resat_mix(engine, brush, well, resat, well_alpha, state);
    return 0;
}

void well_postproc_bleed_mix(brush_engine& engine, ActiveBrush& brush, BrushTrackingState* state, float& well_alpha) {
    const brush_def_record& d = brush.bdef;
    brush_state_record& s = brush.BSR;
    const int f =
        get_animation_fraction(engine, d, d.bleed_animator, (d.behavior_flags & kBleedInvert) != 0,
                               d.direction_bleed, kAnglePlain, state, kControllerBleed);
    const float t = float(f) / 65536.0f * d.bleed;
    const uint32_t cur = s.cur_color;
    // Without alpha wells the function ends here, leaving both well_alpha and the dab opacity
    // untouched.
    if (!alpha_wells_active(d)) {
        s.cur_color = Utility::mix_colors_float(cur, engine.pickup_color, t);
        return;
    }
    s.cur_color = Utility::mix_colors_float_alpha(cur, engine.pickup_color, t);
    if (d.use_alpha_dryout && engine.pickup_min_alpha > well_alpha) {
        // Refill from the more opaque canvas; a longer taper refills slower.
        float k = float(1.0 - double(0.1f) * std::log(double(d.resat_taper_dist)));
        k = k * k * 0.5f;
        // The gain is weighted by the canvas opacity itself. A taper distance of 1 gives k = 0.5,
        // so a well at 0.2 over a canvas at 0.8 refills to 0.2 + 0.5 * 0.6 * 0.8 = 0.44.
        const float refilled = well_alpha + k * (engine.pickup_min_alpha - well_alpha) * engine.pickup_min_alpha;
        // A taper distance of 0 or below has no finite rate: the well refills
        // fully (0) or stays (negative); it never holds more than full paint.
        if (refilled == refilled) well_alpha = std::clamp(refilled, 0.0f, 1.0f);
    }
    // Comes after the refill so that the opacity follows the new well_alpha, which also goes back
    // to the caller through the reference.
    set_well_opacity(s, well_alpha);
}

uint32_t well_postproc(brush_engine& engine, ActiveBrush& brush, BrushTrackingState* state, float& well_alpha) {
    // The threshold must match the one in well_preproc; with a lower one here, the mix could use a
    // pickup colour that was not sampled for this dab.
    if (brush.bdef.bleed <= 0.0001f) return brush.BSR.cur_color;
    well_postproc_bleed_mix(engine, brush, state, well_alpha);
    return brush.BSR.cur_color;
}

long clone_sample_color(brush_state_record& state, const Utility::BrushSavePnt* save_point) {
    IBrushDynamicsHost& host = BrushDynamicsHost::get();
    // Nothing changes without a point or a clone source, and the return value of 0 does not tell
    // this apart from a completed sample.
    if (!save_point || !host.has_clone_source()) return 0;
    short h = short(save_point->x >> 16), v = short(save_point->y >> 16);
    to_canvas(h, v);
    const uint32_t p = host.clone_averaged_pixel(h, v, glbDynamics.cur_radius);
    state.cur_color = p;
    host.set_current_color(p);
    return 0;
}

} // namespace Zantiq::Orvella::Brush
