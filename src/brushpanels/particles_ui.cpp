// The particles panel's sources, how they follow the current variant and how
// a change reaches it, is recorded and sets the brushes up again.
#include "brushpanels/particles_ui.h"

#include "brushpanels/chained_panels.h"

#include "brush/engine/engine_context.h"
#include "brushdef/brush_definition.h"
#include "brushparams/brush_interface_reset.h"
#include "brushparams/brush_parameters.h"
#include "brushparams/brush_rebuild.h"
#include "commands/command_table.h"
#include "platform/core/main_thread.h"

#include "brush/engine/chosen_brush.h"
#include <cmath>

namespace Zantiq::Orvella::BrushPanels {

namespace {

using DataBinding::DataSource;
using DataBinding::IDataSource;

// An on/off setting pairs its source name with the byte of the variant that holds it. Reading
// tests the byte against zero and writing stores 1 or 0, so another non-zero byte becomes 1 once
// the setting is written.
struct BoolRow {
    const char* name;
    uint8_t BrushDef::BrushDefinition::*field;
};
// The initial value is what the source is built with; Update replaces it with the variant's own
// value.
struct FloatRow {
    const char* name;
    float initial;
    float BrushDef::BrushDefinition::*field;
};
// The animator byte holds the chosen list position plus one, so position 0 is stored as 1 and a
// stored 0 stands for no position in the list.
struct ExpressionRow {
    const char* list;
    int8_t BrushDef::BrushDefinition::*animator;
    const char* invert;
    uint8_t BrushDef::BrushDefinition::*invertField;
};

// Row order is part of the interface: row i answers to parameter 241 + i, and the setters in the
// header use the same fixed indexes.
constexpr BoolRow kBools[ParticlesUI::kBoolCount] = {
    {"particle_use_glow", &BrushDef::BrushDefinition::particle_use_glow},
    {"particle_flow_randomize_chaos", &BrushDef::BrushDefinition::particle_flow_randomize_chaos},
};

// Row i answers to parameter 243 + i, so particle_flowmap in row 11 is parameter 254, and the
// header's setters name these rows by number. Moving a row means changing both. The array size
// comes from kFloatCount, so a row left out still compiles and leaves a null name and a null
// member pointer at the end.
constexpr FloatRow kFloats[ParticlesUI::kFloatCount] = {
    {"particle_count", 0.1f, &BrushDef::BrushDefinition::particle_count},
    {"particle_weight", 1.0f, &BrushDef::BrushDefinition::particle_weight},
    {"particle_weight_jitter", 0.0f, &BrushDef::BrushDefinition::particle_weight_jitter},
    {"particle_damping", 0.1f, &BrushDef::BrushDefinition::particle_damping},
    {"particle_damping_jitter", 0.0f, &BrushDef::BrushDefinition::particle_damping_jitter},
    {"particle_global_noise", 0.1f, &BrushDef::BrushDefinition::particle_global_noise},
    {"particle_local_noise", 0.1f, &BrushDef::BrushDefinition::particle_local_noise},
    {"particle_global_noise_scale", 0.5f, &BrushDef::BrushDefinition::particle_global_noise_scale},
    {"particle_local_noise_scale", 0.5f, &BrushDef::BrushDefinition::particle_local_noise_scale},
    {"particle_wind_strength", 0.0f, &BrushDef::BrushDefinition::particle_wind_strength},
    {"particle_wind_direction", 0.0f, &BrushDef::BrushDefinition::particle_wind_direction},
    {"particle_flowmap", 0.0f, &BrushDef::BrushDefinition::particle_flowmap},
    {"particle_orbit_velocity", 0.5f, &BrushDef::BrushDefinition::particle_orbit_velocity},
    {"particle_orbit_acceleration", 0.5f, &BrushDef::BrushDefinition::particle_orbit_acceleration},
    {"particle_orbit_gravity", 0.5f, &BrushDef::BrushDefinition::particle_orbit_gravity},
    {"particle_emission_jitter", 1.0f, &BrushDef::BrushDefinition::particle_emission_jitter},
    {"particle_emission_lum_sketch", 0.0f, &BrushDef::BrushDefinition::particle_emission_lum_sketch},
    {"particle_emission_grad_sketch", 0.0f, &BrushDef::BrushDefinition::particle_emission_grad_sketch},
    {"particle_spring_stiffness", 0.5f, &BrushDef::BrushDefinition::particle_spring_stiffness},
    {"particle_spring_stiffness_jitter", 0.0f, &BrushDef::BrushDefinition::particle_spring_stiffness_jitter},
    {"particle_spring_length_jitter", 0.0f, &BrushDef::BrushDefinition::particle_spring_length_jitter},
    {"particle_spring_min_length", 0.25f, &BrushDef::BrushDefinition::particle_spring_min_length},
    {"particle_spring_path_opacity", 1.0f, &BrushDef::BrushDefinition::particle_spring_path_opacity},
    {"particle_spring_link_opacity", 1.0f, &BrushDef::BrushDefinition::particle_spring_link_opacity},
};

constexpr const char* kGeometryName = "particle_spring_geometry";

// The row number is the expression number that AnimatorChange and AnimatorValue take, so this
// order has to match the numbering given in the header.
constexpr ExpressionRow kExpressions[ParticlesUI::kExpressionCount] = {
    {"particle_wind_strength_expression", &BrushDef::BrushDefinition::particle_wind_strength_animator,
     "particle_wind_strength_invert", &BrushDef::BrushDefinition::particle_wind_strength_invert},
    {"particle_wind_direction_expression", &BrushDef::BrushDefinition::particle_wind_direction_animator,
     "particle_wind_direction_invert", &BrushDef::BrushDefinition::particle_wind_direction_invert},
    {"particle_global_noise_expression", &BrushDef::BrushDefinition::particle_global_noise_animator,
     "particle_global_noise_invert", &BrushDef::BrushDefinition::particle_global_noise_invert},
    {"particle_local_noise_expression", &BrushDef::BrushDefinition::particle_local_noise_animator,
     "particle_local_noise_invert", &BrushDef::BrushDefinition::particle_local_noise_invert},
    {"particle_spring_stiffness_expression", &BrushDef::BrushDefinition::particle_spring_stiffness_animator,
     "particle_spring_stiffness_invert", &BrushDef::BrushDefinition::particle_spring_stiffness_invert},
    {"particle_orbit_gravity_expression", &BrushDef::BrushDefinition::particle_orbit_gravity_animator,
     "particle_orbit_gravity_invert", &BrushDef::BrushDefinition::particle_orbit_gravity_invert},
    {"particle_emission_jitter_expression", &BrushDef::BrushDefinition::particle_emission_jitter_animator,
     "particle_emission_jitter_invert", &BrushDef::BrushDefinition::particle_emission_jitter_invert},
};

// The brush-kind flags, each with the dab types it is true for.
struct FlagRow {
    const char* name;
    std::initializer_list<int32_t> dabTypes;
};
// The groups overlap, so one dab type can raise several flags: 37 is in the particle, flow, thin
// lines or watercolor flow, glow and weight rows. The rows hold initializer lists, which do not
// own their numbers; these live as long as the table because they are written directly in its
// initializer.
const FlagRow kFlags[ParticlesUI::kFlagCount] = {
    {"is_particle_brush", {36, 37, 38, 40, 41, 42, 44, 45, 46, 48, 49, 50}},
    {"is_orbit_particle_brush", {36, 40, 44, 48}},
    {"is_flow_particle_brush", {37, 41, 45, 49}},
    {"is_thin_lines_or_watercolor_flow_particle_brush", {37, 45}},
    {"is_spring_particle_brush", {38, 42, 46, 50}},
    {"is_thin_lines_or_watercolor_spring_particle_brush", {38, 46}},
    {"particle_can_use_glow", {36, 37, 38}},
    {"particle_can_use_weight", {36, 37, 38, 44, 45, 46}},
};

// Stores a value in a source, and tells its listeners, only when it differs
// (a NaN on either side counts as a difference).
template <class T> void ShowValue(DataSource<T>& source, T value) {
    const T shown = source.getValue();
    bool same = shown == value;
    // As a result a NaN in the variant is stored in its source again on each refresh, even when
    // the source already holds one.
    if constexpr (std::is_floating_point_v<T>) same = same && !std::isnan(shown) && !std::isnan(value);
    if (!same) source.setValue(value, nullptr);
}

// The result refers to the live variant, not to a snapshot. Code that needs the values from before
// a change has to copy them first.
const BrushDef::BrushDefinition& CurrentVariant() { return Brush::ChosenBrush::get().definition(); }

} // namespace

// The panel is built on the first call. Its bindings are given the object's address, so there is
// one instance and copying is deleted.
ParticlesUI& ParticlesUI::instance() {
    static ParticlesUI panel;
    return panel;
}

ParticlesUI::ParticlesUI()
    : m_flowmapHandler("particle_flowmap_panel_handler", this, &ParticlesUI::OnParticleFlowmapPanelHandler) {
    // Sources are created before the bindings below, which take their raw pointers.
    for (int i = 0; i < kBoolCount; ++i)
        m_bools[size_t(i)] = std::make_unique<DataSource<bool>>(kBools[i].name, false, false);
    for (int i = 0; i < kFloatCount; ++i)
        m_floats[size_t(i)] = std::make_unique<DataSource<float>>(kFloats[i].name, kFloats[i].initial, false);
    m_geometry = std::make_unique<DataSource<short>>(kGeometryName, short(2), false);
    // The bindings are declared after their sources in the class, so they are destroyed first and
    // do not outlive what they point to. Keep that order when adding members.
    for (int i = 0; i < kBoolCount; ++i)
        m_valueBindings[size_t(i)].bind(m_bools[size_t(i)].get(), this, &ParticlesUI::OnParticleParametersChanged,
                                        false);
    for (int i = 0; i < kFloatCount; ++i)
        m_valueBindings[size_t(kBoolCount + i)].bind(m_floats[size_t(i)].get(), this,
                                                     &ParticlesUI::OnParticleParametersChanged, false);
    // The 27 value bindings are laid out like the script parameters: slots 0 and 1 are the flags,
    // 2 to 25 the floats and 26 the geometry.
    m_valueBindings[kValueCount - 1].bind(m_geometry.get(), this, &ParticlesUI::OnParticleParametersChanged, false);
    // The lists get a handler of their own because a choice is a list position that must be turned
    // into an animator code, while the invert switches below share the handler of the plain
    // values.
    for (int i = 0; i < kExpressionCount; ++i) {
        m_expressions[size_t(i)] =
            std::make_unique<DataBinding::ListDataSource<int>>(kExpressions[i].list, "brush-expression", 0, false);
        m_expressionBindings[size_t(i)].bind(m_expressions[size_t(i)].get(), this, &ParticlesUI::OnExpressionChosen,
                                             false);
    }
    for (int i = 0; i < kExpressionCount; ++i) {
        m_inverts[size_t(i)] = std::make_unique<DataSource<bool>>(kExpressions[i].invert, false, false);
        m_invertBindings[size_t(i)].bind(m_inverts[size_t(i)].get(), this, &ParticlesUI::OnParticleParametersChanged,
                                         false);
    }
    // The flags have no binding: they are derived from the dab type by EnableDisableUI, and a
    // change to one is not written to the variant.
    for (int i = 0; i < kFlagCount; ++i)
        m_flags[size_t(i)] = std::make_unique<DataSource<bool>>(kFlags[i].name, false, false);
}

void ParticlesUI::Update() {
    ORVELLA_ASSERT_MAIN_THREAD();
    const BrushDef::BrushDefinition& b = CurrentVariant();
    // While this is set, both change handlers return at once. Without it, filling a source from
    // the variant would count as an edit, to be written back, recorded and followed by a new brush
    // set-up.
    m_updating = true;
    // The member pointer is applied after the row lookup, so this reads the field of b that row i
    // names.
    for (int i = 0; i < kBoolCount; ++i) ShowValue(*m_bools[size_t(i)], b.*kBools[i].field != 0);
    for (int i = 0; i < kFloatCount; ++i) ShowValue(*m_floats[size_t(i)], b.*kFloats[i].field);
    ShowValue(*m_geometry, short(b.particle_spring_geometry));
    // The key is the animator code minus one: code 3 selects key 2, and code 0 gives key -1.
    for (int i = 0; i < kExpressionCount; ++i) m_expressions[size_t(i)]->setSelectedKey(int(b.*kExpressions[i].animator) - 1);
    for (int i = 0; i < kExpressionCount; ++i) ShowValue(*m_inverts[size_t(i)], b.*kExpressions[i].invertField != 0);
    m_updating = false;
}

// Runs without the m_updating guard, since the flags have no handler that could write back. A dab
// type found in no row turns all the flags off.
void ParticlesUI::EnableDisableUI() {
    const int32_t dabType = CurrentVariant().dab_type;
    for (int i = 0; i < kFlagCount; ++i) {
        bool on = false;
        // For dab type 44 this leaves the particle, orbit and weight flags on and the glow flag
        // off.
        for (int32_t t : kFlags[i].dabTypes) on = on || t == dabType;
        ShowValue(*m_flags[size_t(i)], on);
    }
}

void ParticlesUI::OnParticleParametersChanged(const IDataSource* changed) {
    if (m_updating) return;
    ORVELLA_ASSERT_MAIN_THREAD();
    // This has to be a copy: through a reference the old values would be gone once
    // change_definition has run, and there would be nothing to compare when the change is
    // recorded.
    const BrushDef::BrushDefinition before = CurrentVariant();
    // Only the changed setting is written: a panel value that fell behind the
    // variant (a field written elsewhere since the last refresh) must not
    // overwrite the variant. An unknown source writes them all.
    auto store = [&](const IDataSource* source) { return changed == nullptr || changed == source; };
    // The source is looked up by address among the values and invert switches. Expression lists
    // are not among them, as they report to OnExpressionChosen.
    bool known = false;
    for (int i = 0; i < kBoolCount; ++i) known = known || changed == m_bools[size_t(i)].get();
    for (int i = 0; i < kFloatCount; ++i) known = known || changed == m_floats[size_t(i)].get();
    for (int i = 0; i < kExpressionCount; ++i) known = known || changed == m_inverts[size_t(i)].get();
    known = known || changed == m_geometry.get();
    // The store lambda holds changed by reference, so clearing it here makes store accept each
    // source below.
    if (!known) changed = nullptr;
    // Animator codes are not written here, even when all the settings are stored; they reach the
    // variant through AnimatorChange.
    change_definition([this, &store](BrushDef::BrushDefinition& b) {
        for (int i = 0; i < kBoolCount; ++i)
            if (store(m_bools[size_t(i)].get())) b.*kBools[i].field = m_bools[size_t(i)]->getValue() ? 1 : 0;
        for (int i = 0; i < kFloatCount; ++i)
            if (store(m_floats[size_t(i)].get())) b.*kFloats[i].field = m_floats[size_t(i)]->getValue();
        if (store(m_geometry.get())) b.particle_spring_geometry = m_geometry->getValue();
        for (int i = 0; i < kExpressionCount; ++i)
            if (store(m_inverts[size_t(i)].get()))
                b.*kExpressions[i].invertField = m_inverts[size_t(i)]->getValue() ? 1 : 0;
    });
    // Runs after the change, because it compares the live variant with the copy taken before it.
    CurrentVariant().encode_modified_fields(before, nullptr);
    set_up_new_brushes();
    Registered<IBrushControls>::get().update_variant_preview();
}

// Opens the flowmaps panel by command name; the sender and arguments play no part, and the
// command's result is dropped on purpose.
void ParticlesUI::OnParticleFlowmapPanelHandler(const DataBinding::IEventSender*,
                                                const DataBinding::IEventArguments*) {
    (void)execute_command("Panel|Flowmaps", CMDParams(0, 0, "Panel|Flowmaps", std::string(), std::string(),
                                                     Zantiq::Orvella::Commands::CommandHost().BrushToHand()));
}

// Finds which list changed by its address; the row it is found in is the expression number.
void ParticlesUI::OnExpressionChosen(const IDataSource* list) {
    if (m_updating) return;
    for (int i = 0; i < kExpressionCount; ++i) {
        if (list != m_expressions[size_t(i)].get()) continue;
        const unsigned long index = m_expressions[size_t(i)]->getSelectedIndex();
        // The variant keeps position + 1 in a signed byte, so 126, stored as 127, is the last
        // position that fits. The test comes before the cast to 16 bits, where an index such as
        // 65536 would turn into 0.
        if (index == DataBinding::NoSelection || index > 126) return;
        AnimatorChange(i, int16_t(index));
    }
}

// The range is checked again here because this method is public and can be called without passing
// through a list.
void ParticlesUI::AnimatorChange(int expression, int16_t position) {
    if (expression < 0 || expression >= kExpressionCount || position < 0 || position > 126) return;
    // Choosing the expression already in use stops here, so nothing is changed and no preview is
    // redrawn. Position 4, for example, is compared with a stored 5.
    if (CurrentVariant().*kExpressions[expression].animator == position + 1) return;
    change_definition_field(kExpressions[expression].animator, int8_t(position + 1));
    Registered<IBrushControls>::get().update_variant_preview();
}

// Reads the variant, not the list, so it is right even before the panel has been refreshed. The
// result -1 means either a stored code of 0 or an expression number out of range.
int16_t ParticlesUI::AnimatorValue(int expression) const {
    if (expression < 0 || expression >= kExpressionCount) return -1;
    return int16_t(CurrentVariant().*kExpressions[expression].animator - 1);
}

// Writes only the source; its binding then calls OnParticleParametersChanged, which carries the
// value into the variant. Parameter 250 gives row 9, past the two flags, so float row 7,
// particle_global_noise_scale. A geometry value loses its fraction: 2.9 becomes 2.
bool ParticlesUI::SetByParameter(int16_t parameter, float value) {
    const int row = parameter - kFirstParameter;
    // Parameter 267 is row 26, the last one; 268 gives 27 and is refused, which lets the caller
    // offer it to other panels.
    if (row < 0 || row >= kValueCount) return false;
    if (row < kBoolCount) m_bools[size_t(row)]->setValue(value != 0.0f, nullptr);
    else if (row < kBoolCount + kFloatCount) m_floats[size_t(row - kBoolCount)]->setValue(value, nullptr);
    else m_geometry->setValue(short(value), nullptr);
    return true;
}

namespace {

// The panel's side of the brush panels; what is not the particles' goes on
// to the panels registered before.
class ParticlesPanels : public ChainedBrushPanels {
public:
    // The particle values and flags are refreshed first, then the call goes on, so the panels
    // further along the chain are updated as well.
    void update_panels() override {
        ParticlesUI& panel = ParticlesUI::instance();
        panel.Update();
        panel.EnableDisableUI();
        ChainedBrushPanels::update_panels();
    }
    // A number this panel takes stops here; others go down the chain, whose answer is returned.
    bool set_particle_setting(int16_t parameter, float value) override {
        if (ParticlesUI::instance().SetByParameter(parameter, value)) return true;
        return ChainedBrushPanels::set_particle_setting(parameter, value);
    }
};

// A single link object serves attaching and detaching, so linked() and unlink() refer to the same
// place in the chain.
ParticlesPanels& particles_panels() {
    static ParticlesPanels panels;
    return panels;
}

} // namespace

void AttachParticlesPanel() {
    // A second call changes nothing, which keeps the link from entering the chain twice.
    if (particles_panels().linked()) return;
    // Initialize has an empty body; what counts is that instance() builds the panel, so its
    // sources exist before the chain can reach them.
    ParticlesUI::instance().Initialize();
    particles_panels().link();
}

// Only the link is removed. The panel and its sources stay alive and keep their values.
void DetachParticlesPanel() { particles_panels().unlink(); }

} // namespace Zantiq::Orvella::BrushPanels
