// Script icons and thumbnails, the kept play command, and the script
// palette's new-library and custom-icon commands.
#include "content/types/script_icons.h"

#include "content/content_paths.h"
#include "content/content_services.h"
#include "databinding/data_source.h"
#include "platform/core/main_thread.h"
#include "platform/image/image_buffer.h"
#include "platform/strings/string_conversions.h"
#include "platform/strings/string_table.h"
#include "resources/localized_resources.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Zantiq::Orvella::Content {

namespace {

constexpr unsigned long kExchangeSide = 64;
constexpr int kCapturedSide = 128;
// The default icon is a small picture; anything larger is refused unread.
constexpr unsigned long kLargestDefaultIcon = 1024;

// The image encoded as JPEG, handed to the item; false when nothing encoded.
bool AssignJpegOf(LibraryItem& item, const Platform::ImageBuffer& image) {
    unsigned char* jpeg = nullptr;
    unsigned long length = 0;
    if (!image.pixels || !image.saveToJPG(&jpeg, &length) || !jpeg || length == 0) {
        delete[] jpeg;
        return false;
    }
    item.AssignIcon(jpeg, length);
    return true;
}

// The program's default script icon; an empty buffer when it is missing or
// does not read.
Platform::ImageBuffer DefaultIcon() {
    Platform::ImageBuffer image;
    TKvoStringUTF8 path;
    if (!getNonLocalizedResource(TKvoStringUTF8(kDefaultScriptIconResource), path)) return image;
    const auto accept = [](unsigned long width, unsigned long height) {
        return width <= kLargestDefaultIcon && height <= kLargestDefaultIcon;
    };
    if (image.fromFileAccepting(path, accept) != Platform::ImageBuffer::FileRead::Read) image.releaseMemory();
    return image;
}

// The picture fitted into side x side by nearest-neighbour sampling, the
// same picture when it fits already.
void FitInto(Platform::ImageBuffer& image, unsigned long side) {
    if (!image.pixels || (image.width <= side && image.height <= side)) return;
    const unsigned long longer = std::max(image.width, image.height);
    const unsigned long width = std::max(1ul, image.width * side / longer);
    const unsigned long height = std::max(1ul, image.height * side / longer);
    Platform::ImageBuffer fitted;
    fitted.makeBlankPicture(width, height);
    if (!fitted.pixels) {
        image.releaseMemory();
        return;
    }
    for (unsigned long y = 0; y < height; ++y)
        for (unsigned long x = 0; x < width; ++x)
            fitted.pixels[y * width + x] = image.pixels[(y * image.height / height) * image.width + x * image.width / width];
    image.swap(fitted);
}


// The first name of the template, with "{1}" replaced by 1, 2, 3 and on,
// that names no library of the collection.
std::wstring ProposedName(const LibraryCollection& collection, const std::wstring& nameTemplate) {
    constexpr int kMostCandidates = 10000;
    std::wstring candidate = nameTemplate;
    for (int n = 1; n <= kMostCandidates; ++n) {
        candidate = nameTemplate;
        const std::wstring number = std::to_wstring(n);
        for (std::size_t at = candidate.find(L"{1}"); at != std::wstring::npos;
             at = candidate.find(L"{1}", at + number.size()))
            candidate.replace(at, 3, number);
        if (!collection.GetLibraryByKey(candidate) || candidate == nameTemplate) break;
    }
    return candidate;
}

std::wstring NameTemplate() {
    const Platform::String::Table* table = Platform::String::Table::instance();
    bool found = false;
    std::wstring text = table ? table->getString(L"LibraryNames", L"NewScriptLibrary", found) : std::wstring();
    return found && !text.empty() ? text : L"Scripts {1}";
}

// Holds the collection's list notices back while it lives.
class SuspendedList {
public:
    explicit SuspendedList(LibraryCollection& collection) : mCollection(collection) {
        mCollection.SuspendDataSourceIncrement();
    }
    ~SuspendedList() { mCollection.SuspendDataSourceDecrement(); }
    SuspendedList(const SuspendedList&) = delete;
    SuspendedList& operator=(const SuspendedList&) = delete;

private:
    LibraryCollection& mCollection;
};

} // namespace

const unsigned char* Script::GetIcon(unsigned long& size) const {
    const unsigned char* icon = LibraryItem::GetIcon(size);
    if (icon && size > 0) return icon;
    // The default becomes the item's own icon and is saved with it. Every
    // script is made as a changeable object; only the icon changes here.
    auto& self = const_cast<Script&>(*this);
    if (!AssignJpegOf(self, DefaultIcon())) {
        Platform::ImageBuffer blank;
        blank.makeBlankPicture(kExchangeSide, kExchangeSide);
        (void)AssignJpegOf(self, blank);
    }
    return LibraryItem::GetIcon(size);
}

bool Script::AddScriptThumbnail(const Platform::ImageBuffer* image) {
    if (!image || !AssignJpegOf(*this, *image)) return false;
    StoredScriptHeader* header = Header();
    if (!header) return false;
    header->thumbnail = 1;
    return true;
}

bool Script::LoadScriptThumbnail(unsigned char* buffer, unsigned long size) {
    if (!buffer || size < kThumbnailSize) return false;
    const int16_t rect[4] = {0, 0, int16_t(kExchangeSide), int16_t(kExchangeSide)}; // top, left, bottom, right
    std::memcpy(buffer, rect, sizeof rect);
    unsigned long length = 0;
    const unsigned char* icon = GetIcon(length);
    Platform::ImageBuffer image;
    image.fromJpegEncodedBuffer(icon, icon ? length : 0);
    FitInto(image, kExchangeSide);
    std::vector<unsigned int> pixels(kExchangeSide * kExchangeSide, 0xFFFFFFFFu);
    if (image.pixels) (void)image.dumpPixels(pixels.data(), kExchangeSide, kExchangeSide);
    std::memcpy(buffer + sizeof rect, pixels.data(), pixels.size() * sizeof(unsigned int));
    return true;
}

bool Script::CaptureThumbnail() {
    ORVELLA_ASSERT_MAIN_THREAD();
    Platform::ImageBuffer thumbnail;
    if (!ScriptPictureHost().documentThumbnail(thumbnail, kCapturedSide) || !thumbnail.pixels) return false;
    if (!AssignJpegOf(*this, thumbnail)) return false;
    if (StoredScriptHeader* header = Header()) header->thumbnail = 1;
    return true;
}

std::unique_ptr<IContentCommand> Script::GetCommand() const {
    const Library* library = GetLibrary();
    if (!library) return nullptr;
    return std::make_unique<PlayScriptCommand>(library->GetKey(), GetKey());
}

bool NewScriptLibrary() {
    ORVELLA_ASSERT_MAIN_THREAD();
    LibraryCollection& collection = ScriptItemLibrary::Collection();
    DataBinding::DataSource<std::wstring> name("create-new-library", ProposedName(collection, NameTemplate()), false);
    if (LibraryDialogs().runDialog(L"Libraries/New Library") != 1) return false;
    const std::wstring typed = name.getValue();
    const std::wstring key = Paths::FolderCompliantName(typed);
    if (key.empty()) {
        ContentReporter().report("a library needs a name: \"" + w_to_utf8(typed) + "\" gives none");
        return false;
    }
    if (collection.GetLibraryByKey(key)) {
        (void)LibraryDialogs().ask("LibraryNameIsUsed", 1);
        return false;
    }
    SuspendedList suspended(collection);
    auto made = std::make_unique<ScriptItemLibrary>();
    made->SetKey(key);
    if (!made->Create(key)) {
        ContentReporter().report("the folders of the new script library \"" + w_to_utf8(key) + "\" could not be made");
        return false;
    }
    ScriptItemLibrary* library = made.release();
    collection.Add(key, library, false);
    // A new library starts with a copy of the selected script.
    if (ScriptItemLibrary* current = ScriptItemLibrary::Current())
        if (LibraryItem* selected = current->GetSelected(false)) {
            LibraryItem* copy = selected->Clone();
            library->Add(copy, false);
            copy->Save();
        }
    // The name as typed, also without a current library, so that nothing
    // typed is lost.
    if (typed != key) {
        (void)library->SetLibraryName_forsave(typed);
        if (!library->CommitHeaderChanges())
            ContentReporter().report("the name of the new script library \"" + w_to_utf8(key) + "\" could not be saved");
    }
    collection.UpdateLibraryList();
    return true;
}

bool SetCustomIconOfSelectedScript() {
    ORVELLA_ASSERT_MAIN_THREAD();
    ScriptItemLibrary* library = ScriptItemLibrary::Current();
    LibraryItem* item = library ? library->GetSelected(false) : nullptr;
    if (!item) return false;
    const bool picked = item->UpdateIconFromFile();
    item->OnItemChanged();
    ScriptItemLibrary::Collection().UpdateLibraryList();
    return picked;
}

} // namespace Zantiq::Orvella::Content
