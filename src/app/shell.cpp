#include "app/shell.h"
#include "app/sketchbook_app.h"

#include "canvasedit/clipboard_holder.h"
#include "autopaint/autopaint_startup.h"
#include "effects/effects_manager.h"
#include "app/file_commands.h"

#include "app/app_object.h"
#include "app/chosen_brush_door.h"
#include "app/auto_playback_host.h"
#include "app/feature.h"
#include "app/headless_documents.h"
#include "app/main_dispatcher.h"
#include "app/missing_services.h"
#include "app/monitors.h"
#include "app/preset_store_binding.h"
#include "app/quit.h"
#include "app/startup.h"
#include "app/system_events.h"
#include "app/ux_bridge.h"
#include "brush/engine/brush_engine.h"
#include "brush/engine/image_hose.h"
#include "brush/engine/engine_state.h"
#include "brush/engine/pen_set.h"
#include "brushlib/brush_services.h"
#include "commands/command_table.h"
#include "commands/item_names.h"
#include "commands/palette_dispatch.h"
#include "commands/menu_refresh.h"
#include "commands/update_dispatch.h"
#include "databinding/palette_command_services.h"
#include "document/documents.h"
#include "document/pointer_entry.h"
#include "masks/wand_settings.h"
#include "picture/picture.h"
#include "picture/canvas.h"
#include "platform/strings/string_conversions.h"
#include "platform/strings/string_table.h"
#include "platform/timer/idle_table.h"
#include "platform/timer/run_loop.h"
#include "resources/alerts.h"
#include "resources/resource_manager.h"
#include "rip/orvella_rip.h"
#include "script/playback.h"
#include "script/script_controls.h"
#include "script/stroke_target.h"
#include "utility/file_type_table.h"
#include "wet/wet_services.h"

#include <algorithm>
#include <filesystem>
#include <string>

namespace RIP = Zantiq::Orvella::RIP;

namespace Zantiq::Orvella::App {
namespace {

bool isOpenVerb(const std::string& verb) {
    return verb == "open" || verb == "play";
}

// The menu items that end the program.
bool isQuitCommandName(const std::string& name) {
    return name == "MenuFile|Quit" || name == "MenuFile|Exit";
}

// Hands an event to the handlers the way the system does: as the next
// high-level event through the main dispatcher.
void dispatchHighLevel(AppleEvent event) {
    PostHighLevelEvent(std::move(event));
    EventRecord record{};
    record.what = kHighLevelEvent;
    record.when = TickCount();
    MainDispatcher::instance()->Dispatch(record);
}

// What the command table asks of the shell: the idle table hears of every
// command, the framework's catalogue gives aliases and shortcuts and runs
// the items only it knows.
class ShellCommandHost : public Commands::ICommandHost {
public:
    explicit ShellCommandHost(Brush::IChosenBrush& brush) : mBrush(brush) {}
    // While a window that picks from the documents is open, commands wait:
    // none may close or change the document under it.
    bool EditNullActive() override { return Document::SemiModalPointer::isRegistered(); }
    void EventReceived() override { Platform::ZelvIdleTable::globalIdleTable().eventReceived(); }
    bool ItemAlias(const std::string& key, std::string& alias) override {
        if (UXBridge::sInstance == nullptr) return false;
        const auto* description = Gantry<Framework::IItemCatalogue>()->description(key);
        if (description == nullptr) return false;
        alias = description->aliasKey;
        return true;
    }
    uint32_t ItemShortcut(const std::string& key) override {
        return UXBridge::sInstance ? uint32_t(Gantry<Framework::IItemCatalogue>()->shortcut(key)) : 0;
    }
    bool RunUnknownItem(const std::string& key, const std::string&) override {
        return UXBridge::sInstance != nullptr && Gantry<Framework::IItemFactory>()->runItem(key);
    }
    // The menus and palette buttons follow the change, then the event targets hear of it.
    void MenuUpdate() override {
        menu_update();
        Registered<IEventTargets>::get().menuUpdate();
    }
    void Report(const std::string& line) override {
        Registered<IShellReporter>::get().report(line);
    }
    Brush::IChosenBrush* BrushToHand() override { return &mBrush; }

private:
    Brush::IChosenBrush& mBrush;
};

// For the length of a socket request: what the shell reports and the alerts
// the request raises are kept for its reply instead of going to the log or a
// window, and nobody is asked anything. Once the reply has gone, the alerts
// are shown as usual, the report lines logged.
class RequestCapture : public IShellReporter, public Resources::IAlertPresenter {
public:
    RequestCapture()
        : mReporter(Registered<IShellReporter>::set(this)), mPresenter(Resources::AlertPresenter()) {
        Resources::AlertPresenterSlot::set(this);
        Registered<IAttendance>::get().beginUnattended();
    }
    ~RequestCapture() override {
        Registered<IAttendance>::get().endUnattended();
        Resources::AlertPresenterSlot::set(mPresenter);
        Registered<IShellReporter>::set(mReporter);
        for (const std::string& line : mLines)
            Registered<IShellReporter>::get().report(line);
        if (mAlerts.empty()) return;
        // Shown after the current event, when the reply has gone.
        Platform::RunLoop::current().scheduleTimer(0, false, [alerts = std::move(mAlerts)] {
            Resources::IAlertPresenter* presenter = Resources::AlertPresenter();
            for (const Alert& alert : alerts) {
                if (presenter == nullptr)
                    Registered<IShellReporter>::get().report(w_to_utf8(alert.text));
                else if (alert.key.empty())
                    presenter->showMessage(alert.text, 1);
                else
                    presenter->showKeyedMessage(alert.key, 1, "", "", "");
            }
        });
    }
    RequestCapture(const RequestCapture&) = delete;
    RequestCapture& operator=(const RequestCapture&) = delete;

    void report(const std::string& message) override { mLines.push_back(message); }
    // The least committing answer: the only button, else the last one.
    signed char showMessage(const std::wstring& text, int style) override {
        mAlerts.push_back({text, {}});
        return static_cast<signed char>(style == 1 ? 1 : style == 9 ? 3 : 2);
    }
    signed char showKeyedMessage(const std::string& key, int, const std::string& button1, const std::string& button2,
                                 const std::string& button3) override {
        mAlerts.push_back({Platform::String::Table::instance()->getString(L"Str#", utf8_to_w(key)), key});
        const int buttons = int(!button1.empty()) + int(!button2.empty()) + int(!button3.empty());
        return static_cast<signed char>(buttons > 0 ? buttons : 1);
    }

    // What a request that was done reported and alerted, "" for nothing.
    std::string told() const {
        std::string text;
        for (const std::string& line : mLines) text += (text.empty() ? "" : "; ") + line;
        for (const Alert& alert : mAlerts) text += (text.empty() ? "" : "; ") + w_to_utf8(alert.text);
        return text;
    }

    // The error of a failed request with what was reported and alerted.
    std::string explain(const std::string& error) const {
        std::string text;
        for (const std::string& line : mLines) text += (text.empty() ? "" : "; ") + line;
        if (text.empty()) text = error;
        std::string alerts;
        for (const Alert& alert : mAlerts) alerts += (alerts.empty() ? "" : "; ") + w_to_utf8(alert.text);
        if (!alerts.empty()) text += " (" + alerts + ")";
        return text;
    }

private:
    struct Alert {
        std::wstring text;
        std::string key;
    };
    IShellReporter* mReporter;
    Resources::IAlertPresenter* mPresenter;
    std::vector<std::string> mLines;
    std::vector<Alert> mAlerts;
};

} // namespace

Shell::Shell(std::function<void()> terminate)
    : mTerminate(std::move(terminate)),
      mDelegate({}, [this] {
          if (mTerminate) mTerminate();
      }),
      mApplication(std::make_unique<ZelvApplication>()),
      mServer([this](const Request& request) { return answerRemote(request); }) {
    mServer.setHold([this] { return busy(); });
    mPauseScript = std::make_unique<DataBinding::EventHandler<Shell>>(kPauseScriptEvent, this,
                                                                      &Shell::pauseScript);
    mStopScript = std::make_unique<DataBinding::EventHandler<Shell>>(kStopScriptEvent, this,
                                                                     &Shell::stopScript);
    mCommandHost = std::make_unique<ShellCommandHost>(brush_session());
    Commands::CommandHostSlot::set(mCommandHost.get());
    // Palette objects and proxies reach the update table, the category names
    // and the palette function dispatcher.
    DataBinding::CommandServiceSlot::set(&Commands::DispatchServices());
    Registered<IApplicationTermination>::set(&mTermination);
    // The file commands set the played paths' policy: the script library's
    // state is the program's before they do.
    InstallScriptLibraryOwner();
    AttachShellCommands();
    AttachFileCommands();
    InstallSketchbook();
    mDelegate.setFullScreen(Feature::Enabled("FullScreenMode"));
    mDelegate.setAppStarted(false);
}

Shell::~Shell() {
    mPauseScript.reset();
    mStopScript.reset();
    terminated();
    Commands::CommandHostSlot::set(nullptr);
    if (&Registered<IApplicationTermination>::get() == &mTermination) Registered<IApplicationTermination>::set(nullptr);
}

bool Shell::launch(const std::vector<Request>& requests) {
    // Sketchbook mode asked for on the command line is the start's own: the
    // book opens during the start instead of a new document.
    const bool sketchbook = std::any_of(requests.begin(), requests.end(),
                                        [](const Request& r) { return r.verb == "sketchbook"; });
    if (sketchbook) Feature::Enable("Sketchbook");
    // A start with files or scripts to work on shows no welcome screen.
    if (!requests.empty()) gShowWelcome = false;
    for (const Request& request : requests)
        if (isOpenVerb(request.verb)) mDelegate.openFile(request.argument);
    const int failedBefore = FailedOpens();
    if (!mDelegate.applicationDidFinishLaunching()) {
        ++mLaunchFailures;
        return false;
    }
    mLaunchFailures += FailedOpens() - failedBefore;
    // A picture name only an export plug-in could take waited for the start
    // to load them: refused now, before any script is played for it.
    for (const Request& request : requests)
        if (request.verb == "save" && mRefusedSaveName.empty()) mRefusedSaveName = SaveNameProblem(request.argument);
    if (!mRefusedSaveName.empty()) {
        ++mLaunchFailures;
        return true;
    }
    // The magic wand's property bar shows the settings the wand starts with.
    Masks::update_wand_info();
    // The program starts with a document: a new one when the launch opened none.
    if (Feature::Enabled("Sketchbook")) ShowSketchbookPageAfterLaunch();
    else if (Picture::canvas::GetCanvasMainBuffer() == nullptr) NewHeadlessDocument();
    for (const Request& request : requests)
        if (!isOpenVerb(request.verb) && request.verb != "sketchbook") mWaiting.push_back(request);
    runWaitingRequests();
    return true;
}

// The playback controls act as the palette function dispatcher's "Pause
// Script" and "Stop Script": pause, or play on when paused; stop.
void Shell::pauseScript(const DataBinding::IEventSender*, const DataBinding::IEventArguments*) {
    session_pause_changeproc(nullptr, isFullPlayback());
}

void Shell::stopScript(const DataBinding::IEventSender*, const DataBinding::IEventArguments*) {
    session_stop_changeproc(nullptr, true);
}

bool Shell::busy() const {
    return WindowScriptBusy() || !mWaiting.empty();
}

// A request that failed stops the ones after it: a picture saved after a
// script that did not play would not be what was asked for. A script that
// plays in the window holds the rest until it has ended.
void Shell::runWaitingRequests() {
    std::size_t next = 0;
    while (next < mWaiting.size() && mLaunchFailures == 0 && !WindowScriptBusy()) {
        const std::string error = handle(mWaiting[next++]);
        if (!error.empty()) {
            Registered<IShellReporter>::get().report(error);
            ++mLaunchFailures;
        }
    }
    if (mLaunchFailures > 0) next = mWaiting.size();
    mWaiting.erase(mWaiting.begin(), mWaiting.begin() + std::ptrdiff_t(next));
}

int Shell::pollMilliseconds() const {
    // A connection's request lines arrive soon after it is accepted: they
    // are answered promptly. A script playing in the window is stepped by
    // the run loop; what waits for it is looked at now and then.
    constexpr int kOpenConnection = 5, kWaitingWork = 50;
    if (mServer.connectionCount() > 0) return kOpenConnection;
    if (busy()) return kWaitingWork;
    return -1;
}

void Shell::poll() {
    if (mTerminated) return;
    ContinueAfterWindowScript();
    if (!mWaiting.empty()) runWaitingRequests();
    mServer.poll();
}

std::string Shell::handle(const Request& request) {
    const std::string& verb = request.verb;
    if (isOpenVerb(verb) || verb == "print") {
        if (!mDelegate.isAppRunning()) {
            mDelegate.openFile(request.argument);
            return {};
        }
        const int failedBefore = FailedOpens();
        dispatchHighLevel(OpenDocumentsEvent({request.argument}, verb == "print"));
        if (FailedOpens() != failedBefore) return "could not " + verb + " " + request.argument;
        return {};
    }
    if (verb == "save") {
        if (std::string problem = SaveNameProblem(request.argument); !problem.empty()) return problem;
        Picture::canvas* document = Picture::canvas::GetCanvasMainBuffer();
        if (document == nullptr) return "no document to save";
        return SaveDocumentPicture(document, request.argument) ? std::string() : "could not save " + request.argument;
    }
    if (verb == "stroke-preview") {
        // The sample stroke the brush selector shows of the current brush.
        return BrushLib::PreviewWriter().writeStrokePreview(utf8_to_w(request.argument))
                   ? std::string()
                   : "could not write the stroke preview " + request.argument;
    }
    if (verb == "sketchbook") return StartSketchbookMode();
    if (verb == "welcome") {
        AppleEvent event;
        event.eventClass = kOrvellaEventClass;
        event.eventID = kAEShowWelcome;
        dispatchHighLevel(std::move(event));
        return {};
    }
    if (verb == "close-all") {
        AppleEvent event;
        event.eventClass = kOrvellaEventClass;
        event.eventID = kAECloseAllDocuments;
        if (!request.argument.empty()) {
            AEDescriptor flag;
            flag.type = typeBoolean;
            flag.data = {uint8_t(request.argument == "without-asking" ? 1 : 0)};
            event.direct = flag;
        }
        dispatchHighLevel(std::move(event));
        return {};
    }
    if (verb == "command") {
        if (!mDelegate.isAppRunning()) return "not started yet";
        const bool row = hasEntry(request.argument, false);
        if (!row) {
            // A palette button by its name ("AP Play Script"), pressed as on
            // its palette: only buttons, since a request carries no value.
            const int number = NameToCommand(request.argument.c_str());
            const auto kind = number >= 0 ? Commands::palette_action_kind(short(number)) : std::nullopt;
            if (!kind || *kind != Commands::PaletteValue::Call || !Commands::PaletteActions::instance().find(short(number)))
                return "no command " + request.argument;
        }
        Picture::canvas* document = Picture::canvas::GetCanvasMainBuffer();
        const int history = HistoryLength(document);
        bool ran = true;
        if (row) ran = execute_command(request.argument, CMDParams(0, 0, request.argument, "", request.argument, &brush_session()));
        else function_dispatcher(request.argument.c_str(), nullptr, 0, 0);
        // A command that closed the document (File Close, Revert) leaves
        // nothing to mark as changed.
        const std::vector<Picture::canvas*> open = Registered<IOpenDocuments>::get().documents();
        if (std::find(open.begin(), open.end(), document) != open.end()) NoteChanges(document, history);
        if (!ran) return "the command " + request.argument + " did not run";
        // The quit commands run and may still be refused (changed documents).
        if (isQuitCommandName(request.argument) && !were_done) return "the quit was refused";
        return {};
    }
    if (verb == "quit") return requestQuit() ? std::string() : "the quit was refused";
    return "unknown request '" + verb + "'";
}

std::string Shell::handleRemote(const Request& request) {
    return answerRemote(request).error;
}

RequestAnswer Shell::answerRemote(const Request& request) {
    if (Registered<IAttendance>::get().waitingForAnswer())
        return "the program waits for an answer in its window; nothing was done";
    RequestCapture capture;
    // Closing changed documents would need someone to answer.
    const bool closesAll = request.verb == "quit" || (request.verb == "command" && isQuitCommandName(request.argument)) ||
                           (request.verb == "close-all" && request.argument != "without-asking");
    if (closesAll && mDelegate.isAppRunning()) {
        const std::vector<std::string> changed =
            Registered<IDocumentCloser>::get().changed_documents();
        if (!changed.empty())
            return "unsaved changes in " + ListOfNames(changed) + ": save or close them first; nothing was closed";
    }
    std::string error = handle(request);
    if (error.empty() && request.verb == "close-all" &&
        !Registered<IDocumentCloser>::get().changed_documents().empty())
        error = "not every document was closed";
    if (!error.empty()) return capture.explain(error);
    RequestAnswer done;
    done.told = capture.told();
    return done;
}

bool Shell::listen(const std::string& runtimeFolder, std::string& error) {
    if (!PrepareRuntimeFolder(runtimeFolder, error)) return false;
    return mServer.listen(RequestSocketPath(runtimeFolder), error);
}

bool Shell::requestQuit() {
    StopWindowScript();
    if (!mDelegate.applicationShouldTerminate()) return false;
    if (mTerminate) mTerminate();
    return true;
}

bool Shell::endSavingJob() {
    (void)Registered<IDocumentCloser>::get().close_all_documents(false);
    return requestQuit();
}

void Shell::terminated() {
    if (mTerminated) return;
    mTerminated = true;
    mServer.close();
    mDelegate.applicationWillTerminate();
    mApplication.reset();
    FinishHeadlessShutdown();
}

namespace {

// An option and its text, the text from the usage's column and wrapped
// before it passes the usage's width.
std::string optionLines(const char* option, const std::string& text) {
    constexpr size_t kColumn = 21, kWidth = 91;
    std::string out = std::string("  ") + option;
    out.resize(kColumn, ' ');
    size_t lineStart = 0, shown = 0;
    for (size_t at = 0; at < text.size();) {
        const size_t end = std::min(text.find(' ', at), text.size());
        const std::string word = text.substr(at, end - at);
        if (shown > 0 && out.size() + 1 + word.size() - lineStart > kWidth) {
            out += "\n" + std::string(kColumn, ' ');
            lineStart = out.size() - kColumn;
        } else if (shown > 0) {
            out += ' ';
        }
        out += word;
        ++shown;
        at = end + 1;
    }
    return out + "\n";
}

// The foreign types read and the endings saved under come from the table of
// file types.
const std::string& usageText() {
    static const std::string text = [] {
        std::string read, saved;
        for (const std::string& name : Utility::ReadTypeNames()) read += (read.empty() ? "" : ", ") + name;
        for (const std::string& ending : Utility::SavedEndings()) saved += (saved.empty() ? "" : " ") + ending;
        return "usage: orvella [--open FILE | FILE]... [--play SCRIPT]... [--save PICTURE]\n" +
               optionLines("FILE, --open FILE", "open a native document or a picture (" + read +
                                                    ") as a new document, or play a script text") +
               "  --play SCRIPT      play a script text of strokes onto the current document\n"
               "  --sketchbook       start in sketchbook mode: the last book (or a new one in the\n"
               "                     documents folder) shows its current page, as the preferences'\n"
               "                     start choice says; File Open and Save act on the book\n" +
               optionLines("--save PICTURE",
                           "save the painted document as PICTURE and end; its ending picks the format (" + saved + ")") +
               "  --stroke-preview PICTURE\n"
               "                     save the sample stroke of the current brush, as the brush selector\n"
               "                     shows a variant, as the JPEG PICTURE and end\n"
               "  --help             show this text\n"
               "A program already running for this user takes the files of a later start;\n"
               "a start that saves a picture always runs on its own document.\n";
    }();
    return text;
}

} // namespace

const char* const kUsage = usageText().c_str();

bool CommandLine::saves() const {
    return std::any_of(requests.begin(), requests.end(),
                       [](const Request& r) { return r.verb == "save" || r.verb == "stroke-preview"; });
}

namespace {

// "name.ext": an ending after the last dot of the file's own name.
bool shell_name_has_ending(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    return dot != std::string::npos && (slash == std::string::npos || dot > slash) && dot + 1 < path.size();
}

} // namespace

bool ParseCommandLine(const std::vector<std::string>& arguments, CommandLine& line, std::string& error) {
    line = {};
    std::vector<Request>& requests = line.requests;
    auto absolute = [](const std::string& path) {
        std::error_code ignored;
        const std::filesystem::path full = std::filesystem::absolute(path, ignored);
        return full.empty() ? path : full.lexically_normal().string();
    };
    bool options = true;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (options && argument == "--") {
            options = false;
            continue;
        }
        if (options && argument == "--sketchbook") {
            requests.push_back({"sketchbook", ""});
            continue;
        }
        if (options && (argument == "--help" || argument == "-h")) {
            line.help = true;
            continue;
        }
        if (options && (argument == "--play" || argument == "--save" || argument == "--open" ||
                        argument == "--stroke-preview")) {
            if (i + 1 >= arguments.size() || arguments[i + 1].empty()) {
                error = argument + " needs a file";
                return false;
            }
            const std::string& value = arguments[++i];
            if (argument == "--save") {
                // An ending the program's own writers do not know may be an
                // export plug-in's: the launch decides, once they are loaded.
                if (std::string problem = SaveNameProblem(value); !problem.empty() && !shell_name_has_ending(value)) {
                    error = problem;
                    return false;
                }
            }
            requests.push_back({argument.substr(2), absolute(value)});
            continue;
        }
        if (options && argument.size() > 1 && argument[0] == '-') {
            error = "unknown option " + argument;
            return false;
        }
        if (argument.empty()) continue;
        requests.push_back({"open", absolute(argument)});
    }
    return true;
}

bool HandsOverToRunningProgram(const CommandLine& line) {
    return !line.help && !line.saves();
}

bool CloseEveryDocumentUnasked() {
    for (Picture::canvas* document : TrackedDocuments()) CloseHeadlessDocument(document);
    // Documents that scripts opened in windows of their own (a clone, a
    // quick clone) close too.
    const std::vector<Picture::canvas*> windowed = Document::open_documents();
    for (Picture::canvas* document : windowed)
        if (!Document::close_document(document, false)) CloseHeadlessDocument(document);
    return TrackedDocuments().empty() && Document::open_documents().empty();
}

void FinishHeadlessShutdown() {
    // No document, and no current view of one, may outlive the raster store.
    (void)CloseEveryDocumentUnasked();
    RemoveHeadlessPlayback();
    remove_auto_playback_host();
    if (brush_engine_started) {
        detach_brush_panels();
        clear_drawing_buffer();
        Brush::IActiveBrushOwner& owner = Brush::ActiveBrushOwner::get();
        Brush::dispose_brush(owner.engine().pens);
        Brush::deallocate_brush_buffers(owner.engine());
        BrushEngine_brush_terminate(owner.engine(), owner.brush());
        brush_engine_started = false;
    }
    if (main_rsrcid > 0) CloseResFile(main_rsrcid);
    main_rsrcid = -1;
    UninstallAppleEventHandlers();
    UXBridge::ShutdownGantry();
    MainDispatcher::finalize();
    Monitors::finalize();
    // The lattice engine's databases and the clip go before the raster store
    // they live in.
    Wet::release_wet_databases();
    CanvasEdit::release_clipboard();
    // So does the image hose's nozzle picture.
    Brush::ActiveBrushOwner::get().engine().hose.release();
    // The underpainting's saved pixels live in the raster store too.
    AutoPaint::DetachAutoPainting();
    Effects::EffectsManager::finalize();
    // The display's scratch tiles go back while their store still exists.
    Picture::deinitializeDisplayCode();
    // The raster store goes last, and its swap file with it.
    RIP::RIP_terminate();
    // The presets file belongs to this start: nothing after it writes there.
    uninstall_preset_record_store();
    g_bHasOrvellaEvenFinishedStartingUp_Orvl00036266 = false;
}

} // namespace Zantiq::Orvella::App
