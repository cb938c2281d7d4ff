// The lattice settings data sources and the pause switch.
#include "wet/lattice_settings.h"

#include <cmath>

#include "brush/engine/chosen_brush.h"
#include "brushdef/brush_definition.h"
#include "wet/lattice_engine.h"

namespace Zantiq::Orvella::Wet {

namespace {

// In member order; the brush fields are loaded by Update in this order too.
const struct {
    // Float compares this string exactly, so the setters below must spell it the same way.
    const char* key;
    float initial;
    // A pointer to member lets one loop copy values both ways: Update reads brush.*field and
    // OnLBMDataChanged writes b.*field.
    float BrushDef::BrushDefinition::*field;
} kFloatSettings[] = {
    {"LBM-Wetness", 0.5f, &BrushDef::BrushDefinition::lbm_wetness},
    {"LBM-Viscosity", 0.1f, &BrushDef::BrushDefinition::viscosity},
    {"LBM-PaperRoughness", 0.5f, &BrushDef::BrushDefinition::paper_roughness},
    {"LBM-PaperPermeability", 1.0f, &BrushDef::BrushDefinition::paper_permeability},
    {"LBM-Evaporation", 0.25f, &BrushDef::BrushDefinition::evaporation},
    {"LBM-PaperAbsorption", 0.25f, &BrushDef::BrushDefinition::paper_absorption},
    {"LBM-Granulation", 0.0f, &BrushDef::BrushDefinition::granulation},
    {"LBM-FixtureRate", 0.5f, &BrushDef::BrushDefinition::fixture_rate},
    {"LBM-PigmentWeight", 0.95f, &BrushDef::BrushDefinition::pigment_weight},
    {"LBM-PickupRate", 0.2f, &BrushDef::BrushDefinition::pickup_rate},
    {"LBM-Concentration", 1.0f, &BrushDef::BrushDefinition::concentration},
    {"LBM-AnimationStep", 3.0f, &BrushDef::BrushDefinition::animation_step},
    {"LBM-OilBlendRate", 0.75f, &BrushDef::BrushDefinition::blend_rate},
};

// Unordered comparison: NaN differs from everything.
bool Differs(float a, float b) { return !(a == b); }

// Writes the value straight into the source and then notifies, which leads through the binding to
// OnLBMDataChanged and so into the chosen brush. An equal value or an unknown key does nothing. A
// NaN counts as different each time, so it is stored and notified on every call.
void SetFloat(const char* key, float v) {
    if (DataBinding::DataSource<float>* s = LBM_WatercolorUI::instance()->Float(key)) {
        if (Differs(s->getValue(), v)) {
            s->getValueDirect() = v;
            s->notify(nullptr);
        }
    }
}

void RebuildTables(const BrushDef::BrushDefinition& b) {
    LBM_Watercolor* e = LBM_Watercolor::instance();
    e->BuildGrainLUT(b.paper_roughness);
    e->BuildFlowLUT();
    e->BuildViscosityLUT(b.viscosity);
    e->BuildPigmentWeightLUT(b.pigment_weight);
}

} // namespace

LBM_WatercolorUI* LBM_WatercolorUI::instance() {
    static LBM_WatercolorUI ui;
    return &ui;
}

// A static of its own, so reading the switch does not construct the settings object. It has no
// binding to OnLBMDataChanged, so toggling it neither writes the brush nor rebuilds tables.
DataBinding::DataSource<bool>& LBM_WatercolorUI::PauseDiffusion() {
    static DataBinding::DataSource<bool> pause{"LBM-PauseDiffusion", false, false};
    return pause;
}

// Fills m_Floats in table order; every later loop relies on m_Floats[i] belonging to
// kFloatSettings[i]. The sources live on the heap because the bindings are given their addresses,
// which must survive growth of the vector.
LBM_WatercolorUI::LBM_WatercolorUI() {
    for (const auto& s : kFloatSettings) {
        m_Floats.push_back(std::make_unique<DataBinding::DataSource<float>>(s.key, s.initial, false));
        auto binding = std::make_unique<DataBinding::ReflectBinding<LBM_WatercolorUI>>();
        binding->bind(m_Floats.back().get(), this, &LBM_WatercolorUI::OnLBMDataChanged, false);
        m_Bindings.push_back(std::move(binding));
    }
    // The text source shares the handler of the floats. m_UseFlowmapAsSource and the two wet flags
    // get no binding here, so setting them does not re-enter OnLBMDataChanged.
    auto binding = std::make_unique<DataBinding::ReflectBinding<LBM_WatercolorUI>>();
    binding->bind(&m_FlowmapSource, this, &LBM_WatercolorUI::OnLBMDataChanged, false);
    m_Bindings.push_back(std::move(binding));
}

LBM_WatercolorUI::~LBM_WatercolorUI() {
    // Bindings leave their sources before the sources go.
    m_Bindings.clear();
}

// The returned source stays owned by this object, so callers must not delete it.
DataBinding::DataSource<float>* LBM_WatercolorUI::Float(const std::string& key) {
    for (size_t i = 0; i < m_Floats.size(); ++i)
        if (key == kFloatSettings[i].key) return m_Floats[i].get();
    return nullptr;
}

// Notifies a flag's listeners only when that flag changes: going from one watercolour brush to
// another notifies nobody.
void LBM_WatercolorUI::UpdateWetFlags(const BrushDef::BrushDefinition& b) {
    const bool wet = is_lattice_watercolor_brush(b), oil = is_lattice_oil_brush(b);
    for (auto [source, value] : {std::pair{&m_IsWet, wet}, std::pair{&m_IsWetOil, oil}})
        if (source->getValue() != value) {
            source->getValueDirect() = value;
            source->notify(nullptr);
        }
}

// Writes the chosen brush first, then the two sources that mirror it, then has the engine update
// its grain data. This brush write happens during Update too, and stores the flag as 0 or 1, so a
// loaded value of 5 becomes 1 in the chosen brush.
void LBM_WatercolorUI::UpdateFlowmapSource(bool useFlowmap) {
    LBM_WatercolorUI* ui = instance();
    Brush::ChosenBrush::get().choose(
        [useFlowmap](BrushDef::BrushDefinition& b) { b.use_flowmap_as_source = useFlowmap ? 1 : 0; }, false);
    ui->m_UseFlowmapAsSource.setValue(useFlowmap, nullptr);
    ui->m_FlowmapSource.setValue(useFlowmap ? L"FlowMap" : L"CurrentPaper", nullptr);
    LBM_Watercolor::instance()->UpdateGrainData();
}

void LBM_WatercolorUI::Update(const BrushDef::BrushDefinition& brush) {
    // Makes OnLBMDataChanged return at once while the sources are loaded. Without it, the first
    // notification would copy every source, including those still holding the previous brush's
    // values, into the chosen brush.
    m_Updating = true;
    UpdateWetFlags(brush);
    UpdateFlowmapSource(brush.use_flowmap_as_source != 0);
    for (size_t i = 0; i < m_Floats.size(); ++i) {
        const float v = brush.*kFloatSettings[i].field;
        if (Differs(m_Floats[i]->getValue(), v)) {
            m_Floats[i]->getValueDirect() = v;
            m_Floats[i]->notify(nullptr);
        }
    }
    // Done once, after all sources are loaded, because the handler that normally rebuilds the
    // tables is held off here.
    RebuildTables(brush);
    m_Updating = false;
}

void LBM_WatercolorUI::OnLBMDataChanged(const DataBinding::IDataSource*) {
    if (m_Updating) return;
    // Any text other than "FlowMap" counts as the paper.
    const bool flow = m_FlowmapSource.getValue() == L"FlowMap";
    Brush::ChosenBrush::get().choose(
        [this, flow](BrushDef::BrushDefinition& b) {
            // Writes back all the float fields, whichever source changed. This is sound because
            // Update has made the sources mirror the brush, so the unchanged ones write their own
            // values again.
            for (size_t i = 0; i < m_Floats.size(); ++i) b.*kFloatSettings[i].field = m_Floats[i]->getValue();
            b.use_flowmap_as_source = flow ? 1 : 0;
        },
        false);
    m_UseFlowmapAsSource.setValue(flow, nullptr);
    // The panel's change went into the chosen brush through its door; the
    // tables follow the brush as changed.
    RebuildTables(Brush::ChosenBrush::get().definition());
}

void LBM_WatercolorUI::SetWetness(float v) { SetFloat("LBM-Wetness", v); }
void LBM_WatercolorUI::SetViscosity(float v) { SetFloat("LBM-Viscosity", v); }
void LBM_WatercolorUI::SetPaperRoughness(float v) { SetFloat("LBM-PaperRoughness", v); }
void LBM_WatercolorUI::SetPaperPermeability(float v) { SetFloat("LBM-PaperPermeability", v); }
void LBM_WatercolorUI::SetEvaporation(float v) { SetFloat("LBM-Evaporation", v); }
void LBM_WatercolorUI::SetPaperAbsorbtion(float v) { SetFloat("LBM-PaperAbsorption", v); }
void LBM_WatercolorUI::SetGranulation(float v) { SetFloat("LBM-Granulation", v); }
void LBM_WatercolorUI::SetFixtureRate(float v) { SetFloat("LBM-FixtureRate", v); }
void LBM_WatercolorUI::SetPigmentWeight(float v) { SetFloat("LBM-PigmentWeight", v); }
void LBM_WatercolorUI::SetPickupRate(float v) { SetFloat("LBM-PickupRate", v); }
void LBM_WatercolorUI::SetConcentration(float v) { SetFloat("LBM-Concentration", v); }
void LBM_WatercolorUI::SetOilBlendRate(float v) { SetFloat("LBM-OilBlendRate", v); }
// Unlike the float setters, this goes directly to the function that Update also uses, so the grain
// data is updated even when the value is the same.
void LBM_WatercolorUI::SetUseFlowmapAsSource(bool v) { UpdateFlowmapSource(v); }

} // namespace Zantiq::Orvella::Wet
