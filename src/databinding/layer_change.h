// What a layer operation reports back to the layers panel: whether it did
// something, which kind of change it made and the items it concerned, and the
// filter that says per kind of change whether the panel is to be told.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Zantiq::Orvella::DataBinding {

class ILayerListItem;
class IGroupItem;

} // namespace Zantiq::Orvella::DataBinding

// The words of a layer change are the layers' own and live in the layers
// library's namespace; they are declared here because the layers data source,
// below that library, reports them.
namespace Zantiq::Orvella::Layers {

// Edge of the layer thumbnails in pixels.
enum ThumbnailSize : uint8_t {
    kThumbnailNone = 0,
    kThumbnailSmall = 32,
    kThumbnailMedium = 64,
    kThumbnailLarge = 128,
};

// Whether an operation was carried out; only a carried-out operation is
// announced.
enum OperationResult : uint8_t {
    kOperationNothingDone = 0,
    kOperationDone = 1,
};

// The kind of change an operation made (see OperationChangeDescription for
// the arguments each kind carries).
enum ChangeDescription : uint8_t {
    kChangeAll = 0,               // anything may have changed
    kChangeInserted = 1,          // item, index
    kChangeRemoved = 2,           // item
    kChangeMoved = 3,             // item, destination group, index
    kChangeVisibility = 4,        // item, new visibility
    kChangeLocked = 5,            // item, new lock state
    kChangeExpanded = 6,          // group item, new open state
    kChangeAttributes = 7,        // item
    kChangeSelected = 8,          // item
    kChangeSelectionExtended = 9, // item
    kChangeCleared = 10,          // none
    kChangeThumbnail = 11,        // item, flag
    kChangeLayerMask = 12,        // item, flag
    kChangeThumbnailSize = 13,    // thumbnail size
    kChangeBatch = 14,            // no item, flag
};

// Number of change kinds.
constexpr std::size_t kChangeKindCount = 15;

// The argument forms, as the getters hand them out.
struct ItemIndex {
    DataBinding::ILayerListItem* item;
    unsigned long index;
};
struct ItemGroupIndex {
    DataBinding::ILayerListItem* item;
    DataBinding::IGroupItem* group;
    unsigned long index;
};
struct ItemFlag {
    DataBinding::ILayerListItem* item;
    bool flag;
};

// The arguments of one change in one storage shared by all forms, the item
// always first (as a union would lay them out). Reading a form other than
// the one written reads the same bytes as that form; the bytes are copied,
// never reinterpreted in place, and a flag read from any byte is 0 or 1.
class CombinedArguments {
public:
    CombinedArguments() = default;
    explicit CombinedArguments(DataBinding::ILayerListItem* item);
    CombinedArguments(DataBinding::ILayerListItem* item, unsigned long index);
    CombinedArguments(DataBinding::ILayerListItem* item, DataBinding::IGroupItem* group,
                      unsigned long index);
    CombinedArguments(DataBinding::ILayerListItem* item, bool flag);
    explicit CombinedArguments(ThumbnailSize size);

    DataBinding::ILayerListItem* item() const;
    ItemIndex itemIndex() const;
    ItemGroupIndex itemGroupIndex() const;
    ItemFlag itemFlag() const;
    ThumbnailSize thumbnailSize() const;

    // Replaces an item or group that is going away by null, in whichever
    // pointer place of the given change kind holds it.
    void forget(ChangeDescription change, const DataBinding::ILayerListItem* item,
                const DataBinding::IGroupItem* group);

private:
    template <class T> void put(std::size_t offset, const T& value);
    template <class T> T get(std::size_t offset) const;

    alignas(ItemGroupIndex) unsigned char mBytes[sizeof(ItemGroupIndex)] = {};
};

class IChangeDescription {
public:
    virtual ~IChangeDescription() = default;
    // The index that stands for none: all bits set.
    virtual unsigned long NotSpecified() const = 0;
    virtual OperationResult GetResult() const = 0;
    virtual ChangeDescription GetChangeDescription() const = 0;
    virtual DataBinding::ILayerListItem* GetArgumentScalar() const = 0;
    virtual ItemIndex GetArgumentInserted() const = 0;
    virtual ItemGroupIndex GetArgumentMoved() const = 0;
    virtual ItemFlag GetArgumentBool() const = 0;
    virtual ThumbnailSize GetArgumentThumbnailSize() const = 0;
};

// The report of one layer operation; copied by value.
class OperationChangeDescription : public IChangeDescription {
public:
    OperationChangeDescription() = default;
    OperationChangeDescription(OperationResult result, ChangeDescription change)
        : mResult(result), mChange(change) {}
    OperationChangeDescription(OperationResult result, ChangeDescription change,
                               DataBinding::ILayerListItem* item)
        : mResult(result), mChange(change), mArguments(item) {}
    OperationChangeDescription(OperationResult result, ChangeDescription change,
                               DataBinding::ILayerListItem* item, unsigned long index)
        : mResult(result), mChange(change), mArguments(item, index) {}
    OperationChangeDescription(OperationResult result, ChangeDescription change,
                               DataBinding::ILayerListItem* item, DataBinding::IGroupItem* group,
                               unsigned long index)
        : mResult(result), mChange(change), mArguments(item, group, index) {}
    OperationChangeDescription(OperationResult result, ChangeDescription change,
                               DataBinding::ILayerListItem* item, bool flag)
        : mResult(result), mChange(change), mArguments(item, flag) {}
    OperationChangeDescription(OperationResult result, ChangeDescription change, ThumbnailSize size)
        : mResult(result), mChange(change), mArguments(size) {}

    unsigned long NotSpecified() const override { return ~0ul; }
    OperationResult GetResult() const override { return mResult; }
    ChangeDescription GetChangeDescription() const override { return mChange; }
    DataBinding::ILayerListItem* GetArgumentScalar() const override { return mArguments.item(); }
    ItemIndex GetArgumentInserted() const override { return mArguments.itemIndex(); }
    ItemGroupIndex GetArgumentMoved() const override { return mArguments.itemGroupIndex(); }
    ItemFlag GetArgumentBool() const override { return mArguments.itemFlag(); }
    ThumbnailSize GetArgumentThumbnailSize() const override { return mArguments.thumbnailSize(); }

    // Drops an item (and, for a group, the group) that is being destroyed, so
    // that a kept description never points at it.
    void forget(const DataBinding::ILayerListItem* item, const DataBinding::IGroupItem* group) {
        mArguments.forget(mChange, item, group);
    }

private:
    OperationResult mResult = kOperationNothingDone;
    ChangeDescription mChange = kChangeAll;
    CombinedArguments mArguments;
};

} // namespace Zantiq::Orvella::Layers

namespace Zantiq::Orvella::DataBinding {

// Per kind of change, whether listeners are told; a new filter tells all.
// A kind outside the fifteen is never allowed and cannot be set.
class NotificationFilter {
public:
    NotificationFilter() { AllowAll(); }

    void AllowAll();
    void DisallowAll();
    void Allow(Layers::ChangeDescription change);
    void Disallow(Layers::ChangeDescription change);
    bool IsAllowed(Layers::ChangeDescription change) const;
    bool AllAllowed() const;
    bool AllDisallowed() const;

private:
    bool mAllowed[Layers::kChangeKindCount];
};

} // namespace Zantiq::Orvella::DataBinding
