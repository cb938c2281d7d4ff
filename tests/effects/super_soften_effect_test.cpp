// Super Soften through the effects framework: the menu's and the script's
// runs are one undo step each, recorded, and a replay gives the same pixels;
// on a layer only the layer changes; a cancel takes the pass back with no
// step and no record; script lines are held to their ranges and tokens out of
// range are refused before any work; a run in a selection changes nothing
// outside it and is undone exactly.
#include "effects_fixture.h"

#include "resources/common_routines.h"
#include "resources/event_clock.h"
#include "resources/progress.h"
#include "selection/rect_selection.h"
#include "support/session_text.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace effects_test {
namespace {

class SuperSoftenEffectTest : public EffectsTest {
protected:
    void TearDown() override {
        EventClock::set(nullptr);
        g_abortOperationIsAllowed = false;
        aborted = false;
        EffectsTest::TearDown();
    }
};

TEST_F(SuperSoftenEffectTest, ARunIsOneUndoStepRecordedAndAReplayGivesTheSamePixels) {
    Picture::canvas* c = Shown(40, 40);
    const Image before = Noise(40, 40, 5);
    Write(c, before);
    const int steps = countqueue(&c->undo_queue);
    std::string recorded;
    {
        orvella_test::RecordingChannel channel;
        ASSERT_TRUE(Fx::run_super_soften_effect(Fixed(4.0), true));
        recorded = channel.text();
    }
    EXPECT_EQ(recorded, "super_soften radius    4.000 wraps 1\n");
    EXPECT_EQ(countqueue(&c->undo_queue), steps + 1);
    EXPECT_TRUE(c->changes);
    const Image blurred = Read(c);
    EXPECT_NE(blurred, before);
    Picture::undo(false);
    EXPECT_EQ(Read(c), before);

    // The recorded line played again gives the same pixels, bit for bit.
    std::string again;
    ASSERT_TRUE(Play(recorded, &again));
    EXPECT_EQ(again, recorded);
    EXPECT_EQ(Read(c), blurred);
}

TEST_F(SuperSoftenEffectTest, OnALayerOnlyTheLayerChanges) {
    Picture::canvas* c = Shown(40, 40);
    const Image paper = Noise(40, 40, 1);
    Write(c, paper);
    Picture::layer* l = Layer(c, 0x00000000u);
    const Image drawn = Noise(40, 40, 2);
    Write(l, drawn);
    c->set_selected_cruiser(l);
    ASSERT_TRUE(Fx::run_super_soften_effect(Fixed(3.0), false));
    EXPECT_EQ(Read(c), paper);
    EXPECT_NE(Read(l), drawn);
    Picture::undo(false);
    EXPECT_EQ(Read(l), drawn);
    c->set_selected_cruiser(nullptr);
}

TEST_F(SuperSoftenEffectTest, ACancelTakesTheStepBackAndRecordsNothing) {
    Picture::canvas* c = Shown(64, 64);
    const Image before = Noise(64, 64, 9);
    Write(c, before);
    const int steps = countqueue(&c->undo_queue);
    wk_suppress_progress = false;
    g_abortOperationIsAllowed = true;
    struct CancelLater : IEventClock {
        int asked = 0;
        bool user_cancelled() override { return ++asked > 20; }
    } cancelling;
    EventClock::set(&cancelling);
    std::string recorded;
    {
        orvella_test::RecordingChannel channel;
        EXPECT_FALSE(Fx::run_super_soften_effect(Fixed(6.0), false));
        recorded = channel.text();
    }
    EventClock::set(nullptr);
    EXPECT_GT(cancelling.asked, 20) << "the passes asked before each line";
    EXPECT_EQ(recorded, "");
    EXPECT_FALSE(aborted);
    EXPECT_EQ(countqueue(&c->undo_queue), steps);
    EXPECT_EQ(Read(c), before);
}

TEST_F(SuperSoftenEffectTest, ScriptLinesAreHeldToTheirRangesAndBrokenOnesRefused) {
    Picture::canvas* c = Shown(32, 32);
    Write(c, Noise(32, 32, 4));
    struct Case {
        const char* line;
        bool parses;
        const char* printed;
    } cases[] = {
        {"super_soften radius 2.5 wraps 0\n", true, "super_soften radius    2.500 wraps 0\n"},
        {"super_soften radius 99999 wraps 300\n", true, "super_soften radius 10000.000 wraps 255\n"},
        {"super_soften radius -3 wraps 1\n", true, "super_soften radius    0.000 wraps 1\n"},
        {"super_soften radius 2 wraps 1 extra\n", false, ""},
        {"super_soften wraps 1\n", false, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.line);
        bool ok = false;
        const std::vector<unsigned char> bytes = orvella_test::session_from_text(
            std::string("is_orvella_3\nscript_version_number version 15\n") + k.line, &ok);
        const std::string text = orvella_test::session_to_text(bytes);
        EXPECT_EQ(text.find(k.printed) != std::string::npos, true) << text;
        if (!k.parses) EXPECT_EQ(text.find("super_soften"), std::string::npos) << text;
    }
}

TEST_F(SuperSoftenEffectTest, TokensOutOfRangeAreRefusedBeforeAnyWork) {
    Picture::canvas* c = Shown(32, 32);
    const Image before = Noise(32, 32, 7);
    Write(c, before);
    const int steps = Steps(c);
    // Token 127 with its two fields: the wrap switch (16 bits), the radius (16.16).
    const auto token = [](int16_t wraps, int32_t radius) {
        std::vector<unsigned char> bytes = {0, 127, 0, 0, 0, 0, 0, 14};
        bytes.push_back(uint8_t(uint16_t(wraps) >> 8));
        bytes.push_back(uint8_t(wraps));
        for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(uint8_t(uint32_t(radius) >> shift));
        return bytes;
    };
    struct Case {
        int16_t wraps;
        int32_t radius;
        bool played;
    } cases[] = {
        {1, Fixed(3.0), true},
        {300, Fixed(3.0), false},   // the switch is a byte
        {0, -1, false},             // a negative radius
        {0, 0x7FFFFFFF, false},     // beyond 10000 pixels
        {0, Fixed(10000), true},    // the largest radius runs
        {1, Fixed(10000), true},
        {0, Fixed(10000) + 1, false},
        {0, 0, true},               // the smallest
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.radius);
        const std::vector<unsigned char> bytes = token(k.wraps, k.radius);
        session_channel* channel = session_init(1, bytes.data(), bytes.size());
        token_header header{};
        ASSERT_EQ(session_get_header(channel, &header), 0);
        const bool played = Fx::proc_super_soften(kRequestReplay, channel, &header, nullptr, false);
        session_dispose(channel);
        EXPECT_EQ(played, k.played);
        EXPECT_EQ(Steps(c), steps + (k.played ? 1 : 0)) << "a refused token opens no step";
        EXPECT_FALSE(manager->runOpen());
        if (k.played && k.radius > 0) {
            EXPECT_NE(Read(c), before) << "the pixels change";
            Picture::undo(false);
        } else if (k.played) {
            Picture::undo(false);
        }
        EXPECT_EQ(Read(c), before);
    }
    // A token cut short is refused as well.
    std::vector<unsigned char> cut = token(1, Fixed(3.0));
    cut.resize(11);
    cut[7] = 11;
    session_channel* channel = session_init(1, cut.data(), cut.size());
    token_header header{};
    if (session_get_header(channel, &header) == 0)
        EXPECT_FALSE(Fx::proc_super_soften(kRequestReplay, channel, &header, nullptr, false));
    session_dispose(channel);
    EXPECT_EQ(Read(c), before);
}

TEST_F(SuperSoftenEffectTest, ARunInsideASelectionIsUndoneExactly) {
    Picture::canvas* c = Shown(48, 48);
    const Image before = Noise(48, 48, 13);
    Write(c, before);
    ASSERT_TRUE(Zantiq::Orvella::Selection::make_new_rect_selection(c, Rect{10, 10, 30, 30}, false));
    const Image selected = Read(c);
    const int steps = Steps(c);
    ASSERT_TRUE(Fx::run_super_soften_effect(Fixed(4.0), false));
    EXPECT_EQ(Steps(c), steps + 1);
    const Image after = Read(c);
    EXPECT_NE(after, selected);
    // The passes reach past the selection's bounds, but the selection limits
    // what they write: every pixel outside it keeps its colour.
    int changedOutside = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x) {
            if (y >= 10 && y < 30 && x >= 10 && x < 30) continue;
            const size_t i = size_t(y) * 48 + size_t(x);
            if ((after[i] & 0xFFFFFFu) != (selected[i] & 0xFFFFFFu)) ++changedOutside;
        }
    EXPECT_EQ(changedOutside, 0);
    // All of it comes back with the one step.
    Picture::undo(false);
    EXPECT_EQ(Read(c), selected);
}

TEST_F(SuperSoftenEffectTest, TheMenuAndTheScriptGiveTheSamePixels) {
    Picture::canvas* c = Shown(40, 40);
    const Image before = Noise(40, 40, 21);
    Write(c, before);
    ASSERT_TRUE(Fx::run_super_soften_effect(Fixed(2.5), true));
    const Image run = Read(c);
    Picture::undo(false);
    ASSERT_EQ(Read(c), before);
    ASSERT_TRUE(Play("super_soften radius 2.500 wraps 1\n"));
    EXPECT_EQ(Read(c), run);
}

// The recorder's token: the wrap switch as 1 or 0, then the radius as the
// record holds it.
TEST_F(SuperSoftenEffectTest, TheRecordersTokenHoldsTheSwitchAsOneOrZeroThenTheRadius) {
    struct Case {
        int16_t wraps;
        int32_t radius;
        const char* hex;
    } cases[] = {
        {1, 0x00028000, "007F00000000000E000100028000"},
        {7, 0, "007F00000000000E000100000000"},
        {-1, -5, "007F00000000000E0001FFFFFFFB"},
        {0, 0x7FFFFFFF, "007F00000000000E00007FFFFFFF"},
    };
    for (const Case& c : cases) {
        Zantiq::Orvella::CanvasEdit::SuperSoftenArguments a;
        a.wraps = c.wraps;
        a.radius = c.radius;
        orvella_test::RecordingChannel channel;
        Fx::rec_super_soften(a);
        EXPECT_EQ(orvella_test::session_hex(channel.bytes()), c.hex) << c.wraps << " " << c.radius;
    }
}

// With no recording running the recorder writes nothing (a recording opened
// afterwards holds nothing of it).
TEST(SuperSoftenRecorder, NothingIsWrittenWithoutARecording) {
    Zantiq::Orvella::CanvasEdit::SuperSoftenArguments a;
    a.wraps = 1;
    a.radius = 0x28000;
    Fx::rec_super_soften(a);
    orvella_test::RecordingChannel opened;
    EXPECT_EQ(orvella_test::session_hex(opened.bytes()), "");
}

} // namespace
} // namespace effects_test
