/*
 * Asks how to reset the workspaces and turns the answer into options and a result code. The
 * dialog's state lives in a set of data sources that exist before the dialog opens and outlast it.
 * Each change to an input source is gathered into a ResetWorkspacesChoice, whose rules set the
 * derived sources. After the dialog closes, the same gathering gives the final answer.
 */
#include "workspace/reset_workspaces.h"

#include "databinding/data_source.h"
#include "platform/core/main_thread.h"
#include "platform/services/user_experience_facets.h"
#include "platform/strings/string_table.h"
#include "workspace/workspace_host.h"

namespace DB = Zantiq::Orvella::DataBinding;
using Zantiq::Orvella::Content::ResetWorkspacesResult;

namespace {

// An entry that is present but empty also gives the fallback.
std::wstring resetText(const wchar_t* key, const wchar_t* fallback) {
    bool found = false;
    std::wstring value =
        Zantiq::Orvella::Platform::String::Table::instance()->getString(L"ResetWorkspaces", key, found);
    return found && !value.empty() ? value : std::wstring(fallback);
}

// The dialog's sources while it is shown; every change recomputes which
// controls are enabled and the line that says why no reset is offered.
class ResetSources final : public DB::IDataListener {
public:
    // Listens to the five inputs only, so setting the three derived sources does not call back
    // into this object. The direct call at the end brings the derived values in line before the
    // first change; its null argument is harmless because the handler ignores it.
    ResetSources() {
        for (DB::IDataSource* source :
             std::initializer_list<DB::IDataSource*>{&m_way, &m_brushes, &m_libraries, &m_palettes, &m_scope})
            source->registerForChangeNotifications(this, false);
        onSourceChanged(nullptr);
    }
    // The members are destroyed after this body, so the sources still exist while the listener is
    // taken off them.
    ~ResetSources() override {
        for (DB::IDataSource* source :
             std::initializer_list<DB::IDataSource*>{&m_way, &m_brushes, &m_libraries, &m_palettes, &m_scope})
            source->unregisterForChangeNotifications(this);
    }
    ResetSources(const ResetSources&) = delete;
    ResetSources& operator=(const ResetSources&) = delete;

    // Forces the raw values into range: a way other than 1 counts as 0, and a scope other than
    // kResetCurrent counts as kResetAll.
    ResetWorkspacesChoice choice() const {
        ResetWorkspacesChoice c;
        c.way = m_way.getValue() == 1 ? 1 : 0;
        c.brushes = m_brushes.getValue();
        c.libraries = m_libraries.getValue();
        c.palettes = m_palettes.getValue();
        c.scope = m_scope.getValue() == Zantiq::Orvella::Content::kResetCurrent ? Zantiq::Orvella::Content::kResetCurrent
                                                                                : Zantiq::Orvella::Content::kResetAll;
        return c;
    }

    // With way 0 and no box ticked, the boxes stay enabled, reset is disabled and the line
    // appears. Switching to way 1 disables the boxes, enables reset and clears the line. Each
    // source is set only when its value differs, which avoids needless notifications.
    void onSourceChanged(const DB::IDataSource*) override {
        const ResetWorkspacesChoice c = choice();
        if (m_boxesEnabled.getValue() != c.boxesEnabled()) m_boxesEnabled.setValue(c.boxesEnabled(), nullptr);
        if (m_resetEnabled.getValue() != c.resetEnabled()) m_resetEnabled.setValue(c.resetEnabled(), nullptr);
        const std::wstring why =
            c.resetEnabled() ? std::wstring()
                             : resetText(L"NothingKept", L"Tick what to keep, or choose to reset everything.");
        if (m_problem.getValue() != why) m_problem.setValue(why, nullptr);
    }

private:
    // The starting values match the defaults of ResetWorkspacesChoice, so an untouched dialog
    // keeps all three kinds and resets all workspaces.
    DB::DataSource<int> m_way{"Reset-Workspaces-Way", 0, false};
    DB::DataSource<bool> m_brushes{"Reset-Workspaces-Keep-Brushes", true, false};
    DB::DataSource<bool> m_libraries{"Reset-Workspaces-Keep-Libraries", true, false};
    DB::DataSource<bool> m_palettes{"Reset-Workspaces-Keep-Palettes", true, false};
    DB::DataSource<int> m_scope{"Reset-Workspaces-Scope", Zantiq::Orvella::Content::kResetAll, false};
    DB::DataSource<bool> m_boxesEnabled{"Reset-Workspaces-Boxes-Enabled", true, false};
    DB::DataSource<bool> m_resetEnabled{"Reset-Workspaces-Reset-Enabled", true, false};
    DB::DataSource<std::wstring> m_problem{"Reset-Workspaces-Problem", std::wstring(), false};
};

} // namespace

// Each box has a byte of its own: brushes and palettes without libraries give 0x10001.
uint32_t ResetWorkspacesChoice::boxStates() const {
    if (way != 0) return 0;
    return (brushes ? 1u : 0u) | (libraries ? 1u << 8 : 0u) | (palettes ? 1u << 16 : 0u);
}

// Tests each byte for being nonzero. With the second way the packed value is 0, so all three
// options come out false whatever the boxes hold.
ResetWorkspacesOptions ResetWorkspacesChoice::options() const {
    const uint32_t states = boxStates();
    return {(states & 0xff) != 0, ((states >> 8) & 0xff) != 0, ((states >> 16) & 0xff) != 0};
}

ResetWorkspacesResult getResetWorkspacesResult(ResetWorkspacesOptions& options) {
    ORVELLA_ASSERT_MAIN_THREAD();
    Zantiq::Orvella::Framework::IUserExperience* ux =
        Zantiq::Orvella::Workspace::WorkspaceHost::get().experience();
    if (ux == nullptr) return Zantiq::Orvella::Content::kResetNone;
    // Stands outside the loop so that the user's ticks survive when the question is asked again.
    ResetSources sources;
    for (;;) {
        Zantiq::Orvella::Framework::IDialog* dialog = ux->itemFactory().openDialog(L"ResetWorkspaceWindow", 0);
        if (dialog == nullptr) return Zantiq::Orvella::Content::kResetNone;
        const int result = dialog->run();
        // Released before the result is looked at, so no path below leaves the dialog held.
        dialog->release();
        if (result != 1) return Zantiq::Orvella::Content::kResetNone;
        const ResetWorkspacesChoice choice = sources.choice();
        // OK with nothing to do: asked again, the line says why.
        if (!choice.resetEnabled()) continue;
        // The caller's options are written only here, once an answer has been accepted.
        options = choice.options();
        return static_cast<ResetWorkspacesResult>(choice.scope);
    }
}
