// Dragging an image out of the Image Portfolio panel onto the canvas in the
// program on screen: the panel's row carries the item, the canvas takes it
// and places the image where it is let go, as one undo step and a recorded
// line; what is no portfolio image (a paper's row) is refused and changes
// nothing.
#include "window_fixture.h"

#include <QLabel>

#include "content/types/portfolio_items.h"
#include "content/types/typed_libraries.h"
#include "picture/canvas.h"
#include "support/session_text.h"
#include "ui/library_item_drag.h"

#include <QDockWidget>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>

#include <memory>

namespace Picture = Zantiq::Orvella::Picture;

namespace portfolio_drop_window_test {
namespace {

using window_test::WindowTest;
namespace Content = Zantiq::Orvella::Content;
namespace UI = Zantiq::Orvella::UI;

class PortfolioDropWindow : public WindowTest {
protected:
    // The draggable list of a palette, shown.
    UI::LibraryItemList* ListOf(const std::string& palette, const std::string& item) {
        QDockWidget* dock = window().palette(palette);
        EXPECT_NE(dock, nullptr) << palette;
        if (dock == nullptr) return nullptr;
        if (dock->isHidden()) Menu(item);
        EXPECT_FALSE(dock->isHidden()) << palette;
        for (QListWidget* list : dock->findChildren<QListWidget*>())
            if (auto* items = dynamic_cast<UI::LibraryItemList*>(list)) return items;
        ADD_FAILURE() << "no draggable list in " << palette;
        return nullptr;
    }
    // Keeps the current layer in the portfolio under that name (Add Image,
    // the name typed): the item, or null with a failure.
    Content::PortfolioImage* KeepInPortfolio(const QString& name) {
        WhenDialogShows([name](QDialog& dialog) {
            auto* field = dialog.findChild<QLineEdit*>();
            if (field == nullptr) {
                ADD_FAILURE() << "no name field in " << dialog.objectName().toStdString();
                return dialog.reject();
            }
            field->setText(name);
            Q_EMIT field->editingFinished();
            dialog.accept();
        });
        const int layersBefore = countqueue(&document->children);
        PaletteMenu("ImagePortfolio", QStringLiteral("Add Image"));
        EXPECT_EQ(countqueue(&document->children), layersBefore - 1) << "the kept layer leaves the document";
        auto* library = Content::PortfolioImageLibrary::Current();
        EXPECT_NE(library, nullptr);
        if (library == nullptr) return nullptr;
        auto* item = dynamic_cast<Content::PortfolioImage*>(library->GetItem(name.toStdWString()));
        EXPECT_NE(item, nullptr) << "the layer was not kept";
        return item;
    }
    static int RowOf(QListWidget& list, const QString& text) {
        for (int row = 0; row < list.count(); ++row)
            if (list.item(row)->text() == text) return row;
        return -1;
    }
    // Drags the data over the canvas and lets it go at the view point:
    // whether the canvas took the drag, and the drop.
    std::pair<bool, bool> DropOnCanvas(QMimeData& data, QPoint at) {
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view, &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view, &move);
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view, &drop);
        return {enter.isAccepted() && move.isAccepted(), drop.isAccepted()};
    }
};

// Add Image moves the layer into the portfolio, and its dialog says so;
// with only the canvas the item is greyed.
TEST_F(PortfolioDropWindow, AddImageSaysTheLayerLeavesThePictureAndIsGreyedWithoutALayer) {
    ListOf("ImagePortfolio", "Panel|ImagePortfolio");
    const auto item = [&]() -> QAction* {
        QDockWidget* dock = window().palette("ImagePortfolio");
        if (dock == nullptr) return nullptr;
        for (QMenu* menu : dock->findChildren<QMenu*>()) Q_EMIT menu->aboutToShow();
        for (QMenu* menu : dock->findChildren<QMenu*>())
            for (QAction* action : menu->actions())
                if (action->text() == QStringLiteral("Add Image")) return action;
        return nullptr;
    };
    ASSERT_EQ(document->selected_cruiser, nullptr);
    ASSERT_NE(item(), nullptr);
    EXPECT_FALSE(item()->isEnabled()) << "the canvas cannot go into the portfolio";

    Menu("MenuLayers|New_Layer");
    ASSERT_NE(document->selected_cruiser, nullptr);
    ASSERT_TRUE(item()->isEnabled());
    QStringList words;
    WhenDialogShows([&words](QDialog& dialog) {
        for (QLabel* label : dialog.findChildren<QLabel*>()) words << label->text();
        dialog.reject();
    });
    const int layers = countqueue(&document->children);
    PaletteMenu("ImagePortfolio", QStringLiteral("Add Image"));
    EXPECT_TRUE(words.join(QLatin1Char(' ')).contains(QStringLiteral("leaves the picture")))
        << words.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(countqueue(&document->children), layers) << "Cancel keeps the layer";
    Menu("MenuEdit|Undo");
}

TEST_F(PortfolioDropWindow, AnImageDraggedOutOfThePortfolioIsPlacedWhereItIsLetGo) {
    NewDocumentInView(240, 180);
    ASSERT_TRUE(view->acceptDrops());
    // A painted layer kept in the portfolio under the name typed.
    Menu("MenuLayers|New_Layer");
    Stroke(QPoint(-30, -10), QPoint(30, 10));
    const Picture::cruiser* painted = document->selected_cruiser;
    ASSERT_TRUE(painted != nullptr && painted != document);
    const int width = painted->bounds.right - painted->bounds.left;
    const int height = painted->bounds.bottom - painted->bounds.top;
    ASSERT_GT(width, 0);
    UI::LibraryItemList* list = ListOf("ImagePortfolio", "Panel|ImagePortfolio");
    ASSERT_NE(list, nullptr);
    auto* item = KeepInPortfolio(QStringLiteral("Dropped Stroke"));
    ASSERT_NE(item, nullptr);

    // The panel's row carries the item.
    const int row = RowOf(*list, QStringLiteral("Dropped Stroke"));
    ASSERT_GE(row, 0);
    std::unique_ptr<QMimeData> data(list->dragData(row));
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->hasFormat(UI::kLibraryItemMime));
    EXPECT_EQ(UI::DraggedItemId(*data), item->GetUniqueId());

    // Let go over the canvas: the image's top-left corner lands there.
    const int steps = Steps();
    std::string recorded;
    std::pair<bool, bool> taken;
    {
        orvella_test::RecordingChannel channel;
        taken = DropOnCanvas(*data, At(70, 50));
        recorded = channel.text();
    }
    EXPECT_TRUE(taken.first) << "the canvas takes the drag";
    EXPECT_TRUE(taken.second) << "and the drop";
    const Picture::cruiser* placed = document->selected_cruiser;
    ASSERT_TRUE(placed != nullptr && placed != document);
    EXPECT_EQ(std::wstring(placed->name.GetWide()), L"Dropped Stroke");
    EXPECT_EQ(placed->bounds.left, 70);
    EXPECT_EQ(placed->bounds.top, 50);
    EXPECT_EQ(placed->bounds.right - placed->bounds.left, width);
    EXPECT_EQ(placed->bounds.bottom - placed->bounds.top, height);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_NE(recorded.find("portfolio_place"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("x 70"), std::string::npos) << recorded;

    // A paper's row is no image: refused, and nothing changes.
    UI::LibraryItemList* papers = ListOf("Papers", "Panel|Papers");
    ASSERT_NE(papers, nullptr);
    ASSERT_GT(papers->count(), 0);
    std::unique_ptr<QMimeData> paper(papers->dragData(0));
    ASSERT_NE(paper, nullptr);
    EXPECT_EQ(DropOnCanvas(*paper, At(10, 10)), std::make_pair(false, false));
    EXPECT_EQ(document->selected_cruiser, placed);
    EXPECT_EQ(Steps(), steps + 1);
}

// A rectangle drawn with the shape tool, kept in the portfolio and dragged
// out again: the shape itself is drawn where it is let go, on the document
// and on the screen, not where it was drawn with only its bounds moved.
TEST_F(PortfolioDropWindow, AShapeDraggedOutOfThePortfolioIsDrawnWhereItIsLetGo) {
    constexpr uint32_t kBlue = 0x001E8CC8u;
    NewDocumentInView(240, 180);
    ASSERT_EQ(PlayLines("colour.txt", "color red 30 green 140 blue 200\n"), "");
    ASSERT_TRUE(Zantiq::Orvella::Tools::set_tool(Zantiq::Orvella::Tools::kRectangleShapeToolNumber));
    DragOn(view, At(10, 10), At(40, 30));
    screen_check::Settle();
    ASSERT_TRUE(document->selected_cruiser != nullptr && document->selected_cruiser->kind == Picture::kCruiserShape);
    UI::LibraryItemList* list = ListOf("ImagePortfolio", "Panel|ImagePortfolio");
    ASSERT_NE(list, nullptr);
    auto* item = KeepInPortfolio(QStringLiteral("Dropped Rectangle"));
    ASSERT_NE(item, nullptr);
    const int row = RowOf(*list, QStringLiteral("Dropped Rectangle"));
    ASSERT_GE(row, 0);
    std::unique_ptr<QMimeData> data(list->dragData(row));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(DropOnCanvas(*data, At(150, 100)), std::make_pair(true, true));
    const Picture::cruiser* placed = document->selected_cruiser;
    ASSERT_TRUE(placed != nullptr && placed != document && placed->kind == Picture::kCruiserShape);
    EXPECT_EQ(placed->bounds.left, 150);
    EXPECT_EQ(placed->bounds.top, 100);
    // Deselected, so that no outline marks stand over the pixels looked at.
    Menu("MenuLayers|Deselect");
    screen_check::Settle();
    const std::vector<uint32_t> composite = screen_check::Composite(document);
    const auto at = [&](int x, int y) { return composite[size_t(y) * size_t(document->width) + size_t(x)] & 0x00FFFFFFu; };
    EXPECT_EQ(at(165, 110), kBlue) << "the shape where it was let go";
    EXPECT_EQ(at(25, 20), 0x00FFFFFFu) << "no shape where it was drawn";
    EXPECT_EQ(Mismatch(), "");
}

} // namespace
} // namespace portfolio_drop_window_test
