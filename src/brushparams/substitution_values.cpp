#include "brushparams/substitution_values.h"

#include <cmath>

#include "brushdef/brush_definition.h"
#include "brushparams/brush_parameters.h"

namespace Zantiq::Orvella::BrushParams {

SubstitutionValue::SubstitutionValue(const std::string& name, Setter setter)
    : m_dataSource(name, 0, false), m_setter(setter) {
    setDataSource(&m_dataSource);
    m_dataSource.registerForChangeNotifications(this, false);
}

SubstitutionValue::~SubstitutionValue() { m_dataSource.finalize(); }

void SubstitutionValue::set(int32_t v) {
    m_value = v;
    m_dataSource.setValue(v, nullptr);
}

void SubstitutionValue::onSourceChanged(const DataBinding::IDataSource*) {
    if (m_setter) m_setter(m_dataSource.getValue());
}

SubstitutionValues& substitution_values() {
    // Never destroyed: controls may stay bound to them until the process ends,
    // and their data sources must not be removed from a registry already gone.
    static SubstitutionValues* values = new SubstitutionValues{{"brush-substitution-opacity", set_brush_opacity},
                                                               {"brush-substitution-grain", set_brush_grain}};
    return *values;
}

void load_substitution_values() {
    IBrushSubstitutionState& state = BrushSubstitutionState::get();
    if (!state.has_substitution()) return;
    const BrushDef::BrushDefinition* b = state.substitution_brush();
    if (b == nullptr) return;
    SubstitutionValues& v = substitution_values();
    // 16.16, the product truncated after adding a half.
    // A radius of zero or less has no logarithm: it counts as the smallest.
    // A new size is set as the size control sets it.
    const int32_t size = b->radius > 0.0f ? int32_t(std::log(double(b->radius)) * 65536.0 + 0.5) : 0;
    if (size != state.size_log()) {
        state.size_log() = size;
        set_max_radius_log(size);
    }
    v.subst_grain.set(int32_t(double(b->grain) * 65536.0 + 0.5));
    v.subst_opacity.set(int32_t(double(b->opacity) * 65536.0 + 0.5));
}

} // namespace Zantiq::Orvella::BrushParams
