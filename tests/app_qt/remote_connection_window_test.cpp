// The remote connection in the started program: Edit > Companion Apps turns
// it on (off until then), a client on the loopback address logs in with the
// access code the program shows, and a command it sends runs on the main
// thread and shows in the window; turned off again, nothing listens.
#include "brush_menu_window_fixture.h"
#include "remote/remote_connection.h"
#include "support/loopback_http.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QThread>


#include <string>

namespace brush_menu_window_test {

using orvella_test::LoopbackGet;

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

    EXPECT_EQ(LoopbackGet(port, "/api/12.1/commands/select?guid=MenuWindow%7CZoom_In").substr(0, 12),
              "HTTP/1.1 401");
    std::string login = LoopbackGet(port, "/authorize?accesscode=" + code);
    ASSERT_EQ(login.substr(0, 15), "HTTP/1.1 200 OK");
    const std::string cookie = login.substr(login.find("session="), 8 + 32);
    EXPECT_NE(LoopbackGet(port, "/api/12.1/brushes/list", cookie).find("<variant name="), std::string::npos);

    ViewAtActualPixelsInFocus();
    ASSERT_EQ(LoopbackGet(port, "/api/12.1/commands/select?guid=MenuWindow%7CZoom_In", cookie).substr(0, 15),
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
    EXPECT_TRUE(LoopbackGet(port, "/api/version").empty());
}

} // namespace brush_menu_window_test
