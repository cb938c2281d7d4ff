// The lattice engine's state: its construction, its tile databases for the
// canvas size, the wet-area bookkeeping and the grain planes.
#include "wet/lattice_engine.h"

#include <algorithm>
#include <cmath>

#include "brush/engine/chosen_brush.h"
#include "brush/engine/engine_context.h"
#include "picture/tile_store.h"
#include "resources/alerts.h"
#include "wet/lattice_grain.h"
#include "wet/water_color_layer.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Brush = Zantiq::Orvella::Brush;
namespace BrushDef = Zantiq::Orvella::BrushDef;
namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace {

constexpr short kLatticeNoMemoryAlert = 11;
constexpr WetSpan kEmptyTileSpan = {241, -1, false};

} // namespace

// ---------------------------------------------------------------- brush tests

bool is_lattice_watercolor_brush(const BrushDef::BrushDefinition& b) {
    const int32_t d = b.dab_type;
    const bool dab = d <= 5 || (d >= 26 && d <= 29) || (d >= 44 && d <= 46) || d == 48 || d == 49 ||
                     d == 50 || d == 52;
    return dab && b.pen_type >= 25 && b.pen_type <= 29;
}

// Pen type 30 lies outside the watercolor range 25..29, so no brush passes both tests. The dab
// types are the watercolor ones without 26..29 and 44..46.
bool is_lattice_oil_brush(const BrushDef::BrushDefinition& b) {
    const int32_t d = b.dab_type;
    const bool dab = d <= 5 || d == 48 || d == 49 || d == 50 || d == 52;
    return dab && b.pen_type == 30;
}

// ---------------------------------------------------------------- WetData

WetData::WetData()
    : m_GlobalSpansA(kMaxRows, WetSpan{0, 0, false}), m_GlobalSpansB(kMaxRows, WetSpan{0, 0, false}),
      m_GlobalSpansSrc(m_GlobalSpansB.data()), m_GlobalSpansDst(m_GlobalSpansA.data()),
      m_WetTileFlags(kMaxTiles, 0), m_TouchedTileFlags(kMaxTiles, 0), m_FlowedTileFlags(kMaxTiles, 0) {
    ResetTileSpans();
}

void WetData::ResetTileSpans() { std::fill(std::begin(m_TileSpans), std::end(m_TileSpans), kEmptyTileSpan); }

void WetData::ResetGlobalSpans() {
    std::fill(m_GlobalSpansA.begin(), m_GlobalSpansA.end(), WetSpan{0, 0, false});
    std::fill(m_GlobalSpansB.begin(), m_GlobalSpansB.end(), WetSpan{0, 0, false});
}

void WetData::ResetGlobalSpansDst() { std::fill_n(m_GlobalSpansDst, kMaxRows, WetSpan{0, 0, false}); }

void WetData::ResetWetTileFlags() {
    std::fill(m_WetTileFlags.begin(), m_WetTileFlags.end(), 0);
    std::fill(m_FlowedTileFlags.begin(), m_FlowedTileFlags.end(), 0);
}

void WetData::ResetTouchedTileFlags() { std::fill(m_TouchedTileFlags.begin(), m_TouchedTileFlags.end(), 0); }

// Only the pointers change places, so the new destination still holds the old source rows.
// ResetGlobalSpansDst has to clear them before Update gathers a new pass, or the old spans would
// be merged in.
void WetData::SwapGlobalSpans() { std::swap(m_GlobalSpansSrc, m_GlobalSpansDst); }

// Merges one tile's 240 row spans into the wet bounds and the destination's global rows. Columns
// are shifted by the tile's corner: span 10..20 in a tile whose left is 240 becomes 250..260. The
// bounds are inclusive, with bottom the last wet row itself, and they only grow, so the caller
// must start them at values that min and max can widen.
void WetData::Update(Rect& bounds, Rect tileRect, int tileIndex) {
    bool any = false;
    for (int k = 0; k < 240; ++k) {
        const WetSpan& s = m_TileSpans[k];
        if (!s.wet) continue;
        const int r = tileRect.top + k;
        if (r < 0 || r >= kMaxRows) continue;
        any = true;
        const int f = tileRect.left + s.first, l = tileRect.left + s.last;
        bounds.top = int16_t(std::min<int>(bounds.top, r));
        bounds.bottom = int16_t(std::max<int>(bounds.bottom, r));
        bounds.left = int16_t(std::min<int>(bounds.left, f));
        bounds.right = int16_t(std::max<int>(bounds.right, l));
        WetSpan& d = m_GlobalSpansDst[r];
        // A row not yet wet holds 0..0 as filler, so it is overwritten; merging with it would
        // stretch the span to column 0.
        if (d.wet) {
            d.first = std::min(d.first, f);
            d.last = std::max(d.last, l);
        } else {
            d.first = f;
            d.last = l;
        }
        d.wet = true;
    }
    if (tileIndex < 0 || tileIndex >= kMaxTiles) return;
    // Wet and touched follow this call's result, so a tile without wet rows gets both cleared,
    // while flowed is set either way.
    m_WetTileFlags[tileIndex] = any;
    m_TouchedTileFlags[tileIndex] = any;
    m_FlowedTileFlags[tileIndex] = 1;
}

// ---------------------------------------------------------------- holders

template <int N>
bool LBM_Holder<N>::CreateDatabases(int width, int height, const RIP::tile_data_type (&types)[N]) {
    bool made = true;
    // The call stands before && made so that the remaining planes are still tried after one fails.
    for (int i = 0; i < N; ++i)
        made = LBM_Watercolor::CreateDatabase(m_Planes[i], width, height, types[i], false) && made;
    return made;
}

template <int N>
void LBM_Holder<N>::DryDatabases() {
    for (Picture::picture_database& db : m_Planes) LBM_Watercolor::DryDatabase(db.get());
}

template <int N>
void LBM_Holder<N>::DisposeDatabases() {
    for (Picture::picture_database& db : m_Planes) db.release();
}

// The template bodies live in this source file, so a holder with another plane count needs its own
// instantiation here to link.
template class LBM_Holder<2>;
template class LBM_Holder<3>;

// ---------------------------------------------------------------- the engine

LBM_Watercolor* LBM_Watercolor::instance() {
    static LBM_Watercolor engine;
    return &engine;
}

// Index i means the same direction in the weights and in m_DirX and m_DirY: 0 is rest, 1 to 4 the
// axis neighbours, 5 to 8 the diagonals. Each weight set sums to 1, as 4/9 + 4/9 + 4/36 and 1/3 +
// 4/6, so one weight or the order cannot be changed alone.
LBM_Watercolor::LBM_Watercolor()
    : m_WeightD2Q9{4.0f / 9, 1.0f / 9, 1.0f / 9, 1.0f / 9, 1.0f / 9, 1.0f / 36, 1.0f / 36, 1.0f / 36, 1.0f / 36},
      m_WeightD2Q5{1.0f / 3, 1.0f / 6, 1.0f / 6, 1.0f / 6, 1.0f / 6}, m_DirX{0, 1, 0, -1, 0, 1, -1, -1, 1},
      m_DirY{0, 0, 1, 0, -1, 1, 1, -1, -1}, m_EmptyTile(size_t(RIP::kTileWords), 0u) {
    BuildGrainLUT(0.5f);
    BuildFlowLUT();
    BuildViscosityLUT(0.18f);
    BuildAbsorptionLUT(0.25f);
    BuildPigmentWeightLUT(0.95f);
    BuildPickupLUT(0.1f);
    // The engine is built on its first use, wherever that is: its wind starts
    // from the brush the program has chosen then. Every pass takes the wind
    // of the brush it runs for.
    ComputeWindVectors(Brush::ChosenBrush::get().definition());
}

// Databases still held at exit are not released: the raster store they lived
// in may be gone already (shut-down releases them before it goes).
LBM_Watercolor::~LBM_Watercolor() {
    // With its share pointer dropped, a database has nothing left to release when it is destroyed.
    // A database added to the engine has to be forgotten here as well.
    auto forget = [](Picture::picture_database& db) { db.share = nullptr; };
    for (LBM_Water* h : {&m_WaterA, &m_WaterB})
        for (Picture::picture_database& db : h->m_Planes) forget(db);
    for (LBM_Pigment* h : {&m_PigmentA, &m_PigmentB, &m_PigmentDepositStore})
        for (Picture::picture_database& db : h->m_Planes) forget(db);
    for (LBM_Oil* h : {&m_OilA, &m_OilB, &m_OilColorStore})
        for (Picture::picture_database& db : h->m_Planes) forget(db);
    forget(m_PaperGrain);
    forget(m_FlowGrain);
}

bool LBM_Watercolor::CreateDatabase(Picture::picture_database& db, int width, int height, RIP::tile_data_type type,
                                    bool preload) {
    // A valid database is kept without comparing its size or type, so a change of size must go
    // through DisposeDatabases first, as IsReady does.
    if (db.get() != nullptr && db.valid()) return true;
    Picture::picture_database::new_database(db, nullptr, short(width), short(height), 0u, type, false, 0.0, 0.0);
    if (!db.valid()) {
        db.release();
        stop_alert(kLatticeNoMemoryAlert);
        return false;
    }
    if (preload) {
        const int across = tile_store::tiles_across(db.get()), down = tile_store::tiles_down(db.get());
        for (int r = 0; r < down; ++r)
            for (int c = 0; c < across; ++c) tile_store::load_tile(db.get(), c, r);
    }
    return true;
}

// Builds the whole set or none of it. The && chain stops at the first failure, and
// DisposeDatabases then frees what was made and sets the size back to 0. The size is stored first
// because UpdateGrainData reads it at the end; m_DatabasesCreated is left to IsReady.
bool LBM_Watercolor::CreateDatabases(int width, int height) {
    m_Width = width;
    m_Height = height;
    static constexpr RIP::tile_data_type kWater[3] = {RIP::tile_data_pixels, RIP::tile_data_pixels, RIP::tile_data_pixels};
    static constexpr RIP::tile_data_type kPigment[2] = {RIP::tile_data_pixels, RIP::tile_data_float};
    static constexpr RIP::tile_data_type kOil[2] = {RIP::tile_data_pixels, RIP::tile_data_pixels};
    const bool made = m_WaterA.CreateDatabases(width, height, kWater) &&
                      m_WaterB.CreateDatabases(width, height, kWater) &&
                      m_PigmentA.CreateDatabases(width, height, kPigment) &&
                      m_PigmentB.CreateDatabases(width, height, kPigment) &&
                      m_PigmentDepositStore.CreateDatabases(width, height, kPigment) &&
                      m_OilA.CreateDatabases(width, height, kOil) &&
                      m_OilB.CreateDatabases(width, height, kOil) &&
                      m_OilColorStore.CreateDatabases(width, height, kOil) &&
                      CreateDatabase(m_PaperGrain, width, height, RIP::tile_data_int32, false) &&
                      CreateDatabase(m_FlowGrain, width, height, RIP::tile_data_int32, false);
    if (!made) {
        DisposeDatabases();
        return false;
    }
    // A fresh set starts with the current state in the first store.
    m_Water = &m_WaterA;
    m_WaterNext = &m_WaterB;
    m_Pigment = &m_PigmentA;
    m_PigmentNext = &m_PigmentB;
    m_Oil = &m_OilA;
    m_OilNext = &m_OilB;
    UpdateGrainData();
    return true;
}

// The zero size keeps UpdateGrainData away from the released planes, and the cleared flag makes
// the next IsReady build a new set. Paint still in the lattice is lost, so it has to be folded
// beforehand.
void LBM_Watercolor::DisposeDatabases() {
    for (LBM_Water* h : {&m_WaterA, &m_WaterB}) h->DisposeDatabases();
    for (LBM_Pigment* h : {&m_PigmentA, &m_PigmentB, &m_PigmentDepositStore}) h->DisposeDatabases();
    for (LBM_Oil* h : {&m_OilA, &m_OilB, &m_OilColorStore}) h->DisposeDatabases();
    m_PaperGrain.release();
    m_FlowGrain.release();
    m_Width = m_Height = 0;
    m_DatabasesCreated = false;
}

// Reuses the planes when the size has not changed; clear then discards unfinished paint, in the
// layer's planes too, without folding it. Tile counts round up: a width of 241 needs (241 + 239) /
// 240 = 2 tiles across.
bool LBM_Watercolor::IsReady(int width, int height, bool clear) {
    if (width == m_Width && height == m_Height && m_DatabasesCreated) {
        if (clear) DryAllDatabases();
        return true;
    }
    // The old set goes before the new size is checked, so a refused size leaves the engine without
    // databases.
    if (m_DatabasesCreated) DisposeDatabases();
    // Sizes the wet-area arrays cannot follow are refused.
    if (width < 1 || height < 1 || height > WetData::kMaxRows ||
        ((width + 239) / 240) * ((height + 239) / 240) > WetData::kMaxTiles)
        return false;
    if (!CreateDatabases(width, height)) return false;
    m_DatabasesCreated = true;
    m_IsDry = true;
    return true;
}

// A layer other than the current one changes nothing. The lattice keeps its contents, and with
// m_Layer null a later Finalize empties or disposes of them without folding.
void LBM_Watercolor::UnlinkWCLayer(water_color_layer* layer) {
    if (layer == nullptr || layer != m_Layer) return;
    m_Layer = nullptr;
    // Wet oil lives on its temporary layer: with the layer gone (its
    // document closed) the owner is not kept either, so that nothing later
    // renders into a picture that may be gone too.
    if (m_IsOil) {
        m_IsOil = false;
        m_OilOwner = nullptr;
    }
}

// Keeps the grain fixed to the canvas when the layer moves. Refilling rewrites two whole planes,
// so an unchanged origin returns early. Without databases the origin is only stored, and
// CreateDatabases samples with it later.
void LBM_Watercolor::FollowLayerOrigin(const water_color_layer* layer) {
    if (layer == nullptr || (layer->h == m_GrainOrigin.h && layer->v == m_GrainOrigin.v)) return;
    m_GrainOrigin = Point{layer->v, layer->h};
    if (m_DatabasesCreated) UpdateGrainData();
}

// Grows the target's bounds to take in rect, which is relative to the layer's origin, then clips
// them to the layer. With h 100, bounds.left 150 becomes 50; a rect.left of -10 takes it to -10,
// the clip to 0, and 100 is stored.
void LBM_Watercolor::UpdateLayerBounds(Picture::layer* target, const Rect* rect) {
    if (target == nullptr || rect == nullptr) return;
    const int ox = target->h, oy = target->v;
    Rect b = target->bounds;
    int top = b.top - oy, left = b.left - ox, bottom = b.bottom - oy, right = b.right - ox;
    if (rect->bottom > rect->top && rect->right > rect->left) {
        // Empty bounds are replaced, because a union with them would pull in a position that
        // covers nothing.
        if (bottom <= top || right <= left) {
            top = rect->top, left = rect->left, bottom = rect->bottom, right = rect->right;
        } else {
            top = std::min<int>(top, rect->top);
            left = std::min<int>(left, rect->left);
            bottom = std::max<int>(bottom, rect->bottom);
            right = std::max<int>(right, rect->right);
        }
    }
    top = std::max(top, 0);
    left = std::max(left, 0);
    bottom = std::min<int>(bottom, target->height);
    right = std::min<int>(right, target->width);
    target->bounds = Rect{int16_t(top + oy), int16_t(left + ox), int16_t(bottom + oy), int16_t(right + ox)};
}

// Rows are sampled at y + v from column h: with v 30, plane row 0 reads grain row 30. A width
// below 1 means there are no planes to fill.
void LBM_Watercolor::UpdateGrainData() {
    if (m_Width < 1) return;
    ILatticeGrain& grain = LatticeGrain::get();
    std::vector<uint8_t> bytes(static_cast<size_t>(m_Width));
    std::vector<uint32_t> ints(static_cast<size_t>(m_Width));
    const int h = m_GrainOrigin.h, v = m_GrainOrigin.v;
    auto fill = [&](RIP::IPictureDatabase* db, bool flow) {
        if (db == nullptr) return;
        for (int y = 0; y < m_Height; ++y) {
            if (flow)
                grain.flow_grain(y + v, h, m_Width, bytes.data());
            else
                grain.paper_grain(y + v, h, m_Width, bytes.data());
            std::copy(bytes.begin(), bytes.end(), ints.begin());
            // A failed row ends this plane only; the other one is still filled.
            if (!tile_store::put_row(db, y, 0, m_Width, ints.data())) return;
        }
    };
    // Without a flow map this plane receives the paper grain, sampled just as for m_PaperGrain.
    fill(m_FlowGrain.get(), grain.use_flow_map());
    fill(m_PaperGrain.get(), false);
}
