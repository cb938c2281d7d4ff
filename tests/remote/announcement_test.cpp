// The announcement never holds up its caller: publications run on the
// announcer's own thread, those asked away before their turn never run, and
// the outcome reaches the listener. A connection started over a system bus
// that never answers starts at once each time, tells nothing at its start,
// and its state says once that it is not announced when the bus gives up.
#include "platform/strings/string_conversions.h"
#include "remote/connect_api.h"
#include "remote/remote_connection.h"
#include "remote/service_announcement.h"
#include "support/data_source_lookup.h"
#include "support/silent_system_bus.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <dirent.h>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace announcement_test {

namespace Remote = Zantiq::Orvella::Remote;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// An announcer whose publications wait until the test lets them finish.
struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    bool works = true;
    std::vector<std::string> published; // names, as publish began
    int withdrawn = 0;

    void letThrough() {
        std::lock_guard<std::mutex> lock(mutex);
        open = true;
        changed.notify_all();
    }
    // Waits until `count` publications have begun; false after 5 s.
    bool began(size_t count) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, 5s, [&] { return published.size() >= count; });
    }
};

class GatedAnnouncer : public Remote::IServiceAnnouncer {
public:
    explicit GatedAnnouncer(std::shared_ptr<Gate> gate) : mGate(std::move(gate)) {}
    bool publish(const std::string& name, uint16_t, std::string& error) override {
        std::unique_lock<std::mutex> lock(mGate->mutex);
        mGate->published.push_back(name);
        mGate->changed.notify_all();
        mGate->changed.wait(lock, [&] { return mGate->open; });
        mName = name;
        if (!mGate->works) error = "the daemon said no";
        return mGate->works;
    }
    void withdraw() override {
        std::lock_guard<std::mutex> lock(mGate->mutex);
        ++mGate->withdrawn;
    }
    std::string announcedName() const override { return mName; }

private:
    std::shared_ptr<Gate> mGate;
    std::string mName;
};

// What the listener was told, from the announcer's thread.
struct Told {
    std::mutex mutex;
    std::condition_variable changed;
    int times = 0;
    void tell() {
        std::lock_guard<std::mutex> lock(mutex);
        ++times;
        changed.notify_all();
    }
    bool reached(int count) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, 5s, [&] { return times >= count; });
    }
};

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

TEST(RemoteAnnouncementInBackground, PublishAnswersAtOnceAndTheOutcomeReachesTheListener) {
    for (bool works : {true, false}) {
        SCOPED_TRACE(works);
        auto gate = std::make_shared<Gate>();
        gate->works = works;
        Told told;
        auto announcer = Remote::announce_in_background(std::make_unique<GatedAnnouncer>(gate), 2000ms);
        announcer->setChangeListener([&told] { told.tell(); });
        std::string error;
        const auto start = Clock::now();
        ASSERT_TRUE(announcer->publish("Studio", 26735, error));
        EXPECT_LT(SecondsSince(start), 1.0); // the daemon has not answered yet
        ASSERT_TRUE(gate->began(1));
        EXPECT_TRUE(announcer->pending());
        EXPECT_EQ(announcer->announcedName(), "");
        EXPECT_EQ(announcer->problem(), "");
        gate->letThrough();
        ASSERT_TRUE(told.reached(1));
        EXPECT_FALSE(announcer->pending());
        EXPECT_EQ(announcer->announcedName(), works ? "Studio" : "");
        EXPECT_EQ(announcer->problem(), works ? "" : "the daemon said no");
        announcer.reset(); // takes the publication back and ends its thread
        EXPECT_EQ(gate->withdrawn, works ? 1 : 0);
        EXPECT_EQ(told.times, 1);
    }
}

// Restarts while the daemon is silent do not pile up: of the publications
// asked for meanwhile only the last runs once the first returns, and the
// first's outcome is never told.
TEST(RemoteAnnouncementInBackground, PublicationsAskedAwayBeforeTheirTurnNeverRun) {
    auto gate = std::make_shared<Gate>();
    Told told;
    auto announcer = Remote::announce_in_background(std::make_unique<GatedAnnouncer>(gate), 2000ms);
    announcer->setChangeListener([&told] { told.tell(); });
    std::string error;
    ASSERT_TRUE(announcer->publish("First", 26735, error));
    ASSERT_TRUE(gate->began(1));
    const auto start = Clock::now();
    for (int i = 2; i <= 8; ++i) {
        announcer->withdraw();
        ASSERT_TRUE(announcer->publish("Name " + std::to_string(i), 26735, error));
    }
    EXPECT_LT(SecondsSince(start), 1.0);
    gate->letThrough();
    ASSERT_TRUE(told.reached(1));
    EXPECT_EQ(gate->published, (std::vector<std::string>{"First", "Name 8"}));
    EXPECT_EQ(announcer->announcedName(), "Name 8");
    EXPECT_FALSE(announcer->pending());
    announcer.reset();
    EXPECT_EQ(told.times, 1);
    EXPECT_EQ(gate->withdrawn, 2); // the first as it returned, the last at the end
}

// A daemon that never answers holds the quit no longer than the bound.
TEST(RemoteAnnouncementInBackground, DestroyingWaitsNoLongerThanItsBound) {
    auto gate = std::make_shared<Gate>();
    auto announcer = Remote::announce_in_background(std::make_unique<GatedAnnouncer>(gate), 200ms);
    std::string error;
    ASSERT_TRUE(announcer->publish("Studio", 26735, error));
    ASSERT_TRUE(gate->began(1));
    const auto start = Clock::now();
    announcer.reset();
    EXPECT_LT(SecondsSince(start), 1.5);
    gate->letThrough(); // the thread left behind ends by itself
    for (int i = 0; i < 500; ++i) {
        {
            std::lock_guard<std::mutex> lock(gate->mutex);
            if (gate->withdrawn == 1) break;
        }
        std::this_thread::sleep_for(10ms);
    }
    std::lock_guard<std::mutex> lock(gate->mutex);
    EXPECT_EQ(gate->withdrawn, 1);
}

// The threads the process runs now.
size_t ThreadCount() {
    size_t count = 0;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (const dirent* entry = readdir(tasks))
            if (entry->d_name[0] != '.') ++count;
        closedir(tasks);
    }
    return count;
}

size_t Occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// Each start of the program starts its connection with the settings "on":
// over a system bus that never answers, each start is as quick as the first
// and says nothing; the page's state says once that the connection is not
// announced when the bus gives up, and nothing the silent starts left
// running outlives it.
TEST(RemoteConnectionOnASilentBus, EveryStartIsQuickSaysNothingAndThePageTellsOnce) {
    orvella_test::ScratchFolder scratch;
    orvella_test::ScopedEnv config("XDG_CONFIG_HOME", scratch.path());
    // A start that waited for the bus would wait 10 s.
    orvella_test::SilentSystemBus bus(10s);
    ASSERT_TRUE(bus.listening());
    std::mutex posted;
    std::vector<std::function<void()>> mainThread;
    Remote::API::setMainThreadPost([&](std::function<void()> call) {
        std::lock_guard<std::mutex> lock(posted);
        mainThread.push_back(std::move(call));
    });
    const auto runPosted = [&] {
        std::vector<std::function<void()>> calls;
        {
            std::lock_guard<std::mutex> lock(posted);
            calls.swap(mainThread);
        }
        for (auto& call : calls) call();
    };
    std::string error;
    ASSERT_TRUE(Remote::write_remote_settings(Remote::remote_settings_path(), {true, 26735, "Studio"}, error))
        << error;
    const size_t threadsBefore = ThreadCount();

    for (int start = 1; start <= 4; ++start) {
        SCOPED_TRACE(start);
        Remote::RemoteConnection connection;
        connection.setBindAddress("127.0.0.1");
        connection.setPortOverride(0);
        testing::internal::CaptureStderr();
        const auto began = Clock::now();
        connection.connect();
        const double took = SecondsSince(began);
        const std::string told = testing::internal::GetCapturedStderr();
        EXPECT_LT(took, 2.0);
        EXPECT_EQ(told, ""); // no message at the start
        ASSERT_TRUE(connection.running());
        EXPECT_TRUE(connection.announcePending());
        EXPECT_NE(connection.describe().find("being announced"), std::string::npos) << connection.describe();
        if (start < 4) {
            connection.disconnect();
            continue;
        }
        // The bus gives up: the daemon's answer reaches the page's state on
        // the main thread, without a message.
        bus.close();
        testing::internal::CaptureStderr();
        for (int i = 0; i < 500 && connection.announcePending(); ++i) {
            runPosted();
            std::this_thread::sleep_for(10ms);
        }
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_FALSE(connection.announcePending());
        EXPECT_NE(connection.announceError().find("Avahi daemon"), std::string::npos) << connection.announceError();
        auto* state = orvella_test::registered_source<std::wstring>("connection-state");
        ASSERT_NE(state, nullptr);
        const std::string shown = w_to_utf8(state->getValue());
        EXPECT_EQ(Occurrences(shown, "not announced"), 1u) << shown;
        EXPECT_EQ(Occurrences(shown, connection.announceError()), 1u) << shown;
        EXPECT_EQ(shown.find("being announced"), std::string::npos) << shown;
        connection.disconnect();
    }
    // The starts' announcement threads have all ended.
    for (int i = 0; i < 500 && ThreadCount() > threadsBefore; ++i) std::this_thread::sleep_for(10ms);
    EXPECT_LE(ThreadCount(), threadsBefore);
    Remote::API::setMainThreadPost(nullptr);
}

} // namespace announcement_test
