// The script lines load_selection, save_selection and
// load_selection_from_layer: their text form and token lengths, the ranges
// the reader brings values into, playing them back, and damaged tokens.
#include "transfer_fixture.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace Masks = Zantiq::Orvella::Masks;

namespace {

using namespace transfer_test;

class SelectionChannelScripts : public TransferTest {};

TEST_F(SelectionChannelScripts, LinesReadAndWriteBackWithTheirTokenLengths) {
    struct Case {
        const char* line;
        const char* written; // null: as read
        uint32_t length;
    };
    const Case cases[] = {
        {"load_selection mask_type 2 index 2 op 1\n", nullptr, 14},
        {"save_selection mask_type 2 index 0 op 3 record_name_code 1 \"Sky\"\n", nullptr, 16 + 4},
        {"save_selection mask_type 2 index 0 op 3 record_name_code 1 \"Lake\"\n", nullptr, 16 + 6},
        {"save_selection mask_type 3 index 1 op 0 record_name_code 0\n", nullptr, 16},
        {"load_selection_from_layer op 2\n", nullptr, 10},
        // The reader brings values into their ranges.
        {"load_selection mask_type 2 index 40 op 7\n", "load_selection mask_type 2 index 32 op 3\n", 14},
        // A layer mask's lines read back as a layer mask's, as recorded.
        {"load_selection mask_type 4 index 1 op 0\n", nullptr, 14},
        {"save_selection mask_type 9 index 1 op 0 record_name_code 0\n",
         "save_selection mask_type 4 index 1 op 0 record_name_code 0\n", 16},
        {"load_selection mask_type 1 index 1 op 0\n", "load_selection mask_type 2 index 1 op 0\n", 14},
        // A save into a channel outside the list keeps its -1; a load has none.
        {"save_selection mask_type 2 index -1 op 1 record_name_code 0\n", nullptr, 16},
        {"load_selection mask_type 2 index -1 op 1\n", "load_selection mask_type 2 index 0 op 1\n", 14},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.line);
        const std::vector<unsigned char> bytes = TextSession(k.line);
        EXPECT_EQ(orvella_test::session_to_text(bytes), k.written ? k.written : k.line);
        EXPECT_EQ(FirstTokenLength(bytes), k.length);
    }
    for (const char* bad : {"load_selection mask_type 2 index 1\n", "load_selection mask_type 2 index 1 op 1 more\n",
                            "save_selection mask_type 2 index 0 op 0 record_name_code 1\n",
                            "load_selection_from_layer\n", "save_selection mask_type 2 index x op 0 record_name_code 0\n"}) {
        SCOPED_TRACE(bad);
        bool ok = true;
        (void)orvella_test::session_from_text(bad, &ok);
        EXPECT_FALSE(ok);
    }
}

// A recorded load of a layer mask reads back from its text as a layer
// mask's load and plays as one.
TEST_F(SelectionChannelScripts, ALayerMaskLoadSurvivesTheTextForm) {
    Picture::canvas* c = Document(30, 40);
    Picture::layer* l = Layer(c, "Masked", 0, 0, 30, 40, [](int, int) { return 0; });
    layer_mask* m = GiveLayerMask(l, Rect{0, 0, 30, 40}, 255);
    Fill(m, 30, 40, 255);
    MaskBytes row(10, 0);
    for (int y = 5; y < 15; ++y) ASSERT_EQ(m->database->pb_put_mask_packed(short(y), 5, 10, row.data()), RIP::PixelStatus::done);
    ResetList();
    std::string text;
    {
        orvella_test::RecordingChannel recording;
        ASSERT_TRUE(Masks::load_mask_to_selection(c, EntryOf(c, m), Masks::op_replace));
        text = recording.text();
    }
    EXPECT_EQ(text, "load_selection mask_type 4 index 1 op 0\n");
    const MaskBytes loaded = Selection(c);
    SetMask(c, Rect{0, 0, 30, 40}, 255);
    ASSERT_TRUE(PlayText(text, "transfer"));
    EXPECT_TRUE(Selection(c) == loaded);
    EXPECT_EQ(loaded[size_t(7) * 40 + 7], 0);
}

TEST_F(SelectionChannelScripts, PlayingLinesSavesAndLoads) {
    Picture::canvas* c = Document(30, 40);
    ASSERT_NE(new_user_mask(c, c, TKvoStringUTF8("Old")), nullptr);
    mask_list_reset();
    SetMask(c, Rect{2, 2, 12, 12}, 0);
    // A named save makes a new channel of that name, even with channels
    // there; intersected with a new (empty) channel nothing is kept.
    ASSERT_TRUE(PlayText("save_selection mask_type 2 index 0 op 3 record_name_code 1 \"Sky\"\n",
                         "transfer"));
    ASSERT_EQ(countqueue(&c->user_masks), 2);
    user_mask* sky = user_mask::FromLink(c->user_masks.prev);
    EXPECT_STREQ(sky->name.GetUTF8(), "Sky");
    EXPECT_EQ(Read(sky, 30, 40)[size_t(5) * 40 + 5], 0);
    ASSERT_TRUE(
        PlayText("save_selection mask_type 2 index 2 op 0 record_name_code 0\n", "transfer"));
    EXPECT_EQ(Read(sky, 30, 40)[size_t(5) * 40 + 5], 255);
    EXPECT_EQ(Read(sky, 30, 40)[size_t(20) * 40 + 20], 0);

    SetMask(c, Rect{0, 0, 30, 40}, 255);
    ASSERT_TRUE(PlayText("load_selection mask_type 2 index 2 op 0\n", "transfer"));
    EXPECT_EQ(Selection(c)[size_t(5) * 40 + 5], 0);
    // An index that names no entry fails and changes nothing.
    const MaskBytes kept = Selection(c);
    const int channels = countqueue(&c->user_masks);
    EXPECT_FALSE(ReplayFirstToken(TextSession("load_selection mask_type 2 index 9 op 0\n"),
                                  Masks::proc_load_selection));
    EXPECT_FALSE(ReplayFirstToken(
        TextSession("save_selection mask_type 3 index 1 op 0 record_name_code 0\n"),
        Masks::proc_save_selection));
    EXPECT_FALSE(ReplayFirstToken(
        TextSession("save_selection mask_type 2 index -1 op 0 record_name_code 0\n"),
        Masks::proc_save_selection));
    EXPECT_TRUE(Selection(c) == kept);
    EXPECT_EQ(countqueue(&c->user_masks), channels);
}

TEST_F(SelectionChannelScripts, PlayingALayerTransparencyLoad) {
    Picture::canvas* c = Document(30, 40);
    SetMask(c, Rect{0, 0, 30, 40}, 0);
    // Without a current layer nothing happens.
    ASSERT_TRUE(PlayText("load_selection_from_layer op 2\n", "transfer"));
    EXPECT_EQ(Selection(c)[0], 0);
    Layer(c, "Half", 0, 0, 30, 20, [](int, int) { return 0; });
    ASSERT_TRUE(PlayText("load_selection_from_layer op 2\n", "transfer"));
    const MaskBytes s = Selection(c);
    EXPECT_EQ(s[size_t(3) * 40 + 5], 255) << "subtracted where the layer covers";
    EXPECT_EQ(s[size_t(3) * 40 + 30], 0) << "kept beside it";
}

// Tokens whose header says another length than their fields are refused
// before anything is played or printed.
TEST_F(SelectionChannelScripts, DamagedTokensAreRefused) {
    Picture::canvas* c = Document(10, 10);
    const MaskBytes kept = Selection(c);
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
        TokenProcedure procedure;
    };
    auto token = [](uint16_t type, uint32_t length, std::vector<int16_t> fields, std::vector<unsigned char> tail) {
        std::vector<unsigned char> out(8);
        out[0] = uint8_t(type >> 8), out[1] = uint8_t(type);
        out[4] = uint8_t(length >> 24), out[5] = uint8_t(length >> 16), out[6] = uint8_t(length >> 8),
        out[7] = uint8_t(length);
        for (int16_t f : fields) out.push_back(uint8_t(uint16_t(f) >> 8)), out.push_back(uint8_t(f));
        out.insert(out.end(), tail.begin(), tail.end());
        out.insert(out.end(), 8, 0); // the end
        return out;
    };
    const Case cases[] = {
        {"a load that claims more", token(271, 16, {2, 1, 0, 0}, {}), Masks::proc_load_selection},
        {"a save whose name runs past the token", token(272, 18, {2, 0, 0, 1}, {9, 'a', 'b'}), Masks::proc_save_selection},
        {"a save with a name flag of 2", token(272, 16, {2, 0, 0, 2}, {}), Masks::proc_save_selection},
        {"a load with a kind outside the range", token(271, 14, {7, 1, 0}, {}), Masks::proc_load_selection},
        {"a load with an operation outside the range", token(271, 14, {2, 0, 9}, {}), Masks::proc_load_selection},
        {"a layer load that claims more", token(333, 12, {1, 0}, {}), Masks::proc_load_selection_from_layer},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_FALSE(ReplayFirstToken(k.bytes, k.procedure));
        (void)playback_session(k.bytes.data(), k.bytes.size(), "damaged", false);
        EXPECT_TRUE(Selection(c) == kept);
        EXPECT_EQ(countqueue(&c->user_masks), 0);
    }
}

TEST(SelectionChannelScriptNames, NamesAreRecordedPaddedAndCutToWhatTheEncodingHolds) {
    EXPECT_EQ(Masks::recorded_name_bytes(TKvoStringUTF8("Sky")), std::string("\3Sky", 4));
    EXPECT_EQ(Masks::recorded_name_bytes(TKvoStringUTF8("Lake")), std::string("\4Lake\0", 6));
    EXPECT_EQ(Masks::recorded_name_bytes(TKvoStringUTF8()), std::string("\0\0", 2));
    const std::string longest = Masks::recorded_name_bytes(TKvoStringUTF8(std::string(300, 'x')));
    EXPECT_EQ(longest.size(), 256u);
    EXPECT_EQ(uint8_t(longest[0]), 255);
}

} // namespace

namespace {

// A save line's token bytes, the script list's controls and its written
// text; the damaged tokens' written text and list.
TEST_F(SelectionChannelScripts, TheSaveTokenHoldsItsNameOnlyWhenItRecordsOne) {
    const std::string controls =
        "4@8+2 2..4 0..0 0..0 ;4@10+2 0..32 0..0 0..0 ;3@12+2 430..4 0..0 0..0 ;\n";
    struct Case {
        const char* line;
        const char* hex; // null: refused
        const char* written; // null: as read
    };
    const Case cases[] = {
        {"save_selection mask_type 2 index 0 op 3 record_name_code 1 \"Sky\"\n",
         "0110000000000014000200000003000103536B79", nullptr},
        {"save_selection mask_type 3 index -1 op 0 record_name_code 0\n", "01100000000000100003FFFF00000000", nullptr},
        // Kept in the system encoding; a code above 1 is held to 1.
        {"save_selection mask_type 2 index 4 op 1 record_name_code 5 \"Caf\xC3\xA9\"\n",
         "01100000000000160002000400010001044361668E00",
         "save_selection mask_type 2 index 4 op 1 record_name_code 1 \"Caf\xC3\xA9\"\n"},
        {"save_selection mask_type 2 index 1 op 2 record_name_code 1 \"\"\n", "011000000000001200020001000200010000",
         nullptr},
        // A name the encoding cannot hold, a name after code 0, a quote
        // inside or left open.
        {"save_selection mask_type 2 index 1 op 2 record_name_code 1 \"\xE6\x97\xA5\"\n", nullptr, nullptr},
        {"save_selection mask_type 2 index 1 op 2 record_name_code 0 \"Sky\"\n", nullptr, nullptr},
        {"save_selection mask_type 2 index 4 op 1 record_name_code 1 \"a\"b\"\n", nullptr, nullptr},
        {"save_selection mask_type 2 index 1 op 2 record_name_code 1 \"Sky\n", nullptr, nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.line);
        const orvella_test::LineForms forms = orvella_test::session_line_forms(k.line);
        EXPECT_EQ(forms, (orvella_test::LineForms{k.hex != nullptr, k.hex ? k.hex : "", k.hex ? controls : ""}));
        EXPECT_EQ(orvella_test::session_to_text(orvella_test::session_from_text(k.line)),
                  k.hex ? (k.written ? k.written : k.line) : "");
    }
    auto token = [](uint32_t length, std::vector<unsigned char> tail) {
        std::vector<unsigned char> out{1, 16, 0, 0, uint8_t(length >> 24), uint8_t(length >> 16),
                                       uint8_t(length >> 8), uint8_t(length)};
        out.insert(out.end(), tail.begin(), tail.end());
        out.insert(out.end(), 8, 0); // the end
        return out;
    };
    // The list shows the entry's controls whatever the token holds; the text
    // form refuses what does not read whole. Kind and operation are checked
    // on playback only.
    struct Damaged {
        std::vector<unsigned char> bytes;
        const char* written;
    };
    const Damaged damaged[] = {
        {token(18, {0, 2, 0, 0, 0, 0, 0, 1, 9, 'a', 'b', 0}), nullptr},
        {token(16, {0, 2, 0, 0, 0, 0, 0, 2}), nullptr},
        {token(12, {0, 2, 0, 1}), nullptr},
        {token(20, {0, 9, 0, 1, 0, 7, 0, 1, 2, 'a', 'b', 0}),
         "save_selection mask_type 9 index 1 op 7 record_name_code 1 \"ab\"\n"},
    };
    for (const Damaged& k : damaged) {
        SCOPED_TRACE(orvella_test::session_hex(k.bytes));
        ScriptWriteResult result{};
        EXPECT_EQ(orvella_test::session_to_text(k.bytes, &result), k.written ? k.written : "");
        EXPECT_EQ(result, k.written ? kWriteComplete : kWriteHandlerFailed);
        EXPECT_EQ(orvella_test::session_list_text(k.bytes), controls);
    }
}

} // namespace
