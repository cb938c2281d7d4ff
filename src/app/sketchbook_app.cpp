#include "app/sketchbook_app.h"

#include "app/feature.h"
#include "app/file_commands.h"
#include "app/missing_services.h"
#include "commands/palette_dispatch.h"
#include "palettes/brush_context_bar.h"
#include "sketchbook/brush_drawer.h"
#include "sketchbook/sketchbook.h"
#include "sketchbook/sketchbook_commands.h"

namespace Zantiq::Orvella::App {
namespace {

using Zezezuzi::Sketchbook;

class SketchbookShutdown : public IShutdownSteps {
public:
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
    void SetSketchPadBrush(int number) override { (void)Zezezuzi::SetSketchPadBrush(number); }
    void UpdateBrushContextUI() override { Zantiq::Orvella::UpdateBrushContextUI(); }
};

// Without a window of its own the book uses the shell's panels and reports.
class ShellSketchbookHost : public Zezezuzi::ISketchbookHost {
public:
    void tell(const std::string& key, const std::string& text) override { FilePanels::get().tell(key + ": " + text); }
    std::string chooseBookToOpen(const std::string& folder) override {
        return FilePanels::get().chooseFileToOpen(folder);
    }
    std::string chooseBookToSave(const std::string& suggested) override {
        return FilePanels::get().chooseFileToSave(suggested);
    }
};

} // namespace

void InstallSketchbook() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    static SketchbookShutdown shutdown;
    static SketchbookEventTargets targets;
    static SketchbookPalettes palettes;
    static ShellSketchbookHost host;
    if (!Registered<IShutdownSteps>::isRegistered()) Registered<IShutdownSteps>::set(&shutdown);
    if (!Registered<IEventTargets>::isRegistered()) Registered<IEventTargets>::set(&targets);
    if (!Registered<Commands::IPaletteNeighbours>::isRegistered()) Registered<Commands::IPaletteNeighbours>::set(&palettes);
    if (!Zezezuzi::SketchbookHost::isRegistered()) Zezezuzi::SketchbookHost::set(&host);
    Zezezuzi::AttachSketchbookCommands();
}

std::string StartSketchbookMode() {
    InstallSketchbook();
    Feature::Enable("Sketchbook");
    if (!Sketchbook::initInstance(1)) return "no sketchbook could be opened";
    return {};
}

} // namespace Zantiq::Orvella::App
