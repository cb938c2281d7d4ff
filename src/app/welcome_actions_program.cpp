// The welcome screen's links and frames in the program: the link table the
// screen registers, its queued-action record behind the actions, and each
// screen's frames written through its two web controls.
#include "app/welcome_actions.h"
#include "app/chosen_brush_door.h"
#include "app/shell_parts.h"

#include "app/file_commands.h"
#include "app/palette_layout_files.h"
#include "app/palette_layouts.h"
#include "app/platform_services.h"
#include "app/pref_records.h"
#include "app/quit.h"
#include "app/recent_documents_host.h"
#include "app/shell_callbacks.h"
#include "app/templates.h"
#include "app/window_menus.h"
#include "autopaint/autopainting.h"
#include "commands/command_table.h"
#include "commands/help_links.h"
#include "content/content_folders.h"
#include "document/documents.h"
#include "picture/canvas.h"
#include "platform/strings/string_conversions.h"
#include "platform/strings/string_table.h"
#include "prefs/prefs_dialog_host.h"
#include "tools/tool_numbers.h"
#include "workspace/workspace_manager.h"
#include "app/web_control.h"
#include "app/welcome_frames.h"
#include "app/welcome_screen.h"

#include <cstring>

namespace PrefsDialog = Zantiq::Orvella::Prefs::PrefsDialog;

namespace Zantiq::Orvella::App {

namespace {

// A command the welcome screen runs is handed the shell's brush session.
CMDParams handed() {
    CMDParams params;
    params.brush = &brush_session();
    return params;
}

// Field of the prefs record that holds the number of the current tip page, counted from 1;
// currentTipPage() reads it on each call.
constexpr std::size_t kWelcomeTutorialPageField = 706;

TKvoStringUTF8 welcomeUtf8(const std::string& text) {
    TKvoStringUTF8 value;
    value.FromUTF8(text.c_str());
    return value;
}

// The program's side of the actions: its commands and lists.
class ProgramWelcomeTargets final : public IWelcomeActionTargets {
public:
    void newDocument() override { (void)TheFileCommands().newDocument(true); }
    void openWithPanel() override { (void)TheFileCommands().open(); }
    bool openPath(const std::string& path) override { return TheFileCommands().openPath(path); }
    void chooseBrushTool() override { (void)Tools::set_tool(1); }
    void openPhotoPainting() override {
        if (AutoPaint::AutoPainting* painting = AutoPaint::AutoPainting::instance())
            (void)painting->CreateCloneSourceFromImageForWelcome();
    }
    std::vector<Template> templates() override {
        std::vector<Template> list;
        // Empty entries are left out, so a position in this list need not match one in
        // template_vector(); openTemplate() takes the path and not an index.
        for (const auto& item : template_vector())
            if (item) list.push_back({item->name.GetUTF8(), item->path.GetUTF8()});
        return list;
    }
    // The welcome page's list is the File menu's Open Recent list.
    std::vector<std::string> recentDocuments() override { return TheRecentDocuments().paths(); }
    bool openRecent(int n) override { return TheRecentDocuments().openRecent(n); }
    bool openTemplate(const std::string& path) override { return open_template_with_path(welcomeUtf8(path)); }
    std::vector<std::string> workspaceNames() override {
        std::vector<std::string> names;
        if (CWorkspaceManager* manager = CWorkspaceManager::GetInstance())
            for (const TKvoStringUTF8& name : manager->GetWorkspaceNames()) names.emplace_back(name.GetUTF8());
        return names;
    }
    bool selectWorkspace(const std::string& name) override {
        CWorkspaceManager* manager = CWorkspaceManager::GetInstance();
        // The null test comes first, so a missing manager gives false. The name goes back from
        // UTF-8 to the string type that workspaceNames() read it from.
        return manager != nullptr && manager->SelectWorkspaceByName(welcomeUtf8(name), true);
    }
    int paletteLayoutCount() override { return int(PaletteLayouts().stockLayouts().size()); }
    void switchPaletteLayout(int n) override { cleanup_palettes(short(n), nullptr); }
    void colourManagement() override { (void)execute_command("MenuCanvas|Color_Management", handed()); }
    void brushTracking() override { (void)execute_command("MenuPreferences|Brush_Tracking", handed()); }
    bool helpPage(short list, short index) override { return do_html_help(list, index, false); }
    bool helpTarget(const std::string& target) override { return do_html_help(target, false); }
    bool whatsNew() override {
        bool found = false;
        // The result is true only when the entry exists, is not empty and the help opened. The
        // tests run in that order, so the help is not asked for a bare "Help/". An entry
        // "new.html" would open "Help/new.html".
        const std::wstring page =
            Platform::String::Table::instance()->getString(L"TokenizedURL", L"HelpBookWhatIsNewPage", found);
        return found && !page.empty() && do_html_help("Help/" + w_to_utf8(page), false);
    }
    void specialKey(char key) override { (void)AppHandleSpecialKey(key, false, false, false, false); }
    // Headless documents have no window: the current document counts too.
    bool documentsOpen() override {
        return !Document::open_documents().empty() || Picture::canvas::GetCanvasMainBuffer() != nullptr;
    }
    void quit() override { CMDQuit(CMDParams()); }
    bool openInBrowser(const std::string& address) override {
        return Commands::HelpLinks::instance().openDirect(address);
    }
    void setShowAtStartup(bool on) override { SetWelcomeShowAtStartup(on); }
    void setAutomaticUpdateChecks(bool on) override { SetUserDefault(PrefsDialog::kAutomaticUpdateChecksKey, on); }
    std::string contentFolder() override {
        Content::ContentsManager* manager = Content::ContentsManager::GetInstance();
        // A missing manager and one not yet initialised both give an empty string, which a caller
        // has to take as "no folder".
        if (manager == nullptr || !manager->IsInitialized()) return {};
        return w_to_utf8(manager->GetPath(1));
    }
};

// The open screen as the links see it.
class ProgramWelcomeLinkScreen final : public IWelcomeLinkScreen {
public:
    bool isOpen() override { return WelcomeScreen() != nullptr; }
    void dispose() override { dispose_welcome_screen(); }
    void queue(const std::string& url, uint8_t kind, WelcomeHandler handler) override {
        // The handler is not run here: it is stored with the link in the class's one static
        // record, so the queued action belongs to no particular dialog object.
        CWelcomeDialog::s_QueuedAction.set(url.c_str(), kind, CWelcomeDialog::kWelcomeBook, handler);
    }
    void setTab(int tab) override { SetWelcomeTab(tab); }
};

// One screen's frames, kept as its frame callback, reaching its pages
// through its web controls.
class WelcomeDialogFrames final : public CIFrameCallback, public IWelcomeFramePage {
public:
    // The frame count and the time-out are read once, so later changes to these dialog fields do
    // not reach mFrames. mFrames gets this object as its page while it is still being built, which
    // works because the constructor of WelcomeFrames only keeps the reference.
    explicit WelcomeDialogFrames(CWelcomeDialog& dialog)
        : mDialog(dialog), mFrames(*this, dialog.macFrameCount, dialog.onlineTimeoutSeconds) {
        // Copies the starting targets, so the dialog's members agree with mFrames before the first
        // link arrives.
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
        // When GetHTMLPath() fails, whatever it left in folder is dropped and the caller gets an
        // empty string.
        return CWelcomeDialog::GetHTMLPath(folder) ? folder : std::string();
    }
    bool onlineFrameAllowed(const std::string& address) override {
        // An address passes only when it is classified as Load against the trusted folder; on any
        // other result WelcomeFrames::navigate() clears it before the probe.
        return ClassifyNavigation(address, CWebControl::TrustedFolder()) == WebNavigation::Load;
    }
    std::string currentTipPage() override {
        // The stored 16 bits are taken as signed, so 65535 becomes -1. page() answers a number
        // below 1 or above the page count with an empty name, and the offline address then gets no
        // tip page added.
        return WelcomeTutorials::instance().page(int16_t(RecordU16(prefs, kWelcomeTutorialPageField)));
    }
    // The screen's own members say the same as the frames.
    void targetsChanged(const WelcomeFrameTargets& t) override {
        // Runs at construction, after a link has set new targets and when the frames go offline.
        // Each field is copied by hand, so a field added to WelcomeFrameTargets reaches the dialog
        // only if it is added here too.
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
    // A dialog may have no callback or one of another class; the cast gives null for both, and the
    // two write methods below then do nothing.
    auto* frames = dynamic_cast<WelcomeDialogFrames*>(dialog.frameCallback());
    return frames != nullptr ? &frames->frames() : nullptr;
}

class ProgramWelcomeActions final : public IWelcomeActions {
public:
    std::vector<CWebControl::LinkAssociation> linkTable() override {
        std::vector<CWebControl::LinkAssociation> rows;
        for (const WelcomeLinkRow& row : WelcomeLinkRows()) {
            // The braces zero the row and the copy stops one byte short of the array, so the
            // prefix ends with a NUL even when it is cut: an array of 16 would take 15 characters.
            CWebControl::LinkAssociation association{};
            std::strncpy(association.prefix, row.prefix, sizeof association.prefix - 1);
            association.handler = row.handler;
            rows.push_back(association);
        }
        return rows;
    }
    std::unique_ptr<CIFrameCallback> makeFrameCallback(CWelcomeDialog& dialog) override {
        // Building the object also makes its frames the live ones, which navigate_internal() uses
        // from then on. It keeps a reference to the dialog, which must therefore outlive it.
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
        // An empty folder makes GetTutorials() clear its list and return 0, so pages of an earlier
        // scan do not stay behind.
        if (!CWelcomeDialog::GetHTMLPath(folder)) folder.clear();
        return WelcomeTutorials::instance().GetTutorials(folder);
    }
    WelcomeHandler newDocumentAction() override { return WelcomeNewDocumentAction(); }
};

} // namespace

void install_welcome_actions() {
    // The shell parts hold the three objects and the registries are given their addresses, so the
    // parts must stay alive as long as the welcome screen uses them.
    ProgramWelcomeTargets& targets = TheShellParts().held<ProgramWelcomeTargets>();
    ProgramWelcomeLinkScreen& screen = TheShellParts().held<ProgramWelcomeLinkScreen>();
    WelcomeActionTargets::set(&targets);
    ProgramWelcomeActions& actions = TheShellParts().held<ProgramWelcomeActions>();
    WelcomeLinkScreen::set(&screen);
    // Set last: once the screen can get its link table from here, the targets and the screen
    // access that the links work through are in place.
    WelcomeActions::set(&actions);
}

} // namespace Zantiq::Orvella::App
