// Weave and gradient libraries of older releases: a classic resource file
// holding, per entry, an icon resource and a record resource of one name
// becomes a new weave or gradient library in the user's workspace. The two
// converters are one template over what sets them apart; the open resource
// file and the reading of its resources are shared with the paper converter.
#pragma once

#include "content/content_services.h"
#include "content/types/gradient_item.h"
#include "content/types/portfolio_items.h"
#include "content/types/typed_libraries.h"
#include "content/types/weave_item.h"
#include "platform/classic/mac_types.h"
#include "platform/core/registered.h"
#include "platform/strings/string_conversions.h"

#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Zantiq::Orvella::Content {

// One resource as read from a legacy file: its bytes (native order where the
// resource layer turns the type) and name.
struct LegacyResource {
    bool found = false;
    SInt16 id = 0;
    std::wstring name;
    std::string rawName; // the name's bytes as stored (system encoding)
    std::vector<unsigned char> bytes;
};

// A classic resource file read whole (at most 64 MB) through the bounds-
// checked resource-map codec, with an index by type, id and name made once,
// so that reading every entry stays linear in the file. Resources are handed
// out as copies turned into this machine's order as the resource layer turns
// their type. A file that is not a well-formed resource file is not open.
class LegacyResourceFile {
public:
    explicit LegacyResourceFile(const std::wstring& path);
    ~LegacyResourceFile();
    LegacyResourceFile(const LegacyResourceFile&) = delete;
    LegacyResourceFile& operator=(const LegacyResourceFile&) = delete;

    bool IsOpen() const { return mOpen; }
    // The number of resources of the type (at most 32,767).
    int Count(ResType type) const;
    // The index-th resource of the type, from 1, in the file's order.
    LegacyResource ByIndex(ResType type, int index) const;
    // The first resource of the type with that id or name.
    LegacyResource ById(ResType type, SInt16 id) const;
    LegacyResource ByName(ResType type, const std::wstring& name) const;
    // By the name's bytes as stored (at most 255).
    LegacyResource ByRawName(ResType type, const std::string& rawName) const;

private:
    struct Index;
    LegacyResource Copy(std::size_t at) const;

    bool mOpen = false;
    std::unique_ptr<Index> mIndex;
};

// Reports the progress of a conversion that reads `count` entries (half 0)
// and then stores them (half 1), `done` of them so far; true when the user
// cancelled (asked only when askCancel).
bool LegacyHalfDone(std::size_t done, int count, int half, bool askCancel = true);

// Adds converted items to the library at once (their keys made unique in
// one pass) and saves them into its store file in one transaction, one by
// one while cancelledAt(items saved + 1) answers false. A cancel commits what
// was saved before it when keepOnCancel, else nothing. Throws when the store
// cannot be written, which then stays as it was.
struct ConvertedItemsSaved {
    std::size_t committed = 0;
    bool cancelled = false;
};
ConvertedItemsSaved SaveConvertedItems(Library& library, const std::wstring& fileName,
                                       std::vector<std::unique_ptr<DBLibraryItem>> items,
                                       const std::function<bool(std::size_t)>& cancelledAt,
                                       bool keepOnCancel);

// Converts the entries 1 to count by makeItem (null for an entry left out)
// into the library and its store file as SaveConvertedItems does, what was
// converted before a cancel kept. The number of items stored.
std::size_t ConvertLegacyEntries(Library& library, const std::wstring& fileName, int count,
                                 const std::function<DBLibraryItem*(int)>& makeItem);

// Tells the user in one alert what a conversion into the library of the key
// left out or could not store (the first few, then how many more); nothing
// when there is nothing to tell.
void AlertLegacyProblems(const std::wstring& key, const std::vector<std::string>& problems);

// Opens the converted library of the key from the user's folder and makes it
// current with its selected item; false when it is empty, or when it cannot
// be opened (reported, naming it as `kind`: "library", "paper library").
template <class TypedLibraryOfType> bool OpenConvertedLibrary(const std::wstring& key, const char* kind) {
    try {
        TypedLibraryOfType* library =
            TypedLibraryOfType::Open(TypedLibraryOfType().GetDefaultWritePath(), key, false, true);
        return library && library->ItemCount() > 0 && library->MakeCurrentAndSelectItem();
    } catch (const std::exception& failure) {
        ContentReporter().report(std::string("the converted ") + kind + " \"" + w_to_utf8(key) +
                                 "\" could not be opened: " + failure.what());
        return false;
    }
}

// The converter of old selection-portfolio files, which the program
// registers (it reads their path selections). Default: none; Convert says
// so in an alert and makes nothing.
class ILegacySelectionPortfolioConverter {
public:
    virtual ~ILegacySelectionPortfolioConverter() = default;
    // Converts the file at path into a new library under the key; true when
    // an entry was converted.
    virtual bool Convert(const std::wstring& path, const std::wstring& key);
};
inline ILegacySelectionPortfolioConverter& LegacySelectionPortfolioConverter() {
    return Registered<ILegacySelectionPortfolioConverter>::get();
}

// The picture of an icon record (8-byte bounds, then width x height 32-bit
// pixels) encoded as JPEG; empty when the bounds are empty or inverted or
// the pixels would lie beyond the record.
std::vector<unsigned char> LegacyIconJpeg(const unsigned char* record, std::size_t size);

struct LegacyWeaveTraits {
    using Item = Weave;
    using LibraryTraits = WeaveLibraryTraits;
    static constexpr ResType kFileType = FourCC("FSWZ");
    static constexpr ResType kIconType = FourCC("FSWI");
    static constexpr ResType kRecordType = FourCC("WEAV");
    static constexpr const char* kProgressTitle = "Content|Import Weave Library";
    static constexpr const wchar_t* kStoreFile = L"Converted.weave";
    // Takes a WEAV record into the weave: true when it was one (exactly
    // 6420 bytes); any other size leaves the weave as new.
    static bool TakeRecord(const unsigned char* record, std::size_t size, Weave& weave, std::string& error);
};

struct LegacyGradientTraits {
    using Item = Gradient;
    using LibraryTraits = GradientLibraryTraits;
    static constexpr ResType kFileType = FourCC("FSGZ");
    static constexpr ResType kIconType = FourCC("FSRI");
    static constexpr ResType kRecordType = FourCC("FSRA");
    static constexpr const char* kProgressTitle = "Content|Import Gradient Library";
    static constexpr const wchar_t* kStoreFile = L"Converted.gradient";
    // Takes an FSRA record into the gradient: true for revision 1, 2 or 3.
    // A record shorter than its 32-byte header, or of revision 3 without a
    // whole stop (48 bytes), is refused: false with the reason, the
    // gradient unchanged.
    static bool TakeRecord(const unsigned char* record, std::size_t size, Gradient& gradient, std::string& error);
};

template <class Traits> class LegacyLibraryConverter {
public:
    using Item = typename Traits::Item;
    using Library = TypedLibrary<typename Traits::LibraryTraits>;

    explicit LegacyLibraryConverter(const std::wstring& path) : mFile(path) {}

    bool IsOpen() const { return mFile.IsOpen(); }
    // Every entry into a new library under the key, saved into the store
    // file of the type; true when the file held at least one icon resource
    // (also when the user cancelled part-way). False when no file is open,
    // the key cannot name a folder or the library's folder cannot be made.
    // An entry without its record, or with a record that is refused, adds
    // nothing; the other entries convert, and each refusal is reported.
    bool Convert(const std::wstring& key);
    // Convert, then opens the library from the type's write folder and makes
    // it current with its item selected; false otherwise.
    bool ConvertAndLoad(const std::wstring& key);
    // The index-th entry (from 1) as a new item owned by the caller; null
    // when its record is missing or refused (the reason in Problems()).
    Item* GetItem(int index);
    // The number of icon resources.
    int GetCount() const { return mFile.Count(Traits::kIconType); }
    // The record step and the icon step of GetItem on given bytes.
    static bool GetData(const unsigned char* record, std::size_t size, Item& item, std::string& error) {
        return Traits::TakeRecord(record, size, item, error);
    }
    static bool GetIcon(const unsigned char* record, std::size_t size, Item& item);

    // The refusals and failures of the last Convert, one line each.
    const std::vector<std::string>& Problems() const { return mProblems; }

private:
    LegacyResourceFile mFile;
    std::vector<std::string> mProblems;
};

class LegacyWeaveConverter : public LegacyLibraryConverter<LegacyWeaveTraits> {
public:
    using LegacyLibraryConverter::LegacyLibraryConverter;
    Weave* GetWeave(int index) { return GetItem(index); }
};

class LegacyGradientConverter : public LegacyLibraryConverter<LegacyGradientTraits> {
public:
    using LegacyLibraryConverter::LegacyLibraryConverter;
    Gradient* GetGradient(int index) { return GetItem(index); }
};

// What the selection-portfolio converter needs of the path selections:
// whether packed bytes unpack, the size of their bounds and their picture
// (black on white) as an icon.
class IPackedSelections {
public:
    virtual ~IPackedSelections() = default;
    // False when the bytes are no path selections that unpack.
    virtual bool measure(const unsigned char* bytes, std::size_t size, int16_t& width, int16_t& height,
                         Platform::ImageBuffer* icon) = 0;
};

// A selection-portfolio file of an older release ('FSPF', a classic
// resource file): each 'FSKT' resource is one item, its name the item's
// key, its bytes packed path selections (a file storing them most
// significant byte first is turned around word by word).
class LegacyPortfolioSelectionConverter {
public:
    static constexpr ResType kFileType = FourCC("FSPF");
    static constexpr ResType kItemType = FourCC("FSKT");
    static constexpr const wchar_t* kStoreFile = L"Converted.portfolioselection";

    LegacyPortfolioSelectionConverter(const std::wstring& path, IPackedSelections& packed)
        : mFile(path), mPacked(packed) {}

    bool IsOpen() const { return mFile.IsOpen(); }
    // Every item into a new selection-portfolio library of the name, in one
    // store file; true when the file holds at least one item (also when the
    // user cancelled part-way).
    bool Convert(const std::wstring& name);
    // Convert, then opens the library and makes it current with its
    // selection; false otherwise.
    bool ConvertAndLoad(const std::wstring& name);
    long GetCount() const { return mFile.Count(kItemType); }
    // The item of the index-th resource (from 1), owned by the caller; null
    // when the resource is missing. Bytes that do not unpack leave it
    // without data (the reason in Problems()).
    PortfolioSelection* GetPortfolioSelection(unsigned long index);
    // Fills the item's size, data and icon from packed bytes; false for no
    // bytes or bytes that do not unpack (the item unchanged).
    bool GetData(const std::vector<unsigned char>& bytes, PortfolioSelection& item);
    // Sets the item's icon from an old icon record (bounds, then pixels);
    // answers false, as the old reader did.
    bool GetIcon(const unsigned char* record, std::size_t size, PortfolioSelection& item) const;
    const std::vector<std::string>& Problems() const { return mProblems; }

private:
    LegacyResourceFile mFile;
    IPackedSelections& mPacked;
    std::vector<std::string> mProblems;
};

extern template class LegacyLibraryConverter<LegacyWeaveTraits>;
extern template class LegacyLibraryConverter<LegacyGradientTraits>;

} // namespace Zantiq::Orvella::Content
