// Dragging an image out of the Image Portfolio panel onto the canvas in the
// program on screen: the panel's row carries the item, the canvas takes it
// and places the image where it is let go, as one undo step and a recorded
// line; what is no portfolio image (a paper's row) is refused and changes
// nothing.
#include "window_fixture.h"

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

TEST_F(PortfolioDropWindow, AnImageDraggedOutOfThePortfolioIsPlacedWhereItIsLetGo) {
    NewDocumentInView(240, 180);
    ASSERT_TRUE(view->acceptDrops());
    // A painted layer kept in the portfolio under the name typed.
    Menu("MenuLayers|New_Layer");
    Stroke(QPoint(-30, -10), QPoint(30, 10));
    const cruiser* painted = document->selected_cruiser;
    ASSERT_TRUE(painted != nullptr && painted != document);
    const int width = painted->bounds.right - painted->bounds.left;
    const int height = painted->bounds.bottom - painted->bounds.top;
    ASSERT_GT(width, 0);
    UI::LibraryItemList* list = ListOf("ImagePortfolio", "Panel|ImagePortfolio");
    ASSERT_NE(list, nullptr);
    WhenDialogShows([](QDialog& dialog) {
        auto* field = dialog.findChild<QLineEdit*>();
        if (field == nullptr) {
            ADD_FAILURE() << "no name field in " << dialog.objectName().toStdString();
            return dialog.reject();
        }
        field->setText(QStringLiteral("Dropped Stroke"));
        Q_EMIT field->editingFinished();
        dialog.accept();
    });
    const int layersBefore = countqueue(&document->children);
    PaletteMenu("ImagePortfolio", QStringLiteral("Add Image"));
    EXPECT_EQ(countqueue(&document->children), layersBefore - 1) << "the kept layer leaves the document";
    auto* library = Content::PortfolioImageLibrary::Current();
    ASSERT_NE(library, nullptr);
    auto* item = dynamic_cast<Content::PortfolioImage*>(library->GetItem(L"Dropped Stroke"));
    ASSERT_NE(item, nullptr) << "the layer was not kept";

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
    const cruiser* placed = document->selected_cruiser;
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

} // namespace
} // namespace portfolio_drop_window_test
