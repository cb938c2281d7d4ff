// The shortcut list as one HTML file: every command of the Customize Keys
// window's pages with the shortcut it holds in the active table, laid out by
// the markup fragments of string list 298. Titles and shortcut texts are
// escaped, so a title holding "&" or "<" reads as written.
#pragma once

#include "workspace/customize_keys.h"

#include <string>

namespace Zantiq::Orvella::Workspace {

// The text of the file for these pages (the light edition: the application
// menus only).
std::string ShortcutListHtml(const CustomizeKeysRows (&pages)[CustomizeKeysController::kPageCount], bool lightEdition);
// Writes it to the path; false with `error` when the file cannot be written.
bool WriteShortcutListHtml(const std::string& path, const std::string& text, std::string& error);

} // namespace Zantiq::Orvella::Workspace
