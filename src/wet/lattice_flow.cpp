// The flow step: passes over the tiles that need them, the wet-area tracking
// between passes, and the test that ends a run when the water has settled.
#include <algorithm>
#include <cmath>
#include <ctime>

#include "brushdef/brush_definition.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "picture/undo_entry.h"
#include "platform/classic/quickdraw.h"
#include "wet/lattice_engine.h"
#include "wet/lattice_settings.h"
#include "wet/lattice_tiles.h"
#include "wet/water_color_layer.h"

namespace BrushDef = Zantiq::Orvella::BrushDef;
namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace {


} // namespace

bool lattice_diffusion_paused() { return Zantiq::Orvella::Wet::LBM_WatercolorUI::PauseDiffusion().getValue(); }

bool LBM_Watercolor::IsWaterStabilized(float level) {
    if (level < 0.125f && std::fabs(level - m_LastWaterTotal) < 0.01f) {
        ++m_StableCount;
        return m_StableCount > 1;
    }
    m_LastWaterTotal = level;
    m_StableCount = 0;
    return false;
}

void LBM_Watercolor::StartTime() {
    m_FlowSeconds = 0.0f;
    m_StartClock = int64_t(clock());
}

// The run's times are kept for the settings panel's trace; nothing is printed.
void LBM_Watercolor::EndTime() {}

bool LBM_Watercolor::IsAnimating() const { return !m_IsDry && !lattice_diffusion_paused(); }

bool LBM_Watercolor::DoesTileNeedProcessing(const BrushDef::BrushDefinition& brush, int tileIndex, int rowStart, int columns, int rows, int,
                                            int, bool includeTouched) {
    return TileNeed(brush, tileIndex, rowStart, columns, rows, includeTouched, nullptr) == 1;
}

int LBM_Watercolor::TileNeed(const BrushDef::BrushDefinition& brush, int tileIndex, int rowStart, int columns, int rows, bool includeTouched,
                             const std::vector<int>* pending) {
    const WetData& w = m_WetData;
    auto marked = [&](int i) {
        if (i < 0 || i >= WetData::kMaxTiles) return false;
        return w.m_WetTileFlags[i] != 0 || (includeTouched && w.m_TouchedTileFlags[i] != 0);
    };
    if (marked(tileIndex)) return 1;
    if (!brush.delayed_diffuse) {
        Picture::undo_stack_entry* entry = lattice_undo_entry(m_Layer);
        const lattice_saved s = lattice_saved_of(entry);
        if (entry == nullptr || !s.image || !s.water || !s.paper_dye || !s.sus_dye) return 1;
        const int column = tileIndex - rowStart, row = rowStart / std::max(columns, 1);
        for (RIP::IPictureDatabase* db : {s.image, s.water, s.paper_dye, s.sus_dye})
            if (tile_store::cell_saved(db, column, row)) return 1;
    }
    const bool right = tileIndex + 1 < rowStart + columns, left = tileIndex - 1 >= rowStart;
    const bool up = tileIndex - columns >= 0, down = tileIndex + columns < columns * rows;
    const struct {
        bool present;
        int index;
    } neighbours[8] = {{right, tileIndex + 1},
                       {up, tileIndex - columns},
                       {left, tileIndex - 1},
                       {down, tileIndex + columns},
                       {up && right, tileIndex - columns + 1},
                       {up && left, tileIndex - columns - 1},
                       {down && left, tileIndex + columns - 1},
                       {down && right, tileIndex + columns + 1}};
    // A neighbour whose flags this pass has not merged yet leaves the answer
    // open unless another neighbour settles it.
    bool open = false;
    for (const auto& n : neighbours) {
        if (!n.present) continue;
        if (pending && std::find(pending->begin(), pending->end(), n.index) != pending->end()) {
            open = true;
            continue;
        }
        if (marked(n.index)) return 1;
    }
    return open ? -1 : 0;
}

bool LBM_Watercolor::BeginPass() {
    const bool first = m_IsDry;
    if (first) {
        m_WetData.ResetGlobalSpans();
        m_WetData.ResetWetTileFlags();
        m_WetBounds = m_Layer->wet_rect;
        m_StableCount = 0;
        m_LastWaterTotal = -1.0f;
        StartTime();
    } else {
        m_WetData.SwapGlobalSpans();
        m_WetData.ResetGlobalSpansDst();
    }
    return first;
}

bool LBM_Watercolor::FlowWCTiles_D2Q9(const BrushDef::BrushDefinition& brush, Rect* rect) { return FlowWCPass(brush, rect, true); }

bool LBM_Watercolor::FlowWCTiles_D2Q5(const BrushDef::BrushDefinition& brush, Rect* rect) { return FlowWCPass(brush, rect, false); }

bool LBM_Watercolor::FlowWCPass(const BrushDef::BrushDefinition& brush, Rect* rect, bool nine) {
    water_color_layer* L = m_Layer;
    Picture::undo_stack_entry* entry = lattice_undo_entry(L);
    if (entry == nullptr) return true;
    // Every change a pass makes belongs to the layer's open step, also after
    // the stroke that opened it has ended; tiles are copied once.
    const bool record = true;
    UpdateParameters(brush);
    const bool first_pass = BeginPass();
    // A run going on over five velocities drops the diagonal populations:
    // the five-velocity pass leaves the third plane alone, and the
    // nine-velocity pass must not find old ones there later.
    if (!first_pass && m_LastPassNine && !nine) {
        DryDatabase(m_Water->plane(2));
        DryDatabase(m_WaterNext->plane(2));
    }
    m_LastPassNine = nine;
    m_PassClock = int64_t(clock());
    AddDryBorder(1);
    const Rect grown = L->wet_rect;
    if (rect) *rect = grown;
    m_WetBounds = UnitedNonEmptyRects(m_WetBounds, grown);
    Rect bounds{int16_t(grown.bottom + 1), int16_t(grown.right + 1), int16_t(grown.top - 1),
                int16_t(grown.left - 1)};

    const int columns = tile_store::tiles_across(L->image()), rows = tile_store::tiles_down(L->image());
    const int c0 = std::max(0, grown.left / RIP::kTileSize), c1 = std::min(columns - 1, grown.right / RIP::kTileSize);
    const int r0 = std::max(0, grown.top / RIP::kTileSize), r1 = std::min(rows - 1, grown.bottom / RIP::kTileSize);
    const bool span_mode = !first_pass && L->lattice_unfinalized == 0;
    float max_density = -1.0f;
    m_LockedNeighborTiles.clear();
    if (grown.left <= grown.right && grown.top <= grown.bottom) {
        if (nine)
            FlowTiles_D2Q9(brush, c0, c1, r0, r1, columns, rows, grown, entry, record, span_mode, bounds, max_density);
        else
            FlowTiles_D2Q5(brush, c0, c1, r0, r1, columns, rows, grown, entry, record, span_mode, bounds, max_density);
    }
    std::swap(m_Water, m_WaterNext);
    std::swap(m_Pigment, m_PigmentNext);
    ++m_PassCount;

    L->wet_rect = bounds;
    const bool settled = IsWaterStabilized(max_density);
    m_IsDry = false;
    if (RectIsEmpty(bounds) || settled) {
        m_IsDry = true;
        EndTime();
        if (settled)
            FinalizePigment(&m_WetBounds);
        else
            DryPigment(m_WetBounds);
        m_WetData.ResetTouchedTileFlags();
        L->dry = 1;
    }
    L->lattice_unfinalized = 0;
    m_FlowSeconds += float(double(clock() - m_PassClock) / 1000000.0);
    return m_IsDry;
}

bool LBM_Watercolor::RebindLayer(water_color_layer* layer) {
    if (layer == m_Layer) return true;
    if (!m_IsDry) DryAllDatabases();
    m_IsDry = true;
    if (layer != nullptr) m_Layer = layer;
    if (!m_IsOil) return true;
    m_IsOil = false;
    m_OilOwner = nullptr;
    if (m_Layer) m_Layer->dry = 1;
    return false;
}

bool LBM_Watercolor::DoFlow(const BrushDef::BrushDefinition& brush, water_color_layer* layer, Rect* rect, bool finishOil) {
    if (!RebindLayer(layer) || layer == nullptr) return false;
    FollowLayerOrigin(layer);
    if (lattice_diffusion_paused()) {
        if (rect) *rect = layer->wet_rect;
        return true;
    }
    // The step's budget is counted in passes, one pass to a tick, so that the
    // same strokes and ticks give the same paint on any machine.
    const int budget = int(brush.animation_step);
    Rect result{0, 0, 0, 0};
    bool over = false;
    for (int ticks = 1;; ++ticks) {
        Rect pass{0, 0, 0, 0};
        // Oil or water; the brush's accurate diffusion flows on nine
        // velocities, else on five.
        if (m_IsOil)
            over = brush.diffuse_accurate ? FlowOilTiles_D2Q9(brush, &pass) : FlowOilTiles_D2Q5(brush, &pass);
        else
            over = brush.diffuse_accurate ? FlowWCTiles_D2Q9(brush, &pass) : FlowWCTiles_D2Q5(brush, &pass);
        result = ticks == 1 ? pass : UnitedNonEmptyRects(result, pass);
        if (budget <= 0 || over) break;
        if (brush.delayed_diffuse ? ticks > budget : ticks >= budget) break;
    }
    if (rect) *rect = result;
    m_ForceReflow = false;
    layer->flow_type = over ? kFlowNone : (m_IsOil ? kFlowLatticeOil : kFlowLatticeWatercolor);
    // Oil that has come to rest is rendered into its owner and the
    // temporary layer goes.
    if (m_IsOil && over && m_Layer != nullptr && m_Layer->dry && finishOil) {
        if (!m_LayerChangeInProgress) {
            RenderOilTiles(&result);
            DryOil(m_WetBounds);
            m_IsDry = true;
            DisposeTempWCLayer(true);
            m_WetData.ResetTouchedTileFlags();
        }
        return false;
    }
    return true;
}

void LBM_Watercolor::UndoWCReset() {
    // The exchanged water planes may hold diagonal populations.
    m_LastPassNine = true;
    UndoLatticeReset(false);
}
