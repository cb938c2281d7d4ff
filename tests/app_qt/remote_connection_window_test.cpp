// The remote connection in the started program: Edit > Companion Apps turns
// it on (off until then), a client on the loopback address logs in with the
// access code the program shows, and a command it sends runs on the main
// thread and shows in the window; turned off again, nothing listens.
#include "brush_menu_window_fixture.h"
#include "remote/remote_connection.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <string>

namespace brush_menu_window_test {

namespace {

std::string RemoteRequest(int port, const std::string& path, const std::string& cookie = {}) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    timeval timeout{5, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string reply;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        std::string request = "GET " + path + " HTTP/1.1\r\nHost: x\r\n";
        if (!cookie.empty()) request += "Cookie: " + cookie + "\r\n";
        request += "\r\n";
        (void)send(fd, request.data(), request.size(), MSG_NOSIGNAL);
        char buffer[4096];
        for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;) reply.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    return reply;
}

} // namespace

TEST_F(BrushMenuOnScreen, RemoteClientLogsInAndRunsACommandThatShowsInTheWindow) {
    namespace Connect = Zantiq::Orvella::Connect;
    Connect::RemoteConnection* remote = Connect::RemoteConnection::current();
    ASSERT_NE(remote, nullptr);
    ASSERT_FALSE(remote->running()); // off on a fresh install
    remote->setBindAddress("127.0.0.1");
    remote->setPortOverride(0);
    std::string told;
    WhenDialogsShow({[](QDialog& d) { window_test::AnswerQuestion(dynamic_cast<QMessageBox&>(d), true); },
                     [&](QDialog& d) {
                         told = dynamic_cast<QMessageBox&>(d).text().toStdString();
                         d.accept();
                     }});
    window().runMenuItem("MenuPreferences|CompanionApps");
    ASSERT_TRUE(remote->running()) << told;
    const int port = remote->port();
    const std::string code = remote->accessCode();
    EXPECT_NE(told.find(code), std::string::npos) << told; // the user is shown the code to type

    EXPECT_EQ(RemoteRequest(port, "/api/12.1/commands/select?guid=MenuWindow%7CZoom_In").substr(0, 12),
              "HTTP/1.1 401");
    std::string login = RemoteRequest(port, "/authorize?accesscode=" + code);
    ASSERT_EQ(login.substr(0, 15), "HTTP/1.1 200 OK");
    const std::string cookie = login.substr(login.find("session="), 8 + 32);
    EXPECT_NE(RemoteRequest(port, "/api/12.1/brushes/list", cookie).find("<variant name="), std::string::npos);

    ViewAtActualPixelsInFocus();
    ASSERT_EQ(RemoteRequest(port, "/api/12.1/commands/select?guid=MenuWindow%7CZoom_In", cookie).substr(0, 15),
              "HTTP/1.1 200 OK");
    for (int i = 0; i < 500 && document->zoom == 0x10000; ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(2);
    }
    EXPECT_GT(document->zoom, 0x10000);
    window().runMenuItem("MenuWindow|Zoom_to_Actual_Pixels");

    // Asked again, the user turns it off: nothing listens any more.
    WhenDialogShows([](QDialog& d) { window_test::AnswerQuestion(dynamic_cast<QMessageBox&>(d), false); });
    window().runMenuItem("MenuPreferences|CompanionApps");
    EXPECT_FALSE(remote->running());
    EXPECT_TRUE(RemoteRequest(port, "/api/version").empty());
}

} // namespace brush_menu_window_test
