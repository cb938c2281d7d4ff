// The dialogs that name brushes before they are written, and the commands
// that run them: a new category holding the current brush (its name), the
// current brush saved as a variant (its name, category and colour option),
// and the current variant copied into another category. The framework draws
// each from its layout and binds to the data sources and events named here;
// a name that cannot name a file is shown as such while typed and refused
// on OK.
#pragma once

#include "databinding/data_source.h"
#include "databinding/list_data_source.h"
#include "databinding/reflect_binding.h"
#include "platform/binding/data_binding_events.h"

#include <memory>
#include <string>

namespace Zantiq::Orvella::Content {
class Library;
}

namespace Zantiq::Orvella::BrushLib {

inline constexpr const wchar_t* kAddCategoryLayout = L"Brushes/Add Category";
inline constexpr const wchar_t* kSaveVariantLayout = L"Brushes/Save Variant";
inline constexpr const wchar_t* kCopyVariantLayout = L"Brushes/Copy Variant";

// The longest category name, in UTF-16 code units.
inline constexpr std::size_t kLongestCategoryName = 45;

// Whether a typed name can name a category (a folder name of at most 45
// UTF-16 units) or a variant (a folder name).
bool IsValidCategoryName(const std::wstring& name);
bool IsValidVariantName(const std::wstring& name);

class SaveCategoryDialog {
public:
    explicit SaveCategoryDialog(const std::wstring& initialName = std::wstring());
    // Runs the dialog; true when confirmed with a name a key could be made
    // of. The key is free among the library's categories (the name, else the
    // name and " 002", " 003"...). A name no key can be made of is told and
    // refuses the confirmation (false, refused() true).
    bool execute(std::wstring& key, std::wstring& name);
    // Whether the last confirmation was refused for its name.
    bool refused() const { return mRefused; }
    // The key made from the typed name; empty (told) when none can be.
    std::wstring ensureCategoryNameIsUnique();

private:
    void onNameChanged(const DataBinding::IDataSource*);

    DataBinding::DataSource<std::wstring> mName;
    DataBinding::DataSource<std::wstring> mHint;
    DataBinding::ReflectBinding<SaveCategoryDialog> mNameListener;
    std::wstring mInitialName;
    bool mRefused = false;
};

class SaveVariantDialog {
public:
    SaveVariantDialog();
    ~SaveVariantDialog();
    SaveVariantDialog(const SaveVariantDialog&) = delete;
    SaveVariantDialog& operator=(const SaveVariantDialog&) = delete;

    // Runs the dialog and saves the current brush under the chosen name in
    // the chosen category (made first when it is new).
    void execute();
    // Runs the dialog; true when confirmed with a usable name. The proposed
    // name (else the current variant's, trimmed) fills the name field.
    bool showUI(const std::wstring& proposed, std::wstring& category, std::wstring& variant, bool colourOption);
    // Fills the category list with the library's categories, hidden ones too.
    void updateCategoryComboList();
    // Makes the chosen category when it is new: its folder, its icon (a copy
    // of the default category icon) and its entry in the library.
    bool createNewCategory();

private:
    void addCategoryDialog(const DataBinding::IEventSender*, const DataBinding::IEventArguments*);
    void onNameChanged(const DataBinding::IDataSource*);

    DataBinding::DataSource<std::wstring> mName;
    DataBinding::DataSource<std::wstring> mHint;
    DataBinding::ListDataSource<std::wstring> mCategories;
    DataBinding::DataSource<bool> mColour;
    DataBinding::DataSource<bool> mColourVisible;
    DataBinding::EventHandler<SaveVariantDialog> mNewCategory;
    DataBinding::ReflectBinding<SaveVariantDialog> mNameListener;
    Content::Library* mVariantLibrary = nullptr;
};

// Save Brush ("New Brush Category"): a new category of the user's holding a
// copy of the current brush as it is set up now; it becomes the current one.
void do_save_brush();
// Save Variant: the save variant dialog.
void do_save_variant();
// Copy Variant: the current variant's files copied into another category
// chosen from a list of the others.
void do_copy_variant();

} // namespace Zantiq::Orvella::BrushLib
