// Laying, erasing and redrawing mosaic tiles: the spacing of tiles along a
// stroke, the cut of each new tile against the grout of those laid, its
// anti-aliased drawing through the tile database, the stroke's undo step and
// script line, the frame tiles and the redraw of an area from the tiles.
#include "effects/esoterica/mosaic_laying.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "picture/canvas.h"
#include "picture/picture_fill.h"
#include "picture/tile_store.h"
#include "picture/undo.h"
#include "picture/undo_mosaic.h"
#include "tools/dropper_tool.h"
#include "utility/random.h"

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace Zantiq::Orvella::Effects {

using Imaging::TileOutline;
using Imaging::TilePoint;

// Turns a stroke into separate tiles and keeps the picture in step with the canvas's tile list.
// first_point and next_point place tile edges by distance travelled; lay_tile builds each tile,
// cuts it against laid grout, links it into the list, adds its grout band and draws it; stroke_end
// makes the script line and undo step from the tiles saved on the way. Erasing takes a tile out of
// the list, then redraws its area from those left. Coordinates are 16.16 fixed point. The saved
// and frame pointers refer to tiles that the canvas's list holds, so they must be dropped when
// those tiles go.
void MosaicSettings::values(int32_t out[8]) const {
    const int32_t v[8] = {base_tile_width,     base_tile_height,        pressure_min_fraction,  grout_width,
                          random_angle_spread, random_length_tolerance, random_width_tolerance, random_grout_tolerance};
    std::copy(v, v + 8, out);
}

// This table must name the fields in the same order as the one in values(), because the eight
// numbers carry no labels and a swapped pair would go unnoticed.
void MosaicSettings::set_values(const int32_t in[8]) {
    int32_t* const v[8] = {&base_tile_width,     &base_tile_height,        &pressure_min_fraction,  &grout_width,
                           &random_angle_spread, &random_length_tolerance, &random_width_tolerance, &random_grout_tolerance};
    for (int i = 0; i < 8; ++i) *v[i] = in[i];
}

namespace {

constexpr int32_t kMosaicOne = 65536;
constexpr int32_t kMosaicStrokeEpsilon = 256; // 1/256 pixel

// The product is formed in 64 bits before it is scaled back, and the division truncates toward
// zero: 1.5 times 2.0 is 98304 * 131072 / 65536 = 196608, which is 3.0.
int32_t MosaicFixMul(int64_t a, int64_t b) { return int32_t(a * b / kMosaicOne); }

// Twice the signed area of the triangle a, b, c in 16.16 square pixels; the sign tells on which
// side of the line from a to b the point c lies. Each product is truncated on its own, so a sliver
// can come out as 0 and count as degenerate.
int64_t MosaicCross(TilePoint a, TilePoint b, TilePoint c) {
    const int64_t bx = int64_t(b.x) - a.x, by = int64_t(b.y) - a.y;
    const int64_t cx = int64_t(c.x) - a.x, cy = int64_t(c.y) - a.y;
    return bx * cy / kMosaicOne - by * cx / kMosaicOne;
}

int MosaicSign(int64_t v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

// The pixel rectangle of 16.16 bounds: floor of the low sides, ceiling of
// the high ones.
Rect MosaicPixelRect(const int32_t* b) {
    const auto floorPx = [](int32_t v) { return int(std::floor(double(v) / kMosaicOne)); };
    const auto ceilPx = [](int32_t v) { return int(std::ceil(double(v) / kMosaicOne)); };
    const auto clampShort = [](int v) { return int16_t(std::clamp(v, -32768, 32767)); };
    return Rect{clampShort(floorPx(b[1])), clampShort(floorPx(b[0])), clampShort(ceilPx(b[3])),
                clampShort(ceilPx(b[2]))};
}

void JoinMosaicRect(Rect& into, const Rect& r) {
    into.top = std::min(into.top, r.top);
    into.left = std::min(into.left, r.left);
    into.bottom = std::max(into.bottom, r.bottom);
    into.right = std::max(into.right, r.right);
}

// Bounds that merely touch do not count as apart, so such a pair still goes through the full
// subtraction.
bool MosaicBoundsApart(const TileOutline& a, const TileOutline& b) {
    return a.right < b.left || a.left > b.right || a.bottom < b.top || a.top > b.bottom;
}

// Coverage runs backwards: 0 is all tile and 255 all grout. The old pixel gives only its top byte,
// so drawing a tile again does not build up colour. With coverage 51, a tile channel of 200 over
// grout 0 gives 204 * 200 / 255 = 160.
uint32_t MosaicBlend(uint32_t pixel, uint32_t tile, uint32_t grout, int coverage) {
    if (coverage == 0) return (pixel & 0xFF000000u) | (tile & 0x00FFFFFFu);
    const int a = 255 - coverage;
    uint32_t out = pixel & 0xFF000000u;
    for (int shift : {16, 8, 0}) {
        const int g = int((grout >> shift) & 0xFF), c = int((tile >> shift) & 0xFF);
        out |= uint32_t(g + a * (c - g) / 255) << shift;
    }
    return out;
}

} // namespace

uint32_t MosaicLaying::current_colour() const {
    return (tile_colour ? tile_colour() : Tools::DropperColors::get().ActiveColorValue()) & 0x00FFFFFFu;
}

int32_t MosaicLaying::draw() {
    return random ? random() : int32_t(Utility::FixRand());
}

// Spreads the base evenly to both sides by half the tolerance, as the draw is shifted to run from
// -0.5 to just under 0.5. A base of 10 pixels with tolerance 0.0625 gives 9.6875 to just under
// 10.3125.
int32_t MosaicLaying::randomize(int32_t base, int32_t tolerance) {
    const int32_t u = draw() - 0x8000;
    return MosaicFixMul(base, kMosaicOne + MosaicFixMul(tolerance, u));
}

// Linear in pressure, from the minimum fraction at 0 to the full width at 1.0. With width 10 and
// fraction 0.5, half pressure gives 10 * (1 - 0.5 * 0.5) = 7.5 pixels.
int32_t MosaicLaying::width_at(int32_t pressure) const {
    return MosaicFixMul(settings.base_tile_width,
                  kMosaicOne + MosaicFixMul(int64_t(settings.pressure_min_fraction) - kMosaicOne, int64_t(kMosaicOne) - pressure));
}

TilePoint MosaicLaying::turned(TilePoint n) {
    const int32_t theta = MosaicFixMul(settings.random_angle_spread, draw() - 0x8000);
    if (theta == 0) return n;
    const double radians = double(theta) / kMosaicOne;
    const auto cosF = int32_t(std::cos(radians) * kMosaicOne), sinF = int32_t(std::sin(radians) * kMosaicOne);
    return {MosaicFixMul(n.x, cosF) - MosaicFixMul(n.y, sinF), MosaicFixMul(n.x, sinF) + MosaicFixMul(n.y, cosF)};
}

void MosaicLaying::first_point(Picture::canvas*, TilePoint p) {
    mLastPoint = p;
    mTravelled = 0;
    // The first tile starts one grout width after the point where the stroke began. Clearing the
    // saved list below frees nothing, as its tiles belong to the canvas.
    mNextEvent = randomize(settings.grout_width, settings.random_grout_tolerance) + kMosaicStrokeEpsilon;
    mPhase = 0;
    mFirstTile = true;
    mUpdateVirgin = true;
    mUpdateCounter = 0;
    mSaved.clear();
}

// Walks one segment of the stroke and stops at each event, a distance along the stroke where a
// tile starts (phase 0) or ends (phase 1). Without randomness, grout 2 and height 8 put events at
// 2 + 1/256, 10 and 12 + 1/256 pixels: the epsilon added to the grout is taken off the height, so
// the pitch stays 10.
void MosaicLaying::next_point(Picture::canvas* c, TilePoint p, int32_t pressure) {
    const double dx = double(p.x) - mLastPoint.x, dy = double(p.y) - mLastPoint.y;
    double length = std::sqrt(dx * dx + dy * dy);
    const int64_t s = int64_t(mTravelled) + int64_t(length);
    // A segment shorter than one 16.16 unit has no usable direction, and dividing by its length
    // below would fail at zero. It only adds to the distance.
    if (s < mNextEvent || length < 1) {
        mTravelled = int32_t(std::min<int64_t>(s, 0x7FFFFFFF));
        mLastPoint = p;
        return;
    }
    const TilePoint u{int32_t(dx / length * kMosaicOne), int32_t(dy / length * kMosaicOne)};
    const TilePoint n{-u.y, u.x};
    while (s >= mNextEvent && length > 0) {
        const int32_t a = mNextEvent - mTravelled;
        const auto t = int32_t(double(a) / length * kMosaicOne);
        const TilePoint q{mLastPoint.x + MosaicFixMul(int64_t(p.x) - mLastPoint.x, t),
                          mLastPoint.y + MosaicFixMul(int64_t(p.y) - mLastPoint.y, t)};
        // Each event draws the angle, then the width, then the distance to the next event.
        // Changing this order would lay different tiles from the same random numbers.
        const TilePoint v = turned(n);
        if (mPhase == 0) {
            mStartPoint = q;
            mStartDirection = v;
            mStartWidth = randomize(width_at(pressure), settings.random_width_tolerance);
            mNextEvent += randomize(settings.base_tile_height, settings.random_length_tolerance) - kMosaicStrokeEpsilon;
            mPhase = 1;
        } else {
            const int32_t endWidth = randomize(width_at(pressure), settings.random_width_tolerance);
            // A start width of 0 makes the stroke's first tile a triangle. The result of laying is
            // ignored: a refused tile leaves a gap, the spacing goes on, and the next one no
            // longer counts as first.
            if (mFirstTile && start_with_triangles) mStartWidth = 0;
            (void)lay_tile(c, mStartPoint, mStartDirection, mStartWidth, q, v, endWidth, true);
            mFirstTile = false;
            mNextEvent += randomize(settings.grout_width, settings.random_grout_tolerance) + kMosaicStrokeEpsilon;
            mPhase = 0;
        }
        mTravelled += a;
        mLastPoint = q;
        length -= a;
    }
    mTravelled = int32_t(std::min<int64_t>(s, 0x7FFFFFFF));
    mLastPoint = p;
}

void MosaicLaying::flushRedraw(Picture::canvas* c) {
    if (mUpdateVirgin) return;
    Picture::inval_picture_rect(c, &mUpdateRect);
    mUpdateVirgin = true;
    mUpdateCounter = 0;
}

// The outlines are copied into records, so the script line does not depend on the tiles living on.
// If the undo step cannot be opened, the tiles stay laid and recorded but have no step of their
// own.
void MosaicLaying::stroke_end(Picture::canvas* c) {
    flushRedraw(c);
    if (mSaved.empty()) return;
    std::vector<MosaicTileRecord> records;
    records.reserve(mSaved.size());
    for (const mosaic_tile* t : mSaved) {
        MosaicTileRecord r;
        r.colour = t->colour;
        if (const mosaic_attributes* a = get_mosaic_attributes(c, t->attributes_index))
            mosaic_attribute_values(*a, r.attributes);
        r.outline = *t->outline;
        r.grout = *t->grout_outline;
        records.push_back(std::move(r));
    }
    rec_lay_tiles(records);
    if (init_other_undo(c, Picture::undo_op::mosaic_tiles_laid, kLayTilesToken, false)) {
        for (mosaic_tile* t : mSaved) Picture::add_undo_mosaic_laid(t);
        Picture::done_with_undo();
    }
    mSaved.clear();
}

// For tiles that may already be linked into the canvas. A null next pointer marks a tile that is
// in no list, and unlinking such a tile would follow null pointers.
void MosaicLaying::drop(Picture::canvas*, mosaic_tile* t) {
    Utility::queue* link = Picture::mosaic_tile_link(t);
    if (link->next != nullptr) remqueue(link);
    link->next = link->prev = nullptr;
    mStore.free_mosaic_tile(t);
}

// The new tile's outline loses what lies within the grout of every tile
// laid; of the pieces left the one of largest bounding box stays.
bool MosaicLaying::cut(Picture::canvas* c, mosaic_tile* t) {
    for (Utility::queue* q = c->mosaic_tiles.next; q != &c->mosaic_tiles; q = q->next) {
        TileOutline* grout = Picture::mosaic_tile_of(q)->grout_outline;
        if (grout == nullptr || MosaicBoundsApart(*t->outline, *grout)) continue;
        (void)Imaging::orient_tile_boundary(*t->outline, 1);
        (void)Imaging::orient_tile_boundary(*grout, 1);
        Imaging::TileOutlineList pieces;
        bool crossed = false;
        // Both outlines are oriented alike before the subtraction; this works in place, so it can
        // also turn the stored grout of the tile already laid. No pieces left means that the new
        // tile lies wholly within that grout.
        if (!Imaging::tile_subtract(mStore.outlines(), *t->outline, *grout, pieces, crossed)) return false;
        if (pieces.empty()) return false;
        size_t best = 0;
        int64_t bestArea = -1;
        for (size_t i = 0; i < pieces.size(); ++i) {
            const TileOutline& piece = *pieces[i];
            const int64_t area = (int64_t(piece.right) - piece.left) * (int64_t(piece.bottom) - piece.top) / kMosaicOne;
            if (area > bestArea) {
                bestArea = area;
                best = i;
            }
        }
        // Later tiles in the list cut what remains after this one, so the chosen piece replaces
        // the outline at once.
        mStore.free_tile_boundary(t->outline);
        t->outline = pieces[best].release();
        if (Imaging::tile_boundary_area(*t->outline) < 0x40000) return false;
    }
    return true;
}

bool MosaicLaying::readyRenderer(Picture::canvas* c) {
    if (mRenderer.is_setup(c->width, c->height)) return true;
    return mRenderer.setup(c->width, c->height);
}

// Renders the outline's coverage into the tile database, then mixes tile and grout colour into the
// canvas row by row. True with `drawn` false means there was nothing to show, which is no failure:
// the tile may still be kept.
bool MosaicLaying::drawTile(Picture::canvas* c, const mosaic_tile* t, const Rect* clip, Rect& touched, bool& drawn) {
    drawn = false;
    Picture::picture_database* td = mStore.existing_tile_database(c);
    if (td == nullptr && !alloc_td(c)) return false;
    td = mStore.existing_tile_database(c);
    if (td == nullptr || !readyRenderer(c)) return false;
    Rect written{0, 0, 0, 0};
    if (mRenderer.render(*td->get(), *t->outline, written) != 1) return true;
    touched = written;
    if (written.bottom <= written.top || written.right <= written.left) return true;
    drawn = true;
    Rect area = written;
    if (clip) {
        area.top = std::max(area.top, clip->top);
        area.left = std::max(area.left, clip->left);
        area.bottom = std::min(area.bottom, clip->bottom);
        area.right = std::min(area.right, clip->right);
    }
    bool ok = true;
    const int width = written.right - written.left;
    std::vector<unsigned int> pixels, cover;
    try {
        pixels.resize(size_t(width));
        cover.resize(size_t(width));
    } catch (const std::bad_alloc&) {
        // Carries on instead of returning, because the coverage already rendered must still be
        // cleared below.
        ok = false;
    }
    const uint32_t grout = c->paper_color;
    if (ok && area.bottom > area.top && area.right > area.left) {
        const int count = area.right - area.left;
        for (int y = area.top; y < area.bottom && ok; ++y) {
            ok = tile_store::get_row(c->pixel_db.get(), y, area.left, count, pixels.data()) &&
                 tile_store::get_row(td->get(), y, area.left, count, cover.data());
            if (!ok) break;
            for (int x = 0; x < count; ++x) {
                const int coverage = int(cover[size_t(x)] >> 24);
                // Coverage 255 is skipped, so pixels the tile does not touch keep what
                // neighbouring tiles drew there.
                if (coverage != 255) pixels[size_t(x)] = MosaicBlend(pixels[size_t(x)], t->colour, grout, coverage);
            }
            ok = tile_store::put_row(c->pixel_db.get(), y, area.left, count, pixels.data());
        }
    }
    // The tile database is idle again over all that was rendered.
    clear_td(c, written);
    return ok;
}

// Up to the linking into the list a failure frees the tile directly; after it, drop must be used,
// so that the list does not keep a freed tile.
bool MosaicLaying::lay_tile(Picture::canvas* c, TilePoint p1, TilePoint d1, int32_t w1, TilePoint p2, TilePoint d2,
                            int32_t w2, bool record) {
    if (c == nullptr) return false;
    const auto half = [](TilePoint d, int32_t w) { return TilePoint{MosaicFixMul(d.x, w) / 2, MosaicFixMul(d.y, w) / 2}; };
    const TilePoint h1 = half(d1, w1), h2 = half(d2, w2);
    const TilePoint A{p1.x + h1.x, p1.y + h1.y}, B{p2.x + h2.x, p2.y + h2.y}, C{p2.x - h2.x, p2.y - h2.y},
        D{p1.x - h1.x, p1.y - h1.y};
    // C and D must lie on one side of AB, and B and C on one side of AD. For A (0,2), B (8,2), C
    // (8,-2), D (0,-2) the signs agree; with the end direction reversed B and C swap, the sides
    // cross and the tile is refused. A triangle has A equal to D, so there only coinciding corners
    // are tested.
    if (w1 != 0) {
        const int s1 = MosaicSign(MosaicCross(A, B, C)), s2 = MosaicSign(MosaicCross(A, B, D));
        const int s3 = MosaicSign(MosaicCross(A, D, C)), s4 = MosaicSign(MosaicCross(A, D, B));
        if (s1 == 0 || s1 != s2 || s3 == 0 || s3 != s4) return false;
    } else if (B == A || B == C || C == A) {
        return false;
    }
    const uint32_t colour = current_colour();
    mosaic_tile* t = mStore.alloc_mosaic_tile();
    if (t == nullptr) return false;
    t->colour = colour;
    int32_t values[8];
    settings.values(values);
    t->attributes_index = mStore.assign_mosaic_attributes_index(c, values);
    const int corners = w1 != 0 ? 4 : 3;
    t->outline = mStore.alloc_tile_boundary(corners);
    if (t->attributes_index < 0 || t->outline == nullptr) {
        mStore.free_mosaic_tile(t);
        return false;
    }
    const TilePoint quad[4] = {A, B, C, D};
    for (int i = 0; i < corners; ++i) t->outline->points[size_t(i)] = quad[i];
    // The outline is closed by repeating its first point, which takes one point more than there
    // are corners.
    t->outline->points[size_t(corners)] = A;
    // Bounds are needed before the cut, which uses them to pass over distant tiles, and once more
    // after it, as the outline may have shrunk.
    if (!Imaging::tile_boundary_bounds(*t->outline) || !cut(c, t)) {
        mStore.free_mosaic_tile(t);
        return false;
    }
    (void)Imaging::tile_boundary_bounds(*t->outline);
    insqueue(c->mosaic_tiles.prev, Picture::mosaic_tile_link(t));
    // The grout band: the tile widened outward by the grout width, in the
    // tile's own direction.
    const int direction = Imaging::tile_boundary_direction(*t->outline);
    // The widening works on a copy, so the orientation it needs does not disturb the tile's own
    // outline.
    Imaging::TileOutlinePtr copy = Imaging::copy_tile_boundary(mStore.outlines(), *t->outline);
    Imaging::TileOutlinePtr grout;
    if (copy && Imaging::orient_tile_boundary(*copy, 0))
        grout = Imaging::widen_tile_boundary(mStore.outlines(), *copy, settings.grout_width);
    if (!grout || !Imaging::tile_boundary_bounds(*grout)) {
        drop(c, t);
        return false;
    }
    (void)Imaging::orient_tile_boundary(*grout, direction);
    t->grout_outline = grout.release();

    Rect touched{0, 0, 0, 0};
    bool drawn = false;
    if (!drawTile(c, t, nullptr, touched, drawn)) {
        drop(c, t);
        return false;
    }
    if (drawn) {
        // The first tile of a batch sets the rectangle, since joining would pull in the area of
        // the batch before. The eighth drawn tile brings the counter to 8 and flushes; stroke_end
        // flushes a shorter rest.
        if (mUpdateVirgin) {
            mUpdateRect = touched;
            mUpdateVirgin = false;
        } else {
            JoinMosaicRect(mUpdateRect, touched);
        }
        if (++mUpdateCounter > 7) flushRedraw(c);
    }
    if (record) mSaved.push_back(t);
    c->changes = true;
    return true;
}

void MosaicLaying::erase_point(Picture::canvas* c, int32_t x, int32_t y) {
    mosaic_tile* t = pick_tile(c, x, y);
    if (t == nullptr || is_edge_tile(t)) return;
    if (!mEraseOpened) {
        // If the step cannot be opened the tile stays, and the next point tries again.
        if (!init_other_undo(c, Picture::undo_op::mosaic_tiles_erased, kEraseTilesToken, false)) return;
        mEraseOpened = true;
        mErased.clear();
    }
    // The bounds are copied now because the tile may be freed before its area is redrawn.
    int32_t bounds[4] = {t->outline->left, t->outline->top, t->outline->right, t->outline->bottom};
    mErased.push_back(mosaic_tile_centre(bounds));
    Picture::add_undo_mosaic_erased(t);
    // Without its undo record the tile still leaves the canvas, as the
    // eraser took it; it is then freed here.
    if (Picture::mosaic_tile_link(t)->next != nullptr) {
        remqueue(Picture::mosaic_tile_link(t));
        Picture::mosaic_tile_link(t)->next = Picture::mosaic_tile_link(t)->prev = nullptr;
        mStore.free_mosaic_tile(t);
    }
    // Must follow the removal, or the erased tile would be drawn again from the list.
    rerender_mosaic_rect(c, bounds, false);
    c->changes = true;
}

void MosaicLaying::erase_end(Picture::canvas*) {
    if (!mEraseOpened) return;
    Picture::done_with_undo();
    mEraseOpened = false;
    rec_erase_tiles(mErased);
    mErased.clear();
}

// The null test matters, since unused frame slots are null and would match.
bool MosaicLaying::is_edge_tile(const mosaic_tile* t) const {
    return t != nullptr && std::find(std::begin(mEdges), std::end(mEdges), t) != std::end(mEdges);
}

void MosaicLaying::turn_on_respect_edge(Picture::canvas* c) {
    if (c == nullptr) return;
    if (mEdgeCanvas == c && std::any_of(std::begin(mEdges), std::end(mEdges), [](auto* t) { return t != nullptr; }))
        return;
    // Frame tiles go in only ahead of all others: cutting affects the new tile alone, so tiles
    // already laid would not be trimmed to the frame.
    if (!emptyqueue(&c->mosaic_tiles)) return;
    forget_canvas(mEdgeCanvas);
    mEdgeCanvas = c;
    // Centred 2 pixels outside and 4 wide, each frame tile ends at the canvas edge; the top one
    // spans y from -4 to 0. Its grout band reaches inward, so with grout 2 later tiles are cut
    // back about 2 pixels from the edge.
    const int32_t W = int32_t(c->width) * kMosaicOne, H = int32_t(c->height) * kMosaicOne, two = 2 * kMosaicOne, four = 4 * kMosaicOne;
    struct Edge {
        TilePoint from, to, direction;
    } const edges[4] = {{{0, -two}, {W, -two}, {0, kMosaicOne}},
                        {{0, H + two}, {W, H + two}, {0, kMosaicOne}},
                        {{-two, 0}, {-two, H}, {-kMosaicOne, 0}},
                        {{W + two, 0}, {W + two, H}, {-kMosaicOne, 0}}};
    for (int i = 0; i < 4; ++i) {
        const Edge& e = edges[i];
        if (lay_tile(c, e.from, e.direction, four, e.to, e.direction, four, false))
            mEdges[i] = Picture::mosaic_tile_of(c->mosaic_tiles.prev);
    }
}

void MosaicLaying::turn_off_respect_edge(Picture::canvas* c) {
    if (c == nullptr || c != mEdgeCanvas) return;
    // A frame tile an undo step took out of the canvas belongs to that step.
    for (mosaic_tile*& t : mEdges) {
        if (t != nullptr && Picture::mosaic_tile_link(t)->next != nullptr) drop(c, t);
        t = nullptr;
    }
    mEdgeCanvas = nullptr;
}

// Only the pointers are cleared and nothing is freed, unlike turning the setting off. Another
// canvas's frame tiles are left alone.
void MosaicLaying::forget_canvas(const Picture::canvas* c) {
    if (c == nullptr || c != mEdgeCanvas) return;
    for (mosaic_tile*& t : mEdges) t = nullptr;
    mEdgeCanvas = nullptr;
}

void MosaicLaying::rerender_mosaic_rect(Picture::canvas* c, const int32_t* bounds, bool) {
    if (c == nullptr || bounds == nullptr || !c->pixel_db.valid()) return;
    Rect r = MosaicPixelRect(bounds);
    if (r.bottom <= 0 || r.right <= 0 || r.top >= c->height || r.left >= c->width) return;
    r.top = std::max<int16_t>(r.top, 0);
    r.left = std::max<int16_t>(r.left, 0);
    r.bottom = std::min<int16_t>(r.bottom, c->height);
    r.right = std::min<int16_t>(r.right, c->width);
    if (r.bottom <= r.top || r.right <= r.left) return;
    std::vector<unsigned int> row;
    try {
        row.resize(size_t(r.right - r.left));
    } catch (const std::bad_alloc&) {
        return;
    }
    const uint32_t grout = c->paper_color & 0x00FFFFFFu;
    const int count = r.right - r.left;
    for (int y = r.top; y < r.bottom; ++y) {
        if (!tile_store::get_row(c->pixel_db.get(), y, r.left, count, row.data())) return;
        // The area is first reset to plain grout with each pixel's top byte kept; the tiles are
        // then drawn over it in list order, clipped to the same area.
        for (unsigned int& p : row) p = (p & 0xFF000000u) | grout;
        if (!tile_store::put_row(c->pixel_db.get(), y, r.left, count, row.data())) return;
    }
    const int32_t area[4] = {int32_t(r.left) * kMosaicOne, int32_t(r.top) * kMosaicOne, int32_t(r.right) * kMosaicOne,
                             int32_t(r.bottom) * kMosaicOne};
    for (Utility::queue* q = c->mosaic_tiles.next; q != &c->mosaic_tiles; q = q->next) {
        const mosaic_tile* t = Picture::mosaic_tile_of(q);
        const TileOutline* o = t->outline;
        if (o == nullptr || o->right < area[0] || o->left > area[2] || o->bottom < area[1] || o->top > area[3])
            continue;
        Rect touched{0, 0, 0, 0};
        bool drawn = false;
        // A failed tile ends the drawing, but the area is still invalidated, since its pixels have
        // already changed.
        if (!drawTile(c, t, &r, touched, drawn)) break;
    }
    Picture::inval_picture_rect(c, &r);
}

} // namespace Zantiq::Orvella::Effects
