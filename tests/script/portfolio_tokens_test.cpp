// The image portfolio's script lines: their token bytes (names padded to an
// even size), their text written back (a layer's bytes 64 to a line), and
// the lines refused for what they hold.
#include "script_text_fixture.h"

#include "script/portfolio_tokens.h"

namespace script_test {
namespace {

class PortfolioTokens : public ScriptText {
protected:
    // The portfolio lines are attached after the base fixture is set up and detached before it is
    // torn down.
    void SetUp() override {
        ScriptText::SetUp();
        AttachPortfolioScripts();
    }
    void TearDown() override {
        DetachPortfolioScripts();
        ScriptText::TearDown();
    }
};

TEST_F(PortfolioTokens, LinesBecomeTheirTokensAndReadBackAsWritten) {
    struct Case {
        const char* line;
        // Left empty, the byte comparison is skipped and the line is checked only by its way to
        // bytes and back.
        std::vector<unsigned char> bytes;
    };
    // The length counts the eight-byte header: "abc" gives 8 + 1 + 3 = 12, while "ab" gives 11 and
    // is padded to 12. A floater body also stores the size of its two names with padding: "lib"
    // and "item" take 4 + 5 = 9, padded to 10, so the total is 8 + 2 + 10 = 20. Numbers are stored
    // high byte first, so -5 is FF FB.
    const Case cases[] = {
        // An odd name takes its length byte and itself, an even one a zero more.
        {"portfolio_change \"abc\"\n", hex({0, 102, 0, 0, 0, 0, 0, 12, 3, 'a', 'b', 'c'})},
        {"portfolio_change \"ab\"\n", hex({0, 102, 0, 0, 0, 0, 0, 12, 2, 'a', 'b', 0})},
        {"portfolio_change \"abcd\"\n", hex({0, 102, 0, 0, 0, 0, 0, 14, 4, 'a', 'b', 'c', 'd', 0})},
        // The point goes horizontal first, then the item's name.
        {"portfolio_place \"it\" x -5 y 32767\n",
         hex({0, 103, 0, 0, 0, 0, 0, 16, 0xFF, 0xFB, 0x7F, 0xFF, 2, 'i', 't', 0})},
        {"portfolio_place \"\xC3\xA9t\xC3\xA9\" x 0 y -32767\n", {}},
        {"floater_body \"lib\" \"item\" size 0\n",
         hex({0, 170, 0, 0, 0, 0, 0, 20, 0, 10, 3, 'l', 'i', 'b', 4, 'i', 't', 'e', 'm', 0})},
        {"floater_body \"l\" \"i\" size 4\n  hex_data  0A0B0C0D\n",
         hex({0, 170, 0, 0, 0, 0, 0, 18, 0, 4, 1, 'l', 1, 'i', 0x0A, 0x0B, 0x0C, 0x0D})},
    };
    for (const Case& c : cases) {
        bool ok = false;
        const auto bytes = fromText(c.line, &ok);
        ASSERT_TRUE(ok) << c.line;
        if (!c.bytes.empty()) EXPECT_EQ(bytes, c.bytes) << c.line;
        EXPECT_EQ(toText(bytes), c.line);
    }
}

TEST_F(PortfolioTokens, ALayersBytesAreWrittenSixtyFourToALine) {
    std::string line = "floater_body \"a\" \"b\" size 130\n";
    std::string written = line;
    // 130 bytes split into lines of 64, 64 and 2. Each byte's value is its own offset, so a lost
    // or swapped byte would show in the comparison.
    for (std::size_t from = 0; from < 130; from += 64) {
        std::string hexLine = "  hex_data  ";
        for (std::size_t i = from; i < std::min<std::size_t>(130, from + 64); ++i) {
            static const char kDigits[] = "0123456789ABCDEF";
            hexLine.push_back(kDigits[(i & 0xFF) >> 4]);
            hexLine.push_back(kDigits[i & 15]);
        }
        written += hexLine + "\n";
    }
    bool ok = false;
    const auto bytes = fromText(written, &ok);
    ASSERT_TRUE(ok);
    // The 10 is the header plus the two-byte size of the names. Each one-letter name takes 2
    // bytes, and their sum is already even, so no padding is added.
    EXPECT_EQ(bytes.size(), 10u + 2 + 2 + 130);
    const std::string text = toText(bytes);
    EXPECT_EQ(text, written);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4);
}

TEST_F(PortfolioTokens, LinesOutsideTheirRangesAreRefused) {
    // The coordinates run from -32767 to 32767, so -32768 is refused although it fits in 16 bits.
    // The layer lines fail on a size out of range, a character that is not a hex digit, fewer
    // bytes than announced, or another word in place of hex_data.
    const char* refused[] = {
        "portfolio_place \"a\" x -32768 y 0\n",
        "portfolio_place \"a\" x 0 y 32768\n",
        "portfolio_place \"a\" x 1\n",
        "portfolio_change\n",
        "portfolio_change \"a\" \"b\"\n",
        "floater_body \"a\" \"b\" size 1000002\n",
        "floater_body \"a\" \"b\" size -2\n",
        "floater_body \"a\" \"b\" size 2\n  hex_data  0G\n",
        "floater_body \"a\" \"b\" size 4\n  hex_data  0102\n",
        "floater_body \"a\" \"b\" size 2\n  other  0102\n",
    };
    for (const char* line : refused) {
        // Starting from true means the refusal has to be reported by fromText itself; the accepted
        // line below starts from false for the same reason.
        bool ok = true;
        fromText(line, &ok);
        EXPECT_FALSE(ok) << line;
    }
    bool ok = false;
    fromText("portfolio_place \"a\" x 32767 y -32767\n", &ok);
    EXPECT_TRUE(ok);
}

} // namespace
} // namespace script_test
