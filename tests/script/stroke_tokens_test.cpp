// Stroke tokens: buffering, the multipoint delta coding and its byte layout,
// reading older versions, and the point lines of the text form.
#include "script_text_fixture.h"

#include "script/stroke_tokens.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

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
    static BrushSavePnt point(int32_t x, int32_t y = 0, int32_t time = 0) {
        BrushSavePnt p;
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
    BrushSavePnt p = point(0x10000, 0x20000, 7);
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
            BrushSavePnt p = point(i * 0x10000);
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
        void (*vary)(BrushSavePnt&);
        uint16_t flags;
        uint32_t length;
    };
    const Case cases[] = {
        {"narrow", 0x7FFFFE, nullptr, 0x00, 46 + 6},
        {"wide x", 0x7FFFFF, nullptr, 0x01, 46 + 8},
        {"rotation only", 256, [](BrushSavePnt& p) { p.rotation = 5; }, 0x20, 46 + 8},
        {"tilt and wheel", 256, [](BrushSavePnt& p) { p.tilt = 1; p.wheel = 2; }, 0x14, 46 + 10},
    };
    for (const auto& k : cases) {
        session_channel* c = recordingMemoryChannel();
        nrecpoint = 0; // a stroke's end leaves its last count for the next start to clear
        BrushSavePnt a = point(0), b2 = point(k.step);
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
        nrecpoint = 0;
    }
}

TEST_F(StrokeTokens, DeltaCodingNeverDrifts) {
    session_channel* c = recordingMemoryChannel();
    std::vector<BrushSavePnt> pts;
    for (int i = 0; i < 20; ++i) {
        BrushSavePnt p = point(i * 100, 0, i * 300);
        p.pressure = i == 3 ? 0x10000 : i == 4 ? 0xFF00 : i == 5 ? 0x80FF : 0x8000;
        pts.push_back(p);
        rec_point(&p);
    }
    const auto b = written(c);
    session_channel* r = session_init(1, b.data(), b.size());
    token_header h;
    ASSERT_EQ(session_get_header(r, &h), 0);
    // Walk the decoded points through replay of the text writer's lines.
    const auto lines = pointLines(b);
    ASSERT_EQ(lines.size(), 20u);
    for (int i = 0; i < 20; ++i) {
        double x = 0, prs = 0;
        int time = 0;
        ASSERT_EQ(std::sscanf(lines[i].c_str(), "pnt x %lf y %*f time %d prs %lf", &x, &time, &prs), 3);
        const int32_t decoded = int32_t(std::llround(x * 65536));
        EXPECT_LE(std::abs(decoded - pts[i].x), 255) << i;
        if (i > 0) {
            EXPECT_EQ(time, i * 255) << i; // steps of 300 are written as 255
        }
        if (i == 3 || i == 4) {
            EXPECT_EQ(prs, 1.0) << i;
        }
        if (i == 5 || i == 6) {
            EXPECT_EQ(std::llround(prs * 65536), 0x8000) << i;
        }
    }
    session_dispose(r);
}

TEST_F(StrokeTokens, OlderVersionsReadWithDefaults) {
    // A token 53 of one point: x, y, time, pressure, tilt, bearing.
    const auto b = hex({0, 53, 0, 0, 0, 0, 0, 34, 0, 1, 0, 1, 0, 0, 0, 2, 0, 0, 0, 0, 0, 3, 0, 1, 0, 0, 0, 0,
                        0, 0, 0, 0, 0, 0});
    const auto lines = pointLines(b);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "pnt x 1.000000 y 2.000000 time 3 prs 1.000000 tlt 0.000000 brg 0.000000 whl 1.000000 "
                        "rot 0.000000");
}

TEST_F(StrokeTokens, TimesThatRunPastTheTopWrapWithoutFault) {
    // Two points, the first at the largest time: the step must wrap quietly.
    const auto b = hex({0, 53, 0, 0, 0, 0, 0, 40, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0x7F, 0xFF, 0xFF, 0xFF, 0, 0, 0,
                        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9, 0});
    const auto lines = pointLines(b);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[1].find("time -2147483640"), std::string::npos) << lines[1];
}

TEST_F(StrokeTokens, PointLines) {
    bool ok = false;
    const auto b = fromText("stroke_start\npnt x 1 y 2 time 3\npnt x -3.5 y 0 time 4 prs 1.7\nstroke_end\n", &ok);
    ASSERT_TRUE(ok);
    const auto lines = pointLines(b);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1], "pnt x 1.000000 y 2.000000 time 3 prs 1.000000 tlt 0.000000 brg 0.000000 whl 0.000000 "
                        "rot 0.000000 aud 0");
    EXPECT_EQ(lines[2].substr(0, 30), "pnt x -3.500000 y 0.000000 tim");
    EXPECT_NE(lines[2].find("prs 1.000000"), std::string::npos);
}

} // namespace
} // namespace script_test
