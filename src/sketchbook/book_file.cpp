/*
 * Keeps a sketchbook as an SQLite database of four tables: the page format, the page order, the
 * pages as RIFF blobs and their JPEG previews. A file is checked against that layout before it is
 * opened, and loading then fills the page list and current page that the other methods work from.
 * Page contents are written at once by savePage, while format, order and current page stay in
 * memory until saveSketchbook. Writes go through transactions, and a committed one sets wroteBook,
 * which makes finalizeIO compact the book before closing it.
 */
#include "sketchbook/book_file.h"

#include "fileio/riff_document.h"
#include "formats/file_types.h"
#include "formats/foreign_files.h"
#include "picture/canvas.h"
#include "picture/layers_neighbour.h"
#include "platform/core/registered.h"
#include "sketchbook/book_places.h"
#include "sketchbook/sketchbook_host.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>

namespace Picture = Zantiq::Orvella::Picture;

namespace {

using namespace Zantiq::Orvella;
using namespace Zantiq::Orvella::Sketchbook;

// Rows are inserted by position, so the column order here must match the insert in writeNewTables
// and the list in bookTableShapes. The decimal columns have numeric affinity in SQLite, which is
// why page names bound as text are stored and compared as integers.
constexpr const char* kBookParamsTable =
    "create table book_params( revision decimal PRIMARY KEY, height decimal, width decimal, dim_unit decimal, "
    "resolution float, res_unit decimal, cur_page decimal );";
// There is no position column: the order of the rows is the order of the pages.
constexpr const char* kPageOrderTable = "create table page_order( page_id decimal );";
constexpr const char* kImageDataTable = "create table image_data( page_id decimal PRIMARY KEY, riff_blob blob );";
constexpr const char* kMetaDataTable =
    "create table meta_data( page_id decimal PRIMARY KEY, preview_jpeg_blob blob, height decimal, width decimal, "
    "resolution float );";

// The columns each of the four tables must have, in order.
struct BookTableShape {
    const char* name;
    std::vector<std::string> columns;
};
const std::vector<BookTableShape>& bookTableShapes() {
    static const std::vector<BookTableShape> shapes{
        {"book_params", {"revision", "height", "width", "dim_unit", "resolution", "res_unit", "cur_page"}},
        {"image_data", {"page_id", "riff_blob"}},
        {"meta_data", {"page_id", "preview_jpeg_blob", "height", "width", "resolution"}},
        {"page_order", {"page_id"}},
    };
    return shapes;
}

// For queries that yield one number; no row at all counts as 0.
long long countOf(CppSQLite3DB& db, const char* sql) {
    CppSQLite3Query q = db.execQuery(sql);
    return q.eof() ? 0 : q.getInt64Field(0);
}

// Why the open connection holds no sketchbook this program reads.
std::string bookProblem(CppSQLite3DB& db) {
    // SQLite takes table names without regard to ASCII case, whichever case
    // its schema's record or text gives them.
    std::multiset<std::string> tables;
    // The list takes in tables SQLite adds itself, such as sqlite_stat1, so a book holding one is
    // refused like a book with a foreign or missing table.
    for (CppSQLite3Query q = db.execQuery("select lower(name) from sqlite_master where type='table'"); !q.eof();
         q.nextRow())
        tables.insert(q.getStringField(0));
    std::multiset<std::string> wanted;
    for (const BookTableShape& shape : bookTableShapes()) wanted.insert(shape.name);
    if (tables != wanted) return "it does not hold exactly the tables of a sketchbook";
    for (const BookTableShape& shape : bookTableShapes()) {
        CppSQLite3Statement info = db.compileStatement("select name from pragma_table_info(?)");
        info.bind(1, shape.name);
        std::vector<std::string> columns;
        for (CppSQLite3Query q = info.execQuery(); !q.eof(); q.nextRow()) columns.push_back(q.getStringField(0));
        if (columns != shape.columns) return std::string("its table ") + shape.name + " has other columns";
    }
    // One row in all and one with revision 0 means they are the same row, so the query below needs
    // no condition.
    if (countOf(db, "select count(*) from book_params") != 1 ||
        countOf(db, "select count(*) from book_params where revision=0") != 1)
        return "its page format is missing";
    {
        CppSQLite3Query q = db.execQuery("select height, width, resolution, dim_unit, res_unit, cur_page from book_params");
        // loadSketchbook keeps these in 16 bits, so the range is tested here on the wide values.
        const long long height = q.getInt64Field(0), width = q.getInt64Field(1);
        const char* resolutionText = q.getStringField(2, "0");
        const double resolution = std::strtod(resolutionText, nullptr);
        if (height < 1 || height > kMostPageSide || width < 1 || width > kMostPageSide)
            return "its page size is out of range";
        // Written as a negation so that NaN, which fails both comparisons, is refused as well.
        if (!(resolution > 0 && resolution <= 10000)) return "its page resolution is out of range";
        for (int field : {3, 4})
            if (q.getInt64Field(field) < 0 || q.getInt64Field(field) > 99) return "its unit codes are out of range";
        // 0 is allowed although no page can have that id; it stands for no current page.
        if (q.getInt64Field(5) < 0 || q.getInt64Field(5) > kMostPageId) return "its current page is out of range";
    }
    // The type test also catches NULL, which SQLite admits in a primary key that is not declared
    // INTEGER, as well as text and fractions. The leading space separates the condition from
    // "where".
    const std::string idRange = " typeof(page_id) <> 'integer' or page_id < 1 or page_id > " + std::to_string(kMostPageId);
    for (const char* table : {"page_order", "image_data", "meta_data"})
        if (countOf(db, ("select count(*) from " + std::string(table) + " where" + idRange).c_str()) != 0)
            return std::string("its table ") + table + " holds a page id out of range";
    // Ids 1, 2, 2 give 3 - 2 = 1, which is not 0.
    if (countOf(db, "select count(*) - count(distinct page_id) from page_order") != 0)
        return "a page stands twice in its page order";
    // A NULL blob passes; readPage treats such a page as absent.
    if (countOf(db, ("select count(*) from image_data where typeof(riff_blob) not in ('blob','null') or "
                     "length(riff_blob) > " + std::to_string(kMostPageBytes)).c_str()) != 0)
        return "a page is larger than a page may be";
    if (countOf(db, ("select count(*) from meta_data where typeof(preview_jpeg_blob) not in ('blob','null') or "
                     "length(preview_jpeg_blob) > " + std::to_string(kMostPreviewBytes)).c_str()) != 0)
        return "a page preview is larger than a preview may be";
    return {};
}

// A double as the shortest decimal text that reads back as the same value.
std::string ExactDecimal(double value) {
    // Seventeen significant digits are enough for any double to read back unchanged, though not
    // always the fewest: 0.1 becomes 0.10000000000000001. The longest result, with sign, point and
    // exponent, fits the buffer.
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

std::string baseNameOf(const std::string& path) {
    return std::filesystem::path(path).stem().string();
}

// The composited document scaled (nearest pixel) so that its longer side is
// `side`, as RGBA rows; false when it cannot be composited.
bool scaledComposite(Picture::canvas* document, int side, Formats::PictureDescription& out) {
    const int w = document->width, h = document->height;
    if (w < 1 || h < 1) return false;
    // A 1000 by 500 page with side 100 gets scale 0.1 and a 100 by 50 preview. A page smaller than
    // the side is enlarged.
    const double scale = double(side) / double(std::max(w, h));
    // A 5000 by 10 page at side 100 would round to a height of 0, hence the lower bound of 1.
    const int pw = std::max(1, int(w * scale + 0.5)), ph = std::max(1, int(h * scale + 0.5));
    out.width = uint32_t(pw);
    out.height = uint32_t(ph);
    out.rgba.assign(size_t(pw) * size_t(ph) * 4, 0);
    std::vector<unsigned int> row(static_cast<size_t>(w));
    std::vector<unsigned int> picked(static_cast<size_t>(pw));
    Picture::ILayersModel& layers = Registered<Picture::ILayersModel>::get();
    // Preview pixel k shows the page pixel nearest k steps from the page's
    // first, the positions summed step by step.
    const double step = 1.0 / scale;
    int lastSource = -1;
    double py = 0.0;
    for (int y = 0; y < ph; ++y, py += step) {
        // Rounding can step past the last row: 2 rows enlarged to 4 give positions 0, 0.5, 1 and
        // 1.5, which round to 0, 1, 1 and 2, and the 2 is held at 1.
        const int sy = std::min(h - 1, int(std::lround(py)));
        // When enlarging, neighbouring preview rows share a page row, which is then composited
        // once and reused from the buffer.
        if (sy != lastSource && !layers.pb_get_composited(document, sy, 0, w, row.data())) return false;
        lastSource = sy;
        double px = 0.0;
        for (int x = 0; x < pw; ++x, px += step) picked[size_t(x)] = row[size_t(std::min(w - 1, int(std::lround(px))))];
        Formats::OpaqueRGBAFromWords(picked.data(), picked.size(), out.rgba.data() + size_t(y) * size_t(pw) * 4);
    }
    return true;
}

} // namespace

namespace Zantiq::Orvella::Sketchbook {

bool PageComposite(Picture::canvas* document, int side, Formats::PictureDescription& out) {
    return document != nullptr && scaledComposite(document, side, out);
}

// A page name is the plain decimal form of its id, so a name and std::to_string of the id agree:
// "12" passes, "0" and "07" do not. The length limit comes before std::stoll, which therefore
// cannot overflow.
bool IsPageName(const std::string& name) {
    if (name.empty() || name.size() > 7 || name[0] == '0') return false;
    if (!std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
    return std::stoll(name) <= kMostPageId;
}

SketchbookSQLiteIO::SketchbookSQLiteIO(std::string extension) : fileExtension(std::move(extension)) {}

SketchbookSQLiteIO::~SketchbookSQLiteIO() { finalizeIO(); }

// Returns the reason for refusing the file, or an empty text when it is a sketchbook. It uses a
// connection of its own, so the book held in db is not disturbed.
std::string SketchbookSQLiteIO::checkBook(const std::string& path) {
    try {
        CppSQLite3DBEx probe(true);
        if (!probe.open(path.c_str()))
            return probe.openResult() == CPPSQLITE_REFUSED ? probe.openError()
                                                           : "it cannot be opened as a database";
        // SQLite may open a file without reading it, so one that is no database can fail only
        // here, at the first query; the handler below turns that into a reason.
        return bookProblem(probe);
    } catch (const CppSQLite3Exception& e) {
        return std::string("it is no sketchbook (") + e.errorMessage() + ")";
    }
}

// One message per opened book: the flag is cleared again in createSketchbook and takeOver.
void SketchbookSQLiteIO::readOnlySketchbook() {
    if (readOnlyReported) return;
    readOnlyReported = true;
    SketchbookHost::get().tell("Read-only Sketchbook", "the sketchbook " + bookURL + " cannot be written");
}

void SketchbookSQLiteIO::setCurrentPageName(const std::string& name) {
    if (currentPage == name) return;
    currentPage = name;
    currentPageChanged();
}

// The tables and the format row go in together. The row starts with revision 0, the one
// loadSketchbook asks for, and with current page 0, since a new book has no pages.
bool SketchbookSQLiteIO::writeNewTables(const SketchbookPersistentData& format) {
    try {
        CppSQLite3Transaction transaction(db);
        db.execDML(kBookParamsTable);
        CppSQLite3Statement insert = db.compileStatement("insert into book_params values( 0, ?, ?, ?, ?, ?, 0 );");
        insert.bind(1, int(format.height));
        insert.bind(2, int(format.width));
        insert.bind(3, int(format.dimUnit));
        // The resolution goes through its text (exact for every double);
        // the float column keeps it as a number.
        const std::string resolution = ExactDecimal(format.resolution);
        insert.bind(4, resolution.c_str());
        insert.bind(5, int(format.resUnit));
        insert.execDML();
        db.execDML(kPageOrderTable);
        db.execDML(kImageDataTable);
        db.execDML(kMetaDataTable);
        transaction.commit();
        wroteBook = true;
        return true;
    } catch (const CppSQLite3Exception&) {
        return false;
    }
}

// Opens the book at the path, or makes one if nothing is there. For an existing book the format
// argument is ignored and the stored one is loaded.
bool SketchbookSQLiteIO::createSketchbook(const std::string& path, const SketchbookPersistentData& format,
                                          std::string& error) {
    std::error_code ec;
    const bool exists = std::filesystem::exists(path, ec);
    if (exists) {
        if (std::string problem = checkBook(path); !problem.empty()) {
            error = path + " is not a sketchbook this program reads: " + problem + "; it is left as it is";
            return false;
        }
    } else {
        if (format.width < 1 || format.height < 1 || format.width > kMostPageSide || format.height > kMostPageSide ||
            !(format.resolution > 0 && format.resolution <= 10000)) {
            error = "a sketchbook cannot have pages of that size";
            return false;
        }
    }
    // Both refusals above come before this, so a rejected path or size leaves the book held so far
    // open.
    finalizeIO();
    try {
        db.open(path.c_str());
    } catch (const CppSQLite3Exception&) {
        // Said in words: a new book whose folder cannot take it, or a book
        // that cannot be read; the store's own code stays out of the text.
        const std::string folder = std::filesystem::path(path).parent_path().string();
        if (exists)
            error = path + " cannot be opened: it cannot be read";
        else if (!std::filesystem::is_directory(folder, ec))
            error = path + " cannot be made: the folder " + folder + " does not exist";
        else
            error = path + " cannot be made: the folder " + folder + " cannot be written";
        return false;
    }
    bookURL = path;
    bookName = baseNameOf(path);
    readOnlyReported = false;
    pages.clear();
    if (!exists) {
        if (!writeNewTables(format)) {
            // The connection is closed first, so that the half-made file is no longer in use when
            // it is removed.
            db.close();
            std::filesystem::remove(path, ec);
            error = path + " cannot be written";
            return false;
        }
    } else {
        try {
            // On a database that already has tables and no auto-vacuum, SQLite applies this at the
            // next vacuum. A failure is reported as a read-only book, and loading still goes on.
            db.execDML("pragma auto_vacuum = full;");
        } catch (const CppSQLite3Exception&) {
            readOnlySketchbook();
        }
    }
    if (!loadSketchbook()) {
        error = path + " cannot be read";
        return false;
    }
    return true;
}

// Format and order are read anew from the file. The page list and current page are replaced only
// after both queries have succeeded.
bool SketchbookSQLiteIO::loadSketchbook() {
    try {
        CppSQLite3Query params = db.execQuery("select * from book_params where revision=0");
        // Thrown so that a missing row takes the same way out as a database error.
        if (params.eof()) throw CppSQLite3Exception(CPPSQLITE_ERROR, "no page format");
        persistentData.height = int16_t(params.getIntField("height"));
        persistentData.width = int16_t(params.getIntField("width"));
        persistentData.dimUnit = int16_t(params.getIntField("dim_unit"));
        persistentData.resUnit = int16_t(params.getIntField("res_unit"));
        persistentData.resolution = std::strtod(params.getStringField("resolution", "0"), nullptr);
        const long long current = params.getInt64Field(params.fieldIndex("cur_page"));
        std::vector<std::string> order;
        std::string currentName;
        for (CppSQLite3Query q = db.execQuery("select page_id from page_order"); !q.eof(); q.nextRow()) {
            const long long id = q.getInt64Field(0);
            order.push_back(std::to_string(id));
            // The stored current page counts only if it is in the page order.
            if (id == current) currentName = order.back();
        }
        pages = std::move(order);
        // getFreePageName also looks at pages, so the list must be in place first. With pages 3,
        // 1, 7 and a stored 0, the current page becomes "8", a page not yet in the book.
        setCurrentPageName(currentName.empty() ? getFreePageName() : currentName);
        return true;
    } catch (const CppSQLite3Exception&) {
        readOnlySketchbook();
        return false;
    }
}

// Tells whether the format row and the page order in the file equal those in memory. Database
// errors pass to saveSketchbook, which catches them.
bool SketchbookSQLiteIO::storedAsHeld() {
    const std::string resolution = ExactDecimal(persistentData.resolution);
    CppSQLite3Statement same = db.compileStatement(
        "select count(*) from book_params where revision=0 and height=? and width=? and dim_unit=? and "
        "resolution=? and res_unit=? and cur_page=?;");
    same.bind(1, int(persistentData.height));
    same.bind(2, int(persistentData.width));
    same.bind(3, int(persistentData.dimUnit));
    // The column's affinity turns this text back into the same double that was stored, so the
    // equality test is exact.
    same.bind(4, resolution.c_str());
    same.bind(5, int(persistentData.resUnit));
    same.bind(6, IsPageName(currentPage) ? currentPage.c_str() : "0");
    {
        CppSQLite3Query q = same.execQuery();
        if (q.eof() || q.getInt64Field(0) != 1) return false;
    }
    std::vector<std::string> order;
    for (CppSQLite3Query q = db.execQuery("select page_id from page_order"); !q.eof(); q.nextRow())
        order.push_back(std::to_string(q.getInt64Field(0)));
    // Compared as sequences, so moving a page counts as a change.
    return order == pages;
}

// Writes the format, current page and page order; page contents are savePage's work. The early
// returns after the transaction begins leave before its commit.
bool SketchbookSQLiteIO::saveSketchbook() {
    if (!db.isOpen()) return false;
    try {
        // What the file holds already is not written again: a book only
        // read stays as it was.
        if (storedAsHeld()) return true;
        CppSQLite3Transaction transaction(db);
        CppSQLite3Statement update = db.compileStatement(
            "update book_params set height=?, width=?, dim_unit=?, resolution=?, res_unit=?, cur_page=? "
            "where revision=0;");
        update.bind(1, int(persistentData.height));
        update.bind(2, int(persistentData.width));
        update.bind(3, int(persistentData.dimUnit));
        const std::string resolution = ExactDecimal(persistentData.resolution);
        update.bind(4, resolution.c_str());
        update.bind(5, int(persistentData.resUnit));
        update.bind(6, IsPageName(currentPage) ? currentPage.c_str() : "0");
        if (update.execDML() != 1) return false;
        // The order is the row order, so the list is written afresh rather than patched.
        db.execDML("delete from page_order");
        CppSQLite3Statement insert = db.compileStatement("insert into page_order values( ? );");
        for (const std::string& name : pages) {
            insert.bind(1, name.c_str());
            if (insert.execDML() != 1) return false;
        }
        transaction.commit();
        wroteBook = true;
        return true;
    } catch (const CppSQLite3Exception&) {
        return false;
    }
}

// Copies the open book to another path; db and bookURL stay with the original. The copy is made
// beside the target and then renamed over it, so a failed copy leaves an existing file at the
// target as it was.
bool SketchbookSQLiteIO::saveBookToLocation(const std::string& path, std::string& error) {
    if (!db.isOpen()) {
        error = "no sketchbook is open";
        return false;
    }
    const std::string temporary = path + ".saving";
    std::error_code ec;
    // SQLite refuses to vacuum into a file that already has content, so a leftover from an
    // interrupted copy must go first.
    std::filesystem::remove(temporary, ec);
    try {
        CppSQLite3Statement copy = db.compileStatement("vacuum into ?;");
        copy.bind(1, temporary.c_str());
        copy.execDML();
    } catch (const CppSQLite3Exception& e) {
        std::filesystem::remove(temporary, ec);
        error = "the sketchbook cannot be copied to " + path + ": " + e.errorMessage();
        return false;
    }
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        std::filesystem::remove(temporary, ec);
        error = "the sketchbook cannot be copied to " + path;
        return false;
    }
    return true;
}

// Stores the document under the given name, or under the current page if none is given. True also
// covers having nothing to do: a null document or one without changes. The page order is not
// touched; a new page enters it through pages and saveSketchbook.
bool SketchbookSQLiteIO::savePage(Picture::canvas* document, const std::string& pageName, bool flag) {
    if (document == nullptr) return true;
    std::string page = currentPage;
    if (!pageName.empty()) {
        page = pageName;
        TKvoStringUTF8 name;
        name.FromUTF8(page.c_str());
        document->setFileName(name);
        // Marked as changed so that the test below lets a page through that is stored under an
        // explicit name, even if it was not edited.
        document->changes.setSilently(true);
    }
    if (!document->changes) return true;
    if (!IsPageName(page) || !db.isOpen()) return false;
    std::ostringstream stream(std::ios::binary);
    std::string why;
    FileIO::RiffWriteOptions options;
    options.with_resources = true;
    options.with_preview = false;
    if (!FileIO::write_RIFF(stream, document, options, why)) {
        SketchbookHost::get().tell("Read-only Sketchbook", "page " + page + " cannot be written: " + why);
        return false;
    }
    const std::string bytes = stream.str();
    // The same bound as in bookProblem: a larger page would make the whole book be refused at its
    // next opening. It also comes before the size is narrowed to int.
    if (static_cast<long long>(bytes.size()) > kMostPageBytes) {
        SketchbookHost::get().tell("Read-only Sketchbook", "page " + page + " is too large for a sketchbook");
        return false;
    }
    try {
        CppSQLite3Transaction transaction(db);
        // page_id is the primary key, so saving a page again replaces its row.
        CppSQLite3Statement write = db.compileStatement("insert or replace into image_data values ( ?,? );");
        write.bind(1, page.c_str());
        write.bind(2, reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()));
        write.execDML();
        // The preview goes in the same transaction: page and preview agree.
        if (!writePreview(document, page, flag)) return false;
        transaction.commit();
        wroteBook = true;
    } catch (const CppSQLite3Exception&) {
        readOnlySketchbook();
        return false;
    }
    // Cleared only after the commit, so a page that failed to save still counts as changed and is
    // tried again.
    document->changes.setSilently(false);
    return true;
}

// Called inside savePage's transaction; a false result there keeps the page itself from being
// committed.
bool SketchbookSQLiteIO::writePreview(Picture::canvas* document, const std::string& pageName, bool flag) {
    bool written = false;
    Formats::PictureDescription preview;
    std::vector<uint8_t> jpeg;
    if (document != nullptr && scaledComposite(document, kPreviewSide, preview)) {
        Formats::WriteOptions options;
        options.jpegQuality = 0.55f;
        options.jpegSmoothing = 0.55f;
        if (Formats::WritePicture(preview, Formats::FileType::JPEG, jpeg, options).ok && !jpeg.empty()) {
            try {
                CppSQLite3Statement write =
                    db.compileStatement("insert or replace into meta_data values ( ?,?,?,?,? );");
                write.bind(1, pageName.c_str());
                write.bind(2, jpeg.data(), int(jpeg.size()));
                // The size stored is the page's, not the preview's, with height before width as in
                // the table.
                write.bind(3, int(document->height));
                write.bind(4, int(document->width));
                const std::string resolution = ExactDecimal(double(document->resolution));
                write.bind(5, resolution.c_str());
                write.execDML();
                written = true;
            } catch (const CppSQLite3Exception&) {
                readOnlySketchbook();
            }
        }
    }
    // Runs whether or not the preview was written.
    updateCurrentThumbnail(pageName, flag);
    return written;
}

// Returns null without a message for a page that is absent or empty; error is filled only when
// stored bytes cannot be read as a document.
Picture::canvas* SketchbookSQLiteIO::readPage(const std::string& pageName, std::string* error) {
    if (!IsPageName(pageName) || !db.isOpen()) return nullptr;
    std::string bytes;
    try {
        CppSQLite3Statement read = db.compileStatement("select riff_blob from image_data where page_id=?;");
        read.bind(1, pageName.c_str());
        CppSQLite3Query q = read.execQuery();
        if (q.eof()) return nullptr;
        int length = 0;
        const unsigned char* blob = q.getBlobField(0, length);
        if (blob == nullptr || length <= 0 || length > kMostPageBytes) return nullptr;
        // SQLite owns the blob only while the query stands on its row, so the bytes are copied
        // before the statement ends.
        bytes.assign(reinterpret_cast<const char*>(blob), size_t(length));
    } catch (const CppSQLite3Exception&) {
        readOnlySketchbook();
        return nullptr;
    }
    std::istringstream stream(bytes, std::ios::binary);
    TKvoStringUTF8 name;
    FileIO::RiffReadResult read = FileIO::open_RIFF(stream, long(bytes.size()), name, {});
    if (read.document == nullptr) {
        if (error) *error = "page " + pageName + " cannot be read: " + read.error;
        return nullptr;
    }
    name.FromUTF8(pageName.c_str());
    read.document->setFileName(name);
    // A page just read has no changes, so savePage will not write it back until it is edited.
    read.document->changes.setSilently(false);
    return read.document;
}

// Failures here stay silent and leave out untouched, unlike readPage, which reports a database
// error as a read-only book.
bool SketchbookSQLiteIO::readPreview(const std::string& pageName, PagePreview& out) {
    if (!IsPageName(pageName) || !db.isOpen()) return false;
    std::vector<uint8_t> jpeg;
    try {
        CppSQLite3Statement read = db.compileStatement("select preview_jpeg_blob from meta_data where page_id=?;");
        read.bind(1, pageName.c_str());
        CppSQLite3Query q = read.execQuery();
        if (q.eof()) return false;
        int length = 0;
        const unsigned char* blob = q.getBlobField(0, length);
        if (blob == nullptr || length <= 0 || length > kMostPreviewBytes) return false;
        jpeg.assign(blob, blob + length);
    } catch (const CppSQLite3Exception&) {
        return false;
    }
    Formats::ReadLimits limits;
    // The side writePreview scales to, so previews made here are within the limit.
    limits.maxSide = kPreviewSide;
    Formats::ReadResult read = Formats::ReadPicture(jpeg.data(), jpeg.size(), Formats::FileType::JPEG, limits);
    if (!read.ok || read.picture.width == 0 || read.picture.height == 0) return false;
    out.width = read.picture.width;
    out.height = read.picture.height;
    out.rgba = std::move(read.picture.rgba);
    return true;
}

// Offers a copy to the Trash, deletes the page from the three tables together and compacts the
// file. The pages list is not changed: a name left in it would return to page_order at the next
// saveSketchbook.
bool SketchbookSQLiteIO::deletePage(const std::string& pageName) {
    if (!IsPageName(pageName) || !db.isOpen()) return false;
    try {
        std::string bytes;
        {
            CppSQLite3Statement read = db.compileStatement("select riff_blob from image_data where page_id=?;");
            read.bind(1, pageName.c_str());
            CppSQLite3Query q = read.execQuery();
            int length = 0;
            const unsigned char* blob = q.eof() ? nullptr : q.getBlobField(0, length);
            if (blob != nullptr && length > 0) bytes.assign(reinterpret_cast<const char*>(blob), size_t(length));
        }
        // The copy in the Trash is best-effort: the page goes all the same.
        if (!bytes.empty()) {
            // For book "Ideas" and page 3 the name is "Ideas page 3" followed by the native
            // extension.
            const std::string file = bookName + " page " + pageName + Formats::ExtensionOf(Formats::FileType::Native);
            const std::string from = std::filesystem::path(bookURL).parent_path().string() + "/" + file;
            (void)PutIntoTrash(file, from, bytes);
        }
        {
            CppSQLite3Transaction transaction(db);
            for (const char* sql : {"delete from image_data where page_id=?;", "delete from page_order where page_id=?;",
                                    "delete from meta_data where page_id=?;"}) {
                // Deleting a row that is not there is no error, so a page without a preview or not
                // yet in the order goes through too.
                CppSQLite3Statement remove = db.compileStatement(sql);
                remove.bind(1, pageName.c_str());
                remove.execDML();
            }
            transaction.commit();
        }
        wroteBook = true;
        // Must follow the commit and the end of the read above: SQLite refuses to vacuum inside a
        // transaction or while a statement is still running.
        db.execDML("vacuum;");
        return true;
    } catch (const CppSQLite3Exception&) {
        readOnlySketchbook();
        return false;
    }
}

// One more than the largest id in use, so gaps are not filled: stored pages 1, 2, 5 and an unsaved
// "6" give "7".
std::string SketchbookSQLiteIO::getFreePageName() {
    long long largest = 0;
    try {
        CppSQLite3Query q = db.execQuery("select max(page_id) from page_order");
        // On an empty table max() still returns a row, holding NULL; the default 0 then leads to
        // page "1".
        if (!q.eof()) largest = q.getInt64Field(0, 0);
    } catch (const CppSQLite3Exception&) {
        largest = 0;
    }
    // Pages of this session not saved into the order yet count too.
    for (const std::string& name : pages)
        if (IsPageName(name)) largest = std::max(largest, std::stoll(name));
    return std::to_string(largest + 1);
}

// Closes the book, and does nothing when none is open, so calling it twice does no harm. Changes
// held only in memory are not saved here; saveSketchbook must come before.
void SketchbookSQLiteIO::finalizeIO() {
    if (!db.isOpen()) return;
    // Only a book written since it was opened is compacted: reading a book
    // leaves its bytes as they were.
    if (wroteBook) {
        try {
            db.execDML("vacuum;");
        } catch (const CppSQLite3Exception&) {
            // Compacting is an economy; the book is whole without it.
        }
    }
    db.close();
    // Reset so that the next book opened is not compacted for this one's writes.
    wroteBook = false;
}

// A plain lookup that reserves nothing; an index past the end gives an empty name.
std::string SketchbookSQLiteIO::allocatePageByIndex(size_t index) const {
    return index < pages.size() ? pages[index] : std::string();
}

// Moves this object onto the other's book. Both connections are closed first, so any compaction of
// that file is finished before it is opened here. Page list, format and current page come from the
// other object's memory, including what it had not saved.
void SketchbookSQLiteIO::takeOver(SketchbookSQLiteIO& other) {
    finalizeIO();
    other.finalizeIO();
    persistentData.copyData(other.persistentData);
    bookURL = other.bookURL;
    bookName = other.bookName;
    readOnlyReported = false;
    db.open(bookURL.c_str());
    pages = other.pages;
    setCurrentPageName(other.currentPage);
}

} // namespace Zantiq::Orvella::Sketchbook
