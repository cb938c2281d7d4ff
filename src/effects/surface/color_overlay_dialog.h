// The Colour Overlay dialog: the opacity and the mixing model (kept in
// persistent sources), what weighs the colour (uniform, the paper, the
// image's or the clone source's luminance, or a channel; the choice kept
// while the program runs) and the colour, which follows the current colour
// (its registered source, "current-color-rgb", when the program has one);
// every change previewed live on the document. It stays open beside the
// document; a change of paper or pattern re-runs the preview when it weighs.
#pragma once

#include <cstdint>
#include <string>

#include "databinding/data_source.h"
#include "databinding/list_data_source.h"
#include "databinding/reflect_binding.h"
#include "databinding/resettable_data_source.h"
#include "effects/surface/color_overlay_effect.h"
#include "effects/effects_dialog.h"
#include "effects/declared_controls.h"

namespace Zantiq::Orvella::Effects {

inline constexpr const wchar_t* kColorOverlayLayout = L"EffectsManager/FX Color Overlay Dialog";

// The list entry chosen at the last opening, for the next one while the
// program runs (the paper at first).
struct ColorOverlayMemory {
    short lastEntry = 1;
};

class ColorOverlayDialog : public ArgumentsDialog<ColorOverlayArguments> {
public:
    static constexpr const char* kOpacityName = "Color-Overlay-Opacity";
    static constexpr const char* kModelName = "Color-Overlay-Model";
    static constexpr const char* kUsingName = "Color-Overlay-Using";
    static constexpr const char* kColourName = "Color-Overlay-SelectedColor";
    // The current colour's registered source, which the dialog's colour follows.
    static constexpr const char* kCurrentColourName = "current-color-rgb";
    // The separator entry's place; the channels follow it.
    static constexpr short kSeparatorEntry = 4;
    static constexpr SemiModalHooks kSemiModalHooks{true, true, false, false, true};

    // The sources, and the list: the four weights, then the separator and
    // the channels of the current document the effect can take; the entry
    // chosen at the last opening selected.
    ColorOverlayDialog();
    // The sources leave the registry (storing their values) before the base ends the run.
    ~ColorOverlayDialog() override;

    // Binds the controls, takes the current colour, disables the clone
    // source's entry without a clone source, begins a "ColorOverlay" run
    // (undo code 18) and previews.
    bool setupEffect() override;
    // Opacity 1, the dye model and the paper, one preview; the colour stays.
    void onResetEffect(const DataBinding::IEventSender* sender,
                       const DataBinding::IEventArguments* arguments) override;
    // Stops previewing and lets the controls go; the host takes the preview back.
    void onCancel() override;
    // A paper change re-runs a paper-weighted preview, a pattern change a
    // clone-weighted one.
    void onLibraryItemChanged(unsigned int libraryCode) override;
    // The current colour changed: the dialog's colour follows.
    void onColorSelectChanged() override;
    void onSemiModalMouseMove(const Document::DocEvent& event) override;

    // "0" dye concentration, "1" hiding power; another number the effect refuses.
    void onModelRadioChanged(const DataBinding::IDataSource* source);
    void onColorSelectorChanged(const DataBinding::IDataSource* source);
    void onCurrentColourChanged(const DataBinding::IDataSource* source);
    // The list's selection (index + 1) becomes the weight while changes apply.
    void onUsingChanged(const DataBinding::IDataSource* source);

private:
    void disconnect();

    DataBinding::DataSource<unsigned int> colourSource;
    // A change of the opacity goes into the record, then one preview.
    DeclaredControls<ColorOverlayArguments> opacitySlider;
    DataBinding::ResettableDataSource<std::wstring> modelSource;
    DataBinding::ReflectBinding<ColorOverlayDialog> colourListener;
    DataBinding::IDataSource* currentColour = nullptr;
    DataBinding::ReflectBinding<ColorOverlayDialog> currentColourListener;
    DataBinding::ReflectBinding<ColorOverlayDialog> modelListener;
    DataBinding::ListDataSource<short> usingSource;
    DataBinding::ReflectBinding<ColorOverlayDialog> usingListener;
    bool applyChanges = false;
};

} // namespace Zantiq::Orvella::Effects
