// Glass Distortion through the manager: a picture of one luminance shifted by
// the vector map exactly as far as the amount says, softened or not, through
// a selection, over a whole layer past the canvas, the record's flags derived
// from its target, records at and out of their ranges, and the line: its
// text, its three token lengths, a tiny normaliser held to the farthest
// shift, a played normaliser kept for the later runs, and the record's token
// bytes and played lines' values.
#include "effects_fixture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "effects/focus/glass_distortion_effect.h"
#include "effects/focus/glass_distortion_script.h"
#include "imaging/glass_distortion_rows.h"
#include "layerops/layer_picking.h"
#include "masks/channel_list.h"
#include "script/script_state.h"
#include "script/stroke_driver.h"
#include "selection/rect_selection.h"
#include "support/session_text.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace effects_test {
namespace {

// Line puts these two lines in front of a glass_distortion line, because the session readers the
// tests use are given a whole session text and not a bare line.
constexpr const char* kGlassScriptHead = "is_orvella_3\nscript_version_number version 15\n";

// Three colours of luminance 100: (30 R + 59 G + 11 B) / 100.
constexpr uint32_t kGlassSameLuminance[3] = {0x00646464u, 0x0000AA00u, 0x00FF2800u};

// Works out the expected pictures by plain index arithmetic, so a result is compared with
// something the effect's own code had no part in. A test drives the effect either straight through
// Run with a record or as text built by Line and played.
class GlassDistortionEffectTest : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        AttachDeclaredLines<Fx::GlassDistortionArgs>();
    }
    // Every pixel of luminance 100, the colours in a pattern no shift repeats.
    static Image OneLuminance(int width, int height) {
        // Rows follow each other without padding, so pixel (x, y) is word y * width + x. The three
        // colours leave the top byte at zero, which lets a test OR its own mask bytes into the
        // picture afterwards.
        Image out(size_t(width) * size_t(height));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                out[size_t(y * width + x)] = kGlassSameLuminance[(x * x + 2 * y + x * y) % 3];
        return out;
    }
    // `image` with each pixel taken from (x + dx, y + dy), held at the edges.
    static Image Shifted(const Image& image, int width, int height, int dx, int dy) {
        // The result is a separate image, so a source pixel is never read after being overwritten.
        // Whole 32-bit words are copied, top byte included, which lets the same helper predict
        // mask bytes that move with their colours.
        Image out(image.size());
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // The offset is where a pixel is read from, so a positive dx makes the picture
                // itself appear to move left. With width 24 and dx 4, column 10 reads column 14,
                // and columns 19 to 23 all read column 23.
                const int sx = std::clamp(x + dx, 0, width - 1),
                          sy = std::clamp(y + dy, 0, height - 1);
                out[size_t(y * width + x)] = image[size_t(sy * width + sx)];
            }
        return out;
    }
    // The vector map of the image's luminance, fast: a measured normaliser of
    // 100 shifts every pixel by amount squared along the direction.
    static Fx::GlassDistortionArgs Vector(float amount) {
        // Fields not set here keep the record's defaults: one sample, not inverted, direction 0
        // and no softening, as the line recorded from such a record shows. Tests that change a
        // single field rely on the rest staying like this.
        Fx::GlassDistortionArgs a;
        a.usingSource = Fx::kGlassFromImage;
        // The field is 16 bits wide, hence the cast. This value is printed as map 2 in a recorded
        // line, while a line that leaves the map out gets map 1.
        a.map = int16_t(Zantiq::Orvella::Imaging::GlassMap::kVector);
        a.quality = Fx::kGlassFast;
        a.amount = amount;
        return a;
    }
    bool Run(const Fx::GlassDistortionArgs& args, std::string* recorded = nullptr) {
        // The channel has to exist before the effect runs to catch the line it records, and its
        // text is taken before it goes out of scope. It is set up even when the caller does not
        // ask for the text.
        orvella_test::RecordingChannel channel;
        const bool applied = Fx::run_glass_distortion(args);
        if (recorded) *recorded = channel.text();
        return applied;
    }
    // The values are passed on untouched, so a test can also build lines that the reader must
    // clamp or refuse.
    static std::string Line(const std::string& values) {
        return std::string(kGlassScriptHead) + "glass_distortion " + values + "\n";
    }
};

TEST_F(GlassDistortionEffectTest, TheVectorMapShiftsByTheAmountSquaredInOneStep) {
    // Shown takes the height first, while the image helpers take the width first: this canvas is
    // 24 pixels wide and 20 high.
    Picture::canvas* c = Shown(20, 24);
    const Image before = OneLuminance(24, 20);
    Write(c, before);
    // The shift is height times amount squared over the normaliser, here 100 * 2 * 2 / 100 = 4
    // pixels. The direction then turns it: a quarter turn moves it from dx to dy, and half a turn
    // makes it negative. An amount of 1.5 gives 2.25, which lands on 2 whole pixels.
    const struct {
        float amount;
        int32_t direction;
        int dx, dy;
    } cases[] = {
        {2.0f, 0, 4, 0},
        {1.0f, 0, 1, 0},
        {2.0f, Zantiq::Orvella::Imaging::kGlassFullTurn / 4, 0, 4}, // a quarter turn: downwards
        {1.5f, Zantiq::Orvella::Imaging::kGlassFullTurn / 2, -2,
         0}, // half a turn: 2.25 to the left
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.amount << " " << k.direction);
        Fx::GlassDistortionArgs args = Vector(k.amount);
        args.direction = k.direction;
        // Counted afresh for each case, just before the run, so the check below measures this run
        // alone.
        const int steps = Steps(c);
        ASSERT_TRUE(Run(args));
        EXPECT_EQ(Read(c), Shifted(before, 24, 20, k.dx, k.dy));
        EXPECT_EQ(Steps(c), steps + 1);
        // Each case has to start from the untouched picture, or its shift would add to the one
        // before. The comparison after it also proves that the single undo step brings back every
        // pixel.
        Picture::undo(false);
        EXPECT_EQ(Read(c), before);
    }
}

TEST_F(GlassDistortionEffectTest, SofteningKeepsAMapOfOneHeightAndItsShift) {
    Picture::canvas* c = Shown(24, 30);
    const Image before = OneLuminance(30, 24);
    Write(c, before);
    // One expected picture serves all three softness values: averaging a map whose heights are all
    // 100 gives 100 again, so the shift stays at 4 pixels however wide the softening is.
    const Image expected = Shifted(before, 30, 24, 4, 0);
    for (const double softness : {0.9, 2.5, 10.0}) {
        SCOPED_TRACE(softness);
        Fx::GlassDistortionArgs args = Vector(2.0f);
        // The record holds softness in 16.16 fixed point, so 2.5 becomes 2.5 * 65536 = 163840.
        args.softness = Fixed(softness);
        ASSERT_TRUE(Run(args));
        EXPECT_EQ(Read(c), expected);
        Picture::undo(false);
    }
}

TEST_F(GlassDistortionEffectTest, OnlyTheSelectedPixelsMoveAndEachKeepsItsMaskByte) {
    Picture::canvas* c = Shown(16, 16);
    Image before = OneLuminance(16, 16);
    for (size_t i = 0; i < before.size(); ++i)
        before[i] |= uint32_t(i % 7) << 24;
    // The selection is made first: it fills the canvas's mask bytes.
    ASSERT_TRUE(Zantiq::Orvella::Selection::make_new_rect_selection(c, Rect{4, 4, 12, 12}, false));
    Write(c, before);
    // Makes sure the mask bytes survived the write. Otherwise the later check that each pixel kept
    // its byte would be comparing with values that were never in the canvas.
    ASSERT_EQ(Read(c), before);
    ASSERT_TRUE(Run(Vector(2.0f)));
    const Image after = Read(c);
    // Worked out over the whole picture, because a selected pixel may read from outside the
    // selection: column 11 is inside and takes its colour from column 15. The selection limits
    // what is written, not what is sampled.
    const Image shifted = Shifted(before, 16, 16, 4, 0);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const size_t i = size_t(y * 16 + x);
            // The rectangle excludes its far edges, so columns and rows 4 to 11 are selected and
            // 12 is not.
            const bool inside = x >= 4 && x < 12 && y >= 4 && y < 12;
            EXPECT_EQ(after[i] & 0xFFFFFFu, (inside ? shifted[i] : before[i]) & 0xFFFFFFu)
                << x << "," << y;
            // The mask byte has to stay with its position even where the colour moved, so it is
            // compared with the original picture and not with the shifted one.
            EXPECT_EQ(after[i] >> 24, before[i] >> 24) << x << "," << y;
        }
}

TEST_F(GlassDistortionEffectTest, AProtectedLayerMovesItsMaskBytesWithItsColours) {
    Picture::canvas* c = Shown(12, 20);
    Picture::layer* l = Layer(c);
    // The loop below gives column x the mask byte 12 * x, at most 19 * 12 = 228, which fits in the
    // byte. The values differ from column to column, so a shift of the mask bytes can be seen.
    Image before = OneLuminance(20, 12);
    for (size_t i = 0; i < before.size(); ++i)
        before[i] |= uint32_t((i % 20) * 12) << 24;
    Write(l, before);
    // The record from Vector names no target, so selecting the layer is what makes the run work on
    // it and not on the canvas.
    c->set_selected_cruiser(l);
    const Image shifted = Shifted(before, 20, 12, 4, 0);
    // Both settings run on the same pixels, with an undo in between. Unprotected, column 0 keeps
    // its mask byte 0; protected, it takes 48, the byte of column 4.
    for (const bool protect : {false, true}) {
        SCOPED_TRACE(protect);
        l->mask_protect = protect;
        ASSERT_TRUE(Run(Vector(2.0f)));
        const Image after = Read(l);
        for (size_t i = 0; i < after.size(); ++i) {
            // A mismatch ends the test at the first wrong pixel, so one bad shift does not produce
            // a message for each pixel of the layer.
            ASSERT_EQ(after[i] & 0xFFFFFFu, shifted[i] & 0xFFFFFFu) << i;
            ASSERT_EQ(after[i] >> 24, (protect ? shifted[i] : before[i]) >> 24) << i;
        }
        Picture::undo(false);
        EXPECT_EQ(Read(l), before);
    }
}

TEST_F(GlassDistortionEffectTest, ALayerPastTheCanvasIsDistortedOverItsWholeRectangle) {
    Picture::canvas* c = Shown(10, 20);
    Picture::layer* l = Layer(c);
    // Six of the layer's columns lie left of the canvas.
    l->h = -6;
    const Image before = OneLuminance(20, 10);
    Write(l, before);
    c->set_selected_cruiser(l);
    ASSERT_TRUE(Run(Vector(2.0f)));
    // The edges that hold the shift are the layer's own, not the canvas's: layer columns 0 to 5
    // move although they lie off the canvas, and columns 16 to 19 all take column 19.
    EXPECT_EQ(Read(l), Shifted(before, 20, 10, 4, 0));
    Picture::undo(false);
    EXPECT_EQ(Read(l), before);
}

TEST_F(GlassDistortionEffectTest, InitDerivesTheMaskingFlagsFromTheTargetAndTheChannel) {
    Picture::canvas* c = Shown(8, 8);
    Picture::layer* l = Layer(c);
    auto& picking = Zantiq::Orvella::LayerOps::Picking();
    // This setting is shared by the whole program, so it is remembered here and put back after the
    // loop. The checks inside the loop are the kind that carry on after a failure, so the restore
    // is still reached.
    const bool preserved = picking.preserve_transparency();
    // Layer masking is on for a protected layer when transparency is not preserved and the current
    // entry is either none or the composite one. The inverted flag is reported only together with
    // it: an inverted layer that is not protected gives false for both.
    const struct {
        const char* what;
        bool onLayer, protect, inverted, preserve;
        int channelKind; // -1: no current channel
        bool channelTarget, typeOne, useMasking, maskInverted;
    } cases[] = {
        {"protected layer", true, true, false, false, -1, false, false, true, false},
        {"protected, inverted layer", true, true, true, false, -1, false, false, true, true},
        {"inverted layer, not protected", true, false, true, false, -1, false, false, false, false},
        {"transparency preserved", true, true, true, true, -1, false, false, false, false},
        {"canvas", false, true, true, false, -1, false, false, false, false},
        {"composite entry current", true, true, false, false, mask_composite, false, false, true,
         false},
        {"transparency being edited", true, true, true, false, mask_transparency, false, true,
         false, false},
        {"channel being edited", true, true, true, false, mask_channel, true, false, false, false},
        {"layer mask being edited", true, true, false, false, mask_layer_mask, true, false, false,
         false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        l->mask_protect = k.protect;
        l->mask_inverted = k.inverted;
        picking.set_preserve_transparency(k.preserve, false);
        mask_entry entry;
        // A kind of -1 stands for no entry and is raised to 0 just to give the unused entry a
        // valid type. The next line then leaves the canvas without a current entry in that case.
        entry.type = mask_type(std::max(k.channelKind, 0));
        c->current_mask = k.channelKind < 0 ? nullptr : &entry;
        // The two branches have different pointer types, so the layer is cast to the common base
        // for the conditional to have one type.
        Picture::picture* target = k.onLayer ? static_cast<Picture::picture*>(l) : c;
        Fx::GlassDistortionArgs args;
        args.init(target);
        // The entry is a local of this loop pass, so the canvas must let go of it before the pass
        // ends or it would keep a dangling pointer. The flags were already copied into the record
        // by init.
        c->current_mask = nullptr;
        EXPECT_EQ(args.channelTarget, k.channelTarget);
        EXPECT_EQ(args.typeOneChannel, k.typeOne);
        EXPECT_EQ(args.useLayerMasking, k.useMasking);
        EXPECT_EQ(args.layerMaskInverted, k.maskInverted);
        EXPECT_EQ(args.target, target);
        EXPECT_EQ(args.isCanvas, !k.onLayer);
    }
    picking.set_preserve_transparency(preserved, false);

    // A channel's record takes the canvas as its target; the flags follow the
    // current entry, and a later init leaves none of them behind.
    TKvoStringUTF8 name;
    user_mask* m = new_user_mask(c, c, name);
    ASSERT_NE(m, nullptr);
    mask_entry entry;
    entry.type = mask_channel;
    c->current_mask = &entry;
    Fx::GlassDistortionArgs args;
    // The form with a channel sets isMask and still reports the canvas as target. channelTarget
    // comes from the current entry, which therefore has to be set before this call.
    args.init(c, m);
    c->current_mask = nullptr;
    EXPECT_TRUE(args.isMask);
    EXPECT_TRUE(args.channelTarget);
    EXPECT_EQ(args.target, c);
    l->mask_protect = true;
    // The same record is initialised again without being cleared, so a flag that init failed to
    // reset would still show its value from the channel.
    args.init(l);
    EXPECT_FALSE(args.channelTarget);
    EXPECT_TRUE(args.useLayerMasking);
    EXPECT_FALSE(args.isMask);
    dispose_mask_params(c);
}

TEST_F(GlassDistortionEffectTest, AProtectedLayerKeepsItsMaskBytesWhileTransparencyIsPreserved) {
    Picture::canvas* c = Shown(12, 20);
    Picture::layer* l = Layer(c);
    Image before = OneLuminance(20, 12);
    for (size_t i = 0; i < before.size(); ++i)
        before[i] |= uint32_t((i % 20) * 12) << 24;
    Write(l, before);
    c->set_selected_cruiser(l);
    l->mask_protect = true;
    auto& picking = Zantiq::Orvella::LayerOps::Picking();
    const bool preserved = picking.preserve_transparency();
    picking.set_preserve_transparency(true, false);
    // The result is kept and not asserted at once, because an assertion leaves the test on failure
    // and would skip putting the shared setting back on the next line.
    const bool ran = Run(Vector(2.0f));
    picking.set_preserve_transparency(preserved, false);
    ASSERT_TRUE(ran);
    // The colours move by 4 as usual, but the mask bytes are compared with the original ones:
    // preserving transparency overrides the layer's protection, which would otherwise move them
    // too.
    const Image after = Read(l), shifted = Shifted(before, 20, 12, 4, 0);
    for (size_t i = 0; i < after.size(); ++i) {
        ASSERT_EQ(after[i] & 0xFFFFFFu, shifted[i] & 0xFFFFFFu) << i;
        ASSERT_EQ(after[i] >> 24, before[i] >> 24) << i;
    }
}

TEST_F(GlassDistortionEffectTest, RecordsAtTheEndsOfTheirRangesAreTaken) {
    Fx::GlassDistortionEffect* effect = Fx::glass_distortion_effect();
    ASSERT_NE(effect, nullptr);
    // Lambdas without captures convert to plain function pointers, so each case can carry its own
    // change to the record. Here the records are only offered to acceptsArguments; no picture is
    // distorted.
    struct Case {
        const char* what;
        void (*set)(Fx::GlassDistortionArgs&);
    } cases[] = {
        {"amount 0.5", [](Fx::GlassDistortionArgs& a) { a.amount = 0.5f; }},
        {"amount 16", [](Fx::GlassDistortionArgs& a) { a.amount = 16.0f; }},
        {"softness 50", [](Fx::GlassDistortionArgs& a) { a.softness = 50 * 65536; }},
        {"direction 0x64880", [](Fx::GlassDistortionArgs& a) { a.direction = 0x64880; }},
        // Two pi rounded to 16.16.
        {"direction a turn", [](Fx::GlassDistortionArgs& a) { a.direction = 411775; }},
        {"20 samples, good, angle map, clone source",
         [](Fx::GlassDistortionArgs& a) {
             // These four are set together because each is the last value its field may take: 21
             // samples, quality 3, map 4 and source 5 are refused in the test of records out of
             // range.
             a.variance = 20;
             a.quality = Fx::kGlassGood;
             a.map = 3;
             a.usingSource = Fx::kGlassFromCloneSource;
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Each case changes a fresh record that is known to be good, so a refusal can come only
        // from the fields that case sets.
        Fx::GlassDistortionArgs args = Vector(2.0f);
        k.set(args);
        EXPECT_TRUE(effect->acceptsArguments(&args));
    }
    // The plain header and another effect's record are refused.
    Fx::IEffectArguments header;
    EXPECT_FALSE(effect->acceptsArguments(&header));
}

TEST_F(GlassDistortionEffectTest, AChannelBeingEditedMovesByTheImagesMapAndTheImageStays) {
    Picture::canvas* c = Shown(8, 24);
    const Image before = OneLuminance(24, 8);
    Write(c, before);
    TKvoStringUTF8 name;
    user_mask* m = new_user_mask(c, c, name);
    ASSERT_NE(m, nullptr);
    mask_entry* entry = new_mask(c, c, mask_channel, name, m);
    ASSERT_NE(entry, nullptr);
    // Channel value 10 * x for column x, at most 230, so a value read back names the column it
    // came from.
    std::vector<uint32_t> values(24);
    for (int x = 0; x < 24; ++x)
        values[size_t(x)] = uint32_t(x * 10);
    for (short y = 0; y < 8; ++y)
        ASSERT_TRUE(put_mask_span(m, y, 0, 24, values.data(), 0));
    // Making the entry current turns the channel into what the run changes, while the map is still
    // taken from the image.
    select_mask(c, entry, true);
    // The image's luminance of 100 everywhere: 4 pixels to the right.
    ASSERT_TRUE(Run(Vector(2.0f)));
    EXPECT_EQ(Read(c), before);
    std::vector<uint32_t> out(24);
    for (short y = 0; y < 8; ++y) {
        ASSERT_TRUE(get_mask_span(m, y, 0, 24, out.data(), 0));
        // The channel is held at its edge like a picture: column 0 reads 40 from column 4, and
        // columns 19 to 23 all read 230 from column 23.
        for (int x = 0; x < 24; ++x)
            EXPECT_EQ(out[size_t(x)] & 0xFF, uint32_t(std::min(x + 4, 23) * 10)) << x << "," << y;
    }
    // The channel is deselected before its parameters are disposed of, so it is no longer the
    // current one when that happens.
    select_mask(c, nullptr, true);
    dispose_mask_params(c);
}

TEST_F(GlassDistortionEffectTest, RecordsOutOfRangeChangeNothing) {
    Picture::canvas* c = Shown(12, 12);
    const Image before = OneLuminance(12, 12);
    Write(c, before);
    // Most cases lie just past a limit: softness 50 * 65536 is taken and one more is not. A value
    // that is not a number makes every ordered comparison false, so a test for too small or too
    // large alone would let it pass. The lowest negative integer has no positive counterpart in 32
    // bits, so a check that negates it first would overflow.
    struct Case {
        const char* what;
        void (*spoil)(Fx::GlassDistortionArgs&);
    } cases[] = {
        {"source 0", [](Fx::GlassDistortionArgs& a) { a.usingSource = 0; }},
        {"source 5", [](Fx::GlassDistortionArgs& a) { a.usingSource = 5; }},
        {"softness below 0", [](Fx::GlassDistortionArgs& a) { a.softness = -1; }},
        {"softness past 50", [](Fx::GlassDistortionArgs& a) { a.softness = 50 * 65536 + 1; }},
        {"map 0", [](Fx::GlassDistortionArgs& a) { a.map = 0; }},
        {"map 4", [](Fx::GlassDistortionArgs& a) { a.map = 4; }},
        {"quality 3", [](Fx::GlassDistortionArgs& a) { a.quality = 3; }},
        {"amount 0.4", [](Fx::GlassDistortionArgs& a) { a.amount = 0.4f; }},
        {"amount 0.49", [](Fx::GlassDistortionArgs& a) { a.amount = 0.49f; }},
        {"amount 16.01", [](Fx::GlassDistortionArgs& a) { a.amount = 16.01f; }},
        {"amount 16.5", [](Fx::GlassDistortionArgs& a) { a.amount = 16.5f; }},
        {"amount not a number", [](Fx::GlassDistortionArgs& a) { a.amount = std::nanf(""); }},
        {"no samples", [](Fx::GlassDistortionArgs& a) { a.variance = 0; }},
        {"21 samples", [](Fx::GlassDistortionArgs& a) { a.variance = 21; }},
        {"direction below 0", [](Fx::GlassDistortionArgs& a) { a.direction = -1; }},
        {"direction past a turn",
         [](Fx::GlassDistortionArgs& a) {
             a.direction = Zantiq::Orvella::Imaging::kGlassFullTurn + 1;
         }},
        {"direction the lowest negative", [](Fx::GlassDistortionArgs& a) { a.direction = INT32_MIN; }},
        {"softness the lowest negative", [](Fx::GlassDistortionArgs& a) { a.softness = INT32_MIN; }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Fx::GlassDistortionArgs args = Vector(2.0f);
        k.spoil(args);
        const int steps = Steps(c);
        std::string recorded;
        // A refused record has to leave no trace at all: no changed pixel, no undo step that would
        // do nothing, and no recorded line that would be refused again on replay.
        EXPECT_FALSE(Run(args, &recorded));
        EXPECT_EQ(Read(c), before);
        EXPECT_EQ(Steps(c), steps);
        EXPECT_EQ(recorded.find("glass_distortion"), std::string::npos);
    }
}

TEST_F(GlassDistortionEffectTest, ARunRecordsItsLineWhichReplaysToTheSamePixels) {
    Picture::canvas* c = Shown(16, 20);
    const Image before = OneLuminance(20, 16);
    Write(c, before);
    Fx::GlassDistortionArgs args = Vector(2.0f);
    args.inverted = false;
    std::string recorded;
    ASSERT_TRUE(Run(args, &recorded));
    const Image once = Read(c);
    // The normaliser is recorded as 0, which asks for it to be measured, and not as the 100 that
    // was measured for this picture. A replay on another picture therefore measures again.
    EXPECT_NE(recorded.find("glass_distortion scale    2.00000 using 3 normalize    0.00000 "
                            "nsamples 1 inv 0 direc  "
                            "0.0000 quality 1 soften     0.00 map 2 behind 0\n"),
              std::string::npos)
        << recorded;
    // The replay must start from the original pixels; played on the result, it would shift by 8 in
    // all and not by 4.
    Picture::undo(false);
    std::string again;
    ASSERT_TRUE(Play(recorded, &again));
    EXPECT_EQ(Read(c), once);
    // The whole session text is compared, head included, so recording a replayed line gives the
    // same text and does not drift from one round to the next.
    EXPECT_EQ(again, recorded);
}

TEST_F(GlassDistortionEffectTest, LinesHoldTheirValuesToTheirRanges) {
    // The reader clamps to ranges of its own, wider than the effect's: scale 0.01 becomes 0.0999
    // and source 9 becomes 6, both of which the effect would still refuse. Samples 40 become 20,
    // direction 9 becomes a full turn of 6.2832, and a normaliser of -3 is kept. A missing
    // normalize or a word too many refuses the line as a whole.
    const struct {
        const char* values;
        const char* printed; // empty: refused
    } cases[] = {
        {"scale 0.01 using 9 normalize -3 nsamples 40 inv 7 direc 9 quality 0 soften 80 map 5 "
         "behind 2",
         "glass_distortion scale    0.09990 using 6 normalize   -3.00000 nsamples 20 inv 1 direc  "
         "6.2832 quality 1 "
         "soften    50.00 map 3 behind 1\n"},
        // Without "inv" the later values keep their defaults; "behind" may be left out.
        {"scale 2 using 1 normalize 0 nsamples 3",
         "glass_distortion scale    2.00000 using 1 normalize    0.00000 nsamples 3 inv 0 direc  "
         "0.0000 quality 1 "
         "soften     0.00 map 1 behind 0\n"},
        {"scale 2 using 1 normalize 0 nsamples 3 inv 1 direc 1.5 quality 2 soften 2.5 map 3",
         "glass_distortion scale    2.00000 using 1 normalize    0.00000 nsamples 3 inv 1 direc  "
         "1.5000 quality 2 "
         "soften     2.50 map 3 behind 0\n"},
        // A normaliser past a float's range is held to it.
        {"scale 2 using 1 normalize 1e300 nsamples 3",
         "normalize 340282346638528859811704183484516925440.00000"},
        {"scale 2 using 1 nsamples 3", ""},
        {"scale 2 using 1 normalize 0 nsamples 3 inv 0 direc 0 quality 1 soften 0 map 1 behind 0 "
         "extra",
         ""},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.values);
        bool read = false;
        const std::vector<unsigned char> bytes =
            orvella_test::session_from_text(Line(k.values), &read);
        // Reading has to succeed exactly for the cases that expect printed text, so a bad line is
        // reported to the caller and not just dropped from the output.
        EXPECT_EQ(read, *k.printed != 0);
        const std::string text = orvella_test::session_to_text(bytes);
        if (*k.printed)
            EXPECT_NE(text.find(k.printed), std::string::npos) << text;
        else
            EXPECT_EQ(text.find("glass_distortion"), std::string::npos) << text;
    }
    // Every value of the line in 36 bytes.
    orvella_test::RecordingChannel channel;
    Fx::rec_glass_distortion(Vector(2.0f), Fx::GlassPlayedSettings{});
    const std::vector<unsigned char> bytes = channel.bytes();
    // The last of these bytes is the token's length, and it counts these eight bytes as well,
    // which is why GlassTokenCut measures its cut from the start of the head.
    const unsigned char head[] = {0, 63, 0, 0, 0, 0, 0, 36};
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), std::begin(head), std::end(head)),
              bytes.end());
}

// The bytes of a line's session with its token cut to `length`: the values
// past that length are taken out.
std::vector<unsigned char> GlassTokenCut(const std::string& text, uint8_t length) {
    bool read = false;
    std::vector<unsigned char> bytes = orvella_test::session_from_text(text, &read);
    EXPECT_TRUE(read);
    const unsigned char head[] = {0, 63, 0, 0, 0, 0, 0, 36};
    const auto at = std::search(bytes.begin(), bytes.end(), std::begin(head), std::end(head));
    // This function returns a value, and the asserting macros work only in functions that return
    // nothing. So the failure is noted here and the next line leaves with the bytes uncut before
    // the iterator is used.
    EXPECT_NE(at, bytes.end());
    if (at == bytes.end()) return bytes;
    // The length byte and the bytes that follow must agree, so both are changed. A length of 34
    // takes out the last 2 bytes and 20 takes out the last 16. The iterator stays usable because
    // the erasure starts behind it.
    at[7] = length;
    bytes.erase(at + length, at + 36);
    return bytes;
}

TEST_F(GlassDistortionEffectTest, ShorterTokensPrintAndPlayWithTheirLaterValuesAtDefaults) {
    // From inv onwards each value differs from its default, so a value wrongly read from beyond
    // the cut would show in the printed text.
    const std::string full = Line("scale 2 using 3 normalize 0 nsamples 20 inv 1 direc 1.5 quality "
                                  "2 soften 2.5 map 3 behind 1");
    // At 34 bytes just the last value, behind, is lost. At 20 the token ends after nsamples, and
    // the six values from inv to behind print as defaults.
    const struct {
        uint8_t length;
        const char* printed;
    } cases[] = {
        {34, "glass_distortion scale    2.00000 using 3 normalize    0.00000 nsamples 20 inv 1 "
             "direc  1.5000 quality 2 "
             "soften     2.50 map 3 behind 0\n"},
        {20, "glass_distortion scale    2.00000 using 3 normalize    0.00000 nsamples 20 inv 0 "
             "direc  0.0000 quality 1 "
             "soften     0.00 map 1 behind 0\n"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(int(k.length));
        const std::string text = orvella_test::session_to_text(GlassTokenCut(full, k.length));
        EXPECT_NE(text.find(k.printed), std::string::npos) << text;
    }

    // An older token of 20 samples plays as the vector map along the last
    // stroke's direction, fast and unsoftened, whatever its later values were.
    Picture::canvas* c = Shown(12, 40);
    const Image before = OneLuminance(40, 12);
    Write(c, before);
    // The short token holds no direction of its own and takes the last stroke's, so that is fixed
    // at 0 here to make the recorded line and the pixels predictable.
    script_state().driver.state.stroke_direc = 0;
    // The line asks for quality 2 and map 1, but the cut removes both. Playing it gives quality 1
    // and map 2, whereas printing such a token shows map 1: playback chooses its own values for
    // the short form.
    const std::vector<unsigned char> older = GlassTokenCut(
        Line("scale 1 using 3 normalize 0 nsamples 20 inv 0 direc 0 quality 2 soften 0 map 1"), 20);
    std::string recorded;
    {
        // The block ends the channel's life before the comparison line is played further down, so
        // that line is not recorded into it.
        orvella_test::RecordingChannel channel;
        ASSERT_TRUE(playback_session(older.data(), older.size(), "layers", false));
        recorded = channel.text();
    }
    EXPECT_NE(
        recorded.find("nsamples 20 inv 0 direc  0.0000 quality 1 soften     0.00 map 2 behind 0\n"),
        std::string::npos)
        << recorded;
    const Image after = Read(c);
    // Without this, two plays that both did nothing would pass the comparison at the end.
    EXPECT_NE(after, before);
    // The same as the full line with those values.
    Picture::undo(false);
    ASSERT_TRUE(Play(
        Line("scale 1 using 3 normalize 0 nsamples 20 inv 0 direc 0 quality 1 soften 0 map 2")));
    // The match is exact although 20 samples are taken per pixel, so the sampling has to give the
    // same result on each run.
    EXPECT_EQ(Read(c), after);
}

TEST_F(GlassDistortionEffectTest, ATinyNormaliserFromALineTakesEveryPixelToTheFarEdge) {
    Picture::canvas* c = Shown(10, 16);
    const Image before = OneLuminance(16, 10);
    Write(c, before);
    // 16 squared over 1e-7: far past the 32-bit scale.
    ASSERT_TRUE(Play(Line(
        "scale 16 using 3 normalize 0.0000001 nsamples 1 inv 0 direc 0 quality 1 soften 0 map 2")));
    // A shift of 16 in a picture 16 wide sends even column 0 past the end, so each row is filled
    // with its last pixel. An overflow in the scale would show as a wrong direction or a short
    // shift.
    EXPECT_EQ(Read(c), Shifted(before, 16, 10, 16, 0));
    Picture::undo(false);
    // And backwards for a tiny negative one.
    ASSERT_TRUE(Play(Line("scale 16 using 3 normalize -0.0000001 nsamples 1 inv 0 direc 0 quality "
                          "1 soften 0 map 2")));
    // With -16 each row is filled with its first pixel instead, so the sign of the normaliser has
    // to survive when the scale is limited.
    EXPECT_EQ(Read(c), Shifted(before, 16, 10, -16, 0));
}

TEST_F(GlassDistortionEffectTest, APlayedNormaliserStaysForLaterRuns) {
    Picture::canvas* c = Shown(12, 24);
    const Image before = OneLuminance(24, 12);
    Write(c, before);
    // Half the measured normaliser doubles the shift: 2 x 2 / 50 of the height 100.
    ASSERT_TRUE(Play(
        Line("scale 2 using 3 normalize 50 nsamples 1 inv 0 direc 0 quality 1 soften 0 map 2")));
    EXPECT_EQ(Read(c), Shifted(before, 24, 12, 8, 0));
    // Undo brings back the pixels but not the normaliser, which belongs to the effect and not to
    // the picture.
    Picture::undo(false);
    std::string recorded;
    // The record has no field set for a normaliser, so the 8 pixels can come only from the 50 left
    // by the played line. A measured 100 would give 4.
    ASSERT_TRUE(Run(Vector(2.0f), &recorded));
    EXPECT_EQ(Read(c), Shifted(before, 24, 12, 8, 0));
    EXPECT_NE(recorded.find("normalize   50.00000"), std::string::npos) << recorded;
}

TEST_F(GlassDistortionEffectTest, ASourceTheLineReadsButTheEffectRefusesChangesNothing) {
    Picture::canvas* c = Shown(10, 10);
    const Image before = OneLuminance(10, 10);
    Write(c, before);
    const int steps = Steps(c);
    std::string recorded;
    // Playing succeeds because 6 is within the reader's range for the source. The effect then
    // turns the record down, and that does not count as a failure of the playback.
    EXPECT_TRUE(
        Play(Line("scale 2 using 6 normalize 0 nsamples 1 inv 0 direc 0 quality 1 soften 0 map 2"),
             &recorded));
    EXPECT_EQ(Read(c), before);
    EXPECT_EQ(Steps(c), steps);
    EXPECT_EQ(recorded.find("glass_distortion"), std::string::npos) << recorded;
}

// The effect's record and the played settings written as the token, and
// played lines run with the line's values, leave its normaliser and switch
// as the played settings and are recorded again.
TEST_F(GlassDistortionEffectTest, TheEffectRecordsItsTokenAndAPlayedLineRunsWithItsValues) {
    // Each field is moved to the upper end of its range, except the direction, which stops one
    // unit short of a full turn, so neighbouring fields of the token that ran into each other
    // would show.
    Fx::GlassDistortionArgs most = Vector(16.0f);
    most.usingSource = Fx::kGlassFromCloneSource;
    most.variance = 20;
    most.inverted = true;
    most.direction = Zantiq::Orvella::Imaging::kGlassFullTurn - 1;
    most.quality = Fx::kGlassGood;
    most.softness = 50 * 65536;
    most.map = 3;
    const struct {
        const char* what;
        Fx::GlassDistortionArgs args;
        Fx::GlassPlayedSettings played;
        const char* hex;
    } records[] = {
        {"vector map", Vector(2.0f), {}, "003F00000000002440000000000300000000000100000000000000010000000000020000"},
        {"every value at its end", most, {50.0f, true},
         "003F00000000002441800000000442480000001400010006487F00020032000000030001"},
    };
    for (const auto& k : records) {
        SCOPED_TRACE(k.what);
        orvella_test::RecordingChannel channel;
        // The normaliser and the behind switch come from the played settings and not from the
        // record, so both arguments are needed to write a full token.
        Fx::rec_glass_distortion(k.args, k.played);
        EXPECT_EQ(orvella_test::session_hex(channel.bytes()), k.hex);
    }

    Fx::GlassDistortionEffect* effect = Fx::glass_distortion_effect();
    ASSERT_NE(effect, nullptr);
    Picture::canvas* c = Shown(12, 24);
    const Image before = Noise(24, 12, 6);
    const struct {
        const char* values;
        Fx::GlassDistortionArgs args; // what the line runs with
        Fx::GlassPlayedSettings played;
        const char* again;
    } lines[] = {
        {"scale 2 using 3 normalize 50 nsamples 2 inv 1 direc 1.5 quality 2 soften 2.5 map 2 behind 1",
         [] {
             // The record states in its own units what the line says in text: direction 1.5 *
             // 65536 = 98304 and softness 2.5 * 65536 = 163840. Source 3 and map 2 already come
             // from Vector.
             Fx::GlassDistortionArgs a = Vector(2.0f);
             a.variance = 2;
             a.inverted = true;
             a.direction = 98304;
             a.quality = Fx::kGlassGood;
             a.softness = 163840;
             return a;
         }(),
         {50.0f, true},
         "glass_distortion scale    2.00000 using 3 normalize   50.00000 nsamples 2 inv 1 direc  1.5000 "
         "quality 2 soften     2.50 map 2 behind 1\n"},
        {"scale 3 using 3 normalize 0 nsamples 3",
         [] {
             // The line stops after nsamples, so its map falls back to 1, and the vector map set
             // by the helper has to be replaced.
             Fx::GlassDistortionArgs a = Vector(3.0f);
             a.variance = 3;
             a.map = 1;
             return a;
         }(),
         {},
         "glass_distortion scale    3.00000 using 3 normalize    0.00000 nsamples 3 inv 0 direc  0.0000 "
         "quality 1 soften     0.00 map 1 behind 0\n"},
    };
    for (const auto& k : lines) {
        SCOPED_TRACE(k.values);
        Write(c, before);
        // The played settings outlive a run, so they are cleared to keep the 50 and the switch of
        // the first line from reaching the second.
        effect->played = {};
        std::string again;
        ASSERT_TRUE(Play(Line(k.values), &again));
        EXPECT_NE(again.find(k.again), std::string::npos) << again;
        EXPECT_EQ(effect->played.normaliser, k.played.normaliser);
        EXPECT_EQ(effect->played.fromBehind, k.played.fromBehind);
        const Image played = Read(c);
        // Rules out that the line and the direct run agree merely because neither changed the
        // picture.
        EXPECT_NE(played, before);
        Write(c, before);
        // The record cannot carry the normaliser or the switch, so this run depends on the
        // settings the line has just left in the effect. Clearing them before this point would
        // make the first case measure its own normaliser.
        ASSERT_TRUE(Run(k.args));
        EXPECT_EQ(Read(c), played);
    }
}

} // namespace
} // namespace effects_test
