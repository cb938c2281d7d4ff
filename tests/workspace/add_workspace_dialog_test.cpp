// The rule a new workspace's name follows.
#include "workspace/add_workspace_dialog.h"
#include "workspace/delete_layout_dialog.h"

#include "workspace_fixture.h"

namespace orvella_test {
namespace {

class AddWorkspaceName : public WorkspaceTest {};

TEST_F(AddWorkspaceName, RefusesTakenAndUnusableNamesAndAcceptsTheRest) {
    const std::vector<TKvoStringUTF8> existing{U("Default"), U("Ink Work"), U("Élan")};
    using P = WorkspaceNameProblem;
    const struct {
        const char* name;
        P problem;
    } cases[] = {
        {"", P::Empty},
        {"Default", P::Exists},
        {"Ink Work", P::Exists},
        // Only the letter case differs: the same folder where case is ignored.
        {"default", P::ExistsOtherCase},
        {"INK WORK", P::ExistsOtherCase},
        {"éLAN", P::ExistsOtherCase},
        {"a/b", P::NotFolderName},
        {"a:b", P::NotFolderName},
        {"a<b", P::NotFolderName},
        {" lead", P::NotFolderName},
        {"trail ", P::NotFolderName},
        {"trail.", P::NotFolderName},
        {"...", P::NotFolderName},
        {"   ", P::NotFolderName},
        {"Defaults", P::None},
        {"Ink.Work 2", P::None},
        {"Wasserfarbe ü", P::None},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CheckWorkspaceName(U(c.name), existing), c.problem) << '"' << c.name << '"';
        EXPECT_EQ(WorkspaceNameProblemText(c.problem).empty(), c.problem == P::None) << c.name;
    }
    EXPECT_EQ(CheckWorkspaceName(U("Default"), {}), P::None);
}

} // namespace
} // namespace orvella_test

namespace orvella_test {
namespace {

// The user's layouts in memory, with the deletions asked for.
struct LayoutSet : Zantiq::Orvella::Workspace::IPaletteLayoutSet {
    std::map<std::wstring, std::wstring> layouts() override { return held; }
    bool remove(size_t position) override {
        removed.push_back(position);
        held.erase(std::next(held.begin(), std::ptrdiff_t(position)));
        return true;
    }
    void rebuildMenu() override { ++rebuilt; }
    std::map<std::wstring, std::wstring> held;
    std::vector<size_t> removed;
    int rebuilt = 0;
};

class DeleteLayoutDialog : public WorkspaceTest {
protected:
    LayoutSet set;
    ScopedSlot<Zantiq::Orvella::Workspace::PaletteLayoutSet> setSlot{&set};
};

// The list shows the layouts in key order with their positions as keys, the
// first one chosen; OK deletes the chosen one, found again by its key when
// the set changed meanwhile; with none, or a key gone, nothing is deleted.
TEST_F(DeleteLayoutDialog, OkDeletesTheChosenLayoutFoundAgainByItsKey) {
    set.held = {{L"k1", L"Gamma"}, {L"k2", L"Alpha"}, {L"k3", L"Beta"}};
    Zantiq::Orvella::Workspace::PaletteDeleteLayoutDlg dialog;
    dialog.ResetPalettesLayout();
    auto& list = dialog.list();
    ASSERT_EQ(list.count(), 3u);
    for (unsigned long i = 0; i < 3; ++i) {
        EXPECT_EQ(list.getKeyAtIndex(i), short(i));
        EXPECT_EQ(list.getValueAtIndex(i), (std::vector<std::wstring>{L"Gamma", L"Alpha", L"Beta"})[i]);
    }
    EXPECT_EQ(list.getSelectedIndex(), 0u);
    EXPECT_EQ(dialog.selectedLayout(), 0);
    ASSERT_TRUE(list.setSelectedIndex(2));
    EXPECT_EQ(dialog.selectedLayout(), 2);
    // A layout before it went while the dialog was open.
    set.held.erase(L"k1");
    dialog.onOK();
    EXPECT_EQ(set.removed, std::vector<size_t>{1});
    EXPECT_EQ(set.rebuilt, 1);
    EXPECT_EQ(list.count(), 1u) << "refilled";

    // The chosen layout itself went: nothing is deleted.
    set.removed.clear();
    set.held.clear();
    dialog.onOK();
    EXPECT_TRUE(set.removed.empty());
    // With no layouts the list is empty and OK does nothing.
    dialog.ResetPalettesLayout();
    EXPECT_TRUE(list.empty());
    dialog.onOK();
    EXPECT_TRUE(set.removed.empty());
    EXPECT_EQ(set.rebuilt, 1);
    // Without a framework there is no dialog to show.
    set.held = {{L"only", L"Only"}};
    Zantiq::Orvella::Workspace::show_palette_delete_layout();
    EXPECT_EQ(set.held.size(), 1u);
}

} // namespace
} // namespace orvella_test
