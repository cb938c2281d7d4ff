// Image-list rows shown with their pictures.
#include "ui/image_list_icons.h"

#include <QImage>
#include <QPixmap>

#include "databinding/item_interfaces.h"
#include "databinding/list_data_source.h"
#include "platform/image/image_buffer.h"

namespace Zantiq::Orvella::UI {

QIcon ImageListIcon(DataBinding::IListDataSource* list, unsigned long row) {
    auto* items = dynamic_cast<DataBinding::ListDataSource<DataBinding::IImageListItem*>*>(list);
    DataBinding::IImageListItem* item = items ? items->getKeyAtIndex(row) : nullptr;
    const auto* image = item ? reinterpret_cast<const Utility::ImageBuffer*>(item->getIcon(0)) : nullptr;
    if (image == nullptr || image->pixels == nullptr || image->width == 0 || image->height == 0 ||
        image->width > 16384 || image->height > 16384)
        return QIcon();
    // The words hold red in their low byte, alpha in their top one.
    const QImage view(reinterpret_cast<const uchar*>(image->pixels), int(image->width), int(image->height),
                      int(image->width * 4), QImage::Format_RGBA8888);
    return QIcon(QPixmap::fromImage(view.copy()));
}

void SelectImageListRow(DataBinding::IListDataSource* list, unsigned long row) {
    auto* items = dynamic_cast<DataBinding::ListDataSource<DataBinding::IImageListItem*>*>(list);
    if (items == nullptr || row >= items->count()) return;
    // The others first, so that the chosen item's choice is the last word.
    for (unsigned long i = 0; i < items->count(); ++i)
        if (DataBinding::IImageListItem* item = items->getKeyAtIndex(i); item && i != row) item->setSelected(false);
    if (DataBinding::IImageListItem* chosen = items->getKeyAtIndex(row)) chosen->setSelected(true);
}

} // namespace Zantiq::Orvella::UI
