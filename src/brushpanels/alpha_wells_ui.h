// The alpha wells panel: the current variant's use alpha wells and use alpha
// dryout switches as named data sources, whether the variant's dab type and
// method allow them, and the well settings presets.
#pragma once

#include "brushdef/brushdef_forward.h"
#include "brushpanels/well_presets.h"
#include "databinding/data_source.h"
#include "databinding/events.h"
#include "databinding/list_data_source.h"
#include "databinding/reflect_binding.h"

#include <string>

namespace Zantiq::Orvella::BrushPanels {

// Whether a brush can use alpha wells: a plug-in method or stroke type, a
// dab type that always can, or a plain dab type with a method that can.
bool can_use_alpha_wells(const BrushDef::BrushDefinition& brush);
// Alpha dryout also needs alpha wells on and the two-dimensional well off.
bool can_use_alpha_dryout(const BrushDef::BrushDefinition& brush);

// The presets of one kind behind a list source: one item per preset (key
// its index, text its name); choosing an item applies that preset.
template <class PresetList> class BrushSettingsPresetController {
public:
    explicit BrushSettingsPresetController(const std::string& name);
    ~BrushSettingsPresetController();
    BrushSettingsPresetController(const BrushSettingsPresetController&) = delete;
    BrushSettingsPresetController& operator=(const BrushSettingsPresetController&) = delete;

    void onPresetChanged(const DataBinding::IEventSender* sender, const DataBinding::IEventArguments* arguments);
    PresetList& presets() { return mPresets; }
    DataBinding::ListDataSource<unsigned long>& list() { return mList; }

private:
    DataBinding::ListDataSource<unsigned long> mList;
    DataBinding::EventHandler<BrushSettingsPresetController> mHandler;
    PresetList mPresets;
};

class AlphaWellsUI {
public:
    static AlphaWellsUI& instance();
    AlphaWellsUI(const AlphaWellsUI&) = delete;
    AlphaWellsUI& operator=(const AlphaWellsUI&) = delete;
    ~AlphaWellsUI();

    // Shows the current variant's two switches; nothing is recorded.
    void Update();
    // Recomputes whether the current variant can use alpha wells and dryout.
    void EnableDisableUI();
    // The switches as a preset or a script line sets them: the change
    // handler runs when the value changes.
    void Set_use_alpha_wells(bool on) { m_useAlphaWells.setValue(on, nullptr); }
    void Set_use_alpha_dryout(bool on) { m_useAlphaDryout.setValue(on, nullptr); }
    // Writes both switches into the variant, records what changed and sets
    // the brushes up again.
    void OnAlphaWellsParametersChanged(const DataBinding::IDataSource* changed);

    DataBinding::DataSource<bool>& canUseAlphaWells() { return m_canUseAlphaWells; }
    DataBinding::DataSource<bool>& canUseAlphaDryout() { return m_canUseAlphaDryout; }
    DataBinding::DataSource<bool>& useAlphaWells() { return m_useAlphaWells; }
    DataBinding::DataSource<bool>& useAlphaDryout() { return m_useAlphaDryout; }
    BrushSettingsPresetController<BrushPanels::BrushSettingsPreset::WellSettingsPresetList>& presets() { return m_presets; }

private:
    AlphaWellsUI();

    BrushSettingsPresetController<BrushPanels::BrushSettingsPreset::WellSettingsPresetList> m_presets{"well-settings-preset"};
    bool m_updating = false;
    DataBinding::DataSource<bool> m_canUseAlphaWells{"can_use_alpha_wells", false, false};
    DataBinding::DataSource<bool> m_canUseAlphaDryout{"can_use_alpha_dryout", false, false};
    DataBinding::DataSource<bool> m_useAlphaWells{"use_alpha_wells", false, false};
    DataBinding::DataSource<bool> m_useAlphaDryout{"use_alpha_dryout", false, false};
    DataBinding::ReflectBinding<AlphaWellsUI> m_wellsListener;
    DataBinding::ReflectBinding<AlphaWellsUI> m_dryoutListener;
};

} // namespace Zantiq::Orvella::BrushPanels
