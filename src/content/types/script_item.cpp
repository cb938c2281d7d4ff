// Script items, their data blocks and the numbering across script libraries.
#include "content/types/script_item.h"

#include "content/content_paths.h"
#include "content/types/script_editing.h"
#include "content/types/stored_libraries.h"
#include "platform/core/main_thread.h"
#include "platform/strings/string_conversions.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

namespace Zantiq::Orvella::Content {

namespace {

// Seconds from 1 January 1904 to 1 January 1970.
constexpr long long kEpochGap = 2082844800LL;

// Copies the two bytes instead of casting the pointer, so a map entry may lie at any offset of the
// block, aligned or not. The value keeps this machine's byte order.
uint16_t Load16(const unsigned char* at) {
    uint16_t value;
    std::memcpy(&value, at, 2);
    return value;
}

// The script libraries in the order the sequence visits them (by key).
std::vector<Library*> ScriptLibraries() {
    std::vector<Library*> libraries;
    ScriptItemLibrary::Collection().ForEachLibrary([&](Library* library) { libraries.push_back(library); });
    return libraries;
}

// Runs f on every script of the sequence in order until it answers true;
// the script it stopped at, or null.
template <class F> Script* FindScript(F&& f) {
    // Items that are not scripts, and null ones, fail the cast and are skipped. A callback that
    // always answers false turns the search into a plain visit of every script, which is how
    // GetScriptNo and DeleteScriptsWhere use it.
    for (Library* library : ScriptLibraries())
        for (std::size_t i = 0; i < library->ItemCount(); ++i)
            if (auto* script = dynamic_cast<Script*>(library->GetItem(i)); script && f(*script)) return script;
    return nullptr;
}

// The libraries and their sizes, as a walk of the number index records them.
std::vector<std::pair<const Library*, std::size_t>> LibrarySizes(const std::vector<Library*>& libraries) {
    std::vector<std::pair<const Library*, std::size_t>> sizes;
    sizes.reserve(libraries.size());
    for (const Library* library : libraries) sizes.emplace_back(library, library->ItemCount());
    return sizes;
}

} // namespace

// Scripts can outlive the index. Without clearing their back pointers, ~Script would call Leave on
// an index that is gone.
ScriptNumberIndex::~ScriptNumberIndex() {
    for (Script* script : mByNumber)
        if (script) script->mIndexedIn.index = nullptr;
}

// Puts the script into the slot of its number and keeps both directions in step: a slot points to
// its script and the script's mIndexedIn points back here. The number must not be negative, since
// it is used as a subscript unchecked. The table is allocated on first use, with one slot for each
// number from 0 to kHighestNumber.
void ScriptNumberIndex::Place(short number, Script* script) {
    if (mByNumber.empty()) mByNumber.assign(std::size_t(Script::kHighestNumber) + 1, nullptr);
    Script*& slot = mByNumber[std::size_t(number)];
    if (slot) slot->mIndexedIn.index = nullptr;
    slot = script;
    if (script) {
        // A script is in one index at a time.
        if (script->mIndexedIn.index && script->mIndexedIn.index != this) script->mIndexedIn.index->Leave(*script);
        // Set last, because Leave on the former index has just cleared this pointer.
        script->mIndexedIn.index = this;
    }
}

// Takes the slot only when it is empty or its holder belongs to no library. A script held by a
// library therefore keeps its number's slot against a newcomer with the same number. An unnumbered
// script is ignored.
void ScriptNumberIndex::Enter(Script& script) {
    const short number = script.mNumber;
    if (number < 0) return;
    Script* held = mByNumber.empty() ? nullptr : mByNumber[std::size_t(number)];
    if (!held || !held->GetLibrary()) Place(number, &script);
}

// Must run while mNumber still has the value the script was entered under, because that value
// finds the slot. The slot is emptied only if it holds this very script, so another script that
// has taken the number since is left alone.
void ScriptNumberIndex::Leave(Script& script) {
    const short number = script.mNumber;
    if (script.mIndexedIn.index != this) return;
    script.mIndexedIn.index = nullptr;
    if (number >= 0 && !mByNumber.empty() && mByNumber[std::size_t(number)] == &script)
        mByNumber[std::size_t(number)] = nullptr;
}

Script* ScriptNumberIndex::Indexed(short number, const std::vector<Library*>& libraries) const {
    Script* script = mByNumber.empty() ? nullptr : mByNumber[std::size_t(number)];
    // An entry counts only while the script still carries the number and its library is among
    // those given. A script numbered but not yet added to a library is therefore not found.
    if (!script || script->mNumber != number) return nullptr;
    return std::find(libraries.begin(), libraries.end(), script->GetLibrary()) != libraries.end() ? script : nullptr;
}

// Answers from the table when it can and walks the libraries at most once per call. The walk calls
// GetScriptNo(false), so a mere lookup can give numbers to scripts that had none.
Script* ScriptNumberIndex::Find(short number, const std::vector<Library*>& libraries) {
    if (number < 0) return nullptr;
    if (Script* script = Indexed(number, libraries)) return script;
    // Not indexed: only a script made, or a library changed, since the last
    // walk can hold the number.
    const bool heldElsewhere = !mByNumber.empty() && mByNumber[std::size_t(number)];
    // A miss is final without a walk when no script was made, the slot is empty and the libraries
    // and their item counts are as last recorded. A slot that is filled but was refused by Indexed
    // forces the walk, because a second script with the same number may have been kept out of it.
    if (!mScriptMade && !heldElsewhere && mWalked == LibrarySizes(libraries)) return nullptr;
    Walk(libraries);
    return Indexed(number, libraries);
}

// Rebuilds the table from nothing. The old back pointers are cleared first, so that a script no
// longer reached by the walk does not go on claiming to be indexed here.
void ScriptNumberIndex::Walk(const std::vector<Library*>& libraries) {
    if (mByNumber.empty()) mByNumber.assign(std::size_t(Script::kHighestNumber) + 1, nullptr);
    for (Script*& script : mByNumber)
        if (script) {
            script->mIndexedIn.index = nullptr;
            script = nullptr;
        }
    for (Library* library : libraries)
        for (std::size_t i = 0; i < library->ItemCount(); ++i)
            if (auto* script = dynamic_cast<Script*>(library->GetItem(i))) {
                ++mScriptsWalked;
                // A script numbered here enters by itself; of two holding a
                // number, the first stays.
                const short number = script->GetScriptNo(false);
                // GetScriptNo may already have entered the script through Enter; the slot is then
                // filled and nothing more is done.
                if (number >= 0 && !mByNumber[std::size_t(number)]) Place(number, script);
            }
    // Recorded after the loop, together with the cleared flag, as the state that Find compares
    // against before it decides on another walk.
    mWalked = LibrarySizes(libraries);
    mScriptMade = false;
}

Script::Script() {
    SetFileName(L"Default.script");
    // A script made since the last walk may hold a number the index has not seen, so Find must not
    // trust an empty slot until it has walked again.
    ScriptCollectionsOf().numbers.ScriptMade();
}

Script::Script(const std::wstring& key) : MutableDataDBLibraryItem(key) {
    SetFileName(L"Default.script");
    ScriptCollectionsOf().numbers.ScriptMade();
}

Script::~Script() {
    // Leaves the index first, so that no slot keeps a pointer to a destroyed script.
    if (mIndexedIn.index) mIndexedIn.index->Leave(*this);
    // This script may have held the highest number, so the next numbering has to search for it
    // again. A script without a number cannot have affected it.
    if (mNumber >= 0) ScriptCollectionsOf().highestKnown = false;
}

// Gives local time as seconds since 1904, held to the range of 32 bits. Unix second 0 at an offset
// of 3600 gives 2082848400; at offset 0 the last second that fits is 2212122495, and anything
// later stays at the maximum instead of wrapping round to 1904.
uint32_t Script::TimestampOf(long long unixSeconds, long gmtOffsetSeconds) {
    const long long seconds = unixSeconds + kEpochGap + gmtOffsetSeconds;
    if (seconds > 4294967295LL) return 0xFFFFFFFFu;
    return seconds < 0 ? 0u : uint32_t(seconds);
}

// The one way to the script's bytes for the methods below. A non-null answer promises at least a
// full header, so callers read the header without a further check. Data that is absent or shorter
// answers null with size 0.
unsigned char* Script::Block(unsigned long& size) {
    size = 0;
    const unsigned char* data = GetData(size);
    if (!data || size < kHeaderSize) {
        size = 0;
        return nullptr;
    }
    // Reads count as changes too: the block is saved when it is released.
    MarkDataChanged();
    return const_cast<unsigned char*>(data);
}

// The size comes back through the parameter, which Block sets to 0 on failure. Asking for the size
// also marks the data changed.
unsigned long Script::DataSize() {
    unsigned long size = 0;
    Block(size);
    return size;
}

// Points into the block itself, so writing through it changes the script. Take it again after the
// block has grown or been released.
StoredScriptHeader* Script::Header() {
    unsigned long size = 0;
    return reinterpret_cast<StoredScriptHeader*>(Block(size));
}

// Works on bytes read straight from the store, so the script's data is not loaded and not marked
// changed. The result is a copy; none is returned when the stored data or the bytes read are
// shorter than a header.
std::optional<StoredScriptHeader> Script::HeaderFrom(const DataStart& start) const {
    if (start.size < kHeaderSize || start.bytes.size() < kHeaderSize) return std::nullopt;
    StoredScriptHeader header;
    std::memcpy(&header, start.bytes.data(), sizeof header);
    // Data not held yet is cleared of the flag as it loads (see LoadData).
    if (!HasData() && !mLiveRecording) header.flags = int16_t(header.flags & ~kScriptRecording);
    return header;
}

// Replaces the data with a lone header. Its zeroed first_page, last_page and size mean an empty
// chain, which GetNewScriptPage recognises by last_page being 0. The timestamp matters too:
// LookupNamedScript passes over headers where it is 0.
void Script::MakeNewScriptHeader() {
    StoredScriptHeader header{};
    header.reserved = 1;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    header.timestamp = TimestampOf(static_cast<long long>(now), local.tm_gmtoff);
    SetData(reinterpret_cast<const unsigned char*>(&header), kHeaderSize);
    MarkDataChanged();
}

// The name is a length byte followed by that many bytes. The header keeps at most 31 of them,
// while the item's key takes them all: a name of 40 bytes is stored as 31 in the header and as 40
// in the key. The key is set even when there is no header.
void Script::SetScriptName(const unsigned char* name) {
    if (!name) return;
    if (StoredScriptHeader* header = Header()) {
        const unsigned stored = std::min<unsigned>(name[0], 31);
        std::memset(header->name, 0, sizeof header->name);
        header->name[0] = static_cast<unsigned char>(stored);
        std::memcpy(header->name + 1, name + 1, stored);
    }
    SetKey(utf8_to_w(std::string(reinterpret_cast<const char*>(name + 1), name[0])));
}

std::string Script::ScriptName() {
    const StoredScriptHeader* header = Header();
    if (!header) return {};
    // The length byte comes from stored data; the limit keeps a damaged one from reading past the
    // name field.
    const unsigned length = std::min<unsigned>(header->name[0], 31);
    return std::string(reinterpret_cast<const char*>(header->name + 1), length);
}

bool Script::IsRecording() {
    // While DeleteScriptsWhere runs, the flags it has already read answer for scripts whose data
    // is not held. Going on to Header would load each of those blocks just to look at one bit.
    if (const auto* known = ScriptCollectionsOf().recordingKnown; known && !HasData())
        if (const auto found = known->find(this); found != known->end()) return found->second;
    const StoredScriptHeader* header = Header();
    return header && (header->flags & kScriptRecording) != 0;
}

void Script::SetScriptFlags(int16_t bits) {
    if (StoredScriptHeader* header = Header()) {
        header->flags = int16_t(header->flags | bits);
        // Remembers that this program is recording, which is what keeps Load and LoadData from
        // clearing the stored flag as a leftover. It is set only when there was a header to take
        // the flag.
        if (bits & kScriptRecording) mLiveRecording = true;
    }
}

void Script::ClearScriptFlags(int16_t bits) {
    // Cleared before the header is fetched and even when there is none, so that data loaded later
    // does not keep the flag.
    if (bits & kScriptRecording) mLiveRecording = false;
    if (StoredScriptHeader* header = Header()) header->flags = int16_t(header->flags & ~bits);
}

// Appends one record, a four-byte map entry (next page, own page) followed by the page's bytes,
// and links it to the chain's end. Pages count from 1: with two records in the block the new page
// is 3 and goes into the third record. The first page of an empty script becomes both first_page
// and last_page. Answers kNoPage when nothing could be added.
uint16_t Script::GetNewScriptPage() {
    unsigned long size = 0;
    if (!Block(size)) return kNoPage;
    const unsigned long records = (size - kHeaderSize) / kRecordSize;
    // Page numbers are 16-bit and kNoPage answers a failure: no page past it.
    if (records + 1 >= kNoPage) return kNoPage;
    const auto page = uint16_t(records + 1);
    // The block grows in place: a long recording adds its pages without
    // copying the whole block for each.
    const unsigned long grownSize = kHeaderSize + (records + 1) * kRecordSize;
    if (!GrowData(grownSize - size)) return kNoPage;
    unsigned char* grown = Block(size);
    // The writes below are placed by grownSize, so a block of any other size is refused before the
    // header is touched.
    if (!grown || size != grownSize) return kNoPage;
    auto* header = reinterpret_cast<StoredScriptHeader*>(grown);
    // The new page follows the chain's end. After a truncation the end lies
    // before the last record, and linking the last (freed) record instead
    // would leave everything written from here on outside the chain.
    const uint16_t end = header->last_page;
    if (end == 0) header->first_page = page;
    header->last_page = page;
    if (records > 0) {
        // Starts from the last record and moves to the chain's end when that lies inside the
        // block. With five records, first_page 1 and last_page 3, the end is record 2, so page 3
        // is linked to the new page 6 and the freed pages 4 and 5 are passed by. The two bytes
        // written are the entry's next field.
        unsigned long last = kHeaderSize + (records - 1) * kRecordSize;
        const unsigned long endRecord = uint16_t(end - header->first_page);
        if (end != 0 && endRecord < records) last = kHeaderSize + endRecord * kRecordSize;
        std::memcpy(grown + last, &page, 2);
    }
    // Next is 0, which ends the chain, and the entry names its own page, which marks it as in use.
    const StoredScriptMapEntry entry{0, page};
    std::memcpy(grown + kHeaderSize + records * kRecordSize, &entry, sizeof entry);
    MarkDataChanged();
    return page;
}

// Finds where a page's record begins, counted from first_page: page 3 with first_page 1 lies two
// records after the header. The subtraction wraps in 16 bits, so page 0 would give record 65535,
// beyond any block with fewer records. `need` is how many bytes from there the caller will touch;
// false means they do not all fit.
bool Script::RecordOffset(uint16_t page, unsigned long need, unsigned long& offset) {
    unsigned long size = 0;
    const unsigned char* block = Block(size);
    if (!block) return false;
    const auto* header = reinterpret_cast<const StoredScriptHeader*>(block);
    offset = kHeaderSize + static_cast<unsigned long>(uint16_t(page - header->first_page)) * kRecordSize;
    return offset + need <= size;
}

// Answers a zero entry for page 0, for a page past last_page and for one outside the block. Pages
// cut off by a truncation therefore read as no page, although their records are still in the
// block.
StoredScriptMapEntry Script::GetDataMapEntry(uint16_t page) {
    StoredScriptMapEntry entry{0, 0};
    const StoredScriptHeader* header = Header();
    unsigned long offset = 0;
    if (header && page != 0 && page <= header->last_page && RecordOffset(page, 4, offset)) {
        unsigned long size = 0;
        const unsigned char* block = Block(size);
        entry.next = Load16(block + offset);
        entry.page = Load16(block + offset + 2);
    }
    return entry;
}

// Checks only that the entry lies within the block, not that the page is within the chain as
// GetDataMapEntry does. A page outside the block is ignored without notice.
void Script::PutDataMapEntry(uint16_t page, const StoredScriptMapEntry& entry) {
    unsigned long offset = 0, size = 0;
    if (RecordOffset(page, 4, offset)) std::memcpy(Block(size) + offset, &entry, sizeof entry);
}

void Script::FreeDataMapEntry(uint16_t page) { PutDataMapEntry(page, StoredScriptMapEntry{0, 0}); }

// Asks for room for the whole record, so that the copy, which starts after the four-byte entry,
// stays inside the block. On false the buffer is untouched.
bool Script::LoadScriptPage(uint16_t page, unsigned char* buffer) {
    unsigned long offset = 0, size = 0;
    if (!buffer || !RecordOffset(page, kRecordSize, offset)) return false;
    std::memcpy(buffer, Block(size) + offset + 4, kPageSize);
    return true;
}

// Writes into the block in memory only. Block has marked the data changed, and SaveScript brings
// it to the store.
bool Script::SaveScriptPage(uint16_t page, const unsigned char* buffer) {
    unsigned long offset = 0, size = 0;
    if (!buffer || !RecordOffset(page, kRecordSize, offset)) return false;
    std::memcpy(Block(size) + offset + 4, buffer, kPageSize);
    return true;
}

// Clears the page's bytes only; its map entry stays until FreeDataMapEntry, and the block does not
// shrink.
bool Script::FreeScriptPage(uint16_t page) {
    unsigned long offset = 0, size = 0;
    if (!RecordOffset(page, kRecordSize, offset)) return false;
    std::memset(Block(size) + offset + 4, 0, kPageSize);
    return true;
}

// With `current` true it only reports the number, -1 for none. Otherwise an unnumbered script gets
// one more than the highest in the libraries: with 3 and 7 in use it gets 8, and gaps are not
// filled. The first script of all gets 0. A number once given is kept.
short Script::GetScriptNo(bool current) {
    if (current || mNumber >= 0) return mNumber;
    ScriptCollections& collections = ScriptCollectionsOf();
    if (!collections.highestKnown) {
        int highest = -1;
        // Asks with true, so that looking for the highest number does not start numbering the
        // other scripts.
        FindScript([&](Script& other) {
            highest = std::max(highest, int(other.GetScriptNo(true)));
            return false;
        });
        collections.highestNumber = short(highest);
        collections.highestKnown = true;
    }
    // An int, so that 32767 + 1 can be compared with the limit instead of overflowing a short.
    const int next = collections.highestNumber + 1;
    // Numbers are 16-bit: past the highest the script stays unnumbered.
    if (next > kHighestNumber) return -1;
    mNumber = short(next);
    // The search sees only scripts in libraries. A script numbered outside one has to be added
    // before the next is numbered, or both get the same number.
    if (GetLibrary()) collections.highestNumber = mNumber;
    else collections.highestKnown = false; // it counts once it is in a library
    collections.numbers.Enter(*this);
    return mNumber;
}

// Makes this the current script, numbering it first if need be. A script without a library, or one
// that cannot be numbered, leaves the current script as it was.
void Script::Select() {
    ORVELLA_ASSERT_MAIN_THREAD();
    Library* library = GetLibrary();
    if (!library) return;
    const short number = GetScriptNo(false);
    if (number < 0) return;
    ScriptCollectionsOf().currentScript = number;
    library->onItemInstalledId(GetUniqueId());
}

// The caller owns the copy. It starts unnumbered, so that it gets a number of its own instead of
// sharing the original's, and it does not count as being recorded.
LibraryItem* Script::Clone() {
    auto copy = std::make_unique<Script>();
    *copy = *this;
    copy->mNumber = -1;
    copy->mLiveRecording = false;
    // Only data already held needs the flag cleared here; data loaded later loses it in LoadData.
    if (copy->HasData()) {
        copy->ClearScriptFlags(kScriptRecording);
        copy->MarkDataChanged();
    }
    return copy.release();
}

bool Script::Load() {
    if (!DBLibraryItem::Load()) return false;
    // A stored recording flag without a live recording was left by a recording that is no longer
    // running. Kept, it would lock the script for good.
    if (!mLiveRecording && IsRecording()) ClearScriptFlags(kScriptRecording);
    return true;
}

bool Script::LoadData(bool fromWriteLocation) {
    if (!MutableDataDBLibraryItem::LoadData(fromWriteLocation)) return false;
    // Libraries load their items' headers in one pass without Load: the
    // flag is cleared when the block itself is read, unless this program is
    // recording into the script (its data was only saved and let go).
    if (!mLiveRecording && IsRecording()) ClearScriptFlags(kScriptRecording);
    return true;
}

bool Script::IsLocked() { return IsRecording() || DBLibraryItem::IsLocked(); }

void Script::OnDoubleClick() {
    ORVELLA_ASSERT_MAIN_THREAD();
    ScriptEditing().EditScript(*this);
}

namespace ScriptStore {

long GetNumberScripts() {
    long total = 0;
    ScriptItemLibrary::Collection().ForEachLibrary([&](Library* library) { total += long(library->ItemCount()); });
    return total;
}

// Counts from 0 across the libraries in their order. With libraries of 3 and 4 items, n = 5 passes
// the first, leaving 2, and answers item 2 of the second. Null when n is past the end or the item
// is not a script.
Script* GetNthItem(unsigned long n) {
    LibraryItem* found = nullptr;
    unsigned long remaining = n;
    ScriptItemLibrary::Collection().ForEachLibrary([&](Library* library) {
        // ForEachLibrary goes on to the remaining libraries, so they are passed over once an item
        // is found.
        if (found) return;
        if (remaining >= library->ItemCount()) remaining -= static_cast<unsigned long>(library->ItemCount());
        else found = library->GetItem(remaining);
    });
    return dynamic_cast<Script*>(found);
}

Script* GetItemByScriptNo(short number) {
    if (number < 0) return nullptr;
    return ScriptCollectionsOf().numbers.Find(number, ScriptLibraries());
}

// Takes the number and the row index before the script enters the library, so that each failure
// simply drops it and answers -1 with a reason in `error`, if given.
short MakeNewScript(ScriptItemLibrary& library, std::string* error) {
    ORVELLA_ASSERT_MAIN_THREAD();
    auto script = std::make_unique<Script>();
    if (script->GetScriptNo(false) < 0) {
        if (error)
            *error = "No script can be added: every script number up to 32767 is in use. "
                     "Delete scripts you no longer need and try again.";
        return -1;
    }
    // A row index of its own, so its id differs from every other script's.
    int index = DBLibraryItem::FreeIndexFor(&library, script->GetFileName(), {});
    // A library without a store yet starts its rows at 1.
    const bool noStore = !Paths::FileExists(library.GetReadPath() + script->GetFileName()) &&
                         !Paths::FileExists(library.GetWritePath() + script->GetFileName());
    if (index < 0 && noStore && library.ItemCount() == 0) index = 1;
    if (index < 0) {
        if (error) *error = "No script can be added: the script library's store cannot be read.";
        return -1;
    }
    script->SetIndex(index);
    script->MakeNewScriptHeader();
    // Until here an early return frees the script; from here on it is the library's.
    Script* added = script.release();
    library.Add(added, true);
    return added->GetScriptNo(false);
}

// Refuses a script that is being recorded; DiscardScript is the way to drop one of those.
bool DeleteScript(short number) {
    Script* script = GetItemByScriptNo(number);
    if (!script || script->IsRecording()) return false;
    Library* library = script->GetLibrary();
    if (!library) return false;
    ScriptCollections& collections = ScriptCollectionsOf();
    if (collections.currentScript == number) collections.currentScript = -1;
    // The deleted script may hold the highest number, so the next numbering searches again.
    collections.highestKnown = false;
    return library->DeleteItem(script->GetKey());
}

// Deletes the scripts the callback chooses and returns how many went. The callback gets null for a
// script whose stored data is too short for a header. Scripts being recorded are never offered to
// it, and those without a number or whose stored data is not known are left alone.
std::size_t DeleteScriptsWhere(const std::function<bool(const StoredScriptHeader* header)>& doomed) {
    ORVELLA_ASSERT_MAIN_THREAD();
    // Gathered before anything is deleted, since deleting changes the libraries that FindScript
    // walks.
    std::vector<Script*> scripts;
    FindScript([&](Script& script) {
        scripts.push_back(&script);
        return false;
    });
    // Every script's header in one pass over each store, no data loaded.
    const std::vector<DBLibraryItem::DataStart> starts =
        DBLibraryItem::ReadDataStarts(std::vector<DBLibraryItem*>(scripts.begin(), scripts.end()), Script::kHeaderSize);
    std::unordered_map<const Script*, bool> recording;
    std::vector<std::pair<short, Script*>> chosen;
    for (std::size_t i = 0; i < scripts.size(); ++i) {
        Script* script = scripts[i];
        const short number = script->GetScriptNo(false);
        if (number < 0 || !starts[i].known) continue;
        const std::optional<StoredScriptHeader> header = script->HeaderFrom(starts[i]);
        const bool recorded = header && (header->flags & kScriptRecording) != 0;
        recording.emplace(script, recorded);
        if (!recorded && doomed(header ? &*header : nullptr)) chosen.emplace_back(number, script);
    }
    // Highest number first. Scripts 9 and 2 of one library and 5 of another come out as 9, 5, 2,
    // and are then grouped as 9 and 2 for the first library and 5 for the second.
    std::stable_sort(chosen.begin(), chosen.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    // Each library's scripts in that order, the libraries as their first
    // script comes.
    std::vector<std::pair<Library*, std::vector<LibraryItem*>>> byLibrary;
    ScriptCollections& collections = ScriptCollectionsOf();
    for (const auto& [number, script] : chosen) {
        Library* library = script->GetLibrary();
        auto at = std::find_if(byLibrary.begin(), byLibrary.end(), [library](const auto& entry) { return entry.first == library; });
        if (at == byLibrary.end()) at = byLibrary.insert(byLibrary.end(), {library, {}});
        at->second.push_back(script);
        if (collections.currentScript == number) collections.currentScript = -1;
    }
    if (chosen.empty()) return 0;
    collections.highestKnown = false;
    // The libraries ask each script whether it is locked: its header answers.
    struct KnownScope {
        ScriptCollections& collections;
        const std::unordered_map<const Script*, bool>* before;
        // Puts back the former pointer on every way out, exceptions included. The map is declared
        // earlier and so outlives this scope; without the reset IsRecording would look into a
        // destroyed map.
        ~KnownScope() { collections.recordingKnown = before; }
    } known{collections, collections.recordingKnown};
    collections.recordingKnown = &recording;
    std::size_t deleted = 0;
    for (const auto& [library, items] : byLibrary) deleted += library->DeleteItems(items);
    return deleted;
}

bool DiscardScript(short number) {
    Script* script = GetItemByScriptNo(number);
    Library* library = script ? script->GetLibrary() : nullptr;
    if (!library) return false;
    // Clears the flag first, so that the script no longer counts as locked by a recording when it
    // is dropped.
    script->ClearScriptFlags(kScriptRecording);
    ScriptCollections& collections = ScriptCollectionsOf();
    if (collections.currentScript == number) collections.currentScript = -1;
    collections.highestKnown = false;
    return library->DropItem(script);
}

// Searches this library only and answers the first match, or -1. ScriptName gives at most 31
// bytes, so a longer name never matches. Reading the headers loads each script's data up to the
// match.
short LookupNamedScript(ScriptItemLibrary& library, const std::string& name) {
    for (std::size_t i = 0; i < library.ItemCount(); ++i) {
        auto* script = dynamic_cast<Script*>(library.GetItem(i));
        const StoredScriptHeader* header = script ? script->Header() : nullptr;
        if (header && header->timestamp != 0 && script->ScriptName() == name) return script->GetScriptNo(false);
    }
    return -1;
}

short Current() { return ScriptCollectionsOf().currentScript; }

// Every negative number is stored as -1, the mark for no current script. Whether a script holds
// the number is not checked.
void SetCurrent(short number) { ScriptCollectionsOf().currentScript = number < 0 ? short(-1) : number; }

ScriptItemLibrary* EnsureLibrary(std::string* error) {
    ORVELLA_ASSERT_MAIN_THREAD();
    std::wstring key = StartupDefaultKey<ScriptLibraryTraits>();
    if (key.empty()) key = L"Orvella Scripts";
    return EnsureCurrentLibrary<ScriptLibraryTraits>(key, error);
}

bool SelectScript(short number) {
    Script* script = GetItemByScriptNo(number);
    Library* library = script ? script->GetLibrary() : nullptr;
    if (!library) return false;
    library->Select(script, false);
    // Select answers a script already selected without selecting it again.
    SetCurrent(number);
    return true;
}

// Fills `out` with a copy, zeroed first, so a missing script leaves a header of zeros. Changes to
// the copy reach the script only through PutScriptHeader.
bool GetScriptHeader(short number, StoredScriptHeader& out) {
    out = StoredScriptHeader{};
    Script* script = GetItemByScriptNo(number);
    const StoredScriptHeader* header = script ? script->Header() : nullptr;
    if (!header) return false;
    std::memcpy(&out, header, sizeof out);
    return true;
}

// Overwrites the whole header, flags included, but does not touch mLiveRecording. A recording flag
// set this way is cleared at the next load, unlike one set through SetScriptFlags.
void PutScriptHeader(short number, const StoredScriptHeader& header) {
    Script* script = GetItemByScriptNo(number);
    if (StoredScriptHeader* held = script ? script->Header() : nullptr) std::memcpy(held, &header, sizeof header);
}

int16_t GetScriptFlags(short number) {
    StoredScriptHeader header;
    return GetScriptHeader(number, header) ? header.flags : int16_t(0);
}

void SetScriptFlags(short number, int16_t bits) {
    if (Script* script = GetItemByScriptNo(number)) script->SetScriptFlags(bits);
}

void ClearScriptFlags(short number, int16_t bits) {
    if (Script* script = GetItemByScriptNo(number)) script->ClearScriptFlags(bits);
}

uint32_t GetScriptTimestamp(short number) {
    StoredScriptHeader header;
    return GetScriptHeader(number, header) ? header.timestamp : 0u;
}

int32_t GetScriptSize(short number) {
    StoredScriptHeader header;
    return GetScriptHeader(number, header) ? header.size : 0;
}

void SetScriptName(short number, const unsigned char* name) {
    if (Script* script = GetItemByScriptNo(number)) script->SetScriptName(name);
}

std::string GetScriptName(short number) {
    Script* script = GetItemByScriptNo(number);
    return script ? script->ScriptName() : std::string();
}

uint16_t GetNewScriptPage(short number) {
    Script* script = GetItemByScriptNo(number);
    return script ? script->GetNewScriptPage() : Script::kNoPage;
}

bool GetDataMapEntry(short number, uint16_t page, StoredScriptMapEntry& out) {
    out = StoredScriptMapEntry{0, 0};
    Script* script = GetItemByScriptNo(number);
    if (!script) return false;
    out = script->GetDataMapEntry(page);
    // A page of the chain names itself; a zero entry is no page.
    return out.page != 0;
}

void PutDataMapEntry(short number, uint16_t page, const StoredScriptMapEntry& entry) {
    if (Script* script = GetItemByScriptNo(number)) script->PutDataMapEntry(page, entry);
}

void FreeDataMapEntry(short number, uint16_t page) {
    if (Script* script = GetItemByScriptNo(number)) script->FreeDataMapEntry(page);
}

bool LoadScriptPage(short number, uint16_t page, unsigned char* buffer) {
    Script* script = GetItemByScriptNo(number);
    return script && script->LoadScriptPage(page, buffer);
}

bool SaveScriptPage(short number, uint16_t page, const unsigned char* buffer) {
    Script* script = GetItemByScriptNo(number);
    return script && script->SaveScriptPage(page, buffer);
}

void FreeScriptPage(short number, uint16_t page) {
    if (Script* script = GetItemByScriptNo(number)) script->FreeScriptPage(page);
}

// Follows the page chain and joins its bytes up to the header's size: a size of one page and 10
// bytes takes the first page whole and 10 bytes of the second. It is all or nothing; an empty
// result stands for a missing script, one without bytes or a damaged chain.
std::vector<unsigned char> ReadScriptBytes(short number) {
    StoredScriptHeader header;
    if (!GetScriptHeader(number, header) || header.size <= 0) return {};
    std::vector<unsigned char> bytes;
    std::vector<unsigned char> page(Script::kPageSize);
    uint16_t at = header.first_page;
    // A chain longer than the pages a block can hold loops back on itself.
    for (unsigned steps = 0; at != 0 && bytes.size() < std::size_t(header.size); ++steps) {
        StoredScriptMapEntry entry;
        if (steps >= Script::kNoPage || !GetDataMapEntry(number, at, entry) ||
            !LoadScriptPage(number, entry.page, page.data()))
            return {};
        const std::size_t take = std::min<std::size_t>(Script::kPageSize, std::size_t(header.size) - bytes.size());
        bytes.insert(bytes.end(), page.begin(), page.begin() + long(take));
        at = entry.next;
    }
    // The chain ended before the header's size was reached, so the part read is dropped.
    if (bytes.size() != std::size_t(header.size)) return {};
    return bytes;
}

bool SaveScript(short number) {
    Script* script = GetItemByScriptNo(number);
    if (!script || !script->GetLibrary()) return false;
    // A save that fails by throwing a standard exception is turned into the false answer here, so
    // callers need no handler of their own for it.
    try {
        script->SaveIfDirtyData();
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

// Releases the selected script's data while its library still exists, then ends the libraries, and
// only then forgets the current script.
void Finalize() {
    if (ScriptItemLibrary* library = ScriptItemLibrary::Current())
        if (auto* script = dynamic_cast<Script*>(library->GetSelected(false))) script->DBLibraryItem::ReleaseData();
    ScriptItemLibrary::Finalize();
    ScriptCollectionsOf().currentScript = -1;
}

} // namespace ScriptStore

} // namespace Zantiq::Orvella::Content
