// The pixel image-effect processor on documents of the picture model: soften,
// sharpen and highpass against a reference made of the cascade and the
// per-byte rules written out, at 1 and 4 threads; the soften forms chosen by
// the target and the preference; user masks; the blend through the selection
// (also in the soften's outset margin); the work rectangle held to the
// picture; the exact sharpen and highpass bytes; progress; a shortage of
// row buffers that leaves the target as it was; the disc aperture's hand-over.
#include "imaging_fixture.h"

#include <algorithm>
#include <cmath>

#include "imaging/disc_filter.h"
#include "imaging/pixel_database.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace imaging_test {
namespace {

using namespace Zantiq::Orvella::Imaging;

// Byte 0 is the lowest: for 0x3A506070, b = 0 gives 0x70 and b = 3 gives 0x3A. The tests count
// blue, green, red and the mask byte as 0, 1, 2 and 3.
int ByteOf(uint32_t v, int b) { return int((v >> (8 * b)) & 0xFF); }

// The helpers build the expected pictures from two parts: the cascade, run through SoftenAs, and
// the per-byte arithmetic, written out here. A fault in the cascade itself would show in both
// expected and actual pixels, so these tests check how the processor uses it rather than the
// cascade's own values.
class ImageEffectProcessorTest : public ImagingTest {
protected:
    // The sides differ so that a mix-up of rows and columns shows. Changing them upsets the work
    // rectangles and column numbers written out as literals in the tests below.
    static constexpr int W = 48, H = 40;

    // The arguments for a whole-picture target of the fixture's size.
    template <class A> A Target(RIP::IPictureDatabase* db, float amount, bool canvas) {
        A a;
        a.width = W;
        a.height = H;
        a.target = db;
        a.main_canvas = canvas;
        a.amount = amount;
        a.aperture_type = kGaussianAperture;
        return a;
    }

    // The cascade of `form` over `rect` of a copy of `pixels`.
    Image Softened(const Image& pixels, SoftenForm form, const Rect& rect, float radius, bool mask = false) {
        // The cascade works in place, so it runs on a database built from `pixels`; the caller's
        // image stays usable as the unsoftened side of a comparison.
        RIP::IPictureDatabase* db = Database(W, H, pixels);
        RIP::IPictureDatabase* scratch = Database(W, H, Image(size_t(W) * H, 0xFF000000u));
        CPixelDatabase p;
        // EXPECT and not ASSERT, because a GoogleTest ASSERT returns without a value and so cannot
        // stand in a function that returns an Image.
        EXPECT_EQ(p.SoftenAs(form, FilterPicture{W, H, false}, db, scratch, rect, radius, {}, mask),
                  FilterStatus::done);
        return Read(db, W, H);
    }

    // Each byte of `bytes` of the pixels inside `rect` by `rule(O, Q)`; the
    // others from O.
    template <class Rule>
    static Image Combined(const Image& o, const Image& q, const Rect& rect, unsigned bytes, Rule rule) {
        // Starting from O means that pixels outside `rect`, and bytes left out of `bytes`, keep
        // their old value without further code.
        Image out = o;
        for (int y = rect.top; y < rect.bottom; ++y)
            for (int x = rect.left; x < rect.right; ++x) {
                const size_t i = size_t(y) * W + x;
                uint32_t v = o[i];
                for (int b = 0; b < 4; ++b) {
                    // Bit b of `bytes` admits byte b, so 7 means the three colours without the
                    // mask byte, and 2 means green alone.
                    if ((bytes & (1u << b)) == 0) continue;
                    // The rule may leave the byte range, and the clamp comes after it: a highpass
                    // of O = 0 and Q = 200 gives -72, which is stored as 0.
                    const int r = std::clamp(rule(ByteOf(o[i], b), ByteOf(q[i], b)), 0, 255);
                    // Clears the one byte and then sets it, so the bytes already done in this word
                    // survive.
                    v = (v & ~(0xFFu << (8 * b))) | (uint32_t(r) << (8 * b));
                }
                out[i] = v;
            }
        return out;
    }

    // Reference for one sharpened byte, before clamping: the difference from the softened value is
    // scaled by `hi` where the pixel is brighter than its surroundings and by `sh` where it is
    // darker. An equal pair takes `sh`, but its product is zero either way.
    static int SharpenRule(int o, int q, double hi, double sh) {
        const int d = o - q;
        // The strength is rounded to 16-bit fixed point: 0.5 becomes 32768, and 0.3 becomes 19661.
        const int strength = int(((d > 0) ? hi : sh) * 65536.0 + 0.5);
        // The floor rounds towards minus infinity, where a plain integer division would round
        // towards zero. With strength 32768 and d = -3 the quotient is -1.5, which gives -2 and
        // not -1. The 64-bit product keeps large strengths from overflowing.
        return o + int(std::floor(double(int64_t(strength) * d) / 65536.0));
    }
};

TEST_F(ImageEffectProcessorTest, TheThreeOperationsMatchTheReferenceAtOneAndFourThreads) {
    const Image before = Noise(W, H, 11, false);
    // Rect lists its sides as top, left, bottom, right, so this one is 24 rows high and 31 columns
    // wide. Right and bottom are exclusive.
    const Rect rect{6, 9, 30, 40};
    struct Case {
        int16_t op;
        float amount;
        float highlight, shadow;
        int16_t red, green, blue;
    } cases[] = {
        {kImageSoften, 3.5f, 0, 0, 1, 1, 1},     {kImageSoften, 12.0f, 0, 0, 1, 1, 1},
        {kImageSharpen, 2.5f, 1.0f, 0.5f, 1, 1, 1}, {kImageSharpen, 6.0f, 0.3f, 1.0f, 0, 1, 0},
        {kImageHighpass, 4.0f, 0, 0, 1, 1, 1},   {kImageHighpass, 0.7f, 0, 0, 1, 1, 1},
    };
    // The expected picture is built once for each case, and both thread counts are held to it.
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "operation " << k.op << " amount " << k.amount);
        Image expected;
        if (k.op == kImageSoften) {
            // Soften reaches beyond the rectangle by the radius rounded up: 3.5 gives int(4.49) =
            // 4, while a whole 12.0 gives int(12.99) = 12 and not 13.
            const int g = int(k.amount + 0.99f);
            // The outset is cut at the picture's sides. Radius 3.5 gives rows 2 to 34 and columns
            // 5 to 44; radius 12 would give -6 to 42 and -3 to 52, and is held to the whole
            // picture.
            const Rect R{short(std::max(rect.top - g, 0)), short(std::max(rect.left - g, 0)),
                         short(std::min(rect.bottom + g, H)), short(std::min(rect.right + g, W))};
            expected = Softened(before, SoftenForm::plain, R, k.amount);
        } else {
            // Sharpen and highpass soften over the bare rectangle, without the outset. A reference
            // softened over a wider area could differ near the rectangle's edges.
            const Image q = Softened(before, SoftenForm::plain, rect, k.amount);
            if (k.op == kImageSharpen) {
                // Turns the channel switches into Combined's byte bits: red is byte 2, hence 4.
                // The case with green alone gives 2, so red and blue must come through unchanged.
                const unsigned bytes = (k.red ? 4u : 0u) | (k.green ? 2u : 0u) | (k.blue ? 1u : 0u);
                expected = Combined(before, q, rect, bytes, [&k](int o, int qq) {
                    return SharpenRule(o, qq, k.highlight, k.shadow);
                });
            } else {
                // Highpass takes all three colours whatever the channel switches say. Adding 128
                // puts "no difference" at mid-grey, so darker and brighter detail both fit in a
                // byte.
                expected = Combined(before, q, rect, 7u, [](int o, int qq) { return o - qq + 128; });
            }
        }
        Image at[2];
        for (int t = 0; t < 2; ++t) {
            // The thread count stays in force until it is set again, so each run sets its own
            // before calling the processor.
            omp_set_num_threads(t == 0 ? 1 : 4);
            // Each run needs a new database, since the processor overwrites its target and a
            // second run would otherwise start from filtered pixels.
            RIP::IPictureDatabase* db = Database(W, H, before);
            auto a = Target<SharpenArguments>(db, k.amount, true);
            a.highlight = k.highlight;
            a.shadow = k.shadow;
            a.red = k.red;
            a.green = k.green;
            a.blue = k.blue;
            CPixelDatabase p;
            ASSERT_EQ(p.imageEffectProcessor(k.op, a, rect, false), FilterStatus::done);
            at[t] = Read(db, W, H);
        }
        EXPECT_EQ(at[0], expected);
        EXPECT_EQ(at[1], at[0]) << "the same pixels at 1 and 4 threads";
        // Guards against an empty pass: if neither the cascade nor the processor changed anything,
        // the two comparisons above would still hold.
        EXPECT_NE(at[0], before);
    }
    EXPECT_TRUE(alerts.shown.empty());
}

TEST_F(ImageEffectProcessorTest, SoftenPicksItsPassesByTargetAndPreference) {
    const Image before = Noise(W, H, 3, true);
    const Rect rect{4, 4, 36, 44};
    // The work rectangle for radius 5: rows -1 to 41 and columns -1 to 49, cut to the whole
    // picture.
    const Rect R{0, 0, H, W};
    struct Case {
        bool canvas, preserve;
        SoftenForm form;
    } cases[] = {
        {false, false, SoftenForm::masked}, // a layer with transparency kept free
        {false, true, SoftenForm::plain},   // the mask byte untouched
        {true, false, SoftenForm::plain},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "canvas " << k.canvas << " preserve " << k.preserve);
        RIP::IPictureDatabase* db = Database(W, H, before);
        auto a = Target<BaseImageProcessingArguments>(db, 5.0f, k.canvas);
        a.preserve_transparency = k.preserve;
        CPixelDatabase p;
        // The last argument asks for the selection to be obeyed, yet the result must equal the
        // unblended cascade even on the canvas. Soften blends according to canvas_has_selection,
        // which is not set here.
        ASSERT_EQ(p.imageEffectProcessor(kImageSoften, a, rect, true), FilterStatus::done);
        const Image after = Read(db, W, H);
        EXPECT_EQ(after, Softened(before, k.form, R, 5.0f));
        // The mask byte is compared just for the plain form; the masked form carries no such
        // promise.
        if (k.form == SoftenForm::plain)
            for (size_t i = 0; i < after.size(); ++i) ASSERT_EQ(after[i] >> 24, before[i] >> 24) << i;
    }
}

TEST_F(ImageEffectProcessorTest, OnAUserMaskOnlyTheMaskValuesChange) {
    std::vector<uint8_t> values(size_t(W) * H);
    // Gives values from 0 to 250 in a pattern that shifts by 19 from one row to the next, so a
    // wrong row or column shows up as a wrong value.
    for (size_t i = 0; i < values.size(); ++i) values[i] = uint8_t((i * 37) % 251);
    const Image paper = Noise(W, H, 8, false);
    RIP::IPictureDatabase* canvasPixels = Database(W, H, paper);
    const Rect rect{5, 5, 35, 43};
    for (int16_t op : {int16_t(kImageSoften), int16_t(kImageSharpen), int16_t(kImageHighpass)}) {
        SCOPED_TRACE(op);
        // The mask is rebuilt for each operation because it is changed in place. The canvas is
        // shared by all three, which is why it is checked after each one.
        RIP::IPictureDatabase* mask = MaskDatabase(W, H, values);
        auto a = Target<SharpenArguments>(mask, 3.0f, false);
        a.user_mask = true;
        a.canvas_pixels = canvasPixels;
        a.highlight = a.shadow = 1.0f;
        a.red = a.green = a.blue = 1;
        CPixelDatabase p;
        ASSERT_EQ(p.imageEffectProcessor(op, a, rect, true), FilterStatus::done);
        const std::vector<uint8_t> after = ReadMask(mask, W, H);
        // The reference: the user-mask cascade over a copy.
        RIP::IPictureDatabase* ref = MaskDatabase(W, H, values);
        RIP::IPictureDatabase* scratch = MaskDatabase(W, H, std::vector<uint8_t>(values.size(), 255));
        CPixelDatabase c;
        // Radius 3 widens soften's rectangle by 3 on each side, with no cut needed: 5 - 3 = 2, 35
        // + 3 = 38, 43 + 3 = 46. The other two stay within `rect`.
        const Rect R = op == kImageSoften ? Rect{2, 2, 38, 46} : rect;
        ASSERT_EQ(c.SoftenUserMask(FilterPicture{W, H, false}, ref, scratch, R, 3.0f, {}), FilterStatus::done);
        const std::vector<uint8_t> q = ReadMask(ref, W, H);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const size_t i = size_t(y) * W + x;
                const bool inside = y >= R.top && y < R.bottom && x >= R.left && x < R.right;
                // Starts as the old value, so outside R the comparison below demands an unchanged
                // mask.
                int want = values[i];
                if (inside && op == kImageSoften) want = q[i];
                // At full strength the rule comes to 2 * O - Q: a value of 200 softened to 190
                // becomes 210.
                if (inside && op == kImageSharpen) want = std::clamp(SharpenRule(values[i], q[i], 1.0, 1.0), 0, 255);
                if (inside && op == kImageHighpass) want = std::clamp(values[i] - q[i] + 128, 0, 255);
                ASSERT_EQ(after[i], want) << x << "," << y;
            }
        EXPECT_EQ(Read(canvasPixels, W, H), paper) << "the canvas's pixels are only read";
    }
}

TEST_F(ImageEffectProcessorTest, TheSelectionKeepsUnselectedPixelsAlsoInTheSoftenMargin) {
    // The canvas's mask byte holds the selection: 0 selected, 255 not; the
    // left half of the inner rectangle is selected.
    Image before = Noise(W, H, 17, false);
    // OR can set bits but not clear them, so the selected half relies on the noise having a zero
    // mask byte. The border at column 24 splits the inner rectangle's columns 10 to 37 into 14 and
    // 14.
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) before[size_t(y) * W + x] |= (x < 24 ? 0u : 255u) << 24;
    const Rect rect{10, 10, 30, 38};
    struct Case {
        int16_t op;
        bool selection; // soften: the canvas has one; others: obey it
    } cases[] = {{kImageSoften, true}, {kImageSoften, false}, {kImageSharpen, true},
                 {kImageSharpen, false}, {kImageHighpass, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.op << " " << k.selection);
        RIP::IPictureDatabase* db = Database(W, H, before);
        auto a = Target<SharpenArguments>(db, 4.0f, true);
        a.highlight = a.shadow = 1.0f;
        a.red = a.green = a.blue = 1;
        // Soften learns of the selection from this field, the other two from the processor's last
        // argument. Each case sets the one that its operation reads and leaves the other false.
        a.canvas_has_selection = k.op == kImageSoften && k.selection;
        CPixelDatabase p;
        ASSERT_EQ(p.imageEffectProcessor(k.op, a, rect, k.op != kImageSoften && k.selection), FilterStatus::done);
        const Image after = Read(db, W, H);
        // Soften's radius of 4 moves the sides out to 6, 6, 34 and 42. This is the area in which
        // changes are allowed.
        const Rect R = k.op == kImageSoften ? Rect{6, 6, 34, 42} : rect;
        bool changedUnselected = false, changedSelected = false;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const size_t i = size_t(y) * W + x;
                const bool inside = y >= R.top && y < R.bottom && x >= R.left && x < R.right;
                if (!inside) ASSERT_EQ(after[i], before[i]) << x << "," << y;
                // One changed pixel is enough to set the flag, since a softened or sharpened value
                // may happen to equal the old one.
                if (inside && x >= 24) changedUnselected |= after[i] != before[i];
                if (inside && x < 24) changedSelected |= after[i] != before[i];
                ASSERT_EQ(after[i] >> 24, before[i] >> 24) << "the selection itself stays";
            }
        EXPECT_TRUE(changedSelected);
        // Works both ways: with the selection obeyed no unselected pixel may change, and without
        // it some must, which proves that the filter does reach that half.
        EXPECT_EQ(changedUnselected, !k.selection);
        if (k.op == kImageSoften && k.selection) {
            // The margin beside the rectangle: selected pixels there take the softened value.
            EXPECT_NE(after[size_t(20) * W + 7], before[size_t(20) * W + 7]);
            // Column 40 lies in the right margin, columns 38 to 41, and is unselected, so the
            // blend has to cover the outset as well as the rectangle asked for.
            EXPECT_EQ(after[size_t(20) * W + 40], before[size_t(20) * W + 40]);
        }
    }
}

TEST_F(ImageEffectProcessorTest, TheSoftenWorkRectangleIsHeldToThePictureAndReportedMoved) {
    const Image before = Noise(W, H, 5, false);
    RIP::IPictureDatabase* db = Database(W, H, before);
    auto a = Target<BaseImageProcessingArguments>(db, 10.0f, false);
    a.preserve_transparency = true;
    // The origin moves the reported rectangle but not the pixels: the comparison at the end of the
    // test uses picture coordinates.
    a.origin_h = 100;
    a.origin_v = 50;
    Rect changed{0, 0, 0, 0};
    a.changed_rect = &changed;
    CPixelDatabase p;
    // Top 12, left 5, bottom 20 and right 20, widened by 10, give 2, -5, 30 and 30. The left side
    // is held to 0 before the origin is added, so the report reads 100 and not 95; the top becomes
    // 2 + 50 = 52.
    ASSERT_EQ(p.imageEffectProcessor(kImageSoften, a, Rect{12, 5, 20, 20}, false), FilterStatus::done);
    EXPECT_EQ(changed.left, 100) << "R's left is 0, not -5";
    EXPECT_EQ(changed.top, 52);
    EXPECT_EQ(changed.right, 130);
    EXPECT_EQ(changed.bottom, 80);
    EXPECT_EQ(Read(db, W, H), Softened(before, SoftenForm::plain, Rect{2, 0, 30, 30}, 10.0f));
}

TEST_F(ImageEffectProcessorTest, SharpenAndHighpassBytesAreExact) {
    // A step of 20 levels: Q lies between the sides, so O - Q is known in sign.
    Image step(size_t(W) * H);
    // The sides are grey levels 100 and 120, equal in the three colours, so checking byte 0 stands
    // for green too.
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) step[size_t(y) * W + x] = x < 24 ? 0x00646464u : 0x00787878u;
    const Rect rect{0, 0, H, W};
    const Image q = Softened(step, SoftenForm::plain, rect, 3.0f);
    {
        // Highlight 1, shadow 0: only pixels brighter than their softened value change; red off keeps byte 2.
        RIP::IPictureDatabase* db = Database(W, H, step);
        auto a = Target<SharpenArguments>(db, 3.0f, true);
        a.highlight = 1.0f;
        a.shadow = 0.0f;
        a.green = a.blue = 1;
        CPixelDatabase p;
        ASSERT_EQ(p.imageEffectProcessor(kImageSharpen, a, rect, false), FilterStatus::done);
        const Image after = Read(db, W, H);
        int brightened = 0;
        for (size_t i = 0; i < after.size(); ++i) {
            ASSERT_EQ(ByteOf(after[i], 2), ByteOf(step[i], 2));
            const int d = ByteOf(step[i], 0) - ByteOf(q[i], 0);
            // With a shadow strength of 0 the fixed-point strength is 0 as well, so a darker or
            // equal pixel must keep its whole word.
            if (d <= 0) ASSERT_EQ(after[i], step[i]) << i;
            else {
                // Full strength adds the whole difference: 120 softened to 115 becomes 125. The
                // limit of 255 is not reached with these levels.
                ASSERT_EQ(ByteOf(after[i], 0), std::min(255, ByteOf(step[i], 0) + d)) << i;
                ++brightened;
            }
        }
        // Without this the loop would also pass if no pixel were brighter than its softened value,
        // and the highlight branch would go untested.
        EXPECT_GT(brightened, 0);
    }
    {
        // Half strengths: a difference of 10 adds 5, one of -3 takes 2.
        EXPECT_EQ(SharpenRule(100, 90, 0.5, 0.5), 105);
        // Pins the rounding: -3 at half strength is -1.5, floored to -2, which gives 98 and not
        // 99.
        EXPECT_EQ(SharpenRule(100, 103, 0.5, 0.5), 98);
        RIP::IPictureDatabase* db = Database(W, H, step);
        auto a = Target<SharpenArguments>(db, 3.0f, true);
        a.highlight = a.shadow = 0.5f;
        a.red = a.green = a.blue = 1;
        CPixelDatabase p;
        ASSERT_EQ(p.imageEffectProcessor(kImageSharpen, a, rect, false), FilterStatus::done);
        EXPECT_EQ(Read(db, W, H), Combined(step, q, rect, 7u, [](int o, int qq) { return SharpenRule(o, qq, 0.5, 0.5); }));
    }
    {
        // A flat area gives 128 in each colour byte; the mask byte stays.
        RIP::IPictureDatabase* db = Database(W, H, Image(size_t(W) * H, 0x3A506070u));
        auto a = Target<BaseImageProcessingArguments>(db, 6.0f, false);
        CPixelDatabase p;
        ASSERT_EQ(p.imageEffectProcessor(kImageHighpass, a, rect, false), FilterStatus::done);
        // Softening a flat area returns the same values, so O - Q + 128 is 128, or 0x80, in each
        // colour, while 0x3A stays in the mask byte.
        EXPECT_EQ(Read(db, W, H), Image(size_t(W) * H, 0x3A808080u));
    }
}

TEST_F(ImageEffectProcessorTest, OtherCodesAndARadiusOfZeroLeaveThePixels) {
    const Image before = Noise(W, H, 23, true);
    // The casts give the braced list a single element type, which the loop needs to deduce it.
    for (int16_t op : {int16_t(0), int16_t(4), int16_t(kImageSoften), int16_t(kImageSharpen), int16_t(kImageHighpass)}) {
        SCOPED_TRACE(op);
        RIP::IPictureDatabase* db = Database(W, H, before);
        // Each case has one reason to do nothing: codes 0 and 4 get a radius that would otherwise
        // work, while the three real operations get a radius of 0. Both count as done and not as
        // failures.
        auto a = Target<SharpenArguments>(db, op == 0 || op == 4 ? 5.0f : 0.0f, false);
        a.highlight = a.shadow = 1.0f;
        a.red = a.green = a.blue = 1;
        CPixelDatabase p;
        ASSERT_EQ(p.imageEffectProcessor(op, a, Rect{3, 3, 30, 30}, true), FilterStatus::done);
        EXPECT_EQ(Read(db, W, H), before);
    }
}

TEST_F(ImageEffectProcessorTest, SharpenReportsItsStepsInOrder) {
    const Image before = Noise(W, H, 2, false);
    RIP::IPictureDatabase* db = Database(W, H, before);
    RIP::IPictureDatabase* scratch = Database(W, H, before);
    RIP::IPictureDatabase* saved = Database(W, H, before);
    std::vector<float> seen;
    CPixelDatabase p;
    ASSERT_EQ(p.Sharpen(FilterPicture{W, H, false}, db, scratch, saved, Rect{0, 0, H, W}, 5.0f, 1, 1, true, true, true,
                        [&seen](float f) { seen.push_back(f); }, false),
              FilterStatus::done);
    // Stops the test here if nothing was reported, because front() and back() on an empty vector
    // are undefined.
    ASSERT_FALSE(seen.empty());
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_GE(seen.front(), 0.0f);
    // k = 2 whole passes, so five steps: the last starts at 4/5.
    EXPECT_GT(seen.back(), 0.79f);
    // The last report marks the start of a step and not the end of the work, so 1 is not expected
    // from Sharpen itself.
    EXPECT_LT(seen.back(), 1.0f);
}

TEST_F(ImageEffectProcessorTest, WithoutTheWriteBackBuffersTheTargetStaysAsItWasAndTheFailureIsShown) {
    Image before = Noise(W, H, 29, false);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) before[size_t(y) * W + x] |= (x < 24 ? 0u : 255u) << 24;
    const Rect rect{10, 10, 30, 30};
    RIP::IPictureDatabase* db = Database(W, H, before);
    auto a = Target<BaseImageProcessingArguments>(db, 8.0f, true);
    // The selection makes a blend necessary after the soften, and with it the row buffers that
    // this test holds back.
    a.canvas_has_selection = true;
    // Starts with values that a report would replace, so an untouched rectangle can be told from a
    // written one.
    Rect changed{1, 1, 1, 1};
    a.changed_rect = &changed;
    orvella_test::ShippedStrings strings;
    CPixelDatabase p;
    // Row buffers of the effect rectangle's width can be had, not of the
    // soften's wider work rectangle.
    p.SetMostRowWords(size_t(rect.right - rect.left));
    EXPECT_EQ(p.imageEffectProcessor(kImageSoften, a, rect, false), FilterStatus::no_memory);
    EXPECT_EQ(Read(db, W, H), before) << "no unblended soften left over the selection";
    // The count is asserted first because the next line indexes the list, and it also rules out a
    // second alert for the same failure.
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0], orvella_test::RecordingAlertPresenter::textOf("1_11"));
    EXPECT_EQ(changed.top, 1) << "no change reported";
}

TEST_F(ImageEffectProcessorTest, TheDiscApertureGoesToTheRegisteredFilterOrIsUnavailable) {
    const Image before = Noise(W, H, 31, false);
    RIP::IPictureDatabase* db = Database(W, H, before);
    auto a = Target<SharpenArguments>(db, 7.0f, false);
    a.aperture_type = kDiscAperture;
    a.highlight = 0.25f;
    a.shadow = 0.75f;
    const Rect rect{1, 2, 3, 4};
    // Relies on no disc filter being registered when the test starts.
    EXPECT_EQ(CPixelDatabase::applySoftenFilter(a, rect, true), FilterStatus::unavailable);
    EXPECT_EQ(Read(db, W, H), before);

    // Stands in for a real disc filter: it stores the scalar arguments of each call in order and
    // touches no pixels.
    struct Recording : IDiscFilter {
        struct Call {
            DiscFilterKind kind;
            float amount, highlight, shadow;
            bool obey, preview;
        };
        std::vector<Call> calls;
        FilterStatus apply_disc_filter(DiscFilterKind kind, const BaseImageProcessingArguments&, const Rect&,
                                       float amount, float highlight, float shadow, bool obey,
                                       bool preview) override {
            calls.push_back({kind, amount, highlight, shadow, obey, preview});
            return FilterStatus::done;
        }
    } recording;
    // set() hands back the filter registered before. The checks up to its return are EXPECTs, so a
    // failure among them cannot leave the test early with a pointer to the local `recording` still
    // registered.
    IDiscFilter* was = DiscFilter::set(&recording);
    EXPECT_EQ(CPixelDatabase::applySoftenFilter(a, rect, true), FilterStatus::done);
    EXPECT_EQ(CPixelDatabase::applyHighpassFilter(a, rect, false), FilterStatus::done);
    EXPECT_EQ(CPixelDatabase::applySharpenFilter(a, rect, true), FilterStatus::done);
    DiscFilter::set(was);
    ASSERT_EQ(recording.calls.size(), 3u);
    // Soften and highpass must pass strengths of 1 although the arguments hold 0.25 and 0.75;
    // sharpen alone hands those on. The obey flag follows each call's last argument.
    const Recording::Call want[] = {{DiscFilterKind::soften, 7.0f, 1.0f, 1.0f, true, false},
                                    {DiscFilterKind::highpass, 7.0f, 1.0f, 1.0f, false, false},
                                    {DiscFilterKind::sharpen, 7.0f, 0.25f, 0.75f, true, false}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(recording.calls[i].kind, want[i].kind);
        // Exact comparison of floats is sound here, since 7, 1, 0.25 and 0.75 have exact binary
        // forms and are handed over without arithmetic.
        EXPECT_EQ(recording.calls[i].amount, want[i].amount);
        EXPECT_EQ(recording.calls[i].highlight, want[i].highlight);
        EXPECT_EQ(recording.calls[i].shadow, want[i].shadow);
        EXPECT_EQ(recording.calls[i].obey, want[i].obey);
        EXPECT_EQ(recording.calls[i].preview, want[i].preview);
    }
}

} // namespace
} // namespace imaging_test
