// The opacity control of the layers panel and the property bars: the data
// source "layer-opacity" (0 to 65,535, 65,535 fully opaque) that follows the
// current layer, and "layer-selected" (the document has a current layer). A
// value the user interface writes is applied to the selected layers (a group
// passes it to its members) in one undo step and recorded as
// floating_opacity; a value the program writes is only shown.
#pragma once

#include "databinding/data_source.h"
#include "databinding/typed_data_source.h"

class canvas;
struct session_channel;
struct token_header;

namespace Zantiq::Orvella::LayerOperations {

class LayerControls : public DataBinding::IDataListener {
public:
    // Named sources join the data-source registry; the default made before
    // start-up installs one stays out of it.
    explicit LayerControls(bool named = false);
    ~LayerControls() override;
    LayerControls(const LayerControls&) = delete;
    LayerControls& operator=(const LayerControls&) = delete;

    int opacity() const { return mOpacity.getValue(); }
    bool layerSelected() const { return mSelected.getValue(); }
    DataBinding::DataSource<int>& opacitySource() { return mOpacity; }

    // Shows a value without applying it; true when it changed.
    bool show_opacity(int value);
    // Follows the main canvas's current layer: its opacity (65,535 for a
    // group, or with no current layer) and whether there is one.
    void reset();
    // Applies an opacity to the selected layers of the main canvas in one
    // undo step (none when no layer changes) and records floating_opacity,
    // also when nothing was selected. False without a main canvas, or when
    // the undo step could not be opened (nothing changes then).
    bool apply_opacity(int value);

    void onSourceChanged(const DataBinding::IDataSource* source) override;

private:
    DataBinding::DataSource<int> mOpacity;
    DataBinding::DataSource<bool> mSelected;
    bool mShowing = false; // the program itself writes the value
};

// The installed controls (a default made on first use).
LayerControls& Controls();
void InstallControls(LayerControls* controls);

// The change record of one layer's opacity in a layer-structure undo entry;
// registered at start-up.
void register_layer_control_records();

// Token 98: "floating_opacity V" with V from 0 to 1.0.
void rec_floating_opacity(int value);
bool proc_floatwin_opacity(short request, session_channel* channel, token_header* header, char** text,
                           bool alternate);

} // namespace Zantiq::Orvella::LayerOperations
