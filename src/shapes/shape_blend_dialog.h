// The Blend dialog and the Blend command: the dialog's data sources (the
// layout "Blend" binds its controls to them), which always open at their
// first values; OK sets the blend settings, then the command blends the
// selection and records the "blend" line.
//   "dlg-blend-dialog-spacing"     text: the ramp kind, "1" to "4"
//   "dlg-blend-dialog-color"       text: the colour space, "1" to "3"
//   "dlg-blend-dialog-steps"       float: shapes per pair, held to 1..100
//   "dlg-blend-dialog-perspective" float: taken as a whole number
//   "dlg-blend-dialog-arclenght"   bool: match points by arc length
//   "dlg-blend-dialog-align"       bool: align start points first
#pragma once

#include <functional>
#include <string>

#include "databinding/data_source.h"
#include "databinding/reflect_binding.h"
#include "picture/picture_forward.h"

namespace Zantiq::Orvella::Shapes {

inline constexpr const wchar_t* kBlendLayout = L"Blend";

// Runs a dialog layout modally; 1 when the user confirmed.
using dialog_runner = std::function<int(const std::wstring& layout)>;

class BlendDialog {
public:
    BlendDialog();
    ~BlendDialog();
    BlendDialog(const BlendDialog&) = delete;
    BlendDialog& operator=(const BlendDialog&) = delete;

    // Runs the dialog for the canvas's selection; true when the user
    // confirmed, after the settings have been set. The settings are only
    // taken when every value lies in its range (the dialog's texts could
    // hold anything); otherwise the answer is false and nothing changes.
    bool execute(Picture::canvas* c, const dialog_runner& run);

    void onArcChanged(const Zantiq::Orvella::DataBinding::IDataSource* source);
    void onStepsEditChanged(const Zantiq::Orvella::DataBinding::IDataSource* source);

    // Whether OK may be used: not while arc length is asked for on a
    // selection that cannot be blended.
    bool confirm_enabled() const { return mConfirm.getValue(); }

    Zantiq::Orvella::DataBinding::DataSource<std::wstring> mSpacing, mColour;
    Zantiq::Orvella::DataBinding::DataSource<float> mSteps, mPerspective;
    Zantiq::Orvella::DataBinding::DataSource<bool> mArcLength, mAlign, mConfirm;

private:
    Zantiq::Orvella::DataBinding::ReflectBinding<BlendDialog> mArcListener, mStepsListener;
    bool mBlendable = false;
    bool mOpen = false;
};

// The Blend command on the canvas: nothing without a blendable selection
// or when the dialog is cancelled; else the blend under one undo step and
// its script line. True when shapes were made.
bool tweenloop(Picture::canvas* c, const dialog_runner& run);

} // namespace Zantiq::Orvella::Shapes
