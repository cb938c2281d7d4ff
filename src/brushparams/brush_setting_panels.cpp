// The jitter and dynamic speckle panels' data sources and how they reach the
// brush, and the particle settings' script lines.
#include "brushparams/brush_setting_panels.h"

#include "brushparams/brush_interface_reset.h"
#include "brushparams/brush_parameters.h"

#include "brush/engine/chosen_brush.h"
#include "brushdef/brush_definition.h"
#include "brushdef/brush_settings_table.h"
#include "brushdef/value_text.h"
#include "brush/engine/brush_registry.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/engine_state.h"
#include "platform/core/registered.h"
#include "script/builtin_vocabulary.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace Brush = Zantiq::Orvella::Brush;
namespace BrushDef = Zantiq::Orvella::BrushDef;

namespace {

// The panel's rows: the settings of the script parameters 218 to 240, in
// parameter order; the panel names its controls by each row's panel name.
constexpr int16_t kFirstJitterParameter = 218;
// Row i is the setting of parameter 218 + i, so row 0 is 218 and row 8 is 226. The pointers are
// looked up once, on the first call. Neither the index nor the pointer is checked: i must lie in 0
// to kCount - 1, and the settings table must hold each of these parameters.
const BrushDef::BrushSetting& jitter_row(int i) {
    static const std::array<const BrushDef::BrushSetting*, JitterUI::kCount> rows = [] {
        std::array<const BrushDef::BrushSetting*, JitterUI::kCount> r{};
        for (int k = 0; k < JitterUI::kCount; ++k)
            r[size_t(k)] = BrushDef::brush_setting_of_parameter(int16_t(kFirstJitterParameter + k));
        return r;
    }();
    return *rows[size_t(i)];
}

// The jitter amounts and the minimum fractions switch expression jitter on; the scales do not.
bool CountsForJitter(int row) { return row < 8 || row >= 17; }

// Types 36 to 50 without 39, 43 and 47, which leaves four runs of three: 36-38, 40-42, 44-46 and
// 48-50.
bool IsParticleDab(int32_t t) { return (t >= 36 && t <= 50 && t != 39 && t != 43 && t != 47); }

// The speckle count goes into the particle count or, for deformable media,
// into the feature size.
void WriteSpeckleCount(BrushDef::BrushDefinition& b, float count) {
    // The particle test comes first, so a particle dab gets a particle count even if it also uses
    // deformable media. DynamicStampUI::Update reads in the same order; the two must agree, or the
    // panel would show a different field from the one it writes.
    if (IsParticleDab(b.dab_type)) {
        b.particle_count = count;
    } else if (b.use_deformable_media()) {
        b.feature_size = GetFeatureSizeFromSpeckleCount(count);
        // The 16.16 mirror has to follow the field, or the controls would go on showing the old
        // size. A feature size of 50.5 becomes 3309568.
        brush_parameter_values().global_feature_size = int32_t(double(b.feature_size) * 65536.0 + 0.5);
    }
}

// The particle brushes' settings (their group of the brush document). A
// replayed line goes to the particles panel where one is registered;
// headless it stores its value into the current variant and sets the media
// tools up again. A value
// outside the parameter's range (or not a number) is refused: the variant
// keeps what it had.
constexpr int8_t kParticleGroup = 10;

// The result says whether the number belongs to the particle group, not whether a value was
// stored. False lets the caller pass the line on; a refused value still gives true, so no later
// receiver picks it up.
template <class Store> bool SetParticleSetting(short number, float value, Store store) {
    const BrushDef::BrushSetting* row = BrushDef::brush_setting_of_parameter(number);
    if (row == nullptr || row->group != kParticleGroup) return false;
    // Written as a negated range test so that NaN, which fails both comparisons, is refused too.
    if (!(value >= row->parameter.minimum && value <= row->parameter.maximum)) return true;
    // The particles panel, where there is one, stores and records the change.
    if (BrushPanelsSlot::get().set_particle_setting(number, value)) return true;
    change_definition([&store, row](BrushDef::BrushDefinition& b) { store(b, *row); });
    Brush::ChosenBrush::get().set_up_media_brushes();
    Registered<IBrushControls>::get().update_variant_preview();
    return true;
}

// Writes the field only when the row's kind is 'F'. A particle row of another kind keeps its
// value, yet the line still counts as handled.
bool SetParticleFloat(short number, float value) {
    return SetParticleSetting(number, value, [value](BrushDef::BrushDefinition& b, const BrushDef::BrushSetting& row) {
        if (brush_setting_parameter_kind(row) == 'F') brush_setting_float(b, row) = value;
    });
}

// The range check sees the value as a float, while the lambda stores the original integer. Rows of
// kind 'F' are left alone here, the reverse of SetParticleFloat.
bool SetParticleInteger(short number, int32_t value) {
    return SetParticleSetting(number, float(value), [value](BrushDef::BrushDefinition& b, const BrushDef::BrushSetting& row) {
        if (brush_setting_parameter_kind(row) != 'F') brush_setting_set_integer(b, row, value);
    });
}

// Replayed simple parameters of the panels and of the particle settings;
// others go on to the receiver before.
class PanelSettings : public Zantiq::Orvella::Script::ChainedBuiltinSettings {
public:
    // Each receiver answers true for a number it owns, which ends the search. The jitter panel is
    // asked first, then the speckle panel, then the particle settings; what none of them claims
    // goes down the chain, if there is one.
    void SetFloat(short number, float value) override {
        if (jitter_ui().SetByParameter(number, value) || dynamic_stamp_ui().SetFloat(number, value)) return;
        if (SetParticleFloat(number, value)) return;
        if (next) next->SetFloat(number, value);
    }
    // The jitter panel is not asked, because its sources hold floats only.
    void SetShort(short number, short value) override {
        if (dynamic_stamp_ui().SetShort(number, value) || SetParticleInteger(number, value)) return;
        if (next) next->SetShort(number, value);
    }
    // Particle settings have no boolean form of their own, so the flag goes in as the integer 1 or
    // 0.
    void SetBool(short number, bool value) override {
        if (dynamic_stamp_ui().SetBool(number, value) || SetParticleInteger(number, value ? 1 : 0)) return;
        if (next) next->SetBool(number, value);
    }
};
// Attaching and detaching must work on the same object, since detaching compares its address with
// the registered receiver.
PanelSettings& panel_settings() {
    static PanelSettings settings;
    return settings;
}

} // namespace

// ---- jitter

JitterUI::JitterUI() {
    for (int i = 0; i < kCount; ++i) {
        m_sources[size_t(i)] = std::make_unique<Zantiq::Orvella::DataBinding::DataSource<float>>(jitter_row(i).panel,
                                                                                                0.0f, false);
        // All sources share one handler, which is not told by index which of them changed and so
        // reads them all back.
        m_bindings[size_t(i)].bind(m_sources[size_t(i)].get(), this, &JitterUI::OnJitterDataChanged, false);
    }
}

// Starts from false and needs one counted row above zero. Rows 8 to 16, parameters 226 to 234, are
// passed over, so a scale set to 0.5 with all amounts at zero leaves jitter off.
void JitterUI::UpdateUseJitter() {
    m_bUseJitter = false;
    for (int i = 0; i < kCount; ++i)
        if (CountsForJitter(i) && m_sources[size_t(i)]->getValue() > 0.0f) m_bUseJitter = true;
}

void JitterUI::Update() {
    // While this is set the change handler returns at once. Without it, the first source loaded
    // could make the handler copy the sources not yet loaded, still holding the previous brush's
    // values, over the current brush.
    m_bUpdatingFromBrush = true;
    for (int i = 0; i < kCount; ++i)
        m_sources[size_t(i)]->setValue(
            brush_setting_float(Brush::ChosenBrush::get().definition(), jitter_row(i)),
            nullptr);
    // Needed here because the handler, which otherwise refreshes the flag, is held off during
    // loading.
    UpdateUseJitter();
    m_bUpdatingFromBrush = false;
}

// False means the number is outside the panel's run of parameters and another receiver may take
// it. A number inside the run gives true even when its value is refused.
bool JitterUI::SetByParameter(int16_t parameter, float value) {
    if (parameter < kFirstJitterParameter || parameter >= kFirstJitterParameter + kCount) return false;
    // A value outside the setting's range is not taken.
    const BrushDef::BrushSettingParameter& range = jitter_row(parameter - kFirstJitterParameter).parameter;
    if (!(value >= range.minimum && value <= range.maximum)) return true;
    // The brush is not touched here: the bound handler carries the new value into the definition
    // and records it.
    m_sources[size_t(parameter - kFirstJitterParameter)]->setValue(value, nullptr);
    return true;
}

void JitterUI::OnJitterDataChanged(const Zantiq::Orvella::DataBinding::IDataSource*) {
    if (m_bUpdatingFromBrush) return;
    const BrushDef::BrushDefinition& b = Brush::ChosenBrush::get().definition();
    // A full copy, because b refers to the live definition and will show the new values after the
    // change. The recorder needs both states to find which fields differ.
    const BrushDef::BrushDefinition before = b;
    change_definition([this](BrushDef::BrushDefinition& brush) {
        for (int i = 0; i < kCount; ++i) brush_setting_float(brush, jitter_row(i)) = m_sources[size_t(i)]->getValue();
    });
    UpdateUseJitter();
    Registered<IBrushControls>::get().update_variant_preview();
    b.encode_modified_fields(before, nullptr);
}

JitterUI& jitter_ui() {
    static JitterUI panel;
    return panel;
}

// ---- dynamic speckles

float GetSpeckleCountFromFeatureSize(float size) { return BrushDef::speckle_count_from_feature_size(size); }

// Runs from 100 at count 0 down to 1 at count 1, falling fastest for small counts: 0.25 has the
// root 0.5 and gives 50.5. The count must not be negative, since the root would then be NaN.
float GetFeatureSizeFromSpeckleCount(float count) {
    return float(100.0 - std::sqrt(double(count)) * 99.0);
}

DynamicStampUI::DynamicStampUI()
    : m_hardEdgeEvent("set_ds_speckle_hard_edge", this, &DynamicStampUI::setSpeckleHardEdge),
      m_softEdgeEvent("set_ds_speckle_soft_edge", this, &DynamicStampUI::setSpeckleSoftEdge) {
    // softEdge is left out on purpose of the bound sources: it is the opposite of hardEdge and has
    // no brush field of its own. The list must hold at least as many entries as m_bindings, whose
    // size drives the loop.
    Zantiq::Orvella::DataBinding::IDataSource* bound[] = {
        &count, &thickness, &minThickness, &thicknessClumpiness, &thicknessClumpinessScale, &opacityClumpiness,
        &opacityClumpinessScale, &thicknessJitter, &opacityJitter, &hardEdge, &thicknessInvert};
    for (size_t i = 0; i < m_bindings.size(); ++i)
        m_bindings[i].bind(bound[i], this, &DynamicStampUI::OnDynamicStampParametersChanged, false);
}

void DynamicStampUI::Update() {
    const BrushDef::BrushDefinition& b = Brush::ChosenBrush::get().definition();
    m_bUpdatingFromBrush = true;
    // A brush that is neither a particle dab nor deformable has no speckle count, and the source
    // then keeps the value it had.
    if (IsParticleDab(b.dab_type)) count.setValue(b.particle_count, nullptr);
    else if (b.use_deformable_media()) count.setValue(GetSpeckleCountFromFeatureSize(b.feature_size), nullptr);
    thickness.setValue(b.dynamic_stamp_speckle_thickness, nullptr);
    minThickness.setValue(b.dynamic_stamp_speckle_min_thickness, nullptr);
    thicknessClumpiness.setValue(b.dynamic_stamp_speckle_thickness_clumpiness, nullptr);
    thicknessClumpinessScale.setValue(b.dynamic_stamp_speckle_thickness_clumpiness_scale, nullptr);
    opacityClumpiness.setValue(b.dynamic_stamp_speckle_opacity_clumpiness, nullptr);
    opacityClumpinessScale.setValue(b.dynamic_stamp_speckle_opacity_clumpiness_scale, nullptr);
    thicknessJitter.setValue(b.dynamic_stamp_speckle_thickness_clumpiness_jitter != 0, nullptr);
    opacityJitter.setValue(b.dynamic_stamp_speckle_opacity_clumpiness_jitter != 0, nullptr);
    hardEdge.setValue(b.dynamic_stamp_speckle_hard_edge != 0, nullptr);
    // Both edge sources come from the one field, so exactly one of them is true after loading.
    softEdge.setValue(b.dynamic_stamp_speckle_hard_edge == 0, nullptr);
    thicknessInvert.setValue(b.dynamic_stamp_speckle_thickness_invert != 0, nullptr);
    // Must follow the loading of the two jitter switches, which it reads, and stay inside the
    // guarded stretch.
    EnableDisableUI();
    m_bUpdatingFromBrush = false;
}

// The two derived sources are true only when the brush is a dynamic stamp and the matching jitter
// switch is on, so other brushes show them off whatever their stored flags say.
void DynamicStampUI::EnableDisableUI() {
    const bool stamp = Brush::ChosenBrush::get().definition().is_dynamic_stamp_brush();
    isDynamicStampBrush.setValue(stamp, nullptr);
    jitterThicknessClumpiness.setValue(stamp && thicknessJitter.getValue(), nullptr);
    jitterOpacityClumpiness.setValue(stamp && opacityJitter.getValue(), nullptr);
}

void DynamicStampUI::OnDynamicStampParametersChanged(const Zantiq::Orvella::DataBinding::IDataSource*) {
    if (m_bUpdatingFromBrush) return;
    const BrushDef::BrushDefinition& b = Brush::ChosenBrush::get().definition();
    const BrushDef::BrushDefinition before = b;
    change_definition([this](BrushDef::BrushDefinition& brush) {
        // Picks the target field by dab type and leaves the definition alone for brushes without a
        // speckle count.
        WriteSpeckleCount(brush, count.getValue());
        brush.dynamic_stamp_speckle_thickness = thickness.getValue();
        brush.dynamic_stamp_speckle_min_thickness = minThickness.getValue();
        brush.dynamic_stamp_speckle_thickness_clumpiness = thicknessClumpiness.getValue();
        brush.dynamic_stamp_speckle_thickness_clumpiness_scale = thicknessClumpinessScale.getValue();
        brush.dynamic_stamp_speckle_opacity_clumpiness = opacityClumpiness.getValue();
        brush.dynamic_stamp_speckle_opacity_clumpiness_scale = opacityClumpinessScale.getValue();
        brush.dynamic_stamp_speckle_thickness_clumpiness_jitter = thicknessJitter.getValue() ? 1 : 0;
        brush.dynamic_stamp_speckle_opacity_clumpiness_jitter = opacityJitter.getValue() ? 1 : 0;
        brush.dynamic_stamp_speckle_hard_edge = hardEdge.getValue() ? 1 : 0;
        brush.dynamic_stamp_speckle_thickness_invert = thicknessInvert.getValue() ? 1 : 0;
    });
    b.encode_modified_fields(before, nullptr);
    // A computed brush's dab follows its speckles at the next stroke.
    if (b.dab_type >= 8) (void)standard_build_test(false, false);
    Registered<IBrushControls>::get().update_variant_preview();
}

// Positions count from 0 while the brush stores them from 1: position 3 is kept as 4. Choosing the
// position already stored returns early, so nothing is recorded or redrawn for it.
void DynamicStampUI::SetThicknessAnimator(int16_t position) {
    const BrushDef::BrushDefinition& b = Brush::ChosenBrush::get().definition();
    if (position == b.dynamic_stamp_speckle_thickness_animator - 1) return;
    const BrushDef::BrushDefinition before = b;
    change_definition([position](BrushDef::BrushDefinition& brush) {
        brush.dynamic_stamp_speckle_thickness_animator = int8_t(position + 1);
    });
    b.encode_modified_fields(before, nullptr);
    Registered<IBrushControls>::get().update_variant_preview();
}

bool DynamicStampUI::SetFloat(int16_t parameter, float value) {
    // The order is fixed by the parameter numbers: 270 is the count at index 0, and 276 the
    // opacity clumpiness scale at index 6. Moving an entry would send replayed values to the wrong
    // setting.
    Real* sources[] = {&count, &thickness, &minThickness, &thicknessClumpiness, &thicknessClumpinessScale,
                       &opacityClumpiness, &opacityClumpinessScale};
    if (parameter < 270 || parameter > 276) return false;
    if (!(value >= 0.0f && value <= 1.0f)) return true;
    sources[parameter - 270]->setValue(value, nullptr);
    // The count alone is also written straight to the chosen brush, as its field depends on the
    // dab type. On a deformable brush that is not a particle dab, 0.25 becomes a feature size of
    // 50.5.
    if (parameter == 270)
        Brush::ChosenBrush::get().choose([value](BrushDef::BrushDefinition& b) { WriteSpeckleCount(b, value); }, false);
    return true;
}

bool DynamicStampUI::SetBool(int16_t parameter, bool value) {
    switch (parameter) {
    case 277: thicknessJitter.setValue(value, nullptr); return true;
    case 278: opacityJitter.setValue(value, nullptr); return true;
    case 279:
        hardEdge.setValue(value, nullptr);
        // softEdge is set by hand to keep the pair opposite; hardEdge is the one the handler
        // writes to the brush.
        softEdge.setValue(!value, nullptr);
        return true;
    case 281: thicknessInvert.setValue(value, nullptr); return true;
    // 280 ends up here too, as it is a number rather than a flag and belongs to SetShort.
    default: return false;
    }
}

bool DynamicStampUI::SetShort(int16_t parameter, int16_t value) {
    if (parameter != 280) return false;
    // Positions 0 to 26 are stored as 1 to 27, well within the field's int8_t. Others are dropped,
    // but the parameter still counts as taken.
    if (value >= 0 && value <= 26) SetThicknessAnimator(value);
    return true;
}

void DynamicStampUI::setSpeckleHardEdge(const Zantiq::Orvella::DataBinding::IEventSender*,
                                        const Zantiq::Orvella::DataBinding::IEventArguments*) {
    // This assignment is what reaches the brush, through the bound handler; the one below only
    // keeps the pair opposite on the panel.
    hardEdge.setValue(true, nullptr);
    softEdge.setValue(false, nullptr);
}

void DynamicStampUI::setSpeckleSoftEdge(const Zantiq::Orvella::DataBinding::IEventSender*,
                                        const Zantiq::Orvella::DataBinding::IEventArguments*) {
    hardEdge.setValue(false, nullptr);
    softEdge.setValue(true, nullptr);
}

DynamicStampUI& dynamic_stamp_ui() {
    static DynamicStampUI panel;
    return panel;
}

void AttachBrushSettingPanels() {
    // Called for the construction alone: the first call creates the panel and binds its sources,
    // before any replayed line can arrive through the chain joined below.
    jitter_ui();
    dynamic_stamp_ui();
    join_chain(panel_settings(), &Zantiq::Orvella::Script::ChainedBuiltinSettings::next);
}

void DetachBrushSettingPanels() {
    PanelSettings& settings = panel_settings();
    // The earlier receiver is put back only while this object is still the registered one;
    // otherwise a receiver registered later would be thrown out.
    if (&Registered<Zantiq::Orvella::Script::IBuiltinSettings>::get() == &settings)
        Registered<Zantiq::Orvella::Script::IBuiltinSettings>::set(settings.next);
    // Cleared last, because the line above still needs it to restore the earlier receiver.
    settings.next = nullptr;
}
