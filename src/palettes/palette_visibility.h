// Which palettes show: one named bool data source per palette, found by the
// program's palette number, with toggling for the menu commands and the
// hide-all / show-all pair that brings back exactly the palettes that were
// open.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "databinding/data_source.h"
#include "platform/core/registered.h"

class PaletteVisibility {
public:
    // The palette numbers the program names.
    enum : short {
        kPropertyBar = 0,
        kColor = 122,
        kMediaControls = 126,
        kToolbox = 127,
        kBrushSelector = 128,
        kLayers = 129,
        kSketchPad = 130,
        kPaper = 150,
        kNozzle = 151,
        kLooks = 152,
        kAutoPainting = 153,
        kUnderpainting = 154,
        kRestoration = 155,
    };

    static PaletteVisibility* instance();
    ~PaletteVisibility();
    PaletteVisibility(const PaletteVisibility&) = delete;
    PaletteVisibility& operator=(const PaletteVisibility&) = delete;

    // Makes the palette's source (registered under a non-empty name) and
    // files it under the number; an earlier source of the number stays alive
    // and registered.
    void addPalette(short number, const std::string& name, bool visible, bool persistent);
    void changeVisibility(short number, bool visible);
    void show(short number) { changeVisibility(number, true); }
    void hide(short number) { changeVisibility(number, false); }
    void toggle(short number);
    bool isVisible(short number) const;
    bool anyVisible() const;
    void hideAll();
    void showAll();
    // Puts back the visibility from before hide-all, telling nobody (at
    // shut-down, so that the persistent sources store it).
    void finalize();

    // Whether hide-all is in force.
    bool allHidden() const { return !mSavedVisibility.empty(); }
    Zantiq::Orvella::DataBinding::DataSource<bool>* source(short number) const;

private:
    PaletteVisibility();

    std::map<short, Zantiq::Orvella::DataBinding::DataSource<bool>*> mVisibility;
    std::map<short, bool> mSavedVisibility;
    // Every source made, kept alive to the end (replaced ones too).
    std::vector<std::unique_ptr<Zantiq::Orvella::DataBinding::DataSource<bool>>> mMade;
};

namespace Zantiq::Orvella::Palettes {

// The framework's bracket around a batch of palette changes, so that they
// show as one. Headless: nothing.
class IPaletteAnimation {
public:
    virtual ~IPaletteAnimation() = default;
    virtual void begin() {}
    virtual void end() {}
};
using PaletteAnimation = Registered<IPaletteAnimation>;

// Binds the Window menu's hide/show-panels item to hide-all and show-all.
void AttachPaletteVisibilityCommands();

} // namespace Zantiq::Orvella::Palettes
