// The pictures of the rows of an image list (a list data source of
// IImageListItem entries, such as the clone-source panel's embedded images),
// for the list controls that show icons, and the items told of a choice.
#pragma once

#include <QIcon>

namespace Zantiq::Orvella::DataBinding {
class IListDataSource;
}

namespace Zantiq::Orvella::UI {

// The row's picture: the Utility::ImageBuffer its item's getIcon points at;
// an empty icon when the list is no image list or the row has no picture.
QIcon ImageListIcon(DataBinding::IListDataSource* list, unsigned long row);
// A row chosen in an image list: its item is told it is selected, the others
// that they are not. Nothing for another kind of list.
void SelectImageListRow(DataBinding::IListDataSource* list, unsigned long row);

} // namespace Zantiq::Orvella::UI
