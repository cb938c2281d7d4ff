// The content folders: the user folder and its workspaces, the reset of
// workspaces to their installed state, and the default content names.
#include "content/content_folders.h"
#include "content/hints_context.h"

#include "content/content_library.h"
#include "content/content_paths.h"
#include "platform/strings/string_conversions.h"
#include "resources/string_lists.h"

#include <filesystem>

namespace Zantiq::Orvella::Content {

namespace fs = std::filesystem;
using namespace Paths;

namespace {

// The entries a workspace reset keeps, by group.
const wchar_t* const kBrushFolders[] = {L"Brushes"};
// These are looked up inside the Library Preferences folder, not at the top of the workspace as
// the folders are.
const wchar_t* const kBrushListFiles[] = {L"brush-category-library-list-current-only.xml",
                                          L"brush-variant-library-list.xml"};
const wchar_t* const kLibraryFolders[] = {L"Flow Maps",
                                          L"Gradients",
                                          L"Lightings",
                                          L"Looks",
                                          L"Nozzles",
                                          L"Papers",
                                          L"Patterns",
                                          L"Portfolio Images",
                                          L"Portfolio Selections",
                                          L"Scripts",
                                          L"Weaves"};
// Each word is completed to a file name in cleanWorkspace. The folder and word tables are walked
// separately, so their order need not match, but a new library kind needs an entry in both to be
// kept whole.
const wchar_t* const kLibraryTypeWords[] = {L"flowmap",
                                            L"gradient",
                                            L"lighting",
                                            L"look",
                                            L"nozzle",
                                            L"paper",
                                            L"pattern",
                                            L"portfolio-image",
                                            L"portfolio-selection",
                                            L"script",
                                            L"weave"};
constexpr const wchar_t* kLibraryPreferences = L"Library Preferences";

// Moves one entry of the workspace into the temporary folder (same sub-path),
// copying when the move fails; a missing entry is left alone.
void KeepEntry(const std::wstring& workspace, const std::wstring& temp, const std::wstring& sub,
               const std::wstring& name) {
    // The parts are joined as they are, so workspace, temp and a non-empty sub must end with a
    // separator.
    const fs::path from = FsPath(workspace + sub + name);
    std::error_code error;
    if (!fs::exists(from, error)) return;
    const fs::path to = FsPath(temp + sub + name);
    // A rename does not create missing parent folders, so "Library Preferences" has to exist in
    // the temporary folder before its first file arrives.
    fs::create_directories(to.parent_path(), error);
    fs::rename(from, to, error);
    if (error) {
        error.clear();
        // The recursive option is needed because an entry may be a whole folder. The original
        // stays behind after a copy, until cleanWorkspace removes the workspace.
        fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing,
                 error);
    }
}

// Default names of the content kinds that have a fixed text.
struct FixedName {
    int type;
    const wchar_t* name;
};
// No type stands in both this table and kListNames, so the order in which they are searched does
// not affect the result. Types 5, 11 and 30 are in neither and get an empty name.
constexpr FixedName kFixedNames[] = {
    {14, L"Orvella Colors"},
    {21, L"Workspace.xml"},
    {22, L"UserPrefs.xml"},
    {23, L"Auto Painting Styles"},
    {24, L"Smart Stroke Styles"},
    {25, L"Auto Painting Presets"},
    {26, L"Custom AP Style.xml"},
    {27, L"Orvella Keys.keys"},
    {28, L"Presets"},
    {29, L"Papers Cache"},
    {32, L"Mixer Pads"},
    {33, L"Hints"},
    {34, L"Brush Settings"},
    {35, L"Blending"},
    {36, L"Dynamic Speckles"},
};

// Default names taken from an indexed string list: the list and the entry,
// and the entry recorded scripts use (platform 1).
struct ListName {
    int type;
    short list;
    short entry;
    short scriptEntry;
};
// The two entries differ only for types 3, 9, 10 and 17; type 3, for example, uses entry 6 of list
// 3, but entry 5 for scripts.
constexpr ListName kListNames[] = {
    {1, 3, 7, 7},     {2, 3, 11, 11},   {3, 3, 6, 5},      {4, 1003, 3, 3}, {6, 1003, 4, 4},
    {7, 3, 3, 3},     {8, 3, 41, 41},   {9, 3, 27, 26},    {10, 3, 10, 9},  {12, 3, 39, 39},
    {13, 1003, 5, 5}, {15, 3, 75, 75},  {16, 3, 1, 1},     {17, 3, 77, 76}, {18, 1003, 1, 1},
    {19, 1003, 7, 7}, {20, 9880, 5, 5}, {31, 3, 108, 108},
};

} // namespace

ContentsManager* ContentsManager::GetInstance() {
    return &ContentOfProgram().folders.get();
}

void ContentsManager::finalize() {
    ContentsManager& manager = ContentOfProgram().folders.get();
    // Assigning a fresh manager in place keeps pointers from GetInstance valid, while the roots
    // and domains are emptied and the three keep flags go back to true.
    manager = ContentsManager();
}

ResetWorkspacesResult ContentsManager::shouldResetUserWorkspace(bool shiftHeld) {
    if (!shiftHeld) return kResetNone;
    // The flags go in by reference, so the answer overwrites them, and a later Initialize reads
    // them while resetting. Ask first, then pass the result to Initialize on the same manager.
    return Registered<IWorkspaceFolders>::get().askReset(mKeepBrushes, mKeepLibraries,
                                                         mKeepPalettes);
}

void ContentsManager::SetKeepFlags(bool brushes, bool libraries, bool palettes) {
    mKeepBrushes = brushes;
    mKeepLibraries = libraries;
    mKeepPalettes = palettes;
}

int ContentsManager::Initialize(const ContentRoots& roots, ResetWorkspacesResult reset) {
    // Cleared first so that after any early return GetPath throws instead of handing out folders
    // from an earlier set-up.
    mInitialized = false;
    // Stored before the user-folder check, which reads mRoots, and kept for Reinitialize.
    mRoots = roots;
    if (const int error = CheckForUserFolder(reset)) return error;
    const std::wstring installation = WithSeparator(roots.installation);
    const std::wstring resources = WithSeparator(roots.resources);
    // The result is 0 here too, so a caller has to ask IsInitialized to know whether paths are
    // available. The user folder has been made, and any reset done, by this point.
    if (resources.empty()) return 0; // no resources: stays uninitialized
    // The indexes are the ContentDomain values; 3 and 4 were already set by CheckForUserFolder.
    mDomains[0] = installation;
    mDomains[1] = resources;
    std::error_code error;
    const std::wstring templates = installation + L"Templates/";
    // Without an installation folder the path would be a bare "Templates/", relative to the
    // working directory, so that case goes straight to the resources.
    mDomains[2] =
        !installation.empty() && fs::is_directory(FsPath(templates), error) ? templates : resources;
    mDomains[5] = resources + L"Support/";
    mDomains[6] = resources + L"Presets/";
    mInitialized = true;
    // The hints panel starts on its index page with every set-up of the folders.
    HintsPanel::startupInitialize();
    return 0;
}

int ContentsManager::Reinitialize() {
    // Runs the whole set-up again, so the current workspace's name is asked for afresh and domain
    // 3 follows a switch. If it fails, the manager stays uninitialized.
    return Initialize(mRoots, kResetNone);
}

int ContentsManager::CheckForUserFolder(ResetWorkspacesResult reset) {
    const std::wstring home = WithSeparator(mRoots.userDataHome);
    if (home.empty() || !MakeFolder(home)) return -120;
    const std::wstring first = home + kUserFolderName;
    // With the data home "data/" this gives "data/Orvella/Content", and the temporary folder lies
    // inside it, next to the workspaces.
    const std::wstring user = first + kVersionFolderName;
    if (!MakeFolder(user)) return -120;
    mDomains[4] = user + L"/";
    const std::wstring temp = user + L"/" + kTemporaryFolderName + L"/";
    RemoveAll(temp);
    // Resetting everything comes before the manager is given the folder, as it may delete and
    // remake that folder. Resetting the current workspace has to wait until afterwards, when its
    // name can be read.
    if (reset == kResetAll) cleanAllWorkspaces(temp, user);
    IWorkspaceFolders& workspaces = Registered<IWorkspaceFolders>::get();
    // The user folder holds the workspaces, one folder each, and the name
    // of the current one.
    if (!workspaces.setWorkspacesFolder(user)) return -120;
    const std::wstring workspace = user + L"/" + workspaces.currentWorkspaceFolderName() + L"/";
    if (reset == kResetCurrent) cleanWorkspace(temp, workspace);
    if (!MakeFolder(workspace)) return -120;
    mDomains[3] = workspace;
    return 0;
}

void ContentsManager::cleanAllWorkspaces(const std::wstring& tempFolder,
                                         const std::wstring& userFolder) {
    // With anything to keep, each workspace is cleaned in turn through the same temporary folder,
    // and other entries of the user folder stay. With nothing to keep, the user folder is emptied
    // as a whole, including the stored name of the current workspace.
    if (mKeepBrushes || mKeepLibraries || mKeepPalettes) {
        for (const std::wstring& name : Registered<IWorkspaceFolders>::get().workspaceNames())
            cleanWorkspace(tempFolder, userFolder + L"/" + name + L"/");
        return;
    }
    RemoveAll(userFolder);
    MakeFolder(userFolder);
}

void ContentsManager::cleanWorkspace(const std::wstring& tempFolder,
                                     const std::wstring& workspaceFolder) {
    // Starts from an empty temporary folder, because all that is in it at the end becomes the new
    // workspace. With no keep flag set, the result is an empty workspace.
    RemoveAll(tempFolder);
    MakeFolder(tempFolder);
    const std::wstring prefs = std::wstring(kLibraryPreferences) + L"/";
    if (mKeepBrushes) {
        for (const wchar_t* name : kBrushFolders)
            KeepEntry(workspaceFolder, tempFolder, L"", name);
        for (const wchar_t* name : kBrushListFiles)
            KeepEntry(workspaceFolder, tempFolder, prefs, name);
    }
    if (mKeepLibraries) {
        for (const wchar_t* name : kLibraryFolders)
            KeepEntry(workspaceFolder, tempFolder, L"", name);
        // The word "paper" becomes "Library Preferences/paper-library-list.xml".
        for (const wchar_t* word : kLibraryTypeWords)
            KeepEntry(workspaceFolder, tempFolder, prefs,
                      std::wstring(word) + L"-library-list.xml");
    }
    if (mKeepPalettes) KeepEntry(workspaceFolder, tempFolder, L"", L"CustomPalettes.pal");
    // Must follow the moves above, since it deletes whatever was not kept, and precede the rename,
    // which fails onto a folder that still has entries. From here until the rename, moved entries
    // exist only in the temporary folder.
    RemoveAll(workspaceFolder);
    std::error_code error;
    fs::rename(FsPath(tempFolder), FsPath(workspaceFolder), error);
    if (!error) return;
    // The kept entries must not be lost with the temporary folder: copy them.
    error.clear();
    fs::copy(FsPath(tempFolder), FsPath(workspaceFolder), fs::copy_options::recursive, error);
    // The temporary folder goes only once the copy has succeeded; after an error it is left in
    // place.
    if (!error) RemoveAll(tempFolder);
}

std::wstring ContentsManager::GetPath(ContentDomain domain) const {
    return GetPath(int(domain));
}

std::wstring ContentsManager::GetPath(int domain) const {
    // Tested before the range, so even an invalid domain throws while uninitialized; afterwards it
    // gives an empty path.
    if (!mInitialized) throw std::logic_error("Uninitialized ContentsManager");
    if (domain < 0 || domain >= kContentDomainCount) return {};
    return mDomains[domain];
}

std::wstring ContentsManager::GetDefaultFileName(int type, int platform) {
    // Fixed names ignore the platform, and the lookup needs no initialized manager.
    for (const FixedName& fixed : kFixedNames)
        if (fixed.type == type) return fixed.name;
    for (const ListName& entry : kListNames)
        if (entry.type == type) {
            std::wstring name;
            const short index = platform == 1 ? entry.scriptEntry : entry.entry;
            // A failed string lookup gives an empty name, the same answer as for an unknown type.
            if (GetIndexString(name, entry.list, index)) return name;
            return {};
        }
    return {};
}

} // namespace Zantiq::Orvella::Content
