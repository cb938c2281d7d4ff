// The pixels of Soften, Sharpen and Highpass through the image-effect
// processor on a picture of several tiles, at radii from one pass to the
// widest cascade, over the whole picture and over rectangles that reach its
// edges or stay inside, with and without a pattern: each result's hash is the
// one the passes over the tile store gave, so a faster kernel must give the
// same words.
#include "imaging_fixture.h"

#include <cstdint>
#include <cstdio>

#include "imaging/pixel_database.h"
#include "support/word_hashes.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace imaging_test {
namespace {

using namespace Zantiq::Orvella::Imaging;

constexpr int kHashWidth = 517, kHashHeight = 263;

// FNV-1a over the words.
uint64_t WordsHash(const Image& words) {
    return orvella_test::fnv1a_word_bytes(1469598103934665603ull, words);
}

// Smooth ramps with a hard edge and grain, partly transparent in a band.
Image HashPicture() {
    Image px(size_t(kHashWidth) * kHashHeight);
    uint32_t seed = 2463534242u;
    for (int y = 0; y < kHashHeight; ++y)
        for (int x = 0; x < kHashWidth; ++x) {
            seed ^= seed << 13;
            seed ^= seed >> 17;
            seed ^= seed << 5;
            const uint32_t r = uint32_t(x * 255 / kHashWidth), g = uint32_t(y * 255 / kHashHeight);
            const uint32_t b = (x > 2 * y ? 200u : 40u) + (seed & 15u);
            const uint32_t top = y > 100 && y < 140 ? (seed >> 8) & 0xFFu : 0u;
            px[size_t(y) * kHashWidth + x] = top << 24 | r << 16 | g << 8 | (b & 0xFFu);
        }
    return px;
}

struct HashCase {
    int16_t op;
    float radius;
    Rect rect;
    bool pattern;
    bool canvas; // the main canvas (plain passes) or a layer (masked)
    uint64_t hash;
};

class EffectPixelHashesTest : public ImagingTest {};

TEST_F(EffectPixelHashesTest, EveryOperationGivesTheWordsItGaveAtEveryRadius) {
    const Rect whole{0, 0, kHashHeight, kHashWidth}, inner{37, 51, 201, 333}, corner{0, 300, 120, kHashWidth}, thin{90, 7, 97, 510};
    const HashCase cases[] = {
        {kImageSoften, 1.5f, whole, false, true, 0x2d3974230e766ed8ull},    {kImageSoften, 5.0f, whole, false, true, 0xc41bcac482d1ab8bull},
        {kImageSoften, 12.5f, inner, false, true, 0x2e681beee592ec54ull},   {kImageSoften, 30.0f, whole, false, true, 0x331f0beb25299d3eull},
        {kImageSoften, 30.0f, corner, true, true, 0x50a7ddd65887f061ull},   {kImageSoften, 90.0f, inner, false, true, 0x1f5366396fa71dcdull},
        {kImageSoften, 7.0f, thin, false, true, 0x1d95e86c071f6e8ull},     {kImageSoften, 5.0f, inner, false, false, 0x45c26ac63d32ae6eull},
        {kImageSharpen, 1.5f, whole, false, true, 0x44671bfbf0d937bfull},   {kImageSharpen, 5.0f, inner, false, true, 0x2239b2b4d11db9eeull},
        {kImageSharpen, 30.0f, whole, false, true, 0x3a77fe5f7dc78ac4ull},  {kImageSharpen, 12.5f, corner, true, true, 0x44d8bbe427735fa8ull},
        {kImageHighpass, 2.0f, corner, false, true, 0x6c6da8ef361668ceull}, {kImageHighpass, 5.0f, whole, false, true, 0xf7ef3a130e200fedull},
        {kImageHighpass, 30.0f, inner, true, true, 0xb144eac851b29146ull},  {kImageHighpass, 60.0f, whole, false, true, 0xa1891bfaa0532119ull},
    };
    const Image before = HashPicture();
    for (const HashCase& c : cases) {
        for (int threads : {1, 3}) {
            SCOPED_TRACE(testing::Message() << "operation " << c.op << " radius " << c.radius << " rect " << c.rect.left
                                            << "," << c.rect.top << "," << c.rect.right << "," << c.rect.bottom
                                            << " pattern " << c.pattern << " canvas " << c.canvas << " threads "
                                            << threads);
            omp_set_num_threads(threads);
            RIP::IPictureDatabase* db = Database(kHashWidth, kHashHeight, before);
            SharpenArguments a;
            a.width = kHashWidth;
            a.height = kHashHeight;
            a.target = db;
            a.main_canvas = c.canvas;
            a.pattern = c.pattern;
            a.amount = c.radius;
            a.aperture_type = kGaussianAperture;
            a.highlight = 0.8f;
            a.shadow = 0.35f;
            a.red = a.green = a.blue = 1;
            CPixelDatabase p;
            ASSERT_EQ(p.imageEffectProcessor(c.op, a, c.rect, false), FilterStatus::done);
            const uint64_t got = WordsHash(Read(db, kHashWidth, kHashHeight));
            EXPECT_EQ(got, c.hash) << "0x" << std::hex << got;
        }
    }
    EXPECT_TRUE(alerts.shown.empty());
}

} // namespace
} // namespace imaging_test
