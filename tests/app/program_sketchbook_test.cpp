// The sketchbook in the started program: its script lines open (or create)
// a book, add, duplicate, remove and turn pages, import and export pictures
// and save, and the book's file holds what the program shows; sketchbook
// mode makes File Save write the book; the menu items run the same commands.
#include "app/feature.h"
#include "app/sketchbook_app.h"
#include "brushlib/current_variant.h"
#include "databinding/button_arguments.h"
#include "document/documents.h"
#include "sketchbook/new_page_dialog_data.h"
#include "support/data_source_lookup.h"
#include "tools/tool_numbers.h"
#include "commands/command_table.h"
#include "formats/foreign_files.h"
#include "picture/canvas.h"
#include "program_fixture.h"
#include "script/replay_paths.h"
#include "sketchbook/brush_drawer.h"
#include "sketchbook/sketchbook.h"
#include "support/session_text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace Picture = Zantiq::Orvella::Picture;

namespace program_sketchbook_test {

namespace Orvella = Zantiq::Orvella;
using Orvella::Sketchbook::Sketchbook;

// Fixture for the sketchbook tests. The book is a singleton that outlives a test, so each test
// uses files in its own scratch folder and TearDown closes whatever book is still open.
class ProgramSketchbook : public app_test::DocumentProgramTest {
protected:
    void SetUp() override {
        DocumentProgramTest::SetUp();
        books = scratch.folder("books");
        // Script lines may reach files only below the allowed roots, so the books folder has to be
        // one before any test plays a path in it.
        Orvella::Script::ReplayPaths().SetAllowedRoots({books});
    }
    void TearDown() override {
        Sketchbook& book = Sketchbook::getInstance();
        // A test may have closed the book itself. Otherwise it is saved first, then the book and
        // its file are closed in that order, the same order the tests use.
        if (book.isOpen()) {
            (void)Sketchbook::saveBook(false);
            book.finalize();
            book.finalizeIO();
        }
        // The roots are shared by the whole process, so they go back to the defaults before the
        // next test.
        Orvella::Script::ReplayPaths().UseDefaultRoots();
        DocumentProgramTest::TearDown();
    }
    // The path as a script line writes it.
    static std::string Scripted(const std::string& path) { return pathname_to_script_encoded_path(path); }
    std::string books;
    // Runs a menu item by its key, passing the key on in the parameters as well; false fails the
    // calling test.
    static bool run_command(const char* key) { return execute_command(key, CMDParams(0, 0, key, "", key)); }
    // The user of the sketchbook's dialogs and panels: each dialog's answer
    // is what `user` does with its data sources.
    class ScriptedUser : public Orvella::Sketchbook::ISketchbookHost {
    public:
        // The layout is noted before the answer, so cancelled dialogs are listed too. Without a
        // `user` callback the dialog is cancelled.
        int runDialog(const std::string& layout) override {
            layouts.push_back(layout);
            return user ? user(layout) : 0;
        }
        std::string chooseFolder(const std::string&) override { return folder; }
        std::string chooseBookToSave(const std::string& start, const std::string& suggested) override {
            // Folder and suggested name are joined without a separator, so the folder is expected
            // to end in a slash. The call is noted even when `savePath` is empty, which stands for
            // a cancelled panel.
            saveStarts.push_back(start + suggested);
            return savePath;
        }
        bool hasImageBrowser() override { return true; }
        void showImageBrowser(const std::string& path, const std::vector<std::string>& pages) override {
            // Starts a fresh list with the book's path in front of the page names, so one
            // comparison covers both and an earlier call leaves nothing behind.
            browsed = {path};
            browsed.insert(browsed.end(), pages.begin(), pages.end());
        }
        void tell(const std::string& key, const std::string& text) override { told.push_back(key + ": " + text); }
        std::function<int(const std::string&)> user;
        std::vector<std::string> layouts, saveStarts, browsed, told;
        std::string folder, savePath;
    };
    // The user answers while the test runs; the program's own host after.
    struct UserInPlace {
        // Keeps the host that was there and puts it back on destruction. Declare it after the
        // ScriptedUser: it is then destroyed first, and the program never holds a pointer to a
        // dead host.
        explicit UserInPlace(ScriptedUser* u) : before(Orvella::Sketchbook::SketchbookHost::set(u)) {}
        ~UserInPlace() { Orvella::Sketchbook::SketchbookHost::set(before); }
        Orvella::Sketchbook::ISketchbookHost* before;
    };
    // T must be the type the source was registered with, which is why callers spell it out. There
    // is no null check, so the source has to be registered when this runs.
    template <class T> static void Set(const std::string& name, T value) {
        orvella_test::registered_source<T>(name)->setValue(value, nullptr);
    }
    static std::string FileText(const std::string& path) {
        // Binary mode keeps the bytes as they are in the file, which the PDF test needs because it
        // follows byte offsets. A file that cannot be opened gives an empty string.
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static std::vector<std::string> StoredOrder(const std::string& path) {
        // A second reader on the same file gives the pages as stored, not as the open book holds
        // them in memory, so a change that never reached the file is noticed.
        Orvella::Sketchbook::SketchbookSQLiteIO again(".sketchpad");
        std::string error;
        EXPECT_TRUE(again.createSketchbook(path, {}, error)) << error;
        return again.pages;
    }
};

TEST_F(ProgramSketchbook, ScriptLinesRoundTrip) {
    for (const std::string line : {"sketchbook_open \":tmp:a b.sketchpad\"\n", "sketchbook_new_page\n",
                                   "sketchbook_duplicate_page\n", "sketchbook_remove_page\n", "sketchbook_next_page\n",
                                   "sketchbook_previous_page\n", "sketchbook_import \":tmp:in.png\"\n",
                                   "sketchbook_export \":tmp:out.png\"\n", "sketchbook_save\n",
                                   "sketchbook_save_as \":tmp:c.sketchpad\"\n"}) {
        // Each line goes to session bytes and back and must come out letter for letter. The first
        // path contains a space, so the quotes have to survive as well.
        bool ok = false;
        const std::vector<unsigned char> bytes = orvella_test::session_from_text(line, &ok);
        EXPECT_TRUE(ok) << line;
        EXPECT_EQ(orvella_test::session_to_text(bytes), line);
    }
}

TEST_F(ProgramSketchbook, ScriptedPagesAreTheBooksPagesAfterReopening) {
    const std::string path = books + "/trip.sketchpad";
    Orvella::Formats::PictureDescription picture;
    picture.width = 20;
    picture.height = 10;
    picture.rgba.assign(20 * 10 * 4, 255);
    // The first byte of each pixel climbs by 4 and wraps, so pixel 63 has 252 and pixel 64 has 0
    // again. The other bytes stay 255, which keeps the picture opaque, and shifted or swapped
    // pixels show up in the comparison at the end.
    for (size_t i = 0; i < picture.rgba.size(); i += 4) picture.rgba[i] = uint8_t(i);
    ASSERT_TRUE(Orvella::Formats::WritePictureFile(picture, books + "/in.png",
                                                   Orvella::Formats::FileType::PNG).ok);
    // Opening gives page 1, the two new pages make 1,2,3, and turning back shows 2. The duplicate
    // is 4 and the import 5, each put after the shown page: 1,2,4,5,3. The export writes 5, the
    // next page is 3, and removing it leaves 1,2,4,5 with 5 shown. Names are not positions.
    ASSERT_EQ(Play("sketchbook_open \"" + Scripted(path) + "\"\n"
                   "sketchbook_new_page\n"
                   "sketchbook_new_page\n"
                   "sketchbook_previous_page\n"
                   "sketchbook_duplicate_page\n"
                   "sketchbook_import \"" + Scripted(books + "/in.png") + "\"\n"
                   "sketchbook_export \"" + Scripted(books + "/out.png") + "\"\n"
                   "sketchbook_next_page\n"
                   "sketchbook_remove_page\n"
                   "sketchbook_save\n"),
              "");
    Sketchbook& book = Sketchbook::getInstance();
    // Whatever the program reported is printed before the page checks, so a failed step in the
    // script explains the mismatch below it.
    for (const std::string& line : reporter.lines) ADD_FAILURE() << line;
    for (const auto& line : alerts.texts) ADD_FAILURE() << line;
    EXPECT_EQ(book.pages, (std::vector<std::string>{"1", "2", "4", "5"}));
    EXPECT_EQ(book.currentPage, "5");
    ASSERT_NE(book.currentCanvas, nullptr);
    EXPECT_EQ(Picture::canvas::GetCanvasMainBuffer(), book.currentCanvas) << "the page shown is the current document";
    EXPECT_EQ(StoredOrder(path), book.pages);
    const Orvella::Formats::ReadResult exported = Orvella::Formats::ReadPictureFile(books + "/out.png");
    ASSERT_TRUE(exported.ok) << exported.error;
    // The exported file must hold the imported pixels exactly, so neither the import, the page nor
    // the export may alter them.
    EXPECT_EQ(exported.picture.rgba, picture.rgba);
    // A page line without a book is said and stops the script.
    book.finalize();
    book.finalizeIO();
    reporter.lines.clear();
    (void)Play("sketchbook_new_page\n");
    // Must be an ASSERT, as the next line calls front() on the list.
    ASSERT_FALSE(reporter.lines.empty());
    EXPECT_NE(reporter.lines.front().find("no sketchbook is open"), std::string::npos) << reporter.lines.front();
}

TEST_F(ProgramSketchbook, SketchbookModeMakesFileSaveWriteTheBook) {
    const std::string path = books + "/mode.sketchpad";
    ASSERT_EQ(Play("sketchbook_open \"" + Scripted(path) + "\"\n"), "");
    Orvella::App::Feature::Enable("Sketchbook");
    Sketchbook& book = Sketchbook::getInstance();
    ASSERT_NE(book.currentCanvas, nullptr);
    // Marks the page as changed, so that the cleared flag after Save shows the command did its
    // work.
    book.currentCanvas->changes.setSilently(true);
    ASSERT_TRUE(run_command("MenuFile|Save"));
    EXPECT_FALSE(bool(book.currentCanvas->changes)) << "the page was written into the book";
    // The new page becomes the shown one, so in this mode the canvas command turns back to page 1
    // instead of going to another document.
    ASSERT_TRUE(run_command("MenuPage|New_Page"));
    ASSERT_TRUE(run_command("MenuWindow|Previous_Canvas"));
    EXPECT_EQ(book.currentPage, "1");
    // No save was asked for after the new page, yet the file already lists it: adding a page
    // writes the page list at once.
    EXPECT_EQ(StoredOrder(path), (std::vector<std::string>{"1", "2"}));
    ASSERT_TRUE(run_command("MenuWindow|Toggle_Brush_Drawer"));
    EXPECT_TRUE(Orvella::Sketchbook::BrushDrawerOpen());
    ASSERT_TRUE(run_command("MenuWindow|Toggle_Brush_Drawer"));
    EXPECT_FALSE(Orvella::Sketchbook::BrushDrawerOpen());
    // Ends the mode and sets the process up again, so that the fixture's TearDown and later tests
    // do not run in sketchbook mode.
    Orvella::App::Feature::Finalize();
    SetUpProcess();
}

TEST_F(ProgramSketchbook, DialogsTakeTheUsersFormatUnitsAndFolderAndKeepThem) {
    ScriptedUser user;
    UserInPlace place(&user);
    // New Sketchbook: the user picks a folder through Choose..., names the
    // book and gives its pages 4 x 3 inches at 50 pixels per inch.
    user.folder = books + "/picked";
    std::filesystem::create_directories(user.folder);
    user.user = [](const std::string& layout) {
        if (layout != "New Sketch Pad Dialog") return 0;
        // The click runs while the dialog is up and reaches chooseFolder of the scripted user, so
        // `user.folder` must be set before the command is run.
        EXPECT_TRUE(Orvella::DataBinding::ClickNamedResponder("onSketchbookSaveLocation", L""));
        Set<std::wstring>("Dialog-New-Name", L"trip");
        // Numbers in these sources are fixed point with 16 fraction bits: 50 << 16 is 3276800 and
        // stands for 50.0.
        Set<int>("Dialog-New-Resolution", 50 << 16);
        Set<int16_t>("Dialog-New-DimUnit", 1);
        Set<int16_t>("Dialog-New-ResUnit", 1);
        // The size is given in pixels even though the units are already inches: 4 inches at 50 per
        // inch is 200, and 3 inches is 150.
        Set<int>("Dialog-New-Width", 200 << 16);
        Set<int>("Dialog-New-Height", 150 << 16);
        return 1;
    };
    ASSERT_TRUE(run_command("MenuFile|NewSketchbook"));
    Sketchbook& book = Sketchbook::getInstance();
    ASSERT_EQ(book.getBookURL(), user.folder + "/trip.sketchpad");
    // The values are width, height, size unit, resolution and resolution unit, as the dialog left
    // them.
    EXPECT_EQ(book.persistentData, (Orvella::Sketchbook::SketchbookPersistentData{200, 150, 1, 50.0, 1}));
    ASSERT_NE(book.currentCanvas, nullptr);
    EXPECT_EQ(book.currentCanvas->width, 200);
    // This source follows the page count; a new book has one page, so it is false.
    EXPECT_FALSE(orvella_test::registered_source<bool>("more-than-one-sketchbook-page")->getValue());

    // New Page: shown in inches, doubling the resolution keeps 4 x 3 inches.
    user.user = [](const std::string& layout) {
        if (layout != "New Page Dialog") return 0;
        Set<int>("Dialog-New-Resolution", 100 << 16);
        return 1;
    };
    ASSERT_TRUE(run_command("MenuPage|New_Page"));
    EXPECT_EQ(book.pages.size(), 2u);
    ASSERT_NE(book.currentCanvas, nullptr);
    // The inches are kept and the pixels follow the resolution: 4 x 100 is 400 and 3 x 100 is 300.
    EXPECT_EQ(book.currentCanvas->width, 400);
    EXPECT_EQ(book.currentCanvas->height, 300);
    EXPECT_EQ(book.persistentData.resolution, 100.0) << "the page's format is the book's now";
    // Cancelled: no page, the book stays as it was.
    user.user = [](const std::string&) { return 0; };
    // The command still counts as run when its dialog is cancelled, so only the page count tells
    // that nothing was added.
    ASSERT_TRUE(run_command("MenuPage|New_Page"));
    EXPECT_EQ(book.pages.size(), 2u);

    // The next New Sketchbook dialog starts from the kept folder, units and
    // size; the page dialog changed none of them. Names taken there are
    // passed over.
    const std::string next = Orvella::Sketchbook::getUntitledSketchbookName(false);
    // Takes the name the program would suggest next. The temporary stream closes at the end of the
    // statement, so the file exists before the dialog data below looks for a free name.
    std::ofstream(user.folder + "/" + next + ".sketchpad") << "taken";
    {
        Orvella::Sketchbook::NewPageBookDialogData again(nullptr);
        EXPECT_EQ(again.saveLocation(), user.folder + "/");
        EXPECT_EQ(again.dimUnit(), 1);
        EXPECT_EQ(again.resUnit(), 1);
        // Still 50 and not 100: the New Page dialog changed the book's format but not the values
        // kept for new books.
        EXPECT_EQ(again.resolution(), 50.0);
        EXPECT_EQ(again.width(), 200);
        EXPECT_NE(again.name(), next);
        EXPECT_FALSE(std::filesystem::exists(user.folder + "/" + again.name() + ".sketchpad"));
    }
    EXPECT_EQ(user.layouts, (std::vector<std::string>{"New Sketch Pad Dialog", "New Page Dialog", "New Page Dialog"}));
    for (const std::string& line : user.told) ADD_FAILURE() << line;
}

TEST_F(ProgramSketchbook, PageListTurnsAndReordersPagesThroughItsNames) {
    const std::string path = books + "/list.sketchpad";
    ASSERT_EQ(Play("sketchbook_open \"" + Scripted(path) + "\"\nsketchbook_new_page\nsketchbook_new_page\n"), "");
    Sketchbook& book = Sketchbook::getInstance();
    ASSERT_EQ(book.pages, (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_TRUE(orvella_test::registered_source<bool>("more-than-one-sketchbook-page")->getValue());
    auto& list = Orvella::Sketchbook::SketchbookThumbnailsSource();
    EXPECT_EQ(list.getValue(), L"1,2,3") << "the list follows the book";
    // A click on a page of the list shows it; other clicks change nothing.
    ASSERT_TRUE(Orvella::DataBinding::ClickNamedResponder("onSketchbookNavigatePage", L"1"));
    EXPECT_EQ(book.currentPage, "1");
    for (const wchar_t* text : {L"", L"9", L"x"}) {
        // True means that the responder was found and called, not that a page was turned; hence
        // the check of the current page.
        ASSERT_TRUE(Orvella::DataBinding::ClickNamedResponder("onSketchbookNavigatePage", text));
        EXPECT_EQ(book.currentPage, "1") << text;
        EXPECT_EQ(book.pages.size(), 3u) << text;
    }
    // The user drags the pages into another order: the book and its file take it.
    list.setValue(L"3,1,2", nullptr);
    EXPECT_EQ(book.pages, (std::vector<std::string>{"3", "1", "2"}));
    EXPECT_EQ(StoredOrder(path), book.pages);
    // The readable name is the book's file name and the page's place, not its stored name: page
    // "1" is second in 3,1,2, so it reads "list - 2".
    EXPECT_EQ(book.getReadableString("1"), "list - 2");
    // An order that is not the book's pages is not taken.
    for (const wchar_t* order : {L"3,1", L"3,1,2,2", L"3,1,4", L"3,,1"}) {
        // The rows leave out a page, repeat one, name one the book does not have, and hold an
        // empty entry. Only a reordering of exactly the book's pages is accepted.
        list.setValue(order, nullptr);
        EXPECT_EQ(book.pages, (std::vector<std::string>{"3", "1", "2"})) << order;
    }
    // The refused orders must not have reached the file either.
    EXPECT_EQ(StoredOrder(path), (std::vector<std::string>{"3", "1", "2"}));
}

TEST_F(ProgramSketchbook, SaveAsPdfWritesEveryPageAndTheImageBrowserSeesThem) {
    const std::string path = books + "/pdf.sketchpad";
    ASSERT_EQ(Play("sketchbook_open \"" + Scripted(path) + "\"\nsketchbook_new_page\n"
                   "sketchbook_save_as \"" + Scripted(books + "/pages.pdf") + "\"\n"),
              "");
    Sketchbook& book = Sketchbook::getInstance();
    EXPECT_EQ(book.getBookURL(), path) << "a PDF is no new place of the book";
    const std::string pdf = FileText(books + "/pages.pdf");
    // rfind with position 0 matches only at the very start, so this is a prefix test. It is an
    // ASSERT because the lines below take the text apart by position.
    ASSERT_EQ(pdf.rfind("%PDF-1.4", 0), 0u);
    EXPECT_EQ(pdf.substr(pdf.size() - 6), "%%EOF\n");
    size_t pages = 0;
    // The space after "/Type /Page" keeps the "/Type /Pages" node from being counted as a page.
    for (size_t at = pdf.find("/Type /Page "); at != std::string::npos; at = pdf.find("/Type /Page ", at + 1)) ++pages;
    EXPECT_EQ(pages, 2u);
    EXPECT_NE(pdf.find("/Count 2"), std::string::npos);
    // The cross-reference table points at every object.
    const size_t start = std::stoul(pdf.substr(pdf.rfind("startxref\n") + 10));
    ASSERT_EQ(pdf.compare(start, 5, "xref\n"), 0);
    for (int object = 1; object <= 8; ++object) {
        // Nine bytes, "xref" and the subsection line with their line ends, come before entries of
        // 20 bytes each, and entry 0 belongs to no object. For object 3 the entry is at start +
        // 69, and its first ten digits are the byte offset.
        const size_t offset = std::stoul(pdf.substr(start + 9 + 20 * size_t(object) + (object > 9), 10));
        // The length is the digits of the number plus the six characters of " 0 obj", so for
        // object 3 the seven characters "3 0 obj" must stand at the offset.
        EXPECT_EQ(pdf.compare(offset, std::to_string(object).size() + 6, std::to_string(object) + " 0 obj"), 0)
            << object;
    }
    // The PDF is finished under its own name and no working file with this ending may be left
    // beside it.
    EXPECT_FALSE(std::filesystem::exists(books + "/pages.pdf.saving"));
    // A PDF that cannot be written is said and leaves nothing.
    reporter.lines.clear();
    // The folder does not exist, so writing fails; the export must return false and not create the
    // folder to get its way.
    EXPECT_FALSE(book.saveAsPDF(books + "/no such folder/pages.pdf"));
    EXPECT_FALSE(std::filesystem::exists(books + "/no such folder"));
    ASSERT_FALSE(reporter.lines.empty());
    EXPECT_NE(reporter.lines.back().find("Page Export Error"), std::string::npos) << reporter.lines.back();

    // From the window: the Save As panel in its kept folder; the Image
    // Browser gets the saved book's pages.
    ScriptedUser user;
    UserInPlace place(&user);
    user.savePath = books + "/again.pdf";
    ASSERT_TRUE(run_command("MenuFile|SaveSketchbookAs"));
    EXPECT_TRUE(std::filesystem::exists(user.savePath));
    // An empty path makes the second panel a cancelled one. It is opened only to see which folder
    // it starts in.
    user.savePath.clear();
    ASSERT_TRUE(run_command("MenuFile|SaveSketchbookAs"));
    ASSERT_EQ(user.saveStarts.size(), 2u);
    EXPECT_EQ(user.saveStarts[1], books + "/pdf.sketchpad") << "the panel starts where the last choice was";
    ASSERT_NE(book.currentCanvas, nullptr);
    // A changed page makes the save before the browser opens visible: the flag can only be clear
    // afterwards if the page was written.
    book.currentCanvas->changes.setSilently(true);
    ASSERT_TRUE(run_command("MenuWindow|ImageBrowser"));
    EXPECT_EQ(user.browsed, (std::vector<std::string>{path, "1", "2"}));
    EXPECT_FALSE(bool(book.currentCanvas->changes)) << "the book was saved first";
    for (const std::string& line : user.told) ADD_FAILURE() << line;
}

TEST_F(ProgramSketchbook, DrawerButtonsPickSketchPadBrushesAndFollowTheTool) {
    namespace BL = Orvella::BrushLib;
    for (const wchar_t* variant : {L"Blender", L"Pencil", L"Eraser"}) {
        ASSERT_TRUE(Orvella::DataBinding::ClickNamedResponder("brush-selector-click", variant));
        EXPECT_EQ(BL::CurrentBrushSelection::getCategoryKey(), L"Sketch_Pad");
        EXPECT_EQ(BL::CurrentBrushSelection::getVariantKey(), variant);
    }
    for (int number = 0; number <= 10; ++number) {
        (void)Orvella::Sketchbook::SetSketchPadBrush(number == 3 ? 2 : 3);
        // Another brush was chosen just before, 2 for number 3 and 3 for the rest, so the key
        // checked next cannot be a leftover of the previous round.
        EXPECT_TRUE(Orvella::Sketchbook::SetSketchPadBrush(number)) << number;
        EXPECT_EQ(BL::CurrentBrushSelection::getVariantKey(),
                  TKvoStringUTF8(Orvella::Sketchbook::SketchPadBrushKey(number)).operator std::wstring());
    }
    // The visibility rule runs on every tool change once started.
    Orvella::Sketchbook::InitDrawerButtons();
    // Gives the drawer a known state, as the visibility of the buttons is checked from here on.
    Orvella::Sketchbook::CloseBrushDrawer();
    // The tool change itself must run the rule. In each of the two tools exactly one of the
    // buttons shows, so both are checked each time.
    ASSERT_TRUE(Orvella::Tools::set_tool(5));
    EXPECT_TRUE(Orvella::Sketchbook::DrawerButtonVisible("drawer-open-button-visible"));
    EXPECT_FALSE(Orvella::Sketchbook::DrawerButtonVisible("drawer-active-button-visible"));
    ASSERT_TRUE(Orvella::Tools::set_tool(1));
    EXPECT_TRUE(Orvella::Sketchbook::DrawerButtonVisible("drawer-active-button-visible"));
    EXPECT_FALSE(Orvella::Sketchbook::DrawerButtonVisible("drawer-open-button-visible"));
}

TEST_F(ProgramSketchbook, SketchbookModeTakesThePlaceOfTheUntitledDocumentAsTheLaunchPreferenceSays) {
    const std::string path = books + "/mode2.sketchpad";
    ASSERT_EQ(Play("sketchbook_open \"" + Scripted(path) + "\"\n"), "");
    Sketchbook& book = Sketchbook::getInstance();
    // The book is opened once and closed again, so the program has a last book to come back to,
    // while no book is open when the mode starts.
    book.finalize();
    book.finalizeIO();
    // Brings the fixture's untitled document to the front, as it would be at a launch; the mode
    // has to replace this one.
    Orvella::Document::make_buffer_active(doc);
    ASSERT_EQ(Picture::canvas::GetCanvasMainBuffer(), doc);
    {
        // At launch: the last book and a new page.
        Orvella::DataBinding::DataSource<short> atLaunch("Dialog-Prefs-AtLaunch", 1, true);
        atLaunch.setValue(2, nullptr);
    }
    EXPECT_EQ(Orvella::App::StartSketchbookMode(), "");
    // The book comes back although nothing names it here, and the launch preference 2 adds a page
    // to the one it had. The preference was written through a source that is already gone, so it
    // is kept beyond that object.
    EXPECT_EQ(book.getBookURL(), path);
    EXPECT_EQ(book.pages, (std::vector<std::string>{"1", "2"}));
    const std::vector<Picture::canvas*>& open = Orvella::Document::open_documents();
    // Only addresses are compared. The document may already be gone, so `doc` must not be followed
    // from here until the process is set up again.
    EXPECT_EQ(std::count(open.begin(), open.end(), doc), 0) << "the untitled document went";
    EXPECT_EQ(Picture::canvas::GetCanvasMainBuffer(), book.currentCanvas);
    // Save is there for a changed page only.
    EXPECT_FALSE(is_command_enabled("MenuFile|Save", ""));
    book.currentCanvas->changes.setSilently(true);
    EXPECT_TRUE(is_command_enabled("MenuFile|Save", ""));
    ASSERT_TRUE(run_command("MenuFile|Save"));
    EXPECT_FALSE(is_command_enabled("MenuFile|Save", ""));
    {
        Orvella::DataBinding::DataSource<short> atLaunch("Dialog-Prefs-AtLaunch", 1, true);
        // Leaves 1 in the kept preference, so that the 2 set above does not make a later start add
        // a page.
        atLaunch.setValue(1, nullptr);
    }
    // As in the File Save test, the mode is ended and the process set up again before the
    // fixture's TearDown runs.
    Orvella::App::Feature::Finalize();
    SetUpProcess();
}

} // namespace program_sketchbook_test
