// Align to path, the perspective-guided brush and clone colour.
#include "brushparams/brush_options.h"

#include "brushparams/brush_parameters.h"

#include "brush/engine/chosen_brush.h"
#include "brush/engine/engine_context.h"
#include "brushdef/brush_definition.h"
#include "script/session.h"
#include "script/vocabulary_rows.h"

namespace {

// Keeps two groups of brush state in step with the controls that show them. Clone colour lives in
// the chosen brush's clone_sample: a setter changes the brush first, then refreshes the controls
// from it, and set_use_clone_color also records the change. Align to path and the
// perspective-guided brush are data sources in one shared BrushParamsDataSource, whose bound
// handlers react to their changes.
constexpr int16_t kParamCloneSample = kCloneSampleCheckBoxScriptLine.parameter;
constexpr int16_t kCategoryUseCloneColor = 330;
constexpr int16_t kCategoryCloneColorInEffect = 395;
constexpr int16_t kCategoryCurrentColor = 137;
constexpr int16_t kCategoryBackgroundColor = 4;

IBrushOptionsHost& OptionsHost() { return Registered<IBrushOptionsHost>::get(); }

// Shows whether clone colour is on and in effect; the colour controls are
// disabled while it is in effect.
void ShowCloneColor(bool pointToPoint, bool useCloneColorBox = true) {
    IBrushControls& controls = Registered<IBrushControls>::get();
    const bool on = Brush::ChosenBrush::get().definition().clone_sample != 0;
    if (useCloneColorBox) controls.update_bool(kCategoryUseCloneColor, on, false);
    const bool inEffect = on && OptionsHost().brushingToolCurrent();
    // Only the recorded change passes pointToPoint as true; the quiet setter and the plain refresh
    // leave point-to-point cloning as it is.
    if (!inEffect && pointToPoint) OptionsHost().disablePointToPointCloning();
    controls.enable_category(kCategoryCurrentColor, !inEffect);
    controls.enable_category(kCategoryBackgroundColor, !inEffect);
    controls.update_bool(kCategoryCloneColorInEffect, inEffect, false);
}

void AfterRecordedCloneChange() {
    ShowCloneColor(true);
    OptionsHost().enableCloneControls(
        OptionsHost().cloningMethod() ||
        Brush::ChosenBrush::get().definition().clone_sample != 0);
    Registered<IBrushControls>::get().update_variant_preview();
}

} // namespace

void show_clone_color_controls(bool useCloneColorBox) { ShowCloneColor(false, useCloneColorBox); }

BrushParamsDataSource::BrushParamsDataSource() {
    m_alignToPathBinding.bind(&m_alignToPath, this, &BrushParamsDataSource::OnAlignToPathChanged, false);
    m_perspectiveGuidedBinding.bind(&m_perspectiveGuidedBrush, this,
                                    &BrushParamsDataSource::OnPerspectiveGuidedBrushChanged, false);
}

void BrushParamsDataSource::SetPerspectiveGuidedBrush(bool on) {
    // The flag works both ways: it drops a report that comes back while the handler is toggling
    // the snapping, and, set here around setValue, it keeps the handler from toggling the document
    // again.
    if (m_bInPerspectiveGuidedUpdate) return;
    m_bInPerspectiveGuidedUpdate = true;
    m_perspectiveGuidedBrush.setValue(on, nullptr);
    m_bInPerspectiveGuidedUpdate = false;
}

bool BrushParamsDataSource::ShouldAlignToPath() const {
    // The lasting option wins even while the guides snap; the temporary request gives way to them.
    // With the option off, a request on and snapping on, the result is false.
    if (m_alignToPath.getValue()) return true;
    return m_bTempAlignToPath && !OptionsHost().perspectiveGuidesSnapping();
}

void BrushParamsDataSource::OnAlignToPathChanged(const Zantiq::Orvella::DataBinding::IDataSource*) {
    SetPerspectiveGuidedEnabled(!m_alignToPath.getValue() && !OptionsHost().straightLineStrokes());
}

void BrushParamsDataSource::OnPerspectiveGuidedBrushChanged(const Zantiq::Orvella::DataBinding::IDataSource*) {
    if (!OptionsHost().hasDocument() || m_bInPerspectiveGuidedUpdate) return;
    m_bInPerspectiveGuidedUpdate = true;
    // The host offers a flip, not a set, so the result is right only if the option matched the
    // document beforehand.
    OptionsHost().togglePerspectiveSnapping();
    m_bInPerspectiveGuidedUpdate = false;
}

BrushParamsDataSource& brush_params_data_source() {
    static BrushParamsDataSource options;
    return options;
}

void toggle_align_to_path() {
    BrushParamsDataSource& options = brush_params_data_source();
    options.SetAlignToPath(!options.GetAlignToPath());
}

bool can_align_to_path() {
    IBrushOptionsHost& host = OptionsHost();
    const bool ok = host.hasDocument() && host.documentHasShape() && !host.straightLineStrokes() &&
                    !(host.perspectiveGuidesEnabled() && host.perspectiveGuidesSnapping());
    // Asking has a side effect: a refusal clears the lasting option, and a later success does not
    // bring it back.
    if (!ok) brush_params_data_source().SetAlignToPath(false);
    return ok;
}

void set_clone_sample(int16_t on) {
    // Any nonzero value is stored as 1. Nothing is recorded here; the check box replay records the
    // change after calling this.
    Brush::ChosenBrush::get().choose([on](BrushDef::BrushDefinition& b) { b.clone_sample = on ? 1 : 0; }, false);
    ShowCloneColor(false);
}

void set_use_clone_color(bool on) {
    Brush::ChosenBrush::get().choose([on](BrushDef::BrushDefinition& b) { b.clone_sample = on ? 1 : 0; }, false);
    rec_short_parameter_change(kParamCloneSample, on ? 1 : 0);
    AfterRecordedCloneChange();
}

void toggle_use_clone_color() {
    // Reads the brush rather than the check box, so the flip starts from the stored state.
    set_use_clone_color(Brush::ChosenBrush::get().definition().clone_sample == 0);
}
