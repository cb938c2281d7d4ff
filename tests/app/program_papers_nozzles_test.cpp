// Papers and nozzles in the started program: a script that chooses papers,
// their settings, the grain origin and library nozzles paints the same
// pixels bit for bit when played twice; the paper panel's commands (invert,
// a named library, opening a library folder, adding and merging paper files,
// capturing) and the nozzle panel's (load, add to the library, check out)
// act through their menu items, dialogs and file dialogs; the shipped
// nozzles are current from the start.
#include "app/headless_documents.h"
#include "app/shell.h"
#include "commands/command_table.h"
#include "content/content_services.h"
#include "content/types/nozzle_hose.h"
#include "content/types/typed_libraries.h"
#include "databinding/data_source.h"
#include "databinding/data_source_registry.h"
#include "picture/canvas.h"
#include "program_fixture.h"
#include "resources/file_dialogs.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace program_papers_nozzles_test {

namespace Content = Zantiq::Orvella::Content;
namespace DataBinding = Zantiq::Orvella::DataBinding;
namespace Resources = Zantiq::Orvella::Resources;
using Zantiq::Orvella::App::NewHeadlessDocument;
using Zantiq::Orvella::App::SaveDocumentPicture;

// The dialogs' answers: each layout runs its function (which may set the
// dialog's sources) and answers what it returns; file dialogs answer the
// chosen folder and name.
class Answers : public Content::ILibraryDialogs, public Resources::IFileDialogPanel {
public:
    int runDialog(const std::wstring& layout) override {
        asked.push_back(layout);
        const auto found = dialogs.find(layout);
        return found == dialogs.end() ? 0 : found->second();
    }
    bool run(const Resources::FileDialogRequest& request, Resources::FileDialogAnswer& answer) override {
        titles.push_back(request.title);
        if (fileName.empty()) return false;
        answer.location = folder;
        answer.fileName = fileName;
        return true;
    }
    std::map<std::wstring, std::function<int()>> dialogs;
    std::vector<std::wstring> asked, titles;
    std::wstring folder, fileName;
};

template <class T> void SetSource(const char* name, const T& value) {
    auto* source = dynamic_cast<DataBinding::DataSource<T>*>(DataBinding::DataSourceRegistry::instance()->find(name, false));
    ASSERT_NE(source, nullptr) << name;
    source->setValue(value, nullptr);
}

std::string GrainStroke(int y) {
    return "stroke_start\npnt x 40.0 y " + std::to_string(y) + ".0 time 100 prs 1.0\n" + "pnt x 300.0 y " +
           std::to_string(y + 40) + ".0 time 101 prs 1.0\n" + "pnt x 560.0 y " + std::to_string(y) +
           ".0 time 102 prs 1.0\nstroke_end\n";
}

// Each test starts the program anew: a running program would keep
// the current nozzle library from the test before.
class ProgramPapersNozzles : public app_test::OwnStartProgramTest {
protected:
    void SetUp() override {
        app_test::DocumentProgramTest::SetUp();
        Resources::FileDialogPanel::set(&answers);
    }
    void TearDown() override {
        Resources::FileDialogPanel::set(nullptr);
        dialogSlot.reset();
        app_test::DocumentProgramTest::TearDown();
    }
    void AnswerDialogs() { dialogSlot = std::make_unique<orvella_test::ScopedSlot<Registered<Content::ILibraryDialogs>>>(&answers); }
    std::string Run(const char* item) { return shell->handle({"command", item}); }
    // A nozzle library of the user's with one nozzle added through the
    // panel's commands: the current document saved, loaded, added as `name`.
    void MakeNozzleLibrary(const std::wstring& name) {
        Content::NozzleLibrary* library =
            Content::NozzleLibrary::Open(Content::NozzleLibrary().GetDefaultWritePath(), L"Test Nozzles", true, true);
        ASSERT_NE(library, nullptr);
        (void)Content::NozzleLibrary::Collection().SetCurrent(library);
        ASSERT_EQ(Content::NozzleLibrary::Current(), library);
        const std::string saved = scratch.folder("nozzles") + "/leaf.rif";
        ASSERT_TRUE(SaveDocumentPicture(doc, saved));
        answers.folder = utf8_to_w(scratch.path() + "/nozzles/");
        answers.fileName = L"leaf.rif";
        // The document's note gives no grid: the whole picture is its one item.
        answers.dialogs[L"Load Nozzle"] = [] { return 1; };
        ASSERT_EQ(Run("MenuNozzlesPal|Load_Nozzle"), "");
        const Content::NozzlePicture* loaded = Content::NozzleHose().current();
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->name, L"leaf");
        EXPECT_TRUE(loaded->outsideLibrary);
        answers.dialogs[L"Save Nozzle"] = [name] {
            SetSource<std::wstring>("new-nozzle-name", name);
            return 1;
        };
        ASSERT_EQ(Run("MenuNozzlesPal|AddNozzleToLibrary"), "");
        auto* item = dynamic_cast<Content::DBLibraryItem*>(Content::NozzleLibrary::Current()->GetItem(name));
        ASSERT_NE(item, nullptr);
        unsigned long size = 0;
        ASSERT_NE(item->GetData(size), nullptr);
        EXPECT_EQ(size, loaded->bytes.size());
        // The item keeps its picture's size, which the nozzle panel shows.
        auto* nozzle = dynamic_cast<Content::Nozzle*>(item);
        ASSERT_NE(nozzle, nullptr);
        EXPECT_EQ(nozzle->Layout().cols, doc->width);
        EXPECT_EQ(nozzle->Layout().rows, doc->height);
        EXPECT_EQ(nozzle->Layout().tileCols, (doc->width + 119) / 120);
        EXPECT_EQ(nozzle->Layout().tileRows, (doc->height + 119) / 120);
        EXPECT_EQ(nozzle->Layout().flags & 0x10, 0x10) << "a capture sets bit 4";
    }

    Answers answers;
    std::unique_ptr<orvella_test::ScopedSlot<Registered<Content::ILibraryDialogs>>> dialogSlot;
};

TEST_F(ProgramPapersNozzles, AScriptChoosingPapersAndNozzlesPaintsTheSamePixelsEachTime) {
    AnswerDialogs();
    MakeNozzleLibrary(L"Leafy");
    const std::string script = "max_size_slider 30.00000\nmethod 4\npenetration_slider 100 percent\n"
                               "texture \"Orvella Papers\" \"Cotton Weave\"\n"
                               "scale_slider 2.0\n"
                               "grain_inverted checked\n"
                               "nozzle_change \"Test Nozzles\" \"Leafy\"\n"
                               "nozzle_scale_slider 1.5\n" +
                               GrainStroke(100) +
                               "texture \"Orvella Papers\" \"Laid Lines\"\n"
                               "rotation_slider 30 degrees\n"
                               "grain_position oper 0 row 3 column 5\n" +
                               GrainStroke(300);
    const std::vector<uint32_t> blank = Read(doc);
    ASSERT_EQ(Play(script), "");
    const std::vector<uint32_t> first = Read(doc);
    ASSERT_NE(first, blank) << "the strokes painted";
    EXPECT_EQ(Content::PaperLibrary::Current()->GetSelected(true)->GetKey(), L"Laid Lines");
    ASSERT_NE(Content::NozzleHose().current(), nullptr);
    EXPECT_EQ(Content::NozzleHose().current()->name, L"Leafy");
    EXPECT_FALSE(Content::NozzleHose().current()->outsideLibrary);
    EXPECT_FLOAT_EQ(Content::NozzleHose().scale(), 1.5f);
    EXPECT_EQ(Content::Grains().paper.rowOrg, 3);

    // Another paper and other settings in between; a fresh document.
    ASSERT_EQ(Play("texture \"Orvella Papers\" \"Basic Paper\"\nscale_slider 0.5\n"), "");
    doc = NewHeadlessDocument(doc->width, doc->height, "again");
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(Play(script), "");
    EXPECT_EQ(Read(doc), first) << "the same pixels bit for bit";
    // The paper shapes the pixels: the same strokes on another paper differ.
    std::string other = script;
    other.replace(other.find("Cotton Weave"), 12, "Basic Paper");
    doc = NewHeadlessDocument(doc->width, doc->height, "other paper");
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(Play(other), "");
    EXPECT_NE(Read(doc), first);

    // A script naming a nozzle library no folder holds stops with a message.
    EXPECT_NE(Play("gone.txt", "nozzle_change \"No Such Nozzles\" \"Leafy\"\n"), "");
    EXPECT_EQ(Content::NozzleLibrary::Collection().GetLibraryByKey(L"No Such Nozzles"), nullptr);
}

TEST_F(ProgramPapersNozzles, PaperCommandsActThroughTheirMenuItems) {
    AnswerDialogs();
    Content::PaperLibrary* papers = Content::PaperLibrary::Current();
    ASSERT_NE(papers, nullptr);
    auto* paper = dynamic_cast<Content::Paper*>(papers->GetSelected(false));
    ASSERT_NE(paper, nullptr);
    const bool inverted = paper->mInvert.value();
    ASSERT_EQ(Run("MenuPapersPal|Invert_Paper"), "");
    EXPECT_NE(paper->mInvert.value(), inverted);
    ASSERT_EQ(Run("MenuPapersPal|Invert_Paper"), "");
    EXPECT_EQ(paper->mInvert.value(), inverted) << "twice leaves the paper as it was";

    // A named library: cancelled makes none, a slash is refused, a name makes one.
    const std::size_t before = Content::PaperLibrary::Collection().GetAllKeys().size();
    ASSERT_EQ(Run("MenuPapersPal|NewNamedLibrary"), "");
    EXPECT_EQ(Content::PaperLibrary::Collection().GetAllKeys().size(), before);
    std::wstring typed = L"a/b";
    answers.dialogs[L"Libraries/New Paper Library"] = [&typed] {
        SetSource<std::wstring>("create-new-library", typed);
        return 1;
    };
    ASSERT_EQ(Run("MenuPapersPal|NewNamedLibrary"), "");
    EXPECT_EQ(Content::PaperLibrary::Collection().GetAllKeys().size(), before);
    EXPECT_FALSE(reporter.lines.empty());
    typed = L"My Papers";
    ASSERT_EQ(Run("MenuPapersPal|NewNamedLibrary"), "");
    EXPECT_NE(Content::PaperLibrary::Collection().GetLibraryByKey(L"My Papers"), nullptr);
    EXPECT_TRUE(std::filesystem::is_directory(w_to_utf8(Content::PaperLibrary().GetDefaultWritePath() + L"My Papers")));

    // Merging a folder: only the paper files (any case) are copied and loaded.
    ASSERT_TRUE(Content::PaperLibrary::SwitchTo(L"Orvella Papers"));
    const std::string shipped = w_to_utf8(Content::PaperLibrary().GetDefaultReadPath() + L"Orvella Papers/Default.paper");
    const std::string merge = scratch.folder("merge");
    std::filesystem::copy_file(shipped, merge + "/a.PAPER");
    scratch.write("merge/b.txt", "not a paper");
    Content::PaperLibrary* current = Content::PaperLibrary::Current();
    ASSERT_NE(current, nullptr);
    const std::string writeFolder = w_to_utf8(current->GetWritePath());
    answers.folder = utf8_to_w(scratch.path() + "/");
    answers.fileName = L"merge";
    ASSERT_EQ(Run("MenuPapersPal|Merge_Paper_Library"), "");
    EXPECT_TRUE(std::filesystem::exists(writeFolder + "a.PAPER"));
    EXPECT_FALSE(std::filesystem::exists(writeFolder + "b.txt"));

    // Adding one paper file.
    answers.folder = utf8_to_w(merge + "/");
    answers.fileName = L"a.PAPER";
    std::filesystem::remove(writeFolder + "a.PAPER");
    ASSERT_EQ(Run("MenuPapersPal|Add_Paper"), "");
    EXPECT_TRUE(std::filesystem::exists(writeFolder + "a.PAPER"));
    // A file that is not there is told, and nothing is loaded.
    reporter.lines.clear();
    answers.fileName = L"missing.paper";
    ASSERT_EQ(Run("MenuPapersPal|Add_Paper"), "");
    ASSERT_FALSE(reporter.lines.empty());
    EXPECT_NE(reporter.lines.back().find("missing.paper"), std::string::npos);

    // Opening a library folder without items opens it but keeps the current one.
    scratch.folder("libs/Empty Papers");
    answers.folder = utf8_to_w(scratch.path() + "/libs/");
    answers.fileName = L"Empty Papers";
    ASSERT_EQ(Run("MenuPapersPal|Open_Paper_Library"), "");
    EXPECT_NE(Content::PaperLibrary::Collection().GetLibraryByKey(L"Empty Papers"), nullptr);
    EXPECT_EQ(Content::PaperLibrary::Current(), current);

    // Capture: confirmed, the whole canvas becomes a paper under the typed name.
    answers.dialogs[L"Libraries/Save Paper"] = [] {
        SetSource<std::wstring>("capture-paper-name", L"Whole Canvas");
        return 1;
    };
    ASSERT_EQ(Run("MenuPapersPal|Capture_Paper"), "");
    ASSERT_NE(current->GetItem(L"Whole Canvas"), nullptr);
    EXPECT_EQ(current->GetSelected(true)->GetKey(), L"Whole Canvas");
}

TEST_F(ProgramPapersNozzles, NozzleCommandsAddCheckOutAndRefuse) {
    // With no nozzle loaded the add command is disabled, and does nothing.
    EXPECT_FALSE(is_command_enabled("MenuNozzlesPal|AddNozzleToLibrary", ""));
    AnswerDialogs();
    MakeNozzleLibrary(L"Leafy");
    Content::NozzleLibrary* nozzles = Content::NozzleLibrary::Current();
    const std::size_t count = nozzles->ItemCount();

    // Names: 32 characters are refused with the warning, then cancel.
    int shown = 0;
    answers.dialogs[L"Save Nozzle"] = [&shown] {
        if (shown++ > 0) return 0;
        SetSource<std::wstring>("new-nozzle-name", std::wstring(32, L'n'));
        return 1;
    };
    ASSERT_EQ(Content::NozzleHose().open(), true);
    reporter.lines.clear();
    ASSERT_EQ(Run("MenuNozzlesPal|AddNozzleToLibrary"), "");
    EXPECT_EQ(shown, 2) << "the dialog came back";
    EXPECT_EQ(reporter.lines.size(), 1u);
    EXPECT_EQ(nozzles->ItemCount(), count);

    // Saving under the key of an existing nozzle asks; an answer other than
    // 2 (nobody's, here) keeps the item and replaces its picture.
    {
        doc = NewHeadlessDocument(64, 48, "other nozzle");
        ASSERT_NE(doc, nullptr);
        const std::string saved = scratch.folder("nozzles") + "/other.rif";
        ASSERT_TRUE(SaveDocumentPicture(doc, saved));
        answers.fileName = L"other.rif";
        ASSERT_EQ(Run("MenuNozzlesPal|Load_Nozzle"), "");
        const std::size_t bytes = Content::NozzleHose().current()->bytes.size();
        answers.dialogs[L"Save Nozzle"] = [] {
            SetSource<std::wstring>("new-nozzle-name", std::wstring(L"Leafy"));
            return 1;
        };
        ASSERT_EQ(Run("MenuNozzlesPal|AddNozzleToLibrary"), "");
        EXPECT_EQ(nozzles->ItemCount(), count);
        unsigned long size = 0;
        auto* leafy = dynamic_cast<Content::DBLibraryItem*>(nozzles->GetItem(L"Leafy"));
        ASSERT_NE(leafy, nullptr);
        ASSERT_NE(leafy->GetData(size), nullptr);
        EXPECT_EQ(size, bytes);
        auto* replaced = dynamic_cast<Content::Nozzle*>(leafy);
        ASSERT_NE(replaced, nullptr);
        EXPECT_EQ(replaced->Layout().cols, 64);
        EXPECT_EQ(replaced->Layout().rows, 48);
    }

    // Check-out: 10000.5 per cent comes back with the warning, 150 is taken.
    std::vector<float> scales{10000.5f, 150.0f};
    answers.dialogs[L"Check Out Nozzle"] = [&scales] {
        if (scales.empty()) return 0;
        SetSource<float>("check-out-nozzle-float", scales.front());
        scales.erase(scales.begin());
        return 1;
    };
    ASSERT_NE(nozzles->SelectByKey(L"Leafy"), nullptr);
    Picture::canvas* before = Picture::canvas::GetCanvasMainBuffer();
    const int nozzleWidth = 64;
    reporter.lines.clear();
    ASSERT_EQ(Run("MenuNozzlesPal|Check_Out_Nozzle"), "");
    EXPECT_EQ(reporter.lines.size(), 1u);
    EXPECT_EQ(Content::NozzleHose().checkOutScale(), 98304);
    Picture::canvas* checkedOut = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(checkedOut, before) << "the nozzle opened as a new document";
    EXPECT_EQ(checkedOut->width, nozzleWidth * 3 / 2) << "at 150 per cent";

    // The nozzle scale: a scale the hose cannot take brings the dialog back.
    std::vector<float> wanted{0.0f, 2.0f};
    answers.dialogs[L"Nozzle Scale"] = [&wanted] {
        if (wanted.empty()) return 0;
        SetSource<float>("nozzle-new-scale-float", wanted.front());
        wanted.erase(wanted.begin());
        return 1;
    };
    ASSERT_EQ(Run("MenuNozzlesPal|Set_Nozzle_Scale"), "");
    EXPECT_TRUE(wanted.empty());
    EXPECT_FLOAT_EQ(Content::NozzleHose().scale(), 2.0f);
}

// The program ships a nozzle library, current from the start: its nozzles
// keep their grids, a script line chooses one into the image hose, and one
// checked out opens as a document of its drawn items.
TEST_F(ProgramPapersNozzles, TheShippedNozzlesAreCurrentAndCheckOutAsTheirPictures) {
    Content::NozzleLibrary* shipped = Content::NozzleLibrary::Current();
    ASSERT_NE(shipped, nullptr) << "the nozzle panel has a library to list";
    EXPECT_EQ(shipped->GetKey(), L"Nozzles");
    EXPECT_EQ(shipped->GetLibraryName(), L"Orvella Nozzles");
    struct Grid {
        const wchar_t* key;
        int width, height, columns, rows;
    };
    const Grid grids[] = {
        {L"Leaves", 160, 80, 4, 2},
        {L"Pebbles", 128, 64, 4, 2},
        {L"Stars", 144, 36, 4, 1},
        {L"Grass", 240, 40, 6, 1},
    };
    EXPECT_EQ(shipped->ItemCount(), std::size(grids));
    for (const Grid& g : grids) {
        SCOPED_TRACE(w_to_utf8(g.key));
        auto* nozzle = dynamic_cast<Content::Nozzle*>(shipped->GetItem(g.key));
        ASSERT_NE(nozzle, nullptr);
        unsigned long size = 0;
        EXPECT_NE(nozzle->GetIcon(size), nullptr) << "the panel shows a preview";
        EXPECT_EQ(nozzle->Layout().cols, g.width);
        EXPECT_EQ(nozzle->Layout().rows, g.height);
        const std::string line = "nozzle_change \"Nozzles\" \"" + w_to_utf8(g.key) + "\"\n";
        ASSERT_EQ(Play("choose.txt", line), "");
        const Content::NozzlePicture* installed = Content::NozzleHose().current();
        ASSERT_NE(installed, nullptr);
        EXPECT_EQ(installed->name, g.key);
        EXPECT_FALSE(installed->outsideLibrary);
        EXPECT_EQ(installed->columns, g.columns);
        EXPECT_EQ(installed->rows, g.rows);
    }

    AnswerDialogs();
    answers.dialogs[L"Check Out Nozzle"] = [] {
        SetSource<float>("check-out-nozzle-float", 100.0f);
        return 1;
    };
    ASSERT_NE(shipped->SelectByKey(L"Stars"), nullptr);
    Picture::canvas* before = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_EQ(Run("MenuNozzlesPal|Check_Out_Nozzle"), "");
    Picture::canvas* stars = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(stars, before) << "the nozzle opened as a new document";
    EXPECT_EQ(stars->width, 144);
    EXPECT_EQ(stars->height, 36);
    int drawn = 0;
    for (uint32_t p : Read(stars)) drawn += (p & 0x00FFFFFFu) != 0x00FFFFFFu;
    EXPECT_GT(drawn, 4 * 100) << "four stars on white";
}

} // namespace program_papers_nozzles_test
