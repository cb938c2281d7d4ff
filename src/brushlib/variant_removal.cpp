// Deleting, hiding and restoring brush variants and categories.
#include "brushlib/variant_removal.h"

#include "brush/engine/chosen_brush.h"
#include "brush/engine/engine_context.h"
#include "brushlib/brush_category_library.h"
#include "brushlib/brush_files.h"
#include "brushlib/brush_library_state.h"
#include "brushlib/brush_paths.h"
#include "brushlib/brush_pictures.h"
#include "brushlib/brush_selector.h"
#include "brushlib/brush_services.h"
#include "brushlib/brush_variant_library.h"
#include "brushlib/current_variant.h"
#include "brushlib/library_opening.h"
#include "brushlib/variant_tokens.h"
#include "brushparams/pen_picture.h"
#include "content/content_paths.h"
#include "content/content_services.h"
#include "platform/file/file_iterator.h"
#include "platform/strings/kvo_string.h"
#include "platform/strings/string_conversions.h"
#include "resources/common_routines.h"

namespace Zantiq::Orvella::BrushLib {

namespace {

// Deletes variants and categories, hides categories that came with the program, and takes a
// changed variant back to its base settings. The functions with the prefix do_ pick the target and
// ask the user; the ones below them check names, remove files and then bring lists and selection
// up to date. While the brush in use is being deleted, a guard raises a shared flag that stops
// update_brush_cache from writing its cached copy again. Files go before the list is read again,
// and another brush is chosen before the library of a deleted category is freed.
constexpr int kYesNo = 5;
constexpr int kThreeButtons = 3;
constexpr int32_t kRemovedCapturedDab = 4;

// A question of the library dialogs; only a yes goes on (no answer is a no).
bool Asked(const char* box, int buttons) { return Content::LibraryDialogs().ask(box, buttons) == 1; }

std::wstring UserPath(const std::wstring& category, const std::wstring& variant, const wchar_t* prefix,
                      const wchar_t* extension) {
    std::wstring path;
    if (!compute_library_variant_file_path(GetCurrentBrushLibraryName(), category, variant, prefix, extension, path,
                                           kUserDomain))
        return std::wstring();
    return path;
}

// An empty path counts as no file. A name for which UserPath finds no path therefore makes
// RemoveIfThere do nothing and answer true.
bool FileThere(const std::wstring& path) { return !path.empty() && Content::Paths::FileExists(path); }

// Removes the file when it is there; true when it is not there afterwards.
bool RemoveIfThere(const std::wstring& path) { return !FileThere(path) || RemoveBrushFile(path); }

// Null when the category has no library or one of another type, so callers test the result.
BrushVariantLibrary* RemovalVariantsOf(const std::wstring& category) {
    return dynamic_cast<BrushVariantLibrary*>(State().variants.GetLibraryByKey(category));
}

std::wstring SelectedKeyOf(Content::Library* library) {
    Content::LibraryItem* item = library ? library->GetSelected(true) : nullptr;
    return item ? item->GetKey() : std::wstring();
}

// The first visible category other than `except`; empty when none.
std::wstring OtherVisibleCategory(BrushCategoryLibrary& categories, const std::wstring& except) {
    std::wstring found;
    categories.ForEachItem([&](Content::LibraryItem* item) {
        // The walk covers all items; the test for an empty result is what keeps the first match.
        if (found.empty() && item && item->IsVisible() && item->GetKey() != except) found = item->GetKey();
    });
    return found;
}

// Raised for the time the brush in use (or its category) is being deleted,
// so that no cached copy is written for it; lowered on every path.
class BeingDeleted {
public:
    // With false the guard does nothing at either end and leaves the flag as it found it.
    explicit BeingDeleted(bool on) : mOn(on) {
        if (mOn) State().currentBrushIsBeingDeleted = true;
    }
    // The flag is not a count: of two active guards, the inner one would lower it for both.
    // do_delete_variant hands over to delete_category before it raises its own.
    ~BeingDeleted() {
        if (mOn) State().currentBrushIsBeingDeleted = false;
    }
    // A copy would lower the flag at its own end, while the deletion is still going on.
    BeingDeleted(const BeingDeleted&) = delete;
    BeingDeleted& operator=(const BeingDeleted&) = delete;

private:
    bool mOn;
};

} // namespace

bool do_delete_variant() {
    BrushVariantLibrary* variants = BrushVariantLibrary::Current(State());
    const std::size_t count = variants ? variants->ItemCount() : 0;
    if (count == 0) return false;
    if (count == 1) {
        // The last variant goes only with its category.
        if (Asked(kRemoveLastVariantBox, kYesNo)) (void)delete_category(variants->GetKey());
        // The answer is false whatever became of the category.
        return false;
    }
    // Covers the whole call, including the jump to the next brush, so an update of the cache on
    // the way returns at once.
    const BeingDeleted deleting(true);
    return delete_current_variant(true);
}

bool delete_current_variant(bool confirm) {
    // Both keys are copied out before anything is deleted, because the list they come from is read
    // again below.
    const std::wstring variant = SelectedKeyOf(BrushVariantLibrary::Current(State()));
    const std::wstring category = SelectedKeyOf(BrushCategoryLibrary::Current(State()));
    if (variant.empty() || category.empty()) return false;
    // Declined, the brush stays as it is.
    if (confirm && FileThere(UserPath(category, variant, L"", L".xml")) && !Asked(kRemoveVariantBox, kYesNo))
        return false;
    // The question was asked above, so it is not asked a second time here.
    const bool deleted = delete_variant(category, variant, false);
    BrushVariantLibrary* variants = RemovalVariantsOf(category);
    if (!variants) return deleted;
    // The list is read again before the next brush is chosen from it, so the
    // deleted variant is never the one chosen.
    if (deleted) variants->Reload();
    // With no variant left there is no brush to move to.
    if (variants->ItemCount() == 0) return deleted;
    const std::wstring first = variants->GetItem(std::size_t(0))->GetKey();
    // While this key is empty, update_brush_cache returns early and cannot save the settings in
    // use under the old variant.
    State().variantKey.clear();
    (void)goto_brush_by_key(category, first);
    ShowCurrentVariantInSelector(State());
    return deleted;
}

// True only when the user's own base file was there and has been removed. For a program variant
// with just a cached copy, that copy goes but the answer is false, and delete_current_variant does
// not read the list again.
bool delete_variant(const std::wstring& category, const std::wstring& variant, bool confirm) {
    BrushVariantLibrary* current = BrushVariantLibrary::Current(State());
    if (!current || current->ItemCount() == 0) return false;
    // Both names become parts of paths to be deleted, so they are checked before the first path is
    // built.
    if (!IsSafeBrushName(category) || !IsSafeBrushName(variant)) return false;
    const std::wstring base = UserPath(category, variant, L"", L".xml");
    if (base.empty()) return false;
    const bool own = FileThere(base);
    // A variant with only a cached copy goes without a question.
    if (own && confirm && !Asked(kRemoveVariantBox, kYesNo)) return false;
    const bool gone = own && RemoveBrushFile(base);
    // UserPath works in the user domain, so the program's files stay. The results are dropped: a
    // side file that cannot be removed does not change the answer.
    for (const auto& [prefix, extension] : {std::pair{L"c_", L".xml"}, std::pair{L"", L".txt"},
                                            std::pair{L"c_", L".txt"}, std::pair{L"", L".nib"},
                                            std::pair{L"", L".stk"}})
        (void)RemoveIfThere(UserPath(category, variant, prefix, extension));
    // A captured dab's picture goes with the brush that holds it.
    if (Brush::ChosenBrush::get().definition().dab_type == kRemovedCapturedDab &&
        BrushParams::PenPicture::PenPictureBody() != nullptr) {
        (void)RemoveIfThere(UserPath(category, variant, L"", L".jpg"));
        (void)RemoveIfThere(UserPath(category, variant, L"c_", L".jpg"));
    }
    (void)RemoveIfThere(UserPath(category, variant, L"", L".header"));
    return gone;
}

bool do_delete_category(bool useSelected) {
    BrushCategoryLibrary* categories = BrushCategoryLibrary::Current(State());
    if (!categories || categories->ItemCount() == 0) return false;
    std::wstring category;
    if (useSelected) {
        // The selected category may be one that came with the program, which delete_category
        // hides; the dialog below is given a filter for the user's own.
        category = SelectedKeyOf(categories);
    } else {
        Content::Library* chosen = nullptr;
        if (Content::Library::ChooseLibraryDialog(State().variants, &chosen, &FilterUserCategoriesOnly,
                                                  L"Export Library Dialog|BrushCategoryTitle",
                                                  L"Export Library Dialog|BrushCategoryPrompt") &&
            chosen)
            category = chosen->GetKey();
    }
    // A cancelled dialog leaves the key empty, and the test for that comes first, so no question
    // follows.
    if (category.empty() || !Asked(kRemoveCategoryBox, kThreeButtons)) return false;
    return delete_category(category);
}

// Chooses the category to move to before anything is removed, then either moves the user's folder
// to the Trash or hides a program category. A refusal or a failed move returns before the lists
// are touched.
bool delete_category(const std::wstring& category) {
    BrushCategoryLibrary* categories = BrushCategoryLibrary::Current(State());
    Content::LibraryItem* item = categories ? categories->GetItem(category) : nullptr;
    if (!item || !IsSafeBrushName(category)) return false;
    // A library keeps one category to paint with.
    const std::wstring next = OtherVisibleCategory(*categories, category);
    if (next.empty()) {
        Host().report("The category \"" + w_to_utf8(item->GetDisplayName()) +
                      "\" is the last one shown; it was not removed.");
        return false;
    }
    // Read before anything changes, since it decides both the guard and whether another brush has
    // to be chosen.
    const bool holdsBrush = SelectedKeyOf(categories) == category;
    const BeingDeleted deleting(holdsBrush);
    if (FilterUserCategoriesOnly(category)) {
        std::wstring folder;
        // The folder must have a path and lie inside the user's brush tree, or nothing is moved. A
        // folder that does not exist is no failure; the category then just leaves the lists.
        if (!compute_library_category_path(GetCurrentBrushLibraryName(), category, folder, kUserDomain) ||
            !InsideUserBrushTree(folder))
            return false;
        // The folder goes to the Trash, from where the user can bring it back.
        if (Content::Paths::FolderExists(folder) && !MoveToTrash(TKvoStringUTF8(folder))) {
            Host().report("The category \"" + w_to_utf8(item->GetDisplayName()) +
                          "\" could not be moved to the Trash; it was not removed.");
            return false;
        }
        (void)RemoveIfThere(GetCategoryUserIconPath(category));
        // Moves away from the category while its library still exists; otherwise the library in
        // use would be the one freed below.
        if (holdsBrush) (void)goto_brush_by_key(next, std::wstring());
        // Fetched while the category is still listed, for use after its entry is gone.
        BrushVariantLibrary* variants = RemovalVariantsOf(category);
        (void)categories->DeleteItem(category);
        State().categories.UpdateLibraryList();
        // Taken out of the collection first and freed second, so the collection does not keep a
        // pointer to a deleted library.
        if (variants) {
            State().variants.Remove(variants);
            delete variants;
        }
        ShowCurrentVariantInSelector(State());
        return true;
    }
    // A category that came with the program is hidden, its files kept.
    item->SetVisible(false);
    // The category is hidden in the running program either way; the answer tells whether its
    // header was saved as well.
    const bool saved = item->SaveHeader();
    if (holdsBrush) (void)goto_brush_by_key(next, std::wstring());
    ShowCurrentVariantInSelector(State());
    return saved;
}

// Handles either every category folder of the user's library or just the current variant, then
// loads the current variant again. In the first case both local flags stay false, so the steps
// that depend on them apply to a single variant only.
void remove_user_variant(uint16_t modifiers, bool confirm) {
    bool dabChanged = false, nameOverride = false;
    std::wstring category, variant;
    if (modifiers & kRestoreAllVariants) {
        // With alerts off nobody is asked, and nobody agreeing is a no.
        if (confirm && (NoAlerts() || !Asked(kRestoreAllVariantsBox, kYesNo))) return;
        std::wstring library;
        if (!compute_library_path(GetCurrentBrushLibraryName(), library, kUserDomain)) return;
        const std::wstring base = Content::Paths::WithSeparator(library);
        // Goes by the folders found in the user's tree, so a category without a folder there is
        // not visited.
        for (const std::wstring& folder : FolderEntries(base, true)) restore_category(base + folder);
        category = CurrentBrushSelection::getCategoryKey();
        variant = CurrentBrushSelection::getVariantKey();
    } else {
        BrushVariantLibrary* variants = BrushVariantLibrary::Current(State());
        if (!variants || variants->ItemCount() == 0) return;
        BrushLibraryState& state = State();
        // The count was tested above, so there is a first variant to fall back on.
        if (state.variantKey.empty()) state.variantKey = variants->GetItem(std::size_t(0))->GetKey();
        // Set before the keys are read back, so that the files removed below belong to the variant
        // named in the state.
        CurrentBrushSelection::setVariant(state.variantKey);
        category = CurrentBrushSelection::getCategoryKey();
        variant = CurrentBrushSelection::getVariantKey();
        if (!IsSafeBrushName(category) || !IsSafeBrushName(variant)) return;
        (void)RemoveIfThere(UserPath(category, variant, L"c_", L".xml"));
        const std::wstring metadata = UserPath(category, variant, L"c_", L".txt");
        // Only a variant that had a cached metadata file can need it again. When the category or
        // the variant was renamed, the file is written afresh at the end.
        if (FileThere(metadata)) {
            (void)RemoveBrushFile(metadata);
            nameOverride = IsCategoryRenamed(category) || IsVariantRenamed(category, variant);
        }
        std::wstring application;
        const std::wstring cachedPicture = UserPath(category, variant, L"c_", L".jpg");
        const bool applicationPicture =
            compute_library_variant_file_path(GetCurrentBrushLibraryName(), category, variant, L"", L".jpg",
                                              application, kApplicationDomain) &&
            FileThere(application);
        // The cached picture goes only when another one, the program's or the user's own, is there
        // to take its place; a cached picture with neither behind it stays. The user's own picture
        // marks the dab as changed even without a cached one.
        if ((FileThere(cachedPicture) && applicationPicture) || FileThere(UserPath(category, variant, L"", L".jpg"))) {
            (void)RemoveIfThere(cachedPicture);
            dabChanged = true;
        }
    }
    // Comes after the removals, because open_variant_file would otherwise find the cached copy
    // first and bring the old changes back.
    restore_current_variant(dabChanged, false);
    UpdateCurrentBrushVariantPreview(false);
    rec_restore_current_variant();
    // With the cached copy gone the search still shows the name of its own.
    if (nameOverride) (void)SearchIndex().writeCachedVariantMetadata(category, variant);
}

} // namespace Zantiq::Orvella::BrushLib
