// The layers data source: listener lists, the request events, the filter
// stack and the persistent thumbnail size.
#include "databinding/layers_data_source.h"

#include "databinding/binding_services.h"
#include "databinding/data_source.h"
#include "databinding/typed_data_source.h"

#include <algorithm>
#include <memory>

namespace Zantiq::Orvella::DataBinding {
namespace {

// The live layers data sources, so that an item going away can be dropped
// from their last results. Main thread only; never freed.
std::vector<LayersDataSource*>& liveSources() {
    static auto* const sources = new std::vector<LayersDataSource*>;
    return *sources;
}

bool lists(const std::vector<IDataListener*>& list, const IDataListener* listener) {
    return std::find(list.begin(), list.end(), listener) != list.end();
}

// The thumbnail-size value made as the data services make it: a persistent
// named short, registered (and loaded when the registry runs). Its
// destruction stores the value in the data-source document.
std::unique_ptr<DataSource<short>> makeThumbnailSizeSource() {
    return std::make_unique<DataSource<short>>(LayersDataSource::GetThumbnailSizeDataSourceName(),
                                               short(Layers::kThumbnailSmall), true);
}

} // namespace

LayersDataSource::LayersDataSource(bool addToRegistry) : mName("layer-list") {
    liveSources().push_back(this);
    // The allow-all filter comes first: a listener parked on "layer-list" is
    // bound and told as the source registers, and may read the filter then.
    mFilters.emplace_back();
    if (addToRegistry) {
        try {
            BindingServices()->addToRegistry(this);
        } catch (...) {
            // A source whose construction failed is known nowhere.
            BindingServices()->removeFromRegistry(this);
            std::erase(liveSources(), this);
            throw;
        }
        mRegistered = true;
    }
}

LayersDataSource::~LayersDataSource() {
    DisposeObservers();
    // Never leave the registry filing a destroyed source; an entry of the
    // same name that another source took over stays.
    if (mRegistered) {
        Framework::ICombinedServices* services = BindingServices();
        const IDataSource* self = this;
        if (services->findDataSource(mName, false) == self) services->removeFromRegistry(this);
    }
    LayerListItem::DataSourceGone(this);
    std::erase(liveSources(), this);
}

void LayersDataSource::finalize() {
    mRegistered = false;
    BindingServices()->removeFromRegistry(this);
}

void LayersDataSource::attach(std::vector<IDataListener*>& list, IDataListener* listener,
                              bool notifyNow) {
    ListenerLinks::attach(this, list, listener, notifyNow);
}

void LayersDataSource::registerForChangeNotifications(IDataListener* listener, bool notifyNow) {
    attach(mChangeListeners, listener, notifyNow);
}

void LayersDataSource::registerForHasChangedNotifications(IDataListener* listener, bool notifyNow) {
    attach(mHasChangedListeners, listener, notifyNow);
}

void LayersDataSource::unregisterForChangeNotifications(IDataListener* listener) {
    if (!listener) return;
    auto found = std::find(mChangeListeners.begin(), mChangeListeners.end(), listener);
    if (found != mChangeListeners.end()) {
        mChangeListeners.erase(found);
    } else {
        found = std::find(mHasChangedListeners.begin(), mHasChangedListeners.end(), listener);
        if (found == mHasChangedListeners.end()) return;
        mHasChangedListeners.erase(found);
    }
    listener->setDataSource(nullptr);
    // The listener's own bookkeeping follows the lists, so that its
    // destruction also takes out an occurrence still left in them.
    IDataSource* self = this;
    if (lists(mChangeListeners, listener) || lists(mHasChangedListeners, listener))
        ListenerLinks::listed(listener, self);
    else
        ListenerLinks::dropped(listener, self);
}

void LayersDataSource::notify(const IDataListener* originator) const {
    const IDataSource* self = this;
    // By position, the length read again after every call.
    for (std::size_t i = 0; i < mChangeListeners.size(); ++i) {
        IDataListener* listener = mChangeListeners[i];
        if (listener != originator) listener->onSourceChanged(self);
    }
    for (std::size_t i = 0; i < mHasChangedListeners.size(); ++i) {
        IDataListener* listener = mHasChangedListeners[i];
        if (listener != originator) listener->onSourceChanged(self);
    }
}

void LayersDataSource::DisposeObservers() {
    ListenerLinks::detach_all(this, mChangeListeners, mHasChangedListeners);
}

Layers::ThumbnailSize LayersDataSource::GetThumbnailSize() const {
    const std::unique_ptr<DataSource<short>> source = makeThumbnailSizeSource();
    if (!source) return Layers::kThumbnailSmall;
    // A stored value outside the byte is cut to it, as the conversion does.
    return static_cast<Layers::ThumbnailSize>(static_cast<uint8_t>(source->getValue()));
}

void LayersDataSource::SetThumbnailSize(Layers::ThumbnailSize size) {
    const std::unique_ptr<DataSource<short>> source = makeThumbnailSizeSource();
    if (source) source->setValue(static_cast<short>(size), nullptr);
}

const std::string& LayersDataSource::GetThumbnailSizeDataSourceName() {
    static const std::string name = "DataSources/LayersPalette/ThumbnailSize";
    return name;
}

void LayersDataSource::PushFilter() {
    const NotificationFilter current = mFilters.back();
    mFilters.push_back(current);
}

void LayersDataSource::PopFilter() {
    mFilters.pop_back();
    if (mFilters.empty()) mFilters.emplace_back();
}

void LayersDataSource::SetName(LayerListItem* item, const std::wstring& name) {
    if (!item || item->GetName() == name) return;
    const StringLayerEventArgs arguments(item, name);
    mNameChangeRequested.fireEvent(nullptr, &arguments);
}

void LayersDataSource::SetVisibility(LayerListItem* item, bool visible) {
    const BoolLayerEventArgs arguments(item, visible);
    mVisibilityChangeRequested.fireEvent(nullptr, &arguments);
}

void LayersDataSource::SetLocked(LayerListItem* item, bool locked) {
    const BoolLayerEventArgs arguments(item, locked);
    mLockChangeRequested.fireEvent(nullptr, &arguments);
}

void LayersDataSource::SetSelected(LayerListItem* item, bool select) {
    const SelectionEventArgs arguments(item, select, false);
    mSelectedChangeRequested.fireEvent(nullptr, &arguments);
}

void LayersDataSource::SelectionExtend(LayerListItem* item) {
    const SelectionEventArgs arguments(item, true, true);
    mSelectedChangeRequested.fireEvent(nullptr, &arguments);
}

void LayersDataSource::SelectionRetract(LayerListItem* item) {
    const SelectionEventArgs arguments(item, false, true);
    mSelectedChangeRequested.fireEvent(nullptr, &arguments);
}

void LayersDataSource::SetExpanded(LayerListItem* item, bool open) {
    const BoolLayerEventArgs arguments(item, open);
    mExpandedChangeRequested.fireEvent(nullptr, &arguments);
}

void LayersDataSource::ShowAttributesDialogFor(LayerListItem* item) {
    const LayerEventArgs arguments(item);
    mAttributesDialogRequested.fireEvent(nullptr, &arguments);
}

void LayersDataSource::SelectAllLayerContent() {
    mLayerSelectAllContentRequested.fireEvent(nullptr, nullptr);
}

void LayersDataSource::requestContentSelection(LayerListItem* item, int mode) {
    const ModifySelectionEventArgs arguments(item, mode);
    mLayerSelectContentRequested.fireEvent(nullptr, &arguments);
}

void LayersDataSource::LayerContentSelectFor(LayerListItem* item) { requestContentSelection(item, 1); }
void LayersDataSource::LayerContentAddSelectFor(LayerListItem* item) { requestContentSelection(item, 2); }
void LayersDataSource::LayerContentSubtractSelectFor(LayerListItem* item) { requestContentSelection(item, 3); }
void LayersDataSource::LayerContentIntersectSelectFor(LayerListItem* item) { requestContentSelection(item, 4); }

void LayersDataSource::MoveItems(ILayerListItem** items, IGroupItem* destination,
                                 unsigned long index) {
    // The interface passes no count: only the first item is moved.
    auto moved = std::make_unique<LayerListItem*[]>(1);
    moved[0] = items ? dynamic_cast<LayerListItem*>(items[0]) : nullptr;
    GroupItem* group = dynamic_cast<GroupItem*>(destination);
    const MoveLayerEventArgs arguments(moved.get(), group, index);
    mMoveChangeRequested.fireEvent(nullptr, &arguments);
}

void LayersDataSource::ItemGone(const ILayerListItem* item, const IGroupItem* group) {
    for (LayersDataSource* source : liveSources())
        source->mLastOperationResult.forget(item, group);
}

} // namespace Zantiq::Orvella::DataBinding
