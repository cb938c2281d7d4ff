// The layer-list tokens: their text forms read and written back, what
// playback does (a lock included), and paths that name no layer refused
// without being recorded again.
#include "layer_script_fixture.h"

#include "layerops/layer_tokens.h"
#include "layerops/attribute_operations.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace layerops_test {
namespace {

TEST_F(LayerTokens, TextFormsReadAndWriteBack) {
    // "/1" and 70 zeros make 72 characters, which the text form splits into a line of 64 and a
    // line of 8. The stated item_size counts the whole path, not one line.
    const std::string long_path = "/1" + std::string(70, '0'); // over one path line
    const std::string lines[] = {
        "floating_select \"/2,1\"\n",
        "floating_name_and_options \"Sky\" top -3 left 4 algorithm 25\n",
        "floating_open_group\n",
        "floating_close_group\n",
        "floating_group_items\n",
        "floating_ungroup_items\n",
        "floater_list_attributes open 1 visible 0 item_size 4\n  string_data  /0/2\n",
        "floater_move item_size 2\n  string_data  /1\n  floater_move2 to_size 4\n  string_data  /0/0\n",
        "floater_list_attributes open 0 visible 1 item_size 72\n  string_data  " + long_path.substr(0, 64) +
            "\n  string_data  " + long_path.substr(64) + "\n",
    };
    for (const std::string& line : lines) {
        bool ok = false;
        const std::vector<unsigned char> script = orvella_test::session_from_text(line, &ok);
        EXPECT_TRUE(ok) << line;
        // Comparing with the input checks reader and writer at once: a field lost or reordered by
        // either one would change the text.
        EXPECT_EQ(orvella_test::session_to_text(script), line);
    }
}

TEST_F(LayerTokens, ValuesAreLimitedToTheirRangesAndMalformedLinesRefused) {
    // Each pair holds a line and the text it comes back as. Numbers above their range are lowered
    // to the limit, 26 to 25 and 2 to 1, and the line still counts as read.
    const std::pair<std::string, std::string> limited[] = {
        {"floating_name_and_options \"Sky\" top 0 left 0 algorithm 26\n",
         "floating_name_and_options \"Sky\" top 0 left 0 algorithm 25\n"},
        {"floater_list_attributes open 2 visible 0 item_size 2\n  string_data  /0\n",
         "floater_list_attributes open 1 visible 0 item_size 2\n  string_data  /0\n"},
    };
    for (const auto& [line, written] : limited) {
        bool ok = false;
        EXPECT_EQ(orvella_test::session_to_text(orvella_test::session_from_text(line, &ok)), written);
        EXPECT_TRUE(ok);
    }
    // Unlike a number out of range, a broken structure is refused: a path shorter than its
    // item_size, a move without its destination part, or a word after a token that takes none.
    const char* lines[] = {
        "floater_list_attributes open 0 visible 0 item_size 4\n  string_data  /0\n", // too few characters
        "floater_move item_size 2\n  string_data  /1\n  string_data  /0\n",           // no second part
        "floating_group_items now\n",
    };
    for (const char* line : lines) {
        bool ok = true;
        orvella_test::session_from_text(line, &ok);
        EXPECT_FALSE(ok) << line;
    }
}

// The path lines' tokens: the flags and sizes first, then each path's bytes
// as they stand (no length byte, no pad); the script list shows none of it.
TEST_F(LayerTokens, PathTokensHoldTheSizesThenTheBytes) {
    struct Case {
        std::string line, hex, written;
    };
    // An empty written means the line comes back unchanged. In the second case the pieces join to
    // "/1/09" once the blanks are skipped; item_size 4 keeps "/1/0" and the surplus 9 is dropped,
    // so too many characters are tolerated where too few are refused.
    const Case cases[] = {
        {"floater_list_attributes open 1 visible 0 item_size 4\n  string_data  /1/0\n", "01000000000000120100000000042F312F30", ""},
        // Blanks inside a path line are skipped; a path may take several lines.
        {"floater_list_attributes open 0 visible 1 item_size 4\n  string_data  / 1\n string_data /0 9\n", "01000000000000120001000000042F312F30",
         "floater_list_attributes open 0 visible 1 item_size 4\n  string_data  /1/0\n"},
        {"floater_move item_size 2\n  string_data  /1\n  floater_move2 to_size 0\n", "009600000000001200000002000000002F31", ""},
        {"floater_move item_size 0\n  floater_move2 to_size 4\n  string_data  /0/1\n", "009600000000001400000000000000042F302F31", ""},
    };
    for (const Case& c : cases) {
        // The last form is the script list's entry, which is a bare line end because the paths are
        // not shown there.
        EXPECT_EQ(orvella_test::session_line_forms(c.line), (orvella_test::LineForms{true, c.hex, "\n"})) << c.line;
        const std::string written = orvella_test::session_to_text(orvella_test::session_from_text(c.line));
        EXPECT_EQ(written, c.written.empty() ? c.line : c.written);
    }
    // Damaged tokens: a size beyond the token's bytes, a negative one, one
    // beyond the largest path, are neither written nor played.
    const std::vector<unsigned char> damaged[] = {
        {0x01, 0x00, 0, 0, 0, 0, 0, 16, 1, 0, 0, 0, 0x10, 0, '/', '1'},
        {0x01, 0x00, 0, 0, 0, 0, 0, 16, 1, 0, 0xFF, 0xFF, 0xFF, 0xFE, '/', '1'},
        {0x01, 0x00, 0, 0, 0, 0, 0, 16, 1, 0, 0x7F, 0, 0, 0, '/', '1'},
        {0, 150, 0, 0, 0, 0, 0, 18, 0, 0, 0, 2, 0, 0, 0, 9, '/', '1'},
    };
    for (const auto& bytes : damaged) {
        ScriptWriteResult result{};
        // Only the result matters here, so the returned text is ignored.
        orvella_test::session_to_text(bytes, &result);
        EXPECT_EQ(result, kWriteHandlerFailed) << orvella_test::session_hex(bytes);
    }
}

// A path of odd length (an eleventh layer's "/10") ends its token with a
// zero byte, so the token's length stays even and the lines after it are
// read too.
TEST_F(LayerTokens, OddPathsArePaddedAndTheLinesAfterThemKept) {
    struct Case {
        std::string line, hex;
    };
    // A move carries both paths in one token and pads only once, at the very end: 3 + 4 = 7 bytes
    // take one zero, and the second path starts directly after the first.
    const Case cases[] = {
        {"floater_list_attributes open 1 visible 1 item_size 3\n  string_data  /10\n",
         "01000000000000120101000000032F313000"},
        {"floater_move item_size 3\n  string_data  /10\n  floater_move2 to_size 4\n  string_data  /0/1\n",
         "00960000000000180000000300000004" "2F3130" "2F302F31" "00"},
    };
    const std::string after = "floating_group_items\n";
    for (const Case& c : cases) {
        EXPECT_EQ(orvella_test::session_line_forms(c.line), (orvella_test::LineForms{true, c.hex, "\n"})) << c.line;
        ScriptWriteResult result{};
        // The second line comes back only if the reader steps over the pad correctly; a token
        // length off by one would make it start in the wrong place.
        EXPECT_EQ(orvella_test::session_to_text(orvella_test::session_from_text(c.line + after), &result),
                  c.line + after);
        EXPECT_EQ(result, kWriteComplete) << c.line;
    }
}

// Position 0 is the bottom item and the others are counted from the top down. With bottom, group
// and top stacked in that order, top is "/1" and the group "/2"; the layer inside the group adds
// its own position, giving "/2/0".
TEST_F(LayerTokens, PathsNameLayersAtEveryDepthAndNothingElse) {
    Picture::canvas* c = Document(16, 16);
    Picture::layer* bottom = Layer(c);
    Picture::cruiser_group* g = Group(c);
    Picture::layer* inner = Layer(g);
    Picture::layer* top = Layer(c);
    // Each item's path must lead back to that same item, the group included.
    for (Picture::cruiser* item : {static_cast<Picture::cruiser*>(bottom), static_cast<Picture::cruiser*>(g), static_cast<Picture::cruiser*>(inner),
                          static_cast<Picture::cruiser*>(top)}) {
        const std::string path = Ops::layer_path_of(c, item);
        EXPECT_EQ(Ops::layer_at_path(c, path), item) << path;
    }
    EXPECT_EQ(Ops::layer_path_of(c, bottom), "/0");
    EXPECT_EQ(Ops::layer_path_of(c, top), "/1");
    EXPECT_EQ(Ops::layer_path_of(c, inner), "/2/0");
    // These fail for different reasons: no position at all, a position past the last item, a step
    // into a plain layer that holds nothing, a missing leading slash, a trailing slash, and a
    // character that is not a digit.
    for (const char* bad : {"", "/", "/3", "/1/0", "0", "/2/", "/2/0/0", "/x"})
        EXPECT_EQ(Ops::layer_at_path(c, bad), nullptr) << bad;
}

TEST_F(LayerTokens, AttributesPlayBackThroughTheOperationAndRecordAgain) {
    Picture::canvas* c = Document(16, 16);
    // Takes the bottom position "/0", so that the layer under test is "/1" and a playback that
    // ignored the path would hit the wrong one.
    Layer(c);
    Picture::layer* l = Layer(c);
    Item(l);
    std::string recorded;
    ASSERT_TRUE(Play("floater_list_attributes open 0 visible 0 item_size 2\n  string_data  /1\n", &recorded));
    EXPECT_TRUE(l->flags & Picture::kCruiserHidden);
    EXPECT_EQ(recorded, "floater_list_attributes open 0 visible 0 item_size 2\n  string_data  /1\n");
    // The notification shows that playback went through the panel's operation, and did not merely
    // set the flag on the layer.
    EXPECT_NE(std::find(watch.kinds().begin(), watch.kinds().end(), Layers::kChangeVisibility), watch.kinds().end());
}

// Locking and unlocking a layer, from the panel or the menu (both run the
// operation), each record their line; played, the line locks or unlocks the
// layer it names and records again; a path that names no layer is refused.
TEST_F(LayerTokens, LockAndUnlockAreRecordedAndPlayBack) {
    Picture::canvas* c = Document(16, 16);
    Layer(c);
    Picture::layer* l = Layer(c);
    Item(l);
    const std::string locked = "floater_list_lock locked 1 item_size 2\n  string_data  /1\n";
    const std::string unlocked = "floater_list_lock locked 0 item_size 2\n  string_data  /1\n";
    {
        orvella_test::RecordingChannel recording;
        Ops::SetLocked lock(c, l, true);
        panel.source().PerformOperation(lock);
        Ops::SetLocked again(c, l, true); // already locked: nothing done, nothing recorded
        panel.source().PerformOperation(again);
        Ops::SetLocked unlock(c, l, false);
        panel.source().PerformOperation(unlock);
        // Three operations ran, but the repeated lock adds no line, so the text holds exactly one
        // lock and one unlock.
        EXPECT_EQ(recording.text(), locked + unlocked);
    }
    EXPECT_FALSE(l->flags & Picture::kCruiserLocked);
    for (const std::string& line : {locked, unlocked}) {
        bool ok = false;
        EXPECT_EQ(orvella_test::session_to_text(orvella_test::session_from_text(line, &ok)), line);
        EXPECT_TRUE(ok);
    }
    // Playback starts from an unlocked layer, so each line has a real change to make; a line that
    // changed nothing would not be recorded again.
    std::string recorded;
    ASSERT_TRUE(Play(locked, &recorded));
    EXPECT_TRUE(l->flags & Picture::kCruiserLocked);
    EXPECT_EQ(recorded, locked);
    ASSERT_TRUE(Play(unlocked, &recorded));
    EXPECT_FALSE(l->flags & Picture::kCruiserLocked);
    EXPECT_EQ(recorded, unlocked);
    // The document has only two layers, so "/5" names none, and the layer unlocked just before
    // must stay that way.
    EXPECT_FALSE(Replay("floater_list_lock locked 1 item_size 2\n  string_data  /5\n", Ops::proc_floater_list_lock));
    EXPECT_FALSE(l->flags & Picture::kCruiserLocked);
}

TEST_F(LayerTokens, APathThatNamesNoLayerIsRefusedAndNotRecordedAgain) {
    Picture::canvas* c = Document(16, 16);
    Picture::layer* l = Layer(c);
    const std::string scripts[] = {
        "floater_list_attributes open 0 visible 0 item_size 2\n  string_data  /5\n",
        "floater_move item_size 2\n  string_data  /9\n  floater_move2 to_size 2\n  string_data  /0\n",
        "floating_select \"/7\"\n",
    };
    for (const std::string& script : scripts) {
        std::string recorded;
        // The return value is left aside here, as this loop is about the recording; the handlers'
        // answers are checked separately below.
        Play(script, &recorded);
        EXPECT_EQ(recorded, "") << script;
    }
    EXPECT_FALSE(l->flags & Picture::kCruiserHidden);
    // The refused move must neither drop the layer nor add one.
    EXPECT_EQ(Names(c).size(), 1u);
    // The handlers themselves answer false, which ends a playback.
    EXPECT_FALSE(Replay(scripts[0], Ops::proc_floater_list_attributes));
    EXPECT_FALSE(Replay(scripts[1], Ops::proc_floater_move));
    EXPECT_FALSE(Replay(scripts[2], Ops::proc_float_select));
    // The same attributes with an existing path are accepted, so the refusals above come from the
    // path and not from the rest of the line. This hides the layer, which is why it follows the
    // flag check.
    EXPECT_TRUE(Replay("floater_list_attributes open 0 visible 0 item_size 2\n  string_data  /0\n",
                       Ops::proc_floater_list_attributes));
}

// The steps build on one another: each line acts on the selection and the order left by the one
// before, so they cannot be rearranged.
TEST_F(LayerTokens, SelectMoveRenameAndGroupPlayBack) {
    Picture::canvas* c = Document(16, 16);
    Picture::layer* a = Layer(c);
    Picture::layer* b = Layer(c);
    Picture::layer* top = Layer(c);
    Name(a, "a");
    Name(b, "b");
    Name(top, "top");
    std::string recorded;
    ASSERT_TRUE(Play("floating_select \"/2\"\n", &recorded)); // the middle layer
    EXPECT_EQ(c->selected_cruiser, b);
    EXPECT_EQ(recorded, "floating_select \"/2\"\n");
    // This line carries no path and changes the layer selected just before.
    ASSERT_TRUE(Play("floating_name_and_options \"Sky\" top 0 left 0 algorithm 3\n"));
    EXPECT_EQ(std::string(b->name.GetUTF8()), "Sky");
    EXPECT_EQ(b->composite_method, 3);
    // Moves "/0", the bottom layer a, to the place of "/1", the top one. It lands above top, so
    // the list reads a, top, Sky from the top down.
    ASSERT_TRUE(Play("floater_move item_size 2\n  string_data  /0\n  floater_move2 to_size 2\n  string_data  /1\n"));
    EXPECT_EQ(Names(c), (std::vector<std::string>{"a", "top", "Sky"}));
    // Positions follow the new order: Sky is now at the bottom as "/0", so "/1,2" means a and top.
    ASSERT_TRUE(Play("floating_select \"/1,2\"\nfloating_group_items\n"));
    ASSERT_EQ(Names(c).size(), 2u);
    // The list's prev end is its top, where the group has taken the place of its two members above
    // Sky.
    Picture::cruiser* group = Picture::cruiser::FromLink(c->children.prev);
    EXPECT_EQ(group->kind, Picture::kCruiserGroup);
    EXPECT_EQ(Names(static_cast<Picture::cruiser_group*>(group)), (std::vector<std::string>{"a", "top"}));
    // The line names no group and relies on what the grouping left selected. The members return to
    // the group's place in their old order.
    ASSERT_TRUE(Play("floating_ungroup_items\n"));
    EXPECT_EQ(Names(c), (std::vector<std::string>{"a", "top", "Sky"}));
}

// Selecting in the layers panel records the selection as its item
// selection path, which replays the same selection in another document.
TEST_F(LayerTokens, PanelSelectionIsRecordedAsItsItemSelectionPathAndReplays) {
    Picture::canvas* c = Shown(16, 16);
    Picture::layer* a = Layer(c);
    Picture::layer* b = Layer(c);
    Picture::layer* d = Layer(c);
    for (Picture::layer* l : {a, b, d}) Item(l);
    std::string recorded;
    {
        orvella_test::RecordingChannel channel;
        // The last argument tells whether the existing selection is kept: false selects a alone,
        // true adds d to it.
        Ops::SetSelection only(c, a, true, false);
        panel.source().PerformOperation(only);
        Ops::SetSelection also(c, d, true, true);
        panel.source().PerformOperation(also);
        recorded = channel.text();
    }
    // The sizes count the path's characters, 6 and then 8. Positions here run from the bottom up,
    // so the top layer d is 2, whereas a layer path would call it "/1".
    EXPECT_EQ(recorded,
              "item_selection_path all_cpts size 6\n  string_data  (0#)~~\n"
              "item_selection_path all_cpts size 8\n  string_data  (0#,2)~~\n");
    // Made after the recording so that it is the main canvas when the text is played.
    Picture::canvas* other = Shown(16, 16);
    Picture::layer* a2 = Layer(other);
    Picture::layer* b2 = Layer(other);
    Picture::layer* d2 = Layer(other);
    ASSERT_TRUE(Play(recorded));
    EXPECT_TRUE(a2->selected);
    EXPECT_FALSE(b2->selected);
    EXPECT_TRUE(d2->selected);
    // Both layers end up selected, but the one selected first remains the current one.
    EXPECT_EQ(other->selected_cruiser, a2);
    EXPECT_FALSE(b->selected);
}

} // namespace
} // namespace layerops_test
