#include "remote/connect_api.h"
#include "commands/menu_state.h"
#include "tools/tool.h"
#include "tools/tool_selector.h"
#include "workspace/custom_pal_commands.h"

namespace Zantiq::Orvella::Remote {

const char kAcknowledgeReply[] = "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Type: text/html; charset=utf-8\r\n\r\n";

namespace {
std::mutex& apiSingletonMutex() {
    static std::mutex m;
    return m;
}
API*& apiSingleton() {
    static API* instance = nullptr;
    return instance;
}
struct ApiHooks {
    std::mutex mutex;
    API::MainThreadPost post;
    API::BusyTest busy;
    std::function<void()> after;
};
ApiHooks& apiHooks() {
    static ApiHooks hooks;
    return hooks;
}
} // namespace

bool program_is_busy() {
    Tools::CTool* tool = Tools::g_Tool().GetCurrentTool();
    return (tool && tool->busy) || ::in_modal_menu_state || ::tearing_off_menu;
}

API* API::Instance() {
    std::lock_guard<std::mutex> lock(apiSingletonMutex());
    if (!apiSingleton()) apiSingleton() = new API();
    return apiSingleton();
}

void API::Shutdown() {
    API* gone = nullptr;
    {
        std::lock_guard<std::mutex> lock(apiSingletonMutex());
        std::swap(gone, apiSingleton());
    }
    delete gone;
}

API::~API() {
    // Queued commands are destroyed front to back without running.
    while (!mQueue.empty()) mQueue.pop_front();
}

std::string API::QueueEvent(std::unique_ptr<Commands::CCustomPalCommand> command) {
    if (command) {
        std::lock_guard<std::mutex> lock(mMutex);
        mQueue.push_back(std::move(command));
    }
    Notify();
    return kAcknowledgeReply;
}

void API::Notify() {
    MainThreadPost post;
    {
        std::lock_guard<std::mutex> lock(apiHooks().mutex);
        post = apiHooks().post;
    }
    // The pending call finds the singleton afresh: after a shut-down it
    // meets a new, empty queue.
    if (post) post([] { API::Instance()->ExecuteNextCommand(); });
}

size_t API::queued() {
    std::lock_guard<std::mutex> lock(mMutex);
    return mQueue.size();
}

void API::ExecuteNextCommand() {
    BusyTest busy;
    std::function<void()> after;
    {
        std::lock_guard<std::mutex> lock(apiHooks().mutex);
        busy = apiHooks().busy;
        after = apiHooks().after;
    }
    if (busy ? busy() : program_is_busy()) {
        std::deque<std::unique_ptr<Commands::CCustomPalCommand>> dropped;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            dropped.swap(mQueue);
        }
        return;
    }
    std::unique_ptr<Commands::CCustomPalCommand> next;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (mQueue.empty()) return;
        next = std::move(mQueue.front());
        mQueue.pop_front();
    }
    next->Execute();
    next.reset();
    if (after) after();
}

void API::setMainThreadPost(MainThreadPost post) {
    std::lock_guard<std::mutex> lock(apiHooks().mutex);
    apiHooks().post = std::move(post);
}
void API::postToMainThread(std::function<void()> call) {
    MainThreadPost post;
    {
        std::lock_guard<std::mutex> lock(apiHooks().mutex);
        post = apiHooks().post;
    }
    if (post) post(std::move(call));
}
void API::setBusyTest(BusyTest test) {
    std::lock_guard<std::mutex> lock(apiHooks().mutex);
    apiHooks().busy = std::move(test);
}
void API::setAfterCommand(std::function<void()> after) {
    std::lock_guard<std::mutex> lock(apiHooks().mutex);
    apiHooks().after = std::move(after);
}

} // namespace Zantiq::Orvella::Remote
