// The layer controls of the layers panel and the property bars: the data
// source "layer-opacity" (0 to 65,535, 65,535 fully opaque) that follows the
// current layer, and "layer-selected" (the document has a current layer). A
// value the user interface writes is applied to the selected layers (a group
// passes it to its members) in one undo step and recorded as
// floating_opacity; a value the program writes is only shown. Likewise the
// feather of the current image layer's path selections ("layer-feather",
// 16.16 pixels, token floating_feather) and the line width of the selected
// shapes ("shape-line-width", 16.16 pixels, token shape_linewidth).
#pragma once

#include <memory>

#include "databinding/data_source.h"
#include "databinding/typed_data_source.h"
#include "picture/picture_forward.h"
#include "platform/core/registered.h"

struct session_channel;
struct token_header;

namespace Zantiq::Orvella::LayerOps {

// The path-selection area's work on a layer's own path selections: they take
// a feather (every path of a path group too) and are rendered again into its
// selection mask; and they are restored (representatives of a mask deleted,
// every path rendered again into the mask). Headless: nothing is rendered
// and no layer has a path selection to restore.
class ILayerPaths {
public:
    virtual ~ILayerPaths() = default;
    virtual void feather_path_selections(Picture::picture*, int32_t /*feather*/) {}
    // Whether a plain selected path (not a mask's representative) is there.
    virtual bool restorable(Picture::picture*) { return false; }
    virtual void restore(Picture::picture*) {}
};
using LayerPaths = Registered<ILayerPaths>;

class LayerControls : public DataBinding::IDataListener {
public:
    // Named sources join the data-source registry; the default made before
    // start-up installs one stays out of it.
    explicit LayerControls(bool named = false);
    ~LayerControls() override;
    LayerControls(const LayerControls&) = delete;
    LayerControls& operator=(const LayerControls&) = delete;

    int opacity() const { return mOpacity.getValue(); }
    int feather() const { return mFeather.getValue(); }
    int line_width() const { return mLineWidth.getValue(); }
    bool layerSelected() const { return mSelected.getValue(); }
    // Whether the current layer can be trimmed (the panel's Trim button).
    bool layerTrimmable() const { return mTrimmable.getValue(); }
    DataBinding::DataSource<int>& opacitySource() { return mOpacity; }
    DataBinding::DataSource<int>& featherSource() { return mFeather; }
    DataBinding::DataSource<int>& lineWidthSource() { return mLineWidth; }

    // Shows a value without applying it; true when it changed.
    bool show_opacity(int value);
    bool show_feather(int value);
    bool show_line_width(int value);
    // Follows the main canvas's current layer: its opacity (65,535 for a
    // group, or with no current layer) and whether there is one. Enables the
    // layer controls (preserve transparency, pick up underlying colour,
    // depth method, composite method, opacity) only for a current layer that
    // is not text while the transform tool is not current; preserve
    // transparency stays off for watercolour and liquid-ink layers. Tells
    // "layer-trimmable" whether trim has a layer to act on.
    void reset();
    // Whether the control of an update category is enabled (the five above);
    // false for any other category.
    bool control_enabled(short category) const;
    // Applies an opacity to the selected layers of the main canvas in one
    // undo step (none when no layer changes) and records floating_opacity,
    // also when nothing was selected. False without a main canvas, or when
    // the undo step could not be opened (nothing changes then).
    bool apply_opacity(int value);

    // Gives the current image layer's path selections a feather (0 to 50
    // pixels) in one undo step and records floating_feather. A layer without
    // path selections, or whose mask holds a pixel selection, is refused with
    // an alert; so is a feather whose undo step cannot be opened. The control
    // goes back to the layer's own feather and the layer is unchanged.
    bool apply_feather(int value);
    // A layer whose feather undo changed: its path selections rendered again.
    void refeather(Picture::picture* p, int value);
    // Gives every selected shape (a group's shapes too) a line width (0 to
    // 100 pixels; 0 is no outline) in one undo step and records
    // shape_linewidth, also when no shape was selected. False without a main
    // canvas or when the undo step could not be opened.
    bool apply_line_width(int value);

    void onSourceChanged(const DataBinding::IDataSource* source) override;

    // Follows the layer list of that source from now on (the installed
    // panel's), leaving the one followed before: every change of the list,
    // another current layer among them, resets the controls.
    void follow_layers(DataBinding::IDataSource* layers);

private:
    class LayersWatch : public DataBinding::IDataListener {
    public:
        explicit LayersWatch(LayerControls& controls) : mControls(controls) {}
        void onSourceChanged(const DataBinding::IDataSource*) override { mControls.reset(); }

    private:
        LayerControls& mControls;
    };

    DataBinding::DataSource<int> mOpacity;
    DataBinding::DataSource<int> mFeather;
    DataBinding::DataSource<int> mLineWidth;
    DataBinding::DataSource<bool> mSelected;
    DataBinding::DataSource<bool> mTrimmable;
    bool mShowing = false; // the program itself writes the value
    std::unique_ptr<LayersWatch> mLayersWatch;
    // Preserve transparency, pick up underlying colour, depth method,
    // composite method, opacity: their update categories and states.
    static constexpr short kControlCategories[5] = {282, 277, 186, 187, 196};
    bool mEnabled[5] = {false, false, false, false, false};
};

// The layers panel's controls (made on first use; the first start-up makes
// the named ones).
LayerControls& Controls();

// The change record of one layer's opacity in a layer-structure undo entry;
// registered at start-up.
void register_layer_control_records();

// Token 98: "floating_opacity V" with V from 0 to 1.0.
void rec_floating_opacity(int value);
bool proc_floatwin_opacity(short request, session_channel* channel, token_header* header, char** text,
                           bool alternate);
// The fill switch of shapes: every selected shape filled or not, in one
// undo step, recorded as shape_fill; false without a current layer.
bool apply_shape_fill(bool on);
// Token 210: "shape_fill is_on N" with N 0 or 1.
bool proc_shape_fill(short request, session_channel* channel, token_header* header, char** text, bool alternate);

// Token 97: "floating_feather V" with V from 0 to 50.0 pixels.
bool proc_floatwin_feather(short request, session_channel* channel, token_header* header, char** text,
                           bool alternate);
// Token 213: "shape_linewidth V" with V from 0 to 100.0 pixels.
bool proc_floatwin_linewidth(short request, session_channel* channel, token_header* header, char** text,
                             bool alternate);

} // namespace Zantiq::Orvella::LayerOps
