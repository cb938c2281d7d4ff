// The Set Duplicate Transformation dialog: the offset, scales, rotation and
// slant Shapes > Duplicate moves each copy by. Its data sources (the layout
// "Set Duplicate Transformation" binds its controls to them) always open at
// their first values; OK stores the transform, held to its ranges, and
// records the "set_duplicate_transform" line.
//   "dlg-duplicate-transformation-dialog-hoffsettranslation" int 16.16 pixels, 100
//   "dlg-duplicate-transformation-dialog-voffsettranslation" int 16.16 pixels, 100
//   "dlg-duplicate-transformation-dialog-horizontalscaling"  int 16.16, 1
//   "dlg-duplicate-transformation-dialog-verticalscaling"    int 16.16, 1
//   "dlg-duplicate-transformation-dialog-aspectratio"        bool: the vertical scale follows
//   "dlg-duplicate-transformation-dialog-rotationangle"      int 16.16 radians, 0
//   "dlg-duplicate-transformation-dialog-slant"              int 16.16 radians, 0
// The two angles show and are typed in degrees through the formatter source
// "dlg-duplicate-transformation-dialog-degrees".
#pragma once

#include <cstdint>
#include <string>

#include "databinding/data_formatter.h"
#include "databinding/data_source.h"
#include "databinding/reflect_binding.h"
#include "shapes/shape_blend_dialog.h"

namespace Zantiq::Orvella::Shapes {

inline constexpr const wchar_t* kDuplicateTransformLayout = L"Set Duplicate Transformation";

// A 16.16 angle in radians shown and typed in degrees.
class DegreesFormatter : public Zantiq::Orvella::DataBinding::IDataFormatter {
public:
    std::wstring represent(const Zantiq::Orvella::DataBinding::IDataSource* source,
                           Zantiq::Orvella::DataBinding::IFormatHost* host) override;
    void parse(const std::wstring& text, Zantiq::Orvella::DataBinding::IDataSource* source) override;
};

// What OK stores: offsets in 16.16 pixels, scales 16.16, angles in degrees
// (each held to its range) and the angles as 16.16 radians.
struct duplicate_transform_values {
    int32_t h_offset = 0, v_offset = 0;
    int32_t h_scale = 0x10000, v_scale = 0x10000;
    double rotation_degrees = 0, slant_degrees = 0;
    int32_t rotation = 0, slant = 0;
};

class DialogSetDuplicateTransformation {
public:
    DialogSetDuplicateTransformation();
    ~DialogSetDuplicateTransformation();
    DialogSetDuplicateTransformation(const DialogSetDuplicateTransformation&) = delete;
    DialogSetDuplicateTransformation& operator=(const DialogSetDuplicateTransformation&) = delete;

    // Runs the dialog; on OK stores the transform and records its line.
    bool execute(const dialog_runner& run);
    // The values OK would store from the sources as they stand.
    duplicate_transform_values held_values();

    void onHorizontalScalingChanged(const Zantiq::Orvella::DataBinding::IDataSource* source);
    void onVerticalScalingChanged(const Zantiq::Orvella::DataBinding::IDataSource* source);
    void onConstraintChanged(const Zantiq::Orvella::DataBinding::IDataSource* source);

    Zantiq::Orvella::DataBinding::DataSource<int> mHOffset, mVOffset, mHScale, mVScale;
    Zantiq::Orvella::DataBinding::DataSource<bool> mAspect;
    Zantiq::Orvella::DataBinding::DataSource<int> mRotation, mSlant;

private:
    DegreesFormatter mDegrees;
    Zantiq::Orvella::DataBinding::DataSource<Zantiq::Orvella::DataBinding::IDataFormatter*> mDegreesFormat;
    Zantiq::Orvella::DataBinding::ReflectBinding<DialogSetDuplicateTransformation> mHListener, mVListener,
        mAspectListener;
    bool mShown = false;
};

// Set Duplicate Transform: the dialog; true when the user confirmed.
bool set_duplicate_transform(const dialog_runner& run);

} // namespace Zantiq::Orvella::Shapes
