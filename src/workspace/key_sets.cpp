/*
 * Keeps the shortcuts in force as a two-way table, turns them into text and bytes, and moves them
 * between memory, the settings store and key-set files. ShortcutService owns the active table: it
 * is filled lazily from the menus' defaults and then the remembered key set, and the menus are
 * told after each edit or load. KeySets sits on top with the window's list of stored sets and an
 * index of the current one, and calls the service for table changes. Edits live in memory until
 * KeySets::ok or switchTo stores them. Bytes from a file or a record reach a table only through
 * ShortcutTable::parse.
 */
#include "workspace/key_sets.h"

#include "commands/ui_item_strings.h"
#include "fileio/dialog_locations.h"
#include "platform/classic/memory.h"
#include "platform/strings/kvo_string.h"
#include "platform/strings/string_conversions.h"
#include "prefs/settings_store.h"
#include "resources/alerts.h"
#include "resources/file_dialogs.h"
#include "resources/string_lists.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>

namespace Zantiq::Orvella::Workspace {

namespace {

constexpr short kKeyNameList = 400;
// Here entries 41 to 45 are the failure messages, 2, 3 and 38 the file dialogs' prompts, and 39
// and 40 the file names suggested when saving.
constexpr short kKeySetList = 298;

struct SpecialKey {
    uint8_t virtualKey;
    uint8_t character; // 0: any character
    short index;       // in list 400
};
// The virtual key and the character both decide, except for Return and
// Escape, which the virtual key alone names.
constexpr SpecialKey kSpecialKeys[] = {
    {0x7A, 0x10, 160}, {0x78, 0x10, 161}, {0x63, 0x10, 162}, {0x76, 0x10, 163}, {0x60, 0x10, 164},
    {0x61, 0x10, 165}, {0x62, 0x10, 166}, {0x64, 0x10, 167}, {0x65, 0x10, 168}, {0x6D, 0x10, 169},
    {0x67, 0x10, 170}, {0x6F, 0x10, 171}, {0x69, 0x10, 172}, {0x30, 0x09, 173}, {0x33, 0x08, 175},
    {0x72, 0x05, 177}, {0x75, 0x7F, 178}, {0x73, 0x01, 179}, {0x77, 0x04, 180}, {0x74, 0x0B, 181},
    {0x79, 0x0C, 182}, {0x7E, 0x1E, 183}, {0x7D, 0x1F, 184}, {0x7B, 0x1C, 185}, {0x7C, 0x1D, 186},
    {0x47, 0x1B, 187}, {0x31, 0x20, 188}, {0x24, 0, 189},    {0x35, 0, 190},
};

struct Modifier {
    ShortcutKeyCode bit;
    short word; // in list 400
};
// The word form of the HTML list names Command, Shift, Option, Control in
// that order.
constexpr Modifier kWordOrder[] = {
    {kShortcutCommand, 238},
    {kShortcutShift, 242},
    {kShortcutOption, 239},
    {kShortcutControl, 240},
};
// The menus write Control (Meta), Command (Ctrl), Option (Alt) and Shift in
// that order.
constexpr Modifier kMenuOrder[] = {
    {kShortcutControl, 240},
    {kShortcutCommand, 238},
    {kShortcutOption, 239},
    {kShortcutShift, 242},
};

// The first `limit` bytes of a UTF-8 text, never splitting a character.
std::string CutUtf8(std::string text, size_t limit) {
    if (text.size() <= limit) return text;
    // text[end] is the first byte to be dropped. If it is a continuation byte (10xxxxxx), a
    // character straddles the cut, so the end moves back to that character's lead byte. The bytes
    // 61 C3 A9 with limit 2 start at A9, step back to C3 and leave just 61.
    size_t end = limit;
    while (end > 0 && (uint8_t(text[end]) & 0xC0) == 0x80) --end;
    text.resize(end);
    return text;
}

// High byte first, whatever the machine's order, so key sets can be read on any machine; bits
// above 16 are dropped. PutU32 builds on it: 0x0100004E goes out as 01 00 00 4E, and GetU16 and
// GetU32 reverse this.
void PutU16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    PutU16(out, v >> 16);
    PutU16(out, v & 0xFFFF);
}
uint32_t GetU16(const uint8_t* p) { return uint32_t(p[0]) << 8 | p[1]; }
uint32_t GetU32(const uint8_t* p) { return GetU16(p) << 16 | GetU16(p + 2); }

constexpr uint8_t kMagic[4] = {'O', 'K', 'S', 'T'};
constexpr uint32_t kVersion = 1;
// Four bytes of magic, two of version and four of item count. ShortcutTable::kMaxBytes counts the
// same 10, so the two must change together.
constexpr size_t kHeaderBytes = 10;

// A handle holding the bytes, owned by the caller.
struct HandleOwner {
    // The destructor disposes the handle on every way out of a function, including early returns.
    // Hand it on by reference only: a copy would dispose the same handle a second time.
    Handle h = nullptr;
    ~HandleOwner() {
        if (h) DisposeHandle(h);
    }
};

// StoreKeySet must give a name whenever it writes a record, so the present one is looked up here
// and written back unchanged. The fixed text serves an id that has no record yet.
std::wstring NameOfSet(int16_t id) {
    for (const OstRecordHeader& header : OrvellaSettings::GetAllOstDefs(kKeySetRecordType))
        if (header.id == id) return std::wstring(header.name);
    return L"Key Set";
}

// The id that the current-set record holds (two bytes, machine order); 1
// when there is none.
int16_t RememberedSetId() {
    int16_t current = 1;
    HandleOwner record{OrvellaSettings::GetByOstAndId(kCurrentKeySetRecordType, kCurrentKeySetRecordId)};
    // A missing record or one shorter than two bytes leaves the 1. The copy takes the raw bytes of
    // an int16_t, just as KeySets::ok writes them, so both sides must keep the same type.
    if (record.h && GetHandleSize(record.h) >= 2) std::memcpy(&current, *record.h, 2);
    return current;
}

std::string LastComponent(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::wstring Filled(std::wstring text, const std::wstring& name, const std::string& reason) {
    for (size_t at; (at = text.find(L"^0")) != std::wstring::npos;) text.replace(at, 2, name);
    for (size_t at; (at = text.find(L"^1")) != std::wstring::npos;) text.replace(at, 2, utf8_to_w(reason));
    return text;
}

void Report(short index, const std::wstring& name, const std::string& reason) { ReportShortcutFailure(index, name, reason); }

} // namespace

void ReportShortcutFailure(short index, const std::wstring& name, const std::string& reason) {
    KeySetDialogs::get().report(Filled(ShortcutText(kKeySetList, index), name, reason));
}

std::string FileNameOf(const std::string& path) { return LastComponent(path); }

std::wstring ShortcutText(short list, short index) {
    std::wstring text;
    return GetIndexString(text, list, index) ? text : std::wstring();
}

bool IsShortcutKeyCode(ShortcutKeyCode code) {
    // The four modifiers and the low 16 bits make the mask 0x1B00FFFF. 0x0100004E passes, while
    // 0x0400004E fails because bit 26 is not a modifier known here.
    return code != 0 && (code & ~(kShortcutModifiers | 0xFFFFu)) == 0;
}

std::wstring KeyName(ShortcutKeyCode code) {
    const uint8_t character = uint8_t(code & 0xFF);
    const uint8_t virtualKey = uint8_t((code >> 8) & 0xFF);
    // Printable keys carry no virtual key, so the character itself is the name: 0x0100006E gives
    // "N". With a virtual key the name comes from the table, or is empty when no entry fits.
    if (virtualKey == 0) return std::wstring(1, wchar_t(std::toupper(character)));
    for (const SpecialKey& key : kSpecialKeys)
        if (key.virtualKey == virtualKey && (key.character == 0 || key.character == character))
            return ShortcutText(kKeyNameList, key.index);
    return {};
}

std::wstring CreateKeyString(ShortcutKeyCode code) {
    if ((code & 0xFF) == 0) return std::wstring(20, L' ');
    return ShortcutMenus::get().keyText(code);
}

std::string GetKeyString(ShortcutKeyCode code) {
    if (code == 0) return {};
    std::string text;
    // Words and key name are joined without separators, each cut on its own, so the longest result
    // is 4 x 29 + 31 = 147 bytes.
    for (const Modifier& m : kWordOrder)
        if (code & m.bit) text += CutUtf8(w_to_utf8(ShortcutText(kKeyNameList, m.word)), 29);
    text += CutUtf8(w_to_utf8(KeyName(code)), 31);
    return CutUtf8(text, 255);
}

bool IShortcutMenus::itemTitle(const std::string& guid, bool noMnemonic, std::wstring& title) {
    return noMnemonic ? GetUIItemString_NoMnemonic(guid, title) : GetUIItemString(guid, title);
}

std::wstring IShortcutMenus::keyText(ShortcutKeyCode code) {
    std::wstring text;
    for (const Modifier& m : kMenuOrder)
        if (code & m.bit) text += ShortcutText(kKeyNameList, m.word);
    return text + KeyName(code);
}

// ---- the table

ShortcutKeyCode ShortcutTable::shortcutFor(const std::string& guid) const {
    const auto found = mByItem.find(guid);
    return found == mByItem.end() ? 0 : found->second;
}

std::string ShortcutTable::itemFor(ShortcutKeyCode code) const {
    const auto found = mByCode.find(code);
    return found == mByCode.end() ? std::string() : found->second;
}

// Both maps must stay exact inverses, so old links go before the new one is made. With A on X and
// B on Y, giving Y to A first frees X, then takes Y from B, and leaves only A on Y. A code of 0
// stops after the first step and so just clears the item's shortcut.
void ShortcutTable::assign(ShortcutKeyCode code, const std::string& guid) {
    if (const auto held = mByItem.find(guid); held != mByItem.end()) {
        mByCode.erase(held->second);
        mByItem.erase(held);
    }
    if (code == 0) return;
    remove(code);
    mByItem[guid] = code;
    mByCode[code] = guid;
}

void ShortcutTable::remove(ShortcutKeyCode code) {
    const auto found = mByCode.find(code);
    if (found == mByCode.end()) return;
    // The item is erased first because its name is read through the iterator that the next line
    // invalidates.
    mByItem.erase(found->second);
    mByCode.erase(found);
}

// The size is 10 bytes plus 6 and the GUID's length for each item. A single item "ab" takes 10 + 4
// + 2 + 2 = 18 bytes. The map's order fixes the order of the items, which makes the output
// repeatable.
std::vector<uint8_t> ShortcutTable::serialize() const {
    std::vector<uint8_t> out(kMagic, kMagic + 4);
    PutU16(out, kVersion);
    PutU32(out, uint32_t(mByItem.size()));
    for (const auto& [guid, code] : mByItem) {
        PutU32(out, code);
        PutU16(out, uint32_t(guid.size()));
        out.insert(out.end(), guid.begin(), guid.end());
    }
    return out;
}

bool ShortcutTable::parse(const uint8_t* data, size_t size, ShortcutTable& table, std::string& error) {
    if (data == nullptr || size < kHeaderBytes) {
        error = "the key set is shorter than its header";
        return false;
    }
    if (size > kMaxBytes) {
        error = "the key set is larger than any key set can be";
        return false;
    }
    if (std::memcmp(data, kMagic, 4) != 0) {
        error = "this is not a key set";
        return false;
    }
    if (GetU16(data + 4) != kVersion) {
        error = "the key set is of version " + std::to_string(GetU16(data + 4)) + ", which this program cannot read";
        return false;
    }
    // The count comes from the data, so it is bounded before the loop trusts it. A set of 24 bytes
    // has 14 after the header and can claim at most 14 / 7 = 2 items. A count of 0 with nothing
    // after the header is a valid, empty table.
    const uint32_t count = GetU32(data + 6);
    // Each entry takes at least 7 bytes: the count must fit in what is there.
    if (count > kMaxItems || count > (size - kHeaderBytes) / 7) {
        error = "the key set claims " + std::to_string(count) + " shortcuts, more than its " +
                std::to_string(size) + " bytes hold";
        return false;
    }
    ShortcutTable read;
    size_t at = kHeaderBytes;
    for (uint32_t i = 0; i < count; ++i) {
        // The position never passes the size, because each step forward is checked beforehand;
        // that keeps this unsigned subtraction from wrapping round. The length check below depends
        // on the same rule.
        if (size - at < 6) {
            error = "shortcut " + std::to_string(i + 1) + " is cut short";
            return false;
        }
        const ShortcutKeyCode code = GetU32(data + at);
        const size_t length = GetU16(data + at + 4);
        at += 6;
        if (length == 0 || length > kMaxGuidBytes || length > size - at) {
            error = "the name of shortcut " + std::to_string(i + 1) + " has a bad length (" + std::to_string(length) + ")";
            return false;
        }
        std::string guid(reinterpret_cast<const char*>(data + at), length);
        at += length;
        for (unsigned char c : guid)
            if (c < 0x20 || c == 0x7F) {
                error = "the name of shortcut " + std::to_string(i + 1) + " holds a control character";
                return false;
            }
        if (!IsShortcutKeyCode(code)) {
            error = "shortcut " + std::to_string(i + 1) + " has a key code no key makes";
            return false;
        }
        // A repeated GUID or code would overwrite an entry in one map and leave a stale one in the
        // other, so the whole set is refused instead of picking a winner.
        if (read.mByItem.count(guid) || read.mByCode.count(code)) {
            error = "shortcut " + std::to_string(i + 1) + " repeats an item or a key of another";
            return false;
        }
        read.mByItem[guid] = code;
        read.mByCode[code] = guid;
    }
    // The data must end exactly with the last item, so whatever passes the size in must give the
    // true length, with no padding.
    if (at != size) {
        error = "the key set has " + std::to_string(size - at) + " bytes after its last shortcut";
        return false;
    }
    // Reading went into a local table, so the caller's table is replaced only here, once nothing
    // can fail any more.
    table = std::move(read);
    return true;
}

// ---- files

bool ReadKeySetFile(const std::string& path, ShortcutTable& table, std::string& error) {
    // Opening at the end lets tellg give the size, which is checked against the limit of 10 + 8192
    // x 261 = 2138122 bytes before any memory is taken. The seek back to the start is then needed
    // for the read. An empty file skips the read and is refused by parse as too short.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        error = "the file cannot be opened";
        return false;
    }
    const std::streamoff size = in.tellg();
    if (size < 0 || uint64_t(size) > ShortcutTable::kMaxBytes) {
        error = "the file is larger than any key set can be";
        return false;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    in.seekg(0);
    if (!bytes.empty() && !in.read(reinterpret_cast<char*>(bytes.data()), size)) {
        error = "the file cannot be read";
        return false;
    }
    return ShortcutTable::parse(bytes.data(), bytes.size(), table, error);
}

bool WriteKeySetFile(const std::string& path, const ShortcutTable& table, std::string& error) {
    const std::vector<uint8_t> bytes = table.serialize();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        error = "the file cannot be created";
        return false;
    }
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // The stream buffers its output, so a full disk may show up only when the rest is flushed.
    // Closing before the test catches that too.
    out.close();
    if (!out) {
        error = "the file cannot be written";
        return false;
    }
    return true;
}

// ---- the service

ShortcutService& ShortcutService::instance() {
    static ShortcutService service;
    return service;
}

// Works in two stages with a flag for each. The defaults are made once, even if the settings path
// is still unknown; the remembered key set is read later, on the first call that finds the path.
// Methods that read or edit the table call this first.
void ShortcutService::ensureLoaded() {
    if (mLoaded) return;
    if (!mDefaultsMade) {
        mDefaultsMade = true;
        mActive = ShortcutTable();
        // Defaults are taken in GUID order and the first item to claim a code keeps it. If "a" and
        // "b" both come with the same code, "a" gets it and "b" starts without a shortcut.
        for (const auto& [guid, code] : ShortcutMenus::get().defaultShortcuts())
            if (IsShortcutKeyCode(code) && mActive.itemFor(code).empty()) mActive.assign(code, guid);
    }
    // Before the workspace is known only the defaults hold; the current key
    // set is read on the first use once it is.
    if (OrvellaSettings::getPathToSettingsFileInUtf8().empty()) return;
    // Set before the attempt, so a missing or unreadable key set leaves the defaults in force and
    // is not tried again on every lookup.
    mLoaded = true;
    const int16_t current = RememberedSetId();
    if (OrvellaSettings::ExistsByOstAndId(kKeySetRecordType, current)) (void)LoadKeySet(current);
}

// Call this only after mActive has its new content, since the menus may ask the service for
// shortcuts while they handle it.
void ShortcutService::changed() { ShortcutMenus::get().shortcutsChanged(); }

void ShortcutService::LoadShortcutTable(const std::string&) {
    // Clearing both flags makes ensureLoaded start again from the defaults. The name is not used.
    // The menus are told afterwards in any case, because ensureLoaded itself says nothing when it
    // ends with the defaults alone.
    mLoaded = mDefaultsMade = false;
    ensureLoaded();
    changed();
}

const ShortcutTable& ShortcutService::active() {
    ensureLoaded();
    return mActive;
}

ShortcutKeyCode ShortcutService::ShortcutForItem(const std::string& guid) { return active().shortcutFor(guid); }
std::string ShortcutService::ItemForShortcut(ShortcutKeyCode code) { return active().itemFor(code); }

void ShortcutService::AssignShortcut(ShortcutKeyCode code, const std::string& guid) {
    ensureLoaded();
    mActive.assign(code, guid);
    changed();
}

void ShortcutService::RemoveShortcut(ShortcutKeyCode code) {
    ensureLoaded();
    mActive.remove(code);
    changed();
}

void ShortcutService::RestoreDefaultShortcuts() {
    // Loading comes first so that, with the workspace known, a later first use cannot read the
    // stored key set over the restored defaults.
    ensureLoaded();
    ShortcutTable defaults;
    for (const auto& [guid, code] : ShortcutMenus::get().defaultShortcuts())
        if (IsShortcutKeyCode(code) && defaults.itemFor(code).empty()) defaults.assign(code, guid);
    mActive = std::move(defaults);
    changed();
}

bool ShortcutService::LoadKeySet(int16_t id, std::string* error) {
    HandleOwner record{OrvellaSettings::GetByOstAndId(kKeySetRecordType, id)};
    // This reason stands when there is no record; if there is one, parse replaces it with its own
    // on a fault.
    std::string why = "the key set is not in the settings";
    ShortcutTable table;
    if (record.h == nullptr ||
        !ShortcutTable::parse(reinterpret_cast<const uint8_t*>(*record.h), size_t(GetHandleSize(record.h)), table, why)) {
        if (error) *error = why;
        return false;
    }
    // A table loaded by id counts as fully loaded. Without both flags, the next ensureLoaded would
    // replace it with the defaults or the remembered set.
    mLoaded = mDefaultsMade = true;
    mActive = std::move(table);
    changed();
    return true;
}

bool ShortcutService::StoreKeySet(int16_t id) {
    const std::vector<uint8_t> bytes = active().serialize();
    HandleOwner data;
    if (PtrToHand(bytes.data(), &data.h, Size(bytes.size())) != 0) return false;
    return OrvellaSettings::UpdateByOstAndId(data.h, kKeySetRecordType, id, TKvoStringUTF8(NameOfSet(id)));
}

bool ShortcutService::ExportActiveKeySet(const std::string& path, std::string& error) {
    return WriteKeySetFile(path, active(), error);
}

int ShortcutService::ImportKeySet(const std::string& path, const std::wstring& name, std::string& error) {
    ShortcutTable table;
    // The file is parsed and then written out again from the table, so only a checked key set
    // reaches the store. The active table is not touched; KeySets::add loads the new record
    // afterwards.
    if (!ReadKeySetFile(path, table, error)) return -1;
    const int id = OrvellaSettings::GetUniquId(kKeySetRecordType);
    // Record ids are int16_t, so a new one must lie in 1 to 32767 before the casts below.
    if (id <= 0 || id > INT16_MAX) {
        error = "the settings file cannot be opened";
        return -1;
    }
    const std::vector<uint8_t> bytes = table.serialize();
    HandleOwner data;
    if (PtrToHand(bytes.data(), &data.h, Size(bytes.size())) != 0 ||
        !OrvellaSettings::UpdateByOstAndId(data.h, kKeySetRecordType, int16_t(id), TKvoStringUTF8(name))) {
        error = "the key set cannot be stored in the settings";
        return -1;
    }
    return id;
}

void ShortcutService::BeginShortcutEdits() { mBeforeEdits = active(); }

// Puts back only the table in memory. Records that switchTo stored or remove deleted in the
// meantime stay as they are. BeginShortcutEdits must have run before, or the table put back is not
// the one the window opened with.
void ShortcutService::CancelShortcutEdits() {
    mActive = mBeforeEdits;
    changed();
}

// ---- questions

bool IKeySetDialogs::savePath(const std::wstring& prompt, const std::wstring& fileName, uint32_t fileType,
                              std::string& path) {
    TKvoStringUTF8 chosen;
    const unsigned int types[] = {fileType};
    if (!PSaveFileDialogEx(chosen, TKvoStringUTF8(prompt), TKvoStringUTF8(fileName), 1, types,
                           *FileIO::FileLocation(FileIO::DialogLocation::KeySets)))
        return false;
    path = chosen.GetUTF8();
    return !path.empty();
}

bool IKeySetDialogs::openPath(const std::wstring& prompt, std::string& path) {
    TKvoStringUTF8 chosen;
    unsigned int type = kKeySetFileType;
    const unsigned int types[] = {kKeySetFileType};
    if (!POpenFileDialogEx(chosen, type, TKvoStringUTF8(prompt), 1, types,
                           *FileIO::FileLocation(FileIO::DialogLocation::KeySets)))
        return false;
    path = chosen.GetUTF8();
    return !path.empty();
}

// The caution alert answers 1 to go on.
bool IKeySetDialogs::confirm(const std::wstring& text) { return caution_alert(222, 230, TKvoStringUTF8(text), 1) == 1; }

void IKeySetDialogs::report(const std::wstring& text) { (void)stop_alert(kKeySetList, 0, TKvoStringUTF8(text), 0); }

// ---- the key sets of the window

void KeySets::list() {
    // The id 1 given to the seeded set matches what RememberedSetId and currentId answer when
    // nothing is recorded, so the new set is the current one at once.
    ShortcutService& service = ShortcutService::instance();
    OstRecordHeaderSet headers = OrvellaSettings::GetAllOstDefs(kKeySetRecordType);
    if (headers.empty()) {
        // A workspace without key sets gets one of the shortcuts in force.
        const std::vector<uint8_t> bytes = service.active().serialize();
        HandleOwner data;
        if (PtrToHand(bytes.data(), &data.h, Size(bytes.size())) == 0)
            (void)OrvellaSettings::UpdateByOstAndId(data.h, kKeySetRecordType, 1, TKvoStringUTF8("Default"));
        headers = OrvellaSettings::GetAllOstDefs(kKeySetRecordType);
    }
    const int16_t current = RememberedSetId();
    mSets.clear();
    // Position 0 stands if the remembered id is not among the listed sets. As long as the list is
    // not empty, mCurrent must index an entry, because currentId uses it unchecked.
    mCurrent = 0;
    for (const OstRecordHeader& header : headers) {
        // The pop-up maps no more than kMaxSets; sets beyond stay in the store.
        if (mSets.size() == kMaxSets) break;
        if (header.id == current) mCurrent = mSets.size();
        mSets.push_back({header.id, std::wstring(header.name)});
    }
}

bool KeySets::roomForAnother() {
    if (mSets.size() < kMaxSets) return true;
    Report(41, std::to_wstring(kMaxSets), {});
    return false;
}

bool KeySets::add(const std::string& path, const std::wstring& name) {
    std::string error;
    const int id = ShortcutService::instance().ImportKeySet(path, name, error);
    if (id == -1) {
        Report(42, name, error);
        return false;
    }
    mSets.push_back({int16_t(id), name});
    mCurrent = mSets.size() - 1;
    // The set is already stored and listed, so a failed load is reported but the answer is still
    // true: the list did change.
    if (!ShortcutService::instance().LoadKeySet(int16_t(id), &error)) Report(42, name, error);
    return true;
}

bool KeySets::makeNew() {
    if (!roomForAnother()) return false;
    std::string path;
    if (!KeySetDialogs::get().savePath(ShortcutText(kKeySetList, 38), ShortcutText(kKeySetList, 39), kKeySetFileType,
                                       path))
        return false;
    std::string error;
    const std::wstring name = utf8_to_w(LastComponent(path));
    // A new set is the active table written to the chosen file and read back through add, which
    // makes the record a copy named after the file. If the import then fails, the file stays on
    // disk.
    if (!ShortcutService::instance().ExportActiveKeySet(path, error)) {
        Report(43, name, error);
        return false;
    }
    return add(path, name);
}

bool KeySets::open() {
    if (ShortcutMenus::get().lightEdition() || !roomForAnother()) return false;
    std::string path;
    if (!KeySetDialogs::get().openPath(ShortcutText(kKeySetList, 2), path)) return false;
    return add(path, utf8_to_w(LastComponent(path)));
}

void KeySets::save() {
    if (ShortcutMenus::get().lightEdition()) return;
    std::string path;
    if (!KeySetDialogs::get().savePath(ShortcutText(kKeySetList, 3), ShortcutText(kKeySetList, 40), kKeySetFileType,
                                       path))
        return;
    std::string error;
    // Only writes a file; the list, the stored records and the active table stay as they were.
    if (!ShortcutService::instance().ExportActiveKeySet(path, error)) Report(43, utf8_to_w(LastComponent(path)), error);
}

bool KeySets::remove() {
    // The first set cannot be removed. That guarantees an entry at 0 after the erase, which
    // becomes the current set and is loaded.
    if (mCurrent == 0 || mCurrent >= mSets.size()) return false;
    if (!OrvellaSettings::DeleteByOstAndId(kKeySetRecordType, mSets[mCurrent].id)) {
        Report(44, mSets[mCurrent].name, "the settings file cannot be changed");
        return false;
    }
    mSets.erase(mSets.begin() + long(mCurrent));
    mCurrent = 0;
    std::string error;
    if (!ShortcutService::instance().LoadKeySet(mSets[0].id, &error)) Report(42, mSets[0].name, error);
    return true;
}

bool KeySets::switchTo(size_t index) {
    if (index == mCurrent || index >= mSets.size()) return false;
    ShortcutService& service = ShortcutService::instance();
    // The outgoing set is stored before the load below replaces the active table, otherwise its
    // edits would be lost. A failure here is reported and the switch goes on.
    if (mCurrent < mSets.size() && !service.StoreKeySet(mSets[mCurrent].id))
        Report(45, mSets[mCurrent].name, "the settings file cannot be changed");
    mCurrent = index;
    std::string error;
    if (!service.LoadKeySet(mSets[index].id, &error)) Report(42, mSets[index].name, error);
    return true;
}

void KeySets::ok() {
    const int16_t id = currentId();
    HandleOwner data;
    bool stored = PtrToHand(&id, &data.h, 2) == 0 &&
                  OrvellaSettings::UpdateByOstAndId(data.h, kCurrentKeySetRecordType, kCurrentKeySetRecordId,
                                                    TKvoStringUTF8("Current Set"));
    // StoreKeySet stands on the left of && so that it runs even when the current id could not be
    // written; the other way round it would be skipped. One report covers both failures.
    stored = ShortcutService::instance().StoreKeySet(id) && stored;
    if (!stored) Report(45, mSets.empty() ? std::wstring() : mSets[mCurrent].name, "the settings file cannot be changed");
}

void KeySets::cancel() { ShortcutService::instance().CancelShortcutEdits(); }

void KeySets::reset() {
    std::string error;
    // Reads the current set's record again, which drops the edits made since it was last stored.
    // If it cannot be read, the active table stays as it is.
    if (!ShortcutService::instance().LoadKeySet(currentId(), &error))
        Report(42, mSets.empty() ? std::wstring() : mSets[mCurrent].name, error);
}

bool KeySets::defaults() {
    if (!KeySetDialogs::get().confirm(ShortcutText(222, 230))) return false;
    // Only the active table changes; the current set's record keeps its old shortcuts until ok or
    // switchTo stores the table.
    ShortcutService::instance().RestoreDefaultShortcuts();
    return true;
}

} // namespace Zantiq::Orvella::Workspace
