#include "document/edit_commands.h"

#include "databinding/typed_data_source.h"
#include "document/doc_window.h"
#include "document/document_host.h"
#include "document/edit_area.h"

namespace Zantiq::Orvella::Document {

namespace {

short gSelectionMode = 2;
short gWandSelectionMode = 2;

// Brings the current window in line with the single-document view.
class SingleDocumentViewListener : public DataBinding::IDataListener {
public:
    void onSourceChanged(const DataBinding::IDataSource*) override {
        EditArea* area = EditArea::GetCurrent();
        DocWindow* window = area ? area->getWindow() : nullptr;
        if (window == nullptr) return;
        window->OnActivate(true);
        const bool single = single_document_view_source().getValue();
        if (single == window->isFullScreenMode()) return;
        area->setVisible(false);
        if (single)
            window->window_into_full_screen(false);
        else
            window->window_out_of_full_screen(false);
        area->setVisible(true);
    }
};

} // namespace

short GetSelectionMode() { return gSelectionMode; }

void SetSelectionMode(short mode) {
    gSelectionMode = mode;
    DocumentHost::get().dispatcherValue(kSelectionModeDispatcher, mode);
}

short GetWandSelectionMode() { return gWandSelectionMode; }
void SetWandSelectionMode(short mode) { gWandSelectionMode = mode; }

DataBinding::DataSource<bool>& single_document_view_source() {
    static SingleDocumentViewListener listener;
    static DataBinding::DataSource<bool>* source = [] {
        auto* s = new DataBinding::DataSource<bool>("in-single-document-view", false, false);
        s->registerForChangeNotifications(&listener, false);
        return s;
    }();
    return *source;
}

void toggle_sinle_document_view() {
    DataBinding::DataSource<bool>& s = single_document_view_source();
    s.setValue(!s.getValue(), nullptr);
}

} // namespace Zantiq::Orvella::Document
