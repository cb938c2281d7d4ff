/*
 * Paints or samples a line about one pixel thick whose colour and opacity change linearly between
 * its ends. PictureLineTo finds the rectangle the line covers and starts a tile walk; tile_proc
 * then selects the planes of each tile, moves the ends into tile coordinates and clips them, and
 * the span loop in inner covers the pixels. Mode 0 takes the same path but adds pixels to running
 * sums, which PictureLineTo clears beforehand and averages afterwards. Plane pointers, clip and
 * sums live in the line object, so it can work on one segment at a time. Preloaded drawing needs
 * PreloadTiles before it and UnlockTiles after it.
 */
#include "brush/media/aa_line.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>

#include "brush/engine/brush_dynamics.h"
#include "brush/engine/brush_host.h"
#include "brush/engine/cbrush.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/method_table.h"
#include "brush/media/aa_line_mix.h"
#include "brush/media/wc_line_ops.h"
#include "picture/canvas.h"
#include "picture/layers_neighbour.h"
#include "picture/paint_surface.h"
#include "picture/picture.h"
#include "picture/undo.h"
#include "picture/undo_entry.h"
#include "utility/fixed.h"

namespace Picture = Zantiq::Orvella::Picture;
namespace Utility = Zantiq::Orvella::Utility;

namespace Brush = Zantiq::Orvella::Brush;
namespace RIP = Zantiq::Orvella::RIP;

namespace simd = Zantiq::Orvella::Utility::simd;

namespace Zantiq::Orvella::Brush {

namespace {

// Float to 16.16, truncating; products at or beyond the int range saturate.
int32_t aal_fixed(double v) {
    // The limits are tested before the cast because converting an out-of-range double to int32_t
    // is undefined. 1.5 gives 98304, and -0.3 gives -19660, cut toward zero.
    const double p = v * 65536.0;
    if (p >= 2147483648.0) return INT32_MAX;
    if (p <= -2147483648.0) return INT32_MIN;
    return int32_t(p);
}

int aal_channel(uint32_t c, int shift) { return int((c >> shift) & 0xFF); }

// The segment as the caller gave it, carried to the tile procedures.
struct aal_context : Brush::contextinfo {
    // Lets the static tile procedures get back to the object that started the walk.
    CAntiAliasedLine* line = nullptr;
    // Ends are in the target picture's coordinates; tile_proc subtracts the tile's origin from its
    // own copies, so these stay valid for the next tile.
    float x0 = 0, y0 = 0, w0 = 0, x1 = 0, y1 = 0, w1 = 0;
    CPixel c0 = 0, c1 = 0;
    Brush::BlendMode mode = Brush::BlendMode(0);
    bool depth = false;
    int16_t line_mode = 0;
    // The walk's pen_rect points here, so the context must outlive the walk.
    Rect visit = {0, 0, 0, 0};
};

// The walk's database set for each of the line's modes.
int16_t aal_walk_type(int16_t line_mode) {
    // The slot numbers in tile_proc rely on the database set picked here, so the two switches must
    // change together.
    switch (line_mode) {
    case 4:
        return Brush::kStoreDepth;
    case 2:
        return Brush::kStoreMask;
    case 1:
        return Brush::kStoreWet;
    default:
        return Brush::kStorePixels;
    }
}

// Shared by context_mode and PictureLineTo, so the plane that is sampled and the sum that is
// reported agree on what counts as a mask.
bool aal_is_mask_kind(int kind) { return kind >= 1 && kind <= 4; }

// The wet operation in a line's slot; the lines of the stroke's threads
// share the slot.
Brush::wc_line_proc aal_wet_proc(Brush::wc_line_proc* slot) {
    // The acquire load pairs with the release store in inner. A null slot and an empty slot both
    // give null, and the caller then falls back to a default operation.
    return slot ? std::atomic_ref<Brush::wc_line_proc>(*slot).load(std::memory_order_acquire)
                : nullptr;
}

// The end-pixel coverage rules of a column's fraction.
// A column's raw coverage (half of the covered part of the top and bottom
// rows, ft and fb) made into its final fractions, by how many rows the line
// crosses in that column.
void calc_fractions_1_pixel_case(int ft, int f[3]) { f[0] = 2 * ft; }
// A fully covered row has a raw value of 128, so doubling puts whole coverage at 256.
void calc_fractions_2_pixel_case(int ft, int fb, int f[3]) {
    f[0] = 2 * ft;
    f[1] = 2 * fb;
}
// The outer rows keep half weight; the middle one is (nearly) whole.
void calc_fractions_3_pixel_case(int ft, int fb, int64_t extent, int f[3]) {
    // Three rows contain one whole middle row, so extent exceeds 65536, the shift gives at least
    // 256 and the middle row gets 255.
    f[0] = ft;
    f[1] = int(std::min<int64_t>(255, extent >> 8));
    f[2] = fb;
}

// Scales coverage by the part of the end pixel the line reaches, in 256ths: f 128 with e 128 gives
// 64.
int aal_plain_end(int f, int e) { return (f * e) >> 8; }
// Coverage for an end pixel that the previous segment has already partly painted. It is raised so
// that this layer over a plain end of 256 - e adds up to about f. With f and e both 128, q is 192,
// factor is 170 and the result is 85; over the plain 64 that makes 0.25 + 0.75 * 0.33, about one
// half.
int aal_joined_end(int f, int e) {
    const int q = 256 - (((256 - e) * f) >> 8);
    // q is 0 when f is 256 and e is 0, so the test prevents a division by zero.
    const int factor = q == 0 ? 256 : (e * (65536 / q)) >> 8;
    return (f * factor) >> 8;
}

} // namespace

// Below 2^52 the fraction v - trunc(v) is exact; larger and non-finite
// values take the library's answer.
int64_t aal_llround(double v) {
    // Written as a negated comparison so that NaN takes this branch too.
    if (!(std::fabs(v) < 4503599627370496.0)) return std::llround(v);
    const double t = std::trunc(v), f = v - t;
    // Halves go away from zero: 2.5 gives 3 and -2.5 gives -3. Testing the exact fraction avoids
    // the rounding error of adding 0.5, which would turn the largest double below 0.5 into 1.
    return int64_t(t) + (f >= 0.5 ? 1 : 0) - (f <= -0.5 ? 1 : 0);
}

// Fills f with the coverage of the rows crossed by a column centred on V with half height h, both
// 16.16, and returns how many rows there are. V at 2.25 with h at 0.5 spans 1.75 to 2.75: ft is
// 32, fb is 96, and rows 1 and 2 get 64 and 192.
int aal_column_fractions(int64_t V, int64_t h, int f[3]) {
    const int64_t top = V - h, bottom = V + h;
    // r1 is the last row really touched; a bottom edge exactly on a row boundary does not count
    // the row beneath it.
    const int64_t r0 = top >> 16, r1 = ((bottom + 0xffff) >> 16) - 1;
    const int ft = int(((r0 + 1) * 65536 - top) >> 9);
    const int fb = int((bottom - r1 * 65536) >> 9);
    // Capped at three, the size of f. A 45 degree line spans about 1.41 rows and so touches three
    // at most.
    const int rows = int(std::min<int64_t>(r1 - r0, 2)) + 1;
    if (rows == 1)
        calc_fractions_1_pixel_case(ft, f);
    else if (rows == 2)
        calc_fractions_2_pixel_case(ft, fb, f);
    else
        calc_fractions_3_pixel_case(ft, fb, bottom - top, f);
    return rows;
}

CAntiAliasedLine::CAntiAliasedLine() : jitter_random() {
    clip = Utility::CRect();
    bounds = Utility::CRect();
    jitter_random.Reset(0x1234567);
}

// Scales coverage, in 0 to 65535, by the top byte of the selection's pixel at a canvas position.
// Mode 2 paints where the mask is set, mode 3 where it is not, and other modes leave the coverage
// alone.
void selection_multiply(Picture::canvas* selection, int mode, short x, short y, int& coverage) {
    if (selection == nullptr) return;
    if (mode != 2 && mode != 3) return;
    unsigned pixel = 0;
    // A position off the canvas, or a failed read, counts as mask 0: mode 2 then paints nothing
    // there and mode 3 keeps the full coverage.
    if (x < 0 || y < 0 || x >= selection->width || y >= selection->height ||
        !Picture::PaintSurface::get().read_row(selection->pixel_db.get(), y, x, 1, &pixel))
        pixel = 0;
    int m = int(pixel >> 24);
    if (mode == 3) m = 255 - m;
    const int n = m * coverage;
    // Approximates a division by 255 with shifts: mask 128 on coverage 65535 gives 32895.
    coverage = (n + (n >> 8)) >> 8;
}

void CAntiAliasedLine::SumColor(unsigned pixel, int weight, int x, int y, bool depth) {
    // The scale of the weights drops out, because PictureLineTo divides the sums by weight_sum.
    const float w = float(weight) / 65536.0f;
    if (depth) {
        // Depth words are signed, so they are converted before averaging; as unsigned, a small
        // negative depth would read as a huge one.
        scalar_sum += float(int32_t(pixel)) * w;
        weight_sum += w;
        return;
    }
    const unsigned a = pixel >> 24;
    // The top byte is transparency here, so a pixel with 0 there is opaque and is summed unchanged
    // on either path.
    if (state->pick_up_underlying) {
        // Sampling what the eye sees: a pixel the layer does not cover whole
        // is laid over what lies beneath the layer at (x, y), a canvas
        // position.
        if (a != 0) {
            Brush::IBrushDynamicsHost& host = Brush::BrushDynamicsHost::get();
            Picture::picture* whole = target_canvas ? static_cast<Picture::picture*>(target_canvas)
                                           : static_cast<Picture::picture*>(Picture::main_drawing_buffer);
            uint32_t below = host.load_pixel_composited_below_floater(whole, target, short(x), short(y));
            const uint32_t over = pixel;
            host.pixel_combine(target, &below, &over);
            pixel = below;
        }
    } else if (state->transparent_target && a != 0) {
        // A pixel of a layer's transparent part reads as its colour over
        // white when the brush state treats the top byte as transparency.
        const int k = 65535 - 257 * int(a);
        // k is the pixel's opaque share in 16 bits. With a at 128, k is 32639 and a black channel
        // reads as 128; with a at 255, k is 0 and the result is white.
        unsigned out = 0;
        for (int shift = 16; shift >= 0; shift -= 8) {
            const int c = aal_channel(pixel, shift);
            out |= unsigned(255 - (((255 - c) * k + 0x8000) >> 16)) << shift;
        }
        pixel = out;
    }
    red_sum += float(aal_channel(pixel, 16)) * w;
    green_sum += float(aal_channel(pixel, 8)) * w;
    blue_sum += float(aal_channel(pixel, 0)) * w;
    weight_sum += w;
}

void CAntiAliasedLine::SumColor8(unsigned char value, int weight) {
    const float w = float(weight) / 65536.0f;
    mask_sum += float(value) * w;
    weight_sum += w;
}

// The span loop for both directions. It needs u1 above u0, which aal_dispatch arranges, and the
// plane pointers, row strides and clip already set. It advances one pixel along u at a time and
// covers up to three across v. The drawn rectangle is left untouched on an early return.
template <bool Vertical>
void CAntiAliasedLine::inner(float x0, float y0, float w0, float t0, CPixel c0, float x1, float y1,
                             float w1, float t1, CPixel c1, Utility::CRect& drawn, Brush::BlendMode mode,
                             short dh, short dv, Picture::canvas* selection, bool depth) {
    // u runs along the major axis (columns of an x-major segment), v across.
    const float u0 = Vertical ? y0 : x0, v0 = Vertical ? x0 : y0;
    const float u1 = Vertical ? y1 : x1, v1 = Vertical ? x1 : y1;
    const int clip_u0 = Vertical ? clip.top : clip.left, clip_u1 = Vertical ? clip.bottom : clip.right;
    const int clip_v0 = Vertical ? clip.left : clip.top, clip_v1 = Vertical ? clip.right : clip.bottom;

    const double du = double(u1) - double(u0), dv_ = double(v1) - double(v0);
    // Refuses a zero or reversed length, and NaN as well, before it is used as a divisor.
    if (!(du > 0)) return;
    const double k = 1.0 / du;
    int64_t h = 0x8000;
    // Half the thickness of the line as measured along v, which grows with the slope: 0.5 for a
    // level line, 0.625 for a run of 4 and rise of 3, about 0.707 at 45 degrees.
    if (dv_ != 0) h = aal_llround(0.5 * k * std::sqrt(du * du + dv_ * dv_) * 65536.0);
    if (h < 0x8000) h = 0x8000;

    const int64_t U0 = aal_fixed(u0), V0 = aal_fixed(v0), U1 = aal_fixed(u1), V1 = aal_fixed(v1);
    // Steps per pixel along u for position, opacity and the distance along the segment.
    const int64_t sv = aal_fixed(dv_ * k), so = aal_fixed((double(w1) - w0) * k), st = aal_fixed((double(t1) - t0) * k);
    const bool drawing = mode != 0;
    int32_t s_ch[3] = {0, 0, 0};
    float s_depth = 0;
    if (drawing) {
        if (depth) {
            // Depth is interpolated in a float with 14 fraction bits, where colour channels use
            // 16.16 integers.
            s_depth = std::trunc(float(k * (double(int32_t(c1)) - double(int32_t(c0))) * 16384.0));
        } else {
            for (int i = 0; i < 3; ++i) {
                const int sh = 16 - 8 * i;
                s_ch[i] = aal_fixed((aal_channel(c1, sh) - aal_channel(c0, sh)) * k);
            }
        }
    }

    // The start is rounded down and the end up, so each pixel the segment touches is included:
    // 1.25 to 4.5 gives pixels 1 to 4.
    const int64_t first_u = U0 >> 16, end_u = (U1 + 0xffff) >> 16;
    const int64_t us = std::max<int64_t>(clip_u0, first_u);
    const int64_t ue = std::min<int64_t>(clip_u1, end_u);
    if (us >= ue) return;

    // Offset from the segment's start to the left edge of the first column drawn. It is zero or
    // negative at the segment's own first pixel, and positive when clipping skips columns, so the
    // ramps jump ahead without stepping through them.
    const double d = double(us * 65536 - U0);
    int64_t V = V0 + int64_t(std::trunc(double(sv) * d / 65536.0));
    int64_t O = aal_fixed(w0) + int64_t(std::trunc(double(so) * d / 65536.0));
    int64_t T = aal_fixed(t0) + int64_t(std::trunc(double(st) * d / 65536.0));
    int64_t acc[3] = {0, 0, 0};
    float acc_depth = 0;
    if (drawing) {
        if (depth) {
            const double p = std::clamp(std::trunc(double(s_depth) * d / 65536.0), -65536.0, 65536.0);
            acc_depth = float(double(int32_t(c0)) * 16384.0 + p);
        } else {
            for (int i = 0; i < 3; ++i)
                acc[i] = int64_t(aal_channel(c0, 16 - 8 * i)) * 65536 + int64_t(std::trunc(double(s_ch[i]) * d / 65536.0));
        }
    }

    // The covered rectangle in (u, v), tested against the clip rectangle.
    int64_t cover_v0, cover_v1;
    if (V < V1) {
        cover_v0 = (V - h) >> 16;
        // Adding 0xffff rounds the far edge up, making it exclusive like end_u.
        cover_v1 = (V1 + h + 0xffff) >> 16;
    } else {
        cover_v0 = (V1 - h) >> 16;
        cover_v1 = (V + h + 0xffff) >> 16;
    }
    // Stays false when the whole strip fits inside the clip, and the loop then skips its test per
    // row.
    bool test_rows = false;
    if (!(cover_v0 >= clip_v0 && cover_v1 <= clip_v1)) {
        if (!(cover_v0 < clip_v1 && clip_v0 < cover_v1)) return;
        cover_v0 = std::max<int64_t>(cover_v0, clip_v0);
        cover_v1 = std::min<int64_t>(cover_v1, clip_v1);
        test_rows = true;
    }
    // CRect takes top, left, bottom, right, so u supplies the rows of a vertical run and the
    // columns of a horizontal one.
    if (Vertical)
        drawn = Utility::CRect(int(us), int(cover_v0), int(ue), int(cover_v1));
    else
        drawn = Utility::CRect(int(cover_v0), int(us), int(cover_v1), int(ue));

    Brush::wc_line_proc wet = nullptr;
    if (pixels && water) {
        wet = aal_wet_proc(wet_line);
        if (wet == nullptr) {
            // No wet operation chosen: the grainy build-up stands in and
            // stays installed. Every thread that gets here stores the same value.
            if (wet_line)
                std::atomic_ref<Brush::wc_line_proc>(*wet_line).store(WCGrainyWetBuildup,
                                                                      std::memory_order_release);
            wet = WCGrainyWetBuildup;
        }
    }
    // aal_dispatch may have swapped the ends; the direction of t still tells which one was the
    // segment's start.
    const bool increasing = t1 - t0 > 0;
    // Taken before clipping, so the edge of a tile is not mistaken for the end of the line.
    const int64_t last_u = end_u - 1;
    // Plain cover into opaque pixels goes through the four-pixel mix: a
    // segment covers each pixel of the tile at most once, so the pixels can
    // be mixed in any grouping.
    const bool grouped = drawing && !depth && mode == Brush::kBlendCover && pixels && !top_byte &&
                         !water && !state->transparent_target;
    const int span_mode = state->span_mode;
    // The pixels mix with the line's brush, read once for the run.
    const Brush::brush_state_record& mix_state = *state;
    const int16_t* const absorption = state->atab;
    const int mix_dab = int(brush->dab_type);
    const simd::Level level = simd::active_level();
    aal_mix_quad quad;
    int queued = 0;
    // Covered parts of the first and last pixels in 256ths: a start at 1.25 gives 192 and an end
    // at 4.5 gives 128. Subtracting 1 from U1 makes an end exactly on a pixel boundary count as a
    // whole pixel, 256, instead of 0.
    const int e_start = int(((first_u + 1) * 65536 - U0) >> 8);
    const int e_end = int((U1 - ((U1 - 1) >> 16) * 65536) >> 8);

    for (int64_t u = us; u < ue; ++u) {
        CPixel color = c0;
        int opacity = int(std::clamp<int64_t>(O, INT32_MIN, INT32_MAX));
        // The hook runs before the opacity test, so the test sees any opacity it sets. The clamps
        // keep the 64-bit ramps within int range.
        if (hook) hook(hook_data, int(std::clamp<int64_t>(T, INT32_MIN, INT32_MAX)), color, opacity, depth);
        // Transparent columns are skipped when painting, but the ramps below still advance.
        // Sampling ignores opacity here.
        if (!(opacity < 1 && drawing)) {
            int f[3] = {0, 0, 0};
            const int rows = aal_column_fractions(V, h, f);
            const int64_t r0 = (V - h) >> 16;
            // Opacity above 0x10000 leaves coverage as it is, so it cannot exceed full strength.
            // At 0x8000 a coverage of 192 becomes 96.
            if (drawing && opacity <= 0x10000)
                for (int i = 0; i < rows; ++i) f[i] = int((int64_t(f[i]) * opacity) >> 16);
            // The segment's own start takes the joined rule and its far end the plain one,
            // whichever way it runs along u. Where two segments meet at 3.25, the first covers a
            // quarter of the pixel and the second fills in the rest.
            if (u == first_u)
                for (int i = 0; i < rows; ++i) f[i] = increasing ? aal_joined_end(f[i], e_start) : aal_plain_end(f[i], e_start);
            if (u == last_u)
                for (int i = 0; i < rows; ++i) f[i] = increasing ? aal_plain_end(f[i], e_end) : aal_joined_end(f[i], e_end);
            if (!hook && drawing) {
                if (depth) {
                    // Adds half a unit before dropping the 14 fraction bits, so depth is rounded
                    // and not cut.
                    color = CPixel(uint32_t((int32_t(acc_depth) + 0x2000) >> 14));
                } else if (u != first_u) {
                    // The first pixel keeps c0 exactly, since its ramp value lies at or before the
                    // start point. Later pixels take c0's top byte and ramp the three channels.
                    uint32_t c = color & 0xFF000000u;
                    for (int i = 0; i < 3; ++i)
                        c |= uint32_t(std::clamp<int64_t>((acc[i] + 0x8000) >> 16, 0, 255)) << (16 - 8 * i);
                    color = CPixel(c);
                }
            }
            for (int i = 0; i < rows; ++i) {
                const int64_t r = r0 + i;
                // Rows are tested one by one because a column may lie partly inside the clip.
                if (test_rows && (r < clip_v0 || r >= clip_v1)) continue;
                const int px = int(Vertical ? r : u), py = int(Vertical ? u : r);
                if (!drawing) {
                    if (pixels) {
                        SumColor(pixels[size_t(py) * size_t(pixel_row) + size_t(px)], f[i], px + dh, py + dv, depth);
                    } else if (mask_bytes) {
                        SumColor8(mask_bytes[size_t(py) * size_t(mask_row) + size_t(px)], f[i]);
                    }
                    continue;
                }
                // Multiplying by 257 stretches 0 to 255 over 0 to 65535. The cap comes first
                // because whole coverage can be 256, which would give 65792.
                int c = std::min(f[i], 255) * 257;
                selection_multiply(selection, span_mode, short(px + dh), short(py + dv), c);
                const uint32_t col = uint32_t(color);
                if (pixels) {
                    uint32_t& p = pixels[size_t(py) * size_t(pixel_row) + size_t(px)];
                    if (top_byte) {
                        // The mask lives in the top byte of the word; the colour's low byte is the
                        // mask value being painted, and the other three bytes of the pixel are
                        // preserved.
                        const int m =
                            Brush::NewBrushMaskMix(uint8_t(col & 0xFF), uint8_t(p >> 24), c) & 0xFF;
                        p = (p & 0x00FFFFFFu) | (uint32_t(m) << 24);
                    } else if (water) {
                        // Pigment and water share the same index, so both planes must have the
                        // same row stride.
                        wet(absorption, col, &p,
                            &water[size_t(py) * size_t(pixel_row) + size_t(px)], c);
                    } else if (grouped) {
                        // The queue keeps the pixel's address, so the pixel is not changed until
                        // the group is mixed.
                        quad.pixel[queued] = &p;
                        quad.colour[queued] = col;
                        quad.weight[queued] = c;
                        if (++queued == 4) {
                            aal_cover_mix4(quad, span_mode, level);
                            queued = 0;
                        }
                    } else {
                        p = NewBrushMix(mix_state, mix_dab, col, p, c, depth, mode);
                    }
                } else if (mask_bytes) {
                    uint8_t& b = mask_bytes[size_t(py) * size_t(mask_row) + size_t(px)];
                    b = uint8_t(Brush::NewBrushMaskMix(uint8_t(col & 0xFF), b, c) & 0xFF);
                }
            }
        }
        // Advanced for skipped columns too, or the rest of the line would shift sideways and fade
        // at the wrong place.
        V += sv;
        O += so;
        T += st;
        for (int i = 0; i < 3; ++i) acc[i] += s_ch[i];
        acc_depth = std::trunc(acc_depth + s_depth);
    }
    // Mixes the one to three pixels left over from the last group; without this the end of the run
    // would be lost. Ten pixels make two groups of four and leave two for here.
    for (int i = 0; i < queued; ++i)
        *quad.pixel[i] = NewBrushMix(mix_state, mix_dab, quad.colour[i], *quad.pixel[i], quad.weight[i], false, mode);
}

// For segments longer in x than in y, with x0 below x1.
void CAntiAliasedLine::HorizInner(float x0, float y0, float w0, float t0, CPixel c0, float x1,
                                  float y1, float w1, float t1, CPixel c1, Utility::CRect& drawn,
                                  Brush::BlendMode mode, short dh, short dv, Picture::canvas* selection,
                                  bool depth) {
    inner<false>(x0, y0, w0, t0, c0, x1, y1, w1, t1, c1, drawn, mode, dh, dv, selection, depth);
}

// For the remaining segments, with y0 below y1; inner swaps the axes.
void CAntiAliasedLine::VertInner(float x0, float y0, float w0, float t0, CPixel c0, float x1,
                                 float y1, float w1, float t1, CPixel c1, Utility::CRect& drawn,
                                 Brush::BlendMode mode, short dh, short dv, Picture::canvas* selection,
                                 bool depth) {
    inner<true>(x0, y0, w0, t0, c0, x1, y1, w1, t1, c1, drawn, mode, dh, dv, selection, depth);
}

// Cuts the segment to the clip rectangle plus a margin by repeatedly moving an outside end onto a
// boundary and interpolating its opacity, t and colour. The ends are changed in place, even when
// the result is false.
bool CAntiAliasedLine::Clip(float& x0, float& y0, float& w0, float& t0, CPixel& c0, float& x1, float& y1, float& w1,
                            float& t1, CPixel& c1, bool depth) const {
    // The margin of two pixels keeps a cut end outside the clip. inner treats the first and last
    // pixel specially, and at a cut end that would leave a visible seam between tiles.
    const float L = float(clip.left) - 2, R = float(clip.right) + 2, T = float(clip.top) - 2,
                B = float(clip.bottom) + 2;
    auto code = [&](float x, float y) {
        // Bits: 1 right, 2 left, 4 above, 8 below. Zero means inside, and a point exactly on a
        // boundary is inside.
        int c = x > R ? 1 : (x < L ? 2 : 0);
        c |= y > B ? 8 : (y < T ? 4 : 0);
        return c;
    };
    int a = code(x0, y0), b = code(x1, y1);
    for (int iteration = 0;; ++iteration) {
        if ((a | b) == 0) return true;
        // A shared bit means both ends lie beyond the same side. The limit on rounds ends the loop
        // if rounding keeps an end outside.
        if ((a & b) != 0 || iteration >= 8) return false;
        const bool first = a != 0;
        float &px = first ? x0 : x1, &py = first ? y0 : y1, &pw = first ? w0 : w1, &pt = first ? t0 : t1;
        CPixel& pc = first ? c0 : c1;
        const float qx = first ? x1 : x0, qy = first ? y1 : y0, qw = first ? w1 : w0, qt = first ? t1 : t0;
        const CPixel qc = first ? c1 : c0;
        const int bits = first ? a : b;
        const bool on_x = (bits & 3) != 0;
        const float boundary = (bits & 2) ? L : (bits & 1) ? R : (bits & 8) ? B : T;
        float& p_axis = on_x ? px : py;
        float& p_other = on_x ? py : px;
        const float q_axis = on_x ? qx : qy, q_other = on_x ? qy : qx;
        if (q_axis == p_axis) {
            p_axis = boundary;
        } else {
            // The share of the way from the outside end to the other one at which the boundary
            // lies.
            const float f = (boundary - p_axis) / (q_axis - p_axis);
            p_other += (q_other - p_other) * f;
            pw += (qw - pw) * f;
            pt += (qt - pt) * f;
            const double scaled = double(f) * 65536.0;
            // The share again with 8 fraction bits for the integer colour mix: 0.5 becomes 128.
            // The test keeps the cast within int range.
            const int g = scaled >= 2147483648.0 ? 8388607 : (int(scaled) >> 8);
            if (depth) {
                const int64_t diff = int64_t(int32_t(qc)) - int64_t(int32_t(pc));
                pc = CPixel(uint32_t(int32_t(int64_t(int32_t(pc)) + ((diff * ((int64_t(g) * 257) >> 2) + 8192) >> 14))));
            } else {
                uint32_t out = 0;
                for (int shift = 16; shift >= 0; shift -= 8) {
                    const int64_t ch = aal_channel(pc, shift), other = aal_channel(qc, shift);
                    // Moves the channel toward the other end with rounding: from 0 toward 200 at g
                    // 128 gives 100.
                    const int64_t v = ch + ((int64_t(g) * (other - ch) * 257 + 0x8000) >> 16);
                    out |= uint32_t(std::clamp<int64_t>(v, 0, 255)) << shift;
                }
                pc = CPixel(out);
            }
            // Written last, because f is computed from the old value. Storing the boundary itself,
            // not an interpolated value, makes this axis test as inside in the next code.
            p_axis = boundary;
        }
        if (first)
            a = code(x0, y0);
        else
            b = code(x1, y1);
    }
}

namespace {

// Orders the ends along the segment's major axis and runs its span loop.
void aal_dispatch(CAntiAliasedLine& line, float x0, float y0, float w0, float t0, CPixel c0,
                  float x1, float y1, float w1, float t1, CPixel c1, Utility::CRect& drawn,
                  Brush::BlendMode mode, short dh, short dv, Picture::canvas* selection, bool depth) {
    // A segment of equal extent in x and y goes to the vertical loop; LineToRect breaks the tie
    // the same way.
    if (std::fabs(x0 - x1) > std::fabs(y0 - y1)) {
        if (x0 == x1) return;
        if (x0 > x1) {
            // The ends are exchanged with everything that belongs to them. t goes along, which is
            // how inner recognises a reversed segment.
            std::swap(x0, x1), std::swap(y0, y1), std::swap(w0, w1), std::swap(t0, t1), std::swap(c0, c1);
        }
        line.HorizInner(x0, y0, w0, t0, c0, x1, y1, w1, t1, c1, drawn, mode, dh, dv, selection, depth);
    } else {
        if (y0 == y1) return;
        if (y0 > y1) {
            std::swap(x0, x1), std::swap(y0, y1), std::swap(w0, w1), std::swap(t0, t1), std::swap(c0, c1);
        }
        line.VertInner(x0, y0, w0, t0, c0, x1, y1, w1, t1, c1, drawn, mode, dh, dv, selection, depth);
    }
}

Rect aal_to_rect(const Utility::CRect& r) {
    // Clamped because a plain narrowing would wrap: 40000 becomes 32767 and not a negative edge.
    auto c16 = [](int v) { return int16_t(std::clamp(v, -32768, 32767)); };
    return Rect{c16(r.top), c16(r.left), c16(r.bottom), c16(r.right)};
}

} // namespace

// Draws straight into the planes and clip already set in the line, without a tile walk, undo
// saving or wrap-around.
void CAntiAliasedLine::LineTo(float x0, float y0, float w0, CPixel c0, float x1, float y1, float w1,
                              CPixel c1, Utility::CRect& drawn, Brush::BlendMode mode, short dh, short dv,
                              Picture::canvas* selection, bool depth) {
    float t0 = 0, t1 = 1;
    if (!Clip(x0, y0, w0, t0, c0, x1, y1, w1, t1, c1, depth)) return;
    aal_dispatch(*this, x0, y0, w0, t0, c0, x1, y1, w1, t1, c1, drawn, mode, dh, dv, selection, depth);
}

int16_t CAntiAliasedLine::context_mode(bool depth) const {
    // Depth is tested first, so it takes priority over an active mask, and a mask over a wet
    // layer.
    if (depth) return 4;
    const Brush::drawing_mask m = Brush::BrushHost::get().main_drawing_mask();
    if (m.present && aal_is_mask_kind(m.kind)) return 2;
    // The layers model is asked about a target only if it is set and is not the canvas itself.
    if (target != nullptr && target != static_cast<Picture::picture*>(target_canvas) &&
        Registered<Picture::ILayersModel>::get().GetCruiserType(target) == 4)
        return 1;
    return 0;
}

// Handles one tile of the walk: saves it for undo, picks its planes, shifts and clips the segment,
// draws, then marks the cells written. Returning early leaves the tile unpainted.
void CAntiAliasedLine::tile_proc(Brush::contextinfo* ctx, Brush::tileinfo* info, bool preloaded) {
    auto* lc = static_cast<aal_context*>(ctx);
    Picture::picture* p = ctx->picture;
    if (p == nullptr) return;
    // A mask tile whose width differs from the paint cell holds one byte per pixel; otherwise the
    // mask sits in the top byte of 32-bit words.
    const bool mask8 = lc->line_mode == 2 && info->width != int16_t(Picture::kPaintCellSize);
    // The databases this mode draws, with the undo plane each is saved into.
    int slots[3] = {-1, -1, -1};
    switch (lc->line_mode) {
    case 4: slots[0] = 2; break;
    case 1: slots[0] = 0, slots[1] = 1, slots[2] = 2; break;
    default: slots[0] = 0; break;
    }
    // Preloaded tiles skip this, as PreloadTiles has already handed the undo entry to the preload
    // walk.
    if (!preloaded) {
        bool save = Brush::BrushHost::get().main_drawing_undo();
        if (!mask8) save = save && !(target_canvas != nullptr && target_canvas->undo_suspended);
        Picture::undo_stack_entry* entry = target_canvas ? target_canvas->get_latest_active_undo() : nullptr;
        for (int s : slots) {
            if (s < 0 || info->database[s] == nullptr) continue;
            RIP::IPictureDatabase* saved = nullptr;
            // Depth is saved in its own plane of the entry. In the wet mode slots 1 and 2 have
            // theirs, while slot 0 passes null.
            if (entry && lc->line_mode == 4) saved = entry->plane3_db.get();
            if (entry && lc->line_mode == 1) saved = s == 1 ? entry->plane2_db.get() : s == 2 ? entry->plane4_db.get() : nullptr;
            // A companion plane with nowhere to be saved is not drawn: its
            // tiles would go into the colour plane's saved database.
            if (save && s != 0 && saved == nullptr) {
                Picture::PaintSurface::get().note_failure(Picture::pixel_status::unsaved);
                return;
            }
            // A cell that cannot be saved is not drawn, since its change could not be undone.
            if (!Picture::PaintSurface::get().save_cell(info->database[s], info->col, info->row, save, saved)) return;
        }
    }
    // Cleared because inner chooses its path by which pointers are set, and those of the previous
    // tile would still be here.
    pixels = water = nullptr;
    mask_bytes = nullptr;
    top_byte = false;
    int tile_w = Picture::kPaintCellSize, tile_h = Picture::kPaintCellSize;
    auto words = [&](int slot) -> uint32_t* {
        return info->words[slot];
    };
    switch (lc->line_mode) {
    case 4:
        pixels = words(2);
        if (!pixels) return;
        break;
    case 2:
        if (mask8) {
            mask_bytes = reinterpret_cast<uint8_t*>(words(0));
            if (!mask_bytes) return;
            tile_w = info->width;
            tile_h = info->height;
            mask_row = info->width;
        } else {
            pixels = words(0);
            if (!pixels) return;
            top_byte = true;
        }
        break;
    case 1:
        // A watercolour layer's pigment is its wet plane and its water the
        // water plane, as the wet dabs deposit them. The walk puts the water
        // plane second except for the methods that work on dried pigment,
        // which have no line operation.
        if (info->database[1] != p->water_db.get()) return;
        pixels = words(2);
        water = words(1);
        if (!pixels || !water) return;
        break;
    default:
        pixels = words(0);
        if (!pixels) return;
        break;
    }
    pixel_row = Picture::kPaintCellSize;
    // Tiles at the right and bottom may reach past the picture. In a picture 1000 wide, a tile
    // starting at 960 has 40 usable columns.
    clip = Utility::CRect(0, 0, std::min(tile_h, p->height - info->top), std::min(tile_w, p->width - info->left));

    float x0 = lc->x0 - info->left, y0 = lc->y0 - info->top, x1 = lc->x1 - info->left, y1 = lc->y1 - info->top;
    float w0 = lc->w0, w1 = lc->w1, t0 = 0, t1 = 1;
    CPixel c0 = lc->c0, c1 = lc->c1;
    short dh = 0, dv = 0;
    Picture::canvas* selection = nullptr;
    if (p != static_cast<Picture::picture*>(target_canvas) || lc->depth || mask8) {
        // dh and dv turn tile positions into the canvas positions used for the selection and for
        // sampling. When a selection is not set, selection_multiply leaves the coverage unchanged.
        dh = short(info->left + p->h);
        dv = short(info->top + p->v);
        selection = target_canvas;
    }
    if (!Clip(x0, y0, w0, t0, c0, x1, y1, w1, t1, c1, lc->depth)) return;
    Utility::CRect drawn;
    drawn.Nullify();
    aal_dispatch(*this, x0, y0, w0, t0, c0, x1, y1, w1, t1, c1, drawn, lc->mode, dh, dv, selection, lc->depth);
    // Mode 0 only samples. A painted cell is marked written: the store then
    // keeps it (a cell loaded as its plane's constant and left unmarked would
    // stay on the constant-tile list, be handed to another picture's cell
    // with these words, and lose them here).
    if (lc->mode == 0) return;
    for (int s : slots)
        if (s >= 0 && info->database[s] != nullptr && info->words[s] != nullptr)
            Picture::PaintSurface::get().cell_written(info->database[s], info->col, info->row);
}

void CAntiAliasedLine::LineToTileProc(Brush::contextinfo* ctx, Brush::tileinfo* info) {
    // The walk calls a static procedure, so the line object is recovered from the context.
    static_cast<aal_context*>(ctx)->line->tile_proc(ctx, info, false);
}

void CAntiAliasedLine::LineToPreloadedTileProc(Brush::contextinfo* ctx, Brush::tileinfo* info) {
    static_cast<aal_context*>(ctx)->line->tile_proc(ctx, info, true);
}

// Finds the pixels the segment covers, using the same arithmetic as inner, and limits them to
// bounds. A level line from (1.25, 2) to (4.5, 2) gives rows 1 to 2 and columns 1 to 4. The result
// is null when nothing is covered.
void CAntiAliasedLine::LineToRect(float x0, float y0, float x1, float y1, Utility::CRect& r) const {
    r.Nullify();
    double dx = double(x1) - x0, dy = double(y1) - y0;
    if (dx == 0 && dy == 0) return;
    const bool x_major = std::fabs(dx) > std::fabs(dy);
    // u along the major axis, v across it.
    double u0 = x_major ? x0 : y0, v0 = x_major ? y0 : x0, u1 = x_major ? x1 : y1, v1 = x_major ? y1 : x1;
    if (u0 > u1) std::swap(u0, u1), std::swap(v0, v1);
    const double du = u1 - u0, dv = v1 - v0;
    // du is the larger extent and both cannot be zero at this point, so the division is sound.
    const double m = dv / du;
    const int64_t h = std::max<int64_t>(0x8000, std::llabs(aal_llround(0.5 * std::sqrt(du * du + dv * dv) / du * 65536.0)));
    const int64_t U0 = aal_fixed(u0), U1 = aal_fixed(u1), V0 = aal_fixed(v0), V1 = aal_fixed(v1);
    const int64_t lo = U0 >> 16, hi = (U1 + 0xffff) >> 16;
    if (lo >= hi) return;
    // The line's position at the left edge of its first pixel, slightly before the real start, as
    // inner computes it.
    const int64_t VL = V0 + int64_t(std::trunc(m * 65536.0 * double(lo * 65536 - U0) / 65536.0));
    const int64_t top = (std::min(VL, V1) - h) >> 16, bottom = (std::max(VL, V1) + h + 0xffff) >> 16;
    Utility::CRect out = x_major ? Utility::CRect(int(top), int(lo), int(bottom), int(hi)) : Utility::CRect(int(lo), int(top), int(hi), int(bottom));
    if (!(bounds.left < out.right && bounds.top < out.bottom && out.left < bounds.right && out.top < bounds.bottom))
        return;
    out.Intersect(bounds);
    r = out;
}

// Draws or samples a segment together with its wrap-around copies. Drawing returns true; sampling
// returns false when no weight was gathered, and sample_result is then not written.
bool CAntiAliasedLine::PictureLineTo(float x0, float y0, float w0, CPixel c0, float x1, float y1,
                                     float w1, CPixel c1, Utility::CRect& changed, Brush::BlendMode mode,
                                     bool depth, bool preloaded, bool jitter) {
    if (jitter) {
        float* ends[4] = {&x0, &x1, &y0, &y1};
        // With a scaled random value from 0 to 1, each coordinate moves by at most an eighth of a
        // pixel.
        for (float* v : ends) *v += (float(jitter_random.Random()) * jitter_random.scale - 0.5f) * 0.25f;
    }
    // Applies when this segment starts exactly at the previous one's end. If the long axis changes
    // while both run along the same one of the two diagonals tested here, the start slides one
    // pixel along its own line.
    if (previous_segment && previous_segment[2] == x0 && previous_segment[3] == y0) {
        const float pdx = previous_segment[2] - previous_segment[0], pdy = previous_segment[3] - previous_segment[1];
        const float dx = x1 - x0, dy = y1 - y0;
        const bool prev_x = std::fabs(pdy) < std::fabs(pdx), new_x = std::fabs(dy) < std::fabs(dx);
        const bool down_right = pdx > 0 && pdy < 0 && dx > 0 && dy < 0;
        const bool up_left = pdx < 0 && pdy > 0 && dx < 0 && dy > 0;
        if (prev_x && !new_x && (down_right || up_left)) {
            // With dx 2 and dy -4, a start at (10, 10) moves to (9.5, 11), which is still on the
            // line.
            x0 += dx / dy;
            y0 += 1;
        } else if (new_x && !prev_x && (down_right || up_left)) {
            x0 += 1;
            y0 += dy / dx;
        }
    }
    const Brush::drawing_mask dm = Brush::BrushHost::get().main_drawing_mask();
    const bool masked = dm.present && aal_is_mask_kind(dm.kind);
    // The sums gather over the tiles and wrapped copies of this call, so they must start from
    // zero.
    if (mode == 0) {
        if (depth)
            scalar_sum = 0;
        else if (masked)
            mask_sum = 0;
        else
            red_sum = green_sum = blue_sum = 0;
        weight_sum = 0;
    }
    changed.Nullify();
    bool any = false;
    const int16_t line_mode = context_mode(depth);
    short index = 0;
    // Runs once for the segment as given, then again for each wrapped copy of it.
    for (;;) {
        Utility::CRect r;
        LineToRect(x0, y0, x1, y1, r);
        if (!r.IsEmpty() && r.left < r.right && r.top < r.bottom) {
            if (any)
                changed.Add(r);
            else
                changed = r;
            any = true;
            aal_context ctx;
            ctx.picture = target;
            ctx.type = aal_walk_type(line_mode);
            ctx.visit = aal_to_rect(r);
            // Points into the context itself, so a copy of the context would still refer to this
            // one's rectangle.
            ctx.pen_rect = &ctx.visit;
            // No brush state: the walk would otherwise write its strides into
            // the shared record from every worker thread.
            ctx.state = nullptr;
            ctx.brush = brush;
            ctx.flag = depth ? 1 : 0;
            ctx.line = this;
            ctx.x0 = x0, ctx.y0 = y0, ctx.w0 = w0, ctx.c0 = c0;
            ctx.x1 = x1, ctx.y1 = y1, ctx.w1 = w1, ctx.c1 = c1;
            ctx.mode = mode;
            ctx.depth = depth;
            ctx.line_mode = line_mode;
            if (preloaded)
                for_all_preloaded_tiles_touching_rect(&ctx, LineToPreloadedTileProc);
            else
                for_all_tiles_touching_rect(&ctx, LineToTileProc);
        }
        // NextWrapAroundAlias takes the index by reference. The second end is given the saved
        // value, so both ends move to the same copy and the line keeps its shape.
        const short before = index;
        if (!Brush::CBrush::NextWrapAroundAlias(index, x0, y0, target_canvas)) break;
        short again = before;
        Brush::CBrush::NextWrapAroundAlias(again, x1, y1, target_canvas);
    }
    if (!any) changed.Nullify();
    if (mode != 0) return true;
    // Nothing was sampled, so there is no average; this also keeps the division below from using
    // zero.
    if (weight_sum == 0) return false;
    const float w = 1.0f / weight_sum;
    if (sample_result == nullptr) return true;
    if (depth) {
        *sample_result = uint32_t(int32_t(scalar_sum * w));
    } else if (masked) {
        *sample_result = uint32_t(int32_t(mask_sum * w));
    } else {
        // Rounds the average and holds it within a byte, so one channel cannot spill into the next
        // when they are packed.
        auto byte = [&](float sum) { return uint32_t(std::clamp<int>(Utility::trueround32(sum * w), 0, 255)); };
        *sample_result = (byte(red_sum) << 16) | (byte(green_sum) << 8) | byte(blue_sum);
    }
    return true;
}

// Preloads one rectangle enclosing a whole set of segments, so tiles between scattered segments
// are included.
void CAntiAliasedLine::PreloadTiles(const TSpeckleDef& def, bool depth) {
    Utility::CRect all;
    all.Nullify();
    bool any = false;
    for (int i = 0; i < def.count && def.speckles; ++i) {
        // Each record starts with its four end coordinates; a smaller stride is raised to 4 so
        // that records do not overlap.
        const float* s = def.speckles + size_t(i) * size_t(std::max(def.stride, 4));
        Utility::CRect r;
        LineToRect(s[0], s[1], s[2], s[3], r);
        if (r.IsEmpty() || r.left >= r.right || r.top >= r.bottom) continue;
        if (any)
            all.Add(r);
        else
            all = r;
        any = true;
    }
    if (!any) {
        preload_rect = Rect{0, 0, 0, 0};
        // Clears the picture pointer, which makes a later UnlockTiles do nothing.
        preload_context = Brush::contextinfo{};
        return;
    }
    PreloadTiles(all, depth);
}

void CAntiAliasedLine::PreloadTiles(const Utility::CRect& r, bool depth) {
    // Kept in the object because the context points at it until UnlockTiles runs.
    preload_rect = aal_to_rect(r);
    preload_context = Brush::contextinfo{};
    preload_context.picture = target;
    preload_context.type = aal_walk_type(context_mode(depth));
    preload_context.pen_rect = &preload_rect;
    preload_context.brush = brush;
    Picture::undo_stack_entry* entry = target_canvas ? target_canvas->get_latest_active_undo() : nullptr;
    preload_tiles_touching_rect(&preload_context, entry);
}

// True when colour would be drawn through the plain pixel set, not a mask or wet one.
bool CAntiAliasedLine::DepthPreloadHoldsColour() const { return context_mode(false) == 0; }

void CAntiAliasedLine::UnlockTiles() {
    // No picture means nothing is preloaded, or that it was already unlocked.
    if (preload_context.picture == nullptr) return;
    // Pointed at this object's own rectangle again, since a copied line would carry the address of
    // the other one's.
    preload_context.pen_rect = &preload_rect;
    unlock_tiles_touching_rect(&preload_context);
    // Forgets the preload, so a second call does not unlock the same tiles twice.
    preload_context = Brush::contextinfo{};
}

} // namespace Zantiq::Orvella::Brush
