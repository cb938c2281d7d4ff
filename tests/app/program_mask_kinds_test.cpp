// What the channel list records of an entry it holds plays as written: each
// kind of entry the list holds (the composite, a canvas channel, the current
// layer's mask) chosen in the list records "select_mask" and
// "mask_attributes" with its kind, and the lines play back choosing that
// entry, no value of them held to a range narrower than what the recorder
// writes.
#include "masks/channel_attributes.h"
#include "masks/channel_list.h"
#include "picture/canvas.h"
#include "program_fixture.h"
#include "support/session_text.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace program_mask_kinds_test {
namespace {

namespace Picture = Zantiq::Orvella::Picture;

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

} // namespace
} // namespace program_mask_kinds_test
