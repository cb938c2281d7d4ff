// The shared argument storage of layer change descriptions and the per-kind
// notification filter.
#include "databinding/layer_change.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace Zantiq::Orvella::Layers {
namespace {

constexpr std::size_t kItemAt = offsetof(ItemGroupIndex, item);
constexpr std::size_t kIndexAt = offsetof(ItemIndex, index);
constexpr std::size_t kGroupAt = offsetof(ItemGroupIndex, group);
constexpr std::size_t kMovedIndexAt = offsetof(ItemGroupIndex, index);
constexpr std::size_t kFlagAt = offsetof(ItemFlag, flag);
constexpr std::size_t kSizeAt = 0;

// Whether the kind carries an item in the first place.
bool carriesItem(ChangeDescription change) {
    switch (change) {
    case kChangeInserted:
    case kChangeRemoved:
    case kChangeMoved:
    case kChangeVisibility:
    case kChangeLocked:
    case kChangeExpanded:
    case kChangeAttributes:
    case kChangeSelected:
    case kChangeSelectionExtended:
    case kChangeThumbnail:
    case kChangeLayerMask:
    case kChangeBatch:
        return true;
    default:
        return false;
    }
}

} // namespace

template <class T> void CombinedArguments::put(std::size_t offset, const T& value) {
    static_assert(sizeof(T) <= sizeof(mBytes));
    std::memcpy(mBytes + offset, &value, sizeof(T));
}

template <class T> T CombinedArguments::get(std::size_t offset) const {
    T value;
    std::memcpy(&value, mBytes + offset, sizeof(T));
    return value;
}

CombinedArguments::CombinedArguments(DataBinding::ILayerListItem* item) {
    put(kItemAt, item);
}

CombinedArguments::CombinedArguments(DataBinding::ILayerListItem* item, unsigned long index) {
    put(kItemAt, item);
    put(kIndexAt, index);
}

CombinedArguments::CombinedArguments(DataBinding::ILayerListItem* item,
                                     DataBinding::IGroupItem* group, unsigned long index) {
    put(kItemAt, item);
    put(kGroupAt, group);
    put(kMovedIndexAt, index);
}

CombinedArguments::CombinedArguments(DataBinding::ILayerListItem* item, bool flag) {
    put(kItemAt, item);
    put(kFlagAt, static_cast<unsigned char>(flag ? 1 : 0));
}

CombinedArguments::CombinedArguments(ThumbnailSize size) {
    put(kSizeAt, static_cast<uint8_t>(size));
}

DataBinding::ILayerListItem* CombinedArguments::item() const {
    return get<DataBinding::ILayerListItem*>(kItemAt);
}

ItemIndex CombinedArguments::itemIndex() const {
    return {get<DataBinding::ILayerListItem*>(kItemAt), get<unsigned long>(kIndexAt)};
}

ItemGroupIndex CombinedArguments::itemGroupIndex() const {
    return {get<DataBinding::ILayerListItem*>(kItemAt), get<DataBinding::IGroupItem*>(kGroupAt),
            get<unsigned long>(kMovedIndexAt)};
}

ItemFlag CombinedArguments::itemFlag() const {
    return {get<DataBinding::ILayerListItem*>(kItemAt), get<unsigned char>(kFlagAt) != 0};
}

ThumbnailSize CombinedArguments::thumbnailSize() const {
    // Any byte is a value of the one-byte enumeration.
    return static_cast<ThumbnailSize>(get<uint8_t>(kSizeAt));
}

void CombinedArguments::forget(ChangeDescription change, const DataBinding::ILayerListItem* item,
                               const DataBinding::IGroupItem* group) {
    if (!carriesItem(change)) return;
    if (item && get<DataBinding::ILayerListItem*>(kItemAt) == item)
        put(kItemAt, (DataBinding::ILayerListItem*)nullptr);
    if (group && change == kChangeMoved && get<DataBinding::IGroupItem*>(kGroupAt) == group)
        put(kGroupAt, (DataBinding::IGroupItem*)nullptr);
}

} // namespace Zantiq::Orvella::Layers

namespace Zantiq::Orvella::DataBinding {

void NotificationFilter::AllowAll() {
    std::fill(std::begin(mAllowed), std::end(mAllowed), true);
}

void NotificationFilter::DisallowAll() {
    std::fill(std::begin(mAllowed), std::end(mAllowed), false);
}

void NotificationFilter::Allow(Layers::ChangeDescription change) {
    if (change < Layers::kChangeKindCount) mAllowed[change] = true;
}

void NotificationFilter::Disallow(Layers::ChangeDescription change) {
    if (change < Layers::kChangeKindCount) mAllowed[change] = false;
}

bool NotificationFilter::IsAllowed(Layers::ChangeDescription change) const {
    return change < Layers::kChangeKindCount && mAllowed[change];
}

bool NotificationFilter::AllAllowed() const {
    return std::all_of(std::begin(mAllowed), std::end(mAllowed), [](bool b) { return b; });
}

bool NotificationFilter::AllDisallowed() const {
    return std::none_of(std::begin(mAllowed), std::end(mAllowed), [](bool b) { return b; });
}

} // namespace Zantiq::Orvella::DataBinding
