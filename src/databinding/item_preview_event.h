// Arguments of a palette's request to preview a library item (the pointer
// resting on its row): the item's unique id, as the library collections
// resolve it.
#pragma once

#include "platform/binding/data_binding_events.h"

#include <string>
#include <utility>

namespace Zantiq::Orvella::DataBinding {

class LibraryItemPreviewEventArgs : public IEventArguments {
public:
    explicit LibraryItemPreviewEventArgs(std::wstring itemId) : mItemId(std::move(itemId)) {}
    const std::wstring& itemId() const { return mItemId; }

private:
    std::wstring mItemId;
};

} // namespace Zantiq::Orvella::DataBinding
