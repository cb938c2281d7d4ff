// The perspective-guide toggles and their menu commands.
#include "transform/perspective_guide_toggles.h"

#include "commands/command_table.h"
#include "commands/menu_item_texts.h"
#include "picture/canvas.h"
#include "picture/guide_settings.h"
#include "transform/perspective_guide_data_sources.h"
#include "transform/perspective_guide_snapping.h"

namespace Zantiq::Orvella::Transform {

namespace {

// The visibility mode (primary 1, secondary 2) a step leads to from each mode.
constexpr int kNextGuideLines[4] = {1, 3, 0, 2};

// Packs the two flags into an index for the tables: 0 none, 1 primary, 2 secondary, 3 both. The
// horizon has no bit of its own, since the visibility toggle makes it follow the primary lines.
int GuideLinesMode(const Picture::PerspectiveGuidesData& d) { return (d.primary_visible ? 1 : 0) + (d.secondary_visible ? 2 : 0); }

// Sets up the shown canvas's guides (or loads them when set up) and lets
// the snapping act again.
void SwitchGuidesOn(PerspectiveGuideDataSources& sources) {
    sources.setUpGuides();
    ResumePerspectiveGuideSnapping();
}

// Asks the data sources, not a record, so after a set-up it tells whether what was loaded would
// leave nothing to see.
bool NoGuideLineShown(const PerspectiveGuideDataSources& s) {
    return !s.primaryVisible.getValue() && !s.secondaryVisible.getValue() && !s.horizonVisible.getValue();
}

void CMDTogglePerspectiveGuidesVis(const CMDParams&) {
    if (Picture::canvas* doc = Picture::canvas::GetCanvasMainBuffer()) TogglePerspectiveGuideVisibility(*doc);
}

void CMDTogglePerspectiveGuidesSnap(const CMDParams&) {
    if (Picture::canvas* doc = Picture::canvas::GetCanvasMainBuffer()) TogglePerspectiveGuideSnap(*doc);
}

// The caption names what the next choice shows.
bool CMDTogglePerspectiveGuidesVisUpdate(CMDUpdateParams& params) {
    const bool enabled = CMDNoDocumentUpdate(params);
    // Indexed by the present mode and kept in step with kNextGuideLines: mode 1 leads to 3, so
    // entry 1 is the caption for both. Changing one table means changing the other.
    static constexpr const wchar_t* kNextShown[4] = {L"ShowPG_Primary", L"ShowPG_Both", L"ShowPG_Off",
                                                     L"ShowPG_Secondary"};
    const Picture::canvas* doc = Picture::canvas::GetCanvasMainBuffer();
    params.caption = general_string(doc == nullptr || !doc->perspective_guides.in_use
                                        ? L"ShowPG_Initialize"
                                        : kNextShown[GuideLinesMode(doc->perspective_guides)]);
    return enabled;
}

bool CMDTogglePerspectiveGuidesSnapUpdate(CMDUpdateParams& params) {
    const bool enabled = CMDNoDocumentUpdate(params);
    const Picture::canvas* doc = Picture::canvas::GetCanvasMainBuffer();
    params.caption = general_string(doc != nullptr && doc->perspective_guides.snap ? L"ShowPG_SnapOff"
                                                                                    : L"ShowPG_SnapOn");
    return enabled;
}

} // namespace

// Guides that were never set up are set up and shown. Otherwise the mode moves one step, through
// the data sources for the shown canvas and straight into the record for another one.
void TogglePerspectiveGuideVisibility(Picture::canvas& c) {
    PerspectiveGuideDataSources& sources = PerspectiveGuideDataSources::getInstance();
    Picture::PerspectiveGuidesData& d = c.perspective_guides;
    if (!d.in_use) {
        // The first toggle shows the guides, not the next mode.
        sources.enabled.setValue(true, nullptr);
        SwitchGuidesOn(sources);
        // A set-up that leaves all three kinds of line hidden would make the toggle look dead, so
        // the primary lines and the horizon are switched on.
        if (NoGuideLineShown(sources)) {
            sources.primaryVisible.setValue(true, nullptr);
            sources.horizonVisible.setValue(true, nullptr);
        }
        return;
    }
    // Worked out before any source is written, because those writes change the record that d
    // refers to. From both (3) the next mode is 2, so primary becomes false and secondary true.
    const int next = kNextGuideLines[GuideLinesMode(d)];
    const bool primary = (next & 1) != 0, secondary = (next & 2) != 0;
    if (&c == Picture::canvas::GetCanvasMainBuffer()) {
        // The sources' listeners write the record and redraw.
        sources.primaryVisible.setValue(primary, nullptr);
        sources.secondaryVisible.setValue(secondary, nullptr);
        sources.horizonVisible.setValue(sources.primaryVisible.getValue(), nullptr);
    } else {
        d.primary_visible = primary;
        d.secondary_visible = secondary;
        d.horizon_visible = primary;
    }
}

void TogglePerspectiveGuideSnap(Picture::canvas& c) {
    PerspectiveGuideDataSources& sources = PerspectiveGuideDataSources::getInstance();
    Picture::PerspectiveGuidesData& d = c.perspective_guides;
    if (!d.in_use) {
        SwitchGuidesOn(sources);
        // Set after the set-up, so snapping ends up on whatever the set-up left in the source.
        sources.snappingEnabled.setValue(true, nullptr);
        if (NoGuideLineShown(sources)) {
            sources.primaryVisible.setValue(true, nullptr);
            sources.horizonVisible.setValue(true, nullptr);
            sources.enabled.setValue(true, nullptr);
        }
        return;
    }
    if (&c == Picture::canvas::GetCanvasMainBuffer()) {
        // With the guides switched off, the toggle turns guides and snapping on together, whatever
        // the snap flag held. With them on, it flips the flag.
        if (!sources.enabled.getValue()) {
            sources.enabled.setValue(true, nullptr);
            sources.snappingEnabled.setValue(true, nullptr);
        } else {
            sources.snappingEnabled.setValue(!d.snap, nullptr);
        }
    } else if (!d.enabled) {
        // The same two cases as for the shown canvas, written to the record directly.
        d.enabled = d.snap = true;
    } else {
        d.snap = !d.snap;
    }
}

void AttachPerspectiveGuideToggles() {
    attach_command("MenuPerspGuide|PGVisToggle", &CMDTogglePerspectiveGuidesVis, &CMDTogglePerspectiveGuidesVisUpdate);
    attach_command("MenuPerspGuide|PGSnapToggle", &CMDTogglePerspectiveGuidesSnap,
                   &CMDTogglePerspectiveGuidesSnapUpdate);
}

} // namespace Zantiq::Orvella::Transform
