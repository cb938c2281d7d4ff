// The brush folder tree's paths and the checks on the names that go into them.
#include "brushlib/brush_paths.h"

#include "brushlib/brush_library_state.h"
#include "content/content_folders.h"
#include "content/content_paths.h"
#include "platform/strings/string_conversions.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace Zantiq::Orvella::BrushLib {

namespace fs = std::filesystem;
using Content::ContentDomain;
using Content::ContentsManager;

namespace {

// The brush content type of the content folders' default names.
constexpr int kBrushContentType = 15;
// Counted in wchar_t units. Listing skips longer names and the library name conversion cuts to the
// same length, so a converted name is never too long to be listed.
constexpr std::size_t kLongestListedName = 63;

// Root + brushes folder + each part followed by "/"; false for an unsafe part.
bool FolderPath(int domain, std::initializer_list<const std::wstring*> parts, std::wstring& out) {
    // Clearing first leaves out empty on every early return. It also means out must not be the
    // same string as one of the parts, which would be emptied before it is read.
    out.clear();
    std::wstring root;
    if (!DomainRoot(domain, root)) return false;
    // The root already ends with "/" or is empty, so no separator is added. In the relative
    // domain, library "A" and category "B" give "Brushes/A/B/" when the folder has its fallback
    // name.
    std::wstring path = root + BrushesFolderName() + L"/";
    for (const std::wstring* part : parts) {
        if (!IsSafeBrushName(*part)) return false;
        path += *part + L"/";
    }
    out = std::move(path);
    return true;
}

} // namespace

bool IsSafeBrushName(const std::wstring& name) {
    if (name.empty() || name == L"." || name == L"..") return false;
    // The explicit length of 2 keeps the NUL in the search set; built from the bare literal, the
    // string would end at the NUL and only "/" would be found.
    if (name.find_first_of(std::wstring(L"/\0", 2)) != std::wstring::npos) return false;
    // The limit applies to encoded bytes, not characters: 127 two-byte characters make 254 bytes
    // and pass, while 128 make 256 and are refused.
    const std::string bytes = w_to_utf8(name);
    return !bytes.empty() && bytes.size() <= 255;
}

std::wstring BrushesFolderName() {
    std::wstring name = ContentsManager::GetDefaultFileName(kBrushContentType, 0);
    // A name the string table gives must still be one safe folder name.
    if (!IsSafeBrushName(name)) name = L"Brushes";
    return name;
}

// Any domain other than the relative and application ones is treated as the user's. An empty root
// is a success for the relative domain alone, so callers must test the result and not the string.
bool DomainRoot(int domain, std::wstring& root) {
    root.clear();
    if (domain == kRelativeDomain) return true;
    ContentsManager* manager = ContentsManager::GetInstance();
    if (!manager || !manager->IsInitialized()) return false;
    // The application's brushes live in its resources folder.
    const ContentDomain which = domain == kApplicationDomain ? ContentDomain::Resources : ContentDomain::Workspace;
    // A logic_error thrown while the path is fetched becomes an ordinary false result; other
    // exceptions pass through to the caller.
    try {
        root = Content::Paths::WithSeparator(manager->GetPath(which));
    } catch (const std::logic_error&) {
        root.clear();
    }
    return !root.empty();
}

bool compute_brushes_path(std::wstring& out, int domain) { return FolderPath(domain, {}, out); }

// Stops at the root, without the brushes folder that compute_brushes_path appends.
bool compute_base_path(std::wstring& out, int domain) {
    if (domain == kRelativeDomain) {
        out.clear();
        return true;
    }
    return DomainRoot(domain, out);
}

bool compute_library_path(const std::wstring& library, std::wstring& out, int domain) {
    return FolderPath(domain, {&library}, out);
}

bool compute_library_category_path(const std::wstring& library, const std::wstring& category,
                                   std::wstring& out, int domain) {
    return FolderPath(domain, {&library, &category}, out);
}

// The named path functions below end up here. Prefix and extension are appended unchecked, and
// those functions pass only literals for them.
bool compute_library_variant_file_path(const std::wstring& library, const std::wstring& category,
                                       const std::wstring& variant, const wchar_t* prefix,
                                       const wchar_t* extension, std::wstring& out, int domain) {
    // The variant needs its own check because the folder path covers only library and category.
    // When that check fails, out has not been touched yet, hence the clear below.
    if (!IsSafeBrushName(variant) || !compute_library_category_path(library, category, out, domain)) {
        out.clear();
        return false;
    }
    // The folder already ends with "/", so library "A", category "B", variant "V", prefix "c_" and
    // extension ".xml" end in "A/B/c_V.xml".
    out += prefix;
    out += variant;
    out += extension;
    return true;
}

bool compute_base_variant_path(const std::wstring& category, const std::wstring& variant,
                               std::wstring& out, int domain) {
    return compute_library_variant_file_path(GetCurrentBrushLibraryName(), category, variant, L"",
                                             L".xml", out, domain);
}

// There is no domain parameter: cached variant files are looked for in the user's tree only, as
// the application's tree is read only.
bool compute_cached_variant_path(const std::wstring& category, const std::wstring& variant,
                                 std::wstring& out) {
    return compute_library_variant_file_path(GetCurrentBrushLibraryName(), category, variant, L"c_",
                                             L".xml", out, kUserDomain);
}

bool compute_base_header_path(const std::wstring& category, const std::wstring& variant,
                              std::wstring& out) {
    return compute_library_variant_file_path(GetCurrentBrushLibraryName(), category, variant, L"",
                                             L".header", out, kUserDomain);
}

bool compute_library_base_variant_path(const std::wstring& library, const std::wstring& category,
                                       const std::wstring& variant, std::wstring& out, int domain) {
    return compute_library_variant_file_path(library, category, variant, L"", L".xml", out, domain);
}

bool compute_library_cached_variant_path(const std::wstring& library, const std::wstring& category,
                                         const std::wstring& variant, std::wstring& out) {
    return compute_library_variant_file_path(library, category, variant, L"c_", L".xml", out,
                                             kUserDomain);
}

bool compute_library_variant_nib_path(const std::wstring& library, const std::wstring& category,
                                      const std::wstring& variant, std::wstring& out, int domain) {
    return compute_library_variant_file_path(library, category, variant, L"", L".nib", out, domain);
}

bool compute_library_variant_stroke_path(const std::wstring& library, const std::wstring& category,
                                         const std::wstring& variant, std::wstring& out, int domain) {
    return compute_library_variant_file_path(library, category, variant, L"", L".stk", out, domain);
}

bool compute_library_pen_picture_path(const std::wstring& library, const std::wstring& category,
                                      const std::wstring& variant, std::wstring& out, int domain) {
    return compute_library_variant_file_path(library, category, variant, L"", L".jpg", out, domain);
}

// Unlike the cached variant file, the cached picture can be asked for in any domain.
bool compute_library_cached_pen_picture_path(const std::wstring& library,
                                             const std::wstring& category,
                                             const std::wstring& variant, std::wstring& out,
                                             int domain) {
    return compute_library_variant_file_path(library, category, variant, L"c_", L".jpg", out,
                                             domain);
}

// The icon lies in the library folder, beside the category's folder, so the category is checked
// here rather than by compute_library_path. An empty result means no path could be built; whether
// the file exists is not tested.
std::wstring GetCategoryUserIconPath(const std::wstring& category) {
    std::wstring path;
    if (!IsSafeBrushName(category) ||
        !compute_library_path(GetCurrentBrushLibraryName(), path, kUserDomain))
        return {};
    return path + category + L".jpg";
}

bool compute_existing_brush_file_path(const std::wstring& category, const std::wstring& name,
                                      const std::wstring& extension, std::wstring& out) {
    out.clear();
    // An empty name is let through on purpose, as it selects the category's own files. The
    // category itself is checked when each candidate folder is built.
    if (!name.empty() && !IsSafeBrushName(name)) return false;
    const std::wstring& library = GetCurrentBrushLibraryName();
    // Listed by precedence, since the loop stops at the first file found.
    const struct {
        int domain;
        const wchar_t* prefix;
    } candidates[] = {{kUserDomain, L"c_"}, {kUserDomain, L""}, {kApplicationDomain, L""}};
    bool exists = false;
    for (const auto& candidate : candidates) {
        std::wstring folder;
        if (!compute_library_category_path(library, category, folder, candidate.domain)) continue;
        // Without a name the candidates are the category's own files beside its folder.
        if (name.empty()) folder.pop_back();
        // A built folder ends with "/", which is dropped for an empty name: with no prefix, "A/B/"
        // and ".jpg" become "A/B.jpg".
        out = folder + candidate.prefix + name + extension;
        exists = Content::Paths::FileExists(out);
        if (exists) break;
    }
    // When nothing exists, out still holds the last path that could be built, or is empty if none
    // could, so the result must be tested before out is used.
    return exists;
}

int GetBrushDomain(const std::wstring& library, const std::wstring& category,
                   const std::wstring& variant) {
    std::wstring path;
    // Unsafe names and a missing user root also answer 0, the application domain. That answer
    // therefore does not prove that the application has the variant.
    if (!compute_library_base_variant_path(library, category, variant, path, kUserDomain)) return 0;
    return Content::Paths::FileExists(path) ? kUserDomain : kApplicationDomain;
}

void convert_library_file_name_to_directory_name(const std::wstring& fileName, std::wstring& out) {
    std::wstring name = WithoutExtension(fileName);
    // A difference shows that an extension was removed: "Oils.lib" becomes "Oils Brushes", while
    // "Oils" stays as it is.
    if (name != fileName) name += L" Brushes";
    // The cut comes after the suffix and may shorten it: a base of 60 characters keeps only " Br".
    if (name.size() > kLongestListedName) name.resize(kLongestListedName);
    out = name;
}

bool EnumerateLibraries(std::vector<std::wstring>& list, int type, int domain) {
    std::wstring folder;
    if (type == 0)
        compute_brushes_path(folder, domain);
    else if (type == 1)
        compute_library_path(GetCurrentBrushLibraryName(), folder, domain);
    // The folder is empty for an unknown type or a path that could not be built; both add nothing
    // and still count as success.
    if (folder.empty()) return true;
    for (const std::wstring& name : FolderEntries(folder, true)) {
        if (name.size() > kLongestListedName || !IsSafeBrushName(name)) continue;
        // The list is searched as the caller passed it, so a second call for another domain merges
        // into the first one's names.
        if (std::find(list.begin(), list.end(), name) == list.end()) list.push_back(name);
    }
    return true;
}

bool EnumerateLibraries(std::vector<std::wstring>& list, int type) {
    list.clear();
    if (!EnumerateLibraries(list, type, kApplicationDomain) ||
        !EnumerateLibraries(list, type, kUserDomain))
        return false;
    // Byte order puts capitals before small letters, so "Zed" comes before "air". The sort also
    // removes any trace of which domain a name came from.
    std::sort(list.begin(), list.end(), [](const std::wstring& a, const std::wstring& b) {
        return w_to_utf8(a) < w_to_utf8(b);
    });
    return true;
}

// Make and Split must agree on this value; a string joined with a different one would come back
// whole as the variant.
const std::wstring CVariantWorkspacePath::m_separator = L"{89400D24-F441-435a-8AE4-54BD2613A5BB}";

// Neither part is checked. A category that contained the separator would be split in the wrong
// place, because Split cuts at its first occurrence.
std::wstring CVariantWorkspacePath::Make(const std::wstring& category, const std::wstring& variant) {
    return category + m_separator + variant;
}

bool CVariantWorkspacePath::Split(const std::wstring& path, std::wstring& category,
                                  std::wstring& variant) {
    const std::size_t at = path.find(m_separator);
    // The category is left as the caller had it in this case; only the variant is written.
    if (at == std::wstring::npos) {
        variant = path;
        return false;
    }
    category = path.substr(0, at);
    variant = path.substr(at + m_separator.size());
    return true;
}

std::vector<std::wstring> FolderEntries(const std::wstring& folder, bool folders) {
    std::vector<std::wstring> names;
    std::error_code error;
    // With the error code, a folder that is missing or cannot be opened gives an empty list
    // instead of an exception. A failure while advancing ends the walk and keeps the names found
    // so far.
    fs::directory_iterator it(Content::Paths::FsPath(folder), error);
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        // A separate error code keeps one unreadable entry from ending the loop; that entry is
        // just left out. Links are followed, so a link to a folder counts as a folder.
        std::error_code kindError;
        const bool isFolder = it->is_directory(kindError);
        const bool isFile = it->is_regular_file(kindError);
        if (folders ? isFolder : isFile) names.push_back(utf8_to_w(it->path().filename().string()));
    }
    // Directory iteration has no guaranteed order.
    std::sort(names.begin(), names.end());
    return names;
}

// Only the last dot counts, so "a.b.c" gives "c". A leading dot starts a name, not an extension:
// ".abc" gives an empty result, as does "name.".
std::wstring ExtensionOf(const std::wstring& fileName) {
    const std::size_t dot = fileName.rfind(L'.');
    if (dot == std::wstring::npos || dot == 0) return {};
    return fileName.substr(dot + 1);
}

// Expects a bare file name, since a dot in a folder part would be taken for the extension's.
// "a.b.c" becomes "a.b", "name." becomes "name" and ".abc" is unchanged.
std::wstring WithoutExtension(const std::wstring& fileName) {
    const std::size_t dot = fileName.rfind(L'.');
    if (dot == std::wstring::npos || dot == 0) return fileName;
    return fileName.substr(0, dot);
}

} // namespace Zantiq::Orvella::BrushLib
