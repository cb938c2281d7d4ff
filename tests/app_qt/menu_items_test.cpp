// The menu items of the program on screen that work on the document in
// front through the main window's actions: the Select menu's whole-selection
// items, Edit > General, Canvas > Resize, script recording and File > Open
// of a script text, and Edit > Customize Keys.
#include "app/file_commands.h"
#include "app/headless_documents.h"
#include "app/pref_records.h"
#include "commands/brush_keys.h"
#include "document/documents.h"
#include "document/overlay.h"
#include "document_qt/edit_area_view.h"
#include "document_qt/qt_doc_window.h"
#include "document_qt/qt_edit_area.h"
#include "masks/marquee_display.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "picture/undo.h"
#include "prefs/prefs_dialog_host.h"
#include "script/recording.h"
#include "content/types/script_item.h"
#include "script/script_commands.h"
#include "selection/rect_selection.h"
#include "selection/selection_state.h"
#include "support/test_support.h"
#include "tools/tool_selector.h"
#include "ui/layout_files.h"
#include "ui/qt_framework.h"
#include "ui/user_experience.h"
#include "workspace/key_sets.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSlider>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "window_fixture.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <set>
#include <functional>
#include <memory>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;
namespace PrefsDialog = Zantiq::Orvella::Prefs::PrefsDialog;
namespace Selection = Zantiq::Orvella::Selection;

namespace {

using namespace Zantiq::Orvella;
using namespace Zantiq::Orvella::App;

class MenuItemsOnScreen : public window_test::WindowTest {
protected:
    static Document::QtUi::EditArea* areaOf(Picture::canvas* document) {
        auto* doc = dynamic_cast<Document::QtUi::DocWindow*>(Document::window_of(document));
        return doc == nullptr ? nullptr : static_cast<Document::QtUi::EditArea*>(doc->GetEditArea());
    }
    // The picture point at the centre of the document's view.
    static Point ViewCentre(Picture::canvas* document) {
        Document::QtUi::EditArea* area = areaOf(document);
        QWidget* view = area->view();
        Point in{int16_t(view->height() / 2), int16_t(view->width() / 2)}, out{};
        area->window_point_to_picture_point(&in, &out);
        return out;
    }
    static uint8_t MaskAt(Picture::canvas* document, int x, int y) {
        uint8_t value = 0;
        EXPECT_TRUE(Selection::get_mask_row(document, y, x, 1, &value));
        return value;
    }

    // Types a value into a line of the dialog as a person would: the line is
    // done when they leave it.
    static void Enter(QLineEdit* field, const QString& text) {
        ASSERT_NE(field, nullptr);
        field->setText(text);
        Q_EMIT field->editingFinished();
    }

    static QWidget* viewOf(Picture::canvas* document) {
        Document::QtUi::EditArea* area = areaOf(document);
        return area == nullptr ? nullptr : area->view();
    }
    static void Drag(QWidget* w, QPoint from, QPoint to) { DragOn(w, from, to); }
    // The document's colours, without their alpha.
    static std::vector<uint32_t> PixelsOf(Picture::canvas* document) {
        std::vector<uint32_t> pixels = screen_check::PixelsOf(document);
        EXPECT_FALSE(pixels.empty());
        for (uint32_t& p : pixels) p &= 0x00FFFFFFu;
        return pixels;
    }
    // A script started in the window plays a step at a time from the event
    // loop; this runs the loop until it has ended.
    static void FinishWindowScript() {
        for (int turn = 0; turn < 100000 && WindowScriptBusy(); ++turn) QCoreApplication::processEvents();
        EXPECT_FALSE(WindowScriptBusy());
    }

};

// The panels a person would answer: where a script is exported to and which
// file File > Open opens.
class ChosenFiles : public IFilePanels, public Script::IScriptCommandHost {
public:
    std::string chooseFileToOpen(const std::string&) override { return open; }
    std::string AskSaveFile(short, const std::string&) override { return exportTo; }
    void tell(const std::string& message) override { told.push_back(message); }
    std::string open, exportTo;
    std::vector<std::string> told;
};

// Keeps the window pixels an overlay draws as pixel blocks (the marquee).
class PixelRecorder : public Document::IOverlayContext {
public:
    void SetPen(uint32_t, int) override {}
    void SetBrush(uint32_t) override {}
    void DrawLine(int, int, int, int) override {}
    void FillRect(const Rect&) override {}
    void DrawPoly(const int*, int, bool) override {}
    void DrawText(const std::wstring&, int, int) override {}
    void DrawPixels(const uint32_t* argb, int width, int height, int x, int y) override {
        for (int row = 0; row < height; ++row)
            for (int col = 0; col < width; ++col)
                if (argb[size_t(row) * size_t(width) + size_t(col)] >> 24) pixels.insert({x + col, y + row});
    }
    std::set<std::pair<int, int>> pixels;
};

// The window pixels of the outline of a picture rectangle, inside the view
// the marquee is drawn in.
std::set<std::pair<int, int>> WindowOutline(Document::EditArea& area, Rect r) {
    int topLeft[2] = {r.left * 65536, r.top * 65536}, bottomRight[2] = {r.right * 65536, r.bottom * 65536};
    Point a{}, b{};
    area.picture_fixed_to_window_point(topLeft, &a);
    area.picture_fixed_to_window_point(bottomRight, &b);
    const int x0 = a.h, y0 = a.v, x1 = b.h, y1 = b.v;
    const Rect view = Zantiq::Orvella::Masks::marquee_view_rect(area);
    std::set<std::pair<int, int>> outline;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if ((x == x0 || x == x1 || y == y0 || y == y1) && x >= view.left && x < view.right && y >= view.top &&
                y < view.bottom)
                outline.insert({x, y});
    return outline;
}

// Select > All, None, Reselect, Invert and Show/Hide Marquee: each is
// enabled when it has something to work on, changes the document's
// selection with an undo step, and the marquee shows what is selected.
TEST_F(MenuItemsOnScreen, SelectMenuItemsChangeTheSelectionAndItsMarquee) {
    Picture::canvas* document = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(document, nullptr);
    Document::QtUi::EditArea* area = areaOf(document);
    ASSERT_NE(area, nullptr);
    const Rect whole{0, 0, document->height, document->width};
    const auto marquees = [&] {
        PixelRecorder recorder;
        Document::drawOverlay(*area, recorder);
        return recorder.pixels;
    };

    EXPECT_TRUE(enabled("MenuSelect|All"));
    for (const char* key : {"MenuSelect|None", "MenuSelect|Invert", "MenuSelect|Reselect"})
        EXPECT_FALSE(enabled(key)) << key;
    EXPECT_TRUE(marquees().empty());

    Menu("MenuSelect|All");
    bool rectangle = false;
    ASSERT_TRUE(Selection::is_selection(document, &rectangle));
    EXPECT_TRUE(rectangle);
    EXPECT_EQ(document->selection_rect.right, whole.right);
    EXPECT_EQ(document->selection_rect.bottom, whole.bottom);
    EXPECT_EQ(MaskAt(document, document->width - 1, document->height - 1), 0);
    EXPECT_EQ(HistoryLength(document), 1);
    EXPECT_TRUE(enabled("MenuSelect|None"));
    EXPECT_TRUE(enabled("MenuSelect|Invert"));
    EXPECT_EQ(marquees(), WindowOutline(*area, whole));

    // The marquee hides and shows again; the item says what it will do.
    window().refreshCommandStates();
    EXPECT_EQ(window().action("MenuSelect|ShowHide_Marquee")->text(), QStringLiteral("Hide Marquee"));
    Menu("MenuSelect|ShowHide_Marquee");
    EXPECT_TRUE(marquees().empty());
    window().refreshCommandStates();
    EXPECT_EQ(window().action("MenuSelect|ShowHide_Marquee")->text(), QStringLiteral("Show Marquee"));
    Menu("MenuSelect|ShowHide_Marquee");
    EXPECT_EQ(marquees(), WindowOutline(*area, whole));

    Menu("MenuSelect|None");
    EXPECT_FALSE(Selection::is_selection(document));
    EXPECT_TRUE(marquees().empty());
    EXPECT_FALSE(enabled("MenuSelect|None"));
    EXPECT_EQ(HistoryLength(document), 2);

    // The selection put aside can come back.
    EXPECT_TRUE(enabled("MenuSelect|Reselect"));
    Menu("MenuSelect|Reselect");
    EXPECT_TRUE(Selection::is_selection(document));
    EXPECT_EQ(marquees(), WindowOutline(*area, whole));
    EXPECT_EQ(HistoryLength(document), 3);

    // Undo takes the steps back one by one.
    Menu("MenuEdit|Undo");
    EXPECT_FALSE(Selection::is_selection(document));
    Menu("MenuEdit|Undo");
    EXPECT_TRUE(Selection::is_selection(document));
    Menu("MenuEdit|Undo");
    EXPECT_FALSE(Selection::is_selection(document));
    EXPECT_FALSE(enabled("MenuSelect|None"));
}

// A Select item that cannot keep its undo entry changes nothing and says so,
// instead of answering with silence.
TEST_F(MenuItemsOnScreen, ASelectItemThatCannotKeepItsUndoSaysSo) {
    Picture::canvas* document = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(document, nullptr);
    Menu("MenuSelect|All");
    ASSERT_TRUE(Selection::is_selection(document));
    static std::vector<std::string> shown;
    struct : UI::IFrameworkReport {
        void Report(const std::string& line) override { shown.push_back(line); }
    } collect;
    UI::FrameworkReport::set(&collect);
    UI::SetAttendance(UI::Attendance::Unattended);
    for (const char* key : {"MenuSelect|None", "MenuSelect|Invert"}) {
        SCOPED_TRACE(key);
        shown.clear();
        const int history = HistoryLength(document);
        document->undo_suspended = true; // no undo entry can be opened
        Menu(key);
        document->undo_suspended = false;
        EXPECT_TRUE(Selection::is_selection(document)) << "the selection stays";
        EXPECT_EQ(MaskAt(document, document->width - 1, document->height - 1), 0) << "and stays as it was";
        EXPECT_EQ(HistoryLength(document), history);
        ASSERT_EQ(shown.size(), 1u) << "the user is told";
        EXPECT_NE(shown[0].find("memory"), std::string::npos) << shown[0];
    }
    UI::FrameworkReport::set(nullptr);
    UI::SetAttendance(UI::Attendance::Automatic);
}

TEST_F(MenuItemsOnScreen, InvertSelectsWhatWasNotSelected) {
    Picture::canvas* document = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(document, nullptr);
    ASSERT_TRUE(Selection::make_rect_selection(document, Rect{10, 10, 30, 40}, Selection::kNew, true));
    const int before = HistoryLength(document);
    Menu("MenuSelect|Invert");
    EXPECT_TRUE(Selection::is_selection(document));
    EXPECT_EQ(MaskAt(document, 20, 20), 255); // inside the old rectangle
    EXPECT_EQ(MaskAt(document, 5, 5), 0);
    EXPECT_EQ(HistoryLength(document), before + 1);
    Menu("MenuEdit|Undo");
    EXPECT_EQ(MaskAt(document, 20, 20), 0);
    EXPECT_EQ(MaskAt(document, 5, 5), 255);
}

// Select > Float lifts the selected pixels into a new current layer: the
// canvas keeps its paper there, the picture looks the same, the selection
// goes, and one undo puts everything back.
TEST_F(MenuItemsOnScreen, FloatLiftsTheSelectionIntoANewLayer) {
    Picture::canvas* document = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(document, nullptr);
    const auto canvasPixel = [&](int x, int y) {
        unsigned int pixel = 0;
        EXPECT_TRUE(tile_store::get_row(document->pixel_db.get(), y, x, 1, &pixel));
        return pixel & 0x00FFFFFFu;
    };
    constexpr unsigned int kRed = 0x00FF0000u;
    const unsigned int paper = canvasPixel(20, 20);
    ASSERT_NE(paper, kRed);
    std::vector<unsigned int> red(40, 0xFF000000u | kRed);
    for (int y = 10; y < 30; ++y) ASSERT_TRUE(tile_store::put_row(document->pixel_db.get(), y, 10, 40, red.data()));
    EXPECT_FALSE(enabled("MenuSelect|Float"));
    ASSERT_TRUE(Selection::make_rect_selection(document, Rect{10, 10, 30, 50}, Selection::kNew, true));
    const int before = HistoryLength(document);

    Menu("MenuSelect|Float");
    Picture::cruiser* lifted = document->selected_cruiser;
    ASSERT_NE(lifted, nullptr);
    EXPECT_EQ(lifted->kind, Picture::kCruiserImage);
    EXPECT_FALSE(Selection::is_selection(document));
    EXPECT_EQ(canvasPixel(20, 20), paper);
    unsigned int layerPixel = 0;
    auto* picture = dynamic_cast<Picture::picture*>(lifted);
    ASSERT_NE(picture, nullptr);
    ASSERT_TRUE(tile_store::get_row(picture->pixel_db.get(), 20 - picture->v, 20 - picture->h, 1, &layerPixel));
    EXPECT_EQ(layerPixel & 0x00FFFFFFu, kRed);
    EXPECT_EQ(HistoryLength(document), before + 1);

    Menu("MenuEdit|Undo");
    EXPECT_EQ(document->selected_cruiser, nullptr);
    EXPECT_EQ(canvasPixel(20, 20), kRed);
}

// Canvas > Resize opens its dialog over the document in front: the height
// follows a new width, OK resamples the document in one undo step and sets
// the resolution, Cancel changes nothing, and Constrain keeps the pixels.
TEST_F(MenuItemsOnScreen, ResizeAsksForTheNewSizeAndResamplesOnOK) {
    Picture::canvas* document = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(document, nullptr);
    // At actual pixels (a window on a small screen starts with the whole
    // picture in view, where the centre moves only by the view's margin).
    Menu("MenuWindow|Zoom_to_Actual_Pixels");
    document->resolution = 100.0f;
    const int width = document->width, height = document->height;
    const int before = HistoryLength(document);
    const Point centre = ViewCentre(document);
    const auto line = [](QDialog& d, const char* source) {
        return d.findChild<QLineEdit*>(QString::fromLatin1(source));
    };
    struct Case {
        const char* what;
        bool ok;
        bool constrain;
        int unit;              // the units pop-up: 0 pixels, 1 inches
        QString newWidth;      // typed in that unit
        QString newResolution; // pixels per inch
        QString shownHeight;   // what the height line shows after the width
        int expectedWidth, expectedHeight;
        float expectedResolution;
    } const cases[] = {
        {"cancelled", false, false, 0, QString::number(width / 2), QString(), QString::number(height / 2), width,
         height, 100.0f},
        {"constrained", true, true, 0, QString(), QStringLiteral("144"), QString(), width, height, 144.0f},
        // At 144 pixels per inch, half the width in inches.
        {"half the width in inches", true, false, 1, QString::number(width / 2 / 144.0, 'f', 3), QString(),
         QString::number(height / 2 / 144.0, 'f', 3), width / 2, height / 2, 144.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QString shownHeight;
        bool widthEditable = true;
        WhenDialogShows([&](QDialog& dialog) {
            EXPECT_EQ(dialog.objectName(), QStringLiteral("Canvas_Resize"));
            auto* constrain = dialog.findChild<QCheckBox*>(QStringLiteral("Dlg-Resize-Constrain"));
            auto* units = dialog.findChild<QComboBox*>(QStringLiteral("Dlg-Resize-NewDimUnit"));
            if (constrain == nullptr || units == nullptr || line(dialog, "Dlg-Resize-NewWidth-All-Edit") == nullptr) {
                ADD_FAILURE() << "the dialog lacks its controls";
                dialog.reject();
                return;
            }
            constrain->setChecked(c.constrain);
            units->setCurrentIndex(c.unit);
            widthEditable = line(dialog, "Dlg-Resize-NewWidth-All-Edit")->isEnabled();
            if (!c.newWidth.isEmpty()) Enter(line(dialog, "Dlg-Resize-NewWidth-All-Edit"), c.newWidth);
            if (!c.newResolution.isEmpty()) Enter(line(dialog, "Dlg-Resize-NewResolution-Edit"), c.newResolution);
            shownHeight = line(dialog, "Dlg-Resize-NewHeight-All-Edit")->text();
            if (c.ok)
                dialog.accept();
            else
                dialog.reject();
        });
        const int shown = dialogsShown;
        Menu("MenuCanvas|Resize");
        ASSERT_EQ(dialogsShown, shown + 1);
        EXPECT_EQ(widthEditable, !c.constrain || c.unit != 0);
        // Within the last shown decimal: the width typed was rounded.
        if (!c.shownHeight.isEmpty()) EXPECT_NEAR(shownHeight.toDouble(), c.shownHeight.toDouble(), 0.0015);
        EXPECT_EQ(document->width, c.expectedWidth);
        EXPECT_EQ(document->height, c.expectedHeight);
        EXPECT_FLOAT_EQ(document->resolution, c.expectedResolution);
        // The view shows the document as it is now: the picture point at
        // its centre moved with the resample (the view's own margin aside).
        const Point now = ViewCentre(document);
        EXPECT_NEAR(now.h, centre.h * c.expectedWidth / width, 8);
        EXPECT_NEAR(now.v, centre.v * c.expectedHeight / height, 8);
        EXPECT_EQ(Mismatch(), "");
    }
    // Only the resample is an undo step; undoing it gives the pixels and the
    // resolution of before it back.
    EXPECT_EQ(HistoryLength(document), before + 1);
    Menu("MenuEdit|Undo");
    EXPECT_EQ(document->width, width);
    EXPECT_EQ(document->height, height);
    EXPECT_FLOAT_EQ(document->resolution, 144.0f);
    EXPECT_NEAR(ViewCentre(document).h, centre.h, 1);
    EXPECT_NEAR(ViewCentre(document).v, centre.v, 1);

    // Canvas > Resample: the size in percent, proportions kept, and a new
    // resolution; OK resamples the whole document as one undo step.
    QString shownHeightPercent;
    WhenDialogShows([&](QDialog& dialog) {
        EXPECT_EQ(dialog.objectName(), QStringLiteral("Resample Dialog"));
        auto* units = dialog.findChild<QComboBox*>(QStringLiteral("Dialog-Resample-DimUnit"));
        if (units == nullptr || line(dialog, "Dialog-Resample-Width") == nullptr) {
            ADD_FAILURE() << "the dialog lacks its controls";
            dialog.reject();
            return;
        }
        units->setCurrentIndex(3);
        Enter(line(dialog, "Dialog-Resample-Width"), QStringLiteral("50"));
        shownHeightPercent = line(dialog, "Dialog-Resample-Height")->text();
        Enter(line(dialog, "Dialog-Resample-Resolution"), QStringLiteral("200"));
        dialog.accept();
    });
    Menu("MenuCanvas|Resample");
    EXPECT_EQ(shownHeightPercent, QStringLiteral("50.00"));
    EXPECT_EQ(document->width, (width + 1) / 2);
    EXPECT_EQ(document->height, int(std::trunc(height * double((width + 1) / 2) / width + 0.5)));
    EXPECT_FLOAT_EQ(document->resolution, 200.0f);
    EXPECT_EQ(Mismatch(), "");
    EXPECT_EQ(HistoryLength(document), before + 1);
    Menu("MenuEdit|Undo");
    EXPECT_EQ(document->width, width);
    EXPECT_FLOAT_EQ(document->resolution, 144.0f);
}

// Edit > General (Ctrl+,) opens the Preferences dialog over the program's
// own settings: OK keeps what was typed (the brush size keys step by the new
// increment), Cancel keeps nothing.
TEST_F(MenuItemsOnScreen, GeneralOpensThePreferencesAndOKKeepsThem) {
    QAction* general = window().action("MenuPreferences|General");
    ASSERT_NE(general, nullptr);
    EXPECT_EQ(general->shortcut(), QKeySequence(QStringLiteral("Ctrl+,")));
    // What the brush size keys step by.
    const auto increment = [] { return Commands::BrushKeyHost::get().SizeIncrement(); };
    const float savedIncrement = increment();
    const int16_t savedLevels = Picture::max_undo_vector[0];
    struct Case {
        const char* what;
        bool ok;
        QString increment, levels;
        float expectedIncrement;
        int expectedLevels;
    } const cases[] = {
        {"confirmed", true, QStringLiteral("5"), QStringLiteral("9"), 5.0f, 9},
        {"cancelled", false, QStringLiteral("7"), QStringLiteral("3"), 5.0f, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QString shownIncrement;
        WhenDialogShows([&](QDialog& dialog) {
            const QList<QLineEdit*> fields = dialog.findChildren<QLineEdit*>();
            if (fields.size() != 2) {
                ADD_FAILURE() << "the dialog has " << fields.size() << " lines";
                dialog.reject();
                return;
            }
            shownIncrement = fields[0]->text();
            Enter(fields[0], c.increment);
            Enter(fields[1], c.levels);
            if (c.ok)
                dialog.accept();
            else
                dialog.reject();
        });
        const float before = increment();
        const int shown = dialogsShown;
        Menu("MenuPreferences|General");
        ASSERT_EQ(dialogsShown, shown + 1);
        EXPECT_EQ(shownIncrement, QString::number(before, 'f', 1));
        EXPECT_FLOAT_EQ(increment(), c.expectedIncrement);
        EXPECT_EQ(Picture::max_undo_vector[0], c.expectedLevels);
    }
    // The settings are the process's: later tests start from the usual ones.
    std::memcpy(prefs + PrefsDialog::PrefsField::brush_size_increment, &savedIncrement, sizeof savedIncrement);
    Picture::max_undo_vector[0] = savedLevels;
}

// Edit > Customize Keys: a key typed into a command's shortcut cell is
// checked against the command that holds it, accepted and kept by OK; the
// menu item then runs from that key in the window, and Export to HTML lists
// it with the titles escaped.
TEST_F(MenuItemsOnScreen, CustomizeKeysGivesACommandAKeyThatRunsItAndListsIt) {
    using namespace Zantiq::Orvella::Workspace;
    orvella_test::ScratchFolder scratch{"orvella-keys-window-"};
    const std::string htmlPath = scratch.path() + "/Shortcuts.html";
    struct ExportTo : IKeySetDialogs {
        std::string path;
        bool savePath(const std::wstring&, const std::wstring&, uint32_t, std::string& out) override {
            out = path;
            return true;
        }
    } answers;
    answers.path = htmlPath;
    orvella_test::ScopedSlot<KeySetDialogs> answersSlot(&answers);
    QAction* tracking = window().action("MenuPreferences|Brush_Tracking");
    ASSERT_NE(tracking, nullptr);
    EXPECT_TRUE(tracking->shortcut().isEmpty());

    QString conflict;
    QString typed;
    WhenDialogShows([&](QDialog& dialog) {
        auto* tree = dialog.findChild<QTreeWidget*>("CustomizeKeysOutline");
        QTreeWidgetItem* row = nullptr;
        for (QTreeWidgetItemIterator it(tree); *it && !row; ++it)
            if ((*it)->text(0) == "Brush Tracking") row = *it;
        if (!row) {
            ADD_FAILURE() << "no Brush Tracking row";
            dialog.reject();
            return;
        }
        row->parent()->setExpanded(true);
        emit tree->itemClicked(row, 1);
        auto* editor = dialog.findChild<QLineEdit*>("ShortcutEditor");
        QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier); // held by Undo
        conflict = dialog.findChild<QLabel*>("ConflictText")->text();
        QTest::keyClick(editor, Qt::Key_F6);
        typed = editor->text();
        dialog.findChild<QPushButton*>("ExportToHTMLButton")->click();
        dialog.findChild<QPushButton*>("OKButton")->click();
    });
    Menu("MenuPreferences|Customize_Keys");
    ASSERT_EQ(dialogsShown, 1);
    EXPECT_TRUE(conflict.contains("<i>Undo</i>")) << conflict.toStdString();
    EXPECT_EQ(typed, "F6");
    EXPECT_EQ(tracking->shortcut(), QKeySequence(Qt::Key_F6));
    EXPECT_EQ(window().action("MenuEdit|Undo")->shortcut(), QKeySequence(QStringLiteral("Ctrl+Z")));

    // A tool given a key names it in its button's tooltip.
    ShortcutService::instance().AssignShortcut(kShortcutCommand | 'e', "Toolbox|Eraser");
    QToolButton* eraser = window().toolButton(28);
    ASSERT_NE(eraser, nullptr);
    EXPECT_TRUE(eraser->toolTip().endsWith("(" + QKeySequence(QStringLiteral("Ctrl+E")).toString(QKeySequence::NativeText) + ")"))
        << eraser->toolTip().toStdString();

    bool trackingShown = false;
    WhenDialogShows([&](QDialog& dialog) {
        trackingShown = dialog.findChildren<QSlider*>().size() == 4;
        dialog.reject();
    });
    QTest::keyClick(&window(), Qt::Key_F6);
    QTRY_VERIFY_WITH_TIMEOUT(dialogsShown == 2, 2000);
    EXPECT_TRUE(trackingShown) << "F6 opens Brush Tracking";

    std::ifstream in(htmlPath);
    std::stringstream html;
    html << in.rdbuf();
    EXPECT_NE(html.str().find("Brush Tracking</td><td class=\"key\">F6</td>"), std::string::npos);
    EXPECT_NE(html.str().find("Save As...</td><td class=\"key\">Ctrl+Shift+S</td>"), std::string::npos);

    // Later tests start from the default keys.
    ShortcutService::instance().RestoreDefaultShortcuts();
    EXPECT_TRUE(ShortcutService::instance().StoreKeySet(1));
    EXPECT_TRUE(tracking->shortcut().isEmpty());
}

// Edit > Customize Keys lists the Effects menu's items as the menu bar file
// held them before the declared effects added their own: each submenu's
// items in order, the added ones in their places.
TEST_F(MenuItemsOnScreen, CustomizeKeysListsTheEffectsItemsInTheirPlaces) {
    using namespace Zantiq::Orvella::Workspace;
    std::string error;
    const auto before = UI::ReadMenuBarLayout(orvella_test::test_data_path("ui/effects_menu_before.xml"), error);
    ASSERT_TRUE(before) << error;
    ASSERT_EQ(before->menus.size(), 1u);
    const std::map<std::string, MenuBarRecord> bars = ShortcutMenus::get().menuBars();
    int submenus = 0;
    for (const UI::ControlLayout& sub : before->menus.front().items) {
        if (sub.kind != UI::ControlLayout::Kind::Submenu || !sub.fill.empty() || sub.table != 0) continue;
        SCOPED_TRACE(sub.key);
        ++submenus;
        std::vector<std::string> expected;
        for (const UI::ControlLayout& c : sub.children)
            expected.push_back(c.kind == UI::ControlLayout::Kind::Separator ? "MenuFile|(-"
                               : c.kind == UI::ControlLayout::Kind::Submenu ? "submenu:" + c.key
                                                                            : c.key);
        const auto listed = bars.find("submenu:" + sub.key);
        ASSERT_NE(listed, bars.end());
        EXPECT_EQ(listed->second.items, expected);
    }
    EXPECT_GE(submenus, 4);
}

// Edit > Customize Keys writes each shortcut as the menus write it (Qt's
// native text: "Ctrl+Shift+N"), those it lists and the one typed.
TEST_F(MenuItemsOnScreen, CustomizeKeysWritesShortcutsAsTheMenusDo) {
    const char* const keys[] = {"MenuLayers|New_Layer", "MenuFile|Save_As", "MenuEdit|Paste_In_Place", "MenuEdit|Clear",
                                "MenuFile|HideOthers", "MenuPreferences|General"};
    std::multimap<QString, QString> shown; // row title -> its shortcut cell
    std::vector<QString> glyphed;          // rows whose cell holds a symbol
    QString typed;
    WhenDialogShows([&](QDialog& dialog) {
        auto* tree = dialog.findChild<QTreeWidget*>("CustomizeKeysOutline");
        QTreeWidgetItem* target = nullptr;
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            const QString cell = (*it)->text(1);
            shown.emplace((*it)->text(0), cell);
            for (QChar symbol : {QChar(0x2318), QChar(0x21E7), QChar(0x2325), QChar(0x2303)})
                if (cell.contains(symbol)) glyphed.push_back((*it)->text(0));
            if ((*it)->text(0) == "Brush Tracking") target = *it;
        }
        if (target) {
            target->parent()->setExpanded(true);
            emit tree->itemClicked(target, 1);
            if (auto* editor = dialog.findChild<QLineEdit*>("ShortcutEditor")) {
                QTest::keyClick(editor, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
                typed = editor->text();
            }
        }
        dialog.findChild<QPushButton*>("CancelButton")->click();
    });
    Menu("MenuPreferences|Customize_Keys");
    ASSERT_EQ(dialogsShown, 1);
    EXPECT_TRUE(glyphed.empty()) << glyphed.front().toStdString();
    for (const char* key : keys) {
        QAction* item = window().action(key);
        ASSERT_NE(item, nullptr) << key;
        ASSERT_FALSE(item->shortcut().isEmpty()) << key;
        QString title = item->text();
        title.remove(QRegularExpression(QStringLiteral("&(?!&)")));
        // Of the rows of that title (another menu may have an item so
        // named), one shows the item's shortcut.
        std::vector<QString> cells;
        for (auto [at, end] = shown.equal_range(title); at != end; ++at) cells.push_back(at->second);
        EXPECT_NE(std::find(cells.begin(), cells.end(), item->shortcut().toString(QKeySequence::NativeText)), cells.end())
            << key << ": " << (cells.empty() ? std::string("no row") : cells.front().toStdString());
    }
    const auto newLayer = shown.equal_range("New Layer");
    EXPECT_TRUE(std::any_of(newLayer.first, newLayer.second, [](const auto& row) { return row.second == "Ctrl+Shift+N"; }));
    EXPECT_EQ(typed, QKeySequence(QStringLiteral("Ctrl+Alt+Shift+K")).toString(QKeySequence::NativeText));
    EXPECT_TRUE(window().action("MenuPreferences|Brush_Tracking")->shortcut().isEmpty()); // cancelled
}

// File > Scripts > Record Script records what is painted in the window
// until it is chosen again (Stop Recording), which keeps the script in the
// user's script library; Playback Script paints it again on another
// document with the same pixels, Export Script writes it as a text, and
// File > Open of that text plays it.
TEST_F(MenuItemsOnScreen, ARecordingOfTheWindowPlaysBackToTheSamePixels) {
    Picture::canvas* recorded = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(recorded, nullptr);
    const std::vector<uint32_t> blank = PixelsOf(recorded);
    ASSERT_NE(window().action("MenuScriptsPal|Record_Script"), nullptr);
    window().refreshCommandStates();
    EXPECT_EQ(window().action("MenuScriptsPal|Record_Script")->text(), QStringLiteral("Record Script"));
    Menu("MenuScriptsPal|Record_Script");
    ASSERT_TRUE(script_recording().full_recording);
    window().refreshCommandStates();
    EXPECT_NE(window().action("MenuScriptsPal|Record_Script")->text(), QStringLiteral("Record Script"));

    QWidget* view = viewOf(recorded);
    ASSERT_NE(view, nullptr);
    const QPoint middle(view->width() / 2, view->height() / 2);
    Drag(view, middle - QPoint(60, 20), middle + QPoint(50, 30));
    Drag(view, middle + QPoint(-30, 40), middle + QPoint(20, -50));
    const std::vector<uint32_t> painted = PixelsOf(recorded);
    ASSERT_NE(painted, blank);
    // Nobody is asked for a name here: the one offered is kept.
    Menu("MenuScriptsPal|Record_Script");
    EXPECT_FALSE(script_recording().full_recording);

    const auto blankDocument = [&] {
        Picture::canvas* document = NewHeadlessDocument(recorded->width, recorded->height);
        EXPECT_NE(document, nullptr);
        EXPECT_EQ(Picture::canvas::GetCanvasMainBuffer(), document);
        EXPECT_EQ(PixelsOf(document), blank);
        return document;
    };
    Picture::canvas* replayed = blankDocument();
    Menu("MenuScriptsPal|Playback_Script");
    FinishWindowScript();
    EXPECT_EQ(PixelsOf(replayed), painted);

    ChosenFiles chosen;
    chosen.exportTo = scratch.path() + "/recorded.txt";
    chosen.open = chosen.exportTo;
    Script::ScriptCommandHostSlot::set(&chosen);
    FilePanels::set(&chosen);
    Menu("MenuScriptsPal|ExportScript");
    Picture::canvas* opened = blankDocument();
    Menu("MenuFile|Open");
    FinishWindowScript();
    Script::ScriptCommandHostSlot::set(nullptr);
    FilePanels::set(nullptr);
    EXPECT_TRUE(chosen.told.empty()) << (chosen.told.empty() ? "" : chosen.told.front());
    EXPECT_EQ(Picture::canvas::GetCanvasMainBuffer(), opened);
    // The text keeps the points to a hundredth of a pixel, so its strokes
    // fall a little beside the recorded ones: both strokes are there, and
    // they paint.
    const std::string text = orvella_test::ScratchFolder::read(chosen.exportTo);
    std::size_t strokes = 0;
    for (std::size_t at = text.find("stroke_start\n"); at != std::string::npos; at = text.find("stroke_start\n", at + 1))
        ++strokes;
    EXPECT_EQ(strokes, 2u) << text;
    EXPECT_NE(PixelsOf(opened), blank);
    // The library of this test's scratch folder is no later test's.
    Content::ScriptStore::Finalize();
}

} // namespace
