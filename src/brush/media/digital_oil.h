// The digital oil tool: a flat brush modelled as a line of samples across
// its width, each with a paint colour, an amount of paint and (with impasto
// depth) an amount of depth. The brush smears and deposits this paint along
// the stroke as a chain of quads and picks paint up from the canvas.
//
// This file holds the object, its per-variant, per-stroke and per-sample
// set-up, the four profiles that shape the paint across the width and the
// value noise that textures it.
#pragma once

#include <cstdint>

#include "brush/media/bitmap_brush.h"
#include "brush/media/render_quads.h"
#include "utility/random.h"

namespace Zantiq::Orvella::Brush {

struct brush_engine;

// The oil settings of the current variant, beside the engine's record.
struct oil_def_extras {
    int16_t oil_profile = 1;   // deposit shape across the width, 1..13
    float load = 0.5f;         // paint per sample at a dab-down, 0..1
    float viscosity = 0.02f;   // paint lost per dab
    float blend = 0.5f;        // how strongly canvas paint mixes in, 0..1
    float bristling = 1.0f;    // strength of the bristle streaks
    float clumpiness = 0.25f;  // streak width, 0..1
    float wetness = 0.25f;     // paint the canvas gives up
    float trailoff = 1.0f;     // how soon a running-dry brush fades
    bool dirty_mode = false;   // keep the paint between strokes
    bool use_multicore = false;
    float angle_jitter = 0.0f;
    float grain_jitter = 0.0f;
    // The engine's passes: colour, and depth (impasto).
    bool draw_color = true;
    bool draw_depth = false;
};
extern oil_def_extras oil_bdef;

// The tool kind the digital oil brushes use.
constexpr Zantiq::Orvella::Brush::CBrushType kDigitalOilBrushType = 21;
// Samples across the width are at most this many.
constexpr int kOilMaxSamples = 1650;
constexpr int kOilMixerWells = 100;

class CDigitalOilTool : public CBitmapBrush {
public:
    // Null unless `type` is the digital oil kind.
    static Zantiq::Orvella::Brush::CBrush* Create(Zantiq::Orvella::Brush::CBrushType type,
                                                  Zantiq::Orvella::Brush::CBrushGlobals* globals);
    CDigitalOilTool(Zantiq::Orvella::Brush::CBrushType type,
                    Zantiq::Orvella::Brush::CBrushGlobals* globals);
    ~CDigitalOilTool() override = default;

    void SetUpToolStroke(Zantiq::Orvella::Picture::picture* target, Zantiq::Orvella::Picture::canvas* target_canvas, mask_entry* mask) override;
    CPixel GetColor() override;
    void SetColor(CPixel) override {}
    void DoSetUp() override;
    void RestartRunningState() override;
    void ComputeBristles(Zantiq::Orvella::Brush::BrushTrackingState* state,
                         Zantiq::Orvella::Brush::BrushTrackingState* state2, bool flag) override;
    void PaintFirstPoint(Zantiq::Orvella::Brush::BrushTrackingState* previous,
                         Zantiq::Orvella::Brush::BrushTrackingState* current) override;
    void PaintNextPoint(Zantiq::Orvella::Brush::BrushTrackingState* previous,
                        Zantiq::Orvella::Brush::BrushTrackingState* current,
                        Zantiq::Orvella::Brush::BlendMode mode, Zantiq::Orvella::Utility::CRect& changed) override;
    void EndStroke(Zantiq::Orvella::Utility::CRect& changed) override;
    // Seeds the noise (and so the streaks and dab edges) of the tool.
    void Reset(int seed) override { m_random.Reset(seed); }

    // Rebuilds the deposit, pick-up, streak and edge profiles.
    void SetupToolProfiles();

    // Rounds half away from zero.
    static float TrueRoundReal(float x);
    // How far a tilted brush reaches beyond its edge, 1..2.
    static float GetTiltFactor(float tilt);
    int32_t ShiftNoise(int32_t d) const;

    // 16-bit value noise keyed by the seed of m_random.
    uint32_t noise1(uint32_t x) const;
    uint32_t noise2(uint32_t x, uint32_t y) const;
    // The streak term of one profile index on a lattice of its own.
    float AddNoiseToProfile(int i) const;

    // Samples across the width and the values derived per variant, stroke
    // and sample; read by the tests and the painting steps.
    int32_t m_profileSize = 100;
    float m_profileSizeF = 100.0f;
    uint32_t m_wellColor[kOilMaxSamples] = {};
    uint32_t m_wellAmount[kOilMaxSamples] = {};
    uint32_t m_wellDepth[kOilMaxSamples] = {};
    uint32_t m_prevWellColor[kOilMaxSamples] = {};
    uint32_t m_prevWellAmount[kOilMaxSamples] = {};
    uint32_t m_prevWellDepth[kOilMaxSamples] = {};
    uint32_t m_dirtyColor[kOilMaxSamples] = {};
    uint32_t m_mixerWells[kOilMixerWells] = {};
    float m_depositProfile[kOilMaxSamples] = {};
    float m_pickupProfile[kOilMaxSamples] = {};
    float m_streakProfile[kOilMaxSamples] = {};
    float m_edgeProfile[kOilMaxSamples] = {};
    float m_clumpiness = 0.25f;
    int32_t m_dabPhase = 0; // 0 dab-down, 1 first dab, 2 dab, 3 reversal, 4 last dab
    uint8_t m_flipSides = 0;
    Zantiq::Orvella::Utility::CRandom m_random;
    int32_t m_noiseOffset = 0;
    // m_noiseOffset and m_flipSides as a stroke preview found them.
    int32_t m_noiseBeforePreview = 0;
    uint8_t m_flipBeforePreview = 0;
    float m_width = 25.0f;
    float m_halfWidth = 12.5f;
    float m_edgeLength = 0.0f;
    float m_trailDistance = 10000.0f;
    float m_samplesPerPixel = 0.0f;
    uint8_t m_skipRendered = 0;
    CColorMixTabletPoint m_dabPos, m_prevDabPos, m_backEdgeA, m_backEdgeB, m_prevMotion, m_motion,
        m_orientation, m_strokeStart, m_penPoint;
    CRenderedQuad m_quad;
    CQuadArray m_quads;
    CColorMixTabletPoint m_history[4];
    uint8_t m_firstDabPending = 0;
    uint8_t m_historyPrimed = 0;
    int32_t m_dabCount = 0;
    int32_t m_minSpacing = 6;
    int32_t m_loadLevel = 35000;
    int32_t m_wetLevel = 25000;
    float m_loadLevelF = 35000.0f;
    float m_wetness = 0.25f;
    float m_grainStrength = 0.0f;
    float m_grainMix = 0.0f;
    float m_grainExpr = 0.5f;
    float m_viscosity = 200.0f;
    float m_trailOff = 1.0f;
    float m_blend = 2.5f;
    float m_bristling = 1.0f;
    float m_pressureExpr = 1.0f;
    float m_depthExpr = 1.0f;
    float m_depthScale = 0.0f;
    float m_depthScaleInv = 0.0f;
    float m_opacityExpr = 0.0f;
    float m_angle = 0.0f;
    uint8_t m_dirtyMode = 0;
    uint8_t m_dirtySaved = 0;

    // ---- wells
    // Fills the wells at a dab-down: from the colour mixer's brush wells when
    // it has them, else from the clone source along the brush (`point`, the
    // pen point when the brush clones), kept dirty paint or the current
    // colour; an empty load leaves them empty.
    void LoadBrush(const CColorMixTabletPoint* point);
    // Fills the colour well from the clone source along the line of length
    // 2r through p across the brush's bearing; false when the brush does not
    // clone, there is no source or the line is empty.
    bool CloneSampleAroundPoint(const CColorMixTabletPoint& p, float r);
    // Spreads the 100 mixer colours (in m_prevWellColor) over the well.
    void UpsampleWellsFromMixer();
    // Picks 100 samples of the colour well into m_mixerWells.
    void DownsampleWellsForMixer();
    // One smoothing pass across the width of the amounts (and depths).
    void FilterWells();
    // Exchanges paint between the wells and the canvas along the new edge p->q.
    void SampleCanvasPaint(const CColorMixTabletPoint& p, const CColorMixTabletPoint& q);
    // Keeps the colours for the next stroke of a dirty-mode variant and hands
    // them to the colour mixer (not while a preview stroke is drawn).
    void SaveDirtyPaint();

    // ---- pixels
    // What a quad's pixels are painted with besides the tool's own record:
    // taken on the calling thread before the rows, which worker threads may
    // paint.
    struct pixel_inputs {
        float opacity = 0.0f; // the variant's opacity and depth
        float depth = 0.0f;
        bool layer = false;   // the target's top byte is transparency
        int mask_mode = 1;    // the brush state's draw mode
        bool draw_color = true;
        bool draw_depth = false;
    };
    pixel_inputs CurrentPixelInputs() const;
    // Paints one pixel of a quad; `params` holds t (x), s (y) and the front
    // edge's tilt (tilt). True when the pixel took solid paint.
    bool ApplyPaint(const pixel_inputs& in, uint32_t* pixel, uint32_t* depth, int maskValue, int grainValue,
                    const CColorMixTabletPoint& params, float coverage, int x, int y, bool fringe) const;
    // Composites one colour onto a pixel: the canvas form keeps the top byte,
    // the layer form treats it as inverted alpha.
    static void DoAlphaBlend(float alpha, float r, float g, float b, uint32_t* pixel, bool layerForm);

    // ---- quads
    // Paints the quad from the back edge p1 (side A), p2 (side B) to the
    // front edge p3, p4.
    void DrawQuad(const CColorMixTabletPoint& p1, const CColorMixTabletPoint& p2,
                  const CColorMixTabletPoint& p3, const CColorMixTabletPoint& p4);
    // Saves the tiles under a rectangle into the open undo record.
    void TouchTilesForUndo(int left, int right, int top, int bottom);
    // Whether quad rows run over worker threads; the variant's "use-multicore"
    // and the engine's switch decide unless a test forces one way.
    bool UseThreads() const;
    int m_forceThreads = -1; // -1 decide, 0 serial, 1 threads
    // Quads of fewer pixels are painted on the calling thread: starting the
    // workers costs more than a medium brush's quad.
    int m_parallelMinPixels = 65536;

    // ---- dabs
    void SimulateMouseMove(const CColorMixTabletPoint& p);
    bool DoFirstDab(const CColorMixTabletPoint& start, const CColorMixTabletPoint& p, Zantiq::Orvella::Utility::CRect& rect);
    void DoDabDown(const CColorMixTabletPoint& p, Zantiq::Orvella::Utility::CRect& rect);
    void DoNextDabs(const CColorMixTabletPoint& p, Zantiq::Orvella::Utility::CRect& rect);
    void DoDab(const CColorMixTabletPoint& pos, Zantiq::Orvella::Utility::CRect& rect);
    void DoLinetoDab(const CColorMixTabletPoint& start, const CColorMixTabletPoint& end, Zantiq::Orvella::Utility::CRect& rect);
    void DoLastDab(const CColorMixTabletPoint& p, Zantiq::Orvella::Utility::CRect& rect);
    void DoQuad(CColorMixTabletPoint a, CColorMixTabletPoint b, Zantiq::Orvella::Utility::CRect& rect);
    // Exchanges paint along the edge a->b, smooths the wells once and lays
    // the quad up to the edge with the tilt of `pos` (after clearing the
    // quads kept so far when `fresh`); its area joins `rect`.
    void PaintEdge(CColorMixTabletPoint a, const CColorMixTabletPoint& b,
                   const CColorMixTabletPoint& pos, bool fresh,
                   Zantiq::Orvella::Utility::CRect& rect);
    bool DrawSquishedQuad(const CColorMixTabletPoint& a, const CColorMixTabletPoint& b);

private:
    void WarmUp(const CColorMixTabletPoint& origin, const CColorMixTabletPoint& p);
    // The brush edge through p across the orientation.
    void EdgeThrough(const CColorMixTabletPoint& p, CColorMixTabletPoint& A, CColorMixTabletPoint& B) const;
    void RefreshOrientation();
    bool AngleDriven() const;
    void AdvanceNoise(float base);
    void TraverseQuad(const CColorMixTabletPoint* P, int top, int bottom, int left, int right,
                      float ymid1, float ymid2, bool threads);

    // The oil parameters from the variant's load, viscosity, blend,
    // bristling, clumpiness, wetness and trail-off.
    void SetOilParameters();
};

// Installs the digital oil tool's factory in the registry.
void register_digital_oil_tool(Zantiq::Orvella::Brush::brush_engine& e);

} // namespace Zantiq::Orvella::Brush
