// The welcome frames' probe on Qt's event loop, against ports of this
// machine only: a listening port answers reachable, a closed one not, each
// once; a host the probe cannot read starts nothing.
#include "app/welcome_frames.h"
#include "app_qt/welcome_frames_probe.h"

#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace welcome_frames_probe_test {
namespace {

using namespace Zantiq::Orvella::App;

std::vector<bool> gProbeAnswers;

void probeAnswered(bool reachable, void* context) {
    EXPECT_EQ(context, &gProbeAnswers);
    gProbeAnswers.push_back(reachable);
}

TEST(WelcomeHostProbeOnScreen, LocalPortsAnswerOnce) {
    RegisterWelcomeHostProbe();
    IWelcomeHostProbe& probe = WelcomeHostProbe::get();
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    const std::string open = "127.0.0.1:" + std::to_string(server.serverPort());

    gProbeAnswers.clear();
    ASSERT_TRUE(probe.start(open, &probeAnswered, &gProbeAnswers));
    ASSERT_TRUE(QTest::qWaitFor([] { return !gProbeAnswers.empty(); }, 5000));
    EXPECT_EQ(gProbeAnswers, std::vector<bool>{true});

    // The same port once nothing listens on it.
    const quint16 port = server.serverPort();
    server.close();
    gProbeAnswers.clear();
    ASSERT_TRUE(probe.start("127.0.0.1:" + std::to_string(port), &probeAnswered, &gProbeAnswers));
    ASSERT_TRUE(QTest::qWaitFor([] { return !gProbeAnswers.empty(); }, 5000));
    QTest::qWait(50);
    EXPECT_EQ(gProbeAnswers, std::vector<bool>{false});

    // A newer probe replaces a pending one, whose answer never comes.
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    gProbeAnswers.clear();
    ASSERT_TRUE(probe.start("127.0.0.1:" + std::to_string(port), &probeAnswered, &gProbeAnswers));
    ASSERT_TRUE(probe.start("127.0.0.1:" + std::to_string(server.serverPort()), &probeAnswered, &gProbeAnswers));
    ASSERT_TRUE(QTest::qWaitFor([] { return !gProbeAnswers.empty(); }, 5000));
    QTest::qWait(50);
    EXPECT_EQ(gProbeAnswers, std::vector<bool>{true});

    for (const char* bad : {"", "h.example:0", "h.example:99999", "[::1", ":443"})
        EXPECT_FALSE(probe.start(bad, &probeAnswered, &gProbeAnswers)) << bad;
    EXPECT_FALSE(probe.start(open, nullptr, nullptr));
    WelcomeHostProbe::set(nullptr);
}

} // namespace
} // namespace welcome_frames_probe_test
