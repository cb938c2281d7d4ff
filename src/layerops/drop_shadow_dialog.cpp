// The Drop Shadow dialog's data sources and their mirrors into the settings.
#include "layerops/drop_shadow_dialog.h"

#include <algorithm>
#include <cmath>

namespace Zantiq::Orvella::LayerOps {

namespace {

// A slider's offset as whole pixels, truncated and held to 16 bits.
int16_t ShadowOffsetOf(float value) {
    // Infinity is turned away along with not a number, so it gives 0 and not an end of the range.
    if (!std::isfinite(value)) return 0;
    // The clamp must come before the cast, as converting a float that does not fit int16_t is
    // undefined. Truncation goes towards zero, so -7.9 gives -7. The ends match the script line's
    // dx and dy range.
    return int16_t(std::clamp(std::trunc(value), -32767.0f, 32767.0f));
}

// A slider's real held to a range; not a number gives the fallback.
float ShadowRealOf(float value, float least, float most, float fallback) {
    // std::clamp would pass not a number through, since its comparisons are all false. An infinity
    // also takes the fallback.
    return std::isfinite(value) ? std::clamp(value, least, most) : fallback;
}

} // namespace

// The settings are held by reference, so they must outlive the dialog. What they held before is
// overwritten by the sources' values.
DropShadowDialog::DropShadowDialog(DropShadowSettings& settings)
    : mSettings(settings), mReset(kResetEventName, this, &DropShadowDialog::onResetDropShadowEffect) {
    mXListener.bind(&xOffset, this, &DropShadowDialog::onXOffsetChanged, false);
    mYListener.bind(&yOffset, this, &DropShadowDialog::onYOffsetChanged, false);
    mOpacityListener.bind(&opacity, this, &DropShadowDialog::onOpacityChanged, false);
    mRadiusListener.bind(&radius, this, &DropShadowDialog::onRadiusChanged, false);
    mAngleListener.bind(&angle, this, &DropShadowDialog::onAngleChanged, false);
    mThinnessListener.bind(&thinness, this, &DropShadowDialog::onThinnessChanged, false);
    mCollapseListener.bind(&collapse, this, &DropShadowDialog::onCollapseChanged, false);
    // Restored values reach the settings now.
    onXOffsetChanged(&xOffset);
    onYOffsetChanged(&yOffset);
    onOpacityChanged(&opacity);
    onRadiusChanged(&radius);
    onAngleChanged(&angle);
    onThinnessChanged(&thinness);
    onCollapseChanged(&collapse);
}

uint16_t DropShadowDialog::opacity_setting(float value) {
    if (!std::isfinite(value)) value = kDefaultOpacity;
    value = std::clamp(value, 0.0f, 1.0f);
    // Adding 50 before dividing by 100 rounds to the nearest step: the default 0.6250019 gives
    // 40960, where a plain 0.625 would give 40959. At 1 the quotient is 65535.5, which truncates
    // to 65535 and still fits 16 bits.
    return uint16_t(std::trunc((value * 6553500.0f + 50.0f) / 100.0f));
}

// The handlers ignore their argument and read their own source, which lets the constructor call
// them directly.
void DropShadowDialog::onXOffsetChanged(const DataBinding::IDataSource*) {
    mSettings.x_offset = ShadowOffsetOf(xOffset.getValue());
}
void DropShadowDialog::onYOffsetChanged(const DataBinding::IDataSource*) {
    mSettings.y_offset = ShadowOffsetOf(yOffset.getValue());
}
void DropShadowDialog::onOpacityChanged(const DataBinding::IDataSource*) {
    mSettings.opacity = opacity_setting(opacity.getValue());
}
void DropShadowDialog::onRadiusChanged(const DataBinding::IDataSource*) {
    mSettings.radius = ShadowRealOf(radius.getValue(), 0.0f, kMostShadowRadius, 10.0f);
}
void DropShadowDialog::onAngleChanged(const DataBinding::IDataSource*) {
    // The angle is held, not wrapped: 7.0 becomes 6.2831855.
    mSettings.angle = ShadowRealOf(angle.getValue(), 0.0f, kMostAngle, 2.0f);
}
void DropShadowDialog::onThinnessChanged(const DataBinding::IDataSource*) {
    // The lower end stays above 0 because build_shadow_kernel refuses a thinness of 0.
    mSettings.thinness = ShadowRealOf(thinness.getValue(), kLeastThinness, 1.0f, 0.45f);
}
void DropShadowDialog::onCollapseChanged(const DataBinding::IDataSource*) {
    mSettings.collapse = collapse.getValue();
}

void DropShadowDialog::onResetDropShadowEffect(const DataBinding::IEventSender*,
                                               const DataBinding::IEventArguments*) {
    // Only the sources are reset here; the settings follow through the listeners bound in the
    // constructor.
    xOffset.reset();
    yOffset.reset();
    opacity.reset();
    radius.reset();
    angle.reset();
    thinness.reset();
    collapse.reset();
}

DropShadowDialog& drop_shadow_dialog() {
    // The first call also overwrites the process's settings, through the constructor.
    static DropShadowDialog dialog(DropShadowSettings::current());
    return dialog;
}

} // namespace Zantiq::Orvella::LayerOps
