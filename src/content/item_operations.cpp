// The user's operations on one library item: renaming it in the rename
// dialog and giving it a custom icon from a picture file or the picture.
#include "content/content_services.h"
#include "content/library.h"
#include "content/library_item.h"
#include "databinding/data_source.h"
#include "platform/classic/mac_types.h"
#include "platform/image/image_buffer.h"
#include "platform/strings/string_conversions.h"
#include "platform/strings/string_table.h"
#include "resources/file_dialogs.h"

#include <algorithm>
#include <vector>

namespace Zantiq::Orvella::Content {

namespace {

// The string-table text with "{1}" replaced by the name.
std::wstring TextWithName(const std::wstring& category, const std::wstring& key, const std::wstring& name) {
    std::wstring text = Platform::String::Table::instance()->getString(category, key);
    // Only the first "{1}" is replaced, and the inserted name is not searched again, so a name
    // that itself contains "{1}" stays as typed. A text without the marker comes back unchanged.
    if (const std::size_t at = text.find(L"{1}"); at != std::wstring::npos) text.replace(at, 3, name);
    return text;
}

// Box-filtered to at most `longest` pixels on the longer side; an image that
// fits is copied as it is.
std::vector<unsigned int> Shrunk(const Platform::ImageBuffer& image, unsigned long longest, unsigned long& width,
                                 unsigned long& height) {
    const unsigned long larger = std::max(image.width, image.height);
    width = image.width;
    height = image.height;
    if (larger > longest) {
        // Both sides use the same integer ratio: 1000 x 300 with longest 128 becomes 128 x 38. The
        // floor of 1 keeps a very thin picture from losing a side: 2000 x 5 would otherwise get
        // height 0.
        width = std::max(1ul, image.width * longest / larger);
        height = std::max(1ul, image.height * longest / larger);
    }
    std::vector<unsigned int> out(width * height);
    for (unsigned long y = 0; y < height; ++y)
        for (unsigned long x = 0; x < width; ++x) {
            // Each output pixel averages the source box from x0 up to but not including x1.
            // Shrinking 1000 columns to 128, column 0 covers 0 to 6 and column 1 covers 7 to 14,
            // so neighbouring boxes meet without gaps. At equal sizes each box is one pixel, which
            // gives the plain copy.
            const unsigned long x0 = x * image.width / width, x1 = std::max(x0 + 1, (x + 1) * image.width / width);
            const unsigned long y0 = y * image.height / height, y1 = std::max(y0 + 1, (y + 1) * image.height / height);
            unsigned long long sum[4] = {0, 0, 0, 0};
            for (unsigned long sy = y0; sy < y1; ++sy)
                for (unsigned long sx = x0; sx < x1; ++sx) {
                    const unsigned int p = image.pixels[sy * image.width + sx];
                    for (int c = 0; c < 4; ++c) sum[c] += (p >> (8 * c)) & 0xFF;
                }
            const unsigned long long n = (x1 - x0) * (y1 - y0);
            unsigned int word = 0;
            // Adding n / 2 rounds to the nearest value instead of down: a sum of 10 over 4 pixels
            // gives 3, not 2. Each of the four bytes is averaged apart and put back in its own
            // place.
            for (int c = 0; c < 4; ++c) word |= unsigned((sum[c] + n / 2) / n) << (8 * c);
            out[y * width + x] = word;
        }
    return out;
}

} // namespace

// Shrinks the picture, encodes it as JPEG and only then assigns it, so a failure at any earlier
// step returns false with the old icon still in place. Nothing is saved here; callers do that.
bool LibraryItem::SetIconFromImage(const Platform::ImageBuffer& image, unsigned long longest) {
    if (!image.pixels || image.width == 0 || image.height == 0 || longest == 0) return false;
    unsigned long width = 0, height = 0;
    const std::vector<unsigned int> pixels = Shrunk(image, longest, width, height);
    Platform::ImageBuffer icon;
    icon.makeBlankPicture(width, height);
    if (!icon.pixels) return false;
    std::copy(pixels.begin(), pixels.end(), icon.pixels);
    unsigned char* jpeg = nullptr;
    unsigned long length = 0;
    if (!icon.saveToJPG(&jpeg, &length) || !jpeg) return false;
    AssignIcon(jpeg, length);
    return true;
}

bool LibraryItem::RenameItem() {
    const std::wstring shown = GetDisplayName();
    DataBinding::DataSource<std::wstring> title(
        "rename-library-item-dialog-title", TextWithName(L"Rename Library Item Dialog", L"Title", shown), false);
    // Starts as the shown name and is read back after the dialog, so it has to be declared before
    // runDialog and outlive it.
    DataBinding::DataSource<std::wstring> newName("rename-library-item-new-name", shown, false);
    if (LibraryDialogs().runDialog(L"Libraries/Rename Library Item") != 1) return false;
    const std::wstring chosen = newName.getValue();
    // The order of the tests matters: ReplaceDisplayName runs last, so an empty or unchanged name
    // never reaches it.
    if (chosen.empty() || chosen == shown || !ReplaceDisplayName(chosen)) return false;
    if (Library* library = GetLibrary()) library->ItemWasRenamed(this);
    SaveHeader();
    return true;
}

// An empty result stands for every way of getting no file: no dialog location, or a dialog that
// did not succeed.
std::wstring LibraryItem::PromptUserForIcon() {
    Resources::IFileDialogLocations* location = LibraryDialogs().iconLocation();
    if (!location) return {};
    const unsigned int types[] = {FourCC("JPEG"), FourCC("PNGf"), FourCC("????")};
    TKvoStringUTF8 path;
    unsigned int type = types[0];
    const std::wstring title = TextWithName(L"Import Library Dialog", L"Select Item Preview", GetDisplayName());
    // The 3 is the number of entries in types and has to change with that array.
    if (!POpenFileDialogEx(path, type, TKvoStringUTF8(title), 3, types, *location)) return {};
    return utf8_to_w(path.GetUTF8());
}

bool LibraryItem::UpdateIconFromFile() {
    const std::wstring path = PromptUserForIcon();
    if (path.empty()) return false;
    Platform::ImageBuffer image;
    // Pictures beyond this size, or whose pixels would take more than a
    // quarter of a gigabyte, are refused before decoding.
    const auto accept = [](unsigned long width, unsigned long height) {
        return width > 0 && height > 0 && width <= 16384 && height <= 16384;
    };
    // Needed besides the limit on the sides: at four bytes a pixel, 16384 x 16384 would take 1
    // GiB, while 8192 x 8192 takes exactly these 256 MiB.
    constexpr size_t kMostIconSourceBytes = size_t(256) << 20;
    if (image.fromFileAccepting(TKvoStringUTF8(path), accept, kMostIconSourceBytes) !=
            Platform::ImageBuffer::FileRead::Read ||
        !SetIconFromImage(image)) {
        ContentReporter().report("no icon could be made from " + w_to_utf8(path));
        return false;
    }
    // Saved before the change is announced; if Save throws, OnItemChanged is not reached.
    Save();
    OnItemChanged();
    return true;
}

// False covers both no capture and an image that gives no icon; unlike UpdateIconFromFile, nothing
// is reported.
bool LibraryItem::CaptureIcon() {
    Platform::ImageBuffer image;
    if (!LibraryDialogs().captureIcon(image, 128) || !SetIconFromImage(image)) return false;
    Save();
    OnItemChanged();
    return true;
}

} // namespace Zantiq::Orvella::Content
