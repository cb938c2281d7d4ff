// The layers panel's requests answered by layer operations, the rebuilt
// panel list, renaming with undo and the rows in panel order.
#include "layerops/panel_responders.h"

#include "layers/layer_create.h"
#include "layers/layer_list.h"
#include "layers/layer_tree.h"
#include "layers/layers_model.h"
#include "layerops/group_operations.h"
#include "script/session.h"
#include "layerops/attribute_operations.h"
#include "layerops/layer_resize.h"
#include "layerops/layer_tokens.h"
#include "layerops/list_operations.h"
#include "layerops/token_numbers.h"
#include "picture/canvas.h"
#include "picture/selections_neighbour.h"
#include "picture/undo.h"
#include "picture/undo_entry.h"
#include "platform/strings/string_conversions.h"

namespace Zantiq::Orvella::LayerOps {
using DataBinding::ILayerListItem;
using DataBinding::LayerEventArgs;
using DataBinding::LayerListItem;

namespace {

using namespace Codes;

// Gives null for missing arguments, for arguments of another type and for a request without an
// item. The handlers that pass the result on unchecked leave the null test to the operation.
Picture::cruiser* LayerOf(const DataBinding::IEventArguments* arguments) {
    const auto* request = dynamic_cast<const LayerEventArgs*>(arguments);
    LayerListItem* item = request ? request->Item() : nullptr;
    return item ? static_cast<Picture::cruiser*>(*item) : nullptr;
}

// Builds the operation on the canvas that is current when the request arrives, not when the
// responders were made. The operation lives on this stack frame, so it must be finished when
// PerformOperation returns.
template <class Operation, class... Arguments>
void Run(LayersDataSource& source, Arguments&&... arguments) {
    Operation operation(Picture::canvas::GetCanvasMainBuffer(), std::forward<Arguments>(arguments)...);
    source.PerformOperation(operation);
}

} // namespace

PanelResponders::PanelResponders(LayersDataSource& source) : mSource(source) {
    const std::pair<DataBinding::Event*, Handler::EventProc> requests[] = {
        {&source.mNameChangeRequested, &PanelResponders::onName},
        {&source.mVisibilityChangeRequested, &PanelResponders::onVisibility},
        {&source.mLockChangeRequested, &PanelResponders::onLock},
        {&source.mSelectedChangeRequested, &PanelResponders::onSelect},
        {&source.mExpandedChangeRequested, &PanelResponders::onExpand},
        {&source.mMoveChangeRequested, &PanelResponders::onMove},
        {&source.mAttributesDialogRequested, &PanelResponders::onAttributes},
        {&source.mLayerSelectAllContentRequested, &PanelResponders::onSelectAllContent},
        {&source.mLayerSelectContentRequested, &PanelResponders::onSelectContent},
    };
    // The event keeps a plain pointer to the handler. Each handler therefore has its own heap
    // allocation, whose address stays the same when mHandlers grows. The handler's name is empty
    // because it is registered with the event object directly.
    for (const auto& [event, proc] : requests) {
        mHandlers.push_back(std::make_unique<Handler>(std::string(), this, proc));
        event->registerForEvent(mHandlers.back().get());
    }
}

PanelResponders::~PanelResponders() = default;

void PanelResponders::onName(const DataBinding::IEventSender*, const DataBinding::IEventArguments* arguments) {
    const auto* request = dynamic_cast<const DataBinding::StringLayerEventArgs*>(arguments);
    // Arguments of another type carry no new name, so the request is dropped. The other handlers
    // that need a value test the type in the same way.
    if (request == nullptr) return;
    Run<SetNameAndAttributes>(mSource, LayerOf(arguments), Utf8Text(w_to_utf8(request->Argument())));
}

void PanelResponders::onVisibility(const DataBinding::IEventSender*, const DataBinding::IEventArguments* arguments) {
    if (const auto* request = dynamic_cast<const DataBinding::BoolLayerEventArgs*>(arguments))
        Run<SetVisibility>(mSource, LayerOf(arguments), request->Argument());
}

void PanelResponders::onLock(const DataBinding::IEventSender*, const DataBinding::IEventArguments* arguments) {
    if (const auto* request = dynamic_cast<const DataBinding::BoolLayerEventArgs*>(arguments))
        Run<SetLocked>(mSource, LayerOf(arguments), request->Argument());
}

void PanelResponders::onSelect(const DataBinding::IEventSender*, const DataBinding::IEventArguments* arguments) {
    if (const auto* request = dynamic_cast<const DataBinding::SelectionEventArgs*>(arguments))
        Run<SetSelection>(mSource, LayerOf(arguments), request->SelectItem(), request->ExtendExistingSelection());
}

void PanelResponders::onExpand(const DataBinding::IEventSender*, const DataBinding::IEventArguments* arguments) {
    if (const auto* request = dynamic_cast<const DataBinding::BoolLayerEventArgs*>(arguments))
        Run<SetExpanded>(mSource, LayerOf(arguments), request->Argument());
}

void PanelResponders::onMove(const DataBinding::IEventSender*, const DataBinding::IEventArguments* arguments) {
    // The operation gets a pointer to the sender's arguments, not a copy. That holds because Run
    // destroys the operation before this handler returns.
    if (const auto* request = dynamic_cast<const DataBinding::MoveLayerEventArgs*>(arguments))
        Run<MoveLayers>(mSource, request);
}

// The attributes dialog belongs to the layers model's dialogs; without them
// the request selects the layer, as a click on its row does.
void PanelResponders::onAttributes(const DataBinding::IEventSender*, const DataBinding::IEventArguments* arguments) {
    // The flags mean select, and do not extend: the layer replaces the existing selection. A
    // request without a layer leaves the selection alone.
    if (Picture::cruiser* item = LayerOf(arguments)) Run<SetSelection>(mSource, item, true, false);
}

// Turning a layer's transparency into the selection belongs to the channels
// and masks area, which is not built: the requests are answered with nothing.
void PanelResponders::onSelectAllContent(const DataBinding::IEventSender*, const DataBinding::IEventArguments*) {}
void PanelResponders::onSelectContent(const DataBinding::IEventSender*, const DataBinding::IEventArguments*) {}

// ---------------------------------------------------------------- the panel list

std::vector<PanelRow> panel_rows(Picture::canvas* c) {
    std::vector<PanelRow> rows;
    if (c == nullptr) return rows;
    LayerPanel& panel = Panel();
    // An item that already exists is returned as it is. Only a new one is given the data source
    // and, when it lies inside a group, that group's item as parent; direct children of the canvas
    // get no parent.
    auto itemFor = [&](Picture::cruiser* item, Picture::cruiser_group* container) {
        LayerListItem* wrapped = panel.WrapperForExistingCruiser(item);
        if (wrapped == nullptr) {
            wrapped = panel.WrapperForCruiser(item);
            wrapped->SetDataSource(&panel.source());
            if (container != c) wrapped->SetParent(GroupItemFor(container));
        }
        return wrapped;
    };
    Layers::ListWalk walk;
    // Private layers get no row. The row depth is one less than the walk's depth, so an item met
    // at depth 3 is shown at 2.
    walk.traverse(c, [&](Picture::cruiser_group* container, Picture::cruiser* item, int, int depth) {
        if (!item->isPrivateLayer()) rows.push_back({itemFor(item, container), depth - 1});
        return true;
    }, 1);
    // The canvas has a row of its own, always the last, at depth 0. Passing it as its own
    // container keeps it without a parent.
    rows.push_back({itemFor(c, c), 0});
    return rows;
}

OperationChangeDescription Initialize::operator()(LayersDataSource* source) {
    LayerPanel& panel = Panel();
    // Clearing comes before panel_rows, which reuses existing items or makes new ones, and before
    // the early return, so a null canvas leaves the panel cleared.
    panel.RunClear(nullptr);
    if (mCanvas == nullptr) return {Layers::kOperationDone, Layers::kChangeAll};
    for (const PanelRow& row : panel_rows(mCanvas)) {
        Picture::cruiser* item = static_cast<Picture::cruiser*>(*row.item);
        Picture::cruiser_group* container = Layers::containing_group_of(item);
        // The index counts within the item's own group, not within the rows. The canvas is in no
        // group's list and is reported with the largest unsigned value instead.
        const unsigned long index = item == mCanvas ? ~0ul : IndexOfQueueItem(container ? &container->children : nullptr, item);
        Report({Layers::kOperationDone, Layers::kChangeInserted, static_cast<ILayerListItem*>(row.item), index});
    }
    // With no layer selected, the canvas itself counts as the current item. The selection is
    // reported only after all rows have been inserted, so its row is already there.
    Picture::cruiser* current = mCanvas->selected_cruiser ? mCanvas->selected_cruiser : mCanvas;
    NotifySelectionChanged notify(nullptr, current, false);
    source->PerformOperation(notify);
    return {Layers::kOperationDone, Layers::kChangeAll};
}

// Has two paths: with attributes given, applyAttributes does all the work, otherwise this is a
// plain rename. The canvas cannot be renamed here, and an unchanged name returns early, so it
// makes no undo entry and records nothing.
OperationChangeDescription SetNameAndAttributes::operator()(LayersDataSource*) {
    if (mAttributes) return applyAttributes();
    if (mItem == nullptr || mCanvas == nullptr || mItem == mCanvas || mItem->name == mName) return {};
    // The undo entry must exist before the layer changes; if it cannot be made, the layer keeps
    // its name.
    if (!init_other_undo(mCanvas, Picture::undo_op::layer_options, kNameToken, false)) return {};
    if (Picture::undo_stack_entry* entry = newest_undo_entry(mCanvas)) {
        entry->predecessor = mItem;
        if (auto* l = dynamic_cast<Picture::layer*>(mItem)) {
            entry->saved_protect = l->mask_protect;
            entry->saved_inverted = l->mask_inverted;
        }
        entry->saved_name = mItem->name;
        // These fields hold a shift, as applyAttributes fills them, and a rename moves nothing.
        entry->saved_height = entry->saved_width = 0;
    }
    mItem->name = mName;
    Layers::note_layer_name(mCanvas, mItem->name);
    mCanvas->changes = true;
    rec_float_name(mItem, 0, 0);
    return {Layers::kOperationDone, Layers::kChangeAttributes,
            static_cast<ILayerListItem*>(Panel().WrapperForExistingCruiser(mItem))};
}

// Sets name, position and note under one undo entry. Unlike the plain rename it does not compare
// the names, so an entry is made even when nothing differs.
OperationChangeDescription SetNameAndAttributes::applyAttributes() {
    if (mItem == nullptr || mCanvas == nullptr || mItem == mCanvas) return {};
    // The wanted position becomes a shift from the present one: top 40 on a layer at 25 gives dv
    // 15, and left 10 on a layer at 30 gives dh -20. It must be computed before change_float_item
    // is called with it.
    const int16_t dv = int16_t(mTop - mItem->bounds.top), dh = int16_t(mLeft - mItem->bounds.left);
    if (!init_other_undo(mCanvas, Picture::undo_op::layer_options, kNameToken, false)) return {};
    Picture::undo_stack_entry* entry = newest_undo_entry(mCanvas);
    if (entry) {
        entry->predecessor = mItem;
        if (auto* l = dynamic_cast<Picture::layer*>(mItem)) {
            entry->saved_protect = l->mask_protect;
            entry->saved_inverted = l->mask_inverted;
        }
        entry->saved_name = mItem->name;
        // The shift is stored here, not the old position.
        entry->saved_height = dv;
        entry->saved_width = dh;
    }
    // Null for an item that is not a layer; its composite method is then passed on as 0.
    const auto* picture = dynamic_cast<const Picture::layer*>(mItem);
    // The screen shows the layer where it was and where it goes.
    Picture::ISelections& selections = Registered<Picture::ISelections>::get();
    // The lambda looks at mItem when it is called, so the same code serves before and after the
    // change. Without a shift it does nothing.
    const auto redraw = [&] {
        if (dv != 0 || dh != 0) selections.inval_floating_selection(mCanvas, mItem, nullptr);
    };
    redraw();
    Layers::change_float_item(mCanvas, mItem, mName, dv, dh, int16_t(picture ? picture->composite_method : 0));
    redraw();
    // A null mNote leaves the note alone, and so does an empty one on an item that has none. An
    // empty note on an item that has one still goes through, with the old text saved first.
    if (mNote && (!mNote->IsEmpty() || !mItem->note.IsEmpty())) {
        if (entry) {
            entry->saved_note = mItem->note;
            entry->saved_note_set = true;
        }
        mItem->AddNote(*mNote);
    }
    mCanvas->changes = true;
    rec_float_name(mItem, dv, dh);
    return {Layers::kOperationDone, Layers::kChangeAttributes,
            static_cast<ILayerListItem*>(Panel().WrapperForExistingCruiser(mItem))};
}

// ---------------------------------------------------------------- the panel's buttons

namespace {

class PanelButton : public DataBinding::EventResponder {
public:
    PanelButton(const std::string& name, void (*action)()) : EventResponder(name), mAction(action) {}
    // clear() is called here, while the object is still a whole PanelButton, before the base class
    // part is destroyed.
    ~PanelButton() override { clear(); }
    void onClick(const DataBinding::IEventSender*, const DataBinding::IEventArguments*) override { mAction(); }

private:
    void (*mAction)();
};

} // namespace

// Without an installed layers model the button does nothing.
void new_layer() {
    if (Layers::LayersModel* model = Layers::installed_model()) Layers::do_new_floater(*model, true);
}

void delete_layers() {
    DeleteLayer operation(Picture::canvas::GetCanvasMainBuffer(), false);
    OrvellaLayersDataSource()->PerformOperation(operation);
}

void group_layers() {
    // The step is recorded only when a group was made. Grouping and ungrouping share one token:
    // flag 1 groups, flag 0 ungroups.
    if (group_items(false, TKvoStringUTF8())) rec_token_and_flags(Codes::kGroupToken, 1);
}

void ungroup_layers() {
    ungroup_items();
    rec_token_and_flags(Codes::kGroupToken, 0);
}

void trim_layer() { (void)trim_btn_proc(); }

// The size is stored before the change is reported, so whoever reacts to the report and asks the
// data source finds the new value.
void set_thumbnail_size(Layers::ThumbnailSize size) {
    OrvellaLayersDataSource()->SetThumbnailSize(size);
    Report({Layers::kOperationDone, Layers::kChangeThumbnailSize, size});
}

PanelCommands::PanelCommands() {
    const std::pair<const char*, void (*)()> buttons[] = {
        {"layers-new", new_layer}, {"layers-delete", delete_layers}, {"layers-group", group_layers},
        {"layers-ungroup", ungroup_layers}, {"layers-trim", trim_layer}};
    // Each button is bound by its name and owned by mResponders, so it answers clicks for as long
    // as this object lives.
    for (const auto& [name, action] : buttons) mResponders.push_back(std::make_unique<PanelButton>(name, action));
}

PanelCommands::~PanelCommands() = default;

} // namespace Zantiq::Orvella::LayerOps
