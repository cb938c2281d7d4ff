// The perspective guides' data sources and the listeners that write them into
// the main canvas's record.
#include "transform/perspective_guide_data_sources.h"

#include "brushparams/brush_options.h"
#include "document/edit_area.h"
#include "picture/canvas.h"
#include "picture/document_parts_neighbour.h"
#include "picture/guide_settings.h"
#include "resources/alerts.h"
#include "transform/perspective_guide_presets.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>

namespace Zantiq::Orvella::Transform {

namespace {

// One pixel in 16.16 fixed point: 1.5 pixels are stored as 98304.
constexpr double kGuideFixedScale = 65536.0;

// Point 1 with the field "X" gives "PropertyBar-PerspectiveGuides-VP1_X". These names count from
// 1, the record's points from 0.
std::string GuidePointName(int k, const char* field) {
    return "PropertyBar-PerspectiveGuides-VP" + std::to_string(k) + "_" + field;
}

// A 16.16 coordinate as a fraction of a side (0 for an empty side).
float GuideFixedToFraction(int32_t fixed, short size) {
    if (size <= 0) return 0.0f;
    // Divided in double, since a float cannot hold all 32-bit values exactly. 32768000 is 500
    // pixels, which on a side of 1000 gives 0.5.
    return float(double(fixed) / kGuideFixedScale / double(size));
}

} // namespace

// For f = 0.5 and size 1000 the fraction becomes 32768 and the result 32768000, or 500 pixels. The
// fraction is cut to steps of 1/65536 of the side before it is multiplied, so a position does not
// keep the full precision of f.
bool GuideFractionToFixed(double f, uint16_t size, int32_t& out) {
    if (!std::isfinite(f)) return false;
    const double fraction = std::trunc(f * kGuideFixedScale + 0.5);
    const double fixed = std::trunc(fraction * (double(size) * kGuideFixedScale) / kGuideFixedScale);
    // Tested while still a double, because converting a value outside the int range is undefined.
    // With size 1000, f = 40 gives 2621440000 and is refused; out then keeps its old value.
    if (fixed < double(INT32_MIN) || fixed > double(INT32_MAX)) return false;
    out = int32_t(fixed);
    return true;
}

// k goes into the names only. The point starts switched off, at 0, without control points.
VanishingPointSources::VanishingPointSources(int k)
    : enable(GuidePointName(k, "Enable"), false, false), x(GuidePointName(k, "X"), 0.0f, false),
      y(GuidePointName(k, "Y"), 0.0f, false), numControlPoints(GuidePointName(k, "NumCP"), 0, false),
      cp1x(GuidePointName(k, "CP1_X"), 0.0f, false), cp1y(GuidePointName(k, "CP1_Y"), 0.0f, false),
      cp2x(GuidePointName(k, "CP2_X"), 0.0f, false), cp2y(GuidePointName(k, "CP2_Y"), 0.0f, false) {}

// One source's listener.
class PerspectiveGuideDataSources::Listener final : public DataBinding::IDataListener {
public:
    Listener(DataBinding::IDataSource& source, std::function<void()> changed) : mChanged(std::move(changed)) {
        // The source is handed this object's address, so a listener must not move; the owner
        // therefore keeps each one behind a unique_ptr.
        source.registerForChangeNotifications(this, false);
    }
    // The argument is not needed: each listener serves one source, and its function already knows
    // which.
    void onSourceChanged(const DataBinding::IDataSource*) override { mChanged(); }

private:
    std::function<void()> mChanged;
};

// The sources follow the document that becomes current (another window, a
// document opened, reverted or closed).
class PerspectiveGuideDataSources::DocumentParts final : public Picture::ForwardingDocumentParts {
public:
    explicit DocumentParts(PerspectiveGuideDataSources& sources) : mSources(sources) {}
    void current_document_changed(Picture::canvas* now) override {
        // The other parts in the chain are told first; the guides are loaded after them.
        next().current_document_changed(now);
        mSources.loadDocument(now);
    }

private:
    PerspectiveGuideDataSources& mSources;
};

PerspectiveGuideDataSources& PerspectiveGuideDataSources::getInstance() {
    // Never destroyed: listeners and the registry may still be called while
    // static objects are torn down at exit.
    static PerspectiveGuideDataSources* const instance = new PerspectiveGuideDataSources;
    return *instance;
}

// The order of the listen calls below is the order in which FromDataSources tells the sources. The
// lambdas keep references into this object and read a source when it changes, which is why the
// object must stay at one address.
PerspectiveGuideDataSources::PerspectiveGuideDataSources()
    : enabled("perspectiveguides-enabled", false, false),
      snappingEnabled("perspectiveguides-snapping-enabled", false, false),
      primaryVisible("perspectiveguides-primary-visible", false, false),
      secondaryVisible("perspectiveguides-secondary-visible", false, false),
      horizonVisible("perspectiveguides-horizon-visible", false, false),
      numPoints("PropertyBar-PerspectiveGuides-NumPoints", 0, false),
      primaryColour(DataBinding::ColourSelectors::get().withColour(
          "perspective-grid-primary-color-id", "PropertyBar-PerspectiveGuides-PrimaryLineColor", 0x00FF00)),
      primaryOpacity("PropertyBar-PerspectiveGuides-PrimaryLineOpacity", 0.5f, false),
      secondaryColour(DataBinding::ColourSelectors::get().withColour(
          "perspective-grid-secondary-color-id", "PropertyBar-PerspectiveGuides-SecondaryLineColor", 0x00FF00)),
      secondaryOpacity("PropertyBar-PerspectiveGuides-SecondaryLineOpacity", 0.15f, false),
      secondaryDensity("PropertyBar-PerspectiveGuides-SecondaryLineDensity", 0.7f, false),
      horizonColour(DataBinding::ColourSelectors::get().withColour(
          "perspective-grid-horizon-color-id", "PropertyBar-PerspectiveGuides-HorizonLineColor", 0xC02020)),
      horizonOpacity("PropertyBar-PerspectiveGuides-HorizonLineOpacity", 0.25f, false),
      points{VanishingPointSources(1), VanishingPointSources(2), VanishingPointSources(3)},
      mDocumentParts(std::make_unique<DocumentParts>(*this)) {
    // The two master switches do not use listenWriting, because turning one on may first have to
    // set the guides up.
    listen(enabled, [this] { onMasterSwitch(false); });
    listen(snappingEnabled, [this] { onMasterSwitch(true); });
    listenWriting(primaryVisible, [this](Picture::canvas& c) { c.perspective_guides.primary_visible = primaryVisible.getValue(); });
    listenWriting(secondaryVisible,
                  [this](Picture::canvas& c) { c.perspective_guides.secondary_visible = secondaryVisible.getValue(); });
    listenWriting(horizonVisible, [this](Picture::canvas& c) { c.perspective_guides.horizon_visible = horizonVisible.getValue(); });
    // Only the record is held to the three points there are: a source value of 5 is stored as 3,
    // while the source itself still says 5.
    listenWriting(numPoints,
                  [this](Picture::canvas& c) { c.perspective_guides.num_points = std::clamp(numPoints.getValue(), 0, 3); });
    listenWriting(primaryColour->colour(),
                  [this](Picture::canvas& c) { c.perspective_guides.primary_line_color = primaryColour->colour().getValue(); });
    listenWriting(primaryOpacity,
                  [this](Picture::canvas& c) { c.perspective_guides.primary_line_opacity = primaryOpacity.getValue(); });
    listenWriting(secondaryColour->colour(), [this](Picture::canvas& c) {
        c.perspective_guides.secondary_line_color = secondaryColour->colour().getValue();
    });
    listenWriting(secondaryOpacity,
                  [this](Picture::canvas& c) { c.perspective_guides.secondary_line_opacity = secondaryOpacity.getValue(); });
    listenWriting(secondaryDensity,
                  [this](Picture::canvas& c) { c.perspective_guides.secondary_line_density = secondaryDensity.getValue(); });
    listenWriting(horizonColour->colour(),
                  [this](Picture::canvas& c) { c.perspective_guides.horizon_line_color = horizonColour->colour().getValue(); });
    listenWriting(horizonOpacity,
                  [this](Picture::canvas& c) { c.perspective_guides.horizon_line_opacity = horizonOpacity.getValue(); });
    // s refers to an element of the points array, which lives as long as this object, so capturing
    // it by reference outlasts the loop. The index i is captured by value, since it changes.
    for (int i = 0; i < 3; ++i) {
        VanishingPointSources& s = points[size_t(i)];
        // Used in the message when a coordinate is refused; counted from 1 like the source names.
        const std::string name = "vanishing point " + std::to_string(i + 1);
        listenWriting(s.enable, [&s, i](Picture::canvas& c) { c.perspective_guides.points[i].enable = s.enable.getValue(); });
        // The flag chooses the side that the fraction is measured against: true for x and the
        // width, false for y and the height.
        listenWriting(s.x, [this, &s, i, name](Picture::canvas& c) {
            writeFraction(s.x.getValue(), true, name + "'s position", c, c.perspective_guides.points[i].position.x);
        });
        listenWriting(s.y, [this, &s, i, name](Picture::canvas& c) {
            writeFraction(s.y.getValue(), false, name + "'s position", c, c.perspective_guides.points[i].position.y);
        });
        // Held to 0 to 2, the number of control points a vanishing point has sources for.
        listenWriting(s.numControlPoints, [&s, i](Picture::canvas& c) {
            c.perspective_guides.points[i].num_control_points = std::clamp(s.numControlPoints.getValue(), 0, 2);
        });
        listenWriting(s.cp1x, [this, &s, i, name](Picture::canvas& c) {
            writeFraction(s.cp1x.getValue(), true, name + "'s first control point", c,
                          c.perspective_guides.points[i].control_points[0].x);
        });
        listenWriting(s.cp1y, [this, &s, i, name](Picture::canvas& c) {
            writeFraction(s.cp1y.getValue(), false, name + "'s first control point", c,
                          c.perspective_guides.points[i].control_points[0].y);
        });
        listenWriting(s.cp2x, [this, &s, i, name](Picture::canvas& c) {
            writeFraction(s.cp2x.getValue(), true, name + "'s second control point", c,
                          c.perspective_guides.points[i].control_points[1].x);
        });
        listenWriting(s.cp2y, [this, &s, i, name](Picture::canvas& c) {
            writeFraction(s.cp2y.getValue(), false, name + "'s second control point", c,
                          c.perspective_guides.points[i].control_points[1].y);
        });
    }
}

// The listeners leave their sources before the sources go.
PerspectiveGuideDataSources::~PerspectiveGuideDataSources() { mListeners.clear(); }

// Records the source's place in the order and wraps the function in the loading test. Listening to
// one source twice would make FromDataSources notify it twice.
void PerspectiveGuideDataSources::listen(DataBinding::IDataSource& source, std::function<void()> changed) {
    mOrder.push_back(&source);
    mListeners.push_back(std::make_unique<Listener>(source, [this, changed = std::move(changed)] {
        // Tested at each change, not at registration. It also holds back the master switches, so
        // loading a document cannot set its guides up.
        if (!mLoading) changed();
    }));
}

void PerspectiveGuideDataSources::listenWriting(DataBinding::IDataSource& source, Write write) {
    listen(source, [this, write = std::move(write)] { writeAndRedraw(write); });
}

void PerspectiveGuideDataSources::initialize() {
    // At every start-up: a second one in the same process finds the parts
    // in the chain already.
    Picture::JoinDocumentParts(*mDocumentParts);
    // Once per process: a second start-up in the same process finds them following.
    if (mInitialized) return;
    mInitialized = true;
    primaryColour->Initialize();
    secondaryColour->Initialize();
    horizonColour->Initialize();
}

void PerspectiveGuideDataSources::finalize() {
    // Leaving the chain first means that no further document change loads the sources while the
    // colour selectors are being finalized.
    Picture::LeaveDocumentParts(*mDocumentParts);
    primaryColour->Finalize();
    secondaryColour->Finalize();
    horizonColour->Finalize();
}

// The value goes into the main buffer's record, but the redraw goes to the current edit area's
// canvas. Without an edit area the value is still stored, just not redrawn.
void PerspectiveGuideDataSources::writeAndRedraw(const Write& write) {
    Picture::canvas* main = Picture::canvas::GetCanvasMainBuffer();
    if (main == nullptr) return;
    write(*main);
    if (Document::EditArea* area = Document::EditArea::GetCurrent())
        if (Picture::canvas* shown = area->GetCanvas()) shown->Invalidate();
}

// Either the field receives the converted coordinate or it keeps the old one and the user is told.
// The what text names the point in that message.
void PerspectiveGuideDataSources::writeFraction(float f, bool horizontal, const std::string& what, Picture::canvas& c,
                                                int32_t& field) {
    const auto size = uint16_t(horizontal ? c.width : c.height);
    int32_t fixed = 0;
    if (GuideFractionToFixed(f, size, fixed)) {
        field = fixed;
        return;
    }
    // The record holds 16.16 numbers only: the point keeps where it was.
    char amount[32];
    // %g writes at most six significant digits, so the text stays well within the 32 characters.
    std::snprintf(amount, sizeof amount, "%g", double(f));
    const std::string message = "The perspective guides' " + what + " was not moved: " + amount + " of the canvas " +
                                (horizontal ? "width" : "height") +
                                " lies farther than 32767 pixels from the corner, beyond what the guides can hold.";
    ::error(message.c_str());
}

void PerspectiveGuideDataSources::FromDataSources() {
    // The master switches come first in the order. setUpGuides marks the record as in use before
    // it calls this, so their listeners do not start another set-up.
    for (DataBinding::IDataSource* source : mOrder) source->notify(nullptr);
}

// Outside loadDocument the listeners are active, so each source changed here is also written to
// the main canvas. Height comes before width, and both are short, so the compiler would not notice
// them swapped.
void PerspectiveGuideDataSources::FromGuidesData(const Picture::PerspectiveGuidesData& d, short height, short width) {
    // Guides never set up read as off, so that loading them sets nothing up.
    enabled.setValue(d.in_use && d.enabled, nullptr);
    snappingEnabled.setValue(d.snap, nullptr);
    primaryVisible.setValue(d.primary_visible, nullptr);
    secondaryVisible.setValue(d.secondary_visible, nullptr);
    horizonVisible.setValue(d.horizon_visible, nullptr);
    numPoints.setValue(d.num_points, nullptr);
    primaryColour->colour().setValue(d.primary_line_color, nullptr);
    primaryOpacity.setValue(d.primary_line_opacity, nullptr);
    secondaryColour->colour().setValue(d.secondary_line_color, nullptr);
    secondaryOpacity.setValue(d.secondary_line_opacity, nullptr);
    secondaryDensity.setValue(d.secondary_line_density, nullptr);
    horizonColour->colour().setValue(d.horizon_line_color, nullptr);
    horizonOpacity.setValue(d.horizon_line_opacity, nullptr);
    for (size_t i = 0; i < 3; ++i) {
        const Picture::VanishingPoint& v = d.points[i];
        VanishingPointSources& s = points[i];
        s.enable.setValue(v.enable, nullptr);
        // x values are divided by the width and y values by the height, the reverse of what
        // writeFraction does.
        s.x.setValue(GuideFixedToFraction(v.position.x, width), nullptr);
        s.y.setValue(GuideFixedToFraction(v.position.y, height), nullptr);
        s.numControlPoints.setValue(v.num_control_points, nullptr);
        // Both control points are loaded whatever their number, so the sources also show the ones
        // not in use.
        s.cp1x.setValue(GuideFixedToFraction(v.control_points[0].x, width), nullptr);
        s.cp1y.setValue(GuideFixedToFraction(v.control_points[0].y, height), nullptr);
        s.cp2x.setValue(GuideFixedToFraction(v.control_points[1].x, width), nullptr);
        s.cp2y.setValue(GuideFixedToFraction(v.control_points[1].y, height), nullptr);
    }
}

void PerspectiveGuideDataSources::loadDocument(const Picture::canvas* c) {
    // Without a document the sources keep the values of the last one.
    if (c == nullptr) return;
    // Writing back would alter the record by rounding. On a canvas 1000 pixels wide an x of 65536
    // (1 pixel) reads as 0.001, which converts to 66 steps and so to 66000.
    mLoading = true;
    // Guides never set up only read as off: switching them on sets them up
    // from the default preset, so the other values stay as they are.
    if (c->perspective_guides.in_use) FromGuidesData(c->perspective_guides, c->height, c->width);
    else enabled.setValue(false, nullptr);
    mLoading = false;
    // The master switches' listeners, which otherwise do this, were held back during the load, so
    // the brush options are brought into line here.
    linkBrushOptions();
}

// Works on the current edit area's canvas and does nothing without one. A record in use overrides
// the sources; otherwise the sources, after the preset, fill the record.
void PerspectiveGuideDataSources::setUpGuides() {
    Document::EditArea* area = Document::EditArea::GetCurrent();
    Picture::canvas* shown = area != nullptr ? area->GetCanvas() : nullptr;
    if (shown == nullptr) return;
    if (shown->perspective_guides.in_use) {
        FromGuidesData(shown->perspective_guides, shown->height, shown->width);
    } else {
        // Marked before the source is switched on: that call can run onMasterSwitch, which would
        // start the set-up again if it still found the main canvas's guides not in use.
        shown->perspective_guides.in_use = true;
        enabled.setValue(true, nullptr);
        // The default preset, then every source's value, reach the record.
        (void)PerspectiveGuidesPresets::getInstance().applyDefaultPreset();
        FromDataSources();
    }
    shown->Invalidate();
}

// Serves both switches, with snapping telling which one changed. Set-up happens only when a switch
// goes on and the main canvas's guides are not in use; switching off just writes the value.
void PerspectiveGuideDataSources::onMasterSwitch(bool snapping) {
    Picture::canvas* main = Picture::canvas::GetCanvasMainBuffer();
    if (main == nullptr) return;
    const bool on = snapping ? snappingEnabled.getValue() : enabled.getValue();
    if (on && !main->perspective_guides.in_use) {
        setUpGuides();
        // Turning snapping on first also turns on the guides and their primary lines. This follows
        // setUpGuides, so it prevails over whatever the preset chose.
        if (snapping) {
            primaryVisible.setValue(true, nullptr);
            enabled.setValue(true, nullptr);
        }
    }
    // Reads the source again instead of using on, because the set-up in between may have changed
    // it.
    writeAndRedraw([this, snapping](Picture::canvas& c) {
        if (snapping)
            c.perspective_guides.snap = snappingEnabled.getValue();
        else
            c.perspective_guides.enabled = enabled.getValue();
    });
    linkBrushOptions();
}

void PerspectiveGuideDataSources::linkBrushOptions() {
    BrushParamsDataSource& options = brush_params_data_source();
    // Align to path and guide snapping exclude each other, and snapping wins. This looks at the
    // snapping switch alone, even when the guides are off.
    if (options.GetAlignToPath() && snappingEnabled.getValue()) options.SetAlignToPath(false);
    options.SetAlignToPathEnabled(can_align_to_path());
    // Needs both switches: snapping on with the guides off leaves the guided brush off.
    options.SetPerspectiveGuidedBrush(enabled.getValue() && snappingEnabled.getValue());
}

} // namespace Zantiq::Orvella::Transform
