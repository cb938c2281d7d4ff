// The layers panel in the started program: its opacity slider and its two
// composite-method lists follow the current layer and change it, a layer
// stays chosen through Undo and Redo of the layer commands, the thumbnails
// follow a drop and its undo, its list
// keeps its columns and row heights usable, and keys typed while it has the
// focus still reach the window's menu items. The main window fits a small
// screen whatever the panels show, its tabs mark unsaved changes, and the
// brush ghost follows the brush size keys at once.
#include "document/documents.h"
#include "document/enhanced_ghost.h"
#include "document/ghost_drawing.h"
#include "document_qt/edit_area_view.h"
#include "document_qt/qt_doc_window.h"
#include "document_qt/qt_edit_area.h"
#include "document/zoom.h"
#include "palettes/change_flag.h"
#include "palettes/thumbnails.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "rip/combine_methods.h"
#include "masks/channel_list.h"
#include "selection/rect_selection.h"
#include "ui/layers_panel.h"
#include "ui/qt_framework.h"
#include "ui/user_experience.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidgetItemIterator>

#include "window_fixture.h"

#include <QDialog>
#include <QLineEdit>

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace {

using namespace Zantiq::Orvella;

class LayersPanelShell : public window_test::WindowTest {
protected:
    QWidget* palette() { return panel->parentWidget(); }
    QSlider* opacitySlider() {
        for (QSlider* slider : palette()->findChildren<QSlider*>())
            if (slider->maximum() == 65535) return slider;
        return nullptr;
    }
    UI::ListChoiceBox* choiceBox(const char* source) {
        return palette()->findChild<UI::ListChoiceBox*>(QString::fromLatin1(source));
    }
    Picture::layer* newLayer() {
        window().runMenuItem("MenuLayers|New_Layer");
        return dynamic_cast<Picture::layer*>(document->selected_cruiser);
    }
    // The panel's row of a layer, or null.
    QTreeWidgetItem* rowOf(Picture::cruiser* item) {
        for (int i = 0; i < panel->topLevelItemCount(); ++i)
            if (auto* listed = panel->itemOf(panel->topLevelItem(i)); listed && static_cast<Picture::cruiser*>(*listed) == item)
                return panel->topLevelItem(i);
        return nullptr;
    }
    // A click on a layer's name, as the user selects it.
    void clickRow(Picture::cruiser* item) {
        QTreeWidgetItem* row = rowOf(item);
        ASSERT_NE(row, nullptr);
        panel->scrollToItem(row);
        const QRect cell = panel->visualItemRect(row);
        const int x = panel->columnViewportPosition(UI::LayersPanel::kName) + panel->columnWidth(UI::LayersPanel::kName) * 3 / 4;
        QTest::mouseClick(panel->viewport(), Qt::LeftButton, {}, QPoint(x, cell.center().y()));
    }

    Document::QtUi::EditArea* editArea() {
        auto* doc = dynamic_cast<Document::QtUi::DocWindow*>(Document::window_of(document));
        return doc ? static_cast<Document::QtUi::EditArea*>(doc->GetEditArea()) : nullptr;
    }
    // The heights of all the list's rows, top to bottom.
    std::vector<int> rowHeights() {
        std::vector<int> heights;
        for (QTreeWidgetItemIterator it(panel); *it; ++it) heights.push_back(panel->visualItemRect(*it).height());
        return heights;
    }
    void activate() {
        window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    }
    // Gives the thumbnails the moment they take to follow the pixels; the
    // first row whose thumbnail still differs from its layer's pixels.
    std::string thumbnailsBehind() {
        screen_check::SettleThumbnails();
        return screen_check::ThumbnailMismatch(*panel);
    }
    // The height of the list's rows that shows within the palette's scroller.
    int visibleListHeight() {
        QWidget* scroller = palette()->parentWidget();
        const QRect list(panel->viewport()->mapTo(scroller, QPoint(0, 0)), panel->viewport()->size());
        return (list & scroller->rect()).height();
    }

};

// The slider shows the current layer's opacity whenever another layer
// becomes current: a new layer's, then the one chosen in the list.
TEST_F(LayersPanelShell, TheOpacitySliderShowsTheCurrentLayersOpacity) {
    QSlider* opacity = opacitySlider();
    ASSERT_NE(opacity, nullptr);
    Picture::layer* first = newLayer();
    ASSERT_NE(first, nullptr);
    opacity->setValue(32768);
    ASSERT_EQ(first->opacity, 32768);

    Picture::layer* second = newLayer();
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, first);
    EXPECT_EQ(second->opacity, 65535);
    EXPECT_EQ(opacity->value(), 65535) << "a new layer shows its own opacity";

    clickRow(first);
    ASSERT_EQ(document->selected_cruiser, first);
    EXPECT_EQ(opacity->value(), 32768) << "choosing the first layer again shows its opacity";
    clickRow(second);
    EXPECT_EQ(opacity->value(), 65535);
}

// A click in the opacity slider's groove moves it there, and the current
// layer's opacity with it, on either side of the handle.
TEST_F(LayersPanelShell, AClickInTheOpacityGrooveMovesTheSliderThere) {
    QSlider* opacity = opacitySlider();
    ASSERT_NE(opacity, nullptr);
    Picture::layer* layer = newLayer();
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(opacity->value(), 65535);
    QStyleOptionSlider option;
    option.initFrom(opacity);
    option.orientation = Qt::Horizontal;
    option.minimum = opacity->minimum();
    option.maximum = opacity->maximum();
    const QRect groove =
        opacity->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, opacity);
    for (const double at : {0.25, 0.6}) {
        SCOPED_TRACE(at);
        const QPoint click(groove.x() + int(groove.width() * at), opacity->height() / 2);
        QTest::mouseClick(opacity, Qt::LeftButton, {}, click);
        screen_check::Settle();
        EXPECT_NEAR(opacity->value(), 65535 * at, 65535 * 0.08) << "the slider went where it was clicked";
        EXPECT_EQ(layer->opacity, opacity->value()) << "and the layer's opacity with it";
    }
}

// Beside the slider the opacity shows as a percentage, named above it: the
// user's drags and the current layer's own opacity alike.
TEST_F(LayersPanelShell, TheOpacityShowsItsPercentageAndName) {
    QSlider* opacity = opacitySlider();
    ASSERT_NE(opacity, nullptr);
    auto* number = palette()->findChild<QLabel*>(QStringLiteral("layer-opacity-percent"));
    ASSERT_NE(number, nullptr);
    bool named = false;
    for (QLabel* label : palette()->findChildren<QLabel*>()) named = named || label->text() == QStringLiteral("Opacity");
    EXPECT_TRUE(named);
    Picture::layer* first = newLayer();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(number->text(), QStringLiteral("100%"));
    opacity->setValue(32768);
    EXPECT_EQ(number->text(), QStringLiteral("50%"));
    Picture::layer* second = newLayer();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(number->text(), QStringLiteral("100%")) << "the new layer's";
    clickRow(first);
    EXPECT_EQ(number->text(), QStringLiteral("50%")) << "the first layer's again";
}

// Both lists show the methods, follow the current layer, and a pick changes
// the layer with an undo step.
TEST_F(LayersPanelShell, TheCompositeMethodListsFollowTheCurrentLayerAndAPickChangesIt) {
    UI::ListChoiceBox* methods = choiceBox("layer-merge-modes");
    UI::ListChoiceBox* depths = choiceBox("layer-depth-merge-modes");
    ASSERT_NE(methods, nullptr);
    ASSERT_NE(depths, nullptr);
    EXPECT_FALSE(methods->isEnabled()) << "the canvas alone has no composite method";
    EXPECT_FALSE(depths->isEnabled());

    Picture::layer* made = newLayer();
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(methods->count(), 22);
    ASSERT_EQ(depths->count(), 4);
    EXPECT_TRUE(methods->isEnabled());
    EXPECT_TRUE(depths->isEnabled());
    EXPECT_EQ(methods->currentText(), QStringLiteral("Default"));
    EXPECT_EQ(depths->currentText(), QStringLiteral("Ignore"));

    const struct {
        UI::ListChoiceBox* box;
        const char* entry;
        int16_t Picture::layer::*field;
        int16_t value;
    } picks[] = {{methods, "Multiply", &Picture::layer::composite_method, Umbral::MergeModes::alg_multiply},
                 {depths, "Subtract", &Picture::layer::depth_method, 2}};
    for (const auto& pick : picks) {
        SCOPED_TRACE(pick.entry);
        const int index = pick.box->findText(QString::fromLatin1(pick.entry));
        ASSERT_GE(index, 0);
        pick.box->setCurrentIndex(index);
        emit pick.box->activated(index);
        EXPECT_EQ(made->*pick.field, pick.value);
        EXPECT_EQ(pick.box->currentText(), QString::fromLatin1(pick.entry));
        window().runMenuItem("MenuEdit|Undo");
        EXPECT_EQ(made->*pick.field, 0) << "the pick is one undo step";
    }

    // Another layer shows its own method.
    made->composite_method = Umbral::MergeModes::alg_screen;
    Picture::layer* other = newLayer();
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(methods->currentText(), QStringLiteral("Default"));
    clickRow(made);
    EXPECT_EQ(methods->currentText(), QStringLiteral("Screen"));
}

// A native document opened shows its current layer's methods at once: the
// highlighted row's composite and depth lists are filled and can be picked
// from before any click.
TEST_F(LayersPanelShell, AnOpenedDocumentsCurrentLayerShowsItsMethods) {
    MakeTwoLayers();
    auto* sky = dynamic_cast<Picture::layer*>(document->selected_cruiser);
    ASSERT_NE(sky, nullptr);
    sky->composite_method = Umbral::MergeModes::alg_multiply;
    sky->depth_method = 2;
    const std::string path = scratch.path() + "/two_layers.rif";
    ASSERT_EQ(shell->handleRemote({"save", path}), "");
    ASSERT_EQ(shell->handle({"open", path}), "");
    Picture::canvas* opened = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(opened, document);
    screen_check::Settle();
    ASSERT_NE(opened->selected_cruiser, nullptr) << "the saved current layer is current again";
    QTreeWidgetItem* highlighted = nullptr;
    for (QTreeWidgetItemIterator it(panel); *it; ++it)
        if ((*it)->isSelected()) highlighted = *it;
    ASSERT_NE(highlighted, nullptr);
    ASSERT_EQ(static_cast<Picture::cruiser*>(*panel->itemOf(highlighted)), opened->selected_cruiser);
    UI::ListChoiceBox* methods = choiceBox("layer-merge-modes");
    UI::ListChoiceBox* depths = choiceBox("layer-depth-merge-modes");
    ASSERT_TRUE(methods && depths);
    EXPECT_TRUE(methods->isEnabled());
    EXPECT_TRUE(depths->isEnabled());
    EXPECT_EQ(methods->currentText(), QStringLiteral("Multiply"));
    EXPECT_EQ(depths->currentText(), QStringLiteral("Subtract"));
}

// Choosing another layer in the list is no change of the document: an
// unchanged document stays unchanged and closes without a question.
TEST_F(LayersPanelShell, ChoosingALayerLeavesTheDocumentUnchanged) {
    MakeTwoLayers();
    const std::string path = scratch.path() + "/chosen.rif";
    ASSERT_EQ(shell->handleRemote({"save", path}), "");
    ASSERT_EQ(shell->handle({"open", path}), "");
    Picture::canvas* opened = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(opened, document);
    document = opened;
    screen_check::Settle();
    ASSERT_FALSE(opened->changes);
    Picture::cruiser* before = opened->selected_cruiser;
    for (QTreeWidgetItemIterator it(panel); *it; ++it) {
        Picture::cruiser* item = static_cast<Picture::cruiser*>(*panel->itemOf(*it));
        if (item == before || item == opened) continue;
        clickRow(item);
        ASSERT_EQ(opened->selected_cruiser, item);
        break;
    }
    ASSERT_NE(opened->selected_cruiser, before) << "another layer is current";
    EXPECT_FALSE(opened->changes);
    clickRow(opened);
    EXPECT_FALSE(opened->changes) << "nor is choosing the canvas";
    // Closing it asks nothing (with someone there to be asked).
    WhenDialogShows([](QDialog& dialog) { dialog.reject(); });
    Menu("MenuFile|Close");
    screen_check::Settle();
    EXPECT_EQ(dialogsShown, 0);
    EXPECT_NE(Picture::canvas::GetCanvasMainBuffer(), opened);
}

// Undo and Redo of the layer commands leave a layer chosen, in the document
// and in the list: the one chosen before the command, else the nearest; so
// the items that work on the current layer (Drop, Drop and Select, Delete
// Layer, Duplicate Layer) stay enabled.
TEST_F(LayersPanelShell, ALayerStaysChosenThroughUndoAndRedoOfLayerCommands) {
    MakeTwoLayers();
    Picture::cruiser* sky = document->selected_cruiser;
    ASSERT_NE(sky, nullptr);
    Picture::cruiser* ground = Picture::cruiser::FromLink(sky->link.prev);
    ASSERT_EQ(ground->name, "Ground");
    auto chosen = [&](Picture::cruiser* expected, const char* after) {
        SCOPED_TRACE(after);
        screen_check::Settle();
        ASSERT_NE(expected, nullptr);
        EXPECT_EQ(document->selected_cruiser, expected);
        QTreeWidgetItem* row = rowOf(expected);
        ASSERT_NE(row, nullptr);
        EXPECT_TRUE(row->isSelected()) << "the list shows it chosen";
        // The items' states as the menu shows them when it opens (one
        // refresh for all four).
        window().refreshCommandStates();
        for (const char* key : {"MenuLayers|Drop", "MenuLayers|Drop_and_Select", "MenuLayers|Delete_Layer",
                                "MenuLayers|Duplicate_Layer"}) {
            QAction* action = window().action(key);
            ASSERT_NE(action, nullptr) << key;
            EXPECT_TRUE(action->isEnabled()) << key;
        }
    };
    chosen(sky, "made");
    Menu("MenuEdit|Undo");
    Menu("MenuEdit|Undo");
    chosen(ground, "undo of the stroke and of New Layer");
    Menu("MenuEdit|Redo");
    Menu("MenuEdit|Redo");
    chosen(sky, "redo of New Layer and the stroke");

    Menu("MenuLayers|New_Layer");
    Picture::cruiser* added = document->selected_cruiser;
    Menu("MenuEdit|Undo");
    chosen(sky, "undo of New Layer");
    Menu("MenuEdit|Redo");
    chosen(added, "redo of New Layer");
    Menu("MenuLayers|Delete_Layer");
    Menu("MenuEdit|Undo");
    chosen(added, "undo of Delete Layer");
    Menu("MenuEdit|Redo");
    chosen(sky, "redo of Delete Layer");
    clickRow(ground);
    Menu("MenuLayers|Delete_Layer");
    Menu("MenuEdit|Undo");
    chosen(ground, "undo of Delete Layer of the bottom layer");
    Menu("MenuEdit|Redo");
    chosen(sky, "redo of Delete Layer of the bottom layer");
    Menu("MenuEdit|Undo");
    chosen(ground, "Delete Layer of the bottom layer taken back again");
    clickRow(sky);

    Menu("MenuLayers|Group");
    Picture::cruiser* group = document->selected_cruiser;
    ASSERT_NE(group, sky);
    Menu("MenuEdit|Undo");
    chosen(sky, "undo of Group");
    Menu("MenuEdit|Redo");
    chosen(group, "redo of Group");
    Menu("MenuLayers|Ungroup");
    Menu("MenuEdit|Undo");
    chosen(group, "undo of Ungroup");
    Menu("MenuEdit|Redo");
    Menu("MenuEdit|Undo");
    Menu("MenuEdit|Undo");
    chosen(sky, "Group taken back");

    ASSERT_TRUE(Zantiq::Orvella::Selection::make_rect_selection(document, Rect{20, 30, 90, 150}, Zantiq::Orvella::Selection::kNew, false));
    Menu("MenuSelect|Float");
    ASSERT_NE(document->selected_cruiser, sky);
    Menu("MenuEdit|Undo");
    chosen(sky, "undo of Float");
}

// The name column takes the room the other columns leave and the user can
// widen it; the width chosen stays through rebuilds of the list.
// Layers > Lock locks the chosen layer as the row's lock box does, and the
// row shows it; choosing it again unlocks.
TEST_F(LayersPanelShell, LayersLockLocksTheChosenLayerAndItsRowShowsIt) {
    MakeTwoLayers();
    Picture::cruiser* sky = document->selected_cruiser;
    ASSERT_NE(sky, nullptr);
    screen_check::Settle();
    ASSERT_TRUE(enabled("MenuLayers|Lock"));
    for (const bool locked : {true, false}) {
        Menu("MenuLayers|Lock");
        screen_check::Settle();
        EXPECT_EQ((sky->flags & Picture::kCruiserLocked) != 0, locked);
        QTreeWidgetItem* row = rowOf(sky);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->checkState(UI::LayersPanel::kLocked) == Qt::Checked, locked);
        EXPECT_EQ(document->selected_cruiser, sky) << "the layer stays chosen";
    }
}

TEST_F(LayersPanelShell, TheNameColumnTakesThePanelsWidthAndTheUserCanWidenIt) {
    // The list keeps the user's width for the rest of the launch.
    relaunchAfter = true;
    newLayer();
    QHeaderView* header = panel->header();
    EXPECT_EQ(header->sectionResizeMode(UI::LayersPanel::kName), QHeaderView::Interactive);
    const int room = panel->viewport()->width();
    ASSERT_GT(room, 100);
    int others = 0;
    for (const int column : {UI::LayersPanel::kVisible, UI::LayersPanel::kLocked, UI::LayersPanel::kInfo})
        others += panel->columnWidth(column);
    EXPECT_EQ(panel->columnWidth(UI::LayersPanel::kName), room - others) << "the name fills the panel";
    EXPECT_GE(panel->columnWidth(UI::LayersPanel::kName), room / 3) << "of " << room;

    // The user drags the name column's right edge further right.
    const int before = panel->columnWidth(UI::LayersPanel::kName);
    const int edge = header->sectionViewportPosition(UI::LayersPanel::kName) + before - 1;
    const int y = header->height() / 2;
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(edge, y));
    QMouseEvent drag(QEvent::MouseMove, QPointF(edge + 60, y), header->viewport()->mapToGlobal(QPointF(edge + 60, y)),
                     Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(header->viewport(), &drag);
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(edge + 60, y));
    const int widened = panel->columnWidth(UI::LayersPanel::kName);
    EXPECT_GT(widened, before + 30);
    newLayer();
    EXPECT_EQ(panel->columnWidth(UI::LayersPanel::kName), widened) << "a rebuild keeps the user's width";
}

// Every row is one height, the thumbnails', the canvas row's too, before
// and after the list is read again.
TEST_F(LayersPanelShell, RowsKeepOneHeightThroughRebuilds) {
    newLayer();
    newLayer();
    const std::vector<int> first = rowHeights();
    ASSERT_EQ(first.size(), 3u);
    EXPECT_GE(first.front(), panel->iconSize().height());
    for (int height : first) EXPECT_EQ(height, first.front());

    // A rebuild after another change of the list: the same rows, the same height.
    QTreeWidgetItem* top = panel->topLevelItem(0);
    ASSERT_NE(top, nullptr);
    top->setCheckState(UI::LayersPanel::kVisible, Qt::Unchecked);
    panel->rebuild();
    const std::vector<int> again = rowHeights();
    ASSERT_EQ(again.size(), 3u);
    for (int height : again) EXPECT_EQ(height, first.front());
}

// A click on a row of a list longer than its panel chooses that layer and
// leaves the rows where they were: a second click at the same place finds
// the same layer, and a click on another row chooses that one.
TEST_F(LayersPanelShell, AClickOnALayerLeavesTheRowsWhereTheyWere) {
    std::vector<Picture::layer*> made;
    for (int i = 0; i < 14; ++i) made.push_back(newLayer());
    ASSERT_EQ(made.size(), 14u);
    screen_check::Settle();
    // The row in the middle of the rows that show, as the painter sees them.
    const auto shownRowAt = [&](QPoint at) { return panel->itemOf(panel->itemAt(at)); };
    const int x = panel->columnViewportPosition(UI::LayersPanel::kName) + panel->columnWidth(UI::LayersPanel::kName) * 3 / 4;
    QTreeWidgetItem* middle = rowOf(made[7]);
    ASSERT_NE(middle, nullptr);
    panel->scrollToItem(middle, QAbstractItemView::PositionAtCenter);
    screen_check::Settle();
    for (Picture::layer* chosen : {made[7], made[8], made[6]}) {
        SCOPED_TRACE(std::string(chosen->name.GetUTF8() ? chosen->name.GetUTF8() : ""));
        QTreeWidgetItem* row = rowOf(chosen);
        ASSERT_NE(row, nullptr);
        const QPoint at(x, panel->visualItemRect(row).center().y());
        ASSERT_TRUE(panel->viewport()->rect().contains(at)) << "the row shows";
        QWidget* scroller = palette()->parentWidget();
        const QPoint onScreen = panel->viewport()->mapTo(scroller, at);
        QTest::mouseClick(panel->viewport(), Qt::LeftButton, {}, at);
        screen_check::Settle();
        EXPECT_EQ(document->selected_cruiser, chosen);
        EXPECT_EQ(panel->viewport()->mapTo(scroller, at), onScreen) << "the panel did not scroll";
        auto* under = shownRowAt(at);
        ASSERT_NE(under, nullptr);
        EXPECT_EQ(static_cast<Picture::cruiser*>(*under), chosen) << "the chosen row stays under the pointer";
        QTest::mouseClick(panel->viewport(), Qt::LeftButton, {}, at);
        screen_check::Settle();
        EXPECT_EQ(document->selected_cruiser, chosen) << "a second click at the same place";
    }
    // A layer made while its row would lie out of sight is brought into it.
    panel->scrollToBottom();
    screen_check::Settle();
    Picture::layer* added = newLayer();
    screen_check::Settle();
    QTreeWidgetItem* row = rowOf(added);
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(panel->viewport()->rect().intersects(panel->visualItemRect(row))) << "the new layer's row shows";
}

// With the keyboard focus in the list, after clicks on its check boxes, the
// window's shortcuts still run their menu items.
TEST_F(LayersPanelShell, TheWindowsShortcutsWorkWithTheFocusInTheList) {
    newLayer();
    activate();
    QTreeWidgetItem* row = panel->topLevelItem(0);
    ASSERT_NE(row, nullptr);
    const QRect cell = panel->visualItemRect(row);
    const QPoint box(panel->columnViewportPosition(UI::LayersPanel::kVisible) + 10, cell.center().y());
    QTest::mouseClick(panel->viewport(), Qt::LeftButton, {}, box);
    QTest::mouseClick(panel->viewport(), Qt::LeftButton, {}, box);
    panel->setFocus();
    ASSERT_TRUE(panel->hasFocus());
    const struct {
        const char* item;
        QKeyCombination keys;
    } shortcuts[] = {{"MenuFile|New", Qt::ControlModifier | Qt::Key_N},
                     {"MenuFile|Save_As", Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_S}};
    for (const auto& shortcut : shortcuts) {
        SCOPED_TRACE(shortcut.item);
        QAction* action = window().action(shortcut.item);
        ASSERT_NE(action, nullptr);
        // Only whether the key reaches the item counts here, not its work.
        QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
        QSignalSpy triggered(action, &QAction::triggered);
        QTest::keyClick(panel, shortcut.keys.key(), shortcut.keys.keyboardModifiers());
        EXPECT_EQ(triggered.count(), 1);
    }
}

// The window fits the screen and a 1280 x 800 one, whatever the panels show:
// choosing any brush category changes neither its size nor its least size.
TEST_F(LayersPanelShell, TheWindowFitsASmallScreenWhateverThePanelsShow) {
    QCoreApplication::processEvents();
    const QSize least = window().minimumSizeHint();
    EXPECT_LE(least.width(), 1240);
    EXPECT_LE(least.height(), 740);
    const QRect screen = window().screen()->availableGeometry();
    EXPECT_LE(window().frameGeometry().height(), screen.height());
    EXPECT_LE(window().frameGeometry().width(), screen.width());
    // On a 1280 x 800 screen the layers panel's buttons show whole.
    window().resize(QSize(1280, 800) - QSize(16, 48));
    QCoreApplication::processEvents();
    const QWidget* scroller = palette()->parentWidget();
    ASSERT_NE(scroller, nullptr);
    for (QPushButton* button : palette()->findChildren<QPushButton*>()) {
        const QRect at(button->mapTo(scroller, QPoint(0, 0)), button->size());
        EXPECT_TRUE(scroller->rect().contains(at)) << button->text().toStdString() << " at " << at.y() << " of " << scroller->height();
        EXPECT_TRUE(window().rect().contains(QRect(button->mapTo(&window(), QPoint(0, 0)), button->size())));
    }

    QDockWidget* selector = window().palette("Brushes");
    ASSERT_NE(selector, nullptr);
    QListWidget* categories = selector->findChildren<QListWidget*>().value(0);
    ASSERT_NE(categories, nullptr);
    ASSERT_GT(categories->count(), 1);
    QListWidget* variants = selector->findChildren<QListWidget*>().value(1);
    ASSERT_NE(variants, nullptr);
    const int category = categories->currentRow(), variant = variants->currentRow();
    const QSize size = window().size();
    for (int row = 0; row < categories->count(); ++row) {
        SCOPED_TRACE(categories->item(row)->text().toStdString());
        categories->setCurrentRow(row);
        QCoreApplication::processEvents();
        EXPECT_EQ(window().size(), size);
        EXPECT_LE(window().minimumSizeHint().height(), 740);
    }
    // The brush chosen before goes back, for the tests after this one.
    categories->setCurrentRow(category);
    variants->setCurrentRow(variant);
    QCoreApplication::processEvents();
}

// A layer's thumbnail shows its pixels as they are after a stroke, its undo
// and its redo, without the list being read again.
TEST_F(LayersPanelShell, AThumbnailFollowsTheLayersPixels) {
    Picture::layer* painted = newLayer();
    ASSERT_NE(painted, nullptr);
    screen_check::Settle();
    ASSERT_NE(rowOf(painted), nullptr);
    const QImage blank = screen_check::ShownThumbnail(rowOf(painted));
    ASSERT_FALSE(blank.isNull());
    ASSERT_EQ(thumbnailsBehind(), "") << "a new layer";

    Stroke({-90, -40}, {90, 40});
    EXPECT_EQ(thumbnailsBehind(), "") << "after a stroke";
    const QImage stroked = screen_check::ShownThumbnail(rowOf(painted));
    EXPECT_NE(stroked, blank) << "the stroke shows in the thumbnail";

    Menu("MenuEdit|Undo");
    EXPECT_EQ(thumbnailsBehind(), "") << "after undo";
    EXPECT_EQ(screen_check::ShownThumbnail(rowOf(painted)), blank) << "undo takes the stroke away";
    Menu("MenuEdit|Redo");
    EXPECT_EQ(thumbnailsBehind(), "") << "after redo";
    EXPECT_EQ(screen_check::ShownThumbnail(rowOf(painted)), stroked) << "redo gives it back";

    // A stroke on another layer leaves this one's thumbnail as it was.
    Picture::layer* other = newLayer();
    ASSERT_NE(other, nullptr);
    Stroke({-90, 40}, {90, -40});
    EXPECT_EQ(thumbnailsBehind(), "") << "after a stroke on another layer";
    EXPECT_EQ(screen_check::ShownThumbnail(rowOf(painted)), stroked);
    EXPECT_NE(screen_check::ShownThumbnail(rowOf(other)), blank);
}

// Dropping a layer puts its paint into the canvas's thumbnail, and Undo of
// the drop takes it out again: every row's thumbnail shows its pixels.
TEST_F(LayersPanelShell, ThumbnailsFollowADropAndItsUndo) {
    Picture::layer* painted = newLayer();
    ASSERT_NE(painted, nullptr);
    Stroke({-90, -40}, {90, 40});
    ASSERT_EQ(thumbnailsBehind(), "") << "after a stroke";
    const QImage blankCanvas = screen_check::ShownThumbnail(rowOf(document));
    ASSERT_FALSE(blankCanvas.isNull());

    Menu("MenuLayers|Drop");
    ASSERT_EQ(rowOf(painted), nullptr) << "the layer went into the canvas";
    EXPECT_EQ(thumbnailsBehind(), "") << "after the drop";
    const QImage dropped = screen_check::ShownThumbnail(rowOf(document));
    EXPECT_NE(dropped, blankCanvas) << "the canvas's thumbnail shows the dropped paint";

    Menu("MenuEdit|Undo");
    EXPECT_EQ(thumbnailsBehind(), "") << "after undo";
    EXPECT_EQ(screen_check::ShownThumbnail(rowOf(document)), blankCanvas) << "undo takes the paint out of the canvas";
    Menu("MenuEdit|Redo");
    EXPECT_EQ(thumbnailsBehind(), "") << "after redo";
    EXPECT_EQ(screen_check::ShownThumbnail(rowOf(document)), dropped);
}

// A layer with a layer mask shows the mask's thumbnail in the mask column,
// which the list shows only while a layer has a mask; the thumbnail follows
// a stroke into the mask, and a click on it or on the layer chooses what
// the strokes go into.
TEST_F(LayersPanelShell, ALayerWithAMaskShowsItsMaskInTheList) {
    Picture::layer* plain = newLayer();
    Picture::layer* masked = newLayer();
    ASSERT_TRUE(plain != nullptr && masked != nullptr);
    Stroke({-90, -40}, {90, 40});
    screen_check::Settle();
    EXPECT_TRUE(panel->isColumnHidden(UI::LayersPanel::kMask)) << "no layer has a mask";

    Menu("MenuLayers|Create_Layer_Mask");
    ASSERT_NE(masked->mask, nullptr);
    screen_check::SettleThumbnails();
    ASSERT_FALSE(panel->isColumnHidden(UI::LayersPanel::kMask)) << "the list shows the mask column";
    const auto maskShown = [&](Picture::cruiser* item) {
        const QIcon icon = rowOf(item)->icon(UI::LayersPanel::kMask);
        return icon.isNull() || icon.availableSizes().isEmpty()
                   ? QImage()
                   : icon.pixmap(icon.availableSizes().first()).toImage().convertToFormat(QImage::Format_ARGB32);
    };
    const QImage whole = maskShown(masked);
    EXPECT_FALSE(whole.isNull()) << "the masked layer's row shows its mask";
    EXPECT_TRUE(maskShown(plain).isNull()) << "a layer without a mask shows none";
    EXPECT_TRUE(maskShown(document).isNull()) << "the canvas shows none";
    EXPECT_FALSE(rowOf(masked)->toolTip(UI::LayersPanel::kMask).isEmpty());

    ASSERT_NE(document->current_mask, nullptr);
    ASSERT_EQ(document->current_mask->type, mask_layer_mask) << "the new mask takes the strokes";
    Stroke({-60, 0}, {60, 0});
    screen_check::SettleThumbnails();
    EXPECT_NE(maskShown(masked), whole) << "the stroke into the mask shows in its thumbnail";

    // A click on the layer's name gives the strokes to its pixels, one on
    // the mask's thumbnail to the mask again.
    const auto clickAt = [&](Picture::cruiser* item, int column) {
        QTreeWidgetItem* row = rowOf(item);
        ASSERT_NE(row, nullptr);
        const QRect cell = panel->visualItemRect(row);
        const int x = panel->columnViewportPosition(column) + panel->columnWidth(column) / 2;
        QTest::mouseClick(panel->viewport(), Qt::LeftButton, {}, QPoint(x, cell.center().y()));
        screen_check::Settle();
    };
    clickAt(masked, UI::LayersPanel::kName);
    EXPECT_TRUE(document->current_mask == nullptr || document->current_mask->type != mask_layer_mask)
        << "the layer's pixels take the strokes";
    clickAt(masked, UI::LayersPanel::kMask);
    ASSERT_NE(document->current_mask, nullptr);
    EXPECT_EQ(document->current_mask->type, mask_layer_mask) << "the mask takes the strokes";

    Menu("MenuLayers|Delete_Layer_Mask");
    screen_check::Settle();
    EXPECT_EQ(masked->mask, nullptr);
    EXPECT_TRUE(panel->isColumnHidden(UI::LayersPanel::kMask)) << "no layer has a mask any more";
}

// An effect's preview shows in the thumbnail while its dialog is open, and
// Cancel gives the thumbnail back the layer's own pixels.
TEST_F(LayersPanelShell, AThumbnailFollowsAnEffectsPreviewAndItsCancel) {
    Picture::layer* painted = newLayer();
    ASSERT_NE(painted, nullptr);
    Stroke({-90, -40}, {90, 40});
    ASSERT_EQ(thumbnailsBehind(), "") << "after a stroke";
    const QImage stroked = screen_check::ShownThumbnail(rowOf(painted));
    ASSERT_FALSE(stroked.isNull());
    std::string during;
    QImage previewed;
    WhenDialogShows([&](QDialog& dialog) {
        const QList<QLineEdit*> lines = dialog.findChildren<QLineEdit*>();
        if (lines.size() != 2) {
            ADD_FAILURE() << lines.size() << " lines";
            dialog.reject();
            return;
        }
        lines[0]->setText(QStringLiteral("90"));
        Q_EMIT lines[0]->editingFinished();
        during = thumbnailsBehind();
        previewed = screen_check::ShownThumbnail(rowOf(painted));
        dialog.reject();
    });
    Menu("MenuTonalControl|BrightnessContrast");
    ASSERT_EQ(dialogsShown, 1);
    EXPECT_EQ(during, "") << "while the preview shows";
    EXPECT_NE(previewed, stroked) << "the preview shows in the thumbnail";
    EXPECT_EQ(thumbnailsBehind(), "") << "after Cancel";
    EXPECT_EQ(screen_check::ShownThumbnail(rowOf(painted)), stroked) << "Cancel puts the thumbnail back";
}

// On a 1280 x 800 screen the layers list shows several rows, not one: it
// takes the palette's spare height.
TEST_F(LayersPanelShell, TheListShowsSeveralRowsOnASmallScreen) {
    for (int i = 0; i < 6; ++i) ASSERT_NE(newLayer(), nullptr);
    window().resize(QSize(1280, 800) - QSize(16, 48));
    screen_check::Settle();
    ASSERT_GT(panel->topLevelItemCount(), UI::LayersPanel::kLeastRows);
    const int row = panel->visualItemRect(panel->topLevelItem(0)).height();
    ASSERT_GT(row, 0);
    EXPECT_GE(visibleListHeight(), UI::LayersPanel::kLeastRows * row)
        << "rows of " << row << " in a list of " << panel->viewport()->height();
}

// A document's tab marks unsaved changes: painting sets the mark, saving
// takes it away.
TEST_F(LayersPanelShell, ATabMarksUnsavedChanges) {
    QMdiArea* area = window().documentArea();
    ASSERT_EQ(area->subWindowList().size(), 1);
    QMdiSubWindow* tab = area->subWindowList().first();
    const auto marked = [&] { return tab->windowTitle().contains(QLatin1Char('*')); };
    EXPECT_FALSE(marked()) << tab->windowTitle().toStdString();
    Document::QtUi::EditArea* view = editArea();
    ASSERT_NE(view, nullptr);
    QWidget* widget = view->view();
    const QPoint middle(widget->width() / 2, widget->height() / 2);
    QTest::mousePress(widget, Qt::LeftButton, {}, middle - QPoint(30, 0));
    for (int i = 1; i <= 6; ++i) {
        const QPoint p = middle - QPoint(30, 0) + QPoint(10 * i, 0);
        QMouseEvent move(QEvent::MouseMove, p, widget->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(widget, &move);
    }
    QTest::mouseRelease(widget, Qt::LeftButton, {}, middle + QPoint(30, 0));
    ASSERT_TRUE(document->changes);
    EXPECT_TRUE(marked()) << tab->windowTitle().toStdString();
    EXPECT_TRUE(window().windowTitle().contains(QLatin1Char('*')));

    ASSERT_EQ(shell->handleRemote({"save", scratch.path() + "/marked.png"}), "");
    EXPECT_FALSE(document->changes);
    EXPECT_FALSE(marked()) << tab->windowTitle().toStdString();
}

// The brush ghost takes the new size at once when a key changes the brush
// size, with the pointer resting where it is.
TEST_F(LayersPanelShell, TheBrushGhostTakesANewSizeAtOnce) {
    Document::QtUi::EditArea* view = editArea();
    ASSERT_NE(view, nullptr);
    QWidget* widget = view->view();
    auto* ghost = dynamic_cast<Document::COverlayBrushGhost*>(Document::GetAreaGhost(view));
    ASSERT_NE(ghost, nullptr);
    // At twice the size a step of one pixel always shows in the ghost.
    Document::zoom_window(0x20000, view, false, nullptr, false);
    ASSERT_EQ(document->zoom, 0x20000);
    activate();
    widget->setFocus();
    const QPoint at(widget->width() / 2 + 7, widget->height() / 2 + 5);
    QMouseEvent hover(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::NoButton, {});
    QApplication::sendEvent(widget, &hover);
    ASSERT_TRUE(ghost->isGhostVisible());
    const struct {
        QKeyCombination keys;
        int sign;
    } steps[] = {{QKeyCombination(Qt::Key_BracketRight), 1},
                 {QKeyCombination(Qt::ShiftModifier, Qt::Key_BracketRight), 1},
                 {QKeyCombination(Qt::Key_BracketLeft), -1},
                 {QKeyCombination(Qt::ShiftModifier, Qt::Key_BracketLeft), -1}};
    for (const auto& step : steps) {
        SCOPED_TRACE(QKeySequence(step.keys).toString().toStdString());
        const float radius = ghost->getRadiusX();
        QTest::keyClick(widget, step.keys.key(), step.keys.keyboardModifiers());
        EXPECT_TRUE(ghost->isGhostVisible());
        EXPECT_GT((ghost->getRadiusX() - radius) * float(step.sign), 0.0f);
    }
}


// Light grey or white: the checkerboard shown behind a layer's clear pixels.
static bool IsChecker(QRgb seen) { return seen == qRgb(0xCC, 0xCC, 0xCC) || seen == qRgb(255, 255, 255); }

// The thumbnails show what the layers hold: a layer's clear pixels over the
// checkerboard (never black), its paint in its own colours; the canvas, which
// is opaque whatever its mask byte, in its colours.
TEST_F(LayersPanelShell, ThumbnailsShowClearPixelsOverTheCheckerboardAndPaintInItsColours) {
    Picture::layer* made = newLayer();
    ASSERT_NE(made, nullptr);
    ASSERT_NE(rowOf(made), nullptr);
    const QImage emptyThumbnail = rowOf(made)->icon(UI::LayersPanel::kName).pixmap(QSize(64, 64)).toImage();
    ASSERT_FALSE(emptyThumbnail.isNull()) << "an empty layer has a thumbnail";
    EXPECT_TRUE(IsChecker(emptyThumbnail.pixel(emptyThumbnail.width() / 2, emptyThumbnail.height() / 2)))
        << "an empty layer shows white";

    // Picture words are 0x00RRGGBB with the top byte the transparency (a
    // layer) or the mask (the canvas): the left half of the layer is red,
    // its right half clear; the canvas's top half blue (mask byte 0), its
    // bottom half green (mask byte 255).
    const auto fill = [](Picture::picture* p, int top, int bottom, int left, int right, uint32_t word) {
        std::vector<unsigned int> row(size_t(right - left), word);
        for (int y = top; y < bottom; ++y) ASSERT_TRUE(tile_store::put_row(p->pixel_db.get(), y, left, right - left, row.data()));
    };
    fill(made, 0, made->height, 0, made->width / 2, 0x00FF0000u);
    fill(document, 0, document->height / 2, 0, document->width, 0x000000FFu);
    fill(document, document->height / 2, document->height, 0, document->width, 0xFF00FF00u);
    // Written behind the program's back: the cached images go.
    document->thumbnails->Empty();
    panel->rebuild();
    const struct {
        const char* what;
        Picture::cruiser* item;
        double x, y; // where in the thumbnail, as parts of its size
        QRgb shown;  // 0: the checkerboard
    } cases[] = {{"painted layer pixels", made, 0.25, 0.5, qRgb(255, 0, 0)},
                 {"clear layer pixels", made, 0.75, 0.5, 0},
                 {"canvas, mask byte 0", document, 0.5, 0.25, qRgb(0, 0, 255)},
                 {"canvas, mask byte 255", document, 0.5, 0.75, qRgb(0, 255, 0)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTreeWidgetItem* row = rowOf(c.item);
        ASSERT_NE(row, nullptr);
        const QImage thumbnail = row->icon(UI::LayersPanel::kName).pixmap(QSize(64, 64)).toImage();
        ASSERT_FALSE(thumbnail.isNull());
        const QRgb seen = thumbnail.pixel(int(thumbnail.width() * c.x), int(thumbnail.height() * c.y));
        if (c.shown == 0)
            EXPECT_TRUE(IsChecker(seen)) << std::hex << seen;
        else
            EXPECT_EQ(seen, c.shown) << std::hex << seen;
    }
}

// Each thumbnail pixel is the average of the layer pixels it covers: a line
// two pixels wide shows wherever it lies, at the first column or row a
// thumbnail pixel covers or in the middle of its cell (where no single
// sample need fall), in its colour over the checkerboard; the clear pixels
// away from it keep the checkerboard.
TEST_F(LayersPanelShell, AThinLineShowsInItsThumbnailWhereverItLies) {
    Picture::layer* made = newLayer();
    ASSERT_NE(made, nullptr);
    const int w = made->width, h = made->height;
    const QImage before = screen_check::FreshThumbnail(panel->itemOf(rowOf(made)));
    ASSERT_FALSE(before.isNull());
    ASSERT_GE(w, before.width() * 8) << "a thumbnail pixel covers many layer pixels";
    // The document columns (and rows) one thumbnail pixel covers.
    const int longer = std::max(before.width(), before.height());
    const double step = 1.0 / std::min(double(longer) / document->height, double(longer) / document->width);
    const auto reddish = [](QRgb seen) { return qRed(seen) > qGreen(seen) + 10 && qRed(seen) > qBlue(seen) + 10; };
    for (const double within : {0.0, 0.5}) {
        SCOPED_TRACE(within == 0.0 ? "at the start of a cell" : "in the middle of a cell");
        std::vector<unsigned int> clear(size_t(w), 0xFF000000u), red(size_t(w), 0x00FF0000u);
        for (int y = 0; y < h; ++y) ASSERT_TRUE(tile_store::put_row(made->pixel_db.get(), y, 0, w, clear.data()));
        const int at = int(std::floor((2 + within) * step));
        const int column = at - made->h, line = at - made->v;
        ASSERT_TRUE(column >= 0 && column + 2 <= w && line >= 0 && line + 2 <= h);
        for (int y = 0; y < h; ++y) ASSERT_TRUE(tile_store::put_row(made->pixel_db.get(), y, column, 2, red.data()));
        for (int y = line; y < line + 2; ++y) ASSERT_TRUE(tile_store::put_row(made->pixel_db.get(), y, 0, w, red.data()));
        document->thumbnails->Dirty(made);
        panel->rebuild();
        const QImage shown = screen_check::FreshThumbnail(panel->itemOf(rowOf(made)));
        ASSERT_FALSE(shown.isNull());
        EXPECT_TRUE(reddish(shown.pixel(2, shown.height() / 2))) << "the column: " << std::hex << shown.pixel(2, shown.height() / 2);
        EXPECT_TRUE(reddish(shown.pixel(shown.width() / 2, 2))) << "the row: " << std::hex << shown.pixel(shown.width() / 2, 2);
        EXPECT_TRUE(IsChecker(shown.pixel(shown.width() / 2, shown.height() / 2))) << "clear elsewhere";
        EXPECT_EQ(screen_check::ThumbnailMismatch(*panel), "") << "the row shows the cache's image";
    }
}

// A short stroke along the canvas, between the rows a thumbnail would pick
// had it sampled them, changes its layer's thumbnail.
TEST_F(LayersPanelShell, AThumbnailShowsAThinLevelStroke) {
    Picture::layer* painted = newLayer();
    ASSERT_NE(painted, nullptr);
    area = screen_check::AreaOf(document);
    ViewAtActualPixelsInFocus();
    screen_check::Settle();
    const QImage blank = screen_check::ShownThumbnail(rowOf(painted));
    ASSERT_FALSE(blank.isNull());
    const int longer = std::max(blank.width(), blank.height());
    const double step = 1.0 / std::min(double(longer) / document->height, double(longer) / document->width);
    ASSERT_GT(step, 8.0);
    // Level through the middle of the view, half way between two rows that
    // start thumbnail pixels.
    Point middle{int16_t(view->height() / 2), int16_t(view->width() / 2)}, centre{};
    area->window_point_to_picture_point(&middle, &centre);
    const int y = int((std::floor(centre.v / step) + 0.5) * step);
    DragOn(view, At(centre.h - 40, y), At(centre.h + 40, y), {}, 16);
    ASSERT_NE(screen_check::PixelsOf(painted), std::vector<uint32_t>(size_t(painted->width) * size_t(painted->height),
                                                                      0xFF000000u))
        << "the stroke painted the layer";
    ASSERT_EQ(thumbnailsBehind(), "");
    EXPECT_NE(screen_check::ShownThumbnail(rowOf(painted)), blank);
}

// A thumbnail stands out from the list it is in, whatever its rows show: a
// white canvas's thumbnail on the white list, in a row not selected after the
// list is read again, is still seen (a frame around it), its picture inside.
TEST_F(LayersPanelShell, AWhiteCanvasThumbnailStandsOutFromTheList) {
    newLayer(); // the new layer's row is the selected one
    panel->rebuild();
    QTreeWidgetItem* row = rowOf(document);
    ASSERT_NE(row, nullptr);
    ASSERT_FALSE(row->isSelected());
    const QImage thumbnail = row->icon(UI::LayersPanel::kName).pixmap(QSize(64, 64)).toImage();
    ASSERT_FALSE(thumbnail.isNull()) << "the canvas row has a thumbnail";
    const QRgb list = panel->palette().color(QPalette::Base).rgb();
    ASSERT_EQ(list, qRgb(255, 255, 255)) << "the list is white, as the canvas";
    for (const QPoint edge : {QPoint(0, 0), QPoint(thumbnail.width() - 1, thumbnail.height() / 2),
                              QPoint(thumbnail.width() / 2, thumbnail.height() - 1)})
        EXPECT_NE(thumbnail.pixel(edge), list) << "the thumbnail's outline at " << edge.x() << "," << edge.y();
    EXPECT_EQ(thumbnail.pixel(thumbnail.width() / 2, thumbnail.height() / 2), qRgb(255, 255, 255));
}

// A click on one layer's row, then a Shift+click on another's, chooses both
// and every layer listed between them, and nothing else; a Ctrl+click then
// adds one more without losing the range.
TEST_F(LayersPanelShell, AShiftClickChoosesTheRowsFromTheLastClickedOne) {
    for (int i = 0; i < 4; ++i) newLayer();
    screen_check::Settle();
    std::vector<Picture::cruiser*> layers; // bottom up
    for (Utility::queue* q = document->children.next; q != &document->children; q = q->next)
        layers.push_back(Picture::cruiser::FromLink(q));
    ASSERT_EQ(layers.size(), 4u);
    const int x = panel->columnViewportPosition(UI::LayersPanel::kName) + panel->columnWidth(UI::LayersPanel::kName) * 3 / 4;
    const auto click = [&](Picture::cruiser* layer, Qt::KeyboardModifiers modifiers) {
        QTreeWidgetItem* row = rowOf(layer);
        ASSERT_NE(row, nullptr);
        QTest::mouseClick(panel->viewport(), Qt::LeftButton, modifiers, QPoint(x, panel->visualItemRect(row).center().y()));
        screen_check::Settle();
    };
    ASSERT_NO_FATAL_FAILURE(click(layers[0], Qt::NoModifier));
    ASSERT_NO_FATAL_FAILURE(click(layers[2], Qt::ShiftModifier));
    std::string chosen;
    for (Picture::cruiser* layer : layers) chosen += layer->selected ? '1' : '0';
    EXPECT_EQ(chosen, "1110") << "bottom up";
    ASSERT_NO_FATAL_FAILURE(click(layers[3], Qt::ControlModifier));
    chosen.clear();
    for (Picture::cruiser* layer : layers) chosen += layer->selected ? '1' : '0';
    EXPECT_EQ(chosen, "1111");
    // From the top row down to the second: the range replaces the choice.
    ASSERT_NO_FATAL_FAILURE(click(layers[3], Qt::NoModifier));
    ASSERT_NO_FATAL_FAILURE(click(layers[1], Qt::ShiftModifier));
    chosen.clear();
    for (Picture::cruiser* layer : layers) chosen += layer->selected ? '1' : '0';
    EXPECT_EQ(chosen, "0111");
}

// Two shapes chosen in the list (a click, then a Ctrl+click on the other)
// and blended from the Shapes menu: the new group comes up chosen in the
// list as the document has it, beside the shapes it was made from.
TEST_F(LayersPanelShell, ABlendsNewGroupShowsChosenInTheList) {
    ASSERT_EQ(PlayLines("two.txt", "make_shape type 101 top 10 left 10 bottom 30 right 40 flags 0\n"
                                   "make_shape type 102 top 50 left 80 bottom 90 right 120 flags 0\n"),
              "");
    screen_check::Settle();
    std::vector<Picture::cruiser*> shapes;
    for (Utility::queue* q = document->children.next; q != &document->children; q = q->next)
        shapes.push_back(Picture::cruiser::FromLink(q));
    ASSERT_EQ(shapes.size(), 2u);
    clickRow(shapes[0]);
    QTreeWidgetItem* second = rowOf(shapes[1]);
    ASSERT_NE(second, nullptr);
    const int x = panel->columnViewportPosition(UI::LayersPanel::kName) + panel->columnWidth(UI::LayersPanel::kName) * 3 / 4;
    QTest::mouseClick(panel->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      QPoint(x, panel->visualItemRect(second).center().y()));
    screen_check::Settle();
    ASSERT_TRUE(shapes[0]->selected && shapes[1]->selected);
    WhenDialogShows([](QDialog& dialog) { dialog.accept(); });
    Menu("MenuShapes|Blend");
    screen_check::Settle();
    std::vector<std::string> differing;
    for (Utility::queue* q = document->children.next; q != &document->children; q = q->next) {
        Picture::cruiser* item = Picture::cruiser::FromLink(q);
        QTreeWidgetItem* row = rowOf(item);
        if (row == nullptr || row->isSelected() != bool(item->selected))
            differing.push_back(row ? row->text(UI::LayersPanel::kName).toStdString() : "an item with no row");
    }
    EXPECT_EQ(differing, std::vector<std::string>{});
    ASSERT_EQ(panel->topLevelItemCount(), 4) << "the group, the two shapes and the canvas";
    EXPECT_TRUE(panel->topLevelItem(0)->text(UI::LayersPanel::kName).startsWith(QStringLiteral("Blend")));
    EXPECT_TRUE(panel->topLevelItem(0)->isSelected());
}

} // namespace
