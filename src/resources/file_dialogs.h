// The table of the program's file types and their extensions, and the common open and
// save dialogs that the import, export, open and save commands run. The dialog itself
// is whatever panel the user-interface layer registers (tests and scripts answer it).
#pragma once

#include "platform/classic/file_manager.h"
#include "platform/core/registered.h"
#include "platform/strings/kvo_string.h"
#include "utility/file_type_table.h"

#include <array>
#include <iterator>
#include <string>
#include <vector>

namespace Zantiq::Orvella::Resources {

// The remembered folder of a dialog, supplied by the caller.
class IFileDialogLocations {
public:
    virtual ~IFileDialogLocations() = default;
    // The folder to start in: the remembered one, else the default folder.
    virtual std::wstring get() = 0;
    // Remembers the folder the user ended in.
    virtual void set(const std::wstring& folder) = 0;
    // The name of the data source under which the folder is kept.
    virtual std::string dataSource() = 0;
};

// What an open or save dialog is set up with.
struct FileDialogRequest {
    bool save = false;
    std::wstring title;
    std::wstring fileName;
    std::wstring location;
    std::string dataSource;
    std::vector<unsigned int> types;  // offered types, each once, in order
    unsigned int defaultType = 0;     // 0 when no default type was set
};

// What the user chose: the folder (a missing trailing "/" is added), the file name and,
// for an open dialog, the file's own type when the panel knows it (0: taken from the
// name, else the default type).
struct FileDialogAnswer {
    std::wstring location;
    std::wstring fileName;
    unsigned int type = 0;
};

// The dialog panel: runs one dialog modally; true when the user confirmed.
class IFileDialogPanel {
public:
    virtual ~IFileDialogPanel() = default;
    // False: cancelled (the default, a program without panels, cancels every dialog).
    virtual bool run(const FileDialogRequest&, FileDialogAnswer&) { return false; }
};
// The panel the user-interface layer registers; tests register their own.
using FileDialogPanel = Registered<IFileDialogPanel>;

} // namespace Zantiq::Orvella::Resources

// One entry of the extension table: a type and its short and long extensions, stored
// without the full stop.
struct wp_mac_map_entry {
    unsigned long type;
    wchar_t shortExt[9];
    wchar_t longExt[77];
};

// The entries of the kinds of files that are not in the table of file types.
constexpr int kOtherFileKindCount = 60;
constexpr int kFileTypeMapCount = int(std::size(Zantiq::Orvella::Utility::kFileTypeRows)) + kOtherFileKindCount;
// The extension table, ended by a 0 type: the table of file types' rows
// first, then the other kinds.
extern const std::array<wp_mac_map_entry, kFileTypeMapCount + 1> wp_mac_map;

// Sets type from the name's extension (short or long, ignoring case). False, type
// unchanged, when type already holds a type of the table or nothing matches.
bool GetFileTypeFromExt(const TKvoStringUTF8& name, unsigned int& type);
// The same for the file-name part of a reference's path.
bool GetFileTypeFromExt(const FSRef& file, unsigned int& type);
// The extension of the first entry of type (long or short form, as stored), or empty.
TKvoStringUTF8 GetExtFromFileType(const unsigned int& type, bool longForm);

// Runs the open dialog; on confirmation path is the chosen file and type its type.
bool POpenFileDialogEx(TKvoStringUTF8& path, unsigned int& type, const TKvoStringUTF8& title,
                       int typeCount, const unsigned int* types,
                       Zantiq::Orvella::Resources::IFileDialogLocations& locations);
// Runs the save dialog; on confirmation path is the full path to save to.
bool PSaveFileDialogEx(TKvoStringUTF8& path, const TKvoStringUTF8& title,
                       const TKvoStringUTF8& fileName, int typeCount, const unsigned int* types,
                       Zantiq::Orvella::Resources::IFileDialogLocations& locations);
