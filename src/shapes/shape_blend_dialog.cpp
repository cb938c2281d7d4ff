// The Blend dialog's sources and handlers, and the Blend command.
#include "shapes/shape_blend_dialog.h"

#include <cmath>

#include "platform/core/main_thread.h"
#include "shapes/shape_blend.h"
#include "shapes/shape_blend_script.h"

namespace Zantiq::Orvella::Shapes {

namespace {

// A whole number from the dialog's text, or 0 when it is none.
int whole_number(const std::wstring& text) {
    try {
        size_t used = 0;
        // stol throws on text that does not start with a number or does not fit in a long; the
        // catch turns both into 0.
        const long v = std::stol(text, &used);
        // The whole text has to be used up, so L"3" gives 3 but L"3x" gives 0. The ranges in
        // execute start at 1, so a 0 is refused there.
        return used == text.size() && v > -1000 && v < 1000 ? int(v) : 0;
    } catch (...) {
        return 0;
    }
}

} // namespace

BlendDialog::BlendDialog()
    : mSpacing("dlg-blend-dialog-spacing", L"1", true),
      mColour("dlg-blend-dialog-color", L"1", true),
      mSteps("dlg-blend-dialog-steps", 10.0f, true),
      mPerspective("dlg-blend-dialog-perspective", 1.0f, true),
      mArcLength("dlg-blend-dialog-arclenght", true, true),
      mAlign("dlg-blend-dialog-align", true, true),
      mConfirm("dlg-blend-dialog-confirm-enabled", true, true) {
    ORVELLA_ASSERT_MAIN_THREAD();
}

BlendDialog::~BlendDialog() {
    // Members are destroyed in reverse order, the listeners before the sources, so the listeners
    // are detached here while both still exist.
    mArcLength.unregisterForChangeNotifications(&mArcListener);
    mSteps.unregisterForChangeNotifications(&mStepsListener);
}

void BlendDialog::onStepsEditChanged(const Zantiq::Orvella::DataBinding::IDataSource*) {
    const float steps = mSteps.getValue();
    // The negated test also catches a NaN, which fails >= and becomes 1; 250 becomes 100.
    const float held = !(steps >= 1.0f) ? 1.0f : steps > 100.0f ? 100.0f : steps;
    if (held != steps) mSteps.setValue(held, nullptr);
}

void BlendDialog::onArcChanged(const Zantiq::Orvella::DataBinding::IDataSource*) {
    const bool enabled = !(mOpen && mArcLength.getValue() && !mBlendable);
    if (mConfirm.getValue() != enabled) mConfirm.setValue(enabled, nullptr);
}

bool BlendDialog::execute(Picture::canvas* c, const dialog_runner& run) {
    // Judged once before the dialog runs; onArcChanged reads the stored answer instead of testing
    // the selection again.
    mBlendable = c != nullptr && tween_legal(c) == 0;
    mArcListener.bind(&mArcLength, this, &BlendDialog::onArcChanged, false);
    mStepsListener.bind(&mSteps, this, &BlendDialog::onStepsEditChanged, false);
    mOpen = true;
    const int result = run ? run(kBlendLayout) : 0;
    mOpen = false;
    if (result != 1) return false;
    const int ramp = whole_number(mSpacing.getValue()), space = whole_number(mColour.getValue());
    const float steps = mSteps.getValue(), perspective = mPerspective.getValue();
    if (ramp < 1 || ramp > 4 || space < 1 || space > 3) return false;
    // Both tests are negated so that a NaN is refused. A perspective from 0.5 to just under 100.5
    // is accepted because it rounds to 1..100 below.
    if (!(steps >= 1.0f && steps <= 100.0f) || !(perspective >= 0.5f && perspective < 100.5f)) return false;
    blend_settings& set = current_blend_settings();
    set.ramp_kind = int16_t(ramp);
    set.color_space = int16_t(space);
    // Adding a half before truncating rounds to the nearest: 10.4 gives 10 and 10.5 gives 11.
    set.count = int16_t(std::trunc(steps + 0.5f));
    set.slope_factor = double(int16_t(std::trunc(perspective + 0.5f)));
    set.arc_length = mArcLength.getValue();
    set.align_start_points = mAlign.getValue();
    return true;
}

bool tweenloop(Picture::canvas* c, const dialog_runner& run) {
    ORVELLA_ASSERT_MAIN_THREAD();
    if (c == nullptr || tween_legal(c) != 0) return false;
    {
        // The inner block destroys the dialog, and so detaches its listeners, before the blend
        // starts.
        BlendDialog dialog;
        if (!dialog.execute(c, run)) return false;
    }
    if (!tweenproc(c)) return false;
    rec_blend();
    return true;
}

} // namespace Zantiq::Orvella::Shapes
