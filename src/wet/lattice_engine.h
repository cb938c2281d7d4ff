// The lattice watercolour engine: one process-wide object holding the water,
// pigment and oil tile databases of the canvas the current watercolour layer
// lives on, the coefficients and tables derived from the brush a pass runs
// for (its callers hand it), the wet-area bookkeeping, and the flow, render,
// dry and finalise passes that run over them. Every database is a raster-store database of the layer's size, so
// one layer pixel is one lattice cell.
#pragma once

#include <cstdint>
#include <vector>

#include "brushdef/brushdef_forward.h"
#include "picture/database_handle.h"
#include "picture/picture_forward.h"
#include "platform/classic/mac_types.h"
#include "rip/rip_forward.h"

class water_color_layer;

// A packed word of three 10-bit values: A in bits 20-29, B in 10-19, C in 0-9.
struct dyePixel {
    uint32_t value = 0;
    // Stores the three values, each clamped to 1023.
    static uint32_t StoreLimit(uint32_t a, uint32_t b, uint32_t c) {
        if (a > 1023) a = 1023;
        if (b > 1023) b = 1023;
        if (c > 1023) c = 1023;
        return a << 20 | b << 10 | c;
    }
};

// The scale of a 10-bit lattice value, and of a 16-bit pigment half.
constexpr float kTenBitScale = 0.0009775171f;
constexpr float kHalfScale = 1.5259e-5f;

// Rounded, clamped stores of a value into a 10-bit field and a 16-bit half.
inline uint32_t store10(float v) {
    const float s = v * 1023.0f + 0.5f;
    if (!(s > 0.0f)) return 0;
    return s >= 1023.0f ? 1023u : uint32_t(s);
}
inline uint32_t store16(float v) {
    const float s = v * 65535.0f + 0.5f;
    if (!(s > 0.0f)) return 0;
    return s >= 65535.0f ? 65535u : uint32_t(s);
}

// A run of wet cells in one row: first and last column, and whether any.
struct WetSpan {
    int32_t first;
    int32_t last;
    bool wet;
};

// Which parts of the canvas held water after the last pass.
struct WetData {
    static constexpr int kMaxRows = 16384;
    static constexpr int kMaxTiles = 5000;

    WetData();
    // Merges the tile spans of a processed tile into the destination spans
    // and `bounds` (inclusive), and sets the tile's flags.
    void Update(Rect& bounds, Rect tileRect, int tileIndex);
    void ResetTileSpans();
    void ResetGlobalSpans();
    void ResetGlobalSpansDst();
    void ResetWetTileFlags();
    void ResetTouchedTileFlags();
    void SwapGlobalSpans();

    WetSpan m_TileSpans[240];
    std::vector<WetSpan> m_GlobalSpansA;
    std::vector<WetSpan> m_GlobalSpansB;
    WetSpan* m_GlobalSpansSrc;
    WetSpan* m_GlobalSpansDst;
    std::vector<uint8_t> m_WetTileFlags;
    std::vector<uint8_t> m_TouchedTileFlags;
    std::vector<uint8_t> m_FlowedTileFlags;
};

// A fixed set of lattice planes, all of one canvas size.
template <int kPlaneCount>
class LBM_Holder {
public:
    static constexpr int kPlanes = kPlaneCount;
    // Makes the planes that do not exist yet; false (after alert 11) when one
    // cannot be made.
    bool CreateDatabases(int width, int height, const Zantiq::Orvella::RIP::tile_data_type (&types)[kPlaneCount]);
    // Every tile of every plane set to 0.
    void DryDatabases();
    void DisposeDatabases();
    Zantiq::Orvella::RIP::IPictureDatabase* plane(int i) const { return m_Planes[i].get(); }
    Zantiq::Orvella::Picture::picture_database m_Planes[kPlaneCount];
};
using LBM_Water = LBM_Holder<3>;
using LBM_Pigment = LBM_Holder<2>;
using LBM_Oil = LBM_Holder<2>;

// One tile of a database held for a pass: loaded, marked in use and, when
// asked, saved into an undo database before its first change.
struct HeldTile {
    Zantiq::Orvella::RIP::ITile* tile = nullptr;
    uint32_t* words = nullptr;
};

class LBM_Watercolor {
public:
    static LBM_Watercolor* instance();

    LBM_Watercolor();
    ~LBM_Watercolor();
    LBM_Watercolor(const LBM_Watercolor&) = delete;
    LBM_Watercolor& operator=(const LBM_Watercolor&) = delete;

    // ---- databases
    bool IsReady(int width, int height, bool clear);
    bool ValidateDatabases(int width, int height, bool clear) { return IsReady(width, height, clear); }
    bool CreateDatabases(int width, int height);
    static bool CreateDatabase(Zantiq::Orvella::Picture::picture_database& db, int width, int height, Zantiq::Orvella::RIP::tile_data_type type,
                               bool preload);
    void DisposeDatabases();
    bool DatabasesAreCreated() const { return m_DatabasesCreated; }
    void AssignWCLayer(water_color_layer* layer) {
        if (layer != nullptr) m_Layer = layer;
    }
    // Forgets the layer when it is the engine's (the layer is going away).
    void UnlinkWCLayer(water_color_layer* layer);
    static void UpdateLayerBounds(Zantiq::Orvella::Picture::layer* target, const Rect* rect);
    // Fills the grain planes from the document's grain under a layer whose
    // origin is m_GrainOrigin.
    void UpdateGrainData();
    // Refills the grain planes when `layer` lies elsewhere in the document
    // than the layer they were filled for, so that the paper under a cell is
    // the paper under its pixel.
    void FollowLayerOrigin(const water_color_layer* layer);

    // ---- parameters and tables
    // The coefficients and the wind taken from `brush`, the brush the pass
    // runs for; the wind cosines are figured again only when its direction
    // has really changed.
    void UpdateParameters(const Zantiq::Orvella::BrushDef::BrushDefinition& brush);
    // The wind angle and its eight cosines from `brush`'s diffuse direction.
    void ComputeWindVectors(const Zantiq::Orvella::BrushDef::BrushDefinition& brush);
    void BuildGrainLUT(float roughness);
    void BuildFlowLUT();
    void BuildViscosityLUT(float threshold);
    void BuildAbsorptionLUT(float threshold);
    void BuildPigmentWeightLUT(float threshold);
    void BuildPickupLUT(float threshold);
    void AddDryBorder(int border);
    static void BlendPixels(const float& aAlpha, const float& aC1, const float& aC2, const float& aC3,
                            float& bAlpha, float& bC1, float& bC2, float& bC3);
    // `neighbours` holds eight groups of (weight, c1, c2, c3).
    static void BlendPixelWithNeighbors(float weight, float scale, float& c1, float& c2, float& c3,
                                        const float (&neighbours)[8][4]);

    // ---- flow
    // A flow step of `layer` as `brush` flows it (its accurate diffusion,
    // animation step, delayed diffusion and flow settings).
    bool DoFlow(const Zantiq::Orvella::BrushDef::BrushDefinition& brush, water_color_layer* layer, Rect* rect, bool finishOil);
    bool FlowWCTiles_D2Q9(const Zantiq::Orvella::BrushDef::BrushDefinition& brush, Rect* rect);
    bool FlowWCTiles_D2Q5(const Zantiq::Orvella::BrushDef::BrushDefinition& brush, Rect* rect);
    // One oil pass on the nine- or five-velocity lattice (lattice_oil_d2q9.cpp,
    // lattice_oil_d2q5.cpp); true when the oil has come to rest or did not run.
    bool FlowOilTiles_D2Q9(const Zantiq::Orvella::BrushDef::BrushDefinition& brush, Rect* rect);
    bool FlowOilTiles_D2Q5(const Zantiq::Orvella::BrushDef::BrushDefinition& brush, Rect* rect);
    bool DoesTileNeedProcessing(const Zantiq::Orvella::BrushDef::BrushDefinition& brush, int tileIndex, int rowStart, int columns, int rows, int column,
                                int row, bool includeTouched);
    bool IsWaterStabilized(float level);
    // Opens a water or oil pass: the run's first (the engine dry) starts the
    // wet-area tracking and the settling test afresh, a later one takes last
    // pass's spans as its own; true for the first.
    bool BeginPass();
    void StartTime();
    void EndTime();
    bool IsAnimating() const;
    int GetDelayTicks() const { return 1; }
    bool GetForceReflow() {
        const bool f = m_ForceReflow;
        m_ForceReflow = false;
        return f;
    }
    bool IsNewOilLayer() {
        const bool f = m_NewOilLayer;
        m_NewOilLayer = false;
        return f;
    }

    // Binds the engine to `layer` when it is another one: wet lattice paint
    // of the previous layer is wiped; a wet-oil run ends (false).
    bool RebindLayer(water_color_layer* layer);

    // ---- rendering
    void Render(water_color_layer* layer, const Rect* rect);
    void RenderWCTiles(const Rect* rect);
    // Wet oil over the lifted colour, written into the oil owner's pixels.
    void RenderOilTiles(const Rect* rect);

    // ---- drying and finalising
    static void DryDatabase(Zantiq::Orvella::RIP::IPictureDatabase* db);
    void DryAllDatabases();
    void DryLBMDatabases();
    void DryPigment(const Rect& rect);
    void FinalizePigment(const Rect* rect);
    void FinalizeWatercolor(const Rect* rect);
    void Finalize(bool select, bool dispose);
    // Clears the oil, water and pending planes of the area's tiles.
    void DryOil(const Rect& rect);
    // Renders the oil into its owner, clears it and removes the temporary layer.
    void FinalizeOil(const Rect* rect, bool select);

    // ---- undo hooks
    // After undo or redo exchanged the databases: the wet state is derived
    // again and the next idle tick flows.
    void UndoWCReset();
    void UndoOilReset();
    void UndoLatticeReset(bool oil);
    // Marks the tiles that hold water in the layer or the lattice as touched.
    void TagTilesForReflow();

    // ---- lifting to oil (lattice_oil_lift.cpp)
    // Binds the engine to the temporary layer and turns the owner's pixels
    // into oil colour.
    void LiftOwnerToOil(water_color_layer* layer, Zantiq::Orvella::Picture::picture* owner, bool ownerIsCanvas);
    // Removes the temporary layer (undo entries forget it) and, with
    // `select`, makes the owner current again.
    void DisposeTempWCLayer(bool select);
    // Undo of the stroke that made the temporary layer.
    void UndoTempWCLayer();
    void PreCreateOilLayer();
    void PostCreateOilLayer();

    // ---- constants of the two lattices
    float m_WeightD2Q9[9];
    float m_InvRestWeightD2Q9 = 2.25f;
    float m_WeightD2Q5[5];
    int m_DirX[9];
    int m_DirY[9];
    float m_EqLinear = 3.0f;
    float m_EqQuadratic = 4.5f;
    float m_EqVelocity = 1.5f;

    // ---- coefficients from the brush
    float m_WindStrength = 0.0f;
    float m_WindAngle = 0.0f;
    float m_WindCos[8] = {};
    float m_Relaxation = 0.25f;
    float m_Viscosity = 0.18f;
    float m_PaperRoughness = 0.5f;
    float m_PaperPermeability = 1.0f;
    float m_Evaporation = 0.0725f;
    float m_Absorption = 0.0125f;
    float m_AbsorptionThreshold = 0.25f;
    float m_Granulation = 0.0f;
    float m_FixtureRate = 0.0625f;
    float m_PigmentWeight = 0.95f;
    float m_PickupRate = 0.2f;
    float m_OilBlendRate = 0.75f;
    float m_OilBlendFactor = 0.0f;
    float m_OilFixtureRate = 0.0f;
    float m_GrainLUT[256] = {};
    float m_FlowLUT[256] = {};
    float m_ViscosityLUT[256] = {};
    float m_AbsorptionLUT[256] = {};
    float m_PigmentWeightLUT[256] = {};
    float m_PickupLUT[256] = {};

    // ---- state
    int m_Width = 0;
    int m_Height = 0;
    bool m_DatabasesCreated = false;
    bool m_IsDry = true;
    bool m_ForceReflow = false;
    float m_LastWaterTotal = 0.0f;
    int m_StableCount = 0;
    water_color_layer* m_Layer = nullptr;
    Zantiq::Orvella::Picture::picture* m_OilOwner = nullptr;
    bool m_OilOwnerIsCanvas = true;
    bool m_IsOil = false;
    bool m_LayerChangeInProgress = false;
    bool m_CanFinalize = true;
    bool m_NewOilLayer = false;
    float m_PaperColor[3] = {};
    WetData m_WetData;
    Rect m_WetBounds = {0, 0, 0, 0};
    std::vector<int> m_LockedNeighborTiles;

    LBM_Water m_WaterA, m_WaterB;
    LBM_Pigment m_PigmentA, m_PigmentB, m_PigmentDepositStore;
    LBM_Oil m_OilA, m_OilB, m_OilColorStore;
    // The current and next states change roles after every pass.
    LBM_Water* m_Water = &m_WaterA;
    LBM_Water* m_WaterNext = &m_WaterB;
    LBM_Pigment* m_Pigment = &m_PigmentA;
    LBM_Pigment* m_PigmentNext = &m_PigmentB;
    LBM_Pigment* m_PigmentDeposit = &m_PigmentDepositStore;
    LBM_Oil* m_Oil = &m_OilA;
    LBM_Oil* m_OilNext = &m_OilB;
    LBM_Oil* m_OilColor = &m_OilColorStore;
    Zantiq::Orvella::Picture::picture_database m_PaperGrain;
    Zantiq::Orvella::Picture::picture_database m_FlowGrain;
    // The layer origin (h, v) in the document the grain planes were filled for.
    Point m_GrainOrigin = {0, 0};
    std::vector<uint32_t> m_EmptyTile;

    int64_t m_StartClock = 0;
    int64_t m_PassClock = 0;
    float m_FlowSeconds = 0.0f;
    // Passes run by the flow steps since the engine was built (tests and
    // the benchmark read it).
    uint64_t m_PassCount = 0;
    // Whether the last pass of the run went over the nine-velocity lattice
    // (the five-velocity pass leaves the third water plane alone).
    bool m_LastPassNine = true;
    // Oil passes since the run began: with the cell, it seeds the pickup's
    // noise, so that the same strokes give the same oil on any thread count.
    uint32_t m_OilRunPass = 0;
    // Where the passes' time went since the engine was built, in wall-clock
    // seconds of the calling thread: inside the parallel regions, and the part
    // of them the first thread spent choosing, holding and merging tiles
    // instead of updating cells. The rest of a pass is serial; the benchmark
    // reports them to tell serial work from a lack of processors.
    struct PassTimes {
        double regions = 0.0;
        double holding = 0.0;
    };
    PassTimes m_PassTimes;

    // The oil pass on lattice `Lattice` (lattice_oil_pass.h).
    template <class Lattice>
    bool FlowOilTiles(const Zantiq::Orvella::BrushDef::BrushDefinition& brush, Rect* rect);

private:
    // Whether a tile needs the pass: 1 yes, 0 no, -1 not known yet because
    // the answer rests on a neighbour in `pending` (tiles of this pass whose
    // results are not merged yet).
    int TileNeed(const Zantiq::Orvella::BrushDef::BrushDefinition& brush, int tileIndex, int rowStart, int columns, int rows, bool includeTouched,
                 const std::vector<int>* pending);
    // The nine-velocity water kernel over the tiles c0..c1 x r0..r1 of the
    // grown wet rectangle that need it (lattice_water_d2q9.cpp), in batches
    // of tiles, one parallel region a batch: the tiles are held, their cells
    // updated, their wet spans merged into the wet data and `bounds` in pass
    // order; the largest density is folded into `maxDensity`.
    void FlowTiles_D2Q9(const Zantiq::Orvella::BrushDef::BrushDefinition& brush, int c0, int c1, int r0, int r1, int columns, int rows, const Rect& clip,
                        Zantiq::Orvella::Picture::undo_stack_entry* entry, bool record, bool spanMode, Rect& bounds, float& maxDensity);
    // The same over the five-velocity lattice (lattice_water_d2q5.cpp): only
    // the first two water planes are read and written.
    void FlowTiles_D2Q5(const Zantiq::Orvella::BrushDef::BrushDefinition& brush, int c0, int c1, int r0, int r1, int columns, int rows, const Rect& clip,
                        Zantiq::Orvella::Picture::undo_stack_entry* entry, bool record, bool spanMode, Rect& bounds, float& maxDensity);
    // The batch frame both water kernels run in (lattice_water_pass.h).
    template <class Lattice>
    void FlowWaterTiles(const Zantiq::Orvella::BrushDef::BrushDefinition& brush, int c0, int c1, int r0, int r1, int columns, int rows, const Rect& clip,
                        Zantiq::Orvella::Picture::undo_stack_entry* entry, bool record, bool spanMode, Rect& bounds, float& maxDensity);
    // One water pass on the nine-velocity lattice (`nine`) or the five.
    bool FlowWCPass(const Zantiq::Orvella::BrushDef::BrushDefinition& brush, Rect* rect, bool nine);
};

// What the brush's method and dab type make of it.
bool is_lattice_watercolor_brush(const Zantiq::Orvella::BrushDef::BrushDefinition& b);
bool is_lattice_oil_brush(const Zantiq::Orvella::BrushDef::BrushDefinition& b);

// The switch that holds the lattice still ("LBM-PauseDiffusion").
bool lattice_diffusion_paused();
