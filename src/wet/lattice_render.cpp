// Rendering the lattice: water and pigment densities made into the pixels of
// the watercolour layer's image, tile by tile over the tiles a pass touched.
#include <algorithm>
#include <bit>

#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "picture/undo_entry.h"
#include "wet/lattice_engine.h"
#include "wet/lattice_tiles.h"
#include "wet/water_color_layer.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;


// Gives the inclusive tile columns c0..c1 and rows r0..r1 that `area` touches once it is grown by
// one pixel on each side. An area whose left edge is the first pixel of tile 1 therefore starts at
// column 0, since (kTileSize - 1) / kTileSize is 0. ForTileCells clips to the ungrown area, so
// such an extra tile draws no pixels.
void lattice_tile_range(RIP::IPictureDatabase* image, const Rect& area, int& c0, int& c1, int& r0, int& r1) {
    const int columns = tile_store::tiles_across(image), rows = tile_store::tiles_down(image);
    c0 = std::max(0, (area.left - 1) / RIP::kTileSize);
    c1 = std::max(c0, std::min(columns - 1, (area.right + 1) / RIP::kTileSize));
    r0 = std::max(0, (area.top - 1) / RIP::kTileSize);
    r1 = std::max(r0, std::min(rows - 1, (area.bottom + 1) / RIP::kTileSize));
    // The clamp to c0 above can lift c1 past the last column when the area lies right of the
    // image. Cutting it back here leaves c1 below c0, so a caller's loop runs zero times instead
    // of asking for a tile that does not exist.
    c1 = std::min(c1, columns - 1);
    r1 = std::min(r1, rows - 1);
}

// Each channel's density is used directly as an index into dtab, and the three bytes are packed
// with channel 0 highest. The top byte stays 0 except for pure white, which becomes 0xFFFFFFFF, so
// a pixel without colour differs in that byte from a painted one.
uint32_t lattice_pixel(const uint8_t* dtab, const uint32_t (&density)[3]) {
    const uint32_t pixel = uint32_t(dtab[density[0]]) << 16 | uint32_t(dtab[density[1]]) << 8 | dtab[density[2]];
    return pixel == 0x00FFFFFFu ? 0xFFFFFFFFu : pixel;
}

// The layer has to be rebound first, because everything after it reads m_Layer and m_IsOil. Bounds
// are updated only for a given rectangle: a null `rect` draws within the bounds the layer already
// has. In oil the pixels go to the owner's image, so it is the owner's bounds that follow, and
// only when the owner is not the canvas.
void LBM_Watercolor::Render(water_color_layer* layer, const Rect* rect) {
    if (!RebindLayer(layer)) return;
    if (m_Layer == nullptr) return;
    if (m_IsOil) {
        RenderOilTiles(rect);
        if (rect != nullptr && m_OilOwner != nullptr && !m_OilOwnerIsCanvas)
            UpdateLayerBounds(dynamic_cast<Picture::layer*>(m_OilOwner), rect);
        return;
    }
    RenderWCTiles(rect);
    if (rect != nullptr) UpdateLayerBounds(m_Layer, rect);
}

namespace {

// Runs `cell(i)` for the words i of tile (col, r) that lie inside `area`
// (layer pixels), the tile's rows shared among the threads (each word is its
// own).
template <class Cell>
void ForTileCells(const Rect& area, int col, int r, Cell cell) {
    const int top = r * RIP::kTileSize, left = col * RIP::kTileSize;
    // Both ends of a Rect count as inside, hence the - 1 on the tile's far edge and the <= in the
    // loops.
    const int x0 = std::max<int>(area.left, left), x1 = std::min<int>(area.right, left + RIP::kTileSize - 1);
    const int y0 = std::max<int>(area.top, top), y1 = std::min<int>(area.bottom, top + RIP::kTileSize - 1);
    if (x0 > x1 || y0 > y1) return;
#pragma omp parallel for schedule(dynamic, 1)
    for (int y = y0; y <= y1; ++y) {
        // Folding -left into the row's base lets the inner loop add the layer's x directly: at x =
        // left and y = top the index is 0. Rows run in parallel, so `cell` may write only to word
        // i or to its own locals.
        const int base = (y - top) * RIP::kTileSize - left;
        for (int x = x0; x <= x1; ++x) cell(base + x);
    }
}

// Runs `tile(area, col, r, index)` for the tiles a render covers: `rect`
// (layer pixels), else the layer's bounds; of a rectangle during a run, only
// the tiles the last pass flowed.
template <class Tile>
void ForRenderTiles(const LBM_Watercolor& e, const water_color_layer& L, const Rect* rect, Tile tile) {
    const Rect area = rect ? *rect
                           : Rect{int16_t(L.bounds.top - L.v), int16_t(L.bounds.left - L.h),
                                  int16_t(L.bounds.bottom - L.v), int16_t(L.bounds.right - L.h)};
    // The flowed flags are relied on only for a rectangle, while the engine is not dry and
    // lattice_unfinalized is 0. In every other case all tiles in range are visited.
    const bool only_flowed = rect != nullptr && !e.m_IsDry && L.lattice_unfinalized == 0;
    int c0, c1, r0, r1;
    lattice_tile_range(L.image(), area, c0, c1, r0, r1);
    const int columns = tile_store::tiles_across(L.image());
    for (int r = r0; r <= r1; ++r)
        for (int col = c0; col <= c1; ++col) {
            const int index = r * columns + col;
            // The flag array has kMaxTiles entries, so the index is tested before it is read; a
            // tile beyond the array counts as not flowed and is skipped.
            if (only_flowed && (index >= WetData::kMaxTiles || !e.m_WetData.m_FlowedTileFlags[index])) continue;
            tile(area, col, r, index);
        }
}

// Straight (not premultiplied) colour with its coverage `a`, all on a 0..1 scale.
struct OilColour {
    float a, r, g, b;
};

float Limit01(float v) { return v > 1.0f ? 1.0f : (v < 1e-7f ? 0.0f : v); }

// X laid over Y, straight colours.
OilColour Over(const OilColour& x, const OilColour& y) {
    if (x.a > 0.0f && y.a > 0.0f) {
        // With both coverages at 0.5 the result is 0.75 and `under` is 0.25, so red 1 over red 0
        // gives 0.5 / 0.75, about 0.67. Limit01 turns a tiny coverage into 0, which is why it is
        // tested again before the divisions.
        const float a = Limit01(x.a + y.a - x.a * y.a);
        if (!(a > 0.0f)) return OilColour{0, 0, 0, 0};
        const float under = y.a - x.a * y.a;
        return OilColour{a, Limit01((x.a * x.r + under * y.r) / a), Limit01((x.a * x.g + under * y.g) / a),
                         Limit01((x.a * x.b + under * y.b) / a)};
    }
    if (y.a != 0.0f) return y;
    if (x.a != 0.0f) return x;
    return OilColour{0, 0, 0, 0};
}

// Rounds to the nearest byte, so 0.5 gives 128. The negated test also sends a value that is not a
// number to 0, which keeps the integer cast defined.
uint32_t Byte(float v) {
    const float s = 255.0f * v + 0.5f;
    if (!(s > 0.0f)) return 0;
    return s >= 255.0f ? 255u : uint32_t(s);
}

// Each word carries two 16-bit values, high half first: coverage and red in p0, green and blue in
// p1.
OilColour FromHalves(uint32_t p0, uint32_t p1) {
    return OilColour{float(p0 >> 16) * kHalfScale, float(p0 & 0xFFFFu) * kHalfScale, float(p1 >> 16) * kHalfScale,
                     float(p1 & 0xFFFFu) * kHalfScale};
}

} // namespace

// Composes three sources for each pixel, the pending dye on top, then the m_Oil planes, then the
// m_OilColor planes, and writes the result into the owner's image. Nothing is drawn unless the
// canvas has an active undo entry with another linked after it.
void LBM_Watercolor::RenderOilTiles(const Rect* rect) {
    water_color_layer* L = m_Layer;
    Picture::picture* owner = m_OilOwner;
    if (L == nullptr || owner == nullptr || !owner->pixel_db.valid() || !m_DatabasesCreated) return;
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    Picture::undo_stack_entry* any_entry = c ? c->get_latest_active_undo() : nullptr;
    if (any_entry == nullptr || any_entry->link.next == nullptr) return;
    const lattice_saved saved = lattice_saved_of(lattice_undo_entry(L));
    const bool flatten = m_OilOwnerIsCanvas;
    const float paper[3] = {m_PaperColor[0], m_PaperColor[1], m_PaperColor[2]};
    ForRenderTiles(*this, *L, rect, [&](const Rect& area, int col, int r, int) {
        // The owner's tile is saved into the step and then written as
        // loaded: making a just-saved cell the live one's own again would
        // lose what is written into a cell the step shares (a constant
        // cell of the canvas, for instance).
        HeldTile image = hold_tile(owner->pixel_db.get(), col, r, saved.owner_image, Access::read);
        HeldTile sus = hold_tile(L->sus_dye(), col, r, nullptr, Access::read);
        HeldTile oil[2] = {hold_tile(m_Oil->plane(0), col, r, nullptr, Access::read),
                           hold_tile(m_Oil->plane(1), col, r, nullptr, Access::read)};
        HeldTile colour[2] = {hold_tile(m_OilColor->plane(0), col, r, nullptr, Access::read),
                              hold_tile(m_OilColor->plane(1), col, r, nullptr, Access::read)};
        // A tile is drawn only if all six holds gave words; otherwise it is left alone and the
        // image is released with false. The releases below run in both cases, so each hold is
        // paired with one.
        const bool complete = image.words && sus.words && oil[0].words && oil[1].words && colour[0].words &&
                              colour[1].words;
        if (complete)
            ForTileCells(area, col, r, [&](int i) {
                const uint32_t s = sus.words[i];
                const OilColour pending{float(s >> 24) * 0.00392156839f, float(s >> 16 & 255u) * 0.00392156839f,
                                        float(s >> 8 & 255u) * 0.00392156839f, float(s & 255u) * 0.00392156839f};
                const OilColour q = Over(Over(pending, FromHalves(oil[0].words[i], oil[1].words[i])),
                                         FromHalves(colour[0].words[i], colour[1].words[i]));
                uint32_t alpha;
                float out[3] = {q.r, q.g, q.b};
                if (flatten) {
                    // The canvas keeps its own top byte and takes the colour mixed onto the paper:
                    // paper 1.0 under colour 0 at coverage 0.25 gives 0.75, and zero coverage
                    // gives plain paper.
                    alpha = image.words[i] >> 24;
                    for (int k = 0; k < 3; ++k)
                        out[k] = q.a > 0.0f ? Limit01(paper[k] + q.a * (out[k] - paper[k])) : paper[k];
                } else {
                    // In a layer's image the top byte is transparency, so full coverage writes 0
                    // and none writes 255.
                    alpha = 255u - Byte(q.a);
                }
                image.words[i] = alpha << 24 | Byte(out[0]) << 16 | Byte(out[1]) << 8 | Byte(out[2]);
            });
        release_tile(image, complete);
        for (HeldTile* h : {&sus, &oil[0], &oil[1], &colour[0], &colour[1]}) release_tile(*h, false);
    });
}

// Adds up, per channel, the dye in the paper, the dye in suspension and, while the engine is not
// dry, the pigment carried and deposited in the lattice; lattice_pixel then turns the sums into a
// colour.
void LBM_Watercolor::RenderWCTiles(const Rect* rect) {
    water_color_layer* L = m_Layer;
    if (L == nullptr || water_color_layer::dtab == nullptr) return;
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    Picture::undo_stack_entry* any_entry = c ? c->get_latest_active_undo() : nullptr;
    if (any_entry == nullptr || any_entry->link.next == nullptr) return;
    // Tiles are copied only into a step of this layer: an open step of
    // another picture must not receive the layer's tiles.
    Picture::undo_stack_entry* entry = lattice_undo_entry(L);
    const lattice_saved saved = lattice_saved_of(entry);
    const uint8_t* dtab = water_color_layer::dtab;
    const bool dry = m_IsDry;
    // Brings the 10-bit water level, 0..1023, to 0..1 and then multiplies it by
    // m_InvRestWeightD2Q9.
    const float level_scale = (1.0f / 1023.0f) * m_InvRestWeightD2Q9;

    ForRenderTiles(*this, *L, rect, [&](const Rect& area, int col, int r, int index) {
        // With a complete step of this layer, only the tiles it changed
        // need drawing.
        if (entry != nullptr && saved.image && saved.water && saved.paper_dye && saved.sus_dye) {
            // A tile counts as changed when any of the four databases has it saved in the step.
            // This is asked before the image tile is held, since that hold can itself copy the
            // tile into the step.
            bool changed = false;
            for (RIP::IPictureDatabase* db : {saved.image, saved.water, saved.paper_dye, saved.sus_dye})
                changed = changed || tile_store::cell_saved(db, col, r);
            if (!changed) return;
        }
        if (index < WetData::kMaxTiles) m_WetData.m_TouchedTileFlags[index] = 1;
        HeldTile image = hold_tile(L->image(), col, r, saved.image);
        HeldTile water = hold_tile(L->water(), col, r, nullptr, Access::read);
        HeldTile paper = hold_tile(L->paper_dye(), col, r, nullptr, Access::read);
        HeldTile sus = hold_tile(L->sus_dye(), col, r, nullptr, Access::read);
        // These stay empty when the engine is dry, and the release loop at the end still passes
        // over them.
        HeldTile level{}, pigment[2]{}, deposit[2]{};
        if (!dry) {
            level = hold_tile(m_Water->plane(0), col, r, nullptr, Access::read);
            for (int i = 0; i < 2; ++i) {
                pigment[i] = hold_tile(m_Pigment->plane(i), col, r, nullptr, Access::read);
                deposit[i] = hold_tile(m_PigmentDeposit->plane(i), col, r, nullptr, Access::read);
            }
        }
        const bool complete = image.words && water.words && paper.words && sus.words &&
                              (dry || (level.words && pigment[0].words && pigment[1].words &&
                                       deposit[0].words && deposit[1].words));
        if (complete)
            ForTileCells(area, col, r, [&](int i) {
                const float w = std::bit_cast<float>(water.words[i]);
                const uint32_t S = sus.words[i], P = paper.words[i];
                uint32_t d[3];
                if (dry) {
                    // Suspended dye counts in proportion to the water, capped at 1, and is cut to
                    // a whole number: dye 200 at water 0.5 adds 100, and paper dye 30 makes 130.
                    // Without water only the paper dye shows.
                    for (int k = 0; k < 3; ++k)
                        d[k] = (w > 0.0f ? uint32_t(float(dye_field(S, k)) * std::min(w, 1.0f)) : 0u) +
                               dye_field(P, k);
                } else {
                    const float s = float(level.words[i] >> 20 & 1023u) * level_scale;
                    const uint32_t g0 = pigment[0].words[i], q0 = deposit[0].words[i];
                    // Channels 0 and 2 share the first plane as halves, while channel 1 fills the
                    // second plane as a float; both are scaled to the density units of the dye
                    // fields.
                    const float G[3] = {float(g0 >> 16) * kHalfToDensity,
                                        std::bit_cast<float>(pigment[1].words[i]) * 1023.0f,
                                        float(g0 & 0xFFFFu) * kHalfToDensity};
                    const uint32_t D[3] = {round_density(float(q0 >> 16) * kHalfToDensity),
                                           round_density(std::bit_cast<float>(deposit[1].words[i]) * 1023.0f),
                                           round_density(float(q0 & 0xFFFFu) * kHalfToDensity)};
                    const float share = s > 0.0f ? std::min(s, 1.0f) : 0.0f;
                    // The suspended dye gets only the water the lattice level does not already
                    // account for, so the two shares do not count the same water twice. With w =
                    // 0.75 and s = 0.25 it is 0.5: dye 200 adds 100 and carried pigment 100 adds
                    // about 25. If s reaches w, the share is 0.
                    const float pending_share =
                        w > 0.0f ? (s > 0.0f ? std::max(std::min(w, 1.0f) - s, 0.0f) : std::min(w, 1.0f))
                                 : 0.0f;
                    for (int k = 0; k < 3; ++k) {
                        const uint32_t pending = uint32_t(float(dye_field(S, k)) * pending_share);
                        const uint32_t carried = s > 0.0f ? round_density(G[k] * share) : 0u;
                        d[k] = pending + carried + D[k] + dye_field(P, k);
                    }
                }
                image.words[i] = lattice_pixel(dtab, d);
            });
        release_tile(image, complete);
        for (HeldTile* h : {&water, &paper, &sus, &level, &pigment[0], &pigment[1], &deposit[0], &deposit[1]})
            release_tile(*h, false);
    });
}
