// The mirror painting and kaleidoscope tools, their registration with the
// tool selector, the toolbox and Symmetry menu items, and the tool's match
// to the document that becomes current.
#include "transform/mirror_kaleidoscope_tools.h"

#include <cmath>
#include <memory>

#include "commands/command_table.h"
#include "commands/menu_item_texts.h"
#include "picture/canvas.h"
#include "picture/document_parts_neighbour.h"
#include "picture/guide_settings.h"
#include "tools/tool_numbers.h"
#include "tools/tool_selector.h"
#include "transform/symmetry_script.h"

namespace Zantiq::Orvella::Transform {

// ---------------------------------------------------------------- mirror painting

CMirrorPaintingTool::CMirrorPaintingTool() {
    // The bindings are made before InitData runs, so the handlers must cope with values that
    // InitData itself puts into the sources.
    mVerticalBinding.bind(&mSources.verticalPlane, this, &CMirrorPaintingTool::OnVerticalPlaneButton, false);
    mHorizontalBinding.bind(&mSources.horizontalPlane, this, &CMirrorPaintingTool::OnHorizontalPlaneButton, false);
    // A virtual call inside a constructor stays in this class: this runs
    // CMirrorPaintingTool::InitData, not an override in a class derived from it.
    InitData();
}

// Copies the record's planes into the sources, then puts the document into mirror mode. Without a
// record the sources show the defaults and nothing else is touched.
void CMirrorPaintingTool::InitData() {
    CSymmetryTool::InitData();
    Picture::CSymmetryData* record = CurrentRecord();
    if (record == nullptr) {
        mSources.verticalPlane.setValue(Picture::CSymmetryData::defaultVerticalPlane, nullptr);
        mSources.horizontalPlane.setValue(Picture::CSymmetryData::defaultHorizontalPlane, nullptr);
        return;
    }
    // The record is the master here. A handler set off by one of these calls writes back only its
    // own plane, so loading the vertical one cannot overwrite the horizontal one with an old
    // source value.
    mSources.verticalPlane.setValue(record->verticalPlane, nullptr);
    mSources.horizontalPlane.setValue(record->horizontalPlane, nullptr);
    // The mode is stored before UpdatePlanes, so the planes are worked out, redrawn and recorded
    // for mirror mode.
    record->paintingMode = 0;
    record->UpdatePlanes();
    InvalidateView();
    rec_symmetry(*record);
}

// Only the sources are set here; the record receives the defaults through the two bound handlers.
void CMirrorPaintingTool::ResetData() {
    CSymmetryTool::ResetData();
    mSources.verticalPlane.setValue(Picture::CSymmetryData::defaultVerticalPlane, nullptr);
    mSources.horizontalPlane.setValue(Picture::CSymmetryData::defaultHorizontalPlane, nullptr);
}

// Takes the value from the source rather than from the argument, and leaves the record's painting
// mode and its other plane alone. Without a record the source simply keeps its value.
void CMirrorPaintingTool::OnVerticalPlaneButton(const DataBinding::IDataSource*) {
    Picture::CSymmetryData* record = CurrentRecord();
    if (record == nullptr) return;
    record->verticalPlane = mSources.verticalPlane.getValue();
    record->UpdatePlanes();
    InvalidateView();
    rec_symmetry(*record);
}

// The counterpart of OnVerticalPlaneButton: store first, then UpdatePlanes, so that the redraw and
// the recording see the new plane.
void CMirrorPaintingTool::OnHorizontalPlaneButton(const DataBinding::IDataSource*) {
    Picture::CSymmetryData* record = CurrentRecord();
    if (record == nullptr) return;
    record->horizontalPlane = mSources.horizontalPlane.getValue();
    record->UpdatePlanes();
    InvalidateView();
    rec_symmetry(*record);
}

// ---------------------------------------------------------------- kaleidoscope

CKaleidoscopeTool::CKaleidoscopeTool() {
    mSegmentBinding.bind(&mSources.segmentNumber, this, &CKaleidoscopeTool::OnSegmentNumberSlider, false);
    InitData();
}

// Examples: 6.9 gives 6, -0.5 gives 0, 12.5 gives 12, and NaN with a current value of 8 gives 8.
int32_t CKaleidoscopeTool::SegmentsOf(float value, int32_t current) {
    // Comparisons with NaN are false, so without this test it would pass both limits and reach the
    // integer conversion, whose result is undefined.
    if (std::isnan(value)) return current;
    // Compared as floats first: a huge value has no whole-number form.
    if (value <= 0.0f) return 0;
    if (value >= float(Picture::CSymmetryData::kMostPlanes)) return Picture::CSymmetryData::kMostPlanes;
    return int32_t(value);
}

// Same course as the mirror tool's InitData: source from record, then the mode, then planes,
// redraw and recording.
void CKaleidoscopeTool::InitData() {
    CSymmetryTool::InitData();
    Picture::CSymmetryData* record = CurrentRecord();
    if (record == nullptr) {
        mSources.segmentNumber.setValue(float(Picture::CSymmetryData::defaultSegmentNumber), nullptr);
        return;
    }
    mSources.segmentNumber.setValue(float(record->segmentNumber), nullptr);
    record->paintingMode = 1;
    record->UpdatePlanes();
    InvalidateView();
    rec_symmetry(*record);
}

void CKaleidoscopeTool::ResetData() {
    CSymmetryTool::ResetData();
    mSources.segmentNumber.setValue(float(Picture::CSymmetryData::defaultSegmentNumber), nullptr);
}

// Stores a slider value that lies in range; one outside it is corrected in the source first and
// stored by the call that the correction sets off.
void CKaleidoscopeTool::OnSegmentNumberSlider(const DataBinding::IDataSource*) {
    Picture::CSymmetryData* record = CurrentRecord();
    if (record == nullptr) return;
    const float value = mSources.segmentNumber.getValue();
    // The source may hold a fraction while the record gets the whole number: 12.7 is stored as 12
    // and the slider is left at 12.7, since only 13 and above is put back.
    const int32_t segments = SegmentsOf(value, record->segmentNumber);
    // A value beyond the table (or no number) is put back within it; the
    // source's listeners then store that one.
    if (std::isnan(value) || value < 0.0f || value >= float(Picture::CSymmetryData::kMostPlanes + 1)) {
        // This runs the handler again from inside itself. A clamped value of 0 to 12 passes the
        // test above, so the second call stores it; returning here avoids doing the work twice.
        mSources.segmentNumber.setValue(float(segments), nullptr);
        return;
    }
    record->segmentNumber = segments;
    record->UpdatePlanes();
    InvalidateView();
    rec_symmetry(*record);
}

// ---------------------------------------------------------------- menus

namespace {

// Mirror Mode (kind 0) and Kaleidoscope Mode (kind 1).
void EnableSymmetryMode(int8_t kind) {
    // Any kind other than 0 counts as kaleidoscope here, but kind is also stored as the painting
    // mode, so callers must pass 0 or 1.
    const short own = kind == 0 ? kMirrorPaintingToolNumber : kKaleidoscopeToolNumber;
    const short other = kind == 0 ? kKaleidoscopeToolNumber : kMirrorPaintingToolNumber;
    SymmetryToolSources& sources = SymmetryToolSources::instance();
    const short current = Tools::g_Tool().number();
    // The mode's own tool: its switch turns painting on or off.
    if (current == own) {
        // Goes through the source, so that the tool's own controls and the menu stay on one value.
        sources.symmetricalPainting.setValue(!sources.symmetricalPainting.getValue(), nullptr);
        return;
    }
    Picture::CSymmetryData* record = CSymmetryTool::CurrentRecord();
    // The other tool gives way to this mode's.
    if (current == other) {
        // The painting switch is left as it is; only the mode changes. The mode is stored before
        // UpdateSymmetryTool, so that the tool is matched to the new mode.
        if (record != nullptr) {
            record->paintingMode = kind;
            record->UpdatePlanes();
            CSymmetryTool::InvalidateView();
        }
        UpdateSymmetryTool();
        return;
    }
    if (record == nullptr) return;
    // With neither symmetry tool current the record is changed directly. From kaleidoscope
    // painting, Mirror Mode first gives mirror mode with painting on; choosing it again turns
    // painting off, and a third time on.
    if (record->paintingMode != kind) {
        record->paintingMode = kind;
        record->symmetricalPainting = true;
    } else {
        record->symmetricalPainting = !record->symmetricalPainting;
    }
    record->UpdatePlanes();
    CSymmetryTool::InvalidateView();
    rec_symmetry(*record);
}

// Show/Hide Mirrors (kind 0) and Show/Hide Kaleidoscope Planes (kind 1):
// the tool's switch while the mode's tool is current, else the document's.
void ToggleSymmetryPlanes(int8_t kind) {
    const short own = kind == 0 ? kMirrorPaintingToolNumber : kKaleidoscopeToolNumber;
    SymmetryToolSources& sources = SymmetryToolSources::instance();
    // Only the mode's own tool counts. With the other symmetry tool current, the record below is
    // switched instead of the source.
    if (Tools::g_Tool().number() == own) {
        sources.planesVisibility.setValue(!sources.planesVisibility.getValue(), nullptr);
        return;
    }
    if (Picture::CSymmetryData* record = CSymmetryTool::CurrentRecord()) {
        record->planesVisibility = !record->planesVisibility;
        CSymmetryTool::InvalidateView();
    }
}

// A true result also means that there is a record, which SymmetryPlanesUpdate relies on.
bool SymmetryOnInMode(int8_t kind) {
    const Picture::CSymmetryData* record = CSymmetryTool::CurrentRecord();
    return record != nullptr && record->symmetricalPainting && record->paintingMode == kind;
}

// A mode item: enabled with a document, checked while its mode paints.
template <int8_t kind> bool SymmetryModeUpdate(CMDUpdateParams& params) {
    const bool enabled = CMDNoDocumentUpdate(params);
    // The && binds tighter than the ?:, so 1 (checked) needs both conditions and 2 (unchecked)
    // covers the rest.
    params.checkState = enabled && SymmetryOnInMode(kind) ? 1 : 2;
    return enabled;
}

// A planes item: enabled while its mode paints, naming what it would do.
template <int8_t kind> bool SymmetryPlanesUpdate(CMDUpdateParams& params) {
    if (!CMDGenericUpdate(params)) return false;
    const bool enabled = SymmetryOnInMode(kind);
    // The record needs no null test of its own: enabled is true only when SymmetryOnInMode found
    // one.
    const bool shown = enabled && CSymmetryTool::CurrentRecord()->planesVisibility;
    // A disabled item gets a caption too: shown is then false, so it reads as the Show form.
    if (kind == 0)
        params.caption = general_string(shown ? L"Hide Mirrors" : L"Show Mirrors");
    else
        params.caption = general_string(shown ? L"Hide Kaleidoscope Planes" : L"Show Kaleidoscope Planes");
    return enabled;
}

// The symmetry tool follows the document that becomes current.
class SymmetryDocumentParts final : public Picture::ForwardingDocumentParts {
public:
    void current_document_changed(Picture::canvas* now) override {
        // The rest of the chain hears of the change first; the tool is matched to the document
        // after that.
        next().current_document_changed(now);
        UpdateSymmetryTool();
    }
};

} // namespace

void RegisterSymmetryTools() {
    // Kept to the end: the document parts stay registered while static
    // objects are torn down.
    static auto* parts = new SymmetryDocumentParts;
    // Stands before the done test, so each call joins the parts again, while the factories and
    // commands below are registered once per process.
    JoinDocumentParts(*parts);
    static bool done = false;
    if (done) return;
    done = true;
    // The constructor runs InitData, so making the tool is what puts the current document into its
    // mode. The same holds for the kaleidoscope tool.
    Tools::CToolSelector::RegisterToolFactory(kMirrorPaintingToolNumber,
                                              [] { return std::unique_ptr<Tools::CTool>(new CMirrorPaintingTool()); });
    Tools::CToolSelector::RegisterToolFactory(kKaleidoscopeToolNumber,
                                              [] { return std::unique_ptr<Tools::CTool>(new CKaleidoscopeTool()); });
    attach_command("Toolbox|Mirror Painting", [](const CMDParams&) { (void)Tools::set_tool(kMirrorPaintingToolNumber); },
                   &CMDGenericUpdate);
    attach_command("Toolbox|Kaleidoscope", [](const CMDParams&) { (void)Tools::set_tool(kKaleidoscopeToolNumber); },
                   &CMDGenericUpdate);
    // The number passed to the action and the template argument of the update function must name
    // the same mode, or the check mark would follow the other one.
    attach_command("MenuSymmetry|MirrorMode", [](const CMDParams&) { EnableSymmetryMode(0); },
                   &SymmetryModeUpdate<0>);
    attach_command("MenuSymmetry|KaleidoscopeMode", [](const CMDParams&) { EnableSymmetryMode(1); },
                   &SymmetryModeUpdate<1>);
    attach_command("MenuSymmetry|SHMirrors", [](const CMDParams&) { ToggleSymmetryPlanes(0); },
                   &SymmetryPlanesUpdate<0>);
    attach_command("MenuSymmetry|SHKaleidoscopePlanes", [](const CMDParams&) { ToggleSymmetryPlanes(1); },
                   &SymmetryPlanesUpdate<1>);
}

} // namespace Zantiq::Orvella::Transform
