// The brush selector's menu items on the open library's selected category and
// the current category's selected variant: hide, show all, rename, delete from
// the list and a custom icon; and the removal of a brush library of the
// user's own from disk. Questions and dialogs go through the library dialogs
// (no answer is a no).
#pragma once

#include <string>
#include <vector>

namespace Zantiq::Orvella::BrushLib {

void HideSelectedCategory();
void ShowAllCategories();
void RenameSelectedCategory();
// Takes the selected category out of the library's list after a question;
// its files stay on disk.
void DeleteSelectedCategory();
void SetSelectedCategoryIcon();

void HideSelectedVariant();
void ShowAllVariants();
void RenameSelectedVariant();
// Takes the selected variant out of its category's list after a question;
// its files stay on disk (Remove Variant deletes them).
void DeleteSelectedVariant();
void SetSelectedVariantIcon();

// The user's brush libraries that do not come with the program, in the
// order of the user's folder; empty when there are none.
std::vector<std::wstring> RemovableBrushLibraries();
// Remove Library: a library of the user's own chosen in "Libraries/Select
// Library" is deleted from disk after a warning. The open library is first
// replaced by one chosen in "Libraries/Select Alternate Library" (nothing is
// removed without another). The list entry goes only when the folder went.
void RemoveBrushLibrary();

} // namespace Zantiq::Orvella::BrushLib
