// The pixel soften cascade against a plain reference of its formulas on
// documents of the picture model (every form, radius, rectangle, edge rule
// and mask flag, at 1 and 4 threads), the steps a radius gives, the partial
// pass held at a fraction of 1 for wide radii, the edge rule's runs, the
// progress reported and a store that cannot be read.
#include "imaging_fixture.h"

#include <algorithm>
#include <cmath>

#include "imaging/pixel_database.h"
#include "imaging/soften_kernels.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace imaging_test {
namespace {

using namespace Zantiq::Orvella::Imaging;

// ---- the reference: every formula written out entry by entry

struct RefPicture {
    // Both sides must be at least 1, because edge() divides by them or clamps to n - 1.
    int W, H;
    bool pattern;
    Image px;
    // Indexes rows of W words with no edge rule, so the caller must keep x and y inside the
    // picture. RefPass skips outside columns for this reason before it writes.
    uint32_t& at(int x, int y) { return px[size_t(y) * W + x]; }
    // One entry under the edge rule, on a line (a column when `column`).
    uint32_t edge(bool column, int line, int pos) const {
        const int lines = column ? W : H, along = column ? H : W;
        // The remainder of a negative number is negative in C++, so n is added and the remainder
        // taken again. For v = -1 and n = 6 a pattern gives (-1 + 6) % 6 = 5, the far side, while
        // the clamp gives 0.
        const auto fold = [this](int v, int n) { return pattern ? ((v % n) + n) % n : std::clamp(v, 0, n - 1); };
        // The line number is folded as well as the position, so a row above the picture reads row
        // 0, or the last row with the pattern flag set.
        const int l = fold(line, lines), p = fold(pos, along);
        return column ? px[size_t(p) * W + l] : px[size_t(l) * W + p];
    }
};

// Byte 0 is the lowest. Byte 3 carries the mask, where 0 is opaque and 255 is transparent.
uint32_t RefByte(uint32_t v, int b) { return (v >> (8 * b)) & 0xFF; }

// Weights 1, 2, 1 with the + 2 rounding to nearest. The largest sum, 4 * 255 + 2, still shifts
// down to 255, so no byte spills into the next one. With `mask` clear, byte 3 comes from the
// centre word unchanged.
uint32_t RefPlainTap(uint32_t l, uint32_t c, uint32_t r, bool mask) {
    uint32_t out = 0;
    for (int b = 0; b < 4; ++b) {
        const uint32_t v = b < 3 || mask ? (RefByte(l, b) + 2 * RefByte(c, b) + RefByte(r, b) + 2) >> 2 : RefByte(c, b);
        out |= v << (8 * b);
    }
    return out;
}

// Moves s towards f by m / 65536 and rounds halves upwards. The floor matters when f is below s:
// from 13 to 10 at m = 32768 the step is floor((-98304 + 32768) / 65536) = -1, giving 12, and from
// 10 to 13 it is +2, also 12. The final & 0xFF would wrap a result outside 0 to 255, so m has to
// stay within 0 to 65536.
uint32_t RefBlendByte(uint32_t s, uint32_t f, int32_t m) {
    const int64_t v = int64_t(s) + int64_t(std::floor((double((int64_t(f) - int64_t(s)) * m) + 32768.0) / 65536.0));
    return uint32_t(v) & 0xFF;
}

// Taps entry i with its neighbours s away, weighting each colour by its opacity so that
// transparent pixels lend no colour. The end branches read only the neighbour on the inner side,
// which needs 2 * s <= n. RefSoften's limit on k provides that. At s = 0 neither end branch is
// taken and the entry is its own neighbour on both sides.
uint32_t RefMasked(int i, int n, int s, const std::vector<uint32_t>& in) {
    const uint32_t c = in[size_t(i)];
    const auto a = [](uint32_t v) { return 255 - (v >> 24); };
    const auto colour = [&](int64_t wl, uint32_t l, int64_t wc, int64_t wr, uint32_t r, int64_t d) {
        uint32_t out = 0;
        for (int b = 0; b < 3; ++b)
            out |= uint32_t((wl * RefByte(l, b) + wc * RefByte(c, b) + wr * RefByte(r, b) + (d >> 1)) / d) << (8 * b);
        // Adding d >> 1 before dividing rounds to nearest. The callers return early when d is 0,
        // so the division is always defined.
        return out;
    };
    // No left neighbour exists here. Its colour weight is 0, but the mask sum counts it as
    // transparent: 257 is 255 for the missing entry plus 2 for rounding. An opaque centre and
    // neighbour therefore give 257 >> 2 = 64, a slightly transparent end.
    if (i < s) {
        const uint32_t r = in[size_t(i + s)];
        const int64_t d = 2 * a(c) + a(r);
        if (d == 0) return 0xFF000000u;
        return colour(0, 0, 2 * a(c), a(r), r, d) | (((2 * (c >> 24) + (r >> 24) + 257) >> 2) << 24);
    }
    if (i >= n - s) {
        const uint32_t l = in[size_t(i - s)];
        const int64_t d = 2 * a(c) + a(l);
        if (d == 0) return 0xFF000000u;
        return colour(a(l), l, 2 * a(c), 0, 0, d) | (((2 * (c >> 24) + (l >> 24) + 257) >> 2) << 24);
    }
    const uint32_t l = in[size_t(i - s)], r = in[size_t(i + s)];
    const int64_t d = 2 * a(c) + a(l) + a(r);
    if (d == 0) return 0xFF000000u;
    // 1020 is 4 * 255, meaning three opaque entries. The weighted formula reduces to the plain tap
    // here, and the mask byte is 0.
    if (d == 1020) return RefPlainTap(l, c, r, false) & 0x00FFFFFFu;
    return colour(a(l), l, 2 * a(c), a(r), r, d) | (((2 * (c >> 24) + (l >> 24) + (r >> 24) + 2) >> 2) << 24);
}

// The filtered line of a masked, alpha or user-mask pass.
std::vector<uint32_t> RefFormLine(SoftenForm form, const std::vector<uint32_t>& in, int s) {
    const int n = int(in.size());
    std::vector<uint32_t> out(in.size());
    for (int i = 0; i < n; ++i) {
        if (form == SoftenForm::masked) {
            out[size_t(i)] = RefMasked(i, n, s, in);
            continue;
        }
        // A neighbour past either end is replaced by the end entry of the line itself. The line
        // holds only the rectangle's pixels, so unlike the plain form these forms read nothing
        // outside the rectangle and ignore the pattern flag.
        const uint32_t l = i < s ? in[0] : in[size_t(i - s)];
        const uint32_t r = i >= n - s ? in[size_t(n - 1)] : in[size_t(i + s)];
        // The alpha form filters byte 3 and keeps the colour. A user mask holds its value in the
        // low byte of the word, so the result is that value alone.
        const int b = form == SoftenForm::alpha ? 3 : 0;
        const uint32_t v = (RefByte(l, b) + 2 * RefByte(in[size_t(i)], b) + RefByte(r, b) + 2) >> 2;
        out[size_t(i)] = form == SoftenForm::alpha ? (in[size_t(i)] & 0x00FFFFFFu) | (v << 24) : v;
    }
    return out;
}

// Blends one entry of the last pass, with s the source word, f the filtered word and m the weight
// out of 65536.
uint32_t RefFormBlend(SoftenForm form, uint32_t s, uint32_t f, int32_t m) {
    if (form == SoftenForm::alpha) return (s & 0x00FFFFFFu) | (RefBlendByte(s >> 24, f >> 24, m) << 24);
    if (form == SoftenForm::user_mask) return RefBlendByte(s & 0xFF, f & 0xFF, m);
    // The mask is blended first because it decides the colour. A fully transparent result gets
    // black. If only the source was transparent it has no colour worth mixing, so the filtered one
    // is taken whole; if only the filtered word is transparent, the source colour stays. Otherwise
    // the three colour bytes are blended.
    const uint32_t mask = RefBlendByte(s >> 24, f >> 24, m);
    uint32_t colour = s & 0x00FFFFFFu;
    if (mask == 255) colour = 0;
    else if ((s >> 24) == 255) colour = f & 0x00FFFFFFu;
    else if ((f >> 24) != 255)
        for (int b = 0, c = 0; b < 3; ++b, c = 0) colour = (colour & ~(0xFFu << (8 * b))) | (RefBlendByte(RefByte(s, b), RefByte(f, b), m) << (8 * b)), (void)c;
    return (mask << 24) | colour;
}

// One pass of the reference; `scratch` keeps what earlier passes (and the
// caller) left in it.
void RefPass(SoftenForm form, RefPicture& src, RefPicture& scratch, Rect r, int s, bool partial, int32_t m,
             bool mask) {
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (form == SoftenForm::plain) {
        // A whole pass also filters the s columns on each side, because the row taps below reach
        // that far. The partial pass filters only the rectangle's own columns, so its row taps
        // outside them read whatever scratch already holds. That makes the starting contents of
        // scratch part of the expected result.
        for (int x = partial ? r.left : r.left - s; x < (partial ? r.right : r.right + s); ++x) {
            if (x < 0 || x >= src.W) continue;
            for (int y = r.top; y < r.bottom; ++y)
                scratch.at(x, y) = RefPlainTap(src.edge(true, x, y - s), src.edge(true, x, y), src.edge(true, x, y + s), mask);
        }
        // Rows run only after the columns are finished. They read scratch alone, so writing the
        // results back into src cannot disturb a later tap.
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                const uint32_t f = RefPlainTap(scratch.edge(false, y, x - s), scratch.edge(false, y, x),
                                               scratch.edge(false, y, x + s), mask);
                if (!partial) {
                    src.at(x, y) = f;
                    continue;
                }
                // src still holds the result of the previous pass here, and the partial pass
                // blends from that towards the filtered value.
                const uint32_t sv = src.at(x, y);
                uint32_t out = 0;
                for (int b = 0; b < 4; ++b)
                    out |= (b < 3 || mask ? RefBlendByte(RefByte(sv, b), RefByte(f, b), m) : RefByte(sv, b)) << (8 * b);
                src.at(x, y) = out;
            }
        return;
    }
    // The other forms filter columns of the rectangle from src into scratch, then rows from
    // scratch back into src. Each line is copied out first, so a tap never sees an already
    // filtered entry.
    for (int x = r.left; x < r.right; ++x) {
        std::vector<uint32_t> line(static_cast<size_t>(h));
        for (int y = 0; y < h; ++y) line[size_t(y)] = src.at(x, r.top + y);
        const std::vector<uint32_t> out = RefFormLine(form, line, s);
        for (int y = 0; y < h; ++y) scratch.at(x, r.top + y) = out[size_t(y)];
    }
    for (int y = r.top; y < r.bottom; ++y) {
        std::vector<uint32_t> line(static_cast<size_t>(w));
        for (int x = 0; x < w; ++x) line[size_t(x)] = scratch.at(r.left + x, y);
        const std::vector<uint32_t> out = RefFormLine(form, line, s);
        for (int x = 0; x < w; ++x)
            src.at(r.left + x, y) = partial ? RefFormBlend(form, src.at(r.left + x, y), out[size_t(x)], m) : out[size_t(x)];
    }
}

// The cascade of the reference, its steps worked out afresh.
void RefSoften(SoftenForm form, RefPicture& src, RefPicture& scratch, Rect r, float radius, bool mask) {
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (radius == 0.0f) return;
    // The base 2 logarithm of half the shorter side, rounded down, keeps twice the widest spacing
    // within that side. A side of 53 gives 26.5 and kmax = 4; a side of 1 gives 0.5 and kmax = -1.
    const int kmax = int(std::floor(std::log(double(std::min(0.5f * w, 0.5f * h))) / 0.6931471805599453));
    float lr = float(std::log(double(radius)) / 0.6931471805599453);
    // A radius below 1 has a negative logarithm and is treated as 1.
    if (lr < 0) lr = 0;
    // For radius 5.5 on a rectangle 49 by 31, kmax is 3 and lr about 2.459, so k = 2: whole passes
    // at spacings 1 and 2, then a partial pass at spacing 4 with a fraction of about 0.459.
    const int k = std::min(kmax, int(std::floor(lr)));
    for (int i = 0; i < k; ++i) RefPass(form, src, scratch, r, 1 << i, false, 0, mask);
    const float fraction = std::min(lr - float(k), 1.0f);
    // With k = -1 the spacing is 0, since a shift by a negative count is undefined; each tap then
    // reads the same pixel three times. Adding 0.5 before the cast rounds the weight: radius 3
    // leaves 0.58496, which becomes 38336.
    RefPass(form, src, scratch, r, k < 0 ? 0 : 1 << k, true, int32_t(double(fraction) * 65536.0 + 0.5), mask);
}

// ---- the cases

struct CascadeCase {
    SoftenForm form;
    float radius;
    Rect rect;
    // In the reference only the plain form reads `pattern` and `mask`; cases that set them for
    // another form check that they have no effect there.
    bool pattern;
    bool mask;
};

constexpr int kW = 71, kH = 53;

// Run and Expected build their starting picture and scratch from the same seeds, so the two
// results can be compared word for word. Changing a seed or a size in one of them means changing
// it in the other.
class PixelCascadeTest : public ImagingTest {
protected:
    // Runs a case through the kernel at the given thread count; the picture's
    // (or mask's) words afterwards.
    Image Run(const CascadeCase& c, int threads, std::vector<float>* progress = nullptr) {
        omp_set_num_threads(threads);
        const FilterPicture pic{kW, kH, c.pattern};
        CPixelDatabase engine;
        FilterStatus status;
        // The values go into an ordinary vector without a lock, so this relies on the engine never
        // making two reports at once, even with 4 threads.
        const FilterProgress report = [progress](float f) {
            if (progress) progress->push_back(f);
        };
        if (c.form == SoftenForm::user_mask) {
            RIP::IPictureDatabase* source = MaskDatabase(kW, kH, MaskValues(1));
            RIP::IPictureDatabase* scratch = MaskDatabase(kW, kH, MaskValues(2));
            status = engine.SoftenAs(c.form, pic, source, scratch, c.rect, c.radius, report, c.mask);
            EXPECT_EQ(status, FilterStatus::done);
            const std::vector<uint8_t> values = ReadMask(source, kW, kH);
            // Widens each mask byte to a word, the layout Expected uses for the user-mask form.
            return Image(values.begin(), values.end());
        }
        Picture::canvas* doc = Document(kW, kH, Pixels(c.form));
        // Scratch starts as noise rather than blank, so leftovers read by the partial pass show up
        // in the comparison. Expected uses the same seed, 99.
        RIP::IPictureDatabase* scratch = Database(kW, kH, Noise(kW, kH, 99, true));
        status = engine.SoftenAs(c.form, pic, doc->pixel_db.get(), scratch, c.rect, c.radius, report, c.mask);
        EXPECT_EQ(status, FilterStatus::done);
        return Read(doc->pixel_db.get(), kW, kH);
    }

    Image Expected(const CascadeCase& c) {
        RefPicture src{kW, kH, c.pattern, {}}, scratch{kW, kH, c.pattern, {}};
        if (c.form == SoftenForm::user_mask) {
            const std::vector<uint8_t> a = MaskValues(1), b = MaskValues(2);
            src.px.assign(a.begin(), a.end());
            scratch.px.assign(b.begin(), b.end());
        } else {
            src.px = Pixels(c.form);
            scratch.px = Noise(kW, kH, 99, true);
        }
        RefSoften(c.form, src, scratch, c.rect, c.radius, c.mask);
        return src.px;
    }

    // Masked pictures mix opaque, transparent and part-transparent pixels.
    static Image Pixels(SoftenForm form) {
        Image px = Noise(kW, kH, 7, true);
        if (form == SoftenForm::masked)
            for (size_t i = 0; i < px.size(); ++i) {
                // Every fifth pixel is made opaque and every seventh transparent. A multiple of 35
                // meets both rules and ends transparent, because the second line runs last.
                if (i % 5 == 0) px[i] &= 0x00FFFFFFu;
                if (i % 7 == 0) px[i] |= 0xFF000000u;
            }
        return px;
    }
    static std::vector<uint8_t> MaskValues(unsigned seed) {
        const Image noise = Noise(kW, kH, seed, true);
        std::vector<uint8_t> out(noise.size());
        for (size_t i = 0; i < noise.size(); ++i) out[i] = uint8_t(noise[i] >> 5);
        return out;
    }
};

TEST_F(PixelCascadeTest, EveryFormMatchesTheFormulasAtOneAndFourThreads) {
    // Rect lists top, left, bottom, right. `inner` is thus 49 wide and 31 high, and `thin` is a
    // single row, which gives k = -1.
    const Rect whole{0, 0, kH, kW}, inner{9, 12, 40, 61}, corner{0, 0, 30, 25}, thin{20, 3, 21, 60};
    const CascadeCase cases[] = {
        {SoftenForm::plain, 3.0f, whole, false, false},   {SoftenForm::plain, 3.0f, whole, true, true},
        {SoftenForm::plain, 5.5f, inner, false, true},    {SoftenForm::plain, 5.5f, inner, true, false},
        {SoftenForm::plain, 17.0f, corner, true, true},   {SoftenForm::plain, 2.0f, corner, false, false},
        {SoftenForm::plain, 40.0f, whole, false, false},  {SoftenForm::plain, 9.0f, thin, true, true},
        {SoftenForm::masked, 3.0f, whole, false, false},  {SoftenForm::masked, 11.0f, inner, false, false},
        {SoftenForm::masked, 9.0f, thin, false, false},   {SoftenForm::masked, 40.0f, corner, false, false},
        {SoftenForm::alpha, 3.0f, whole, false, false},   {SoftenForm::alpha, 13.0f, inner, true, false},
        {SoftenForm::user_mask, 3.0f, whole, false, false}, {SoftenForm::user_mask, 6.5f, inner, false, false},
        {SoftenForm::user_mask, 40.0f, corner, true, false},
    };
    for (const CascadeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "form " << int(c.form) << " radius " << c.radius << " rect "
                                        << c.rect.left << "," << c.rect.top << " pattern " << c.pattern
                                        << " mask " << c.mask);
        // The reference is worked out once, so both thread counts are held to the same words.
        const Image expected = Expected(c);
        EXPECT_EQ(Run(c, 1), expected);
        EXPECT_EQ(Run(c, 4), expected);
    }
}

TEST_F(PixelCascadeTest, RadiiThatChangeNothing) {
    const Rect whole{0, 0, kH, kW};
    // 0: no change and no progress; 1 and below: k = 0 with fraction 0; a
    // rectangle one pixel high stops the cascade before it starts.
    const CascadeCase cases[] = {
        {SoftenForm::plain, 0.0f, whole, false, true}, {SoftenForm::plain, 1.0f, whole, false, true},
        {SoftenForm::plain, 0.4f, whole, true, true},  {SoftenForm::alpha, 1.0f, whole, false, false},
        {SoftenForm::plain, 25.0f, Rect{10, 0, 11, kW}, false, true},
    };
    // Pixels alters its noise only for the masked form, so this picture also serves the alpha
    // case. At radius 1 the weight is 0 and the blend adds floor(32768 / 65536) = 0.
    const Image original = Pixels(SoftenForm::plain);
    for (const CascadeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "radius " << c.radius);
        std::vector<float> progress;
        EXPECT_EQ(Run(c, 1, &progress), original);
        if (c.radius == 0.0f) EXPECT_TRUE(progress.empty());
    }
}

TEST_F(PixelCascadeTest, TheMaskedFormClearsTheColourOfTransparentPixelsOnAThinRectangle) {
    // The rectangle is column 5 alone, so k is -1 and one pass runs at spacing 0 with full weight.
    // Opaque and part-transparent pixels come back as they were; a transparent one has d = 0 and
    // becomes 0xFF000000.
    const CascadeCase c{SoftenForm::masked, 8.0f, Rect{0, 5, kH, 6}, false, false};
    const Image before = Pixels(SoftenForm::masked), after = Run(c, 1);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const uint32_t b = before[size_t(y) * kW + x];
            const uint32_t want = x == 5 && (b >> 24) == 255 ? 0xFF000000u : b;
            ASSERT_EQ(after[size_t(y) * kW + x], want) << x << "," << y;
        }
}

TEST_F(PixelCascadeTest, RadiusTwoIsOneWholePassAndRadiusThreeBlendsTheSecond) {
    // Radius 2 still has a partial pass at spacing 2, but its weight is 0, so only the whole pass
    // at spacing 1 shows.
    const SoftenSteps two = soften_steps(100, 100, 2.0f), three = soften_steps(100, 100, 3.0f);
    EXPECT_EQ(two.k, 1);
    EXPECT_EQ(two.fraction, 0.0f);
    EXPECT_EQ(three.k, 1);
    EXPECT_EQ(SoftenKernels::blend_weight(three.fraction), 38336);

    // On a document: radius 2 equals one whole pass at spacing 1.
    Picture::canvas* doc = Document(kW, kH, Pixels(SoftenForm::plain));
    Picture::canvas* other = Document(kW, kH, Pixels(SoftenForm::plain));
    RIP::IPictureDatabase* scratch = Database(kW, kH, Image(size_t(kW) * kH, 0xFF000000u));
    const FilterPicture pic{kW, kH, false};
    CPixelDatabase a, b;
    EXPECT_EQ(a.Soften(pic, doc->pixel_db.get(), scratch, Rect{0, 0, kH, kW}, 2.0f, {}, true), FilterStatus::done);
    ASSERT_TRUE(b.Init(*other, other->pixel_db, Picture::picture_database{}, Rect{0, 0, kH, kW}));
    ASSERT_TRUE(b.Init(pic, other->pixel_db.get(), scratch, Rect{0, 0, kH, kW}));
    EXPECT_EQ(b.SoftenConvolution(1, {}, true), FilterStatus::done);
    EXPECT_EQ(Read(doc->pixel_db.get(), kW, kH), Read(other->pixel_db.get(), kW, kH));
}

// A radius past 2^(kmax + 1) asks for a partial pass beyond 1; the blend is
// held at 1, so the colours never wrap and the soften stops growing there.
TEST_F(PixelCascadeTest, AWideRadiusHoldsThePartialPassAtOne) {
    // Half of 100 is 50, so kmax is 5. The logarithm of 64 is 6, leaving exactly 1 for the partial
    // pass, and that of 65 is about 6.022, leaving 1.022 before the limit.
    const SoftenSteps at64 = soften_steps(100, 100, 64.0f), at65 = soften_steps(100, 100, 65.0f);
    EXPECT_EQ(at64.k, 5);
    EXPECT_FLOAT_EQ(at64.raw_fraction, 1.0f);
    EXPECT_EQ(at65.k, 5);
    EXPECT_NEAR(at65.raw_fraction, 1.022, 0.001);
    EXPECT_EQ(at65.fraction, 1.0f);
    EXPECT_EQ(soften_steps(100, 100, 500.0f).fraction, 1.0f);

    // A hard edge (black beside white) softened by 65 and by 300: every byte
    // stays within the picture's range, and both equal radius 64.
    constexpr int kSide = 100;
    Image px(size_t(kSide) * kSide);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) px[size_t(y) * kSide + x] = x < 50 ? 0x00000000u : 0x00FFFFFFu;
    const auto run = [&](float radius) {
        Picture::canvas* doc = Document(kSide, kSide, px);
        RIP::IPictureDatabase* scratch = Database(kSide, kSide, Image(px.size(), 0xFF000000u));
        CPixelDatabase engine;
        EXPECT_EQ(engine.Soften(FilterPicture{kSide, kSide, false}, doc->pixel_db.get(), scratch,
                                Rect{0, 0, kSide, kSide}, radius, {}, false),
                  FilterStatus::done);
        return Read(doc->pixel_db.get(), kSide, kSide);
    };
    const Image r64 = run(64.0f), r65 = run(65.0f), r300 = run(300.0f);
    EXPECT_EQ(r65, r64);
    EXPECT_EQ(r300, r64);
    // The soften is monotone across the edge: a wrapped colour would break it.
    for (int x = 1; x < kSide; ++x) EXPECT_GE(r65[size_t(50) * kSide + x] & 0xFF, r65[size_t(50) * kSide + x - 1] & 0xFF);
    // The same holds for the masked and user-mask forms.
    CascadeCase wide{SoftenForm::masked, 65.0f, Rect{0, 0, kH, kW}, false, false};
    // On this 71 by 53 rectangle kmax is 4, so 65 leaves about 2.02 and 2000 about 6.97. Both are
    // held at 1 and must give the same picture.
    const Image masked65 = Run(wide, 1);
    wide.radius = 2000.0f;
    EXPECT_EQ(Run(wide, 1), masked65);
}

TEST_F(PixelCascadeTest, AConstantColourStaysConstantAndAPatternMixesItsEdges) {
    Image flat(size_t(kW) * kH, 0x00336699u);
    Picture::canvas* doc = Document(kW, kH, flat);
    // These words differ from the flat colour in each byte, so a scratch column read before it was
    // written would alter the result.
    RIP::IPictureDatabase* scratch = Database(kW, kH, Image(flat.size(), 0xFF000000u));
    CPixelDatabase engine;
    EXPECT_EQ(engine.Soften(FilterPicture{kW, kH, false}, doc->pixel_db.get(), scratch, Rect{0, 0, kH, kW}, 20.0f,
                            {}, true),
              FilterStatus::done);
    EXPECT_EQ(Read(doc->pixel_db.get(), kW, kH), flat);

    // Left half black, right half white: with the pattern flag the left edge
    // column takes in the white of the right edge.
    Image halves(size_t(kW) * kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) halves[size_t(y) * kW + x] = x < kW / 2 ? 0u : 0x00FFFFFFu;
    for (const bool pattern : {false, true}) {
        Picture::canvas* d = Document(kW, kH, halves);
        CPixelDatabase e;
        EXPECT_EQ(e.Soften(FilterPicture{kW, kH, pattern}, d->pixel_db.get(), scratch, Rect{0, 0, kH, kW}, 4.0f, {},
                           false),
                  FilterStatus::done);
        const Image out = Read(d->pixel_db.get(), kW, kH);
        // Radius 4 gives whole passes at 1 and 2, which reach 3 pixels, far short of the white
        // starting at column 35. With the pattern flag column 0 has column 70 as its left
        // neighbour, and the first pass alone gives (255 + 2) >> 2 = 64.
        EXPECT_EQ(out[size_t(10) * kW] != 0u, pattern);
        // Mask bytes are never filtered with the flag clear.
        for (uint32_t v : out) ASSERT_EQ(v >> 24, 0u);
    }
}

TEST_F(PixelCascadeTest, MaskedTapsAtTheirEnds) {
    using namespace SoftenKernels;
    // All opaque: the plain tap with mask 0; all transparent: transparent black.
    EXPECT_EQ(masked_tap(0x00102030u, 0x00405060u, 0x00708090u), plain_tap(0x00102030u, 0x00405060u, 0x00708090u, true));
    EXPECT_EQ(masked_tap(0xFF102030u, 0xFF405060u, 0xFF708090u), 0xFF000000u);
    // First entry, opaque centre and right neighbour: mask (0 + 0 + 257) >> 2.
    uint32_t in[3] = {0x00AABBCCu, 0x00AABBCCu, 0x00AABBCCu}, out[3];
    masked_line(in, out, 3, 1);
    // 257 >> 2 is 64, or 0x40. The colour is unchanged because both weighted entries are equal,
    // and the last entry mirrors the first. Only the middle one has two neighbours and stays
    // opaque.
    EXPECT_EQ(out[0], 0x40AABBCCu);
    EXPECT_EQ(out[1], 0x00AABBCCu);
    EXPECT_EQ(out[2], 0x40AABBCCu);
}

TEST_F(PixelCascadeTest, ProgressRisesThroughEveryPass) {
    const CascadeCase c{SoftenForm::plain, 6.0f, Rect{0, 0, kH, kW}, false, false};
    for (const int threads : {1, 4}) {
        std::vector<float> progress;
        (void)Run(c, threads, &progress);
        // k = 2: whole passes at 1 and 2 (w + h + 2s lines each), the partial at 4 (w + h).
        ASSERT_EQ(progress.size(), size_t((kW + kH + 2) + (kW + kH + 4) + (kW + kH)));
        EXPECT_EQ(progress.front(), 0.0f);
        EXPECT_LT(progress.back(), 1.0f);
        EXPECT_GT(progress.back(), 0.99f);
        EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    }
}

TEST_F(PixelCascadeTest, RunsFollowTheEdgeRule) {
    // A 6 x 4 picture whose pixel (x, y) is 10 y + x.
    constexpr int w = 6, h = 4;
    Image px(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) px[size_t(y) * w + x] = uint32_t(10 * y + x);
    Picture::canvas* doc = Document(w, h, px);
    RIP::IPictureDatabase* db = doc->pixel_db.get();
    struct Case {
        bool pattern, column;
        int line, start, count;
        std::vector<uint32_t> want;
    };
    // In the second case position -2 wraps to 4 and reads 14, where the first case clamps it to 0
    // and reads 10. In the sixth, column 7 wraps to column 1 and row -2 to row 2, so the run
    // begins at 21.
    const Case cases[] = {
        {false, false, 1, -2, 10, {10, 10, 10, 11, 12, 13, 14, 15, 15, 15}},
        {true, false, 1, -2, 10, {14, 15, 10, 11, 12, 13, 14, 15, 10, 11}},
        {false, false, -3, 4, 4, {4, 5, 5, 5}},
        {true, false, -1, 0, 2, {30, 31}},
        {false, true, 2, -1, 6, {2, 2, 12, 22, 32, 32}},
        {true, true, 7, -2, 8, {21, 31, 1, 11, 21, 31, 1, 11}},
        {false, false, 2, 9, 3, {25, 25, 25}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pattern << c.column << " line " << c.line << " start " << c.start);
        std::vector<uint32_t> run(size_t(c.count));
        const FilterPicture p{w, h, c.pattern};
        const bool ok = c.column ? CPixelDatabase::PBGetExtendedColumn(p, db, c.line, c.start, c.count, run.data())
                                 : CPixelDatabase::PBGetExtended(p, db, c.line, c.start, c.count, run.data());
        EXPECT_TRUE(ok);
        EXPECT_EQ(run, c.want);
    }
    // Writes keep to the picture: the part inside only, nothing for a line outside.
    const std::vector<uint32_t> nines(8, 99u);
    const FilterPicture p{w, h, false};
    // Positions -3 to 1 are offered and only columns 0 and 1 lie inside. The next two writes name
    // a row above and a column just past the right edge; they change nothing yet still report
    // success.
    EXPECT_TRUE(CPixelDatabase::PBPutExtended(p, db, 0, -3, 5, nines.data()));
    EXPECT_TRUE(CPixelDatabase::PBPutExtended(p, db, -1, 0, 6, nines.data()));
    EXPECT_TRUE(CPixelDatabase::PBPutExtendedColumn(p, db, 6, 0, 4, nines.data()));
    Image want = px;
    want[0] = want[1] = 99u;
    EXPECT_EQ(Read(db, w, h), want);
}

TEST_F(PixelCascadeTest, AStoreThatCannotBeReadIsReported) {
    // The picture claims more rows than the database holds: the runs past the
    // database fail, and the cascade says so.
    Picture::canvas* doc = Document(kW, kH, Pixels(SoftenForm::plain));
    RIP::IPictureDatabase* scratch = Database(kW, kH, Image(size_t(kW) * kH, 0xFF000000u));
    CPixelDatabase engine;
    const FilterPicture tall{kW, 2000, false};
    EXPECT_EQ(engine.Soften(tall, doc->pixel_db.get(), scratch, Rect{0, 0, 2000, kW}, 5.0f, {}, false),
              FilterStatus::store_failed);
    // A missing scratch store must come back as the same status, on an engine that has just failed
    // once.
    EXPECT_EQ(engine.Soften(FilterPicture{kW, kH, false}, doc->pixel_db.get(), nullptr, Rect{0, 0, kH, kW}, 5.0f,
                            {}, false),
              FilterStatus::store_failed);
}

// The function is static and needs no picture, so a plain TEST is enough. The reach exceeds the
// radius for each nonzero radius here, 13 for 10, and is 0 when there is no soften.
TEST(PixelSidebearing, ReachOfARadius) {
    EXPECT_EQ(CPixelDatabase::SoftenSidebearing(0.0f), 0);
    EXPECT_EQ(CPixelDatabase::SoftenSidebearing(1.0f), 2);
    EXPECT_EQ(CPixelDatabase::SoftenSidebearing(4.0f), 6);
    EXPECT_EQ(CPixelDatabase::SoftenSidebearing(10.0f), 13);
}

} // namespace
} // namespace imaging_test
