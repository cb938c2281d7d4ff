// Lifting a picture into wet oil and letting go of it: the owner's pixels
// become the lattice's oil colour under a temporary watercolour layer, the
// temporary layer is removed again (undo entries forget it), and after undo
// or redo swapped the lattice's tiles the engine finds its wet tiles again.
#include <algorithm>
#include <bit>

#include "brush/engine/chosen_brush.h"
#include "picture/canvas.h"
#include "picture/layers_neighbour.h"
#include "picture/picture_create.h"
#include "picture/tile_store.h"
#include "picture/undo_entry.h"
#include "script/stroke_target.h"
#include "utility/queues.h"
#include "wet/lattice_engine.h"
#include "wet/lattice_tiles.h"
#include "wet/water_color_layer.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Brush = Zantiq::Orvella::Brush;
namespace Utility = Zantiq::Orvella::Utility;

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace {

// x + 0.5 truncated and limited to 0..65535, in single precision.
uint32_t Round16(float x) {
    const float s = x + 0.5f;
    if (!(s > 0.0f)) return 0;
    return s >= 65535.0f ? 65535u : uint32_t(s);
}

// Every entry of one stack that refers to `gone` forgets it, the members of
// groups too: an entry left pointing at the disposed layer would be undone
// into freed memory. (Walking only from the newest entry to the first group,
// or a group's members to the first of another layer, would leave such
// entries behind whenever the layer's steps and others' interleave.)
void ForgetLayerIn(Utility::queue* stack, const Picture::picture* gone) {
    if (stack == nullptr || stack->next == nullptr || emptyqueue(stack)) return;
    for (Utility::queue* q = stack->next; q != nullptr && q != stack; q = q->next) {
        Picture::base_undo_stack_entry* e = Picture::base_undo_stack_entry::FromLink(q);
        if (e->is_group) {
            ForgetLayerIn(&static_cast<Picture::group_undo_stack_entry*>(e)->members, gone);
            continue;
        }
        auto* entry = static_cast<Picture::undo_stack_entry*>(e);
        if (entry->target == gone) entry->target = nullptr;
    }
}

} // namespace

void LBM_Watercolor::PreCreateOilLayer() { m_LayerChangeInProgress = true; }

void LBM_Watercolor::PostCreateOilLayer() { m_LayerChangeInProgress = false; }

void LBM_Watercolor::LiftOwnerToOil(water_color_layer* layer, Picture::picture* owner, bool ownerIsCanvas) {
    if (layer != m_Layer) {
        if (m_OilOwner != nullptr) DisposeTempWCLayer(true);
        if (!m_IsDry) DryAllDatabases();
        m_IsDry = true;
        if (layer != nullptr) m_Layer = layer;
        m_NewOilLayer = true;
    }
    m_IsOil = true;
    m_OilOwner = owner;
    m_OilOwnerIsCanvas = ownerIsCanvas;
    if (owner == nullptr || !owner->pixel_db.valid() || !m_DatabasesCreated) return;
    RIP::IPictureDatabase* pixels = owner->pixel_db.get();
    const int across = tile_store::tiles_across(pixels), down = tile_store::tiles_down(pixels);
    for (int row = 0; row < down; ++row)
        for (int column = 0; column < across; ++column) {
            HeldTile source = hold_tile(pixels, column, row, nullptr, Access::read);
            HeldTile colour[2] = {hold_tile(m_OilColor->plane(0), column, row, nullptr),
                                  hold_tile(m_OilColor->plane(1), column, row, nullptr)};
            const bool complete = source.words && colour[0].words && colour[1].words;
            if (complete) {
                const uint32_t* from = source.words;
                uint32_t* plane0 = colour[0].words;
                uint32_t* plane1 = colour[1].words;
#pragma omp parallel for schedule(static)
                for (int y = 0; y < RIP::kTileSize; ++y)
                    for (int x = y * RIP::kTileSize; x < (y + 1) * RIP::kTileSize; ++x) {
                        const uint32_t p = from[x];
                        const uint32_t r = Round16(float(p >> 16 & 255u) * 256.99997f);
                        const uint32_t g = Round16(float(p >> 8 & 255u) * 256.99997f);
                        const uint32_t b = Round16(float(p & 255u) * 256.99997f);
                        const uint32_t amount =
                            ownerIsCanvas ? 65534u
                                          : Round16(std::min(1.0f - float(p >> 24) / 255.0f, 0.99999f) * 65535.0f);
                        plane0[x] = amount << 16 | r;
                        plane1[x] = g << 16 | b;
                    }
            }
            release_tile(source, false);
            release_tile(colour[0], complete);
            release_tile(colour[1], complete);
        }
}

void LBM_Watercolor::DisposeTempWCLayer(bool select) {
    // A layer made between PreCreateOilLayer and PostCreateOilLayer may
    // remove the one before it: the bracket stays in force for the rest of
    // the making, so that nothing finishes the new layer before it is current.
    const bool bracketed = m_LayerChangeInProgress;
    if (m_OilOwner != nullptr) {
        m_LayerChangeInProgress = true;
        water_color_layer* gone = m_Layer;
        Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
        if (c != nullptr && gone != nullptr) {
            ForgetLayerIn(c->get_undo_stack(), gone);
            ForgetLayerIn(c->get_redo_stack(), gone);
        }
        Picture::ILayersModel& model = Registered<Picture::ILayersModel>::get();
        // The current layer never outlives its picture: a temporary layer that
        // is still current hands the selection back to its owner even when
        // the caller keeps the selection.
        const bool current = c != nullptr && gone != nullptr && c->selected_cruiser == gone;
        if (c != nullptr && (select || current)) {
            model.set_floating_picture(c, m_OilOwnerIsCanvas ? nullptr : m_OilOwner, true, false);
            if (c->selected_cruiser == gone) c->selected_cruiser = nullptr;
            set_drawing_buffer(Brush::ChosenBrush::get().start_stroke());
        }
        if (gone != nullptr) {
            model.removeFromLayerView(gone);
            model.DisposeWrapperForCruiser(gone);
            if (gone->link.next != nullptr) {
                Utility::remqueue(&gone->link);
                gone->link.next = gone->link.prev = nullptr;
            }
            m_Layer = nullptr;
            dispose_picture(gone);
            if (c != nullptr) model.layers_changed(c);
        }
        m_Layer = nullptr;
        m_OilOwner = nullptr;
        m_IsOil = false;
    }
    m_LayerChangeInProgress = bracketed;
}

void LBM_Watercolor::UndoTempWCLayer() {
    m_IsDry = true;
    if (m_Layer != nullptr) {
        m_Layer->lattice_unfinalized = 0;
        m_Layer->dry = 1;
        DisposeTempWCLayer(true);
    }
    m_WetData.ResetTouchedTileFlags();
    m_ForceReflow = false;
}

void LBM_Watercolor::UndoOilReset() { UndoLatticeReset(true); }

// After undo or redo exchanged the kept databases, the next-state ones and
// the wet bookkeeping are rebuilt from them: the whole layer counts as wet
// and unfinished, the next states are wiped, the tiles holding water are
// tagged and a flow step is due.
void LBM_Watercolor::UndoLatticeReset(bool oil) {
    m_IsDry = true;
    if (m_Layer != nullptr) {
        m_Layer->lattice_unfinalized = 1;
        m_Layer->dry = 0;
        m_Layer->wet_rect = Rect{0, 0, int16_t(m_Layer->height - 1), int16_t(m_Layer->width - 1)};
    }
    if (m_DatabasesCreated) {
        for (int p = 0; p < LBM_Water::kPlanes; ++p) DryDatabase(m_WaterNext->plane(p));
        if (oil)
            for (int p = 0; p < LBM_Oil::kPlanes; ++p) DryDatabase(m_OilNext->plane(p));
        else
            for (int p = 0; p < LBM_Pigment::kPlanes; ++p) DryDatabase(m_PigmentNext->plane(p));
    }
    TagTilesForReflow();
    m_ForceReflow = true;
}

void LBM_Watercolor::TagTilesForReflow() {
    WetData& w = m_WetData;
    w.ResetWetTileFlags();
    std::fill(w.m_FlowedTileFlags.begin(), w.m_FlowedTileFlags.end(), 0);
    w.ResetTouchedTileFlags();
    water_color_layer* L = m_Layer;
    if (L == nullptr || !m_DatabasesCreated) return;
    const Rect area{int16_t(L->bounds.top - L->v), int16_t(L->bounds.left - L->h), int16_t(L->bounds.bottom - L->v),
                    int16_t(L->bounds.right - L->h)};
    int c0, c1, r0, r1;
    lattice_tile_range(L->image(), area, c0, c1, r0, r1);
    const int columns = tile_store::tiles_across(L->image());
    for (int row = r0; row <= r1; ++row)
        for (int column = c0; column <= c1; ++column) {
            const int index = row * columns + column;
            if (index < 0 || index >= WetData::kMaxTiles) continue;
            HeldTile water = hold_tile(L->water(), column, row, nullptr, Access::read);
            HeldTile rest = hold_tile(m_Water->plane(0), column, row, nullptr, Access::read);
            if (water.words && rest.words) {
                const uint32_t* layer_water = water.words;
                const uint32_t* lattice = rest.words;
                bool wet = false;
#pragma omp parallel for schedule(static) reduction(|| : wet)
                for (int y = 0; y < RIP::kTileSize; ++y)
                    for (int x = y * RIP::kTileSize; x < (y + 1) * RIP::kTileSize; ++x)
                        if (layer_water[x] != 0 || (lattice[x] >> 20 & 1023u) != 0) {
                            wet = true;
                            break;
                        }
                if (wet) w.m_TouchedTileFlags[size_t(index)] = 1;
            }
            release_tile(water, false);
            release_tile(rest, false);
        }
}
