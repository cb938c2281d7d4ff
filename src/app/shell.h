// The program as the event loop sees it: the application object and its
// delegate, the requests of the command line and of the request socket, and
// the orderly end. The executable's event loop (Qt) drives it; tests drive it
// directly without a window system.
#pragma once

#include "app/app_object.h"
#include "app/program_services.h"
#include "app/request_server.h"
#include "platform/binding/data_binding_events.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Zantiq::Orvella::Commands {
class ICommandHost;
}

namespace Zantiq::Orvella::App {

// The events the script playback buttons fire (Palettes/Scripts.xml).
inline constexpr const char* kPauseScriptEvent = "script-pause";
inline constexpr const char* kStopScriptEvent = "script-stop";

class Shell {
public:
    // terminate asks the event loop to end once the current event has
    // finished; the loop then calls terminated().
    explicit Shell(std::function<void()> terminate);
    ~Shell();
    Shell(const Shell&) = delete;
    Shell& operator=(const Shell&) = delete;

    // Start-up with the command line's requests: the files to open or play
    // are handed over as the launch's open event (opened once start-up has
    // succeeded), then a new document is made when none was opened, and the
    // rest run afterwards in order. False when start-up failed (termination
    // was asked for). A request that fails stops the ones after it. Requests
    // after a script that plays in the window wait for it (see poll).
    bool launch(const std::vector<Request>& requests);

    // From the event loop, often: carries on after a script that played in
    // the window (the files and launch requests that waited for it), then
    // serves the request socket, whose requests wait while a script plays.
    void poll();
    // How soon the event loop should poll again, in milliseconds; -1 while
    // nothing waits (no connection is open and no work is held back), when
    // only a new connection, which wakes the loop by itself, can bring work.
    int pollMilliseconds() const;

    // Runs one request of the command line; "" on success, else the error.
    std::string handle(const Request& request);
    // Runs one request of the socket. Nobody is there to answer: questions
    // get their unattended answers, a quit or close-all that would have to
    // ask about changed documents is refused naming them, and the alerts the
    // request raises go into its error (and are shown once the reply is
    // gone) instead of holding the reply up. While the window waits for an
    // answer, requests are refused.
    std::string handleRemote(const Request& request);
    // The same with what a request that succeeded told beside its success
    // (the socket's reply).
    RequestReply answerRemote(const Request& request);

    // Listens for requests of later starts in the runtime folder.
    bool listen(const std::string& runtimeFolder, std::string& error);
    RequestServer& server() { return mServer; }

    // The termination question; true when the loop was asked to end. A
    // script playing in the window is stopped first.
    bool requestQuit();
    // The end of a start that saves a picture and ends without a display,
    // once its requests succeeded: the picture is what the job keeps, so its
    // documents close without asking (a picture that flattened layers leaves
    // its document changed), then the termination question. True when the
    // loop was asked to end.
    bool endSavingJob();
    // Once the event loop has ended: the shut-down, once.
    void terminated();

    ZelvApplication* application() { return mApplication.get(); }
    ApplicationDelegate& delegate() { return mDelegate; }
    // Requests of the launch that failed.
    int launchFailures() const { return mLaunchFailures; }
    // Why the launch refused a picture name to save under, once the export
    // plug-ins were loaded; empty when it took every one.
    const std::string& refusedSaveName() const { return mRefusedSaveName; }

private:
    // ZelvAppQuit reaches the event loop's ending through this.
    class Termination : public IApplicationTermination {
    public:
        explicit Termination(Shell& shell) : mShell(shell) {}
        void terminate() override {
            if (mShell.mTerminate) mShell.mTerminate();
        }

    private:
        Shell& mShell;
    };

    // First made and last gone: what the program answers with for the
    // interfaces nothing else registers.
    ProgramServices mProgramServices;
    std::function<void()> mTerminate;
    Termination mTermination{*this};
    ApplicationDelegate mDelegate;
    std::unique_ptr<ZelvApplication> mApplication;
    RequestServer mServer;
    // Whether earlier work (a script playing in the window and what waits
    // for it) holds later requests back.
    bool busy() const;
    void runWaitingRequests();
    void pauseScript(const DataBinding::IEventSender*, const DataBinding::IEventArguments*);
    void stopScript(const DataBinding::IEventSender*, const DataBinding::IEventArguments*);

    int mLaunchFailures = 0;
    std::string mRefusedSaveName;
    bool mTerminated = false;
    // Launch requests waiting for a script that plays in the window.
    std::vector<Request> mWaiting;
    // What the command table asks of the shell, registered while it lives.
    std::unique_ptr<Commands::ICommandHost> mCommandHost;
    // The responders of the script playback buttons.
    std::unique_ptr<DataBinding::EventHandler<Shell>> mPauseScript;
    std::unique_ptr<DataBinding::EventHandler<Shell>> mStopScript;
};

// The command line (without the program name): "--play SCRIPT", "--save
// PICTURE", "--open FILE" or a bare FILE, and "--help"; relative paths are
// taken from the current folder. False with the reason for an unknown
// option, a missing value or a picture name of no format the program saves.
struct CommandLine {
    std::vector<Request> requests;
    bool help = false;
    // Whether a picture (the document, or the current brush's stroke
    // preview) is to be saved: the run is a job of its own, done in this
    // process and never handed to a running program.
    bool saves() const;
};
bool ParseCommandLine(const std::vector<std::string>& arguments, CommandLine& line, std::string& error);
// The usage lines "--help" prints.
extern const char* const kUsage;

// What a start does with its command line when a program already listens on
// the request socket: hand the requests over (a second start with files to
// open) or run them itself (a job that saves a picture, which never touches
// the running program's documents).
bool HandsOverToRunningProgram(const CommandLine& line);

// Closes every open document without asking about its changes, the ones
// scripts opened in windows of their own too; false when one stayed open.
bool CloseEveryDocumentUnasked();
// Ends what the headless shell started: its documents, script playback, the
// brush engine, the framework, the dispatcher and the display list.
void FinishHeadlessShutdown();

} // namespace Zantiq::Orvella::App
