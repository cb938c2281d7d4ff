/*
 * Runs the one open sketchbook: its page list, the name of the current page and the canvas that
 * shows it. switchTo loads a book into a second object and then takes it over; openPage saves the
 * page shown, reads or makes the next one, shows it and saves the book. New, imported and
 * duplicated pages join the list through showAddedPage. A page's window can be closed from
 * outside, so forgetClosedPage has to run before currentCanvas is relied on. Changes to the pages
 * reach the page list through updatePageCount.
 */
#include "sketchbook/sketchbook.h"

#include "databinding/button_arguments.h"
#include "databinding/data_source.h"
#include "document/doc_window.h"
#include "document/documents.h"
#include "document/guide_options_dialog.h"
#include "fileio/riff_document.h"
#include "formats/foreign_files.h"
#include "palettes/picture_file_canvas.h"
#include "picture/canvas.h"
#include "picture/layers_neighbour.h"
#include "platform/core/registered.h"
#include "platform/strings/string_table.h"
#include "sketchbook/book_pdf.h"
#include "sketchbook/book_places.h"
#include "sketchbook/new_page_dialog_data.h"
#include "utility/file_type_table.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace Picture = Zantiq::Orvella::Picture;

namespace FileIO = Zantiq::Orvella::FileIO;

namespace {

using namespace Zantiq::Orvella;
using namespace Zantiq::Orvella::Sketchbook;

constexpr const char* kMruName = "Sketchbook-MRU-URL";

std::wstring wideOf(const std::string& utf8) {
    TKvoStringUTF8 t;
    t.FromUTF8(utf8.c_str());
    return std::wstring(t);
}
std::string utf8Of(const std::wstring& wide) { return std::string(TKvoStringUTF8(wide).GetUTF8()); }

std::string lowerEnding(const std::string& path) {
    std::string ending = std::filesystem::path(path).extension().string();
    std::transform(ending.begin(), ending.end(), ending.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ending;
}

// The picture format an export name asks for, one of the page export's
// types by its endings; None for an ending we don't write.
Formats::FileType exportTypeOf(const std::string& path) {
    const std::string ending = lowerEnding(path);
    for (const Utility::FileTypeRow* row : Utility::FileTypesIn(&Utility::FileTypeRow::bookExport))
        if (Utility::FileTypeHasEnding(*row, ending, false)) return Formats::FileType(row->number);
    return Formats::FileType::None;
}

// The document is built in memory, written to a neighbour file and renamed over path, so a failed
// export leaves an older file there as it was. The neighbour is in the same folder, since a rename
// does not cross file systems.
bool writeNativeExport(Picture::canvas* document, const std::string& path, std::string& why) {
    std::ostringstream stream(std::ios::binary);
    if (!FileIO::write_RIFF(stream, document, FileIO::RiffWriteOptions{}, why)) return false;
    const std::string temporary = path + ".saving";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << stream.str();
        // Closed before the test, so that an error met while flushing the last bytes counts too.
        out.close();
        if (!out) {
            std::error_code ec;
            std::filesystem::remove(temporary, ec);
            why = "it cannot be written";
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        std::filesystem::remove(temporary, ec);
        why = "it cannot be written";
        return false;
    }
    return true;
}

// The writer asks for the picture in bands of rows through giveRows, so only one composited row is
// held here at a time. The callback holds references to locals and must not be called after this
// function has returned.
bool writePictureExport(Picture::canvas* document, const std::string& path, Formats::FileType type, std::string& why) {
    Formats::PictureDescription picture;
    picture.width = uint32_t(document->width);
    picture.height = uint32_t(document->height);
    picture.resolution = document->resolution > 0 ? document->resolution : 72.0;
    Picture::ILayersModel& layers = Registered<Picture::ILayersModel>::get();
    std::vector<unsigned int> row(picture.width);
    bool unreadable = false;
    Formats::WriteOptions options;
    options.giveRows = [&](uint32_t top, uint32_t rows, uint8_t* to) {
        for (uint32_t y = top; y < top + rows; ++y) {
            if (!layers.pb_get_composited(document, int(y), 0, int(picture.width), row.data())) {
                unreadable = true;
                return false;
            }
            Formats::OpaqueRGBAFromWords(row.data(), row.size(), to);
            to += row.size() * 4;
        }
        return true;
    };
    const Formats::WriteResult written = Formats::WritePictureFile(picture, path, type, options);
    if (unreadable) why = "the page's pixels cannot be read";
    else if (!written.ok) why = written.error;
    return written.ok && !unreadable;
}

} // namespace

namespace Zantiq::Orvella::Sketchbook {

void ISketchbookHost::tell(const std::string& key, const std::string& text) {
    std::cerr << "orvella: " << key << ": " << text << "\n";
}

SketchbookPersistentData DefaultPageFormat() {
    // Worked out at the first call and kept for the process: a later change of screen does not
    // alter it.
    static const SketchbookPersistentData format = [] {
        int width = 1920, height = 1080;
        double dpi = 72.0;
        if (!SketchbookHost::get().activeScreen(width, height, dpi) || width < 2 || height < 2 || !(dpi > 0)) {
            width = 1920;
            height = 1080;
            dpi = 72.0;
        }
        SketchbookPersistentData f;
        // Three quarters of the screen: 1920 by 1080 gives 1440 by 810. Each side must measure at
        // least 2, because 1 * 3 / 4 is 0 in whole numbers. The cap comes before the cast to 16
        // bits.
        f.width = int16_t(std::min(width * 3 / 4, kMostPageSide));
        f.height = int16_t(std::min(height * 3 / 4, kMostPageSide));
        f.resolution = dpi;
        return f;
    }();
    return format;
}

std::string UntitledSketchbookName() { return getUntitledSketchbookName(true); }

int ISketchbookHost::runDialog(const std::string& layout) { return Document::DocumentDialogs::get().runModal(layout); }

std::string WithSketchbookExtension(const std::string& path) {
    const std::string ext = kSketchbookExtension;
    if (path.size() >= ext.size() && path.compare(path.size() - ext.size(), ext.size(), ext) == 0) return path;
    return path + ext;
}

DataBinding::DataSource<std::wstring>& SketchbookThumbnailsSource() {
    // Made at first use and never deleted, so the reference stays good while other static objects
    // are destroyed at exit.
    static auto* const source =
        new DataBinding::DataSource<std::wstring>("sketchbook-thumbnails-image-source", std::wstring(), false);
    return *source;
}

DataBinding::DataSource<bool>& MoreThanOnePageSource() {
    static auto* const source = new DataBinding::DataSource<bool>("more-than-one-sketchbook-page", false, false);
    return *source;
}

std::wstring PageOrderText(const std::vector<std::string>& pages) {
    std::string text;
    for (const std::string& page : pages) text += (text.empty() ? "" : ",") + page;
    return wideOf(text);
}

namespace {

// The page names of an order text; empty when any is no page name.
std::vector<std::string> pageOrderOf(const std::wstring& text) {
    // One piece that is no page name empties the result, so the caller does not apply half an
    // order. The length is limited before any splitting.
    std::vector<std::string> names;
    std::string rest = utf8Of(text);
    if (rest.empty() || rest.size() > 16u * size_t(kMostPageId)) return {};
    for (size_t at = 0;;) {
        const size_t comma = rest.find(',', at);
        names.push_back(rest.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
        if (!IsPageName(names.back())) return {};
        if (comma == std::string::npos) break;
        at = comma + 1;
    }
    return names;
}

// Gives the pointer without making the book, unlike getInstance: a method can ask whether it runs
// on the shared book or on one that switchTo is still loading.
Sketchbook*& theSketchbook() {
    static Sketchbook* instance = nullptr;
    return instance;
}

} // namespace

Sketchbook::Sketchbook() : SketchbookSQLiteIO(kSketchbookExtension) {
    // Registered without an immediate call: the first book is being made
    // inside getInstance, which the binding asks for.
    SketchbookThumbnailsSource().registerForChangeNotifications(&listBinding, false);
}

Sketchbook::~Sketchbook() {
    // The clicks go first, so none reaches a book being taken down. The page is saved while its
    // canvas is there, because closeOpenPage gives the canvas up.
    navigationResponder.reset();
    if (isOpen()) saveOpenPage();
    closeOpenPage();
    if (isOpen()) (void)saveSketchbook();
    if (mCurrentPageSource) mCurrentPageSource->finalize();
}

Sketchbook& Sketchbook::getInstance() {
    Sketchbook*& instance = theSketchbook();
    if (instance == nullptr) instance = new Sketchbook;
    return *instance;
}

// A new order is accepted only when it holds exactly the book's pages: with a, b and c, "c,a,b" is
// taken and "a,b" is not. Either way the book is saved, the title is redone because it shows the
// page's position, and updatePageCount publishes the book's own order, which replaces a refused
// one.
void Sketchbook::SketchbookListBinding::onSourceChanged(const DataBinding::IDataSource* source) {
    Sketchbook& book = getInstance();
    if (!book.isOpen()) return;
    if (auto* list = dynamic_cast<const DataBinding::TypedDataSource<std::wstring>*>(source)) {
        std::vector<std::string> order = pageOrderOf(list->getValue());
        std::vector<std::string> sortedOrder = order, sortedPages = book.pages;
        std::sort(sortedOrder.begin(), sortedOrder.end());
        std::sort(sortedPages.begin(), sortedPages.end());
        const bool samePages = sortedOrder == sortedPages &&
                               std::adjacent_find(sortedOrder.begin(), sortedOrder.end()) == sortedOrder.end();
        if (samePages && order != book.pages) book.pages = std::move(order);
    }
    (void)saveBook(true);
    if (book.currentCanvas != nullptr) book.showPageTitle(book.currentCanvas, book.currentPage);
    book.updatePageCount();
}

Sketchbook::SketchbookNavigationResponder::SketchbookNavigationResponder(Sketchbook& book)
    : DataBinding::EventResponder("onSketchbookNavigatePage"), mBook(book) {}

Sketchbook::SketchbookNavigationResponder::~SketchbookNavigationResponder() = default;

void Sketchbook::SketchbookNavigationResponder::onClick(const DataBinding::IEventSender*,
                                                        const DataBinding::IEventArguments* arguments) {
    const auto* button = dynamic_cast<const DataBinding::ButtonArguments*>(arguments);
    if (button == nullptr || button->getText().empty()) return;
    const std::string name = utf8Of(button->getText());
    // Only the book's own pages: a click never makes a page.
    if (mBook.positionOf(name) >= mBook.pages.size()) return;
    mBook.forgetClosedPage();
    if (mBook.currentCanvas != nullptr && mBook.currentCanvas->changes)
        (void)mBook.savePage(mBook.currentCanvas, std::string(mBook.currentCanvas->file_name), true);
    (void)mBook.saveTheBook();
    // When openPage fails the old canvas still shows, so the current name is set to the page that
    // canvas carries.
    if (!mBook.openPage(name) && mBook.currentCanvas != nullptr)
        mBook.setCurrentPageName(std::string(mBook.currentCanvas->file_name));
}

void Sketchbook::currentPageChanged() {
    if (mCurrentPageSource) mCurrentPageSource->setValue(wideOf(currentPage), nullptr);
    publishPageOrder();
    SketchbookHost::get().pagesChanged();
}

void Sketchbook::updatePageCount() {
    // Only the shared book drives these sources; a book that switchTo is loading would otherwise
    // announce its pages before it is taken over.
    if (this == theSketchbook()) MoreThanOnePageSource().setValue(pages.size() > 1, nullptr);
    publishPageOrder();
    SketchbookHost::get().pagesChanged();
}

void Sketchbook::publishPageOrder() {
    if (this != theSketchbook()) return;
    SketchbookThumbnailsSource().setValue(isOpen() ? PageOrderText(pages) : std::wstring(), &listBinding);
}

// Mode 0 asks for a new book and falls back to the remembered one when the dialog is dismissed;
// mode 2 opens the remembered book and offers a new page; mode 3 opens nothing; any other mode
// shows the remembered book at its current page. A failed CreateFromMRU returns false before the
// queued pictures are touched. Otherwise they go in at the end, when there are pages to put them
// beside.
bool Sketchbook::initInstance(short mode) {
    Sketchbook& book = getInstance();
    if (book.mReady && book.isOpen() && !book.pages.empty()) {
        // The book is open already: its page shows again when its window was
        // closed, and comes to the front.
        book.forgetClosedPage();
        if (book.currentCanvas == nullptr) return book.openPage(book.currentPage);
        book.makePageActive(book.currentCanvas);
        return true;
    }
    // The source has to exist before a page opens, or currentPageChanged has nowhere to put the
    // name. finalize drops the responder, so a later start makes it again.
    if (!book.mCurrentPageSource) {
        book.mCurrentPageSource =
            std::make_unique<DataBinding::DataSource<std::wstring>>("current-sketchbook-page", std::wstring(), false);
        book.mCurrentPageSource->setValue(wideOf(book.currentPage), nullptr);
    }
    book.mReady = true;
    if (!book.navigationResponder) book.navigationResponder = std::make_unique<SketchbookNavigationResponder>(book);
    switch (mode) {
    case 0:
        if (!newBook()) {
            if (!book.CreateFromMRU()) return false;
            (void)book.openPage(book.currentPage);
        }
        break;
    case 2:
        if (!book.CreateFromMRU()) return false;
        if (book.newPage(true, false) == 0) (void)book.openPage(book.currentPage);
        break;
    case 3:
        break;
    default:
        if (!book.CreateFromMRU()) return false;
        (void)book.openPage(book.currentPage);
        break;
    }
    book.delayImportPages();
    return true;
}

std::string Sketchbook::rememberedLocation() {
    DataBinding::DataSource<std::wstring> mru(kMruName, std::wstring(), true);
    try {
        mru.initialize();
    } catch (...) {
        // An unreadable stored value counts as none.
    }
    const std::string path = utf8Of(mru.getValue());
    mru.finalize();
    return path;
}

void Sketchbook::rememberLocation(const std::string& path) {
    DataBinding::DataSource<std::wstring> mru(kMruName, std::wstring(), true);
    mru.setValue(wideOf(path), nullptr);
    mru.finalize();
}

// The file is opened or made through a second object first, while this book and its page stay
// open. closeOpenPage has no save step of its own, so a caller with an open book has to save it
// before coming here.
bool Sketchbook::switchTo(const std::string& path, const SketchbookPersistentData* format, std::string& error) {
    auto other = std::make_unique<Sketchbook>();
    if (!other->createSketchbook(path, format ? *format : DefaultPageFormat(), error)) return false;
    if (format) {
        other->persistentData.copyData(*format);
        // Written before the old book is let go, so a file that cannot take the format is noticed
        // in time.
        if (!other->saveSketchbook()) {
            error = path + " cannot be written";
            return false;
        }
    }
    closeOpenPage();
    try {
        takeOver(*other);
    } catch (const CppSQLite3Exception& e) {
        error = path + " cannot be opened: " + e.errorMessage();
        return false;
    }
    // The page list turns the pages of whichever book is open.
    if (this == theSketchbook() && !navigationResponder)
        navigationResponder = std::make_unique<SketchbookNavigationResponder>(*this);
    updatePageCount();
    return true;
}

// Tries the remembered path, or an untitled book in the Documents folder when there is none, and
// after a failure lets the user choose a book. Only the last way shows a page, through openBook;
// after the others the caller opens one.
bool Sketchbook::CreateFromMRU() {
    std::string path = rememberedLocation();
    if (path.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(DocumentsFolder(), ec);
        path = WithSketchbookExtension(DocumentsFolder() + UntitledSketchbookName());
    }
    std::string error;
    if (switchTo(path, nullptr, error)) return true;
    SketchbookHost::get().tell("Cannot find MRU Sketch Pad", error);
    const std::string chosen = SketchbookHost::get().chooseBookToOpen(DocumentsFolder());
    return !chosen.empty() && openBook(chosen);
}

bool Sketchbook::newBook() {
    Sketchbook& book = getInstance();
    // Made once outside the loop, so the name and sizes typed survive a refused attempt; only the
    // folder goes back to the one offered first.
    NewPageBookDialogData data(nullptr);
    const std::string location = data.saveLocation();
    for (;;) {
        if (SketchbookHost::get().runDialog("New Sketch Pad Dialog") != 1) return false;
        NewBookChoice choice{data.saveLocation(), data.name(), data.format()};
        std::string error;
        if (book.createBook(choice, error)) return true;
        SketchbookHost::get().tell("Sketchpad Location Is Not Valid", error);
        data.setSaveLocation(location);
    }
}

bool Sketchbook::createBook(const NewBookChoice& choice, std::string& error) {
    // A slash would move the book to another folder: "a/b" names a file b inside a.
    if (choice.name.empty() || choice.name.find('/') != std::string::npos) {
        error = "a sketchbook needs a name without \"/\"";
        return false;
    }
    std::string folder = choice.folder.empty() ? DocumentsFolder() : choice.folder;
    if (folder.back() != '/') folder += '/';
    // The Documents folder the dialog offers is made when a new home has
    // none; a folder of the painter's own that is not there is said so.
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
        if (folder == DocumentsFolder()) std::filesystem::create_directories(folder, ec);
        if (!std::filesystem::is_directory(folder, ec)) {
            error = "the folder " + folder + " does not exist";
            return false;
        }
    }
    const std::string path = WithSketchbookExtension(folder + choice.name);
    // The open book is not touched until the name and folder have passed. Then it is saved,
    // because switchTo closes its page.
    if (isOpen()) (void)saveTheBook();
    if (!switchTo(path, &choice.format, error)) return false;
    rememberLocation(path);
    (void)openPage(currentPage);
    return true;
}

bool Sketchbook::validateBookPath(const std::string& path) {
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return false;
    return std::filesystem::path(path).extension().string() == kSketchbookExtension;
}

bool Sketchbook::openBook(const std::string& requested) {
    Sketchbook& book = getInstance();
    if (!validateBookPath(requested)) {
        SketchbookHost::get().tell("Sketchpad Not Found", requested + " is no sketchbook file");
        return false;
    }
    const std::string path = WithSketchbookExtension(requested);
    if (book.isOpen() && book.getBookURL() == path) {
        book.rememberLocation(path);
        // The book is open already; a page whose window was closed shows
        // again.
        book.forgetClosedPage();
        if (book.currentCanvas == nullptr) return book.openPage(book.currentPage);
        return true;
    }
    if (book.isOpen()) (void)book.saveTheBook();
    std::string error;
    if (!book.switchTo(path, nullptr, error)) {
        SketchbookHost::get().tell("Sketchpad Not Found", error);
        return false;
    }
    book.rememberLocation(path);
    (void)book.openPage(book.currentPage);
    return true;
}

bool Sketchbook::saveBook(bool flag) {
    Sketchbook& book = getInstance();
    book.forgetClosedPage();
    if (!book.isOpen()) return false;
    const bool saved = book.saveSketchbook();
    const bool pageSaved = book.savePage(book.currentCanvas, "", flag);
    return saved && pageSaved;
}

// The work goes on in the copy: the book is saved, copied to path and then opened there, so later
// strokes go to the new file and the old one keeps the state it had at the call.
bool Sketchbook::saveAs(const std::string& requested, std::string& error) {
    const std::string path = WithSketchbookExtension(requested);
    if (!saveTheBook()) {
        error = "the sketchbook cannot be written";
        return false;
    }
    if (!saveBookToLocation(path, error)) return false;
    if (!switchTo(path, nullptr, error)) return false;
    rememberLocation(path);
    (void)openPage(currentPage);
    return true;
}

bool Sketchbook::saveAsPDF(const std::string& path) {
    forgetClosedPage();
    if (!isOpen()) return false;
    (void)saveTheBook();
    BookPdfWriter pdf(path);
    std::string why;
    for (const std::string& name : pages) {
        // The open page is the page shown; the others are read one at a time.
        Picture::canvas* read = name == currentPage && currentCanvas != nullptr ? nullptr : readPage(name, &why);
        // read is null for the page on screen, which is used as it stands in memory, and also when
        // reading failed, which leaves page null and so made false.
        Picture::canvas* page = read != nullptr ? read : (name == currentPage ? currentCanvas : nullptr);
        Formats::PictureDescription picture;
        std::vector<uint8_t> jpeg;
        Formats::WriteOptions options;
        options.jpegQuality = 0.92f;
        const bool made = page != nullptr && PageComposite(page, std::max(page->width, page->height), picture) &&
                          Formats::WritePicture(picture, Formats::FileType::JPEG, jpeg, options).ok &&
                          pdf.addPage(jpeg, picture.width, picture.height, page->resolution);
        // Only a canvas read here is disposed of; the one on screen is still in use. This comes
        // after addPage, which needs the page's resolution.
        if (read != nullptr) FileIO::dispose_document(read);
        if (!made) {
            SketchbookHost::get().tell("Page Export Error", "the book cannot be saved as " + path + ": page " +
                                                                getReadableString(name) + " cannot be written" +
                                                                (why.empty() ? std::string() : ": " + why));
            return false;
        }
    }
    if (!pdf.finish(why)) {
        SketchbookHost::get().tell("Page Export Error", "the book cannot be saved as " + path + ": " + why);
        return false;
    }
    return true;
}

void Sketchbook::finalize() {
    closeOpenPage();
    if (isOpen()) rememberLocation(getBookURL());
    navigationResponder.reset();
}

// Book "Sketches" and its third page give "Sketches - 3" with the fallback format. A page not in
// the list leaves "{1}" standing, which is why openPage and showAddedPage put a page in the list
// before they set its title.
std::string Sketchbook::getReadableString(const std::string& pageName) const {
    std::wstring format = L"{0} - {1}";
    if (auto* table = Platform::String::Table::instance()) {
        bool found = false;
        const std::wstring text = table->getString(L"Sketchbook Strings", L"Default_Pagename_Format", found);
        if (found && !text.empty()) format = text;
    }
    std::string text = utf8Of(format);
    auto fill = [&text](const std::string& mark, const std::string& value) {
        // Going on behind the inserted value keeps a book name that contains the mark from being
        // filled again and again.
        for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size()))
            text.replace(at, mark.size(), value);
    };
    fill("{0}", bookName);
    const size_t at = positionOf(pageName);
    if (at < pages.size()) fill("{1}", std::to_string(at + 1));
    return text;
}

// ---- pages ----

size_t Sketchbook::positionOf(const std::string& name) const {
    return size_t(std::find(pages.begin(), pages.end(), name) - pages.begin());
}

void Sketchbook::forgetClosedPage() {
    if (currentCanvas == nullptr) return;
    const std::vector<Picture::canvas*>& open = Document::open_documents();
    // The pointer may belong to a canvas already destroyed, so it is only compared with the open
    // ones and not followed.
    if (std::find(open.begin(), open.end(), currentCanvas) == open.end()) currentCanvas = nullptr;
}

void Sketchbook::closeOpenPage() {
    forgetClosedPage();
    Picture::canvas* open = currentCanvas;
    // Cleared before the window closes, so that whatever runs during the closing finds no current
    // canvas.
    currentCanvas = nullptr;
    if (open != nullptr && open->getWindow() != nullptr) (void)open->getWindow()->CloseFile(false);
}

void Sketchbook::reshowOpenPage() {
    forgetClosedPage();
    if (currentCanvas == nullptr || !isOpen()) return;
    // Saving comes first because the page is read back from the book. Closing clears
    // currentCanvas, without which openPage would find the page already shown and return at once.
    saveOpenPage();
    closeOpenPage();
    (void)openPage(currentPage);
}

// The canvas is read from the stored page or, when there is none and no reason was given, made
// blank in the book's format and saved at once under the name. created is true in both cases: it
// says that there is a canvas, not that the page is new.
Picture::canvas* Sketchbook::createPage(const std::string& pageName, bool& created) {
    created = false;
    std::string why;
    if (Picture::canvas* read = readPage(pageName, &why)) {
        created = true;
        return read;
    }
    if (!why.empty()) {
        // A stored page that is refused is not replaced by a blank one.
        SketchbookHost::get().tell("Read-only Sketchbook", why);
        return nullptr;
    }
    const SketchbookPersistentData& f = persistentData;
    Picture::canvas* blank = Document::new_canvas(f.width, f.height, f.resolution, f.dimUnit, f.resUnit, 0x00FFFFFFu,
                                         pageName, true, true);
    if (blank == nullptr) return nullptr;
    (void)savePage(blank, pageName, true);
    created = true;
    return blank;
}

void Sketchbook::makePageActive(Picture::canvas* document) {
    if (document == nullptr) return;
    if (document->getWindow() == nullptr) (void)Document::make_edit_window(document, nullptr, true);
    else Document::make_buffer_active(document);
}

void Sketchbook::showPageTitle(Picture::canvas* document, const std::string& pageName) {
    document->name.FromUTF8(getReadableString(pageName).c_str());
    document->UpdateWindowTitle();
}

void Sketchbook::setCurrentPage(Picture::canvas* document) {
    // Without this test the call would close the very canvas it is given. The old page has to be
    // saved before.
    if (document == currentCanvas) return;
    closeOpenPage();
    currentCanvas = document;
}

bool Sketchbook::openPage(const std::string& pageName) {
    if (!IsPageName(pageName)) return false;
    forgetClosedPage();
    if (currentCanvas != nullptr && currentPage == pageName && positionOf(pageName) < pages.size()) return true;
    saveOpenPage();
    bool created = false;
    // The next page is read or made before the old one is closed, so a failure leaves the page
    // shown, its name and the list as they were.
    Picture::canvas* document = createPage(pageName, created);
    if (document == nullptr) return false;
    setCurrentPage(document);
    setCurrentPageName(pageName);
    // A name the list lacks joins at the end, so opening a name can add a page. The navigation
    // responder and openPageAt pass only names from the list.
    if (positionOf(pageName) >= pages.size()) pages.push_back(pageName);
    makePageActive(document);
    showPageTitle(document, pageName);
    (void)saveTheBook();
    updatePageCount();
    return true;
}

// After true the current page is in the list, or the list is empty, and placeNewName can do its
// work. False means that the canvas shown is no page of the book, and callers then add nothing.
bool Sketchbook::settleCurrentPage(const char* what) {
    forgetClosedPage();
    if (positionOf(currentPage) < pages.size()) return true;
    // A damaged or edited book may name a page it does not hold: the page
    // goes beside the page shown, the one its canvas was read from or
    // written as, or with nothing shown after the last page.
    if (currentCanvas == nullptr) {
        if (!pages.empty()) setCurrentPageName(pages.back());
        return true;
    }
    const std::string shown(currentCanvas->file_name);
    if (positionOf(shown) < pages.size()) {
        setCurrentPageName(shown);
        return true;
    }
    SketchbookHost::get().tell(what, "the page shown is none of the sketchbook's pages; no page was added");
    return false;
}

void Sketchbook::placeNewName(const std::string& name, bool after) {
    // With a, b, c and b current, after gives a, b, new, c and before gives a, new, b, c. The
    // place is counted from currentPage, so this has to run before the new name becomes current.
    const size_t at = positionOf(currentPage);
    if (at < pages.size()) pages.insert(pages.begin() + long(after ? at + 1 : at), name);
    else pages.push_back(name);
}

int Sketchbook::newPage(bool after, bool skipDialog) {
    if (!isOpen() || !settleCurrentPage("New Page")) return 0;
    NewPageBookDialogData data(this);
    // Without a dialog to show (no window), the page takes the book's format
    // as with the dialog skipped.
    if (!skipDialog) {
        const int answer = SketchbookHost::get().runDialog("New Page Dialog");
        if (answer != 1 && answer != -1) {
            (void)saveTheBook();
            return 0;
        }
    }
    const SketchbookPersistentData format = data.format();
    if (format.width < 1 || format.height < 1 || format.width > kMostPageSide || format.height > kMostPageSide ||
        !(format.resolution > 0 && format.resolution <= 10000)) {
        SketchbookHost::get().tell("New Page", "a page cannot have that size");
        (void)saveTheBook();
        return 0;
    }
    saveOpenPage();
    // createPage takes the size of a blank page from persistentData, so the answers must be there
    // first. They are also what the next New Page dialog starts from.
    persistentData.copyData(format);
    const std::string name = getFreePageName();
    bool created = false;
    Picture::canvas* document = createPage(name, created);
    if (document != nullptr) {
        showAddedPage(document, name, after);
        return 1;
    }
    (void)saveTheBook();
    updatePageCount();
    return 0;
}

// setCurrentPage closes the page shown, so its strokes must be stored before this call. The list
// changes first, because placing counts from the old current page.
void Sketchbook::showAddedPage(Picture::canvas* document, const std::string& name, bool after) {
    placeNewName(name, after);
    setCurrentPage(document);
    setCurrentPageName(name);
    makePageActive(document);
    showPageTitle(document, name);
    (void)saveTheBook();
    updatePageCount();
}

// On true the document belongs to the book; on false the caller still owns it, which is why
// importPage disposes of it then.
bool Sketchbook::insertPage(Picture::canvas* document) {
    if (!settleCurrentPage("Page Import Error")) return false;
    saveOpenPage();
    if (document == nullptr || !isOpen()) return false;
    const std::string name = getFreePageName();
    (void)savePage(document, name, true);
    showAddedPage(document, name, true);
    return true;
}

void Sketchbook::duplicatePage(Picture::canvas* document) {
    forgetClosedPage();
    if (document != nullptr && document != currentCanvas) {
        // The caller's pointer may be of a canvas closed meanwhile, so it is looked up among the
        // open ones before it is used.
        const std::vector<Picture::canvas*>& open = Document::open_documents();
        if (std::find(open.begin(), open.end(), document) == open.end()) return;
    }
    if (document == nullptr || !isOpen() || !settleCurrentPage("Duplicate Page")) return;
    (void)savePage(document, "", true);
    Picture::canvas* copy = document->duplicate();
    if (copy == nullptr) return;
    const std::string name = getFreePageName();
    (void)savePage(copy, name, true);
    showAddedPage(copy, name, true);
}

void Sketchbook::removeCurrentPage(bool confirm) {
    forgetClosedPage();
    if (pages.size() <= 1) return;
    const size_t at = positionOf(currentPage);
    if (at >= pages.size()) return;
    if (confirm && !SketchbookHost::get().confirmRemovePage()) return;
    const std::string removed = currentPage;
    // The next page takes over, or the one before when the last goes: of a, b, c, removing b shows
    // c and removing c shows b.
    const std::string neighbour = at + 1 == pages.size() ? pages[at - 1] : pages[at + 1];
    // The page that goes is not written again.
    if (currentCanvas != nullptr) currentCanvas->changes.setSilently(false);
    // The neighbour opens before anything is deleted, and the list changes last: a failure at
    // either step leaves the page in the list.
    if (!openPage(neighbour)) return;
    if (!deletePage(removed)) return;
    pages.erase(pages.begin() + long(positionOf(removed)));
    // The neighbour got its title while the removed page still counted; what was page 3 may now be
    // page 2.
    if (currentCanvas != nullptr) showPageTitle(currentCanvas, currentPage);
    (void)saveTheBook();
    updatePageCount();
}

void Sketchbook::navigatePage(bool forward) {
    saveOpenPage();
    const size_t at = positionOf(currentPage);
    if (at < pages.size()) {
        if (forward) {
            // Past the last page, or before the first, navigation offers a new page on that side.
            if (at + 1 == pages.size()) (void)newPage(true, false);
            else (void)openPage(pages[at + 1]);
        } else {
            if (at == 0) (void)newPage(false, false);
            else (void)openPage(pages[at - 1]);
        }
    }
    (void)saveTheBook();
}

bool Sketchbook::openPageAt(size_t index) {
    return index < pages.size() && openPage(pages[index]);
}

// ---- import and export ----

bool Sketchbook::importPage(const std::string* path) {
    const std::string chosen = path ? *path : SketchbookHost::get().chooseImageToImport();
    if (chosen.empty()) {
        saveOpenPage();
        return false;
    }
    if (pages.empty() || !isOpen()) {
        // There is no open book with pages to take the picture. The path waits for
        // delayImportPages, and true means accepted, not yet imported.
        pendingImports.push_back(chosen);
        return true;
    }
    std::string why;
    Picture::canvas* document = Palettes::ReadPictureCanvas(chosen, why);
    if (document == nullptr) {
        SketchbookHost::get().tell("Page Import Error", why);
        return false;
    }
    if (insertPage(document)) return true;
    FileIO::dispose_document(document);
    return false;
}

void Sketchbook::delayImportPages() {
    std::vector<std::string> queued;
    // The queue is emptied first, because importPage may add to it again while the loop below
    // runs. Each import becomes the current page and the next goes behind it, so a queue of p and
    // q after page a gives a, p, q.
    queued.swap(pendingImports);
    if (queued.empty()) return;
    if (pages.empty() || !isOpen()) {
        SketchbookHost::get().tell("Page Import Error",
                                   std::to_string(queued.size()) + " pictures were not imported: no sketchbook is open");
        return;
    }
    for (const std::string& path : queued) (void)importPage(&path);
}

bool Sketchbook::exportPage(const std::string* path) {
    forgetClosedPage();
    Picture::canvas* document = currentCanvas;
    if (document == nullptr) return false;
    // The suggested name is the page's title with an ending, such as "Sketches - 3.png"; the
    // ending of the name chosen decides the format. The canvas in memory is exported, so strokes
    // not yet saved are included.
    const std::string chosen =
        path ? *path : SketchbookHost::get().chooseExportPath(getReadableString(currentPage) + ".png");
    if (chosen.empty()) return false;
    const Formats::FileType type = exportTypeOf(chosen);
    std::string why;
    bool written = false;
    if (type == Formats::FileType::None) why = "its name has no ending of a picture format this program writes";
    else if (type == Formats::FileType::Native) written = writeNativeExport(document, chosen, why);
    else written = writePictureExport(document, chosen, type, why);
    if (!written) SketchbookHost::get().tell("Page Export Error", "the page cannot be exported as " + chosen + ": " + why);
    return written;
}

} // namespace Zantiq::Orvella::Sketchbook
