// Where content lives: the content domains (the installed program, its
// resources, templates, the user's current workspace, the user folder that
// holds all workspaces, a resources sub-folder and the presets), the workspace
// reset offered at start-up, and the default names of content files and
// folders. The shell hands it the base folders (the XDG ones) at start-up.
#pragma once

#include "platform/core/registered.h"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace Zantiq::Orvella::Content {

enum class ContentDomain : std::uint8_t {
    Installation = 0,
    Resources = 1,
    Templates = 2,
    Workspace = 3,
    UserFolder = 4,
    ResourceSupport = 5,
    Presets = 6,
};
inline constexpr int kContentDomainCount = 7;

// 0 resets every workspace, 1 the current one, anything else (2) none.
enum ResetWorkspacesResult : int { kResetAll = 0, kResetCurrent = 1, kResetNone = 2 };

// What the workspace manager tells the content folders; the shell registers
// it. Default (a program without the manager): one workspace, "Default", and
// no reset offered.
class IWorkspaceFolders {
public:
    virtual ~IWorkspaceFolders() = default;
    // The user-folder check found (and made) the folder that holds the
    // workspaces; the manager reads the current workspace's name from it.
    // False when the manager cannot use it (it has said why).
    virtual bool setWorkspacesFolder(const std::wstring& /*folder*/) { return true; }
    virtual std::wstring currentWorkspaceFolderName() { return L"Default"; }
    virtual std::vector<std::wstring> workspaceNames() { return {L"Default"}; }
    // The user's answer to the reset offer (Shift held at start-up).
    virtual ResetWorkspacesResult askReset(bool& keepBrushes, bool& keepLibraries,
                                           bool& keepPalettes) {
        keepBrushes = keepLibraries = keepPalettes = true;
        return kResetNone;
    }
};

// The base folders the shell finds for the content folders, each ending
// with "/": the installed program, its resources, and the user's data home
// (XDG_DATA_HOME) in which the user folder is made.
struct ContentRoots {
    std::wstring installation;
    std::wstring resources;
    std::wstring userDataHome;
};

class ContentsManager {
public:
    // The names the user folder is made of (below the data home).
    static constexpr const wchar_t* kUserFolderName = L"Orvella/";
    static constexpr const wchar_t* kVersionFolderName = L"Content";
    static constexpr const wchar_t* kTemporaryFolderName = L"Orvella-temporary-and-transient";
    // The content library's manager: the one a test lends, else one made on
    // first use; finalize returns it to its uninitialized state.
    static ContentsManager* GetInstance();
    static void finalize();

    ContentsManager() = default;
    virtual ~ContentsManager() = default;

    // Asks the workspaces whether to reset (only when shiftHeld).
    ResetWorkspacesResult shouldResetUserWorkspace(bool shiftHeld);
    // Finds or makes the user folder (resetting as asked) and sets every
    // domain; 0, or an error code with the manager left uninitialized.
    int Initialize(const ContentRoots& roots, ResetWorkspacesResult reset);
    // The same with no reset (a workspace switch).
    int Reinitialize();
    bool IsInitialized() const { return mInitialized; }

    // The domain's folder ending with "/"; throws std::logic_error
    // ("Uninitialized ContentsManager") before Initialize.
    std::wstring GetPath(ContentDomain domain) const;
    std::wstring GetPath(int domain) const;
    // The default file or folder name of a content kind (platform 1: the
    // name recorded scripts use); empty for a kind without one.
    static std::wstring GetDefaultFileName(int type, int platform = 0);

    void SetKeepFlags(bool brushes, bool libraries, bool palettes);

private:
    int CheckForUserFolder(ResetWorkspacesResult reset);
    void cleanAllWorkspaces(const std::wstring& tempFolder, const std::wstring& userFolder);
    void cleanWorkspace(const std::wstring& tempFolder, const std::wstring& workspaceFolder);

    bool mInitialized = false;
    bool mKeepBrushes = true;
    bool mKeepLibraries = true;
    bool mKeepPalettes = true;
    ContentRoots mRoots;
    std::wstring mDomains[kContentDomainCount];
};

} // namespace Zantiq::Orvella::Content
