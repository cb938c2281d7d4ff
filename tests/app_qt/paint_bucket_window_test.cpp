// The paint bucket in the started program: chosen from the toolbox, a click
// on a 64 x 64 document of two regions fills the clicked one with the
// current colour; the property bar's tolerance decides whether a stripe of a
// near colour joins; Edit > Undo names and takes back the fill; option-click
// picks a colour; a locked layer refuses the click; the recorded click line
// played again gives the same pixels; the screen shows the document after
// every step. Over the canvas the pointer shows the bucket, the no-entry sign
// on a locked layer and the open hand with the hand tool. With a new channel
// current a click fills the clicked region of the channel's values with the
// colour's luminance, undone by Edit > Undo and replayed from its lines.
#include "window_fixture.h"

#include "app/headless_documents.h"
#include "masks/channel_list.h"
#include "document_qt/cursor_shapes.h"
#include "document_qt/qt_edit_area.h"
#include "picture/undo_names.h"
#include "picture/undo_neighbour.h"
#include "resources/alerts.h"
#include "script/recording.h"
#include "selection/fill_tool.h"
#include "selection/paint_bucket.h"
#include "tools/dropper_tool.h"
#include "support/alert_recorder.h"
#include "tools/navigation_tools.h"

#include <QCheckBox>
#include <QDockWidget>
#include <QSlider>
#include <QToolButton>

#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;
namespace Selection = Zantiq::Orvella::Selection;

namespace {

using window_test::WindowTest;
namespace Orvella = Zantiq::Orvella;

constexpr uint32_t kRed = 0xE01010u, kBlue = 0x1020C0u, kNearBlue = 0x1020C6u;

class PaintBucketWindow : public WindowTest {
protected:
    // Playing a script attaches the script's undo recorder; the next test
    // of this process starts from the program as it was.
    void SetUp() override {
        WindowTest::SetUp();
        undoServices = Registered<Picture::IUndoServices>::set(nullptr);
        Registered<Picture::IUndoServices>::set(undoServices);
    }
    void TearDown() override {
        Registered<Picture::IUndoServices>::set(undoServices);
        WindowTest::TearDown();
    }
    Picture::IUndoServices* undoServices = nullptr;
    template <class W> W* BarControl(const QString& text) {
        QDockWidget* bar = window().palette("PaintBucket");
        if (bar == nullptr) {
            ADD_FAILURE() << "no paint bucket bar";
            return nullptr;
        }
        for (W* w : bar->findChildren<W*>()) {
            if constexpr (std::is_same_v<W, QSlider>) {
                if (w->toolTip() == text) return w;
            } else {
                if (w->text() == text) return w;
            }
        }
        ADD_FAILURE() << "no control " << text.toStdString();
        return nullptr;
    }
    static void FinishWindowScript() {
        for (int turn = 0; turn < 100000 && Orvella::App::WindowScriptBusy(); ++turn)
            QCoreApplication::processEvents();
        EXPECT_FALSE(Orvella::App::WindowScriptBusy());
    }
    // Red left of column 32, blue right of it with a stripe of a blue two
    // levels away at columns 44 to 51.
    void PaintRegions(Picture::canvas* c) {
        std::vector<uint32_t> row(size_t(c->width));
        for (int y = 0; y < c->height; ++y) {
            for (int x = 0; x < c->width; ++x)
                row[size_t(x)] = 0xFF000000u | (x < 32 ? kRed : (x >= 44 && x < 52) ? kNearBlue : kBlue);
            ASSERT_EQ(c->pixel_db->pb_put(short(y), 0, short(c->width), row.data()), RIP::PixelStatus::done);
        }
        c->Invalidate();
    }
    uint32_t At(Picture::canvas* c, int x, int y) {
        unsigned int v = 0;
        EXPECT_TRUE(tile_store::get_row(c->pixel_db.get(), y, x, 1, &v));
        return v & 0x00FFFFFFu;
    }
    static QWidget* View(Picture::canvas* c) { return screen_check::AreaOf(c)->view(); }
    // Where picture point (x, y) shows in the view.
    static QPoint WindowPoint(Picture::canvas* c, int x, int y) {
        Point in{short(y), short(x)}, out{};
        screen_check::AreaOf(c)->picture_point_to_window_point(&in, &out);
        return QPoint(out.h, out.v);
    }
    // The pointer moved, no button held, over picture point (x, y) of the
    // active window's view; gives the cursor the view shows then.
    QCursor MoveOver(Picture::canvas* c, int x, int y) {
        window().activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window()));
        const QPoint p = WindowPoint(c, x, y);
        QMouseEvent move(QEvent::MouseMove, p, View(c)->mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(View(c), &move);
        return View(c)->cursor();
    }
    static QImage PictureOf(const QCursor& cursor) { return cursor.pixmap().toImage(); }
    void ClickAt(Picture::canvas* c, int x, int y, Qt::KeyboardModifiers modifiers = {}) {
        QTest::mouseClick(View(c), Qt::LeftButton, modifiers, WindowPoint(c, x, y));
    }
    std::string UndoText(Picture::canvas* c) {
        std::wstring text;
        (void)undo_menu_text(c, false, text);
        return QString::fromStdWString(text).toStdString();
    }
};

TEST_F(PaintBucketWindow, ClickToleranceUndoDropperLockAndReplay) {
    Picture::canvas* doc = Orvella::App::NewHeadlessDocument(64, 64);
    ASSERT_NE(doc, nullptr);
    ASSERT_NE(screen_check::AreaOf(doc), nullptr);
    PaintRegions(doc);
    window().runMenuItem("MenuWindow|Zoom_to_Actual_Pixels");
    screen_check::Settle();

    // Chosen from the toolbox; its bar follows the settings.
    QToolButton* button = window().toolButton(Selection::kFillToolNumber);
    ASSERT_NE(button, nullptr);
    button->click();
    ASSERT_EQ(Orvella::Tools::g_Tool().number(), Selection::kFillToolNumber);
    ASSERT_NE(dynamic_cast<Orvella::Tools::CFillTool*>(Orvella::Tools::g_Tool().GetCurrentTool()), nullptr);
    const QCursor bucket = MoveOver(doc, 20, 20);
    EXPECT_EQ(bucket.shape(), Qt::BitmapCursor);
    EXPECT_EQ(PictureOf(bucket), PictureOf(Orvella::Document::QtUi::CursorFor(Orvella::Tools::CFillTool::kFillCursor)));
    EXPECT_EQ(bucket.hotSpot(), Orvella::Document::QtUi::CursorFor(Orvella::Tools::CFillTool::kFillCursor).hotSpot());
    QSlider* tolerance = BarControl<QSlider>(QStringLiteral("Tolerance"));
    QCheckBox* antialias = BarControl<QCheckBox>(QStringLiteral("Anti-alias"));
    ASSERT_TRUE(tolerance && antialias);
    EXPECT_EQ(tolerance->value(), 32);
    EXPECT_TRUE(antialias->isChecked());
    tolerance->setValue(0);
    antialias->setChecked(false);
    EXPECT_EQ(Selection::paint_bucket().fill_tolerance, 0);
    EXPECT_EQ(Selection::paint_bucket().fill_antialias, 0);

    Menu("MenuScriptsPal|Record_Script");
    ASSERT_TRUE(script_recording().full_recording);
    const std::vector<uint32_t> start = screen_check::PixelsOf(doc);

    // A click in the red region fills it with the current colour, one undo step.
    Orvella::Tools::DropperColors::get().SetRGB(0x0000FF00u, 0);
    const int history = Orvella::App::HistoryLength(doc);
    ClickAt(doc, 10, 10);
    EXPECT_EQ(At(doc, 0, 0), 0x00FF00u);
    EXPECT_EQ(At(doc, 31, 63), 0x00FF00u);
    EXPECT_EQ(At(doc, 32, 0), kBlue);
    EXPECT_EQ(Orvella::App::HistoryLength(doc), history + 1);
    EXPECT_EQ(UndoText(doc), "Undo Fill");
    screen_check::Settle();
    EXPECT_EQ(screen_check::ScreenMismatch(doc, *panel), "");
    const std::vector<uint32_t> filled = screen_check::PixelsOf(doc);

    // Exact matching leaves the near-blue stripe; tolerance 2 takes it in.
    Orvella::Tools::DropperColors::get().SetRGB(0x00FFFF00u, 0);
    ClickAt(doc, 60, 5);
    EXPECT_EQ(At(doc, 60, 5), 0xFFFF00u);
    EXPECT_EQ(At(doc, 48, 5), kNearBlue);
    Menu("MenuEdit|Undo");
    EXPECT_EQ(At(doc, 60, 5), kBlue);
    tolerance->setValue(2);
    ClickAt(doc, 60, 5);
    EXPECT_EQ(At(doc, 48, 5), 0xFFFF00u);
    EXPECT_EQ(At(doc, 40, 5), 0xFFFF00u);
    screen_check::Settle();
    EXPECT_EQ(screen_check::ScreenMismatch(doc, *panel), "");
    Menu("MenuEdit|Undo");
    EXPECT_EQ(screen_check::PixelsOf(doc), filled);

    // A drag from the click limits the search to the rectangle mirrored
    // about it, outlined while the button is held.
    Orvella::Tools::DropperColors::get().SetRGB(0x00FF00FFu, 0);
    window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    View(doc)->setFocus();
    DragOn(View(doc), WindowPoint(doc, 50, 30), WindowPoint(doc, 60, 40));
    EXPECT_EQ(At(doc, 40, 20), 0xFF00FFu);
    EXPECT_EQ(At(doc, 59, 39), 0xFF00FFu);
    EXPECT_EQ(At(doc, 45, 45), kNearBlue);
    EXPECT_EQ(At(doc, 60, 30), kBlue);
    EXPECT_EQ(At(doc, 50, 19), kNearBlue);
    screen_check::Settle();
    EXPECT_EQ(screen_check::ScreenMismatch(doc, *panel), "");
    Menu("MenuEdit|Undo");
    EXPECT_EQ(screen_check::PixelsOf(doc), filled);

    // Option-click picks the colour under the pointer and fills nothing.
    ClickAt(doc, 40, 40, Qt::AltModifier);
    EXPECT_EQ(Orvella::Tools::DropperColors::get().ActiveColorValue() & 0x00FFFFFFu, kBlue);
    EXPECT_EQ(screen_check::PixelsOf(doc), filled);

    Menu("MenuScriptsPal|Record_Script");
    ASSERT_FALSE(script_recording().full_recording);
    const std::string text = ExportRecording("bucket.txt");
    EXPECT_NE(text.find("paint_bucket_options_5 layer 0 with 0 tolerance 0 feather 0 antialias 0\n"
                        "paint_bucket_limit_rect top 0 left 0 bottom 64 right 64\n"
                        "paint_bucket_click_3 x 10 y 10\n"),
              std::string::npos)
        << text;

    // The recorded first click, played on the document as it started, gives
    // the same pixels.
    Menu("MenuEdit|Undo");
    ASSERT_EQ(screen_check::PixelsOf(doc), start);
    Orvella::Tools::DropperColors::get().SetRGB(0x0000FF00u, 0);
    EXPECT_EQ(shell->handle({"play", scratch.write("bucket_click.txt",
                                                   "is_orvella_3\nscript_version_number version 15\n"
                                                   "paint_bucket_options_5 layer 0 with 0 tolerance 0 feather 0 "
                                                   "antialias 0\n"
                                                   "paint_bucket_limit_rect top 0 left 0 bottom 64 right 64\n"
                                                   "paint_bucket_click_3 x 10 y 10\n")}),
              "");
    FinishWindowScript();
    EXPECT_EQ(screen_check::PixelsOf(doc), filled);
    screen_check::Settle();
    EXPECT_EQ(screen_check::ScreenMismatch(doc, *panel), "");

    // A locked layer refuses the click with its alert.
    Menu("MenuLayers|New_Layer");
    ASSERT_NE(doc->selected_cruiser, nullptr);
    doc->selected_cruiser->flags |= Picture::kCruiserLocked;
    EXPECT_EQ(MoveOver(doc, 30, 30).shape(), Qt::ForbiddenCursor);
    orvella_test::RecordingAlertPresenter alerts;
    Orvella::Resources::IAlertPresenter* before = Orvella::Resources::AlertPresenterSlot::set(&alerts);
    const int lockedHistory = Orvella::App::HistoryLength(doc);
    ClickAt(doc, 10, 10);
    Orvella::Resources::AlertPresenterSlot::set(before);
    EXPECT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(Orvella::App::HistoryLength(doc), lockedHistory);
    doc->selected_cruiser->flags &= ~Picture::kCruiserLocked;
    screen_check::Settle();
    EXPECT_EQ(screen_check::ScreenMismatch(doc, *panel), "");

    // The hand tool shows the open hand; out of the view the cursor goes.
    QToolButton* hand = window().toolButton(Orvella::Tools::kHandToolNumber);
    ASSERT_NE(hand, nullptr);
    hand->click();
    ASSERT_EQ(Orvella::Tools::g_Tool().number(), Orvella::Tools::kHandToolNumber);
    EXPECT_EQ(MoveOver(doc, 30, 30).shape(), Qt::OpenHandCursor);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(View(doc), &leave);
    EXPECT_FALSE(View(doc)->testAttribute(Qt::WA_SetCursor));
}

TEST_F(PaintBucketWindow, AClickWithANewChannelCurrentFillsTheChannelsRegion) {
    Picture::canvas* doc = Orvella::App::NewHeadlessDocument(64, 64);
    ASSERT_NE(doc, nullptr);
    PaintRegions(doc);
    window().runMenuItem("MenuWindow|Zoom_to_Actual_Pixels");
    screen_check::Settle();
    Menu("MenuMasksPal|New");
    ASSERT_NE(doc->current_mask, nullptr);
    ASSERT_EQ(doc->current_mask->type, mask_channel);
    user_mask* channel = doc->current_mask->mask;
    // The new channel holds 0; its right half is given 200.
    std::vector<uint32_t> half(32, 200u << 24);
    for (int y = 0; y < 64; ++y) ASSERT_TRUE(put_mask_span(channel, short(y), 32, 32, half.data(), 3));
    auto values = [&] {
        std::vector<uint8_t> all(64 * 64);
        for (int y = 0; y < 64; ++y)
            EXPECT_TRUE(get_mask_span_packed(channel, short(y), 0, 64, all.data() + size_t(y) * 64));
        return all;
    };
    const std::vector<uint8_t> before = values();
    const std::vector<uint32_t> image = screen_check::PixelsOf(doc);

    window().toolButton(Selection::kFillToolNumber)->click();
    ASSERT_EQ(Orvella::Tools::g_Tool().number(), Selection::kFillToolNumber);
    Orvella::Tools::DropperColors::get().SetRGB(0x0000FF00u, 0); // luminance 150
    Menu("MenuScriptsPal|Record_Script");
    const int history = Orvella::App::HistoryLength(doc);
    ClickAt(doc, 10, 10);
    Menu("MenuScriptsPal|Record_Script");
    const std::vector<uint8_t> filled = values();
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(filled[size_t(y * 64 + x)], x < 32 ? 150 : 200) << x << "," << y;
    EXPECT_EQ(screen_check::PixelsOf(doc), image); // the image is not painted
    EXPECT_EQ(Orvella::App::HistoryLength(doc), history + 1);
    EXPECT_EQ(UndoText(doc), "Undo Fill");

    Menu("MenuEdit|Undo");
    EXPECT_EQ(values(), before);
    const std::string text = ExportRecording("channel_bucket.txt");
    ASSERT_NE(text.find("paint_bucket_click_3 x 10 y 10\n"), std::string::npos) << text;
    EXPECT_EQ(shell->handle({"play", scratch.write("channel_bucket_again.txt", text)}), "");
    FinishWindowScript();
    EXPECT_EQ(values(), filled);
    EXPECT_EQ(screen_check::PixelsOf(doc), image);
}

} // namespace
