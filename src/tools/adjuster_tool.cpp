#include "tools/adjuster_tool.h"

#include <algorithm>

#include "tools/dropper_tool.h"

namespace Zantiq::Orvella::Tools {

void CBaseAdjusterTool::AdjustLayerDown(const DocEvent& event) {
    DocEvent copy = event;
    ILayerHandles& layers = LayerHandles::get();
    short handle = 0;
    if (layers.HitHandle(copy, handle)) {
        handleIndex = handle;
        floater_handles_proc_down(copy);
        busy = true;
        handlesShown = true;
        return;
    }
    uint32_t m = copy.modifiers & kModifierMask;
    if (layerAdjust && (m == kCommandKey || m == (kCommandKey | kShiftKey) || m == (kCommandKey | kOptionKey))) {
        copy.modifiers &= ~kCommandKey;
        layerAdjust = false;
    } else if (m == (kShiftKey | kOptionKey)) {
        CDropperTool::dropper_down(copy, false, true);
        busy = true;
        return;
    }
    m = copy.modifiers & kModifierMask;
    if (m == (kControlKey | kOptionKey | kShiftKey)) copy.modifiers &= ~kModifierMask;
    layers.HandleDrag(copy, 0);
    adjustMode = kMoveLayers;
    busy = true;
    handlesShown = false;
}

void CBaseAdjusterTool::AdjustLayerMove(const DocEvent& event) {
    if (adjustMode == kIdle) return;
    if (adjustMode == kMoveLayers)
        LayerHandles::get().HandleDrag(event, 1);
    else
        floater_handles_proc_move(event);
}

void CBaseAdjusterTool::AdjustLayerUp(const DocEvent& event) {
    if (adjustMode == kMoveLayers) {
        LayerHandles::get().HandleDrag(event, 2);
        adjustMode = kIdle;
    } else if (adjustMode != kIdle) {
        floater_handles_proc_up(event);
    }
    busy = false;
    handlesShown = false;
}

void CBaseAdjusterTool::floater_handles_proc_down(const DocEvent& event) {
    previousOverlay = Neutral::CNRect::ZeroRect;
    currentOverlay = Neutral::CNRect::ZeroRect;
    const bool command = (event.modifiers & kCommandKey) != 0;
    const bool side = (handleIndex & 1) != 0;
    int base = kScaleLayer;
    switch (LayerHandles::get().CurrentLayerClass()) {
    case 1: base = kScaleShapes; break;
    case 2: base = kScaleText; break;
    default: break;
    }
    adjustMode = uint8_t(base + (command ? (side ? 2 : 1) : 0));
    LayerHandles::get().Transform(adjustMode, event, 0, handleIndex);
}

void CBaseAdjusterTool::floater_handles_proc_up(const DocEvent& event) {
    handlesPhase(event, 2);
    adjustMode = kIdle;
}

void CBaseAdjusterTool::handlesPhase(const DocEvent& event, ReplacementMouseEvent phase) {
    ILayerHandles& layers = LayerHandles::get();
    EditArea* area = event.IsValid() ? event.GetArea() : nullptr;
    currentOverlay = adjustMode == kScaleShapes ? Neutral::CNRect::ZeroRect : layers.HandlesRect(area, adjustMode);
    const Neutral::CNRect u = UpdatedInvalidationRect(area);
    if (u.x != 0 || u.y != 0 || u.width != 0 || u.height != 0) layers.InvalidateOverlay(area, u);
    layers.Transform(adjustMode, event, phase, handleIndex);
}

Neutral::CNRect CBaseAdjusterTool::UpdatedInvalidationRect(EditArea* area) const {
    const float margin =
        area ? std::max(2.0f, 2.0f * float(LayerHandles::get().Zoom(area)) / 65536.0f) : 2.0f;
    return currentOverlay.expand(margin, margin).unionRect(previousOverlay);
}

} // namespace Zantiq::Orvella::Tools
