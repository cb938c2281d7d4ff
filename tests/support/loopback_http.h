// A plain HTTP client on the loopback address for the tests of the remote
// connection: sends the bytes, reads until the server closes or 5 s pass.
// `from` is another address of the loopback block (127.0.0.2 ...) to send
// from, so that a test plays several devices.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <string>

namespace orvella_test {

inline std::string LoopbackExchange(int port, const std::string& bytes, const char* from = nullptr) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return {};
    timeval timeout{5, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    if (from) {
        sockaddr_in source{};
        source.sin_family = AF_INET;
        if (inet_pton(AF_INET, from, &source.sin_addr) != 1 ||
            bind(fd, reinterpret_cast<sockaddr*>(&source), sizeof source) != 0) {
            close(fd);
            return {};
        }
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string reply;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        (void)send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        shutdown(fd, SHUT_WR);
        char buffer[4096];
        for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;) reply.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    return reply;
}

// A GET of path with an optional Cookie header.
inline std::string LoopbackGet(int port, const std::string& path, const std::string& cookie = {}) {
    std::string request = "GET " + path + " HTTP/1.1\r\nHost: x\r\n";
    if (!cookie.empty()) request += "Cookie: " + cookie + "\r\n";
    return LoopbackExchange(port, request + "\r\n");
}

// A connection to the loopback port from `from` (an address of the loopback
// block) that does not wait for the server to take it; -1 when none could be
// made.
inline int LoopbackConnectFrom(const std::string& from, int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in source{};
    source.sin_family = AF_INET;
    inet_pton(AF_INET, from.c_str(), &source.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(fd, reinterpret_cast<sockaddr*>(&source), sizeof source) != 0 ||
        (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0 && errno != EINPROGRESS)) {
        close(fd);
        return -1;
    }
    return fd;
}

// Whether the server has closed fd by `deadline`; what it sent before is
// added to `received` when given.
inline bool ClosedBy(int fd, std::chrono::steady_clock::time_point deadline, std::string* received = nullptr) {
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd one{fd, POLLIN, 0};
        if (poll(&one, 1, static_cast<int>(std::max<int64_t>(0, left.count()))) <= 0) return false;
        char buffer[4096];
        const ssize_t n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0 && received) received->append(buffer, static_cast<size_t>(n));
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) return true;
    }
}

} // namespace orvella_test
