// Select > Colour Select and Channels > New From Colour Range in the started
// program with its window: the dialog opens over the document with its live
// preview, a person moves a slider (the preview follows) and confirms; the
// selection or the new channel holds the colour range, undo takes it back,
// Cancel leaves no channel, the steps are recorded, and a script line played
// in the window makes the same channel. The screen shows the document after
// every step.
#include "window_fixture.h"

#include "app/file_commands.h"
#include "app/headless_documents.h"
#include "masks/channel_list.h"
#include "script/recording.h"
#include "script/script_commands.h"
#include "selection/selection_state.h"
#include "support/test_support.h"
#include "tools/dropper_tool.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QSlider>

#include <string>
#include <vector>

namespace {

using window_test::WindowTest;

class ColourSelectWindow : public WindowTest {
protected:
    // The document's left half red, its right half blue; nothing selected.
    void PaintHalves() {
        std::vector<uint32_t> row(static_cast<size_t>(document->width));
        for (int y = 0; y < document->height; ++y) {
            ASSERT_EQ(document->pixel_db->pb_get(short(y), 0, short(document->width), row.data()), PixelStatus::done);
            for (int x = 0; x < document->width; ++x)
                row[size_t(x)] = (row[size_t(x)] & 0xFF000000u) | (x < document->width / 2 ? 0x00FF0000u : 0x000000FFu);
            ASSERT_EQ(document->pixel_db->pb_put(short(y), 0, short(document->width), row.data()), PixelStatus::done);
        }
        document->Invalidate();
        panel->rebuild();
    }
    std::vector<uint8_t> SelectionBytes() {
        std::vector<uint8_t> all;
        EXPECT_TRUE(selection::get_mask_area(document, selection::whole_canvas(document), all));
        return all;
    }
    std::pair<int, int> SelectedHalves() {
        const std::vector<uint8_t> s = SelectionBytes();
        const size_t row = size_t(document->height / 2) * size_t(document->width);
        return {s[row + 1], s[row + size_t(document->width) - 2]};
    }
    int Channels() {
        int n = 0;
        for (queue* q = document->user_masks.next; q != &document->user_masks; q = q->next) ++n;
        return n;
    }
    user_mask* LastChannel() {
        return emptyqueue(&document->user_masks) ? nullptr : user_mask::FromLink(document->user_masks.prev);
    }
    static QImage Preview(QDialog& dialog) {
        for (QLabel* label : dialog.findChildren<QLabel*>())
            if (!label->pixmap().isNull()) return label->pixmap().toImage();
        return QImage();
    }
    // Checks that the preview follows Invert (the selected half shows in the
    // mask colour, the other in its own), narrows the hue feather to 0.10
    // with its slider (the second), sets Invert as asked and confirms.
    void NarrowAndConfirm(QDialog& dialog, bool inverted) {
        const QImage before = Preview(dialog);
        ASSERT_FALSE(before.isNull()) << "the preview shows";
        auto* invert = dialog.findChild<QCheckBox*>();
        ASSERT_NE(invert, nullptr);
        invert->click();
        EXPECT_NE(before, Preview(dialog)) << "the preview follows Invert";
        invert->click();
        EXPECT_EQ(before, Preview(dialog));
        const QList<QSlider*> sliders = dialog.findChildren<QSlider*>();
        ASSERT_EQ(sliders.size(), 6);
        EXPECT_EQ(sliders[1]->value(), 20) << "hue feather 0.20";
        sliders[1]->setValue(10);
        if (inverted) invert->click();
        dialog.accept();
    }
    void Picked(uint32_t rgb) { Zantiq::Orvella::Tools::DropperColors::get().SetRGB(rgb, 0); }
    static void FinishWindowScript() {
        for (int turn = 0; turn < 100000 && Zantiq::Orvella::App::WindowScriptBusy(); ++turn)
            QCoreApplication::processEvents();
        EXPECT_FALSE(Zantiq::Orvella::App::WindowScriptBusy());
    }
};

TEST_F(ColourSelectWindow, ColourSelectAndNewFromColourRangeFromTheMenus) {
    PaintHalves();
    screen_check::Settle();
    Menu("MenuScriptsPal|Record_Script");
    ASSERT_TRUE(script_recording().full_recording);

    // Colour Select with the current colour blue: the right half is selected.
    Picked(0x000000FFu);
    const int history = Zantiq::Orvella::App::HistoryLength(document);
    WhenDialogShows([this](QDialog& dialog) { NarrowAndConfirm(dialog, false); });
    Menu("MenuSelect|Color_Select");
    ASSERT_EQ(dialogsShown, 1);
    EXPECT_EQ(SelectedHalves(), std::make_pair(255, 0));
    EXPECT_TRUE(selection::is_selection(document));
    EXPECT_GT(Zantiq::Orvella::App::HistoryLength(document), history);
    screen_check::Settle();
    EXPECT_EQ(Mismatch(), "");
    Menu("MenuEdit|Undo");
    EXPECT_FALSE(selection::is_selection(document)) << "undo takes the selection back";
    screen_check::Settle();
    EXPECT_EQ(Mismatch(), "");

    // New From Colour Range, cancelled: no channel is left behind.
    const int channels = Channels();
    WhenDialogShows([this, channels](QDialog& dialog) {
        EXPECT_EQ(Channels(), channels + 1) << "the channel exists while the dialog is open";
        dialog.reject();
    });
    Menu("MenuMasksPal|New_From_Color_Range");
    ASSERT_EQ(dialogsShown, 2);
    EXPECT_EQ(Channels(), channels);

    // Confirmed with red picked and Invert on: the channel holds 0 where the
    // picture is not red.
    Picked(0x00FF0000u);
    WhenDialogShows([this](QDialog& dialog) { NarrowAndConfirm(dialog, true); });
    Menu("MenuMasksPal|New_From_Color_Range");
    ASSERT_EQ(dialogsShown, 3);
    ASSERT_EQ(Channels(), channels + 1);
    user_mask* made = LastChannel();
    ASSERT_NE(made, nullptr);
    uint8_t left = 0, right = 0;
    const short mid = short(document->height / 2);
    ASSERT_EQ(made->database->pb_get_mask_packed(mid, 1, 1, &left, false), PixelStatus::done);
    ASSERT_EQ(made->database->pb_get_mask_packed(mid, short(document->width - 2), 1, &right, false), PixelStatus::done);
    EXPECT_EQ(left, 255);
    EXPECT_EQ(right, 0);
    screen_check::Settle();
    EXPECT_EQ(Mismatch(), "");

    // Nobody answers the dialogs from here on (the recording's name).
    Zantiq::Orvella::UI::SetAttendance(Zantiq::Orvella::UI::Attendance::Automatic);
    Menu("MenuScriptsPal|Record_Script");
    ASSERT_FALSE(script_recording().full_recording);
    const std::string text = ExportRecording("colour.txt");
    for (const char* line :
         {"colour_select hueR    1.00000 hueF    0.10000 satR    1.00000 satF    1.00000 valR    1.00000 valF    "
          "1.00000 redCol 0 greenCol 0 blueCol 255 invert 0\n",
          "colour_mask hueR    1.00000 hueF    0.10000 satR    1.00000 satF    1.00000 valR    1.00000 valF    "
          "1.00000 redCol 255 greenCol 0 blueCol 0 invert 1\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;

    // A line played in the window makes the channel again; a line outside
    // the bounds is brought into them by the reader.
    const int before = Channels();
    EXPECT_EQ(shell->handle({"play", scratch.write("colour_mask.txt",
                                                   "is_orvella_3\nscript_version_number version 15\n"
                                                   "colour_mask hueR 1 hueF 0.1 satR 1 satF 1 valR 1 valF 1 redCol 0 "
                                                   "greenCol 0 blueCol 255 invert 0\n")}),
              "");
    FinishWindowScript();
    ASSERT_EQ(Channels(), before + 1);
    ASSERT_EQ(LastChannel()->database->pb_get_mask_packed(mid, 1, 1, &left, false), PixelStatus::done);
    ASSERT_EQ(LastChannel()->database->pb_get_mask_packed(mid, short(document->width - 2), 1, &right, false),
              PixelStatus::done);
    EXPECT_EQ(left, 255);
    EXPECT_EQ(right, 0);
    screen_check::Settle();
    EXPECT_EQ(Mismatch(), "");
}

} // namespace
