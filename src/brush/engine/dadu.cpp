/*
 * Draws a source picture into a destination picture turned and scaled about an anchor point, one
 * row at a time. Prepare must run first: it stores the anchor, scale and angle, from which it
 * derives the two matrices and the four turned corners. RotatePictureClip then walks the rows
 * between the top and bottom corners, follows the left and right edges in 16.16, and carries each
 * pixel back into the source through the forward matrix. Samples come from the mip levels when the
 * source has them, otherwise from a bilinear read, and each finished row goes to the host's span
 * writer.
 */
#include "brush/engine/dadu.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "brush/engine/clone_mapping.h"
#include "brush/engine/hose_placement.h"
#include "brush/engine/engine_state.h"
#include "brush/engine/image_hose.h"
#include "picture/mip_levels.h"
#include "picture/picture.h"
#include "picture/paint_surface.h"

namespace Zantiq::Orvella::Brush {

namespace {
namespace dadu_impl {

// NaN becomes 0 and values out of range stop at the int32 limits, because converting such a double
// directly is undefined. The fraction is dropped toward zero, so -1.5 gives -1.
int32_t to_int32(double v) {
    if (!(v == v)) return 0;
    return int32_t(std::trunc(std::clamp(v, -2147483648.0, 2147483647.0)));
}

// A 16.16 product, truncated.
int32_t mul(int64_t a, int64_t b) { return to_int32(double(a) * double(b) / 65536.0); }

// A 16.16 value rounded to whole pixels.
int16_t round16(int32_t v) { return int16_t((int64_t(v) + 0x8000) >> 16); }

// A horizontal 16.16 step per row between two corners (0 over no rows).
int32_t edge_slope(const FixedPoint& from, const FixedPoint& to) {
    // Counts rows between rounded corners, the same rounding that sets the scan's limits. An edge
    // from x 10.0 to 4.0 over 3 rows gives -2.0 per row.
    const int rows = round16(to.y) - round16(from.y);
    if (rows == 0) return 0;
    return int32_t((int64_t(to.x) - from.x) / rows);
}

} // namespace dadu_impl
} // namespace

// Both inputs are read before anything is written, so dst and src may be the same array. The sums
// are made in 64 bits and only then narrowed.
void Affine::TransformPoint(int* dst, const int* src) const {
    using dadu_impl::mul;
    const int x = src[0], y = src[1];
    dst[0] = int(int64_t(mul(a, x)) + mul(b, y) + tx);
    dst[1] = int(int64_t(mul(c, x)) + mul(d, y) + ty);
}

uint32_t IHoseClipHost::sample_alpha(brush_engine& engine, Picture::picture* source, int32_t u, int32_t v) {
    // Whole 16.16 values name pixels here. The hose's nozzle is read from the
    // copy it holds in memory: the same samples without a tile look-up each.
    const int32_t x = int32_t(int64_t(u) + 0x8000), y = int32_t(int64_t(v) + 0x8000);
    const ImageHoseStore& hose = engine.hose;
    // The held copy is indexed with the source's own width and height, so it must have the same
    // dimensions as that picture.
    if (source != nullptr && source == hose.source() && hose.held_pixels() != nullptr)
        return sample_words_bilinear(hose.held_pixels(), source->width, source->height, x, y);
    return sample_picture_bilinear(source, x, y);
}

bool IHoseClipHost::has_mips(Picture::picture* source) {
    return source != nullptr && source->mip != nullptr && source->mip->LevelCount() > 0;
}

// On false, out is left untouched and the caller has to sample another way, as RotatePictureClip
// does with sample_alpha.
bool IHoseClipHost::sample_mip(Picture::picture* source, int32_t u, int32_t v, int32_t level, int item, uint32_t* out) {
    if (!has_mips(source) || out == nullptr) return false;
    *out = source->mip->MipSample(u, v, level, item);
    return true;
}

void IHoseClipHost::output_image_hose_span(brush_engine& engine, const brush_state_record& state, Picture::picture* dest,
                                           const uint32_t* row, int h, int v, int count,
                                           bool mask_target, bool tint, bool use_opacity) {
    if (dest == nullptr || row == nullptr || count <= 0) return;
    // The tint changes the span, so the writer is handed a copy.
    std::vector<uint32_t>& span = engine.hose.span_row(2);
    // The row must not point into this same buffer, since assigning a vector from its own elements
    // is undefined. The call below is fully qualified because the plain name would find this
    // member again.
    span.assign(row, row + count);
    ::Zantiq::Orvella::Brush::output_image_hose_span(engine, state, dest, span.data(), h, v, count,
                                                     mask_target, tint, use_opacity);
}

Rect Dadu::Prepare(const Rect& item, int dx, int dy, int sx, int sy, int scale, int ang) {
    using dadu_impl::round16;
    angle = ang;
    // Holds the scale at 1/256 or more, so its reciprocal is at most 256.0 and fits 16.16.
    scale = std::max(scale, 256);
    scale_x = scale_y = scale;
    src_x = sx;
    src_y = sy;
    dst_x = dx;
    dst_y = dy;
    // Both steps read the fields set above, so those assignments must come first.
    ComputeAffineMatrices();
    SetDabcd(item);
    // The bounds in top, left, bottom, right order, which relies on corners 0, 3, 2 and 1 being
    // those extremes.
    return Rect{round16(corner[0].y), round16(corner[3].x), round16(corner[2].y), round16(corner[1].x)};
}

void Dadu::ComputeAffineMatrices() {
    using dadu_impl::mul;
    using dadu_impl::to_int32;
    const double turn = double(angle) / 65536.0 * 2.0 * std::numbers::pi;
    const int64_t C = to_int32(0.5 + std::cos(turn) * 65536.0), S = to_int32(std::sin(turn) * 65536.0 + 0.5);
    const int64_t sx = std::max(scale_x, 1), sy = std::max(scale_y, 1);
    const int64_t rx = to_int32(65536.0 / double(sx) * 65536.0), ry = to_int32(65536.0 / double(sy) * 65536.0);
    // Destination to source: turn back, then shrink each axis by its own
    // scale, so that forward undoes inverse for unequal scales too.
    forward.a = mul(C, rx);
    // With a quarter turn at scale 2.0, a and d are 0, b is -0.5 and c is 0.5: one pixel to the
    // right in the destination is half a pixel down in the source.
    forward.b = -mul(S, rx);
    forward.c = mul(S, ry);
    forward.d = mul(C, ry);
    // Subtracts the same truncated products that TransformPoint adds, so the destination anchor
    // lands exactly on the source anchor as long as nothing saturates.
    forward.tx = to_int32(double(src_x) - (double(mul(dst_x, forward.a)) + double(mul(dst_y, forward.b))));
    forward.ty = to_int32(double(src_y) - (double(mul(dst_x, forward.c)) + double(mul(dst_y, forward.d))));
    // Source to destination: scale, then turn.
    inverse.a = mul(C, sx);
    inverse.b = mul(S, sy);
    inverse.c = -mul(S, sx);
    inverse.d = mul(C, sy);
    inverse.tx = to_int32(double(dst_x) - (double(mul(src_x, inverse.a)) + double(mul(src_y, inverse.b))));
    inverse.ty = to_int32(double(dst_y) - (double(mul(src_x, inverse.c)) + double(mul(src_y, inverse.d))));
}

void Dadu::SetDabcd(const Rect& item) {
    using dadu_impl::to_int32;
    // The scaled clip around the destination point, 16.16.
    const int64_t left = int64_t(dst_x) - (int64_t(src_x) - int64_t(item.left) * 65536) * scale_x / 65536;
    // For example, on either axis, anchor 100.0, source point 10.0, item edge 0 and scale 2.0 put
    // the edge at 80.0; an item 20 pixels long then ends at 120.0.
    const int64_t top = int64_t(dst_y) - (int64_t(src_y) - int64_t(item.top) * 65536) * scale_y / 65536;
    const int64_t right = left + int64_t(item.right - item.left) * scale_x;
    const int64_t bottom = top + int64_t(item.bottom - item.top) * scale_y;
    const double tl[2] = {double(left), double(top)}, tr[2] = {double(right), double(top)};
    const double br[2] = {double(right), double(bottom)}, bl[2] = {double(left), double(bottom)};
    const double* order[4];
    // Drops whole turns and wraps negative angles: -0x4000 becomes 0xC000.
    const uint32_t q = uint32_t(angle) & 0xFFFF;
    // Chosen so that after the turn corner 0 is the top vertex, 1 the
    // right, 2 the bottom and 3 the left.
    if (q == 0 || q > 0xC000) {
        // At exact quarter turns two corners share the top row. The range limits then make corner
        // 0 the left one and corner 1 the right one, as the edge walk expects.
        order[0] = tl, order[1] = tr, order[2] = br, order[3] = bl;
    } else if (q <= 0x4000) {
        order[0] = tr, order[1] = br, order[2] = bl, order[3] = tl;
    } else if (q <= 0x8000) {
        order[0] = br, order[1] = bl, order[2] = tl, order[3] = tr;
    } else {
        order[0] = bl, order[1] = tl, order[2] = tr, order[3] = br;
    }
    const double turn = double(q) / 65536.0 * 2.0 * std::numbers::pi;
    const double cs = std::cos(turn), sn = std::sin(turn);
    const double cx = dst_x / 65536.0, cy = dst_y / 65536.0;
    for (int i = 0; i < 4; ++i) {
        const double x = order[i][0] / 65536.0 - cx, y = order[i][1] / 65536.0 - cy;
        // The signs must agree with the inverse matrix, or the samples would not fit the outline.
        // As y grows downward, a quarter turn takes a point 10 pixels right of the anchor to 10
        // pixels above it.
        corner[i].x = to_int32((cs * x + sn * y + cx) * 65536.0 + 0.5);
        corner[i].y = to_int32((cs * y - sn * x + cy) * 65536.0 + 0.5);
    }
}

void Dadu::RotatePictureClip(brush_engine& engine, const brush_state_record& state, Picture::picture* dest, Picture::picture* source,
                             const Rect&, int, int, int, int, int scale, int, bool flag1,
                             bool flag2, bool flag3, int item_index, const StructuredCloneParams&) {
    using dadu_impl::edge_slope;
    using dadu_impl::round16;
    if (dest == nullptr || source == nullptr) return;
    IHoseClipHost& host = HoseClipHost::get();
    const bool mips = host.has_mips(source);
    // log2 of the reduction in 16.16, rounded to the nearest (enlargements too).
    const int32_t level =
        dadu_impl::to_int32(std::floor(std::log2(65536.0 / double(std::max(scale, 1))) * 65536.0 + 0.5));
    const int top = round16(corner[0].y), bottom = round16(corner[2].y);
    const int left_switch = round16(corner[3].y), right_switch = round16(corner[1].y);
    const int32_t left_upper = edge_slope(corner[0], corner[3]), left_lower = edge_slope(corner[3], corner[2]);
    const int32_t right_upper = edge_slope(corner[0], corner[1]), right_lower = edge_slope(corner[1], corner[2]);
    // The edges start on the first row's centre.
    const int64_t advance = 0x8000 - (int64_t(corner[0].y) & 0xFFFF);
    int64_t lx = corner[0].x + int64_t(left_upper) * advance / 65536;
    int64_t rx = corner[0].x + int64_t(right_upper) * advance / 65536;
    int64_t left_step = left_upper, right_step = right_upper;
    // The widest row counts both end pixels, so corners at x 10 and 20 need 11 entries; this
    // reserves 13.
    const int capacity = std::max(1, round16(corner[1].x) - round16(corner[3].x) + 3);
    std::vector<uint32_t> row(size_t(capacity), 0u);
    for (int v = top; v < bottom; ++v) {
        // Restarting from the corner drops the error built up by the truncated slopes. An unturned
        // item has its right corner on the top row, so the right edge switches on the first pass.
        if (v == left_switch) {
            lx = corner[3].x;
            left_step = left_lower;
        }
        if (v == right_switch) {
            rx = corner[1].x;
            right_step = right_lower;
        }
        const int first = round16(int32_t(lx)), last = round16(int32_t(rx));
        const bool upper = v < left_switch;
        // Above the left corner a row must span more than one pixel; from there down a single
        // pixel is drawn too. If the edges have crossed, the count is zero or less and no pixel is
        // sampled.
        if (!upper || first < last) {
            const int count = last - first + 1;
            const int n = std::min(count, capacity);
            // The left edge point in the source; pixels step by (a, c).
            const int at[2] = {int(lx), v * 65536 + 0x8000};
            int s[2];
            forward.TransformPoint(s, at);
            uint32_t u = uint32_t(s[0]), w = uint32_t(s[1]);
            // Within a row only x changes, so each pixel adds just a and c. Unsigned sums wrap
            // where signed ones would be undefined.
            for (int k = 0; k < n; ++k, u += uint32_t(forward.a), w += uint32_t(forward.c)) {
                uint32_t pixel = 0;
                if (!(mips && host.sample_mip(source, int32_t(u), int32_t(w), level, item_index, &pixel)))
                    pixel = host.sample_alpha(engine, source, int32_t(u), int32_t(w));
                row[size_t(k)] = pixel;
            }
            host.output_image_hose_span(engine, state, dest, row.data(), first, v, n, flag1, flag2, flag3);
        }
        lx += left_step;
        rx += right_step;
    }
}

} // namespace Zantiq::Orvella::Brush
