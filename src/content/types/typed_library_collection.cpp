// The selected-item id source of a collection and the item it names.
#include "content/types/typed_library_collection.h"

namespace Zantiq::Orvella::Content {

LibrarySelectorHelper::LibrarySelectorHelper(const std::string& sourceName)
    : mSource(std::make_unique<DataBinding::DataSource<std::wstring>>(sourceName, std::wstring(), false)) {}

// The bindings leave the source before it goes.
LibrarySelectorHelper::~LibrarySelectorHelper() = default;

void LibrarySelectorHelper::Initialize(const std::wstring& startupId) {
    Bind(this, &LibrarySelectorHelper::onSelectedIdChanged);
    if (mSource->getValue().empty() && !startupId.empty()) mSource->setValue(startupId, nullptr);
}

void LibrarySelectorHelper::onSelectedIdChanged(const DataBinding::IDataSource*) {
    const std::wstring& id = mSource->getValue();
    mSelected = id.empty() ? nullptr : LibraryCollection::lookUpLibraryItemByItemId(id, true);
}

} // namespace Zantiq::Orvella::Content
