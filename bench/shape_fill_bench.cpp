// Filling shapes on one core: a 10,000-edge star and 500 glyph-like outlines
// (bumpy rings with a hole, 64,000 edges in all) filled into a 4000 x 3000
// picture by the shape kernel (flattening walk, scan converter, flat-colour
// compositing of its coverage rows), beside Cairo's cairo_fill (default
// antialias) and pixman's trapezoid rasteriser (pixman_composite_triangles on
// the same outlines cut into triangles beforehand, untimed). Each iteration
// runs all three back to back; the ratios are their time over ours. The mean
// difference of our picture from Cairo's (0..255 per channel) shows both drew
// the same shapes.
#include <benchmark/benchmark.h>

#include <cairo.h>
#include <pixman.h>

#include <ctime>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <algorithm>
#include <memory>
#include <vector>

#include "shapekernel/scan_converter.h"
#include "shapekernel/shape.h"
#include "utility/composite.h"

namespace {

// Times are the thread's processor time, so that other work on a shared
// machine does not enter the ratios.
struct FillClock {
    using time_point = double;
    static double now() {
        timespec ts;
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
    }
};
double fill_seconds(double a, double b) { return b - a; }

constexpr int kFillWidth = 4000, kFillHeight = 3000;
constexpr uint32_t kFillWhite = 0x00FFFFFF; // opaque (mask byte 0) white
constexpr uint32_t kFillBlack = 0x00000000;

struct FillPoint {
    double x, y;
};
using FillContour = std::vector<FillPoint>;

// One shape: an outer contour (right-hand edges running down) and the holes inside it.
struct FillOutline {
    FillPoint centre;
    FillContour outer, hole;
};

std::vector<FillOutline> star_outline() {
    FillOutline s;
    s.centre = {2000, 1500};
    for (int i = 0; i < 10000; ++i) {
        const double a = 2 * M_PI * i / 10000, r = (i % 2) ? 1000 : 1450;
        s.outer.push_back({2000 + r * std::cos(a), 1500 + r * std::sin(a)});
    }
    return {s};
}

std::vector<FillOutline> glyph_outlines() {
    std::vector<FillOutline> glyphs;
    for (int g = 0; g < 500; ++g) {
        FillOutline o;
        const double R = 55 + (g * 37) % 16;
        o.centre = {80 + (g % 25) * 160.0, 75 + (g / 25) * 150.0};
        for (int i = 0; i < 64; ++i) {
            const double a = 2 * M_PI * i / 64;
            const double ro = R * (1 + 0.15 * std::sin(5 * a + g)), ri = 0.45 * R * (1 + 0.1 * std::cos(3 * a));
            o.outer.push_back({o.centre.x + ro * std::cos(a), o.centre.y + ro * std::sin(a)});
            o.hole.push_back({o.centre.x + ri * std::cos(a), o.centre.y + ri * std::sin(a)});
        }
        // Holes run the other way.
        std::reverse(o.hole.begin(), o.hole.end());
        glyphs.push_back(std::move(o));
    }
    return glyphs;
}

int FillFix(double v) { return int(std::lround(v * 65536.0)); }

CShape* FillContourShape(const FillContour& c) {
    auto* s = new CShape;
    s->AddStart();
    s->AddMoveTo(CFixedPoint2(FillFix(c[0].x), FillFix(c[0].y)));
    for (size_t i = 1; i < c.size(); ++i) s->AddLineTo(CFixedPoint2(FillFix(c[i].x), FillFix(c[i].y)));
    s->AddEnd();
    return s;
}

std::vector<std::unique_ptr<CShape>> kernel_shapes(const std::vector<FillOutline>& outlines) {
    std::vector<std::unique_ptr<CShape>> shapes;
    for (const FillOutline& o : outlines) {
        std::unique_ptr<CShape> body(FillContourShape(o.outer));
        if (!o.hole.empty()) body->AppendChild(FillContourShape(o.hole));
        body->Orient(0);
        shapes.push_back(std::move(body));
    }
    return shapes;
}

// ---- ours: the edge walk into the scan converter, rows into the picture ----

struct FillEdgeWalk {
    CScanConverterBase* sc;
    CFixedPoint2 last;
};

int16_t fill_fp(void* c, CFixedPoint2* q, TControlPoint*) {
    static_cast<FillEdgeWalk*>(c)->last = *q;
    return 0;
}
int16_t fill_np(void* c, CFixedPoint2* q, TControlPoint*) {
    auto* w = static_cast<FillEdgeWalk*>(c);
    w->sc->AddEdge(w->last.x, w->last.y, q->x, q->y);
    w->last = *q;
    return 0;
}

struct FillTarget {
    CPixel* pixels;
    int width;
};

void fill_scan(void* c, int row, int x, int count, int* coverage) {
    auto* t = static_cast<FillTarget*>(c);
    for (int i = 0; i < count; ++i) coverage[i] = coverage[i] < 0 ? 0 : coverage[i] > 0x10000 ? 0x10000 : coverage[i];
    composite_flat_color(0, 0x10000, t->pixels + size_t(row) * t->width + x, CPixel(kFillBlack), coverage,
                         short(count));
}

bool fill_ours(std::vector<std::unique_ptr<CShape>>& shapes, std::vector<CPixel>& picture) {
    CScanConverterBase* sc = the_scan_converter();
    if (!sc->StartRender(true, kFillWidth, kFillHeight)) return false;
    FillEdgeWalk walk{sc, {}};
    TShapeProcs procs;
    StandardShapeProcs(&procs, kWalkEdges | kWalkCloseOpen);
    procs.fFPProc = fill_fp;
    procs.fNPProc = fill_np;
    for (auto& s : shapes) s->Process(&procs, &walk);
    FillTarget target{picture.data(), kFillWidth};
    return sc->Render(&target, fill_scan);
}

// ---- Cairo ----

void fill_cairo(const std::vector<FillOutline>& outlines, cairo_surface_t* surface) {
    cairo_t* cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_set_source_rgb(cr, 0, 0, 0);
    for (const FillOutline& o : outlines)
        for (const FillContour* c : {&o.outer, &o.hole}) {
            if (c->empty()) continue;
            cairo_move_to(cr, (*c)[0].x, (*c)[0].y);
            for (size_t i = 1; i < c->size(); ++i) cairo_line_to(cr, (*c)[i].x, (*c)[i].y);
            cairo_close_path(cr);
        }
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
}

// ---- pixman: the outlines cut into triangles (a fan for the star, a strip
// between the two contours of a ring) ----

pixman_point_fixed_t FillPixmanPoint(const FillPoint& p) { return {pixman_double_to_fixed(p.x), pixman_double_to_fixed(p.y)}; }

std::vector<pixman_triangle_t> pixman_triangles(const std::vector<FillOutline>& outlines) {
    std::vector<pixman_triangle_t> tris;
    for (const FillOutline& o : outlines) {
        const size_t n = o.outer.size();
        for (size_t i = 0; i < n; ++i) {
            const FillPoint& a = o.outer[i];
            const FillPoint& b = o.outer[(i + 1) % n];
            if (o.hole.empty()) {
                tris.push_back({FillPixmanPoint(o.centre), FillPixmanPoint(a), FillPixmanPoint(b)});
            } else {
                // The hole runs the other way: its point at the same angle as outer[i].
                const FillPoint& c = o.hole[n - 1 - i];
                const FillPoint& d = o.hole[(2 * n - 2 - i) % n];
                tris.push_back({FillPixmanPoint(a), FillPixmanPoint(b), FillPixmanPoint(d)});
                tris.push_back({FillPixmanPoint(a), FillPixmanPoint(d), FillPixmanPoint(c)});
            }
        }
    }
    return tris;
}

void fill_pixman(const std::vector<pixman_triangle_t>& tris, pixman_image_t* dst, pixman_image_t* black) {
    pixman_composite_triangles(PIXMAN_OP_OVER, black, dst, PIXMAN_a8, 0, 0, 0, 0, int(tris.size()), tris.data());
}

void BM_FillShapesBesideCairoAndPixman(benchmark::State& state, std::vector<FillOutline> (*make)()) {
    const std::vector<FillOutline> outlines = make();
    std::vector<std::unique_ptr<CShape>> shapes = kernel_shapes(outlines);
    const std::vector<pixman_triangle_t> tris = pixman_triangles(outlines);
    size_t edges = 0;
    for (const FillOutline& o : outlines) edges += o.outer.size() + o.hole.size();

    std::vector<CPixel> ours(size_t(kFillWidth) * kFillHeight, CPixel(kFillWhite));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kFillWidth, kFillHeight);
    std::vector<uint32_t> pixmanPixels(size_t(kFillWidth) * kFillHeight, 0xFFFFFFFFu);
    pixman_image_t* dst =
        pixman_image_create_bits(PIXMAN_x8r8g8b8, kFillWidth, kFillHeight, pixmanPixels.data(), kFillWidth * 4);
    const pixman_color_t blackColour = {0, 0, 0, 0xFFFF};
    pixman_image_t* black = pixman_image_create_solid_fill(&blackColour);

    // One untimed pass on fresh pictures: how far ours lies from Cairo's.
    {
        cairo_t* cr = cairo_create(surface);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_destroy(cr);
    }
    if (!fill_ours(shapes, ours)) {
        state.SkipWithError("the scan converter refused the render");
        return;
    }
    fill_cairo(outlines, surface);
    const unsigned char* cairoBytes = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    double diff = 0;
    for (int y = 0; y < kFillHeight; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(cairoBytes + size_t(y) * stride);
        for (int x = 0; x < kFillWidth; ++x)
            diff += std::abs(int(ours[size_t(y) * kFillWidth + x] & 0xFF) - int(row[x] & 0xFF));
    }

    double tOurs = 0, tCairo = 0, tPixman = 0;
    for (auto _ : state) {
        const auto t0 = FillClock::now();
        fill_ours(shapes, ours);
        const auto t1 = FillClock::now();
        fill_cairo(outlines, surface);
        const auto t2 = FillClock::now();
        fill_pixman(tris, dst, black);
        const auto t3 = FillClock::now();
        benchmark::ClobberMemory();
        tOurs += fill_seconds(t0, t1);
        tCairo += fill_seconds(t1, t2);
        tPixman += fill_seconds(t2, t3);
        state.SetIterationTime(fill_seconds(t0, t3));
    }
    const double n = double(state.iterations());
    state.counters["edges"] = double(edges);
    state.counters["ours_ms"] = 1000 * tOurs / n;
    state.counters["cairo_ms"] = 1000 * tCairo / n;
    state.counters["pixman_ms"] = 1000 * tPixman / n;
    state.counters["cairo_over_ours"] = tCairo / tOurs;
    state.counters["pixman_over_ours"] = tPixman / tOurs;
    state.counters["mean_diff_vs_cairo"] = diff / (double(kFillWidth) * kFillHeight);
    pixman_image_unref(black);
    pixman_image_unref(dst);
    cairo_surface_destroy(surface);
}

BENCHMARK_CAPTURE(BM_FillShapesBesideCairoAndPixman, star_10000_edges, star_outline)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_FillShapesBesideCairoAndPixman, glyphs_500, glyph_outlines)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

} // namespace
