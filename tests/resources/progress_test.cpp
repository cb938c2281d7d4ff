// Tests of the nested progress reports, run headless: a recording panel and host and a
// tick clock the test moves by hand.
#include "resources/common_routines.h"
#include "resources/event_clock.h"
#include "resources/progress.h"

#include "platform/strings/string_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Zantiq::Orvella::Resources::IProgressHost;
using Zantiq::Orvella::Resources::IProgressPanel;

UInt32 gNow = 1000;
UInt32 fakeTicks() { return gNow; }

bool gCancelPressed = false;
bool progressCancelProbe() { return gCancelPressed; }

// The test's clock (gNow) and cancel key (gCancelPressed).
class ProgressTestClock : public IEventClock {
public:
    UInt32 ticks() override { return fakeTicks(); }
    bool user_cancelled() override { return progressCancelProbe(); }
};

// Records what the panel is asked to do, one line per call.
class RecordingPanel : public IProgressPanel {
public:
    void show(const std::wstring& title) override { log.push_back(L"show " + title); }
    void setFraction(float f) override {
        fractions.push_back(f);
        log.push_back(L"fraction");
    }
    void setTitle(const std::wstring& title) override { log.push_back(L"title " + title); }
    void hide() override { log.push_back(L"hide"); }

    std::vector<std::wstring> log;
    std::vector<float> fractions;
};

class RecordingHost : public IProgressHost {
public:
    void setCursor(int number) override { cursors.push_back(number); }
    bool inModalMenuState() const override { return modal; }
    void setModalMenuState(bool on) override {
        modal = on;
        modalCalls.push_back(on);
    }

    void finished() override { ++finishes; }

    std::vector<int> cursors;
    bool modal = false;
    std::vector<bool> modalCalls;
    int finishes = 0;
};

class ProgressTest : public ::testing::Test {
protected:
    void SetUp() override {
        wk_suppress_progress = false;
        while (pg_bar_stack != 0)
            wk_done();
        wk_show = 0;
        wk_frac = 0;
        wk_x = 0;
        wk_string.clear();
        g_abortOperationIsAllowed = true;
        g_lastOperationWasAborted = false;
        g_modalStateChanged = false;
        aborted = false;
        gNow = 1000;
        gCancelPressed = false;
        EventClock::set(&clock);
        Zantiq::Orvella::Resources::ProgressPanel::set(&panel);
        Zantiq::Orvella::Resources::ProgressHost::set(&host);
    }
    void TearDown() override {
        wk_suppress_progress = false;
        while (pg_bar_stack != 0)
            wk_done();
        Zantiq::Orvella::Resources::ProgressPanel::set(nullptr);
        Zantiq::Orvella::Resources::ProgressHost::set(nullptr);
        EventClock::set(nullptr);
        aborted = false;
        g_lastOperationWasAborted = false;
    }

    RecordingPanel panel;
    RecordingHost host;
    ProgressTestClock clock;
};

} // namespace

TEST_F(ProgressTest, PanelAppearsLateAndClosesWithTheReport) {
    wk_start(std::wstring(L"Filter"));
    EXPECT_EQ(1, pg_bar_stack);
    EXPECT_EQ(-1, wk_show);
    gNow += 90;
    EXPECT_FALSE(wk_fraction(0.2f, true));  // not later than 90 ticks: nothing shown
    EXPECT_TRUE(panel.log.empty());
    gNow += 1;
    EXPECT_FALSE(wk_fraction(0.5f, true));
    EXPECT_EQ(1, wk_show);
    EXPECT_TRUE(host.modal);
    EXPECT_TRUE(g_modalStateChanged);
    wk_done();
    EXPECT_EQ(0, pg_bar_stack);
    EXPECT_FALSE(host.modal);
    EXPECT_FALSE(g_modalStateChanged);
    EXPECT_EQ((std::vector<std::wstring>{L"show Filter", L"fraction", L"fraction", L"hide", L"title "}),
              panel.log);
    EXPECT_EQ((std::vector<float>{0.5f, 1.0f}), panel.fractions);
}

TEST_F(ProgressTest, ShortOrNearlyFinishedReportsNeverShowThePanel) {
    wk_start(std::wstring(L"Quick"));
    for (int i = 0; i < 90; i += 10) {
        gNow += 10;
        wk_fraction(float(i) / 100, true);
    }
    wk_done();
    wk_start(std::wstring(L"Late"));
    gNow += 200;
    wk_fraction(0.75f, true);
    wk_fraction(0.9f, true);
    wk_done();
    EXPECT_EQ((std::vector<std::wstring>{L"title ", L"title "}), panel.log);
    EXPECT_TRUE(host.modalCalls.empty());
}

TEST_F(ProgressTest, IntegerValuesAreParts65535) {
    struct Case {
        bool (*call)();
        float expected;
    };
    const Case cases[] = {
        {[] { return wk_fraction(static_cast<unsigned short>(65535), false); }, 1.0f},
        {[] { return wk_fraction(70000u, false); }, 1.0f},
        {[] { return wk_fraction(-5, false); }, 1.0f},
        {[] { return wk_fraction(0, false); }, float(0.5 / 65535.0)},
        {[] { return wk_fraction(32767, false); }, float(32767.5 / 65535.0)},
    };
    for (const Case& c : cases) {
        wk_start_heap(std::wstring(L"Immediate"), false);
        EXPECT_FALSE(c.call());
        EXPECT_FLOAT_EQ(c.expected, wk_frac);
        wk_done();
    }
}

TEST_F(ProgressTest, BarNeverMovesBackAndRedrawsOnlyOnANewPosition) {
    wk_start_heap(std::wstring(L"Bar"), false);
    EXPECT_EQ(L"show Bar", panel.log.at(0));
    wk_fraction(0.5f, false);
    wk_fraction(0.4f, false);
    wk_fraction(0.502f, false);  // same bar position as 0.5
    EXPECT_FLOAT_EQ(0.502f, wk_frac);
    EXPECT_EQ(100, wk_x);
    EXPECT_EQ((std::vector<float>{0.5f}), panel.fractions);
    wk_fraction(0.6f, false);
    EXPECT_EQ((std::vector<float>{0.5f, 0.6f}), panel.fractions);
    wk_draw(nullptr, 0);
    EXPECT_EQ(0.6f, panel.fractions.back());
}

TEST_F(ProgressTest, BusyCursorStepsEverySevenTicks) {
    wk_start(std::wstring(L"Cursor"));
    EXPECT_EQ((std::vector<int>{300}), host.cursors);
    for (int i = 0; i < 9; ++i) {
        gNow += 6;
        wk_fraction(0.1f, false);  // exactly 6 ticks: no step
        gNow += 1;
        wk_fraction(0.1f, false);
    }
    EXPECT_EQ((std::vector<int>{300, 301, 302, 303, 304, 305, 306, 307, 300, 301}), host.cursors);
}

TEST_F(ProgressTest, CancelIsReportedAndClearedByTheNextStart) {
    wk_start(std::wstring(L"Work"));
    gCancelPressed = true;
    EXPECT_FALSE(wk_fraction(0.1f, false));  // no cancel test asked for
    g_abortOperationIsAllowed = false;
    EXPECT_FALSE(wk_fraction(0.1f, true));
    g_abortOperationIsAllowed = true;
    EXPECT_TRUE(wk_fraction(0.1f, true));
    EXPECT_TRUE(g_lastOperationWasAborted);
    EXPECT_TRUE(aborted);
    gCancelPressed = false;
    EXPECT_TRUE(wk_fraction(0.2f, true));  // the abort flag is sticky
    wk_done();
    wk_start(std::wstring(L"Next"));
    EXPECT_FALSE(g_lastOperationWasAborted);
    EXPECT_FALSE(aborted);
    EXPECT_FALSE(wk_fraction(0.2f, true));
    wk_done();

    // Without an open report the cancel test still runs.
    gCancelPressed = true;
    EXPECT_TRUE(wk_fraction(0.5f, true));
}

TEST_F(ProgressTest, SuppressedReportsDoNothing) {
    wk_suppress_progress = true;
    gCancelPressed = true;
    g_lastOperationWasAborted = true;
    wk_start(std::wstring(L"Hidden"));
    EXPECT_FALSE(g_lastOperationWasAborted);  // every wk_start clears it first
    EXPECT_EQ(0, pg_bar_stack);
    EXPECT_FALSE(wk_fraction(0.5f, true));
    EXPECT_FALSE(wk_fraction(100, true));
    wk_done();
    EXPECT_TRUE(panel.log.empty());
}

TEST_F(ProgressTest, NestedReportsRestoreTheEnclosingOne) {
    wk_start_heap(std::wstring(L"Outer"), false);
    wk_fraction(0.3f, false);
    // An inner report that never shows pops without hiding the outer panel.
    wk_start(std::wstring(L"Inner"));
    wk_fraction(0.9f, false);
    wk_done();
    EXPECT_EQ(L"Outer", wk_string);
    EXPECT_EQ(1, wk_show);
    EXPECT_FLOAT_EQ(0.3f, wk_frac);
    EXPECT_EQ(std::vector<std::wstring>({L"show Outer", L"fraction", L"title Outer"}), panel.log);
    EXPECT_TRUE(host.modal);

    // An inner report that shows hides the panel and ends the modal state on closing.
    wk_start_heap(std::wstring(L"Shown"), false);
    wk_done();
    EXPECT_EQ(L"hide", panel.log.at(panel.log.size() - 2));
    EXPECT_FALSE(host.modal);
    EXPECT_EQ(1, pg_bar_stack);
    EXPECT_EQ(L"Outer", wk_string);
    wk_done();
    EXPECT_EQ(0, pg_bar_stack);
    wk_done();  // nothing open: nothing happens
    EXPECT_EQ(0, pg_bar_stack);
}

// The busy cursor goes once the outermost report closes, shown or not, and
// not when an inner one does.
TEST_F(ProgressTest, TheHostHearsWhenTheOutermostReportCloses) {
    wk_start(std::wstring(L"Outer"));
    wk_start(std::wstring(L"Inner"));
    wk_done();
    EXPECT_EQ(host.finishes, 0);
    wk_done();
    EXPECT_EQ(host.finishes, 1);
    wk_start_heap(std::wstring(L"Shown"), false);
    wk_done();
    EXPECT_EQ(host.finishes, 2);
    wk_done(); // nothing open
    EXPECT_EQ(host.finishes, 2);
}

// Reports nested twenty deep each get their own state back.
TEST_F(ProgressTest, DeepNestingKeepsEveryLevel) {
    const int kLevels = 20;
    for (int level = 1; level <= kLevels; ++level) {
        wk_start_heap(L"Level " + std::to_wstring(level), false);
        wk_fraction(float(level) / 100.0f, false);
        EXPECT_EQ(level, pg_bar_stack);
    }
    for (int level = kLevels - 1; level >= 1; --level) {
        wk_done();
        EXPECT_EQ(level, pg_bar_stack);
        EXPECT_EQ(L"Level " + std::to_wstring(level), wk_string);
        EXPECT_FLOAT_EQ(float(level) / 100.0f, wk_frac);
        EXPECT_EQ(1, wk_show);
        EXPECT_EQ(L"title Level " + std::to_wstring(level), panel.log.back());
    }
    wk_done();
    EXPECT_EQ(0, pg_bar_stack);
    EXPECT_EQ(L"", wk_string);
    wk_done();
    EXPECT_EQ(0, pg_bar_stack);
}

TEST_F(ProgressTest, TitlesFromEveryForm) {
    unsigned char pascal[] = "\x05" "Blend";
    wk_start(pascal);
    EXPECT_EQ(L"Blend", wk_string);
    wk_done();
    wk_start(static_cast<unsigned char*>(nullptr));
    EXPECT_EQ(L"", wk_string);
    EXPECT_TRUE(wk_modify_heap);
    wk_done();
    wk_start_heap(pascal, true);
    EXPECT_TRUE(wk_modify_heap);
    EXPECT_EQ(-1, wk_show);
    wk_done();
    wk_start(std::string("Plain text"));
    EXPECT_EQ(L"Plain text", wk_string);
    wk_done();
    const std::string key = "NoSuchProgressCategory|NoSuchKey";
    wk_start(key);
    EXPECT_EQ(Zantiq::Orvella::Platform::String::Table::instance()->getString(key), wk_string);
    wk_done();
}

TEST_F(ProgressTest, HeadlessWithoutPanelOrHost) {
    Zantiq::Orvella::Resources::ProgressPanel::set(nullptr);
    Zantiq::Orvella::Resources::ProgressHost::set(nullptr);
    wk_start_heap(std::wstring(L"Alone"), false);
    EXPECT_EQ(1, wk_show);
    EXPECT_FALSE(wk_fraction(0.5f, true));
    real_wk_start();
    wk_draw(nullptr, 1);
    wk_done();
    EXPECT_EQ(0, pg_bar_stack);
    EXPECT_FALSE(g_modalStateChanged);
}
