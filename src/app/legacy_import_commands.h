// The palette commands that bring libraries of older releases into the
// current content libraries: old paper, weave, gradient and selection-
// portfolio library files, each chosen in a file dialog, converted, opened
// and made current.
#pragma once

#include <string>

namespace Zantiq::Orvella::App {

// Attaches the four import commands to their palette menu items.
void AttachLegacyImportCommands();

// The steps after the file dialog, for a chosen file: convert it under the
// key its name gives, open the library and make it current; true when the
// library became current.
bool ImportLegacyWeaveLibrary(const std::wstring& folder, const std::wstring& fileName);
bool ImportLegacyGradientLibrary(const std::wstring& folder, const std::wstring& fileName);
bool ImportLegacySelectionPortfolio(const std::wstring& folder, const std::wstring& fileName);
bool ImportLegacyPaperLibrary(const std::wstring& folder, const std::wstring& fileName);

// Whether the document opener takes the file for an old weave or gradient
// library: its name's file type (by its extension) is one of theirs.
bool IsLegacyLibraryFile(const std::string& path);
// Converts such a file and opens its library as the palette's import does;
// false (told) when it could not be opened.
bool OpenLegacyLibraryFile(const std::string& path);

// The key a library converted from a file gets: its name without the
// extension (a name that is only an extension keeps it whole).
std::wstring LegacyLibraryKey(const std::wstring& fileName);

} // namespace Zantiq::Orvella::App
