// A plain HTTP client on the loopback address for the tests of the remote
// connection: sends the bytes, reads until the server closes or 5 s pass.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdint>
#include <string>

namespace orvella_test {

inline std::string LoopbackExchange(int port, const std::string& bytes) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return {};
    timeval timeout{5, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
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

} // namespace orvella_test
