/*
 * Connects the sketchbook to the shell and opens it, either during start-up or later on request.
 * Both ways go through InstallSketchbook, which registers the small forwarding objects below, and
 * then through Sketchbook::initInstance with the stored launch choice. The objects sit together in
 * one SketchbookParts of the shell's parts, so the registered pointers stay valid while the
 * process runs. StartSketchbookMode also clears away the untouched documents that were open before
 * the book.
 */
#include "app/sketchbook_app.h"
#include "app/shell_parts.h"

#include "app/feature.h"
#include "app/file_commands.h"
#include "app/missing_services.h"
#include "commands/palette_dispatch.h"
#include "databinding/data_source.h"
#include "document/doc_window.h"
#include "document/documents.h"
#include "palettes/brush_context_bar.h"
#include "picture/canvas.h"
#include "prefs/prefs_dialog.h"
#include "sketchbook/brush_drawer.h"
#include "sketchbook/sketchbook.h"
#include "sketchbook/sketchbook_commands.h"

#include <algorithm>

namespace Zantiq::Orvella::App {
namespace {

using Sketchbook::Sketchbook;

// Without an open book both steps do nothing, finalize included. The result of the save is
// dropped, so finalize follows even when saving failed.
class SketchbookShutdown : public IShutdownSteps {
public:
    void saveSketchbook() override {
        if (Sketchbook::getInstance().isOpen()) (void)Sketchbook::saveBook(false);
    }
    void saveAndFinalizeSketchbook() override {
        Sketchbook& book = Sketchbook::getInstance();
        if (!book.isOpen()) return;
        (void)Sketchbook::saveBook(false);
        book.finalize();
    }
};

class SketchbookEventTargets : public IEventTargets {
public:
    void saveSketchbook() override {
        if (Sketchbook::getInstance().isOpen()) (void)Sketchbook::saveBook(true);
    }
};

class SketchbookPalettes : public Commands::IPaletteNeighbours {
public:
    void SetSketchPadBrush(int number) override { (void)Orvella::Sketchbook::SetSketchPadBrush(number); }
    void UpdateBrushContextUI() override { Zantiq::Orvella::Palettes::UpdateBrushContextUI(); }
};

// Without a window of its own the book uses the shell's panels and reports.
class ShellSketchbookHost : public Orvella::Sketchbook::ISketchbookHost {
public:
    void tell(const std::string& key, const std::string& text) override { FilePanels::get().tell(key + ": " + text); }
    std::string chooseBookToOpen(const std::string& folder) override {
        return FilePanels::get().chooseFileToOpen(folder);
    }
    std::string chooseBookToSave(const std::string& folder, const std::string& suggested) override {
        // The two texts are joined as they are, so the folder must end with "/": "/books/" and
        // "Trip" give "/books/Trip".
        return FilePanels::get().chooseFileToSave(folder + suggested);
    }
};

// What the sketchbook registers, and whether it did.
struct SketchbookParts {
    SketchbookShutdown shutdown;
    SketchbookEventTargets targets;
    SketchbookPalettes palettes;
    ShellSketchbookHost host;
    bool installed = false;
};

} // namespace

void InstallSketchbook() {
    SketchbookParts& parts = TheShellParts().held<SketchbookParts>();
    // Both ways of starting call this, and the flag keeps the commands from being attached twice.
    if (parts.installed) return;
    parts.installed = true;
    SketchbookShutdown& shutdown = parts.shutdown;
    SketchbookEventTargets& targets = parts.targets;
    SketchbookPalettes& palettes = parts.palettes;
    ShellSketchbookHost& host = parts.host;
    // Each hook is registered only where none is yet, so one set earlier by other code stays in
    // place.
    if (!Registered<IShutdownSteps>::isRegistered()) Registered<IShutdownSteps>::set(&shutdown);
    if (!Registered<IEventTargets>::isRegistered()) Registered<IEventTargets>::set(&targets);
    if (!Registered<Commands::IPaletteNeighbours>::isRegistered()) Registered<Commands::IPaletteNeighbours>::set(&palettes);
    if (!Orvella::Sketchbook::SketchbookHost::isRegistered()) Orvella::Sketchbook::SketchbookHost::set(&host);
    Orvella::Sketchbook::AttachSketchbookCommands();
}

bool StartSketchbookAtLaunch() {
    // The hooks come first, so that the host is there if opening the book has to ask for a file or
    // show a message.
    InstallSketchbook();
    return Sketchbook::initInstance(SketchbookLaunchMode());
}

void ShowSketchbookPageAfterLaunch() { Sketchbook::getInstance().reshowOpenPage(); }

// Reads the store at each call and also copies the choice into PreferencesData::mgAtLaunch, so
// code that looks at that field later sees the value the book was opened with.
short SketchbookLaunchMode() {
    // The preferences restore their choices later in the start than the
    // book opens: the stored choice is read here.
    DataBinding::DataSource<short> atLaunch("Dialog-Prefs-AtLaunch", PreferencesData::mgAtLaunch, true);
    try {
        atLaunch.initialize();
    } catch (...) {
        // An unreadable stored choice counts as none.
    }
    PreferencesData::mgAtLaunch = atLaunch.getValue();
    return PreferencesData::mgAtLaunch;
}

std::string StartSketchbookMode() {
    InstallSketchbook();
    // Taken before the book opens, so that pages the book adds are not among the documents
    // considered for closing.
    const std::vector<Picture::canvas*> before = Document::open_documents();
    Feature::Enable("Sketchbook");
    if (!Sketchbook::initInstance(SketchbookLaunchMode())) return "no sketchbook could be opened";
    // The book takes the place of documents: the untitled document the
    // program started with goes when nothing was done to it.
    Sketchbook& book = Sketchbook::getInstance();
    for (Picture::canvas* document : before) {
        // The list is fetched again on each pass because CloseFile can change it. The pointer is
        // looked up before it is followed: a document from the earlier copy may be gone by now.
        const std::vector<Picture::canvas*>& open = Document::open_documents();
        if (document == book.currentCanvas || std::find(open.begin(), open.end(), document) == open.end()) continue;
        // Only a document with no changes, no path and a window of its own is closed. An untitled
        // one with a single stroke on it stays.
        if (bool(document->changes) || !document->path_posix.IsEmpty() || document->getWindow() == nullptr) continue;
        (void)document->getWindow()->CloseFile(false);
    }
    // A page whose window was closed meanwhile is no page to show.
    book.forgetClosedPage();
    // Closing documents can leave another one active, so the book's page is made active last.
    if (book.currentCanvas != nullptr) Document::make_buffer_active(book.currentCanvas);
    // An empty text tells the caller that the book opened.
    return {};
}

} // namespace Zantiq::Orvella::App
