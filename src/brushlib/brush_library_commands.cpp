// The brush selector's category, variant and library items (see the header).
#include "brushlib/brush_library_commands.h"

#include "brushlib/brush_category_library.h"
#include "brushlib/brush_library_state.h"
#include "brushlib/brush_paths.h"
#include "brushlib/brush_selector.h"
#include "brushlib/brush_variant_library.h"
#include "brushlib/library_opening.h"
#include "brushlib/variant_files.h"
#include "content/content_services.h"
#include "databinding/data_source.h"
#include "databinding/data_source_registry.h"
#include "databinding/list_data_source.h"
#include "platform/strings/string_conversions.h"
#include "platform/strings/string_table.h"
#include "resources/alerts.h"

#include <algorithm>

namespace Zantiq::Orvella::BrushLib {
namespace {

// Carries out the selector's menu items by finding the selected category or variant through the
// current library in State(), changing that item, and then bringing the affected lists up to date.
// Category and variant commands share the same helpers and differ mainly in the collection they
// pass. A header that cannot be saved or an item that cannot be taken off its list is told through
// Host(). Removing a library from disk is the longest path: choice, check, question, a switch to
// another library if the chosen one is open, and only then deletion.
constexpr int kLibraryCommandOK = 1;

using Content::LibraryItem;

// Null both when no category library is current and when nothing is selected in it, so callers
// need a single test.
LibraryItem* SelectedCategoryItem() {
    BrushCategoryLibrary* library = BrushCategoryLibrary::Current(State());
    return library ? library->GetSelected(false) : nullptr;
}

LibraryItem* SelectedVariantItem() {
    BrushVariantLibrary* library = BrushVariantLibrary::Current(State());
    return library ? library->GetSelected(false) : nullptr;
}

// A failed save is told but not rolled back: the item keeps its new visibility in memory.
void SaveItemHeaderOrTell(LibraryItem& item) {
    if (!item.SaveHeader())
        Host().report("The change to \"" + w_to_utf8(item.GetKey()) + "\" could not be saved.");
}

// Covers every library in the collection, not just the current one. For the variants this means
// the hidden variants of all the categories held there.
void ShowAllIn(Content::LibraryCollection& collection) {
    collection.ForEachLibrary([](Content::Library* library) {
        library->ForEachItem([](LibraryItem* item) {
            // Items already shown are skipped, so only headers that really change are written.
            if (item->IsVisible()) return;
            item->SetVisible(true);
            SaveItemHeaderOrTell(*item);
        });
    });
    collection.UpdateLibraryList();
}

// The selected item taken out of its library's list after the question.
void DeleteFromList(Content::Library* library, Content::LibraryCollection& collection) {
    if (Content::LibraryDialogs().ask("ConfirmLibraryItemDelete", 2) != kLibraryCommandOK) return;
    // The selection is read after the answer, so the item removed is the one selected at that
    // moment; with none selected nothing happens.
    LibraryItem* item = library ? library->GetSelected(false) : nullptr;
    if (!item) return;
    // Copied before the deletion, so the failure message does not need the item afterwards.
    const std::wstring key = item->GetKey();
    if (!library->DeleteItem(key)) Host().report("\"" + w_to_utf8(key) + "\" could not be deleted from its list.");
    collection.UpdateLibraryList();
}

// The change is announced only when RenameItem() returns true; a null item is ignored.
void RenameItem(LibraryItem* item) {
    if (item && item->RenameItem()) item->OnItemChanged();
}

void SetIconOf(LibraryItem* item, Content::LibraryCollection& collection) {
    if (!item) return;
    (void)item->UpdateIconFromFile(); // a cancelled choice changes nothing
    item->OnItemChanged();
    collection.UpdateLibraryList();
}

// The fallback is used when the string table yields an empty text for the category and key.
std::wstring LibraryCommandText(const char* category, const char* key, const char* fallback) {
    const std::wstring text = Platform::String::Table::instance()->getString(utf8_to_w(category), utf8_to_w(key));
    return text.empty() ? utf8_to_w(fallback) : text;
}

// The selected key of the list after the dialog ran; empty when none.
std::wstring ChosenKey(DataBinding::ListDataSource<std::wstring>& list) {
    // The index is unsigned and checked against the count, so an empty list (count 0) fails for
    // any row and gives an empty key.
    const unsigned long row = list.getSelectedIndex();
    return row < list.count() ? list.getKeyAtIndex(row) : std::wstring();
}

} // namespace

void HideSelectedCategory() {
    BrushCategoryLibrary* library = BrushCategoryLibrary::Current(State());
    if (!library) return;
    if (LibraryItem* item = library->GetSelected(false)) {
        // An item already hidden ends the command here, with no header written and the selection
        // left alone.
        if (!item->IsVisible()) return;
        item->SetVisible(false);
        SaveItemHeaderOrTell(*item);
        // Called once the item is marked hidden, so the selection moves on to an item that is
        // still shown.
        library->SelectVisibleNear(item);
    }
    State().categories.UpdateLibraryList();
}

void ShowAllCategories() { ShowAllIn(State().categories); }

void RenameSelectedCategory() { RenameItem(SelectedCategoryItem()); }

void DeleteSelectedCategory() {
    // Tested before the helper runs, so no question is asked when no library is current.
    if (!BrushCategoryLibrary::Current(State())) return;
    DeleteFromList(BrushCategoryLibrary::Current(State()), State().categories);
}

void SetSelectedCategoryIcon() { SetIconOf(SelectedCategoryItem(), State().categories); }

void HideSelectedVariant() {
    BrushVariantLibrary* library = BrushVariantLibrary::Current(State());
    LibraryItem* item = library ? library->GetSelected(false) : nullptr;
    if (!item || !item->IsVisible()) return;
    item->SetVisible(false);
    SaveItemHeaderOrTell(*item);
    library->SelectVisibleNear(item);
}

void ShowAllVariants() { ShowAllIn(State().variants); }

void RenameSelectedVariant() { RenameItem(SelectedVariantItem()); }

void DeleteSelectedVariant() {
    if (!BrushVariantLibrary::Current(State())) return;
    DeleteFromList(BrushVariantLibrary::Current(State()), State().variants);
}

void SetSelectedVariantIcon() { SetIconOf(SelectedVariantItem(), State().variants); }

std::vector<std::wstring> RemovableBrushLibraries() {
    std::vector<std::wstring> user, application, out;
    // If either folder cannot be listed the result is empty: without the application's names, a
    // library that comes with the program could not be told from the user's own.
    if (!EnumerateLibraries(user, 0, kUserDomain) || !EnumerateLibraries(application, 0, kApplicationDomain))
        return out;
    // Matching is by exact name. User libraries A, B, C with B also in the application's folder
    // give A, C.
    for (const std::wstring& name : user)
        if (std::find(application.begin(), application.end(), name) == application.end()) out.push_back(name);
    return out;
}

// Each early return before the deletion leaves the chosen library on disk. The steps that can be
// cancelled or can fail, including opening another library, therefore come first.
void RemoveBrushLibrary() {
    DataBinding::DataSource<std::wstring> title(
        "select-library-title", LibraryCommandText("Export Library Dialog", "Title", "Choose a Library"), false);
    DataBinding::DataSource<std::wstring> prompt(
        "select-library-prompt", LibraryCommandText("Export Library Dialog", "Library", "Library:"), false);
    DataBinding::ListDataSource<std::wstring> list("export-library-library-list", L"", false);
    for (const std::wstring& name : RemovableBrushLibraries()) list.addBack(name, name, true);
    if (list.count() > 0) list.setSelectedIndex(0UL);
    if (Content::LibraryDialogs().runDialog(L"Libraries/Select Library") != kLibraryCommandOK) return;
    // Confirmed with no entry chosen: there is nothing to remove (and an
    // empty name would name the whole brushes folder).
    const std::wstring chosen = ChosenKey(list);
    if (chosen.empty() || !IsSafeBrushName(chosen)) return;
    // The list is built afresh after the dialog, so the choice must still be a removable library
    // now, not just when the dialog opened.
    const std::vector<std::wstring> removable = RemovableBrushLibraries();
    if (std::find(removable.begin(), removable.end(), chosen) == removable.end()) return;
    if (Content::LibraryDialogs().ask("RemoveBrushLibrary", 2) != kLibraryCommandOK) return;

    if (BrushCategoryLibrary::Current(State()) && GetCurrentBrushLibraryName() == chosen) {
        DataBinding::ListDataSource<std::wstring>* libraries = BrushCategoryLibrary::SelectorLibraryList();
        // Without the selector's list there is no source of alternatives, so the open library is
        // kept.
        if (!libraries) return;
        // The same list serves the second dialog. It is refilled from the selector's libraries,
        // not the removable ones, so a library that comes with the program can be the alternative.
        // With X and Y listed and X chosen, only Y is offered.
        list.clear();
        for (unsigned long i = 0; i < libraries->count(); ++i)
            if (libraries->getKeyAtIndex(i) != chosen)
                list.addBack(libraries->getKeyAtIndex(i), libraries->getValueAtIndex(i), true);
        if (list.count() == 0) return; // the only library is kept
        list.setSelectedIndex(0UL);
        if (Content::LibraryDialogs().runDialog(L"Libraries/Select Alternate Library") != kLibraryCommandOK) return;
        const std::wstring alternate = ChosenKey(list);
        if (alternate.empty()) return;
        // Runs while the library about to be removed is still the open one; the next line replaces
        // it.
        update_brush_cache(false);
        // If the alternative does not open, the function ends before anything is deleted.
        if (!open_brush_library(alternate, true)) return;
        (void)libraries->setSelectedKey(alternate);
    }
    std::wstring brushes;
    if (!compute_brushes_path(brushes, kUserDomain)) return;
    if (!BrushCategoryLibrary::Delete(brushes, chosen))
        error(("The brush library \"" + w_to_utf8(chosen) + "\" could not be deleted from disk.").c_str());
    // Refreshed after a failed deletion too; the selector is null while the program does not show
    // it.
    if (BrushSelector* selector = State().selector.get()) selector->RefreshLibraries();
}

} // namespace Zantiq::Orvella::BrushLib
