// Reading script library files of earlier releases into script libraries.
// Both formats are outside input: the paged file's tables must lie inside its
// header block and every reference inside its map table; a chain that comes
// back to an entry ends; a page that cannot be read converts as zeros; and
// what the scripts of one file hold never exceeds one page per page of it.
#include "content/types/legacy_script_converter.h"

#include "content/content_folders.h"
#include "content/content_paths.h"
#include "content/content_services.h"
#include "content/types/legacy_library_converter.h"
#include "platform/core/main_thread.h"
#include "platform/image/image_buffer.h"
#include "platform/strings/kvo_string.h"
#include "platform/strings/string_conversions.h"
#include "resources/alerts.h"
#include "resources/progress.h"
#include "resources/string_encodings.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <new>

namespace Zantiq::Orvella::Content {

namespace {

constexpr uint32_t kFileHeaderSize = sizeof(dsf_file_header);
constexpr uint32_t kSlotSize = Script::kHeaderSize;
constexpr uint32_t kEntrySize = 4;
constexpr uint32_t kTailSize = 8192;
constexpr int kMostHeaderPages = 100;
// Page numbers of a script are 16-bit and 0xFFFF answers a failure.
constexpr std::size_t kMostScriptPages = 0xFFFE;
constexpr const wchar_t* kStoreFile = L"Converted.script";
constexpr const char* kProgressTitle = "Content|Import Script Library";

// The own-format file's scripts section.
constexpr char kOwnSectionMagic[8] = {'O', 'R', 'V', 'S', 'C', 'R', 'P', 'T'};
constexpr uint32_t kOwnSectionVersion = 1;
constexpr uint32_t kOwnMostScripts = 32767;
constexpr uint32_t kOwnEntryHeader = 32 + 4 + 4 + 4; // name, flags, time stamp, length
constexpr int16_t kRecordingFlag = kScriptRecording;

// A big-endian value turned into this machine's order.
template <class T> T Big(T stored) {
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &stored, sizeof(T));
    uint64_t value = 0;
    for (unsigned char byte : bytes) value = value << 8 | byte;
    return T(value);
}
template <class T> void FromBig(T& value) { value = Big(value); }

uint16_t Le16(const unsigned char* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t Le32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The fixed fields of the own format's empty library image.
bool OwnImageLooksRight(const unsigned char* p) {
    return Le16(p + 2) == 796 && Le16(p + 4) == 3980 && Le16(p + 6) == 1 && Le16(p + 8) == 1 && Le32(p + 10) == 30 &&
           Le32(p + 14) == 0xA1CE && Le32(p + 18) == 0xE000 && p[0xE000] == 1;
}

// Lets progress reports show while it lives, as start-up otherwise hides them.
class ProgressShownScope {
public:
    ProgressShownScope() : mSuppressed(wk_suppress_progress) { wk_suppress_progress = false; }
    ~ProgressShownScope() { wk_suppress_progress = mSuppressed; }
    ProgressShownScope(const ProgressShownScope&) = delete;
    ProgressShownScope& operator=(const ProgressShownScope&) = delete;

private:
    bool mSuppressed;
};

// Moves a folder to a path that is not there yet, by a copy where a rename
// cannot (another file system); false, nothing at `to`, when it fails.
bool MoveFolder(const std::wstring& from, const std::wstring& to) {
    const std::filesystem::path source = Paths::FsPath(from), target = Paths::FsPath(to);
    std::error_code error;
    if (std::filesystem::exists(target, error)) return false;
    std::filesystem::create_directories(target.parent_path(), error);
    std::filesystem::rename(source, target, error);
    if (!error) return true;
    std::filesystem::copy(source, target, std::filesystem::copy_options::recursive, error);
    if (!error) return true;
    std::filesystem::remove_all(target, error);
    return false;
}

bool ReadAt(scr_file& file, uint64_t offset, void* out, std::size_t count) {
    if (offset > file.fileSize || count > file.fileSize - offset) return false;
    file.stream.clear();
    file.stream.seekg(std::streamoff(offset), std::ios::beg);
    if (!file.stream) return false;
    file.stream.read(static_cast<char*>(out), std::streamsize(count));
    return file.stream.gcount() == std::streamsize(count);
}

void Refuse(const std::wstring& path, const std::string& why) {
    ContentReporter().alert("The script library file \"" + w_to_utf8(path) + "\" cannot be converted: " + why + ".");
}
// A script that converts in part.
void Warn(const std::wstring& path, const std::string& what) {
    ContentReporter().alert("The script library file \"" + w_to_utf8(path) + "\" is damaged: " + what + ".");
}

// The own-format scripts section after the image; false when it is damaged
// (every length is checked against what the file still holds).
bool ReadOwnSection(scr_file& file) {
    uint64_t at = kOwnImageSize;
    if (file.fileSize == at) return true; // an empty library
    unsigned char head[16];
    if (!ReadAt(file, at, head, sizeof head) || std::memcmp(head, kOwnSectionMagic, 8) != 0 ||
        Le32(head + 8) != kOwnSectionVersion)
        return false;
    const uint32_t count = Le32(head + 12);
    at += sizeof head;
    // Every slot takes at least one byte of the file.
    if (count > kOwnMostScripts || count > file.fileSize - at) return false;
    file.ownScripts.resize(count);
    for (OwnFormatScript& script : file.ownScripts) {
        unsigned char used = 0;
        if (!ReadAt(file, at, &used, 1) || used > 1) return false;
        at += 1;
        if (!used) continue;
        unsigned char entry[kOwnEntryHeader];
        if (!ReadAt(file, at, entry, sizeof entry)) return false;
        at += sizeof entry;
        script.used = true;
        std::memcpy(script.name, entry, 32);
        if (script.name[0] > 31) return false;
        script.flags = Le32(entry + 32);
        script.timestamp = Le32(entry + 36);
        script.length = Le32(entry + 40);
        if (script.length > file.fileSize - at || (script.length + uint64_t(kLegacyPageSize) - 1) / kLegacyPageSize >
                                                      kMostScriptPages)
            return false;
        script.offset = at;
        at += script.length;
    }
    return at == file.fileSize;
}

// The paged file's tables inside the header block, clear of its first 30
// bytes and of each other; the reason when they are not.
bool TablesInBlock(const scr_file& file, std::string& why) {
    const dsf_file_header& h = file.header;
    const int64_t size = int64_t(file.block.size());
    const int64_t slotsEnd = int64_t(h.headers_offset) + int64_t(h.slot_count) * kSlotSize;
    const int64_t mapEnd = int64_t(h.map_offset) + int64_t(h.map_entry_count) * kEntrySize;
    if (h.headers_offset < int32_t(kFileHeaderSize) || slotsEnd > size) {
        why = "its script table (at " + std::to_string(h.headers_offset) + ") lies outside its header block";
        return false;
    }
    if (h.map_offset < int32_t(kFileHeaderSize) || mapEnd > size) {
        why = "its page map (at " + std::to_string(h.map_offset) + ") lies outside its header block";
        return false;
    }
    if (h.headers_offset < mapEnd && h.map_offset < slotsEnd) {
        why = "its script table and its page map overlap";
        return false;
    }
    return true;
}

} // namespace

// ---- byte order ----

// The fields of the packed records sit on 2-byte boundaries: each is read
// and written by value, never through a reference.
void swap_script_file_header(dsf_file_header& h) {
    h.script_count = Big(h.script_count);
    h.slot_count = Big(h.slot_count);
    h.map_entry_count = Big(h.map_entry_count);
    h.header_pages = Big(h.header_pages);
    h.file_pages = Big(h.file_pages);
    h.headers_offset = Big(h.headers_offset);
    h.map_offset = Big(h.map_offset);
    h.tail_offset = Big(h.tail_offset);
    h.spare_1 = Big(h.spare_1);
    h.spare_2 = Big(h.spare_2);
}

void swap_script_header(StoredScriptHeader& h) {
    h.first_page = Big(h.first_page);
    h.last_page = Big(h.last_page);
    h.size = Big(h.size);
    h.thumbnail = Big(h.thumbnail);
    h.reserved = Big(h.reserved);
    h.flags = Big(h.flags);
    h.timestamp = Big(h.timestamp);
}

void swap_data_map_entry(StoredScriptMapEntry& entry) {
    entry.next = Big(entry.next);
    entry.page = Big(entry.page);
}

void swap_all_script_headers(scr_file* file) {
    if (!file) return;
    for (int slot = 0; slot < file->header.slot_count; ++slot) {
        unsigned char* at = file->block.data() + file->header.headers_offset + std::size_t(slot) * kSlotSize;
        StoredScriptHeader header;
        std::memcpy(&header, at, kSlotSize);
        swap_script_header(header);
        std::memcpy(at, &header, kSlotSize);
    }
}

void swap_all_data_map_entries(scr_file* file) {
    if (!file) return;
    for (int i = 0; i < file->header.map_entry_count; ++i) {
        unsigned char* at = file->block.data() + file->header.map_offset + std::size_t(i) * kEntrySize;
        StoredScriptMapEntry entry;
        std::memcpy(&entry, at, kEntrySize);
        swap_data_map_entry(entry);
        std::memcpy(at, &entry, kEntrySize);
    }
}

void swap_thumbnail(unsigned char* block) {
    if (!block) return;
    for (int i = 0; i < 4; ++i) {
        int16_t value;
        std::memcpy(&value, block + 2 * i, 2);
        FromBig(value);
        std::memcpy(block + 2 * i, &value, 2);
    }
    for (uint32_t at = 8; at + 4 <= kLegacyThumbnailSize; at += 4) {
        uint32_t word;
        std::memcpy(&word, block + at, 4);
        FromBig(word);
        std::memcpy(block + at, &word, 4);
    }
}

// ---- the open file ----

scr_file* open_script_file(const std::wstring& path, int16_t kind) {
    std::error_code error;
    const std::filesystem::path fsPath = Paths::FsPath(path);
    // Only a regular file: a FIFO would keep the reader waiting.
    if (path.empty() || !std::filesystem::is_regular_file(fsPath, error)) return nullptr;
    auto file = std::make_unique<scr_file>();
    file->path = path;
    file->stream.open(fsPath, LegacyScriptConverter::GetFileStreamMode(kind));
    if (!file->stream.is_open()) return nullptr;
    file->fileSize = std::filesystem::file_size(fsPath, error);
    if (error) return nullptr;
    if (file->fileSize > kLargestScriptFile) {
        Refuse(path, "it is " + std::to_string(file->fileSize) +
                         " bytes, more than a script library file holds (" +
                         std::to_string(kLargestScriptFile) + ")");
        return nullptr;
    }

    // The program's own earlier store, told by its fixed image.
    if (file->fileSize >= kOwnImageSize) {
        std::vector<unsigned char> image(kOwnImageSize);
        if (ReadAt(*file, 0, image.data(), image.size()) && OwnImageLooksRight(image.data())) {
            if (!ReadOwnSection(*file)) {
                error_scripting(3);
                return nullptr;
            }
            file->ownFormat = true;
            return file.release();
        }
    }

    dsf_file_header header;
    if (!ReadAt(*file, 0, &header, kFileHeaderSize)) {
        error_scripting(5);
        return nullptr;
    }
    swap_script_file_header(header);
    const uint16_t pages = uint16_t(header.header_pages);
    if (pages == 0 || pages > kMostHeaderPages) {
        error_scripting(3);
        return nullptr;
    }
    const std::size_t size = std::size_t(pages) * kLegacyPageSize;
    try {
        file->block.resize(size);
    } catch (const std::bad_alloc&) {
        error_scripting(4);
        return nullptr;
    }
    if (!ReadAt(*file, 0, file->block.data(), size)) {
        error_scripting(5);
        return nullptr;
    }
    file->header = header;
    std::memcpy(file->block.data(), &header, kFileHeaderSize);
    if (!consistency_check(file.get())) return nullptr;
    std::string why;
    if (!TablesInBlock(*file, why)) {
        Refuse(path, why);
        return nullptr;
    }
    swap_all_data_map_entries(file.get());
    swap_all_script_headers(file.get());
    file->visitedBy.assign(std::size_t(header.map_entry_count), 0);
    file->pageBudget = (file->fileSize + kLegacyPageSize - 1) / kLegacyPageSize;
    return file.release();
}

bool consistency_check(scr_file* file) {
    if (!file) return false;
    const dsf_file_header& h = file->header;
    const long size = long(file->block.size());
    if (h.slot_count < 1 || h.slot_count > (size - 8222) / 56) {
        error_scripting(6);
        return false;
    }
    if (h.script_count < 0 || h.script_count > h.slot_count) {
        error_scripting(7);
        return false;
    }
    if (h.map_entry_count < 1 || h.map_entry_count > (size - 52L * h.slot_count - 8222) / 4) {
        error_scripting(8);
        return false;
    }
    if (long(h.tail_offset) != size - long(kTailSize)) {
        error_scripting(9);
        return false;
    }
    return true;
}

void close_script_file(scr_file* file) { delete file; }

bool get_script_header(scr_file* file, int slot, StoredScriptHeader& header) {
    if (!file || file->ownFormat || slot < 0 || slot >= file->header.slot_count) return false;
    std::memcpy(&header, file->block.data() + file->header.headers_offset + std::size_t(slot) * kSlotSize, kSlotSize);
    return true;
}

bool get_script_name(scr_file* file, int slot, unsigned char name[32]) {
    StoredScriptHeader header;
    if (!get_script_header(file, slot, header)) return false;
    std::memcpy(name, header.name, 32);
    name[0] = std::min<unsigned char>(name[0], 31);
    return true;
}

bool get_data_map_entry(scr_file* file, int32_t reference, StoredScriptMapEntry& entry) {
    if (!file || file->ownFormat) return false;
    const int64_t from = int64_t(reference) - file->header.map_offset;
    if (from < 0 || from / kEntrySize >= file->header.map_entry_count ||
        int64_t(reference) + kEntrySize > int64_t(file->block.size()))
        return false;
    std::memcpy(&entry, file->block.data() + reference, kEntrySize);
    return true;
}

bool load_script_page(scr_file* file, int32_t page, unsigned char* buffer) {
    if (!buffer) return false;
    std::memset(buffer, 0, kLegacyPageSize);
    if (!file || page < 0 || page >= file->header.file_pages) return false;
    const uint64_t at = uint64_t(page) * kLegacyPageSize;
    if (!ReadAt(*file, at, buffer, kLegacyPageSize)) {
        std::memset(buffer, 0, kLegacyPageSize);
        return false;
    }
    return true;
}

bool load_script_thumbnail(scr_file* file, int slot, std::vector<unsigned char>& buffer) {
    StoredScriptHeader header;
    if (!get_script_header(file, slot, header) || header.thumbnail <= 0) return false;
    buffer.assign(kLegacyThumbnailSize, 0);
    if (!ReadAt(*file, uint64_t(header.thumbnail), buffer.data(), buffer.size())) return false;
    swap_thumbnail(buffer.data());
    return true;
}

int16_t get_number_scripts(scr_file* file) {
    if (!file) return 0;
    int count = 0;
    if (file->ownFormat) {
        for (const OwnFormatScript& script : file->ownScripts) count += script.used ? 1 : 0;
        return int16_t(count);
    }
    for (int slot = 0; slot < file->header.script_count; ++slot) {
        StoredScriptHeader header;
        if (get_script_header(file, slot, header) && header.timestamp != 0) ++count;
    }
    return int16_t(count);
}

// ---- the converter ----

LegacyScriptConverter::LegacyScriptConverter(scr_file* file) : mFile(file) {}

LegacyScriptConverter::LegacyScriptConverter(const std::wstring& path)
    : mFile(open_script_file(path, 1)), mOwned(true) {}

LegacyScriptConverter::~LegacyScriptConverter() {
    if (mOwned) close_script_file(mFile);
}

std::ios::openmode LegacyScriptConverter::GetFileStreamMode(int16_t kind) {
    if (kind == 3 || kind == 4) return std::ios::in | std::ios::out | std::ios::binary;
    return std::ios::in | std::ios::binary;
}

int16_t LegacyScriptConverter::GetCount() const { return get_number_scripts(mFile); }

int16_t LegacyScriptConverter::GetSlotCount() const {
    if (!mFile) return 0;
    return mFile->ownFormat ? int16_t(mFile->ownScripts.size()) : mFile->header.script_count;
}

bool LegacyScriptConverter::IsUsed(int index) const {
    if (!mFile || index < 1 || index > GetSlotCount()) return false;
    if (mFile->ownFormat) return mFile->ownScripts[std::size_t(index - 1)].used;
    StoredScriptHeader header;
    return get_script_header(mFile, index - 1, header) && header.timestamp != 0;
}

Script* LegacyScriptConverter::GetScript(int index, ScriptItemLibrary& library) {
    Script* script = MakeScript(index);
    if (script) library.Add(script, false);
    return script;
}

void LegacyScriptConverter::Damage(const std::string& what) {
    if (mGathering)
        mDamage.push_back(what);
    else
        Warn(mFile->path, what);
}

void LegacyScriptConverter::ScriptingError(int number) {
    if (mGathering) {
        if (std::find(mErrorsShown.begin(), mErrorsShown.end(), number) != mErrorsShown.end())
            return;
        mErrorsShown.push_back(number);
    }
    error_scripting(number);
}

Script* LegacyScriptConverter::MakeScript(int index) {
    if (!mFile) return nullptr;
    if (mFile->ownFormat) return MakeOwnFormatScript(index);
    const int slot = index - 1;
    StoredScriptHeader slotHeader;
    if (slot < 0 || slot >= mFile->header.script_count || !get_script_header(mFile, slot, slotHeader)) {
        ScriptingError(12);
        return nullptr;
    }
    unsigned char name[32];
    get_script_name(mFile, slot, name);
    auto script = std::make_unique<Script>(p2wstring(name));

    // The chain, once: each entry's page, ending at 0, at a reference outside
    // the map, at an entry this walk has passed, or when the file's pages
    // have all been handed out.
    std::vector<int32_t> pages;
    const int walk = ++mFile->walks;
    bool looped = false, exhausted = false;
    for (int32_t reference = slotHeader.first_page; reference != 0;) {
        StoredScriptMapEntry entry;
        if (!get_data_map_entry(mFile, reference, entry)) {
            ScriptingError(14);
            break;
        }
        int& visited = mFile->visitedBy[std::size_t((reference - mFile->header.map_offset) / kEntrySize)];
        if (visited == walk) {
            looped = true;
            break;
        }
        visited = walk;
        if (mFile->pageBudget == 0 || pages.size() >= kMostScriptPages) {
            exhausted = true;
            break;
        }
        --mFile->pageBudget;
        pages.push_back(entry.page);
        reference = entry.next;
    }
    const std::string named = "the script \"" + w_to_utf8(script->GetKey()) + "\"";
    const std::string kept = "; the script keeps the " + std::to_string(pages.size()) + " page(s) before";
    if (looped) Damage(named + " has pages that lead back to one another" + kept);
    if (exhausted) Damage(named + " names more pages than the file holds" + kept);

    std::vector<unsigned char> block;
    try {
        block.assign(Script::kHeaderSize + pages.size() * Script::kRecordSize, 0);
    } catch (const std::bad_alloc&) {
        ScriptingError(4);
        return script.release();
    }

    std::vector<unsigned char> thumbnail;
    if (slotHeader.thumbnail != 0 && load_script_thumbnail(mFile, slot, thumbnail)) {
        int16_t rect[4];
        std::memcpy(rect, thumbnail.data(), sizeof rect);
        const long width = long(rect[3]) - rect[1], height = long(rect[2]) - rect[0];
        if (width > 0 && height > 0 && width * height <= 64 * 64) {
            std::vector<unsigned int> pixels(std::size_t(width * height));
            std::memcpy(pixels.data(), thumbnail.data() + 8, pixels.size() * 4);
            Platform::ImageBuffer image;
            image.fromRawPixels((unsigned long)width, (unsigned long)height, pixels.data(), 0xFF000000u);
            unsigned char* jpeg = nullptr;
            unsigned long length = 0;
            if (image.saveToJPG(&jpeg, &length) && jpeg && length > 0) script->SetIcon(jpeg, length);
            delete[] jpeg;
        }
    }

    bool unreadable = false;
    for (std::size_t j = 0; j < pages.size(); ++j) {
        unsigned char* record = block.data() + Script::kHeaderSize + j * Script::kRecordSize;
        const StoredScriptMapEntry entry{uint16_t(j + 1 < pages.size() ? j + 2 : 0), uint16_t(j + 1)};
        std::memcpy(record, &entry, sizeof entry);
        if (!load_script_page(mFile, pages[j], record + 4)) unreadable = true;
    }
    if (unreadable) ScriptingError(11);

    StoredScriptHeader header = slotHeader;
    header.name[0] = name[0];
    header.first_page = pages.empty() ? 0 : 1;
    header.last_page = uint16_t(pages.size());
    header.thumbnail = 1;
    std::memcpy(block.data(), &header, sizeof header);
    script->SetData(block.data(), static_cast<unsigned long>(block.size()));
    return script.release();
}

Script* LegacyScriptConverter::MakeOwnFormatScript(int index) {
    if (index < 1 || std::size_t(index) > mFile->ownScripts.size()) {
        ScriptingError(12);
        return nullptr;
    }
    const OwnFormatScript& own = mFile->ownScripts[std::size_t(index - 1)];
    if (!own.used) return nullptr;
    const std::size_t pages = (std::size_t(own.length) + kLegacyPageSize - 1) / kLegacyPageSize;
    std::vector<unsigned char> block;
    try {
        block.assign(Script::kHeaderSize + pages * Script::kRecordSize, 0);
    } catch (const std::bad_alloc&) {
        ScriptingError(4);
        return nullptr;
    }
    auto script = std::make_unique<Script>(p2wstring(own.name));
    bool unreadable = false;
    for (std::size_t j = 0; j < pages; ++j) {
        unsigned char* record = block.data() + Script::kHeaderSize + j * Script::kRecordSize;
        const StoredScriptMapEntry entry{uint16_t(j + 1 < pages ? j + 2 : 0), uint16_t(j + 1)};
        std::memcpy(record, &entry, sizeof entry);
        const std::size_t count = std::min<std::size_t>(kLegacyPageSize, own.length - j * kLegacyPageSize);
        if (!ReadAt(*mFile, own.offset + j * kLegacyPageSize, record + 4, count)) {
            std::memset(record + 4, 0, kLegacyPageSize);
            unreadable = true;
        }
    }
    if (unreadable) ScriptingError(11);
    StoredScriptHeader header{};
    std::memcpy(header.name, own.name, sizeof header.name);
    header.first_page = pages == 0 ? 0 : 1;
    header.last_page = uint16_t(pages);
    header.size = int32_t(own.length);
    header.reserved = 1;
    // Nothing is being recorded into a file at rest.
    header.flags = int16_t(uint16_t(own.flags & 0xFFFFu) & ~uint16_t(kRecordingFlag));
    header.timestamp = own.timestamp;
    std::memcpy(block.data(), &header, sizeof header);
    script->SetData(block.data(), static_cast<unsigned long>(block.size()));
    return script.release();
}

bool LegacyScriptConverter::Convert(const std::wstring& libraryName) {
    return ConvertInto(ScriptItemLibrary().GetDefaultWritePath(), libraryName);
}

bool LegacyScriptConverter::ConvertInto(const std::wstring& baseFolder,
                                        const std::wstring& libraryName) {
    ORVELLA_ASSERT_MAIN_THREAD();
    if (!mFile) return false;
    if (!Paths::UsableFolderKey(libraryName)) {
        Refuse(mFile->path, "\"" + w_to_utf8(libraryName) + "\" cannot name a library folder");
        return false;
    }
    wk_start(std::string(kProgressTitle));
    ScriptItemLibrary library;
    const std::wstring folder = baseFolder + libraryName + L"/";
    const bool folderExisted = Paths::FolderExists(folder);
    const bool storeExisted = Paths::FileExists(folder + kStoreFile);
    if (!library.Create(baseFolder, libraryName)) {
        wk_done();
        Refuse(mFile->path, "the library folder " + w_to_utf8(folder) + " could not be made");
        return false;
    }
    const int count = GetCount();
    const int slots = GetSlotCount();
    bool stored = false;
    std::string failure;
    mGathering = true;
    mDamage.clear();
    mErrorsShown.clear();
    try {
        std::vector<std::unique_ptr<DBLibraryItem>> scripts;
        scripts.reserve(std::size_t(count));
        bool cancelled = false;
        // Scripts without a thumbnail of their own are saved with the default
        // icon: read and encoded once, not once for every script.
        std::vector<unsigned char> defaultIcon;
        const auto giveIcon = [&defaultIcon](Script& script) {
            unsigned long size = 0;
            if (script.LibraryItem::GetIcon(size)) return;
            if (!defaultIcon.empty()) {
                script.SetIcon(defaultIcon.data(), static_cast<unsigned long>(defaultIcon.size()));
            } else if (const unsigned char* icon = script.GetIcon(size)) {
                defaultIcon.assign(icon, icon + size);
            }
        };
        // Every used slot among the first n, not the first `count` slots:
        // an unused slot in the middle leaves no used one out.
        std::size_t done = 0;
        for (int index = 1; index <= slots; ++index) {
            if (!IsUsed(index)) continue;
            if ((cancelled = LegacyHalfDone(++done, count, 0))) break;
            if (Script* script = MakeScript(index)) {
                scripts.emplace_back(script);
                giveIcon(*script);
            }
        }
        // A cancel keeps nothing: the library is converted whole or not at all.
        if (!cancelled) {
            const auto cancelledAt = [count](std::size_t saved) {
                return LegacyHalfDone(saved, count, 1);
            };
            stored = SaveConvertedItems(library, kStoreFile, std::move(scripts), cancelledAt, false)
                         .committed > 0;
        }
    } catch (const std::exception& error) {
        failure = error.what();
    }
    mGathering = false;
    wk_done();
    if (stored) {
        AlertLegacyProblems(libraryName, mDamage);
        return true;
    }

    // Nothing half-done stays: an uncommitted batch wrote no row, and a
    // folder or store the conversion made goes again.
    if (!folderExisted)
        Paths::RemoveAll(folder);
    else if (!storeExisted)
        Paths::RemoveAll(folder + kStoreFile);
    if (!failure.empty()) Refuse(mFile->path, "the converted scripts could not be stored: " + failure);
    return false;
}

bool LegacyScriptConverter::ConvertAndLoad(const std::wstring& libraryName) {
    return Convert(libraryName) && OpenConvertedLibrary<ScriptItemLibrary>(libraryName, "script library");
}

bool LegacyScriptConverter::Convert(const std::wstring& path, const std::wstring& libraryName) {
    LegacyScriptConverter converter(path);
    return converter.Convert(libraryName);
}

std::wstring LegacyScriptConverter::FreeLibraryName(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L'/');
    const std::wstring fileName = slash == std::wstring::npos ? path : path.substr(slash + 1);
    const std::size_t dot = fileName.find_last_of(L'.');
    const std::wstring base = dot == std::wstring::npos || dot == 0 ? fileName : fileName.substr(0, dot);
    const std::wstring writePath = ScriptItemLibrary().GetDefaultWritePath();
    std::wstring name = base;
    // A folder left on disk under the name is not the conversion's to fill.
    for (unsigned c = 1;
         ScriptItemLibrary::Collection().GetLibraryByKey(name) || Paths::FolderExists(writePath + name); ++c)
        name = base + L"-" + std::to_wstring(c);
    return name;
}

bool LegacyScriptConverter::Convertv11Scripts(const TKvoStringUTF8& path, TKvoStringUTF8& libraryName) {
    const std::wstring widePath = path;
    const std::wstring name = FreeLibraryName(widePath);
    libraryName = TKvoStringUTF8(name);
    return Convert(widePath, name);
}

bool LegacyScriptConverter::ConvertDefaultScripts() {
    const std::wstring name = ContentsManager::GetDefaultFileName(ScriptLibraryTraits::kDefaultContentType);
    // Without a default name there is no default file to look for.
    if (name.empty()) return false;
    const std::wstring path = ContentsManager::GetInstance()->GetPath(1) + name + L".scripts";
    return Convert(path, name);
}

std::wstring LegacyScriptConverter::EarlierDefaultLibraryPath() {
    std::string base;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg == '/') base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home) base = std::string(home) + "/.local/share";
    else return {};
    return utf8_to_w(base + "/Orvella/Scripts/Orvella Scripts");
}

bool LegacyScriptConverter::ConvertEarlierDefaultLibrary() {
    ORVELLA_ASSERT_MAIN_THREAD();
    const std::wstring path = EarlierDefaultLibraryPath();
    if (!Paths::FileExists(path)) return false;
    // What a start ended part-way left: never a library, it goes.
    const std::wstring staging = path + L".converting/";
    Paths::RemoveAll(staging);
    // A converted file is kept under a name no earlier conversion has used.
    std::wstring kept = path + L".converted";
    for (unsigned c = 1; std::filesystem::exists(Paths::FsPath(kept)); ++c)
        kept = path + L".converted-" + std::to_wstring(c);
    const auto keep = [&] {
        std::error_code error;
        std::filesystem::rename(Paths::FsPath(path), Paths::FsPath(kept), error);
        if (error)
            ContentReporter().report("the earlier script library " + w_to_utf8(path) + " could not be renamed: " +
                                     error.message());
    };
    bool converted = false;
    std::wstring name;
    {
        LegacyScriptConverter converter(path);
        // A damaged file stays where it is (its reason has been shown).
        if (!converter.IsOpen()) return false;
        // The empty library every earlier build made needs no new library.
        if (converter.GetCount() == 0) {
            keep();
            return false;
        }
        name = FreeLibraryName(path);
        // Start-up shows no progress of its own steps; this one can take a while.
        const ProgressShownScope shown;
        converted = converter.ConvertInto(staging, name);
    }
    const std::wstring folder = ScriptItemLibrary().GetDefaultWritePath() + name;
    if (converted && !MoveFolder(staging + name, folder)) {
        Refuse(path, "the converted library could not be moved to " + w_to_utf8(folder));
        converted = false;
    }
    Paths::RemoveAll(staging);
    if (!converted) return false;
    keep();
    try {
        ScriptItemLibrary::Open(ScriptItemLibrary().GetDefaultWritePath(), name, false, true);
    } catch (const std::exception& failure) {
        ContentReporter().report("the converted script library \"" + w_to_utf8(name) + "\" could not be opened: " +
                                 failure.what());
    }
    return true;
}

} // namespace Zantiq::Orvella::Content
