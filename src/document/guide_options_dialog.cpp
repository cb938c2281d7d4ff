/*
 * Lets the user edit one guide in a modal dialog and applies the answer to the document.
 * do_guide_ops_dialog converts the guide's 16.16 position to ruler units,
 * GuideOptionDialog::execute passes the values through named data sources and back, and only a
 * true result reaches the guide. The colour-for-all choice lives in a global, so the next dialog
 * opens with it. A false result can also mean that the guides were deleted.
 */
#include "document/guide_options_dialog.h"

#include <cmath>
#include <limits>

#include "picture/canvas.h"
#include "resources/app_utilities.h"
#include "resources/string_lists.h"

namespace Zantiq::Orvella::Document {

using DataBinding::IDataSource;

bool all_same_color = false;

namespace {

// The caution alert that asks before all guides go.
constexpr int kDeleteAllAlertList = 222;
constexpr int kDeleteAllAlertIndex = 143;

struct UnitFormat {
    float decimals;
    float step;
};
// Keeps decimals and step in agreement, so that one step changes the last digit shown: unit 4
// gives 2 decimals and a step of 0.01. Units 6 and 7 take the default of whole numbers.
UnitFormat FormatOfUnit(int16_t unit) {
    switch (unit) {
    case 1: return {0, 1.0f};
    case 4: return {2, 0.01f};
    case 2:
    case 3:
    case 5: return {3, 0.001f};
    default: return {0, 1.0f};
    }
}

} // namespace

// mPosFormat publishes this object's address, so the dialog must stay where it is while the
// sources are in use.
GuideOptionDialog::GuideOptionDialog(Picture::canvas* target)
    : mTarget(target),
      mPosType("Guid-Dlg-PosType", std::wstring(), false),
      mPosUnit("Guid-Dlg-PosUnit", std::wstring(), false),
      mPosValue("Guide-Dlg-PosValue", 0.0f, false),
      mColor("Guide-Dlg-Color", 0u, false),
      mForAll("Guide-Dlg-ForAll", false, false),
      mLocked("Guide-Dlg-Locked", false, false),
      mInputEnabled("Guide-Dlg-InputEnabled", true, false),
      mDeleteAll("Guide-Dlg-DeleteAll", false, false),
      mPosFormat("Guid-Dlg-PosFormat", this, false) {}

GuideOptionDialog::~GuideOptionDialog() = default;

void GuideOptionDialog::onDeleteAllChanged(const IDataSource*) {
    mInputEnabled.setValue(!mDeleteAll.getValue(), nullptr);
}

bool GuideOptionDialog::execute(const std::wstring& positionLabel, const std::wstring& unitName,
                                double maxValue, float decimals, float step, double& value,
                                unsigned int& color, bool& forAll, unsigned char& locked) {
    setMin(0.0);
    setMax(maxValue);
    setPrecision(short(decimals));
    setStep(step);
    mPosType.setValue(positionLabel, nullptr);
    mPosUnit.setValue(unitName, nullptr);
    mPosValue.setValue(float(value), nullptr);
    mColor.setValue(color, nullptr);
    mForAll.setValue(forAll, nullptr);
    mLocked.setValue(locked != 0, nullptr);
    mInputEnabled.setValue(true, nullptr);
    mDeleteAll.setValue(false, nullptr);
    // Bound after the starting values are set, so on a fresh dialog those writes don't run the
    // handler.
    mDeleteAllBinding.bind(&mDeleteAll, this, &GuideOptionDialog::onDeleteAllChanged, false);

    IDocumentDialogs& dialogs = DocumentDialogs::get();
    if (dialogs.runModal("Guide Options") != 1) return false;
    if (!mDeleteAll.getValue()) {
        value = mPosValue.getValue();
        color = mColor.getValue();
        locked = mLocked.getValue() ? 1 : 0;
        forAll = mForAll.getValue();
        return true;
    }
    // Deleting frees the very guide being edited when it is in the canvas's lists, so the result
    // stays false and the caller must not touch that guide afterwards.
    if (dialogs.cautionAlert(kDeleteAllAlertList, kDeleteAllAlertIndex) == 1) delete_all_guides(mTarget);
    return false;
}

bool do_guide_ops_dialog(Picture::canvas* c, one_guide_rec* g, bool vertical) {
    if (c == nullptr || c->ruler == nullptr || g == nullptr) return false;
    const double R = c->resolution;
    const int16_t u = c->ruler->unit;
    const double extent = vertical ? c->bounds.right - c->bounds.left : c->bounds.bottom - c->bounds.top;
    double value = pixels2units(g->position / 65536.0, u, R, 0.0);
    const double maxValue = pixels2units(extent, u, R, 0.0);
    std::wstring label, unitName;
    GetIndexString(label, 1, short(vertical ? 493 : 494));
    GetIndexString(unitName, 6, u);
    const UnitFormat format = FormatOfUnit(u);

    GuideOptionDialog dialog(c);
    if (!dialog.execute(label, unitName, maxValue, format.decimals, format.step, value, g->color, all_same_color,
                        g->locked))
        return false;
    // Adding 0.5 before truncating rounds to the nearest 1/65536 pixel: 10.25 pixels give
    // 671744.5, cut to 671744.
    const double position = std::trunc(units2pixels(value, u, R, 0.0) * 65536.0 + 0.5);
    // A position that is not a number or beyond 16.16 leaves the guide where it was.
    if (std::isfinite(position) && position >= double(std::numeric_limits<int32_t>::min()) &&
        position <= double(std::numeric_limits<int32_t>::max()))
        g->position = int32_t(position);
    if (all_same_color)
        for (bool kind : {true, false})
            for (one_guide_rec* other : guides_of(c, kind)) other->color = g->color;
    c->changes = true;
    return true;
}

} // namespace Zantiq::Orvella::Document
