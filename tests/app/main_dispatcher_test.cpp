// The main event dispatcher: what each kind of event reaches, the idle
// step's order (tablet drain, script step, disk error, water colour), the
// quit flag cleared by every event, and high-level events handed to the
// installed handlers.
#include "app/main_dispatcher.h"
#include "app/missing_services.h"
#include "app/quit.h"
#include "app/system_events.h"
#include "picture/canvas.h"
#include "resources/alerts.h"
#include "rip/orvella_rip.h"
#include "rip/tile_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace app_test {
namespace {

using namespace Zantiq::Orvella::App;

// Sends single events through the main dispatcher and compares the calls it makes, in order, with
// an expected list. The fake targets write each action into `calls` as text, and the fake
// presenter counts alerts; the fixture registers both before a test and takes them out after it.
// Run empties the log, dispatches one event and hands back what that event alone caused. Tests
// steer the outcome through the fake's fields and through global state: the main canvas buffer,
// the quit flag, the disk error and the high-level event queue.
struct DispatchTargets : IEventTargets {
    void handleKeyDownEvent(EventRecord& e, uint16_t c) override {
        // The event's kind goes into the text because keyDown (3) and autoKey (5) both arrive here
        // and would otherwise look the same.
        calls.push_back("keyDown " + std::to_string(e.what) + " " + std::to_string(c));
    }
    void handleKeyUpEvent(EventRecord&) override { calls.push_back("keyUp"); }
    bool tabletProximityPending() override { return pending > 0; }
    void deliverTabletProximity() override {
        // Each delivery takes one off `pending`, so a dispatcher that delivers while
        // tabletProximityPending is true comes to an end.
        --pending;
        calls.push_back("tablet");
    }
    uintptr_t currentEditWindow() override { return window; }
    bool editNullActive() override { return nullActive; }
    void activateCurrentWindow() override { calls.push_back("activate"); }
    void menuUpdate() override { calls.push_back("menus"); }
    void showPalettes() override { calls.push_back("show"); }
    void hidePalettes() override { calls.push_back("hide"); }
    void updatePrivateScrap() override { calls.push_back("scrap"); }
    void stuffFontMenu() override { calls.push_back("fonts"); }
    void updateThumbnails() override { calls.push_back("thumbnails"); }
    void watercolourStep() override { calls.push_back("watercolour"); }
    void welcomeQueuedAction() override { calls.push_back("queued"); }

    std::vector<std::string> calls;
    int pending = 0;
    uintptr_t window = 0;
    bool nullActive = false;
};

struct DispatchAlerts : Zantiq::Orvella::Resources::IAlertPresenter {
    signed char showMessage(const std::wstring&, int) override {
        ++shown;
        return 1;
    }
    signed char showKeyedMessage(const std::string& key, int, const std::string&, const std::string&,
                                 const std::string&) override {
        // Only keyed messages leave a key, while `shown` counts both kinds, so the count holds
        // whichever way an alert is raised.
        keys.push_back(key);
        ++shown;
        return 1;
    }
    int shown = 0;
    std::vector<std::string> keys;
};

class Dispatcher : public ::testing::Test {
protected:
    void SetUp() override {
        Registered<IEventTargets>::set(&targets);
        Zantiq::Orvella::Resources::AlertPresenterSlot::set(&alerts);
        ResetAppleEventState();
    }
    // Both slots hold addresses of fixture members, so they are emptied before the fixture is
    // destroyed; the handlers and the event queue are global and could carry over into the next
    // test.
    void TearDown() override {
        if (document) Picture::canvas::SetCanvasMainBuffer(nullptr);
        Registered<IEventTargets>::set(nullptr);
        Zantiq::Orvella::Resources::AlertPresenterSlot::set(nullptr);
        UninstallAppleEventHandlers();
        ResetAppleEventState();
        MainDispatcher::finalize();
    }
    std::vector<std::string> Run(UInt16 what, UInt32 message = 0, UInt16 modifiers = 0) {
        targets.calls.clear();
        EventRecord e{};
        e.what = what;
        e.message = message;
        e.modifiers = modifiers;
        EXPECT_EQ(MainDispatcher::instance()->Dispatch(e), 0);
        return targets.calls;
    }
    // A stand-in open document: only its presence is read.
    void OpenDocument() {
        document = reinterpret_cast<Picture::canvas*>(&documentStandIn);
        Picture::canvas::SetCanvasMainBuffer(document);
    }

    DispatchTargets targets;
    DispatchAlerts alerts;
    Picture::canvas* document = nullptr;
    long documentStandIn = 0;
};

using DispatchCalls = std::vector<std::string>;

TEST_F(Dispatcher, EachKindReachesItsTargets) {
    // No document is open here, so "fonts" is absent from every list. For osEvt with top byte 1,
    // bit 0 separates resume from suspend and bit 1 adds the scrap: 0x01000003 gives "scrap",
    // "show" and, as the window is 9, "activate", while 0x01000001 with window 0 gives only
    // "show".
    struct Case {
        UInt16 what;
        UInt32 message;
        UInt16 modifiers;
        uintptr_t window;
        DispatchCalls expected;
    } cases[] = {
        {mouseDown, 0, 0, 0, {}},
        {mouseUp, 0, 0, 0, {}},
        {keyDown, 'a', 0, 0, {"keyDown 3 0"}},
        {autoKey, 'a', 0, 0, {"keyDown 5 0"}},
        {keyUp, 'a', 0, 0, {"keyUp"}},
        {diskEvt, 0, 0, 0, {}},
        {activateEvt, 0, activeFlag, 9, {"activate", "menus"}},
        {activateEvt, 0, 0, 9, {"menus"}},            // bit 0 clear: no activation
        {activateEvt, 0, activeFlag, 0, {"menus"}},   // no edit area
        {osEvt, 0x01000003u, 0, 9, {"scrap", "show", "activate"}},
        {osEvt, 0x01000001u, 0, 0, {"show"}},         // resume without the clipboard
        {osEvt, 0x01000000u, 0, 9, {"hide"}},         // suspend
        {osEvt, 0x02000001u, 0, 9, {}},               // another message
        {12, 0, 0, 0, {}},
        {30, 0, 0, 0, {}},
    };
    for (const Case& c : cases) {
        targets.window = c.window;
        EXPECT_EQ(Run(c.what, c.message, c.modifiers), c.expected) << "what " << c.what << " message " << c.message;
    }
}

TEST_F(Dispatcher, EveryEventClearsTheQuitFlag) {
    for (UInt16 what : {UInt16(nullEvent), UInt16(keyUp), UInt16(activateEvt), UInt16(19)}) {
        can_quit = true;
        Run(what);
        EXPECT_FALSE(can_quit) << what;
    }
}

TEST_F(Dispatcher, NullAndTabletEventsDrainTheTabletAndRunTheIdleStep) {
    targets.pending = 2;
    EXPECT_EQ(Run(nullEvent), (DispatchCalls{"tablet", "tablet"})); // no document: nothing more
    OpenDocument();
    targets.pending = 1;
    // An osEvt with top byte 0xFA takes the same idle path as a null event, unlike top bytes 1 and
    // 2. The tablet is drained before the watercolour step, and `pending` is back at 0 for the
    // null event that follows.
    EXPECT_EQ(Run(osEvt, 0xFA000000u), (DispatchCalls{"tablet", "watercolour", "fonts"}));
    EXPECT_EQ(Run(nullEvent), (DispatchCalls{"watercolour", "fonts"}));
    // The font menu follows every event while a document is open.
    EXPECT_EQ(Run(mouseUp), (DispatchCalls{"fonts"}));
}

TEST_F(Dispatcher, UpdateOfTheCurrentWindowRunsIdleWorkOnlyWhenEditingIsIdle) {
    OpenDocument();
    targets.window = 0x1234;
    targets.pending = 1; // an update never drains the tablet
    targets.nullActive = true;
    // Watercolour needs both conditions: the message names the current edit window and null
    // editing is active. 0x9999 fails the first and the last update fails the second, yet
    // thumbnails are refreshed for all three.
    EXPECT_EQ(Run(updateEvt, 0x1234), (DispatchCalls{"thumbnails", "watercolour", "fonts"}));
    EXPECT_EQ(Run(updateEvt, 0x9999), (DispatchCalls{"thumbnails", "fonts"}));
    targets.nullActive = false;
    EXPECT_EQ(Run(updateEvt, 0x1234), (DispatchCalls{"thumbnails", "fonts"}));
}

TEST_F(Dispatcher, DiskErrorIsShownOnceThenCleared) {
    RIP::ITileManager* tiles = RIP::IRIP::GetTileManager();
    ASSERT_NE(tiles, nullptr);
    // The flag lives in the tile manager, so the dispatcher has to reset it there; if it stayed
    // set, the second null event would raise the count to 2. The alert needs no open document.
    tiles->SetDiskError(true);
    Run(nullEvent);
    EXPECT_EQ(alerts.shown, 1);
    EXPECT_FALSE(tiles->GetDiskError());
    Run(nullEvent);
    EXPECT_EQ(alerts.shown, 1);
}

TEST_F(Dispatcher, HighLevelEventsReachTheInstalledHandlers) {
    AppleEvent queued;
    queued.eventClass = kOrvellaEventClass;
    queued.eventID = kAEQueuedAction;
    // Posted before the handlers are installed: the dispatcher must still take it off the queue,
    // or it would be delivered after the installation and make the last Run return "queued" too.
    PostHighLevelEvent(queued);
    EXPECT_EQ(Run(kHighLevelEvent), DispatchCalls{}); // no handlers yet: the event is dropped
    EXPECT_EQ(PendingHighLevelEvents(), 0u);
    InstallAppleEventHandlers();
    PostHighLevelEvent(queued);
    EXPECT_EQ(Run(kHighLevelEvent), DispatchCalls{"queued"});
    EXPECT_EQ(Run(kHighLevelEvent), DispatchCalls{}); // nothing queued
}

} // namespace
} // namespace app_test
