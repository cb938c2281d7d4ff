/*
 * Backs the New document dialog with named data sources that hold sizes in pixels and resolution
 * in pixels per inch, whatever unit is displayed. Changing a unit only swaps the formatter that a
 * format source points to, and changing the resolution rescales the size formatters; reflect
 * bindings carry these changes to the handlers. new_picture_size creates the sources, runs the
 * dialog over them and copies the values out once it is accepted. Separate formatters turn
 * orientation and preset resolutions into table text and back.
 */
#include "document/new_document_dialog.h"

#include <algorithm>
#include <cmath>

#include "document/documents.h"
#include "document/guide_options_dialog.h"
#include "platform/strings/string_table.h"

namespace Zantiq::Orvella::Document {

using DataBinding::IDataSource;
using DataBinding::TypedDataSource;

namespace {

constexpr double kCentimetresPerInch = 2.54;
constexpr double kPointsPerInch = 72.27;
// Twelve points to the pica: 72.27 / 12 = 6.0225, so this changes together with the points value.
constexpr double kPicasPerInch = 6.0225;

// Falls back to the key itself when there is no table or no entry. The formatters use this for
// both display and parsing, so the text they show is the text they recognise.
std::wstring PresetText(const wchar_t* key) {
    if (auto* table = Platform::String::Table::instance())
        if (table->stringExists(L"FileNewPreset", key)) return table->getString(L"FileNewPreset", key);
    return key;
}

// The limits are in displayed units; scale is the stored value of one displayed unit. Note that
// max comes before min.
void SetupFormatter(DataBinding::FloatDataFormatter& f, double max, double min, short precision, float scale) {
    f.setMax(max);
    f.setMin(min);
    f.setStep(1.0);
    f.setPrecision(precision);
    f.setDataScaleFactor(scale);
}

std::wstring UntitledName() {
    const std::string name = get_untitled_name();
    return std::wstring(name.begin(), name.end());
}

float StartSide(bool width) {
    const std::optional<std::pair<float, float>> size = NewDocumentSources::get().defaultSize();
    if (!size) return width ? 5000.0f : 3000.0f;
    return width ? size->first : size->second;
}

float StartResolution() {
    const std::optional<float> r = NewDocumentSources::get().defaultResolution();
    // A zero, negative or not-a-number default also falls back, since the size scales are derived
    // from the resolution.
    return r && *r > 0.0f ? *r : kNewDocumentDefaultResolution;
}

// Tells every listener of the source that it changed (the listeners walk a
// snapshot, skipping any that leave meanwhile).
void Renotify(const IDataSource& source) { source.notify(nullptr); }

} // namespace

// Member order matters: the formatters are declared ahead of the sources that hold their
// addresses, and the bindings last, so destruction removes the bindings first and the formatters
// last.
NewDocumentDialogData::NewDocumentDialogData()
    : mResolutionFormat("Dialog-FileNew-Resolution-Format", &mPerInch, false),
      mResUnit("Dialog-FileNew-ResUnit", 0, true),
      mDimFormat("Dialog-FileNew-Dim-Format", &mPixels, false),
      mWidth("Dialog-FileNew-Width", StartSide(true), true),
      mHeight("Dialog-FileNew-Height", StartSide(false), true),
      mDimUnit("Dialog-FileNew-DimUnit", 0, true),
      mOrientation("Dialog-FileNew-Orientation", true, true),
      mName("Dialog-FileNew-Name", std::wstring(), false),
      mColor("file-new-selected-color", NewDocumentSources::get().currentPaperColor(), false),
      mPaperId("file-new-selected-paper-id", std::wstring(), false),
      mResolution("Dialog-FileNew-Resolution", StartResolution(), true) {
    SetupFormatter(mPerInch, 10000.0, 0.2, 1, 1.0f);
    // The same range as per inch, divided by 2.54: 10000 per inch shows as about 3937 per
    // centimetre.
    SetupFormatter(mPerCentimetre, 10000.0 / kCentimetresPerInch, 0.2 / kCentimetresPerInch, 1,
                   float(kCentimetresPerInch));
    mPixels.setMax(kNewDocumentMaxSide);
    mPixels.setMin(1.0);
    mPixels.setStep(1.0);
    mResolutionBinding.bind(&mResolution, this, &NewDocumentDialogData::onResolutionValueChanged, false);
    mResUnitBinding.bind(&mResUnit, this, &NewDocumentDialogData::onResolutionUnitChanged, false);
    mDimUnitBinding.bind(&mDimUnit, this, &NewDocumentDialogData::onDimensionUnitChanged, false);
    // The kept units may have come back from an earlier run.
    onResolutionValueChanged(&mResolution);
    onResolutionUnitChanged(&mResUnit);
    // Comes after onResolutionValueChanged, so that a restored unit of 1 to 5 selects a formatter
    // whose limits and scale are already set.
    onDimensionUnitChanged(&mDimUnit);
    mName.setValue(UntitledName(), nullptr);
    mPaperId.setValue(NewDocumentSources::get().currentPaperId(), nullptr);
}

NewDocumentDialogData::~NewDocumentDialogData() = default;

void NewDocumentDialogData::onResolutionValueChanged(const IDataSource*) {
    const double R = mResolution.getValue();
    // Pixels per inch, centimetre, point, pica and column, in the order of mUnits; a column is two
    // inches. At 300 per inch: 300, 118.11, 4.15, 49.81 and 600.
    const double scales[5] = {R, R / kCentimetresPerInch, R / kPointsPerInch, R / kPicasPerInch, 2.0 * R};
    for (size_t i = 0; i < mUnits.size(); ++i) {
        // A resolution of 0 would otherwise divide by zero in the limits below.
        const double s = scales[i] > 0.0 ? scales[i] : 1.0;
        // Limits of 1 and 16382 pixels expressed in the unit: at 300 per inch, about 0.003 to
        // 54.607 inches.
        SetupFormatter(mUnits[i], kNewDocumentMaxSide / s, 1.0 / s, 3, float(s));
    }
    // The source still points to the same formatter, so its listeners would not learn of the new
    // scale without this.
    Renotify(mDimFormat);
}

void NewDocumentDialogData::onResolutionUnitChanged(const IDataSource*) {
    const int16_t unit = mResUnit.getValue();
    // A kept value outside 0 and 1 leaves the current formatter in place, at first mPerInch.
    if (unit == 0 || unit == 1) {
        DataBinding::IDataFormatter* f = unit == 0 ? static_cast<DataBinding::IDataFormatter*>(&mPerInch) : &mPerCentimetre;
        if (mResolutionFormat.getValue() != f) mResolutionFormat.setValue(f, nullptr);
    }
    Renotify(mDimFormat);
}

void NewDocumentDialogData::onDimensionUnitChanged(const IDataSource*) {
    const int16_t unit = mDimUnit.getValue();
    if (unit < 0 || unit > 5) return;
    // Reaches onResolutionValueChanged through mResolutionBinding, which refreshes the scales
    // before one is selected. That handler notifies only mDimFormat, so the calls do not loop.
    if (unit >= 1) Renotify(mResolution);
    // Unit 0 has its own formatter, so units 1 to 5 map to indexes 0 to 4.
    DataBinding::IDataFormatter* f = unit == 0 ? static_cast<DataBinding::IDataFormatter*>(&mPixels) : &mUnits[unit - 1];
    if (mDimFormat.getValue() != f) mDimFormat.setValue(f, nullptr);
}

std::wstring OrientationDataFormatter::represent(const IDataSource* source, DataBinding::IFormatHost*) {
    auto* typed = dynamic_cast<const TypedDataSource<bool>*>(source);
    if (typed == nullptr) return {};
    return PresetText(typed->getValue() ? L"Landscape" : L"Portrait");
}

void OrientationDataFormatter::parse(const std::wstring& text, IDataSource* source) {
    // Any text other than the landscape wording, even an empty one, selects portrait.
    if (auto* typed = dynamic_cast<TypedDataSource<bool>*>(source))
        typed->setValue(text == PresetText(L"Landscape"), nullptr);
}

namespace {
struct Preset {
    float value;
    const wchar_t* key;
};
constexpr Preset kResolutionPresets[] = {{96.0f, L"Screen"}, {150.0f, L"Print"}, {300.0f, L"HighQuality"}};
} // namespace

std::wstring ResolutionDataFormatter::represent(const IDataSource* source, DataBinding::IFormatHost*) {
    auto* typed = dynamic_cast<const TypedDataSource<float>*>(source);
    if (typed == nullptr) return {};
    for (const Preset& p : kResolutionPresets)
        if (std::fabs(typed->getValue() - p.value) <= 0.1f) return PresetText(p.key);
    return {};
}

void ResolutionDataFormatter::parse(const std::wstring& text, IDataSource* source) {
    auto* typed = dynamic_cast<TypedDataSource<float>*>(source);
    if (typed == nullptr) return;
    // Text that matches no preset leaves the resolution as it was.
    for (const Preset& p : kResolutionPresets)
        if (text == PresetText(p.key)) {
            typed->setValue(p.value, nullptr);
            return;
        }
}

void install_new_document_formatters(bool install) {
    // Static because the sources keep the addresses of these formatters after the call returns.
    // Installing twice keeps the existing sources.
    static OrientationDataFormatter orientation;
    static ResolutionDataFormatter resolution;
    static std::unique_ptr<DataBinding::DataSource<DataBinding::IDataFormatter*>> sources[2];
    if (!install) {
        sources[0].reset();
        sources[1].reset();
        return;
    }
    if (!sources[0])
        sources[0] = std::make_unique<DataBinding::DataSource<DataBinding::IDataFormatter*>>(
            "Dialog-FileNew-Format-Orientation", &orientation, false);
    if (!sources[1])
        sources[1] = std::make_unique<DataBinding::DataSource<DataBinding::IDataFormatter*>>(
            "Dialog-FileNew-Format-Resolution", &resolution, false);
}

bool new_picture_size(NewDocumentAnswers& answers) {
    // Must exist before the dialog runs, since the layout finds its sources by name, and must
    // outlive it for the answers to be read.
    NewDocumentDialogData data;
    if (DocumentDialogs::get().runModal("File New Dialog") != 1) return false;
    // The kept sizes come back from the preference file: anything that is not
    // a number or lies beyond 32 bits is cut to the nearest 32-bit value (0
    // for not a number) before its low 16 bits are taken.
    auto side = [](float v) {
        // Infinities also fail this test and give 0.
        if (!std::isfinite(v)) return short(0);
        const double clamped = std::fmax(-2147483648.0, std::fmin(2147483647.0, double(v)));
        return short(int32_t(clamped));
    };
    answers.width = side(data.width());
    answers.height = side(data.height());
    // Only the answers are swapped, not the sources: 5000 x 3000 becomes 3000 x 5000 for portrait.
    if (!data.landscape()) std::swap(answers.width, answers.height);
    answers.resolution = data.resolution();
    // The sources count units from 0, the answers from 1: inches go from 1 to 2.
    answers.dimUnit = short(data.dimUnit() + 1);
    answers.resUnit = short(data.resUnit() + 1);
    answers.name = data.name();
    answers.paperColor = data.paperColor();
    answers.paperId = data.paperId();
    return true;
}

} // namespace Zantiq::Orvella::Document
