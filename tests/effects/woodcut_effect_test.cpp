// Woodcut through the effects framework: the record's tables start black,
// the nearest-colour replacement with its ties and its empty table, the
// black cut multiplied over the colour layer in one undo step, the colour
// count stored back, mask bytes kept, refused records and working databases
// that cannot be had changing nothing, and the played line recording the
// colours it used so that its replay gives the same pixels; the record's
// token bytes and a played line's values.
#include "effects_fixture.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <omp.h>
#include <set>
#include <string>
#include <vector>

#include "effects/focus/focus_filter_commands.h"
#include "effects/surface/woodcut_effect.h"
#include "script/token_descriptor.h"
#include "support/session_text.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace effects_test {
namespace {

// Goes in front of each played woodcut line to make it a whole script.
constexpr const char* kWoodcutHead = "is_orvella_3\nscript_version_number version 15\n";

// Black on the left half, white on the right, each row a little different.
Image WoodcutHalves(int width, int height) {
    // For heights up to 256 only the blue byte varies with the row: row 5 is 0x000005 on the left
    // and 0xFFFFFA on the right. A mix-up of rows would therefore show. The mask bytes are 0.
    Image out(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            out[size_t(y) * size_t(width) + size_t(x)] = x < width / 2 ? uint32_t(y) : 0x00FFFFFFu - uint32_t(y);
    return out;
}

// The expected result of laying the cut over the colours, worked out channel by channel. A white
// cut still darkens a little: 0xFF times 0x20 is 0x1FE0, which shifts down to 0x1F. The mask byte
// of the result is 0.
uint32_t WoodcutProduct(uint32_t cut, uint32_t colour) {
    uint32_t out = 0;
    for (int shift : {16, 8, 0}) out |= ((((cut >> shift) & 0xFF) * ((colour >> shift) & 0xFF)) >> 8) << shift;
    return out;
}

// Two reference colours, black and white, filled with two tints.
void WoodcutTwoTints(Fx::WoodcutArguments& a) {
    // The count has to agree with the entries filled here, because entries past it take no part.
    a.colorOptions = L"2";
    a.numberOfColors = 2.0f;
    a.matchColors[0] = 0x000000u, a.fillColors[0] = 0x203040u;
    a.matchColors[1] = 0xFFFFFFu, a.fillColors[1] = 0xF0E0D0u;
}

class WoodcutEffectTest : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        Fx::declaration<Fx::WoodcutArguments>().attachScript();
        // The current door is taken out and remembered before the effect is attached, so that
        // TearDown can put back what stood there.
        previousDoor = Fx::WoodcutScript::set(nullptr);
        Fx::attach_woodcut_effect(Fx::effects_services());
    }
    void TearDown() override {
        // Put back before the base class tears down, so that later tests find the door they had.
        Fx::WoodcutScript::set(previousDoor);
        EffectsTest::TearDown();
    }
    Fx::WoodcutEffect* Effect() {
        // The cast gives null if the effect found is of another type, hence the null checks in the
        // tests before they use it.
        return dynamic_cast<Fx::WoodcutEffect*>(manager->findEffect(Fx::kWoodcutName));
    }
    Fx::IWoodcutScript* previousDoor = nullptr;
};

TEST_F(WoodcutEffectTest, ANewRecordsTablesAreBlackWhateverItsMemoryHeld) {
    // A run with the tables as they stand reads them: they must not carry
    // what the memory held before.
    alignas(Fx::WoodcutArguments) unsigned char room[sizeof(Fx::WoodcutArguments)];
    // A table entry that the constructor leaves alone would read 0xABABABAB rather than a chance
    // zero.
    std::memset(room, 0xAB, sizeof room);
    // Written without parentheses on purpose: an empty pair could zero the memory first and hide a
    // member that has no starting value.
    auto* a = new (room) Fx::WoodcutArguments;
    for (int i = 0; i < Fx::kWoodcutColourTableSize; ++i) {
        ASSERT_EQ(a->matchColors[i], 0u) << i;
        ASSERT_EQ(a->fillColors[i], 0u) << i;
    }
    EXPECT_EQ(a->colorOptions, L"1");
    // An object built in a local buffer is not destroyed by itself, so the destructor is called by
    // hand.
    a->~WoodcutArguments();
}

TEST_F(WoodcutEffectTest, EachPixelTakesTheFillOfItsNearestReferenceColour) {
    Fx::WoodcutEffect* effect = Effect();
    ASSERT_NE(effect, nullptr);
    // Entries 0 and 2 are the same colour with different fills, which shows which of two equals
    // wins. 0x2E is 2 away from 0x30 but 0x1E away from 0x10, and 0x20 is exactly 0x10 away from
    // both.
    const uint32_t match[] = {0x101010u, 0x303030u, 0x101010u, 0xF0F0F0u};
    const uint32_t fill[] = {0x0000AAu, 0x00BB00u, 0xCC0000u, 0x123456u};
    struct Case {
        const char* name;
        int colours;
        uint32_t pixel, out;
    } cases[] = {
        {"nearest", 4, 0x2E2E2Eu, 0x00BB00u},
        {"a tie goes to the lower index", 4, 0x202020u, 0x0000AAu},
        {"an equal reference colour later never decides", 4, 0x101010u, 0x0000AAu},
        {"the mask byte stays", 4, 0x7FF0F0F0u, 0x7F123456u},
        {"only the counted colours take part", 1, 0xF0F0F0u, 0x0000AAu},
        {"no reference colour leaves the pixel", 0, 0x55445566u, 0x55445566u},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Begun anew for each case, because the number of colours changes the answer: 0xF0F0F0
        // gives 0x123456 with four colours and 0x0000AA with one. An answer remembered from the
        // case before would be wrong.
        effect->beginColourPass(k.colours);
        // Many times over, so that the cache answers as the search would.
        uint32_t row[9];
        for (uint32_t& p : row) p = k.pixel;
        effect->separateScanline(row, 9, match, fill);
        for (uint32_t p : row) EXPECT_EQ(p, k.out);
    }
    // More colours in a row than the cache holds, each answered rightly.
    effect->beginColourPass(4);
    // Seven different colours, with 0x303030 coming back after four others. Its second answer must
    // be right whether it was still remembered or had to be searched again.
    uint32_t row[] = {0x101010u, 0x303030u, 0xF0F0F0u, 0x2F2F2Fu, 0xEEEEEEu, 0x111111u, 0x303030u, 0x0F0F0Fu};
    effect->separateScanline(row, 8, match, fill);
    const uint32_t expected[] = {0x0000AAu, 0x00BB00u, 0x123456u, 0x00BB00u,
                                 0x123456u, 0x0000AAu, 0x00BB00u, 0x0000AAu};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(row[i], expected[i]) << i;
}

TEST_F(WoodcutEffectTest, TheBlackCutMultipliesTheColourLayerInOneStep) {
    const int w = 32, h = 24;
    // Shown takes the height first, while the picture helpers take the width first. Mixing them up
    // would give a picture of the wrong shape.
    Picture::canvas* c = Shown(h, w);
    const Image start = WoodcutHalves(w, h);
    struct Run {
        bool black, colour;
        Image out;
    } runs[] = {{true, false, {}}, {false, true, {}}, {true, true, {}}};
    // Taken by reference, because each run keeps its picture in the table for the comparison after
    // the loop.
    for (Run& run : runs) {
        SCOPED_TRACE(testing::Message() << "black " << run.black << " colour " << run.colour);
        Write(c, start);
        const int steps = Steps(c);
        Fx::WoodcutArguments args;
        WoodcutTwoTints(args);
        args.outputBlack = run.black;
        args.outputColor = run.colour;
        ASSERT_TRUE(Fx::run_focus_filter(Fx::kWoodcutName, &args, Fx::kWoodcutToken));
        EXPECT_EQ(Steps(c), steps + 1);
        run.out = Read(c);
        EXPECT_NE(run.out, start);
        // Undo brings back the starting picture, so the second run has the same input and must
        // give the same pixels.
        Picture::undo(false);
        EXPECT_EQ(Read(c), start);
        ASSERT_TRUE(Fx::run_focus_filter(Fx::kWoodcutName, &args, Fx::kWoodcutToken));
        EXPECT_EQ(Read(c), run.out) << "the same pixels every run";
        Picture::undo(false);
    }
    const Image& cut = runs[0].out;
    const Image& colour = runs[1].out;
    const Image& both = runs[2].out;
    int black = 0, white = 0;
    for (size_t i = 0; i < cut.size(); ++i) {
        const uint32_t g = cut[i] & 0xFF;
        // Only the three colour bytes are compared; the cut must have the same value in each of
        // them.
        ASSERT_EQ(cut[i] & 0xFFFFFFu, g << 16 | g << 8 | g) << "the cut is grey at " << i;
        black += g == 0, white += g == 0xFF;
        // The whole pixel is compared, which works because the starting picture has mask bytes of
        // 0. No blend of the two tints may appear.
        ASSERT_TRUE(colour[i] == 0x203040u || colour[i] == 0xF0E0D0u) << i;
        // Ties the three runs together: the run with both outputs must equal the two single runs
        // multiplied.
        ASSERT_EQ(both[i], WoodcutProduct(cut[i], colour[i])) << i;
    }
    // The cut must hold both full black and full white, otherwise the product check above could
    // pass on a plain layer.
    EXPECT_GT(black, 0);
    EXPECT_GT(white, 0);
    // White on the lightest tint: a shift, not a division by 255.
    EXPECT_EQ(WoodcutProduct(0xFFFFFFu, 0xFFFFFFu), 0xFEFEFEu);
}

TEST_F(WoodcutEffectTest, TheSamePixelsAtAnyThreadCount) {
    const int w = 40, h = 30;
    Picture::canvas* c = Shown(h, w);
    const Image start = Noise(w, h, 17);
    // The thread setting outlasts the test, so it is kept here and put back at the end.
    const int threads = omp_get_max_threads();
    Image first;
    for (int n : {1, 3, 4}) {
        SCOPED_TRACE(n);
        omp_set_num_threads(n);
        Write(c, start);
        // A fresh record each time, since a run writes its colour count back into the record it
        // was given. Its default source computes the colours from the picture, so that work is
        // covered too.
        Fx::WoodcutArguments args;
        ASSERT_TRUE(Fx::run_focus_filter(Fx::kWoodcutName, &args, Fx::kWoodcutToken));
        // The run with one thread comes first and is the measure for the runs with three and four.
        if (first.empty()) first = Read(c);
        EXPECT_EQ(Read(c), first);
        Picture::undo(false);
    }
    omp_set_num_threads(threads);
}

TEST_F(WoodcutEffectTest, TheColourCountUsedIsStoredBack) {
    const int w = 20, h = 16;
    Picture::canvas* c = Shown(h, w);
    const Image start = Noise(w, h, 11);
    struct Case {
        const char* name;
        bool black, colour;
        const wchar_t* source;
        float colours, stored;
        bool changed;
    } cases[] = {
        {"computed from the picture, whole part", false, true, L"1", 16.7f, 16.0f, true},
        {"neither output", false, false, L"1", 3.9f, 3.0f, false},
        {"tables as they stand", true, true, L"7", 2.5f, 2.0f, true},
        // No colour set is current: no colour to match, the colours kept and
        // the count left as it was.
        {"an empty colour set", false, true, L"0", 5.0f, 5.0f, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Write(c, start);
        Fx::WoodcutArguments args;
        args.outputBlack = k.black;
        args.outputColor = k.colour;
        args.colorOptions = k.source;
        args.numberOfColors = k.colours;
        ASSERT_TRUE(Fx::run_focus_filter(Fx::kWoodcutName, &args, Fx::kWoodcutToken));
        // The count is cut down, not rounded: 16.7 becomes 16 and 3.9 becomes 3. This holds even
        // when neither output is on and the picture stays as it was.
        EXPECT_EQ(args.numberOfColors, k.stored);
        const Image out = Read(c);
        EXPECT_EQ(out != start, k.changed);
        // Only this source fills the tables from the picture, so only here can the result be
        // checked against them.
        if (k.colour && std::wstring(k.source) == L"1") {
            std::set<uint32_t> used;
            for (uint32_t p : out) used.insert(p & 0x00FFFFFFu);
            // Fewer colours than the count are allowed, as not every fill has to end up in the
            // picture.
            EXPECT_LE(used.size(), size_t(k.stored));
            // The search covers the first 16 fill entries, matching the stored count of 16 for
            // this source.
            for (uint32_t p : used)
                EXPECT_NE(std::find(args.fillColors, args.fillColors + 16, p), args.fillColors + 16) << p;
        }
        Picture::undo(false);
    }
    // An empty colour set over a flat picture: the softened colours are the
    // picture's own, whatever the first fill entry says.
    const Image flat(size_t(w) * size_t(h), 0x406080u);
    Write(c, flat);
    Fx::WoodcutArguments args;
    // The black cut is off so that it cannot darken the flat colour, which must come through
    // exactly.
    args.outputBlack = false;
    args.colorOptions = L"0";
    args.fillColors[0] = 0x112233u;
    ASSERT_TRUE(Fx::run_focus_filter(Fx::kWoodcutName, &args, Fx::kWoodcutToken));
    EXPECT_EQ(Read(c), flat);
    Picture::undo(false);
}

TEST_F(WoodcutEffectTest, EveryPixelKeepsItsMaskByte) {
    const int w = 24, h = 16;
    Picture::canvas* c = Shown(h, w);
    Image start = WoodcutHalves(w, h);
    // 7 and 256 share no factor, so any 256 pixels in a row have different mask bytes; pixel 37
    // gets 259 % 256 = 3. A mask byte taken from a neighbour would show.
    for (size_t i = 0; i < start.size(); ++i) start[i] |= uint32_t(i * 7 % 256) << 24;
    struct Case {
        bool black, colour;
    } cases[] = {{true, true}, {true, false}, {false, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "black " << k.black << " colour " << k.colour);
        Write(c, start);
        Fx::WoodcutArguments args;
        WoodcutTwoTints(args);
        args.outputBlack = k.black;
        args.outputColor = k.colour;
        ASSERT_TRUE(Fx::run_focus_filter(Fx::kWoodcutName, &args, Fx::kWoodcutToken));
        const Image out = Read(c);
        // The shift leaves just the mask byte, so changed colours do not matter here.
        for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i] >> 24, start[i] >> 24) << i;
        Picture::undo(false);
    }
}

TEST_F(WoodcutEffectTest, RefusedRecordsChangeNothingAndRecordNothing) {
    Picture::canvas* c = Shown(12, 12);
    const Image before = Noise(12, 12, 5);
    Write(c, before);
    const int steps = Steps(c);
    // Every comparison with a NaN is false, so a check written as "below the least or above the
    // greatest" would let it through. The record must be checked for lying inside its range.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        // A pointer to a member, so that each case spoils one field of an otherwise default record
        // and the refusal can only come from that field.
        float Fx::WoodcutArguments::*field;
        float value;
    } cases[] = {
        {&Fx::WoodcutArguments::blackEdge, 0.5f},     {&Fx::WoodcutArguments::blackEdge, 101.0f},
        {&Fx::WoodcutArguments::erosionTime, -0.1f},  {&Fx::WoodcutArguments::erosionTime, 20.5f},
        {&Fx::WoodcutArguments::erosionEdge, 0.0f},   {&Fx::WoodcutArguments::heaviness, 1.01f},
        {&Fx::WoodcutArguments::numberOfColors, 0.9f}, {&Fx::WoodcutArguments::numberOfColors, 257.0f},
        {&Fx::WoodcutArguments::colorEdge, nan},       {&Fx::WoodcutArguments::heaviness, nan},
    };
    Fx::WoodcutEffect* effect = Effect();
    ASSERT_NE(effect, nullptr);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.value);
        Fx::WoodcutArguments args;
        args.*k.field = k.value;
        std::string recorded;
        {
            // The channel lives only inside this block, so its text is copied out before the block
            // ends.
            orvella_test::RecordingChannel channel;
            EXPECT_FALSE(Fx::run_focus_filter(Fx::kWoodcutName, &args, Fx::kWoodcutToken));
            // The effect must refuse to record by itself as well, not only when the run is refused
            // before it.
            EXPECT_FALSE(effect->record(&args));
            recorded = channel.text();
        }
        EXPECT_EQ(recorded.find("woodcut"), std::string::npos);
    }
    // A plain base record is not a woodcut record, and both calls must notice that before they
    // read any woodcut field.
    Fx::IEffectArguments other;
    EXPECT_FALSE(effect->acceptsArguments(&other));
    EXPECT_FALSE(effect->record(&other));
    // Checked once after all the cases, so a step or a pixel changed by any one of them fails the
    // test.
    EXPECT_EQ(Steps(c), steps);
    EXPECT_EQ(Read(c), before);
}

TEST_F(WoodcutEffectTest, WorkingDatabasesThatCannotBeHadFailTheRun) {
    Picture::canvas* c = Shown(16, 16);
    const Image before = Noise(16, 16, 9);
    Write(c, before);
    Fx::WoodcutEffect* effect = Effect();
    ASSERT_NE(effect, nullptr);
    Fx::WoodcutArguments args;
    // Done before the height is spoiled, as init prepares the record for this canvas.
    args.init(c);
    // A picture of no rows: no working database of its size can be made.
    args.height = -1;
    Rect r{0, 0, 16, 16};
    // The effect is called directly, so that it runs with the record exactly as prepared here.
    EXPECT_FALSE(effect->execute(&args, &r, false, false, false));
    EXPECT_EQ(args.numberOfColors, 16.0f);
    EXPECT_EQ(Read(c), before);
}

TEST_F(WoodcutEffectTest, APlayedLineRecordsTheColoursItUsedAndReplaysTheSame) {
    const int w = 24, h = 20;
    Picture::canvas* c = Shown(h, w);
    const Image start = Noise(w, h, 21);
    Write(c, start);
    const std::string line =
        "woodcut black_edge 10 erosion_time 2 erosion_edge 2 heaviness 0.5 color_source 1 n_colors 4 color_edge 2 "
        "output_black 1 output_color 1\n"
        "  match_color red 0 green 0 blue 0\n  match_color red 0 green 0 blue 0\n"
        "  match_color red 0 green 0 blue 0\n  match_color red 0 green 0 blue 0\n"
        "  fill_color red 0 green 0 blue 0\n  fill_color red 0 green 0 blue 0\n"
        "  fill_color red 0 green 0 blue 0\n  fill_color red 0 green 0 blue 0\n"
        "end_woodcut\n";
    // Run from the menu's way, so that the effect records its own line.
    Fx::WoodcutArguments args;
    // These values match the line above; the line spells out the remaining fields, which here keep
    // their defaults.
    args.blackEdge = 10.0f, args.erosionTime = 2.0f, args.colorEdge = 2.0f, args.numberOfColors = 4.0f;
    std::vector<unsigned char> recorded;
    {
        orvella_test::RecordingChannel channel;
        ASSERT_TRUE(Fx::run_focus_filter(Fx::kWoodcutName, &args, Fx::kWoodcutToken));
        // The bytes are copied out while the channel still exists; the two readings below work on
        // this copy.
        recorded = channel.bytes();
    }
    const Image cut = Read(c);
    // Without a visible change, the later comparisons with this picture would prove nothing.
    ASSERT_NE(cut, start);
    // The recorded token names the tables as they stand, with four colours.
    {
        session_channel* channel = session_init(1, recorded.data(), recorded.size());
        token_header header{};
        // The header has to be read first: ReadToken takes it and goes on with the body that
        // follows.
        ASSERT_EQ(session_get_header(channel, &header), 0);
        EXPECT_EQ(header.token, Fx::kWoodcutToken);
        Fx::WoodcutHead head;
        EXPECT_TRUE(Zantiq::Orvella::Script::ReadToken(Fx::woodcut_head(), channel, &header,
                                                       head));
        // The run computed its colours, but the token must not ask for that again. It carries the
        // finished tables, so its replay does not depend on computing the same colours.
        EXPECT_EQ(head.color_source, Fx::kWoodcutTablesAsTheyStand);
        EXPECT_EQ(head.n_colors, 4);
        session_dispose(channel);
    }
    // The replay must start from the picture that the first run saw, or equal pixels could not be
    // expected.
    Picture::undo(false);
    ASSERT_EQ(Read(c), start);
    // The recorded token replays the tables it carries: the same pixels.
    {
        // A second channel over the same bytes, because the first has already been read past the
        // header.
        session_channel* channel = session_init(1, recorded.data(), recorded.size());
        token_header header{};
        ASSERT_EQ(session_get_header(channel, &header), 0);
        EXPECT_TRUE(Fx::proc_woodcut(kRequestReplay, channel, &header, nullptr, false));
        session_dispose(channel);
    }
    EXPECT_EQ(Read(c), cut);
    Picture::undo(false);
    // The written line computes its colours from the same picture: the same.
    EXPECT_TRUE(Play(kWoodcutHead + line));
    EXPECT_EQ(Read(c), cut);
}

// The effect's record written as its token (the erosion time and colour
// count truncated, the tables as they stand), and a played line run with the
// line's values and recorded again.
TEST_F(WoodcutEffectTest, TheEffectRecordsItsTokenAndAPlayedLineRunsWithItsValues) {
    Fx::WoodcutEffect* effect = Effect();
    ASSERT_NE(effect, nullptr);
    const struct {
        const char* what;
        void (*set)(Fx::WoodcutArguments&);
        const char* hex; // empty: refused, nothing recorded
    } records[] = {
        {"two tints, parts of units",
         [](Fx::WoodcutArguments& a) {
             // The settings carry fractions on purpose. Erosion time 4.7 must be written as 4 and
             // the count 2.9 as 2, which still covers both tints, while the edges keep their
             // fractions.
             WoodcutTwoTints(a);
             a.numberOfColors = 2.9f;
             a.blackEdge = 10.5f, a.erosionTime = 4.7f, a.erosionEdge = 1.25f, a.heaviness = 0.25f;
             a.colorEdge = 3.0f, a.outputBlack = false;
         },
         "012F000000000032412800003FA000003E80000040400000000400020002000000010000000000FFFFFF00203040"
         "00F0E0D0"},
        {"defaults, the first colour of each table only",
         [](Fx::WoodcutArguments& a) {
             a.numberOfColors = 1.0f;
             a.matchColors[0] = 0x123456u, a.fillColors[0] = 0x654321u;
             // This entry lies past the count of 1 and must not appear in the token.
             a.matchColors[1] = 0x111111u;
         },
         "012F00000000002A42200000400000003F00000040400000000400010002000100010012345600654321"},
        {"erosion past 20", [](Fx::WoodcutArguments& a) { a.erosionTime = 21.0f; }, ""},
    };
    for (const auto& k : records) {
        SCOPED_TRACE(k.what);
        // Each case gets its own record, so the settings of one do not carry over into the next.
        auto args = std::make_unique<Fx::WoodcutArguments>();
        k.set(*args);
        orvella_test::RecordingChannel channel;
        // An empty expected text means that the record is refused. The next check then also
        // demands that no byte was written.
        EXPECT_EQ(effect->record(args.get()), *k.hex != 0);
        EXPECT_EQ(orvella_test::session_hex(channel.bytes()), k.hex);
    }

    const int w = 20, h = 16;
    Picture::canvas* c = Shown(h, w);
    const Image start = Noise(w, h, 22);
    Write(c, start);
    // Here color_source 2 takes the tables from the line itself. Red 32, green 48, blue 64 is
    // 0x203040 and 240, 224, 208 is 0xF0E0D0, the tints that WoodcutTwoTints sets.
    const std::string line =
        "woodcut black_edge 12.5 erosion_time 3 erosion_edge 1.5 heaviness 0.75 color_source 2 n_colors 2 "
        "color_edge 4 output_black 0 output_color 1\n"
        "  match_color red 0 green 0 blue 0\n  match_color red 255 green 255 blue 255\n"
        "  fill_color red 32 green 48 blue 64\n  fill_color red 240 green 224 blue 208\n"
        "end_woodcut\n";
    std::string again;
    // The second argument receives what is recorded while the line plays.
    ASSERT_TRUE(Play(kWoodcutHead + line, &again));
    // Fractional fields come back with five decimals, those below 10 with an extra space in front,
    // and whole-number fields come back plain. The search is for the line alone, as other text may
    // stand around it.
    EXPECT_NE(again.find("woodcut black_edge 12.50000 erosion_time 3 erosion_edge  1.50000 heaviness  0.75000 "
                         "color_source 2 n_colors 2 color_edge  4.00000 output_black 0 output_color 1\n"
                         "  match_color red 0 green 0 blue 0\n  match_color red 255 green 255 blue 255\n"
                         "  fill_color red 32 green 48 blue 64\n  fill_color red 240 green 224 blue 208\n"
                         "end_woodcut\n"),
              std::string::npos)
        << again;
    const Image played = Read(c);
    EXPECT_NE(played, start);
    // The run below has to start from the same picture as the played line.
    Picture::undo(false);
    auto args = std::make_unique<Fx::WoodcutArguments>();
    WoodcutTwoTints(*args);
    args->colorOptions = L"2";
    // The same values as in the line, set by hand. Equal pixels then show that playing passed
    // every field on to the effect.
    args->blackEdge = 12.5f, args->erosionTime = 3.0f, args->erosionEdge = 1.5f, args->heaviness = 0.75f;
    args->colorEdge = 4.0f, args->outputBlack = false, args->outputColor = true;
    ASSERT_TRUE(Fx::run_focus_filter(Fx::kWoodcutName, args.get(), Fx::kWoodcutToken));
    EXPECT_EQ(Read(c), played);
}

} // namespace
} // namespace effects_test
