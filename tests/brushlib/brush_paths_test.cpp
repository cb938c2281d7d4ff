// The brush tree's paths: the roots of the two trees and the relative form,
// the names refused before any path is built (and those the save dialogs
// take), the writes kept inside the user's tree, library listing and the
// lookup of existing files.
#include "brushlib/brush_files.h"
#include "brushlib/brush_paths.h"
#include "brushlib/brush_save_dialogs.h"
#include "brushlib_fixture.h"
#include "content/content_library.h"

#include <sys/stat.h>

namespace brushlib_test {

TEST(BrushNames, OnlyOnePlainPathComponentIsAccepted) {
    // Dots are refused only when they make up the whole name, so "a..b" and ".hidden" pass. The
    // explicit length of 3 keeps the embedded null in the string, and 255 characters is the
    // longest name accepted.
    const struct {
        std::wstring name;
        bool safe;
    } cases[] = {
        {L"Pencils", true},         {L"2B Pencil", true},   {L"Aquarelle \u00e9t\u00e9", true},
        {L"a..b", true},            {L".hidden", true},     {L"", false},
        {L".", false},              {L"..", false},         {L"../Pencils", false},
        {L"/etc", false},           {L"Pencils/2B", false}, {std::wstring(L"a\0b", 3), false},
        {std::wstring(256, L'x'), false}, {std::wstring(255, L'x'), true},
    };
    for (const auto& c : cases) EXPECT_EQ(IsSafeBrushName(c.name), c.safe) << U(c.name);
}

// A category name names a folder and has at most 45 UTF-16 units; a
// variant name names a file of any length the tree takes.
TEST(BrushNames, TheSaveDialogsTakeOnlyNamesThatNameAFile) {
    // The two answers differ only where the name is over 45 units. The brush character lies
    // outside the basic plane and takes two UTF-16 units, 44 + 2 = 46; counting wchar_t where it
    // is 32 bits wide would give 45 and let the name through.
    const struct {
        std::wstring name;
        bool category, variant;
    } cases[] = {
        {L"Oils", true, true},
        {std::wstring(45, L'x'), true, true},
        {std::wstring(46, L'x'), false, true},
        {std::wstring(44, L'x') + L"\U0001F58C", false, true}, // 46 units, 45 characters
        {L"a/b", false, false},
        {L" Oils", false, false},
        {L"Oils ", false, false},
        {L"Oils.", false, false},
        {L"...", false, false},
        {L"   ", false, false},
        {L"", false, false},
        {L"a:b", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Zantiq::Orvella::BrushLib::IsValidCategoryName(c.name), c.category) << U(c.name);
        EXPECT_EQ(Zantiq::Orvella::BrushLib::IsValidVariantName(c.name), c.variant) << U(c.name);
    }
}

TEST(BrushNames, LibraryFileNamesBecomeFolderNames) {
    // An extension is replaced by " Brushes" and the result is held to 63 characters. With 58
    // letters there is room for five more, hence " Brus"; a name without an extension is kept as
    // it is.
    const struct {
        std::wstring file, folder;
    } cases[] = {
        {L"Orvella Brushes", L"Orvella Brushes"},
        {L"Oils.brushes", L"Oils Brushes"},
        {std::wstring(70, L'a') + L".lib", std::wstring(63, L'a')},
        {std::wstring(58, L'b') + L".x", std::wstring(58, L'b') + L" Brus"},
    };
    for (const auto& c : cases) {
        std::wstring out = L"old";
        convert_library_file_name_to_directory_name(c.file, out);
        EXPECT_EQ(out, c.folder) << U(c.file);
    }
}

TEST(BrushNames, WorkspacePathsJoinAndSplit) {
    const std::wstring joined = CVariantWorkspacePath::Make(L"Pencils", L"Soft");
    std::wstring category = L"kept", variant;
    EXPECT_TRUE(CVariantWorkspacePath::Split(joined, category, variant));
    EXPECT_EQ(category, L"Pencils");
    EXPECT_EQ(variant, L"Soft");
    // Set again because the successful split overwrote it. Text without a separator counts as a
    // variant alone: the split returns false, still fills the variant and leaves the category
    // untouched.
    category = L"kept";
    EXPECT_FALSE(CVariantWorkspacePath::Split(L"Soft", category, variant));
    EXPECT_EQ(category, L"kept");
    EXPECT_EQ(variant, L"Soft");
}

class BrushPaths : public BrushLibraryTest {
protected:
    void SetUp() override {
        BrushLibraryTest::SetUp();
        StartContents();
        // Calls that take only a category, such as compute_cached_variant_path() and
        // GetCategoryUserIconPath(), get their library from this state.
        state.brush_library_name = L"Lib";
    }
};

TEST_F(BrushPaths, DomainsGiveTheApplicationTheUserOrNoRoot) {
    std::wstring out;
    ASSERT_TRUE(compute_library_category_path(L"Lib", L"Pencils", out, kApplicationDomain));
    EXPECT_EQ(U(out), appResources + "/Brushes/Lib/Pencils/");
    ASSERT_TRUE(compute_library_category_path(L"Lib", L"Pencils", out, kUserDomain));
    EXPECT_EQ(U(out), userBrushes + "Lib/Pencils/");
    // The relative form starts at "Brushes/" and carries neither root.
    ASSERT_TRUE(compute_library_base_variant_path(L"Lib", L"Pencils", L"Soft", out, kRelativeDomain));
    EXPECT_EQ(out, L"Brushes/Lib/Pencils/Soft.xml");
    // No domain is passed: cached copies belong to the user's tree and are told from saved
    // variants by the "c_" prefix.
    ASSERT_TRUE(compute_cached_variant_path(L"Pencils", L"Soft", out));
    EXPECT_EQ(U(out), userBrushes + "Lib/Pencils/c_Soft.xml");
    ASSERT_TRUE(compute_library_variant_nib_path(L"Lib", L"Pencils", L"Soft", out, kUserDomain));
    EXPECT_EQ(U(out), userBrushes + "Lib/Pencils/Soft.nib");
    EXPECT_EQ(U(GetCategoryUserIconPath(L"Pencils")), userBrushes + "Lib/Pencils.jpg");
}

TEST_F(BrushPaths, UnsafeNamesBuildNoPath) {
    std::wstring out = L"old";
    EXPECT_FALSE(compute_library_path(L"..", out, kUserDomain));
    // A refusal also clears the output, so a caller that overlooks the result is not left with an
    // earlier path.
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(compute_library_category_path(L"Lib", L"../../..", out, kUserDomain));
    EXPECT_FALSE(compute_library_base_variant_path(L"Lib", L"Pencils", L"/etc/passwd", out, kUserDomain));
    EXPECT_FALSE(compute_cached_variant_path(L"Pencils", L"", out));
    EXPECT_TRUE(GetCategoryUserIconPath(L"..").empty());
    // There is no error value here: a refused name is answered with the application domain.
    EXPECT_EQ(GetBrushDomain(L"Lib", L"..", L"x"), kApplicationDomain);
}

TEST(BrushPathsUnset, NoContentFoldersGiveNoPath) {
    ContentsManager unset;
    // Lends the program an empty folder manager for this test only. The manager is declared first
    // so that it outlives the loan.
    orvella_test::ScopedLoan<ContentPart<ContentsManager>> slot{ContentOfProgram().folders, &unset};
    std::wstring out = L"old";
    EXPECT_FALSE(compute_brushes_path(out, kUserDomain));
    EXPECT_TRUE(out.empty());
    // Without a user tree nothing can be written anywhere.
    EXPECT_FALSE(ReplaceBrushFile(L"Brushes/x.xml", "x"));
}

TEST_F(BrushPaths, WritesStayInsideTheUsersTree) {
    const std::wstring root = W(userBrushes);
    // Paths are judged by their parts. "Lib/../../escape.xml" climbs one level above the root, but
    // "./x.xml" is refused as well although it would resolve inside. The root itself is no file to
    // write, and a relative path is not taken as inside.
    const struct {
        std::wstring path;
        bool inside;
    } cases[] = {
        {root + L"Lib/Pencils/Soft.xml", true},
        {root + L"Lib/../../escape.xml", false},
        {root + L"./x.xml", false},
        {root, false},
        {W(appResources) + L"/Brushes/Lib/Pencils/Soft.xml", false},
        {L"/tmp/Soft.xml", false},
        {L"Brushes/Lib/Soft.xml", false},
    };
    for (const auto& c : cases) EXPECT_EQ(InsideUserBrushTree(c.path), c.inside) << U(c.path);
    EXPECT_FALSE(ReplaceBrushFile(W(appResources) + L"/Brushes/x.xml", "x"));
    // The return value alone would not show a file written before the refusal, so the disk is
    // checked too.
    EXPECT_FALSE(std::filesystem::exists(appResources + "/Brushes/x.xml"));
    EXPECT_FALSE(RemoveBrushFile(root + L"../x"));
}

TEST_F(BrushPaths, AFailedReplacementKeepsTheOldFile) {
    const std::wstring path = W(userBrushes) + L"Lib/Pencils/c_Soft.xml";
    ASSERT_TRUE(ReplaceBrushFile(path, "old"));
    {
        // The limit holds only inside this block, after the old text was written and before it is
        // read back.
        orvella_test::ScopedFileSizeLimit limit(2);
        // Without a working limit the second write would succeed and the test would say nothing
        // about failures.
        ASSERT_TRUE(limit.active());
        EXPECT_FALSE(ReplaceBrushFile(path, "a longer new text"));
    }
    // Overwriting the file in place would have cut the old text before the write failed; it must
    // survive whole.
    EXPECT_EQ(Read(U(path)), "old");
}

// A brush file reads whole up to its limit; a missing file, a folder, a
// named pipe (never opened, so never waited on) or a file over the limit
// read nothing.
TEST_F(BrushPaths, BrushFilesReadWholeUpToTheirLimit) {
    const std::string folder = userBrushes + "Lib/Pencils/";
    ASSERT_TRUE(ReplaceBrushFile(W(folder + "Soft.xml"), std::string(5000, 's')));
    ASSERT_TRUE(ReplaceBrushFile(W(folder + "Empty.xml"), ""));
    // Nothing ever writes to this pipe, so an ordinary blocking open for reading would hang the
    // test instead of failing it.
    ASSERT_EQ(::mkfifo((folder + "Pipe.xml").c_str(), 0600), 0);
    // The limit is inclusive: 5000 bytes pass a limit of 5000, while 4999 gives nothing at all,
    // not the first 4999 bytes. An empty file and a refused one both leave zero bytes, so only the
    // return value separates them.
    const struct {
        std::string path;
        std::size_t limit;
        bool read;
        std::size_t size;
    } cases[] = {
        {folder + "Soft.xml", kLargestBrushFile, true, 5000},
        {folder + "Soft.xml", 5000, true, 5000},
        {folder + "Soft.xml", 4999, false, 0},
        {folder + "Empty.xml", kLargestBrushFile, true, 0},
        {folder + "Missing.xml", kLargestBrushFile, false, 0},
        {folder, kLargestBrushFile, false, 0},
        {folder + "Pipe.xml", kLargestBrushFile, false, 0},
        {"", kLargestBrushFile, false, 0},
    };
    for (const auto& c : cases) {
        // Starts filled so that a failed read has to clear it, not merely leave it alone.
        std::string bytes = "left over";
        EXPECT_EQ(ReadBrushFile(W(c.path), bytes, c.limit), c.read) << c.path << " " << c.limit;
        EXPECT_EQ(bytes.size(), c.size) << c.path << " " << c.limit;
        if (c.size) EXPECT_EQ(bytes, std::string(5000, 's'));
    }
}

TEST_F(BrushPaths, LibrariesAreListedOnceSortedByBytes) {
    // "beta" is in both trees and must appear once. Byte order puts capitals first, so "Zeta"
    // comes before "beta". The folder name of 63 characters is listed and the one of 64 is left
    // out.
    AppFile("beta/c/x.xml", "x");
    AppFile("Zeta/c/x.xml", "x");
    AppFile(std::string(63, 'm') + "/c/x.xml", "x");
    AppFile(std::string(64, 'n') + "/c/x.xml", "x");
    UserFile("beta/c/y.xml", "y");
    UserFile("Alpha/c/y.xml", "y");
    std::vector<std::wstring> list{L"stale"};
    ASSERT_TRUE(EnumerateLibraries(list, 0));
    EXPECT_EQ(list, (std::vector<std::wstring>{L"Alpha", L"Zeta", L"beta", std::wstring(63, L'm')}));
    state.brush_library_name = L"beta";
    // With 1 the call lists the folders inside the current library instead of the libraries; "c"
    // exists in both trees and again appears once.
    ASSERT_TRUE(EnumerateLibraries(list, 1));
    EXPECT_EQ(list, (std::vector<std::wstring>{L"c"}));
}

TEST_F(BrushPaths, ExistingFilesPreferTheUsersCachedCopy) {
    // Each step adds a file that outranks those already there and removes none, so every new
    // answer shows precedence, not a lack of alternatives.
    AppFile("Lib/Pencils/Soft.xml", "app");
    std::wstring out;
    EXPECT_TRUE(compute_existing_brush_file_path(L"Pencils", L"Soft", L".xml", out));
    EXPECT_EQ(Read(U(out)), "app");
    UserFile("Lib/Pencils/Soft.xml", "user");
    EXPECT_TRUE(compute_existing_brush_file_path(L"Pencils", L"Soft", L".xml", out));
    EXPECT_EQ(Read(U(out)), "user");
    UserFile("Lib/Pencils/c_Soft.xml", "cache");
    EXPECT_TRUE(compute_existing_brush_file_path(L"Pencils", L"Soft", L".xml", out));
    EXPECT_EQ(Read(U(out)), "cache");
    // Without a name: the category's own files beside its folder.
    AppFile("Lib/Pencils.jpg", "icon");
    EXPECT_TRUE(compute_existing_brush_file_path(L"Pencils", L"", L".jpg", out));
    EXPECT_EQ(Read(U(out)), "icon");
    EXPECT_FALSE(compute_existing_brush_file_path(L"Pencils", L"Missing", L".xml", out));
}

TEST_F(BrushPaths, OnlyAVariantTheUserSavedIsTheUsers) {
    AppFile("Lib/Pencils/Soft.xml", "app");
    UserFile("Lib/Pencils/c_Soft.xml", "cache");
    // The cached copy wins the file lookup but does not make the variant the user's: only a file
    // without the "c_" prefix changes the domain.
    EXPECT_EQ(GetBrushDomain(L"Lib", L"Pencils", L"Soft"), kApplicationDomain);
    UserFile("Lib/Pencils/Soft.xml", "user");
    EXPECT_EQ(GetBrushDomain(L"Lib", L"Pencils", L"Soft"), kUserDomain);
}

} // namespace brushlib_test
