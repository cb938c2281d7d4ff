// Variants copied and moved between categories with their files.
#include "brushlib/variant_transfer.h"

#include "brushparams/tracking_disabled.h"

#include "brushlib/brush_category_library.h"
#include "brushlib/brush_files.h"
#include "brushlib/brush_library_state.h"
#include "brushlib/brush_paths.h"
#include "brushlib/brush_variant_library.h"
#include "brushlib/current_variant.h"

#include "brushdef/brush_definition.h"
#include "brushlib/brush_services.h"
#include "content/content_paths.h"
#include "platform/strings/string_conversions.h"

#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace Zantiq::Orvella::BrushLib {
namespace {

// The files that make up a variant, by prefix and extension. The definition
// comes first: without it there is no variant.
struct VariantFile {
    const wchar_t* prefix;
    const wchar_t* extension;
};
// Order matters only for the first entry: the copy, its metadata step and the removal all take
// index 0 as the definition. Two entries end in .xml, the plain one and the "c_" one.
constexpr VariantFile kVariantFiles[] = {
    {L"", L".xml"},    {L"", L".nib"},   {L"", L".stk"},   {L"", L".jpg"},  {L"", L".txt"},
    {L"c_", L".xml"}, {L"c_", L".jpg"}, {L"c_", L".txt"}, {L"", L".header"},
};

// Builds the path inside the open library for one domain, user or application. An empty result
// means no path could be formed, so callers test for it before touching the disk.
std::wstring FilePath(const std::wstring& category, const std::wstring& variant, const VariantFile& file,
                      int domain) {
    std::wstring path;
    if (!compute_library_variant_file_path(State().brush_library_name, category, variant, file.prefix,
                                           file.extension, path, domain))
        return std::wstring();
    return path;
}

// Whether either tree or the target's list already has a variant of that name.
bool NameTaken(const std::wstring& category, BrushVariantLibrary* target, const std::wstring& name) {
    return target->GetItem(name) || test_variant_exists(State().brush_library_name, category, name);
}

// With "Oil" taken and keepName false, the tries run "Oil 2", "Oil 3" and so on up to "Oil 999",
// and then the search gives up. The output is set only on success.
bool FreeName(const std::wstring& category, BrushVariantLibrary* target, const std::wstring& variant,
              bool keepName, std::wstring& out) {
    if (!NameTaken(category, target, variant)) {
        out = variant;
        return true;
    }
    if (keepName) return false;
    for (int n = 2; n <= 999; ++n) {
        const std::wstring candidate = variant + L" " + std::to_wstring(n);
        // The added number makes a new string that the caller's check of the original name did not
        // cover, so each candidate is checked again.
        if (IsSafeBrushName(candidate) && !NameTaken(category, target, candidate)) {
            out = candidate;
            return true;
        }
    }
    return false;
}

// The user's file of a variant, else the program's.
bool ReadVariantFile(const std::wstring& category, const std::wstring& variant, const VariantFile& file,
                     std::string& bytes, bool& found) {
    found = false;
    // The user's tree is asked first, and separately for each file, so one copy can combine an
    // edited user definition with a picture from the program's tree.
    for (int domain : {int(kUserDomain), int(kApplicationDomain)}) {
        const std::wstring path = FilePath(category, variant, file, domain);
        if (path.empty() || !Content::Paths::FileExists(path)) continue;
        found = true;
        // The first file that exists settles the result: if it cannot be read, the call fails
        // instead of falling back to the other domain. A file in neither domain is a success with
        // found left false.
        return ReadBrushFile(path, bytes);
    }
    return true;
}

} // namespace

void DetachSubstitution(std::string& bytes) {
    BrushDef::BrushDefinition definition;
    std::istringstream in(bytes);
    if (!definition.open_from_XML(in, std::wstring())) return;
    // A value of -1 in both fields means no substitution, and the bytes then stay exactly as read
    // instead of being written out anew.
    if (definition.substitution_table == -1 && definition.substitution_index == -1) return;
    definition.substitution_table = definition.substitution_index = -1;
    std::ostringstream out;
    if (definition.save_to_XML(out, false, true)) bytes = out.str();
}

namespace {

// Building a wstring compares the characters; comparing the two pointers would not.
bool IsDefinitionFile(const VariantFile& file) { return std::wstring(file.extension) == L".xml"; }

} // namespace

bool CopyBrushToCategory(const std::wstring& fromCategory, const std::wstring& variant,
                         const std::wstring& toCategory, bool keepName, std::wstring* newKey) {
    // The names become parts of file paths, so they are checked before any lookup or path is made.
    if (!IsSafeBrushName(fromCategory) || !IsSafeBrushName(variant) || !IsSafeBrushName(toCategory)) return false;
    BrushVariantLibrary* source = BrushCategoryLibrary::VariantLibraryOfCategory(State(), fromCategory);
    BrushVariantLibrary* target = BrushCategoryLibrary::VariantLibraryOfCategory(State(), toCategory);
    if (!source || !target || !source->GetItem(variant)) return false;
    std::wstring name;
    if (!FreeName(toCategory, target, variant, keepName, name)) return false;

    // Everything is read before anything is written.
    std::vector<std::pair<std::wstring, std::string>> writes;
    for (const VariantFile& file : kVariantFiles) {
        std::string bytes;
        bool found = false;
        if (!ReadVariantFile(fromCategory, variant, file, bytes, found)) {
            Host().report("The brush variant \"" + w_to_utf8(variant) + "\" could not be read; it was not copied.");
            return false;
        }
        if (!found) {
            // Comparing addresses picks out the first table entry. The other files are optional
            // and are skipped when absent.
            if (&file == &kVariantFiles[0]) return false; // no definition, no variant
            continue;
        }
        const std::wstring to = FilePath(toCategory, name, file, kUserDomain);
        if (to.empty()) return false;
        if (IsDefinitionFile(file)) DetachSubstitution(bytes);
        writes.emplace_back(to, std::move(bytes));
    }
    std::vector<std::wstring> written;
    for (const auto& [path, bytes] : writes) {
        if (!ReplaceBrushFile(path, bytes)) {
            // A copy is whole or not there at all.
            for (const std::wstring& done : written) RemoveBrushFile(done);
            Host().report("The brush variant \"" + w_to_utf8(variant) + "\" could not be copied to the category \"" +
                          w_to_utf8(toCategory) + "\".");
            return false;
        }
        // Only paths that were replaced successfully enter the list, so the rollback removes just
        // those.
        written.push_back(path);
    }
    // The search finds the copy under its own name; a metadata file that
    // cannot be written leaves the copy whole.
    const std::wstring definition = FilePath(toCategory, name, kVariantFiles[0], kUserDomain);
    if (Content::Paths::FileExists(definition)) (void)SearchIndex().writeVariantMetadata(definition, std::wstring());
    // The list is read again after the files are in place, and newKey is set only once the copy
    // has succeeded.
    target->Reload();
    if (newKey) *newKey = name;
    return true;
}

bool CanRemoveBrush(const std::wstring& category, const std::wstring& variant) {
    BrushVariantLibrary* variants = BrushCategoryLibrary::VariantLibraryOfCategory(State(), category);
    LibraryItem* item = variants ? variants->GetItem(variant) : nullptr;
    if (!item) return false;
    // A hidden variant can go while one visible variant remains, but that visible one cannot: with
    // one visible and three hidden, only the hidden ones pass.
    for (std::size_t i = 0; i < variants->ItemCount(); ++i) {
        LibraryItem* other = variants->GetItem(i);
        if (other && other != item && other->IsVisible()) return true;
    }
    return false;
}

bool RemoveBrush(const std::wstring& category, const std::wstring& variant) {
    // Brush tracking samples nothing while this runs.
    const Zantiq::Orvella::BrushParams::TrackingDisabledScope tracking;
    // CanRemoveBrush has also found the category and the item, which is why neither pointer is
    // tested below.
    if (!IsSafeBrushName(category) || !IsSafeBrushName(variant) || !CanRemoveBrush(category, variant)) return false;
    BrushVariantLibrary* variants = BrushCategoryLibrary::VariantLibraryOfCategory(State(), category);
    LibraryItem* item = variants->GetItem(variant);
    // The brush in use moves to its nearest visible neighbour first.
    LibraryItem* selected = variants->GetSelected(true);
    // This runs while the item is still in the list, since its neighbours are found from its
    // position. A failed switch of brush does not stop the removal.
    if (selected == item && variants->SelectVisibleNear(item))
        if (LibraryItem* now = variants->GetSelected(true)) (void)goto_brush_by_key(category, now->GetKey());
    // A definition in the application domain marks a variant that came with the program.
    const std::wstring application = FilePath(category, variant, kVariantFiles[0], kApplicationDomain);
    if (!application.empty() && Content::Paths::FileExists(application)) {
        // The program's own variant stays on disk, hidden.
        item->SetVisible(false);
        return item->SaveHeader();
    }
    bool gone = true;
    for (const VariantFile& file : kVariantFiles) {
        const std::wstring path = FilePath(category, variant, file, kUserDomain);
        // The removal stands before "&& gone" so that it still runs after an earlier failure; the
        // other order would skip the remaining files.
        if (!path.empty() && Content::Paths::FileExists(path)) gone = RemoveBrushFile(path) && gone;
    }
    variants->Reload();
    return gone;
}

bool MoveBrushToCategory(const std::wstring& fromCategory, const std::wstring& variant,
                         const std::wstring& toCategory, std::wstring* newKey) {
    // Within one category the copy would find its own name taken, become "Oil 2", and the original
    // "Oil" would then be removed, so that case is refused.
    if (fromCategory == toCategory || !CanRemoveBrush(fromCategory, variant)) return false;
    if (!CopyBrushToCategory(fromCategory, variant, toCategory, false, newKey)) return false;
    // The copy is already complete here and newKey is set, so a false from this step leaves the
    // variant in the new category as well.
    return RemoveBrush(fromCategory, variant);
}

} // namespace Zantiq::Orvella::BrushLib
