// The data behind the New Page and New Sketch Pad dialogs: the page size and
// resolution (16.16 fixed point, always pixels and pixels per inch), their
// units and number formats, the book's name and save location, all filed
// under the names the dialog layouts bind to, and the change-location click.
// Lives on the stack of the operation that shows the dialog; at most one at a
// time.
//   "Dialog-New-Resolution-Format"  formatter per inch / per centimetre
//   "Dialog-New-Resolution"  int   16.16 pixels per inch     (kept, new book)
//   "Dialog-New-ResUnit"     int16 0 per inch, 1 per cm      (kept, new book)
//   "Dialog-New-Dim-Format"  formatter pixels / inches / centimetres
//   "Dialog-New-Width", "Dialog-New-Height"  int 16.16 pixels (kept, new book)
//   "Dialog-New-DimUnit"     int16 0 pixels, 1 inches, 2 cm  (kept, new book)
//   "Dialog-New-Name"        the book's name
//   "Dialog-New-SaveLocation" the folder, ending with "/"    (kept)
#pragma once

#include "databinding/data_formatter.h"
#include "databinding/data_source.h"
#include "databinding/reflect_binding.h"
#include "platform/binding/data_binding_events.h"
#include "sketchbook/book_file.h"

#include <string>

namespace Zantiq::Orvella::Sketchbook {

class Sketchbook;

class NewPageBookDialogData : public DataBinding::EventResponder {
public:
    // With the open book for the New Page dialog, null for the New Sketch
    // Pad dialog (whose sizes and units are kept between runs).
    explicit NewPageBookDialogData(const Sketchbook* book);
    ~NewPageBookDialogData() override;

    void onResolutionValueChanged(const DataBinding::IDataSource* source);
    void onResolutionUnitChanged(const DataBinding::IDataSource* source);
    void onDimensionUnitChanged(const DataBinding::IDataSource* source);
    // The change-location click: a folder chooser.
    void onClick(const DataBinding::IEventSender* sender, const DataBinding::IEventArguments* arguments) override;

    // What the callers read once the dialog was confirmed: whole pixels
    // (rounded, halves up) and pixels per inch.
    int width() const { return (widthSource.getValue() + 0x8000) >> 16; }
    int height() const { return (heightSource.getValue() + 0x8000) >> 16; }
    double resolution() const { return resolutionSource.getValue() / 65536.0; }
    int16_t dimUnit() const { return dimensionUnitSource.getValue(); }
    int16_t resUnit() const { return resolutionUnitSource.getValue(); }
    std::string name() const;
    std::string saveLocation() const;
    void setSaveLocation(const std::string& folder);
    // The page format of the answers (sizes outside a page's range stay as
    // they are: the caller refuses them).
    SketchbookPersistentData format() const;

private:
    DataBinding::FloatDataFormatter ppiFormatter;
    DataBinding::FloatDataFormatter ppcmFormatter;
    DataBinding::DataSource<DataBinding::IDataFormatter*> resolutionFormatSource;
    DataBinding::DataSource<int> resolutionSource;
    DataBinding::DataSource<int16_t> resolutionUnitSource;
    DataBinding::UnsignedIntegerDataFormatter pixelFormatter;
    DataBinding::FloatDataFormatter inchFormatter;
    DataBinding::FloatDataFormatter cmFormatter;
    DataBinding::DataSource<DataBinding::IDataFormatter*> dimensionFormatSource;
    DataBinding::DataSource<int> widthSource;
    DataBinding::DataSource<int> heightSource;
    DataBinding::DataSource<int16_t> dimensionUnitSource;
    DataBinding::DataSource<std::wstring> nameSource;
    DataBinding::DataSource<std::wstring> saveLocationSource;
    DataBinding::ReflectBinding<NewPageBookDialogData> resolutionBinding;
    DataBinding::ReflectBinding<NewPageBookDialogData> resolutionUnitBinding;
    DataBinding::ReflectBinding<NewPageBookDialogData> dimensionUnitBinding;
};

// "Sketchbook Strings|Default_Sketchbook_Format" with "{0}" the counter of
// untitled books (from 1 per process); advance counts it up afterwards.
std::string getUntitledSketchbookName(bool advance);
// The most untitled names the New Sketch Pad dialog tries in its folder.
inline constexpr int kMostUntitledNameTries = 150;

} // namespace Zantiq::Orvella::Sketchbook
