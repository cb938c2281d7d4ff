// A system bus that takes connections and never answers, for the tests of
// the remote connection's announcement: a D-Bus client (the Avahi client)
// waits on it until the bus closes, when every waiting client fails at once.
// It closes by itself after `giveUp`, so that a caller that waits on it is
// held that long and no longer. libdbus reads the system bus's address once
// in a process, so every test program that includes this names the bus's
// place before its tests run; while no bus is there, a client fails at once
// as it does without a daemon.
#pragma once

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

namespace orvella_test {

class SilentSystemBus {
public:
    // The bus's place, one for each test process.
    static const std::string& path() {
        static const std::string place = "/tmp/orvella-test-bus-" + std::to_string(::getpid());
        return place;
    }

    explicit SilentSystemBus(std::chrono::milliseconds giveUp) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (path().size() >= sizeof address.sun_path) return;
        std::memcpy(address.sun_path, path().c_str(), path().size() + 1);
        ::unlink(path().c_str());
        mFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // Connections wait in the backlog: none is ever accepted or read.
        if (mFd < 0 || ::bind(mFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(mFd, 64) != 0) {
            close();
            return;
        }
        mGiveUp = std::thread([this, giveUp] {
            std::unique_lock<std::mutex> lock(mMutex);
            if (!mClosed.wait_for(lock, giveUp, [this] { return mFd < 0; })) closeLocked();
        });
    }
    ~SilentSystemBus() {
        close();
        if (mGiveUp.joinable()) mGiveUp.join();
    }
    SilentSystemBus(const SilentSystemBus&) = delete;
    SilentSystemBus& operator=(const SilentSystemBus&) = delete;

    // Whether the bus is there, and the process's clients look for it there.
    bool listening() {
        std::lock_guard<std::mutex> lock(mMutex);
        const char* named = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
        return mFd >= 0 && named != nullptr && named == "unix:path=" + path();
    }
    // Closes the bus: every client waiting on it fails.
    void close() {
        std::lock_guard<std::mutex> lock(mMutex);
        closeLocked();
    }

private:
    void closeLocked() {
        if (mFd >= 0) {
            ::close(mFd);
            ::unlink(path().c_str());
        }
        mFd = -1;
        mClosed.notify_all();
    }

    std::mutex mMutex;
    std::condition_variable mClosed;
    int mFd = -1;
    std::thread mGiveUp;
};

// Before any test: the process's system bus is the silent one's place.
inline const bool kSilentSystemBusNamed =
    ::setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + SilentSystemBus::path()).c_str(), 1) == 0;

} // namespace orvella_test
