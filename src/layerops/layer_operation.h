// The layer-operation framework: every change of a document's layer list that
// the layers panel shows runs as one operation through the program's layers
// data source, which keeps the change description it returns and tells the
// panel. Here are the operation base, the carrier of changes made elsewhere,
// the map from layers to their panel items, the reports of insertions,
// removals and moves, and the row index and kind code helpers.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "databinding/layers_data_source.h"
#include "layers/layer_view.h"
#include "picture/picture_forward.h"
#include "utility/utility_forward.h"

namespace Zantiq::Orvella::LayerOps {

using DataBinding::LayersDataSource;
using Layers::OperationChangeDescription;

// A small object built on the caller's stack and run once through
// LayersDataSource::PerformOperation.
class BaseLayerOperation {
public:
    explicit BaseLayerOperation(Picture::canvas* c) : mCanvas(c) {}
    virtual ~BaseLayerOperation() = default;
    virtual OperationChangeDescription operator()(LayersDataSource* source) = 0;
    // True for a null canvas; else only for the active document's canvas
    // while its window is open, so background documents change silently.
    virtual bool allowNotification() const;

protected:
    Picture::canvas* mCanvas;
};

namespace Private {

// Carries a finished description of a change made elsewhere; changes nothing.
class ShellOperation : public BaseLayerOperation {
public:
    explicit ShellOperation(const OperationChangeDescription& description)
        : BaseLayerOperation(nullptr), mDescription(description) {}
    OperationChangeDescription operator()(LayersDataSource*) override { return mDescription; }
    bool allowNotification() const override { return true; }

private:
    OperationChangeDescription mDescription;
};

} // namespace Private

class PanelResponders;

// The program's side of the layers panel: the one layers data source
// ("layer-list") and the map from each layer to the one list item that wraps
// it (the map owns the items). The layers panel state keeps the program's
// one, made on first use.
class LayerPanel : public Layers::ILayerView {
public:
    explicit LayerPanel(bool addToRegistry = true);
    ~LayerPanel() override;
    LayerPanel(const LayerPanel&) = delete;
    LayerPanel& operator=(const LayerPanel&) = delete;

    LayersDataSource& source() { return *mSource; }

    // ---- the list-item map
    // A new item for the layer (a GroupItem for a group), replacing the one
    // the map held; no parent and no data source yet. Null for null.
    DataBinding::LayerListItem* WrapperForCruiser(Picture::cruiser* item);
    DataBinding::LayerListItem* WrapperForExistingCruiser(Picture::cruiser* item) const;
    void DisposeWrapperForCruiser(Picture::cruiser* item) override;
    // Disposes of every item and empties the map.
    void Reset();
    size_t ItemCount() const { return mWrappers.size(); }
    // Subscribes the operations to the data source's requests (once).
    void AttachResponders();

    // ---- ILayerView
    void removeFromLayerView(Picture::cruiser* item) override;
    void layers_changed(Picture::canvas* c) override;
    void RunClear(Picture::canvas* c) override;
    void RunPrivateChanged(Picture::layer* l) override;
    void RunCreateRawLayer(Picture::canvas* c, Picture::cruiser* item) override;
    void flo_reset(bool rebuild) override;
    void set_floater_opacity(int value) override;
    void set_floater_feather(int value) override;
    int floater_feather() override;
    void new_feather_value(Picture::picture* p, int feather, bool undo) override;

private:
    std::unique_ptr<LayersDataSource> mSource;
    std::map<Picture::cruiser*, DataBinding::LayerListItem*> mWrappers;
    std::unique_ptr<PanelResponders> mResponders;
};

// The layers panel's side of the layer list, made on first use; and lending
// one in its place (null: the panel's own again). Lending also registers it
// with the layers model.
LayerPanel& Panel();
void InstallPanel(LayerPanel* panel);

// The program's one layers data source.
LayersDataSource* OrvellaLayersDataSource();

// Runs a finished description through the data source as a ShellOperation.
OperationChangeDescription Report(const OperationChangeDescription& description);

// ---- reports of changes made outside an operation; nothing for a null
// layer or one without an item.
void removeFromLayerView(Picture::cruiser* item);
void insertIntoLayerView(Picture::cruiser* item, Picture::cruiser_group* group);
void MoveCruiser(Picture::cruiser* item, Picture::cruiser_group* group, int index);

// The group item of a layer, or null when it has none or is no group.
DataBinding::GroupItem* GroupItemFor(Picture::cruiser* group);

// ---- indices and kinds
// Non-private layers before the layer in walk order (top down); 0 when
// either is null or the layer is not in the queue.
unsigned long IndexOfQueueItem(Utility::queue* children, Picture::cruiser* item);
int GetCruiserType(Picture::cruiser* item);

// Collects the selected layers met by a walk.
struct RecordSelected {
    bool operator()(Picture::cruiser* item);
    operator std::vector<Picture::cruiser*>&() { return layers; }
    std::vector<Picture::cruiser*> layers;
};

// The row index of a target among the non-private layers met.
struct IndexOfCruiser {
    static constexpr int NotFound = 2147483647;
    explicit IndexOfCruiser(Picture::cruiser* target) : target(target) {}
    bool operator()(Picture::cruiser* item);
    operator int() const { return index; }
    Picture::cruiser* target;
    int index = NotFound;
    int count = 0;
};

// The n-th non-private layer met, counted from 0.
struct CruiserAtIndex {
    explicit CruiserAtIndex(unsigned long n) : n(n) {}
    bool operator()(Picture::cruiser* item);
    operator Picture::cruiser*() const { return found; }
    unsigned long n;
    unsigned long counter = ~0ul;
    Picture::cruiser* found = nullptr;
};

// Walk strategies: 2 enters every container, 3 open groups and image
// layers holding members; anything else only the direct children.
enum IterationStrategy { kDirectChildren = 0, kEnterAll = 2, kEnterOpen = 3 };

namespace Private::Utility {

// Visits a container's children from the top down, each before its own
// members; a false answer ends the walk of that container. The next child
// is read after the predicate ran, so a layer the predicate unlinks still
// leads on to its old neighbour below.
template <class Predicate>
void IterateWithPredicate(Picture::cruiser_group* group, Predicate& predicate, IterationStrategy strategy);

} // namespace Private::Utility

} // namespace Zantiq::Orvella::LayerOps

#include "layerops/layer_operation_walk.h"
