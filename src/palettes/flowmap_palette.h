// The flow map panel: the selected flow map of the current flow map library
// with its id, name, preview and seven parameters as named sources for the
// Flow Maps palette, and the five setters through which script playback
// changes the selected flow map's parameters.
#pragma once

#include "palettes/grain_item_panel.h"
#include "palettes/panel_instance.h"

namespace Zantiq::Orvella::Palettes {

class FlowmapPalette : public Palettes::GrainItemPanel, public PanelInstance<FlowmapPalette> {
public:
    void onSelectedFlowmapIdChanged(const DataBinding::IDataSource* source) { onSelectedIdChanged(source); }

    // Each makes the panel when there is none (without initialising it) and
    // sets one parameter unchanged: the linked flow map's setting, or the
    // panel's own value while none is linked.
    static void SetFlowMapRotation(float value);
    static void SetFlowMapScale(float value);
    static void SetFlowMapBrightness(float value);
    static void SetFlowMapContrast(float value);
    static void SetFlowMapInvert(bool value);

private:
    friend class PanelInstance<FlowmapPalette>;
    FlowmapPalette();
    static void SetNumber(const char* name, float value);
};

// Makes script playback of the flow map parameters reach the setters above;
// the receiver registered before hears every other parameter.
void AttachFlowMapScriptSetters();
void DetachFlowMapScriptSetters();

} // namespace Zantiq::Orvella::Palettes
