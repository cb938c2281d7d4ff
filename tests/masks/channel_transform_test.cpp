// Flipping and rotating channels: mirrored and turned values, the reduction
// of angles, the line shift, and failures that leave the channel as it was.
#include "channels_fixture.h"

#include <cmath>
#include <numbers>

#include "masks/channel_transform.h"
#include "resources/alerts.h"
#include "rip/picture_database.h"
#include "support/alert_recorder.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace Masks = Zantiq::Orvella::Masks;

namespace {

using channels_test::ChannelsTest;
constexpr double kPi = std::numbers::pi;

// Values of a channel as rows.
using Values = std::vector<std::vector<uint8_t>>;

// A channel maker that refuses its n-th request (1-based) and every later one.
class RefusingMaker : public Masks::ChannelDatabaseMaker {
public:
    explicit RefusingMaker(int refuse_from) : mRefuseFrom(refuse_from) {}
    // Counts the request first, then refuses it or hands it to the real maker, so calls() includes
    // refused requests. With refuse_from 2 the first database is really made and the second fails;
    // with 1 nothing is made at all.
    bool make(Picture::picture_database& db, Picture::picture* owner, short columns, short rows, Picture::picture_database& model) override {
        if (++mCalls >= mRefuseFrom) return false;
        return ChannelDatabaseMaker::make(db, owner, columns, rows, model);
    }
    int calls() const { return mCalls; }

private:
    int mRefuseFrom;
    int mCalls = 0;
};

// Writes and reads channel values row by row straight through the database, so the expected tables
// are built independently of the transforms under test. Tables are indexed [row][column].
class ChannelTransformTest : public ChannelsTest {
protected:
    // A channel of the document with a value pattern that differs in every
    // row and column (no symmetry a wrong mirror could hide behind).
    user_mask* Patterned(Picture::canvas* c, const char* name) {
        user_mask* m = new_user_mask(c, c, TKvoStringUTF8(name));
        EXPECT_NE(m, nullptr);
        Values v = Pattern(c->height, c->width);
        for (int y = 0; y < c->height; ++y)
            EXPECT_EQ(m->database->pb_put_mask_packed(short(y), 0, short(c->width), v[size_t(y)].data()),
                      RIP::PixelStatus::done);
        return m;
    }
    // The remainder plus 1 keeps values within 1 to 251, so they fit a byte and never equal a fill
    // of 0. For example row 1, column 2 gives 37 + 22 + 2 = 61, stored as 62. The x * y term makes
    // the step between columns change from row to row.
    static Values Pattern(int rows, int columns) {
        Values v(size_t(rows), std::vector<uint8_t>(size_t(columns), 0));
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < columns; ++x) v[size_t(y)][size_t(x)] = uint8_t((y * 37 + x * 11 + x * y) % 251 + 1);
        return v;
    }
    static Values Read(user_mask* m, int rows, int columns) {
        Values v(size_t(rows), std::vector<uint8_t>(size_t(columns), 0));
        for (int y = 0; y < rows; ++y)
            EXPECT_EQ(m->database->pb_get_mask_packed(short(y), 0, short(columns), v[size_t(y)].data(), false),
                      RIP::PixelStatus::done);
        return v;
    }
};

TEST_F(ChannelTransformTest, FlipsMirrorOverTheCanvasAndTwiceRestore) {
    // Rows come first here: 21 high, 37 wide. Both sizes are odd, so the middle column 18 and the
    // middle row 10 must map onto themselves (37 - 1 - 18 = 18).
    Picture::canvas* c = Document(21, 37);
    const int H = c->height, W = c->width;
    for (bool horizontal : {true, false}) {
        SCOPED_TRACE(horizontal ? "left to right" : "top to bottom");
        user_mask* m = Patterned(c, "Flipped");
        // These differ from what a new channel starts with (red, 0x8000, not represented), so a
        // flip that reset the channel's settings would show below.
        m->color = 0xFF00FF00u;
        m->opacity = 1234;
        m->represents = true;
        const Values before = Read(m, H, W);
        // The width goes before the height here, the reverse of Document and Read.
        ASSERT_TRUE(Masks::flip_channel(m, horizontal, W, H));
        const Values once = Read(m, H, W);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                ASSERT_EQ(once[size_t(y)][size_t(x)],
                          horizontal ? before[size_t(y)][size_t(W - 1 - x)] : before[size_t(H - 1 - y)][size_t(x)])
                    << y << "," << x;
        ASSERT_TRUE(Masks::flip_channel(m, horizontal, W, H));
        EXPECT_EQ(Read(m, H, W), before);
        // Only the values changed.
        EXPECT_EQ(m->color, 0xFF00FF00u);
        EXPECT_EQ(m->opacity, 1234);
        EXPECT_TRUE(m->represents);
        EXPECT_STREQ(m->name.GetUTF8(), "Flipped");
        // The database must still name the canvas as its owner after two flips, whatever was done
        // to its contents.
        EXPECT_EQ(m->database.owner, c);
    }
}

TEST_F(ChannelTransformTest, LineShiftCopiesWholeShiftsAndBlendsFractions) {
    const uint8_t in[] = {10, 20, 40, 80, 160};
    struct Case {
        const char* what;
        double shift;
        std::vector<uint8_t> out;
    };
    // Seven outputs are made from five inputs and places without an input get the fill 9. At a
    // quarter on, each blend takes 3/4 of its own input and 1/4 of the one before: 20 * 0.75 + 10
    // * 0.25 = 17.5, cut to 17. The last input then stands whole at place 5. Whole shifts copy,
    // and what falls outside the seven places is dropped.
    const Case cases[] = {
        {"no shift", 0.0, {10, 20, 40, 80, 160, 9, 9}},
        {"three places on", 3.0, {9, 9, 9, 10, 20, 40, 80}},
        {"two places back", -2.0, {40, 80, 160, 9, 9, 9, 9}},
        // The first output unblended, blends of neighbours, the last input after.
        {"a quarter on", 0.25, {10, 17, 35, 70, 140, 160, 9}},
        {"past the end", 7.5, {9, 9, 9, 9, 9, 9, 9}},
        {"wholly before", -5.0, {9, 9, 9, 9, 9, 9, 9}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Starts at 0, which is neither an input nor the fill, so a place the shift failed to
        // write is noticed.
        std::vector<uint8_t> out(7, 0);
        Masks::shift_channel_line(in, 5, k.shift, out.data(), 7, 9);
        EXPECT_EQ(out, k.out);
    }
}

TEST_F(ChannelTransformTest, RotationByNoAngleAddsOneFillRowAndColumn) {
    Picture::canvas* c = Document(20, 32);
    user_mask* m = Patterned(c, "Still");
    const Values before = Read(m, 20, 32);
    Rect area{0, 0, 20, 32};
    // The area is passed by reference and receives the rotated bounds; the fill value is 7.
    ASSERT_TRUE(Masks::rotate_channel(m, 0.0, area, 7));
    // Even sizes keep their place and size.
    EXPECT_EQ(area.top, 0);
    EXPECT_EQ(area.left, 0);
    EXPECT_EQ(area.bottom, 20);
    EXPECT_EQ(area.right, 32);
    // The stored result is one row and one column larger than the area reports, so 21 by 33 values
    // are read for an area of 20 by 32. Row 20 and column 32 hold only the fill.
    const Values after = Read(m, 21, 33);
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 33; ++x)
            ASSERT_EQ(after[size_t(y)][size_t(x)], y < 20 && x < 32 ? before[size_t(y)][size_t(x)] : 7)
                << y << "," << x;
}

TEST_F(ChannelTransformTest, HalfAndQuarterTurnsMoveValuesExactly) {
    Picture::canvas* c = Document(12, 18);
    const int H = 12, W = 18;
    const Values before = Pattern(H, W);
    // Both directions must end in the same values: the top left takes the old bottom right,
    // [11][17], and the extra row and column hold the fill 0.
    for (double angle : {kPi, -kPi}) {
        SCOPED_TRACE(angle);
        user_mask* m = Patterned(c, "Half");
        Rect area{0, 0, int16_t(H), int16_t(W)};
        ASSERT_TRUE(Masks::rotate_channel(m, angle, area, 0));
        const Values after = Read(m, H + 1, W + 1);
        for (int y = 0; y <= H; ++y)
            for (int x = 0; x <= W; ++x)
                ASSERT_EQ(after[size_t(y)][size_t(x)],
                          y < H && x < W ? before[size_t(H - 1 - y)][size_t(W - 1 - x)] : 0)
                    << y << "," << x;
    }
    // A quarter turn (without a half turn first) swaps the content's sizes
    // about its centre.
    user_mask* q = Patterned(c, "Quarter");
    Rect area{0, 0, int16_t(H), int16_t(W)};
    ASSERT_TRUE(Masks::rotate_channel(q, kPi / 2, area, 0));
    // The centre stays at row 6, column 9 while the sizes swap, so the top becomes 6 - 9 = -3 and
    // the left 9 - 6 = 3. The area is then 18 rows by 12 columns, and its top lies above the
    // canvas.
    EXPECT_EQ(area.top, H / 2 - W / 2);
    EXPECT_EQ(area.left, W / 2 - H / 2);
    EXPECT_EQ(area.bottom - area.top, W);
    EXPECT_EQ(area.right - area.left, H);
}

TEST_F(ChannelTransformTest, AnglesReduceToTheSameTurn) {
    Picture::canvas* c = Document(16, 24);
    struct Case {
        const char* what;
        double angle, same_as;
        bool half_turned_first; // the comparison channel is turned by hand first
    };
    // Whole turns drop out. An angle past a quarter equals a half turn plus a smaller turn the
    // other way: pi/2 + 0.1 = pi + (0.1 - pi/2), and likewise -pi/2 - 0.2 = -pi + (pi/2 - 0.2).
    const Case cases[] = {
        {"a whole turn more", 2 * kPi + 0.3, 0.3, false},
        {"a whole turn less", 0.3 - 2 * kPi, 0.3, false},
        {"past a quarter", kPi / 2 + 0.1, 0.1 - kPi / 2, true},
        {"past a quarter the other way", -kPi / 2 - 0.2, kPi / 2 - 0.2, true},
    };
    const Values pattern = Pattern(16, 24);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        user_mask* a = Patterned(c, "A");
        user_mask* b = Patterned(c, "B");
        if (k.half_turned_first)
            for (int y = 0; y < 16; ++y) {
                // A half turn by hand: row y takes row 15 - y read backwards, so [0][0] comes from
                // [15][23].
                std::vector<uint8_t> row(pattern[size_t(15 - y)].rbegin(), pattern[size_t(15 - y)].rend());
                ASSERT_EQ(b->database->pb_put_mask_packed(short(y), 0, 24, row.data()), RIP::PixelStatus::done);
            }
        Rect ra{0, 0, 16, 24}, rb{0, 0, 16, 24};
        ASSERT_TRUE(Masks::rotate_channel(a, k.angle, ra, 0));
        ASSERT_TRUE(Masks::rotate_channel(b, k.same_as, rb, 0));
        EXPECT_EQ(ra.top, rb.top);
        EXPECT_EQ(ra.left, rb.left);
        EXPECT_EQ(ra.bottom, rb.bottom);
        EXPECT_EQ(ra.right, rb.right);
        // One more each way than the area, to take in the extra fill row and column.
        const int rows = ra.bottom - ra.top + 1, columns = ra.right - ra.left + 1;
        EXPECT_TRUE(Read(a, rows, columns) == Read(b, rows, columns)) << "the same turn, value for value";
    }
}

TEST_F(ChannelTransformTest, AFailedTransformLeavesTheChannelAndIsReported) {
    Picture::canvas* c = Document(16, 20);
    user_mask* m = Patterned(c, "Kept");
    const Values before = Read(m, 16, 20);
    // Kept to compare addresses: after a failure the channel must still hold this very database,
    // not a copy with equal values.
    RIP::IPictureDatabase* database = m->database.get();
    orvella_test::RecordingAlertPresenter alerts;
    Zantiq::Orvella::Resources::AlertPresenterSlot::set(&alerts);
    // Refused at each of the rotation's three databases, and the flip's one.
    for (int refuse_at = 1; refuse_at <= 3; ++refuse_at) {
        SCOPED_TRACE(refuse_at);
        RefusingMaker maker(refuse_at);
        Rect area{0, 0, 16, 20};
        EXPECT_FALSE(Masks::rotate_channel(m, 0.4, area, 0, maker));
        // The count equals the refused request, so the rotation gives up at once and asks for no
        // further database.
        EXPECT_EQ(maker.calls(), refuse_at);
        EXPECT_EQ(area.bottom, 16);
        EXPECT_EQ(area.right, 20);
        EXPECT_EQ(m->database.get(), database);
        EXPECT_EQ(Read(m, 16, 20), before);
    }
    RefusingMaker none(1);
    EXPECT_FALSE(Masks::flip_channel(m, true, 20, 16, none));
    EXPECT_EQ(m->database.get(), database);
    EXPECT_EQ(Read(m, 16, 20), before);
    // Sizes past 16 bits are refused before anything is made.
    Rect huge{0, 0, 30000, 30000};
    // The limit of 1000 is never reached, so this maker only counts. Turned by 0.7, a square of
    // 30000 needs about 30000 * (0.765 + 0.644) = 42270 each way, more than a signed 16-bit
    // coordinate holds.
    RefusingMaker counting(1000);
    EXPECT_FALSE(Masks::rotate_channel(m, 0.7, huge, 0, counting));
    EXPECT_EQ(counting.calls(), 0);
    EXPECT_EQ(huge.bottom, 30000);

    // The whole canvas's channels: all or none, the failure shown.
    user_mask* second = Patterned(c, "Second");
    // A flip needs one database per channel, so the first channel's is made and the second's
    // refused. Both channels must still read as before, which means no channel may take its result
    // until all are ready.
    RefusingMaker late(2);
    // Emptied before each canvas call, so the count of 1 belongs to that call alone.
    alerts.shown.clear();
    EXPECT_FALSE(Masks::flip_picture_channels(c, false, late));
    EXPECT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(Read(m, 16, 20), before);
    EXPECT_EQ(Read(second, 16, 20), before);
    // At three databases per rotation, the first channel uses requests 1 to 3 and the fifth falls
    // in the middle of the second channel's.
    RefusingMaker late_rotation(5);
    alerts.shown.clear();
    EXPECT_FALSE(Masks::rotate_picture_channels(c, 0.3, late_rotation));
    EXPECT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(m->database.get(), database);
    EXPECT_EQ(Read(second, 16, 20), before);
    // With room, every channel follows.
    ASSERT_TRUE(Masks::flip_picture_channels(c, false));
    // Both channels were given the same pattern, so one saved table serves for both: the first row
    // now holds the old last row, and the reverse.
    EXPECT_EQ(Read(m, 16, 20)[0], before[15]);
    EXPECT_EQ(Read(second, 16, 20)[15], before[0]);
    // The slot was given the address of a local object; left set, it would point at a destroyed
    // presenter when later tests run.
    Zantiq::Orvella::Resources::AlertPresenterSlot::set(nullptr);
}

} // namespace
