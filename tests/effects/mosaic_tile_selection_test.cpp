// Working on laid tiles: a recolouring stroke changes each tile at each
// point over it as one undo step and one recorded line, the keys turn one
// adjustment into another, dragging selects or deselects, and a search by
// colour selects the matching tiles joined to the pressed one by touching
// grout bounds.
#include "effects_fixture.h"

#include <string>
#include <vector>

#include "effects/esoterica/mosaic_effect.h"
#include "effects/esoterica/mosaic_laying.h"
#include "effects/esoterica/mosaic_store.h"
#include "effects/esoterica/mosaic_tile_selection.h"
#include "effects/esoterica/mosaic_script.h"
#include "imaging/tile_outline.h"
#include "picture/undo_mosaic.h"
#include "support/session_text.h"
#include "utility/queues.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace effects_test {
namespace {

using Zantiq::Orvella::Imaging::TileOutline;

class MosaicTileSelectionTest : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        // Emptied before attaching so that the tests work with the effect registered here, and put
        // back in TearDown.
        previousMosaic = Registered<Picture::IMosaicEffect>::set(nullptr);
        Fx::attach_mosaic_effect(Fx::effects_services());
        Fx::attach_mosaic_scripts();
        doc = Shown(40, 100);
        doc->paper_color = 0xFF000000u;
        ASSERT_TRUE(Fx::init_mosaic(doc));
        // The callback reads mainColour each time it is called, so it refers to this fixture.
        // TearDown must clear it before the fixture goes away, since the laying object outlives
        // the test.
        Fx::mosaic_laying().tile_colour = [this] { return mainColour; };
    }
    void TearDown() override {
        Fx::mosaic_laying().tile_colour = nullptr;
        // The tiles are freed while the canvas still exists and the mosaic effect is still
        // registered, hence before the base class's TearDown.
        Fx::free_canvas_mosaic(doc);
        EffectsTest::TearDown();
        Registered<Picture::IMosaicEffect>::set(previousMosaic);
    }
    // Squares of side 8 every 10 pixels along a row, each with a grout one
    // pixel wider, so that neighbours' grout bounds touch.
    std::vector<mosaic_tile*> Row(const std::vector<uint32_t>& colours) {
        std::vector<mosaic_tile*> out;
        const std::vector<int32_t> settings(8, 65536);
        for (size_t i = 0; i < colours.size(); ++i) {
            // Tile i covers x from 1 + 10i to 9 + 10i, and its grout from 10i to 10 + 10i. Tiles 0
            // and 1 thus share the grout edge at x = 10 while a two-pixel gap stays between their
            // outlines.
            const double x = 1 + 10.0 * double(i);
            const auto square = [](double x0, double y0, double s) {
                TileOutline o;
                o.count = 4;
                o.points = {{Fixed(x0), Fixed(y0)}, {Fixed(x0 + s), Fixed(y0)}, {Fixed(x0 + s), Fixed(y0 + s)},
                            {Fixed(x0), Fixed(y0 + s)}, {Fixed(x0), Fixed(y0)}};
                Zantiq::Orvella::Imaging::tile_boundary_bounds(o);
                return o;
            };
            mosaic_tile* t = Registered<Picture::IMosaicEffect>::get().alloc_mosaic_tile(
                doc, colours[i], settings.data(), square(x, 10, 8), square(x - 1, 9, 10));
            EXPECT_NE(t, nullptr);
            // Appended at the end, so the list order matches the index in the returned vector. The
            // pointers belong to the canvas's list, and callers only look through them.
            insqueue(doc->mosaic_tiles.prev, Picture::mosaic_tile_link(t));
            out.push_back(t);
        }
        return out;
    }
    // The x coordinate of the middle of tile i: 5 for the first, 15 for the second. With y = 14,
    // the middle of a tile that runs from 10 to 18, the point is well inside the outline.
    static int32_t At(size_t i) { return Fixed(5 + 10.0 * double(i)); }
    std::vector<size_t> Selected(const std::vector<mosaic_tile*>& row) const {
        std::vector<size_t> out;
        for (size_t i = 0; i < row.size(); ++i)
            if (row[i]->flags & Fx::kMosaicTileSelected) out.push_back(i);
        return out;
    }

    Fx::MosaicTileSelection& selection = Fx::mosaic_tile_selection();
    uint32_t mainColour = 0x00336699u;
    Picture::IMosaicEffect* previousMosaic = nullptr;
    Picture::canvas* doc = nullptr;
};

TEST_F(MosaicTileSelectionTest, ARecolouringStrokeChangesEachTileAtEachPointAsOneStep) {
    const std::vector<mosaic_tile*> row = Row({0x00C8C8C8u, 0x00204060u, 0x00FFFFFFu});
    const int steps = Steps(doc);
    orvella_test::RecordingChannel channel;
    selection.recolour_begin(Fx::MosaicRecolour::darken);
    // The points 5, 6 and 7 all lie in tile 0, whose outline ends at 9. Each of them darkens the
    // tile again, so the change builds up within a single stroke.
    for (double dx : {0.0, 1.0, 2.0}) EXPECT_TRUE(selection.recolour_point(doc, At(0) + Fixed(dx), Fixed(14)));
    EXPECT_FALSE(selection.recolour_point(doc, Fixed(9.5), Fixed(14))) << "in the grout";
    selection.recolour_end(doc);
    // 200 less a tenth, three times: 180, 162, 146 (145.8 rounded).
    EXPECT_EQ(row[0]->colour, 0x00929292u);
    EXPECT_EQ(row[1]->colour, 0x00204060u);
    EXPECT_EQ(Steps(doc), steps + 1);
    const std::string recorded = channel.text();
    // The line counts the three points that hit a tile, not the one tile changed; the point in the
    // grout adds nothing.
    EXPECT_NE(recorded.find("color_tiles tiles 3"), std::string::npos) << recorded;
    unsigned int px = 0;
    // Row 14, column 5 is the middle of tile 0. The mask drops the top byte, so that just the
    // colour is compared.
    ASSERT_TRUE(tile_store::get_row(doc->pixel_db.get(), 14, 5, 1, &px));
    EXPECT_EQ(px & 0x00FFFFFFu, 0x00929292u) << "drawn in its new colour";
    Picture::undo(false);
    EXPECT_EQ(row[0]->colour, 0x00C8C8C8u);
    ASSERT_TRUE(tile_store::get_row(doc->pixel_db.get(), 14, 5, 1, &px));
    EXPECT_EQ(px & 0x00FFFFFFu, 0x00C8C8C8u);

    // The other adjustments on one point each.
    struct Case {
        // The cases depend on their order and on the undo above. Tint starts from tile 0 at its
        // restored 200 and moves each part a tenth of the way to the main colour: 200 towards 51
        // gives 185.1, kept as 185. The own_colour case expects the colour that the lighten case
        // gave tile 1, so the cases cannot be reordered freely.
        Fx::MosaicRecolour how;
        size_t tile;
        uint32_t after;
    } cases[] = {
        {Fx::MosaicRecolour::lighten, 1, 0x00365370u},   // 32 + 22.3, 64 + 19.1, 96 + 15.9
        {Fx::MosaicRecolour::main_colour, 2, 0x00336699u},
        {Fx::MosaicRecolour::tint, 0, 0x00B9BEC3u},      // 200 less 14.9, 9.8, 4.7
        {Fx::MosaicRecolour::own_colour, 1, 0x00365370u},
    };
    for (const Case& c : cases) {
        selection.recolour_begin(c.how);
        // The point counts as a hit even when the colour stays the same, as in the own_colour
        // case.
        EXPECT_TRUE(selection.recolour_point(doc, At(c.tile), Fixed(14)));
        selection.recolour_end(doc);
        EXPECT_EQ(row[c.tile]->colour, c.after) << int(c.how);
    }
    // Without a tile under it a stroke opens no step and records nothing.
    const int before = Steps(doc);
    selection.recolour_begin(Fx::MosaicRecolour::darken);
    EXPECT_FALSE(selection.recolour_point(doc, Fixed(99), Fixed(39)));
    selection.recolour_end(doc);
    EXPECT_EQ(Steps(doc), before);
}

TEST_F(MosaicTileSelectionTest, TheKeysTurnOneAdjustmentIntoAnother) {
    using R = Fx::MosaicRecolour;
    // Option is what turns the main colour into darkening, and shift added to it makes that
    // lightening; shift alone changes nothing there. When darken or lighten was chosen, shift
    // swaps the two. Tint and own colour keep to what was chosen in the combinations tried.
    struct Case {
        R chosen;
        bool shift, option;
        R made;
    } cases[] = {
        {R::main_colour, false, false, R::main_colour}, {R::main_colour, false, true, R::darken},
        {R::main_colour, true, true, R::lighten},       {R::main_colour, true, false, R::main_colour},
        {R::darken, true, false, R::lighten},           {R::lighten, true, false, R::darken},
        {R::darken, false, true, R::darken},            {R::tint, true, true, R::tint},
        {R::own_colour, true, false, R::own_colour},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Fx::mosaic_recolour_for_keys(c.chosen, c.shift, c.option), c.made)
            << int(c.chosen) << " shift " << c.shift << " option " << c.option;
}

TEST_F(MosaicTileSelectionTest, DraggingSelectsOrDeselectsFromThePressedTile) {
    const std::vector<mosaic_tile*> row = Row({0x10, 0x20, 0x30, 0x40});
    // The point lies inside the 40 by 100 canvas but beyond the four tiles, whose grout ends at x
    // = 40.
    EXPECT_FALSE(selection.select_press(doc, Fixed(99), Fixed(39))) << "no tile: nothing";
    // The pressed tile decides what the whole drag does. Tile 1 was not selected, so this drag
    // selects, and passing over tile 1 again on the way back does not toggle it.
    ASSERT_TRUE(selection.select_press(doc, At(1), Fixed(14)));
    selection.select_drag(doc, At(2), Fixed(14));
    selection.select_drag(doc, At(1), Fixed(14));
    EXPECT_EQ(Selected(row), (std::vector<size_t>{1, 2}));
    // A press on a selected tile deselects it at once, without moving.
    ASSERT_TRUE(selection.select_press(doc, At(2), Fixed(14)));
    EXPECT_EQ(Selected(row), (std::vector<size_t>{1}));
    selection.select_drag(doc, At(3), Fixed(14));
    EXPECT_EQ(Selected(row), (std::vector<size_t>{1})) << "a deselecting drag selects nothing";
    // The drag that began by deselecting tile 2 is still going on, so reaching tile 1 deselects it
    // too and nothing is left selected.
    selection.select_drag(doc, At(1), Fixed(14));
    EXPECT_TRUE(Selected(row).empty());
}

TEST_F(MosaicTileSelectionTest, ASearchByColourSelectsTheMatchingTilesJoinedToThePressedOne) {
    // 0, 1: grey 128; 2: grey 144; 3: red; 4: grey 128; 5, 6: white; 7: black.
    const std::vector<mosaic_tile*> row =
        Row({0x00808080u, 0x00808080u, 0x00909090u, 0x00FF0000u, 0x00808080u, 0x00FFFFFFu, 0x00FFFFFFu, 0x0u});
    struct Case {
        const char* what;
        size_t press;
        // Tiles the drag passes over after the press. They add their colours to the search but are
        // not selected for that reason alone: with tile 1 pressed and 3 dragged over, tile 3 stays
        // out because tile 2 between them does not match.
        std::vector<size_t> drag;
        // Expected after the search ends. Matching is not enough, a tile must also be reached
        // through touching matching tiles: from tile 4, tiles 0 and 1 have the same grey but lie
        // behind 2 and 3.
        std::vector<size_t> selected;
    } cases[] = {
        {"a grey tile alone: the same value, saturation 0", 0, {}, {0, 1}},
        {"the drag widens the values", 0, {2}, {0, 1, 2}},
        {"a white tile matches on its value alone", 5, {}, {5, 6}},
        {"black beside white", 7, {}, {7}},
        {"beyond a tile of another colour nothing joins", 4, {}, {4}},
        {"red's hue joins nothing past the grey of another value", 1, {3}, {0, 1}},
        {"with that grey's value too the row joins up to white", 1, {3, 2}, {0, 1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        // The cases run on the same row without clearing it, so each search must replace the
        // selection of the one before: after {0, 1, 2} the white tiles alone are expected.
        ASSERT_TRUE(selection.colour_press(doc, At(c.press), Fixed(14))) << c.what;
        for (size_t d : c.drag) selection.colour_drag(doc, At(d), Fixed(14));
        selection.colour_end(doc);
        EXPECT_EQ(Selected(row), c.selected) << c.what;
        // The found flag is a mark for the search's own use, and none may be left once colour_end
        // is done.
        for (const mosaic_tile* t : row) EXPECT_EQ(t->flags & Fx::kMosaicTileFound, 0) << c.what;
    }
    EXPECT_FALSE(selection.colour_press(doc, Fixed(99), Fixed(39)));
}

} // namespace
} // namespace effects_test
