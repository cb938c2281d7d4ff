// The disc filters: the aperture's rows (disc, leaning half-pixel discs,
// ellipses, and the values that admit none), the sliding sums against a
// direct sum over the aperture with replicated edges for every kind and
// target, transparent layers, the blend through the selection, the preview,
// and a cancel from the progress report.
#include "imaging_fixture.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "imaging/disc_filters.h"
#include "resources/common_routines.h"
#include "resources/event_clock.h"
#include "resources/progress.h"
#include "utility/pixel.h"
#include "utility/simd_level.h"

namespace Utility = Zantiq::Orvella::Utility;
namespace RIP = Zantiq::Orvella::RIP;

namespace imaging_test {
namespace {

namespace Im = Zantiq::Orvella::Imaging;

// Runs the disc filters over small pictures held in a database and compares the words read back,
// bit for bit, with Direct, a plain reference kept in the fixture. Target gives arguments for the
// main canvas, and tests of layers, channels, blending and previews alter that copy before the
// call. A test builds the aperture rows for the reference itself, while the filter receives just
// the radius and two further numbers, so the rows are also checked on their own. Because the
// filters write in place, the reference works from a separate copy of the starting picture.
class DiscFiltersTest : public ImagingTest {
protected:
    // Unequal sides make a swap of rows and columns show up, and 37 is no multiple of 4 or 8, so a
    // full row leaves pixels over after whole groups of either size.
    static constexpr int W = 37, H = 29;

    Im::BaseImageProcessingArguments Target(RIP::IPictureDatabase* db) const {
        Im::BaseImageProcessingArguments a;
        a.width = W;
        a.height = H;
        a.target = db;
        a.main_canvas = true;
        return a;
    }

    // The filter written out: every output pixel a direct sum over the
    // aperture, rows and columns outside the picture repeating its edges.
    static Image Direct(const Image& in, Im::DiscFilterKind kind, const Im::DiscAperture& ap, const Rect& rect,
                        double hi = 1.0, double sh = 1.0, bool alpha = false) {
        // Starts as a copy, so pixels outside the rectangle keep their words and a comparison of
        // the whole picture also catches writes beyond it. Sums read the input alone, never pixels
        // already filtered.
        Image out = in;
        const auto at = [&in](int x, int y) {
            return in[size_t(std::clamp(y, 0, H - 1)) * W + size_t(std::clamp(x, 0, W - 1))];
        };
        // These two kinds change lightness alone, which sits in bits 8 to 15 of the converted word
        // and is therefore summed in s[1]. The other kinds average the three colour bytes
        // separately.
        const bool lightness = kind == Im::DiscFilterKind::highpass || kind == Im::DiscFilterKind::sharpen;
        const int64_t n = ap.pixels;
        // Rounds to nearest with halves up, for sums that are not negative: over 5 pixels a sum of
        // 12 gives (12 + 2) / 5 = 2, and 13 gives 3.
        const auto avg = [n](int64_t s) { return (s + n / 2) / n; };
        for (int y = rect.top; y < rect.bottom; ++y)
            for (int x = rect.left; x < rect.right; ++x) {
                int64_t s[3] = {0, 0, 0}, wt = 0;
                for (const Im::DiscApertureRow& row : ap.rows)
                    for (int i = 0; i < row.width; ++i) {
                        uint32_t v = at(x + row.start + i, y + row.offset);
                        if (lightness) v = Utility::rgb2hsv(v);
                        // The top byte is 0 for opaque and 255 for transparent, so its complement
                        // is the weight. A fully transparent pixel then adds nothing to the colour
                        // sums, whatever colour its word holds.
                        const int64_t w = alpha ? 255 - int64_t(v >> 24) : 1;
                        wt += w;
                        for (int b = 0; b < 3; ++b) s[b] += w * int64_t((v >> (16 - 8 * b)) & 0xFF);
                    }
                const uint32_t c = at(x, y);
                uint32_t r = 0;
                // Coverage is divided by the pixel count but colour by the total weight. One
                // opaque red pixel under a 5-pixel aperture has wt = 255: coverage is (255 + 2) /
                // 5 = 51, so the top byte is 204, while red stays 255. A zero weight would divide
                // by zero, so it yields transparent black.
                if (alpha) {
                    r = 0xFF000000u;
                    if (wt != 0)
                        r = (255u - uint32_t(avg(wt))) << 24 | uint32_t((s[0] + wt / 2) / wt) << 16 |
                            uint32_t((s[1] + wt / 2) / wt) << 8 | uint32_t((s[2] + wt / 2) / wt);
                } else if (!lightness) {
                    r = (c & 0xFF000000u) | uint32_t(avg(s[0])) << 16 | uint32_t(avg(s[1])) << 8 |
                        uint32_t(avg(s[2]));
                } else {
                    const uint32_t hls = Utility::rgb2hsv(c);
                    // The sign of d picks the sharpen strength, hi above the average and sh
                    // otherwise. Strengths become truncated 256ths and the shift floors. With own
                    // 100, average 90 and hi 0.75, 192 * 10 >> 8 = 7 gives 107; with average 110
                    // and sh 0.3, 76 * -10 >> 8 = -3 gives 97.
                    const int64_t own = (hls >> 8) & 0xFF, d = own - avg(s[1]);
                    int64_t v = own - avg(s[1]) + 128;
                    if (kind == Im::DiscFilterKind::sharpen)
                        v = own + (((d > 0 ? int64_t(std::trunc(hi * 256)) : int64_t(std::trunc(sh * 256))) * d) >> 8);
                    v = std::clamp<int64_t>(v, 0, 255);
                    // An unchanged lightness returns the original word instead of sending it
                    // through the conversion and back, where rounding could alter the colour. The
                    // test of sharpen with zero strength relies on this.
                    r = v == own ? c : Utility::hsv2rgb((hls & ~0xFF00u) | uint32_t(v) << 8);
                }
                out[size_t(y) * W + x] = r;
            }
        return out;
    }

    Im::DiscFilters filters;
};

TEST_F(DiscFiltersTest, TheApertureRowsFollowTheEllipseAndLeanLeftOnHalfPixels) {
    struct Case {
        float radius, angle, thinness;
        std::vector<Im::DiscApertureRow> rows;
    } cases[] = {
        {0.0f, 0.0f, 1.0f, {{0, 0, 1}}},
        {0.5f, 0.0f, 1.0f, {{0, -1, 2}}},
        {1.0f, 0.0f, 1.0f, {{-1, 0, 1}, {0, -1, 3}, {1, 0, 1}}},
        {1.5f, 0.0f, 1.0f, {{-1, -2, 4}, {0, -2, 4}, {1, -2, 4}}},
        // Horizontal and thin: one row of the whole length.
        {3.0f, 0.0f, 0.25f, {{0, -3, 7}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.radius);
        Im::DiscAperture ap;
        ASSERT_TRUE(Im::build_disc_aperture(k.radius, k.angle, k.thinness, ap));
        // Has to stop the test on a mismatch, since the loop below indexes both lists by the
        // expected length.
        ASSERT_EQ(ap.rows.size(), k.rows.size());
        int pixels = 0;
        for (size_t i = 0; i < k.rows.size(); ++i) {
            EXPECT_EQ(ap.rows[i].offset, k.rows[i].offset);
            EXPECT_EQ(ap.rows[i].start, k.rows[i].start);
            EXPECT_EQ(ap.rows[i].width, k.rows[i].width);
            pixels += k.rows[i].width;
        }
        // The averages divide by this count while the sums walk the rows, so a count that differs
        // from the summed widths would brighten or darken every result.
        EXPECT_EQ(ap.pixels, pixels);
    }
    // A tilted ellipse holds the offsets its inequality admits (within the
    // rows' floor rule) and leans the way of its angle: up to the right on screen.
    Im::DiscAperture ap;
    const float angle = 0.7f, t = 0.3f, r = 12.0f;
    ASSERT_TRUE(Im::build_disc_aperture(r, angle, t, ap));
    // Tests the second and the last column of each row. The first column is left out because the
    // floor rule may place it just outside the ellipse, and a row one pixel wide has no second
    // column, so it is skipped.
    for (const Im::DiscApertureRow& row : ap.rows)
        for (int x : {row.start + 1, row.start + row.width - 1}) {
            if (x > row.start + row.width - 1) continue;
            const double y = row.offset;
            // Turns the offset into the ellipse's own axes, u along its length and v across it,
            // stretched by 1 / t so that both are held to r. Rows count downwards: the point (cos,
            // -sin) gives u = 1 and v = 0, so a positive angle points up to the right. The factor
            // 1.0001 allows for float rounding.
            const double u = x * std::cos(angle) - y * std::sin(angle);
            const double v = (x * std::sin(angle) + y * std::cos(angle)) / t;
            EXPECT_LE(u * u + v * v, double(r) * r * 1.0001) << x << "," << y;
        }
    EXPECT_GT(ap.rows.front().start, ap.rows.back().start) << "the top row lies to the right";
}

TEST_F(DiscFiltersTest, ValuesWithoutAnApertureAreRefusedAndChangeNothing) {
    // NaN makes every ordered comparison false, so a check that only rejects values below or above
    // the limits would let it through. It is tried for the radius and the thinness.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float radius, angle, thinness;
    } cases[] = {{5.0f, 0.5f, 0.0f}, {5.0f, 0.5f, -0.5f}, {5.0f, 0.5f, nan}, {5.0f, 0.5f, 1.5f},
                 {-1.0f, 0.0f, 1.0f}, {100.5f, 0.0f, 1.0f}, {nan, 0.0f, 1.0f}, {5.0f, inf, 1.0f}};
    const Image before = Noise(W, H, 4, false);
    RIP::IPictureDatabase* db = Database(W, H, before);
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.radius << " " << k.angle << " " << k.thinness);
        Im::DiscAperture ap;
        EXPECT_FALSE(Im::build_disc_aperture(k.radius, k.angle, k.thinness, ap));
        EXPECT_EQ(ap.pixels, 0);
        // Motion blur is used because it takes its angle and thinness from the caller; the tests
        // give the other kinds a plain disc, for which the bad angles and thinnesses would not
        // matter.
        EXPECT_EQ(filters.apply_disc_filter(Im::DiscFilterKind::motion_blur, Target(db), Rect{0, 0, H, W}, k.radius,
                                            k.angle, k.thinness, false, false),
                  Im::FilterStatus::refused);
        EXPECT_EQ(Read(db, W, H), before);
    }
    // A refusal is reported through the status alone, without an alert to the user.
    EXPECT_TRUE(alerts.shown.empty());
}

TEST_F(DiscFiltersTest, EveryKindGivesTheDirectSumOverItsApertureWithEdgesRepeated) {
    const Image before = Noise(W, H, 11, false);
    // The meaning of a and b depends on the kind: angle and thinness for motion blur, the
    // strengths above and below the average for sharpen. The tests pass 1 for both where neither
    // applies.
    struct Case {
        Im::DiscFilterKind kind;
        float radius, a, b;
        Rect rect;
    } cases[] = {
        {Im::DiscFilterKind::soften, 4.5f, 1.0f, 1.0f, Rect{0, 0, H, W}},
        {Im::DiscFilterKind::soften, 1.0f, 1.0f, 1.0f, Rect{3, 5, 20, 30}},
        {Im::DiscFilterKind::highpass, 3.0f, 1.0f, 1.0f, Rect{0, 2, 17, W}},
        {Im::DiscFilterKind::sharpen, 2.5f, 0.75f, 0.3f, Rect{4, 0, H, 19}},
        {Im::DiscFilterKind::motion_blur, 9.0f, 2.4f, 0.2f, Rect{0, 0, H, W}},
        {Im::DiscFilterKind::motion_blur, 6.0f, 1.5708f, 0.05f, Rect{10, 10, 12, 36}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.kind));
        RIP::IPictureDatabase* db = Database(W, H, before);
        Im::DiscAperture ap;
        const bool blur = k.kind == Im::DiscFilterKind::motion_blur;
        ASSERT_TRUE(Im::build_disc_aperture(k.radius, blur ? k.a : 0.0f, blur ? k.b : 1.0f, ap));
        EXPECT_EQ(filters.apply_disc_filter(k.kind, Target(db), k.rect, k.radius, k.a, k.b, false, false),
                  Im::FilterStatus::done);
        // Rows are written while later rows still need their neighbours above, so a filter that
        // read back its own output would differ here from the second row on.
        EXPECT_EQ(Read(db, W, H), Direct(before, k.kind, ap, k.rect, k.a, k.b));
    }
}

// Every instruction-set form against the direct sum: apertures from one
// pixel to wider than the picture, odd angles, rectangles on the borders and
// one pixel wide, totals on both sides of the 16-bit sums (bright pictures
// reaching the top of them), and the mask byte of the centre kept.
TEST_F(DiscFiltersTest, EveryFormGivesTheDirectSumOnBordersNarrowRectsAndOddApertures) {
    namespace simd = Zantiq::Orvella::Utility::simd;
    using K = Im::DiscFilterKind;
    Image bright = Noise(W, H, 31, true);
    // Raises every colour byte to 254 or 255, so that 256 pixels sum to at least 65024, close to
    // the 16-bit limit of 65535, where a lost carry would show.
    for (uint32_t& v : bright) v |= 0x00FEFEFEu;
    const Image pictures[] = {Noise(W, H, 17, true), bright};
    // The last case drives sharpen to its limits: with strengths of 1000 and -1000 a pixel one
    // step off its average, on either side, moves up by 1000 and must clamp to 255, not wrap.
    struct Case {
        K kind;
        float radius, a, b;
        Rect rect;
    } cases[] = {
        {K::soften, 0.0f, 1.0f, 1.0f, Rect{0, 0, H, W}},
        {K::soften, 1.0f, 1.0f, 1.0f, Rect{0, 0, 1, W}},
        {K::soften, 0.5f, 1.0f, 1.0f, Rect{0, W - 1, H, W}},
        {K::soften, 8.65f, 1.0f, 1.0f, Rect{H - 3, 0, H, W}}, // 258 pixels: the widest sums
        {K::soften, 9.25f, 1.0f, 1.0f, Rect{0, 0, H, 3}},
        {K::soften, 30.0f, 1.0f, 1.0f, Rect{5, 17, 6, 18}},
        {K::motion_blur, 1.0f, 0.5f, 0.1f, Rect{0, 0, H, W}},
        {K::motion_blur, 5.0f, 0.5f, 0.1f, Rect{0, 0, H, W}},
        {K::motion_blur, 7.0f, -1.1f, 0.37f, Rect{1, 2, 28, 35}},
        {K::motion_blur, 13.0f, 3.3f, 0.6f, Rect{0, 30, H, W}},
        {K::motion_blur, 12.0f, 0.7f, 0.53f, Rect{0, 0, H, W}}, // 256 pixels: the narrow sums near their top
        {K::motion_blur, 40.0f, 0.05f, 0.04f, Rect{0, 0, H, W}},
        {K::motion_blur, 60.0f, 1.5708f, 0.3f, Rect{10, 0, 12, W}},
        {K::highpass, 1.0f, 1.0f, 1.0f, Rect{0, 0, H, W}},
        {K::highpass, 10.0f, 1.0f, 1.0f, Rect{0, 34, 29, 37}},
        {K::sharpen, 2.0f, 3.5f, 0.25f, Rect{0, 0, H, W}},
        {K::sharpen, 12.0f, 1000.0f, -1000.0f, Rect{20, 0, H, 1}},
    };
    // A sum counts as narrow when its largest value fits 16 bits: 257 * 255 = 65535 does, 258 *
    // 255 = 65790 does not. Changes to the cases must leave some on both sides, or the last check
    // fails.
    bool narrow = false, wide = false;
    // The active level is set outside the fixture and would carry over into later tests, so it is
    // kept here and put back at the end.
    const simd::Level was = simd::active_level();
    for (const Case& k : cases)
        for (const Image& before : pictures) {
            Im::DiscAperture ap;
            const bool blur = k.kind == K::motion_blur;
            ASSERT_TRUE(Im::build_disc_aperture(k.radius, blur ? k.a : 0.0f, blur ? k.b : 1.0f, ap));
            (ap.pixels * 255 < 65536 ? narrow : wide) = true;
            const Image want = Direct(before, k.kind, ap, k.rect, k.a, k.b);
            for (const simd::Level form : {simd::Level::scalar, simd::Level::sse2, simd::Level::avx2}) {
                // Skips forms the processor cannot run, whose instructions would fault. The
                // comparison relies on the levels being numbered in ascending order.
                if (int(form) > int(simd::detected_level())) continue;
                SCOPED_TRACE(testing::Message() << "kind " << int(k.kind) << " radius " << k.radius << " pixels "
                                                << ap.pixels << " form " << simd::level_name(form));
                simd::set_active_level(form);
                // A new database for each form, since the previous form has already overwritten
                // its own with the filtered picture.
                RIP::IPictureDatabase* db = Database(W, H, before);
                ASSERT_EQ(filters.apply_disc_filter(k.kind, Target(db), k.rect, k.radius, k.a, k.b, false, false),
                          Im::FilterStatus::done);
                EXPECT_EQ(Read(db, W, H), want);
            }
        }
    simd::set_active_level(was);
    EXPECT_TRUE(narrow && wide) << "both widths of sums are reached";
}

// A channel's Soften, Highpass and Sharpen on its values, in every form.
TEST_F(DiscFiltersTest, EveryFormFiltersAChannelsValuesAsTheDirectSum) {
    namespace simd = Zantiq::Orvella::Utility::simd;
    using K = Im::DiscFilterKind;
    std::vector<uint8_t> values(size_t(W) * H);
    // The i / 5 term shifts the pattern, which would otherwise repeat every 256 values.
    for (size_t i = 0; i < values.size(); ++i) values[i] = uint8_t((i * 73 + i / 5) % 256);
    struct Case {
        K kind;
        float radius, a, b;
    } cases[] = {{K::soften, 3.5f, 1.0f, 1.0f},
                 {K::motion_blur, 8.0f, 2.0f, 0.2f},
                 {K::highpass, 2.0f, 1.0f, 1.0f},
                 {K::sharpen, 11.0f, 2.75f, 0.5f}};
    const simd::Level was = simd::active_level();
    for (const Case& k : cases) {
        Im::DiscAperture ap;
        const bool blur = k.kind == K::motion_blur;
        ASSERT_TRUE(Im::build_disc_aperture(k.radius, blur ? k.a : 0.0f, blur ? k.b : 1.0f, ap));
        std::vector<uint8_t> want(values.size());
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                int64_t sum = 0;
                for (const Im::DiscApertureRow& row : ap.rows)
                    for (int i = 0; i < row.width; ++i)
                        sum += values[size_t(std::clamp(y + row.offset, 0, H - 1)) * W +
                                      size_t(std::clamp(x + row.start + i, 0, W - 1))];
                const int64_t avg = (sum + ap.pixels / 2) / ap.pixels, own = values[size_t(y) * W + x];
                // A channel's value is filtered directly, with no conversion to lightness. For own
                // 120 and average 110, highpass gives 138, and sharpen at 2.75 adds 704 * 10 >> 8
                // = 27 to give 147. For own 100 and average 110, sharpen at 0.5 adds 128 * -10 >>
                // 8 = -5 to give 95.
                int64_t v = avg;
                if (k.kind == K::highpass) v = own - avg + 128;
                if (k.kind == K::sharpen)
                    v = own + (((own > avg ? int64_t(k.a * 256) : int64_t(k.b * 256)) * (own - avg)) >> 8);
                want[size_t(y) * W + x] = uint8_t(std::clamp<int64_t>(v, 0, 255));
            }
        for (const simd::Level form : {simd::Level::scalar, simd::Level::sse2, simd::Level::avx2}) {
            if (int(form) > int(simd::detected_level())) continue;
            SCOPED_TRACE(testing::Message() << "kind " << int(k.kind) << " form " << simd::level_name(form));
            simd::set_active_level(form);
            RIP::IPictureDatabase* mask = MaskDatabase(W, H, values);
            auto a = Target(mask);
            // Both flags change together: the target is now a mask of single bytes and no longer
            // the main canvas.
            a.main_canvas = false;
            a.user_mask = true;
            ASSERT_EQ(filters.apply_disc_filter(k.kind, a, Rect{0, 0, H, W}, k.radius, k.a, k.b, false, false),
                      Im::FilterStatus::done);
            EXPECT_EQ(ReadMask(mask, W, H), want);
        }
    }
    simd::set_active_level(was);
}

TEST_F(DiscFiltersTest, FlatAreasAndZeroSharpenKeepTheirValues) {
    // A flat area must survive whatever the aperture's size: n equal values v give (n * v + n / 2)
    // / n, and the rounding term is too small to reach v + 1.
    const Image flat(size_t(W) * H, 0x00306090u);
    for (Im::DiscFilterKind kind : {Im::DiscFilterKind::soften, Im::DiscFilterKind::motion_blur}) {
        RIP::IPictureDatabase* db = Database(W, H, flat);
        EXPECT_EQ(filters.apply_disc_filter(kind, Target(db), Rect{0, 0, H, W}, 7.0f, 0.3f, 0.5f, false, false),
                  Im::FilterStatus::done);
        EXPECT_EQ(Read(db, W, H), flat);
    }
    // Sharpen with no strength leaves any picture as it was.
    const Image noise = Noise(W, H, 5, false);
    RIP::IPictureDatabase* same = Database(W, H, noise);
    EXPECT_EQ(filters.apply_disc_filter(Im::DiscFilterKind::sharpen, Target(same), Rect{0, 0, H, W}, 4.0f, 0.0f,
                                        0.0f, false, false),
              Im::FilterStatus::done);
    EXPECT_EQ(Read(same, W, H), noise);
    // Highpass over a flat area: mid lightness, hue and saturation kept.
    RIP::IPictureDatabase* db = Database(W, H, flat);
    EXPECT_EQ(filters.apply_disc_filter(Im::DiscFilterKind::highpass, Target(db), Rect{0, 0, H, W}, 7.0f, 1.0f,
                                        1.0f, false, false),
              Im::FilterStatus::done);
    // Own minus average is 0 here, so the lightness becomes 128, which is 0x80 in bits 8 to 15.
    // The expected word uses the same conversions as the reference, so their rounding does not
    // matter.
    const uint32_t mid = Utility::hsv2rgb((Utility::rgb2hsv(0x00306090u) & ~0xFF00u) | 0x8000u);
    EXPECT_EQ(Read(db, W, H), Image(flat.size(), mid));
}

TEST_F(DiscFiltersTest, ATransparentLayerSpreadsByTheRadiusWithinItsBounds) {
    // One opaque red pixel on a transparent layer at (20, 12).
    Image before(size_t(W) * H, 0xFF000000u);
    before[size_t(12) * W + 20] = 0x00FF0000u;
    RIP::IPictureDatabase* db = Database(W, H, before);
    auto a = Target(db);
    a.main_canvas = false;
    a.alpha_aware = true;
    // The origin moves only the reported rectangle: rows gain 50 and columns 100, so rows 7 to 17
    // become 57 to 67 and columns 15 to 25 become 115 to 125.
    a.origin_h = 100;
    a.origin_v = 50;
    Rect changed{0, 0, 0, 0};
    a.changed_rect = &changed;
    const Rect rect{10, 18, 14, 22};
    ASSERT_EQ(filters.apply_disc_filter(Im::DiscFilterKind::soften, a, rect, 3.0f, 1.0f, 1.0f, false, false),
              Im::FilterStatus::done);
    Im::DiscAperture ap;
    ASSERT_TRUE(Im::build_disc_aperture(3.0f, 0.0f, 1.0f, ap));
    // The rectangle grown by the radius 3 on each side, because colour spreads beyond the area
    // asked for. Rows 10 to 14 become 7 to 17, columns 18 to 22 become 15 to 25.
    const Rect grown{7, 15, 17, 25};
    EXPECT_EQ(Read(db, W, H), Direct(before, Im::DiscFilterKind::soften, ap, grown, 1, 1, true));
    EXPECT_EQ(changed.top, 57);
    EXPECT_EQ(changed.left, 115);
    EXPECT_EQ(changed.bottom, 67);
    EXPECT_EQ(changed.right, 125);
    const Image out = Read(db, W, H);
    EXPECT_EQ(out[size_t(12) * W + 22] & 0x00FFFFFFu, 0x00FF0000u) << "colour spreads at full strength";
    EXPECT_EQ(out[size_t(0) * W + 0], 0xFF000000u) << "no opaque pixel in reach: transparent";

    // With the preserve-transparency preference the mask bytes stay.
    RIP::IPictureDatabase* kept = Database(W, H, before);
    a.target = kept;
    a.preserve_transparency = true;
    ASSERT_EQ(filters.apply_disc_filter(Im::DiscFilterKind::soften, a, rect, 3.0f, 1.0f, 1.0f, false, false),
              Im::FilterStatus::done);
    const Image held = Read(kept, W, H);
    // Compares the top bytes alone; the colours are free to change.
    for (size_t i = 0; i < held.size(); ++i) ASSERT_EQ(held[i] >> 24, before[i] >> 24) << i;

    // Held inverted: the transparent words are 0, the opaque ones 0xFF.
    Image inverted(before.size(), 0u);
    inverted[size_t(12) * W + 20] = 0xFFFF0000u;
    RIP::IPictureDatabase* inv = Database(W, H, inverted);
    a.target = inv;
    // The arguments are reused, so this has to be switched off again, or the mask bytes would stay
    // put and the last comparison would fail.
    a.preserve_transparency = false;
    a.alpha_inverted = true;
    ASSERT_EQ(filters.apply_disc_filter(Im::DiscFilterKind::soften, a, rect, 3.0f, 1.0f, 1.0f, false, false),
              Im::FilterStatus::done);
    const Image invOut = Read(inv, W, H);
    EXPECT_EQ(invOut[0], 0u);
    // The same blur in the other convention: the top byte now holds coverage, the complement of
    // what the first run left in out.
    EXPECT_EQ(invOut[size_t(12) * W + 20] >> 24, 255u - (out[size_t(12) * W + 20] >> 24));
}

TEST_F(DiscFiltersTest, AChannelFiltersItsValuesAndPreviewsAsGrey) {
    std::vector<uint8_t> values(size_t(W) * H);
    for (size_t i = 0; i < values.size(); ++i) values[i] = uint8_t((i * 37) % 251);
    RIP::IPictureDatabase* mask = MaskDatabase(W, H, values);
    auto a = Target(mask);
    a.main_canvas = false;
    a.user_mask = true;
    ASSERT_EQ(filters.apply_disc_filter(Im::DiscFilterKind::soften, a, Rect{0, 0, H, W}, 2.0f, 1.0f, 1.0f, false,
                                        false),
              Im::FilterStatus::done);
    Im::DiscAperture ap;
    ASSERT_TRUE(Im::build_disc_aperture(2.0f, 0.0f, 1.0f, ap));
    const std::vector<uint8_t> out = ReadMask(mask, W, H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            int sum = 0;
            for (const Im::DiscApertureRow& row : ap.rows)
                for (int i = 0; i < row.width; ++i)
                    sum += values[size_t(std::clamp(y + row.offset, 0, H - 1)) * W +
                                  size_t(std::clamp(x + row.start + i, 0, W - 1))];
            ASSERT_EQ(out[size_t(y) * W + x], (sum + ap.pixels / 2) / ap.pixels) << x << "," << y;
        }

    // The preview gets grey rows and the channel stays as it was.
    std::vector<std::vector<uint32_t>> rows;
    a.preview_row = [&rows](int row, const uint32_t* words, int count) {
        // Rows must arrive one at a time and in order, starting at the rectangle's top, 5. The
        // words are copied so that nothing depends on the caller's buffer after the call returns.
        EXPECT_EQ(row, int(rows.size()) + 5);
        rows.emplace_back(words, words + count);
    };
    ASSERT_EQ(filters.apply_disc_filter(Im::DiscFilterKind::highpass, a, Rect{5, 0, 9, W}, 2.0f, 1.0f, 1.0f, false,
                                        true),
              Im::FilterStatus::done);
    // The comparison is with out, not values, because the soften above has already changed the
    // channel.
    EXPECT_EQ(ReadMask(mask, W, H), out);
    ASSERT_EQ(rows.size(), 4u);
    for (const auto& row : rows)
        for (uint32_t v : row) {
            ASSERT_EQ(v >> 24, 0u);
            ASSERT_EQ((v >> 16) & 0xFF, v & 0xFF);
            ASSERT_EQ((v >> 8) & 0xFF, v & 0xFF);
        }
}

TEST_F(DiscFiltersTest, TheSelectionBlendGetsEachFilteredRowWithTheUnchangedOne) {
    const Image before = Noise(W, H, 21, false);
    for (Im::DiscFilterKind kind : {Im::DiscFilterKind::soften, Im::DiscFilterKind::sharpen}) {
        SCOPED_TRACE(int(kind));
        RIP::IPictureDatabase* db = Database(W, H, before);
        auto a = Target(db);
        int calls = 0;
        // The blend keeps the left half as it was.
        a.blend = [&](int row, int column, int count, uint32_t* result, uint32_t* saved, int mode) {
            ++calls;
            EXPECT_EQ(mode, 0);
            for (int i = 0; i < count; ++i) {
                EXPECT_EQ(saved[i], before[size_t(row) * W + column + i]);
                if (column + i < W / 2) result[i] = saved[i];
            }
        };
        const Rect rect{2, 3, 20, 33};
        ASSERT_EQ(filters.apply_disc_filter(kind, a, rect, 3.0f, 0.8f, 0.8f, true, false), Im::FilterStatus::done);
        // One call for each row of the rectangle: 20 - 2 = 18.
        EXPECT_EQ(calls, 18);
        Im::DiscAperture ap;
        ASSERT_TRUE(Im::build_disc_aperture(3.0f, 0.0f, 1.0f, ap));
        // The strength 0.8 is a double here and a float in the filter; both give 204.8 and
        // truncate to 204. Columns 0 to 17 are then put back, as the callback does.
        Image want = Direct(before, kind, ap, rect, 0.8, 0.8);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W / 2; ++x) want[size_t(y) * W + x] = before[size_t(y) * W + x];
        EXPECT_EQ(Read(db, W, H), want);
    }
}

TEST_F(DiscFiltersTest, ACancelFromTheProgressReportStopsTheRun) {
    const Image before = Noise(W, H, 8, false);
    RIP::IPictureDatabase* db = Database(W, H, before);
    const bool allowed = g_abortOperationIsAllowed, suppressed = wk_suppress_progress;
    // The cancel is noticed through the progress report, so aborting must be allowed and progress
    // must not be suppressed. Both globals are restored below.
    g_abortOperationIsAllowed = true;
    wk_suppress_progress = false;
    struct CancelKeys : IEventClock {
        bool user_cancelled() override { return true; }
    } cancelling;
    EventClock::set(&cancelling);
    // Does not stop the test on failure, so the clock and the globals are put back in either case.
    EXPECT_EQ(filters.apply_disc_filter(Im::DiscFilterKind::soften, Target(db), Rect{0, 0, H, W}, 3.0f, 1.0f, 1.0f,
                                        false, false),
              Im::FilterStatus::cancelled);
    // The clock is a local object, so the pointer to it must be withdrawn before the test returns.
    EventClock::set(nullptr);
    g_abortOperationIsAllowed = allowed;
    wk_suppress_progress = suppressed;
    EXPECT_FALSE(aborted) << "the cancel is taken";
    const Image out = Read(db, W, H);
    // Starts at row 1 because the first row may already have been written when the cancel is seen;
    // rows finished before a cancel are not rolled back.
    for (int y = 1; y < H; ++y)
        for (int x = 0; x < W; ++x)
            ASSERT_EQ(out[size_t(y) * W + x], before[size_t(y) * W + x]) << "stopped after the first row";
    // A cancelled run has to close its progress report just as a finished one does, or the nesting
    // count would stay raised for later operations.
    EXPECT_EQ(pg_bar_stack, 0) << "the report is closed";
}

} // namespace
} // namespace imaging_test
