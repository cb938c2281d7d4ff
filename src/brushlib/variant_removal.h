// Taking brushes away again: deleting a variant or a category from the
// user's tree of the open library, hiding what came with the program instead
// of deleting it, and restoring the program's variants by throwing away the
// user's cached edits. Every deletion is asked first; no answer is a no.
#pragma once

#include <cstdint>
#include <string>

namespace Zantiq::Orvella::BrushLib {

// The modifier bit with which a restore takes every variant of the library.
inline constexpr uint16_t kRestoreAllVariants = 0x0800;

// The names of the questions (message boxes) the removals ask.
inline constexpr const char* kRemoveLastVariantBox = "RemoveLastVariant";
inline constexpr const char* kRemoveVariantBox = "RemoveVariant";
inline constexpr const char* kRemoveCategoryBox = "RemoveCategoryWarning";
inline constexpr const char* kRestoreAllVariantsBox = "RestoreAllVariants";

// Remove Variant: the selected variant of the current category, asked first;
// the last variant of a category offers to remove the whole category. True
// when the variant's own file was deleted.
bool do_delete_variant();
// Deletes the selected variant and makes the category's first remaining
// variant the brush.
bool delete_current_variant(bool confirm);
// Deletes a variant's files from the user's tree (asked first when it has a
// file of its own there and confirm is set); true when that file is gone.
bool delete_variant(const std::wstring& category, const std::wstring& variant, bool confirm);
// Remove Category: the selected category (useSelected), or one of the user's
// categories chosen in the library chooser; asked first. False when
// cancelled, refused or there is nothing to remove.
bool do_delete_category(bool useSelected);
// Moves a user category's folder to the Trash and forgets it, or hides a
// category that came with the program. The category holding the brush
// hands the brush to the first visible category left. False for an
// unknown category or the last visible one.
bool delete_category(const std::wstring& category);
// Restore Default Variant: throws away the user's cached edits of the
// current variant (or, with kRestoreAllVariants, of every variant of the
// library, asked first when confirm is set; with alerts off that question
// is not asked and nothing is restored) and reads the variant again.
void remove_user_variant(uint16_t modifiers, bool confirm);

} // namespace Zantiq::Orvella::BrushLib
