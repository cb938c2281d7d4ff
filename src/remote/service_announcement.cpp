#include "remote/service_announcement.h"

#include <avahi-client/client.h>
#include <avahi-client/publish.h>
#include <avahi-common/error.h>
#include <avahi-common/thread-watch.h>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <unistd.h>

namespace Zantiq::Orvella::Connect {

const char kRemoteServiceType[] = "_zlq12._tcp";

namespace {

class AvahiAnnouncer : public IServiceAnnouncer {
public:
    ~AvahiAnnouncer() override { withdraw(); }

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
        int failure = 0;
        mClient = avahi_client_new(avahi_threaded_poll_get(mPoll), AvahiClientFlags(0), nullptr, nullptr, &failure);
        if (!mClient) return failed(std::string("the Avahi daemon is not reachable: ") + avahi_strerror(failure), error);
        if (avahi_client_get_state(mClient) != AVAHI_CLIENT_S_RUNNING)
            return failed("the Avahi daemon is not running", error);
        char host[256] = {};
        std::string shown = name;
        if (shown.empty()) shown = gethostname(host, sizeof host - 1) == 0 && *host ? host : "Orvella";
        mGroup = avahi_entry_group_new(mClient, nullptr, nullptr);
        // The port goes in host order: the library puts it in network order itself.
        if (!mGroup ||
            avahi_entry_group_add_service(mGroup, AVAHI_IF_UNSPEC, AVAHI_PROTO_INET, AvahiPublishFlags(0),
                                          shown.c_str(), kRemoteServiceType, nullptr, nullptr, port,
                                          nullptr) < 0 ||
            avahi_entry_group_commit(mGroup) < 0)
            return failed(std::string("the service could not be published: ") +
                              avahi_strerror(avahi_client_errno(mClient)),
                          error);
        if (avahi_threaded_poll_start(mPoll) < 0) return failed("the announcement's event loop did not start", error);
        mRunning = true;
        return true;
    }

    void withdraw() override {
        if (mPoll && mRunning) avahi_threaded_poll_stop(mPoll);
        mRunning = false;
        if (mGroup) avahi_entry_group_free(mGroup);
        mGroup = nullptr;
        if (mClient) avahi_client_free(mClient);
        mClient = nullptr;
        if (mPoll) avahi_threaded_poll_free(mPoll);
        mPoll = nullptr;
    }

private:
    bool failed(const std::string& why, std::string& error) {
        error = why;
        withdraw();
        return false;
    }

    AvahiThreadedPoll* mPoll = nullptr;
    AvahiClient* mClient = nullptr;
    AvahiEntryGroup* mGroup = nullptr;
    bool mRunning = false;
};

} // namespace

std::unique_ptr<IServiceAnnouncer> make_avahi_announcer() { return std::make_unique<AvahiAnnouncer>(); }

std::string host_ipv4_address() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return {};
    std::string loopback, found;
    for (ifaddrs* a = list; a && found.empty(); a = a->ifa_next) {
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET || !(a->ifa_flags & IFF_UP)) continue;
        char text[INET_ADDRSTRLEN] = {};
        const auto* in = reinterpret_cast<const sockaddr_in*>(a->ifa_addr);
        if (!inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) continue;
        if (a->ifa_flags & IFF_LOOPBACK) {
            if (loopback.empty()) loopback = text;
        } else {
            found = text;
        }
    }
    freeifaddrs(list);
    return found.empty() ? loopback : found;
}

} // namespace Zantiq::Orvella::Connect
