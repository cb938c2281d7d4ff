/*
 * Builds a table of ready-made speckle pens, one per size level and opacity level, and composes
 * stamps by blending those pens at the places a tool reports. The build works out the range of
 * speckle sizes, shrinks the table until it fits the memory budget, allocates the pens one by one
 * and then fills them in parallel. Rendering recomputes the same size range to turn each speckle's
 * size and opacity into a table index, so both halves must agree on bounds, steps and index order.
 * They share the engine's pen set, and a build must have succeeded before a stamp can be drawn.
 */
#include "brush/engine/dynamic_stamps.h"

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "brush/engine/aa_pen.h"
#include "brush/engine/brush_def_extras.h"
#include "brush/engine/brush_engine.h"
#include "brush/engine/brush_registry.h"
#include "brush/engine/brush_tool_host.h"
#include "brush/engine/cbrush.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/engine_host.h"
#include "brush/engine/engine_state.h"
#include "brush/engine/pen_set.h"
#include "platform/classic/memory.h"
#include "resources/progress.h"
#include "resources/resource_manager.h"
#include "picture/memory_info.h"
#include "utility/fixed.h"
#include "utility/memory_blocks.h"
#include "utility/random.h"

namespace Zantiq::Orvella::Brush {

namespace {

// Radii whose stamp square no longer fits the 16-bit buffer dimensions.
constexpr double kLargestStampRadius = 16000.0;

void stamp_alert() {
    EngineStrokeHost::get().stop_alert(11);
}

// Marks the table as matching no variant, so the next build runs.
void forget_built_speckles(ActiveBrush& brush) {
    brush.built_bdef.radius = 0.0f;
    brush.built_bdef.min_radius_fraction = 0.0f;
}

// The side of the square a speckle or stamp of radius r occupies.
int stamp_side(double r) { return int(std::ceil(r)) - int(std::floor(-r)) + 2; }

// Brush-buffer dimensions for a stamp of that radius; false when it does
// not fit them.
bool set_stamp_buffer_dims(built_pen_set& pens, double radius) {
    // Written as a negated comparison so that a NaN radius is refused too. The cap gives a side of
    // at most 32002, which still fits int16_t.
    if (!(radius >= 0.0) || radius > kLargestStampRadius) return false;
    // A radius of 10.5 gives lo -11 and hi 11, so the side is 24 and the rectangle runs from -12
    // to 12. This must stay equal to stamp_side, which the renderer uses for its row stride.
    const int lo = Utility::truefloor(-radius), hi = Utility::trueceiling(radius);
    pens.clone_buf_height = pens.clone_buf_width = int16_t(hi - lo + 2);
    pens.wellbuf_rect = Rect{int16_t(lo - 1), int16_t(lo - 1), int16_t(hi + 1), int16_t(hi + 1)};
    return true;
}

// Holds the program-wide random stream at a fixed seed while a stamp is
// composed and puts the caller's state back afterwards.
class stamp_random_scope {
public:
    // The initialisers copy the caller's state before the body overwrites it. The stream is shared
    // by the whole program, so nothing on another thread may draw from it while a scope is alive.
    stamp_random_scope() : saved_seed(Utility::seed), saved_going(Utility::random_going) {
        Utility::seed = 0x1234567;
        Utility::random_going = true;
    }
    ~stamp_random_scope() {
        Utility::seed = saved_seed;
        Utility::random_going = saved_going;
    }
    stamp_random_scope(const stamp_random_scope&) = delete;
    stamp_random_scope& operator=(const stamp_random_scope&) = delete;

    // Advances the stream one step and scales the new seed by the largest int32, so a seed in that
    // non-negative range gives a value from 0 to 1.
    static double next() {
        Utility::rnd();
        return double(Utility::seed) / 2147483647.0;
    }

private:
    int saved_seed;
    bool saved_going;
};

// Changes of up to 0.001 count as equal: a radius going from 20 to 20.0005 keeps the table.
bool differs(float a, float b) { return std::fabs(double(a) - double(b)) > 0.001; }

void dispose_speckle_table(built_pen_set& pens) {
    dispose_brush(pens);
    pens.nvector = 0;
}

} // namespace

// The bounds are the extremes the renderer's size formula can reach, rounded outwards to whole
// pixels. With a relative radius of 0.5, radius 40 and thickness 0.5, base is 10; a clumpiness of
// 0.25 makes hi ceil(12.5) = 13. With a minimum radius fraction of 0.5, scale_size 0 and minimum
// thickness 0.5, lo is floor(1.875) = 1.
void dynamic_stamp_size_bounds(brush_engine& engine, const brush_def_record& b, float relative_radius,
                               float& lo, float& hi) {
    const brush_def_extras& e = engine.bdef_extras;
    const float base = relative_radius * b.radius * e.speckle_thickness;
    const float kt = e.speckle_thickness_clumpiness;
    hi = std::ceil(base * (1.0f + kt));
    lo = std::floor(base * b.min_radius_fraction * (1.0f - b.scale_size) * e.speckle_min_thickness *
                    (1.0f - kt));
}

// Without a table the answer is always true. Otherwise the current variant and engine extras are
// compared with the copies taken at the end of the last successful build. A setting not compared
// here triggers no rebuild, so a new one that shapes the pens has to be added.
bool dynamic_stamp_bdef_modified(brush_engine& engine, const ActiveBrush& brush) {
    if (engine.pens.pen_vector == nullptr) return true;
    const brush_def_record &b = brush.bdef, &o = brush.built_bdef;
    const brush_def_extras &e = engine.bdef_extras, &oe = engine.built_bdef_extras;
    return differs(b.radius, o.radius) || differs(b.feature_size, o.feature_size) ||
           differs(e.particle_count, oe.particle_count) ||
           differs(e.speckle_thickness, oe.speckle_thickness) ||
           differs(e.speckle_min_thickness, oe.speckle_min_thickness) ||
           differs(b.scale_size, o.scale_size) ||
           differs(e.speckle_thickness_clumpiness, oe.speckle_thickness_clumpiness) ||
           differs(e.speckle_opacity_clumpiness, oe.speckle_opacity_clumpiness) ||
           b.profile != o.profile || b.dab_type != o.dab_type ||
           b.dynamic_stamp_speckle_hard_edge != o.dynamic_stamp_speckle_hard_edge;
}

// The dimensions go into the pen set first because the allocation is handed nothing but the
// engine.
bool allocate_dynamic_stamp_brush_buffers(brush_engine& engine, double radius) {
    if (!set_stamp_buffer_dims(engine.pens, radius)) return false;
    return allocate_brush_buffers(engine);
}

int build_dynamic_stamp_speckles(brush_engine& engine, ActiveBrush& brush, const IDynamicDab& dab,
                                 const wchar_t* progress_title) {
    if (!dynamic_stamp_bdef_modified(engine, brush)) return kBuildDone;
    built_pen_set& pen_table = engine.pens;
    const float rel = dab.GetSpeckleRelativeRadius();
    float lo = 0, hi = 0;
    dynamic_stamp_size_bounds(engine, brush.bdef, rel, lo, hi);

    // Halve the levels and the largest stamp until the table fits.
    int n_size = 128, n_opacity = 128;
    // The loop halves before each try, so the first attempt has 64 by 64 levels and a stamp radius
    // of twice the largest brush radius.
    double M = 4.0 * double(BrushToolHost::get().max_brush_radius());
    const uint64_t limit = Picture::memory_budget() / 10 * 8;
    bool accepted = false;
    uint64_t total = 0;
    double size_step = 0;
    do {
        n_size /= 2;
        n_opacity /= 2;
        M /= 2;
        size_step = (double(hi) - lo) / n_size;
        // In a do-while, continue jumps to the loop condition, so a radius beyond the cap counts
        // as a refused try and is halved again.
        if (!set_stamp_buffer_dims(pen_table, M)) continue;
        const uint64_t pens = uint64_t(n_size) * uint64_t(n_opacity);
        uint64_t one_level = 0;
        for (int r = 0; r < n_size; ++r) {
            // Must match size_of below, or the estimate would describe other pens than those
            // allocated.
            const double s = lo + 1 + r * size_step;
            const uint64_t side = uint64_t(std::max(0, stamp_side(s)));
            one_level += 544 + side * side;
        }
        // The estimate adds the brush buffers for the dimensions just set, one 8-byte pointer per
        // pen, and the pens of one opacity level times the number of levels, since every level
        // holds the same sizes.
        total = compute_brush_buffers_size(engine) + 8 * pens + one_level * uint64_t(n_opacity);
        accepted = total <= limit && pens < 32768;
    } while (!accepted && n_size > 1 && n_opacity > 1 && M > 1.0);
    if (!accepted || !Picture::prepare_memory(total)) {
        stamp_alert();
        return kBuildNoMemory;
    }

    const bool shown = progress_title != nullptr && progress_title[0] != 0;
    if (shown) BrushToolHost::get().set_wait_cursor();
    // The old pens go before the new ones are allocated, so both tables never need to fit at once.
    // From here on there is nothing to fall back on, and every failure path also forgets the built
    // variant.
    dispose_speckle_table(pen_table);
    const int count = n_size * n_opacity;
    auto** pens = reinterpret_cast<aa_pen**>(Utility::FullNewPtr(int(count * sizeof(aa_pen*))));
    if (pens == nullptr) {
        forget_built_speckles(brush);
        stamp_alert();
        return kBuildNoMemory;
    }
    // A failed allocation below disposes of a table that is only partly filled; the zeros keep its
    // remaining entries from being stray pointers.
    std::memset(pens, 0, size_t(count) * sizeof(aa_pen*));
    // Registered before any pen exists, so that dispose_speckle_table can reach the pens made so
    // far when a later one fails.
    pen_table.pen_vector = pens;
    pen_table.nvector = count;
    pen_table.n_rad_steps = int16_t(n_size);
    pen_table.n_ang_steps = int16_t(n_opacity);
    pen_table.n_squeeze_steps = 1;

    const ResFileRefNum resources = CurResFile();
    if (shown) wk_start(std::wstring(progress_title));
    // Runs on every way out after the progress display has started, and makes the resource file
    // current again that was current before it.
    auto end_progress = [&] {
        if (shown) wk_done();
        UseResFile(resources);
    };
    // Radius of a size level in 16.16. With lo 1, hi 13 and 64 levels the step is 0.1875, so level
    // 0 has radius 2 and level 21 has 5.9375.
    auto size_of = [&](int r) { return int32_t(std::lround((lo + 1 + r * size_step) * 65536.0)); };

    for (int a = 0; a < n_opacity; ++a)
        for (int r = 0; r < n_size; ++r) {
            int32_t bytes = 0;
            aa_pen* pen = allocate_aa_pen(brush.bdef, size_of(r), 65536, 65536, 1, bytes);
            if (pen == nullptr) {
                dispose_speckle_table(pen_table);
                forget_built_speckles(brush);
                stamp_alert();
                end_progress();
                return kBuildNoMemory;
            }
            // Size varies fastest: with 64 sizes, opacity level 2 and size level 5 land at 133.
            // The renderer computes its index the same way.
            pens[a * n_size + r] = pen;
        }

    // Fill: the peak coverage rises with the opacity level. The pens are
    // filled from a copy of the variant and the inputs taken here.
    const brush_def_record variant = brush.bdef;
    pen_fill_inputs inputs = current_pen_fill_inputs(engine, brush.bdef);
    inputs.variant = &variant;
    const double opacity_step = 255.0 / n_opacity;
    auto fill = [&](int a, int r) {
        // With 64 levels the step is 3.984375, so the peaks run from 1 at level 0 through 128 at
        // level 32 to 252 at level 63. The added 1 keeps the lowest level from being an empty pen.
        const int32_t peak = int32_t(std::trunc(a * opacity_step + 1)) * 65536;
        aa_pen* pen = pens[a * n_size + r];
        make_aa_pen(&pen, nullptr, size_of(r), peak, 65536, 65536, 1, nullptr, 65536, nullptr,
                    nullptr, false, inputs);
    };
    const float increment = 1.0f / float(n_opacity);
    bool cancelled = false;
    float progress = 0.0f;
    if (n_opacity >= n_size) {
        // Levels are filled in parallel a few at a time; between the groups
        // the calling thread reports progress and hears a cancel, whichever
        // threads did the work.
        const int group = std::max(1, omp_get_max_threads());
        // A cancel is noticed only between groups, so a group that has started is always finished.
        // With 64 levels and 8 threads there are 8 groups, and the first reports 8/64 = 0.125.
        for (int a0 = 0; a0 < n_opacity && !cancelled; a0 += group) {
            const int a1 = std::min(n_opacity, a0 + group);
            // Each pen is made from its level and size and the inputs taken
            // above.
#pragma omp parallel for schedule(dynamic, 1)
            for (int a = a0; a < a1; ++a)
                for (int r = 0; r < n_size; ++r) fill(a, r);
            if (shown && wk_fraction(float(a1) * increment, true)) cancelled = true;
        }
    } else {
        for (int a = 0; a < n_opacity && !cancelled; ++a) {
            // Each pen is made from its level and size and the inputs taken
            // above.
#pragma omp parallel for schedule(dynamic, 1)
            for (int r = 0; r < n_size; ++r) fill(a, r);
            progress += increment;
            if (shown && wk_fraction(progress, true)) cancelled = true;
        }
    }
    end_progress();
    if (cancelled) {
        dispose_speckle_table(pen_table);
        forget_built_speckles(brush);
        return kBuildCancelled;
    }

    // M still holds the radius the memory estimate accepted, so the buffers are made for the
    // dimensions that were budgeted.
    set_stamp_buffer_dims(pen_table, M);
    if (!allocate_brush_buffers(engine)) {
        dispose_speckle_table(pen_table);
        forget_built_speckles(brush);
        stamp_alert();
        return kBuildNoMemory;
    }
    // Recorded only once pens and buffers both exist; these copies are what later calls compare
    // against to skip the build.
    brush.built_bdef = brush.bdef;
    engine.built_bdef_extras = engine.bdef_extras;
    return kBuildDone;
}

void render_dynamic_stamp(brush_engine& engine, const brush_def_record& b, const IDynamicDab& dab,
                          unsigned char* out, double radius, double size_fraction,
                          double thickness_fraction, int32_t t) {
    const built_pen_set& pen_table = engine.pens;
    const int n_rad = pen_table.n_rad_steps, n_ang = pen_table.n_ang_steps;
    // The radius test also turns away NaN and values near zero, which would spoil the division by
    // the radius further down. On this return `out` is left as it was, not cleared.
    if (pen_table.pen_vector == nullptr || out == nullptr || !(radius >= 0.001) || n_rad <= 0 ||
        n_ang <= 0 || radius > kLargestStampRadius)
        return;
    const brush_def_extras& e = engine.bdef_extras;
    const float tf = float(t / 65536.0);
    const float rel = dab.GetSpeckleRelativeRadius();
    float cx = 0, cy = 0;
    dab.GetDynamicStampBoundingBoxCenter(tf, cx, cy);

    // For radius 10.5 the origin is -12 and the side 24, so the square covers offsets -12 to 11
    // and the stamp centre falls on index 12.
    const int origin = int(std::floor(-radius)) - 1; // top and left of the square
    const int side = stamp_side(radius);
    std::memset(out, 0, size_t(side) * size_t(side));

    // Starting every stamp from the same seed gives it the same sequence of draws, so the random
    // size and opacity variation does not flicker from one stamp to the next.
    stamp_random_scope random_scope;
    Utility::CRandom& noise_random = tools_random(engine);
    const float sT = CBrush::GetNoiseScale(e.speckle_thickness_clumpiness_scale);
    const float sO = CBrush::GetNoiseScale(e.speckle_opacity_clumpiness_scale);
    float g = 0.0f;
    if (glbCBrush && *glbCBrush && (*glbCBrush)->brushes[0]) g = (*glbCBrush)->brushes[0]->noise_time;

    // Size before clumpiness. With thickness 0.5, radius 40 and relative radius 0.5, a scale_size
    // and size fraction of 0.5 give a factor of 0.75, a minimum thickness and thickness fraction
    // of 0.5 give another 0.75, and S is 5.625.
    const double S = e.speckle_thickness * ((1.0 - b.scale_size) + size_fraction * b.scale_size) *
                     (e.speckle_min_thickness + thickness_fraction * (1.0 - e.speckle_min_thickness)) *
                     b.radius * rel;
    float lo = 0, hi = 0;
    dynamic_stamp_size_bounds(engine, b, rel, lo, hi);
    const double size_step = (double(hi) - lo) / n_rad;
    const double opacity_step = 255.0 / n_ang;
    const double kt = e.speckle_thickness_clumpiness, ko = e.speckle_opacity_clumpiness;

    const unsigned count = dab.GetSpeckleCount();
    for (unsigned i = 0; i < count; ++i) {
        float x = 0, y = 0, o = 0;
        dab.GetSpecklePosAndOpacity(i, tf, x, y, o);
        const double dx = double(x) - cx, dy = double(y) - cy;
        // The index separates the speckles along the noise's third coordinate, and the noise time
        // shifts them all together.
        const float z = float(i) + g;

        double size = S;
        if (kt > 0.001) {
            if (e.speckle_thickness_noise) {
                float n = 0;
                CBrush::GetNoise(noise_random, x, y, n, z, sT, float(kt));
                size = S + S * n;
            } else {
                // Spreads the size evenly within S plus or minus kt * S, the same margin the size
                // bounds allow for.
                size = S + (stamp_random_scope::next() - 0.5) * 2 * kt * S;
            }
        }
        // The profile is read at the speckle's distance from the stamp centre as a fraction of the
        // radius: offsets 3 and 4 in a stamp of radius 10 read it at 0.5.
        double opacity = o * CBrush::GetWeightFromProfile(
                                 b.profile, float(std::sqrt((dx * dx + dy * dy) / (radius * radius))));
        if (ko > 0.001) {
            if (e.speckle_opacity_noise) {
                float n = 0;
                CBrush::GetNoise(noise_random, x, y, n, z, sO, float(ko));
                // Equals opacity * (1 + n) / 2: a noise value of 1 leaves the opacity alone and -1
                // removes it.
                opacity = opacity + opacity * (n - 1) * 0.5;
            } else {
                // Can only lower the opacity, by at most the share ko: a draw of 0.25 with ko 0.4
                // leaves 0.7 of it.
                opacity = opacity + (stamp_random_scope::next() - 1) * ko * opacity;
            }
        }
        const double o255 = opacity * 255;
        // Also drops NaN. Without this test a value such as 0.5 would truncate to level 0 and be
        // painted. Both random draws come before it, so a skipped speckle does not shift the draws
        // of those after it.
        if (!(o255 >= 1)) continue;

        // The pen of the speckle's size and opacity; a size at the very top
        // of the range takes the largest pen rather than one of the next
        // opacity level.
        const double size_level_f = size_step > 0 ? std::trunc((size - lo) / size_step) : 0.0;
        // With lo 1 and step 0.1875 a size of 5 gives 21.33, hence level 21. Sizes below lo take
        // the smallest pen.
        const int size_level = int(std::clamp(size_level_f, 0.0, double(n_rad - 1)));
        const double opacity_level_f = std::trunc((o255 - 1) / opacity_step);
        // Opacity is not clamped as size is. With 64 levels an o255 of 128.5 gives level 32, while
        // 256 or more gives no level and the speckle is left out.
        if (!(opacity_level_f >= 0 && opacity_level_f < n_ang)) continue;
        const int index = n_rad * int(opacity_level_f) + size_level;
        if (index < 0 || index >= pen_table.nvector) continue;
        const aa_pen* pen = pen_table.pen_vector[index];
        if (pen == nullptr || pen->dab[0] == nullptr) continue;
        const pen_header& h = *dab_header(pen->dab[0]);
        const unsigned char* bytes = dab_bytes(pen->dab[0]);

        // Speckles reaching past the stamp's square (one pixel of slack on
        // the top and left) are left out.
        const int w2 = h.width / 2;
        // The height is taken to be the width. In a stamp of radius 10.5, a pen 8 wide at dx 2.3
        // spans -1.7 to 6.3, which becomes columns 11 to 18.
        const double x0 = dx - w2, x1 = dx + w2, y0 = dy - w2, y1 = dy + w2;
        const int far = origin + side;
        if (x0 < origin - 1 || y0 < origin - 1 || x1 > far || y1 > far) continue;
        const int row0 = std::max(0, int(std::ceil(y0 - origin)));
        const int col0 = std::max(0, int(std::ceil(x0 - origin)));
        // The end is held to the square so that writes stay inside `out`, and to the pen's own
        // height so that reads stay inside its bytes. Columns are treated alike.
        const int row1 = std::min({side, int(std::ceil(y1 - origin)), row0 + int(h.height)});
        const int col1 = std::min({side, int(std::ceil(x1 - origin)), col0 + int(h.width)});
        ++engine.report.speckles;
        engine.report.speckle_widths += uint64_t(h.width);
        for (int row = row0; row < row1; ++row) {
            unsigned char* dst = out + size_t(row) * size_t(side);
            const unsigned char* src = bytes + size_t(row - row0) * size_t(h.width);
            // Keeping the larger value makes the result independent of speckle order and cannot
            // overflow a byte: 100 over 180 stays 180.
            for (int col = col0; col < col1; ++col) dst[col] = std::max(dst[col], src[col - col0]);
        }
    }

    // These pen types get a two-valued stamp: 9 becomes 0 and 10 becomes 65. This has to follow
    // the blending, as it works on the finished coverage. The radius cap keeps side * side within
    // int.
    if (b.pen_type >= 41 && b.pen_type <= 45 && b.stroke_type != 3)
        for (int k = 0; k < side * side; ++k) out[k] = out[k] < 10 ? 0 : 65;
}

} // namespace Zantiq::Orvella::Brush
