// The script lines of gradients: their token bytes, their text written back,
// their list elements, the default library's names, and the lines refused
// for what they hold.
#include "script_text_fixture.h"

#include "script/gradient_tokens.h"
#include "script/script_list.h"

namespace script_test {
namespace {

// The collector below is handed no context argument, so the elements gather in a global; SetUp and
// listOf empty it so that no test sees another's elements.
std::vector<script_list_element> g_gradientElements;
void collectGradientElement(const script_list_element& e, short, short) { g_gradientElements.push_back(e); }

class GradientTokens : public ScriptText {
protected:
    // The base fixture is set up before the gradient handlers are attached, and TearDown undoes
    // the two in the opposite order.
    void SetUp() override {
        ScriptText::SetUp();
        AttachGradientScripts();
        g_gradientElements.clear();
        // The list state is shared by the whole program, so the callback, the running index and
        // the group level are set afresh for each test.
        script_list().sl_elt_proc = collectGradientElement;
        script_list().sl_index = 0;
        script_list().script_group_level = 0;
        // An element at a level whose flag is false is neither passed to the callback nor counted,
        // so the flags are all raised.
        for (bool& d : script_list().display_element) d = true;
    }
    void TearDown() override {
        script_list().sl_elt_proc = nullptr;
        DetachGradientScripts();
        ScriptText::TearDown();
    }
    // Parses one line to bytes, opens a session over them, reads the first header and asks that
    // token's handler, found by its number in the vocabulary table, to describe its fields. The
    // handler reports through sl_elt_proc. Only the first token is listed, so the line must make
    // one token. The result is a copy, which a later call does not disturb.
    std::vector<script_list_element> listOf(const std::string& line) {
        g_gradientElements.clear();
        const auto bytes = fromText(line);
        session_channel* r = session_init(1, bytes.data(), bytes.size());
        token_header h;
        // The checks here are EXPECT, since the ASSERT forms return without a value and cannot
        // stand in a function that returns one.
        EXPECT_EQ(session_get_header(r, &h), 0);
        EXPECT_TRUE(script_vocabulary().to_table[h.token].handler(kRequestList, r, &h, nullptr, false)) << line;
        session_dispose(r);
        return g_gradientElements;
    }
};

// Tokens begin with an 8-byte header: the token number in the first two bytes and, in the last
// four, the size of the whole token with its header, high byte first. A name is a length byte and
// its letters, padded to an even size.
TEST_F(GradientTokens, LinesBecomeTheirTokensAndReadBackAsWritten) {
    struct Case {
        const char* line;
        std::vector<unsigned char> bytes;
    };
    // The first case is 8 + 4 + 6 = 18 bytes; an empty name still takes 2, so the second is 8 + 2
    // + 2 = 12. The options hold two 16-bit numbers and two 32-bit ones, 20 bytes in all, with the
    // angle 0x00019220 = 102944. A body stores its names' size but no data size: the 4 written
    // back is what 20 - 8 - 2 - 6 leaves.
    const Case cases[] = {
        // A 3-byte name takes 4 bytes, a 4-byte name 6.
        {"gradation \"abc\" \"wxyz\"\n",
         hex({0, 107, 0, 0, 0, 0, 0, 18, 3, 'a', 'b', 'c', 4, 'w', 'x', 'y', 'z', 0})},
        {"gradation \"\" \"x\"\n", hex({0, 107, 0, 0, 0, 0, 0, 12, 0, 0, 1, 'x'})},
        {"gradation_options type 2 order 1 angle   90.00 spirality  1.000\n",
         hex({0, 121, 0, 0, 0, 0, 0, 20, 0, 2, 0, 1, 0, 1, 0x92, 0x20, 0, 1, 0, 0})},
        {"express_in_image\n", hex({0, 125, 0, 0, 0, 0, 0, 8})},
        {"capture_gradation \"Dusk\"\n", hex({0, 120, 0, 0, 0, 0, 0, 14, 4, 'D', 'u', 's', 'k', 0})},
        // No data: the names' size and the names alone.
        {"gradation_body \"ab\" \"c\" size 0\n", hex({0, 166, 0, 0, 0, 0, 0, 16, 0, 6, 2, 'a', 'b', 0, 1, 'c'})},
        {"gradation_body \"ab\" \"c\" size 4\n  hex_data  00FF7A01\n",
         hex({0, 166, 0, 0, 0, 0, 0, 20, 0, 6, 2, 'a', 'b', 0, 1, 'c', 0x00, 0xFF, 0x7A, 0x01})},
    };
    for (const Case& c : cases) {
        bool ok = false;
        const auto bytes = fromText(c.line, &ok);
        ASSERT_TRUE(ok) << c.line;
        EXPECT_EQ(bytes, c.bytes) << c.line;
        // The text must match to the blank, so the cases are spelled as the writer pads them: the
        // angle seven columns wide with two decimals, the spirality six with three.
        EXPECT_EQ(toText(bytes), c.line);
    }
}

TEST_F(GradientTokens, OptionsTurnDegreesIntoFixedRadiansAndBack) {
    // The angle is radians times 65536, rounded: 90 degrees is 1.570796 * 65536 = 102943.7, stored
    // as 102944. A full turn is 411774.9, stored as 411775.
    EXPECT_EQ(GradientAngleFromDegrees(90.0), 102944);
    EXPECT_EQ(GradientAngleFromDegrees(0.0), 0);
    EXPECT_EQ(GradientAngleFromDegrees(360.0), 411775);
    EXPECT_EQ(GradientSpiralityFromText(1.0), 65536);
    // Negative spirality rounds as positive does, to the nearest step.
    EXPECT_EQ(GradientSpiralityFromText(-1.0), -65536);
    // Ten is the largest magnitude tried here that converts; the refused lines below include 10.5.
    EXPECT_EQ(GradientSpiralityFromText(-10.0), -655360);
    // One stored step is about 0.0009 degrees, and the tolerance is half of the last decimal the
    // writer prints, so 102944 still reads as 90.00.
    EXPECT_NEAR(GradientAngleDegrees(102944), 90.0, 0.005);
    // Numbers may be written without padding or trailing zeros; they come back in the writer's
    // fixed columns.
    const auto bytes = fromText("gradation_options type 3 order 5 angle 45 spirality -2.5\n");
    EXPECT_EQ(toText(bytes), "gradation_options type 3 order 5 angle   45.00 spirality -2.500\n");
}

TEST_F(GradientTokens, ABodyPrintsSixtyFourBytesALine) {
    // 130 is two full lines of 64 bytes and 2 bytes over, so both the full and the short last line
    // are covered.
    std::string line = "gradation_body \"Lib\" \"Grad\" size 130\n";
    std::string hexText;
    for (int i = 0; i < 130; ++i) {
        // Two hex digits and the terminating zero.
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02X", i);
        // The bytes run from 00 to 81 (hex) without repeating, so a lost or misplaced byte changes
        // the text.
        hexText += pair;
    }
    // The data may come in lines of any length, blanks between the pairs.
    line += "  hex_data  " + hexText.substr(0, 100) + "\n  hex_data  " + hexText.substr(100, 60) + " " +
            hexText.substr(160) + "\n";
    bool ok = false;
    const auto bytes = fromText(line, &ok);
    ASSERT_TRUE(ok);
    // 8 header + 2 size + 4 + 6 names + 130 data.
    EXPECT_EQ(bytes.size(), 150u);
    const std::string text = toText(bytes);
    // The 100 + 60 + 100 digits of the input are regrouped whatever their line breaks were: 128
    // digits make 64 bytes, and the last line holds the 4 digits left, 8081.
    EXPECT_EQ(text, "gradation_body \"Lib\" \"Grad\" size 130\n  hex_data  " + hexText.substr(0, 128) +
                        "\n  hex_data  " + hexText.substr(128, 128) + "\n  hex_data  " + hexText.substr(256) +
                        "\n");
}

TEST_F(GradientTokens, TheDefaultLibrarysCommonNameIsRecordedAsItsPlatformName) {
    // The shipped strings: list 3 entry 33 is the common name, 32 the platform one.
    EXPECT_EQ(RecordedGradientLibraryName(L"Gradients"), L"Orvella Gradients");
    // The common name is matched without regard to case.
    EXPECT_EQ(RecordedGradientLibraryName(L"gradients"), L"Orvella Gradients");
    // A library name other than the default one passes through unchanged.
    EXPECT_EQ(RecordedGradientLibraryName(L"My Ramps"), L"My Ramps");
    // The same replacement must reach both kinds of line that carry a library name, while the
    // gradient's own name stays as written.
    EXPECT_EQ(toText(fromText("gradation \"Gradients\" \"Blue\"\n")), "gradation \"Orvella Gradients\" \"Blue\"\n");
    EXPECT_EQ(toText(fromText("gradation_body \"Gradients\" \"Blue\" size 2\n  hex_data  0A0B\n")),
              "gradation_body \"Orvella Gradients\" \"Blue\" size 2\n  hex_data  0A0B\n");
}

TEST_F(GradientTokens, LinesThatCannotBeTakenAreRefused) {
    // Each line breaks one form or limit. "nan" needs its own case because it compares false with
    // both ends of a range, so a test for too low or too high alone would let it by. The size 3
    // body does bring three whole bytes, so it is the odd size that is refused; the size 4 body
    // brings only two.
    for (const char* line : {
             "gradation \"only one\"\n",
             "gradation \"a\" \"b\" extra\n",
             "gradation a b\n",
             "gradation_options type 2 order 1 angle 90\n",
             "gradation_options type 256 order 1 angle 90 spirality 1\n",
             "gradation_options type 2 order -1 angle 90 spirality 1\n",
             "gradation_options type 2 order 1 angle 361 spirality 1\n",
             "gradation_options type 2 order 1 angle -1 spirality 1\n",
             "gradation_options type 2 order 1 angle 90 spirality 10.5\n",
             "gradation_options type 2 order 1 angle nan spirality 1\n",
             "gradation_body \"a\" \"b\" size 1000001\n",
             "gradation_body \"a\" \"b\" size -1\n",
             "gradation_body \"a\" \"b\" size 3\n  hex_data  00FF7A\n",
             "gradation_body \"a\" \"b\" size 2\n  hex_data  0G11\n",
             "gradation_body \"a\" \"b\" size 4\n  hex_data  0011\n",
             "gradation_body \"a\" \"b\" size 2\n  not_hex  0011\n",
             "express_in_image now\n",
             "capture_gradation\n",
             "capture_gradation \"a\" \"b\"\n",
         }) {
        // Starting from true, the check also fails if the reader leaves the flag unset.
        bool ok = true;
        (void)fromText(line, &ok);
        EXPECT_FALSE(ok) << line;
    }
    // A name longer than a token holds.
    bool ok = true;
    (void)fromText("gradation \"" + std::string(256, 'n') + "\" \"b\"\n", &ok);
    // The length is kept in one byte, which ends at 255; 256 would wrap to 0.
    EXPECT_FALSE(ok);
}

TEST_F(GradientTokens, ListElementsCoverTheirFields) {
    auto e = listOf("gradation \"abc\" \"wxyz\"\n");
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].element_kind, kElementPascalString);
    // Offsets count from the start of the token, so the first field follows the 8-byte header. A
    // name's size takes in its length byte and padding: 4 for "abc", which puts "wxyz" at 12 with
    // size 6.
    EXPECT_EQ(e[0].value_offset, 8);
    EXPECT_EQ(e[0].value_size, 4);
    EXPECT_EQ(e[1].value_offset, 12);
    EXPECT_EQ(e[1].value_size, 6);

    // Kept apart because e is overwritten by the next listing, which is compared with it.
    const auto names = e;
    e = listOf("gradation_body \"abc\" \"wxyz\" size 2\n  hex_data  0102\n");
    // The body's data gets no element; just the two names are listed.
    ASSERT_EQ(e.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_STREQ(e[i].label.GetUTF8(), names[i].label.GetUTF8());
        EXPECT_EQ(e[i].element_kind, kElementPascalString);
        EXPECT_EQ(e[i].value_size, names[i].value_size);
    }
    // The 2-byte names' size stands between header and names, moving both offsets up by 2 from the
    // gradation token's 8 and 12.
    EXPECT_EQ(e[0].value_offset, 10);
    EXPECT_EQ(e[1].value_offset, 14);

    e = listOf("gradation_options type 2 order 1 angle 90 spirality 1\n");
    ASSERT_EQ(e.size(), 4u);
    // Type and order take 2 bytes each and the angle 4, which gives 8, 10, 12 and 16.
    EXPECT_EQ(e[0].value_offset, 8);
    EXPECT_EQ(e[1].value_offset, 10);
    EXPECT_EQ(e[2].value_offset, 12);
    EXPECT_EQ(e[3].value_offset, 16);

    e = listOf("capture_gradation \"Dusk\"\n");
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].value_offset, 8);
    // Length byte, four letters and one byte of padding.
    EXPECT_EQ(e[0].value_size, 6);
}

TEST_F(GradientTokens, TokensWhoseSizesDisagreeAreNotRead) {
    // A gradation token longer than its two names, and a body whose names'
    // size is not the names' own.
    for (const std::vector<unsigned char>& bytes :
         {hex({0, 107, 0, 0, 0, 0, 0, 14, 1, 'a', 1, 'b', 0, 0}), hex({0, 166, 0, 0, 0, 0, 0, 14, 0, 2, 1, 'a', 1, 'b'}),
          hex({0, 121, 0, 0, 0, 0, 0, 16, 0, 2, 0, 1, 0, 1, 0x92, 0x20})}) {
        // The first token claims 14 bytes where its names end at 12; the second gives its names 2
        // bytes where they take 4; the third stops at 16, before the spirality that would bring it
        // to 20.
        ScriptWriteResult result{};
        const std::string text = toText(bytes, &result);
        // The word begins the names of all three lines tried, so one search shows that none of
        // them was written.
        EXPECT_EQ(text.find("gradation"), std::string::npos) << text;
    }
}

} // namespace
} // namespace script_test
