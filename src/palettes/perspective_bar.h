// The perspective grid's property bar: the grid's on state, spacing,
// vanishing point, edges point and line colours as named data sources. The
// grid keeps its settings itself; a change in the bar goes to the grid's
// setter, and the grid writes every change it makes back into the bar
// (through its host), so the two agree. Nothing here is stored.
#pragma once

#include <cstdint>

#include "databinding/data_source.h"
#include "databinding/reflect_binding.h"
#include "palettes/selector_helpers.h"
#include "platform/binding/data_binding_types.h"
#include "platform/classic/mac_types.h"

namespace Zantiq::Orvella::Palettes {

class PerspectiveBar {
public:
    // The one bar, made on first use from the grid's values then.
    static PerspectiveBar* Instance();
    // Pulls the grid's values, then binds the handlers (each runs once at
    // once, which changes nothing in the grid).
    void Initialize();
    void Finalize() {}
    // Pulls colours, points and spacing from the grid; never the on state.
    void updateFromApp();

    void onHColorChanged(const DataBinding::IDataSource*);
    void onVColorChanged(const DataBinding::IDataSource*);
    void onPerspectiveOnChanged(const DataBinding::IDataSource*);
    void onSpacingChanged(const DataBinding::IDataSource*);
    void onVanishChanged(const DataBinding::IDataSource*);
    void onEdgesChanged(const DataBinding::IDataSource*);

    // What the grid writes back.
    void showOn(bool on) { mOn.setValue(on, nullptr); }
    void showSpacing(int32_t fixed) { mSpacing.setValue(fixed, nullptr); }
    void showVanish(Point p) { mVanish.setValue(ToGoodPoint(p), nullptr); }
    void showEdges(Point p) { mEdges.setValue(ToGoodPoint(p), nullptr); }
    void showColour(bool horizontal, uint32_t colour);

    ColorSelectorHelper& horizontalColour() { return mHorizontal; }
    ColorSelectorHelper& verticalColour() { return mVertical; }
    DataBinding::DataSource<bool>& on() { return mOn; }
    DataBinding::DataSource<int>& spacing() { return mSpacing; }
    DataBinding::DataSource<DataBinding::GoodPoint>& vanish() { return mVanish; }
    DataBinding::DataSource<DataBinding::GoodPoint>& edges() { return mEdges; }

    static DataBinding::GoodPoint ToGoodPoint(Point p) { return {double(p.h), double(p.v)}; }
    // A bar point as the grid takes it: each coordinate truncated toward zero
    // and held to the signed 16-bit range (a coordinate beyond it is not
    // wrapped round to the other side of the picture); false for a
    // coordinate that is not a number.
    static bool ToGridPoint(const DataBinding::GoodPoint& p, Point& out, bool& held);

private:
    PerspectiveBar();
    PerspectiveBar(const PerspectiveBar&) = delete;
    PerspectiveBar& operator=(const PerspectiveBar&) = delete;
    void pointChanged(const DataBinding::DataSource<DataBinding::GoodPoint>& source, bool vanish);

    ColorSelectorHelper mHorizontal;
    ColorSelectorHelper mVertical;
    DataBinding::DataSource<bool> mOn;
    DataBinding::VirtualReflectFixedSource mOnBindings;
    DataBinding::DataSource<int> mSpacing;
    DataBinding::VirtualReflectFixedSource mSpacingBindings;
    DataBinding::DataSource<DataBinding::GoodPoint> mVanish;
    DataBinding::VirtualReflectFixedSource mVanishBindings;
    DataBinding::DataSource<DataBinding::GoodPoint> mEdges;
    DataBinding::VirtualReflectFixedSource mEdgesBindings;
    bool mInitialized = false;
};

} // namespace Zantiq::Orvella::Palettes
