// The New Workspace dialog: the new workspace's name, checked as it is typed,
// and the workspace it starts from (the factory entry or an existing one).
#pragma once

#include "platform/strings/kvo_string.h"

#include <string>
#include <vector>

// Why a name cannot name a new workspace; None when it can.
enum class WorkspaceNameProblem { None, Empty, Exists, ExistsOtherCase, NotFolderName };

// Checks a name against the existing workspaces' names. Besides an equal
// name, a name that differs from an existing one only in letter case is
// refused: on a file system that ignores case it names that workspace's folder.
WorkspaceNameProblem CheckWorkspaceName(const TKvoStringUTF8& name, const std::vector<TKvoStringUTF8>& existing);
// The user's text for a problem (empty for None).
std::wstring WorkspaceNameProblemText(WorkspaceNameProblem problem);

class CAddWorkspaceDlg {
public:
    // The base offered first when there is no other workspace is `current`.
    explicit CAddWorkspaceDlg(const TKvoStringUTF8& current);
    CAddWorkspaceDlg(const CAddWorkspaceDlg&) = delete;
    CAddWorkspaceDlg& operator=(const CAddWorkspaceDlg&) = delete;

    // Shows the dialog "New Workspace" until the user confirms an acceptable
    // name or cancels: 0 with a name, -128 when cancelled or when no dialog
    // can be shown. The flag has no effect.
    int DoDialog(bool = false);
    const TKvoStringUTF8& GetNewWorkspaceName() const { return m_newName; }
    // Empty when the factory entry was chosen, else the chosen workspace's name.
    TKvoStringUTF8 GetBaseWorkspace() const;
    // True when the name equals an existing workspace's name.
    static bool WorkspaceNameAlreadyExists(const TKvoStringUTF8& name);
    // The factory entry's text (entry 15 of string list 1005).
    static TKvoStringUTF8 FactoryEntryText();

private:
    TKvoStringUTF8 m_newName;
    TKvoStringUTF8 m_base;
    TKvoStringUTF8 m_factory;
};
