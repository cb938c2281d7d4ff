// Exchanging libraries as package files, the library chooser and the
// confirmations, and restoring and discarding the libraries of a collection.
#include "content/content_paths.h"
#include "content/content_services.h"
#include "content/library.h"
#include "content/library_collection.h"
#include "content/library_package.h"
#include "databinding/data_source.h"
#include "databinding/list_data_source.h"
#include "platform/strings/string_conversions.h"
#include "platform/strings/string_table.h"
#include "resources/file_dialogs.h"

#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace Zantiq::Orvella::Content {

namespace fs = std::filesystem;
using namespace Paths;

namespace {

constexpr int kOK = 1;

// A private folder of its own for one packing or unpacking, with its "Data"
// sub-folder; removed with everything in it when it goes. (A fixed name in
// the shared temporary folder could be taken over by another user.)
class WorkingFolder {
public:
    WorkingFolder() {
        std::error_code error;
        std::string pattern = (fs::temp_directory_path(error) / "Orvella libraries-XXXXXX").string();
        if (error) return;
        if (::mkdtemp(pattern.data()) == nullptr) return;
        mRoot = utf8_to_w(pattern) + L"/";
        if (!MakeFolder(Data())) mRoot.clear();
    }
    ~WorkingFolder() {
        if (!mRoot.empty()) RemoveAll(mRoot);
    }
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;
    bool Made() const { return !mRoot.empty(); }
    std::wstring Root() const { return mRoot; }
    std::wstring Data() const { return mRoot + L"Data/"; }

private:
    std::wstring mRoot;
};

std::wstring Text(const std::wstring& categoryAndKey) {
    const std::size_t bar = categoryAndKey.find(L'|');
    if (bar == std::wstring::npos) return categoryAndKey;
    return Platform::String::Table::instance()->getString(categoryAndKey.substr(0, bar),
                                                         categoryAndKey.substr(bar + 1));
}

// The chosen path split into its folder (ending with "/") and file name.
void SplitPath(const std::wstring& path, std::wstring& folder, std::wstring& name) {
    const std::size_t slash = path.find_last_of(L'/');
    folder = slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
    name = slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// A failure the user asked about: told in an alert, not only logged.
void Report(const std::wstring& library, const std::string& what) {
    ContentReporter().alert("library \"" + w_to_utf8(library) + "\": " + what);
}

// Whether a file starts as an SQLite database does: an item store.
bool IsStoreFile(const fs::path& path) {
    static constexpr char kMagic[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f', 'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
    std::ifstream in(path, std::ios::binary);
    char head[16] = {};
    return in.read(head, sizeof head) && std::equal(head, head + 16, kMagic);
}

// The unpacked files of a package, checked against the library's type: item
// stores that are none of the type's ("<name>.<type word>") with none of the
// type beside them make it a package of another content type. (A package of
// an empty library holds no store at all and is taken.)
bool HoldsStoresOfType(const std::wstring& folder, const std::wstring& typeWord, std::string& error) {
    const std::string wanted = "." + w_to_utf8(typeWord);
    std::vector<std::string> foreign;
    std::error_code code;
    for (fs::directory_iterator it(FsPath(folder), code), end; !code && it != end; it.increment(code)) {
        const std::string name = it->path().filename().string();
        if (name.size() > wanted.size() && name.compare(name.size() - wanted.size(), wanted.size(), wanted) == 0)
            return true;
        if (foreign.size() < 3 && IsStoreFile(it->path())) foreign.push_back(name);
    }
    if (foreign.empty()) return true;
    error = "the package holds item stores of another content type (";
    for (std::size_t i = 0; i < foreign.size(); ++i) error += (i ? ", \"" : "\"") + foreign[i] + "\"";
    error += ") and no " + wanted + " store, so it is no library of this type";
    return false;
}

bool CopyFolderContents(const std::wstring& from, const std::wstring& to) {
    std::error_code error;
    if (!MakeFolder(to)) return false;
    fs::copy(FsPath(from), FsPath(to), fs::copy_options::recursive | fs::copy_options::overwrite_existing,
             error);
    return !error;
}

} // namespace

// ---- packages ----

bool Library::PackageLibrary(const std::wstring& folder, const std::wstring& fileName) {
    std::string error;
    // A library in one folder is packed from that folder as it lies: the
    // writer reads each file once, so no copy of the folder is made first.
    if (hasSingleReadWriteLocation()) {
        if (Package::Write(GetWritePath(), folder + fileName, error)) return true;
        Report(GetKey(), error.empty() ? "the package could not be written" : error);
        return false;
    }
    WorkingFolder working;
    if (!working.Made()) {
        Report(GetKey(), "no working folder for the package");
        return false;
    }
    {
        // An installed library: every item rewritten into one store, closed
        // before it is packed.
        std::unique_ptr<Library> copy(NewLibrary());
        if (!copy || !copy->Create(working.Root(), L"Data")) {
            Report(GetKey(), "no library could be made to pack its items into");
            return false;
        }
        CopyTo(*copy, false);
        if (copy->Commit() <= 0) {
            Report(GetKey(), "it has no item that could be written into the package");
            return false;
        }
    }
    if (Package::Write(working.Data(), folder + fileName, error)) return true;
    Report(GetKey(), error.empty() ? "the package could not be written" : error);
    return false;
}

bool Library::ExtractLibrary(const std::wstring& packagePath) {
    WorkingFolder working;
    std::string error;
    if (!working.Made()) error = "no working folder for the package";
    else if (!Package::Read(packagePath, working.Data(), error)) error = w_to_utf8(packagePath) + ": " + error;
    else if (!Paths::UsableFolderKey(GetKey())) error = "not a name a library folder can have";
    else if (!HoldsStoresOfType(working.Data(), getDefaultExt(), error)) error = w_to_utf8(packagePath) + ": " + error;
    if (!error.empty()) {
        Report(GetKey(), error);
        return false;
    }
    const std::wstring target = GetDefaultWritePath() + GetKey() + L"/";
    // A folder of that name already on disk is not the import's to merge into.
    if (FolderExists(target)) {
        Report(GetKey(), "the folder " + w_to_utf8(target) + " is in the way of the imported library");
        return false;
    }
    // The unpacked folder becomes the library's when both lie on one file
    // system (moved onto the empty folder made for it), else it is copied.
    std::error_code moved;
    if (MakeFolder(target))
        fs::rename(FsPath(working.Data()).parent_path(), FsPath(target).parent_path(), moved);
    else moved = std::make_error_code(std::errc::io_error);
    if (moved && !CopyFolderContents(working.Data(), target)) {
        Report(GetKey(), "the package could not be copied to " + w_to_utf8(target));
        RemoveAll(target);
        return false;
    }
    LoadLibraryFromLocation(target, GetKey());
    return true;
}

std::wstring Library::ImportedKey(const LibraryCollection& collection, const std::wstring& fileName) {
    const std::size_t dot = fileName.find_last_of(L'.');
    const std::wstring name = dot == std::wstring::npos || dot == 0 ? fileName : fileName.substr(0, dot);
    std::wstring key = name;
    for (unsigned n = 1; collection.GetLibraryByKey(key); ++n)
        key = name + L"-" + std::to_wstring(n);
    return key;
}

bool Library::ImportLibrary(LibraryCollection& collection, Resources::IFileDialogLocations& locations,
                            Library* library) {
    if (!library) return false;
    const unsigned type = library->getExportedLibraryExt();
    TKvoStringUTF8 chosen;
    unsigned int chosenType = type;
    if (!POpenFileDialogEx(chosen, chosenType, TKvoStringUTF8(Text(L"Import Library Dialog|Title")), 1, &type,
                           locations))
        return false;
    std::wstring folder, fileName;
    SplitPath(utf8_to_w(chosen.GetUTF8()), folder, fileName);
    const std::wstring key = ImportedKey(collection, fileName);
    if (!Paths::UsableFolderKey(key)) {
        Report(key, "not a name a library folder can have");
        return false;
    }
    library->SetKey(key);
    if (!library->ExtractLibrary(folder + fileName)) return false;
    collection.Add(key, library, true);
    if (Library* added = collection.GetLibraryByKey(key)) added->MakeCurrentAndSelectItem();
    return true;
}

bool Library::ExportLibrary(LibraryCollection& collection, Resources::IFileDialogLocations& locations) {
    Library* chosen = nullptr;
    if (!ChooseLibraryDialog(collection, &chosen, FilterNoLibraries, L"", L"") || !chosen) return false;
    const unsigned type = chosen->getExportedLibraryExt();
    TKvoStringUTF8 path;
    if (!PSaveFileDialogEx(path, TKvoStringUTF8(Text(L"Export Library Dialog|Title")),
                           TKvoStringUTF8(chosen->GetLibraryName()), 1, &type, locations))
        return false;
    std::wstring folder, fileName;
    SplitPath(utf8_to_w(path.GetUTF8()), folder, fileName);
    // Files carry no creator or type codes here; the extension names the type.
    return chosen->PackageLibrary(folder, fileName);
}

bool Library::ChooseLibraryDialog(LibraryCollection& collection, Library** chosen, const KeyFilter& filter,
                                  std::wstring title, std::wstring prompt) {
    if (!chosen || collection.GetAllKeys().empty()) return false;
    *chosen = nullptr;
    if (title.empty()) title = L"Export Library Dialog|Title";
    if (prompt.empty()) prompt = L"Export Library Dialog|Library";
    DataBinding::DataSource<std::wstring> titleSource("select-library-title", Text(title), false);
    DataBinding::DataSource<std::wstring> promptSource("select-library-prompt", Text(prompt), false);
    DataBinding::ListDataSource<std::wstring> list("export-library-library-list", L"", false);
    for (const std::wstring& key : collection.GetAllKeys())
        if (Library* library = collection.GetLibraryByKey(key); library && filter && filter(key))
            list.addBack(key, library->GetLibraryName(), true);
    const Library* current = collection.GetCurrent();
    if (!current || !list.setSelectedKey(current->GetKey())) list.setSelectedIndex(0);
    if (LibraryDialogs().runDialog(L"Libraries/Select Library") != kOK) return false;
    const unsigned long row = list.getSelectedIndex();
    const std::wstring key = row < list.count() ? list.getKeyAtIndex(row) : std::wstring();
    *chosen = collection.GetLibraryByKey(key);
    return *chosen != nullptr;
}

bool Library::FinalDeletionWarning(bool reset) {
    const int answer = reset ? LibraryDialogs().ask("ResetLibraryToDefault", 3)
                             : LibraryDialogs().ask("RemoveLibrary", 5);
    if (answer == ILibraryDialogs::kNoAnswer) return false;
    return reset ? answer != 3 : answer == 1;
}

// ---- restoring and discarding ----

bool LibraryCollection::IsDiscardable(const std::wstring& key) const {
    const Library* library = GetLibraryByKey(key);
    return library && !library->IsDefault() && !library->HasLockedItem();
}

bool LibraryCollection::IsDefaultLibrary(const std::wstring& key) const {
    const Library* library = GetLibraryByKey(key);
    return library && library->IsDefault();
}

bool LibraryCollection::HasUserLibrary() const {
    for (const auto& [key, library] : mLibraries)
        if (library && !library->IsDefault()) return true;
    return false;
}

bool LibraryCollection::HasDiscardableLibrary() const {
    for (const auto& entry : mLibraries)
        if (IsDiscardable(entry.first)) return true;
    return false;
}

bool LibraryCollection::RestoreLibrary(Library* library) {
    if (!library || !Library::FinalDeletionWarning(true)) return false;
    library->ResetAndReload();
    UpdateLibraryList();
    library->MakeCurrentAndSelectItem();
    return true;
}

bool LibraryCollection::DiscardLibrary(Library* library) {
    if (!library || mLibraries.size() < 2 || !Library::FinalDeletionWarning(false)) return false;
    Library::CommitChanges(*this);
    if (!Remove(library)) return false;
    library->NukeOnDisk();
    return true;
}

bool LibraryCollection::SelectAndRestoreDefaultLibrary() {
    Library* chosen = nullptr;
    if (!Library::ChooseLibraryDialog(*this, &chosen,
                                      [this](const std::wstring& key) { return IsDefaultLibrary(key); }, L"", L""))
        return false;
    return RestoreLibrary(chosen);
}

bool LibraryCollection::SelectAndDiscardNonDefaultLibrary() {
    Library* chosen = nullptr;
    if (Library::ChooseLibraryDialog(*this, &chosen,
                                     [this](const std::wstring& key) { return IsDiscardable(key); }, L"", L"") &&
        chosen && mLibraries.size() >= 2 && DiscardLibrary(chosen))
        delete chosen;
    return false;
}

} // namespace Zantiq::Orvella::Content
