// The weave pattern language: the operators and their precedence, the
// bracket blocks, the walks through the shafts, the errors, and the limits
// of the pools and of a result.
#include "content/types/weave_language.h"
#include "support/alert_recorder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace Zantiq::Orvella::Content;

// Expands a text over the shaft alphabet; the error (0 when none) beside.
struct Expansion {
    std::optional<std::string> result;
    int error;
};
Expansion Expand(const std::string& text, const char* alphabet = kShaftAlphabet) {
    WeavePatternLanguage& language = PatternLanguage();
    language.initpats();
    language.sequence_definition(alphabet);
    std::optional<std::string> result = language.getpat(text.c_str());
    return {result, language.last_error()};
}

struct Case {
    const char* text;
    const char* expected;
};

TEST(WeaveLanguage, OperatorsExpandAsDrafted) {
    const Case cases[] = {
        {"1<4", "1234"},
        {"1-4", "1234"},
        {"4>1", "4321"},
        {"4-1", "4321"},
        {"1<4>1", "1234321"},
        {"7<2", "7812"},
        {"1<1", "123456781"},
        {"1<'1", "12345678123456781"},
        {"1 upto 4", "1234"},
        {"4 downto 1", "4321"},
        {"1234|", "123432"},
        {"1|", "1"},
        {"1234 pal", "123432"},
        {"1234`", "4321"},
        {"1234 rev", "4321"},
        {"1234#1", "4123"},
        {"1234 rot 5", "4123"},
        {"abc*3", "abcabcabc"},
        {"abc rep 3", "abcabcabc"},
        {"123->7", "1231231"},
        {"123 ext 7", "1231231"},
        {"12~ab", "1a2b"},
        {"1~abc", "1a1b1c"},
        {"12:12", "1223"},
        {"78:12", "7881"},
        {"abc[]123", "abbccc"},
        {"abc block 123", "abbccc"},
        {"[1 2, 3 1]", "113"},
        {"[1 1, 2 2, 3 3|]", "12233322"},
        {"[a 2, b 3, c 1|]", "aabbbcbbb"},
        {"[ab 2]", "aabb"},
        {"[1 3]", "111"},
        {"(12*2),3", "12123"},
        {"1234 perm 21", "2143"},
        {"123 pbox abc", "abc"},
        {"1234,5", "12345"},
        {"ABC", "abc"},
        {"1 concat 2", "12"},
        {"1<>4", "1234"},
        {"4><1", "4321"},
        {"13<>4", "123434"},
        {"[ ]", ""},
        {"1-8 -> 20", "12345678123456781234"},
    };
    for (const Case& c : cases) {
        const std::string expected = c.expected;
        const Expansion e = Expand(c.text);
        ASSERT_TRUE(e.result.has_value()) << c.text << " error " << e.error;
        EXPECT_EQ(*e.result, expected) << c.text;
        EXPECT_EQ(e.error, 0) << c.text;
    }
    // The runs bind tighter than the repeat: "12" twenty-three times.
    std::string twentyThree;
    for (int i = 0; i < 23; ++i) twentyThree += "12";
    EXPECT_EQ(Expand("12*2,3").result.value_or(""), twentyThree);
    // Count bytes written as {n} inside a word.
    EXPECT_EQ(Expand("ab[]{2}{3}").result.value_or(""), "aabbb");
}

TEST(WeaveLanguage, ErrorsNameTheirCause) {
    const struct {
        const char* text;
        int error;
    } cases[] = {
        {"3-3", kPatMinusBetweenEqual},   {"[a2, b3]", kPatBracketNoCount}, {"1 2", kPatOperandsWithoutOperator},
        {"()", kPatEmptyParentheses},     {"(1", kPatOpenParenthesis},       {"1)", kPatUnbalancedClose},
        {"*1", kPatOperatorFirst},        {"1*", kPatOneOperand},            {"", kPatEmpty},
        {"   ", kPatEmpty},               {"abc*0", kPatRepeatRange},        {"abc*1020", kPatRepeatRange},
        {"abc*x", kPatRepeatNotNumber},   {"abc*3x", kPatRepeatNotNumber},   {"abc->1024", kPatBadNumber},
        {"abc->0", kPatBadNumber},        {"abc->x", kPatBadNumber},         {"abc#x", kPatBadNumber},
        {"abc[]1x", kPatBadBlockCount},   {"[a 128]", kPatBracketCountRange}, {"[a 1 ?]", kPatBracketBadCharacter},
        {"[a 1", kPatBracketBadCharacter}, {"1 $ 2", kPatInvalidCharacter},  {"(1 2)", kPatOperandsInParentheses},
        {"\xC1", kPatInvalidCharacter},
    };
    for (const auto& c : cases) {
        const Expansion e = Expand(c.text);
        EXPECT_FALSE(e.result.has_value()) << c.text;
        EXPECT_EQ(e.error, c.error) << c.text;
    }
}

TEST(WeaveLanguage, LengthLimitsCutTheResultAndSucceed) {
    const struct {
        const char* text;
        std::size_t length;
        int error;
    } cases[] = {
        {"1234567890*300", 1020, kPatRepeatLimit},
        {"(1->1000)~(2->1000)", 1020, kPatInterleaveLimit},
        {"(1->1000):(12)", 1020, kPatTemplateLimit},
        {"(1->900)|", 1020, kPatPalindromeLimit},
        {"(1->1000) [] 2", 1019, kPatBlockLimit},
        {"1<A", 1020, kPatRisingLimit},
        // Extending past what a result holds, and joining two long results.
        {"12->1021", 1020, kPatExtendLimit},
        {"12->1023", 1020, kPatExtendLimit},
        {"(1->1000),(2->1000)", 1020, kPatConcatLimit},
        {"(1->1020)<5", 1020, kPatRisingLimit},
    };
    for (const auto& c : cases) {
        const Expansion e = Expand(c.text);
        ASSERT_TRUE(e.result.has_value()) << c.text << " error " << e.error;
        EXPECT_EQ(e.result->size(), c.length) << c.text;
        EXPECT_EQ(e.error, c.error) << c.text;
    }
    const Expansion full = Expand("12->1020");
    ASSERT_TRUE(full.result);
    EXPECT_EQ(full.result->size(), 1020u);
    EXPECT_EQ(full.error, 0);
}

// A walk that starts beyond the eight-step cycle and never meets its target
// stops at the end of the alphabet table instead of reading past it.
TEST(WeaveLanguage, WalkOutsideTheCycleStaysInTheTable) {
    const Expansion rising = Expand("C<1");
    ASSERT_TRUE(rising.result);
    EXPECT_EQ(rising.error, kPatRisingLimit);
    EXPECT_LT(rising.result->size(), 260u);
    EXPECT_EQ(rising.result->substr(0, 3), "cDE");
    // Inside the table the walk is as drafted: "A" rises to "C" directly.
    const Expansion direct = Expand("A<C");
    ASSERT_TRUE(direct.result);
    EXPECT_EQ(*direct.result, "aBc");
    // A falling walk from the placeholder (position 0) stops at once.
    const Expansion falling = Expand("r>k", ".KW");
    ASSERT_TRUE(falling.result);
    EXPECT_EQ(falling.error, kPatFallingLimit);
    EXPECT_EQ(*falling.result, "r");
}

TEST(WeaveLanguage, PoolsRefuseTextsTooLargeForThem) {
    std::string manyTokens;
    for (int i = 0; i < 300; ++i) manyTokens += "1,";
    manyTokens += "1";
    Expansion e = Expand(manyTokens);
    EXPECT_FALSE(e.result);
    EXPECT_EQ(e.error, kPatTooManyTokens);

    std::string deep(260, '(');
    deep += "1";
    e = Expand(deep);
    EXPECT_FALSE(e.result);
    EXPECT_EQ(e.error, kPatTooDeep);

    // Deep but within the pools.
    std::string fits(200, '(');
    fits += "12";
    fits += std::string(200, ')');
    e = Expand(fits);
    ASSERT_TRUE(e.result);
    EXPECT_EQ(*e.result, "12");

    // Intermediate results beyond the string pool: error 430.
    std::string wide = "1->1000";
    for (int i = 0; i < 12; ++i) wide += "`";
    e = Expand(wide);
    EXPECT_FALSE(e.result);
    EXPECT_EQ(e.error, kPatPoolExhausted);

    // A word longer than the string pool.
    e = Expand(std::string(20000, 'a'));
    EXPECT_FALSE(e.result);
    EXPECT_EQ(e.error, kPatPoolExhausted);
}

TEST(WeaveLanguage, IndicesAreZeroBasedPositions) {
    PatternLanguage().sequence_definition(".KWROYLGCBPM");
    unsigned char text[] = "KkWmM.Z";
    PatternLanguage().string_to_index(text, 7);
    const unsigned char expected[] = {0, 0, 1, 10, 10, 255, 255};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(text[i], expected[i]) << i;

    std::vector<uint8_t> indices;
    ASSERT_TRUE(expand_pattern("1<3 9 0A", kShaftAlphabet, indices) == false);
    ASSERT_TRUE(expand_pattern("1<3,90A", kShaftAlphabet, indices));
    EXPECT_EQ(indices, (std::vector<uint8_t>{0, 1, 2, 8, 9, 10}));
}

// With alerts, each error is one note naming the text and the problem;
// without them nothing is shown.
TEST(WeaveLanguage, AlertsNameTheTextAndTheProblem) {
    orvella_test::ShippedStrings strings;
    orvella_test::RecordingAlertPresenter presenter;
    orvella_test::ScopedSlot<Zantiq::Orvella::Resources::AlertPresenterSlot> slot{&presenter};
    WeavePatternLanguage& language = PatternLanguage();
    language.initpats();
    language.sequence_definition(kShaftAlphabet);
    EXPECT_FALSE(language.getpat("1 2"));
    EXPECT_TRUE(presenter.shown.empty());
    EXPECT_FALSE(language.getpat_with_alerts("1 2", 6));
    ASSERT_EQ(presenter.shown.size(), 1u);
    EXPECT_NE(presenter.shown[0].find("Untitled"), std::string::npos) << presenter.shown[0];
    EXPECT_NE(presenter.shown[0].find("An operator is missing"), std::string::npos) << presenter.shown[0];
    EXPECT_FALSE(language.getpat_with_alerts("1 $", 6));
    ASSERT_EQ(presenter.shown.size(), 2u);
    EXPECT_NE(presenter.shown[1].find("$"), std::string::npos) << presenter.shown[1];
    // The flag is off again after the call.
    EXPECT_FALSE(language.getpat("()"));
    EXPECT_EQ(presenter.shown.size(), 2u);
}

TEST(WeaveLanguage, SameTextSameResult) {
    const char* text = "[1 2, 2 3|] ~ (8>1) , 1<'4 -> 700";
    const Expansion a = Expand(text);
    const Expansion b = Expand(text);
    ASSERT_TRUE(a.result);
    EXPECT_EQ(*a.result, *b.result);
}

} // namespace
