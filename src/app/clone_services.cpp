#include "app/clone_services.h"
#include "app/shell_parts.h"

#include "app/file_commands.h"
#include "app/headless_documents.h"
#include "autopaint/clone_documents.h"
#include "autopaint/clone_points.h"
#include "document/documents.h"
#include "fileio/dialog_locations.h"
#include "palettes/clone_source_cloning.h"
#include "picture/canvas.h"
#include "platform/strings/string_conversions.h"

namespace Zantiq::Orvella::App {
namespace {

// The clone-source panel's clone type, tracing-paper question and cloning
// from another document.
class PanelCloning final : public Palettes::ICloneSourceCloning {
public:
    void set_clone_type(int type, bool quiet, bool force) override { AutoPaint::set_clone_type(type, quiet, force); }
    bool can_use_tracing_paper(Picture::canvas* c) override { return AutoPaint::can_use_tracing_paper(c); }
    void CloneUsingCanvas(Picture::canvas* source) override { AutoPaint::CloneUsingCanvas(source, nullptr); }
    // A picture file chosen in the open panel becomes a new embedded clone
    // source of the current document, which then clones from it.
    bool open_source_image(const std::wstring&) override {
        Picture::canvas* target = Picture::canvas::GetCanvasMainBuffer();
        if (target == nullptr) return false;
        Resources::IFileDialogLocations* location = FileIO::FileLocation(FileIO::DialogLocation::CloneSources);
        const std::string path = FilePanels::get().chooseFileToOpen(w_to_utf8(location->get()));
        if (path.empty()) return false;
        const std::size_t slash = path.find_last_of('/');
        if (slash != std::string::npos) location->set(utf8_to_w(path.substr(0, slash + 1)));
        // The file opens as a document of its own for as long as it takes
        // to copy it in; a file that is no picture is told and embeds nothing
        // (a script text is not played).
        const FileKind kind = KindOfFile(path);
        if (kind != FileKind::Picture && kind != FileKind::Document) {
            FilePanels::get().tell(path + " is not a picture, so it cannot be a clone source");
            return false;
        }
        const OpenedAs as = OpenFileByContent(path, [](const std::string& problem) { FilePanels::get().tell(problem); });
        if (as != OpenedAs::Document && as != OpenedAs::MergedPicture) return false;
        Picture::canvas* read = Picture::canvas::GetCanvasMainBuffer();
        if (read == nullptr || read == target) return false;
        const std::size_t before = target->clone_images.size();
        AutoPaint::CloneUsingCanvas(read, target);
        if (!Document::close_document(read, false))
            FilePanels::get().tell("The picture opened to become a clone source could not be closed again");
        // Going back to the document makes the panel follow it, new image and all.
        Document::goto_buffer(target);
        return target->clone_images.size() != before;
    }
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
    PanelCloning& panel = TheShellParts().held<PanelCloning>();
    ShellCloneDocuments& documents = TheShellParts().held<ShellCloneDocuments>();
    Palettes::CloneSourceCloning::set(&panel);
    AutoPaint::CloneDocumentShell::set(&documents);
}

} // namespace Zantiq::Orvella::App
