// The remote connection in the started program: its Preferences page
// (Edit > Preferences > Companion Apps) turns it on (off until then) and
// shows the access code; a client on the loopback address logs in with it,
// and a command it sends runs on the main thread and shows in the window; a
// new code typed on the page restarts it, the old one no longer logs in;
// turned off again, nothing listens. Switched on before a start, over a
// system bus that never answers, the program starts at once without a
// message and the page says once that the connection is not announced.
#include "brush_menu_window_fixture.h"
#include "remote/remote_connection.h"
#include "support/loopback_http.h"

#include <QCoreApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QRegularExpression>
#include <QThread>


#include <map>
#include <string>

namespace brush_menu_window_test {

using orvella_test::LoopbackGet;

TEST_F(BrushMenuOnScreen, RemoteClientLogsInAndRunsACommandThatShowsInTheWindow) {
    namespace Remote = Zantiq::Orvella::Remote;
    Remote::RemoteConnection* remote = Remote::RemoteConnection::current();
    ASSERT_NE(remote, nullptr);
    ASSERT_FALSE(remote->running()); // off on a fresh install
    remote->setBindAddress("127.0.0.1");
    remote->setPortOverride(0);
    // The page: switch, service name, code (shown), New Code, port.
    std::string shownCode;
    const auto page = [&shownCode](bool on, const QString& code) {
        return [&shownCode, on, code](QDialog& d) {
            EXPECT_EQ(d.objectName(), QStringLiteral("Companion Apps"));
            QCheckBox* enabled = d.findChild<QCheckBox*>();
            const QList<QLineEdit*> lines = d.findChildren<QLineEdit*>();
            ASSERT_TRUE(enabled != nullptr && lines.size() == 3);
            enabled->setChecked(on);
            shownCode = lines[1]->text().toStdString();
            if (!code.isEmpty()) lines[1]->setText(code);
            d.accept();
        };
    };
    WhenDialogShows(page(true, QString()));
    window().runMenuItem("MenuPreferences|CompanionApps");
    ASSERT_TRUE(remote->running()) << remote->describe();
    const int port = remote->port();
    const std::string code = remote->accessCode();
    EXPECT_EQ(shownCode, code); // the user is shown the code to type
    EXPECT_GE(code.size(), 10u);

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

    // A code of the user's own restarts the connection: the old code no
    // longer logs in, the new one does.
    WhenDialogShows(page(true, QStringLiteral("own-code-2027")));
    window().runMenuItem("MenuPreferences|CompanionApps");
    ASSERT_TRUE(remote->running());
    const int again = remote->port();
    EXPECT_EQ(LoopbackGet(again, "/authorize?accesscode=" + code).substr(0, 12), "HTTP/1.1 401");
    EXPECT_EQ(LoopbackGet(again, "/authorize?accesscode=own-code-2027").substr(0, 15), "HTTP/1.1 200 OK");

    // Switched off on the page: nothing listens any more.
    WhenDialogShows(page(false, QString()));
    window().runMenuItem("MenuPreferences|CompanionApps");
    EXPECT_FALSE(remote->running());
    EXPECT_TRUE(LoopbackGet(again, "/api/version").empty());
}

// The command list a device reads names each command as the menus do: the
// captions are the texts of the menu items, never an identifier that was
// not found.
TEST_F(BrushMenuOnScreen, RemoteCommandListCarriesTheMenusOwnWords) {
    namespace Remote = Zantiq::Orvella::Remote;
    Remote::RemoteConnection* remote = Remote::RemoteConnection::current();
    ASSERT_NE(remote, nullptr);
    remote->setBindAddress("127.0.0.1");
    remote->setPortOverride(0);
    std::string error;
    ASSERT_TRUE(remote->setEnabled(true, error)) << error;
    const int port = remote->port();
    const std::string login = LoopbackGet(port, "/authorize?accesscode=" + remote->accessCode());
    ASSERT_EQ(login.substr(0, 15), "HTTP/1.1 200 OK");
    const std::string cookie = login.substr(login.find("session="), 8 + 32);
    const std::string list = LoopbackGet(port, "/api/12.1/commands/list", cookie);
    ASSERT_TRUE(remote->setEnabled(false, error)) << error;

    // Every caption of the list, by its command.
    std::map<std::string, std::string> captions;
    for (size_t at = list.find("<command name=\""); at != std::string::npos; at = list.find("<command name=\"", at + 1)) {
        const size_t name = at + 15, nameEnd = list.find('"', name);
        const size_t guid = list.find("guid=\"", nameEnd) + 6, guidEnd = list.find('"', guid);
        captions[list.substr(guid, guidEnd - guid)] = list.substr(name, nameEnd - name);
    }
    ASSERT_GT(captions.size(), 100u) << list.substr(0, 400);
    for (const auto& [guid, caption] : captions) {
        EXPECT_FALSE(caption.size() >= 2 && caption.front() == '?' && caption.back() == '?') << guid << ": " << caption;
        EXPECT_FALSE(caption.empty()) << guid;
    }
    for (const char* key : {"MenuLayers|New_Layer", "MenuFile|Quit", "MenuWindow|Zoom_In", "MenuPreferences|CompanionApps",
                            "MenuPreferences|Customize_Keys", "MenuCanvas|Resize"}) {
        QAction* item = window().action(key);
        ASSERT_NE(item, nullptr) << key;
        QString shown = item->text();
        shown.remove(QRegularExpression(QStringLiteral("&(?!&)")));
        ASSERT_EQ(captions.count(key), 1u) << key;
        EXPECT_EQ(captions[key], shown.toHtmlEscaped().toStdString()) << key;
    }
}

} // namespace brush_menu_window_test

#include "support/silent_system_bus.h"

#include <QLabel>

#include <chrono>

namespace brush_menu_window_test {

namespace {

namespace Remote = Zantiq::Orvella::Remote;
using namespace std::chrono_literals;

// A start of the program with the remote connection switched on, over a
// system bus that never answers (a start that waited for it would wait
// 15 s): the start's time, and what it told on standard error.
class RemoteStartOnScreen : public window_test::OwnStartWindowTest {
protected:
    RemoteStartOnScreen() {
        std::string error;
        EXPECT_TRUE(Remote::write_remote_settings(Remote::remote_settings_path(), {true, 26735, "Studio"}, error))
            << error;
        Zantiq::Orvella::App::RegisterOnScreenParts();
        remote = Remote::RemoteConnection::current();
        if (remote != nullptr) {
            remote->setBindAddress("127.0.0.1");
            remote->setPortOverride(0);
        }
    }
    void SetUp() override {
        ASSERT_NE(remote, nullptr);
        ASSERT_TRUE(bus.listening());
        testing::internal::CaptureStderr();
        const auto began = std::chrono::steady_clock::now();
        OwnStartWindowTest::SetUp();
        startSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        startTold = testing::internal::GetCapturedStderr();
    }
    void TearDown() override {
        remote->disconnect(); // the next start finds it off, as a fresh install has it
        OwnStartWindowTest::TearDown();
    }
    // The state line of Preferences > Companion Apps, as the page shows it.
    std::string PageState() {
        std::string state;
        WhenDialogShows([&state](QDialog& page) {
            for (QLabel* label : page.findChildren<QLabel*>())
                if (label->text().startsWith(QStringLiteral("The remote connection"))) state = label->text().toStdString();
            page.reject();
        });
        window().runMenuItem("MenuPreferences|CompanionApps");
        return state;
    }

    orvella_test::SilentSystemBus bus{15s};
    Remote::RemoteConnection* remote = nullptr;
    double startSeconds = 0;
    std::string startTold;
};

size_t Occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

} // namespace

TEST_F(RemoteStartOnScreen, StartsAtOnceWithoutAMessageAndItsPageSaysOnceThatItIsNotAnnounced) {
    EXPECT_LT(startSeconds, 8.0);
    EXPECT_EQ(startTold.find("announced"), std::string::npos) << startTold;
    EXPECT_EQ(startTold.find("Message:"), std::string::npos) << startTold;
    ASSERT_TRUE(remote->running());
    EXPECT_EQ(LoopbackGet(remote->port(), "/api/version").substr(0, 15), "HTTP/1.1 200 OK"); // reached by its address
    EXPECT_NE(PageState().find("being announced"), std::string::npos);

    // The bus gives up: the page says so, once, and nothing else does.
    testing::internal::CaptureStderr();
    bus.close();
    for (int i = 0; i < 1000 && remote->announcePending(); ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    const std::string told = testing::internal::GetCapturedStderr();
    ASSERT_FALSE(remote->announcePending());
    EXPECT_EQ(told.find("announced"), std::string::npos) << told;
    const std::string state = PageState();
    EXPECT_EQ(Occurrences(state, "not announced"), 1u) << state;
    EXPECT_NE(state.find("Avahi daemon"), std::string::npos) << state;
    EXPECT_EQ(dialogsShown, 2); // the page, twice; no message box
}

} // namespace brush_menu_window_test
