// The sketchbook: the process-wide book of pages, shown one page at a time in
// an ordinary document window. It opens, creates, saves and switches books,
// remembers the last one ("Sketchbook-MRU-URL"), adds, inserts, duplicates,
// removes and turns pages, imports image files as pages and exports a page.
//
// Every operation leaves the file consistent: the page being left is written
// first, and the page order and current page are written at the end. The
// current page's name is always in `pages` once a page is shown.
#pragma once

#include "databinding/typed_data_source.h"
#include "picture/picture_forward.h"
#include "platform/binding/data_binding_events.h"
#include "sketchbook/book_file.h"
#include "sketchbook/sketchbook_host.h"

#include <memory>
#include <string>
#include <vector>

namespace Zantiq::Orvella::DataBinding {
template <class T> class DataSource;
}

namespace Zantiq::Orvella::Sketchbook {

// The extension of sketchbook files, with its dot.
inline constexpr const char* kSketchbookExtension = ".sketchpad";

class Sketchbook : public SketchbookSQLiteIO {
public:
    // Follows the page list "sketchbook-thumbnails-image-source": when the
    // list changes (the user reordered the pages), the process-wide book
    // takes a new order that holds exactly its pages, then writes its page
    // order and the open page.
    class SketchbookListBinding : public DataBinding::IDataListener {
    public:
        explicit SketchbookListBinding(Sketchbook* book) : mBook(book) {}
        void onSourceChanged(const DataBinding::IDataSource* source) override;
        Sketchbook* book() const { return mBook; }

    private:
        Sketchbook* mBook;
    };
    // "onSketchbookNavigatePage": a click in the page list whose button
    // text is a page of the book opens that page.
    class SketchbookNavigationResponder : public DataBinding::EventResponder {
    public:
        explicit SketchbookNavigationResponder(Sketchbook& book);
        ~SketchbookNavigationResponder() override;
        void onClick(const DataBinding::IEventSender* sender, const DataBinding::IEventArguments* arguments) override;

    private:
        Sketchbook& mBook;
    };

    Sketchbook();
    ~Sketchbook() override;

    static Sketchbook& getInstance();
    // Start-up: registers the book's data sources and opens a book by mode
    // (0 the New Sketch Pad dialog, else the remembered book; 2 then adds a
    // new page; 3 opens nothing). False when no book could be opened. With
    // a book open already, its page is shown again (made anew when its window
    // was closed) and comes to the front.
    static bool initInstance(short mode);
    // Opens the remembered book, or a new one in the documents folder.
    bool CreateFromMRU();
    // The New Sketch Pad dialog, then createBook. True when confirmed.
    static bool newBook();
    // Creates (or opens, when a sketchbook is there) the book of the
    // choice, with the choice's page format, and switches to it.
    bool createBook(const NewBookChoice& choice, std::string& error);
    // Switches to the book at path. False (said) when it is no sketchbook
    // file, or cannot be opened; the open book then stays.
    static bool openBook(const std::string& path);
    static bool validateBookPath(const std::string& path);
    // Writes the page format, order and the open page; false when the book
    // could not be written (its last good state stays on disk).
    static bool saveBook(bool flag);
    // Copies the book to path and goes on with the copy.
    bool saveAs(const std::string& path, std::string& error);
    // Writes every page, in book order, into one PDF file at path (each
    // page a JPEG picture at the page's resolution); false, said, with no
    // file left behind, when a page cannot be read or the file written.
    bool saveAsPDF(const std::string& path);
    // Shut-down: the open page closed, the location remembered.
    void finalize();
    std::string getSketchbookFileName() const { return bookName + fileExtension; }
    // "<book> - <position>" of a page; the position stays a placeholder for
    // a name that is not in the book.
    std::string getReadableString(const std::string& pageName) const;
    std::string getPageName(const std::string& pageName) const { return getReadableString(pageName); }

    // ---- pages ----
    Picture::canvas* createPage(const std::string& pageName, bool& created);
    void makePageActive(Picture::canvas* document);
    void setCurrentPage(Picture::canvas* document);
    // The page's window shows its display name.
    void showPageTitle(Picture::canvas* document, const std::string& pageName);
    bool openPage(const std::string& pageName);
    // 1 when the dialog was confirmed (or skipped) and a page was added.
    int newPage(bool after, bool skipDialog);
    // False when the page could not be added (the canvas is then the caller's).
    bool insertPage(Picture::canvas* document);
    void duplicatePage(Picture::canvas* document);
    bool isAllowedToRemoveCurrentPage() const { return pages.size() > 1; }
    void removeCurrentPage(bool confirm);
    void navigatePage(bool forward);
    std::string getPageByIndex(size_t index) const { return allocatePageByIndex(index); }
    // Opens the page at a position of the page list (from 0).
    bool openPageAt(size_t index);

    // ---- import and export ----
    // Imports the picture at path (null: the user is asked) as a new page
    // after the current one; queued while the book has no pages.
    bool importPage(const std::string* path);
    // Imports what was queued; paths that cannot be imported are said.
    void delayImportPages();
    // Writes the current page as a picture to path (null: the user is
    // asked); its format from the name's ending.
    bool exportPage(const std::string* path);

    Picture::canvas* currentCanvas = nullptr;
    std::unique_ptr<SketchbookNavigationResponder> navigationResponder;
    std::vector<std::string> pendingImports;
    SketchbookListBinding listBinding{this};

    // Lets go of the open page when its window was closed by someone else
    // (the user, a close-all): the book never holds a disposed document.
    void forgetClosedPage();
    // Closes the open page's window without asking (it was written before).
    void closeOpenPage();
    // Shows the open page in a new window (written first): the start makes
    // the page's window before the main window has its final layout.
    void reshowOpenPage();
    // The data sources "more-than-one-sketchbook-page" and the page list
    // follow the pages.
    void updatePageCount();

protected:
    void currentPageChanged() override;

private:
    void saveOpenPage() {
        forgetClosedPage();
        (void)savePage(currentCanvas, "", true);
    }
    bool saveTheBook() {
        const bool ok = saveSketchbook();
        saveOpenPage();
        return ok;
    }
    // The page list source follows the process-wide book's pages.
    void publishPageOrder();
    void rememberLocation(const std::string& path);
    std::string rememberedLocation();
    bool switchTo(const std::string& path, const SketchbookPersistentData* format, std::string& error);
    size_t positionOf(const std::string& name) const;
    // Before a page goes beside the current one: true when the current page
    // is one of the book's pages, or has been settled on one (the page
    // shown, or the last page with nothing shown); false, and `what` told,
    // when a canvas is shown that is none of them.
    bool settleCurrentPage(const char* what);
    void placeNewName(const std::string& name, bool after);
    // A page just written goes beside the current one, is shown and becomes
    // current; the book is saved.
    void showAddedPage(Picture::canvas* document, const std::string& name, bool after);

    std::unique_ptr<DataBinding::DataSource<std::wstring>> mCurrentPageSource;
    bool mReady = false;
};

// The page format of a new book: three quarters of the screen and its
// resolution, both unit codes 0.
SketchbookPersistentData DefaultPageFormat();
// The page list the window shows and reorders, "sketchbook-thumbnails-
// image-source": the book's page names in order, separated by ",". The book
// keeps it in step with its pages; registered on first use.
DataBinding::DataSource<std::wstring>& SketchbookThumbnailsSource();
std::wstring PageOrderText(const std::vector<std::string>& pages);
// "more-than-one-sketchbook-page": whether the open book has two pages or
// more; registered when the program attaches the sketchbook's commands,
// before any book is open.
DataBinding::DataSource<bool>& MoreThanOnePageSource();

// The next untitled book name (the counter advanced).
std::string UntitledSketchbookName();
// path with the sketchbook extension exactly once at its end.
std::string WithSketchbookExtension(const std::string& path);

} // namespace Zantiq::Orvella::Sketchbook
