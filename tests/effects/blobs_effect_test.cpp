// Blobs through the effects framework: the blob field's pull and picture
// positions, the placing from the seed, the ranges checked before any work,
// repeatable runs in one undo step with mask bytes kept, the fallback when
// the clipboard holds no image, the pixels of one thread at any number of
// them, the played line giving the pixels of the run it names, and the
// record's token bytes.
#include "effects_fixture.h"
#include "support/simd_form_environment.h"

#include <omp.h>

#include <cmath>
#include <cwchar>
#include <algorithm>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "brush/engine/engine_context.h"
#include "canvasedit/clipboard_holder.h"
#include "effects/esoterica/blobs_effect.h"
#include "effects/focus/focus_filter_commands.h"
#include "imaging/displacement_sampling.h"
#include "support/current_brush.h"
#include "support/session_text.h"
#include "support/word_hashes.h"
#include "tools/dropper_tool.h"
#include "utility/random.h"
#include "utility/simd_level.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace effects_test {
namespace {

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

constexpr const char* kBlobsHead = "is_orvella_3\nscript_version_number version 15\n";

class BlobsEffectTest : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        Fx::declaration<Fx::BlobsLine>().attachScript();
        previousDoor = Fx::BlobsScript::set(nullptr);
        Fx::attach_blobs_effect(Fx::effects_services());
    }
    void TearDown() override {
        Fx::BlobsScript::set(previousDoor);
        EffectsTest::TearDown();
    }
    Fx::BlobsEffect* Effect() { return dynamic_cast<Fx::BlobsEffect*>(manager->findEffect(Fx::kBlobsName)); }
    bool Run(Fx::BlobsArguments& a) { return Fx::run_focus_filter(Fx::kBlobsName, &a, Fx::kBlobsEffectToken); }
    Fx::IBlobsScript* previousDoor = nullptr;
};

namespace simd = ::Zantiq::Orvella::Utility::simd;

// Each instruction-set form this processor has, the avx2 form with and
// without its 512-bit walk.
struct WalkForm {
    simd::Level level;
    bool wide;
};
std::vector<WalkForm> WalkForms() {
    std::vector<WalkForm> forms;
    for (const simd::Level level : {simd::Level::scalar, simd::Level::sse2, simd::Level::avx2})
        if (int(level) <= int(simd::detected_level())) forms.push_back({level, false});
    if (simd::avx512_usable(simd::current_processor_report())) forms.push_back({simd::Level::avx2, true});
    return forms;
}
std::string WalkFormName(const WalkForm& f) { return std::string(simd::level_name(f.level)) + (f.wide ? "+512" : ""); }

// The forms in use before, put back however a test ends.
struct RestoreForms {
    simd::Level level = simd::active_level();
    bool wide = simd::avx512_active();
    ~RestoreForms() {
        simd::set_active_level(level);
        simd::set_avx512_active(wide);
    }
};
void UseForm(const WalkForm& f) {
    simd::set_active_level(f.level);
    simd::set_avx512_active(f.wide);
}

Fx::Blob BlobAt(float x, float y, float radius, uint32_t colour = 0) {
    return Fx::Blob{x, y, 0.5f / radius, radius * radius, colour};
}

TEST(BlobFieldTest, APointIsPulledByEveryBlobItPassesAndMappedInsideTheOneThatHoldsIt) {
    struct Case {
        const char* what;
        std::vector<Fx::Blob> blobs;
        int16_t fill;
        double x, y;
        int index, fx, fy;
    } cases[] = {
        // trunc(x * 65536 + 0.5): toward zero, so -2.5 gives -163839.
        {"no blob: the point itself", {}, Fx::kBlobOwnColour, 3.25, -2.5, -1, 212992, -163839},
        // d = 4, r = 2: pulled to 4 - 4 / 4 = 3 from the centre.
        {"outside one blob: pulled toward it", {BlobAt(0, 0, 2)}, Fx::kBlobOwnColour, 4, 0, -1, 3 * 65536, 0},
        {"the rim lies outside and is pulled to the centre", {BlobAt(0, 0, 2)}, Fx::kBlobOwnColour, 0, 2, -1, 0, 0},
        // Inside: the square around the blob shows the whole 100 x 50 picture.
        {"inside with a picture fill", {BlobAt(10, 10, 2)}, Fx::kBlobClipboard, 11, 9, 0, int(0.75 * 100 * 65536),
         int(0.25 * 50 * 65536)},
        {"inside with its own colour: the position untouched", {BlobAt(10, 10, 2)}, Fx::kBlobOwnColour, 10, 10, 0, 7, 9},
        // The first blob pulls (6, 0) to 6 - 1 / 6 ~ 5.83, inside the second.
        {"a pulled point lands in a later blob", {BlobAt(0, 0, 1), BlobAt(5.5f, 0, 0.5f)}, Fx::kBlobOwnColour, 6, 0, 1,
         7, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fx::BlobField field;
        field.blobs = c.blobs;
        field.fill = c.fill;
        field.sourceWidth = 100.0f * 65536.0f;
        field.sourceHeight = 50.0f * 65536.0f;
        int fx = 7, fy = 9;
        EXPECT_EQ(field.solve(c.x, c.y, fx, fy), c.index);
        EXPECT_EQ(fx, c.fx);
        EXPECT_EQ(fy, c.fy);
        // The batched walk, in each form, answers the same for the point.
        const RestoreForms restore;
        for (const WalkForm& form : WalkForms()) {
            UseForm(form);
            int index = -2, bx = 7, by = 9;
            field.solveBatch(&c.x, &c.y, 1, &index, &bx, &by);
            EXPECT_EQ(index, c.index) << WalkFormName(form);
            EXPECT_EQ(bx, c.fx) << WalkFormName(form);
            EXPECT_EQ(by, c.fy) << WalkFormName(form);
        }
    }
    ORVELLA_SAY_SIMD_FORMS_NOT_RUN();
}

// In every instruction-set form the processor has: the scalar walk serves
// where the vector form does not.
TEST(BlobFieldTest, TheBatchedWalkAnswersExactlyAsOnePointAtATime) {
    const RestoreForms restore;
    for (const WalkForm& form : WalkForms())
    for (const int16_t fill : {Fx::kBlobOwnColour, Fx::kBlobCloneSource}) {
        SCOPED_TRACE(WalkFormName(form));
        UseForm(form);
        Fx::BlobField field;
        field.fill = fill;
        field.sourceWidth = 64.0f * 65536.0f, field.sourceHeight = 48.0f * 65536.0f;
        ::Zantiq::Orvella::Utility::seed = 271828;
        Fx::place_blobs(field, 30, Rect{0, 0, 60, 80}, 3, 4, 6.0, 20.0);
        std::vector<double> xs, ys;
        for (int i = 0; i < 997; ++i) {
            xs.push_back(std::fmod(i * 7.31, 90.0) - 3.0);
            ys.push_back(std::fmod(i * 3.17, 70.0) - 2.0);
        }
        for (size_t at = 0; at < xs.size(); at += 5) {
            const int count = int(std::min<size_t>(size_t(Fx::BlobField::kBlobBatch), xs.size() - at)) - int(at % 3);
            int index[Fx::BlobField::kBlobBatch], fx[Fx::BlobField::kBlobBatch], fy[Fx::BlobField::kBlobBatch];
            field.solveBatch(xs.data() + at, ys.data() + at, count, index, fx, fy);
            for (int i = 0; i < count; ++i) {
                int ex = 0, ey = 0;
                const int expected = field.solve(xs[at + size_t(i)], ys[at + size_t(i)], ex, ey);
                ASSERT_EQ(index[i], expected) << at + size_t(i);
                if (expected >= 0 && fill == Fx::kBlobOwnColour) continue;
                ASSERT_EQ(fx[i], ex) << at + size_t(i);
                ASSERT_EQ(fy[i], ey) << at + size_t(i);
            }
        }
    }
    ORVELLA_SAY_SIMD_FORMS_NOT_RUN();
}

// The vector walks' lanes on the points where a wrong lane shows: on a rim
// (d^2 = r^2 is outside), on a centre (d^2 = 0), just inside and just
// outside, in batches of every length up to two registers and a lane, so a
// point sits in each lane beside points that stop or walk on. A point inside
// a blob of its own colour keeps what its places held.
TEST(BlobFieldTest, EachLaneOfTheVectorWalkAnswersAsThePointAlone) {
    Fx::BlobField field;
    field.blobs = {BlobAt(0, 0, 2), BlobAt(20, 5, 3), BlobAt(-7.5f, 9, 1.5f)};
    const double nextBelowTwo = std::nextafter(2.0, 0.0), nextAboveTwo = std::nextafter(2.0, 4.0);
    const double points[][2] = {{0, 2},  {0, 0},          {20, 5},      {0, nextBelowTwo}, {nextAboveTwo, 0},
                                {23, 5}, {-7.5, 10.5},    {-7.5, 10.4}, {100, -40},        {40, 5}};
    constexpr int kPoints = int(std::size(points));
    constexpr int kUntouched = 0x7A7A7A7A;
    const RestoreForms restore;
    for (const WalkForm& form : WalkForms())
    for (int count = 1; count <= 9; ++count)
    for (int first = 0; first + count <= kPoints; ++first) {
        SCOPED_TRACE(WalkFormName(form) + ", " + std::to_string(count) + " from " + std::to_string(first));
        UseForm(form);
        double xs[kPoints], ys[kPoints];
        int index[kPoints], fx[kPoints], fy[kPoints];
        for (int i = 0; i < count; ++i) {
            xs[i] = points[first + i][0], ys[i] = points[first + i][1];
            fx[i] = fy[i] = kUntouched;
        }
        field.solveBatch(xs, ys, count, index, fx, fy);
        for (int i = 0; i < count; ++i) {
            int ex = kUntouched, ey = kUntouched;
            ASSERT_EQ(index[i], field.solve(xs[i], ys[i], ex, ey)) << i;
            EXPECT_EQ(fx[i], ex) << i;
            EXPECT_EQ(fy[i], ey) << i;
        }
    }
    ORVELLA_SAY_SIMD_FORMS_NOT_RUN();
}

TEST(BlobFieldTest, ASeedOfNoughtPutsEveryBlobAtTheFarCornerWithTheLargestRadius) {
    ::Zantiq::Orvella::Utility::seed = 0;
    Fx::BlobField field;
    const Rect r{5, 10, 25, 40}; // top, left, bottom, right
    Fx::place_blobs(field, 3, r, 100, 200, 50.0, 70.0);
    ASSERT_EQ(field.blobs.size(), 3u);
    for (const Fx::Blob& b : field.blobs) {
        EXPECT_EQ(b.centerX, 100.0f + 10.0f + 30.0f);
        EXPECT_EQ(b.centerY, 200.0f + 5.0f + 20.0f);
        EXPECT_EQ(b.radiusSquared, 35.0f * 35.0f);
        EXPECT_EQ(b.inverseDiameter, float(0.5 / 35.0));
    }
    // Sizes in the other order: the radii still lie between the two halves.
    ::Zantiq::Orvella::Utility::seed = 12345;
    Fx::place_blobs(field, 200, r, 0, 0, 70.0, 50.0);
    for (const Fx::Blob& b : field.blobs) {
        EXPECT_GE(std::sqrt(b.radiusSquared), 25.0f - 1e-3f);
        EXPECT_LE(std::sqrt(b.radiusSquared), 35.0f + 1e-3f);
        EXPECT_GE(b.centerX, 10.0f);
        EXPECT_LE(b.centerX, 40.0f);
    }
}

TEST(BlobSeedTest, NewRecordsDrawNewSeedsAndTheTextParsesAsANumber) {
    ::Zantiq::Orvella::Utility::seed = 42;
    const Fx::BlobsArguments first;
    const Fx::BlobsArguments second;
    EXPECT_NE(first.blobSeed, second.blobSeed);
    EXPECT_EQ(second.blobSeed, std::to_wstring(::Zantiq::Orvella::Utility::seed));
    struct Case {
        const wchar_t* text;
        int32_t value;
    } cases[] = {{L"0", 0}, {L"2147483646", 2147483646}, {L"  -12x", -12}, {L"+7", 7}, {L"abc", 0}, {L"", 0},
                 {L"99999999999", INT32_MAX}};
    for (const Case& c : cases) EXPECT_EQ(Fx::blob_seed_value(c.text), c.value) << std::string(c.text, c.text + wcslen(c.text));
}

TEST_F(BlobsEffectTest, EachNumberIsCheckedWithItsBoundsIncludedBeforeAnyWork) {
    Picture::canvas* c = Shown(16, 16);
    const Image start = Noise(16, 16, 5);
    Write(c, start);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float Fx::BlobsArguments::*field;
        float most;
    } fields[] = {{&Fx::BlobsArguments::numberOfBlobs, 30000.0f},
                  {&Fx::BlobsArguments::minSize, 1000.0f},
                  {&Fx::BlobsArguments::maxSize, 1000.0f},
                  {&Fx::BlobsArguments::subsample, 200.0f}};
    for (const Case& f : fields) {
        for (const float v : {f.most + 0.5f, 0.5f, nan, -1.0f}) {
            Fx::BlobsArguments a;
            a.*(f.field) = v;
            SCOPED_TRACE(v);
            EXPECT_FALSE(Effect()->acceptsArguments(&a));
            EXPECT_FALSE(Run(a));
            EXPECT_EQ(Read(c), start);
        }
        for (const float v : {f.most, 1.0f, 1.5f}) {
            Fx::BlobsArguments a;
            a.numberOfBlobs = 2.0f, a.subsample = 1.0f, a.minSize = a.maxSize = 4.0f;
            a.*(f.field) = v;
            EXPECT_TRUE(Effect()->acceptsArguments(&a)) << v;
        }
    }
}

TEST_F(BlobsEffectTest, TheSameSeedGivesTheSamePicturesInOneStepWithMaskBytesKept) {
    const int w = 40, h = 30;
    Picture::canvas* c = Shown(h, w);
    Image start = Noise(w, h, 9);
    for (size_t i = 0; i < start.size(); ++i) start[i] |= uint32_t(i % 7) << 24;
    Write(c, start);
    Fx::BlobsArguments a;
    a.numberOfBlobs = 6.0f, a.minSize = 8.0f, a.maxSize = 14.0f, a.subsample = 3.0f;
    a.blobSeed = L"777";
    const int steps = Steps(c);
    ASSERT_TRUE(Run(a));
    EXPECT_EQ(Steps(c), steps + 1);
    const Image out = Read(c);
    ASSERT_NE(out, start);
    for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i] >> 24, start[i] >> 24) << i;
    // Blob centres take the blobs' own colour.
    const uint32_t own = Zantiq::Orvella::Tools::DropperColors::get().VariableColorValue() & 0xFFFFFFu;
    int ownPixels = 0;
    for (const uint32_t v : out) ownPixels += (v & 0xFFFFFFu) == own;
    EXPECT_GT(ownPixels, 30);
    Picture::undo(false);
    EXPECT_EQ(Read(c), start);
    // Whatever the stream's state, the seed text decides the picture.
    ::Zantiq::Orvella::Utility::seed = 99;
    ASSERT_TRUE(Run(a));
    EXPECT_EQ(Read(c), out);
    Picture::undo(false);
    a.blobSeed = L"778";
    ASSERT_TRUE(Run(a));
    EXPECT_NE(Read(c), out);
}

// The rows are walked and coloured on the worker threads in batches: any
// number of them gives the pixels rows made one at a time gave (pinned by
// their hash), rims at the batches' seams and mask bytes included.
TEST_F(BlobsEffectTest, AnyNumberOfThreadsMakesThePixelsOfRowsMadeInTurn) {
    const int w = 45, h = 150;
    Picture::canvas* c = Shown(h, w);
    Image start = Noise(w, h, 5);
    for (size_t i = 0; i < start.size(); ++i) start[i] |= uint32_t(i % 5) << 24;
    Fx::BlobsArguments a;
    a.numberOfBlobs = 25.0f, a.minSize = 6.0f, a.maxSize = 30.0f, a.subsample = 3.0f;
    a.blobSeed = L"4242";
    const int threads = omp_get_max_threads();
    for (const int t : {1, 4}) {
        SCOPED_TRACE(t);
        Write(c, start);
        omp_set_num_threads(t);
        const bool ran = Run(a);
        omp_set_num_threads(threads);
        ASSERT_TRUE(ran);
        const Image out = Read(c);
        EXPECT_EQ(orvella_test::fnv1a_word_bytes(1469598103934665603ull, out), 0x8bf91d77a09d22bcull);
        for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i] >> 24, start[i] >> 24) << i;
    }
}

// The plain rule of a run over `rect` of a w x h picture `start` at the
// document's origin, pixel by pixel: the field walked for each pixel's centre
// alone (solve), the pushed picture's bilinear sample or the blob's colour,
// and on a rim (a blob index differing from the left, upper or upper right
// neighbour's inside the rectangle) the rounded mean of the samples walked one
// by one, each the nearest pixel. The samples read the picture with every
// pixel outside the rectangle transparent black; pixels outside it stay.
// `rims` counts the rim pixels.
Image PlainRulePixels(const Image& start, int w, int h, const Fx::BlobsArguments& a, const Rect& rect, int& rims) {
    Fx::BlobField field;
    ::Zantiq::Orvella::Utility::seed = Fx::blob_seed_value(a.blobSeed);
    Fx::place_blobs(field, int(a.numberOfBlobs), rect, 0, 0, double(a.minSize), double(a.maxSize));
    Image read(start.size(), 0xFF000000u);
    for (int y = rect.top; y < rect.bottom; ++y)
        for (int x = rect.left; x < rect.right; ++x) read[size_t(y) * size_t(w) + size_t(x)] = start[size_t(y) * size_t(w) + size_t(x)];
    namespace Im = Zantiq::Orvella::Imaging;
    const Im::SamplePlane plane{read.data(), w, h, ptrdiff_t(w), Im::PlaneEdges::kClamp, 0};
    const int n = int(a.subsample);
    const double step = 1.0 / n, offset = 0.5 * step - 0.5;
    Image expected = start;
    std::vector<int> above(size_t(w), 0), here(size_t(w), 0);
    rims = 0;
    for (int y = rect.top; y < rect.bottom; ++y) {
        for (int x = rect.left; x < rect.right; ++x) {
            int fx = 0, fy = 0;
            const int index = field.solve(double(x), double(y), fx, fy);
            here[size_t(x)] = index;
            uint32_t colour = index < 0 ? Im::sample_plane(plane, fx, fy, Im::SampleForm::kBilinear)
                                        : field.blobs[size_t(index)].color;
            if ((x > rect.left && index != here[size_t(x) - 1]) ||
                (y > rect.top && (index != above[size_t(x)] || (x + 1 < rect.right && index != above[size_t(x) + 1])))) {
                ++rims;
                uint32_t red = 0, green = 0, blue = 0;
                double sy = y + offset;
                for (int j = 0; j < n; ++j, sy += step) {
                    double sx = x + offset;
                    for (int i = 0; i < n; ++i, sx += step) {
                        int px = 0, py = 0;
                        const int at = field.solve(sx, sy, px, py);
                        const uint32_t v =
                            at >= 0 ? field.blobs[size_t(at)].color
                                    : Im::sample_plane(plane, int64_t((int64_t(px) + 32768) >> 16) << 16,
                                                       int64_t((int64_t(py) + 32768) >> 16) << 16,
                                                       Im::SampleForm::kNearest);
                        red += (v >> 16) & 0xFF, green += (v >> 8) & 0xFF, blue += v & 0xFF;
                    }
                }
                const uint32_t count = uint32_t(n * n), half = count / 2;
                colour = ((red + half) / count) << 16 | ((green + half) / count) << 8 | ((blue + half) / count);
            }
            const size_t i = size_t(y) * size_t(w) + size_t(x);
            expected[i] = (start[i] & 0xFF000000u) | (colour & 0xFFFFFFu);
        }
        std::swap(above, here);
    }
    return expected;
}

// The run's pixels, in every form, are those of the plain rule pixel by
// pixel: the field walked for each pixel's centre alone (solve), the pushed
// picture's bilinear sample or the blob's colour, and on a rim (a blob
// index differing from the left, upper or upper right neighbour's) the
// rounded mean of the samples walked one by one, each the nearest pixel.
TEST_F(BlobsEffectTest, EveryPixelIsThePlainRuleOfItsOwnWalk) {
    const int w = 301, h = 37;
    Picture::canvas* c = Shown(h, w);
    Image start = Noise(w, h, 11);
    for (size_t i = 0; i < start.size(); ++i) start[i] |= uint32_t(i % 3) << 24;
    Fx::BlobsArguments a;
    a.numberOfBlobs = 40.0f, a.minSize = 3.0f, a.maxSize = 16.0f, a.subsample = 3.0f;
    a.blobSeed = L"31337";
    int rims = 0;
    const Image expected = PlainRulePixels(start, w, h, a, Rect{0, 0, short(h), short(w)}, rims);
    ASSERT_GT(rims, 200);
    const RestoreForms restore;
    for (const WalkForm& form : WalkForms()) {
        SCOPED_TRACE(WalkFormName(form));
        UseForm(form);
        Write(c, start);
        ASSERT_TRUE(Run(a));
        const Image out = Read(c);
        for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], expected[i]) << i % size_t(w) << ", " << i / size_t(w);
        Picture::undo(false);
    }
    ORVELLA_SAY_SIMD_FORMS_NOT_RUN();
}

// A rectangle narrower than the picture (a selection's) is read row by row,
// one as wide as the picture a tile at a time: both give the plain rule, the
// narrow one sampling transparent black beyond its sides, and leave the
// pixels outside alone. Several tiles across and down, so that the reads
// cross tile seams.
TEST_F(BlobsEffectTest, ARectangleOfAnyWidthGivesThePlainRuleAndLeavesTheRestAlone) {
    namespace tile_store = Zantiq::Orvella::Picture::tile_store;
    constexpr int kWidth = 530, kHeight = 260;
    static_assert(kWidth > 2 * Zantiq::Orvella::RIP::kTileSize && kHeight > Zantiq::Orvella::RIP::kTileSize);
    Image start = Noise(kWidth, kHeight, 21);
    for (size_t i = 0; i < start.size(); ++i) start[i] |= uint32_t(i % 13) << 24;
    Fx::BlobsArguments a;
    a.numberOfBlobs = 60.0f, a.minSize = 6.0f, a.maxSize = 40.0f, a.subsample = 2.0f;
    a.blobSeed = L"2024";
    const Rect areas[] = {{0, 0, short(kHeight), short(kWidth)}, {3, 0, 250, short(kWidth)}, {9, 101, 255, 487}};
    for (const Rect& area : areas) {
        SCOPED_TRACE(std::to_string(area.left) + ", " + std::to_string(area.top) + " to " + std::to_string(area.right) +
                     ", " + std::to_string(area.bottom));
        auto* db = tile_store::create(short(kWidth), short(kHeight), 0xFF000000u,
                                      Zantiq::Orvella::RIP::tile_data_type(0), 0.0, 0.0);
        ASSERT_NE(db, nullptr);
        for (int y = 0; y < kHeight; ++y)
            ASSERT_TRUE(tile_store::put_row(db, y, 0, kWidth, start.data() + size_t(y) * kWidth));
        a.database = db, a.width = kWidth, a.height = kHeight;
        Rect rect = area;
        Fx::BlobsEffect effect;
        ASSERT_TRUE(effect.execute(&a, &rect, true, false, false));
        Image out(start.size());
        for (int y = 0; y < kHeight; ++y)
            ASSERT_TRUE(tile_store::get_row(db, y, 0, kWidth, out.data() + size_t(y) * kWidth));
        tile_store::dispose(db);
        int rims = 0;
        const Image expected = PlainRulePixels(start, kWidth, kHeight, a, area, rims);
        EXPECT_GT(rims, 500);
        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_EQ(out[i], expected[i]) << i % size_t(kWidth) << ", " << i / size_t(kWidth);
    }
}

// A white blob on black: with several samples a side its rim takes greys
// between, with one it stays hard.
TEST_F(BlobsEffectTest, PixelsOnABlobsRimAreTheRoundedMeanOfTheirSamples) {
    const int w = 40, h = 40;
    Picture::canvas* c = Shown(h, w);
    const uint32_t was = active_brush().BSR.cur_color;
    active_brush().BSR.cur_color = 0xFFFFFFu;
    struct Case {
        float subsample;
        bool greys;
    } cases[] = {{1.0f, false}, {4.0f, true}, {7.0f, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.subsample);
        Write(c, Image(size_t(w) * h, 0u));
        Fx::BlobsArguments a;
        a.numberOfBlobs = 1.0f, a.minSize = a.maxSize = 24.0f, a.subsample = k.subsample, a.blobSeed = L"5";
        ASSERT_TRUE(Run(a));
        int white = 0, grey = 0;
        for (const uint32_t v : Read(c)) {
            const uint32_t g = v & 0xFF;
            ASSERT_EQ(v & 0xFFFFFFu, g * 0x010101u);
            white += g == 0xFF, grey += g != 0 && g != 0xFF;
        }
        EXPECT_GT(white, 150);
        EXPECT_EQ(grey > 0, k.greys) << grey;
        Picture::undo(false);
    }
    active_brush().BSR.cur_color = was;
}

// A seed of 0 puts one blob of radius 4 at the far corner (8, 8) of an 8 x 8
// picture, its square showing the whole 4 x 4 clone source. Pixels (5, 7)
// and (7, 5) are inside with a neighbour outside, so their one sample takes
// the nearest source pixel: at 16.16 positions 32768 and 98304, half a pixel
// and one and a half, which round up to source pixels 1 and 2.
TEST_F(BlobsEffectTest, ARimSampleAtAHalfSourcePixelTakesThePixelAfterIt) {
    Picture::picture* kept = Picture::clone_source;
    Picture::layer* source = Picture::make_picture_scrap(4, 4, 0u, false);
    ASSERT_NE(source, nullptr);
    source->bounds = Rect{0, 0, 4, 4};
    const auto colour = [](int x, int y) { return uint32_t(40 + 50 * x) << 16 | uint32_t(40 + 50 * y) << 8 | 0x33u; };
    for (int y = 0; y < 4; ++y) {
        uint32_t row[4];
        for (int x = 0; x < 4; ++x) row[x] = colour(x, y);
        ASSERT_TRUE(tile_store::put_row(source->pixel_db.get(), y, 0, 4, row));
    }
    Picture::clone_source = source;
    Picture::canvas* c = Shown(8, 8);
    Write(c, Image(64, 0u));
    Fx::BlobsArguments a;
    a.numberOfBlobs = 1.0f, a.minSize = a.maxSize = 8.0f, a.subsample = 1.0f, a.blobSeed = L"0";
    a.usingCurrent = Fx::kBlobCloneSource;
    EXPECT_TRUE(Run(a));
    const Image out = Read(c);
    EXPECT_EQ(out[7 * 8 + 5] & 0xFFFFFFu, colour(1, 2));
    EXPECT_EQ(out[5 * 8 + 7] & 0xFFFFFFu, colour(2, 1));
    Picture::clone_source = kept;
    dispose_picture_scrap(source);
}

TEST_F(BlobsEffectTest, AMissingClipboardImageFillsWithTheBlobsOwnColoursAndIsRecordedAsAsked) {
    const int w = 24, h = 24;
    Picture::canvas* c = Shown(h, w);
    const Image start = Noise(w, h, 3);
    Write(c, start);
    Zantiq::Orvella::CanvasEdit::get_scrap_holder().clear();
    Fx::BlobsArguments own;
    own.numberOfBlobs = 4.0f, own.minSize = 6.0f, own.maxSize = 10.0f, own.blobSeed = L"31";
    ASSERT_TRUE(Run(own));
    const Image owned = Read(c);
    Picture::undo(false);
    Fx::BlobsArguments clip = own;
    clip.usingCurrent = Fx::kBlobClipboard;
    std::string recorded;
    {
        orvella_test::RecordingChannel channel;
        ASSERT_TRUE(Run(clip));
        recorded = channel.text();
    }
    EXPECT_EQ(Effect()->lastFill(), Fx::kBlobOwnColour);
    EXPECT_EQ(clip.usingCurrent, Fx::kBlobClipboard);
    EXPECT_EQ(Read(c), owned);
    EXPECT_NE(recorded.find("usingCurrent 1"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("blobSeed 31"), std::string::npos) << recorded;
}

TEST_F(BlobsEffectTest, APlayedLineGivesThePixelsOfTheRunItNames) {
    const int w = 32, h = 28;
    Picture::canvas* c = Shown(h, w);
    const Image start = Noise(w, h, 17);
    Write(c, start);
    Fx::BlobsArguments a;
    a.numberOfBlobs = 5.0f, a.minSize = 10.0f, a.maxSize = 16.0f, a.subsample = 2.0f, a.blobSeed = L"4242";
    ASSERT_TRUE(Run(a));
    const Image out = Read(c);
    Picture::undo(false);
    ASSERT_EQ(Read(c), start);
    EXPECT_TRUE(Play(std::string(kBlobsHead) +
                     "blobs numberOfBlobs 5 minSize 10 maxSize 16 subsample 2 usingCurrent 0 blobSeed 4242 "
                     "randSeed 0\n"));
    EXPECT_EQ(Read(c), out);
    Picture::undo(false);
    // Values out of range reaching the door are refused before any work.
    Fx::BlobsValues played;
    played.numberOfBlobs = 30001.0f, played.minSize = 10.0f, played.maxSize = 16.0f, played.subsample = 2.0f;
    played.blobSeed = L"4242";
    EXPECT_EQ(Fx::BlobsScript::get().play(played), Fx::ScriptedEffectRun::refused);
    EXPECT_EQ(Read(c), start);
    played.numberOfBlobs = 5.0f;
    EXPECT_EQ(Fx::BlobsScript::get().play(played), Fx::ScriptedEffectRun::applied);
    EXPECT_EQ(Read(c), out);
}

// The effect's record written as its token (the seed as the number the run
// used, a negative one as 0), and a played line run with the line's values
// and recorded again.
TEST_F(BlobsEffectTest, TheEffectRecordsItsTokenAndAPlayedLineRunsWithItsValues) {
    Fx::BlobsEffect* effect = Effect();
    ASSERT_NE(effect, nullptr);
    const struct {
        const char* what;
        float count, least, most, subsample;
        int16_t fill;
        const wchar_t* seed;
        bool randSeed;
        const char* hex; // empty: nothing recorded
    } records[] = {
        {"own colours", 4.0f, 6.0f, 10.5f, 2.0f, Fx::kBlobOwnColour, L"31x", true,
         "003C0000000000204080000040C00000412800004000000000000000001F0001"},
        {"clipboard, a negative seed", 30000.0f, 1000.0f, 1.0f, 200.0f, Fx::kBlobClipboard, L"-12", false,
         "003C00000000002046EA6000447A00003F800000434800000001000000000000"},
        {"no blobs", 0.5f, 6.0f, 10.0f, 2.0f, Fx::kBlobOwnColour, L"31", true, ""},
    };
    for (const auto& k : records) {
        SCOPED_TRACE(k.what);
        Fx::BlobsArguments a;
        a.numberOfBlobs = k.count, a.minSize = k.least, a.maxSize = k.most, a.subsample = k.subsample;
        a.usingCurrent = k.fill, a.blobSeed = k.seed, a.randSeed = k.randSeed;
        orvella_test::RecordingChannel channel;
        EXPECT_TRUE(effect->record(&a));
        EXPECT_EQ(orvella_test::session_hex(channel.bytes()), k.hex);
    }

    const int w = 24, h = 20;
    Picture::canvas* c = Shown(h, w);
    const Image start = Noise(w, h, 19);
    Write(c, start);
    const std::string line =
        "blobs numberOfBlobs 3 minSize 8 maxSize 12 subsample 3 usingCurrent 0 blobSeed 77 randSeed 1\n";
    std::string again;
    ASSERT_TRUE(Play(std::string(kBlobsHead) + line, &again));
    EXPECT_NE(again.find("blobs numberOfBlobs    3.00000 minSize    8.00000 maxSize   12.00000 subsample    3.00000 "
                         "usingCurrent 0 blobSeed 77 randSeed 1 \n"),
              std::string::npos)
        << again;
    const Image played = Read(c);
    EXPECT_NE(played, start);
    Picture::undo(false);
    Fx::BlobsArguments a;
    a.numberOfBlobs = 3.0f, a.minSize = 8.0f, a.maxSize = 12.0f, a.subsample = 3.0f, a.blobSeed = L"77";
    ASSERT_TRUE(Run(a));
    EXPECT_EQ(Read(c), played);
}

} // namespace
} // namespace effects_test
