// The New document dialog: its data owner, the formatters of its fields and
// the command that runs it. The dialog is the user-interface framework's
// layout "File New Dialog", bound by name to these data sources (values in
// pixels and pixels per inch; the formatters convert for display):
//   "Dialog-FileNew-Resolution-Format" formatter  per inch or per centimetre
//   "Dialog-FileNew-ResUnit"     int16  0 per inch, 1 per centimetre     (kept)
//   "Dialog-FileNew-Dim-Format"  formatter  of the size unit
//   "Dialog-FileNew-Width"       float  pixels, 5000 at first            (kept)
//   "Dialog-FileNew-Height"      float  pixels, 3000 at first            (kept)
//                                (or the size INewDocumentSources offers)
//   "Dialog-FileNew-DimUnit"     int16  0 pixels, 1 inches, 2 cm, 3 points,
//                                       4 picas, 5 columns               (kept)
//   "Dialog-FileNew-Orientation" bool   true landscape                   (kept)
//   "Dialog-FileNew-Name"        wide string  the next untitled name
//   "file-new-selected-color"    uint32 paper colour 0x00RRGGBB
//   "file-new-selected-paper-id" wide string  item id of the paper texture
//   "Dialog-FileNew-Resolution"  float  pixels per inch                  (kept)
// "Kept" sources store their value when the data owner goes and restore it
// when it is made again.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "databinding/data_formatter.h"
#include "databinding/data_source.h"
#include "databinding/reflect_binding.h"
#include "platform/core/registered.h"

namespace Zantiq::Orvella::Document {

// What the dialog starts from; headless: white paper, no paper texture, no
// application default for the resolution.
class INewDocumentSources {
public:
    virtual ~INewDocumentSources() = default;
    virtual unsigned int currentPaperColor() { return 0x00FFFFFF; }
    virtual std::wstring currentPaperId() { return {}; }
    // The application default "Dialog-FileNew-Resolution-Default".
    virtual std::optional<float> defaultResolution() { return std::nullopt; }
    // The width and height, in pixels, first offered (before any kept
    // answer); none: 5000 x 3000.
    virtual std::optional<std::pair<float, float>> defaultSize() { return std::nullopt; }
};
using NewDocumentSources = Registered<INewDocumentSources>;

// The largest side of a new document, in pixels.
constexpr float kNewDocumentMaxSide = 16382.0f;
constexpr float kNewDocumentDefaultResolution = 300.0f;

class NewDocumentDialogData {
public:
    NewDocumentDialogData();
    ~NewDocumentDialogData();
    NewDocumentDialogData(const NewDocumentDialogData&) = delete;
    NewDocumentDialogData& operator=(const NewDocumentDialogData&) = delete;

    void onResolutionValueChanged(const DataBinding::IDataSource*);
    void onResolutionUnitChanged(const DataBinding::IDataSource*);
    void onDimensionUnitChanged(const DataBinding::IDataSource*);

    float width() const { return mWidth.getValue(); }
    float height() const { return mHeight.getValue(); }
    float resolution() const { return mResolution.getValue(); }
    int16_t dimUnit() const { return mDimUnit.getValue(); }
    int16_t resUnit() const { return mResUnit.getValue(); }
    bool landscape() const { return mOrientation.getValue(); }
    std::wstring name() const { return mName.getValue(); }
    unsigned int paperColor() const { return mColor.getValue(); }
    std::wstring paperId() const { return mPaperId.getValue(); }

private:
    DataBinding::FloatDataFormatter mPerInch;
    DataBinding::FloatDataFormatter mPerCentimetre;
    DataBinding::UnsignedIntegerDataFormatter mPixels;
    // Inches, centimetres, points, picas, columns.
    std::array<DataBinding::FloatDataFormatter, 5> mUnits;

    DataBinding::DataSource<DataBinding::IDataFormatter*> mResolutionFormat;
    DataBinding::DataSource<int16_t> mResUnit;
    DataBinding::DataSource<DataBinding::IDataFormatter*> mDimFormat;
    DataBinding::DataSource<float> mWidth;
    DataBinding::DataSource<float> mHeight;
    DataBinding::DataSource<int16_t> mDimUnit;
    DataBinding::DataSource<bool> mOrientation;
    DataBinding::DataSource<std::wstring> mName;
    DataBinding::DataSource<unsigned int> mColor;
    DataBinding::DataSource<std::wstring> mPaperId;
    DataBinding::DataSource<float> mResolution;
    DataBinding::ReflectBinding<NewDocumentDialogData> mResolutionBinding;
    DataBinding::ReflectBinding<NewDocumentDialogData> mResUnitBinding;
    DataBinding::ReflectBinding<NewDocumentDialogData> mDimUnitBinding;
};

// Shows "FileNewPreset|Landscape" or "FileNewPreset|Portrait" for a bool.
class OrientationDataFormatter : public DataBinding::IDataFormatter {
public:
    std::wstring represent(const DataBinding::IDataSource* source, DataBinding::IFormatHost* host) override;
    void parse(const std::wstring& text, DataBinding::IDataSource* source) override;
};
// Names the preset resolutions 96 (Screen), 150 (Print) and 300
// (HighQuality), within 0.1; other resolutions have no name.
class ResolutionDataFormatter : public DataBinding::IDataFormatter {
public:
    std::wstring represent(const DataBinding::IDataSource* source, DataBinding::IFormatHost* host) override;
    void parse(const std::wstring& text, DataBinding::IDataSource* source) override;
};
// Files the two formatters under "Dialog-FileNew-Format-Orientation" and
// "Dialog-FileNew-Format-Resolution" for the life of the process (false
// takes them out again).
void install_new_document_formatters(bool install);

// The answers of the New document dialog.
struct NewDocumentAnswers {
    short width = 0;
    short height = 0;
    double resolution = 0.0; // pixels per inch
    short dimUnit = 0;       // 1 pixels ... 6 columns
    short resUnit = 0;       // 1 per inch, 2 per centimetre
    unsigned int paperColor = 0;
    std::wstring name;
    std::wstring paperId;
};
// Runs the dialog; false (answers untouched) when it cannot be made or is
// cancelled. Width and height are swapped for portrait.
bool new_picture_size(NewDocumentAnswers& answers);

} // namespace Zantiq::Orvella::Document
