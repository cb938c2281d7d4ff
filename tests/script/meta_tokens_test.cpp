// The recorder's own tokens: their parsed byte forms, clamps, the two forms
// of the random seed token, and the list elements they describe.
#include "script_text_fixture.h"

#include "brush/engine/be_random_data.h"
#include "script/meta_tokens.h"
#include "script/playback.h"
#include "script/script_list.h"
#include "utility/random.h"
#include "support/test_support.h"

namespace Brush = Zantiq::Orvella::Brush;
namespace Utility = Zantiq::Orvella::Utility;

namespace script_test {
namespace {

std::vector<script_list_element> g_elements;
void collect(const script_list_element& e, short, short) { g_elements.push_back(e); }

class MetaTokens : public ScriptText {
protected:
    void SetUp() override {
        ScriptText::SetUp();
        g_elements.clear();
        script_list().sl_elt_proc = collect;
        script_list().sl_index = 0;
        script_list().script_group_level = 0;
        for (bool& d : script_list().display_element) d = true;
    }
    void TearDown() override {
        script_list().sl_elt_proc = nullptr;
        ScriptText::TearDown();
    }
    // The elements a session describes, token by token.
    void list(const std::vector<unsigned char>& bytes) {
        session_channel* r = session_init(1, bytes.data(), bytes.size());
        token_header h;
        while (session_get_header(r, &h) == 0) {
            if (h.token == 5 || h.token == 6 || h.token == 349) {
                ASSERT_TRUE(GetSimpleParam(decode_parameter_number(h.flags))->ListGenerate(r, &h));
            } else {
                const script_handler handler = script_vocabulary().to_table[h.token].handler;
                ASSERT_TRUE(handler(kRequestList, r, &h, nullptr, false));
            }
        }
        session_dispose(r);
    }
};

TEST_F(MetaTokens, ParsedTokenBytes) {
    SetScriptVersionNumber(4);
    struct Case {
        const char* line;
        std::vector<unsigned char> bytes;
    };
    const Case cases[] = {
        {"artist_name \"ab\"", hex({0, 13, 0, 0, 0, 0, 0, 12, 2, 'a', 'b', 0})},
        {"artist_name \"abc\"", hex({0, 13, 0, 0, 0, 0, 0, 12, 3, 'a', 'b', 'c'})},
        {"artist_name \"\"", hex({0, 13, 0, 0, 0, 0, 0, 10, 0, 0})},
        {"playback_reference_rectangle top -32768 left 0 bottom 5 right 40000",
         hex({0, 54, 0, 0, 0, 0, 0, 16, 0x80, 0x01, 0, 0, 0, 5, 0x7F, 0xFF})},
        {"script_version_number version 0", hex({0x01, 0x07, 0, 0, 0, 0, 0, 10, 0, 1})},
        {"script_version_number version 9", hex({0x01, 0x07, 0, 0, 0, 0, 0, 10, 0, 4})},
        {"view_rot_angle -1.5", hex({0, 80, 0, 0, 0, 0, 0, 12, 0xFF, 0xFE, 0x80, 0x00})},
        {"view_rot_angle \"1.5\"", hex({0, 80, 0, 0, 0, 0, 0, 12, 0, 1, 0x80, 0})},
        {"is_orvella_3", hex({0, 132, 0, 0, 0, 0, 0, 8})},
    };
    for (const auto& k : cases) {
        bool ok = false;
        const auto bytes = fromText(std::string(k.line) + "\n", &ok);
        // 40000 does not fit 16 bits: that line is refused.
        if (std::string(k.line).find("40000") != std::string::npos) {
            EXPECT_FALSE(ok) << k.line;
            continue;
        }
        ASSERT_TRUE(ok) << k.line;
        EXPECT_EQ(bytes, k.bytes) << k.line;
    }
}

// The date lines keep the seven values of the date and time, and write them
// back in the date's text form.
TEST_F(MetaTokens, DateLinesKeepTheirSevenValues) {
    struct Case {
        const char* line;
        const char* written;
        const char* hex;
    };
    const Case cases[] = {
        {"start_time date Tue, Dec 15, 2026 time 2:05 PM\n", "start_time date Tue, Dec 15, 2026 time 2:05 PM\n",
         "000B00000000001607EA000C000F000E000500000003"},
        {"end_time date Thu, Jan 1, 2004 time 11:59 AM\n", "end_time date Thu, Jan 1, 2004 time 11:59 AM\n",
         "000C00000000001607D400010001000B003B00000005"},
    };
    for (const Case& c : cases) {
        const orvella_test::LineForms forms = orvella_test::session_line_forms(c.line);
        ASSERT_TRUE(forms.read) << c.line;
        EXPECT_EQ(forms.hex, c.hex) << c.line;
        EXPECT_EQ(toText(fromText(c.line)), c.written);
    }
    bool ok = true;
    fromText("start_time\n", &ok);
    EXPECT_FALSE(ok) << "the date keyword is missing";
}

// The quoted-text lines write back as read; a token's body is its text,
// even when its length byte says more than the body holds.
TEST_F(MetaTokens, TextLinesWriteTheirBody) {
    struct Case {
        std::vector<unsigned char> bytes;
        const char* text;
    };
    const Case cases[] = {
        {fromText("artist_name \"Ann Lee\"\n"), "artist_name \"Ann Lee\"\n"},
        {fromText("playback_session \"Wash\"\n"), "playback_session \"Wash\"\n"},
        {fromText("artist_name \"\"\n"), "artist_name \"\"\n"},
        // A body of nothing is the empty text.
        {hex({0, 13, 0, 0, 0, 0, 0, 8}), "artist_name \"\"\n"},
        // The length byte says five; the body ends after three.
        {hex({0, 13, 0, 0, 0, 0, 0, 12, 5, 'o', 'k', '!'}), "artist_name \"ok!"},
    };
    for (const Case& c : cases) EXPECT_EQ(toText(c.bytes), c.text) << c.text;
    // A body longer than any text is damaged.
    std::vector<unsigned char> damaged = hex({0, 13, 0, 0, 0, 0, 0x02, 0x10});
    damaged.resize(0x210, 'x');
    ScriptWriteResult result{};
    toText(damaged, &result);
    EXPECT_EQ(result, kWriteHandlerFailed);
}

// The brush's seed, as the seed line sets and reads it.
struct SeedProbe : Zantiq::Orvella::Script::IBrushSeed {
    void set_new_brush_seed(int s) override { value = s; }
    int get_new_brush_seed() override { return value; }
    int value = 99;
};

TEST_F(MetaTokens, RandomSeedForms) {
    SeedProbe probe;
    orvella_test::ScopedSlot<Zantiq::Orvella::Script::BrushSeedSlot> restoreBrushSeed(&probe);
    auto one = fromText("start_random 5\n");
    EXPECT_EQ(Utility::seed, 5);
    EXPECT_TRUE(Utility::random_going);
    EXPECT_EQ(one, hex({0, 105, 0, 0, 0, 0, 0, 16, 0, 0, 0, 5, 0, 0, 0, 99}));
    fromText("start_random 6 7\n");
    EXPECT_EQ(probe.value, 7);
    // A short form, as older scripts hold it, writes one number.
    EXPECT_EQ(toText(hex({0, 105, 0, 0, 0, 0, 0, 12, 0, 0, 0, 8})), "start_random 8\n");

    // Replayed, the seed restarts the brush's random streams as the
    // recording's start did: the colour jitter from its first token, the
    // engine stream from the seed.
    const auto replayed = hex({0, 105, 0, 0, 0, 0, 0, 16, 0, 0, 0, 77, 0, 0, 0, 3});
    for (int pass = 0; pass < 2; ++pass) {
        Brush::jitterRandomHelper.next_token();
        Utility::urand();
        session_channel* r = session_init(1, replayed.data(), replayed.size());
        token_header h;
        ASSERT_EQ(session_get_header(r, &h), 0);
        ASSERT_TRUE(proc_start_rnd(kRequestReplay, r, &h, nullptr, false));
        session_dispose(r);
        EXPECT_EQ(Utility::seed, 77);
        EXPECT_EQ(probe.value, 3);
        EXPECT_EQ(Brush::jitterRandomHelper.thread_cursor(), Brush::jitterRandomHelper.m_airrand);
        EXPECT_EQ(Utility::eng_seed, 77);
    }
    Zantiq::Orvella::Script::BrushSeedSlot::set(nullptr);
}

// The seed line's two forms: the token keeps the brush seed of the moment
// (the line's own when it gives one), an older token only the seed.
TEST_F(MetaTokens, RandomSeedLineForms) {
    SeedProbe probe;
    orvella_test::ScopedSlot<Zantiq::Orvella::Script::BrushSeedSlot> restoreBrushSeed(&probe);
    struct Case {
        const char* line;
        const char* hex;
        const char* listed;
        const char* written;
    };
    const Case cases[] = {
        {"start_random 5\n", "00690000000000100000000500000063", "10@8+4 0..0 1..0 0..0 Seed;10@12+4 0..0 1..0 0..0 Seed;\n", "start_random 5 99\n"},
        {"start_random -3 0x10\n", "0069000000000010FFFFFFFD00000010", "10@8+4 0..0 1..0 0..0 Seed;10@12+4 0..0 1..0 0..0 Seed;\n", "start_random -3 16\n"},
    };
    for (const Case& c : cases) {
        probe.value = 99;
        EXPECT_EQ(orvella_test::session_line_forms(c.line), (orvella_test::LineForms{true, c.hex, c.listed})) << c.line;
        EXPECT_EQ(toText(fromText(c.line)), c.written) << c.line;
    }
    for (const char* bad : {"start_random\n", "start_random 1 2 3\n", "start_random 1 x\n"}) {
        bool ok = true;
        fromText(bad, &ok);
        EXPECT_FALSE(ok) << bad;
    }
    // The older form lists its one seed, as does a token of another length;
    // a token of its header alone is not written, and its list stops after
    // the seed's control.
    const auto older = hex({0, 105, 0, 0, 0, 0, 0, 12, 0, 0, 0, 8});
    EXPECT_EQ(orvella_test::session_list_text(older), "10@8+4 0..0 1..0 0..0 Seed;\n");
    const auto longer = hex({0, 105, 0, 0, 0, 0, 0, 20, 0, 0, 0, 8, 0, 0, 0, 9, 0, 0, 0, 10});
    EXPECT_EQ(orvella_test::session_list_text(longer), "10@8+4 0..0 1..0 0..0 Seed;\n");
    EXPECT_EQ(toText(longer), "start_random 8\n");
    ScriptWriteResult result{};
    toText(hex({0, 105, 0, 0, 0, 0, 0, 8}), &result);
    EXPECT_EQ(result, kWriteHandlerFailed);
    EXPECT_EQ(orvella_test::session_list_text(hex({0, 105, 0, 0, 0, 0, 0, 8})), "10@8+4 0..0 1..0 0..0 Seed;refused\n");
    Zantiq::Orvella::Script::BrushSeedSlot::set(nullptr);
}

TEST_F(MetaTokens, ListElements) {
    SetScriptVersionNumber(4);
    const auto bytes = fromText(
        "start_time date Tue, Dec 15, 2026 time 2:05 PM\n"
        "playback_reference_rectangle top 1 left 2 bottom 3 right 4\n"
        "artist_name \"abc\"\n"
        "view_rot_angle 0.5\n"
        "script_version_number version 2\n"
        "wet_opacity 0.5\nwet_fringe unchecked\nflow_name xy\n");
    list(bytes);
    ASSERT_EQ(g_elements.size(), 7u + 4 + 1 + 1 + 1 + 3);
    EXPECT_EQ(g_elements[0].element_kind, kElementShort);
    EXPECT_EQ(g_elements[0].short_min, 1904);
    EXPECT_EQ(g_elements[0].value_offset, 8);
    EXPECT_STREQ(g_elements[0].label.GetUTF8(), "Year");
    EXPECT_STREQ(g_elements[8].label.GetUTF8(), "Left");
    EXPECT_TRUE(g_elements[14].label.IsEmpty()); // simple parameters are named from list 23
    EXPECT_EQ(g_elements[7].value_offset, 22 + 8);
    EXPECT_EQ(g_elements[11].element_kind, kElementPascalString);
    EXPECT_EQ(g_elements[11].value_size, 4);
    EXPECT_EQ(g_elements[12].element_kind, kElementSliderFixed);
    EXPECT_EQ(g_elements[12].long_max, 411776);
    EXPECT_EQ(g_elements[13].short_max, 4);
    EXPECT_EQ(g_elements[14].long_max, 65536);
    EXPECT_EQ(g_elements[15].element_kind, kElementCheckBox);
}

TEST_F(MetaTokens, HiddenLevelsAreNeitherPassedOnNorCounted) {
    script_list().script_group_level = 1;
    script_list().display_element[1] = false;
    add_sl_short(short(1), 0, 0, 1);
    EXPECT_EQ(script_list().sl_index, 0);
    EXPECT_TRUE(g_elements.empty());
    script_list().display_element[1] = true;
    script_list().sl_elt_proc = nullptr;
    add_sl_short(short(1), 0, 0, 1);
    EXPECT_EQ(script_list().sl_index, 1);
    script_list().sl_elt_proc = collect;
    add_sl_slider_double(1, 0, -1.2, 1.0, 0.1, 3);
    ASSERT_EQ(g_elements.size(), 1u);
    EXPECT_EQ(g_elements[0].long_min, -78642);
    EXPECT_EQ(g_elements[0].long_max, 65536);
    add_sl_parameter(299, 40, true, true, false);
    EXPECT_EQ(g_elements.back().value_size, 12);
    EXPECT_EQ(g_elements.back().flags, 1);
    // The string lists do not name it: its keyword labels it.
    EXPECT_EQ(std::string(g_elements.back().label), "Particles local chaos audio expression enabled");
}

TEST_F(MetaTokens, UnknownRequestsDoNothing) {
    for (script_handler h : {proc_start_time, proc_artist_name, proc_playback, proc_start_rnd, proc_is_orvella_3})
        for (short r : {short(5), short(-1)}) EXPECT_TRUE(h(r, nullptr, nullptr, nullptr, false));
}

} // namespace
} // namespace script_test
