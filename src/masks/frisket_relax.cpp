// Relaxing path selections: resampling, the cosine-weighted neighbourhood
// average and the filter that drops samples closer than half a pixel or
// lying on the line through their neighbours.
#include "masks/frisket_relax.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "commands/menu_refresh.h"
#include "masks/frisket_ops.h"
#include "masks/frisket_queue_ops.h"
#include "masks/frisket_render.h"
#include "masks/frisket_selection_script.h"
#include "picture/canvas.h"
#include "picture/document_windows_neighbour.h"
#include "picture/masks_neighbour.h"
#include "platform/classic/fix_math.h"
#include "platform/classic/memory.h"
#include "resources/alerts.h"
#include "selection/selection_marquee.h"
#include "utility/fixed.h"

namespace Zantiq::Orvella::Masks {

namespace {

constexpr int32_t kRelaxHalfPixel = 32768;
// A sample within 1/16 pixel of the line through its neighbours is dropped.
constexpr int64_t kOnTheLine = 4095;

int32_t saturate(int64_t v) {
    return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Length of b - a in the units of the points; the differences saturate, so
// outlines far beyond any canvas give a long length, never a wrapped one.
int64_t distance(const frisket_point& a, const frisket_point& b) {
    return Utility::FixedVectorLength(saturate(int64_t(b.x) - a.x), saturate(int64_t(b.y) - a.y));
}

// The point at j / k of the way from a to b, as the integer division
// (k · a + j · (b − a)) / k.
frisket_point part_of(const frisket_point& a, const frisket_point& b, int j, int k) {
    return {saturate((int64_t(k) * a.x + int64_t(j) * (int64_t(b.x) - a.x)) / k),
            saturate((int64_t(k) * a.y + int64_t(j) * (int64_t(b.y) - a.y)) / k)};
}

// How many parts a segment of length `length` is split into when it is not
// longer than twice the radius: more for longer segments, 1 (no interior
// points) at a quarter of the radius or less.
int parts_for(int64_t length, int64_t e) {
    static const struct {
        int num, den, parts;
    } kSteps[] = {{7, 4, 8}, {3, 2, 7}, {5, 4, 6}, {1, 1, 5}, {3, 4, 4}, {1, 2, 3}, {1, 4, 2}};
    for (const auto& step : kSteps)
        if (length > e * step.num / step.den) return step.parts;
    return 1;
}

void resample(const frisket_point* p, int count, int64_t e, std::vector<frisket_point>& ring) {
    for (int i = 0; i < count; ++i) {
        const frisket_point& a = p[i];
        const frisket_point& b = p[i + 1];
        ring.push_back(a);
        const int64_t length = distance(a, b);
        if (length > 2 * e) {
            // Four samples within the radius of either end, a quarter radius apart.
            const int64_t scale = 65536 * e / length;
            const int64_t ox = (int64_t(b.x) - a.x) * scale / 65536;
            const int64_t oy = (int64_t(b.y) - a.y) * scale / 65536;
            const int64_t offsets[4][2] = {{ox / 4, oy / 4}, {ox / 2, oy / 2}, {ox * 3 / 4, oy * 3 / 4}, {ox, oy}};
            for (const auto& o : offsets) ring.push_back({saturate(a.x + o[0]), saturate(a.y + o[1])});
            for (int j = 3; j >= 0; --j)
                ring.push_back({saturate(b.x - offsets[j][0]), saturate(b.y - offsets[j][1])});
            continue;
        }
        const int k = parts_for(length, e);
        for (int j = 1; j < k; ++j) ring.push_back(part_of(a, b, j, k));
    }
}

// The weight of a neighbour at distance s: (1 + cos(π s / e)) / 2, 16.16.
int64_t weight(int64_t s, int64_t e) {
    const double angle = std::trunc(double(65536 * s / e) * 3.1416015625);
    const int64_t cosine = int64_t(FracCos(saturate(int64_t(angle)))) >> 14;
    return (cosine + 65536) / 2;
}

struct sums {
    int64_t w = 0;
    int64_t x = 0;
    int64_t y = 0;
    void add(const frisket_point& p, int64_t weight) {
        w += weight;
        x += int64_t(std::trunc(double(p.x) * double(weight) / 65536.0));
        y += int64_t(std::trunc(double(p.y) * double(weight) / 65536.0));
    }
};

frisket_point smoothed(const std::vector<frisket_point>& ring, size_t k, int64_t e) {
    const int64_t n = int64_t(ring.size());
    const frisket_point& centre = ring[k];
    sums s;
    // Walks out from the centre in one direction while the points stay
    // within the radius; answers how many it added.
    const auto walk = [&](int64_t step, int64_t most) {
        int64_t added = 0;
        for (int64_t t = 0; t < most; ++t) {
            const frisket_point& v = ring[size_t(((int64_t(k) + step * t) % n + n) % n)];
            const int64_t d = distance(centre, v);
            if (d > e) break;
            s.add(v, weight(d, e));
            ++added;
        }
        return added;
    };
    const int64_t back = walk(-1, n - 1);
    s.add(centre, 65536);
    walk(1, n - back - 1);
    return {saturate(int64_t(std::trunc(65536.0 * double(s.x) / double(s.w)))),
            saturate(int64_t(std::trunc(65536.0 * double(s.y) / double(s.w))))};
}

// Whether p lies within 1/16 pixel of the line from h to n. When n falls on
// h the line has no direction and p stays.
bool on_the_line(const frisket_point& h, const frisket_point& p, const frisket_point& n) {
    const int64_t d = distance(h, n);
    if (d == 0) return false;
    const int64_t ux = (int64_t(n.x) - h.x) * 65536 / d;
    const int64_t uy = (int64_t(n.y) - h.y) * 65536 / d;
    const int64_t cross = ux * (int64_t(p.y) - h.y) / 65536 - uy * (int64_t(p.x) - h.x) / 65536;
    return cross >= -kOnTheLine && cross <= kOnTheLine;
}

void filter_into(const frisket_point& next, std::vector<frisket_point>& kept) {
    if (!kept.empty()) {
        const frisket_point& last = kept.back();
        const int64_t dx = int64_t(next.x) - last.x, dy = int64_t(next.y) - last.y;
        if (dx > -kRelaxHalfPixel && dx < kRelaxHalfPixel && dy > -kRelaxHalfPixel && dy < kRelaxHalfPixel) return;
    }
    if (kept.size() >= 2 && on_the_line(kept[kept.size() - 2], kept.back(), next)) kept.pop_back();
    kept.push_back(next);
}

} // namespace

std::vector<frisket_point> relax_outline(const frisket_point* points, int ring_count, int32_t radius) {
    std::vector<frisket_point> kept;
    if (points == nullptr || ring_count <= 0 || radius <= 0) return kept;
    try {
        std::vector<frisket_point> ring;
        ring.reserve(size_t(ring_count) * 9);
        resample(points, ring_count, radius, ring);
        kept.reserve(ring.size() + 1);
        for (size_t k = 0; k < ring.size(); ++k) filter_into(smoothed(ring, k, radius), kept);
        kept.push_back(kept.front());
    } catch (const std::bad_alloc&) {
        kept.clear();
    }
    return kept;
}

int relax_frisket(frisket* f) {
    if (f == nullptr || f->point_count <= 0 || f->point_array() == nullptr) return 0;
    const short was = temp_lock_frisket(f);
    const std::vector<frisket_point> outline = relax_outline(f->point_array(), f->point_count);
    // The record counts its segments in 16 bits.
    Handle points = outline.size() >= 2 && outline.size() - 1 <= size_t(INT16_MAX)
                        ? NewHandle(Size(outline.size() * sizeof(frisket_point)))
                        : nullptr;
    if (points == nullptr) {
        temp_unlock_frisket(f, was);
        stop_alert(11);
        return 0;
    }
    std::copy(outline.begin(), outline.end(), reinterpret_cast<frisket_point*>(*points));
    DisposeHandle(f->points);
    f->points = points;
    f->point_count = int16_t(outline.size() - 1);
    temp_unlock_frisket(f, was);
    for_each_frisket(&f->subpaths, [](frisket* hole) { relax_frisket(hole); });
    frisket_bounds(f);
    return 0;
}

void relax_set(Picture::canvas* c) {
    if (c == nullptr || c != Picture::canvas::GetCanvasMainBuffer() || !Selection::are_selected_friskets(c)) return;
    Picture::IDocumentWindows& windows = Registered<Picture::IDocumentWindows>::get();
    windows.set_cursor(4);
    // The path adjuster's hot spots would stand at the old outlines.
    const bool hot_spots = Selection::SelectionViews::get().current_tool() == Selection::kToolPathAdjuster;
    if (hot_spots) Selection::PathSelections::get().set_frisket_hotspot_display(c, false);
    trav_ss(
        [](frisket* f) {
            inval_frisket(f);
            relax_frisket(f);
            inval_frisket(f);
            return nullptr;
        },
        false);
    if (hot_spots) Selection::PathSelections::get().set_frisket_hotspot_display(c, true);
    change_friskets(c);
    windows.set_cursor(-1);
    rec_frisket_selection(true);
    Registered<Picture::IMasks>::get().fri_reset(true);
    menu_update();
}

} // namespace Zantiq::Orvella::Masks
