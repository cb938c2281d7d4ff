// Rotate Canvas, Rotate and Scale of the selected layers in the started
// program: the Canvas menu's quarter turns and its angle dialog turn the
// whole document with its layers in one undo step that Undo takes back, the
// "canvas_rotate", "rotate" and "scale_selection" lines play and replay to
// the same pixels at any thread count, and sizes a layer can't take are
// refused with the document left as it was.
#include "app/shell.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "picture/undo.h"
#include "picture/undo_entry.h"
#include "resample/rotate_document.h"
#include "answering_dialogs.h"
#include "program_fixture.h"
#include "support/session_text.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;
namespace Resample = Zantiq::Orvella::Resample;

namespace program_rotate_scale_test {

// Every test starts from a 300 x 200 document whose pixels spell out their own position, so a
// colour read back after a turn tells which pixel landed there. The largest value, 299 + 199000,
// fits in the 24 colour bits, and because x stays below 1000 no two pixels share a colour.
class ProgramRotateScale : public app_test::DocumentProgramTest {
protected:
    void SetUp() override {
        DocumentProgramTest::SetUp();
        // An ASSERT that fails in the base only returns from the base, so without this check the
        // lines below would use a document that may not exist.
        if (HasFatalFailure()) return;
        // Shrink the document so that a turn is quick: 300 x 200.
        ASSERT_EQ(Play("crop cut_top 0 cut_left 0 cut_bottom " + std::to_string(doc->height - 200) +
                       " cut_right " + std::to_string(doc->width - 300) + "\n"),
                  "");
        // The coordinate formulas and expected sizes in the tests are written for exactly these
        // dimensions, so a crop that missed them must stop here.
        ASSERT_EQ(doc->width, 300);
        ASSERT_EQ(doc->height, 200);
        // Column x of row y holds colour x + 1000 y, fully opaque.
        std::vector<unsigned int> row(size_t(doc->width));
        for (int y = 0; y < doc->height; ++y) {
            for (int x = 0; x < doc->width; ++x) row[size_t(x)] = unsigned(x + 1000 * y);
            ASSERT_TRUE(tile_store::put_row(doc->pixel_db.get(), y, 0, doc->width, row.data()));
        }
    }
    // x and y are canvas coordinates; subtracting the picture's own offset h and v gives the
    // position in its tile store. A failed read is recorded as a test failure but still returns 0,
    // so the caller carries on with that value.
    static unsigned int At(Picture::picture* p, int x, int y) {
        unsigned int v = 0;
        EXPECT_TRUE(tile_store::get_row(p->pixel_db.get(), y - p->v, x - p->h, 1, &v));
        return v;
    }
    // The top byte is masked away, so only the colour is compared with x + 1000 y.
    unsigned int CanvasAt(int x, int y) { return At(doc, x, y) & 0x00FFFFFFu; }
    std::string Command(const char* key) { return shell->handle({"command", key}); }
    // Counts the entries on the undo queue. Tests compare it with a count taken after their own
    // preparation, since making a layer is itself a step.
    int Steps() { return countqueue(&doc->undo_queue); }
    // A new layer with an opaque red block in canvas rectangle r.
    Picture::layer* BlockLayer(const Rect& r) {
        // Rect is given as top, left, bottom, right with the last two exclusive: {20, 40, 30, 60}
        // fills rows 20 to 29 and columns 40 to 59. A null return means a step failed, and callers
        // must assert on it before using the layer.
        if (Command("MenuLayers|New_Layer") != "") return nullptr;
        auto* l = dynamic_cast<Picture::layer*>(doc->selected_cruiser);
        if (l == nullptr) return nullptr;
        std::vector<unsigned int> row(size_t(r.right - r.left), 0x00FF0000u);
        for (int y = r.top; y < r.bottom; ++y)
            if (!tile_store::put_row(l->pixel_db.get(), y - l->v, r.left - l->h, r.right - r.left, row.data()))
                return nullptr;
        // Writing rows straight into the tile store is done apart from the bounds, so both
        // rectangles are set by hand. Width and Height measure the bounds, and the tests work out
        // the expected size and centre from them.
        l->bounds = r;
        l->selection_bounds = r;
        return l;
    }
    // The child list is circular, so the link before its head is the last child, the topmost one.
    // The result is null when that child is not a layer. Tests fetch it anew after each turn or
    // scale, because a layer's pixels come back in a new object.
    Picture::layer* TopLayer() { return dynamic_cast<Picture::layer*>(Picture::cruiser::FromLink(doc->children.prev)); }
    static int Width(const Picture::cruiser* c) { return c->bounds.right - c->bounds.left; }
    static int Height(const Picture::cruiser* c) { return c->bounds.bottom - c->bounds.top; }
};

// The quarter turns of the Canvas menu, counter-clockwise positive: where the
// canvas pixel (x, y) of the 300 x 200 picture lands on the 200 x 300 one.
struct QuarterTurn {
    const char* item;
    // Both functions take the old canvas position; this one gives the new column and the next the
    // new row.
    int (*x)(int x, int y);
    int (*y)(int x, int y);
};
// Turning left sends the top right pixel (299, 0) to (0, 0) and the top left one to (0, 299).
// Turning right sends the top left pixel to (199, 0) and the bottom left one (0, 199) to (0, 0).
const QuarterTurn kQuarterTurns[] = {
    {"MenuCanvas|Rotate_90_Left", [](int, int y) { return y; }, [](int x, int) { return 299 - x; }},
    {"MenuCanvas|Rotate_90_Right", [](int, int y) { return 199 - y; }, [](int x, int) { return x; }},
};

TEST_F(ProgramRotateScale, QuarterTurnsTurnTheDocumentWithItsLayersInOneUndoStep) {
    // Both turns run on the same document, so each pass has to end with the block layer and the
    // turn undone, or the second would start from the wrong size and layer count.
    for (const QuarterTurn& turn : kQuarterTurns) {
        SCOPED_TRACE(turn.item);
        Picture::layer* block = BlockLayer(Rect{20, 40, 30, 60});
        ASSERT_NE(block, nullptr);
        const int steps = Steps();
        const size_t layers = size_t(countqueue(&doc->children));
        ASSERT_EQ(Command(turn.item), "");
        EXPECT_EQ(Steps(), steps + 1) << "one step";
        ASSERT_NE(newest_undo_entry(doc), nullptr);
        EXPECT_EQ(newest_undo_entry(doc)->name_code, 339);
        ASSERT_EQ(doc->width, 200);
        ASSERT_EQ(doc->height, 300);
        // Three corners and one inner point: a corner shows a turn that is off by one row or
        // column, the inner point one that is mirrored.
        for (const auto& [x, y] : {std::pair{0, 0}, std::pair{299, 0}, std::pair{17, 123}, std::pair{299, 199}})
            EXPECT_EQ(CanvasAt(turn.x(x, y), turn.y(x, y)), unsigned(x + 1000 * y)) << x << "," << y;
        // The block (rows 20..29, columns 40..59) turned with the image.
        EXPECT_EQ(size_t(countqueue(&doc->children)), layers);
        Picture::layer* turned = TopLayer();
        ASSERT_NE(turned, nullptr);
        // The turn puts a new layer in the old one's place instead of altering it, which is why
        // Undo can bring back the very same object below.
        EXPECT_NE(turned, block);
        EXPECT_EQ(Width(turned), 10);
        EXPECT_EQ(Height(turned), 20);
        // A turn changes which corner of the block is top left, so two opposite corners are mapped
        // and the smaller coordinates taken. Left: (40, 20) goes to (20, 259) and (59, 29) to (29,
        // 240), giving (20, 240). Right: they go to (179, 40) and (170, 59), giving (170, 40).
        const int tx = std::min(turn.x(40, 20), turn.x(59, 29)), ty = std::min(turn.y(40, 20), turn.y(59, 29));
        EXPECT_EQ(turned->bounds.left, tx);
        EXPECT_EQ(turned->bounds.top, ty);
        EXPECT_EQ(At(turned, tx + 5, ty + 10) & 0x00FFFFFFu, 0x00FF0000u);

        ASSERT_EQ(Command("MenuEdit|Undo"), "");
        EXPECT_EQ(doc->width, 300);
        EXPECT_EQ(doc->height, 200);
        EXPECT_EQ(CanvasAt(17, 123), 17u + 123000u);
        EXPECT_EQ(TopLayer(), block) << "the old layer is back";
        EXPECT_EQ(doc->selected_cruiser, block) << "and current again";
        EXPECT_EQ(block->bounds.left, 40);
        EXPECT_EQ(block->bounds.top, 20);
        ASSERT_EQ(Command("MenuEdit|Redo"), "");
        EXPECT_EQ(doc->width, 200);
        EXPECT_EQ(CanvasAt(turn.x(17, 123), turn.y(17, 123)), 17u + 123000u);
        // The turn and the new layer taken back.
        ASSERT_EQ(Command("MenuEdit|Undo"), "");
        ASSERT_EQ(Command("MenuEdit|Undo"), "");
    }
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

TEST_F(ProgramRotateScale, TheAngleDialogRefusesMoreThanAWholeTurnAndBringsAnglesIntoAHalfTurn) {
    // What the user types, in radians, dialog after dialog.
    std::vector<float> typed;
    size_t shown = 0;
    // Plays the user's part: it puts the next typed angle in the dialog's value and returns 1 for
    // OK, or returns 0 for Cancel once the angles run out. Running out also ends the dialog's
    // repetition after a refusal. It holds typed and shown by reference, so changing them below
    // changes its answers.
    const Resample::RotateDialogRunner answer = [&](const std::wstring& layout) {
        EXPECT_EQ(layout, L"Rotate Selection");
        auto* angle = app_test::RegisteredSource<float>("Dialog-Rotate-Angle-Percent");
        if (angle == nullptr || shown >= typed.size()) return 0;
        angle->setValue(typed[shown++], nullptr);
        return 1;
    };
    const float kDegree = float(std::numbers::pi / 180.0);
    // 400 degrees is refused with a warning and the dialog again; 270 turns as -90.
    typed = {400 * kDegree, 270 * kDegree};
    const int steps = Steps();
    Resample::rotate_document(answer);
    EXPECT_EQ(shown, 2u) << "the dialog came back after the refused angle";
    EXPECT_EQ(alerts.texts.size(), 1u) << "one warning";
    EXPECT_EQ(Steps(), steps + 1);
    ASSERT_EQ(doc->width, 200);
    // The pixel (17, 123) is expected at (76, 17), where a quarter turn to the right puts it.
    EXPECT_EQ(CanvasAt(199 - 123, 17), 17u + 123000u) << "turned clockwise: -90";
    // Cancel changes nothing.
    typed.clear();
    // With no angles left the first showing is cancelled, so the count must stay at the one step
    // made above.
    shown = 0;
    Resample::rotate_document(answer);
    EXPECT_EQ(Steps(), steps + 1);

    struct Case {
        float radians;
        bool accepted;
        float degrees;
    };
    // Half turns keep their sign, angles between a half and a whole turn come round to the other
    // side, and exactly 360 degrees is still accepted as 0. Anything past that, or not a number,
    // is refused.
    const Case cases[] = {{float(std::numbers::pi), true, 180.0f},   {-float(std::numbers::pi), true, -180.0f},
                          {270 * kDegree, true, -90.0f},              {-270 * kDegree, true, 90.0f},
                          {360 * kDegree, true, 0.0f},                {361 * kDegree, false, 0.0f},
                          {std::nanf(""), false, 0.0f}};
    for (const Case& c : cases) {
        // A value no case expects, so an accepted angle that is never written out fails the
        // comparison. After a refusal the value is not looked at.
        float degrees = 12345.0f;
        EXPECT_EQ(Resample::dialog_degrees(c.radians, degrees), c.accepted) << c.radians;
        if (c.accepted) EXPECT_NEAR(degrees, c.degrees, 1e-3) << c.radians;
    }
}

TEST_F(ProgramRotateScale, CanvasRotateLineReplaysToTheSamePixelsAtAnyThreadCount) {
    const std::vector<uint32_t> start = Read(doc);
    // The thread setting outlives the test, so the old count is kept and put back after the two
    // rounds.
    const int threads = omp_get_max_threads();
    std::vector<uint32_t> turned[2];
    for (int round = 0; round < 2; ++round) {
        omp_set_num_threads(round == 0 ? 1 : 4);
        ASSERT_EQ(Play("canvas_rotate 30\n"), "");
        turned[round] = Read(doc);
        // The turned picture's bounding width: 300 cos 30 + 200 sin 30 = 259.8 + 100, rounded to
        // 360.
        EXPECT_EQ(doc->width, int(std::lround(300 * std::cos(std::numbers::pi / 6) + 200 * 0.5)));
        ASSERT_EQ(Command("MenuEdit|Undo"), "");
        EXPECT_EQ(Read(doc), start) << "Undo gives the picture back";
    }
    omp_set_num_threads(threads);
    EXPECT_EQ(turned[0], turned[1]);
    // A line's angle beyond a whole turn is held to it: a whole turn.
    ASSERT_EQ(Play("canvas_rotate 400\n"), "");
    // The played line limits the angle where the dialog refuses it, so 400 turns by 360 and the
    // pixels must come back exactly.
    EXPECT_EQ(doc->width, 300);
    EXPECT_EQ(Read(doc), start);
}

TEST_F(ProgramRotateScale, RotateLineTurnsTheCurrentLayerAboutItsCentre) {
    // Without a current layer nothing turns or scales, the canvas included.
    ASSERT_EQ(doc->selected_cruiser, nullptr);
    const std::vector<uint32_t> start = Read(doc);
    const int before = Steps();
    // Both lines play without an error even though there is nothing for them to act on; the checks
    // below show that they leave no step.
    ASSERT_EQ(Play("rotate 30\nscale_selection xfactor 50 yfactor 50\n"), "");
    EXPECT_EQ(Steps(), before);
    EXPECT_EQ(doc->width, 300);
    EXPECT_EQ(Read(doc), start);

    Picture::layer* block = BlockLayer(Rect{50, 100, 60, 140}); // 40 x 10, centre (120, 55)
    ASSERT_NE(block, nullptr);
    const int steps = Steps();
    ASSERT_EQ(Play("rotate 90\n"), "");
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(newest_undo_entry(doc)->name_code, 44);
    Picture::layer* turned = TopLayer();
    ASSERT_NE(turned, block);
    // The 40 x 10 block becomes 10 x 40 around the same centre: columns 115 to 125 and rows 35 to
    // 75.
    EXPECT_EQ(Width(turned), 10);
    EXPECT_EQ(Height(turned), 40);
    EXPECT_EQ((turned->bounds.left + turned->bounds.right) / 2, 120);
    EXPECT_EQ((turned->bounds.top + turned->bounds.bottom) / 2, 55);
    EXPECT_EQ(doc->width, 300) << "the canvas stays";
    ASSERT_EQ(Command("MenuEdit|Undo"), "");
    EXPECT_EQ(TopLayer(), block);
    EXPECT_EQ(Width(block), 40);
}

TEST_F(ProgramRotateScale, ScaleLineResamplesTheCurrentLayerAboutItsCentre) {
    Picture::layer* block = BlockLayer(Rect{50, 100, 100, 200}); // 100 x 50, centre (150, 75)
    ASSERT_NE(block, nullptr);
    struct Case {
        const char* line;
        int width, height;
    };
    // Sizes round to the nearest pixel: 51 % of 50 is 25.5 and gives 26. A scale by 100 % still
    // makes a new layer and a step.
    const Case cases[] = {
        {"scale_selection xfactor 150 yfactor 200\n", 150, 100},
        {"scale_selection xfactor 100 yfactor 100\n", 100, 50},
        {"scale_selection xfactor 33 yfactor 51\n", 33, 26},
        // Below the least factor: held to it, and at least a pixel.
        {"scale_selection xfactor 0.001 yfactor 0.001\n", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const int steps = Steps();
        ASSERT_EQ(Play(c.line), "");
        EXPECT_EQ(Steps(), steps + 1);
        EXPECT_EQ(newest_undo_entry(doc)->name_code, 78);
        Picture::layer* scaled = TopLayer();
        ASSERT_NE(scaled, block);
        EXPECT_EQ(Width(scaled), c.width);
        EXPECT_EQ(Height(scaled), c.height);
        // A whole pixel of play is allowed, since an odd width such as 33 cannot sit exactly
        // around column 150.
        EXPECT_NEAR((scaled->bounds.left + scaled->bounds.right) / 2.0, 150.0, 1.0);
        EXPECT_NEAR((scaled->bounds.top + scaled->bounds.bottom) / 2.0, 75.0, 1.0);
        EXPECT_EQ(At(scaled, (scaled->bounds.left + scaled->bounds.right) / 2,
                     (scaled->bounds.top + scaled->bounds.bottom) / 2) &
                      0x00FFFFFFu,
                  0x00FF0000u);
        // Each case scales the original 100 x 50 block, not the result of the case before.
        ASSERT_EQ(Command("MenuEdit|Undo"), "");
        EXPECT_EQ(TopLayer(), block);
        EXPECT_EQ(Width(block), 100);
    }
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

TEST_F(ProgramRotateScale, ScaleLineReplaysToTheSamePixelsAtAnyThreadCount) {
    Picture::layer* block = BlockLayer(Rect{10, 10, 190, 290});
    ASSERT_NE(block, nullptr);
    // A gradient, so that the filter shows.
    for (int y = 10; y < 190; ++y) {
        std::vector<unsigned int> row(280);
        // Red climbs by 7 a column and wraps, from 252 at column 36 to 3 at column 37, while blue
        // follows the row. A flat colour would look the same after any filtering and hide a
        // difference between thread counts.
        for (int x = 0; x < 280; ++x) row[size_t(x)] = unsigned((x * 7) & 0xFF) << 16 | unsigned(y & 0xFF);
        ASSERT_TRUE(tile_store::put_row(block->pixel_db.get(), y - block->v, 10 - block->h, 280, row.data()));
    }
    const int threads = omp_get_max_threads();
    std::vector<uint32_t> scaled[2];
    for (int round = 0; round < 2; ++round) {
        omp_set_num_threads(round == 0 ? 1 : 4);
        ASSERT_EQ(Play("scale_selection xfactor 130 yfactor 130\n"), "");
        scaled[round] = Read(TopLayer());
        ASSERT_EQ(Command("MenuEdit|Undo"), "");
    }
    omp_set_num_threads(threads);
    EXPECT_EQ(scaled[0], scaled[1]);
}

TEST_F(ProgramRotateScale, AScaleBeyondTheLargestLayerIsRefusedAndChangesNothing) {
    // 3300 x 4 pixels at 1000 % would be 33000 pixels wide: past 16 bits.
    ASSERT_EQ(Play("canvas_size add_top 0 add_left 0 add_bottom 0 add_right 3100\n"), "");
    Picture::layer* thin = BlockLayer(Rect{10, 0, 14, 3300});
    ASSERT_NE(thin, nullptr);
    const int steps = Steps();
    // The refusal is not a script error: Play still returns an empty string, and the user hears of
    // it through an alert.
    ASSERT_EQ(Play("scale_selection xfactor 1000 yfactor 100\n"), "");
    EXPECT_EQ(TopLayer(), thin) << "the layer stays";
    EXPECT_EQ(Width(thin), 3300);
    EXPECT_FALSE(alerts.texts.empty()) << "the user is told";
    // A refused scale may leave one step behind or none; both pass.
    EXPECT_LE(Steps(), steps + 1);
    EXPECT_EQ(At(thin, 100, 12) & 0x00FFFFFFu, 0x00FF0000u);
}

TEST_F(ProgramRotateScale, ShapesTurnAndScaleTheirPointsAboutTheirCentreInOneStepEach) {
    ASSERT_EQ(Play("make_shape type 101 top 20 left 40 bottom 60 right 140 flags 0\n"), "");
    auto* s = dynamic_cast<Picture::shape*>(doc->selected_cruiser);
    ASSERT_NE(s, nullptr);
    // The shape's 16.16 bounds as whole pixels: left, top, right, bottom.
    const auto box = [&] {
        // The shift drops the fraction, so a bound can read one pixel low; the comparisons after a
        // turn or scale allow for 1.
        return std::vector<int>{s->shape_param1 >> 16, s->shape_param2 >> 16, s->shape_param3 >> 16,
                                s->shape_param4 >> 16};
    };
    const std::vector<int> made = box();
    ASSERT_EQ(made, (std::vector<int>{40, 20, 140, 60}));
    struct Case {
        const char* line;
        short code;
        std::vector<int> bounds;
    };
    // The shape is 100 x 40 around (90, 40). A quarter turn either way makes it 40 x 100, reaching
    // from row -10 to 90, so points may leave the canvas. Scaling by 50 % and 200 % makes it 50 x
    // 80.
    const Case cases[] = {
        {"rotate 90\n", 44, {70, -10, 110, 90}},
        {"rotate -90\n", 44, {70, -10, 110, 90}},
        {"scale_selection xfactor 50 yfactor 200\n", 78, {65, 0, 115, 80}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const int steps = Steps();
        ASSERT_EQ(Play(c.line), "");
        EXPECT_EQ(Steps(), steps + 1);
        EXPECT_EQ(newest_undo_entry(doc)->name_code, c.code);
        // Unlike an image layer, a shape is not replaced, so the pointer taken at the start stays
        // good for every case.
        EXPECT_EQ(doc->selected_cruiser, s) << "the shape itself moves its points";
        const std::vector<int> now = box();
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(now[size_t(i)], c.bounds[size_t(i)], 1) << i;
        ASSERT_EQ(Command("MenuEdit|Undo"), "");
        EXPECT_EQ(box(), made);
    }
}

TEST_F(ProgramRotateScale, AShapeIsCommittedAfterAskingBeforeTheDocumentTurns) {
    ASSERT_EQ(Play("make_shape type 101 top 20 left 40 bottom 60 right 140 flags 0\n"), "");
    ASSERT_NE(dynamic_cast<Picture::shape*>(doc->selected_cruiser), nullptr);
    ASSERT_EQ(Command("MenuCanvas|Rotate_90_Left"), "");
    // The alert is answered so that the turn goes ahead, as the new width shows.
    EXPECT_EQ(alerts.texts.size(), 1u) << "the user was asked";
    ASSERT_EQ(doc->width, 200);
    Picture::layer* turned = TopLayer();
    ASSERT_NE(turned, nullptr) << "the shape became an image layer";
    EXPECT_EQ(turned->kind, Picture::kCruiserImage);
    EXPECT_FALSE(turned->is_reference);
}

TEST_F(ProgramRotateScale, ATurnBeyondTheLargestDocumentIsRefusedBeforeAnythingChanges) {
    // 16382 x 1000 turned by 5 degrees would be 16407 pixels wide.
    ASSERT_EQ(Play("canvas_size add_top 0 add_left 0 add_bottom 800 add_right 16082\n"), "");
    ASSERT_EQ(doc->width, 16382);
    const int steps = Steps();
    // 16382 cos 5 + 1000 sin 5 = 16319.7 + 87.2, which rounds to 16407.
    ASSERT_EQ(Play("canvas_rotate 5\n"), "");
    EXPECT_EQ(doc->width, 16382);
    EXPECT_EQ(doc->height, 1000);
    // Stricter than for a refused scale: here not even an empty step may remain.
    EXPECT_EQ(Steps(), steps) << "no step is left";
    EXPECT_EQ(alerts.texts.size(), 1u) << "the user is told";
    EXPECT_EQ(CanvasAt(17, 123), 17u + 123000u);
}

TEST_F(ProgramRotateScale, LinesRoundTripThroughText) {
    // The comparison is exact, so the lines must carry the writer's own padding and two decimals:
    // angles are right-aligned in six characters, factors in seven.
    for (const char* line : {"canvas_rotate  30.00\n", "rotate -45.50\n",
                             "scale_selection xfactor  150.00 yfactor   50.00\n"}) {
        SCOPED_TRACE(line);
        bool ok = false;
        const std::vector<unsigned char> bytes = orvella_test::session_from_text(line, &ok);
        ASSERT_TRUE(ok);
        EXPECT_EQ(orvella_test::session_to_text(bytes), line);
    }
}

} // namespace program_rotate_scale_test
