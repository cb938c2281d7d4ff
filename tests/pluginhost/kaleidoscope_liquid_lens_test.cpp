// The kaleidoscope and liquid lens layers: the fold of the picture beneath
// and the side dialog; the liquid lens's settings block, its displacement
// field (balls, sampling) and its rendering, over pictures held in memory.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "plugins/builtin/kaleidoscope_fold.h"
#include "plugins/builtin/liquid_lens_field.h"
#include "plugins/builtin/liquid_lens_settings.h"
#include "plugins/builtin/liquid_lens_stroke.h"
#include "document/guide_options_dialog.h"
#include "plugins/host/side_dialog_suite.h"
#include "plugins/host/suite_table.h"
#include "support/data_source_lookup.h"

namespace kaleidoscope_liquid_lens_test {

// ---------------------------------------------------------------- kaleidoscope

// A picture beneath whose every pixel names its place, with a mask byte.
std::vector<uint32_t> NamedPixels(int w, int h) {
    std::vector<uint32_t> p(size_t(w) * size_t(h));
    for (int v = 0; v < h; ++v)
        for (int c = 0; c < w; ++c) p[size_t(v) * size_t(w) + size_t(c)] = 0xAB000000u | uint32_t(v) << 8 | uint32_t(c);
    return p;
}

TEST(KaleidoscopeFold, EachRowReadsItsRunAndColumnWithinTheLeftHalf) {
    struct Case {
        int row, width;
        int first, along, down;
    } cases[] = {
        {0, 5, 0, 2, 0}, {1, 5, 1, 1, 1}, {2, 5, 2, 0, 2}, {0, 100, 0, 50, 0}, {50, 100, 50, 0, 50},
        // Taller than twice the width: the column read stops at the half.
        {9, 8, 9, 0, 4}, {0, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const KaleidoRowReads r = kaleido_row_reads(c.row, c.width);
        EXPECT_EQ(r.along_first, c.first) << c.row << " of " << c.width;
        EXPECT_EQ(r.along_count, c.along) << c.row << " of " << c.width;
        EXPECT_EQ(r.down_count, c.down) << c.row << " of " << c.width;
    }
}

TEST(KaleidoscopeFold, FoldsTheTopLeftTriangleIntoEveryRowAndColumn) {
    // Squares odd and even, one pixel, and layers taller and wider than square
    // (with parts beneath outside the picture there).
    const struct {
        int w, h, beneath_w, beneath_h;
    } sizes[] = {{5, 5, 5, 5}, {4, 4, 4, 4}, {8, 8, 8, 8}, {1, 1, 1, 1}, {6, 20, 6, 20}, {20, 6, 20, 6}, {7, 7, 3, 3}};
    for (const auto& s : sizes) {
        const std::vector<uint32_t> beneath = NamedPixels(s.beneath_w, s.beneath_h);
        std::vector<uint32_t> out(size_t(s.w) * size_t(s.h), 0x12345678u);
        kaleido_fold_picture(beneath.data(), s.beneath_w, s.beneath_h, s.beneath_w, s.w, s.h, out.data(), s.w);
        const int half = s.w / 2;
        for (int r = 0; r < s.h; ++r) {
            const int j = r <= s.h / 2 ? r : s.h - r;
            for (int c = 0; c < s.w; ++c) {
                int x = c < half ? c : s.w - 1 - c;
                if ((s.w & 1) != 0 && c == half) x = half - 1;
                uint32_t want = 0;
                if (x >= 0) {
                    const int v = std::min(x, j), col = std::max(x, j);
                    want = v < s.beneath_h && col < s.beneath_w ? beneath[size_t(v) * size_t(s.beneath_w) + size_t(col)]
                                                                : 0xFFFFFFFFu;
                }
                ASSERT_EQ(out[size_t(r) * size_t(s.w) + size_t(c)], want & 0x00FFFFFFu)
                    << s.w << "x" << s.h << " at row " << r << " column " << c;
            }
        }
    }
}

TEST(KaleidoscopeFold, AFiveByFiveLayerRepeatsItsRowsAndColumnsAsMirrored) {
    const std::vector<uint32_t> beneath = NamedPixels(5, 5);
    std::vector<uint32_t> out(25);
    kaleido_fold_picture(beneath.data(), 5, 5, 5, 5, 5, out.data(), 5);
    auto at = [&](int r, int c) { return out[size_t(r) * 5 + size_t(c)]; };
    for (int c = 0; c < 5; ++c) {
        EXPECT_EQ(at(4, c), at(1, c));
        EXPECT_EQ(at(3, c), at(2, c));
    }
    for (int r = 0; r < 5; ++r) {
        EXPECT_EQ(at(r, 2), at(r, 1));
        EXPECT_EQ(at(r, 4), at(r, 0));
        EXPECT_EQ(at(r, 3), at(r, 1));
    }
}

// ---------------------------------------------------------------- side dialog

namespace Doc = Zantiq::Orvella::Document;
namespace Host = Zantiq::Orvella::Plugins::Host;

// A dialog framework whose user types the given sides, one after another,
// and then answers `answer`; what the dialog showed after each is kept.
class TypingDialogs : public Doc::IDocumentDialogs {
public:
    int runModal(const std::string& layout) override {
        layouts.push_back(layout);
        auto* size = orvella_test::registered_source<float>("kaleidoscope-plugins-size");
        auto* label = orvella_test::registered_source<std::wstring>("kaleidoscope-plugins-label");
        if (size == nullptr || label == nullptr) return -1;
        opened_at = size->getValue();
        for (float side : typed) {
            size->setValue(side, nullptr);
            shown.push_back(size->getValue());
            labels.push_back(label->getValue());
        }
        return answer;
    }
    std::vector<float> typed;
    int answer = 1;
    float opened_at = 0;
    std::vector<float> shown;
    std::vector<std::wstring> labels;
    std::vector<std::string> layouts;
};

std::vector<float> gAccepted;
void Accepted(float side) { gAccepted.push_back(side); }

class SideDialog : public ::testing::Test {
protected:
    void SetUp() override {
        Doc::DocumentDialogs::set(&dialogs);
        gAccepted.clear();
        const void* table = nullptr;
        ASSERT_EQ(Host::xqzAcquireSuite(kXqzSideDialogSuite, kXqzSideDialogSuiteVersion, &table), kXqzNoError);
        suite = static_cast<const XqzSideDialogSuite*>(table);
    }
    void TearDown() override { Doc::DocumentDialogs::set(nullptr); }
    XqzSideDialog Request(float side, float largest) {
        XqzSideDialog r{};
        r.side = side;
        r.smallest = 8;
        r.largest = largest;
        r.accepted = Accepted;
        return r;
    }
    TypingDialogs dialogs;
    const XqzSideDialogSuite* suite = nullptr;
};

TEST_F(SideDialog, ASideOutsideEightToTheSmallerSideGoesBackToTheLastOneTaken) {
    // A document of 60 by 80: the dialog opens at 60 and refuses 61.
    dialogs.typed = {61, 7.9f, 8, 150.7f, 59.5f};
    XqzSideDialog r = Request(60, 60);
    ASSERT_EQ(suite->RunSideDialog(&r), kXqzNoError);
    EXPECT_EQ(dialogs.layouts, std::vector<std::string>{Host::kSideDialogLayout});
    EXPECT_EQ(dialogs.opened_at, 60);
    EXPECT_EQ(dialogs.shown, (std::vector<float>{60, 60, 8, 8, 59.5f}));
    EXPECT_EQ(gAccepted, (std::vector<float>{8, 59.5f}));
    EXPECT_EQ(r.side, 59.5f);
    // The label counts whole pixels.
    EXPECT_NE(dialogs.labels[2].find(L"8"), std::wstring::npos);
    EXPECT_EQ(dialogs.labels[4].find(L"59.5"), std::wstring::npos);
    EXPECT_NE(dialogs.labels[4].find(L"59"), std::wstring::npos);
    EXPECT_EQ(Host::side_label(150.7f).find(L"151"), std::wstring::npos);
    EXPECT_NE(Host::side_label(150.7f).find(L"150"), std::wstring::npos);
}

TEST_F(SideDialog, CancelAnswersStopButEditsTakenMeanwhileWereReported) {
    dialogs.typed = {120};
    dialogs.answer = 0;
    XqzSideDialog r = Request(100, 300);
    EXPECT_EQ(suite->RunSideDialog(&r), kXqzUserCancelled);
    EXPECT_EQ(gAccepted, std::vector<float>{120});
    // Nobody to ask: no dialog, the side as it came.
    Doc::DocumentDialogs::set(nullptr);
    r = Request(100, 300);
    EXPECT_EQ(suite->RunSideDialog(&r), kXqzNotImplemented);
    EXPECT_EQ(r.side, 100);
    XqzSideDialog backwards = Request(100, 4);
    EXPECT_EQ(suite->RunSideDialog(&backwards), kXqzBadParameter);
    EXPECT_EQ(suite->RunSideDialog(nullptr), kXqzBadParameter);
}

// ---------------------------------------------------------------- liquid lens settings

std::vector<uint8_t> Packed(const LiquidSettings& s) {
    std::vector<uint8_t> block(kLiquidSettingsSize);
    liquid_pack_settings(&s, block.data());
    return block;
}

TEST(LiquidLensSettings, TheInitialBlockIsBigEndianAndReadsBackByteForByte) {
    const std::vector<uint8_t> want = {0x01, 0, 0, 0, 0, 0x01, 0, 0, 0, 0x01, 0, 0,
                                       0, 0x0A, 0, 0, 0, 0, 0xCE, 0xD9, 0, 0x64, 0, 0x64};
    const LiquidSettings initial = liquid_initial_settings();
    EXPECT_EQ(Packed(initial), want);
    LiquidSettings read{};
    ASSERT_EQ(liquid_read_settings(want.data(), want.size(), &read), kXqzNoError);
    EXPECT_EQ(Packed(read), want);
    // Negative fields keep their sign through the block.
    LiquidSettings s = initial;
    s.global_scale = -0x8000;
    s.dialog_x = -300;
    s.tool = 7;
    ASSERT_EQ(liquid_read_settings(Packed(s).data(), kLiquidSettingsSize, &read), kXqzNoError);
    EXPECT_EQ(read.global_scale, -0x8000);
    EXPECT_EQ(read.dialog_x, -300);
    EXPECT_EQ(read.tool, 7);
    // Bytes no field covers are not the reader's business.
    std::vector<uint8_t> odd = want;
    odd[1] = 0x5A;
    odd[3] = 0x01;
    EXPECT_EQ(liquid_read_settings(odd.data(), odd.size(), &read), kXqzNoError);
}

TEST(LiquidLensSettings, ABlockOfAnotherSizeOrWithAFieldOutOfRangeIsRefusedUntouched) {
    const std::vector<uint8_t> good = Packed(liquid_initial_settings());
    struct Case {
        const char* what;
        int offset;
        std::vector<uint8_t> bytes;
        bool accepted;
    } cases[] = {
        {"tool 8", 0, {0x08}, false},
        {"tool -1", 0, {0xFF}, false},
        {"tool 0", 0, {0x00}, true},
        {"amount 16", 4, {0x00, 0x10, 0x00, 0x00}, true},
        {"amount above 16", 4, {0x00, 0x10, 0x00, 0x01}, false},
        {"amount -16", 4, {0xFF, 0xF0, 0x00, 0x00}, true},
        {"amount below -16", 4, {0xFF, 0xEF, 0xFF, 0xFF}, false},
        {"smoothness negative", 8, {0xFF, 0xFF, 0xFF, 0xFF}, false},
        {"smoothness 4", 8, {0x00, 0x04, 0x00, 0x00}, true},
        {"size 1000", 12, {0x03, 0xE8, 0x00, 0x00}, true},
        {"size above 1000", 12, {0x03, 0xE8, 0x00, 0x01}, false},
        {"size of the top bit", 12, {0x80, 0x00, 0x00, 0x00}, false},
        {"spacing above 4", 16, {0x00, 0x04, 0x00, 0x01}, false},
        {"dialog anywhere", 20, {0x80, 0x00, 0x7F, 0xFF}, true},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> block = good;
        std::memcpy(block.data() + c.offset, c.bytes.data(), c.bytes.size());
        LiquidSettings out = liquid_initial_settings();
        out.tool = 99;
        const int32_t result = liquid_read_settings(block.data(), block.size(), &out);
        EXPECT_EQ(result == kXqzNoError, c.accepted) << c.what;
        if (!c.accepted) EXPECT_EQ(out.tool, 99) << c.what;
    }
    for (size_t size : {size_t(0), size_t(23), size_t(25), size_t(48)}) {
        std::vector<uint8_t> block(size < 24 ? 24 : size);
        std::memcpy(block.data(), good.data(), 24);
        EXPECT_EQ(liquid_read_settings(block.data(), size, nullptr), kXqzCannot) << size;
    }
    EXPECT_EQ(liquid_read_settings(nullptr, 24, nullptr), kXqzCannot);
}

TEST(LiquidLensSettings, TheWorkAreaHoldsOneBallOfTheBrushAtFullPressure) {
    EXPECT_EQ(liquid_work_area_bytes(10 << 16, 1 << 16), 41 * 41 * 8);
    EXPECT_EQ(liquid_work_area_bytes(1000 << 16, 4 << 16), int64_t(10001) * 10001 * 8);
    EXPECT_EQ(liquid_work_area_bytes(0, 0), 1 * 1 * 8);
}

// ---------------------------------------------------------------- liquid lens field

float AsFloat(uint32_t w) {
    float f;
    std::memcpy(&f, &w, sizeof f);
    return f;
}
uint32_t AsWord(float f) {
    uint32_t w;
    std::memcpy(&w, &f, sizeof w);
    return w;
}

// A lens layer held in memory over a picture beneath whose blue channel is 4
// times the column and green 4 times the row, so a pixel tells the place it
// was sampled from.
struct MemoryLens {
    int rows, columns;
    std::vector<uint32_t> dx, dy, pixels, beneath, rows3;
    LiquidMemoryPicture base{}, result{}, under{};
    LiquidLensBinding b{};

    MemoryLens(int r, int c, int16_t top = 0, int16_t left = 0, int beneath_rows = 60, int beneath_columns = 60)
        : rows(r), columns(c), dx(size_t(r) * size_t(c)), dy(dx.size()), pixels(dx.size(), 0x11111111u),
          beneath(size_t(beneath_rows) * size_t(beneath_columns)), rows3(3 * size_t(c)) {
        for (int v = 0; v < beneath_rows; ++v)
            for (int h = 0; h < beneath_columns; ++h)
                beneath[size_t(v) * size_t(beneath_columns) + size_t(h)] =
                    0xCC000000u | uint32_t(4 * v) << 8 | uint32_t(4 * h);
        base.planes[kLiquidDxPlane] = dx.data();
        base.planes[kLiquidDyPlane] = dy.data();
        base.rows = result.rows = int16_t(r);
        base.columns = result.columns = int16_t(c);
        result.planes[0] = pixels.data();
        under.planes[0] = beneath.data();
        under.rows = int16_t(beneath_rows);
        under.columns = int16_t(beneath_columns);
        liquid_bind_memory(&b, &base, &result, &under, top, left, rows3.data());
    }
    float fx(int v, int h) const { return AsFloat(dx[size_t(v) * size_t(columns) + size_t(h)]); }
    float fy(int v, int h) const { return AsFloat(dy[size_t(v) * size_t(columns) + size_t(h)]); }
    void set(int v, int h, float x, float y) {
        dx[size_t(v) * size_t(columns) + size_t(h)] = AsWord(x);
        dy[size_t(v) * size_t(columns) + size_t(h)] = AsWord(y);
    }
    uint32_t pixel(int v, int h) const { return pixels[size_t(v) * size_t(columns) + size_t(h)]; }
    int32_t render() {
        const XqzRect all{0, 0, int16_t(rows), int16_t(columns)};
        return liquid_render_rect(&b, &all);
    }
    int32_t add(LiquidMetaball ball, float amount) {
        liquid_calc_dependents(&ball);
        std::vector<uint32_t> work(size_t(2 * rows * columns));
        return liquid_add_ball(&b, &ball, amount, work.data(), work.size());
    }
};

// The beneath pixel at (column, row), opaque.
uint32_t Beneath(int h, int v) { return uint32_t(4 * v) << 8 | uint32_t(4 * h); }

LiquidMetaball Ball(uint8_t kind, float cx, float cy, float radius, float smoothness, float vx = 0, float vy = 0,
                    uint8_t invert = 0) {
    LiquidMetaball ball{};
    ball.ball_kind = kind;
    ball.center_x = cx;
    ball.center_y = cy;
    ball.radius = radius;
    ball.smoothness = smoothness;
    ball.vector_x = vx;
    ball.vector_y = vy;
    ball.invert = invert;
    return ball;
}

TEST(LiquidLensField, TheDerivedGeometryFollowsRadiusSmoothnessAndCentre) {
    LiquidMetaball ball = Ball(1, 20.4f, 10.6f, 10, 0.5f);
    liquid_calc_dependents(&ball);
    EXPECT_FLOAT_EQ(ball.inner_radius, 5);
    EXPECT_FLOAT_EQ(ball.outer_radius, 15);
    EXPECT_FLOAT_EQ(ball.outer_radius_sq, 225);
    EXPECT_FLOAT_EQ(ball.falloff_scale, 0.1f);
    EXPECT_FLOAT_EQ(ball.bounds_left, 20.4f - 15);
    EXPECT_EQ(ball.outer_box.left, 5);
    EXPECT_EQ(ball.outer_box.right, 36);
    EXPECT_EQ(ball.outer_box.top, -5);
    EXPECT_EQ(ball.outer_box.bottom, 26);
    EXPECT_EQ(ball.radius_rect.top, 0);
    EXPECT_EQ(ball.radius_rect.right, 31);
    EXPECT_EQ(ball.center_box.left, 18);
    EXPECT_EQ(ball.center_box.bottom, 14);
    // A smoothness above 1 keeps the inner radius at 0.
    LiquidMetaball wide = Ball(2, 0, 0, 10, 1.5f);
    liquid_calc_dependents(&wide);
    EXPECT_FLOAT_EQ(wide.inner_radius, 0);
    EXPECT_FLOAT_EQ(wide.outer_radius, 25);
}

TEST(LiquidLensField, ANewLayerRendersTransparentAndAVectorShowsTheDisplacedComposite) {
    MemoryLens lens(30, 30, 5, 7);
    ASSERT_EQ(liquid_clear_field(&lens.b), kXqzNoError);
    for (uint32_t p : lens.pixels) ASSERT_EQ(p, kLiquidClearPixel);
    lens.set(3, 4, 0.0001f, 0);
    lens.set(3, 5, 2, 1);
    lens.set(3, 6, std::numeric_limits<float>::quiet_NaN(), 0);
    lens.set(3, 7, 1e30f, -1e30f);
    ASSERT_EQ(lens.render(), kXqzNoError);
    EXPECT_EQ(lens.pixel(3, 3), kLiquidClearPixel);
    // The layer's place moves every sample: column 4 + 7, row 3 + 5.
    EXPECT_EQ(lens.pixel(3, 4), Beneath(11, 8));
    EXPECT_EQ(lens.pixel(3, 5), Beneath(5 + 7 + 2, 3 + 5 + 1));
    // Not a number is no zero vector: the pixel shows what lies right under it.
    EXPECT_EQ(lens.pixel(3, 6), Beneath(13, 8));
    // A vector far off samples the picture's edge.
    EXPECT_EQ(lens.pixel(3, 7), Beneath(59, 0));
}

TEST(LiquidLensField, SamplingInterpolatesAndHoldsPointsToTheLayer) {
    MemoryLens lens(10, 12);
    for (int v = 0; v < 10; ++v)
        for (int h = 0; h < 12; ++h) lens.set(v, h, float(h), float(10 * v));
    const struct {
        float x, y, dx, dy;
    } cases[] = {
        {2.25f, 3.5f, 2.25f, 35}, {11, 9, 11, 90}, {-3, -1, 0, 0}, {40, 40, 11, 90}, {10.5f, 0, 10.5f, 0},
    };
    for (const auto& c : cases) {
        float dx = -1, dy = -1;
        ASSERT_EQ(liquid_field_value(&lens.b, c.x, c.y, &dx, &dy), kXqzNoError);
        EXPECT_FLOAT_EQ(dx, c.dx) << c.x << "," << c.y;
        EXPECT_FLOAT_EQ(dy, c.dy) << c.x << "," << c.y;
    }
    // A layer of one column or one row reads what it has.
    MemoryLens thin(1, 1);
    thin.set(0, 0, 3, 4);
    float dx = 0, dy = 0;
    ASSERT_EQ(liquid_field_value(&thin.b, 0.5f, std::numeric_limits<float>::quiet_NaN(), &dx, &dy), kXqzNoError);
    EXPECT_FLOAT_EQ(dx, 3);
    EXPECT_FLOAT_EQ(dy, 4);
}

// One channel's step from `from` towards `to` by f / 32768, rounded down,
// so that a falling step rounds away from `from`.
int32_t Step(int32_t from, int32_t to, int32_t f) { return from + int32_t(std::floor((to - from) * f / 32768.0)); }

TEST(LiquidLensField, ASampleMixesEachChannelDownThenAcrossRoundingDown) {
    // Corners top-left, top-right, bottom-left, bottom-right: falls and
    // rises of whole channels, and words of noise.
    std::vector<std::vector<uint32_t>> corners = {
        {0xFF00FF00u, 0x00FF00FFu, 0x00FF00FFu, 0xFF00FF00u},
        {0xFFFFFFFFu, 0x00000000u, 0x01020304u, 0xFEFDFCFBu},
        {0x00000000u, 0x00000000u, 0xFFFFFFFFu, 0xFFFFFFFFu},
    };
    uint32_t seed = 99;
    for (int i = 0; i < 20; ++i) {
        std::vector<uint32_t> four(4);
        for (uint32_t& w : four) w = seed = seed * 1664525u + 1013904223u;
        corners.push_back(four);
    }
    const int32_t fractions[] = {0, 1, 2, 257, 16384, 21845, 32766, 32767};
    for (const std::vector<uint32_t>& c : corners) {
        std::vector<uint32_t> words = c;
        LiquidMemoryPicture picture{};
        picture.planes[0] = words.data();
        picture.rows = picture.columns = 2;
        for (int32_t fx : fractions)
            for (int32_t fy : fractions) {
                uint32_t expected = 0;
                for (int shift = 0; shift < 32; shift += 8) {
                    auto at = [&](int i) { return int32_t((c[size_t(i)] >> shift) & 0xFF); };
                    const int32_t left = Step(at(0), at(2), fy), right = Step(at(1), at(3), fy);
                    expected |= uint32_t(Step(left, right, fx)) << shift;
                }
                // The position of the first pixel's centre and the fractions on.
                uint32_t sampled = 0;
                ASSERT_EQ(liquid_memory_sample(&picture, &sampled, 32768 + 2 * fx, 32768 + 2 * fy), kXqzNoError);
                ASSERT_EQ(sampled, expected) << std::hex << c[0] << " " << c[1] << " " << c[2] << " " << c[3]
                                             << std::dec << " at " << fx << ", " << fy;
            }
    }
}

TEST(LiquidLensField, APushMovesTheInnerDiscByTheVectorFallingOffToTheOuterRadius) {
    MemoryLens lens(40, 40);
    ASSERT_EQ(lens.add(Ball(1, 20, 20, 10, 0.5f, 4, 0), 1), kXqzNoError);
    EXPECT_FLOAT_EQ(lens.fx(20, 20), 4);
    EXPECT_FLOAT_EQ(lens.fx(23, 22), 4);
    EXPECT_FLOAT_EQ(lens.fy(20, 20), 0);
    // Ten pixels out, halfway through the soft edge.
    EXPECT_FLOAT_EQ(lens.fx(20, 30), 2);
    EXPECT_FLOAT_EQ(lens.fx(20, 35), 0);
    EXPECT_FLOAT_EQ(lens.fx(20, 36), 0);
    ASSERT_EQ(lens.render(), kXqzNoError);
    EXPECT_EQ(lens.pixel(20, 20), Beneath(24, 20));
    EXPECT_EQ(lens.pixel(20, 36), kLiquidClearPixel);
    // Inverted, the push goes the other way.
    MemoryLens back(40, 40);
    ASSERT_EQ(back.add(Ball(1, 20, 20, 10, 0.5f, 4, 0, 1), 1), kXqzNoError);
    EXPECT_FLOAT_EQ(back.fx(20, 20), -4);
    // A second push adds to the first where the field is even.
    ASSERT_EQ(lens.add(Ball(1, 20, 20, 10, 0.5f, 4, 0), 1), kXqzNoError);
    EXPECT_FLOAT_EQ(lens.fx(20, 20), 8);
}

TEST(LiquidLensField, EachKindChangesTheFieldAsItsRuleSays) {
    struct Case {
        const char* what;
        LiquidMetaball ball;
        float amount;
        float start_dx, start_dy; // the field everywhere before the ball
        int v, h;                 // the pixel looked at
        float want_dx, want_dy;
    } cases[] = {
        {"restore halves", Ball(2, 20, 20, 10, 0.5f), 1, 2, -2, 20, 20, 1, -1},
        {"inverted restore multiplies by 1.5", Ball(2, 20, 20, 10, 0.5f, 0, 0, 1), 1, 2, -2, 20, 20, 3, -3},
        {"bulge of 0", Ball(5, 20, 20, 20, 0.25f), 0, 0, 0, 20, 30, 0, 0},
        {"pinch of 0", Ball(6, 20, 20, 20, 0.25f), 0, 0, 0, 20, 30, 0, 0},
        {"bulge of 0.5 shows half the distance", Ball(5, 20, 20, 20, 0.25f), 0.5f, 0, 0, 20, 30, -5, 0},
        {"pinch of 0.5 shows one and a half", Ball(6, 20, 20, 20, 0.25f), 0.5f, 0, 0, 20, 26, 3, 0},
        {"twirl clockwise", Ball(3, 20, 20, 20, 0.25f), 0.1f, 0, 0, 20, 30, 0, -1},
        {"twirl counter-clockwise", Ball(4, 20, 20, 20, 0.25f), 0.1f, 0, 0, 20, 30, 0, 1},
        {"twirl above the centre", Ball(3, 20, 20, 20, 0.25f), 0.1f, 0, 0, 10, 20, -1, 0},
        {"inverted twirl turns back", Ball(3, 20, 20, 20, 0.25f, 0, 0, 1), 0.1f, 0, 0, 20, 30, 0, 1},
        {"an unknown kind", Ball(7, 20, 20, 10, 0.5f), 1, 2, 2, 20, 20, 2, 2},
    };
    for (const Case& c : cases) {
        MemoryLens lens(40, 40);
        for (int v = 0; v < 40; ++v)
            for (int h = 0; h < 40; ++h) lens.set(v, h, c.start_dx, c.start_dy);
        ASSERT_EQ(lens.add(c.ball, c.amount), kXqzNoError) << c.what;
        EXPECT_NEAR(lens.fx(c.v, c.h), c.want_dx, 1e-5) << c.what;
        EXPECT_NEAR(lens.fy(c.v, c.h), c.want_dy, 1e-5) << c.what;
    }
}

// With room for it a ball reads the field around it once; the field it
// leaves is the same, bit for bit, as sampled read by read, for every kind,
// in the middle and over an edge, and with a reach held to twice the outer
// radius (amount 16).
TEST(LiquidLensField, ReadingTheFieldAroundABallOnceGivesTheSameField) {
    const struct {
        LiquidMetaball ball;
        float amount;
    } cases[] = {
        {Ball(1, 30, 30, 8, 1.0f, 5, -3), 1}, {Ball(1, 2, 57, 8, 0.5f, -6, 4, 1), 1},
        {Ball(2, 30, 30, 8, 1.0f), 1},        {Ball(3, 30, 30, 8, 1.0f), 0.3f},
        {Ball(4, 58, 1, 8, 1.0f), 0.3f},      {Ball(5, 30, 30, 8, 0.5f), 0.5f},
        {Ball(6, 30, 30, 8, 0.5f), 16.0f},    {Ball(3, 1, 1, 12, 2.0f), -4.0f},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        MemoryLens by_read(60, 60), held(60, 60);
        uint32_t seed = 99;
        for (int v = 0; v < 60; ++v)
            for (int h = 0; h < 60; ++h) {
                seed = seed * 1664525u + 1013904223u;
                const float x = float(int(seed >> 20) - 2048) / 512.0f, y = float(int(seed >> 8 & 0xFFF) - 2048) / 512.0f;
                by_read.set(v, h, x, y);
                held.set(v, h, x, y);
            }
        LiquidMetaball ball = cases[i].ball;
        liquid_calc_dependents(&ball);
        XqzRect box{};
        ASSERT_TRUE(liquid_ball_box(&by_read.b, &ball, &box));
        const size_t plane = size_t(box.right - box.left) * size_t(box.bottom - box.top);
        const size_t words = liquid_ball_work_words(&held.b, &ball, cases[i].amount);
        ASSERT_GT(words, 2 * plane) << i;
        std::vector<uint32_t> small(2 * plane), large(words);
        ASSERT_EQ(liquid_add_ball(&by_read.b, &ball, cases[i].amount, small.data(), small.size()), kXqzNoError);
        ASSERT_EQ(liquid_add_ball(&held.b, &ball, cases[i].amount, large.data(), large.size()), kXqzNoError);
        EXPECT_EQ(by_read.dx, held.dx) << i;
        EXPECT_EQ(by_read.dy, held.dy) << i;
    }
}

TEST(LiquidLensField, ABallChangesNothingOutsideTheLayerOrWithoutWorkRoom) {
    MemoryLens lens(20, 20);
    lens.set(5, 5, 1, 1);
    const std::vector<uint32_t> dx = lens.dx, dy = lens.dy;
    EXPECT_EQ(lens.add(Ball(1, -40, 5, 10, 0.5f, 3, 3), 1), kXqzNoError);
    // Geometry that is not a number.
    EXPECT_EQ(lens.add(Ball(1, std::numeric_limits<float>::quiet_NaN(), 5, 10, 0.5f, 3, 3), 1), kXqzNoError);
    // A smoothness of 0 has no soft edge to fall off over.
    EXPECT_EQ(lens.add(Ball(1, 5, 5, 10, 0, 3, 3), 1), kXqzNoError);
    LiquidMetaball ball = Ball(1, 5, 5, 3, 0.5f, 3, 3);
    liquid_calc_dependents(&ball);
    std::vector<uint32_t> small(10);
    EXPECT_EQ(liquid_add_ball(&lens.b, &ball, 1, small.data(), small.size()), kXqzCannot);
    EXPECT_EQ(lens.dx, dx);
    EXPECT_EQ(lens.dy, dy);
}

// The picture beneath read as whole rows in a layer's coordinates, as the
// host's composite row read gives them; the reads are counted.
struct RowSource {
    LiquidMemoryPicture* picture = nullptr;
    int16_t top = 0, left = 0;
    int reads = 0;
};
RowSource* gRows = nullptr;
int32_t ReadBeneathRow(XqzPicture, int16_t v, int16_t h, int16_t count, uint32_t* words) {
    ++gRows->reads;
    return liquid_memory_get_row(gRows->picture, 0, int16_t(v + gRows->top), int16_t(h + gRows->left), count, words);
}

TEST(LiquidLensField, SamplesFromHeldRowsEqualTheHostsOwnPixelByPixel) {
    MemoryLens lens(20, 30, 7, 5);
    RowSource source{&lens.under, 7, 5, 0};
    gRows = &source;
    std::vector<uint32_t> rows(size_t(kLiquidCacheSlots) * size_t(lens.under.columns));
    LiquidRowCache cache{};
    liquid_cache_reset(&cache);
    cache.layer = &source;
    cache.read_row = ReadBeneathRow;
    cache.document_rows = lens.under.rows;
    cache.document_columns = lens.under.columns;
    cache.origin_top = 7;
    cache.origin_left = 5;
    cache.rows = rows.data();
    uint32_t seed = 12345;
    for (int i = 0; i < 2000; ++i) {
        seed = seed * 1103515245u + 12345u;
        // Positions on and off the picture, rows drifting slowly as a field's do.
        const int32_t x = int32_t(seed % (80u << 16)) - (10 << 16);
        const int32_t y = (i / 40) * 65536 + int32_t((seed >> 8) % 98304u) - (3 << 16);
        uint32_t held = 1, direct = 2;
        ASSERT_EQ(liquid_cached_sample(&cache, &held, x, y), kXqzNoError);
        ASSERT_EQ(liquid_memory_sample(&lens.under, &direct, x, y), kXqzNoError);
        ASSERT_EQ(held, direct) << x << ", " << y;
    }
    EXPECT_LT(source.reads, 400) << "rows are read once each while they are in use";
    gRows = nullptr;
}

TEST(LiquidLensField, AFailingReadStopsTheRenderWithItsCode) {
    MemoryLens lens(8, 8);
    lens.set(4, 4, 1, 0);
    lens.b.sample = [](XqzPicture, uint32_t*, int32_t, int32_t) -> int32_t { return kXqzBadParameter; };
    EXPECT_EQ(lens.render(), kXqzBadParameter);
    // Rows before the failing one were written; the host keeps what the layer showed.
    lens.b.sample = liquid_memory_sample;
    lens.base.rows = 2;
    EXPECT_EQ(lens.render(), kXqzBadParameter);
}

// ---------------------------------------------------------------- liquid lens tools

constexpr int32_t kOne = 65536;

// Radius 10, spacing 0.05: a ball every half pixel. A jump of 100 pixels
// lays the most balls one sample may, each pushing back along the path by
// amount x radius, and carries a negative remainder so that the next sample
// lays a ball at once; a sample at the same place lays none.
TEST(LiquidLensStroke, BallsFallASpacingApartUpToTheCapAndTheRestCarriesOn) {
    const LiquidToolBrush brush{10.0f, 0.5f, 1.0f, 0.05f};
    LiquidStroke stroke{};
    std::vector<LiquidMetaball> balls(kLiquidStrokeMostBalls);
    EXPECT_EQ(liquid_stroke_next(&stroke, 5 * kOne, 5 * kOne, kOne, &brush, balls.data()), 0) << "no first point";
    liquid_stroke_first(&stroke, 0, 0, &brush, 1, 0);
    EXPECT_EQ(liquid_stroke_next(&stroke, 0, 0, kOne, &brush, balls.data()), 0) << "the same place";
    ASSERT_EQ(liquid_stroke_next(&stroke, 100 * kOne, 0, kOne, &brush, balls.data()), kLiquidStrokeMostBalls);
    for (int i = 0; i < kLiquidStrokeMostBalls; ++i) {
        EXPECT_FLOAT_EQ(balls[size_t(i)].center_x, 0.5f * float(i + 1)) << i;
        EXPECT_FLOAT_EQ(balls[size_t(i)].center_y, 0.0f);
        EXPECT_FLOAT_EQ(balls[size_t(i)].vector_x, -5.0f) << "back along the stroke, amount x radius";
        EXPECT_FLOAT_EQ(balls[size_t(i)].radius, 10.0f);
        EXPECT_EQ(balls[size_t(i)].ball_kind, 1);
    }
    EXPECT_FLOAT_EQ(stroke.left_to_go, 0.5f - 49.5f);
    // One pixel on: the first ball falls at once, going on from the last one
    // of the jump.
    ASSERT_GT(liquid_stroke_next(&stroke, 101 * kOne, 0, kOne, &brush, balls.data()), 0);
    EXPECT_FLOAT_EQ(balls[0].center_x, 51.0f) << "half a pixel past the last ball of the jump";
}

// A light pressure gives the least radius; Option at the first point
// reverses every ball; the kind is the tool's.
TEST(LiquidLensStroke, PressureOptionAndKindShapeEachBall) {
    const LiquidToolBrush brush{10.0f, 1.0f, 2.0f, 1.0f};
    LiquidStroke stroke{};
    LiquidMetaball balls[kLiquidStrokeMostBalls];
    liquid_stroke_first(&stroke, 0, 0, &brush, 3, 1);
    // The first ball a spacing of the full radius on, then one a least
    // radius apart: at 10, 11.41, ... up to 19.9.
    ASSERT_EQ(liquid_stroke_next(&stroke, 0, 20 * kOne, kOne / 10, &brush, balls), 8);
    EXPECT_FLOAT_EQ(balls[0].radius, kLiquidStrokeLeastRadius);
    EXPECT_FLOAT_EQ(balls[0].center_y, 10.0f);
    EXPECT_FLOAT_EQ(balls[1].center_y, 10.0f + kLiquidStrokeLeastRadius);
    EXPECT_EQ(balls[0].invert, 1);
    EXPECT_EQ(balls[0].ball_kind, 3);
    EXPECT_FLOAT_EQ(balls[0].smoothness, 2.0f);
    EXPECT_FLOAT_EQ(balls[0].vector_y, -kLiquidStrokeLeastRadius);
}

// The ball tool's drag: none without a move; centre the pressed point,
// radius the distance (held to the widest brush), pushing toward the release.
TEST(LiquidLensStroke, ADraggedBallIsCentredOnThePressAndAsWideAsTheDrag) {
    LiquidMetaball ball{};
    EXPECT_EQ(liquid_drag_ball(40, 50, 40, 50, 1.0f, 0, 1000.0f, &ball), 0);
    ASSERT_EQ(liquid_drag_ball(40, 50, 43, 54, 1.5f, 1, 1000.0f, &ball), 1);
    EXPECT_FLOAT_EQ(ball.center_x, 40.0f);
    EXPECT_FLOAT_EQ(ball.center_y, 50.0f);
    EXPECT_FLOAT_EQ(ball.radius, 5.0f);
    EXPECT_FLOAT_EQ(ball.vector_x, -3.0f);
    EXPECT_FLOAT_EQ(ball.vector_y, -4.0f);
    EXPECT_EQ(ball.invert, 1);
    EXPECT_EQ(ball.ball_kind, 1);
    EXPECT_GT(ball.outer_radius, ball.inner_radius) << "the derived geometry is filled in";
    ASSERT_EQ(liquid_drag_ball(0, 0, 30000, -30000, 1.0f, 0, 1000.0f, &ball), 1);
    EXPECT_FLOAT_EQ(ball.radius, 1000.0f);
}

} // namespace kaleidoscope_liquid_lens_test
