// The system's events: documents of the launch opened as part of it, the
// welcome screen kept closed by an open, missing and malformed parameters
// refused, the close-all parameter, events sent to ourselves, and the power
// and display notifications.
#include "app/missing_services.h"
#include "app/monitors.h"
#include "app/system_events.h"
#include "platform/timer/run_loop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace app_test {
namespace {

using namespace Zantiq::Orvella::App;

// Feeds hand-built system events to the installed handlers and checks what comes out on the
// program's side. The fixture registers one recording file opener and one recorder for the welcome
// and close-all calls, resets the event state and installs the handlers, in that order. A test
// then sends an event through AEProcessAppleEvent and compares the result code with what the
// recorders kept. Whether the launch is over is state of the whole process, so it is reset before
// and after a test.
struct OpenedFile {
    std::string path;
    bool print;
    bool atLaunch;
    // Whole lists of opened files are compared with this, so a wrong order or flag fails as surely
    // as a wrong path.
    bool operator==(const OpenedFile&) const = default;
};

struct RecordingOpener : IFileOpener {
    bool auto_open_file(const std::string& path, bool print, bool atLaunch, bool* first) override {
        opened.push_back({path, print, atLaunch});
        // The out-parameter is optional, so it is written only when the caller passed one.
        if (first) *first = false;
        return true;
    }
    std::vector<OpenedFile> opened;
};

// One object fills two service slots, so a test reads the welcome and the close-all calls from one
// place.
struct EventRecorder : IEventTargets, IDocumentCloser {
    void showWelcomeScreen() override { ++welcomes; }
    void welcomeQueuedAction() override { ++queued; }
    bool close_all_documents(bool ask) override {
        closes.push_back(ask);
        return true;
    }
    int welcomes = 0;
    int queued = 0;
    std::vector<bool> closes;
};

class SystemEvents : public ::testing::Test {
protected:
    void SetUp() override {
        Registered<IFileOpener>::set(&opener);
        Registered<IEventTargets>::set(&recorder);
        Registered<IDocumentCloser>::set(&recorder);
        // An earlier test in the same process may have used up the launch; without the reset the
        // first event here would not count as part of it.
        ResetAppleEventState();
        InstallAppleEventHandlers();
    }
    void TearDown() override {
        // The handlers go before the services they call. The slots point at members of this
        // fixture and must be emptied before it is destroyed.
        UninstallAppleEventHandlers();
        ResetAppleEventState();
        Registered<IFileOpener>::set(nullptr);
        Registered<IEventTargets>::set(nullptr);
        Registered<IDocumentCloser>::set(nullptr);
    }
    // Builds an event without a direct parameter; a test that needs one adds it to the copy.
    static AppleEvent Own(UInt32 id) {
        AppleEvent e;
        e.eventClass = kOrvellaEventClass;
        e.eventID = id;
        return e;
    }

    RecordingOpener opener;
    EventRecorder recorder;
};

TEST_F(SystemEvents, DocumentsOfTheLaunchOpenAsPartOfIt) {
    // The first event after the reset is the launch, so both of its files get atLaunch = true. It
    // ends the launch, and the next event's file gets false.
    EXPECT_EQ(AEProcessAppleEvent(OpenDocumentsEvent({"/a.png", "/b.txt"})), 0);
    EXPECT_TRUE(FirstAppleEventHandled());
    EXPECT_EQ(AEProcessAppleEvent(OpenDocumentsEvent({"/c.png"}, true)), 0);
    EXPECT_EQ(opener.opened, (std::vector<OpenedFile>{
                                 {"/a.png", false, true}, {"/b.txt", false, true}, {"/c.png", true, false}}));
}

TEST_F(SystemEvents, OpenKeepsTheWelcomeScreenClosedOnce) {
    AEProcessAppleEvent(OpenDocumentsEvent({"/a.png"}));
    // The open before it has used this request up: it is accepted with 0 but shows nothing. The
    // second request shows the screen.
    EXPECT_EQ(AEProcessAppleEvent(Own(kAEShowWelcome)), 0);
    EXPECT_EQ(recorder.welcomes, 0);
    EXPECT_EQ(AEProcessAppleEvent(Own(kAEShowWelcome)), 0);
    EXPECT_EQ(recorder.welcomes, 1);
    EXPECT_EQ(AEProcessAppleEvent(Own(kAEHideWelcome)), 0);
    EXPECT_EQ(recorder.welcomes, 1);
}

TEST_F(SystemEvents, BadOpenEventsOpenNothingAndStillEndTheLaunch) {
    AppleEvent missed = OpenDocumentsEvent({"/a.png"});
    // The path itself is good here, so the refusal can come only from this flag.
    missed.missedParameter = true;
    AppleEvent none = OpenDocumentsEvent({});
    none.direct.reset();
    AppleEvent wrongType = OpenDocumentsEvent({});
    wrongType.direct = AEDescriptor::list({AEDescriptor::text("/a.png", typeBoolean)});
    // The length of 4 keeps the NUL inside the text; without it the string would end at "/a".
    AppleEvent embeddedNul = OpenDocumentsEvent({std::string("/a\0b", 4)});
    const std::pair<AppleEvent, int16_t> cases[] = {
        {missed, errAEParamMissed},
        {none, errAEDescNotFound},
        {wrongType, errAECoercionFail},
        {embeddedNul, errAECoercionFail},
    };
    for (const auto& [event, result] : cases) {
        // Each case needs a fresh launch, or the check that the event ended it would pass because
        // of the case before.
        ResetAppleEventState();
        EXPECT_EQ(AEProcessAppleEvent(event), result);
        EXPECT_TRUE(FirstAppleEventHandled());
        EXPECT_FALSE(CanShowWelcomeScreen());
    }
    EXPECT_TRUE(opener.opened.empty());

    AppleEvent launch;
    launch.eventClass = kAECoreSuite;
    launch.eventID = kAEOpenApplication;
    ResetAppleEventState();
    EXPECT_EQ(AEProcessAppleEvent(launch), 0);
    EXPECT_TRUE(FirstAppleEventHandled());
    launch.missedParameter = true;
    EXPECT_EQ(AEProcessAppleEvent(launch), errAEParamMissed);
}

TEST_F(SystemEvents, CloseAllAsksUnlessToldNotTo) {
    AppleEvent plain = Own(kAECloseAllDocuments);
    AppleEvent noAsk = plain, ask = plain, twoBytes = plain;
    // The byte says "do not ask", the reverse of the argument of close_all_documents: 1 arrives
    // there as false, 0 as true.
    noAsk.direct = AEDescriptor{typeBoolean, {1}, {}};
    ask.direct = AEDescriptor{typeBoolean, {0}, {}};
    twoBytes.direct = AEDescriptor{typeBoolean, {1, 0}, {}};
    EXPECT_EQ(AEProcessAppleEvent(plain), 0);
    EXPECT_EQ(AEProcessAppleEvent(noAsk), 0);
    EXPECT_EQ(AEProcessAppleEvent(ask), 0);
    EXPECT_EQ(AEProcessAppleEvent(twoBytes), errAECoercionFail);
    // Three entries for four events: the two-byte value is refused before anything is asked to
    // close.
    EXPECT_EQ(recorder.closes, (std::vector<bool>{true, false, true}));
}

TEST_F(SystemEvents, DoScriptIsAcceptedAndNotRun) {
    AppleEvent script;
    script.eventClass = kAEMiscStandards;
    script.eventID = kAEDoScript;
    script.direct = AEDescriptor::text("/tmp/x.txt");
    EXPECT_EQ(AEProcessAppleEvent(script), 0);
    script.direct.reset();
    EXPECT_EQ(AEProcessAppleEvent(script), errAEDescNotFound);
    EXPECT_TRUE(opener.opened.empty());
}

TEST_F(SystemEvents, UnknownAndUninstalledEventsAreNotHandled) {
    EXPECT_EQ(AEProcessAppleEvent(Own(FourCC("zzzz"))), errAEEventNotHandled);
    // TearDown uninstalls once more, so removing handlers that are already gone has to be
    // tolerated.
    UninstallAppleEventHandlers();
    EXPECT_EQ(AEProcessAppleEvent(OpenDocumentsEvent({"/a.png"})), errAEEventNotHandled);
    EXPECT_TRUE(opener.opened.empty());
}

TEST_F(SystemEvents, EventSentToOurselvesArrivesAfterTheCurrentOne) {
    Zantiq::Orvella::Platform::RunLoop loop;
    // The loop lives in this test only, so the previous one is kept and put back at the end.
    auto* before = Zantiq::Orvella::Platform::RunLoop::setCurrent(&loop);
    SendAppleEvent(kOrvellaEventClass, kAEQueuedAction, typeNull, nullptr, 0);
    // Sending only queues the event; the handler runs when the loop gets its turn.
    EXPECT_EQ(recorder.queued, 0);
    loop.advanceBy(std::chrono::milliseconds(1));
    EXPECT_EQ(recorder.queued, 1);
    Zantiq::Orvella::Platform::RunLoop::setCurrent(before);
}

TEST_F(SystemEvents, SleepIsAllowedAndDisplayModeChangesRebuildTheList) {
    EXPECT_TRUE(sleep_callback(kIOMessageCanSystemSleep));
    EXPECT_TRUE(sleep_callback(kIOMessageSystemWillSleep));
    EXPECT_FALSE(sleep_callback(0xE0000300u));

    int built = 0;
    SetScreenSource([&built] {
        ++built;
        // The length changes with each build: the first gives 1 + 1 % 2 = 2 screens, the second 1
        // + 2 % 2 = 1. The count of 1 below therefore proves that the new list is in use.
        return std::vector<ScreenInfo>(1 + built % 2, ScreenInfo{0, 0, 800, 600, 0, 0, 800, 600, 0, 0, {}});
    });
    // Drops a list built earlier, so that instance() has to ask the source set above.
    Monitors::finalize();
    Monitors::instance();
    EXPECT_EQ(built, 1);
    DisplayReconfigurationCallBack(1 | 2 | 16); // no mode set
    EXPECT_EQ(built, 1);
    DisplayReconfigurationCallBack(8);
    EXPECT_EQ(built, 2);
    EXPECT_EQ(Monitors::instance()->getNumber(), 1u);
    // The source holds a reference to the local counter and must be gone before the test returns.
    SetScreenSource({});
    Monitors::finalize();
}

} // namespace
} // namespace app_test
