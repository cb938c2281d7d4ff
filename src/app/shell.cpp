#include "app/shell.h"

#include "app/feature.h"
#include "app/headless_documents.h"
#include "app/main_dispatcher.h"
#include "app/missing_services.h"
#include "app/monitors.h"
#include "app/startup.h"
#include "app/system_events.h"
#include "app/ux_bridge.h"
#include "brush/engine/brush_engine.h"
#include "brush/engine/pen_set.h"
#include "commands/command_table.h"
#include "picture/canvas.h"
#include "platform/timer/idle_table.h"
#include "resources/resource_manager.h"
#include "script/playback.h"
#include "script/script_controls.h"
#include "script/stroke_target.h"

#include <filesystem>

namespace Zantiq::Orvella::App {
namespace {

bool isOpenVerb(const std::string& verb) {
    return verb == "open" || verb == "play";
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
};
ShellCommandHost gCommandHost;

} // namespace

Shell::Shell(std::function<void()> terminate)
    : mTerminate(std::move(terminate)),
      mDelegate({}, [this] {
          if (mTerminate) mTerminate();
      }),
      mApplication(std::make_unique<ZelvApplication>()),
      mServer([this](const Request& request) { return handle(request); }) {
    mServer.setHold([this] { return busy(); });
    mPauseScript = std::make_unique<DataBinding::EventHandler<Shell>>(kPauseScriptEvent, this,
                                                                      &Shell::pauseScript);
    mStopScript = std::make_unique<DataBinding::EventHandler<Shell>>(kStopScriptEvent, this,
                                                                     &Shell::stopScript);
    Commands::RegisterCommandHost(&gCommandHost);
    mDelegate.setFullScreen(Feature::Enabled("FullScreenMode"));
    mDelegate.setAppStarted(false);
}

Shell::~Shell() {
    mPauseScript.reset();
    mStopScript.reset();
    terminated();
    Commands::RegisterCommandHost(nullptr);
}

bool Shell::launch(const std::vector<Request>& requests) {
    for (const Request& request : requests)
        if (isOpenVerb(request.verb)) mDelegate.openFile(request.argument);
    const int failedBefore = FailedOpens();
    if (!mDelegate.applicationDidFinishLaunching()) {
        ++mLaunchFailures;
        return false;
    }
    mLaunchFailures += FailedOpens() - failedBefore;
    // The program starts with a document: a new one when the launch opened none.
    if (canvas::GetCanvasMainBuffer() == nullptr) NewHeadlessDocument();
    for (const Request& request : requests)
        if (!isOpenVerb(request.verb)) mWaiting.push_back(request);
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
            Missing<IShellReporter>().report(error);
            ++mLaunchFailures;
        }
    }
    if (mLaunchFailures > 0) next = mWaiting.size();
    mWaiting.erase(mWaiting.begin(), mWaiting.begin() + std::ptrdiff_t(next));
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
        canvas* document = canvas::GetCanvasMainBuffer();
        if (document == nullptr) return "no document to save";
        return SaveDocumentAsPNG(document, request.argument) ? std::string() : "could not save " + request.argument;
    }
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
        if (!hasEntry(request.argument, false)) return "no command " + request.argument;
        canvas* document = canvas::GetCanvasMainBuffer();
        const int history = HistoryLength(document);
        const bool ran = execute_command(request.argument, CMDParams(0, 0, request.argument, "", request.argument));
        NoteChanges(document, history);
        return ran ? std::string() : "the command " + request.argument + " did not run";
    }
    if (verb == "quit") return requestQuit() ? std::string() : "the quit was refused";
    return "unknown request '" + verb + "'";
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

void Shell::terminated() {
    if (mTerminated) return;
    mTerminated = true;
    mServer.close();
    mDelegate.applicationWillTerminate();
    mApplication.reset();
    FinishHeadlessShutdown();
}

bool ParseCommandLine(const std::vector<std::string>& arguments, std::vector<Request>& requests,
                      std::string& error) {
    requests.clear();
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
        if (options && (argument == "--play" || argument == "--save" || argument == "--open")) {
            if (i + 1 >= arguments.size() || arguments[i + 1].empty()) {
                error = argument + " needs a file";
                return false;
            }
            requests.push_back({argument.substr(2), absolute(arguments[++i])});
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

void FinishHeadlessShutdown() {
    for (canvas* document : TrackedDocuments()) CloseHeadlessDocument(document);
    RemoveHeadlessPlayback();
    if (brush_engine_started) {
        clear_drawing_buffer();
        dispose_brush();
        deallocate_brush_buffers();
        BrushEngine_brush_terminate();
        brush_engine_started = false;
    }
    if (main_rsrcid > 0) CloseResFile(main_rsrcid);
    main_rsrcid = -1;
    UninstallAppleEventHandlers();
    UXBridge::ShutdownGantry();
    MainDispatcher::finalize();
    Monitors::finalize();
    g_bHasOrvellaEvenFinishedStartingUp_Orvl00036266 = false;
}

} // namespace Zantiq::Orvella::App
