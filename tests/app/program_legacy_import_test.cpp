// The legacy import commands of the started program's palettes: the file
// dialog each offers, an old weave, gradient and paper library converted,
// opened and made current, a file that is no library told in a notice, the
// selection-portfolio import that is not available yet, and an old library
// opened as a file.
#include "app/shell.h"
#include "content/content_services.h"
#include "content/types/stored_libraries.h"
#include "content/types/typed_libraries.h"
#include "fileio/dialog_locations.h"
#include "platform/classic/mac_types.h"
#include "program_fixture.h"
#include "resources/file_dialogs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace FileIO = Zantiq::Orvella::FileIO;

namespace program_legacy_import_test {
namespace {

namespace Content = Zantiq::Orvella::Content;
namespace Resources = Zantiq::Orvella::Resources;

// Answers every file dialog with one file and keeps what it was asked.
struct FileAnswers : Resources::IFileDialogPanel {
    // Returning true counts as the user pressing OK, so a command under test goes on to its import
    // without waiting. The request is stored first, which lets a test check the title and file
    // types afterwards.
    bool run(const Resources::FileDialogRequest& request, Resources::FileDialogAnswer& answer) override {
        requests.push_back(request);
        answer.location = folder;
        answer.fileName = fileName;
        return true;
    }
    std::wstring folder, fileName;
    std::vector<Resources::FileDialogRequest> requests;
};

// Collects what the content code reports, apart from the lines the base fixture's reporter
// gathers, so a test can tell which of the two routes a message took.
struct Alerts : Content::IContentReporter {
    void report(const std::string& message) override { messages.push_back(message); }
    std::vector<std::string> messages;
};

// Keys come in the order ForEachItem visits the items, so comparing the result checks their order
// as well as which items exist.
std::vector<std::wstring> Keys(const Content::Library& library) {
    std::vector<std::wstring> keys;
    library.ForEachItem([&](Content::LibraryItem* item) { keys.push_back(item->GetKey()); });
    return keys;
}

class ProgramLegacyImport : public app_test::DocumentProgramTest {
protected:
    void SetUp() override {
        DocumentProgramTest::SetUp();
        Resources::FileDialogPanel::set(&answers);
        // set hands back the reporter it replaces; TearDown needs that pointer to restore it.
        before = Registered<Content::IContentReporter>::set(&contentAlerts);
    }
    void TearDown() override {
        Registered<Content::IContentReporter>::set(before);
        Resources::FileDialogPanel::set(nullptr);
        DocumentProgramTest::TearDown();
    }
    // The dialog answers with a copy of the fixture under `name`.
    void Answer(const std::string& fixture, const std::string& name) {
        const std::string folder = scratch.folder("old");
        // Without overwrite_existing, copy_file would throw when a test reuses a name already in
        // the folder.
        std::filesystem::copy_file(orvella_test::test_data_path("legacy/" + fixture), folder + "/" + name,
                                   std::filesystem::copy_options::overwrite_existing);
        // The trailing slash belongs to the folder: the open command below joins folder and file
        // name directly, and the remembered dialog location is compared with this exact string.
        answers.folder = utf8_to_w(folder + "/");
        answers.fileName = utf8_to_w(name);
    }
    // Searches every line still held by the reporter, so a match can come from an earlier command
    // in the same test.
    bool Reported(const std::string& part) const {
        for (const std::string& line : reporter.lines)
            if (line.find(part) != std::string::npos) return true;
        return false;
    }
    FileAnswers answers;
    Alerts contentAlerts;
    Content::IContentReporter* before = nullptr;
};

TEST_F(ProgramLegacyImport, WeaveAndGradientLibrariesOfOlderReleasesBecomeCurrent) {
    Answer("Classic.wev", "Classic.wev");
    ASSERT_EQ(shell->handle({"command", "MenuWeavePal|Open_Legacy_Weave"}), "");
    // An assertion rather than an expectation, since the next lines index the first request.
    ASSERT_EQ(answers.requests.size(), 1u);
    EXPECT_EQ(answers.requests[0].title, L"Import an Old Weave Library");
    EXPECT_EQ(answers.requests[0].types, (std::vector<unsigned>{FourCC("FSWZ"), FourCC("????")}));
    EXPECT_EQ(answers.requests[0].defaultType, FourCC("FSWZ"));
    Content::WeaveLibrary* weaves = Content::WeaveLibrary::Current();
    ASSERT_NE(weaves, nullptr);
    // The library key is the file name without its extension: Classic.wev gives Classic.
    EXPECT_EQ(weaves->GetKey(), L"Classic");
    EXPECT_EQ(Keys(*weaves), (std::vector<std::wstring>{L"Plain", L"Twill"}));
    EXPECT_EQ(FileIO::FileLocation(FileIO::DialogLocation::Weavings)->get(), answers.folder)
        << "the weave dialog remembers the folder";

    Answer("Ramps.grd", "Ramps.grd");
    ASSERT_EQ(shell->handle({"command", "MenuGradientsPal|ImportLegacy"}), "");
    Content::GradientLibrary* gradients = Content::GradientLibrary::Current();
    ASSERT_NE(gradients, nullptr);
    EXPECT_EQ(gradients->GetKey(), L"Ramps");
    EXPECT_EQ(Keys(*gradients), (std::vector<std::wstring>{L"Sampled", L"Captured", L"Stops"}));

    // A file that is no library: the notice, and no library of its name.
    answers.fileName = utf8_to_w("Notes.wev");
    // Answer already created the "old" folder and the dialog still points there, so only the file
    // name had to change.
    scratch.write("old/Notes.wev", "not a resource file");
    // The command returns an empty string even when the conversion fails; the failure shows only
    // in the reported line.
    ASSERT_EQ(shell->handle({"command", "MenuWeavePal|Open_Legacy_Weave"}), "");
    EXPECT_TRUE(Reported("The old weave library could not be converted and opened."));
    EXPECT_EQ(Content::WeaveLibrary::Collection().GetLibraryByKey(L"Notes"), nullptr);
    // Compares pointers, so the very same library object must still be current after the failed
    // import.
    EXPECT_EQ(Content::WeaveLibrary::Current(), weaves);

    // A file that is no old selection portfolio: said, nothing added.
    answers.fileName = utf8_to_w("Masks.frs");
    scratch.write("old/Masks.frs", "old portfolio");
    ASSERT_EQ(shell->handle({"command", "MenuSelectionsPal|ImportLegacyLib"}), "");
    // This import reports through the content reporter, not the shell's lines. The check also
    // guards back(), which is undefined on an empty vector.
    ASSERT_FALSE(contentAlerts.messages.empty());
    EXPECT_NE(contentAlerts.messages.back().find("no selection portfolio that can be read"), std::string::npos);
    EXPECT_EQ(Content::PortfolioSelectionLibrary::Collection().GetLibraryByKey(L"Masks.frs"), nullptr);

    // Opening an old weave library as a file imports it; no document opens.
    Answer("Classic.wev", "Opened.wev");
    // The copy has a new name, so the key Opened can't be mistaken for the Classic library
    // imported earlier. The path goes in directly as UTF-8.
    ASSERT_EQ(shell->handle({"open", w_to_utf8(answers.folder + answers.fileName)}), "");
    ASSERT_NE(Content::WeaveLibrary::Current(), nullptr);
    EXPECT_EQ(Content::WeaveLibrary::Current()->GetKey(), L"Opened");
    EXPECT_EQ(Picture::canvas::GetCanvasMainBuffer(), doc);
}

TEST_F(ProgramLegacyImport, APaperLibraryOfOlderReleasesBecomesTheCurrentPaperLibrary) {
    // Read before the command runs, because the check at the end needs the earlier value.
    const std::wstring remembered = FileIO::FileLocation(FileIO::DialogLocation::Papers)->get();
    Answer("Old Papers.pap", "Old Papers.pap");
    ASSERT_EQ(shell->handle({"command", "MenuPapersPal|Import_Legacy_Paper"}), "");
    ASSERT_EQ(answers.requests.size(), 1u);
    EXPECT_EQ(answers.requests[0].title, L"Choose a Paper File");
    EXPECT_EQ(answers.requests[0].defaultType, FourCC("FSPP"));
    Content::PaperLibrary* papers = Content::PaperLibrary::Current();
    ASSERT_NE(papers, nullptr);
    EXPECT_EQ(papers->GetKey(), L"Old Papers");
    EXPECT_EQ(Keys(*papers), (std::vector<std::wstring>{L"A", L"B", L"C"}));
    // The cast gives null if nothing is selected or the item isn't a paper, so the assertion
    // covers both before the width is read.
    auto* selected = dynamic_cast<Content::Paper*>(papers->GetSelected(false));
    ASSERT_NE(selected, nullptr);
    // Looks past the keys at a property of the converted paper itself.
    EXPECT_EQ(selected->Width(), 8);
    // Unlike the weave import, which stores the chosen folder, this one must leave its location
    // untouched.
    EXPECT_EQ(FileIO::FileLocation(FileIO::DialogLocation::Papers)->get(), remembered)
        << "the paper dialog keeps the folder it remembered";
    EXPECT_TRUE(contentAlerts.messages.empty());
}

} // namespace
} // namespace program_legacy_import_test
