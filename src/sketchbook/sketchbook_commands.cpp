/*
 * Joins the open sketchbook to the program's menus and to its scripts. A menu command asks the
 * user through the host where it needs a path, acts on the process-wide book, and then records a
 * script line that repeats the action. On playback a handler reads that line through its
 * descriptor and calls a replay function, which goes to the book directly and does not pass
 * through the recording helpers. Path lines carry one encoded path; the others are a bare header.
 * AttachSketchbookCommands has to run before the menus or scripts can reach these functions.
 */
#include "sketchbook/sketchbook_commands.h"

#include "commands/command_table.h"
#include "commands/menu_update_rules.h"
#include "databinding/palette_command_services.h"
#include "fileio/dialog_locations.h"
#include "picture/canvas.h"
#include "script/builtin_vocabulary.h"
#include "script/replay_paths.h"
#include "script/session.h"
#include "script/session_channel.h"
#include "script/token_descriptor.h"
#include "sketchbook/book_places.h"
#include "sketchbook/brush_drawer.h"
#include "sketchbook/sketchbook.h"

#include <cctype>
#include <filesystem>

namespace {

using namespace Zantiq::Orvella;
using namespace Zantiq::Orvella::Sketchbook;
using Zantiq::Orvella::Sketchbook::Sketchbook; // the class, not the namespace of the same name
using Use = Script::ReplayPathPolicy::Use;

// Typed as short constants so that they can serve both as template arguments of bookBareHandler
// and as the token in the path descriptors.
enum : short {
    kBookOpenToken = kSketchbookOpenScriptLine.token,
    kBookNewPageToken = kSketchbookNewPageScriptLine.token,
    kBookDuplicatePageToken = kSketchbookDuplicatePageScriptLine.token,
    kBookRemovePageToken = kSketchbookRemovePageScriptLine.token,
    kBookNextPageToken = kSketchbookNextPageScriptLine.token,
    kBookPreviousPageToken = kSketchbookPreviousPageScriptLine.token,
    kBookImportToken = kSketchbookImportScriptLine.token,
    kBookExportToken = kSketchbookExportScriptLine.token,
    kBookSaveToken = kSketchbookSaveScriptLine.token,
    kBookSaveAsToken = kSketchbookSaveAsScriptLine.token,
};

// ---- script lines ----

// A line of one path: the path as a script stores it fills the token.
struct BookPathLine {
    // At most 255 bytes: the descriptor refuses a longer one and recordBookPath does not write it.
    std::string encoded;
};

// Builds the descriptor shared by the four path lines, which differ just in token and keyword. The
// single field is bound to BookPathLine::encoded, so the same description serves for writing a
// line and for reading it back.
Script::TokenDescriptor<BookPathLine> bookPathLine(short token, const char* keyword) {
    Script::TokenField<BookPathLine> path{"", &BookPathLine::encoded, {0, 255}, Script::kAnyValue, "%d",
                                          Script::PascalString(93)};
    // A length outside 0 to 255 is refused; a path cut short would name a different file.
    path.refuses_outside = true;
    Script::TokenDescriptor<BookPathLine> d{token, keyword, {path}};
    d.values_fill = true;
    return d;
}
// These descriptors stay at namespace scope because bookPathHandler takes them by reference as
// template arguments, which needs objects with static storage.
const Script::TokenDescriptor<BookPathLine> kBookOpenLine = bookPathLine(kBookOpenToken, "sketchbook_open");
const Script::TokenDescriptor<BookPathLine> kBookImportLine = bookPathLine(kBookImportToken, "sketchbook_import");
const Script::TokenDescriptor<BookPathLine> kBookExportLine = bookPathLine(kBookExportToken, "sketchbook_export");
const Script::TokenDescriptor<BookPathLine> kBookSaveAsLine = bookPathLine(kBookSaveAsToken, "sketchbook_save_as");

// While broadcasting is suspended nothing is recorded, though the command itself still takes
// effect.
bool recordingBook() { return !script_sessions().broadcasting_suspended; }

// Called after the action has succeeded, so leaving early loses the script line and not the work.
// The limit applies to the encoded form, which may differ in length from the path: 255 bytes are
// recorded, 256 are not.
void recordBookPath(const Script::TokenDescriptor<BookPathLine>& line, const std::string& path) {
    if (!recordingBook()) return;
    const std::string encoded = pathname_to_script_encoded_path(path);
    if (encoded.size() > 255) return;
    Script::PutToken(line, nullptr, BookPathLine{encoded});
}

// Sends a line without values: the eight header bytes are the whole of it.
void recordBookBare(short token) {
    if (!recordingBook()) return;
    const token_header h{uint16_t(token), 0, 8};
    token_put_broadcast(nullptr, reinterpret_cast<const char*>(&h), 8, 6);
}

bool bookIsOpen() { return Sketchbook::getInstance().isOpen(); }

// A Save Sketchbook As path that asks for the pages as a PDF file.
bool IsPdfPath(const std::string& path) {
    // Just the last ending counts, in any case: "Plan.PDF" is a PDF path, "plan.pdf.sketchpad" is
    // not. The cast to unsigned char is needed because tolower is undefined for negative values,
    // which bytes of UTF-8 names can be.
    std::string ending = std::filesystem::path(path).extension().string();
    for (char& c : ending) c = char(std::tolower(static_cast<unsigned char>(c)));
    return ending == ".pdf";
}

// An existing book is read; a missing one is written.
bool replayBookOpen(const BookPathLine& l) {
    // This decoded path serves only to choose between reading and writing. The path that is opened
    // or created comes from replayed_script_path, and an empty one ends the line.
    const std::string decoded = script_encoded_path_to_pathname(l.encoded);
    std::error_code ec;
    // With the error code, exists does not throw; a path that cannot be examined counts as missing
    // and is asked for as a write.
    const Use use = std::filesystem::exists(decoded, ec) ? Use::Read : Use::Write;
    const std::string path = replayed_script_path(l.encoded, use);
    if (path.empty()) return false;
    Sketchbook& book = Sketchbook::getInstance();
    if (Sketchbook::validateBookPath(path)) return Sketchbook::openBook(path);
    // Reached when the path is no valid book. A file already there is refused, so the creation
    // below goes ahead only where nothing was found.
    if (std::filesystem::exists(path, ec)) {
        SketchbookHost::get().tell("Sketchpad Not Found", path + " is no sketchbook file");
        return false;
    }
    // "/art/Ideas.sketchpad" becomes folder "/art/" and name "Ideas". The stem drops the ending,
    // and the folder gets its closing slash here because parent_path leaves it off.
    NewBookChoice choice;
    choice.folder = std::filesystem::path(path).parent_path().string() + "/";
    choice.name = std::filesystem::path(path).stem().string();
    // A new book takes the page format of the book open at that moment, so the same script can
    // give different page sizes depending on what was open before it.
    choice.format = book.isOpen() ? book.persistentData : DefaultPageFormat();
    std::string error;
    if (!book.createBook(choice, error)) {
        SketchbookHost::get().tell("Sketchpad Location Is Not Valid", error);
        return false;
    }
    return true;
}

// Handing over a path, not null, keeps the book from asking the user during playback. No open book
// is demanded here, as importPage queues pictures while the book has no pages.
bool replayBookImport(const BookPathLine& l) {
    const std::string path = replayed_script_path(l.encoded, Use::Read);
    return !path.empty() && Sketchbook::getInstance().importPage(&path);
}

bool replayBookExport(const BookPathLine& l) {
    const std::string path = replayed_script_path(l.encoded, Use::Write);
    return !path.empty() && Sketchbook::getInstance().exportPage(&path);
}

// The ending chooses the action: a PDF is an export of all pages, whereas saveAs makes the book go
// on with the copy, so later lines of the script then act on that copy.
bool replayBookSaveAs(const BookPathLine& l) {
    const std::string path = replayed_script_path(l.encoded, Use::Write);
    if (path.empty() || !bookIsOpen()) return false;
    if (IsPdfPath(path)) return Sketchbook::getInstance().saveAsPDF(path);
    std::string error;
    if (Sketchbook::getInstance().saveAs(path, error)) return true;
    SketchbookHost::get().tell("Read-only Sketchbook", error);
    return false;
}

// The page lines need an open book: without one the line is said and the
// script stops.
bool needBook(const char* keyword) {
    if (bookIsOpen()) return true;
    SketchbookHost::get().tell("Sketchpad Not Found", std::string(keyword) + ": no sketchbook is open");
    return false;
}

// Adds the page after the current one with the dialog skipped; any result but 1 makes the line
// fail.
bool replayNewPage() { return needBook("sketchbook_new_page") && Sketchbook::getInstance().newPage(true, true) == 1; }
// duplicatePage returns nothing, so the result tells just that a book was open. The next and
// previous page lines work the same way.
bool replayDuplicatePage() {
    if (!needBook("sketchbook_duplicate_page")) return false;
    Sketchbook& book = Sketchbook::getInstance();
    book.duplicatePage(book.currentCanvas);
    return true;
}
bool replayRemovePage() {
    if (!needBook("sketchbook_remove_page")) return false;
    // False means no confirmation, so playback does not wait for an answer; the menu command
    // passes true.
    Sketchbook::getInstance().removeCurrentPage(false);
    return true;
}
bool replayNextPage() {
    if (!needBook("sketchbook_next_page")) return false;
    Sketchbook::getInstance().navigatePage(true);
    return true;
}
bool replayPreviousPage() {
    if (!needBook("sketchbook_previous_page")) return false;
    Sketchbook::getInstance().navigatePage(false);
    return true;
}
bool replayBookSave() { return needBook("sketchbook_save") && Sketchbook::saveBook(true); }

// Line and replay function are template arguments, so each pair becomes a plain function of its
// own whose address can be attached as a handler.
template <const Script::TokenDescriptor<BookPathLine>& Line, bool (*Replay)(const BookPathLine&)>
bool bookPathHandler(short request, session_channel* c, token_header* h, char** text, bool alternate) {
    return Script::HandleToken(Line, Replay, request, c, h, text, alternate);
}

template <short Token, bool (*Replay)()>
bool bookBareHandler(short request, session_channel* c, token_header* h, char** text, bool) {
    // Built once for each token, on the first request, and kept. The keyword comes from the
    // script's own name table, with an empty one standing in when the token has no name there.
    static const Script::TokenDescriptor<Script::NoValues> line = [] {
        const char* keyword = script_token_name(Token, false);
        return Script::BareLine(Token, keyword ? keyword : "");
    }();
    return Script::HandleBareToken(line, Replay, request, c, h, text);
}

// ---- menu commands ----

bool BookOpenUpdate(CMDUpdateParams& p) { return CMDGenericUpdate(p) && bookIsOpen(); }
// Remove also needs a second page, since a book keeps at least one: with one page the item is off,
// with two it is on.
bool BookPageRemoveUpdate(CMDUpdateParams& p) {
    return CMDGenericUpdate(p) && bookIsOpen() && Sketchbook::getInstance().isAllowedToRemoveCurrentPage();
}

// The comparison is with the whole masked value: Shift alone gives 0x0200 and skips the dialog,
// Shift with Option gives 0x0A00 and shows it. Bits outside the mask, such as 0x0400, make no
// difference.
void CMDNewPage(const CMDParams&) {
    // Shift alone (of Command, Shift, Option and Control) adds the page in
    // the book's format without asking.
    const bool skipDialog =
        (Zantiq::Orvella::DataBinding::CommandServices()->getCurrentKeyModifiers() & 0x1B00) == 0x0200;
    if (bookIsOpen() && Sketchbook::getInstance().newPage(true, skipDialog) == 1) recordBookBare(kBookNewPageToken);
}
void CMDPageDuplicate(const CMDParams&) {
    if (!bookIsOpen()) return;
    Sketchbook& book = Sketchbook::getInstance();
    book.duplicatePage(book.currentCanvas);
    recordBookBare(kBookDuplicatePageToken);
}
// The user may decline, and removeCurrentPage returns nothing, so the page count decides: from 3
// to 2 the line is recorded, from 3 to 3 it is not.
void CMDPageRemove(const CMDParams&) {
    if (!bookIsOpen()) return;
    Sketchbook& book = Sketchbook::getInstance();
    const size_t before = book.pages.size();
    book.removeCurrentPage(true);
    if (book.pages.size() < before) recordBookBare(kBookRemovePageToken);
}
void CMDNextPage(const CMDParams&) {
    if (!bookIsOpen()) return;
    Sketchbook::getInstance().navigatePage(true);
    recordBookBare(kBookNextPageToken);
}
void CMDPrevPage(const CMDParams&) {
    if (!bookIsOpen()) return;
    Sketchbook::getInstance().navigatePage(false);
    recordBookBare(kBookPreviousPageToken);
}
// The path is asked for here, not inside importPage, because it is needed afterwards for the
// script line.
void CMDPageImport(const CMDParams&) {
    Sketchbook& book = Sketchbook::getInstance();
    const std::string path = SketchbookHost::get().chooseImageToImport();
    if (path.empty()) return;
    if (book.importPage(&path)) recordBookPath(kBookImportLine, path);
}
void CMDPageExport(const CMDParams&) {
    Sketchbook& book = Sketchbook::getInstance();
    // Checked before the dialog opens, so the user is not asked for a path when no page is shown.
    if (book.currentCanvas == nullptr) return;
    // The ".png" is just the proposed name; the ending the user settles on decides the format.
    const std::string path = SketchbookHost::get().chooseExportPath(book.getReadableString(book.currentPage) + ".png");
    if (!path.empty() && book.exportPage(&path)) recordBookPath(kBookExportLine, path);
}
// Saves first, so that the browser, which is given the book's location and page names, finds the
// open page as it now stands.
void CMDImageBrowser(const CMDParams&) {
    ISketchbookHost& host = SketchbookHost::get();
    if (!host.hasImageBrowser() || !bookIsOpen()) return;
    Sketchbook& book = Sketchbook::getInstance();
    (void)Sketchbook::saveBook(true);
    std::vector<std::string> names;
    for (size_t i = 0; i < book.pages.size(); ++i) names.push_back(book.getPageByIndex(i));
    host.showImageBrowser(book.getBookURL(), names);
}
// There is no separate line for a new book. Replaying the open line creates the book when its file
// is missing and opens it when it exists.
void CMDNewSketchbook(const CMDParams&) {
    if (Sketchbook::newBook()) recordBookPath(kBookOpenLine, Sketchbook::getInstance().getBookURL());
}
// The menu wants a function without a result; the commands behind these three return one for other
// callers.
void CMDOpenSketchbook(const CMDParams&) { (void)OpenSketchbookCommand(); }
void CMDSaveSketchbook(const CMDParams&) { (void)SaveSketchbookCommand(); }
void CMDSaveSketchbookAs(const CMDParams&) { (void)SaveSketchbookAsCommand(); }

} // namespace

namespace Zantiq::Orvella::Sketchbook {

// The remembered folder of a book panel, and the folder of a chosen path
// stored back into it.
static std::string rememberedBookFolder(FileIO::DialogLocation kind) {
    // An empty folder stays empty, so that "nothing remembered" does not turn into the root folder
    // "/".
    std::string folder = TKvoStringUTF8(FileIO::FileLocation(kind)->get()).GetUTF8();
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}
static void rememberBookFolder(FileIO::DialogLocation kind, const std::string& chosen) {
    TKvoStringUTF8 folder;
    folder.FromUTF8((std::filesystem::path(chosen).parent_path().string() + "/").c_str());
    FileIO::FileLocation(kind)->set(std::wstring(folder));
}

bool OpenSketchbookCommand() {
    const std::string path = SketchbookHost::get().chooseBookToOpen(rememberedBookFolder(FileIO::DialogLocation::SketchbookOpen));
    if (path.empty()) return false;
    // The folder is remembered as soon as a file is chosen, even if opening it then fails; the
    // script line waits for success.
    rememberBookFolder(FileIO::DialogLocation::SketchbookOpen, path);
    if (!Sketchbook::openBook(path)) return false;
    recordBookPath(kBookOpenLine, path);
    return true;
}

// Does nothing without an open book, and records the line just when the book was written.
bool SaveSketchbookCommand() {
    if (!bookIsOpen()) return false;
    if (!Sketchbook::saveBook(true)) return false;
    recordBookBare(kBookSaveToken);
    return true;
}

bool SaveSketchbookAsCommand() {
    Sketchbook& book = Sketchbook::getInstance();
    if (!book.isOpen()) return false;
    const std::string path = SketchbookHost::get().chooseBookToSave(
        rememberedBookFolder(FileIO::DialogLocation::SketchbookSaveAs), book.getSketchbookFileName());
    if (path.empty()) return false;
    rememberBookFolder(FileIO::DialogLocation::SketchbookSaveAs, path);
    // The PDF is recorded under the chosen path, because the book itself does not move there.
    if (IsPdfPath(path)) {
        if (!book.saveAsPDF(path)) return false;
        recordBookPath(kBookSaveAsLine, path);
        return true;
    }
    std::string error;
    if (!book.saveAs(path, error)) {
        SketchbookHost::get().tell("Read-only Sketchbook", error);
        return false;
    }
    // After saveAs the book goes on with the copy, so its own location is read now and recorded;
    // read before the call, it would name the old book.
    recordBookPath(kBookSaveAsLine, book.getBookURL());
    return true;
}

// The two sources register themselves on first use, so calling them here for that effect alone
// makes them available before a menu item or book needs them.
void AttachSketchbookCommands() {
    (void)MoreThanOnePageSource();
    (void)SketchbookThumbnailsSource();
    attach_command("MenuPage|New_Page", &CMDNewPage, &BookOpenUpdate);
    attach_command("MenuPage|Duplicate", &CMDPageDuplicate, &BookOpenUpdate);
    attach_command("MenuPage|Remove", &CMDPageRemove, &BookPageRemoveUpdate);
    attach_command("MenuPage|Import", &CMDPageImport, &BookOpenUpdate);
    attach_command("MenuPage|Export", &CMDPageExport, &BookOpenUpdate);
    attach_command("MenuWindow|Next_Canvas", &CMDNextPage, &BookOpenUpdate);
    attach_command("MenuWindow|Previous_Canvas", &CMDPrevPage, &BookOpenUpdate);
    // New and Open use the general rule alone, as they must work with no book open; the other
    // sketchbook items here also require one.
    attach_command("MenuFile|NewSketchbook", &CMDNewSketchbook, &CMDGenericUpdate);
    attach_command("MenuFile|OpenSketchbook", &CMDOpenSketchbook, &CMDGenericUpdate);
    attach_command("MenuFile|SaveSketchbook", &CMDSaveSketchbook, &BookOpenUpdate);
    attach_command("MenuFile|SaveSketchbookAs", &CMDSaveSketchbookAs, &BookOpenUpdate);
    attach_command("MenuWindow|ImageBrowser", &CMDImageBrowser, &BookOpenUpdate);
    AttachBrushDrawerCommands();

    // Each handler pairs a line with its replay function; a path line's descriptor must be the one
    // its menu command records with, or the two would disagree on the format.
    attach_script_handler("proc_sketchbook_open", &bookPathHandler<kBookOpenLine, &replayBookOpen>);
    attach_script_handler("proc_sketchbook_import", &bookPathHandler<kBookImportLine, &replayBookImport>);
    attach_script_handler("proc_sketchbook_export", &bookPathHandler<kBookExportLine, &replayBookExport>);
    attach_script_handler("proc_sketchbook_save_as", &bookPathHandler<kBookSaveAsLine, &replayBookSaveAs>);
    attach_script_handler("proc_sketchbook_new_page", &bookBareHandler<kBookNewPageToken, &replayNewPage>);
    attach_script_handler("proc_sketchbook_duplicate_page",
                          &bookBareHandler<kBookDuplicatePageToken, &replayDuplicatePage>);
    attach_script_handler("proc_sketchbook_remove_page", &bookBareHandler<kBookRemovePageToken, &replayRemovePage>);
    attach_script_handler("proc_sketchbook_next_page", &bookBareHandler<kBookNextPageToken, &replayNextPage>);
    attach_script_handler("proc_sketchbook_previous_page",
                          &bookBareHandler<kBookPreviousPageToken, &replayPreviousPage>);
    attach_script_handler("proc_sketchbook_save", &bookBareHandler<kBookSaveToken, &replayBookSave>);
}

} // namespace Zantiq::Orvella::Sketchbook
