// Select > Save Selection and Load Selection in the started program with its
// window: each opens its dialog, a person answers it (a name, an item of the
// list, an operation), the selection goes into a channel and comes back, is
// recorded, undone from the Edit menu, played back from a script line, and
// the screen shows the document after every step.
#include "window_fixture.h"

#include "app/file_commands.h"
#include "app/headless_documents.h"
#include "masks/selection_transfer.h"
#include "script/recording.h"
#include "script/script_commands.h"
#include "masks/channel_list.h"
#include "selection/rect_selection.h"
#include "selection/selection_state.h"
#include "support/test_support.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>

#include <algorithm>

#include <functional>
#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace Selection = Zantiq::Orvella::Selection;

namespace {

using window_test::WindowTest;
namespace UI = Zantiq::Orvella::UI;

// Where Export Script writes the recording, as a person would choose it.
// Each test starts from a recording as the launch leaves it: a launch of its own.
class SelectionChannels : public window_test::OwnStartWindowTest {
protected:
    // Works the next modal dialog with `work` once it shows, then confirms it.
    void Answer(std::function<void(QDialog&)> work) {
        UI::SetAttendance(UI::Attendance::Attended);
        auto* timer = new QTimer(&window());
        QObject::connect(timer, &QTimer::timeout, timer, [this, timer, work] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr) return;
            ++shown;
            titles.push_back(dialog->windowTitle().toStdString());
            timer->stop();
            timer->deleteLater();
            work(*dialog);
            dialog->accept();
            // Later dialogs are nobody's again.
            UI::SetAttendance(UI::Attendance::Automatic);
        });
        timer->start(5);
    }
    static void ChooseItem(QDialog& dialog, const QString& text) {
        auto* box = dialog.findChild<QComboBox*>();
        ASSERT_NE(box, nullptr);
        const int at = box->findText(text);
        ASSERT_GE(at, 0) << text.toStdString();
        box->setCurrentIndex(at);
    }
    static void ChooseOperation(QDialog& dialog, const QString& text) {
        for (QRadioButton* button : dialog.findChildren<QRadioButton*>())
            if (button->text() == text) {
                ASSERT_TRUE(button->isEnabled()) << text.toStdString();
                button->click();
                return;
            }
        ADD_FAILURE() << "no button " << text.toStdString();
    }
    std::vector<uint8_t> SelectionBytes() {
        std::vector<uint8_t> all;
        EXPECT_TRUE(Selection::get_mask_area(document, Selection::whole_canvas(document), all));
        return all;
    }
    static std::vector<uint8_t> ChannelBytes(Picture::canvas* doc, user_mask* m) {
        std::vector<uint8_t> all(size_t(doc->width) * size_t(doc->height));
        for (int y = 0; y < doc->height; ++y)
            EXPECT_EQ(m->database->pb_get_mask_packed(short(y), 0, short(doc->width),
                                                      all.data() + size_t(y) * size_t(doc->width), false),
                      RIP::PixelStatus::done);
        return all;
    }
    static user_mask* ChannelNamed(Picture::canvas* doc, const char* name) {
        for (Utility::queue* q = doc->user_masks.next; q != &doc->user_masks; q = q->next)
            if (std::string(user_mask::FromLink(q)->name.GetUTF8()) == name) return user_mask::FromLink(q);
        return nullptr;
    }
    // A script started in the window plays a step at a time from the event
    // loop; this runs the loop until it has ended.
    static void FinishWindowScript() {
        for (int turn = 0; turn < 100000 && Zantiq::Orvella::App::WindowScriptBusy(); ++turn)
            QCoreApplication::processEvents();
        EXPECT_FALSE(Zantiq::Orvella::App::WindowScriptBusy());
    }
    std::string Play(const std::string& lines) {
        return shell->handle(
            {"play", scratch.write("transfer.txt", "is_orvella_3\nscript_version_number version 15\n" + lines)});
    }

    int shown = 0;
    std::vector<std::string> titles;
};

// Recorded with File > Scripts > Record Script: the steps, exported as text,
// hold the three lines, and the recording played on a blank document makes
// the same channel and selection.
TEST_F(SelectionChannels, SaveAndLoadSelectionFromTheMenuDialogsRecordedAndPlayedBack) {
    Menu("MenuScriptsPal|Record_Script");
    ASSERT_TRUE(script_recording().full_recording);
    const Rect window{10, 20, 60, 90};
    ASSERT_TRUE(Selection::make_rect_selection(document, window, Selection::kNew, true));
    const std::vector<uint8_t> selected = SelectionBytes();

    // Save Selection: a new channel named in the dialog, one undo step.
    const int history = Zantiq::Orvella::App::HistoryLength(document);
    Answer([](QDialog& dialog) {
        auto* name = dialog.findChild<QLineEdit*>();
        ASSERT_NE(name, nullptr);
        ASSERT_TRUE(name->isEnabled());
        name->setText(QStringLiteral("Window"));
    });
    Menu("MenuSelect|Save_Selection");
    ASSERT_EQ(shown, 1) << "the dialog showed";
    user_mask* channel = ChannelNamed(document, "Window");
    ASSERT_NE(channel, nullptr);
    const std::vector<uint8_t> values = ChannelBytes(document, channel);
    for (size_t i = 0; i < values.size(); ++i) ASSERT_EQ(values[i], 255 - selected[i]) << i;
    EXPECT_EQ(Zantiq::Orvella::App::HistoryLength(document), history + 1);
    screen_check::Settle();
    EXPECT_EQ(Mismatch(), "");

    // Load Selection: the channel, replacing an empty selection.
    Menu("MenuSelect|None");
    Answer([](QDialog& dialog) {
        ChooseItem(dialog, QStringLiteral("Window"));
        ChooseOperation(dialog, QStringLiteral("Replace Selection"));
    });
    Menu("MenuSelect|Load_Selection");
    ASSERT_EQ(shown, 2);
    EXPECT_TRUE(Selection::is_selection(document));
    EXPECT_TRUE(SelectionBytes() == selected);
    screen_check::Settle();
    EXPECT_EQ(Mismatch(), "");

    // Into the channel with subtract: the operations are enabled and the
    // name field disabled once an existing channel is chosen.
    Answer([](QDialog& dialog) {
        ChooseItem(dialog, QStringLiteral("Window"));
        auto* name = dialog.findChild<QLineEdit*>();
        ASSERT_NE(name, nullptr);
        EXPECT_FALSE(name->isEnabled());
        ChooseOperation(dialog, QStringLiteral("Subtract From Selection"));
    });
    Menu("MenuSelect|Save_Selection");
    const std::vector<uint8_t> emptied = ChannelBytes(document, channel);
    EXPECT_TRUE(std::all_of(emptied.begin(), emptied.end(), [](uint8_t v) { return v == 0; }));
    Menu("MenuEdit|Undo");
    EXPECT_TRUE(ChannelBytes(document, channel) == values) << "undo brings the channel back";
    Menu("MenuScriptsPal|Record_Script");
    ASSERT_FALSE(script_recording().full_recording);

    const std::string text = ExportRecording("transfers.txt");
    for (const char* line : {"save_selection mask_type 2 index 0 op 0 record_name_code 1 \"Window\"\n",
                             "load_selection mask_type 2 index 1 op 0\n",
                             "save_selection mask_type 2 index 1 op 2 record_name_code 0\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;

    Picture::canvas* replayed = Zantiq::Orvella::App::NewHeadlessDocument(document->width, document->height);
    ASSERT_NE(replayed, nullptr);
    Menu("MenuScriptsPal|Playback_Script");
    FinishWindowScript();
    user_mask* again = ChannelNamed(replayed, "Window");
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(ChannelBytes(replayed, again) == values);
}

// A script line played in the window intersects the selection with a channel.
TEST_F(SelectionChannels, ALoadSelectionLinePlaysInTheWindow) {
    ASSERT_TRUE(Selection::make_rect_selection(document, Rect{10, 20, 60, 90}, Selection::kNew, true));
    ASSERT_TRUE(Zantiq::Orvella::Masks::save_mask_from_selection(document, nullptr, Zantiq::Orvella::Masks::op_replace, TKvoStringUTF8("Window")));
    ASSERT_TRUE(Selection::make_rect_selection(document, Rect{40, 60, 80, 120}, Selection::kNew, true));
    EXPECT_EQ(Play("load_selection mask_type 2 index 1 op 3\n"), "");
    FinishWindowScript();
    const std::vector<uint8_t> both = SelectionBytes();
    for (int y = 0; y < document->height; ++y)
        for (int x = 0; x < document->width; ++x) {
            const bool inside = y >= 40 && y < 60 && x >= 60 && x < 90;
            ASSERT_EQ(both[size_t(y) * size_t(document->width) + size_t(x)], inside ? 0 : 255) << x << "," << y;
        }
    screen_check::Settle();
    EXPECT_EQ(Mismatch(), "");
}

// The current layer's transparency is the first item of Load Selection.
TEST_F(SelectionChannels, LoadSelectionOffersTheCurrentLayersTransparency) {
    MakeTwoLayers();
    auto* sky = dynamic_cast<Picture::picture*>(document->selected_cruiser);
    ASSERT_NE(sky, nullptr);
    Answer([](QDialog& dialog) {
        auto* box = dialog.findChild<QComboBox*>();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->itemText(0), QStringLiteral("Sky Transparency"));
        box->setCurrentIndex(0);
    });
    Menu("MenuSelect|Load_Selection");
    ASSERT_EQ(shown, 1);
    const std::vector<uint8_t> s = SelectionBytes();
    int covered = 0;
    for (int y = 0; y < document->height; ++y)
        for (int x = 0; x < document->width; ++x) {
            uint8_t expected = 255;
            const int ly = y - sky->v, lx = x - sky->h;
            if (y >= sky->bounds.top && y < sky->bounds.bottom && x >= sky->bounds.left && x < sky->bounds.right &&
                ly >= 0 && lx >= 0 && ly < sky->height && lx < sky->width) {
                uint32_t word = 0;
                ASSERT_EQ(sky->pixel_db->pb_get(short(ly), short(lx), 1, &word), RIP::PixelStatus::done);
                expected = uint8_t(word >> 24);
            }
            covered += expected < 255;
            ASSERT_EQ(s[size_t(y) * size_t(document->width) + size_t(x)], expected) << x << "," << y;
        }
    EXPECT_GT(covered, 0) << "the stroke is selected";
    screen_check::Settle();
    EXPECT_EQ(Mismatch(), "");
}

// Layers > Selection From Layer Mask: offered while the current layer has a
// layer mask, it replaces the selection with the mask at its place.
TEST_F(SelectionChannels, SelectionFromLayerMaskLoadsTheMaskAtItsPlace) {
    MakeTwoLayers();
    Picture::cruiser* sky = document->selected_cruiser;
    ASSERT_NE(sky, nullptr);
    window().refreshCommandStates();
    EXPECT_FALSE(window().action("MenuLayers|Selection_From_Layer_Mask")->isEnabled());
    auto* mask = new layer_mask;
    mask->represents = true;
    mask->layer_rect = sky->bounds;
    const Rect full{5, 8, 45, 68};
    mask->extent = full;
    OffsetRect(&mask->extent, int16_t(-sky->bounds.left), int16_t(-sky->bounds.top));
    Picture::picture_database::new_database(mask->database, dynamic_cast<Picture::picture*>(sky), short((60 + 3) / 4), 40,
                                   0xFFFFFFFFu, RIP::tile_data_pixels, false, 0.0, 0.0);
    ASSERT_TRUE(mask->database.valid());
    std::vector<uint8_t> open(10, 0);
    for (int y = 0; y < 10; ++y)
        ASSERT_EQ(mask->database->pb_put_mask_packed(short(y), 0, 10, open.data()), RIP::PixelStatus::done);
    sky->mask = mask;
    mask_list_reset();
    Menu("MenuLayers|Selection_From_Layer_Mask");
    const std::vector<uint8_t> s = SelectionBytes();
    for (int y = 0; y < document->height; ++y)
        for (int x = 0; x < document->width; ++x) {
            const bool open_part = y >= 5 && y < 15 && x >= 8 && x < 18;
            ASSERT_EQ(s[size_t(y) * size_t(document->width) + size_t(x)], open_part ? 0 : 255) << x << "," << y;
        }
    screen_check::Settle();
    EXPECT_EQ(Mismatch(), "");
    sky->mask = nullptr;
    mask_list_reset();
    dispose_user_mask(mask);
}

} // namespace
