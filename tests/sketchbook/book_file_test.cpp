// The sketchbook file: its four tables, pages and previews written and read
// back exactly, files that are no sketchbook (or carry SQL of their own)
// refused and left alone, saves that fail leaving the last good state,
// removed pages going to the Trash.
#include "book_fixture.h"

#include "prefs/sqlite_wrapper.h"
#include "sketchbook/book_places.h"

#include <sqlite3.h>

#include <filesystem>

namespace Picture = Zantiq::Orvella::Picture;

namespace {

long long Count(const std::string& path, const char* sql) {
    CppSQLite3DB db;
    db.open(path.c_str());
    CppSQLite3Query q = db.execQuery(sql);
    return q.eof() ? -1 : q.getInt64Field(0);
}

void RunSql(const std::string& path, const char* sql) {
    CppSQLite3DB db;
    db.open(path.c_str());
    db.execDML(sql);
}

} // namespace

TEST_F(BookTest, NewBookHoldsExactlyFourTablesAndItsFormat) {
    const std::string path = Path("a.sketchpad");
    {
        SketchbookSQLiteIO book(".sketchpad");
        std::string error;
        ASSERT_TRUE(book.createSketchbook(path, Format(), error)) << error;
        EXPECT_TRUE(book.pages.empty());
        EXPECT_EQ(book.currentPage, "1");
        EXPECT_EQ(book.getFreePageName(), "1");
        EXPECT_EQ(book.getBookName(), "a");
        EXPECT_EQ(book.persistentData, Format());
    }
    EXPECT_EQ(Count(path, "select count(*) from sqlite_master where type='table'"), 4);
    EXPECT_EQ(Count(path, "select count(*) from sqlite_master where type='table' and name in "
                          "('book_params','page_order','image_data','meta_data')"), 4);
    EXPECT_EQ(Count(path, "select count(*) from book_params where revision=0 and cur_page=0 and width=40 and height=30"), 1);
    EXPECT_EQ(SketchbookSQLiteIO::checkBook(path), "");
}

TEST_F(BookTest, PagesOrderFormatAndPreviewsReopenExactly) {
    const std::string path = Path("pages.sketchpad");
    std::vector<std::vector<unsigned int>> painted;
    {
        SketchbookSQLiteIO book(".sketchpad");
        std::string error;
        ASSERT_TRUE(book.createSketchbook(path, Format(), error)) << error;
        for (int seed = 1; seed <= 5; ++seed) {
            Picture::canvas* page = Page(seed, 40 + seed, 30);
            const std::string name = book.getFreePageName();
            ASSERT_TRUE(book.savePage(page, name, false));
            EXPECT_FALSE(page->changes) << "a written page counts as saved";
            book.pages.insert(book.pages.begin(), name); // newest first
            painted.insert(painted.begin(), Pixels(page));
        }
        book.currentPage = "3";
        book.persistentData.width = 77;
        ASSERT_TRUE(book.saveSketchbook());
    }
    SketchbookSQLiteIO again(".sketchpad");
    std::string error;
    ASSERT_TRUE(again.createSketchbook(path, Format(), error)) << error;
    EXPECT_EQ(again.pages, (std::vector<std::string>{"5", "4", "3", "2", "1"}));
    EXPECT_EQ(again.currentPage, "3");
    EXPECT_EQ(again.persistentData.width, 77);
    EXPECT_EQ(again.persistentData.resolution, 150.25);
    for (size_t i = 0; i < again.pages.size(); ++i) {
        Picture::canvas* read = Keep(again.readPage(again.pages[i]));
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(Pixels(read), painted[i]) << "page " << again.pages[i];
        EXPECT_FALSE(read->changes);
        PagePreview preview;
        ASSERT_TRUE(again.readPreview(again.pages[i], preview));
        EXPECT_EQ(preview.width, uint32_t(kPreviewSide));
        EXPECT_LT(preview.height, uint32_t(kPreviewSide));
    }
    // A page in the order that was never written has no document and no preview.
    again.pages.push_back("9");
    PagePreview none;
    EXPECT_EQ(again.readPage("9"), nullptr);
    EXPECT_FALSE(again.readPreview("9", none));
}

// A preview's longer side is 512 pixels and its shorter side the page's
// scaled by the same factor, rounded, halves up, and at least 1.
TEST_F(BookTest, APreviewsShorterSideIsRoundedFromAHalf) {
    const struct {
        int width, height;
        uint32_t previewWidth, previewHeight;
    } cases[] = {
        {60, 33, 512, 282},  // 33 * 512 / 60 = 281.6
        {33, 60, 282, 512},
        {1024, 3, 512, 2},   // 1.5
        {2048, 1, 512, 1},   // 0.25, held at 1
        {100, 50, 512, 256},
    };
    SketchbookSQLiteIO book(".sketchpad");
    std::string error;
    ASSERT_TRUE(book.createSketchbook(Path("sizes.sketchpad"), Format(), error)) << error;
    int page = 0;
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.width << " x " << k.height);
        const std::string name = std::to_string(++page);
        ASSERT_TRUE(book.savePage(Page(page, k.width, k.height), name, false));
        PagePreview preview;
        ASSERT_TRUE(book.readPreview(name, preview));
        EXPECT_EQ(preview.width, k.previewWidth);
        EXPECT_EQ(preview.height, k.previewHeight);
    }
}

// The preview takes the page's pixels at 0, 1 / scale, 2 / scale, ... along
// each side, each rounded: a page of 1024 x 2 becomes one row of 512 that
// shows the page's first row (0) and its even columns.
TEST_F(BookTest, APreviewSamplesThePagePixelsAtMultiplesOfItsStep) {
    Picture::canvas* page = Page(1, 1024, 2);
    std::vector<unsigned int> black(1024, 0u), white(1024, 0xFFFFFFu);
    for (size_t x = 1; x < black.size(); x += 2) black[x] = 0xFFFFFFu; // odd columns white
    ASSERT_TRUE(Zantiq::Orvella::Picture::tile_store::put_row(page->pixel_db.get(), 0, 0, 1024, black.data()));
    ASSERT_TRUE(Zantiq::Orvella::Picture::tile_store::put_row(page->pixel_db.get(), 1, 0, 1024, white.data()));
    SketchbookSQLiteIO book(".sketchpad");
    std::string error;
    ASSERT_TRUE(book.createSketchbook(Path("steps.sketchpad"), Format(), error)) << error;
    ASSERT_TRUE(book.savePage(page, "1", false));
    PagePreview preview;
    ASSERT_TRUE(book.readPreview("1", preview));
    ASSERT_EQ(preview.width, 512u);
    ASSERT_EQ(preview.height, 1u);
    // The preview is JPEG: black within what its compression changes.
    for (uint32_t x = 0; x < preview.width; ++x) ASSERT_LT(int(preview.rgba[size_t(x) * 4]), 48) << x;
}

TEST_F(BookTest, AnUnchangedPageIsNotWrittenAndANamedOneAlwaysIs) {
    SketchbookSQLiteIO book(".sketchpad");
    std::string error;
    ASSERT_TRUE(book.createSketchbook(Path("b.sketchpad"), Format(), error));
    Picture::canvas* page = Page(1);
    page->changes.setSilently(false);
    ASSERT_TRUE(book.savePage(page, "", false));
    EXPECT_EQ(Count(Path("b.sketchpad"), "select count(*) from image_data"), 0);
    ASSERT_TRUE(book.savePage(page, "1", false));
    EXPECT_EQ(Count(Path("b.sketchpad"), "select count(*) from image_data"), 1);
    EXPECT_EQ(Count(Path("b.sketchpad"), "select count(*) from meta_data"), 1);
}

TEST_F(BookTest, FilesThatAreNoSketchbookAreRefusedAndLeftAlone) {
    struct Case {
        const char* what;
        std::vector<const char*> damage; // statements run on a fresh book
        const char* text;                // else: the file holds this text
        const char* reason = nullptr;    // what the refusal names, when given
    };
    const std::vector<Case> cases{
        {"plain text", {}, "not a database at all"},
        {"a missing table", {"drop table meta_data"}, nullptr},
        {"an extra table", {"create table extra( a )"}, nullptr},
        {"a renamed column", {"alter table image_data rename column riff_blob to other"}, nullptr},
        {"no page format row", {"delete from book_params"}, nullptr},
        {"a page id of 0", {"insert into page_order values( 0 )"}, nullptr},
        {"a page id as text", {"insert into page_order values( 'x' )"}, nullptr},
        {"a page twice", {"insert into page_order values( 4 )", "insert into page_order values( 4 )"}, nullptr},
        {"a page id too large", {"insert into image_data values( 99999999, x'00' )"}, nullptr},
        {"a page size of 0", {"update book_params set width=0"}, nullptr},
        {"a page too wide", {"update book_params set height=40000"}, nullptr},
        {"a resolution of text", {"update book_params set resolution='much'"}, nullptr},
        // SQL the book carries, which would run when the program writes it.
        {"a trigger",
         {"create trigger grow after update on book_params begin "
          "update meta_data set preview_jpeg_blob = randomblob(900000000); end"},
         nullptr,
         "the trigger \"grow\""},
        {"a view", {"create view pages as select * from page_order"}, nullptr, "the view \"pages\""},
        {"an index on an expression", {"create index sizes on image_data( length(riff_blob) )"}, nullptr,
         "the index \"sizes\""},
        {"a computed column", {"alter table meta_data add column big as (zeroblob(900000000))"}, nullptr,
         "a computed column in the table \"meta_data\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = Path(std::string("bad ") + c.what + ".sketchpad");
        if (c.text) {
            std::ofstream(path) << c.text;
        } else {
            {
                SketchbookSQLiteIO fresh(".sketchpad");
                std::string error;
                ASSERT_TRUE(fresh.createSketchbook(path, Format(), error));
            }
            for (const char* sql : c.damage) RunSql(path, sql);
        }
        const std::string bytes = Bytes(path);
        EXPECT_NE(SketchbookSQLiteIO::checkBook(path), "");
        SketchbookSQLiteIO book(".sketchpad");
        std::string error;
        EXPECT_FALSE(book.createSketchbook(path, Format(), error));
        EXPECT_NE(error.find("left as it is"), std::string::npos) << error;
        if (c.reason) EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_FALSE(book.isOpen());
        EXPECT_EQ(Bytes(path), bytes) << "the file is untouched";
        EXPECT_FALSE(std::filesystem::exists(path + ".invalid"));
    }
}

// A book at each limit opens with what it holds: a page side of 16,382, the
// page id 1,000,000; one past either is refused.
TEST_F(BookTest, ABookAtEachLimitOpensAndOnePastIsRefused) {
    const struct {
        const char* what;
        const char* sql;
        bool opens;
    } cases[] = {
        {"a page 16382 high", "update book_params set height=16382", true},
        {"a page 16382 wide", "update book_params set width=16382", true},
        {"a page 16383 high", "update book_params set height=16383", false},
        {"a page 16383 wide", "update book_params set width=16383", false},
        {"the page id 1000000", "insert into page_order values( 1000000 )", true},
        {"the page id 1000001", "insert into page_order values( 1000001 )", false},
        {"the current page 1000000", "update book_params set cur_page=1000000", true},
        {"the current page 1000001", "update book_params set cur_page=1000001", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = Path(std::string(c.what) + ".sketchpad");
        {
            SketchbookSQLiteIO fresh(".sketchpad");
            std::string error;
            ASSERT_TRUE(fresh.createSketchbook(path, Format(), error)) << error;
        }
        RunSql(path, c.sql);
        EXPECT_EQ(SketchbookSQLiteIO::checkBook(path).empty(), c.opens) << SketchbookSQLiteIO::checkBook(path);
        SketchbookSQLiteIO book(".sketchpad");
        std::string error;
        EXPECT_EQ(book.createSketchbook(path, Format(), error), c.opens) << error;
        EXPECT_EQ(book.isOpen(), c.opens);
    }
    SketchbookSQLiteIO tall(".sketchpad");
    std::string error;
    ASSERT_TRUE(tall.createSketchbook(Path("a page 16382 high.sketchpad"), Format(), error)) << error;
    EXPECT_EQ(tall.persistentData.height, 16382);
}

// A page name is the decimal text of a page id from 1 to 1,000,000, without
// a leading zero or any other character.
TEST(SketchbookPageNames, AreTheDecimalTextOfAPageIdInRange) {
    const struct {
        const char* name;
        bool is;
    } cases[] = {{"1", true},       {"9", true},       {"1000000", true},  {"999999", true},
                 {"1000001", false}, {"9999999", false}, {"10000000", false}, {"0", false},
                 {"01", false},      {"0001000", false}, {"", false},        {"-1", false},
                 {"+1", false},      {" 1", false},      {"1 ", false},      {"1e3", false}};
    for (const auto& c : cases) EXPECT_EQ(IsPageName(c.name), c.is) << '"' << c.name << '"';
}

// A trigger put into a book while it is open (by another program) does not
// run when the program writes the book, and the book is refused next time.
TEST_F(BookTest, ATriggerAddedToAnOpenBookNeverRuns) {
    const std::string path = Path("spied.sketchpad");
    SketchbookSQLiteIO book(".sketchpad");
    std::string error;
    ASSERT_TRUE(book.createSketchbook(path, Format(), error)) << error;
    CppSQLite3DB other;
    other.open(path.c_str());
    other.execDML("create trigger spy after update on book_params begin "
                  "insert into image_data values( 999, randomblob(16) ); "
                  "insert into page_order values( 999 ); end");
    book.pages = {"1", "2"};
    ASSERT_TRUE(book.saveSketchbook());
    EXPECT_EQ(other.execQuery("select count(*) from image_data").getIntField(0, -1), 0);
    EXPECT_EQ(std::string(other.execQuery("select group_concat(page_id) from page_order").getStringField(0)),
              "1,2");
    other.close();
    book.finalizeIO();

    SketchbookSQLiteIO again(".sketchpad");
    EXPECT_FALSE(again.createSketchbook(path, Format(), error));
    EXPECT_NE(error.find("the trigger \"spy\""), std::string::npos) << error;
}

TEST_F(BookTest, AFailedSaveKeepsTheLastGoodState) {
    const std::string path = Path("keep.sketchpad");
    SketchbookSQLiteIO book(".sketchpad");
    std::string error;
    ASSERT_TRUE(book.createSketchbook(path, Format(), error));
    book.pages = {"1", "2"};
    ASSERT_TRUE(book.saveSketchbook());
    // Another program took the page format row away: the save must not
    // half-happen.
    RunSql(path, "delete from book_params");
    book.pages = {"2", "1", "3"};
    EXPECT_FALSE(book.saveSketchbook());
    EXPECT_EQ(Count(path, "select count(*) from page_order"), 2);
    EXPECT_EQ(Count(path, "select page_id from page_order limit 1"), 1);
}

TEST_F(BookTest, ARemovedPageGoesToTheTrashWithAllItsRows) {
    const std::string path = Path("trash.sketchpad");
    SketchbookSQLiteIO book(".sketchpad");
    std::string error;
    ASSERT_TRUE(book.createSketchbook(path, Format(), error));
    for (const char* name : {"1", "2", "5"}) {
        ASSERT_TRUE(book.savePage(Page(std::atoi(name)), name, false));
        book.pages.push_back(name);
    }
    ASSERT_TRUE(book.saveSketchbook());
    EXPECT_EQ(book.getFreePageName(), "6");
    std::string blob;
    {
        CppSQLite3DB db;
        db.open(path.c_str());
        CppSQLite3Query q = db.execQuery("select riff_blob from image_data where page_id=5");
        int length = 0;
        const unsigned char* bytes = q.getBlobField(0, length);
        blob.assign(reinterpret_cast<const char*>(bytes), size_t(length));
    }
    ASSERT_TRUE(book.deletePage("5"));
    book.pages.pop_back();
    EXPECT_EQ(book.getFreePageName(), "3"); // one more than the largest id left
    EXPECT_EQ(Count(path, "select count(*) from meta_data where page_id=5"), 0);
    EXPECT_EQ(Count(path, "select count(*) from image_data where page_id=5"), 0);
    EXPECT_EQ(Count(path, "select count(*) from page_order where page_id=5"), 0);
    const std::string trash = TrashFolder();
    EXPECT_EQ(Bytes(trash + "/files/trash page 5.rif"), blob);
    const std::string info = Bytes(trash + "/info/trash page 5.rif.trashinfo");
    EXPECT_EQ(info.rfind("[Trash Info]\nPath=/", 0), 0u) << info;
    EXPECT_NE(info.find("trash%20page%205.rif\nDeletionDate="), std::string::npos) << info;
    // A second removal of a page of that name is kept beside the first.
    ASSERT_TRUE(book.savePage(Page(7), "5", false));
    ASSERT_TRUE(book.deletePage("5"));
    EXPECT_TRUE(std::filesystem::exists(trash + "/files/trash page 5 2.rif"));
}

TEST_F(BookTest, ACopyIsAWholeBookAndAFailedCopyChangesNothing) {
    const std::string path = Path("copy.sketchpad");
    SketchbookSQLiteIO book(".sketchpad");
    std::string error;
    ASSERT_TRUE(book.createSketchbook(path, Format(), error));
    ASSERT_TRUE(book.savePage(Page(3), "1", false));
    book.pages = {"1"};
    ASSERT_TRUE(book.saveSketchbook());
    EXPECT_FALSE(book.saveBookToLocation(Path("no such folder/copy.sketchpad"), error));
    EXPECT_FALSE(error.empty());
    ASSERT_TRUE(book.saveBookToLocation(Path("copied.sketchpad"), error)) << error;
    EXPECT_EQ(SketchbookSQLiteIO::checkBook(Path("copied.sketchpad")), "");
    EXPECT_EQ(Count(Path("copied.sketchpad"), "select count(*) from image_data"), 1);
    EXPECT_FALSE(std::filesystem::exists(Path("copied.sketchpad.saving")));
    EXPECT_TRUE(book.isOpen());
}

TEST_F(BookTest, AReadOnlyBookIsSaidOnceAndItsPageStaysChanged) {
    const std::string path = Path("locked.sketchpad");
    {
        SketchbookSQLiteIO fresh(".sketchpad");
        std::string error;
        ASSERT_TRUE(fresh.createSketchbook(path, Format(), error));
    }
    // Another connection holds the write lock: every write fails at once.
    CppSQLite3DB other;
    other.open(path.c_str());
    other.execDML("begin immediate transaction;");
    SketchbookSQLiteIO book(".sketchpad");
    book.setBusyTimeout(0);
    std::string error;
    ASSERT_TRUE(book.createSketchbook(path, Format(), error)) << error;
    messages.told.clear();
    Picture::canvas* page = Page(2);
    EXPECT_FALSE(book.savePage(page, "1", false));
    EXPECT_TRUE(page->changes) << "a page that was not written stays changed";
    EXPECT_FALSE(book.savePage(page, "1", false));
    EXPECT_EQ(messages.told.size(), 1u);
    other.execDML("rollback;");
}

// A book whose page is refused is opened, checked, read and closed again
// without a byte of it changing: reading sets no mode, compacts nothing and
// writes back no format or order it did not change.
TEST_F(BookTest, OpeningCheckingAndRefusingABookLeaveItsBytesUnchanged) {
    const std::string path = Path("refused page.sketchpad");
    {
        SketchbookSQLiteIO fresh(".sketchpad");
        std::string error;
        ASSERT_TRUE(fresh.createSketchbook(path, Format(), error)) << error;
        ASSERT_TRUE(fresh.savePage(Page(1), "1", false));
        fresh.pages = {"1"};
        ASSERT_TRUE(fresh.saveSketchbook());
    }
    // The page's document is no RIFF document.
    RunSql(path, "update image_data set riff_blob = x'52494646000000104e4f5045' where page_id = 1");
    const std::string bytes = Bytes(path);
    EXPECT_EQ(SketchbookSQLiteIO::checkBook(path), "");
    {
        SketchbookSQLiteIO book(".sketchpad");
        std::string error;
        ASSERT_TRUE(book.createSketchbook(path, Format(), error)) << error;
        std::string why;
        EXPECT_EQ(book.readPage("1", &why), nullptr);
        EXPECT_NE(why.find("page 1 cannot be read"), std::string::npos) << why;
        PagePreview preview;
        (void)book.readPreview("1", preview);
        EXPECT_TRUE(book.saveSketchbook()) << "nothing to write is no failure";
    }
    EXPECT_TRUE(Bytes(path) == bytes) << "the book is untouched";
    EXPECT_EQ(Count(path, "pragma auto_vacuum"), 0);
}

// SQLite takes table names without regard to ASCII case; so does the book
// check: a book whose tables are named in capitals opens, and so does the
// copy saved from it (which names them as the schema's text does).
TEST_F(BookTest, TableNamesAreComparedWithoutRegardToCaseAsSQLiteDoes) {
    const std::string path = Path("capitals.sketchpad");
    {
        SketchbookSQLiteIO fresh(".sketchpad");
        std::string error;
        ASSERT_TRUE(fresh.createSketchbook(path, Format(), error)) << error;
        ASSERT_TRUE(fresh.savePage(Page(2), "1", false));
        fresh.pages = {"1"};
        ASSERT_TRUE(fresh.saveSketchbook());
    }
    // The schema's record names one table in capitals, and the text of
    // another (from which a copy is made).
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db,
                               "pragma writable_schema = on;"
                               "update sqlite_master set name = 'BOOK_Params' where name = 'book_params';"
                               "update sqlite_master set tbl_name = 'BOOK_Params' where tbl_name = 'book_params';"
                               "update sqlite_master set sql = replace(sql, 'page_order', 'PAGE_ORDER') "
                               "where name = 'page_order';",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK)
            << sqlite3_errmsg(db);
        sqlite3_close(db);
    }
    EXPECT_EQ(SketchbookSQLiteIO::checkBook(path), "");
    SketchbookSQLiteIO book(".sketchpad");
    std::string error;
    ASSERT_TRUE(book.createSketchbook(path, Format(), error)) << error;
    EXPECT_EQ(book.pages, (std::vector<std::string>{"1"}));
    EXPECT_EQ(book.persistentData.width, 40);
    ASSERT_TRUE(book.saveBookToLocation(Path("capitals copy.sketchpad"), error)) << error;
    EXPECT_EQ(SketchbookSQLiteIO::checkBook(Path("capitals copy.sketchpad")), "");
    SketchbookSQLiteIO copy(".sketchpad");
    ASSERT_TRUE(copy.createSketchbook(Path("capitals copy.sketchpad"), Format(), error)) << error;
    EXPECT_EQ(copy.pages, (std::vector<std::string>{"1"}));
    // Two tables whose names differ only in case are still refused.
    RunSql(path, "create table Page_Order2( page_id decimal )");
    EXPECT_NE(SketchbookSQLiteIO::checkBook(path), "");
}

// The book's format and its current page are written on save when any one
// of them changed while the page order stayed: each change alone reaches the
// file and is read back, the order with it; a save with nothing changed
// leaves the file's bytes as they were.
TEST_F(BookTest, AChangedFormatOrCurrentPageIsWrittenWhenTheOrderStays) {
    const struct {
        const char* what;
        void (*change)(SketchbookSQLiteIO&);
    } cases[] = {
        {"height", [](SketchbookSQLiteIO& b) { b.persistentData.height = 31; }},
        {"width", [](SketchbookSQLiteIO& b) { b.persistentData.width = 41; }},
        {"size unit", [](SketchbookSQLiteIO& b) { b.persistentData.dimUnit = 3; }},
        {"resolution", [](SketchbookSQLiteIO& b) { b.persistentData.resolution = 300.0; }},
        // In its last decimal only.
        {"resolution, slightly", [](SketchbookSQLiteIO& b) { b.persistentData.resolution = 150.2500001; }},
        {"resolution unit", [](SketchbookSQLiteIO& b) { b.persistentData.resUnit = 2; }},
        {"current page", [](SketchbookSQLiteIO& b) { b.currentPage = "1"; }},
    };
    int book = 0;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        const std::string path = Path("format " + std::to_string(++book) + ".sketchpad");
        {
            SketchbookSQLiteIO fresh(".sketchpad");
            std::string error;
            ASSERT_TRUE(fresh.createSketchbook(path, Format(), error)) << error;
            for (int seed = 1; seed <= 3; ++seed) ASSERT_TRUE(fresh.savePage(Page(seed), std::to_string(seed), false));
            fresh.pages = {"3", "1", "2"};
            fresh.currentPage = "2";
            ASSERT_TRUE(fresh.saveSketchbook());
        }
        SketchbookPersistentData expected;
        std::string expectedPage;
        {
            SketchbookSQLiteIO opened(".sketchpad");
            std::string error;
            ASSERT_TRUE(opened.createSketchbook(path, Format(), error)) << error;
            const std::string bytes = Bytes(path);
            ASSERT_TRUE(opened.saveSketchbook());
            EXPECT_TRUE(Bytes(path) == bytes) << "nothing changed: nothing written";
            k.change(opened);
            expected = opened.persistentData;
            expectedPage = opened.currentPage;
            ASSERT_TRUE(opened.saveSketchbook());
        }
        SketchbookSQLiteIO again(".sketchpad");
        std::string error;
        ASSERT_TRUE(again.createSketchbook(path, Format(), error)) << error;
        EXPECT_EQ(again.persistentData, expected);
        EXPECT_EQ(again.currentPage, expectedPage);
        EXPECT_EQ(again.pages, (std::vector<std::string>{"3", "1", "2"}));
    }
}
