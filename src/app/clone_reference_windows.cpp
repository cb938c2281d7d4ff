// The clone reference document opens as a document of its own, in a window
// of the document window list: made current, sized to its image, closed
// without a question when its owner closes or the panel turns it off, and
// its edits kept as a clone source on the user's answer.
#include "app/clone_reference_windows.h"
#include "app/shell_parts.h"

#include <string>

#include "document/doc_window.h"
#include "document/documents.h"
#include "document/edit_area.h"
#include "document/edit_commands.h"
#include "picture/canvas.h"
#include "picture/clone_reference.h"
#include "picture/clone_reference_neighbour.h"
#include "picture/document_windows_neighbour.h"
#include "resources/alerts.h"

namespace Zantiq::Orvella::App {

namespace {

class ProgramCloneReferenceWindows : public Picture::ICloneReferenceWindows {
public:
    bool make_edit_window(Picture::canvas* c, const std::string& placement, bool activate) override {
        return Document::make_edit_window(c, &placement, activate);
    }
    int window_top_structure_height() override { return Document::window_structure().top; }
    bool window_bounds(Picture::canvas* c, int& left, int& top, int& width, int& height) override {
        Document::DocWindow* window = Document::window_of(c);
        if (window == nullptr) return false;
        const Rect frame = Registered<Picture::IDocumentWindows>::get().getContentFrame(window);
        left = 0, top = 0;
        width = frame.right - frame.left;
        height = frame.bottom - frame.top;
        return true;
    }
    void resize_window(Picture::canvas* c) override {
        if (Document::DocWindow* window = Document::window_of(c)) window->resize_window();
    }
    void set_view_transform(Picture::canvas* c) override {
        if (Document::EditArea* area = c != nullptr ? c->GetEditArea() : nullptr) area->set_view_transform();
    }
    // Closed without asking, which cannot be cancelled: there is no false to pass on.
    void close_file(Picture::canvas* c) override { (void)Document::close_document(c, false); }
    void make_buffer_active(Picture::canvas* c) override { Document::make_buffer_active(c); }
    void set_single_document_view(bool on) override {
        DataBinding::DataSource<bool>& single = Document::single_document_view_source();
        if (single.getValue() != on) single.setValue(on, nullptr);
    }
    // Save keeps the edits as another clone source, Discard drops them,
    // Cancel keeps the reference open.
    int commit_dialog(const std::wstring& question, const std::wstring& hint) override {
        Resources::IAlertPresenter* presenter = Resources::AlertPresenter();
        if (presenter == nullptr) return Picture::kCloneRefCancelled;
        std::wstring text = question;
        if (!hint.empty()) text += L"\n\n" + hint;
        switch (presenter->showMessage(text, 9)) {
        case 1: return Picture::kCloneRefKeepAsNew;
        case 2: return Picture::kCloneRefDiscard;
        default: return Picture::kCloneRefCancelled;
        }
    }
};

} // namespace

void install_clone_reference_windows() {
    Registered<Picture::ICloneReferenceWindows>::set(&TheShellParts().held<ProgramCloneReferenceWindows>());
}

} // namespace Zantiq::Orvella::App
