// The Shapes page group: five bits of the shape flags and three colours of
// the shape preference record, read when the group is made and written back
// on Commit.
#include "prefs/shapes_page.h"

#include "prefs/prefs_dialog_host.h"

#include <array>

using namespace Zantiq::Orvella::Prefs::PrefsDialog;

namespace {
constexpr std::array<UInt32, 5> kFlagBits = {0x01, 0x02, 0x04, 0x08, 0x10};
} // namespace

ShapesDataSources::ShapesDataSources()
    : mOnDrawFill("preferences-shapes-color-ondraw-fill", false, false),
      mOnDrawStroke("preferences-shapes-color-ondraw-stroke", true, false),
      mOnCloseFill("preferences-shapes-color-onclose-fill", false, false),
      mOnCloseStroke("preferences-shapes-color-onclose-stroke", true, false),
      mBigHandles("preferences-shapes-big-handles", false, false),
      mWingBezier("preferences-shapes-wing-bezier", 0, false),
      mOutlinePath("preferences-shapes-outline-path", 0, false),
      mPointAnchor("preferences-shapes-point-anchor", 0, false) {
    const unsigned char* record = ShapePrefsRecord();
    const UInt32 flags = getField<UInt32>(record, ShapeField::shape_flags);
    const std::array<BoolSource*, 5> bits = {&mOnDrawFill, &mOnDrawStroke, &mOnCloseFill,
                                             &mOnCloseStroke, &mBigHandles};
    for (std::size_t i = 0; i < bits.size(); ++i)
        bits[i]->setValue((flags & kFlagBits[i]) != 0, nullptr);
    mWingBezier.setValue(getField<UInt32>(record, ShapeField::wing_bezier_color), nullptr);
    mOutlinePath.setValue(getField<UInt32>(record, ShapeField::outline_path_color), nullptr);
    mPointAnchor.setValue(getField<UInt32>(record, ShapeField::point_anchor_color), nullptr);
}

void ShapesDataSources::Commit() {
    unsigned char* record = ShapePrefsRecord();
    UInt32 flags = getField<UInt32>(record, ShapeField::shape_flags);
    const std::array<const BoolSource*, 5> bits = {&mOnDrawFill, &mOnDrawStroke, &mOnCloseFill,
                                                   &mOnCloseStroke, &mBigHandles};
    for (std::size_t i = 0; i < bits.size(); ++i)
        flags = bits[i]->getValue() ? (flags | kFlagBits[i]) : (flags & ~kFlagBits[i]);
    setField<UInt32>(record, ShapeField::shape_flags, flags);
    setField<UInt32>(record, ShapeField::wing_bezier_color, mWingBezier.getValue());
    setField<UInt32>(record, ShapeField::outline_path_color, mOutlinePath.getValue());
    setField<UInt32>(record, ShapeField::point_anchor_color, mPointAnchor.getValue());
}
