// Effects > Fill in the program on screen: the item opens the Fill window
// beside the document on the current colour, previewed at once; OK fills the
// document (or the selected rectangle) in one undo step, and the canvas on
// screen shows what the document holds after the fill and its undo; Cancel
// puts the document back exactly; the list shows each source, and without a
// clone source its entry cannot be chosen and the played line fills nothing.
#include "window_fixture.h"
#include "fill_window_answers.h"

#include "brush/engine/engine_context.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "selection/paint_bucket.h"
#include "tools/dropper_tool.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QStandardItemModel>

#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace fill_window_test {
namespace {

using window_test::WindowTest;

class FillWindow : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        if (HasFatalFailure()) return;
        NewDocumentInView(64, 48);
    }
    uint32_t Pixel(int x, int y) {
        unsigned int pixel = 0;
        EXPECT_TRUE(tile_store::get_row(document->pixel_db.get(), y, x, 1, &pixel));
        return pixel & 0xFFFFFFu;
    }
    std::string Play(const std::string& lines) {
        const std::string path = scratch.write("lines.txt", "is_orvella_3\nscript_version_number version 15\n" + lines);
        return shell->handle({"play", path});
    }
    int Steps() { return countqueue(&document->undo_queue); }
    QDialog* Open() {
        Zantiq::Orvella::UI::SetAttendance(Zantiq::Orvella::UI::Attendance::Attended);
        Menu("MenuEffects|Fill");
        screen_check::Settle();
        fill_window::Turn();
        QDialog* dialog = fill_window::Shown(window());
        EXPECT_NE(dialog, nullptr) << "the Fill window beside the document";
        return dialog;
    }
    std::vector<uint32_t> Pixels() {
        std::vector<uint32_t> out(size_t(64) * 48);
        for (int y = 0; y < 48; ++y)
            EXPECT_TRUE(tile_store::get_row(document->pixel_db.get(), y, 0, 64, out.data() + size_t(y) * 64));
        return out;
    }
};

TEST_F(FillWindow, TheScreenShowsTheFilledDocument) {
    // A red fill of a selected rectangle, then the menu's fill of it.
    ASSERT_EQ(Play("rectangle_selection top 4 left 8 bottom 12 right 20\n"
                   "edit_fill apreture_type 0 amount 1 red1 255 green1 0 blue1 0\n"),
              "");
    EXPECT_EQ(Pixel(10, 6), 0xFF0000u);
    EXPECT_EQ(Pixel(30, 30), 0xFFFFFFu);
    EXPECT_EQ(Mismatch(), "") << "the screen shows the filled rectangle";
    const int steps = Steps();
    const std::vector<uint32_t> before = Pixels();
    Zantiq::Orvella::Tools::DropperColors::get().SetRGB(0x0000FFu, 0);
    QDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_NE(Pixels(), before) << "previewed at once";
    EXPECT_EQ(Mismatch(), "") << "the screen shows the preview";
    fill_window::Close(*dialog, QStringLiteral("Cancel"));
    EXPECT_EQ(Pixels(), before) << "Cancel: the document exactly as before";
    EXPECT_EQ(Steps(), steps);
    dialog = Open();
    ASSERT_NE(dialog, nullptr);
    fill_window::Close(*dialog, QStringLiteral("OK"));
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(Pixel(10, 6), 0x0000FFu) << "the current colour filled the rectangle";
    EXPECT_EQ(Pixel(30, 30), 0xFFFFFFu) << "only the selection";
    EXPECT_EQ(Mismatch(), "") << "the screen shows the menu's fill";
    Menu("MenuEdit|Undo");
    EXPECT_EQ(Pixel(10, 6), 0xFF0000u);
    EXPECT_EQ(Mismatch(), "") << "the screen shows the undone fill";
}

// The list shows the four sources; without a clone source its entry cannot
// be chosen, and the played line filling from it fills nothing.
TEST_F(FillWindow, TheListShowsTheSourcesAndAMissingCloneSourceIsSaid) {
    Picture::clone_source = nullptr;
    const int steps = Steps();
    QDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    const QList<QComboBox*> lists = dialog->findChildren<QComboBox*>();
    ASSERT_EQ(lists.size(), 1);
    ASSERT_EQ(lists[0]->count(), 4);
    EXPECT_EQ(lists[0]->currentIndex(), 0) << "the colour first";
    EXPECT_EQ(lists[0]->itemText(3), QStringLiteral("Weave"));
    auto* model = qobject_cast<QStandardItemModel*>(lists[0]->model());
    ASSERT_NE(model, nullptr);
    EXPECT_FALSE(model->item(2)->isEnabled()) << "no clone source to fill from";
    fill_window::Close(*dialog, QStringLiteral("Cancel"));
    EXPECT_EQ(Steps(), steps);

    // Nobody to answer the alert.
    Zantiq::Orvella::UI::SetAttendance(Zantiq::Orvella::UI::Attendance::Automatic);
    (void)Play("edit_fill apreture_type 2 amount 1 red1 0 green1 0 blue1 0\n");
    EXPECT_EQ(Steps(), steps) << "the line from the missing clone source fills nothing";
    EXPECT_EQ(Pixel(30, 30), 0xFFFFFFu);

    // The weave chosen in the window fills with it.
    dialog = Open();
    ASSERT_NE(dialog, nullptr);
    fill_window::Choose(*dialog, 3);
    fill_window::Close(*dialog, QStringLiteral("OK"));
    EXPECT_EQ(Zantiq::Orvella::Selection::get_fill_with_value(), Zantiq::Orvella::Selection::kFillWithWeave);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_NE(Pixel(30, 30), 0xFFFFFFu);
    EXPECT_EQ(Mismatch(), "");
}

} // namespace
} // namespace fill_window_test
