// Row and eye clicks of the channel list, the "select_mask" and
// "mask_attributes" lines, the Channel Attributes dialog and command with
// their undo, and the list's scroll metrics.
#include "channel_commands_fixture.h"

#include "support/data_source_lookup.h"

#include <functional>

namespace Picture = Zantiq::Orvella::Picture;

namespace {

using channels_test::ChannelCommandsTest;

// Answers the dialog as a person would: sets its sources by name, then OK
// or Cancel.
class AnsweredDialogs : public IChannelDialogs {
public:
    // The answer runs while the command waits for the dialog, so it can check the values the
    // command put into the sources and replace them before the command reads them back. Returning
    // 1 means OK, 0 means Cancel.
    int run_dialog(const std::wstring& layout) override {
        layouts.push_back(layout);
        // Calling an empty std::function throws, so a test that sets no answer just presses the
        // button.
        if (answer) answer();
        return ok ? 1 : 0;
    }
    std::function<void()> answer;
    bool ok = true;
    std::vector<std::wstring> layouts;
};

class ChannelAttributesTest : public ChannelCommandsTest {
protected:
    void SetUp() override {
        ChannelCommandsTest::SetUp();
        // The dialogs are handed over by pointer, so TearDown has to withdraw them before this
        // fixture is destroyed.
        ChannelDialogs::set(&dialogs);
    }
    void TearDown() override {
        ChannelDialogs::set(nullptr);
        // The list height is not kept in the document; without this reset the height set by the
        // scroll test would carry over to later tests.
        set_mask_list_height(0);
        ChannelCommandsTest::TearDown();
    }
    // Sets one dialog source, found by its name and value type. A failed ASSERT leaves only this
    // helper, not the calling test, which goes on with the source unset.
    template <class T> static void Answer(const char* source, const T& value) {
        auto* s = orvella_test::registered_source<T>(source);
        ASSERT_NE(s, nullptr) << source;
        s->setValue(value, nullptr);
    }
    AnsweredDialogs dialogs;
};

TEST_F(ChannelAttributesTest, ARowClickShowsAHiddenChannelAloneAndTheCompositeBringsTheImageBack) {
    Picture::canvas* c = Document();
    user_mask* a = Channel(c, "A", 1);
    user_mask* b = Channel(c, "B", 2);
    b->visible = true;
    // Channels and their flags are set directly here, so the list is rebuilt before its entries
    // are looked up.
    mask_list_reset();
    Record();
    // The second argument tells an eye click (true) from a row click (false).
    handle_item_click(find_mask_entry_from_user_mask(a), false);
    EXPECT_TRUE(a->visible);
    EXPECT_FALSE(b->visible);
    EXPECT_TRUE(c->view_mask_only);
    EXPECT_EQ(c->current_mask, find_mask_entry_from_user_mask(a));
    // Entry 0 is the composite. Clicking its row hides the channel that was shown alone and ends
    // the mask-only view.
    handle_item_click(get_nth_mask(c, 0), false);
    EXPECT_FALSE(a->visible);
    EXPECT_FALSE(c->view_mask_only);
    EXPECT_EQ(c->current_mask, get_nth_mask(c, 0));
    const std::string text = Recorded();
    // Both lines are searched for as one string, so they must be recorded in this order with
    // nothing between them.
    EXPECT_NE(text.find("select_mask mask_type 2 index 1\nselect_mask mask_type 0 index 1\n"),
              std::string::npos)
        << text;
}

TEST_F(ChannelAttributesTest, AnEyeClickOnTheCompositeWithTwoShownChannelsOnlyRecords) {
    Picture::canvas* c = Document();
    Channel(c, "A", 1)->visible = true;
    Channel(c, "B", 2)->visible = true;
    mask_list_reset();
    Record();
    handle_item_click(get_nth_mask(c, 0), true);
    // The composite stays shown because view_mask_only is still false, yet the click is recorded,
    // with visibility 1 and viewMasked -1.
    EXPECT_FALSE(c->view_mask_only);
    const std::string text = Recorded();
    EXPECT_NE(text.find("mask_attributes \""), std::string::npos) << text;
    EXPECT_NE(text.find("mask_type 0 index 1 red 255 green 0 blue 0 opacity 0 visibility 1 "
                        "viewMasked -1 enabled 1"),
              std::string::npos)
        << text;
}

// The dialog's opacity and polarity, OK and Cancel, and one undo step that
// gives back name, colour, opacity and the values.
TEST_F(ChannelAttributesTest, TheDialogChangesTheChannelInOneUndoStep) {
    Picture::canvas* c = Document();
    user_mask* a = Channel(c, "A", 6);
    mask_list_reset();
    select_mask(c, find_mask_entry_from_user_mask(a), false);
    const std::vector<uint8_t> values = Values(a, c->height, c->width);
    struct Case {
        float opacity;
        uint16_t want;
    };
    // Opacity is stored in 16 bits: 1.0 gives 65535, 0.5 gives 32768 (cutting off 0.5 * 65535
    // would give 32767), and a negative answer stops at 0 instead of wrapping round. The last
    // round leaves the channel at 0, the opacity that the recorded line further down carries.
    for (const Case k : {Case{1.0f, 65535}, Case{0.5f, 32768}, Case{-2.0f, 0}}) {
        dialogs.answer = [&] {
            // The source offers "1" while represents is false; answering "2" below turns it on.
            EXPECT_EQ(
                orvella_test::registered_source<std::wstring>(kChannelRepresentsSource)->getValue(),
                L"1");
            Answer<float>(kChannelOpacitySource, k.opacity);
        };
        do_mask_options();
        EXPECT_EQ(a->opacity, k.want) << k.opacity;
    }
    // The new answer leaves the opacity source alone and changes name, colour and polarity in one
    // OK. The colour is given with its top byte set, and only the lower three bytes reach the
    // channel.
    dialogs.answer = [&] {
        Answer<std::wstring>(kChannelNameSource, L"Renamed");
        Answer<unsigned int>(kChannelColorSource, 0xFF00FF00u);
        Answer<std::wstring>(kChannelRepresentsSource, L"2");
    };
    // Recording starts after the opacity rounds, so the text holds only the line of this OK.
    Record();
    do_mask_options();
    EXPECT_EQ(dialogs.layouts.back(), std::wstring(kChannelAttributesLayout));
    EXPECT_STREQ(a->name.GetUTF8(), "Renamed");
    EXPECT_EQ(a->color, 0x0000FF00u);
    EXPECT_TRUE(a->represents);
    // Masked areas are the values turned over: the same area is selected.
    const std::vector<uint8_t> inverted = Values(a, c->height, c->width);
    // Each value v becomes 255 - v, so a value of 10 turns into 245.
    for (size_t i = 0; i < values.size(); ++i)
        ASSERT_EQ(inverted[i], 255 - values[i]) << i;
    const std::string text = Recorded();
    EXPECT_NE(
        text.find(
            "mask_attributes \"Renamed\" mask_type 2 index 1 red 0 green 255 blue 0 opacity 0 "
            "visibility 0 viewMasked 1 enabled 1\n"),
        std::string::npos)
        << text;

    // One undo takes back this whole OK, the turned-over values included. The earlier opacity
    // rounds were separate OKs and are not undone.
    Picture::undo(false);
    EXPECT_STREQ(a->name.GetUTF8(), "A");
    EXPECT_EQ(a->color, 0x00FF0000u); // as the first OK left it: the dialog keeps no top byte
    EXPECT_FALSE(a->represents);
    EXPECT_EQ(Values(a, c->height, c->width), values);

    // Cancelled: nothing changes, but the list is rebuilt and the document marked.
    dialogs.ok = false;
    // The flag is cleared first, so finding it set afterwards can only come from the cancelled
    // dialog. The equal history count shows that Cancel leaves no undo step.
    c->changes = false;
    const int history = countqueue(c->get_undo_stack());
    do_mask_options();
    EXPECT_STREQ(a->name.GetUTF8(), "A");
    EXPECT_EQ(countqueue(c->get_undo_stack()), history);
    EXPECT_TRUE(c->changes);
}

// Attributes change only with an undo step to take them back.
TEST_F(ChannelAttributesTest, WithoutAnUndoStepNothingChanges) {
    Picture::canvas* c = Document();
    user_mask* a = Channel(c, "A", 6);
    mask_list_reset();
    select_mask(c, find_mask_entry_from_user_mask(a), false);
    const std::vector<uint8_t> values = Values(a, c->height, c->width);
    dialogs.answer = [&] {
        Answer<std::wstring>(kChannelNameSource, L"Renamed");
        Answer<std::wstring>(kChannelRepresentsSource, L"2");
        Answer<float>(kChannelOpacitySource, 0.25f);
    };
    // While undo is suspended the command can get no undo step. It must then refuse all three
    // answers together and show one alert; the opacity stays at its starting 0x8000 instead of
    // dropping to a quarter.
    c->undo_suspended = true;
    do_mask_options();
    c->undo_suspended = false;
    EXPECT_STREQ(a->name.GetUTF8(), "A");
    EXPECT_FALSE(a->represents);
    EXPECT_EQ(a->opacity, 0x8000);
    EXPECT_EQ(Values(a, c->height, c->width), values);
    EXPECT_EQ(alerts.shown.size(), 1u);
    // Played back, the line stops the script instead of changing the channel unrecorded.
    c->undo_suspended = true;
    EXPECT_FALSE(Play(
        "mask_attributes \"X\" mask_type 2 index 1 red 1 green 2 blue 3 opacity 5 visibility 0 "
        "viewMasked 1 enabled 1\n"));
    c->undo_suspended = false;
    EXPECT_STREQ(a->name.GetUTF8(), "A");
    EXPECT_FALSE(a->represents);
}

TEST_F(ChannelAttributesTest, TheNameIsStoredPaddedToAnEvenSize) {
    Picture::canvas* c = Document();
    user_mask* odd = Channel(c, "Odd", 1);   // 1 + 3 bytes: even already
    user_mask* even = Channel(c, "Even", 2); // 1 + 4 bytes: one zero byte
    mask_list_reset();
    for (user_mask* m : {odd, even}) {
        SCOPED_TRACE(m->name.GetUTF8());
        Record();
        rec_mask_attributes(find_mask_entry_from_user_mask(m));
        const std::vector<unsigned char> bytes = RecordedBytes();
        const size_t n = std::string(m->name.GetUTF8()).size();
        // The stored name is a length byte, the text and, if needed, a zero to make the size even:
        // 3 letters take 1 + 3 = 4 bytes, 4 letters take 1 + 4 + 1 = 6.
        const size_t stored = n % 2 ? n + 1 : n + 2;
        // The token closes the recording: header, 16 bytes of fields, the name.
        const std::vector<unsigned char> header = {0x01, 0x22, 0, 0, 0, 0, 0, uint8_t(24 + stored)};
        // The last header byte is the size of the whole token, 24 + 4 = 28 or 24 + 6 = 30, so the
        // search itself already checks the padding.
        const auto at = std::search(bytes.begin(), bytes.end(), header.begin(), header.end());
        ASSERT_NE(at, bytes.end());
        ASSERT_GE(size_t(bytes.end() - at), 24 + stored);
        EXPECT_EQ(at[24], n);
        // Only the four-letter name has a padding byte. It sits at 24 + 1 + 4 = 29, the last byte
        // of the token.
        if (stored > n + 1) EXPECT_EQ(at[24 + 1 + long(n)], 0);
    }
}

TEST_F(ChannelAttributesTest, PlayedLinesSetAChannelAndOnlyNameAndEyeOfALayerChannel) {
    Picture::canvas* c = Document();
    user_mask* a = Channel(c, "A", 2);
    Picture::layer* l = Layer(c, 0, 0, 10, 10);
    user_mask* lc = new_user_mask(c, l, TKvoStringUTF8("L"));
    ASSERT_NE(lc, nullptr);
    mask_list_reset();
    const std::vector<uint8_t> values = Values(a, c->height, c->width);
    // The line goes from viewMasked 0 to 1, so playing it also turns the values over, just as the
    // dialog does. The single undo below must take back name, polarity and values together.
    ASSERT_TRUE(Play("mask_attributes \"Sky\" mask_type 2 index 1 red 1 green 2 blue 3 opacity "
                     "65535 visibility 1 "
                     "viewMasked 1 enabled 1\n"));
    EXPECT_STREQ(a->name.GetUTF8(), "Sky");
    EXPECT_EQ(a->color, 0x00010203u);
    EXPECT_EQ(a->opacity, 65535);
    EXPECT_TRUE(a->visible);
    EXPECT_TRUE(a->represents);
    EXPECT_EQ(Values(a, c->height, c->width)[0], 255 - values[0]);
    Picture::undo(false);
    EXPECT_STREQ(a->name.GetUTF8(), "A");
    EXPECT_FALSE(a->represents);
    EXPECT_EQ(Values(a, c->height, c->width), values);

    const uint32_t color = lc->color;
    // Type 3 addresses a layer's channel. Its colour must survive the red, green and blue of the
    // line, while the new name is read from the list entry and the eye from the channel.
    ASSERT_TRUE(Play(
        "mask_attributes \"Other\" mask_type 3 index 1 red 9 green 9 blue 9 opacity 7 visibility 1 "
        "viewMasked 0 enabled 1\n"));
    EXPECT_EQ(lc->color, color);
    EXPECT_TRUE(lc->visible);
    EXPECT_STREQ(find_mask_entry_from_user_mask(lc)->name.GetUTF8(), "Other");
    // A line naming no entry changes nothing.
    EXPECT_TRUE(Play("select_mask mask_type 2 index 9\n"));
    // These fail when the text is read, before anything is played: the first has no name and lacks
    // most fields, the second has an opacity above the 16-bit limit of 65535, and the third has no
    // index.
    for (const char* bad :
         {"mask_attributes mask_type 2 index 1\n",
          "mask_attributes \"A\" mask_type 2 index 1 red 1 green 2 blue 3 opacity 70000 "
          "visibility 1 viewMasked 1 enabled 1\n",
          "select_mask mask_type 2\n"}) {
        SCOPED_TRACE(bad);
        // Starts as true so that the reader itself has to report the failure.
        bool ok = true;
        orvella_test::session_from_text(bad, &ok);
        EXPECT_FALSE(ok);
    }
}

TEST_F(ChannelAttributesTest, TheScrollMetricsCountRowsFromTheListsHeight) {
    Picture::canvas* c = Document();
    for (int i = 0; i < 5; ++i)
        Channel(c, "C", i);
    mask_list_reset();
    // The starting values differ from the expected ones, so a result that is never written shows
    // up as a failure.
    unsigned long minimum = 9, entries = 0, top = 9, rows = 0;
    mask_scroll_metrics(nullptr, &minimum, &entries, &top, &rows);
    EXPECT_EQ(minimum, 0u);
    // Five channels and the composite make six entries.
    EXPECT_EQ(entries, 6u);
    EXPECT_EQ(top, 0u);
    EXPECT_EQ(rows, 6u); // no panel gave a height: every entry is shown
    // One row is the thumbnail plus 6, so this height holds exactly three rows.
    set_mask_list_height(int16_t(3 * (ChannelListViews::get().mask_thumbnail_size() + 6)));
    // A top of 5 would leave two of the three rows empty. The rebuild pulls it back to 6 - 3 = 3.
    c->mask_list_top = 5;
    mask_list_reset();
    mask_scroll_metrics(nullptr, &minimum, &entries, &top, &rows);
    EXPECT_EQ(rows, 3u);
    EXPECT_EQ(top, 3u); // the last three rows fill the list
}

// Each line's token bytes, the text written back and the script list: the
// name follows the fields in the token, the colour is one 32-bit value and
// the opacity is 16 bits, written unsigned.
TEST_F(ChannelAttributesTest, TheAttributesTokenHoldsTheNameAfterItsFields) {
    const struct {
        const char* line;
        const char* hex;
        const char* listed;
        const char* written;
    } cases[] = {
        {"mask_attributes \"Sky\" mask_type 2 index 1 red 1 green 2 blue 3 opacity 65535 visibility 1 "
         "viewMasked 1 enabled 1\n",
         "012200000000001C0002000100010203FFFF00010001000103536B79",
         "4@8+2 0..4 0..0 0..0 ;4@10+2 0..32 0..0 0..0 ;14@12+4 65..0 0..0 0..0 ;4@16+2 1..0 0..0 0..0 ;4@18+2 0..1 0..0 0..0 ;4@20+2 0..1 0..0 0..0 ;15@24+4 0..0 0..0 0..0 ;\n",
         "mask_attributes \"Sky\" mask_type 2 index 1 red 1 green 2 blue 3 opacity 65535 visibility 1 "
         "viewMasked 1 enabled 1\n"},
        {"mask_attributes \"Even\" mask_type 3 index 0 red 255 green 0 blue 9 opacity -5 visibility 0 "
         "viewMasked 0 enabled 0\n",
         "012200000000001E0003000000FF0009FFFB000000000000044576656E00",
         "4@8+2 0..4 0..0 0..0 ;4@10+2 0..32 0..0 0..0 ;14@12+4 65..0 0..0 0..0 ;4@16+2 1..0 0..0 0..0 ;4@18+2 0..1 0..0 0..0 ;4@20+2 0..1 0..0 0..0 ;15@24+6 0..0 0..0 0..0 ;\n",
         "mask_attributes \"Even\" mask_type 3 index 0 red 255 green 0 blue 9 opacity 65531 visibility 0 "
         "viewMasked 0 enabled 0\n"},
        {"mask_attributes \"\" mask_type 0 index 32 red 0 green 0 blue 0 opacity 0 visibility 1 "
         "viewMasked 1 enabled 1\n",
         "012200000000001A000000200000000000000001000100010000",
         "4@8+2 0..4 0..0 0..0 ;4@10+2 0..32 0..0 0..0 ;14@12+4 65..0 0..0 0..0 ;4@16+2 1..0 0..0 0..0 ;4@18+2 0..1 0..0 0..0 ;4@20+2 0..1 0..0 0..0 ;15@24+2 0..0 0..0 0..0 ;\n",
         "mask_attributes \"\" mask_type 0 index 32 red 0 green 0 blue 0 opacity 0 visibility 1 "
         "viewMasked 1 enabled 1\n"},
    };
    for (const auto& c : cases) {
        // Compares in one go that the line is accepted, the token bytes and the script list.
        EXPECT_EQ(orvella_test::session_line_forms(c.line), (orvella_test::LineForms{true, c.hex, c.listed})) << c.line;
        const std::vector<unsigned char> bytes = orvella_test::session_from_text(c.line);
        // The text written back can differ from the line read: opacity -5 is stored as FFFB and
        // comes back as 65536 - 5 = 65531.
        EXPECT_EQ(orvella_test::session_to_text(bytes), c.written) << c.line;
        // A token shorter than its name: it is not printed.
        std::vector<unsigned char> cut = bytes;
        ASSERT_GT(cut.size(), 8u);
        // Byte 7 is the low byte of the token's size; the bytes themselves stay. For "Sky" the
        // size drops from 28 to 26, which leaves 2 bytes after the fields for a name that needs 4.
        cut[7] = static_cast<unsigned char>(cut[7] - 2);
        EXPECT_EQ(orvella_test::session_to_text(cut), "") << c.line;
        // A stored visibility other than 0 is written as 1.
        std::vector<unsigned char> shown = bytes;
        // Bytes 18 and 19 hold the visibility. FFFD is neither 0 nor 1, so the writer has to
        // reduce it to 1 rather than print the stored number.
        shown[18] = 0xFF, shown[19] = 0xFD;
        const std::string text = orvella_test::session_to_text(shown);
        EXPECT_NE(text.find(" visibility 1 "), std::string::npos) << text;
    }
}

} // namespace
