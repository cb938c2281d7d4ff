// The panels' lists of library items: rows dragged out, rows found by the
// letters typed, and the wheel kept by a list that scrolls.
#include "ui/library_item_drag.h"

#include <QCursor>
#include <QDrag>
#include <QApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include "databinding/item_interfaces.h"

namespace Zantiq::Orvella::UI {

namespace {
DataBinding::ILibraryItem* gDragged = nullptr;
}

DataBinding::ILibraryItem* DraggedLibraryItem() { return gDragged; }

std::wstring DraggedItemId(const QMimeData& data) {
    if (!data.hasFormat(kLibraryItemMime)) return {};
    return QString::fromUtf8(data.data(kLibraryItemMime)).toStdWString();
}

LibraryItemList::LibraryItemList(QWidget* parent, std::function<DataBinding::ILibraryItem*(int)> itemAt)
    : QListWidget(parent), mItemAt(std::move(itemAt)) {
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
}

bool LibraryItemList::event(QEvent* event) {
    // The window's tool keys are shortcuts, which take a key before the
    // widget with the keyboard unless it claims the key first. The press
    // that follows goes to the list's find (QAbstractItemView::keyboardSearch),
    // which chooses the row found as a click does.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<const QKeyEvent*>(event);
        const QString text = key->text();
        if (text.size() == 1 && text.at(0).isLetterOrNumber() &&
            (key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) == 0) {
            event->accept();
            return true;
        }
    }
    return QListWidget::event(event);
}

void LibraryItemList::mousePressEvent(QMouseEvent* event) {
    mPressedRow = -1;
    if (event->button() == Qt::LeftButton) {
        mPressedAt = event->position().toPoint();
        QListWidgetItem* row = itemAt(mPressedAt);
        mPressedRow = row ? this->row(row) : -1;
    }
    QListWidget::mousePressEvent(event);
}

void LibraryItemList::mouseMoveEvent(QMouseEvent* event) {
    if (mPressedRow >= 0 && (event->buttons() & Qt::LeftButton) &&
        (event->position().toPoint() - mPressedAt).manhattanLength() >= QApplication::startDragDistance()) {
        const int row = mPressedRow;
        mPressedRow = -1;
        dragRow(row);
        return;
    }
    QListWidget::mouseMoveEvent(event);
}

QMimeData* LibraryItemList::dragData(int row) const {
    DataBinding::ILibraryItem* item = mItemAt ? mItemAt(row) : nullptr;
    if (!item) return nullptr;
    auto* data = new QMimeData;
    data->setData(kLibraryItemMime, QString::fromStdWString(item->GetUniqueId()).toUtf8());
    return data;
}

void LibraryItemList::dragRow(int row) {
    DataBinding::ILibraryItem* item = mItemAt ? mItemAt(row) : nullptr;
    QMimeData* data = dragData(row);
    if (!item || !data) return;
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    if (QListWidgetItem* entry = this->item(row); entry && !entry->icon().isNull())
        drag->setPixmap(entry->icon().pixmap(32, 32));
    gDragged = item;
    const Qt::DropAction done = drag->exec(Qt::CopyAction);
    gDragged = nullptr;
    // Let go where no window took it: over the screen itself.
    if (done == Qt::IgnoreAction) {
        const QPoint at = QCursor::pos();
        LibraryItemDrop::get().dropOnScreen(item, at.x(), at.y());
    }
}

void LibraryItemList::wheelEvent(QWheelEvent* event) {
    QListWidget::wheelEvent(event);
    const QScrollBar* down = verticalScrollBar();
    const QScrollBar* across = horizontalScrollBar();
    if (down->maximum() > down->minimum() || across->maximum() > across->minimum()) event->accept();
}

} // namespace Zantiq::Orvella::UI
