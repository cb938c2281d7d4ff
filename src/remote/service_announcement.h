// The remote connection announced on the local network (DNS-SD through the
// Avahi daemon), so that a companion device finds the program, and the
// host's address and name shown beside it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace Zantiq::Orvella::Connect {

// The service type companion devices browse for.
extern const char kRemoteServiceType[];

class IServiceAnnouncer {
public:
    virtual ~IServiceAnnouncer() = default;
    // Publishes the service under name (empty: the host's name) on port, in
    // host order. False, with error set, when it could not be published.
    virtual bool publish(const std::string& name, uint16_t port, std::string& error) = 0;
    // Withdraws the publication; nothing when there is none.
    virtual void withdraw() = 0;
};

// The announcer over the Avahi client library.
std::unique_ptr<IServiceAnnouncer> make_avahi_announcer();

// The host's first IPv4 address that is not the loopback one (getifaddrs),
// else the loopback one; empty when it has none.
std::string host_ipv4_address();

} // namespace Zantiq::Orvella::Connect
