// The private Xvfb server of the run and the QApplication over it.
#include "x11_environment.h"

#include "support/test_support.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// posix_spawn takes the child's environment from this list, and POSIX leaves its declaration to
// the program.
extern char** environ;

namespace x11_test {
namespace {

// A function's static is constructed at its first use, whatever the order of static
// initialisation. startServer() writes the name as ":N" and TearDown() empties it; an empty name
// is how ServerRunning() knows that there is no server.
std::string& displayName() {
    static std::string name;
    return name;
}

// The Xvfb program on $PATH; empty when there is none.
std::string findXvfb() {
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    // With <= the part behind the last colon is searched too: in "/bin:/usr/bin" (13 characters)
    // the first part ends at 4, the second runs from 5 to 13, and start = 14 ends the loop. An
    // empty part gives the bare name "Xvfb", looked up in the current folder.
    for (size_t start = 0; start <= folders.size();) {
        const size_t end = std::min(folders.find(':', start), folders.size());
        const std::filesystem::path candidate = std::filesystem::path(folders.substr(start, end - start)) / "Xvfb";
        if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
        start = end + 1;
    }
    return {};
}

class XvfbQtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        setenv("ORVELLA_RESOURCES", orvella_test::resources_dir(), 1);
        setenv("LANG", "en_US.UTF-8", 1);
        // The variables must be set before the QApplication below is made, as it picks its
        // platform and display from them.
        if (startServer()) {
            setenv("DISPLAY", displayName().c_str(), 1);
            setenv("QT_QPA_PLATFORM", "xcb", 1);
            // The tests draw nothing through OpenGL (the web engine would
            // make its shared context with the display's driver, which keeps
            // what it allocates), and keep off the desktop's session bus.
            setenv("QT_XCB_GL_INTEGRATION", "none", 1);
            setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
        } else {
            unsetenv("DISPLAY");
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
        }
        mArguments[0] = mName.data();
        // QApplication keeps references to the count and the argument array, so both are members
        // and outlive it.
        mApplication = new QApplication(mCount, mArguments);
    }
    void TearDown() override {
        // The application goes first, while its server is still there to disconnect from. With
        // -terminate the server may then end by itself; its pid stays taken until waitpid below,
        // so the signal cannot reach another process.
        delete mApplication;
        mApplication = nullptr;
        // This also stops a server that was spawned but told no number, since startServer()
        // records the pid before it reads the pipe. Zero must not reach kill, where it means the
        // whole process group.
        if (mServer > 0) {
            ::kill(mServer, SIGTERM);
            int status = 0;
            while (::waitpid(mServer, &status, 0) < 0 && errno == EINTR) {
            }
            mServer = 0;
        }
        displayName().clear();
    }

private:
    // Starts Xvfb on a display number it chooses itself and tells through
    // a pipe once it takes connections.
    bool startServer() {
        const std::string program = findXvfb();
        if (program.empty()) return false;
        int fds[2];
        if (::pipe(fds) != 0) return false;
        // The child inherits the pipe's writing end under the same number, so the number can be
        // passed as a word of the command line.
        const std::string fd = std::to_string(fds[1]);
        // It ends by itself once its last client has gone (should the test
        // program end without stopping it).
        std::vector<std::string> words = {program, "-displayfd", fd,  "-nolisten",  "tcp",
                                          "-screen", "0",         "1280x1000x24", "-terminate"};
        // The pointers lead into the strings of words, which must not change until the spawn; the
        // null pointer marks the end of the list.
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        // The server's notes stay out of the test's output.
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        // This process has closed its own writing end by now. Otherwise a server that dies early
        // would not show as end of file, and the loop below would sit out its full wait.
        if (spawned != 0) {
            ::close(fds[0]);
            return false;
        }
        mServer = pid;
        std::string number;
        pollfd wait{fds[0], POLLIN, 0};
        // Each byte may take up to 20 seconds. The bytes "9", "9" and a line feed give the number
        // "99" and so the display ":99"; a timeout or end of file before the first byte leaves it
        // empty, and SetUp() falls back to the offscreen platform.
        while (::poll(&wait, 1, 20000) > 0) {
            char c = 0;
            if (::read(fds[0], &c, 1) != 1 || c == '\n') break;
            number += c;
        }
        ::close(fds[0]);
        if (number.empty()) return false;
        displayName() = ":" + number;
        return true;
    }

    std::string mName = "test_app_x11";
    int mCount = 1;
    char* mArguments[2] = {nullptr, nullptr};
    QApplication* mApplication = nullptr;
    pid_t mServer = 0;
};

// Initialising this variable registers the environment before main runs the tests. GoogleTest owns
// the object from then on and deletes it.
[[maybe_unused]] ::testing::Environment* const gX11Environment =
    ::testing::AddGlobalTestEnvironment(new XvfbQtEnvironment());

} // namespace

bool ServerRunning() { return !displayName().empty(); }
const std::string& DisplayName() { return displayName(); }

RootProperties::RootProperties() {
    if (!ServerRunning()) return;
    int screen = 0;
    // xcb_connect returns an object even when it fails, so errors are asked for separately and the
    // destructor disconnects in both cases. Without a server the pointer stays null, which set()
    // and remove() check for.
    mConnection = xcb_connect(DisplayName().c_str(), &screen);
    if (xcb_connection_has_error(mConnection)) return;
    xcb_screen_iterator_t roots = xcb_setup_roots_iterator(xcb_get_setup(mConnection));
    // A display name without a screen part, such as ":99", gives screen 0 and no step.
    for (int i = 0; i < screen; ++i) xcb_screen_next(&roots);
    mRoot = roots.data->root;
}

RootProperties::~RootProperties() {
    if (mConnection != nullptr) xcb_disconnect(mConnection);
}

uint32_t RootProperties::atom(const std::string& name) {
    // The 0 asks the server to create a name it does not know yet. The reply is allocated with
    // malloc, hence std::free.
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(mConnection, xcb_intern_atom(mConnection, 0, uint16_t(name.size()), name.c_str()),
                              nullptr),
        &std::free);
    return reply ? reply->atom : uint32_t(XCB_ATOM_NONE);
}

void RootProperties::set(const std::string& name, const std::vector<uint8_t>& data, bool words) {
    ASSERT_TRUE(mConnection != nullptr && !xcb_connection_has_error(mConnection));
    const uint8_t format = words ? 32 : 8;
    // The server counts in units of the format: 8 bytes are 8 elements as bytes but 2 as words.
    // Bytes beyond a multiple of four are not sent as words.
    const uint32_t count = uint32_t(words ? data.size() / 4 : data.size());
    xcb_change_property(mConnection, XCB_PROP_MODE_REPLACE, mRoot, atom(name), XCB_ATOM_CARDINAL, format, count,
                        data.data());
    // Done once the server answers a later request.
    std::free(xcb_get_input_focus_reply(mConnection, xcb_get_input_focus(mConnection), nullptr));
}

void RootProperties::remove(const std::string& name) {
    ASSERT_TRUE(mConnection != nullptr && !xcb_connection_has_error(mConnection));
    xcb_delete_property(mConnection, mRoot, atom(name));
    // Waiting for this reply sends the buffered delete, and the server handles a connection's
    // requests in order, so the property is gone on return.
    std::free(xcb_get_input_focus_reply(mConnection, xcb_get_input_focus(mConnection), nullptr));
}

} // namespace x11_test
