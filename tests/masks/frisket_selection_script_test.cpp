// The "frisket_selection" script line: the text form of path selections
// (polygons, control points, holes, names and flags) read and written back,
// and lines that must be refused.
#include "masks/frisket_selection_script.h"

#include "masks/frisket_pack.h"
#include "script_lines_fixture.h"

#include <string>

namespace Utility = Zantiq::Orvella::Utility;

namespace Masks = Zantiq::Orvella::Masks;

namespace {

using masks_test::square;
using masks_test::with_holes;

// The fixture passes the function that attaches the frisket_selection handlers to ScriptLinesTest,
// so Read in these tests goes through the handlers under test.
class FrisketSelectionScript : public masks_test::ScriptLinesTest {
protected:
    FrisketSelectionScript() : ScriptLinesTest(Masks::attach_frisket_selection_script) {}
};

// This is already the exact form the writer produces, padding and word order included, so it can
// serve both as input and as expected output. It covers a named polygon with a hole and a record
// made of control points alone.
const char* const kWindow =
    "frisket_selection create_undo top 2 left 3 bottom 40 right 41 count 2 feather    1.50\n"
    "frisket points 5 holes 1 opacity 30000 name \"Window\" winding\n"
    "frisket_start_points\n"
    "  fpnt x    3.00 y    2.00\n"
    "  fpnt x   41.00 y    2.00\n"
    "  fpnt x   41.00 y   40.25\n"
    "  fpnt x    3.00 y   40.25\n"
    "  fpnt x    3.00 y    2.00\n"
    "frisket_end_points\n"
    "frisket_hole 0\n"
    "frisket points 4 holes 0 inverted\n"
    "frisket_start_points\n"
    "  fpnt x   10.00 y   10.00\n"
    "  fpnt x   20.00 y   10.00\n"
    "  fpnt x   15.00 y   20.00\n"
    "  fpnt x   10.00 y   10.00\n"
    "frisket_end_points\n"
    "end_frisket\n"
    "frisket_end_hole 0\n"
    "end_frisket\n"
    "frisket cpoints 1 holes 0 bezier_closed control_points\n"
    "frisket_start_points\n"
    "cpt fl 3 x    1.000 y    2.000 c1x    3.000 c1y    4.500 c2x    5.000 c2y    6.125\n"
    "frisket_end_points\n"
    "end_frisket\n"
    "frisket_selection_end\n";

TEST_F(FrisketSelectionScript, TheTextFormReadsAndWritesBackTheSameLines) {
    bool ok = false;
    EXPECT_EQ(Read(kWindow, &ok), kWindow);
    EXPECT_TRUE(ok);
}

TEST_F(FrisketSelectionScript, AWrittenRecordReadsBackToTheSameOutline) {
    frisket* f = with_holes(square(1.25, 2.5, 30), {square(5, 5, 2)});
    f->name = TKvoStringUTF8("Door");
    f->feather_radius = 65536 * 3;
    f->opacity = 65535;
    // frisket_to_text gives the record's lines without the surrounding selection lines, so the
    // test supplies the header and the end itself.
    const std::string text = "frisket_selection top 0 left 0 bottom 10 right 10 count 1 feather    0.00\n" +
                             Masks::frisket_to_text(f) + "frisket_selection_end\n";
    // The record is freed before the text is read, so whatever comes back can come from the text
    // alone.
    freefrisket(f);
    bool ok = false;
    EXPECT_EQ(Read(text, &ok), text);
    EXPECT_TRUE(ok) << text;
}

// A polygon's points in the text are those of its packed record, the closing
// point (the first again) included: a triangle is "points 4" and four lines,
// and reads back to a record of three corners. A text of older builds, which
// left the closing point out, reads to the same record.
TEST_F(FrisketSelectionScript, APolygonCountsItsClosingPoint) {
    const std::string head = "frisket_selection top 0 left 0 bottom 30 right 30 count 1 feather    0.00\n";
    const std::string corners = "  fpnt x    1.00 y    1.00\n  fpnt x   20.00 y    1.00\n  fpnt x   10.00 y   20.00\n";
    const std::string tail = "frisket_end_points\nend_frisket\nfrisket_selection_end\n";
    const std::string part = head + "frisket points 4 holes 0\nfrisket_start_points\n" + corners +
                             "  fpnt x    1.00 y    1.00\n" + tail;
    const std::string older = head + "frisket points 3 holes 0\nfrisket_start_points\n" + corners + tail;
    for (const std::string& text : {part, older}) {
        bool ok = false;
        // Both inputs are compared with part, not with themselves: the older text comes back with
        // \"points 4\" and the first corner repeated as a fourth line.
        EXPECT_EQ(Read(text, &ok), part) << text;
        EXPECT_TRUE(ok) << text;
    }
    frisket* f = square(1.0, 1.0, 19);
    // rfind with position 0 can match only at the very start, so this tests the prefix without
    // searching the rest of the text.
    EXPECT_EQ(Masks::frisket_to_text(f).rfind("frisket points 5 holes 0", 0), 0u)
        << "a square's four corners and its closing point";
    freefrisket(f);
}

TEST_F(FrisketSelectionScript, WrongLinesAreRefused) {
    const std::string good = kWindow;
    const auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        // The first occurrence is the one replaced, and the check that it exists keeps a misspelt
        // phrase from passing as a damaged line. For \"frisket points 4\" that occurrence is the
        // hole's line.
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return text.replace(at, from.size(), to);
    };
    // Each case breaks one rule of the good text: holes are numbered from 0, opacity comes before
    // name, the counts match the records and points that follow, the end line is present, words
    // are known, and nothing trails the header.
    const std::string cases[] = {
        replaced("frisket_hole 0", "frisket_hole 1"),
        replaced("opacity 30000 name \"Window\"", "name \"Window\" opacity 30000"),
        replaced("count 2", "count 3"),
        replaced("frisket_selection_end\n", ""),
        replaced("  fpnt x   41.00 y    2.00\n", ""),
        replaced("frisket points 4", "frisket dots 4"),
        replaced("feather    1.50", "feather    1.50 more"),
    };
    for (const std::string& text : cases) {
        // Starting from true means that Read has to clear the flag itself; a value left untouched
        // would fail the test.
        bool ok = true;
        Read(text, &ok);
        EXPECT_FALSE(ok) << text;
    }
}

TEST_F(FrisketSelectionScript, ValuesOutOfRangeAreBroughtIntoIt) {
    // Two values exceed their limits: top is raised from -40000 to -32767 and feather is lowered
    // from 80 to 50. The line is still accepted, unlike the wrong lines above.
    const std::string text = "frisket_selection top -40000 left 0 bottom 10 right 10 count 0 feather 80\n"
                             "frisket_selection_end\n";
    bool ok = false;
    EXPECT_EQ(Read(text, &ok),
              "frisket_selection top -32767 left 0 bottom 10 right 10 count 0 feather   50.00\n"
              "frisket_selection_end\n");
    EXPECT_TRUE(ok);
}

} // namespace

namespace {

// A token written by hand: the rectangle, no feather, and `data` as the
// packed path selections.
std::vector<unsigned char> SelectionToken(const std::vector<uint8_t>& data) {
    session_channel* c = token_start(1, 2);
    // The length counts the header's own 8 bytes, then 8 for the rectangle and 4 for the feather,
    // which makes 20 before the packed data.
    const token_header header{26, 0, uint32_t(20 + data.size())};
    const int16_t rect[4] = {0, 0, 10, 10};
    const int32_t feather = 0;
    token_put_inner(c, reinterpret_cast<const char*>(&header), 8, 6);
    token_put_inner(c, reinterpret_cast<const char*>(rect), 8, 1);
    token_put_inner(c, reinterpret_cast<const char*>(&feather), 4, 3);
    token_put_inner(c, reinterpret_cast<const char*>(data.data()), short(data.size()), 0);
    token_end(c);
    // The bytes are copied out of the channel's buffer before session_dispose, so the returned
    // vector does not depend on the channel.
    std::vector<unsigned char> bytes(reinterpret_cast<unsigned char*>(*c->buffer),
                                     reinterpret_cast<unsigned char*>(*c->buffer) + c->capacity);
    session_dispose(c);
    return bytes;
}

bool ListFirst(const std::vector<unsigned char>& bytes) {
    // The header has to be read from the channel before the handler is called; if that fails, the
    // handler is skipped and the answer is false.
    session_channel* c = session_init(1, bytes.data(), bytes.size());
    token_header header{};
    const bool listed =
        session_get_header(c, &header) == 0 && Masks::proc_frisket_selection(kRequestList, c, &header, nullptr, false);
    session_dispose(c);
    return listed;
}

// Data past the counted records are carried and ignored; data that are not
// path selections stop the list and the writer.
TEST_F(FrisketSelectionScript, TokensReadOnlyTheirCountedRecords) {
    Utility::queue q;
    initqueue(&q);
    frisket* f = masks_test::square(1, 2, 5);
    f->opacity = 65535;
    append_frisket(&q, f);
    std::vector<uint8_t> data;
    std::string error;
    ASSERT_TRUE(pack_frisket_queue(&q, 0, false, data, error)) << error;
    // The expected text is built while the record still exists, since freeing the queue on the
    // next step releases f with it.
    const std::string expected = "frisket_selection top 0 left 0 bottom 10 right 10 count 1 feather    0.00\n" +
                                 Masks::frisket_to_text(f) + "frisket_selection_end\n";
    free_frisket_queue(&q);
    std::vector<uint8_t> longer = data;
    // The count in the data still says one record, so these 12 extra bytes must change neither the
    // text nor the listing.
    longer.insert(longer.end(), 12, 0xA5);
    for (const auto& bytes : {data, longer}) {
        EXPECT_EQ(orvella_test::session_to_text(SelectionToken(bytes)), expected);
        EXPECT_TRUE(ListFirst(SelectionToken(bytes)));
    }
    std::vector<uint8_t> not_paths = data;
    // Changing the first data byte is enough for the data no longer to be recognised as path
    // selections.
    not_paths[0] ^= 0xFF;
    EXPECT_FALSE(ListFirst(SelectionToken(not_paths)));
    EXPECT_EQ(orvella_test::session_to_text(SelectionToken(not_paths)).find("frisket points"), std::string::npos);
}

} // namespace

namespace {

// The token's bytes and script list (the feather's slider, the list going
// on only past path selections), and tokens of other lengths.
TEST_F(FrisketSelectionScript, TheTokenHoldsTheBoundsTheFeatherThenTheSelectionsBytes) {
    const std::string feather = "5@16+4 0..0 0..65536000 0..0 ;";
    const std::string window = kWindow;
    // An outline of no points packs to no record: its line writes none.
    const std::string empty = "frisket_selection top 0 left 0 bottom 10 right 10 count 1 feather    0.00\n"
                              "frisket points 0 holes 0\nfrisket_start_points\nfrisket_end_points\nend_frisket\n"
                              "frisket_selection_end\n";
    struct Case {
        std::string text, hex, written; // written empty: as read
    };
    const Case cases[] = {
        {window,
         "001A0100000000E8000200030028002900018000544B534602000000100000009C0000000500000038000000010080406000"
         "0000000000003075000000000000000000006E69570600776F64000003000000020000002900000002000000290000402800"
         "00000300004028000000030000000200040000007C0000000000008000000000FFFF0000000000000000000000000A000000"
         "0A000000140000000A0000000F000000140000000A0000000A0000000000D40000000000000C00000000FFFF000000000000"
         "0100000003000000000001000000020000000300008004000000050000200600",
         ""},
        {empty, "001A00000000001C00000000000A000A00000000544B534600000000",
         "frisket_selection top 0 left 0 bottom 10 right 10 count 0 feather    0.00\nfrisket_selection_end\n"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        // The acceptance flag, the token's bytes and the list text are compared together. The list
        // text is the same for both cases, because it shows the feather and not the records.
        EXPECT_EQ(orvella_test::session_line_forms(k.text), (orvella_test::LineForms{true, k.hex, feather + "\n"}));
        bool read = false;
        EXPECT_EQ(Read(k.text, &read), k.written.empty() ? k.text : k.written);
    }
    // Builds a token by hand with the length in big-endian order. The length is given separately
    // from the tail, so each case below has to state it to match: 18 is 8 header bytes plus 10.
    auto token = [](uint32_t length, std::vector<unsigned char> tail) {
        std::vector<unsigned char> out{0, 26, 0, 0, uint8_t(length >> 24), uint8_t(length >> 16),
                                       uint8_t(length >> 8), uint8_t(length)};
        out.insert(out.end(), tail.begin(), tail.end());
        return out;
    };
    std::vector<unsigned char> not_paths = orvella_test::session_from_text(window);
    // Byte 20 is the first byte of the packed data, after 8 bytes of header, 8 of bounds and 4 of
    // feather, so the bounds and feather stay readable.
    not_paths[20] ^= 0xFF;
    // Shorter than its values: refused; without path selections' bytes: its
    // feather listed, then refused; neither is written.
    struct Damaged {
        std::vector<unsigned char> bytes;
        std::string listed;
    };
    // The first token ends two bytes into the feather, so nothing can be listed. The others hold
    // the whole feather, which is listed before the missing or unrecognised data bring the
    // refusal.
    const Damaged damaged[] = {
        {token(18, {0, 1, 0, 2, 0, 3, 0, 4, 0, 0}), "refused\n"},
        {token(20, {0, 1, 0, 2, 0, 3, 0, 4, 0, 0, 0, 0}), feather + "refused\n"},
        {token(24, {0, 1, 0, 2, 0, 3, 0, 4, 0, 0, 0, 0, 1, 2, 3, 4}), feather + "refused\n"},
        {not_paths, feather + "refused\n"},
    };
    for (const Damaged& k : damaged) {
        SCOPED_TRACE(orvella_test::session_hex(k.bytes).substr(0, 48));
        ScriptWriteResult result{};
        // The writer gives back no text at all for a damaged token, not even the header line whose
        // values it could have read.
        EXPECT_EQ(orvella_test::session_to_text(k.bytes, &result), "");
        EXPECT_EQ(result, kWriteHandlerFailed);
        EXPECT_EQ(orvella_test::session_list_text(k.bytes), k.listed);
    }
}

} // namespace
