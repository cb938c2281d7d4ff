// The particles panel: the particle settings of the current brush variant as
// named data sources (count and physics, the expressions that drive seven of
// them with their invert switches, and flags saying which groups apply to the
// current dab type). A change from the panel or a script line goes into the
// variant, is recorded and sets the brushes up again.
#pragma once

#include "databinding/data_source.h"
#include "databinding/events.h"
#include "databinding/list_data_source.h"
#include "databinding/reflect_binding.h"

#include <array>
#include <cstdint>
#include <memory>

namespace Zantiq::Orvella::BrushPanels {

class ParticlesUI {
public:
    static constexpr int kBoolCount = 2, kFloatCount = 24, kValueCount = 27, kExpressionCount = 7,
                         kFlagCount = 8;
    // The script parameters of the value sources, in order: 241, 242 (flags),
    // 243 to 266 (floats), 267 (spring geometry).
    static constexpr int16_t kFirstParameter = 241, kGeometryParameter = 267;

    static ParticlesUI& instance();
    ParticlesUI(const ParticlesUI&) = delete;
    ParticlesUI& operator=(const ParticlesUI&) = delete;

    void Initialize() {}
    // Shows the current variant; nothing is written back, recorded or set up.
    void Update();
    // The brush-kind flags from the current dab type.
    void EnableDisableUI();
    void OnParticleParametersChanged(const DataBinding::IDataSource* changed);
    void OnParticleFlowmapPanelHandler(const DataBinding::IEventSender*, const DataBinding::IEventArguments*);

    // The setters (also the playback procedures of parameters 241 to 267).
    void Set_particle_use_glow(bool v) { m_bools[0]->setValue(v, nullptr); }
    void Set_particle_flow_randomize_chaos(bool v) { m_bools[1]->setValue(v, nullptr); }
    void Set_particle_spring_geometry(short v) { m_geometry->setValue(v, nullptr); }
#define ORVELLA_PARTICLE_SETTER(name, index) \
    void Set_##name(float v) { m_floats[index]->setValue(v, nullptr); }
    ORVELLA_PARTICLE_SETTER(particle_count, 0)
    ORVELLA_PARTICLE_SETTER(particle_weight, 1)
    ORVELLA_PARTICLE_SETTER(particle_weight_jitter, 2)
    ORVELLA_PARTICLE_SETTER(particle_damping, 3)
    ORVELLA_PARTICLE_SETTER(particle_damping_jitter, 4)
    ORVELLA_PARTICLE_SETTER(particle_global_noise, 5)
    ORVELLA_PARTICLE_SETTER(particle_local_noise, 6)
    ORVELLA_PARTICLE_SETTER(particle_global_noise_scale, 7)
    ORVELLA_PARTICLE_SETTER(particle_local_noise_scale, 8)
    ORVELLA_PARTICLE_SETTER(particle_wind_strength, 9)
    ORVELLA_PARTICLE_SETTER(particle_wind_direction, 10)
    ORVELLA_PARTICLE_SETTER(particle_flowmap, 11)
    ORVELLA_PARTICLE_SETTER(particle_orbit_velocity, 12)
    ORVELLA_PARTICLE_SETTER(particle_orbit_acceleration, 13)
    ORVELLA_PARTICLE_SETTER(particle_orbit_gravity, 14)
    ORVELLA_PARTICLE_SETTER(particle_emission_jitter, 15)
    ORVELLA_PARTICLE_SETTER(particle_emission_lum_sketch, 16)
    ORVELLA_PARTICLE_SETTER(particle_emission_grad_sketch, 17)
    ORVELLA_PARTICLE_SETTER(particle_spring_stiffness, 18)
    ORVELLA_PARTICLE_SETTER(particle_spring_stiffness_jitter, 19)
    ORVELLA_PARTICLE_SETTER(particle_spring_length_jitter, 20)
    ORVELLA_PARTICLE_SETTER(particle_spring_min_length, 21)
    ORVELLA_PARTICLE_SETTER(particle_spring_path_opacity, 22)
    ORVELLA_PARTICLE_SETTER(particle_spring_link_opacity, 23)
#undef ORVELLA_PARTICLE_SETTER

    // A played-back value of parameter 241 to 267 through the setter of its
    // row; false for another number. The caller has checked the range.
    bool SetByParameter(int16_t parameter, float value);

    // The expression choices (0 wind strength, 1 wind direction, 2 global
    // noise, 3 local noise, 4 spring stiffness, 5 orbit gravity, 6 emission
    // jitter): the change procedure takes the chosen list position, the value
    // procedure gives the animator code minus one.
    void AnimatorChange(int expression, int16_t position);
    int16_t AnimatorValue(int expression) const;

    DataBinding::DataSource<bool>& boolSource(int i) { return *m_bools[size_t(i)]; }
    DataBinding::DataSource<float>& floatSource(int i) { return *m_floats[size_t(i)]; }
    DataBinding::DataSource<short>& geometrySource() { return *m_geometry; }
    DataBinding::ListDataSource<int>& expressionList(int i) { return *m_expressions[size_t(i)]; }
    DataBinding::DataSource<bool>& invertSource(int i) { return *m_inverts[size_t(i)]; }
    DataBinding::DataSource<bool>& flagSource(int i) { return *m_flags[size_t(i)]; }

private:
    ParticlesUI();
    void OnExpressionChosen(const DataBinding::IDataSource* list);

    bool m_updating = false;
    std::array<std::unique_ptr<DataBinding::DataSource<bool>>, kBoolCount> m_bools;
    std::array<std::unique_ptr<DataBinding::DataSource<float>>, kFloatCount> m_floats;
    std::unique_ptr<DataBinding::DataSource<short>> m_geometry;
    std::array<DataBinding::ReflectBinding<ParticlesUI>, kValueCount> m_valueBindings;
    std::array<std::unique_ptr<DataBinding::ListDataSource<int>>, kExpressionCount> m_expressions;
    std::array<DataBinding::ReflectBinding<ParticlesUI>, kExpressionCount> m_expressionBindings;
    std::array<std::unique_ptr<DataBinding::DataSource<bool>>, kExpressionCount> m_inverts;
    std::array<DataBinding::ReflectBinding<ParticlesUI>, kExpressionCount> m_invertBindings;
    DataBinding::EventHandler<ParticlesUI> m_flowmapHandler;
    std::array<std::unique_ptr<DataBinding::DataSource<bool>>, kFlagCount> m_flags;
};

// The panel's side of the brush panels: it follows every reset of the brush
// controls and takes the particle settings' played-back lines. Registered at
// start-up in front of any panels registered before (which it passes on to).
void AttachParticlesPanel();
void DetachParticlesPanel();

} // namespace Zantiq::Orvella::BrushPanels
