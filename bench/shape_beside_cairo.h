// What the shape fill and stroke benchmarks share: the thread's processor
// clock, the figures (a 10,000-edge star, 500 bumpy rings with a hole) as
// contours, contours as kernel shapes, and the Cairo and pixman pictures the
// kernel's is timed beside in a 4000 x 3000 picture.
#pragma once

#include <benchmark/benchmark.h>

#include <cairo.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <vector>

#include "cairo_beside.h"
#include "shapekernel/shape.h"

namespace shape_beside {

constexpr int kWidth = 4000, kHeight = 3000;
constexpr uint32_t kWhite = 0x00FFFFFF; // opaque (mask byte 0) white
constexpr uint32_t kBlack = 0x00000000;

// The thread's processor time, so that other work on a shared machine does
// not enter the ratios.
using cairo_beside::ThreadSeconds;

struct Point {
    double x, y;
};
using Contour = std::vector<Point>;

// The star round (2000, 1500): 10,000 edges between radii 1000 and 1450.
inline Contour StarContour() {
    Contour c;
    for (int i = 0; i < 10000; ++i) {
        const double a = 2 * M_PI * i / 10000, r = (i % 2) ? 1000 : 1450;
        c.push_back({2000 + r * std::cos(a), 1500 + r * std::sin(a)});
    }
    return c;
}

// Glyph `g` of 500 (25 a row): a bumpy ring of 64 edges a contour round
// `centre`, its hole running the other way.
struct Ring {
    Point centre;
    Contour outer, hole;
};
inline Ring GlyphRing(int g) {
    Ring ring;
    const double R = 55 + (g * 37) % 16;
    ring.centre = {80 + (g % 25) * 160.0, 75 + (g / 25) * 150.0};
    for (int i = 0; i < 64; ++i) {
        const double a = 2 * M_PI * i / 64;
        const double ro = R * (1 + 0.15 * std::sin(5 * a + g)), ri = 0.45 * R * (1 + 0.1 * std::cos(3 * a));
        ring.outer.push_back({ring.centre.x + ro * std::cos(a), ring.centre.y + ro * std::sin(a)});
        ring.hole.push_back({ring.centre.x + ri * std::cos(a), ring.centre.y + ri * std::sin(a)});
    }
    std::reverse(ring.hole.begin(), ring.hole.end());
    return ring;
}

inline int Fix(double v) { return int(std::lround(v * 65536.0)); }

// A closed kernel contour through the points.
inline Zantiq::Orvella::ShapeKernel::CShape* ContourShape(const Contour& c) {
    auto* s = new Zantiq::Orvella::ShapeKernel::CShape;
    s->AddStart();
    s->AddMoveTo(Zantiq::Orvella::Utility::CFixedPoint2(Fix(c[0].x), Fix(c[0].y)));
    for (size_t i = 1; i < c.size(); ++i) s->AddLineTo(Zantiq::Orvella::Utility::CFixedPoint2(Fix(c[i].x), Fix(c[i].y)));
    s->AddEnd();
    return s;
}

// Cairo's white RGB24 surface and pixman's white x8r8g8b8 picture with the
// black source its triangles are drawn with.
struct LibraryPictures {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
    std::vector<uint32_t> pixmanPixels = std::vector<uint32_t>(size_t(kWidth) * kHeight, 0xFFFFFFFFu);
    pixman_image_t* dst =
        pixman_image_create_bits(PIXMAN_x8r8g8b8, kWidth, kHeight, pixmanPixels.data(), kWidth * 4);
    pixman_image_t* black = nullptr;

    LibraryPictures() {
        const pixman_color_t blackColour = {0, 0, 0, 0xFFFF};
        black = pixman_image_create_solid_fill(&blackColour);
        cairo_t* cr = cairo_create(surface);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_destroy(cr);
    }
    ~LibraryPictures() {
        pixman_image_unref(black);
        pixman_image_unref(dst);
        cairo_surface_destroy(surface);
    }
    LibraryPictures(const LibraryPictures&) = delete;
    LibraryPictures& operator=(const LibraryPictures&) = delete;

    // The triangles drawn black over pixman's picture.
    void PixmanTriangles(const std::vector<pixman_triangle_t>& tris) {
        pixman_composite_triangles(PIXMAN_OP_OVER, black, dst, PIXMAN_a8, 0, 0, 0, 0, int(tris.size()), tris.data());
    }
    // Sums, over the picture, how far our blue bytes lie from Cairo's, and
    // the ink Cairo laid (255 less its blue byte).
    void CompareBlue(const std::vector<CPixel>& ours, double& diff, double& inked) const {
        const unsigned char* cairoBytes = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        diff = inked = 0;
        for (int y = 0; y < kHeight; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(cairoBytes + size_t(y) * stride);
            for (int x = 0; x < kWidth; ++x) {
                const int a = int(ours[size_t(y) * kWidth + x] & 0xFF), b = int(row[x] & 0xFF);
                diff += std::abs(a - b);
                inked += 255 - b;
            }
        }
    }
};

// Each iteration runs ours, Cairo and pixman back to back, each timed on the
// thread's clock; the counters give their mean times and the ratios of
// Cairo's and pixman's to ours, and `diff` over the picture's pixels.
template <class Ours, class Cairo, class Pixman>
void TimeBeside(benchmark::State& state, size_t edges, double diff, Ours ours, Cairo cairo, Pixman pixman) {
    double tOurs = 0, tCairo = 0, tPixman = 0;
    for (auto _ : state) {
        const double t0 = ThreadSeconds();
        ours();
        const double t1 = ThreadSeconds();
        cairo();
        const double t2 = ThreadSeconds();
        pixman();
        const double t3 = ThreadSeconds();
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
    state.counters["mean_diff_vs_cairo"] = diff / (double(kWidth) * kHeight);
}

} // namespace shape_beside
