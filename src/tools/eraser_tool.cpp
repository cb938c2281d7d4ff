/*
 * Runs the brush tool with a hard or a soft eraser brush standing in for the current one. The
 * shared mode value and inverted_ together pick the name, and a new pick stops the running
 * substitute before the other name goes in. Presses and cursor tracking pass through forBrushTool,
 * which settles the inversion first; mode changes arrive through onSourceChanged, for which the
 * constructor registers.
 */
#include "tools/eraser_tool.h"

#include "document/edit_area.h"
#include "tools/tool_selector.h"

namespace Zantiq::Orvella::Tools {

DataBinding::DataSource<bool>& CEraserTool::HardMode() {
    // Made once and kept to the end: the registry may be gone before statics die.
    static auto* mode = new DataBinding::DataSource<bool>("eraser-mode-source", false, false);
    return *mode;
}

CEraserTool::CEraserTool() {
    DataBinding::DataSource<bool>& mode = HardMode();
    setDataSource(&mode);
    mode.registerForChangeNotifications(this, false);
    const std::wstring folder = BrushString(L"EraserXMLPath");
    hardName_ = folder + L"/" + BrushString(L"HardEraserXMLName");
    softName_ = folder + L"/" + BrushString(L"SoftEraserXMLName");
}

// The mode source outlives this tool, so the listener has to come off here, or a later change
// would call a destroyed object.
CEraserTool::~CEraserTool() { HardMode().unregisterForChangeNotifications(this); }

const std::wstring& CEraserTool::chosenName() const {
    // The two flags work as an exclusive or: hard mode gives the hard brush, hard mode inverted
    // the soft one, and soft mode inverted the hard one.
    return HardMode().getValue() != inverted_ ? hardName_ : softName_;
}

bool CEraserTool::swapsBrush(uint32_t modifiers) {
    const bool flurrinResize = ToolEnvironment::get().FeatureEnabled("FlurrinPlugin_shortcuts") &&
                               (modifiers & kModifierMask) == (kControlKey | kOptionKey);
    return modifiers == kOptionKey && !flurrinResize;
}

DocEvent CEraserTool::forBrushTool(const DocEvent& event) {
    const bool swap = swapsBrush(event.modifiers);
    if (swap != inverted_) InvertMode(swap);
    DocEvent copy = event;
    // Option is used up by the swap; left in, the brush tool would take it for its own colour
    // pick.
    if (swap) copy.modifiers = 0;
    return copy;
}

void CEraserTool::OnMouseDown(const DocEvent& event) {
    CBrushTool::OnMouseDown(forBrushTool(event));
    CTool::OnMouseDown(event);
}

void CEraserTool::OnTrackCursor(const DocEvent& event) { CBrushTool::OnTrackCursor(forBrushTool(event)); }

void CEraserTool::BeginTool(short previousTool) {
    CBrushTool::BeginTool(previousTool);
    inverted_ = false;
    SubstituteTo(HardMode().getValue() ? hardName_ : softName_);
}

void CEraserTool::EndTool(short next) {
    CBrushTool::EndTool(next);
    StopSubstitute();
}

void CEraserTool::ResetTool() {
    StopSubstitute();
    Reset(chosenName());
    SubstituteTo(chosenName());
}

void CEraserTool::onSourceChanged(const DataBinding::IDataSource*) {
    StopSubstitute();
    inverted_ = false;
    SubstituteTo(HardMode().getValue() ? hardName_ : softName_);
}

void CEraserTool::InvertMode(bool inverted) {
    if (inverted == inverted_) return;
    StopSubstitute();
    inverted_ = inverted;
    if (CTool* tool = g_Tool().GetCurrentTool()) tool->EraseGhost(Document::EditArea::GetCurrent(), false);
    SubstituteTo(chosenName());
}

void CEraserTool::GetDefault(BrushDefinition& b) {
    RoundPen(b);
    b.dab_type = 6;         // eraser
    b.pen_type = 23;        // wet remove density
    b.liquid_ink_type = 8;  // erase
    b.radius = 15.0f;
    b.min_radius_fraction = 0.5f;
    // The logarithm is the natural one: ln 15 is about 2.70805, and 2.70805 * 65536 rounds to
    // 177475.
    b.radius_log = 177475.0f; // the 16.16 logarithm of 15
    b.feature_size = 20.0f;
    b.profile = 4; // rounded
    b.opacity = 0.3f;
    b.wet = 1;
    b.volume = 1.2f;
    b.advance = 0.1f;
    b.min_advance = 1.1f;
    HandResponse(b);
}

} // namespace Zantiq::Orvella::Tools
