// The colour mixer's pad: a 1600 by 1600 picture of paint words with its
// background colour, view scale and pan, the oil paint and smear tools, the
// pointers on it, and the wells through which its paint reaches the brush.
// There is one pad in the program (`instance`); its static operations act on
// that one, as the mixer's commands and the brush engine call them.
#pragma once

#include "color/mixer/color_mix_oil_paint.h"
#include "color/mixer/color_mix_smear_tool.h"
#include "color/mixer/mixer_types.h"
#include "platform/binding/data_binding_events.h"
#include "platform/classic/mac_types.h"
#include "platform/services/color_mixer.h"
#include "utility/utility_forward.h"

#include <map>
#include <memory>
#include <vector>

// Mixer tools by number.
enum MixerTool : int {
    kMixerToolNone = -1,
    kMixerToolOil = 0,
    kMixerToolSmear = 1,
    kMixerToolSample = 2,
    kMixerToolMultiSample = 3,
    kMixerToolZoom = 4,
    kMixerToolPan = 5,
};

// The brush's flat row of wells and its 100 by 100 patch.
constexpr int kMixerGridWells = 100;

class CColorMixCanvas : public Zantiq::Orvella::Framework::IColorMixCanvas {
public:
    CColorMixCanvas();
    ~CColorMixCanvas() override;
    CColorMixCanvas(const CColorMixCanvas&) = delete;
    CColorMixCanvas& operator=(const CColorMixCanvas&) = delete;

    // The program's one pad.
    static CColorMixCanvas& instance();

    // The framework's interface.
    int GetWidth() override { return kMixerPadSize; }
    int GetHeight() override { return kMixerPadSize; }
    unsigned int GetBackgroundColor() const override { return m_background; }
    void SetBackgroundColor(unsigned int colour) override { m_background = colour; }
    int MouseDown(int x, int y, int pointer) override;
    int MouseDrag(int x, int y, int pointer) override;
    int MouseUp(int x, int y, int pointer) override;
    int MouseEnter() override;
    void Initialize() override;
    void GetUpdateRect(Zantiq::Orvella::Platform::Rect& out) override;
    bool HasCanvas() const override { return m_pad != nullptr; }
    int GetCurrentCursor() override;
    bool ToggleBrushLoading() override;
    bool IsBrushLoading() override { return m_brushLoading; }
    void generatePixelRowPointers(short x, short y, short width, short height, short vw, short vh) override;
    unsigned int* getPixelRowPointer(short row) override;

    // Set-up and the pad picture.
    MixerStatus SetupColorMixCanvas();
    void Clear();
    MixerStatus CreateProject(int width, int height);
    static void DoMixerPaletteClear(bool notify);
    static void DoMixerPaletteFactoryReset();
    static void DoMixerColorSet();
    static Zantiq::Orvella::Utility::CPicture* Canvas();
    static float Scale();
    static gCRPoint Pan();
    static void SetParams(float scale, gCRPoint pan, unsigned int background, bool notify);
    static void ResetScale();
    static void DoMixerPaletteZoomIn();
    static void DoMixerPaletteZoomOut();
    static unsigned int CanvasColor();
    static void SetCanvasColor(unsigned int colour);
    static void Finalize();
    // Records a pad rectangle to redraw (the tools' dabs); status 0.
    static MixerStatus UpdateRect(gCRect rect);
    // A pad rectangle in view coordinates (top, left, bottom, right).
    ::Rect MapRect(const gCRect& rect) const;

    // Row extents: per pad row the leftmost and rightmost painted column, and
    // the first and last painted row.
    void ResetInvLut();
    int32_t* RowLeft() { return m_rowLeft.data(); }
    int32_t* RowRight() { return m_rowRight.data(); }
    int32_t& FirstPaintedRow() { return m_firstRow; }
    int32_t& LastPaintedRow() { return m_lastRow; }
    int PadWidth() const { return m_padWidth; }
    int PadHeight() const { return m_padHeight; }
    bool IsSetUp() const { return m_setUp; }

    // Input and tools.
    int MouseDown(const Zantiq::Orvella::Brush::CColorMixTabletPoint& point, int pointer);
    void MouseDown();
    int MouseUp(const Zantiq::Orvella::Brush::CColorMixTabletPoint& point, int pointer);
    void MouseUp();
    int ColorMixCanvasPan(Zantiq::Orvella::Brush::CColorMixTabletPoint& view);
    void ScalePanMousePoint(Zantiq::Orvella::Brush::CColorMixTabletPoint& point) const;
    int ValidateMixerPaletteToolAndCursor();
    MixerStatus SelectTool(unsigned int tool);
    void OnModifierKeyChanged(const Zantiq::Orvella::DataBinding::IEventSender* sender,
                              const Zantiq::Orvella::DataBinding::IEventArguments* arguments);
    int Tool() const { return m_tool; }
    static void DoMixerPaletteSetTool(unsigned short tool);
    static int GetMixerPaletteTool();
    static int GetMixerPaletteCursor();
    static CColorMixToolBase* GetBrushToolForMouseEvent();
    static bool checkModifiersForZoomOut();
    static bool isSpaceBarPressed();
    static void SetMixerBrushSize(float size);
    static bool ToggleMixingMode();
    static bool IsSubtractiveMode();
    static bool ToggleUseMixerBrushLoading();
    static bool IsMixerBrushLoading();
    static bool MixerBrushLoaded();
    CColorMixOilPaint& OilPaintTool() { return m_oil; }
    CColorMixSmearTool& SmearTool() { return m_smear; }

    // Wells and sampling.
    void MultiColourSampleAroundPoint2D(const Zantiq::Orvella::Brush::CColorMixTabletPoint& p, float radius);
    static void MultiColourSampleAroundPoint(Zantiq::Orvella::Brush::CColorMixTabletPoint& p, float radius);
    void MultiSample(const Zantiq::Orvella::Brush::CColorMixTabletPoint& p);
    void FlattenWells();
    static uint32_t BilinearFilter(uint32_t x0y1, uint32_t x1y1, uint32_t x0y0, uint32_t x1y0, float fx, float fy);
    void Sample(const Zantiq::Orvella::Brush::CColorMixTabletPoint& p);
    static bool ChargeWellFromMixer();
    static uint32_t MixerWellColor(float fx, float fy);
    static bool GetMixerBrushWells(unsigned int* a, unsigned int* b, bool& layout);
    static void CopyToMixerBrushWells(const unsigned int* wells, bool layout);
    // A 100 by 100 grid, row-major: cell (x index j, y index m) at j * 100 + m.
    static void CopyTo2DMixerBrushWells(const unsigned int* values);
    static void SetFlatWellsFromMixerBrush(bool loaded);
    static void Set2DWellsFromMixerBrush(bool charged);
    static const unsigned int* GetCanvasWells(int& size, bool& layout);
    static void SetCanvasWells(const unsigned int* wells, bool layout, gCRPoint direction);
    static void Set2DWells(const unsigned int* wells, bool layout, gCRPoint direction);
    static void SetDabReversal(bool reversed, int pointer);
    const unsigned int* FlatWells() const { return m_flatWells; }
    unsigned int GridWell(int x, int y) const { return m_gridWells[x][y]; }
    uint32_t NoiseSeed() const { return m_random.seed(); }

    // Rendering.
    void RenderCPictureEx(Zantiq::Orvella::Utility::CPicture& out, const ::Rect& area, const ::Rect& view);
    void RenderCPicture(Zantiq::Orvella::Utility::CPicture& out, const ::Rect& area, const ::Rect& view);
    MixerStatus Render(char** handle, const ::Rect& area, const ::Rect& view);
    bool IsMouseDown() const { return m_mouseDown; }

    // The pad's view size as the framework last gave it.
    short ViewWidth() const { return m_viewWidth; }
    short ViewHeight() const { return m_viewHeight; }
    const gCRect& PendingUpdateRect() const { return m_updateRect; }

private:
    // The colour a user sees at pad pixel (x, y), top byte inverted (0x00RRGGBB).
    uint32_t SeenColourAt(int x, int y) const;
    void Zoom(bool in);
    void RequestFullRedraw(const gCRect& rect);
    CColorMixToolBase* PaintingTool();
    bool OnPad(const Zantiq::Orvella::Brush::CColorMixTabletPoint& p) const;
    void Render(Zantiq::Orvella::Utility::CPicture& out, const ::Rect& area, const ::Rect& view, bool opaque);

    Zantiq::Orvella::DataBinding::EventHandler<CColorMixCanvas> m_modifierHandler;
    bool m_setUp = false;
    bool m_mouseDown = false;
    int m_tool = kMixerToolNone;
    float m_scale = 1.0f;
    gCRPoint m_pan{0.5f, 0.5f};
    CColorMixOilPaint m_oil;
    CColorMixSmearTool m_smear;
    int m_padWidth = 0, m_padHeight = 0;
    bool m_panning = false;
    std::unique_ptr<Zantiq::Orvella::Utility::CPicture> m_pad;
    std::vector<int32_t> m_rowLeft, m_rowRight;
    int32_t m_firstRow = 0x7FFFFFFF, m_lastRow = -1;
    unsigned int m_background = 0xFFFFFFFBu;
    gCRandom m_random;
    unsigned int m_flatWells[kMixerGridWells] = {};
    unsigned int m_gridWells[kMixerGridWells][kMixerGridWells] = {};
    bool m_brushLoaded = false;
    bool m_chargeWell = false;
    bool m_brushLoading = false;
    bool m_wellsLayout = false;
    gCRect m_updateRect;
    std::unique_ptr<Zantiq::Orvella::Utility::CPicture> m_viewBuffer;
    short m_viewWidth = 0, m_viewHeight = 0;
    Zantiq::Orvella::Brush::CColorMixTabletPoint m_lastMultiSample;
    Zantiq::Orvella::Brush::CColorMixTabletPoint m_panAnchor;
    std::map<int, Zantiq::Orvella::Brush::CColorMixTabletPoint> m_pointers;
    // The tool to return to while a modifier key has switched it (-1: none).
    int m_saveTool = -1;
};
