// Library items dragged out of the panels' lists: the list that starts the
// drag, the item being dragged, and where a drop that no window takes goes
// (the program makes a custom palette there).
#pragma once

#include "platform/core/registered.h"

#include <functional>
#include <string>

#include <QListWidget>

class QMimeData;

namespace Zantiq::Orvella::DataBinding {
class ILibraryItem;
}

namespace Zantiq::Orvella::UI {

// A library item let go over the screen at global pixel (x, y), where no
// window took it. Default: nothing happens.
class ILibraryItemDrop {
public:
    virtual ~ILibraryItemDrop() = default;
    virtual void dropOnScreen(DataBinding::ILibraryItem* /*item*/, int /*x*/, int /*y*/) {}
};
using LibraryItemDrop = Registered<ILibraryItemDrop>;

// The mime type of a dragged library item; its data is the item's unique id
// in UTF-8, by which a window that takes the drop finds the item (the
// palettes take the item `DraggedLibraryItem` gives while the drag lasts).
inline constexpr const char* kLibraryItemMime = "application/x-orvella-library-item";
DataBinding::ILibraryItem* DraggedLibraryItem();
// The unique id a drag's data carries; empty for data of no library item.
std::wstring DraggedItemId(const QMimeData& data);

// A list whose rows are library items and can be dragged out, and found by
// typing the start of their names.
class LibraryItemList : public QListWidget {
public:
    // `itemAt` gives the library item of a row (null for none).
    LibraryItemList(QWidget* parent, std::function<DataBinding::ILibraryItem*(int)> itemAt);

    void setItemLookup(std::function<DataBinding::ILibraryItem*(int)> itemAt) { mItemAt = std::move(itemAt); }
    // What a drag of the row carries, owned by the caller; null for a row
    // without an item.
    QMimeData* dragData(int row) const;

protected:
    // A letter or a digit typed while the list has the keyboard is the
    // list's own: it finds a row by its name, as in any list, rather than
    // choose the tool with that key.
    bool event(QEvent* event) override;
    // The drag starts here rather than in the view: choosing the pressed
    // row fills the list again, which forgets the press.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    // A list that scrolls keeps the wheel at its ends too: the panel around
    // it does not scroll away under the pointer.
    void wheelEvent(QWheelEvent* event) override;
    void startDrag(Qt::DropActions) override {}

private:
    void dragRow(int row);
    std::function<DataBinding::ILibraryItem*(int)> mItemAt;
    QPoint mPressedAt;
    int mPressedRow = -1;
};

} // namespace Zantiq::Orvella::UI
