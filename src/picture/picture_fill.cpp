// Rectangle fills and copies over the picture planes, and the small canvas
// helpers beside them (border, invalidation, area-averaging grid, ghosts).
#include "picture/picture_fill.h"

#include <algorithm>
#include <map>
#include <memory>
#include <new>
#include <vector>

#include "picture/document_windows_neighbour.h"
#include "picture/tile_store.h"
#include "platform/classic/quickdraw.h"
#include "prefs/performance_prefs.h"
#include "resources/progress.h"
#include "resources/string_lists.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace Zantiq::Orvella::Picture {

namespace {

// The empty value written into the data planes under a fill.
constexpr unsigned int kLiquidInkEmptyDepth = 0xBF000000u; // the float -0.5
constexpr unsigned int kLiquidInkEmptyWater = 0xFF000000u;

// A run buffer that reports failure instead of throwing.
std::unique_ptr<unsigned int[]> RunBuffer(int count) {
    // The run is not initialised, so its user must write it before reading it.
    return std::unique_ptr<unsigned int[]>(new (std::nothrow) unsigned int[size_t(count)]);
}

// A plane the picture does not have counts as written, so the caller need not know which planes
// exist. The buffer is overwritten with the value, so whatever run the caller had in it is lost.
bool PutConstantRow(picture_database& db, int row, int column, int count, unsigned int value,
                    unsigned int* buffer) {
    if (!db.valid()) return true;
    std::fill(buffer, buffer + count, value);
    return tile_store::put_row(db.get(), row, column, count, buffer);
}

} // namespace

bool fill_picture_rect(picture* p, Rect* r, unsigned int colour, bool whole_pixels,
                       bool progress) {
    if (p == nullptr || r == nullptr || !p->pixel_db.valid()) return false;
    // Only the picture's own area is written, whatever rectangle is asked for.
    Rect area;
    // The area is in the plane's own pixels, from 0 to the size, and does not use the picture's
    // bounds. A rectangle wholly outside it is a success with nothing to do.
    const Rect whole = {0, 0, p->height, p->width};
    if (!SectRect(r, &whole, &area)) return true;
    const int width = area.right - area.left, rows = area.bottom - area.top;
    auto buffer = RunBuffer(width);
    if (!buffer) return false;
    bool written = true;
    Registered<IDocumentWindows>::get().set_cursor(4);
    if (progress) {
        unsigned char title[256] = {0};
        GetIndexString(title, 1, 47);
        wk_start(title);
    }
    RIP::IPictureDatabase* pixels = p->pixel_db.get();
    float fraction = 0.0f;
    for (int row = area.top; row < area.bottom; ++row) {
        if (whole_pixels) {
            // The run is filled again for each row, because the data planes below use the same
            // buffer for their empty values.
            std::fill(buffer.get(), buffer.get() + width, colour);
        } else {
            if (!tile_store::get_row(pixels, row, area.left, width, buffer.get())) {
                written = false;
                continue;
            }
            // The mask byte stays and the other three are replaced: 0x80102030 filled with
            // 0xFFAABBCC becomes 0x80AABBCC.
            for (int i = 0; i < width; ++i)
                buffer[i] = (buffer[i] & 0xFF000000u) | (colour & 0x00FFFFFFu);
        }
        // The colour row has to be stored before the data planes reuse the buffer. The call stands
        // to the left of the && here and below, so a failure in one plane does not keep the row
        // from being tried in the others.
        written = tile_store::put_row(pixels, row, area.left, width, buffer.get()) && written;
        // The planes touched and the value written depend on the kind of layer. Water colour
        // clears three planes to 0, liquid ink gives depth and water its own empty values, and
        // other kinds return depth to that plane's fill value and clear wet to 0.
        if (p->kind == kCruiserWaterColor) {
            for (picture_database* db : {&p->depth_db, &p->wet_db, &p->water_db})
                written = PutConstantRow(*db, row, area.left, width, 0, buffer.get()) && written;
        } else if (p->kind == kCruiserLiquidInk) {
            written = PutConstantRow(p->depth_db, row, area.left, width, kLiquidInkEmptyDepth,
                                     buffer.get()) && written;
            written = PutConstantRow(p->water_db, row, area.left, width, kLiquidInkEmptyWater,
                                     buffer.get()) && written;
        } else {
            written = PutConstantRow(p->depth_db, row, area.left, width,
                                     tile_store::fill_value(p->depth_db.get()), buffer.get()) &&
                      written;
            written = PutConstantRow(p->wet_db, row, area.left, width, 0, buffer.get()) && written;
        }
        // Rows already written stay filled. Leaving by break rather than return lets the progress
        // display be closed below.
        if (!written) break;
        if (progress) {
            fraction += 1.0f / float(rows);
            wk_fraction(fraction, true);
        }
    }
    if (progress) wk_done();
    return written;
}

namespace {

// Clips a copy of width by height from (sh, sv) to (dh, dv) against both
// pictures' sizes together; false when nothing is left.
bool ClipCopy(int& sh, int& sv, int& width, int& height, int& dh, int& dv, int sourceWidth,
              int sourceHeight, int destWidth, int destHeight) {
    // Moves both starts by the same amount so that source and destination pixels stay paired. With
    // s at -3, d at 2 and an extent of 10, the cut is 3, which gives 0, 5 and 7.
    auto clipStart = [](int& s, int& d, int& extent) {
        const int cut = std::max({0, -s, -d});
        s += cut;
        d += cut;
        extent -= cut;
    };
    clipStart(sh, dh, width);
    clipStart(sv, dv, height);
    // The extent ends at whichever picture runs out first. Carrying on from 0, 5 and 7, a
    // destination 8 wide leaves 3 columns. A start beyond either picture gives a negative extent,
    // which the test below turns into false.
    width = std::min({width, sourceWidth - sh, destWidth - dh});
    height = std::min({height, sourceHeight - sv, destHeight - dv});
    return width > 0 && height > 0;
}

} // namespace

bool blit_pd(Rect* source_rect, int dest_h, int dest_v, unsigned int bit_mask, picture* source,
             picture* dest) {
    if (source_rect == nullptr || source == nullptr || dest == nullptr) return false;
    if (!source->pixel_db.valid() || !dest->pixel_db.valid()) return false;
    int sh = source_rect->left, sv = source_rect->top;
    int width = source_rect->right - source_rect->left;
    int height = source_rect->bottom - source_rect->top;
    int dh = dest_h, dv = dest_v;
    if (!ClipCopy(sh, sv, width, height, dh, dv, source->width, source->height, dest->width,
                  dest->height))
        return true;
    auto from = RunBuffer(width);
    auto to = RunBuffer(width);
    if (!from || !to) return false;
    RIP::IPictureDatabase* src = source->pixel_db.get();
    RIP::IPictureDatabase* dst = dest->pixel_db.get();
    // Databases are compared, not pictures, because two pictures can share one database and would
    // then overlap just as a single picture does.
    const bool sameDatabase = src == dst;
    // A copy within one picture onto lower rows goes bottom-up.
    const bool bottomUp = sameDatabase && dv > sv && dv < sv + height && dh < sh + width &&
                          sh < dh + width;
    for (int i = 0; i < height; ++i) {
        // Copying rows 0 to 9 onto row 4 from the top would overwrite row 4 before it was read, so
        // row 9 goes first. Sideways overlap needs no such care, since a whole row is in the
        // buffer before it is written.
        const int y = bottomUp ? height - 1 - i : i;
        if (!tile_store::get_row(src, sv + y, sh, width, from.get())) return false;
        // A mask of all ones takes each source pixel whole, so the destination need not be read.
        // With 0xFF000000, only the top byte is copied and the destination keeps its colour.
        if (bit_mask != 0xFFFFFFFFu) {
            if (!tile_store::get_row(dst, dv + y, dh, width, to.get())) return false;
            for (int x = 0; x < width; ++x)
                from[x] = (from[x] & bit_mask) | (to[x] & ~bit_mask);
        }
        if (!tile_store::put_row(dst, dv + y, dh, width, from.get())) return false;
    }
    return true;
}

void gray_border(picture* p) {
    if (p == nullptr) return;
    const uint32_t colour = Registered<IDocumentWindows>::get().window_background_color();
    // The top byte is forced full, whatever the window colour holds there.
    tile_store::fill_extra(p->pixel_db.get(), p->width, p->height, colour | 0xFF000000u);
}

void inval_picture_rect(canvas* c, Rect* r) {
    Registered<IDocumentWindows>::get().inval_back(c, nullptr, r);
}

void convert_to_global(canvas* c, Point* point) {
    // The point is left unchanged when the canvas has no window, as is the case for one fresh from
    // make_picture.
    if (point == nullptr || c == nullptr || c->window == nullptr) return;
    Registered<IDocumentWindows>::get().LocalToGlobal(c->window, point);
}

int area_averaging_step(int zoom) {
    static constexpr int kZoomVals[17] = {0, 0, 2, 2, 4, 4, 4, 4, 8, 8, 8, 8, 8, 8, 8, 8, 16};
    if (!sAreaAveraging.getValue() || zoom <= 0) return 0;
    // Takes the whole part of 1/zoom, held between 0 and 16 to stay within the table, which maps
    // it to the largest power of two not above it, or to 0 below 2. A zoom of 0x4000 gives 4 and a
    // step of 4; 0x5555, about a third, gives 3 and a step of 2; full size gives 1 and no step.
    const int n = std::min(trunc_to_int32(65536.0 / double(zoom) * 65536.0) >> 16, 16);
    return kZoomVals[std::max(n, 0)];
}

// For coordinates from 0 up, left and top move back to a block edge and right and bottom move on
// to one: with a step of 4, a span of 5 to 10 becomes 4 to 12.
void adjust_rect_for_areaav(Rect& r, int zoom) {
    const int step = area_averaging_step(zoom);
    if (step == 0) return;
    r.left = int16_t(r.left - r.left % step);
    r.top = int16_t(r.top - r.top % step);
    // An edge already on the grid must be skipped, or it would move on by a whole block.
    if (r.right % step != 0) r.right = int16_t(r.right + step - r.right % step);
    if (r.bottom % step != 0) r.bottom = int16_t(r.bottom + step - r.bottom % step);
}

namespace {

struct ghost_info {
    void* reserved;
    int draw;
};

// Records are keyed by the canvas's address, so one that outlived its canvas would be found by a
// later canvas at the same address. The map is built on first use.
std::map<canvas*, ghost_info>& Ghosts() {
    static std::map<canvas*, ghost_info> ghosts;
    return ghosts;
}

} // namespace

void create_ghost_info(canvas* c) {
    if (c == nullptr) return;
    // Calling this again for the same canvas replaces its record and turns the switch back on.
    Ghosts()[c] = ghost_info{nullptr, 1};
}

void destroy_ghost_info(canvas* c) { Ghosts().erase(c); }

int ghost_switch(canvas* c) {
    // Uses find because the map's index operator would create a record merely by being asked.
    auto found = Ghosts().find(c);
    return found == Ghosts().end() ? -1 : found->second.draw;
}

// A canvas without a record stays without one; the switch can be set only after create_ghost_info.
void set_ghost_switch(canvas* c, int on) {
    auto found = Ghosts().find(c);
    if (found != Ghosts().end()) found->second.draw = on;
}

void draw_ghosts(canvas* c) {
    if (c == nullptr) return;
    // Only a switch that is off stops the drawing. A canvas with no record answers -1 and is still
    // drawn.
    if (ghost_switch(c) == 0) return;
    if (auto* area = c->GetEditArea()) Registered<IDocumentWindows>::get().DrawOverlay(area);
}

} // namespace Zantiq::Orvella::Picture
