// Channels in the started program: a document's channels saved through the
// program and opened again with their values and display settings, and a
// document turned by the rotation the program registers turns its channels.
#include "app/shell.h"
#include "masks/channel_list.h"
#include "picture/canvas.h"
#include "picture/picture_create.h"
#include "program_fixture.h"
#include "resample/rotate_picture.h"
#include "rip/picture_database.h"

#include <gtest/gtest.h>

#include <numbers>
#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace Resample = Zantiq::Orvella::Resample;

namespace program_channels_test {

using Values = std::vector<uint8_t>;

// Fills channels with a computed pattern, sends their document through the program, and compares
// whole channels cell by cell. Values are copied out row by row into one array, where the cell at
// row y and column x is at y * columns + x. The copy is separate from the channel, so one taken
// before an operation can be held against one taken after it.
Values Read(user_mask* m, int rows, int columns) {
    Values all(size_t(rows) * size_t(columns), 0);
    for (int y = 0; y < rows; ++y)
        EXPECT_EQ(m->database->pb_get_mask_packed(short(y), 0, short(columns), all.data() + size_t(y) * columns,
                                                  false),
                  RIP::PixelStatus::done);
    return all;
}

// The masks form a ring whose head is the picture's own queue entry, so the walk ends on returning
// to it and an empty ring gives an empty list. The pointers still belong to the picture.
std::vector<user_mask*> Channels(Picture::picture* p) {
    std::vector<user_mask*> all;
    for (Utility::queue* q = p->user_masks.next; q != &p->user_masks; q = q->next)
        all.push_back(user_mask::FromLink(q));
    return all;
}

class ProgramChannels : public app_test::ShellProgramTest {
protected:
    void SetUp() override {
        ShellProgramTest::SetUp();
        ASSERT_TRUE(shell->launch({}));
        ASSERT_NE(Picture::canvas::GetCanvasMainBuffer(), nullptr);
    }
    // A channel of the document with values that differ per row, column and seed.
    static user_mask* Channel(Picture::canvas* doc, const char* name, int seed) {
        user_mask* m = new_user_mask(doc, doc, TKvoStringUTF8(name));
        EXPECT_NE(m, nullptr);
        std::vector<uint8_t> row(size_t(doc->width));
        for (int y = 0; y < doc->height; ++y) {
            // The seed multiplies x * y, so channels with different seeds differ inside the grid
            // but agree along row 0 and column 0. At x 2 and y 3, seed 1 gives 27 and seed 2 gives
            // 33.
            for (int x = 0; x < doc->width; ++x) row[size_t(x)] = uint8_t((x * 3 + y * 5 + x * y * seed) % 256);
            EXPECT_EQ(m->database->pb_put_mask_packed(short(y), 0, short(doc->width), row.data()),
                      RIP::PixelStatus::done);
        }
        return m;
    }
};

TEST_F(ProgramChannels, ThreeChannelsSaveAndOpenAgain) {
    Picture::canvas* doc = Picture::canvas::GetCanvasMainBuffer();
    Channel(doc, "Sky", 1);
    user_mask* shown = Channel(doc, "Shown", 2);
    // The channels get different display settings, so a value restored to the wrong channel or
    // left at its default shows up.
    shown->visible = true;
    shown->color = 0xFF2040F0u;
    shown->opacity = 0xC000;
    user_mask* masking = Channel(doc, "Masking", 3);
    masking->represents = true;
    masking->opacity = 12;

    const std::string path = scratch.path() + "/channels.rif";
    ASSERT_EQ(shell->handleRemote({"save", path}), "");
    ASSERT_EQ(shell->handle({"open", path}), "");
    Picture::canvas* opened = Picture::canvas::GetCanvasMainBuffer();
    // Opening makes a second document the main one. The first stays loaded, and its channels serve
    // as the expected values.
    ASSERT_NE(opened, doc);
    const std::vector<user_mask*> before = Channels(doc), after = Channels(opened);
    // Checked before the loop indexes the list. Channels are paired by position, so their order
    // has to survive the file as well.
    ASSERT_EQ(after.size(), 3u);
    for (size_t k = 0; k < before.size(); ++k) {
        SCOPED_TRACE(before[k]->name.GetUTF8());
        EXPECT_STREQ(after[k]->name.GetUTF8(), before[k]->name.GetUTF8());
        EXPECT_EQ(after[k]->visible, before[k]->visible);
        EXPECT_EQ(after[k]->represents, before[k]->represents);
        EXPECT_EQ(after[k]->color, before[k]->color);
        EXPECT_EQ(after[k]->opacity, before[k]->opacity);
        EXPECT_TRUE(Read(after[k], doc->height, doc->width) == Read(before[k], doc->height, doc->width));
    }
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

TEST_F(ProgramChannels, ADocumentTurnedHalfwayTurnsItsChannels) {
    Picture::canvas* doc = Picture::canvas::GetCanvasMainBuffer();
    const int H = doc->height, W = doc->width;
    user_mask* m = Channel(doc, "Turned", 4);
    const Values before = Read(m, H, W);
    Picture::picture* turned = Resample::rotate_picture(doc, std::numbers::pi, true);
    ASSERT_NE(turned, nullptr);
    // The returned picture is disposed before the channel is read again: the channel under test
    // belongs to the document and was turned in place.
    dispose_picture(turned);
    const Values after = Read(m, H, W);
    // A half turn keeps the size and sends row y, column x to row H - 1 - y, column W - 1 - x, so
    // the first cell now holds what was the last. The match is exact, with no tolerance for
    // resampling.
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            ASSERT_EQ(after[size_t(y) * W + x], before[size_t(H - 1 - y) * W + size_t(W - 1 - x)]) << y << "," << x;
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

} // namespace program_channels_test
