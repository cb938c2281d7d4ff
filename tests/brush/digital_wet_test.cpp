// Digital watercolour wet paint on real pictures over the tile store: the
// planes and the wet rectangle, the span helpers, the settled marks,
// compositing and drying (undone through the picture's undo), and the
// diffusion with its undo.
#include <gtest/gtest.h>

#include <vector>

#include "brush/engine/color_converter.h"
#include "brush/engine/dab_output.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/engine_host.h"
#include "brush/engine/engine_state.h"
#include "brush/media/digital_wet.h"
#include "picture/media_neighbour.h"
#include "picture/picture_create.h"
#include "picture/undo_fixture.h"
#include "support/current_brush.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Brush = Zantiq::Orvella::Brush;
namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace {

// The picture model asks the media state to copy and free wet states (undo
// entries keep a copy of the picture's).
class WetMedia : public Picture::IMediaState {
public:
    // Deletes the state itself; a null pointer is harmless here, since delete ignores it.
    void delete_digital_wet(Brush::DigitalWet* w) override { delete w; }
    // A picture without wet paint hands in null and gets null back. Otherwise the caller receives
    // a new heap object, which has to come back through delete_digital_wet.
    Brush::DigitalWet* copy_digital_wet(Brush::DigitalWet* w) override { return w ? new Brush::DigitalWet(*w) : nullptr; }
};

// Lives outside the fixture, so its value would carry over from one test to the next; SetUp sets
// it to zero.
int g_dry_records = 0;
void count_dry() { ++g_dry_records; }

// Dryings are counted.
class DryCounter : public Brush::IEngineWetHost {
public:
    void rec_dry() override { count_dry(); }
};

// Each test starts with a known brush, known hosts and loaded colour tables. The brush record, the
// wet stroke service, the hosts and the fringe are process-wide, so whatever a test changes there
// has to be put back in TearDown or it reaches the next test.
class DigitalWetTest : public UndoTest {
protected:
    void SetUp() override {
        UndoTest::SetUp();
        // Registered before any test makes a picture, because the pictures and their undo entries
        // copy and free wet states through it.
        Registered<Picture::IMediaState>::set(&media);
        saved_def = active_brush().bdef;
        // Reading the installed service is done by swapping: set returns the previous pointer, and
        // the next line puts it straight back. Only the saved pointer is wanted here.
        saved_wet = Brush::WetStrokes::set(nullptr);
        Brush::WetStrokes::set(saved_wet);
        // Static, so the host outlives the fixture object while its address is installed.
        static DryCounter dry_counter;
        Brush::EngineWetHost::set(&dry_counter);
        g_dry_records = 0;
        // With this pen type the DigitalWet constructor makes wet_db, which WetDocument relies on.
        // The tests that need marker_db switch to 44 or 45 themselves.
        active_brush().bdef.pen_type = 41;
        // One diffusion pass by default, so stroke-end tests can expect a rectangle grown by
        // exactly two pixels on each side.
        active_brush().bdef.post_diffuse = 1.0f;
        // Has to run before the table pointers are copied below. Should the table still be null,
        // the assertion ends SetUp and the test body is not run, so Glaze never indexes a null
        // table.
        Brush::ColorConverter::Initialize();
        ASSERT_NE(Brush::ColorConverter::m_atab, nullptr);
        A = Brush::ColorConverter::m_atab;
        D = Brush::ColorConverter::m_dtab;
    }
    void TearDown() override {
        // Tests install hosts that are local variables and are already gone by now; the pointers
        // to them must be dropped before anything else runs.
        Brush::clear_engine_hosts();
        active_brush().bdef = saved_def;
        Brush::WetStrokes::set(saved_wet);
        // The diffusion host is registered apart from the engine hosts and is also often a test's
        // local object, so it is cleared by its own call.
        Zantiq::Orvella::Brush::wet_paint::WetDiffusionHost::set(nullptr);
        // 65536 is 1.0 in 16.16 fixed point. The marker test raises the fringe to four times that.
        Brush::global_wet_fringe = 65536;
        UndoTest::TearDown(); // the pictures free their wet states through `media`
        // Must follow the base TearDown, which still needs `media`, and must come before the
        // fixture is destroyed, since `media` is one of its members.
        Registered<Picture::IMediaState>::set(nullptr);
    }

    // A document with a wet state and its wet plane.
    Picture::canvas* WetDocument(int height, int width, unsigned int fill = 0x00FFFFFFu) {
        // The size is given as height first, then width, matching the row-then-column order of Get
        // and Put.
        Picture::canvas* c = Document(height, width, fill);
        // The constructor makes the wet plane as a side effect, which the next line checks. The
        // picture holds the new state from here on.
        c->digital_wet = new Brush::DigitalWet(c, Zantiq::Orvella::Brush::wet_paint::kUndoCode, false, active_brush().bdef.pen_type);
        EXPECT_TRUE(c->wet_db.valid());
        return c;
    }

    // Reads a single word as a run of length one. The arguments are row, then column.
    static uint32_t Get(Picture::picture_database& db, int y, int x) {
        uint32_t v = 0;
        EXPECT_TRUE(tile_store::get_row(db.get(), y, x, 1, &v));
        return v;
    }
    static void Put(Picture::picture_database& db, int y, int x, uint32_t v) {
        // A fatal failure returns only from this helper, not from the test that called it, so the
        // test goes on with the word unwritten.
        ASSERT_TRUE(tile_store::put_row(db.get(), y, x, 1, &v));
    }
    // Copies a whole plane in row order, so the word at (y, x) sits at y * width + x. The size
    // comes from the picture and the data from the given plane, so it serves any plane of that
    // picture.
    static std::vector<uint32_t> Plane(Picture::picture* p, Picture::picture_database& db) {
        std::vector<uint32_t> all(size_t(p->width) * size_t(p->height));
        for (int y = 0; y < p->height; ++y)
            EXPECT_TRUE(tile_store::get_row(db.get(), y, 0, p->width, all.data() + size_t(y) * p->width));
        return all;
    }
    // The colour seen when paint of `wet` lies on a pixel of `under` (plain glaze).
    uint8_t Glaze(int under, int wet) const { return D[A[under] + A[wet]]; }

    WetMedia media;
    // The whole record is kept by value, so a test may change any brush field without restoring
    // it.
    Brush::brush_def_record saved_def;
    Brush::IWetStrokes* saved_wet = nullptr;
    const int16_t* A = nullptr;
    const uint8_t* D = nullptr;
};

// Follows one picture from empty to painted to empty again. The wet rectangle is inclusive: a
// single pixel at (7, 9) gives top and bottom 7, left and right 9, unlike the half-open rectangles
// passed to the diffusion.
TEST_F(DigitalWetTest, WetRectangleScanAndConstructionByMethod) {
    Picture::canvas* c = WetDocument(300, 300);
    Brush::DigitalWet* w = c->digital_wet;
    EXPECT_TRUE(w->AllDry());
    EXPECT_EQ(w->undo_code, 153);
    Put(c->wet_db, 7, 9, 0x00102030u);
    w->SetWetRect(c);
    EXPECT_FALSE(w->AllDry());
    // Taken once and read again after later scans, so this also relies on SetWetRect updating the
    // same rectangle in place.
    const Rect* r = w->GetWetRect();
    EXPECT_EQ(r->top, 7);
    EXPECT_EQ(r->left, 9);
    EXPECT_EQ(r->bottom, 7);
    EXPECT_EQ(r->right, 9);
    // Paint in a second tile widens the rectangle to its last row and column.
    Put(c->wet_db, 250, 260, 0x00102030u);
    w->SetWetRect(c);
    EXPECT_EQ(r->bottom, 250);
    EXPECT_EQ(r->right, 260);

    // A marker method with a live marker plane neither re-makes nor scans;
    // forced wet, the wet plane is scanned.
    active_brush().bdef.pen_type = 44;
    ASSERT_EQ(w->CreateWetDB(c, false, active_brush().bdef.pen_type), 0);
    ASSERT_TRUE(c->marker_db.valid());
    // Tiles are 240 pixels wide, so a picture 300 wide needs two across, and 2 * 240 = 480.
    EXPECT_EQ(tile_store::tiles_across(c->marker_db.get()) * 240, 480);
    EXPECT_EQ(Get(c->wet_db, 7, 9), 0x00102030u); // the wet plane was kept
    // Kept to compare with the plane after another construction: the same address shows that the
    // live marker plane was not replaced.
    RIP::IPictureDatabase* marker = c->marker_db.get();
    Brush::DigitalWet unscanned(c, 153, false, active_brush().bdef.pen_type);
    EXPECT_EQ(c->marker_db.get(), marker);
    EXPECT_TRUE(unscanned.AllDry());
    EXPECT_EQ(unscanned.GetWetRect()->right, 0);
    // The third argument forces the wet state. The scan then finds the paint still lying at (250,
    // 260), although the pen type is a marker's.
    Brush::DigitalWet forced(c, 153, true, active_brush().bdef.pen_type);
    EXPECT_FALSE(forced.AllDry());
    EXPECT_EQ(forced.GetWetRect()->right, 260);

    // Empty again: (0, 0, 0, 0) and dry.
    Put(c->wet_db, 7, 9, 0);
    Put(c->wet_db, 250, 260, 0);
    w->SetWetRect(c);
    EXPECT_TRUE(w->AllDry());
    EXPECT_EQ(r->top + r->left + r->bottom + r->right, 0);
    w->SetWetRect(nullptr); // does nothing
}

// The first argument moves columns and the second rows: left 20 + 5 = 25, top 10 - 3 = 7. A
// rectangle's fields run top, left, bottom, right. No picture is needed for this.
TEST_F(DigitalWetTest, TranslateMovesTheWetRectangle) {
    Brush::DigitalWet w(nullptr, 153, false, active_brush().bdef.pen_type);
    w.wet_bounds = {10, 20, 30, 40};
    w.Translate(5, -3);
    EXPECT_EQ(w.wet_bounds.top, 7);
    EXPECT_EQ(w.wet_bounds.left, 25);
    EXPECT_EQ(w.wet_bounds.bottom, 27);
    EXPECT_EQ(w.wet_bounds.right, 45);
}

TEST_F(DigitalWetTest, SpanHelpersRepeatEdgesAndClipWrites) {
    Picture::canvas* c = WetDocument(3, 2);
    // Each word names its own place: row 1, column 0 holds 0x201. A wrong row or column in a read
    // therefore shows in the value.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 2; ++x) Put(c->wet_db, y, x, uint32_t(0x100 * (y + 1) + x + 1));
    struct Case {
        const char* name;
        int row, column, count;
        std::vector<uint32_t> expected;
    };
    // In the first case the run covers columns -2 to 2 of row -4. The row clamps to 0 and the
    // columns to 0, 0, 0, 1, 1, which gives 0x101 three times and 0x102 twice.
    const Case cases[] = {
        {"row above reads row 0, both sides repeat", -4, -2, 5, {0x101, 0x101, 0x101, 0x102, 0x102}},
        {"row below reads the last row", 9, 0, 2, {0x301, 0x302}},
        {"wholly right of the picture", 1, 4, 2, {0x202, 0x202}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Filled with a value found nowhere in the picture, so a word the helper fails to write
        // shows up as a mismatch.
        std::vector<uint32_t> out(size_t(k.count), 0xDEADu);
        Brush::DigitalWet::xpb_get_wet(c, int16_t(k.row), int16_t(k.column), int16_t(k.count), out.data());
        EXPECT_EQ(out, k.expected);
    }
    // Writes keep to the picture: only columns 0 and 1 of row 1 change.
    const uint32_t span[5] = {1, 2, 3, 4, 5};
    // A run wholly outside has nothing to write, and that succeeds.
    EXPECT_TRUE(Brush::DigitalWet::xpb_put(c, 1, -2, 5, span));
    // The run starts at column -2, so its first two words fall outside; column 0 takes span[2] = 3
    // and column 1 takes span[3] = 4. The source has to advance along with the clipped start.
    EXPECT_EQ(Get(c->wet_db, 1, 0), 3u);
    EXPECT_EQ(Get(c->wet_db, 1, 1), 4u);
    // The four runs lie above, below, right and left of the picture. The last covers columns -2
    // and -1, ending just before the first real column.
    EXPECT_TRUE(Brush::DigitalWet::xpb_put(c, -1, 0, 2, span));
    EXPECT_TRUE(Brush::DigitalWet::xpb_put(c, 3, 0, 2, span));
    EXPECT_TRUE(Brush::DigitalWet::xpb_put(c, 0, 2, 2, span));
    EXPECT_TRUE(Brush::DigitalWet::xpb_put(c, 0, -2, 2, span));
    EXPECT_EQ(Get(c->wet_db, 0, 0), 0x101u);
    EXPECT_EQ(Get(c->wet_db, 2, 1), 0x302u);

    uint32_t words[6] = {0, 5, 0, 0xFFFFFFFFu, 7, 0};
    // Zero words become 0xFFFFFFFF and other words stay as they are. A count of zero must not
    // touch the buffer at all, which the single word below checks.
    Brush::DigitalWet::normalize_outside_data(words, 6);
    EXPECT_EQ(words[0], 0xFFFFFFFFu);
    EXPECT_EQ(words[1], 5u);
    EXPECT_EQ(words[5], 0xFFFFFFFFu);
    uint32_t untouched = 0;
    Brush::DigitalWet::normalize_outside_data(&untouched, 0);
    EXPECT_EQ(untouched, 0u);
}

// The marks are changed by whole tiles, not by the rectangle given. MarkWetMask takes the settled
// mark off and RestoreWetMask puts it on each word that holds paint; a zero word means no paint
// and must stay zero in both.
TEST_F(DigitalWetTest, SettledMarksCoverTouchedTilesAndKeepEmptyWords) {
    Picture::canvas* c = WetDocument(480, 480);
    Put(c->wet_db, 10, 10, 0x00123456u | Zantiq::Orvella::Brush::wet_paint::kSettled);
    Put(c->wet_db, 300, 300, 0x00654321u | Zantiq::Orvella::Brush::wet_paint::kSettled); // tile (1, 1)
    Put(c->wet_db, 10, 300, 0x00111111u);                        // tile (1, 0)
    // The pixel at (300, 300) lies outside this rectangle but in the same tile, so it loses its
    // mark too, while (10, 10) in the first tile keeps its own.
    Rect inner = {250, 250, 260, 260}; // within tile (1, 1)
    Brush::DigitalWet::MarkWetMask(c, &inner);
    EXPECT_EQ(Get(c->wet_db, 300, 300), 0x00654321u);
    EXPECT_EQ(Get(c->wet_db, 10, 10),
              0x00123456u | Zantiq::Orvella::Brush::wet_paint::kSettled); // not touched
    EXPECT_EQ(Get(c->wet_db, 301, 301), 0u);
    Rect all = {0, 0, 480, 480};
    Brush::DigitalWet::RestoreWetMask(c, &all);
    // The pixel at (10, 300) was never marked, so restoring settles all paint in the rectangle and
    // does not merely return marks taken off earlier.
    for (auto [y, x] : {std::pair{10, 10}, {300, 300}, {10, 300}})
        EXPECT_TRUE(Get(c->wet_db, y, x) & Zantiq::Orvella::Brush::wet_paint::kSettled)
            << y << "," << x;
    EXPECT_EQ(Get(c->wet_db, 11, 11), 0u);
    EXPECT_EQ(Get(c->wet_db, 479, 479), 0u);
}

TEST_F(DigitalWetTest, ActivateTransparencyFillsOnlyEmptyWords) {
    Picture::canvas* c = WetDocument(250, 250);
    // The colour bits are all zero, but the word is not. Emptiness is judged on the whole word,
    // which is how black paint stays distinct from no paint.
    Put(c->wet_db, 5, 5, 0x01000000u);
    Brush::DigitalWet::ActivateTransparency(c, c->wet_db);
    EXPECT_EQ(Get(c->wet_db, 5, 5), 0x01000000u);
    EXPECT_EQ(Get(c->wet_db, 0, 0), 0x00FFFFFFu);
    EXPECT_EQ(Get(c->wet_db, 249, 249), 0x00FFFFFFu); // second tile
}

TEST_F(DigitalWetTest, CompositingIsAGlazeOverCanvasAndLayerPixels) {
    const uint32_t paint = 0x00406080u;
    struct Case {
        const char* name;
        bool layer;
        uint32_t pixel, wet;
        float fringe;
        uint32_t expected;
    };
    // Expected colours are built channel by channel with Glaze, from the same tables, so they keep
    // matching if the tables' contents change.
    const uint32_t overWhite = (uint32_t(Glaze(255, 0x40)) << 16) | (uint32_t(Glaze(255, 0x60)) << 8) |
                               Glaze(255, 0x80);
    const uint32_t overGrey = (uint32_t(Glaze(0x80, 0x40)) << 16) | (uint32_t(Glaze(0x80, 0x60)) << 8) |
                              Glaze(0x80, 0x80);
    const Case cases[] = {
        {"no paint leaves the pixel", false, 0x12345678u, 0, 1.0f, 0x12345678u},
        {"over white shows the paint", false, 0x00FFFFFFu, paint, 1.0f, overWhite},
        {"over grey darkens, top byte kept", false, 0x07808080u, paint, 1.0f, 0x07000000u | overGrey},
        {"unmoved paint ignores the fringe", false, 0x00808080u, paint, 4.0f, overGrey},
        {"opaque layer pixel as on the canvas", true, 0x00808080u, paint, 1.0f, overGrey},
        {"clear layer pixel takes the paint's colour and cover", true, 0xFF000000u, paint,
         1.0f, (uint32_t((255 * 0x40 + 127) / 255) << 24) | 0},
        {"white paint on a clear pixel shows nothing", true, 0xFF123456u, 0x00FFFFFFu, 1.0f,
         0xFF123456u},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        uint32_t px = k.pixel;
        const uint32_t wet = k.wet;
        if (k.layer)
            ASSERT_TRUE(Zantiq::Orvella::Brush::wet_paint::applyWetPaintLayer(&px, &wet, 1, k.fringe));
        else
            ASSERT_TRUE(Zantiq::Orvella::Brush::wet_paint::applyWetPaint(&px, &wet, 1, k.fringe));
        // The name's prefix selects the check, so renaming this case would send it to the exact
        // comparison below. Here colour and cover are rounded separately, and only the result seen
        // over white is compared, within one step.
        if (std::string(k.name).rfind("clear layer", 0) == 0) {
            // Seen over white, the pixel shows what the paint shows over white.
            const int t = int(px >> 24);
            // 255 * 64 + 127 = 16447, and divided by 255 that is 64. In a layer pixel the top byte
            // is transparency: 0 is opaque and 255 is clear.
            EXPECT_EQ(t, (255 * 0x40 + 127) / 255);
            for (int s = 0; s < 3; ++s) {
                const int v = int((px >> (8 * s)) & 0xFF);
                // Blends the layer pixel over white: its own value plus the part of the remaining
                // distance to 255 that the transparency lets through. With v = 0 and t = 64 this
                // gives 64.
                const int seen = v + ((255 - v) * t + 127) / 255;
                EXPECT_NEAR(seen, int((overWhite >> (8 * s)) & 0xFF), 1) << s;
            }
        } else {
            EXPECT_EQ(px, k.expected);
        }
    }
    // Moved paint shows darker with the fringe, and plain with none.
    uint32_t plain = 0x00808080u, fringed = 0x00808080u;
    // Only paint carrying this mark responds to the fringe; the same colour without it gave the
    // plain glaze above even at a fringe of 4.
    const uint32_t moved = paint | Zantiq::Orvella::Brush::wet_paint::kDiffused;
    Zantiq::Orvella::Brush::wet_paint::applyWetPaint(&plain, &moved, 1, 0.0f);
    Zantiq::Orvella::Brush::wet_paint::applyWetPaint(&fringed, &moved, 1, 1.0f);
    EXPECT_EQ(plain, overGrey);
    for (int s = 0; s < 3; ++s) EXPECT_LT((fringed >> (8 * s)) & 0xFF, (plain >> (8 * s)) & 0xFF);
    // The display's form with a 16.16 fringe matches.
    uint32_t shown = 0x00808080u;
    // 65536 is the fixed-point form of the 1.0f used for `fringed`, so both forms must give the
    // same word.
    Zantiq::Orvella::Brush::wet_paint::apply_wet_paint_row(false, &shown, &moved, 1, 65536);
    EXPECT_EQ(shown, fringed);
}

// The stroke lies on row 250, columns 100 to 399, so it crosses the tile edge at column 240. Odd
// columns carry the moved mark and even ones do not, which lets one drying show both the fringed
// and the plain result.
TEST_F(DigitalWetTest, DryAllBakesEmptiesAndUndoesExactly) {
    Picture::canvas* c = WetDocument(300, 500, 0x00C0C0C0u);
    Brush::DigitalWet* w = c->digital_wet;
    for (int x = 100; x < 400; ++x)
        Put(c->wet_db, 250, x,
            0x00204080u | (x & 1 ? Zantiq::Orvella::Brush::wet_paint::kDiffused : 0));
    w->SetWetRect(c);
    // Set by hand so that the check after drying shows that DryAll clears it.
    w->diffuse_pending = true;
    const auto pixelsBefore = Rows(c);
    const auto wetBefore = Plane(c, c->wet_db);

    // DryAll opens no undo step of its own here: the caller saves first and closes the step
    // afterwards. Both pixels and wet plane have to be in that step for the undo below to restore
    // them.
    ASSERT_TRUE(save_for_undo(c, nullptr, 12));
    w->DryAll(c, Brush::global_wet_fringe);
    Picture::done_with_undo();
    EXPECT_TRUE(w->AllDry());
    EXPECT_FALSE(w->diffuse_pending);
    EXPECT_EQ(w->GetWetRect()->right, 0);
    EXPECT_EQ(g_dry_records, 1);
    for (uint32_t v : Plane(c, c->wet_db)) ASSERT_EQ(v, 0u);
    // Painted where the paint lay, nowhere else.
    EXPECT_EQ(Get(c->pixel_db, 250, 100) & 0xFFFFFF,
              (uint32_t(Glaze(0xC0, 0x20)) << 16) | (uint32_t(Glaze(0xC0, 0x40)) << 8) | Glaze(0xC0, 0x80));
    EXPECT_LT(Get(c->pixel_db, 250, 101) & 0xFF, Get(c->pixel_db, 250, 100) & 0xFF); // fringe
    EXPECT_EQ(Get(c->pixel_db, 249, 100), 0x00C0C0C0u);
    // Column 400 is the first one past the stroke, and row 249 the one just above it.
    EXPECT_EQ(Get(c->pixel_db, 250, 400), 0x00C0C0C0u);

    Picture::undo(false);
    ASSERT_EQ(Picture::last_undo_result(), 0);
    EXPECT_EQ(Rows(c), pixelsBefore);
    EXPECT_EQ(Plane(c, c->wet_db), wetBefore);

    // A missing plane makes drying do nothing at all.
    Brush::DigitalWet lone(nullptr, 153, false, active_brush().bdef.pen_type);
    // Made wet by hand, as a state built without a picture has no paint. If the flag is still
    // false after DryAll, the call returned before changing even that.
    lone.is_dry = false;
    Picture::layer* bare = Picture::make_picture_scrap(10, 10, 0, false);
    lone.DryAll(bare, 65536);
    EXPECT_FALSE(lone.AllDry());
    EXPECT_EQ(g_dry_records, 1);
    dispose_picture(bare);
}

// Marker paint lives in its own plane and is baked when the stroke ends. The paint is marked as
// moved and the fringe is set to 4.0, so any use of the fringe would darken the result away from
// the plain glaze expected here.
TEST_F(DigitalWetTest, MarkerStrokeEndBakesWithoutFringe) {
    Picture::canvas* c = WetDocument(240, 240, 0x00808080u);
    active_brush().bdef.pen_type = 45;
    Brush::prepare_digital_wet(c, 45); // the stroke's first dab makes the marker plane
    ASSERT_TRUE(c->marker_db.valid());
    Put(c->marker_db, 3, 4, 0x00406080u | Zantiq::Orvella::Brush::wet_paint::kDiffused);
    Brush::global_wet_fringe = 4 * 65536;
    // Installs the service that WetStrokes::get() returns in the next statement; TearDown puts the
    // saved one back.
    install_digital_wet_services(Brush::ActiveBrushOwner::get().engine());
    Brush::WetStrokes::get().dry_marker(c);
    EXPECT_EQ(Get(c->pixel_db, 3, 4),
              (uint32_t(Glaze(0x80, 0x40)) << 16) | (uint32_t(Glaze(0x80, 0x60)) << 8) | Glaze(0x80, 0x80));
    EXPECT_EQ(Get(c->marker_db, 3, 4), 0u);
    // A marker's bake is part of its stroke, so it is not recorded as a drying.
    EXPECT_EQ(g_dry_records, 0);
}

// ---------------------------------------------------------------- diffusion

TEST_F(DigitalWetTest, LoneBlackPixelGivesThreeEighthsNorth) {
    Picture::canvas* c = WetDocument(40, 40);
    Put(c->wet_db, 20, 20, 0x00000000u | 0x01000000u); // black paint, not settled
    Rect r = {20, 20, 21, 21};
    ASSERT_TRUE(c->digital_wet->wet_diffuse(c, c, &r, 1, true));
    // 6 / 16 is three eighths of the full distance between black and white, measured in table A's
    // additive units. The receiver gains this amount and the centre loses the same.
    const int amount = int((uint32_t(A[0] - A[255]) * 6) >> 4);
    const uint32_t gained = D[A[255] + amount], kept = D[A[0] - amount];
    // The multiplication copies the grey value into all three colour channels.
    EXPECT_EQ(Get(c->wet_db, 18, 20), 0x41000000u | gained * 0x010101u);
    EXPECT_EQ(Get(c->wet_db, 20, 20), 0x41000000u | kept * 0x010101u);
    for (auto [y, x] : {std::pair{22, 20}, {20, 22}, {20, 18}, {18, 18}, {19, 20}})
        EXPECT_EQ(Get(c->wet_db, y, x), 0u) << y << "," << x;
    // The rectangle came back grown by two and clipped: here it fits.
    EXPECT_EQ(r.top, 18);
    EXPECT_EQ(r.left, 18);
    EXPECT_EQ(r.bottom, 23);
    EXPECT_EQ(r.right, 23);
    Rect edge = {0, 0, 3, 3};
    ASSERT_TRUE(c->digital_wet->wet_diffuse(c, c, &edge, 3, true));
    // Each pass grows the rectangle by two on every side. Three passes take bottom from 3 to 3 + 3
    // * 2 = 9, while top would become -6 and is clipped to 0.
    EXPECT_EQ(edge.top, 0);
    EXPECT_EQ(edge.bottom, 9);
}

// Each case starts from a new picture and diffuses only the pixel at (10, 10), so a changed plane
// can come only from that centre giving paint.
TEST_F(DigitalWetTest, PaintMovesOnlyFromUnsettledPixelsTowardsLighterOnes) {
    // The centre's grain stands high in the first case, so that the grain
    // adds to the colour's push back from the darker neighbours.
    static bool raised;
    struct RaisedCentre : Zantiq::Orvella::Brush::wet_paint::IWetDiffusionHost {
        void paper_grain(int row, int column, int count, uint8_t* out) override {
            for (int i = 0; i < count; ++i) out[i] = raised && row == 10 && column + i == 10 ? 255 : 0;
        }
    } raised_centre;
    Zantiq::Orvella::Brush::wet_paint::WetDiffusionHost::set(&raised_centre);
    struct Case {
        const char* name;
        uint32_t centre, around;
        bool grain, moves;
    };
    const Case cases[] = {
        {"neighbours darker beyond reach: nothing written", 0x00FFFFFFu, 0x01000000u, true, false},
        {"settled centre gives nothing",
         0x01000000u | Zantiq::Orvella::Brush::wet_paint::kSettled, 0, false, false},
        {"unsettled centre gives", 0x01000000u, 0, false, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        raised = k.grain;
        Picture::canvas* c = WetDocument(20, 20);
        // Only the centre is a source: the others are settled.
        if (k.around != 0)
            for (int y = 6; y <= 14; y += 2)
                for (int x = 6; x <= 14; x += 2)
                    Put(c->wet_db, y, x,
                        k.around | Zantiq::Orvella::Brush::wet_paint::kSettled);
        // Written after the loop, which also covers (10, 10) and would otherwise leave the
        // neighbours' paint in the centre.
        Put(c->wet_db, 10, 10, k.centre);
        const auto before = Plane(c, c->wet_db);
        Rect r = {10, 10, 11, 11};
        ASSERT_TRUE(c->digital_wet->wet_diffuse(c, c, &r, 1, true));
        EXPECT_EQ(Plane(c, c->wet_db) != before, k.moves);
    }
    raised = false;
    // A settled pixel still receives paint.
    Picture::canvas* c = WetDocument(20, 20);
    Put(c->wet_db, 10, 10, 0x01000000u);
    // Two rows above the source, where a lone pixel delivers. The settled mark stops a pixel from
    // giving paint, not from taking it, so this white must come out darker.
    Put(c->wet_db, 8, 10, 0x00FFFFFFu | Zantiq::Orvella::Brush::wet_paint::kSettled);
    Rect r = {10, 10, 11, 11};
    ASSERT_TRUE(c->digital_wet->wet_diffuse(c, c, &r, 1, true));
    EXPECT_EQ(Get(c->wet_db, 8, 10) >> 24, 0x41u);
    EXPECT_LT(Get(c->wet_db, 8, 10) & 0xFF, 0xFFu);
}

// The pull towards (8, 12) is not delivered at that pixel itself but at one of the two beside the
// way there, (8, 11) or (9, 12). Their grain, 40 against 0, decides which, and each case raises
// the other one.
TEST_F(DigitalWetTest, GrainSteersDiagonalDelivery) {
    // Grain high to the north-east (two up, two right) pulls the paint there;
    // the knight-move pixel with the higher grain receives it.
    static int highRow, highColumn;
    struct NorthEastGrain : Zantiq::Orvella::Brush::wet_paint::IWetDiffusionHost {
        void paper_grain(int row, int column, int count, uint8_t* out) override {
            for (int i = 0; i < count; ++i) {
                const int x = column + i;
                out[i] = (row == 8 && x == 12) ? 250 : (row == highRow && x == highColumn) ? 40 : 0;
            }
        }
    } north_east;
    Zantiq::Orvella::Brush::wet_paint::WetDiffusionHost::set(&north_east);
    struct Case {
        int row, column; // the higher-grain knight-move pixel
    };
    for (Case k : {Case{8, 11}, Case{9, 12}}) {
        SCOPED_TRACE(k.row);
        highRow = k.row;
        highColumn = k.column;
        Picture::canvas* c = WetDocument(20, 20);
        Put(c->wet_db, 10, 10, 0x01000000u);
        Rect r = {10, 10, 11, 11};
        ASSERT_TRUE(c->digital_wet->wet_diffuse(c, c, &r, 1, true));
        EXPECT_EQ(Get(c->wet_db, k.row, k.column) >> 24, 0x41u);
        // Without the grain the paint would have gone here, as the lone pixel test shows.
        EXPECT_EQ(Get(c->wet_db, 8, 10), 0u);
    }
}

// A layer's diffusion reads the paper grain at the document's places: the
// grain of the pixel a layer pixel lies over, wherever the layer stands.
TEST_F(DigitalWetTest, ALayersDiffusionReadsTheGrainUnderItsPixels) {
    static int highRow, highColumn;
    struct HighAt : Zantiq::Orvella::Brush::wet_paint::IWetDiffusionHost {
        void paper_grain(int row, int column, int count, uint8_t* out) override {
            for (int i = 0; i < count; ++i) {
                const int x = column + i;
                out[i] = row == highRow && x == highColumn ? 250 : row == highRow && x == highColumn - 1 ? 40 : 0;
            }
        }
    } grain;
    Zantiq::Orvella::Brush::wet_paint::WetDiffusionHost::set(&grain);
    Picture::canvas* c = WetDocument(40, 40);
    const struct {
        int h, v; // the layer's place
    } places[] = {{0, 0}, {0, 7}, {5, 0}, {-3, 4}};
    for (const auto& place : places) {
        SCOPED_TRACE(::testing::Message() << "at " << place.h << ", " << place.v);
        Picture::layer* l = Picture::make_picture_scrap(20, 20, 0, false);
        ASSERT_NE(l, nullptr);
        l->h = short(place.h);
        l->v = short(place.v);
        l->digital_wet = new Brush::DigitalWet(l, Zantiq::Orvella::Brush::wet_paint::kUndoCode, false,
                                               active_brush().bdef.pen_type);
        ASSERT_TRUE(l->wet_db.valid());
        // The grain high two up and two right of the layer's pixel (10, 10)
        // in the document, and less high beside that: the paint goes there.
        highRow = 8 + place.v;
        highColumn = 12 + place.h;
        Put(l->wet_db, 10, 10, 0x01000000u);
        Rect r = {10, 10, 11, 11};
        // The layer is what diffuses, and the canvas is passed along as its document; the
        // rectangle is in the layer's own coordinates.
        ASSERT_TRUE(l->digital_wet->wet_diffuse(l, c, &r, 1, true));
        EXPECT_EQ(Get(l->wet_db, 8, 11) >> 24, 0x41u);
        EXPECT_EQ(Get(l->wet_db, 9, 12), 0u);
        EXPECT_EQ(Get(l->wet_db, 8, 10), 0u);
        delete l->digital_wet;
        // Cleared so that disposing of the layer cannot free the deleted state a second time.
        l->digital_wet = nullptr;
        Picture::dispose_picture(l);
    }
}

// PostDiffuse opens and closes its own undo step, so no save surrounds the call. It takes the
// settled marks off, diffuses, and marks the paint settled again; undo and redo must each restore
// the plane word for word.
TEST_F(DigitalWetTest, DiffuseCommandIsOneUndoStep) {
    Picture::canvas* c = WetDocument(300, 300);
    Brush::DigitalWet* w = c->digital_wet;
    for (int y = 100; y < 200; y += 3)
        for (int x = 100; x < 260; x += 5)
            Put(c->wet_db, y, x,
                (uint32_t(x * 7 + y) & 0xFFFFFF) |
                    Zantiq::Orvella::Brush::wet_paint::kSettled);
    w->diffuse_pending = true;
    const auto before = Plane(c, c->wet_db);
    // The brush's post_diffuse gives the number of passes.
    active_brush().bdef.post_diffuse = 3.0f;
    w->PostDiffuse(active_brush().bdef, c, c);
    const auto after = Plane(c, c->wet_db);
    EXPECT_NE(after, before); // settled paint was unsettled and moved
    EXPECT_FALSE(w->diffuse_pending);
    EXPECT_FALSE(w->AllDry());
    for (uint32_t v : after)
        if (v != 0) {
            ASSERT_TRUE(v & Zantiq::Orvella::Brush::wet_paint::kSettled);
        }
    Picture::undo(false);
    ASSERT_EQ(Picture::last_undo_result(), 0);
    EXPECT_EQ(Plane(c, c->wet_db), before);
    Picture::redo();
    EXPECT_EQ(Plane(c, c->wet_db), after);

    // With no passes only the marks change; the pending flag stays.
    Picture::undo(false);
    active_brush().bdef.post_diffuse = 0.0f;
    // Fetched again because undo entries hold copies of the wet state, so the picture's object may
    // not be the one it had before the undo.
    w = c->digital_wet;
    w->diffuse_pending = true;
    w->PostDiffuse(active_brush().bdef, c, c);
    EXPECT_TRUE(w->diffuse_pending);
    EXPECT_FALSE(w->AllDry());
    const auto unsettled = Plane(c, c->wet_db);
    // The marks come off before the passes, and with no pass run they are not put back. Colours
    // and the other top bits must be untouched.
    for (size_t i = 0; i < before.size(); ++i)
        ASSERT_EQ(unsettled[i], before[i] & ~Zantiq::Orvella::Brush::wet_paint::kSettled);
}

// A plane of 2400 by 2400 takes 10 by 10 tiles. Undo data that shares storage with the live tiles
// must not see the marks change, or the restored plane would differ from `before`.
TEST_F(DigitalWetTest, DiffuseCommandUndoesExactlyWhileTilesLiveInTheSwapFile) {
    TightBudget();
    // More tiles than the pool holds: the undo save aliases stored tiles, and
    // the settled marks are changed in tile memory.
    Picture::canvas* c = WetDocument(2400, 2400);
    std::vector<uint32_t> row(2400);
    for (int y = 0; y < 2400; y += 7) {
        // Leaves five empty pixels in every twenty, shifted from one painted row to the next: row
        // 0 is empty at columns 0 to 4, row 7 at columns 5 to 9. Paint thus has empty pixels to
        // move into.
        for (int x = 0; x < 2400; ++x)
            row[size_t(x)] = (x / 5 + y) % 4 == 0
                                 ? 0
                                 : (uint32_t(x * 131 + y) & 0xFFFFFF) |
                                       Zantiq::Orvella::Brush::wet_paint::kSettled;
        ASSERT_TRUE(tile_store::put_row(c->wet_db.get(), y, 0, 2400, row.data()));
    }
    // Without an open swap file the test would pass without reaching the situation it is meant
    // for.
    ASSERT_TRUE(tile_store::swap_file_open());
    const auto before = Plane(c, c->wet_db);
    active_brush().bdef.post_diffuse = 1.0f;
    c->digital_wet->PostDiffuse(active_brush().bdef, c, c);
    const auto after = Plane(c, c->wet_db);
    // Were nothing to move, the undo comparison below would prove nothing.
    ASSERT_NE(after, before);
    Picture::undo(false);
    ASSERT_EQ(Picture::last_undo_result(), 0);
    EXPECT_TRUE(Plane(c, c->wet_db) == before);
    Picture::redo();
    EXPECT_TRUE(Plane(c, c->wet_db) == after);
}

// The stroke's rectangle {60, 50, 61, 80} grows by two in the single pass to {58, 48, 63, 82}.
// That one rectangle is reported for redraw, and the wet rectangle has to take it in.
TEST_F(DigitalWetTest, StrokeEndDiffusionSettlesAndGrowsTheWetRectangle) {
    Picture::canvas* c = WetDocument(300, 300);
    Brush::DigitalWet* w = c->digital_wet;
    static std::vector<Rect> updates;
    updates.clear();
    struct Updates : Brush::IEngineStrokeHost {
        void output_point_update(const Rect* r, int16_t, bool) override { updates.push_back(*r); }
    } update_host;
    Brush::EngineStrokeHost::set(&update_host);
    // A short stroke of wet paint, laid as the dabs would.
    for (int x = 50; x < 80; ++x) Put(c->wet_db, 60, x, 0x00205080u);
    w->diffuse_pending = true;
    // Set against the facts on purpose, so that AllDry being false afterwards shows that
    // ApplyEffects marks the picture wet.
    w->is_dry = true;
    w->ApplyEffects(active_brush().bdef, c, c, Rect{60, 50, 61, 80}, true, true);
    EXPECT_FALSE(w->diffuse_pending);
    EXPECT_FALSE(w->AllDry());
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0].top, 58);
    EXPECT_EQ(updates[0].right, 82);
    EXPECT_EQ(w->GetWetRect()->top, 58);
    EXPECT_EQ(w->GetWetRect()->left, 48);
    EXPECT_NE(Get(c->wet_db, 58, 60), 0u); // paint spread up
    for (uint32_t v : Plane(c, c->wet_db))
        if (v != 0) {
            ASSERT_TRUE(v & Zantiq::Orvella::Brush::wet_paint::kSettled);
        }
    // A second stroke leaves the settled paint where it is.
    const auto settled = Plane(c, c->wet_db);
    w->ApplyEffects(active_brush().bdef, c, c, Rect{60, 50, 61, 80}, true, true);
    EXPECT_EQ(Plane(c, c->wet_db), settled);
    EXPECT_EQ(w->GetWetRect()->left, 48);
}

// The diffusion redraws what it changed on the canvas: a layer's rectangle
// moves by the layer's origin, the canvas's own stays as it is; the busy
// cursor shows while it runs.
TEST_F(DigitalWetTest, DiffusionRedrawsItsPictureWhereItLiesOnTheCanvas) {
    Picture::canvas* c = WetDocument(120, 160);
    static std::vector<Rect> redraws;
    static int waits = 0;
    redraws.clear();
    waits = 0;
    struct Display : Brush::IEngineDisplayHost {
        void draw_picture(Picture::canvas*, const Rect* r) override { redraws.push_back(*r); }
        void set_wait_cursor() override { ++waits; }
    } display;
    Brush::EngineDisplayHost::set(&display);
    // The layer's undo is the caller's business here: none is opened.
    struct NoUndo : Zantiq::Orvella::Brush::wet_paint::IWetDiffusionHost {
        bool save(Picture::canvas*, Picture::picture*, Rect*, int16_t) override { return false; }
    } no_undo;
    Zantiq::Orvella::Brush::wet_paint::WetDiffusionHost::set(&no_undo);
    Picture::layer* l = Picture::make_picture_scrap(40, 50, 0x00FFFFFFu, false);
    ASSERT_NE(l, nullptr);
    l->h = 30;
    l->v = 20;
    l->digital_wet = new Brush::DigitalWet(l, Zantiq::Orvella::Brush::wet_paint::kUndoCode, false, active_brush().bdef.pen_type);
    ASSERT_TRUE(l->wet_db.valid());
    Put(l->wet_db, 10, 10, 0x00205080u);
    Put(c->wet_db, 10, 10, 0x00205080u);
    // Two passes from the pixel at (10, 10) reach only a small area, yet the rectangles expected
    // below cover the whole picture.
    active_brush().bdef.post_diffuse = 2.0f;
    struct Case {
        const char* name;
        Picture::picture* p;
        Rect shown;
    };
    // The layer is 40 high and 50 wide with its origin at row 20, column 30, so it is redrawn as
    // 20 to 60 and 30 to 80. The canvas has no offset to add.
    for (const Case& k : {Case{"layer", l, Rect{20, 30, 60, 80}}, Case{"canvas", c, Rect{0, 0, 120, 160}}}) {
        SCOPED_TRACE(k.name);
        redraws.clear();
        waits = 0;
        k.p->digital_wet->PostDiffuse(active_brush().bdef, k.p, c);
        ASSERT_EQ(redraws.size(), 1u);
        EXPECT_EQ(redraws[0].top, k.shown.top);
        EXPECT_EQ(redraws[0].left, k.shown.left);
        EXPECT_EQ(redraws[0].bottom, k.shown.bottom);
        EXPECT_EQ(redraws[0].right, k.shown.right);
        // Only a minimum is required, as the cursor may be set more than once during a run.
        EXPECT_GE(waits, 1);
    }
    delete l->digital_wet;
    l->digital_wet = nullptr;
    dispose_picture(l);
}

} // namespace
