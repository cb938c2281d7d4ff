// The Set Duplicate Transformation dialog.
#include "shapes/shape_duplicate_dialog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cwchar>

#include "layerops/reference_layers.h"
#include "layerops/reference_tokens.h"
#include "platform/core/main_thread.h"

namespace Zantiq::Orvella::Shapes {

namespace DB = Zantiq::Orvella::DataBinding;

namespace {

// Runs the dialog that sets the stored duplicate transform. The data sources hold offsets and
// scales in 16.16 and angles in 16.16 radians, which DegreesFormatter shows and reads as degrees.
// execute binds the listeners and hands the layout to the runner; only a result of 1 makes it take
// the clamped held_values, write them into the shared transform and record the script line. While
// the dialog is shown, the listeners keep both scales equal if the aspect ratio is held.
constexpr double kHalfTurn = 3.14159265358979323846;
constexpr int32_t kLeastScale = 655, kMostScale = 0xA0000; // 0.01 to 10
// The offsets the script line carries, in pixels.
constexpr double kMostOffset = 32767, kLeastOffset = -32768;

double ToDegrees(int32_t radians) { return radians / 65536.0 / kHalfTurn * 180.0; }

// Degrees as 16.16 radians by way of a 16.16 half-turn fraction (205888 is
// the half turn in 16.16).
int32_t ToRadians(double degrees) {
    // For 90 degrees the fraction is 32768, half of a half turn, and 32768 * 205888 / 65536 gives
    // 102944, about 1.5708 in 16.16.
    const double halfTurns = std::trunc(degrees / 180.0 * 65536.0 + 0.5);
    return int32_t(std::trunc(halfTurns * 205888.0 / 65536.0));
}

int32_t HeldScale(int value) { return std::clamp<int32_t>(value, kLeastScale, kMostScale); }

int32_t HeldOffset(int value) {
    // Clamping in double lets the limits be written as pixels times 65536. Both results fit an
    // int32_t: the upper is 2147418112 and the lower is the smallest int32_t itself.
    return int32_t(std::clamp<double>(value, kLeastOffset * 65536.0, kMostOffset * 65536.0));
}

} // namespace

// Shows a 16.16 radian value as degrees with two decimals, so 51472 reads "45.00"; a source that
// holds no int gives empty text.
std::wstring DegreesFormatter::represent(const DB::IDataSource* source, Zantiq::Orvella::DataBinding::IFormatHost*) {
    const auto* angle = dynamic_cast<const DB::DataSource<int>*>(source);
    if (angle == nullptr) return L"";
    wchar_t text[32];
    std::swprintf(text, 32, L"%.2f", ToDegrees(angle->getValue()));
    return text;
}

void DegreesFormatter::parse(const std::wstring& text, DB::IDataSource* source) {
    auto* angle = dynamic_cast<DB::DataSource<int>*>(source);
    if (angle == nullptr) return;
    wchar_t* end = nullptr;
    const double degrees = std::wcstod(text.c_str(), &end);
    // Text that is no number, or too large a one, leaves the angle as it was.
    if (end == text.c_str() || !std::isfinite(degrees) || std::fabs(degrees) > 100000) return;
    angle->setValue(int(std::lround(degrees / 180.0 * kHalfTurn * 65536.0)), nullptr);
}

// The starting values are offsets of 100 pixels (0x640000), scales of 1.0 (0x10000), the aspect
// ratio held, and no rotation or slant.
DialogSetDuplicateTransformation::DialogSetDuplicateTransformation()
    : mHOffset("dlg-duplicate-transformation-dialog-hoffsettranslation", 0x640000, true),
      mVOffset("dlg-duplicate-transformation-dialog-voffsettranslation", 0x640000, true),
      mHScale("dlg-duplicate-transformation-dialog-horizontalscaling", 0x10000, true),
      mVScale("dlg-duplicate-transformation-dialog-verticalscaling", 0x10000, true),
      mAspect("dlg-duplicate-transformation-dialog-aspectratio", true, true),
      mRotation("dlg-duplicate-transformation-dialog-rotationangle", 0, true),
      mSlant("dlg-duplicate-transformation-dialog-slant", 0, true),
      mDegreesFormat("dlg-duplicate-transformation-dialog-degrees", &mDegrees, true) {
    ORVELLA_ASSERT_MAIN_THREAD();
}

// Detaches the listeners that execute bound, before the members they refer to are destroyed.
DialogSetDuplicateTransformation::~DialogSetDuplicateTransformation() {
    mHScale.unregisterForChangeNotifications(&mHListener);
    mVScale.unregisterForChangeNotifications(&mVListener);
    mAspect.unregisterForChangeNotifications(&mAspectListener);
}

void DialogSetDuplicateTransformation::onHorizontalScalingChanged(const DB::IDataSource* source) {
    if (!mShown || dynamic_cast<const DB::DataSource<int>*>(source) == nullptr) return;
    // The comparison ends the mutual updates: a horizontal scale of 2.0 is copied to the vertical
    // one, whose own listener then finds both equal and writes nothing.
    if (mAspect.getValue() && mVScale.getValue() != mHScale.getValue()) mVScale.setValue(mHScale.getValue(), nullptr);
}

void DialogSetDuplicateTransformation::onVerticalScalingChanged(const DB::IDataSource* source) {
    if (!mShown || dynamic_cast<const DB::DataSource<int>*>(source) == nullptr) return;
    if (mAspect.getValue() && mHScale.getValue() != mVScale.getValue()) mHScale.setValue(mVScale.getValue(), nullptr);
}

void DialogSetDuplicateTransformation::onConstraintChanged(const DB::IDataSource* source) {
    if (!mShown || dynamic_cast<const DB::DataSource<bool>*>(source) == nullptr) return;
    // When the ratio becomes held the horizontal scale wins; releasing it leaves both scales as
    // they are.
    if (mAspect.getValue() && mVScale.getValue() != mHScale.getValue()) mVScale.setValue(mHScale.getValue(), nullptr);
}

duplicate_transform_values DialogSetDuplicateTransformation::held_values() {
    auto& self = *this;
    duplicate_transform_values v;
    v.h_offset = HeldOffset(self.mHOffset.getValue());
    v.v_offset = HeldOffset(self.mVOffset.getValue());
    v.h_scale = HeldScale(self.mHScale.getValue());
    // With the ratio held, the clamped horizontal scale serves for both, whatever the vertical
    // source contains.
    v.v_scale = self.mAspect.getValue() ? v.h_scale : HeldScale(self.mVScale.getValue());
    v.rotation_degrees = std::clamp(ToDegrees(self.mRotation.getValue()), -360.0, 360.0);
    v.slant_degrees = std::clamp(ToDegrees(self.mSlant.getValue()), -89.0, 89.0);
    // The radians are derived from the clamped degrees, not from the sources, so the transform and
    // the recorded line describe the same angles.
    v.rotation = ToRadians(v.rotation_degrees);
    v.slant = ToRadians(v.slant_degrees);
    return v;
}

bool DialogSetDuplicateTransformation::execute(const dialog_runner& run) {
    mHListener.bind(&mHScale, this, &DialogSetDuplicateTransformation::onHorizontalScalingChanged, false);
    mVListener.bind(&mVScale, this, &DialogSetDuplicateTransformation::onVerticalScalingChanged, false);
    mAspectListener.bind(&mAspect, this, &DialogSetDuplicateTransformation::onConstraintChanged, false);
    mShown = true;
    // An empty runner counts as a result other than 1, so the stored transform stays as it was.
    const int result = run ? run(kDuplicateTransformLayout) : 0;
    mShown = false;
    if (result != 1) return false;
    const duplicate_transform_values v = held_values();
    namespace Ops = Zantiq::Orvella::LayerOps;
    // A reference to the shared transform, so these writes take effect for the next duplicate. The
    // dest fields get the bare offset, to which DuplicateOne adds the layer's centre.
    Picture::ref_trans& t = Ops::duplicate_transform();
    t.dest_x = v.h_offset;
    t.dest_y = v.v_offset;
    Ops::standard_xform s;
    s.h_scale = v.h_scale;
    s.v_scale = v.v_scale;
    s.angle = v.rotation;
    s.slant = v.slant;
    Ops::standard_xform_to_transform(s, t);
    // The line takes offsets in pixels, scales still in 16.16 and angles in degrees, with slant
    // before rotation.
    Ops::rec_set_duplicate_transform(v.h_offset / 65536.0, v.v_offset / 65536.0, v.h_scale, v.v_scale,
                                     v.slant_degrees, v.rotation_degrees);
    return true;
}

// Each call builds a new dialog object, and the result is true only if the transform was set.
bool set_duplicate_transform(const dialog_runner& run) {
    ORVELLA_ASSERT_MAIN_THREAD();
    DialogSetDuplicateTransformation dialog;
    return dialog.execute(run);
}

} // namespace Zantiq::Orvella::Shapes
