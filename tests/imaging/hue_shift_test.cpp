// The hue shift and selected-colour adjustment: the saturation and value
// tables at their turning points, the hue steps of whole and weighted
// shifts, the closeness tables (the edge-0 boundary included), the per-pixel
// rules, and the row run with its weight rows, its stop and its cancel.
#include "imaging_fixture.h"

#include "imaging/hue_shift.h"
#include "utility/pixel.h"

namespace Picture = Zantiq::Orvella::Picture;
namespace Utility = Zantiq::Orvella::Utility;

namespace imaging_test {
namespace {

namespace Im = Zantiq::Orvella::Imaging;

constexpr int32_t kOneFixed = 65536;

// The pixel after the 12-bit round trip alone.
uint32_t RoundTrip(uint32_t p) {
    short hsv[3];
    Utility::rgb2hsv2(p, hsv);
    return (Utility::hsv2rgb2(hsv) & 0x00FFFFFFu) | (p & 0xFF000000u);
}

TEST(HueShiftTables, TurningPointsOfTheSaturationAndValueTables) {
    Im::ColourTable t{};
    // No change: the identity.
    Im::build_saturation_table(0, t);
    for (int i = 0; i < Im::kHueSteps; ++i)
        ASSERT_EQ(t[size_t(i)], i);
    // A power curve's entry 1 lies below the power function's floor; its ends stay.
    for (int32_t change : {Im::colour_fixed(0.5), Im::colour_fixed(-0.5)}) {
        Im::build_value_table(change, t);
        EXPECT_EQ(t[0], 0);
        EXPECT_EQ(t[1], 0);
        EXPECT_EQ(t[4095], 4095);
    }
    // More value lightens, less darkens.
    Im::build_value_table(Im::colour_fixed(0.5), t);
    EXPECT_GT(t[2048], 2048);
    Im::build_value_table(Im::colour_fixed(-0.5), t);
    EXPECT_LT(t[2048], 2048);
    // Down to grey at the grey change and past it (the most a record may
    // ask, -1.39, lies past it): every saturation 0, none below.
    for (int32_t change : {Im::kGreySaturationChange, Im::colour_fixed(-1.39)}) {
        Im::build_saturation_table(change, t);
        for (int i = 0; i < Im::kHueSteps; ++i)
            ASSERT_EQ(t[size_t(i)], 0) << i;
    }
    // More saturation is held at the top entry: the most saturated stay so.
    Im::build_saturation_table(Im::colour_fixed(0.5), t);
    EXPECT_EQ(t[4095], 4095);
    EXPECT_GT(t[2048], 2048);
    EXPECT_LT(t[2048], 4095);
    // Halfway to grey halves the saturation.
    Im::build_saturation_table(Im::kGreySaturationChange / 2, t);
    EXPECT_NEAR(t[2048], 1024, 1);
    EXPECT_NEAR(t[4095], 2048, 1);
}

TEST(HueShiftTables, HueStepsOfWholeAndWeightedShifts) {
    struct Case {
        double turns;
        int whole;
        uint8_t m;
        int weighted;
    } cases[] = {
        {0.0, 0, 255, 0},
        // Half a turn either way is the same hue.
        {0.5, 2048, 255, 2048},
        {-0.5, 2048, 255, 2048},
        {0.25, 1024, 128, 514},
        {-0.25, 3072, 128, 3582},
        {0.25, 1024, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.turns);
        const int32_t h = std::min(Im::colour_fixed(k.turns), int32_t(65535));
        EXPECT_EQ(Im::hue_steps(h), k.whole);
        EXPECT_EQ(Im::hue_steps(h, k.m), k.weighted);
    }
    // (247 x 16 + 127) / 255 is 15.99, a step short; 248 of 255 is 16.06.
    EXPECT_EQ(Im::hue_steps(16, 247), 0);
    EXPECT_EQ(Im::hue_steps(16, 248), 1);
}

TEST(HueShiftTables, ClosenessIsWholeInsideNoneOutsideAndSmoothBetween) {
    Im::WeightTable w{};
    // Edge 0, hue feather 0.5: F = 2047. Inside the weight is whole; the
    // entries at exactly |d| = F take the ratio 0 / 0, which is held at the
    // outer limit (weight 0); the opposite hue (2048) is outside.
    Im::build_closeness_table(0, kOneFixed / 2, 0, true, w);
    EXPECT_EQ(w[0], kOneFixed);
    EXPECT_EQ(w[2046], kOneFixed);
    EXPECT_EQ(w[4096 - 2046], kOneFixed);
    EXPECT_EQ(w[2047], 0);
    EXPECT_EQ(w[4096 - 2047], 0);
    EXPECT_EQ(w[2048], 0);
    // The same boundary on a plain (saturation) axis.
    Im::build_closeness_table(2000, kOneFixed / 4, 0, false, w);
    EXPECT_EQ(w[2000 - 1022], kOneFixed);
    EXPECT_EQ(w[2000 + 1022], kOneFixed);
    EXPECT_EQ(w[2000 + 1023], 0);
    EXPECT_EQ(w[2000 - 1023], 0);
    EXPECT_EQ(w[4095], 0);

    // With an edge the rim falls from 1.0 to 0 without rising, and is
    // symmetric round the centre on the circle.
    Im::build_closeness_table(100, kOneFixed / 4, kOneFixed / 2, true, w);
    EXPECT_EQ(w[100], kOneFixed);
    int32_t last = kOneFixed;
    for (int d = 0; d <= 2048; ++d) {
        const int32_t v = w[size_t((100 + d) % 4096)];
        ASSERT_LE(v, last) << d;
        ASSERT_GE(v, 0) << d;
        ASSERT_EQ(v, w[size_t((100 - d + 4096) % 4096)]) << d;
        last = v;
    }
    EXPECT_EQ(w[100 + 1600], 0);
    EXPECT_GT(w[100 + 700], 0);
    EXPECT_LT(w[100 + 700], kOneFixed);

    // An edge of 2 puts the whole feather inside the rim: nothing is whole
    // but the centre's neighbours still weigh most.
    Im::build_closeness_table(2000, kOneFixed / 8, 2 * kOneFixed, false, w);
    EXPECT_LT(w[2000], kOneFixed);
    EXPECT_GT(w[2000], w[2200]);
}

TEST(HueShiftTables, TheClosenessRatioIsHeldToTheOuterLimit) {
    struct Case {
        int32_t a, b, ratio;
    } cases[] = {
        {0, 0, kOneFixed},      {5, 0, kOneFixed},   {0, 10, 0},
        {5, 10, kOneFixed / 2}, {10, 10, kOneFixed}, {20, 10, kOneFixed},
    };
    for (const Case& k : cases)
        EXPECT_EQ(Im::closeness_ratio(k.a, k.b), k.ratio) << k.a << " / " << k.b;
}

TEST(HueShiftPixels, RulesKeepTheTopByteAndWeighTheirChange) {
    Im::HueShiftRule none;
    none.set(0, 0, 0);
    Im::HueShiftRule grey;
    grey.set(0, -1.39, 0);
    Im::HueShiftRule half;
    half.set(0.5, 0, 0);
    for (uint32_t p : {0x80FF0000u, 0x00123456u, 0xFF00FF00u, 0x7F808080u}) {
        SCOPED_TRACE(p);
        // No change is the 12-bit round trip only, whatever the weight.
        EXPECT_EQ(Im::hue_shift_pixel(none, p), RoundTrip(p));
        EXPECT_EQ(Im::hue_shift_pixel(none, p, 200), RoundTrip(p));
        // Grey: the three channels equal, the top byte kept.
        const uint32_t g = Im::hue_shift_pixel(grey, p);
        EXPECT_EQ(g >> 24, p >> 24);
        EXPECT_EQ((g >> 16) & 0xFF, g & 0xFF);
        EXPECT_EQ((g >> 8) & 0xFF, g & 0xFF);
        // Weight 0 leaves the pixel; weight 255 is the whole change.
        EXPECT_EQ(Im::hue_shift_pixel(half, p, 0), RoundTrip(p));
        EXPECT_EQ(Im::hue_shift_pixel(half, p, 255), Im::hue_shift_pixel(half, p));
    }
    // Half a turn takes red to cyan.
    EXPECT_EQ(Im::hue_shift_pixel(half, 0x00FF0000u), 0x0000FFFFu);

    // Adjust Selected Colours: red chosen, a narrow hue feather.
    Im::SelectedColourRule sel;
    sel.change.set(0, -1.39, 0);
    const int32_t feather[3] = {kOneFixed / 8, kOneFixed, kOneFixed};
    const int32_t edge[3] = {kOneFixed / 2, kOneFixed / 2, kOneFixed / 2};
    sel.setCloseness(0x00FF0000u, feather, edge);
    // The chosen colour takes the whole change; green, far in hue, is left.
    EXPECT_EQ(Im::selected_colour_pixel(sel, 0x40FF0000u, nullptr),
              0x40000000u | (Im::hue_shift_pixel(sel.change, 0x00FF0000u) & 0xFFFFFFu));
    EXPECT_EQ(Im::selected_colour_pixel(sel, 0x4000FF00u, nullptr), 0x4000FF00u);
    const uint8_t none8 = 0;
    EXPECT_EQ(Im::selected_colour_pixel(sel, 0x40FF0000u, &none8),
              0x40000000u | (RoundTrip(0xFF0000u) & 0xFFFFFFu));
}

// A weight row from a fixed table that can refuse a row.
class FixedRow : public Im::IWeightRow {
public:
    explicit FixedRow(int refuseFrom) : mRefuseFrom(refuseFrom) {}
    bool fill(short row, short, short width, const uint32_t*, uint8_t* out) override {
        if (row >= mRefuseFrom) return false;
        for (int x = 0; x < width; ++x)
            out[x] = uint8_t(x * 255 / (width - 1));
        return true;
    }

private:
    int mRefuseFrom;
};

class HueShiftRunTest : public ImagingTest {
protected:
    static constexpr int W = 16, H = 12;

    Im::HueShiftRun RunOn(Picture::canvas* c) {
        Im::HueShiftRun run;
        run.target = Picture::effect_target{c->pixel_db.get(), 0, 0, true};
        return run;
    }
};

TEST_F(HueShiftRunTest, RowsChangeInsideTheRectangleByTheirWeights) {
    Image before(size_t(W) * H);
    for (size_t i = 0; i < before.size(); ++i)
        before[i] = 0xFF000000u | uint32_t(i * 0x0B1F37u) % 0xFFFFFFu;
    Picture::canvas* c = Document(W, H, before);
    Im::HueShiftRule rule;
    rule.set(0.3, 0.4, -0.2);
    const Rect rect{2, 3, 10, 14};

    struct Case {
        const char* name;
        int refuseFrom;
        Im::HueShiftResult result;
    } cases[] = {
        {"uniform", -1, Im::HueShiftResult::done},
        {"weighted", H, Im::HueShiftResult::done},
        {"stopped at its first row", 0, Im::HueShiftResult::stopped},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Write(c->pixel_db.get(), W, H, before);
        FixedRow rows(k.refuseFrom);
        Im::HueShiftRun run = RunOn(c);
        if (k.refuseFrom >= 0) run.weights = &rows;
        ASSERT_EQ(Im::run_hue_shift(run, rect, rule), k.result);
        const Image after = Read(c->pixel_db.get(), W, H);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const size_t i = size_t(y) * W + x;
                const bool inside =
                    y >= rect.top && y < rect.bottom && x >= rect.left && x < rect.right;
                uint32_t want = before[i];
                if (inside && k.result == Im::HueShiftResult::done)
                    want = k.refuseFrom < 0
                               ? Im::hue_shift_pixel(rule, before[i])
                               : Im::hue_shift_pixel(
                                     rule, before[i],
                                     uint8_t((x - rect.left) * 255 / (rect.right - rect.left - 1)));
                ASSERT_EQ(after[i], want) << x << "," << y;
            }
    }
}

TEST_F(HueShiftRunTest, ACancelKeepsTheRowsDoneAndLuminanceWeighsByTheOwnPixels) {
    Image before(size_t(W) * H, 0xFF3070C0u);
    // Black pixels weigh nothing under the image's own luminance.
    for (int x = 0; x < W; ++x)
        before[size_t(5) * W + x] = 0xFF000000u;
    Picture::canvas* c = Document(W, H, before);
    Im::HueShiftRule rule;
    rule.set(0.25, 0, 0);
    Im::ImageLuminanceRow luminance;
    Im::HueShiftRun run = RunOn(c);
    run.weights = &luminance;
    ASSERT_EQ(Im::run_hue_shift(run, Rect{0, 0, H, W}, rule), Im::HueShiftResult::done);
    Image after = Read(c->pixel_db.get(), W, H);
    const uint8_t m = uint8_t((30 * 0x30 + 59 * 0x70 + 11 * 0xC0) / 100);
    EXPECT_EQ(after[0], Im::hue_shift_pixel(rule, 0xFF3070C0u, m));
    EXPECT_EQ(after[size_t(5) * W], 0xFF000000u);

    // A cancel after the third row keeps three rows changed.
    Write(c->pixel_db.get(), W, H, before);
    int rows = 0;
    run.weights = nullptr;
    run.cancelled = [&rows] { return ++rows == 3; };
    ASSERT_EQ(Im::run_hue_shift(run, Rect{0, 0, H, W}, rule), Im::HueShiftResult::cancelled);
    after = Read(c->pixel_db.get(), W, H);
    EXPECT_EQ(after[size_t(2) * W], Im::hue_shift_pixel(rule, before[0]));
    EXPECT_EQ(after[size_t(3) * W], before[0]);
}

} // namespace
} // namespace imaging_test
