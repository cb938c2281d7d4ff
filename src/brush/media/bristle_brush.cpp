/*
 * Lays out a tool's bristles in a disc and moves them with the pen, drawing lines, ink or stamps
 * between samples. DoSetUp makes the layout from the speckle template that Init copied;
 * SetUpToolStroke ties the tool to a target, and PaintVector then runs per sample until EndStroke.
 * A next point places the bristles, gathers its settings in SampleFactors, lets the bristles queue
 * their segments and then draws the queue. Previous places and wells carry the stroke from sample
 * to sample, so a first point must set them before next points follow.
 */
#include "brush/media/bristle_brush.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <new>

#include <omp.h>

#include "brush/engine/animation_fraction.h"
#include "brush/engine/brush_dynamics.h"
#include "brush/engine/be_stroke.h"
#include "brush/engine/brush_registry.h"
#include "brush/engine/dab_output.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/engine_host.h"
#include "brush/engine/engine_state.h"
#include "brush/engine/mixer_brush_wells.h"
#include "brush/engine/paint_well.h"
#include "brush/engine/pixel_wells.h"
#include "brush/engine/speckles.h"
#include "picture/canvas.h"
#include "picture/picture.h"
#include "utility/color_mix.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Brush = Zantiq::Orvella::Brush;
namespace Utility = Zantiq::Orvella::Utility;

namespace Zantiq::Orvella::Brush {

bristle_def_extras bristle_bdef;

namespace {

constexpr double kPi = 3.14159265358979323846;

} // namespace

float bristle_fraction(Brush::brush_engine& e, const Brush::brush_def_record& brush, int animator,
                       int flag_bit, float direction, int treatment,
                       Brush::BrushTrackingState* state, int controller) {
    return animation_fraction_unit(e, brush, animator, int32_t(1) << flag_bit, direction, treatment,
                                   state, controller);
}

namespace {

float size_factor(Brush::brush_engine& e, const Brush::brush_def_record& b,
                  Brush::BrushTrackingState* s) {
    return bristle_fraction(e, b, b.radius_animator, 3, b.direction_size, Brush::kAnglePlain, s,
                            Brush::kControllerSize);
}

float opacity_factor(Brush::brush_engine& e, const Brush::brush_def_record& b,
                     Brush::BrushTrackingState* s) {
    return bristle_fraction(e, b, b.opacity_animator, 8, b.direction_opacity, Brush::kAnglePlain, s,
                            Brush::kControllerOpacity);
}

} // namespace

// Scales the size factor into the range from the minimum to 1: a minimum of 0.2 and a factor of
// 0.5 give 0.6, so a factor of 0 still leaves the minimum size.
float radius_fraction(Brush::brush_engine& e, const Brush::brush_def_record& b,
                      Brush::BrushTrackingState* s) {
    const float m = b.min_radius_fraction;
    return m + size_factor(e, b, s) * (1 - m);
}

// The groups overlap: 10 is both liquid ink and flat, and 12 both liquid ink and spray, while the
// thick kinds 31 to 34 belong to no other group.
bool bristle_liquid_ink_kind(int t) { return (t >= 9 && t <= 12) || (t >= 25 && t <= 27); }
bool bristle_thick_kind(int t) { return t >= 31 && t <= 34; }
bool bristle_flat_kind(int t) { return t == 1 || t == 10 || t == 15 || t == 20; }
bool bristle_spray_kind(int t) { return t == 7 || t == 12 || t == 17; }

// Gives each bristle its own stream for each sample, so its random numbers do not depend on the
// thread or the order in which the bristles are painted. The modulo gives 0 to 2147483645, and
// adding 1 keeps the state off zero.
bristle_stream::bristle_stream(int sample_seed, unsigned bristle) {
    // A 32-bit mix of the two, folded into the generator's range 1..2^31-2.
    uint32_t h = uint32_t(sample_seed) * 0x9E3779B1u ^ (bristle + 0x7F4A7C15u) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    state = int(h % 2147483646u) + 1;
}

double bristle_stream::next() {
    state = Utility::random_step(state);
    return state / 2147483647.0;
}

// ---- creation ---------------------------------------------------------------

CBristleBrush::CBristleBrush(Brush::CBrushType t, Brush::CBrushGlobals* g) : CBrush(t, g) {
    m_threadCount = std::max(1, omp_get_max_threads());
}

CBristleBrush::~CBristleBrush() {
    TerminateDeformableMedia();
    if (m_line) BristleLines::get().delete_line(m_line);
}

// Makes only the kinds listed here and gives null for others. The caller owns the brush; one whose
// Init failed is deleted before the caller sees it.
CBristleBrush* CBristleBrush::Create(Brush::CBrushType t, Brush::CBrushGlobals* g) {
    switch (t) {
    case 0: case 1: case 9: case 10: case 14: case 15: case 34: break;
    default: return nullptr;
    }
    auto* brush = new (std::nothrow) CBristleBrush(t, g);
    if (brush && !brush->Init()) {
        delete brush;
        return nullptr;
    }
    return brush;
}

// Copies the speckle points as x, y pairs. The old state is cleared first, so after a failure the
// template is null and its count 0, and DoSetUp then does nothing.
bool CBristleBrush::Init() {
    FreeBristles();
    m_template.reset();
    m_templateCount = 0;
    m_meanRadius = m_templateRoot = 0;
    if (globals == nullptr || globals->speckles == nullptr) return false;
    const Brush::speckle_set& speckles = *globals->speckles;
    const int count = speckles.count;
    if (speckles.points == nullptr || count <= 0) return false;
    m_template.reset(new (std::nothrow) float[size_t(count) * 2]);
    if (!m_template) return false;
    // Every brush type copies the whole template at start-up: one plain loop.
    float* out = m_template.get();
    const auto* points = speckles.points;
    for (int i = 0; i < count; ++i) {
        out[2 * i] = float(points[i].x);
        out[2 * i + 1] = float(points[i].y);
    }
    m_templateCount = count;
    m_meanRadius = float(speckles.avg_min_dist);
    m_templateRoot = float(std::sqrt(double(count)));
    return true;
}

void CBristleBrush::FreeBristles() {
    m_bristles.reset();
    m_vectorization.reset();
    m_bristleCount = 0;
    m_pending.clear();
}

bool CBristleBrush::AllocateBristles(int count) {
    FreeBristles();
    m_bristles.reset(new (std::nothrow) TBristlePoint[size_t(count)]);
    m_vectorization.reset(new (std::nothrow) TVectorizationState[size_t(count)]);
    if (!m_bristles || !m_vectorization) {
        FreeBristles();
        return false;
    }
    m_bristleCount = count;
    return true;
}

namespace {
// Where the bristle layout's generators start.
constexpr int kBristleLayoutSeed = 19088743;
} // namespace

// Puts the generators used by the layout at a fixed start, so the same settings lay out the same
// bristles each time, and RestoreRandom then lets the stroke's random numbers go on as if no
// set-up had run. There is one place to save into, so a second call before RestoreRandom would
// lose the first state.
void CBristleBrush::SaveRandom() {
    if (globals && globals->random) {
        m_savedRandom = *globals->random;
        globals->random->Reset(kBristleLayoutSeed);
    }
    m_savedSeed = Utility::seed;
    m_savedGoing = Utility::random_going;
    Utility::seed = kBristleLayoutSeed;
    Utility::random_going = true;
    m_savedEngineSeed = Utility::eng_seed;
    m_savedEngineGoing = Utility::eng_random_going;
    m_savedRandFactor = Utility::randfactor;
    Utility::seed_engine_stream(kBristleLayoutSeed);
}

void CBristleBrush::RestoreRandom() {
    if (globals && globals->random) {
        *globals->random = m_savedRandom;
        if (globals->random->seed <= 0) globals->random->Reset(kBristleLayoutSeed);
    }
    Utility::seed = m_savedSeed;
    Utility::random_going = m_savedGoing;
    Utility::eng_seed = m_savedEngineSeed;
    Utility::eng_random_going = m_savedEngineGoing;
    Utility::randfactor = m_savedRandFactor;
}

// The value divides the radius in DoSetUp, so zero is replaced by 0.1.
float CBristleBrush::FeatureSize() const {
    const float f = brush().feature_size;
    return f == 0.0f ? 0.1f : f;
}

// For the thick kinds scale_size moves the layout radius from the brush's own towards 200: radius
// 40 with scale_size 0.25 gives 30 + 50 = 80. DoSetUp uses it to settle how many bristles there
// are, then scales their offsets by the ratio of the two radii.
float CBristleBrush::GetBristleRadius() const {
    const Brush::brush_def_record& b = brush();
    if (bristle_thick_kind(type)) return (1 - b.scale_size) * b.radius + b.scale_size * 200;
    return b.radius;
}

// ---- set-up -----------------------------------------------------------------

int CBristleBrush::SetUpTool() {
    // The layout comes first because the head and the stamp speckles are built from the bristles.
    DoSetUp();
    m_deformable = Brush::use_deformable_brush(brush());
    if (m_deformable) InitializeHead();
    if (bristle_thick_kind(type) && m_bristleCount > 0)
        return build_dynamic_stamp_speckles(tool_engine(), painting(), *this, nullptr);
    return 0;
}

void CBristleBrush::RestartRunningState() {
    // A head a preview that did not end left aside comes back first.
    GiveHeadBack();
    if (!media()) return;
    TerminateDeformableMedia();
    if (m_deformable) InitializeHead();
}

void CBristleBrush::InitializeHead() {
    const Brush::brush_def_record& b = brush();
    InitializeDeformableMedia(tool_engine(), BristleSet(), b.dab_type, b.oil_profile, b.dm_fanness, b.dm_roundness,
                              b.dm_profile, b.dm_length, b.dm_rigidity, b.dm_friction, b.dm_height_min);
}

// Tiles the speckle template over a disc and keeps the points inside as bristles. Feature size 2
// and mean distance 0.1 make a template unit 20 pixels, so radius 50 is 2.5 units; with 100
// template points that gives about pi * 6.25 * 100 = 1963 bristles.
void CBristleBrush::DoSetUp() {
    if (!m_template) return;
    const Brush::brush_def_record& b = brush();
    const float f = FeatureSize();
    const float r = b.radius;
    const float g = f / m_meanRadius;
    const float r2 = GetBristleRadius();
    SaveRandom();
    float e = r2 / g;
    float w = e * e;
    float s = 1.0f / r;
    // Holds the expected number of bristles near 10000 by shrinking the disc in template units; e
    // and s must follow the new w. Without the limit the number would grow with the square of the
    // radius.
    if (int(w * float(kPi) * m_templateCount + 0.5f) > 10000) {
        w = float(10000.0 / (kPi * m_templateCount));
        e = std::sqrt(w);
        s = 1.0f / (g * e);
    }
    const int A = int(std::ceil(e - 0.5f));
    auto visit = [&](auto&& take) {
        for (int v = -A; v <= A; ++v)
            for (int u = -A; u <= A; ++u)
                for (int k = 0; k < m_templateCount; ++k) {
                    const float X = m_template[2 * k] + (float(u) - 0.5f);
                    const float Y = m_template[2 * k + 1] + (float(v) - 0.5f);
                    const float q = X * X + Y * Y;
                    if (q >= w) continue;
                    const float d = std::sqrt(q / w);
                    // Full opacity inside four fifths of the radius, then a linear fall to the
                    // rim: at distance 0.9 it is 0.5.
                    const float o = std::min(1.0f, (1 - d) * 5);
                    if (o > 0 && !take(X, Y, d, o)) return;
                }
    };
    int count = 0;
    // A first walk counts and a second fills. Both visit the points in the same order under the
    // same tests, so the count fits the array.
    visit([&](float, float, float, float) { return ++count, true; });
    // At least one bristle is allocated, because a very small brush may catch no template point;
    // it then gets a single bristle at the centre, below.
    if (!AllocateBristles(std::max(count, 1))) {
        RestoreRandom();
        return;
    }
    Utility::CRandom& rnd = *globals->random;
    const float k = g * r / r2;
    // The spray's offsets are fractions of the radius, except for the
    // deformable head, which reads them in pixels.
    const bool spray_scale = bristle_spray_kind(type) && !Brush::use_deformable_brush(brush());
    auto fill = [&](TBristlePoint& p, float X, float Y, float d, float o) {
        p = TBristlePoint{};
        p.offsetX = X * k;
        p.offsetY = Y * k;
        if (spray_scale) {
            p.offsetX *= s;
            p.offsetY *= s;
        }
        if (e > 0.000001f && (X != 0 || Y != 0)) {
            p.unitX = X / e;
            p.unitY = Y / e;
        }
        p.centreDistance = d;
        // Takes up to 0.5 off the opacity at random, stopping at 0, so a bristle near the rim may
        // paint nothing. The order of the draws from here on is part of the layout: a draw added
        // between them would change the bristles that follow.
        p.opacity = std::max(0.0f, o - float(rnd.Random() / 2147483647.0) * 0.5f);
        p.colour = p.carriedColour =
            GetRandomRGBColor(*tool_engine().context.current_rgb, tool_engine(), painting());
        const float rv = bristle_bdef.bristle_random_volume, rs = bristle_bdef.bristle_random_size;
        // A random volume of 0.3 spreads the volumes from 0.7 to 1. The sizes spread in the same
        // way but stop at 0.1, so that no bristle shrinks to nothing.
        p.volume = 1 - rv + float(Utility::urand()) * rv;
        p.size = std::max(0.1f, 1 - rs + float(Utility::urand()) * rs);
    };
    int filled = 0;
    visit([&](float X, float Y, float d, float o) {
        if (filled >= m_bristleCount) return false;
        fill(m_bristles[filled++], X, Y, d, o);
        return true;
    });
    if (filled == 0) fill(m_bristles[0], 0, 0, 0, 1);
    RestoreRandom();
}

// Finds the feature size that makes the number of bristles grow in step with the radius rather
// than with its square, by solving DoSetUp's count for the feature. With mean distance 0.1 and 100
// template points, 1963 bristles at radius 50 become 3926 at radius 100, and the feature goes from
// 2 to about 2.83. A change of less than a pixel or a radius of 0 keeps the brush's own value, and
// a computed one stops at 100.
float CBristleBrush::SetUpFeature(const Brush::brush_def_record& brush, float from, float to) {
    const float feature = brush.feature_size;
    if (to > 0.000001f && int(to - from) != 0 && from > 0 && m_templateCount > 0) {
        const float n = std::max(1.0f, float(m_bristleCount) / from * to);
        return std::min(100.0f, float(m_meanRadius * to /
                                      std::sqrt((n - 0.5) / kPi / m_templateCount)));
    }
    return feature;
}

// ---- positions --------------------------------------------------------------

void CBristleBrush::ComputeBristles(Brush::BrushTrackingState*, Brush::BrushTrackingState* cur,
                                    bool) {
    // Writes only x and y. prevX and prevY still hold where the last sample left the bristle, and
    // MoveBristle later pulls x and y back towards them, so this has to run again before each
    // painted step.
    if (!m_bristles) return;
    const Brush::brush_def_record& b = brush();
    Brush::CStrokeData d;
    ConvertTrackingState(cur, &d);
    // Half a turn is the resting angle: at scale 1, offset (3, 2) with the pen at (100, 50) lands
    // at (97, 52). The y part is subtracted below because the offsets turn with y upwards while
    // canvas rows count downwards.
    double alpha = kPi;
    if (b.angle_animator != Brush::kAnimatorNone || bristle_bdef.angle_jitter > 0) {
        alpha = bristle_fraction(tool_engine(), b, b.angle_animator, 11, b.direction_angle,
                                 Brush::kAngleFullTurn, cur, Brush::kControllerAngle) *
                    2 * kPi +
                kPi;
    } else if (Picture::main_drawing_buffer && Picture::main_drawing_buffer->rotation != 0) {
        alpha = kPi - Picture::main_drawing_buffer->rotation / 65536.0;
    }
    float k = radius_fraction(tool_engine(), b, cur);
    const bool thick = bristle_thick_kind(type);
    if (thick) k = k * b.scale_size + (1 - b.scale_size);
    const float ca = float(std::cos(alpha)), sa = float(std::sin(alpha));
    const float cb = std::cos(b.base_angle), sb = std::sin(b.base_angle);
    for (int i = 0; i < m_bristleCount; ++i) {
        TBristlePoint& p = m_bristles[i];
        float Y = k * p.offsetY;
        // A flat head's width has a fixed scale, and only its length follows the size dynamics.
        float X = bristle_flat_kind(type) ? b.min_radius_fraction * p.offsetX : k * p.offsetX;
        if (thick) {
            // Turns into the axes of base_angle, scales the second axis by thinness and turns
            // back, so the head is flattened along a slanted axis without being turned itself.
            const float pp = X * cb + Y * sb;
            const float qq = (Y * cb - X * sb) * b.thinness;
            X = pp * cb - qq * sb;
            Y = pp * sb + qq * cb;
        }
        p.x = d.x + X * ca - Y * sa;
        p.y = d.y - (X * sa + Y * ca);
    }
}

// ---- a stroke ---------------------------------------------------------------

void CBristleBrush::SetUpToolStroke(Picture::picture* t, Picture::canvas* c, mask_entry* m) {
    if (m_deformable && Brush::GetDoingStrokePreview(tool_engine())) {
        // The preview paints with a head of its own, built as for a first
        // stroke; the document's comes back at the preview's end.
        SetHeadAside();
        InitializeHead();
    } else if (GiveHeadBack() && m_deformable) {
        // A preview that did not end gave nothing back: the document's head,
        // rebuilt if the settings changed meanwhile.
        InitializeHead();
    }
    target = t;
    m_snapRect.Nullify();
    target_canvas = c;
    mask = m;
    if (m_line) BristleLines::get().delete_line(m_line);
    m_line = nullptr;
    if (t)
        m_line = BristleLines::get().new_line(painting(), t, c, m,
                                              Utility::CRect(0, 0, t->height - 1, t->width - 1),
                                              stroke().binding);
    m_doDepth = stroke().do_depth && t != nullptr && t->depth_db.valid();
    // Without a usable depth plane colour is painted even if the stroke did not ask for it, so a
    // stroke has at least one of the two to do.
    m_doColour = stroke().do_color || !m_doDepth;
    m_cloneColours = brush().clone_sample && Brush::BrushDynamicsHost::get().has_clone_source();
    {
        Picture::canvas* const whole = c ? c : *stroke().host.main_drawing_buffer;
        // Off a layer PickedAveragedAlpha counts the pixels it reads as opaque; on one, the paint
        // below may be looked up as well.
        m_onLayer = t != nullptr && whole != nullptr && t != static_cast<Picture::picture*>(whole);
    }
    ink_layer = nullptr;
    if (bristle_liquid_ink_kind(type) && t && BristleInk::get().is_liquid_ink_layer(t))
        ink_layer = t;
    if (!m_bristles || !m_vectorization) {
        Brush::EngineStrokeHost::get().stop_alert(11);
    }
    brush_state().opacity = int(brush().opacity * 65536 + 0.5f);
}

void CBristleBrush::PaintVector(int index, Brush::BrushTrackingState* prev,
                                Brush::BrushTrackingState* cur, bool first, Brush::BlendMode mode,
                                bool, Brush::BrushTrackingState*, Brush::PaintVectorArgs& args) {
    if (!m_bristles || !m_vectorization) return;
    Utility::CRect changed;
    changed.Nullify();
    ComputeBristles(prev, cur, false);
    // The stamps of the thick kinds read the caller's arguments through this pointer. It is valid
    // during this call only and is cleared before returning.
    m_paintArgs = &args;
    const bool deformable = m_deformable = Brush::use_deformable_brush(brush());
    if (first && deformable)
        DeformableMediaFirstPoint(BristleSet(), cur);
    else if (first)
        PaintFirstPoint(prev, cur, index);
    else if (deformable)
        DeformableMediaNextPoint(BristleSet(), prev, cur, mode, changed, index);
    else
        PaintNextPoint(prev, cur, mode, changed, index);
    m_paintArgs = nullptr;
    Update(changed, false);
}

// Gives the bristles the state their first segment starts from. Liquid ink keeps the pen readings
// in m_vectorization for its own renderer, the thick kinds only remember their places, and the
// other kinds fill their wells and, when depth is painted, read the depth.
void CBristleBrush::StartBristles(Brush::BrushTrackingState* cur, bool charge_from_mixer) {
    const Brush::brush_def_record& b = brush();
    Brush::IMixerBrushWells& mixer = Brush::MixerBrushWells::get();
    const bool charged = charge_from_mixer && mixer.charge_well_from_mixer();
    const bool ink = bristle_liquid_ink_kind(type);
    const bool thick = bristle_thick_kind(type);
    Brush::CStrokeData d;
    ConvertTrackingState(cur, &d);
    const float advance = b.advance * radius_fraction(tool_engine(), b, cur);
    for (int i = 0; i < m_bristleCount; ++i) {
        TBristlePoint& p = m_bristles[i];
        if (ink) {
            TVectorizationState& v = m_vectorization[i];
            v = TVectorizationState{p.x, p.y, d.pressure, d.tilt, d.bearing, d.wheel,
                                    p.size * b.radius * advance};
        } else if (!thick) {
            if (charged) {
                // The mixer's paint under the bristle: its colour, and its
                // coverage thins the bristle (bare paper gives no paint).
                const uint32_t m = mixer.mixer_well_color(p.unitX, p.unitY);
                p.colour = m & 0x00FFFFFFu;
                // A coverage of 64 leaves about a quarter of the opacity. The loss stays with the
                // bristle until EndStroke lays the bristles out again.
                p.opacity = p.opacity * float(m >> 24) / 255.0f;
            }
            const uint32_t sample = bristle_read_pixel(target, int(std::floor(p.x)), int(std::floor(p.y)));
            p.wellColour =
                b.resat > 0.9999f ? p.colour : Brush::well_init_resat_mix(b, sample, p.colour);
            if (m_cloneColours) p.colour = p.wellColour = CloneColour(p.x, p.y, p.colour, cur);
            p.carriedColour = p.wellColour;
            if (m_doDepth) p.depth = bristle_read_depth(target, int(std::floor(p.x)), int(std::floor(p.y)));
            p.jointValid = 0;
        }
        p.prevX = p.x;
        p.prevY = p.y;
    }
}

void CBristleBrush::PaintFirstPoint(Brush::BrushTrackingState*, Brush::BrushTrackingState* cur,
                                    int index) {
    StartBristles(cur, true);
    if (bristle_thick_kind(type) && m_paintArgs) OutputFirstPoint(index, cur, *m_paintArgs);
}

// Collects the settings of one sample once, before the bristles are painted, so the dynamics are
// not worked out again for each bristle and the shared generator gives a single seed from which
// the bristles' own streams start.
CBristleBrush::SampleFactors CBristleBrush::SampleFor(Brush::BrushTrackingState* prev,
                                                      Brush::BrushTrackingState* cur) {
    SampleFactors f;
    const Brush::brush_def_record& b = brush();
    const Brush::brush_def_record& dyn = b;
    f.radius_fraction = radius_fraction(tool_engine(), b, cur);
    f.opacity_prev = opacity_factor(tool_engine(), b, prev);
    f.opacity_cur = opacity_factor(tool_engine(), b, cur);
    if (dyn.jitter > 0) {
        const float fj =
            bristle_fraction(tool_engine(), dyn, dyn.jitter_animator, 7, dyn.direction_jitter,
                             Brush::kAnglePlain, cur, Brush::kControllerStrokeJitter);
        f.jitter_amount = dyn.jitter * fj * f.radius_fraction * b.radius;
    }
    // A damping of 1 would hold each bristle at its previous place for the whole stroke, so it is
    // lowered to 0.99.
    f.damping = bristle_bdef.damping == 1.0f ? 0.99f : bristle_bdef.damping;
    f.seed = globals && globals->random ? globals->random->Random() : 1;
    f.opacity = b.opacity;
    f.resat = b.resat;
    f.bleed = b.bleed;
    f.radius = b.radius;
    f.oil_clumpiness = bristle_bdef.oil_clumpiness;
    f.oil_bristling = bristle_bdef.oil_bristling;
    f.pick_up_underlying = brush_state().pick_up_underlying != 0;
    f.alpha_wells = Brush::alpha_wells_active(brush());
    f.deformable = Brush::use_deformable_brush(brush());
    if (m_doDepth) {
        // The depth each bristle's pass raises (or lowers) the plane by.
        const float fd = bristle_fraction(tool_engine(), b, b.depth_animator, 16, b.direction_depth,
                                          Brush::kAnglePlain, cur, Brush::kControllerDepth);
        // The depth goes to the state in 65536ths and again in 256ths: a depth of 0.5 at a full
        // factor is 32768 and 128.
        const int32_t amount = int32_t(std::lround(double(int32_t(b.depth * 65536 + 0.5f)) * fd));
        brush_state().depth = amount;
        brush_state().depth_88 = uint16_t((uint32_t(amount) >> 8) & 0xFFFF);
    }
    return f;
}

void CBristleBrush::MoveBristle(TBristlePoint& p, const SampleFactors& f,
                                bristle_stream& rng) const {
    // The bristle lags behind its place under the pen: with damping 0.5, previous place 100 and
    // new place 110 it goes to 105. Jitter is added after that and reaches half of jitter_amount
    // either way.
    p.x += (p.prevX - p.x) * f.damping;
    p.y += (p.prevY - p.y) * f.damping;
    if (f.jitter_amount > 0) {
        p.x += float(rng.next() - 0.5) * f.jitter_amount;
        p.y += float(rng.next() - 0.5) * f.jitter_amount;
    }
}

// Queues the move from the previous to the present place, so x and y must be final when it is
// called. The segment before goes along as the joint, then this one takes its place in the bristle
// for the next sample.
void CBristleBrush::QueueSegment(PendingLine& line, TBristlePoint& p, float w0, float w1, uint32_t c0,
                                 uint32_t c1) {
    line = PendingLine{true, p.prevX, p.prevY, w0, p.x, p.y, w1, c0, c1, p.jointValid != 0,
                       {p.jointSegment[0], p.jointSegment[1], p.jointSegment[2], p.jointSegment[3]}};
    line.colour = m_doColour;
    if (m_doDepth) {
        // The depth met at the new place, read before this sample paints.
        const uint32_t sd = bristle_read_depth(target, int(std::floor(p.x)), int(std::floor(p.y)));
        line.depth = true;
        line.d0 = p.depth;
        line.d1 = sd;
        p.depth = sd;
    }
    p.jointValid = 1;
    p.jointSegment[0] = p.prevX;
    p.jointSegment[1] = p.prevY;
    p.jointSegment[2] = p.x;
    p.jointSegment[3] = p.y;
}

// Changes only its own bristle and its own queue slot, so bristles can be painted on several
// threads; drawing on the shared target is left to DrawPending.
void CBristleBrush::PaintBristle(unsigned i, Brush::BrushTrackingState* cur,
                                 const SampleFactors& f) {
    TBristlePoint& p = m_bristles[i];
    PendingLine& line = m_pending[i];
    line.draw = false;
    bristle_stream rng(f.seed, i);
    MoveBristle(p, f, rng);
    const float o = f.opacity * p.opacity * (f.deformable ? p.deformOpacity : 1.0f);
    const float o0 = o * f.opacity_prev, o1 = o * f.opacity_cur;
    if (bristle_thick_kind(type)) {
    } else if (bristle_liquid_ink_kind(type)) {
        // Liquid ink is rendered on the calling thread in DrawPending.
        line.draw = ink_layer != nullptr;
    } else {
        // With alpha wells the paint under the bristle is averaged with its
        // transparency, and the wells mix keeping transparency. A stroke that
        // picks up the colour beneath a layer sees the layer's pixel laid
        // over the composite below it.
        const bool alpha = f.alpha_wells;
        const int px = int(std::floor(p.x)), py = int(std::floor(p.y));
        const bool underlying = m_onLayer && f.pick_up_underlying;
        uint32_t picked = alpha && !underlying ? PickedAveragedAlpha(px, py) : Picked(px, py);
        // On a layer the top byte is transparency, so a pixel with 0 there is opaque and hides
        // what lies below.
        if (underlying && (picked >> 24) != 0)
            picked = pick_up_over_underlying(stroke().host, target, target_canvas, px, py, picked);
        auto mix = alpha ? Utility::mix_colors_float_alpha : Utility::mix_colors_float;
        uint32_t old_carried = p.carriedColour;
        const float resat = f.resat;
        const uint32_t source = m_cloneColours ? CloneColour(p.x, p.y, p.colour, cur) : p.colour;
        p.carriedColour = resat > 0.9999f ? source : mix(p.wellColour, source, resat);
        // Copies, so that the change for alpha wells affects the queued segment and not the colour
        // the bristle goes on carrying.
        float w0 = o0, w1 = o1;
        uint32_t new_carried = p.carriedColour;
        // Transparent paint in an alpha well lays down less.
        if (alpha) Zantiq::Orvella::Brush::Wells::UpdateOpacitiesAndColorsForAlphaWells(w0, old_carried, w1, new_carried);
        QueueSegment(line, p, w0, w1, old_carried, new_carried);
        const float bleed = f.bleed;
        // Bleed sets how much of the canvas colour enters the well. The well is mixed into the
        // carried colour at the next sample unless resat is full, which is how picked-up paint is
        // dragged along the stroke.
        p.wellColour = bleed > 0.0001f ? mix(p.carriedColour, picked, bleed) : p.carriedColour;
    }
    (void)cur;
}

// Draws the queue in the order of the bristles, so overlapping segments stack the same way however
// the bristles were shared out among threads. A segment that drew nothing adds nothing to the
// changed rectangle.
void CBristleBrush::DrawPending(Brush::BlendMode mode, Utility::CRect& changed, bool widen,
                                Brush::BrushTrackingState* cur) {
    for (int i = 0; i < m_bristleCount; ++i) {
        PendingLine& l = m_pending[size_t(i)];
        if (!l.draw) continue;
        Utility::CRect seg;
        seg.Nullify();
        if (bristle_liquid_ink_kind(type)) {
            // The bristle's own place with the sample's pen readings, speed
            // and direction: the ink's pressure, volume expression and
            // softening follow the pen.
            TBristlePoint& p = m_bristles[i];
            Brush::OwnedTrackingState s;
            if (cur != nullptr) {
                static_cast<Brush::BrushTrackingState&>(s) = *cur;
                if (cur->point) s.pnt = *cur->point;
                // The copied state still points to the caller's pen point. It has to point to the
                // copy, whose x and y are set to the bristle's place below.
                s.point = &s.pnt;
            }
            const auto fixed = [](float v) {
                return int32_t(std::clamp(double(v) * 65536.0, -2147483647.0, 2147483647.0));
            };
            s.pnt.x = fixed(p.x);
            s.pnt.y = fixed(p.y);
            BristleInk::get().render_liquid_ink_vector(stroke().engine, painting(), ink_layer,
                                                       &m_vectorization[i], &s, &p, FeatureSize(),
                                                       p.colour, seg);
        } else if (m_line) {
            IBristleLines& lines = BristleLines::get();
            if (l.colour) {
                lines.set_joint(m_line, l.joint ? l.jointSegment : nullptr);
                lines.picture_line_to(m_line, l.x0, l.y0, l.w0, l.c0, l.x1, l.y1, l.w1, l.c1, seg, mode, false,
                                      true, false);
            }
            if (l.depth) {
                Utility::CRect dseg;
                dseg.Nullify();
                lines.set_joint(m_line, l.joint ? l.jointSegment : nullptr);
                lines.picture_line_to(m_line, l.x0, l.y0, l.w0, l.d0, l.x1, l.y1, l.w1, l.d1, dseg, mode, true,
                                      true, false);
                if (!dseg.IsEmpty()) seg.Add(dseg);
            }
        }
        if (seg.IsEmpty()) continue;
        if (widen) {
            seg.right += 2;
            seg.bottom += 2;
            seg.left = std::max(0, seg.left - 1);
            seg.top = std::max(0, seg.top - 1);
        }
        changed.Add(seg);
    }
}

// Covers the bristles' previous places (t = 0) and new ones (t = 1), so damping between 0 and 1,
// which stays between the two, cannot leave it. The padding exceeds the half of jitter_amount that
// jitter can add. CRect takes top, left, bottom, right, while GetRect gives the x limits first.
Utility::CRect CBristleBrush::StepBox(const SampleFactors& f) const {
    float r[4], q[4];
    GetRect(0.0f, r);
    GetRect(1.0f, q);
    const float pad = f.jitter_amount + 2;
    return Utility::CRect(int(std::floor(std::min(r[2], q[2]) - pad)), int(std::floor(std::min(r[0], q[0]) - pad)),
                 int(std::ceil(std::max(r[3], q[3]) + pad)), int(std::ceil(std::max(r[1], q[1]) + pad)));
}

// Copies the target's pixels in the box so that the bristles of a sample read the canvas as it was
// before any of them painted. The rectangle includes its right and bottom edges, hence the + 1. It
// is set last; while it is empty Picked reads the target itself.
void CBristleBrush::TakeSnapshot(const Utility::CRect& box) {
    m_snapRect.Nullify();
    m_snapshot.clear();
    if (target == nullptr || box.IsEmpty()) return;
    Utility::CRect r = box;
    r.Intersect(Utility::CRect(0, 0, target->height - 1, target->width - 1));
    if (r.IsEmpty()) return;
    const int w = r.right - r.left + 1;
    m_snapshot.assign(size_t(w) * size_t(r.bottom - r.top + 1), 0);
    for (int y = r.top; y <= r.bottom; ++y)
        bristle_read_row(target, y, r.left, w, &m_snapshot[size_t(y - r.top) * size_t(w)]);
    m_snapRect = r;
}

uint32_t CBristleBrush::Picked(int x, int y) const {
    // Outside the target the nearest edge pixel is met, as a sample there
    // would read; black paint must not look like "nothing picked up".
    if (target != nullptr && target->width > 0 && target->height > 0) {
        x = std::clamp(x, 0, target->width - 1);
        y = std::clamp(y, 0, target->height - 1);
    }
    const Utility::CRect& r = m_snapRect;
    if (x >= r.left && x <= r.right && y >= r.top && y <= r.bottom && !r.IsEmpty())
        return m_snapshot[size_t(y - r.top) * size_t(r.right - r.left + 1) + size_t(x - r.left)];
    return bristle_read_pixel(target, x, y);
}

// Averages a cross of five pixels, each weighted by its opacity, so the colour of a fully
// transparent pixel does not tint the result. The top byte gives the transparency of the most
// transparent of the five; if all are fully transparent the colour is 0.
uint32_t CBristleBrush::PickedAveragedAlpha(int x, int y) const {
    static constexpr int kCross[5][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {0, 0}};
    float sum[3] = {0, 0, 0}, weight = 0;
    int least = 255;
    for (const auto& d : kCross) {
        const uint32_t v = Picked(x + d[0], y + d[1]);
        const int a = m_onLayer ? 255 - int(v >> 24) : 255;
        for (int c = 0; c < 3; ++c) sum[c] += float((v >> (8 * c)) & 0xFF) * float(a);
        weight += float(a);
        least = std::min(least, a);
    }
    uint32_t out = uint32_t(255 - least) << 24;
    if (weight > 0)
        for (int c = 0; c < 3; ++c)
            out |= uint32_t(std::clamp(int(sum[c] / weight + 0.5f), 0, 255)) << (8 * c);
    return out;
}

void CBristleBrush::PaintNextPoint(Brush::BrushTrackingState* prev, Brush::BrushTrackingState* cur,
                                   Brush::BlendMode mode, Utility::CRect& changed, int index) {
    const SampleFactors f = SampleFor(prev, cur);
    m_pending.resize(size_t(m_bristleCount));
    const Utility::CRect box = StepBox(f);
    // The depth segments are drawn into held cells as the colour ones are.
    if (m_line) BristleLines::get().preload_tiles(m_line, box, m_doDepth);
    TakeSnapshot(box);
    if (ink_layer) BristleInk::get().pretouch_tiles(ink_layer, box, brush());
    ForBristles([&](unsigned i) { PaintBristle(i, cur, f); });
    m_snapRect.Nullify();
    DrawPending(mode, changed, m_widenRects, cur);
    // The stamps are composed from the bristles between their previous and
    // their new places, so they are laid before the bristles move on.
    if (bristle_thick_kind(type) && m_paintArgs) OutputNextPoint(index, *m_paintArgs);
    for (int i = 0; i < m_bristleCount; ++i) {
        m_bristles[i].prevX = m_bristles[i].x;
        m_bristles[i].prevY = m_bristles[i].y;
    }
    // Ends the hold that preload_tiles began above, so a return added in between would have to
    // unlock the tiles as well.
    if (m_line) BristleLines::get().unlock_tiles(m_line);
}

void CBristleBrush::EndStroke(Utility::CRect& changed) {
    if (Brush::use_deformable_brush(brush())) {
        // A click still lays its one dab, with the engine's arguments of a
        // first point (none).
        Brush::PaintVectorArgs none;
        m_paintArgs = &none;
        Utility::CRect painted;
        painted.Nullify();
        DeformableMediaEndStroke(BristleSet(), painted);
        m_paintArgs = nullptr;
        Update(painted, false);
        UpdateDeformableMedia(BristleSet(), nullptr, false);
    }
    // The colours left for the mixer are those the bristles carry now, so this must come before
    // SetUpTool, which lays out new bristles.
    LeavePaintAtEnd();
    SetUpTool();
    // Follows SetUpTool, so that the set-up works on the preview's head and not on the document's.
    if (Brush::GetDoingStrokePreview(tool_engine())) GiveHeadBack();
    // What was painted has already been reported through Update, so the caller gets an empty
    // rectangle.
    changed.Nullify();
    if (m_line) BristleLines::get().delete_line(m_line);
    m_line = nullptr;
    m_pending.clear();
}

uint32_t CBristleBrush::CloneColour(float x, float y, uint32_t fallback,
                                    Brush::BrushTrackingState* cur) const {
    auto fixed = [](float v) {
        const double f = std::floor(double(v) * 65536.0);
        return int32_t(std::clamp(f, -2147483647.0, 2147483647.0));
    };
    Utility::BrushSavePnt at{};
    at.x = fixed(x);
    at.y = fixed(y);
    return GetRandomRGBColor(Brush::well_init_clone(brush(), &at, fallback, true), cur);
}

// ---- the thick kinds' stamps -------------------------------------------------

namespace {

// stroke_params comes untyped, so it must point to a StrokeParams; null means default values. The
// result is a copy, so the stamp output works on its own parameters and not on the caller's.
Brush::StrokeParams thick_stroke_params(const Brush::PaintVectorArgs& args) {
    return args.stroke_params ? *static_cast<const Brush::StrokeParams*>(args.stroke_params)
                              : Brush::StrokeParams{};
}

Brush::StructuredCloneParams thick_clone_params(const Brush::PaintVectorArgs& args) {
    return args.clone_params ? *args.clone_params : Brush::StructuredCloneParams{};
}

} // namespace

void CBristleBrush::OutputFirstPoint(int index, Brush::BrushTrackingState* cur,
                                     Brush::PaintVectorArgs& args) {
    if (m_bristleCount <= 0 || cur == nullptr) return;
    Brush::StrokeParams params = thick_stroke_params(args);
    Brush::StructuredCloneParams clone = thick_clone_params(args);
    output_point(stroke(), this, index, cur, params, clone, 0x10000);
}

void CBristleBrush::OutputNextPoint(int index, Brush::PaintVectorArgs& args) {
    if (m_bristleCount <= 0 || args.remaining == nullptr) return;
    Brush::StrokeParams params = thick_stroke_params(args);
    Brush::StructuredCloneParams clone = thick_clone_params(args);
    output_next_point(stroke(), this, index, params, clone, *args.remaining, args.dir_x, args.dir_y,
                      args.d_pressure, args.d_velocity, args.d_tilt, args.d_bearing, args.d_wheel,
                      args.d_rotation);
}

// ---- colours ----------------------------------------------------------------

CPixel CBristleBrush::GetColor() {
    // The mean of the carried colours weighted by opacity: 200 at opacity 1 and 100 at 0.5 give
    // 250 / 1.5, rounded to 167. No bristles, or none with opacity, give 0, which also avoids
    // dividing by zero.
    double sum[3] = {0, 0, 0}, weight = 0;
    for (int i = 0; i < m_bristleCount; ++i) {
        const TBristlePoint& p = m_bristles[i];
        for (int c = 0; c < 3; ++c) sum[c] += ((p.carriedColour >> (8 * c)) & 0xFF) * double(p.opacity);
        weight += p.opacity;
    }
    if (m_bristleCount == 0 || weight == 0) return CPixel(0u);
    uint32_t out = 0;
    for (int c = 0; c < 3; ++c) out |= uint32_t(std::lround(sum[c] / weight)) << (8 * c);
    return CPixel(out);
}

void CBristleBrush::SetColor(CPixel) {
    // Bristles are there only once SetUp handed the tool its brush.
    if (m_bristleCount <= 0) return;
    const Brush::ActiveBrush& b = painting();
    for (int i = 0; i < m_bristleCount; ++i)
        m_bristles[i].colour = m_bristles[i].carriedColour =
            GetRandomRGBColor(*tool_engine().context.current_rgb, tool_engine(), b);
}

// ---- the dynamic dab --------------------------------------------------------

void CBristleBrush::GetRect(float t, float out[4]) const {
    // out holds least x, greatest x, least y and greatest y. The start values are reversed, so
    // with no bristles the limits come out inside out and describe no area.
    out[0] = out[2] = FLT_MAX;
    out[1] = out[3] = -FLT_MAX;
    for (int i = 0; i < m_bristleCount; ++i) {
        const TBristlePoint& p = m_bristles[i];
        const float x = (1 - t) * p.prevX + t * p.x, y = (1 - t) * p.prevY + t * p.y;
        out[0] = std::min(out[0], x);
        out[1] = std::max(out[1], x);
        out[2] = std::min(out[2], y);
        out[3] = std::max(out[3], y);
    }
}

void CBristleBrush::GetDynamicStampBoundingBoxCenter(float t, float& x, float& y) const {
    float r[4];
    GetRect(t, r);
    x = (r[0] + r[1]) / 2;
    y = (r[2] + r[3]) / 2;
}

void CBristleBrush::GetDynamicStampRadius(float t, float& r) const {
    float b[4];
    GetRect(t, b);
    // The smaller half extent, so a long narrow head is measured by its width.
    r = std::min((b[1] - b[0]) / 2, (b[3] - b[2]) / 2);
}

void CBristleBrush::GetSpecklePosAndOpacity(unsigned i, float t, float& x, float& y,
                                            float& o) const {
    // i is not checked and must be below m_bristleCount. The opacity is that of the deformable
    // head alone; the bristle's own is not part of it.
    const TBristlePoint& p = m_bristles[i];
    x = (1 - t) * p.prevX + t * p.x;
    y = (1 - t) * p.prevY + t * p.y;
    o = m_deformable ? p.deformOpacity : 1.0f;
}

float CBristleBrush::GetSpeckleRelativeRadius() const {
    const float n = float(m_bristleCount);
    if (n <= 0) return 0;
    const float y = 1.0f / std::sqrt(n);
    // A Newton step towards 1 / sqrt(n) from a y that is already that value, so it changes no more
    // than the rounding: n = 100 gives 0.1.
    return y * -0.5f * (n * y * y - 3);
}

float CBristleBrush::GetCurrentRadius(float a, float b) const {
    // Blends from half the speckle's relative radius at a = 0 to the whole of b at a = 1: with 100
    // bristles and b = 40 the result goes from 2 to 40, and a = 0.5 gives 21.
    return ((1 - a) * GetSpeckleRelativeRadius() * 0.5f + a) * b;
}

} // namespace Zantiq::Orvella::Brush
