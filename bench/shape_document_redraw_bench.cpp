// Redrawing a document of 200 filled and stroked shapes on one core: each
// shape's fill and then its stroke (3 pixels wide, mitred) rendered by the
// document shape renderer into a 4000 x 3000 picture, beside Cairo filling and
// stroking the same paths. The counters give both times in ms, Cairo's time
// over ours, and the mean difference of the pictures' blue bytes (0..255).
#include "shape_beside_cairo.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "picture/picture.h"
#include "platform/classic/memory.h"
#include "shapes/shape_paths.h"
#include "shapes/shape_render.h"

namespace Picture = Zantiq::Orvella::Picture;
namespace Utility = Zantiq::Orvella::Utility;

namespace Shapes = Zantiq::Orvella::Shapes;

namespace {

constexpr int kShapes = 200;
// Stroke width in pixels for both sides: DocumentShape stores it in 16.16 as 196608, while
// redraw_cairo passes it unchanged.
constexpr double kPen = 3.0;

// Shape `g`: a closed ring of 48 straight edges, 20 a row.
shape_beside::Contour RedrawContour(int g) {
    shape_beside::Contour c;
    // Shape 21 falls in column 1, row 1, so its centre is (295, 430) and R is 70 + 609 % 25 = 79.
    // The 200 shapes fill ten rows, the last centred at y = 2670; an eleventh would be centred at
    // 2950 and run past the picture's bottom at 3000.
    const double cx = 100 + (g % 20) * 195.0, cy = 150 + (g / 20) * 280.0, R = 70 + (g * 29) % 25;
    for (int i = 0; i < 48; ++i) {
        // The radius stays between 0.8 R and 1.2 R, so the ring does not cross itself and its fill
        // is the same under either winding rule.
        const double a = 2 * M_PI * i / 48, r = R * (1 + 0.2 * std::sin(4 * a + g));
        c.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return c;
}

Picture::shape* DocumentShape(const shape_beside::Contour& c) {
    auto* s = new Picture::shape;
    const int n = int(c.size());
    s->point_count = int16_t(n);
    // One record more than point_count, for the closing copy of the first point.
    s->points = NewHandleClear(Size((n + 1) * sizeof(Shapes::control_point)));
    auto* r = reinterpret_cast<Shapes::control_point*>(*s->points);
    for (int i = 0; i < n; ++i) {
        r[i].flags = Shapes::kPointSegmentCubic | Shapes::kPointCorner;
        r[i].point = Utility::CFixedPoint2(shape_beside::Fix(c[i].x), shape_beside::Fix(c[i].y));
    }
    // Control points placed on the two ends of an edge make its cubic a straight line. This needs
    // a second loop because handle reads the next record's point; the modulo leads the last edge
    // back to point 0.
    for (int i = 0; i < n; ++i) {
        r[i].wing = r[i].point;
        r[i].handle = r[(i + 1) % n].point;
    }
    // Copied last, so that the closing record also carries the first one's wing and handle.
    r[n] = r[0];
    s->flags |= Picture::kCruiserHasFill | Picture::kCruiserHasStroke;
    s->fill_color = 0x00808080u;
    s->stroke_color = 0x00000000u;
    s->fill_opacity = s->stroke_opacity = -1;
    s->stroke_width = shape_beside::Fix(kPen);
    // The same 10, in 16.16, that redraw_cairo sets as its miter limit.
    s->shape_value = 10 * 65536;
    Shapes::shape_bounds(s);
    return s;
}

void redraw_ours(const std::vector<Picture::shape*>& document, std::vector<CPixel>& picture) {
    auto* pixels = reinterpret_cast<uint32_t*>(picture.data());
    const Rect all{0, 0, int16_t(shape_beside::kHeight), int16_t(shape_beside::kWidth)};
    // Each shape is finished before the next begins, as in redraw_cairo, so that any overlap is
    // layered alike in both pictures.
    for (Picture::shape* s : document) {
        Shapes::render_shape(s, all, 1, pixels, shape_beside::kHeight, shape_beside::kWidth, all, false, false, false);
        Shapes::render_shape(s, all, 1, pixels, shape_beside::kHeight, shape_beside::kWidth, all, true, false, false);
    }
}

void redraw_cairo(const std::vector<shape_beside::Contour>& contours, cairo_surface_t* surface) {
    cairo_t* cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
    cairo_set_line_width(cr, kPen);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    cairo_set_miter_limit(cr, 10);
    for (const shape_beside::Contour& c : contours) {
        cairo_move_to(cr, c[0].x, c[0].y);
        for (size_t i = 1; i < c.size(); ++i) cairo_line_to(cr, c[i].x, c[i].y);
        // Closing the path gives the stroke a mitred join at the first point instead of two line
        // ends.
        cairo_close_path(cr);
        cairo_set_source_rgb(cr, 128 / 255.0, 128 / 255.0, 128 / 255.0);
        // Keeps the path for the stroke, which then clears it for the next contour.
        cairo_fill_preserve(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_stroke(cr);
    }
    cairo_destroy(cr);
    // CompareBlue reads the surface's memory directly, so pending drawing has to be completed
    // first.
    cairo_surface_flush(surface);
}

void BM_RedrawDocumentShapesBesideCairo(benchmark::State& state) {
    std::vector<shape_beside::Contour> contours;
    std::vector<Picture::shape*> document;
    size_t edges = 0;
    for (int g = 0; g < kShapes; ++g) {
        contours.push_back(RedrawContour(g));
        document.push_back(DocumentShape(contours.back()));
        edges += contours.back().size();
    }
    std::vector<CPixel> ours(size_t(shape_beside::kWidth) * shape_beside::kHeight, CPixel(shape_beside::kWhite));
    shape_beside::LibraryPictures libraries;

    // The comparison uses one drawing of each on white and must come before the timed loop.
    // Neither picture is cleared between passes, so partly covered edge pixels darken each time:
    // black at half coverage takes 255 to about 128, then 64.
    redraw_ours(document, ours);
    redraw_cairo(contours, libraries.surface);
    double diff = 0, inked = 0;
    libraries.CompareBlue(ours, diff, inked);

    double tOurs = 0, tCairo = 0;
    for (auto _ : state) {
        const double t0 = shape_beside::ThreadSeconds();
        redraw_ours(document, ours);
        const double t1 = shape_beside::ThreadSeconds();
        redraw_cairo(contours, libraries.surface);
        const double t2 = shape_beside::ThreadSeconds();
        benchmark::ClobberMemory();
        tOurs += t1 - t0;
        tCairo += t2 - t1;
        // The benchmark's own time is therefore both sides together; the counters separate them.
        state.SetIterationTime(t2 - t0);
    }
    const double n = double(state.iterations());
    state.counters["edges"] = double(edges);
    state.counters["ours_ms"] = 1000 * tOurs / n;
    state.counters["cairo_ms"] = 1000 * tCairo / n;
    state.counters["cairo_over_ours"] = tCairo / tOurs;
    state.counters["mean_diff_vs_cairo"] = diff / (double(shape_beside::kWidth) * shape_beside::kHeight);
    // Dividing by Cairo's ink rather than by all 12 million pixels keeps the blank background from
    // diluting the difference.
    state.counters["diff_over_ink"] = inked > 0 ? diff / inked : 0;
    for (Picture::shape* s : document) s->Dispose();
}

BENCHMARK(BM_RedrawDocumentShapesBesideCairo)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
