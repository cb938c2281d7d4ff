// Moving and copying brush variants between the categories of the open
// library: the variant's files go with it (its definition, dab and stroke
// files, dab picture and the user's cached edits), written only into the
// user's brush tree; a failed copy leaves nothing behind, and a move takes
// the variant out of its old category only once the copy is whole.
#pragma once

#include <string>

namespace Zantiq::Orvella::BrushLib {

// Copies the variant of one category of the open library into another,
// under its own name or, when the target has a variant of that name (and
// keepName is false), under the first free "name N"; newKey receives the
// name used. False, with nothing written, when a name is unsafe, a category
// or the variant is unknown, the name is taken and must be kept, or a file
// cannot be read or written.
bool CopyBrushToCategory(const std::wstring& fromCategory, const std::wstring& variant,
                         const std::wstring& toCategory, bool keepName, std::wstring* newKey = nullptr);

// A copy stands on its own: a definition that names a substitution entry is
// written again without it; one that does not read is left unchanged.
void DetachSubstitution(std::string& bytes);

// Whether the variant can leave its category: the category knows it and
// keeps another visible variant.
bool CanRemoveBrush(const std::wstring& category, const std::wstring& variant);

// Takes a variant out of its category after it was copied elsewhere: one
// that came with the program is hidden, the user's own is deleted with its
// files. When it was the selected one, the nearest visible variant becomes
// the brush. False when the category or the variant is unknown, or it is
// the category's last visible variant.
bool RemoveBrush(const std::wstring& category, const std::wstring& variant);

// A copy followed by the removal of the original; refused before anything
// is written when the original could not be removed afterwards.
bool MoveBrushToCategory(const std::wstring& fromCategory, const std::wstring& variant,
                         const std::wstring& toCategory, std::wstring* newKey = nullptr);

} // namespace Zantiq::Orvella::BrushLib
