// The dialog of a Posterize plug-in layer. Semi-modal, it edits the layer's
// own count and renders the layer through the plug-in; it has the layout of
// Effects > Tonal Control > Posterize (whose dialog is made from the
// declaration and previews its level count on the document at once). Both
// keep the count in the persistent source "Posterize-Dialog-Levels" (8 at
// first and after Reset).
#pragma once

#include "databinding/reflect_binding.h"
#include "databinding/resettable_data_source.h"
#include "effects/effects_dialog.h"
#include "effects/tonal/posterize_effect.h"
#include "platform/core/registered.h"

namespace Zantiq::Orvella::Effects {

inline constexpr const wchar_t* kPosterizeLayout = L"EffectsManager/FX Posterize Dialog";
inline constexpr const char* kPosterizeLevelsName = "Posterize-Dialog-Levels";

// A slider's value as a level count: toward zero, held to the 16 bits the
// count has.
int16_t posterize_levels_of(float value);

// What the dialog of a Posterize plug-in layer edits.
struct PosterizePluginsArguments : PosterizeArguments {
    void* pluginLayer = nullptr;   // the layer as the plug-in knows it; nothing renders without one
    void* checkpoint = nullptr;    // the undo checkpoint before a layer made by the menu item
    bool isNew = false;            // the layer was made by this menu action
};

// The Posterize plug-in layer's operations (the program registers the
// built-in posterize plug-in's).
class IPosterizeLayerPlugin {
public:
    virtual ~IPosterizeLayerPlugin() = default;
    // Renders the layer with the arguments' level count.
    virtual void options(const PosterizePluginsArguments&) {}
    // Stores the count in the layer's data.
    virtual void ok(void* /*layer*/, float /*levels*/, bool /*isNew*/) {}
    virtual void cancel(void* /*layer*/) {}
};
using PosterizeLayerPlugin = Registered<IPosterizeLayerPlugin>;

class PosterizePluginsDlg : public EffectsDialog {
public:
    PosterizePluginsDlg();
    ~PosterizePluginsDlg() override;

    // The layer's values, kept as the opening ones; a count other than the
    // slider's becomes the slider's.
    void setEffectParams(const PosterizePluginsArguments& arguments);
    // No target check and no floater commit: the layer is the plug-in's.
    bool initialize() override { return setupEffect(); }
    bool setupEffect() override;
    // Renders the layer (whatever the preview says) when its count is 2 to 128.
    void executeEffect() override;
    // The count goes into the layer.
    void onOK() override;
    // The opening values back, rendered; a layer this menu action made is
    // taken away through its checkpoint.
    void onCancel() override;
    IEffectArguments* getParams() override { return &current; }
    void onLevelsSliderChanged(const DataBinding::IDataSource* source);

    const PosterizePluginsArguments& edited() const { return current; }

private:
    DataBinding::ReflectBinding<PosterizePluginsDlg> levelsListener;
    DataBinding::ResettableDataSource<float> levelsSource;
    PosterizePluginsArguments current;
    PosterizePluginsArguments saved;
};

// Opens the plug-in layer's dialog semi-modally for those values; refused
// (another semi-modal window open, no layout), its Cancel runs at once.
void show_posterize_plugin_dialog(const PosterizePluginsArguments& arguments);

} // namespace Zantiq::Orvella::Effects
