/*
 * Asks for a new workspace's name and the workspace to base it on, and repeats the question until
 * the name can be used or the user cancels. DoDialog creates the name, problem and base sources
 * under fixed keys and fills the base list. While they exist, a watcher answers each change of the
 * name by running CheckWorkspaceName and putting the matching text in the problem source. After a
 * confirmation the same check decides whether the loop ends. The outcome goes into m_newName and
 * m_base, which the getters hand out, so they are to be read after DoDialog has returned 0.
 */
#include "workspace/add_workspace_dialog.h"

#include "databinding/data_source.h"
#include "databinding/list_data_source.h"
#include "platform/core/main_thread.h"
#include "platform/services/user_experience_facets.h"
#include "platform/strings/string_table.h"
#include "resources/string_lists.h"
#include "workspace/workspace_host.h"
#include "workspace/workspace_manager.h"

namespace DB = Zantiq::Orvella::DataBinding;

namespace {

constexpr const char* kNameSource = "Dialog-New-Workspace-Name";
constexpr const char* kBasesSource = "Dialog-Workspace-Names";
constexpr const char* kProblemSource = "Dialog-New-Workspace-Problem";

// Takes its argument by value because ToLower changes the string in place.
TKvoStringUTF8 folded(TKvoStringUTF8 text) {
    text.ToLower();
    return text;
}

// The built-in English text is used both when the table lacks the key and when its entry is empty.
std::wstring text(const wchar_t* key, const wchar_t* fallback) {
    bool found = false;
    std::wstring value = Zantiq::Orvella::Platform::String::Table::instance()->getString(L"Workspaces", key, found);
    return found && !value.empty() ? value : std::wstring(fallback);
}

// Keeps the problem line under the name up to date as the name is typed.
class NameWatcher final : public DB::IDataListener {
public:
    NameWatcher(DB::DataSource<std::wstring>& name, DB::DataSource<std::wstring>& problem)
        : m_name(name), m_problem(problem) {
        m_name.registerForChangeNotifications(this, true);
    }
    ~NameWatcher() override { m_name.unregisterForChangeNotifications(this); }
    NameWatcher(const NameWatcher&) = delete;
    NameWatcher& operator=(const NameWatcher&) = delete;

    void onSourceChanged(const DB::IDataSource*) override {
        const TKvoStringUTF8 typed(m_name.getValue());
        const std::wstring shown =
            WorkspaceNameProblemText(CheckWorkspaceName(typed, CWorkspaceManager::GetInstance()->GetWorkspaceNames()));
        // Written only on a real change, so typing on within the same problem does not notify the
        // listeners of the problem source again.
        if (m_problem.getValue() != shown) m_problem.setValue(shown, nullptr);
    }

private:
    DB::DataSource<std::wstring>& m_name;
    DB::DataSource<std::wstring>& m_problem;
};

} // namespace

// The whole list is searched for an equal name before a case-only match is reported. With "Paint"
// and "paint" existing, "paint" first notes the other-case match and then returns Exists.
WorkspaceNameProblem CheckWorkspaceName(const TKvoStringUTF8& name, const std::vector<TKvoStringUTF8>& existing) {
    if (name.IsEmpty()) return WorkspaceNameProblem::Empty;
    const TKvoStringUTF8 lower = folded(name);
    bool otherCase = false;
    for (const TKvoStringUTF8& other : existing) {
        if (other == name) return WorkspaceNameProblem::Exists;
        if (folded(other) == lower) otherCase = true;
    }
    if (otherCase) return WorkspaceNameProblem::ExistsOtherCase;
    TKvoStringUTF8 copy = name;
    if (!copy.IsFolderNameCompliant() || !CWorkspaceManager::IsUsableName(name))
        return WorkspaceNameProblem::NotFolderName;
    return WorkspaceNameProblem::None;
}

std::wstring WorkspaceNameProblemText(WorkspaceNameProblem problem) {
    switch (problem) {
    case WorkspaceNameProblem::None: return {};
    case WorkspaceNameProblem::Empty: return text(L"NameEmpty", L"Type a name for the new workspace.");
    case WorkspaceNameProblem::Exists: return text(L"NameExists", L"A workspace of that name exists.");
    case WorkspaceNameProblem::ExistsOtherCase:
        return text(L"NameExistsOtherCase", L"A workspace of that name exists (letter case aside).");
    case WorkspaceNameProblem::NotFolderName:
        return text(L"NameNotFolder",
                    L"A name holds none of \\ / : * ? \" < > |, does not begin with a space and does not end "
                    L"with a space or a dot.");
    }
    return {};
}

CAddWorkspaceDlg::CAddWorkspaceDlg(const TKvoStringUTF8& current) : m_base(current), m_factory(FactoryEntryText()) {}

TKvoStringUTF8 CAddWorkspaceDlg::FactoryEntryText() {
    TKvoStringUTF8 entry;
    if (IndexStringExists(1005, 15) && GetIndexString(entry, 1005, 15) && !entry.IsEmpty()) return entry;
    return TKvoStringUTF8(std::wstring(L"Factory Default"));
}

TKvoStringUTF8 CAddWorkspaceDlg::GetBaseWorkspace() const {
    static const TKvoStringUTF8 empty;
    // The factory entry is recognised by its text, compared with the copy taken in the
    // constructor.
    return m_base == m_factory ? empty : m_base;
}

// A name that differs only in letter case gives false here, although DoDialog refuses it too.
bool CAddWorkspaceDlg::WorkspaceNameAlreadyExists(const TKvoStringUTF8& name) {
    return CheckWorkspaceName(name, CWorkspaceManager::GetInstance()->GetWorkspaceNames()) ==
           WorkspaceNameProblem::Exists;
}

int CAddWorkspaceDlg::DoDialog(bool) {
    ORVELLA_ASSERT_MAIN_THREAD();
    DB::DataSource<std::wstring> name(kNameSource, std::wstring(), false);
    DB::DataSource<std::wstring> problem(kProblemSource, std::wstring(), false);
    DB::ListDataSource<std::wstring> bases(kBasesSource, std::wstring(), false);
    const std::wstring factory(m_factory);
    bases.batchChange(true);
    bases.addBack(factory, factory);
    for (const TKvoStringUTF8& existing : CWorkspaceManager::GetInstance()->GetWorkspaceNames()) {
        const std::wstring entry(existing);
        bases.addBack(entry, entry);
    }
    // The factory entry holds index 0, so index 1 is the first existing workspace. Without any
    // workspace the count is 1 and nothing is selected.
    bases.setSelectedIndex(bases.count() >= 2 ? 1 : DB::NoSelection);
    bases.batchChange(false);
    // Declared after the sources, so it is destroyed before them and can still unregister from the
    // name.
    NameWatcher watcher(name, problem);
    Zantiq::Orvella::Framework::IUserExperience* ux = Zantiq::Orvella::Workspace::WorkspaceHost::get().experience();
    if (ux == nullptr) return -128;
    // Each turn opens and releases a fresh dialog object, while the sources outlive the turns and
    // keep what was typed and chosen.
    for (;;) {
        Zantiq::Orvella::Framework::IDialog* dialog = ux->itemFactory().openDialog(L"New Workspace", 0);
        if (dialog == nullptr) return -128;
        const int result = dialog->run();
        dialog->release();
        if (result != 1) return -128;
        const TKvoStringUTF8 typed(name.getValue());
        if (CheckWorkspaceName(typed, CWorkspaceManager::GetInstance()->GetWorkspaceNames()) !=
            WorkspaceNameProblem::None)
            continue; // shown again with the reason under the name
        // The members change only here, so a cancelled dialog leaves the earlier name and base as
        // they were.
        m_newName = typed;
        m_base = TKvoStringUTF8(bases.getSelectedKey());
        return 0;
    }
}
