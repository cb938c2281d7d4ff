// The underpainting's edge: the edge width, the torn outline's generator and
// point order, and the border cleared on the canvas and on a layer, with the
// user's selection followed and kept, and none left otherwise.
#include "../effects/effects_fixture.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "autopaint/underpainting_edge.h"
#include "picture/canvas.h"
#include "resources/progress.h"
#include "selection/rect_selection.h"
#include "selection/selection_state.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Selection = Zantiq::Orvella::Selection;

namespace effects_test {
namespace {

// Paper and ink differ by 224, 192 and 160 in red, green and blue, far more than the widest slack
// of 80 used below, so neither can pass for the other.
constexpr uint32_t kPaper = 0x00F0E0D0u;
constexpr uint32_t kInk = 0x00102030u;

// Pixels lie row by row, so the width is needed to find one. The top byte is masked off because it
// carries the selection on a canvas and the transparency on a layer, not colour.
uint32_t Colour(const Image& image, int width, int x, int y) {
    return image[size_t(y) * size_t(width) + size_t(x)] & 0x00FFFFFFu;
}
uint8_t Top(const Image& image, int width, int x, int y) {
    return uint8_t(image[size_t(y) * size_t(width) + size_t(x)] >> 24);
}
// Every colour byte within `slack` of the paper's: the feathered mask lets a
// trace of the picture through at the very edge.
bool NearPaper(uint32_t colour, int slack) {
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(int((colour >> shift) & 0xFF) - int((kPaper >> shift) & 0xFF)) > slack)
            return false;
    return true;
}

class UnderpaintingEdgeTest : public EffectsTest {
protected:
    // A canvas of one colour on a known paper.
    Picture::canvas* Painted(int height, int width) {
        Picture::canvas* c = Shown(height, width);
        c->paper_color = kPaper;
        Write(c, Image(size_t(height) * size_t(width), kInk));
        return c;
    }
    void Edge(Picture::picture* target, int type, double size, bool keepSelection) {
        Fx::IEffectArguments args;
        args.init(target);
        // The rectangle is given as top, left, bottom, right. The seed is the size in rounded
        // 65535ths: 0.5 gives 32767.5 and so 32768, which means that a test's size also fixes its
        // tear.
        edge.apply(args, Rect{0, 0, target->height, target->width}, type, size,
                   uint32_t(std::lround(size * 65535.0)), keepSelection);
    }
    Fx::UnderpaintingEdgeEffect edge;
};

TEST(UnderpaintingEdgeWidth, IsAQuarterOfTheSizeOfTheSmallerSideRounded) {
    // Each expected width is size x smaller side / 4, rounded: 0.25 x 400 / 4 = 25, 0.1 x 30 / 4 =
    // 0.75 becomes 1, and 0.5 x 2 / 4 = 0.25 becomes 0, so a small picture can have no edge at
    // all.
    const struct {
        double size;
        int height, width, expected;
    } cases[] = {
        {0.25, 400, 600, 25}, {1.0, 4000, 4000, 1000}, {0.25, 320, 160, 10}, {0.1, 30, 50, 1},
        {0.0, 300, 300, 0},   {0.5, 2, 100, 0},        {0.06, 100, 100, 2}, // 1.5 rounds away from
                                                                            // zero
    };
    for (const auto& k : cases)
        EXPECT_EQ(Fx::UnderpaintingEdgeWidth(k.size, k.height, k.width), k.expected)
            << k.size << " of " << k.height << " x " << k.width;
}

TEST(UnderpaintingEdgeRandom, DrawsTheMultiplyWithCarrySequenceFromItsSeed) {
    Fx::EdgeRandom r;
    r.Reset(0);
    EXPECT_EQ(r.Next(), 14916 / 65535.0);
    EXPECT_EQ(r.Next(), 49413 / 65535.0);
    EXPECT_EQ(r.Next(), 54392 / 65535.0);
    r.Reset(-5);
    EXPECT_EQ(r.z, uint32_t(-5));
    EXPECT_EQ(r.w, 0xFFFFFFFFu) << "a negative seed starts the second word all ones";
    r.Reset(5);
    EXPECT_EQ(r.w, 0u);
    r.w = 0xFFFFFFFFu;
    EXPECT_EQ(r.Next(), 9570 / 65535.0);
}

TEST(UnderpaintingJaggedOutline,
     HasFortyFivePointsEachSideStraightAlongAndTornAcrossByHalfTheAmplitude) {
    const Rect inset{25, 25, 375, 575};
    const int amplitude = 25;
    Fx::EdgeRandom random;
    random.Reset(16384);
    const std::vector<Fx::EdgePoint> points = Fx::JaggedOutline(inset, amplitude, random);
    // Four sides of eleven points plus a last one that repeats the first corner make 45. The check
    // stops the test here because the lines below index up to point 44.
    ASSERT_EQ(points.size(), 45u);
    // As x and y, the corners run down the left side, along the bottom, up the right side and back
    // along the top.
    const Fx::EdgePoint corners[] = {{25, 25}, {25, 375}, {575, 375}, {575, 25}, {25, 25}};
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(points[size_t(11 * k)], corners[k]) << "corner " << k;

    // Side s runs from corner s to corner s + 1; point i of it sits at
    // i / 11 of the way along, displaced only across.
    for (int s = 0; s < 4; ++s) {
        const Fx::EdgePoint a = corners[s], b = corners[s + 1];
        const bool vertical = a.x == b.x;
        for (int i = 1; i <= 10; ++i) {
            const Fx::EdgePoint p = points[size_t(11 * s + i)];
            // The fraction is computed in float and then widened, because the comparison below
            // allows only a few units in the last place of a double; i / 11.0 in double would
            // differ by far more.
            const double t = double(float(i) * (1.0f / 11.0f));
            const double along = vertical ? p.y : p.x;
            const double across = vertical ? p.x - a.x : p.y - a.y;
            EXPECT_DOUBLE_EQ(along, vertical ? a.y + (b.y - a.y) * t : a.x + (b.x - a.x) * t)
                << s << " " << i;
            // A draw lies between 0 and 1, so less 0.5 and times the amplitude of 25 it moves a
            // point by at most 12.5 to either side.
            EXPECT_LE(std::abs(across), amplitude / 2.0) << s << " " << i;
        }
    }
    EXPECT_NEAR(points[1].y, 25 + 350.0 / 11, 1e-4) << "the first torn point is one eleventh down";
    EXPECT_NEAR(points[10].y, 25 + 3500.0 / 11, 1e-4) << "its last neighbour ten elevenths";

    // The first number drawn tears the point next to the bottom-left corner.
    Fx::EdgeRandom again;
    // A second generator with the same seed repeats the first draw. Its match with point 10 rather
    // than point 1 shows that the left side's first number goes to its far end.
    again.Reset(16384);
    const float j = float(again.Next()) - 0.5f;
    EXPECT_EQ(points[10].x, 25 + double(j * float(amplitude)));
    EXPECT_EQ(points[10].x - 25, double(j * 25.0f));
}

TEST(UnderpaintingJaggedOutline, OneSeedAlwaysTearsTheSameEdgeAndTheNextSeedAnother) {
    const Rect inset{10, 10, 90, 190};
    auto outline = [&](uint32_t seed) {
        // Every call makes and seeds its own generator, so no state is carried from one outline to
        // the next and only the seed can make them differ.
        Fx::EdgeRandom random;
        random.Reset(seed);
        return Fx::JaggedOutline(inset, 10, random);
    };
    const uint32_t seed = uint32_t(std::lround(0.25 * 65535.0));
    EXPECT_EQ(outline(seed), outline(seed));
    EXPECT_NE(outline(seed), outline(seed + 1))
        << "one step of 1/65535 of the size changes the tear";
}

TEST_F(UnderpaintingEdgeTest, EachShapeClearsTheBorderToThePaperAndLeavesTheMiddleAndNoSelection) {
    const int h = 96, w = 128;
    // Size 0.5: e = 12 pixels, feathered by 12; the middle is far beyond
    // the feather's reach.
    // The torn side reaches up to 6 pixels nearer the canvas edge.
    const struct {
        int type;
        const char* name;
        int sideSlack;
    } cases[] = {{Fx::kEdgeRectangle, "rectangle", 24},
                 {Fx::kEdgeOval, "oval", 24},
                 {Fx::kEdgeJagged, "jagged", 80}};
    // Kept in the order of the cases: 0 is the rectangle, 1 the oval and 2 the torn shape.
    std::vector<Image> results;
    for (const auto& k : cases) {
        Picture::canvas* c = Painted(h, w);
        Edge(c, k.type, 0.5, false);
        const Image out = Read(c);
        EXPECT_TRUE(NearPaper(Colour(out, w, 0, 0), 8))
            << k.name << std::hex << Colour(out, w, 0, 0);
        EXPECT_TRUE(NearPaper(Colour(out, w, w - 1, h / 2), k.sideSlack))
            << k.name << std::hex << Colour(out, w, w - 1, h / 2);
        EXPECT_EQ(Colour(out, w, w / 2, h / 2), kInk) << k.name << ": the middle is kept";
        EXPECT_FALSE(Selection::is_selection(c)) << k.name << ": no selection is left";
        results.push_back(out);
    }
    // Inside the rectangle's corner the oval has already cleared more.
    auto red = [&](const Image& image, int x, int y) { return int(Colour(image, w, x, y) >> 16); };
    EXPECT_GT(red(results[1], 16, 16), red(results[0], 16, 16));
    EXPECT_NE(results[2], results[0]) << "the torn edge is not the rectangle";
}

TEST_F(UnderpaintingEdgeTest, AnEdgeTypeWithoutAShapeChangesNothing) {
    for (int type : {0, 4, -1}) {
        Picture::canvas* c = Painted(24, 24);
        const Image before = Read(c);
        Edge(c, type, 1.0, false);
        // Whole images are compared, top bytes included, so a selection left behind on the canvas
        // would fail as well.
        EXPECT_EQ(Read(c), before) << "type " << type;
    }
}

TEST_F(UnderpaintingEdgeTest, AUserSelectionShapesTheBorderAndIsBackAfterwards) {
    const int h = 40, w = 80;
    Picture::canvas* c = Painted(h, w);
    ASSERT_TRUE(Selection::make_new_rect_selection(c, Rect{0, 0, 40, 40}, false));
    std::vector<uint8_t> mask;
    // The mask is read before the effect runs, so the comparison at the end shows that the
    // selection has kept its shape and not only that one exists.
    ASSERT_TRUE(Selection::get_mask_area(c, Selection::whole_canvas(c), mask));
    // Size 0.25 of 40: e = 3 (2.5 rounded).
    Edge(c, Fx::kEdgeOval, 0.25, true);
    const Image out = Read(c);
    // Column 75 lies 35 columns beyond the selection's right side, out of the feather's reach, so
    // the paper is expected exactly and without slack.
    EXPECT_EQ(Colour(out, w, 75, 20), kPaper) << "outside the user's selection is border";
    EXPECT_EQ(Colour(out, w, 10, 20), kInk) << "well inside it is kept";
    std::vector<uint8_t> after;
    ASSERT_TRUE(Selection::get_mask_area(c, Selection::whole_canvas(c), after));
    EXPECT_EQ(after, mask);
    EXPECT_TRUE(Selection::is_selection(c)) << "the selection is active again";
}

TEST_F(UnderpaintingEdgeTest, OnALayerTheBorderBecomesTransparentAndTheCanvasStays) {
    Picture::canvas* c = Painted(64, 64);
    const Image canvasBefore = Read(c);
    Picture::layer* l = Layer(c, 0x00000000u);
    Write(l, Image(64 * 64, 0x00405060u));
    c->set_selected_cruiser(l);
    // e = 4 (0.25 x 0.25 x 64).
    Edge(l, Fx::kEdgeRectangle, 0.25, false);
    const Image out = Read(l);
    // 0xF0 instead of 0xFF leaves room for the feather, which may let a trace of the layer remain
    // at the very corner.
    EXPECT_GE(Top(out, 64, 0, 0), 0xF0) << "the corner is transparent";
    EXPECT_EQ(Top(out, 64, 32, 32), 0x00) << "the middle is opaque";
    EXPECT_EQ(Colour(out, 64, 32, 32), 0x405060u);
    const Image canvasAfter = Read(c);
    for (size_t i = 0; i < canvasAfter.size(); ++i)
        ASSERT_EQ(canvasAfter[i] & 0x00FFFFFFu, canvasBefore[i] & 0x00FFFFFFu)
            << "canvas pixel " << i;
}

TEST_F(UnderpaintingEdgeTest, TheProgressFlagIsPutBackAsItWas) {
    // Both starting values are tried, as an effect that always ended by clearing the flag would
    // pass with false alone.
    for (bool flag : {false, true}) {
        Picture::canvas* c = Painted(16, 16);
        wk_suppress_progress = flag;
        Edge(c, Fx::kEdgeJagged, 0.5, false);
        EXPECT_EQ(wk_suppress_progress, flag);
    }
    wk_suppress_progress = false;
}

} // namespace
} // namespace effects_test
