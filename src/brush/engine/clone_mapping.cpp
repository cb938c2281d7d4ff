/*
 * Turns the control points of a cloning brush into a map from destination to source positions, and
 * fetches source pixels through it. refigure_clone_mapping leaves its result as offsets in the
 * control state or as coefficients in the engine's clone_mapping; it has to run again after the
 * points or the type change, because the mappers read that result and not the points. The point
 * mappers choose the map by clone_max, while each span fetcher is tied to one form. A warp
 * procedure copies the destination row into the clone row and lets its span fetcher replace or
 * mark the pixels there.
 */
#include "brush/engine/clone_mapping.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "brush/engine/brush_host.h"
#include "brush/engine/engine_state.h"
#include "brush/engine/store_procs.h"
#include "brush/engine/warp_lib.h"
#include "picture/picture.h"
#include "picture/paint_surface.h"

namespace Zantiq::Orvella::Brush {

namespace {
namespace clone_mapping_impl {

// Clears the working pair and the master pair together, so neither keeps an offset from an earlier
// set of points.
void zero_offsets(clone_control_state& cs) {
    cs.clone_delta_h = cs.clone_delta_v = 0;
    cs.master_clone_delta_h = cs.master_clone_delta_v = 0;
}

// The order is a, b, c, d, e, f as in u = a·x + c·y + e and v = b·x + d·y + f, so the ones belong
// at indexes 0 and 3.
void identity_lxf(clone_mapping_state& m) {
    const double id[6] = {1, 0, 0, 1, 0, 0};
    std::copy(id, id + 6, m.affine);
}

// The length of a pair; below 0.01 it counts as 1, so that the scale and
// rotation factors stay finite.
double pair_length(double dx, double dy) {
    const double length = std::sqrt(dx * dx + dy * dy);
    return std::fabs(length) < 0.01 ? 1.0 : length;
}

// A frame's second and third points from its first at (h, v): one step
// along (x, y), and one a quarter turn from it.
void quarter_turn_frame(double* points, double h, double v, double x, double y) {
    // points[0] and points[1] are left to the caller. With (x, y) = (10, 0) the second point is (h
    // + 10, v) and the third (h, v - 10).
    points[2] = h + x;
    points[3] = v + y;
    points[4] = h + y;
    points[5] = v - x;
}

// A double as a 32-bit integer, truncated toward zero and held to the
// integer range.
int32_t to_int32(double v) {
    // Only a NaN differs from itself. It must be caught here, since clamp would let it through and
    // converting it to an integer is undefined.
    if (!(v == v)) return 0;
    return int32_t(std::trunc(std::clamp(v, -2147483648.0, 2147483647.0)));
}

// The same wrapping to 16 bits (whole-pixel quad maps are not clamped).
int16_t to_int16_wrapping(double v) { return int16_t(uint32_t(to_int32(v)) & 0xFFFF); }

bool tiling(const clone_control_state& cs) { return (cs.clone_flags & kClone4PtTiling) != 0; }

// A destination point through the engine's four-point map of the form
// (bilinear or perspective); false for any other form or a point the map
// leaves unmapped.
bool quad_map(const brush_engine& engine, int form, double x, double y, double out[2]) {
    // coef1 takes the point from the destination quad to the square and coef2 from there to the
    // source quad. Both forms share these arrays, so `form` must be the one refigure_clone_mapping
    // last set up.
    const clone_mapping_state& m = engine.clone_mapping;
    const bool tiled = tiling(*engine.clone_control);
    const double in[2] = {x, y};
    switch (form) {
    case kCloneBilinear:
        if (tiled)
            bilinear_quad_wrap_map(m.coef1, m.coef2, in, out, m.bilinear_ccw);
        else
            bilinear_quad_map(m.coef1, m.coef2, in, out, m.bilinear_ccw);
        return true;
    case kClonePerspective:
        if (tiled)
            perspective_quad_wrap_map(m.coef1, m.coef2, in, out);
        else
            perspective_quad_map(m.coef1, m.coef2, in, out);
        return true;
    default:
        return false;
    }
}

// Whole-pixel mapping shared by the short forms; false leaves the output.
bool map_whole(const brush_engine& engine, short h, short v, short& oh, short& ov) {
    // Dispatches on the number of pairs, not on the clone type; only the four-pair case looks at
    // the type, to tell the two quad forms apart.
    const clone_control_state& cs = *engine.clone_control;
    switch (cs.clone_max) {
    case 0:
        oh = h;
        ov = v;
        return true;
    case 1:
        // The sum is formed as an int and then cut to 16 bits, so it wraps at the edge of the
        // range: 32767 + 1 gives -32768.
        oh = int16_t(h + cs.clone_delta_h);
        ov = int16_t(v + cs.clone_delta_v);
        return true;
    case 2:
    case 3:
        oh = lxf_x_short(h, v, engine.clone_mapping.affine);
        ov = lxf_y_short(h, v, engine.clone_mapping.affine);
        return true;
    case 4: {
        double out[2];
        // The pixel's own whole coordinates are mapped here, whereas the span fetchers map its
        // centre, half a pixel further in.
        if (!quad_map(engine, cs.clone_type, double(h), double(v), out)) return false;
        // The fraction is dropped toward zero, so 7.9 gives 7 and -0.7 gives 0. A result beyond 16
        // bits wraps: 40000 becomes -25536.
        oh = to_int16_wrapping(out[0]);
        ov = to_int16_wrapping(out[1]);
        return true;
    }
    default:
        return false;
    }
}

Picture::picture* clone_source() { return BrushHost::get().get_clone_info().source; }

// The clone pixel at a 16.16 source position, or `previous` marked as
// lying outside the source.
uint32_t sample_or_mark(Picture::picture* source, int32_t u, int32_t v, uint32_t previous) {
    // The inside range is half open: with a width of 100, u = 99.99 is sampled and u = 100.0 is
    // marked. Marking sets only the top byte and keeps the colour bits of `previous`. A pattern
    // skips the test because the default sampler repeats it. The source must not be null; the span
    // fetchers check that first.
    if (!source->is_pattern &&
        (u < 0 || v < 0 || (u >> 16) >= source->width || (v >> 16) >= source->height))
        return previous | 0xFF000000u;
    return CloneSampler::get().sample(source, u, v);
}

// Maps every pixel centre separately, since a quad map has no constant step along a row as the
// affine one has. `out` is input as well as output: a marked pixel keeps the colour it held, so
// the row must be filled beforehand.
void quad_span(const brush_engine& engine, int form, short h, short v, short count, uint32_t* out) {
    Picture::picture* source = clone_source();
    if (source == nullptr || out == nullptr) return;
    for (int i = 0; i < count; ++i) {
        double mapped[2];
        if (!quad_map(engine, form, h + 0.5 + i, v + 0.5, mapped)) {
            out[i] |= 0xFF000000u;
            continue;
        }
        // to_int32 saturates, so a point mapped far away stays far away instead of wrapping round
        // to a position inside the source.
        out[i] = sample_or_mark(source, to_int32(mapped[0] * 65536.0 + 0.5), to_int32(mapped[1] * 65536.0 + 0.5),
                                out[i]);
    }
}

using span_fetcher = void (*)(const brush_engine&, short, short, short, uint32_t*);

void warp(VectorBrushMessage* msg, span_fetcher span) {
    if (msg == nullptr || msg->clone_src == nullptr || msg->dst == nullptr || msg->count <= 0) return;
    // The clone row is the engine's clone buffer, which the span owns.
    auto* clone = msg->clone_src;
    const auto* dest = static_cast<const uint32_t*>(msg->dst);
    // This has to come before the span call. Marked pixels keep these colours, and a span that
    // finds no clone source returns at once and leaves the whole copy in place.
    std::copy(dest, dest + msg->count, clone);
    // The mapping is that of the engine whose stroke stored the dab; a span
    // handed no engine keeps the destination copy.
    if (msg->engine != nullptr)
        span(*msg->engine, short(msg->h), short(msg->v), short(msg->count), clone);
}

uint32_t wrap_or_clamp(int x, int size, bool wrap) {
    // The remainder takes the sign of x, hence the second step: for x = -1 and size = 10, -1 + 10
    // = 9, the last pixel. Clamping gives 0 for the same x. The size must be above zero, which
    // both samplers check before calling.
    if (wrap) return uint32_t(((x % size) + size) % size);
    return uint32_t(std::clamp(x, 0, size - 1));
}

} // namespace clone_mapping_impl
} // namespace

void set_identity_mapping(brush_engine& engine) {
    clone_control_state& cs = *engine.clone_control;
    // Resets only the result that this clone_max reads. With four pairs neither branch runs and
    // the quad coefficients stay as they were.
    if (cs.clone_max == 0 || cs.clone_max == 1)
        clone_mapping_impl::zero_offsets(cs);
    else if (cs.clone_max == 2 || cs.clone_max == 3)
        clone_mapping_impl::identity_lxf(engine.clone_mapping);
}

void refigure_clone_mapping(brush_engine& engine) {
    namespace impl = clone_mapping_impl;
    clone_control_state& cs = *engine.clone_control;
    clone_mapping_state& mapping = engine.clone_mapping;
    // Incomplete points: offsets clone with none, the affine modes with the
    // identity, the four-point modes keep their coefficients.
    if (cs.clone_awaiting != 0 || cs.clone_cnt < cs.clone_max) {
        // Also taken while points are still being placed, so a half-finished set never enters the
        // calculations below.
        set_identity_mapping(engine);
        return;
    }
    // A type that needs no pairs gets past the test above, as 0 < 0 is false, and ends here with
    // no offset.
    if (cs.clone_cnt == 0 && cs.clone_max == 0) {
        impl::zero_offsets(cs);
        return;
    }
    const double p0h = cs.clone_dest_h[0], p0v = cs.clone_dest_v[0];
    const double p1h = cs.clone_dest_h[1], p1v = cs.clone_dest_v[1];
    const double u0h = cs.clone_org_h[0], u0v = cs.clone_org_v[0];
    const double u1h = cs.clone_org_h[1], u1v = cs.clone_org_v[1];
    double dst[6] = {p0h, p0v, p1h, p1v, 0, 0};
    double src[6] = {u0h, u0v, u1h, u1v, 0, 0};
    const double dx = p1h - p0h, dy = p1v - p0v;
    // The type picks the calculation, but the mappers pick the result by clone_max. The two must
    // agree, or a result is stored that nobody reads.
    switch (cs.clone_type) {
    case kCloneNormal:
        // Source minus destination, because the mappers add it to a destination point. With
        // destination 100 and source 30 the offset is -70, and destination 110 then reads source
        // 40.
        cs.clone_delta_h = cs.master_clone_delta_h = int16_t(cs.clone_org_h[0] - cs.clone_dest_h[0]);
        cs.clone_delta_v = cs.master_clone_delta_v = int16_t(cs.clone_org_v[0] - cs.clone_dest_v[0]);
        return;
    // Both third points turn the same way, so the map rotates and scales without mirroring.
    // Destination pair (0, 0), (10, 0) gets (0, -10); source pair (5, 5), (5, 25) gets (25, 5): a
    // quarter turn at two source pixels per destination pixel.
    case kCloneRotateScale:
        // Third points a quarter turn from the second, in whole pixels.
        dst[4] = cs.clone_dest_h[0] + (cs.clone_dest_v[1] - cs.clone_dest_v[0]);
        dst[5] = cs.clone_dest_v[0] - (cs.clone_dest_h[1] - cs.clone_dest_h[0]);
        src[4] = cs.clone_org_h[0] + (cs.clone_org_v[1] - cs.clone_org_v[0]);
        src[5] = cs.clone_org_v[0] - (cs.clone_org_h[1] - cs.clone_org_h[0]);
        break;
    case kCloneScale:
    case kCloneRotate: {
        const double sx = u1h - u0h, sy = u1v - u0v;
        // Both lengths are used as divisors below, so points that coincide must not give zero
        // here.
        const double S = impl::pair_length(sx, sy), D = impl::pair_length(dx, dy);
        dst[4] = p0h + dy;
        dst[5] = p0v - dx;
        if (cs.clone_type == kCloneScale) {
            // The destination pair's direction at the source pair's length.
            const double s = S / D;
            // With a source pair 20 long and a destination pair 10 long, s is 2: each destination
            // step becomes two source steps in the same direction, and the angle between the pairs
            // is ignored.
            impl::quarter_turn_frame(src, u0h, u0v, s * dx, s * dy);
        } else {
            // The source pair's direction, a source pixel to a destination one.
            const double r = D / S;
            // The source frame gets the destination pair's length D, so only the angle between the
            // pairs remains and their difference in length is ignored.
            impl::quarter_turn_frame(src, u0h, u0v, r * sx, r * sy);
        }
        break;
    }
    case kCloneRotateMirror: {
        const double S = impl::pair_length(u1h - u0h, u1v - u0v), D = impl::pair_length(dx, dy);
        // Unit vectors on both sides remove the scale. If both pairs point along (1, 0), the third
        // points lie at (0, 1) and (0, -1) from the first, so moving down in the destination moves
        // up in the source.
        const double ux = dx / D, uy = dy / D, sx = (u1h - u0h) / S, sy = (u1v - u0v) / S;
        // The third points turn opposite ways: the map mirrors.
        dst[2] = p0h + ux;
        dst[3] = p0v + uy;
        dst[4] = p0h - uy;
        dst[5] = p0v + ux;
        impl::quarter_turn_frame(src, u0h, u0v, sx, sy);
        break;
    }
    case kCloneRotateScaleShear:
        dst[4] = cs.clone_dest_h[2];
        dst[5] = cs.clone_dest_v[2];
        src[4] = cs.clone_org_h[2];
        src[5] = cs.clone_org_v[2];
        break;
    case kCloneBilinear:
        // The quad forms take their corners from the double arrays clone_dest and clone_src, not
        // from the 16-bit points used by the other types. The winding is that of the destination
        // quad, the one bilinear_quad_map has to invert.
        setup_bilinear_quad_mapping(cs.clone_dest, mapping.coef1);
        setup_bilinear_quad_mapping(cs.clone_src, mapping.coef2);
        mapping.bilinear_ccw = is_bilinear_ccw(cs.clone_dest);
        return;
    case kClonePerspective:
        // The two set-up calls run in opposite directions, quad to square and then square to quad,
        // so that quad_map can apply coef1 and coef2 one after the other.
        setup_perspective_quad_to_square_mapping(cs.clone_dest, mapping.coef1);
        setup_perspective_square_to_quad_mapping(cs.clone_src, mapping.coef2);
        return;
    default:
        impl::zero_offsets(cs);
        return;
    }
    // Destination points on one line have no affine map: the first pair's
    // offset is kept instead.
    double m[3][3];
    // Destination points go in first and source points second, which makes the map run from
    // destination to source.
    find_affine_map(dst[0], dst[1], dst[2], dst[3], dst[4], dst[5], src[0], src[1], src[2], src[3], src[4], src[5], m);
    if (cs.clone_max == 2 || cs.clone_max == 3) {
        // Points are row vectors here: the first two rows of m hold the steps for x and y, the
        // third the translation. The last column is not needed for an affine map.
        const double lxf[6] = {m[0][0], m[0][1], m[1][0], m[1][1], m[2][0], m[2][1]};
        std::copy(lxf, lxf + 6, mapping.affine);
    }
}

// `src` and `dst` may be the same array, as no case reads a source coordinate after overwriting
// it. When there is no map for the current type or count, `dst` is left unchanged.
void map_clone_fixed(const brush_engine& engine, const int* src, int* dst) {
    namespace impl = clone_mapping_impl;
    const clone_control_state& cs = *engine.clone_control;
    switch (cs.clone_max) {
    case 0:
        dst[0] = src[0];
        dst[1] = src[1];
        return;
    case 1:
        // The whole-pixel offset is moved into the upper 16 bits, so the fraction of the point is
        // kept. Unsigned arithmetic lets a sum beyond the range wrap without undefined behaviour.
        dst[0] = int(uint32_t(src[0]) + (uint32_t(int32_t(cs.clone_delta_h)) << 16));
        dst[1] = int(uint32_t(src[1]) + (uint32_t(int32_t(cs.clone_delta_v)) << 16));
        return;
    case 2:
    case 3: {
        const int x = src[0], y = src[1];
        dst[0] = lxf_x(x, y, engine.clone_mapping.affine);
        dst[1] = lxf_y(x, y, engine.clone_mapping.affine);
        return;
    }
    case 4: {
        double out[2];
        if (!impl::quad_map(engine, cs.clone_type, src[0] / 65536.0, src[1] / 65536.0, out)) return;
        dst[0] = impl::to_int32(out[0] * 65536.0 + 0.5);
        dst[1] = impl::to_int32(out[1] * 65536.0 + 0.5);
        return;
    }
    default:
        return;
    }
}

void map_clone_short(const brush_engine& engine, short h, short v, Point* out) {
    // The result goes through locals, so `out` keeps its old value when no map applies.
    short oh = 0, ov = 0;
    if (out != nullptr && clone_mapping_impl::map_whole(engine, h, v, oh, ov)) {
        out->h = oh;
        out->v = ov;
    }
}

void map_clone_short_short(const brush_engine& engine, short h, short v, short* out_h,
                           short* out_v) {
    short oh = 0, ov = 0;
    if (out_h != nullptr && out_v != nullptr &&
        clone_mapping_impl::map_whole(engine, h, v, oh, ov)) {
        *out_h = oh;
        *out_v = ov;
    }
}

void map_clone_point(const brush_engine& engine, const Point* in, Point* out) {
    // The coordinates are passed by value, so `in` and `out` may be the same point. A null `in`
    // leaves `out` alone.
    if (in != nullptr) map_clone_short(engine, in->h, in->v, out);
}

uint32_t ICloneSampler::sample(Picture::picture* source, int32_t u, int32_t v) {
    return sample_picture_bilinear(source, u, v);
}

namespace {
namespace clone_mapping_impl {

// The bilinear mix of a 2 x 2 block, byte by byte, at the 16.16 fractions.
uint32_t mix_block(const uint32_t p[4], uint32_t fx, uint32_t fy) {
    // p holds upper left, upper right, lower left and lower right. The channels are mixed
    // separately so that none carries into its neighbour.
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        // Signed 64-bit values are needed: b - a can be negative, and the blend carries 32
        // fraction bits above a byte.
        const int64_t a = (p[0] >> shift) & 0xFF, b = (p[1] >> shift) & 0xFF;
        const int64_t c = (p[2] >> shift) & 0xFF, d = (p[3] >> shift) & 0xFF;
        const int64_t upper = (a << 16) + (b - a) * fx, lower = (c << 16) + (d - c) * fx;
        // Adding half a unit before the shift rounds to nearest. With a = c = 10, b = d = 20 and
        // fx = 0x8000, both rows come to 15.0 and the result is 15 for any fy.
        const int64_t value = ((upper << 16) + (lower - upper) * fy + (int64_t(1) << 31)) >> 32;
        out |= uint32_t(std::clamp<int64_t>(value, 0, 255)) << shift;
    }
    return out;
}

} // namespace clone_mapping_impl
} // namespace

uint32_t sample_picture_bilinear(Picture::picture* source, int32_t u, int32_t v) {
    namespace impl = clone_mapping_impl;
    if (source == nullptr || source->pixel_db.get() == nullptr || source->width <= 0 || source->height <= 0)
        return 0;
    // Pixel centres lie half a pixel in: the 2 x 2 block starts there.
    const int64_t x = int64_t(u) - 0x8000, y = int64_t(v) - 0x8000;
    // The shift rounds down, also below zero, so the fraction is never negative. u = 0.5 gives x0
    // = 0 and fraction 0, exactly pixel 0; u = 0 gives x0 = -1 and fraction 0x8000, where pixel -1
    // wraps or is held to the edge.
    const int x0 = int(x >> 16), y0 = int(y >> 16);
    const uint32_t fx = uint32_t(x & 0xFFFF), fy = uint32_t(y & 0xFFFF);
    const bool wrap = source->is_pattern;
    uint32_t p[4] = {};
    for (int k = 0; k < 4; ++k) {
        // Bit 0 of k chooses the column and bit 1 the row, the order mix_block expects.
        const uint32_t col = impl::wrap_or_clamp(x0 + (k & 1), source->width, wrap);
        const uint32_t row = impl::wrap_or_clamp(y0 + (k >> 1), source->height, wrap);
        // Pixels are read singly because wrapping or clamping can separate neighbours. One failed
        // read makes the whole sample 0 rather than a blend with missing pixels.
        if (!Picture::PaintSurface::get().read_row(source->pixel_db.get(), int(row), int(col), 1, &p[k])) return 0;
    }
    return impl::mix_block(p, fx, fy);
}

uint32_t sample_words_bilinear(const uint32_t* words, int width, int height, int32_t u, int32_t v) {
    namespace impl = clone_mapping_impl;
    if (words == nullptr || width <= 0 || height <= 0) return 0;
    const int64_t x = int64_t(u) - 0x8000, y = int64_t(v) - 0x8000;
    const int x0 = int(x >> 16), y0 = int(y >> 16);
    const uint32_t fx = uint32_t(x & 0xFFFF), fy = uint32_t(y & 0xFFFF);
    uint32_t p[4];
    for (int k = 0; k < 4; ++k) {
        const uint32_t col = impl::wrap_or_clamp(x0 + (k & 1), width, false);
        const uint32_t row = impl::wrap_or_clamp(y0 + (k >> 1), height, false);
        // Rows follow one another without padding, so `width` is also the distance between rows.
        p[k] = words[size_t(row) * size_t(width) + col];
    }
    return impl::mix_block(p, fx, fy);
}

void get_affine_clone_span(const brush_engine& engine, short h, short v, short count,
                           uint32_t* out) {
    namespace impl = clone_mapping_impl;
    Picture::picture* source = impl::clone_source();
    if (source == nullptr || out == nullptr) return;
    const double* affine = engine.clone_mapping.affine;
    const double a = affine[0], b = affine[1], c = affine[2], d = affine[3];
    const double e = affine[4], f = affine[5];
    // The map is taken at the centre of the first pixel, which matches the half-pixel centres the
    // sampler assumes.
    const double x = h + 0.5, y = v + 0.5;
    // The map is evaluated once; the span steps in 16.16.
    uint32_t u = uint32_t(impl::to_int32((a * x + c * y + e) * 65536.0 + 0.5));
    uint32_t w = uint32_t(impl::to_int32((b * x + d * y + f) * 65536.0 + 0.5));
    // One pixel to the right changes u by a and v by b; c and d play no part within a row. A scale
    // of a = 1.5 gives a step of 98304. Any rounding in the step adds up along the span.
    const uint32_t du = uint32_t(impl::to_int32(a * 65536.0 + 0.5));
    const uint32_t dw = uint32_t(impl::to_int32(b * 65536.0 + 0.5));
    // The counters are unsigned so that stepping past the 32-bit range wraps instead of being
    // undefined; they are read as signed positions again for the bounds test.
    for (int i = 0; i < count; ++i, u += du, w += dw)
        out[i] = impl::sample_or_mark(source, int32_t(u), int32_t(w), out[i]);
}

void get_perspective_clone_span(const brush_engine& engine, short h, short v, short count,
                                uint32_t* out) {
    // The form is fixed here and not taken from clone_type, so the stored coefficients must come
    // from the perspective set-up.
    clone_mapping_impl::quad_span(engine, kClonePerspective, h, v, count, out);
}

void get_bilinear_clone_span(const brush_engine& engine, short h, short v, short count,
                             uint32_t* out) {
    clone_mapping_impl::quad_span(engine, kCloneBilinear, h, v, count, out);
}

// The state record is not used: the mapping comes from the engine named in the message. The three
// procedures differ only in the span fetcher they hand to warp.
void affine_warpproc(VectorBrushMessage* msg, brush_state_record*) {
    clone_mapping_impl::warp(msg, get_affine_clone_span);
}

void perspective_warpproc(VectorBrushMessage* msg, brush_state_record*) {
    clone_mapping_impl::warp(msg, get_perspective_clone_span);
}

void bilinear_warpproc(VectorBrushMessage* msg, brush_state_record*) {
    clone_mapping_impl::warp(msg, get_bilinear_clone_span);
}

} // namespace Zantiq::Orvella::Brush
