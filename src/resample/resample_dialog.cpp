// The Resample dialog's sources and handlers, and the call that runs it over
// the main canvas.
#include "resample/resample_dialog.h"

#include "picture/canvas.h"
#include "picture/undo.h"
#include "picture/undo_entry.h"
#include "platform/core/main_thread.h"
#include "resample/resize_image.h"
#include "resources/alerts.h"

#include <algorithm>
#include <cmath>

namespace Zantiq::Orvella::Resample {
namespace {

// The side limit is in pixels and the resolution limits are in pixels per inch; the limits for
// inches, centimetres and percent are derived from them.
constexpr double kResampleMaxSide = 5100.0;
constexpr double kResampleLeastResolution = 50.0;
constexpr double kResampleMostResolution = 600.0;
constexpr double kResampleCentimetresPerInch = 2.54;

// To 16.16 fixed point, rounded to the nearest step: 96.0 becomes 6291456. Values must stay below
// 32768 or the result no longer fits an int.
int ResampleFixed(double v) { return int(std::trunc(v * 65536.0 + 0.5)); }
double ResampleUnfixed(int v) { return double(v) / 65536.0; }

void SetUpFormatter(DataBinding::MaskedEditDataFormatter& f, short precision, double low, double high) {
    f.setPrecision(precision);
    f.setMin(low);
    f.setMax(high);
}

} // namespace

// The inverse of MapToDialogUnit. A new unit needs a case in both maps and in
// onDimensionUnitChanged.
int MapToApplicationUnit(int dialogUnit) {
    switch (dialogUnit) {
    case 0: return 1;
    case 1: return 2;
    case 2: return 3;
    case 3: return 7;
    default: return -1;
    }
}

int MapToDialogUnit(int unitCode) {
    switch (unitCode) {
    case 1: return 0;
    case 2: return 1;
    case 3: return 2;
    case 7: return 3;
    default: return -1;
    }
}

// Needs a positive width and height, as both are divisors below. The format sources and the
// bindings hold pointers into this object, so it has to stay at one address. The 96, 800 and 600
// are only starting values, which DoResampleDialog replaces with the document's own.
ResampleDialogData::ResampleDialogData(double w, double h, double r)
    : resolutionFormat("Dialog-Resample-Resolution-Format", &resolutionInchFormatter, false),
      resolution("Dialog-Resample-Resolution", ResampleFixed(96.0), true),
      resolutionUnit("Dialog-Resample-ResUnit", 0, true),
      widthFormat("Dialog-Resample-Width-Format", &pixelFormatter, false),
      heightFormat("Dialog-Resample-Height-Format", &pixelFormatter, false),
      documentSizeFormat("Dialog-Resample-OriginalSize-Format", &documentSizeFormatter, false),
      documentResolutionFormat("Dialog-Resample-OriginalResolution-Format", &documentResolutionFormatter, false),
      width("Dialog-Resample-Width", ResampleFixed(800.0), true), height("Dialog-Resample-Height", ResampleFixed(600.0), true),
      dimensionUnit("Dialog-Resample-DimUnit", 0, true), constrain("Dialog-Resample-Constrain", false, false),
      documentWidth("Dialog-Resample-OriginalWidth", ResampleFixed(w), false),
      documentHeight("Dialog-Resample-OriginalHeight", ResampleFixed(h), false),
      documentResolution("Dialog-Resample-OriginalResolution", ResampleFixed(r), false), currentWidth(w),
      currentHeight(h), currentResolution(r), canvasWidth(w), canvasHeight(h), canvasResolution(r) {
    SetUpFormatter(resolutionInchFormatter, 2, kResampleLeastResolution, kResampleMostResolution);
    SetUpFormatter(resolutionCentimetreFormatter, 2, kResampleLeastResolution / kResampleCentimetresPerInch,
          kResampleMostResolution / kResampleCentimetresPerInch);
    // The source stays in pixels per inch whichever unit is shown; the factor only converts the
    // display, so 96 per inch reads as about 37.8 per centimetre.
    resolutionCentimetreFormatter.setDataScaleFactor(float(kResampleCentimetresPerInch));
    documentResolutionFormatter.setPrecision(0);
    SetUpFormatter(pixelFormatter, 0, 1.0, kResampleMaxSide);
    // Limits for 96 pixels per inch, at most 53.125 inches; onResolutionValueChanged replaces them
    // with those of the actual resolution.
    SetUpFormatter(inchFormatter, 2, 1.0 / 96.0, kResampleMaxSide / 96.0);
    SetUpFormatter(centimetreFormatter, 2, kResampleCentimetresPerInch / 96.0, kResampleMaxSide * kResampleCentimetresPerInch / 96.0);
    resolutionBinding.bind(&resolution, this, &ResampleDialogData::onResolutionValueChanged, false);
    resolutionUnitBinding.bind(&resolutionUnit, this, &ResampleDialogData::onResolutionUnitChanged, false);
    dimensionUnitBinding.bind(&dimensionUnit, this, &ResampleDialogData::onDimensionUnitChanged, false);
    constrainBinding.bind(&constrain, this, &ResampleDialogData::onConstrainChanged, false);
    widthBinding.bind(&width, this, &ResampleDialogData::onWidthValueChanged, false);
    heightBinding.bind(&height, this, &ResampleDialogData::onHeightValueChanged, false);
    // Percent of either side up to the largest side the dialog allows.
    const double most = (w >= h ? kResampleMaxSide / w : kResampleMaxSide / h) * 100.0;
    // The sources hold pixels in percent mode too. On an 800 pixel wide canvas one percent is 8
    // pixels, so 400 shows as 50.
    percentWidthFormatter.setDataScaleFactor(float(w / 100.0));
    percentHeightFormatter.setDataScaleFactor(float(h / 100.0));
    // The longer side sets the limit for both, as they scale together: 1700 x 850 allows 300
    // percent, which is 5100 x 2550.
    SetUpFormatter(percentWidthFormatter, 2, 1.0, most);
    SetUpFormatter(percentHeightFormatter, 2, 1.0, most);
    // Until here sizeChanged returns early, so no handler could act on a half-built object.
    handlersEnabled = true;
}

// When only a formatter's scale or limits change, the pointer in the format source stays the same,
// so the sources are made to announce themselves without a new value.
void ResampleDialogData::tellSizeFormats() {
    widthFormat.notify(nullptr);
    heightFormat.notify(nullptr);
}

// The pixel size stays and its physical size changes. At 300 pixels per inch the inch fields run
// from 1/300 to 17. This handler doesn't look at handlersEnabled, so the formatters also follow
// resolutions set by sizeChanged and onConstrainChanged.
void ResampleDialogData::onResolutionValueChanged(const DataBinding::IDataSource*) {
    const float r = float(ResampleUnfixed(resolution.getValue()));
    if (!(r > 0.0f)) return;
    currentResolution = r;
    inchFormatter.setDataScaleFactor(r);
    inchFormatter.setMax(kResampleMaxSide / r);
    inchFormatter.setMin(1.0 / r);
    const double perCentimetre = r / kResampleCentimetresPerInch;
    centimetreFormatter.setDataScaleFactor(float(perCentimetre));
    centimetreFormatter.setMax(kResampleMaxSide / perCentimetre);
    centimetreFormatter.setMin(1.0 / perCentimetre);
    tellSizeFormats();
}

void ResampleDialogData::onResolutionUnitChanged(const DataBinding::IDataSource*) {
    // Same numbering as the document's resolution_units: 1 per inch, 2 per centimetre. Other
    // values leave the current formatter in place.
    const int code = resolutionUnit.getValue() + 1;
    if (code == 1)
        resolutionFormat.setValue(&resolutionInchFormatter, nullptr);
    else if (code == 2)
        resolutionFormat.setValue(&resolutionCentimetreFormatter, nullptr);
    tellSizeFormats();
}

void ResampleDialogData::onDimensionUnitChanged(const DataBinding::IDataSource*) {
    DataBinding::IDataFormatter* w = nullptr;
    DataBinding::IDataFormatter* h = nullptr;
    switch (dimensionUnit.getValue()) {
    case 0: w = h = &pixelFormatter; break;
    case 1: w = h = &inchFormatter; break;
    case 2: w = h = &centimetreFormatter; break;
    // Percent needs a formatter for each side, since 100 percent is a different number of pixels
    // in each.
    case 3: w = &percentWidthFormatter, h = &percentHeightFormatter; break;
    default: return;
    }
    // The physical units are scaled for the resolution of the moment.
    if (w == &inchFormatter || w == &centimetreFormatter) resolution.notify(nullptr);
    // Set after the notification above, so that a physical formatter already has its scale and
    // limits when the fields take it up.
    widthFormat.setValue(w, nullptr);
    heightFormat.setValue(h, nullptr);
}

// Answers an edit of either side. Without constrain the other side follows in proportion; with
// constrain the pixels stay as they are and the resolution changes until the typed physical size
// is met.
void ResampleDialogData::sizeChanged(bool isWidth) {
    Source<int>& edited = isWidth ? width : height;
    Source<int>& other = isWidth ? height : width;
    double& currentEdited = isWidth ? currentWidth : currentHeight;
    double& currentOther = isWidth ? currentHeight : currentWidth;
    const double canvasEdited = isWidth ? canvasWidth : canvasHeight;
    const double canvasOther = isWidth ? canvasHeight : canvasWidth;
    // Both sides of the comparison are whole pixels, so a value set by the program or a change of
    // less than a pixel ends here.
    const double old = std::trunc(currentEdited + 0.5);
    const double typed = std::trunc(ResampleUnfixed(edited.getValue()) + 0.5);
    if (old == typed || !handlersEnabled || typed < 1.0) return;
    // The setValue calls below come back to this method through the bindings; the flag stops them
    // from being taken for edits.
    handlersEnabled = false;
    // Pixels and percent cannot be typed under constrain.
    const short unit = dimensionUnit.getValue();
    // Clearing constrain sends this edit to the proportional branch below; onConstrainChanged does
    // nothing when the value is false.
    if ((unit == 0 || unit == 3) && constrain.getValue()) constrain.setValue(false, nullptr);
    if (constrain.getValue()) {
        currentEdited = canvasEdited;
        edited.setValue(ResampleFixed(canvasEdited), nullptr);
        // A 1200 pixel canvas at 300 per inch is 4 inches wide. Typing 8 inches arrives as 2400
        // pixels, and 1200 * 300 / 2400 gives 150, at which 1200 pixels measure 8 inches. Beyond
        // the resolution limits the typed size is met only as far as they allow.
        const double res = std::clamp(canvasEdited * currentResolution / typed, kResampleLeastResolution, kResampleMostResolution);
        resolution.setValue(ResampleFixed(res), nullptr);
        // The resolution handler stored a value that went through 16.16 and float; this puts the
        // exact one back.
        currentResolution = res;
    } else {
        // Worked out from the canvas and not from the last values, so rounding doesn't build up
        // over several edits. On an 800 x 600 canvas a width of 400 gives a height of 300.
        const double follows = std::trunc(canvasOther * typed / canvasEdited + 0.5);
        currentOther = follows;
        other.setValue(int(follows * 65536.0), nullptr);
        currentEdited = typed;
        // Written back so that the source holds whole pixels: 1.5 inches at 75 per inch is 112.5
        // and becomes 113.
        edited.setValue(int(typed * 65536.0), nullptr);
    }
    handlersEnabled = true;
}

void ResampleDialogData::onWidthValueChanged(const DataBinding::IDataSource*) { sizeChanged(true); }
void ResampleDialogData::onHeightValueChanged(const DataBinding::IDataSource*) { sizeChanged(false); }

// Turning constrain on drops earlier edits and returns to the canvas's size and resolution. The
// current values are set by hand because sizeChanged ignores changes while the flag is off.
void ResampleDialogData::onConstrainChanged(const DataBinding::IDataSource*) {
    if (!constrain.getValue()) return;
    handlersEnabled = false;
    width.setValue(ResampleFixed(canvasWidth), nullptr);
    height.setValue(ResampleFixed(canvasHeight), nullptr);
    currentWidth = canvasWidth;
    currentHeight = canvasHeight;
    resolution.setValue(ResampleFixed(canvasResolution), nullptr);
    currentResolution = canvasResolution;
    handlersEnabled = true;
}

int DoResampleDialog(short& w, short& h, double& r, short& du, short& ru, bool& c, const ResampleDialogHost& host) {
    ORVELLA_ASSERT_MAIN_THREAD();
    Picture::canvas* document = Picture::canvas::GetCanvasMainBuffer();
    if (document == nullptr || document->width <= 0 || document->height <= 0 || !host.run) return 0;
    ResampleDialogData data(double(document->width), double(document->height), double(document->resolution));
    int code = host.unitsPreference;
    // The document's unit counts only when both sides agree on it; otherwise the user's preference
    // stands.
    if (document->width_units == document->height_units) code = document->width_units;
    // A unit the dialog has no place for opens in pixels.
    const int unit = MapToDialogUnit(code);
    data.dimensionUnit.setValue(short(unit < 0 ? 0 : unit), nullptr);
    data.resolutionUnit.setValue(short(document->resolution_units - 1), nullptr);
    // These equal the sizes the data was built with, so sizeChanged sees no edit and leaves the
    // other side alone.
    data.width.setValue(ResampleFixed(document->width), nullptr);
    data.height.setValue(ResampleFixed(document->height), nullptr);
    data.resolution.setValue(ResampleFixed(document->resolution), nullptr);
    if (host.run(kResampleLayout) != 1) return 0;
    // Rounds 16.16 to the nearest pixel: 800.5 is 52461568, and adding 32768 before the shift
    // gives 801.
    w = short((data.width.getValue() + 32768) >> 16);
    h = short((data.height.getValue() + 32768) >> 16);
    r = ResampleUnfixed(data.resolution.getValue());
    du = short(MapToApplicationUnit(data.dimensionUnit.getValue()));
    ru = short(data.resolutionUnit.getValue() + 1);
    c = data.constrain.getValue();
    return 1;
}

namespace {

// The one scale that takes both sides to the new size, as the resize rounds
// them; 0 when the sides would need different scales.
double uniform_scale(int oldW, int oldH, int newW, int newH) {
    // Each side's own ratio is tried, because rounding can spoil one of them. From 3 x 1000 to 1 x
    // 400, 1/3 would make the height 333, while 0.4 gives both 1 and 400.
    for (const double s : {double(newW) / oldW, double(newH) / oldH})
        if (Resample::scaled_side(oldW, s) == newW && Resample::scaled_side(oldH, s) == newH) return s;
    return 0.0;
}

} // namespace

bool apply_resample(short w, short h, double r) {
    ORVELLA_ASSERT_MAIN_THREAD();
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr || c->width <= 0 || c->height <= 0) return false;
    const bool resize = w != c->width || h != c->height;
    double scale = 1.0;
    if (resize) {
        scale = uniform_scale(c->width, c->height, w, h);
        if (scale == 0.0) {
            error("The new size does not keep the document's proportions.");
            return false;
        }
    }
    // A resolution that isn't finite and positive counts as no change of resolution.
    const float resolution = std::isfinite(r) && r > 0.0 ? float(r) : c->resolution;
    if (!resize && resolution == c->resolution) return false;
    const float oldResolution = c->resolution;
    const bool oldChanged = c->changes;
    c->resolution = resolution;
    c->changes = true;
    if (!resize) return true;
    if (!resize_the_image(scale)) {
        // resize_the_image restores only the resolution it found on entry, which is already the
        // new one, so the old one is put back here.
        c->resolution = oldResolution;
        c->changes = oldChanged;
        return false;
    }
    // The undo entry was made after the new resolution was set and so recorded that one; undo has
    // to return to the old.
    if (Picture::undo_stack_entry* entry = newest_undo_entry(c)) entry->saved_resolution = oldResolution;
    return true;
}

} // namespace Zantiq::Orvella::Resample
