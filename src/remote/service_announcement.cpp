/*
 * Publishes a network service through Avahi and keeps the name and problem that result from it.
 * AvahiAnnouncer makes the library calls and turns the daemon's callbacks into changes of an
 * AnnouncementState. BackgroundAnnouncer queues requests for a worker thread that drives the
 * wrapped announcer, then copies its name and problem into the Outcome that callers read.
 * Generation numbers tie a result to the request it belongs to. Listeners are called with no lock
 * held, because they may read the announcers again.
 */
#include "remote/service_announcement.h"

#include <avahi-client/client.h>
#include <avahi-client/publish.h>
#include <avahi-common/alternative.h>
#include <avahi-common/error.h>
#include <avahi-common/malloc.h>
#include <avahi-common/thread-watch.h>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <unistd.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace Zantiq::Orvella::Remote {

// The header's extern declaration gives this constant external linkage; a const at namespace scope
// would otherwise be private to its source file.
const char kRemoteServiceType[] = "_zlq12._tcp";

namespace {

// The daemon's reports arrive on the announcement's own thread (or, while
// publishing, on the caller's): each is noted under the lock and the
// listener is told, which hands the news to the main thread.
class AvahiAnnouncer : public IServiceAnnouncer {
public:
    // The callbacks hold a bare pointer to this object, so the loop thread must be stopped before
    // the members go.
    ~AvahiAnnouncer() override { withdraw(); }

    // Builds poll, client, group and service in that order and starts the loop thread last. Until
    // then callbacks run only inside these calls, on the caller's thread, so the Avahi objects
    // need no poll lock here.
    bool publish(const std::string& name, uint16_t port, std::string& error) override {
        withdraw();
        if (port == 0) {
            error = "no port to announce";
            return false;
        }
        mPoll = avahi_threaded_poll_new();
        if (!mPoll) {
            error = "the announcement's event loop could not be made";
            return false;
        }
        // One byte less than the buffer is offered to gethostname, so the last byte stays zero and
        // a cut-off name is still terminated.
        char host[256] = {};
        std::string shown = name;
        if (shown.empty()) shown = gethostname(host, sizeof host - 1) == 0 && *host ? host : "Orvella";
        {
            // Set before the client exists, since its creation can already report a state.
            // addService() reads mPort without the lock, which works because it is written while
            // no loop thread runs.
            std::lock_guard<std::mutex> lock(mMutex);
            mState.started(shown);
            mPort = port;
        }
        int failure = 0;
        // Without flags, creation fails when the daemon is absent instead of waiting for it.
        // clientChanged can run before this returns, while mClient is still null, so it uses only
        // its own arguments.
        mClient = avahi_client_new(avahi_threaded_poll_get(mPoll), AvahiClientFlags(0), &AvahiAnnouncer::clientChanged,
                                   this, &failure);
        if (!mClient)
            return failed(failure == AVAHI_ERR_NO_DAEMON
                              ? std::string("the Avahi daemon is not running")
                              : std::string("the Avahi daemon is not reachable: ") + avahi_strerror(failure),
                          error);
        if (avahi_client_get_state(mClient) != AVAHI_CLIENT_S_RUNNING)
            return failed("the Avahi daemon is not running", error);
        mGroup = avahi_entry_group_new(mClient, &AvahiAnnouncer::groupChanged, this);
        // The error text is built before failed() runs, and so before the client it is read from
        // is freed.
        if (!mGroup || !addService(mGroup, shown))
            return failed(std::string("the service could not be published: ") +
                              avahi_strerror(avahi_client_errno(mClient)),
                          error);
        if (avahi_threaded_poll_start(mPoll) < 0) return failed("the announcement's event loop did not start", error);
        mRunning = true;
        return true;
    }

    // Works on a half-built publication too, as each step checks its pointer. The thread stops
    // first so that no callback meets a freed object; then group, client and poll go, each before
    // what it depends on. Must not be called from a callback: the stop would wait for its own
    // thread.
    void withdraw() override {
        if (mPoll && mRunning) avahi_threaded_poll_stop(mPoll);
        mRunning = false;
        if (mGroup) avahi_entry_group_free(mGroup);
        mGroup = nullptr;
        if (mClient) avahi_client_free(mClient);
        mClient = nullptr;
        if (mPoll) avahi_threaded_poll_free(mPoll);
        mPoll = nullptr;
        // Locked only now: stopping the loop waits for a running callback, which may itself be
        // waiting for this mutex in note().
        std::lock_guard<std::mutex> lock(mMutex);
        mState = AnnouncementState();
    }

    std::string announcedName() const override {
        std::lock_guard<std::mutex> lock(mMutex);
        return mState.name();
    }
    std::string problem() const override {
        std::lock_guard<std::mutex> lock(mMutex);
        return mState.problem();
    }
    void setChangeListener(std::function<void()> changed) override {
        std::lock_guard<std::mutex> lock(mMutex);
        mChanged = std::move(changed);
    }

private:
    // The port goes in host order: the library puts it in network order itself.
    bool addService(AvahiEntryGroup* group, const std::string& name) {
        // Offers the service on all interfaces over IPv4, with the default domain and host. Adding
        // only fills the group; nothing is announced until the commit, which is skipped when
        // adding fails.
        return avahi_entry_group_add_service(group, AVAHI_IF_UNSPEC, AVAHI_PROTO_INET, AvahiPublishFlags(0),
                                             name.c_str(), kRemoteServiceType, nullptr, nullptr, mPort,
                                             nullptr) >= 0 &&
               avahi_entry_group_commit(group) >= 0;
    }

    // Runs the state change under the lock, then tells the listener.
    template <class Change> void note(Change change) {
        // The listener is copied and called after unlocking. reported() takes the shared mutex and
        // then this one through announcedName(), so a call under the lock would deadlock.
        std::function<void()> changed;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            change(mState);
            changed = mChanged;
        }
        if (changed) changed();
    }

    static void groupChanged(AvahiEntryGroup* group, AvahiEntryGroupState state, void* self) {
        auto* announcer = static_cast<AvahiAnnouncer*>(self);
        switch (state) {
        case AVAHI_ENTRY_GROUP_ESTABLISHED: announcer->note([](AnnouncementState& s) { s.established(); }); break;
        case AVAHI_ENTRY_GROUP_COLLISION: {
            // Another device has the name: publish under the next one.
            std::string next;
            // note() runs the change before it returns, so next is filled in here. Empty means
            // collided() gave up and has already recorded the problem.
            announcer->note([&next](AnnouncementState& s) { next = s.collided(); });
            if (next.empty()) break;
            // The group still holds the entry with the conflicting name; it must be emptied before
            // the new one is added.
            avahi_entry_group_reset(group);
            if (!announcer->addService(group, next))
                announcer->note([](AnnouncementState& s) { s.failed("the renamed service could not be published"); });
            break;
        }
        case AVAHI_ENTRY_GROUP_FAILURE: {
            const std::string why = avahi_strerror(avahi_client_errno(avahi_entry_group_get_client(group)));
            announcer->note([&why](AnnouncementState& s) { s.failed("the announcement failed: " + why); });
            break;
        }
        default: break;
        }
    }

    static void clientChanged(AvahiClient*, AvahiClientState state, void* self) {
        auto* announcer = static_cast<AvahiAnnouncer*>(self);
        // Nothing reconnects from here: the next publish() discards this client and makes a new
        // one.
        if (state == AVAHI_CLIENT_FAILURE) announcer->note([](AnnouncementState& s) { s.daemonGone(); });
        if (state == AVAHI_CLIENT_S_COLLISION)
            announcer->note([](AnnouncementState& s) { s.failed("the host's name conflicts with another device's"); });
    }

    // Frees whatever publish() had built. withdraw() also resets mState, so the reason survives
    // only in error.
    bool failed(const std::string& why, std::string& error) {
        error = why;
        withdraw();
        return false;
    }

    AvahiThreadedPoll* mPoll = nullptr;
    AvahiClient* mClient = nullptr;
    AvahiEntryGroup* mGroup = nullptr;
    bool mRunning = false;
    uint16_t mPort = 0;
    // Guards mState and mChanged only. The Avahi pointers and mRunning belong to the thread that
    // calls publish() and withdraw().
    mutable std::mutex mMutex;
    AnnouncementState mState;
    std::function<void()> mChanged;
};

// The publications and withdrawals wait in a queue for the announcer's own
// thread. Each request takes the next generation; a publication's outcome
// counts only while its generation is the latest asked for.
class BackgroundAnnouncer final : public IServiceAnnouncer {
public:
    // The announcer must not be null: the worker uses it unchecked. No thread starts until the
    // first publish().
    BackgroundAnnouncer(std::unique_ptr<IServiceAnnouncer> announcer, std::chrono::milliseconds quitWait)
        : mShared(std::make_shared<Shared>()), mQuitWait(quitWait) {
        mShared->announcer = std::move(announcer);
    }

    ~BackgroundAnnouncer() override {
        if (!mWorker.joinable()) return;
        Shared& s = *mShared;
        std::unique_lock<std::mutex> lock(s.mutex);
        // Clearing the listener keeps later reports from picking it up. The new generation makes a
        // queued publication stale, and the withdrawal wakes the worker for its last job.
        s.changed = nullptr;
        s.closing = true;
        s.jobs.push_back({false, ++s.generation, {}, 0});
        s.wake.notify_one();
        // The wait releases the mutex, which the worker needs to set finished. After a detach, the
        // worker's own shared_ptr keeps Shared alive.
        if (s.done.wait_for(lock, mQuitWait, [&s] { return s.finished; })) {
            lock.unlock();
            mWorker.join();
        } else {
            // Still waiting for the daemon: the thread ends by itself later.
            lock.unlock();
            mWorker.detach();
        }
    }

    // Always true, with error untouched: even a refusal such as port 0 shows up later in
    // problem().
    bool publish(const std::string& name, uint16_t port, std::string&) override {
        std::lock_guard<std::mutex> lock(mShared->mutex);
        if (!mWorker.joinable()) mWorker = std::thread([shared = mShared] { run(*shared); });
        // If requests 1 and 2 are both queued before the worker wakes, generation is 2, so job 1
        // is skipped and only job 2 is published.
        mShared->jobs.push_back({true, ++mShared->generation, name, port});
        mShared->outcome = Outcome{};
        mShared->outcome.pending = true;
        mShared->wake.notify_one();
        return true;
    }

    void withdraw() override {
        std::lock_guard<std::mutex> lock(mShared->mutex);
        // Callers see the publication gone at once, though the worker may take it down later. The
        // listener is not told.
        mShared->outcome = Outcome{};
        if (!mWorker.joinable()) return; // nothing was ever published
        mShared->jobs.push_back({false, ++mShared->generation, {}, 0});
        mShared->wake.notify_one();
    }

    std::string announcedName() const override {
        std::lock_guard<std::mutex> lock(mShared->mutex);
        return mShared->outcome.name;
    }
    std::string problem() const override {
        std::lock_guard<std::mutex> lock(mShared->mutex);
        return mShared->outcome.problem;
    }
    bool pending() const override {
        std::lock_guard<std::mutex> lock(mShared->mutex);
        return mShared->outcome.pending;
    }
    void setChangeListener(std::function<void()> changed) override {
        std::lock_guard<std::mutex> lock(mShared->mutex);
        mShared->changed = std::move(changed);
    }

private:
    struct Job {
        bool publish = false;
        uint64_t generation = 0;
        std::string name;
        uint16_t port = 0;
    };
    struct Outcome {
        bool pending = false;
        std::string name, problem;
    };
    // Lives as long as the thread or the announcer, whichever is longer.
    // Locks are taken in one order: this mutex, then the announcer's own.
    struct Shared {
        std::mutex mutex;
        // wake tells the worker of a new job; done tells the destructor that the worker has
        // finished.
        std::condition_variable wake, done;
        std::deque<Job> jobs;
        uint64_t generation = 0; // of the latest request
        uint64_t live = 0;       // of the publication the announcer holds; 0: none
        Outcome outcome;
        bool closing = false, finished = false;
        std::function<void()> changed;
        std::unique_ptr<IServiceAnnouncer> announcer;
    };

    // The daemon's later reports about the publication in force.
    static void reported(Shared& s) {
        std::function<void()> tell;
        {
            std::lock_guard<std::mutex> lock(s.mutex);
            // After a withdrawal, live may be 1 and generation 2: the report concerns a
            // publication nobody wants now and is dropped. Reports made during publish() are
            // dropped as well, and run() reads their result itself.
            if (s.live == 0 || s.live != s.generation) return;
            s.outcome.name = s.announcer->announcedName();
            s.outcome.problem = s.announcer->problem();
            tell = s.changed;
        }
        if (tell) tell();
    }

    static void run(Shared& s) {
        // Capturing s by reference holds because the announcer is destroyed at the end of this
        // function, while the thread still owns Shared.
        s.announcer->setChangeListener([&s] { reported(s); });
        for (;;) {
            Job job;
            {
                std::unique_lock<std::mutex> lock(s.mutex);
                s.wake.wait(lock, [&s] { return !s.jobs.empty(); });
                job = std::move(s.jobs.front());
                s.jobs.pop_front();
                // Nothing is held, so there is nothing to take down. The destructor's withdrawal
                // is the last job, hence closing with an empty queue ends the loop.
                if (!job.publish && s.live == 0) {
                    if (s.closing && s.jobs.empty()) break;
                    continue;
                }
                // Withdrawn or replaced before its turn: never published.
                if (job.publish && job.generation != s.generation) continue;
            }
            if (!job.publish) {
                // Called without the mutex: withdrawing waits for the loop thread, which may be in
                // reported() waiting for that same mutex.
                s.announcer->withdraw();
                std::lock_guard<std::mutex> lock(s.mutex);
                s.live = 0;
                if (s.closing && s.jobs.empty()) break;
                continue;
            }
            std::string error;
            // Also unlocked, since a callback on this very thread may enter reported(), and
            // callers must not wait for the daemon.
            const bool published = s.announcer->publish(job.name, job.port, error);
            std::function<void()> tell;
            {
                std::lock_guard<std::mutex> lock(s.mutex);
                // Recorded even for an outdated job, so that the withdrawal queued behind it finds
                // something to take down.
                s.live = published ? job.generation : 0;
                // Asked away meanwhile: the request that followed takes it down.
                if (job.generation != s.generation) continue;
                s.outcome.pending = false;
                if (published) {
                    // Catches changes reported while publish() ran; from now on live matches and
                    // reported() passes them on.
                    s.outcome.name = s.announcer->announcedName();
                    s.outcome.problem = s.announcer->problem();
                } else {
                    s.outcome.problem = error.empty() ? "the announcement failed" : error;
                }
                tell = s.changed;
            }
            if (tell) tell();
        }
        // live is 0 on both ways out of the loop, so a late report returns before it touches the
        // announcer. Destroyed before finished is set, so the destructor's wait covers this too.
        s.announcer.reset();
        std::lock_guard<std::mutex> lock(s.mutex);
        s.finished = true;
        s.done.notify_all();
    }

    std::shared_ptr<Shared> mShared;
    std::chrono::milliseconds mQuitWait;
    // Joinable from the first publish() on, which withdraw() and the destructor take as the sign
    // that a worker exists.
    std::thread mWorker;
};

} // namespace

void AnnouncementState::started(const std::string& name) {
    mName = name;
    mProblem.clear();
    // The count covers one whole publication; established() does not reset it.
    mRenames = 0;
}

std::string AnnouncementState::collided() {
    // Twelve collisions each yield a new name; the thirteenth finds mRenames at 12 and gives up,
    // naming the last one tried.
    if (mRenames >= kMaxRenames) {
        mProblem = "the name \"" + mName + "\" and its alternatives are taken on the network";
        return {};
    }
    ++mRenames;
    char* next = avahi_alternative_service_name(mName.c_str());
    if (next == nullptr) {
        mProblem = "no other name could be made for the service";
        return {};
    }
    // The library allocated next, so it is copied and then released with avahi_free.
    mName = next;
    avahi_free(next);
    return mName;
}

std::unique_ptr<IServiceAnnouncer> announce_in_background(std::unique_ptr<IServiceAnnouncer> announcer,
                                                          std::chrono::milliseconds quitWait) {
    return std::make_unique<BackgroundAnnouncer>(std::move(announcer), quitWait);
}

// The quit waits this long at most for the daemon to take the service back.
constexpr std::chrono::milliseconds kAvahiQuitWait{500};

std::unique_ptr<IServiceAnnouncer> make_avahi_announcer() {
    return announce_in_background(std::make_unique<AvahiAnnouncer>(), kAvahiQuitWait);
}

std::string host_ipv4_address() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return {};
    std::string loopback, found;
    for (ifaddrs* a = list; a && found.empty(); a = a->ifa_next) {
        // An interface may have no address at all, so the pointer is checked before its family is
        // read.
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET || !(a->ifa_flags & IFF_UP)) continue;
        char text[INET_ADDRSTRLEN] = {};
        const auto* in = reinterpret_cast<const sockaddr_in*>(a->ifa_addr);
        if (!inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) continue;
        if (a->ifa_flags & IFF_LOOPBACK) {
            // Remembered only as a fallback: the search goes on until an address on another
            // interface ends the loop.
            if (loopback.empty()) loopback = text;
        } else {
            found = text;
        }
    }
    freeifaddrs(list);
    return found.empty() ? loopback : found;
}

} // namespace Zantiq::Orvella::Remote
