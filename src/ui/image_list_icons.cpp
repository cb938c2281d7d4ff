// Image-list rows shown with their pictures.
#include "ui/image_list_icons.h"

#include <QImage>
#include <QPixmap>

#include "databinding/item_interfaces.h"
#include "databinding/list_data_source.h"
#include "platform/image/image_buffer.h"
#include "ui/image_buffers.h"

namespace Zantiq::Orvella::UI {

// Each step passes null on: another kind of list gives no item, no item gives no image, and
// ImageOf makes that a null picture, which ends as an empty icon.
QIcon ImageListIcon(DataBinding::IListDataSource* list, unsigned long row) {
    auto* items = dynamic_cast<DataBinding::ListDataSource<DataBinding::IImageListItem*>*>(list);
    DataBinding::IImageListItem* item = items ? items->getKeyAtIndex(row) : nullptr;
    const auto* image = item ? reinterpret_cast<const Platform::ImageBuffer*>(item->getIcon(0)) : nullptr;
    const QImage picture = ImageOf(image);
    return picture.isNull() ? QIcon() : QIcon(QPixmap::fromImage(picture));
}

void SelectImageListRow(DataBinding::IListDataSource* list, unsigned long row) {
    auto* items = dynamic_cast<DataBinding::ListDataSource<DataBinding::IImageListItem*>*>(list);
    // A row past the end returns before any item is deselected, so the present choice stands.
    if (items == nullptr || row >= items->count()) return;
    // The others first, so that the chosen item's choice is the last word.
    for (unsigned long i = 0; i < items->count(); ++i)
        if (DataBinding::IImageListItem* item = items->getKeyAtIndex(i); item && i != row) item->setSelected(false);
    // If this row has no item, the others have still been deselected by the loop above.
    if (DataBinding::IImageListItem* chosen = items->getKeyAtIndex(row)) chosen->setSelected(true);
}

} // namespace Zantiq::Orvella::UI
