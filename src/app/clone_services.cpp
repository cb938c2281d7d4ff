#include "app/clone_services.h"

#include "app/file_commands.h"
#include "autopaint/clone_documents.h"
#include "autopaint/clone_points.h"
#include "palettes/clone_source_cloning.h"

namespace Zantiq::Orvella::App {
namespace {

// The clone-source panel's clone type, tracing-paper question and cloning
// from another document.
class PanelCloning final : public Palettes::ICloneSourceCloning {
public:
    void set_clone_type(int type, bool quiet, bool force) override { AutoPaint::set_clone_type(type, quiet, force); }
    bool can_use_tracing_paper(canvas* c) override { return AutoPaint::can_use_tracing_paper(c); }
    void CloneUsingCanvas(canvas* source) override { AutoPaint::CloneUsingCanvas(source, nullptr); }
};

// A clone's file opens as File > Open opens it (the open panel without a path).
class ShellCloneDocuments final : public AutoPaint::ICloneDocumentShell {
public:
    bool open_document(const std::string* path) override {
        return path ? TheFileCommands().openPath(*path) : TheFileCommands().open();
    }
};

} // namespace

void InstallCloneServices() {
    static PanelCloning panel;
    static ShellCloneDocuments documents;
    Palettes::CloneSourceCloning::set(&panel);
    AutoPaint::CloneDocumentShell::set(&documents);
}

} // namespace Zantiq::Orvella::App
