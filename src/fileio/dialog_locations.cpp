/*
 * Keeps a remembered folder for each kind of file dialog in a record stored under a fixed prefix
 * and the kind's key. FileLocation makes one object per kind when it is first asked for, and the
 * constructor registers the default record; get and set then each open a short-lived source on the
 * same name to read or change its "path". The folder finders are shared by all kinds and consulted
 * only in that constructor, so one registered later has no effect on kinds already made.
 */
#include "fileio/dialog_locations.h"

#include <array>
#include <cstdlib>
#include <map>
#include <mutex>

#include "databinding/data_source.h"
#include "platform/prefvalues/qzv_pref_locations.h"
#include "platform/strings/kvo_string_bytes.h"

namespace Zantiq::Orvella::FileIO {

namespace {

using Record = std::map<TKvoStringUTF8, TKvoStringUTF8>;
using RecordSource = Zantiq::Orvella::DataBinding::DataSource<Record>;

// Part of every stored record's name: with another prefix, folders remembered earlier would no
// longer be found.
constexpr const char* kPrefix = "Orvella/FileIO/IOLocations/";

// An unset or relative HOME gives an empty folder. Whether the folder exists is not checked.
std::string homeFolder(bool pictures) {
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home != '/') return {};
    return std::string(home) + (pictures ? "/Pictures" : "/Documents");
}

// The registered folder lookups of the shell.
struct FolderFinders {
    DefaultFolderFinder defaults = homeFolder;
    std::function<std::string()> support = [] { return std::string(); };
};

// Created on first use, so a finder can be registered even during static initialisation.
FolderFinders& finders() {
    static FolderFinders f;
    return f;
}

struct Known {
    const char* key;
    const char* guid_end; // the last three characters of the GUID
    FileDialogLocation::Start start;
};

using S = FileDialogLocation::Start;
// Indexed by the DialogLocation value, so the rows must stand in the enumeration's order. The key
// goes into the stored name, and an empty GUID ending selects the separate GUID in FileLocation.
constexpr std::array<Known, size_t(DialogLocation::Count)> kKnown = {{
    {"SketchbookSaveAs", "101", S::Documents},  {"SketchbookOpen", "102", S::Documents},
    {"FileSaveAs", "103", S::Pictures},         {"FileOpen", "104", S::Documents},
    {"Movies", "105", S::Documents},            {"ImageHose", "106", S::Documents},
    {"Friskets", "107", S::Documents},          {"Sessions", "108", S::Documents},
    {"Weavings", "109", S::Documents},          {"Gradations", "110", S::Documents},
    {"Lightings", "111", S::Documents},         {"BrushLibrary", "112", S::Documents},
    {"ColorMixerPad", "113", S::Documents},     {"CustomPalettes", "114", S::Documents},
    {"BrushLooks", "115", S::Documents},        {"Nozzles", "116", S::Documents},
    {"ImagePortfolio", "117", S::Documents},    {"Papers", "118", S::Documents},
    {"Patterns", "119", S::Documents},          {"KeySets", "120", S::Documents},
    {"WorkspaceArchives", "121", S::Documents}, {"Orvella", "122", S::Documents},
    {"Libraries", "123", S::Documents},         {"ColorMixerColors", "124", S::Documents},
    {"ImageSlicer", "125", S::Documents},       {"LibraryItemCustomIcon", "126", S::Pictures},
    {"CustomPaletteIcons", "127", S::Pictures}, {"FlowMaps", "128", S::Documents},
    {"CloneSources", "129", S::Pictures},       {"ReferenceImages", "12A", S::Pictures},
    {"SupportFolder", "", S::SupportFolder},
}};

} // namespace

// An empty finder brings back homeFolder, so the stored function can be called without a test.
void RegisterDefaultFolderFinder(DefaultFolderFinder finder) {
    finders().defaults = finder ? std::move(finder) : DefaultFolderFinder(homeFolder);
}

void RegisterSupportFolder(std::function<std::string()> finder) {
    finders().support = finder ? std::move(finder) : [] { return std::string(); };
}

FileDialogLocation::FileDialogLocation(const std::string& key, const std::string& guid, Start start)
    : mName(kPrefix + key), mFixed(start == Start::SupportFolder) {
    // The finder runs even when a stored record will replace the defaults, as they must be
    // complete before registering.
    const std::string folder = start == Start::SupportFolder ? finders().support()
                                                            : finders().defaults(start == Start::Pictures);
    Record defaults;
    defaults[Platform::KvoStringFromUtf8("clean")] = Platform::KvoStringFromUtf8("true");
    defaults[Platform::KvoStringFromUtf8("guid")] = Platform::KvoStringFromUtf8(guid);
    defaults[Platform::KvoStringFromUtf8("path")] = Platform::KvoStringFromUtf8(folder);
    // set changes "path" alone, so this entry goes on holding the folder the record started from.
    if (!mFixed) defaults[Platform::KvoStringFromUtf8("initial_loc")] = Platform::KvoStringFromUtf8(folder);
    // Registering reads a stored record of the name, which wins whole;
    // going away writes the record back.
    RecordSource source(mName, defaults, true);
}

std::wstring FileDialogLocation::get() {
    RecordSource source(mName, Record{}, true);
    const Record& record = source.getValue();
    const auto path = record.find(Platform::KvoStringFromUtf8("path"));
    // A record without a path gives an empty folder.
    return path == record.end() ? std::wstring() : std::wstring(path->second);
}

void FileDialogLocation::set(const std::wstring& folder) {
    if (mFixed) return;
    RecordSource source(mName, Record{}, true);
    // The whole record is copied and handed back, so that the GUID and the other entries survive a
    // change of path.
    Record record = source.getValue();
    record[Platform::KvoStringFromUtf8("path")] = TKvoStringUTF8(folder);
    source.setValue(record, nullptr);
}

Zantiq::Orvella::Resources::IFileDialogLocations* FileLocation(DialogLocation kind) {
    static std::array<std::unique_ptr<FileDialogLocation>, size_t(DialogLocation::Count)> made;
    static std::mutex guard;
    // Held through the check and the making, so two threads asking for a kind at once share one
    // object. The constructor calls a finder under this lock, so a finder must not call
    // FileLocation: the mutex is not recursive.
    const std::lock_guard<std::mutex> lock(guard);
    const size_t i = size_t(kind);
    // A negative kind becomes a huge size_t, so this one test covers both ends.
    if (i >= made.size()) return nullptr;
    if (!made[i]) {
        const Known& k = kKnown[i];
        // FileOpen's "104" completes the last group as B7ABCD7E9104.
        const std::string guid = *k.guid_end ? std::string("{7959682E-6135-4740-B899-B7ABCD7E9") + k.guid_end + "}"
                                             : std::string("{1F414619-032B-4161-9D46-451EC7D70A0D}");
        made[i] = std::make_unique<FileDialogLocation>(k.key, guid, k.start);
    }
    // The static array keeps ownership, so callers must not delete the result; it stays the same
    // object on later calls.
    return made[i].get();
}

} // namespace Zantiq::Orvella::FileIO
