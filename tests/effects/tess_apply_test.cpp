// Applying a tessellation: nothing without points; otherwise the canvas's
// tiles are replaced by one per triangle or cell with the tessellation's
// attributes and the colour at each tile's point, the pixels become grout,
// one undo step brings the old tiles back, the recording replays to the same
// tiles, a mosaic that cannot start changes nothing (alert 20), and running
// out of tiles keeps those laid (alert 11). The panel starts afresh.
#include "effects_fixture.h"

#include <string>
#include <vector>

#include "brush/engine/engine_context.h"
#include "effects/esoterica/mosaic_script.h"
#include "effects/esoterica/tess_apply.h"
#include "effects/esoterica/tess_cells.h"
#include "effects/esoterica/tess_panel.h"
#include "imaging/tile_outline.h"
#include "picture/picture_fill.h"
#include "picture/undo.h"
#include "picture/undo_codes.h"
#include "picture/undo_mosaic.h"
#include "resources/alerts.h"
#include "script/playback.h"
#include "support/alert_recorder.h"
#include "support/current_brush.h"
#include "support/session_text.h"
#include "tools/dropper_tool.h"
#include "utility/queues.h"
#include "utility/random.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace effects_test {
namespace {

namespace Tess = Zantiq::Orvella::Effects::Tessellation;
using Zantiq::Orvella::Imaging::TileOutline;

// A tile as this mosaic keeps it: the list link first, as the canvas's list
// needs.
struct TessTestTile {
    Utility::queue link;
    int id;
    uint32_t colour;
    int32_t attributes[8];
    TileOutline outline;
    TileOutline grout;
};
// The canvas's code sees a tile only as an opaque mosaic_tile, so this cast undoes the one made in
// alloc_mosaic_tile and holds only for pointers that came from there.
TessTestTile* TessTileOf(mosaic_tile* t) {
    return reinterpret_cast<TessTestTile*>(t);
}

// Owns its tiles through live, whether or not a canvas list links them. Ids run from 1 in order of
// allocation and are not reused, so an id tells the tests whether a tile is an old one, a new one
// or a rebuilt copy.
class TessRecordingMosaic : public Picture::IMosaicEffect {
public:
    ~TessRecordingMosaic() override {
        for (TessTestTile* t : live)
            delete t;
    }
    bool mosaic_available() override { return true; }
    void tile_bounds(mosaic_tile* t, int32_t* b) override {
        const TileOutline& o = TessTileOf(t)->outline;
        b[0] = o.left;
        b[1] = o.top;
        b[2] = o.right;
        b[3] = o.bottom;
    }
    uint32_t tile_color(mosaic_tile* t) override { return TessTileOf(t)->colour; }
    void rerender_mosaic_rect(Picture::canvas*, int32_t* area, bool full) override {
        renders.push_back({area[0], area[1], area[2], area[3], full ? 1 : 0});
    }
    // The tile leaves live before it is deleted; otherwise the destructor would delete it a second
    // time.
    void free_mosaic_tile(mosaic_tile* t) override {
        TessTestTile* tile = TessTileOf(t);
        std::erase(live, tile);
        delete tile;
    }
    // The limit is held against made, which counts the tiles ever allocated, not those still
    // alive: freeing old tiles gives no room back. A negative limit means no limit, and a null
    // return is how the caller learns that tiles have run out.
    mosaic_tile* alloc_mosaic_tile(Picture::canvas*, uint32_t colour, const int32_t* attributes,
                                   const TileOutline& outline, const TileOutline& grout) override {
        if (tiles_allowed >= 0 && made >= tiles_allowed) return nullptr;
        // Outline and grout are copied into the tile, so a caller may reuse or drop its own. The
        // id takes made after the increment, which makes the first tile 1.
        auto* t = new TessTestTile{{nullptr, nullptr}, ++made, colour, {}, outline, grout};
        std::copy(attributes, attributes + 8, t->attributes);
        live.push_back(t);
        return reinterpret_cast<mosaic_tile*>(t);
    }
    // As the mosaic's own start, which records its line.
    bool init_mosaic(Picture::canvas*) override {
        // Attempts are counted even when they fail, but the line is recorded only on success, so a
        // failed start leaves no trace in the recording.
        ++inits;
        if (init_works) Fx::rec_init_mosaic();
        return init_works;
    }
    void set_respect_edge(Picture::canvas*, bool on) override { edge_calls.push_back(on); }

    bool init_works = true;
    int tiles_allowed = -1;
    int made = 0;
    int inits = 0;
    std::vector<TessTestTile*> live;
    std::vector<std::vector<int32_t>> renders;
    std::vector<bool> edge_calls;
};

// The colour a tile gets from the point it is coloured at.
uint32_t TessColourAt(Tess::TessPoint p) {
    // Packs column and row into separate bytes so that a wrong point shows up as a wrong colour:
    // (40, 30) gives 0x281E5A. The top byte stays zero.
    return (uint32_t(int(p.x)) & 0xFF) << 16 | (uint32_t(int(p.y)) & 0xFF) << 8 | 0x5A;
}

// Gives each test an 80 by 60 canvas, a panel of the same size, and the recording mosaic and alert
// presenter in place of the registered ones. Tests lay old tiles, add sites, call Apply and then
// compare ids, undo steps, pixels and recorded text.
class TessApplyTest : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        previousAlerts = Zantiq::Orvella::Resources::AlertPresenterSlot::set(&alerts);
        Fx::attach_mosaic_scripts();
        Registered<Picture::IMosaicEffect>::set(&mosaic);
        // Shown takes the height first, while init_data takes the width first; both describe a
        // canvas 80 wide and 60 high.
        doc = Shown(60, 80);
        // The grout colour that the pixel test expects once a tessellation is applied.
        doc->paper_color = 0xFF203040u;
        panel.init_data(80, 60);
    }
    void TearDown() override {
        // The lists are emptied while the mosaic that owns their tiles is still registered, and
        // before the base class tears down.
        if (doc) Picture::free_mosaic_lists(&doc->mosaic_tiles, &doc->mosaic_attributes);
        EffectsTest::TearDown();
        Registered<Picture::IMosaicEffect>::set(nullptr);
        Zantiq::Orvella::Resources::AlertPresenterSlot::set(previousAlerts);
        aborted = false;
    }
    std::vector<TessTestTile*> Tiles() const {
        std::vector<TessTestTile*> out;
        // The list is circular with the canvas's own link as its head, so the walk ends on coming
        // back to it. The cast from link to tile relies on link being the first member.
        for (Utility::queue* q = doc->mosaic_tiles.next; q != &doc->mosaic_tiles; q = q->next)
            out.push_back(reinterpret_cast<TessTestTile*>(q));
        return out;
    }
    std::vector<int> Ids() const {
        std::vector<int> ids;
        for (TessTestTile* t : Tiles())
            ids.push_back(t->id);
        return ids;
    }
    // Two tiles on the canvas before the tessellation is applied.
    void LayOldTiles() {
        // A square of side 10 in 16.16 fixed point. The count is 4 although five points are given,
        // because the last repeats the first to close the outline. Bounds are worked out before
        // the loop since each tile takes its own copy.
        TileOutline square;
        square.count = 4;
        square.points = {{0, 0}, {10 << 16, 0}, {10 << 16, 10 << 16}, {0, 10 << 16}, {0, 0}};
        Zantiq::Orvella::Imaging::tile_boundary_bounds(square);
        for (int i = 0; i < 2; ++i) {
            mosaic_tile* t =
                mosaic.alloc_mosaic_tile(doc, 0x111111, Tess::kTessTileAttributes, square, square);
            // Inserting behind the last link appends, so the tiles stand in the list in order of
            // their ids, 1 before 2 on a fresh mosaic.
            insqueue(doc->mosaic_tiles.prev, Picture::mosaic_tile_link(t));
        }
    }
    // Seven distinct sites inside the canvas. The cell kinds are expected to give one tile per
    // site, so changing the number here changes the 7 checked there.
    void AddSites() {
        const Tess::TessPoint sites[] = {{10, 10}, {70, 12}, {40, 30}, {15, 50},
                                         {66, 48}, {30, 20}, {55, 35}};
        for (Tess::TessPoint p : sites)
            ASSERT_TRUE(panel.insert_point(p));
    }
    Tess::TessApplied Apply(std::string* recorded = nullptr,
                            std::vector<unsigned char>* bytes = nullptr) {
        // The channel exists only during this call, so the recording holds what applying wrote and
        // not the set-up before it. The text form is for searching, the raw bytes for playing
        // back.
        orvella_test::RecordingChannel channel;
        Tess::TessApplied applied = Tess::tess_apply(panel, doc, TessColourAt);
        std::vector<unsigned char> made = channel.bytes();
        if (recorded) *recorded = orvella_test::session_to_text(made);
        if (bytes) *bytes = made;
        return applied;
    }

    orvella_test::ShippedStrings strings;
    TessRecordingMosaic mosaic;
    orvella_test::RecordingAlertPresenter alerts;
    Zantiq::Orvella::Resources::IAlertPresenter* previousAlerts = nullptr;
    Tess::TessellationPanel panel;
    Picture::canvas* doc = nullptr;
};

TEST_F(TessApplyTest, WithoutPointsNothingChangesAndNothingIsRecorded) {
    LayOldTiles();
    const int steps = Steps(doc);
    std::string recorded;
    Tess::TessApplied applied = Apply(&recorded);
    EXPECT_FALSE(applied.applied);
    EXPECT_EQ(Ids(), (std::vector<int>{1, 2}));
    EXPECT_EQ(Steps(doc), steps);
    EXPECT_EQ(mosaic.inits, 0);
    EXPECT_EQ(recorded.find("init_mosaic"), std::string::npos) << recorded;
    EXPECT_EQ(recorded.find("lay_tiles"), std::string::npos) << recorded;
}

TEST_F(TessApplyTest, EachKindReplacesTheTilesWithItsShapesAndTheirColours) {
    for (short kind : {Tess::kTessTriangles, Tess::kTessCentroidCells, Tess::kTessVoronoiCells}) {
        SCOPED_TRACE(kind);
        // Clears what the previous kind laid; LayOldTiles appends, so those tiles would otherwise
        // be counted among the old ones.
        Picture::free_mosaic_lists(&doc->mosaic_tiles, &doc->mosaic_attributes);
        LayOldTiles();
        panel.init_data(80, 60);
        AddSites();
        panel.onComboBoxChanged(kind, Tess::kTessTileListName);
        // Ids keep growing from kind to kind. In the first round the two old tiles are 1 and 2, so
        // the new ones start at 3.
        const int first_new = mosaic.made + 1;
        // The shapes the tiles come from, and those kept on this canvas.
        std::vector<Tess::TessShape> shapes = Tess::tess_shapes(*panel.subdivision(), kind);
        std::vector<Tess::TessShape> kept;
        Zantiq::Orvella::Imaging::TileOutlinePool pool;
        // The expected shapes are gathered before Apply, because applying empties the panel.
        // Shapes with an outcome other than kKept give no tile and must not be expected.
        for (const Tess::TessShape& s : shapes) {
            Tess::TessTileGeometry g;
            if (Tess::tess_tile_geometry(pool, s, 2 << 16, 80, 60, g) ==
                Tess::TessTileOutcome::kKept)
                kept.push_back(s);
        }
        ASSERT_FALSE(kept.empty());
        // Triangles have no fixed number here, so only the cell kinds are held to the count of
        // sites.
        if (kind != Tess::kTessTriangles) EXPECT_EQ(kept.size(), 7u) << "one cell per site";
        const int steps = Steps(doc);
        mosaic.renders.clear();

        Tess::TessApplied applied = Apply();
        ASSERT_TRUE(applied.applied);
        EXPECT_FALSE(applied.ran_out);
        EXPECT_EQ(applied.tiles, int(kept.size()));
        std::vector<TessTestTile*> tiles = Tiles();
        ASSERT_EQ(tiles.size(), kept.size());
        for (size_t i = 0; i < tiles.size(); ++i) {
            // Consecutive ids show two things at once: no old tile remains, and tiles are laid in
            // the order of the shapes.
            EXPECT_EQ(tiles[i]->id, first_new + int(i)) << "the old tiles are gone";
            EXPECT_EQ(tiles[i]->colour, TessColourAt(kept[i].colour_point));
            EXPECT_EQ(std::vector<int32_t>(tiles[i]->attributes, tiles[i]->attributes + 8),
                      (std::vector<int32_t>{0xA0000, 0x80000, 0x8000, 0x20000, 0x4000, 0x1000,
                                            0x1000, 0x5000}));
            EXPECT_EQ(tiles[i]->outline.count, int16_t(kept[i].corners.size()));
            // Outlines must run the same way round whichever kind made them.
            EXPECT_EQ(Zantiq::Orvella::Imaging::tile_boundary_direction(tiles[i]->outline), 1);
        }
        EXPECT_EQ(Steps(doc), steps + 1) << "one undo step";
        ASSERT_FALSE(mosaic.renders.empty());
        // The last redraw must cover the whole canvas, in 16.16 fixed point, with the full flag as
        // its fifth number.
        EXPECT_EQ(mosaic.renders.back(), (std::vector<int32_t>{0, 0, 80 << 16, 60 << 16, 1}));
        EXPECT_EQ(mosaic.edge_calls.back(), false);
        EXPECT_EQ(panel.point_count(), 0) << "a new tessellation starts";
        // The random seed is back at its starting value, so the next tessellation begins from the
        // same state.
        EXPECT_EQ(Utility::seed, Tess::kTessRandomSeed);
    }
}

TEST_F(TessApplyTest, ThePixelsBecomeGroutAndUndoBringsAllBack) {
    Write(doc, Noise(80, 60, 4));
    const Image before = Read(doc);
    LayOldTiles();
    AddSites();
    const int steps = Steps(doc);
    ASSERT_TRUE(Apply().applied);
    const Image after = Read(doc);
    // Only the low 24 bits turn into the paper colour; each pixel's top byte must survive
    // unchanged.
    for (size_t i = 0; i < after.size(); ++i) {
        ASSERT_EQ(after[i] & 0x00FFFFFFu, 0x203040u) << i;
        ASSERT_EQ(after[i] >> 24, before[i] >> 24) << i;
    }
    Picture::undo(false);
    EXPECT_EQ(Steps(doc), steps);
    // Ids 1 and 2 can come back only if the original tiles were kept alive for undo, as tiles
    // allocated again would have higher ids.
    EXPECT_EQ(Ids(), (std::vector<int>{1, 2}));
    EXPECT_EQ(Read(doc), before);
}

TEST_F(TessApplyTest, TheRecordingStartsTheMosaicResetsItAndReplaysToTheSameTiles) {
    AddSites();
    panel.onComboBoxChanged(Tess::kTessTriangles, Tess::kTessTileListName);
    std::string recorded;
    std::vector<unsigned char> bytes;
    ASSERT_TRUE(Apply(&recorded, &bytes).applied);
    const size_t init = recorded.find("init_mosaic");
    const size_t reset = recorded.find("reset_mosaic");
    const size_t lay = recorded.find("lay_tiles");
    ASSERT_NE(init, std::string::npos) << recorded;
    ASSERT_NE(reset, std::string::npos) << recorded;
    ASSERT_NE(lay, std::string::npos) << recorded;
    // Replay runs the lines in this order, so the mosaic must be started and reset before tiles
    // are laid.
    EXPECT_LT(init, reset);
    EXPECT_LT(reset, lay);

    // Ids are left out because replaying allocates new tiles with new ids; colour and both
    // outlines are what must match.
    struct Laid {
        uint32_t colour;
        std::vector<Zantiq::Orvella::Imaging::TilePoint> outline, grout;
        bool operator==(const Laid&) const = default;
    };
    // Copies values rather than keeping tile pointers, since the applied tiles are freed before
    // the replay.
    auto laid = [&] {
        std::vector<Laid> out;
        for (TessTestTile* t : Tiles())
            out.push_back({t->colour, t->outline.points, t->grout.points});
        return out;
    };
    const std::vector<Laid> applied = laid();
    ASSERT_FALSE(applied.empty());
    // With the canvas emptied first, a replay that laid nothing could not pass by matching the
    // tiles already there.
    Picture::free_mosaic_lists(&doc->mosaic_tiles, &doc->mosaic_attributes);
    ASSERT_TRUE(playback_session(bytes.data(), bytes.size(), "tessellation", false));
    EXPECT_TRUE(laid() == applied) << "the replayed tiles differ";
}

TEST_F(TessApplyTest, AMosaicThatCannotStartChangesNothingAndSaysSo) {
    Image before = Noise(80, 60, 9);
    Write(doc, before);
    LayOldTiles();
    AddSites();
    mosaic.init_works = false;
    const int steps = Steps(doc);
    std::string recorded;
    Tess::TessApplied applied = Apply(&recorded);
    EXPECT_FALSE(applied.applied);
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0], orvella_test::RecordingAlertPresenter::textOf("1_20"));
    EXPECT_EQ(Ids(), (std::vector<int>{1, 2}));
    EXPECT_EQ(Steps(doc), steps);
    EXPECT_EQ(Read(doc), before);
    // Searching for the bare word covers both init_mosaic and reset_mosaic.
    EXPECT_EQ(recorded.find("mosaic"), std::string::npos) << recorded;
    EXPECT_EQ(panel.point_count(), 0) << "the tessellation is discarded";
}

TEST_F(TessApplyTest, RunningOutOfTilesKeepsThoseLaidRecordedAndUndoable) {
    LayOldTiles();
    AddSites();
    panel.onComboBoxChanged(Tess::kTessTriangles, Tess::kTessTileListName);
    // The two old tiles count against the limit, so three new ones succeed and the fourth request
    // returns null. That gives the ids 3, 4 and 5 below.
    mosaic.tiles_allowed = 2 + 3;
    const int steps = Steps(doc);
    std::string recorded;
    Tess::TessApplied applied = Apply(&recorded);
    EXPECT_TRUE(applied.applied);
    EXPECT_TRUE(applied.ran_out);
    EXPECT_EQ(applied.tiles, 3);
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0], orvella_test::RecordingAlertPresenter::textOf("1_11"));
    EXPECT_EQ(Ids(), (std::vector<int>{3, 4, 5}));
    // The recorded count must be that of the tiles really laid, not of the shapes planned.
    EXPECT_NE(recorded.find("tiles 3"), std::string::npos) << recorded;
    EXPECT_EQ(Steps(doc), steps + 1);
    // A partial tessellation is still a single undo step that restores the old tiles.
    Picture::undo(false);
    EXPECT_EQ(Ids(), (std::vector<int>{1, 2}));
}

struct TessDropperColours : Zantiq::Orvella::Tools::IDropperColors {
    uint32_t ActiveColorValue() override { return 0xFF336699u; }
};

TEST_F(TessApplyTest, TilesTakeTheCloneColourWhenTheBrushUsesItElseTheCurrentColour) {
    TessDropperColours colours;
    auto* before = Zantiq::Orvella::Tools::DropperColors::set(&colours);
    // The clone source, the brush's clone setting and the colour provider outlive this test, so
    // they are saved here and put back at the end.
    Picture::picture* kept_source = Picture::clone_source;
    const uint8_t kept_sample = active_brush().bdef.clone_sample;
    Picture::canvas* source = Shown(20, 30);
    Image pixels(30 * 20);
    // Each source pixel names its own place, column in bits 16 to 23 and row in the low byte:
    // column 7 of row 5 is 0xFF070005.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
            pixels[size_t(y) * 30 + size_t(x)] = 0xFF000000u | uint32_t(x) << 16 | uint32_t(y);
    Write(source, pixels);

    struct Case {
        bool has_source;
        uint8_t use_clone;
        uint32_t at_7_5;
    };
    const Case cases[] = {
        {false, 0, 0x336699}, {false, 1, 0x336699}, {true, 0, 0x336699}, {true, 1, 0x070005}};
    for (const Case& c : cases) {
        Picture::clone_source = c.has_source ? source : nullptr;
        active_brush().bdef.clone_sample = c.use_clone;
        // The point (7.9, 5.2) is truncated, not rounded, to column 7 and row 5, hence 0x070005.
        // That colour needs both a source and the clone setting; the other three cases fall back
        // to the current colour without its top byte.
        EXPECT_EQ(Tess::tess_tile_colour(c.use_clone != 0)({7.9, 5.2}), c.at_7_5)
            << c.has_source << int(c.use_clone);
        // Whether a sampler exists depends on the source alone, not on the brush's setting.
        EXPECT_EQ(bool(Tess::tess_clone_sampler()), c.has_source);
    }
    Picture::clone_source = source;
    active_brush().bdef.clone_sample = 1;
    // A centroid far outside the 16-bit range is held to it, not overflowed.
    (void)Tess::tess_tile_colour(true)({1e9, -1e9});
    // Read bilinearly: near column 3 of row 2, the mask byte dropped.
    const uint32_t near = Tess::tess_clone_sampler()(3 << 16, 2 << 16);
    EXPECT_EQ(near >> 24, 0u);
    // The tolerance accepts blends of columns 2 and 3, and on the next line of rows 1 and 2, so
    // the exact sampling offset is left open.
    EXPECT_NEAR(double((near >> 16) & 0xFF), 2.5, 0.5);
    EXPECT_NEAR(double(near & 0xFF), 1.5, 0.5);

    // The checks above are EXPECT rather than ASSERT, so a failure still reaches these restoring
    // lines.
    Picture::clone_source = kept_source;
    active_brush().bdef.clone_sample = kept_sample;
    Zantiq::Orvella::Tools::DropperColors::set(before);
}

} // namespace
} // namespace effects_test
