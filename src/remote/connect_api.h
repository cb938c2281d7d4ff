// The remote connection's command queue: selections received on the web
// server's worker threads become commands that run one by one on the main
// thread, or are dropped while the user is in the middle of a stroke, a drag
// or a menu.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace Zantiq::Orvella::Commands {
class CCustomPalCommand;
}

namespace Zantiq::Orvella::Remote {

// The reply that acknowledges an action request: the action runs later.
extern const char kAcknowledgeReply[];

class API {
public:
    // Runs a function later on the main thread, without waiting; callable
    // from any thread.
    using MainThreadPost = std::function<void(std::function<void()>)>;
    // Whether the user is busy (a stroke, a drag, a menu); main thread only.
    using BusyTest = std::function<bool()>;

    static API* Instance();
    static void Shutdown();

    // Queues the command (owned from then on) and asks the main thread to
    // run the next one; answers the acknowledgement to send.
    std::string QueueEvent(std::unique_ptr<Commands::CCustomPalCommand> command);
    // Main thread: runs the oldest command, or drops them all when busy.
    void ExecuteNextCommand();
    void Notify();
    size_t queued();

    // The hand-over and the busy test the program registers; without a
    // hand-over the commands wait in the queue.
    static void setMainThreadPost(MainThreadPost post);
    // Hands a call to the main thread through the registered hand-over (from
    // any thread); dropped when none is registered.
    static void postToMainThread(std::function<void()> call);
    static void setBusyTest(BusyTest test);
    // Called on the main thread after each command has run (the program
    // refreshes the lists the replies read).
    static void setAfterCommand(std::function<void()> after);

    ~API();

private:
    API() = default;
    std::deque<std::unique_ptr<Commands::CCustomPalCommand>> mQueue;
    std::mutex mMutex;
};

// The program's busy test: the current tool tracks a press, or a menu is
// shown or torn off.
bool program_is_busy();

} // namespace Zantiq::Orvella::Remote
