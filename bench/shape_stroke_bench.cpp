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
#include "shape_beside_cairo.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "shapekernel/render_shape.h"
#include "shapekernel/scan_converter.h"
#include "shapekernel/shape.h"

namespace Utility = Zantiq::Orvella::Utility;

namespace ShapeKernel = Zantiq::Orvella::ShapeKernel;

namespace {

struct StrokeFigure {
    double penWidth;
    std::vector<std::vector<shape_beside::Contour>> shapes; // each shape: its contours
};

StrokeFigure stroke_star() {
    return {2.0, {{shape_beside::StarContour()}}};
}

StrokeFigure stroke_glyphs() {
    StrokeFigure f{1.5, {}};
    for (int g = 0; g < 500; ++g) {
        shape_beside::Ring ring = shape_beside::GlyphRing(g);
        f.shapes.push_back({std::move(ring.outer), std::move(ring.hole)});
    }
    return f;
}

std::vector<std::unique_ptr<ShapeKernel::CShape>> stroke_kernel_shapes(const StrokeFigure& f) {
    std::vector<std::unique_ptr<ShapeKernel::CShape>> shapes;
    for (const auto& contours : f.shapes) {
        std::unique_ptr<ShapeKernel::CShape> body(shape_beside::ContourShape(contours[0]));
        for (size_t i = 1; i < contours.size(); ++i)
            body->AppendChild(shape_beside::ContourShape(contours[i]));
        body->ComputeBounds();
        body->fStrokeWidth = shape_beside::Fix(f.penWidth);
        body->fMiterLimit = 10 * 65536;
        body->fStyle = uint8_t(ShapeKernel::kCapButt | (ShapeKernel::kJoinMiter << 4));
        body->fStrokeColour = shape_beside::kBlack;
        shapes.push_back(std::move(body));
    }
    return shapes;
}

// ---- ours: each shape's stroke through the stroked rendering entry point ----

void stroke_ours(std::vector<std::unique_ptr<ShapeKernel::CShape>>& shapes, Utility::CPicture& picture) {
    Utility::CAffine2D identity;
    Utility::CRect clip(0, 0, shape_beside::kHeight, shape_beside::kWidth);
    for (auto& s : shapes)
        RenderStrokedShapeIntoPicture(ShapeKernel::the_scan_converter(), s.get(), 0, &identity,
                                      &picture, &clip, nullptr, 0, false);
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
        for (const shape_beside::Contour& c : contours) {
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
        for (const shape_beside::Contour& c : contours) {
            const size_t n = c.size();
            const auto normal = [&](size_t i) {
                const shape_beside::Point& a = c[i];
                const shape_beside::Point& b = c[(i + 1) % n];
                const double len = std::hypot(b.x - a.x, b.y - a.y);
                return shape_beside::Point{(b.y - a.y) / len * h, -(b.x - a.x) / len * h};
            };
            for (size_t i = 0; i < n; ++i) {
                const shape_beside::Point& a = c[i];
                const shape_beside::Point& b = c[(i + 1) % n];
                const shape_beside::Point m = normal(i), next = normal((i + 1) % n);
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

void BM_StrokeShapesBesideCairoAndPixman(benchmark::State& state, StrokeFigure (*make)()) {
    const StrokeFigure figure = make();
    std::vector<std::unique_ptr<ShapeKernel::CShape>> shapes = stroke_kernel_shapes(figure);
    const std::vector<pixman_triangle_t> tris = stroke_pixman_triangles(figure);
    size_t edges = 0;
    for (const auto& contours : figure.shapes)
        for (const shape_beside::Contour& c : contours)
            edges += c.size();

    std::vector<CPixel> ours(size_t(shape_beside::kWidth) * shape_beside::kHeight,
                             CPixel(shape_beside::kWhite));
    Utility::TKvoPixelBucket d{};
    d.pixels = ours.data();
    d.rowBytes = shape_beside::kWidth * 4;
    d.width = shape_beside::kWidth;
    d.height = shape_beside::kHeight;
    d.bitsPerPixel = d.depth = 32;
    d.bytesPerPixel = 4;
    d.topDown = 1;
    d.valid = 1;
    Utility::CPicture picture(&d);
    shape_beside::LibraryPictures libraries;

    // One untimed pass on fresh pictures: how far ours lies from Cairo's.
    stroke_ours(shapes, picture);
    stroke_cairo(figure, libraries.surface);
    double diff = 0, inked = 0;
    libraries.CompareBlue(ours, diff, inked);

    shape_beside::TimeBeside(
        state, edges, diff, [&] { stroke_ours(shapes, picture); },
        [&] { stroke_cairo(figure, libraries.surface); }, [&] { libraries.PixmanTriangles(tris); });
    // The same difference over the ink Cairo laid, so that a thin stroke's
    // small share of the picture does not hide a disagreement.
    state.counters["diff_over_ink"] = inked > 0 ? diff / inked : 0;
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
