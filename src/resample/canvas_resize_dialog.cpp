// The Resize dialog's model: its properties and handlers, the formatters of
// the seven size units, the labels, and what OK does to the document.
#include "resample/canvas_resize_dialog.h"

#include "picture/canvas.h"
#include "picture/picture_create.h"
#include "picture/undo.h"
#include "picture/undo_entry.h"
#include "platform/core/main_thread.h"
#include "platform/strings/string_table.h"
#include "resample/resize_image.h"

#include <algorithm>
#include <cmath>

namespace Zantiq::Orvella::Resample {
namespace {

// Largest side in pixels for typed and scaled sizes; it is a float because sizes stay fractional
// until they are shown.
constexpr float kResizeMaxSide = 16382.0f;
constexpr float kResizeLeastResolution = 0.2f;
constexpr float kResizeMostResolution = 10000.0f;
// Pixels per unit at one pixel per inch, for inches, centimetres, points and
// picas; columns are two inches.
constexpr float kResizePointsPerInch = 72.27f;
constexpr float kResizePicasPerInch = 6.0225f;
constexpr float kResizeCentimetresPerInch = 2.54f;

float clampValue(float v, float low, float high) { return std::clamp(v, low, high); }
// The lower limit of one pixel keeps a side from reaching zero, which would break the ratios
// computed from it.
float clampSize(float v) { return clampValue(v, 1.0f, kResizeMaxSide); }
float clampResolution(float v) { return clampValue(v, kResizeLeastResolution, kResizeMostResolution); }

// Replaces the first marker with the number, so "{size} KB" with 40 gives "40 KB"; a text without
// the marker comes back unchanged.
std::wstring replaceSizeMarker(std::wstring text, int size) {
    const std::wstring marker = L"{size}";
    const std::size_t at = text.find(marker);
    if (at != std::wstring::npos) text.replace(at, marker.size(), std::to_wstring(size));
    return text;
}

// A formatter of a physical unit or of percent: its scale and the shown
// limits of one pixel to the largest side.
void setUnitFormatter(DataBinding::FloatDataFormatter& f, float scale) {
    // The scale is pixels per shown unit. For inches at 300 pixels per inch the limits are 1/300 =
    // 0.003 and 16382/300 = 54.6.
    f.setDataScaleFactor(scale);
    f.setMin(1.0 / scale);
    f.setMax(double(kResizeMaxSide) / scale);
}

} // namespace

CanvasResizeDlg::CanvasResizeDlg(const float& w, const float& h, ResizeDialogRunner run)
    : resolutionFormat("Dialog-FileNew-Resolution-Format", &resolutionInchFormatter, false),
      dimensionFormat("Dialog-FileNew-Dim-Format", &pixelFormatter, false),
      percentWidthFormat("Dialog-FileNew-Dim-Percent-Width-Format", &percentWidthFormatter, false),
      percentHeightFormat("Dialog-FileNew-Dim-Percent-Height-Format", &percentHeightFormatter, false),
      mRun(std::move(run)), resetHandler("onResizeReset", this, &CanvasResizeDlg::onReset) {
    ORVELLA_ASSERT_MAIN_THREAD();
    // The stored setting is restored without running its handler, so the working flag is copied by
    // hand. constrainAtOpen keeps the same value for onReset to put back.
    constrain = constrainAtOpen = constrainProperty.getValue();
    documentWidth = baseWidth = newWidth = typedWidth = w;
    documentHeight = baseHeight = newHeight = typedHeight = h;
    // Percent is a display of pixels: a 3000 pixel wide document has 30 pixels per percent, so a
    // stored 1500 shows as 50. The division needs a width above zero, which canvas_resize checks.
    pixelsPerPercentWidth = w / 100.0f;
    pixelsPerPercentHeight = h / 100.0f;

    pixelFormatter.setPrecision(0);
    pixelFormatter.setMin(1.0);
    pixelFormatter.setMax(kResizeMaxSide);
    for (DataBinding::FloatDataFormatter* f :
         {&inchFormatter, &centimetreFormatter, &pointFormatter, &picaFormatter, &columnFormatter})
        f->setPrecision(3);
    percentWidthFormatter.setPrecision(1);
    percentHeightFormatter.setPrecision(1);
    setUnitFormatter(percentWidthFormatter, pixelsPerPercentWidth);
    setUnitFormatter(percentHeightFormatter, pixelsPerPercentHeight);
    resolutionInchFormatter.setDataScaleFactor(1.0f);
    resolutionInchFormatter.setMin(kResizeLeastResolution);
    resolutionInchFormatter.setMax(kResizeMostResolution);
    resolutionInchFormatter.setPrecision(1);
    // The resolution is stored per inch whatever unit is shown; dividing by 2.54 displays 300 as
    // 118.1, and the limits are converted in the same way.
    resolutionCentimetreFormatter.setDataScaleFactor(kResizeCentimetresPerInch);
    resolutionCentimetreFormatter.setMin(kResizeLeastResolution / kResizeCentimetresPerInch);
    resolutionCentimetreFormatter.setMax(kResizeMostResolution / kResizeCentimetresPerInch);
    resolutionCentimetreFormatter.setPrecision(1);
    aspectRatio = w / h;

    updateLabelsStateAfterDimensionWasChanged();
    loadLayout(kResizePlainLayout);
}

CanvasResizeDlg::~CanvasResizeDlg() = default;

// Writes just on a difference, so that an unchanged label does not set off another round of
// notifications.
void CanvasResizeDlg::setText(Source<std::wstring>& label, const std::wstring& text) {
    if (label.getValue() != text) label.setValue(text, nullptr);
}

void CanvasResizeDlg::setFlag(Source<bool>& flag, bool on) {
    if (flag.getValue() != on) flag.setValue(on, nullptr);
}

void CanvasResizeDlg::loadLayout(const wchar_t* layout) { slotLayout.setValue(layout, nullptr); }

// Callers switch handlersEnabled off first. Otherwise writing the width would run changeSize,
// which derives a new height before the intended one is stored.
void CanvasResizeDlg::setSizes(Prop<float>& w, Prop<float>& h, float wv, float hv) {
    w.setValue(wv, nullptr);
    h.setValue(hv, nullptr);
}

// Both pairs receive pixels, the percent pair too, since its formatter does the conversion to
// percent.
void CanvasResizeDlg::setPlainAndPercent(float w, float h) {
    width.setValue(w, nullptr);
    percentWidth.setValue(w, nullptr);
    height.setValue(h, nullptr);
    percentHeight.setValue(h, nullptr);
}

// Units 1 to 5 are the physical ones. Pixels (0), percent (6) and unknown values give nullptr,
// which the caller takes as nothing to switch to.
DataBinding::IDataFormatter* CanvasResizeDlg::physicalFormatter(short unit) {
    switch (unit) {
    case 1: return &inchFormatter;
    case 2: return &centimetreFormatter;
    case 3: return &pointFormatter;
    case 4: return &picaFormatter;
    case 5: return &columnFormatter;
    default: return nullptr;
    }
}

// Pixels and percent cannot be typed under constrain: their fields freeze.
void CanvasResizeDlg::freezeSizeLabels() {
    // Physical units stay editable under constrain because changeSize can answer them by moving
    // the resolution while the pixel count stays as it is.
    const short unit = dimensionUnit.getValue();
    if (constrain && unit == 0) {
        setFlag(widthEnable, false);
        setFlag(heightEnable, false);
    } else if (constrain && unit == 6) {
        setFlag(percentWidthEnable, false);
        setFlag(percentHeightEnable, false);
    } else {
        for (Source<bool>* flag : {&widthEnable, &heightEnable, &percentWidthEnable, &percentHeightEnable})
            setFlag(*flag, true);
    }
}

// Runs the resolution handler for r + 1 and back for r.
void CanvasResizeDlg::updateEditFields() {
    // The detour through r + 1 makes both writes real changes of value. The handler computes sizes
    // from the base pair and not from the previous result, so running it twice does not
    // accumulate. It also leaves handlersEnabled true, whatever it was before.
    const float r = resolution.getValue();
    handlersEnabled = true;
    resolution.setValue(r + 1.0f, nullptr);
    resolution.setValue(r, nullptr);
}

void CanvasResizeDlg::updateValueChanges(bool flag) {
    // With a false flag the physical scales stay as they were, so a resolution change without
    // constrain leaves the shown inches alone: 3000 pixels at a scale of 300 remain 10 inches.
    if (!flag) return;
    const float r = resolution.getValue();
    setUnitFormatter(inchFormatter, r);
    // The scales follow from pixels per inch: at 300, a centimetre is 300 / 2.54 = 118.1 pixels, a
    // point 300 / 72.27 = 4.15 and a column 600.
    setUnitFormatter(centimetreFormatter, r / kResizeCentimetresPerInch);
    setUnitFormatter(pointFormatter, r / kResizePointsPerInch);
    setUnitFormatter(picaFormatter, r / kResizePicasPerInch);
    setUnitFormatter(columnFormatter, 2.0f * r);
    setUnitFormatter(percentWidthFormatter, pixelsPerPercentWidth);
    setUnitFormatter(percentHeightFormatter, pixelsPerPercentHeight);
    // The formatter pointer is the same as before, just with new scales, so listeners must be told
    // explicitly to show the value again.
    dimensionFormat.notify(nullptr);
}

void CanvasResizeDlg::updateLabelsStateAfterDimensionWasChanged() {
    freezeSizeLabels();
    const short unit = dimensionUnit.getValue();
    if (unit == 0 || unit == 6) {
        // Keeps the four writes below from being taken for typing, which would overwrite the base
        // and typed sizes and set sizeEdited.
        handlersEnabled = false;
        if (constrain)
            setPlainAndPercent(documentWidth, documentHeight);
        else
            setPlainAndPercent(newWidth, newHeight);
        handlersEnabled = true;
    }
}

// Handles an edit of one side, 0 for the width and another value for the height; the value is in
// pixels in each unit. The other side follows from the aspect ratio, then the fields, the
// remembered pairs and the size label are updated.
void CanvasResizeDlg::changeSize(float v, int which) {
    if (!handlersEnabled) return;
    float W, H;
    if (which == 0) {
        W = clampSize(v);
        // The clamped second side sets the first one again, so the ratio survives the limits. In a
        // 4000 x 1000 document a typed width of 2 gives height 0.5, raised to 1, and the width
        // becomes 4.
        H = clampSize(W / aspectRatio);
        W = H * aspectRatio;
    } else {
        H = clampSize(v);
        W = clampSize(H * aspectRatio);
        H = W / aspectRatio;
    }
    handlersEnabled = false;
    const short unit = dimensionUnit.getValue();
    if (constrain && unit != 0 && unit != 6) {
        // Under constrain a new physical size is met by resolution. For 3000 x 2000 at 300, typing
        // 5 inches gives W = 1500 and H = 1000, so keep = sqrt(6000000 / 1500000) = 2 and the
        // resolution becomes 600.
        const double keep = std::sqrt(double(documentWidth) * documentHeight / (double(W) * H));
        // The resolution handler is skipped here because handlersEnabled is off, so
        // lastEnteredResolution and the unit scales stay put and a following edit is measured from
        // the same start instead of compounding.
        resolution.setValue(clampResolution(float(keep * lastEnteredResolution)), nullptr);
    }
    if (unit == 6) {
        setSizes(percentWidth, percentHeight, W, H);
        newWidth = percentWidth.getValue(), newHeight = percentHeight.getValue();
    } else {
        setSizes(width, height, W, H);
        if (unit == 0)
            newWidth = width.getValue(), newHeight = height.getValue();
        else
            typedWidth = width.getValue(), typedHeight = height.getValue();
    }
    handlersEnabled = true;
    baseWidth = W, baseHeight = H;
    if (unit == 0 || unit == 6)
        typedWidth = W, typedHeight = H;
    else
        newWidth = W, newHeight = H;
    sizeEdited = true;
    updateSize(newWidth, newHeight, false);
}

void CanvasResizeDlg::onWidthEditField(const float& value) { changeSize(value, 0); }
void CanvasResizeDlg::onHeightEditField(const float& value) { changeSize(value, 1); }

// Scales the base size by the ratio of new to base resolution. From 3000 x 2000 at 300, entering
// 150 gives k = 0.5 and 1500 x 1000. Without constrain that size goes to the pixel or percent
// fields; the typed pair is left alone.
void CanvasResizeDlg::onResolutionEditField(const float& value) {
    if (!handlersEnabled) return;
    const float r = clampResolution(value);
    const float k = r / baseResolution;
    const float W = clampSize(baseWidth * k), H = clampSize(baseHeight * k);
    handlersEnabled = false;
    if (!constrain) {
        const short unit = dimensionUnit.getValue();
        if (unit == 0) {
            setSizes(width, height, W, H);
            newWidth = width.getValue(), newHeight = height.getValue();
        } else if (unit == 6) {
            setSizes(percentWidth, percentHeight, W, H);
            newWidth = percentWidth.getValue(), newHeight = percentHeight.getValue();
        }
    }
    // Stores the clamped value back in the field being edited; with handlersEnabled off the nested
    // notification returns at once.
    resolution.setValue(r, nullptr);
    handlersEnabled = true;
    lastEnteredResolution = resolution.getValue();
    sizeEdited = true;
    // Just under constrain do the physical units rescale, since there the pixels are fixed and the
    // printed size has to move.
    updateValueChanges(constrain);
    updateSize(W, H, false);
}

void CanvasResizeDlg::switchToPixelsOrPercentsFromOtherDimension(bool restore, short unit) {
    (void)restore;
    handlersEnabled = false;
    if (unit == 6) {
        loadLayout(kResizePercentLayout);
        // Both pairs hold pixels, so changing between them is a plain copy with no conversion.
        setSizes(percentWidth, percentHeight, width.getValue(), height.getValue());
    } else {
        loadLayout(kResizePlainLayout);
        setSizes(width, height, percentWidth.getValue(), percentHeight.getValue());
    }
    // Under constrain the pixel count is the document's, so its size replaces the copied one.
    // Without constrain, an earlier edit is worked out again from the base size and the current
    // resolution.
    if (constrain) {
        if (unit == 6)
            setSizes(percentWidth, percentHeight, documentWidth, documentHeight);
        else
            setSizes(width, height, documentWidth, documentHeight);
    } else if (sizeEdited) {
        updateEditFields();
    }
    // `restore` is the caller's own flag: the handlers keep whatever the
    // refresh left them.
    pixelOrPercentShown = true;
    if (unit == 6) {
        percentWidthFormat.setValue(&percentWidthFormatter, nullptr);
        percentHeightFormat.setValue(&percentHeightFormatter, nullptr);
    } else {
        dimensionFormat.setValue(&pixelFormatter, nullptr);
    }
}

void CanvasResizeDlg::switchFromPixelsOrPercentsToOtherDimension(bool restore,
                                                                 DataBinding::IDataFormatter* formatter) {
    handlersEnabled = false;
    loadLayout(kResizePlainLayout);
    // The typed pair goes back in when leaving pixels or percent. If 3000 pixels at 300 became
    // 1500 through a resolution of 150, the field gets 3000 again and still reads 10 inches.
    // Moving between two physical units needs no such step.
    if (!constrain && pixelOrPercentShown) setSizes(width, height, typedWidth, typedHeight);
    pixelOrPercentShown = false;
    handlersEnabled = restore;
    dimensionFormat.setValue(formatter, nullptr);
}

void CanvasResizeDlg::onDimensionUnitComboBox(const short& unit) {
    freezeSizeLabels();
    // Both calls below therefore receive false, and size writes inside them are not taken as
    // typing until the flag is set again after them.
    handlersEnabled = false;
    if (unit == 0 || unit == 6)
        switchToPixelsOrPercentsFromOtherDimension(handlersEnabled, unit);
    else if (DataBinding::IDataFormatter* f = physicalFormatter(unit))
        switchFromPixelsOrPercentsToOtherDimension(handlersEnabled, f);
    handlersEnabled = true;
    updateSize(newWidth, newHeight, false);
}

// Changes the display alone; the stored resolution stays per inch. Another unit value keeps the
// present formatter.
void CanvasResizeDlg::onResolutionUnitComboBox(const short& unit) {
    if (unit == 0)
        resolutionFormat.setValue(&resolutionInchFormatter, nullptr);
    else if (unit == 1)
        resolutionFormat.setValue(&resolutionCentimetreFormatter, nullptr);
    dimensionFormat.notify(nullptr);
}

void CanvasResizeDlg::onConstrainCheckBox(const bool& on) {
    constrain = on;
    updateLabelsStateAfterDimensionWasChanged();
    const short unit = dimensionUnit.getValue();
    const bool pixelsOrPercent = unit == 0 || unit == 6;
    // Must come before the sizes are written, so that under constrain the document's pixels are
    // shown with scales of the current resolution.
    updateValueChanges(constrain);
    if (sizeEdited) {
        if (!pixelsOrPercent) {
            handlersEnabled = false;
            // In a physical unit the field shows the document's own pixels under constrain and the
            // last typed size without it.
            if (constrain)
                setSizes(width, height, documentWidth, documentHeight);
            else
                setSizes(width, height, typedWidth, typedHeight);
            handlersEnabled = true;
            updateEditFields();
        } else if (!constrain) {
            updateEditFields();
        }
    }
    updateSize(newWidth, newHeight, true);
}

// Takes the fields as the starting point for later ratios, so it has to run after the canvas's
// size and resolution have been put into them.
void CanvasResizeDlg::setConstrainParams() {
    documentWidth = width.getValue();
    documentHeight = height.getValue();
    baseResolution = resolution.getValue();
}

void CanvasResizeDlg::onReset(const DataBinding::IEventSender*, const DataBinding::IEventArguments*) {
    // No canvas is known until execute has stored one.
    if (targetCanvas == nullptr) return;
    handlersEnabled = false;
    resolutionUnit.setValue(0, nullptr);
    resolutionFormat.setValue(&resolutionInchFormatter, nullptr);
    resolution.setValue(targetCanvas->resolution, nullptr);
    lastEnteredResolution = resolution.getValue();
    dimensionFormat.notify(nullptr);
    dimensionUnit.setValue(0, nullptr);
    dimensionFormat.setValue(&pixelFormatter, nullptr);
    // Switched off a second time because the dimensionUnit handler run above ends by switching it
    // on.
    handlersEnabled = false;
    setPlainAndPercent(float(targetCanvas->width), float(targetCanvas->height));
    baseWidth = newWidth = typedWidth = width.getValue();
    baseHeight = newHeight = typedHeight = height.getValue();
    for (Source<bool>* flag : {&widthEnable, &heightEnable, &percentWidthEnable, &percentHeightEnable})
        setFlag(*flag, true);
    constrainProperty.setValue(constrainAtOpen, nullptr);
    loadLayout(kResizePlainLayout);
    handlersEnabled = true;
    if (!constrain) {
        // Constrain is raised for a moment so that the resolution handler rescales the physical
        // units to the canvas's resolution but leaves the size fields as just restored.
        constrain = true;
        updateEditFields();
        constrain = false;
    }
    setConstrainParams();
    updateLabelsStateAfterDimensionWasChanged();
    updateSize(newWidth, newHeight, false);
}

// Picks the pixel size for the new-size label. Only onConstrainCheckBox passes viaPixels as true;
// the handlers run by the unit switch in getSizesForCanvasResize pass false, which keeps that
// reading from calling itself again.
void CanvasResizeDlg::updateSize(float newW, float newH, bool viaPixels) {
    const short unit = dimensionUnit.getValue();
    float w = newW, h = newH;
    if (unit == 6) {
        w = percentWidth.getValue(), h = percentHeight.getValue();
    } else if (unit == 0) {
        w = width.getValue(), h = height.getValue();
    } else if (constrain) {
        w = documentWidth, h = documentHeight;
    } else if (viaPixels) {
        getSizesForCanvasResize(w, h);
    }
    updateLabels(w, h, false);
}

void CanvasResizeDlg::updateLabels(float w, float h, bool first) {
    const std::wstring size = calculateFileSize(w, h);
    setText(newSizeLabel, size);
    // The labels of the present document are filled once, when execute starts; later calls touch
    // the new size alone.
    if (!first) return;
    setText(widthLabel, std::to_wstring(int(w)));
    setText(heightLabel, std::to_wstring(int(h)));
    setText(currentSizeLabel, size);
}

std::wstring CanvasResizeDlg::calculateFileSize(float w, float h) {
    // Four bytes a pixel, in 32-bit arithmetic as the label always counted.
    const int32_t kilobytes = int32_t(int64_t(int32_t(w)) * 4 * int32_t(h) / 1024);
    // Adding one rounds the cut-off fraction up and avoids showing 0. 100 x 100 gives 39 + 1 = 40
    // KB; 1000 x 1000 gives 3907, then 3907 / 1024 + 1 = 4 MB.
    const int32_t n = kilobytes + 1;
    const Platform::String::Table* table = Platform::String::Table::instance();
    if (n < 1024) return replaceSizeMarker(table->getString(L"CanvasResizeDialog", L"KBUnit"), n);
    return replaceSizeMarker(table->getString(L"CanvasResizeDialog", L"MBUnit"), n / 1024 + 1);
}

// The width and height in pixels, whatever the unit: the unit goes to pixels
// for the reading (its handler copies the percent pair into the plain one)
// and back.
void CanvasResizeDlg::getSizesForCanvasResize(float& w, float& h) {
    const short unit = dimensionUnit.getValue();
    const bool was = handlersEnabled;
    handlersEnabled = true;
    if (unit == 0) {
        w = width.getValue(), h = height.getValue();
    } else if (unit == 6) {
        dimensionUnit.setValue(0, nullptr);
        w = percentWidth.getValue(), h = percentHeight.getValue();
        dimensionUnit.setValue(unit, nullptr);
    } else {
        // The switch runs the unit handler, which works out the pixels. With inches, no constrain
        // and 3000 x 2000 at 300 changed to 150, the reading is 1500 x 1000; switching back
        // restores the typed size.
        dimensionUnit.setValue(0, nullptr);
        w = width.getValue(), h = height.getValue();
        dimensionUnit.setValue(unit, nullptr);
    }
    handlersEnabled = was;
}

// A unit restored from storage has not run its handler, so the layout and formatter are still
// those for pixels. Going to 0 and back runs it; a unit of 0 needs nothing.
void CanvasResizeDlg::updateLabelsDueToDimensionComboBoxState() {
    const short unit = dimensionUnit.getValue();
    if (unit == 0) return;
    handlersEnabled = false;
    dimensionUnit.setValue(0, nullptr);
    handlersEnabled = true;
    dimensionUnit.setValue(unit, nullptr);
}

void CanvasResizeDlg::execute(Picture::canvas* target, const float& w, const float& h) {
    ORVELLA_ASSERT_MAIN_THREAD();
    if (target == nullptr) return;
    targetCanvas = target;
    // With handlers on, loading the resolution would count as an edit: a 72 pixel per inch
    // document would be scaled by 72 / 300 from the default base.
    handlersEnabled = false;
    resolution.setValue(target->resolution, nullptr);
    setPlainAndPercent(w, h);
    handlersEnabled = true;
    lastEnteredResolution = resolution.getValue();
    updateLabels(w, h, true);
    freezeSizeLabels();
    handlersEnabled = false;
    switchToPixelsOrPercentsFromOtherDimension(handlersEnabled, 0);
    handlersEnabled = true;
    updateSize(newWidth, newHeight, false);
    resolutionFormat.setValue(&resolutionInchFormatter, nullptr);
    dimensionFormat.notify(nullptr);
    setConstrainParams();
    updateValueChanges(true);
    updateLabelsDueToDimensionComboBoxState();

    // Without a runner, or with a result other than 1, the canvas is left untouched.
    if (!mRun || mRun(kCanvasResizeLayout) != 1) return;

    // OK: the new resolution, then the pixels by one factor on both axes.
    const float oldResolution = target->resolution;
    const bool oldChanged = target->changes;
    target->resolution = resolution.getValue();
    target->changes = true;
    float W = 0, H = 0;
    getSizesForCanvasResize(W, H);
    // The factor is the square root of the area ratio: 3000 x 2000 to 1500 x 1000 gives sqrt(0.25)
    // = 0.5. Under constrain the area is unchanged, so the factor is 1 and just the resolution is
    // applied.
    const double s = std::sqrt(double(W) * H / (double(target->width) * target->height));
    // Differences up to 0.1 percent count as rounding and cause no resample; isfinite rejects a
    // factor from a zero area.
    if (std::isfinite(s) && std::fabs(s - 1.0) > 0.001) {
        // resize_the_image records the resize for scripts itself.
        if (resize_the_image(s)) {
            // Undoing the resize gives the resolution of before the dialog back.
            if (Picture::undo_stack_entry* entry = newest_undo_entry(target)) entry->saved_resolution = oldResolution;
        } else {
            // A refused resample changes nothing, the resolution included.
            target->resolution = oldResolution;
            target->changes = oldChanged;
        }
    }
}

void canvas_resize(const ResizeDialogRunner& run) {
    Picture::canvas* document = Picture::canvas::GetCanvasMainBuffer();
    // An empty side would make the aspect ratio and the percent scales divide by zero.
    if (document == nullptr || document->width <= 0 || document->height <= 0) return;
    const float w = float(document->width), h = float(document->height);
    CanvasResizeDlg dialog(w, h, run);
    dialog.execute(document, w, h);
}

} // namespace Zantiq::Orvella::Resample
