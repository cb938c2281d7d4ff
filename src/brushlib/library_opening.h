// Opening brush libraries: a library is opened by its folder name, checked
// for usable categories, its category folders mirrored into the user's tree,
// made the current brush library, and its remembered variant installed as
// the current brush. The start-up opens the library the preferences name.
#pragma once

#include <string>

namespace Zantiq::Orvella::BrushLib {

// The library the program ships.
inline constexpr const wchar_t* kDefaultBrushLibrary = L"Orvella Brushes";

// Opens the library (a file name is first turned into the folder name that
// replaces it). False, with the open library untouched, when the brushes
// folders or the library are missing, no category holds a variant, or a user
// folder cannot be made; with alerts the reason is reported.
bool open_brush_library(const std::wstring& name, bool alerts);
void select_brush_library(const std::wstring& name);
// Makes the named library current unless it already is (letter case aside);
// on failure the previous library is opened again.
bool select_library(const std::wstring& name, bool alert);
// The first category folder of a library folder that holds a variant file.
bool HasCategories(const std::wstring& libraryFolder, std::wstring& firstCategory);
// Makes the user's folder of every category folder of the application's library.
bool CreateUserCategoryFolders(const std::wstring& applicationLibrary, const std::wstring& userLibrary);
// Deletes the cached copies of one user category folder.
void restore_category(const std::wstring& categoryFolder);
bool is_any_category_a_user_category();
// Whether the category's data file, or the variant's header, gives it a
// shown name other than its key.
bool IsCategoryRenamed(const std::wstring& category);
bool IsVariantRenamed(const std::wstring& category, const std::wstring& variant);
bool FilterUserCategoriesOnly(const std::wstring& key);
// Shut-down: the current variant's edits go into the user cache, then the
// open library closes and the record of the current brush empties.
void close_brush_libraries();
// Start-up: the library of the preferences, else the shipped one. True when
// a library opened.
bool open_startup_brush_library();

} // namespace Zantiq::Orvella::BrushLib
