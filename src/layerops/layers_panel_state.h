// What the layers panel keeps while the program runs: its side of the layer
// list, the layer controls, the layer picking options and the layer switches,
// and the transform shapes are duplicated with.
#pragma once

#include "picture/picture.h"
#include "platform/core/owned_part.h"

namespace Zantiq::Orvella::LayerOps {

class LayerPanel;
class LayerControls;
class PickingOptions;
class LayerSwitches;

class LayersPanelState {
public:
    LayersPanelState();
    ~LayersPanelState();
    LayersPanelState(const LayersPanelState&) = delete;
    LayersPanelState& operator=(const LayersPanelState&) = delete;

    // Each is made on first use. The first start-up makes the controls, the
    // picking options and the switches anew (the controls' sources then join
    // the data-source registry); tests lend their own panel.
    OwnedPart<LayerPanel> panel;
    OwnedPart<LayerControls> controls;
    OwnedPart<PickingOptions> picking;
    OwnedPart<LayerSwitches> switches;
    // Whether a start-up has made its own controls, options and switches.
    bool started = false;
    // The transform shapes are duplicated with (set_duplicate_transform).
    Picture::ref_trans duplicate_transform{0, 0, 0x10000, 0, 0, 0x10000, 0x10000, 0, 0, 0x10000, 0, 0};
};

// The program's layers panel state. Never destroyed, so that calls made while
// static objects are torn down at exit still find it.
LayersPanelState& LayersPanelOfProgram();

} // namespace Zantiq::Orvella::LayerOps
