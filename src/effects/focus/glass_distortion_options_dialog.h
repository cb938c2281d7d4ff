// The options dialog of a Glass Distortion plug-in layer: softness, amount,
// variance, what drives the distortion, inverted and a preview switch. It
// works on the layer, not through the effects manager: each change re-renders
// the layer, OK stores the options with it, Cancel takes the document back to
// the undo checkpoint the layer handed in. The plug-in layers reach it, and it
// them, through IGlassDistortionLayers.
#pragma once

#include <string>

#include "databinding/data_source.h"
#include "databinding/list_data_source.h"
#include "databinding/reflect_binding.h"
#include "databinding/resettable_data_source.h"
#include "effects/effects_dialog.h"
#include "effects/focus/glass_distortion_dialog.h"
#include "effects/focus/glass_distortion_effect.h"
#include "effects/tonal/glass_distortion_choices.h"
#include "platform/binding/data_binding_events.h"
#include "platform/core/registered.h"

namespace Zantiq::Orvella::Effects {

inline constexpr const wchar_t* kGlassDistortionOptionsLayout = L"EffectsManager/FX Glass Distortion Options Dialog";
inline constexpr const char* kGlassPreviewName = "glass-distortion-preview";

// A plug-in layer's options: the effect's record (pluginFlag: whether the
// layer renders) and the layer's own fields.
struct GlassDistortionOptionsArgs : GlassDistortionArgs {
    void* pluginLayer = nullptr; // the layer as the plug-in knows it
    void* checkpoint = nullptr;  // the undo checkpoint Cancel goes back to; null: none
};

// The Glass Distortion plug-in layers' operations. The default has no current
// layer and renders and stores nothing.
// Owner: app/glass_dialog.cpp.
class IGlassDistortionLayers {
public:
    virtual ~IGlassDistortionLayers() = default;
    // The current layer's options with its checkpoint; false when the current
    // layer is not such a layer.
    virtual bool currentOptions(GlassDistortionOptionsArgs& /*options*/) { return false; }
    // Renders the layer the options name with them while their pluginFlag
    // is set; nothing when it is clear.
    virtual void render(const GlassDistortionOptionsArgs& /*options*/) {}
    // Stores the options with the layer they name.
    virtual void storeOptions(const GlassDistortionOptionsArgs& /*options*/) {}
    // The dialog was cancelled (after the revert to the checkpoint, when it
    // had one): an existing layer shows its stored options again.
    virtual void cancelled(const GlassDistortionOptionsArgs& /*options*/) {}
};
using GlassDistortionLayers = Registered<IGlassDistortionLayers>;

class GlassDistortionOptionsDialog : public ArgumentsDialog<GlassDistortionOptionsArgs> {
public:
    static constexpr SemiModalHooks kSemiModalHooks{true};
    static constexpr float kDefaultSoftness = 0.0f, kDefaultAmount = 0.58f, kDefaultVariance = 1.0f;

    GlassDistortionOptionsDialog();
    ~GlassDistortionOptionsDialog() override;

    // Takes the layer's options and shows them, before the dialog opens; no
    // handler hears it and nothing renders. A source key the list lacks
    // leaves it unselected and the source 0.
    void setEffectParams(const GlassDistortionOptionsArgs& options);
    // Binds the controls only: no layer check, no run, no render.
    bool initialize() override { return setupEffect(); }
    bool setupEffect() override;
    // Renders the layer with the options, unless Cancel has come.
    void executeEffect() override;
    void onPreviewChanged(const DataBinding::IDataSource* source) override;
    // Stores the options with the layer, then renders it with the preview on.
    void onOK() override;
    // The sliders and the switch back to their defaults without a render,
    // then the document back to the checkpoint.
    void onCancel() override;
    void onLibraryItemChanged(unsigned int libraryCode) override;

    void onSoftnessSliderChanged(const DataBinding::IDataSource* source);
    void onAmountSliderChanged(const DataBinding::IDataSource* source);
    void onVarianceSliderChanged(const DataBinding::IDataSource* source);
    void onInvertedChanged(const DataBinding::IDataSource* source);
    void onUsingSelectedChanged(const DataBinding::IEventSender* sender, const DataBinding::IEventArguments* arguments);

private:
    void disconnect();

    DataBinding::ResettableDataSource<float> softnessSource;
    DataBinding::ResettableDataSource<float> amountSource;
    DataBinding::ResettableDataSource<float> varianceSource;
    DataBinding::ResettableDataSource<bool> invertedSource;
    DataBinding::DataSource<bool> previewSource;
    DataBinding::ListDataSource<GlassDistortionUsing> usingList;
    DataBinding::ReflectBinding<GlassDistortionOptionsDialog> softnessListener;
    DataBinding::ReflectBinding<GlassDistortionOptionsDialog> amountListener;
    DataBinding::ReflectBinding<GlassDistortionOptionsDialog> varianceListener;
    DataBinding::ReflectBinding<GlassDistortionOptionsDialog> invertedListener;
    DataBinding::ReflectBinding<GlassDistortionOptionsDialog> previewListener;
    DataBinding::EventHandler<GlassDistortionOptionsDialog> usingHandler;
    bool connected = false;
    bool renderEnabled = true;
};

// Opens the options dialog of a plug-in layer with a copy of its options;
// when it cannot open, its Cancel runs (back to the checkpoint).
void showGlassDistortionOptionsDialog(const GlassDistortionOptionsArgs& options,
                                      const std::wstring& layout = kGlassDistortionOptionsLayout);

// The current layer's options dialog, when the current layer is a Glass
// Distortion plug-in layer; nothing otherwise. The layout is the entry's.
void showGlassDistortionOptionsForCurrentLayer(const std::wstring& layout);

} // namespace Zantiq::Orvella::Effects
