// The playback engine: stepping through handlers, requirement checks,
// nested playbacks, aborts, parameter widths and the script options.
#include "script_text_fixture.h"

#include "script/meta_tokens.h"
#include "script/playback.h"
#include "script/stroke_tokens.h"

#include <cstring>

namespace Picture = Zantiq::Orvella::Picture;

namespace script_test {
namespace {

using Zantiq::Orvella::Script::IPlaybackHost;
using Zantiq::Orvella::Script::PlaybackHostSlot;

// A document that is open or not, with a marquee selection when asked.
class TestHost : public IPlaybackHost {
public:
    // The host's own address stands in for a canvas and serves only as a non-null mark of an open
    // document. No canvas lies behind it, so it may be compared with null but not dereferenced.
    Picture::canvas* ActiveDocument() override { return open ? reinterpret_cast<Picture::canvas*>(this) : nullptr; }
    bool HasMarqueeSelection() override { return marquee; }
    bool HasSelection() override { return marquee; }
    // The fields run top, left, bottom, right, so the selection is 220 - 20 = 200 wide and 110 -
    // 10 = 100 high. The reference rectangle test depends on these sizes.
    Rect SelectionRect() override { return Rect{10, 20, 110, 220}; }
    bool DocumentChanged() override { return changed; }
    bool FramePageUp() override {
        ++frames;
        return true;
    }
    // Time moves only when a test adds to ticks, so the frame interval can be checked to the exact
    // tick.
    UInt32 Ticks() override { return ticks; }
    void SessionFinished() override { ++finished; }
    void RestoreSymmetry() override { ++restores; }
    bool open = true;
    bool marquee = false;
    bool changed = false;
    int frames = 0;
    int finished = 0;
    int restores = 0;
    UInt32 ticks = 1000;
};

// Handlers are registered as plain functions and can capture nothing, so they report through this
// global. SetUp clears it, and tests that play more than one script clear it again between runs.
std::vector<int> g_played;
// Notes a token only on replay, then has skip_token move the channel past it so that the next step
// starts at the following token. Other requests succeed without touching the channel.
bool playToken(short request, session_channel* c, token_header* h, char**, bool) {
    if (request == kRequestReplay) {
        g_played.push_back(h->token);
        skip_token(c, h);
    }
    return true;
}
// Consumes its token just as playToken does, so the channel stays in step and the false result is
// the sole sign of refusal. It adds nothing to g_played, which is why 203 is missing from the
// expected lists.
bool refuseToken(short request, session_channel* c, token_header* h, char**, bool) {
    if (request == kRequestReplay) skip_token(c, h);
    return request != kRequestReplay;
}
int g_longValue = 0;
// Reads four bytes straight into g_longValue and succeeds only if session_get_bytes returns zero.
bool longParameter(short request, session_channel* c, token_header*, char**, bool) {
    if (request == kRequestReplay) return session_get_bytes(c, reinterpret_cast<char*>(&g_longValue), 4, 3) == 0;
    return true;
}

class Playback : public ScriptText {
protected:
    // Tokens 200 to 204 differ only in handler, requirement and flags, so a test picks a behaviour
    // by its number: 200 plain, 201 needs a document, 202 needs a floating selection, 203 refuses,
    // 204 changes the document.
    void SetUp() override {
        ScriptText::SetUp();
        PlaybackHostSlot::set(&host);
        // The slots are emptied before they are filled, so the registrations below do not depend
        // on what held these numbers before.
        for (short t = 200; t <= 204; ++t) vacate_token(t);
        vacate_parameter(10);
        register_token(200, playToken, 0);
        register_token(201, playToken, kNeedsDocument);
        register_token(202, playToken, kNeedsFloater);
        register_token(203, refuseToken, 0);
        register_token(204, playToken, 0);
        register_token_flags(204, 0x0001); // changes the document
        register_parameter_number(10, longParameter, true);
        g_played.clear();
        // The options live in shared playback state, so each test starts from no frame saving and
        // an interval of 60 ticks.
        script_playback().save_frames_on_playback = false;
        script_playback().frame_time_delta = 60;
    }
    // Nested sessions form a chain from global_pbs, and a test may stop while several are open,
    // hence the loop. They are ended while the host is still attached; the slot is cleared
    // afterwards, before the host member is destroyed.
    void TearDown() override {
        while (script_playback().global_pbs) playback_stop(true);
        script_playback().save_frames_on_playback = false;
        PlaybackHostSlot::set(nullptr);
        ScriptText::TearDown();
    }
    // A library script of the given bare tokens.
    short script(std::initializer_list<short> tokens, const char* name = nullptr) {
        // Every recorded token goes between token_start and token_end, and the channel carries the
        // number of the library script it wrote.
        session_channel* c = token_start(0, 1);
        for (short t : tokens) rec_token_direct(c, t);
        token_end(c);
        // The number is copied out here because the channel is disposed of before the function
        // returns.
        const short n = c->script_number;
        if (name) {
            // Library names carry their length in the first byte: "Inner" becomes 5 followed by
            // its five letters. The buffer leaves room for at most 31 characters.
            unsigned char p[32] = {uint8_t(std::strlen(name))};
            std::memcpy(p + 1, name, std::strlen(name));
            library->SetScriptName(n, p);
        }
        session_dispose(c);
        return n;
    }
    TestHost host;
};

TEST_F(Playback, PlaysEveryTokenThenEnds) {
    const short n = script({200, 201, 200});
    ASSERT_TRUE(playback_init(n, 1));
    EXPECT_TRUE(isFullPlayback());
    EXPECT_TRUE(script_playback().playback_suspend_broadcasting);
    int steps = 0;
    while (handleScriptStepEvent() && script_playback().global_pbs) ++steps;
    EXPECT_EQ(g_played, (std::vector<int>{200, 201, 200}));
    EXPECT_FALSE(isFullPlayback());
    EXPECT_FALSE(script_playback().playback_suspend_broadcasting);
    // The host hears of the end once for the whole run, not once for each of the three tokens.
    EXPECT_EQ(host.finished, 1);
}

// The two kinds of unmet requirement differ. A missing floating selection passes over the token
// and the playback still succeeds, while a missing document ends it with a failure and a message.
// The single alert at the end shows that the skipped token raised none.
TEST_F(Playback, RequirementsSkipOrAbort) {
    const short n = script({202, 200});
    EXPECT_TRUE(playback_session(n, 1, false));
    EXPECT_EQ(g_played, (std::vector<int>{200})); // no floating selection: skipped
    host.open = false;
    g_played.clear();
    // The first 200 needs nothing and plays, 201 finds no document and aborts, and the last 200 is
    // not reached, so g_played holds one entry.
    const short m = script({200, 201, 200});
    EXPECT_FALSE(playback_session(m, 1, false));
    EXPECT_EQ(g_played, (std::vector<int>{200}));
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_NE(alerts.shown[0].find("open document"), std::string::npos);
}

TEST_F(Playback, NestedScriptReturnsToItsParent) {
    script({200, 200}, "Inner");
    session_channel* c = token_start(0, 1);
    rec_token_direct(c, 201);
    char* cursor = nullptr;
    // The parser takes a quoted name closed by a carriage return and reads it through a cursor
    // into this string's own buffer, so the string must outlive the call.
    std::string line = "\"Inner\"\r";
    cursor = line.data();
    // Parsing writes the nested playback token into the channel being recorded, which puts it
    // between 201 and 204. There is no token header to pass yet, hence the null.
    ASSERT_TRUE(proc_playback(kRequestParse, c, nullptr, &cursor, false));
    rec_token_direct(c, 204);
    token_end(c);
    const short outer = c->script_number;
    session_dispose(c);
    register_token_flags(204, 0); // leave it playable here
    // Zero is also written straight into the table entry, so 204 carries no flag when the outer
    // script reaches it.
    script_vocabulary().to_table[204].flags = 0;

    // global_pbs is read afresh for every step because entering Inner puts a new session at the
    // head of the chain and leaving it brings the parent back. A pointer kept from before would
    // name the wrong level.
    ASSERT_TRUE(playback_init(outer, 1));
    ASSERT_TRUE(playback_step(script_playback().global_pbs, false)); // 201
    ASSERT_TRUE(playback_step(script_playback().global_pbs, false)); // playback_session pushes Inner
    EXPECT_NE(script_playback().global_pbs->next, nullptr);
    ASSERT_TRUE(playback_step(script_playback().global_pbs, false)); // 200
    ASSERT_TRUE(playback_step(script_playback().global_pbs, false)); // 200
    // Reaching the end of a nested script takes a step of its own that plays no token and still
    // returns true. The run therefore has six true steps for four played tokens, and only the end
    // of the outermost script returns false.
    ASSERT_TRUE(playback_step(script_playback().global_pbs, false)); // end of Inner: back to the parent
    EXPECT_EQ(script_playback().global_pbs->next, nullptr);
    ASSERT_TRUE(playback_step(script_playback().global_pbs, false)); // 204
    EXPECT_FALSE(playback_step(script_playback().global_pbs, false)); // the outermost ends
    // The false from the last step meant only that nothing was left to play; stopping afterwards
    // still reports success.
    EXPECT_TRUE(playback_stop(true));
    EXPECT_EQ(g_played, (std::vector<int>{201, 200, 200, 204}));
}

TEST_F(Playback, NestingDeeperThanTwelveIsRefused) {
    // A script that plays itself.
    session_channel* c = token_start(0, 1);
    std::string line = "\"Loop\"\r";
    char* cursor = line.data();
    // No script is called "Loop" yet when this line is parsed. The name is looked up during
    // playback, which lets the script be named afterwards and refer to itself.
    ASSERT_TRUE(proc_playback(kRequestParse, c, nullptr, &cursor, false));
    token_end(c);
    // The length byte can be written as an escape here because the next letter, L, is not a hex
    // digit and so ends the escape.
    unsigned char name[] = "\x04Loop";
    library->SetScriptName(c->script_number, name);
    const short n = c->script_number;
    session_dispose(c);
    EXPECT_TRUE(playback_init(n, 1));
    int steps = 0;
    while (playback_step(script_playback().global_pbs, false) && steps < 100) ++steps;
    EXPECT_EQ(steps, 11);
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_NE(alerts.shown[0].find("12 levels"), std::string::npos);
    // One call is enough to clear all the open levels after the refusal.
    playback_stop(true);
    EXPECT_EQ(script_playback().global_pbs, nullptr);
}

TEST_F(Playback, DocumentChangesAbortFramePlaybackOfEveryLevel) {
    const short n = script({200, 204, 200});
    ASSERT_TRUE(playback_init(n, 3));
    ASSERT_TRUE(playback_step(script_playback().global_pbs, false));
    EXPECT_FALSE(playback_step(script_playback().global_pbs, false));
    // The flag has to be checked before playback_stop, which clears it again along with the
    // sessions.
    EXPECT_TRUE(aborted);
    EXPECT_FALSE(playback_stop(false)); // an aborted playback ends every level
    EXPECT_EQ(script_playback().global_pbs, nullptr);
    EXPECT_FALSE(aborted);
}

TEST_F(Playback, ParameterTokensMustMatchTheirWidth) {
    session_channel* c = token_start(0, 1);
    // The same parameter is recorded first at long width and then at short width, while its
    // handler is registered for the long one. The first step delivers 77 and the second fails.
    rec_long_parameter_change_direct(c, 10, 77);
    rec_short_parameter_change_direct(c, 10, 5);
    token_end(c);
    const short n = c->script_number;
    session_dispose(c);
    ASSERT_TRUE(playback_init(n, 1));
    EXPECT_TRUE(playback_step(script_playback().global_pbs, false));
    EXPECT_EQ(g_longValue, 77);
    EXPECT_FALSE(playback_step(script_playback().global_pbs, false));
    playback_stop(true);
}

TEST_F(Playback, RefusingHandlerEndsThePlaybackAsAFailure) {
    const short n = script({200, 203, 200});
    // This form of playback_session runs to the end by itself and leaves no session behind, even
    // on failure. A refusal is a failure but not an abort, so the aborted flag stays false.
    EXPECT_FALSE(playback_session(n, 1, false)) << "a refused line stops the script short of its end";
    EXPECT_EQ(g_played, (std::vector<int>{200}));
    EXPECT_EQ(script_playback().global_pbs, nullptr);
    EXPECT_FALSE(aborted);
    // The same in memory, and a script that refuses nothing still succeeds.
    std::vector<unsigned char> bytes = fromText("is_orvella_3\nwet_opacity 0.5\n");
    // A bare token is just its eight-byte header: the number 203 in the first two bytes and the
    // total length, header included, at the end. Length 8 means that no body follows.
    const unsigned char refusing[8] = {0, 203, 0, 0, 0, 0, 0, 8};
    bytes.insert(bytes.end(), refusing, refusing + 8);
    // The pieces are encoded apart and joined into one stream: version line, opacity 0.5, the
    // refusing token, opacity 0.25. Opacity staying at 0.5 proves that playback stopped at the
    // third piece.
    const auto after = fromText("wet_opacity 0.25\n");
    bytes.insert(bytes.end(), after.begin(), after.end());
    EXPECT_FALSE(playback_session(bytes.data(), bytes.size(), "look", false));
    EXPECT_EQ(g_simple.opacity, 0.5f) << "nothing after the refused line is played";
    EXPECT_TRUE(playback_session(after.data(), after.size(), "look", false));
    EXPECT_EQ(g_simple.opacity, 0.25f);
    const short plain = script({200, 200});
    EXPECT_TRUE(playback_session(plain, 1, false));
}

// Both outer scripts have the same shape, a nested playback and then a 200. With "Refusing" the
// inner 200 plays and 203 ends everything, so the outer 200 is lost; with "Plain" both are played.
TEST_F(Playback, ARefusalInANestedScriptFailsTheWholePlayback) {
    script({200, 203, 200}, "Refusing");
    script({200}, "Plain");
    for (const char* inner : {"Refusing", "Plain"}) {
        session_channel* c = token_start(0, 1);
        std::string line = std::string("\"") + inner + "\"\r";
        char* cursor = line.data();
        ASSERT_TRUE(proc_playback(kRequestParse, c, nullptr, &cursor, false));
        rec_token_direct(c, 200);
        token_end(c);
        const short outer = c->script_number;
        session_dispose(c);
        g_played.clear();
        const bool plain = std::string(inner) == "Plain";
        EXPECT_EQ(playback_session(outer, 1, false), plain) << inner;
        EXPECT_EQ(g_played, plain ? (std::vector<int>{200, 200}) : (std::vector<int>{200})) << inner;
        EXPECT_EQ(script_playback().global_pbs, nullptr) << inner;
    }
}

TEST_F(Playback, FramesAreSavedAtMostOncePerInterval) {
    session_options_set_data(10, true, true);
    EXPECT_EQ(session_options_get_SecData(), 10);
    const short n = script({200, 200, 200, 200});
    ASSERT_TRUE(playback_init(n, 1));
    // The host does not reset this after a frame, so the step at 59 ticks is held back by time
    // alone.
    host.changed = true;
    // Playback starts at tick 1000. At 1030 only 30 ticks have passed, at 1060 the full 60 have
    // and a frame is saved, and at 1119 just 59 have passed since that frame.
    host.ticks += 30;
    playback_step(script_playback().global_pbs, false);
    EXPECT_EQ(host.frames, 0);
    host.ticks += 30;
    playback_step(script_playback().global_pbs, false);
    EXPECT_EQ(host.frames, 1);
    host.ticks += 59;
    playback_step(script_playback().global_pbs, false);
    EXPECT_EQ(host.frames, 1);
    // Now the interval is long over but the document has not changed, so still no frame is taken.
    // Both conditions are needed.
    host.changed = false;
    host.ticks += 100;
    playback_step(script_playback().global_pbs, false);
    EXPECT_EQ(host.frames, 1);
    playback_stop(true);
    session_options_set_data(25, true, false);
    EXPECT_EQ(session_options_get_SecData(), 25);
}

TEST_F(Playback, ReferenceRectangleMapsOntoTheSelection) {
    std::string line = "top 0 left 0 bottom 50 right 100\r";
    session_channel* c = token_start(0, 1);
    char* cursor = line.data();
    ASSERT_TRUE(proc_playback_reference(kRequestParse, c, nullptr, &cursor, false));
    rec_token_direct(c, 132);
    token_end(c);
    const short n = c->script_number;
    session_dispose(c);
    // The selection must exist before the first step, because playing the reference token is what
    // works out the mapping.
    host.marquee = true;
    ASSERT_TRUE(playback_init(n, 1));
    ASSERT_TRUE(playback_step(script_playback().global_pbs, false));
    EXPECT_TRUE(script_playback().global_pbs->mapped);
    EXPECT_EQ(script_playback().global_pbs->scale_h, 131072); // selection 200 wide over 100 recorded
    // Scales are fixed point with 65536 as one. The selection is 100 high over 50 recorded, which
    // gives 2 * 65536 = 131072, the same as across.
    EXPECT_EQ(script_playback().global_pbs->scale_v, 131072);
    EXPECT_EQ(script_playback().global_pbs->dest_origin_h, 20 * 65536);
    EXPECT_FALSE(script_playback().global_pbs->versioned);
    ASSERT_TRUE(playback_step(script_playback().global_pbs, false));
    // Playing token 132 is what sets versioned; the reference token alone leaves it false.
    EXPECT_TRUE(script_playback().global_pbs->versioned);
    playback_stop(true);
}

TEST_F(Playback, MemorySessionsPlayBlocking) {
    const auto bytes = fromText("is_orvella_3\nwet_opacity 0.5\n");
    EXPECT_TRUE(playback_session(bytes.data(), bytes.size(), "look", false));
    EXPECT_EQ(g_simple.opacity, 0.5f);
    EXPECT_EQ(script_playback().global_pbs, nullptr);
}

TEST_F(Playback, DamagedScriptStopsWithoutLooping) {
    // A header claiming a length below its own size.
    session_channel* c = token_start(0, 1);
    const unsigned char bad[8] = {0, 200, 0, 0, 0, 0, 0, 4};
    // The raw bytes go in directly because the usual recording calls would write a header with a
    // correct length.
    token_put_inner(c, reinterpret_cast<const char*>(bad), 8, 0);
    token_end(c);
    const short n = c->script_number;
    session_dispose(c);
    EXPECT_FALSE(playback_session(n, 1, false)) << "a damaged script is not played to its end";
    // Token 200 has a working handler, so its absence here shows that the length is checked before
    // the handler is asked to replay.
    EXPECT_TRUE(g_played.empty());
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0], "session_get_bytes: bad token length");
}

} // namespace
} // namespace script_test
