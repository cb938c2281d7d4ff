// Select > Colour Select and Channels > New From Colour Range in the started
// program with its window: the dialog opens beside the document with its live
// preview and stays open while the program goes on; a click on the document
// picks the colour under it (the document itself unchanged), a person moves a
// slider (the preview follows) and confirms; the selection or the new channel
// holds the colour range, undo takes it back, Cancel leaves no channel and
// hands the document's presses back to the tool, the steps are recorded, and
// a script line played in the window makes the same channel. The screen shows
// the document after every step.
#include "color/color_controls.h"
#include "color/current_color.h"
#include "window_fixture.h"

#include "app/file_commands.h"
#include "app/headless_documents.h"
#include "document/edit_area.h"
#include "document/pointer_entry.h"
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

namespace RIP = Zantiq::Orvella::RIP;

namespace Selection = Zantiq::Orvella::Selection;

namespace {

using window_test::WindowTest;

class ColourSelectWindow : public WindowTest {
protected:
    // The document's left half red, its right half blue; nothing selected.
    void PaintHalves() {
        std::vector<uint32_t> row(static_cast<size_t>(document->width));
        for (int y = 0; y < document->height; ++y) {
            ASSERT_EQ(document->pixel_db->pb_get(short(y), 0, short(document->width), row.data()), RIP::PixelStatus::done);
            for (int x = 0; x < document->width; ++x)
                row[size_t(x)] = (row[size_t(x)] & 0xFF000000u) | (x < document->width / 2 ? 0x00FF0000u : 0x000000FFu);
            ASSERT_EQ(document->pixel_db->pb_put(short(y), 0, short(document->width), row.data()), RIP::PixelStatus::done);
        }
        document->Invalidate();
        panel->rebuild();
    }
    std::vector<uint8_t> SelectionBytes() {
        std::vector<uint8_t> all;
        EXPECT_TRUE(Selection::get_mask_area(document, Selection::whole_canvas(document), all));
        return all;
    }
    std::pair<int, int> SelectedHalves() {
        const std::vector<uint8_t> s = SelectionBytes();
        const size_t row = size_t(document->height / 2) * size_t(document->width);
        return {s[row + 1], s[row + size_t(document->width) - 2]};
    }
    int Channels() {
        int n = 0;
        for (Utility::queue* q = document->user_masks.next; q != &document->user_masks; q = q->next)
            ++n;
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
    static uint32_t Current() { return Zantiq::Orvella::Tools::DropperColors::get().ActiveColorValue() & 0xFFFFFFu; }
    static bool WindowOpen() { return Zantiq::Orvella::Document::SemiModalPointer::isRegistered(); }
    // Runs the menu item; its window shows and stays open, the item returns.
    QDialog* Open(const std::string& item) {
        Zantiq::Orvella::UI::SetAttendance(Zantiq::Orvella::UI::Attendance::Attended);
        Menu(item);
        EXPECT_TRUE(WindowOpen()) << item;
        for (QDialog* dialog : window().findChildren<QDialog*>())
            if (dialog->isVisible() && dialog->objectName() == QStringLiteral("Colour Select Dialog")) return dialog;
        ADD_FAILURE() << "no window after " << item;
        return nullptr;
    }
    // Lets the closed window apply or take back its work.
    static void Closed() {
        for (int turn = 0; turn < 10000 && WindowOpen(); ++turn) QCoreApplication::processEvents();
        EXPECT_FALSE(WindowOpen());
    }
    // A press and release on the document at a picture point.
    void ClickAt(int h, int v) {
        Point in{int16_t(v), int16_t(h)}, out{};
        screen_check::AreaOf(document)->picture_point_to_window_point(&in, &out);
        DragOn(view, QPoint(out.h, out.v), QPoint(out.h, out.v), {}, 1);
    }
    uint32_t PixelAt(int h, int v) {
        uint32_t pixel = 0;
        EXPECT_EQ(document->pixel_db->pb_get(short(v), short(h), 1, &pixel), RIP::PixelStatus::done);
        return pixel & 0xFFFFFFu;
    }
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
    QDialog* dialog = Open("MenuSelect|Color_Select");
    ASSERT_NE(dialog, nullptr);
    NarrowAndConfirm(*dialog, false);
    Closed();
    EXPECT_EQ(SelectedHalves(), std::make_pair(255, 0));
    EXPECT_TRUE(Selection::is_selection(document));
    EXPECT_GT(Zantiq::Orvella::App::HistoryLength(document), history);
    screen_check::Settle();
    EXPECT_EQ(Mismatch(), "");
    Menu("MenuEdit|Undo");
    EXPECT_FALSE(Selection::is_selection(document)) << "undo takes the selection back";
    screen_check::Settle();
    EXPECT_EQ(Mismatch(), "");

    // While the window is open a click on the document picks the colour under
    // it (green current at first): it becomes the dialog's and the current
    // colour and the preview follows; the press changes nothing in the
    // document. Confirmed with red picked: the other half is selected.
    Picked(0x0000FF00u);
    dialog = Open("MenuSelect|Color_Select");
    ASSERT_NE(dialog, nullptr);
    const int opened = Zantiq::Orvella::App::HistoryLength(document);
    const struct {
        int h;
        uint32_t picked;
    } clicks[] = {{document->width * 3 / 4, 0x0000FFu}, {document->width / 4, 0xFF0000u}};
    for (const auto& click : clicks) {
        const QImage before = Preview(*dialog);
        ClickAt(click.h, document->height / 2);
        EXPECT_EQ(Current(), click.picked) << click.h;
        EXPECT_NE(Preview(*dialog), before) << "the preview follows the pick at " << click.h;
        EXPECT_EQ(PixelAt(click.h, document->height / 2), click.picked) << "the press paints nothing";
    }
    EXPECT_EQ(Zantiq::Orvella::App::HistoryLength(document), opened) << "picking leaves the document alone";
    // The colour panel's sliders move the current colour: the open window
    // takes it too (red to magenta), and a click picks red again.
    {
        const QImage before = Preview(*dialog);
        Zantiq::Orvella::Color::CurrentColor& colours = Zantiq::Orvella::Color::CurrentColor::instance();
        colours.set_color_rgb(0xFF0000u, true);
        set_red_fixed(255 << 16);
        set_green_fixed(0);
        set_blue_fixed(255 << 16);
        rgb_respond();
        EXPECT_EQ(Current(), 0xFF00FFu);
        EXPECT_NE(Preview(*dialog), before) << "the preview follows the sliders";
        ClickAt(document->width / 4, document->height / 2);
        EXPECT_EQ(Current(), 0xFF0000u);
    }
    EXPECT_TRUE(dialog->isVisible());
    NarrowAndConfirm(*dialog, false);
    Closed();
    EXPECT_EQ(SelectedHalves(), std::make_pair(0, 255));
    EXPECT_EQ(Current(), 0xFF0000u);
    screen_check::Settle();
    EXPECT_EQ(Mismatch(), "");

    // Opened again and cancelled: the colour stays, nothing is applied, and
    // the document's presses reach the tool again.
    dialog = Open("MenuSelect|Color_Select");
    ASSERT_NE(dialog, nullptr);
    const int reopened = Zantiq::Orvella::App::HistoryLength(document);
    dialog->reject();
    Closed();
    EXPECT_EQ(Current(), 0xFF0000u);
    EXPECT_EQ(Zantiq::Orvella::App::HistoryLength(document), reopened) << "Cancel applies nothing";
    EXPECT_FALSE(Selection::is_selection(document));
    screen_check::Settle();
    EXPECT_EQ(Mismatch(), "");
    ClickAt(document->width * 3 / 4, document->height / 2);
    EXPECT_GT(Zantiq::Orvella::App::HistoryLength(document), reopened) << "the tool has the press again";
    Menu("MenuEdit|Undo");
    EXPECT_EQ(PixelAt(document->width * 3 / 4, document->height / 2), 0x0000FFu);

    // New From Colour Range, cancelled: no channel is left behind.
    const int channels = Channels();
    dialog = Open("MenuMasksPal|New_From_Color_Range");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(Channels(), channels + 1) << "the channel exists while the dialog is open";
    dialog->reject();
    Closed();
    EXPECT_EQ(Channels(), channels);

    // Confirmed with red picked and Invert on: the channel holds 0 where the
    // picture is not red.
    Picked(0x00FF0000u);
    dialog = Open("MenuMasksPal|New_From_Color_Range");
    ASSERT_NE(dialog, nullptr);
    NarrowAndConfirm(*dialog, true);
    Closed();
    ASSERT_EQ(Channels(), channels + 1);
    user_mask* made = LastChannel();
    ASSERT_NE(made, nullptr);
    uint8_t left = 0, right = 0;
    const short mid = short(document->height / 2);
    ASSERT_EQ(made->database->pb_get_mask_packed(mid, 1, 1, &left, false), RIP::PixelStatus::done);
    ASSERT_EQ(made->database->pb_get_mask_packed(mid, short(document->width - 2), 1, &right, false), RIP::PixelStatus::done);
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
    ASSERT_EQ(LastChannel()->database->pb_get_mask_packed(mid, 1, 1, &left, false), RIP::PixelStatus::done);
    ASSERT_EQ(LastChannel()->database->pb_get_mask_packed(mid, short(document->width - 2), 1, &right, false),
              RIP::PixelStatus::done);
    EXPECT_EQ(left, 255);
    EXPECT_EQ(right, 0);
    screen_check::Settle();
    EXPECT_EQ(Mismatch(), "");
}

} // namespace
