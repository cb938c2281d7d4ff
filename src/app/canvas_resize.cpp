// The Resize dialog's model: its sources, the rules that keep width, height
// and resolution together, and what OK does to the document.
#include "app/canvas_resize.h"

#include "app/framework_dialogs.h"
#include "app/headless_documents.h"
#include "picture/canvas.h"
#include "picture/picture_create.h"
#include "platform/strings/string_table.h"
#include "resample/resize_image.h"

#include <algorithm>
#include <cmath>

namespace Zantiq::Orvella::App {
namespace {


// Edits a document's size and resolution through data sources and applies them on OK. An edit of
// one source runs a handler that clamps the value, works out the others and writes them back with
// mHandlersOn off, so its own writes do not start the handlers again. The mDocument sizes stay as
// they were at construction, while the mBase sizes follow the last typed width or height. Nothing
// reaches the document until apply, which resamples first and sets the resolution second.
float clampSize(float size) { return std::clamp(size, 1.0f, float(kMaxDocumentSide)); }
float clampResolution(float resolution) {
    return std::clamp(resolution, float(kLeastDocumentResolution), float(kMostDocumentResolution));
}

std::wstring replaceSize(std::wstring text, long size) {
    const std::wstring marker = L"{size}";
    const std::size_t at = text.find(marker);
    if (at != std::wstring::npos) text.replace(at, marker.size(), std::to_wstring(size));
    return text;
}

} // namespace

CanvasResizeDialog::CanvasResizeDialog(canvas* document)
    : mDocument(document), mDocumentWidth(float(document->width)), mDocumentHeight(float(document->height)),
      mAspect(mDocumentWidth / mDocumentHeight), mBaseResolution(clampResolution(document->resolution)),
      mBaseWidth(mDocumentWidth), mBaseHeight(mDocumentHeight) {
    mHandlersOn = false;
    mResolution.setValue(mBaseResolution, nullptr);
    mWidth.setValue(mDocumentWidth, nullptr);
    mHeight.setValue(mDocumentHeight, nullptr);
    mHandlersOn = true;
    // Registered after the sources are filled, so the starting values are not taken for user
    // edits.
    mWidth.registerForChangeNotifications(&mWidthBinding, false);
    mHeight.registerForChangeNotifications(&mHeightBinding, false);
    mResolution.registerForChangeNotifications(&mResolutionBinding, false);
    mConstrain.registerForChangeNotifications(&mConstrainBinding, false);
    mWidthLabel.setValue(std::to_wstring(document->width), nullptr);
    mHeightLabel.setValue(std::to_wstring(document->height), nullptr);
    mCurrentSizeLabel.setValue(fileSizeText(mDocumentWidth, mDocumentHeight), nullptr);
    freezeSizeFields();
    updateLabels();
}

CanvasResizeDialog::~CanvasResizeDialog() = default;

std::wstring CanvasResizeDialog::fileSizeText(float width, float height) {
    // Four bytes a pixel, in whole kilobytes, counted from 1.
    const long kilobytes = long(int32_t(width)) * 4 * long(int32_t(height)) / 1024 + 1;
    const Utility::String::Table* table = Utility::String::Table::instance();
    if (kilobytes < 1024) return replaceSize(table->getString(L"CanvasResizeDialog", L"KBUnit"), kilobytes);
    // The added 1 rounds up past a whole unit: 1000 by 500 pixels make 1954 kilobytes, shown as
    // 1954 / 1024 + 1 = 2.
    return replaceSize(table->getString(L"CanvasResizeDialog", L"MBUnit"), kilobytes / 1024 + 1);
}

void CanvasResizeDialog::setSizes(float width, float height) {
    // The earlier state is put back instead of plain true, so a call made while handlers are off
    // leaves them off.
    const bool was = mHandlersOn;
    mHandlersOn = false;
    mWidth.setValue(width, nullptr);
    mHeight.setValue(height, nullptr);
    mHandlersOn = was;
}

// The document's proportions always hold: the other side follows the one
// edited, and yields when its own limit is reached.
void CanvasResizeDialog::onWidthEdited(const DataBinding::IDataSource*) {
    if (!mHandlersOn) return;
    // With an aspect of 2, a typed width of 1 gives height 0.5, which is raised to 1, and the
    // width then becomes 2.
    const float height = clampSize(clampSize(mWidth.getValue()) / mAspect);
    const float width = height * mAspect;
    setSizes(width, height);
    mBaseWidth = width, mBaseHeight = height;
    updateLabels();
}

void CanvasResizeDialog::onHeightEdited(const DataBinding::IDataSource*) {
    if (!mHandlersOn) return;
    // With an aspect of 2, a typed height at the side limit asks for twice that width; the width
    // stops at the limit and the height drops to half of it.
    const float width = clampSize(clampSize(mHeight.getValue()) * mAspect);
    const float height = width / mAspect;
    setSizes(width, height);
    mBaseWidth = width, mBaseHeight = height;
    updateLabels();
}

// A new resolution scales the size last typed (the document's when none
// was), unless Constrain keeps the pixels.
void CanvasResizeDialog::onResolutionEdited(const DataBinding::IDataSource*) {
    if (!mHandlersOn) return;
    const float resolution = clampResolution(mResolution.getValue());
    // The scale is taken from the opening resolution, so repeated edits do not compound: if 72 and
    // 144 are both in range, a 1000 by 500 base at 72 becomes 2000 by 1000 at 144 and returns to
    // 1000 by 500 at 72.
    const float scale = resolution / mBaseResolution;
    if (!mConstrain.getValue()) setSizes(clampSize(mBaseWidth * scale), clampSize(mBaseHeight * scale));
    // Writing the clamped value back would otherwise call this handler again.
    mHandlersOn = false;
    mResolution.setValue(resolution, nullptr);
    mHandlersOn = true;
    updateLabels();
}

void CanvasResizeDialog::onConstrainChanged(const DataBinding::IDataSource*) {
    freezeSizeFields();
    // The base sizes are not touched while Constrain is on, so turning it off brings the last
    // typed size back.
    if (mConstrain.getValue()) setSizes(mDocumentWidth, mDocumentHeight);
    else setSizes(mBaseWidth, mBaseHeight);
    updateLabels();
}

void CanvasResizeDialog::freezeSizeFields() {
    const bool editable = !mConstrain.getValue();
    mWidthEnabled.setValue(editable, nullptr);
    mHeightEnabled.setValue(editable, nullptr);
}

void CanvasResizeDialog::updateLabels() {
    mNewSizeLabel.setValue(fileSizeText(mWidth.getValue(), mHeight.getValue()), nullptr);
}

bool CanvasResizeDialog::execute() {
    // Any answer but 1 leaves the document alone, since the edits so far live only in the sources.
    if (RunFrameworkDialog(kCanvasResizeLayout) != 1) return false;
    apply();
    return true;
}

void CanvasResizeDialog::apply() {
    // The size change is one scale on both sides, in one undo step.
    const double scale = std::sqrt(double(mWidth.getValue()) * mHeight.getValue() /
                                   (double(mDocumentWidth) * mDocumentHeight));
    bool changed = false;
    // Differences up to a thousandth count as no change: 1000 by 500 to 2000 by 1000 gives scale 2
    // and resamples, while a scale of 1.0005 is skipped.
    if (std::isfinite(scale) && std::fabs(scale - 1.0) > 0.001) {
        // A resample that failed has said why; the document stays as it was.
        if (!resize_the_image(scale)) return;
        changed = true;
    }
    // Reached only when the resample succeeded or was not needed, so a failed one leaves the
    // resolution unchanged too.
    const float resolution = clampResolution(mResolution.getValue());
    if (resolution != mDocument->resolution) {
        mDocument->resolution = resolution;
        changed = true;
    }
    if (changed) mDocument->changes = true;
}

void canvas_resize() {
    canvas* document = canvas::GetCanvasMainBuffer();
    // The constructor divides width by height, and apply divides by their product, so an empty
    // document must stop here.
    if (document == nullptr || document->width <= 0 || document->height <= 0) return;
    CanvasResizeDialog dialog(document);
    (void)dialog.execute();
}

} // namespace Zantiq::Orvella::App
