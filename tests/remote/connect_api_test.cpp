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

#include "commands/menu_state.h"
#include "remote/remote_connection.h"
#include "support/test_support.h"

namespace {

TEST(RemoteBusy, AMenuShownOrTornOffCountsAsBusy) {
    EXPECT_FALSE(Connect::program_is_busy());
    in_modal_menu_state = true;
    EXPECT_TRUE(Connect::program_is_busy());
    in_modal_menu_state = false;
    tearing_off_menu = true;
    EXPECT_TRUE(Connect::program_is_busy());
    tearing_off_menu = false;
}

TEST(RemoteSettingsFile, OffByDefaultAndBadFilesOrPortsAreRefusedWithoutChange) {
    orvella_test::ScratchFolder scratch;
    const std::string path = scratch / "orvella/remote-connection";
    Connect::RemoteSettings settings;
    std::string error;
    ASSERT_TRUE(Connect::read_remote_settings(path, settings, error));
    EXPECT_FALSE(settings.enabled);
    EXPECT_EQ(settings.port, 26735);
    ASSERT_TRUE(Connect::write_remote_settings(path, {true, 8080}, error)) << error;
    ASSERT_TRUE(Connect::read_remote_settings(path, settings, error));
    EXPECT_TRUE(settings.enabled);
    EXPECT_EQ(settings.port, 8080);
    for (const char* text : {"port=1024\n", "port=65536\n", "port=99999999999\n", "port=-5\n", "port=80x\n",
                             "enabled=yes\n", "passcode=1234\n"}) {
        scratch.write("bad", text);
        EXPECT_FALSE(Connect::read_remote_settings(scratch / "bad", settings, error)) << text;
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(settings.port, 8080) << text; // left as it was
    }
}

} // namespace

#include "remote/service_announcement.h"

namespace {

struct AnnouncerLog {
    std::vector<int> published;
    int withdrawn = 0;
};

class RecordingAnnouncer : public Connect::IServiceAnnouncer {
public:
    RecordingAnnouncer(AnnouncerLog& log, bool works) : mLog(log), mWorks(works) {}
    bool publish(const std::string&, uint16_t port, std::string& error) override {
        mLog.published.push_back(port);
        if (!mWorks) error = "no daemon";
        return mWorks;
    }
    void withdraw() override { ++mLog.withdrawn; }

private:
    AnnouncerLog& mLog;
    bool mWorks;
};

TEST(RemoteConnectionSwitch, AnnouncesTheServersPortAndTellsWhenItCannot) {
    orvella_test::ScratchFolder scratch;
    orvella_test::ScopedEnv config("XDG_CONFIG_HOME", scratch.path());
    for (bool works : {true, false}) {
        AnnouncerLog log;
        Connect::RemoteConnection connection;
        connection.setBindAddress("127.0.0.1");
        connection.setPortOverride(0);
        connection.setAnnouncer(std::make_unique<RecordingAnnouncer>(log, works));
        std::string error;
        ASSERT_TRUE(connection.setEnabled(true, error)) << error;
        ASSERT_TRUE(connection.running());
        EXPECT_EQ(log.published, std::vector<int>{connection.port()}); // in host order
        EXPECT_EQ(connection.describe().find("not announced") == std::string::npos, works);
        EXPECT_NE(connection.describe().find(connection.accessCode()), std::string::npos);
        ASSERT_TRUE(connection.setEnabled(false, error)) << error;
        EXPECT_FALSE(connection.running());
        EXPECT_GE(log.withdrawn, 1);
    }
}

} // namespace
