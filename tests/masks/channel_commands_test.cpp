// New, Delete and Duplicate Channel: what each makes, records and takes back
// with undo, how scripts name channels, the text forms of their lines and
// a recording played back on a fresh document.
#include "channel_commands_fixture.h"

#include <algorithm>

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace {

using channels_test::ChannelCommandsTest;

// Runs the channel commands on small documents and checks the channel lists, pixels, undo history
// and recorded script lines they leave. A typical test makes channels directly, resets the mask
// list so that entries can be looked up, selects a source and then calls the command. Undo and
// redo are checked against the same channel pointers and values. The last tests turn from commands
// to script text, first its ranges and syntax, then a whole recording played on a second document.
std::vector<std::string> Names(Picture::picture* p) {
    std::vector<std::string> names;
    for (Utility::queue* q = p->user_masks.next; q != &p->user_masks; q = q->next)
        names.push_back(user_mask::FromLink(q)->name.GetUTF8());
    return names;
}

TEST_F(ChannelCommandsTest, ScriptNamesCountEntriesOfTheirKind) {
    Picture::canvas* c = Document();
    Channel(c, "A", 1);
    Channel(c, "B", 2);
    mask_list_reset();
    // Script indexes start at 1, so 0 and negative numbers find nothing, and neither does 3 when
    // there are two channels.
    EXPECT_EQ(get_scripted_mask(2, 0), nullptr);
    EXPECT_EQ(get_scripted_mask(2, -3), nullptr);
    EXPECT_EQ(get_scripted_mask(2, 3), nullptr);
    // The first entry of the list is the composite, which is reached here with type 0 and not as a
    // channel of type 2.
    EXPECT_EQ(get_scripted_mask(0, 1), get_nth_mask(c, 0));
    mask_entry* second = get_scripted_mask(2, 2);
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(second->name.GetUTF8(), "B");
    // The index counts entries of the same kind only: "B" is the third entry of the list, after
    // the composite and "A", but the second canvas channel.
    EXPECT_EQ(get_mask_script_index(second), 2);
    EXPECT_EQ(get_mask_script_index(get_nth_mask(c, 0)), 1);
    // This entry has a valid type but was never put in the list, so it has no index to report.
    mask_entry stray;
    stray.type = mask_channel;
    EXPECT_EQ(get_mask_script_index(&stray), -1);
    EXPECT_EQ(get_mask_script_index(nullptr), -1);
}

TEST_F(ChannelCommandsTest, NewChannelIsTheThirdCurrentShownAndUndone) {
    Picture::canvas* c = Document();
    Channel(c, "A", 1);
    Channel(c, "B", 2);
    mask_list_reset();
    Record();
    do_new_mask();
    const std::vector<user_mask*> made = Channels(c);
    ASSERT_EQ(made.size(), 3u);
    user_mask* third = made[2];
    EXPECT_TRUE(third->visible);
    // A new channel starts with 0 in every pixel of the canvas.
    EXPECT_EQ(Values(third, c->height, c->width),
              std::vector<uint8_t>(size_t(c->height) * c->width, 0));
    ASSERT_NE(c->current_mask, nullptr);
    EXPECT_EQ(c->current_mask->mask, third);
    EXPECT_TRUE(c->changes);
    // The line names the place the channel got among the canvas channels, here 3 after "A" and
    // "B", so playback can check that it made the same one.
    EXPECT_NE(Recorded().find("new_mask mask_type 2 index 3\n"), std::string::npos);

    Picture::undo(false);
    EXPECT_EQ(Channels(c).size(), 2u);
    // Undo takes the channel out of both the document and the mask list. The pointer serves only
    // as a key for the lookup here.
    EXPECT_EQ(find_mask_entry_from_user_mask(third), nullptr);
    Picture::redo();
    // Comparing pointers shows that redo puts back the very same channel object and does not make
    // another; later undo steps may refer to it.
    EXPECT_EQ(Channels(c), made);
    EXPECT_NE(find_mask_entry_from_user_mask(third), nullptr);
    EXPECT_TRUE(alerts.shown.empty());
}

TEST_F(ChannelCommandsTest, ANewChannelThatCannotBeUndoneIsNotMade) {
    Picture::canvas* c = Document();
    Channel(c, "A", 1);
    mask_list_reset();
    c->undo_suspended = true; // no undo entry can be opened
    do_new_mask();
    c->undo_suspended = false;
    EXPECT_EQ(Names(c), (std::vector<std::string>{"A"}));
    // The count includes the composite, so 2 means the composite and "A".
    EXPECT_EQ(num_masks(c), 2);
    // The refusal is told to the user once, not passed over in silence.
    EXPECT_EQ(alerts.shown.size(), 1u);
}

TEST_F(ChannelCommandsTest, DeletingTheCurrentChannelSelectsTheNextAndUndoPutsItBack) {
    Picture::canvas* c = Document();
    Channel(c, "A", 1);
    user_mask* b = Channel(c, "B", 2);
    Channel(c, "C", 3);
    mask_list_reset();
    select_mask(c, find_mask_entry_from_user_mask(b), false);
    // Read before the deletion, to compare with what undo brings back.
    const std::vector<uint8_t> values = Values(b, c->height, c->width);
    Record();
    do_delete_mask();
    EXPECT_EQ(Names(c), (std::vector<std::string>{"A", "C"}));
    ASSERT_NE(c->current_mask, nullptr);
    // "C" moves into the place of "B" and becomes current, so a second delete would act on it.
    EXPECT_STREQ(c->current_mask->name.GetUTF8(), "C");
    // The index is the one the channel had before it was removed; counted afterwards, it would
    // name "C".
    EXPECT_NE(Recorded().find("delete_mask mask_type 2 index 2\n"), std::string::npos);

    Picture::undo(false);
    // The channel returns to its old place between its neighbours, not to the end of the list.
    // Script indexes depend on this order.
    EXPECT_EQ(Names(c), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(Values(b, c->height, c->width), values);
    Picture::redo();
    EXPECT_EQ(Names(c), (std::vector<std::string>{"A", "C"}));
    // The composite is never deleted.
    select_mask(c, get_nth_mask(c, 0), false);
    const int before = num_masks(c);
    do_delete_mask();
    EXPECT_EQ(num_masks(c), before);
    EXPECT_EQ(Names(c), (std::vector<std::string>{"A", "C"}));
}

TEST_F(ChannelCommandsTest, ADeletedLayerChannelGoesBackToItsLayer) {
    Picture::canvas* c = Document();
    Channel(c, "Canvas", 1);
    Picture::layer* l = Layer(c, 10, 5, 20, 30);
    user_mask* first = new_user_mask(c, l, TKvoStringUTF8("L1"));
    new_user_mask(c, l, TKvoStringUTF8("L2"));
    ASSERT_NE(first, nullptr);
    mask_list_reset();
    mask_entry* e = find_mask_entry_from_user_mask(first);
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->type, mask_layer_channel);
    // Deletes the entry it is given, whatever mask is current, and leaves an undo step like the
    // command does.
    do_delete_this_mask(e);
    EXPECT_EQ(Names(l), (std::vector<std::string>{"L2"}));
    Picture::undo(false);
    // "L1" has to come back in front of "L2" and in the layer's own list; the next check makes
    // sure that it did not land among the canvas channels.
    EXPECT_EQ(Names(l), (std::vector<std::string>{"L1", "L2"}));
    EXPECT_EQ(Names(c), (std::vector<std::string>{"Canvas"}));
    Picture::redo();
    EXPECT_EQ(Names(l), (std::vector<std::string>{"L2"}));
}

TEST_F(ChannelCommandsTest, DuplicatingIntoANewChannelCopiesValuesAndDisplaySettings) {
    Picture::canvas* c = Document();
    user_mask* a = Channel(c, "A", 3);
    a->represents = true;
    a->visible = true;
    // The settings differ from one another and from plain defaults, so one that is not copied
    // shows up below.
    a->opacity = 0x1234;
    a->color = 0x00123456u;
    mask_list_reset();
    select_mask(c, find_mask_entry_from_user_mask(a), false);
    Record();
    do_duplicate_mask(true, nullptr);
    const std::vector<user_mask*> all = Channels(c);
    ASSERT_EQ(all.size(), 2u);
    user_mask* copy = all[1];
    EXPECT_EQ(Values(copy, c->height, c->width), Values(a, c->height, c->width));
    EXPECT_TRUE(copy->represents);
    EXPECT_TRUE(copy->visible);
    EXPECT_EQ(copy->opacity, 0x1234);
    EXPECT_EQ(copy->color, 0x00123456u);
    // The name is the one thing not taken over: the copy gets a name of its own, which must not be
    // empty.
    EXPECT_STRNE(copy->name.GetUTF8(), "A");
    EXPECT_FALSE(std::string(copy->name.GetUTF8()).empty());
    // A destination index of 0 stands for a new channel, since real channels count from 1.
    EXPECT_NE(Recorded().find("copy_mask src_mask_type 2 index 1 dest_mask_type 2 index 0\n"),
              std::string::npos);
    Picture::undo(false);
    EXPECT_EQ(Channels(c).size(), 1u);
}

// A copy over another channel is one undo step: the values and the display
// settings it gave come back together (a channel that kept the source's
// polarity over its own values would select the opposite area).
TEST_F(ChannelCommandsTest, CopyingOverAChannelIsTakenBackWithItsSettings) {
    Picture::canvas* c = Document();
    user_mask* a = Channel(c, "A", 3);
    user_mask* b = Channel(c, "B", 5);
    a->represents = true;
    a->color = 0x00ABCDEFu;
    b->opacity = 0x7000;
    mask_list_reset();
    // Kept from before the copy, because undo has to restore these exact values.
    const std::vector<uint8_t> b_values = Values(b, c->height, c->width);
    select_mask(c, find_mask_entry_from_user_mask(a), false);
    Record();
    do_duplicate_mask(false, find_mask_entry_from_user_mask(b));
    EXPECT_EQ(Values(b, c->height, c->width), Values(a, c->height, c->width));
    EXPECT_TRUE(b->represents);
    EXPECT_EQ(b->color, 0x00ABCDEFu);
    // Copying over a channel replaces its values and display settings but leaves its name.
    EXPECT_STREQ(b->name.GetUTF8(), "B");
    EXPECT_NE(Recorded().find("copy_mask src_mask_type 2 index 1 dest_mask_type 2 index 2\n"),
              std::string::npos);
    Picture::undo(false);
    EXPECT_EQ(Values(b, c->height, c->width), b_values);
    EXPECT_FALSE(b->represents);
    // This is the colour "B" had from the start, since the test sets none on it; the opacity below
    // was set by the test.
    EXPECT_EQ(b->color, 0xFFFF0000u);
    EXPECT_EQ(b->opacity, 0x7000);
    Picture::redo();
    EXPECT_EQ(Values(b, c->height, c->width), Values(a, c->height, c->width));
    EXPECT_TRUE(b->represents);

    // Onto itself, or onto nothing: nothing happens.
    const int history = countqueue(c->get_undo_stack());
    // The history must not grow, or the next undo would take back a step that changed nothing.
    do_duplicate_mask(false, find_mask_entry_from_user_mask(a));
    do_duplicate_mask(false, nullptr);
    EXPECT_EQ(countqueue(c->get_undo_stack()), history);
}

TEST_F(ChannelCommandsTest, ALayerChannelHalfOutsideCopiesOnlyWhatIsInside) {
    Picture::canvas* c = Document(40, 60);
    // The layer covers columns 40..79 and rows 10..29: its right half lies outside.
    Picture::layer* l = Layer(c, 40, 10, 20, 40);
    user_mask* lc = new_user_mask(c, l, TKvoStringUTF8("L"));
    ASSERT_NE(lc, nullptr);
    Fill(lc, 20, 40, 9);
    mask_list_reset();
    select_mask(c, find_mask_entry_from_user_mask(lc), false);
    do_duplicate_mask(true, nullptr);
    ASSERT_EQ(Channels(c).size(), 1u);
    const std::vector<uint8_t> copy = Values(Channels(c)[0], 40, 60);
    const std::vector<uint8_t> from = Values(lc, 20, 40);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x) {
            // The right edge needs no test, because the canvas ends at column 59 and the layer
            // reaches 79.
            const bool inside = y >= 10 && y < 30 && x >= 40;
            // Canvas positions are turned into layer positions by taking off the layer's corner:
            // column 45 of row 12 reads entry 2 * 40 + 5 = 85. Pixels the layer does not cover are
            // expected to be 255.
            const uint8_t want = inside ? from[size_t(y - 10) * 40 + size_t(x - 40)] : 255;
            ASSERT_EQ(copy[size_t(y) * 60 + size_t(x)], want) << x << "," << y;
        }
}

// A layer wholly outside the canvas gives nothing to copy: a new channel is
// still made (all 0), recorded and undone; a copy over a channel changes
// nothing and leaves no undo step.
TEST_F(ChannelCommandsTest, ALayerWhollyOutsideCopiesNothing) {
    Picture::canvas* c = Document(40, 60);
    user_mask* kept = Channel(c, "Kept", 2);
    // The layer starts at column 100 of a canvas 60 wide, so the two share no pixel.
    Picture::layer* l = Layer(c, 100, 0, 10, 10);
    user_mask* lc = new_user_mask(c, l, TKvoStringUTF8("L"));
    ASSERT_NE(lc, nullptr);
    Fill(lc, 10, 10, 3);
    mask_list_reset();
    select_mask(c, find_mask_entry_from_user_mask(lc), false);
    const std::vector<uint8_t> values = Values(kept, 40, 60);
    const int history = countqueue(c->get_undo_stack());
    do_duplicate_mask(false, find_mask_entry_from_user_mask(kept));
    EXPECT_EQ(Values(kept, 40, 60), values);
    EXPECT_EQ(countqueue(c->get_undo_stack()), history);

    Record();
    // Selected again so that the layer channel is surely the source, whatever the call above left
    // current.
    select_mask(c, find_mask_entry_from_user_mask(lc), false);
    do_duplicate_mask(true, nullptr);
    ASSERT_EQ(Channels(c).size(), 2u);
    // All 0 here, unlike the 255 around a layer that lies partly inside.
    EXPECT_EQ(Values(Channels(c)[1], 40, 60), std::vector<uint8_t>(40 * 60, 0));
    // Type 3 marks a layer channel, counted within its own kind: "L" has index 1 although "Kept"
    // comes before it.
    EXPECT_NE(Recorded().find("copy_mask src_mask_type 3 index 1 dest_mask_type 2 index 0\n"),
              std::string::npos);
    Picture::undo(false);
    EXPECT_EQ(Channels(c).size(), 1u);
}

// Numbers out of range are moved to the nearest limit, not refused. Type 7 becomes 3 and index 40
// becomes 32, while index -2 becomes 0. The lower limit of the type depends on the line: a
// deletion raises 1 to 2, but the source of a copy may be 1.
TEST_F(ChannelCommandsTest, LinesAreClampedIntoTheirRangesAndWrittenBack) {
    struct Case {
        const char* line;
        const char* written;
    };
    const Case cases[] = {
        {"new_mask mask_type 7 index 40\n", "new_mask mask_type 3 index 32\n"},
        {"delete_mask mask_type 1 index -2\n", "delete_mask mask_type 2 index 0\n"},
        {"copy_mask src_mask_type 0 index 1 dest_mask_type 2 index 0\n",
         "copy_mask src_mask_type 1 index 1 dest_mask_type 2 index 0\n"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.line);
        bool ok = false;
        const std::vector<unsigned char> bytes = orvella_test::session_from_text(k.line, &ok);
        ASSERT_TRUE(ok);
        EXPECT_EQ(orvella_test::session_to_text(bytes), k.written);
    }
    // Unlike numbers out of range, a wrong form is refused: a missing index, a word too many,
    // missing types, or arguments in the wrong order.
    for (const char* bad : {"new_mask mask_type 2\n", "new_mask mask_type 2 index 1 more\n",
                            "copy_mask index 1\n", "delete_mask index 1 mask_type 2\n"}) {
        SCOPED_TRACE(bad);
        // Starts as true so that the parser itself has to report the failure.
        bool ok = true;
        orvella_test::session_from_text(bad, &ok);
        EXPECT_FALSE(ok);
    }
}

// What a recording of the commands makes, its text makes again on a fresh
// document: the same channels with the same values.
TEST_F(ChannelCommandsTest, ARecordingPlaysBackToTheSameChannels) {
    Picture::canvas* first = Document();
    user_mask* a = Channel(first, "A", 4);
    mask_list_reset();
    Record();
    do_new_mask();
    select_mask(first, find_mask_entry_from_user_mask(a), false);
    do_duplicate_mask(true, nullptr);
    // The list is now "A", the new channel and the copy of "A". Deleting the middle one leaves two
    // channels, and playback has to get the indexes right at each step to end with the same two.
    select_mask(first, find_mask_entry_from_user_mask(Channels(first)[1]), false);
    do_delete_mask();
    const std::string text = Recorded();
    ASSERT_NE(text.find("delete_mask"), std::string::npos) << text;

    Picture::canvas* second = Document();
    // The same seed gives the same starting values, which the copied channel depends on.
    user_mask* again = Channel(second, "A", 4);
    mask_list_reset();
    ASSERT_TRUE(Play(text)) << text;
    const std::vector<user_mask*> made = Channels(second), want = Channels(first);
    // Has to hold before the loop, which indexes both lists by the same number.
    ASSERT_EQ(made.size(), want.size());
    for (size_t k = 0; k < made.size(); ++k) {
        EXPECT_EQ(Values(made[k], second->height, second->width),
                  Values(want[k], first->height, first->width));
        EXPECT_EQ(made[k]->visible, want[k]->visible);
    }
    // The channel that was there before playback is still first and was not replaced.
    EXPECT_EQ(made[0], again);
    // A "new_mask" line that does not make the channel it names stops the
    // script: the line after it does not play.
    EXPECT_FALSE(Play("new_mask mask_type 2 index 1\nnew_mask mask_type 2 index 4\n"));
    // The first line makes a third channel although it names index 1, and that channel stays. Had
    // the script gone on, there would be two more channels, not one.
    EXPECT_EQ(Channels(second).size(), made.size() + 1);
}

} // namespace
