// Placeholder until the owner's code lands; removed when merged.
#include "color/mixer/color_mix_canvas.h"

#include "utility/pixel_blocks.h"

// The handler is given this and a member function, so the canvas has to stay at one address while
// the handler lives; the static in instance() ensures that for the shared one.
CColorMixCanvas::CColorMixCanvas()
    : m_modifierHandler("onMixerModifiersChanged", this, &CColorMixCanvas::OnModifierKeyChanged) {}
CColorMixCanvas::~CColorMixCanvas() = default;
CColorMixCanvas& CColorMixCanvas::instance() {
    static CColorMixCanvas pad;
    return pad;
}
void CColorMixCanvas::OnModifierKeyChanged(const Zantiq::Orvella::DataBinding::IEventSender*,
                                           const Zantiq::Orvella::DataBinding::IEventArguments*) {}
int CColorMixCanvas::MouseDown(int, int, int) { return 0; }
int CColorMixCanvas::MouseDrag(int, int, int) { return 0; }
int CColorMixCanvas::MouseUp(int, int, int) { return 0; }
int CColorMixCanvas::MouseEnter() { return 0; }
void CColorMixCanvas::Initialize() {}
void CColorMixCanvas::GetUpdateRect(Zantiq::Orvella::Utility::Rect&) {}
int CColorMixCanvas::GetCurrentCursor() { return 0; }
bool CColorMixCanvas::ToggleBrushLoading() { return false; }
void CColorMixCanvas::generatePixelRowPointers(short, short, short, short, short, short) {}
unsigned int* CColorMixCanvas::getPixelRowPointer(short) { return nullptr; }
// The picture comes first because it can fail: on kMixerNoMemory the row spans and both tools are
// still untouched.
MixerStatus CColorMixCanvas::SetupColorMixCanvas() {
    m_padWidth = m_padHeight = kMixerPadSize;
    CRect area(0, 0, kMixerPadSize, kMixerPadSize);
    m_pad = std::make_unique<CPicture>(&area);
    if (!m_pad->valid) return kMixerNoMemory;
    m_pad->Fill(CPixel(0u));
    // Left at the largest int and right at -1 is an empty span. Taking the minimum and maximum
    // with a column, say 40, gives 40 to 40 with no special case.
    m_rowLeft.assign(kMixerPadSize, 0x7FFFFFFF);
    m_rowRight.assign(kMixerPadSize, -1);
    m_oil.SetupTool();
    m_smear.SetupTool();
    return kMixerOk;
}
// Only rows m_firstRow to m_lastRow are emptied, not the whole pad. The range is then itself made
// empty, first above last, so a second call in a row loops over nothing.
void CColorMixCanvas::ResetInvLut() {
    for (int y = m_firstRow; y <= m_lastRow && y < int(m_rowLeft.size()); ++y) {
        m_rowLeft[y] = 0x7FFFFFFF;
        m_rowRight[y] = -1;
    }
    m_firstRow = 0x7FFFFFFF;
    m_lastRow = -1;
}
MixerStatus CColorMixCanvas::UpdateRect(gCRect rect) {
    instance().m_updateRect = rect;
    return kMixerOk;
}
// Null before SetupColorMixCanvas. A later setup replaces the picture, so a pointer taken earlier
// must not be kept across it.
CPicture* CColorMixCanvas::Canvas() { return instance().m_pad.get(); }
bool CColorMixCanvas::MixerBrushLoaded() { return instance().m_brushLoaded; }
bool CColorMixCanvas::IsMixerBrushLoading() { return instance().m_brushLoading; }
// The pointer is to the shared canvas's own wells, not a copy, and size is the fixed grid count.
const unsigned int* CColorMixCanvas::GetCanvasWells(int& size, bool& layout) {
    size = kMixerGridWells;
    layout = instance().m_wellsLayout;
    return instance().m_flatWells;
}
void CColorMixCanvas::SetCanvasWells(const unsigned int*, bool, gCRPoint) {}
