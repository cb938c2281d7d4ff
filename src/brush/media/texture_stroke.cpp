// The texture-mapped stroke ribbon.
#include "brush/media/texture_stroke.h"

#include <algorithm>
#include <cmath>

#include "brush/engine/be_stroke.h"
#include "brush/engine/brush_mix.h"
#include "brush/engine/brush_state.h"
#include "brush/engine/cbrush.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/store_procs.h"
#include "picture/picture.h"
#include "picture/paint_surface.h"
#include "utility/color_mix.h"
#include "utility/random.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Brush = Zantiq::Orvella::Brush;
namespace Utility = Zantiq::Orvella::Utility;

namespace Zantiq::Orvella::Brush {

namespace {

Utility::CPoint2D rb_add(Utility::CPoint2D a, Utility::CPoint2D b) { return {a.x + b.x, a.y + b.y}; }
Utility::CPoint2D rb_sub(Utility::CPoint2D a, Utility::CPoint2D b) { return {a.x - b.x, a.y - b.y}; }
Utility::CPoint2D rb_times(Utility::CPoint2D a, float k) { return {a.x * k, a.y * k}; }
float rb_dot(Utility::CPoint2D a, Utility::CPoint2D b) { return a.x * b.x + a.y * b.y; }
float rb_norm(Utility::CPoint2D a) { return std::sqrt(rb_dot(a, a)); }
// The side-A offset direction of travel along `d`.
Utility::CPoint2D rb_side_a(Utility::CPoint2D d) { return {d.y, -d.x}; }

// CBounds2D takes y before x, so the point goes in as a box of no size with its coordinates
// swapped.
void rb_grow(Utility::CBounds2D& b, Utility::CPoint2D p) { b.Add(Utility::CBounds2D(p.y, p.x, p.y, p.x)); }

// These are the sources for which Shade reads the pattern.
bool rb_pattern_source(int source) { return source >= 3 && source <= 5; }

// The brush state's erase bit: depth is taken away rather than added.
constexpr uint8_t kErase = 8;

} // namespace

// Builds the stroke and its warp renderer. The object comes from a plain new and passes to the
// caller. It keeps a pointer to `painting`, and the renderer is given the address of its brush, so
// the stroke context must outlive both.
CMappedStroke* CMappedStroke::Create(Brush::stroke_context& painting, Picture::picture* target, Picture::canvas* c,
                                     mask_entry* entry, CPixel) {
    auto* stroke = new CMappedStroke();
    stroke->stroke_ = &painting;
    stroke->warp_ = std::make_unique<CBilinearWarpRenderer>();
    stroke->warp_->SetContext(target, c, entry, stroke->tolerance_);
    stroke->warp_->SetBrush(&painting.brush());
    stroke->warp_->SetMulticore(painting.host.multicore_enabled != nullptr &&
                                *painting.host.multicore_enabled);
    // The stroke itself is the data pointer; WriteWord casts it back to reach the segment and
    // paint state.
    stroke->warp_->SetPixelProc(stroke, WritePixel, WritePixel8);
    return stroke;
}

// An empty rectangle is neither added nor extended, so the coordinates of a nullified one cannot
// stretch the union.
void CMappedStroke::Join(Utility::CRect& changed, const Utility::CRect& r) {
    if (r.IsEmpty()) return;
    if (changed.IsEmpty())
        changed = r;
    else
        changed.Add(r);
}

// Entry for a fan drawn on its own, so it refreshes the paint inputs first. DrawSide calls
// FanSection directly because RenderLine and RenderLineEnd have already done so.
void CMappedStroke::RenderCircularSection(const Utility::CPoint2D& centre, const Utility::CPoint2D& centre_texture,
                                          float radius, const Utility::CPoint2D& start,
                                          const Utility::CPoint2D& start_texture,
                                          const Utility::CPoint2D& end_texture, float angle, bool positive,
                                          Utility::CBounds2D& bounds, Utility::CRect& changed, bool depth) {
    TakePaintInputs();
    FanSection(centre, centre_texture, radius, start, start_texture, end_texture, angle, positive, bounds,
               changed, depth);
}

// Fills a pie slice with triangles around `centre`. `angle` is the size of the sweep and
// `positive` its direction; a zero angle draws nothing.
void CMappedStroke::FanSection(const Utility::CPoint2D& centre, const Utility::CPoint2D& centre_texture, float radius,
                               const Utility::CPoint2D& start, const Utility::CPoint2D& start_texture,
                               const Utility::CPoint2D& end_texture, float angle, bool positive,
                               Utility::CBounds2D& bounds, Utility::CRect& changed, bool depth) {
    if (angle == 0.0f || warp_ == nullptr) return;
    ++fans_;
    const float r = std::max(radius, tolerance_);
    // The angle whose chord strays from the arc by the tolerance, from r * (1 - cos(step / 2)) =
    // tolerance. For example, radius 50 with tolerance 0.25 gives about 0.2 radians, so a quarter
    // turn asks for 8 triangles, before the cap.
    const float step = 2.0f * std::acos(std::max(-1.0f, 1.0f - tolerance_ / r));
    const float wanted = step > 0 ? std::round(angle / step) : 1.0f;
    // The finite test comes before the int cast, which has no defined result for infinity or NaN.
    // At least one triangle is drawn.
    const int count = std::isfinite(wanted) ? std::clamp(int(wanted), 1, kMaxFanTriangles) : 1;
    const float a0 = std::atan2(start.y - centre.y, start.x - centre.x);
    const float delta = (positive ? angle : -angle) / float(count);
    Utility::CPoint2D p = start, tp = start_texture;
    for (int i = 1; i <= count; ++i) {
        // Computed from the start angle rather than by adding up steps, so rounding does not build
        // up along the fan. The first triangle uses the given start point itself and so meets the
        // neighbouring shape exactly.
        const float a = a0 + delta * float(i);
        const Utility::CPoint2D q = {centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)};
        const float f = float(i) / float(count);
        const Utility::CPoint2D tq = rb_add(start_texture, rb_times(rb_sub(end_texture, start_texture), f));
        Utility::CRect r2;
        r2.Nullify();
        warp_->RenderTriangle(p, q, centre, tp, tq, centre_texture, r2, depth);
        Join(changed, r2);
        rb_grow(bounds, p);
        rb_grow(bounds, q);
        rb_grow(bounds, centre);
        p = q;
        tp = tq;
    }
}

// Finds a mip level for the four edges of a quad as log2 of texels per pixel: 200 texels over 50
// pixels is level 2. Enlarged edges stay at level 0, and so do edges too short to divide by.
void CMappedStroke::ComputeMipLevels(const Utility::CPoint2D* quad, const Utility::CPoint2D* texture) {
    const Picture::picture* source = Picture::clone_source;
    auto level = [&](int a, int b, bool across) {
        const float s = rb_norm(rb_sub(quad[a], quad[b]));
        if (s < 1e-5f) return 0.0f;
        float tau = rb_norm(rb_sub(texture[a], texture[b]));
        if (source != nullptr) tau *= float(across ? source->width : source->height);
        return std::max(0.0f, std::log2(tau / s));
    };
    s_.mip[0] = level(0, 1, true);
    s_.mip[1] = level(2, 3, true);
    s_.mip[2] = level(2, 1, false);
    s_.mip[3] = level(0, 3, false);
}

// Draws one half of the stored segment, from the centre line out to one edge: the second half of
// the round join at its start if one is pending, the straight quad, then the first half of the
// join at its end if a bisector point is given.
void CMappedStroke::DrawSide(int side, const Utility::CPoint2D& end_corner, const Utility::CPoint2D* new_bisector,
                             float a_end, Utility::CBounds2D& bounds, Utility::CRect& changed, bool depth) {
    if (warp_ == nullptr) return;
    const float edge = side == 0 ? 0.0f : 1.0f;
    const TMappedCorners& corners = s_.corners[side];
    const Utility::CPoint2D start = corners.start();
    // Half of the join's arc length belongs to this segment; the other half was drawn with the
    // segment before it.
    const float a_start = s_.arc_pending[side] ? s_.start_radius * s_.turn / 2 : 0.0f;
    const float total = a_start + s_.length + a_end;
    // Shares the texture along the edge by length: with a start arc of 5, a straight part of 90
    // and an end arc of 5, the quad runs from 0.05 to 0.95. The total cannot be zero, since
    // RenderLine stores no segment of zero length.
    const float ta = a_start / total, tb = (a_start + s_.length) / total;

    // A fan's sweep follows from its two end points around its centre.
    auto fan = [&](Utility::CPoint2D centre, Utility::CPoint2D centre_tex, Utility::CPoint2D from, Utility::CPoint2D from_tex,
                   Utility::CPoint2D to, Utility::CPoint2D to_tex) {
        const Utility::CPoint2D a = rb_sub(from, centre), b = rb_sub(to, centre);
        // Cross and dot product give the signed turn from one end point to the other, between -pi
        // and pi; its sign selects the fan's direction.
        const float sweep = std::atan2(a.x * b.y - a.y * b.x, rb_dot(a, b));
        FanSection(centre, centre_tex, rb_norm(a), from, from_tex, to_tex, std::fabs(sweep),
                              sweep > 0, bounds, changed, depth);
    };
    // Starts at the bisector point where the previous segment's end fan stopped, so the two halves
    // of the join meet without a gap.
    if (a_start > 0 && corners.count == 3)
        fan(s_.start_point, {0, 0.5f}, corners.point[1], {0, edge}, start, {ta, edge});

    Utility::CPoint2D quad[4], texture[4];
    // Both sides list their corners in the same winding, and both give the centre line the texture
    // value 0.5, so the halves join there.
    if (side == 0) {
        const Utility::CPoint2D q[4] = {start, end_corner, s_.end_point, s_.start_point};
        const Utility::CPoint2D t[4] = {{ta, 0}, {tb, 0}, {1, 0.5f}, {0, 0.5f}};
        std::copy(q, q + 4, quad);
        std::copy(t, t + 4, texture);
    } else {
        const Utility::CPoint2D q[4] = {s_.start_point, s_.end_point, end_corner, start};
        const Utility::CPoint2D t[4] = {{0, 0.5f}, {1, 0.5f}, {tb, 1}, {ta, 1}};
        std::copy(q, q + 4, quad);
        std::copy(t, t + 4, texture);
    }
    // Has to come before Render, whose pixel callback reads the levels from the segment state.
    if (s_.use_mip) ComputeMipLevels(quad, texture);
    Utility::CRect r;
    r.Nullify();
    warp_->Render(quad, texture, r, depth);
    Join(changed, r);
    for (const Utility::CPoint2D& p : quad) rb_grow(bounds, p);

    if (a_end > 0 && new_bisector != nullptr)
        fan(s_.end_point, {1, 0.5f}, end_corner, {tb, edge}, *new_bisector, {1, edge});
}

// Works one segment behind: a call draws the segment stored by the call before it, because the
// corners at its end depend on the turn into the new one, and then stores the new one. `changed`
// therefore covers the earlier segment, and RenderLineEnd is needed to draw the last.
void CMappedStroke::RenderLine(const Utility::CPoint2D& from, const Utility::CPoint2D& to, float from_radius,
                               float to_radius, float from_opacity, float to_opacity,
                               const CPixel& from_colour, const CPixel& to_colour, Utility::CRect& changed,
                               bool depth) {
    changed.Nullify();
    TakePaintInputs();
    const Utility::CPoint2D d = rb_sub(to, from);
    const float L = rb_norm(d);
    // A segment of no length has no direction; returning here leaves the stored segment pending
    // for the next call.
    if (L == 0.0f) return;
    const Utility::CPoint2D n = rb_times(d, 1.0f / L);
    Utility::CBounds2D bounds(1e37f, 1e37f, -1e37f, -1e37f);
    const Brush::brush_def_record& b = stroke_->brush();
    float r0 = from_radius, r1 = to_radius;
    // Profile 6 fades over its outermost pixel, so half a pixel more radius puts the middle of
    // that fade on the nominal edge.
    if (b.profile == 6) {
        r0 += 0.5f;
        r1 += 0.5f;
    }
    r0 = std::max(r0, 0.5f);
    r1 = std::max(r1, 0.5f);
    // Texture repeats per pixel of travel. With radii 5 and 5 a repeat is 10 pixels long, the
    // stroke's width.
    float k = 1.0f / (r0 + r1);
    if (Picture::clone_source != nullptr && rb_pattern_source(b.brush_source) && Picture::clone_source->width > 0)
        k = float(Picture::clone_source->height) / ((r0 + r1) * float(Picture::clone_source->width));

    float start_texture;
    Utility::CPoint2D normal = n;
    // The first segment is just stored, with square corners at its start and no join.
    if (s_.first) {
        s_.first = false;
        s_.corners[0] = {1, {rb_add(from, rb_times(rb_side_a(n), r0))}};
        s_.corners[1] = {1, {rb_sub(from, rb_times(rb_side_a(n), r0))}};
        s_.arc_pending[0] = s_.arc_pending[1] = false;
        start_texture = b.brush_source == 5 ? float(Utility::urand()) : 0.0f;
        s_.turn = 0;
    } else {
        const Utility::CPoint2D prev = s_.direction;
        const Utility::CPoint2D sum = rb_add(prev, n);
        const float sumLength = rb_norm(sum);
        // Unit bisector of the old and new directions. Exactly opposite directions sum to zero,
        // and then the new direction stands in.
        const Utility::CPoint2D m = sumLength > 0 ? rb_times(sum, 1.0f / sumLength) : n;
        normal = m;
        // The cap at 1 is for rounding: a dot product slightly above 1 would make acos return NaN.
        const float theta = std::fabs(std::acos(std::min(1.0f, rb_dot(prev, n))));
        const float cross = n.x * prev.y - n.y * prev.x;
        const int sense = cross < 0 ? -1 : cross > 0 ? 1 : 0;
        TMappedCorners next[2];
        bool arc[2] = {false, false};
        float a_end[2] = {0, 0};
        if (theta != 0 && sense != 0) {
            // Going along +x and turning to +y gives cross -1, so side 0, which lies toward -y
            // there, is the outer side of the bend.
            const int outer = sense < 0 ? 0 : 1, inner = 1 - outer;
            const float s_out = outer == 0 ? 1.0f : -1.0f, s_in = -s_out;
            const float inv = std::fabs(1.0f / std::cos(theta / 2));
            // The inner edges meet on the bisector at r0 / cos(theta / 2): radius 10 and a
            // right-angle turn give 14.1. Past 120 degrees the factor exceeds 2, and the corner is
            // held to the shorter of the two segments.
            float Lm = r0 * inv;
            if (inv > 2) Lm = std::min({Lm, L, s_.length});
            next[inner] = {1, {rb_add(from, rb_times(rb_side_a(m), s_in * Lm))}};
            // Where the radius changes fast over a short segment and the turn is under one radian,
            // the outer side gets a single corner and no fan.
            if (std::fabs(r1 - r0) > 0.25f * L && theta < 1.0f) {
                next[outer] = {1, {rb_add(from, rb_times(rb_side_a(m), s_out * r0))}};
            } else {
                // End of the old edge, middle of the arc, start of the new edge. The old segment's
                // fan covers the first half and the new segment's the second, hence the half arc
                // length below.
                next[outer] = {3,
                               {rb_add(from, rb_times(rb_side_a(prev), s_out * r0)),
                                rb_add(from, rb_times(rb_side_a(m), s_out * r0)),
                                rb_add(from, rb_times(rb_side_a(n), s_out * r0))}};
                arc[outer] = true;
                a_end[outer] = r0 * theta / 2;
            }
        } else {
            // Straight on or exactly reversed: there is no outer side, so both sides take a single
            // corner.
            next[0] = {1, {rb_add(from, rb_times(rb_side_a(m), r0))}};
            next[1] = {1, {rb_sub(from, rb_times(rb_side_a(m), r0))}};
        }
        // DrawSide reads the old segment from s_, so both sides must be drawn before the fields
        // below are overwritten.
        for (int side = 0; side < 2; ++side)
            DrawSide(side, next[side].end(), arc[side] ? &next[side].point[1] : nullptr, a_end[side],
                     bounds, changed, depth);
        start_texture = s_.end_texture;
        s_.corners[0] = next[0];
        s_.corners[1] = next[1];
        s_.arc_pending[0] = arc[0];
        s_.arc_pending[1] = arc[1];
        s_.turn = theta;
    }
    s_.start_point = from;
    s_.end_point = to;
    s_.start_radius = r0;
    s_.end_radius = r1;
    s_.start_opacity = from_opacity;
    s_.end_opacity = to_opacity;
    s_.start_colour = from_colour;
    s_.end_colour = to_colour;
    s_.start_texture = start_texture;
    // The next segment starts from this value, so the texture runs on without a jump at the join.
    s_.end_texture = start_texture + k * L;
    s_.start_normal = normal;
    s_.direction = n;
    s_.length = L;
}

// Draws the segment still pending, with a square end and no fan, and marks the stroke as first
// again so that the next RenderLine starts afresh. With nothing pending it leaves `changed` empty.
void CMappedStroke::RenderLineEnd(Utility::CRect& changed, bool depth) {
    changed.Nullify();
    if (s_.first) return;
    TakePaintInputs();
    Utility::CBounds2D bounds(1e37f, 1e37f, -1e37f, -1e37f);
    const Utility::CPoint2D off = rb_times(rb_side_a(s_.direction), s_.end_radius);
    DrawSide(0, rb_add(s_.end_point, off), nullptr, 0, bounds, changed, depth);
    DrawSide(1, rb_sub(s_.end_point, off), nullptr, 0, bounds, changed, depth);
    s_.first = true;
}

// Copies what the pixel callbacks need from the stroke before drawing begins, so they read one
// fixed set of values for the whole call.
void CMappedStroke::TakePaintInputs() {
    const Brush::stroke_context& stroke = *stroke_;
    paint_.state = stroke.state();
    paint_.span = stroke.binding.span;
    paint_.target = Brush::current_span_target();
    paint_.do_color = stroke.do_color;
    paint_.do_depth = stroke.do_depth;
    paint_.brush_source = stroke.brush().brush_source;
    paint_.profile = stroke.brush().profile;
    paint_.dab_type = int(stroke.brush().dab_type);
}

// The selection is the top byte of the canvas pixel under the layer pixel, found by adding the
// layer's offset. Outside the canvas, or when the row cannot be read, it is 0.
int CMappedStroke::SelectionAt(short x, short y, short ox, short oy, Picture::picture* canvas) {
    const int cx = x + ox, cy = y + oy;
    unsigned int under = 0;
    if (canvas != nullptr && cx >= 0 && cy >= 0 && cx < canvas->width && cy < canvas->height &&
        Picture::PaintSurface::get().read_row(canvas->pixel_db.get(), cy, cx, 1, &under))
        return int(under >> 24);
    return 0;
}

// Works out the colour and weight of one pixel at t along the segment and v across the ribbon.
// False means an unknown source, and the pixel is left alone. The weight is 16.16 except for
// source 5, where it is a coverage from 0 to 255.
bool CMappedStroke::Shade(float t, float v, short x, short y, short ox, short oy, Picture::picture* canvas,
                          unsigned& colour, int& weight) const {
    t = std::clamp(t, 0.0f, 1.0f);
    v = std::clamp(v, 0.0f, 1.0f);
    const TMappedPaint& b = paint_;
    // 0 at both edges and 1 on the centre line: v 0.25 gives 0.5.
    const float q = 1.0f - std::fabs(2.0f * (v - 0.5f));
    const float r = s_.start_radius + t * (s_.end_radius - s_.start_radius);
    float shape;
    switch (b.profile) {
    case 1: shape = q * q; break;
    case 2: shape = 3 * q * q - 2 * q * q * q; break;
    case 4: shape = 1 - (1 - q) * (1 - q); break;
    // In profiles 5 and 6 the outermost pixel, q below 1 / r, ramps up from 0 to smooth the edge.
    // Inside it, profile 5 weakens toward the centre and profile 6 stays full.
    case 5: shape = q < 1 / r ? q * r : (1 - q) * (1 - q); break;
    case 6: shape = q < 1 / r ? q * r : 1.0f; break;
    default: shape = q; break;
    }
    const float opacity = s_.start_opacity + (s_.end_opacity - s_.start_opacity) * t;
    // 65536 stands for full weight: shape 0.5 at opacity 0.8 gives 26214.
    int w = int(std::lround(shape * opacity * 65536.0f));
    const float u = s_.start_texture + t * (s_.end_texture - s_.start_texture);
    switch (b.brush_source) {
    case 0:
        colour = Utility::mix(s_.start_colour, s_.end_colour, int(std::lround(t * 65536.0f)));
        break;
    case 1:
        colour = Brush::GradientLookup(v);
        break;
    case 2:
        // The fraction alone is used, so the gradient repeats along the stroke: u 2.3 reads it at
        // 0.3.
        colour = Brush::GradientLookup(u - std::floor(u));
        break;
    case 3:
        colour = s_.use_mip ? Brush::PatternLookup(v, u, s_.mip[2] + t * (s_.mip[3] - s_.mip[2]))
                            : Brush::PatternLookup(v, u);
        break;
    case 4:
        colour = Brush::PatternLookup(v, u);
        // The pattern's top byte takes weight away: 255 leaves nothing, and 0 turns 65536 into
        // 65280.
        w = int(int64_t(w) * (255 - int(colour >> 24)) / 256);
        break;
    case 5: {
        // The pattern as a mask: its darkness is the coverage the span
        // kernels lay the stroke's colour with.
        const unsigned pattern =
            s_.use_mip ? Brush::PatternLookup(v, u, s_.mip[2] + t * (s_.mip[3] - s_.mip[2]))
                       : Brush::PatternLookup(v, u);
        colour = Utility::mix(s_.start_colour, s_.end_colour, int(std::lround(t * 65536.0f)));
        // A pattern byte of 55 with w 32768 gives 200 * 32768 / 65536 = 100. Returning here skips
        // the selection step below, which MaskedSpan and MaskedDepth handle themselves.
        weight = int(int64_t(255 - int(pattern & 0xFF)) * std::clamp(w, 0, 65536) / 65536);
        return true;
    }
    default: return false;
    }
    const int mode = paint_.state.draw_mode;
    // Mode 1 ignores the selection and mode 3 inverts it; the remaining modes scale the weight by
    // it as it is.
    if (canvas != nullptr && mode != 1) {
        int selection = SelectionAt(x, y, ox, oy, canvas);
        if (mode == 3) selection = 255 - selection;
        w = w * selection / 255;
    }
    weight = w;
    return true;
}

// Lays one pixel through the stroke's span procedure as a span of length 1. The message points at
// parameters and locals of this call, so it is good for that one call.
void CMappedStroke::MaskedSpan(void* dst, unsigned char coverage, unsigned char grain, unsigned colour,
                              short x, short y, short ox, short oy, Picture::picture* canvas, bool byte) const {
    if (!paint_.do_color || paint_.span == nullptr || coverage == 0) return;
    // A copy of the brush state carries this pixel's colour, so rows drawn
    // on worker threads never share a colour being written.
    Brush::brush_state_record state = paint_.state;
    state.cur_color = colour & 0x00FFFFFFu;
    Brush::VectorBrushMessage msg(paint_.target);
    msg.flags = uint16_t((state.draw_mode & Brush::kSpanDrawModeMask) | Brush::kSpanGrain);
    msg.count = 1;
    msg.dst = dst;
    msg.mask = &coverage;
    msg.grain = &grain;
    // The selection: the canvas under a layer, else the pixel itself.
    uint32_t under = 0;
    // The selection is shifted into the top byte, where it sits in a canvas pixel, so both sources
    // of `sel` have the same layout.
    if (canvas != nullptr) {
        under = uint32_t(SelectionAt(x, y, ox, oy, canvas)) << 24;
        msg.sel = &under;
    } else if (!byte) {
        msg.sel = static_cast<const uint32_t*>(dst);
    }
    msg.h = x;
    msg.v = y;
    paint_.span(&msg, &state);
}

// Raises or lowers the depth held in the low 16 bits of the pixel and leaves the upper half as it
// was.
void CMappedStroke::MaskedDepth(unsigned int* pixel, unsigned char coverage, short x, short y, short ox,
                               short oy, Picture::picture* canvas) const {
    if (!paint_.do_depth) return;
    const Brush::brush_state_record& b = paint_.state;
    const int64_t a = b.depth_88, c = coverage;
    // Without a canvas the pixel counts as fully selected, so mode 3, which paints outside the
    // selection, adds nothing.
    const int64_t s = canvas != nullptr ? SelectionAt(x, y, ox, oy, canvas) : 255;
    int64_t delta = 0;
    switch (b.draw_mode) {
    // The factor 257 widens a byte to 16 bits, 255 becoming 65535. Depth 256 at full coverage adds
    // 511.
    case 1: delta = a * 257 * c / 32768; break;
    case 2: delta = ((s * 257 * c + 128) / 256) * a / 32768; break;
    case 3: delta = (((65535 - s * 257) * c + 128) / 256) * a / 32768; break;
    default: return;
    }
    if (b.draw_to_mask & kErase) delta = -delta;
    // Held to 16 bits so that a sum out of range cannot wrap or spill into the upper half.
    const int64_t d = std::clamp<int64_t>(int64_t(*pixel & 0xFFFFu) + delta, 0, 65535);
    *pixel = (*pixel & 0xFFFF0000u) | uint32_t(d);
}

// Shared body of the two pixel callbacks; the size of Word tells a one-byte mask from a 32-bit
// pixel at compile time.
template <class Word>
void CMappedStroke::WriteWord(void* data, Word* pixel, unsigned char grain, float t, float v,
                              short x, short y, short ox, short oy, Picture::picture* canvas,
                              bool depth) {
    constexpr bool kMask = sizeof(Word) == 1;
    auto* self = static_cast<CMappedStroke*>(data);
    unsigned colour = 0;
    int w = 0;
    if (self == nullptr || !self->Shade(t, v, x, y, ox, oy, canvas, colour, w)) return;
    if (self->paint_.brush_source == 5) {
        // Fits a byte, since Shade keeps the source 5 weight between 0 and 255.
        const auto coverage = static_cast<unsigned char>(w);
        if (!depth)
            self->MaskedSpan(pixel, coverage, grain, colour, x, y, ox, oy, canvas, kMask);
        else if constexpr (!kMask) // a mask has no depth
            self->MaskedDepth(pixel, coverage, x, y, ox, oy, canvas);
        return;
    }
    // A mask takes just the top byte of the colour as its new value, mixed in by w.
    if constexpr (kMask)
        *pixel = static_cast<unsigned char>(
            Brush::NewBrushMaskMix(static_cast<unsigned char>(colour >> 24), *pixel, w) & 0xFF);
    else
        *pixel = NewBrushMix(self->paint_.state, self->paint_.dab_type, colour, *pixel, w, depth,
                             Brush::kBlendCover);
}

void CMappedStroke::WritePixel(void* data, unsigned int* pixel, unsigned char grain, float t,
                               float v, short x, short y, short ox, short oy,
                               Picture::picture* canvas, bool depth) {
    WriteWord(data, pixel, grain, t, v, x, y, ox, oy, canvas, depth);
}

void CMappedStroke::WritePixel8(void* data, unsigned char* pixel, unsigned char grain, float t, float v,
                                short x, short y, short ox, short oy, Picture::picture* canvas, bool depth) {
    WriteWord(data, pixel, grain, t, v, x, y, ox, oy, canvas, depth);
}

} // namespace Zantiq::Orvella::Brush
