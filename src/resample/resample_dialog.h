// The Resample dialog: asks for the main canvas's new pixel size (in pixels,
// inches, centimetres or percent, proportions kept) and resolution, and hands
// the answer back to its caller, which applies it.
#pragma once

#include "databinding/data_formatter.h"
#include "databinding/data_source.h"
#include "databinding/reflect_binding.h"
#include "databinding/text_formatters.h"

#include <functional>
#include <string>

namespace Zantiq::Orvella::Resample {

inline constexpr const wchar_t* kResampleLayout = L"Resample Dialog";

// Dialog dimension index <-> document unit code (1 pixels, 2 inches,
// 3 centimetres, 7 percent); -1 for anything else.
int MapToApplicationUnit(int dialogUnit);
int MapToDialogUnit(int unitCode);

class ResampleDialogData {
public:
    // Over a document of that pixel size and resolution (pixels per inch).
    ResampleDialogData(double width, double height, double resolution);
    ResampleDialogData(const ResampleDialogData&) = delete;
    ResampleDialogData& operator=(const ResampleDialogData&) = delete;

    void onResolutionValueChanged(const DataBinding::IDataSource*);
    void onResolutionUnitChanged(const DataBinding::IDataSource*);
    void onDimensionUnitChanged(const DataBinding::IDataSource*);
    void onConstrainChanged(const DataBinding::IDataSource*);
    void onWidthValueChanged(const DataBinding::IDataSource*);
    void onHeightValueChanged(const DataBinding::IDataSource*);

    template <class T> using Source = DataBinding::DataSource<T>;
    using Format = Source<DataBinding::IDataFormatter*>;

    DataBinding::FloatDataFormatter resolutionInchFormatter;
    DataBinding::FloatDataFormatter resolutionCentimetreFormatter;
    Format resolutionFormat;
    Source<int> resolution;      // 16.16 pixels per inch
    Source<short> resolutionUnit; // 0 per inch, 1 per centimetre
    DataBinding::PixelDataFormatter documentSizeFormatter{false};
    DataBinding::DPIDataFormatter documentResolutionFormatter;
    DataBinding::UnsignedIntegerDataFormatter pixelFormatter;
    DataBinding::FloatDataFormatter inchFormatter;
    DataBinding::FloatDataFormatter centimetreFormatter;
    DataBinding::FloatDataFormatter percentWidthFormatter;
    DataBinding::FloatDataFormatter percentHeightFormatter;
    Format widthFormat;
    Format heightFormat;
    Format documentSizeFormat;
    Format documentResolutionFormat;
    Source<int> width;  // 16.16 pixels
    Source<int> height; // 16.16 pixels
    Source<short> dimensionUnit; // 0 pixels, 1 inches, 2 centimetres, 3 percent
    Source<bool> constrain;
    Source<int> documentWidth;
    Source<int> documentHeight;
    Source<int> documentResolution;
    // The document's own size and resolution are shown, never edited.
    Source<bool> documentFieldsEnabled{"Dialog-Resample-Original-Enabled", false, false};

private:
    void sizeChanged(bool isWidth);
    void tellSizeFormats();

    using Binding = DataBinding::ReflectBinding<ResampleDialogData>;
    Binding resolutionBinding, resolutionUnitBinding, dimensionUnitBinding, constrainBinding, widthBinding,
        heightBinding;
    double currentWidth, currentHeight, currentResolution;
    double canvasWidth, canvasHeight, canvasResolution;
    bool handlersEnabled = false;
};

// What the dialog needs of the program beside the main canvas: the user's
// units preference (a document unit code) and a way to run a layout (1: OK).
struct ResampleDialogHost {
    short unitsPreference = 1;
    std::function<int(const std::wstring& layout)> run;
};

// Asks about the main canvas. 1 when the user accepted (the six outputs
// written), 0 otherwise (outputs untouched), also without a canvas.
int DoResampleDialog(short& width, short& height, double& resolution, short& dimensionUnit,
                     short& resolutionUnit, bool& constrain, const ResampleDialogHost& host);

// Applies an answer to the main canvas: the resolution, and the resample of
// the whole document to width x height as one undo step (recorded for
// scripts as its scale). Sizes that no single scale of both sides gives are
// refused with a message. False, the canvas untouched, when nothing changed.
bool apply_resample(short width, short height, double resolution);

} // namespace Zantiq::Orvella::Resample
