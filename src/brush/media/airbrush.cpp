/*
 * Sprays paint or depth as a cone of directions from a nozzle above the canvas, weighting each
 * pixel by its angle from the cone's axis. A stroke sample becomes a nozzle, an axis and an
 * opacity, and the dab is then bounded, clipped and walked tile by tile for each wrap-around
 * position. The same cone test runs in every tile, with the nozzle shifted into that tile's
 * coordinates. The target has to be set before painting, and the dab colour is stored on the brush
 * before the tile walk reads it.
 */
#include "brush/media/airbrush.h"

#include <algorithm>
#include <cmath>

#include "brush/engine/brush_dynamics.h"
#include "brush/engine/brush_registry.h"
#include "brush/engine/engine_context.h"
#include "picture/canvas.h"
#include "picture/picture.h"
#include "utility/fixed.h"

namespace Picture = Zantiq::Orvella::Picture;
namespace Utility = Zantiq::Orvella::Utility;

namespace Brush = Zantiq::Orvella::Brush;

namespace Zantiq::Orvella::Brush {

namespace {

constexpr Brush::CBrushType kAirbrushKind = 4;

// What the tile procedure of one dab needs.
struct airbrush_context : Brush::contextinfo {
    CPureAirbrush* tool = nullptr;
    CPoint3D nozzle;
    CVector3D axis;
    float spread = 0, opacity = 0;
    SprayTileKind kind = kSprayColor;
    bool depth_pass = false;
    Utility::CRect painted;
};

// The context must be an airbrush_context, because the cast is unchecked. A tile that cannot be
// opened is skipped and not closed.
void RenderDabTileProc(Brush::contextinfo* ctx, Brush::tileinfo* info) {
    auto* c = static_cast<airbrush_context*>(ctx);
    spray_tile tile;
    if (!open_spray_tile(c->kind, c->depth_pass, c->tool->target, c->tool->target_canvas, info, tile))
        return;
    tile.state = c->state;
    tile.brush = c->state ? c->brush : nullptr;
    // Only x and y move into tile coordinates; the height stays. A nozzle at x 250 over a tile
    // whose left edge is 240 is at 10 here.
    const CPoint3D local = {c->nozzle.x - float(info->left), c->nozzle.y - float(info->top), c->nozzle.z};
    Utility::CRect done;
    done.Nullify();
    c->tool->RenderDab(tile, local, c->axis, c->spread, c->opacity, done, c->depth_pass);
    // The flag reports that the dab's bounding rectangle meets the tile, even if no pixel in it
    // received any weight.
    close_spray_tile(info, tile, !done.IsEmpty());
}

// Rectangle (right and bottom exclusive) of the pixels that may lie inside
// a picture of w x h; false when none.
bool clip_to(Utility::CRect& r, int w, int h) {
    r.left = std::max(r.left, 0);
    r.top = std::max(r.top, 0);
    r.right = std::min(r.right, w);
    r.bottom = std::min(r.bottom, h);
    return r.left < r.right && r.top < r.bottom;
}

void add_to(Utility::CRect& changed, const Utility::CRect& r) { changed.Add(r); }

} // namespace

// The result has unit length, which the cone equations rely on. Tilt 0 gives (0, 0, -1), straight
// down at the canvas; a tilt of 30 degrees at bearing 0 gives about (-0.5, 0, -0.87). Flipping
// reverses the sideways lean and keeps the downward part.
CVector3D spray_axis(float tilt, float bearing, bool flip) {
    const float st = std::sin(tilt);
    CVector3D v = {-std::cos(bearing) * st, std::sin(bearing) * st, -std::cos(tilt)};
    if (flip) {
        v.x = -v.x;
        v.y = -v.y;
    }
    return v;
}

CPureAirbrush::CPureAirbrush(Brush::CBrushType t, Brush::CBrushGlobals* g) : CBrush(t, g) {}

Brush::CBrush* CPureAirbrush::Create(Brush::CBrushType t, Brush::CBrushGlobals* g) {
    if (t != kAirbrushKind) return nullptr;
    return new CPureAirbrush(t, g);
}

void register_airbrush(Brush::brush_engine& e) {
    register_brush_factory(e, kAirbrushKind, &CPureAirbrush::Create);
}

void CPureAirbrush::SetUpToolStroke(Picture::picture* t, Picture::canvas* c, mask_entry* m) {
    target = t;
    target_canvas = c;
    mask = m;
}

// Nothing is pending at the end of a stroke, since PaintVector passes each dab's rectangle to
// Update itself.
void CPureAirbrush::EndStroke(Utility::CRect& changed) { changed.Nullify(); }

CPixel CPureAirbrush::GetColor() { return globals ? CPixel(globals->color) : CPixel(0); }

// Finds the box around the ellipse where the cone cuts the canvas; P.z is the nozzle height and c
// the cosine of the half-angle. Straight down from height 10 with a half-angle of 45 degrees, Q is
// -1 and du is 400, so x runs from P.x - 10 to P.x + 10. A height of zero makes du zero and
// answers false.
bool CPureAirbrush::ComputeConeIntersectionBounds(const CPoint3D& P, float c, const CVector3D& v,
                                                  float& x0, float& y0, float& x1, float& y1) {
    // Canvas points X = P + (u, w, h) with h = -P.z on the cone satisfy
    // A u^2 + B u w + C w^2 + D u + E w + F = 0.
    // A cone of no width meets the canvas in a point at most.
    if (!(c < 1.0f)) return false;
    const double cc = double(c) * c, h = -double(P.z);
    const double A = double(v.x) * v.x - cc, C = double(v.y) * v.y - cc, B = 2.0 * v.x * v.y;
    const double D = 2.0 * v.x * v.z * h, E = 2.0 * v.y * v.z * h, F = (double(v.z) * v.z - cc) * h * h;
    const double Q = B * B - 4.0 * A * C;
    // Only a negative Q describes a closed ellipse. At zero or above the section is unbounded and
    // has no box, so the whole dab is dropped.
    if (!(Q < 0.0)) return false; // the cone reaches the horizon
    // The section's extreme u values are where the quadratic in w has a
    // double root, likewise for w.
    const double bu = 2.0 * B * E - 4.0 * C * D, cu = E * E - 4.0 * C * F;
    const double bw = 2.0 * B * D - 4.0 * A * E, cw = D * D - 4.0 * A * F;
    const double du = bu * bu - 4.0 * Q * cu, dw = bw * bw - 4.0 * Q * cw;
    if (!(du > 0.0) || !(dw > 0.0)) return false;
    const double su = std::sqrt(du), sw = std::sqrt(dw);
    // Q is negative here, so the root with +su is the smaller one and x0 is the left edge; y0 is
    // the top edge in the same way.
    x0 = float(P.x + (-bu + su) / (2.0 * Q));
    x1 = float(P.x + (-bu - su) / (2.0 * Q));
    y0 = float(P.y + (-bw + sw) / (2.0 * Q));
    y1 = float(P.y + (-bw - sw) / (2.0 * Q));
    return std::isfinite(x0) && std::isfinite(x1) && std::isfinite(y0) && std::isfinite(y1);
}

void CPureAirbrush::RenderDabRect(const CPoint3D& P, const CVector3D& v, float spread, float, Utility::CRect& r) {
    r.Nullify();
    float x0, y0, x1, y1;
    if (!ComputeConeIntersectionBounds(P, std::cos(spread), v, x0, y0, x1, y1)) return;
    // Far-reaching sections are held to a range the tile walk can take.
    auto ceil_to = [](float f) { return Utility::trueceiling32(std::clamp(f, -1.0e9f, 1.0e9f)); };
    // Pixels are sampled at whole coordinates, so rounding both edges up suits a half-open range:
    // 2.3 to 7.6 becomes 3 to 8 and covers pixels 3 to 7.
    r.left = ceil_to(std::min(x0, x1));
    r.right = ceil_to(std::max(x0, x1));
    r.top = ceil_to(std::min(y0, y1));
    r.bottom = ceil_to(std::max(y0, y1));
}

void CPureAirbrush::RenderDab(spray_tile& t, const CPoint3D& P, const CVector3D& v, float spread,
                              float opacity, Utility::CRect& changed, bool depth_pass) {
    changed.Nullify();
    Utility::CRect r;
    RenderDabRect(P, v, spread, opacity, r);
    if (!clip_to(r, t.width, t.height)) return;
    changed = r;
    const float c = std::cos(spread);
    if (!(c < 1.0f)) return;
    // Frame across the cone, for the gradient and pattern sources.
    float ax = 1, ay = 0, az = 0;
    // Builds two directions at right angles to the axis, the first level with the canvas and the
    // second their cross product. For an axis pointing straight down the level direction is
    // undefined, so the x axis set above is kept.
    const float across = std::sqrt(v.x * v.x + v.y * v.y);
    if (across > 0.0f) {
        ax = -v.y / across;
        ay = v.x / across;
    }
    float bx = v.y * az - v.z * ay, by = v.z * ax - v.x * az, bz = v.x * ay - v.y * ax;
    const float ss = std::sin(spread);
    ax *= ss, ay *= ss, az *= ss;
    bx *= ss, by *= ss, bz *= ss;
    const Brush::brush_def_record& def = brush();
    const int source = def.brush_source;
    const float inv_rim = 1.0f / (1.0f - c);
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) {
            const float dx = float(x) - P.x, dy = float(y) - P.y, dz = -P.z;
            const float len2 = dx * dx + dy * dy + dz * dz;
            // A nozzle lying exactly on the pixel has no direction, and its length could not be
            // inverted.
            if (!(len2 > 0.0f)) continue;
            float inv = 1.0f / std::sqrt(len2);
            inv = inv * (1.5f - 0.5f * len2 * inv * inv); // one Newton step
            const float k = (dx * v.x + dy * v.y + dz * v.z) * inv;
            // k is the cosine of the angle to the axis. The squared equation behind the bounds
            // also admits the mirrored half of the cone; with a half-angle below 90 degrees this
            // test rejects it.
            if (!(k > c)) continue;
            // Runs from 0 at the rim to 1 on the axis. With c at 0.5, a pixel with k at 0.75 gets
            // s = 0.5, which profile 1 turns into 0.25 and profile 4 into 0.75.
            const float s = std::min(1.0f, (k - c) * inv_rim);
            CPixel colour = dab_color;
            float pattern_alpha = 1.0f;
            const float pa = (ax * dx + ay * dy + az * dz) * inv + 0.5f;
            const float pb = (bx * dx + by * dy + bz * dz) * inv + 0.5f;
            switch (source) {
            case 1:
                colour = Brush::GradientLookup(pa);
                break;
            case 2:
                colour = Brush::GradientLookup(pb);
                break;
            case 3:
                colour = Brush::PatternLookup(pb, pa);
                break;
            case 4:
                colour = Brush::PatternLookup(pb, pa);
                // The pattern's mask byte counts as transparency: 0 leaves the paint at full
                // strength and 255 removes it.
                pattern_alpha = float(255 - int(colour.mask())) / 255.0f;
                break;
            default: break;
            }
            float weight;
            switch (def.profile) {
            case 1: weight = s * s; break;
            case 2: weight = (3.0f - 2.0f * s) * s * s; break;
            case 3: weight = s; break;
            case 4: weight = 1.0f - (1.0f - s) * (1.0f - s); break;
            case 5: weight = (1.0f - s) * (1.0f - s); break;
            case 6: weight = 1.0f; break;
            default: continue; // other profiles give no paint
            }
            int w = spray_fixed_cap(double(weight) * opacity * pattern_alpha);
            w = spray_selection_weight(t, x, y, w);
            if (w <= 0) continue;
            spray_write(t, x, y, colour, w, depth_pass);
        }
    }
}

void CPureAirbrush::PictureRenderDab(Picture::picture* pic, const CPoint3D& nozzle, const CVector3D& axis,
                                     float spread, float opacity, Utility::CRect& changed, bool depth_pass) {
    if (pic == nullptr) return;
    short alias = 0;
    float x = nozzle.x, y = nozzle.y;
    do {
        const CPoint3D at = {x, y, nozzle.z};
        Utility::CRect r;
        RenderDabRect(at, axis, spread, opacity, r);
        // In a do-while loop, continue still evaluates the condition, so an alias outside the
        // picture does not stop the remaining ones. The rectangle is added to the caller's, which
        // must be initialised beforehand.
        if (!clip_to(r, pic->width, pic->height)) continue;
        add_to(changed, r);
        airbrush_context ctx;
        ctx.tool = this;
        ctx.nozzle = at;
        ctx.axis = axis;
        ctx.spread = spread;
        ctx.opacity = opacity;
        ctx.depth_pass = depth_pass;
        ctx.kind = choose_spray_tile_kind(depth_pass, pic, target_canvas, false);
        // Clipping comes first because the edges are narrowed to 16 bits here and have to fit that
        // range.
        Rect pen = {int16_t(r.top), int16_t(r.left), int16_t(r.bottom), int16_t(r.right)};
        ctx.picture = pic;
        ctx.type = spray_walk_type(ctx.kind);
        ctx.pen_rect = &pen;
        ctx.state = &brush_state();
        ctx.brush = &brush();
        for_all_tiles_touching_rect(&ctx, RenderDabTileProc);
    } while (NextWrapAroundAlias(alias, x, y, pic));
}

void CPureAirbrush::PaintVector(int, Brush::BrushTrackingState* previous,
                                Brush::BrushTrackingState* current, bool first, Brush::BlendMode,
                                bool flip, Brush::BrushTrackingState*, Brush::PaintVectorArgs&) {
    Utility::CRect changed;
    changed.Nullify();
    // A dab is placed at the previous sample, so the first sample of a stroke paints nothing.
    if (first || previous == nullptr || current == nullptr) return;
    Brush::CStrokeData prev, cur;
    ConvertTrackingState(previous, &prev);
    ConvertTrackingState(current, &cur);
    const CVector3D axis = spray_axis(cur.tilt, cur.bearing, flip);
    const Brush::brush_def_record& def = brush();
    const float p = prev.pressure;
    float opacity = def.opacity;
    if (def.opacity_animator == Brush::kAnimatorPressure) opacity *= p;
    float radius = def.radius;
    if (def.radius_animator == Brush::kAnimatorPressure) {
        const float m = def.min_radius_fraction;
        const float q = (def.behavior_flags & Brush::kBehaviorSizeInvert) ? 1.0f - p : p;
        // Pressure moves the radius between its minimum fraction and full size. With a fraction of
        // 0.25, pressure 0.5 and a radius of 40, the result is 0.625 x 40 = 25; inverted sizing
        // uses 1 - p instead.
        radius = (m + (1.0f - m) * q) * def.radius;
    }
    // The radius serves as the nozzle's height, so a larger one widens the dab while the cone's
    // angle stays the same.
    const CPoint3D nozzle = {prev.x, prev.y, radius};
    dab_color = spray_clone_color(stroke().engine, stroke().host, brush(), nozzle.x, nozzle.y, GetColor());
    // Both passes add to one rectangle, so a sample that paints colour and depth causes a single
    // Update.
    if (spray_def.draw_color) PictureRenderDab(target, nozzle, axis, spray_def.spread, opacity, changed, false);
    if (spray_def.draw_depth) PictureRenderDab(target, nozzle, axis, spray_def.spread, opacity, changed, true);
    if (!changed.IsEmpty()) Update(changed, false);
}

} // namespace Zantiq::Orvella::Brush
