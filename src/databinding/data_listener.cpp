// The listener side of a data source: leaving every source that still lists
// the listener when it is destroyed, and handing its source to a collection.
#include "databinding/data_source_registry.h"
#include "databinding/typed_data_source.h"

namespace Zantiq::Orvella::DataBinding {

IDataListener::~IDataListener() {
    // The recorded source first, as the binding protocol has it; then any
    // other source whose lists still hold this listener (one it was
    // registered with before being attached elsewhere), so none keeps a
    // pointer to it.
    IDataSource* recorded = mDataSource;
    if (recorded) {
        std::erase(mListedBy, recorded);
        recorded->unregisterForChangeNotifications(this);
    }
    while (!mListedBy.empty()) {
        IDataSource* source = mListedBy.back();
        mListedBy.pop_back();
        source->unregisterForChangeNotifications(this);
    }
    DataSourceRegistry::forgetListener(this);
}

void IDataListener::enumDataSources(IDataSourceCollection* collection) {
    if (collection) collection->addDataSource(getDataSource());
}

} // namespace Zantiq::Orvella::DataBinding
