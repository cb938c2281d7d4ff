// The brush size keys in the started program: a stroke begun at once after
// the size keys (before the held-key pause has passed) paints at the new size
// from its first dab.
#include "picture/tile_store.h"
#include "platform/timer/run_loop.h"

#include "window_fixture.h"

#include <chrono>

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace {

class BrushSizeWindow : public window_test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        if (HasFatalFailure()) return;
        NewDocumentInView(200, 200);
    }
    // A click that lays one dab at the middle of the document, and how many
    // pixels of its middle row it painted; undone again.
    int DabWidth() {
        QTest::mouseClick(view, Qt::LeftButton, {}, At(100, 100));
        screen_check::Settle();
        std::vector<unsigned int> row(200);
        EXPECT_TRUE(tile_store::get_row(document->pixel_db.get(), 100, 0, 200, row.data()));
        int painted = 0;
        for (unsigned int word : row) painted += (word & 0xFFFFFFu) != 0xFFFFFFu ? 1 : 0;
        Menu("MenuEdit|Undo");
        return painted;
    }
    void Keys(int times) {
        for (int i = 0; i < times; ++i) QTest::keyClick(view, Qt::Key_BracketRight);
    }
};

TEST_F(BrushSizeWindow, TheFirstDabAfterTheSizeKeysHasTheNewSize) {
    using namespace std::chrono_literals;
    const int before = DabWidth();
    ASSERT_GT(before, 0);
    // The sizes as the brush settles on them once the keys rest.
    Keys(8);
    Zantiq::Orvella::Platform::RunLoop::current().advanceBy(1s);
    const int settled = DabWidth();
    ASSERT_GT(settled, before + 4) << "eight steps up make a larger dab";
    Keys(8);
    Zantiq::Orvella::Platform::RunLoop::current().advanceBy(1s);
    const int larger = DabWidth();
    ASSERT_GT(larger, settled + 4);
    // Back down eight steps, and the stroke begun at once.
    for (int i = 0; i < 8; ++i) QTest::keyClick(view, Qt::Key_BracketLeft);
    EXPECT_EQ(DabWidth(), settled) << "the first dab takes the size the keys gave";
    Zantiq::Orvella::Platform::RunLoop::current().advanceBy(1s);
    EXPECT_EQ(DabWidth(), settled);
}

} // namespace
