// The brush folder tree and every path in it: the brushes folder of the
// application's and the user's content, library and category folders, variant
// files and their cached "c_" copies, previews, headers and category data.
// Every name that goes into a path is checked first, so a name read from a
// file or a script cannot lead out of the brush tree.
#pragma once

#include <string>
#include <vector>

namespace Zantiq::Orvella::BrushLib {

// Content domains of the brush paths: the application's tree (read only),
// the user's tree, and a path relative to the base read paths.
enum BrushDomain : int { kApplicationDomain = 0, kUserDomain = 3, kRelativeDomain = 7 };

// A library, category or variant name that may become one path component:
// not empty, not "." or "..", without "/" or NUL, at most 255 bytes as UTF-8.
bool IsSafeBrushName(const std::wstring& name);

// The folder name of the brushes folder ("Brushes" unless the string table
// names it otherwise).
std::wstring BrushesFolderName();

// The root of a domain ending with "/" (empty for the relative domain); false
// when the content folders are not set up.
bool DomainRoot(int domain, std::wstring& root);

// Each path function replaces `out` and answers true, or empties it and
// answers false when a name is unsafe or the domain has no root.
bool compute_brushes_path(std::wstring& out, int domain);
bool compute_base_path(std::wstring& out, int domain);
bool compute_library_path(const std::wstring& library, std::wstring& out, int domain);
bool compute_library_category_path(const std::wstring& library, const std::wstring& category,
                                   std::wstring& out, int domain);
// A file of a variant: category folder + prefix + variant + extension.
bool compute_library_variant_file_path(const std::wstring& library, const std::wstring& category,
                                       const std::wstring& variant, const wchar_t* prefix,
                                       const wchar_t* extension, std::wstring& out, int domain);
// The current library's forms.
bool compute_base_variant_path(const std::wstring& category, const std::wstring& variant,
                               std::wstring& out, int domain);
bool compute_cached_variant_path(const std::wstring& category, const std::wstring& variant,
                                 std::wstring& out);
bool compute_base_header_path(const std::wstring& category, const std::wstring& variant,
                              std::wstring& out);
bool compute_library_base_variant_path(const std::wstring& library, const std::wstring& category,
                                       const std::wstring& variant, std::wstring& out, int domain);
bool compute_library_cached_variant_path(const std::wstring& library, const std::wstring& category,
                                         const std::wstring& variant, std::wstring& out);
bool compute_library_variant_nib_path(const std::wstring& library, const std::wstring& category,
                                      const std::wstring& variant, std::wstring& out, int domain);
bool compute_library_variant_stroke_path(const std::wstring& library, const std::wstring& category,
                                         const std::wstring& variant, std::wstring& out, int domain);
bool compute_library_pen_picture_path(const std::wstring& library, const std::wstring& category,
                                      const std::wstring& variant, std::wstring& out, int domain);
bool compute_library_cached_pen_picture_path(const std::wstring& library,
                                             const std::wstring& category,
                                             const std::wstring& variant, std::wstring& out,
                                             int domain);
// The user's icon of a category of the current library.
std::wstring GetCategoryUserIconPath(const std::wstring& category);

// The first existing of: the user's cached file, the user's file, the
// application's file of the current library's category (an empty name gives
// the category's own files beside its folder). True when the path left in
// `out` exists.
bool compute_existing_brush_file_path(const std::wstring& category, const std::wstring& name,
                                      const std::wstring& extension, std::wstring& out);

// 3 when the user's tree holds the variant's base file, else 0.
int GetBrushDomain(const std::wstring& library, const std::wstring& category,
                   const std::wstring& variant);

// The folder name of the library that replaces an old library file: without
// the extension and with " Brushes" when there was one, cut to 63 characters.
void convert_library_file_name_to_directory_name(const std::wstring& fileName, std::wstring& out);

// Appends the library folders (type 0) or the current library's category
// folders (type 1) of a domain, skipping names of 64 characters or more,
// unsafe names and names already listed. Always true.
bool EnumerateLibraries(std::vector<std::wstring>& list, int type, int domain);
// Both domains, sorted by their UTF-8 bytes.
bool EnumerateLibraries(std::vector<std::wstring>& list, int type);

// A category and a variant joined into one string and split again.
struct CVariantWorkspacePath {
    static const std::wstring m_separator;
    static std::wstring Make(const std::wstring& category, const std::wstring& variant);
    // False, with the whole path as the variant, when the separator is missing.
    static bool Split(const std::wstring& path, std::wstring& category, std::wstring& variant);
};

// The entries of a folder in name order: its sub-folders or its regular files.
std::vector<std::wstring> FolderEntries(const std::wstring& folder, bool folders);

// The file name's extension without the dot, and the name without it.
std::wstring ExtensionOf(const std::wstring& fileName);
std::wstring WithoutExtension(const std::wstring& fileName);

} // namespace Zantiq::Orvella::BrushLib
