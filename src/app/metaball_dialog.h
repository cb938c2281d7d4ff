// The dialog of a metal (dodovi varud) layer, open beside the document
// while the user draws metaballs on it: the tool (circle, select, brush,
// move, eraser), the size, smoothness, volume (amount), spacing, relief and
// refraction sliders, the metal, handles and surface tension, and the Rain,
// Clear, Delete and Reset buttons. A drag on the document runs the tool;
// the circle being dragged out and the selection rectangle are drawn over
// the document. The sliders show the selected metaballs' largest values and
// scale the selection when moved. Values outside the stored ranges are not
// taken. OK keeps the edit as one undo step; Cancel puts the layer back.
#pragma once

#include <array>
#include <cstdint>

#include "databinding/reflect_binding.h"
#include "databinding/resettable_data_source.h"
#include "databinding/shown_slider.h"
#include "effects/floater_dialog.h"
#include "platform/classic/mac_types.h"
#include "plugins/host/orvella_plugin.h"

namespace Zantiq::Orvella::App {

inline constexpr const wchar_t* kMetalLayerLayout = L"EffectsManager/PluginsDialogs/Dodovi Varud Dialog";
// The tool radio: 1 brush, 2 eraser, 3 circle, 4 select, 5 move.
inline constexpr const char* kMetalToolName = "dodovi-varud-selected-tool-radio";
inline constexpr const char* kMetalSizeName = "dodovi-varud-size-slider";
inline constexpr const char* kMetalSpacingName = "dodovi-varud-spacing-slider";
// The metaballs' amount.
inline constexpr const char* kMetalVolumeName = "dodovi-varud-volume-slider";
inline constexpr const char* kMetalSmoothnessName = "dodovi-varud-smooth-slider";
// The metal's relief.
inline constexpr const char* kMetalReliefName = "dodovi-varud-amount-slider";
inline constexpr const char* kMetalRefractionName = "dodovi-varud-refraction-slider";
// The metal type less one.
inline constexpr const char* kMetalTypeName = "dodovi-varud-map-combobox";
inline constexpr const char* kMetalHandlesName = "dodovi-varud-display-handles-checkbox";
inline constexpr const char* kMetalTensionName = "dodovi-varud-surface-tension-checkbox";
inline constexpr const char* kMetalRainName = "dodovi-varud-rain-button";
inline constexpr const char* kMetalClearName = "dodovi-varud-clear-button";
inline constexpr const char* kMetalDeleteName = "dodovi-varud-delete-button";
inline constexpr const char* kMetalResetName = "dodovi-varud-reset-button";
// What the sliders show, within the ranges a stored block takes.
inline constexpr std::array<DataBinding::ShownSlider, 6> kMetalShownSliders{{
    {kMetalSizeName, DataBinding::slider_shows_ends(0, 200, 10, 1)},
    {kMetalSmoothnessName, DataBinding::slider_shows_ends(0, 4, 100, 2)},
    {kMetalVolumeName, DataBinding::slider_shows_ends(-4, 4, 100, 2)},
    {kMetalSpacingName, DataBinding::slider_shows_ends(0, 4, 100, 2)},
    {kMetalReliefName, DataBinding::slider_shows_ends(-10, 10, 100, 2)},
    {kMetalRefractionName, DataBinding::slider_shows_ends(0, 1, 100, 2)},
}};
// Drops one press of Rain lets fall where there is no event loop to rain
// from.
inline constexpr int32_t kMetalRainDrops = 24;

class MetalLayerDialog final : public Effects::FloaterBasedDialog {
public:
    MetalLayerDialog();
    ~MetalLayerDialog() override;

    void setTarget(void* layer, char** settings, const XqzMetalDialogTools& tools);
    bool initialize() override;
    // The controls change the layer through the plug-in's calls.
    void executeEffect() override {}
    void onOK() override;
    void onCancel() override;
    void onValueChanged(const DataBinding::IDataSource* source);
    void onRain(const DataBinding::IEventSender*, const DataBinding::IEventArguments*);
    void onClear(const DataBinding::IEventSender*, const DataBinding::IEventArguments*);
    void onDelete(const DataBinding::IEventSender*, const DataBinding::IEventArguments*);
    void onResetButton(const DataBinding::IEventSender*, const DataBinding::IEventArguments*);
    bool onDocumentMouseDown(const Document::DocEvent& event) override;
    bool onDocumentMouseMove(const Document::DocEvent& event) override;
    bool onDocumentMouseUp(const Document::DocEvent& event) override;
    void onDocumentOverlay(Document::IOverlayContext& context, Document::EditArea* area) override;

    // The tool a drag works with (kXqzMetalToolCircle ..), 0 for a radio
    // value that names none.
    int16_t currentTool() const;
    // The drag's outline in window coordinates (0 none, 1 circle, 2
    // rectangle).
    Rect overlayRect() const { return overlay; }
    int16_t overlayShape() const { return shape; }

private:
    void show_working();
    // The plug-in's answer to an edit: the copy's settings shown again.
    void after_edit();
    void track(int16_t phase, const Document::DocEvent& event);
    void command(int16_t what, uint32_t seed = 0);
    bool rainDrop();
    void stopRain();
    void tellFinish(bool ok);

    DataBinding::ResettableDataSource<short> tool;
    DataBinding::ResettableDataSource<float> size, smoothness, volume, spacing, relief, refraction;
    DataBinding::ResettableDataSource<short> metal;
    DataBinding::ResettableDataSource<bool> handles, tension;
    DataBinding::ReflectBinding<MetalLayerDialog> listeners[10];
    DataBinding::EventHandler<MetalLayerDialog> rainResponder, clearResponder, deleteResponder, resetResponder;
    void* layer = nullptr;
    char** settings = nullptr;
    XqzMetalDialogTools tools{};
    uint32_t rains = 0, rainSeed = 0;
    int32_t rainFallen = 0;
    uint16_t rainModifiers = 0;
    bool raining = false;
    bool loading = false;
    bool told = false;
    bool dragging = false;
    uint16_t pressModifiers = 0;
    Rect overlay{};
    int16_t shape = 0;
};

// Shows the dialog for a layer (see IMetalLayerDialog::show).
int32_t show_metal_layer_dialog(void* layer, char** settings, const XqzMetalDialogTools& tools);
// Registers the dialog with the host.
void attach_metal_layer_dialog();

} // namespace Zantiq::Orvella::App
