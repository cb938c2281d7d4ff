// Effects > Focus > Glass Distortion in the program on screen: the menu item
// refracts the document by the paper in one undo step, as the line with the
// default settings does, and the screen shows it; Undo takes it back.
#include "window_fixture.h"

#include "picture/canvas.h"
#include "picture/tile_store.h"

#include <string>
#include <vector>

namespace glass_distortion_window_test {
namespace {

using window_test::WindowTest;

class GlassDistortionWindow : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        if (HasFatalFailure()) return;
        NewDocumentInView(64, 48);
        if (HasFatalFailure()) return;
        std::vector<unsigned int> row(64);
        for (int y = 0; y < 48; ++y) {
            for (int x = 0; x < 64; ++x) row[size_t(x)] = ((x + y) / 4) % 2 ? 0x00F0D0B0u : 0x00103050u;
            ASSERT_TRUE(tile_store::put_row(document->pixel_db.get(), y, 0, 64, row.data()));
        }
    }
    std::vector<uint32_t> Pixels() {
        std::vector<uint32_t> out(size_t(64) * 48);
        for (int y = 0; y < 48; ++y)
            EXPECT_TRUE(tile_store::get_row(document->pixel_db.get(), y, 0, 64, out.data() + size_t(y) * 64));
        return out;
    }
    int Steps() { return countqueue(&document->undo_queue); }
};

TEST_F(GlassDistortionWindow, TheMenuItemRefractsAsTheLineOfItsDefaultsDoes) {
    ASSERT_TRUE(enabled("MenuFocus|Glass_Distortion"));
    const std::vector<uint32_t> before = Pixels();
    const std::string line =
        scratch.write("glass.txt", "is_orvella_3\nscript_version_number version 15\nglass_distortion scale 1 "
                                   "using 1 normalize 0 nsamples 1 inv 0 direc 0 quality 2 soften 0 map 1 behind 0\n");
    ASSERT_EQ(shell->handle({"play", line}), "");
    const std::vector<uint32_t> played = Pixels();
    ASSERT_NE(played, before);
    Menu("MenuEdit|Undo");
    ASSERT_EQ(Pixels(), before);

    const int steps = Steps();
    Menu("MenuFocus|Glass_Distortion");
    EXPECT_EQ(Pixels(), played);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(Mismatch(), "") << "the screen shows the distorted canvas";
    Menu("MenuEdit|Undo");
    EXPECT_EQ(Pixels(), before);
    EXPECT_EQ(Mismatch(), "");
}

} // namespace
} // namespace glass_distortion_window_test
