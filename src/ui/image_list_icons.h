// The pictures of the rows of an image list, and its items told of a choice.
// An image list is a list data source of IImageListItem entries, such as the
// clone-source panel's embedded images.
#pragma once

#include <QIcon>

namespace Zantiq::Orvella::DataBinding {
class IListDataSource;
}

namespace Zantiq::Orvella::UI {

// The row's picture: the Platform::ImageBuffer its item's getIcon points at;
// an empty icon when the list is no image list or the row has no picture.
QIcon ImageListIcon(DataBinding::IListDataSource* list, unsigned long row);
// A row chosen in an image list: its item is told it is selected, the others
// that they are not. Nothing for another kind of list.
void SelectImageListRow(DataBinding::IListDataSource* list, unsigned long row);

} // namespace Zantiq::Orvella::UI
