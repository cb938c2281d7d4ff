// The kept levels of the document display as its composition and its impasto pass share them:
// whether they hold a frame, their tiles brought up to date, the key of a window rectangle's
// kept parts, and the bands both passes share out among the worker threads.
#pragma once

#include <omp.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "picture/canvas.h"
#include "picture/canvas_image.h"
#include "picture/canvas_transforms.h"
#include "picture/display_pyramid.h"
#include "picture/rasterize_tile.h"

namespace Zantiq::Orvella::Picture::canvas_levels {

// Window rows of the bands the composition and the impasto pass share out among the worker
// threads.
constexpr int kBandRows = 64;

// body(k) for k in [0, count), handed out one at a time to a team of at most `team` threads,
// and no more than the cores the process may run on (display_team_size): a region waits at its
// end for every thread of its team, and a thread beyond the cores it may use holds up the whole
// frame. The pixels do not depend on the team.
template <class Body>
void ShareOut(int count, int team, Body&& body) {
    team = display_team_size(team);
    if (team < 2 || count < 2) {
        for (int k = 0; k < count; ++k) body(k);
        return;
    }
#pragma omp parallel for schedule(dynamic, 1) num_threads(team)
    for (int k = 0; k < count; ++k) body(k);
}

// body(first, last) over the rows [0, rows) in blocks of about kBandRows rows, shared out among
// the worker threads where the process may run on more than one core and no parallel region is
// running; in one block otherwise. Each block's pixels must not depend on how the rows are split.
template <class Body>
void ShareOutRows(int rows, Body&& body) {
    const int team = display_team_size(omp_get_max_threads());
    const int blocks = team > 1 && !omp_in_parallel() ? std::max(1, rows / kBandRows) : 1;
    ShareOut(blocks, team, [&](int k) {
        const int first = rows * k / blocks, last = rows * (k + 1) / blocks;
        if (first < last) body(first, last);
    });
}

inline Rect Intersect(const Rect& a, const Rect& b) {
    return Rect{std::max(a.top, b.top), std::max(a.left, b.left), std::min(a.bottom, b.bottom),
                std::min(a.right, b.right)};
}

// The 16.16 picture position of the window pixel `window` as the display's walks reach it.
void WalkPosition(const CanvasTransforms& view, const Point& window, int out[2]);

// How a view shows what the window keeps: not at all (turned, or above 100 %), sampling the kept
// composite (above 50 %), or zoomed out, from the layers' reduced tiles at the window's size
// (50 % and below).
enum class kept_view { none, composite, reduced };
kept_view KeptViewOf(const CanvasTransforms& view);

// Whether the kept levels hold what a frame of the canvas shows, and if so what they are made
// from and, for each plane, the hash of everything about the layers that its composite reads
// (the heights read neither a layer's opacity nor its method). They do not hold
// the colour-correction preview, channel and mask views, a stroke companion, wet paint, layer
// masks, a drag, shapes or text, nor layers other than plain image layers.
// `below` (when given) gets, for each source, the colour hash of everything before it, and
// `attributes` its opacity and method.
bool LevelSources(canvas* cv, std::vector<display_pyramid::source>& sources, uint64_t (&hash)[2],
                  std::vector<uint64_t>* below = nullptr, std::vector<uint64_t>* attributes = nullptr);

// Brings the kept tiles of the plane under the picture rectangle (and, for smooth sampling, the
// next row and column) up to date, each composed where it is missing or stale by
// the canvas's own composition at 100 % over the tile, the window then being the picture.
// `made` (when given) is called for each tile under the picture rectangle on the thread that
// brought it up to date, right after.
bool PrepareLevels(canvas* cv, display_pyramid& levels, display_pyramid::plane which, const Rect& picRect,
                   bool neighbours, const std::function<void(int column, int row)>& made = nullptr);

// What names a window rectangle's kept parts: the view, the rectangle and the settings the
// composition reads.
uint64_t ViewKey(canvas* cv, const Rect& area, CanvasTransforms& view, bool high_quality,
                 const display_frame& frame);

} // namespace Zantiq::Orvella::Picture::canvas_levels
