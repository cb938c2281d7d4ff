// The channel commands in the started program: New and Delete Channel from
// the Channels menu with Undo, Duplicate and the attributes from script
// lines, and a document whose channels the commands made saved and opened
// again with their names, colours, opacities and display modes; and every
// kind of entry the channel list records playing its line as written.
#include "app/shell.h"
#include "masks/channel_attributes.h"
#include "masks/channel_list.h"
#include "picture/canvas.h"
#include "program_fixture.h"
#include "support/session_text.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace program_channel_commands_test {

std::vector<user_mask*> Channels(Picture::picture* p) {
    std::vector<user_mask*> all;
    for (Utility::queue* q = p->user_masks.next; q != &p->user_masks; q = q->next)
        all.push_back(user_mask::FromLink(q));
    return all;
}

std::vector<uint8_t> Values(user_mask* m, int rows, int columns) {
    std::vector<uint8_t> all(size_t(rows) * size_t(columns));
    for (int y = 0; y < rows; ++y)
        EXPECT_TRUE(get_mask_span_packed(m, short(y), 0, short(columns),
                                         all.data() + size_t(y) * size_t(columns)));
    return all;
}

class ProgramChannelCommands : public app_test::ShellProgramTest {
protected:
    void SetUp() override {
        ShellProgramTest::SetUp();
        ASSERT_TRUE(shell->launch({}));
        ASSERT_NE(Picture::canvas::GetCanvasMainBuffer(), nullptr);
    }
    std::string Play(const std::string& name, const std::string& lines) {
        const std::string path =
            scratch.write(name, "is_orvella_3\nscript_version_number version 15\n" + lines);
        return shell->handle({"play", path});
    }
};

TEST_F(ProgramChannelCommands, NewAndDeleteFromTheMenuAreUndone) {
    Picture::canvas* doc = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_EQ(shell->handle({"command", "MenuMasksPal|New"}), "");
    ASSERT_EQ(shell->handle({"command", "MenuMasksPal|New"}), "");
    ASSERT_EQ(Channels(doc).size(), 2u);
    ASSERT_NE(doc->current_mask, nullptr);
    EXPECT_EQ(doc->current_mask->mask, Channels(doc)[1]);
    EXPECT_TRUE(Channels(doc)[1]->visible);

    ASSERT_EQ(shell->handle({"command", "MenuMasksPal|Delete"}), "");
    EXPECT_EQ(Channels(doc).size(), 1u);
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Channels(doc).size(), 2u);
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_TRUE(Channels(doc).empty());
    EXPECT_EQ(num_masks(doc), 1);
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

TEST_F(ProgramChannelCommands, ScriptLinesMakeChannelsThatSaveAndOpenAgain) {
    Picture::canvas* doc = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_EQ(
        Play("channels.txt",
             "new_mask mask_type 2 index 1\n"
             "mask_attributes \"Sky\" mask_type 2 index 1 red 16 green 32 blue 48 opacity 49152 "
             "visibility 1 viewMasked 1 enabled 1\n"
             "copy_mask src_mask_type 2 index 1 dest_mask_type 2 index 0\n"
             "new_mask mask_type 2 index 3\n"
             "mask_attributes \"Ground\" mask_type 2 index 3 red 200 green 100 blue 0 opacity 1000 "
             "visibility 0 viewMasked 0 enabled 1\n"
             "select_mask mask_type 2 index 2\n"),
        "");
    const std::vector<user_mask*> made = Channels(doc);
    ASSERT_EQ(made.size(), 3u);
    EXPECT_STREQ(made[0]->name.GetUTF8(), "Sky");
    EXPECT_EQ(made[0]->color, 0x00102030u);
    EXPECT_EQ(made[0]->opacity, 49152);
    EXPECT_TRUE(made[0]->represents);
    // The copy took the source's settings and kept a name of its own.
    EXPECT_TRUE(made[1]->represents);
    EXPECT_EQ(made[1]->color, 0x00102030u);
    EXPECT_STRNE(made[1]->name.GetUTF8(), "Sky");
    EXPECT_EQ(Values(made[1], doc->height, doc->width), Values(made[0], doc->height, doc->width));
    EXPECT_STREQ(made[2]->name.GetUTF8(), "Ground");
    EXPECT_EQ(doc->current_mask->mask, made[1]);

    const std::string path = scratch.path() + "/made.rif";
    ASSERT_EQ(shell->handleRemote({"save", path}), "");
    ASSERT_EQ(shell->handle({"open", path}), "");
    Picture::canvas* opened = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(opened, doc);
    const std::vector<user_mask*> again = Channels(opened);
    ASSERT_EQ(again.size(), made.size());
    for (size_t k = 0; k < made.size(); ++k) {
        SCOPED_TRACE(made[k]->name.GetUTF8());
        EXPECT_STREQ(again[k]->name.GetUTF8(), made[k]->name.GetUTF8());
        EXPECT_EQ(again[k]->color, made[k]->color);
        EXPECT_EQ(again[k]->opacity, made[k]->opacity);
        EXPECT_EQ(again[k]->represents, made[k]->represents);
        EXPECT_EQ(again[k]->visible, made[k]->visible);
        EXPECT_EQ(Values(again[k], doc->height, doc->width),
                  Values(made[k], doc->height, doc->width));
    }
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

// A line that names a channel the document does not have fails the script.
TEST_F(ProgramChannelCommands, ALineNamingNoChannelFails) {
    EXPECT_NE(Play("missing.txt", "copy_mask src_mask_type 2 index 4 dest_mask_type 2 index 0\n"),
              "");
    EXPECT_NE(Play("wrong.txt", "new_mask mask_type 2 index 5\n"), "");
}

// What the channel list records of an entry it holds plays as written: each
// kind of entry the list holds (the composite, a canvas channel, the current
// layer's mask) chosen in the list records "select_mask" and
// "mask_attributes" with its kind, and the lines play back choosing that
// entry, no value of them held to a range narrower than what the recorder
// writes.
class ProgramMaskKinds : public app_test::DocumentProgramTest {};

TEST_F(ProgramMaskKinds, EveryKindOfListEntryRecordsALineThatPlaysAsWritten) {
    ASSERT_EQ(Play("new width 120 height 80 resolution 72.00000 width_unit 1 height_unit 1 resolution_unit 1 "
                   "paper_color red 255 green 255 blue 255\n"
                   "create_floater x 0 y 0 width 120 height 80\n"
                   "new_layer_mask\n"
                   "new_mask mask_type 2 index 1\n"),
              "");
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(c, nullptr);
    std::set<int> kinds;
    for (Zantiq::Orvella::Utility::queue* q = c->channels.next; q != &c->channels; q = q->next) {
        mask_entry* e = mask_entry::FromLink(q);
        SCOPED_TRACE("kind " + std::to_string(int(e->type)));
        std::string recorded;
        {
            orvella_test::RecordingChannel channel;
            rec_select_mask(c, e);
            rec_mask_attributes(e);
            recorded = channel.text();
        }
        ASSERT_NE(recorded.find("select_mask mask_type " + std::to_string(int(e->type)) + " "), std::string::npos)
            << recorded;
        ASSERT_NE(recorded.find("mask_attributes"), std::string::npos) << recorded;
        kinds.insert(e->type);
        // The lines as written, after a choice of another entry.
        const std::string lines = recorded.substr(recorded.find("select_mask"));
        ASSERT_EQ(Play("select_mask mask_type 0 index 1\n"), "");
        {
            orvella_test::RecordingChannel channel;
            EXPECT_EQ(Play(lines), "") << lines;
            EXPECT_NE(channel.text().find("select_mask mask_type " + std::to_string(int(e->type)) + " "),
                      std::string::npos)
                << "the played line chose the entry of its kind and recorded it again:\n" << channel.text();
        }
        EXPECT_EQ(c->current_mask, e) << lines;
    }
    EXPECT_EQ(kinds, (std::set<int>{mask_composite, mask_channel, mask_layer_mask}));
}

} // namespace program_channel_commands_test
