/*
 * Exports a custom palette either as a single palette file or as a package that also carries the
 * brushes, patterns, papers and flow maps its buttons use. The package route first records what
 * each button needs, then copies that content into a working folder, writes a filtered copy of the
 * palette beside it and compresses the folder. Two lists run parallel to the palette's buttons,
 * the export flags and the item records, and the steps pass their results on through them, so the
 * order of steps in writeBox matters. Exporting brushes changes the application's current brush,
 * which is put back afterwards. The working folder is shared by path, and is wiped before and
 * after a package is built.
 */
#include "workspace/palette_export.h"

#include "brushlib/brush_category_library.h"
#include "brushlib/brush_library_state.h"
#include "brushlib/brush_paths.h"
#include "brushlib/brush_variant_library.h"
#include "brushlib/current_variant.h"
#include "brushlib/variant_files.h"
#include "brushlib/variant_tokens.h"
#include "content/db_library_item.h"
#include "content/library_collection.h"
#include "content/library_item.h"
#include "content/types/typed_libraries.h"
#include "fileio/dialog_locations.h"
#include "platform/services/app_services.h"
#include "platform/strings/string_conversions.h"
#include "resources/file_dialogs.h"
#include "resources/string_lists.h"
#include "utility/fileutils.h"
#include "workspace/custom_palettes.h"
#include "platform/strings/string_table.h"
#include "workspace/workspace_host.h"
#include "platform/file/compression.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace Zantiq::Orvella::Workspace {

using Commands::CCmdMenuCmd;
using Commands::CCmdSetBrush;
using Commands::CCustomPalLibCommand;
using Content::Library;
using CustomPalUtilities::LibraryType;

namespace CustomPalUtilities {

namespace {
// Returned by reference because tempPath fills it on first use and setTempPath overwrites it. An
// empty string means that no folder has been settled yet.
std::string& TempFolder() {
    static std::string folder;
    return folder;
}
} // namespace

// The default is worked out once and kept, so a later change of product name has no effect on it.
// The result ends in '/' because callers append names to it directly.
const std::string& tempPath() {
    std::string& folder = TempFolder();
    if (folder.empty()) {
        const char* base = Utility::GetTempFolderPath().GetUTF8();
        std::string product = "Orvella";
        if (Framework::ICombinedServices* services = _AppServices()) {
            const std::string named = w_to_utf8(services->getSimpleProductName());
            if (!named.empty()) product = named;
        }
        // The system folder is used as it is given, without adding a separator; the fallback
        // "/tmp/" brings its own.
        folder = std::string(base && *base ? base : "/tmp/") + product + " Custom Palette/";
    }
    return folder;
}

// Adds the closing '/' that tempPath's callers rely on: "/work" becomes "/work/", while "/work/"
// stays. An empty folder is stored as empty, which makes the next tempPath call work out the
// default again.
void setTempPath(const std::string& folder) {
    TempFolder() = folder.empty() || folder.back() == '/' ? folder : folder + "/";
}

// Only the stem of the package path counts, not its directory. For "/out/Warm.box" the folder is
// tempPath() followed by "Warm.", kBoxExtension, "/", the folder name and "/". The package's stem
// may differ from the palette's name, since the user picks the file name in the dialog.
std::string itemFolderPath(const std::string& packagePath, const std::string& folderName) {
    return tempPath() + fs::path(packagePath).stem().string() + "." + kBoxExtension + "/" + folderName + "/";
}

namespace {
// Directory iteration has no promised order, so the entries are sorted to give the same result on
// each run. A missing folder gives an empty list.
std::vector<fs::path> SortedEntries(const std::string& folder) {
    std::vector<fs::path> entries;
    std::error_code error;
    if (folder.empty() || !fs::is_directory(folder, error)) return entries;
    // The error_code forms keep a filesystem error from throwing. A failure midway ends the walk,
    // and the entries read up to then are still returned.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        entries.push_back(it->path());
    std::sort(entries.begin(), entries.end());
    return entries;
}
} // namespace

// Takes the first entry in sorted order, whether file or folder, and returns an empty string when
// there is none.
std::string itemName(const std::string& packagePath, const std::string& folderName, bool withoutExtension) {
    const std::vector<fs::path> entries = SortedEntries(itemFolderPath(packagePath, folderName));
    if (entries.empty()) return std::string();
    return withoutExtension ? entries.front().stem().string() : entries.front().filename().string();
}

// Looks at one level only. Subfolders and symbolic links do not count, because symlink_status does
// not follow links, so a folder holding nothing else is reported as having no content. An empty
// path returns before the list is cleared; otherwise the old contents of files are dropped.
bool loadFolderContent(const std::string& folderPath, std::vector<std::string>& files) {
    if (folderPath.empty()) return false;
    files.clear();
    std::error_code error;
    for (const fs::path& entry : SortedEntries(folderPath))
        if (fs::is_regular_file(fs::symlink_status(entry, error))) files.push_back(entry.string());
    return !files.empty();
}

// Looks the key up in the "Custom Palettes" table and uses the fallback when the entry is missing
// or empty. Each mark is replaced wherever it occurs, and the search resumes behind the inserted
// value: a path that itself contains "{1}" would otherwise be replaced without end.
std::wstring Text(const wchar_t* key, const wchar_t* fallback, const std::wstring& first,
                  const std::wstring& second) {
    bool found = false;
    std::wstring text = Platform::String::Table::instance()->getString(L"Custom Palettes", key, found);
    if (!found || text.empty()) text = fallback;
    for (const auto& [mark, value] : {std::pair{std::wstring(L"{1}"), first}, std::pair{std::wstring(L"{2}"), second}})
        for (size_t at = text.find(mark); at != std::wstring::npos; at = text.find(mark, at + value.size()))
            text.replace(at, mark.size(), value);
    return text;
}

// Reads entry index of string list 50; a missing, unreadable or empty entry gives the fallback.
std::wstring IndexText(short index, const wchar_t* fallback) {
    TKvoStringUTF8 text;
    if (IndexStringExists(50, index) && GetIndexString(text, 50, index) && !text.IsEmpty()) return std::wstring(text);
    return fallback;
}

void Report(const std::wstring& problem) { Workspace::WorkspaceHost::get().reportFailure(problem); }

// Turns a title into one usable path component. Separators, colons and control characters become
// '_', then leading dots and spaces and trailing spaces are cut: "../A:B " turns into ".._A_B "
// and then "_A_B". A title of which nothing remains, such as ". .", gives "Palette", so folder and
// file names built from the result are not blank.
std::string safeName(const std::wstring& title) {
    std::wstring kept;
    for (wchar_t c : title) kept += (c == L'/' || c == L'\\' || c == L':' || c < 0x20) ? L'_' : c;
    while (!kept.empty() && (kept.front() == L'.' || kept.front() == L' ')) kept.erase(kept.begin());
    while (!kept.empty() && kept.back() == L' ') kept.pop_back();
    return kept.empty() ? std::string("Palette") : w_to_utf8(kept);
}

} // namespace CustomPalUtilities

namespace CPU = CustomPalUtilities;

namespace {

constexpr unsigned int kPackageType = FourCC("ZPAL");
constexpr unsigned int kPaletteFileType = FourCC("PALF");
constexpr unsigned int kCreator = FourCC("QXRV");

// Null for a negative position or one past the end. The sign is tested before the cast, as a
// negative int would become a huge size_t.
CustomPalette* PaletteAt(int position) {
    const auto& all = CustomPalettes::instance().palettes();
    return position >= 0 && size_t(position) < all.size() ? all[size_t(position)].get() : nullptr;
}

void RemoveAll(const std::string& folder) {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

// The working folder goes whatever way the export ends.
struct WorkingFolder {
    // Clearing at the start matters as much as at the end: the whole folder is compressed, so
    // files left by an interrupted export would end up in the new package.
    WorkingFolder() { RemoveAll(CPU::tempPath()); }
    ~WorkingFolder() { RemoveAll(CPU::tempPath()); }
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;
};

Library* LibraryOfKey(Content::LibraryCollection& collection, const std::string& key) {
    return collection.GetLibraryByKey(utf8_to_w(key));
}

// The name serves both as the library's key and as the name it is created under in the folder.
template <class T> std::unique_ptr<Library> MakeExportLibrary(const std::string& folder, const std::string& name) {
    auto library = std::make_unique<T>();
    library->SetKey(utf8_to_w(name));
    (void)library->Create(utf8_to_w(folder), utf8_to_w(name));
    return library;
}

// Every file and folder of the working folder gets one fixed time, so the
// same palette packs to the same bytes whenever it is exported.
void StampTimes(const std::string& folder) {
    // from_sys converts the instant to the file clock, whose epoch need not be that of the system
    // clock.
    const auto fixed = fs::file_time_type::clock::from_sys(std::chrono::sys_seconds{std::chrono::seconds{946684800}});
    std::error_code error;
    std::vector<fs::path> entries;
    // Paths are gathered before any time is set. The walk yields a folder ahead of its contents,
    // and that is what makes the reversed list run from the deepest entries upwards.
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        entries.push_back(it->path());
    // The deepest first: a folder's time is set after its contents changed.
    for (auto at = entries.rbegin(); at != entries.rend(); ++at) fs::last_write_time(*at, fixed, error);
}

// False covers both a cancelled dialog and an empty path. The callers then stop without a message,
// since nothing has gone wrong.
bool Dialog(std::string& path, unsigned int type, const std::wstring& title, const std::wstring& fileName) {
    TKvoStringUTF8 chosen, titleText, nameText;
    titleText.FromUTF8(w_to_utf8(title).c_str());
    nameText.FromUTF8(w_to_utf8(fileName).c_str());
    const unsigned int types[] = {type};
    if (!PSaveFileDialogEx(chosen, titleText, nameText, 1, types,
                           *FileIO::FileLocation(FileIO::DialogLocation::CustomPalettes)))
        return false;
    path = chosen.GetUTF8() ? chosen.GetUTF8() : "";
    return !path.empty();
}

} // namespace

// The count must equal the number of palettes in the model when writeBox runs: removeBrokenItems
// compares the two and refuses to prepare a copy when they differ.
CustomPalExport::CustomPalExport(int count) : paletteCount(count) {}
CustomPalExport::~CustomPalExport() = default;

// False with problem left unset means there was no palette at that position; a failed write fills
// problem. exportPal uses this difference to decide whether to report.
bool CustomPalExport::writePal(int position, const std::string& path, std::wstring& problem) {
    CustomPalette* palette = PaletteAt(position);
    if (palette == nullptr) return false;
    CustomPalettes::SaveCustomPalettes(utf8_to_w(path), {palette});
    std::error_code error;
    // The save call gives no result here, so success is judged by a regular file standing at the
    // path.
    if (!fs::is_regular_file(path, error)) {
        problem = CPU::Text(L"PaletteNotWritten", L"The palette could not be written to \"{1}\".",
                                      utf8_to_w(path));
        return false;
    }
    (void)Utility::SetCreatorAndFiletype(TKvoStringUTF8(utf8_to_w(path)), kCreator,
                                         kPaletteFileType);
    return true;
}

void CustomPalExport::exportPal(int position) {
    CustomPalette* palette = PaletteAt(position);
    if (palette == nullptr) return;
    std::string path;
    if (!Dialog(path, kPaletteFileType, CPU::IndexText(3, L"Export the custom palette as:"),
                utf8_to_w(CPU::safeName(palette->title)) + L".pal"))
        return;
    std::wstring problem;
    if (!writePal(position, path, problem) && !problem.empty()) CPU::Report(problem);
}

// The content check comes before the dialog, so the user is not asked for a file name when the
// palette has nothing to export. writeBox repeats it because it can be called by itself.
void CustomPalExport::exportBox(int position) {
    CustomPalette* palette = PaletteAt(position);
    if (palette == nullptr || !loadCustomPalData(*palette)) return;
    std::string path;
    if (!Dialog(path, kPackageType, CPU::IndexText(3, L"Export the custom palette as:"),
                utf8_to_w(CPU::safeName(palette->title)) + L".box"))
        return;
    std::wstring problem;
    if (!writeBox(position, path, problem) && !problem.empty()) CPU::Report(problem);
}

// Builds the package tree and packs it. Content is copied first, because only then is it known
// which buttons can stay; the palette copy is filtered next, empty folders go after that, and the
// times are set last before compression. Like writePal, it leaves problem unset when there is
// nothing to export.
bool CustomPalExport::writeBox(int position, const std::string& packagePath, std::wstring& problem) {
    CustomPalette* palette = PaletteAt(position);
    if (palette == nullptr || !loadCustomPalData(*palette)) return false;
    // Has to precede createExportLibraries, since its constructor deletes the folder in which
    // those libraries are made. From here on, each return also removes the folder.
    WorkingFolder working;
    const std::string name = CPU::safeName(palette->title);
    createExportLibraries(packagePath, name);
    brushExportFolder = CPU::itemFolderPath(packagePath, CPU::kBrushFolder) + name + "/";
    std::error_code error;
    fs::create_directories(brushExportFolder, error);
    if (error) {
        problem = CPU::Text(L"WorkingFolderNotMade", L"The working folder \"{1}\" could not be made.",
                                      utf8_to_w(brushExportFolder));
        return false;
    }
    // Clears the flags of buttons whose content could not be copied. removeBrokenItems reads these
    // flags, so it must come later.
    if (!exportLibraries()) {
        problem = CPU::Text(L"NothingExported",
                                      L"Nothing of the palette \"{1}\" could be exported: its content was not found.",
                                      palette->title);
        return false;
    }
    const std::string paletteFolder = CPU::itemFolderPath(packagePath, CPU::kCustomPalFolder);
    fs::create_directories(paletteFolder, error);
    // A folder that could not be made and a copy that could not be prepared both end as null, and
    // share one message.
    CustomPalette* copy = error ? nullptr : removeBrokenItems(*palette, name);
    if (copy == nullptr) {
        problem = CPU::Text(L"PaletteCopyFailed", L"The palette \"{1}\" could not be prepared for export.",
                                      palette->title);
        return false;
    }
    // The copy exists in the model only to be filtered and saved. It is deleted straight after, so
    // the user's list of palettes is as it was before.
    CustomPalettes::SaveCustomPalettes(utf8_to_w(paletteFolder + name + CPU::kDotPalExt), {copy});
    CustomPalettes::instance().DeleteCustomPalette(copy);
    removeEmptyFolders(packagePath);
    // Removing folders alters the time of their parent, so stamping has to follow
    // removeEmptyFolders, and nothing may be written between it and compression.
    StampTimes(CPU::tempPath());
    std::string why;
    TKvoStringUTF8 source, destination;
    source.FromUTF8(CPU::tempPath().c_str());
    destination.FromUTF8(packagePath.c_str());
    // Zero means success; otherwise the reason received in why fills the "{2}" of the message.
    if (Compression::Compress(source, destination, nullptr, &why) != 0) {
        problem = CPU::Text(L"PackageNotWritten", L"The package \"{1}\" could not be written: {2}.",
                                      utf8_to_w(packagePath), utf8_to_w(why));
        return false;
    }
    (void)Utility::SetCreatorAndFiletype(destination, kCreator, kPackageType);
    return true;
}

// Rebuilds both lists with one entry per button, in button order. Buttons that are not kept still
// hold their place, because later steps match flag, record and button by index alone.
bool CustomPalExport::loadCustomPalData(const CustomPalette& palette) {
    exportFlags.clear();
    exportItems.assign(palette.items.size(), ExportItemData{});
    CustomPalettes& model = CustomPalettes::instance();
    for (size_t i = 0; i < palette.items.size(); ++i) {
        CustomPalettes::CustomItem* item = model.item(palette.items[i]);
        Commands::CCustomPalCommand* command = item ? item->command() : nullptr;
        bool keep = false;
        ExportItemData record;
        bool library = true;
        // The same record is read differently by kind. For a brush, itemName finds the variant and
        // itemKey is the category holding it; for the other library items, itemKey finds the item
        // itself.
        if (auto* brush = dynamic_cast<CCmdSetBrush*>(command))
            record = {brush->getVariant(), brush->GetKey(), brush->getLibraryKey()};
        else if (auto* other = dynamic_cast<CCustomPalLibCommand*>(command))
            record = {other->getCaption(), other->GetKey(), other->getLibraryKey()};
        else
            library = false;
        if (library) {
            // All three parts are needed to find the content again, so a record lacking one is not
            // kept and its place stays blank.
            const bool complete = !record.itemName.empty() && !record.itemKey.empty() && !record.libraryKey.empty();
            const bool repeated =
                std::find(exportItems.begin(), exportItems.begin() + long(i), record) != exportItems.begin() + long(i);
            // Only the first of several equal records is kept. Buttons with content A, B, A give
            // the flags true, true, false, so A is exported once and the third button is dropped
            // from the exported copy.
            keep = complete && !repeated;
            if (keep) exportItems[i] = record;
        } else {
            // A command that refers to no library content is kept with a blank record, which
            // defineExportLibrary recognises later. A button without a command is dropped.
            keep = command != nullptr;
        }
        exportFlags.push_back(keep);
    }
    return isAtLeastOneExported();
}

bool CustomPalExport::isAtLeastOneExported() const {
    return std::find(exportFlags.begin(), exportFlags.end(), true) != exportFlags.end();
}

// Finds the library that holds the item and leaves it in sourceLibrary for the export method
// called next; the return value tells which method that is. Patterns, papers and flow maps are
// tried by library key first, and brushes last because finding one may switch the current brush
// library.
LibraryType CustomPalExport::defineExportLibrary(size_t index) {
    const ExportItemData& record = exportItems[index];
    sourceLibrary = nullptr;
    // A blank record belongs to a command without library content, so there is nothing to look
    // for.
    if (record.itemKey.empty() && record.libraryKey.empty()) return LibraryType::kNothing;
    if ((sourceLibrary = LibraryOfKey(Content::PatternLibrary::Collection(), record.libraryKey)))
        return LibraryType::kPattern;
    if ((sourceLibrary = LibraryOfKey(Content::PaperLibrary::Collection(), record.libraryKey)))
        return LibraryType::kPaper;
    if ((sourceLibrary = LibraryOfKey(Content::FlowMapLibrary::Collection(), record.libraryKey)))
        return LibraryType::kFlowMap;
    BrushLib::BrushLibraryState& state = BrushLib::State();
    // When the brush's library is already current, its category is looked up directly and no
    // switch is needed.
    BrushLib::BrushCategoryLibrary* current = BrushLib::BrushCategoryLibrary::Current(state);
    if (current && w_to_utf8(current->GetKey()) == record.libraryKey)
        sourceLibrary = LibraryOfKey(state.variants, record.itemKey);
    if (sourceLibrary == nullptr) {
        // Addressing the variant changes what state.variants holds, hence the second lookup after
        // it succeeds. The result also decides how exportLibraries returns to the user's brush.
        brushLibrarySwitched = BrushLib::address_variant(
            utf8_to_w(record.libraryKey), utf8_to_w(record.itemKey), utf8_to_w(record.itemName), false);
        if (brushLibrarySwitched) sourceLibrary = LibraryOfKey(state.variants, record.itemKey);
    }
    return sourceLibrary ? LibraryType::kBrush : LibraryType::kNothing;
}

// Notes the current library, category and variant before the loop, because exporting a brush makes
// that brush current. The export libraries must already exist, as they are dereferenced here
// without a check.
bool CustomPalExport::exportLibraries() {
    BrushLib::BrushLibraryState& state = BrushLib::State();
    std::wstring variant, category, library = state.brush_library_name;
    if (Library* variants = state.variants.GetCurrent()) {
        category = variants->GetKey();
        if (Content::LibraryItem* selected = variants->GetSelected(false)) variant = selected->GetKey();
    }
    // Without a selected variant there is nothing to return to, and the step after the loop is
    // skipped.
    const bool hadBrush = !variant.empty();
    for (size_t i = 0; i < exportFlags.size(); ++i) {
        if (!exportFlags[i]) continue;
        switch (defineExportLibrary(i)) {
        case LibraryType::kBrush: exportFlags[i] = exportBrushVariant(i); break;
        case LibraryType::kPattern: exportFlags[i] = exportLibItemVariant(*patternLibrary, i); break;
        case LibraryType::kPaper: exportFlags[i] = exportLibItemVariant(*paperLibrary, i); break;
        case LibraryType::kFlowMap: exportFlags[i] = exportLibItemVariant(*flowMapLibrary, i); break;
        // The flag is left alone: a command without library content has no files to copy, yet its
        // button still belongs in the exported palette.
        case LibraryType::kNothing: break;
        }
    }
    if (hadBrush) {
        // After a library switch the full address is needed; otherwise category and variant are
        // enough within the library that is still current.
        if (brushLibrarySwitched) (void)BrushLib::address_variant(library, category, variant, false);
        else (void)BrushLib::goto_brush_by_key(category, variant);
    }
    return isAtLeastOneExported();
}

// Copies the variant's files into brushExportFolder under its display name. An extension for which
// no file is found is passed over, as a variant need not have them all; false means that the
// variant itself was not found.
bool CustomPalExport::exportBrushVariant(size_t index) {
    const ExportItemData& record = exportItems[index];
    Content::LibraryItem* variant = sourceLibrary ? sourceLibrary->GetItem(utf8_to_w(record.itemName)) : nullptr;
    if (variant == nullptr) return false;
    const std::wstring category = utf8_to_w(record.itemKey);
    // Made current, so that edits to the variant in use reach its files; a
    // variant just installed has none, and a forced cache write would only
    // leave a cached copy of every exported variant in the user's tree.
    if (BrushLib::goto_brush_by_key(category, variant->GetKey())) BrushLib::update_brush_cache(false);
    // One closing '~' is dropped from the shown name, so "Soft~" is exported as "Soft.xml",
    // "Soft.nib" and so on.
    std::wstring shown = variant->GetDisplayName();
    if (!shown.empty() && shown.back() == L'~') shown.pop_back();
    // The variant's own files, the user's before the program's.
    static const wchar_t* const kExtensions[] = {L".xml", L".nib", L".stk", L".jpg", L".header"};
    const std::string destination = brushExportFolder + CPU::safeName(shown);
    for (const wchar_t* extension : kExtensions) {
        // The search is made anew for each extension and stops at the first file found. A variant
        // can therefore be put together from both places, for example the user's .xml with the
        // program's .jpg.
        for (int domain : {int(BrushLib::kUserDomain), int(BrushLib::kApplicationDomain)}) {
            std::wstring from;
            if (!BrushLib::compute_library_variant_file_path(BrushLib::State().brush_library_name, category,
                                                                 variant->GetKey(), L"", extension, from, domain))
                continue;
            std::error_code error;
            if (!fs::is_regular_file(w_to_utf8(from), error)) continue;
            fs::copy_file(w_to_utf8(from), destination + w_to_utf8(extension), fs::copy_options::overwrite_existing,
                          error);
            break;
        }
    }
    return true;
}

// Works on a clone, so that the item in the user's library stays where it is while the clone is
// added to the export library and saved in its folder.
bool CustomPalExport::exportLibItemVariant(Library& into, size_t index) {
    Content::LibraryItem* item = sourceLibrary ? sourceLibrary->GetItem(utf8_to_w(exportItems[index].itemKey)) : nullptr;
    if (item == nullptr) return false;
    if (auto* stored = dynamic_cast<Content::DBLibraryItem*>(item)) {
        unsigned long size = 0;
        (void)stored->GetData(size);
    }
    Content::LibraryItem* clone = item->Clone();
    if (clone == nullptr) return false;
    into.Add(clone, false);
    clone->Save(into.GetWritePath(), L"Default." + into.getDefaultExt());
    return true;
}

// A library is made for each of the three kinds before it is known which are needed.
// removeEmptyFolders later takes away the folders that received no files.
void CustomPalExport::createExportLibraries(const std::string& packagePath, const std::string& name) {
    patternLibrary = MakeExportLibrary<Content::PatternLibrary>(CPU::itemFolderPath(packagePath, CPU::kPatternFolder), name);
    paperLibrary = MakeExportLibrary<Content::PaperLibrary>(CPU::itemFolderPath(packagePath, CPU::kPaperFolder), name);
    flowMapLibrary = MakeExportLibrary<Content::FlowMapLibrary>(CPU::itemFolderPath(packagePath, CPU::kFlowMapFolder), name);
}

// Gets an independent copy by saving the palette and loading it back, then deletes the buttons
// whose flag is false. With four palettes, paletteCount must be 4 and the model must hold 5 after
// loading, the last being the copy. The caller has to delete the returned copy from the model;
// null means that none can be used.
CustomPalette* CustomPalExport::removeBrokenItems(const CustomPalette& palette, const std::string& name) {
    CustomPalettes& model = CustomPalettes::instance();
    // This file lies at the top of the working folder and is removed right after loading, as it
    // would otherwise be packed too.
    const std::string file = CPU::tempPath() + name + CPU::kDotPalExt;
    CustomPalettes::SaveCustomPalettes(utf8_to_w(file), {const_cast<CustomPalette*>(&palette)});
    const size_t before = model.palettes().size();
    CustomPalettes::LoadCustomPalettes(utf8_to_w(file));
    RemoveAll(file);
    // Only a copy that appeared at the end, with one button per child, is
    // filtered; otherwise nothing is touched (not the user's palette, nor any
    // other).
    if (size_t(paletteCount) != before || model.palettes().size() != before + 1) {
        while (model.palettes().size() > before) model.DeleteCustomPalette(model.palettes().back().get());
        return nullptr;
    }
    CustomPalette* copy = model.palettes().back().get();
    // The flags are applied by position, so a copy with a different number of buttons could lose
    // the wrong ones.
    if (copy->items.size() != exportFlags.size()) {
        model.DeleteCustomPalette(copy);
        return nullptr;
    }
    // The ids are collected before anything is deleted. Deleting during the loop would shift the
    // later buttons: with the first of three gone, the second would be judged by the first one's
    // flag.
    std::vector<std::string> broken;
    for (size_t p = 0; p < copy->items.size(); ++p)
        if (!exportFlags[p]) broken.push_back(copy->items[p]);
    for (const std::string& id : broken)
        if (model.DeleteCustomPaletteItem(id, false)) return nullptr;
    return copy;
}

// The file list is needed only as an output argument; what counts is whether any regular file was
// found. The check looks at the inner folder named after the palette, while the removal takes the
// whole folder of that kind.
void CustomPalExport::removeEmptyFolders(const std::string& packagePath) {
    std::vector<std::string> files;
    if (!CPU::loadFolderContent(brushExportFolder, files)) RemoveAll(CPU::itemFolderPath(packagePath, CPU::kBrushFolder));
    const std::pair<Library*, const char*> libraries[] = {{patternLibrary.get(), CPU::kPatternFolder},
                                                          {paperLibrary.get(), CPU::kPaperFolder},
                                                          {flowMapLibrary.get(), CPU::kFlowMapFolder}};
    // A library that is missing, or whose folder holds no regular file, has its folder removed.
    for (const auto& [library, folder] : libraries)
        if (!library || !CPU::loadFolderContent(w_to_utf8(library->GetReadPath()), files))
            RemoveAll(CPU::itemFolderPath(packagePath, folder));
}

} // namespace Zantiq::Orvella::Workspace
