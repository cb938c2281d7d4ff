// Reading channel values for tools: whole-pixel reads at and beyond the
// edges, wrapping on patterns, layer masks clamped to their tiled extent,
// and the bilinear read with its 15-bit fractions.
#include "channels_fixture.h"

#include "masks/channel_sampling.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace {

using channels_test::ChannelsTest;

class ChannelSamplingTest : public ChannelsTest {
protected:
    // A 6 x 4 channel whose value at (h, v) is 10 v + h.
    user_mask* Numbered(Picture::canvas* c) {
        user_mask* m = new_user_mask(c, c, TKvoStringUTF8());
        EXPECT_NE(m, nullptr);
        for (int v = 0; v < c->height; ++v)
            for (int h = 0; h < c->width; ++h) SetValue(m, h, v, uint8_t(10 * v + h));
        return m;
    }
    static int Read(Picture::canvas* c, user_mask* m, int h, int v, mask_type type = mask_channel) {
        const uint32_t word = load_pixel_mask(c, m, type, short(h), short(v));
        EXPECT_EQ(word & 0x00FFFFFFu, 0u);
        return int(word >> 24);
    }
};

TEST_F(ChannelSamplingTest, WholePixelReadsClampOrWrap) {
    Picture::canvas* c = Document(4, 6);
    user_mask* m = Numbered(c);
    struct Case {
        bool pattern;
        int16_t type, offset;
        int h, v, want;
    };
    const Case cases[] = {
        {false, 0, 0, 2, 3, 32},  {false, 0, 0, -1, -1, 0}, {false, 0, 0, 6, 4, 35}, {false, 0, 0, 100, -5, 5},
        {true, 1, 0, -1, -1, 35}, {true, 1, 0, 7, 9, 11},
        // Rows of tiles shifted sideways by 10 (10 mod 6 = 4) per row of tiles.
        {true, 2, 10, 0, 4, 4},   {true, 2, 10, 0, -1, 32},
        // Columns of tiles shifted downwards.
        {true, 3, 1, 6, 0, 10},   {true, 3, 1, -1, 0, 35},
        // Other pattern kinds read where asked: outside the picture is 0.
        {true, 4, 0, 2, 3, 32},   {true, 4, 0, -1, -1, 0},  {true, 7, 3, 30000, -30000, 0},
    };
    for (const Case& k : cases) {
        c->is_pattern = k.pattern;
        c->pattern_type = k.type;
        c->pattern_shift = k.offset;
        EXPECT_EQ(Read(c, m, k.h, k.v), k.want) << k.pattern << " " << k.type << " (" << k.h << ", " << k.v << ")";
    }
}

// A layer mask is read over its database's whole tiled extent (2 tile
// columns: 1920 values), not the picture.
TEST_F(ChannelSamplingTest, ALayerMaskClampsToItsTiledExtent) {
    Picture::canvas* c = Document(4, 1500);
    user_mask* m = new_user_mask(c, c, TKvoStringUTF8());
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->database->TilesAcross(), 2);
    SetValue(m, 1919, 0, 77);
    EXPECT_EQ(Read(c, m, 5000, 0, mask_layer_mask), 77);
    EXPECT_EQ(Read(c, m, 5000, 0, mask_channel), 0); // a channel clamps to column 1499
}

TEST_F(ChannelSamplingTest, BilinearReadsFloorTheirFractions) {
    Picture::canvas* c = Document(2, 3);
    user_mask* m = new_user_mask(c, c, TKvoStringUTF8());
    ASSERT_NE(m, nullptr);
    // 0 255 90 / 40 200 255
    const uint8_t values[2][3] = {{0, 255, 90}, {40, 200, 255}};
    for (int v = 0; v < 2; ++v)
        for (int h = 0; h < 3; ++h) SetValue(m, h, v, values[v][h]);
    struct Case {
        int x, y, want;
    };
    const Case cases[] = {
        {32768, 32768, 0},             // the centre of pixel (0, 0)
        {98304, 32768, 255},           // the centre of pixel (1, 0)
        {65536, 32768, 127},           // halfway between 0 and 255: floored
        {-500000, -500000, 0},         // before the corner: the corner
        // Beyond the lower right, and at the last pixel's centre: the
        // position stops a 16.16 step short of it, so the lowest fraction
        // bit is lost and the edge values (255, 90, 200, 255) give 253.
        {10 << 16, 10 << 16, 253},
        {163840, 98304, 253},
        {32768, 65536, 20},            // halfway down from 0 to 40
    };
    for (const Case& k : cases) {
        const uint32_t word = pb_get_tmap_mask(c, m, k.x, k.y);
        EXPECT_EQ(word & 0x00FFFFFFu, 0u);
        EXPECT_EQ(int(word >> 24), k.want) << k.x << ", " << k.y;
    }
    // A picture one pixel wide repeats its edge instead of reading beyond it.
    Picture::canvas* thin = Document(1, 1);
    user_mask* one = new_user_mask(thin, thin, TKvoStringUTF8());
    ASSERT_NE(one, nullptr);
    SetValue(one, 0, 0, 99);
    EXPECT_EQ(pb_get_tmap_mask(thin, one, 40000, 50000) >> 24, 99u);
}

} // namespace
