// The perspective grid's property bar.
#include "palettes/perspective_bar.h"

#include <cmath>
#include <cstdint>

#include "document/grid.h"

namespace Zantiq::Orvella::Palettes {

namespace {

// A coordinate truncated toward zero and held to 16 bits.
bool PerspectiveBarCoordinate(double value, int16_t& out, bool& held) {
    if (std::isnan(value)) return false;
    const double whole = std::trunc(value);
    const double limited = whole < -32768.0 ? -32768.0 : whole > 32767.0 ? 32767.0 : whole;
    held = held || limited != whole;
    out = int16_t(limited);
    return true;
}

// The grid's spacing from a 16.16 bar value, rounded to whole pixels.
int64_t PerspectiveBarSpacing(int32_t fixed) { return (int64_t(fixed) + 0x8000) >> 16; }

} // namespace

PerspectiveBar::PerspectiveBar()
    : mHorizontal("perspective-grid-horizontal-color-id", "perspective-grid-horizontal-color",
                  get_horizontal_grid_color()),
      mVertical("perspective-grid-vertical-color-id", "perspective-grid-vertical-color", get_vertical_grid_color()),
      // The grid's own state rather than a plain false: its first handler
      // call then cannot turn a grid that is already on off.
      mOn("perspective-grid-on", get_perspective_grid_on(), false), mOnBindings(&mOn),
      mSpacing("perspective-grid-spacing", grid_spacing_value(), false), mSpacingBindings(&mSpacing),
      mVanish("perspective-grid-vanish", ToGoodPoint(get_grid_vanish()), false), mVanishBindings(&mVanish),
      mEdges("perspective-grid-edges", ToGoodPoint(get_grid_edges()), false), mEdgesBindings(&mEdges) {}

PerspectiveBar* PerspectiveBar::Instance() {
    static PerspectiveBar perspectiveBar;
    return &perspectiveBar;
}

bool PerspectiveBar::ToGridPoint(const DataBinding::GoodPoint& p, Point& out, bool& held) {
    held = false;
    Point converted{0, 0};
    if (!PerspectiveBarCoordinate(p.x, converted.h, held) || !PerspectiveBarCoordinate(p.y, converted.v, held))
        return false;
    out = converted;
    return true;
}

void PerspectiveBar::Initialize() {
    if (mInitialized) return;
    mInitialized = true;
    mHorizontal.Initialize();
    mVertical.Initialize();
    updateFromApp();
    (void)mHorizontal.colourBindings().bind(this, &PerspectiveBar::onHColorChanged, true);
    (void)mVertical.colourBindings().bind(this, &PerspectiveBar::onVColorChanged, true);
    (void)mOnBindings.bind(this, &PerspectiveBar::onPerspectiveOnChanged, true);
    (void)mSpacingBindings.bind(this, &PerspectiveBar::onSpacingChanged, true);
    (void)mVanishBindings.bind(this, &PerspectiveBar::onVanishChanged, true);
    (void)mEdgesBindings.bind(this, &PerspectiveBar::onEdgesChanged, true);
}

void PerspectiveBar::updateFromApp() {
    update_horizontal_grid_color();
    update_vertical_grid_color();
    update_grid_vanish();
    update_grid_edges();
    update_grid_spacing(false);
}

void PerspectiveBar::showColour(bool horizontal, uint32_t colour) {
    (horizontal ? mHorizontal : mVertical).colour().setValue(colour, nullptr);
}

void PerspectiveBar::onHColorChanged(const DataBinding::IDataSource*) {
    set_horizontal_grid_color(mHorizontal.colour().getValue());
}

void PerspectiveBar::onVColorChanged(const DataBinding::IDataSource*) {
    set_vertical_grid_color(mVertical.colour().getValue());
}

void PerspectiveBar::onPerspectiveOnChanged(const DataBinding::IDataSource*) {
    set_perspective_grid_on(mOn.getValue());
    // Without a view to show it in the grid stays as it was: so does the box.
    if (mOn.getValue() != get_perspective_grid_on()) showOn(get_perspective_grid_on());
}

void PerspectiveBar::onSpacingChanged(const DataBinding::IDataSource*) {
    const int32_t fixed = mSpacing.getValue();
    if (grid_spacing_changeproc(fixed)) return;
    // A spacing the grid refuses (none, or more than 32767 pixels) shows the
    // grid's again; one that rounds to the grid's stays as entered.
    if (PerspectiveBarSpacing(fixed) != int64_t(grid_spacing_value() >> 16)) showSpacing(grid_spacing_value());
}

void PerspectiveBar::pointChanged(const DataBinding::DataSource<DataBinding::GoodPoint>& source, bool vanish) {
    Point p{0, 0};
    bool held = false;
    const bool usable = ToGridPoint(source.getValue(), p, held);
    if (usable && (vanish ? set_grid_vanish(p) : set_grid_edges(p))) return;
    // Nothing the grid can take, or a coordinate held to the range: the bar
    // shows the grid's point rather than a value the grid does not have.
    if (!usable || held) vanish ? update_grid_vanish() : update_grid_edges();
}

void PerspectiveBar::onVanishChanged(const DataBinding::IDataSource*) { pointChanged(mVanish, true); }
void PerspectiveBar::onEdgesChanged(const DataBinding::IDataSource*) { pointChanged(mEdges, false); }

} // namespace Zantiq::Orvella::Palettes
