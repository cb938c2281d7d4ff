// The impasto pass of the document display: a composed window buffer shaded from the document's
// paint heights, in bands of rows or, zoomed out, from normals kept for the window.
#include "picture/canvas_image.h"

#include <omp.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "picture/canvas.h"
#include "picture/canvas_levels.h"
#include "picture/display_pyramid.h"
#include "picture/display_scratch.h"
#include "picture/display_services.h"
#include "picture/impasto_shading.h"
#include "picture/rasterize_tile.h"
#include "rip/orvella_rip.h"
#include "utility/rects.h"

namespace Utility = Zantiq::Orvella::Utility;
namespace RIP = Zantiq::Orvella::RIP;

namespace Zantiq::Orvella::Picture {

namespace {

using canvas_levels::Intersect;
using canvas_levels::kept_view;
using canvas_levels::KeptViewOf;
using canvas_levels::LevelSources;
using canvas_levels::PrepareLevels;
using canvas_levels::ShareOutRows;
using canvas_levels::ViewKey;
using canvas_levels::WalkPosition;

// Shades the window's buffer from a height band: `band` holds the rectangle `bandRect` of the
// picture, shown at `zoom`.
bool ShadeFromBand(canvas* c, uint32_t* buffer, const Rect& window,
                   const Utility::COffsetAffine2D& map, const int start[2], uint32_t* band,
                   const Rect& bandRect, int zoom, bool high_quality) {
    const int bandWidth = bandRect.right - bandRect.left, bandHeight = bandRect.bottom - bandRect.top;
    const Rect visible{0, 0, int16_t(bandHeight), int16_t(bandWidth)};
    // The canvas's lighting (null: the default); it does not change while the blocks read it.
    const CEmap* lighting = Registered<ICanvasDisplay>::get().impasto_lighting(c);
    const display_frame frame = take_display_frame();
    // The window's rows in blocks shared out among the workers: each block starts where the rows
    // before it leave the walk (the rasteriser steps a row by c, d), so the pixels are those of
    // one pass.
    int a, b, cx, dy, tx, ty, sx, sy;
    map.Fetch(&a, &b, &cx, &dy, &tx, &ty, &sx, &sy);
    ShareOutRows(window.bottom - window.top, [&](int first, int last) {
        const Rect part{int16_t(window.top + first), window.left, int16_t(window.top + last), window.right};
        const int origin[2] = {start[0] + first * cx, start[1] + first * dy};
        RasterizeTile(frame, kRasterImpasto, map, part, origin, band, nullptr, nullptr, nullptr, bandRect,
                      bandWidth, visible, buffer, window, nullptr, lighting, nullptr, nullptr, nullptr, nullptr,
                      zoom, high_quality);
    });
    return true;
}

// The impasto pass of a zoomed-out frame, as the plain pass shades it from the full-size heights
// under the picture rectangle, keeping for the window rectangle the normal each pixel is shaded
// by: the heights are composed (in bands of rows, so that the memory stays small) and turned
// into normals only when they changed or the view moved; each frame then only shades its colours
// by them. -1 when nothing can be kept (the caller makes the plain pass); else whether it shaded.
int ImpastoReduced(canvas* c, display_pyramid& levels, uint32_t* buffer, const Rect& window, CanvasTransforms& view,
                   const Rect& picRect, bool high_quality, uint64_t stack) {
    const int width = window.right - window.left, height = window.bottom - window.top;
    if (width <= 0 || height <= 0) return 1;
    const display_frame frame = take_display_frame();
    display_pyramid::view_part* part =
        levels.view_rectangle(ViewKey(c, window, view, high_quality, frame), size_t(width) * size_t(height));
    if (part == nullptr) return -1;
    const CEmap* lighting = Registered<ICanvasDisplay>::get().impasto_lighting(c);
    const float depthScale = (lighting ? *lighting : default_emap()).depth_scale();
    uint32_t scaleBits;
    std::memcpy(&scaleBits, &depthScale, sizeof scaleBits);
    constexpr int kReach = 2;
    const uint64_t signature =
        levels.area_signature(display_pyramid::heights, picRect.top - kReach, picRect.left - kReach,
                              picRect.bottom + kReach, picRect.right + kReach, size_t(-1), stack ^ scaleBits) | 1;
    const size_t pixels = size_t(width) * size_t(height);
    if (part->normals_signature != signature || (part->shading.size() != pixels && part->normals.size() != pixels)) {
        part->normals_signature = 0;
        part->shading.clear();
        try {
            part->normals.assign(pixels, kNoNormal);
        } catch (const std::bad_alloc&) {
            return -1;
        }
        const int bandWidth = picRect.right - picRect.left, bandHeight = picRect.bottom - picRect.top;
        int a, b, cx, dy;
        view.window_to_picture.Fetch(&a, &b, &cx, &dy, nullptr, nullptr, nullptr, nullptr);
        (void)a;
        (void)b;
        int start[2];
        WalkPosition(view, Point{window.top, window.left}, start);
        // Bands of the levels' band size, each with the row above and the one below the rows
        // its window rows sample, as the pass reads them.
        const int rowsPerBand = std::max(4, levels.impasto_band_heights / std::max(1, bandWidth));
        std::vector<uint32_t> heights;
        CanvasTransforms bandView;
        const int savedZoom = c->zoom;
        int windowRow = 0;
        for (int first = 0; first < bandHeight && windowRow < height; first += rowsPerBand) {
            const int last = std::min(bandHeight, first + rowsPerBand); // rows sampled: [first, last)
            const int top = std::max(0, first - 1), bottom = std::min(bandHeight, last + 1);
            // The window rows that sample these rows (upright views step down the rows).
            const int rowFrom = windowRow;
            while (windowRow < height &&
                   ((int64_t(start[1]) + int64_t(windowRow) * dy) >> 16) - picRect.top < last)
                ++windowRow;
            if (windowRow == rowFrom) continue;
            try {
                heights.resize(size_t(bandWidth) * size_t(bottom - top));
            } catch (const std::bad_alloc&) {
                c->zoom = savedZoom;
                return -1;
            }
            int anchor[2] = {picRect.left * 65536, (picRect.top + top) * 65536};
            int origin[2] = {0, 0};
            int identity[4] = {65536, 0, 0, 65536};
            bandView.Init(anchor, origin, 65536, identity);
            Rect bandRect{0, 0, int16_t(bottom - top), int16_t(bandWidth)};
            c->zoom = 65536;
            c->ImageDepth(heights.data(), bandRect, bandView, false, c, false);
            c->zoom = savedZoom;
            const Rect rows{int16_t(window.top + rowFrom), window.left, int16_t(window.top + windowRow), window.right};
            const Rect source{int16_t(picRect.top + top), picRect.left, int16_t(picRect.top + bottom), picRect.right};
            const Rect visible{0, 0, int16_t(bottom - top), int16_t(bandWidth)};
            const int origin2[2] = {start[0] + rowFrom * cx, start[1] + rowFrom * dy};
            RasterizeTile(frame, kRasterImpasto, view.window_to_picture, rows, origin2, heights.data(), nullptr,
                          nullptr, nullptr, source, bandWidth, visible, buffer, window, part->normals.data(), lighting,
                          nullptr, nullptr, nullptr, nullptr, c->zoom > 0 ? c->zoom : 65536, high_quality);
        }
        // Indexed, the normals themselves are no longer needed.
        if (part->shading.assign(part->normals.data(), pixels)) part->normals = {};
        part->normals_signature = signature;
    }
    if (part->shading.size() != pixels || !part->shading.prepare(lighting)) {
        if (part->normals.size() != pixels) return -1; // indexed, but the lights could not be made
        ShadeFromNormals(lighting, buffer, part->normals.data(), pixels);
        return 1;
    }
    // In bands of rows among the workers where the process has more than one core; each pixel
    // shades on its own, so the pixels do not depend on the team.
    ShareOutRows(height, [&](int first, int last) {
        part->shading.shade(buffer, size_t(first) * size_t(width), size_t(last - first) * size_t(width));
    });
    return 1;
}

// The impasto pass from what the window keeps of the heights: zoomed out, the normals of the
// window rectangle (ImpastoReduced); above 50 %, a band copied from the kept tiles (the heights
// ImageDepth gives) and shaded there. -1 when nothing kept holds the frame; else whether it was
// shaded.
int ImpastoFromLevels(canvas* c, uint32_t* buffer, const Rect& window, CanvasTransforms& view, const Rect& picRect,
                      bool high_quality) {
    display_pyramid* levels = c->display_levels();
    if (levels == nullptr || levels->composing) return -1;
    const kept_view shown = KeptViewOf(view);
    if (shown == kept_view::none) return -1;
    if (shown == kept_view::reduced && !take_display_frame().area_averaging) return -1;
    std::vector<display_pyramid::source> sources;
    uint64_t stack[2] = {0, 0};
    if (!LevelSources(c, sources, stack)) return -1;
    levels->begin_frame(c->width, c->height, std::move(sources), stack);
    if (shown == kept_view::reduced) {
        const int shaded = ImpastoReduced(c, *levels, buffer, window, view, picRect, high_quality,
                                          stack[display_pyramid::heights]);
        levels->end_frame();
        return shaded;
    }
    levels->composing = true;
    const bool ok = PrepareLevels(c, *levels, display_pyramid::heights, picRect, false);
    levels->composing = false;
    if (!ok) {
        levels->end_frame();
        return -1;
    }
    constexpr int side = RIP::kTileSize;
    const Rect& bandRect = picRect;
    const int bandWidth = bandRect.right - bandRect.left, bandHeight = bandRect.bottom - bandRect.top;
    std::vector<uint32_t>& band = levels->band;
    const int rectKey[4] = {bandRect.top, bandRect.left, bandRect.bottom, bandRect.right};
    const bool kept = levels->band_kept && levels->band_made == levels->tiles_made(display_pyramid::heights) &&
                      std::equal(rectKey, rectKey + 4, levels->band_rect) &&
                      band.size() == size_t(bandWidth) * size_t(bandHeight);
    levels->band_kept = false;
    try {
        band.resize(size_t(bandWidth) * size_t(bandHeight));
    } catch (const std::bad_alloc&) {
        levels->end_frame();
        return 0;
    }
    for (int y = kept ? bandRect.bottom : bandRect.top; y < bandRect.bottom; ++y) {
        uint32_t* out = band.data() + size_t(y - bandRect.top) * size_t(bandWidth);
        for (int x = bandRect.left; x < bandRect.right;) {
            const int column = x / side, end = std::min<int>(bandRect.right, (column + 1) * side);
            const uint32_t* tile = levels->pixels(display_pyramid::heights, column, y / side);
            if (tile == nullptr) {
                levels->end_frame();
                return -1;
            }
            std::memcpy(out + (x - bandRect.left), tile + size_t(y % side) * size_t(side) + size_t(x % side),
                        size_t(end - x) * sizeof(uint32_t));
            x = end;
        }
    }
    levels->band_kept = true;
    std::copy(rectKey, rectKey + 4, levels->band_rect);
    levels->band_made = levels->tiles_made(display_pyramid::heights);
    levels->end_frame();
    int start[2];
    WalkPosition(view, Point{window.top, window.left}, start);
    const int zoom = c->zoom > 0 ? c->zoom : 65536;
    return ShadeFromBand(c, buffer, window, view.window_to_picture, start, band.data(), bandRect, zoom,
                         high_quality)
               ? 1
               : 0;
}

} // namespace

bool display_impasto_pass(canvas* c, uint32_t* buffer, Rect& window, CanvasTransforms& view,
                          picture* pic, bool high_quality) {
    if (c == nullptr || pic == nullptr || buffer == nullptr) return false;
    Rect picRect;
    view.window_rect_to_picture_rect(&window, &picRect);
    picRect = Rect{int16_t(picRect.top - 1), int16_t(picRect.left - 1),
                   int16_t(picRect.bottom + 1), int16_t(picRect.right + 1)};
    picRect = Intersect(picRect, Rect{0, 0, c->height, c->width});
    if (RectIsEmpty(picRect)) return true;
    if (pic == c) {
        const int fromLevels = ImpastoFromLevels(c, buffer, window, view, picRect, high_quality);
        if (fromLevels >= 0) return fromLevels == 1;
    }
    const int bandWidth = picRect.right - picRect.left, bandHeight = picRect.bottom - picRect.top;
    // Left unfilled here: ImageDepth fills it first.
    std::unique_ptr<uint32_t[]> band(new (std::nothrow) uint32_t[size_t(bandWidth) * size_t(bandHeight)]);
    if (!band) return false;

    // The band at 1:1 with the picture, its top-left at window (0, 0).
    CanvasTransforms bandView;
    int anchor[2] = {picRect.left * 65536, picRect.top * 65536};
    int origin[2] = {0, 0};
    int identity[4] = {65536, 0, 0, 65536};
    bandView.Init(anchor, origin, 65536, identity);
    Rect bandRect{0, 0, int16_t(bandHeight), int16_t(bandWidth)};
    const int savedZoom = c->zoom;
    c->zoom = 65536;
    c->ImageDepth(band.get(), bandRect, bandView, false, pic, false);
    c->zoom = savedZoom;

    int start[2];
    WalkPosition(view, Point{window.top, window.left}, start);
    return ShadeFromBand(c, buffer, window, view.window_to_picture, start, band.get(), picRect,
                         c->zoom > 0 ? c->zoom : 65536, high_quality);
}

} // namespace Zantiq::Orvella::Picture
