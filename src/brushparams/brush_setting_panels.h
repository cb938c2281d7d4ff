// The models behind two brush panels: the expression jitter panel (jitter
// amounts and scales, minimum fractions) and the dynamic speckle panel. Each
// setting of the current brush is a named data source the panel binds to; a
// change from the panel or a script goes into the brush and is recorded, a
// new brush fills the sources without writing anything back.
#pragma once

#include "brushdef/brushdef_forward.h"
#include "databinding/data_source.h"
#include "databinding/events.h"
#include "databinding/reflect_binding.h"

#include <array>
#include <cstdint>
#include <memory>

class JitterUI {
public:
    static constexpr int kCount = 23;
    JitterUI();
    JitterUI(const JitterUI&) = delete;
    JitterUI& operator=(const JitterUI&) = delete;

    // The sources from the current brush; nothing is written back or recorded.
    void Update();
    // A script's or a preset's value for the setting of that parameter number
    // (218 to 240); false for another number.
    bool SetByParameter(int16_t parameter, float value);
    // Whether any jitter amount or minimum fraction is above 0.
    bool UseJitter() const { return m_bUseJitter; }
    Zantiq::Orvella::DataBinding::DataSource<float>& source(int index) { return *m_sources[size_t(index)]; }

private:
    void OnJitterDataChanged(const Zantiq::Orvella::DataBinding::IDataSource*);
    void UpdateUseJitter();

    bool m_bUpdatingFromBrush = false;
    bool m_bUseJitter = false;
    std::array<std::unique_ptr<Zantiq::Orvella::DataBinding::DataSource<float>>, kCount> m_sources;
    std::array<Zantiq::Orvella::DataBinding::ReflectBinding<JitterUI>, kCount> m_bindings;
};
JitterUI& jitter_ui();

class DynamicStampUI {
public:
    DynamicStampUI();
    DynamicStampUI(const DynamicStampUI&) = delete;
    DynamicStampUI& operator=(const DynamicStampUI&) = delete;

    void Update();
    // Recomputes the three state sources from the current brush.
    void EnableDisableUI();
    // A script's or a preset's value for parameters 270 to 281; false for another number.
    bool SetFloat(int16_t parameter, float value);
    bool SetBool(int16_t parameter, bool value);
    bool SetShort(int16_t parameter, int16_t value);
    void setSpeckleHardEdge(const Zantiq::Orvella::DataBinding::IEventSender*,
                            const Zantiq::Orvella::DataBinding::IEventArguments*);
    void setSpeckleSoftEdge(const Zantiq::Orvella::DataBinding::IEventSender*,
                            const Zantiq::Orvella::DataBinding::IEventArguments*);

    using Real = Zantiq::Orvella::DataBinding::DataSource<float>;
    using Flag = Zantiq::Orvella::DataBinding::DataSource<bool>;
    Real count{"ds_speckle_count", 0.1f, false};
    Real thickness{"ds_speckle_thickness", 0.25f, false};
    Real minThickness{"ds_speckle_min_thickness", 0.0f, false};
    Real thicknessClumpiness{"ds_speckle_thickness_clumpiness", 0.5f, false};
    Real thicknessClumpinessScale{"ds_speckle_thickness_clumpiness_scale", 0.5f, false};
    Real opacityClumpiness{"ds_speckle_opacity_clumpiness", 0.5f, false};
    Real opacityClumpinessScale{"ds_speckle_opacity_clumpiness_scale", 0.5f, false};
    Flag thicknessJitter{"ds_speckle_thickness_clumpiness_jitter", false, false};
    Flag opacityJitter{"ds_speckle_opacity_clumpiness_jitter", false, false};
    Flag hardEdge{"ds_speckle_hard_edge", true, false};
    Flag softEdge{"ds_speckle_soft_edge", false, false};
    Flag thicknessInvert{"ds_speckle_thickness_invert_data", false, false};
    Flag isDynamicStampBrush{"is_dynamic_stamp_brush", false, false};
    Flag jitterThicknessClumpiness{"jitter_thickness_clumpiness", false, false};
    Flag jitterOpacityClumpiness{"jitter_opacity_clumpiness", false, false};

private:
    void OnDynamicStampParametersChanged(const Zantiq::Orvella::DataBinding::IDataSource*);
    void SetThicknessAnimator(int16_t position);

    bool m_bUpdatingFromBrush = false;
    Zantiq::Orvella::DataBinding::EventHandler<DynamicStampUI> m_hardEdgeEvent;
    Zantiq::Orvella::DataBinding::EventHandler<DynamicStampUI> m_softEdgeEvent;
    std::array<Zantiq::Orvella::DataBinding::ReflectBinding<DynamicStampUI>, 11> m_bindings;
};
DynamicStampUI& dynamic_stamp_ui();

// The speckle count of a feature size and back.
float GetSpeckleCountFromFeatureSize(float size);
float GetFeatureSizeFromSpeckleCount(float count);

// Replayed simple parameters of these panels reach them through this; other
// numbers go on to the settings receiver registered before.
void AttachBrushSettingPanels();
void DetachBrushSettingPanels();
