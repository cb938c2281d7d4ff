// The remote connection announced on the local network (DNS-SD through the
// Avahi daemon), so that a companion device finds the program, and the
// host's address and name shown beside it.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Zantiq::Orvella::Remote {

// The service type companion devices browse for.
extern const char kRemoteServiceType[];

class IServiceAnnouncer {
public:
    virtual ~IServiceAnnouncer() = default;
    // Publishes the service under name (empty: the host's name) on port, in
    // host order. False, with error set, when it could not be published. An
    // announcer may answer before the daemon has: pending() then stays true
    // until the outcome is known, and the listener is told of it.
    virtual bool publish(const std::string& name, uint16_t port, std::string& error) = 0;
    // Withdraws the publication; nothing when there is none.
    virtual void withdraw() = 0;
    // What happened after publishing: the name devices see now (another one
    // after a name conflict), and why the service is no longer announced
    // (empty while it is).
    virtual std::string announcedName() const { return {}; }
    virtual std::string problem() const { return {}; }
    // Whether the last publication's outcome is still to come.
    virtual bool pending() const { return false; }
    // Called, from any thread, whenever any of those changes.
    virtual void setChangeListener(std::function<void()> /*changed*/) {}
};

// The course of one publication as the daemon reports it: a name conflict
// picks the next name ("Name #2", "Name #3", ...) up to kMaxRenames times,
// then gives up; a failure of the publication or of the daemon is kept as
// the problem shown to the user. Main-thread-free: the announcer guards it.
class AnnouncementState {
public:
    static constexpr int kMaxRenames = 12;
    void started(const std::string& name);
    // The name to publish under next, or empty when it gives up.
    std::string collided();
    void established() { mProblem.clear(); }
    void failed(const std::string& why) { mProblem = why; }
    void daemonGone() { mProblem = "the Avahi daemon stopped; turn the connection off and on once it runs again"; }
    const std::string& name() const { return mName; }
    const std::string& problem() const { return mProblem; }

private:
    std::string mName;
    std::string mProblem;
    int mRenames = 0;
};

// Runs the announcer's publications and withdrawals in order on a thread of
// its own, so that a daemon that is slow or does not answer never holds up
// the caller: publish returns at once and its outcome reaches the listener.
// A publication withdrawn or replaced before its turn never runs; one that
// was running when it was withdrawn is withdrawn as soon as it returns, and
// its outcome is not told. Destroying it waits at most quitWait for the
// thread, which otherwise ends by itself once the announcer has answered.
std::unique_ptr<IServiceAnnouncer> announce_in_background(std::unique_ptr<IServiceAnnouncer> announcer,
                                                          std::chrono::milliseconds quitWait);

// The announcer over the Avahi client library, in the background: the
// client's first calls wait for the system bus, up to its 25-second timeout
// when nothing answers there.
std::unique_ptr<IServiceAnnouncer> make_avahi_announcer();

// The host's first IPv4 address that is not the loopback one (getifaddrs),
// else the loopback one; empty when it has none.
std::string host_ipv4_address();

} // namespace Zantiq::Orvella::Remote
