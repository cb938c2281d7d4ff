// Undo and redo of a real document run through the command table: enabled
// only when there is something to undo or redo, by key and by number.
#include "commands/command_table.h"

#include "picture/undo_fixture.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace {

using UndoCommands = UndoTest;

TEST_F(UndoCommands, UndoAndRedoAFill) {
    Picture::canvas* c = Document(200, 300);
    const auto blank = Rows(c);
    EXPECT_FALSE(is_command_enabled("MenuEdit|Undo", ""));

    Rect r = {20, 40, 150, 260};
    ASSERT_TRUE(save_for_undo(c, &r, 12));
    ASSERT_TRUE(Picture::fill_picture_rect(c, &r, 0x00336699u, true, false));
    Picture::done_with_undo();
    const auto filled = Rows(c);
    ASSERT_NE(filled, blank);

    EXPECT_TRUE(is_command_enabled("MenuEdit|Undo", ""));
    EXPECT_FALSE(is_command_enabled("MenuEdit|Redo", ""));
    EXPECT_TRUE(execute_command(std::string("MenuEdit|Undo"), CMDParams()));
    EXPECT_EQ(Picture::last_undo_result(), 0);
    EXPECT_EQ(Rows(c), blank);

    EXPECT_TRUE(is_command_enabled("MenuEdit|Redo", ""));
    EXPECT_TRUE(execute_command(262u, CMDParams()));
    EXPECT_EQ(Picture::last_undo_result(), 0);
    EXPECT_EQ(Rows(c), filled);

    // The undo machinery asks the tool itself; a refusal leaves the picture.
    services.accept = false;
    EXPECT_TRUE(execute_command(std::string("MenuEdit|Undo"), CMDParams()));
    EXPECT_EQ(Picture::last_undo_result(), 2);
    EXPECT_EQ(Rows(c), filled);
}

} // namespace
