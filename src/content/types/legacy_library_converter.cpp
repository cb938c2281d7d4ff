// Reading weave and gradient libraries of older releases into new libraries.
// Every record is outside input: each field is read only once the record is
// known to hold it, and a record too short for what it declares is refused.
#include "content/types/legacy_library_converter.h"

#include "content/content_paths.h"
#include "content/content_services.h"
#include "content/types/gradient_ramp.h"
#include "content/types/stored_libraries.h"
#include "platform/image/image_buffer.h"
#include "platform/core/main_thread.h"
#include "platform/image/native_picture.h"
#include "platform/strings/kvo_string.h"
#include "platform/strings/string_conversions.h"
#include "resources/flippers.h"
#include "resources/progress.h"
#include "resources/resource_fork.h"
#include "resources/string_encodings.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <fstream>
#include <unordered_map>

namespace Zantiq::Orvella::Content {

namespace {

// The bytes are joined most significant first, so 0x12 0x34 gives 0x1234 on any machine. The
// caller must already know that two bytes are there.
uint16_t Be16(const unsigned char* p) { return uint16_t(p[0] << 8 | p[1]); }
uint32_t Be32(const unsigned char* p) {
    // Each byte is widened to uint32_t before its shift, because a byte of 0x80 or more moved up
    // 24 places would not fit a signed int.
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Turns the big-endian field at `at` of a block into this machine's order.
void Host16(std::vector<unsigned char>& block, std::size_t at) {
    // The value is read out whole before the same bytes are overwritten. Nothing checks `at`
    // against the block, so callers must have proved its size first.
    const uint16_t value = Be16(&block[at]);
    std::memcpy(&block[at], &value, sizeof value);
}
void Host32(std::vector<unsigned char>& block, std::size_t at) {
    const uint32_t value = Be32(&block[at]);
    std::memcpy(&block[at], &value, sizeof value);
}

// As large as the resource layer opens.
constexpr std::streamoff kMaxLegacyFileSize = 64L * 1024 * 1024;
// The 12 bytes before the block hold the render type at 0 and the four thickness and spacing
// values at 4 to 10; bytes 2 and 3 are not read.
constexpr std::size_t kWeaveRecordSize = 12 + WeaveBlock::kSize;
constexpr std::size_t kGradientHeader = 32;
// The shortest record of control points: the 32-byte header and one 16-byte stop with no blend, 48
// bytes.
constexpr std::size_t kGradientLeastStops = kGradientHeader + kGradientStopBytes;

} // namespace

// ---- the open file ----

struct LegacyResourceFile::Index {
    // The three lookups hold positions in `map.resources`, not copies. `order` keeps the order of
    // the file and is what a 1-based index counts through.
    struct OfType {
        std::vector<std::size_t> order;
        std::unordered_map<std::string, std::size_t> byName;
        std::unordered_map<SInt16, std::size_t> byId;
    };
    // Owns the names and data that the positions in `types` refer to, so its resource list must
    // not be reordered or shortened once the constructor has indexed it.
    Resources::StoredResourceMap map;
    std::unordered_map<ResType, OfType> types;
};

// Every early return leaves before `mOpen` is set and before any type is indexed, so lookups on a
// file that failed to open find nothing instead of failing.
LegacyResourceFile::LegacyResourceFile(const std::wstring& path) : mIndex(std::make_unique<Index>()) {
    if (path.empty()) return;
    std::ifstream in(std::string(TKvoStringUTF8(path)), std::ios::binary);
    if (!in) return;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    // tellg gives -1 when the seek failed, so the first test catches that as well as an empty
    // file. The upper limit bounds the allocation below.
    if (size <= 0 || size > kMaxLegacyFileSize) return;
    in.seekg(0, std::ios::beg);
    std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
    // A read that comes up short also puts the stream in a failed state, so a partly filled buffer
    // is never parsed.
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) return;
    if (!Resources::ParseResourceMap(bytes.data(), bytes.size(), mIndex->map)) return;
    for (std::size_t at = 0; at < mIndex->map.resources.size(); ++at) {
        const Resources::StoredResource& resource = mIndex->map.resources[at];
        Index::OfType& type = mIndex->types[resource.type];
        type.order.push_back(at);
        // emplace keeps the entry already there, so of several resources with one id, or one name,
        // the first in the file wins. The later ones can still be reached by index.
        type.byId.emplace(resource.id, at);
        if (resource.hasName) type.byName.emplace(resource.name, at);
    }
    mOpen = true;
}

LegacyResourceFile::~LegacyResourceFile() = default;

// `at` must be a position taken from the index; it is not checked here. The result shares nothing
// with the map, so the caller may keep or change it.
LegacyResource LegacyResourceFile::Copy(std::size_t at) const {
    const Resources::StoredResource& stored = mIndex->map.resources[at];
    LegacyResource out;
    out.found = true;
    out.id = stored.id;
    out.rawName = stored.name;
    unsigned char pascal[256] = {0};
    // A Pascal string has its length in the first byte and so holds at most 255 characters. A
    // longer name is cut for `name` only; `rawName` keeps all of it.
    pascal[0] = static_cast<unsigned char>(std::min<std::size_t>(stored.name.size(), 255));
    std::memcpy(pascal + 1, stored.name.data(), pascal[0]);
    out.name = p2wstring(pascal);
    out.bytes.resize(stored.data.size());
    if (!stored.data.empty()) std::memcpy(out.bytes.data(), stored.data.data(), stored.data.size());
    // The swap works on the copy, so asking for the same resource twice does not swap its bytes
    // back again.
    if (!out.bytes.empty())
        ByteSwapper(1, stored.type, out.bytes.size(), reinterpret_cast<char*>(out.bytes.data()));
    return out;
}

// The count stops at 32767: a type with 40000 resources reports 32767, and ByIndex then refuses
// the rest, though ById and ByName still reach them.
int LegacyResourceFile::Count(ResType type) const {
    const auto found = mIndex->types.find(type);
    return found == mIndex->types.end() ? 0 : int(std::min<std::size_t>(found->second.order.size(), 0x7FFF));
}

LegacyResource LegacyResourceFile::ByIndex(ResType type, int index) const {
    // Indexes start at 1, so index 1 reads order[0]. An unknown type counts 0 and is refused here
    // too, which is why `at` below cannot throw.
    if (index < 1 || index > Count(type)) return {};
    return Copy(mIndex->types.at(type).order[std::size_t(index - 1)]);
}

LegacyResource LegacyResourceFile::ById(ResType type, SInt16 id) const {
    const auto found = mIndex->types.find(type);
    if (found == mIndex->types.end()) return {};
    const auto at = found->second.byId.find(id);
    return at == found->second.byId.end() ? LegacyResource{} : Copy(at->second);
}

LegacyResource LegacyResourceFile::ByName(ResType type, const std::wstring& name) const {
    unsigned char pascal[256] = {0};
    // The name is turned into the file's own byte form before the search, since the index is keyed
    // by raw bytes. A name that cannot be converted finds nothing.
    if (!w2pstrcpy(pascal, name.c_str())) return {};
    return ByRawName(type, std::string(reinterpret_cast<const char*>(pascal + 1), pascal[0]));
}

LegacyResource LegacyResourceFile::ByRawName(ResType type, const std::string& rawName) const {
    const auto found = mIndex->types.find(type);
    if (found == mIndex->types.end()) return {};
    // The match is byte for byte, so names that differ only in case are different names.
    const auto at = found->second.byName.find(rawName);
    return at == found->second.byName.end() ? LegacyResource{} : Copy(at->second);
}

// The record is four 16-bit bounds (top, left, bottom, right), already in this machine's order,
// then four bytes a pixel without row padding. Bounds 0, 0, 32, 32 need 4096 bytes of pixels, so a
// record of at least 4104. Anything that does not fit gives an empty vector.
std::vector<unsigned char> LegacyIconJpeg(const unsigned char* record, std::size_t size) {
    if (!record || size < 8) return {};
    int16_t bounds[4];
    std::memcpy(bounds, record, sizeof bounds);
    const long width = long(bounds[3]) - bounds[1], height = long(bounds[2]) - bounds[0];
    if (width <= 0 || height <= 0) return {};
    // Each side can reach 65535, and 65535 x 65535 x 4 is about 17 thousand million, so the
    // product is taken in 64 bits to keep it from wrapping to a small size that would pass the
    // test below.
    const unsigned long long bytes = (unsigned long long)width * (unsigned long long)height * 4ull;
    // The subtraction cannot wrap because records under 8 bytes were refused above. The second
    // limit is there because Load takes the length as an int.
    if (bytes > size - 8 || bytes > 0x7FFFFFFFull) return {};
    std::unique_ptr<Platform::NativePicture> picture(Platform::NativePicture::Load(
        record + 8, int(bytes), int(width), int(height), int(width), false, false, false));
    if (!picture) return {};
    unsigned char* jpeg = nullptr;
    unsigned long length = 0;
    if (!picture->SaveToJPG(&jpeg, &length) || !jpeg) return {};
    std::vector<unsigned char> out(jpeg, jpeg + length);
    // The encoder's buffer belongs to this function once SaveToJPG succeeds; the vector has its
    // own copy by now.
    delete[] jpeg;
    return out;
}

// Maps one of two equal passes onto the whole progress bar: `half` is 0 while reading and 1 while
// storing. Item 5 of 10 in the storing pass gives (1 + 0.5) / 2 = 0.75. A count of 0 is divided as
// 1. Callers take a true result as a cancel.
bool LegacyHalfDone(std::size_t done, int count, int half, bool askCancel) {
    return wk_fraction((float(half) + float(done) / float(std::max(count, 1))) / 2.0f, askCancel);
}

ConvertedItemsSaved SaveConvertedItems(Library& library, const std::wstring& fileName,
                                       std::vector<std::unique_ptr<DBLibraryItem>> items,
                                       const std::function<bool(std::size_t)>& cancelledAt,
                                       bool keepOnCancel) {
    std::vector<LibraryItem*> added;
    // Room is made beforehand so that push_back cannot throw for want of memory after release()
    // has already given up the item.
    added.reserve(items.size());
    for (std::unique_ptr<DBLibraryItem>& item : items)
        added.push_back(item.release());
    library.AddAll(added);
    ConvertedItemsSaved saved;
    if (added.empty()) return saved;
    DBLibraryItem::StoreBatch batch(library, fileName);
    for (LibraryItem* item : added) {
        // The assignment inside the condition is meant. The question comes before the save, so the
        // item at which the user cancels is not written.
        if ((saved.cancelled = cancelledAt(batch.Written() + 1))) break;
        // The downcast holds because every pointer in `added` came from a DBLibraryItem in
        // `items`.
        batch.Save(*static_cast<DBLibraryItem*>(item));
    }
    // Leaving here skips Commit, so the items saved to the batch so far are not counted as
    // committed.
    if (saved.cancelled && !keepOnCancel) return saved;
    batch.Commit();
    saved.committed = batch.Written();
    return saved;
}

std::size_t ConvertLegacyEntries(Library& library, const std::wstring& fileName, int count,
                                 const std::function<DBLibraryItem*(int)>& makeItem) {
    // All entries are read before any is stored. An entry for which makeItem returns null is
    // passed over and the loop goes on.
    std::vector<std::unique_ptr<DBLibraryItem>> items;
    bool cancelled = false;
    for (int index = 1; index <= count && !cancelled; ++index) {
        cancelled = LegacyHalfDone(std::size_t(index), count, 0);
        if (!cancelled)
            if (DBLibraryItem* item = makeItem(index)) items.emplace_back(item);
    }
    // After a cancel what was read is stored without asking again.
    const auto cancelledAt = [count, cancelled](std::size_t done) {
        // `count` is the number of entries in the old file, not of items read. With 10 entries and
        // 8 items the bar therefore ends at (1 + 0.8) / 2 = 0.9.
        return LegacyHalfDone(done, count, 1, !cancelled);
    };
    // The final `true` makes a cancel during storing keep what was already written instead of
    // dropping the batch.
    return SaveConvertedItems(library, fileName, std::move(items), cancelledAt, true).committed;
}

void AlertLegacyProblems(const std::wstring& key, const std::vector<std::string>& problems) {
    if (problems.empty()) return;
    // Keeps the alert short: five problems show the first three and then "; and 2 more".
    constexpr std::size_t kShown = 3;
    std::string text = "The old library \"" + w_to_utf8(key) + "\" was converted with problems: ";
    for (std::size_t i = 0; i < problems.size() && i < kShown; ++i) text += (i ? "; " : "") + problems[i];
    if (problems.size() > kShown) text += "; and " + std::to_string(problems.size() - kShown) + " more";
    ContentReporter().alert(text + ".");
}

bool ILegacySelectionPortfolioConverter::Convert(const std::wstring& path, const std::wstring&) {
    ContentReporter().alert("Old selection portfolios cannot be imported yet: " + w_to_utf8(path) +
                            " was not converted.");
    return false;
}

// ---- records ----

bool LegacyWeaveTraits::TakeRecord(const unsigned char* record, std::size_t size, Weave& weave, std::string&) {
    // The size must match exactly, which covers every fixed offset used below. `error` is left
    // empty on refusal.
    if (!record || size != kWeaveRecordSize) return false;
    weave.mRenderType = int16_t(Be16(record + 0));
    weave.mWarpThickness = int16_t(Be16(record + 4));
    weave.mWarpSpacing = int16_t(Be16(record + 6));
    weave.mWeftThickness = int16_t(Be16(record + 8));
    weave.mWeftSpacing = int16_t(Be16(record + 10));
    // The swaps are done in place, so they need a copy; the record itself is read-only.
    std::vector<unsigned char> block(record + 12, record + size);
    Host16(block, WeaveBlock::kShaftCount);
    Host16(block, WeaveBlock::kTreadleCount);
    Host32(block, WeaveBlock::kBackground);
    // The palette is 256 colours of four bytes. Apart from it, the two counts and the background,
    // the block's bytes go over unchanged.
    for (std::size_t i = 0; i < 256; ++i)
        Host32(block, WeaveBlock::kPalette + 4 * i);
    weave.SetData(block.data(), block.size());
    return true;
}

bool LegacyGradientTraits::TakeRecord(const unsigned char* record, std::size_t size, Gradient& gradient,
                                      std::string& error) {
    // Passing this test makes all the fixed header reads below valid; the last of them ends at
    // byte 15.
    if (!record || size < kGradientHeader) {
        error = "its record is " + std::to_string(size) + " bytes, shorter than the 32-byte header";
        return false;
    }
    const int16_t revision = int16_t(Be16(record));
    if (revision == kGradientControlPoints && size < kGradientLeastStops) {
        error = "its record of control points is " + std::to_string(size) +
                " bytes, too short for one control point (48 bytes)";
        return false;
    }
    gradient.Revision = revision;
    const int16_t type = int16_t(Be16(record + 2)), samples = int16_t(Be16(record + 4));
    const int16_t order = int16_t(Be16(record + 6));
    // This revision takes only the type and the order from the header. The stored sample count is
    // ignored, the angle and spirality stay as the item has them, and the two colours are those
    // current at the time of conversion.
    if (revision == kGradientSampled) {
        gradient.Type = type;
        gradient.GradOrder = order;
        gradient.Samples = -1;
        gradient.RevOneBgColor = RampColours().background_colour();
        gradient.RevOneFgColor = RampColours().main_colour();
    } else if (revision == kGradientCaptured || revision == kGradientControlPoints) {
        gradient.Type = type;
        gradient.Samples = samples;
        gradient.GradOrder = order;
        gradient.Angle = int32_t(Be32(record + 8));
        gradient.Spirality = int32_t(Be32(record + 12));
    } else {
        // An unknown revision ends here with `error` empty and Revision already set; no other
        // field has been touched.
        return false;
    }
    // A record that is only a header has no data to set, so SetData is not called with an empty
    // block.
    if (size > kGradientHeader) {
        std::vector<unsigned char> data(record + kGradientHeader, record + size);
        if (revision == kGradientControlPoints) {
            // n stops of 16 bytes, then n - 1 blends of 8: 24n - 8 bytes,
            // n >= 1 by the check above.
            const std::size_t stops = (size - 24) / 24;
            // One cursor serves both loops, so the stops must come first: after n of them it
            // stands at 16n, where the blends begin. A 96-byte record has 64 bytes of data and n =
            // (96 - 24) / 24 = 3: stops in bytes 0 to 47, two blends in 48 to 63. Bytes left over
            // by the division are kept unswapped.
            std::size_t at = 0;
            for (std::size_t i = 0; i < stops; ++i, at += kGradientStopBytes) {
                // A stop is two 16-bit fields followed by three 32-bit ones. Each is swapped at
                // its own width, since swapping whole words would exchange the first two fields.
                Host16(data, at);
                Host16(data, at + 2);
                Host32(data, at + 4);
                Host32(data, at + 8);
                Host32(data, at + 12);
            }
            // Written as i + 1 < stops so that a single stop gives no blends and nothing is
            // subtracted from an unsigned count.
            for (std::size_t i = 0; i + 1 < stops; ++i, at += kGradientBlendBytes) {
                Host16(data, at);
                Host16(data, at + 2);
                Host32(data, at + 4);
            }
        } else {
            // The data of the other two revisions is a run of 32-bit words. One to three bytes
            // left at the end do not make a word and stay as they are.
            for (std::size_t at = 0; at + 4 <= data.size(); at += 4)
                Host32(data, at);
        }
        gradient.SetData(data.data(), data.size());
    }
    return true;
}

// ---- the converters ----

template <class Traits>
bool LegacyLibraryConverter<Traits>::GetIcon(const unsigned char* record, std::size_t size, Item& item) {
    const std::vector<unsigned char> jpeg = LegacyIconJpeg(record, size);
    // An unreadable icon leaves the item's icon untouched.
    if (jpeg.empty()) return false;
    item.SetIcon(jpeg.data(), jpeg.size());
    return true;
}

// The icons lead: when there is an icon at `index`, it gives the name and its record is looked up
// by that name. Only without one does `index` count through the records themselves. The caller
// owns the item returned.
template <class Traits> typename Traits::Item* LegacyLibraryConverter<Traits>::GetItem(int index) {
    const LegacyResource icon = mFile.ByIndex(Traits::kIconType, index);
    LegacyResource record;
    std::wstring name;
    if (icon.found) {
        name = icon.name;
        // Matching on the raw bytes keeps two names apart even if they convert to the same text.
        record = mFile.ByRawName(Traits::kRecordType, icon.rawName);
    } else {
        record = mFile.ByIndex(Traits::kRecordType, index);
        name = record.name;
    }
    if (!record.found) {
        mProblems.push_back("entry " + std::to_string(index) + " (\"" + w_to_utf8(name) +
                            "\") has no record and was left out");
        return nullptr;
    }
    auto item = std::make_unique<Item>(name);
    std::string error;
    // Only a refusal that comes with a message drops the entry. A refusal with `error` empty still
    // returns the item, with its name and whatever fields were set.
    if (!GetData(record.bytes.data(), record.bytes.size(), *item, error) && !error.empty()) {
        mProblems.push_back("entry " + std::to_string(index) + " (\"" + w_to_utf8(name) + "\") was left out: " +
                            error);
        return nullptr;
    }
    // The icon is optional, so a failure here does not cost the entry.
    if (icon.found) (void)GetIcon(icon.bytes.data(), icon.bytes.size(), *item);
    return item.release();
}

template <class Traits> bool LegacyLibraryConverter<Traits>::Convert(const std::wstring& key) {
    ORVELLA_ASSERT_MAIN_THREAD();
    mProblems.clear();
    if (!IsOpen()) return false;
    // Tested before the progress display starts, so this way out has nothing to close.
    if (!Paths::UsableFolderKey(key)) {
        mProblems.push_back("\"" + w_to_utf8(key) + "\" cannot name a library folder");
        ContentReporter().alert("The old library was not converted: " + mProblems.back() + ".");
        return false;
    }
    wk_start(std::string(Traits::kProgressTitle));
    const int count = GetCount();
    try {
        Library library;
        // No key: the collection never takes this temporary library for an
        // open library of the same key when it goes.
        if (!library.Create(key)) {
            // This return skips the wk_done after the try block, so the progress display is closed
            // here, before the alert is shown.
            wk_done();
            mProblems.push_back("the library folder " + w_to_utf8(library.GetWritePath()) + " could not be made");
            ContentReporter().alert("The old library was not converted: " + mProblems.back() + ".");
            return false;
        }
        ConvertLegacyEntries(library, Traits::kStoreFile, count,
                             [this](int index) { return GetItem(index); });
    } catch (const std::exception& failure) {
        // The store could not be written: its transaction leaves it as it was.
        mProblems.push_back(std::string("the converted items could not be stored: ") + failure.what());
    }
    // Reached after success, cancel and a storing failure alike. The temporary library went out of
    // scope with the try block.
    wk_done();
    AlertLegacyProblems(key, mProblems);
    // True means that the old file listed entries, not that all were stored: a cancel or a storing
    // failure still returns true, with the problems shown by the alert.
    return count > 0;
}

template <class Traits> bool LegacyLibraryConverter<Traits>::ConvertAndLoad(const std::wstring& key) {
    // The open runs only after Convert has returned, so the temporary library is gone before the
    // converted one is opened under the same key.
    return Convert(key) && OpenConvertedLibrary<Library>(key, "library");
}

// The member templates are defined in this source file, so a converter for another traits type
// needs its own line here or its users will not link.
template class LegacyLibraryConverter<LegacyWeaveTraits>;
template class LegacyLibraryConverter<LegacyGradientTraits>;

// ---- selection portfolios ----

bool LegacyPortfolioSelectionConverter::GetData(const std::vector<unsigned char>& stored, PortfolioSelection& item) {
    if (stored.empty()) return false;
    // The word reversal below works in place, so it is done on a copy and `stored` keeps the order
    // of the file.
    std::vector<unsigned char> bytes = stored;
    // Path selections stored most significant byte first begin "FSKT".
    if (bytes.size() % 4 == 0 && bytes.size() >= 4 && std::memcmp(bytes.data(), "FSKT", 4) == 0)
        for (std::size_t at = 0; at < bytes.size(); at += 4) std::reverse(bytes.begin() + long(at), bytes.begin() + long(at) + 4);
    int16_t width = 0, height = 0;
    Platform::ImageBuffer icon;
    // The bytes must be in their final order by now. On failure the item has not been changed yet.
    if (!mPacked.measure(bytes.data(), bytes.size(), width, height, &icon)) return false;
    item.width = width;
    item.height = height;
    // The item gets the reordered bytes, so later readers need not know how the old file stored
    // them.
    item.SetData(bytes.data(), static_cast<unsigned long>(bytes.size()));
    if (icon.pixels != nullptr) (void)item.SetIconFromImage(icon, 128);
    return true;
}

bool LegacyPortfolioSelectionConverter::GetIcon(const unsigned char* record, std::size_t size,
                                                PortfolioSelection& item) const {
    const std::vector<unsigned char> jpeg = LegacyIconJpeg(record, size);
    if (!jpeg.empty()) item.SetIcon(jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    return false;
}

PortfolioSelection* LegacyPortfolioSelectionConverter::GetPortfolioSelection(unsigned long index) {
    // The range is tested before the index is narrowed to int; 32767 is also the most that Count
    // reports.
    if (index == 0 || index > 32767) return nullptr;
    const LegacyResource resource = mFile.ByIndex(kItemType, int(index));
    if (!resource.found) return nullptr;
    auto item = std::make_unique<PortfolioSelection>(resource.name);
    // Unlike an entry without a resource, one whose data cannot be read is still returned, holding
    // its name, and the problem is noted for the closing alert.
    if (!GetData(resource.bytes, *item))
        mProblems.push_back("\"" + w_to_utf8(resource.name) + "\" holds no path selections that can be read");
    return item.release();
}

bool LegacyPortfolioSelectionConverter::Convert(const std::wstring& name) {
    ORVELLA_ASSERT_MAIN_THREAD();
    mProblems.clear();
    if (!IsOpen()) return false;
    if (!Paths::UsableFolderKey(name)) {
        mProblems.push_back("\"" + w_to_utf8(name) + "\" cannot name a library folder");
        ContentReporter().alert("The old selection portfolio was not converted: " + mProblems.back() + ".");
        return false;
    }
    const int count = int(GetCount());
    wk_start("Content|Import PortfolioSelection Library");
    try {
        PortfolioSelectionLibrary library;
        if (!library.Create(name)) {
            wk_done();
            mProblems.push_back("the library folder " + w_to_utf8(library.GetWritePath()) + " could not be made");
            ContentReporter().alert("The old selection portfolio was not converted: " + mProblems.back() + ".");
            return false;
        }
        // Null items are passed over, and a cancel keeps the selections read or written up to
        // then.
        ConvertLegacyEntries(library, kStoreFile, count,
                             [this](int index) { return GetPortfolioSelection((unsigned long)index); });
    } catch (const std::exception& failure) {
        mProblems.push_back(std::string("the converted items could not be stored: ") + failure.what());
    }
    wk_done();
    AlertLegacyProblems(name, mProblems);
    // As with the other converters, this tells whether there was anything to convert, not how much
    // of it was stored.
    return count > 0;
}

bool LegacyPortfolioSelectionConverter::ConvertAndLoad(const std::wstring& name) {
    return Convert(name) && OpenConvertedLibrary<PortfolioSelectionLibrary>(name, "library");
}

} // namespace Zantiq::Orvella::Content
