// The program on screen (Qt's offscreen platform, in this process): the shell
// with the framework's main window and the document windows as its tabs.
// The tab in front is the current document for painting, undo, saving and
// the window's title; the menu's Quit and the window's close button ask
// about changed documents; requests of the socket never close them; and a
// closed document leaves no empty tab behind.
#include "app/headless_documents.h"
#include "app/missing_services.h"
#include "app/program_fixture.h"
#include "app_qt/event_loop_bridge.h"
#include "app_qt/on_screen_parts.h"
#include "app_qt/progress_window.h"
#include "app/shell.h"
#include "formats/format_test_pictures.h"
#include "brush/engine/clone_mapping.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/method_table.h"
#include "brush/engine/pen_set.h"
#include "commands/item_names.h"
#include "commands/palette_dispatch.h"
#include "document/documents.h"
#include "document/enhanced_ghost.h"
#include "document/ghost_drawing.h"
#include "document_qt/edit_area_view.h"
#include "document_qt/qt_doc_window.h"
#include "document_qt/qt_edit_area.h"
#include "document_qt/tablet_bridge.h"
#include "fileio/save_pipeline.h"
#include "layers/layer_tree.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "platform/image/image_buffer.h"
#include "support/qt_environment.h"
#include "support/test_support.h"
#include "tools/shape_tool.h"
#include "tools/tool_numbers.h"
#include "tools/pen_ends.h"
#include "tools/segmented_strokes.h"
#include "tools/tool_selector.h"
#include "ui/layers_panel.h"
#include "ui/qt_framework.h"
#include "ui/user_experience.h"
#include "utility/queues.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QListWidget>
#include <QCursor>
#include <QMenu>
#include <QPointingDevice>
#include <QToolButton>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "support/current_brush.h"
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace Picture = Zantiq::Orvella::Picture;

namespace Brush = Zantiq::Orvella::Brush;
namespace tile_store = Zantiq::Orvella::Picture::tile_store;
namespace FileIO = Zantiq::Orvella::FileIO;

namespace Layers = Zantiq::Orvella::Layers;

namespace {

using namespace Zantiq::Orvella;
using namespace Zantiq::Orvella::App;

const std::string kPicture = orvella_test::test_data_path("script/strokes/three_strokes.png");

class OnScreenShell : public app_test::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        RegisterOnScreenParts();
        UI::SetAttendance(UI::Attendance::Automatic);
        shell = std::make_unique<Shell>([this] { ++terminations; });
        ASSERT_TRUE(shell->launch({}));
        ASSERT_NE(UI::CurrentFramework(), nullptr);
    }
    void TearDown() override {
        shell.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        UI::SetAttendance(UI::Attendance::Automatic);
        ProgramTest::TearDown();
    }

    UI::MainWindow& window() { return UI::CurrentFramework()->mainWindow(); }
    QMdiArea* area() { return window().documentArea(); }
    static QWidget* viewOf(Picture::canvas* document) {
        auto* doc = dynamic_cast<Document::QtUi::DocWindow*>(Document::window_of(document));
        if (doc == nullptr) return nullptr;
        return static_cast<Document::QtUi::EditArea*>(doc->GetEditArea())->view();
    }
    // The document's pixel under a point of its view.
    static uint32_t PixelAt(Picture::canvas* document, QPoint at) {
        auto* area = static_cast<Document::QtUi::EditArea*>(
            dynamic_cast<Document::QtUi::DocWindow*>(Document::window_of(document))->GetEditArea());
        Point in{int16_t(at.y()), int16_t(at.x())}, out{};
        area->window_point_to_picture_point(&in, &out);
        unsigned int pixel = 0;
        EXPECT_TRUE(tile_store::get_row(document->pixel_db.get(), out.v, out.h, 1, &pixel));
        return pixel & 0xFFFFFFu;
    }
    static void Drag(QWidget* w, QPoint from, QPoint to) {
        QTest::mousePress(w, Qt::LeftButton, {}, from);
        for (int i = 1; i <= 12; ++i) {
            const QPoint p = from + (to - from) * i / 12;
            QMouseEvent move(QEvent::MouseMove, p, w->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, {});
            QApplication::sendEvent(w, &move);
        }
        QTest::mouseRelease(w, Qt::LeftButton, {}, to);
    }
    // Answers the next question box with that button, once it shows, after
    // running meanwhile (if given).
    void AnswerNextQuestion(QMessageBox::StandardButton button, std::function<void()> meanwhile = {}) {
        auto* timer = new QTimer(&window());
        QObject::connect(timer, &QTimer::timeout, timer, [this, timer, button, meanwhile] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr || box->button(button) == nullptr) return;
            ++questions;
            timer->stop();
            timer->deleteLater();
            if (meanwhile) meanwhile();
            box->button(button)->click();
        });
        timer->start(5);
    }
    static void SettleWindows() {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    std::unique_ptr<Shell> shell;
    int terminations = 0;
    int questions = 0;
};

// Once the program has started, the command-name table its areas built
// (the command layer's rows, the brush settings' and those the effects add)
// is exactly the table of tests/data/commands/command_names.tsv.
TEST_F(OnScreenShell, TheAreasCommandNamesMakeTheWholeTable) {
    std::ifstream in(orvella_test::test_data_path("commands/command_names.tsv"));
    std::set<std::pair<std::string, int>> expected;
    std::string line;
    while (std::getline(in, line))
        if (const size_t tab = line.find('\t'); tab != std::string::npos)
            expected.insert({line.substr(tab + 1), std::stoi(line.substr(0, tab))});
    ASSERT_EQ(expected.size(), 806u);
    std::set<std::pair<std::string, int>> built;
    for (const Commands::ItemNames::NameNumber& row : Commands::ItemNames::CommandNames())
        built.insert({std::string(row.name), row.number});
    EXPECT_EQ(Commands::ItemNames::CommandNames().size(), built.size());
    EXPECT_EQ(built, expected);
}

// Once the program has started, the palette dispatch table its areas built
// (the command layer's rows, the brush settings' from the brush settings
// table, and those the shell and the colour area add) is exactly the table
// of tests/data/commands/palette_actions.tsv.
TEST_F(OnScreenShell, TheAreasPaletteActionRowsMakeTheWholeTable) {
    const char* const kinds[] = {"Fixed", "Short", "Bool", "Call", "RefreshOnly", "UncheckedShort", "StringShort", "Own"};
    std::ifstream in(orvella_test::test_data_path("commands/palette_actions.tsv"));
    std::vector<std::string> expected;
    std::string line;
    while (std::getline(in, line))
        if (!line.empty()) expected.push_back(line);
    ASSERT_EQ(expected.size(), 376u);
    std::vector<std::string> built;
    for (const Commands::PaletteActionRow& row : Commands::PaletteActionRows())
        built.push_back(std::to_string(row.number) + "\t" + kinds[int(row.kind)]);
    EXPECT_EQ(built, expected);
}

TEST_F(OnScreenShell, TheTabInFrontIsWhatPaintingUndoAndSavingFollow) {
    Picture::canvas* first = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(shell->handle({"open", kPicture}), "");
    Picture::canvas* second = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(second, first);
    ASSERT_EQ(area()->subWindowList().size(), 2);
    EXPECT_TRUE(window().windowTitle().startsWith(QStringLiteral("three_strokes.png"))) << window().windowTitle().toStdString();

    // The user chooses the first tab.
    area()->setActiveSubWindow(area()->subWindowList().first());
    EXPECT_EQ(Picture::canvas::GetCanvasMainBuffer(), first);
    const QString firstName = QString::fromUtf8(first->name.GetUTF8());
    EXPECT_TRUE(window().windowTitle().startsWith(firstName)) << window().windowTitle().toStdString();

    QWidget* view = viewOf(first);
    ASSERT_NE(view, nullptr);
    const QPoint middle(view->width() / 2, view->height() / 2);
    const uint32_t before = PixelAt(first, middle);
    Drag(view, middle - QPoint(40, 0), middle + QPoint(40, 0));
    EXPECT_NE(PixelAt(first, middle), before);
    EXPECT_EQ(HistoryLength(first), 1);
    EXPECT_EQ(HistoryLength(second), 0);
    EXPECT_TRUE(first->changes);
    EXPECT_FALSE(second->changes);

    // Ctrl+Z takes back the first document's stroke.
    window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(PixelAt(first, middle), before);
    EXPECT_EQ(countqueue(first->get_redo_stack()), 1);
    EXPECT_EQ(HistoryLength(second), 0);

    // Saving writes the document in front.
    const std::string saved = scratch.path() + "/front.png";
    ASSERT_EQ(shell->handleRemote({"save", saved}), "");
    Platform::ImageBuffer image;
    ASSERT_TRUE(image.fromFile(TKvoStringUTF8(saved)));
    EXPECT_EQ(image.width, unsigned(first->width));
    EXPECT_EQ(image.height, unsigned(first->height));

    area()->setActiveSubWindow(area()->subWindowList().last());
    EXPECT_EQ(Picture::canvas::GetCanvasMainBuffer(), second);
    EXPECT_TRUE(window().windowTitle().startsWith(QStringLiteral("three_strokes.png")));
}

// The layers panel lists the layers of the document in front; its buttons
// and its rows change that document's layers, and choosing another tab
// lists that document's.
TEST_F(OnScreenShell, TheLayersPanelFollowsTheDocumentInFrontAndChangesItsLayers) {
    auto* panel = window().findChild<UI::LayersPanel*>(QStringLiteral("layers-panel"));
    ASSERT_NE(panel, nullptr);
    Picture::canvas* first = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(panel->topLevelItemCount(), 1); // the canvas row
    QPushButton* newLayer = nullptr;
    for (QPushButton* button : window().findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("New Layer")) newLayer = button;
    ASSERT_NE(newLayer, nullptr);
    newLayer->click();
    ASSERT_EQ(panel->topLevelItemCount(), 2);
    ASSERT_NE(first->selected_cruiser, nullptr);
    Picture::cruiser* made = first->selected_cruiser;
    QTreeWidgetItem* row = panel->topLevelItem(0);
    EXPECT_EQ(static_cast<Picture::cruiser*>(*panel->itemOf(row)), made);
    row->setCheckState(UI::LayersPanel::kVisible, Qt::Unchecked);
    EXPECT_TRUE(made->flags & Picture::kCruiserHidden);
    ASSERT_EQ(panel->topLevelItemCount(), 2);
    EXPECT_EQ(panel->topLevelItem(0)->checkState(UI::LayersPanel::kVisible), Qt::Unchecked);

    // The opacity slider shows the new layer's opacity and changes it.
    QSlider* opacity = nullptr;
    for (QSlider* slider : panel->parentWidget()->findChildren<QSlider*>())
        if (slider->maximum() == 65535) opacity = slider;
    ASSERT_NE(opacity, nullptr);
    auto* madeLayer = dynamic_cast<Picture::layer*>(made);
    ASSERT_NE(madeLayer, nullptr);
    EXPECT_EQ(opacity->value(), madeLayer->opacity);
    opacity->setValue(20000);
    EXPECT_EQ(madeLayer->opacity, 20000);

    ASSERT_EQ(shell->handle({"open", kPicture}), "");
    EXPECT_EQ(panel->topLevelItemCount(), 1); // the new document has no layers
    area()->setActiveSubWindow(area()->subWindowList().first());
    EXPECT_EQ(Picture::canvas::GetCanvasMainBuffer(), first);
    EXPECT_EQ(panel->topLevelItemCount(), 2);
}

TEST_F(OnScreenShell, AVariantPickedInTheBrushSelectorPaintsTheNextStroke) {
    QDockWidget* selector = window().palette("Brushes");
    ASSERT_NE(selector, nullptr);
    const QList<QListWidget*> lists = selector->findChildren<QListWidget*>();
    ASSERT_EQ(lists.size(), 3); // categories, variants, recent brushes (the search is a palette of its own)
    QListWidget* categories = lists[0];
    QListWidget* variants = lists[1];
    QListWidget* recent = lists[2];
    ASSERT_NE(selector->findChild<QComboBox*>(), nullptr);
    EXPECT_GT(selector->findChild<QComboBox*>()->count(), 0);
    const auto rowOf = [](QListWidget* list, const QString& text) {
        for (int row = 0; row < list->count(); ++row)
            if (list->item(row)->text() == text) return row;
        return -1;
    };
    const int basic = rowOf(categories, QStringLiteral("Basic Round"));
    ASSERT_GE(basic, 0);
    categories->setCurrentRow(basic);
    ASSERT_EQ(variants->count(), 2);
    EXPECT_FALSE(variants->item(0)->icon().isNull()) << "the variants show their pictures";

    Picture::canvas* document = Picture::canvas::GetCanvasMainBuffer();
    QWidget* view = viewOf(document);
    ASSERT_NE(view, nullptr);
    const QPoint middle(view->width() / 2, view->height() / 2);
    // The pixels a stroke along the row `dy` below the middle changed on a
    // column across it.
    const auto paintedWidth = [&](int dy) {
        const QPoint at = middle + QPoint(0, dy);
        std::vector<uint32_t> before;
        for (int y = -30; y <= 30; ++y) before.push_back(PixelAt(document, at + QPoint(0, y)));
        Drag(view, at - QPoint(40, 0), at + QPoint(40, 0));
        int changed = 0;
        for (int y = -30; y <= 30; ++y) changed += PixelAt(document, at + QPoint(0, y)) != before[size_t(y + 30)];
        return changed;
    };
    variants->setCurrentRow(rowOf(variants, QStringLiteral("Round")));
    const int thin = paintedWidth(-60);
    variants->setCurrentRow(rowOf(variants, QStringLiteral("Large Round")));
    EXPECT_FLOAT_EQ(active_brush().bdef.radius, 16.0f);
    const int wide = paintedWidth(60);
    EXPECT_GT(thin, 0);
    EXPECT_GT(wide, thin) << "the picked variant paints the next stroke";
    // The variant a stroke was painted with comes first among the recent brushes.
    ASSERT_GE(recent->count(), 1);
    EXPECT_EQ(recent->item(0)->text(), QStringLiteral("Large Round"));
}

// The deformable bristle variant is picked in the selector like any other
// and paints a dragged stroke through the deformable head.
TEST_F(OnScreenShell, TheDeformableRoundPickedInTheSelectorPaints) {
    QDockWidget* selector = window().palette("Brushes");
    ASSERT_NE(selector, nullptr);
    const QList<QListWidget*> lists = selector->findChildren<QListWidget*>();
    ASSERT_EQ(lists.size(), 3); // categories, variants, recent brushes (the search is a palette of its own)
    const auto rowOf = [](QListWidget* list, const QString& text) {
        for (int row = 0; row < list->count(); ++row)
            if (list->item(row)->text() == text) return row;
        return -1;
    };
    const int oils = rowOf(lists[0], QStringLiteral("Bristle Oils"));
    ASSERT_GE(oils, 0);
    lists[0]->setCurrentRow(oils);
    const int deformable = rowOf(lists[1], QStringLiteral("Deformable Round"));
    ASSERT_GE(deformable, 0);
    lists[1]->setCurrentRow(deformable);
    EXPECT_NE(active_brush().bdef.behavior_flags & 0x400000, 0) << "the variant asks for the head";
    Picture::canvas* document = Picture::canvas::GetCanvasMainBuffer();
    QWidget* view = viewOf(document);
    ASSERT_NE(view, nullptr);
    const QPoint at(view->width() / 2, view->height() / 2);
    std::vector<uint32_t> before;
    for (int y = -30; y <= 30; ++y) before.push_back(PixelAt(document, at + QPoint(0, y)));
    Drag(view, at - QPoint(60, 0), at + QPoint(60, 0));
    int changed = 0;
    for (int y = -30; y <= 30; ++y) changed += PixelAt(document, at + QPoint(0, y)) != before[size_t(y + 30)];
    EXPECT_GT(changed, 0) << "the dragged stroke painted";
}

// A right-click in the picture opens the current tool's menu: the brush
// tool's lists the category's variants with the current one checked, and
// a pick or an item acts at once; the magnifier's items zoom.
TEST_F(OnScreenShell, ARightClickShowsTheToolsMenuAndItsPicksAct) {
    QDockWidget* selector = window().palette("Brushes");
    ASSERT_NE(selector, nullptr);
    const QList<QListWidget*> lists = selector->findChildren<QListWidget*>();
    ASSERT_EQ(lists.size(), 3); // categories, variants, recent brushes (the search is a palette of its own)
    for (int row = 0; row < lists[0]->count(); ++row)
        if (lists[0]->item(row)->text() == QStringLiteral("Basic Round")) lists[0]->setCurrentRow(row);
    ASSERT_EQ(lists[1]->count(), 2);
    for (int row = 0; row < lists[1]->count(); ++row)
        if (lists[1]->item(row)->text() == QStringLiteral("Round")) lists[1]->setCurrentRow(row);
    Picture::canvas* document = Picture::canvas::GetCanvasMainBuffer();
    QWidget* view = viewOf(document);
    ASSERT_NE(view, nullptr);
    const QPoint middle(view->width() / 2, view->height() / 2);
    const auto actionNamed = [](QMenu* menu, const QString& text) -> QAction* {
        for (QAction* action : menu->actions())
            if (action->text() == text || action->objectName() == text) return action;
        return nullptr;
    };

    QTest::mouseClick(view, Qt::RightButton, {}, middle);
    QMenu* menu = window().contextMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->objectName(), QStringLiteral("ContextMenu|BrushTool"));
    QAction* round = actionNamed(menu, QStringLiteral("Round"));
    QAction* large = actionNamed(menu, QStringLiteral("Large Round"));
    ASSERT_TRUE(round && large);
    EXPECT_TRUE(round->isChecked());
    EXPECT_FALSE(large->isChecked());
    large->trigger();
    EXPECT_FLOAT_EQ(active_brush().bdef.radius, 16.0f) << "the picked variant is the brush";
    QAction* larger = actionNamed(menu, QStringLiteral("MenuBrushTool|IncreaseSize"));
    ASSERT_NE(larger, nullptr);
    larger->trigger();
    EXPECT_NEAR(active_brush().bdef.radius, 17.0f, 0.001f);

    // Another tool's menu replaces it.
    ASSERT_TRUE(Tools::set_tool(31));
    QTest::mouseClick(view, Qt::RightButton, {}, middle);
    menu = window().contextMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->objectName(), QStringLiteral("ContextMenu|Magnifier"));
    QAction* zoomIn = actionNamed(menu, QStringLiteral("MenuWindow|Zoom_In"));
    ASSERT_NE(zoomIn, nullptr);
    const int zoom = document->zoom;
    zoomIn->trigger();
    EXPECT_GT(document->zoom, zoom);
    ASSERT_TRUE(Tools::set_tool(Tools::kBrushToolNumber));
}

// The layer adjuster's menu lists the layers under the click; picking one
// selects it.
TEST_F(OnScreenShell, TheLayerAdjustersMenuListsTheLayersUnderTheClick) {
    Picture::canvas* document = Picture::canvas::GetCanvasMainBuffer();
    QWidget* view = viewOf(document);
    ASSERT_NE(view, nullptr);
    window().runMenuItem("MenuLayers|New_Layer");
    window().runMenuItem("MenuLayers|New_Layer");
    int made = 0;
    Layers::for_all_floaters_in_group(document, [&](Picture::cruiser* item) { item->name = std::string(made++ == 0 ? "Ground" : "Sky"); });
    ASSERT_EQ(made, 2);
    ASSERT_TRUE(Tools::set_tool(2));
    orvella_test::AtScopeExit brush([] { Tools::set_tool(Tools::kBrushToolNumber); });
    const QPoint middle(view->width() / 2, view->height() / 2);
    QTest::mouseClick(view, Qt::RightButton, {}, middle);
    QMenu* menu = window().contextMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->objectName(), QStringLiteral("ContextMenu|LayerAdjuster"));
    std::vector<QAction*> layers;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator()) break;
        layers.push_back(action);
    }
    ASSERT_EQ(layers.size(), 2u) << "both new layers lie under the click";
    EXPECT_EQ(layers.front()->text(), QStringLiteral("Sky")) << "the topmost first";
    EXPECT_EQ(layers.back()->text(), QStringLiteral("Ground"));
    layers.back()->trigger();
    const std::vector<Picture::cruiser*>& selected = document->GetSelectedLayers();
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(QString::fromUtf8(selected[0]->name.GetUTF8()), layers.back()->text());
}

// Keys typed in the view reach the current tool: Return ends a chain of
// straight segments.
TEST_F(OnScreenShell, ReturnInTheViewEndsAChainOfStraightSegments) {
    Picture::canvas* document = Picture::canvas::GetCanvasMainBuffer();
    QWidget* view = viewOf(document);
    ASSERT_NE(view, nullptr);
    Tools::external_set_draw_style_brush(true);
    orvella_test::AtScopeExit freehand([] { Tools::external_set_draw_style_brush(false); });
    const QPoint middle(view->width() / 2, view->height() / 2);
    QTest::mouseClick(view, Qt::LeftButton, {}, middle);
    ASSERT_TRUE(Tools::segmented_strokes().gotOrigin);
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_FALSE(Tools::segmented_strokes().gotOrigin);
}

// The brush ghost follows the pointer over the picture and goes when the
// pointer leaves it.
TEST_F(OnScreenShell, TheBrushGhostFollowsThePointer) {
    Picture::canvas* document = Picture::canvas::GetCanvasMainBuffer();
    QWidget* view = viewOf(document);
    ASSERT_NE(view, nullptr);
    view->activateWindow();
    QApplication::setActiveWindow(view->window());
    auto* area = static_cast<Document::QtUi::EditArea*>(
        dynamic_cast<Document::QtUi::DocWindow*>(Document::window_of(document))->GetEditArea());
    Document::CBrushGhost* ghost = Document::GetAreaGhost(area);
    ASSERT_NE(ghost, nullptr) << "the area has its ghost";
    // At actual pixels the two variants' ghosts differ in size whatever
    // room the window gives the view.
    window().runMenuItem("MenuWindow|Zoom_to_Actual_Pixels");
    ASSERT_EQ(document->zoom, 0x10000);
    const QPoint at(view->width() / 2 + 7, view->height() / 2 + 5);
    QMouseEvent hover(QEvent::MouseMove, at, view->mapToGlobal(at), Qt::NoButton, Qt::NoButton, {});
    QApplication::sendEvent(view, &hover);
    EXPECT_TRUE(ghost->isGhostVisible());
    // Another variant: the ghost takes its size at the next move.
    auto* overlay = dynamic_cast<Document::COverlayBrushGhost*>(ghost);
    QDockWidget* selector = window().palette("Brushes");
    ASSERT_NE(selector, nullptr);
    QListWidget* variants = selector->findChildren<QListWidget*>()[1];
    if (overlay != nullptr && variants->count() == 2) {
        const auto pick = [&](const QString& name) {
            for (int row = 0; row < variants->count(); ++row)
                if (variants->item(row)->text() == name) variants->setCurrentRow(row);
        };
        pick(QStringLiteral("Round"));
        const int small = overlay->ghostRect().right - overlay->ghostRect().left;
        pick(QStringLiteral("Large Round"));
        EXPECT_FALSE(ghost->isGhostVisible()) << "the old ghost goes with the old brush";
        const QPoint next = at + QPoint(3, 0);
        QMouseEvent again(QEvent::MouseMove, next, view->mapToGlobal(next), Qt::NoButton, Qt::NoButton, {});
        QApplication::sendEvent(view, &again);
        EXPECT_TRUE(ghost->isGhostVisible());
        EXPECT_GT(overlay->ghostRect().right - overlay->ghostRect().left, small);
    } else {
        ADD_FAILURE() << "the enhanced ghost and the Basic Round variants are expected";
    }
    QCursor::setPos(view->mapToGlobal(QPoint(-40, -40)));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(view, &leave);
    EXPECT_FALSE(ghost->isGhostVisible());
}

// The pointer leaving the view for a panel floating over it (the pointer
// still over the view's rectangle), or while another window has the
// keyboard, takes the ghost away too, and so does another tool chosen.
TEST_F(OnScreenShell, TheBrushGhostGoesWhenThePointerLeavesForAWindowAboveTheView) {
    Picture::canvas* document = Picture::canvas::GetCanvasMainBuffer();
    QWidget* view = viewOf(document);
    ASSERT_NE(view, nullptr);
    view->activateWindow();
    QApplication::setActiveWindow(view->window());
    auto* area = static_cast<Document::QtUi::EditArea*>(
        dynamic_cast<Document::QtUi::DocWindow*>(Document::window_of(document))->GetEditArea());
    Document::CBrushGhost* ghost = Document::GetAreaGhost(area);
    ASSERT_NE(ghost, nullptr);
    window().runMenuItem("MenuWindow|Zoom_to_Actual_Pixels");
    for (const bool keyed : {true, false}) {
        SCOPED_TRACE(keyed ? "the window has the keyboard" : "another window has the keyboard");
        view->activateWindow();
        QApplication::setActiveWindow(view->window());
        const QPoint at(view->width() / 2 + 9, view->height() / 2 + 4);
        QMouseEvent hover(QEvent::MouseMove, at, view->mapToGlobal(at), Qt::NoButton, Qt::NoButton, {});
        QApplication::sendEvent(view, &hover);
        ASSERT_TRUE(ghost->isGhostVisible());
        QWidget other;
        if (!keyed) {
            other.show();
            QApplication::setActiveWindow(&other);
        }
        QCursor::setPos(view->mapToGlobal(at + QPoint(6, 0)));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(view, &leave);
        EXPECT_FALSE(ghost->isGhostVisible());
    }
    view->activateWindow();
    QApplication::setActiveWindow(view->window());
    // Another tool chosen while the ghost shows (the text tool's key, the
    // pointer over the picture): the brush's ghost goes with the brush.
    const QPoint at(view->width() / 2 + 11, view->height() / 2 + 2);
    QMouseEvent hover(QEvent::MouseMove, at, view->mapToGlobal(at), Qt::NoButton, Qt::NoButton, {});
    QApplication::sendEvent(view, &hover);
    ASSERT_TRUE(ghost->isGhostVisible());
    ASSERT_TRUE(Tools::set_tool(Tools::kTextToolNumber));
    EXPECT_FALSE(ghost->isGhostVisible()) << "the text tool took over";
    ASSERT_TRUE(Tools::set_tool(Tools::kBrushToolNumber));
}

// With a cloning brush an option-click makes the document the clone source
// at that point, and the next stroke paints what lies there.
TEST_F(OnScreenShell, AnOptionClickSetsTheCloneSourceAndTheNextStrokeClonesFromIt) {
    Picture::canvas* document = Picture::canvas::GetCanvasMainBuffer();
    QWidget* view = viewOf(document);
    ASSERT_NE(view, nullptr);
    const QPoint middle(view->width() / 2, view->height() / 2);
    const QPoint source = middle - QPoint(0, 60), target = middle + QPoint(0, 60);
    Drag(view, source - QPoint(40, 0), source + QPoint(40, 0));
    const uint32_t blank = PixelAt(document, target);
    ASSERT_NE(PixelAt(document, source + QPoint(20, 0)), blank) << "something to clone";

    Brush::clone_control_state saved = *engine().clone_control;
    *engine().clone_control = Brush::clone_control_state{};
    orvella_test::AtScopeExit restore([&] {
        *engine().clone_control = saved;
        Picture::clone_source = nullptr;
        active_brush().bdef.clone_sample = 0;
        active_brush().bdef.clone_type = 0;
    });
    active_brush().bdef.pen_type = 11; // clone opacity
    active_brush().bdef.clone_sample = 1;
    active_brush().bdef.clone_type = 0;
    active_brush().bdef.opacity = 1.0f;
    set_pen_type(Brush::ActiveBrushOwner::get());
    ASSERT_EQ(build_brush(Brush::ActiveBrushOwner::get().engine(),
                          Brush::ActiveBrushOwner::get().brush(), nullptr, nullptr),
              Brush::kBuildDone);

    QTest::mouseClick(view, Qt::LeftButton, Qt::AltModifier, source);
    EXPECT_EQ(Picture::clone_source, document);
    EXPECT_EQ(engine().clone_control->clone_cnt, 1);
    EXPECT_EQ(engine().clone_control->clone_awaiting, 1)
        << "the destination comes with the next press";
    // The stroke starts 40 pixels left of the target row's middle: it copies
    // the source row from its middle on.
    Drag(view, target - QPoint(40, 0), target + QPoint(40, 0));
    EXPECT_EQ(engine().clone_control->clone_awaiting, 0);
    EXPECT_EQ(PixelAt(document, target - QPoint(20, 0)), PixelAt(document, source + QPoint(20, 0)));
    EXPECT_NE(PixelAt(document, target - QPoint(20, 0)), blank);
}

// Turning the pen over to its eraser end chooses the eraser; the tip back
// brings the brush back.
TEST_F(OnScreenShell, EachPenEndBringsBackItsOwnTool) {
    Tools::pen_ends().reset();
    orvella_test::AtScopeExit forget([] { Tools::pen_ends().reset(); });
    const auto device = [](const char* name, QPointingDevice::PointerType type) {
        return std::make_unique<QPointingDevice>(name, 4343, QInputDevice::DeviceType::Stylus, type,
                                                 QInputDevice::Capability::Pressure, 1, 3);
    };
    const auto tip = device("test tip", QPointingDevice::PointerType::Pen);
    const auto eraser = device("test eraser", QPointingDevice::PointerType::Eraser);
    Document::QtUi::TabletBridge& bridge = Document::QtUi::TabletBridge::Install();
    bridge.postProximity(tip.get(), true);
    EXPECT_EQ(Tools::g_Tool().number(), Tools::kBrushToolNumber);
    bridge.postProximity(tip.get(), false);
    bridge.postProximity(eraser.get(), true);
    EXPECT_EQ(Tools::g_Tool().number(), 28);
    EXPECT_TRUE(window().toolButton(28) == nullptr || window().toolButton(28)->isChecked())
        << "the toolbox shows it";
    bridge.postProximity(eraser.get(), false);
    bridge.postProximity(tip.get(), true);
    EXPECT_EQ(Tools::g_Tool().number(), Tools::kBrushToolNumber);
    EXPECT_EQ(Tools::pen_ends().records().size(), 2u);
}

TEST_F(OnScreenShell, QuittingAsksAboutChangedDocumentsAndTheSocketNeverCloses) {
    Picture::canvas* document = Picture::canvas::GetCanvasMainBuffer();
    QWidget* view = viewOf(document);
    ASSERT_NE(view, nullptr);
    const QPoint middle(view->width() / 2, view->height() / 2);
    Drag(view, middle - QPoint(40, 0), middle + QPoint(40, 0));
    ASSERT_TRUE(document->changes);
    const std::string name = document->name.GetUTF8();

    // Someone is at the screen, but a request of the socket cannot ask them.
    UI::SetAttendance(UI::Attendance::Attended);
    for (const Request& request : {Request{"quit", ""}, Request{"close-all", ""}}) {
        const std::string refused = shell->handleRemote(request);
        EXPECT_NE(refused.find("\u201C" + name + "\u201D"), std::string::npos) << refused;
    }
    EXPECT_EQ(questions, 0);
    EXPECT_EQ(terminations, 0);
    EXPECT_EQ(area()->subWindowList().size(), 1);

    // The menu's Quit asks; Cancel keeps everything. While the question is
    // up, requests of the socket change nothing under it.
    std::string meanwhile;
    AnswerNextQuestion(QMessageBox::Cancel,
                       [&] { meanwhile = shell->handleRemote({"close-all", "without-asking"}); });
    window().action("MenuFile|Quit")->trigger();
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(meanwhile, "the program waits for an answer in its window; nothing was done");
    EXPECT_EQ(terminations, 0);
    EXPECT_EQ(Picture::canvas::GetCanvasMainBuffer(), document);

    // The window's close button quits the same way; Discard lets it go.
    AnswerNextQuestion(QMessageBox::Discard);
    window().close();
    EXPECT_EQ(questions, 2);
    EXPECT_EQ(terminations, 1);
    SettleWindows();
    EXPECT_EQ(Picture::canvas::GetCanvasMainBuffer(), nullptr);
    EXPECT_TRUE(area()->subWindowList().isEmpty());
}

// The Window menu's view items and their keys zoom, fit and turn the view of
// the document in front.
TEST_F(OnScreenShell, ViewItemsAndTheirKeysZoomAndTurnTheView) {
    Picture::canvas* document = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(document, nullptr);
    QWidget* view = viewOf(document);
    ASSERT_NE(view, nullptr);
    struct Item {
        const char* key;
        const char* keys;
    } const items[] = {{"MenuWindow|Zoom_In", "Ctrl++"},
                       {"MenuWindow|Zoom_Out", "Ctrl+-"},
                       {"MenuWindow|Zoom_To_Fit", "Ctrl+0"},
                       {"MenuWindow|Zoom_to_Actual_Pixels", "Ctrl+1"}};
    for (const Item& item : items) {
        QAction* action = window().action(item.key);
        ASSERT_NE(action, nullptr) << item.key;
        EXPECT_EQ(action->shortcut(), QKeySequence(QString::fromLatin1(item.keys))) << item.key;
    }
    // The items' states follow the program as when the menu opens.
    const auto run = [&](const char* key) {
        window().refreshCommandStates();
        ASSERT_TRUE(window().action(key)->isEnabled()) << key;
        window().action(key)->trigger();
    };
    run("MenuWindow|Zoom_to_Actual_Pixels");
    ASSERT_EQ(document->zoom, 0x10000);
    run("MenuWindow|Zoom_In");
    EXPECT_GT(document->zoom, 0x10000);
    run("MenuWindow|Zoom_Out");
    EXPECT_EQ(document->zoom, 0x10000);
    run("MenuWindow|Zoom_Out");
    EXPECT_LT(document->zoom, 0x10000);
    run("MenuWindow|Zoom_to_Actual_Pixels");
    EXPECT_EQ(document->zoom, 0x10000);

    run("MenuWindow|Rotate_90_CCW");
    EXPECT_NEAR(document->rotation / 65536.0, 1.5707963, 1e-4);
    run("MenuWindow|Reset_Rotate_Document");
    EXPECT_EQ(document->rotation, 0);

    // Ctrl and the wheel over the view zoom in.
    QWheelEvent wheel(QPointF(30, 40), view->mapToGlobal(QPointF(30, 40)), {}, QPoint(0, 120), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view, &wheel);
    EXPECT_GT(document->zoom, 0x10000);
}

// Next and Previous Document bring the other tab to the front.
TEST_F(OnScreenShell, NextAndPreviousDocumentSwitchTabs) {
    Picture::canvas* first = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_EQ(shell->handle({"open", kPicture}), "");
    Picture::canvas* second = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(first, second);
    const auto run = [&](const char* key) {
        window().refreshCommandStates();
        window().action(key)->trigger();
    };
    run("MenuOther|Next_Document");
    EXPECT_EQ(Picture::canvas::GetCanvasMainBuffer(), first);
    EXPECT_EQ(area()->activeSubWindow(), area()->subWindowList().first());
    run("MenuOther|Previous_Document");
    EXPECT_EQ(Picture::canvas::GetCanvasMainBuffer(), second);
    EXPECT_EQ(area()->activeSubWindow(), area()->subWindowList().last());
}

// A help page that is online says so when the network cannot be reached.
TEST_F(OnScreenShell, HelpWithoutANetworkSaysSo) {
    static std::vector<std::string> reported;
    reported.clear();
    struct : UI::IFrameworkReport {
        void Report(const std::string& line) override { reported.push_back(line); }
    } collect;
    UI::FrameworkReport::set(&collect);
    UI::SetAttendance(UI::Attendance::Unattended);
    QAction* help = window().action("MenuHelp|HelpTopics");
    ASSERT_NE(help, nullptr);
    help->trigger();
    UI::FrameworkReport::set(nullptr);
    ASSERT_FALSE(reported.empty());
    EXPECT_NE(reported.back().find("network"), std::string::npos) << reported.back();
}

// A file opened over the socket while the window runs: what its reading
// says (the note of a PSD on what it left out) goes into the reply.
TEST_F(OnScreenShell, TheNoteOfAFileOpenedOverTheSocketIsInTheReply) {
    format_tests::PsdRecord curves;
    curves.name = "Curves 1";
    curves.blocks.push_back({"curv", std::vector<uint8_t>(4, 0)});
    const std::vector<uint8_t> bytes = format_tests::LayeredPsd(2, 2, 3, 3, {curves});
    const std::string path = scratch.write("adjusted.psd", std::string(bytes.begin(), bytes.end()));
    const RequestAnswer answer = shell->answerRemote({"open", path});
    EXPECT_EQ(answer.error, "");
    EXPECT_NE(answer.told.find(path + ": what this program cannot hold is left out or changed, the rest kept: layer "
                                      "\"Curves 1\": a curves adjustment layer (left out)"),
              std::string::npos)
        << answer.told;
    EXPECT_EQ(ReplyLine(answer).rfind("ok " + path + ": ", 0), 0u);
}

TEST_F(OnScreenShell, DocumentsClosedWithoutAskingLeaveNoEmptyTab) {
    ASSERT_EQ(shell->handle({"open", kPicture}), "");
    ASSERT_EQ(area()->subWindowList().size(), 2);
    EXPECT_EQ(shell->handleRemote({"close-all", "without-asking"}), "");
    SettleWindows();
    EXPECT_TRUE(area()->subWindowList().isEmpty());
    EXPECT_EQ(window().windowTitle(), QStringLiteral("Orvella"));
    EXPECT_EQ(shell->handleRemote({"save", scratch.path() + "/none.png"}), "no document to save");

    ASSERT_EQ(shell->handle({"open", kPicture}), "");
    EXPECT_EQ(area()->subWindowList().size(), 1);
    // Ctrl+W closes the document in front and its tab.
    window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    QWidget* view = viewOf(Picture::canvas::GetCanvasMainBuffer());
    ASSERT_NE(view, nullptr);
    view->setFocus();
    QTest::keyClick(view, Qt::Key_W, Qt::ControlModifier);
    SettleWindows();
    EXPECT_TRUE(area()->subWindowList().isEmpty());
    EXPECT_EQ(Picture::canvas::GetCanvasMainBuffer(), nullptr);
}

// The event loop polls the request socket only while a connection is open
// (or work waits): a program with nothing to do sets no timer of its own.
TEST_F(OnScreenShell, TheLoopPollsRequestsOnlyWhileAConnectionIsOpen) {
    std::string error;
    const std::string folder = scratch.path() + "/requests";
    ASSERT_TRUE(shell->listen(folder, error)) << error;
    EventLoopBridge bridge(*shell);
    bridge.watchRequests();
    bridge.beforeWait();
    EXPECT_FALSE(bridge.pollTimerActive()) << "nothing waits";

    const int client = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = RequestSocketPath(folder);
    std::strcpy(address.sun_path, path.c_str());
    ASSERT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // The listening socket wakes the loop; the open connection is polled.
    EXPECT_TRUE(QTest::qWaitFor([&] { return shell->server().connectionCount() == 1; }, 5000));
    EXPECT_TRUE(bridge.pollTimerActive());
    const std::string line = "command Menu|NoSuchItem\n";
    ASSERT_EQ(::send(client, line.data(), line.size(), MSG_NOSIGNAL), ssize_t(line.size()));
    std::string reply;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            char buffer[256];
            const ssize_t got = ::recv(client, buffer, sizeof buffer, MSG_DONTWAIT);
            if (got > 0) reply.append(buffer, size_t(got));
            return reply.find('\n') != std::string::npos;
        },
        5000));
    EXPECT_EQ(reply, "error no command Menu|NoSuchItem\n");
    ::close(client);
    EXPECT_TRUE(QTest::qWaitFor([&] { return shell->server().connectionCount() == 0; }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !bridge.pollTimerActive(); }, 5000)) << "the loop may sleep again";
}

// Saving is long work: the busy cursor shows while it runs, the windows go
// on painting (a repaint asked for before the save is done during it), and
// the cursor comes back afterwards.
TEST_F(OnScreenShell, ASaveShowsTheBusyCursorAndTheWindowsPaintMeanwhile) {
    ASSERT_EQ(shell->handle({"open", kPicture}), "");
    Picture::canvas* document = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(document, nullptr);
    auto* progress = dynamic_cast<ProgressWindow*>(&Resources::ProgressHost::get());
    ASSERT_NE(progress, nullptr) << "the on-screen parts show progress";
    QWidget* view = viewOf(document);
    ASSERT_NE(view, nullptr);
    SettleWindows();
    struct PaintWatch : QObject {
        ProgressWindow* progress = nullptr;
        int duringWork = 0;
        bool busyCursor = false;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint && progress->busy()) {
                ++duringWork;
                busyCursor = QApplication::overrideCursor() != nullptr &&
                             QApplication::overrideCursor()->shape() == Qt::WaitCursor;
            }
            return false;
        }
    } watch;
    watch.progress = progress;
    view->installEventFilter(&watch);
    view->update();
    const FileIO::SaveOutcome saved = FileIO::write_out_file(document, scratch.path() + "/busy.rif", {});
    view->removeEventFilter(&watch);
    ASSERT_EQ(saved.status, FileIO::kSaved) << saved.error;
    EXPECT_GT(watch.duringWork, 0);
    EXPECT_TRUE(watch.busyCursor);
    EXPECT_FALSE(progress->busy());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace
