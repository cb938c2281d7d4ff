/*
 * Owns the one current tool, builds tools from their numbers and passes pointer events on. A
 * handler may switch tools while it runs, so the mouse and cursor methods hold a Dispatch, and a
 * tool replaced meanwhile is parked in retired_ until the outermost Dispatch ends. A tool's busy
 * flag marks a drag: it blocks further presses and makes set_tool put a switch off, and
 * ValidateTool takes up the pending number.
 */
#include "tools/tool_selector.h"

#include <cassert>

#include "document/edit_area.h"
#include "tools/adjuster_tool.h"
#include "tools/brush_tool.h"
#include "tools/direct_selection_tool.h"
#include "tools/dropper_tool.h"
#include "tools/cloner_tool.h"
#include "tools/density_tools.h"
#include "tools/eraser_tool.h"
#include "tools/rubber_stamp_tool.h"
#include "tools/navigation_tools.h"
#include "tools/selection_tools.h"
#include "tools/pen_tool.h"
#include "tools/quick_curve_tool.h"
#include "tools/perspective_grid_tool.h"
#include "tools/shape_tool.h"
#include "tools/tool_thumbnails.h"
#include "platform/core/main_thread.h"

namespace Zantiq::Orvella::Tools {

namespace {

bool validNumber(short n) { return n >= kFirstToolNumber && n <= kLastToolNumber; }

// A function-local static, so factories can be registered even during static initialisation.
std::map<short, CToolSelector::ToolFactory>& factories() {
    static std::map<short, CToolSelector::ToolFactory> table;
    return table;
}

} // namespace

// A registered factory takes precedence over the switch in CreateTool; an empty one brings the
// built-in tool back. The tool already current is not rebuilt.
void CToolSelector::RegisterToolFactory(short n, ToolFactory factory) {
    ORVELLA_ASSERT_MAIN_THREAD();
    if (factory)
        factories()[n] = factory;
    else
        factories().erase(n);
}

// The first tool also comes from CreateTool, so a factory for the brush affects it only if
// registered before the first g_Tool() call.
CToolSelector::CToolSelector() : current_(CreateTool(kBrushToolNumber)) {}
CToolSelector::~CToolSelector() = default;

std::unique_ptr<CTool> CToolSelector::CreateTool(short n) {
    std::unique_ptr<CTool> tool;
    if (!validNumber(n)) return tool;
    if (auto f = factories().find(n); f != factories().end()) {
        // A factory that returns null ends the search: the switch below is not tried, and
        // SetNewTool keeps the tool it has.
        tool = f->second();
        if (tool) tool->toolNumber = n;
        return tool;
    }
    switch (n) {
    case 1: tool = std::make_unique<CBrushTool>(); break;
    case 2: tool = std::make_unique<CFloaterAdjusterTool>(); break;
    case 10: tool = std::make_unique<CPathAdjusterTool>(); break;
    case kPenToolNumber: tool = std::make_unique<CShapesPenTool>(); break;
    case kAddPointToolNumber: tool = std::make_unique<CAddPointTool>(); break;
    case kRemovePointToolNumber: tool = std::make_unique<CRemovePointTool>(); break;
    case kCornerPointToolNumber: tool = std::make_unique<CCornerPointTool>(); break;
    case kQuickCurveToolNumber: tool = std::make_unique<CShapesQuickCurveTool>(); break;
    case kScissorsToolNumber: tool = std::make_unique<CScissorsTool>(); break;
    // Two numbers share this class; the toolNumber set at the end tells them apart.
    case kDirectSelectionTool:
    case kDirectObjectSelectionTool: tool = std::make_unique<CDirectSelectionTool>(); break;
    case kRectangleShapeToolNumber:
    case kOvalShapeToolNumber: tool = CShapeTool::ShapeToolForMode(n); break;
    case kTextToolNumber: tool = std::make_unique<CTextTool>(); break;
    case kRectSelectionToolNumber: tool = std::make_unique<CSelRectTool>(); break;
    case kOvalSelectionToolNumber: tool = std::make_unique<CSelOvalTool>(); break;
    case kLassoToolNumber: tool = std::make_unique<CLassoTool>(); break;
    case kPolygonSelectionToolNumber: tool = std::make_unique<CPolygonSelectionTool>(); break;
    case kDodgeToolNumber: tool = std::make_unique<CDodgeTool>(); break;
    case kBurnToolNumber: tool = std::make_unique<CBurnTool>(); break;
    case kClonerToolNumber: tool = std::make_unique<CClonerTool>(); break;
    case kRubberStampToolNumber: tool = std::make_unique<CRubberStampTool>(); break;
    case kEraserToolNumber: tool = std::make_unique<CEraserTool>(); break;
    case 29: tool = std::make_unique<CDropperTool>(); break;
    case kMagnifierToolNumber: tool = std::make_unique<CMagnifierTool>(); break;
    case kHandToolNumber: tool = std::make_unique<CHandTool>(); break;
    case kRotateToolNumber: tool = std::make_unique<CRotateTool>(); break;
    case kPerspectiveGridToolNumber: tool = std::make_unique<CPerspectiveGridTool>(); break;
    default:
        // Tools whose own behaviour lives elsewhere start as plain tools
        // with the base's harmless defaults.
        if (validNumber(n)) tool = std::make_unique<CTool>();
        break;
    }
    if (tool) tool->toolNumber = n;
    return tool;
}

// The new tool is created before the old one is ended, so a failed creation leaves the current
// tool in place. EndTool gets the incoming number, BeginTool the outgoing one or 0 if there was
// none. The drag flags are cleared before BeginTool runs.
short CToolSelector::SetNewTool(short n) {
    ORVELLA_ASSERT_MAIN_THREAD();
    if (current_ && current_->toolNumber == n) return n;
    std::unique_ptr<CTool> next = CreateTool(n);
    if (!next) return number();
    short previous = 0;
    if (current_) {
        previous = current_->toolNumber;
        current_->EndTool(n);
        // A tool that switches from inside its own handler stays alive until
        // the handler has returned.
        if (dispatching_ > 0)
            retired_.push_back(std::move(current_));
        else
            current_.reset();
    }
    current_ = std::move(next);
    tracking = false;
    replacing = false;
    current_->BeginTool(previous);
    return current_->toolNumber;
}

// The answer is kept on the current tool, with 0 for no replacement. CheckToolReplacement writes
// the same field, so the later call decides what it holds.
bool CToolSelector::CheckSystemWideReplacement(const DocEvent& event) {
    if (!current_) return false;
    current_->replacement = CTool::CheckSystemWideReplacement(event);
    return current_->replacement != 0;
}

bool CToolSelector::CheckToolReplacement(const DocEvent& event) {
    ORVELLA_ASSERT_MAIN_THREAD();
    if (!current_) return false;
    current_->replacement = current_->CheckToolReplacement(event);
    return current_->replacement != 0;
}

void CToolSelector::OnMouseDown(const DocEvent& event) {
    const Dispatch dispatch(*this);
    if (!current_ || current_->busy) return;
    ToolThumbnails::get().mouseDown();
    current_->OnMouseDown(event);
    // The handler may have switched tools, so current_ is read again and tracking follows
    // whichever tool is current now.
    tracking = current_ && current_->busy;
}

void CToolSelector::OnReplacementMouseDown(const DocEvent& event) {
    const Dispatch dispatch(*this);
    if (!current_ || current_->busy) return;
    ToolThumbnails::get().mouseDown();
    current_->OnReplacementMouseDown(event);
    tracking = current_->busy;
}

void CToolSelector::OnMouseMove(const DocEvent& event) {
    const Dispatch dispatch(*this);
    if (!current_) return;
    // A colour pick that the press left running samples on every move.
    if (CDropperTool::droppering)
        CDropperTool::dropper_move(event, DropperColors::get().MultiColorLoading());
    else
        current_->OnMouseMove(event);
}

void CToolSelector::OnReplacementMouseMove(const DocEvent& event) {
    const Dispatch dispatch(*this);
    if (current_) current_->OnReplacementMouseMove(event);
}

// A running colour pick is finished first, but unlike in OnMouseMove the tool still gets the
// event. busy is cleared after the handler, so a set_tool call from inside a busy tool is still
// put off.
void CToolSelector::OnMouseUp(const DocEvent& event) {
    const Dispatch dispatch(*this);
    if (!current_) return;
    if (CDropperTool::droppering) CDropperTool::dropper_up(event, DropperColors::get().MultiColorLoading());
    current_->OnMouseUp(event);
    current_->busy = false;
    ToolThumbnails::get().mouseUp();
}

void CToolSelector::OnReplacementMouseUp(const DocEvent& event) {
    const Dispatch dispatch(*this);
    if (!current_) return;
    current_->OnReplacementMouseUp(event);
    current_->busy = false;
    ToolThumbnails::get().mouseUp();
}

// Begins a drag without a mouse event, for operations 20 to 22 only; with another operation or a
// busy tool nothing changes. Both flags are set here because no press handler does it.
void CToolSelector::StartReplacementDrag(int operation, void* item) {
    if (!current_ || current_->busy || operation < 20 || operation > 22) return;
    current_->StartGuideDrag(ReplacementTool(operation), item);
    replacing = true;
    tracking = true;
}

void CToolSelector::OnTrackCursor(const DocEvent& event) {
    const Dispatch dispatch(*this);
    if (current_) current_->OnTrackCursor(event);
}

void CToolSelector::OnReplacementTrackCursor(const DocEvent& event) {
    const Dispatch dispatch(*this);
    if (current_) current_->OnReplacementTrackCursor(event);
}

void CToolSelector::EraseGhost(EditArea* area) {
    if (current_) current_->EraseGhost(area, false);
}

// pending_ is emptied before set_tool runs: a tool that is still busy makes set_tool hand the
// number back for later, and clearing afterwards could lose it.
void CToolSelector::ValidateTool() {
    const short n = pending_;
    pending_ = 0;
    if (validNumber(n)) set_tool(n);
}

// The tool is asked only while a single manager is counted and this one has not asked yet;
// otherwise the stored answer is returned. asked_ is set before set_tool, so a state change raised
// by that switch does not ask again.
bool CToolSelector::StateManager::AcceptStateChange(unsigned int changeId) {
    CToolSelector& selector = g_Tool();
    CTool* tool = selector.GetCurrentTool();
    if (tool == nullptr || sInstanceCount != 1 || asked_ || !tool->RequiresReset(changeId)) return answer_;
    answer_ = tool->QueryEndTool();
    asked_ = true;
    if (answer_ && tool->SwitchToNextTool()) set_tool(tool->GetNextTool());
    return answer_;
}

CToolSelector::Dispatch::Dispatch(CToolSelector& selector) : selector_(selector) {
    assert(Platform::on_main_thread() && "tools run on the main thread only");
    ++selector_.dispatching_;
}

// Dispatches nest when a handler causes another event. Only the outermost destroys the retired
// tools, as an inner one could delete a tool whose handler is still on the stack.
CToolSelector::Dispatch::~Dispatch() {
    if (--selector_.dispatching_ == 0) selector_.retired_.clear();
}

CToolSelector& g_Tool() {
    ORVELLA_ASSERT_MAIN_THREAD();
    static CToolSelector selector;
    return selector;
}

// The ids are toolbox indices, one below the tool number: the eyedropper's 28 is tool 29. Ids must
// stay unique, because emplace keeps the first name filed under an id.
ToolNameIdResolver::ToolNameIdResolver() {
    const std::pair<const char*, short> entries[] = {
        {"Rectangular Select Tool", 3}, {"Oval Select Tool", 4}, {"Lasso Tool", 5}, {"Eyedropper Tool", 28},
        {"Crop Tool", 8},               {"Move Tool", 1},        {"Zoom Tool", 30}, {"Pan Tool", 31},
        {"Rotate Tool", 32},            {"Fill Tool", 29},
    };
    for (const auto& [name, id] : entries) {
        ids_.emplace(name, id);
        names_.emplace(id, name);
    }
}

// A name that is not in the table is added with id 0, so a lookup can change the map.
short ToolNameIdResolver::getId(const std::string& name) { return ids_.try_emplace(name, short(0)).first->second; }

std::string ToolNameIdResolver::getName(short index) { return names_.try_emplace(index).first->second; }

ToolNameIdResolver& gToolNamesAndIds() {
    static ToolNameIdResolver resolver;
    return resolver;
}

// knows is asked first because the 0 that getId gives for a missing name would select tool 1.
// False can also mean that set_tool refused or delayed the change.
bool set_tool_by_name(const std::string& name) {
    ToolNameIdResolver& names = gToolNamesAndIds();
    if (!names.knows(name)) return false;
    return set_tool(short(names.getId(name) + 1));
}

// The recent brushes are reached through a registered sink, so the selector does not depend on
// their owner.
void CToolSelector::AddCurrentBrushToRecent() { Registered<IRecentBrushesSink>::get().addCurrentBrush(); }

} // namespace Zantiq::Orvella::Tools
