// The mosaic's script lines: each prints in its own form and reads back to
// the same bytes (recorded tokens too), values beyond their ranges are held
// or refused, a stored token is checked whole before anything reaches the
// mosaic, a laying that fails part-way leaves the canvas as it was, played
// lines reach the mosaic with their values, steps and recordings, and
// without the mosaic a line stops its script and changes nothing.
#include "effects_fixture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "effects/esoterica/mosaic_store.h"
#include "effects/esoterica/mosaic_script.h"
#include "imaging/tile_outline.h"
#include "picture/undo.h"
#include "picture/undo_mosaic.h"
#include "resources/alerts.h"
#include "resources/common_routines.h"
#include "script/playback.h"
#include "script/script_list.h"
#include "script/vocabulary.h"
#include "support/alert_recorder.h"
#include "support/session_text.h"
#include "utility/queues.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace effects_test {
namespace {

using Zantiq::Orvella::Imaging::TileOutline;
using Zantiq::Orvella::Imaging::TilePoint;
// Converts pixels to 16.16 fixed point, rounding to the nearest unit with halves away from zero:
// 0.1 gives 6553.6, stored as 6554 (0x199A), and -7.75 gives exactly -507904. A plain cast would
// cut 0.1 to 6553 and the expected bytes below would no longer match.
int32_t MosaicPx(double pixels) { return int32_t(std::lround(pixels * 65536.0)); }
// ReadMosaic puts these two lines before the text of a case, and MosaicBody cuts them off again,
// so the expected texts hold just the mosaic lines.
constexpr const char* kMosaicHead = "is_orvella_3\nscript_version_number version 15\n";

// Keeps what follows the version line, so expected texts need not repeat the session's head. Text
// without that keyword comes back whole. So does text whose version line has no line end, because
// npos + 1 wraps to 0.
std::string MosaicBody(const std::string& text) {
    const size_t at = text.find("script_version_number");
    const size_t from = at == std::string::npos ? 0 : text.find('\n', at) + 1;
    return text.substr(from);
}

// A session of the lines and what it prints back.
struct MosaicRead {
    // Tells whether the text was accepted. It is kept as a value instead of being asserted,
    // because a refusal is the expected result in several tests.
    bool read = false;
    std::vector<unsigned char> bytes;
    std::string printed;
};
// Takes the lines through both directions: text to session bytes, then those bytes back to text.
// The printed text therefore comes from the stored token and not from the input, which is how held
// values and padded numbers become visible.
MosaicRead ReadMosaic(const std::string& lines) {
    MosaicRead r;
    r.bytes = orvella_test::session_from_text(kMosaicHead + lines, &r.read);
    r.printed = MosaicBody(orvella_test::session_to_text(r.bytes));
    return r;
}

// A mosaic that keeps what reaches it; it refuses to make tiles once
// `tiles_allowed` are made (negative: never).
class RecordingMosaicEffect : public Picture::IMosaicEffect {
public:
    // Answers true without condition. The tests for a missing mosaic leave the effect unregistered
    // instead of having it answer false here.
    bool mosaic_available() override { return true; }
    // Gives the bounds as left, top, right, bottom in 16.16, the order in which the redraw areas
    // below are compared. They are those of the tile's own outline and not of its wider grout: a
    // square laid at (2, 2) reports 2 to 12, while its grout spans 1 to 13.
    void tile_bounds(mosaic_tile* t, int32_t* b) override {
        b[0] = t->outline->left;
        b[1] = t->outline->top;
        b[2] = t->outline->right;
        b[3] = t->outline->bottom;
    }
    uint32_t tile_color(mosaic_tile* t) override { return t->colour; }
    void set_tile_color(mosaic_tile* t, uint32_t colour) override { t->colour = colour; }
    // Copies the four area values, since only a pointer to them is passed, and adds the full flag
    // as a fifth number. One vector comparison then checks both the area and whether a whole
    // redraw was asked for.
    void rerender_mosaic_rect(Picture::canvas*, int32_t* area, bool full) override {
        renders.push_back({area[0], area[1], area[2], area[3], full ? 1 : 0});
    }
    // Notes the tile's number before its entry is erased, then releases the tile with the two
    // outline copies that alloc_mosaic_tile made. It does not unlink the tile from a canvas list,
    // so the caller must have taken it out or be discarding the list.
    void free_mosaic_tile(mosaic_tile* t) override {
        freed.push_back(made_tiles[t].id);
        made_tiles.erase(t);
        delete t->outline;
        delete t->grout_outline;
        delete t;
    }
    // Makes a tile that owns its own copies of both outlines, or returns null once the limit is
    // reached. The tile is not linked to the canvas here; the code that asked for it does that.
    mosaic_tile* alloc_mosaic_tile(Picture::canvas*, uint32_t colour, const int32_t* attributes, const TileOutline& outline,
                                   const TileOutline& grout) override {
        // Counts before the limit is tested, so a refused request is counted too. Zero here proves
        // that the effect was not even approached.
        ++asked;
        // The limit is held against the tiles ever made, because `made` does not shrink when a
        // tile is freed. With one tile made earlier and a limit of 3, two more succeed and the
        // next request gets null.
        if (tiles_allowed >= 0 && int(made.size()) >= tiles_allowed) return nullptr;
        // The braces fill mosaic_tile by the order of its fields: a null pair, the outline, the
        // grout outline, the colour and two zeros. Reordering the fields of that type would break
        // this line.
        auto* t = new mosaic_tile{{nullptr, nullptr}, new TileOutline(outline), new TileOutline(grout), colour, 0, 0};
        Made& m = made_tiles[t];
        // Numbers start at 1 and follow the order of making. A number is not given out again after
        // its tile is freed, so a test can name a tile by it, and MosaicPlayedLaying can tell new
        // tiles from earlier ones by comparing numbers.
        m.id = int(made.size()) + 1;
        std::copy(attributes, attributes + 8, m.attributes);
        made.push_back(m.id);
        return t;
    }
    // Walks the canvas's circular list from the head's next entry until it comes back to the head.
    // The first tile in list order whose outline holds the point wins; an empty list, or a point
    // outside every outline, gives null.
    mosaic_tile* pick_tile(Picture::canvas* c, int32_t x, int32_t y) override {
        for (Utility::queue* q = c->mosaic_tiles.next; q != &c->mosaic_tiles; q = q->next) {
            mosaic_tile* t = Picture::mosaic_tile_of(q);
            if (Zantiq::Orvella::Imaging::pt_in_tile_boundary({x, y}, *t->outline)) return t;
        }
        return nullptr;
    }
    // The mark is false for a newly made tile; a test sets it directly in made_tiles to turn a
    // tile into an edge tile.
    bool is_edge_tile(mosaic_tile* t) override { return made_tiles[t].edge; }
    // Logs the canvas's colour as it stands at the moment of the call, in decimal. The expected
    // "init 9" therefore shows that the line's colour was stored before this call, and that its
    // top byte was left zero.
    bool init_mosaic(Picture::canvas* c) override {
        calls.push_back("init " + std::to_string(c->paper_color));
        return true;
    }
    // The script line alloc_fd ends in this call, so the log holds the method's name and not the
    // script's word.
    bool alloc_td(Picture::canvas*) override {
        calls.push_back("alloc_td");
        return true;
    }
    void set_respect_edge(Picture::canvas*, bool on) override { calls.push_back(on ? "edge on" : "edge off"); }
    bool render_tiles_into_friskets(Picture::canvas*) override {
        calls.push_back("into mask");
        return true;
    }

    // What a made tile carries beside the tile itself.
    struct Made {
        // Zero stands for a tile this mosaic did not make, since real numbers begin at 1.
        int id = 0;
        int32_t attributes[8] = {};
        bool edge = false;
    };
    // Keyed by the tile's address. free_mosaic_tile erases the entry, so an address that the
    // allocator hands out again does not inherit the attributes or edge mark of the tile before
    // it.
    std::map<const mosaic_tile*, Made> made_tiles;
    int tiles_allowed = -1;
    int asked = 0;
    // `made` only grows and holds the numbers given out; `freed` holds numbers in the order in
    // which their tiles were released.
    std::vector<int> made, freed;
    std::vector<std::vector<int32_t>> renders;
    std::vector<std::string> calls;
};

// A square outline of side `side` pixels at (x, y), 16.16.
std::string MosaicSquare(double x, double y, double side) {
    // Writes the corners clockwise from the top left, four points without a closing one, because
    // reading the token adds the repeat of the first point. Coordinates are printed with two
    // decimals, so finer values would be rounded.
    char text[512];
    std::snprintf(text, sizeof text,
                  "    mosaic_tile_boundary_point x %.2f y %.2f\n    mosaic_tile_boundary_point x %.2f y %.2f\n"
                  "    mosaic_tile_boundary_point x %.2f y %.2f\n    mosaic_tile_boundary_point x %.2f y %.2f\n",
                  x, y, x + side, y, x + side, y + side, x, y + side);
    return text;
}

// A lay_tiles line of square tiles of side 10 at the given corners, each
// with its grout a pixel wider, of the given colour's red.
std::string MosaicLayTiles(const std::vector<std::pair<double, double>>& corners, int red = 10) {
    std::string tiles;
    // Each corner gives one tile line followed by eight points, the tile's four and then the
    // grout's four. This is the order the line's n_pts and n_out_pts announce, and swapping them
    // would exchange the two outlines.
    for (const auto& [x, y] : corners) {
        tiles += "  mosaic_tile color red " + std::to_string(red) +
                 " green 20 blue 30 width 12.5 length 8.25 pressure 0.5 grout 1.5 random_cut 0.25 "
                 "random_width 0.75 random_length 0.1 random_grout 0.2 n_pts 4 n_out_pts 4\n";
        // The grout starts one pixel up and left and has side 12, so it reaches a pixel beyond the
        // tile on every side: a tile from 2 to 12 has its grout from 1 to 13.
        tiles += MosaicSquare(x, y, 10) + MosaicSquare(x - 1, y - 1, 12);
    }
    // The stated length must be the token's exact size or the line is refused. It is 12 bytes for
    // header and count, then per tile 40 for colour, eight values and two point counts, and 8 for
    // each of its eight points. One tile takes 116 bytes and three take 324.
    const size_t length = 12 + corners.size() * (40 + 8 * 8);
    return "lay_tiles tiles " + std::to_string(corners.size()) + " length " + std::to_string(length) + "\n" + tiles +
           "end_lay_tiles\n";
}

class MosaicScriptTest : public EffectsTest {
protected:
    // Puts the recording presenter in place and keeps the one it replaces for TearDown. The script
    // lines are attached here, apart from the effect, so that they can still be read and refused
    // in tests that run without a mosaic. `aborted` is cleared so that a script stopped elsewhere
    // does not affect this test.
    void SetUp() override {
        EffectsTest::SetUp();
        previousAlerts = Zantiq::Orvella::Resources::AlertPresenterSlot::set(&alerts);
        Fx::attach_mosaic_scripts();
        aborted = false;
    }
    // Empties the canvas's mosaic lists first, while the document and the registered effect are
    // both still there. `doc` stays null in tests that only read and print, hence the check.
    void TearDown() override {
        if (doc) Picture::free_mosaic_lists(&doc->mosaic_tiles, &doc->mosaic_attributes);
        EffectsTest::TearDown();
        // The registered pointer refers to a member of this fixture, so it has to be withdrawn
        // before the fixture is destroyed.
        Registered<Picture::IMosaicEffect>::set(nullptr);
        Zantiq::Orvella::Resources::AlertPresenterSlot::set(previousAlerts);
        aborted = false;
    }
    // Kept out of SetUp so that a test chooses whether the effect exists; without this call
    // nothing of the mosaic is registered by the fixture.
    void UseMosaic() { Registered<Picture::IMosaicEffect>::set(&mosaic); }
    // Lists the numbers of the canvas's tiles in list order, so one comparison checks which tiles
    // remain and how they are ordered. A tile this mosaic does not know makes at() throw instead
    // of passing as number 0.
    std::vector<int> Tiles() const {
        std::vector<int> ids;
        for (Utility::queue* q = doc->mosaic_tiles.next; q != &doc->mosaic_tiles; q = q->next)
            ids.push_back(mosaic.made_tiles.at(Picture::mosaic_tile_of(q)).id);
        return ids;
    }
    // Plays session bytes; what the playback recorded comes back as text.
    static bool PlayBytes(const std::vector<unsigned char>& bytes, std::string* recorded = nullptr) {
        // The channel has to exist before the playback starts in order to catch what is recorded,
        // and its text is taken while it is still alive.
        orvella_test::RecordingChannel channel;
        const bool played = playback_session(bytes.data(), bytes.size(), "mosaic", false);
        if (recorded) *recorded = MosaicBody(channel.text());
        return played;
    }
    // A failed read is reported but does not end the helper, so the bytes are played in any case.
    // The return value is the playback's own, and tests that expect a stop check the state
    // afterwards instead.
    bool PlayLines(const std::string& lines, std::string* recorded = nullptr) {
        const MosaicRead r = ReadMosaic(lines);
        EXPECT_TRUE(r.read) << lines;
        return PlayBytes(r.bytes, recorded);
    }

    orvella_test::ShippedStrings strings;
    RecordingMosaicEffect mosaic;
    orvella_test::RecordingAlertPresenter alerts;
    Zantiq::Orvella::Resources::IAlertPresenter* previousAlerts = nullptr;
    // Null until a test calls Shown; Tiles and the playing tests rely on it being set by then.
    Picture::canvas* doc = nullptr;
};

// Reads each line, compares the printed form, then reads that print again and compares bytes. The
// print pads numbers to a fixed width, so 8.25 comes out with two spaces before it. It also shows
// held values: green 300 becomes 255, blue -4 becomes 0 and respect_edge 900 becomes 255, while 7
// stays 7.
TEST_F(MosaicScriptTest, LinesPrintInTheirFormAndReadBackToTheSameBytes) {
    struct Case {
        const char* line;
        const char* printed;
    } cases[] = {
        {"lay_tiles tiles 1 length 116\n"
         "  mosaic_tile color red 10 green 20 blue 30 width 12.5 length 8.25 pressure 0.5 grout 1.5 random_cut 0.25 "
         "random_width 0.75 random_length 0.1 random_grout 0.2 n_pts 3 n_out_pts 5\n"
         "    mosaic_tile_boundary_point x 1 y 2\n    mosaic_tile_boundary_point x 30.5 y 2\n"
         "    mosaic_tile_boundary_point x 1 y -40.25\n"
         "    mosaic_tile_boundary_point x 0 y 0\n    mosaic_tile_boundary_point x 32 y 0\n"
         "    mosaic_tile_boundary_point x 32 y 3\n    mosaic_tile_boundary_point x 16 y 3\n"
         "    mosaic_tile_boundary_point x 0 y 3\n"
         "end_lay_tiles\n",
         "lay_tiles tiles 1 length 116\n"
         "  mosaic_tile color red 10 green 20 blue 30 width 12.50 length  8.25 pressure  0.50 grout  1.50 "
         "random_cut  0.25 random_width  0.75 random_length  0.10 random_grout  0.20 n_pts 3 n_out_pts 5\n"
         "    mosaic_tile_boundary_point x  1.00 y  2.00\n    mosaic_tile_boundary_point x 30.50 y  2.00\n"
         "    mosaic_tile_boundary_point x  1.00 y -40.25\n"
         "    mosaic_tile_boundary_point x  0.00 y  0.00\n    mosaic_tile_boundary_point x 32.00 y  0.00\n"
         "    mosaic_tile_boundary_point x 32.00 y  3.00\n    mosaic_tile_boundary_point x 16.00 y  3.00\n"
         "    mosaic_tile_boundary_point x  0.00 y  3.00\n"
         "end_lay_tiles\n"},
        // Sizes and shares beyond their ranges are held to them.
        {"lay_tiles tiles 0 length 12\nend_lay_tiles\n", "lay_tiles tiles 0 length 12\nend_lay_tiles\n"},
        {"erase_tiles tiles 0\nend_erase_tiles\n", "erase_tiles tiles 0\nend_erase_tiles\n"},
        {"erase_tiles tiles 2\n  tile_location x 5 y 6.5\n  tile_location x -16000 y 16383.5\nend_erase_tiles\n",
         "erase_tiles tiles 2\n  tile_location x  5.00 y  6.50\n  tile_location x -16000.00 y 16383.50\n"
         "end_erase_tiles\n"},
        {"color_tiles tiles 1\n  tile_location x 5 y 6 color red 1 green 300 blue -4\nend_color_tiles\n",
         "color_tiles tiles 1\n  tile_location x  5.00 y  6.00 color red 1 green 255 blue 0\nend_color_tiles\n"},
        {"init_mosaic grout_color red 1 green 2 blue 3\n", "init_mosaic grout_color red 1 green 2 blue 3\n"},
        {"grout_color_change red 300 green 2 blue 3\n", "grout_color_change red 255 green 2 blue 3\n"},
        {"respect_edge is 7\n", "respect_edge is 7\n"},
        {"respect_edge is 900\n", "respect_edge is 255\n"},
        {"reset_mosaic\n", "reset_mosaic\n"},
        {"rerender_mosaic\n", "rerender_mosaic\n"},
        {"render_tiles_into_mask\n", "render_tiles_into_mask\n"},
        {"alloc_fd\n", "alloc_fd\n"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.line);
        const MosaicRead first = ReadMosaic(k.line);
        ASSERT_TRUE(first.read);
        EXPECT_EQ(first.printed, k.printed);
        // Reads the printed text and not the original line, so any loss in printing would show as
        // changed bytes. Two decimals are enough for the values here: 0.1 is stored as 6554,
        // prints as 0.10 and is stored as 6554 again.
        const MosaicRead again = ReadMosaic(first.printed);
        EXPECT_TRUE(again.read);
        EXPECT_EQ(again.bytes, first.bytes) << "the printed text reads back to the same token";
    }
    // A count of 0 gives a token of its count alone.
    const MosaicRead none = ReadMosaic("erase_tiles tiles 0\nend_erase_tiles\n");
    // A session without lines gives the size of what stands around the tokens. The difference of
    // 12 is then the empty erasing alone: 8 bytes of token header and 4 of count.
    const MosaicRead header = ReadMosaic("");
    ASSERT_EQ(none.bytes.size(), header.bytes.size() + 12);
}

TEST_F(MosaicScriptTest, LinesWithValuesOutsideTheirRangesOrOutOfShapeAreRefused) {
    const std::string point = "    mosaic_tile_boundary_point x 1 y 1\n";
    // A tile with three points in each outline. With six point lines its token is 12 + 40 + 6 * 8
    // = 100 bytes long, the length the accepted laying at the end of the test states.
    const std::string tile =
        "  mosaic_tile color red 1 green 2 blue 3 width 1 length 1 pressure 0 grout 0 random_cut 0 random_width 0 "
        "random_length 0 random_grout 0 n_pts 3 n_out_pts 3\n";
    const std::string six = point + point + point + point + point + point;
    const char* cases[] = {
        // The length is not the tiles' own.
        "lay_tiles tiles 1 length 104\n",
        // Too few points, and more than an outline holds.
        "lay_tiles tiles 1 length 84\n",
        "lay_tiles tiles 1 length 84\n",
        // A coordinate beyond 16384 pixels.
        "erase_tiles tiles 1\n  tile_location x 16384.01 y 0\nend_erase_tiles\n",
        "color_tiles tiles 1\n  tile_location x 0 y -20000 color red 1 green 2 blue 3\nend_color_tiles\n",
        // Fewer lines than the count, a missing closing line, text left on a line.
        "erase_tiles tiles 2\n  tile_location x 1 y 1\nend_erase_tiles\n",
        "erase_tiles tiles 1\n  tile_location x 1 y 1\n",
        "erase_tiles tiles 1 more\n  tile_location x 1 y 1\nend_erase_tiles\n",
        "init_mosaic red 1 green 2 blue 3\n",
        "reset_mosaic now\n",
        "respect_edge 1\n",
    };
    // The first three cases are only opening lines; the loop copies the table into strings so that
    // their tiles and points can be appended below.
    std::string lines[std::size(cases)];
    for (size_t i = 0; i < std::size(cases); ++i) lines[i] = cases[i];
    // The tile and its six points are correct and take 100 bytes, so the stated 104 is the one
    // thing wrong with this laying.
    lines[0] += tile + six + "end_lay_tiles\n";
    std::string fewPoints = tile;
    // Changes the tile's own count alone: the text "n_pts 3" does not occur inside "n_out_pts 3",
    // so the search cannot land on the grout's count. The 7 is the length of the replaced text.
    fewPoints.replace(fewPoints.find("n_pts 3"), 7, "n_pts 2");
    lines[1] += fewPoints + point + point + point + point + point + "end_lay_tiles\n";
    std::string manyPoints = tile;
    manyPoints.replace(manyPoints.find("n_pts 3"), 7, "n_pts 5000");
    lines[2] += manyPoints + six + "end_lay_tiles\n";
    for (const std::string& line : lines) {
        SCOPED_TRACE(line);
        const MosaicRead r = ReadMosaic(line);
        EXPECT_FALSE(r.read);
        // A refused script must leave nothing behind to print, not even the lines that came before
        // the bad one.
        EXPECT_EQ(r.printed, "");
    }
    // The same tile with its length right reads.
    EXPECT_TRUE(ReadMosaic("lay_tiles tiles 1 length 100\n" + tile + six + "end_lay_tiles\n").read);
}

TEST_F(MosaicScriptTest, RecordedTokensPrintAndReadBackToTheSameBytes) {
    doc = Shown(40, 40);
    // The recorders for the grout colour take no argument, and the text expected further down
    // shows this value: 0x40, 0x50 and 0x60 appear as red 64, green 80 and blue 96.
    doc->paper_color = 0x00405060u;
    Fx::MosaicTileRecord tile;
    tile.colour = 0x00A0B0C0u;
    // Gives 0.25, 0.5, 0.75 and 1 twice over. These values are exact both in 16.16 and in two
    // decimals, so the text loses nothing, and none exceeds 1, the limit of the share values.
    for (int i = 0; i < 8; ++i) tile.attributes[i] = MosaicPx(0.25 * (i % 4 + 1));
    // The count leaves out the closing point: three corners are counted but four points are
    // stored, the last repeating the first. The token holds the counted ones only, so each of
    // these tiles takes 40 + (3 + 4) * 8 = 96 bytes and two give the length 204 expected below.
    tile.outline.count = 3;
    tile.outline.points = {{MosaicPx(1), MosaicPx(2)}, {MosaicPx(10.5), MosaicPx(2)}, {MosaicPx(1), MosaicPx(-7.75)}, {MosaicPx(1), MosaicPx(2)}};
    tile.grout.count = 4;
    tile.grout.points = {{0, 0}, {MosaicPx(12), 0}, {MosaicPx(12), MosaicPx(12)}, {0, MosaicPx(12)}, {0, 0}};
    // Opened before the first recording call, since the calls below write into whichever channel
    // is recording at that time.
    orvella_test::RecordingChannel channel;
    Fx::rec_lay_tiles({tile, tile});
    Fx::rec_erase_tiles({{MosaicPx(3), MosaicPx(4)}, {MosaicPx(-5.5), 0}});
    Fx::rec_color_tiles({{MosaicPx(3), MosaicPx(4), 0x00010203u}});
    Fx::rec_init_mosaic();
    Fx::rec_grout_color_change();
    Fx::rec_reset_mosaic();
    Fx::rec_rerender_mosaic();
    Fx::rec_render_tiles_into_mask();
    Fx::rec_respect_edge(true);
    Fx::rec_alloc_fd();
    const std::vector<unsigned char> recorded = channel.bytes();
    const std::string text = orvella_test::session_to_text(recorded);
    bool read = false;
    // Compares the whole session and not single tokens, so the order of the ten lines and the
    // session's head must survive the way through text as well.
    EXPECT_EQ(orvella_test::session_from_text(text, &read), recorded) << text;
    EXPECT_TRUE(read);
    for (const char* keyword : {"lay_tiles tiles 2 length 204", "erase_tiles tiles 2", "color_tiles tiles 1",
                                "init_mosaic grout_color red 64 green 80 blue 96", "grout_color_change red 64",
                                "reset_mosaic", "rerender_mosaic", "render_tiles_into_mask", "respect_edge is 1",
                                "alloc_fd"})
        EXPECT_NE(text.find(keyword), std::string::npos) << keyword << " in\n" << text;

    // A tile colour's top byte is not written in the text: the bytes read
    // back differ in that byte alone.
    tile.colour = 0xFF123456u;
    orvella_test::RecordingChannel opaque;
    Fx::rec_lay_tiles({tile});
    const std::vector<unsigned char> withTop = opaque.bytes();
    const std::vector<unsigned char> back = orvella_test::session_from_text(orvella_test::session_to_text(withTop));
    // The loop below indexes both byte lists by the same position, so their sizes have to agree
    // before it runs.
    ASSERT_EQ(back.size(), withTop.size());
    // Collects pairs of the written byte and the byte read back. Exactly one pair, 0xFF turned
    // into 0x00, shows that the colour's top byte is the sole loss.
    std::vector<std::pair<int, int>> differing;
    for (size_t i = 0; i < back.size(); ++i)
        if (back[i] != withTop[i]) differing.push_back({withTop[i], back[i]});
    EXPECT_EQ(differing, (std::vector<std::pair<int, int>>{{0xFF, 0x00}}));
    // The centre is half the sum of opposite bounds, cut toward zero. Here (-3 + 8) / 2 is 2.5 and
    // gives 2; below, (-9 + 2) / 2 is -3.5 and gives -3, where an arithmetic shift would give -4.
    // The temporary vector lives until the end of the statement, long enough for the pointer.
    EXPECT_EQ(Fx::mosaic_tile_centre(std::vector<int32_t>{-3, 4, 8, 9}.data()).x, 2);
    EXPECT_EQ(Fx::mosaic_tile_centre(std::vector<int32_t>{-9, -4, 2, 0}.data()).x, -3) << "toward zero";
    EXPECT_EQ(Fx::mosaic_tile_centre(std::vector<int32_t>{-9, -4, 2, 1}.data()).y, -1);
}

// Where the first token of type `token` begins in session bytes; npos when
// there is none.
size_t MosaicTokenAt(const std::vector<unsigned char>& bytes, short token) {
    // Walks the tokens from the start of the session until the wanted type, a zero token or a
    // failed header. It leaves the loop by break and not by return, so the channel is disposed of
    // on every path.
    session_channel* channel = session_init(1, bytes.data(), bytes.size());
    token_header header{};
    size_t found = std::string::npos;
    // The offset is taken before each header is read, so it marks the token's first byte and not
    // its data. It is taken afresh after each skip for the same reason.
    for (int offset = get_session_offset(channel); session_get_header(channel, &header) == 0 && header.token != 0;
         offset = get_session_offset(channel)) {
        if (header.token == token) {
            found = size_t(offset);
            break;
        }
        if (!skip_token(channel, &header)) break;
    }
    session_dispose(channel);
    return found;
}

// Writes the value with its highest byte first, as session bytes store it: 0x00020004 becomes 00
// 02 00 04, which also sets two neighbouring 16-bit counts at once. The four bytes from `at` must
// lie within the vector.
void PutMosaic32(std::vector<unsigned char>& bytes, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = static_cast<unsigned char>(v >> (24 - 8 * i));
}

// A stored laying of three tiles, damaged in one place, reaches the mosaic
// not at all: the token is read and checked whole first. Printing it fails
// the same way.
TEST_F(MosaicScriptTest, StoredLayingsAreCheckedWholeBeforeAnyTileIsMade) {
    doc = Shown(64, 64);
    UseMosaic();
    // The line after it shows whether the playback went on.
    const MosaicRead good = ReadMosaic(MosaicLayTiles({{2, 2}, {20, 2}, {40, 2}}) + "rerender_mosaic\n");
    ASSERT_TRUE(good.read);
    const size_t at = MosaicTokenAt(good.bytes, Fx::kLayTilesToken);
    ASSERT_NE(at, std::string::npos);
    // Offsets from the token's start: its length at 4, its count at 8; the
    // third tile's head at 12 + 2 * 104, its first point's x 40 further.
    const size_t third = at + 12 + 2 * 104;
    // Within a tile's head the colour is at 0, the width at 4, the pressure at 12 and the two
    // point counts at 36. 0x40000000 is exactly 16384.0 and is expected to be refused, 0x00010001
    // is the smallest step above 1, and 0xFFFF0000 is -1. A count of 1000000 is refused for the
    // length, one more for its range.
    struct Case {
        const char* what;
        size_t offset;
        uint32_t value;
    } cases[] = {
        {"a longer length", at + 4, 12 + 3 * 104 + 8},
        {"a shorter length", at + 4, 12 + 3 * 104 - 8},
        {"a count the length cannot hold", at + 8, 1000000},
        {"a count beyond its range", at + 8, 1000001},
        {"a coordinate beyond 16384 pixels", third + 40, 0x40000000u},
        {"an outline of two points", third + 36, 0x00020004u},
        {"a share beyond 1", third + 12, 0x00010001u},
        {"a negative size", third + 4, 0xFFFF0000u},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Each case damages a fresh copy, so one fault is tested at a time.
        std::vector<unsigned char> bytes = good.bytes;
        PutMosaic32(bytes, k.offset, k.value);
        mosaic.asked = 0;
        std::string recorded;
        // The return value is left aside; whether the script stopped is judged by the missing
        // redraw, the unchanged canvas and the empty recording.
        PlayBytes(bytes, &recorded);
        EXPECT_EQ(mosaic.asked, 0) << "no tile was asked for";
        EXPECT_TRUE(mosaic.renders.empty()) << "the playback stopped at the token";
        EXPECT_TRUE(Tiles().empty());
        EXPECT_EQ(Steps(doc), 0);
        EXPECT_EQ(recorded, "");
        EXPECT_EQ(orvella_test::session_to_text(bytes).find("lay_tiles"), std::string::npos);
    }
    std::string recorded;
    // The undamaged bytes play after all the damaged ones, which shows that the damage alone
    // caused the refusals. The numbers start at 1 because no tile was made before, and the two
    // redraws are the laying's own and that of the rerender_mosaic line.
    PlayBytes(good.bytes, &recorded);
    EXPECT_EQ(Tiles(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(mosaic.renders.size(), 2u);
}

// A laying whose third tile cannot be made frees the two made before it:
// the canvas keeps its tiles, no step is left and nothing is recorded.
TEST_F(MosaicScriptTest, ALayingThatFailsPartWayLeavesTheCanvasAsItWas) {
    doc = Shown(64, 64);
    UseMosaic();
    ASSERT_TRUE(PlayLines(MosaicLayTiles({{2, 40}})));
    ASSERT_EQ(Tiles(), (std::vector<int>{1}));
    // The first laying has left its own step, so the failing one is compared with this count and
    // not with zero.
    const int steps = Steps(doc);
    mosaic.renders.clear();
    // One tile is made already, so the coming laying gets its first two and is refused the third.
    // Together with the first laying's request that makes the four requests expected below.
    mosaic.tiles_allowed = 3;
    std::string recorded;
    PlayLines(MosaicLayTiles({{2, 2}, {20, 2}, {40, 2}}) + "rerender_mosaic\n", &recorded);
    EXPECT_EQ(mosaic.asked, 4);
    // The two tiles made in the failed laying are released in the order of their making. Tile 1
    // from the earlier laying is not touched.
    EXPECT_EQ(mosaic.freed, (std::vector<int>{2, 3}));
    EXPECT_EQ(Tiles(), (std::vector<int>{1}));
    EXPECT_EQ(Steps(doc), steps);
    // Neither the laying nor the rerender_mosaic line after it redrew anything, so the failure
    // also stopped the script.
    EXPECT_TRUE(mosaic.renders.empty());
    EXPECT_EQ(recorded, "");
}

// Played lines reach the mosaic with their values, each change as its one
// step, and the lines that say so are recorded again.
TEST_F(MosaicScriptTest, PlayedLinesReachTheMosaicWithTheirValues) {
    // The first size is the height: the whole-canvas redraw further down is expected as 48 wide
    // and 64 high.
    doc = Shown(64, 48);
    UseMosaic();
    std::string recorded;
    const std::string laying = MosaicLayTiles({{2, 2}, {20, 2}, {2, 30}});
    ASSERT_TRUE(PlayLines(laying, &recorded));
    // Compared with the printed form of the same lines, since the raw text above lacks the padding
    // that printing adds.
    EXPECT_EQ(recorded, ReadMosaic(laying).printed) << "laid tiles are recorded again as read";
    ASSERT_EQ(Tiles(), (std::vector<int>{1, 2, 3}));
    const mosaic_tile* first = Picture::mosaic_tile_of(doc->mosaic_tiles.next);
    // Red 10, green 20 and blue 30 as one word, with the top byte zero.
    EXPECT_EQ(first->colour, 0x000A141Eu);
    const int32_t* firstAttributes = mosaic.made_tiles.at(first).attributes;
    EXPECT_EQ(std::vector<int32_t>(firstAttributes, firstAttributes + 8),
              (std::vector<int32_t>{MosaicPx(12.5), MosaicPx(8.25), MosaicPx(0.5), MosaicPx(1.5), MosaicPx(0.25), MosaicPx(0.75), MosaicPx(0.1), MosaicPx(0.2)}))
        << "the sixth value is the one the line calls random_width";
    // The count stays at the four corners of the line, while the stored points have a fifth that
    // closes the outline.
    EXPECT_EQ(first->outline->count, 4);
    EXPECT_EQ(first->outline->points.back(), first->outline->points.front()) << "closed";
    EXPECT_EQ(std::vector<int32_t>({first->grout_outline->left, first->grout_outline->top, first->grout_outline->right,
                                    first->grout_outline->bottom}),
              (std::vector<int32_t>{MosaicPx(1), MosaicPx(1), MosaicPx(13), MosaicPx(13)}));
    ASSERT_EQ(mosaic.renders.size(), 1u);
    // The tiles cover 2 to 12 and 20 to 30 across, and 2 to 12 and 30 to 40 down, so their union
    // is 2, 2, 30, 40. The last number says that this was not a full redraw.
    EXPECT_EQ(mosaic.renders[0], (std::vector<int32_t>{MosaicPx(2), MosaicPx(2), MosaicPx(30), MosaicPx(40), 0})) << "the laid tiles' union";
    EXPECT_EQ(Steps(doc), 1);

    // The second tile is an edge tile: erasing keeps it; a place without a
    // tile is passed over. Erasing is not recorded again.
    mosaic.made_tiles.at(Picture::mosaic_tile_of(doc->mosaic_tiles.next->next)).edge = true;
    mosaic.renders.clear();
    // The first place falls in tile 1, the second in tile 2, which is marked as an edge tile, and
    // the third outside every tile. One tile is erased, so the redraw expected below covers tile 1
    // alone.
    ASSERT_TRUE(PlayLines("erase_tiles tiles 3\n  tile_location x 7 y 7\n  tile_location x 25 y 7\n"
                          "  tile_location x 60 y 60\nend_erase_tiles\n",
                          &recorded));
    EXPECT_EQ(recorded, "");
    EXPECT_EQ(Tiles(), (std::vector<int>{2, 3}));
    EXPECT_EQ(mosaic.renders, (std::vector<std::vector<int32_t>>{{MosaicPx(2), MosaicPx(2), MosaicPx(12), MosaicPx(12), 0}}));
    EXPECT_EQ(Steps(doc), 2);

    mosaic.renders.clear();
    // The places lie in tiles 2 and 3. The edge mark that kept tile 2 from being erased does not
    // keep it from being coloured, and both changes share one redraw over the union of the two
    // tiles and one undo step.
    ASSERT_TRUE(PlayLines("color_tiles tiles 2\n  tile_location x 25 y 7 color red 255 green 0 blue 1\n"
                          "  tile_location x 7 y 35 color red 0 green 9 blue 0\nend_color_tiles\n",
                          &recorded));
    EXPECT_EQ(Picture::mosaic_tile_of(doc->mosaic_tiles.next)->colour, 0x00FF0001u);
    EXPECT_EQ(Picture::mosaic_tile_of(doc->mosaic_tiles.next->next)->colour, 0x00000900u);
    EXPECT_EQ(mosaic.renders, (std::vector<std::vector<int32_t>>{{MosaicPx(2), MosaicPx(2), MosaicPx(30), MosaicPx(40), 0}}));
    EXPECT_EQ(Steps(doc), 3);
    Picture::undo(false);
    EXPECT_EQ(Picture::mosaic_tile_of(doc->mosaic_tiles.next)->colour, 0x000A141Eu) << "one step undoes both";
    // Brings the new colours back, so the rest of the test goes on from the state the script left.
    Picture::redo();

    // The grout colour is opaque whatever the line gave; the canvas is
    // redrawn whole and the line recorded with the colour.
    mosaic.renders.clear();
    ASSERT_TRUE(PlayLines("grout_color_change red 1 green 2 blue 3\n", &recorded));
    EXPECT_EQ(doc->paper_color, 0xFF010203u);
    // The area runs from 0, 0 to the canvas's width and height in 16.16, with the full flag set:
    // grout shows between tiles everywhere, so a union of tile bounds would not do.
    EXPECT_EQ(mosaic.renders, (std::vector<std::vector<int32_t>>{{0, 0, MosaicPx(48), MosaicPx(64), 1}}));
    EXPECT_EQ(recorded, "grout_color_change red 1 green 2 blue 3\n");
    Picture::undo(false);
    // Undo restores the earlier word whole, including its zero top byte, and not just its three
    // colours.
    EXPECT_EQ(doc->paper_color, 0x00000000u);
    Picture::redo();

    // Lists what each line asks of the mosaic and what is recorded. A respect_edge of 7 plays as
    // on and is recorded as 1, so the stored number is reduced to yes or no when played. The
    // rerender_mosaic line has no calls because its redraw goes to `renders`.
    struct Case {
        const char* line;
        std::vector<std::string> calls;
        const char* recorded;
    } cases[] = {
        {"respect_edge is 7\n", {"edge on"}, "respect_edge is 1\n"},
        {"respect_edge is 0\n", {"edge off"}, "respect_edge is 0\n"},
        {"render_tiles_into_mask\n", {"into mask"}, "render_tiles_into_mask\n"},
        {"alloc_fd\n", {"alloc_td"}, "alloc_fd\n"},
        {"rerender_mosaic\n", {}, "rerender_mosaic\n"},
        {"init_mosaic grout_color red 0 green 0 blue 9\n", {"init 9"}, "init_mosaic grout_color red 0 green 0 blue 9\n"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.line);
        // Cleared per line, so the comparison sees the calls of this line alone.
        mosaic.calls.clear();
        ASSERT_TRUE(PlayLines(k.line, &recorded));
        EXPECT_EQ(mosaic.calls, k.calls);
        EXPECT_EQ(recorded, k.recorded);
    }

    // Clearing takes every tile into one erasing step and fills the canvas
    // with the grout colour, mask bytes too.
    ASSERT_TRUE(PlayLines("reset_mosaic\n", &recorded));
    EXPECT_TRUE(Tiles().empty());
    // The comparison takes in all four bytes of each pixel, so a fill that left the mask byte
    // alone would fail here.
    EXPECT_EQ(Read(doc), Image(size_t(64 * 48), doc->paper_color));
    EXPECT_EQ(recorded, "reset_mosaic\n");
    Picture::undo(false);
    // One undo brings back both tiles that reset_mosaic took. Tile 1 stays away, since it was
    // erased by an earlier step of its own.
    EXPECT_EQ(Tiles(), (std::vector<int>{2, 3}));
}

// Without the mosaic effect each line stops its script with the alert that
// names it, before any change; what follows is not played.
TEST_F(MosaicScriptTest, WithoutTheMosaicALineStopsTheScriptAndChangesNothing) {
    doc = Shown(16, 16);
    // Noise instead of an even fill, so that painting in any one colour would change the canvas
    // visibly.
    const Image before = Noise(16, 16, 3);
    Write(doc, before);
    const uint32_t grout = doc->paper_color;
    const std::string lines[] = {
        MosaicLayTiles({{2, 2}}),
        "erase_tiles tiles 1\n  tile_location x 7 y 7\nend_erase_tiles\n",
        "color_tiles tiles 1\n  tile_location x 7 y 7 color red 1 green 2 blue 3\nend_color_tiles\n",
        "init_mosaic grout_color red 1 green 2 blue 3\n",
        "grout_color_change red 1 green 2 blue 3\n",
        "reset_mosaic\n",
        "rerender_mosaic\n",
        "render_tiles_into_mask\n",
        "respect_edge is 1\n",
        "alloc_fd\n",
    };
    for (const std::string& line : lines) {
        SCOPED_TRACE(line);
        // Both are reset for each line: the alerts so that the count below belongs to this line,
        // and the stop flag so that the line before does not keep this one from playing.
        alerts.shown.clear();
        aborted = false;
        std::string recorded;
        // The added grout line would itself raise an alert if it were reached. Exactly one alert
        // therefore proves that the script ended at the first line, and the unchanged colour backs
        // this up.
        PlayLines(line + "grout_color_change red 9 green 9 blue 9\n", &recorded);
        ASSERT_EQ(alerts.shown.size(), 1u) << "the line after it is not played";
        // The keyword ends at the first space or line end; both are needed, because lines such as
        // reset_mosaic have no values after the word.
        const std::string keyword = line.substr(0, line.find_first_of(" \n"));
        EXPECT_NE(alerts.shown[0].find(keyword), std::string::npos) << alerts.shown[0];
        EXPECT_NE(alerts.shown[0].find("not available"), std::string::npos) << alerts.shown[0];
        EXPECT_EQ(Read(doc), before);
        EXPECT_EQ(doc->paper_color, grout);
        EXPECT_EQ(Steps(doc), 0);
        EXPECT_EQ(recorded, "");
    }
}

} // namespace
} // namespace effects_test

namespace effects_test {
namespace {

// The script list shows each value of a token with its control, in the
// token's order: a laying's count, then per tile its colour, eight sliders,
// two point counts and a pair of coordinates per point.
TEST_F(MosaicScriptTest, TheScriptListShowsEachValueWithItsControl) {
    std::string tile =
        "  mosaic_tile color red 1 green 2 blue 3 width 1 length 1 pressure 0 grout 0 random_cut 0 random_width 0 "
        "random_length 0 random_grout 0 n_pts 3 n_out_pts 3\n";
    for (int i = 0; i < 6; ++i) tile += "    mosaic_tile_boundary_point x 1 y " + std::to_string(i) + "\n";
    struct Case {
        std::string line;
        short token;
        std::vector<uint16_t> kinds;
    };
    // Builds the expected order for one tile with six points: the count, the colour, eight
    // sliders, two point counts and twelve coordinates, 24 controls in all.
    const std::vector<uint16_t> laying = [] {
        std::vector<uint16_t> k = {kElementLong, kElementPixel};
        k.insert(k.end(), 8, kElementSliderFixed);
        k.insert(k.end(), 2, kElementShort);
        k.insert(k.end(), 12, kElementFixed);
        return k;
    }();
    const Case cases[] = {
        {"lay_tiles tiles 1 length 100\n" + tile + "end_lay_tiles\n", Fx::kLayTilesToken, laying},
        {"color_tiles tiles 1\n  tile_location x 5 y 6 color red 1 green 2 blue 3\nend_color_tiles\n",
         Fx::kColorTilesToken,
         {kElementLong, kElementFixed, kElementFixed, kElementPixel}},
        {"erase_tiles tiles 2\n  tile_location x 5 y 6\n  tile_location x 1 y 1\nend_erase_tiles\n",
         Fx::kEraseTilesToken,
         {kElementLong, kElementFixed, kElementFixed, kElementFixed, kElementFixed}},
        {"grout_color_change red 1 green 2 blue 3\n", Fx::kGroutColorToken, {kElementPixel}},
        {"respect_edge is 1\n", Fx::kRespectEdgeToken, {kElementShort}},
        {"alloc_fd\n", Fx::kAllocTileDatabaseToken, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.line);
        const MosaicRead r = ReadMosaic(k.line);
        ASSERT_TRUE(r.read);
        std::vector<uint16_t> kinds;
        std::vector<int32_t> offsets;
        // The script list passes each element to this procedure in place of its normal handling.
        // It captures the two vectors by reference, so it must be taken away again before they go
        // out of scope.
        script_list().sl_elt_proc = [&](const script_list_element& e, short, short) {
            kinds.push_back(e.element_kind);
            offsets.push_back(e.value_offset);
        };
        session_channel* channel = session_init(1, r.bytes.data(), r.bytes.size());
        const size_t at = MosaicTokenAt(r.bytes, k.token);
        ASSERT_NE(at, std::string::npos);
        // The channel is moved to the token and its header read first, since the handler is given
        // a header that has already been read and goes on from there.
        ASSERT_TRUE(session_address(channel, int(at)));
        token_header header{};
        ASSERT_EQ(session_get_header(channel, &header), 0);
        // Calls the token's own handler from the vocabulary with the listing request, so the test
        // sees exactly the elements of this one token.
        EXPECT_TRUE(script_vocabulary().to_table[header.token].handler(kRequestList, channel, &header, nullptr, false));
        session_dispose(channel);
        script_list().sl_elt_proc = nullptr;
        EXPECT_EQ(kinds, k.kinds);
        // Each control stands at its value: the last one's value ends the token.
        if (!offsets.empty()) EXPECT_LT(size_t(offsets.back()), at + header.length);
        // Value offsets count from the start of the session, as the comparison with the token's
        // end shows. Rising order means the controls follow the stored values, which the list of
        // kinds alone would not reveal.
        EXPECT_TRUE(std::is_sorted(offsets.begin(), offsets.end()));
    }
}

// The counted lines' tokens: the count, then each place's values in turn;
// the script list shows the count and each value with its bounds. A stored
// token must be exactly as long as its count gives.
TEST_F(MosaicScriptTest, CountedLinesHoldEachPlaceAfterTheCount) {
    // In the first case 0x1C is 28 bytes: 12 and two places of 8. 5 is stored as 00050000, -6.5 as
    // FFF98000 and 16383.5 as 3FFF8000. A coloured place takes 12 bytes, since its colour follows
    // the coordinates. In the listing, 10@8+4 is an element of kind 10 at byte 8, four bytes long.
    const struct {
        const char* line;
        const char* hex;
        const char* listed;
    } cases[] = {
        {"erase_tiles tiles 2\n  tile_location x 5 y -6.5\n  tile_location x 1 y 16383.5\nend_erase_tiles\n",
         "009E00000000001C0000000200050000FFF98000000100003FFF8000",
         "10@8+4 0..0 1..0 0..0 ;9@12+4 0..0 1..0 0..0 ;9@16+4 0..0 1..0 0..0 ;9@20+4 0..0 1..0 0..0 ;"
         "9@24+4 0..0 1..0 0..0 ;\n"},
        {"color_tiles tiles 1\n  tile_location x 5 y 6 color red 1 green 2 blue 3\nend_color_tiles\n", "009F00000000001800000001000500000006000000010203",
         "10@8+4 0..0 1..0 0..0 ;9@12+4 0..0 1..0 0..0 ;9@16+4 0..0 1..0 0..0 ;14@20+4 324..0 0..0 0..0 ;\n"},
        {"erase_tiles tiles 0\nend_erase_tiles\n", "009E00000000000C00000000", "10@8+4 0..0 1..0 0..0 ;\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(orvella_test::session_line_forms(c.line), (orvella_test::LineForms{true, c.hex, c.listed})) << c.line;
        // The token's length one byte more or less: it is not printed.
        for (const int change : {-1, 1}) {
            // Read afresh for each change, so the two damaged lengths are not added together.
            std::vector<unsigned char> bytes = orvella_test::session_from_text(c.line);
            ASSERT_GT(bytes.size(), 8u);
            // Byte 7 is the lowest byte of the length, which is stored at bytes 4 to 7 with the
            // highest first. 0x1C becomes 0x1B or 0x1D; none of the lengths here carries into the
            // next byte.
            bytes[7] = static_cast<unsigned char>(bytes[7] + change);
            EXPECT_EQ(orvella_test::session_to_text(bytes), "") << c.line << change;
        }
    }
}

} // namespace
} // namespace effects_test

namespace effects_test {
namespace {

// Laying lines and stored laying tokens, each with what it is read, written,
// listed and played as: the tiles that reach the mosaic (colour, attributes,
// each outline's points once closed and its bounds) and what the playback
// records again. Tokens past their data, damaged or cut short change nothing
// and stop the script as failed.
struct MosaicLayingPlay {
    // The playback's own result: false when it stopped at a token as failed.
    bool went_on = false;
    // `tiles` describes the new tiles one after another in braces. `recorded` is the word "same",
    // or the hex of what was recorded, or empty when nothing was.
    std::string tiles, recorded;

    // Compares all fields, so one expectation covers the whole outcome of a playback.
    bool operator==(const MosaicLayingPlay&) const = default;
};
// Lets the test framework print both outcomes in readable form when a comparison fails.
std::ostream& operator<<(std::ostream& out, const MosaicLayingPlay& p) {
    return out << "\n  played " << (p.went_on ? "on" : "stopped") << " tiles " << p.tiles << "\n  recorded "
               << p.recorded;
}

// Writes the count, every stored point and then the bounds in raw 16.16 units. The closing point
// is written too, so a triangle shows "3:" followed by four pairs, the last equal to the first.
std::string MosaicOutlineText(const TileOutline& o) {
    std::string text = std::to_string(o.count) + ":";
    for (const TilePoint& p : o.points) text += " " + std::to_string(p.x) + "," + std::to_string(p.y);
    return text + " [" + std::to_string(o.left) + " " + std::to_string(o.top) + " " + std::to_string(o.right) + " " +
           std::to_string(o.bottom) + "]";
}

// Plays the bytes; the tiles they laid (those made after the first
// `before`) and their recording again ("same" when it is the played bytes).
MosaicLayingPlay MosaicPlayedLaying(const std::vector<unsigned char>& bytes, const RecordingMosaicEffect& mosaic,
                                    Picture::canvas* doc, size_t before) {
    MosaicLayingPlay p;
    {
        // The channel lives in this inner block only, so recording has ended before the canvas's
        // tiles are described.
        orvella_test::RecordingChannel channel;
        p.went_on = playback_session(bytes.data(), bytes.size(), "mosaic", false);
        const std::vector<unsigned char> again = channel.bytes();
        // Two empty byte lists count as the same. A line that was refused has no bytes, so playing
        // it gives "same", while an accepted laying of no tiles plays without being recorded and
        // gives an empty text.
        p.recorded = again == bytes ? "same" : orvella_test::session_hex(again);
    }
    for (Utility::queue* q = doc->mosaic_tiles.next; q != &doc->mosaic_tiles; q = q->next) {
        const mosaic_tile* t = Picture::mosaic_tile_of(q);
        const RecordingMosaicEffect::Made& m = mosaic.made_tiles.at(t);
        // Tiles stay on the canvas from case to case. Numbers up to `before` belong to earlier
        // playbacks and are left out, which works because numbers only rise.
        if (size_t(m.id) <= before) continue;
        char colour[16];
        std::snprintf(colour, sizeof colour, "%08X", t->colour);
        p.tiles += "{" + std::string(colour);
        for (const int32_t a : m.attributes) p.tiles += " " + std::to_string(a);
        p.tiles += " | " + MosaicOutlineText(*t->outline) + " | " + MosaicOutlineText(*t->grout_outline) + "}";
    }
    return p;
}

// A tile's line of `points` and `grout` points, its values those given.
std::string MosaicTileLine(int points, int grout, const char* values = "color red 10 green 20 blue 30 width 12.5 "
                                                                     "length 8.25 pressure 0.5 grout 1.5 random_cut "
                                                                     "0.25 random_width 0.75 random_length 0.1 "
                                                                     "random_grout 0.2") {
    // Writes the head line alone. The caller has to add `points` + `grout` point lines after it
    // and state a length to match, or the laying is refused.
    return std::string("  mosaic_tile ") + values + " n_pts " + std::to_string(points) + " n_out_pts " +
           std::to_string(grout) + "\n";
}
std::string MosaicPointLines(int n, double x = 1, double y = 2) {
    std::string lines;
    // Steps x by 1 and switches y between its start and 3 more, so neighbouring points differ: the
    // defaults give (1, 2), (2, 5), (3, 2). With 4092 points x still stays far below 16384.
    for (int i = 0; i < n; ++i) {
        char line[96];
        std::snprintf(line, sizeof line, "    mosaic_tile_boundary_point x %.2f y %.2f\n", x + i, y + (i % 2) * 3);
        lines += line;
    }
    return lines;
}

TEST_F(MosaicScriptTest, LayingLinesAndTokensAreReadWrittenListedAndPlayedWhole) {
    doc = Shown(64, 64);
    UseMosaic();
    // A triangle with a triangular grout at negative coordinates, 40 + 6 * 8 = 88 bytes. With the
    // 12 in front this gives the length of 100 used in most of the cases.
    const std::string three = MosaicTileLine(3, 3) + MosaicPointLines(3) + MosaicPointLines(3, -4, -5);
    struct LineCase {
        std::string line;
        orvella_test::LineRecord record;
        MosaicLayingPlay played;
    };
    // In the second laying's hex, width 20000 is held to 3FFFFFFF, one unit below 16384, and still
    // prints as 16384.00. A length of -1 becomes 0, pressure 2 becomes 1 and random_cut -0.5
    // becomes 0. The coordinate 16383.99 is stored as 3FFFFD71. Sizes and shares are held this
    // way, while a coordinate or point count outside its range refuses the whole line.
    const LineCase lines[] = {
        {"lay_tiles tiles 0 length 12\nend_lay_tiles\n", {{true, "009D00000000000C00000000", "10@8+4 0..0 1..0 0..0 ;\n"}, {"lay_tiles tiles 0 length 12\nend_lay_tiles\n#0", "10@8+4 0..0 1..0 0..0 ;\n"}, ""}, {true, "", ""}},
        {"lay_tiles tiles 1 length 100\n" + three + "end_lay_tiles\n", {{true, "009D00000000006400000001000A141E000C8000000840000000800000018000000040000000C0000000199A0000333300030003000100000002000000020000000500000003000000020000FFFC0000FFFB0000FFFD0000FFFE0000FFFE0000FFFB0000", "10@8+4 0..0 1..0 0..0 ;14@12+4 324..0 0..0 0..0 ;5@16+4 0..0 0..2097152 0..0 Width;5@20+4 0..0 0..2097152 0..0 Height;5@24+4 0..0 0..65536 0..0 ;5@28+4 0..0 0..2097152 0..0 ;5@32+4 0..0 0..65536 0..0 ;5@36+4 0..0 0..65536 0..0 ;5@40+4 0..0 0..65536 0..0 ;5@44+4 0..0 0..65536 0..0 ;4@48+2 3..100 0..0 0..0 ;4@50+2 3..100 0..0 0..0 ;9@52+4 0..0 1..0 0..0 ;9@56+4 0..0 1..0 0..0 ;9@60+4 0..0 1..0 0..0 ;9@64+4 0..0 1..0 0..0 ;9@68+4 0..0 1..0 0..0 ;9@72+4 0..0 1..0 0..0 ;9@76+4 0..0 1..0 0..0 ;9@80+4 0..0 1..0 0..0 ;9@84+4 0..0 1..0 0..0 ;9@88+4 0..0 1..0 0..0 ;9@92+4 0..0 1..0 0..0 ;9@96+4 0..0 1..0 0..0 ;\n"}, {"lay_tiles tiles 1 length 100\n  mosaic_tile color red 10 green 20 blue 30 width 12.50 length  8.25 pressure  0.50 grout  1.50 random_cut  0.25 random_width  0.75 random_length  0.10 random_grout  0.20 n_pts 3 n_out_pts 3\n    mosaic_tile_boundary_point x  1.00 y  2.00\n    mosaic_tile_boundary_point x  2.00 y  5.00\n    mosaic_tile_boundary_point x  3.00 y  2.00\n    mosaic_tile_boundary_point x -4.00 y -5.00\n    mosaic_tile_boundary_point x -3.00 y -2.00\n    mosaic_tile_boundary_point x -2.00 y -5.00\nend_lay_tiles\n#0", "10@8+4 0..0 1..0 0..0 ;14@12+4 324..0 0..0 0..0 ;5@16+4 0..0 0..2097152 0..0 Width;5@20+4 0..0 0..2097152 0..0 Height;5@24+4 0..0 0..65536 0..0 ;5@28+4 0..0 0..2097152 0..0 ;5@32+4 0..0 0..65536 0..0 ;5@36+4 0..0 0..65536 0..0 ;5@40+4 0..0 0..65536 0..0 ;5@44+4 0..0 0..65536 0..0 ;4@48+2 3..100 0..0 0..0 ;4@50+2 3..100 0..0 0..0 ;9@52+4 0..0 1..0 0..0 ;9@56+4 0..0 1..0 0..0 ;9@60+4 0..0 1..0 0..0 ;9@64+4 0..0 1..0 0..0 ;9@68+4 0..0 1..0 0..0 ;9@72+4 0..0 1..0 0..0 ;9@76+4 0..0 1..0 0..0 ;9@80+4 0..0 1..0 0..0 ;9@84+4 0..0 1..0 0..0 ;9@88+4 0..0 1..0 0..0 ;9@92+4 0..0 1..0 0..0 ;9@96+4 0..0 1..0 0..0 ;\n"}, ""}, {true, "{000A141E 819200 540672 32768 98304 16384 49152 6554 13107 | 3: 65536,131072 131072,327680 196608,131072 65536,131072 [65536 131072 196608 327680] | 3: -262144,-327680 -196608,-131072 -131072,-327680 -262144,-327680 [-262144 -327680 -131072 -131072]}", "same"}},
        // Values held to their ranges; coordinates at their ends.
        {"lay_tiles tiles 2 length 196\n" +
             MosaicTileLine(4, 3, "color red 300 green -2 blue 30 width 20000 length -1 pressure 2 grout 1.5 "
                                  "random_cut -0.5 random_width 0.75 random_length 9 random_grout 0.2") +
             "    mosaic_tile_boundary_point x 16383.99 y -16383.99\n" + MosaicPointLines(3) +
             MosaicPointLines(3, -16383.5, 16380) + three + "end_lay_tiles\n",
         {{true, "009D0000000000C40000000200FF001E3FFFFFFF000000000001000000018000000000000000C0000001000000003333000400033FFFFD71C000028F000100000002000000020000000500000003000000020000C00080003FFC0000C00180003FFF0000C00280003FFC0000000A141E000C8000000840000000800000018000000040000000C0000000199A0000333300030003000100000002000000020000000500000003000000020000FFFC0000FFFB0000FFFD0000FFFE0000FFFE0000FFFB0000", "10@8+4 0..0 1..0 0..0 ;14@12+4 324..0 0..0 0..0 ;5@16+4 0..0 0..2097152 0..0 Width;5@20+4 0..0 0..2097152 0..0 Height;5@24+4 0..0 0..65536 0..0 ;5@28+4 0..0 0..2097152 0..0 ;5@32+4 0..0 0..65536 0..0 ;5@36+4 0..0 0..65536 0..0 ;5@40+4 0..0 0..65536 0..0 ;5@44+4 0..0 0..65536 0..0 ;4@48+2 3..100 0..0 0..0 ;4@50+2 3..100 0..0 0..0 ;9@52+4 0..0 1..0 0..0 ;9@56+4 0..0 1..0 0..0 ;9@60+4 0..0 1..0 0..0 ;9@64+4 0..0 1..0 0..0 ;9@68+4 0..0 1..0 0..0 ;9@72+4 0..0 1..0 0..0 ;9@76+4 0..0 1..0 0..0 ;9@80+4 0..0 1..0 0..0 ;9@84+4 0..0 1..0 0..0 ;9@88+4 0..0 1..0 0..0 ;9@92+4 0..0 1..0 0..0 ;9@96+4 0..0 1..0 0..0 ;9@100+4 0..0 1..0 0..0 ;9@104+4 0..0 1..0 0..0 ;14@108+4 324..0 0..0 0..0 ;5@112+4 0..0 0..2097152 0..0 Width;5@116+4 0..0 0..2097152 0..0 Height;5@120+4 0..0 0..65536 0..0 ;5@124+4 0..0 0..2097152 0..0 ;5@128+4 0..0 0..65536 0..0 ;5@132+4 0..0 0..65536 0..0 ;5@136+4 0..0 0..65536 0..0 ;5@140+4 0..0 0..65536 0..0 ;4@144+2 3..100 0..0 0..0 ;4@146+2 3..100 0..0 0..0 ;9@148+4 0..0 1..0 0..0 ;9@152+4 0..0 1..0 0..0 ;9@156+4 0..0 1..0 0..0 ;9@160+4 0..0 1..0 0..0 ;9@164+4 0..0 1..0 0..0 ;9@168+4 0..0 1..0 0..0 ;9@172+4 0..0 1..0 0..0 ;9@176+4 0..0 1..0 0..0 ;9@180+4 0..0 1..0 0..0 ;9@184+4 0..0 1..0 0..0 ;9@188+4 0..0 1..0 0..0 ;9@192+4 0..0 1..0 0..0 ;\n"}, {"lay_tiles tiles 2 length 196\n  mosaic_tile color red 255 green 0 blue 30 width 16384.00 length  0.00 pressure  1.00 grout  1.50 random_cut  0.00 random_width  0.75 random_length  1.00 random_grout  0.20 n_pts 4 n_out_pts 3\n    mosaic_tile_boundary_point x 16383.99 y -16383.99\n    mosaic_tile_boundary_point x  1.00 y  2.00\n    mosaic_tile_boundary_point x  2.00 y  5.00\n    mosaic_tile_boundary_point x  3.00 y  2.00\n    mosaic_tile_boundary_point x -16383.50 y 16380.00\n    mosaic_tile_boundary_point x -16382.50 y 16383.00\n    mosaic_tile_boundary_point x -16381.50 y 16380.00\n  mosaic_tile color red 10 green 20 blue 30 width 12.50 length  8.25 pressure  0.50 grout  1.50 random_cut  0.25 random_width  0.75 random_length  0.10 random_grout  0.20 n_pts 3 n_out_pts 3\n    mosaic_tile_boundary_point x  1.00 y  2.00\n    mosaic_tile_boundary_point x  2.00 y  5.00\n    mosaic_tile_boundary_point x  3.00 y  2.00\n    mosaic_tile_boundary_point x -4.00 y -5.00\n    mosaic_tile_boundary_point x -3.00 y -2.00\n    mosaic_tile_boundary_point x -2.00 y -5.00\nend_lay_tiles\n#0", "10@8+4 0..0 1..0 0..0 ;14@12+4 324..0 0..0 0..0 ;5@16+4 0..0 0..2097152 0..0 Width;5@20+4 0..0 0..2097152 0..0 Height;5@24+4 0..0 0..65536 0..0 ;5@28+4 0..0 0..2097152 0..0 ;5@32+4 0..0 0..65536 0..0 ;5@36+4 0..0 0..65536 0..0 ;5@40+4 0..0 0..65536 0..0 ;5@44+4 0..0 0..65536 0..0 ;4@48+2 3..100 0..0 0..0 ;4@50+2 3..100 0..0 0..0 ;9@52+4 0..0 1..0 0..0 ;9@56+4 0..0 1..0 0..0 ;9@60+4 0..0 1..0 0..0 ;9@64+4 0..0 1..0 0..0 ;9@68+4 0..0 1..0 0..0 ;9@72+4 0..0 1..0 0..0 ;9@76+4 0..0 1..0 0..0 ;9@80+4 0..0 1..0 0..0 ;9@84+4 0..0 1..0 0..0 ;9@88+4 0..0 1..0 0..0 ;9@92+4 0..0 1..0 0..0 ;9@96+4 0..0 1..0 0..0 ;9@100+4 0..0 1..0 0..0 ;9@104+4 0..0 1..0 0..0 ;14@108+4 324..0 0..0 0..0 ;5@112+4 0..0 0..2097152 0..0 Width;5@116+4 0..0 0..2097152 0..0 Height;5@120+4 0..0 0..65536 0..0 ;5@124+4 0..0 0..2097152 0..0 ;5@128+4 0..0 0..65536 0..0 ;5@132+4 0..0 0..65536 0..0 ;5@136+4 0..0 0..65536 0..0 ;5@140+4 0..0 0..65536 0..0 ;4@144+2 3..100 0..0 0..0 ;4@146+2 3..100 0..0 0..0 ;9@148+4 0..0 1..0 0..0 ;9@152+4 0..0 1..0 0..0 ;9@156+4 0..0 1..0 0..0 ;9@160+4 0..0 1..0 0..0 ;9@164+4 0..0 1..0 0..0 ;9@168+4 0..0 1..0 0..0 ;9@172+4 0..0 1..0 0..0 ;9@176+4 0..0 1..0 0..0 ;9@180+4 0..0 1..0 0..0 ;9@184+4 0..0 1..0 0..0 ;9@188+4 0..0 1..0 0..0 ;9@192+4 0..0 1..0 0..0 ;\n"}, ""}, {true, "{00FF001E 1073741823 0 65536 98304 0 49152 65536 13107 | 4: 1073741169,-1073741169 65536,131072 131072,327680 196608,131072 1073741169,-1073741169 [65536 -1073741169 1073741169 327680] | 3: -1073709056,1073479680 -1073643520,1073676288 -1073577984,1073479680 -1073709056,1073479680 [-1073709056 1073479680 -1073577984 1073676288]}{000A141E 819200 540672 32768 98304 16384 49152 6554 13107 | 3: 65536,131072 131072,327680 196608,131072 65536,131072 [65536 131072 196608 327680] | 3: -262144,-327680 -196608,-131072 -131072,-327680 -262144,-327680 [-262144 -327680 -131072 -131072]}", "same"}},
        // Refused: the length not the tiles', fewer tiles than the count, no
        // closing line, text after it, a count held to its most, an outline
        // of too many points or too few, a coordinate beyond 16384 pixels.
        {"lay_tiles tiles 1 length 104\n" + three + "end_lay_tiles\n", {{false, "", ""}, {"#0", ""}, "The script text could not be read: The value is outside the range of the setting (line 9)."}, {true, "", "same"}},
        {"lay_tiles tiles 2 length 100\n" + three + "end_lay_tiles\n", {{false, "", ""}, {"#0", ""}, "The script text could not be read: A continuation line begins with the wrong keyword (line 9)."}, {true, "", "same"}},
        {"lay_tiles tiles 1 length 100\n" + three, {{false, "", ""}, {"#0", ""}, "The script text could not be read: The file ends where a continuation line was expected (line 9)."}, {true, "", "same"}},
        {"lay_tiles tiles 1 length 100\n" + three + "end_lay_tiles now\n", {{false, "", ""}, {"#0", ""}, "The script text could not be read: Unexpected text at the end of the line (line 9)."}, {true, "", "same"}},
        {"lay_tiles tiles 1 length 100 more\n" + three + "end_lay_tiles\n", {{false, "", ""}, {"#0", ""}, "The script text could not be read: Unexpected text at the end of the line (line 1)."}, {true, "", "same"}},
        {"lay_tiles tiles 1000001 length 12\nend_lay_tiles\n", {{false, "", ""}, {"#0", ""}, "The script text could not be read: A continuation line begins with the wrong keyword (line 2)."}, {true, "", "same"}},
        {"lay_tiles tiles 1 length 32796\n" + MosaicTileLine(4090, 3) + MosaicPointLines(4093) + "end_lay_tiles\n",
         {{false, "", ""}, {"#0", ""}, "The script text could not be read: The value is outside the range of the setting: mosaic_tile n_pts (line 2)."}, {true, "", "same"}},
        {"lay_tiles tiles 1 length 92\n" + MosaicTileLine(2, 3) + MosaicPointLines(5) + "end_lay_tiles\n", {{false, "", ""}, {"#0", ""}, "The script text could not be read: The value is outside the range of the setting: mosaic_tile n_pts (line 2)."}, {true, "", "same"}},
        {"lay_tiles tiles 1 length 100\n" + MosaicTileLine(3, 3) + MosaicPointLines(5) +
             "    mosaic_tile_boundary_point x 16384.01 y 0\nend_lay_tiles\n",
         {{false, "", ""}, {"#0", ""}, "The script text could not be read: The value is outside the range of the setting: mosaic_tile_boundary_point x (line 8)."}, {true, "", "same"}},
        {"lay_tiles tiles 1 length 100\n" + MosaicTileLine(3, 3) + MosaicPointLines(2) +
             "    mosaic_tile x 1 y 1\n" + MosaicPointLines(3) + "end_lay_tiles\n",
         {{false, "", ""}, {"#0", ""}, "The script text could not be read: A continuation line begins with the wrong keyword (line 5)."}, {true, "", "same"}},
    };
    for (const LineCase& c : lines) {
        const orvella_test::LineRecord record = orvella_test::session_line_record(c.line, alerts.shown);
        // Plays the bytes the line gave, which are empty for a refused one. made.size() is taken
        // before the playback begins, so only tiles made by this case are described.
        const MosaicLayingPlay played =
            MosaicPlayedLaying(orvella_test::session_bytes_of_hex(record.forms.hex), mosaic, doc, mosaic.made.size());
        EXPECT_EQ(record, c.record) << c.line;
        EXPECT_EQ(played, c.played) << c.line;
    }

    // The most points an outline holds: read, written back to the same
    // bytes, listed and played whole.
    const std::string most =
        "lay_tiles tiles 1 length 32788\n" + MosaicTileLine(4089, 3) + MosaicPointLines(4092) + "end_lay_tiles\n";
    bool read = false;
    const std::vector<unsigned char> bytes = orvella_test::session_from_text(most, &read);
    ASSERT_TRUE(read);
    // 12 for header and count, 40 for the tile's head and 4092 points of 8 bytes each.
    EXPECT_EQ(bytes.size(), 32788u);
    EXPECT_EQ(orvella_test::session_from_text(orvella_test::session_to_text(bytes)), bytes);
    const std::string listed = orvella_test::session_list_text(bytes);
    // Each listed element ends in a semicolon: one for the count, eleven for the tile's colour,
    // eight values and two point counts, and two for each of the 4092 points.
    EXPECT_EQ(std::count(listed.begin(), listed.end(), ';'), 1 + 11 + 2 * 4092);
    EXPECT_EQ(listed.find("refused"), std::string::npos);
    EXPECT_EQ(MosaicPlayedLaying(bytes, mosaic, doc, mosaic.made.size()).recorded, "same");
    // New tiles join the end of the canvas's list, so the head's prev is the one just laid, behind
    // the tiles of the earlier cases.
    const TileOutline& laid = *Picture::mosaic_tile_of(doc->mosaic_tiles.prev)->outline;
    EXPECT_EQ(laid.count, 4089);
    // One point more than the count, the repeat of the first that closes the outline.
    ASSERT_EQ(laid.points.size(), 4090u);
    EXPECT_EQ(laid.points.back(), laid.points.front());

    // Stored tokens: the one tile above, its values changed at byte offsets
    // (the count at 8, the point counts at 48 and 50, the length at 4), cut
    // short or followed by other tokens.
    const std::string tile =
        orvella_test::session_line_forms("lay_tiles tiles 1 length 100\n" + three + "end_lay_tiles\n").hex;
    // Overwrites digits at a byte offset, two hex digits to a byte, and keeps the token's size.
    // with(48, "0FA0") sets the tile's point count to 4000 while the data still holds three, and
    // with(8, "00000002") claims a second tile that the token lacks.
    const auto with = [&tile](size_t at, const std::string& digits) {
        return tile.substr(0, 2 * at) + digits + tile.substr(2 * at + digits.size());
    };
    // A rerender_mosaic token of 8 bytes, a header with no data. Placed after a laying it shows
    // whether the playback went on: it is recorded again only where the laying before it was
    // accepted.
    const std::string rerender = "00DF000000000008";
    struct TokenCase {
        std::string hex;
        orvella_test::TokenRecord record;
        MosaicLayingPlay played;
    };
    // A bad count or length stops the print with "#3" and the playback before any tile. The
    // listing shows the values that lie within the token, then "refused", and carries on with the
    // token after it. A length 4 bytes too long is the exception: all values are listed without a
    // refusal, yet it neither prints nor plays. A session cut inside the token lists nothing and
    // ends with "#6".
    const TokenCase tokens[] = {
        {"009D00000000000C00000000" + rerender, {{"lay_tiles tiles 0 length 12\nend_lay_tiles\nrerender_mosaic\n#0", "10@8+4 0..0 1..0 0..0 ;\n\n"}, 0}, {true, "", "00DF000000000008"}},
        // Counts beyond the token's data, another token after it: the script
        // list shows nothing from past the token's end.
        {with(8, "00000002") + rerender, {{"#3", "10@8+4 0..0 1..0 0..0 ;14@12+4 324..0 0..0 0..0 ;5@16+4 0..0 0..2097152 0..0 Width;5@20+4 0..0 0..2097152 0..0 Height;5@24+4 0..0 0..65536 0..0 ;5@28+4 0..0 0..2097152 0..0 ;5@32+4 0..0 0..65536 0..0 ;5@36+4 0..0 0..65536 0..0 ;5@40+4 0..0 0..65536 0..0 ;5@44+4 0..0 0..65536 0..0 ;4@48+2 3..100 0..0 0..0 ;4@50+2 3..100 0..0 0..0 ;9@52+4 0..0 1..0 0..0 ;9@56+4 0..0 1..0 0..0 ;9@60+4 0..0 1..0 0..0 ;9@64+4 0..0 1..0 0..0 ;9@68+4 0..0 1..0 0..0 ;9@72+4 0..0 1..0 0..0 ;9@76+4 0..0 1..0 0..0 ;9@80+4 0..0 1..0 0..0 ;9@84+4 0..0 1..0 0..0 ;9@88+4 0..0 1..0 0..0 ;9@92+4 0..0 1..0 0..0 ;9@96+4 0..0 1..0 0..0 ;refused\n\n"}, 0}, {false, "", ""}},
        {with(8, "00000002") + tile, {{"#3", "10@8+4 0..0 1..0 0..0 ;14@12+4 324..0 0..0 0..0 ;5@16+4 0..0 0..2097152 0..0 Width;5@20+4 0..0 0..2097152 0..0 Height;5@24+4 0..0 0..65536 0..0 ;5@28+4 0..0 0..2097152 0..0 ;5@32+4 0..0 0..65536 0..0 ;5@36+4 0..0 0..65536 0..0 ;5@40+4 0..0 0..65536 0..0 ;5@44+4 0..0 0..65536 0..0 ;4@48+2 3..100 0..0 0..0 ;4@50+2 3..100 0..0 0..0 ;9@52+4 0..0 1..0 0..0 ;9@56+4 0..0 1..0 0..0 ;9@60+4 0..0 1..0 0..0 ;9@64+4 0..0 1..0 0..0 ;9@68+4 0..0 1..0 0..0 ;9@72+4 0..0 1..0 0..0 ;9@76+4 0..0 1..0 0..0 ;9@80+4 0..0 1..0 0..0 ;9@84+4 0..0 1..0 0..0 ;9@88+4 0..0 1..0 0..0 ;9@92+4 0..0 1..0 0..0 ;9@96+4 0..0 1..0 0..0 ;refused\n10@108+4 0..0 1..0 0..0 ;14@112+4 324..0 0..0 0..0 ;5@116+4 0..0 0..2097152 0..0 Width;5@120+4 0..0 0..2097152 0..0 Height;5@124+4 0..0 0..65536 0..0 ;5@128+4 0..0 0..2097152 0..0 ;5@132+4 0..0 0..65536 0..0 ;5@136+4 0..0 0..65536 0..0 ;5@140+4 0..0 0..65536 0..0 ;5@144+4 0..0 0..65536 0..0 ;4@148+2 3..100 0..0 0..0 ;4@150+2 3..100 0..0 0..0 ;9@152+4 0..0 1..0 0..0 ;9@156+4 0..0 1..0 0..0 ;9@160+4 0..0 1..0 0..0 ;9@164+4 0..0 1..0 0..0 ;9@168+4 0..0 1..0 0..0 ;9@172+4 0..0 1..0 0..0 ;9@176+4 0..0 1..0 0..0 ;9@180+4 0..0 1..0 0..0 ;9@184+4 0..0 1..0 0..0 ;9@188+4 0..0 1..0 0..0 ;9@192+4 0..0 1..0 0..0 ;9@196+4 0..0 1..0 0..0 ;\n"}, 0}, {false, "", ""}},
        {with(48, "0FA0") + tile, {{"#3", "10@8+4 0..0 1..0 0..0 ;14@12+4 324..0 0..0 0..0 ;5@16+4 0..0 0..2097152 0..0 Width;5@20+4 0..0 0..2097152 0..0 Height;5@24+4 0..0 0..65536 0..0 ;5@28+4 0..0 0..2097152 0..0 ;5@32+4 0..0 0..65536 0..0 ;5@36+4 0..0 0..65536 0..0 ;5@40+4 0..0 0..65536 0..0 ;5@44+4 0..0 0..65536 0..0 ;4@48+2 3..100 0..0 0..0 ;4@50+2 3..100 0..0 0..0 ;refused\n10@108+4 0..0 1..0 0..0 ;14@112+4 324..0 0..0 0..0 ;5@116+4 0..0 0..2097152 0..0 Width;5@120+4 0..0 0..2097152 0..0 Height;5@124+4 0..0 0..65536 0..0 ;5@128+4 0..0 0..2097152 0..0 ;5@132+4 0..0 0..65536 0..0 ;5@136+4 0..0 0..65536 0..0 ;5@140+4 0..0 0..65536 0..0 ;5@144+4 0..0 0..65536 0..0 ;4@148+2 3..100 0..0 0..0 ;4@150+2 3..100 0..0 0..0 ;9@152+4 0..0 1..0 0..0 ;9@156+4 0..0 1..0 0..0 ;9@160+4 0..0 1..0 0..0 ;9@164+4 0..0 1..0 0..0 ;9@168+4 0..0 1..0 0..0 ;9@172+4 0..0 1..0 0..0 ;9@176+4 0..0 1..0 0..0 ;9@180+4 0..0 1..0 0..0 ;9@184+4 0..0 1..0 0..0 ;9@188+4 0..0 1..0 0..0 ;9@192+4 0..0 1..0 0..0 ;9@196+4 0..0 1..0 0..0 ;\n"}, 0}, {false, "", ""}},
        {with(50, "0004") + tile, {{"#3", "10@8+4 0..0 1..0 0..0 ;14@12+4 324..0 0..0 0..0 ;5@16+4 0..0 0..2097152 0..0 Width;5@20+4 0..0 0..2097152 0..0 Height;5@24+4 0..0 0..65536 0..0 ;5@28+4 0..0 0..2097152 0..0 ;5@32+4 0..0 0..65536 0..0 ;5@36+4 0..0 0..65536 0..0 ;5@40+4 0..0 0..65536 0..0 ;5@44+4 0..0 0..65536 0..0 ;4@48+2 3..100 0..0 0..0 ;4@50+2 3..100 0..0 0..0 ;9@52+4 0..0 1..0 0..0 ;9@56+4 0..0 1..0 0..0 ;9@60+4 0..0 1..0 0..0 ;9@64+4 0..0 1..0 0..0 ;9@68+4 0..0 1..0 0..0 ;9@72+4 0..0 1..0 0..0 ;refused\n10@108+4 0..0 1..0 0..0 ;14@112+4 324..0 0..0 0..0 ;5@116+4 0..0 0..2097152 0..0 Width;5@120+4 0..0 0..2097152 0..0 Height;5@124+4 0..0 0..65536 0..0 ;5@128+4 0..0 0..2097152 0..0 ;5@132+4 0..0 0..65536 0..0 ;5@136+4 0..0 0..65536 0..0 ;5@140+4 0..0 0..65536 0..0 ;5@144+4 0..0 0..65536 0..0 ;4@148+2 3..100 0..0 0..0 ;4@150+2 3..100 0..0 0..0 ;9@152+4 0..0 1..0 0..0 ;9@156+4 0..0 1..0 0..0 ;9@160+4 0..0 1..0 0..0 ;9@164+4 0..0 1..0 0..0 ;9@168+4 0..0 1..0 0..0 ;9@172+4 0..0 1..0 0..0 ;9@176+4 0..0 1..0 0..0 ;9@180+4 0..0 1..0 0..0 ;9@184+4 0..0 1..0 0..0 ;9@188+4 0..0 1..0 0..0 ;9@192+4 0..0 1..0 0..0 ;9@196+4 0..0 1..0 0..0 ;\n"}, 0}, {false, "", ""}},
        {"009D00000000000C000F4240" + rerender, {{"#3", "10@8+4 0..0 1..0 0..0 ;refused\n\n"}, 0}, {false, "", ""}},
        {with(8, "000F4241"), {{"#3", "10@8+4 0..0 1..0 0..0 ;refused\n"}, 0}, {false, "", ""}},
        {with(8, "FFFFFFFF") + rerender, {{"#3", "10@8+4 0..0 1..0 0..0 ;refused\n\n"}, 0}, {false, "", ""}},
        {with(48, "0002") + rerender, {{"#3", "10@8+4 0..0 1..0 0..0 ;14@12+4 324..0 0..0 0..0 ;5@16+4 0..0 0..2097152 0..0 Width;5@20+4 0..0 0..2097152 0..0 Height;5@24+4 0..0 0..65536 0..0 ;5@28+4 0..0 0..2097152 0..0 ;5@32+4 0..0 0..65536 0..0 ;5@36+4 0..0 0..65536 0..0 ;5@40+4 0..0 0..65536 0..0 ;5@44+4 0..0 0..65536 0..0 ;4@48+2 3..100 0..0 0..0 ;refused\n\n"}, 0}, {false, "", ""}},
        // A length that ends inside the last point, or past the values; the
        // session cut inside the token.
        {with(4, "00000060").substr(0, 2 * 96) + rerender, {{"#3", "10@8+4 0..0 1..0 0..0 ;14@12+4 324..0 0..0 0..0 ;5@16+4 0..0 0..2097152 0..0 Width;5@20+4 0..0 0..2097152 0..0 Height;5@24+4 0..0 0..65536 0..0 ;5@28+4 0..0 0..2097152 0..0 ;5@32+4 0..0 0..65536 0..0 ;5@36+4 0..0 0..65536 0..0 ;5@40+4 0..0 0..65536 0..0 ;5@44+4 0..0 0..65536 0..0 ;4@48+2 3..100 0..0 0..0 ;4@50+2 3..100 0..0 0..0 ;9@52+4 0..0 1..0 0..0 ;9@56+4 0..0 1..0 0..0 ;9@60+4 0..0 1..0 0..0 ;9@64+4 0..0 1..0 0..0 ;9@68+4 0..0 1..0 0..0 ;9@72+4 0..0 1..0 0..0 ;refused\n\n"}, 0}, {false, "", ""}},
        {with(4, "00000068") + "00000000" + rerender, {{"#3", "10@8+4 0..0 1..0 0..0 ;14@12+4 324..0 0..0 0..0 ;5@16+4 0..0 0..2097152 0..0 Width;5@20+4 0..0 0..2097152 0..0 Height;5@24+4 0..0 0..65536 0..0 ;5@28+4 0..0 0..2097152 0..0 ;5@32+4 0..0 0..65536 0..0 ;5@36+4 0..0 0..65536 0..0 ;5@40+4 0..0 0..65536 0..0 ;5@44+4 0..0 0..65536 0..0 ;4@48+2 3..100 0..0 0..0 ;4@50+2 3..100 0..0 0..0 ;9@52+4 0..0 1..0 0..0 ;9@56+4 0..0 1..0 0..0 ;9@60+4 0..0 1..0 0..0 ;9@64+4 0..0 1..0 0..0 ;9@68+4 0..0 1..0 0..0 ;9@72+4 0..0 1..0 0..0 ;9@76+4 0..0 1..0 0..0 ;9@80+4 0..0 1..0 0..0 ;9@84+4 0..0 1..0 0..0 ;9@88+4 0..0 1..0 0..0 ;9@92+4 0..0 1..0 0..0 ;9@96+4 0..0 1..0 0..0 ;\n\n"}, 0}, {false, "", ""}},
        // An erasing whose count claims a second place the token lacks.
        {"009E000000000014" "00000002" "0005000000060000" + tile, {{"#3", "10@8+4 0..0 1..0 0..0 ;refused\n10@28+4 0..0 1..0 0..0 ;14@32+4 324..0 0..0 0..0 ;5@36+4 0..0 0..2097152 0..0 Width;5@40+4 0..0 0..2097152 0..0 Height;5@44+4 0..0 0..65536 0..0 ;5@48+4 0..0 0..2097152 0..0 ;5@52+4 0..0 0..65536 0..0 ;5@56+4 0..0 0..65536 0..0 ;5@60+4 0..0 0..65536 0..0 ;5@64+4 0..0 0..65536 0..0 ;4@68+2 3..100 0..0 0..0 ;4@70+2 3..100 0..0 0..0 ;9@72+4 0..0 1..0 0..0 ;9@76+4 0..0 1..0 0..0 ;9@80+4 0..0 1..0 0..0 ;9@84+4 0..0 1..0 0..0 ;9@88+4 0..0 1..0 0..0 ;9@92+4 0..0 1..0 0..0 ;9@96+4 0..0 1..0 0..0 ;9@100+4 0..0 1..0 0..0 ;9@104+4 0..0 1..0 0..0 ;9@108+4 0..0 1..0 0..0 ;9@112+4 0..0 1..0 0..0 ;9@116+4 0..0 1..0 0..0 ;\n"}, 0}, {false, "", ""}},
        {tile.substr(0, 2 * 60), {{"#6", ""}, 2}, {false, "", ""}},
    };
    for (const TokenCase& c : tokens) {
        const orvella_test::TokenRecord record = orvella_test::session_token_record(c.hex, alerts.shown);
        // Played from the damaged bytes themselves and not from a text form, since most of these
        // tokens have none. As above, the tile count is taken before the playback, so an empty
        // `tiles` means that this token laid nothing.
        const MosaicLayingPlay played =
            MosaicPlayedLaying(orvella_test::session_bytes_of_hex(c.hex), mosaic, doc, mosaic.made.size());
        EXPECT_EQ(record, c.record) << c.hex;
        EXPECT_EQ(played, c.played) << c.hex;
    }
}

} // namespace
} // namespace effects_test
