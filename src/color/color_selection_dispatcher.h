// Picks one colour setting of a dialog from the current colour set: a
// selector of the colour-set library follows the selected colour item by its
// id, keeps the setting's colour in a named data source that the dialog's
// colour control binds to, and tells the dialog when a colour was picked.
#pragma once

#include "content/types/color_set_library.h"
#include "content/types/typed_library_collection.h"
#include "databinding/data_source.h"

#include <string>

namespace Zantiq::Orvella::Color {

// What the dialog that owns the dispatchers hears: the picked colour and the
// selector name that tells its settings apart.
class IColorSelectionDispatcher {
public:
    virtual ~IColorSelectionDispatcher() = default;
    virtual void onColorChanged(unsigned int rgb, const std::string& selectorName) = 0;
};

class ColorSelectionDispacher
    : public Content::TypedLibrarySelectorHelper<Content::ColorSetItem, Content::ColorSetLibrary> {
public:
    using Selector =
        Content::TypedLibrarySelectorHelper<Content::ColorSetItem, Content::ColorSetLibrary>;

    // selectorName names the selected-id source (made here; the dialogs all
    // make theirs); colourSourceName the colour source, unnamed and not
    // registered when empty.
    ColorSelectionDispacher(const std::string& selectorName, const std::string& colourSourceName);
    ~ColorSelectionDispacher() override;

    // Once after construction: follows the selected id (an empty id takes the
    // current set's selected colour), resolving the item before the colour
    // is pushed.
    void initialize();
    void setDelegate(IColorSelectionDispatcher* delegate) { mDelegate = delegate; }
    IColorSelectionDispatcher* delegate() const { return mDelegate; }
    // Sets the setting's colour (listeners told).
    void setRGBColour(unsigned int rgb);
    unsigned int colour() const { return mColour.getValue(); }
    DataBinding::DataSource<unsigned int>& colourSource() { return mColour; }
    const std::string& selectorName() const { return mSelectorName; }

    // The selected item's colour into the source, then to the delegate.
    void onColorItemChanged(const DataBinding::IDataSource*);

private:
    IColorSelectionDispatcher* mDelegate = nullptr;
    DataBinding::DataSource<unsigned int> mColour;
    std::string mSelectorName;
};

} // namespace Zantiq::Orvella::Color
