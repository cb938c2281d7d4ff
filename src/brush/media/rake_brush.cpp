/*
 * Turns one pen trail into several tooth trails. rake_brush_first_point resets one symmetry copy's
 * ring and colours its teeth without laying paint. Each rake_brush_next_point then places the
 * teeth for the new sample, decides which ones touch, and walks those from their old place to the
 * new one, putting down spaced dabs. Colour, grain and opacity reach the dab code through the
 * engine's shared brush state, which is set per dab and put back after the segment. The rings live
 * in g_rakes, so init_rake_bristles has to succeed first; until then both entry points return at
 * once.
 */
#include "brush/media/rake_brush.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <new>

#include "brush/engine/aa_pen.h"
#include "brush/engine/animation_fraction.h"
#include "brush/engine/brush_dynamics.h"
#include "brush/engine/brush_engine.h"
#include "brush/engine/dab_output.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/engine_host.h"
#include "brush/engine/color_variability.h"
#include "brush/engine/paint_well.h"
#include "brush/media/bristle_brush.h"
#include "brush/media/bristle_services.h"
#include "brush/engine/engine_state.h"
#include "utility/color_mix.h"
#include "utility/fixed.h"
#include "utility/hls.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Brush = Zantiq::Orvella::Brush;
namespace Utility = Zantiq::Orvella::Utility;

namespace Zantiq::Orvella::Brush {

// Read afresh at each sample, so a changed contact angle, turn or width acts from the next point
// on, while a ring keeps the tooth count taken at its first point.
rake_def_extras rake_bdef;

namespace {

// Pi in 16.16 radians, 205887.4 rounded up to an even number, so the full and quarter turns below
// are exactly twice and half of it.
constexpr int32_t kPi16 = 205888;
constexpr int32_t kTwoPi16 = 411776;
constexpr int32_t kHalfPi16 = 102944;

// Stroke state of one symmetry copy. `last` and `last_dir` are the previous sample and its
// direction, which the next sample is measured against; `cur_dir` is how far the ring has turned.
// The stroke loops stop at `count`, so later entries may hold teeth of an earlier stroke.
struct rake_copy {
    std::array<rake_bristle, kRakeMaxTeeth> teeth;
    int count = 0;
    Utility::BrushSavePnt last;
    int32_t last_dir = 0;
    int32_t cur_dir = 0;
};
std::unique_ptr<rake_copy[]> g_rakes;

// Takes 64 bits so that the sum of two 16.16 angles can't overflow before it is wrapped. Both ends
// stay as they are: pi and -pi are not folded into one.
int32_t wrap_pi(int64_t a) {
    while (a > kPi16) a -= kTwoPi16;
    while (a < -kPi16) a += kTwoPi16;
    return int32_t(a);
}

int32_t fixed(float v) { return int32_t(v * 65536 + 0.5f); }

// The lower bound of 1 keeps the division by r.count valid, and the upper one keeps tooth indexes
// inside the array.
int teeth_count() { return std::clamp<int>(rake_bdef.teeth, 1, kRakeMaxTeeth); }

uint32_t sample_color(const Brush::stroke_context& stroke, const Utility::BrushSavePnt& p) {
    Picture::picture* pic = *stroke.host.main_drawing_picture;
    return bristle_read_pixel(pic, p.x >> 16, p.y >> 16) & 0x00FFFFFFu;
}

// Lays one dab at q and writes the pen's radius and the resulting well colour back into q, which
// the caller uses for the next spacing and dab. cur_color may be left changed, so the callers save
// and restore it.
void output_rake_bristle_point(Brush::stroke_context& stroke, int copy, rake_bristle_point& q,
                               int speed, int dx, int dy) {
    Brush::OwnedTrackingState st;
    st.brush = stroke.painting;
    st.pnt = q.pnt;
    st.velocity = speed;
    st.dir_x = dx;
    st.dir_y = dy;
    Brush::aa_pen* pen = evaluate_pen(stroke, stroke.copies[copy], &st);
    if (pen == nullptr) return;
    q.width = pen->radius;
    Brush::brush_state_record& s = stroke.state();
    const int32_t grain = s.grain, opacity = s.opacity;
    const Brush::brush_def_record& b = stroke.brush();
    const float fg = bristle_fraction(stroke.engine, b, b.grain_animator, 9, b.direction_grain,
                                      Brush::kAnglePlain, &st, Brush::kControllerGrain);
    const float fo = bristle_fraction(stroke.engine, b, b.opacity_animator, 8, b.direction_opacity,
                                      Brush::kAnglePlain, &st, Brush::kControllerOpacity);
    // The animator fraction scales the value already in the state and the product is held to 1.0:
    // a grain of 0x8000 with a fraction of 0.5 becomes 0x4000. The unscaled values are put back at
    // the end, otherwise the scaling would compound from dab to dab.
    set_brush_state_grain(b, s, std::min<int32_t>(0x10000, int32_t(fg * float(s.grain))));
    set_brush_state_opacity(s, std::min<int32_t>(0x10000, int32_t(fo * float(s.opacity))));
    int32_t position[2] = {q.pnt.x, q.pnt.y};
    Point pixel;
    Brush::pen_header* dab = nullptr;
    aa_brush_coerce(position, pen, &pixel, &dab);
    float alpha = 1.0f;
    Brush::IStrokeDynamics& dynamics = Brush::StrokeDynamics::get();
    const bool well = dynamics.has_paint_well();
    if (well)
        dynamics.well_preproc(stroke, pixel, q.width, q.wellColour, b.resat, alpha, &st);
    else
        s.cur_color = q.wellColour;
    if (dab) store_with_wrap(stroke, dab, position, pixel, int16_t(teeth_count()));
    q.wellColour = well ? dynamics.well_postproc(stroke, &st, alpha, q.wellColour) : s.cur_color;
    set_brush_state_grain(b, s, grain);
    set_brush_state_opacity(s, opacity);
}

// Starts a trail with one dab at t.cur. resat chooses its colour: near 1 the tooth's own, near 0
// the paint under it, a mix in between.
void rake_bristle_first_point(Brush::stroke_context& stroke, int copy, rake_bristle& t) {
    Brush::brush_state_record& state = stroke.state();
    const uint32_t saved = state.cur_color;
    const Brush::brush_def_record& b = stroke.brush();
    state.cur_color = t.ownColour;
    if (b.resat > 0.9999f) {
        t.cur.wellColour = t.ownColour;
    } else {
        const uint32_t s = sample_color(stroke, t.cur.pnt);
        t.cur.wellColour =
            b.resat < 0.0001f ? s : Utility::mix_colors_float(s, t.ownColour, b.resat);
        state.cur_color = t.cur.wellColour;
    }
    output_rake_bristle_point(stroke, copy, t.cur, 0xA0000, 0, 0);
    // Makes rake_bristle_next_point begin with a full step, so its first dab doesn't land on this
    // one.
    t.phaseValid = 0;
    t.phase = 0;
    state.cur_color = saved;
}

// Walks from t.prev to t.cur, moving position, pressure, tilt, wheel, grain, opacity and width
// along by their slope per unit of length. A zero length returns before the divisions.
void rake_bristle_next_point(Brush::stroke_context& stroke, int copy, rake_bristle& t) {
    const Brush::brush_def_record& b = stroke.brush();
    Brush::brush_state_record& s = stroke.state();
    const uint32_t saved_color = s.cur_color;
    const int32_t saved_grain = s.grain, saved_opacity = s.opacity;
    rake_bristle_point& a = t.prev;
    const rake_bristle_point& z = t.cur;
    const int dx = z.pnt.x - a.pnt.x, dy = z.pnt.y - a.pnt.y;
    const int len = Utility::FixedVectorLength(dx, dy);
    if (len == 0) return;
    // Per-length slopes of everything that runs along the segment.
    const double L = len;
    const double sx = dx / L, sy = dy / L;
    const double sp = (z.pnt.pressure - a.pnt.pressure) / L, st = (z.pnt.tilt - a.pnt.tilt) / L;
    const double sw = (z.pnt.wheel - a.pnt.wheel) / L;
    const double sg = (z.grain - a.grain) / L, so = (z.opacity - a.opacity) / L;
    const double swid = (z.width - a.width) / L;
    const int32_t ux = int32_t(sx * 65536), uy = int32_t(sy * 65536);
    const int32_t* const backwards = stroke.engine.backwards;
    // Step to the next dab: the unit direction goes through the backwards matrix, and its length
    // there scales width times advance, with min_advance as the floor. With an identity matrix, a
    // width of 10.0 and an advance of 0.25 the step is 2.5, or 163840.
    auto spacing = [&](int32_t width) {
        const int32_t bx = int32_t((int64_t(backwards[0]) * ux + int64_t(backwards[1]) * uy) >> 16);
        const int32_t by = int32_t((int64_t(backwards[2]) * ux + int64_t(backwards[3]) * uy) >> 16);
        const double s0 = Utility::FixedVectorLength(bx, by) / 65536.0 * b.advance;
        return std::max(int32_t(width * s0), fixed(b.min_advance));
    };
    int32_t step = spacing(a.width);
    if (!t.phaseValid) {
        t.phase = float(step);
        t.phaseValid = 1;
    }
    double remaining = len;
    double px = a.pnt.x, py = a.pnt.y, pp = a.pnt.pressure, pt = a.pnt.tilt, pw = a.pnt.wheel;
    double pg = a.grain, po = a.opacity, pwid = a.width;
    while (t.phase <= remaining) {
        const double d = t.phase;
        px += sx * d;
        py += sy * d;
        pp += sp * d;
        pt += st * d;
        pw += sw * d;
        pg += sg * d;
        po += so * d;
        pwid += swid * d;
        // Copied from `a` each time so that q begins with the well colour the previous dab left
        // there.
        rake_bristle_point q = a;
        q.pnt.x = int32_t(px);
        q.pnt.y = int32_t(py);
        q.pnt.pressure = int32_t(pp);
        q.pnt.tilt = int32_t(pt);
        q.pnt.wheel = int32_t(pw);
        q.width = int32_t(pwid);
        // The previous dab may have put its well colour into cur_color, so the tooth's own colour
        // is set again.
        s.cur_color = t.ownColour;
        set_brush_state_grain(b, s, std::clamp(int32_t(pg), 0, 0xFFFF));
        set_brush_state_opacity(s, std::clamp(int32_t(po), 0, 0xFFFF));
        output_rake_bristle_point(stroke, copy, q, a.speed, ux, uy);
        a.wellColour = q.wellColour;
        step = spacing(q.width);
        remaining -= d;
        // What is left is shorter than a step, so the rest is carried over: with 2 units left and
        // a step of 4, the next segment's first dab falls 2 units in.
        if (remaining < step) break;
        t.phase = float(step);
    }
    t.phase = float(step - remaining);
    s.cur_color = saved_color;
    set_brush_state_grain(b, s, saved_grain);
    set_brush_state_opacity(s, saved_opacity);
    // The caller copies cur into prev next, so the well colour has to be in cur to reach the
    // following segment.
    t.cur.wellColour = a.wellColour;
}

} // namespace

bool init_rake_bristles() {
    // The nothrow form gives null when memory runs out, which becomes the false result instead of
    // an exception.
    g_rakes.reset(new (std::nothrow) rake_copy[Brush::kSymmetryCopies]);
    if (!g_rakes) return false;
    for (int i = 0; i < Brush::kSymmetryCopies; ++i)
        g_rakes[i].last.audio_level = -1.0f;
    return true;
}

namespace {
// The rake's strokes in place of dab spacing, on the stroke the engine hands.
class RakeBrushStrokes : public Brush::IRakeStrokes {
public:
    void rake_first_point(Brush::stroke_context& stroke, int copy, Utility::BrushSavePnt* point,
                          Brush::StrokeParams& params) override {
        rake_brush_first_point(stroke, copy, point, params);
    }
    void rake_next_point(Brush::stroke_context& stroke, int copy, Utility::BrushSavePnt* point,
                         Brush::StrokeParams& params) override {
        rake_brush_next_point(stroke, copy, point, params);
    }
};
} // namespace

void install_rake_brush(Brush::brush_engine& e) {
    Brush::RakeStrokes::set(&e.services.held<RakeBrushStrokes>());
}

void rake_brush_first_point(Brush::stroke_context& stroke, int copy, Utility::BrushSavePnt* p,
                            Brush::StrokeParams& params) {
    if (!g_rakes || copy < 0 || copy >= Brush::kSymmetryCopies || p == nullptr) return;
    rake_copy& r = g_rakes[copy];
    const Brush::brush_def_record& b = stroke.brush();
    r.last_dir = r.cur_dir = 0;
    // Copy 0 alone opens the undo step, so the symmetry copies of one stroke share it.
    if (copy == 0 && !params.stroking_selections)
        Brush::EngineStrokeHost::get().start_undo_stroke_start();
    int32_t w = int32_t(rake_bdef.bristle_scale * b.radius * 65536 + 0.5f);
    if (rake_bdef.pressure_radius) w = int32_t(p->pressure / 65536.0 * w);
    r.count = teeth_count();
    // The pen's own values (its pressure above all) drive the teeth's colour
    // jitter, as they drive the dabs' expressions.
    Brush::OwnedTrackingState st;
    st.brush = stroke.painting;
    st.stroke = &stroke;
    st.pnt = *p;
    // Asks just once whether jitter is on; the loop below then calls it per tooth to change a
    // colour.
    const bool jitter = jitter_hsvcolor(Brush::kCMPIsActive, &st, nullptr);
    uint32_t k = stroke.state().cur_color;
    uint32_t base = 0; // the HSV colour the teeth's jitter starts from
    if (b.clone_sample && Brush::BrushDynamicsHost::get().has_clone_source()) {
        k = Brush::well_init_clone(stroke.brush(), p, k, true);
        base = Utility::RGBToHSV(CPixel(k)).value;
    } else if (b.resat > 0.9999f) {
        base = *stroke.host.current_hsv;
    } else {
        k = Brush::well_init_resat_mix(stroke.brush(), sample_color(stroke, *p), k);
        base = Utility::RGBToHSV(CPixel(k)).value;
    }
    for (int n = 0; n < r.count; ++n) {
        rake_bristle& t = r.teeth[size_t(n)];
        t = rake_bristle{};
        // Spreads the teeth evenly over a full turn: 2^30 * 3217 / 2^23 is 411776, the value of
        // kTwoPi16. Tooth 2 of 8 gets 102944, a quarter turn.
        double a = std::trunc(std::trunc(double(n) / r.count * 1073741824.0) * 3217 / 8388608.0);
        if (a >= kTwoPi16) a -= kTwoPi16;
        if (a < 0) a += kTwoPi16;
        t.angle = float(a);
        t.cur.pnt = *p;
        t.cur.width = w;
        t.ownColour = k;
        if (jitter) {
            // Each tooth varies a fresh copy of base, so the changes don't add up around the ring.
            // The top byte is taken from k, not from the converted colour.
            uint32_t c = base;
            jitter_hsvcolor(Brush::kCMPModify, &st, &c);
            t.ownColour = (Utility::hsv2rgb(CPixel(c)).value & 0x00FFFFFFu) | (k & 0xFF000000u);
        }
        t.cur.wellColour = t.ownColour;
        // Both ends start equal, lifted and not started, so the first segment has a valid
        // beginning.
        t.prev = t.cur;
    }
    r.last = *p;
    // The dab spacing of the coming segments reads engine.backwards, so it is refreshed before any
    // of them is walked.
    std::copy(stroke.engine.pdef_backwards, stroke.engine.pdef_backwards + 4,
              stroke.engine.backwards);
}

void rake_brush_next_point(Brush::stroke_context& stroke, int copy, Utility::BrushSavePnt* p,
                           Brush::StrokeParams&) {
    if (!g_rakes || copy < 0 || copy >= Brush::kSymmetryCopies || p == nullptr) return;
    rake_copy& r = g_rakes[copy];
    const Brush::brush_def_record& b = stroke.brush();
    const int moved = Utility::FixedVectorLength(r.last.x - p->x, r.last.y - p->y);
    int32_t dir = *stroke.host.stroke_direc;
    if (rake_bdef.turn != 0) {
        int64_t d = dir;
        // Takes the short way round where the direction jumps from pi to -pi. From 196608 to
        // -196608 (3 to -3 radians) d becomes 215168, a turn of 18560 instead of -393216; with a
        // turn setting of 0.5 the ring moves by 9280.
        if (d - r.last_dir > kPi16) d -= kTwoPi16;
        if (d - r.last_dir < -kPi16) d += kTwoPi16;
        const int32_t old = r.last_dir;
        r.last_dir = dir;
        const double turn = fixed(rake_bdef.turn) / 65536.0;
        r.cur_dir = wrap_pi(int64_t(r.cur_dir) + int64_t(turn * double(d - old)));
        dir = int32_t(d);
    }
    const double pressure = p->pressure / 65536.0;
    int32_t a = fixed(rake_bdef.contact_angle);
    int32_t w = int32_t(rake_bdef.bristle_scale * b.radius * 65536 + 0.5f);
    // Pressure narrows either the contact range or the tooth width, not both.
    if (!rake_bdef.pressure_radius)
        a = int32_t(pressure * a);
    else
        w = int32_t(pressure * w);
    // The contact range stretched to a quarter turn each side.
    const double m = a > 0 ? double(kHalfPi16) / a : 0.0;
    const double dir_rad = dir / 65536.0;
    for (int n = 0; n < r.count; ++n) {
        rake_bristle& t = r.teeth[size_t(n)];
        int32_t ring = wrap_pi(int64_t(t.angle) - r.cur_dir);
        // Stretching lets one limit serve every contact angle. At 45 degrees m is 2, so a tooth at
        // 30 degrees becomes 60 and touches, while one at 60 becomes 120 and is lifted. With a
        // range of 0, just a tooth exactly at ring 0 touches.
        ring = a > 0 ? int32_t(ring * m) : (ring == 0 ? 0 : kPi16);
        rake_bristle_point& c = t.cur;
        c.pnt = *p;
        c.width = 0x10000;
        if (ring < -kHalfPi16 || ring > kHalfPi16) {
            c.down = 0;
            c.grain = c.opacity = 0;
        } else {
            c.down = 1;
            c.grain = fixed(b.grain);
            c.opacity = fixed(b.opacity);
            if (rake_bdef.cosine_contact) {
                const double cs = std::cos(ring / 65536.0);
                c.grain = int32_t(c.grain * cs);
                c.opacity = int32_t(c.opacity * cs);
            }
        }
        // Grain and opacity are interpolated along the segment, so a tooth coming down fades in
        // from 0, as one being lifted fades out.
        if (!t.prev.down) t.prev.grain = t.prev.opacity = 0;
        // When pressure sets the contact range, the stretch is undone so the sideways offset
        // follows the tooth's real angle.
        if (!rake_bdef.pressure_radius && a > 0) ring = int32_t(ring / m);
        // Offset across the stroke, as angle times width: 0.5 radians at a width of 20 pixels
        // gives 10. The two lines below apply it at right angles to the direction.
        const double D = double(ring) * w / 65536.0;
        c.pnt.x -= int32_t(std::sin(dir_rad) * D);
        c.pnt.y += int32_t(std::cos(dir_rad) * D);
        // A tooth that moved more than twice as far as the pen has jumped, for instance to the
        // ring's other side, and is lifted. With a pen movement of 3 pixels, 7 is too far.
        if (Utility::FixedVectorLength(c.pnt.x - t.prev.pnt.x, c.pnt.y - t.prev.pnt.y) > 2 * int64_t(moved)) {
            c.down = 0;
            c.grain = c.opacity = 0;
        }
        // A segment is walked when either end touches, so that the fades in and out are painted.
        if (!c.down && !t.prev.down) {
            t.started = 0;
        } else {
            if (!t.started) {
                // rake_bristle_first_point works on t.cur, so the old position is swapped in for
                // the opening dab and the new one put back for the segment that follows.
                const rake_bristle_point keep = t.cur;
                t.cur = t.prev;
                rake_bristle_first_point(stroke, copy, t);
                t.prev = t.cur;
                t.cur = keep;
            }
            rake_bristle_next_point(stroke, copy, t);
            t.started = 1;
        }
        t.prev = t.cur;
    }
    r.last = *p;
}

// These three answer null or 0 until init_rake_bristles has run. The pointer leads into g_rakes
// itself and goes stale if the rings are allocated again.
rake_bristle* GetBristles() { return g_rakes ? g_rakes[0].teeth.data() : nullptr; }
int GetBristleCount() { return g_rakes ? g_rakes[0].count : 0; }
int32_t GetCurrentDirection() { return g_rakes ? g_rakes[0].cur_dir : 0; }

} // namespace Zantiq::Orvella::Brush
