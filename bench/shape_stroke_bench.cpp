// Stroking shapes on one core: the outline of a 10,000-edge star (2 pixels
// wide) and of 500 glyph-like outlines (bumpy rings with a hole, 1.5 pixels
// wide) drawn into a 4000 x 3000 picture by the shape kernel's stroked
// rendering (outline, scan converter, flat-colour compositing), beside Cairo's
// cairo_stroke (default antialias, miter joins with the same limit of 10) and
// pixman's trapezoid rasteriser (pixman_composite_triangles through an a8
// mask, on the stroke cut beforehand, untimed, into two triangles a segment
// and bevel triangles at the joints). Each iteration runs all three back to
// back; the ratios are their time over ours. The mean difference of our
// picture from Cairo's (0..255 per channel) shows both drew the same strokes.
#include <benchmark/benchmark.h>

#include <cairo.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <memory>
#include <vector>

#include "shapekernel/scan_converter.h"
#include "shapekernel/shape.h"
#include "shapekernel/render_shape.h"

namespace {

double StrokeNow() {
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

constexpr int kStrokeWidth = 4000, kStrokeHeight = 3000;
constexpr uint32_t kStrokeWhite = 0x00FFFFFF; // opaque (mask byte 0) white
constexpr uint32_t kStrokeBlack = 0x00000000;

struct StrokePoint {
    double x, y;
};
using StrokeContour = std::vector<StrokePoint>;

struct StrokeFigure {
    double penWidth;
    std::vector<std::vector<StrokeContour>> shapes; // each shape: its contours
};

StrokeFigure stroke_star() {
    StrokeContour c;
    for (int i = 0; i < 10000; ++i) {
        const double a = 2 * M_PI * i / 10000, r = (i % 2) ? 1000 : 1450;
        c.push_back({2000 + r * std::cos(a), 1500 + r * std::sin(a)});
    }
    return {2.0, {{c}}};
}

StrokeFigure stroke_glyphs() {
    StrokeFigure f{1.5, {}};
    for (int g = 0; g < 500; ++g) {
        const double R = 55 + (g * 37) % 16;
        const StrokePoint centre = {80 + (g % 25) * 160.0, 75 + (g / 25) * 150.0};
        StrokeContour outer, hole;
        for (int i = 0; i < 64; ++i) {
            const double a = 2 * M_PI * i / 64;
            const double ro = R * (1 + 0.15 * std::sin(5 * a + g)), ri = 0.45 * R * (1 + 0.1 * std::cos(3 * a));
            outer.push_back({centre.x + ro * std::cos(a), centre.y + ro * std::sin(a)});
            hole.push_back({centre.x + ri * std::cos(a), centre.y + ri * std::sin(a)});
        }
        std::reverse(hole.begin(), hole.end());
        f.shapes.push_back({outer, hole});
    }
    return f;
}

int StrokeFix(double v) { return int(std::lround(v * 65536.0)); }

CShape* StrokeContourShape(const StrokeContour& c) {
    auto* s = new CShape;
    s->AddStart();
    s->AddMoveTo(CFixedPoint2(StrokeFix(c[0].x), StrokeFix(c[0].y)));
    for (size_t i = 1; i < c.size(); ++i) s->AddLineTo(CFixedPoint2(StrokeFix(c[i].x), StrokeFix(c[i].y)));
    s->AddEnd();
    return s;
}

std::vector<std::unique_ptr<CShape>> stroke_kernel_shapes(const StrokeFigure& f) {
    std::vector<std::unique_ptr<CShape>> shapes;
    for (const auto& contours : f.shapes) {
        std::unique_ptr<CShape> body(StrokeContourShape(contours[0]));
        for (size_t i = 1; i < contours.size(); ++i) body->AppendChild(StrokeContourShape(contours[i]));
        body->ComputeBounds();
        body->fStrokeWidth = StrokeFix(f.penWidth);
        body->fMiterLimit = 10 * 65536;
        body->fStyle = uint8_t(kCapButt | (kJoinMiter << 4));
        body->fStrokeColour = kStrokeBlack;
        shapes.push_back(std::move(body));
    }
    return shapes;
}

// ---- ours: each shape's stroke through the stroked rendering entry point ----

void stroke_ours(std::vector<std::unique_ptr<CShape>>& shapes, CPicture& picture) {
    CAffine2D identity;
    CRect clip(0, 0, kStrokeHeight, kStrokeWidth);
    for (auto& s : shapes)
        RenderStrokedShapeIntoPicture(the_scan_converter(), s.get(), 0, &identity, &picture, &clip, nullptr, 0,
                                      false);
}

// ---- Cairo ----

void stroke_cairo(const StrokeFigure& f, cairo_surface_t* surface) {
    cairo_t* cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
    cairo_set_line_width(cr, f.penWidth);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    cairo_set_miter_limit(cr, 10);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_set_source_rgb(cr, 0, 0, 0);
    for (const auto& contours : f.shapes)
        for (const StrokeContour& c : contours) {
            cairo_move_to(cr, c[0].x, c[0].y);
            for (size_t i = 1; i < c.size(); ++i) cairo_line_to(cr, c[i].x, c[i].y);
            cairo_close_path(cr);
        }
    cairo_stroke(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
}

// ---- pixman ----

pixman_point_fixed_t StrokePixmanPoint(double x, double y) { return {pixman_double_to_fixed(x), pixman_double_to_fixed(y)}; }

std::vector<pixman_triangle_t> stroke_pixman_triangles(const StrokeFigure& f) {
    std::vector<pixman_triangle_t> tris;
    const double h = f.penWidth / 2;
    for (const auto& contours : f.shapes)
        for (const StrokeContour& c : contours) {
            const size_t n = c.size();
            const auto normal = [&](size_t i) {
                const StrokePoint& a = c[i];
                const StrokePoint& b = c[(i + 1) % n];
                const double len = std::hypot(b.x - a.x, b.y - a.y);
                return StrokePoint{(b.y - a.y) / len * h, -(b.x - a.x) / len * h};
            };
            for (size_t i = 0; i < n; ++i) {
                const StrokePoint& a = c[i];
                const StrokePoint& b = c[(i + 1) % n];
                const StrokePoint m = normal(i), next = normal((i + 1) % n);
                const auto p = [](double x, double y) { return StrokePixmanPoint(x, y); };
                tris.push_back({p(a.x + m.x, a.y + m.y), p(b.x + m.x, b.y + m.y), p(b.x - m.x, b.y - m.y)});
                tris.push_back({p(a.x + m.x, a.y + m.y), p(b.x - m.x, b.y - m.y), p(a.x - m.x, a.y - m.y)});
                // Bevels on both sides of the joint at b.
                tris.push_back({p(b.x, b.y), p(b.x + m.x, b.y + m.y), p(b.x + next.x, b.y + next.y)});
                tris.push_back({p(b.x, b.y), p(b.x - m.x, b.y - m.y), p(b.x - next.x, b.y - next.y)});
            }
        }
    return tris;
}

void stroke_pixman(const std::vector<pixman_triangle_t>& tris, pixman_image_t* dst, pixman_image_t* black) {
    pixman_composite_triangles(PIXMAN_OP_OVER, black, dst, PIXMAN_a8, 0, 0, 0, 0, int(tris.size()), tris.data());
}

void BM_StrokeShapesBesideCairoAndPixman(benchmark::State& state, StrokeFigure (*make)()) {
    const StrokeFigure figure = make();
    std::vector<std::unique_ptr<CShape>> shapes = stroke_kernel_shapes(figure);
    const std::vector<pixman_triangle_t> tris = stroke_pixman_triangles(figure);
    size_t edges = 0;
    for (const auto& contours : figure.shapes)
        for (const StrokeContour& c : contours) edges += c.size();

    std::vector<CPixel> ours(size_t(kStrokeWidth) * kStrokeHeight, CPixel(kStrokeWhite));
    TKvoPixelBucket d{};
    d.pixels = ours.data();
    d.rowBytes = kStrokeWidth * 4;
    d.width = kStrokeWidth;
    d.height = kStrokeHeight;
    d.bitsPerPixel = d.depth = 32;
    d.bytesPerPixel = 4;
    d.topDown = 1;
    d.valid = 1;
    CPicture picture(&d);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kStrokeWidth, kStrokeHeight);
    std::vector<uint32_t> pixmanPixels(size_t(kStrokeWidth) * kStrokeHeight, 0xFFFFFFFFu);
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_x8r8g8b8, kStrokeWidth, kStrokeHeight, pixmanPixels.data(),
                                                   kStrokeWidth * 4);
    const pixman_color_t blackColour = {0, 0, 0, 0xFFFF};
    pixman_image_t* black = pixman_image_create_solid_fill(&blackColour);

    // One untimed pass on fresh pictures: how far ours lies from Cairo's.
    {
        cairo_t* cr = cairo_create(surface);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_destroy(cr);
    }
    stroke_ours(shapes, picture);
    stroke_cairo(figure, surface);
    const unsigned char* cairoBytes = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    double diff = 0, inked = 0;
    for (int y = 0; y < kStrokeHeight; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(cairoBytes + size_t(y) * stride);
        for (int x = 0; x < kStrokeWidth; ++x) {
            const int a = int(ours[size_t(y) * kStrokeWidth + x] & 0xFF), b = int(row[x] & 0xFF);
            diff += std::abs(a - b);
            inked += 255 - b;
        }
    }

    double tOurs = 0, tCairo = 0, tPixman = 0;
    for (auto _ : state) {
        const double t0 = StrokeNow();
        stroke_ours(shapes, picture);
        const double t1 = StrokeNow();
        stroke_cairo(figure, surface);
        const double t2 = StrokeNow();
        stroke_pixman(tris, dst, black);
        const double t3 = StrokeNow();
        benchmark::ClobberMemory();
        tOurs += t1 - t0;
        tCairo += t2 - t1;
        tPixman += t3 - t2;
        state.SetIterationTime(t3 - t0);
    }
    const double n = double(state.iterations());
    state.counters["edges"] = double(edges);
    state.counters["ours_ms"] = 1000 * tOurs / n;
    state.counters["cairo_ms"] = 1000 * tCairo / n;
    state.counters["pixman_ms"] = 1000 * tPixman / n;
    state.counters["cairo_over_ours"] = tCairo / tOurs;
    state.counters["pixman_over_ours"] = tPixman / tOurs;
    state.counters["mean_diff_vs_cairo"] = diff / (double(kStrokeWidth) * kStrokeHeight);
    // The same difference over the ink Cairo laid, so that a thin stroke's
    // small share of the picture does not hide a disagreement.
    state.counters["diff_over_ink"] = inked > 0 ? diff / inked : 0;
    pixman_image_unref(black);
    pixman_image_unref(dst);
    cairo_surface_destroy(surface);
}

BENCHMARK_CAPTURE(BM_StrokeShapesBesideCairoAndPixman, star_10000_edges, stroke_star)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_StrokeShapesBesideCairoAndPixman, glyphs_500, stroke_glyphs)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

} // namespace
