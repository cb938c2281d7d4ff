// The make-paper dialog: a paper grain made as a halftone screen of the
// chosen cell size, angle and spot pattern, previewed as the values change
// and added to the current paper library on confirmation.
#pragma once

#include "databinding/data_source.h"
#include "databinding/reflect_binding.h"
#include "platform/image/image_buffer.h"

#include <string>

namespace Zantiq::Orvella::App {

// The dialog's values and preview, registered by name while it lives; the
// cell size, angle and pattern are kept for the next opening.
class MakePaperTextureDialog {
public:
    static constexpr int kPreviewSide = 256;
    // The cell sizes and angles the dialog takes (pixels, radians).
    static constexpr float kSmallestSpacing = 1.0f, kLargestSpacing = 100.0f;
    static constexpr float kLargestAngle = 3.1415927f;

    MakePaperTextureDialog();
    ~MakePaperTextureDialog();
    MakePaperTextureDialog(const MakePaperTextureDialog&) = delete;
    MakePaperTextureDialog& operator=(const MakePaperTextureDialog&) = delete;

    // Rebuilds the preview from the current values.
    void onPreviewChanged(const DataBinding::IDataSource*);

    // Runs "Libraries/Make Paper"; on confirmation makes the paper. False,
    // with the reason, when it was confirmed but no paper was made.
    bool run(std::string& error);

    DataBinding::DataSource<float> spacing{"make-paper-spacing", 5.0f, true};
    DataBinding::DataSource<float> angle{"make-paper-angle", 0.0f, true};
    DataBinding::DataSource<std::wstring> name;
    DataBinding::DataSource<short> patterns{"make-paper-patterns", 1, true};
    DataBinding::DataSource<Platform::ImageBuffer*> rendered{"make-paper-rendered", nullptr, false};

private:
    Platform::ImageBuffer mPreview;
    DataBinding::ReflectBinding<MakePaperTextureDialog> mSpacingBinding, mAngleBinding, mPatternBinding;
};

} // namespace Zantiq::Orvella::App
