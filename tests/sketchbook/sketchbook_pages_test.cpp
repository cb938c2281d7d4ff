// The book's page operations: a new book shows its first page; pages are
// added after and before, duplicated, removed and turned, and every step
// leaves the file with the page order and pages the book shows; pictures are
// imported as pages and a page is exported as a picture.
#include "book_fixture.h"

#include "formats/foreign_files.h"
#include "sketchbook/sketchbook.h"

#include <filesystem>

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
    canvas* read = Keep(again.readPage("2"));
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

TEST_F(BookTest, UntitledBookNamesPassOverBooksThatAreThere) {
    const std::string folder = Path("");
    const std::string first = FreeSketchbookName(folder);
    ASSERT_EQ(first.rfind("Sketchbook ", 0), 0u);
    const int number = std::stoi(first.substr(11));
    std::ofstream(folder + "Sketchbook " + std::to_string(number + 1) + ".sketchpad") << "taken";
    EXPECT_EQ(FreeSketchbookName(folder), "Sketchbook " + std::to_string(number + 2));
    EXPECT_EQ(WithSketchbookExtension("/a/b.sketchpad"), "/a/b.sketchpad");
    EXPECT_EQ(WithSketchbookExtension("/a/b"), "/a/b.sketchpad");
}

} // namespace
