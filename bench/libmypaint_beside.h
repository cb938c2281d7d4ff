// What the benchmarks that measure a stroke beside libmypaint share: the program started
// once per process headless as its main does, the thread's processor time, and libmypaint
// painting a path of points with its default round brush on a new fixed tiled surface, its
// dabs counted. Include it only from a source built outside the unity batches (libmypaint's
// GLib headers bring macros).
#pragma once

#include <benchmark/benchmark.h>

#include "thread_clock.h"
#include "bench_paths.h"

#include <mypaint-brush.h>
#include <mypaint-fixed-tiled-surface.h>

#include <xmmintrin.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/app_services_impl.h"
#include "app/platform_environment.h"
#include "app/shell.h"
#include "brush/engine/active_brush.h"
#include "brush/engine/engine_state.h"
#include "brush/engine/method_table.h"
#include "brush/engine/store_procs.h"
#include "script/stroke_driver.h"
#include "support/current_brush.h"
#include "utility/stroke_point.h"

namespace libmypaint_beside {

using namespace Zantiq::Orvella::App;
using Clock = std::chrono::steady_clock;

// A point of a path in pixels.
struct Pt {
    double x, y;
};

// The path as the stroke driver's points (16.16), all at one pressure, a time step apart.
inline std::vector<Zantiq::Orvella::Utility::BrushSavePnt> StrokePoints(const std::vector<Pt>& path,
                                                                        int32_t pressure) {
    std::vector<Zantiq::Orvella::Utility::BrushSavePnt> points(path.size());
    for (size_t i = 0; i < path.size(); ++i) {
        points[i].x = int32_t(path[i].x * 65536.0);
        points[i].y = int32_t(path[i].y * 65536.0);
        points[i].pressure = pressure;
        points[i].time = int32_t(i);
    }
    return points;
}

// The program, started once per process headless as its main does, with its data and
// settings in a scratch folder.
class Program {
public:
    static Program& get() {
        static Program program;
        return program;
    }
    bool started() const { return mStarted; }
    // The floating-point mode the program runs in.
    unsigned int mxcsr() const { return mProgramMxcsr; }
    // The started shell (script lines are played through it) and the scratch folder.
    Shell* shell() const { return mShell.get(); }
    // The brush the started program chose, which every side-by-side stroke
    // starts from whatever the benchmarks before it left chosen.
    const Zantiq::Orvella::BrushDef::BrushDefinition& default_brush() const { return mDefaultBrush; }
    // The whole brush as the started program had it (its state record too)
    // and the procedures it bound: a method binds only some of them and keeps
    // the rest from the brush before, so a watercolour brush an earlier
    // benchmark chose would otherwise leave its wet store bound.
    void choose_default_brush() const {
        active_brush() = mStartBrush;
        install_method_binding(Zantiq::Orvella::Brush::ActiveBrushOwner::get().engine().stroke,
                               mStartBinding);
        // The stores are bound to the brush's method as it is chosen.
        set_pen_type(Zantiq::Orvella::Brush::ActiveBrushOwner::get());
    }
    const std::string& folder() const { return mFolder; }

private:
    Program() {
        mFolder = bench_user_folders("orvella-bench");
        if (mFolder.empty()) return;
        // A batch run: no welcome screen, which nobody would close here and
        // which holds the menus' commands back while it is up.
        ::setenv("ORVELLA_NO_WELCOME", "1", 1);
        // The program's floating-point mode holds while it starts and while our side paints
        // (PaintOurs sets it again); the other benchmarks keep the default.
        const unsigned int mxcsr = _mm_getcsr();
        PrepareProcess();
        mProgramMxcsr = _mm_getcsr();
        InstallAppServices();
        mShell = std::make_unique<Shell>([] {});
        mStarted = mShell->launch({});
        mDefaultBrush = active_brush().bdef;
        mStartBrush = active_brush();
        mStartBinding = installed_method_binding(
            Zantiq::Orvella::Brush::ActiveBrushOwner::get().engine().stroke);
        _mm_setcsr(mxcsr);
    }
    ~Program() {
        // The shell stays: its shut-down would race the other static objects' ends.
        (void)mShell.release();
        std::error_code ignored;
        if (!mFolder.empty()) std::filesystem::remove_all(mFolder, ignored);
    }

    unsigned int mProgramMxcsr = 0;
    Zantiq::Orvella::BrushDef::BrushDefinition mDefaultBrush;
    Zantiq::Orvella::Brush::ActiveBrush mStartBrush;
    Zantiq::Orvella::Brush::method_binding mStartBinding;
    std::string mFolder;
    std::unique_ptr<Shell> mShell;
    bool mStarted = false;
};

// The calling thread's processor time in seconds: on a loaded machine the wall clock also
// counts the time other work held the core.
using thread_clock::ThreadSeconds;

// Our side of a stroke, timed: `stroke` (which the driver moves in place)
// through the stroke driver onto the current document with the brush built,
// under the program's floating-point mode; the dabs stored, the wall and the
// thread's processor seconds.
struct OurStrokeTiming {
    int64_t dabs = 0;
    double seconds = 0;
    double cpu_seconds = 0;
};

inline OurStrokeTiming DriveOurStroke(std::vector<Zantiq::Orvella::Utility::BrushSavePnt>& stroke) {
    OurStrokeTiming out;
    const unsigned int mxcsr = _mm_getcsr();
    _mm_setcsr(Program::get().mxcsr());
    Zantiq::Orvella::Brush::reset_store_report(Zantiq::Orvella::Brush::ActiveBrushOwner::get().engine());
    const double c0 = ThreadSeconds();
    const auto t0 = Clock::now();
    draw_first_point(&stroke[0]);
    for (size_t i = 1; i < stroke.size(); ++i) draw_next_point(&stroke[i]);
    draw_end();
    out.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    out.cpu_seconds = ThreadSeconds() - c0;
    _mm_setcsr(mxcsr);
    out.dabs = Zantiq::Orvella::Brush::ActiveBrushOwner::get().engine().report.stored;
    return out;
}

// libmypaint's dabs, counted by a surface whose draw_dab passes them on.
struct CountingSurface {
    MyPaintFixedTiledSurface* fixed = nullptr;
    MyPaintSurface* surface = nullptr;
    MyPaintSurfaceDrawDabFunction draw = nullptr;
    int64_t dabs = 0;
};
inline CountingSurface* g_counting = nullptr;

inline int CountDab(MyPaintSurface* self, float x, float y, float radius, float r, float g, float b, float opaque,
             float hardness, float eraser, float aspect, float angle, float lock_alpha, float colorize) {
    ++g_counting->dabs;
    return g_counting->draw(self, x, y, radius, r, g, b, opaque, hardness, eraser, aspect, angle, lock_alpha,
                            colorize);
}

// libmypaint's side of a stroke: the dabs it painted, the seconds, and the dabs the same stroke
// should paint (0 where unknown), which a benchmark checks before it prints a ratio.
struct TheirStroke {
    int64_t dabs = 0;
    double seconds = 0;
    double cpu_seconds = 0;
    double expected_dabs = 0;
};

// The dabs a round brush of constant `radius` puts along `path`, `per_radius` dabs to a radius
// of travel: the count a sound stroke of libmypaint's comes to, less a dab for the remainder.
inline double ExpectedDabs(const std::vector<Pt>& path, double radius, double per_radius = 4.0) {
    double length = 0;
    for (size_t i = 1; i < path.size(); ++i) length += std::hypot(path[i].x - path[i - 1].x, path[i].y - path[i - 1].y);
    return length / radius * per_radius;
}

// Why libmypaint's stroke cannot be measured beside ours: empty when it painted about the dabs
// the same stroke should paint (within 2% and a dab), else what it painted against what it should.
inline std::string TheirDabsOff(const TheirStroke& b) {
    if (b.dabs == 0) return "libmypaint's stroke painted no dabs";
    if (b.expected_dabs <= 0 || std::abs(double(b.dabs) - b.expected_dabs) <= 0.02 * b.expected_dabs + 1.0) return {};
    return "libmypaint's stroke painted " + std::to_string(b.dabs) + " dabs where it should paint about " +
           std::to_string(int64_t(std::lround(b.expected_dabs)));
}

// libmypaint 1.6 keeps the current value of every setting in memory mypaint_brush_new leaves
// unset, and its first stroke reads some of them before working them out: a new brush's first
// stroke then spaces its dabs by whatever that memory held (one dab for a whole path, or a
// stray dab). A stroke that neither moves nor presses, on a scratch surface, works every value
// out from the brush's settings without painting; the reset then clears the states it moved,
// so the next stroke starts as a brush whose memory was clean.
inline void SettleBrush(MyPaintBrush* brush) {
    MyPaintFixedTiledSurface* scratch = mypaint_fixed_tiled_surface_new(MYPAINT_TILE_SIZE, MYPAINT_TILE_SIZE);
    MyPaintSurface* surface = mypaint_fixed_tiled_surface_interface(scratch);
    // The first call only resets the brush; the second works the values out once (reading the
    // unset ones as it goes), the third again from values all set.
    for (int i = 0; i < 3; ++i) {
        mypaint_surface_begin_atomic(surface);
        mypaint_brush_stroke_to(brush, surface, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.01);
        MyPaintRectangle roi;
        mypaint_surface_end_atomic(surface, &roi);
    }
    mypaint_surface_unref(surface);
    mypaint_brush_reset(brush);
    mypaint_brush_new_stroke(brush);
}

// With smudge above 0 the brush smudges: every dab reads the surface under it and mixes
// what it finds into the colour it carries (libmypaint's smudging brush).
// With colorize above 0 every dab recolours the paint under it, each pixel keeping its own
// luminosity (libmypaint's colour blend). A brush that smudges or recolours paints on a surface
// first filled (untimed) with the opaque orange 0xC86440 our side paints on: the colour blend
// divides by the paint's alpha, and a smudge on bare paper would only read transparency.
// `per_radius` spaces the dabs (4 a radius of travel unless told).
inline TheirStroke PaintTheirs(float radius, const std::vector<Pt>& points, int side = 2048, float smudge = 0.0f,
                               float colorize = 0.0f, float per_radius = 4.0f) {
    CountingSurface counting;
    counting.fixed = mypaint_fixed_tiled_surface_new(side, side);
    counting.surface = mypaint_fixed_tiled_surface_interface(counting.fixed);
    if (smudge > 0 || colorize > 0) {
        // Premultiplied 15-bit channels, 1 << 15 full.
        const uint16_t orange[4] = {uint16_t((200u << 15) / 255), uint16_t((100u << 15) / 255),
                                    uint16_t((64u << 15) / 255), uint16_t(1u << 15)};
        auto* tiled = reinterpret_cast<MyPaintTiledSurface*>(counting.fixed);
        for (int ty = 0; ty * MYPAINT_TILE_SIZE < side; ++ty)
            for (int tx = 0; tx * MYPAINT_TILE_SIZE < side; ++tx) {
                MyPaintTileRequest request;
                mypaint_tile_request_init(&request, 0, tx, ty, FALSE);
                mypaint_tiled_surface_tile_request_start(tiled, &request);
                if (request.buffer != nullptr)
                    for (int i = 0; i < MYPAINT_TILE_SIZE * MYPAINT_TILE_SIZE; ++i)
                        for (int c = 0; c < 4; ++c) request.buffer[4 * i + c] = orange[c];
                mypaint_tiled_surface_tile_request_end(tiled, &request);
            }
    }
    counting.draw = counting.surface->draw_dab;
    counting.surface->draw_dab = CountDab;
    g_counting = &counting;
    MyPaintBrush* brush = mypaint_brush_new();
    mypaint_brush_from_defaults(brush);
    mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_RADIUS_LOGARITHMIC, std::log(radius));
    mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_COLOR_H, 0.0f);
    mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_COLOR_S, 0.0f);
    mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_COLOR_V, 0.0f);
    mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_OPAQUE, 1.0f);
    mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_DABS_PER_ACTUAL_RADIUS, per_radius);
    mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_DABS_PER_BASIC_RADIUS, 0.0f);
    mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_DABS_PER_SECOND, 0.0f);
    if (smudge > 0) {
        mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_SMUDGE, smudge);
        mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_SMUDGE_LENGTH, 0.5f);
    }
    if (colorize > 0) mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_COLORIZE, colorize);
    SettleBrush(brush);
    TheirStroke out;
    out.expected_dabs = ExpectedDabs(points, radius, per_radius);
    const double c0 = ThreadSeconds();
    const auto t0 = Clock::now();
    for (const Pt& p : points) {
        mypaint_surface_begin_atomic(counting.surface);
        mypaint_brush_stroke_to(brush, counting.surface, float(p.x), float(p.y), 1.0f, 0.0f, 0.0f, 0.01);
        MyPaintRectangle roi;
        mypaint_surface_end_atomic(counting.surface, &roi);
    }
    out.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    out.cpu_seconds = ThreadSeconds() - c0;
    out.dabs = counting.dabs;
    g_counting = nullptr;
    mypaint_brush_unref(brush);
    counting.surface->draw_dab = counting.draw;
    mypaint_surface_unref(counting.surface);
    return out;
}

// Why the last stroke's dabs were not stored, as the store counted them.
inline std::string UnstoredDabs() {
    const Zantiq::Orvella::Brush::store_report& r = engine().report;
    const std::pair<const char*, uint32_t> reasons[] = {
        {"no target", r.no_target},         {"outside", r.outside},
        {"nothing walked", r.nothing_walked}, {"no kernel", r.no_kernel},
        {"no depth", r.no_depth},           {"no clone source", r.no_clone_source},
        {"no clone buffer", r.no_clone_buffer}, {"clone too large", r.clone_too_large},
        {"not a wet layer", r.not_wet_layer}, {"tiles unsaved", r.tiles_unsaved},
        {"no direction", r.no_direction},   {"scratch too small", r.scratch_too_small},
        {"no grain", r.no_grain},           {"unreadable", r.unreadable},
        {"unwritable", r.unwritable},       {"lost", r.lost}};
    std::string out;
    for (const auto& [name, count] : reasons)
        if (count != 0) out += (out.empty() ? "" : ", ") + std::string(name) + " " + std::to_string(count);
    return out.empty() ? "none reached the store" : out;
}

// What both sides painted over a benchmark's iterations.
struct BesideTotals {
    int64_t our_dabs = 0, their_dabs = 0;
    double our_seconds = 0, their_seconds = 0, our_cpu = 0, their_cpu = 0;
};

// Paints one stroke of each side per iteration (`ours()` and `theirs()`
// answer dabs, seconds and cpu_seconds), timing the pair by hand, then sets
// the counters every side-by-side stroke benchmark reports: the dab rates,
// their ratio on the wall clock and on the thread's processor time, and the
// dabs per stroke. False, with the benchmark skipped, when our stroke painted
// no dabs or libmypaint's painted far from the dabs it should.
template <class Ours, class Theirs>
bool TimeBeside(benchmark::State& state, Ours ours, Theirs theirs, BesideTotals& t) {
    for (auto _ : state) {
        const auto a = ours();
        const auto b = theirs();
        const std::string theirs_off = TheirDabsOff(b);
        if (a.dabs == 0 || !theirs_off.empty()) {
            state.SkipWithError((a.dabs == 0 ? "our stroke painted no dabs (" + UnstoredDabs() + ")" : theirs_off).c_str());
            return false;
        }
        t.our_dabs += a.dabs;
        t.their_dabs += b.dabs;
        t.our_seconds += a.seconds;
        t.their_seconds += b.seconds;
        t.our_cpu += a.cpu_seconds;
        t.their_cpu += b.cpu_seconds;
        state.SetIterationTime(a.seconds + b.seconds);
    }
    const double n = double(state.iterations());
    const double ours_rate = double(t.our_dabs) / t.our_seconds, theirs_rate = double(t.their_dabs) / t.their_seconds;
    state.counters["ours_dabs/s"] = ours_rate;
    state.counters["libmypaint_dabs/s"] = theirs_rate;
    state.counters["ratio"] = ours_rate / theirs_rate;
    state.counters["cpu_ratio"] = (double(t.our_dabs) / t.our_cpu) / (double(t.their_dabs) / t.their_cpu);
    state.counters["ours_dabs"] = double(t.our_dabs) / n;
    state.counters["libmypaint_dabs"] = double(t.their_dabs) / n;
    return true;
}

} // namespace libmypaint_beside
