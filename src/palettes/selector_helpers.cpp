// The library and colour selector helpers.
#include "palettes/selector_helpers.h"

#include "content/library.h"
#include "content/library_collection.h"
#include "databinding/data_source_registry.h"

namespace Zantiq::Orvella::Palettes {

namespace {

using WideIdSource = DataBinding::DataSource<std::wstring>;

// Null for an empty name, and also null when the registry holds something under the name that is
// not a wide string source: the dynamic_cast filters by value type.
WideIdSource* RegisteredIdSource(const std::string& name) {
    if (name.empty()) return nullptr;
    return dynamic_cast<WideIdSource*>(DataBinding::DataSourceRegistry::instance()->find(name, false));
}

std::shared_ptr<WideIdSource> MadeIdSource(bool create, const std::string& name, const std::wstring& id) {
    return create ? std::make_shared<WideIdSource>(name, id, false) : nullptr;
}

} // namespace

// The initialisers run in the order the header declares the members, so mSelectedIdSource must
// stay declared before mIdBindings, which takes its raw pointer. The binding target is fixed here,
// while selectedId() searches again on each call when no source was made.
LibrarySelectorHelper::LibrarySelectorHelper(bool createSource, const std::string& name)
    : mName(name), mSelectedIdSource(MadeIdSource(createSource, name, std::wstring())),
      mIdBindings(createSource ? mSelectedIdSource.get() : RegisteredIdSource(name)) {}

LibrarySelectorHelper::LibrarySelectorHelper(const std::string& name, const std::wstring& initialId)
    : mName(name), mSelectedIdSource(MadeIdSource(true, name, initialId)), mIdBindings(mSelectedIdSource.get()) {}

DataBinding::DataSource<std::wstring>* LibrarySelectorHelper::selectedId() const {
    if (mSelectedIdSource) return mSelectedIdSource.get();
    return RegisteredIdSource(mName);
}

void LibrarySelectorHelper::Initialize() {
    // Without a source found at construction the binding is dropped: the
    // helper then never follows the id.
    (void)mIdBindings.bind(this, &LibrarySelectorHelper::onSelectedIdChanged, true);
}

// The value is read through selectedId(), not from the argument. When no source is found any more,
// the last resolved item stays selected.
void LibrarySelectorHelper::onSelectedIdChanged(const DataBinding::IDataSource*) {
    const WideIdSource* id = selectedId();
    if (id == nullptr) return;
    const std::wstring value = id->getValue();
    mSelectedItem = Content::LibraryCollection::lookUpLibraryItemByItemId(value, false);
}

ColorSelectorHelper::ColorSelectorHelper(const std::string& idName, const std::string& colorName,
                                         const std::wstring& initialId)
    : Typed(idName, initialId), mKeepInitialColor(false), mColor(colorName, 0u, false), mColorBindings(&mColor) {}

ColorSelectorHelper::ColorSelectorHelper(const std::string& idName, const std::string& colorName, uint32_t initialColor)
    : Typed(true, idName), mKeepInitialColor(true), mColor(colorName, initialColor, false), mColorBindings(&mColor) {}

ColorSelectorHelper::ColorSelectorHelper(const std::string& idName, const std::string& colorName, bool createSource)
    : Typed(createSource, idName), mKeepInitialColor(false), mColor(colorName, 0u, false), mColorBindings(&mColor) {}

// The base binding comes first, so an id written below already reaches the item lookup. The typed
// item is then cast from a resolved item, and the colour is read from a cast one; another order
// would work with the values of the previous id.
void ColorSelectorHelper::Initialize() {
    LibrarySelectorHelper::Initialize();
    // Only a helper's own id starts on the colour set's selected swatch.
    WideIdSource* id = selectedId();
    // An id source found in the registry is shared with its maker, so its empty value is left as
    // it is. The three nested checks leave the id empty when there is no current colour set or it
    // has no selected swatch.
    if (ownsIdSource() && id != nullptr && id->getValue().empty())
        if (Content::ColorSetLibrary* set = Content::ColorSetLibrary::Current())
            if (Content::LibraryItem* selected = set->GetSelected(false))
                id->setValue(selected->GetUniqueId(), nullptr);
    // The id's listeners run in this order: item, typed item, colour.
    (void)mIdBindings.bind(static_cast<Typed*>(this), &Typed::onSelectedItemChanged, true);
    // Saved before the next bind, because that bind calls onColorItemChanged at once and may
    // replace the colour. With a starting colour of 0x00FF0000 and a selected swatch of
    // 0x000000FF, the bind sets 0x000000FF and the last line puts 0x00FF0000 back.
    const unsigned int remembered = mColor.getValue();
    (void)mIdBindings.bind(this, &ColorSelectorHelper::onColorItemChanged, true);
    // The flag counts only here: a swatch picked later does change the colour.
    if (mKeepInitialColor) mColor.setValue(remembered, nullptr);
}

// An id that names no colour swatch leaves the previous colour in place.
void ColorSelectorHelper::onColorItemChanged(const DataBinding::IDataSource*) {
    if (const Content::ColorSetItem* item = selectedTypedItem()) mColor.setValue(item->colour, nullptr);
}

namespace {

class PaletteColourSelectors final : public DataBinding::IColourSelectors {
public:
    std::unique_ptr<DataBinding::IColourSelector> withColour(const std::string& idName, const std::string& colourName,
                                                             uint32_t initialColour) override {
        // The type of the third argument picks the constructor: a uint32_t is a starting colour to
        // keep, a bool says whether to make the id source.
        return std::make_unique<ColorSelectorHelper>(idName, colourName, initialColour);
    }
    std::unique_ptr<DataBinding::IColourSelector> withIdSource(const std::string& idName,
                                                               const std::string& colourName,
                                                               bool createSource) override {
        return std::make_unique<ColorSelectorHelper>(idName, colourName, createSource);
    }
};

} // namespace

// The registered object is static, so the pointer handed over outlives this call, and calling
// again registers the same object.
void AttachColourSelectors() {
    static PaletteColourSelectors selectors;
    DataBinding::ColourSelectors::set(&selectors);
}

} // namespace Zantiq::Orvella::Palettes
