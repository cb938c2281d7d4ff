// Script text: value forms, round trips of recorded sessions and of text,
// and the reader's failures with their line numbers.
#include "script_text_fixture.h"

#include "script/meta_tokens.h"
#include "script/playback.h"
#include "script/stroke_tokens.h"
#include "utility/random.h"

#include <algorithm>
#include <cstring>

namespace Utility = Zantiq::Orvella::Utility;

namespace script_test {
namespace {

// Writes one value line and answers it.
std::string line(void (*write)()) {
    // open_memstream makes buf and len valid only when the stream is flushed or closed, so they
    // are read after fclose, and the buffer is then the caller's to free. The parameter is a plain
    // function pointer, so the lambdas passed in cannot capture.
    char* buf = nullptr;
    size_t len = 0;
    script_writer().ochan = open_memstream(&buf, &len);
    write();
    std::fclose(script_writer().ochan);
    script_writer().ochan = nullptr;
    std::string s(buf, len);
    std::free(buf);
    return s;
}

// The values are 16.16 fixed point: 32768 / 65536 is 0.5, written as 50 percent; 102944 / 65536 is
// 1.5708 radians, written as 90 degrees; 98304 is 1.5.
TEST_F(ScriptText, SliderValueForms) {
    struct Case {
        int value;
        SliderParameterType type;
        const char* text;
    };
    const Case cases[] = {
        {32768, kSliderPercent, "p 50 percent\n"},   {0, kSliderPercent, "p 0 percent\n"},
        {65536, kSliderPercent, "p 100 percent\n"},  {102944, kSliderDegrees, "p 90 degrees\n"},
        {98304, kSliderReal, "p    1.50000\n"},      {3 * 65536, kSliderInteger, "p 3\n"},
    };
    for (const auto& k : cases) {
        char* buf = nullptr;
        size_t len = 0;
        script_writer().ochan = open_memstream(&buf, &len);
        output_slider_change("p", k.value, k.type);
        // Goes to the same stream, so text written for this unknown type would break the
        // comparison below.
        output_slider_change("p", k.value, SliderParameterType(9)); // no line
        std::fclose(script_writer().ochan);
        script_writer().ochan = nullptr;
        EXPECT_EQ(std::string(buf, len), k.text);
        std::free(buf);
    }
    EXPECT_EQ(line([] { output_check_box("c", 3); }), "c checked\n");
    EXPECT_EQ(line([] { output_popup("m", -2); }), "m -2\n");
    EXPECT_EQ(line([] { output_string("s", "a b"); }), "s a b\n");
}

// The record's last field counts weekdays from Sunday as 1, so 3 is Tuesday and 5 is Thursday.
// Hour 14 is written as 2 PM, 0 as 12 AM and 12 as 12 PM.
TEST_F(ScriptText, DatesAreWrittenToTheMinuteAndReadWithOrWithoutSeconds) {
    struct Case {
        DateTimeRec record;
        const char* text;
    };
    const Case cases[] = {
        {{2026, 12, 15, 14, 5, 30, 3}, "date Tue, Dec 15, 2026 time 2:05 PM"},
        {{2026, 1, 1, 0, 0, 0, 5}, "date Thu, Jan 1, 2026 time 12:00 AM"},
        {{2026, 1, 1, 12, 59, 59, 5}, "date Thu, Jan 1, 2026 time 12:59 PM"},
    };
    for (const Case& k : cases) {
        unsigned char s[256];
        DTR2string(&k.record, s);
        const std::string text(reinterpret_cast<char*>(s + 1), s[0]);
        EXPECT_EQ(text, k.text);
        // Read back, the record keeps everything but its seconds.
        std::string lineText = text + "\r";
        // string2DTR moves the cursor along the text, which ends here with the CR that the reader
        // puts at the end of a line.
        char* cur = lineText.data();
        DateTimeRec back{};
        ASSERT_TRUE(string2DTR(&cur, &back)) << text;
        DateTimeRec expected = k.record;
        // The written text stops at the minute, so the 30 and 59 seconds of the records come back
        // as 0.
        expected.second = 0;
        EXPECT_EQ(std::memcmp(&back, &expected, sizeof back), 0) << text;
    }
    // The older form with seconds, and a date without a time, read too.
    std::string withSeconds = "date Tue, Dec 15, 2026 time 2:05:30 PM\r";
    char* cur = withSeconds.data();
    DateTimeRec back{};
    ASSERT_TRUE(string2DTR(&cur, &back));
    EXPECT_EQ(back.hour, 14);
    EXPECT_EQ(back.minute, 5);
    EXPECT_EQ(back.second, 30);
    std::string noTime = "date Thu, Jan 1, 2026\r";
    cur = noTime.data();
    ASSERT_TRUE(string2DTR(&cur, &back));
    // back still held hour 14 from the text before, so the 0 shows that the parser sets the hour
    // even without a time.
    EXPECT_EQ(back.hour, 0);
    EXPECT_EQ(err_abort, false);
}

// Every kind of line the recorder's own vocabulary has.
const char* const kAllForms =
    "is_orvella_3\n"
    "script_version_number version 1\n"
    "start_time date Tue, Dec 15, 2026 time 2:05 PM\n"
    "artist_name \"Ann\"\n"
    "artist_name \"Bea\"\n"
    "instruction_string \"\"\n"
    "playback_session \"Sketch\"\n"
    "playback_reference_rectangle top 0 left 0 bottom 480 right 640\n"
    "view_rot_angle 1.570800\n"
    "start_random 5 7\n"
    "wet_opacity    0.25000\n"
    "bristle_count 12\n"
    "wet_fringe checked\n"
    "flow_name Grainy Flow\n"
    "stroke_start\n"
    "pnt x 10.500000 y -3.500000 time 100 prs 0.500000 tlt 0.000000 brg 0.000000 whl 1.000000 rot 0.000000\n"
    "pnt x 11.000000 y -3.000000 time 101 prs 0.750000 tlt 0.250000 brg 0.000000 whl 1.000000 rot 0.000000\n"
    "stroke_end\n"
    "end_time date Tue, Dec 15, 2026 time 2:06 PM\n";

// The first text is not compared with the written one, because writing puts values in its own
// form: 1.570800 is read as 102944 / 65536 and written as 1.570801. From the first written text
// on, session and text must stay the same.
TEST_F(ScriptText, TextReadWrittenAndReadAgainIsStable) {
    SetScriptVersionNumber(3);
    bool ok = false;
    const auto first = fromText(kAllForms, &ok);
    ASSERT_TRUE(ok) << (alerts.shown.empty() ? "" : alerts.shown[0]);
    ScriptWriteResult r;
    const std::string text = toText(first, &r);
    EXPECT_EQ(r, kWriteComplete);
    const auto second = fromText(text, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(first, second);
    EXPECT_EQ(toText(second), text);
    // The view rotation is written in the form its parser reads.
    EXPECT_NE(text.find("view_rot_angle 1.570801\n"), std::string::npos) << text;
    EXPECT_EQ(Utility::seed, 5);
}

TEST_F(ScriptText, RecordedSessionRoundTripsThroughText) {
    session_channel* c = recordingMemoryChannel();
    rec_stroke_start();
    uint32_t noise = 12345;
    // A fixed start and unsigned arithmetic, which wraps, give the same points on every run.
    auto next = [&noise] { return noise = noise * 1103515245u + 12345u; };
    for (int i = 0; i < 47; ++i) {
        Utility::BrushSavePnt p;
        p.x = int32_t(next() % 2000000) - 1000000;
        // The other points have a y below 300000; the one at i = 30 jumps to 134217727, a
        // difference far larger than the rest for the delta coding to carry.
        p.y = i == 30 ? 0x7FFFFFF : int32_t(next() % 300000); // one wide step
        // Up to 399 is added to a step of 3, so the time can also run backwards from point to
        // point.
        p.time = i * 3 + int(next() % 400);
        p.pressure = int32_t(next() % 0x10001);
        p.tilt = i % 2 ? 0x10000 : 0x4000;
        p.bearing = 0x1234;
        p.wheel = int32_t(next() % 0x10000);
        p.rotation = 0;
        p.audio_level = i % 5 ? -1.0f : 0.3125f;
        rec_point(&p);
    }
    rec_stroke_end();
    rec_long_parameter_change(200, 16384);
    rec_short_parameter_change(201, 7);
    rec_string(203, "abc");
    // What playback of a recorded stroke would give: decode once through text.
    const auto recorded = written(c);
    ScriptWriteResult r;
    const std::string text = toText(recorded, &r);
    ASSERT_EQ(r, kWriteComplete);
    bool ok = false;
    const auto back = fromText(text, &ok);
    ASSERT_TRUE(ok) << text;
    // Points of a recorded multipoint are already quantised; every later
    // pass gives the same bytes, and the first pass changes only what the
    // delta coding had dropped from the first point's neighbours.
    EXPECT_EQ(toText(back), text);
    // Only the size is compared with the recording, since the first pass through text may alter
    // values; bytes are compared from the next pass on.
    EXPECT_EQ(back.size(), recorded.size());
    EXPECT_EQ(fromText(toText(back)), back);
}

TEST_F(ScriptText, SimpleParametersPlayBack) {
    const auto bytes = fromText("wet_opacity 0.25\nbristle_count 3\nwet_fringe checked\nflow_name a b\n");
    session_channel* r = session_init(1, bytes.data(), bytes.size());
    token_header h;
    int played = 0;
    // Each Playback must take its whole payload, because the next session_get_header reads from
    // where it stops; the loop ends at the first result other than 0.
    while (session_get_header(r, &h) == 0) {
        SimpleParam* p = GetSimpleParam(decode_parameter_number(h.flags));
        ASSERT_NE(p, nullptr);
        ASSERT_TRUE(p->Playback(r, nullptr, &h));
        ++played;
    }
    session_dispose(r);
    // Catches a loop that ended early, which the assertions inside it could not see.
    EXPECT_EQ(played, 4);
    // 0.25 is exactly 16384 / 65536, so comparing the floats for equality holds.
    EXPECT_EQ(g_simple.opacity, 0.25f);
    EXPECT_EQ(g_simple.count, 3);
    EXPECT_TRUE(g_simple.wet);
    EXPECT_EQ(g_simple.name, L"a b");
    // 0.25 is token 5 with 16384.
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin(), bytes.begin() + 12),
              hex({0, 5, 0, 200, 0, 0, 0, 12, 0, 0, 0x40, 0}));
}

TEST_F(ScriptText, ReaderFailuresNameTheLine) {
    struct Case {
        const char* what;
        std::string text;
        const char* message; // fragment of the alert, null for none
        long line;
    };
    const Case cases[] = {
        {"digit first", "5 stroke_start\n", "does not begin with a command", 1},
        {"unknown keyword", "stroke_start\nstroke_end\nno_such_command 1\n", "Unknown command", 3},
        {"trailing text", "stroke_start extra\n", "Unexpected text", 1},
        {"line too long", "artist_name \"" + std::string(300, 'a') + "\"\n", "longer than 255", 1},
        {"rest of a long line", "start_time date Tue, Dec 15, 2026" + std::string(230, ' ') + "x\n", "longer than 255", 2},
        {"after a long line", std::string(300, ' ') + "\nbogus\n", "Unknown command", 3},
        {"number too large", "bristle_count 70000\n", "too large", 1},
        {"fixed too large", "pnt x 1e30 y 0 time 0\n", "too large", 1},
        {"tilt without bearing", "pnt x 1 y 2 time 3 prs 1 tlt 0.5\n", "keyword is missing", 1},
        {"bad check box", "wet_fringe Checked\n", "checked or unchecked", 1},
        {"negative percent", "playback_reference_rectangle top 1 left 2 bottom\n", "number is missing", 1},
        {"swallowed empty line", "stroke_start\n\nbogus\n", "Unknown command", 2},
        {"CR line ends count", "stroke_start\r\rbogus\r", "Unknown command", 3},
    };
    for (const auto& k : cases) {
        alerts.shown.clear();
        // Starts as true, so that the false checked below must have been set by the reader.
        bool ok = true;
        fromText(k.text, &ok);
        EXPECT_FALSE(ok) << k.what;
        ASSERT_EQ(alerts.shown.size(), 1u) << k.what;
        EXPECT_NE(alerts.shown[0].find(k.message), std::string::npos) << k.what << ": " << alerts.shown[0];
        EXPECT_NE(alerts.shown[0].find("(line " + std::to_string(k.line) + ")"), std::string::npos)
            << k.what << ": " << alerts.shown[0];
    }
}

// A line longer than a script line is read as pieces: 256 characters
// without a line end, then the rest, each counted as a line.
TEST_F(ScriptText, LongLinesAreReadAsPieces) {
    struct Case {
        const char* what;
        std::string text;
        std::string same_as; // text giving the same session
    };
    // 300 blanks are read as 256 and 44. stroke_start has 12 characters, and 244 blanks fill the
    // first piece exactly, so its line end is read as a further, empty line. The date line has 46
    // characters, which leaves the last 50 of its blanks for the second piece. 600 tabs make 256,
    // 256 and 88.
    const Case cases[] = {
        {"white space", std::string(300, ' ') + "\nstroke_start\n", "stroke_start\n"},
        {"exactly 256 before the line end", "stroke_start" + std::string(244, ' ') + "\nstroke_end\n",
         "stroke_start\nstroke_end\n"},
        {"a command whose text fits the first piece",
         "start_time date Tue, Dec 15, 2026 time 2:05 PM" + std::string(260, ' ') + "\r\nstroke_start\r\n",
         "start_time date Tue, Dec 15, 2026 time 2:05 PM\nstroke_start\n"},
        {"two pieces and the rest", std::string(600, '\t') + "\n", ""},
    };
    for (const Case& k : cases) {
        alerts.shown.clear();
        bool ok = false;
        const auto bytes = fromText(k.text, &ok);
        EXPECT_TRUE(ok) << k.what << ": " << (alerts.shown.empty() ? "" : alerts.shown[0]);
        EXPECT_EQ(bytes, fromText(k.same_as)) << k.what;
    }
    // The pieces of the reader itself.
    char* buf = nullptr;
    size_t len = 0;
    std::FILE* f = open_memstream(&buf, &len);
    std::fputs((std::string(300, 'a') + "\nb\n").c_str(), f);
    // Closing is what makes buf and len valid for fmemopen, which then reads this same buffer; it
    // is freed only after the second stream is closed.
    std::fclose(f);
    f = fmemopen(buf, len, "r");
    char line[257];
    ASSERT_TRUE(getline_scriptin(f, line, 256));
    EXPECT_EQ(std::string(line), std::string(256, 'a'));
    ASSERT_TRUE(getline_scriptin(f, line, 256));
    EXPECT_EQ(std::string(line), std::string(44, 'a') + "\r");
    // The reader answers false when it reaches the end of the file but has still filled the line,
    // so a caller must use the text before it acts on the answer.
    EXPECT_FALSE(getline_scriptin(f, line, 256));
    EXPECT_EQ(std::string(line), "b\r");
    std::fclose(f);
    std::free(buf);
}

// A script line holds 255 characters before its line end: one of 255 is read
// whole (its own failure is reported), one of 256 is a line too long, and its
// line end is read as a line of its own; LF and CR LF alike.
TEST_F(ScriptText, LinesOfExactly255And256Characters) {
    struct Case {
        size_t length;
        const char* end;
        const char* failure; // of the line with text after the command
        long next_line;      // the line number of the line after it
    };
    const Case cases[] = {
        {255, "\n", "Unexpected text", 2},
        {255, "\r\n", "Unexpected text", 2},
        {256, "\n", "longer than 255", 3},
        {256, "\r\n", "longer than 255", 3},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << k.length << (k.end[0] == '\r' ? " CR LF" : " LF"));
        // 12 is the length of stroke_start; the other text gives up one blank for the x, which
        // thus is the last character.
        const std::string blank = "stroke_start" + std::string(k.length - 12, ' ');
        const std::string trailing = "stroke_start" + std::string(k.length - 13, ' ') + "x";
        ASSERT_EQ(blank.size(), k.length);
        ASSERT_EQ(trailing.size(), k.length);

        alerts.shown.clear();
        bool ok = false;
        // Trailing blanks do no harm even at 256 characters, where the line end becomes a line of
        // its own without content.
        EXPECT_EQ(fromText(blank + k.end + "stroke_end" + k.end, &ok), fromText("stroke_start\nstroke_end\n"));
        EXPECT_TRUE(ok) << (alerts.shown.empty() ? "" : alerts.shown[0]);

        alerts.shown.clear();
        fromText(trailing + k.end, &ok);
        EXPECT_FALSE(ok);
        ASSERT_EQ(alerts.shown.size(), 1u);
        EXPECT_NE(alerts.shown[0].find(k.failure), std::string::npos) << alerts.shown[0];
        EXPECT_NE(alerts.shown[0].find("(line 1)"), std::string::npos) << alerts.shown[0];

        alerts.shown.clear();
        // One or two lines come before bogus: the 255 characters with their line end, or the 256
        // and then the line end alone.
        fromText(blank + k.end + "bogus" + k.end, &ok);
        EXPECT_FALSE(ok);
        ASSERT_EQ(alerts.shown.size(), 1u);
        EXPECT_NE(alerts.shown[0].find("Unknown command"), std::string::npos) << alerts.shown[0];
        EXPECT_NE(alerts.shown[0].find("(line " + std::to_string(k.next_line) + ")"), std::string::npos)
            << alerts.shown[0];
    }
}

// A last line of only blanks, without a line break, ends the file like an
// empty one.
TEST_F(ScriptText, LastLineOfBlanksWithoutALineBreak) {
    // The blanks stand after LF, CR LF, a lone CR and on the command's own line; each time they
    // must add nothing to the one command.
    const auto plain = fromText("stroke_start\n");
    for (const char* text : {"stroke_start\n   \t", "stroke_start\r\n \t ", "stroke_start\r ", "stroke_start  \t"}) {
        alerts.shown.clear();
        bool ok = false;
        EXPECT_EQ(fromText(text, &ok), plain) << text;
        EXPECT_TRUE(ok) << text << ": " << (alerts.shown.empty() ? "" : alerts.shown[0]);
    }
}

// A command of two lines: its second line begins with its own keyword, and
// may be the file's last line, with or without a line break.
std::string g_continued_rest;
// Other requests succeed untouched; for a parse, continuation_line reads the next line, checks its
// keyword and leaves the cursor at the text behind it. That text is copied into a global, because
// the line buffer is a local and ends with this call.
bool parseContinuedCommand(short request, session_channel*, token_header*, char**, bool) {
    if (request != kRequestParse) return true;
    char line[300];
    char* cursor = nullptr;
    if (!continuation_line(&cursor, line, "continued_rest")) return false;
    g_continued_rest = cursor;
    return true;
}

TEST_F(ScriptText, ContinuedCommandOnTheLastLine) {
    register_keyword("continued_command", parseContinuedCommand);
    struct Case {
        const char* text;
        const char* failure; // null when the text reads
        const char* rest;    // what follows the second line's keyword
    };
    // The rest keeps its line end as a CR, and has none when the file stops there. A second line
    // of blanks fails with another message than a missing one.
    const Case cases[] = {
        {"continued_command\ncontinued_rest 5\n", nullptr, "5\r"},
        {"continued_command\ncontinued_rest 5", nullptr, "5"},
        {"continued_command\r\ncontinued_rest 6", nullptr, "6"},
        {"stroke_start\ncontinued_command\ncontinued_rest", nullptr, ""},
        {"continued_command\n", "ends where a continuation line was expected", nullptr},
        {"continued_command", "ends where a continuation line was expected", nullptr},
        {"continued_command\ncontinued_other 5", "begins with the wrong keyword", nullptr},
        {"continued_command\n   ", "does not begin with a command", nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        // Tells the empty rest of the fourth case from a handler that never ran.
        g_continued_rest = "unset";
        alerts.shown.clear();
        bool ok = false;
        fromText(k.text, &ok);
        EXPECT_EQ(ok, k.failure == nullptr);
        if (k.failure) {
            ASSERT_EQ(alerts.shown.size(), 1u);
            EXPECT_NE(alerts.shown[0].find(k.failure), std::string::npos) << alerts.shown[0];
        } else {
            EXPECT_TRUE(alerts.shown.empty()) << alerts.shown[0];
            EXPECT_EQ(g_continued_rest, k.rest);
        }
    }
}

TEST_F(ScriptText, BlankFilesReadAsEmptySessions) {
    for (const char* text : {"", "\n\n   \t\n", "\r\n\r\n"}) {
        bool ok = false;
        const auto bytes = fromText(text, &ok);
        EXPECT_TRUE(ok);
        EXPECT_TRUE(bytes.empty());
    }
    EXPECT_EQ(toText({}), "");
}

// The CR text also lacks a line end on its last command, which must read the same.
TEST_F(ScriptText, LineEndsOfEveryKindReadAlike) {
    const auto lf = fromText("stroke_start\nstroke_end\n");
    EXPECT_EQ(fromText("stroke_start\r\nstroke_end\r\n"), lf);
    EXPECT_EQ(fromText("stroke_start\rstroke_end"), lf);
}

TEST_F(ScriptText, NegativeHalvesRoundAwayFromZero) {
    struct Case {
        const char* text;
        int value;
    };
    // 0.00001 * 65536 is 0.655, which rounds to 1; cutting off the fraction would give 0. The
    // negative values mirror the positive ones.
    const Case cases[] = {{"1.5", 98304}, {"-1.5", -98304}, {"-3.5", -229376}, {"0.00001", 1}, {"-0.00001", -1}};
    for (const auto& k : cases) {
        std::string l = std::string(k.text) + "\r";
        char* cur = l.data();
        int v = 0;
        ASSERT_TRUE(kw_fixed(&cur, nullptr, &v, 1, 0)) << k.text;
        EXPECT_EQ(v, k.value) << k.text;
    }
}

TEST_F(ScriptText, WriterStopsAtWhatItCannotWrite) {
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
        ScriptWriteResult result;
        const char* text;
    };
    // Each session starts with a stroke_start token: type 1, flags 0, length 8. What follows
    // decides the result: type 87 has no handler; a long token, type 5, names parameter 201, which
    // is registered as a short; a length of 3 is less than the 8 header bytes; type 0 writes no
    // line and leaves the result complete. The text before the stop is kept.
    const Case cases[] = {
        {"unknown token", hex({0, 1, 0, 0, 0, 0, 0, 8, 0, 87, 0, 0, 0, 0, 0, 8}), kWriteUnknownToken, "stroke_start\n"},
        {"long token for a short parameter", hex({0, 1, 0, 0, 0, 0, 0, 8, 0, 5, 0, 201, 0, 0, 0, 12, 0, 0, 0, 1}),
         kWriteHandlerFailed, "stroke_start\n"},
        {"damaged header", hex({0, 1, 0, 0, 0, 0, 0, 8, 0, 1, 0, 0, 0, 0, 0, 3}), kWriteDamaged, "stroke_start\n"},
        {"ends cleanly", hex({0, 1, 0, 0, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 8}), kWriteComplete, "stroke_start\n"},
    };
    for (const auto& k : cases) {
        ScriptWriteResult r;
        EXPECT_EQ(toText(k.bytes, &r), k.text) << k.what;
        EXPECT_EQ(r, k.result) << k.what;
    }
}

// One handler serves both directions. When writing, it puts out its line before it sets aborted,
// so that line still appears in the text and the stop comes after it.
bool cancelWhileWriting(short request, session_channel*, token_header*, char**, bool) {
    if (request == kRequestWrite) {
        script_output("cancel_here\n");
        aborted = true; // the user cancels the progress report
    }
    if (request == kRequestParse) aborted = true;
    return true;
}

TEST_F(ScriptText, CancellingStopsTheWriterAndTheReader) {
    vacate_token(210);
    register_token(210, cancelWhileWriting, 0);
    register_keyword("cancel_here", cancelWhileWriting);
    ScriptWriteResult r;
    // Token 210 is followed by type 3, stroke_end, whose absence from the text shows that the
    // writer stopped.
    EXPECT_EQ(toText(hex({0, 1, 0, 0, 0, 0, 0, 8, 0, 210, 0, 0, 0, 0, 0, 8, 0, 3, 0, 0, 0, 0, 0, 8}), &r),
              "stroke_start\ncancel_here\n");
    EXPECT_EQ(r, kWriteCancelled);
    bool ok = true;
    fromText("stroke_start\ncancel_here\nstroke_end\n", &ok);
    EXPECT_FALSE(ok);
    // The flag is global and would otherwise stay set for later tests.
    aborted = false;
}

TEST_F(ScriptText, LinesTooLongForTheFormatAreNotWritten) {
    session_channel* c = recordingMemoryChannel();
    rec_token(1);
    // 300 characters exceed the 255 a script line can hold; the line is left out whole, and the
    // stroke_start before it stays.
    rec_string(203, std::string(300, 'w'));
    ScriptWriteResult r;
    EXPECT_EQ(toText(written(c), &r), "stroke_start\n");
    EXPECT_EQ(r, kWriteLineTooLong);
}

TEST_F(ScriptText, ExportReplacesTheFileOnlyWhenComplete) {
    session_channel* c = token_start(0, 1);
    rec_token_direct(c, 1);
    rec_token_direct(c, 3);
    token_end(c);
    // An old file stands at each path, so the test can tell a replaced file from one left alone.
    const std::string path = data.write("out.txt", "old");
    EXPECT_EQ(export_script(c->script_number, path), kWriteComplete);
    EXPECT_EQ(ScratchFolder::read(path), "stroke_start\nstroke_end\n");

    session_channel* bad = token_start(0, 1);
    rec_token_direct(bad, 1);
    rec_token_direct(bad, 87); // no handler
    token_end(bad);
    const std::string keep = data.write("keep.txt", "old");
    EXPECT_EQ(export_script(bad->script_number, keep), kWriteUnknownToken);
    EXPECT_EQ(ScratchFolder::read(keep), "old");
    EXPECT_EQ(alerts.shown.size(), 1u);
    session_dispose(c);
    session_dispose(bad);
}

TEST_F(ScriptText, ImportDeletesAFailedRecording) {
    const std::string good = data.write("good.txt", "stroke_start\nstroke_end\n");
    const std::string bad = data.write("bad.txt", "stroke_start\nnope\n");
    const unsigned char name[] = "\x04Good";
    EXPECT_TRUE(import_script(good, name));
    EXPECT_EQ(library->GetNumberScripts(), 1);
    EXPECT_EQ(library->LookupNamedScript(name), 0);
    // The failed import uses the same name; the count must stay at 1, with no half-made script
    // left in the library.
    EXPECT_FALSE(import_script(bad, name));
    EXPECT_EQ(library->GetNumberScripts(), 1);
    EXPECT_FALSE(import_script(data / "missing.txt", name));
}

TEST_F(ScriptText, ARecordingThatRunsOutOfMemoryFailsTheImport) {
    std::string text;
    // The names alone come to 3000 * 40 = 120000 characters, well over the limit of 65536 set
    // below.
    for (int i = 0; i < 3000; ++i) text += "artist_name \"" + std::string(40, 'n') + "\"\n";
    set_session_block_limit(65536);
    bool ok = true;
    fromText(text, &ok);
    // Set back before the assertions, as a failing ASSERT leaves the test at once and would keep
    // the limit for the tests after it.
    set_session_block_limit(0);
    EXPECT_FALSE(ok);
    ASSERT_FALSE(alerts.shown.empty());
    EXPECT_NE(alerts.shown.back().find("ran out of memory"), std::string::npos);
}

// Keywords are found by their text, not by their hash alone: every
// registered keyword (an alias "[n]name" under its name) finds its own entry.
// (Two keywords of the program's vocabulary that share a hash, one of them
// the effects library's, are looked up in the effects' tests.)
TEST_F(ScriptText, EveryKeywordFindsItsOwnEntry) {
    ASSERT_TRUE(init_scriptin_hash_table());
    // Each row's name and the entry it stands for: an alias "[n]name" stands
    // for entry n; rows in parentheses are not keywords.
    struct Row {
        std::string name;
        short entry;
    };
    std::vector<Row> rows;
    for (short i = 0; i < script_vocabulary().n_kw_table; ++i) {
        const std::string text = script_vocabulary().kw_table[i].getKeyword();
        if (text.empty()) break;
        if (text[0] == '(') continue;
        // "[12]name" has its closing bracket at 3, so the name starts at 4 and the two characters
        // from 1 give entry 12. A bracket that is never closed leaves the row an ordinary keyword.
        const size_t close = text[0] == '[' ? text.find(']') : std::string::npos;
        if (close == std::string::npos)
            rows.push_back({text, i});
        else
            rows.push_back({text.substr(close + 1), short(std::stoi(text.substr(1, close - 1)))});
    }
    // Counted so that a table whose rows ended early cannot pass unnoticed.
    int checked = 0;
    for (const Row& row : rows) {
        // The first row of a name decides what it finds.
        const auto first = std::find_if(rows.begin(), rows.end(), [&](const Row& r) { return r.name == row.name; });
        short entry = -1;
        ASSERT_TRUE(lookup_opcode(row.name.c_str(), &entry)) << row.name;
        EXPECT_EQ(entry, first->entry) << row.name;
        ++checked;
    }
    // The script library's own keywords and the brush settings' faces.
    EXPECT_GT(checked, 100);
    short none = -1;
    EXPECT_FALSE(lookup_opcode("correct_color", &none));
    EXPECT_FALSE(lookup_opcode("", &none));
    term_scriptin_hash_table();
}

TEST_F(ScriptText, KeywordHashTable) {
    EXPECT_EQ(scriptin_hash_function("start_time"), 4154);
    ASSERT_TRUE(init_scriptin_hash_table());
    short entry = -1;
    ASSERT_TRUE(lookup_opcode("stroke_end", &entry));
    EXPECT_STREQ(script_vocabulary().kw_table[entry].getKeyword(), "stroke_end");
    // Upper and lower case count as different letters in a keyword.
    EXPECT_FALSE(lookup_opcode("Stroke_end", &entry));
    // Kept from one read to the next, the table takes in a keyword registered
    // since, and goes with the vocabulary it was built from.
    register_keyword("zz_registered_late", nullptr);
    ASSERT_TRUE(init_scriptin_hash_table());
    ASSERT_TRUE(lookup_opcode("zz_registered_late", &entry));
    EXPECT_STREQ(script_vocabulary().kw_table[entry].getKeyword(), "zz_registered_late");
    terminate_script_tables();
    EXPECT_FALSE(lookup_opcode("stroke_end", &entry));
    // TearDown takes the tables down again, so the test sets them up once more before it ends.
    ASSERT_TRUE(initialize_scripts());
    term_scriptin_hash_table();
}

} // namespace
} // namespace script_test
