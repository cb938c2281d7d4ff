/*
 * Keeps a cloning brush substituted in from BeginTool to EndTool, picking settings record 1 or 2
 * by a mode shared across the program. takeIn and EndTool form a pair: what the first switches in
 * and freezes, the second thaws and lets go. A mode change arrives through onSourceChanged, which
 * runs that pair by way of reload, so the other record comes in.
 */
#include "tools/rubber_stamp_tool.h"

#include "tools/brush_substitution.h"

namespace Zantiq::Orvella::Tools {

DataBinding::DataSource<bool>& CRubberStampTool::HardMode() {
    // Made once and kept to the end: the registry may be gone before statics die.
    static auto* mode = new DataBinding::DataSource<bool>("rubber-stamp-mode-source", false, false);
    return *mode;
}

void CRubberStampTool::SetMode(bool hard) {
    // Skipping an equal value spares the listeners a change that would make onSourceChanged let go
    // of the brush and retake it for nothing.
    if (hard != HardMode().getValue()) HardMode().setValue(hard, nullptr);
}

CRubberStampTool::CRubberStampTool() {
    setDataSource(&HardMode());
    HardMode().registerForChangeNotifications(this, false);
}

CRubberStampTool::~CRubberStampTool() { HardMode().unregisterForChangeNotifications(this); }

void CRubberStampTool::takeIn() {
    SubstituteTo(ModeNumber());
    BrushSubstitution* substitution = BrushSubstitution::instance();
    substitution->switchToSubstitution();
    SubstitutedBrushServices::get().ResetClonePointsOnBrushBuild(false);
    // Comes last, since the switch to the substitution has to be made before swapping is frozen.
    substitution->substitutionAllowed(false);
}

void CRubberStampTool::BeginTool(short previousTool) {
    CBrushTool::BeginTool(previousTool);
    takeIn();
}

void CRubberStampTool::EndTool(short next) {
    CBrushTool::EndTool(next);
    // Undoes the freeze from takeIn before StopSubstitute puts the brush back.
    BrushSubstitution::instance()->substitutionAllowed(true);
    StopSubstitute();
    ISubstitutedBrushServices& services = SubstitutedBrushServices::get();
    services.ResetClonePointsOnBrushBuild(true);
    services.CloneSourcePointsToCorners();
}

void CRubberStampTool::reload(bool reset) {
    EndTool(toolNumber);
    if (reset) Reset(ModeNumber());
    takeIn();
}

void CRubberStampTool::ResetTool() { reload(true); }

void CRubberStampTool::onSourceChanged(const DataBinding::IDataSource*) { reload(false); }

void CRubberStampTool::GetDefault(BrushDefinition& b) {
    RoundPen(b);
    b.pen_type = 11; // clone opacity
    b.radius = 25.0f;
    b.min_radius_fraction = 1.0f;
    b.radius_log = 1.05f;
    b.spread = 0.7f;
    b.feature_size = b.min_feature_size = 1.0f;
    b.profile = 6; // trapezoid
    b.opacity = 1.0f;
    b.grain = 0.35f;
    b.advance = 0.5f;
    b.min_advance = 1.0f;
    b.color_variability_type = 1; // RGB
    b.resat = 1.0f;
    b.velocity_bias = 1.0f;
}

} // namespace Zantiq::Orvella::Tools
