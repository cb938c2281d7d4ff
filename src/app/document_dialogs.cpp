#include "app/document_dialogs.h"
#include "app/shell_parts.h"

#include "app/application_defaults.h"
#include "app/feature.h"
#include "app/framework_dialogs.h"
#include "app/headless_documents.h"
#include "app/missing_services.h"
#include "canvasedit/flip_operations.h"
#include "document/guide_options_dialog.h"
#include "document/new_document_dialog.h"
#include "layers/vector_layers.h"
#include "picture/ui_neighbour.h"
#include "plugins/host/plugin_commit.h"
#include "platform/strings/string_conversions.h"
#include "resources/alerts.h"
#include "script/playback.h"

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

class PictureDialogs : public Picture::IUserInterface {
public:
    bool run_dialog(const std::string& name) override { return run_modal(name) == 1; }
    bool feature_enabled(const std::string& name) override { return Feature::Enabled(name); }
    int run_modal(const std::string& name) override { return RunFrameworkDialogOr(utf8_to_w(name), kNoDialog); }
};

// The New dialog starts from the current paper colour, the size of the
// document the program starts with and the application default resolution
// (the shipped defaults give the start-up document's).
class ProgramNewDocumentSources : public Document::INewDocumentSources {
public:
    unsigned int currentPaperColor() override { return NewPicturePaperColor() & 0x00FFFFFFu; }
    std::optional<std::pair<float, float>> defaultSize() override {
        return std::pair<float, float>{float(kNewDocumentWidth), float(kNewDocumentHeight)};
    }
    std::optional<float> defaultResolution() override {
        const ApplicationDefaults* defaults = ApplicationDefaults::Instance();
        if (defaults == nullptr || defaults->Find(kResolutionDefault) == nullptr) return std::nullopt;
        return defaults->ValueForKey_Internal<float>(kResolutionDefault, 0.0f);
    }

private:
    static constexpr const char* kResolutionDefault = "Dialog-FileNew-Resolution-Default";
};

// Fills and Express in Image on a layer that is not plain pixels ask first
// whether to turn it into an image layer, while a person works in the
// windows; a played script, or nobody to ask, goes on as it asked, and so
// does everything once the commit question's "don't show again" is ticked.
class CommitQuestion : public Layers::ICommitConfirmation {
public:
    bool confirm_commit(Picture::cruiser* item) override {
        if (!Registered<IDocumentWindowOpener>::get().attended() ||
            script_playback().global_pbs != nullptr || Plugins::Host::commit_question_skipped())
            return true;
        return CanvasEdit::ask_to_commit(item, L"LayerCommit", L"CommitQuestion",
                                         L"The ^0 is turned into an image layer first. Commit it?");
    }
};

} // namespace

void install_document_dialogs() {
    DocumentDialogs& documents = TheShellParts().held<DocumentDialogs>();
    PictureDialogs& pictures = TheShellParts().held<PictureDialogs>();
    ProgramNewDocumentSources& newDocuments = TheShellParts().held<ProgramNewDocumentSources>();
    Layers::CommitConfirmation::set(&TheShellParts().held<CommitQuestion>());
    Document::DocumentDialogs::set(&documents);
    Registered<Picture::IUserInterface>::set(&pictures);
    Document::NewDocumentSources::set(&newDocuments);
    Document::install_new_document_formatters(true);
}

bool AskNewDocument(NewDocumentSettings& settings) {
    Document::NewDocumentAnswers answers;
    if (!Document::new_picture_size(answers)) return false;
    settings.width = answers.width;
    settings.height = answers.height;
    settings.resolution = answers.resolution;
    settings.sizeUnit = answers.dimUnit;
    settings.resolutionUnit = answers.resUnit;
    settings.paper = answers.paperColor & 0x00FFFFFFu;
    settings.name = w_to_utf8(answers.name);
    return true;
}

} // namespace Zantiq::Orvella::App
