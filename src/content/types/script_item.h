// Recorded scripts as library items: a script's data block (a 52-byte header
// and 65,540-byte page records chained through their map entries), the script
// libraries of the typed family, and the numbers that name scripts across
// every script library for the recorder and the player.
#pragma once

#include "content/content_library.h"
#include "content/storage_items.h"
#include "content/types/typed_libraries.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Zantiq::Orvella::Content {

class Script;

// The header at the start of a script's data block, in host byte order.
#pragma pack(push, 2)
struct StoredScriptHeader {
    unsigned char name[32];  // length byte and up to 31 characters
    uint16_t first_page;     // 0 while the script has no page
    uint16_t last_page;      // end of the chain, 0 while none
    int32_t size;            // recorded bytes
    int32_t thumbnail;       // non-zero when the item carries one
    uint16_t reserved;       // 1 in a new header
    int16_t flags;           // kScriptAutoRecorded, kScriptRecording
    uint32_t timestamp;      // seconds since 1904, local time; 0: unused
};
struct StoredScriptMapEntry {
    uint16_t next; // following page of the chain, 0 for the last
    uint16_t page; // the page whose bytes follow this entry
};
#pragma pack(pop)
static_assert(sizeof(StoredScriptHeader) == 52);
static_assert(sizeof(StoredScriptMapEntry) == 4);
// The names the session layer knows them by.
using dsf_script_header = StoredScriptHeader;
using dsf_data_map_entry = StoredScriptMapEntry;

constexpr int16_t kScriptAutoRecorded = 0x0001;
constexpr int16_t kScriptRecording = 0x0100;

struct ScriptLibraryTraits {
    using Item = Script;
    static constexpr const char* kItemType = "SCRIPT";
    static constexpr const char* kCollection = "script-library-list";
    static constexpr const wchar_t* kFolder = L"Scripts";
    static constexpr const wchar_t* kExtension = L"script";
    static constexpr unsigned kExported = FourCC("LBSC");
    static constexpr const wchar_t* kDefaultNames = L"DefaultScriptLibraries";
    static constexpr int kDefaultContentType = 10;
    static constexpr const char* kFeature = "Scripting";
};

// The scripts of the script libraries by number, so that finding one costs
// no walk over every script: a script enters as it is numbered and leaves as
// it goes (a script and the index it is in know each other, whichever goes
// first). The libraries are walked again only when they may hold a script
// the index lacks: a script was made, or a library came, went or changed
// its size, since the last walk.
class ScriptNumberIndex {
public:
    ScriptNumberIndex() = default;
    ~ScriptNumberIndex();
    ScriptNumberIndex(const ScriptNumberIndex&) = delete;
    ScriptNumberIndex& operator=(const ScriptNumberIndex&) = delete;

    // The script of `libraries` (in sequence order) holding the number: the
    // first, when two do. A walk numbers the scripts without one on the way.
    Script* Find(short number, const std::vector<Library*>& libraries);
    // A script just numbered enters, unless one in a library has the number.
    void Enter(Script& script);
    void Leave(Script& script);
    void ScriptMade() { mScriptMade = true; }
    // The scripts the walks have visited, for diagnostics.
    unsigned long ScriptsWalked() const { return mScriptsWalked; }

private:
    Script* Indexed(short number, const std::vector<Library*>& libraries) const;
    void Walk(const std::vector<Library*>& libraries);
    void Place(short number, Script* script);

    std::vector<Script*> mByNumber;
    bool mScriptMade = true;
    std::vector<std::pair<const Library*, std::size_t>> mWalked;
    unsigned long mScriptsWalked = 0;
};

// The script libraries' collection and the current script number (-1: none).
class ScriptCollections {
public:
    ScriptCollections()
        : registryFirst((LibraryCollection::mLibraryCollections(), true)),
          scripts(ScriptLibraryTraits::kCollection, DataBinding::LibraryDisplayMode::kMedium) {}
    ~ScriptCollections() { scripts.ClearCollection(); }
    ScriptCollections(const ScriptCollections&) = delete;
    ScriptCollections& operator=(const ScriptCollections&) = delete;
    bool registryFirst;
    LibraryCollection scripts;
    short currentScript = -1;
    // The highest number held by a script of a library, while known: a
    // script given up or numbered outside a library makes it unknown.
    short highestNumber = -1;
    bool highestKnown = false;
    ScriptNumberIndex numbers;
    // While many scripts are judged at once by the headers their stores
    // hold: whether each is being recorded, so that asking loads no data.
    const std::unordered_map<const Script*, bool>* recordingKnown = nullptr;
};

inline ScriptCollections& ScriptCollectionsOf() { return ContentOfProgram().scriptCollections.get(); }
inline LibraryCollection& CollectionOf(const ScriptLibraryTraits*) { return ScriptCollectionsOf().scripts; }

// The libraries of recorded scripts. (The script area's own session store
// still carries the plain name ScriptLibrary.)
using ScriptItemLibrary = TypedLibrary<ScriptLibraryTraits>;
extern template class TypedLibrary<ScriptLibraryTraits>;

// A recorded script: its data block holds the header and the pages.
class Script : public MutableDataDBLibraryItem {
public:
    static constexpr unsigned long kHeaderSize = 52;
    static constexpr unsigned long kPageSize = 65536;
    static constexpr unsigned long kRecordSize = kPageSize + 4;
    static constexpr uint16_t kNoPage = 0xFFFF;
    static constexpr short kHighestNumber = 32767;

    Script();
    explicit Script(const std::wstring& key);
    ~Script() override;

    std::string GetType() const override { return ScriptLibraryTraits::kItemType; }
    // Numbers the script when it has no number and makes it the current one.
    void Select() override;
    // A copy without a number, not marked as recording.
    LibraryItem* Clone() override;
    // The header and icon, and the data block read from the store: a script
    // stored while recording is not recording any more.
    bool Load() override;
    bool LoadData(bool fromWriteLocation) override;
    bool IsLocked() override;
    // Opens the editing dialog over the current script's steps.
    void OnDoubleClick() override;

    // ---- pictures and commands (script_icons.cpp) ----
    // The bytes of the thumbnail exchange form: a Rect and 64 x 64 pixels.
    static constexpr unsigned long kThumbnailSize = 16392;
    // The icon as JPEG bytes. A script without one gets the program's
    // default script icon (a blank 64 x 64 picture when that is missing) and
    // keeps it; null only when no picture could be encoded.
    const unsigned char* GetIcon(unsigned long& size) const override;
    // The picture becomes the icon; true when it did and the script's header
    // now says it carries a thumbnail (false without data: icon set anyway).
    bool AddScriptThumbnail(const Platform::ImageBuffer* image);
    // Writes the exchange form of the icon into `buffer` (kThumbnailSize
    // bytes): a Rect of 0, 0, 64, 64 and the picture fitted into 64 x 64.
    bool LoadScriptThumbnail(unsigned char* buffer, unsigned long size);
    // The icon from the main window's document at 128 pixels; false without
    // a document or thumbnail (nothing changed).
    bool CaptureThumbnail();
    // The kept command that plays this script; null outside a library.
    std::unique_ptr<IContentCommand> GetCommand() const override;

    // The script's number. With current true, as it is (-1 when none);
    // otherwise one above the highest number held is given when it has none.
    // -1 when every number up to the highest is taken.
    short GetScriptNo(bool current);
    // The header a load of the data would give, from the data's start as
    // the store holds it (a script stored while recording is not recording
    // any more unless this program records into it); none when the data is
    // too short to hold one.
    std::optional<StoredScriptHeader> HeaderFrom(const DataStart& start) const;
    // Gives the item a new 52-byte block holding an empty header made now.
    void MakeNewScriptHeader();
    // The header inside the data block; null without data.
    StoredScriptHeader* Header();
    void SetScriptName(const unsigned char* name);
    std::string ScriptName();
    bool IsRecording();
    void SetScriptFlags(int16_t bits);
    void ClearScriptFlags(int16_t bits);
    // Appends a page record and links it to the chain: its number, kNoPage
    // without data or when no further page number is left.
    uint16_t GetNewScriptPage();
    // The page's entry, or a zero entry when the page is not in the block.
    StoredScriptMapEntry GetDataMapEntry(uint16_t page);
    void PutDataMapEntry(uint16_t page, const StoredScriptMapEntry& entry);
    void FreeDataMapEntry(uint16_t page);
    // Copy kPageSize bytes between the page and the buffer; false (nothing
    // copied) when the page's record is not inside the block.
    bool LoadScriptPage(uint16_t page, unsigned char* buffer);
    bool SaveScriptPage(uint16_t page, const unsigned char* buffer);
    bool FreeScriptPage(uint16_t page);
    unsigned long DataSize();

    // Seconds since 1 January 1904 in local time for a calendar time.
    static uint32_t TimestampOf(long long unixSeconds, long gmtOffsetSeconds);

private:
    // The data block, marked changed; null without one.
    unsigned char* Block(unsigned long& size);
    // The offset of the page's record; false when it is not in the block.
    bool RecordOffset(uint16_t page, unsigned long need, unsigned long& offset);

    short mNumber = -1;
    // Set while this program records into the script.
    bool mLiveRecording = false;
    // The number index holding the script; a copy is in none.
    struct IndexLink {
        ScriptNumberIndex* index = nullptr;
        IndexLink() = default;
        IndexLink(const IndexLink&) {}
        IndexLink& operator=(const IndexLink&) { return *this; }
    } mIndexedIn;
    friend class ScriptNumberIndex;
};

// The scripts of all script libraries as one sequence (libraries by key,
// items in display order), and scripts found by number.
namespace ScriptStore {
long GetNumberScripts();
Script* GetNthItem(unsigned long n);
// The script holding the number; numbers unnumbered scripts on the way.
Script* GetItemByScriptNo(short number);
// A new script in the library, selected and current: its number, or -1 with
// the reason in `error` when no number is left.
short MakeNewScript(ScriptItemLibrary& library, std::string* error = nullptr);
// Removes the script from its library unless it is being recorded (the
// library keeps its last shown script).
bool DeleteScript(short number);
// Deletes every script of every library that `doomed` picks by its header
// (null for a script without one), highest number first, each as
// DeleteScript would; a script being recorded, or whose store cannot be
// read, stays. The headers come from the stores without any script's pages
// loaded, and each library drops its scripts in one pass, one transaction
// per store and one rebuild of its list. The number deleted (or, installed
// ones, hidden).
std::size_t DeleteScriptsWhere(const std::function<bool(const StoredScriptHeader* header)>& doomed);
// Removes a recording the session layer gives up, even the library's only
// script; false when no script holds the number.
bool DiscardScript(short number);
// The number of the library's first script (display order) with a non-zero
// time stamp whose header name is `name` byte for byte; -1 when none.
short LookupNamedScript(ScriptItemLibrary& library, const std::string& name);
// The current script number (-1 when none).
short Current();
// Makes the number current (-1: none), as selecting its script does.
void SetCurrent(short number);
// Selects the script in its library, which makes it current; false when
// no script holds the number.
bool SelectScript(short number);
// The current script library; when there is none, the user's default one
// is made (on a first recording). Null with the reason in `error` when it
// cannot be made.
ScriptItemLibrary* EnsureLibrary(std::string* error = nullptr);

// The script operations by number, for the session layer (recorder, player,
// editor), which names scripts only by number. Each finds the script as
// GetItemByScriptNo does; a number without a script, or a script without
// data, changes nothing and gives the empty result.
bool GetScriptHeader(short number, StoredScriptHeader& out);
void PutScriptHeader(short number, const StoredScriptHeader& header);
int16_t GetScriptFlags(short number);
void SetScriptFlags(short number, int16_t bits);
void ClearScriptFlags(short number, int16_t bits);
uint32_t GetScriptTimestamp(short number);
int32_t GetScriptSize(short number);
// The header name, a length byte and at most 31 bytes, and as a text.
void SetScriptName(short number, const unsigned char* name);
std::string GetScriptName(short number);
// kNoPage when no page could be added.
uint16_t GetNewScriptPage(short number);
// False (out zeroed) when the page has no entry in the script.
bool GetDataMapEntry(short number, uint16_t page, StoredScriptMapEntry& out);
void PutDataMapEntry(short number, uint16_t page, const StoredScriptMapEntry& entry);
void FreeDataMapEntry(short number, uint16_t page);
bool LoadScriptPage(short number, uint16_t page, unsigned char* buffer);
bool SaveScriptPage(short number, uint16_t page, const unsigned char* buffer);
void FreeScriptPage(short number, uint16_t page);
// The recorded bytes of the script, gathered along its chain (empty when
// it has none or the chain is damaged).
std::vector<unsigned char> ReadScriptBytes(short number);
// Writes the script's library when it has changed, so a finished recording
// outlives the session; false when the store could not be written.
bool SaveScript(short number);
// Releases the current library's selected script and ends the current script.
void Finalize();
} // namespace ScriptStore

} // namespace Zantiq::Orvella::Content
