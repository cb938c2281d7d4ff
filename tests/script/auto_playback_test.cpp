// Record Stroke, Playback Stroke and Auto Playback: the mode flags, their
// tokens and text, the random-stroke loop and the checks before it, over a
// fake document.
#include "script_text_fixture.h"

#include "script/auto_playback.h"
#include "script/builtin_vocabulary.h"
#include "utility/random.h"

#include <cstring>
#include <map>
#include <new>
#include "support/test_support.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace script_test {
namespace {

using Zantiq::Orvella::Script::auto_brush;
using Zantiq::Orvella::Script::BrushFamily;
using Zantiq::Orvella::Script::classify_brush;
using Zantiq::Orvella::Script::IAutoPlaybackHost;
using Zantiq::Orvella::Script::AutoPlaybackHostSlot;

// One stroke the fake host was asked to play. The defaulted equality compares the position and the
// mode together, so a test can match a whole stroke in one expectation.
struct Played {
    Fixed x, y;
    short mode;
    bool operator==(const Played&) const = default;
};

// Stands in for the application during a run. The fields fix what it answers, the counters and the
// log keep what it was asked to do. The log is one string of words, each followed by a space, and
// the tests compare it whole, so a call in the wrong order fails just as a missing one does.
class FakeAutoHost : public IAutoPlaybackHost {
public:
    // The pointer is only a non-null marker made from the fake itself. No canvas stands behind it,
    // so code run over this host may test it against null but must not read through it.
    Picture::canvas* ActiveDocument() override { return open ? reinterpret_cast<Picture::canvas*>(this) : nullptr; }
    void ClearSelectedPlaybackStroke() override { log += "clear "; }
    void MenuUpdate() override { ++menuUpdates; }
    void SetMenuCheck(short category, bool checked) override { checks[category] = checked; }
    auto_brush CurrentBrush() override { return brush; }
    void FinishLatticeWatercolor() override { log += "finish "; }
    int CurrentLayerKind() override { return layerKind; }
    int CurrentMaskKind() override { return maskKind; }
    // An accepted commit sets the layer kind to 0, so a later CurrentLayerKind sees the committed
    // state. A declined one leaves the kind alone and answers false, which has to end the run.
    bool CommitDialog() override {
        log += "dialog ";
        if (commitAccepted) layerKind = 0;
        return commitAccepted;
    }
    // Logs a different word than CommitDialog, so that a test can tell whether the user was asked.
    bool CommitQuietly() override {
        log += "commit ";
        layerKind = 0;
        return true;
    }
    // The kind becomes 4 here so that a query after the call finds the layer the brush needed, as
    // if it had really been made.
    void NewWatercolorLayer(bool lattice) override {
        log += lattice ? "lattice-layer " : "water-layer ";
        layerKind = 4;
    }
    void SetWatercolorFlowType() override { log += "flow "; }
    void NewLiquidInkLayer() override {
        log += "ink-layer ";
        layerKind = 5;
    }
    bool PaintsIntoLayer() override { return intoLayer; }
    // Any address that is not null will do as the layer's target. The tests only tell it apart
    // from the null target that stands for the document.
    target DrawingBuffer() override { return &layerKind; }
    bool PluginLayerLocked() override { return pluginLocked; }
    void LockPluginLayer() override { log += "lock "; }
    void UnlockPluginLayer() override { log += "unlock "; }
    Rect SelectionRect() override { return selection; }
    Rect DocumentRect() override { return Rect{0, 0, 600, 800}; }
    bool ImageProtect() override { return protect; }
    bool ImageInverted() override { return inverted; }
    void Invalidate(const Rect& r) override { invalidated = r; }
    void SetDocumentChanged() override { changed = true; }
    bool NowCloning() override { return cloning; }
    void ResetCloneOffsets() override { log += "clone-reset "; }
    bool NozzleLoaded() override { return nozzle; }
    // With nozzleOnOpen left false this models a user who opens the loader and comes back without
    // a nozzle.
    void OpenNozzle() override { nozzle = nozzleOnOpen; }
    void SetCursor(short c) override { cursor = c; }
    bool TargetHasDigitalWet(target) override { return wetMade; }
    // Returns nothing, so success shows only through TargetHasDigitalWet afterwards: wetMade takes
    // the value of wetPossible. The log word depends on whether the target is null, the document,
    // or a layer.
    void CreateDigitalWet(target t) override {
        log += t ? "wet-layer " : "wet-doc ";
        wetMade = wetPossible;
    }
    bool EnsureImpasto(target) override {
        log += "impasto ";
        return depthPossible;
    }
    // In the order top, left, bottom, right. The four values differ in size so that a mixed-up
    // side in the undo area gives a wrong number.
    Rect StrokeExtent() override { return Rect{-5, -6, 7, 8}; }
    bool OpenUndo(target t, const Rect& dirty) override {
        undoTarget = t;
        undoArea = dirty;
        ++undoOpened;
        return undoPossible;
    }
    void CloseUndo() override { ++undoClosed; }
    void SetMultiStroke(bool on) override { multiStroke = on; }
    // Checks on each stroke that multi stroke and the playback switch are on while it plays. The
    // stroke is stored before the throw and failure tests, so the one that throws or fails is
    // counted in played: with failAt 5 the list ends with five entries although only four
    // succeeded.
    bool PlayStroke(Fixed x, Fixed y, short mode) override {
        EXPECT_TRUE(multiStroke);
        EXPECT_TRUE(recorded_stroke().stroke_playback);
        played.push_back({x, y, mode});
        if (int(played.size()) == throwAt) throw std::bad_alloc();
        return int(played.size()) != failAt;
    }
    bool AutoPaintingApplying() override { return applying; }
    bool SmartStrokesEnabled() override { return smart; }
    // Answers 7, unlike the default of 3 wanted strokes, so a recorded 7 can only have come from
    // here.
    int DoSmartStrokes() override { return 7; }
    float NumberOfRandomStrokes() override { return wanted; }
    void GenerateNextStroke() override { ++generated; }
    // Turns false once yieldUntil strokes have been played. With 3 it answers true after the first
    // and second stroke and stops the run after the third.
    bool YieldToSpeedSettings() override { return int(played.size()) < yieldUntil; }
    bool TestCancel() override { return int(played.size()) == cancelAt; }

    // The defaults describe a run that meets no obstacle: an open document, painting outside a
    // layer, and undo, wet paint and depth all to be had. A test changes only what its case is
    // about.
    bool open = true, intoLayer = false, pluginLocked = false, commitAccepted = true, protect = false,
         inverted = false, cloning = false, nozzle = true, nozzleOnOpen = false, undoPossible = true,
         multiStroke = false, changed = false, applying = false, smart = false, wetMade = false,
         wetPossible = true, depthPossible = true;
    // A size is not negative, so -1 switches failAt, throwAt and cancelAt off. In the same way 1
    // << 30 is a stroke count that no test reaches.
    int layerKind = 0, maskKind = 0, failAt = -1, throwAt = -1, cancelAt = -1, yieldUntil = 1 << 30, generated = 0;
    int undoOpened = 0, undoClosed = 0, menuUpdates = 0;
    short cursor = 0;
    // Tests that leave this alone expect three played strokes.
    float wanted = 3;
    auto_brush brush;
    // Top 10, left 20, bottom 110, right 220: an area 200 wide and 100 high. Width and height
    // differ, so swapped axes show up in the points.
    Rect selection{10, 20, 110, 220};
    Rect invalidated{0, 0, 0, 0}, undoArea{0, 0, 0, 0};
    target undoTarget = nullptr;
    std::map<short, bool> checks;
    std::vector<Played> played;
    std::string log;
};

// Installs the fake host and puts the global stroke flags and the random generator into a known
// state around each test. All of these are shared by the whole process, so a value left behind
// would leak into the next test.
class AutoPlayback : public ScriptText {
protected:
    void SetUp() override {
        ScriptText::SetUp();
        // The slot holds a pointer to a member of this fixture, which is why TearDown sets it back
        // to null before the fixture goes.
        AutoPlaybackHostSlot::set(&host);
        recorded_stroke().stroke_record = false;
        recorded_stroke().stroke_playback = false;
        // A fixed seed makes the random points repeatable. One test sets the same number again to
        // get the same strokes twice.
        Utility::seed = 4242;
        Utility::random_going = true;
    }
    void TearDown() override {
        AutoPlaybackHostSlot::set(nullptr);
        recorded_stroke().stroke_record = false;
        recorded_stroke().stroke_playback = false;
        ScriptText::TearDown();
    }
    // The points the generator gives from the current seed, without using it up.
    std::vector<std::pair<Fixed, Fixed>> expectedPoints(const Rect& area, int n) {
        // The seed is saved and put back at the end, so a run started afterwards draws the very
        // numbers that were predicted here.
        const int saved = Utility::seed;
        std::vector<std::pair<Fixed, Fixed>> points;
        for (int i = 0; i < n; ++i) {
            // Two draws for each point, the first for x and the second for y. The order matters,
            // because swapping the draws would give other points from the same seed.
            const int f1 = Utility::FixRand(), f2 = Utility::FixRand();
            // Coordinates are fixed point with 65536 to the pixel, and the draw is scaled by the
            // side of the area. For the selection, a draw of 32768 gives 32768 * 200 = 6553600, or
            // 100 pixels, so x is 20 + 100 = 120. Multiplying as double keeps a large area from
            // overflowing int before the sum.
            points.emplace_back(area.left * 65536 + int(f1 * double(area.right - area.left)),
                                area.top * 65536 + int(f2 * double(area.bottom - area.top)));
        }
        Utility::seed = saved;
        return points;
    }
    // Plays one recorded token 72 with the count through its handler.
    bool replayCount(int count) {
        // The token to replay, followed by an 8-byte closing token. Bytes 8 to 11 are left zero
        // for the count, which the loop below fills in.
        unsigned char bytes[20] = {0, 72, 0, 0, 0, 0, 0, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 8};
        // The shifts work on the unsigned value, so negative counts come out in two's complement,
        // most significant byte first: 4 becomes 0, 0, 0, 4 and -2 becomes 255, 255, 255, 254.
        const uint32_t u = uint32_t(count);
        for (int i = 0; i < 4; ++i) bytes[8 + i] = uint8_t(u >> (24 - 8 * i));
        session_channel* r = session_init(1, bytes, 20);
        token_header h;
        // The handler is given the header as well as the channel, so the header has to be read
        // first, which also moves the channel on to the token.
        EXPECT_EQ(session_get_header(r, &h), 0);
        const bool ok = proc_stroke_auto_playback(kRequestReplay, r, &h, nullptr, false);
        session_dispose(r);
        return ok;
    }
    // The bytes expected in the recording for a count: the same token as in replayCount, but
    // without the closing token, since the tests look at a channel that is still open.
    static std::vector<unsigned char> countToken(int count) {
        const uint32_t u = uint32_t(count);
        return hex({0, 72, 0, 0, 0, 0, 0, 12, int(u >> 24), int((u >> 16) & 255), int((u >> 8) & 255), int(u & 255)});
    }
    FakeAutoHost host;
};

TEST(AutoPlaybackBrushes, Classification) {
    struct Case {
        int dab, stroke, pen;
        BrushFamily family;
    };
    // Neighbouring rows differ in one number to show which one decides. Dab 5 with stroke 1 and
    // pen 29 is watercolour, while stroke 3 with pen 22 makes it plain. Dab 26 is watercolour even
    // with stroke 3 and pen 0, and pen 30 needs a fitting dab: 52 is lattice, 7 is plain.
    const Case cases[] = {
        {0, 0, 22, BrushFamily::Watercolor},       {5, 1, 29, BrushFamily::Watercolor},
        {5, 3, 22, BrushFamily::Plain},            {6, 0, 22, BrushFamily::Plain},
        {48, 0, 25, BrushFamily::Watercolor},      {51, 0, 25, BrushFamily::Plain},
        {26, 3, 0, BrushFamily::Watercolor},       {46, 0, 0, BrushFamily::Watercolor},
        {20, 0, 0, BrushFamily::LiquidInk},        {42, 0, 0, BrushFamily::LiquidInk},
        {25, 0, 0, BrushFamily::Plain},            {0, 0, 30, BrushFamily::LatticeWatercolor},
        {52, 3, 30, BrushFamily::LatticeWatercolor}, {7, 0, 30, BrushFamily::Plain},
    };
    for (const auto& k : cases)
        EXPECT_EQ(classify_brush({k.dab, k.stroke, k.pen, 0}), k.family) << k.dab << "/" << k.stroke << "/" << k.pen;
}

TEST_F(AutoPlayback, RecordAndPlaybackCommandsSetTheFlagsAndRecord) {
    session_channel* c = recordingMemoryChannel();
    // Set beforehand so that the later expectation proves record_a_stroke turns playback off,
    // rather than finding it off already.
    recorded_stroke().stroke_playback = true;
    record_a_stroke();
    EXPECT_TRUE(recorded_stroke().stroke_record);
    EXPECT_FALSE(recorded_stroke().stroke_playback);
    EXPECT_EQ(host.log, "clear ");
    toggle_playback_stroke();
    EXPECT_TRUE(recorded_stroke().stroke_playback);
    EXPECT_TRUE(host.checks[83]);
    toggle_playback_stroke();
    EXPECT_FALSE(recorded_stroke().stroke_playback);
    EXPECT_FALSE(host.checks[83]);
    // One menu update for each of the three commands.
    EXPECT_EQ(host.menuUpdates, 3);
    // Each command records one 8-byte token without data: 68 for recording, then 69 when the
    // toggle switches playback on and 70 when it switches it off.
    EXPECT_EQ(written(c), hex({0, 68, 0, 0, 0, 0, 0, 8, 0, 69, 0, 0, 0, 0, 0, 8, 0, 70, 0, 0, 0, 0, 0, 8}));
    c->flags &= uint16_t(~kChannelReceives); // the fixture closes it
}

TEST_F(AutoPlayback, TokensInTextAndReplay) {
    bool ok = false;
    const std::string text = "stroke_record\nstroke_stop_playback\nauto_playback 12\nauto_playback -3\n";
    const auto bytes = fromText(text, &ok);
    ASSERT_TRUE(ok) << (alerts.shown.empty() ? "" : alerts.shown[0]);
    EXPECT_EQ(toText(bytes), text);
    // Token 69 is written with the keyword the brush tool reads back.
    EXPECT_EQ(toText(hex({0, 69, 0, 0, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 8})), "stroke_playback\n");
    // The count is required, and the mode keywords take no argument: both a missing and a surplus
    // word must make the text fail.
    fromText("auto_playback\n", &ok);
    EXPECT_FALSE(ok);
    fromText("stroke_record now\n", &ok);
    EXPECT_FALSE(ok);

    // Replaying the mode tokens: 68 leaves a chosen list stroke alone.
    struct Case {
        short token;
        bool record, playback;
    };
    // The rows run in order over the same two flags, both false at the start, so each row builds
    // on the one before. Token 68 turns recording on and playback off, the second 69 turns
    // playback on without touching recording, and 70 turns only playback off.
    const Case cases[] = {{69, false, true}, {68, true, false}, {69, true, true}, {70, true, false}};
    for (const auto& k : cases) {
        const script_handler h = script_vocabulary().to_table[k.token].handler;
        ASSERT_NE(h, nullptr);
        // The mode tokens carry no data, so their handlers have to work without a channel or a
        // header.
        EXPECT_TRUE(h(kRequestReplay, nullptr, nullptr, nullptr, false));
        EXPECT_EQ(recorded_stroke().stroke_record, k.record) << k.token;
        EXPECT_EQ(recorded_stroke().stroke_playback, k.playback) << k.token;
    }
    // The command record_a_stroke logs "clear " here, but replaying its token must not.
    EXPECT_EQ(host.log, "");
}

TEST_F(AutoPlayback, ReplayPaintsTheRecordedCountAtSeededPointsAsOneUndo) {
    session_channel* c = recordingMemoryChannel();
    // Worked out before the replay, because the run itself uses up the seed.
    const auto expected = expectedPoints(host.selection, 4);
    ASSERT_TRUE(replayCount(4));
    ASSERT_EQ(host.played.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(host.played[i], (Played{expected[i].first, expected[i].second, 1})) << i;
        // The points stay inside the selection, with the left and top edges included and the right
        // and bottom edges left out.
        EXPECT_GE(host.played[i].x, 20 * 65536);
        EXPECT_LT(host.played[i].x, 220 * 65536);
        EXPECT_GE(host.played[i].y, 10 * 65536);
        EXPECT_LT(host.played[i].y, 110 * 65536);
    }
    EXPECT_EQ(host.undoOpened, 1);
    EXPECT_EQ(host.undoClosed, 1);
    // Null means the undo entry is for the document, since intoLayer is false.
    EXPECT_EQ(host.undoTarget, nullptr);
    // The area grown by the stroke's extent and a pixel.
    EXPECT_EQ(host.undoArea.top, 10 - 5 - 1);
    EXPECT_EQ(host.undoArea.left, 20 - 6 - 1);
    EXPECT_EQ(host.undoArea.bottom, 110 + 7 + 1);
    EXPECT_EQ(host.undoArea.right, 220 + 8 + 1);
    // The redrawn area reaches as far as the undo area: 220 + 8 + 1 = 229.
    EXPECT_EQ(host.invalidated.right, 229);
    EXPECT_TRUE(host.changed);
    EXPECT_FALSE(host.multiStroke);
    EXPECT_FALSE(recorded_stroke().stroke_playback); // forced on for the run only
    EXPECT_EQ(host.cursor, -1);
    // Re-recorded with what was painted.
    EXPECT_EQ(written(c), countToken(4));

    // The same seed paints the same picture.
    Utility::seed = 4242;
    // The list is emptied so that index 3 below is the fourth stroke of the second run. It can
    // only match if both runs drew equally many random numbers per stroke.
    host.played.clear();
    ASSERT_TRUE(replayCount(4));
    EXPECT_EQ(host.played[3], (Played{expected[3].first, expected[3].second, 1}));

    // No strokes for a count of 0 or less, which is recorded again as it was.
    for (int count : {0, -2}) {
        host.played.clear();
        // The channel keeps the bytes of the earlier replays, so only what is added after this
        // point is compared.
        const size_t before = written(c).size();
        ASSERT_TRUE(replayCount(count));
        EXPECT_TRUE(host.played.empty());
        const auto all = written(c);
        EXPECT_EQ(std::vector<unsigned char>(all.begin() + long(before), all.end()), countToken(count));
    }
    c->flags &= uint16_t(~kChannelReceives); // the fixture closes it
}

// A run left by a stroke that runs out of memory puts back what it changed
// for itself as a finished run does: the plug-in layer it locked, the busy
// cursor, the multi stroke and its undo entry, the playback switch.
TEST_F(AutoPlayback, ARunLeftByAFailingStrokePutsBackWhatItChanged) {
    host.intoLayer = true;
    host.layerKind = Zantiq::Orvella::Script::kPluginLayer;
    host.pluginLocked = true;
    // The second stroke throws, so one stroke has already succeeded and the run is in the middle
    // of its undo entry.
    host.throwAt = 2;
    // The exception has to reach the caller: the run cleans up on the way out but does not swallow
    // it.
    EXPECT_THROW(do_auto_playback(), std::bad_alloc);
    EXPECT_EQ(host.played.size(), 2u);
    EXPECT_EQ(host.log, "lock unlock ");
    EXPECT_EQ(host.cursor, -1);
    EXPECT_FALSE(host.multiStroke);
    EXPECT_EQ(host.undoOpened, 1);
    EXPECT_EQ(host.undoClosed, 1);
    EXPECT_FALSE(recorded_stroke().stroke_playback);
}

TEST_F(AutoPlayback, NewRunsStopWhereTheyShould) {
    // The first fields set up the host. painted is the count that must be recorded and
    // playedStrokes the number of calls the host got; they differ when a stroke fails or when
    // smart strokes do the work.
    struct Case {
        const char* what;
        float wanted;
        int failAt, cancelAt, yieldUntil;
        bool applying, smart;
        int painted;
        size_t playedStrokes;
    };
    // With failAt 5 the host gets five calls but 4 is recorded. Cancelling after the second stroke
    // records 2, because that stroke was finished. Smart strokes record the 7 the host answered
    // without a single PlayStroke.
    const Case cases[] = {
        {"a whole number", 3, -1, -1, 1 << 30, false, false, 3, 3},
        {"a fraction rounds up", 12.5f, -1, -1, 1 << 30, false, false, 13, 13},
        {"none still plays one", 0, -1, -1, 1 << 30, false, false, 1, 1},
        {"a failed stroke ends the run uncounted", 10, 5, -1, 1 << 30, false, false, 4, 5},
        {"cancel", 10, -1, 2, 1 << 30, false, false, 2, 2},
        {"speed settings while applying", 10, -1, -1, 3, true, false, 3, 3},
        {"smart strokes", 10, -1, -1, 1 << 30, false, true, 7, 0},
    };
    for (const auto& k : cases) {
        FakeAutoHost h;
        // Puts this case's host in the slot for one turn of the loop and restores the previous one
        // at its end, also when an ASSERT leaves the test early.
        orvella_test::ScopedSlot<AutoPlaybackHostSlot> restoreHost(&h);
        h.wanted = k.wanted;
        h.failAt = k.failAt;
        h.cancelAt = k.cancelAt;
        h.yieldUntil = k.yieldUntil;
        h.applying = k.applying;
        h.smart = k.smart;
        session_channel* c = recordingMemoryChannel();
        ASSERT_TRUE(do_auto_playback()) << k.what;
        EXPECT_EQ(h.played.size(), k.playedStrokes) << k.what;
        EXPECT_EQ(written(c), countToken(k.painted)) << k.what;
        // One undo entry for the whole run, whichever way it ended.
        EXPECT_EQ(h.undoOpened, 1) << k.what;
        EXPECT_EQ(h.undoClosed, 1) << k.what;
        // While applying, one stroke is generated for each one played, and mode 3 is passed where
        // the replay test sees mode 1. The undo area grows by the one pixel only: 10 - 1 = 9,
        // against 10 - 5 - 1 = 4 with the stroke's extent.
        if (k.applying) {
            EXPECT_EQ(h.generated, int(k.playedStrokes)) << k.what;
            for (const auto& p : h.played) EXPECT_EQ(p.mode, 3) << k.what;
            // No stroke extent while auto-painting applies a style.
            EXPECT_EQ(h.undoArea.top, 9) << k.what;
        }
        c->flags &= uint16_t(~kChannelReceives); // the fixture closes it
    }
}

TEST_F(AutoPlayback, NothingIsPaintedWhenTheChecksStopIt) {
    struct Case {
        const char* what;
        // A plain function pointer is enough, because the lambdas in the table capture nothing.
        void (*arrange)(FakeAutoHost&);
        const char* alert; // fragment, null for none
        const char* log;
    };
    // Each row stops the run at a different check. The log shows how far it got: the lattice row
    // finishes the earlier watercolour before it asks to commit, the mask rows stop before any
    // host action is logged.
    const Case cases[] = {
        {"no document", [](FakeAutoHost& h) { h.open = false; }, nullptr, ""},
        {"watercolour on a mask", [](FakeAutoHost& h) { h.brush = {0, 0, 22, 0}; h.maskKind = 2; },
         "Watercolor cannot be painted", ""},
        {"liquid ink on a mask", [](FakeAutoHost& h) { h.brush = {20, 0, 0, 0}; h.maskKind = 4; },
         "Liquid ink cannot be painted", ""},
        {"a layer group", [](FakeAutoHost& h) { h.intoLayer = true; h.layerKind = 1; }, nullptr, ""},
        {"commit declined", [](FakeAutoHost& h) { h.intoLayer = true; h.layerKind = 2; h.commitAccepted = false; },
         nullptr, "dialog "},
        {"lattice commit declined", [](FakeAutoHost& h) { h.brush = {0, 0, 30, 0}; h.layerKind = 4; h.commitAccepted = false; },
         nullptr, "finish dialog "},
        {"no undo", [](FakeAutoHost& h) { h.undoPossible = false; }, nullptr, ""},
    };
    for (const auto& k : cases) {
        FakeAutoHost h;
        k.arrange(h);
        orvella_test::ScopedSlot<AutoPlaybackHostSlot> restoreHost(&h);
        // The alerts belong to the fixture and outlive the turn of the loop, so the last case's
        // alert has to go before this one is counted.
        alerts.shown.clear();
        session_channel* c = recordingMemoryChannel();
        const bool ran = do_auto_playback();
        EXPECT_TRUE(h.played.empty()) << k.what;
        EXPECT_EQ(h.log, k.log) << k.what;
        EXPECT_FALSE(recorded_stroke().stroke_playback) << k.what;
        // Failing to open undo comes late, after the checks. The run then counts as done, records
        // a count of 0 and resets the cursor, whereas the other cases answer false and record
        // nothing.
        if (std::string(k.what) == "no undo") {
            EXPECT_TRUE(ran);
            EXPECT_EQ(written(c), countToken(0));
            EXPECT_EQ(h.cursor, -1);
        } else {
            EXPECT_FALSE(ran) << k.what;
            EXPECT_TRUE(written(c).empty()) << k.what;
        }
        if (k.alert) {
            // ASSERT rather than EXPECT, because the next line reads the first alert and must not
            // run on an empty list.
            ASSERT_EQ(alerts.shown.size(), 1u) << k.what;
            EXPECT_NE(alerts.shown[0].find(k.alert), std::string::npos) << k.what << ": " << alerts.shown[0];
        } else {
            EXPECT_TRUE(alerts.shown.empty()) << k.what;
        }
        c->flags &= uint16_t(~kChannelReceives); // the fixture closes it
    }
}

TEST_F(AutoPlayback, TargetsAndLayersMadeForTheBrush) {
    struct Case {
        const char* what;
        void (*arrange)(FakeAutoHost&);
        const char* log;
        bool intoLayer;
    };
    // The logs fix the order as well as the calls: "finish " comes before the lattice layer is
    // made and "flow " after it, a plug-in layer is unlocked only once the strokes are done, and
    // wet paint is made before depth.
    const Case cases[] = {
        {"watercolour makes its layer", [](FakeAutoHost& h) { h.brush = {0, 0, 22, 0}; h.intoLayer = true; },
         "water-layer flow ", true},
        {"lattice makes its layer", [](FakeAutoHost& h) { h.brush = {0, 0, 30, 0}; h.layerKind = -1; },
         "finish lattice-layer flow ", false},
        {"liquid ink makes its layer", [](FakeAutoHost& h) { h.brush = {21, 0, 0, 0}; }, "ink-layer ", false},
        {"a locked plug-in layer is locked for the run",
         [](FakeAutoHost& h) { h.intoLayer = true; h.layerKind = 3; h.pluginLocked = true; }, "lock unlock ", true},
        {"other layers are committed", [](FakeAutoHost& h) { h.intoLayer = true; h.layerKind = 4; }, "dialog ", true},
        {"digital wet and impasto", [](FakeAutoHost& h) { h.brush = {0, 0, 42, 2}; h.cloning = true; },
         "clone-reset wet-doc impasto ", false},
    };
    for (const auto& k : cases) {
        FakeAutoHost h;
        k.arrange(h);
        orvella_test::ScopedSlot<AutoPlaybackHostSlot> restoreHost(&h);
        EXPECT_TRUE(do_auto_playback()) << k.what;
        EXPECT_EQ(h.log, k.log) << k.what;
        // The undo target is the layer's buffer exactly when the host paints into the layer, and
        // null otherwise.
        EXPECT_EQ(h.undoTarget != nullptr, k.intoLayer) << k.what;
        EXPECT_EQ(h.played.size(), 3u) << k.what;
    }
    // Replay commits without asking.
    host.intoLayer = true;
    // The same kind that brings up the dialog in a new run. A replay has to log "commit " instead,
    // since a script must not wait for an answer.
    host.layerKind = 2;
    ASSERT_TRUE(replayCount(1));
    EXPECT_EQ(host.log, "commit ");
    EXPECT_EQ(host.played.size(), 1u);
}

TEST_F(AutoPlayback, AreaIsTheSelectionOrTheProtectedDocument) {
    // With protection on, the whole 600 by 800 document is the area, grown by extent and pixel:
    // 600 + 7 + 1 = 608 and 800 + 8 + 1 = 809. Inverting it brings the selection back, so the
    // right side is 229 again.
    host.protect = true;
    ASSERT_TRUE(do_auto_playback());
    EXPECT_EQ(host.undoArea.bottom, 600 + 8);
    EXPECT_EQ(host.undoArea.right, 800 + 9);
    host.inverted = true;
    ASSERT_TRUE(do_auto_playback());
    EXPECT_EQ(host.undoArea.right, 220 + 9);
}

TEST_F(AutoPlayback, AHoseWithoutANozzleAsksFirst) {
    // Stroke 3 is what makes this brush ask for a nozzle.
    host.brush = {0, 3, 0, 0};
    host.nozzle = false;
    // Answer 2 declines. The command still answers true, but plays nothing and opens no undo
    // entry.
    alerts.answer = 2;
    ASSERT_TRUE(do_auto_playback());
    EXPECT_TRUE(host.played.empty());
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(host.undoOpened, 0);
    alerts.answer = 1; // load one, but none comes
    ASSERT_TRUE(do_auto_playback());
    EXPECT_TRUE(host.played.empty());
    // The next call loads a nozzle after the same question and goes on to paint in that same call.
    host.nozzleOnOpen = true;
    ASSERT_TRUE(do_auto_playback());
    EXPECT_EQ(host.played.size(), 3u);
}

// Wet paint or depth the target cannot be given (no memory for it) stops
// the run before anything is painted or saved for undo, and the user is told.
TEST_F(AutoPlayback, WetPaintOrDepthThatCannotBeMadeStopsTheRunAndIsTold) {
    // The log shows where each run stopped. Without wet paint the depth step is not reached, so
    // "impasto " is missing from the first row.
    const struct {
        const char* what;
        bool wet, depth;
        const char* log;
    } cases[] = {
        {"no wet paint", false, true, "clone-reset wet-doc "},
        {"no depth", true, false, "clone-reset wet-doc impasto "},
    };
    for (const auto& k : cases) {
        FakeAutoHost h;
        h.brush = {0, 0, 42, 2};
        h.cloning = true;
        h.wetPossible = k.wet;
        h.depthPossible = k.depth;
        orvella_test::ScopedSlot<AutoPlaybackHostSlot> restoreHost(&h);
        alerts.shown.clear();
        // The command answers true although nothing was painted, so the result alone does not tell
        // a caller that strokes were made.
        EXPECT_TRUE(do_auto_playback()) << k.what;
        EXPECT_EQ(h.log, k.log) << k.what;
        EXPECT_TRUE(h.played.empty()) << k.what;
        EXPECT_EQ(h.undoOpened, 0) << k.what;
        EXPECT_EQ(h.cursor, -1) << k.what << ": the busy cursor goes";
        EXPECT_EQ(alerts.shown.size(), 1u) << k.what;
    }
}

TEST_F(AutoPlayback, WithoutAHostNothingHappens) {
    {
        // An empty slot for this block only; the fixture's host is back for the check after it.
        orvella_test::ScopedSlot<AutoPlaybackHostSlot> restoreHost(nullptr);
        EXPECT_FALSE(do_auto_playback());
        EXPECT_TRUE(replayCount(3)); // the replay still succeeds
    }
    // The operation is known by name whether or not a host is installed.
    EXPECT_TRUE(script_operation_available("proc_stroke_auto_playback"));
}

} // namespace
} // namespace script_test
