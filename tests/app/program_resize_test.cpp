// Resize Image in the started program without a window: the played script
// line halves the document in one undo step that Undo takes back, and the
// Canvas > Resize and Canvas > Resample commands run but change nothing when
// no dialog can be shown.
#include "app/shell.h"
#include "picture/canvas.h"
#include "program_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace program_resize_test {

class ProgramResize : public app_test::DocumentProgramTest {
protected:
    int Steps() { return countqueue(&doc->undo_queue); }
};

TEST_F(ProgramResize, ThePlayedLineResamplesAndTheDialogsNeedAWindow) {
    const int width = doc->width, height = doc->height;
    const float resolution = doc->resolution;
    const int steps = Steps();
    for (const char* command : {"MenuCanvas|Resize", "MenuCanvas|Resample"}) {
        ASSERT_EQ(shell->handle({"command", command}), "") << command;
        EXPECT_EQ(doc->width, width) << command;
        EXPECT_FLOAT_EQ(doc->resolution, resolution) << command;
        EXPECT_EQ(Steps(), steps) << command;
    }
    ASSERT_EQ(Play("half.txt", "resize_image scale 0.5\n"), "");
    EXPECT_EQ(doc->width, int(width * 0.5 + 0.5));
    EXPECT_EQ(doc->height, int(height * 0.5 + 0.5));
    EXPECT_EQ(Steps(), steps + 1);
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(doc->width, width);
    EXPECT_EQ(doc->height, height);
}

} // namespace program_resize_test
