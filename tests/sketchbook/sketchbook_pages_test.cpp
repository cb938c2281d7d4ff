// The book's page operations: a new book shows its first page; pages are
// added after and before, duplicated, removed and turned, and every step
// leaves the file with the page order and pages the book shows; pictures are
// imported as pages and a page is exported as a picture.
#include "book_fixture.h"

#include "document/documents.h"
#include "formats/foreign_files.h"
#include "sketchbook/new_page_dialog_data.h"
#include "sketchbook/sketchbook.h"
#include "support/data_source_lookup.h"

#include <filesystem>
#include <tuple>

namespace Picture = Zantiq::Orvella::Picture;

namespace {

namespace Formats = Zantiq::Orvella::Formats;

class PagesTest : public BookTest {
protected:
    void TearDown() override {
        book.reset();
        BookTest::TearDown();
    }
    Sketchbook& Open(const std::string& name) {
        book = std::make_unique<Sketchbook>();
        NewBookChoice choice{Path(""), name, Format()};
        std::string error;
        EXPECT_TRUE(book->createBook(choice, error)) << error;
        return *book;
    }
    // The page order as the file holds it.
    static std::vector<std::string> StoredOrder(const std::string& path) {
        SketchbookSQLiteIO again(".sketchpad");
        std::string error;
        EXPECT_TRUE(again.createSketchbook(path, {}, error)) << error;
        return again.pages;
    }
    std::unique_ptr<Sketchbook> book;
};

TEST_F(PagesTest, PageOperationsKeepTheFileInStep) {
    Sketchbook& b = Open("trip");
    const std::string path = Path("trip.sketchpad");
    ASSERT_NE(b.currentCanvas, nullptr) << "a new book shows its first page";
    EXPECT_EQ(b.pages, (std::vector<std::string>{"1"}));
    EXPECT_EQ(b.currentCanvas->width, 40);
    EXPECT_EQ(b.newPage(true, true), 1);  // 2 after 1
    EXPECT_EQ(b.newPage(false, true), 1); // 3 before 2
    EXPECT_EQ(b.pages, (std::vector<std::string>{"1", "3", "2"}));
    EXPECT_EQ(b.currentPage, "3");
    EXPECT_EQ(StoredOrder(path), b.pages);
    EXPECT_EQ(b.getReadableString("2"), "trip - 3");
    EXPECT_EQ(b.getReadableString("8"), "trip - {1}");

    b.duplicatePage(b.currentCanvas);
    EXPECT_EQ(b.pages, (std::vector<std::string>{"1", "3", "4", "2"}));
    EXPECT_EQ(b.currentPage, "4");

    b.navigatePage(false);
    EXPECT_EQ(b.currentPage, "3");
    messages.confirm = false;
    b.removeCurrentPage(true);
    EXPECT_EQ(b.pages.size(), 4u) << "not confirmed: nothing removed";
    messages.confirm = true;
    b.removeCurrentPage(true);
    EXPECT_EQ(b.pages, (std::vector<std::string>{"1", "4", "2"}));
    EXPECT_EQ(b.currentPage, "4");
    EXPECT_EQ(StoredOrder(path), b.pages);
    b.navigatePage(true);
    b.navigatePage(true); // past the last page: a new one after it
    EXPECT_EQ(b.pages, (std::vector<std::string>{"1", "4", "2", "5"}));
    EXPECT_EQ(StoredOrder(path), b.pages);
}

// A book whose current page is none of its pages (a damaged or edited
// book) adds a page beside the page shown, or after the last with nothing
// shown, and refuses while a canvas is shown that is none of its pages: the
// file's order holds only pages the file holds.
TEST_F(PagesTest, APageGoesBesideAPageTheBookHoldsWhenItsCurrentPageIsNoneOfThem) {
    enum class Op { add, insert, duplicate };
    enum class Shown { second, nothing, stranger };
    const struct {
        const char* name;
        Op op;
        Shown shown;
        std::vector<std::string> order;
    } cases[] = {
        {"new beside the shown", Op::add, Shown::second, {"1", "2", "4", "3"}},
        {"inserted beside the shown", Op::insert, Shown::second, {"1", "2", "4", "3"}},
        {"duplicated beside the shown", Op::duplicate, Shown::second, {"1", "2", "4", "3"}},
        {"new after the last", Op::add, Shown::nothing, {"1", "2", "3", "4"}},
        {"inserted after the last", Op::insert, Shown::nothing, {"1", "2", "3", "4"}},
        {"new refused", Op::add, Shown::stranger, {"1", "2", "3"}},
        {"insert refused", Op::insert, Shown::stranger, {"1", "2", "3"}},
        {"duplicate refused", Op::duplicate, Shown::stranger, {"1", "2", "3"}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = "damaged" + std::to_string(n++);
        Sketchbook& b = Open(name);
        ASSERT_EQ(b.newPage(true, true), 1);
        ASSERT_EQ(b.newPage(true, true), 1);
        ASSERT_TRUE(b.openPage("2"));
        Picture::canvas* second = b.currentCanvas;
        ASSERT_NE(second, nullptr);
        const std::vector<unsigned int> secondPixels = Pixels(second);
        b.currentPage = "9";
        if (c.shown == Shown::nothing) b.closeOpenPage();
        if (c.shown == Shown::stranger) second->setFileName(TKvoStringUTF8("77"));
        messages.told.clear();
        switch (c.op) {
        case Op::add: (void)b.newPage(true, true); break;
        case Op::insert: {
            // A page the book takes; the caller's again when refused.
            Picture::canvas* added = Picture::make_picture(30, 40, TKvoStringUTF8(), 0x00FFFFFFu, false, false);
            ASSERT_NE(added, nullptr);
            const bool taken = b.insertPage(added);
            EXPECT_EQ(taken, c.shown != Shown::stranger);
            if (!taken) Zantiq::Orvella::FileIO::dispose_document(added);
            break;
        }
        case Op::duplicate: b.duplicatePage(b.currentCanvas); break;
        }
        EXPECT_EQ(b.pages, c.order);
        EXPECT_EQ(messages.told.size(), c.shown == Shown::stranger ? 1u : 0u);
        // The file holds the order, a current page in it and every page.
        const std::string path = Path(name + ".sketchpad");
        SketchbookSQLiteIO again(".sketchpad");
        std::string error;
        ASSERT_TRUE(again.createSketchbook(path, {}, error)) << error;
        EXPECT_EQ(again.pages, c.order);
        if (c.shown != Shown::stranger)
            EXPECT_EQ(again.currentPage, "4");
        for (const std::string& page : again.pages) EXPECT_NE(Keep(again.readPage(page)), nullptr) << page;
        if (c.op == Op::duplicate && c.shown == Shown::second) {
            Picture::canvas* copy = Keep(again.readPage("4"));
            ASSERT_NE(copy, nullptr);
            EXPECT_EQ(Pixels(copy), secondPixels);
        }
        book.reset();
    }
}

// A page is exported in the type its name's ending asks for, of the page
// export's types (PNG, JPEG, TIFF, BMP and the native document), any case;
// another ending writes nothing.
TEST_F(PagesTest, ExportedPagesTakeTheTypeOfTheirEnding) {
    Sketchbook& b = Open("endings");
    const struct {
        const char* name;
        Formats::FileType type; // None: refused
    } cases[] = {{"a.PNG", Formats::FileType::PNG},     {"b.jpg", Formats::FileType::JPEG},
                 {"c.jpeg", Formats::FileType::JPEG},   {"d.Tif", Formats::FileType::TIFF},
                 {"e.tiff", Formats::FileType::TIFF},   {"f.bmp", Formats::FileType::BMP},
                 {"g.rif", Formats::FileType::Native},  {"h.jpe", Formats::FileType::None},
                 {"i.riff", Formats::FileType::None},   {"j.gif", Formats::FileType::None},
                 {"k.psd", Formats::FileType::None},    {"l.tga", Formats::FileType::None}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = Path(c.name);
        EXPECT_EQ(b.exportPage(&out), c.type != Formats::FileType::None);
        EXPECT_EQ(std::filesystem::exists(out), c.type != Formats::FileType::None);
        if (c.type != Formats::FileType::None && c.type != Formats::FileType::Native)
            EXPECT_EQ(Formats::SniffFile(out), c.type);
    }
}

TEST_F(PagesTest, ImportedAndExportedPagesKeepTheirPixels) {
    Sketchbook& b = Open("pictures");
    // A picture file to import.
    Formats::PictureDescription picture;
    picture.width = 12;
    picture.height = 9;
    picture.rgba.resize(12 * 9 * 4);
    for (size_t i = 0; i < picture.rgba.size(); ++i) picture.rgba[i] = (i % 4 == 3) ? 255 : uint8_t(i * 7);
    ASSERT_TRUE(Formats::WritePictureFile(picture, Path("in.png"), Formats::FileType::PNG).ok);
    const std::string in = Path("in.png");
    ASSERT_TRUE(b.importPage(&in));
    EXPECT_EQ(b.pages, (std::vector<std::string>{"1", "2"}));
    ASSERT_NE(b.currentCanvas, nullptr);
    EXPECT_EQ(b.currentCanvas->width, 12);

    const std::string out = Path("out.png");
    ASSERT_TRUE(b.exportPage(&out));
    const Formats::ReadResult back = Formats::ReadPictureFile(out);
    ASSERT_TRUE(back.ok) << back.error;
    EXPECT_EQ(back.picture.rgba, picture.rgba);

    const std::string bad = Path("out.nothing");
    EXPECT_FALSE(b.exportPage(&bad));
    EXPECT_FALSE(std::filesystem::exists(bad));
    const std::string missing = Path("missing.png");
    EXPECT_FALSE(b.importPage(&missing));
    EXPECT_EQ(b.pages.size(), 2u);

    // Reopened, the imported page is the same picture.
    const std::vector<unsigned int> pixels = Pixels(b.currentCanvas);
    book.reset();
    SketchbookSQLiteIO again(".sketchpad");
    std::string error;
    ASSERT_TRUE(again.createSketchbook(Path("pictures.sketchpad"), {}, error));
    Picture::canvas* read = Keep(again.readPage("2"));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(Pixels(read), pixels);
}

TEST_F(PagesTest, ImportsQueuedWithoutABookAreSaidNotDropped) {
    book = std::make_unique<Sketchbook>();
    const std::string in = Path("queued.png");
    EXPECT_TRUE(book->importPage(&in));
    EXPECT_EQ(book->pendingImports.size(), 1u);
    messages.told.clear();
    book->delayImportPages();
    ASSERT_EQ(messages.told.size(), 1u);
    EXPECT_NE(messages.told[0].find("not imported"), std::string::npos);
}

} // namespace

namespace {

// ---- the New Page and New Sketch Pad dialogs' data ----

template <class T> T DialogValue(const std::string& name) {
    return orvella_test::registered_source<T>(name)->getValue();
}
template <class T> void SetDialogValue(const std::string& name, T value) {
    orvella_test::registered_source<T>(name)->setValue(value, nullptr);
}
// The text a format source shows for a value source, and what typing does.
std::wstring DialogShown(const std::string& format, const std::string& value) {
    Zantiq::Orvella::DataBinding::IDataFormatter* f = DialogValue<Zantiq::Orvella::DataBinding::IDataFormatter*>(format);
    return f->represent(Zantiq::Orvella::DataBinding::BindingServices()->findDataSource(value, false), nullptr);
}
void DialogTyped(const std::string& format, const std::string& value, const std::wstring& text) {
    Zantiq::Orvella::DataBinding::IDataFormatter* f = DialogValue<Zantiq::Orvella::DataBinding::IDataFormatter*>(format);
    f->parse(text, Zantiq::Orvella::DataBinding::BindingServices()->findDataSource(value, false));
}

TEST_F(PagesTest, PageDialogShowsTheBooksFormatInItsUnitsAndKeepsThePhysicalSize) {
    Sketchbook& b = Open("units");
    b.persistentData = {1000, 800, 1, 300.0, 0};
    {
        NewPageBookDialogData data(&b);
        EXPECT_EQ(DialogShown("Dialog-New-Dim-Format", "Dialog-New-Width"), L"3.3");
        EXPECT_EQ(DialogShown("Dialog-New-Dim-Format", "Dialog-New-Height"), L"2.7");
        EXPECT_EQ(DialogShown("Dialog-New-Resolution-Format", "Dialog-New-Resolution"), L"300.0");
        // Halving the resolution keeps the inches: half the pixels.
        SetDialogValue<int>("Dialog-New-Resolution", 150 << 16);
        EXPECT_EQ(data.width(), 500);
        EXPECT_EQ(data.height(), 400);
        // Shown in pixels the pixels stay; switching units never changes them.
        SetDialogValue<int16_t>("Dialog-New-DimUnit", 0);
        SetDialogValue<int>("Dialog-New-Resolution", 300 << 16);
        EXPECT_EQ(data.width(), 500);
        SetDialogValue<int16_t>("Dialog-New-DimUnit", 2);
        SetDialogValue<int16_t>("Dialog-New-DimUnit", 0);
        EXPECT_EQ(data.width(), 500);
        EXPECT_EQ(DialogShown("Dialog-New-Dim-Format", "Dialog-New-Width"), L"500");
        // Typing is brought into the ranges whatever the unit.
        const std::vector<std::tuple<const char*, const char*, const wchar_t*, double>> typed{
            {"Dialog-New-Dim-Format", "Dialog-New-Width", L"6000", 5100},
            {"Dialog-New-Dim-Format", "Dialog-New-Width", L"0", 1},
            {"Dialog-New-Resolution-Format", "Dialog-New-Resolution", L"700", 600}};
        for (const auto& [format, value, text, pixels] : typed) {
            DialogTyped(format, value, text);
            EXPECT_NEAR(DialogValue<int>(value) / 65536.0, pixels, 0.01) << value;
        }
        SetDialogValue<int16_t>("Dialog-New-ResUnit", 1);
        DialogTyped("Dialog-New-Resolution-Format", "Dialog-New-Resolution", L"300");
        EXPECT_EQ(DialogShown("Dialog-New-Resolution-Format", "Dialog-New-Resolution"), L"236.2");
        // A resolution change in inches may carry the size beyond what typing allows.
        SetDialogValue<int16_t>("Dialog-New-ResUnit", 0);
        SetDialogValue<int>("Dialog-New-Resolution", 300 << 16);
        SetDialogValue<int>("Dialog-New-Width", 4000 << 16);
        SetDialogValue<int16_t>("Dialog-New-DimUnit", 1);
        SetDialogValue<int>("Dialog-New-Resolution", 600 << 16);
        EXPECT_EQ(data.width(), 8000);
    }
    EXPECT_EQ(Zantiq::Orvella::DataBinding::BindingServices()->findDataSource("Dialog-New-Width", false), nullptr);
}

TEST_F(BookTest, OnlyTheNewBookDialogConsumesUntitledNumbers) {
    const std::string next = getUntitledSketchbookName(false);
    Sketchbook book;
    { NewPageBookDialogData page(&book); }
    EXPECT_EQ(getUntitledSketchbookName(false), next) << "the page dialog shows a name without taking it";
    std::string offered;
    {
        NewPageBookDialogData newBook(nullptr);
        offered = newBook.name();
    }
    EXPECT_NE(getUntitledSketchbookName(false), next) << "a cancelled new book keeps its number";
    EXPECT_NE(getUntitledSketchbookName(false), offered);
    EXPECT_EQ(WithSketchbookExtension("/a/b.sketchpad"), "/a/b.sketchpad");
    EXPECT_EQ(WithSketchbookExtension("/a/b"), "/a/b.sketchpad");
}

} // namespace


// A new book in a folder that is not there: the painter is told so in words
// (no code of the page store), and nothing is made.
TEST_F(PagesTest, ANewBookInAFolderThatIsNotThereIsSaidInWords) {
    Sketchbook b;
    NewBookChoice choice{Path("no such folder/"), "trip", Format()};
    std::string error;
    EXPECT_FALSE(b.createBook(choice, error));
    EXPECT_NE(error.find("does not exist"), std::string::npos) << error;
    EXPECT_EQ(error.find("SQLITE"), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(Path("no such folder")));
    EXPECT_FALSE(b.isOpen());
}

// File > Close (Ctrl+W) closes the page's window; opening the same book
// again shows its page once more.
TEST_F(PagesTest, OpeningTheOpenBookAgainShowsItsClosedPage) {
    Sketchbook& b = Sketchbook::getInstance();
    NewBookChoice choice{Path(""), "walk", Format()};
    std::string error;
    ASSERT_TRUE(b.createBook(choice, error)) << error;
    Picture::canvas* shown = b.currentCanvas;
    ASSERT_NE(shown, nullptr);
    const std::string page = b.currentPage;
    ASSERT_TRUE(Zantiq::Orvella::Document::close_document(shown, false));
    EXPECT_TRUE(Sketchbook::openBook(Path("walk.sketchpad")));
    ASSERT_NE(b.currentCanvas, nullptr) << "the page shows again";
    EXPECT_EQ(b.currentPage, page);
    Picture::canvas* again = b.currentCanvas;
    b.currentCanvas = nullptr;
    b.finalize();
    Zantiq::Orvella::FileIO::dispose_document(again);
}
