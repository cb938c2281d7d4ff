/*
 * Brings a palette file or a package into the running program. A plain palette file goes straight
 * to the palette loader, while a package is first unpacked into the working folder, its palette
 * loaded, its brushes, patterns, papers and flow maps installed, and the new buttons pointed at
 * the installed names. The installers record those names in importedNames and reloadCustomPalFile
 * reads them, so it has to run last. paletteCount, fixed when the importer is made, serves as the
 * index of the first palette added, so an importer must be made just before the import and used
 * for one import only.
 */
#include "workspace/palette_import.h"

#include "brushlib/brush_category_library.h"
#include "brushlib/brush_library_state.h"
#include "brushlib/brush_variant_library.h"
#include "brushlib/current_variant.h"
#include "content/library_collection.h"
#include "content/types/typed_libraries.h"
#include "fileio/dialog_locations.h"
#include "platform/services/app_services.h"
#include "platform/strings/string_conversions.h"
#include "resources/file_dialogs.h"
#include "workspace/custom_palettes.h"
#include "platform/file/compression.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace Zantiq::Orvella::Workspace {

namespace CPU = CustomPalUtilities;
using Commands::CCmdSetBrush;
using Commands::CCustomPalLibCommand;
using Content::Library;
using CPU::LibraryType;

namespace {

// Joined with a word from reloadCustomPalFile's table this gives a full command name: with "Paper"
// it is "Zantiq::Orvella::Commands::CCmdSetPaper".
constexpr const char* kCommandPrefix = "Zantiq::Orvella::Commands::CCmdSet";

// Null for kNothing; uniqueName takes that as having nothing to collide with and returns the name
// unchanged.
Content::LibraryCollection* CollectionOf(LibraryType type) {
    switch (type) {
    case LibraryType::kBrush: return &BrushLib::State().variants;
    case LibraryType::kPattern: return &Content::PatternLibrary::Collection();
    case LibraryType::kPaper: return &Content::PaperLibrary::Collection();
    case LibraryType::kFlowMap: return &Content::FlowMapLibrary::Collection();
    case LibraryType::kNothing: break;
    }
    return nullptr;
}

// The sizes are compared first because std::equal reads as many characters of b as a has. The
// casts matter too: tolower is undefined for a negative char, which bytes of UTF-8 text can be.
bool EqualIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// A name some library of the type (or, for brushes, some category or its
// folder) already has.
bool Taken(LibraryType type, const std::string& name) {
    // Patterns, papers and flow maps are settled by the library keys alone; brushes must also pass
    // the category checks below, since they are installed as a category of the current brush
    // library.
    Content::LibraryCollection* collection = CollectionOf(type);
    if (collection && collection->GetLibraryByKey(utf8_to_w(name))) return true;
    if (type != LibraryType::kBrush) return false;
    BrushLib::BrushCategoryLibrary* current = BrushLib::BrushCategoryLibrary::Current(BrushLib::State());
    if (current == nullptr) return false;
    bool taken = false;
    // Category keys are compared without regard to case, so "tools" counts as taken when a
    // category "Tools" exists.
    current->ForEachItem([&](Content::LibraryItem* item) {
        if (item && EqualIgnoringCase(w_to_utf8(item->GetKey()), name)) taken = true;
    });
    // A folder may exist on disk without a listed category. Its name is taken as well, because
    // importBrushCategory would otherwise copy the new variants in among its files.
    std::error_code error;
    return taken || fs::exists(w_to_utf8(current->GetWritePath()) + "/" + name, error);
}

// The folder that holds the libraries of the type: the current library's
// write folder without its last component.
template <class T> std::string LibrariesFolder() {
    // With a current library the answer is the parent of its write folder: "/u/Papers/Basic/"
    // loses its trailing slash, then its last component, and gives "/u/Papers/". Empty means no
    // place was found, and ImportSpecificLibrary then installs nothing.
    Library* current = T::Collection().GetCurrent();
    std::string folder = current ? w_to_utf8(current->GetWritePath()) : std::string();
    if (folder.empty()) {
        // No library of the type is open: the type's folder of the user's
        // content, when there is one (never a relative path).
        T probe;
        try {
            folder = w_to_utf8(probe.GetDefaultWritePath());
        } catch (const std::exception&) {
            return std::string(); // no user content folder (before start-up)
        }
        return folder.size() > 1 && folder.front() == '/' ? folder : std::string();
    }
    while (!folder.empty() && folder.back() == '/') folder.pop_back();
    // The cut keeps the slash itself, because the caller appends the library name directly.
    const size_t cut = folder.find_last_of('/');
    return cut == std::string::npos ? std::string() : folder.substr(0, cut + 1);
}

// Creates a library called name beside the existing ones, copies the package's files into its
// folder and loads those that carry the type's extension. The name must already be unique: files
// of the same name in the folder are overwritten, and the whole folder is removed when nothing
// loads.
template <class T> void ImportSpecificLibrary(const std::string& name, const std::vector<std::string>& files) {
    if (files.empty() || name.empty()) return;
    const std::string parent = LibrariesFolder<T>();
    if (parent.empty()) return;
    auto library = std::make_unique<T>();
    library->SetKey(utf8_to_w(name));
    (void)library->Create(utf8_to_w(parent), utf8_to_w(name));
    const std::string folder = parent + name + "/";
    std::error_code error;
    for (const std::string& file : files)
        fs::copy_file(file, folder + fs::path(file).filename().string(), fs::copy_options::overwrite_existing, error);
    // This total decides whether the library stays. Files with another extension are copied along
    // but not loaded, so they do not count towards it.
    size_t loaded = 0;
    const std::string extension = "." + w_to_utf8(library->getDefaultExt());
    std::vector<std::string> copied;
    if (CPU::loadFolderContent(folder, copied))
        for (const std::string& file : copied)
            if (EqualIgnoringCase(fs::path(file).extension().string(), extension))
                loaded += library->LoadDatabase(utf8_to_w(folder), utf8_to_w(fs::path(file).filename().string()));
    // Nothing could be loaded, so the library object is destroyed first and its folder removed
    // after it, leaving no empty library behind.
    if (loaded == 0) {
        library.reset();
        fs::remove_all(folder, error);
        return;
    }
    // release gives the library up to the collection and leaves the local pointer null, which is
    // why the next line finds the library again by its key.
    T::Collection().Add(utf8_to_w(name), library.release(), true);
    if (Library* added = T::Collection().GetLibraryByKey(utf8_to_w(name))) (void)added->MakeCurrentAndSelectItem();
}

// The picture given to an imported brush category. An empty result, for want of services or an
// image folder, makes importBrushCategory install no brushes.
std::string IconPath() {
    Framework::ICombinedServices* services = _AppServices();
    if (services == nullptr) return std::string();
    const std::string folder = w_to_utf8(services->getImagePath(std::string("Brush Controls")));
    return folder.empty() ? folder : folder + "/CustomPalCategoryIcon.jpg";
}

} // namespace

CustomPalImport::CustomPalImport(int count) : paletteCount(count) {}

// Tries the plain name, then counts up until one is free: with "Tools" and "Tools 1" taken the
// result is "Tools 2". An empty name comes back empty, which callers use as the sign that there is
// nothing to install.
std::string CustomPalImport::uniqueName(LibraryType type, const std::string& name) {
    if (name.empty() || CollectionOf(type) == nullptr || !Taken(type, name)) return name;
    for (unsigned long n = 1;; ++n) {
        const std::string candidate = name + " " + std::to_string(n);
        if (!Taken(type, candidate)) return candidate;
    }
}

void CustomPalImport::import() {
    TKvoStringUTF8 chosen, title;
    title.FromUTF8(w_to_utf8(CPU::IndexText(4, L"Import a custom palette:")).c_str());
    unsigned int type = 0;
    const unsigned int types[] = {FourCC("????"), FourCC("ZPAL"), FourCC("PALF")};
    if (!POpenFileDialogEx(chosen, type, title, 3, types,
                           *FileIO::FileLocation(FileIO::DialogLocation::CustomPalettes)))
        return;
    std::wstring problem;
    // A null path becomes an empty string, which importFile rejects as not being a file, so the
    // user still gets a message.
    if (!importFile(chosen.GetUTF8() ? chosen.GetUTF8() : "", problem) && !problem.empty()) CPU::Report(problem);
}

bool CustomPalImport::importFile(const std::string& path, std::wstring& problem) {
    // The extension is raised to upper case before the comparison with kBoxExtension, so
    // "Pack.box" and "Pack.BOX" are both taken as packages. Whatever has another extension is
    // tried as a palette file.
    std::string extension = fs::path(path).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::toupper(c)); });
    CustomPalettes& model = CustomPalettes::instance();
    // Success is judged by the number of palettes growing past this count, not by an answer from
    // the loader.
    const size_t before = model.palettes().size();
    std::error_code error;
    if (!fs::is_regular_file(path, error)) {
        problem = CPU::Text(L"ImportMissing", L"\"{1}\" is not a file that can be imported.", utf8_to_w(path));
        return false;
    }
    if (extension != std::string(".") + CPU::kBoxExtension) {
        CustomPalettes::LoadCustomPalettes(utf8_to_w(path));
        if (model.palettes().size() > before) return true;
        problem = CPU::Text(L"NoPaletteRead", L"No custom palette could be read from \"{1}\".", utf8_to_w(path));
        return false;
    }
    const std::string working = CPU::tempPath();
    // Anything left from an earlier run has to go first: itemName picks the first entry of a
    // folder, so a stale palette or library could be chosen instead of the package's own.
    fs::remove_all(working, error);
    std::string why;
    TKvoStringUTF8 archive, destination;
    archive.FromUTF8(path.c_str());
    std::string target = working;
    while (target.size() > 1 && target.back() == '/') target.pop_back();
    destination.FromUTF8(target.c_str());
    if (Compression::Decompress(archive, nullptr, destination, &why) != 0) {
        problem = CPU::Text(L"PackageRefused", L"The package \"{1}\" cannot be imported: {2}.", utf8_to_w(path),
                            utf8_to_w(why));
        return false;
    }
    // The content is looked up under the package's file name: "Pack.box" must hold a top folder
    // "Pack.BOX". That is why the message for a failed lookup names this folder.
    const bool imported = importCustomPalFile(path);
    fs::remove_all(working, error);
    if (!imported)
        problem = CPU::Text(L"PackageWithoutPalette",
                            L"The package \"{1}\" holds no custom palette under the folder \"{2}\".", utf8_to_w(path),
                            utf8_to_w(fs::path(path).stem().string() + "." + CPU::kBoxExtension));
    return imported;
}

// The palette is loaded before anything is installed, so a package without a readable palette
// leaves no libraries behind. Once it has loaded the result is true, whatever the installers find,
// since a package may lack some or all of the type folders.
bool CustomPalImport::importCustomPalFile(const std::string& packagePath) {
    // The extension is kept here because the name is used to open the file; for the libraries it
    // is dropped, as there the entry is a folder that gives the library its name.
    const std::string name = CPU::itemName(packagePath, CPU::kCustomPalFolder, false);
    const std::string file = CPU::itemFolderPath(packagePath, CPU::kCustomPalFolder) + name;
    std::error_code error;
    // symlink_status looks at the entry itself, so a link is not accepted even when it leads to a
    // regular file.
    if (name.empty() || !fs::is_regular_file(fs::symlink_status(file, error))) return false;
    CustomPalettes& model = CustomPalettes::instance();
    const size_t before = model.palettes().size();
    CustomPalettes::LoadCustomPalettes(utf8_to_w(file));
    if (model.palettes().size() <= before) return false;
    importBrushCategory(packagePath);
    importSingleLibrary(packagePath, CPU::kPatternFolder, LibraryType::kPattern);
    importSingleLibrary(packagePath, CPU::kPaperFolder, LibraryType::kPaper);
    importSingleLibrary(packagePath, CPU::kFlowMapFolder, LibraryType::kFlowMap);
    reloadCustomPalFile();
    return true;
}

// Needs the category picture and a current brush library; without either it returns before
// touching the disk.
void CustomPalImport::importBrushCategory(const std::string& packagePath) {
    const std::string icon = IconPath();
    BrushLib::BrushCategoryLibrary* current = BrushLib::BrushCategoryLibrary::Current(BrushLib::State());
    std::error_code error;
    if (icon.empty() || !fs::is_regular_file(icon, error) || current == nullptr) return;
    const std::string name = CPU::itemName(packagePath, CPU::kBrushFolder, true);
    const std::string unique = uniqueName(LibraryType::kBrush, name);
    if (name.empty() || unique.empty()) return;
    std::string write = w_to_utf8(current->GetWritePath());
    if (!write.empty() && write.back() != '/') write += '/';
    const std::string destination = write + unique;
    fs::create_directories(write, error);
    // A category is two things side by side in the library's write folder: the picture "Tools.jpg"
    // and the folder "Tools" with the variants. The picture goes first, and if it cannot be copied
    // nothing else is started.
    if (!fs::copy_file(icon, destination + ".jpg", fs::copy_options::overwrite_existing, error)) return;
    fs::copy(CPU::itemFolderPath(packagePath, CPU::kBrushFolder) + name + "/", destination + "/",
             fs::copy_options::recursive, error);
    // A partly copied category is taken back completely, picture and folder, before it could be
    // registered.
    if (error) {
        fs::remove(destination + ".jpg", error);
        fs::remove_all(destination, error);
        return;
    }
    (void)current->AddUserCategory(utf8_to_w(unique), utf8_to_w(unique));
    (void)BrushLib::goto_brush_by_key(utf8_to_w(unique), std::wstring());
    // Reached only when both copies succeeded.
    importedNames[LibraryType::kBrush] = unique;
}

// A package without this type gives an empty name and so an empty folder path, for which
// loadFolderContent returns false; nothing is then installed or recorded.
void CustomPalImport::importSingleLibrary(const std::string& packagePath, const char* folderName, LibraryType type) {
    const std::string name = CPU::itemName(packagePath, folderName, true);
    const std::string folder = name.empty() ? std::string() : CPU::itemFolderPath(packagePath, folderName) + name + "/";
    if (!CPU::loadFolderContent(folder, libraryFiles)) return;
    const std::string unique = uniqueName(type, name);
    switch (type) {
    case LibraryType::kPattern: ImportSpecificLibrary<Content::PatternLibrary>(unique, libraryFiles); break;
    case LibraryType::kPaper: ImportSpecificLibrary<Content::PaperLibrary>(unique, libraryFiles); break;
    case LibraryType::kFlowMap: ImportSpecificLibrary<Content::FlowMapLibrary>(unique, libraryFiles); break;
    default: break;
    }
    importedNames[type] = unique;
}

void CustomPalImport::reloadCustomPalFile() {
    CustomPalettes& model = CustomPalettes::instance();
    const auto& all = model.palettes();
    // The count before the import is the index of the first palette added: with three palettes
    // before, the new one is at index 3. When no library was installed the buttons keep the keys
    // they were loaded with.
    if (paletteCount < 0 || size_t(paletteCount) >= all.size() || importedNames.empty()) return;
    CustomPalette& palette = *all[size_t(paletteCount)];
    BrushLib::BrushCategoryLibrary* current = BrushLib::BrushCategoryLibrary::Current(BrushLib::State());
    const std::pair<const char*, LibraryType> kinds[] = {
        {"Pattern", LibraryType::kPattern}, {"Paper", LibraryType::kPaper}, {"Flowmap", LibraryType::kFlowMap}};
    for (const std::string& id : palette.items) {
        CustomPalettes::CustomItem* item = model.item(id);
        // A dynamic_cast of null gives null, so an id without an item or command is skipped
        // together with commands that do not refer to a library.
        auto* command = dynamic_cast<CCustomPalLibCommand*>(item ? item->command() : nullptr);
        if (command == nullptr) continue;
        if (auto* brush = dynamic_cast<CCmdSetBrush*>(command)) {
            // The variant's name is taken from the button's caption, less one trailing "~":
            // "Round~" becomes "Round".
            std::string variant = brush->getCaption();
            if (!variant.empty() && variant.back() == '~') variant.pop_back();
            // The new category was added to the current brush library, so the button has to name
            // that library and not the one it was exported from.
            const std::string library = current ? w_to_utf8(current->GetKey()) : brush->getLibraryKey();
            brush->repoint(library, importedNames[LibraryType::kBrush], variant);
            continue;
        }
        for (const auto& [word, type] : kinds) {
            if (std::string(command->GetCommandName()) != std::string(kCommandPrefix) + word) continue;
            command->setLibraryKey(importedNames[type]);
            if (command->getCaption().empty()) command->setCaption(command->GetKey());
            break;
        }
    }
    // Announced once, after the whole loop, so the screen is told only when the buttons have their
    // final keys.
    CustomPaletteScreen::get().palettesChanged();
}

} // namespace Zantiq::Orvella::Workspace
