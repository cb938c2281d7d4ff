// The answers to the layers panel's requests (rename, show, lock, select,
// open, move, attributes, select layer content) as layer operations on the
// main canvas; rebuilding the panel's list for the active document; renaming
// with undo; and the rows the panel shows, in panel order.
#pragma once

#include <optional>

#include <memory>
#include <vector>

#include "layerops/layer_operation.h"
#include "platform/binding/data_binding_events.h"
#include "platform/strings/kvo_string.h"

namespace Zantiq::Orvella::LayerOps {

// Subscribes to the nine requests of a layers data source while it lives.
class PanelResponders {
public:
    explicit PanelResponders(LayersDataSource& source);
    ~PanelResponders();
    PanelResponders(const PanelResponders&) = delete;
    PanelResponders& operator=(const PanelResponders&) = delete;

private:
    using Handler = DataBinding::EventHandler<PanelResponders>;
    void onName(const DataBinding::IEventSender*, const DataBinding::IEventArguments* arguments);
    void onVisibility(const DataBinding::IEventSender*, const DataBinding::IEventArguments* arguments);
    void onLock(const DataBinding::IEventSender*, const DataBinding::IEventArguments* arguments);
    void onSelect(const DataBinding::IEventSender*, const DataBinding::IEventArguments* arguments);
    void onExpand(const DataBinding::IEventSender*, const DataBinding::IEventArguments* arguments);
    void onMove(const DataBinding::IEventSender*, const DataBinding::IEventArguments* arguments);
    void onAttributes(const DataBinding::IEventSender*, const DataBinding::IEventArguments* arguments);
    void onSelectAllContent(const DataBinding::IEventSender*, const DataBinding::IEventArguments* arguments);
    void onSelectContent(const DataBinding::IEventSender*, const DataBinding::IEventArguments* arguments);

    LayersDataSource& mSource;
    std::vector<std::unique_ptr<Handler>> mHandlers;
};

// Rebuilds the panel's list for a canvas: clears it, then makes and reports
// one item per listed layer from the top down (open groups entered) and the
// canvas row at the bottom, and tells the panel which layer is selected.
class Initialize : public BaseLayerOperation {
public:
    explicit Initialize(Picture::canvas* c) : BaseLayerOperation(c) {}
    OperationChangeDescription operator()(LayersDataSource* source) override;
};

// Renames a layer with an undo entry and records floating_name_and_options.
// The attribute dialogs' form also moves it to (top, left) and gives it a
// note (none: the note stays), in one undo step made even when nothing
// changes.
class SetNameAndAttributes : public BaseLayerOperation {
public:
    SetNameAndAttributes(Picture::canvas* c, Picture::cruiser* item, const TKvoStringUTF8& name)
        : BaseLayerOperation(c), mItem(item), mName(name) {}
    SetNameAndAttributes(Picture::canvas* c, Picture::cruiser* item, const TKvoStringUTF8& name, int16_t top, int16_t left,
                         std::optional<TKvoStringUTF8> note)
        : BaseLayerOperation(c), mItem(item), mName(name), mAttributes(true), mTop(top), mLeft(left),
          mNote(std::move(note)) {}
    OperationChangeDescription operator()(LayersDataSource* source) override;

private:
    OperationChangeDescription applyAttributes();

    Picture::cruiser* mItem;
    TKvoStringUTF8 mName;
    bool mAttributes = false;
    int16_t mTop = 0, mLeft = 0;
    std::optional<TKvoStringUTF8> mNote;
};

using PanelRow = DataBinding::LayerRow;
// The rows of the main canvas from the top down, open groups entered, the
// canvas row last; every listed layer gets its item when it had none.
std::vector<PanelRow> panel_rows(Picture::canvas* c);

// The layer commands the panel's buttons and the Layers menu share: a new
// layer above the current one, deleting the selected layers, grouping and
// ungrouping them (each recorded as its menu command records it).
void new_layer();
void delete_layers();
void group_layers();
void ungroup_layers();
// Trims the current layer to its content (trim_btn_proc).
void trim_layer();
// Chooses the panel's thumbnail size (0, 32, 64 or 128) and tells the panel.
void set_thumbnail_size(Layers::ThumbnailSize size);

// The panel's buttons, answered by name: "layers-new" (a new layer above the
// current one), "layers-delete", "layers-group", "layers-ungroup" and
// "layers-trim", each recorded as its menu command records it.
class PanelCommands {
public:
    PanelCommands();
    ~PanelCommands();
    PanelCommands(const PanelCommands&) = delete;
    PanelCommands& operator=(const PanelCommands&) = delete;

private:
    std::vector<std::unique_ptr<DataBinding::EventResponder>> mResponders;
};

} // namespace Zantiq::Orvella::LayerOps
