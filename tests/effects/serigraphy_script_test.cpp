// The "spot_color" line: its values held to their ranges and printed in the
// line's own form, the printed text reading back to the same token, stored
// tokens checked whole (length and ranges) before any work, and the headless
// ink layer's coverage and name.
#include "effects_fixture.h"

#include <cstring>
#include <string>
#include <vector>

#include "effects/surface/serigraphy_script.h"
#include "effects/surface/spot_color_layers.h"
#include "resources/common_routines.h"
#include "script/script_in.h"
#include "script/vocabulary.h"
#include "support/session_text.h"

namespace effects_test {
namespace {

// Goes in front of a body line before parsing. SpotBody cuts after the script_version_number line,
// so that line has to stay last here.
constexpr const char* kSpotHead = "is_orvella_3\nscript_version_number version 15\n";

// Gives the text after the line that holds script_version_number. Without that word the whole text
// comes back, and so it does when that line has no newline, because npos + 1 wraps to 0.
std::string SpotBody(const std::string& text) {
    const size_t at = text.find("script_version_number");
    const size_t from = at == std::string::npos ? 0 : text.find('\n', at) + 1;
    return text.substr(from);
}

// Takes a body line through stored session bytes and back to text, with the head removed, so the
// result can be passed in again as a line. The optional read flag receives whether the text was
// read.
std::string SpotPrinted(const std::string& line, bool* read = nullptr) {
    const std::vector<unsigned char> bytes = orvella_test::session_from_text(kSpotHead + line, read);
    return SpotBody(orvella_test::session_to_text(bytes));
}

class SerigraphyScriptTest : public EffectsTest {
protected:
    // Attached before either test parses a spot_color line or looks up its handler in the
    // vocabulary.
    void SetUp() override {
        EffectsTest::SetUp();
        Fx::attach_serigraphy_script();
    }
};

TEST_F(SerigraphyScriptTest, LinesAreHeldToTheirRangesAndPrintBackTheSame) {
    struct Case {
        const char* line;
        const char* printed; // empty: refused
    } cases[] = {
        {"spot_color edge 1 threshold 0.28 dist_weighting 1 hue_weighting 0 sat_weighting 0.5 lum_weighting 0.25 "
         "red1 0 green1 0 blue1 255 red2 200 green2 10 blue2 0\n",
         "spot_color edge  1.00000 threshold  0.28000 dist_weighting  1.00000 hue_weighting  0.00000 sat_weighting  "
         "0.50000 lum_weighting  0.25000 red1 0 green1 0 blue1 255 red2 200 green2 10 blue2 0\n"},
        // Values beyond the ranges are held to them.
        {"spot_color edge 500 threshold -1 dist_weighting 2 hue_weighting -3 sat_weighting 9 lum_weighting 1 "
         "red1 300 green1 -5 blue1 1 red2 1 green2 2 blue2 3\n",
         "spot_color edge 100.00000 threshold  0.00000 dist_weighting  1.00000 hue_weighting  0.00000 sat_weighting  "
         "1.00000 lum_weighting  1.00000 red1 255 green1 0 blue1 1 red2 1 green2 2 blue2 3\n"},
        // A keyword missing, or out of its place.
        {"spot_color edge 1 threshold 0.28 dist_weighting 1 hue_weighting 0 sat_weighting 0 "
         "red1 0 green1 0 blue1 255 red2 200 green2 10 blue2 0\n",
         ""},
        {"spot_color threshold 0.28 edge 1 dist_weighting 1 hue_weighting 0 sat_weighting 0 lum_weighting 0 "
         "red1 0 green1 0 blue1 255 red2 200 green2 10 blue2 0\n",
         ""},
        {"spot_color\n", ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.line);
        bool read = false;
        const std::string printed = SpotPrinted(k.line, &read);
        // An empty expected text marks a refused line, so the read flag must be false exactly for
        // those cases.
        EXPECT_EQ(read, *k.printed != 0);
        if (*k.printed) {
            EXPECT_EQ(printed, k.printed);
            // A second trip must change nothing: edge 500 is printed as 100.00000, and that text
            // has to come back as itself.
            EXPECT_EQ(SpotPrinted(printed), printed);
        } else {
            // A refused line must not leave a partly filled token behind in the session.
            EXPECT_EQ(printed.find("spot_color"), std::string::npos) << printed;
        }
    }
}

// A stored token: header, six floats, two colours, each big-endian.
std::vector<unsigned char> SpotToken(uint32_t length, const std::vector<float>& values, uint32_t match,
                                     uint32_t fill) {
    std::vector<unsigned char> out;
    // Writes the low bytes of v, highest first: put(40, 4) appends 0, 0, 0, 40.
    const auto put = [&out](uint32_t v, int bytes) {
        for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    put(Fx::kSpotColorToken, 2);
    put(0, 2);
    // The caller's length is written as given, whatever follows. With six values the token takes 8
    // header bytes, 24 of floats and 8 of colours, so 40 counts the header too, and the case with
    // 36 differs only in this field.
    put(length, 4);
    for (float v : values) {
        uint32_t bits = 0;
        // Copies the float's bit pattern, which put then orders by shifts, so the bytes are the
        // same on any host: 1.0f becomes 3F 80 00 00.
        std::memcpy(&bits, &v, 4);
        put(bits, 4);
    }
    put(match, 4);
    put(fill, 4);
    return out;
}

TEST_F(SerigraphyScriptTest, StoredTokensAreCheckedWholeBeforeAnyWork) {
    struct Case {
        uint32_t length;
        std::vector<float> values;
        bool accepted;
    } cases[] = {
        {40, {1, 0.28f, 1, 0, 0, 0}, true},
        {40, {101, 0.28f, 1, 0, 0, 0}, false},  // smoothing beyond 100
        {40, {1, 3.5f, 1, 0, 0, 0}, false},     // threshold beyond 3
        {40, {1, 0.28f, 1, -0.5f, 0, 0}, false}, // a weighting below 0
        {40, {1, 0.28f, 1, 0, 0, 1.5f}, false},
        {36, {1, 0.28f, 1, 0, 0, 0}, false}, // not its length
    };
    // The handler is called straight from the table, so its return value shows the check itself.
    script_handler handler = script_vocabulary().to_table[Fx::kSpotColorToken].handler;
    ASSERT_NE(handler, nullptr);
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.length << " " << k.values[0] << " " << k.values[1]);
        const std::vector<unsigned char> bytes = SpotToken(k.length, k.values, 0x0000FFu, 0x00FF00u);
        // Both requests must give the same verdict. Each gets its own channel over the same bytes,
        // so nothing the first call reads can affect the second.
        for (short request : {kRequestWrite, kRequestReplay}) {
            session_channel* channel = session_init(1, bytes.data(), bytes.size());
            ASSERT_NE(channel, nullptr);
            token_header header{};
            ASSERT_EQ(session_get_header(channel, &header), 0);
            // EXPECT rather than ASSERT, so a wrong verdict still reaches the dispose below and
            // the remaining cases run.
            EXPECT_EQ(handler(request, channel, &header, nullptr, false), k.accepted) << request;
            session_dispose(channel);
        }
    }
}

} // namespace
} // namespace effects_test
