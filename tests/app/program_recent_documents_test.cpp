// The recent documents in the started program: opened and saved documents
// join the list, its file in the workspace configuration folder, the File
// menu's Open Recent list and the welcome page's list, all entry for entry;
// picking an item opens that document (recorded as an ordinary open), a
// listed file that is gone leaves the list, and closing clears the mark of
// an open document.
#include "app/file_commands.h"
#include "app/recent_documents_host.h"
#include "app/welcome_actions.h"
#include "commands/command_table.h"
#include "databinding/data_source_registry.h"
#include "databinding/list_data_source.h"
#include "picture/canvas.h"
#include "platform/strings/string_conversions.h"
#include "script/replay_paths.h"
#include "support/session_text.h"
#include "support/test_support.h"
#include "workspace/workspace_manager.h"
#include "program_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace FileIO = Zantiq::Orvella::FileIO;

namespace app_test {
namespace {

using namespace Zantiq::Orvella;
using namespace Zantiq::Orvella::App;

class ProgramRecentDocuments : public DocumentProgramTest {
protected:
    static std::vector<std::string> MenuLabels() {
        std::vector<std::string> labels;
        auto* list = dynamic_cast<DataBinding::IListDataSource*>(
            DataBinding::DataSourceRegistry::instance()->find(kRecentFileList, false));
        if (list == nullptr) return {"(no list)"};
        for (unsigned long i = 0; i < list->count(); ++i) labels.push_back(w_to_utf8(list->getValueAtIndex(i)));
        return labels;
    }
    static std::string ListFile() {
        return std::string(CWorkspaceManager::Existing()->GetConfigFolder().GetUTF8()) + "/RecentDocuments.xml";
    }
    // The Open Recent menu's item n (from 1), as the menu hands it on.
    static bool Pick(int n) {
        return execute_command("MenuFile|OpenRecent",
                               CMDParams(1, short(n), "MenuFile|OpenRecent", std::string(), "MenuFile|OpenRecent"));
    }
    static std::string PathOf(const Zantiq::Orvella::Picture::canvas* c) { return DocumentFilePath(c); }
};

TEST_F(ProgramRecentDocuments, SavedAndOpenedDocumentsShowInTheMenuAndTheWelcomeList) {
    const std::string a = scratch.folder("docs") + "/first & <one>.png";
    const std::string b = scratch.folder("docs") + "/a very long name of a second picture.png";
    ASSERT_TRUE(TheFileCommands().saveTo(doc, a));
    ASSERT_TRUE(TheFileCommands().saveTo(doc, b));
    // Saving again under a listed name keeps its place.
    ASSERT_TRUE(TheFileCommands().saveTo(doc, a));
    const std::vector<std::string> expected{b, a};
    EXPECT_EQ(TheRecentDocuments().paths(), expected);
    EXPECT_EQ(MenuLabels(), (std::vector<std::string>{"a very long...picture.png", "first & <one>.png"}));
    EXPECT_EQ(WelcomeActionTargets::get().recentDocuments(), expected);
    ASSERT_TRUE(TheRecentDocuments().list().entries()[1].is_open);

    // The file holds both, escaped, and reads back as the same list.
    const std::string text = orvella_test::ScratchFolder::read(ListFile());
    EXPECT_NE(text.find("first &amp; &lt;one&gt;.png"), std::string::npos) << text;
    FileIO::RecentDocuments again(ListFile());
    again.load();
    ASSERT_EQ(again.entries().size(), 2u);
    EXPECT_EQ(again.entries()[1].path, a);

    // Closed, the documents are no longer marked open; the list stays.
    ASSERT_TRUE(TheFileCommands().close(false));
    EXPECT_FALSE(TheRecentDocuments().list().entries()[1].is_open);
    EXPECT_EQ(TheRecentDocuments().paths(), expected);
}

TEST_F(ProgramRecentDocuments, PickingAnItemOpensItAndAGoneFileLeavesTheList) {
    Script::ReplayPaths().AddRoot(scratch.folder("picks"));
    const std::string kept = scratch.folder("picks") + "/kept.png";
    const std::string gone = scratch.folder("picks") + "/gone.png";
    ASSERT_TRUE(TheFileCommands().saveTo(doc, kept));
    ASSERT_TRUE(TheFileCommands().saveTo(doc, gone));
    ASSERT_TRUE(TheFileCommands().close(false));
    const std::size_t listed = TheRecentDocuments().paths().size();

    // Item 2 is the second entry: it opens, recorded as any open, in place.
    {
        orvella_test::RecordingChannel recording;
        ASSERT_TRUE(Pick(2));
        EXPECT_EQ(PathOf(Zantiq::Orvella::Picture::canvas::GetCanvasMainBuffer()), kept);
        EXPECT_NE(recording.text().find("open "), std::string::npos) << "[" << recording.text() << "]";
    }
    EXPECT_EQ(TheRecentDocuments().paths()[1], kept);
    EXPECT_TRUE(TheRecentDocuments().list().entries()[1].is_open);
    // The welcome page's entry 2 is the same document (already open: brought forward).
    EXPECT_TRUE(WelcomeActionTargets::get().openRecent(2));
    EXPECT_EQ(PathOf(Zantiq::Orvella::Picture::canvas::GetCanvasMainBuffer()), kept);

    // A listed file that went: its entry leaves the list, menu and file.
    std::filesystem::remove(gone);
    (void)Pick(1);
    EXPECT_EQ(TheRecentDocuments().paths().size(), listed - 1);
    EXPECT_EQ(TheRecentDocuments().paths().front(), kept);
    EXPECT_EQ(MenuLabels().size(), listed - 1);
    EXPECT_EQ(orvella_test::ScratchFolder::read(ListFile()).find("gone.png"), std::string::npos);
    // Items past the end, and item 0, open nothing.
    EXPECT_FALSE(TheRecentDocuments().openRecent(int(listed) + 5));
    EXPECT_FALSE(TheRecentDocuments().openRecent(0));
}

} // namespace
} // namespace app_test
