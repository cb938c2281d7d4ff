// Start-up of the layer operations: what the panel's rows read of a layer,
// the script's view of the layer tree, and the token handlers.
#include "layerops/layerops.h"
#include "layerops/panel_mirroring.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "databinding/layers_model.h"
#include "layerops/align_layers.h"
#include "layerops/attribute_operations.h"
#include "layerops/drop_shadow.h"
#include "layerops/duplicate_operations.h"
#include "layerops/layer_commands.h"
#include "layerops/layer_controls.h"
#include "layerops/layer_enablers.h"
#include "layerops/layer_operation.h"
#include "layerops/layer_previews.h"
#include "layerops/layer_picking.h"
#include "layerops/layer_tokens.h"
#include "layerops/layers_panel_state.h"
#include "layerops/merge_modes.h"
#include "layerops/panel_responders.h"
#include "layerops/distort_layer.h"
#include "layerops/place_reference.h"
#include "layerops/reference_layers.h"
#include "layerops/reference_tokens.h"
#include "layers/layer_tree.h"
#include "picture/canvas.h"
#include "picture/masks_neighbour.h"
#include "picture/layers_neighbour.h"
#include "picture/tile_store.h"
#include "platform/image/image_buffer.h"
#include "script/builtin_vocabulary.h"
#include "script/layer_paths.h"

namespace Zantiq::Orvella::LayerOps {

namespace {

// What the panel's rows read of a live layer.
class LayerFieldsReader final : public DataBinding::ILayerFields {
public:
    // The returned fields are a snapshot: a row has to read the layer again to see a later change.
    // Hidden and locked are separate bits of the one flags word, so each is masked out on its own.
    // A layer counts as having a mask as soon as the pointer is set, whether or not that mask is
    // disabled.
    DataBinding::LayerFields readLayer(const Picture::cruiser& item) const override {
        DataBinding::LayerFields fields;
        fields.name = item.name.GetUTF8();
        fields.wholePicture = item.document_canvas;
        fields.depth = item.depth;
        fields.selected = item.selected;
        fields.open = item.is_open;
        fields.hidden = (item.flags & Picture::kCruiserHidden) != 0;
        fields.locked = (item.flags & Picture::kCruiserLocked) != 0;
        fields.hasMask = item.mask != nullptr;
        return fields;
    }
};

// The layer services the rows ask. The images belong to the document's
// thumbnail cache, at the panel's thumbnail size.
class RowServices final : public DataBinding::ILayerItemServices {
public:
    int getCruiserType(Picture::cruiser* item) override { return GetCruiserType(item); }
    // Gives null without asking the cache when there is no layer or when the thumbnail size is 0
    // or less, so a row has to cope with having no picture.
    Platform::ImageBuffer* getCruiserPreview(Picture::cruiser* item) override {
        const int size = thumbnailSize();
        return item != nullptr && size > 0 ? LayerPreviews::get().layerPreview(item, size) : nullptr;
    }
    // Besides the tests of getCruiserPreview, the layer must own a mask; a layer without one gives
    // null.
    Platform::ImageBuffer* getLayerMaskPreview(Picture::cruiser* item) override {
        const int size = thumbnailSize();
        return item != nullptr && item->mask != nullptr && size > 0 ? LayerPreviews::get().maskPreview(item, size)
                                                                    : nullptr;
    }
    // Focus is asked of the main canvas, not of the canvas the item belongs to, and setFocusedItem
    // sets it there too, so the two agree.
    bool isLayerMaskFocused(Picture::cruiser* item) override {
        return Registered<Picture::IMasks>::get().layer_mask_current(Picture::canvas::GetCanvasMainBuffer(), item);
    }
    void setFocusedItem(Picture::cruiser* item, bool mask) override {
        Registered<Picture::IMasks>::get().make_layer_mask_current(Picture::canvas::GetCanvasMainBuffer(), item, mask);
    }
    bool isLayerMaskDisabled(Picture::cruiser* item) override {
        return Registered<Picture::IMasks>::get().layer_mask_disabled(item);
    }
    // The same type number that MoveLayers tests before it turns a floating selection into a named
    // layer.
    bool isFloatingPicture(Picture::cruiser* item) override { return GetCruiserType(item) == 9; }

private:
    // Without a data source the size is 0, which makes both preview getters return null.
    static int thumbnailSize() {
        DataBinding::LayersDataSource* source = OrvellaLayersDataSource();
        return source != nullptr ? int(source->GetThumbnailSize()) : 0;
    }
};

// The script's view of the main canvas's layer tree for selecting by path.
class ScriptLayerTree final : public Script::IScriptLayers {
public:
    bool HasCurrentLayer() override { return main() && main()->selected_cruiser; }
    void InvalidateSelection() override {
        if (main()) main()->Invalidate();
    }
    // The selected marks go first, then the canvas is given null in place of a current layer.
    // MakeCurrent is the counterpart that passes a layer.
    void DeselectAll() override {
        Picture::canvas* c = main();
        if (c == nullptr) return;
        Picture::ILayersModel& model = Registered<Picture::ILayersModel>::get();
        model.deselect_floater(c, false);
        model.set_floating_picture(c, nullptr, true, true);
    }
    // Each call walks the list afresh, so a count holds only until the tree changes.
    int Count(layer group) override { return int(list(group).size()); }
    // Indexes run from the bottom layer up and start at 0. With three layers listed, 0 to 2 give a
    // layer, while 3 or -1 gives null.
    layer At(layer group, int index) override {
        const std::vector<Picture::cruiser*> items = list(group);
        return index >= 0 && size_t(index) < items.size() ? items[size_t(index)] : nullptr;
    }
    bool IsGroup(layer item) override { return Layers::is_container(asCruiser(item)); }
    // Sets just the flag; the panel is refreshed by ResetMasksAndFloaters, so a script can open
    // several groups before that one refresh.
    void OpenGroup(layer item) override {
        if (Picture::cruiser* c = asCruiser(item)) c->is_open = true;
    }
    bool HasCurrentFloating() override { return main() && main()->selected_cruiser; }
    // Changes which layer is current but leaves the selected marks to Select.
    void MakeCurrent(layer item) override {
        Picture::canvas* c = main();
        Picture::cruiser* chosen = asCruiser(item);
        if (c == nullptr || chosen == nullptr) return;
        if (auto* l = dynamic_cast<Picture::layer*>(chosen); l && l->is_floating) {
            // The canvas takes over the floating layer's two mask settings before that layer
            // becomes current. Mind the pairing: flag2 holds the protect setting and flag1 the
            // inverted one.
            c->floating_flag2 = l->mask_protect;
            c->floating_flag1 = l->mask_inverted;
        }
        Registered<Picture::ILayersModel>::get().set_floating_picture(c, chosen, false, true);
    }
    void Select(layer item) override {
        if (Picture::cruiser* c = asCruiser(item)) c->selected = true;
    }
    void ResetMasksAndFloaters() override { refresh_layer_panels(true); }

private:
    // Looked up on each use and never kept, so the view follows whichever canvas is the main one
    // at that moment.
    static Picture::canvas* main() { return Picture::canvas::GetCanvasMainBuffer(); }
    // The cast checks nothing at run time, so a handle must be a layer pointer such as At
    // returned, and it must still be alive.
    static Picture::cruiser* asCruiser(layer item) { return const_cast<Picture::cruiser*>(static_cast<const Picture::cruiser*>(item)); }
    // Collects the members in link order, bottom first. Private layers are left out and take up no
    // index: A, a private layer and B give A at 0 and B at 1. Count and At both use this list,
    // which keeps their numbering the same.
    static std::vector<Picture::cruiser*> list(layer group) {
        std::vector<Picture::cruiser*> items;
        // A null group stands for the top level of the main canvas. Any other handle is taken to
        // be a group unchecked, so callers ask IsGroup first.
        auto* container = group ? static_cast<Picture::cruiser_group*>(asCruiser(group)) : main();
        if (container == nullptr || container->children.next == nullptr) return items;
        // The list is a ring whose head sits inside the container. The walk ends on reaching the
        // head again, which is not a layer and must not go through FromLink.
        for (Utility::queue* link = container->children.next; link != &container->children;
             link = link->next)
            if (Picture::cruiser* item = Picture::cruiser::FromLink(link); !item->isPrivateLayer()) items.push_back(item);
        return items;
    }
};

// The readers and views live as long as the program; made once.
struct Installed {
    // This and the next two members are handed to their slots by address, so they must not move or
    // be replaced while the program runs.
    LayerFieldsReader fields;
    RowServices services;
    ScriptLayerTree tree;
    // The pointers from here on start null, which lets layerops_init make each part at its proper
    // point in the start-up order and skip it on a later call.
    std::unique_ptr<PanelCommands> buttons;
    std::unique_ptr<MergeModeLists> mergeModes;
    std::unique_ptr<LayerEnablers> enablers;
    std::unique_ptr<LayerOperationsDispatcher> dispatcher;
};

} // namespace

void layerops_init() {
    // The panel side is made first, so that it outlives what listens to it.
    LayersPanelState& state = LayersPanelOfProgram();
    LayerPanel& panel = Panel();
    static Installed installed;
    InstallPanel(&panel);
    DataBinding::LayerFieldsSlot::set(&installed.fields);
    DataBinding::LayerItemServices::set(&installed.services);
    Script::ScriptLayersSlot::set(&installed.tree);
    Panel().AttachResponders();
    // The canvas is fetched inside the lambda, so the rows are built from the main canvas of that
    // moment, not the one present at start-up.
    Panel().source().SetRowSource([] { return panel_rows(Picture::canvas::GetCanvasMainBuffer()); });
    if (!installed.buttons) installed.buttons = std::make_unique<PanelCommands>();
    // The constructor registers a watch on the layers data source at once, so this has to come
    // after the panel is installed.
    if (!installed.mergeModes) installed.mergeModes = std::make_unique<MergeModeLists>();
    if (!installed.enablers) installed.enablers = std::make_unique<LayerEnablers>();
    // The flag lives in the panel state, next to the parts it guards. Running this block twice
    // would replace controls, options and switches that are already in use.
    if (!state.started) {
        state.controls.makeAnew(true);
        state.picking.makeAnew();
        state.switches.makeAnew();
        state.started = true;
    }
    // Must follow the block above, so that the controls made there are the ones that follow the
    // layer list.
    Controls().follow_layers(&Panel().source());
    register_layer_control_records();
    if (!installed.dispatcher) installed.dispatcher = std::make_unique<LayerOperationsDispatcher>();
    attach_layer_token_handlers();
    attach_reference_layers();
}

void attach_layer_token_handlers() {
    attach_merge_mode_handlers();
    attach_script_handler("proc_float_select", proc_float_select);
    attach_script_handler("proc_float_name", proc_float_name);
    attach_script_handler("proc_float_open_close_group", proc_float_open_close_group);
    attach_script_handler("proc_float_group", proc_float_group);
    attach_script_handler("proc_floater_move", proc_floater_move);
    attach_script_handler("proc_floater_list_attributes", proc_floater_list_attributes);
    attach_script_handler("proc_floater_list_lock", proc_floater_list_lock);
    // From here to proc_float_duplicate the names also stand as the first field of the script rows
    // in layerops.h; rename one only together with the other.
    attach_script_handler("proc_floatwin_opacity", proc_floatwin_opacity);
    attach_script_handler("proc_floatwin_feather", proc_floatwin_feather);
    attach_script_handler("proc_floatwin_linewidth", proc_floatwin_linewidth);
    attach_script_handler("proc_shape_fill", proc_shape_fill);
    attach_script_handler("proc_align", proc_align);
    attach_script_handler("proc_float_duplicate", proc_float_duplicate);
    attach_drop_shadow_script();
    attach_reference_token_handlers();
    attach_distort_script();
    attach_place_handlers();
    Picking().register_parameters();
    attach_layer_command_handlers();
}

} // namespace Zantiq::Orvella::LayerOps
