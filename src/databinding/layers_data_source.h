// The layers data source "layer-list" through which the layers panel sees and
// edits the layer tree: the panel's requests go out as nine events that the
// layer operations answer, and every layer operation run through it is kept
// as the last result and announced to the panel unless a filter blocks it.
#pragma once

#include "databinding/layer_change.h"
#include "databinding/layer_item.h"
#include "platform/binding/data_binding_events.h"
#include "platform/binding/data_binding_sources.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace Zantiq::Orvella::DataBinding {

// The requests of the layers panel.
class ILayersDataSource : public INamedDataSource {
public:
    ~ILayersDataSource() override = default;
    virtual const Layers::OperationChangeDescription& GetLastOperationResult() const = 0;
    virtual bool GetSelectionIsValid() const = 0;
    virtual Layers::ThumbnailSize GetThumbnailSize() const = 0;
    virtual void MoveItems(ILayerListItem** items, IGroupItem* destination,
                           unsigned long index) = 0;
    virtual void SelectAllLayerContent() = 0;
    virtual void SetName(LayerListItem* item, const std::wstring& name) = 0;
    virtual void SetVisibility(LayerListItem* item, bool visible) = 0;
    virtual void SetLocked(LayerListItem* item, bool locked) = 0;
    virtual void SetSelected(LayerListItem* item, bool select) = 0;
    virtual void SelectionExtend(LayerListItem* item) = 0;
    virtual void SelectionRetract(LayerListItem* item) = 0;
    virtual void SetExpanded(LayerListItem* item, bool open) = 0;
    virtual void ShowAttributesDialogFor(LayerListItem* item) = 0;
    virtual void LayerContentSelectFor(LayerListItem* item) = 0;
    virtual void LayerContentAddSelectFor(LayerListItem* item) = 0;
    virtual void LayerContentSubtractSelectFor(LayerListItem* item) = 0;
    virtual void LayerContentIntersectSelectFor(LayerListItem* item) = 0;
};

// Arguments of a request about one item (not owned).
class LayerEventArgs : public IEventArguments {
public:
    explicit LayerEventArgs(LayerListItem* item) : mItem(item) {}
    virtual LayerListItem* Item() const { return mItem; }

private:
    LayerListItem* mItem;
};

// A rename request; the name belongs to the caller and lives only while the
// event is fired.
class StringLayerEventArgs : public LayerEventArgs {
public:
    StringLayerEventArgs(LayerListItem* item, const std::wstring& name)
        : LayerEventArgs(item), mArgument(name) {}
    const std::wstring& Argument() const { return mArgument; }

private:
    const std::wstring& mArgument;
};

// A request with a flag (visibility, lock, open state).
class BoolLayerEventArgs : public LayerEventArgs {
public:
    BoolLayerEventArgs(LayerListItem* item, bool argument)
        : LayerEventArgs(item), mArgument(argument) {}
    bool Argument() const { return mArgument; }

private:
    bool mArgument;
};

// A selection request: select or deselect the item, alone or within the
// existing selection.
class SelectionEventArgs : public LayerEventArgs {
public:
    SelectionEventArgs(LayerListItem* item, bool select, bool extend)
        : LayerEventArgs(item), mSelect(select), mExtend(extend) {}
    bool SelectItem() const { return mSelect; }
    bool ExtendExistingSelection() const { return mExtend; }

private:
    bool mSelect;
    bool mExtend;
};

// A request to combine the layer's content with the document selection:
// 1 replace, 2 add, 3 subtract, 4 intersect.
class ModifySelectionEventArgs : public LayerEventArgs {
public:
    ModifySelectionEventArgs(LayerListItem* item, int type) : LayerEventArgs(item), mType(type) {}
    int ModificationType() const { return mType; }

private:
    int mType;
};

// A move request: the source items (not owned), the destination group (null
// for the top level) and the insertion index.
class MoveLayerEventArgs : public IEventArguments {
public:
    MoveLayerEventArgs(LayerListItem** items, GroupItem* destination, unsigned long index)
        : mItems(items), mCount(items ? 1 : 0), mDestination(destination), mIndex(index) {}
    LayerListItem** SourceItems() const { return mItems; }
    unsigned long SourceItemsCount() const { return mCount; }
    GroupItem* Destination() const { return mDestination; }
    unsigned long InsertionIndex() const { return mIndex; }

private:
    LayerListItem** mItems;
    unsigned long mCount;
    GroupItem* mDestination;
    unsigned long mIndex;
};

// One row of the panel: its item and its nesting depth (0 at the top level).
struct LayerRow {
    LayerListItem* item = nullptr;
    int depth = 0;
};

// The program's one layers data source. It has no value of its own and no
// text form; it changes nothing itself.
class LayersDataSource : public ILayersDataSource {
public:
    // Registers as "layer-list" when asked; starts with one allow-all filter.
    explicit LayersDataSource(bool addToRegistry);
    // Lets the listeners go (without telling them), leaves the registry if
    // it still files this source, and detaches the items that point here.
    ~LayersDataSource() override;
    LayersDataSource(const LayersDataSource&) = delete;
    LayersDataSource& operator=(const LayersDataSource&) = delete;

    void registerForChangeNotifications(IDataListener* listener, bool notifyNow) override;
    // Removes the first occurrence from the change list, else from the
    // has-changed list, and clears the listener's record.
    void unregisterForChangeNotifications(IDataListener* listener) override;
    void registerForHasChangedNotifications(IDataListener* listener, bool notifyNow) override;
    // Change listeners, then has-changed listeners, each walked in place.
    void notify(const IDataListener* originator) const override;

    std::string getName() const override { return mName; }
    void initialize() override {}
    void finalize() override;

    const Layers::OperationChangeDescription& GetLastOperationResult() const override {
        return mLastOperationResult;
    }
    bool GetSelectionIsValid() const override { return mSelectionValid; }
    // The persistent thumbnail size; 32 when it cannot be read.
    Layers::ThumbnailSize GetThumbnailSize() const override;
    // Fires the move request for the first item only.
    void MoveItems(ILayerListItem** items, IGroupItem* destination, unsigned long index) override;
    void SelectAllLayerContent() override;
    // Nothing for a null item or the item's current name.
    void SetName(LayerListItem* item, const std::wstring& name) override;
    void SetVisibility(LayerListItem* item, bool visible) override;
    void SetLocked(LayerListItem* item, bool locked) override;
    void SetSelected(LayerListItem* item, bool select) override;
    void SelectionExtend(LayerListItem* item) override;
    void SelectionRetract(LayerListItem* item) override;
    void SetExpanded(LayerListItem* item, bool open) override;
    void ShowAttributesDialogFor(LayerListItem* item) override;
    void LayerContentSelectFor(LayerListItem* item) override;
    void LayerContentAddSelectFor(LayerListItem* item) override;
    void LayerContentSubtractSelectFor(LayerListItem* item) override;
    void LayerContentIntersectSelectFor(LayerListItem* item) override;

    // The notification filter stack; never empty.
    void PushFilter();
    void PopFilter();
    NotificationFilter& Filter() { return mFilters.back(); }

    // Stores the size in the persistent value; tells nobody.
    void SetThumbnailSize(Layers::ThumbnailSize size);
    static const std::string& GetThumbnailSizeDataSourceName();

    void InvalidateSelection() { mSelectionValid = false; }

    // The rows the panel shows, top down, as the layer operations give them
    // (none until they set their source).
    void SetRowSource(std::function<std::vector<LayerRow>()> rows) { mRows = std::move(rows); }
    std::vector<LayerRow> Rows() const { return mRows ? mRows() : std::vector<LayerRow>{}; }
    void Dispose() { DisposeObservers(); }
    // Clears every listener's record and empties both lists, telling nobody.
    void DisposeObservers();

    // Runs a layer operation (a call operator taking this source and giving
    // an OperationChangeDescription, and allowNotification() const), keeps
    // its description and tells the listeners when it was carried out,
    // allowed by the operation and let through by the current filter.
    template <class Operation>
    Layers::OperationChangeDescription PerformOperation(Operation& operation) {
        mLastOperationResult = operation(this);
        if (mLastOperationResult.GetResult() == Layers::kOperationDone &&
            operation.allowNotification() &&
            Filter().IsAllowed(mLastOperationResult.GetChangeDescription()))
            notify(nullptr);
        mSelectionValid = true;
        return mLastOperationResult;
    }

    // An item (or group item) is going away: every live layers data source
    // drops it from its last result.
    static void ItemGone(const ILayerListItem* item, const IGroupItem* group);

    // The requests, fired with no sender; the layer operations subscribe.
    Event mNameChangeRequested;
    Event mVisibilityChangeRequested;
    Event mLockChangeRequested;
    Event mSelectedChangeRequested;
    Event mExpandedChangeRequested;
    Event mMoveChangeRequested;
    Event mAttributesDialogRequested;
    Event mLayerSelectAllContentRequested;
    Event mLayerSelectContentRequested;

private:
    void attach(std::vector<IDataListener*>& list, IDataListener* listener, bool notifyNow);
    // Fires the request to select the item's content with a mode (1 replace,
    // 2 add, 3 subtract, 4 intersect).
    void requestContentSelection(LayerListItem* item, int mode);

    std::string mName;
    std::vector<IDataListener*> mChangeListeners;
    std::vector<IDataListener*> mHasChangedListeners;
    std::deque<NotificationFilter> mFilters;
    Layers::OperationChangeDescription mLastOperationResult;
    bool mSelectionValid = true;
    bool mRegistered = false; // added to the registry and not finalized since
    std::function<std::vector<LayerRow>()> mRows;
};

} // namespace Zantiq::Orvella::DataBinding
