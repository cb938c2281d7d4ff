// The interactive impasto lighting: preview points and directions, adding,
// selecting, moving and removing lights, simple direction mode, the sphere
// image, the preview scale and the stored record.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/image/image_buffer.h"
#include "wet/impasto_lighting.h"

namespace Picture = Zantiq::Orvella::Picture;

using Zantiq::Orvella::Platform::ImageBuffer;

namespace {

// A preview host with a 200 x 200 image that counts what it hears.
class Preview : public emap_impasto::IPreviewDelegate {
public:
    Preview() {
        image.width = image.height = 200;
        image.pixels = static_cast<unsigned*>(std::calloc(200 * 200, sizeof(unsigned)));
    }
    ImageBuffer& getPreviewImageBufer() override { return image; }
    Rect getPreviewRect() const override { return Rect{0, 0, 200, 200}; }
    void notifyPreviewDraw(emap_impasto&) override { ++draws; }
    void notifyCurrentIlluminantChanged(emap_impasto&) override { ++current; }
    void notifyNumIlluminantsChanged(emap_impasto&) override { ++counts; }
    unsigned at(int x, int y) const { return image.pixels[y * 200 + x]; }
    ImageBuffer image;
    int draws = 0, current = 0, counts = 0;
};

class ImpastoLightingTest : public ::testing::Test {
protected:
    void SetUp() override { lighting.set_preview_delegate(&preview); }
    void TearDown() override { lighting.set_preview_delegate(nullptr); }
    Preview preview;
    emap_impasto lighting;
};

} // namespace

TEST_F(ImpastoLightingTest, PreviewPointsMapToDirectionsAndBack) {
    float d[3];
    lighting.direction_of(Point{99, 99}, d); // the centre of a 200-pixel preview: (199 / 2)
    EXPECT_NEAR(d[0], 0.0f, 0.02f);
    EXPECT_NEAR(d[1], 0.0f, 0.02f);
    EXPECT_NEAR(d[2], 1.0f, 1e-3f);
    for (const Point rim : {Point{99, 0}, Point{0, 99}, Point{-40, 300}}) {
        lighting.direction_of(rim, d);
        EXPECT_NEAR(d[2], -1.0f, 1e-5f);
        EXPECT_NEAR(std::hypot(d[0], d[1]), 0.0f, 1e-3f);
    }
    // Up and to the left of the centre points up and to the left.
    lighting.direction_of(Point{60, 60}, d);
    EXPECT_LT(d[0], 0.0f);
    EXPECT_GT(d[1], 0.0f);
    EXPECT_GT(d[2], 0.0f);
    // Directions go back to (nearly) the points they came from.
    for (const Point p : {Point{60, 60}, Point{150, 40}, Point{120, 170}}) {
        lighting.direction_of(p, d);
        const Point back = lighting.position_of(d);
        EXPECT_LE(std::abs(back.h - p.h), 1) << p.h << "," << p.v;
        EXPECT_LE(std::abs(back.v - p.v), 1) << p.h << "," << p.v;
    }
    const float straight[3] = {0.0f, 0.0f, 0.999995f};
    const Point centre = lighting.position_of(straight);
    EXPECT_EQ(centre.h, 99);
    EXPECT_EQ(centre.v, 99);
}

TEST_F(ImpastoLightingTest, ClicksSelectLightsOrAddThem) {
    lighting.recompute_illum();
    const Point first = lighting.illum_preview[0].position;
    lighting.preview_clicked(Point{30, 170}); // away from every light: a new one
    EXPECT_EQ(lighting.num_illuminants, 2);
    EXPECT_EQ(lighting.curr_illuminant, 1);
    EXPECT_FLOAT_EQ(lighting.illuminants[1].brightness, 1.2f);
    EXPECT_EQ(lighting.illuminants[1].concentration, 4);
    EXPECT_EQ(preview.counts, 1);
    EXPECT_GE(preview.draws, 1);
    lighting.preview_clicked(Point{int16_t(first.v + 5), int16_t(first.h - 5)}); // inside light 0's box
    EXPECT_EQ(lighting.curr_illuminant, 0);
    EXPECT_EQ(lighting.num_illuminants, 2);
    // With every slot used, a click outside every box changes nothing and tells nothing.
    while (lighting.num_illuminants < Picture::kEmapSlots) lighting.add_illuminant(Point{int16_t(10 + lighting.num_illuminants), 100});
    const int counts = preview.counts, current = preview.current;
    Picture::packed_emap_impasto before, after;
    lighting.pack_emap_impasto(&before);
    lighting.preview_clicked(Point{190, 5});
    lighting.pack_emap_impasto(&after);
    EXPECT_EQ(std::memcmp(before.bytes, after.bytes, Picture::packed_emap_impasto::kSize), 0);
    EXPECT_EQ(preview.counts, counts);
    EXPECT_EQ(preview.current, current);
}

TEST_F(ImpastoLightingTest, CountChangesRemoveTheSelectedLightAndThoseAfterIt) {
    ASSERT_TRUE(lighting.set_num_illuminants(4));
    EXPECT_EQ(lighting.num_illuminants, 4);
    EXPECT_EQ(lighting.curr_illuminant, 3);
    for (int i = 0; i < 4; ++i) lighting.illuminants[i].brightness = float(i);
    // The same count: false, nothing redrawn.
    const int draws = preview.draws;
    EXPECT_FALSE(lighting.set_num_illuminants(4));
    EXPECT_EQ(preview.draws, draws);
    EXPECT_FALSE(lighting.set_num_illuminants(0));
    EXPECT_FALSE(lighting.set_num_illuminants(-2));
    EXPECT_FALSE(lighting.set_num_illuminants(21));
    lighting.select_illuminant(1);
    ASSERT_TRUE(lighting.set_num_illuminants(2));
    EXPECT_EQ(lighting.illuminants[0].brightness, 0.0f);
    EXPECT_EQ(lighting.illuminants[1].brightness, 3.0f);
    EXPECT_EQ(lighting.curr_illuminant, 1);
}

TEST_F(ImpastoLightingTest, SimpleDirectionModeSnapsToEightPlaces) {
    ASSERT_TRUE(lighting.set_num_illuminants(3));
    ASSERT_TRUE(lighting.set_simple_direction_mode(true, true));
    EXPECT_FALSE(lighting.set_simple_direction_mode(true, true));
    EXPECT_EQ(lighting.num_illuminants, 1);
    ASSERT_EQ(lighting.snap_locations.size(), 8u);
    // The first snap place sits up and to the left: r = 200 / 4 - 7 = 43.
    EXPECT_EQ(lighting.snap_locations[0].position.h, int16_t(std::trunc(std::cos(-2.3561945f) * 43 + 100)));
    EXPECT_EQ(lighting.snap_locations[0].position.v, int16_t(std::trunc(std::sin(-2.3561945f) * 43 + 100)));
    // A move elsewhere is ignored; a click on a snap place moves the light there.
    float before[3];
    std::memcpy(before, lighting.illuminants[0].direction, sizeof before);
    lighting.move_curr_illuminant_to(Point{100, 100});
    EXPECT_EQ(std::memcmp(before, lighting.illuminants[0].direction, sizeof before), 0);
    const Point target = lighting.snap_locations[4].position;
    lighting.preview_clicked(Point{int16_t(target.v + 6), int16_t(target.h - 5)}); // edges inclusive
    // The drawn place is worked out again from the direction: within a pixel.
    EXPECT_LE(std::abs(lighting.illum_preview[0].position.h - target.h), 1);
    EXPECT_LE(std::abs(lighting.illum_preview[0].position.v - target.v), 1);
    EXPECT_NE(std::memcmp(before, lighting.illuminants[0].direction, sizeof before), 0);
    ASSERT_TRUE(lighting.set_simple_direction_mode(false, false));
    EXPECT_TRUE(lighting.snap_locations.empty());
}

TEST_F(ImpastoLightingTest, ColourOfTheCurrentLight) {
    EXPECT_EQ(lighting.get_curr_illuminant_color(), 0x00FFFFFFu);
    EXPECT_FALSE(lighting.set_curr_illuminant_color(0x00FFFFFFu));
    ASSERT_TRUE(lighting.set_curr_illuminant_color(0x00FF8000u));
    EXPECT_FLOAT_EQ(lighting.illuminants[0].color[1], 128.0f / 255.0f);
    EXPECT_EQ(lighting.get_curr_illuminant_color(), 0x00FF8000u);
    EXPECT_EQ(lighting.illum_preview[0].rgb, 0x00FF8000u);
}

TEST_F(ImpastoLightingTest, SphereImageAndLightsAreDrawn) {
    lighting.preview_scale = lighting.compute_emap_maximum(lighting.emap);
    lighting.preview_dirty = true;
    lighting.recompute_light();
    EXPECT_EQ(preview.at(0, 0), 0u); // outside the disc
    EXPECT_NE(preview.at(100, 30) & 0xFF, 0u);
    // The light's disc in its colour, ringed in black.
    const Point p = lighting.illum_preview[0].position;
    EXPECT_EQ(preview.at(p.h + 2, p.v), 0x00FFFFFFu);
    EXPECT_EQ(preview.at(p.h, p.v + 5), 0u);
    EXPECT_FALSE(lighting.preview_dirty);
    // Without a host nothing is drawn or mapped.
    emap_impasto alone;
    alone.add_illuminant(Point{10, 10});
    EXPECT_EQ(alone.num_illuminants, 1);
    alone.recompute_light();
    alone.inval_the_preview();
}

TEST_F(ImpastoLightingTest, PreviewScaleOfAMap) {
    const int n = lighting.emap_size;
    std::vector<Picture::emap_entry> map(size_t(n) * n, Picture::emap_entry{{0, 0, 0, 0}});
    EXPECT_EQ(lighting.compute_emap_maximum(nullptr), 0);
    EXPECT_EQ(lighting.compute_emap_maximum(map.data()), 256);
    const struct {
        int16_t e0, e1;
        short scale;
    } cases[] = {
        {0, 4096, 4096}, {4096, 4096, 2048}, {-100, 50, 256},
        {0, 513, short(16777216 / 513)},
        {0, 512, 32767}, {0, 1, 32767},        // dim maps: held at the 16-bit limit
        {32767, 32767, short(16777216 / 65534)}, // sums beyond 16 bits count in full
    };
    for (const auto& c : cases) {
        map[size_t(n) * 3 + 7] = Picture::emap_entry{{c.e0, c.e1, 0, 0}};
        EXPECT_EQ(lighting.compute_emap_maximum(map.data()), c.scale) << c.e0 << "+" << c.e1;
    }
}

TEST_F(ImpastoLightingTest, RecordKeepsAllTwentySlotsAndCopiesKeepTheLighting) {
    lighting.illuminants[12].brightness = -0.75f; // unused slot
    lighting.amount = 150;
    Picture::packed_emap_impasto record;
    lighting.pack_emap_impasto(&record);
    float stored;
    std::memcpy(&stored, record.bytes + Picture::packed_emap_impasto::kIlluminants + 12 * 32 + 4, 4);
    EXPECT_EQ(stored, -0.75f);
    int16_t count;
    std::memcpy(&count, record.bytes + Picture::packed_emap_impasto::kNumIlluminants, 2);
    EXPECT_EQ(count, 1);
    emap_impasto copy;
    copy.set_simple_direction_mode(true, false);
    copy = lighting;
    EXPECT_TRUE(copy.snap_locations.empty());
    EXPECT_EQ(copy.amount, 150);
    EXPECT_EQ(copy.preview_delegate, &preview);
    copy.set_preview_delegate(nullptr);
}

namespace {

// A lighting whose map cannot be rebuilt once `failing` is set.
class StarvedLighting : public emap_impasto {
public:
    bool compute_map() override { return failing ? false : emap_impasto::compute_map(); }
    bool failing = false;
};

} // namespace

// An edit whose map cannot be rebuilt is taken back: the lights stay as they
// were, nothing is redrawn and no one is told of a change.
TEST(ImpastoLightingFailure, EditsStopWhenTheMapCannotBeRebuilt) {
    Preview preview;
    StarvedLighting lighting;
    lighting.set_preview_delegate(&preview);
    lighting.recompute_illum();
    lighting.failing = true;
    Picture::packed_emap_impasto before;
    lighting.pack_emap_impasto(&before);
    const int draws = preview.draws, counts = preview.counts, current = preview.current;
    const struct {
        const char* name;
        bool (*edit)(emap_impasto&);
    } edits[] = {
        {"count", [](emap_impasto& e) { return e.set_num_illuminants(3); }},
        {"add", [](emap_impasto& e) { e.add_illuminant(Point{20, 170}); return e.num_illuminants != 1; }},
        {"move", [](emap_impasto& e) { e.move_curr_illuminant_to(Point{150, 150}); return false; }},
        {"colour", [](emap_impasto& e) { return e.set_curr_illuminant_color(0x00102030u); }},
        {"simple mode", [](emap_impasto& e) { return e.set_simple_direction_mode(true, true); }},
    };
    for (const auto& k : edits) {
        SCOPED_TRACE(k.name);
        EXPECT_FALSE(k.edit(lighting));
        Picture::packed_emap_impasto after;
        lighting.pack_emap_impasto(&after);
        EXPECT_EQ(std::memcmp(before.bytes, after.bytes, Picture::packed_emap_impasto::kSize), 0);
        EXPECT_FALSE(lighting.simple_direction_mode);
        EXPECT_EQ(preview.draws, draws);
        EXPECT_EQ(preview.counts, counts);
        EXPECT_EQ(preview.current, current);
    }
    EXPECT_FALSE(lighting.light_modified());
    lighting.set_preview_delegate(nullptr);
}
