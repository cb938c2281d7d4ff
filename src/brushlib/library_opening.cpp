// Opening and switching brush libraries.
#include "brushlib/library_opening.h"

#include "brushlib/last_category.h"

#include "brushlib/brush_category_library.h"
#include "brushlib/brush_files.h"
#include "brushlib/brush_library_state.h"
#include "brushlib/brush_paths.h"
#include "brushlib/brush_services.h"
#include "brushlib/brush_variant_library.h"
#include "brushlib/category_data.h"
#include "brushlib/variant_header.h"
#include "brushlib/last_category.h"
#include "brushlib/variant_files.h"
#include "content/content_paths.h"
#include "platform/strings/letter_case.h"
#include "platform/strings/string_conversions.h"
#include "prefs/user_prefs.h"

#include <cwctype>

namespace UserPreferences = Zantiq::Orvella::Prefs::UserPreferences;

namespace Zantiq::Orvella::BrushLib {

namespace {

bool IsVariantFileName(const std::wstring& name) {
    const std::wstring lower = Platform::LowerCaseText(name);
    return ExtensionOf(name) == L"xml" && name.compare(0, 2, L"c_") != 0 && lower != L"categorydata.xml";
}

void Fail(bool alerts, const std::string& message) {
    if (alerts) Host().report(message);
}

// The current library's folders in the user's domain and the program's
// (empty where none can be named), found once for a walk over its categories.
struct LibraryFolders {
    std::wstring user, application;
    LibraryFolders() {
        const std::wstring& library = GetCurrentBrushLibraryName();
        compute_library_path(library, user, kUserDomain);
        compute_library_path(library, application, kApplicationDomain);
    }
    // A category of the user's own: its folder is the user's alone.
    bool userCategory(const std::wstring& key) const {
        // The key is checked before it is joined to a path. A folder in the user's tree proves
        // little by itself, because CreateUserCategoryFolders mirrors the application's categories
        // there; the category is the user's own when the application's tree lacks it.
        if (user.empty() || !IsSafeBrushName(key) || !Content::Paths::FolderExists(user + key + L"/")) return false;
        return application.empty() || !Content::Paths::FolderExists(application + key + L"/");
    }
};

} // namespace

bool HasCategories(const std::wstring& libraryFolder, std::wstring& firstCategory) {
    const std::wstring base = Content::Paths::WithSeparator(libraryFolder);
    for (const std::wstring& folder : FolderEntries(base, true)) {
        const std::wstring category = base + folder + L"/";
        for (const std::wstring& file : FolderEntries(category, false))
            if (IsVariantFileName(file)) {
                // Gives back the category's full path with its closing slash, not its key. When no
                // variant file turns up, the caller's string is left as it was.
                firstCategory = category;
                return true;
            }
    }
    return false;
}

bool CreateUserCategoryFolders(const std::wstring& applicationLibrary, const std::wstring& userLibrary) {
    bool made = true;
    const std::wstring user = Content::Paths::WithSeparator(userLibrary);
    for (const std::wstring& folder : FolderEntries(applicationLibrary, true)) {
        if (!IsSafeBrushName(folder)) continue;
        const std::wstring mirror = user + folder;
        // One folder that can't be made doesn't stop the rest: the loop goes on and the failure
        // shows in the result. Folders already present are left alone, so the mirroring can run at
        // each opening.
        if (!Content::Paths::FolderExists(mirror) && !MakeUserBrushFolder(mirror)) made = false;
    }
    return made;
}

bool open_brush_library(const std::wstring& name, bool alerts) {
    std::wstring applicationBrushes, userBrushes;
    compute_brushes_path(applicationBrushes, kApplicationDomain);
    compute_brushes_path(userBrushes, kUserDomain);
    // The result isn't needed, as the next test looks for the folder itself. The application's
    // folder is never made here, just required.
    if (!userBrushes.empty() && !Content::Paths::FolderExists(userBrushes)) MakeUserBrushFolder(userBrushes);
    if (!Content::Paths::FolderExists(applicationBrushes) || !Content::Paths::FolderExists(userBrushes)) {
        Fail(alerts, "The folder \"" + w_to_utf8(BrushesFolderName()) + "\" of the brush libraries is missing.");
        return false;
    }
    std::wstring folderName;
    // From here on folderName is what paths, state and preference use; the name as passed in
    // serves the messages.
    convert_library_file_name_to_directory_name(name, folderName);
    std::wstring applicationLibrary, userLibrary;
    if (!compute_library_path(folderName, applicationLibrary, kApplicationDomain) ||
        !compute_library_path(folderName, userLibrary, kUserDomain)) {
        Fail(alerts, "\"" + w_to_utf8(name) + "\" is not a brush library name.");
        return false;
    }
    const bool applicationExists = Content::Paths::FolderExists(applicationLibrary);
    // Remembered before the folder is made, because the answer is needed again at the end to tell
    // a first opening. A library may live in either tree alone; it is missing when neither has it.
    const bool userMissing = !Content::Paths::FolderExists(userLibrary);
    if (!applicationExists && userMissing) {
        Fail(alerts, "The brush library \"" + w_to_utf8(name) + "\" cannot be found.");
        return false;
    }
    std::wstring first;
    // Tested ahead of making the library's user folders, so that a library without variants leaves
    // no empty folders behind.
    if (!HasCategories(applicationLibrary, first) && !HasCategories(userLibrary, first)) {
        Fail(alerts, "The brush library \"" + w_to_utf8(name) + "\" holds no usable category.");
        return false;
    }
    // The library's own folder comes first, since the category folders are made inside it.
    if ((userMissing && !MakeUserBrushFolder(userLibrary)) ||
        !CreateUserCategoryFolders(applicationLibrary, userLibrary)) {
        Fail(alerts, "A folder of the brush library \"" + w_to_utf8(name) + "\" cannot be made.");
        return false;
    }
    BrushLibraryState& state = State();
    // Every failing return lies above this point, which is how a failed opening leaves the open
    // library in place. The cache is updated while the state still names the library being left,
    // so this must stay ahead of the new name.
    update_brush_cache(false);
    state.brush_library_name = folderName;
    TKvoStringUTF8 preference;
    preference.FromUTF8(w_to_utf8(folderName).c_str());
    // Stores the converted folder name, which open_startup_brush_library reads back at the next
    // start.
    UserPreferences::brush_file().set(preference);
    std::wstring base;
    compute_base_path(base, kApplicationDomain);
    BrushCategoryLibrary::SetBaseReadPaths(state, {base});
    BrushCategoryLibrary* library = BrushCategoryLibrary::SwitchTo(state, folderName, false);
    bool chosen = false;
    const std::wstring startup = state.variants.GetStartupLibraryItem();
    if (!startup.empty()) {
        // A start-up item takes precedence over the last used category. If the item isn't found or
        // has no owning library, chosen stays false and the category is picked below.
        Content::LibraryItem* item = Content::LibraryCollection::lookUpLibraryItemByItemId(startup, true);
        if (Content::Library* owner = item ? item->GetLibrary() : nullptr) {
            Content::NonUserSelect guard(owner);
            state.variants.SetCurrent(owner);
            owner->Select(item, false);
            chosen = true;
        }
    }
    if (!chosen && library) {
        Content::NonUserSelect guard(library);
        // The category last used in this library, when it still exists.
        const std::wstring last = last_used_category(folderName);
        Content::LibraryItem* category = last.empty() ? nullptr : library->GetItem(last);
        // The library is made current without a selection so that the remembered category is the
        // one selected. With no record, a category since removed, or a failure to become current,
        // the library picks its own item.
        if (category && library->MakeCurrentWithoutSelect()) library->Select(category, false);
        else library->MakeCurrentAndSelectItem();
    }
    if (BrushVariantLibrary* variants = BrushVariantLibrary::Current(state)) variants->ForceUserReselect();
    // A library opened for the first time enters the brush search.
    if (userMissing) SearchIndex().writeInstalledLibraryMetadata();
    return true;
}

void select_brush_library(const std::wstring& name) { open_brush_library(name, true); }

bool select_library(const std::wstring& name, bool alert) {
    std::wstring folderName;
    convert_library_file_name_to_directory_name(name, folderName);
    // Has to be a copy: open_brush_library replaces the stored name, and the old one is needed to
    // go back.
    const std::wstring previous = GetCurrentBrushLibraryName();
    // Compared after conversion, so a library file's name also matches its open folder; a match
    // returns without reloading anything.
    if (!previous.empty() && Platform::SameTextIgnoringCase(folderName, previous)) return true;
    if (open_brush_library(folderName, true)) return true;
    if (!previous.empty()) open_brush_library(previous, true);
    if (alert) Host().report("The brush library \"" + w_to_utf8(folderName) + "\" cannot be found.");
    return false;
}

// Whether the category's data file gives it a name of its own.
bool IsCategoryRenamed(const std::wstring& category) {
    std::wstring path;
    CategoryData data;
    // The order matters: the path must be found before the file is read, and data is filled by
    // that read before its name is tested.
    return compute_existing_brush_file_path(category, L"Category", L".data", path) &&
           open_category_data_from_XML(path, data, category) && !data.nameOverride.empty() &&
           data.nameOverride != category;
}

// Whether the variant's header (the user's, else the application's) gives it
// a display name other than its file name.
bool IsVariantRenamed(const std::wstring& category, const std::wstring& variant) {
    // The first header that loads decides. If the user's header has no name of its own, the answer
    // is false even when the application's header has one.
    for (int domain : {int(kUserDomain), int(kApplicationDomain)}) {
        std::wstring folder;
        BrushVariantHeader header;
        if (compute_library_category_path(GetCurrentBrushLibraryName(), category, folder, domain) &&
            header.Load(Content::Paths::WithSeparator(folder), variant))
            return header.hasNameOverride && header.nameOverride != variant;
    }
    return false;
}


void restore_category(const std::wstring& categoryFolder) {
    // Files are deleted below, so a folder outside the user's brush tree is refused before
    // anything is touched.
    if (!InsideUserBrushTree(categoryFolder)) return;
    const std::wstring base = Content::Paths::WithSeparator(categoryFolder);
    // Takes the key from the path: the closing slash is dropped, then all up to the last slash, so
    // ".../Oils/" gives "Oils".
    std::wstring category = base.substr(0, base.size() - 1);
    category = category.substr(category.find_last_of(L'/') + 1);
    const bool categoryRenamed = IsCategoryRenamed(category);
    // The search metadata of a variant with a name of its own (or in a
    // renamed category) names it: it is written again for the base file.
    std::vector<std::wstring> renamed;
    for (const std::wstring& file : FolderEntries(base, false)) {
        const std::wstring extension = ExtensionOf(file);
        if (file.compare(0, 2, L"c_") != 0 || (extension != L"xml" && extension != L"txt")) continue;
        // Both kinds of cached file are deleted here, but only a deleted txt file leads on to the
        // rename check; a file that can't be removed is passed over.
        if (!RemoveBrushFile(base + file) || extension != L"txt") continue;
        // "c_Round.txt" loses its extension and then its two-character prefix, giving the variant
        // "Round".
        const std::wstring variant = WithoutExtension(file).substr(2);
        if (categoryRenamed || IsVariantRenamed(category, variant)) renamed.push_back(variant);
    }
    // Waits until the loop is done, because a variant's cached xml file may still be there when
    // its txt file is met.
    for (const std::wstring& variant : renamed) SearchIndex().writeCachedVariantMetadata(category, variant);
}

bool is_any_category_a_user_category() {
    BrushCategoryLibrary* categories = BrushCategoryLibrary::Current(State());
    if (!categories) return false;
    const LibraryFolders folders;
    bool any = false;
    categories->ForEachItem([&](Content::LibraryItem* item) {
        // The walk can't be broken off, so once one is found the test on any spares the remaining
        // items their folder lookups.
        if (!any && item && folders.userCategory(item->GetKey())) any = true;
    });
    return any;
}

// Works out both library folders again at each call; a walk over many keys does better with one
// LibraryFolders, as above.
bool FilterUserCategoriesOnly(const std::wstring& key) { return LibraryFolders().userCategory(key); }

void close_brush_libraries() {
    BrushLibraryState& state = State();
    // Must precede Finalize and the clearing below, while the current variant and the names of its
    // library and category are still in the state.
    update_brush_cache(false);
    state.Finalize();
    state.brush_library_name.clear();
    state.variantKey.clear();
    state.installed_category.clear();
    state.installed_variant.clear();
    state.baseReadPaths.clear();
    state.lastSaved = BrushDef::BrushDefinition();
    state.methods_category = 1;
    state.methods_subcategory = 0;
}

bool open_startup_brush_library() {
    const std::wstring named = utf8_to_w(UserPreferences::brush_file().get().GetUTF8());
    if (!named.empty() && open_brush_library(named, true)) return true;
    // The shipped library isn't tried twice: if the preference already named it, the attempt above
    // has failed and the result is false. When this fallback opens, it also becomes the stored
    // preference.
    return named != kDefaultBrushLibrary && open_brush_library(kDefaultBrushLibrary, true);
}

} // namespace Zantiq::Orvella::BrushLib
