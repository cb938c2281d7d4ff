// The category last used in each brush library, kept as a settings record of
// the workspace under the library's name; a damaged record reads as none.
#pragma once

#include <string>

namespace Zantiq::Orvella::BrushLib {

// Stores the selected category of the open library (an empty text when none
// is selected). When the record cannot be made, the stored one is deleted
// rather than left stale. False when nothing could be stored.
bool save_MRUB();
// The category last stored for the library; empty when there is none, and
// empty with a message when the record is damaged (not one NUL-terminated
// UTF-8 name, or a name that is not a usable category name).
std::wstring last_used_category(const std::wstring& library);

} // namespace Zantiq::Orvella::BrushLib
