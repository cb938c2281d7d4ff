// The command queue: commands run one per main-thread call in arrival order,
// are dropped while the user is busy, and die unrun at shut-down.
#include "remote/connect_api.h"
#include "workspace/custom_pal_commands.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Zantiq::Orvella;
using Connect::API;

namespace {

struct Log {
    std::vector<std::string> ran;
    int destroyed = 0;
};

class LoggedCommand : public Commands::CCustomPalCommand {
public:
    LoggedCommand(Log& log, std::string name) : mLog(log), mName(std::move(name)) {}
    ~LoggedCommand() override { ++mLog.destroyed; }
    void Execute() override { mLog.ran.push_back(mName); }
    Content::Library* getLibrary() override { return nullptr; }

private:
    Log& mLog;
    std::string mName;
};

class CommandQueue : public ::testing::Test {
protected:
    void SetUp() override {
        API::Shutdown();
        API::setMainThreadPost([this](std::function<void()> call) { pending.push_back(std::move(call)); });
        API::setBusyTest([this] { return busy; });
    }
    void TearDown() override {
        API::Shutdown();
        API::setMainThreadPost(nullptr);
        API::setBusyTest(nullptr);
    }
    void queue(const std::string& name) {
        EXPECT_EQ(API::Instance()->QueueEvent(std::make_unique<LoggedCommand>(log, name)), Connect::kAcknowledgeReply);
    }
    void runPending() {
        auto calls = std::move(pending);
        pending.clear();
        for (auto& call : calls) call();
    }
    Log log;
    bool busy = false;
    std::vector<std::function<void()>> pending;
};

TEST_F(CommandQueue, RunsOnePerCallInArrivalOrder) {
    queue("a");
    queue("b");
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_TRUE(log.ran.empty()); // nothing runs on the worker's side
    pending[0]();
    EXPECT_EQ(log.ran, (std::vector<std::string>{"a"}));
    pending[1]();
    EXPECT_EQ(log.ran, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(log.destroyed, 2);
}

TEST_F(CommandQueue, BusyDropsEverythingQueuedAndLaterCommandsStillRun) {
    queue("a");
    queue("b");
    busy = true;
    pending[0]();
    EXPECT_EQ(log.destroyed, 2);
    busy = false;
    queue("c");
    runPending(); // two calls of the dropped ones arrive first
    EXPECT_EQ(log.ran, (std::vector<std::string>{"c"}));
}

TEST_F(CommandQueue, ShutdownDestroysQueuedCommandsUnrunAndIsRepeatable) {
    queue("a");
    queue("b");
    API::Shutdown();
    EXPECT_EQ(log.destroyed, 2);
    API::Shutdown();
    runPending(); // a late call meets a fresh, empty queue
    EXPECT_TRUE(log.ran.empty());
    EXPECT_EQ(API::Instance()->queued(), 0u);
}

} // namespace
