// Importing and exporting workspaces: an exported workspace imports as the
// same folder under a free name, a refused or failed import leaves the
// workspaces as they were, another version's interface state is dropped, an
// import asked for early waits for start-up, and Delete Workspace keeps the
// workspace in use and the last one.
#include "workspace_fixture.h"

#include "commands/command_table.h"
#include "databinding/data_source_registry.h"
#include "databinding/list_data_source.h"
#include "platform/services/user_experience_facets.h"
#include "resources/file_dialogs.h"
#include "platform/file/compression.h"
#include "workspace/workspace_exchange.h"

#include <zip.h>

#include <filesystem>
#include <map>

namespace fs = std::filesystem;
namespace FW = Zantiq::Orvella::Framework;
namespace Resources = Zantiq::Orvella::Resources;
namespace WS = Zantiq::Orvella::Workspace;

namespace orvella_test {
namespace {

// The framework as far as the workspace commands use it: questions answered
// as told, keyed messages recorded, dialogs confirmed or cancelled as told,
// each choosing a key of its list first when told.
class AnsweringFramework final : public FW::IUserExperience,
                                 FW::IItemFactory,
                                 FW::IAnimation,
                                 FW::ISystemAccess,
                                 FW::ILayouts,
                                 FW::IItemCatalogue,
                                 FW::IMessageBox {
public:
    // A dialog that returns its result at once. release does nothing because the one Dialog is a
    // member of the framework and is handed out again for the next name.
    struct Dialog final : FW::IDialog {
        int result = 0;
        int run() override { return result; }
        void release() override {}
    };
    // One object plays all the parts. The facets are private bases, so code outside reaches them
    // through these accessors.
    FW::IItemFactory& itemFactory() override { return *this; }
    FW::IAnimation& animation() override { return *this; }
    FW::ISystemAccess& systemAccess() override { return *this; }
    FW::ILayouts& layouts() override { return *this; }
    FW::IItemCatalogue& itemCatalogue() override { return *this; }
    FW::IMessageBox& messageBox() override { return *this; }
    void notify(const std::string&) override {}
    void prepare() override {}
    void pluginEnd(const std::string&) override {}
    // Records the name, makes the choice the test asked for in the dialog's list, and then sets
    // the result. The choice is made even if the dialog is to be cancelled, as a user may select a
    // row and then cancel.
    FW::IDialog* openDialog(const std::wstring& name, int) override {
        dialogs.push_back(name);
        const auto choice = choose.find(name);
        if (choice != choose.end()) {
            // A source that is not registered, or is a list of another type, gives null here. The
            // dialog then runs without a choice.
            auto* list = dynamic_cast<Zantiq::Orvella::DataBinding::ListDataSource<std::wstring>*>(
                Zantiq::Orvella::DataBinding::DataSourceRegistry::instance()->find(choice->second.first, false));
            if (list != nullptr) {
                // The key selected before the choice is kept, so a test can check what the command
                // itself had preselected.
                preselected[name] = list->getSelectedKey();
                list->setSelectedKey(choice->second.second);
            }
        }
        // Set at each opening because the same Dialog object serves them all: 1 confirms and 0
        // cancels.
        dialog.result = confirmDialogs ? 1 : 0;
        return &dialog;
    }
    void menuBar(const std::string&) override {}
    bool runItem(const std::string&) override { return false; }
    void hold(bool) override {}
    void quitStep() override {}
    // Runs the function at once, so its effects are there when the command under test returns.
    void call(void (*function)()) override { function(); }
    bool busy() override { return false; }
    void finish() override {}
    void switchTo(int) override {}
    std::map<int, std::wstring> list() override { return {}; }
    int shortcut(const std::string&) override { return 0; }
    MenuOfItem menuOf(const std::string&) override { return {}; }
    const Description* description(const std::string&) override { return nullptr; }
    void end() override {}
    // Keeps the question's text for the tests and answers 1 for yes or 2 for no. No is not 0 here,
    // unlike a cancelled dialog.
    int ask(const std::wstring& text, int) override {
        questions.push_back(text);
        return answerYes ? 1 : 2;
    }
    // Records the message's key rather than its text, so tests do not depend on wording.
    void keyed(const std::string& key, int) override { messages.push_back(key); }
    void show(const TKvoStringUTF8&) override {}

    bool answerYes = true;
    bool confirmDialogs = true;
    // dialog name: (its list's data source, the key to choose)
    std::map<std::wstring, std::pair<std::string, std::wstring>> choose;
    std::map<std::wstring, std::wstring> preselected;
    std::vector<std::wstring> questions, dialogs;
    std::vector<std::string> messages;
    Dialog dialog;
};

// Gives the commands the answering framework. The calls and failures that the tests read are not
// declared here but come from RecordingHost.
struct FrameworkHost final : RecordingHost {
    FW::IUserExperience* experience() override { return &ux; }
    AnsweringFramework ux;
};

// Answers the open and save dialogs with a path; empty cancels.
struct AnsweringPanel final : Resources::IFileDialogPanel {
    // The request is recorded before the path is looked at, so a cancelled dialog still counts as
    // shown. A path is split as a real panel would report it: "/a/b.pws" gives the folder "/a/"
    // with its closing slash and the file name "b.pws".
    bool run(const Resources::FileDialogRequest& request, Resources::FileDialogAnswer& answer) override {
        requests.push_back(request);
        if (path.empty()) return false;
        answer.location = fs::path(path).parent_path().wstring() + L"/";
        answer.fileName = fs::path(path).filename().wstring();
        return true;
    }
    std::string path;
    std::vector<Resources::FileDialogRequest> requests;
};


// Starts with one workspace, Default, on disk. SetUp sets the folder but does not initialise the
// manager, so that a test can also act during start-up.
class WorkspaceExchange : public WorkspaceTest {
protected:
    void SetUp() override {
        WorkspaceTest::SetUp();
        folder = scratch.folder("Workspaces");
        // The version is taken from the program, so an import of Default counts as this version's
        // and keeps its interface state.
        scratch.write("Workspaces/Default/Workspace.xml",
                      "<document key=\"Root\" version=\"" + WS::ProductVersion() + "\"/>");
        scratch.write("Workspaces/Default/Framework/state.xml", "<state/>");
        // The length is given because the text begins with a zero byte; without it the string
        // would be empty. Two control bytes and "paper" make 7.
        scratch.write("Workspaces/Default/Papers/Paper Library.dat", std::string("\0\1paper", 7));
        scratch.folder("Workspaces/Default/Empty");
        EXPECT_TRUE(manager().SetWorkspacesFolder(U(folder)));
        bound.push_back("Workspace-Menu-List-Datasource");
    }
    CWorkspaceManager& manager() { return *CWorkspaceManager::GetInstance(); }
    void initialise() { manager().Initialize(); }
    // Exports Default to the path through the save dialog.
    void exportTo(const std::string& path) {
        // The path is handed over through the panel, so the export goes the way of a user's
        // command. A failed assertion returns from this helper and not from the test that called
        // it.
        panel.path = path;
        manager().ExportWorkspace();
        ASSERT_TRUE(fs::exists(path)) << path;
    }
    // What the workspaces and their " Config" sibling hold.
    std::map<std::string, std::string> everything() {
        auto all = FolderContents(folder);
        for (const auto& [name, bytes] : FolderContents(folder + " Config")) all[" Config/" + name] = bytes;
        return all;
    }
    // Gives the new workspace's name, or an empty string when the import was refused or failed.
    // askFirst stands for an archive from outside, which is asked about even if its name is free.
    TKvoStringUTF8 imported(const std::string& archive, bool askFirst = false) {
        TKvoStringUTF8 name;
        return manager().ImportWorkspaceGetName(name, U(archive), askFirst) ? name : TKvoStringUTF8();
    }

    std::string folder;
    // The order of these members matters: each slot points at the object declared before it, and
    // members are destroyed in reverse, so a slot lets go before its host or panel disappears.
    FrameworkHost frameworkHost;
    ScopedSlot<WS::WorkspaceHost> withFramework{&frameworkHost};
    AnsweringFramework& ux = frameworkHost.ux;
    AnsweringPanel panel;
    ScopedSlot<Resources::FileDialogPanel> panelSlot{&panel};
};

TEST_F(WorkspaceExchange, AnExportedWorkspaceImportsAsTheSameFolderUnderAFreeName) {
    initialise();
    const std::string archive = scratch / "Out/Default.pws";
    scratch.folder("Out");
    exportTo(archive);
    EXPECT_EQ(frameworkHost.calls.front(), "serialize") << "the workspace's state is saved first";
    ASSERT_EQ(panel.requests.size(), 1u);
    EXPECT_TRUE(panel.requests[0].save);
    EXPECT_EQ(panel.requests[0].fileName, L"Default.pws");
    EXPECT_EQ(panel.requests[0].types, std::vector<unsigned int>{FourCC("PWS ")});

    // Default exists: Default1, then Default2, each asked about first.
    const auto original = FolderContents(folder + "/Default");
    EXPECT_EQ(S(imported(archive)), "Default1");
    EXPECT_EQ(S(imported(archive)), "Default2");
    EXPECT_EQ(ux.questions.size(), 2u);
    EXPECT_EQ(FolderContents(folder + "/Default1"), original) << "file for file, interface state included";
    EXPECT_EQ(FolderContents(folder + "/Default2"), original);
    EXPECT_TRUE(ux.messages.empty()) << "this version's interface state raises no notice";
    // The new workspace must be in the menu's list as well as on disk, without a restart.
    EXPECT_NE(manager().WorkspaceList().getIndexOfKey(L"Default2"), Zantiq::Orvella::DataBinding::NoSelection);
    EXPECT_TRUE(FolderContents(folder + " Config").empty()) << "nothing is left where it was unpacked";

    // The name is the file's up to its last ".", or the whole name.
    struct Case {
        const char* file;
        const char* name;
    };
    // "a.b.pws" loses only its last part and becomes "a.b", "Plain" has no dot and stays whole,
    // and a name beyond ASCII survives the conversions in both directions.
    for (const Case& c : {Case{"a.b.pws", "a.b"}, Case{"Plain", "Plain"}, Case{"Ölmalerei.pws", "Ölmalerei"}}) {
        fs::copy_file(archive, scratch / c.file);
        EXPECT_EQ(S(imported(scratch / c.file)), c.name) << c.file;
    }
    EXPECT_EQ(ux.questions.size(), 2u) << "a free name is not asked about";

    // A name typed without ".pws" is used as typed.
    exportTo(scratch / "Out/bare");
    EXPECT_EQ(FolderContents(folder + "/Default"), original) << "exporting changes nothing";
}

TEST_F(WorkspaceExchange, AFreeNameIsNoWorkspaceEvenApartFromCaseAndNothingElseInTheFolder) {
    // The plain name and the numbers 1 to 998 are all taken, and the expected answer is none: the
    // search ends there and does not offer Set999.
    std::vector<TKvoStringUTF8> many{U("Set")};
    for (int i = 1; i <= 998; ++i) many.push_back(U("Set" + std::to_string(i)));
    // A plain file takes a name too. With Loose in the list and this file in the folder, the first
    // free name is Loose2, although no workspace is called Loose1.
    scratch.write("Workspaces/Loose1", "a file beside the workspaces");
    struct Case {
        std::string base;
        std::vector<TKvoStringUTF8> existing;
        const char* free; // "": none
    };
    // Names are compared without regard to case, so "default" blocks "Default". A name ending in a
    // dot is refused outright. A name of 255 characters that is taken has no numbered form, since
    // one digit would make 256.
    const Case cases[] = {
        {"Loose", {}, "Loose"},
        {"Loose", {U("Loose")}, "Loose2"},
        {"Default", {U("default")}, "Default1"},
        {"Set", many, ""},
        {"end.", {}, ""},
        // A number would make the name longer than a folder name may be.
        {std::string(255, 'n'), {U(std::string(255, 'n'))}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(S(WS::FreeImportName(U(c.base), c.existing, folder)), c.free) << c.base;
    // Cancelling the save dialog exports nothing.
    panel.path.clear();
    EXPECT_FALSE(manager().ExportWorkspace(U("Default")));
    // The dialog was shown once and then cancelled, so the false above comes from the cancel and
    // not from an earlier failure.
    EXPECT_EQ(panel.requests.size(), 1u);
}

TEST_F(WorkspaceExchange, ARefusedOrFailedImportLeavesTheWorkspacesAsTheyWere) {
    initialise();
    exportTo(scratch / "Default.pws");
    // Writes an archive of two entries, a plain Workspace.xml and the one under test, and returns
    // its path. The name given to the second entry is what sets these archives apart.
    const auto crafted = [&](const std::string& file, const std::string& entry) {
        int code = 0;
        zip_t* archive = zip_open((scratch / file).c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
        // Static because libzip keeps the pointer and reads the byte only when the archive is
        // closed.
        static const char bytes[] = "x";
        zip_file_add(archive, "Workspace.xml", zip_source_buffer(archive, bytes, 1, 0), 0);
        zip_file_add(archive, entry.c_str(), zip_source_buffer(archive, bytes, 1, 0), 0);
        EXPECT_EQ(zip_close(archive), 0);
        return scratch / file;
    };
    // A zip archive has its directory at the end, so the first 100 bytes alone cannot be opened as
    // one.
    scratch.write("damaged.pws", ScratchFolder::read(scratch / "Default.pws").substr(0, 100));
    // The contents are those of the good archive, so a refusal can only come from the colon in the
    // name.
    scratch.write("bad:name.pws", ScratchFolder::read(scratch / "Default.pws"));
    // 2 GiB of zeros packed into 2 KB.
    fs::copy_file(test_data_path("archives/zeros_2gib_bzip2.pws"), scratch / "Zeros.pws");
    struct Case {
        const char* what;
        std::string archive;
        bool answer;
        bool askFirst;
        const wchar_t* told; // part of the failure reported; null: nothing reported
    };
    // The last two cases report nothing because the user said no: first to the new name for
    // Default, which is taken, then to the archive from outside, whose name is free.
    const Case cases[] = {
        {"zip-slip", crafted("Slip.pws", "../../Slipped"), true, false, L"leaves the folder"},
        {"absolute", crafted("Absolute.pws", "/tmp/evil"), true, false, L"absolute"},
        {"damaged", scratch / "damaged.pws", true, false, L"could not be imported"},
        {"zip bomb", scratch / "Zeros.pws", true, false, L"over 100 times its own size"},
        {"unusable name", scratch / "bad:name.pws", true, false, L"cannot be the name"},
        {"missing", scratch / "none.pws", true, false, L"could not be imported"},
        {"renaming refused", scratch / "Default.pws", false, false, nullptr},
        {"from outside, refused", crafted("Outside.pws", "fine.txt"), false, true, nullptr},
    };
    // Taken after the first export and before the loop. The crafted archives lie beside the
    // workspaces folder and do not enter the comparison.
    const auto before = everything();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared in each round so that exactly one failure can be expected from each reported
        // case.
        frameworkHost.failures.clear();
        ux.answerYes = c.answer;
        EXPECT_TRUE(imported(c.archive, c.askFirst).IsEmpty());
        EXPECT_EQ(everything(), before);
        // Two steps up from a folder inside the workspaces folder or its sibling is the scratch
        // folder, so this is where the entry would land.
        EXPECT_FALSE(fs::exists(scratch / "Slipped"));
        if (c.told == nullptr) {
            EXPECT_TRUE(frameworkHost.failures.empty());
        } else {
            ASSERT_EQ(frameworkHost.failures.size(), 1u);
            EXPECT_NE(frameworkHost.failures[0].find(c.told), std::wstring::npos) << frameworkHost.failures[0];
        }
    }
    // Answered yes, the archive from outside comes in.
    ux.answerYes = true;
    // The same archive was refused in the loop, so the answer alone made the difference. The
    // question names the file, so the user can tell what is being let in.
    EXPECT_EQ(S(imported(scratch / "Outside.pws", true)), "Outside");
    EXPECT_NE(ux.questions.back().find(L"Outside.pws"), std::wstring::npos);
}

TEST_F(WorkspaceExchange, AnotherVersionsInterfaceStateIsDroppedWithOneNotice) {
    initialise();
    struct Case {
        const char* what;
        std::string settings; // empty: no Workspace.xml
        bool kept;
    };
    const std::string ours = "<document key=\"Root\" version=\"" + WS::ProductVersion() + "\"/>";
    // State is kept when the root element, its key and the version all match, or when there is no
    // settings file to compare. A right version under a wrong key or root does not count, and
    // neither does a file that cannot be parsed.
    const Case cases[] = {
        {"this version", ours, true},
        {"another version", "<document key=\"Root\" version=\"Other Paint 9\"/>", false},
        {"no version", "<document key=\"Root\"/>", false},
        {"another key", "<document key=\"Leaf\" version=\"" + WS::ProductVersion() + "\"/>", false},
        {"another root", "<palettes key=\"Root\" version=\"" + WS::ProductVersion() + "\"/>", false},
        {"no XML", "<document key=\"Root\"", false},
        {"no file", "", true},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The number is raised here and reused below, so each case has its own source folder and
        // archive and gets its own workspace name.
        const std::string source = scratch.folder("Source" + std::to_string(++number));
        scratch.write("Source" + std::to_string(number) + "/Framework/state.xml", "<state/>");
        scratch.write("Source" + std::to_string(number) + "/Brushes/mine.txt", "brush");
        if (!c.settings.empty()) scratch.write("Source" + std::to_string(number) + "/Workspace.xml", c.settings);
        const std::string archive = scratch / ("Version" + std::to_string(number) + ".pws");
        ASSERT_EQ(Compression::Compress(U(source), U(archive), nullptr), 0);
        ux.messages.clear();
        const std::string name = S(imported(archive));
        ASSERT_FALSE(name.empty());
        const std::string into = folder + "/" + name;
        EXPECT_EQ(ScratchFolder::read(into + "/Brushes/mine.txt"), "brush") << "the rest is kept";
        EXPECT_EQ(fs::exists(into + "/Framework"), c.kept);
        // A settings file that does not match is dropped together with the Framework folder. In
        // the last case there was none to begin with, so it is absent although the state is kept.
        EXPECT_EQ(fs::exists(into + "/Workspace.xml"), c.kept && !c.settings.empty());
        // The whole list is compared, so a second notice or a different one would fail as well.
        EXPECT_EQ(ux.messages, c.kept ? std::vector<std::string>{}
                                      : std::vector<std::string>{"Error Messages|Workspace Version Mismatch 2"});
    }
}

TEST_F(WorkspaceExchange, AnImportAskedForDuringStartUpWaitsAndOnlyTheLastIsDone) {
    // Exporting works before the manager is initialised, which is what lets this test prepare its
    // archives while still in start-up.
    exportTo(scratch / "First.pws");
    fs::copy_file(scratch / "First.pws", scratch / "Second.pws");
    manager().OpenWorkspaceArchive(U(scratch / "First.pws"));
    // One import can wait at a time: the second archive takes the first one's place, and First is
    // not imported later either.
    manager().OpenWorkspaceArchive(U(scratch / "Second.pws"));
    EXPECT_TRUE(manager().IsImportPending());
    EXPECT_EQ(S(manager().PendingImport()), scratch / "Second.pws");
    EXPECT_FALSE(fs::exists(folder + "/First") || fs::exists(folder + "/Second")) << "nothing unpacked yet";
    // Without a menu this call must leave the request parked. Dropping it here would lose the
    // archive the user opened.
    manager().DelayImportWorkspace();
    EXPECT_TRUE(manager().IsImportPending()) << "still parked before the menu exists";
    initialise();
    manager().DelayImportWorkspace();
    EXPECT_FALSE(manager().IsImportPending());
    EXPECT_FALSE(fs::exists(folder + "/First"));
    EXPECT_TRUE(fs::is_directory(folder + "/Second"));
    ASSERT_EQ(ux.questions.size(), 1u) << "an archive from outside is asked about";
    // The request was cleared when it was carried out, so calling again neither asks nor makes a
    // Second1.
    manager().DelayImportWorkspace();
    EXPECT_EQ(ux.questions.size(), 1u) << "done once";
}

TEST_F(WorkspaceExchange, DeleteKeepsTheLastWorkspaceAndTheOneInUse) {
    initialise();
    CMDParams params;
    CMDUpdateParams update;
    // With one workspace the command is disabled, and running it regardless opens no dialog, so
    // the last workspace is protected in both places.
    EXPECT_FALSE(CWorkspaceManager::CMDDeleteWorkspaceUpdate(update)) << "one workspace";
    CWorkspaceManager::CMDDeleteWorkspace(params);
    EXPECT_TRUE(ux.dialogs.empty());
    scratch.write("Workspaces/Other/file.txt", "other");
    // Other was written straight to disk; building the menu again brings it into the list, and
    // with two workspaces the command becomes available.
    manager().BuildMenu();
    EXPECT_TRUE(CWorkspaceManager::CMDDeleteWorkspaceUpdate(update));

    // Cancelled, or the warning answered no: nothing goes.
    ux.choose[L"Delete Workspace"] = {"workspace-list", L"Other"};
    // The two ways to back out are tried in turn: first the dialog is cancelled, then it is
    // confirmed and the warning is answered no.
    ux.confirmDialogs = false;
    CWorkspaceManager::CMDDeleteWorkspace(params);
    ux.confirmDialogs = true;
    ux.answerYes = false;
    CWorkspaceManager::CMDDeleteWorkspace(params);
    EXPECT_TRUE(fs::exists(folder + "/Other"));
    ux.answerYes = true;

    // The workspace in use: without content folders (none are set up here)
    // the switch cannot open Other, so Default stays, and so does its folder.
    ux.choose[L"Delete Workspace"] = {"workspace-list", L"Default"};
    ux.choose[L"Switch Workspace"] = {"workspace-switch-list", L"Other"};
    // Cleared so that the list below holds just the dialogs of this one command, in their order.
    ux.dialogs.clear();
    CWorkspaceManager::CMDDeleteWorkspace(params);
    EXPECT_EQ(ux.dialogs, (std::vector<std::wstring>{L"Delete Workspace", L"Switch Workspace"}));
    // This is the key before the test's own choice: the command had already selected the workspace
    // that is not being deleted.
    EXPECT_EQ(ux.preselected[L"Switch Workspace"], L"Other");
    EXPECT_TRUE(fs::exists(folder + "/Default/Workspace.xml"));
    ASSERT_FALSE(frameworkHost.failures.empty());
    EXPECT_NE(frameworkHost.failures.back().find(L"still in use"), std::wstring::npos);

    // Another workspace goes, warned about by name, with no switch.
    ux.choose[L"Delete Workspace"] = {"workspace-list", L"Other"};
    ux.dialogs.clear();
    ux.questions.clear();
    // Default is in use and Other is deleted, so one dialog and one question are enough and the
    // switch dialog does not appear.
    CWorkspaceManager::CMDDeleteWorkspace(params);
    EXPECT_EQ(ux.dialogs, std::vector<std::wstring>{L"Delete Workspace"});
    ASSERT_EQ(ux.questions.size(), 1u);
    EXPECT_NE(ux.questions[0].find(L"Other"), std::wstring::npos);
    EXPECT_FALSE(fs::exists(folder + "/Other"));
    // Gone from the list as well as from disk, and the selection is still on the workspace in use.
    EXPECT_EQ(manager().WorkspaceList().getIndexOfKey(L"Other"), Zantiq::Orvella::DataBinding::NoSelection);
    EXPECT_EQ(manager().WorkspaceList().getSelectedKey(), L"Default");
}

} // namespace
} // namespace orvella_test
