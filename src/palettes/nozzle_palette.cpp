/*
 * Keeps the Nozzles palette's sources and the nozzle list's selection in step, in both directions.
 * A selection change in the list mirror reaches onPropertyChanged, which publishes the nozzle's
 * picture, texts and id. An id written to the source reaches onSelectorChanged, which finds the
 * item and selects it through the mirror. Initialize connects to the collection first and then
 * writes the current nozzle's id, so the start takes the same path as a pick.
 */
#include "palettes/nozzle_palette.h"

#include "databinding/data_source_names.h"
#include "platform/core/main_thread.h"
#include "platform/strings/string_table.h"

#include <cstdint>

namespace Zantiq::Orvella::Palettes {

namespace DB = DataBinding;

namespace {

using NozzleItem = Content::NozzleLibrary::Item;

// Without a string table the text is empty and has no place for the number, so the result is empty
// too.
std::wstring SizeText(const char* key, int number) {
    const Platform::String::Table* table = Platform::String::Table::instance();
    return Palettes::WithNumber(table ? table->getString(std::string(key)) : std::wstring(), number);
}

} // namespace

std::wstring WithNumber(std::wstring text, int number) {
    static const std::wstring kPlace = L"{1}";
    const std::wstring digits = std::to_wstring(number);
    // The search resumes behind the digits just written. With 12, "{1} x {1}" becomes "12 x {1}",
    // the search goes on from position 2, finds the next place at 5 and ends with "12 x 12".
    for (std::size_t at = text.find(kPlace); at != std::wstring::npos; at = text.find(kPlace, at + digits.size()))
        text.replace(at, kPlace.size(), digits);
    return text;
}

NozzlePalette::NozzlePalette()
    : LibraryListHelper(DB::DataSourceNames::kNozzleList),
      mSelectedId("selected-nozzle-id", std::wstring(), false),
      mList(&mirror()),
      mListHandler(std::string(), this, &NozzlePalette::onPropertyChanged),
      mRendered("current-nozzle-rendered", nullptr, false),
      mName("current-nozzle-name", std::wstring(), false),
      mWidth("current-nozzle-width", std::wstring(), false),
      mHeight("current-nozzle-height", std::wstring(), false),
      mSelectorBinding(this, &NozzlePalette::onSelectorChanged) {
    // Registered in the body, when all the sources that the handlers write have been built.
    mList->PropertyChanged()->registerForEvent(&mListHandler);
    mSelectedId.registerForChangeNotifications(&mSelectorBinding, false);
}

void NozzlePalette::Initialize() {
    ORVELLA_ASSERT_MAIN_THREAD();
    connectToCollection();
    Content::LibraryItem* item = selectedOfCurrentLibrary();
    if (!item) return;
    // The panel's own binding hears this and selects the nozzle.
    mSelectedId.setValue(item->GetUniqueId(), nullptr);
}

void NozzlePalette::onPropertyChanged(const DB::IEventSender* sender, const DB::IEventArguments* arguments) {
    ORVELLA_ASSERT_MAIN_THREAD();
    auto* nozzle = newlySelected<NozzleItem>(sender, arguments);
    if (!nozzle) return;
    unsigned long size = 0;
    const unsigned char* icon = nozzle->GetIcon(size);
    // Without an icon the length passed is 0, whatever GetIcon left in size.
    mPreview.fromJpegEncodedBuffer(icon, icon ? size : 0);
    mName.setValue(nozzle->GetDisplayName(), nullptr);
    mWidth.setValue(SizeText("MenuNozzlesPal|Width", nozzle->Layout().cols), nullptr);
    mHeight.setValue(SizeText("MenuNozzlesPal|Height", nozzle->Layout().rows), nullptr);
    mRendered.setValue(&mPreview, nullptr);
    // The picture's address never changes: every new picture is announced.
    mRendered.notify(nullptr);
    // Written last, so a listener to the id finds the picture and texts of the same nozzle.
    mSelectedId.setValue(nozzle->GetUniqueId(), nullptr);
}

void NozzlePalette::onSelectorChanged(const DB::IDataSource* source) {
    ORVELLA_ASSERT_MAIN_THREAD();
    const auto* text = dynamic_cast<const DB::TypedDataSource<std::wstring>*>(source);
    if (!text) return;
    Content::LibraryItem* item = Content::LibraryCollection::lookUpLibraryItemByItemId(text->getValue(), false);
    // Only a nozzle of a nozzle library: another type's id must not switch
    // that type's current library.
    auto* library = item ? dynamic_cast<Content::NozzleLibrary*>(item->GetLibrary()) : nullptr;
    // An unknown id ends here as well: no item means no library, and the selection stays.
    if (!library) return;
    selectThroughMirror(*library, item);
}

} // namespace Zantiq::Orvella::Palettes
