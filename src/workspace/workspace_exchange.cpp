// Workspace archives: export of a workspace into a ".pws" file, import of one
// as a new workspace (unpacked beside the workspaces and moved in whole, so a
// failed import leaves nothing), the import parked until start-up is done,
// and the Workspace menu's Import, Export and Delete commands.
#include "workspace/workspace_exchange.h"

#include "commands/command_table.h"
#include "databinding/list_data_source.h"
#include "fileio/dialog_locations.h"
#include "platform/core/main_thread.h"
#include "platform/services/app_services.h"
#include "platform/services/user_experience_facets.h"
#include "platform/strings/kvo_string_bytes.h"
#include "platform/strings/string_table.h"
#include "platform/xml/xml_document.h"
#include "resources/file_dialogs.h"
#include "resources/string_lists.h"
#include "utility/fileutils.h"
#include "workspace/add_workspace_dialog.h"
#include "platform/file/compression.h"
#include "workspace/workspace_host.h"
#include "workspace/workspace_manager.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

namespace Utility = Zantiq::Orvella::Utility;

namespace Platform = Zantiq::Orvella::Platform;

namespace FileIO = Zantiq::Orvella::FileIO;

namespace fs = std::filesystem;
namespace DB = Zantiq::Orvella::DataBinding;
using Zantiq::Orvella::Workspace::WorkspaceHost;

namespace {

// The same type code filters the open and save dialogs and is stamped on an exported file, so an
// archive made here shows up in the import dialog by its type.
constexpr unsigned int kArchiveType = FourCC("PWS ");
constexpr unsigned int kCreator = FourCC("QXRV");
constexpr const char* kArchiveSettingsName = "Workspace.xml";
constexpr const char* kFrameworkFolderName = "Framework";
// The highest number tried after a taken name. The unnumbered name comes first, so a search covers
// at most 999 candidates.
constexpr int kNumberedNames = 998;

std::wstring wideOf(const std::string& bytes) { return std::wstring(Platform::KvoStringFromUtf8(bytes)); }

// The fallback is used in three cases: the string is not in the list, it cannot be fetched, or it
// is empty. The dialogs therefore have a prompt even without resources.
TKvoStringUTF8 indexText(short index, const char* fallback) {
    TKvoStringUTF8 text;
    if (IndexStringExists(1005, index) && GetIndexString(text, 1005, index) && !text.IsEmpty()) return text;
    return Platform::KvoStringFromUtf8(fallback);
}

Zantiq::Orvella::Framework::IUserExperience* ux() { return WorkspaceHost::get().experience(); }

// A yes-or-no question; nobody to ask (no framework) counts as no.
bool confirmed(const std::wstring& question) {
    // Any answer other than 1 counts as no, so closing the box some other way does not start an
    // import or a deletion.
    Zantiq::Orvella::Framework::IUserExperience* shown = ux();
    return shown != nullptr && shown->messageBox().ask(question, 5) == 1;
}

// Runs the named dialog of the framework; true when the user confirmed.
bool dialogConfirmed(const wchar_t* name) {
    Zantiq::Orvella::Framework::IUserExperience* shown = ux();
    Zantiq::Orvella::Framework::IDialog* dialog = shown ? shown->itemFactory().openDialog(name, 0) : nullptr;
    if (dialog == nullptr) return false;
    // The result is kept before release(), because the dialog must not be touched afterwards.
    const int result = dialog->run();
    dialog->release();
    return result == 1;
}

// A list of workspace names for a dialog, registered under its name while it lives.
class NameList {
public:
    // Each name is both key and shown text, which is why chosen() can return the key as the
    // workspace name. The additions are bracketed as one batch change. Keep the object alive until
    // the dialog has closed and chosen() has been read.
    NameList(const char* source, const std::vector<TKvoStringUTF8>& names) : m_list(source, std::wstring(), false) {
        m_list.batchChange(true);
        for (const TKvoStringUTF8& name : names) {
            const std::wstring text(name);
            m_list.addBack(text, text);
        }
        m_list.batchChange(false);
    }
    // An index past the end clears the selection instead of being passed on: select(1) on a list
    // of one name selects nothing.
    void select(unsigned long index) { m_list.setSelectedIndex(index < m_list.count() ? index : DB::NoSelection); }
    // The chosen name; empty when none is chosen.
    TKvoStringUTF8 chosen() const {
        const unsigned long index = m_list.getSelectedIndex();
        return index < m_list.count() ? TKvoStringUTF8(m_list.getKeyAtIndex(index)) : TKvoStringUTF8();
    }

private:
    DB::ListDataSource<std::wstring> m_list;
};

} // namespace

namespace Zantiq::Orvella::Workspace {

// The folder part goes first, so a dot in a folder name cannot be taken for the extension:
// "/x.y/Paint" gives "Paint", where cutting at the last dot first would leave "/x". A file called
// just ".pws" gives an empty name, so the caller has to check the result before using it.
TKvoStringUTF8 ArchiveWorkspaceName(const TKvoStringUTF8& archivePath) {
    std::string name = Platform::Utf8Bytes(archivePath);
    if (const std::size_t slash = name.rfind('/'); slash != std::string::npos) name.erase(0, slash + 1);
    if (const std::size_t dot = name.rfind('.'); dot != std::string::npos) name.erase(dot);
    return Platform::KvoStringFromUtf8(name);
}

TKvoStringUTF8 FreeImportName(const TKvoStringUTF8& base, const std::vector<TKvoStringUTF8>& existing,
                              const std::string& workspacesFolder) {
    // Number 0 stands for the base itself. With "Paint" and "Paint1" taken, the rounds try
    // "Paint", "Paint1" and "Paint2", and the last is returned.
    for (int number = 0; number <= kNumberedNames; ++number) {
        const TKvoStringUTF8 candidate =
            number == 0 ? base : Platform::KvoStringFromUtf8(Platform::Utf8Bytes(base) + std::to_string(number));
        // The check against the existing names cannot tell a taken name from an unusable one, so a
        // refused candidate is checked again with no names to clash with. If it still fails, the
        // search ends; otherwise the next number is tried.
        if (CheckWorkspaceName(candidate, existing) != WorkspaceNameProblem::None) {
            // A name that is no folder name stays one with a number after it.
            if (CheckWorkspaceName(candidate, {}) != WorkspaceNameProblem::None) return {};
            continue;
        }
        // Files beside the workspaces take the name too.
        struct stat info;
        // lstat looks at the entry itself, so even a link whose target is gone counts as taken.
        if (::lstat((workspacesFolder + "/" + Platform::Utf8Bytes(candidate)).c_str(), &info) == 0) continue;
        return candidate;
    }
    return {};
}

// The "SimpleProductName" variable wins, and the services' own product name is asked for when the
// variable is empty. The result is compared as a whole string with the version attribute in
// "Workspace.xml".
std::string ProductVersion() {
    Zantiq::Orvella::Framework::ICombinedServices* services = _AppServices();
    std::string version = services->getEnvVariable("SimpleProductName");
    if (version.empty()) version = Platform::Utf8Bytes(TKvoStringUTF8(services->getSimpleProductName()));
    return version;
}

bool KeepsInterfaceState(const std::string& folder, const std::string& productVersion) {
    const std::string settings = folder + "/" + kArchiveSettingsName;
    struct stat info;
    // lstat does not follow links, so a "Workspace.xml" that is a link fails the regular-file test
    // below, whatever it points to.
    if (::lstat(settings.c_str(), &info) != 0) return true;
    // A file that does not read, or whose root is not the framework's
    // document, is no interface state of this product either.
    Zantiq::Orvella::Platform::XML::Document document;
    // The order matters: the type is tested before anything is loaded, and the root pointer before
    // its attributes are read further down.
    if (!S_ISREG(info.st_mode) || !document.load(Platform::KvoStringFromUtf8(settings)) || document.root == nullptr) return false;
    const auto& attributes = document.root->attributes;
    // The version must match exactly. There is no notion of an older or newer version that would
    // still do.
    return document.root->name == "document" && attributes["key"] == "Root" &&
           attributes["version"] == productVersion;
}

} // namespace Zantiq::Orvella::Workspace

namespace WS = Zantiq::Orvella::Workspace;

// Writes the folder as it is on disk. Unsaved state of the current workspace is missing from the
// archive unless SerializeCurrentWorkspace ran first, as the command does. The name is tested
// before it becomes part of a path, since one with "/" could lead out of the workspaces folder.
bool CWorkspaceManager::ExportWorkspaceTo(const TKvoStringUTF8& name, const TKvoStringUTF8& path) {
    ORVELLA_ASSERT_MAIN_THREAD();
    if (m_workspacesFolder.IsEmpty() || !IsUsableName(name) || !fs::is_directory(fs::path(folderOf(name))))
        return fail(Text(L"NoSuchWorkspace", L"There is no workspace \"{1}\".", std::wstring(name)));
    std::string error;
    int skipped = 0;
    // Compress returns 0 on success. It also counts the entries it left out, which do not make the
    // export fail.
    if (Compression::Compress(Platform::KvoStringFromUtf8(folderOf(name)), path, nullptr, &error, &skipped) != 0)
        return fail(Text(L"NotExported", L"The workspace \"{1}\" could not be exported: {2}.", std::wstring(name),
                         wideOf(error)));
    (void)Utility::SetCreatorAndFiletype(path, kCreator, kArchiveType);
    // fail() serves here just to tell the user. Its false is dropped, because the archive was
    // written and the export counts as done.
    if (skipped > 0)
        (void)fail(Text(L"LinksLeftOut", L"{1} links or special files of the workspace were left out of the archive.",
                        std::to_wstring(skipped)));
    return true;
}

bool CWorkspaceManager::ExportWorkspace(const TKvoStringUTF8& name) {
    ORVELLA_ASSERT_MAIN_THREAD();
    TKvoStringUTF8 path;
    const unsigned int types[] = {kArchiveType};
    // Cancelling the dialog returns false without a message, unlike the failures in
    // ExportWorkspaceTo, which report themselves.
    if (!PSaveFileDialogEx(path, indexText(14, "Export the workspace as:"), Platform::KvoStringFromUtf8(Platform::Utf8Bytes(name) + ".pws"), 1, types,
                           *FileIO::FileLocation(FileIO::DialogLocation::WorkspaceArchives)))
        return false;
    return ExportWorkspaceTo(name, path);
}

void CWorkspaceManager::ExportWorkspace() {
    ORVELLA_ASSERT_MAIN_THREAD();
    // Palettes, preferences and recent brushes are saved first, so that the archive holds the
    // workspace as the user sees it now.
    SerializeCurrentWorkspace();
    (void)ExportWorkspace(m_currentWorkspace);
}

// Imports without switching: outName is set once the new folder is in place, and making it current
// is left to ImportWorkspace. An empty path means that the user picks the archive in a dialog.
bool CWorkspaceManager::ImportWorkspaceGetName(TKvoStringUTF8& outName, const TKvoStringUTF8& path, bool askFirst) {
    ORVELLA_ASSERT_MAIN_THREAD();
    if (!m_initialised) {
        // Only one import waits; a later request replaces it.
        if (!path.IsEmpty()) {
            // An empty path is not parked, because it would open a file dialog later without a
            // request from the user. The false returned here does not mean failure;
            // OpenWorkspaceArchive looks at m_importPending to tell the two apart.
            m_pendingImport = path;
            m_importPending = true;
        }
        return false;
    }
    TKvoStringUTF8 archive = path;
    if (archive.IsEmpty()) {
        unsigned int type = 0;
        const unsigned int types[] = {kArchiveType};
        if (!POpenFileDialogEx(archive, type, indexText(13, "Import the workspace archive:"), 1, types,
                               *FileIO::FileLocation(FileIO::DialogLocation::WorkspaceArchives)))
            return false;
    }
    // Messages show just the file name, not the whole path.
    const std::wstring shown = wideOf(fs::path(Platform::Utf8Bytes(archive)).filename().string());
    // The name is judged on its form alone here, with no list of existing names. A clash is
    // settled by numbering further down, but a bad form cannot be, so the user is asked to rename
    // the file.
    const TKvoStringUTF8 base = WS::ArchiveWorkspaceName(archive);
    if (CheckWorkspaceName(base, {}) != WorkspaceNameProblem::None)
        return fail(Text(L"ArchiveNameUnusable",
                         L"The archive \"{1}\" cannot be imported: \"{2}\" cannot be the name of a workspace. "
                         L"Rename the file and import it again.",
                         shown, std::wstring(base)));
    const TKvoStringUTF8 name = WS::FreeImportName(base, GetWorkspaceNames(), Platform::Utf8Bytes(m_workspacesFolder));
    if (name.IsEmpty())
        return fail(Text(L"NoFreeName", L"The archive \"{1}\" cannot be imported: every name from \"{2}\" on is taken.",
                         shown, std::wstring(base)));
    // Nothing is replaced: a taken name gives a numbered one, which the user
    // hears of before the import. An archive that came from outside is only
    // imported when the user says so.
    if (name != base) {
        // A numbered name is confirmed even when askFirst is false, since the user would otherwise
        // look for the workspace under the wrong name. Importing "Paint.pws" beside an existing
        // "Paint" asks about "Paint1".
        if (!confirmed(Text(L"ImportUnderOtherName",
                            L"A workspace \"{1}\" exists already and is kept. Import the archive as the new workspace "
                            L"\"{2}\" and make it current?",
                            std::wstring(base), std::wstring(name))))
            return false;
    } else if (askFirst && !confirmed(Text(L"ImportFromOutside",
                                           L"Import the workspace archive \"{1}\" as the new workspace \"{2}\" and "
                                           L"make it current?",
                                           shown, std::wstring(name)))) {
        return false;
    }
    // Unpacked in the " Config" folder, beside the workspaces, and moved in
    // whole once it is complete.
    const fs::path staging = fs::path(Platform::Utf8Bytes(m_configFolder)) / (".import of " + Platform::Utf8Bytes(name));
    std::error_code ignored;
    fs::remove_all(staging, ignored);
    std::string error;
    // A missing " Config" folder is not returned at once. It fills error and falls through to the
    // clean-up and message at the end, which a failed unpacking and a failed move share.
    if (!fs::is_directory(fs::path(Platform::Utf8Bytes(m_configFolder)), ignored))
        error = Platform::Utf8Bytes(m_configFolder) + " is missing";
    else if (Compression::Decompress(archive, nullptr, Platform::KvoStringFromUtf8(staging.string()), &error) == 0) {
        // Another version's interface state would mislead this one's framework.
        if (!WS::KeepsInterfaceState(staging.string(), WS::ProductVersion())) {
            // The mismatch is told but does not stop the import: the interface state is dropped
            // and everything else in the archive is kept.
            if (Zantiq::Orvella::Framework::IUserExperience* shown = ux())
                shown->messageBox().keyed("Error Messages|Workspace Version Mismatch 2", 1);
            else
                (void)fail(Zantiq::Orvella::Platform::String::Table::instance()->getString(
                    L"Error Messages", L"Workspace Version Mismatch 2"));
            fs::remove_all(staging / kFrameworkFolderName, ignored);
            fs::remove(staging / kArchiveSettingsName, ignored);
        }
        // The move has its own error code, so errors ignored during clean-up cannot be mistaken
        // for a failed move.
        std::error_code moved;
        fs::rename(staging, fs::path(folderOf(name)), moved);
        if (!moved) {
            outName = name;
            // The menu is rebuilt here, so the list already holds the new workspace when the
            // caller switches to it.
            BuildMenu();
            return true;
        }
        error = moved.message();
    }
    fs::remove_all(staging, ignored);
    return fail(Text(L"NotImported", L"The archive \"{1}\" could not be imported: {2}.", shown, wideOf(error)));
}

bool CWorkspaceManager::ImportWorkspace(const TKvoStringUTF8& path, bool rebuildBrushSearch, bool askFirst) {
    ORVELLA_ASSERT_MAIN_THREAD();
    TKvoStringUTF8 name;
    if (!ImportWorkspaceGetName(name, path, askFirst)) return false;
    // The switch reports itself when it cannot make the workspace current.
    (void)SelectWorkspaceByName(name, rebuildBrushSearch);
    // True means that the archive was imported, even if the switch to the new workspace failed.
    return true;
}

void CWorkspaceManager::DelayImportWorkspace() {
    ORVELLA_ASSERT_MAIN_THREAD();
    // Before Initialize the flag is left alone, so an early call does not lose the parked import.
    if (!m_initialised) return;
    const bool pending = m_importPending;
    // The flag is cleared before the import runs, so a further call while its questions are open
    // does not start the same import twice.
    m_importPending = false;
    // A parked import always came from outside.
    if (pending) (void)ImportWorkspace(m_pendingImport, true, true);
}

bool CWorkspaceManager::OpenWorkspaceArchive(const TKvoStringUTF8& path) {
    ORVELLA_ASSERT_MAIN_THREAD();
    // A parked import counts as accepted: before start-up is done ImportWorkspace returns false,
    // but m_importPending is then set and the caller gets true.
    return ImportWorkspace(path, true, true) || m_importPending;
}

void CWorkspaceManager::CMDImportWorkspace(const CMDParams&) {
    (void)GetInstance()->ImportWorkspace(TKvoStringUTF8(), true);
}

void CWorkspaceManager::CMDExportWorkspace(const CMDParams&) {
    GetInstance()->ExportWorkspace();
}

bool CWorkspaceManager::CMDDeleteWorkspaceUpdate(CMDUpdateParams& params) {
    // The generic check comes first, so the workspaces folder is not listed when the command is
    // refused anyway.
    return CMDGenericUpdate(params) && GetInstance()->GetWorkspaceNames().size() > 1;
}

void CWorkspaceManager::CMDDeleteWorkspace(const CMDParams&) {
    ORVELLA_ASSERT_MAIN_THREAD();
    CWorkspaceManager* manager = GetInstance();
    const std::vector<TKvoStringUTF8> names = manager->GetWorkspaceNames();
    // The last workspace is never deleted.
    if (names.size() < 2) return;
    NameList list("workspace-list", names);
    const auto& menu = manager->m_workspaceList;
    const std::wstring first = menu.count() > 0 ? menu.getKeyAtIndex(0) : std::wstring();
    // Row 0 is preselected when the menu's first entry is the current workspace, row 1 otherwise.
    // With A, B and C, current A preselects A and current C preselects B.
    list.select(first == std::wstring(manager->m_currentWorkspace) ? 0 : 1);
    if (!dialogConfirmed(L"Delete Workspace")) return;
    const TKvoStringUTF8 victim = list.chosen();
    bool found = false;
    // This text marks the name with {0}, not with the {1} and {2} of the "Workspaces" strings, so
    // it does not go through Text().
    std::wstring warning = Zantiq::Orvella::Platform::String::Table::instance()->getString(
        L"WorkspaceDialogs", L"DeleteWarning", found);
    if (!found || warning.empty())
        warning = L"The workspace \"{0}\" and everything in it will be deleted. Delete it?";
    for (std::size_t at = warning.find(L"{0}"); at != std::wstring::npos; at = warning.find(L"{0}", at))
        warning.replace(at, 3, std::wstring(victim));
    if (!confirmed(warning) || victim.IsEmpty()) return;
    if (victim == manager->m_currentWorkspace) {
        // The list to switch to leaves out the workspace being deleted, so the user cannot pick it
        // again.
        std::vector<TKvoStringUTF8> others;
        for (const TKvoStringUTF8& name : names)
            if (name != victim) others.push_back(name);
        NameList switchList("workspace-switch-list", others);
        switchList.select(0);
        // Cancelling here ends the whole command, with nothing deleted and the current workspace
        // unchanged.
        if (!dialogConfirmed(L"Switch Workspace")) return;
        const TKvoStringUTF8 next = switchList.chosen();
        if (next.IsEmpty()) return;
        // The workspace in use is deleted only once another one is in use.
        if (!manager->SelectWorkspaceByName(next, true) || manager->m_currentWorkspace == victim) {
            (void)manager->fail(Text(L"StillInUse",
                                     L"The workspace \"{1}\" is still in use and is not deleted.",
                                     std::wstring(victim)));
            return;
        }
    }
    (void)manager->DeleteWorkspace(victim);
}
