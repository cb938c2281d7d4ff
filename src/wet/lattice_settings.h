// The lattice settings as named data sources for the user interface: they
// follow the current brush variant, write user changes back into it and
// rebuild the engine's tables; and the switch that pauses the flow.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "brushdef/brushdef_forward.h"
#include "databinding/data_source.h"
#include "databinding/reflect_binding.h"

namespace Zantiq::Orvella::Wet {

class LBM_WatercolorUI {
public:
    static LBM_WatercolorUI* instance();
    // "LBM-PauseDiffusion": the flow holds still while it is true.
    static DataBinding::DataSource<bool>& PauseDiffusion();

    void Initialize() {}
    static void Finalize() {}
    // Loads `brush`, the brush just made current, into the sources and
    // rebuilds the tables from it.
    void Update(const BrushDef::BrushDefinition& brush);
    // Whether `brush` paints lattice watercolour or wet oil ("LBM-IsWet",
    // "LBM-IsWetOil").
    void UpdateWetFlags(const BrushDef::BrushDefinition& brush);
    static void UpdateFlowmapSource(bool useFlowmap);
    void OnLBMDataChanged(const DataBinding::IDataSource* source);

    static void SetWetness(float v);
    static void SetViscosity(float v);
    static void SetPaperRoughness(float v);
    static void SetPaperPermeability(float v);
    static void SetEvaporation(float v);
    static void SetPaperAbsorbtion(float v);
    static void SetGranulation(float v);
    static void SetFixtureRate(float v);
    static void SetPigmentWeight(float v);
    static void SetPickupRate(float v);
    static void SetConcentration(float v);
    static void SetOilBlendRate(float v);
    static void SetUseFlowmapAsSource(bool v);

    // The float source of a key ("LBM-Wetness" ...), or null.
    DataBinding::DataSource<float>* Float(const std::string& key);

    DataBinding::DataSource<bool> m_IsWet{"LBM-IsWet", false, false};
    DataBinding::DataSource<bool> m_IsWetOil{"LBM-IsWetOil", false, false};
    DataBinding::DataSource<bool> m_UseFlowmapAsSource{"LBM_UseFlowmapAsSource", false, false};
    bool m_Updating = false;

    LBM_WatercolorUI();
    ~LBM_WatercolorUI();
    LBM_WatercolorUI(const LBM_WatercolorUI&) = delete;
    LBM_WatercolorUI& operator=(const LBM_WatercolorUI&) = delete;

private:
    std::vector<std::unique_ptr<DataBinding::DataSource<float>>> m_Floats;
    DataBinding::DataSource<std::wstring> m_FlowmapSource{"LBM-FlowmapSource", L"CurrentPaper", false};
    std::vector<std::unique_ptr<DataBinding::ReflectBinding<LBM_WatercolorUI>>> m_Bindings;
};

} // namespace Zantiq::Orvella::Wet
