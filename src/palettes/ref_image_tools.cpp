// The reference image panel's tools: one drag at a time, the tool in use
// chosen from the selected tool and the keys held at each decision.
#include "palettes/ref_image_panel.h"

#include <algorithm>

#include "commands/update_dispatch.h"
#include "picture/canvas.h"
#include "platform/ui/mouse_event_arguments.h"
#include "tools/tool.h"

namespace Zantiq::Orvella::Palettes {

namespace {


// The 0 for no tool does not reach the cursor source, because UpdateCursor returns before asking
// for it.
int RefCursorOf(RefImageActiveTool tool) {
    switch (tool) {
    case kRefToolDropper: return 204;
    case kRefToolGrabber: return 205;
    case kRefToolZoomIn: return 208;
    case kRefToolZoomOut: return 209;
    default: return 0;
    }
}

// Gives null for null arguments and for any other kind of event, so callers must test the result.
const Framework::MouseEventArguments* RefMouseOf(const DataBinding::IEventArguments* arguments) {
    return dynamic_cast<const Framework::MouseEventArguments*>(arguments);
}

// Whole panel pixels become 16.16, so 12 becomes 786432.
Utility::Fixed2DVector RefPanelPoint(const Framework::MouseEventArguments& mouse) {
    return Utility::Fixed2DVector(int32_t(int64_t(mouse.point.x) * kRefImageOne), int32_t(int64_t(mouse.point.y) * kRefImageOne));
}

// The selected tool stays, since it outlasts the drag.
void ResetRefDrag() {
    RefImageDragState& d = RefImageDrag();
    d.active = kRefToolNone;
    d.replacement = kRefToolNone;
    d.owner = nullptr;
}

} // namespace

RefImageActiveTool RefImageSettings::UIToolToTool(int16_t button) {
    switch (button) {
    case 2: return kRefToolDropper;
    case 3: return kRefToolGrabber;
    case 4: return kRefToolZoomIn;
    default: return kRefToolNone;
    }
}

// The inverse of UIToolToTool for the three buttons. Zoom out has no button and gives 0, which
// would convert back to no tool.
int16_t RefImageSettings::ToolToUITool(RefImageActiveTool tool) {
    switch (tool) {
    case kRefToolDropper: return 2;
    case kRefToolGrabber: return 3;
    case kRefToolZoomIn: return 4;
    default: return 0;
    }
}

// Starts from the tool the drag began with, or the selected one between drags. With Space held or
// the grabber in use, Command zooms in and Command with Option zooms out; Space alone gives the
// grabber. After that Option means the dropper, tested before the magnifier's Command, so the
// magnifier with both keys and no Space picks a colour instead of zooming out.
RefImageActiveTool RefImageSettings::DetermineActiveReplacementTool() const {
    Tools::IToolEnvironment& keys = Tools::ToolEnvironment::get();
    const uint32_t modifiers = keys.CurrentModifiers();
    const bool command = (modifiers & Tools::kCommandKey) != 0;
    const bool option = (modifiers & Tools::kOptionKey) != 0;
    const bool space = keys.IsSpaceDown();
    const RefImageDragState& d = RefImageDrag();
    const RefImageActiveTool t = d.active != kRefToolNone ? d.active : d.selected;
    if (space || t == kRefToolGrabber) {
        if (command) return option ? kRefToolZoomOut : kRefToolZoomIn;
        if (space) return kRefToolGrabber;
    }
    if (option) return kRefToolDropper;
    if (t == kRefToolZoomIn && command) return kRefToolZoomOut;
    return t;
}

void RefImageSettings::UpdateCursor(RefImageActiveTool tool) {
    // With no tool the previous cursor stays.
    if (tool == kRefToolNone) return;
    DataBinding::DataSource<int>& cursor = RefImageCursorSource();
    cursor.setValue(RefCursorOf(tool), nullptr);
    // Told again, so that the framework hears of every decision.
    cursor.notify(nullptr);
}

uint32_t RefImageSettings::SampleImageWinPt(Utility::Fixed2DVector p) const {
    // Adding one before the shift gives the pixel right of the point: 12.0 reads column 13. The
    // casts turn a negative result into a large one, so -3.0 becomes 65534, beyond the right edge
    // of a panel narrower than that.
    const auto column = uint16_t(int16_t((int64_t(p.x) + kRefImageOne) >> 16));
    const auto row = uint16_t(int16_t((int64_t(p.y) + kRefImageOne) >> 16));
    const unsigned int q = panelImage.getSinglePixel(column, row);
    return ((q & 0xFFu) << 16) | (q & 0xFF00u) | ((q >> 16) & 0xFFu);
}

void RefImageSettings::dropperPick(Utility::Fixed2DVector p) {
    if (refPicture == nullptr) return;
    RefImageShell::get().pickMainColour(SampleImageWinPt(p));
}

// Setting owner and replacement is what makes ownsDrag true for the moves that follow. A zoom
// happens once, here on the press, and leaves viewCenter alone, so it grows or shrinks around the
// middle of the panel and not around the pointer.
void RefImageSettings::BeginTool(RefImageActiveTool tool, Utility::Fixed2DVector p) {
    RefImageDragState& d = RefImageDrag();
    d.active = d.selected;
    d.owner = this;
    d.replacement = tool;
    d.clickOrigin = p;
    switch (tool) {
    case kRefToolZoomIn:
        // Doubled in 64 bits and capped, so 1.5 goes to 3.0 and then to 4.0.
        scale = int32_t(std::min<int64_t>(int64_t(scale) * 2, kRefImageMaxScale));
        UpdateTransform();
        Redraw();
        break;
    case kRefToolZoomOut:
        // Halving 3000 gives 1500, which is raised to the minimum of 2048.
        scale = std::max(scale >> 1, kRefImageMinScale);
        UpdateTransform();
        Redraw();
        break;
    case kRefToolDropper: dropperPick(p); break;
    default: break;
    }
    UpdateCursor(tool);
}

// Zoom tools have no case here, so holding the button and moving does not zoom further. For the
// grabber, dividing by scale turns a panel distance into a picture distance: at 0.5, a move of 10
// panel pixels shifts the centre by 20 picture pixels the other way, and the picture follows the
// pointer.
void RefImageSettings::DragTool(Utility::Fixed2DVector p) {
    RefImageDragState& d = RefImageDrag();
    switch (d.replacement) {
    case kRefToolDropper: dropperPick(p); break;
    case kRefToolGrabber:
        // The scale is never 0: construction, the magnifier and the fit all
        // keep it at least one step above.
        viewCenter -= (p - d.clickOrigin) / std::max(scale, 1);
        // The origin moves along, so each step counts only the distance since the last one.
        d.clickOrigin = p;
        UpdateTransform();
        Redraw();
        break;
    default: break;
    }
}

void RefImageSettings::SwitchTool(RefImageActiveTool tool, Utility::Fixed2DVector p) {
    RefImageDragState& d = RefImageDrag();
    d.replacement = tool;
    // Restarting from the current point keeps the grabber from jumping by the distance covered
    // with the previous tool.
    d.clickOrigin = p;
    UpdateCursor(tool);
}

void RefImageSettings::EndTool(Utility::Fixed2DVector) {
    // Reset first, so that the cursor is chosen from the selected tool and the keys, not from the
    // finished drag.
    ResetRefDrag();
    UpdateCursor(DetermineActiveReplacementTool());
}

void RefImageSettings::CancelTool() {
    ResetRefDrag();
    // Shows the selected tool whatever keys are held, unlike EndTool.
    UpdateCursor(RefImageDrag().selected);
}

void RefImage_SetTool(int16_t button) {
    update_short_dispatcher(kRefImageToolCategory, button, false);
    RefImageDragState& d = RefImageDrag();
    // Stored before any cancelling, because CancelTool takes the cursor from it. An unknown code
    // selects no tool.
    d.selected = RefImageSettings::UIToolToTool(button);
    if (d.active != kRefToolNone && d.owner != nullptr) d.owner->CancelTool();
    else if (d.active != kRefToolNone) ResetRefDrag();
    RefImageSettings::UpdateCursor(d.selected);
}

// ---- events

void RefImageSettings::onDragStart(const DataBinding::IEventSender*, const DataBinding::IEventArguments* arguments) {
    const Framework::MouseEventArguments* mouse = RefMouseOf(arguments);
    // Without a picture no drag begins, and the later moves fail the ownsDrag test.
    if (mouse == nullptr || refPicture == nullptr) return;
    const Utility::Fixed2DVector p = RefPanelPoint(*mouse);
    RefImageDragState& d = RefImageDrag();
    d.active = d.selected;
    const RefImageActiveTool tool = DetermineActiveReplacementTool();
    d.replacement = tool;
    UpdateCursor(tool);
    if (tool == kRefToolNone) {
        // No tool is selected and no key stands in for one, so the active mark set above is taken
        // back.
        ResetRefDrag();
        return;
    }
    BeginTool(tool, p);
}

void RefImageSettings::onDragContinue(const DataBinding::IEventSender*,
                                      const DataBinding::IEventArguments* arguments) {
    const Framework::MouseEventArguments* mouse = RefMouseOf(arguments);
    if (!ownsDrag() || mouse == nullptr || refPicture == nullptr) return;
    const Utility::Fixed2DVector p = RefPanelPoint(*mouse);
    const RefImageActiveTool tool = DetermineActiveReplacementTool();
    // Keys are read again on each move, so pressing or releasing one in mid-drag changes the tool
    // from that point on.
    if (tool != RefImageDrag().replacement) SwitchTool(tool, p);
    DragTool(p);
    UpdateCursor(RefImageDrag().replacement);
}

void RefImageSettings::onDragEnd(const DataBinding::IEventSender*, const DataBinding::IEventArguments* arguments) {
    if (ownsDrag()) {
        if (refPicture != nullptr) {
            const Framework::MouseEventArguments* mouse = RefMouseOf(arguments);
            // EndTool ignores the point, so 0, 0 will do when the event carries no mouse data.
            EndTool(mouse != nullptr ? RefPanelPoint(*mouse) : Utility::Fixed2DVector(0, 0));
        } else {
            CancelTool();
        }
    }
    // Also reached when this panel owns no drag, so a release leaves the shared state idle in
    // either case.
    ResetRefDrag();
    UpdateCursor(DetermineActiveReplacementTool());
}

void RefImageSettings::OnModifierKeyChanged(const DataBinding::IEventSender*, const DataBinding::IEventArguments*) {
    const RefImageDragState& d = RefImageDrag();
    // During a drag the cursor keeps to the tool in use; the switch itself waits for the next move
    // in onDragContinue.
    UpdateCursor(d.replacement != kRefToolNone ? d.replacement : DetermineActiveReplacementTool());
}

void RefImageSettings::onZoomDoubleClick(const DataBinding::IEventSender*, const DataBinding::IEventArguments*) {
    if (refPicture != nullptr) {
        // Back to 1.0 with the centre kept; the magnifier is then selected even when there is no
        // picture.
        scale = kRefImageOne;
        UpdateTransform();
        Redraw();
    }
    RefImage_SetTool(ToolToUITool(kRefToolZoomIn));
}

void RefImageSettings::onPanDoubleClick(const DataBinding::IEventSender*, const DataBinding::IEventArguments*) {
    if (refPicture != nullptr) {
        // Brings the whole picture back into view, undoing both zooming and panning, before the
        // grabber is selected.
        ZoomToFit();
        CenterImage();
        UpdateTransform();
        Redraw();
    }
    RefImage_SetTool(ToolToUITool(kRefToolGrabber));
}

} // namespace Zantiq::Orvella::Palettes
