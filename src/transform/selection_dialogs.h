// The Rotate Selection and Scale Selection dialogs of an open transform: each
// change of the angle or of a scale factor reshapes the frame as it was when
// the dialog opened and redraws the preview; the flips are a scale by -1
// along one axis without a dialog. The Orientation menu's items open them on
// the open transform and commit it as one undo step.
#pragma once

#include <string>

#include "databinding/data_source.h"
#include "databinding/reflect_binding.h"
#include "platform/core/registered.h"

namespace Zantiq::Orvella::Transform {

class TransformSession;

inline constexpr const wchar_t* kRotateSelectionLayout = L"Rotate Selection";
inline constexpr const wchar_t* kScaleSelectionLayout = L"Scale Selection";
inline constexpr const char* kRotateAngleSource = "Dialog-Rotate-Angle-Percent";
inline constexpr const char* kScaleHorizontalSource = "Dialog-Scale-Horiz-Percent";
inline constexpr const char* kScaleVerticalSource = "Dialog-Scale-Verti-Percent";
inline constexpr const char* kScaleRatioSource = "Dialog-Scale-Ratio";

// Runs a dialog layout modally. Headless: no dialog (0), which changes
// nothing.
class ITransformDialogHost {
public:
    virtual ~ITransformDialogHost() = default;
    // 1 when the user confirmed the dialog.
    virtual int run_dialog(const std::wstring& /*layout*/) { return 0; }
};
using TransformDialogHost = Registered<ITransformDialogHost>;

// The angle (radians) turns the frame about its centre.
class RotateSelectDialog {
public:
    explicit RotateSelectDialog(TransformSession* session);
    RotateSelectDialog(const RotateSelectDialog&) = delete;
    RotateSelectDialog& operator=(const RotateSelectDialog&) = delete;

    // Runs the dialog; the answer of the host (1: confirmed).
    int execute();
    void onAngleRotateChanged(const DataBinding::IDataSource* source);

    DataBinding::DataSource<float> angle{kRotateAngleSource, 0.0f, false};

private:
    TransformSession* mSession;
    DataBinding::ReflectBinding<RotateSelectDialog> mAngleBinding;
};

// The factors (1 keeps the side, -1 mirrors it) scale the frame about its
// centre; with the ratio on, a change of one factor sets the other too.
class ScaleSelectDialog {
public:
    explicit ScaleSelectDialog(TransformSession* session);
    ScaleSelectDialog(const ScaleSelectDialog&) = delete;
    ScaleSelectDialog& operator=(const ScaleSelectDialog&) = delete;

    int execute();
    void executeHorizontalFlip();
    void executeVerticalFlip();
    void onHorizontalScaleChanged(const DataBinding::IDataSource* source);
    void onVerticalScaleChanged(const DataBinding::IDataSource* source);

    DataBinding::DataSource<float> horizontal{kScaleHorizontalSource, 1.0f, false};
    DataBinding::DataSource<float> vertical{kScaleVerticalSource, 1.0f, false};
    DataBinding::DataSource<bool> ratio{kScaleRatioSource, true, false};

private:
    void attach();
    void scaleFrame();

    TransformSession* mSession;
    DataBinding::ReflectBinding<ScaleSelectDialog> mHorizontalBinding;
    DataBinding::ReflectBinding<ScaleSelectDialog> mVerticalBinding;
    bool mAttached = false;
};

// The menu items "MenuOrientation|RotateDlg", "ScaleDlg",
// "FlipHorizontalTransform" and "FlipVerticalTransform".
void AttachSelectionDialogCommands();

} // namespace Zantiq::Orvella::Transform
