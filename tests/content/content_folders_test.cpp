// The content folders: domains after start-up, the user folder, the leftover
// temporary folder, workspace resets and the default content names.
#include "content/content_folders.h"
#include "content/content_library.h"
#include "content_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace content_test {
namespace {

namespace fs = std::filesystem;

// The members are built in the order they are declared, so scratch has to stay above roots, which
// takes its paths from it. The manager is left uninitialised so that a test can plant files or set
// keep flags first. user() and workspace() spell out the folders Initialize is expected to derive
// from the third root.
struct Start {
    ScratchFolder scratch;
    ContentsManager manager;
    ContentRoots roots{W(scratch.folder("app") + "/"), W(scratch.folder("app/Resources") + "/"),
                       W(scratch.path() + "/data/")};
    std::string user() const { return scratch.path() + "/data/Orvella/Content/"; }
    std::string workspace() const { return user() + "Default/"; }
};

TEST(ContentFolders, StartUpSetsEveryDomainAndRemovesTheLeftoverTemporaryFolder) {
    Start s;
    // Asking for a folder before Initialize raises; it does not answer with an empty path.
    EXPECT_THROW(s.manager.GetPath(ContentDomain::Workspace), std::logic_error);
    // The leftover is planted before Initialize because its removal is part of start-up.
    s.scratch.write("data/Orvella/Content/Orvella-temporary-and-transient/old", "x");
    ASSERT_EQ(s.manager.Initialize(s.roots, kResetNone), 0);
    EXPECT_EQ(s.manager.GetPath(ContentDomain::Resources), s.roots.resources);
    EXPECT_EQ(s.manager.GetPath(ContentDomain::Installation), s.roots.installation);
    // No templates folder beside the program: the resources answer.
    EXPECT_EQ(s.manager.GetPath(ContentDomain::Templates), s.roots.resources);
    EXPECT_EQ(s.manager.GetPath(ContentDomain::Workspace), W(s.workspace()));
    EXPECT_EQ(s.manager.GetPath(ContentDomain::UserFolder), W(s.user()));
    EXPECT_TRUE(fs::is_directory(s.workspace()));
    EXPECT_FALSE(fs::exists(s.user() + "Orvella-temporary-and-transient"));
    // After start-up, a number that names no domain gives an empty text instead of raising.
    EXPECT_EQ(s.manager.GetPath(9), L"");
    EXPECT_EQ(s.manager.shouldResetUserWorkspace(false), kResetNone);
}

TEST(ContentFolders, ResetOfTheCurrentWorkspaceKeepsOnlyTheChosenGroups) {
    Start s;
    for (const char* name : {"Papers/Default.paper", "Brushes/b", "CustomPalettes.pal",
                             "Library Preferences/paper-library-list.xml",
                             "Library Preferences/brush-variant-library-list.xml", "Other/x"})
        s.scratch.write("data/Orvella/Content/Default/" + std::string(name), "x");
    // Only the second of the three flags is set, and what survives is the Papers folder and its
    // library list. The flags must be set before Initialize, because the reset runs inside that
    // call.
    s.manager.SetKeepFlags(false, true, false);
    ASSERT_EQ(s.manager.Initialize(s.roots, kResetCurrent), 0);
    EXPECT_TRUE(fs::exists(s.workspace() + "Papers/Default.paper"));
    EXPECT_TRUE(fs::exists(s.workspace() + "Library Preferences/paper-library-list.xml"));
    // Library Preferences is sorted out file by file: the paper list stays while its neighbour
    // goes.
    EXPECT_FALSE(fs::exists(s.workspace() + "Library Preferences/brush-variant-library-list.xml"));
    EXPECT_FALSE(fs::exists(s.workspace() + "Brushes"));
    EXPECT_FALSE(fs::exists(s.workspace() + "CustomPalettes.pal"));
    EXPECT_FALSE(fs::exists(s.workspace() + "Other"));
}

TEST(ContentFolders, ResetOfEveryWorkspaceWithNothingKeptEmptiesTheUserFolder) {
    Start s;
    // A workspace beside Default shows that kResetAll reaches further than the current one.
    s.scratch.write("data/Orvella/Content/Other Workspace/Papers/x", "x");
    s.manager.SetKeepFlags(false, false, false);
    ASSERT_EQ(s.manager.Initialize(s.roots, kResetAll), 0);
    EXPECT_FALSE(fs::exists(s.user() + "Other Workspace"));
    EXPECT_TRUE(fs::is_directory(s.workspace()));
}

TEST(ContentFolders, DefaultNamesAreFixedTextsOrEmpty) {
    EXPECT_EQ(ContentsManager::GetDefaultFileName(22), L"UserPrefs.xml");
    EXPECT_EQ(ContentsManager::GetDefaultFileName(28), L"Presets");
    EXPECT_EQ(ContentsManager::GetDefaultFileName(5), L"");
    EXPECT_EQ(ContentsManager::GetDefaultFileName(37), L"");
}

TEST(ContentFolders, LibraryDefaultFoldersComeFromTheInstalledContentAndTheWorkspace) {
    Start s;
    ASSERT_EQ(s.manager.Initialize(s.roots, kResetNone), 0);
    // The library finds its folders through the program's content library, so this manager is lent
    // to it. The loan comes after the ASSERT, which would return on failure and skip the line that
    // puts the earlier manager back.
    ContentsManager* before = ContentOfProgram().folders.lend(&s.manager);
    PaperLibrary library;
    library.SetKey(L"K");
    EXPECT_EQ(library.GetReadPath(), s.roots.resources + L"K/");
    EXPECT_EQ(library.GetWritePath(), W(s.workspace()) + L"K/");
    ContentOfProgram().folders.lend(before);
}

} // namespace
} // namespace content_test
