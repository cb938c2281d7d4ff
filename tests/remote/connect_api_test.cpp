// The command queue: commands run one per main-thread call in arrival order,
// are dropped while the user is busy, and die unrun at shut-down.
#include "remote/connect_api.h"
#include "workspace/custom_pal_commands.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <filesystem>

#include <functional>
#include <string>
#include <vector>

using namespace Zantiq::Orvella;
using Remote::API;

namespace {

// Commands keep a reference to the log, so it must outlive them. Names are added on execution and
// destroyed counts run and unrun commands alike, which lets a test tell a dropped command from one
// still waiting.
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
        // Calls meant for the main thread are only stored, so each test decides when and in which
        // order they run.
        API::setMainThreadPost([this](std::function<void()> call) { pending.push_back(std::move(call)); });
        // Reads the flag afresh at each asking, so a test can change busy between two calls.
        API::setBusyTest([this] { return busy; });
    }
    void TearDown() override {
        // Shut down before the hooks are cleared. Both hooks capture this fixture and must not
        // stay behind for a later test.
        API::Shutdown();
        API::setMainThreadPost(nullptr);
        API::setBusyTest(nullptr);
    }
    void queue(const std::string& name) {
        EXPECT_EQ(API::Instance()->QueueEvent(std::make_unique<LoggedCommand>(log, name)), Remote::kAcknowledgeReply);
    }
    void runPending() {
        // The list is moved out first, so a call that posts another adds to a new list and does
        // not disturb the loop. The clear leaves the moved-from vector in a known state.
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
    // One call made while busy empties the whole queue, not just its own command, so both a and b
    // are destroyed.
    pending[0]();
    EXPECT_EQ(log.destroyed, 2);
    busy = false;
    queue("c");
    // Calls are not tied to commands. Three are run here for one queued command: the first takes c
    // and the other two find the queue empty and do nothing.
    runPending(); // two calls of the dropped ones arrive first
    EXPECT_EQ(log.ran, (std::vector<std::string>{"c"}));
}

TEST_F(CommandQueue, ShutdownDestroysQueuedCommandsUnrunAndIsRepeatable) {
    queue("a");
    queue("b");
    API::Shutdown();
    EXPECT_EQ(log.destroyed, 2);
    // A second shut-down has nothing left to destroy and must do no harm.
    API::Shutdown();
    runPending(); // a late call meets a fresh, empty queue
    EXPECT_TRUE(log.ran.empty());
    EXPECT_EQ(API::Instance()->queued(), 0u);
}

} // namespace

#include "commands/menu_state.h"
#include "remote/access_code.h"
#include "remote/remote_connection.h"
#include "support/test_support.h"

namespace {

TEST(RemoteBusy, AMenuShownOrTornOffCountsAsBusy) {
    EXPECT_FALSE(Remote::program_is_busy());
    in_modal_menu_state = true;
    EXPECT_TRUE(Remote::program_is_busy());
    // Cleared before the other flag is set, so each flag is shown to count as busy by itself. Both
    // are globals and have to be false again for later tests.
    in_modal_menu_state = false;
    tearing_off_menu = true;
    EXPECT_TRUE(Remote::program_is_busy());
    tearing_off_menu = false;
}

TEST(RemoteSettingsFile, OffByDefaultAndBadFilesOrPortsAreRefusedWithoutChange) {
    orvella_test::ScratchFolder scratch;
    const std::string path = scratch / "orvella/remote-connection";
    Remote::RemoteSettings settings;
    std::string error;
    // Nothing has been written at this path yet: a missing file is no error and gives the
    // defaults.
    ASSERT_TRUE(Remote::read_remote_settings(path, settings, error));
    EXPECT_FALSE(settings.enabled);
    EXPECT_EQ(settings.port, 26735);
    ASSERT_TRUE(Remote::write_remote_settings(path, {true, 8080, "Studio \xC3\xA9"}, error)) << error;
    ASSERT_TRUE(Remote::read_remote_settings(path, settings, error));
    EXPECT_TRUE(settings.enabled);
    EXPECT_EQ(settings.port, 8080);
    EXPECT_EQ(settings.serviceName, "Studio \xC3\xA9");
    // Each text breaks one rule. Ports must lie above 1024 and at most 65535 with nothing after
    // the digits, and names must be valid UTF-8 without control characters. The last name has 64
    // bytes, one more than a DNS label holds.
    for (const char* text : {"port=1024\n", "port=65536\n", "port=99999999999\n", "port=-5\n", "port=80x\n",
                             "enabled=yes\n", "passcode=1234\n", "name=a\tb\n", "name=\xC3\n", "name=\xFF\xFE\n",
                             "name=0123456789012345678901234567890123456789012345678901234567890123\n"}) {
        scratch.write("bad", text);
        EXPECT_FALSE(Remote::read_remote_settings(scratch / "bad", settings, error)) << text;
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(settings.port, 8080) << text; // left as it was
    }
}

} // namespace

#include "remote/service_announcement.h"

namespace {

// Kept apart from the announcer because the connection owns that one. Tests declare the log before
// the connection, so it is destroyed after it and the announcer's reference stays valid.
struct AnnouncerLog {
    std::vector<int> published;
    std::vector<std::string> names;
    int withdrawn = 0;
    // What the daemon reports later, and the listener to tell.
    std::string problem, renamed;
    std::function<void()> changed;
};

class RecordingAnnouncer : public Remote::IServiceAnnouncer {
public:
    RecordingAnnouncer(AnnouncerLog& log, bool works) : mLog(log), mWorks(works) {}
    bool publish(const std::string& name, uint16_t port, std::string& error) override {
        mLog.published.push_back(port);
        mLog.names.push_back(name);
        // A new publication starts without a problem and under the name asked for. A test then
        // changes these two fields to play a later report from the daemon.
        mLog.problem.clear();
        mLog.renamed = name;
        if (!mWorks) error = "no daemon";
        return mWorks;
    }
    void withdraw() override { ++mLog.withdrawn; }
    std::string announcedName() const override { return mLog.renamed; }
    std::string problem() const override { return mLog.problem; }
    void setChangeListener(std::function<void()> changed) override { mLog.changed = std::move(changed); }

private:
    AnnouncerLog& mLog;
    bool mWorks;
};

TEST(RemoteConnectionSwitch, AnnouncesTheServersPortAndTellsWhenItCannot) {
    orvella_test::ScratchFolder scratch;
    // Sends the settings and the access code file to the scratch folder, so the test does not
    // touch the user's own configuration.
    orvella_test::ScopedEnv config("XDG_CONFIG_HOME", scratch.path());
    for (bool works : {true, false}) {
        AnnouncerLog log;
        Remote::RemoteConnection connection;
        connection.setBindAddress("127.0.0.1");
        // Port 0 lets the system pick a free one, so the published port has to be the one really
        // bound, not the 0 asked for.
        connection.setPortOverride(0);
        connection.setAnnouncer(std::make_unique<RecordingAnnouncer>(log, works));
        std::string error;
        // Switching on succeeds in both rounds: a failed announcement does not stop the server, it
        // only shows in the description.
        ASSERT_TRUE(connection.setEnabled(true, error)) << error;
        ASSERT_TRUE(connection.running());
        EXPECT_EQ(log.published, std::vector<int>{connection.port()}); // in host order
        // The left side is true when the text is absent, so "not announced" must appear exactly
        // when publishing failed.
        EXPECT_EQ(connection.describe().find("not announced") == std::string::npos, works);
        EXPECT_NE(connection.describe().find(connection.accessCode()), std::string::npos);
        ASSERT_TRUE(connection.setEnabled(false, error)) << error;
        EXPECT_FALSE(connection.running());
        EXPECT_GE(log.withdrawn, 1);
    }
}

} // namespace

namespace {

// A connection on a free loopback port whose announcements the log records.
void ListenOnLoopback(Remote::RemoteConnection& connection, AnnouncerLog& log) {
    connection.setBindAddress("127.0.0.1");
    // The override wins over the port in the settings, so tests can apply 26735 while the server
    // listens on a free port.
    connection.setPortOverride(0);
    connection.setAnnouncer(std::make_unique<RecordingAnnouncer>(log, true));
}

// The Preferences page's OK: a new name, code or port restarts the server
// and the announcement once; the same settings restart nothing; a name or
// code that cannot be used changes nothing.

// A fresh user has no configuration folder yet, not even its parent:
// switching the connection on makes them, the user's alone, with the code
// file and the settings in them.
TEST(RemoteConnectionSettings, AFreshUserWithoutAConfigurationFolderSwitchesItOn) {
    orvella_test::ScratchFolder scratch;
    // Two levels below the scratch folder, so both the configuration folder and its parent are
    // missing at the start.
    const std::string config = scratch.path() + "/home/.config";
    orvella_test::ScopedEnv configHome("XDG_CONFIG_HOME", config);
    ASSERT_FALSE(std::filesystem::exists(scratch.path() + "/home"));
    AnnouncerLog log;
    Remote::RemoteConnection connection;
    ListenOnLoopback(connection, log);
    std::string error;
    // An empty code asks for no change. With none saved yet, one is made.
    ASSERT_TRUE(connection.applySettings({true, 26735, "Studio"}, "", error)) << error;
    EXPECT_TRUE(connection.running());
    EXPECT_FALSE(connection.accessCode().empty());
    for (const std::string& folder : {config, config + "/orvella"}) {
        struct stat info {};
        ASSERT_EQ(::stat(folder.c_str(), &info), 0) << folder;
        // Compares all the permission bits, so access for the group or others would fail the test
        // as surely as a missing right of the owner.
        EXPECT_EQ(info.st_mode & 0777, 0700u) << folder;
    }
    EXPECT_TRUE(std::filesystem::exists(config + "/orvella/remote-access-code"));
    EXPECT_TRUE(std::filesystem::exists(config + "/orvella/remote-connection"));
}

TEST(RemoteConnectionSettings, ANewNameOrCodeRestartsOnceAndBadOnesChangeNothing) {
    orvella_test::ScratchFolder scratch;
    orvella_test::ScopedEnv config("XDG_CONFIG_HOME", scratch.path());
    AnnouncerLog log;
    Remote::RemoteConnection connection;
    ListenOnLoopback(connection, log);
    std::string error;
    ASSERT_TRUE(connection.applySettings({true, 26735, "Studio"}, "", error)) << error;
    ASSERT_TRUE(connection.running());
    const std::string firstCode = connection.accessCode();
    ASSERT_FALSE(firstCode.empty()); // made at random on first use
    EXPECT_EQ(log.names, std::vector<std::string>{"Studio"});

    const struct {
        const char* what;
        Remote::RemoteSettings settings;
        std::string code;
        bool applies;
        // A running total, not a count for the step: it stays at 3 through all the refused steps,
        // which shows that none of them restarted anything.
        size_t publications; // after the step
    } steps[] = {
        {"the same settings", {true, 26735, "Studio"}, "", true, 1},
        {"the same code typed again", {true, 26735, "Studio"}, firstCode, true, 1},
        {"a new name", {true, 26735, "Attic"}, "", true, 2},
        {"a new code", {true, 26735, "Attic"}, "chosen-code-77", true, 3},
        {"a code too short", {true, 26735, "Attic"}, "abc", false, 3},
        {"a code with a space", {true, 26735, "Attic"}, "has space1", false, 3},
        {"a name with a control character", {true, 26735, "At\x01tic"}, "", false, 3},
        {"a port out of range", {true, 70000, "Attic"}, "", false, 3},
    };
    // The steps share one connection and build on each other. Each is compared with what the last
    // accepted step left, so their order matters: the refused ones differ from "Attic" and its
    // code in a single point.
    for (const auto& step : steps) {
        EXPECT_EQ(connection.applySettings(step.settings, step.code, error), step.applies) << step.what << error;
        EXPECT_EQ(log.names.size(), step.publications) << step.what;
        EXPECT_TRUE(connection.running()) << step.what;
    }
    EXPECT_EQ(log.names.back(), "Attic");
    EXPECT_EQ(connection.accessCode(), "chosen-code-77");
    EXPECT_EQ(connection.savedSettings().serviceName, "Attic"); // the refused ones saved nothing
    std::string kept;
    // Read back from the file, so the accepted code was saved as well as used, and the refused
    // ones did not overwrite it.
    EXPECT_EQ(Remote::load_or_make_access_code(Remote::access_code_path(), kept), "chosen-code-77");

    // Turned off: stopped, withdrawn, saved as off.
    ASSERT_TRUE(connection.applySettings({false, 26735, "Attic"}, "", error)) << error;
    EXPECT_FALSE(connection.running());
    EXPECT_FALSE(connection.savedSettings().enabled);
}

// What the daemon reports after publishing reaches the shown state on the
// main thread: another name after a conflict, the daemon gone.
TEST(RemoteConnectionSettings, LaterAnnouncementReportsReachTheShownState) {
    orvella_test::ScratchFolder scratch;
    orvella_test::ScopedEnv config("XDG_CONFIG_HOME", scratch.path());
    // Holds the posted calls until the test runs them, and outlives the connection so that one can
    // be run after it is gone.
    std::vector<std::function<void()>> mainThread;
    Remote::API::setMainThreadPost([&mainThread](std::function<void()> call) { mainThread.push_back(call); });
    AnnouncerLog log;
    {
        Remote::RemoteConnection connection;
        ListenOnLoopback(connection, log);
        std::string error;
        ASSERT_TRUE(connection.applySettings({true, 26735, "Studio"}, "", error)) << error;
        EXPECT_NE(connection.describe().find("\"Studio\""), std::string::npos) << connection.describe();
        // The connection must have registered its listener by now; calling an empty std::function
        // would throw.
        ASSERT_TRUE(log.changed);

        log.renamed = "Studio #2";
        log.changed(); // from the announcement's thread
        EXPECT_EQ(connection.announcedName(), "Studio"); // not before the main thread runs it
        ASSERT_EQ(mainThread.size(), 1u);
        // Runs the newest call but leaves it in the list, so the list grows with each report and
        // back() is always the latest one.
        mainThread.back()();
        EXPECT_EQ(connection.announcedName(), "Studio #2");
        EXPECT_NE(connection.describe().find("\"Studio #2\""), std::string::npos);

        log.problem = "the Avahi daemon stopped";
        log.changed();
        mainThread.back()();
        EXPECT_EQ(connection.announceError(), "the Avahi daemon stopped");
        EXPECT_NE(connection.describe().find("not announced"), std::string::npos);
        EXPECT_TRUE(connection.running()); // still reached by its address
        // Queued but deliberately not run before the block ends and destroys the connection. The
        // call must notice that its connection is gone.
        log.changed();
    }
    // A report still queued when the connection is gone changes nothing.
    mainThread.back()();
    // The hook refers to the local list, so it is removed before the list goes out of scope.
    Remote::API::setMainThreadPost(nullptr);
}

TEST(RemoteAnnouncementState, ConflictsPickTheNextNameUntilItGivesUp) {
    Remote::AnnouncementState state;
    state.started("Studio");
    EXPECT_EQ(state.collided(), "Studio #2");
    EXPECT_EQ(state.collided(), "Studio #3");
    state.established();
    EXPECT_TRUE(state.problem().empty());
    // Two renames are already used, and being established in between does not reset the count. The
    // loop uses up the rest, kMaxRenames - 2 of them, and the next conflict gets an empty name,
    // which means giving up.
    for (int i = 2; i < Remote::AnnouncementState::kMaxRenames; ++i) EXPECT_FALSE(state.collided().empty());
    EXPECT_TRUE(state.collided().empty());
    EXPECT_NE(state.problem().find("taken"), std::string::npos);
    // Starting again clears the problem left by the conflicts.
    state.started("Other");
    EXPECT_TRUE(state.problem().empty());
    state.daemonGone();
    EXPECT_NE(state.problem().find("Avahi daemon"), std::string::npos);
}

} // namespace

#include "remote/remote_preferences.h"

namespace {

// The line reads as a stream reads a number; 1024 and below (or no number)
// is the default port, past 65535 refused rather than cut to 16 bits.
TEST(RemotePreferencesPage, PortLineReadsAsAStreamReadsANumberNeverWrapped) {
    // 91919 and 123456 are the telling cases: cut to 16 bits they would become 26383 and 57920,
    // both ports that look usable, so a wrapped number would go unnoticed. A refusal must also
    // give an error text.
    const struct {
        const wchar_t* text;
        bool ok;
        int port;
    } cases[] = {
        {L"", true, 26735},       {L"  ", true, 26735},     {L" 8080 ", true, 8080},   {L"1025", true, 1025},
        {L"65535", true, 65535},  {L"1024", true, 26735},   {L"0", true, 26735},       {L"-5", true, 26735},
        {L"abc", true, 26735},    {L"  8080xyz", true, 8080}, {L"+2000", true, 2000}, {L"8080x", true, 8080},
        {L"65536", false, 0},     {L"91919", false, 0},     {L"123456", false, 0},
        {L"99999999999999999999", false, 0},
    };
    for (const auto& c : cases) {
        int port = 0;
        std::string error;
        EXPECT_EQ(Remote::read_port_text(c.text, port, error), c.ok) << w_to_utf8(c.text);
        // The port is compared only when the text is accepted; what a refusal leaves in it is not
        // part of the test.
        if (c.ok) EXPECT_EQ(port, c.port) << w_to_utf8(c.text);
        else EXPECT_FALSE(error.empty());
    }
}

} // namespace
