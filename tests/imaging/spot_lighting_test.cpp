// The spotlight model: ambient light alone, a light standing on the surface,
// a cone of no width, the lit spot itself, exposure clamping, and refused
// buffer sizes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "imaging/spot_lighting.h"
#include "platform/prefvalues/qzv_pref_bad_conversion.h"

namespace spot_lighting_test {
namespace {

namespace Im = Zantiq::Orvella::Imaging;
using Zantiq::Orvella::Platform::ImageBuffer;

ImageBuffer Solid(unsigned long w, unsigned long h, uint32_t word) {
    ImageBuffer b;
    b.makeSolidPicture(w, h, word);
    return b;
}

int Channel(uint32_t word, int shift) { return int((word >> shift) & 0xFFu); }

TEST(SpotLighting, WithoutLightsEachChannelIsScaledByExposureAndItsAmbient) {
    struct Case {
        uint32_t pixel;
        float exposure, red, green, blue;
        uint32_t out;
    } cases[] = {
        {0x12804020u, 1.0f, 1.0f, 0.5f, 0.25f, 0x12802008u},
        {0xFFFFFFFFu, 0.5f, 1.0f, 1.0f, 1.0f, 0xFF808080u}, // 127.5 rounds up
        // Exposure 2 with ambient 1 doubles every channel and holds it at 255.
        {0x007F8001u, 2.0f, 1.0f, 1.0f, 1.0f, 0x00FEFF02u},
        {0xA0102030u, 0.0f, 1.0f, 1.0f, 1.0f, 0xA0000000u},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << k.pixel);
        const ImageBuffer src = Solid(3, 2, k.pixel);
        ImageBuffer dst = Solid(3, 2, 0);
        ASSERT_TRUE(Im::light_image(src, dst, {}, k.exposure, k.red, k.green, k.blue));
        for (unsigned long i = 0; i < 6; ++i) EXPECT_EQ(dst.pixels[i], k.out) << i;
    }
}

// A light standing on the surface (height 0) at pixel (2, 2), shining
// towards the left along the row: its own pixel takes its colour once, the
// pixel before it in its cone takes (D / d)^3 = 8 times, the one behind it
// nothing.
TEST(SpotLighting, ALightOnTheSurfaceHasAFiniteFallOff) {
    const ImageBuffer src = Solid(5, 5, 0x00646464u); // 100 a channel
    ImageBuffer dst = Solid(5, 5, 0);
    Im::FirefliesList lights;
    // Spot (0, 2), distance 2 pixels, direction (1, 0, 0): the light at (2, 2, 0).
    lights.add(Im::FireflyRecord::create(0.0f, 0.4f, 0.4f, 1.0f, 0.0f, 0.0f, 0.5f, 1.0f, 0x202020u));
    ASSERT_TRUE(Im::light_image(src, dst, lights, 1.0f, 0.5f, 0.5f, 0.5f));
    const auto at = [&](int x, int y) { return dst.pixels[y * 5 + x]; };
    const float colour = 32.0f * 0.003921569f;
    EXPECT_EQ(Channel(at(2, 2), 8), int(100.0f * (0.5f + colour) + 0.5f)) << "its own pixel, once";
    // The distance's estimate (one Newton step) is good to a few parts in a thousand.
    EXPECT_NEAR(Channel(at(1, 2), 16), 100.0 * (0.5 + 8.0 * colour), 2.0) << "in its cone";
    EXPECT_EQ(Channel(at(3, 2), 0), 50) << "behind it";
    EXPECT_EQ(Channel(at(2, 0), 0), 50) << "beside it, outside the cone";
}

// A spread of 0, or one whose cosine rounds to 1, lights nothing, whatever
// the direction (a line may give one longer than 1, whose cosines pass 1).
TEST(SpotLighting, AConeOfNoWidthLightsNothing) {
    struct Case {
        float spread, vx, vz;
    } cases[] = {{0.0f, 0.6f, 0.8f}, {1e-5f, 0.6f, 0.8f}, {0.0f, 1.0f, 1.0f}, {1e-5f, 0.0f, 2.0f}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.spread << " " << k.vx << " " << k.vz);
        const ImageBuffer src = Solid(10, 10, 0x00808080u);
        ImageBuffer dst = Solid(10, 10, 0);
        Im::FirefliesList lights;
        lights.add(Im::FireflyRecord::create(0.5f, 0.5f, 0.5f, k.vx, 0.0f, k.vz, k.spread, 2.0f, 0xFFFFFFu));
        ASSERT_TRUE(Im::light_image(src, dst, lights, 1.0f, 0.5f, 0.5f, 0.5f));
        for (unsigned long i = 0; i < 100; ++i) ASSERT_EQ(dst.pixels[i], 0x00404040u) << i;
    }
}

TEST(SpotLighting, TheLitSpotTakesTheLightsColourOnce) {
    // Width 10: spot (5, 5), D = 5, direction (0.6, 0, 0.8): the light at
    // (8, 5, 4), five pixels from the spot along its axis.
    const ImageBuffer src = Solid(10, 10, 0x33806040u);
    ImageBuffer dst = Solid(10, 10, 0);
    Im::FirefliesList lights;
    lights.add(Im::FireflyRecord::create(0.5f, 0.5f, 0.5f, 0.6f, 0.0f, 0.8f, 0.7f, 1.0f, 0xFFFFFFu));
    ASSERT_TRUE(Im::light_image(src, dst, lights, 1.0f, 0.0f, 0.0f, 0.0f));
    const uint32_t spot = dst.pixels[5 * 10 + 5];
    EXPECT_EQ(spot >> 24, 0x33u);
    EXPECT_NEAR(Channel(spot, 16), 0x80, 1);
    EXPECT_NEAR(Channel(spot, 8), 0x60, 1);
    EXPECT_NEAR(Channel(spot, 0), 0x40, 1);
    EXPECT_EQ(dst.pixels[9] & 0xFFFFFFu, 0u) << "the top right corner is outside the cone";
    // The same bits on every run.
    ImageBuffer again = Solid(10, 10, 0);
    ASSERT_TRUE(Im::light_image(src, again, lights, 1.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_TRUE(std::equal(dst.pixels, dst.pixels + 100, again.pixels));
}

TEST(SpotLighting, BuffersOfOtherSizesOrNoneAreLeftAlone) {
    const ImageBuffer src = Solid(4, 3, 0x00FFFFFFu);
    struct Case {
        unsigned long w, h;
    } cases[] = {{3, 3}, {4, 4}, {0, 0}};
    for (const Case& k : cases) {
        ImageBuffer dst = Solid(k.w, k.h, 0x00123456u);
        EXPECT_FALSE(Im::light_image(src, dst, {}, 1.0f, 1.0f, 1.0f, 1.0f)) << k.w << "x" << k.h;
        for (unsigned long i = 0; i < k.w * k.h; ++i) EXPECT_EQ(dst.pixels[i], 0x00123456u);
    }
    ImageBuffer none;
    EXPECT_FALSE(Im::light_image(none, none, {}, 1.0f, 1.0f, 1.0f, 1.0f));
}

TEST(SpotLighting, TheReciprocalSquareRootIsCloseEverywhere) {
    for (float d2 : {1e-6f, 0.25f, 1.0f, 2.0f, 25.0f, 1e6f, 4e11f}) {
        const double exact = 1.0 / std::sqrt(double(d2));
        EXPECT_NEAR(Im::lighting_rsqrt(d2) / exact, 1.0, 2e-3) << d2;
    }
}

// Two valid light texts and what they read as.
const std::string kLightOne = "0.5;0.5;0.6;0;-0.8;0.6;0.5;1;16777215";
const std::string kLightTwo = "0.2;0.8;0.3;0.6;0;0.8;0.4;0.7;16711680";

std::vector<float> Stored(const Im::FireflyRecord& l) {
    return {l.x, l.y, l.distance, l.vx, l.vy, l.vz, l.spread, l.brightness, float(l.colour)};
}

TEST(LightListText, SeparatorsSpacesAndABlankLightShapeTheList) {
    const std::vector<float> one{0.5f, 0.5f, 0.6f, 0.0f, -0.8f, 0.6f, 0.5f, 1.0f, 16777215.0f};
    const std::vector<float> two{0.2f, 0.8f, 0.3f, 0.6f, 0.0f, 0.8f, 0.4f, 0.7f, 16711680.0f};
    struct Case {
        std::string text;
        std::vector<std::vector<float>> lights;
    } cases[] = {
        {"", {}},
        {" | ||  |", {}},
        {kLightOne + "|" + kLightTwo, {one, two}},
        {kLightOne + "||" + kLightTwo, {one, two}},
        {"|" + kLightOne + "|" + kLightTwo + "|", {one, two}},
        {"  " + kLightOne + " |  " + kLightTwo + "  ", {one, two}},
        // A blank light text ends the list: what follows is not read at all.
        {kLightOne + "| |" + kLightTwo, {one}},
        {kLightOne + "|  |garbage", {one}},
        // Spaces around fields, a tenth field ignored, exponents and signs.
        {" 0.5 ; 0.5;0.6 ;0;-0.8;0.6;0.5;1; 16777215 ;99", {one}},
        {"5e-1;0.5;6E-1;0;-0.8;0.6;0.5;+1;16777215", {one}},
        // The colour's fraction is dropped.
        {"0;0;0;0;0;1;0;0;255.9", {{0, 0, 0, 0, 0, 1, 0, 0, 255.0f}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        const Im::FirefliesList list = Im::FirefliesList::create(k.text);
        ASSERT_EQ(list.size(), k.lights.size());
        for (size_t i = 0; i < k.lights.size(); ++i) {
            ASSERT_TRUE(list.getList()[i]);
            EXPECT_EQ(Stored(*list.getList()[i]), k.lights[i]) << i;
        }
    }
}

TEST(LightListText, AShortLightOrAFieldThatIsNoNumberFailsTheWholeList) {
    const std::string missing[] = {
        "0.5;0.5;0.6;0;-0.8;0.6;0.5;1",                  // eight fields
        "0.5;0.5;0.6; ;-0.8;0.6;0.5;1;16777215",         // a blank field ends the fields
        kLightOne + "|0.5;0.5",                          // the second light is short
    };
    for (const std::string& text : missing) EXPECT_THROW(Im::FirefliesList::create(text), std::out_of_range) << text;
    const std::string notNumbers[] = {
        "0,5;0.5;0.6;0;-0.8;0.6;0.5;1;16777215",   // a comma as decimal point
        "0.5;0.5;0.6;0;-0.8;0.6;0.5;1;white",
        "0.5;0.5;0.6;0;-0.8;0.6;0.5;1;0x10",
        "0.5;0.5;0.6;0\t;-0.8;0.6;0.5;1;1",        // a tab is not trimmed
        kLightTwo + "|" + "nan;0;0;0;0;1;0;0;0",
    };
    for (const std::string& text : notNumbers) {
        EXPECT_THROW(Im::FirefliesList::create(text), QzvPref::Detail::BadConversion) << text;
    }
}

// A copied list has lights of its own: a change through the copy, or the
// values a run derives, never reach the first list.
TEST(LightListText, ACopyHasItsOwnLights) {
    Im::FirefliesList first = Im::FirefliesList::create(kLightOne + "|" + kLightTwo);
    Im::FirefliesList copy(first);
    Im::FirefliesList assigned;
    assigned = first;
    copy.getList()[0]->brightness = 0.25f;
    assigned.getList()[1]->x = 0.9f;
    EXPECT_EQ(first.getList()[0]->brightness, 1.0f);
    EXPECT_EQ(first.getList()[1]->x, 0.2f);
    EXPECT_EQ(copy.getList()[1]->x, 0.2f);
    const Im::FirefliesList& same = assigned;
    assigned = same;
    EXPECT_EQ(assigned.size(), 2u);
    EXPECT_EQ(assigned.getList()[1]->x, 0.9f);
}

// Two runs at once over the same lights, on images of other sizes (so the
// lights' values for each differ), give what each gives alone.
TEST(LightListText, RunsAtOnceOverSharedLightsDoNotDisturbEachOther) {
    const Im::FirefliesList lights = Im::FirefliesList::create(kLightOne + "|" + kLightTwo);
    const ImageBuffer small = Solid(61, 47, 0x00808080u), large = Solid(97, 83, 0x00808080u);
    ImageBuffer smallAlone = Solid(61, 47, 0), largeAlone = Solid(97, 83, 0);
    ASSERT_TRUE(Im::light_image(small, smallAlone, lights, 1.0f, 0.2f, 0.2f, 0.2f));
    ASSERT_TRUE(Im::light_image(large, largeAlone, lights, 1.0f, 0.2f, 0.2f, 0.2f));
    for (int round = 0; round < 20; ++round) {
        ImageBuffer smallLit = Solid(61, 47, 0), largeLit = Solid(97, 83, 0);
        std::thread other([&] { (void)Im::light_image(large, largeLit, lights, 1.0f, 0.2f, 0.2f, 0.2f); });
        (void)Im::light_image(small, smallLit, lights, 1.0f, 0.2f, 0.2f, 0.2f);
        other.join();
        ASSERT_TRUE(std::equal(smallLit.pixels, smallLit.pixels + 61 * 47, smallAlone.pixels)) << round;
        ASSERT_TRUE(std::equal(largeLit.pixels, largeLit.pixels + 97 * 83, largeAlone.pixels)) << round;
    }
}

// A light at elevation 0, at distance 0 or with no cone gives finite
// values: away from its own pixel every pixel keeps the ambient light.
TEST(SpotLighting, ALightOfNoHeightDistanceOrConeLeavesTheAmbientLightAlone) {
    struct Case {
        const char* what;
        float distance, vx, vz, spread;
    } cases[] = {{"elevation 0", 0.3f, -1.0f, 0.0f, 0.5f},
                 {"distance 0", 0.0f, 0.6f, 0.8f, 0.5f},
                 {"spread 0", 0.3f, 0.6f, 0.8f, 0.0f}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const ImageBuffer src = Solid(20, 10, 0x00808080u);
        ImageBuffer dst = Solid(20, 10, 0);
        Im::FirefliesList lights;
        // Aimed at (10, 5); pixel (0, 0) lies outside any cone it has.
        lights.add(Im::FireflyRecord::create(0.5f, 0.5f, k.distance, k.vx, 0.0f, k.vz, k.spread, 1.0f, 0xFFFFFFu));
        ASSERT_TRUE(Im::light_image(src, dst, lights, 1.0f, 0.5f, 0.5f, 0.5f));
        EXPECT_EQ(dst.pixels[0], 0x00404040u);
        for (unsigned long i = 0; i < 200; ++i) EXPECT_GE(dst.pixels[i] & 0xFFu, 0x40u) << i;
    }
}

} // namespace
} // namespace spot_lighting_test
