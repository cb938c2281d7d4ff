// Posterize: the level table at its ends, the row maps keeping the other
// bytes, a run through the manager in one undo step that records its line and
// replays to the same pixels, a channel's values, counts out of range changing
// nothing, and the line's range and token length.
#include "effects_fixture.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "effects/tonal/posterize_effect.h"
#include "effects/tonal/transfer_correction.h"
#include "imaging/posterize_rows.h"
#include "masks/channel_list.h"
#include "selection/rect_selection.h"
#include "support/session_text.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace effects_test {
namespace {

namespace Im = Zantiq::Orvella::Imaging;

// Each expected value fits a split of 0..255 into equal bands, with band b giving trunc(b * 255 /
// (levels - 1)). With 3 levels, 85 * 3 / 256 is still band 0 while 86 * 3 / 256 is band 1, hence 0
// and then 127. The cases sit on both sides of such a band edge, where a rounding change shows
// first.
TEST(PosterizeRows, TheTableSpreadsTheLevelsAndTheMapsKeepTheOtherBytes) {
    struct Case {
        int levels;
        int value, out;
    } cases[] = {
        {2, 0, 0},     {2, 127, 0},   {2, 128, 255}, {2, 255, 255},
        {3, 85, 0},    {3, 86, 127},  {3, 170, 127}, {3, 171, 255}, // trunc(255 / 2) = 127
        {128, 1, 0},   {128, 2, 2},   {128, 253, 252}, {128, 254, 255}, {128, 255, 255},
        {8, 31, 0},    {8, 32, 36},   {8, 224, 255},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.levels << " levels, value " << k.value);
        EXPECT_EQ(Im::posterize_table(k.levels)[size_t(k.value)], k.out);
    }
    const Im::PosterizeTable table = Im::posterize_table(2);
    // With two levels a byte turns to 255 from 0x80 up. The colour map takes 0x7F80FF01 to
    // 0x7FFFFF00: the top byte stays 7F, although the table would give 0 for it.
    uint32_t colour[2] = {0x7F80FF01u, 0x00017F80u};
    Im::posterize_colour_row(colour, 2, table);
    EXPECT_EQ(colour[0], 0x7FFFFF00u);
    EXPECT_EQ(colour[1], 0x000000FFu);
    // The mask map is the reverse: just the top byte goes through the table, so 7F becomes 00 and
    // 80 becomes FF over unchanged colour bytes.
    uint32_t mask[2] = {0x7F80FF01u, 0x80017F80u};
    Im::posterize_mask_row(mask, 2, table);
    EXPECT_EQ(mask[0], 0x0080FF01u);
    EXPECT_EQ(mask[1], 0xFF017F80u);
}

class PosterizeEffectTest : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        AttachDeclaredLines<Fx::PosterizeArguments>();
    }
    // The expected picture comes straight from the row map, without the manager, canvas or undo.
    // The image is taken by value, so the caller's copy stays as the starting picture.
    static Image Posterized(Image image, int levels) {
        Im::posterize_colour_row(image.data(), int(image.size()), Im::posterize_table(levels));
        return image;
    }
    // The channel has to exist before the effect runs to hear its line. The text is stored on a
    // refused run too, so a caller can check that nothing was recorded.
    bool Run(int levels, std::string* recorded) {
        orvella_test::RecordingChannel channel;
        Fx::PosterizeArguments args;
        args.levels = int16_t(levels);
        const bool applied = Fx::run_tonal_effect(Fx::kPosterizeName, args, Fx::kPosterizeToken);
        *recorded = channel.text();
        return applied;
    }
};

TEST_F(PosterizeEffectTest, ARunPosterizesInOneStepRecordsItsLineAndReplaysToTheSamePixels) {
    Picture::canvas* c = Shown(24, 32);
    Image before = Noise(32, 24, 9);
    // Varied top bytes make a lost or posterized mask byte visible. As 7 is odd, the 768 pixels
    // run through all 256 values three times.
    for (size_t i = 0; i < before.size(); ++i) before[i] |= uint32_t(i * 7 % 256) << 24;
    Write(c, before);
    // Counted after the write, so the difference below belongs to the run alone.
    const int steps = Steps(c);
    std::string recorded;
    ASSERT_TRUE(Run(5, &recorded));
    const Image posterized = Read(c);
    EXPECT_EQ(posterized, Posterized(before, 5)) << "the mask bytes stay";
    EXPECT_EQ(Steps(c), steps + 1);
    EXPECT_NE(recorded.find("posterize levels 5\n"), std::string::npos) << recorded;
    // The replay needs the starting pixels back. Five levels give 0, 63, 127, 191 and 255, and
    // each of these maps to itself, so a replay over the posterized picture would pass even if it
    // did nothing.
    Picture::undo(false);
    EXPECT_EQ(Read(c), before);

    std::string again;
    ASSERT_TRUE(Play(recorded, &again));
    EXPECT_EQ(Read(c), posterized);
    EXPECT_EQ(again, recorded);
    // Takes the replay back, so the selection part starts from the unposterized picture again.
    Picture::undo(false);

    // Through a selection only the selected pixels change; the canvas's mask
    // bytes hold the selection.
    ASSERT_TRUE(Zantiq::Orvella::Selection::make_new_rect_selection(c, Rect{4, 4, 12, 12}, false));
    // Read after the selection is made, because that rewrites the mask bytes the comparison below
    // relies on.
    const Image selected = Read(c);
    ASSERT_TRUE(Run(5, &recorded));
    const Image inside = Read(c);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 32; ++x) {
            const size_t i = size_t(y) * 32 + size_t(x);
            // The right and bottom edges are exclusive: 8 by 8 pixels change. A pixel's result
            // depends on its own value alone, so the colour can come from the full run above,
            // joined with the selection's mask byte.
            if (x >= 4 && x < 12 && y >= 4 && y < 12)
                EXPECT_EQ(inside[i], (posterized[i] & 0xFFFFFFu) | (selected[i] & 0xFF000000u)) << x << "," << y;
            else EXPECT_EQ(inside[i], selected[i]) << x << "," << y;
        }
}

TEST_F(PosterizeEffectTest, AChannelBeingEditedHasItsValuesPosterizedAndTheImageStays) {
    Picture::canvas* c = Shown(8, 16);
    const Image before = Noise(16, 8, 3);
    Write(c, before);
    TKvoStringUTF8 name;
    user_mask* m = new_user_mask(c, c, name);
    ASSERT_NE(m, nullptr);
    mask_entry* entry = new_mask(c, c, mask_channel, name, m);
    ASSERT_NE(entry, nullptr);
    std::vector<uint32_t> values(16);
    // Sixteen steps of 17 cover 0 to 255 exactly, with 7 * 17 = 119 and 8 * 17 = 136 on either
    // side of the two-level edge at 128.
    for (int x = 0; x < 16; ++x) values[size_t(x)] = uint32_t(x * 17);
    for (short y = 0; y < 8; ++y) ASSERT_TRUE(put_mask_span(m, y, 0, 16, values.data(), 0));
    // Selecting the entry is what turns the run from the image to the channel.
    select_mask(c, entry, true);
    std::string recorded;
    ASSERT_TRUE(Run(2, &recorded));
    EXPECT_EQ(Read(c), before);
    std::vector<uint32_t> out(16);
    for (short y = 0; y < 8; ++y) {
        ASSERT_TRUE(get_mask_span(m, y, 0, 16, out.data(), 0));
        // Only the low byte of each span value is compared.
        for (int x = 0; x < 16; ++x) EXPECT_EQ(out[size_t(x)] & 0xFF, x * 17 < 128 ? 0u : 255u) << x << "," << y;
    }
    // The channel is deselected before the masks are disposed of, so the canvas does not keep a
    // disposed entry selected.
    select_mask(c, nullptr, true);
    dispose_mask_params(c);
}

TEST_F(PosterizeEffectTest, CountsOutOfRangeChangeNothing) {
    Picture::canvas* c = Shown(16, 16);
    const Image before = Noise(16, 16, 4);
    Write(c, before);
    // 1 and 129 are the nearest neighbours of the accepted range 2 to 128.
    for (int levels : {-3, 0, 1, 129, 255}) {
        SCOPED_TRACE(levels);
        const int steps = Steps(c);
        std::string recorded;
        EXPECT_FALSE(Run(levels, &recorded));
        EXPECT_EQ(Read(c), before);
        EXPECT_EQ(Steps(c), steps);
        // The bare name is searched for, so a line with any count would be caught.
        EXPECT_EQ(recorded.find("posterize"), std::string::npos);
    }
}

TEST_F(PosterizeEffectTest, ALineTakesOnlyTheCountsTheEffectRunsAndTheTokenItsLength) {
    struct Case {
        const char* line;
        const char* printed; // empty: refused
    } cases[] = {
        {"posterize levels 2\n", "posterize levels 2\n"},
        {"posterize levels 128\n", "posterize levels 128\n"},
        // Counts the effect refuses would play back as nothing: refused when read.
        {"posterize levels 1\n", ""},
        {"posterize levels 129\n", ""},
        {"posterize levels 255\n", ""},
        {"posterize levels 0\n", ""},
        {"posterize\n", ""},
        {"posterize levels 4 extra 1\n", ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.line);
        bool read = false;
        const std::vector<unsigned char> bytes =
            orvella_test::session_from_text(std::string("is_orvella_3\nscript_version_number version 15\n") + k.line,
                                            &read);
        // An empty printed text marks a refusal, so one column gives both the expected read result
        // and the expected text.
        EXPECT_EQ(read, *k.printed != 0);
        const std::string text = orvella_test::session_to_text(bytes);
        if (*k.printed) EXPECT_NE(text.find(k.printed), std::string::npos) << text;
        else EXPECT_EQ(text.find("posterize"), std::string::npos) << text;
    }
    // The header and the count: 10 bytes.
    Fx::PosterizeArguments args;
    orvella_test::RecordingChannel channel;
    // Recorded directly, without a run, so no canvas is needed. The count is left at its default,
    // which is the 0, 8 at the end of the token; the 0, 10 before it is the length, header
    // included.
    Fx::rec_posterize(args);
    const std::vector<unsigned char> bytes = channel.bytes();
    const unsigned char token[] = {0, 23, 0, 0, 0, 0, 0, 10, 0, 8};
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), std::begin(token), std::end(token)), bytes.end());
}

} // namespace
} // namespace effects_test
