// The "Canvas Size" dialog's data: the margins form (pixels to add on each
// side, the document's size shown) and the simple form (a new width and
// height in pixels, inches or centimetres, split evenly between opposite
// sides), and the one call that asks either of them for the four amounts.
// Both forms live for one run; their data sources (names below) are
// registered while they exist and none is kept:
//   "Dlg-Canvas-Size-Top-Pixels", "-Right-", "-Bottom-", "-Left-"
//                                   int 16.16  amounts, 0 at first
//   "Dlg-Canvas-Size-Width-Label", "Dlg-Canvas-Size-Height-Label"
//                                   wide string  "640 pixels"
//   "Dialog-CanvasSize-Dim-Format-Original", "Dialog-CanvasSize-Dim-Format"
//                                   formatters of the size fields
//   "Dialog-CanvasSize-OriginalWidth", "-OriginalHeight", "-NewSize",
//   "-NewWidth", "-NewHeight"       int 16.16 pixels
//   "Dialog-CanvasSize-DimUnit"     short  0 pixels, 1 inches, 2 centimetres
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "databinding/data_formatter.h"
#include "databinding/data_source.h"
#include "databinding/reflect_binding.h"
#include "databinding/text_formatters.h"
#include "layerops/layer_resize.h"
#include "picture/picture_forward.h"

namespace Zantiq::Orvella::CanvasEdit {

inline constexpr const wchar_t* kCanvasSizeLayout = L"Canvas Size";

// Runs a dialog layout modally: 1 when the user confirmed it, anything else
// when it was cancelled or could not be made.
using DialogRunner = std::function<int(const std::wstring& layout)>;

// The margins form.
class CanvasSizeDialog {
public:
    CanvasSizeDialog();
    CanvasSizeDialog(const CanvasSizeDialog&) = delete;
    CanvasSizeDialog& operator=(const CanvasSizeDialog&) = delete;

    // Shows the document's size, runs the dialog and, on OK, reads the
    // amounts (each truncated towards zero to whole pixels). False, `out`
    // untouched, when cancelled or when no dialog could be made.
    bool execute(Picture::canvas* c, LayerOps::LayerMargins& out, const DialogRunner& run);

    template <class T> using Source = DataBinding::DataSource<T>;
    Source<int> top{"Dlg-Canvas-Size-Top-Pixels", 0, false};
    Source<int> right{"Dlg-Canvas-Size-Right-Pixels", 0, false};
    Source<int> bottom{"Dlg-Canvas-Size-Bottom-Pixels", 0, false};
    Source<int> left{"Dlg-Canvas-Size-Left-Pixels", 0, false};
    Source<std::wstring> widthLabel{"Dlg-Canvas-Size-Width-Label", std::wstring(), false};
    Source<std::wstring> heightLabel{"Dlg-Canvas-Size-Height-Label", std::wstring(), false};
};

// A 16.16 amount as whole pixels, truncated towards zero and held to what a
// 16-bit amount can say.
short amount_of_fixed(int fixed);

} // namespace Zantiq::Orvella::CanvasEdit

namespace Zantiq::Orvella::CanvasEdit {

// The simple form, over a document of that width, height and resolution
// (pixels per inch).
class CanvasSizeDialogData {
public:
    CanvasSizeDialogData(float width, float height, float resolution);
    CanvasSizeDialogData(const CanvasSizeDialogData&) = delete;
    CanvasSizeDialogData& operator=(const CanvasSizeDialogData&) = delete;

    // Installs the formatter of the chosen unit; another unit changes nothing.
    void onDimensionUnitChanged(const DataBinding::IDataSource*);

    // The amounts that take the document's size to the new one: the change
    // split between opposite sides, the odd pixel to the bottom or right.
    LayerOps::LayerMargins amounts() const;

    DataBinding::PixelDataFormatter documentSizeFormatter{false};
    DataBinding::UnsignedIntegerDataFormatter pixelFormatter;
    DataBinding::FloatDataFormatter inchFormatter;
    DataBinding::FloatDataFormatter centimetreFormatter;
    template <class T> using Source = DataBinding::DataSource<T>;
    Source<DataBinding::IDataFormatter*> documentSizeFormat;
    Source<DataBinding::IDataFormatter*> dimensionFormat;
    Source<int> documentWidth;
    Source<int> documentHeight;
    Source<int> newSize;
    Source<int> newWidth;
    Source<int> newHeight;
    Source<short> dimensionUnit;
    DataBinding::ReflectBinding<CanvasSizeDialogData> unitBinding;
};

} // namespace Zantiq::Orvella::CanvasEdit

namespace Zantiq::Orvella::CanvasEdit {

// Asks the user for the four amounts with the simple form when `simple`, else
// with the margins form. True with the amounts on OK; false, `out`
// untouched, otherwise.
bool get_canvas_size_parameters(Picture::canvas* c, LayerOps::LayerMargins& out, const DialogRunner& run,
                                bool simple);

// Registers the dialog as the one the canvas size operation and the layers
// panel's expand ask, running its layout through `run`; the simple form is
// used while `simple()` answers true. Main thread.
void install_canvas_size_dialog(DialogRunner run, std::function<bool()> simple);

} // namespace Zantiq::Orvella::CanvasEdit
