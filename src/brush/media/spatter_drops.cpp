/*
 * Paints spatter drops, round particles or single pixels, into a picture. PictureRenderParticle
 * and PictureRenderPixel fill a drop_context, lay_drop repeats it at the wrap-around positions,
 * and walk_drop hands it to the tile walker with DropTileProc as callback. The callback opens a
 * tile, moves the drop into tile coordinates, and calls RenderParticle or RenderPixel between
 * opening and closing. The same rectangle helpers clip against the picture before the walk and
 * against the tile inside it, so both steps follow one rule for which pixels a drop covers.
 */
#include "brush/media/spatter_drops.h"

#include <algorithm>
#include <cmath>

#include "brush/engine/brush_registry.h"
#include "brush/engine/cbrush.h"
#include "brush/engine/engine_context.h"
#include "picture/canvas.h"
#include "picture/picture.h"
#include "utility/fixed.h"

namespace Picture = Zantiq::Orvella::Picture;
namespace Utility = Zantiq::Orvella::Utility;

namespace Brush = Zantiq::Orvella::Brush;

namespace Zantiq::Orvella::Brush {

namespace {

// Travels through the tile walker as its contextinfo base, and DropTileProc casts it back, so that
// callback must be given a drop_context and nothing else.
struct drop_context : Brush::contextinfo {
    Picture::picture* target = nullptr;
    Picture::canvas* stroke_canvas = nullptr;
    float x = 0, y = 0;
    CPixel colour = 0;
    float size = 0; // diameter of a particle
    float opacity = 0;
    short profile = 2;
    bool particle = true;
    SprayTileKind kind = kSprayColor;
    bool depth_pass = false;
};

void DropTileProc(Brush::contextinfo* ctx, Brush::tileinfo* info) {
    auto* c = static_cast<drop_context*>(ctx);
    spray_tile tile;
    // A tile that does not open is left without the closing call, which is reserved for opened
    // tiles.
    if (!open_spray_tile(c->kind, c->depth_pass, c->target, c->stroke_canvas, info, tile)) return;
    tile.state = c->state;
    tile.brush = c->state ? c->brush : nullptr;
    // Picture to tile coordinates: a drop at x 130.5 in a tile whose left is 128 lands at 2.5.
    const float x = c->x - float(info->left), y = c->y - float(info->top);
    Utility::CRect done;
    done.Nullify();
    if (!c->particle) {
        RenderPixel(tile, x, y, c->colour, c->opacity, done, c->depth_pass);
    } else if (c->kind == kSprayPigment) {
        // Pigment and wetness go down in two passes over the same pixels. The second pass resets
        // `done`, but position and size are equal, so it arrives at the same rectangle and nothing
        // is lost.
        RenderParticle(tile, true, false, x, y, c->colour, c->size, c->opacity, c->profile, done, false);
        RenderParticle(tile, false, true, x, y, c->colour, c->size, c->opacity, c->profile, done, false);
    } else {
        RenderParticle(tile, false, false, x, y, c->colour, c->size, c->opacity, c->profile, done,
                       c->depth_pass);
    }
    // `done` is the clipped rectangle, not the pixels really painted, so a drop of zero opacity
    // still reports the tile as touched.
    close_spray_tile(info, tile, !done.IsEmpty());
}

// The particle's pixel rectangle within w x h; false when empty.
bool particle_rect(float x, float y, float size, int w, int h, Utility::CRect& r) {
    const float half = size * 0.5f;
    // Both edges round up, so pixel i is covered when x - half <= i < x + half: x 10.3 with size 4
    // gives left 9 and right 13, pixels 9 to 12. The clamp keeps huge positions within the range
    // of an int.
    auto ceil_to = [](float f) { return Utility::trueceiling32(std::clamp(f, -1.0e9f, 1.0e9f)); };
    r.left = std::max(ceil_to(x - half), 0);
    r.right = std::min(ceil_to(x + half), w);
    r.top = std::max(ceil_to(y - half), 0);
    r.bottom = std::min(ceil_to(y + half), h);
    if (r.left < r.right && r.top < r.bottom) return true;
    r.Nullify();
    return false;
}

bool pixel_rect(float x, float y, int w, int h, Utility::CRect& r) {
    const float fx = std::floor(x + 0.5f), fy = std::floor(y + 0.5f);
    // Tested as floats before the int casts, which could overflow on far positions. The negated
    // form also turns away NaN, for which every comparison is false.
    if (!(fx >= 0.0f && fy >= 0.0f && fx < float(w) && fy < float(h))) {
        r.Nullify();
        return false;
    }
    r.left = int(fx);
    r.top = int(fy);
    r.right = r.left + 1;
    r.bottom = r.top + 1;
    return true;
}

void walk_drop(drop_context& ctx, Brush::ActiveBrush& brush, const Utility::CRect& r) {
    // The fields are 16-bit and ordered top, left, bottom, right, so the clipped rectangle has to
    // fit that range. `ctx` points at this local, which makes the pointer good for the duration of
    // the walk and no longer.
    Rect pen = {int16_t(r.top), int16_t(r.left), int16_t(r.bottom), int16_t(r.right)};
    ctx.picture = ctx.target;
    ctx.type = spray_walk_type(ctx.kind);
    ctx.pen_rect = &pen;
    ctx.state = &brush.BSR;
    ctx.brush = &brush.bdef;
    for_all_tiles_touching_rect(&ctx, DropTileProc);
}

} // namespace

void ParticleRect(Picture::picture* target, float x, float y, float size, Utility::CRect& rect) {
    if (target == nullptr) {
        rect.Nullify();
        return;
    }
    particle_rect(x, y, size, target->width, target->height, rect);
}

void PixelRect(Picture::picture* target, float x, float y, Utility::CRect& rect) {
    if (target == nullptr) {
        rect.Nullify();
        return;
    }
    pixel_rect(x, y, target->width, target->height, rect);
}

// Halfway out, rho 0.5, profile 1 gives 0.75, profiles 2 and 3 give 0.5, and profile 4 gives 0.25.
// Profile 6 is solid with a rim one pixel wide, since (1 - rho) * r is the distance to the rim in
// pixels: with r 10, rho 0.9 is still about 1 and rho 0.95 gives 0.5.
float spatter_particle_weight(int profile, float rho, float r) {
    switch (profile) {
    case 1: return 1.0f - rho * rho;
    case 2: return 1.0f - 3.0f * rho * rho + 2.0f * rho * rho * rho;
    case 3: return 1.0f - rho;
    case 4: return (1.0f - rho) * (1.0f - rho);
    case 6: return std::min(1.0f, (1.0f - rho) * r);
    default: return rho;
    }
}

void RenderParticle(spray_tile& t, bool pigment, bool wetness, float x, float y, CPixel colour,
                    float diameter, float opacity, short profile, Utility::CRect& changed, bool depth_pass) {
    changed.Nullify();
    Utility::CRect r;
    if (!particle_rect(x, y, diameter, t.width, t.height, r)) return;
    // Set before the buffer checks below, so a caller gets the clipped rectangle even when a
    // missing buffer stops the painting.
    changed = r;
    const float radius = diameter * 0.5f;
    if (!(radius > 0.0f)) return;
    const short* absorption = pigment && t.state ? t.state->atab : nullptr;
    if (pigment && (t.pigment == nullptr || absorption == nullptr)) return;
    if (wetness && t.wetness == nullptr) return;
    for (int j = r.top; j < r.bottom; ++j) {
        for (int i = r.left; i < r.right; ++i) {
            const float u = (float(i) - x) / radius, v = (float(j) - y) / radius;
            const float rho2 = u * u + v * v;
            // Drops the corners of the square; the rim itself, at rho 1, is left out too.
            if (!(rho2 < 1.0f)) continue;
            const float weight = spatter_particle_weight(profile, std::sqrt(rho2), radius);
            int w = spray_fixed_cap(double(weight) * opacity);
            w = spray_selection_weight(t, i, j, w);
            if (w <= 0) continue;
            const size_t at = size_t(j) * size_t(t.stride) + size_t(i);
            if (pigment) {
                uint32_t p = t.pigment[at], out = 0;
                for (int ch = 0; ch < 3; ++ch) {
                    const int c8 = int((colour.value >> (8 * ch)) & 0xFF);
                    // Weight 65536 adds the full table entry. The entry is read as unsigned so
                    // large values stay positive, and the product needs 64 bits. With w 32768,
                    // entry 800 and level 700 the gain is 400, and the sum 1100 is held at 1023,
                    // the most a 10-bit channel can store.
                    const int64_t gain = int64_t(w) * uint16_t(absorption[c8]) / 65536;
                    const int64_t level = std::min<int64_t>(int64_t((p >> (10 * ch)) & 0x3FF) + gain, 1023);
                    out |= uint32_t(level) << (10 * ch);
                }
                // The three channels fill the low 30 bits; the top two bits of the word are kept
                // as they were.
                t.pigment[at] = (p & 0xC0000000u) | out;
            } else if (wetness) {
                t.wetness[at] += spray_def.wetness * float(w) / 65536.0f;
            } else {
                spray_write(t, i, j, colour, w, depth_pass);
            }
        }
    }
}

void RenderPixel(spray_tile& t, float x, float y, CPixel colour, float opacity, Utility::CRect& changed,
                 bool depth_pass) {
    changed.Nullify();
    Utility::CRect r;
    if (!pixel_rect(x, y, t.width, t.height, r)) return;
    changed = r;
    // On an 8-bit mask the opacity is scaled here, 1.0 becoming 65536, and held within a positive
    // int instead of going through spray_fixed_cap.
    int w = t.mask8 != nullptr ? int(std::lround(std::clamp(double(opacity) * 65536.0, 0.0, 2147483647.0)))
                               : spray_fixed_cap(opacity);
    w = spray_selection_weight(t, r.left, r.top, w);
    if (w <= 0) return;
    spray_write(t, r.left, r.top, colour, w, depth_pass);
}

namespace {

// A drop of `colour` at (x, y) on `target`: a particle or a single pixel.
drop_context drop_at(Picture::picture* target, Picture::canvas* stroke_canvas, float x, float y, CPixel colour,
                     float opacity, bool particle, bool depth_pass) {
    drop_context drop;
    drop.target = target;
    drop.stroke_canvas = stroke_canvas;
    drop.x = x;
    drop.y = y;
    drop.colour = colour;
    drop.opacity = opacity;
    drop.particle = particle;
    drop.depth_pass = depth_pass;
    // Chosen once per drop: walk_drop's walk type and the branch in DropTileProc both follow from
    // it, so they cannot disagree.
    drop.kind = choose_spray_tile_kind(depth_pass, target, stroke_canvas, particle);
    return drop;
}

// Lays `drop` (its target and where it falls filled in) and each of its
// wrap-around copies on a pattern picture, over the rectangle `place` gives
// at each place (false: none of it lies inside).
template <class Place>
void lay_drop(Brush::ActiveBrush& brush, const drop_context& drop, Utility::CRect& changed, Place place) {
    short alias = 0;
    float ax = drop.x, ay = drop.y;
    do {
        Utility::CRect r;
        // In a do-while, `continue` jumps to the condition, so a copy lying outside the picture
        // still moves on to the next alias.
        if (!place(ax, ay, r)) continue;
        changed.Add(r);
        // A fresh copy per place, because walk_drop writes the walk's own fields into it and
        // `drop` must stay the template for the rest.
        drop_context ctx = drop;
        ctx.x = ax;
        ctx.y = ay;
        walk_drop(ctx, brush, r);
    } while (Brush::CBrush::NextWrapAroundAlias(alias, ax, ay, drop.target));
}

} // namespace

void PictureRenderParticle(Brush::ActiveBrush& brush, Picture::picture* target, Picture::canvas* stroke_canvas,
                           float x, float y, CPixel colour, float radius, float opacity,
                           short profile, Utility::CRect& changed, bool depth_pass) {
    if (target == nullptr) return;
    drop_context drop = drop_at(target, stroke_canvas, x, y, colour, opacity, true, depth_pass);
    // Has to equal the diameter the lambda below passes to particle_rect, or the walked area and
    // the painted particle would differ.
    drop.size = 2.0f * radius;
    drop.profile = profile;
    lay_drop(brush, drop, changed, [&](float ax, float ay, Utility::CRect& r) {
        return particle_rect(ax, ay, 2.0f * radius, target->width, target->height, r);
    });
}

void PictureRenderPixel(Brush::ActiveBrush& brush, Picture::picture* target, Picture::canvas* stroke_canvas, float x,
                        float y, CPixel colour, float opacity, Utility::CRect& changed, bool depth_pass) {
    if (target == nullptr) return;
    const drop_context drop = drop_at(target, stroke_canvas, x, y, colour, opacity, false, depth_pass);
    lay_drop(brush, drop, changed, [&](float ax, float ay, Utility::CRect& r) {
        return pixel_rect(ax, ay, target->width, target->height, r);
    });
}

} // namespace Zantiq::Orvella::Brush
