// The opacity, grain and size values of a substitution brush (an eraser or
// blender standing in for the brush): while one is set up, the three
// controls edit these instead of the main brush's. The opacity and grain are
// 16.16 values each published under its own name as a data source the
// controls bind to; any change of that source, from a control or from `set`,
// is handed to the value's setter. The size is kept by the substitution.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "brushdef/brushdef_forward.h"
#include "databinding/data_source.h"
#include "platform/core/registered.h"

namespace Zantiq::Orvella::BrushParams {

class SubstitutionValue : public DataBinding::IDataListener {
public:
    using Setter = void (*)(int32_t);
    // A value of 0 under `name` (unregistered when the name is empty); the
    // setter is not called here.
    SubstitutionValue(const std::string& name, Setter setter);
    ~SubstitutionValue() override;
    SubstitutionValue(const SubstitutionValue&) = delete;
    SubstitutionValue& operator=(const SubstitutionValue&) = delete;

    // Stores v, then gives it to the data source, which tells its listeners
    // (this one included, and so the setter) only when the value changes.
    void set(int32_t v);
    int32_t get() const { return m_value; }
    int32_t* stuff() { return &m_value; }
    // Calls the setter with the value of this object's own data source.
    void onSourceChanged(const DataBinding::IDataSource* source) override;

    DataBinding::DataSource<int>& dataSource() { return m_dataSource; }

private:
    int32_t m_value = 0;
    DataBinding::DataSource<int> m_dataSource;
    Setter m_setter;
};

// The opacity and grain values: made on first use (the brush parameters'
// start-up makes them, so their names can be bound from then on) and kept for
// the process. The size is the substitution's own (size_log below).
struct SubstitutionValues {
    SubstitutionValue subst_opacity;
    SubstitutionValue subst_grain;
};
SubstitutionValues& substitution_values();

// The brush substitution as the parameters see it; the tools register their
// own when it is first made. Headless: no substitution.
class IBrushSubstitutionState {
public:
    virtual ~IBrushSubstitutionState() = default;
    // A substitution is set up.
    virtual bool has_substitution() { return false; }
    // The substitution brush to read, or null.
    virtual const BrushDef::BrushDefinition* substitution_brush() { return nullptr; }
    // A change of the substitution brush: `edit` edits it (not called
    // without one). While the tool's brush is swapped in, it is the chosen
    // brush's definition, changed through the chosen brush's door.
    using BrushEdit = std::function<void(BrushDef::BrushDefinition&)>;
    virtual void change_substitution_brush(const BrushEdit& edit) { (void)edit; }
    // The size the controls set the substitution brush to (the 16.16
    // logarithm of its radius), kept with the substitution, so the main
    // brush's size slider stays where it stands meanwhile.
    int32_t& size_log() { return m_size_log; }

private:
    int32_t m_size_log = 0;
};
using BrushSubstitutionState = Registered<IBrushSubstitutionState>;

// The last step of refreshing the brush globals: while a substitution brush
// exists, its size, grain and opacity are loaded from it.
void load_substitution_values();

} // namespace Zantiq::Orvella::BrushParams
