// The Edit Gradient dialog: it stays open beside the documents while the user
// reshapes the current gradient's colour points in its gradient bar (adds
// them by clicking, selects, drags and nudges them, deletes the inner ones),
// gives a point its colour and spread and a segment its blend, and switches
// every segment between straight and curved. Each change is written into the
// gradient and its ramp at once; OK keeps it, Cancel puts back the gradient
// as it was when the dialog opened.
#pragma once

#include "content/types/gradient_item.h"
#include "databinding/data_source.h"
#include "databinding/reflect_binding.h"
#include "databinding/resettable_data_source.h"
#include "effects/semi_modal_dialog.h"
#include "platform/binding/data_binding_events.h"

#include <memory>
#include <string>

namespace Zantiq::Orvella::Palettes {

class ColorSelectorHelper;

inline constexpr const wchar_t* kEditGradientLayout = L"EditGradient Dialog";
// The gradient bar is this many pixels wide; pixel x stands for x / 359.
inline constexpr int kEditGradientBarPixels = 360;

// The layouts the dialog's lower area shows.
inline constexpr const wchar_t* kEditGradientClickLabel = L"Dialogs/EditGradient/click-label.xml";
inline constexpr const wchar_t* kEditGradientControlPoint = L"Dialogs/EditGradient/control-point.xml";
inline constexpr const wchar_t* kEditGradientBlendMethod = L"Dialogs/EditGradient/blend-method.xml";

// The pixel of the bar a 16.16 fraction is shown at, and the fraction a pixel stands for.
int EditGradientPixelOf(int32_t fraction);
int32_t EditGradientFractionOf(int pixel);

class EditGradientDialog final : public Effects::SemiModalDialog {
public:
    static constexpr const char* kLocationName = "edit-gradient-location-masked-edit";
    static constexpr const char* kDeletePointEvent = "edit-gradient-delete-point-bitton-on-click";
    static constexpr const char* kBlendRadioName = "edit-gradient-color-blend-radio";
    static constexpr const char* kLinearName = "edit-gradient-linear-checkbox";
    static constexpr const char* kSpreadName = "edit-gradient-color-spread-slider";
    static constexpr const char* kSpreadEnabledName = "edit-gradient-color-spread-slider-enabled";
    static constexpr const char* kMapName = "edit-gradient-map";
    static constexpr const char* kMessageName = "edit-gradient-on-key-or-mouse-event";
    static constexpr const char* kColourIdName = "edit-gradient-color-selector-id";
    static constexpr const char* kColourName = "edit-gradient-color-selector";
    static constexpr const char* kAreaName = "edit-gradient-main-externs-id";

    EditGradientDialog();
    ~EditGradientDialog() override;

    // Loads and shows the layout, then fills the point table from the edited
    // gradient (turning it into control points) and keeps a copy of it for
    // Cancel; false leaves nothing open and the gradient as it was.
    bool open() override;
    bool needsDocument() override { return false; }
    // OK keeps the edited gradient and refreshes the gradients panel's
    // preview; Cancel puts back the copy, with its points and ramp. Both
    // close the dialog and delete it.
    void onOK() override;
    void onCancel() override;
    // The main colour was changed through the colour controls.
    void onColorSelectChanged() override;

    // The editing steps the bar's messages and the controls reach.
    void selectEgPoint(short index);
    void selectEgInterp(short index);
    void moveSlider(int index, int x, bool updateField);
    void deleteSlider();
    // Publishes the editor map the gradient bar draws.
    void drawGradEditor();
    // Commits the table into the gradient, refills the ramp and redraws.
    void saveAndDrawRamp();

    short pointSelected() const { return mPointSelected; }
    short interpSelected() const { return mInterpSelected; }

    DataBinding::DataSource<float> location{kLocationName, 0.0f, false};
    DataBinding::ResettableDataSource<std::wstring> blendRadio{kBlendRadioName, L"1", true};
    DataBinding::DataSource<bool> linear{kLinearName, true, false};
    DataBinding::ResettableDataSource<float> spread{kSpreadName, 1.0f, true};
    DataBinding::DataSource<bool> spreadEnabled{kSpreadEnabledName, false, false};
    DataBinding::DataSource<std::string> map{kMapName, std::string(), false};
    DataBinding::DataSource<std::string> message{kMessageName, std::string(), false};
    DataBinding::DataSource<std::wstring> area{kAreaName, std::wstring(), false};
    ColorSelectorHelper& colourWell() { return *mColourWell; }

private:
    // What follows the showing: the table, the copy and the controls.
    bool prepare();
    void fillTableFromGradient();
    void showArea(const wchar_t* layout);
    void updateSpreadEnabled();
    // Moves the point at `index` past its neighbours until the row is in
    // order again (never past the ends), following it with the selection.
    void reorder(int index);
    // The location field's value for a point, and setting it (with its
    // listeners told) when it differs.
    void showLocationOf(int index);
    void addSlider(int pixel, bool mainColour);
    void nudge(int pixels);
    // The active colour the editor found at opening made active again.
    void givePainterColourBack() const;

    void onLocationChanged(const DataBinding::IDataSource* source);
    void onDeletePointButtonClick(const DataBinding::IEventSender* sender, const DataBinding::IEventArguments* arguments);
    void onColorBlendRadioChanged(const DataBinding::IDataSource* source);
    void onLinearCheckBoxChanged(const DataBinding::IDataSource* source);
    void onColorSpreadSliderChanged(const DataBinding::IDataSource* source);
    void onColorSelectorChanged(const DataBinding::IDataSource* source);
    void onGradientControlKeyOrMouseEvent(const DataBinding::IDataSource* source);

    short mPointSelected = -1;
    short mInterpSelected = -1;
    bool mGlobalLinear = false;
    bool mInitialized = false;
    Content::Gradient mBackup;
    // The active colour as the painter had it: picking points shows their
    // colours there while the editor is open, and closing gives it back.
    uint32_t mPainterColour = 0;
    std::unique_ptr<ColorSelectorHelper> mColourWell;
    DataBinding::EventHandler<EditGradientDialog> mDeleteHandler;
    DataBinding::ReflectBinding<EditGradientDialog> mLocationBinding, mBlendBinding, mLinearBinding, mSpreadBinding,
        mColourBinding, mMessageBinding;
};

// Opens the dialog on the current gradient; false when it cannot be shown
// (another such dialog is open, or there is no window to show it in).
bool showEditGradientDialog();

// Binds the gradients panel menu's Edit Gradient item.
void AttachEditGradientCommand();

} // namespace Zantiq::Orvella::Palettes
