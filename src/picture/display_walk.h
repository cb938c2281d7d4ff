// The walk of the document display over a window rectangle: the rows it writes (the whole
// window or one band of it), the layers' tiles it visits there and the bands it shares out among
// the worker threads, with the per-thread tapes and start rows the kept-levels composition hands
// it. Shared by the canvas's composition and the passes built on it.
#pragma once

#include <omp.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "picture/canvas.h"
#include "picture/canvas_image.h"
#include "picture/canvas_levels.h"
#include "picture/canvas_transforms.h"
#include "picture/display_pyramid.h"
#include "picture/display_scratch.h"
#include "picture/display_services.h"
#include "picture/impasto_shading.h"
#include "picture/layers_neighbour.h"
#include "picture/masks_neighbour.h"
#include "picture/picture_fill.h"
#include "picture/rasterize_tile.h"
#include "picture/tile_store.h"
#include "platform/classic/quickdraw.h"
#include "rip/combine_methods.h"
#include "rip/orvella_rip.h"
#include "utility/rects.h"
#include "utility/word_fill.h"

namespace Zantiq::Orvella::Picture::canvas_walk {

inline constexpr uint32_t kDepthFill = 0xFF000000u | kDepthBase;

// Whether the item is a pixel layer composited by dissolve, whose grain follows the places its
// runs are drawn at.
inline bool IsDissolveLayer(const cruiser* item) {
    const auto* l = dynamic_cast<const layer*>(item);
    return l != nullptr && l->composite_method == Umbral::MergeModes::alg_dissolve;
}


// The 16.16 picture position of a window pixel as the display's walks reach it: the view's map
// of the window's (0, 0) stepped on by whole window pixels. The rasteriser steps from a walk's
// first pixel the same way, so every pixel has one position whichever window rectangle is drawn
// around it; the map itself truncates toward zero, which across the view's anchor is a unit off
// a straight line.
// The map's terms a walk position is stepped by: the window's (0, 0) mapped, and a, b, c, d.
struct walk_steps {
    explicit walk_steps(const CanvasTransforms& view) {
        Point zero{0, 0};
        view.window_point_to_picture_fixed(&zero, origin);
        view.window_to_picture.Fetch(&a, &b, &c, &d, nullptr, nullptr, nullptr, nullptr);
    }
    int origin[2];
    int a, b, c, d;
};
inline void WalkPosition(const walk_steps& steps, const Point& window, int out[2]) {
    const int* origin = steps.origin;
    const int a = steps.a, b = steps.b, c = steps.c, d = steps.d;
    const int64_t x = int64_t(origin[0]) + int64_t(window.h) * a + int64_t(window.v) * c;
    const int64_t y = int64_t(origin[1]) + int64_t(window.h) * b + int64_t(window.v) * d;
    constexpr int64_t lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
    out[0] = int(std::clamp(x, lo, hi));
    out[1] = int(std::clamp(y, lo, hi));
}

inline Rect Offset(const Rect& r, int dh, int dv) {
    return Rect{int16_t(r.top + dv), int16_t(r.left + dh), int16_t(r.bottom + dv),
                int16_t(r.right + dh)};
}

inline Rect TileRect(int row, int column) {
    return Rect{int16_t(row * RIP::kTileSize), int16_t(column * RIP::kTileSize),
                int16_t(row * RIP::kTileSize + RIP::kTileSize), int16_t(column * RIP::kTileSize + RIP::kTileSize)};
}

// Tile rows and columns covering a rectangle.
struct tile_range {
    int top, left, bottom, right;
};
inline tile_range TilesCovering(const Rect& r) {
    return {r.top / RIP::kTileSize, r.left / RIP::kTileSize, (r.bottom - 1) / RIP::kTileSize + 1,
            (r.right - 1) / RIP::kTileSize + 1};
}

// A layer shown in the walk: the item, the picture drawn for it and its
// stroke companion.
struct walk_item {
    cruiser* item;
    cruiser* companion;
    bool hiddenGroup; // inside a hidden group
};

// Bottom to top, groups before their members; an item with a companion
// attached is followed in the list by that companion, which the walk hands
// over with it.
void CollectItems(Utility::queue* list, bool hiddenParent, std::vector<walk_item>& out);

class display_walk {
public:
    display_walk(const display_frame& frame, canvas* cv, picture* pic, uint32_t* buffer,
                 const Rect& window, CanvasTransforms& view, bool hq)
        : frame(frame), cv(cv), pic(pic), buffer(buffer), window(window), view(view), hq(hq),
          svc(Registered<ICanvasDisplay>::get()), zoom(cv->zoom > 0 ? cv->zoom : 65536),
          threshold(display_neighbour_threshold(zoom)), thread(omp_get_thread_num()),
          target(buffer), targetRect(window), steps(view) {}

    // body(walk) over the window: with `threads`, in bands of rows shared out among the worker
    // threads, each band's walk writing only its own rows of the buffer with its thread's run
    // buffer and scratch. The rasteriser steps through a band's rows as through the whole
    // window, so every pixel comes out as from one walk, whatever the number of threads.
    // The team is no larger than the per-thread state made for it (composite slots, run
    // buffers, scratch), which follows the thread count when the display first ran.
    // While tBandTapes is set on the calling thread, each band records or replays its layer runs
    // on its own tape (see layer_run_tape); tapes made for another number of bands start anew.
    static thread_local layer_run_tapes* tBandTapes;
    // While set on the calling thread, a composition from display_pyramid::compose_from starts
    // from these rows (laid out as the buffer's) instead of the buffer's own: each band copies
    // its rows just before it composes them, while they stay in the processor's cache. The
    // composition takes it (and clears it).
    static thread_local const uint32_t* tStartRows;
    template <class Body> void ForBands(bool threads, Body&& body) {
        const int rows = window.bottom - window.top, width = window.right - window.left;
        const int team = std::min({omp_get_max_threads(), RIP::RIPFloatCombine::FloatCombineSlotCount(),
                                   display_scratch::max_buffers(),
                                   display_scratch::buffer_guard_count(),
                                   display_scratch::max_tiles() / 4});
        const bool banded = threads && rows >= 2 * canvas_levels::kBandRows && team >= 2 && !omp_in_parallel();
        const int bands = banded ? rows / canvas_levels::kBandRows : 1;
        layer_run_tapes* const tapes = tBandTapes;
        if (tapes && tapes->bands != bands) {
            const size_t limit = tapes->limit;
            tapes->clear_keeping_words();
            tapes->bands = bands;
            tapes->limit = limit;
            tapes->tapes.resize(size_t(bands));
            for (layer_run_tape& t : tapes->tapes) {
                t.limit = limit / size_t(bands);
                t.words = tapes->take_spare();
            }
        }
        if (!banded) {
            tLayerRuns = tapes ? &tapes->tapes[0] : nullptr;
            body(*this);
            tLayerRuns = nullptr;
            return;
        }
        canvas_levels::ShareOut(bands, team, [&](int k) {
            tLayerRuns = tapes ? &tapes->tapes[size_t(k)] : nullptr;
            const int first = rows * k / bands, last = rows * (k + 1) / bands;
            display_walk band(*this);
            band.thread = omp_get_thread_num();
            band.run = get_ppof_buf();
            band.targetRect = Rect{int16_t(window.top + first), window.left,
                                   int16_t(window.top + last), window.right};
            band.target = buffer + size_t(first) * size_t(width);
            body(band);
            tLayerRuns = nullptr;
        });
    }

    // Whether a picture's tiles may be composed in bands on the worker threads: not with a
    // stroke companion or wet paint (their scratch tiles and services belong to the calling
    // thread's walk).
    static bool BandsPossible(picture* p, cruiser* companion) {
        return companion == nullptr && p->digital_wet == nullptr;
    }

    // Pixel layers (or depth layers) composed together, every band of the window going through
    // each of them in turn: a band stays in the processor's cache from layer to layer, and one
    // parallel region serves them all.
    struct layer_job {
        cruiser* shown; // what the composite set-up reads
        picture* p;
        Rect bounds;
        int h, v;
        bool transfer; // or, for depth, whether p is a layer
        short method;  // depth method
    };
    struct layer_runs {
        layer_runs(display_walk& w, bool heights) : walk(w), depth(heights) {}
        display_walk& walk;
        bool depth; // the jobs are depth layers
        bool fill = false; // the window filled with fill_value first (each band its own rows)
        uint32_t fill_value = 0;
        const uint32_t* start = nullptr; // or copied from these rows first (each band its own)
        bool own = false; // the picture's own tiles first
        bool own_transfer = false;
        std::vector<layer_job> jobs;

        // Fills and composes what waits, and empties the list.
        void compose() {
            if (!fill && !own && start == nullptr && jobs.empty()) return;
            walk.ForBands(true, [&](display_walk& band) {
                const Rect& r = band.targetRect;
                const size_t words = size_t(r.bottom - r.top) * size_t(r.right - r.left);
                if (start != nullptr)
                    std::memcpy(band.target, start + (band.target - walk.buffer), words * sizeof(uint32_t));
                else if (fill)
                    Utility::longfilllong(band.target, int(words), int(fill_value));
                if (own) band.iterateOverTiles(own_transfer, false, nullptr, nullptr);
                for (const layer_job& job : jobs) {
                    if (depth) {
                        Umbral::depth_combine_setup(job.method);
                        if (job.transfer)
                            band.iterateOverLayerDepthTiles(job.p, job.bounds, job.h, job.v);
                        else
                            band.iterateOverDepthTiles(job.p, job.bounds);
                    } else {
                        band.svc.float_combine_setup(job.shown, false, false);
                        // A tape arranged by rows composites the layer's runs as they lie; one being
                        // recorded marks where the layer's begin.
                        // Dissolve's grain follows each run's place: its runs are not joined.
                        if (layer_run_tape* const tape = tLayerRuns; tape != nullptr && !tape->failed) {
                            const bool join = dynamic_cast<const layer*>(job.shown) != nullptr && !IsDissolveLayer(job.shown);
                            if (tape->replay && tape->rows) {
                                if (tape->section_at < tape->sections.size() &&
                                    (join || !tape->sections[tape->section_at].join)) {
                                    band.ReplayRows(*tape, tape->section_at++);
                                    continue;
                                }
                                tape->failed = true; // sampled below
                            } else if (!tape->replay) {
                                tape->sections.push_back({tape->words.size(), join, job.shown});
                            }
                        }
                        band.iterateOverLayerTiles(job.p, job.bounds, job.h, job.v, job.transfer, nullptr,
                                        false, nullptr);
                    }
                }
            });
            fill = own = false;
            start = nullptr;
            jobs.clear();
        }
    };

    bool PictureRect() {
        view.window_rect_to_picture_rect(&window, &picRect);
        picRect = canvas_levels::Intersect(picRect, Rect{0, 0, cv->height, cv->width});
        return !RectIsEmpty(picRect);
    }

    // Loads a tile and, with neighbours, those its visible part needs, each pinned until
    // `pins` go: no other thread's load evicts a tile in use.
    bool loadTiles(RIP::IPictureDatabase* db, int row, int column, const Rect& vis, bool neighbours,
                   RIP::TilePin pins[4], RIP::ITile* tiles[4]) {
        tiles[0] = tiles[1] = tiles[2] = tiles[3] = nullptr;
        if (db == nullptr || !db->IsValid()) return false;
        pins[kTileSelf] = db->DisplayTile(column, row);
        tiles[kTileSelf] = pins[kTileSelf].get();
        if (tiles[kTileSelf] == nullptr) return false;
        if (!neighbours) return true;
        const bool right = vis.right >= threshold && column + 1 < tile_store::tiles_across(db);
        const bool below = vis.bottom >= threshold && row + 1 < tile_store::tiles_down(db);
        const struct {
            bool need;
            int code, column, row;
        } wanted[3] = {{right, kTileRight, column + 1, row},
                       {below, kTileBelow, column, row + 1},
                       {right && below, kTileBelowRight, column + 1, row + 1}};
        for (const auto& w : wanted) {
            if (!w.need) continue;
            pins[w.code] = db->DisplayTile(w.column, w.row);
            tiles[w.code] = pins[w.code].get();
            if (tiles[w.code] == nullptr) return false;
        }
        return true;
    }

    // The pixels of the four tiles loadTiles gave (null where it gave none).
    static void loadTilesData(RIP::ITile* const tiles[4], uint32_t* pixels[4]) {
        for (int k = 0; k < 4; ++k) pixels[k] = tile_store::tile_pixels(tiles[k]);
    }

    RIP::ITile* Scratch(RIP::ITile** array, int code) {
        if (array == nullptr) return nullptr;
        const int slot = 4 * thread + code;
        if (slot >= display_scratch::max_tiles()) return nullptr;
        if (array[slot] == nullptr) array[slot] = tile_store::grab_tile();
        return array[slot];
    }

    // The rectangles each tile position contributes to sampling.
    bool PartRect(int code, const Rect& vis, bool layerForm, Rect& out) const {
        const int16_t lo = 0, hi = int16_t(RIP::kTileSize);
        auto clampRect = [&](Rect r) {
            r.top = std::clamp(r.top, lo, hi);
            r.left = std::clamp(r.left, lo, hi);
            r.bottom = std::clamp(r.bottom, lo, hi);
            r.right = std::clamp(r.right, lo, hi);
            return r;
        };
        switch (code) {
        case kTileSelf:
            // The pixel before the part's first column and row too, in both qualities: the
            // part's picture rectangle rounds a window edge a few 1/65536 before a pixel up to
            // that pixel, and the window's first column or row then samples the one before.
            out = clampRect(Rect{int16_t(vis.top - 1), int16_t(vis.left - 1),
                                 int16_t(hq ? vis.bottom + 1 : vis.bottom), int16_t(hq ? vis.right + 1 : vis.right)});
            break;
        case kTileRight:
            if (vis.right < threshold) return false;
            out = clampRect(Rect{int16_t(vis.top - 1), 0, int16_t(vis.bottom + 1), 1});
            break;
        case kTileBelow:
            if (vis.bottom < threshold) return false;
            out = clampRect(Rect{0, int16_t(vis.left - 1), 1, int16_t(vis.right + 1)});
            break;
        default:
            if (vis.right < threshold || vis.bottom < threshold) return false;
            out = Rect{0, 0, 1, 1};
            break;
        }
        if (layerForm) {
            const int g = zoom > 0 ? int(1.0 + 65536.0 / double(zoom)) : 1;
            out.left = int16_t(std::max(0, out.left - g));
            out.top = int16_t(std::max(0, out.top - g));
        }
        adjust_rect_for_areaav(out, zoom);
        out = clampRect(out);
        return !RectIsEmpty(out);
    }

    // The stroke companion laid over the canvas's tiles in use, into scratch
    // tiles; the layer form composites it as a layer's companion and puts the
    // layer's own composite set-up back.
    void CombineBuddyData(uint32_t* pixels[4], bool replaced[4], cruiser* target, picture* companion, int row,
                          int column, const Rect& vis) {
        CombineBuddy(pixels, replaced, target, companion, row, column, vis, false);
    }
    void CombineBuddyDataLayer(uint32_t* pixels[4], bool replaced[4], cruiser* target, picture* companion, int row,
                               int column, const Rect& vis) {
        CombineBuddy(pixels, replaced, target, companion, row, column, vis, true);
    }
    void CombineBuddy(uint32_t* pixels[4], bool replaced[4], cruiser* target,
                      picture* companion, int row, int column, const Rect& vis,
                      bool layerForm) {
        if (companion == nullptr || !companion->pixel_db.valid()) return;
        const int rowsDown[4] = {0, 0, 1, 1}, colsAcross[4] = {0, 1, 0, 1};
        svc.float_combine_setup(companion, layerForm, false);
        RIP::RIPCombineProc proc = RIP::IRIP::GetFloatCombineProc();
        for (int code = 0; code < 4 && proc; ++code) {
            if (pixels[code] == nullptr) continue;
            Rect part;
            if (!PartRect(code, vis, layerForm, part)) continue;
            const int r = row + rowsDown[code], c = column + colsAcross[code];
            unsigned int solid = 0;
            if (tile_store::tile_solid(companion->pixel_db.get(), c, r, &solid) &&
                (solid >> 24) == 255)
                continue; // nothing painted there
            RIP::ITile* from = tile_store::load_tile_for_display(companion->pixel_db.get(), c, r);
            RIP::ITile* scratch = Scratch(display_scratch::combine_tiles(), code);
            if (from == nullptr || scratch == nullptr) continue;
            uint32_t* out = tile_store::tile_pixels(scratch);
            const uint32_t* stroke = tile_store::tile_pixels(from);
            const int count = part.right - part.left;
            for (int y = part.top; y < part.bottom; ++y) {
                const size_t at = size_t(y) * RIP::kTileSize + part.left;
                if (out + at != pixels[code] + at)
                    std::memmove(out + at, pixels[code] + at, size_t(count) * 4);
                proc(out + at, const_cast<uint32_t*>(stroke + at), short(count));
            }
            pixels[code] = out;
            replaced[code] = true;
        }
        if (layerForm) svc.float_combine_setup(target, false, false);
    }

    // Wet paint, then marker paint, over the canvas's tiles in use; the layer
    // form applies them as a layer's.
    void DisplayWetData(uint32_t* pixels[4], bool replaced[4], picture* target, int row, int column,
                        const Rect& vis) {
        for (int code = 0; code < 4; ++code)
            DisplayDigitalWetAndMarker(target, pixels[code], replaced[code], row, column, vis, code, false);
    }
    void DisplayWetDataLayer(uint32_t* pixels[4], bool replaced[4], picture* target, int row, int column,
                             const Rect& vis) {
        for (int code = 0; code < 4; ++code)
            DisplayDigitalWetAndMarker(target, pixels[code], replaced[code], row, column, vis, code, true);
    }

    // Wet paint, then marker paint, over one tile position (code 0 the tile,
    // 1 right, 2 below, 3 below right) into that position's scratch tiles.
    void DisplayDigitalWetAndMarker(picture* target, uint32_t*& pixels, bool& replaced, int row, int column,
                                    const Rect& vis, int code, bool layerForm) {
        if (target->digital_wet == nullptr || pixels == nullptr) return;
        Rect part;
        if (!PartRect(code, vis, layerForm, part)) return;
        const int r = row + (code >= 2 ? 1 : 0), c = column + (code & 1);
        const struct {
            picture_database* db;
            RIP::ITile** scratch;
            int fringe;
        } kinds[2] = {{&target->wet_db, display_scratch::wet_tiles(), svc.global_wet_fringe()},
                      {&target->marker_db, display_scratch::marker_tiles(), 0}};
        for (const auto& kind : kinds) {
            if (!kind.db->valid()) continue;
            if (tile_store::tile_solid(kind.db->get(), c, r, nullptr)) continue;
            RIP::ITile* wet = tile_store::load_tile_for_display(kind.db->get(), c, r);
            RIP::ITile* scratch = Scratch(kind.scratch, code);
            if (wet == nullptr || scratch == nullptr) continue;
            uint32_t* out = tile_store::tile_pixels(scratch);
            const uint32_t* wetPixels = tile_store::tile_pixels(wet);
            const int count = part.right - part.left;
            for (int y = part.top; y < part.bottom; ++y) {
                const size_t at = size_t(y) * RIP::kTileSize + part.left;
                if (out + at != pixels + at) std::memmove(out + at, pixels + at, size_t(count) * 4);
                svc.apply_wet_paint(target, layerForm, out + at, wetPixels + at, count, kind.fringe);
            }
            pixels = out;
            replaced = true;
        }
    }

    // The part of tile `tileRect` inside `area` and the canvas, in the tile's
    // own coordinates.
    Rect CanvasTilePart(const Rect& tileRect, const Rect& area) const {
        Rect vis = Offset(canvas_levels::Intersect(tileRect, area), -tileRect.left, -tileRect.top);
        vis.right = std::min<int16_t>(vis.right, int16_t(cv->width - tileRect.left));
        vis.bottom = std::min<int16_t>(vis.bottom, int16_t(cv->height - tileRect.top));
        return vis;
    }

    // The window rectangle and 16.16 picture origin of a visible part; false when it misses the
    // rows the walk writes.
    bool WindowPart(const Rect& picturePart, bool grow, Rect& dst, int origin[2]) const {
        Rect p = picturePart;
        view.picture_rect_to_window_rect(&p, &dst);
        if (grow) {
            --dst.top;
            --dst.left;
            ++dst.bottom;
            ++dst.right;
        }
        dst = canvas_levels::Intersect(dst, window);
        if (RectIsEmpty(dst) || dst.bottom <= targetRect.top || dst.top >= targetRect.bottom) return false;
        WalkPosition(steps, Point{dst.top, dst.left}, origin);
        return true;
    }

    // Whether picture rows [top, bottom) may show in the rows the walk writes: false only for rows
    // an upright view puts wholly above or below a band of the window (with a pixel to spare),
    // so that a band passes over the tiles of the others without mapping each of them.
    bool RowsMayShow(int top, int bottom) {
        if (targetRect.top == window.top && targetRect.bottom == window.bottom) return true;
        if (bandRows[0] > bandRows[1]) {
            int a, b, c, d;
            view.window_to_picture.Fetch(&a, &b, &c, &d, nullptr, nullptr, nullptr, nullptr);
            bandRows[0] = std::numeric_limits<int>::min();
            bandRows[1] = std::numeric_limits<int>::max();
            if (b == 0 && c == 0 && a > 0 && d > 0) {
                Rect band{int16_t(targetRect.top - 2), window.left, int16_t(targetRect.bottom + 2), window.right}, rows;
                view.window_rect_to_picture_rect(&band, &rows);
                bandRows[0] = rows.top - 2;
                bandRows[1] = rows.bottom + 2;
            }
        }
        return bottom > bandRows[0] && top < bandRows[1];
    }

    // Calls draw(row, column, tileRect, vis, dst, origin) for every canvas tile
    // under the picture that shows in the window.
    template <class Draw> void forEachShownTile(Draw&& draw) {
        const tile_range range = TilesCovering(picRect);
        for (int row = range.top; row < range.bottom; ++row) {
            if (!RowsMayShow(row * RIP::kTileSize, (row + 1) * RIP::kTileSize)) continue;
            for (int column = range.left; column < range.right; ++column) ShownTile(row, column, draw);
        }
    }
    // The same for one tile.
    template <class Draw> void ShownTile(int row, int column, Draw&& draw) {
        const Rect tileRect = TileRect(row, column);
        const Rect vis = CanvasTilePart(tileRect, picRect);
        if (RectIsEmpty(vis)) return;
        Rect dst;
        int origin[2];
        if (!WindowPart(Offset(vis, tileRect.left, tileRect.top), true, dst, origin)) return;
        draw(row, column, tileRect, vis, dst, origin);
    }

    // Section k of a tape arranged by rows composited into the rows the walk writes, each run at
    // its place by the layer's procedure as set up.
    void ReplayRows(const layer_run_tape& tape, size_t k) {
        const RIP::RIPCombineProc proc = RIP::IRIP::GetFloatCombineProc();
        if (proc == nullptr) return;
        const size_t end = k + 1 < tape.sections.size() ? tape.sections[k + 1].start : tape.words.size();
        const size_t width = size_t(targetRect.right - targetRect.left);
        const uint32_t* words = tape.words.data();
        for (size_t at = tape.sections[k].start; at + 3 <= end;) {
            const int x = int(words[at]), y = int(words[at + 1]);
            const size_t count = words[at + 2];
            RIP::IRIP::SetCombineCoordinates(x, y);
            proc(target + size_t(y - targetRect.top) * width + size_t(x - targetRect.left),
                 const_cast<uint32_t*>(words + at + 3), short(count));
            at += 3 + count;
        }
    }

    // The picture's own tiles.
    void iterateOverTiles(bool transfer, bool maskAlone, const display_channel* visibleMask,
                      cruiser* companion) {
        const bool hidden = (pic->flags & kCruiserHidden) != 0;
        const bool noCurrentLayer = cv->selected_cruiser == nullptr;
        const short mode = transfer && noCurrentLayer ? kRasterPictureTransfer : kRasterPicture;
        forEachShownTile([&](int row, int column, const Rect& tileRect, const Rect& vis, const Rect& dst,
                             int* origin) {
                if (hidden) {
                    RasterizeTile(frame, kRasterChecker, view.window_to_picture, dst, origin, nullptr,
                                  nullptr, nullptr, nullptr, tileRect, RIP::kTileSize, vis, target,
                                  targetRect, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                  zoom, false);
                    return;
                }
                if (maskAlone) {
                    RIP::ITile* t = tile_store::load_tile_for_display(visibleMask->tiles, column / 4, row);
                    if (t == nullptr) return;
                    auto* bytes = reinterpret_cast<uint8_t*>(tile_store::tile_pixels(t)) +
                                  (column % 4) * RIP::kTileSize;
                    RasterizeMaskTile(frame, transfer && noCurrentLayer ? kRasterMaskAloneTransfer
                                                                 : kRasterMaskAlone,
                                      view.window_to_picture, dst, origin, bytes, tileRect,
                                      4 * RIP::kTileSize, vis, target, targetRect, nullptr, 0x00FF0000,
                                      0x8000);
                    return;
                }
                if (!pic->pixel_db.valid()) return;
                RIP::TilePin pins[4];
                RIP::ITile* tiles[4];
                if (!loadTiles(pic->pixel_db.get(), row, column, vis, hq, pins, tiles)) return;
                uint32_t* pixels[4];
                bool replaced[4] = {false, false, false, false};
                loadTilesData(tiles, pixels);
                CombineBuddyData(pixels, replaced, pic, dynamic_cast<picture*>(companion), row,
                                 column, vis);
                DisplayWetData(pixels, replaced, pic, row, column, vis);
                RIP::ITileControl* controls[4];
                Controls(pic->pixel_db.get(), row, column, replaced, tiles, controls);
                RasterizeTile(frame, mode, view.window_to_picture, dst, origin, pixels[0], pixels[1],
                              pixels[2], pixels[3], tileRect, RIP::kTileSize, vis, target, targetRect,
                              nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, zoom, hq,
                              controls[0], controls[1], controls[2], controls[3]);
        });
    }

    // The kept composite's tiles (prepared for this frame), as the picture's own tiles would be
    // drawn.
    void iterateOverLevels(const display_pyramid& levels) {
        forEachShownTile([&](int row, int column, const Rect& tileRect, const Rect& vis, const Rect& dst,
                             int* origin) { DrawLevel(levels, row, column, tileRect, vis, dst, origin); });
    }
    void DrawLevel(const display_pyramid& levels, int row, int column, const Rect& tileRect, const Rect& vis,
                   const Rect& dst, int* origin) {
        const auto at = [&](int r, int c) {
            return const_cast<uint32_t*>(levels.pixels(display_pyramid::colour, c, r));
        };
        uint32_t* self = at(row, column);
        if (self == nullptr) return;
        RasterizeTile(frame, kRasterPicture, view.window_to_picture, dst, origin, self,
                      hq ? at(row, column + 1) : nullptr, hq ? at(row + 1, column) : nullptr,
                      hq ? at(row + 1, column + 1) : nullptr, tileRect, RIP::kTileSize, vis, target, targetRect,
                      nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, zoom, hq);
    }

    // Control records for area-averaging caches; none for a tile replaced
    // by combined scratch pixels, whose cache would not show them.
    static void Controls(RIP::IPictureDatabase* db, int row, int column, const bool replaced[4],
                         RIP::ITile* const tiles[4], RIP::ITileControl* controls[4]) {
        const int rowsDown[4] = {0, 0, 1, 1}, colsAcross[4] = {0, 1, 0, 1};
        for (int k = 0; k < 4; ++k)
            controls[k] = tiles[k] && !replaced[k]
                              ? tile_store::tile_control(db, column + colsAcross[k],
                                                         row + rowsDown[k])
                              : nullptr;
    }

    // The visible part of a layer tile, tile-relative; false when empty.
    bool LayerTilePart(picture* l, const Rect& layerRect, int row, int column, int h, int v,
                       Rect& vis) const {
        const Rect tileRect = TileRect(row, column);
        vis = Offset(canvas_levels::Intersect(tileRect, layerRect), -tileRect.left, -tileRect.top);
        vis.right = std::min<int>(vis.right, l->width - tileRect.left);
        vis.bottom = std::min<int>(vis.bottom, l->height - tileRect.top);
        vis.left = std::max<int>(vis.left, -h - tileRect.left);
        vis.right = std::min<int>(vis.right, cv->width - h - tileRect.left);
        vis.top = std::max<int>(vis.top, -v - tileRect.top);
        vis.bottom = std::min<int>(vis.bottom, cv->height - v - tileRect.top);
        return !RectIsEmpty(vis);
    }

    // One pixel layer's tiles.
    void iterateOverLayerTiles(picture* l, const Rect& bounds, int h, int v, bool transfer,
                    const display_channel* visibleMask, bool showMask, cruiser* companionItem) {
        const Rect layerRect = Offset(canvas_levels::Intersect(bounds, picRect), -h, -v);
        if (RectIsEmpty(layerRect)) return;
        picture* companion = dynamic_cast<picture*>(companionItem);
        const bool current = cv->selected_cruiser == l;
        const bool maskInUse = svc.layer_mask_in_use(l);
        const bool noCurrentLayer = cv->selected_cruiser == nullptr;
        const tile_range range = TilesCovering(layerRect);
        // Replaying the layer's runs from a tape, plain layer spans read nothing of its tiles.
        const layer_run_tape* const tape = tLayerRuns;
        const bool plain = !(transfer && current) && !maskInUse && companion == nullptr &&
                           l->digital_wet == nullptr && !(showMask && visibleMask);
        const bool replayOnly = plain && tape != nullptr && tape->replay && !tape->failed;
        // A layer drawn otherwise than by plain runs can not be replayed from a tape.
        if (!plain && tLayerRuns != nullptr) tLayerRuns->failed = true;
        for (int row = range.top; row < range.bottom; ++row)
            for (int column = range.left; column < range.right; ++column) {
                if (!RowsMayShow(v + row * RIP::kTileSize, v + (row + 1) * RIP::kTileSize)) break;
                Rect vis;
                if (!LayerTilePart(l, layerRect, row, column, h, v, vis)) continue;
                const Rect tileRect = TileRect(row, column);
                Rect dst;
                int origin[2];
                if (!WindowPart(Offset(vis, tileRect.left + h, tileRect.top + v), false, dst,
                                origin))
                    continue;
                origin[0] -= h * 65536;
                origin[1] -= v * 65536;

                if (showMask && visibleMask) {
                    uint8_t* bytes = nullptr;
                    if (svc.layer_mask_visible(l)) {
                        bytes = svc.layer_mask_apply_tile(l, v + row * RIP::kTileSize,
                                                          h + column * RIP::kTileSize, companion);
                    } else if (RIP::ITile* t = tile_store::load_tile_for_display(visibleMask->tiles,
                                                                            column / 4, row)) {
                        bytes = reinterpret_cast<uint8_t*>(tile_store::tile_pixels(t)) +
                                (column % 4) * RIP::kTileSize;
                    }
                    if (bytes == nullptr) continue;
                    RasterizeMaskTile(frame, transfer && noCurrentLayer ? kRasterMaskAsLayerTransfer
                                                                 : kRasterMaskAsLayer,
                                      view.window_to_picture, dst, origin, bytes, tileRect,
                                      4 * RIP::kTileSize, vis, target, targetRect, run, 0x00FF0000, 0x8000);
                    continue;
                }

                if (!l->pixel_db.valid()) continue;
                unsigned int solid = 0;
                if (tile_store::tile_solid(l->pixel_db.get(), column, row, &solid) &&
                    (solid >> 24) == 255 && l->digital_wet == nullptr && companion == nullptr)
                    continue; // fully transparent: nothing to show
                if (replayOnly) {
                    // The runs come from the tape: the tiles are not read.
                    RasterizeTile(frame, kRasterLayer, view.window_to_picture, dst, origin, nullptr, nullptr,
                                  nullptr, nullptr, tileRect, RIP::kTileSize, vis, target, targetRect, run,
                                  nullptr, nullptr, nullptr, nullptr, nullptr, zoom, hq);
                    continue;
                }
                RIP::TilePin pins[4];
                RIP::ITile* tiles[4];
                if (!loadTiles(l->pixel_db.get(), row, column, vis, hq, pins, tiles)) continue;
                uint32_t* pixels[4];
                bool replaced[4] = {false, false, false, false};
                loadTilesData(tiles, pixels);
                CombineBuddyDataLayer(pixels, replaced, l, companion, row, column, vis);
                DisplayWetDataLayer(pixels, replaced, l, row, column, vis);
                uint8_t* mask = maskInUse ? svc.layer_mask_apply_tile(l, v + row * RIP::kTileSize,
                                                                      h + column * RIP::kTileSize,
                                                                      companion)
                                          : nullptr;
                RIP::ITileControl* controls[4];
                Controls(l->pixel_db.get(), row, column, replaced, tiles, controls);
                RasterizeTile(frame, transfer && current ? kRasterLayerTransfer : kRasterLayer,
                              view.window_to_picture, dst, origin, pixels[0], pixels[1],
                              pixels[2], pixels[3], tileRect, RIP::kTileSize, vis, target, targetRect, run,
                              nullptr, mask, nullptr, nullptr, nullptr, zoom, hq, controls[0],
                              controls[1], controls[2], controls[3]);
            }
    }

    // The visible channels over everything.
    void iterateOverMaskTiles() {
        const std::vector<display_channel> list = svc.channels(cv);
        forEachShownTile([&](int row, int column, const Rect& tileRect, const Rect& vis, const Rect& dst,
                             int* origin) {
            for (const display_channel& channel : list) {
                if (!channel.visible) continue;
                RIP::ITile* t = tile_store::load_tile_for_display(channel.tiles, column / 4, row);
                if (t == nullptr) continue;
                const auto* bytes = reinterpret_cast<const uint8_t*>(tile_store::tile_pixels(t)) +
                                    (column % 4) * RIP::kTileSize;
                RasterizeMaskTile(frame, kRasterMaskOverlay, view.window_to_picture, dst, origin,
                                  bytes, tileRect, 4 * RIP::kTileSize, vis, target, targetRect, nullptr,
                                  channel.colour, channel.opacity);
            }
        });
    }

    // Depth tiles of the picture (mode 11) and of a layer (mode 12).
    void iterateOverDepthTiles(picture* p, const Rect& rect) { DepthTiles(p, rect, 0, 0, false); }
    void iterateOverLayerDepthTiles(picture* p, const Rect& layerRect, int h, int v) {
        DepthTiles(p, layerRect, h, v, true);
    }
    void DepthTiles(picture* p, const Rect& layerRect, int h, int v, bool isLayer) {
        if (!p->has_impasto_heights() || RectIsEmpty(layerRect)) return;
        const tile_range range = TilesCovering(layerRect);
        const bool withColour = isLayer && dynamic_cast<layer*>(p) &&
                                static_cast<layer*>(p)->depth_method == 3 && p->pixel_db.valid();
        for (int row = range.top; row < range.bottom; ++row)
            for (int column = range.left; column < range.right; ++column) {
                Rect vis;
                const Rect tileRect = TileRect(row, column);
                if (isLayer) {
                    if (!LayerTilePart(p, layerRect, row, column, h, v, vis)) continue;
                } else {
                    vis = CanvasTilePart(tileRect, layerRect);
                    if (RectIsEmpty(vis)) continue;
                }
                Rect dst;
                int origin[2];
                if (!WindowPart(Offset(vis, tileRect.left + h, tileRect.top + v), !isLayer, dst,
                                origin))
                    continue;
                origin[0] -= h * 65536;
                origin[1] -= v * 65536;
                // Both pinned while in use: no other thread's load evicts them.
                const RIP::TilePin heightsPin = p->depth_db.get()->DisplayTile(column, row);
                RIP::ITile* heights = heightsPin.get();
                if (heights == nullptr) continue;
                uint32_t* colour = nullptr;
                RIP::TilePin colourPin;
                if (withColour) {
                    colourPin = p->pixel_db.get()->DisplayTile(column, row);
                    if (!colourPin) continue;
                    colour = tile_store::tile_pixels(colourPin.get());
                }
                RasterizeTile(frame, isLayer ? kRasterDepthLayer : kRasterDepthPicture,
                              view.window_to_picture, dst, origin, tile_store::tile_pixels(heights),
                              nullptr, nullptr, nullptr, tileRect, RIP::kTileSize, vis, target, targetRect,
                              run, colour, nullptr, nullptr, nullptr, nullptr, 65536, false);
            }
    }

    // Shapes and text draw straight into the buffer through the picture-to-
    // window map moved so that the buffer's top-left is (0, 0).
    void RenderVector(cruiser* item, bool dragging, bool alwaysDragOffset) {
        Utility::COffsetAffine2D map = view.picture_to_window;
        map.dx -= window.left * 65536;
        map.dy -= window.top * 65536;
        if (dragging || alwaysDragOffset) {
            const Point delta = svc.drag_delta();
            map.sx -= delta.h * 65536;
            map.sy -= delta.v * 65536;
        }
        const int rows = window.bottom - window.top, columns = window.right - window.left;
        const Rect all{0, 0, int16_t(rows), int16_t(columns)};
        if (item->kind == kCruiserShape) {
            auto* s = static_cast<shape*>(item);
            if (item->flags & kCruiserHasFill)
                svc.screen_render_shape(s, map, buffer, rows, columns, all, false);
            if (item->flags & kCruiserHasStroke)
                svc.screen_render_shape(s, map, buffer, rows, columns, all, true);
        } else if (item->kind == kCruiserText) {
            auto* t = static_cast<text_cruiser*>(item);
            if (t->text) svc.render_text(t->text, map, buffer, rows, columns, all);
        }
    }

    const display_frame& frame; // the pass's settings, shared by its bands
    canvas* cv;
    picture* pic;
    uint32_t* buffer;
    Rect window;
    CanvasTransforms& view;
    bool hq;
    ICanvasDisplay& svc;
    int zoom;
    int threshold;
    int thread;
    // The rows the walk writes: the whole window, or one band of it.
    uint32_t* target;
    Rect targetRect;
    Rect picRect{0, 0, 0, 0};
    uint32_t* run = nullptr;
    int bandRows[2] = {1, 0}; // picture rows a band may show, once RowsMayShow worked them out
    walk_steps steps; // the view's terms for WalkPosition, mapped once
};

} // namespace Zantiq::Orvella::Picture::canvas_walk
