// The alpha wells panel's sources, the rules for when a variant can use
// alpha wells and dryout, and the well presets' list.
#include "brushpanels/alpha_wells_ui.h"

#include "brush/engine/engine_context.h"
#include "brushdef/brush_definition.h"
#include "brushparams/brush_parameters.h"
#include "brushparams/brush_rebuild.h"
#include "platform/core/main_thread.h"

#include "brush/engine/chosen_brush.h"
#include <algorithm>
#include <initializer_list>

namespace Zantiq::Orvella::BrushPanels {

namespace {

const BrushDef::BrushDefinition& aw_CurrentVariant() { return Brush::ChosenBrush::get().definition(); }

constexpr int32_t aw_kTwoDimensionalWellBit = 0x40;

bool aw_OneOf(int32_t value, std::initializer_list<int32_t> set) {
    return std::find(set.begin(), set.end(), value) != set.end();
}

// Stores a value and tells the listeners only when it differs.
void aw_ShowValue(DataBinding::DataSource<bool>& source, bool value) {
    if (source.getValue() != value) source.setValue(value, nullptr);
}

} // namespace

bool can_use_alpha_wells(const BrushDef::BrushDefinition& b) {
    const int32_t dab = b.dab_type, method = b.pen_type, stroke = b.stroke_type;
    // Plug-in methods and stroke types decide for themselves.
    if (method >= 100 || stroke >= 10) return true;
    // Camel hair, flat, palette knife, bristle spray, rendered and the thin particles.
    if (aw_OneOf(dab, {8, 9, 10, 11, 18, 36, 37, 38})) return true;
    const bool plainDab = (dab >= 0 && dab <= 5) || aw_OneOf(dab, {48, 49, 50, 52});
    // The opacity, drop and alpha blend methods (not the grain threshold overwrite).
    return plainDab && aw_OneOf(method, {1, 2, 4, 5, 8, 11, 12, 13, 14, 17, 18, 31, 32, 33, 46});
}

bool can_use_alpha_dryout(const BrushDef::BrushDefinition& b) {
    return can_use_alpha_wells(b) && b.use_alpha_wells != 0 && (b.behavior_flags & aw_kTwoDimensionalWellBit) == 0;
}

template <class PresetList>
BrushSettingsPresetController<PresetList>::BrushSettingsPresetController(const std::string& name)
    : mList(name, 0ul, false), mHandler(name + "-handler", this, &BrushSettingsPresetController::onPresetChanged) {
    mPresets.init();
    for (unsigned long i = 0; i < mPresets.count(); ++i) mList.addBack(i, mPresets.getName(i), true);
    // The first preset shows as chosen but is not applied: the handler
    // subscribes afterwards.
    mList.setSelectedIndex(0);
    mList.PropertyChanged()->registerForEvent(&mHandler);
}

template <class PresetList> BrushSettingsPresetController<PresetList>::~BrushSettingsPresetController() {
    mList.PropertyChanged()->unregisterForEvent(&mHandler, false);
}

template <class PresetList>
void BrushSettingsPresetController<PresetList>::onPresetChanged(const DataBinding::IEventSender* sender,
                                                                const DataBinding::IEventArguments* arguments) {
    const auto* list = dynamic_cast<const DataBinding::ListDataSource<unsigned long>*>(sender);
    const auto* changed = dynamic_cast<const DataBinding::PropertyChangedEventArgs*>(arguments);
    if (!list || !changed || changed->propertyName() != DataBinding::ListProperty::kSelection) return;
    // A cleared selection or one past the presets applies nothing.
    mPresets.apply(list->getSelectedIndex());
}

template class BrushSettingsPresetController<BrushPanels::BrushSettingsPreset::WellSettingsPresetList>;
template class BrushSettingsPresetController<BrushPanels::BrushSettingsPreset::DynamicDabsSettingsPresetList>;

AlphaWellsUI& AlphaWellsUI::instance() {
    static AlphaWellsUI panel;
    return panel;
}

AlphaWellsUI::AlphaWellsUI() {
    m_wellsListener.bind(&m_useAlphaWells, this, &AlphaWellsUI::OnAlphaWellsParametersChanged, false);
    m_dryoutListener.bind(&m_useAlphaDryout, this, &AlphaWellsUI::OnAlphaWellsParametersChanged, false);
}

AlphaWellsUI::~AlphaWellsUI() = default;

void AlphaWellsUI::Update() {
    ORVELLA_ASSERT_MAIN_THREAD();
    const BrushDef::BrushDefinition& b = aw_CurrentVariant();
    m_updating = true;
    aw_ShowValue(m_useAlphaWells, b.use_alpha_wells != 0);
    aw_ShowValue(m_useAlphaDryout, b.use_alpha_dryout != 0);
    m_updating = false;
}

void AlphaWellsUI::EnableDisableUI() {
    ORVELLA_ASSERT_MAIN_THREAD();
    aw_ShowValue(m_canUseAlphaWells, can_use_alpha_wells(aw_CurrentVariant()));
    aw_ShowValue(m_canUseAlphaDryout, can_use_alpha_dryout(aw_CurrentVariant()));
}

void AlphaWellsUI::OnAlphaWellsParametersChanged(const DataBinding::IDataSource*) {
    if (m_updating) return;
    ORVELLA_ASSERT_MAIN_THREAD();
    const BrushDef::BrushDefinition before = aw_CurrentVariant();
    change_definition([this](BrushDef::BrushDefinition& b) {
        b.use_alpha_wells = m_useAlphaWells.getValue() ? 1 : 0;
        b.use_alpha_dryout = m_useAlphaDryout.getValue() ? 1 : 0;
    });
    aw_CurrentVariant().encode_modified_fields(before, nullptr);
    set_up_new_brushes();
    Registered<IBrushControls>::get().update_variant_preview();
}

} // namespace Zantiq::Orvella::BrushPanels
