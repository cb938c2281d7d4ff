// Script library files of earlier releases turned into script libraries of
// items: the paged big-endian file of 64 KB pages with its header block, and
// the single-file store of this program's own earlier builds (the empty
// library image followed by a section of scripts). The file is only read;
// every table, reference and page is checked against the file before use.
#pragma once

#include "content/types/script_item.h"

#include <climits>
#include <cstdint>
#include <fstream>
#include <ios>
#include <string>
#include <vector>

class TKvoStringUTF8;

namespace Zantiq::Orvella::Content {

// The first 30 bytes of a paged script file, in host order once read.
#pragma pack(push, 2)
struct dsf_file_header {
    int16_t script_count;    // slots in use (n)
    int16_t slot_count;      // header slots (S)
    int16_t map_entry_count; // data map entries (M)
    int16_t header_pages;    // pages of the header block (P)
    int16_t file_pages;      // page numbers lie below it
    int32_t headers_offset;  // the S slots of 52 bytes
    int32_t map_offset;      // the M entries of 4 bytes
    int32_t tail_offset;     // P x 65536 - 8192
    int32_t spare_1;
    int32_t spare_2;
};
#pragma pack(pop)
static_assert(sizeof(dsf_file_header) == 30);

// One script of an earlier own-format file: where its bytes lie.
struct OwnFormatScript {
    bool used = false;
    unsigned char name[32] = {};
    uint32_t flags = 0;
    uint32_t timestamp = 0;
    uint32_t length = 0;
    uint64_t offset = 0; // of its first byte in the file
};

// An open earlier script file. For a paged file: the header block in
// memory with the file header, every slot and every map entry in host order.
struct scr_file {
    std::ifstream stream;
    std::wstring path;
    uint64_t fileSize = 0;
    bool ownFormat = false;
    // The paged file.
    std::vector<unsigned char> block;
    dsf_file_header header{};
    // Pages still to be handed out by this file's scripts: at most one per
    // page of the file, so that what a damaged file's scripts hold never
    // grows past the file itself.
    uint64_t pageBudget = 0;
    // Per map entry the last chain walk that passed it (loop detection).
    std::vector<int> visitedBy;
    int walks = 0;
    // The own-format file.
    std::vector<OwnFormatScript> ownScripts;
};

constexpr uint32_t kLegacyPageSize = 65536;
constexpr uint32_t kLegacyThumbnailSize = 16392;
// The largest script file taken: a paged file's page numbers are signed
// 16-bit (its pages end below 32767 x 64 KB) and its thumbnails lie at signed
// 32-bit offsets, so no earlier release wrote a larger one; the earlier
// builds' own store is held to the same size. A larger file is refused unread.
constexpr uint64_t kLargestScriptFile = uint64_t(INT32_MAX) + kLegacyThumbnailSize;
// The own-format file: the empty library image and the scripts section.
constexpr uint32_t kOwnImageSize = 65536;

class LegacyScriptConverter {
public:
    // Works on the open file, which stays the caller's.
    explicit LegacyScriptConverter(scr_file* file);
    // Opens the file at path for reading and owns it.
    explicit LegacyScriptConverter(const std::wstring& path);
    ~LegacyScriptConverter();
    LegacyScriptConverter(const LegacyScriptConverter&) = delete;
    LegacyScriptConverter& operator=(const LegacyScriptConverter&) = delete;

    bool IsOpen() const { return mFile != nullptr; }

    // Converts the file at path into a new script library of that name;
    // true when at least one script was converted and the user did not cancel.
    static bool Convert(const std::wstring& path, const std::wstring& libraryName);
    // Names the new library after the file (its name without folder and
    // extension, numbered "-1", "-2" while that name is taken), then converts.
    static bool Convertv11Scripts(const TKvoStringUTF8& path, TKvoStringUTF8& libraryName);
    // The name Convertv11Scripts gives the library of the file at path.
    static std::wstring FreeLibraryName(const std::wstring& path);
    // Converts the open file into a new library in the script libraries'
    // write folder, every used script saved into "Converted.script" in one
    // transaction. A cancel or a failure stores nothing and answers false;
    // what the scripts' damage left out is told in one alert at the end.
    bool Convert(const std::wstring& libraryName);
    // Convert into the library folder libraryName inside baseFolder.
    bool ConvertInto(const std::wstring& baseFolder, const std::wstring& libraryName);
    // Convert, then opens the new library and makes it current with its
    // item selected.
    bool ConvertAndLoad(const std::wstring& libraryName);
    // The application's own default script file of the paged format.
    static bool ConvertDefaultScripts();
    // At start-up: the earlier builds' default script library file, when it
    // exists, becomes a new script library, opened in the collection, and is
    // renamed "<name>.converted" so it converts once. The library is made
    // whole in "<name>.converting" beside the file and only then moved among
    // the libraries, so a start that is ended part-way leaves no library; the
    // next start removes what it left and converts again. Its progress shows
    // although start-up shows no other. False when there was nothing to
    // convert or it could not be converted (the file then stays, as does a
    // damaged or oversized one, refused with its reason).
    static bool ConvertEarlierDefaultLibrary();
    // The earlier builds' default file: $XDG_DATA_HOME/Orvella/Scripts/
    // Orvella Scripts (or under ~/.local/share); empty when neither is set.
    static std::wstring EarlierDefaultLibraryPath();

    // The script of slot index - 1 (index from 1) as a new item added to the
    // library without selection; null when there is none.
    Script* GetScript(int index, ScriptItemLibrary& library);
    // The number of used slots among the first n.
    int16_t GetCount() const;
    // The number of slots a conversion looks at (n).
    int16_t GetSlotCount() const;
    // Whether slot index - 1 holds a script.
    bool IsUsed(int index) const;
    static int GetIcon(void* /*buffer*/, Script* /*script*/) { return 0; }
    // Read and write for kinds 3 and 4, read only otherwise; binary.
    static std::ios::openmode GetFileStreamMode(int16_t kind);

private:
    // The script of slot index - 1 as a new item of no library; null when
    // there is none.
    Script* MakeScript(int index);
    Script* MakeOwnFormatScript(int index);
    // A script's damage: alerted at once, or during Convert gathered for
    // its one alert (each numbered error shown once), so that a file of
    // many damaged scripts does not stop the user at every one.
    void Damage(const std::string& what);
    void ScriptingError(int number);

    scr_file* mFile = nullptr;
    bool mOwned = false;
    bool mGathering = false;
    std::vector<std::string> mDamage;
    std::vector<int> mErrorsShown;
};

// ---- file primitives ----

// Opens and checks a script file of either format; null when it cannot be
// opened (no message) or is refused (the reason shown).
scr_file* open_script_file(const std::wstring& path, int16_t kind);
// The checks of the paged file's header against its header block.
bool consistency_check(scr_file* file);
void close_script_file(scr_file* file);
// Slot `slot` of a paged file, in host order; false outside the table.
bool get_script_header(scr_file* file, int slot, StoredScriptHeader& header);
// The slot's name, its length byte read as at most 31.
bool get_script_name(scr_file* file, int slot, unsigned char name[32]);
// The entry at that reference; false when the reference lies outside the
// data map table.
bool get_data_map_entry(scr_file* file, int32_t reference, StoredScriptMapEntry& entry);
// The 65536 bytes of file page `page`; false, the buffer all zero, when the
// page lies at or past file_pages or past the end of the file.
bool load_script_page(scr_file* file, int32_t page, unsigned char* buffer);
// The slot's thumbnail block (16392 bytes) converted to host order; false
// when the slot has none or it cannot be read.
bool load_script_thumbnail(scr_file* file, int slot, std::vector<unsigned char>& buffer);
int16_t get_number_scripts(scr_file* file);

void swap_script_file_header(dsf_file_header& header);
void swap_script_header(StoredScriptHeader& header);
void swap_all_script_headers(scr_file* file);
void swap_data_map_entry(StoredScriptMapEntry& entry);
void swap_all_data_map_entries(scr_file* file);
// The Rect and the 4096 pixel words of a thumbnail block.
void swap_thumbnail(unsigned char* block);

} // namespace Zantiq::Orvella::Content
