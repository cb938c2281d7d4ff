// The look panel: its sources, its list handler, the id written by the
// palette and the install event.
#include "palettes/look_palette.h"

#include "databinding/data_source_names.h"
#include "platform/core/main_thread.h"

namespace Zantiq::Orvella::Palettes {

namespace DB = DataBinding;

LookPalette::LookPalette()
    : LibraryListHelper(DB::DataSourceNames::kLooksList),
      mSelectedId("selected-look-id", std::wstring(), false),
      mInstallHandler("onInstallLookClick", this, &LookPalette::onInstallLookClick),
      mList(&mirror()),
      mListHandler(std::string(), this, &LookPalette::onPropertyChanged),
      mRendered("current-look-rendered", nullptr, false),
      mName("current-look-name", std::wstring(), false),
      mSelectorBinding(this, &LookPalette::onSelectorChanged) {
    mList->PropertyChanged()->registerForEvent(&mListHandler);
    mSelectedId.registerForChangeNotifications(&mSelectorBinding, false);
}

void LookPalette::Initialize() {
    ORVELLA_ASSERT_MAIN_THREAD();
    connectToCollection();
    Content::LibraryItem* item = selectedOfCurrentLibrary();
    if (!item) return;
    // The panel's own binding hears this and selects the look.
    mSelectedId.setValue(item->GetUniqueId(), nullptr);
}

void LookPalette::onPropertyChanged(const DB::IEventSender* sender, const DB::IEventArguments* arguments) {
    ORVELLA_ASSERT_MAIN_THREAD();
    auto* item = newlySelected<Content::LibraryItem>(sender, arguments);
    if (!item) return;
    unsigned long size = 0;
    const unsigned char* icon = item->GetIcon(size);
    // A look without an icon shows one white pixel.
    if (icon && size > 0) mPreview.fromJpegEncodedBuffer(icon, size);
    else mPreview.makeBlankPicture(1, 1);
    mName.setValue(item->GetDisplayName(), nullptr);
    mRendered.setValue(&mPreview, nullptr);
    // The picture's address never changes: every new picture is announced.
    mRendered.notify(nullptr);
    mSelectedId.setValue(item->GetUniqueId(), nullptr);
}

void LookPalette::onSelectorChanged(const DB::IDataSource* source) {
    ORVELLA_ASSERT_MAIN_THREAD();
    const auto* text = dynamic_cast<const DB::TypedDataSource<std::wstring>*>(source);
    if (!text) return;
    Content::LibraryItem* item = Content::LibraryCollection::lookUpLibraryItemByItemId(text->getValue(), false);
    if (!item) {
        // An id that names nothing takes the current library's look away.
        if (Content::LookLibrary* current = Content::LookLibrary::Current()) current->Select(nullptr, false);
        return;
    }
    // Only a look of a look library: another type's id must not switch
    // that type's current library.
    auto* library = dynamic_cast<Content::LookLibrary*>(item->GetLibrary());
    if (!library) return;
    selectThroughMirror(*library, item);
}

void LookPalette::onInstallLookClick(const DB::IEventSender*, const DB::IEventArguments*) {
    ORVELLA_ASSERT_MAIN_THREAD();
    Content::LookLibrary* library = currentLibrary();
    if (!library) return;
    auto* look = dynamic_cast<Content::Look*>(library->GetSelected(false));
    if (look) (void)look->Install();
}

} // namespace Zantiq::Orvella::Palettes
