#include "picture/canvas_image.h"

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#include "picture/canvas.h"
#include "picture/canvas_levels.h"
#include "picture/display_scratch.h"
#include "picture/display_pyramid.h"
#include "picture/display_services.h"
#include "picture/display_walk.h"
#include "picture/document_windows_neighbour.h"
#include "picture/impasto_shading.h"
#include "picture/layers_neighbour.h"
#include "picture/masks_neighbour.h"
#include "picture/picture_fill.h"
#include "picture/rasterize_tile.h"
#include "picture/tile_store.h"
#include "platform/classic/quickdraw.h"
#include "rip/combine_methods.h"
#include "rip/orvella_rip.h"
#include "utility/allowed_processors.h"
#include "utility/rects.h"
#include "utility/word_fill.h"

namespace Utility = Zantiq::Orvella::Utility;
namespace RIP = Zantiq::Orvella::RIP;

namespace Zantiq::Orvella::Picture {

// The layers model owns the set-up, so that the window composites a layer as
// the composited rows do.
const CEmap* ICanvasDisplay::impasto_lighting(canvas* c) { return c ? c->impasto : nullptr; }

void ICanvasDisplay::float_combine_setup(cruiser* item, bool, bool) {
    Registered<ILayersModel>::get().float_combine_setup(item, false, false);
}

int display_team_size(int wanted) {
    const int most = std::max(1, wanted);
    return std::clamp(Utility::AllowedProcessors(most), 1, most);
}

int display_neighbour_threshold(int zoom) {
    if (zoom <= 0) return RIP::kTileSize;
    return RIP::kTileSize - int(65536.0 / double(zoom));
}

namespace {

using canvas_levels::Intersect;
using canvas_levels::kBandRows;
using canvas_levels::kept_view;
using canvas_levels::KeptViewOf;
using canvas_levels::LevelSources;
using canvas_levels::PrepareLevels;
using canvas_levels::ShareOut;
using canvas_levels::ShareOutRows;
using canvas_levels::ViewKey;
using canvas_levels::WalkPosition;
using canvas_walk::CollectItems;
using canvas_walk::display_walk;
using canvas_walk::IsDissolveLayer;
using canvas_walk::kDepthFill;
using canvas_walk::Offset;
using canvas_walk::TilesCovering;
using canvas_walk::tile_range;
using canvas_walk::walk_item;
using canvas_walk::walk_steps;
using canvas_walk::WalkPosition;

bool EnsureRunBuffer(int pixels) {
    display_scratch::ensure();
    if (get_ppof_buf() != nullptr && get_ppof_pixel_cnt() >= pixels) return true;
    return reallocate_ppof_buffer(pixels) && get_ppof_buf() != nullptr;
}

bool IsPixelLayer(const cruiser* item) {
    return item->kind != kCruiserGroup && item->kind != kCruiserShape &&
           item->kind != kCruiserText;
}

} // namespace

void canvas_levels::WalkPosition(const CanvasTransforms& view, const Point& window, int out[2]) {
    WalkPosition(walk_steps(view), window, out);
}

canvas_levels::kept_view canvas_levels::KeptViewOf(const CanvasTransforms& view) {
    int a, b, c, d;
    view.window_to_picture.Fetch(&a, &b, &c, &d, nullptr, nullptr, nullptr, nullptr);
    if (b != 0 || c != 0 || a != d || a < 65536) return kept_view::none;
    return int64_t(65536) * 65536 / a <= 32768 ? kept_view::reduced : kept_view::composite;
}

namespace {

// The window pixels an upright view at 100 % maps into the picture rectangle `picture` (whose
// tiles then draw them), within `window`; empty for any other view.
Rect DrawnOneToOne(const CanvasTransforms& view, const Rect& picture, const Rect& window) {
    const walk_steps steps(view);
    if (steps.a != 65536 || steps.d != 65536 || steps.b != 0 || steps.c != 0 || RectIsEmpty(picture))
        return Rect{0, 0, 0, 0};
    // The first window position whose picture position is at or past `edge` (in picture pixels).
    const auto from = [](int64_t origin, int edge) {
        const int64_t gap = int64_t(edge) * 65536 - origin;
        return gap <= 0 ? -(-gap / 65536) : (gap + 65535) / 65536;
    };
    const auto clampTo = [](int64_t v, int lo, int hi) { return int16_t(std::clamp<int64_t>(v, lo, hi)); };
    Rect r{clampTo(from(steps.origin[1], picture.top), window.top, window.bottom),
           clampTo(from(steps.origin[0], picture.left), window.left, window.right),
           clampTo(from(steps.origin[1], picture.bottom), window.top, window.bottom),
           clampTo(from(steps.origin[0], picture.right), window.left, window.right)};
    return RectIsEmpty(r) ? Rect{0, 0, 0, 0} : r;
}

// Fills the rows `rows` (of the buffer `target` starts) with `value` except inside `keep`.
void FillAround(uint32_t* target, const Rect& rows, const Rect& keep, uint32_t value) {
    const int width = rows.right - rows.left;
    const Rect inside = Intersect(rows, keep);
    if (RectIsEmpty(inside)) {
        Utility::longfilllong(target, (rows.bottom - rows.top) * width, int(value));
        return;
    }
    const auto fill = [&](int y, int left, int right) {
        if (right > left)
            Utility::longfilllong(target + size_t(y - rows.top) * size_t(width) + size_t(left - rows.left),
                                  right - left, int(value));
    };
    for (int y = rows.top; y < rows.bottom; ++y) {
        if (y < inside.top || y >= inside.bottom) {
            fill(y, rows.left, rows.right);
        } else {
            fill(y, rows.left, inside.left);
            fill(y, inside.right, rows.right);
        }
    }
}

} // namespace

bool canvas_levels::LevelSources(canvas* cv, std::vector<display_pyramid::source>& sources,
                                 uint64_t (&hash)[2], std::vector<uint64_t>* below,
                                 std::vector<uint64_t>* attributes) {
    ICanvasDisplay& svc = Registered<ICanvasDisplay>::get();
    if ((cv->flags & (kCruiserHidden | kCruiserCompanion)) || cv->digital_wet || cv->frame_stack) return false;
    if (svc.view_flags(cv).on || svc.is_layer_mask_visible(cv) || svc.visible_user_mask(cv)) return false;
    if (!cv->pixel_db.valid()) return false;
    const auto mixInto = [&hash](int plane, uint64_t v) {
        hash[plane] = (hash[plane] ^ v) * 0x100000001B3ull;
        hash[plane] ^= hash[plane] >> 29;
    };
    const auto mix = [&mixInto](uint64_t v) {
        mixInto(display_pyramid::colour, v);
        mixInto(display_pyramid::heights, v);
    };
    hash[0] = hash[1] = 0xCBF29CE484222325ull;
    mix(uint64_t(cv->width) << 16 | uint16_t(cv->height));
    mix(reinterpret_cast<uintptr_t>(cv->pixel_db.get()));
    mix(cv->depth_db.valid() ? reinterpret_cast<uintptr_t>(cv->depth_db.get()) : 0);
    sources.clear();
    sources.push_back({cv, 0, 0});
    if (below) below->assign(1, hash[display_pyramid::colour]);
    if (attributes) attributes->assign(1, 0);
    uint64_t before = hash[display_pyramid::colour];
    std::vector<walk_item> items;
    CollectItems(&cv->children, false, items);
    const Rect canvasBounds{0, 0, cv->height, cv->width};
    for (const walk_item& entry : items) {
        cruiser* item = entry.item;
        before = hash[display_pyramid::colour];
        mix(reinterpret_cast<uintptr_t>(item));
        // A lock or an image-map area shows nothing: neither makes the tiles again.
        mix(uint64_t(item->flags & ~uint32_t(kCruiserLocked | kCruiserImageMap)) << 16 | uint16_t(item->kind));
        mix(uint64_t(entry.hiddenGroup));
        if ((item->flags & (kCruiserHidden | kCruiserPrivate)) || entry.hiddenGroup ||
            item->kind == kCruiserGroup)
            continue;
        auto* l = dynamic_cast<layer*>(item);
        if (item->kind != kCruiserImage || l == nullptr || entry.companion || l->digital_wet ||
            svc.layer_mask_in_use(item) || svc.layer_mask_visible(item) || svc.is_dragging(cv, item))
            return false;
        if (!l->bounds_dirty)
            Registered<IMasks>::get().layer_mask_cover_oversize(item, canvasBounds, false);
        mix(uint64_t(uint16_t(l->h)) << 48 | uint64_t(uint16_t(l->v)) << 32);
        mixInto(display_pyramid::colour, uint64_t(l->opacity) << 16 | uint16_t(l->composite_method));
        mix(uint64_t(uint16_t(l->bounds.top)) << 48 | uint64_t(uint16_t(l->bounds.left)) << 32 |
            uint64_t(uint16_t(l->bounds.bottom)) << 16 | uint16_t(l->bounds.right));
        mix(uint64_t(uint16_t(l->width)) << 48 | uint64_t(uint16_t(l->height)) << 32 |
            uint64_t(uint16_t(l->depth_method)) << 16 | uint64_t(item->view_mask));
        mix(l->pixel_db.valid() ? reinterpret_cast<uintptr_t>(l->pixel_db.get()) : 0);
        mix(l->depth_db.valid() ? reinterpret_cast<uintptr_t>(l->depth_db.get()) : 0);
        sources.push_back({l, l->h, l->v});
        if (below) below->push_back(before);
        if (attributes) attributes->push_back(uint64_t(l->opacity) << 16 | uint16_t(l->composite_method));
    }
    return true;
}

bool canvas_levels::PrepareLevels(canvas* cv, display_pyramid& levels, display_pyramid::plane which,
                                  const Rect& picRect, bool neighbours,
                                  const std::function<void(int column, int row)>& made) {
    const tile_range range = TilesCovering(picRect);
    CanvasTransforms identity;
    int anchor[2] = {0, 0}, origin[2] = {0, 0}, matrix[4] = {65536, 0, 0, 65536};
    identity.Init(anchor, origin, 65536, matrix);
    const display_pyramid::maker make = [&](display_pyramid::plane plane, int top, int left, uint32_t* out) {
        Rect area{int16_t(top), int16_t(left), int16_t(top + RIP::kTileSize), int16_t(left + RIP::kTileSize)};
        if (plane == display_pyramid::colour) {
            const picture* split = levels.split_layer;
            const uint32_t* below = split == nullptr ? nullptr
                : levels.below_split(left / RIP::kTileSize, top / RIP::kTileSize, [&](uint32_t* into) {
                      display_pyramid::compose_to = split;
                      cv->Image(into, area, identity, false, cv, false);
                      display_pyramid::compose_to = nullptr;
                      return true;
                  });
            if (below != nullptr) {
                // The composition goes on from the layer over what lies below it.
                std::memcpy(out, below, size_t(RIP::kTileSize) * RIP::kTileSize * sizeof(uint32_t));
                display_pyramid::compose_from = split;
                cv->Image(out, area, identity, true, cv, false);
                display_pyramid::compose_from = nullptr;
            } else {
                cv->Image(out, area, identity, false, cv, false);
            }
        } else {
            cv->ImageDepth(out, area, identity, false, cv, false);
        }
        return true;
    };
    const int extra = neighbours ? 1 : 0;
    std::vector<std::pair<int, int>> tiles; // column, row
    for (int row = range.top; row < range.bottom + extra; ++row)
        for (int column = range.left; column < range.right + extra; ++column)
            if (row * RIP::kTileSize < cv->height && column * RIP::kTileSize < cv->width)
                tiles.emplace_back(column, row);
    // Composed at 100 %, the window then being the picture.
    const int savedZoom = cv->zoom;
    cv->zoom = 65536;
    // The colour tiles are composed on the worker threads, each tile on one: the team is no
    // larger than the per-thread state of the display (as for the bands), and every tile comes
    // out as on one thread.
    const int team = which == display_pyramid::colour && !omp_in_parallel()
                         ? std::min({omp_get_max_threads(), RIP::RIPFloatCombine::FloatCombineSlotCount(),
                                     display_scratch::max_buffers(), display_scratch::buffer_guard_count(),
                                     display_scratch::max_tiles() / 4})
                         : 1;
    std::atomic<bool> ok{true};
    ShareOut(int(tiles.size()), team, [&](int k) {
        const auto [column, row] = tiles[size_t(k)];
        if (!ok.load(std::memory_order_relaxed)) return;
        if (!levels.prepare(which, column, row, make))
            ok = false;
        else if (made && row < range.bottom && column < range.right)
            made(column, row);
    });
    cv->zoom = savedZoom;
    return ok.load();
}

uint64_t canvas_levels::ViewKey(canvas* cv, const Rect& area, CanvasTransforms& view, bool high_quality,
                                const display_frame& frame) {
    uint64_t key = 0x84222325CBF29CE4ull;
    const auto mix = [&key](uint64_t v) {
        key = (key ^ v) * 0x100000001B3ull;
        key ^= key >> 29;
    };
    int terms[8];
    view.window_to_picture.Fetch(&terms[0], &terms[1], &terms[2], &terms[3], &terms[4], &terms[5], &terms[6], &terms[7]);
    for (int t : terms) mix(uint32_t(t));
    int start[2];
    WalkPosition(view, Point{area.top, area.left}, start);
    mix(uint32_t(start[0]));
    mix(uint32_t(start[1]));
    mix(uint64_t(uint16_t(area.top)) << 48 | uint64_t(uint16_t(area.left)) << 32 |
        uint64_t(uint16_t(area.bottom)) << 16 | uint16_t(area.right));
    mix(uint64_t(uint32_t(cv->zoom)) << 8 | uint64_t(high_quality) << 1 | uint64_t(frame.use_sse));
    mix(uint64_t(uint16_t(frame.cached_reduction)));
    mix(uint32_t(Registered<IDocumentWindows>::get().window_background_color()));
    return key;
}

namespace {

// Arranges a recorded tape by rows (see layer_run_tape): each layer's runs sorted by row and x,
// those that meet joined where the layer allows. Left as recorded when runs of a layer overlap
// (their order would then count) or the tape does not read as recorded.
void ArrangeRows(layer_run_tape& tape) {
    struct entry {
        int y, x;
        size_t at;
    };
    std::vector<entry> entries;
    std::vector<uint32_t> out;
    std::vector<layer_run_tape::section> sections;
    try {
        out.reserve(tape.words.size());
        sections.reserve(tape.sections.size());
        for (size_t k = 0; k < tape.sections.size(); ++k) {
            const size_t end = k + 1 < tape.sections.size() ? tape.sections[k + 1].start : tape.words.size();
            entries.clear();
            for (size_t at = tape.sections[k].start; at < end;) {
                if (at + 3 > end || at + 3 + tape.words[at] > end) return;
                entries.push_back({int(tape.words[at + 2]), int(tape.words[at + 1]), at});
                at += 3 + tape.words[at];
            }
            std::sort(entries.begin(), entries.end(),
                      [](const entry& a, const entry& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
            sections.push_back({out.size(), tape.sections[k].join, tape.sections[k].shown});
            size_t open = 0; // the length word of the run being joined (0: none)
            int openEnd = 0, openRow = 0;
            for (const entry& e : entries) {
                const uint32_t count = tape.words[e.at];
                if (open != 0 && e.y == openRow && e.x < openEnd) return; // overlapping runs
                if (open != 0 && tape.sections[k].join && e.y == openRow && e.x == openEnd) {
                    out[open] += count;
                } else {
                    out.push_back(uint32_t(e.x));
                    out.push_back(uint32_t(e.y));
                    open = out.size();
                    out.push_back(count);
                    openRow = e.y;
                }
                openEnd = e.x + int(count);
                out.insert(out.end(), tape.words.begin() + std::ptrdiff_t(e.at + 3),
                           tape.words.begin() + std::ptrdiff_t(e.at + 3 + count));
            }
        }
    } catch (const std::bad_alloc&) {
        return;
    }
    tape.words.swap(out);
    tape.sections.swap(sections);
    tape.rows = true;
}

// Whether a layer's composite leaves the destination as it is under a wholly transparent source
// pixel (top byte 255): the methods that mix towards their blend by the source's coverage, whose
// weight is then 0. Not a layer shown as its mask, nor a method that reads more than the pixel.
bool TransparentKeeps(const cruiser* item) {
    const auto* l = dynamic_cast<const layer*>(item);
    if (l == nullptr || item->view_mask) return false;
    namespace M = Umbral::MergeModes;
    switch (l->composite_method) {
    case M::alg_opacity:
    case M::alg_normal:
    case M::alg_multiply:
    case M::alg_screen:
    case M::alg_overlay:
    case M::alg_soft_light:
    case M::alg_hard_light:
    case M::alg_darken:
    case M::alg_lighten:
        return true;
    default:
        return false;
    }
}

// A row span [left, right) of window row y.
struct row_span {
    int y, left, right;
};

// The last run put onto a tape arranged by rows, which the next may extend: its length word (none
// while `length` is npos), row and end.
struct open_run {
    size_t length = size_t(-1);
    int y = 0, end = 0;
};

// The run of `count` pixels at window (x, y) onto a tape arranged by rows, or with `trim` only its
// stretches of paint (top byte below 255); each stretch put is added to `spans` when given. With
// `join`, a stretch that starts where the last one put ends in its row extends it.
void PutRun(layer_run_tape& out, int x, int y, const uint32_t* pixels, int count, bool trim,
            std::vector<row_span>* spans, open_run* join) {
    for (int i = 0; i < count;) {
        if (trim)
            while (i < count && (pixels[i] >> 24) == 255) ++i;
        int end = trim ? i : count;
        if (trim)
            while (end < count && (pixels[end] >> 24) != 255) ++end;
        if (end > i) {
            if (join != nullptr && join->length != size_t(-1) && join->y == y && join->end == x + i) {
                out.words[join->length] += uint32_t(end - i);
                if (spans && !spans->empty()) spans->back().right = x + end;
            } else {
                out.words.push_back(uint32_t(x + i));
                out.words.push_back(uint32_t(y));
                if (join != nullptr) *join = open_run{out.words.size(), y, 0};
                out.words.push_back(uint32_t(end - i));
                if (spans) spans->push_back({y, x + i, x + end});
            }
            if (join != nullptr) join->end = x + end;
            out.words.insert(out.words.end(), pixels + i, pixels + end);
        }
        i = end;
    }
}

// The drag's tape of one band made from its tape, recorded or arranged by rows (see
// view_part::drag): the dragged layer's runs (its first section) where it has paint, and each
// layer over it within those, by rows. A recorded tape is read through its runs sorted by row
// and x, without arranging it first: the drag keeps only the part of it within the paint. False
// where it can not be made: a run that does not read as recorded or arranged, runs of a layer
// that overlap (their order would count), a dissolving layer (whose grain follows each run's
// place) or no layer over the dragged one. `out` writes into the storage it holds.
bool MakeDragTape(const layer_run_tape& tape, layer_run_tape& out) {
    out.words.clear();
    out.sections.clear();
    out.at = out.section_at = 0;
    out.replay = out.failed = out.rows = false;
    if (tape.failed || tape.sections.size() < 2) return false;
    // A run's place in the tape's words: its row, x, length and first pixel.
    struct run {
        int y, x, count;
        size_t pixels;
    };
    std::vector<run> runs;
    std::vector<row_span> paint;
    try {
        for (size_t k = 0; k < tape.sections.size(); ++k) {
            const layer_run_tape::section& section = tape.sections[k];
            if (section.shown == nullptr || IsDissolveLayer(section.shown)) return false;
            const bool trim = TransparentKeeps(section.shown);
            out.sections.push_back({out.words.size(), section.join, section.shown});
            const size_t end = k + 1 < tape.sections.size() ? tape.sections[k + 1].start : tape.words.size();
            runs.clear();
            for (size_t at = section.start; at < end;) {
                if (at + 3 > end) return false;
                const uint32_t* w = tape.words.data() + at;
                const run r = tape.rows ? run{int(w[1]), int(w[0]), int(w[2]), at + 3}
                                        : run{int(w[2]), int(w[1]), int(w[0]), at + 3};
                if (r.count < 0 || at + 3 + size_t(r.count) > end) return false;
                runs.push_back(r);
                at += 3 + size_t(r.count);
            }
            if (!tape.rows)
                std::sort(runs.begin(), runs.end(),
                          [](const run& a, const run& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
            for (size_t i = 1; i < runs.size(); ++i)
                if (runs[i].y == runs[i - 1].y && runs[i].x < runs[i - 1].x + runs[i - 1].count) return false;
            size_t f = 0; // the first span of paint not wholly before the run
            open_run joined;
            open_run* const join = section.join ? &joined : nullptr;
            for (const run& r : runs) {
                const uint32_t* pixels = tape.words.data() + r.pixels;
                if (k == 0) {
                    PutRun(out, r.x, r.y, pixels, r.count, trim, &paint, join);
                    continue;
                }
                while (f < paint.size() && (paint[f].y < r.y || (paint[f].y == r.y && paint[f].right <= r.x))) ++f;
                for (size_t g = f; g < paint.size() && paint[g].y == r.y && paint[g].left < r.x + r.count; ++g) {
                    const int lo = std::max(r.x, paint[g].left), hi = std::min(r.x + r.count, paint[g].right);
                    if (hi > lo) PutRun(out, lo, r.y, pixels + (lo - r.x), hi - lo, trim, nullptr, join);
                }
            }
        }
    } catch (const std::bad_alloc&) {
        out.words.clear();
        out.sections.clear();
        return false;
    }
    out.rows = true;
    out.replay = true;
    return true;
}

// A frame of the drag from the window rectangle's kept parts: the kept frame, the composite below
// the dragged layer where that layer has paint, and there the dragged layer and those over it
// composited from the drag's tapes, band by band on the worker threads.
void ComposeDrag(const display_pyramid::view_part& part, uint32_t* buffer, const Rect& area) {
    ICanvasDisplay& svc = Registered<ICanvasDisplay>::get();
    const size_t width = size_t(area.right - area.left);
    const int rows = area.bottom - area.top;
    const int bands = int(part.drag.tapes.size());
    const int team = omp_in_parallel() ? 1 : std::min(omp_get_max_threads(), RIP::RIPFloatCombine::FloatCombineSlotCount());
    ShareOut(bands, team, [&](int k) {
        const int first = rows * k / bands, last = rows * (k + 1) / bands;
        std::memcpy(buffer + size_t(first) * width, part.frame.data() + size_t(first) * width,
                    size_t(last - first) * width * sizeof(uint32_t));
        const layer_run_tape& tape = part.drag.tapes[size_t(k)];
        const uint32_t* words = tape.words.data();
        for (size_t s = 0; s < tape.sections.size(); ++s) {
            const size_t end = s + 1 < tape.sections.size() ? tape.sections[s + 1].start : tape.words.size();
            RIP::RIPCombineProc proc = nullptr;
            svc.float_combine_setup(const_cast<cruiser*>(tape.sections[s].shown), false, false);
            proc = RIP::IRIP::GetFloatCombineProc();
            for (size_t at = tape.sections[s].start; at + 3 <= end;) {
                const size_t count = words[at + 2];
                const size_t offset = size_t(int(words[at + 1]) - area.top) * width + size_t(int(words[at]) - area.left);
                if (s == 0) std::memcpy(buffer + offset, part.below.data() + offset, count * sizeof(uint32_t));
                if (proc) proc(buffer + offset, const_cast<uint32_t*>(words + at + 3), short(count));
                at += 3 + count;
            }
        }
    });
}

// The signature of the first `count` sources (started from `seed`) over what a zoomed-out frame
// of the picture rectangle `p` reads: sampling reads up to a reduced tile beyond the rectangle,
// so its neighbour tiles count. Never 0 (which stands for nothing kept).
uint64_t ReducedSignature(display_pyramid& levels, const Rect& p, size_t count, uint64_t seed) {
    constexpr int kReach = 17;
    return levels.area_signature(display_pyramid::colour, p.top - kReach, p.left - kReach, p.bottom + kReach,
                                 p.right + kReach, count, seed) |
           1;
}

// The kept composite of the layers below the split, composed again unless `below` (what it
// reads) is what it was composed from.
void KeepCompositeBelow(canvas* cv, display_pyramid& levels, display_pyramid::view_part& part, const Rect& area,
                        CanvasTransforms& view, bool high_quality, uint64_t below) {
    if (part.below_signature == below) return;
    part.below_signature = 0;
    display_pyramid::compose_to = levels.split_layer;
    Rect r = area;
    cv->Image(part.below.data(), r, view, false, cv, high_quality);
    display_pyramid::compose_to = nullptr;
    part.below_signature = below;
}

// The split layer and those above it composed into `buffer` over the kept composite below,
// copied band by band as the composition goes; with `taped`, the layers' runs are replayed
// from the part's tapes or recorded on them.
void ComposeOverBelow(canvas* cv, display_pyramid& levels, display_pyramid::view_part& part, uint32_t* buffer,
                      const Rect& area, CanvasTransforms& view, bool high_quality, bool taped, size_t words) {
    display_walk::tStartRows = part.below.data();
    display_walk::tBandTapes = taped ? &part.runs : nullptr;
    display_pyramid::compose_from = levels.split_layer;
    Rect r = area;
    cv->Image(buffer, r, view, true, cv, high_quality);
    display_pyramid::compose_from = nullptr;
    display_walk::tBandTapes = nullptr;
    if (display_walk::tStartRows != nullptr) { // the composition stopped before its first band
        std::memcpy(buffer, part.below.data(), words * sizeof(uint32_t));
        display_walk::tStartRows = nullptr;
    }
}

// What the tapes tell of a frame composed with them: a tape failed or was not replayed to its
// end (`failed`), a replayed tape missed a run (`missed`), or a tape made anew by the bands (for
// another team) was not recorded whole, or the frame was not taped at all (`unrecorded`).
struct tapes_outcome {
    bool failed = false, missed = false, unrecorded = false;
};

tapes_outcome JudgeTapes(const layer_run_tapes& runs, bool taped) {
    tapes_outcome o;
    o.unrecorded = !taped;
    for (const layer_run_tape& t : runs.tapes) {
        o.failed = o.failed || t.failed ||
                   (t.replay && (t.rows ? t.section_at != t.sections.size() : t.at != t.words.size()));
        o.missed = o.missed || (t.replay && t.failed);
        o.unrecorded = o.unrecorded || (!t.replay && t.failed);
    }
    return o;
}

// Tapes recorded in this frame are arranged by rows for the next ones.
void ArrangeRecordedTapes(layer_run_tapes& runs) {
    std::vector<layer_run_tape*> recorded;
    for (layer_run_tape& t : runs.tapes)
        if (!t.replay && !t.rows) recorded.push_back(&t);
    ShareOut(int(recorded.size()), display_team_size(omp_get_max_threads()),
             [&](int k) { ArrangeRows(*recorded[size_t(k)]); });
}

// The drag's own tapes, made from the part's tapes (recorded or arranged by rows), kept under
// `dragged` to serve its next frames over this one; the part's tapes themselves then go, their
// storage kept for the next recording. False, the tapes left as they are, when a band's drag
// tape can not be made.
bool KeepDragTapes(display_pyramid::view_part& part, uint64_t dragged) {
    layer_run_tapes drag;
    drag.bands = part.runs.bands;
    drag.tapes.resize(part.runs.tapes.size());
    // The drag's tapes write into the storage of the drag's tapes before.
    for (layer_run_tape& t : drag.tapes) t.words = part.runs.take_spare();
    bool made = !drag.tapes.empty();
    for (size_t k = 0; made && k < drag.tapes.size(); ++k)
        made = MakeDragTape(part.runs.tapes[k], drag.tapes[k]);
    if (!made) {
        for (layer_run_tape& t : drag.tapes) part.runs.give_spare(std::move(t.words));
        return false;
    }
    part.drag = std::move(drag);
    part.drag_signature = dragged;
    part.runs.clear_keeping_words();
    part.runs_signature = 0;
    return true;
}

// A frame of a drag: the split layer and those above it composed over the kept composite of what
// lies below it. The layers' sampled runs do not depend on any opacity or method: recorded once,
// they serve every frame of the drag while the layers' pixels and places stay (`runs` hashes
// those). A replay loads no layer tile; should a run not be on the tape after all, the frame is
// composed again with the runs sampled (and recorded anew). Runs the tapes could not hold
// (beyond their budget) are sampled in every frame while the layers' pixels and places stay,
// without being recorded again. With `dragged` (not 0: the split layer has layers over it) the
// tapes get twice the budget, and once recorded whole become the drag's own, kept under it.
void ComposeDragFrame(canvas* cv, display_pyramid& levels, display_pyramid::view_part& part, uint32_t* buffer,
                      const Rect& area, CanvasTransforms& view, bool high_quality, size_t words, uint64_t runs,
                      uint64_t dragged) {
    bool replay = part.runs_signature == runs;
    part.runs_signature = 0;
    const bool taped = part.untaped_signature != runs;
    if (!taped) part.runs = layer_run_tapes{};
    part.untaped_signature = 0;
    for (;;) {
        if (!replay) {
            part.runs.clear_keeping_words();
            part.runs.limit = dragged != 0 ? 2 * levels.run_budget_words : levels.run_budget_words;
        }
        for (layer_run_tape& t : part.runs.tapes) {
            t.at = t.section_at = 0;
            t.replay = true;
            t.failed = false;
        }
        ComposeOverBelow(cv, levels, part, buffer, area, view, high_quality, taped, words);
        const tapes_outcome outcome = JudgeTapes(part.runs, taped);
        if (outcome.unrecorded) {
            // The runs are beyond the tapes' budget: nothing is recorded while the layers stay,
            // and no storage is kept for it.
            part.runs = layer_run_tapes{};
            part.untaped_signature = runs;
            return;
        }
        if (!outcome.failed) {
            // A drag's tapes are made from the recorded ones as they are; arranged, they serve
            // the next frames themselves.
            if (dragged != 0 && KeepDragTapes(part, dragged)) return;
            ArrangeRecordedTapes(part.runs);
            part.runs_signature = runs;
            return;
        }
        if (!outcome.missed) return; // recorded in part or not at all: the runs were sampled
        replay = false;
    }
}

// A zoomed-out frame of the canvas (the layers composed from their reduced tiles at the window's
// size), kept for the window rectangle: a frame in which nothing changed is the kept one, and a
// frame of a drag composes the split layer and those above it over the kept composite of what
// lies below it. The pixels are those of the layers' own composition: every part is composed by
// it. `stack` hashes what the composite reads of the sources, `geometry` all of it but their
// opacities and methods; `still` says that no layer's opacity or method changed since the last frame.
// While the split layer has layers over it (`above`), a frame of its drag composes only where it
// has paint (see view_part::drag); `others` hashes what such a frame reads beyond the runs and the
// composite below: every attribute but the split layer's opacity.
bool ImageReduced(canvas* cv, display_pyramid& levels, uint32_t* buffer, const Rect& area, CanvasTransforms& view,
                  bool keep_buffer, bool high_quality, const display_frame& frame, uint64_t stack, uint64_t geometry,
                  bool still, uint64_t others, bool above) {
    if (keep_buffer) return false; // over what the buffer holds: nothing kept serves it
    display_walk walk(frame, cv, cv, buffer, area, view, high_quality);
    if (!walk.PictureRect()) return false;
    const int width = area.right - area.left, height = area.bottom - area.top;
    const size_t words = size_t(width) * size_t(height);
    display_pyramid::view_part* part = levels.view_rectangle(ViewKey(cv, area, view, high_quality, frame), words);
    if (part == nullptr) return false;
    const Rect& p = walk.picRect;
    const uint64_t whole = ReducedSignature(levels, p, size_t(-1), stack);
    if (part->frame_signature == whole) {
        std::memcpy(buffer, part->frame.data(), words * sizeof(uint32_t));
        return true;
    }
    part->frame_signature = 0;
    levels.composing = true;
    if (levels.split != 0) {
        const uint64_t below = ReducedSignature(levels, p, levels.split, levels.split_stack ^ levels.split);
        KeepCompositeBelow(cv, levels, *part, area, view, high_quality, below);
        const uint64_t runs = ReducedSignature(levels, p, size_t(-1), geometry ^ levels.split);
        const uint64_t dragged = (((runs ^ others) * 0x100000001B3ull) ^ below) * 0x9E3779B97F4A7C15ull | 1;
        if (above && part->drag_signature == dragged) {
            ComposeDrag(*part, buffer, area);
            ++levels.drag_frames;
            levels.composing = false;
            if (still) { // the frame is the kept one, and stays the drag's
                std::memcpy(part->frame.data(), buffer, words * sizeof(uint32_t));
                part->frame_signature = whole;
            }
            return true;
        }
        part->drag_signature = 0;
        part->runs.keep_words_of(part->drag);
        ComposeDragFrame(cv, levels, *part, buffer, area, view, high_quality, words, runs, above ? dragged : 0);
    } else {
        part->drag_signature = 0;
        part->runs.keep_words_of(part->drag);
        Rect r = area;
        cv->Image(buffer, r, view, false, cv, high_quality);
    }
    levels.composing = false;
    // The drag's frame lies under its tapes (a still frame below is the same frame).
    if (part->drag_signature != 0) std::memcpy(part->frame.data(), buffer, words * sizeof(uint32_t));
    // While a drag goes on every frame differs: the frame is kept once nothing changes.
    if (still) {
        std::memcpy(part->frame.data(), buffer, words * sizeof(uint32_t));
        part->frame_signature = whole;
    }
    return true;
}

// The layer whose opacity or method changed since the last frame (its `attributes`) becomes the
// split; it stays so while nothing else changes. True when the attributes changed.
bool ChooseSplit(display_pyramid& levels, const std::vector<display_pyramid::source>& sources,
                 const std::vector<uint64_t>& below, const std::vector<uint64_t>& attributes) {
    bool changed = attributes.size() != levels.split_attributes.size();
    if (!changed) {
        for (size_t k = 1; k < attributes.size(); ++k)
            if (attributes[k] != levels.split_attributes[k]) {
                levels.split = k;
                changed = true;
                break;
            }
    } else {
        levels.split = 0;
    }
    levels.split_attributes = attributes;
    if (levels.split >= sources.size()) levels.split = 0;
    levels.split_stack = levels.split ? below[levels.split] : 0;
    levels.split_layer = levels.split ? sources[levels.split].p : nullptr;
    return changed;
}

// What a frame of the split layer's drag reads beyond its runs and the composite below: the
// layers' `attributes` but the split layer's opacity, the split chosen and the selected layer.
uint64_t DragOthersSignature(size_t split, const std::vector<uint64_t>& attributes, const cruiser* selected) {
    uint64_t others = 0xCBF29CE484222325ull ^ split;
    for (size_t k = 1; k < attributes.size(); ++k)
        others = ((others ^ (k == split ? attributes[k] & 0xFFFF : attributes[k])) * 0x100000001B3ull) ^
                 (others >> 29);
    return (others ^ reinterpret_cast<uintptr_t>(selected)) * 0x100000001B3ull;
}

// The window's frame at 100 % from the kept tiles, brought up to date first. They draw every
// window pixel whose picture position lies in the picture rectangle: only the rest is filled.
// There each tile is drawn into the window by the thread that brought it up to date, right
// after, while it is still in that processor's cache (the tiles draw pixels of their own, and
// the fill none of theirs). False when the tiles cannot be made.
bool DrawKeptTiles(canvas* cv, display_pyramid& levels, uint32_t* buffer, const Rect& area, CanvasTransforms& view,
                   bool keep_buffer, bool high_quality, display_frame frame) {
    const int width = area.right - area.left, height = area.bottom - area.top;
    frame.area_averaging = false;
    display_walk walk(frame, cv, cv, buffer, area, view, high_quality);
    walk.run = get_ppof_buf();
    const bool shown = width > 0 && height > 0 && walk.PictureRect();
    const uint32_t background =
        uint32_t(Registered<IDocumentWindows>::get().window_background_color());
    const Rect drawn = shown ? DrawnOneToOne(view, walk.picRect, area) : Rect{0, 0, 0, 0};
    const bool atOnce = shown && !keep_buffer && !RectIsEmpty(drawn);
    if (atOnce)
        walk.ForBands(true, [&](display_walk& band) { FillAround(band.target, band.targetRect, drawn, background); });
    if (shown) {
        std::function<void(int, int)> made;
        if (atOnce)
            made = [&](int column, int row) {
                display_walk one(walk);
                one.thread = omp_get_thread_num();
                one.run = get_ppof_buf();
                one.ShownTile(row, column, [&](int r, int c, const Rect& tileRect, const Rect& vis, const Rect& dst,
                                               int* origin) { one.DrawLevel(levels, r, c, tileRect, vis, dst, origin); });
            };
        levels.composing = true;
        const bool ok = PrepareLevels(cv, levels, display_pyramid::colour, walk.picRect, high_quality, made);
        levels.composing = false;
        if (!ok) return false;
    }
    if (!atOnce)
        walk.ForBands(true, [&](display_walk& band) {
            if (!keep_buffer) FillAround(band.target, band.targetRect, drawn, background);
            if (shown) band.iterateOverLevels(levels);
        });
    return true;
}

// The canvas's own frame of the window from its kept levels; false when they do not hold it
// (the caller composes the layers instead).
bool ImageFromLevels(canvas* cv, uint32_t* buffer, const Rect& area, CanvasTransforms& view, bool keep_buffer,
                     bool high_quality) {
    display_pyramid* levels = cv->display_levels();
    if (levels == nullptr || levels->composing) return false;
    const kept_view kept = KeptViewOf(view);
    if (kept == kept_view::none) return false;
    const display_frame frame = take_display_frame();
    // Below 50 % the reduced tiles stand for the area-averaged display; without it, the layers.
    if (kept == kept_view::reduced && !frame.area_averaging) return false;
    std::vector<display_pyramid::source> sources;
    uint64_t stack[2] = {0, 0};
    std::vector<uint64_t> below, attributes;
    if (!LevelSources(cv, sources, stack, &below, &attributes)) return false;
    const int width = area.right - area.left;
    if (!EnsureRunBuffer(std::max(480, width))) return false;
    {
        int a, b, c, d;
        view.window_to_picture.Fetch(&a, &b, &c, &d, nullptr, nullptr, nullptr, nullptr);
        if (a == 65536) high_quality = false; // as the layers' own composition at 100 %
    }
    const bool changed = ChooseSplit(*levels, sources, below, attributes);
    // Dissolve's grain lies at window places in a window's frame and at picture places in the
    // kept composite.
    const bool grain = std::any_of(sources.begin() + 1, sources.end(),
                                   [](const display_pyramid::source& s) { return IsDissolveLayer(s.p); });
    const bool above = levels->split != 0 && levels->split + 1 < sources.size();
    const uint64_t others = DragOthersSignature(levels->split, attributes, cv->selected_cruiser);
    levels->begin_frame(cv->width, cv->height, std::move(sources), stack);
    if (kept == kept_view::reduced) {
        const bool shown = ImageReduced(cv, *levels, buffer, area, view, keep_buffer, high_quality, frame,
                                        stack[display_pyramid::colour], stack[display_pyramid::heights], !changed,
                                        others, above);
        levels->end_frame();
        return shown;
    }
    // At 100 % a frame of a drag is the window's own: the split layer and those above composed
    // over the window's kept composite of what lies below it, as zoomed out. The kept tiles would
    // compose the parts of the tiles outside the window too. The window's frames go on so until
    // the view or the window rectangle changes (the kept tiles are then made again).
    const uint64_t windowKey = ViewKey(cv, area, view, false, frame);
    const bool ownFrame = levels->split != 0 && !grain && (changed || levels->window_frames == windowKey) &&
                          !RectIsEmpty(DrawnOneToOne(view, Rect{0, 0, cv->height, cv->width}, area));
    levels->window_frames = 0;
    if (ownFrame && ImageReduced(cv, *levels, buffer, area, view, keep_buffer, false, frame,
                                 stack[display_pyramid::colour], stack[display_pyramid::heights], !changed,
                                 others, above)) {
        levels->window_frames = windowKey;
        levels->end_frame();
        return true;
    }
    const bool drawn = DrawKeptTiles(cv, *levels, buffer, area, view, keep_buffer, high_quality, frame);
    levels->end_frame();
    return drawn;
}

} // namespace

namespace {

// Lays a movie's earlier frames over the canvas, when `on`, as it goes out of scope.
struct onion_skin_after {
    ICanvasDisplay& svc;
    canvas* c;
    uint32_t* buffer;
    const Rect& area;
    CanvasTransforms& view;
    bool on;
    ~onion_skin_after() {
        if (on) svc.combine_onion_skin(c, buffer, area, view);
    }
};

// At 100 % without rotation each window pixel shows one picture pixel as it is, also where the
// picture lies half a pixel off the window's grid (an odd-sized window centres it so):
// smoothing would show every pixel blended with its neighbour, not the document's colours.
bool ShowsPixelsAsTheyAre(const CanvasTransforms& view) {
    int a, b, c, d, tx, ty, sx, sy;
    view.window_to_picture.Fetch(&a, &b, &c, &d, &tx, &ty, &sx, &sy);
    return a == 65536 && b == 0 && c == 0 && d == 65536;
}

// The window rectangle a layer `entry` (shown as `asPicture` when it has pixels) may draw into:
// its bounds, the canvas's where its mask shows, grown by its wet paint or its companion,
// moved by a drag (`delta` gets the drag's), by a pixel up and left for smooth sampling, and,
// where the view averages the reduced layers at `zoom`, out to whole blocks.
Rect ShownLayerBounds(ICanvasDisplay& svc, const walk_item& entry, picture* asPicture, bool maskShown,
                      const Rect& canvasBounds, bool dragging, Point& delta, bool high_quality,
                      bool averaging, int zoom) {
    cruiser* item = entry.item;
    Rect bounds = item->bounds;
    if (maskShown) {
        bounds = canvasBounds;
    } else if (item->kind == kCruiserImage && asPicture && asPicture->digital_wet) {
        Rect wet;
        if (svc.wet_rect(asPicture, wet)) bounds = Utility::united_rect(bounds, wet);
    } else if (entry.companion) {
        bounds = Utility::united_rect(bounds, entry.companion->bounds);
    }
    if (dragging) {
        delta = svc.drag_delta();
        bounds = Offset(bounds, delta.h, delta.v);
    }
    if (high_quality) {
        --bounds.top;
        --bounds.left;
    }
    // Reduced, a layer's window pixel shows the means of whole blocks of its own grid and
    // smooths toward the next block: its bounds take in every block that holds or neighbours
    // its paint, so that what shows does not depend on how tightly they were last measured.
    if (const int f = averaging && IsPixelLayer(item) ? area_averaging_step(zoom) : 0) {
        const int h = item->h + delta.h, v = item->v + delta.v;
        const auto down = [f](int at) { return at - ((at % f) + f) % f; };
        bounds = Rect{int16_t(std::max(-32767, down(bounds.top - v - f) + v)),
                      int16_t(std::max(-32767, down(bounds.left - h - f) + h)),
                      int16_t(std::min(32767, down(bounds.bottom - v + 2 * f - 1) + v)),
                      int16_t(std::min(32767, down(bounds.right - h + 2 * f - 1) + h))};
    }
    return bounds;
}

// A pixel layer `entry` (shown as `shown`, its pixels `asPicture`) drawn within `bounds`: in the
// bands' jobs where they can take it, else composed tile by tile with its mask (shown, or
// `selectMask`: the selected layer's mask edited).
void DrawPixelLayer(ICanvasDisplay& svc, display_walk& walk, display_walk::layer_runs& runs,
                    const walk_item& entry, cruiser* shown, picture* asPicture, bool selectMask,
                    bool showMask, const Rect& bounds, Point delta, bool transfer, const Rect& canvasBounds) {
    cruiser* item = entry.item;
    const bool oldSelected = svc.set_mask_selected(item, selectMask);
    auto* l = dynamic_cast<layer*>(item);
    if (!(l && l->bounds_dirty))
        Registered<IMasks>::get().layer_mask_cover_oversize(item, canvasBounds, false);
    const int h = item->h + delta.h, v = item->v + delta.v;
    if (!showMask && !oldSelected && !svc.layer_mask_in_use(asPicture) &&
        display_walk::BandsPossible(asPicture, entry.companion)) {
        runs.jobs.push_back({shown, asPicture, bounds, h, v, transfer, 0});
    } else {
        runs.compose();
        svc.float_combine_setup(shown, false, false);
        walk.iterateOverLayerTiles(asPicture, bounds, h, v, transfer, svc.visible_user_mask(asPicture),
                                   showMask, entry.companion);
    }
    svc.set_mask_selected(item, oldSelected);
}


// What every layer of a frame is shown with: the canvas `cv`, the walk and the bands' jobs, the
// views that decide which layers are drawn (`maskView`: the layer masks' view, where only the
// selected layer is; `channelAlone`: the channel view showing a mask alone, where none is), and
// the sampling.
struct layer_showing {
    ICanvasDisplay& svc;
    canvas* cv;
    display_walk& walk;
    display_walk::layer_runs& runs;
    Rect canvasBounds;
    bool maskView, channelAlone, high_quality, averaging, transfer;
};

// A layer of the canvas `entry` shown (a vector layer drawn, a pixel layer composed) unless it is
// not drawn in this view, hidden, or wholly outside the picture rectangle.
void ShowLayer(const layer_showing& s, const walk_item& entry) {
    ICanvasDisplay& svc = s.svc;
    cruiser* item = entry.item;
    const bool drawn = s.maskView ? item == s.cv->selected_cruiser : !s.channelAlone;
    if (!drawn) {
        auto* l = dynamic_cast<layer*>(item);
        if (IsPixelLayer(item) && !(l && l->bounds_dirty))
            Registered<IMasks>::get().layer_mask_cover_oversize(item, s.canvasBounds, false);
        return;
    }
    if ((item->flags & kCruiserHidden) || entry.hiddenGroup) return;

    cruiser* shown = item;
    const bool maskInUse = svc.layer_mask_in_use(item);
    if (maskInUse && (item->kind == kCruiserPlugin ||
                      (item->kind != kCruiserImage && item->kind != kCruiserWaterColor))) {
        if (picture* cache = svc.layer_mask_cache(item)) shown = cache;
    }

    // 9. Bounds.
    const bool maskShown = svc.layer_mask_visible(item) && svc.layer_mask_is_current(s.cv, item);
    auto* asPicture = dynamic_cast<picture*>(shown);
    const bool dragging = svc.is_dragging(s.cv, item);
    Point delta{0, 0};
    const Rect bounds = ShownLayerBounds(svc, entry, asPicture, maskShown, s.canvasBounds, dragging, delta,
                                         s.high_quality, s.averaging, s.walk.zoom);
    if (RectIsEmpty(Intersect(bounds, s.walk.picRect))) return;

    // 10. By kind.
    if (item->kind == kCruiserGroup) return;
    if (item->kind == kCruiserShape || item->kind == kCruiserText) {
        s.runs.compose();
        s.walk.RenderVector(item, dragging, false);
        return;
    }
    if (asPicture == nullptr) return;

    // 11. A pixel layer.
    DrawPixelLayer(svc, s.walk, s.runs, entry, shown, asPicture, maskShown && item == s.cv->selected_cruiser,
                   maskShown, bounds, delta, s.transfer, s.canvasBounds);
}

// The picture's own tiles, with its stroke companion (the first of `items` when it has one,
// returned in `companion`): in the bands' jobs where they can take them, else composed now;
// for a kept tile composed from `composeFrom` on, none (the bands start from the rows below).
// Returns the first of `items` that is a layer to show.
size_t ShowPictureTiles(picture* pic, const std::vector<walk_item>& items, const picture* composeFrom,
                        bool maskAlone, const display_channel* visibleMask, bool transfer, display_walk& walk,
                        display_walk::layer_runs& runs, cruiser*& companion) {
    size_t first = 0;
    companion = nullptr;
    if ((pic->flags & kCruiserCompanion) && !items.empty()) companion = items[first++].item;
    if (composeFrom != nullptr) {
        runs.start = display_walk::tStartRows;
        display_walk::tStartRows = nullptr;
        while (first < items.size() && dynamic_cast<const picture*>(items[first].item) != composeFrom) ++first;
    } else if (!maskAlone && display_walk::BandsPossible(pic, companion)) {
        runs.own = true;
        runs.own_transfer = transfer;
    } else {
        runs.compose();
        walk.iterateOverTiles(transfer, maskAlone, visibleMask, companion);
    }
    return first;
}

} // namespace

bool canvas::Image(uint32_t* buffer, Rect& area, CanvasTransforms& view, bool keep_buffer,
                   picture* pic, bool high_quality) {
    if (buffer == nullptr || pic == nullptr) return keep_buffer;
    ICanvasDisplay& svc = Registered<ICanvasDisplay>::get();
    const bool picHidden = (pic->flags & kCruiserHidden) != 0;

    // A movie's earlier frames go over the canvas once it is drawn, on every
    // way out below.
    const onion_skin_after onionSkin{svc, this, buffer, area, view,
                                     pic == this && frame_stack != nullptr && !picHidden &&
                                         svc.is_movie_onion_skinning_enabled(frame_stack)};

    // 1. Switches. A kept tile is composed only while the tables are the identity (the
    // frame around it read them), and maybe on several threads at once: not read again.
    const display_pyramid* kept = pic == this ? display_levels() : nullptr;
    const bool transfer = pic == this && !(kept && kept->composing) && !refresh_transfer_tables();
    if (pic == this && !transfer && ImageFromLevels(this, buffer, area, view, keep_buffer, high_quality))
        return keep_buffer;
    const display_channel* visibleMask = svc.visible_user_mask(this);
    const channel_view_flags flags = svc.view_flags(this);
    const bool maskAlone =
        flags.on && flags.alone && !flags.overlay && visibleMask != nullptr && !picHidden;
    const bool overlay = flags.on && !flags.alone && flags.overlay;
    const bool layerMaskView = svc.is_layer_mask_visible(this);

    if (ShowsPixelsAsTheyAre(view)) high_quality = false;

    // 2. A run buffer as long as the longest span.
    const int width = area.right - area.left, height = area.bottom - area.top;
    if (!EnsureRunBuffer(std::max(480, width))) return true;

    // What the bands read of the settings, taken before any of them starts.
    const display_frame frame = take_display_frame();
    display_walk walk(frame, this, pic, buffer, area, view, high_quality);
    walk.run = get_ppof_buf();
    display_walk::layer_runs runs(walk, false);

    // 3. Background: filled by the bands with the picture's tiles where the picture shows.
    if (!keep_buffer && width > 0 && height > 0) {
        runs.fill = true;
        runs.fill_value = uint32_t(Registered<IDocumentWindows>::get().window_background_color());
    }
    if (width <= 0 || height <= 0 || !walk.PictureRect()) {
        runs.compose();
        return keep_buffer;
    }

    // A kept tile composed in two parts: up to a layer, or from it on over the first part.
    const display_pyramid* levels = pic == this ? display_levels() : nullptr;
    const picture* composeTo = levels && levels->composing ? display_pyramid::compose_to : nullptr;
    const picture* composeFrom = levels && levels->composing ? display_pyramid::compose_from : nullptr;

    // 5-6. The picture's own tiles, with its stroke companion.
    std::vector<walk_item> items;
    CollectItems(&pic->children, false, items);
    cruiser* picCompanion = nullptr;
    const size_t first =
        ShowPictureTiles(pic, items, composeFrom, maskAlone, visibleMask, transfer, walk, runs, picCompanion);

    // 7-11. The layers, bottom to top.
    const Rect canvasBounds{0, 0, this->height, this->width};
    const layer_showing showing{svc,           this,        walk,         runs,
                                canvasBounds,  layerMaskView, flags.alone, high_quality,
                                frame.area_averaging, transfer};
    for (size_t i = first; i < items.size(); ++i) {
        cruiser* item = items[i].item;
        if (composeTo != nullptr && dynamic_cast<const picture*>(item) == composeTo) break;
        if (item == picCompanion || (item->flags & kCruiserPrivate)) continue;
        ShowLayer(showing, items[i]);
    }

    runs.compose();

    // 12. Channels over everything.
    if (overlay && !picHidden) walk.iterateOverMaskTiles();
    return keep_buffer;
}

bool canvas::ImageDepth(uint32_t* buffer, Rect& area, CanvasTransforms& view, bool keep_buffer,
                        picture* pic, bool high_quality) {
    (void)high_quality; // heights are always sampled nearest
    if (buffer == nullptr || pic == nullptr) return keep_buffer;
    ICanvasDisplay& svc = Registered<ICanvasDisplay>::get();
    const int width = area.right - area.left, height = area.bottom - area.top;
    if (!EnsureRunBuffer(std::max(960, 2 * width))) return true;
    const display_frame frame = take_display_frame();
    display_walk walk(frame, this, pic, buffer, area, view, false);
    walk.run = get_ppof_buf();
    // Every band is filled and goes through the picture's heights and the layers' in turn
    // (shapes end a run).
    display_walk::layer_runs runs(walk, true);
    runs.fill = !keep_buffer && width > 0 && height > 0;
    runs.fill_value = kDepthFill;
    if (width <= 0 || height <= 0 || !walk.PictureRect()) {
        runs.compose();
        return keep_buffer;
    }
    if (!(pic->flags & kCruiserHidden))
        runs.jobs.push_back({pic, pic, walk.picRect, 0, 0, false, 0});

    std::vector<walk_item> items;
    CollectItems(&pic->children, false, items);
    for (const walk_item& entry : items) {
        cruiser* item = entry.item;
        if ((item->flags & kCruiserHidden) || entry.hiddenGroup) continue;
        if (item->kind == kCruiserGroup || item->kind == kCruiserText) continue;
        const bool dragging = svc.is_dragging(this, item);
        Point delta{0, 0};
        if (dragging) delta = svc.drag_delta();
        const Rect bounds = Offset(item->bounds, delta.h, delta.v);
        if (RectIsEmpty(Intersect(bounds, walk.picRect))) continue;
        if (item->kind == kCruiserShape) {
            runs.compose();
            walk.RenderVector(item, dragging, true);
            continue;
        }
        auto* p = dynamic_cast<picture*>(item);
        if (p == nullptr) continue;
        auto* l = dynamic_cast<layer*>(item);
        const int h = item->h + delta.h, v = item->v + delta.v;
        runs.jobs.push_back({p, p, Offset(Intersect(bounds, walk.picRect), -h, -v), h, v, true,
                             short(l ? l->depth_method : 0)});
    }
    runs.compose();
    return keep_buffer;
}

} // namespace Zantiq::Orvella::Picture
