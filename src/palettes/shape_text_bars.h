// The shapes and text property bars: colour selectors bound by name. The
// shapes bar shows and edits the stroke and fill colours new shapes get; the
// text bar shows the active text layer's colour (else the current colour)
// and makes a colour picked in it the current foreground colour, which the
// text tool uses.
#pragma once

#include <cstdint>

#include "databinding/data_source.h"
#include "palettes/selector_helpers.h"
#include "platform/core/registered.h"

namespace Zantiq::Orvella::Palettes {

class ShapesBar {
public:
    static ShapesBar* Instance();
    // Shows the shape defaults, then follows the bar's colours.
    void Initialize();
    void Finalize() {
        mStroke.Finalize();
        mFill.Finalize();
    }
    // What the shape defaults write when they change.
    void SetStrokeColor(uint32_t colour) { mStroke.colour().setValue(colour, nullptr); }
    void SetFillColor(uint32_t colour) { mFill.colour().setValue(colour, nullptr); }
    void UpdateFromApp();
    void OnStrokeColorChanged(const DataBinding::IDataSource*);
    void OnFillColorChanged(const DataBinding::IDataSource*);

    ColorSelectorHelper& stroke() { return mStroke; }
    ColorSelectorHelper& fill() { return mFill; }

private:
    ShapesBar();
    ShapesBar(const ShapesBar&) = delete;
    ShapesBar& operator=(const ShapesBar&) = delete;

    ColorSelectorHelper mStroke;
    ColorSelectorHelper mFill;
    bool mInitialized = false;
};

// The current colour and the active text layer as the text bar sees them.
// The colour area registers the colours; headless: the dropper's colours
// (a new one shown on the bar at once), and the text tool's current layer.
class ITextBarNeighbours {
public:
    virtual ~ITextBarNeighbours() = default;
    virtual uint32_t foreColour();
    // Makes the colour the current foreground colour and tells every part of
    // the program that follows it.
    virtual void setForeColour(uint32_t colour);
    // The colour of the front document's active layer when it is a text
    // layer; false otherwise.
    virtual bool activeTextColour(uint32_t& colour);
};
using TextBarNeighbours = Registered<ITextBarNeighbours>;

class TextBar {
public:
    static TextBar* Instance();
    void Initialize();
    void Finalize() { mColour.Finalize(); }
    // Shows the active text layer's colour, else the current colour.
    void Update();
    void OnTextColorChanged(const DataBinding::IDataSource*);

    ColorSelectorHelper& colour() { return mColour; }

private:
    TextBar();
    TextBar(const TextBar&) = delete;
    TextBar& operator=(const TextBar&) = delete;

    ColorSelectorHelper mColour;
    bool mUpdating = false;
    bool mInitialized = false;
};

// The text bar follows the current layer through the layers' text bar slot,
// after whatever the text tool registered there.
void AttachTextBarToLayers();

} // namespace Zantiq::Orvella::Palettes
