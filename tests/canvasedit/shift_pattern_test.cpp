// The pattern shift: rotation of lines, both implementations against a plain
// wrap-around (and the brick layouts' seams), shifts that undo each other,
// layouts that do not move, the document step with its undo and token, the
// script line's range, and the navigation drag's one step per drag.
#include "../layerops/layer_script_fixture.h"

#include <random>
#include <vector>

#include "canvasedit/shift_pattern.h"
#include "picture/undo.h"
#include "script/builtin_vocabulary.h"
#include "tools/tool.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace canvasedit_test {
namespace {

namespace Edit = Zantiq::Orvella::CanvasEdit;
using layerops_test::LayerTokens;
using Image = std::vector<uint32_t>;

Image ReadPlane(Picture::picture* p) {
    Image out(size_t(p->width) * size_t(p->height));
    for (int y = 0; y < p->height; ++y)
        EXPECT_TRUE(tile_store::get_row(p->pixel_db.get(), y, 0, p->width, out.data() + size_t(y) * p->width));
    return out;
}

void WritePlane(Picture::picture* p, const Image& image) {
    for (int y = 0; y < p->height; ++y)
        ASSERT_TRUE(tile_store::put_row(p->pixel_db.get(), y, 0, p->width, image.data() + size_t(y) * p->width));
}

// Every pixel a different value: its position.
Image Numbered(int width, int height) {
    Image out(size_t(width) * size_t(height));
    for (size_t i = 0; i < out.size(); ++i) out[i] = uint32_t(i) | 0x01000000u;
    return out;
}

// The content moved right by dx and down by dy round the tile.
Image Wrapped(const Image& in, int width, int height, int dx, int dy) {
    Image out(in.size());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int sx = ((x - dx) % width + width) % width, sy = ((y - dy) % height + height) % height;
            out[size_t(y) * width + x] = in[size_t(sy) * width + sx];
        }
    return out;
}

class ShiftPatternTest : public LayerTokens {
protected:
    void SetUp() override {
        LayerTokens::SetUp();
        attach_script_handler("proc_shift_pattern", Edit::proc_shift_pattern);
    }
    Picture::canvas* Pattern(int height, int width, int type, int offset) {
        Picture::canvas* c = Shown(height, width);
        c->is_pattern = true;
        c->pattern_type = int16_t(type);
        c->pattern_shift = int16_t(offset);
        WritePlane(c, Numbered(width, height));
        return c;
    }
};

TEST(RotateLine, ContentMovesBySWithWrapAround) {
    const uint32_t line[5] = {0, 1, 2, 3, 4};
    struct Case {
        int s;
        uint32_t out[5];
    } cases[] = {{1, {4, 0, 1, 2, 3}}, {-1, {1, 2, 3, 4, 0}}, {5, {0, 1, 2, 3, 4}}, {-7, {2, 3, 4, 0, 1}}, {0, {0, 1, 2, 3, 4}}};
    for (const Case& c : cases) {
        uint32_t out[5];
        Edit::rotate_line(line, out, 5, c.s);
        EXPECT_TRUE(std::equal(out, out + 5, c.out)) << c.s;
    }
    EXPECT_EQ(Edit::shift_into_range(-5, 100), 95);
    EXPECT_EQ(Edit::shift_into_range(205, 100), 5);
    EXPECT_EQ(Edit::shift_into_range(-300, 100), 0);
}

TEST_F(ShiftPatternTest, RectangularTilesWrapBothWaysInEitherForm) {
    struct Case {
        int width, height, dx, dy;
    } cases[] = {{12, 9, 3, 0},  {12, 9, 0, 4},   {12, 9, -5, 7}, {12, 9, 12, 0}, {12, 9, 0, -9},
                 {12, 8, 5, 6},  {1, 7, 3, 2},    {7, 1, -2, 5},  {30, 20, 7, -11}};
    for (const Case& k : cases) {
        for (bool compat : {false, true}) {
            SCOPED_TRACE(::testing::Message() << k.width << "x" << k.height << " by " << k.dx << "," << k.dy
                                              << (compat ? " compat" : " fast"));
            Picture::canvas* c = Pattern(k.height, k.width, 1, 0);
            const Image before = ReadPlane(c);
            ASSERT_TRUE(compat ? Edit::shiftPatternCompat(c, Edit::kShiftPixelPlane, k.dx, k.dy)
                               : Edit::shift_pattern(c, Edit::kShiftPixelPlane, k.dx, k.dy));
            EXPECT_EQ(ReadPlane(c), Wrapped(before, k.width, k.height, k.dx, k.dy));
            // And back.
            ASSERT_TRUE(compat ? Edit::shiftPatternCompat(c, Edit::kShiftPixelPlane, -k.dx, -k.dy)
                               : Edit::shift_pattern(c, Edit::kShiftPixelPlane, -k.dx, -k.dy));
            EXPECT_EQ(ReadPlane(c), before);
        }
    }
}

TEST_F(ShiftPatternTest, LayoutsWithoutAnOffsetMoveOnlyAlongTheirAxis) {
    struct Case {
        int type, dx, dy;
    } cases[] = {{2, 3, 4, /*moves*/}, {3, 3, 4}, {0, 3, 4}, {7, 3, 4}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.type);
        Picture::canvas* c = Pattern(10, 12, k.type, 0);
        const Image before = ReadPlane(c);
        ASSERT_TRUE(Edit::shift_pattern(c, Edit::kShiftPixelPlane, k.dx, k.dy));
        const int dx = k.type == 2 ? k.dx : 0, dy = k.type == 3 ? k.dy : 0;
        EXPECT_EQ(ReadPlane(c), Wrapped(before, 12, 10, dx, dy));
    }
}

TEST_F(ShiftPatternTest, BrickRowsCarryTheirOffsetAcrossTheSeam) {
    // Rows offset horizontally by 4: a shift down by 3 moves every column
    // down, and the 3 rows that wrap from the bottom to the top move left by 4.
    Picture::canvas* c = Pattern(10, 12, 2, 4);
    const Image before = ReadPlane(c);
    ASSERT_TRUE(Edit::shift_pattern(c, Edit::kShiftPixelPlane, 0, 3));
    const Image after = ReadPlane(c);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 12; ++x) {
            const int sy = (y - 3 + 10) % 10;
            const int sx = y < 3 ? (x + 4) % 12 : x;
            ASSERT_EQ(after[size_t(y) * 12 + x], before[size_t(sy) * 12 + sx]) << x << "," << y;
        }
    // Columns offset vertically by 2: a shift right by 3 gives the columns
    // that wrapped to the left a vertical shift of -2.
    Picture::canvas* d = Pattern(10, 12, 3, 2);
    const Image start = ReadPlane(d);
    ASSERT_TRUE(Edit::shift_pattern(d, Edit::kShiftPixelPlane, 3, 0));
    const Image moved = ReadPlane(d);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 12; ++x) {
            const int sx = (x - 3 + 12) % 12;
            const int sy = x < 3 ? (y + 2) % 10 : y;
            ASSERT_EQ(moved[size_t(y) * 12 + x], start[size_t(sy) * 12 + sx]) << x << "," << y;
        }
    // Three right then three left restores it.
    ASSERT_TRUE(Edit::shift_pattern(d, Edit::kShiftPixelPlane, -3, 0));
    EXPECT_EQ(ReadPlane(d), start);
}

// Brick layouts shifted up or left, and diagonally: the lines that wrap
// round the tile's edge carry the offset, the other way for the other edge.
// In the rows' layout (2) a row that wraps from the top to the bottom moves
// right by the offset, one from the bottom to the top left; the columns'
// layout (3) likewise down and up.
TEST_F(ShiftPatternTest, BrickLinesWrappingEitherWayCarryTheirOffset) {
    constexpr int kWidth = 12, kHeight = 10;
    struct Case {
        int type, offset, dx, dy;
    } const cases[] = {
        {2, 4, 0, -3}, {2, 4, 0, -13}, {2, 4, 5, -3}, {2, 4, -5, 4}, {2, 3, -2, -9},
        {3, 2, -3, 0}, {3, 2, -3, 5},  {3, 2, 4, -2}, {3, 5, -11, -1},
    };
    auto mod = [](int v, int n) { return (v % n + n) % n; };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "layout " << k.type << ", offset " << k.offset << ", by " << k.dx << ","
                                        << k.dy);
        Picture::canvas* c = Pattern(kHeight, kWidth, k.type, k.offset);
        const Image before = ReadPlane(c);
        ASSERT_TRUE(Edit::shift_pattern(c, Edit::kShiftPixelPlane, k.dx, k.dy));
        const Image after = ReadPlane(c);
        const int dx = k.dx % kWidth, dy = k.dy % kHeight;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                int sx = mod(x - dx, kWidth), sy = mod(y - dy, kHeight);
                if (k.type == 2 && (sy + dy < 0 || sy + dy >= kHeight))
                    sx = mod(sx + (dy > 0 ? k.offset : -k.offset), kWidth);
                if (k.type == 3 && (sx + dx < 0 || sx + dx >= kWidth))
                    sy = mod(sy + (dx > 0 ? k.offset : -k.offset), kHeight);
                ASSERT_EQ(after[size_t(y) * kWidth + x], before[size_t(sy) * kWidth + sx]) << x << "," << y;
            }
        // The shift the other way brings it back.
        ASSERT_TRUE(Edit::shift_pattern(c, Edit::kShiftPixelPlane, -k.dx, -k.dy));
        EXPECT_EQ(ReadPlane(c), before);
    }
}

TEST_F(ShiftPatternTest, TheScriptLineShiftsInOneStepAndRecordsTheAmountBroughtInRange) {
    Picture::canvas* c = Pattern(20, 100, 1, 0);
    const Image before = ReadPlane(c);
    const int steps = countqueue(&c->undo_queue);
    std::string recorded;
    ASSERT_TRUE(Play("shift_pattern dx -5 dy 0\n", &recorded));
    EXPECT_EQ(recorded, "shift_pattern dx 95 dy 0\n");
    EXPECT_EQ(ReadPlane(c), Wrapped(before, 100, 20, -5, 0)) << "moved left by 5";
    EXPECT_EQ(countqueue(&c->undo_queue), steps + 1);
    EXPECT_TRUE(c->changes);
    Picture::undo(false);
    EXPECT_EQ(ReadPlane(c), before);

    // Numbers are held to the line's range; broken lines are refused.
    bool ok = false;
    const std::string text = orvella_test::session_to_text(orvella_test::session_from_text(
        "is_orvella_3\nscript_version_number version 15\nshift_pattern dx -32768 dy 32767\n"
        "shift_pattern dx 1\nshift_pattern dx 1 dy 2 dz 3\n",
        &ok));
    EXPECT_NE(text.find("shift_pattern dx -32767 dy 32767\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("shift_pattern dx 1 dy 2"), std::string::npos) << text;
}

TEST_F(ShiftPatternTest, TheNavigationDragIsOneStepWithOneTokenOfItsTotal) {
    Picture::canvas* c = Pattern(16, 24, 1, 0);
    const Image before = ReadPlane(c);
    Edit::attach_shift_pattern();
    Zantiq::Orvella::Tools::IReplacementServices& services = Zantiq::Orvella::Tools::ReplacementServices::get();
    const int steps = countqueue(&c->undo_queue);
    std::string recorded;
    {
        orvella_test::RecordingChannel channel;
        services.PatternShiftBegin(c);
        services.PatternShiftBy(c, 2, 1);
        EXPECT_EQ(ReadPlane(c), Wrapped(before, 24, 16, 2, 1)) << "live on each step";
        services.PatternShiftBy(c, -7, 3);
        services.PatternShiftEnd(c, -5, 4);
        recorded = channel.text();
    }
    EXPECT_EQ(recorded, "shift_pattern dx 19 dy 4\n");
    EXPECT_EQ(ReadPlane(c), Wrapped(before, 24, 16, -5, 4));
    EXPECT_EQ(countqueue(&c->undo_queue), steps + 1);
    Picture::undo(false);
    EXPECT_EQ(ReadPlane(c), before);

    // Drags along one axis only: a step and a token of their own, the other
    // amount 0.
    struct Drag {
        const char* what;
        std::vector<std::pair<int, int>> moves;
        int dx, dy;
        const char* token;
    } const drags[] = {
        {"across", {{4, 0}, {3, 0}}, 7, 0, "shift_pattern dx 7 dy 0\n"},
        {"up", {{0, -2}, {0, -3}}, 0, -5, "shift_pattern dx 0 dy 11\n"},
        {"down past the tile's height", {{0, 9}, {0, 9}}, 0, 18, "shift_pattern dx 0 dy 2\n"},
    };
    for (const Drag& d : drags) {
        SCOPED_TRACE(d.what);
        orvella_test::RecordingChannel channel;
        services.PatternShiftBegin(c);
        for (auto [dx, dy] : d.moves) services.PatternShiftBy(c, dx, dy);
        services.PatternShiftEnd(c, d.dx, d.dy);
        EXPECT_EQ(channel.text(), d.token);
        EXPECT_EQ(ReadPlane(c), Wrapped(before, 24, 16, d.dx, d.dy));
        EXPECT_EQ(countqueue(&c->undo_queue), steps + 1);
        Picture::undo(false);
        EXPECT_EQ(ReadPlane(c), before);
    }

    // A drag that comes back to where it started leaves no step and no token.
    {
        orvella_test::RecordingChannel channel;
        services.PatternShiftBegin(c);
        services.PatternShiftBy(c, 3, 0);
        services.PatternShiftBy(c, -3, 0);
        services.PatternShiftEnd(c, 0, 0);
        EXPECT_EQ(channel.text(), "");
    }
    EXPECT_EQ(countqueue(&c->undo_queue), steps);
    // A document that is no pattern is not shifted.
    c->is_pattern = false;
    services.PatternShiftBegin(c);
    services.PatternShiftBy(c, 3, 0);
    services.PatternShiftEnd(c, 3, 0);
    EXPECT_EQ(ReadPlane(c), before);
    Zantiq::Orvella::Tools::ReplacementServices::set(nullptr);
}

} // namespace
} // namespace canvasedit_test
