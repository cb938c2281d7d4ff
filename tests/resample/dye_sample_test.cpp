#include "resample/dye_sample.h"

#include "resample_fixture.h"

#include "resample/pixel_loads.h"
#include "rip/rip_color_helpers.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;
namespace Resample = Zantiq::Orvella::Resample;

namespace {

constexpr int kDyeRadius = 0x20000; // a cross one pixel out

class DyeSampleTest : public SamplingTest {
protected:
    void SetUp() override {
        SamplingTest::SetUp();
        // Densities equal to the channel values; the inverse clamps at 255.
        for (int c = 0; c < 256; ++c) mDensity[c] = short(c);
        for (int d = 0; d < 512; ++d) mValue[d] = static_cast<unsigned char>(std::min(d, 255));
        mSavedDensity = RIP::HostInfoStorage::absorption_table;
        mSavedValue = RIP::HostInfoStorage::density_table;
        RIP::HostInfoStorage::absorption_table = mDensity;
        RIP::HostInfoStorage::density_table = mValue;
    }
    void TearDown() override {
        RIP::HostInfoStorage::absorption_table = mSavedDensity;
        RIP::HostInfoStorage::density_table = mSavedValue;
        SamplingTest::TearDown();
    }
    short mDensity[256] = {};
    unsigned char mValue[512] = {};
    short* mSavedDensity = nullptr;
    unsigned char* mSavedValue = nullptr;
};

TEST_F(DyeSampleTest, ASinglePointIsSeenAsTheStrokeSeesIt) {
    Picture::canvas* c = Document(8, 8, 0x00204060u);
    Picture::layer* l = Layer(c, 0x80000000u); // half-clear black
    Resample::DyeSampleStroke stroke;
    stroke.target = l;
    stroke.document = c;
    struct Case {
        const char* name;
        bool over_white, under;
        Picture::picture* p;
        uint32_t expected;
    };
    const Case cases[] = {
        {"as stored", false, false, l, 0x80000000u},
        {"over white", true, false, l, 0x00808080u}, // 255 - (255 * 32639 + 32768) >> 16
        {"not the target", true, false, c, 0x00204060u},
        // Over the canvas beneath at half cover: each channel halfway to black.
        {"beneath", false, true, l, 0x00102030u},
    };
    for (const Case& k : cases) {
        stroke.over_white = k.over_white;
        stroke.under = k.under;
        const uint32_t got = Resample::load_median_dye_pixel(k.p, kPlaneImage, 2, 2, 0x10000, stroke);
        if (std::string(k.name) == "beneath") {
            // The layers model's combine rounds; allow one step.
            for (int shift = 0; shift <= 16; shift += 8)
                EXPECT_NEAR(int(got >> shift & 0xFF), int(k.expected >> shift & 0xFF), 1) << k.name;
        } else {
            EXPECT_EQ(got, k.expected) << k.name;
        }
    }
    // Painting into a mask reads the mask byte as a grey.
    stroke.mask_word = [](void*, Picture::picture*, short, short) { return 0x5A000000u; };
    EXPECT_EQ(Resample::load_median_dye_pixel(l, kPlaneImage, 2, 2, kDyeRadius, stroke), 0x005A5A5Au);
    EXPECT_EQ(Resample::load_median_dye_pixel(nullptr, kPlaneImage, 2, 2, kDyeRadius, stroke), 0u);
}

TEST_F(DyeSampleTest, CrossesAverageInDensityAndTheSelectionRestrictsThem) {
    Picture::canvas* c = Document(8, 8, 0x00000000u);
    // The centre (3, 3) red 100; its four neighbours red 10, 20, 30, 40.
    save_pixel(c, 3, 3, 0x00640000u);
    save_pixel(c, 2, 3, 0x000A0000u);
    save_pixel(c, 4, 3, 0x00140000u);
    save_pixel(c, 3, 2, 0x001E0000u);
    save_pixel(c, 3, 4, 0x00280000u);
    Resample::DyeSampleStroke stroke;
    stroke.target = c;
    stroke.document = c;
    // All five: (200 + 3) / 5.
    EXPECT_EQ(Resample::load_median_dye_pixel(c, kPlaneImage, 3, 3, kDyeRadius, stroke), 0x00280000u);
    // Restricted to where the canvas's top byte is not 0: nothing counts
    // but the centre, alone, with its rounding term of 1.
    stroke.selection_mode = 1;
    EXPECT_EQ(Resample::load_median_dye_pixel(c, kPlaneImage, 3, 3, kDyeRadius, stroke), 0x00650101u);
    // Two neighbours inside the selection: (10 + 40 + 1) / 2.
    save_pixel(c, 2, 3, 0xFF0A0000u);
    save_pixel(c, 3, 4, 0xFF280000u);
    EXPECT_EQ(Resample::load_median_dye_pixel(c, kPlaneImage, 3, 3, kDyeRadius, stroke), 0x00190000u);
}

} // namespace
