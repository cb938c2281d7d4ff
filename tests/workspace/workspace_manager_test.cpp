// The workspace manager: the name file, the list of workspaces, making,
// copying and deleting workspace folders with every failure reported and
// nothing half done, and names that must not reach outside the folder.
#include "workspace_fixture.h"

#include "databinding/data_source_registry.h"
#include "workspace/workspace_switch.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace orvella_test {
namespace {

// Runs the workspace manager singleton on a scratch disk and checks its return values, the files
// it leaves and what it asked of the recording host. A test lays out files under the scratch
// "Workspaces" folder, points the manager there with managerIn, calls it, and then reads the disk
// and the bound list back. The host's calls and failures pile up through a test, so steps that
// count them clear them first. The base fixture finalizes the singleton afterwards, so no folder
// or list carries over to the next test.
class WorkspaceManager : public WorkspaceTest {
protected:
    // The manager is not made here, so a test can still write its files, or look at the registry,
    // before the first GetInstance call.
    void SetUp() override {
        WorkspaceTest::SetUp();
        folder = scratch.folder("Workspaces");
    }
    CWorkspaceManager& manager() { return *CWorkspaceManager::GetInstance(); }
    // A refused folder is recorded as a failure but the test goes on, and the manager is returned
    // for chaining. Tests that expect a refusal call SetWorkspacesFolder themselves.
    CWorkspaceManager& managerIn(const std::string& path) {
        EXPECT_TRUE(manager().SetWorkspacesFolder(U(path)));
        return manager();
    }
    // Asks the manager for the names directly. They are sorted so that a comparison does not rest
    // on the order in which they arrive.
    std::vector<std::string> listed() {
        std::vector<std::string> out;
        for (const TKvoStringUTF8& name : manager().GetWorkspaceNames()) out.push_back(S(name));
        std::sort(out.begin(), out.end());
        return out;
    }
    // Reads the data source behind the menu, which changes only when the list is rebuilt, so it
    // can lag behind the folders on disk.
    std::vector<std::wstring> listTexts() {
        auto& list = manager().WorkspaceList();
        std::vector<std::wstring> out;
        for (unsigned long i = 0; i < list.count(); ++i) out.push_back(list.getValueAtIndex(i));
        std::sort(out.begin(), out.end());
        return out;
    }
    // Has no slash at its end: tests append "/Name" for something inside it and " Config" for the
    // folder beside it.
    std::string folder;
};

// One manager takes every case in turn, so setting the same folder again must bring in the new
// name. "Two\rWords\r" stops at the first carriage return and gives "Two", while "Painting\n" has
// none and keeps its line feed as part of the name.
TEST_F(WorkspaceManager, TheNameFileIsReadUpToItsCarriageReturn) {
    struct Case {
        const char* bytes; // null: no name file
        const char* name;
    };
    const Case cases[] = {
        {nullptr, "Default"},
        {"Painting\r\n", "Painting"},
        {"Painting\n", "Painting\n"},
        {"Sketch", "Sketch"},
        {"Two\rWords\r", "Two"},
        // Names that would make the workspaces folder, or one outside it, the
        // workspace give the default.
        {"", "Default"},
        {"\r", "Default"},
        {"..\r", "Default"},
        {".\r", "Default"},
        {"../../elsewhere\r", "Default"},
        {"a/b\r", "Default"},
    };
    for (const Case& c : cases) {
        // Clears the previous round's file; removing a file that is not there is no error, so the
        // first round passes too.
        fs::remove(folder + "/Workspace.name");
        if (c.bytes) scratch.write("Workspaces/Workspace.name", c.bytes);
        managerIn(folder);
        EXPECT_EQ(S(manager().GetCurrentWSFolderName()), c.name) << (c.bytes ? c.bytes : "(none)");
    }
    EXPECT_EQ(S(manager().GetSelectedWorkspaceNameFileName()), folder + "/Workspace.name");
    // The config folder lies beside the workspaces folder and not in it, so it cannot turn up in
    // the list as a workspace.
    EXPECT_EQ(S(manager().GetConfigFolder()), folder + " Config");
    EXPECT_TRUE(fs::is_directory(folder + " Config"));
    // The last case, "a/b", fell back to the default, which is why the settings path runs through
    // "Default".
    EXPECT_EQ(S(manager().GetCurrentWorkspaceSettingsFileName()), folder + "/Default/Workspace.xml");
}

TEST_F(WorkspaceManager, SavingTheNameWritesItAndOneCarriageReturn) {
    // The old file is longer than the new content, so a write over its start alone would leave
    // "old tail" behind and fail the comparison below.
    scratch.write("Workspaces/Workspace.name", "Painting\rold tail");
    managerIn(folder);
    ASSERT_TRUE(manager().SaveSelectedWorkspaceName());
    EXPECT_EQ(ScratchFolder::read(folder + "/Workspace.name"), "Painting\r");
    EXPECT_FALSE(fs::exists(folder + "/Workspace.name.new"));
    // A name file that cannot be replaced stays as it was.
    fs::remove(folder + "/Workspace.name");
    // A folder in the file's place defeats the replacement whatever rights the user has; a
    // read-only file would not do so for every user.
    fs::create_directory(folder + "/Workspace.name");
    EXPECT_FALSE(manager().SaveSelectedWorkspaceName());
    EXPECT_TRUE(fs::is_directory(folder + "/Workspace.name"));
    EXPECT_FALSE(fs::exists(folder + "/Workspace.name.new"));
}

TEST_F(WorkspaceManager, TheListHoldsTheFoldersAndSelectsTheCurrentOne) {
    scratch.write("Workspaces/Workspace.name", "Second\r");
    scratch.folder("Workspaces/First");
    // "Inner" lies one level too deep and notes.txt is a plain file, so neither may appear in the
    // list.
    scratch.folder("Workspaces/Second/Inner");
    scratch.write("Workspaces/notes.txt", "x");
    managerIn(folder).BuildMenu();
    EXPECT_EQ(listed(), (std::vector<std::string>{"First", "Second"}));
    EXPECT_EQ(listTexts(), (std::vector<std::wstring>{L"First", L"Second"}));
    // This reference is used again after the later BuildMenu calls, so the manager has to refill
    // the same list object and not make another.
    auto& list = manager().WorkspaceList();
    EXPECT_EQ(list.getSelectedKey(), L"Second");
    EXPECT_EQ(Zantiq::Orvella::DataBinding::DataSourceRegistry::instance()->find(
                  "Workspace-Menu-List-Datasource", false),
              static_cast<Zantiq::Orvella::DataBinding::IDataSource*>(&list));

    // The current workspace's folder went: nothing is selected.
    fs::remove_all(folder + "/Second");
    // The name in use is still "Second", but no entry has that key now, so the rebuilt list must
    // drop its old selection and not move it to "First".
    manager().BuildMenu();
    EXPECT_EQ(listTexts(), std::vector<std::wstring>{L"First"});
    EXPECT_EQ(list.getSelectedIndex(), Zantiq::Orvella::DataBinding::NoSelection);

    // An empty folder gives an empty list.
    fs::remove_all(folder + "/First");
    manager().BuildMenu();
    EXPECT_TRUE(list.empty());
}

// Records the steps of a switch that the layers above take.
struct RecordingSwitchHost : Zantiq::Orvella::Workspace::IWorkspaceSwitchHost {
    // The name passed in is dropped: the log holds only which steps were taken and in what order.
    void beginSwitch(const std::wstring&) override { calls.push_back("begin"); }
    void unloadInterface() override { calls.push_back("unload"); }
    void closeContent() override { calls.push_back("close"); }
    void contentReopened() override { calls.push_back("reopened"); }
    void reloadInterface() override { calls.push_back("reload"); }
    void adjustDocking() override { calls.push_back("docking"); }
    void rebuildMenus() override { calls.push_back("menus"); }
    void rebuildBrushSearch() override { calls.push_back("brush search"); }
    void endSwitch() override { calls.push_back("end"); }
    std::vector<std::string> calls;
};

// Choosing another workspace in the list runs the switch. Without content
// folders to move (none were set up here) it cannot open the workspace: the
// user is told, the old workspace is opened again, and the name file and
// the list keep it. Choosing the one in use, or a name that is no folder
// name, touches nothing.
TEST_F(WorkspaceManager, ASwitchThatCannotOpenTheWorkspaceKeepsTheOneInUse) {
    RecordingSwitchHost steps;
    // Declared after steps, so it is destroyed first and the slot never points at a host that is
    // gone.
    ScopedSlot<Zantiq::Orvella::Workspace::WorkspaceSwitchHost> stepsSlot{&steps};
    scratch.folder("Workspaces/Default");
    scratch.folder("Workspaces/Other");
    scratch.write("Workspaces/Workspace.name", "Default\r");
    managerIn(folder).Initialize();
    EXPECT_TRUE(manager().IsInitialised());
    EXPECT_TRUE(MenuHandleDatasource::isBound("Workspace-Menu-List-Datasource"));
    auto& list = manager().WorkspaceList();
    const unsigned long other = list.getIndexOfKey(L"Other");
    ASSERT_NE(other, Zantiq::Orvella::DataBinding::NoSelection);
    // Menu commands count from one and list indexes from zero, so the entry at index 1 is sent as
    // 2.
    MenuHandleDatasource::onCommand("Workspace-Menu-List-Datasource", std::int32_t(other) + 1);
    // Comparing whole vectors fixes the order as well as the steps. "reopened" and "brush search"
    // are absent because no content opened, yet the interface is still reloaded and the switch
    // ended, so a failure does not leave the window unloaded.
    EXPECT_EQ(steps.calls, (std::vector<std::string>{"begin", "unload", "close", "close", "reload", "docking", "menus",
                                                     "end"}));
    // One alert, after the progress: both workspaces lack their folders here.
    ASSERT_EQ(host.failures.size(), 1u);
    EXPECT_NE(host.failures[0].find(L"\"Other\" could not be opened"), std::wstring::npos);
    EXPECT_NE(host.failures[0].find(L"\"Default\" stays in use"), std::wstring::npos);
    EXPECT_NE(host.failures[0].find(L"\"Default\" could not be opened again"), std::wstring::npos);
    EXPECT_EQ(list.getSelectedKey(), L"Default");
    EXPECT_EQ(S(manager().GetCurrentWSFolderName()), "Default");
    EXPECT_EQ(ScratchFolder::read(folder + "/Workspace.name"), "Default\r");

    steps.calls.clear();
    host.failures.clear();
    scratch.write("Workspaces/Plain", "a file");
    // One character past the 255 bytes that common file systems allow for a name.
    const std::string tooLong(256, 'x');
    // "Default" returns false without a message because it is already in use. "Plain" is well
    // formed but names a file, so the manager has to look at the disk as well as the spelling.
    for (const char* name : {"Default", "", "..", "a/b", "Plain", tooLong.c_str()})
        EXPECT_FALSE(manager().SelectWorkspaceByName(U(name), true)) << name;
    EXPECT_TRUE(steps.calls.empty());
    EXPECT_EQ(host.failures.size(), 5u) << "every name but the current one is told";
    EXPECT_EQ(ScratchFolder::read(folder + "/Workspace.name"), "Default\r");

    // The binding lets go of the list with the manager.
    CWorkspaceManager::finalize();
    EXPECT_EQ(MenuHandleDatasource::listOf("Workspace-Menu-List-Datasource"), nullptr);
    bound.push_back("Workspace-Menu-List-Datasource");
}

TEST_F(WorkspaceManager, MakingAWorkspaceLeavesAnExistingOneAloneAndRebuildsTheList) {
    scratch.write("Workspaces/Kept/Papers.txt", "mine");
    managerIn(folder);
    // With an empty base, an existing folder counts as success and is left alone. With a base
    // given, an existing target is refused, as the "Base" from "Base" case further down shows.
    EXPECT_TRUE(manager().CreateNewWorkspace(U("Kept"), U("")));
    EXPECT_EQ(ScratchFolder::read(folder + "/Kept/Papers.txt"), "mine");
    EXPECT_TRUE(manager().CreateNewWorkspace(U("Fresh"), U("")));
    EXPECT_TRUE(fs::is_directory(folder + "/Fresh"));
    EXPECT_EQ(listTexts(), (std::vector<std::wstring>{L"Fresh", L"Kept"}));
    // The one-argument form makes the folder without rebuilding the list.
    EXPECT_TRUE(manager().CreateNewWorkspace(U("Quiet")));
    EXPECT_TRUE(fs::is_directory(folder + "/Quiet"));
    // Three folders are on disk by now, but the list still holds the two of its last rebuild.
    EXPECT_EQ(listTexts().size(), 2u);
    EXPECT_TRUE(host.failures.empty());
}

TEST_F(WorkspaceManager, CopyingAWorkspaceSavesTheCurrentOneAndCopiesEverything) {
    scratch.write("Workspaces/Base/Library Preferences/paper-library-list.xml", "<list/>");
    scratch.write("Workspaces/Base/Workspace.xml", "<workspace/>");
    managerIn(folder);
    ASSERT_TRUE(manager().CreateNewWorkspace(U("Copy"), U("Base")));
    EXPECT_EQ(ScratchFolder::read(folder + "/Copy/Library Preferences/paper-library-list.xml"), "<list/>");
    EXPECT_EQ(ScratchFolder::read(folder + "/Copy/Workspace.xml"), "<workspace/>");
    // The current workspace is saved before scripts and sessions are ended; swapping any two of
    // these steps fails the comparison.
    EXPECT_EQ(host.calls,
              (std::vector<std::string>{"serialize", "recent brushes", "terminate scripts", "kill sessions"}));
    EXPECT_EQ(listTexts(), (std::vector<std::wstring>{L"Base", L"Copy"}));
    // Nothing of the copy is left beside the workspaces.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder + " Config"), fs::directory_iterator()), 0);
}

TEST_F(WorkspaceManager, AFailedCopyLeavesNothingAndSaysWhy) {
    scratch.write("Workspaces/Base/open.txt", "a");
    // A pipe is no file that can be copied, for any user.
    const std::string pipe = folder + "/Base/pipe";
    // Opening a pipe to read waits for a writer, so the copy has to turn it away by its kind and
    // not count on a read error.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    managerIn(folder);
    EXPECT_FALSE(manager().CreateNewWorkspace(U("Copy"), U("Base")));
    // open.txt may already have been copied when the pipe is met, so both the target and the
    // config folder are checked for remains.
    EXPECT_FALSE(fs::exists(folder + "/Copy"));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder + " Config"), fs::directory_iterator()), 0);
    ASSERT_EQ(host.failures.size(), 1u);
    EXPECT_NE(host.failures[0].find(L"Base"), std::wstring::npos);
    EXPECT_EQ(ScratchFolder::read(folder + "/Base/open.txt"), "a");
}

TEST_F(WorkspaceManager, UnusableNamesAreRefusedAndTouchNothing) {
    scratch.write("Workspaces/Base/file.txt", "a");
    // "../outside" leads from the workspaces folder to this real folder, so a manager that
    // followed the name would find something to copy or delete.
    scratch.write("outside/precious.txt", "keep");
    managerIn(folder);
    struct Case {
        const char* name;
        const char* base;
    };
    // The groups are a bad new name without a base, a bad new name with a good base, a good name
    // with a bad or missing base, and a target that already exists.
    const Case cases[] = {
        {"", ""},   {".", ""},          {"..", ""},     {"../outside", ""}, {"a/b", ""},
        {"", "Base"}, {"..", "Base"},   {"New", ".."},  {"New", "../outside"},
        {"New", "Missing"}, {"Base", "Base"},
    };
    for (const Case& c : cases) {
        // Cleared each round so that the count below means exactly one message for this one call.
        host.failures.clear();
        EXPECT_FALSE(manager().CreateNewWorkspace(U(c.name), U(c.base))) << c.name << " from " << c.base;
        EXPECT_EQ(host.failures.size(), 1u) << c.name;
    }
    for (const char* name : {"", ".", "..", "../outside", "Missing", "a/b"}) {
        host.failures.clear();
        EXPECT_FALSE(manager().DeleteWorkspace(U(name))) << name;
        EXPECT_EQ(host.failures.size(), 1u) << name;
    }
    EXPECT_EQ(ScratchFolder::read(scratch / "outside/precious.txt"), "keep");
    EXPECT_EQ(ScratchFolder::read(folder + "/Base/file.txt"), "a");
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_FALSE(fs::exists(folder + "/New"));
    // No workspaces folder at all: nothing is made at the top of the disk.
    EXPECT_FALSE(manager().SetWorkspacesFolder(U("/")));
    EXPECT_FALSE(manager().SetWorkspacesFolder(U("")));
}

TEST_F(WorkspaceManager, DeletingAWorkspaceRemovesItWholeAndRebuildsTheList) {
    scratch.write("Workspaces/Old/Papers/paper.db", "x");
    scratch.folder("Workspaces/Default");
    managerIn(folder).BuildMenu();
    ASSERT_TRUE(manager().DeleteWorkspace(U("Old")));
    EXPECT_FALSE(fs::exists(folder + "/Old"));
    EXPECT_EQ(listTexts(), std::vector<std::wstring>{L"Default"});
    // A deleted workspace is set aside in the config folder on its way out, so that folder must be
    // empty again at the end.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder + " Config"), fs::directory_iterator()), 0);
}

TEST_F(WorkspaceManager, AFailedDeletionOrCopyLeavesTheWorkspacesAndSaysWhy) {
    scratch.write("Workspaces/Old/file.txt", "x");
    // A file where the " Config" folder belongs: it cannot be made, and
    // nothing can be set aside in it.
    scratch.write("Workspaces Config", "in the way");
    // Called directly because managerIn expects success. The refusal is itself reported, hence the
    // one message here and the clearing after it.
    EXPECT_FALSE(manager().SetWorkspacesFolder(U(folder)));
    ASSERT_EQ(host.failures.size(), 1u);
    host.failures.clear();
    EXPECT_FALSE(manager().DeleteWorkspace(U("Old")));
    EXPECT_EQ(ScratchFolder::read(folder + "/Old/file.txt"), "x");
    ASSERT_EQ(host.failures.size(), 1u);
    EXPECT_NE(host.failures[0].find(L"Old"), std::wstring::npos);
    EXPECT_FALSE(manager().CreateNewWorkspace(U("Copy"), U("Old")));
    EXPECT_FALSE(fs::exists(folder + "/Copy"));
    // Nothing was cleared between the two calls: one message is from the deletion and one from the
    // copy.
    EXPECT_EQ(host.failures.size(), 2u);
    EXPECT_EQ(ScratchFolder::read(scratch / "Workspaces Config"), "in the way");
}

TEST_F(WorkspaceManager, SavingAndCommittingGoThroughTheHost) {
    managerIn(folder);
    manager().SerializeCurrentWorkspace();
    manager().ResetSelectors(true);
    // One log covers both calls, so it also shows that the commit comes after the saving.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"serialize", "recent brushes", "commit"}));
}

TEST_F(WorkspaceManager, TheTooltipsSourceIsRegisteredAndStartsOn) {
    // manager() must not be called before this lookup, since making the manager is what registers
    // the source.
    auto* source = dynamic_cast<Zantiq::Orvella::DataBinding::DataSource<bool>*>(
        Zantiq::Orvella::DataBinding::DataSourceRegistry::instance()->find("graphical-tooltips-enabled", false));
    EXPECT_EQ(source, nullptr);
    CWorkspaceManager& m = manager();
    source = dynamic_cast<Zantiq::Orvella::DataBinding::DataSource<bool>*>(
        Zantiq::Orvella::DataBinding::DataSourceRegistry::instance()->find("graphical-tooltips-enabled", false));
    // Compares addresses, so the registry must hold the manager's own object. It also stops the
    // test before a null source is read below.
    ASSERT_EQ(source, &m.TooltipsEnabled());
    EXPECT_TRUE(source->getValue());
}

} // namespace
} // namespace orvella_test
