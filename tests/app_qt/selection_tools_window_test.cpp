// The selection tools in the started program: picked from the toolbox and by
// a "new_tool" line, a rectangle dragged on the canvas becomes the selection,
// shift adds a second one, option takes an oval out of them, a lasso drawn
// with shift adds its area; each step is one undo step, the recorded lines
// play back to the same mask on a blank document, and the screen shows the
// document after every step.
#include "window_fixture.h"

#include "app/headless_documents.h"
#include "script/recording.h"
#include "document/edit_commands.h"
#include "selection/selection_state.h"
#include "selection/selections.h"
#include "tools/selection_tools.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QToolButton>

#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace Selection = Zantiq::Orvella::Selection;

namespace {

using window_test::WindowTest;
namespace Tools = Zantiq::Orvella::Tools;

class SelectionToolsWindow : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        area = screen_check::AreaOf(document);
        ViewAtActualPixelsInFocus();
        middle = QPoint(view->width() / 2, view->height() / 2);
    }
    std::vector<uint8_t> SelectionBytes(Picture::canvas* c) {
        std::vector<uint8_t> all;
        EXPECT_TRUE(Selection::get_mask_area(c, Selection::whole_canvas(c), all));
        return all;
    }
    // The picture point under a point of the view.
    Point PictureAt(QPoint at) const {
        Point in{int16_t(at.y()), int16_t(at.x())}, out{};
        area->window_point_to_picture_point(&in, &out);
        return out;
    }
    bool SelectedAt(QPoint at) {
        const Point p = PictureAt(at);
        uint8_t value = 255;
        EXPECT_TRUE(Selection::get_mask_row(document, p.v, p.h, 1, &value));
        return value < 128;
    }
    int SelectedCount() {
        int n = 0;
        for (uint8_t v : SelectionBytes(document)) n += v < 128;
        return n;
    }
    void ChooseTool(short number) {
        QToolButton* button = window().toolButton(number);
        ASSERT_NE(button, nullptr) << number;
        button->click();
        ASSERT_EQ(Tools::g_Tool().number(), number);
    }
    static void FinishWindowScript() {
        for (int turn = 0; turn < 100000 && Zantiq::Orvella::App::WindowScriptBusy(); ++turn)
            QCoreApplication::processEvents();
        EXPECT_FALSE(Zantiq::Orvella::App::WindowScriptBusy());
    }
    void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = {}) {
        DragOn(view, middle + from, middle + to, modifiers);
    }
    // A freehand path through the points, pressed at the first and released at the last.
    void Lasso(const std::vector<QPoint>& points, Qt::KeyboardModifiers modifiers) {
        QTest::mousePress(view, Qt::LeftButton, modifiers, middle + points.front());
        for (size_t k = 1; k < points.size(); ++k)
            for (int step = 1; step <= 8; ++step) {
                const QPoint p = middle + points[k - 1] + (points[k] - points[k - 1]) * step / 8;
                QMouseEvent move(QEvent::MouseMove, p, view->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, modifiers);
                QApplication::sendEvent(view, &move);
            }
        QTest::mouseRelease(view, Qt::LeftButton, modifiers, middle + points.back());
    }
    void ExpectScreenIsDocument() {
        screen_check::Settle();
        EXPECT_EQ(Mismatch(), "");
    }

    Zantiq::Orvella::Document::EditArea* area = nullptr;
    QPoint middle;
};

TEST_F(SelectionToolsWindow, RectangleOvalAndLassoMakeTheSelectionWithUndoAndReplay) {
    // The script line chooses the tool by number.
    const std::string answer = shell->handle(
        {"play", scratch.write("tool.txt", "is_orvella_3\nscript_version_number version 15\nnew_tool 5\n")});
    FinishWindowScript();
    EXPECT_EQ(answer, "");
    EXPECT_EQ(Tools::g_Tool().number(), Tools::kOvalSelectionToolNumber);
    EXPECT_NE(dynamic_cast<Tools::CSelOvalTool*>(Tools::g_Tool().GetCurrentTool()), nullptr);

    // The polygon tool: a click at each corner, a click on the first closes
    // the outline into a new selection.
    ChooseTool(Tools::kPolygonSelectionToolNumber);
    for (const QPoint corner : {QPoint(-80, -80), QPoint(0, -80), QPoint(-40, -20), QPoint(-79, -79)}) {
        QTest::mouseClick(view, Qt::LeftButton, {}, middle + corner, 300);
        QTest::qWait(1);
    }
    EXPECT_FALSE(static_cast<Tools::CLassoTool*>(Tools::g_Tool().GetCurrentTool())->active);
    EXPECT_TRUE(SelectedAt(middle + QPoint(-40, -70)));
    EXPECT_FALSE(SelectedAt(middle + QPoint(-75, -30))) << "inside the corners' bounds, outside the triangle";
    ExpectScreenIsDocument();
    Menu("MenuSelect|None");

    // The bar's mode pop-up: with "Add to Selection" a plain drag adds; with
    // "New Selection" it replaces.
    ChooseTool(Tools::kRectSelectionToolNumber);
    QDockWidget* bar = window().palette("SelectionTools");
    ASSERT_NE(bar, nullptr);
    const QList<QComboBox*> modes = bar->findChildren<QComboBox*>();
    ASSERT_EQ(modes.size(), 1);
    QComboBox* mode = modes[0];
    EXPECT_EQ(mode->currentText(), QStringLiteral("New Selection"));
    Drag({-60, -40}, {-21, -11});
    mode->setCurrentIndex(mode->findText(QStringLiteral("Add to Selection")));
    EXPECT_EQ(Zantiq::Orvella::Document::GetSelectionMode(), 1);
    Drag({10, 10}, {29, 29});
    EXPECT_EQ(SelectedCount(), 40 * 30 + 20 * 20);
    ExpectScreenIsDocument();
    mode->setCurrentIndex(mode->findText(QStringLiteral("New Selection")));
    EXPECT_EQ(Zantiq::Orvella::Document::GetSelectionMode(), 2);
    Drag({40, -60}, {49, -51}); // outside the selection: a press inside would move it
    EXPECT_EQ(SelectedCount(), 10 * 10);
    Menu("MenuSelect|None");

    Menu("MenuScriptsPal|Record_Script");
    ASSERT_TRUE(script_recording().full_recording);
    const int history = Zantiq::Orvella::App::HistoryLength(document);

    // A rectangle: both corner pixels inside.
    ChooseTool(Tools::kRectSelectionToolNumber);
    Drag({-60, -40}, {-21, -11});
    EXPECT_EQ(SelectedCount(), 40 * 30);
    EXPECT_TRUE(SelectedAt(middle + QPoint(-60, -40)));
    EXPECT_TRUE(SelectedAt(middle + QPoint(-21, -11)));
    EXPECT_FALSE(SelectedAt(middle + QPoint(-20, -11)));
    EXPECT_EQ(Zantiq::Orvella::App::HistoryLength(document), history + 1);
    ExpectScreenIsDocument();

    // Shift adds a second rectangle.
    Drag({10, 10}, {29, 29}, Qt::ShiftModifier);
    EXPECT_EQ(SelectedCount(), 40 * 30 + 20 * 20);
    EXPECT_TRUE(SelectedAt(middle + QPoint(-50, -30)));
    ExpectScreenIsDocument();

    // Option takes an oval out of the first rectangle.
    ChooseTool(Tools::kOvalSelectionToolNumber);
    Drag({-50, -35}, {-31, -16}, Qt::AltModifier);
    EXPECT_FALSE(SelectedAt(middle + QPoint(-40, -25))); // the oval's centre
    EXPECT_TRUE(SelectedAt(middle + QPoint(-59, -39)));  // the rectangle's corner stays
    EXPECT_TRUE(SelectedAt(middle + QPoint(20, 20)));
    const int afterOval = SelectedCount();
    EXPECT_LT(afterOval, 40 * 30 + 20 * 20 - 250);
    EXPECT_GT(afterOval, 40 * 30 + 20 * 20 - 350); // about pi * 10 * 10 pixels out
    ExpectScreenIsDocument();
    const std::vector<uint8_t> beforeLasso = SelectionBytes(document);

    // A lasso with shift adds a triangle.
    ChooseTool(Tools::kLassoToolNumber);
    Lasso({{40, -60}, {80, -60}, {60, -20}}, Qt::ShiftModifier);
    EXPECT_TRUE(SelectedAt(middle + QPoint(60, -50)));
    EXPECT_FALSE(SelectedAt(middle + QPoint(45, -25)));
    EXPECT_TRUE(SelectedAt(middle + QPoint(20, 20))); // added to, not replaced
    EXPECT_GT(SelectedCount(), afterOval + 600);
    ExpectScreenIsDocument();
    const std::vector<uint8_t> made = SelectionBytes(document);
    EXPECT_EQ(Zantiq::Orvella::App::HistoryLength(document), history + 4);

    Menu("MenuScriptsPal|Record_Script");
    ASSERT_FALSE(script_recording().full_recording);
    const std::string text = ExportRecording("selections.txt");
    for (const char* line : {"rectangle_selection top ", "incremental_frisket_selection op 2 create_undo",
                             "incremental_frisket_selection op 1 create_undo"})
        EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;

    // Undo takes the lasso back.
    Menu("MenuEdit|Undo");
    EXPECT_TRUE(SelectionBytes(document) == beforeLasso);
    ExpectScreenIsDocument();

    // The recording played on a blank document makes the same mask.
    Picture::canvas* replayed = Zantiq::Orvella::App::NewHeadlessDocument(document->width, document->height);
    ASSERT_NE(replayed, nullptr);
    Menu("MenuScriptsPal|Playback_Script");
    FinishWindowScript();
    const std::vector<uint8_t> again = SelectionBytes(replayed);
    int differ = 0, first = -1;
    for (size_t i = 0; i < again.size() && i < made.size(); ++i)
        if (again[i] != made[i] && differ++ == 0) first = int(i);
    EXPECT_EQ(differ, 0) << "first at " << first % document->width << "," << first / document->width << " "
                         << int(again[size_t(std::max(first, 0))]) << " vs " << int(made[size_t(std::max(first, 0))])
                         << "\n" << text;

    // The property bar: anti-aliasing follows the box, and the box shows what
    // a played line set when a selection tool is chosen; the reset sets the
    // selection mode back to new selections.
    QCheckBox* antialias = nullptr;
    for (QCheckBox* box : window().findChildren<QCheckBox*>())
        if (box->text() == QStringLiteral("Anti-alias Selection")) antialias = box;
    ASSERT_NE(antialias, nullptr);
    EXPECT_TRUE(antialias->isChecked());
    antialias->setChecked(false);
    EXPECT_FALSE(Selection::Selections::instance().antialias());
    EXPECT_EQ(shell->handle({"play", scratch.write("aa.txt", "is_orvella_3\nscript_version_number version 15\n"
                                                             "rectangle_selection top 1 left 1 bottom 9 right 9 style 0 "
                                                             "antialias 1\n")}),
              "");
    FinishWindowScript();
    EXPECT_TRUE(Selection::Selections::instance().antialias());
    ChooseTool(Tools::kLassoToolNumber);
    ChooseTool(Tools::kRectSelectionToolNumber);
    EXPECT_TRUE(antialias->isChecked());
    // The reset shows "New Selection" again in the mode pop-up.
    mode->setCurrentIndex(mode->findText(QStringLiteral("Subtract from Selection")));
    EXPECT_EQ(Zantiq::Orvella::Document::GetSelectionMode(), 0);
    Button(QStringLiteral("Reset Selection Tool"));
    EXPECT_EQ(Zantiq::Orvella::Document::GetSelectionMode(), 2);
    EXPECT_EQ(mode->currentText(), QStringLiteral("New Selection"));
}

} // namespace
