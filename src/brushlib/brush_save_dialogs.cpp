// The save category, save variant and copy variant dialogs and their commands.
#include "brushlib/brush_save_dialogs.h"

#include "brush/engine/chosen_brush.h"
#include "brush/engine/engine_context.h"
#include "brushlib/brush_category_library.h"
#include "brushlib/brush_files.h"
#include "brushlib/brush_library_state.h"
#include "brushlib/brush_paths.h"
#include "brushlib/brush_pictures.h"
#include "brushlib/brush_selector.h"
#include "brushlib/brush_variant_library.h"
#include "brushlib/current_variant.h"
#include "brushlib/variant_files.h"
#include "brushlib/variant_transfer.h"
#include "content/content_paths.h"
#include "content/content_services.h"
#include "platform/strings/kvo_string.h"
#include "platform/strings/string_conversions.h"
#include "platform/strings/string_table.h"
#include "resources/alerts.h"

#include <vector>

namespace Zantiq::Orvella::BrushLib {

namespace {

// The runDialog result that means confirmed; each other result is handled as a cancel.
constexpr int kOK = 1;
// A category icon larger than this is no icon.
constexpr std::size_t kLargestSavedIcon = 8u << 20;

// The string table's text of a "BrushDialogs" key, the key when it has none.
std::wstring DialogText(const wchar_t* key) {
    // A missing or empty entry shows the key itself, so a hint never turns out blank for want of a
    // text.
    bool found = false;
    std::wstring text = Platform::String::Table::instance()->getString(L"BrushDialogs", key, found);
    return found && !text.empty() ? text : key;
}

// The hint under a name field: empty while the name can be used.
void ShowHint(DataBinding::DataSource<std::wstring>& hint, bool valid) {
    const std::wstring text = valid ? std::wstring() : DialogText(L"NameCannotBeUsed");
    // Set only on a difference, so typing further valid letters does not set an already empty hint
    // again.
    if (hint.getValue() != text) hint.setValue(text, nullptr);
}

void SetText(DataBinding::DataSource<std::wstring>& field, const std::wstring& text) {
    if (field.getValue() != text) field.setValue(text, nullptr);
}

bool IsFolderName(const std::wstring& name) { return TKvoStringUTF8(name).IsFolderNameCompliant(); }

std::wstring Trimmed(const std::wstring& text) {
    // Only spaces are cut, not tabs. For "  Oil Pen " the first other character is at 2 and the
    // last at 8, so 8 - 2 + 1 = 7 characters remain; the last search cannot fail once the first
    // has found something.
    const std::size_t first = text.find_first_not_of(L' ');
    if (first == std::wstring::npos) return std::wstring();
    return text.substr(first, text.find_last_not_of(L' ') - first + 1);
}

BrushVariantLibrary* SavingVariantsOf(const std::wstring& category) {
    // Null when the category has no variant library or one of another type; callers test for it.
    return dynamic_cast<BrushVariantLibrary*>(State().variants.GetLibraryByKey(category));
}

bool CopyFile(const std::wstring& from, const std::wstring& to) {
    std::string bytes;
    return ReadBrushFile(from, bytes, kLargestSavedIcon) && ReplaceBrushFile(to, bytes);
}

bool SavesColours() {
    return (Brush::ChosenBrush::get().definition().pen_control_flags & kSaveColorsFlag) != 0;
}

// What the user asked for and did not get, shown as an alert (logged with
// alerts off).
void TellRefused(const std::string& message) { error(message.c_str()); }

} // namespace

bool IsValidCategoryName(const std::wstring& name) {
    // The limit is inclusive: 45 units pass, 46 do not. Variant names go through the other two
    // tests but have no length limit here.
    return TKvoStringUTF8(name).Length() <= kLongestCategoryName && IsFolderName(name) && IsSafeBrushName(name);
}

bool IsValidVariantName(const std::wstring& name) { return IsFolderName(name) && IsSafeBrushName(name); }

// ---- the save category dialog ----

SaveCategoryDialog::SaveCategoryDialog(const std::wstring& initialName)
    : mName("Save-New-Category-Dialog-Category-Name", L"_", false),
      mHint("Save-New-Category-Dialog-Hint", std::wstring(), false), mInitialName(initialName) {
    // From here on each change of the name field runs onNameChanged, which keeps the hint in step
    // with what is typed.
    mNameListener.bind(&mName, this, &SaveCategoryDialog::onNameChanged, false);
}

void SaveCategoryDialog::onNameChanged(const DataBinding::IDataSource*) {
    ShowHint(mHint, IsValidCategoryName(mName.getValue()));
}

std::wstring SaveCategoryDialog::ensureCategoryNameIsUnique() {
    BrushCategoryLibrary* categories = BrushCategoryLibrary::Current(State());
    std::wstring key;
    // The generated key is tested again because a number may have been added: a name of 43 units
    // is valid, but with " 002" it has 47 and is over the limit.
    if (categories && IsValidCategoryName(mName.getValue()) &&
        categories->generateCategoryUniqueName(mName.getValue(), key) && IsValidCategoryName(key))
        return key;
    TellRefused("No category can be made of the name \"" + w_to_utf8(mName.getValue()) + "\".");
    // The refused name is wiped, so execute, which reads the field afterwards, hands back an empty
    // name together with the empty key.
    SetText(mName, std::wstring());
    return std::wstring();
}

bool SaveCategoryDialog::execute(std::wstring& key, std::wstring& name) {
    // Reset first, so that a cancel after an earlier refusal is not taken for another refusal by
    // addCategoryDialog.
    mRefused = false;
    SetText(mName, mInitialName);
    // This has to follow SetText: changing the name runs onNameChanged, which may put up the hint
    // for an empty starting name before the user has typed anything.
    ShowHint(mHint, true);
    // A cancel leaves the caller's key and name untouched.
    if (Content::LibraryDialogs().runDialog(kAddCategoryLayout) != kOK) return false;
    key = ensureCategoryNameIsUnique();
    name = mName.getValue();
    // No key, no category: the confirmation is refused (told already).
    mRefused = key.empty();
    return !mRefused;
}

// ---- the save variant dialog ----

SaveVariantDialog::SaveVariantDialog()
    : mName("Save-Variant-Dialog-Variant-Name", L"_", false),
      mHint("Save-Variant-Dialog-Hint", std::wstring(), false), mCategories("category-list", std::wstring(), false),
      mColour("Save-Variant-Color", false, false), mColourVisible("Save-Variant-Color-Visible", true, false),
      mNewCategory("add-new-category", this, &SaveVariantDialog::addCategoryDialog) {
    mNameListener.bind(&mName, this, &SaveVariantDialog::onNameChanged, false);
}

SaveVariantDialog::~SaveVariantDialog() = default;

void SaveVariantDialog::onNameChanged(const DataBinding::IDataSource*) {
    ShowHint(mHint, IsValidVariantName(mName.getValue()));
}

void SaveVariantDialog::updateCategoryComboList() {
    BrushCategoryLibrary* categories = BrushCategoryLibrary::Current(State());
    if (!categories) return;
    // Emptied before refilling, so categories added in an earlier run and never saved do not stay
    // in the list.
    if (!mCategories.empty()) mCategories.clear();
    categories->ForEachItem([&](Content::LibraryItem* item) {
        if (item) mCategories.addBack(item->GetKey(), item->GetDisplayName(), true);
    });
}

bool SaveVariantDialog::showUI(const std::wstring& proposed, std::wstring& category, std::wstring& variant,
                               bool colourOption) {
    BrushCategoryLibrary* categories = BrushCategoryLibrary::Current(State());
    if (!categories) return false;
    updateCategoryComboList();
    // When the current category is not in the list no row is selected, rather than one the user
    // did not pick; confirming like that is refused below.
    if (!mCategories.setSelectedKey(categories->GetSelectedItemKey()))
        mCategories.setSelectedIndex(DataBinding::NoSelection);
    mColourVisible.setValue(colourOption, nullptr);
    // With the option hidden the user could not see or clear a tick left from an earlier run.
    if (!colourOption) mColour.setValue(false, nullptr);
    // A proposed name is used as it stands; only the current variant's display name is trimmed.
    SetText(mName, proposed.empty() ? Trimmed(CurrentBrushSelection::getVariantDisplayName()) : proposed);
    // Shown explicitly, since SetText does nothing, and so runs no listener, when the field
    // already holds the text.
    ShowHint(mHint, IsValidVariantName(mName.getValue()));
    mVariantLibrary = BrushVariantLibrary::Current(State());
    if (Content::LibraryDialogs().runDialog(kSaveVariantLayout) != kOK) return false;
    const unsigned long row = mCategories.getSelectedIndex();
    // A row outside the list, as with no selection, becomes an empty category, which is refused
    // further down.
    category = row < mCategories.count() ? mCategories.getKeyAtIndex(row) : std::wstring();
    variant = mName.getValue();
    // Nothing is made for a name that cannot be used.
    if (!IsValidVariantName(variant)) {
        Host().report("The variant name \"" + w_to_utf8(variant) + "\" cannot name a file; nothing was saved.");
        return false;
    }
    if (category.empty()) {
        TellRefused("No category was chosen; the variant was not saved.");
        return false;
    }
    (void)createNewCategory();
    // The result of createNewCategory is not consulted, because false is also its ordinary answer
    // for a category that already exists. A caller learns of trouble with the target when it saves
    // the variant.
    return true;
}

bool SaveVariantDialog::createNewCategory() {
    BrushCategoryLibrary* categories = BrushCategoryLibrary::Current(State());
    const unsigned long row = mCategories.getSelectedIndex();
    if (!categories || row >= mCategories.count()) return false;
    const std::wstring key = mCategories.getKeyAtIndex(row);
    const std::wstring name = mCategories.getValueAtIndex(row);
    // An existing category ends here through GetItem, so only a row added by addCategoryDialog
    // gets further.
    if (key.empty() || name.empty() || !IsValidCategoryName(key) || categories->GetItem(key)) return false;
    const std::wstring write = Content::Paths::WithSeparator(categories->GetWritePath());
    const std::wstring folder = write + key;
    // A folder that is already there without a library entry is not taken over as a new category.
    if (Content::Paths::FolderExists(folder) || !MakeUserBrushFolder(folder)) return false;
    const std::wstring icon = DefaultCategoryIconPath();
    // The icon lies beside the category's folder, not in it: key "Ink" gives "Ink/" and "Ink.jpg"
    // in the write path. The library entry comes last, once both are in place.
    if (icon.empty() || !CopyFile(icon, write + key + L".jpg")) return false;
    return categories->AddUserCategory(key, name) != nullptr;
}

void SaveVariantDialog::addCategoryDialog(const DataBinding::IEventSender*, const DataBinding::IEventArguments*) {
    auto dialog = std::make_unique<SaveCategoryDialog>();
    std::wstring key, name;
    // A plain cancel keeps the category chosen before; only a refused name clears the choice.
    if (!dialog->execute(key, name)) {
        // The new category asked for could not be made: nothing is chosen,
        // so that confirming saves nowhere the user did not pick.
        if (dialog->refused()) mCategories.setSelectedIndex(DataBinding::NoSelection);
        return;
    }
    // This adds a row to the list only. Folder, icon and library entry are made by
    // createNewCategory after the save dialog is confirmed, so cancelling that dialog leaves
    // nothing on disk.
    mCategories.addBack(key, name, true);
    (void)mCategories.setSelectedKey(key);
}

void SaveVariantDialog::execute() {
    std::wstring category, variant;
    if (!showUI(std::wstring(), category, variant, true)) return;
    BrushVariantLibrary* target = SavingVariantsOf(category);
    // The loaded library is asked first, then test_variant_exists, which also covers a category
    // whose variant library is not loaded and target is null.
    const bool exists = (target && target->GetItem(variant)) ||
                        test_variant_exists(GetCurrentBrushLibraryName(), category, variant);
    // Any answer but 1 ends the command with the existing variant unchanged.
    if (exists && Content::LibraryDialogs().ask("ReplaceVariant", 5) != 1) return;
    if (!save_variant(category, variant, mColour.getValue(), false, !exists)) return;
    // Looked up again rather than reusing the pointer from before the save, when a newly made
    // category may not have had a variant library yet.
    if ((target = SavingVariantsOf(category))) target->Reload();
    ShowCurrentVariantInSelector(State());
}

// ---- the commands ----

void do_save_brush() {
    BrushCategoryLibrary* categories = BrushCategoryLibrary::Current(State());
    if (!categories) return;
    std::wstring key, name;
    {
        // The inner block destroys the dialog, and with it its bound data sources, before any file
        // is written.
        SaveCategoryDialog dialog;
        if (!dialog.execute(key, name) || key.empty()) return;
    }
    // The source category and variant are taken now, because goto_brush_by_key at the end moves
    // the selection to the new category.
    const std::wstring fromCategory = CurrentBrushSelection::getCategoryKey();
    const std::wstring variant = CurrentBrushSelection::getVariantKey();
    // Tested before the first write, so a variant key that cannot name a file leaves no half-made
    // category behind.
    if (!IsSafeBrushName(variant)) return;
    // The icon and folder come first and the library entry second; when the first step fails the
    // category is not listed.
    if (!save_brush_style(key, DefaultCategoryIconPath(), false) || !categories->AddUserCategory(key, name)) {
        Host().report("The category \"" + w_to_utf8(name) + "\" could not be made.");
        return;
    }
    // The variant's pictures and previews come along; its definition is the
    // brush as it is set up now.
    std::wstring copied = variant;
    // The call gets the address of copied and may change it to the key the copy received. The
    // steps below therefore use copied, not variant, to save and select the brush.
    if (!CopyBrushToCategory(fromCategory, variant, key, false, &copied)) {
        // The brush is still saved into the new category, without the
        // pictures and previews the copy would have brought.
        copied = variant;
        TellRefused("The files of the brush variant \"" + w_to_utf8(variant) +
                    "\" could not be copied to the category \"" + w_to_utf8(name) +
                    "\"; only its settings are saved there.");
    }
    // Saving comes after the copy so that the present settings replace the copied definition. No
    // dialog asks about colours here, so the current brush's own flag decides.
    if (!save_variant(key, copied, SavesColours(), false, true)) {
        TellRefused("The brush variant \"" + w_to_utf8(copied) + "\" could not be saved into the category \"" +
                    w_to_utf8(name) + "\".");
        return;
    }
    // The reload makes the library see the files just written. The library is then fetched anew
    // for its name: if "Ink" is typed and taken, the key becomes "Ink 002" while "Ink" is stored
    // as the name to show.
    if (BrushVariantLibrary* variants = SavingVariantsOf(key)) variants->Reload();
    // The typed name is kept beside a numbered key.
    if (BrushVariantLibrary* variants = SavingVariantsOf(key); variants && name != key)
        (void)variants->SetLibraryNameAndSave(name);
    (void)goto_brush_by_key(key, copied);
    ShowCurrentVariantInSelector(State());
}

void do_save_variant() {
    BrushCategoryLibrary* categories = BrushCategoryLibrary::Current(State());
    // Without a selected category there is no current variant to save, so the dialog is not
    // opened.
    if (!categories || categories->GetSelectedItemKey().empty()) return;
    SaveVariantDialog dialog;
    dialog.execute();
}

void do_copy_variant() {
    BrushCategoryLibrary* categories = BrushCategoryLibrary::Current(State());
    // With fewer than two categories there is none to copy into.
    if (!categories || categories->ItemCount() < 2) return;
    const std::wstring fromCategory = categories->GetSelectedItemKey();
    const std::wstring variant = CurrentBrushSelection::getVariantKey();
    // The other categories in library order, keyed 1, 2, 3...
    DataBinding::ListDataSource<short> list("Dialog-Copy-Variant-Brush", short(1), false);
    // Runs parallel to the list: row n belongs to keys[n] and has list key n + 1. With categories
    // A, B and C and B current, A is row 0 with key 1 and C is row 1 with key 2.
    std::vector<std::wstring> keys;
    categories->ForEachItem([&](Content::LibraryItem* item) {
        if (!dynamic_cast<BrushCategory*>(item) || item->GetKey() == fromCategory) return;
        keys.push_back(item->GetKey());
        // The category key is pushed first, so that the size already counts this row and numbering
        // starts at 1.
        list.addBack(short(keys.size()), item->GetDisplayName(), true);
    });
    if (keys.empty()) return;
    (void)list.setSelectedKey(short(1));
    if (Content::LibraryDialogs().runDialog(kCopyVariantLayout) != kOK) return;
    const unsigned long row = list.getSelectedIndex();
    // Covers confirming without a selected row as well, and keeps the index into keys in range.
    if (row >= keys.size()) return;
    if (!CopyBrushToCategory(fromCategory, variant, keys[row], false)) {
        TellRefused("The brush variant \"" + w_to_utf8(variant) + "\" was not copied to the category \"" +
                    w_to_utf8(list.getValueAtIndex(row)) + "\".");
        return;
    }
    ShowCurrentVariantInSelector(State());
}

} // namespace Zantiq::Orvella::BrushLib
