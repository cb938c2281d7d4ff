// Registration rules of the token, parameter and keyword tables.
#include "script_fixture.h"

#include "script/vocabulary.h"

#include <cstring>

namespace script_test {
namespace {

// The tests tell these two handlers apart by address, to see whose registration a slot holds; the
// tests in this document never call them directly.
bool dummy(short, session_channel*, token_header*, char**, bool) { return true; }
bool other(short, session_channel*, token_header*, char**, bool) { return false; }

class Vocabulary : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        // The tables must exist before a test registers anything. Alerts are cleared afterwards,
        // so the counts in the tests start at zero whatever start-up showed.
        ASSERT_TRUE(initialize_scripts());
        alerts.shown.clear();
    }
    void TearDown() override {
        // The tables go before the base fixture does, the reverse of SetUp.
        terminate_script_tables();
        ScriptTest::TearDown();
    }
    size_t alertCount() const { return alerts.shown.size(); }
};

TEST_F(Vocabulary, TokenRangeAndReservations) {
    struct Case {
        short token;
        bool accepted;
        const char* alert; // expected text fragment when refused
    };
    const Case cases[] = {
        {kTokenTableSize, false, "out of range"}, {-1, false, "out of range"},   {351, true, nullptr},
        {82, false, "already taken"}, {5, false, "already taken"},  {6, false, "already taken"},
    };
    for (const auto& k : cases) {
        // Cleared for each case, so that the count of 0 or 1 below belongs to this registration
        // alone.
        alerts.shown.clear();
        register_token(k.token, dummy, 0x0002);
        if (k.accepted) {
            EXPECT_TRUE(alerts.shown.empty()) << k.token;
            EXPECT_EQ(script_vocabulary().to_table[k.token].handler, dummy);
        } else {
            // An ASSERT, because the next line reads alerts.shown[0] and an empty list has no such
            // element.
            ASSERT_EQ(alerts.shown.size(), 1u) << k.token;
            EXPECT_NE(alerts.shown[0].find(k.alert), std::string::npos) << alerts.shown[0];
        }
    }
    // Token 82 was refused as taken although its handler is null: a null handler does not mean
    // that a number is free.
    EXPECT_EQ(script_vocabulary().to_table[82].handler, nullptr);
}

TEST_F(Vocabulary, SecondRegistrationKeepsTheFirstHandler) {
    register_token(347, dummy, 0x0002);
    // This call differs from the first in both handler and requirements, so a partial overwrite
    // would show in one of the two checks below.
    register_token(347, other, 0);
    EXPECT_EQ(script_vocabulary().to_table[347].handler, dummy);
    EXPECT_EQ(script_vocabulary().to_table[347].requirements, 0x0002);
    EXPECT_EQ(alertCount(), 1u);
    register_token_flags(165, 9); // no handler needed
    EXPECT_EQ(script_vocabulary().to_table[165].flags, 9);
    // The table size is one past the last valid index, so this is refused and gives the second
    // alert.
    register_token_flags(kTokenTableSize, 1);
    EXPECT_EQ(alertCount(), 2u);
}

TEST_F(Vocabulary, ParameterNumbers) {
    register_parameter_number(305, dummy, true);
    EXPECT_EQ(alertCount(), 1u);
    // 304 is accepted where 305 was refused, which puts the upper limit between them. The third
    // argument, true, sets bit 0x0001.
    register_parameter_number(304, dummy, true);
    EXPECT_EQ(script_vocabulary().pn_table[304].flags, 0x0001);
    register_parameter_number(5, dummy, false); // reserved at start-up
    EXPECT_EQ(alertCount(), 2u);
    // A null handler is still entered, but the slot then carries 0x4000 besides the 0x0001 that
    // comes from true.
    register_parameter_number(77, nullptr, true);
    EXPECT_EQ(script_vocabulary().pn_table[77].flags, 0x4001);
}

// Every number the vocabulary reserves refuses a line and keeps its slot
// empty: the three parameter-change tokens (the text one, 349, among them),
// the classic lines and the classic parameters.
TEST_F(Vocabulary, ReservedNumbersRefuseALine) {
    bool textParameterToken = false;
    for (const reserved_number& r : reserved_numbers()) {
        alerts.shown.clear();
        if (r.parameter) {
            register_parameter_number(r.number, dummy, false);
            EXPECT_EQ(script_vocabulary().pn_table[r.number].handler, nullptr) << r.number;
        } else {
            register_token(r.number, dummy, 0x0002);
            EXPECT_EQ(script_vocabulary().to_table[r.number].handler, nullptr) << r.number;
            // The refused call asked for 0x0002; the slot must still hold the requirements given
            // with the reservation.
            EXPECT_EQ(script_vocabulary().to_table[r.number].requirements, r.requirements) << r.number;
            textParameterToken = textParameterToken || r.number == 349;
        }
        EXPECT_EQ(alertCount(), 1u) << (r.parameter ? "parameter " : "token ") << r.number;
        EXPECT_NE(r.holder, nullptr);
    }
    // Without this check the loop would also pass if 349 were missing from the reserved numbers.
    EXPECT_TRUE(textParameterToken);
}

TEST_F(Vocabulary, KeywordsDuplicatesAndCapacity) {
    // Start-up may already have filled part of the table, so counts and indexes below are relative
    // to this value.
    const short before = script_vocabulary().n_kw_table;
    register_keyword("brush_size", dummy);
    register_keyword("brush_size", other); // plain registration has no duplicate check
    EXPECT_EQ(script_vocabulary().n_kw_table, before + 2);
    // Unlike plain registration, the alternate form refuses a text that is already there: one
    // alert and no new entry.
    register_keyword_alternate("brush_size", dummy, true);
    EXPECT_EQ(alertCount(), 1u);
    register_keyword_alternate("Brush_Size", dummy, true); // case counts
    EXPECT_EQ(script_vocabulary().n_kw_table, before + 3);
    // Entries before and before + 1 are the two "brush_size" ones, so "Brush_Size" sits at before
    // + 2.
    EXPECT_EQ(script_vocabulary().kw_table[before + 2].alternate, 1);
    while (script_vocabulary().n_kw_table < kKeywordTableSize) register_keyword("k", dummy);
    // With the table full the count must stay at its limit, and the refusal adds the second alert.
    register_keyword("one_too_many", dummy);
    EXPECT_EQ(script_vocabulary().n_kw_table, kKeywordTableSize);
    EXPECT_EQ(alertCount(), 2u);
}

TEST_F(Vocabulary, KeywordTextsLiveInTheSharedPool) {
    kw_table_entry e;
    // An index beyond the pool must read as an empty text instead of reaching outside it.
    e.keyword_index = script_vocabulary().keyword_texts.size() + 5;
    EXPECT_STREQ(e.getKeyword(), "");
    const size_t pool = script_vocabulary().keyword_texts.size();
    e.setKeyword("renamed");
    EXPECT_STREQ(e.getKeyword(), "renamed");
    // Setting a text adds exactly one to the pool, even though the entry's old index lay five
    // places past its end.
    EXPECT_EQ(script_vocabulary().keyword_texts.size(), pool + 1);
}

} // namespace
} // namespace script_test
