// The sketchbook file: one SQLite database holding a book of painting pages.
// Exactly four tables: book_params (one row: the page format of new pages and
// the current page), page_order (the page ids in book order), image_data (each
// written page as a whole native document) and meta_data (each page's JPEG
// preview with its size and resolution). A page's name is its id in decimal.
//
// The file is outside input: before any page is read, open checks the schema
// (exactly the four tables with their columns, and no SQL of the file's own:
// no trigger, view or computed index or column), the page ids (positive,
// unique, in range) and the blob sizes, and refuses anything else with the
// reason, leaving the file as it is. Every write runs in one SQLite
// transaction, so a save that fails leaves the book's last good state.
#pragma once

#include "picture/picture_forward.h"
#include "prefs/sqlite_wrapper.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Zantiq::Orvella::Formats {
struct PictureDescription;
}

namespace Zantiq::Orvella::Sketchbook {

// The page format of a book (the book_params row without revision and
// current page): size in pixels, resolution in pixels per inch and the unit
// codes the dialogs show them in.
struct SketchbookPersistentData {
    int16_t width = 0;
    int16_t height = 0;
    int16_t dimUnit = 0;
    double resolution = 0;
    int16_t resUnit = 0;
    void copyData(const SketchbookPersistentData& other) { *this = other; }
    bool operator==(const SketchbookPersistentData&) const = default;
};

// Limits of what a book may hold; larger values are refused when a book is
// opened and when a page is written.
inline constexpr long long kMostPageId = 1000000;
inline constexpr long long kMostPageBytes = 1LL << 30;   // one page's native document
inline constexpr long long kMostPreviewBytes = 16LL << 20;
inline constexpr int kPreviewSide = 512;                  // the longer side of a preview
inline constexpr int kMostPageSide = 16382;

// A preview read back: 8-bit RGBA rows.
struct PagePreview {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

class SketchbookSQLiteIO {
public:
    explicit SketchbookSQLiteIO(std::string fileExtension);
    virtual ~SketchbookSQLiteIO();
    SketchbookSQLiteIO(const SketchbookSQLiteIO&) = delete;
    SketchbookSQLiteIO& operator=(const SketchbookSQLiteIO&) = delete;

    // Why the file at path is no sketchbook this program reads ("" when it
    // is one): not a database, SQL of its own in its schema, other tables
    // than the four, a missing column, no single revision-0 row, a page id
    // out of range or twice, a blob larger than the limits. Reads no page.
    static std::string checkBook(const std::string& path);

    // Makes path the open book: an existing sketchbook is checked and
    // opened, a missing file is created with `format`. A file that is there
    // but no sketchbook is refused (false, with the reason) and left alone.
    bool createSketchbook(const std::string& path, const SketchbookPersistentData& format, std::string& error);
    // Reads the page format, current page and page order; false on a
    // database failure (reported once).
    bool loadSketchbook();
    // Writes the page format, current page and page order in one
    // transaction, unless the file holds them already; false (nothing
    // changed on disk) when it fails.
    bool saveSketchbook();
    // Writes a copy of the open book to path (atomically: a temporary beside
    // it, then renamed); the open book stays where it is. False, with the
    // file at path untouched, when the copy could not be made.
    bool saveBookToLocation(const std::string& path, std::string& error);
    // Writes the page and its preview when the canvas changed (or when a
    // page name is given, which becomes the canvas's file name). The
    // canvas's changed flag is cleared only once the page is in the file.
    // False when something was to be written and could not be.
    bool savePage(Picture::canvas* document, const std::string& pageName, bool flag);
    // Writes the preview row of a page; false when it could not be made.
    bool writePreview(Picture::canvas* document, const std::string& pageName, bool flag);
    virtual void updateCurrentThumbnail(const std::string& /*pageName*/, bool /*flag*/) {}
    // The page read into a new document the caller owns; null when the page
    // was never written or its document is refused (error says why).
    Picture::canvas* readPage(const std::string& pageName, std::string* error = nullptr);
    // The page's preview; false when there is none or it cannot be read.
    bool readPreview(const std::string& pageName, PagePreview& out);
    // A copy of the page goes to the user's Trash; then its rows leave the
    // book and the file is compacted. False when the rows could not be
    // removed (the book is then unchanged).
    bool deletePage(const std::string& pageName);
    // One more than the largest page id in the book ("1" for an empty book).
    std::string getFreePageName();
    // Compacts the file when it was written since it was opened, and closes it.
    void finalizeIO();
    bool isOpen() const { return db.isOpen(); }
    // How long a statement waits for another connection's lock (applied
    // at every open).
    void setBusyTimeout(int milliseconds) { db.setBusyTimeout(milliseconds); }

    const std::string& getBookURL() const { return bookURL; }
    const std::string& getBookName() const { return bookName; }
    const std::string& getFileExtension() const { return fileExtension; }
    // The name of the page at index (from 0), or "" past the last page.
    std::string allocatePageByIndex(size_t index) const;

    // The one report of database failures, shown once per book object.
    void readOnlySketchbook();

    SketchbookPersistentData persistentData;
    std::vector<std::string> pages;
    std::string currentPage;

protected:
    // Closes this object's connection and opens the book at path instead
    // (already checked by the caller's createSketchbook).
    void takeOver(SketchbookSQLiteIO& other);
    void setCurrentPageName(const std::string& name);
    // Told whenever the current page name changes.
    virtual void currentPageChanged() {}

    std::string fileExtension;
    std::string bookURL;
    std::string bookName;
    CppSQLite3DB db;
    bool readOnlyReported = false;
    // Whether this connection wrote to the book (then closing compacts it).
    bool wroteBook = false;

private:
    bool writeNewTables(const SketchbookPersistentData& format);
    // Whether the file's page format, current page and order are this object's.
    bool storedAsHeld();
};

// The composited page scaled (nearest pixel) so that its longer side is
// `side` (its own longer side: every pixel), as RGBA rows; false when it
// cannot be composited.
bool PageComposite(Picture::canvas* document, int side, Formats::PictureDescription& out);

// Whether a page name is the decimal text of a page id in range.
bool IsPageName(const std::string& name);

} // namespace Zantiq::Orvella::Sketchbook
