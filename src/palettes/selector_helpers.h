// The library and colour selector helpers: the program side of the selectors
// with which the user picks a library item or a colour-set swatch. A helper
// holds (or finds) the named data source of the chosen item's id and the item
// it names; a colour selector adds the chosen swatch's colour as a second
// named data source. The palettes register them as the colour selectors of
// the areas below (databinding/colour_selectors.h).
#pragma once

#include "content/library_item.h"
#include "content/types/color_set_library.h"
#include "databinding/colour_selectors.h"
#include "databinding/data_source.h"
#include "databinding/reflect_binding.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Zantiq::Orvella::Palettes {

class LibrarySelectorHelper {
public:
    // With createSource, makes the id source (empty id) under the name,
    // registered when the name is not empty; without, follows whatever wide
    // string source the registry holds under the name now (or nothing).
    LibrarySelectorHelper(bool createSource, const std::string& name);
    // Makes the id source, starting on initialId.
    LibrarySelectorHelper(const std::string& name, const std::wstring& initialId);
    virtual ~LibrarySelectorHelper() = default;
    LibrarySelectorHelper(const LibrarySelectorHelper&) = delete;
    LibrarySelectorHelper& operator=(const LibrarySelectorHelper&) = delete;

    // The made id source, else the registry's wide string source of the name
    // (looked up on every call), else null.
    DataBinding::DataSource<std::wstring>* selectedId() const;
    // Follows the id from now on: resolves it at once and on every change.
    void Initialize();
    void Finalize() {}
    // Resolves the id across every library collection (null: nothing).
    void onSelectedIdChanged(const DataBinding::IDataSource* source);
    Content::LibraryItem* selectedItem() const { return mSelectedItem; }
    bool ownsIdSource() const { return mSelectedIdSource != nullptr; }

protected:
    std::string mName;
    std::shared_ptr<DataBinding::DataSource<std::wstring>> mSelectedIdSource;
    Content::LibraryItem* mSelectedItem = nullptr;
    // The id source found or made at construction, and the bindings on it.
    DataBinding::VirtualReflectFixedSource mIdBindings;
};

// The selected item when it is a T.
template <class T, class L> class TypedLibrarySelectorHelper : public LibrarySelectorHelper {
public:
    using LibrarySelectorHelper::LibrarySelectorHelper;
    void onSelectedItemChanged(const DataBinding::IDataSource*) { mTypedItem = dynamic_cast<T*>(mSelectedItem); }
    T* selectedTypedItem() const { return mTypedItem; }

private:
    T* mTypedItem = nullptr;
};

// The colour (0x00RRGGBB) of the chosen colour-set swatch, under its own name.
class ColorSelectorHelper : public TypedLibrarySelectorHelper<Content::ColorSetItem, Content::ColorSetLibrary>,
                            public DataBinding::IColourSelector {
public:
    using Typed = TypedLibrarySelectorHelper<Content::ColorSetItem, Content::ColorSetLibrary>;

    // Starts on the swatch of initialId, colour 0.
    ColorSelectorHelper(const std::string& idName, const std::string& colorName, const std::wstring& initialId);
    // Starts on initialColor and keeps it through Initialize.
    ColorSelectorHelper(const std::string& idName, const std::string& colorName, uint32_t initialColor);
    // Makes the id source or follows the registry's, colour 0.
    ColorSelectorHelper(const std::string& idName, const std::string& colorName, bool createSource);
    // A literal id is an id, not a flag.
    ColorSelectorHelper(const std::string& idName, const std::string& colorName, const wchar_t* initialId)
        : ColorSelectorHelper(idName, colorName, std::wstring(initialId)) {}

    // Follows the id; a made, empty id takes the current colour set's
    // selected swatch first. The colour then takes the swatch's, unless this
    // helper keeps its starting colour.
    void Initialize() override;
    void Finalize() override { LibrarySelectorHelper::Finalize(); }
    // The colour becomes the typed item's, when there is one.
    void onColorItemChanged(const DataBinding::IDataSource* source);

    DataBinding::DataSource<unsigned int>& colour() override { return mColor; }
    DataBinding::VirtualReflectFixedSource& colourBindings() override { return mColorBindings; }

private:
    bool mKeepInitialColor;
    DataBinding::DataSource<unsigned int> mColor;
    DataBinding::VirtualReflectFixedSource mColorBindings;
};

// Registers the colour selectors above as the ones the areas below make.
void AttachColourSelectors();

} // namespace Zantiq::Orvella::Palettes
