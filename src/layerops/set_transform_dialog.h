// The "Set Transform" dialog: the scales (percent), the angle and the slant
// (degrees) of the current reference layer typed in, with whether it keeps
// its source's path selections and whether it renders with interpolation,
// applied as one undo step that keeps the source's middle where it was. Its
// data sources live while the program runs (not kept between runs):
//   "Dialog-Set-Transform-ReferenceString"  wide string, the source's size
//   "Dialog-Set-Transform-Horizontal", "-Vertical"  float, percent
//   "Dialog-Set-Transform-Angle", "-Slant"          float, degrees
//   "Dialog-Set-Transform-RetrainAlpha"             bool, the retain flag
//   "Dialog-Set-Transform-AspectRatio"              bool, scales kept equal
//   "Dialog-Set-Transform-Fast"                     bool, interpolation on
#pragma once

#include <functional>
#include <string>

#include "databinding/data_source.h"
#include "databinding/reflect_binding.h"

namespace Zantiq::Orvella::LayerOps {

inline constexpr const wchar_t* kSetTransformLayout = L"Set Transform";

// Runs a dialog layout modally: 1 when confirmed.
using TransformDialogRunner = std::function<int(const std::wstring& layout)>;

class SetTransformDialog {
public:
    SetTransformDialog();
    SetTransformDialog(const SetTransformDialog&) = delete;
    SetTransformDialog& operator=(const SetTransformDialog&) = delete;

    // Runs the dialog for the main canvas's current reference layer; true
    // when a new transform was applied (one undo step, one set_transform
    // line). Scales outside 1 to 1000 % show the dialog again; a slant from
    // 80 to 90 degrees, Cancel or no dialog change nothing.
    bool run(const TransformDialogRunner& runDialog);

    template <class T> using Source = DataBinding::DataSource<T>;
    Source<std::wstring> reference{"Dialog-Set-Transform-ReferenceString", std::wstring(), false};
    Source<float> horizontal{"Dialog-Set-Transform-Horizontal", 0.0f, false};
    Source<float> vertical{"Dialog-Set-Transform-Vertical", 0.0f, false};
    Source<float> angle{"Dialog-Set-Transform-Angle", 0.0f, false};
    Source<float> slant{"Dialog-Set-Transform-Slant", 0.0f, false};
    Source<bool> retainAlpha{"Dialog-Set-Transform-RetrainAlpha", false, false};
    Source<bool> aspectRatio{"Dialog-Set-Transform-AspectRatio", false, false};
    Source<bool> fast{"Dialog-Set-Transform-Fast", false, false};

private:
    // With the aspect box checked, a scale from 1 to 1000 % is copied to the
    // other one (an equal value does not notify again, so this ends).
    void onHorizontalChanged(const DataBinding::IDataSource*);
    void onVerticalChanged(const DataBinding::IDataSource*);

    DataBinding::ReflectBinding<SetTransformDialog> mHorizontalBinding, mVerticalBinding;
};

// The program's one dialog, made on first use.
SetTransformDialog& SetTransform();

// The runner the Set Transform command shows its layout with (the program
// installs its own; without one the command does nothing).
void install_set_transform_runner(TransformDialogRunner run);
bool set_transform_dialog();

} // namespace Zantiq::Orvella::LayerOps
