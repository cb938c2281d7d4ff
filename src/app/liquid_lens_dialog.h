// The dialog of a liquid lens layer, open beside the document on a copy of
// its settings block while the user works on the layer: the tool
// ("liquid-lens-selected-tool", 1 to 7; 0 puts back the values the dialog
// opened with), the brush size, spacing, amount and smoothness sliders, Rain
// (balls dropped at places drawn from the settings, never the clock, until
// the mouse is pressed) and Clear (no displacement anywhere). A drag on the
// document shapes the layer with the tool: the stroke tools lay balls along
// the pointer's path, the ball tool drags one ball out from the pressed
// point with its outline shown. Slider values outside the block's ranges
// are not taken. OK leaves the chosen values in the copy; Cancel puts the
// layer's values back; the plug-in hears of either.
#pragma once

#include <array>
#include <cstdint>

#include "databinding/reflect_binding.h"
#include "databinding/resettable_data_source.h"
#include "databinding/shown_slider.h"
#include "effects/floater_dialog.h"
#include "plugins/host/orvella_plugin.h"
#include "platform/classic/mac_types.h"

namespace Zantiq::Orvella::App {

inline constexpr const wchar_t* kLiquidLensLayout = L"EffectsManager/PluginsDialogs/FX Liquid Lens";
inline constexpr const char* kLiquidLensIdentifier = "XQZ WQK Liquid Lens";
inline constexpr const char* kLiquidLensToolName = "liquid-lens-selected-tool";
inline constexpr const char* kLiquidLensSizeName = "liquid-lens-size-slider";
inline constexpr const char* kLiquidLensSpacingName = "liquid-lens-spacing-slider";
inline constexpr const char* kLiquidLensAmountName = "liquid-lens-amount-slider";
inline constexpr const char* kLiquidLensSmoothName = "liquid-lens-smooth-slider";
inline constexpr const char* kLiquidLensRainName = "liquid-lens-rain-button";
inline constexpr const char* kLiquidLensClearName = "liquid-lens-clear-button";
// What the sliders show, within the ranges the block takes.
inline constexpr std::array<DataBinding::ShownSlider, 4> kLiquidLensShownSliders{{
    {kLiquidLensSizeName, DataBinding::slider_shows_ends(0, 200, 10, 1)},
    {kLiquidLensSpacingName, DataBinding::slider_shows_ends(0, 4, 100, 2)},
    {kLiquidLensAmountName, DataBinding::slider_shows_ends(-4, 4, 100, 2)},
    {kLiquidLensSmoothName, DataBinding::slider_shows_ends(0, 4, 100, 2)},
}};
// Balls one press of Rain drops.
inline constexpr int32_t kLiquidLensRainDrops = 24;

class LiquidLensLayerDialog final : public Effects::FloaterBasedDialog {
public:
    LiquidLensLayerDialog();
    ~LiquidLensLayerDialog() override;

    void setTarget(void* layer, char** settings, const XqzLensDialogTools& tools);
    bool initialize() override;
    // The sliders change only the balls still to come: nothing to render.
    void executeEffect() override {}
    void onOK() override;
    void onCancel() override;
    void onValueChanged(const DataBinding::IDataSource* source);
    void onToolChanged(const DataBinding::IDataSource* source);
    void onRain(const DataBinding::IEventSender* sender, const DataBinding::IEventArguments* arguments);
    void onClear(const DataBinding::IEventSender* sender, const DataBinding::IEventArguments* arguments);
    bool onDocumentMouseDown(const Document::DocEvent& event) override;
    bool onDocumentMouseMove(const Document::DocEvent& event) override;
    bool onDocumentMouseUp(const Document::DocEvent& event) override;
    void onDocumentOverlay(Document::IOverlayContext& context, Document::EditArea* area) override;

    // The outline of the ball being dragged out, in window coordinates; all
    // zero when there is none.
    Rect overlayRect() const { return overlay; }

private:
    // Moves every control to the working copy's values, taking none back.
    void show_working();
    void publish();

    DataBinding::ResettableDataSource<short> tool;
    DataBinding::ResettableDataSource<float> size;
    DataBinding::ResettableDataSource<float> spacing;
    DataBinding::ResettableDataSource<float> amount;
    DataBinding::ResettableDataSource<float> smooth;
    DataBinding::ReflectBinding<LiquidLensLayerDialog> toolListener;
    DataBinding::ReflectBinding<LiquidLensLayerDialog> sizeListener;
    DataBinding::ReflectBinding<LiquidLensLayerDialog> spacingListener;
    DataBinding::ReflectBinding<LiquidLensLayerDialog> amountListener;
    DataBinding::ReflectBinding<LiquidLensLayerDialog> smoothListener;
    DataBinding::EventHandler<LiquidLensLayerDialog> rainResponder;
    DataBinding::EventHandler<LiquidLensLayerDialog> clearResponder;
    void* layer = nullptr;
    char** settings = nullptr;
    // Drops one ball of the current rain; false when the rain is over.
    bool rainDrop();
    void stopRain();
    bool ownArea(const Document::DocEvent& event) const;
    void tellFinish(bool ok);
    // The ball drag's outline moves: the old and the new one are redrawn.
    void moveOverlay(const Rect& to);

    XqzLensDialogTools tools{};
    uint32_t rains = 0;
    // The rain under way: its seed state and the drops that fell.
    uint32_t rainSeed = 0;
    int32_t rainFallen = 0;
    bool raining = false;
    bool loading = false;
    bool told = false;
    // The drag under way: none, a stroke, or the ball tool's.
    enum class Drag { None, Stroke, Ball } drag = Drag::None;
    int32_t pressH = 0, pressV = 0; // the ball's centre, document pixels
    int32_t awayH = 0, awayV = 0;   // the last point away from it
    bool movedAway = false;
    uint16_t pressModifiers = 0;
    Rect overlay{};
};

// Shows the dialog for a layer (see ILensLayerDialogs::show_with_tools).
int32_t show_liquid_lens_dialog(void* layer, char** settings, const XqzLensDialogTools& tools);

} // namespace Zantiq::Orvella::App
