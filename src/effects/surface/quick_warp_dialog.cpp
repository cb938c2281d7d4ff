// The Quick Warp dialog.
#include "effects/surface/quick_warp_dialog.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "databinding/typed_data_source.h"
#include "effects/dialog_slider_ends.h"

namespace Zantiq::Orvella::Effects {

// Keeps a dialog's shape, power and angle in data sources and copies them into the effect's
// record. This table ties each shape to its source names and starting values, and a row's index is
// the type number stored in the record. Choosing a name loads that row's starting values, while
// moving a slider changes only its own amount. Either change then asks for a new preview. Setup
// fills the record before creating the effect, and a reset holds previews back until the record is
// whole again.
const std::array<QuickWarpShapeRow, kQuickWarpShapes>& quick_warp_shape_rows() {
    static const std::array<QuickWarpShapeRow, kQuickWarpShapes> rows{{
        {L"Sphere", "QuickWarp-Dialog-SpherePower", "QuickWarp-Dialog-SpherePowerEnabled",
         "QuickWarp-Dialog-SphereAnglefactor", "QuickWarp-Dialog-SphereSelected", 2.0f, 2.0f, true},
        {L"Bump", "QuickWarp-Dialog-BumpPower", "QuickWarp-Dialog-BumpPowerEnabled",
         "QuickWarp-Dialog-BumpAnglefactor", "QuickWarp-Dialog-BumpSelected", 0.0f, 0.0f, false},
        {L"Valley", "QuickWarp-Dialog-ValleyPower", "QuickWarp-Dialog-ValleyPowerEnabled",
         "QuickWarp-Dialog-ValleyAnglefactor", "QuickWarp-Dialog-ValleySelected", 0.0f, 0.0f,
         false},
        {L"Swirl", "QuickWarp-Dialog-SwirlPower", "QuickWarp-Dialog-SwirlPowerEnabled",
         "QuickWarp-Dialog-SwirlAnglefactor", "QuickWarp-Dialog-SwirlSelected", 0.0f, 0.0f, false},
        {L"Ripple", "QuickWarp-Dialog-RipplePower", "QuickWarp-Dialog-RipplePowerEnabled",
         "QuickWarp-Dialog-RippleAnglefactor", "QuickWarp-Dialog-RippleSelected", 0.0f, 0.0f, true},
    }};
    return rows;
}

namespace {

// The sphere's values, which the record holds until a name chooses a shape.
constexpr float kQuickWarpFirstPower = 2.0f, kQuickWarpFirstAngle = 2.0f;

// Both amounts pass through here before they reach the record, so it stays within the range the
// effect takes.
double QuickWarpHeld(double value) {
    // A NaN would pass through the clamp unchanged, so it becomes the least value instead.
    if (!(value == value)) return kQuickWarpLeast;
    return std::clamp(value, kQuickWarpLeast, kQuickWarpMost);
}

} // namespace

// The power starts enabled for every shape; the row's own setting takes effect when setType
// chooses the shape.
QuickWarpDialog::ShapeSources::ShapeSources(const QuickWarpShapeRow& row)
    : power(row.powerSource, row.startPower, true),
      powerEnabled(row.powerEnabledSource, true, true),
      angle(row.angleSource, row.startAngle, true) {}

// The shapes and the selected flags are listed in table order because setType uses one index for
// the row, the sources, the flag and the type.
QuickWarpDialog::QuickWarpDialog()
    : shapes{ShapeSources(quick_warp_shape_rows()[0]), ShapeSources(quick_warp_shape_rows()[1]),
             ShapeSources(quick_warp_shape_rows()[2]), ShapeSources(quick_warp_shape_rows()[3]),
             ShapeSources(quick_warp_shape_rows()[4])},
      typeSource(kQuickWarpTypeName, quick_warp_shape_rows()[0].name, true),
      selected{DataBinding::ResettableDataSource<bool>(quick_warp_shape_rows()[0].selectedSource,
                                                       true, true),
               DataBinding::ResettableDataSource<bool>(quick_warp_shape_rows()[1].selectedSource,
                                                       false, true),
               DataBinding::ResettableDataSource<bool>(quick_warp_shape_rows()[2].selectedSource,
                                                       false, true),
               DataBinding::ResettableDataSource<bool>(quick_warp_shape_rows()[3].selectedSource,
                                                       false, true),
               DataBinding::ResettableDataSource<bool>(quick_warp_shape_rows()[4].selectedSource,
                                                       false, true)} {
    // Until a stored name chooses a shape, the record is the sphere.
    params.type = 0;
    params.power = kQuickWarpFirstPower;
    params.angle_factor = kQuickWarpFirstAngle;
}

QuickWarpDialog::~QuickWarpDialog() {
    // The listeners point back to this dialog, so they are taken off before the sources are
    // finalized.
    disconnect();
    for (ShapeSources& shape : shapes) {
        shape.power.finalize();
        shape.powerEnabled.finalize();
        shape.angle.finalize();
    }
    typeSource.finalize();
    for (auto& flag : selected)
        flag.finalize();
}

void QuickWarpDialog::disconnect() {
    for (ShapeSources& shape : shapes) {
        shape.power.unregisterForChangeNotifications(&shape.powerListener);
        shape.angle.unregisterForChangeNotifications(&shape.angleListener);
    }
    typeSource.unregisterForChangeNotifications(&typeListener);
}

void QuickWarpDialog::storePower(double value) {
    params.power = QuickWarpHeld(value);
}
void QuickWarpDialog::storeAngle(double value) {
    params.angle_factor = QuickWarpHeld(value);
}

bool QuickWarpDialog::setupEffect() {
    for (ShapeSources& shape : shapes) {
        shape.powerListener.bind(&shape.power, this, &QuickWarpDialog::onPowerSliderChanged, false);
        shape.angleListener.bind(&shape.angle, this, &QuickWarpDialog::onAngleSliderChanged, false);
    }
    typeListener.bind(&typeSource, this, &QuickWarpDialog::onTypeChanged, false);
    // The sphere's type and slider values go in first as a fallback: if the type source holds a
    // name not in the table, setType changes nothing and these remain.
    params.type = 0;
    storePower(double(shapes[0].power.getValue()));
    storeAngle(double(shapes[0].angle.getValue()));
    setType(typeSource.getValue());
    // The effect is given the address of the dialog's own record, already filled in; if it cannot
    // be created, there is no first run.
    if (!createEffect(kQuickWarpName, &params, false, kQuickWarpToken)) return false;
    executeEffect();
    return true;
}

// Loads the row's starting values into the sliders, so going back to a shape used earlier does not
// bring back the amounts set there. A name not in the table leaves sources and record as they
// were.
void QuickWarpDialog::setType(std::wstring type) {
    const auto& rows = quick_warp_shape_rows();
    const auto found = std::find_if(rows.begin(), rows.end(),
                                    [&](const QuickWarpShapeRow& r) { return type == r.name; });
    if (found == rows.end()) return;
    const auto chosen = size_t(found - rows.begin());
    ShapeSources& shape = shapes[chosen];
    shape.powerEnabled.setValue(found->powerEnabled, nullptr);
    shape.power.setValue(found->startPower, nullptr);
    shape.angle.setValue(found->startAngle, nullptr);
    // The other flags are cleared before the chosen one is set, so two shapes are not shown as
    // selected together at the end of a change.
    for (size_t i = 0; i < selected.size(); ++i)
        if (i != chosen) selected[i].setValue(false, nullptr);
    selected[chosen].setValue(true, nullptr);
    // The amounts are read back from the sources and held to the range, so the record follows what
    // the sliders carry.
    storePower(double(shape.power.getValue()));
    storeAngle(double(shape.angle.getValue()));
    // The type is the row's index; for example Swirl, the fourth row, gives 3.
    params.type = int16_t(chosen);
}

// One handler serves the power sliders of all the shapes, as the record has a single power. A
// source that does not hold a float is ignored.
void QuickWarpDialog::onPowerSliderChanged(const DataBinding::IDataSource* source) {
    const auto* typed = dynamic_cast<const DataBinding::TypedDataSource<float>*>(source);
    if (typed == nullptr) return;
    storePower(double(typed->getValue()));
    executeEffectSoon();
}

void QuickWarpDialog::onAngleSliderChanged(const DataBinding::IDataSource* source) {
    const auto* typed = dynamic_cast<const DataBinding::TypedDataSource<float>*>(source);
    if (typed == nullptr) return;
    storeAngle(double(typed->getValue()));
    executeEffectSoon();
}

// The shape's starting values are in the record before the preview is asked for, so it does not
// mix the new shape with the old amounts.
void QuickWarpDialog::onTypeChanged(const DataBinding::IDataSource* source) {
    const auto* typed = dynamic_cast<const DataBinding::TypedDataSource<std::wstring>*>(source);
    if (typed == nullptr) return;
    setType(typed->getValue());
    executeEffectSoon();
}

void QuickWarpDialog::onResetEffect(const DataBinding::IEventSender* sender,
                                    const DataBinding::IEventArguments* arguments) {
    // The sources go back without a preview each; the record is then the
    // sphere whole, whatever order the sliders were reset in.
    const bool wasEnabled = executeEnabled;
    // Resetting a source can call the change handlers, which ask for a preview; the flag is
    // lowered for the whole sequence and its earlier value put back afterwards.
    executeEnabled = false;
    for (ShapeSources& shape : shapes) {
        shape.power.reset();
        shape.powerEnabled.reset();
        shape.angle.reset();
    }
    typeSource.reset();
    for (auto& flag : selected)
        flag.reset();
    // Resetting set every power to enabled, so setType is needed to bring back the row's own
    // setting, and it rewrites type, power and angle together.
    setType(typeSource.getValue());
    executeEnabled = wasEnabled;
    // The base class runs last, when the flag is restored and the record is complete.
    EffectsDialog::onResetEffect(sender, arguments);
}

// Its shapes show one look over their power and angle sources, before any
// other dialog's sliders.
extern const SliderEndsRow kQuickWarpShownEnds{10, [](const std::string& source)
                                                   -> std::optional<Commands::SliderEnds> {
    // Only an exact match with a power or angle source gets these ends; any other name returns no
    // value.
    for (const QuickWarpShapeRow& row : quick_warp_shape_rows())
        if (source == row.powerSource || source == row.angleSource)
            return shown_ends(kQuickWarpShown.least, kQuickWarpShown.most, kQuickWarpShown);
    return std::nullopt;
}};

} // namespace Zantiq::Orvella::Effects
