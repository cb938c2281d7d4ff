#include "app/document_dialogs.h"

#include "app/feature.h"
#include "app/framework_dialogs.h"
#include "document/guide_options_dialog.h"
#include "picture/ui_neighbour.h"
#include "platform/strings/string_conversions.h"
#include "resources/alerts.h"

namespace Zantiq::Orvella::App {

namespace {

// The framework's answer for a layout it cannot make is -1, as the
// interfaces' own defaults answer without a framework.
constexpr int kNoDialog = -1;

class DocumentDialogs : public Document::IDocumentDialogs {
public:
    int runModal(const std::string& layout) override { return RunFrameworkDialogOr(utf8_to_w(layout), kNoDialog); }
    // A choice of two buttons; the first (1) goes ahead.
    int cautionAlert(int list, int index) override {
        return caution_alert(short(list), short(index), TKvoStringUTF8(), 1);
    }
};

class PictureDialogs : public IUserInterface {
public:
    bool run_dialog(const std::string& name) override { return run_modal(name) == 1; }
    bool feature_enabled(const std::string& name) override { return Feature::Enabled(name); }
    int run_modal(const std::string& name) override { return RunFrameworkDialogOr(utf8_to_w(name), kNoDialog); }
};

} // namespace

void install_document_dialogs() {
    static DocumentDialogs documents;
    static PictureDialogs pictures;
    Document::DocumentDialogs::set(&documents);
    Neighbour<IUserInterface>::set(&pictures);
}

} // namespace Zantiq::Orvella::App
