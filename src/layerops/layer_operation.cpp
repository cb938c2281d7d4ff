// The layer-operation framework: the panel side that owns the layers data
// source and the items, the reports of changes made elsewhere, and the
// index and kind helpers.
#include "layerops/layer_operation.h"

#include "layerops/layers_panel_state.h"
#include "layers/layer_tree.h"
#include "layerops/layer_controls.h"
#include "layerops/panel_responders.h"
#include "picture/canvas.h"
#include "picture/picture.h"
#include "platform/core/registered.h"

namespace Zantiq::Orvella::LayerOps {

using DataBinding::GroupItem;
using DataBinding::ILayerListItem;
using DataBinding::LayerItem;
using DataBinding::LayerListItem;

// Keeps one list item per layer and turns layer changes into descriptions that run through the
// layers data source. A report about a single layer looks up its item, wraps a finished
// description in a ShellOperation and hands it to PerformOperation. The item map is the shared
// state: a layer without an item is not reported, so RunCreateRawLayer has to make the item before
// the layer can be inserted, moved or removed in the view. The helpers at the end count rows and
// leave private layers out.
bool BaseLayerOperation::allowNotification() const {
    if (mCanvas == nullptr) return true;
    return mCanvas == Picture::canvas::GetCanvasMainBuffer() && mCanvas->GetEditArea() != nullptr;
}

// ---------------------------------------------------------------- the panel side

namespace {

// Dispose belongs to the group and layer interfaces, so the item is cast to find which one it has;
// an item with neither is left as it is.
void DisposeListItem(LayerListItem* item) {
    if (item == nullptr) return;
    if (auto* group = dynamic_cast<DataBinding::IGroupItem*>(item))
        group->Dispose();
    else if (auto* plain = dynamic_cast<DataBinding::ILayerItem*>(item))
        plain->Dispose();
}

} // namespace


LayerPanel::LayerPanel(bool addToRegistry) : mSource(std::make_unique<LayersDataSource>(addToRegistry)) {}

LayerPanel::~LayerPanel() {
    // The responders were built on the data source, so they go first. The items follow while the
    // source they were given still exists, and only then is it finalized.
    mResponders.reset();
    Reset();
    mSource->finalize();
}

LayerListItem* LayerPanel::WrapperForCruiser(Picture::cruiser* item) {
    if (item == nullptr) return nullptr;
    LayerListItem* made = nullptr;
    if (item->kind == Picture::kCruiserGroup)
        made = new GroupItem(static_cast<Picture::cruiser_group*>(item));
    else
        made = new LayerItem(item);
    // For a layer new to the map this creates a null slot, which DisposeListItem accepts. The new
    // item is stored before the old one is disposed of, so a lookup made meanwhile finds the new
    // one.
    LayerListItem*& slot = mWrappers[item];
    LayerListItem* old = slot;
    slot = made;
    DisposeListItem(old);
    return made;
}

void LayerPanel::AttachResponders() {
    if (!mResponders) mResponders = std::make_unique<PanelResponders>(*mSource);
}

LayerListItem* LayerPanel::WrapperForExistingCruiser(Picture::cruiser* item) const {
    if (item == nullptr) return nullptr;
    const auto found = mWrappers.find(item);
    return found == mWrappers.end() ? nullptr : found->second;
}

void LayerPanel::DisposeWrapperForCruiser(Picture::cruiser* item) {
    const auto found = mWrappers.find(item);
    if (found == mWrappers.end()) return;
    LayerListItem* held = found->second;
    // The entry leaves the map before the item is disposed of, so no lookup can return an item
    // that is being torn down.
    mWrappers.erase(found);
    DisposeListItem(held);
}

void LayerPanel::Reset() {
    // The items are moved to a local map first: a Dispose that reaches back into the panel finds
    // an empty map and cannot upset the loop.
    auto held = std::move(mWrappers);
    mWrappers.clear();
    for (auto& entry : held) DisposeListItem(entry.second);
}

// Only reports the removal. The item stays in the map until DisposeWrapperForCruiser takes it out.
void LayerPanel::removeFromLayerView(Picture::cruiser* item) {
    LayerListItem* wrapped = WrapperForExistingCruiser(item);
    if (wrapped == nullptr) return;
    Private::ShellOperation shell(
        OperationChangeDescription(Layers::kOperationDone, Layers::kChangeRemoved, static_cast<ILayerListItem*>(wrapped)));
    mSource->PerformOperation(shell);
}

void LayerPanel::layers_changed(Picture::canvas*) {
    Private::ShellOperation shell(OperationChangeDescription(Layers::kOperationDone, Layers::kChangeAll));
    mSource->PerformOperation(shell);
}

void LayerPanel::RunClear(Picture::canvas* c) {
    // A null canvas clears the list unconditionally, while a canvas other than the active one is
    // ignored.
    if (c != nullptr && c != Picture::canvas::GetCanvasMainBuffer()) return;
    Reset();
    Private::ShellOperation shell(OperationChangeDescription(Layers::kOperationDone, Layers::kChangeCleared));
    mSource->PerformOperation(shell);
}

void LayerPanel::RunPrivateChanged(Picture::layer* l) {
    Picture::cruiser* item = l;
    // The removal is reported first because its description points at the item, which the next
    // call disposes of.
    removeFromLayerView(item);
    DisposeWrapperForCruiser(item);
}

void LayerPanel::RunCreateRawLayer(Picture::canvas* c, Picture::cruiser* item) {
    if (item == nullptr || c != Picture::canvas::GetCanvasMainBuffer()) return;
    LayerListItem* wrapped = WrapperForCruiser(item);
    // The source and the parent are set before the report, so whoever receives it sees a complete
    // item.
    wrapped->SetDataSource(mSource.get());
    Picture::cruiser_group* container = Layers::containing_group_of(item);
    // The canvas is itself a container but counts as the root here, so a layer directly in it
    // keeps a null parent.
    if (container && container != c) wrapped->SetParent(GroupItemFor(container));
    const unsigned long index = IndexOfQueueItem(container ? &container->children : nullptr, item);
    Private::ShellOperation shell(OperationChangeDescription(Layers::kOperationDone, Layers::kChangeInserted,
                                                             static_cast<ILayerListItem*>(wrapped), index));
    mSource->PerformOperation(shell);
}

// The layer controls follow the current layer.
void LayerPanel::flo_reset(bool) { Controls().reset(); }
void LayerPanel::set_floater_opacity(int value) { Controls().show_opacity(value); }
void LayerPanel::set_floater_feather(int value) { Controls().show_feather(value); }
int LayerPanel::floater_feather() { return Controls().feather(); }
void LayerPanel::new_feather_value(Picture::picture* p, int feather, bool undo) {
    if (undo) {
        (void)Controls().apply_feather(feather);
        return;
    }
    Controls().refeather(p, feather);
}

LayerPanel& Panel() { return LayersPanelOfProgram().panel.get(); }

void InstallPanel(LayerPanel* panel) {
    (void)LayersPanelOfProgram().panel.lend(panel);
    Registered<Layers::ILayerView>::set(panel);
}

LayersDataSource* OrvellaLayersDataSource() { return &Panel().source(); }

OperationChangeDescription Report(const OperationChangeDescription& description) {
    Private::ShellOperation shell(description);
    return OrvellaLayersDataSource()->PerformOperation(shell);
}

// ---------------------------------------------------------------- reports

void removeFromLayerView(Picture::cruiser* item) { Panel().removeFromLayerView(item); }

GroupItem* GroupItemFor(Picture::cruiser* group) {
    // The cast of a null pointer is null, so a missing item and the item of a plain layer give the
    // same answer.
    return dynamic_cast<GroupItem*>(Panel().WrapperForExistingCruiser(group));
}

void insertIntoLayerView(Picture::cruiser* item, Picture::cruiser_group* group) {
    LayerListItem* wrapped = Panel().WrapperForExistingCruiser(item);
    if (wrapped == nullptr) return;
    wrapped->SetParent(group ? GroupItemFor(group) : nullptr);
    Report(OperationChangeDescription(Layers::kOperationDone, Layers::kChangeInserted,
                                      static_cast<ILayerListItem*>(wrapped), ~0ul));
}

void MoveCruiser(Picture::cruiser* item, Picture::cruiser_group* group, int index) {
    LayerListItem* wrapped = Panel().WrapperForExistingCruiser(item);
    if (wrapped == nullptr) return;
    DataBinding::IGroupItem* destination = group ? GroupItemFor(group) : nullptr;
    // Going through long keeps the sign: an index of -1 becomes ~0ul, the same value
    // insertIntoLayerView passes.
    Report(OperationChangeDescription(Layers::kOperationDone, Layers::kChangeMoved,
                                      static_cast<ILayerListItem*>(wrapped), destination,
                                      static_cast<unsigned long>(static_cast<long>(index))));
}

// ---------------------------------------------------------------- indices and kinds

unsigned long IndexOfQueueItem(Utility::queue* children, Picture::cruiser* item) {
    // A null next marks a queue whose links were not set up, and the loop could not walk it.
    if (children == nullptr || item == nullptr || children->next == nullptr) return 0;
    unsigned long count = 0;
    // Walking by prev goes from the top down. With A, a private layer and B in that order, A gives
    // 0 and B gives 1. The test comes before the count, so a layer does not count itself.
    for (Utility::queue* link = children->prev; link != children; link = link->prev) {
        Picture::cruiser* at = Picture::cruiser::FromLink(link);
        if (at == item) return count;
        if (!at->isPrivateLayer()) ++count;
    }
    // The result for a layer not found equals that of the top row, so callers cannot tell them
    // apart.
    return 0;
}

int GetCruiserType(Picture::cruiser* item) { return Layers::cruiser_panel_kind(item); }

bool RecordSelected::operator()(Picture::cruiser* item) {
    if (item && item->selected) layers.push_back(item);
    return true;
}

bool IndexOfCruiser::operator()(Picture::cruiser* item) {
    const bool hit = item == target;
    // The index is taken before the layer itself is counted, and a hit ends the walk. Without a
    // hit it stays NotFound.
    if (hit) index = count;
    if (item && !item->isPrivateLayer()) ++count;
    return !hit;
}

bool CruiserAtIndex::operator()(Picture::cruiser* item) {
    // The counter starts at ~0ul, so the first non-private layer wraps it to 0. For n = 1 and the
    // layers X, private, Y it reads 0, 0, 1 and Y is found.
    if (item && !item->isPrivateLayer()) ++counter;
    if (counter == n) {
        found = item;
        return false;
    }
    return true;
}

} // namespace Zantiq::Orvella::LayerOps
