// The make-paper dialog and its preview: every change of the cell size,
// the angle or the spot pattern builds the screen on a paper of its own and
// draws it into the preview; OK makes the paper in the current library.
#include "app/make_paper_dialog.h"

#include "content/content_services.h"
#include "content/types/paper.h"
#include "content/types/typed_libraries.h"
#include "platform/core/main_thread.h"
#include "resources/alerts.h"
#include "resources/string_lists.h"

#include <algorithm>
#include <cmath>

namespace Zantiq::Orvella::App {

namespace {

std::wstring DefaultName() {
    std::wstring name;
    if (!GetIndexString(name, 1, 6) || name.empty()) name = L"Untitled";
    return name;
}

// A stored or typed value the screen cannot take comes back into range.
float Clamped(float value, float low, float high, float otherwise) {
    return std::isfinite(value) ? std::clamp(value, low, high) : otherwise;
}

} // namespace

MakePaperTextureDialog::MakePaperTextureDialog() : name("make-paper-name", DefaultName(), false) {
    ORVELLA_ASSERT_MAIN_THREAD();
    mSpacingBinding.bind(&spacing, this, &MakePaperTextureDialog::onPreviewChanged, false);
    mAngleBinding.bind(&angle, this, &MakePaperTextureDialog::onPreviewChanged, false);
    mPatternBinding.bind(&patterns, this, &MakePaperTextureDialog::onPreviewChanged, false);
    onPreviewChanged(nullptr);
}

MakePaperTextureDialog::~MakePaperTextureDialog() {
    spacing.unregisterForChangeNotifications(&mSpacingBinding);
    angle.unregisterForChangeNotifications(&mAngleBinding);
    patterns.unregisterForChangeNotifications(&mPatternBinding);
    rendered.setValue(nullptr, nullptr);
}

void MakePaperTextureDialog::onPreviewChanged(const DataBinding::IDataSource*) {
    Content::Paper paper(L"preview");
    const bool made = paper.MakeFromPattern(Clamped(spacing.getValue(), kSmallestSpacing, kLargestSpacing, 5.0f),
                                            Clamped(angle.getValue(), 0.0f, kLargestAngle, 0.0f), patterns.getValue());
    mPreview.makeBlankPicture(kPreviewSide, kPreviewSide);
    const bool drawn = made && paper.CreatePreviewPicture(mPreview);
    rendered.setValue(drawn ? &mPreview : nullptr, nullptr);
    rendered.notify(nullptr);
}

bool MakePaperTextureDialog::run(std::string& error) {
    if (Content::LibraryDialogs().runDialog(L"Libraries/Make Paper") != 1) return true;
    if (!Content::PaperLibrary::Current()) {
        error = "no paper library is open";
        return false;
    }
    const float cell = Clamped(spacing.getValue(), kSmallestSpacing, kLargestSpacing, 5.0f);
    const float turn = Clamped(angle.getValue(), 0.0f, kLargestAngle, 0.0f);
    if (!Content::Paper::Make(name.getValue(), cell, turn, patterns.getValue())) {
        (void)stop_alert(kOutOfMemoryAlert);
        error = "the paper could not be made under that name";
        return false;
    }
    return true;
}

} // namespace Zantiq::Orvella::App
