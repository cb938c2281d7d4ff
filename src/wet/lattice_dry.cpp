// Drying and finalising lattice paint: what should stay is folded into the
// layer's settled pigment and the lattice is emptied; the commit hook the rest
// of the program calls before anything that needs a finished layer.
#include <algorithm>
#include <bit>
#include <cstring>

#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "picture/undo_entry.h"
#include "wet/lattice_engine.h"
#include "wet/lattice_tiles.h"
#include "wet/water_color_layer.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace {

void ZeroTile(HeldTile& t) {
    if (t.words) std::memset(t.words, 0, size_t(RIP::kTileWords) * sizeof(uint32_t));
}

// dry_pigment settles the deposit alone, while finalize_pigment also settles the dye still
// suspended in the layer and the pigment still moving in the lattice. Both kinds empty the
// lattice, so dry_pigment drops the moving pigment.
enum class FoldKind { dry_pigment, finalize_pigment };

} // namespace

// Zeroes the plane one held tile at a time. The null undo argument means the earlier contents are
// not kept; FoldTiles and DryOil pass saved planes for that.
void LBM_Watercolor::DryDatabase(RIP::IPictureDatabase* db) {
    if (db == nullptr || !tile_store::live(db)) return;
    const int across = tile_store::tiles_across(db), down = tile_store::tiles_down(db);
    for (int r = 0; r < down; ++r)
        for (int c = 0; c < across; ++c) {
            HeldTile t = hold_tile(db, c, r, nullptr);
            ZeroTile(t);
            release_tile(t, true);
        }
}

// Both buffers of each pair are cleared, whichever is current. The two grain planes are left out:
// they hold texture, not paint, and UpdateGrainData would have to fill them again.
void LBM_Watercolor::DryLBMDatabases() {
    m_WaterA.DryDatabases();
    m_WaterB.DryDatabases();
    m_PigmentA.DryDatabases();
    m_PigmentB.DryDatabases();
    m_PigmentDepositStore.DryDatabases();
    m_OilA.DryDatabases();
    m_OilB.DryDatabases();
    m_OilColorStore.DryDatabases();
}

// Discards paint instead of folding it: the layer's settled paper_dye goes along with its water
// and suspended dye. m_IsDry spares the walk over every tile, so code that puts paint in the
// lattice must set it false first.
void LBM_Watercolor::DryAllDatabases() {
    if (m_IsDry) return;
    DryLBMDatabases();
    if (m_Layer != nullptr) {
        DryDatabase(m_Layer->sus_dye());
        DryDatabase(m_Layer->paper_dye());
        DryDatabase(m_Layer->water());
    }
    m_IsDry = true;
}

// The common frame of drying and finalising: every tile of the area's range
// is loaded (saved for undo into a step of the layer), each of its cells is
// folded into `paper_dye`, and the lattice tiles (and when finalising the
// layer's pending planes) are cleared. Every cell of a processed tile is
// folded, not only those inside the area, so clearing whole tiles loses no
// paint.
static void FoldTiles(LBM_Watercolor& e, const Rect& area, FoldKind kind) {
    water_color_layer* L = e.m_Layer;
    if (L == nullptr) return;
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    // Without a canvas, or an active undo entry with a successor in its list, nothing is folded or
    // cleared, because the tiles changed below need a step that saves their earlier contents.
    Picture::undo_stack_entry* any_entry = c ? c->get_latest_active_undo() : nullptr;
    if (any_entry == nullptr || any_entry->link.next == nullptr) return;
    const lattice_saved saved = lattice_saved_of(lattice_undo_entry(L));
    const bool finalize = kind == FoldKind::finalize_pigment;
    int c0, c1, r0, r1;
    lattice_tile_range(L->image(), area, c0, c1, r0, r1);
    const float level_scale = (1.0f / 1023.0f) * e.m_InvRestWeightD2Q9;
    for (int r = r0; r <= r1; ++r)
        for (int col = c0; col <= c1; ++col) {
            HeldTile water = hold_tile(L->water(), col, r, saved.water);
            HeldTile paper = hold_tile(L->paper_dye(), col, r, saved.paper_dye);
            HeldTile sus = hold_tile(L->sus_dye(), col, r, saved.sus_dye);
            HeldTile cur[3], next[3], pigment[2], pigment_next[2], deposit[2];
            for (int i = 0; i < 3; ++i) {
                cur[i] = hold_tile(e.m_Water->plane(i), col, r, saved.lattice_water[i]);
                next[i] = hold_tile(e.m_WaterNext->plane(i), col, r, nullptr);
            }
            for (int i = 0; i < 2; ++i) {
                pigment[i] = hold_tile(e.m_Pigment->plane(i), col, r, saved.pigment[i]);
                deposit[i] = hold_tile(e.m_PigmentDeposit->plane(i), col, r, saved.deposit[i]);
                pigment_next[i] = hold_tile(e.m_PigmentNext->plane(i), col, r, nullptr);
            }
            // The planes the fold reads are tested here. If one is missing, the tile is neither
            // folded nor cleared and is released as unchanged, so its paint stays in the lattice.
            const bool complete = water.words && paper.words && sus.words && cur[0].words && pigment[0].words &&
                                  pigment[1].words && deposit[0].words && deposit[1].words;
            if (complete) {
#pragma omp parallel for schedule(dynamic, 1)
                // Rows can run in parallel because each cell reads and writes words at its own
                // index only.
                for (int y = 0; y < RIP::kTileSize; ++y)
                    for (int x = 0; x < RIP::kTileSize; ++x) {
                        const int i = y * RIP::kTileSize + x;
                        // Plane 0 packs channel 0 in its high 16 bits and channel 2 in its low 16;
                        // plane 1 holds channel 1 as a float, where 1.0 stands for density 1023.
                        // All three are brought to one density scale before they are added.
                        const uint32_t q0 = deposit[0].words[i];
                        const uint32_t D[3] = {round_density(float(q0 >> 16) * kHalfToDensity),
                                               round_density(std::bit_cast<float>(deposit[1].words[i]) * 1023.0f),
                                               round_density(float(q0 & 0xFFFFu) * kHalfToDensity)};
                        uint32_t add[3] = {D[0], D[1], D[2]};
                        if (finalize) {
                            const float w = std::bit_cast<float>(water.words[i]);
                            const uint32_t S = sus.words[i];
                            const float s = float(cur[0].words[i] >> 20 & 1023u) * level_scale;
                            const uint32_t g0 = pigment[0].words[i];
                            const float G[3] = {float(g0 >> 16) * kHalfScale, std::bit_cast<float>(pigment[1].words[i]),
                                                float(g0 & 0xFFFFu) * kHalfScale};
                            const float carried_share = std::min(s, 1.0f);
                            for (int k = 0; k < 3; ++k) {
                                uint32_t pending = 0;
                                // Suspended dye settles by the part of the wetness that the
                                // lattice level does not cover. With dye 400, w 0.75 and s 0.25 it
                                // gives 400 * 0.5 = 200, and carried takes a quarter of the moving
                                // pigment. With s at 0 the whole wetness counts, giving 300 and no
                                // carried pigment.
                                if (w > 0.0f)
                                    pending = uint32_t(float(dye_field(S, k)) *
                                                       (s > 0.0f ? std::max(std::min(w, 1.0f) - s, 0.0f)
                                                                 : std::min(w, 1.0f)));
                                const uint32_t carried =
                                    (w > 0.0f && s <= 0.0f) ? 0u : round_density(G[k] * 1023.0f * carried_share);
                                add[k] += pending + carried;
                            }
                        }
                        const uint32_t P = paper.words[i];
                        // The channels are summed apart, since adding packed words could carry
                        // from one channel into the next.
                        paper.words[i] = dyePixel::StoreLimit(dye_field(P, 0) + add[0], dye_field(P, 1) + add[1],
                                                              dye_field(P, 2) + add[2]);
                    }
            }
            // This paint now lies in paper_dye, so the deposit and both buffers are emptied in the
            // same pass; otherwise the next fold would add it a second time.
            for (HeldTile* t : {&cur[0], &cur[1], &cur[2], &next[0], &next[1], &next[2], &pigment[0], &pigment[1],
                                &pigment_next[0], &pigment_next[1], &deposit[0], &deposit[1]})
                if (complete) ZeroTile(*t);
            if (complete && finalize) {
                ZeroTile(water);
                ZeroTile(sus);
            }
            release_tile(water, complete && finalize);
            release_tile(sus, complete && finalize);
            release_tile(paper, complete);
            for (HeldTile* t : {&cur[0], &cur[1], &cur[2], &next[0], &next[1], &next[2], &pigment[0], &pigment[1],
                                &pigment_next[0], &pigment_next[1], &deposit[0], &deposit[1]})
                release_tile(*t, complete);
        }
}

void LBM_Watercolor::DryPigment(const Rect& rect) { FoldTiles(*this, rect, FoldKind::dry_pigment); }

void LBM_Watercolor::FinalizePigment(const Rect* rect) {
    if (m_Layer == nullptr) return;
    const water_color_layer* L = m_Layer;
    // A null rect means the whole layer. The bounds include the layer's origin, which is taken off
    // here: bounds.left 130 with h 100 becomes 30.
    const Rect area = rect ? *rect
                           : Rect{int16_t(L->bounds.top - L->v), int16_t(L->bounds.left - L->h),
                                  int16_t(L->bounds.bottom - L->v), int16_t(L->bounds.right - L->h)};
    FoldTiles(*this, area, FoldKind::finalize_pigment);
}

// The rectangle is ignored and the full layer is finished. A layer marked lattice_unfinalized is
// processed even when m_IsDry is set. The fold comes before RenderWCTiles, so rendering follows
// the final paper_dye.
void LBM_Watercolor::FinalizeWatercolor(const Rect*) {
    if (m_Layer == nullptr || (m_IsDry && !m_Layer->lattice_unfinalized)) return;
    FinalizePigment(nullptr);
    RenderWCTiles(nullptr);
    m_IsDry = true;
    m_Layer->lattice_unfinalized = 0;
}

// Does nothing until the databases exist and m_CanFinalize allows it. With no layer the lattice is
// just emptied, and even that is skipped when dispose is set, since the planes are about to be
// released. Disposal comes after the folding and rendering because they work on those planes.
void LBM_Watercolor::Finalize(bool select, bool dispose) {
    if (!m_CanFinalize || !m_DatabasesCreated) return;
    if (m_Layer != nullptr) {
        m_Layer->dry = 1;
        if (m_IsOil) {
            if (!m_LayerChangeInProgress) FinalizeOil(nullptr, select);
        } else if (!m_IsDry || m_Layer->lattice_unfinalized) {
            FinalizePigment(nullptr);
            RenderWCTiles(nullptr);
            m_IsDry = true;
            m_Layer->lattice_unfinalized = 0;
        }
    } else if (!dispose && !m_IsDry) {
        DryLBMDatabases();
        m_IsDry = true;
    }
    if (dispose) DisposeDatabases();
    m_ForceReflow = false;
    m_WetData.ResetTouchedTileFlags();
}

// Empties the wet oil without folding any of it, so RenderOilTiles has to run first, as in
// FinalizeOil. Like FoldTiles, it clears nothing when there is no undo step.
void LBM_Watercolor::DryOil(const Rect& area) {
    water_color_layer* L = m_Layer;
    if (L == nullptr || !m_DatabasesCreated) return;
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    Picture::undo_stack_entry* any_entry = c ? c->get_latest_active_undo() : nullptr;
    if (any_entry == nullptr || any_entry->link.next == nullptr) return;
    const lattice_saved saved = lattice_saved_of(lattice_undo_entry(L));
    int c0, c1, r0, r1;
    lattice_tile_range(L->image(), area, c0, c1, r0, r1);
    for (int r = r0; r <= r1; ++r)
        for (int col = c0; col <= c1; ++col) {
            // Room for exactly 2 layer planes, 6 water planes and 4 oil planes; another plane
            // needs a larger array.
            HeldTile held[12];
            int n = 0;
            held[n++] = hold_tile(L->water(), col, r, saved.water);
            held[n++] = hold_tile(L->sus_dye(), col, r, saved.sus_dye);
            for (int i = 0; i < 3; ++i) {
                held[n++] = hold_tile(m_Water->plane(i), col, r, saved.lattice_water[i]);
                held[n++] = hold_tile(m_WaterNext->plane(i), col, r, nullptr);
            }
            for (int i = 0; i < 2; ++i) {
                held[n++] = hold_tile(m_Oil->plane(i), col, r, saved.oil[i]);
                held[n++] = hold_tile(m_OilColor->plane(i), col, r, saved.oil_colour[i]);
            }
            // m_OilNext is cleared after the first twelve are released.
            for (int i = 0; i < n; ++i) {
                ZeroTile(held[i]);
                release_tile(held[i], held[i].words != nullptr);
            }
            for (int i = 0; i < 2; ++i) {
                HeldTile next = hold_tile(m_OilNext->plane(i), col, r, nullptr);
                ZeroTile(next);
                release_tile(next, next.words != nullptr);
            }
        }
}

// rect limits only the rendering, while the drying covers m_WetBounds. The order matters:
// rendering needs the oil that DryOil wipes, and DryOil needs m_Layer, so the temporary layer is
// disposed of after both.
void LBM_Watercolor::FinalizeOil(const Rect* rect, bool select) {
    if (m_Layer == nullptr || m_LayerChangeInProgress) return;
    RenderOilTiles(rect);
    DryOil(m_WetBounds);
    m_IsDry = true;
    DisposeTempWCLayer(select);
    m_WetData.ResetTouchedTileFlags();
}
