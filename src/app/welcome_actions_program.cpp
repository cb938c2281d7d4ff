// The welcome screen's links and frames in the program: the link table the
// screen registers, its queued-action record behind the actions, and each
// screen's frames written through its two web controls.
#include "app/welcome_actions.h"

#include "app/pref_records.h"
#include "app/web_control.h"
#include "app/welcome_frames.h"
#include "app/welcome_screen.h"

#include <cstring>

namespace Zantiq::Orvella::App {

namespace {

constexpr std::size_t kWelcomeTutorialPageField = 706;

// The open screen as the links see it.
class ProgramWelcomeLinkScreen final : public IWelcomeLinkScreen {
public:
    bool isOpen() override { return WelcomeScreen() != nullptr; }
    void dispose() override { dispose_welcome_screen(); }
    void queue(const std::string& url, uint8_t kind, WelcomeHandler handler) override {
        CWelcomeDialog::s_QueuedAction.set(url.c_str(), kind, CWelcomeDialog::kWelcomeBook, handler);
    }
    void setTab(int tab) override { SetWelcomeTab(tab); }
};

// One screen's frames, kept as its frame callback, reaching its pages
// through its web controls.
class WelcomeDialogFrames final : public CIFrameCallback, public IWelcomeFramePage {
public:
    explicit WelcomeDialogFrames(CWelcomeDialog& dialog)
        : mDialog(dialog), mFrames(*this, dialog.macFrameCount, dialog.onlineTimeoutSeconds) {
        targetsChanged(mFrames.targets());
    }

    WelcomeFrames& frames() { return mFrames; }
    void IFrameLoaded() override { mFrames.IFrameLoaded(); }

    bool hasControl(WelcomeSide side) override { return control(side) != nullptr; }
    void setJavascriptValue(WelcomeSide side, const std::string& name, const std::string& value) override {
        if (CWebControl* c = control(side)) (void)c->SetJavascriptValue(name, value);
    }
    void callJavascriptFunction(WelcomeSide side, const std::string& name) override {
        if (CWebControl* c = control(side)) (void)c->CallJavascriptFunction(name);
    }
    void navigate(WelcomeSide side, const std::string& path, const std::string& query) override {
        if (CWebControl* c = control(side)) (void)c->Navigate(path, query.empty() ? nullptr : &query);
    }
    std::string resourcesFolder() override {
        std::string folder;
        return CWelcomeDialog::GetHTMLPath(folder) ? folder : std::string();
    }
    bool onlineFrameAllowed(const std::string& address) override {
        return ClassifyNavigation(address, CWebControl::TrustedFolder()) == WebNavigation::Load;
    }
    std::string currentTipPage() override {
        return WelcomeTutorials::instance().page(int16_t(RecordU16(prefs, kWelcomeTutorialPageField)));
    }
    // The screen's own members say the same as the frames.
    void targetsChanged(const WelcomeFrameTargets& t) override {
        mDialog.online = t.online;
        mDialog.leftOnlineTarget = t.leftOnline;
        mDialog.leftOfflineTarget = t.leftOffline;
        mDialog.rightOnlineTarget = t.rightOnline;
        mDialog.rightOfflineTarget = t.rightOffline;
        mDialog.leftOnlineBare = t.leftBare;
        mDialog.rightOnlineBare = t.rightBare;
    }

private:
    CWebControl* control(WelcomeSide side) const {
        return side == WelcomeSide::Left ? mDialog.leftControl() : mDialog.rightControl();
    }

    CWelcomeDialog& mDialog;
    WelcomeFrames mFrames;
};

WelcomeFrames* welcomeFramesOf(CWelcomeDialog& dialog) {
    auto* frames = dynamic_cast<WelcomeDialogFrames*>(dialog.frameCallback());
    return frames != nullptr ? &frames->frames() : nullptr;
}

class ProgramWelcomeActions final : public IWelcomeActions {
public:
    std::vector<CWebControl::LinkAssociation> linkTable() override {
        std::vector<CWebControl::LinkAssociation> rows;
        for (const WelcomeLinkRow& row : WelcomeLinkRows()) {
            CWebControl::LinkAssociation association{};
            std::strncpy(association.prefix, row.prefix, sizeof association.prefix - 1);
            association.handler = row.handler;
            rows.push_back(association);
        }
        return rows;
    }
    std::unique_ptr<CIFrameCallback> makeFrameCallback(CWelcomeDialog& dialog) override {
        return std::make_unique<WelcomeDialogFrames>(dialog);
    }
    void writeLeftFrameTarget(CWelcomeDialog& dialog) override {
        if (WelcomeFrames* frames = welcomeFramesOf(dialog)) frames->WriteLeftFrameTarget();
    }
    void writeRightFrameTarget(CWelcomeDialog& dialog) override {
        if (WelcomeFrames* frames = welcomeFramesOf(dialog)) frames->WriteRightFrameTarget();
    }
    int rescanTutorials() override {
        std::string folder;
        if (!CWelcomeDialog::GetHTMLPath(folder)) folder.clear();
        return WelcomeTutorials::instance().GetTutorials(folder);
    }
    WelcomeHandler newDocumentAction() override { return WelcomeNewDocumentAction(); }
};

} // namespace

void install_welcome_actions() {
    static ProgramWelcomeLinkScreen screen;
    static ProgramWelcomeActions actions;
    WelcomeLinkScreen::set(&screen);
    WelcomeActions::set(&actions);
}

} // namespace Zantiq::Orvella::App
