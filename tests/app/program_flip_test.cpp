// The flips in the started program without a window: Effects > Orientation >
// Flip Horizontal mirrors the canvas, Canvas > Flip Vertical the whole
// document with its layers, Canvas > Rotate 180 turns it in one undo step of
// the rotation, each taken back by Undo; and the four script lines play.
#include "app/shell.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "picture/undo.h"
#include "program_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace program_flip_test {

class ProgramFlip : public app_test::DocumentProgramTest {
protected:
    void SetUp() override {
        DocumentProgramTest::SetUp();
        if (HasFatalFailure()) return;
        // Column x of row y holds colour x + 1000 y.
        std::vector<unsigned int> row(size_t(doc->width));
        for (int y = 0; y < doc->height; ++y) {
            for (int x = 0; x < doc->width; ++x) row[size_t(x)] = unsigned(x + 1000 * y);
            ASSERT_TRUE(tile_store::put_row(doc->pixel_db.get(), y, 0, doc->width, row.data()));
        }
    }
    unsigned int At(int x, int y) {
        unsigned int v = 0;
        EXPECT_TRUE(tile_store::get_row(doc->pixel_db.get(), y, x, 1, &v));
        return v & 0x00FFFFFFu;
    }
    std::string Command(const char* key) { return shell->handle({"command", key}); }
    int Steps() { return countqueue(&doc->undo_queue); }
};

TEST_F(ProgramFlip, MenuFlipsMirrorAndUndoInOneStepEach) {
    const int w = doc->width, h = doc->height;
    const int steps = Steps();
    ASSERT_EQ(Command("MenuOrientation|Flip_Horizontal"), "");
    EXPECT_EQ(At(0, 2), unsigned(w - 1 + 2000));
    EXPECT_EQ(Steps(), steps + 1);

    // The document flip takes a layer along to its mirrored place.
    ASSERT_EQ(Command("MenuLayers|New_Layer"), "");
    auto* drawn = dynamic_cast<Picture::layer*>(doc->selected_cruiser);
    ASSERT_NE(drawn, nullptr);
    const unsigned int red = 0x00FF0000u;
    ASSERT_TRUE(tile_store::put_row(drawn->pixel_db.get(), 3 - drawn->v, 5 - drawn->h, 1, &red));
    const int beforeDocument = Steps();
    ASSERT_EQ(Command("MenuCanvas|Flip_Vertical"), "");
    EXPECT_EQ(Steps(), beforeDocument + 1);
    EXPECT_EQ(At(0, h - 1), unsigned(w - 1)) << "the canvas is mirrored top to bottom";
    auto* mirrored = dynamic_cast<Picture::layer*>(Picture::cruiser::FromLink(doc->children.prev));
    ASSERT_NE(mirrored, nullptr);
    unsigned int seen = 0;
    ASSERT_TRUE(tile_store::get_row(mirrored->pixel_db.get(), h - 1 - 3 - mirrored->v, 5 - mirrored->h, 1, &seen));
    EXPECT_EQ(seen, red) << "the layer's pixel went to the mirrored row";

    const int beforeTurn = Steps();
    ASSERT_EQ(Command("MenuCanvas|Rotate_180"), "");
    EXPECT_EQ(Steps(), beforeTurn + 1) << "the turn is one step";
    Picture::undo_stack_entry* turn = newest_undo_entry(doc);
    ASSERT_NE(turn, nullptr);
    EXPECT_EQ(turn->name_code, 339);
    EXPECT_EQ(At(w - 1, 0), unsigned(w - 1)) << "turned: the flipped corner moved to the opposite one";

    for (int i = 0; i < 3; ++i) ASSERT_EQ(Command("MenuEdit|Undo"), "");
    EXPECT_EQ(At(0, 2), unsigned(w - 1 + 2000)) << "back to the first flip";
    ASSERT_EQ(Command("MenuEdit|Undo"), "");
    EXPECT_EQ(At(0, 2), 2000u);
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

TEST_F(ProgramFlip, ScriptLinesPlayEachFlip) {
    const int w = doc->width, h = doc->height;
    ASSERT_EQ(Play("flip_horizontal\n"), "");
    EXPECT_EQ(At(0, 0), unsigned(w - 1));
    ASSERT_EQ(Play("flip_vertical\n"), "");
    EXPECT_EQ(At(0, 0), unsigned(w - 1 + 1000 * (h - 1)));
    ASSERT_EQ(Play("flip_canvas_horizontal\nflip_canvas_vertical\n"), "");
    EXPECT_EQ(At(0, 0), 0u) << "four flips bring the picture back";
    const int steps = Steps();
    // A line with more than its keyword does not play.
    EXPECT_NE(Play("flip_vertical twice\n"), "");
    EXPECT_EQ(Steps(), steps);
    EXPECT_EQ(At(0, 0), 0u);
}

} // namespace program_flip_test
