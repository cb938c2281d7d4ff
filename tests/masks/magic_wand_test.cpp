// The magic wand: the byte-row operations, the colour cube widened and
// feathered by the settings, the search (connected and global) with its
// styles and anti-aliasing on the canvas and on a layer, what it does when
// memory or its cubes are missing, the property-bar settings and reset, and
// its two script lines recorded, read, range-checked and played back; the
// wand tool around it: its modifiers and mode, the limit drag, the layer
// adjustment and the move of the selection it gives way to, its cursors.
#include "transfer_fixture.h"

#include <cstring>
#include <functional>

#include "commands/palette_dispatch.h"
#include "document/doc_event.h"
#include "document/edit_commands.h"
#include "masks/magic_wand.h"
#include "masks/magic_wand_tool.h"
#include "masks/wand_scripts.h"
#include "masks/wand_settings.h"
#include "picture/undo_entry.h"
#include "resources/alerts.h"
#include "selection/rect_selection.h"
#include "tools/tool_numbers.h"
#include "tools/tool_selector.h"
#include "support/alert_recorder.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;
namespace Masks = Zantiq::Orvella::Masks;
namespace Selection = Zantiq::Orvella::Selection;

namespace {

using namespace transfer_test;
using Masks::wand_state;

constexpr int32_t kOne = 65536;

// Big-endian, as the stream keeps values.
void WandPut16(std::vector<unsigned char>& b, size_t at, int16_t v) {
    b[at] = uint8_t(uint16_t(v) >> 8);
    b[at + 1] = uint8_t(v);
}
void WandPut32(std::vector<unsigned char>& b, size_t at, int32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(uint32_t(v) >> (24 - 8 * i));
}

class MagicWand : public TransferTest {
protected:
    void SetUp() override {
        TransferTest::SetUp();
        FreshWand();
        Masks::attach_wand_scripts(true);
        Masks::attach_wand_settings();
        Zantiq::Orvella::Resources::AlertPresenterSlot::set(&alerts);
    }
    void TearDown() override {
        Zantiq::Orvella::Resources::AlertPresenterSlot::set(nullptr);
        Masks::wand_memory_limit() = std::numeric_limits<size_t>::max();
        FreshWand();
        TransferTest::TearDown();
    }
    // The wand as the program starts it.
    static void FreshWand() {
        Masks::destroy_color_cube(wand_state().sample_cube);
        Masks::destroy_color_cube(wand_state().map_cube);
        wand_state() = Masks::magic_wand_state{};
        Masks::wand_init();
        Masks::reset_wand_internals();
    }
    // Paints the canvas's colours from a function of (x, y), nothing selected.
    static void Paint(Picture::canvas* c, const std::function<uint32_t(int, int)>& colour) {
        std::vector<uint32_t> row(size_t(c->width));
        for (int y = 0; y < c->height; ++y) {
            for (int x = 0; x < c->width; ++x) row[size_t(x)] = 0xFF000000u | (colour(x, y) & 0x00FFFFFFu);
            ASSERT_EQ(c->pixel_db->pb_put(short(y), 0, short(c->width), row.data()), RIP::PixelStatus::done);
        }
    }
    static void Settings(int tolerance, int feather, bool antialias, bool contiguous) {
        Masks::set_wand_tolerance(tolerance * kOne);
        Masks::set_wand_color_feather(feather * kOne);
        Masks::set_wand_antialias(antialias);
        Masks::set_wand_contiguous(contiguous);
    }
    static bool OpenEntry(Picture::canvas* c) {
        for (Utility::queue* q = c->undo_queue.next; q != nullptr && q != &c->undo_queue;
             q = q->next)
            if (Picture::base_undo_stack_entry::FromLink(q)->building) return true;
        return false;
    }
    // Cells of the map cube that are set, as (hue, sat, val) membership.
    static uint8_t Cell(int h, int s, int v) { return wand_state().map_cube->cells[h + 64 * v + 2048 * s]; }
    static uint32_t Colour(int hue_cell, int sat_cell, int val_cell) {
        return uint32_t(hue_cell * 4) << 16 | uint32_t(sat_cell * 4) << 8 | uint32_t(val_cell * 8);
    }

    orvella_test::RecordingAlertPresenter alerts;
};

TEST(WandByteRows, RotateAndShiftMoveBitsAsTheSeedFillNeedsThem) {
    struct Case {
        bool rotate;
        int shift;
        uint8_t out[2];
    };
    const Case cases[] = {
        {true, 3, {0x30, 0x00}},  {true, -3, {0x00, 0x0C}}, {true, 16, {0x80, 0x01}}, {true, -16, {0x80, 0x01}},
        {true, 19, {0x30, 0x00}}, {true, 9, {0x00, 0xC0}},  {false, 3, {0x10, 0x00}}, {false, -3, {0x00, 0x08}},
        {false, 9, {0x00, 0x40}}, {false, -9, {0x02, 0x00}}, {false, 16, {0x00, 0x00}}, {false, 0, {0x80, 0x01}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.shift) + (k.rotate ? " rotate" : " shift"));
        const uint8_t src[2] = {0x80, 0x01};
        uint8_t dst[2] = {0xAA, 0xAA}, scratch[2] = {};
        (k.rotate ? Masks::bit_rotate_row : Masks::bit_shift_row)(src, dst, scratch, 2, k.shift);
        EXPECT_EQ(dst[0], k.out[0]);
        EXPECT_EQ(dst[1], k.out[1]);
    }
    uint8_t a[3] = {0xF0, 0x0F, 0x55};
    const uint8_t b[3] = {0x3C, 0x3C, 0xFF};
    Masks::OR_bytes(b, a, 3);
    EXPECT_EQ(a[0], 0xFC);
    EXPECT_EQ(a[1], 0x3F);
    EXPECT_EQ(a[2], 0xFF);
    Masks::AND_bytes(b, a, 2);
    EXPECT_EQ(a[0], 0x3C);
    EXPECT_EQ(a[1], 0x3C);
}

TEST(WandByteRows, RadioactiveSmoothFallsOffLinearlyBothWays) {
    uint8_t row[7] = {0, 0, 0, 200, 0, 0, 250};
    Masks::radioactive_smooth_row(row, 1, 7, 0, 60);
    const uint8_t expected[7] = {20, 80, 140, 200, 140, 190, 250};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(row[i], expected[i]) << i;
    uint8_t untouched[2] = {9, 0};
    Masks::radioactive_smooth_row(untouched, 1, 0, 0, 1);
    EXPECT_EQ(untouched[1], 0);
}

TEST_F(MagicWand, SettingsDeriveBleedsAndDecays) {
    // Before the tolerance or the feather is first set the bleeds are 4.
    EXPECT_EQ(wand_state().hue_bleed, 4);
    EXPECT_EQ(wand_state().wand_tolerance, 32 * kOne);
    struct Case {
        int32_t tolerance, feather, bleed, decay;
    };
    const Case cases[] = {
        {3 * kOne, 0, 0, 255},      {4 * kOne, 0, 1, 255},          {255 * kOne, 0, 63, 255},
        {32 * kOne, 0, 8, 255},     {32 * kOne, kOne * 4 / 10, 8, 255}, {32 * kOne, kOne / 2, 8, 254},
        {300 * kOne, 255 * kOne, 63, 0}, {-kOne, -kOne, 0, 255},
    };
    for (const Case& k : cases) {
        Masks::set_wand_tolerance(k.tolerance);
        Masks::set_wand_color_feather(k.feather);
        const Masks::magic_wand_state& w = wand_state();
        EXPECT_EQ(w.hue_bleed, k.bleed) << k.tolerance;
        EXPECT_EQ(w.sat_bleed, k.bleed);
        EXPECT_EQ(w.val_bleed, k.bleed);
        EXPECT_EQ(w.sample_cube->bleed_hue, k.bleed);
        EXPECT_EQ(w.hue_decay, k.decay) << k.feather;
        EXPECT_EQ(w.val_decay, k.decay);
        EXPECT_EQ(w.map_cube_valid, 0);
    }
}

TEST_F(MagicWand, TheMapCubeWidensHueRoundAndStopsSatAndValAtTheirEnds) {
    Masks::set_wand_tolerance(32 * kOne); // bleed 8: 8 cells of hue and sat, 4 of val
    Masks::add_to_set(Colour(10, 20, 10));
    ASSERT_TRUE(Masks::build_map_cube());
    EXPECT_EQ(Cell(2, 20, 10), 255);
    EXPECT_EQ(Cell(18, 12, 6), 255);
    EXPECT_EQ(Cell(18, 28, 14), 255);
    EXPECT_EQ(Cell(19, 20, 10), 0);
    EXPECT_EQ(Cell(10, 29, 10), 0);
    EXPECT_EQ(Cell(10, 20, 15), 0);
    EXPECT_EQ(Cell(10, 20, 5), 0);

    // Bleed 4 at hue 62 wraps to cells 0 to 2; at sat 62 it stops at 63.
    std::memset(wand_state().sample_cube->cells, 0, 16384);
    Masks::set_wand_tolerance(16 * kOne);
    Masks::add_to_set(Colour(62, 62, 20));
    EXPECT_TRUE(Masks::c_in_set(Colour(2, 62, 20)));
    EXPECT_FALSE(Masks::c_in_set(Colour(3, 62, 20)));
    EXPECT_TRUE(Masks::c_in_set(Colour(58, 63, 20)));
    EXPECT_FALSE(Masks::c_in_set(Colour(57, 62, 20)));
    EXPECT_TRUE(Masks::c_in_set(Colour(62, 58, 22)));
    EXPECT_FALSE(Masks::c_in_set(Colour(62, 57, 20)));

    // Feather 255 (decay 0): one sampled cell makes every cell full.
    Masks::set_wand_color_feather(255 * kOne);
    ASSERT_TRUE(Masks::build_map_cube());
    for (int cell : {0, 1000, 70000, Masks::kCubeCells - 1}) EXPECT_EQ(wand_state().map_cube->cells[cell], 255);
}

TEST_F(MagicWand, FeatherFallsOffAndTheMaskValueIsInterpolated) {
    Masks::set_wand_tolerance(0);
    Masks::set_wand_color_feather(64 * kOne); // decay 191
    Masks::add_to_set(Colour(30, 30, 16));
    ASSERT_TRUE(Masks::build_map_cube());
    EXPECT_EQ(Cell(30, 30, 16), 255);
    EXPECT_EQ(Cell(31, 30, 16), 64);
    EXPECT_EQ(Cell(30, 30, 17), 64);
    EXPECT_EQ(Cell(32, 30, 16), 0);
    // The sampled cell's own corner reads 255; half way to the next hue cell
    // (fraction 128 of 256) reads between 255 and 64.
    struct Case {
        uint32_t colour;
        int style;
        uint8_t mask;
    };
    const Case cases[] = {
        {Colour(30, 30, 16), 0, 0},
        {Colour(30, 30, 16), 2, 255},
        {Colour(30, 30, 16) + (2 << 16), 1, uint8_t(255 - (((256 * 255 + ((256 * 64 - 256 * 255) * 128 >> 8)) + 128) >> 8))},
        {Colour(40, 30, 16), 0, 255},
    };
    for (const Case& k : cases) {
        wand_state().wand_sel_style = int16_t(k.style);
        uint32_t pixel = 0x12000000u | k.colour;
        Masks::map_cube_to_mask(&pixel);
        EXPECT_EQ(pixel >> 24, k.mask) << std::hex << k.colour;
        EXPECT_EQ(pixel & 0x00FFFFFFu, k.colour);
    }
}

// The feathered membership read between cells off the hue axis: along sat
// and val together, and in the top value cell (blue byte 248 or more), where
// val has no next cell and the corner repeats, at the last sat cell too.
TEST_F(MagicWand, FeatherInterpolatesAlongSatAndValAndRepeatsTheTopValueCell) {
    Masks::set_wand_color_feather(64 * kOne); // feathered: the mask value is interpolated
    uint8_t* cells = wand_state().map_cube->cells;
    auto set = [cells](int h, int s, int v, uint8_t m) { cells[h + 64 * v + 2048 * s] = m; };
    struct Case {
        const char* what;
        uint32_t colour;
        uint8_t membership; // worked out by hand from the corners below
    };
    const Case cases[] = {
        // Hue 121 (cell 30, a quarter on), sat 41 (cell 10, a quarter on),
        // blue 131 (cell 16, three eighths on): the trilinear mix of the
        // eight corners is 72.7.
        {"between cells on all three axes", 0x792983u, 73},
        // Blue 247 is seven eighths from val cell 30 (100) to 31 (200).
        {"between the last two value cells", 0x7828F7u, 188},
        {"the top value cell's first blue", 0x7828F8u, 200},
        {"a blue beyond the top value cell's corner", 0x7828FAu, 200},
        {"the top value cell at the last sat cell", 0x78FFFFu, 90},
    };
    std::memset(cells, 0, size_t(Masks::kCubeCells));
    const uint8_t corners[2][2][2] = {{{0, 64}, {128, 192}}, {{32, 96}, {160, 255}}}; // [sat][val][hue]
    for (int s = 0; s < 2; ++s)
        for (int v = 0; v < 2; ++v)
            for (int h = 0; h < 2; ++h) set(30 + h, 10 + s, 16 + v, corners[s][v][h]);
    set(30, 10, 30, 100);
    set(30, 10, 31, 200);
    set(30, 11, 0, 7);   // the cell just past val 31 of sat 10: never a corner of it
    set(30, 63, 31, 90); // the cube's last row of sat
    set(30, 63, 0, 7);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        for (int style : {0, 2}) {
            wand_state().wand_sel_style = int16_t(style);
            uint32_t pixel = k.colour;
            Masks::map_cube_to_mask(&pixel);
            EXPECT_EQ(pixel >> 24, style == 2 ? k.membership : 255u - k.membership) << "style " << style;
        }
    }
}

// A canvas of two red squares on blue, one stripe of dark red between them.
class WandPicture : public MagicWand {
protected:
    Picture::canvas* Picture() {
        Picture::canvas* c = Document(64, 64);
        Paint(c, [](int x, int y) -> uint32_t {
            const bool left = x >= 4 && x < 20 && y >= 4 && y < 20;
            const bool right = x >= 40 && x < 60 && y >= 30 && y < 50;
            if (left || right) return 0xE01010;
            return 0x1020C0;
        });
        return c;
    }
    static int Selected(const MaskBytes& m, const Rect& r) {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) n += m[size_t(y) * 64 + size_t(x)] == 0;
        return n;
    }
};

TEST_F(WandPicture, ContiguousAndGlobalSearchesWithTheThreeStyles) {
    Picture::canvas* c = Picture();
    Settings(32, 0, false, true);
    const int undo_before = UndoCount(c);
    ASSERT_EQ(Masks::wand_select_at(8, 8, 0), Masks::wand_outcome::selected);
    MaskBytes m = Selection(c);
    EXPECT_EQ(Selected(m, Rect{4, 4, 20, 20}), 256);
    EXPECT_EQ(Selected(m, Rect{0, 0, 64, 64}), 256) << "contiguous: only the square clicked";
    EXPECT_EQ(UndoCount(c), undo_before + 1);
    EXPECT_FALSE(OpenEntry(c));
    EXPECT_TRUE(Selection::is_selection(c));

    // Global, add: both squares; the first stays selected.
    Masks::set_wand_contiguous(false);
    ASSERT_EQ(Masks::wand_select_at(45, 35, 1), Masks::wand_outcome::selected);
    m = Selection(c);
    EXPECT_EQ(Selected(m, Rect{0, 0, 64, 64}), 256 + 400);

    // Subtract, contiguous, on the right square: only the left one stays.
    Masks::set_wand_contiguous(true);
    ASSERT_EQ(Masks::wand_select_at(50, 40, 2), Masks::wand_outcome::selected);
    m = Selection(c);
    EXPECT_EQ(Selected(m, Rect{0, 0, 64, 64}), 256);
    EXPECT_EQ(Selected(m, Rect{4, 4, 20, 20}), 256);
    EXPECT_EQ(UndoCount(c), undo_before + 3);

    // Undo brings back the selection of both squares.
    Picture::undo(false);
    EXPECT_EQ(Selected(Selection(c), Rect{0, 0, 64, 64}), 256 + 400);

    // The same steps give the same bytes every time.
    ASSERT_EQ(Masks::wand_select_at(50, 40, 2), Masks::wand_outcome::selected);
    const MaskBytes again = Selection(c);
    ASSERT_EQ(Masks::wand_select_at(8, 8, 0), Masks::wand_outcome::selected);
    ASSERT_EQ(Masks::wand_select_at(45, 35, 1), Masks::wand_outcome::selected);
    ASSERT_EQ(Masks::wand_select_at(50, 40, 2), Masks::wand_outcome::selected);
    EXPECT_TRUE(Selection(c) == again);
}

TEST_F(WandPicture, AntialiasingSoftensOnlyTheEdge) {
    // An isolated selected pixel whose colour is well inside the set:
    // (8 x 255 + 0) / 9.
    Picture::canvas* c = Document(16, 16);
    Paint(c, [](int x, int y) -> uint32_t { return x == 7 && y == 7 ? 0xE01010 : 0x1020C0; });
    SetMask(c, Rect{7, 7, 8, 8}, 0);
    Masks::set_wand_tolerance(32 * kOne);
    Masks::add_to_set(0xE01010);
    wand_state().wand_sel_style = 0;
    Masks::antialias_mask_edge(c, Rect{0, 0, 16, 16});
    MaskBytes m = Selection(c);
    EXPECT_EQ(m[7 * 16 + 7], (8 * 255) / 9);
    for (size_t i = 0; i < m.size(); ++i)
        if (i != 7 * 16 + 7) EXPECT_EQ(m[i], 255) << i;
    EXPECT_EQ(wand_state().map_cube_valid, 0) << "the next test rebuilds the unblurred cube";

    // A block selected with the wand: inner pixels stay 0, edge pixels are
    // softened (with tolerance 0 the blurred cell is 0, so m is 255).
    SetMask(c, Rect{0, 0, 16, 16}, 255);
    Paint(c, [](int x, int y) -> uint32_t { return x >= 4 && x < 12 && y >= 4 && y < 12 ? 0xE01010 : 0x1020C0; });
    Settings(0, 0, true, true);
    ASSERT_EQ(Masks::wand_select_at(6, 6, 0), Masks::wand_outcome::selected);
    m = Selection(c);
    EXPECT_EQ(m[7 * 16 + 7], 0);
    EXPECT_EQ(m[4 * 16 + 4], (5 * 255 + 255) / 9);
    EXPECT_EQ(m[4 * 16 + 7], (3 * 255 + 255) / 9);
    EXPECT_EQ(m[3 * 16 + 3], 255);
}

TEST_F(WandPicture, ALayerIsSearchedOverWhiteAtItsPlace) {
    Picture::canvas* c = Document(40, 40);
    // Opaque green where x < 5, fully transparent elsewhere (reads as white).
    Picture::layer* l = Layer(c, "Top", 10, 12, 20, 20, [](int x, int) { return x < 5 ? 0 : 255; });
    std::vector<uint32_t> row(20);
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x) row[size_t(x)] = x < 5 ? 0x0000FF00u : 0xFF123456u;
        ASSERT_EQ(l->pixel_db->pb_put(short(y), 0, 20, row.data()), RIP::PixelStatus::done);
    }
    Settings(0, 0, false, true);
    ASSERT_EQ(Masks::wand_select_at(10, 3, 0), Masks::wand_outcome::selected);
    const MaskBytes m = Selection(c);
    int selected = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            const bool inside = x >= 17 && x < 32 && y >= 10 && y < 30;
            selected += m[size_t(y) * 40 + size_t(x)] == 0;
            EXPECT_EQ(m[size_t(y) * 40 + size_t(x)], inside ? 0 : 255) << x << "," << y;
        }
    EXPECT_EQ(selected, 15 * 20);
}

// A layer of one colour placed so that the wand's area reaches past the
// canvas's edges, or placed differently across and down: only the part over
// the canvas is selected, at the layer's place, and anti-aliasing softens
// exactly that part's edge. With tolerance 0 the blurred cube holds nothing,
// so a softened pixel is the mean of its 3 x 3 block with its own value
// taken as unselected (255), and beyond the canvas counts as unselected.
TEST_F(WandPicture, ALayerOffsetPastTheCanvasSelectsAndSoftensOnlyItsPartOnTheCanvas) {
    struct Case {
        const char* what;
        int left, top;
        bool antialias;
    } const cases[] = {
        {"past the right edge", 30, 6, false},
        {"past the right edge, anti-aliased", 30, 6, true},
        {"past the left and bottom edges, anti-aliased", -7, 25, true},
        {"inside, moved 12 across and 5 down, anti-aliased", 12, 5, true},
    };
    constexpr int kSide = 40, kLayer = 20;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Picture::canvas* c = Document(kSide, kSide);
        Layer(c, "Top", k.top, k.left, kLayer, kLayer, [](int, int) { return 0; });
        Settings(0, 0, k.antialias, true);
        // (8, 3) of the layer lies on the canvas in every case.
        ASSERT_EQ(Masks::wand_select_at(8, 3, 0), Masks::wand_outcome::selected);
        const MaskBytes m = Selection(c);
        auto on = [&](int x, int y) {
            return x >= 0 && y >= 0 && x < kSide && y < kSide && x >= k.left && x < k.left + kLayer &&
                   y >= k.top && y < k.top + kLayer;
        };
        int selected = 0;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                int expected = on(x, y) ? 0 : 255;
                if (k.antialias && on(x, y)) {
                    int inside = 0;
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx) inside += (dx != 0 || dy != 0) && on(x + dx, y + dy);
                    if (inside < 8) expected = 255 * (9 - inside) / 9;
                }
                selected += m[size_t(y) * kSide + size_t(x)] == 0;
                ASSERT_EQ(m[size_t(y) * kSide + size_t(x)], expected) << x << "," << y;
            }
        EXPECT_GT(selected, 0);
        // Nothing is written past the canvas's right edge, where its store
        // has room to the end of its tiles.
        std::vector<uint32_t> beyond(8);
        for (int y = 0; y < kSide; ++y) {
            ASSERT_TRUE(tile_store::get_row(c->pixel_db.get(), y, kSide, 8, beyond.data()));
            for (uint32_t p : beyond) ASSERT_EQ(p >> 24, 255u) << "row " << y;
        }
    }
}

TEST_F(WandPicture, OutOfMemoryLeavesTheSelectionAndNoOpenUndoEntry) {
    Picture::canvas* c = Document(100, 200);
    Paint(c, [](int, int) -> uint32_t { return 0x808080; });
    ASSERT_TRUE(Selection::make_rect_selection(c, Rect{5, 5, 30, 40}, Selection::kNew, true));
    const MaskBytes before = Selection(c);
    const int undo_before = UndoCount(c);
    Settings(32, 0, true, true);
    // The cubes fit; the search's marks (one byte a pixel) do not.
    Masks::wand_memory_limit() = 16384;
    for (int style : {0, 1, 2}) {
        SCOPED_TRACE(style);
        EXPECT_EQ(Masks::wand_select_at(50, 50, short(style)), Masks::wand_outcome::out_of_memory);
        EXPECT_TRUE(Selection(c) == before);
        EXPECT_EQ(UndoCount(c), undo_before);
        EXPECT_FALSE(OpenEntry(c));
    }
    EXPECT_EQ(alerts.shown.size(), 3u);
    EXPECT_EQ(wand_state().wand_contiguous, 1);
    // With memory back the next selection is one undo step, undone cleanly.
    Masks::wand_memory_limit() = std::numeric_limits<size_t>::max();
    ASSERT_EQ(Masks::wand_select_at(50, 50, 0), Masks::wand_outcome::selected);
    EXPECT_EQ(UndoCount(c), undo_before + 1);
    Picture::undo(false);
    EXPECT_TRUE(Selection(c) == before);
}

TEST_F(WandPicture, MissingCubesAreReportedNeverRead) {
    Picture::canvas* c = Picture();
    const MaskBytes before = Selection(c);
    // A reset that cannot make its cubes leaves them null.
    Masks::destroy_color_cube(wand_state().sample_cube);
    Masks::destroy_color_cube(wand_state().map_cube);
    wand_state().sample_cube = wand_state().map_cube = nullptr;
    Masks::wand_memory_limit() = 1000;
    Masks::reset_wand_internals();
    ASSERT_EQ(wand_state().sample_cube, nullptr);
    ASSERT_EQ(wand_state().map_cube, nullptr);

    Masks::add_to_set(0xE01010);
    EXPECT_FALSE(Masks::c_in_set(0xE01010));
    EXPECT_FALSE(Masks::build_map_cube());
    uint32_t pixel = 0x7F102030u;
    Masks::map_cube_to_mask(&pixel);
    EXPECT_EQ(pixel, 0x7F102030u);
    EXPECT_EQ(Masks::wand_search_and_select(c, c, true), Masks::wand_outcome::out_of_memory);
    EXPECT_EQ(Masks::wand_select_at(8, 8, 0), Masks::wand_outcome::out_of_memory);
    // The tool's gesture: press, drag and release do nothing but tell.
    Zantiq::Orvella::Document::DocEvent event;
    event.picturePoint = {8, 8};
    for (int phase : {1, 2, 3}) Masks::magic_wand_mouse_process(event, 0, true, phase);
    EXPECT_TRUE(Selection(c) == before);
    EXPECT_EQ(UndoCount(c), 0);
    EXPECT_GE(alerts.shown.size(), 3u);

    // Playback makes the missing cubes once memory is there again.
    Masks::wand_memory_limit() = std::numeric_limits<size_t>::max();
    Settings(32, 0, false, true);
    EXPECT_TRUE(PlayText("magic_wand_down h 8 v 8\n", "wand"));
    EXPECT_NE(wand_state().map_cube, nullptr);
    EXPECT_EQ(Selected(Selection(c), Rect{0, 0, 64, 64}), 256);
}

TEST_F(WandPicture, TheGestureSamplesWhileDraggingAndCommandShiftIsContiguousOnce) {
    Picture::canvas* c = Picture();
    Settings(0, 0, false, false);
    namespace Doc = Zantiq::Orvella::Document;
    Doc::DocEvent event;
    event.picturePoint = {8, 8};
    event.windowPoint = {8, 8};
    // Command and shift: contiguous for this search although the setting is off.
    Masks::magic_wand_mouse_process(event, 0, true, 1);
    event.modifiers = Doc::kModCommand | Doc::kModShift;
    std::string text;
    {
        orvella_test::RecordingChannel recording;
        Masks::magic_wand_mouse_process(event, 0, true, 3);
        text = recording.text();
    }
    EXPECT_EQ(text, "magic_wand_options tolerance 0 feather 0 antialias 0 sel_style 0\nmagic_wand_down h 8 v 8\n");
    EXPECT_EQ(Selected(Selection(c), Rect{0, 0, 64, 64}), 256);
    EXPECT_EQ(wand_state().wand_contiguous, 0);

    // Without them the search is global; dragging onto the blue adds it.
    event.modifiers = 0;
    Masks::magic_wand_mouse_process(event, 0, true, 1);
    Masks::magic_wand_mouse_process(event, 0, true, 3);
    EXPECT_EQ(Selected(Selection(c), Rect{0, 0, 64, 64}), 656);
    Masks::magic_wand_mouse_process(event, 0, true, 1);
    event.picturePoint = {30, 30};
    event.windowPoint = {30, 30};
    Masks::magic_wand_mouse_process(event, 0, true, 2);
    Masks::magic_wand_mouse_process(event, 0, true, 3);
    EXPECT_EQ(Selected(Selection(c), Rect{0, 0, 64, 64}), 64 * 64);
}

TEST_F(WandPicture, ScriptLinesReadWriteAndRefuseDamagedTokens) {
    Picture::canvas* c = Picture(); // playback needs a document
    struct Case {
        const char* line;
        const char* written;
        uint32_t length;
    };
    const Case cases[] = {
        {"magic_wand_options tolerance 32 feather 0 antialias 3 sel_style 1\n", nullptr, 20},
        {"magic_wand_options tolerance 300 feather 12 antialias 9 sel_style 5\n",
         "magic_wand_options tolerance 255 feather 12 antialias 3 sel_style 2\n", 20},
        {"magic_wand_down h 5 v 7\n", nullptr, 16},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.line);
        const std::vector<unsigned char> bytes = TextSession(k.line);
        EXPECT_EQ(orvella_test::session_to_text(bytes), k.written ? k.written : k.line);
        EXPECT_EQ(FirstTokenLength(bytes), k.length);
    }
    // Played: tolerance 32, feather 0, anti-aliasing and contiguous on, add.
    ASSERT_TRUE(
        PlayText("magic_wand_options tolerance 32 feather 0 antialias 3 sel_style 1\n", "wand"));
    EXPECT_EQ(wand_state().wand_tolerance, 32 * kOne);
    EXPECT_EQ(wand_state().wand_antialias, 1);
    EXPECT_EQ(wand_state().wand_contiguous, 1);
    EXPECT_EQ(wand_state().wand_sel_style, 1);
    ASSERT_TRUE(
        PlayText("magic_wand_options tolerance 10 feather 3 antialias 2 sel_style 0\n", "wand"));
    EXPECT_EQ(wand_state().wand_antialias, 0);
    EXPECT_EQ(wand_state().wand_contiguous, 1);
    EXPECT_EQ(wand_state().hue_decay, 252);

    // Binary tokens with values out of range or the wrong length play as
    // failures and change nothing.
    const Masks::magic_wand_state kept = wand_state();
    struct Damage {
        int32_t tolerance, feather;
        int16_t flags, style;
        uint32_t length;
    };
    const Damage damaged[] = {
        {256 * kOne, 0, 0, 0, 20}, {-1, 0, 0, 0, 20}, {0, 255 * kOne + 1, 0, 0, 20},
        {0, 0, 4, 0, 20},          {0, 0, -1, 0, 20}, {0, 0, 0, 3, 20},
        {0, 0, 0, -2, 20},         {0, 0, 0, 0, 18},  {0, 0, 0, 0, 24},
    };
    for (const Damage& d : damaged) {
        std::vector<unsigned char> bytes(20);
        WandPut16(bytes, 0, 268);
        WandPut16(bytes, 2, 0);
        WandPut32(bytes, 4, int32_t(d.length));
        WandPut32(bytes, 8, d.tolerance);
        WandPut32(bytes, 12, d.feather);
        WandPut16(bytes, 16, d.flags);
        WandPut16(bytes, 18, d.style);
        session_channel* channel = session_init(1, bytes.data(), bytes.size());
        token_header read{};
        if (session_get_header(channel, &read) == 0)
            EXPECT_FALSE(Masks::proc_magic_wand_options(kRequestReplay, channel, &read, nullptr, false))
                << d.tolerance << " " << d.feather << " " << d.flags << " " << d.style << " " << d.length;
        session_dispose(channel);
        EXPECT_EQ(wand_state().wand_tolerance, kept.wand_tolerance);
        EXPECT_EQ(wand_state().wand_feather, kept.wand_feather);
        EXPECT_EQ(wand_state().wand_sel_style, kept.wand_sel_style);
    }
    // The same bytes with sound values do play.
    {
        std::vector<unsigned char> bytes(20);
        WandPut16(bytes, 0, 268);
        WandPut32(bytes, 4, 20);
        WandPut32(bytes, 8, 40 * kOne);
        WandPut16(bytes, 16, 1);
        WandPut16(bytes, 18, 2);
        EXPECT_TRUE(ReplayFirstToken(bytes, Masks::proc_magic_wand_options));
        EXPECT_EQ(wand_state().wand_tolerance, 40 * kOne);
        EXPECT_EQ(wand_state().wand_sel_style, 2);
    }

    // A point beyond the picture fails and leaves the selection.
    const MaskBytes before = Selection(c);
    const std::vector<unsigned char> far = TextSession("magic_wand_down h 5000 v 5000\n");
    EXPECT_FALSE(ReplayFirstToken(far, Masks::proc_magic_wand_down));
    EXPECT_TRUE(Selection(c) == before);
    EXPECT_EQ(UndoCount(c), 0);

    // Lines missing a keyword, with one too many or out of order are refused.
    for (const char* bad : {"magic_wand_options tolerance 32 feather 0 antialias 3\n",
                            "magic_wand_options tolerance 32 feather 0 sel_style 1 antialias 3\n",
                            "magic_wand_down h 5\n", "magic_wand_down h 5 v 7 x\n", "magic_wand_down v 2 h 1\n"}) {
        SCOPED_TRACE(bad);
        bool ok = true;
        (void)orvella_test::session_from_text(bad, &ok);
        EXPECT_FALSE(ok);
    }

}

TEST_F(WandPicture, ARecordedSelectionPlaysBackBitForBit) {
    Picture::canvas* c = Picture();
    Settings(20, 6, false, false);
    std::string text;
    {
        orvella_test::RecordingChannel recording;
        Zantiq::Orvella::Document::DocEvent event;
        event.picturePoint = {10, 10};
        Masks::magic_wand_mouse_process(event, 1, true, 1);
        Masks::magic_wand_mouse_process(event, 1, true, 3);
        text = recording.text();
    }
    EXPECT_EQ(text, "magic_wand_options tolerance 20 feather 6 antialias 0 sel_style 1\nmagic_wand_down h 10 v 10\n");
    const MaskBytes made = Selection(c);
    EXPECT_EQ(Selected(made, Rect{30, 40, 50, 60}), 400);
    SetMask(c, Rect{0, 0, 64, 64}, 255);
    FreshWand();
    ASSERT_TRUE(PlayText(text, "wand"));
    EXPECT_TRUE(Selection(c) == made);
}

TEST_F(WandPicture, PropertyBarFunctionsAndResetMagicWand) {
    Picture::canvas* c = Picture();
    using Zantiq::Orvella::Commands::PaletteCall;
    const CMDParams params(0, 0, std::string(), std::string(), std::string());
    auto run = [&](short number, const PaletteCall& call) {
        const Zantiq::Orvella::Commands::PaletteAction* action =
            Zantiq::Orvella::Commands::PaletteActions::instance().find(number);
        ASSERT_NE(action, nullptr) << number;
        (*action)(call);
    };
    PaletteCall call{params, nullptr, 0, 0, false, {}};
    call.fixed = 40 * kOne;
    run(477, call);
    call.fixed = 100 * kOne;
    run(479, call);
    call.on = false;
    run(587, call);
    run(588, call);
    EXPECT_EQ(wand_state().wand_feather, 40 * kOne);
    EXPECT_EQ(wand_state().wand_tolerance, 100 * kOne);
    EXPECT_EQ(wand_state().hue_bleed, 25);
    EXPECT_EQ(wand_state().wand_antialias, 0);
    EXPECT_EQ(wand_state().wand_contiguous, 0);

    ASSERT_EQ(Masks::wand_select_at(8, 8, 0), Masks::wand_outcome::selected);
    ASSERT_TRUE(Selection::is_selection(c));
    run(688, call);
    EXPECT_EQ(wand_state().wand_tolerance, 32 * kOne);
    EXPECT_EQ(wand_state().wand_feather, 40 * kOne) << "the reset keeps the feather";
    EXPECT_EQ(wand_state().wand_antialias, 1);
    EXPECT_EQ(wand_state().wand_contiguous, 1);
    EXPECT_FALSE(Selection::is_selection(c));
    EXPECT_EQ(wand_state().map_cube_valid, 0);
    EXPECT_EQ(wand_state().seed_point.h, 0);
}

// The wand tool as the edit area drives it, on the two-square picture.
namespace Doc = Zantiq::Orvella::Document;
namespace Tools = Zantiq::Orvella::Tools;

class CursorLog : public Tools::IToolEnvironment {
public:
    void SetCursor(int number) override { last = number; }
    int last = 0;
};

class LayerDrags : public Tools::ILayerHandles {
public:
    void HandleDrag(const Doc::DocEvent&, Tools::ReplacementMouseEvent phase) override { phases.push_back(phase); }
    std::vector<int> phases;
};

class SelectionMoves : public Tools::IReplacementServices {
public:
    Tools::ReplacementTool FrisketPressOperation(const Doc::DocEvent&, bool, int* cursor) override {
        ++asked;
        if (cursor) *cursor = 77;
        return 7;
    }
    int asked = 0;
};

// A point of the picture (and of the window: without an edit area they
// are the same).
struct XY {
    int h, v;
};

class WandTool : public WandPicture {
protected:
    void SetUp() override {
        WandPicture::SetUp();
        Tools::install_magic_wand_tool();
        Tools::ToolEnvironment::set(&cursors);
        Doc::SetWandSelectionMode(2);
    }
    void TearDown() override {
        Tools::ToolEnvironment::set(nullptr);
        Tools::LayerHandles::set(nullptr);
        Tools::ReplacementServices::set(nullptr);
        Doc::SetWandSelectionMode(2);
        WandPicture::TearDown();
    }
    static Doc::DocEvent At(int h, int v, uint32_t modifiers = 0) {
        Doc::DocEvent e;
        e.picturePoint = {h, v};
        e.windowPoint = {h, v};
        e.modifiers = modifiers;
        return e;
    }
    // A press, moves through `path` and the release at its last point, as
    // the tool selector hands them on (a replacement the tool asks for
    // takes the press instead).
    Tools::ReplacementTool Press(Tools::CMagicWandTool& tool, std::vector<XY> path, uint32_t modifiers = 0) {
        const Doc::DocEvent down = At(path.front().h, path.front().v, modifiers);
        const Tools::ReplacementTool code = tool.CheckToolReplacement(down);
        if (code != 0) return code;
        tool.OnMouseDown(down);
        for (const XY& p : path) tool.OnMouseMove(At(p.h, p.v, modifiers));
        tool.OnMouseUp(At(path.back().h, path.back().v, modifiers));
        tool.busy = false;
        return 0;
    }
    static constexpr Rect kAll{0, 0, 64, 64};
    CursorLog cursors;
};

TEST_F(WandTool, ModifiersAndTheSelectionModeChooseTheAction) {
    constexpr uint32_t cmd = Doc::kModCommand, shift = Doc::kModShift, opt = Doc::kModOption, ctl = 0x1000;
    struct Case {
        uint32_t modifiers;
        short mode;
        int16_t action, style;
        int cursor;
    } const cases[] = {
        {0, 2, Tools::kWandNew, 0, Tools::kWandCursor},
        {0, 1, Tools::kWandAdd, 0, Tools::kWandAddCursor},
        {0, 0, Tools::kWandSubtract, 0, Tools::kWandSubtractCursor},
        {shift, 2, Tools::kWandAdd, 1, Tools::kWandAddCursor},
        {shift, 0, Tools::kWandAdd, 1, Tools::kWandAddCursor}, // shift wins over subtract mode
        {opt, 1, Tools::kWandSubtract, 2, Tools::kWandSubtractCursor},
        // The layer adjuster's own cursors: move, and move a copy.
        {cmd, 2, Tools::kWandLayerAdjust, 0, 224},
        {cmd | opt, 0, Tools::kWandLayerAdjust, 0, 402},
        {cmd | shift, 1, Tools::kWandAdd, 0, Tools::kWandAddCursor}, // not the layer adjuster: the mode
        {shift | opt, 2, Tools::kWandLimitDrag, 0, Tools::kWandCursor},
        {ctl, 0, Tools::kWandSubtract, 0, Tools::kWandSubtractCursor},
        {0, 7, Tools::kWandNew, 0, Tools::kWandCursor}, // a mode outside the table acts as new
    };
    Picture();
    Tools::CMagicWandTool tool;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "modifiers " << c.modifiers << " mode " << c.mode);
        Doc::SetWandSelectionMode(c.mode);
        EXPECT_EQ(tool.GetShortcutAction(At(8, 8, c.modifiers)), c.action);
        EXPECT_EQ(tool.selectionStyle, c.style);
        cursors.last = 0;
        tool.OnTrackCursor(At(30, 30, c.modifiers));
        EXPECT_EQ(cursors.last, c.cursor);
    }
}

TEST_F(WandTool, ClicksSelectAddAndSubtractEachInOneUndoStep) {
    Picture::canvas* c = Picture();
    Settings(32, 0, false, true);
    ASSERT_TRUE(Tools::set_tool(Tools::kMagicWandToolNumber));
    auto* tool = dynamic_cast<Tools::CMagicWandTool*>(Tools::g_Tool().GetCurrentTool());
    ASSERT_NE(tool, nullptr) << "the wand is the tool of its number";
    const int undo = UndoCount(c);

    Press(*tool, {{8, 8}});
    EXPECT_EQ(Selected(Selection(c), kAll), 256);
    Press(*tool, {{45, 35}}, Doc::kModShift);
    EXPECT_EQ(Selected(Selection(c), kAll), 656);
    Press(*tool, {{8, 8}}, Doc::kModOption);
    EXPECT_EQ(Selected(Selection(c), kAll), 400);
    EXPECT_EQ(Selected(Selection(c), Rect{30, 40, 50, 60}), 400);
    EXPECT_EQ(UndoCount(c), undo + 3);
    EXPECT_FALSE(tool->wandClick);

    // A drag from the red onto the blue samples both: a new selection of all.
    Press(*tool, {{8, 8}, {9, 9}, {30, 30}});
    EXPECT_EQ(Selected(Selection(c), kAll), 64 * 64);
    EXPECT_TRUE(Tools::set_tool(Tools::kBrushToolNumber));
}

TEST_F(WandTool, AClickBesideThePictureChangesAndRecordsNothing) {
    Picture::canvas* c = Picture();
    Settings(32, 0, false, true);
    Tools::CMagicWandTool tool;
    Press(tool, {{8, 8}});
    const MaskBytes before = Selection(c);
    const int undo = UndoCount(c);
    for (XY beside : {XY{-3, 10}, XY{70, 10}, XY{10, -1}, XY{10, 64}}) {
        SCOPED_TRACE(testing::Message() << beside.h << ", " << beside.v);
        orvella_test::RecordingChannel recording;
        Press(tool, {beside});
        EXPECT_EQ(recording.text(), "");
        EXPECT_TRUE(Selection(c) == before);
        EXPECT_EQ(UndoCount(c), undo);
    }
}

TEST_F(WandTool, AShiftOptionDragLimitsTheSearchUntilASmallDragRemovesIt) {
    Picture::canvas* c = Picture();
    Settings(32, 0, false, false); // global: both squares without a limit
    Tools::CMagicWandTool tool;
    // A limit drag before any click keeps its limit and selects nothing.
    Press(tool, {{0, 0}, {50, 40}}, Doc::kModShift | Doc::kModOption);
    EXPECT_TRUE(wand_state().wand_rt_limited);
    EXPECT_FALSE(Selection::is_selection(c));
    Press(tool, {{8, 8}});
    EXPECT_EQ(Selected(Selection(c), kAll), 256 + 100) << "the right square's corner inside the limit";

    struct Case {
        const char* what;
        XY from, to;
        bool limited;
        int selected;
    } const cases[] = {
        {"down and right", {0, 0}, {50, 40}, true, 356},
        {"up and left: the same rectangle", {50, 40}, {0, 0}, true, 356},
        {"16 x 3 is a limit, though thin", {0, 8}, {16, 11}, true, 12 * 3},
        {"15 x 15 removes it", {20, 20}, {35, 35}, false, 656},
        {"a click without moving removes it", {30, 30}, {30, 30}, false, 656},
        {"past the picture's corner: clamped", {30, 20}, {90, 90}, true, 400},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // The undo list keeps only its last few entries: it starts empty.
        while (!emptyqueue(&c->undo_queue))
            dispose_undo_stack_entry(Picture::base_undo_stack_entry::FromLink(c->undo_queue.next));
        Press(tool, {k.from, k.to}, Doc::kModShift | Doc::kModOption);
        EXPECT_EQ(wand_state().wand_rt_limited, k.limited);
        EXPECT_EQ(Selected(Selection(c), kAll), k.selected);
        EXPECT_EQ(UndoCount(c), 1) << "the selection again, as a step of its own";
        EXPECT_FALSE(OpenEntry(c));
        EXPECT_LE(wand_state().wand_rt_limit.right, 64);
        EXPECT_LE(wand_state().wand_rt_limit.bottom, 64);
        EXPECT_EQ(wand_state().wand_rt_limit_onscreen, 0);
        EXPECT_EQ(tool.limitRect.right, 0);
    }
}

TEST_F(WandTool, CommandMovesLayersAndAPressInsideTheSelectionMovesIt) {
    Picture::canvas* c = Picture();
    Settings(32, 0, false, true);
    LayerDrags layers;
    SelectionMoves moves;
    Tools::LayerHandles::set(&layers);
    Tools::ReplacementServices::set(&moves);
    Tools::CMagicWandTool tool;

    // Without a selection a plain press selects; the move is not asked.
    EXPECT_EQ(Press(tool, {{8, 8}}), 0);
    EXPECT_EQ(moves.asked, 0);
    const MaskBytes selected = Selection(c);
    const int undo = UndoCount(c);

    // Command: the selected layers move; the selection and the limit stay.
    wand_state().wand_rt_limited = true;
    wand_state().wand_rt_limit = Rect{1, 2, 30, 40};
    Press(tool, {{30, 30}, {35, 30}}, Doc::kModCommand);
    EXPECT_EQ(layers.phases, (std::vector<int>{0, 1, 1, 2}));
    EXPECT_TRUE(Selection(c) == selected);
    EXPECT_TRUE(wand_state().wand_rt_limited);
    EXPECT_EQ(wand_state().wand_rt_limit.right, 40);
    EXPECT_EQ(UndoCount(c), undo);
    wand_state().wand_rt_limited = false;

    // New-selection mode, inside the selection: the move replaces the wand.
    EXPECT_EQ(Press(tool, {{10, 10}}), 7);
    EXPECT_EQ(cursors.last, 77);
    // Outside it, with shift, or in add mode: the wand.
    EXPECT_EQ(Press(tool, {{30, 30}}), 0);
    EXPECT_EQ(Press(tool, {{10, 10}}, Doc::kModShift), 0);
    Doc::SetWandSelectionMode(1);
    EXPECT_EQ(Press(tool, {{10, 10}}), 0);
    EXPECT_EQ(moves.asked, 1);
}

TEST_F(WandTool, OnlyPicturesWithPixelsAreSampled) {
    Picture::canvas* c = Picture();
    Settings(32, 0, false, true);
    EXPECT_EQ(Masks::get_picture(nullptr), c) << "the main canvas, without a layer";
    Picture::layer* l = Layer(c, "Top", 10, 12, 20, 20, [](int, int) { return 255; });
    struct Case {
        int16_t kind;
        bool sampled;
    } const cases[] = {
        {Picture::kCruiserImage, true}, {Picture::kCruiserWaterColor, true}, {Picture::kCruiserLiquidInk, true},
        {Picture::kCruiserShape, false}, {Picture::kCruiserText, false},   {Picture::kCruiserPlugin, false},
    };
    Tools::CMagicWandTool tool;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.kind);
        l->kind = k.kind;
        EXPECT_EQ(Masks::get_picture(c), k.sampled ? static_cast<Picture::picture*>(l) : nullptr);
        const int undo = UndoCount(c);
        Press(tool, {{15, 15}});
        EXPECT_EQ(UndoCount(c), undo + (k.sampled ? 1 : 0));
    }
    l->kind = Picture::kCruiserImage;
}

} // namespace
