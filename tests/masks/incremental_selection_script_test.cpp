// The script lines "incremental_frisket_selection" and "translate_selection":
// their text read and written back, values brought into range, lines that
// must be refused, and what their recorders write.
#include "masks/incremental_selection_script.h"

#include "masks/frisket_selection_script.h"
#include "script_lines_fixture.h"

#include <string>

namespace Picture = Zantiq::Orvella::Picture;

namespace Masks = Zantiq::Orvella::Masks;

namespace {

using masks_test::square;
using masks_test::with_holes;

class IncrementalSelectionScript : public masks_test::ScriptLinesTest {
protected:
    IncrementalSelectionScript() : ScriptLinesTest(Masks::attach_incremental_selection_scripts) {}
};

const char* const kHoledSquare =
    "incremental_frisket_selection op 2 create_undo antialias 0\n"
    "frisket points 5 holes 1 grouplevel 2 feather_radius 196608 name \"Door\" winding\n"
    "frisket_start_points\n"
    "  fpnt x    3.00 y    2.00\n"
    "  fpnt x   41.00 y    2.00\n"
    "  fpnt x   41.00 y   40.25\n"
    "  fpnt x    3.00 y   40.25\n"
    "  fpnt x    3.00 y    2.00\n"
    "frisket_end_points\n"
    "frisket_hole 0\n"
    "frisket points 4 holes 0\n"
    "frisket_start_points\n"
    "  fpnt x   10.00 y   10.00\n"
    "  fpnt x   20.00 y   10.00\n"
    "  fpnt x   15.00 y   20.00\n"
    "  fpnt x   10.00 y   10.00\n"
    "frisket_end_points\n"
    "end_frisket\n"
    "frisket_end_hole 0\n"
    "end_frisket\n"
    "frisket_selection_end\n";

const char* const kCurve =
    "incremental_frisket_selection op 1 antialias 1\n"
    "frisket cpoints 2 holes 0 bezier_closed control_points\n"
    "frisket_start_points\n"
    "cpt fl 3 x    1.000 y    2.000 c1x    3.000 c1y    4.500 c2x    5.000 c2y    6.125\n"
    "cpt fl 0 x   11.000 y   12.000 c1x   13.000 c1y   14.500 c2x   15.000 c2y   16.125\n"
    "frisket_end_points\n"
    "end_frisket\n"
    "frisket_selection_end\n";

TEST_F(IncrementalSelectionScript, LinesReadAndWriteBackTheSameText) {
    for (const std::string& text : {std::string(kHoledSquare), std::string(kCurve),
                                   std::string("translate_selection dx 5 dy -3\n"),
                                   std::string(kCurve) + "translate_selection dx -32768 dy 32767\n" + kHoledSquare}) {
        bool ok = false;
        EXPECT_EQ(Read(text, &ok), text);
        EXPECT_TRUE(ok) << text;
    }
}

TEST_F(IncrementalSelectionScript, ValuesOutOfRangeAreBroughtIntoIt) {
    const struct {
        std::string from, to;
    } cases[] = {
        // op 0 to 7, antialias 0 or 1 (1 when left out).
        {"incremental_frisket_selection op 9 antialias 4\n", "incremental_frisket_selection op 7 antialias 1\n"},
        {"incremental_frisket_selection op -3\n", "incremental_frisket_selection op 0 antialias 1\n"},
        // An opacity of 65536 is full opacity, which the text leaves out.
        {"frisket points 5 holes 1 grouplevel 2", "frisket points 5 holes 1 grouplevel 500 opacity 65536"},
    };
    for (const auto& c : cases) {
        std::string text = kHoledSquare, expected = kHoledSquare;
        const std::string first = text.substr(0, text.find('\n') + 1);
        if (c.from.rfind("incremental", 0) == 0) {
            text.replace(0, first.size(), c.from);
            expected.replace(0, first.size(), c.to);
        } else {
            text.replace(text.find(c.from), c.from.size(), c.to);
            expected.replace(expected.find(c.from), c.from.size(), "frisket points 5 holes 1 grouplevel 100");
        }
        bool ok = false;
        EXPECT_EQ(Read(text, &ok), expected) << c.from;
        EXPECT_TRUE(ok) << text;
    }
}

TEST_F(IncrementalSelectionScript, WrongLinesAreRefused) {
    const auto replaced = [](const std::string& good, const std::string& from, const std::string& to) {
        std::string text = good;
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return text.replace(at, from.size(), to);
    };
    const std::string cases[] = {
        replaced(kHoledSquare, "op 2 ", ""),
        replaced(kHoledSquare, "op 2", "op two"),
        replaced(kHoledSquare, "antialias 0\n", "antialias 0 more\n"),
        // create_undo stands between op and antialias.
        replaced(kHoledSquare, "op 2 create_undo antialias 0", "op 2 antialias 0 create_undo"),
        replaced(kHoledSquare, "frisket_selection_end\n", ""),
        replaced(kHoledSquare, "frisket_selection_end\n", "frisket_selection_end 1\n"),
        replaced(kHoledSquare, "frisket_hole 0", "frisket_hole 1"),
        replaced(kHoledSquare, "grouplevel 2 feather_radius 196608", "feather_radius 196608 grouplevel 2"),
        replaced(kHoledSquare, "frisket points 5", "path points 5"),
        replaced(kCurve, "c2y    6.125\n", "\n"),
        // An outline with nothing in it would give a token no reader takes.
        "incremental_frisket_selection op 1\nfrisket points 0 holes 0\nfrisket_start_points\n"
        "frisket_end_points\nend_frisket\nfrisket_selection_end\n",
        "translate_selection dx 5\n",
        "translate_selection dy 5 dx 3\n",
        "translate_selection dx 5 dy 3 more\n",
    };
    for (const std::string& text : cases) {
        bool ok = true;
        Read(text, &ok);
        EXPECT_FALSE(ok) << text;
    }
}

// The recorders write what the text reader makes of the same outline.
TEST_F(IncrementalSelectionScript, RecordersWriteTheLines) {
    frisket* hole = square(10, 10, 5);
    hole->opacity = 65535;
    frisket* f = with_holes(square(3, 2, 38), {hole});
    f->opacity = 65535;
    std::string text;
    {
        orvella_test::RecordingChannel recording;
        Masks::rec_incremental_frisket_selection(f, 1, false, true);
        Masks::rec_translate_selection(-4, 9);
        text = recording.text();
    }
    freefrisket(f);
    EXPECT_EQ(text.rfind("incremental_frisket_selection op 1 create_undo antialias 0\nfrisket points 5 holes 1\n", 0),
              0u)
        << text;
    EXPECT_NE(text.find("frisket_selection_end\ntranslate_selection dx -4 dy 9\n"), std::string::npos) << text;
    bool ok = false;
    EXPECT_EQ(Read(text, &ok), text);
    EXPECT_TRUE(ok);
}

} // namespace

namespace {

// Plays the first token of a session through its procedure.
bool Replay(const std::vector<unsigned char>& bytes, short request = kRequestReplay) {
    session_channel* channel = session_init(1, bytes.data(), bytes.size());
    token_header header{};
    if (session_get_header(channel, &header) != 0) {
        session_dispose(channel);
        return false;
    }
    const auto procedure = header.token == 291 ? Masks::proc_translate_sel : Masks::proc_incremental_frisket_selection;
    const bool played = procedure(request, channel, &header, nullptr, false);
    session_dispose(channel);
    return played;
}

// Without a document the line plays and changes nothing (the move itself is
// played in the started program's tests).
TEST_F(IncrementalSelectionScript, MovingPlaysWithoutADocument) {
    bool ok = false;
    const std::vector<unsigned char> bytes = orvella_test::session_from_text("translate_selection dx 5 dy -3\n", &ok);
    ASSERT_TRUE(ok);
    Picture::canvas::SetCanvasMainBuffer(nullptr);
    EXPECT_TRUE(Replay(bytes));
}

// Damaged tokens are refused before the canvas changes.
TEST_F(IncrementalSelectionScript, DamagedTokensLeaveTheCanvasAlone) {
    bool ok = false;
    const std::vector<unsigned char> good = orvella_test::session_from_text(kCurve, &ok);
    ASSERT_TRUE(ok);
    Picture::canvas* c = Canvas();
    EXPECT_TRUE(Replay(good, kRequestList));
    // The packed outlines' magic word, in whichever byte order the session keeps.
    auto magic = std::search(good.begin(), good.end(), std::begin("TKSF"), std::end("TKSF") - 1);
    if (magic == good.end()) magic = std::search(good.begin(), good.end(), std::begin("FSKT"), std::end("FSKT") - 1);
    ASSERT_NE(magic, good.end());
    std::vector<unsigned char> not_paths = good;
    not_paths[size_t(magic - good.begin())] = 'X';
    // The token cut inside its outline.
    std::vector<unsigned char> cut = good;
    cut.resize(size_t(magic - good.begin()) + 12);
    for (const auto& bytes : {not_paths, cut}) {
        EXPECT_FALSE(Replay(bytes));
        EXPECT_FALSE(Replay(bytes, kRequestList));
        EXPECT_EQ(orvella_test::session_to_text(bytes).find("frisket cpoints"), std::string::npos);
        EXPECT_TRUE(c->frisket_queue.next == nullptr || emptyqueue(&c->frisket_queue));
    }
}

} // namespace

namespace {

// The tokens' bytes and script list, and tokens of other lengths: the
// outline's bytes follow op and antialias, its undo rides in the header.
TEST_F(IncrementalSelectionScript, TokensHoldTheirValuesThenTheOutlinesBytes) {
    const std::string curve = kCurve;
    const std::string outline =
        "544B5346010000000C00000000000000600000000000000C00000000FFFF0000000000000200000003000000000001000000"
        "0200000003000080040000000500002006000000000000000B0000000C0000000D0000800E0000000F0000201000";
    const std::string moves = "4@8+2 1..0 0..0 0..0 ;4@10+2 1..0 0..0 0..0 ;\n";
    struct Case {
        std::string text, hex, listed, written; // written empty: as read
    };
    const Case cases[] = {
        {curve, "012500000000006C00010001" + outline, "\n", ""},
        {"incremental_frisket_selection op 3 create_undo\n" + curve.substr(curve.find('\n') + 1),
         "012501000000006C00030001" + outline, "\n",
         "incremental_frisket_selection op 3 create_undo antialias 1\n" + curve.substr(curve.find('\n') + 1)},
        {"translate_selection dx 5 dy -3\n", "012300000000000C0005FFFD", moves, ""},
        {"translate_selection dx 40000 dy -0x10\n", "012300000000000C7FFFFFF0", moves,
         "translate_selection dx 32767 dy -16\n"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        EXPECT_EQ(orvella_test::session_line_forms(k.text), (orvella_test::LineForms{true, k.hex, k.listed}));
        bool read = false;
        EXPECT_EQ(Read(k.text, &read), k.written.empty() ? k.text : k.written);
    }
    auto token = [](uint16_t type, uint16_t flags, uint32_t length, std::vector<unsigned char> tail) {
        std::vector<unsigned char> out{uint8_t(type >> 8), uint8_t(type), uint8_t(flags >> 8), uint8_t(flags),
                                       uint8_t(length >> 24), uint8_t(length >> 16), uint8_t(length >> 8),
                                       uint8_t(length)};
        out.insert(out.end(), tail.begin(), tail.end());
        return out;
    };
    // A move shorter than its values is refused, a longer one read (what
    // follows its values then reads as a damaged token); an outline token
    // without outline bytes is refused.
    struct Damaged {
        std::vector<unsigned char> bytes;
        const char* written;
        ScriptWriteResult result;
        std::string listed;
    };
    const Damaged damaged[] = {
        {token(291, 0, 10, {0, 5}), "", kWriteHandlerFailed, "refused\n"},
        {token(291, 0, 14, {0, 5, 0xFF, 0xFD, 0, 0}), "translate_selection dx 5 dy -3\n", kWriteDamaged, moves},
        {token(291, 0, 12, {0, 5, 0xFF, 0xFD}), "translate_selection dx 5 dy -3\n", kWriteComplete, moves},
        {token(293, 0x100, 10, {0, 1}), "", kWriteHandlerFailed, "refused\n"},
        {token(293, 0x100, 12, {0, 1, 0, 1}), "", kWriteHandlerFailed, "refused\n"},
        {token(293, 0x101, 12, {0, 1, 0, 1}), "", kWriteHandlerFailed, "refused\n"},
    };
    for (const Damaged& k : damaged) {
        SCOPED_TRACE(orvella_test::session_hex(k.bytes));
        ScriptWriteResult result{};
        EXPECT_EQ(orvella_test::session_to_text(k.bytes, &result), k.written);
        EXPECT_EQ(result, k.result);
        EXPECT_EQ(orvella_test::session_list_text(k.bytes), k.listed);
    }
}

} // namespace
