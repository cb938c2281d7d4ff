// Stroke tokens: buffering, the multipoint delta coding and its byte layout,
// reading older versions, and the point lines of the text form.
#include "script_text_fixture.h"

#include "script/recorded_stroke.h"
#include "script/stroke_tokens.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace Utility = Zantiq::Orvella::Utility;

namespace script_test {
namespace {

class StrokeTokens : public ScriptText {
protected:
    // Decodes every point of a session through the text writer.
    std::vector<std::string> pointLines(const std::vector<unsigned char>& bytes) {
        std::vector<std::string> lines;
        const std::string text = toText(bytes);
        size_t start = 0;
        while (start < text.size()) {
            const size_t end = text.find('\n', start);
            lines.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        return lines;
    }
    // The points a session's stroke tokens give when replayed.
    static std::vector<Utility::BrushSavePnt> replayed(const std::vector<unsigned char>& bytes) {
        struct Collector : Zantiq::Orvella::Script::IStrokePlayer {
            bool StrokeStart(playback_state*) override { return true; }
            bool StrokePoint(playback_state*, const Utility::BrushSavePnt& p) override {
                points.push_back(p);
                return true;
            }
            bool StrokeEnd(playback_state*) override { return true; }
            std::vector<Utility::BrushSavePnt> points;
        } collector;
        Zantiq::Orvella::Script::StrokePlayback::set(&collector);
        session_channel* r = session_init(1, bytes.data(), bytes.size());
        token_header h;
        while (session_get_header(r, &h) == 0)
            EXPECT_TRUE(script_vocabulary().to_table[h.token].handler(kRequestReplay, r, &h, nullptr, false));
        session_dispose(r);
        Zantiq::Orvella::Script::StrokePlayback::set(nullptr);
        return collector.points;
    }
    static Utility::BrushSavePnt point(int32_t x, int32_t y = 0, int32_t time = 0) {
        Utility::BrushSavePnt p;
        p.x = x;
        p.y = y;
        p.time = time;
        p.pressure = 0x8000;
        return p;
    }
};

uint32_t be32(const std::vector<unsigned char>& b, size_t at) {
    return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) | b[at + 3];
}
uint16_t be16(const std::vector<unsigned char>& b, size_t at) { return uint16_t((b[at] << 8) | b[at + 1]); }

TEST_F(StrokeTokens, OnePointIsAToken334) {
    session_channel* c = recordingMemoryChannel();
    rec_stroke_start();
    Utility::BrushSavePnt p = point(0x10000, 0x20000, 7);
    p.audio_level = 0.5f;
    rec_point(&p);
    rec_stroke_end();
    const auto b = written(c);
    ASSERT_EQ(b.size(), 8u + 44 + 8);
    EXPECT_EQ(be16(b, 8), 334);
    EXPECT_EQ(be32(b, 12), 44u);
    EXPECT_EQ(be32(b, 16), 0x10000u);
    EXPECT_EQ(be32(b, 20), 0x20000u);
    EXPECT_EQ(be32(b, 48), 0x3F000000u); // the float as its 32-bit pattern
    EXPECT_EQ(be16(b, 52), 3);
}

TEST_F(StrokeTokens, TwentyPointsPerMultipoint) {
    struct Case {
        int points;
        std::vector<int> tokens;
    };
    const Case cases[] = {{21, {1, 335, 334, 3}}, {40, {1, 335, 335, 3}}, {2, {1, 335, 3}}};
    for (const auto& k : cases) {
        session_channel* c = recordingMemoryChannel();
        rec_stroke_start();
        for (int i = 0; i < k.points; ++i) {
            Utility::BrushSavePnt p = point(i * 0x10000);
            rec_point(&p);
        }
        rec_stroke_end();
        const auto b = written(c);
        std::vector<int> tokens;
        for (size_t at = 0; at < b.size(); at += be32(b, at + 4)) tokens.push_back(be16(b, at));
        EXPECT_EQ(tokens, k.tokens) << k.points;
        token_end(c);
        session_dispose(c);
    }
}

TEST_F(StrokeTokens, MultipointLayoutAndFlags) {
    struct Case {
        const char* what;
        int32_t step;         // x step between the two points
        void (*vary)(Utility::BrushSavePnt&);
        uint16_t flags;
        uint32_t length;
    };
    const Case cases[] = {
        {"narrow", 0x7FFFFE, nullptr, 0x00, 46 + 6},
        {"wide x", 0x7FFFFF, nullptr, 0x01, 46 + 8},
        {"rotation only", 256, [](Utility::BrushSavePnt& p) { p.rotation = 5; }, 0x20, 46 + 8},
        {"tilt and wheel", 256,
         [](Utility::BrushSavePnt& p) {
             p.tilt = 1;
             p.wheel = 2;
         },
         0x14, 46 + 10},
    };
    for (const auto& k : cases) {
        session_channel* c = recordingMemoryChannel();
        recorded_points().nrecpoint = 0; // a stroke's end leaves its last count for the next start to clear
        Utility::BrushSavePnt a = point(0), b2 = point(k.step);
        if (k.vary) k.vary(b2);
        rec_point(&a);
        rec_point(&b2);
        flush_stroke_buffer();
        const auto b = written(c);
        EXPECT_EQ(be16(b, 0), 335) << k.what;
        EXPECT_EQ(be16(b, 2), k.flags) << k.what;
        EXPECT_EQ(be32(b, 4), k.length) << k.what;
        EXPECT_EQ(b.size(), k.length) << k.what;
        token_end(c);
        session_dispose(c);
        recorded_points().nrecpoint = 0;
    }
}

TEST_F(StrokeTokens, DeltaCodingNeverDrifts) {
    session_channel* c = recordingMemoryChannel();
    std::vector<Utility::BrushSavePnt> pts;
    for (int i = 0; i < 20; ++i) {
        Utility::BrushSavePnt p = point(i * 100, 0, i * 300);
        p.pressure = i == 3 ? 0x10000 : i == 4 ? 0xFF00 : i == 5 ? 0x80FF : 0x8000;
        pts.push_back(p);
        Utility::BrushSavePnt recorded = p;
        rec_point(&recorded);
    }
    const auto b = written(c);
    const auto decoded = replayed(b);
    ASSERT_EQ(decoded.size(), 20u);
    for (int i = 0; i < 20; ++i) {
        EXPECT_LE(std::abs(decoded[i].x - pts[i].x), 255) << i;
        if (i > 0) {
            EXPECT_EQ(decoded[i].time, i * 255) << i; // steps of 300 are written as 255
        }
        if (i == 3 || i == 4) {
            EXPECT_EQ(decoded[i].pressure, 0x10000) << i;
        }
        if (i == 5 || i == 6) {
            EXPECT_EQ(decoded[i].pressure, 0x8000) << i;
        }
    }
}

// A recorded point is given back as its token will replay it: the point
// painted live and the point replayed are the same, bit for bit, whatever
// the delta coding drops (sub-1/256 pixel steps, pressure below 8 bits,
// long time steps, the audio level of later points) and wherever a token
// starts, wide steps included.
TEST_F(StrokeTokens, RecordedPointsAreWhatTheirTokensReplay) {
    session_channel* c = recordingMemoryChannel();
    rec_stroke_start();
    uint32_t noise = 99;
    auto next = [&noise] { return noise = noise * 1103515245u + 12345u; };
    std::vector<Utility::BrushSavePnt> live;
    int32_t x = 0, t = 0;
    for (int i = 0; i < 47; ++i) {
        x += int32_t(next() % 600000) - 200000;
        if (i == 13 || i == 30) x += 0x7FFFFF0; // a step too long for 16 bits
        t += int32_t(next() % 700) - 50;
        Utility::BrushSavePnt p;
        p.x = x;
        p.y = int32_t(next() % 3000000);
        p.time = t;
        p.pressure = int32_t(next() % 0x10100);
        p.tilt = i % 7 == 0 ? 0xFFFF : int32_t(next() % 0x10000);
        p.bearing = 0x1234;
        p.wheel = int32_t(next() % 0x10001);
        p.rotation = i > 25 ? 0x10000 : 0;
        p.audio_level = float(i) / 47.0f;
        rec_point(&p);
        live.push_back(p);
    }
    rec_stroke_end();
    const auto decoded = replayed(written(c));
    ASSERT_EQ(decoded.size(), live.size());
    for (size_t i = 0; i < live.size(); ++i)
        EXPECT_EQ(std::memcmp(&decoded[i], &live[i], sizeof(Utility::BrushSavePnt)), 0)
            << "point " << i;
}

// A stroke painted from its points as written (every value its point line
// carries, rounded as the line rounds it) and recorded replays from its
// exported text to the very points it painted: the replay's stroke, which
// takes the read points through the same steps, paints them bit for bit,
// sub-pixel positions, pen values below 1/100 and wide steps included. The
// text carries no audio level.
TEST_F(StrokeTokens, PointsPaintedAsWrittenAreWhatTheirTextReplays) {
    uint32_t noise = 7;
    auto next = [&noise] { return noise = noise * 1103515245u + 12345u; };
    std::vector<Utility::BrushSavePnt> live;
    session_channel* c = recordingMemoryChannel();
    rec_stroke_start();
    int32_t x = 100 << 16, t = 0;
    for (int i = 0; i < 45; ++i) {
        x += int32_t(next() % 400000) - 100000;
        if (i == 17) x += 0x7FFFFF0; // a step too long for 16 bits: every x step of its token is wide
        t += int32_t(next() % 300);
        Utility::BrushSavePnt p;
        p.x = x;
        p.y = -0x1234 - int32_t(next() % 4000000);
        p.time = t;
        p.pressure = int32_t(next() % 0x10100);
        p.tilt = int32_t(next() % 0x10000);
        p.bearing = i < 30 ? 0x2345 : int32_t(next() % 0x10000);
        p.wheel = int32_t(next() % 0x10001);
        p.rotation = int32_t(next() % 0x10000);
        p.audio_level = -1.0f;
        stroke_point_as_written(p);
        rec_point(&p);
        live.push_back(p);
    }
    rec_stroke_end();
    bool ok = false;
    const std::string text = toText(written(c));
    const auto read = replayed(fromText(text, &ok));
    ASSERT_TRUE(ok) << text;
    ASSERT_EQ(read.size(), live.size());
    recorded_points().nrecpoint = 0;
    for (size_t i = 0; i < read.size(); ++i) {
        Utility::BrushSavePnt painted = read[i];
        stroke_point_as_written(painted);
        rec_point(&painted);
        painted.audio_level = live[i].audio_level;
        EXPECT_EQ(std::memcmp(&painted, &live[i], sizeof(Utility::BrushSavePnt)), 0)
            << "point " << i << ": " << stroke_point_line(painted) << " against " << stroke_point_line(live[i]);
    }
}

// Each value of a point, taken as written, is what its own line gives back through the point
// line reader: positions either side of the two-decimal ties (which print to the even digit),
// small negatives that print as "-0.00", the largest positions, and pen values below zero and
// above one, which the reader holds to 0 to 1. A position whose text reads past 32 bits is kept.
TEST_F(StrokeTokens, PointValuesAsWrittenAreWhatTheirLineReadsBack) {
    const int32_t values[] = {0,           1,           -1,          327,        328,        -327,
                              -328,        8191,        8192,        8193,       24576,      40960,
                              57344,       -8192,       -24576,      -40960,     0xFFFF,     0x10000,
                              0x10001,     0x10100,     0x18000,     -0x8000,    100 * 65536 + 8192,
                              -(5000 * 65536 + 57344),  0x7FFF0000 + 57343,      0x7FFF0000 + 57344,
                              INT32_MIN,   INT32_MIN + 1};
    for (const int32_t v : values) {
        // The value's negative too, but where that would print as 32768.00.
        const int32_t negative = v <= INT32_MIN + 1 ? v : -v;
        Utility::BrushSavePnt p;
        p.x = v;
        p.y = negative;
        p.time = 5;
        p.pressure = v;
        p.tilt = v;
        p.bearing = negative;
        p.wheel = v;
        p.rotation = v;
        p.audio_level = -1.0f;
        const std::string line = stroke_point_line(p);
        bool ok = false;
        const auto read = replayed(fromText("stroke_start\n" + line + "stroke_end\n", &ok));
        ASSERT_TRUE(ok) << line;
        ASSERT_EQ(read.size(), 1u) << line;
        Utility::BrushSavePnt written = p;
        stroke_point_as_written(written);
        EXPECT_EQ(std::memcmp(&written, &read[0], sizeof written), 0)
            << line << "written as " << stroke_point_line(written) << "read as " << stroke_point_line(read[0]);
    }
    // 32768.00 does not read as 16.16: such a value stays as it was, the others are rounded.
    Utility::BrushSavePnt far;
    far.x = INT32_MAX;
    far.y = 0x10000 + 328;
    far.pressure = INT32_MAX;
    far.tilt = 0x10100;
    stroke_point_as_written(far);
    EXPECT_EQ(far.x, INT32_MAX);
    EXPECT_EQ(far.y, 66191); // 1.01
    EXPECT_EQ(far.pressure, INT32_MAX);
    EXPECT_EQ(far.tilt, 0x10000);
}

TEST_F(StrokeTokens, OlderVersionsReadWithDefaults) {
    // A token 53 of one point: x, y, time, pressure, tilt, bearing.
    const auto b = hex({0, 53, 0, 0, 0, 0, 0, 34, 0, 1, 0, 1, 0, 0, 0, 2, 0, 0, 0, 0, 0, 3, 0, 1, 0, 0, 0, 0,
                        0, 0, 0, 0, 0, 0});
    const auto lines = pointLines(b);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "pnt x    1.00 y    2.00 time 3 prs 1.00 tlt 0.00 brg 0.00 whl 1.00 rot 0.00");
}

TEST_F(StrokeTokens, TimesThatRunPastTheTopWrapWithoutFault) {
    // Two points, the first at the largest time: the step must wrap quietly.
    const auto b = hex({0, 53, 0, 0, 0, 0, 0, 40, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0x7F, 0xFF, 0xFF, 0xFF, 0, 0, 0,
                        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9, 0});
    const auto lines = pointLines(b);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[1].find("time -2147483640"), std::string::npos) << lines[1];
}

// Point lines are written in one fixed form (two decimals, no audio level)
// and read in it and in the longer form written before, which could carry
// the audio level at its end.
TEST_F(StrokeTokens, PointLinesAreWrittenInOneFormAndReadInBoth) {
    struct Case {
        const char* line;    // as read
        const char* written; // as written back
    };
    const Case cases[] = {
        {"pnt x 1 y 2 time 3", "pnt x    1.00 y    2.00 time 3 prs 1.00 tlt 0.00 brg 0.00 whl 0.00 rot 0.00"},
        {"pnt x -3.5 y 0 time 4 prs 1.7", "pnt x   -3.50 y    0.00 time 4 prs 1.00 tlt 0.00 brg 0.00 whl 0.00 rot 0.00"},
        {"pnt x   10.50 y   -3.50 time 100 prs 0.50 tlt 0.25 brg 0.75 whl 1.00 rot 0.50",
         "pnt x   10.50 y   -3.50 time 100 prs 0.50 tlt 0.25 brg 0.75 whl 1.00 rot 0.50"},
        {"pnt x 10.500000 y -3.500000 time 100 prs 0.500000 tlt 0.250000 brg 0.000000 whl 1.000000 rot 0.000000 "
         "aud 0.5",
         "pnt x   10.50 y   -3.50 time 100 prs 0.50 tlt 0.25 brg 0.00 whl 1.00 rot 0.00"},
        {"pnt x 12345.678 y 0.004 time -7 prs 0.5 aud -1",
         "pnt x 12345.68 y    0.00 time -7 prs 0.50 tlt 0.00 brg 0.00 whl 0.00 rot 0.00"},
    };
    for (const Case& k : cases) {
        bool ok = false;
        const auto b = fromText(std::string("stroke_start\n") + k.line + "\nstroke_end\n", &ok);
        ASSERT_TRUE(ok) << k.line;
        const auto lines = pointLines(b);
        ASSERT_EQ(lines.size(), 3u) << k.line;
        EXPECT_EQ(lines[1], k.written) << k.line;
    }
    // The recorded stroke writes its points in the same form.
    Utility::BrushSavePnt p = point(0x28000, -0x38000, 100);
    p.audio_level = 0.25f;
    char* buf = nullptr;
    size_t len = 0;
    script_writer().ochan = open_memstream(&buf, &len);
    output_stroke_point(&p);
    std::fclose(script_writer().ochan);
    script_writer().ochan = nullptr;
    EXPECT_EQ(std::string(buf, len), "pnt x    2.50 y   -3.50 time 100 prs 0.50 tlt 0.00 brg 0.00 whl 0.00 rot 0.00\n");
    std::free(buf);
}

// Point lines, each in a stroke of its own: which are read, the stroke's
// token bytes and its written text.
TEST_F(StrokeTokens, PointLinesTakeTheirOptionalPairsOnlyInOrder) {
    struct Case {
        const char* line;
        const char* hex;     // the stroke's point token; null: refused
        const char* written; // the point's line as written back
    };
    // A line without an audio level gives a point that carries none (-1.0).
    const Case cases[] = {
        {"pnt x 1 y 2 time 3",
         "014E00000000002C0001000000020000000000030001000000000000000000000000000000000000BF800000",
         "pnt x    1.00 y    2.00 time 3 prs 1.00 tlt 0.00 brg 0.00 whl 0.00 rot 0.00"},
        {"pnt x 1.5 y -2.25 time 3 prs 0.5",
         "014E00000000002C00018000FFFDC000000000030000800000000000000000000000000000000000BF800000",
         "pnt x    1.50 y   -2.25 time 3 prs 0.50 tlt 0.00 brg 0.00 whl 0.00 rot 0.00"},
        {"pnt x 1 y 2 time 3 prs 0.5 tlt 0.25 brg 0.75",
         "014E00000000002C00010000000200000000000300008000000040000000C0000000000000000000BF800000",
         "pnt x    1.00 y    2.00 time 3 prs 0.50 tlt 0.25 brg 0.75 whl 0.00 rot 0.00"},
        {"pnt6 x 1 y 2 time 3 prs 0.5 tlt 0.25 brg 0.75 whl 0.5",
         "014E00000000002C00010000000200000000000300008000000040000000C0000000800000000000BF800000",
         "pnt x    1.00 y    2.00 time 3 prs 0.50 tlt 0.25 brg 0.75 whl 0.50 rot 0.00"},
        {"pnt9 x 1 y 2 time 3 prs 0.5 tlt 0.25 brg 0.75 whl 0.5 rot 0.125",
         "014E00000000002C00010000000200000000000300008000000040000000C0000000800000002000BF800000",
         "pnt x    1.00 y    2.00 time 3 prs 0.50 tlt 0.25 brg 0.75 whl 0.50 rot 0.12"},
        {"pnt x 1 y 2 time 3 aud 0.5",
         "014E00000000002C00010000000200000000000300010000000000000000000000000000000000003F000000",
         "pnt x    1.00 y    2.00 time 3 prs 1.00 tlt 0.00 brg 0.00 whl 0.00 rot 0.00"},
        {"pnt x 1 y 2 time 3 prs 0.5 aud -1",
         "014E00000000002C0001000000020000000000030000800000000000000000000000000000000000BF800000",
         "pnt x    1.00 y    2.00 time 3 prs 0.50 tlt 0.00 brg 0.00 whl 0.00 rot 0.00"},
        {"pnt x 1 y 2 time 3 prs 0.5 tlt 0.25 brg 0.75 whl 0.5 rot 0.125 aud 0.25",
         "014E00000000002C00010000000200000000000300008000000040000000C00000008000000020003E800000",
         "pnt x    1.00 y    2.00 time 3 prs 0.50 tlt 0.25 brg 0.75 whl 0.50 rot 0.12"},
        // Refused: a pair out of its order, half a pair, a word after the
        // values, an audio level without its number, a missing time, a pair
        // twice.
        {"pnt x 1 y 2 time 3 tlt 0.25 brg 0.75", nullptr, nullptr},
        {"pnt x 1 y 2 time 3 prs 0.5 whl 1", nullptr, nullptr},
        {"pnt x 1 y 2 time 3 prs 0.5 tlt 0.25", nullptr, nullptr},
        {"pnt x 1 y 2 time 3 foo", nullptr, nullptr},
        {"pnt x 1 y 2 time 3 aud", nullptr, nullptr},
        {"pnt x 1 y 2 aud 1", nullptr, nullptr},
        {"pnt x 1 y 2 time 3 prs 0.5 tlt 0.25 brg 0.75 whl 0.5 rot 0.125 rot 1", nullptr, nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.line);
        bool ok = false;
        const auto b = fromText(std::string("stroke_start\n") + k.line + "\nstroke_end\n", &ok);
        EXPECT_EQ(ok, k.hex != nullptr);
        if (!ok || !k.hex) continue;
        EXPECT_EQ(orvella_test::session_hex(b), std::string("0001000000000008") + k.hex + "0003000000000008");
        EXPECT_EQ(toText(b), std::string("stroke_start\n") + k.written + "\nstroke_end\n");
    }
}

} // namespace
} // namespace script_test
