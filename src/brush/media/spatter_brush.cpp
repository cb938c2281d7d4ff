/*
 * Turns each stroke segment into a series of random drops and hands every drop that meets the
 * canvas to the painter for the tool's kind. SetUpToolStroke must run first, because it stores the
 * target, canvas and mask that the spraying reads. PaintVector then passes the segment to
 * RenderAirbrushLine and reports the changed rectangle through Update. For streaks, the shared
 * `streak` record carries the current drop's colour and opacity to GradientProc, so it has to be
 * filled before the streak is drawn. Rays and jitter draw from the one generator in the globals,
 * so adding, dropping or reordering a draw changes every later drop.
 */
#include "brush/media/spatter_brush.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "brush/engine/animation_fraction.h"
#include "brush/engine/brush_host.h"
#include "brush/engine/brush_registry.h"
#include "brush/engine/brush_tool_host.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/engine_state.h"
#include "brush/media/spatter_drops.h"
#include "picture/canvas.h"
#include "picture/picture.h"
#include "utility/color_mix.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Brush = Zantiq::Orvella::Brush;
namespace Utility = Zantiq::Orvella::Utility;

namespace Zantiq::Orvella::Brush {

namespace {

// Controllers of the expressions the spray reads.
enum : int {
    kControlSize = 2,
    kControlFeature = 4,
    kControlFlow = 5,
    kControlJitter = 6,
    kControlOpacity = 7,
    kControlDepth = 12,
};

// Rays drawn for one drop before it is given up: a cone lying flat on the
// horizon can send every ray past the canvas.
constexpr int kMaxRaysPerDrop = 4096;

// Converts 16.16 fixed point to float: 32768 gives 0.5.
float fraction(int f) { return float(f) / 65536.0f; }

// The result is a 16.16 fraction, which callers either pass through fraction() or multiply in 64
// bits and shift down by 16. `invert_bit` selects the one behaviour flag that reverses this
// expression.
int animated(Brush::brush_engine& e, const Brush::brush_def_record& brush, int animator,
             int32_t invert_bit, float direction, Brush::BrushTrackingState* state,
             int controller) {
    return get_animation_fraction(e, brush, animator, (brush.behavior_flags & invert_bit) != 0,
                                  direction, 0, state, controller);
}

// Callers treat the result as spanning 0 to 1; the product is formed in double and rounded to
// float once.
float unit_random(Utility::CRandom& r) {
    return float(double(r.Random()) * double(r.scale));
}

// `rho` is the ray's distance from the cone's axis, 0 at the centre and below 1 at the rim. At rho
// = 0.25, e is 0.75 and profiles 1 to 5 give 0.5625, 0.84375, 0.75, 0.9375 and 0.0625. Profile 5
// alone grows towards the rim; an unlisted profile weighs all drops equally.
float drop_weight(int profile, float rho) {
    const float e = 1.0f - rho;
    switch (profile) {
    case 1: return e * e;
    case 2: return (3.0f - 2.0f * e) * e * e;
    case 3: return e;
    case 4: return 1.0f - rho * rho;
    case 5: return rho * rho;
    default: return 1.0f;
    }
}

// The depth a drop raises (or lowers) the depth plane by, with its 8.8 copy
// that the depth mix reads, and the depth kind, set as a stroke's first
// point sets them: painting a channel or mask only raises.
void refresh_drop_depth(const Brush::brush_def_record& b, Brush::brush_state_record& s,
                        int32_t amount) {
    s.depth_amount = amount;
    // Dropping the low 8 bits turns 16.16 into 8.8: 1.5 is 0x18000 and becomes 0x180. A negative
    // amount keeps its low 16 bits, so -1.0 becomes 0xFF00.
    s.depth_88 = uint16_t((uint32_t(amount) >> 8) & 0xFFFF);
    const Brush::drawing_mask mask = Brush::BrushHost::get().main_drawing_mask();
    const bool channel = mask.present && mask.kind >= 2 && mask.kind <= 4;
    s.z_drawing_mask = channel ? 1 : uint8_t(b.z_drawing_mask & 0xFF);
    s.draw_type = uint8_t(b.z_drawing_type & 0xFF);
}

} // namespace

CSpatterBrush::CSpatterBrush(Brush::CBrushType t, Brush::CBrushGlobals* g) : CBrush(t, g) {}

bool CSpatterBrush::Serves(Brush::CBrushType t) {
    return t == kParticles || t == kPixels || t == kStreaks || t == kLiquidInk || t == kParticlesOnce;
}

Brush::CBrush* CSpatterBrush::Create(Brush::CBrushType t, Brush::CBrushGlobals* g) {
    if (!Serves(t)) return nullptr;
    return new CSpatterBrush(t, g);
}

// This list has to agree with Serves: Create returns null for a kind that is registered here but
// not served there.
void register_spatter_brushes(Brush::brush_engine& e) {
    for (Brush::CBrushType t :
         {CSpatterBrush::kParticles, CSpatterBrush::kPixels, CSpatterBrush::kStreaks,
          CSpatterBrush::kLiquidInk, CSpatterBrush::kParticlesOnce})
        register_brush_factory(e, t, &CSpatterBrush::Create);
}

void CSpatterBrush::SetUpToolStroke(Picture::picture* t, Picture::canvas* c, mask_entry* m) {
    line_ready = type == kStreaks;
    target = t;
    target_canvas = c;
    mask = m;
    // For liquid ink the layer stays null unless the target really is a liquid ink layer, and
    // drops on any other target then paint nothing.
    if (type == kLiquidInk)
        ink_layer = t != nullptr && SpatterMedia::get().is_liquid_ink_layer(t) ? t : nullptr;
}

// Nothing is left to report here, since PaintVector has already passed each segment's rectangle to
// Update.
void CSpatterBrush::EndStroke(Utility::CRect& changed) {
    changed.Nullify();
    if (type == kStreaks) line_ready = false;
}

void CSpatterBrush::PaintVector(int, Brush::BrushTrackingState* previous,
                                Brush::BrushTrackingState* current, bool first, Brush::BlendMode,
                                bool flip, Brush::BrushTrackingState*, Brush::PaintVectorArgs&) {
    Utility::CRect changed;
    changed.Nullify();
    // The first sample has no segment behind it, so `changed` stays null and Update is not called.
    if (!first && previous != nullptr && current != nullptr)
        RenderAirbrushLine(previous, current, flip, changed, false);
    if (!changed.IsEmpty()) Update(changed, false);
}

// Being static, this reaches the drop only through `record`. With a brush source other than 0 or 1
// and `plain` unset, `colour` keeps the value the caller passed in.
void CSpatterBrush::GradientProc(void* record, int t, CPixel& colour, int& opacity, bool plain) {
    auto* r = static_cast<streak_record*>(record);
    if (r == nullptr) return;
    const int source = r->brush_source;
    if (plain || source == 0) {
        colour = r->drop_colour;
    } else if (source == 1) {
        colour = Brush::GradientLookup(float(t) / 65536.0f);
        // The gradient colour replaces the drop colour, which already had the bleed mixed in, so
        // the bleed must be mixed in again here.
        if (spray_def.bleed > 0.0f)
            colour = Utility::mix_float(colour, r->bleed_colour, spray_def.bleed);
    }
    // The tent peaks in the middle: t = 16384 gives 32768, half the drop's opacity, t = 32768
    // gives all of it and t = 65536 gives none. A `t` outside that range makes the tent negative,
    // which the clamp turns into 0. The product needs 64 bits.
    const int64_t tent = t < 32768 ? 2 * int64_t(t) : 131072 - 2 * int64_t(t);
    opacity = int(std::clamp<int64_t>(tent * r->drop_opacity / 65536, 0, INT32_MAX));
}

void CSpatterBrush::RenderAirbrushLine(Brush::BrushTrackingState* previous,
                                       Brush::BrushTrackingState* current, bool flip,
                                       Utility::CRect& changed, bool depth_pass) {
    changed.Nullify();
    if (previous == nullptr || current == nullptr || target == nullptr) return;
    Brush::CStrokeData prev, cur;
    ConvertTrackingState(previous, &prev);
    ConvertTrackingState(current, &cur);
    const Brush::brush_def_record& def = brush();
    const spray_settings& sp = spray_def;
    streak.brush_source = def.brush_source;
    const CVector3D v = spray_axis(cur.tilt, cur.bearing, flip);

    const float flow_f =
        fraction(animated(tool_engine(), def, sp.flow_animator, kBehaviorFlowInvert,
                          sp.direction_flow, previous, kControlFlow));
    // `min_flow` is the share of the flow that remains when the expression is at 0. With min_flow
    // 0.2, flow 100 and a fraction of 0.5, the share is 0.6 and 60 drops are shot. A count that
    // rounds to 0 leaves the segment unpainted.
    const long n = std::lround((sp.min_flow + flow_f * (1.0f - sp.min_flow)) * sp.flow);
    if (n < 1) return;
    // Position, opacity and height all advance by this share of their change over the segment,
    // starting from the previous sample; for n = 3 it is 0.25.
    const float step = 1.0f / float(n + 1);

    auto opacity_at = [&](Brush::BrushTrackingState* s) {
        return def.opacity * fraction(animated(tool_engine(), def, def.opacity_animator,
                                               Brush::kBehaviorOpacityInvert, def.direction_opacity,
                                               s, kControlOpacity));
    };
    const float tan_spread = std::tan(sp.spread);
    auto height_at = [&](Brush::BrushTrackingState* s) {
        const float f =
            fraction(animated(tool_engine(), def, def.radius_animator, Brush::kBehaviorSizeInvert,
                              def.direction_size, s, kControlSize));
        // Chosen so that an upright cone covers the brush radius on the canvas: radius 20 with a
        // tangent of 0.5 needs height 40. `min_radius_fraction` keeps a floor under the animated
        // size.
        float h = def.radius / tan_spread * (def.min_radius_fraction + (1.0f - def.min_radius_fraction) * f);
        // A streak runs on from its hit point as far again as that point lies from the nozzle's
        // position, so half the height lets its far end reach the full radius.
        if (type == kStreaks) h *= 0.5f;
        return h;
    };
    float opacity = opacity_at(previous);
    const float opacity_step = (opacity_at(current) - opacity) * step;
    float height = height_at(previous);
    const float height_step = (height_at(current) - height) * step;
    float px = prev.x, py = prev.y;
    const float dx = (cur.x - prev.x) * step, dy = (cur.y - prev.y) * step;
    const float jitter = def.jitter * fraction(animated(tool_engine(), def, sp.jitter_animator,
                                                        kBehaviorJitterInvert, sp.direction_jitter,
                                                        previous, kControlJitter));

    // Frame across the cone, scaled to the rim.
    CVector3D a = {tan_spread, 0, 0}, b = {0, tan_spread, 0};
    // Zero when the axis is vertical; the canvas axes set above then serve as the frame, as
    // normalising would divide by zero.
    const float across = std::sqrt(v.x * v.x + v.y * v.y);
    if (across > 0.0f) {
        a = {-v.y / across, v.x / across, 0.0f};
        // The cross product of `v` and `a`, taken while `a` still has unit length; scaling `a`
        // first would apply the spread to `b` twice.
        b = {v.y * a.z - v.z * a.y, v.z * a.x - v.x * a.z, v.x * a.y - v.y * a.x};
        a = {a.x * tan_spread, a.y * tan_spread, a.z * tan_spread};
        b = {b.x * tan_spread, b.y * tan_spread, b.z * tan_spread};
    }

    // Particle size for the particle kinds and liquid ink.
    float particle_radius = 0.0f;
    if (type == kParticles || type == kParticlesOnce || type == kLiquidInk) {
        float s = 1.0f;
        // With animator 1 and neither audio nor size jitter, the expression is not evaluated and
        // the size factor stays 1.
        if (!(sp.feature_size_animator == 1 && !sp.feature_size_audio && !(sp.feature_size_jitter > 0.0f)))
            s = fraction(animated(tool_engine(), def, sp.feature_size_animator,
                                  kBehaviorFeatureInvert, sp.direction_feature, previous,
                                  kControlFeature));
        particle_radius = s * (def.feature_size == 0.0f ? 0.1f : def.feature_size);
    }

    Utility::CRandom* random = globals ? globals->random : nullptr;
    if (random == nullptr) return;
    // The steps sit in the loop header so that a drop skipped by `continue` still moves the nozzle
    // on.
    for (long i = 0; i < n; ++i, px += dx, py += dy, opacity += opacity_step, height += height_step) {
        float p = 0, q = 0, rho = 0;
        CVector3D d;
        bool hit = false;
        // Points are drawn in a square and kept only inside the unit circle, which spreads them
        // evenly over the disc; about one in five is rejected.
        for (int attempt = 0; attempt < kMaxRaysPerDrop && !hit; ++attempt) {
            p = 2.0f * unit_random(*random) - 1.0f;
            q = 2.0f * unit_random(*random) - 1.0f;
            const float r2 = p * p + q * q;
            if (!(r2 < 1.0f)) continue;
            d = {v.x + p * a.x + q * b.x, v.y + p * a.y + q * b.y, v.z + p * a.z + q * b.z};
            // This also guarantees a nonzero d.z for the division below.
            if (!(d.z < 0.0f)) continue; // the ray does not reach the canvas
            rho = std::sqrt(r2);
            hit = true;
        }
        if (!hit) continue;
        const float weight = drop_weight(def.profile, rho);
        // Stretches the ray until it has dropped by the nozzle's height: at height 40, a ray of
        // (0.25, 0, -1) lands 10 to the right of `px`. The weight above comes from the ray, so
        // jitter does not alter it.
        float hx = px + d.x * (-height / d.z), hy = py + d.y * (-height / d.z);
        if (jitter > 0.0f) {
            float jp, jq;
            do {
                // Keeps offsets inside a circle of radius 0.5, so jitter 1 with radius 20 moves a
                // drop by less than 10.
                jp = unit_random(*random) - 0.5f;
                jq = unit_random(*random) - 0.5f;
            } while (!(jp * jp + jq * jq < 0.25f));
            hx += jp * jitter * def.radius;
            hy += jq * jitter * def.radius;
            // The streak's clone lookup below uses `p` and `q`, so with jitter it follows the
            // jitter offset instead of the ray.
            p = jp;
            q = jq;
        }
        if (!std::isfinite(hx) || !std::isfinite(hy)) continue;
        CPixel colour = GetColor();
        if (type == kStreaks)
            colour = spray_clone_color(stroke().engine, stroke().host, def, hx + 0.5f * p, hy + 0.5f * q, colour);
        else
            colour = spray_clone_color(stroke().engine, stroke().host, def, hx, hy, colour);
        colour = GetRandomRGBColor(colour, current);
        if (type == kStreaks && sp.bleed != 0.0f) {
            // A hit outside the target reads the nearest edge. The inner max keeps the upper bound
            // from falling below the lower one, which std::clamp does not allow.
            const float cx = std::clamp(hx, 0.0f, float(std::max(0, target->width - 1)));
            const float cy = std::clamp(hy, 0.0f, float(std::max(0, target->height - 1)));
            streak.bleed_colour = Brush::BrushToolHost::get().tmap_alpha(
                target, spray_fixed_cap(cx + 0.5f), spray_fixed_cap(cy + 0.5f));
            colour = Utility::mix_float(colour, streak.bleed_colour, sp.bleed);
        }
        if (sp.draw_depth) {
            const int f =
                animated(tool_engine(), def, def.depth_animator, Brush::kBehaviorDepthInvert,
                         def.direction_depth, current, kControlDepth);
            // Both factors are 16.16, so the product is shifted back by 16: depth 2.0 with a
            // fraction of 0.5 gives 65536, or 1.0. The state must be refreshed before painting,
            // because the streak receives this same record.
            const int64_t depth = std::llround(double(def.depth) * 65536.0);
            refresh_drop_depth(
                def, brush_state(),
                int32_t(std::clamp<int64_t>((depth * f) >> 16, INT32_MIN, INT32_MAX)));
        }
        const float o = opacity * weight;
        Utility::CRect drop;
        drop.Nullify();
        switch (type) {
        case kParticles:
            if (sp.draw_color)
                PictureRenderParticle(painting(), target, target_canvas, hx, hy, colour,
                                      particle_radius, o, 2, drop, depth_pass);
            if (sp.draw_depth)
                PictureRenderParticle(painting(), target, target_canvas, hx, hy, colour,
                                      particle_radius, o, 2, drop, true);
            break;
        // This kind ignores the colour and depth switches and paints once, with the caller's
        // `depth_pass` deciding which way.
        case kParticlesOnce:
            PictureRenderParticle(painting(), target, target_canvas, hx, hy, colour,
                                  particle_radius, o, 2, drop, depth_pass);
            break;
        case kPixels:
            if (sp.draw_color)
                PictureRenderPixel(painting(), target, target_canvas, hx, hy, colour, o, drop,
                                   false);
            if (sp.draw_depth)
                PictureRenderPixel(painting(), target, target_canvas, hx, hy, colour, o, drop,
                                   true);
            break;
        case kStreaks: {
            if (!line_ready || !SpatterMedia::get().draws_streaks()) break;
            streak.drop_colour = colour;
            streak.drop_opacity = spray_fixed_cap(o);
            spatter_streak s;
            s.target = target;
            s.stroke_canvas = target_canvas;
            s.mask = mask;
            s.state = &brush_state();
            s.brush = &brush();
            s.binding = &stroke().binding;
            s.x0 = hx;
            s.y0 = hy;
            // The streak points away from the nozzle's position: with px = 100 and hx = 104 it
            // ends at 108.
            s.x1 = hx + (hx - px);
            s.y1 = hy + (hy - py);
            s.end_colour = 0;
            s.color_proc = &GradientProc;
            s.record = &streak;
            s.colour_slot = &streak.drop_colour;
            if (sp.draw_color) {
                s.blend_mode = 1;
                drop.Add(SpatterMedia::get().draw_streak(s));
            }
            if (sp.draw_depth) {
                s.first_flag = true;
                // The extra pass in blend mode 0 runs only for a positive depth amount. It works
                // on `local`, and whatever that holds afterwards becomes the drop colour and so
                // the end colour of the pass in blend mode 1.
                if (brush_state().depth_amount >= 1) {
                    CPixel local = colour;
                    s.blend_mode = 0;
                    s.colour_slot = &local;
                    drop.Add(SpatterMedia::get().draw_streak(s));
                    streak.drop_colour = local;
                    s.colour_slot = &streak.drop_colour;
                }
                s.blend_mode = 1;
                s.end_colour = streak.drop_colour;
                drop.Add(SpatterMedia::get().draw_streak(s));
            }
            break;
        }
        case kLiquidInk:
            if (ink_layer != nullptr)
                drop = SpatterMedia::get().render_liquid_ink(stroke().engine, painting(), ink_layer,
                                                             hx, hy, particle_radius, colour, o);
            break;
        default:
            break;
        }
        if (!drop.IsEmpty()) changed.Add(drop);
    }
}

} // namespace Zantiq::Orvella::Brush
