// Sketch and Distress through the effects framework: what each makes of flat
// and edged pictures in one undo step, the same every run, a layer keeping
// its transparency; a stop asked for by the user that takes the run back
// whole; records held to their ranges, Sketch taking both ends of each; and
// their script lines read, printed and checked when stored.
#include "effects_fixture.h"

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "content/content_library.h"
#include "content/types/paper.h"
#include "content/types/paper_grain.h"
#include "effects/surface/distress_effect.h"
#include "effects/focus/focus_filter_commands.h"
#include "effects/surface/sketch_effect.h"
#include "masks/channel_list.h"
#include "resources/common_routines.h"
#include "resources/event_clock.h"
#include "resources/progress.h"
#include "script/script_in.h"
#include "script/vocabulary.h"
#include "support/session_text.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace effects_test {
namespace {

constexpr const char* kLineArtHead = "is_orvella_3\nscript_version_number version 15\n";

// Reads a line and prints it back without the session's head. The read flag may be left out when
// the printed text alone matters.
std::string LineArtPrinted(const std::string& line, bool* read = nullptr) {
    const std::string text =
        orvella_test::session_to_text(orvella_test::session_from_text(kLineArtHead + line, read));
    const size_t at = text.find("script_version_number");
    return at == std::string::npos ? text : text.substr(text.find('\n', at) + 1);
}

// Grey pixels of luminance `level` (0 to 255) everywhere.
Image Flat(int width, int height, uint32_t level) {
    // The level is repeated in the three colour bytes and the top byte stays 0: 0x80 gives
    // 0x808080. A level above 255 would spill into the next colour.
    return Image(size_t(width) * size_t(height), level << 16 | level << 8 | level);
}

// Black on the left half, white on the right.
Image HalfDark(int width, int height) {
    // Starts all white and then blackens columns 0 to width / 2 - 1, so with an odd width the
    // middle column stays white.
    Image out(size_t(width) * size_t(height), 0x00FFFFFFu);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width / 2; ++x) out[size_t(y) * size_t(width) + size_t(x)] = 0;
    return out;
}

// Takes the lowest colour byte, which stands for the whole pixel as long as its three colours are
// equal.
uint32_t Grey(uint32_t pixel) { return pixel & 0xFFu; }

class LineArtEffectsTest : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        AttachDeclaredLines<Fx::SketchArguments>();
        AttachDeclaredLines<Fx::DistressArguments>();
    }
    // With the texture left out, the result depends on the picture's own levels alone. Source 5
    // names list index 3, past the channels these tests make.
    static Fx::DistressArguments NoTexture() {
        Fx::DistressArguments args;
        args.usingSource = 5; // a channel the document does not have
        return args;
    }
};

TEST_F(LineArtEffectsTest, SketchDrawsLinesOnlyWhereThePictureHasEdgesInOneStep) {
    const int w = 40, h = 32;
    // Shown takes the height first, while Flat, HalfDark and Noise take the width first.
    Picture::canvas* c = Shown(h, w);
    struct Case {
        const char* name;
        Image picture;
        bool lines;
    } cases[] = {
        {"flat grey", Flat(w, h, 0x80), false},
        {"black and white halves", HalfDark(w, h), true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Write(c, k.picture);
        // Counted after the picture is written, so the difference belongs to the filter run alone.
        const int steps = Steps(c);
        Fx::SketchArguments args;
        ASSERT_TRUE(Fx::run_focus_filter(Fx::kSketchName, &args, Fx::kSketchToken));
        EXPECT_EQ(Steps(c), steps + 1);
        const Image first = Read(c);
        int dark = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint32_t p = first[size_t(y) * size_t(w) + size_t(x)];
                // Both other colours are compared with the lowest byte, which also makes Grey a
                // fair reading of the pixel in the checks that follow.
                EXPECT_TRUE(Grey(p) == ((p >> 8) & 0xFF) && Grey(p) == ((p >> 16) & 0xFF)) << x << "," << y;
                // Pixels from 0xF0 up pass as paper, so faint shading is not taken for a line.
                // With the halves meeting at x = 20, a darker pixel may lie in columns 17 to 23.
                if (Grey(p) < 0xF0) {
                    ++dark;
                    EXPECT_LE(std::abs(x - w / 2), 3) << "a line away from the edge at " << x << "," << y;
                }
            }
        // The flat picture must give no dark pixel at all. The halves must give at least one,
        // since the distance check inside the loop would also pass on a blank result.
        EXPECT_EQ(dark > 0, k.lines);
        Picture::undo(false);
        EXPECT_EQ(Read(c), k.picture);
        // The same arguments object is used again, so this also shows that the first run left
        // nothing in it that alters the second.
        ASSERT_TRUE(Fx::run_focus_filter(Fx::kSketchName, &args, Fx::kSketchToken));
        EXPECT_EQ(Read(c), first) << "the same pixels every run";
        Picture::undo(false);
    }
}

TEST_F(LineArtEffectsTest, DistressCutsAGreyAtTheWidenedThreshold) {
    // Variance 0.6 and threshold 0.5 cut at 0.8; the weakest highpass moves a
    // uniform value a hundredth of its distance from 0.5.
    const int w = 24, h = 20;
    Picture::canvas* c = Shown(h, w);
    struct Case {
        // The cut at 0.8 lies at level 204. 0xD6 is 214 / 255 = 0.839 and 0xC4 is 196 / 255 =
        // 0.769; the highpass moves them by about 0.003, too little to cross it. The other two
        // levels lie well to either side.
        uint32_t level;
        uint32_t grey;
    } cases[] = {{0xE0, 0xFF}, {0xD6, 0xFF}, {0xC4, 0x00}, {0x40, 0x00}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.level);
        Write(c, Flat(w, h, k.level));
        Fx::DistressArguments args = NoTexture();
        args.edgeAmount = 0.01f;
        ASSERT_TRUE(Fx::run_focus_filter(Fx::kDistressName, &args, Fx::kDistressToken));
        // The last row and column have no cell beyond them; the inside is whole.
        const Image out = Read(c);
        // Stops one short in both directions, for the reason given above; ASSERT ends the test at
        // the first wrong pixel and so avoids hundreds of repeated messages.
        for (int y = 0; y < h - 1; ++y)
            for (int x = 0; x < w - 1; ++x) ASSERT_EQ(Grey(out[size_t(y) * size_t(w) + size_t(x)]), k.grey);
        Picture::undo(false);
        EXPECT_EQ(Read(c), Flat(w, h, k.level));
    }
}

// The texture of a channel adds its byte times variance / 255 before the
// cut: grey 0.4 with variance 0.6 and threshold 0.5 (cut at 0.8) becomes
// white where the channel holds 255 (0.4 + 0.6) and black where it holds 0.
// "using" n names the channel at list index n - 2; index 0 is the composite
// image, which is no channel and leaves the texture out.
TEST_F(LineArtEffectsTest, DistressAddsTheNamedChannelAsItsTexture) {
    const int w = 24, h = 20;
    Picture::canvas* c = Shown(h, w);
    TKvoStringUTF8 composite, blank("Blank"), corner("Corner");
    // The order of creation fixes the list indexes the cases rely on: the composite at 0, the
    // blank channel at 1 and the corner channel at 2.
    ASSERT_NE(new_mask(c, c, mask_composite, composite, nullptr), nullptr);
    user_mask* none = new_user_mask(c, c, blank);
    user_mask* quarter = new_user_mask(c, c, corner);
    ASSERT_NE(none, nullptr);
    ASSERT_NE(quarter, nullptr);
    // The list is reset after the three masks are made and before anything is looked up in it by
    // index.
    mask_list_reset();
    // The second channel is 255 in the top left quarter only.
    std::vector<uint32_t> values(static_cast<size_t>(w)), zeros(static_cast<size_t>(w), 0u);
    for (short y = 0; y < h; ++y) {
        // The row is refilled for each y, as the quarter ends at row h / 2 as well as at column w
        // / 2. On 24 by 20 it covers columns 0 to 11 and rows 0 to 9.
        for (int x = 0; x < w; ++x) values[size_t(x)] = x < w / 2 && y < h / 2 ? 255u : 0u;
        ASSERT_TRUE(put_mask_span(quarter, y, 0, short(w), values.data(), 0));
        ASSERT_TRUE(put_mask_span(none, y, 0, short(w), zeros.data(), 0));
    }
    ASSERT_NE(get_indexed_mask(2, false), nullptr);
    // Pins the link between number and channel before the cases use it: source 4 means index 2,
    // which has to be the corner channel.
    ASSERT_EQ(get_indexed_mask(2, false)->mask, quarter);
    struct Case {
        // Source 4 reads the corner channel and source 3 the blank one, which adds nothing. Source
        // 2 is the composite and leaves the texture out, so grey 0.4 stays under the cut
        // everywhere.
        int32_t source;
        bool corner; // the top left quarter turns white
    } cases[] = {{4, true}, {3, false}, {2, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.source);
        // 0x66 is 102, and 102 / 255 is exactly the 0.4 of the example above.
        Write(c, Flat(w, h, 0x66));
        Fx::DistressArguments args;
        args.usingSource = k.source;
        args.edgeAmount = 0.01f;
        ASSERT_TRUE(Fx::run_focus_filter(Fx::kDistressName, &args, Fx::kDistressToken));
        const Image out = Read(c);
        // Away from the quarter's edges, where cells are whole.
        for (int y = 0; y < h - 1; ++y)
            for (int x = 0; x < w - 1; ++x) {
                // Leaves out columns 11 to 13 and rows 9 to 11, where a cell can mix pixels from
                // both sides of the quarter's edge.
                if (std::abs(x - w / 2) < 2 || std::abs(y - h / 2) < 2) continue;
                const bool white = k.corner && x < w / 2 && y < h / 2;
                ASSERT_EQ(Grey(out[size_t(y) * size_t(w) + size_t(x)]), white ? 0xFFu : 0u) << x << "," << y;
            }
        Picture::undo(false);
    }
    dispose_mask_params(c);
}

// The paper's texture is its grain at each pixel's place in the document,
// as the paper lies under the picture: not wherever the brush's last dab
// left its grain offsets. A paper of stripes, read with the dab's offsets at
// zero and far off, gives the same pixels, which are the stripes'.
TEST_F(LineArtEffectsTest, DistressReadsThePapersGrainAtTheDocumentsPlaces) {
    namespace Content = Zantiq::Orvella::Content;
    // Stands in for the brush and reports one chosen pair from both calls, so a reading that used
    // either offset would shift the stripes.
    struct DabOffsets : Content::IGrainHost {
        int32_t x = 0, y = 0;
        void sampleOffset(int32_t& ox, int32_t& oy) override { ox = x, oy = y; }
        void grainOffset(int32_t& ox, int32_t& oy) override { ox = x, oy = y; }
    } dab;
    // A paper of the test's own; the program's grains and offsets put back on every path.
    Content::InstalledGrains grains;
    // Holds the host and grains that were registered before and puts them back when the test
    // leaves, also through a failed ASSERT. It is declared after dab and grains and so destroyed
    // before them, which means the program does not keep pointers to objects that are gone.
    struct PutBack {
        Content::IGrainHost* host;
        Content::InstalledGrains* grains;
        ~PutBack() {
            Registered<Content::IGrainHost>::set(host);
            Content::ContentOfProgram().grains.lend(grains);
        }
    } putBack{Registered<Content::IGrainHost>::set(&dab), Content::ContentOfProgram().grains.lend(&grains)};
    // Columns 0 to 5 of every 12 are 255, the rest 0.
    std::vector<unsigned char> stripes(size_t(12) * 12);
    // The remainder of i by 12 is the column within a row, so all twelve rows are alike and the
    // stripes run from top to bottom.
    for (size_t i = 0; i < stripes.size(); ++i) stripes[i] = i % 12 < 6 ? 255 : 0;
    Content::Paper paper(L"Stripes");
    ASSERT_TRUE(paper.AssignGrain(stripes.data(), 12, 12));
    // Has to come after the test's grains are lent, so that the grain is built there and not in
    // the program's own; the check at the end reads it back as grains.paper.
    Content::Grains().paperState.CreateGrainBody(&paper, 1.0f, 0.0f);
    const int w = 24, h = 20;
    Picture::canvas* c = Shown(h, w);
    std::vector<Image> outs;
    // The stripes repeat every 12 columns and neither 5 nor -7 is a multiple of that, so a dab
    // offset that reached the texture would visibly move them. An offset of 12 would hide the
    // mistake.
    for (const auto& [dx, dy] : {std::pair{0, 0}, std::pair{5, 3}, std::pair{-7, 40}}) {
        SCOPED_TRACE(::testing::Message() << "offsets " << dx << ", " << dy);
        dab.x = dx;
        dab.y = dy;
        Write(c, Flat(w, h, 0x66));
        Fx::DistressArguments args;
        args.usingSource = Fx::kDistressPaper;
        args.edgeAmount = 0.01f;
        ASSERT_TRUE(Fx::run_focus_filter(Fx::kDistressName, &args, Fx::kDistressToken));
        outs.push_back(Read(c));
        Picture::undo(false);
    }
    // Comparing the runs shows that the offsets do not matter, but three equally wrong pictures
    // would pass too. The loop below therefore checks the first one against the grain itself.
    EXPECT_EQ(outs[1], outs[0]);
    EXPECT_EQ(outs[2], outs[0]);
    // Away from the stripes' edges, white where the grain is 255.
    unsigned char grain[24];
    for (int y = 0; y < h - 1; ++y) {
        // Fetches one row of w grain values by document position, which is why the buffer has 24
        // entries.
        Content::PaperState(grains.paper).GetDocumentGrain(short(y), 0, short(w), grain, true);
        // Starts at 1 and ends before w - 1 because both neighbours are read. Pixels whose
        // neighbours differ sit on a stripe's edge and are passed over.
        for (int x = 1; x < w - 1; ++x) {
            if (grain[x - 1] != grain[x] || grain[x + 1] != grain[x]) continue;
            // With the grain at 255 the grey becomes 0.4 + 0.6 = 1.0, above the cut of 0.8, and
            // turns white; with 0 it stays at 0.4 and turns black.
            ASSERT_EQ(Grey(outs[0][size_t(y) * size_t(w) + size_t(x)]), grain[x] == 255 ? 0xFFu : 0u) << x << "," << y;
        }
    }
}

TEST_F(LineArtEffectsTest, OnALayerEitherKeepsTheLayersTransparency) {
    const int w = 20, h = 16;
    Picture::canvas* c = Shown(h, w);
    Picture::layer* l = Layer(c);
    Image before = HalfDark(w, h);
    // Transparency follows the column, from 0 up to 19 * 12 = 228, which still fits in the top
    // byte. A result shifted sideways would show in it.
    for (size_t i = 0; i < before.size(); ++i) before[i] |= uint32_t((i % size_t(w)) * 12) << 24;
    Write(l, before);
    // The filter call names no target, so the layer has to be the selected one before it runs.
    c->set_selected_cruiser(l);
    Fx::SketchArguments sketch;
    Fx::DistressArguments distress = NoTexture();
    struct Case {
        const char* name;
        Fx::IEffectArguments* args;
        short token;
    } cases[] = {{Fx::kSketchName, &sketch, Fx::kSketchToken}, {Fx::kDistressName, &distress, Fx::kDistressToken}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ASSERT_TRUE(Fx::run_focus_filter(k.name, k.args, k.token));
        const Image after = Read(l);
        // Whole pixels are compared here, and the loop then finds the top bytes equal, so what
        // differs must be the colours.
        EXPECT_NE(after, before);
        for (size_t i = 0; i < after.size(); ++i) ASSERT_EQ(after[i] >> 24, before[i] >> 24) << i;
        // Both effects must start from the same layer, and the comparison after the undo relies on
        // it too.
        Picture::undo(false);
        EXPECT_EQ(Read(l), before);
    }
}

TEST_F(LineArtEffectsTest, SketchTakesTheEndsOfEachRangeAndALowThresholdAboveTheHigh) {
    Picture::canvas* c = Shown(16, 16);
    // The picture needs an edge: on a flat one an accepted run would draw nothing and could not be
    // told from a refused one.
    const Image start = HalfDark(16, 16);
    Write(c, start);
    auto* sketch = Fx::EffectsManager::getInstance()->findEffect("Sketch");
    ASSERT_NE(sketch, nullptr) << "made by the registry under its name";
    // A pointer to member lets one loop set any of the float settings, while the rest keep their
    // defaults, so a refusal can be laid to the one value under test.
    struct EndCase {
        float Fx::SketchSettings::*field;
        float value;
        bool taken;
    } ends[] = {
        {&Fx::SketchSettings::sensitivity, 1.0f, true},   {&Fx::SketchSettings::sensitivity, 4.0f, true},
        {&Fx::SketchSettings::sensitivity, 0.99f, false}, {&Fx::SketchSettings::sensitivity, 4.01f, false},
        {&Fx::SketchSettings::smoothing, 1.0f, true},     {&Fx::SketchSettings::smoothing, 6.0f, true},
        {&Fx::SketchSettings::smoothing, 6.5f, false},    {&Fx::SketchSettings::grain, 0.0f, true},
        {&Fx::SketchSettings::grain, 2.0f, true},         {&Fx::SketchSettings::grain, -0.1f, false},
        {&Fx::SketchSettings::thresholdHigh, 0.0f, true}, {&Fx::SketchSettings::thresholdHigh, 1.0f, true},
        {&Fx::SketchSettings::thresholdHigh, 1.01f, false}, {&Fx::SketchSettings::thresholdLow, 0.0f, true},
        {&Fx::SketchSettings::thresholdLow, 1.0f, true},  {&Fx::SketchSettings::thresholdLow, 1.01f, false},
    };
    for (const EndCase& k : ends) {
        SCOPED_TRACE(k.value);
        Fx::SketchArguments args;
        args.settings.*k.field = k.value;
        // The effect's own answer and the outcome of the run are checked separately, because a
        // caller may ask first and must get the same verdict.
        EXPECT_EQ(sketch->acceptsArguments(&args), k.taken);
        EXPECT_EQ(Fx::run_focus_filter(Fx::kSketchName, &args, Fx::kSketchToken), k.taken);
        if (k.taken) {
            EXPECT_NE(Read(c), start);
            Picture::undo(false);
        }
        // Holds in both cases: a taken run has just been undone, and a refused one must not have
        // touched the picture.
        EXPECT_EQ(Read(c), start);
    }
    // The low threshold is not held below the high one: such a record runs.
    Fx::SketchArguments crossed;
    crossed.settings.thresholdHigh = 0.1f;
    crossed.settings.thresholdLow = 0.9f;
    EXPECT_TRUE(Fx::run_focus_filter(Fx::kSketchName, &crossed, Fx::kSketchToken));
}

TEST_F(LineArtEffectsTest, RecordsOutsideTheirRangesChangeNothing) {
    Picture::canvas* c = Shown(16, 16);
    const Image before = Noise(16, 16, 3);
    Write(c, before);
    // Comparisons with NaN are false, so a check written as "below the low end or above the high
    // end" would let it through. The range has to be tested as "inside both ends".
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const int steps = Steps(c);
    struct SketchCase {
        // As in the test of the range ends, one field is set per case and the others stay at their
        // defaults.
        float Fx::SketchSettings::*field;
        float value;
    } sketches[] = {
        {&Fx::SketchSettings::sensitivity, 0.5f}, {&Fx::SketchSettings::sensitivity, 4.5f},
        {&Fx::SketchSettings::smoothing, 0.9f},   {&Fx::SketchSettings::smoothing, 7.0f},
        {&Fx::SketchSettings::grain, -0.1f},      {&Fx::SketchSettings::grain, 2.5f},
        {&Fx::SketchSettings::thresholdHigh, nan}, {&Fx::SketchSettings::thresholdLow, 1.5f},
    };
    for (const SketchCase& k : sketches) {
        SCOPED_TRACE(k.value);
        Fx::SketchArguments args;
        args.settings.*k.field = k.value;
        EXPECT_FALSE(Fx::run_focus_filter(Fx::kSketchName, &args, Fx::kSketchToken));
    }
    struct DistressCase {
        float Fx::DistressArguments::*field;
        float value;
    } distresses[] = {
        {&Fx::DistressArguments::edgeSize, 0.05f},  {&Fx::DistressArguments::edgeSize, 101.0f},
        {&Fx::DistressArguments::edgeAmount, 0.0f}, {&Fx::DistressArguments::edgeAmount, 1.5f},
        {&Fx::DistressArguments::smoothing, 0.5f},  {&Fx::DistressArguments::variance, 0.0f},
        {&Fx::DistressArguments::variance, 2.5f},   {&Fx::DistressArguments::threshold, 3.5f},
        {&Fx::DistressArguments::threshold, nan},
    };
    for (const DistressCase& k : distresses) {
        SCOPED_TRACE(k.value);
        Fx::DistressArguments args;
        args.*k.field = k.value;
        EXPECT_FALSE(Fx::run_focus_filter(Fx::kDistressName, &args, Fx::kDistressToken));
    }
    // Checked once after all the cases: a single run that went through would have added a step or
    // changed the noise.
    EXPECT_EQ(Steps(c), steps);
    EXPECT_EQ(Read(c), before);
}

TEST_F(LineArtEffectsTest, TheUsersStopTakesEitherRunBackWhole) {
    Picture::canvas* c = Shown(40, 48);
    const Image before = HalfDark(48, 40);
    Fx::SketchArguments sketch;
    sketch.settings.grain = 1.0f;
    Fx::DistressArguments distress = NoTexture();
    struct Case {
        const char* name;
        Fx::IEffectArguments* args;
        short token;
    } cases[] = {{Fx::kSketchName, &sketch, Fx::kSketchToken}, {Fx::kDistressName, &distress, Fx::kDistressToken}};
    // The stop comes at the first, a middle and a late look at the events.
    for (int after : {0, 3, 12}) {
        for (const Case& k : cases) {
            SCOPED_TRACE(testing::Message() << k.name << " after " << after);
            Write(c, before);
            const int steps = Steps(c);
            // Both switches are global, so their values are kept and put back for the tests that
            // follow. A stop is looked for while aborting is allowed and progress is not
            // suppressed.
            const bool allowed = g_abortOperationIsAllowed, suppressed = wk_suppress_progress;
            g_abortOperationIsAllowed = true;
            wk_suppress_progress = false;
            struct CancelLater : IEventClock {
                int asked = 0, after = 0;
                // The count rises before it is compared, so with after = 0 the first question is
                // answered yes and with after = 3 the fourth. From then on the answer stays yes.
                bool user_cancelled() override { return ++asked > after; }
            } cancelling;
            cancelling.after = after;
            EventClock::set(&cancelling);
            // An EXPECT, since an ASSERT that failed here would leave the test with the clock
            // still pointing at a local object and the switches still changed.
            EXPECT_FALSE(Fx::run_focus_filter(k.name, k.args, k.token));
            // The clock is taken away right after the run because cancelling goes out of scope at
            // the end of this pass.
            EventClock::set(nullptr);
            g_abortOperationIsAllowed = allowed;
            wk_suppress_progress = suppressed;
            // Shows that the stop really was given. Otherwise a run that asked fewer times than
            // planned would not have been cancelled at all.
            EXPECT_GT(cancelling.asked, after);
            EXPECT_EQ(Steps(c), steps);
            EXPECT_EQ(Read(c), before);
        }
    }
}

TEST_F(LineArtEffectsTest, LinesAreHeldToTheirRangesAndPrintBackTheSame) {
    struct Case {
        const char* line;
        // Numbers print in at least eight places with five decimals, hence the double spaces
        // before short ones. Values past a range print as its nearest end, whereas a missing or
        // misplaced word refuses the line. For the source, -3 becomes 0 but 40000 is refused.
        const char* printed; // empty: refused
    } cases[] = {
        {"sketch sensitivity 2 smoothing 1.5 grain 0.25 threshold_high 0.4 threshold_low 0.1\n",
         "sketch sensitivity  2.00000 smoothing  1.50000 grain  0.25000 threshold_high  0.40000 threshold_low  "
         "0.10000\n"},
        {"sketch sensitivity 9 smoothing 0 grain -1 threshold_high 2 threshold_low -2\n",
         "sketch sensitivity  4.00000 smoothing  1.00000 grain  0.00000 threshold_high  1.00000 threshold_low  "
         "0.00000\n"},
        {"sketch sensitivity 2 smoothing 1.5 grain 0.25 threshold_high 0.4\n", ""},
        {"sketch smoothing 1.5 sensitivity 2 grain 0.25 threshold_high 0.4 threshold_low 0.1\n", ""},
        {"distress edge_size 12 edge_amount 0.5 smoothing 3 variance 0.6 threshold 0.5 using 1\n",
         "distress edge_size 12.00000 edge_amount  0.50000 smoothing  3.00000 variance  0.60000 threshold  0.50000 "
         "using 1\n"},
        {"distress edge_size 200 edge_amount 0.5 smoothing 300 variance 5 threshold 4 using 7\n",
         "distress edge_size 100.00000 edge_amount  0.50000 smoothing 100.00000 variance  2.00000 threshold  "
         "3.00000 using 7\n"},
        // An amount held to 0, below what the effect takes, is refused as the line is read.
        {"distress edge_size 20 edge_amount -1 smoothing 30 variance 1 threshold 1 using 7\n", ""},
        // A channel texture prints as it reads, so the line the dialog records replays it.
        {"distress edge_size 12 edge_amount 0.5 smoothing 3 variance 0.6 threshold 0.5 using 3\n",
         "distress edge_size 12.00000 edge_amount  0.50000 smoothing  3.00000 variance  0.60000 threshold  0.50000 "
         "using 3\n"},
        {"distress edge_size 12 edge_amount 0.5 smoothing 3 variance 0.6 threshold 0.5 using 40000\n", ""},
        {"distress edge_size 12 edge_amount 0.5 smoothing 3 variance 0.6 threshold 0.5 using -3\n",
         "distress edge_size 12.00000 edge_amount  0.50000 smoothing  3.00000 variance  0.60000 threshold  0.50000 "
         "using 0\n"},
        {"distress edge_size 12 edge_amount 0.5 smoothing 3 variance 0.6 threshold 0.5\n", ""},
        {"distress\n", ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.line);
        bool read = false;
        const std::string printed = LineArtPrinted(k.line, &read);
        EXPECT_EQ(read, *k.printed != 0);
        if (*k.printed) {
            EXPECT_EQ(printed, k.printed);
            // A line that has been printed once must not change when it is read and printed again,
            // even if the first reading moved its values to the ends of their ranges.
            EXPECT_EQ(LineArtPrinted(printed), printed);
        } else {
            // The first six characters are enough to tell either command, so this checks that a
            // refused line leaves no part of itself in the session.
            EXPECT_EQ(printed.find(std::string(k.line).substr(0, 6)), std::string::npos) << printed;
        }
    }
}

// A stored token: its header, floats, then a 16-bit value when given, big-endian.
std::vector<unsigned char> LineArtToken(short token, uint32_t length, const std::vector<float>& values,
                                        int tail = -1) {
    std::vector<unsigned char> out;
    // Writes the low bytes of v with the highest first: put(30, 4) appends 00 00 00 1E.
    const auto put = [&out](uint32_t v, int bytes) {
        for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    put(uint32_t(token), 2);
    put(0, 2);
    // The length is the caller's and is not worked out from the values, so a case can state the
    // one it wants to test.
    put(length, 4);
    for (float v : values) {
        uint32_t bits = 0;
        // Copies the float's bits unchanged, so NaN keeps its pattern and 0.5 becomes 3F000000. A
        // cast would convert the number instead.
        std::memcpy(&bits, &v, 4);
        put(bits, 4);
    }
    // -1 means that no value follows. 0 is a real source and gets written.
    if (tail >= 0) put(uint32_t(tail), 2);
    return out;
}

TEST_F(LineArtEffectsTest, StoredTokensAreCheckedWholeBeforeAnyWork) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        short token;
        // The length includes the 8 bytes of the header. Five floats make 28 for Sketch, and the
        // 16-bit source brings Distress to 30, so 24 and 28 are each one field short for their
        // token.
        uint32_t length;
        std::vector<float> values;
        // 0x8000 is the first value that turns negative when read as a signed 16-bit number, and
        // it is refused.
        int tail;
        bool accepted;
    } cases[] = {
        {Fx::kSketchToken, 28, {1, 1.2f, 0, 0.4f, 0.1f}, -1, true},
        {Fx::kSketchToken, 28, {0.5f, 1.2f, 0, 0.4f, 0.1f}, -1, false},
        {Fx::kSketchToken, 28, {1, 1.2f, 0, nan, 0.1f}, -1, false},
        {Fx::kSketchToken, 24, {1, 1.2f, 0, 0.4f}, -1, false},
        {Fx::kDistressToken, 30, {12, 0.5f, 3, 0.6f, 0.5f}, 0, true},
        {Fx::kDistressToken, 30, {12, 0.5f, 3, 0.6f, 0.5f}, 4, true}, // a recorded channel texture
        {Fx::kDistressToken, 30, {12, 0.5f, 3, 2.5f, 0.5f}, 0, false},
        {Fx::kDistressToken, 30, {12, 0.5f, 3, 0.6f, 0.5f}, 0x8000, false},
        {Fx::kDistressToken, 28, {12, 0.5f, 3, 0.6f, 0.5f}, -1, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.token << " " << k.length << " " << k.values[0]);
        // The handler is taken from the vocabulary by token number, the way a stored token finds
        // its code, and not called by name.
        script_handler handler = script_vocabulary().to_table[k.token].handler;
        ASSERT_NE(handler, nullptr);
        const std::vector<unsigned char> bytes = LineArtToken(k.token, k.length, k.values, k.tail);
        // Writing a token out and replaying it must give the same verdict, so a record that cannot
        // be run is not printed as if it could.
        for (short request : {kRequestWrite, kRequestReplay}) {
            // A new channel is opened for each request, so the second one starts again at the
            // first byte. The header is read before the handler is called because the handler
            // takes it already filled in.
            session_channel* channel = session_init(1, bytes.data(), bytes.size());
            ASSERT_NE(channel, nullptr);
            token_header header{};
            ASSERT_EQ(session_get_header(channel, &header), 0);
            EXPECT_EQ(handler(request, channel, &header, nullptr, false), k.accepted) << request;
            session_dispose(channel);
        }
    }
}


// The line's token, its text and list, and stored tokens' text and list
// (well formed, at the ends of their ranges, past them, cut short).
TEST_F(LineArtEffectsTest, ItsLineAndStoredTokensAreReadWrittenAndListedAsRecorded) {
    std::vector<std::string> shown;
    // An accepted line is followed by its stored bytes in hex, in the layout LineArtToken builds,
    // then the list of its fields and the text printed from it. The smallest amounts the effect
    // takes, 0.01 among them, are accepted, while a 0 in the same places refuses the line.
    const std::vector<orvella_test::LineRecordCase> lines = {
        {"distress edge_size 10 edge_amount 0.5 smoothing 50 variance 1 threshold 2 using 1\n",
         {{true, "013100000000001E412000003F000000424800003F800000400000000001",
           "8@8+4 476..3 0..6553600 0..100 ;8@12+4 477..0 0..65536 0..1 ;8@16+4 461..3 0..6553600 0..100 ;8@20+4 462..0 0..131072 0..2 ;8@24+4 463..0 0..196608 0..3 ;4@28+2 0..1 0..0 0..0 ;\n"},
          {"distress edge_size 10.00000 edge_amount  0.50000 smoothing 50.00000 variance  1.00000 threshold  2.00000 using 1\n#0",
           "8@8+4 476..3 0..6553600 0..100 ;8@12+4 477..0 0..65536 0..1 ;8@16+4 461..3 0..6553600 0..100 ;8@20+4 462..0 0..131072 0..2 ;8@24+4 463..0 0..196608 0..3 ;4@28+2 0..1 0..0 0..0 ;\n"},
          ""}},
        {"distress edge_size 200 edge_amount -1 smoothing 100.5 variance 2.5 threshold 3.000001 using 40000\n",
         RefusedLine()},
        // The amounts the effect does not take (it takes each from a little above 0) are refused as the line is read.
        {"distress edge_size 0.123456789 edge_amount 0.000001 smoothing 0 variance 0 threshold 0 using 2\n",
         RefusedLine()},
        {"distress edge_size 0.123456789 edge_amount 0.01 smoothing 1 variance 0.01 threshold 0.01 using 2\n",
         {{true, "013100000000001E3DFCD6EA3C23D70A3F8000003C23D70A3C23D70A0002",
           "8@8+4 476..3 0..6553600 0..100 ;8@12+4 477..0 0..65536 0..1 ;8@16+4 461..3 0..6553600 0..100 ;8@20+4 462..0 0..131072 0..2 ;8@24+4 463..0 0..196608 0..3 ;4@28+2 0..1 0..0 0..0 ;\n"},
          {"distress edge_size 0.12345679 edge_amount  0.01000 smoothing  1.00000 variance  0.01000 threshold  0.01000 using 2\n#0",
           "8@8+4 476..3 0..6553600 0..100 ;8@12+4 477..0 0..65536 0..1 ;8@16+4 461..3 0..6553600 0..100 ;8@20+4 462..0 0..131072 0..2 ;8@24+4 463..0 0..196608 0..3 ;4@28+2 0..1 0..0 0..0 ;\n"},
          ""}},
        {"distress edge_size 1 edge_amount 1 smoothing 1 variance 1 threshold 1\n",
         RefusedLine()},
    };
    // Here the stored bytes come first and the text is what is made of them. The second token
    // prints although its edge amount and smoothing are 0, which a typed line may not have. A
    // source of 0x8000, an unusual edge size just past 100 and a token without its source give no
    // text and end in #3.
    const std::vector<orvella_test::TokenRecordCase> tokens = {
        {"013100000000001E412000003F000000424800003F800000400000000001",
         {{"distress edge_size 10.00000 edge_amount  0.50000 smoothing 50.00000 variance  1.00000 threshold  2.00000 using 1\n#0",
           "8@8+4 476..3 0..6553600 0..100 ;8@12+4 477..0 0..65536 0..1 ;8@16+4 461..3 0..6553600 0..100 ;8@20+4 462..0 0..131072 0..2 ;8@24+4 463..0 0..196608 0..3 ;4@28+2 0..1 0..0 0..0 ;\n"},
          0}},
        {"013100000000001E42C80000000000000000000040000000404000007FFF",
         {{"distress edge_size 100.00000 edge_amount  0.00000 smoothing  0.00000 variance  2.00000 threshold  3.00000 using 32767\n#0",
           "8@8+4 476..3 0..6553600 0..100 ;8@12+4 477..0 0..65536 0..1 ;8@16+4 461..3 0..6553600 0..100 ;8@20+4 462..0 0..131072 0..2 ;8@24+4 463..0 0..196608 0..3 ;4@28+2 0..1 0..0 0..0 ;\n"},
          0}},
        {"013100000000001E42C80000000000000000000040000000404000008000",
         {{"#3",
           "8@8+4 476..3 0..6553600 0..100 ;8@12+4 477..0 0..65536 0..1 ;8@16+4 461..3 0..6553600 0..100 ;8@20+4 462..0 0..131072 0..2 ;8@24+4 463..0 0..196608 0..3 ;4@28+2 0..1 0..0 0..0 ;\n"},
          0}},
        {"013100000000001E42C80001000000000000000040000000404000000002",
         {{"#3",
           "8@8+4 476..3 0..6553600 0..100 ;8@12+4 477..0 0..65536 0..1 ;8@16+4 461..3 0..6553600 0..100 ;8@20+4 462..0 0..131072 0..2 ;8@24+4 463..0 0..196608 0..3 ;4@28+2 0..1 0..0 0..0 ;\n"},
          0}},
        {"013100000000001C42C8000000000000000000004000000040400000",
         {{"#3",
           "8@8+4 476..3 0..6553600 0..100 ;8@12+4 477..0 0..65536 0..1 ;8@16+4 461..3 0..6553600 0..100 ;8@20+4 462..0 0..131072 0..2 ;8@24+4 463..0 0..196608 0..3 ;4@28+2 0..1 0..0 0..0 ;refused\n"},
          0}},
    };
    ExpectLineTable(lines, tokens, shown);
}

} // namespace
} // namespace effects_test
