/*
 * Keeps one colour setting in step with the selected item of a colour set. A change of selection
 * writes the item's colour to the source and then tells the delegate.
 */
#include "color/color_selection_dispatcher.h"

namespace Zantiq::Orvella::Color {

ColorSelectionDispacher::ColorSelectionDispacher(const std::string& selectorName,
                                                 const std::string& colourSourceName)
    : Selector(selectorName), mColour(colourSourceName, 0u, false), mSelectorName(selectorName) {}

// The colour source lets its listeners go before the selector's bindings do.
ColorSelectionDispacher::~ColorSelectionDispacher() {
    mColour.finalize();
}

void ColorSelectionDispacher::initialize() {
    std::wstring startup;
    // An id already in the source wins; startup then stays empty.
    if (Source().getValue().empty())
        if (Content::ColorSetLibrary* current = Content::ColorSetLibrary::Current())
            if (Content::LibraryItem* item = current->GetSelected(true))
                startup = item->GetUniqueId();
    Initialize(startup);
    Bind(static_cast<Selector*>(this), &Selector::onSelectedItemChanged);
    Bind(this, &ColorSelectionDispacher::onColorItemChanged);
}

// Reaches the source's listeners only; the delegate is not called.
void ColorSelectionDispacher::setRGBColour(unsigned int rgb) {
    mColour.setValue(rgb, nullptr);
}

void ColorSelectionDispacher::onColorItemChanged(const DataBinding::IDataSource*) {
    const Content::ColorSetItem* item = SelectedTyped();
    // Without a selected item the last colour stays and the delegate hears nothing.
    if (!item) return;
    mColour.setValue(item->colour, nullptr);
    if (mDelegate) mDelegate->onColorChanged(mColour.getValue(), mSelectorName);
}

} // namespace Zantiq::Orvella::Color
