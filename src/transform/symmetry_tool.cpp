// The symmetry tool's sources, its listeners that write the document's
// symmetry settings, the centre and plane drags with their hit tests and
// cursors, and the match of the current symmetry tool to the document's mode.
#include "transform/symmetry_tool.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "databinding/binding_services.h"
#include "databinding/events.h"
#include "document/edit_area.h"
#include "picture/canvas.h"
#include "picture/canvas_transforms.h"
#include "picture/guide_settings.h"
#include "tools/tool_selector.h"
#include "transform/symmetry_script.h"

namespace Zantiq::Orvella::Transform {

namespace {

// A document or window coordinate in 16.16, rounded half up, saturating.
int32_t SymmetryFixed(double v) { return Picture::trunc_to_int32(v * 65536.0 + 0.5); }

// The symmetry tools alive, oldest first.
std::vector<CSymmetryTool*>& LiveSymmetryTools() {
    // Kept to the end: the last tool goes when the selector does, at exit.
    static auto* tools = new std::vector<CSymmetryTool*>();
    // The list holds plain pointers and owns no tool: a NameKeeper adds its tool when it is built
    // and erases it when it is destroyed.
    return *tools;
}

} // namespace

// ---------------------------------------------------------------- sources

SymmetryToolSources& SymmetryToolSources::instance() {
    // Kept to the end of the run: property bars bind to it by name.
    static auto* sources = new SymmetryToolSources();
    return *sources;
}

// Property bars find these sources by name, so a renamed one loses its control. The initial values
// are the defaults of the settings, the same ones InitData shows without a document.
SymmetryToolSources::SymmetryToolSources()
    : enableSymmetricalPainting("enable-symmetrical-painting", false, false),
      symmetricalPainting("toggle-symmetrical-painting", Picture::CSymmetryData::defaultSymmetricalPainting, false),
      planeAngleOffset("set-plane-angle-offset", float(Picture::CSymmetryData::defaultAngleOffset), false),
      planesVisibility("toggle-planes-visibility", Picture::CSymmetryData::defaultPlanesVisibility, false),
      selectedColour(DataBinding::ColourSelectors::get().withColour(
          "selected-symmetry-plane-color-id", "selected-symmetry-plane-color", Picture::CSymmetryData::defaultColor)),
      verticalPlane("toggle-vertical-plane", Picture::CSymmetryData::defaultVerticalPlane, false),
      horizontalPlane("toggle-horizontal-plane", Picture::CSymmetryData::defaultHorizontalPlane, false),
      segmentNumber("set-segment-number", float(Picture::CSymmetryData::defaultSegmentNumber), false) {}

void SymmetryToolSources::initializeColour() {
    // Each start binds the selector to the id again: once is enough.
    if (mColourInitialized) return;
    // The flag goes up before the call, so a call that came back here from within Initialize would
    // return at once.
    mColourInitialized = true;
    selectedColour->Initialize();
}

// ---------------------------------------------------------------- the tool

CSymmetryTool::NameKeeper::NameKeeper(CSymmetryTool* tool) : mTool(tool) { LiveSymmetryTools().push_back(tool); }

CSymmetryTool::NameKeeper::~NameKeeper() {
    // The keeper is declared before the tool's reset handler and colour source, so it is destroyed
    // after them, when they have already taken their names out of the registries. The dying tool
    // leaves the list first; otherwise back() could return it and file members that no longer
    // exist.
    std::erase(LiveSymmetryTools(), mTool);
    // With no tool left there is nothing to file, and back() on an empty vector is undefined.
    if (LiveSymmetryTools().empty()) return;
    CSymmetryTool* newest = LiveSymmetryTools().back();
    DataBinding::EventResponderRegistry::instance()->add(&newest->mResetHandler);
    DataBinding::BindingServices()->addToRegistry(&newest->mShowCurrentColour);
}

// The sources come first because the bindings below attach to them. The keeper only stores the
// pointer, so it may be handed a tool that is still being built. The plane switches and the
// segment number get no listener here.
CSymmetryTool::CSymmetryTool()
    : mSources(SymmetryToolSources::instance()),
      mNameKeeper(this),
      mResetHandler("reset-symmetrical-painting", this, &CSymmetryTool::OnResetData),
      mShowCurrentColour("symmetry-plane-show-current-color", true, false) {
    mPaintingBinding.bind(&mSources.symmetricalPainting, this, &CSymmetryTool::OnSymmetricalPaintingToggle, false);
    mOffsetBinding.bind(&mSources.planeAngleOffset, this, &CSymmetryTool::OnPlaneAngleOffsetSlider, false);
    mVisibilityBinding.bind(&mSources.planesVisibility, this, &CSymmetryTool::OnPlanesVisibilityToggle, false);
    (void)mSources.selectedColour->colourBindings().bind(this, &CSymmetryTool::OnPlaneColorDropDown, false);
}

CSymmetryTool::~CSymmetryTool() {
    // The colour selector outlives the tool: its binding must not call a
    // tool that is gone. The member bindings leave their sources by
    // themselves.
    (void)mSources.selectedColour->colourBindings().unbind(this);
}

// The pointer leads into the canvas of the current edit area, so each caller fetches it afresh
// instead of keeping it across events, when another document may have become current.
Picture::CSymmetryData* CSymmetryTool::CurrentRecord() {
    Document::EditArea* area = Document::EditArea::GetCurrent();
    Picture::canvas* c = area != nullptr ? area->GetCanvas() : nullptr;
    return c != nullptr ? &c->symmetry : nullptr;
}

void CSymmetryTool::InvalidateView() {
    Document::EditArea* area = Document::EditArea::GetCurrent();
    if (Picture::canvas* c = area != nullptr ? area->GetCanvas() : nullptr) c->Invalidate();
}

// The record is changed first and then copied into the sources. The order matters because the
// listeners copy a source back into the record: the painting switch must already be on in the
// record when its source is written.
void CSymmetryTool::InitData() {
    SymmetryToolSources& s = mSources;
    if (Picture::CSymmetryData* record = CurrentRecord()) {
        record->symmetricalPainting = true;
        record->UpdatePlanes();
        // Each write tells its listeners, which may write the record again.
        s.enableSymmetricalPainting.setValue(true, nullptr);
        s.symmetricalPainting.setValue(record->symmetricalPainting, nullptr);
        // The source holds a float, so the listener may put a slightly rounded angle back into the
        // record.
        s.planeAngleOffset.setValue(float(record->angleOffset), nullptr);
        s.planesVisibility.setValue(record->planesVisibility, nullptr);
        s.selectedColour->colour().setValue((unsigned int)record->color, nullptr);
    } else {
        // Without a document the listeners find no record and return, so these writes change only
        // the controls.
        s.enableSymmetricalPainting.setValue(false, nullptr);
        s.symmetricalPainting.setValue(Picture::CSymmetryData::defaultSymmetricalPainting, nullptr);
        s.planeAngleOffset.setValue(float(Picture::CSymmetryData::defaultAngleOffset), nullptr);
        s.planesVisibility.setValue(Picture::CSymmetryData::defaultPlanesVisibility, nullptr);
        s.selectedColour->colour().setValue((unsigned int)Picture::CSymmetryData::defaultColor, nullptr);
    }
    s.initializeColour();
}

void CSymmetryTool::ResetData() {
    Document::EditArea* area = Document::EditArea::GetCurrent();
    // The record is reset before the sources are written, so a listener that answers a write, and
    // perhaps records a script line, sees the other settings already at their defaults.
    if (Picture::canvas* c = area != nullptr ? area->GetCanvas() : nullptr) c->symmetry.ResetData(c->height, c->width);
    SymmetryToolSources& s = mSources;
    s.symmetricalPainting.setValue(Picture::CSymmetryData::defaultSymmetricalPainting, nullptr);
    s.planeAngleOffset.setValue(float(Picture::CSymmetryData::defaultAngleOffset), nullptr);
    s.planesVisibility.setValue(Picture::CSymmetryData::defaultPlanesVisibility, nullptr);
    s.selectedColour->colour().setValue((unsigned int)Picture::CSymmetryData::defaultColor, nullptr);
    InvalidateView();
}

void CSymmetryTool::OnResetData(const DataBinding::IEventSender*, const DataBinding::IEventArguments*) {
    ResetData();
}

void CSymmetryTool::OnSymmetricalPaintingToggle(const DataBinding::IDataSource*) {
    Picture::CSymmetryData* record = CurrentRecord();
    if (record == nullptr) return;
    record->symmetricalPainting = mSources.symmetricalPainting.getValue();
    // The planes are rebuilt before the redraw and before the script line, so both follow the new
    // switch.
    record->UpdatePlanes();
    InvalidateView();
    rec_symmetry(*record);
}

// Runs for the slider and also for UpdateAngle, which turns the planes by writing the same source.
void CSymmetryTool::OnPlaneAngleOffsetSlider(const DataBinding::IDataSource*) {
    Picture::CSymmetryData* record = CurrentRecord();
    if (record == nullptr) return;
    const double offset = double(mSources.planeAngleOffset.getValue());
    // A value that is no angle leaves the planes where they are.
    if (!std::isfinite(offset)) return;
    record->angleOffset = offset;
    InvalidateView();
    // A drag records once, at the release.
    if (mDragMode == kIdle) rec_symmetry(*record);
}

void CSymmetryTool::OnPlanesVisibilityToggle(const DataBinding::IDataSource*) {
    Picture::CSymmetryData* record = CurrentRecord();
    if (record == nullptr) return;
    // Visibility and colour are not among the fields of the symmetry script line, so this listener
    // and the colour one record nothing.
    record->planesVisibility = mSources.planesVisibility.getValue();
    InvalidateView();
}

void CSymmetryTool::OnPlaneColorDropDown(const DataBinding::IDataSource*) {
    Picture::CSymmetryData* record = CurrentRecord();
    if (record == nullptr) return;
    // Only the low 24 bits are kept: 0xFF204060 is stored as 0x00204060.
    record->color = mSources.selectedColour->colour().getValue() & 0x00FFFFFFu;
    record->UpdatePlanes();
    InvalidateView();
}

// ---------------------------------------------------------------- geometry

bool CSymmetryTool::CentreInWindow(double& wx, double& wy) const {
    Document::EditArea* area = Document::EditArea::GetCurrent();
    const Picture::CSymmetryData* record = CurrentRecord();
    // A record exists only when there is an edit area with a canvas, so this test also covers the
    // use of area below.
    if (record == nullptr) return false;
    // The view converts in 16.16 fixed point: a centre at 10.5 goes in as 688128, and dividing the
    // result by 65536 gives window units with their fraction.
    int in[2] = {SymmetryFixed(record->centre_h), SymmetryFixed(record->centre_v)};
    int out[2] = {0, 0};
    area->picture_fixed_to_window_fixed(in, out);
    wx = out[0] / 65536.0;
    wy = out[1] / 65536.0;
    return true;
}

bool CSymmetryTool::ToDocument(Document::DocPoint window, double& x, double& y) {
    Document::EditArea* area = Document::EditArea::GetCurrent();
    if (area == nullptr || area->GetCanvas() == nullptr) return false;
    int in[2] = {SymmetryFixed(window.h), SymmetryFixed(window.v)};
    int out[2] = {0, 0};
    area->window_fixed_to_picture_fixed(in, out);
    x = out[0] / 65536.0;
    y = out[1] / 65536.0;
    return true;
}

bool CSymmetryTool::OverCenter(Document::DocPoint window) const {
    const Picture::CSymmetryData* record = CurrentRecord();
    if (record == nullptr || !record->symmetricalPainting || !record->planesVisibility) return false;
    double wx = 0, wy = 0;
    if (!CentreInWindow(wx, wy)) return false;
    const double n = Picture::CSymmetryData::nodeSize;
    // The handle is a square reaching nodeSize to each side of the centre, edges included. It is
    // measured in window units, so its size under the pointer does not change with the zoom.
    return wx - n <= window.h && window.h <= wx + n && wy - n <= window.v && window.v <= wy + n;
}

bool CSymmetryTool::OverPlane(Document::DocPoint window) {
    const Picture::CSymmetryData* record = CurrentRecord();
    if (record == nullptr || !record->symmetricalPainting || !record->planesVisibility) return false;
    double wx = 0, wy = 0;
    if (!CentreInWindow(wx, wy)) return false;
    // The plane angles belong to the document while the test runs in the window, so the rotation
    // of the view is added. UpdateAngle works in document coordinates and needs no such term.
    const double rho = Document::EditArea::GetCurrent()->areaGetViewRotAngle();
    const double dx = wx - window.h, dy = wy - window.v;
    // The count is held to the size of the table, so a larger one cannot make the loop read past
    // planeAngles.
    const int planes = std::min(int(record->planeCount), Picture::CSymmetryData::kMostPlanes);
    for (int i = 0; i < planes; ++i) {
        const double phi = record->planeAngles[size_t(i)] + (record->angleOffset + rho);
        const double s = std::sin(phi), c = std::cos(phi);
        // The plane runs through the centre along (sin phi, cos phi). t is the part of the
        // pointer's offset along it, and (ex, ey) is what remains at right angles. With phi 0 and
        // an offset of (3, 10), t is 10 and the remainder (3, 0), a distance of 3. t may be
        // negative, so both halves of the line count.
        const double t = dx * s + dy * c;
        const double ex = dx - t * s, ey = dy - t * c;
        // Within half the node size of the line.
        if (ex * ex + ey * ey <= double(Picture::CSymmetryData::nodeSize)) {
            // Where lines lie close together the first one in the table wins. UpdateAngle later
            // turns the planes by this index.
            mPlaneIndex = i;
            return true;
        }
    }
    return false;
}

void CSymmetryTool::UpdateCenter(Document::DocPoint window) {
    Document::EditArea* area = Document::EditArea::GetCurrent();
    double x = 0, y = 0;
    if (!ToDocument(window, x, y)) return;
    Picture::canvas& c = *area->GetCanvas();
    c.symmetry.centre_h = std::min(double(c.width), std::max(0.0, x));
    c.symmetry.centre_v = std::min(double(c.height), std::max(0.0, y));
    c.Invalidate();
}

void CSymmetryTool::UpdateAngle(Document::DocPoint window) {
    Picture::CSymmetryData* record = CurrentRecord();
    double x = 0, y = 0;
    if (record == nullptr || !ToDocument(window, x, y)) return;
    const double dx = x - record->centre_h, dy = y - record->centre_v;
    // The pointer on the centre has no direction: the planes stay.
    if (dx == 0.0 && dy == 0.0) return;
    constexpr double pi = std::numbers::pi;
    // The pointer's direction from the centre, from straight up towards the left.
    double e = std::atan(dx / dy);
    // atan covers only half a turn, so the signs pick the quadrant. Left gives pi/2, down pi,
    // right 3pi/2 and straight up 2pi. With dy at 0 the division gives an infinity, whose
    // arctangent is a quarter turn, and adding pi makes it left or right.
    if (dy >= 0)
        e += pi;
    else if (dx >= 0)
        e += 2 * pi;
    const int index = std::clamp(int(mPlaneIndex), 0, Picture::CSymmetryData::kMostPlanes - 1);
    const double p = record->planeAngles[size_t(index)];
    // The offset is the turn that brings the dragged plane onto the pointer, kept positive. For a
    // plane at pi/2, a pointer at pi gives pi/2, and a pointer at pi/4 gives 2pi - pi/2 + pi/4,
    // that is 7pi/4.
    const double offset = e > p ? e - p : 2 * pi - p + e;
    mSources.planeAngleOffset.setValue(float(offset), nullptr);
    // The listener of the source has stored the angle rounded to float; this puts the full double
    // back, so it has to follow setValue.
    record->angleOffset = offset;
    InvalidateView();
}

// ---------------------------------------------------------------- events

void CSymmetryTool::OnMouseDown(const Tools::DocEvent& event) {
    // A further press during a drag is ignored, so the drag keeps its mode and its plane.
    if (mDragMode != kIdle) return;
    // The centre is tested first: the planes all pass through it, so a test of the planes would
    // claim the handle as well.
    if (OverCenter(event.windowPoint)) {
        busy = true;
        mDragMode = kMovingCentre;
    } else if (OverPlane(event.windowPoint)) {
        busy = true;
        mDragMode = kRotatingPlanes;
    }
}

void CSymmetryTool::OnMouseMove(const Tools::DocEvent& event) {
    if (mDragMode == kMovingCentre)
        UpdateCenter(event.windowPoint);
    else if (mDragMode == kRotatingPlanes)
        UpdateAngle(event.windowPoint);
}

void CSymmetryTool::OnMouseUp(const Tools::DocEvent& event) {
    // The last update runs while the drag mode is still set, which keeps OnPlaneAngleOffsetSlider
    // from recording a line of its own. Going idle before this update would record a rotation
    // twice.
    if (mDragMode != kIdle) {
        if (mDragMode == kMovingCentre)
            UpdateCenter(event.windowPoint);
        else
            UpdateAngle(event.windowPoint);
        // One line per drag, with the settings as the release left them.
        mDragMode = kIdle;
        if (Picture::canvas* c = event.GetCanvas()) rec_symmetry(c->symmetry);
    }
    mDragMode = kIdle;
    busy = false;
}

void CSymmetryTool::OnTrackCursor(const Tools::DocEvent& event) {
    int cursor = -1;
    // During a drag the cursor follows the mode without a hit test. That also protects the drag,
    // since OverPlane overwrites mPlaneIndex and would change the plane being turned when the
    // pointer crosses another line.
    if (mDragMode == kMovingCentre)
        cursor = kCentreCursor;
    else if (mDragMode == kRotatingPlanes)
        cursor = kPlaneCursor;
    else if (OverCenter(event.windowPoint))
        cursor = kCentreCursor;
    else if (OverPlane(event.windowPoint))
        cursor = kPlaneCursor;
    Tools::ToolEnvironment::get().SetCursor(cursor);
}

// ---------------------------------------------------------------- mode switch

void UpdateSymmetryTool() {
    Tools::CToolSelector& selector = Tools::g_Tool();
    const Picture::CSymmetryData* record = CSymmetryTool::CurrentRecord();
    // For a document in kaleidoscope mode the mirror tool is replaced here, and the second block
    // then finds the new tool's number and makes it read the settings, all in one call. Without a
    // document the tool stays and its controls show the defaults.
    if (selector.number() == kMirrorPaintingToolNumber) {
        if (record != nullptr && record->paintingMode == 1)
            (void)Tools::set_tool(kKaleidoscopeToolNumber);
        else
            selector.GetCurrentTool()->ResetTool();
    }
    // Read again: the first step may have changed it.
    if (selector.number() == kKaleidoscopeToolNumber) {
        record = CSymmetryTool::CurrentRecord();
        if (record != nullptr && record->paintingMode == 0)
            (void)Tools::set_tool(kMirrorPaintingToolNumber);
        else
            selector.GetCurrentTool()->ResetTool();
    }
}

} // namespace Zantiq::Orvella::Transform
