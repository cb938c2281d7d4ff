/*
 * Keeps the answers of the page-size dialogs as named data sources, with sizes in pixels and the
 * resolution in pixels per inch whatever unit is shown; only the formatters turn them into inches
 * or centimetres. The constructor fills the sources, then the formatters, and binds the three
 * change handlers last. From then on a changed unit swaps a formatter, and a changed resolution
 * rescales the inch and centimetre ones. Callers read whole pixels through format() once the
 * dialog is answered.
 */
#include "sketchbook/new_page_dialog_data.h"

#include "platform/strings/kvo_string.h"
#include "platform/strings/string_table.h"
#include "sketchbook/book_places.h"
#include "sketchbook/sketchbook.h"
#include "sketchbook/sketchbook_host.h"

#include <cmath>
#include <filesystem>

namespace Zantiq::Orvella::Sketchbook {
namespace {

using DataBinding::IDataSource;

constexpr float kDialogCentimetresPerInch = 2.54f;
constexpr double kMostTypedPixels = 5100;

// 16.16 fixed point: 72.0 becomes 4718592. The added half rounds a value of zero or more to the
// nearest step.
int toFixed(double value) { return int(value * 65536.0 + 0.5); }

std::wstring wideText(const std::string& utf8) {
    TKvoStringUTF8 t;
    t.FromUTF8(utf8.c_str());
    return std::wstring(t);
}
std::string utf8Text(const std::wstring& wide) { return std::string(TKvoStringUTF8(wide).GetUTF8()); }

void setUpFormatter(DataBinding::FloatDataFormatter& f, double min, double max, float scale) {
    f.setMin(min);
    f.setMax(max);
    f.setDataScaleFactor(scale);
}

// Tells every listener that the source changed, its value unchanged.
void renotifyDialogSource(const IDataSource& source) { source.notify(nullptr); }

int gUntitledSketchbookIndex = 1;

} // namespace

// The name uses the counter as it stands and only then steps it: with the fallback format the
// first advancing call gives "Sketchbook 1" and leaves 2. Without advance the number is not used
// up.
std::string getUntitledSketchbookName(bool advance) {
    std::wstring format = L"Sketchbook {0}";
    if (auto* table = Platform::String::Table::instance()) {
        bool found = false;
        const std::wstring text = table->getString(L"Sketchbook Strings", L"Default_Sketchbook_Format", found);
        if (found && !text.empty()) format = text;
    }
    const std::wstring number = std::to_wstring(gUntitledSketchbookIndex);
    for (size_t at = format.find(L"{0}"); at != std::wstring::npos; at = format.find(L"{0}", at + number.size()))
        format.replace(at, 3, number);
    if (advance) ++gUntitledSketchbookIndex;
    return utf8Text(format);
}

// The New Page dialog of an open book must not use up an untitled number, so the counter advances
// only when book is null. The format sources hold addresses of formatters, which are declared
// ahead of them in the class and so outlive them.
NewPageBookDialogData::NewPageBookDialogData(const Sketchbook* book)
    : DataBinding::EventResponder("onSketchbookSaveLocation"),
      resolutionFormatSource("Dialog-New-Resolution-Format", &ppiFormatter, false),
      resolutionSource("Dialog-New-Resolution", toFixed(DefaultPageFormat().resolution), book == nullptr),
      resolutionUnitSource("Dialog-New-ResUnit", 0, book == nullptr),
      dimensionFormatSource("Dialog-New-Dim-Format", &pixelFormatter, false),
      widthSource("Dialog-New-Width", DefaultPageFormat().width << 16, book == nullptr),
      heightSource("Dialog-New-Height", DefaultPageFormat().height << 16, book == nullptr),
      dimensionUnitSource("Dialog-New-DimUnit", 0, book == nullptr),
      nameSource("Dialog-New-Name", wideText(getUntitledSketchbookName(book == nullptr)), false),
      saveLocationSource("Dialog-New-SaveLocation", wideText(DocumentsFolder()), true) {
    for (DataBinding::FloatDataFormatter* f : {&ppiFormatter, &ppcmFormatter, &inchFormatter, &cmFormatter}) {
        f->setStep(1);
        f->setPrecision(1);
    }
    pixelFormatter.setStep(1);
    pixelFormatter.setPrecision(0);
    if (book != nullptr) {
        const SketchbookPersistentData& f = book->persistentData;
        resolutionSource.setValue(toFixed(f.resolution), nullptr);
        resolutionUnitSource.setValue(f.resUnit, nullptr);
        widthSource.setValue(int(f.width) << 16, nullptr);
        heightSource.setValue(int(f.height) << 16, nullptr);
        dimensionUnitSource.setValue(f.dimUnit, nullptr);
    } else {
        // The first untitled name that names no book in the save location.
        bool free = false;
        // Each round tests the name now in the source and on a clash fetches the next: starting at
        // 1 with books 1 and 2 there, the third round settles on 3. The name fetched after the
        // last failed round is not tested; the empty name below replaces it.
        for (int tries = 0; tries < kMostUntitledNameTries && !free; ++tries) {
            std::error_code ec;
            free = !std::filesystem::exists(WithSketchbookExtension(saveLocation() + name()), ec);
            if (!free) nameSource.setValue(wideText(getUntitledSketchbookName(true)), nullptr);
        }
        if (!free) {
            // Every name tried is taken: the user names the book.
            nameSource.setValue(std::wstring(), nullptr);
            SketchbookHost::get().tell("Sketchpad Location Is Not Valid",
                                       "every untitled sketchbook name tried is taken in " + saveLocation() +
                                           ": give the book a name");
        }
    }
    setUpFormatter(ppiFormatter, 50, 600, 1);
    setUpFormatter(ppcmFormatter, 50 / kDialogCentimetresPerInch, 600 / kDialogCentimetresPerInch,
                   kDialogCentimetresPerInch);
    setUpFormatter(pixelFormatter, 1, kMostTypedPixels, 1);
    const float r = float(resolutionSource.getValue() / 65536.0);
    // The inch scale is also the handler's record of the previous resolution. Set here, it equals
    // the current one, so the handler's first run does not take a book's size for one that needs
    // rescaling.
    inchFormatter.setDataScaleFactor(r);
    cmFormatter.setDataScaleFactor(r / kDialogCentimetresPerInch);
    resolutionBinding.bind(&resolutionSource, this, &NewPageBookDialogData::onResolutionValueChanged, true);
    resolutionUnitBinding.bind(&resolutionUnitSource, this, &NewPageBookDialogData::onResolutionUnitChanged, true);
    dimensionUnitBinding.bind(&dimensionUnitSource, this, &NewPageBookDialogData::onDimensionUnitChanged, true);
}

NewPageBookDialogData::~NewPageBookDialogData() {
    // The handlers are unhooked before any source is finalized, so that none of them runs against
    // sources already shut down. The sources then go in the reverse order of their making.
    resolutionSource.unregisterForChangeNotifications(&resolutionBinding);
    resolutionUnitSource.unregisterForChangeNotifications(&resolutionUnitBinding);
    dimensionUnitSource.unregisterForChangeNotifications(&dimensionUnitBinding);
    saveLocationSource.finalize();
    nameSource.finalize();
    dimensionUnitSource.finalize();
    heightSource.finalize();
    widthSource.finalize();
    dimensionFormatSource.finalize();
    resolutionUnitSource.finalize();
    resolutionSource.finalize();
    resolutionFormatSource.finalize();
}

std::string NewPageBookDialogData::name() const { return utf8Text(nameSource.getValue()); }
std::string NewPageBookDialogData::saveLocation() const { return utf8Text(saveLocationSource.getValue()); }
void NewPageBookDialogData::setSaveLocation(const std::string& folder) {
    saveLocationSource.setValue(wideText(folder), nullptr);
}

SketchbookPersistentData NewPageBookDialogData::format() const {
    SketchbookPersistentData f;
    // Any negative size becomes -1, which newPage refuses as less than 1.
    f.width = int16_t(std::clamp(width(), -1, 32767));
    f.height = int16_t(std::clamp(height(), -1, 32767));
    f.dimUnit = dimUnit();
    f.resolution = resolution();
    f.resUnit = resUnit();
    return f;
}

void NewPageBookDialogData::onResolutionValueChanged(const IDataSource*) {
    const float r = float(resolutionSource.getValue() / 65536.0);
    // Read before the formatter is set up again: its scale is still the old resolution, which the
    // rescaling below needs.
    const float r0 = inchFormatter.getDataScaleFactor();
    setUpFormatter(inchFormatter, 1 / r, kMostTypedPixels / r, r);
    const float perCm = r / kDialogCentimetresPerInch;
    setUpFormatter(cmFormatter, 1 / perCm, kMostTypedPixels / perCm, perCm);
    if (std::fabs(r - r0) > 0.0001f && r0 > 0.00001f && dimensionFormatSource.getValue() != &pixelFormatter) {
        // The size is shown in inches or centimetres: its physical size stays.
        for (DataBinding::DataSource<int>* side : {&widthSource, &heightSource}) {
            // At 72 per inch, 8 inches are 576 pixels; a change to 144 makes them 1152, still 8
            // inches. With the size shown in pixels the count stays instead.
            const int scaled = int(double(side->getValue()) * double(r) / double(r0) + 0.5);
            if (scaled != side->getValue()) side->setValue(scaled, nullptr);
        }
    }
    // The source still holds the same formatter pointer although that formatter's scale may have
    // changed, so its listeners have to be told by hand to show their numbers anew.
    renotifyDialogSource(dimensionFormatSource);
}

void NewPageBookDialogData::onResolutionUnitChanged(const IDataSource*) {
    const int16_t unit = resolutionUnitSource.getValue();
    if (unit == 0 || unit == 1) {
        // The stored resolution stays in pixels per inch and only its display changes: 300 shows
        // as 118.1 per centimetre. An unknown unit keeps the formatter in use.
        DataBinding::IDataFormatter* f = unit == 0 ? &ppiFormatter : &ppcmFormatter;
        if (resolutionFormatSource.getValue() != f) resolutionFormatSource.setValue(f, nullptr);
    }
    renotifyDialogSource(dimensionFormatSource);
}

void NewPageBookDialogData::onDimensionUnitChanged(const IDataSource*) {
    const int16_t unit = dimensionUnitSource.getValue();
    if (unit < 0 || unit > 2) return;
    // Runs onResolutionValueChanged through its binding, so the inch and centimetre scales match
    // the resolution before one of them becomes the formatter shown.
    if (unit != 0) renotifyDialogSource(resolutionSource);
    DataBinding::IDataFormatter* f = unit == 0   ? static_cast<DataBinding::IDataFormatter*>(&pixelFormatter)
                                   : unit == 1 ? &inchFormatter
                                               : &cmFormatter;
    if (dimensionFormatSource.getValue() != f) dimensionFormatSource.setValue(f, nullptr);
}

void NewPageBookDialogData::onClick(const DataBinding::IEventSender*, const DataBinding::IEventArguments*) {
    std::string chosen = SketchbookHost::get().chooseFolder(saveLocation());
    if (chosen.empty()) return;
    // The book's name is appended to the folder as it is, so the slash must be there.
    if (chosen.back() != '/') chosen += '/';
    setSaveLocation(chosen);
}

} // namespace Zantiq::Orvella::Sketchbook
