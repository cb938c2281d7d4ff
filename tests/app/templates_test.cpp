// Document templates: native documents of the user's and the program's
// templates folders listed by display name, and the name shortening of the
// template lists.
#include "app/templates.h"

#include "app/display_iterator.h"
#include "platform/classic/fix_math.h"
#include "platform/font/text_metrics.h"
#include "app_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace Zantiq::Orvella::App;

namespace {

using namespace Zantiq::Orvella;

// Lists templates from real folders, shortens names for menus and walks documents through angles
// and zoom levels, with files made in scratch folders. The template tests write files, call
// rebuild_template_vector and read the shared list back through names(), which keeps its order.
// Nothing follows the disk by itself: a changed folder shows up only after the next rebuild. The
// name tests need no files, and the iterator tests use a scratch folder of their own.
class Templates : public app_test::ShellFolder {
protected:
    void TearDown() override {
        // The list is not a member of the fixture and would carry its entries into the next test.
        clear_template_vector();
        ShellFolder::TearDown();
    }
    // The base class is built first, so its scratch and resources folders can be used in this
    // initialiser.
    app_test::ScopedContentFolders contentFolders{scratch.path(), resourcesFolder, scratch.path() + "/data"};
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& item : template_vector())
            out.push_back(item->name.GetUTF8());
        return out;
    }
    std::string userFolder() const { return scratch.path() + "/data/Orvella/Content/Default/Templates"; }
    std::string programFolder() const { return resourcesFolder + "/Templates"; }
};

TEST_F(Templates, BothFoldersAreListedByDisplayName) {
    // The endings .rif, .RIFF and .riff are spread over these files to show that each is taken, in
    // either case.
    const std::string portrait = scratch.write("data/Orvella/Content/Default/Templates/Portrait.rif", "RIFF");
    const std::string landscape = scratch.write("resources/Templates/Landscape.RIFF", "RIFF");
    scratch.write("data/Orvella/Content/Default/Templates/Sketch.riff", "RIFF");
    // Other types, folders and what is below them are not listed.
    scratch.write("data/Orvella/Content/Default/Templates/notes.txt", "x");
    scratch.write("data/Orvella/Content/Default/Templates/Old/Inner.rif", "RIFF");
    // A folder with a template's ending: the name alone is not enough, the entry must be a file.
    std::filesystem::create_directories(userFolder() + "/Folder.rif");
    // The same display name as the user's file, for the check of how ties are ordered.
    scratch.write("resources/Templates/Portrait.rif", "RIFF");
    EXPECT_EQ(TemplatesFolder(false), userFolder());
    EXPECT_EQ(TemplatesFolder(true), programFolder());

    rebuild_template_vector();
    // The two folders are merged into one order: the program's Landscape comes before the user's
    // Portrait. Endings are not part of the names.
    EXPECT_EQ(names(), (std::vector<std::string>{"Landscape", "Portrait", "Portrait", "Sketch"}));
    // Stops here on a wrong count, before the indexing below could run past the end.
    ASSERT_EQ(template_vector().size(), 4u);
    EXPECT_STREQ(template_vector()[0]->path.GetUTF8(), landscape.c_str());
    // Equal names keep the user's before the program's.
    EXPECT_STREQ(template_vector()[1]->path.GetUTF8(), portrait.c_str());

    // Each rebuild starts afresh.
    std::filesystem::remove(portrait);
    rebuild_template_vector();
    // The Portrait that is left is the program's, since only the user's file was removed.
    EXPECT_EQ(names(), (std::vector<std::string>{"Landscape", "Portrait", "Sketch"}));
    clear_template_vector();
    EXPECT_TRUE(template_vector().empty());
}

TEST_F(Templates, MissingFoldersContributeNothing) {
    rebuild_template_vector();
    EXPECT_TRUE(template_vector().empty());
    FSRef ref;
    // The program's folder is there but has no templates folder.
    EXPECT_NE(GetTemplatesFSRef(&ref, true), noErr);
    // The folder is enough: it counts as found while still empty.
    std::filesystem::create_directories(programFolder());
    EXPECT_EQ(GetTemplatesFSRef(&ref, true), noErr);
    // Without the user's data folder there is no user templates folder.
    std::filesystem::remove_all(scratch.path() + "/data");
    EXPECT_EQ(TemplatesFolder(false), "");
    EXPECT_EQ(GetTemplatesFSRef(&ref, false), fnfErr);
    scratch.write("resources/Templates/Only.rif", "RIFF");
    // The user's folder is missing now, which must not keep the program's templates from being
    // listed.
    rebuild_template_vector();
    EXPECT_EQ(names(), std::vector<std::string>{"Only"});
}

TEST(TemplateNames, LongNamesLoseTheirMiddle) {
    struct Case {
        const char* name;
        unsigned maxLength;
        const char* expected;
    };
    // The dots take three places of the limit and the rest is split, the front taking the odd one.
    // At 20, 17 are left: 9 in front and 8 behind. At 8, 5 are left: 3 and 2. At 3 only the dots
    // fit, and below that the name is simply cut. Characters count, not bytes: the three kept in
    // front of the accented name take five bytes.
    const Case cases[] = {
        {"abcdefghijklmnopqrstuvwxyz0123", 20, "abcdefghi...wxyz0123"},
        {"abcdefghijklmnopqrst", 20, "abcdefghijklmnopqrst"},
        {"short", 20, "short"},
        {"abcdefghij", 8, "abc...ij"},
        {"abcdefghij", 3, "..."},
        {"abcdefghij", 2, "ab"},
        {"abcdefghij", 0, ""},
        {"\xC3\xA9t\xC3\xA9-portrait-final", 9, "\xC3\xA9t\xC3\xA9...nal"},
    };
    for (const Case& c : cases) {
        TKvoStringUTF8 name;
        name.FromUTF8(c.name);
        const TKvoStringUTF8 result = truncate_file_name(name, c.maxLength);
        // EXPECT_STREQ tells null from an empty text, so a null result is turned into an empty one
        // first.
        EXPECT_STREQ(result.GetUTF8() ? result.GetUTF8() : "", c.expected) << c.name << " " << c.maxLength;
    }
}

TEST(TemplateNames, CharactersThatFitTheWidth) {
    const std::wstring name = L"A template with a rather long name";
    // Without a font the width measures as 0 and the counts below would mean nothing.
    if (Platform::Mac::TextMetrics::measureString(name).width == 0) GTEST_SKIP() << "no interface font";
    // A text that fits gives the most asked for, even when it is shorter.
    EXPECT_EQ(getMaxCharacters(name, 100000, 20), 20u);
    // The result can be larger than the text is long, so it is a limit and not an index into the
    // text.
    EXPECT_EQ(getMaxCharacters(L"", 10, 5), 5u);
    // A text that does not fit gives its share of the width, at most the most.
    const unsigned fitting = getMaxCharacters(name, 60, 100);
    // The exact count depends on the font of the machine, so only its bounds are checked.
    EXPECT_GT(fitting, 0u);
    EXPECT_LT(fitting, name.size());
    EXPECT_EQ(getMaxCharacters(name, 60, 3), std::min(3u, fitting));
    EXPECT_EQ(getMaxCharacters(name, 0, 100), 0u);
}

// The display iterator walks documents x 4 angles x 17 zoom levels, the zoom
// fastest.
class DisplayIteration : public ::testing::Test {
protected:
    orvella_test::ScratchFolder scratch{"orvella-display-"};
};

TEST_F(DisplayIteration, NoDocumentsMeansAtTheEndAtOnce) {
    // No folder name, a folder without documents and a folder that does not exist all have to
    // behave alike.
    for (const std::string& folder : {std::string(), scratch.path(), scratch.path() + "/missing"}) {
        DisplayIterator it{TKvoStringUTF8(folder.c_str())};
        EXPECT_TRUE(it.AtEnd()) << folder;
        // A step past the end changes nothing, and the getters answer with empty values instead of
        // reading an entry that is not there.
        it.Next();
        EXPECT_TRUE(it.AtEnd());
        EXPECT_TRUE(it.GetCurrentFileName().IsEmpty());
        EXPECT_EQ(it.GetCurrentZoomLevel(), 0.0);
    }
}

TEST_F(DisplayIteration, EveryCombinationOnceInOrder) {
    scratch.write("first.rif", "RIFF");
    scratch.write("second.RIF", "RIFF");
    scratch.write("picture.png", "x");
    // Unlike the template list, the iterator does not take the ending .riff; only the first two
    // files count.
    scratch.write("third.riff", "RIFF");
    scratch.folder("folder.rif");
    DisplayIterator it{TKvoStringUTF8(scratch.path().c_str())};
    ASSERT_FALSE(it.AtEnd());
    EXPECT_TRUE(it.NewDocument());
    EXPECT_EQ(it.GetCurrentZoomLevel(), double(FixRatio(1, 20)));
    EXPECT_EQ(it.GetCurrentRotAngle(), 0.0);

    it.Next();
    EXPECT_EQ(it.GetCurrentZoomLevel(), double(FixRatio(1, 10)));
    EXPECT_EQ(it.GetCurrentRotAngle(), 0.0);
    EXPECT_FALSE(it.NewDocument());

    std::set<std::string> documents;
    // One Next() was made above, so the count starts at 1. The step that reaches the end leaves
    // the loop before it is counted.
    int steps = 1;
    int lastZooms = 0;
    int lastOfLastAngle = 0;
    int newDocuments = 0;
    while (true) {
        documents.insert(it.GetCurrentFileName().GetUTF8());
        if (it.LastZoom()) {
            ++lastZooms;
            // Zoom levels are 16.16 fixed-point values held in a double: 16 times reads as 16 x
            // 65536 = 1048576.
            EXPECT_EQ(it.GetCurrentZoomLevel(), 16.0 * 65536);
        }
        if (it.LastZoomOfLastAngle()) {
            ++lastOfLastAngle;
            // Compared exactly. The double nearest to a quarter turn prints as 1.5707963267948966,
            // so a computed pi / 2 would not pass here.
            EXPECT_EQ(it.GetCurrentRotAngle(), 1.5707963267948974);
        }
        it.Next();
        if (it.AtEnd()) break;
        if (it.NewDocument()) {
            ++newDocuments;
            EXPECT_EQ(it.GetCurrentZoomLevel(), double(FixRatio(1, 20)));
            EXPECT_EQ(it.GetCurrentRotAngle(), 0.0);
        }
        ++steps;
    }
    // Two documents: 136 combinations, the end with step 136.
    EXPECT_EQ(steps, 135);
    EXPECT_EQ(documents, (std::set<std::string>{"first", "second"}));
    // Once for each angle of each document, 2 x 4; the last angle alone gives 2.
    EXPECT_EQ(lastZooms, 8);
    EXPECT_EQ(lastOfLastAngle, 2);
    // The first document was seen before the loop, so only the change to the second is counted.
    EXPECT_EQ(newDocuments, 1);

    // Reset gives the state of a fresh iterator.
    it.Reset();
    // The set above leaves open which document comes first, so the comparison is with a second
    // iterator and not with a fixed name.
    DisplayIterator fresh{TKvoStringUTF8(scratch.path().c_str())};
    EXPECT_FALSE(it.AtEnd());
    EXPECT_STREQ(it.GetCurrentFileName().GetUTF8(), fresh.GetCurrentFileName().GetUTF8());
    EXPECT_EQ(it.GetCurrentZoomLevel(), fresh.GetCurrentZoomLevel());
    EXPECT_EQ(it.GetCurrentRotAngle(), fresh.GetCurrentRotAngle());
    EXPECT_EQ(it.NewDocument(), fresh.NewDocument());
}

} // namespace
