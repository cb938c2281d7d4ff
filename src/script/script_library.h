// The script store behind library sessions: per script a header and a chain
// of 65,536-byte pages, kept in memory and saved as one script library file.
// Files are written through a temporary file and a rename; a file that is not
// a script library is refused and left as it is.
#pragma once

#include "platform/classic/mac_types.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Zantiq::Orvella::Content {

struct dsf_script_header {
    unsigned char name[32] = {}; // length-prefixed, at most 31 characters
    uint16_t first_entry = 0;
    uint16_t last_entry = 0;
    int32_t length = 0;
    uint32_t flags = 0;     // 1: background recording; 256: being written
    uint32_t timestamp = 0; // seconds since 1904
};

struct dsf_data_map_entry {
    uint16_t next = 0; // following entry, 0 for none
    uint16_t page = 0; // storage number of the page's bytes
};

class ScriptLibrary {
public:
    static constexpr int kMaxScripts = 32767;
    static constexpr int kMaxEntries = 65535;

    ScriptLibrary();
    ~ScriptLibrary();
    ScriptLibrary(const ScriptLibrary&) = delete;
    ScriptLibrary& operator=(const ScriptLibrary&) = delete;

    // The current library (the caller keeps ownership); null when none.
    static ScriptLibrary* Current();
    static void SetCurrent(ScriptLibrary* library);

    // Reads a library file. Null with a reason in `error` when the file
    // cannot be read or is not a script library; the file is not changed.
    static std::unique_ptr<ScriptLibrary> Open(const std::string& path, std::string* error = nullptr);
    // The same over a file image held in memory.
    static std::unique_ptr<ScriptLibrary> FromImage(const unsigned char* data, size_t size,
                                                    std::string* error = nullptr);
    // Writes the library to its path (or the given one) through a temporary
    // file; false with the old file kept when that fails.
    bool Save(const std::string& path = std::string());
    const std::string& Path() const { return m_path; }
    // The file image of this library, as Save writes it.
    std::string Serialize() const;

    short GetNumberScripts() const;
    // Script numbers in use, in ascending order.
    std::vector<short> ScriptNumbers() const;
    bool HasScript(short number) const;

    // A new empty script: number, or -1 when the store is full.
    short MakeNewScriptHeader();
    bool GetScriptHeader(short number, dsf_script_header& header) const;
    void PutScriptHeader(short number, const dsf_script_header& header);
    uint32_t GetScriptFlags(short number) const;
    void SetScriptFlags(short number, uint32_t bits);
    void ClearScriptFlags(short number, uint32_t bits);
    uint32_t GetScriptTimestamp(short number) const;
    void SetScriptName(short number, const unsigned char* name);
    int32_t GetScriptSize(short number) const;
    void DeleteScript(short number);
    // First script with a non-zero time stamp whose name equals `name` byte for byte.
    short LookupNamedScript(const unsigned char* name) const;

    // Appends a page to the script's chain; its number serves as both the
    // data-map entry and the page number. 0 when no page can be had.
    uint16_t GetNewScriptPage(short number);
    bool GetDataMapEntry(uint16_t entry, dsf_data_map_entry& out) const;
    void PutDataMapEntry(uint16_t entry, const dsf_data_map_entry& value);
    void FreeDataMapEntry(uint16_t entry);
    void FreeScriptPage(uint16_t page);
    void LoadScriptPage(uint16_t page, Handle buffer) const;
    void SaveScriptPage(uint16_t page, Handle buffer);

    // The selected script: -1 when none is selected.
    short GetSelected() const { return m_selected; }
    void SetSelected(short number) { m_selected = number; }
    // The script's name as a text (empty when it has none).
    std::string GetDisplayName(short number) const;

    // The whole session of a script, gathered from its pages.
    std::vector<unsigned char> ReadScriptBytes(short number) const;
    // The bytes the pages keep in memory: what the scripts hold, less the
    // zeros at the end of each page.
    size_t HeldBytes() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m;
    std::string m_path;
    short m_selected = -1;
};

} // namespace Zantiq::Orvella::Content

// The default place of the user's script library:
// $XDG_DATA_HOME/Orvella/Scripts/Orvella Scripts (or under ~/.local/share).
std::string default_script_library_path();
// Writes the empty script library file (one zero-filled 65,536-byte image
// with its fixed header fields and cells). False when it cannot be written.
bool create_script_file(const std::string& path);
