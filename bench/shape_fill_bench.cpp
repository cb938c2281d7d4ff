// Filling shapes on one core: a 10,000-edge star and 500 glyph-like outlines
// (bumpy rings with a hole, 64,000 edges in all) filled into a 4000 x 3000
// picture by the shape kernel (flattening walk, scan converter, flat-colour
// compositing of its coverage rows), beside Cairo's cairo_fill (default
// antialias) and pixman's trapezoid rasteriser (pixman_composite_triangles on
// the same outlines cut into triangles beforehand, untimed). Each iteration
// runs all three back to back; the ratios are their time over ours. The mean
// difference of our picture from Cairo's (0..255 per channel) shows both drew
// the same shapes.
#include "shape_beside_cairo.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "shapekernel/scan_converter.h"
#include "shapekernel/shape.h"
#include "utility/composite.h"

namespace Utility = Zantiq::Orvella::Utility;
namespace ShapeKernel = Zantiq::Orvella::ShapeKernel;

namespace {

// One shape: an outer contour (right-hand edges running down) and the holes inside it.
struct FillOutline {
    shape_beside::Point centre;
    shape_beside::Contour outer, hole;
};

std::vector<FillOutline> star_outline() {
    FillOutline s;
    s.centre = {2000, 1500};
    s.outer = shape_beside::StarContour();
    return {s};
}

std::vector<FillOutline> glyph_outlines() {
    std::vector<FillOutline> glyphs;
    for (int g = 0; g < 500; ++g) {
        shape_beside::Ring ring = shape_beside::GlyphRing(g);
        glyphs.push_back({ring.centre, std::move(ring.outer), std::move(ring.hole)});
    }
    return glyphs;
}

std::vector<std::unique_ptr<ShapeKernel::CShape>>
kernel_shapes(const std::vector<FillOutline>& outlines) {
    std::vector<std::unique_ptr<ShapeKernel::CShape>> shapes;
    for (const FillOutline& o : outlines) {
        std::unique_ptr<ShapeKernel::CShape> body(shape_beside::ContourShape(o.outer));
        if (!o.hole.empty()) body->AppendChild(shape_beside::ContourShape(o.hole));
        body->Orient(0);
        shapes.push_back(std::move(body));
    }
    return shapes;
}

// ---- ours: the edge walk into the scan converter, rows into the picture ----

struct FillEdgeWalk {
    ShapeKernel::CScanConverterBase* sc;
    Utility::CFixedPoint2 last;
};

int16_t fill_fp(void* c, Utility::CFixedPoint2* q, ShapeKernel::TControlPoint*) {
    static_cast<FillEdgeWalk*>(c)->last = *q;
    return 0;
}
int16_t fill_np(void* c, Utility::CFixedPoint2* q, ShapeKernel::TControlPoint*) {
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
    Utility::composite_flat_color(0, 0x10000, t->pixels + size_t(row) * t->width + x,
                         CPixel(shape_beside::kBlack), coverage, short(count));
}

bool fill_ours(std::vector<std::unique_ptr<ShapeKernel::CShape>>& shapes,
               std::vector<CPixel>& picture) {
    ShapeKernel::CScanConverterBase* sc = ShapeKernel::the_scan_converter();
    if (!sc->StartRender(true, shape_beside::kWidth, shape_beside::kHeight)) return false;
    FillEdgeWalk walk{sc, {}};
    ShapeKernel::TShapeProcs procs;
    StandardShapeProcs(&procs, ShapeKernel::kWalkEdges | ShapeKernel::kWalkCloseOpen);
    procs.fFPProc = fill_fp;
    procs.fNPProc = fill_np;
    for (auto& s : shapes) s->Process(&procs, &walk);
    FillTarget target{picture.data(), shape_beside::kWidth};
    return sc->Render(&target, fill_scan);
}

// ---- Cairo ----

void fill_cairo(const std::vector<FillOutline>& outlines, cairo_surface_t* surface) {
    cairo_t* cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_set_source_rgb(cr, 0, 0, 0);
    for (const FillOutline& o : outlines)
        for (const shape_beside::Contour* c : {&o.outer, &o.hole}) {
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

pixman_point_fixed_t FillPixmanPoint(const shape_beside::Point& p) {
    return {pixman_double_to_fixed(p.x), pixman_double_to_fixed(p.y)};
}

std::vector<pixman_triangle_t> pixman_triangles(const std::vector<FillOutline>& outlines) {
    std::vector<pixman_triangle_t> tris;
    for (const FillOutline& o : outlines) {
        const size_t n = o.outer.size();
        for (size_t i = 0; i < n; ++i) {
            const shape_beside::Point& a = o.outer[i];
            const shape_beside::Point& b = o.outer[(i + 1) % n];
            if (o.hole.empty()) {
                tris.push_back({FillPixmanPoint(o.centre), FillPixmanPoint(a), FillPixmanPoint(b)});
            } else {
                // The hole runs the other way: its point at the same angle as outer[i].
                const shape_beside::Point& c = o.hole[n - 1 - i];
                const shape_beside::Point& d = o.hole[(2 * n - 2 - i) % n];
                tris.push_back({FillPixmanPoint(a), FillPixmanPoint(b), FillPixmanPoint(d)});
                tris.push_back({FillPixmanPoint(a), FillPixmanPoint(d), FillPixmanPoint(c)});
            }
        }
    }
    return tris;
}

void BM_FillShapesBesideCairoAndPixman(benchmark::State& state, std::vector<FillOutline> (*make)()) {
    const std::vector<FillOutline> outlines = make();
    std::vector<std::unique_ptr<ShapeKernel::CShape>> shapes = kernel_shapes(outlines);
    const std::vector<pixman_triangle_t> tris = pixman_triangles(outlines);
    size_t edges = 0;
    for (const FillOutline& o : outlines) edges += o.outer.size() + o.hole.size();

    std::vector<CPixel> ours(size_t(shape_beside::kWidth) * shape_beside::kHeight,
                             CPixel(shape_beside::kWhite));
    shape_beside::LibraryPictures libraries;

    // One untimed pass on fresh pictures: how far ours lies from Cairo's.
    if (!fill_ours(shapes, ours)) {
        state.SkipWithError("the scan converter refused the render");
        return;
    }
    fill_cairo(outlines, libraries.surface);
    double diff = 0, inked = 0;
    libraries.CompareBlue(ours, diff, inked);

    shape_beside::TimeBeside(
        state, edges, diff, [&] { fill_ours(shapes, ours); },
        [&] { fill_cairo(outlines, libraries.surface); }, [&] { libraries.PixmanTriangles(tris); });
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
