// The file-per-item and mutable-data storage forms of library items.
#include "content/storage_items.h"

#include "content/library.h"

namespace Zantiq::Orvella::Content {

void XMLLibraryItem::SetKey(const std::wstring& key) {
    // An unchanged key returns before the file name is touched, so a name set through SetFileName
    // stays.
    if (key == GetKey()) return;
    if (Library* library = GetLibrary()) SetFileName(key + L"." + library->getDefaultExt());
    LibraryItem::SetKey(key);
}

bool XMLLibraryItem::ReplaceDisplayName(const std::wstring& name) {
    if (name == GetDisplayName()) return false;
    SetHeaderChanged(true);
    InitDisplayName_nosave(name);
    SetDisplayNameEdited(true);
    return true;
}

void MutableDataDBLibraryItem::ReleaseData() {
    DBLibraryItem::ReleaseData();
    // Comes after the base release, so that the mark stands whatever that call did to it.
    SetDataChanged(true);
}

} // namespace Zantiq::Orvella::Content
