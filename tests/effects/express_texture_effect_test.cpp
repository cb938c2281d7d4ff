// Express Texture through the manager: a run in one undo step that records
// its line and replays to the same pixels, the channel being edited, the mask
// bytes while the transparency is, a channel of the list as the texture read
// at the document's positions under a layer, the selection, sources and
// amounts it refuses, the menu item's remembered settings, and the line: its
// ranges and its token's length.
#include "effects_fixture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "databinding/resettable_data_source.h"
#include "effects/surface/express_texture_effect.h"
#include "imaging/express_texture_rows.h"
#include "masks/channel_list.h"
#include "selection/rect_selection.h"
#include "support/session_text.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace effects_test {
namespace {

namespace Im = Zantiq::Orvella::Imaging;

// Goes in front of the hand-written lines below, both where a line is turned into session bytes
// and where it is replayed, so that the reader meets a whole script and not a lone command.
constexpr const char* kExpressScriptHead = "is_orvella_3\nscript_version_number version 15\n";

// The texture value of the image's luminance: (30 R + 59 G + 11 B) / 100.
uint8_t ExpressImageTexture(uint32_t p) {
    // The weights add up to 100, so white gives 25500 / 100 = 255 and the cast never overflows.
    // The division drops the fraction: 0xFF8000 gives (7650 + 7552) / 100 = 152. The top byte of
    // the pixel plays no part.
    return uint8_t((30 * ((p >> 16) & 255) + 59 * ((p >> 8) & 255) + 11 * (p & 255)) / 100);
}

// Runs go through the real entry point, while the expected pixels come from calling the row
// function directly on a copy of the input. The tests therefore check what surrounds that
// arithmetic: which texture is read, which pixels or bytes are written, and what is recorded and
// undone. A wrong formula in the row function itself would mostly go unnoticed here.
class ExpressTextureEffectTest : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        AttachDeclaredLines<Fx::ExpressTextureArguments>();
    }
    // The channel has to exist before the run, since it collects what is recorded while it lives.
    // The text is handed back for a refused run too, which lets the callers check that no line was
    // written.
    bool Run(const Fx::ExpressTextureArguments& args, std::string* recorded = nullptr) {
        orvella_test::RecordingChannel channel;
        const bool applied = Fx::run_express_texture(args);
        if (recorded) *recorded = channel.text();
        return applied;
    }
    // The amounts go in the order threshold, grain, contrast. Nothing is checked or held to a
    // range here, so the refusal tests can build bad records with it.
    static Fx::ExpressTextureArguments Settings(int16_t from, double t1, double t2, double con) {
        Fx::ExpressTextureArguments a;
        a.usingSource = from;
        a.thresh1 = t1;
        a.thresh2 = t2;
        a.contrast = con;
        return a;
    }
    // `pixels` expressed as colours by the texture values `texture`.
    static Image Expressed(Image pixels, const std::vector<uint8_t>& texture,
                           const Fx::ExpressTextureArguments& a,
                           Im::ExpressTextureRow kind = Im::ExpressTextureRow::kColour) {
        // The whole image is passed as one long row, so the texture needs exactly one value per
        // pixel in the same order. The pixels were taken by value, which leaves the caller's copy
        // usable as the picture before the run. The kind selects which part of each word is
        // expressed: the colours, a channel's value or the mask byte.
        Im::express_texture_row(Im::express_texture_factors(a.thresh1, a.thresh2, a.contrast),
                                kind, texture.data(), pixels.data(), int(pixels.size()));
        return pixels;
    }
    static std::vector<uint8_t> ImageTexture(const Image& pixels) {
        std::vector<uint8_t> out(pixels.size());
        std::transform(pixels.begin(), pixels.end(), out.begin(), ExpressImageTexture);
        return out;
    }
    // A canvas channel of value (10 x column + row) % 256, the first of the
    // list after the composite image.
    static user_mask* Channel(Picture::canvas* c) {
        // The composite entry is made first so that the channel follows it in the list, where
        // source 5 looks for it. The user mask is made before its own entry because the entry is
        // given the mask. A test that calls this ends with dispose_mask_params.
        TKvoStringUTF8 name;
        EXPECT_NE(new_mask(c, c, mask_composite, name, nullptr), nullptr);
        user_mask* m = new_user_mask(c, c, name);
        EXPECT_NE(m, nullptr);
        if (m == nullptr) return nullptr;
        EXPECT_NE(new_mask(c, c, mask_channel, name, m), nullptr);
        std::vector<uint32_t> values(size_t(c->width));
        for (short y = 0; y < c->height; ++y) {
            // With at most 10 rows and 24 columns, as used here, the largest value is 10 * 23 + 9
            // = 239 and no two positions share one. A texture read one row or column off therefore
            // gives different values.
            for (int x = 0; x < c->width; ++x)
                values[size_t(x)] = uint32_t((10 * x + y) % 256);
            EXPECT_TRUE(put_mask_span(m, y, 0, c->width, values.data(), 0));
        }
        return m;
    }
    static std::vector<uint32_t> Values(user_mask* m, int width, int height) {
        std::vector<uint32_t> out(size_t(width) * size_t(height));
        for (short y = 0; y < height; ++y)
            EXPECT_TRUE(get_mask_span(m, y, 0, short(width), out.data() + size_t(y) * size_t(width), 0));
        // Just the low byte of each word is the channel's value. Clearing the rest lets the words
        // be compared directly with expected ones.
        for (uint32_t& v : out) v &= 0xFFu;
        return out;
    }
};

// The undo between the two runs matters: the replay has to start from the same pixels as the first
// run, or it would express an already expressed picture and could not match.
TEST_F(ExpressTextureEffectTest, ARunChangesInOneStepRecordsItsLineAndReplaysToTheSamePixels) {
    // Shown takes the rows first and Noise the columns first, so this canvas is 24 wide and 20
    // high. Swapping them in one call would mix up the rows of a picture that is not square.
    Picture::canvas* c = Shown(20, 24);
    Image before = Noise(24, 20, 5);
    // The top bytes run through 0 to 250 and start again, so the comparisons of whole words below
    // also notice a change to the byte above the colours.
    for (size_t i = 0; i < before.size(); ++i) before[i] |= uint32_t(i % 251) << 24;
    Write(c, before);
    const Fx::ExpressTextureArguments args = Settings(Fx::kExpressFromImage, 1.1, 0.8, 3.0);
    const int steps = Steps(c);
    std::string recorded;
    ASSERT_TRUE(Run(args, &recorded));
    const Image once = Read(c);
    EXPECT_EQ(once, Expressed(before, ImageTexture(before), args));
    EXPECT_EQ(Steps(c), steps + 1);
    EXPECT_NE(recorded.find("express_texture using 2 thresh1  1.10000 thresh2  0.80000 contrast  "
                            "3.00000\n"),
              std::string::npos)
        << recorded;
    Picture::undo(false);
    EXPECT_EQ(Read(c), before);
    std::string again;
    ASSERT_TRUE(Play(recorded, &again));
    EXPECT_EQ(Read(c), once);
    // The replay records too, and its text must equal the first. This shows that the printed
    // amounts lose nothing that a second pass would need.
    EXPECT_EQ(again, recorded);
}

TEST_F(ExpressTextureEffectTest, TheChannelBeingEditedChangesAndTheImageStays) {
    Picture::canvas* c = Shown(6, 20);
    const Image before = Noise(20, 6, 9);
    Write(c, before);
    user_mask* m = Channel(c);
    ASSERT_NE(m, nullptr);
    // From here the run's target is the channel and no longer the picture. The values are read
    // before the run because they are the input of the expected result.
    select_mask(c, find_mask_entry_from_user_mask(m), true);
    const std::vector<uint32_t> values = Values(m, 20, 6);
    // The image's luminance below the channel is its texture.
    const Fx::ExpressTextureArguments args = Settings(Fx::kExpressFromImage, 0.5, 1.0, 1.5);
    ASSERT_TRUE(Run(args));
    EXPECT_EQ(Read(c), before);
    EXPECT_EQ(Values(m, 20, 6),
              Expressed(values, ImageTexture(before), args, Im::ExpressTextureRow::kValue));
    // The channel is deselected before its list is disposed, so the canvas does not go on naming
    // an entry that is gone.
    select_mask(c, nullptr, true);
    dispose_mask_params(c);
}

TEST_F(ExpressTextureEffectTest, WhileTheTransparencyIsEditedOnlyTheMaskBytesChange) {
    Picture::canvas* c = Shown(8, 8);
    Image before = Noise(8, 8, 3);
    // The 64 pixels get the mask bytes 0, 4, 8 up to 252, all different, so a byte written to the
    // wrong pixel shows.
    for (size_t i = 0; i < before.size(); ++i) before[i] |= uint32_t(i * 4) << 24;
    Write(c, before);
    // This entry lives on the test's stack and is put straight into the canvas, without going
    // through the channel list.
    mask_entry transparency;
    transparency.type = mask_transparency;
    c->current_mask = &transparency;
    const Fx::ExpressTextureArguments args = Settings(Fx::kExpressFromImage, 0.5, 0.5, 2.0);
    // The result is kept and asserted only after current_mask is cleared. An ASSERT that failed
    // before that would leave the test with the canvas pointing at a dead local.
    const bool ran = Run(args);
    c->current_mask = nullptr;
    ASSERT_TRUE(ran);
    EXPECT_EQ(Read(c), Expressed(before, ImageTexture(before), args, Im::ExpressTextureRow::kMaskByte));
}

TEST_F(ExpressTextureEffectTest, AChannelOfTheListIsTheTextureAtTheDocumentsPositions) {
    Picture::canvas* c = Shown(10, 24);
    user_mask* m = Channel(c);
    ASSERT_NE(m, nullptr);
    const std::vector<uint32_t> channel = Values(m, 24, 10);
    Picture::layer* l = Layer(c);
    // The layer's column x lies over the canvas's column x + 4 and row y over y + 2.
    l->h = 4;
    l->v = 2;
    const Image before = Noise(24, 10, 21);
    Write(l, before);
    c->set_selected_cruiser(l);
    // Source 5: the list's first channel.
    const Fx::ExpressTextureArguments args = Settings(Fx::kExpressFromChannel, 0.5, 1.0, 1.0);
    ASSERT_TRUE(Run(args));
    // The layer's pixel at column 0, row 0 reads the channel at column 4, row 2, which holds 10 *
    // 4 + 2 = 42. Positions that fall outside the canvas get 0 as a filler and are left out of the
    // comparison.
    std::vector<uint8_t> texture(before.size(), 0);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 24; ++x)
            texture[size_t(y * 24 + x)] =
                x + 4 < 24 && y + 2 < 10 ? uint8_t(channel[size_t((y + 2) * 24 + x + 4)]) : 0;
    // Only columns 0 to 19 and rows 0 to 7 of the layer lie over the channel, so just these are
    // compared. ASSERT stops at the first difference, as a shifted texture would fail nearly
    // everywhere.
    const Image after = Read(l), expected = Expressed(before, texture, args);
    // The rows and columns the channel covers.
    for (int y = 0; y + 2 < 10; ++y)
        for (int x = 0; x + 4 < 24; ++x)
            ASSERT_EQ(after[size_t(y * 24 + x)], expected[size_t(y * 24 + x)]) << x << "," << y;
    Picture::undo(false);
    c->set_selected_cruiser(nullptr);
    dispose_mask_params(c);
}

TEST_F(ExpressTextureEffectTest, OnlyTheSelectedPixelsChange) {
    Picture::canvas* c = Shown(16, 16);
    // The far edges are exclusive: the rectangle covers rows and columns 4 to 11, 64 of the 256
    // pixels, as the test for inside below repeats.
    ASSERT_TRUE(Zantiq::Orvella::Selection::make_new_rect_selection(c, Rect{4, 4, 12, 12}, false));
    const Image before = Noise(16, 16, 8);
    Write(c, before);
    const Fx::ExpressTextureArguments args = Settings(Fx::kExpressFromImage, 0.2, 2.0, 2.0);
    ASSERT_TRUE(Run(args));
    const Image after = Read(c), expressed = Expressed(before, ImageTexture(before), args);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const size_t i = size_t(y * 16 + x);
            const bool inside = x >= 4 && x < 12 && y >= 4 && y < 12;
            // The top byte is masked off on both sides, so this says nothing about what the run
            // does to it.
            EXPECT_EQ(after[i] & 0xFFFFFFu, (inside ? expressed[i] : before[i]) & 0xFFFFFFu)
                << x << "," << y;
        }
}

TEST_F(ExpressTextureEffectTest, SourcesWithoutTexturesAndAmountsOutOfRangeChangeNothing) {
    Picture::canvas* c = Shown(12, 12);
    const Image before = Noise(12, 12, 2);
    Write(c, before);
    // Not a number compares false with both ends of a range, so a check written as below 0 or
    // above 4 would let it through. That is why it has cases of its own.
    const double nan = std::nan("");
    const struct {
        const char* what;
        Fx::ExpressTextureArguments args;
    } cases[] = {
        {"source 0", Settings(0, 1, 1, 1)},
        {"source 4", Settings(4, 1, 1, 1)},
        {"source -2", Settings(-2, 1, 1, 1)},
        {"a channel the list lacks", Settings(Fx::kExpressFromChannel, 1, 1, 1)},
        {"threshold below 0", Settings(1, -0.001, 1, 1)},
        {"threshold past 4", Settings(1, 4.001, 1, 1)},
        {"grain past 4", Settings(1, 1, 4.5, 1)},
        {"contrast below 0", Settings(1, 1, 1, -1)},
        {"contrast not a number", Settings(1, 1, 1, nan)},
        {"threshold not a number", Settings(2, nan, 1, 1)},
    };
    // A refusal has to leave four things as they were: the answer is false, the pixels and the
    // undo steps stay, and no line is recorded. The steps are counted anew for each case, so one
    // failure does not spoil the next.
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        const int steps = Steps(c);
        std::string recorded;
        EXPECT_FALSE(Run(k.args, &recorded));
        EXPECT_EQ(Read(c), before);
        EXPECT_EQ(Steps(c), steps);
        EXPECT_EQ(recorded.find("express_texture"), std::string::npos) << recorded;
    }
    // The ends of the ranges are taken.
    ASSERT_TRUE(Run(Settings(Fx::kExpressFromImage, 4, 0, 4)));
    // Puts the noise back, so the second run at the ends starts from the untouched picture and not
    // from the first run's result.
    Picture::undo(false);
    ASSERT_TRUE(Run(Settings(Fx::kExpressFromImage, 0, 4, 0)));
    // At threshold 0, grain 4 and contrast 0 the whole picture becomes middle grey, with no trace
    // left of the noise it started from.
    for (const uint32_t p : Read(c)) ASSERT_EQ(p & 0xFFFFFFu, 0x808080u);
}

// The effect's record writes a line of what the effect takes only: the list's
// separator as the source is refused as values outside their ranges are.
TEST_F(ExpressTextureEffectTest, ARecordTheEffectRefusesWritesNoLine) {
    Fx::Effect* effect = Fx::EffectsManager::getInstance()->findEffect(Fx::kExpressTextureName);
    ASSERT_NE(effect, nullptr);
    // No canvas is set up and nothing runs: record judges the values alone. Source 5 is therefore
    // written here, though the run above refuses it on a canvas without channels. The separator is
    // the number just below the first channel, 5 - 1 = 4.
    const struct {
        const char* what;
        Fx::ExpressTextureArguments args;
        bool written;
    } cases[] = {
        {"the paper", Settings(Fx::kExpressFromPaper, 1, 1, 1), true},
        {"source 5", Settings(Fx::kExpressFromChannel, 1, 1, 1), true},
        {"the separator", Settings(Fx::kExpressFromChannel - 1, 1, 1, 1), false},
        {"source 0", Settings(0, 1, 1, 1), false},
        {"contrast past 4", Settings(Fx::kExpressFromPaper, 1, 1, 4.5), false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        Fx::ExpressTextureArguments args = k.args;
        orvella_test::RecordingChannel channel;
        EXPECT_EQ(effect->record(&args), k.written);
        EXPECT_EQ(channel.text().find("express_texture") != std::string::npos, k.written) << channel.text();
    }
}

TEST_F(ExpressTextureEffectTest, TheMenuItemRunsTheDialogsRememberedValuesInRange) {
    // No remembered values exist yet, so this first call gives the defaults.
    Fx::ExpressTextureArguments settings = Fx::express_texture_menu_settings();
    EXPECT_EQ(settings.usingSource, Fx::kExpressFromPaper);
    EXPECT_EQ(settings.thresh1, 1.1);
    EXPECT_EQ(settings.thresh2, 0.8);
    EXPECT_EQ(settings.contrast, 3.0);
    namespace Db = Zantiq::Orvella::DataBinding;
    // The sources are found by name while these locals live, so they must outlast the second call.
    // 2.5 and 0.25 are exact as floats, which allows the exact comparison with doubles. Each
    // amount is judged alone: the grain of 9 falls back to 0.8 while the other two are taken.
    Db::ResettableDataSource<float> threshold("express-texture-threshold", 2.5f, false);
    Db::ResettableDataSource<float> grain("express-texture-grain", 9.0f, false);
    Db::ResettableDataSource<float> contrast("express-texture-contrast", 0.25f, false);
    settings = Fx::express_texture_menu_settings();
    EXPECT_EQ(settings.thresh1, 2.5);
    EXPECT_EQ(settings.thresh2, 0.8) << "a remembered grain past 4 is not taken";
    EXPECT_EQ(settings.contrast, 0.25);
}

// A line is treated differently from a record: numbers outside their range are moved to its
// nearest end, not refused. Source 9 becomes 7 and source 0 becomes 1, while amounts of -2, 7 and
// 1e300 become 0, 4 and 4. What refuses a line is its form: a missing value, words out of order,
// something left over, or a word where a number belongs.
TEST_F(ExpressTextureEffectTest, LinesHoldTheirValuesAndTheTokenItsLength) {
    const struct {
        const char* values;
        const char* printed; // empty: refused
    } cases[] = {
        {"using 9 thresh1 -2 thresh2 7 contrast 1e300",
         "express_texture using 7 thresh1  0.00000 thresh2  4.00000 contrast  4.00000\n"},
        {"using 0 thresh1 0.5 thresh2 0 contrast 1",
         "express_texture using 1 thresh1  0.50000 thresh2  0.00000 contrast  1.00000\n"},
        {"using 3 thresh1 1 thresh2 1", ""},
        {"thresh1 1 using 3 thresh2 1 contrast 1", ""},
        {"using 3 thresh1 1 thresh2 1 contrast 1 more", ""},
        {"using x thresh1 1 thresh2 1 contrast 1", ""},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.values);
        bool read = false;
        const std::vector<unsigned char> bytes = orvella_test::session_from_text(
            std::string(kExpressScriptHead) + "express_texture " + k.values + "\n", &read);
        EXPECT_EQ(read, *k.printed != 0);
        const std::string text = orvella_test::session_to_text(bytes);
        if (*k.printed)
            EXPECT_NE(text.find(k.printed), std::string::npos) << text;
        else
            EXPECT_EQ(text.find("express_texture"), std::string::npos) << text;
    }
    // The source and three reals in the session's 12-byte form: 46 bytes.
    orvella_test::RecordingChannel channel;
    Fx::rec_express_texture(Fx::ExpressTextureArguments{});
    const std::vector<unsigned char> bytes = channel.bytes();
    // The line's length stands in the last of these eight bytes. The three reals take 3 * 12 = 36
    // of the 46, which leaves 10 for these eight and the source.
    const unsigned char head[] = {0, 149, 0, 0, 0, 0, 0, 46};
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), std::begin(head), std::end(head)),
              bytes.end());
}

// Both sources lie within the 1 to 7 that a line may hold, so reading succeeds and it is the
// effect that refuses. Play still answers true: a refused effect does not stop the script, it just
// leaves no change, no undo step and no recorded line.
TEST_F(ExpressTextureEffectTest, AReplayedLineTheEffectCannotReadChangesNothing) {
    Picture::canvas* c = Shown(10, 10);
    const Image before = Noise(10, 10, 6);
    Write(c, before);
    const int steps = Steps(c);
    // Source 7: the list's third channel, which the canvas lacks; 4 names none.
    for (const char* line : {"express_texture using 7 thresh1 1 thresh2 1 contrast 1\n",
                             "express_texture using 4 thresh1 1 thresh2 1 contrast 1\n"}) {
        SCOPED_TRACE(line);
        std::string recorded;
        EXPECT_TRUE(Play(std::string(kExpressScriptHead) + line, &recorded));
        EXPECT_EQ(Read(c), before);
        EXPECT_EQ(Steps(c), steps);
        EXPECT_EQ(recorded.find("express_texture"), std::string::npos) << recorded;
    }
}

} // namespace
} // namespace effects_test
