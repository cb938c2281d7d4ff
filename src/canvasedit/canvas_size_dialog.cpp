// The "Canvas Size" dialog's two forms and the call that asks one of them.
#include "canvasedit/canvas_size_dialog.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "picture/canvas.h"
#include "platform/core/main_thread.h"
#include "resources/string_lists.h"

namespace Zantiq::Orvella::CanvasEdit {

namespace {

// Asks the user for the four signed amounts of a canvas size change. A request enters ask, which
// picks the margins or the simple form anew through mSimple; get_canvas_size_parameters then
// builds that form on the stack, runs the layout and reads the amounts only when the runner
// returned 1. Sizes and amounts sit in the data sources as 16.16 pixels, so they become whole
// pixels only when they are read back.
constexpr short kUnitWordsList = 6;
constexpr int kFixedOne = 0x10000;

// Adding a half before truncating rounds a size to the nearest 1/65536: 640 gives 41943040. The
// value must stay below 32768 for the result to fit an int.
int FixedOf(float value) { return int(std::trunc(double(value) * 65536.0 + 0.5)); }

void SetLabel(DataBinding::DataSource<std::wstring>& label, const std::wstring& text) {
    if (label.getValue() != text) label.setValue(text, nullptr);
}

// The dialog the program registers: the chosen form over the document.
class ProgramCanvasSizeDialog : public LayerOps::ILayerMarginsDialog {
public:
    ProgramCanvasSizeDialog(DialogRunner run, std::function<bool()> simple)
        : mRun(std::move(run)), mSimple(std::move(simple)) {}
    bool ask(Picture::canvas* c, LayerOps::LayerMargins& m) override {
        // An empty mSimple means the margins form.
        return get_canvas_size_parameters(c, m, mRun, mSimple && mSimple());
    }

private:
    DialogRunner mRun;
    std::function<bool()> mSimple;
};

} // namespace

short amount_of_fixed(int fixed) {
    // -98304 is -1.5 pixels and gives -1. The lower clamp matters for the smallest int alone,
    // which would be -32768 and is held to -32767.
    const double pixels = std::trunc(double(fixed) / 65536.0);
    return short(std::clamp(pixels, -32767.0, 32767.0));
}

CanvasSizeDialog::CanvasSizeDialog() = default;

bool CanvasSizeDialog::execute(Picture::canvas* c, LayerOps::LayerMargins& out, const DialogRunner& run) {
    if (c == nullptr || !run) return false;
    std::wstring unit;
    (void)GetIndexString(unit, kUnitWordsList, 1);
    // The labels are filled before the run because the dialog is modal: run returns only once it
    // is closed.
    SetLabel(widthLabel, std::to_wstring(c->width) + L" " + unit);
    SetLabel(heightLabel, std::to_wstring(c->height) + L" " + unit);
    if (run(kCanvasSizeLayout) != 1) return false;
    out.top = amount_of_fixed(top.getValue());
    out.left = amount_of_fixed(left.getValue());
    out.bottom = amount_of_fixed(bottom.getValue());
    out.right = amount_of_fixed(right.getValue());
    return true;
}

bool get_canvas_size_parameters(Picture::canvas* c, LayerOps::LayerMargins& out, const DialogRunner& run,
                                bool simple) {
    ORVELLA_ASSERT_MAIN_THREAD();
    if (c == nullptr || !run) return false;
    if (!simple) {
        CanvasSizeDialog dialog;
        return dialog.execute(c, out, run);
    }
    // The new size starts as the document's own, so confirming without a change gives four zeros.
    CanvasEdit::CanvasSizeDialogData data(float(c->width), float(c->height), c->resolution);
    if (run(kCanvasSizeLayout) != 1) return false;
    out = data.amounts();
    return true;
}

void install_canvas_size_dialog(DialogRunner run, std::function<bool()> simple) {
    ORVELLA_ASSERT_MAIN_THREAD();
    // The registry gets a bare pointer, so this static keeps the dialog alive. A second call
    // destroys the earlier dialog, which is why set must follow at once.
    static std::unique_ptr<ProgramCanvasSizeDialog> installed;
    installed = std::make_unique<ProgramCanvasSizeDialog>(std::move(run), std::move(simple));
    LayerOps::LayerMarginsDialog::set(installed.get());
}

} // namespace Zantiq::Orvella::CanvasEdit

namespace Zantiq::Orvella::CanvasEdit {

namespace {

constexpr float kMostPixels = 5100.0f;
constexpr float kCentimetresPerInch = 2.54f;

// The scale is pixels per unit, so the limits stay 1 to 5100 pixels in either unit: at 72 per inch
// the most is about 70.83 inches. A scale of 0 or less becomes 1, which keeps the divisions
// defined.
void SetUpSizeFormatter(DataBinding::FloatDataFormatter& f, float scale) {
    const float s = scale > 0.0f ? scale : 1.0f;
    f.setDataScaleFactor(s);
    f.setMin(1.0 / s);
    f.setMax(kMostPixels / s);
    f.setStep(1.0);
    f.setPrecision(2);
}

} // namespace

CanvasSizeDialogData::CanvasSizeDialogData(float width, float height, float resolution)
    : documentSizeFormat("Dialog-CanvasSize-Dim-Format-Original", &documentSizeFormatter, false),
      dimensionFormat("Dialog-CanvasSize-Dim-Format", &pixelFormatter, false),
      documentWidth("Dialog-CanvasSize-OriginalWidth", CanvasEdit::FixedOf(width), false),
      documentHeight("Dialog-CanvasSize-OriginalHeight", CanvasEdit::FixedOf(height), false),
      newSize("Dialog-CanvasSize-NewSize", CanvasEdit::kFixedOne, false),
      newWidth("Dialog-CanvasSize-NewWidth", CanvasEdit::FixedOf(width), false),
      newHeight("Dialog-CanvasSize-NewHeight", CanvasEdit::FixedOf(height), false),
      dimensionUnit("Dialog-CanvasSize-DimUnit", 0, false) {
    pixelFormatter.setMin(1.0);
    pixelFormatter.setMax(kMostPixels);
    pixelFormatter.setStep(1.0);
    pixelFormatter.setPrecision(0);
    pixelFormatter.setDataScaleFactor(1.0f);
    SetUpSizeFormatter(inchFormatter, resolution);
    SetUpSizeFormatter(centimetreFormatter, resolution / kCentimetresPerInch);
    // Bound last, so the handler finds all three formatters set up.
    unitBinding.bind(&dimensionUnit, this, &CanvasSizeDialogData::onDimensionUnitChanged, true);
}

void CanvasSizeDialogData::onDimensionUnitChanged(const DataBinding::IDataSource*) {
    DataBinding::IDataFormatter* chosen = nullptr;
    switch (dimensionUnit.getValue()) {
    case 0: chosen = &pixelFormatter; break;
    case 1: chosen = &inchFormatter; break;
    case 2: chosen = &centimetreFormatter; break;
    default: return;
    }
    // Only the formatter is exchanged; the new width and height stay in 16.16 pixels whatever the
    // unit.
    if (dimensionFormat.getValue() != chosen) dimensionFormat.setValue(chosen, nullptr);
}

LayerOps::LayerMargins CanvasSizeDialogData::amounts() const {
    const auto split = [](int newFixed, int oldFixed, short& low, short& high) {
        const int old = (oldFixed + 0x8000) >> 16;
        const int change = std::clamp(((newFixed + 0x8000) >> 16) - old, -32767, 32767);
        // Division truncates towards zero and the rest goes to the high side: 640 to 645 gives 2
        // and 3, 640 to 635 gives -2 and -3.
        low = short(change / 2);
        high = short(change - change / 2);
    };
    LayerOps::LayerMargins m;
    split(newHeight.getValue(), documentHeight.getValue(), m.top, m.bottom);
    split(newWidth.getValue(), documentWidth.getValue(), m.left, m.right);
    return m;
}

} // namespace Zantiq::Orvella::CanvasEdit
