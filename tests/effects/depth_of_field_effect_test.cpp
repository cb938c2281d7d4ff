// Depth of Field through the manager: a run records its line, which replays
// to the same pixels; lines hold their values to their ranges; records the
// effect refuses, and a steering source it does not know, change nothing;
// the least radius of 1 keeps the picture; only the selection changes; a
// channel steers the lens at each pixel's place on the canvas; room the tile
// manager refuses changes nothing.
#include "effects_fixture.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "effects/focus/depth_of_field_effect.h"
#include "effects/focus/focus_filter_commands.h"
#include "masks/channel_list.h"
#include "resources/alerts.h"
#include "selection/rect_selection.h"
#include "support/alert_recorder.h"
#include "support/session_text.h"
#include "utility/tile_memory.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace effects_test {
namespace {

// Goes before each tested line in LinesHoldTheirValuesToTheirRanges, so that session_from_text is
// given a whole script and not a bare line.
constexpr const char* kDepthScriptHead = "is_orvella_3\nscript_version_number version 15\n";

// A tile manager that refuses every request for room and counts them.
class DepthRefusingPreparer : public Zantiq::Orvella::Utility::IMemoryPreparer {
public:
    // Ignores the size asked for, so that even the smallest request fails. The count lets a test
    // prove that the effect really got as far as asking for room.
    bool memory_prep(unsigned long long) override {
        ++requests;
        return false;
    }
    int requests = 0;
};

// Gives each test the line handler for DepthOfFieldArguments and a recorder in place of the alert
// presenter. Tests change the picture through Run or through a replayed script, then compare
// pixels, undo steps and recorded text.
class DepthOfFieldEffectTest : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        AttachDeclaredLines<Fx::DepthOfFieldArguments>();
        // The slot hands back the presenter it held. It has to be kept, because the slot now
        // points at a member of this fixture, which is gone once the test ends.
        previousAlerts = Zantiq::Orvella::Resources::AlertPresenterSlot::set(&alerts);
    }
    void TearDown() override {
        // Puts the earlier presenter back before the base tears down and while the recorder is
        // still alive; otherwise the slot would be left pointing at a destroyed object.
        Zantiq::Orvella::Resources::AlertPresenterSlot::set(previousAlerts);
        EffectsTest::TearDown();
    }
    orvella_test::RecordingAlertPresenter alerts;
    Zantiq::Orvella::Resources::IAlertPresenter* previousAlerts = nullptr;
    // A dark and light checkerboard of 3-pixel squares.
    static Image Checks(int width, int height) {
        Image out(size_t(width) * size_t(height));
        // Pixels lie row by row, and the parity of the two square numbers picks the colour: (2,0)
        // gives 0 and is dark, (3,0) gives 1 and is light, (3,3) gives 2 and is dark again. The
        // top byte stays 0 in both colours.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                out[size_t(y * width + x)] = (x / 3 + y / 3) % 2 ? 0x00E0C0A0u : 0x00204060u;
        return out;
    }
    // Runs the effect as the focus filter command does and returns whether it was applied. The
    // recorded text is handed over after a refused run too, so that callers can check that no line
    // was written.
    bool Run(Fx::DepthOfFieldArguments& args, std::string* recorded = nullptr) {
        // The channel is not passed to the filter, so it has to exist before the run starts and
        // until its text has been read.
        orvella_test::RecordingChannel channel;
        const bool applied = Fx::run_focus_filter(Fx::kDepthOfFieldName, &args, Fx::kDepthOfFieldToken);
        if (recorded) *recorded = channel.text();
        return applied;
    }
};

TEST_F(DepthOfFieldEffectTest, ARunRecordsItsLineWhichReplaysToTheSamePixels) {
    // Shown takes rows before columns, while Checks takes width before height: this is a picture
    // 20 wide and 16 high.
    Picture::canvas* c = Shown(16, 20);
    const Image before = Checks(20, 16);
    Write(c, before);
    Fx::DepthOfFieldArguments args;
    // Only the maximum is set; the minimum of 1 and the source 2 in the expected line are the
    // defaults of the arguments, so changing those defaults breaks this test.
    args.maximum = 4.5f;
    std::string recorded;
    ASSERT_TRUE(Run(args, &recorded));
    const Image once = Read(c);
    EXPECT_NE(once, before);
    EXPECT_NE(recorded.find("variable_blur_concentration maximum    4.500 minimum    1.000 using 2\n"),
              std::string::npos)
        << recorded;
    // The replay must start from the untouched picture. Without the undo it would blur pixels that
    // are already blurred and could not be compared with the first run.
    Picture::undo(false);
    EXPECT_EQ(Read(c), before);
    std::string again;
    ASSERT_TRUE(Play(recorded, &again));
    EXPECT_EQ(Read(c), once);
    EXPECT_EQ(again, recorded);
}

TEST_F(DepthOfFieldEffectTest, LinesHoldTheirValuesToTheirRanges) {
    const struct {
        const char* values;
        const char* printed; // empty: refused
    } cases[] = {
        {"maximum 20 minimum 1 using 2", "variable_blur_concentration maximum   20.000 minimum    1.000 using 2\n"},
        // The line reads a using of 0 as 1 and holds larger ones to 8.
        {"maximum 3 minimum 2 using 0", "maximum    3.000 minimum    2.000 using 1\n"},
        {"maximum 3 minimum 2 using 30", "using 8\n"},
        // Radii have no range of their own in the line.
        {"maximum 0.25 minimum 250 using 2", "maximum    0.250 minimum  250.000 using 2\n"},
        {"maximum 3 minimum 2", ""},
        {"maximum 3 minimum 2 using 2 extra", ""},
        {"minimum 2 maximum 3 using 2", ""},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.values);
        bool read = false;
        const std::vector<unsigned char> bytes = orvella_test::session_from_text(
            std::string(kDepthScriptHead) + "variable_blur_concentration " + k.values + "\n", &read);
        // An empty expected text starts with its terminating zero, so this asks for a successful
        // read exactly when the case names some text.
        EXPECT_EQ(read, *k.printed != 0);
        // The bytes are turned back into text for refused lines as well, to show that a failed
        // read leaves no such command behind in the session.
        const std::string text = orvella_test::session_to_text(bytes);
        if (*k.printed)
            EXPECT_NE(text.find(k.printed), std::string::npos) << text;
        else
            EXPECT_EQ(text.find("variable_blur_concentration"), std::string::npos) << text;
    }
    orvella_test::RecordingChannel channel;
    Fx::DepthOfFieldArguments args;
    // Records the default arguments directly, without running the filter. The maximum of 20
    // becomes 20 * 65536, or 0x00140000, which is the 0, 20, 0, 0 in the token below.
    Fx::rec_depth_of_field(args);
    const std::vector<unsigned char> bytes = channel.bytes();
    // The header, both radii in 16.16 and the source: 18 bytes.
    const unsigned char token[] = {1, 1, 0, 0, 0, 0, 0, 18, 0, 20, 0, 0, 0, 1, 0, 0, 0, 2};
    // Searched for and not compared whole, so that other bytes in the channel do not matter.
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), std::begin(token), std::end(token)), bytes.end());
}

TEST_F(DepthOfFieldEffectTest, RecordsTheEffectRefusesChangeNothing) {
    Picture::canvas* c = Shown(12, 12);
    const Image before = Checks(12, 12);
    Write(c, before);
    const int steps = Steps(c);
    // Every ordered comparison with NaN is false, so a check that asks only whether a value is too
    // small or too large would let it pass. This case keeps the range check honest about it.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float maximum, minimum;
        int16_t usingSource;
    } cases[] = {{0.5f, 1, 2}, {20, 101, 2}, {nan, 1, 2}, {20, 1, -1}, {20, 1, 11},
                 // In range: the list's separator, and a channel the list lacks.
                 {20, 1, 4}, {20, 1, 5}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.maximum << " " << k.minimum << " " << k.usingSource);
        Fx::DepthOfFieldArguments args;
        args.maximum = k.maximum;
        args.minimum = k.minimum;
        args.usingSource = k.usingSource;
        std::string recorded;
        // A refusal has to show in four places: the result, the recorded text, the pixels and the
        // number of undo steps. The next case relies on the picture being unchanged.
        EXPECT_FALSE(Run(args, &recorded));
        EXPECT_EQ(recorded.find("variable_blur_concentration"), std::string::npos);
        EXPECT_EQ(Read(c), before);
        EXPECT_EQ(Steps(c), steps);
    }
}

TEST_F(DepthOfFieldEffectTest, TheLeastRadiusKeepsThePictureAndTheSelectionBoundsTheBlur) {
    Picture::canvas* c = Shown(16, 16);
    Image before = Checks(16, 16);
    // Gives the top byte values from 0 to 4 in turn, pixel 7 getting 2 for instance. With the
    // zeros that Checks leaves there, a blur that cleared this byte would go unnoticed.
    for (size_t i = 0; i < before.size(); ++i)
        before[i] |= uint32_t(i % 5) << 24;
    ASSERT_TRUE(Zantiq::Orvella::Selection::make_new_rect_selection(c, Rect{4, 4, 12, 12}, false));
    Write(c, before);
    // No steering: every pixel takes the least radius, 1 pixel.
    Fx::DepthOfFieldArguments flat;
    // With no steering the maximum has no say, so its default of 20 can stay. This run leaves the
    // picture as it was, which lets the second run be compared with the same starting pixels.
    flat.usingSource = Fx::kDepthFromNothing;
    flat.minimum = 1.0f;
    ASSERT_TRUE(Run(flat));
    EXPECT_EQ(Read(c), before);
    Fx::DepthOfFieldArguments args;
    args.usingSource = Fx::kDepthFromNothing;
    args.minimum = 3.0f;
    ASSERT_TRUE(Run(args));
    const Image after = Read(c);
    bool changed = false;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const size_t i = size_t(y * 16 + x);
            // The far edges of the selection are outside it: columns and rows 4 to 11 may change,
            // 12 may not.
            const bool inside = x >= 4 && x < 12 && y >= 4 && y < 12;
            if (!inside) EXPECT_EQ(after[i], before[i]) << x << "," << y;
            // One changed pixel is enough, since a blurred pixel may happen to come out with its
            // old value. The top byte, by contrast, is checked at every pixel, inside the
            // selection too.
            changed = changed || after[i] != before[i];
            EXPECT_EQ(after[i] >> 24, before[i] >> 24) << x << "," << y;
        }
    EXPECT_TRUE(changed);
}

TEST_F(DepthOfFieldEffectTest, AChannelSteersTheLensAtEachPixelsPlaceOnTheCanvas) {
    // The layer lies 6 columns and 2 rows into the canvas. The channel is 255
    // (the least radius: the pixel stays) left of its column 10 and 0 (the
    // widest lens) from there on, so the sharp edge shows where the layer
    // read it: a canvas channel at the layer's place on the canvas, a layer's
    // own channel at the layer's own columns.
    constexpr int kLeft = 6, kTop = 2, kWidth = 16, kHeight = 10, kEdge = 10;
    // A canvas channel turns at canvas column 10, which is column 10 - 6 = 4 of the layer; the
    // layer's own channel turns at its column 10. Reading either one with the other's offset would
    // move the edge and fail the test.
    const struct {
        const char* what;
        mask_type kind;
        int sharpUntil; // the layer's first blurred column
    } cases[] = {{"a canvas channel", mask_channel, kEdge - kLeft}, {"the layer's own channel", mask_layer_channel, kEdge}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        Picture::canvas* c = Shown(20, 30);
        Picture::layer* l = Picture::make_picture_scrap(short(kHeight), short(kWidth), 0xFF000000u, false);
        ASSERT_NE(l, nullptr);
        l->kind = Picture::kCruiserImage;
        // The layer's place is held twice, in h and v and in its bounds, which run top, left,
        // bottom, right: 2, 6, 12, 22. Change both together.
        l->h = kLeft, l->v = kTop;
        l->bounds = Rect{int16_t(kTop), int16_t(kLeft), int16_t(kTop + kHeight), int16_t(kLeft + kWidth)};
        append_cruiser(&c->children, l);
        c->set_selected_cruiser(l);
        const Image before = Checks(kWidth, kHeight);
        Write(l, before);
        // The owner decides which kind of channel is made, as the check on its type below
        // confirms, and also how wide and high the channel is: 30 by 20 for the canvas, 16 by 10
        // for the layer.
        Picture::picture* owner = k.kind == mask_channel ? static_cast<Picture::picture*>(c) : static_cast<Picture::picture*>(l);
        TKvoStringUTF8 name("Steer");
        user_mask* m = new_user_mask(c, owner, name);
        ASSERT_NE(m, nullptr);
        // The list's head is the composite image; the rebuild puts the channel after it.
        TKvoStringUTF8 composite;
        ASSERT_NE(new_mask(c, c, mask_composite, composite, nullptr), nullptr);
        mask_list_reset();
        std::vector<uint32_t> values(size_t(owner->width));
        for (int x = 0; x < owner->width; ++x)
            values[size_t(x)] = x < kEdge ? 255u : 0u;
        for (short y = 0; y < owner->height; ++y)
            ASSERT_TRUE(put_mask_span(m, y, 0, short(owner->width), values.data(), 0));
        // Stops here if the list was not rebuilt as expected. Source 5 below means this entry, and
        // without it the run would be refused, as in RecordsTheEffectRefusesChangeNothing.
        ASSERT_NE(get_indexed_mask(1, false), nullptr);
        ASSERT_EQ(get_indexed_mask(1, false)->type, k.kind);

        Fx::DepthOfFieldArguments args;
        args.usingSource = 5; // the list's first channel
        args.minimum = 1.0f;
        args.maximum = 3.0f;
        std::string recorded;
        ASSERT_TRUE(Run(args, &recorded));
        EXPECT_NE(recorded.find("variable_blur_concentration"), std::string::npos);
        const Image after = Read(l);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const size_t i = size_t(y * kWidth + x);
                // Every pixel on the blurred side must differ. That works because the squares are
                // 3 pixels wide, so a radius of 3 reaches the other colour from anywhere; larger
                // squares or a smaller maximum could break it.
                if (x < k.sharpUntil)
                    EXPECT_EQ(after[i], before[i]) << x << "," << y;
                else
                    EXPECT_NE(after[i], before[i]) << x << "," << y;
            }
        Picture::undo(false);
        EXPECT_EQ(Read(l), before);
        c->set_selected_cruiser(nullptr);
        // When the canvas owns the channel, owner and c are the same object, and the guard keeps
        // its masks from being disposed of twice.
        if (owner != c) dispose_mask_params(owner);
        dispose_mask_params(c);
    }
}

TEST_F(DepthOfFieldEffectTest, RoomTheTileManagerRefusesChangesNothing) {
    Picture::canvas* c = Shown(12, 12);
    const Image before = Checks(12, 12);
    Write(c, before);
    const int steps = Steps(c);
    DepthRefusingPreparer refusing;
    Zantiq::Orvella::Utility::IMemoryPreparer* previous =
        Zantiq::Orvella::Utility::TileMemoryPreparer::set(&refusing);
    Fx::DepthOfFieldArguments args;
    std::string recorded;
    const bool applied = Run(args, &recorded);
    // Put back before any expectation runs, because the refusing preparer is a local and the calls
    // below should not meet it. That is why the result of the run is kept in a variable.
    Zantiq::Orvella::Utility::TileMemoryPreparer::set(previous);
    EXPECT_FALSE(applied);
    // Shows that the run failed for want of room and not at some earlier check.
    EXPECT_GE(refusing.requests, 1);
    EXPECT_EQ(Read(c), before);
    EXPECT_EQ(Steps(c), steps);
    EXPECT_EQ(recorded.find("variable_blur_concentration"), std::string::npos);
    EXPECT_EQ(alerts.shown.size(), 1u) << "the user is told there is no room";
}



// The line's token, its text and list, and stored tokens' text and list
// (well formed, at the ends of their ranges, past them, cut short). A radius
// is kept as a float: a line's radius of 256 pixels or more, which the effect
// refuses, keeps only the 16.16 bits a float holds.
TEST_F(DepthOfFieldEffectTest, ItsLineAndStoredTokensAreReadWrittenAndListedAsRecorded) {
    // Each line is followed by its token in hex, its text when written back, and its fields as
    // offset+size with their limits; 65536..6553600 is 1 to 100 in 16.16. So 4.5 is stored as
    // 00048000. Those limits do not bind the line: 300.5 is kept as 012C8000, while 1e30 stops at
    // 7FFF0000 and -32768.9 at 80000000. From 256 up, neighbouring floats lie 2/65536 apart, so
    // 300.00002 falls back to 012C0000, but 255.00001 can still keep its last bit as 00FF0001.
    const std::vector<orvella_test::LineRecordCase> lines = {
        {"variable_blur_concentration maximum 4.5 minimum 1 using 2\n",
         {{true, "010100000000001200048000000100000002",
           "5@8+4 0..0 65536..6553600 0..0 ;5@12+4 0..0 65536..6553600 0..0 ;4@16+2 0..3 0..0 0..0 ;\n"},
          {"variable_blur_concentration maximum    4.500 minimum    1.000 using 2\n#0",
           "5@8+4 0..0 65536..6553600 0..0 ;5@12+4 0..0 65536..6553600 0..0 ;4@16+2 0..3 0..0 0..0 ;\n"},
          ""}},
        {"variable_blur_concentration maximum 100 minimum 0.99999 using 3\n",
         {{true, "0101000000000012006400000000FFFF0003",
           "5@8+4 0..0 65536..6553600 0..0 ;5@12+4 0..0 65536..6553600 0..0 ;4@16+2 0..3 0..0 0..0 ;\n"},
          {"variable_blur_concentration maximum  100.000 minimum  0.99998 using 3\n#0",
           "5@8+4 0..0 65536..6553600 0..0 ;5@12+4 0..0 65536..6553600 0..0 ;4@16+2 0..3 0..0 0..0 ;\n"},
          ""}},
        {"variable_blur_concentration maximum 300.5 minimum -32768.9 using 9\n",
         {{true, "0101000000000012012C8000800000000008",
           "5@8+4 0..0 65536..6553600 0..0 ;5@12+4 0..0 65536..6553600 0..0 ;4@16+2 0..3 0..0 0..0 ;\n"},
          {"variable_blur_concentration maximum  300.500 minimum -32768.000 using 8\n#0",
           "5@8+4 0..0 65536..6553600 0..0 ;5@12+4 0..0 65536..6553600 0..0 ;4@16+2 0..3 0..0 0..0 ;\n"},
          ""}},
        {"variable_blur_concentration maximum 300.00002 minimum 255.00001 using 0\n",
         {{true, "0101000000000012012C000000FF00010001",
           "5@8+4 0..0 65536..6553600 0..0 ;5@12+4 0..0 65536..6553600 0..0 ;4@16+2 0..3 0..0 0..0 ;\n"},
          {"variable_blur_concentration maximum  300.000 minimum 255.00002 using 1\n#0",
           "5@8+4 0..0 65536..6553600 0..0 ;5@12+4 0..0 65536..6553600 0..0 ;4@16+2 0..3 0..0 0..0 ;\n"},
          ""}},
        {"variable_blur_concentration maximum 1e30 minimum -1e30 using 1\n",
         {{true, "01010000000000127FFF0000800000000001",
           "5@8+4 0..0 65536..6553600 0..0 ;5@12+4 0..0 65536..6553600 0..0 ;4@16+2 0..3 0..0 0..0 ;\n"},
          {"variable_blur_concentration maximum 32767.000 minimum -32768.000 using 1\n#0",
           "5@8+4 0..0 65536..6553600 0..0 ;5@12+4 0..0 65536..6553600 0..0 ;4@16+2 0..3 0..0 0..0 ;\n"},
          ""}},
        {"variable_blur_concentration maximum x minimum 1 using 2\n",
         RefusedLine(kUnexplainedRefusal)},
        {"variable_blur_concentration maximum 4 using 2\n",
         RefusedLine(kUnexplainedRefusal)},
    };
    // Stored values are not held to the line's limits: source 7FFF is written as 32767, and
    // 7FFFFFFF rounds up to 32768.000 as a float. The last three tokens are the wrong size and
    // give no command text. With 16 bytes the listing is refused at the source, with 8 already at
    // the first radius, while 20 bytes list all the fields although the text is still refused.
    const std::vector<orvella_test::TokenRecordCase> tokens = {
        {"010100000000001200048000000100000002",
         {{"variable_blur_concentration maximum    4.500 minimum    1.000 using 2\n#0",
           "5@8+4 0..0 65536..6553600 0..0 ;5@12+4 0..0 65536..6553600 0..0 ;4@16+2 0..3 0..0 0..0 ;\n"},
          0}},
        {"01010000000000127FFFFFFF800000007FFF",
         {{"variable_blur_concentration maximum 32768.000 minimum -32768.000 using 32767\n#0",
           "5@8+4 0..0 65536..6553600 0..0 ;5@12+4 0..0 65536..6553600 0..0 ;4@16+2 0..3 0..0 0..0 ;\n"},
          0}},
        {"0101000000000012012C000100FF00010008",
         {{"variable_blur_concentration maximum  300.000 minimum 255.00002 using 8\n#0",
           "5@8+4 0..0 65536..6553600 0..0 ;5@12+4 0..0 65536..6553600 0..0 ;4@16+2 0..3 0..0 0..0 ;\n"},
          0}},
        {"01010000000000100004800000010000",
         {{"#3",
           "5@8+4 0..0 65536..6553600 0..0 ;5@12+4 0..0 65536..6553600 0..0 ;4@16+2 0..3 0..0 0..0 ;refused\n"},
          0}},
        {"0101000000000014000480000001000000020000",
         {{"#3",
           "5@8+4 0..0 65536..6553600 0..0 ;5@12+4 0..0 65536..6553600 0..0 ;4@16+2 0..3 0..0 0..0 ;\n"},
          0}},
        {"0101000000000008",
         {{"#3",
           "5@8+4 0..0 65536..6553600 0..0 ;refused\n"},
          0}},
    };
    ExpectLineTable(lines, tokens, alerts.shown);
}

} // namespace
} // namespace effects_test
