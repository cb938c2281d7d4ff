/*
 * Carries the chosen brush's tracking values to the panel's data sources and the user's edits
 * back. Update reads the brush and sets the sources while m_updating is raised, and OnDataChanged
 * returns at once under that flag, so a refresh is not taken for an edit. A real edit writes all
 * five fields together, brings slidersEnabled in line with the use flag and then rebuilds the
 * pressure table. Two values change form on the way: the vscale field is a hundred times its
 * source, and the source for ppower holds its natural logarithm.
 */
#include "brushparams/brush_calibration.h"

#include "brush/engine/chosen_brush.h"
#include "brush/engine/engine_context.h"
#include "brushparams/brush_tracking.h"
#include "platform/core/main_thread.h"

#include <cmath>

namespace Brush = Zantiq::Orvella::Brush;
namespace BrushDef = Zantiq::Orvella::BrushDef;

namespace {

// Stores the value and tells the listeners only when it differs (a value
// that is no number always differs).
void show(Zantiq::Orvella::DataBinding::DataSource<float>& source, float value) {
    if (!(source.getValue() == value)) source.setValue(value, nullptr);
}

} // namespace

BrushCalibrationUI::BrushCalibrationUI()
    : m_clicked("brush-calibration-clicked", this, &BrushCalibrationUI::OnBrushCalibrationButtonClicked) {
    // slidersEnabled is left out because it only follows `use` and is not an input. The list needs
    // one entry for each element of m_bindings, since the loop indexes it up to that size.
    Zantiq::Orvella::DataBinding::IDataSource* bound[] = {&vs, &vp, &ps, &pp, &use};
    for (size_t i = 0; i < m_bindings.size(); ++i)
        m_bindings[i].bind(bound[i], this, &BrushCalibrationUI::OnDataChanged, false);
}

void BrushCalibrationUI::Update() {
    ORVELLA_ASSERT_MAIN_THREAD();
    const BrushDef::BrushDefinition& b = Brush::ChosenBrush::get().definition();
    // The sources are set one after another, so an edit handled halfway would write the sources
    // still waiting, with the previous brush's values, into this brush.
    m_updating = true;
    show(vs, b.brush_tracking_vscale / 100.0f);
    show(vp, b.brush_tracking_vpower);
    show(ps, b.brush_tracking_pscale);
    // A power of 2.23 shows as about 0.802 and a power of 1 as 0. The field has to be above zero
    // for the logarithm to be finite.
    show(pp, float(std::log(double(b.brush_tracking_ppower))));
    const bool on = b.use_brush_tracking != 0;
    if (use.getValue() != on) use.setValue(on, nullptr);
    if (slidersEnabled.getValue() != on) slidersEnabled.setValue(on, nullptr);
    m_updating = false;
}

void BrushCalibrationUI::OnDataChanged(const Zantiq::Orvella::DataBinding::IDataSource*) {
    if (m_updating) return;
    // Undoes the conversions made in Update: a vs of 0.04 is stored as 4, and a pp of 0 as a power
    // of 1.
    change_definition([this](BrushDef::BrushDefinition& b) {
        b.brush_tracking_vscale = 100.0f * vs.getValue();
        b.brush_tracking_vpower = vp.getValue();
        b.brush_tracking_pscale = ps.getValue();
        b.brush_tracking_ppower = float(std::exp(double(pp.getValue())));
        b.use_brush_tracking = use.getValue() ? 1 : 0;
    });
    if (slidersEnabled.getValue() != use.getValue()) slidersEnabled.setValue(use.getValue(), nullptr);
    // Runs after change_definition and fetches the definition again, so the table is built from
    // the edited values.
    Zantiq::Orvella::BrushParams::BrushTracking::rebuild_pressure_table(Brush::ChosenBrush::get().definition());
}

void BrushCalibrationUI::OnBrushCalibrationButtonClicked(const Zantiq::Orvella::DataBinding::IEventSender*,
                                                         const Zantiq::Orvella::DataBinding::IEventArguments*) {
    (void)Zantiq::Orvella::BrushParams::BrushTracking::TrackingDialogs::get().open(Zantiq::Orvella::BrushParams::BrushTracking::Scope::Variant);
}

BrushCalibrationUI& brush_calibration_ui() {
    static BrushCalibrationUI panel;
    return panel;
}
