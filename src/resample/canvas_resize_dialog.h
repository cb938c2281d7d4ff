// Canvas > Resize: the dialog of the document's new pixel size and
// resolution, with sizes in seven units and the resolution per inch or per
// centimetre, and what OK does to the document (the new resolution, and one
// uniform resample of the whole document when its pixel area changes).
#pragma once

#include "databinding/data_formatter.h"
#include "databinding/data_source.h"
#include "databinding/resettable_data_source.h"
#include "picture/picture_forward.h"
#include "platform/binding/data_binding_events.h"

#include <functional>
#include <string>

namespace Zantiq::Orvella::Resample {

// Runs a dialog layout modally: 1 when the user confirmed it, anything else
// when it was cancelled or could not be made.
using ResizeDialogRunner = std::function<int(const std::wstring& layout)>;

inline constexpr const wchar_t* kCanvasResizeLayout = L"Canvas_Resize";
// The external slot of the dialog and the two layouts it takes: sizes in
// pixels or a physical unit, and sizes in percent.
inline constexpr const char* kResizeSlot = "Dlg-Resize-Main-Externs";
inline constexpr const wchar_t* kResizePlainLayout = L"Dialogs/Canvas_Resize-dimentions-without-percent.xml";
inline constexpr const wchar_t* kResizePercentLayout = L"Dialogs/Canvas_Resize-dimentions-with-percent.xml";

// A persistent, resettable named value whose changes call a handler of its
// owner with the new value. The stored value is taken at registration,
// before the handler is attached, so restoring it runs no handler.
template <class T, class Owner> class Property : public DataBinding::ResettableDataSource<T> {
public:
    using Handler = void (Owner::*)(const T&);
    Property(const std::string& name, const T& initial, Owner* owner, Handler handler)
        : DataBinding::ResettableDataSource<T>(name, initial, true), mListener(owner, handler) {
        this->registerForChangeNotifications(&mListener, false);
    }
    using DataBinding::ResettableDataSource<T>::operator=;

private:
    class Listener : public DataBinding::IDataListener {
    public:
        Listener(Owner* owner, Handler handler) : mOwner(owner), mHandler(handler) {}
        void onSourceChanged(const DataBinding::IDataSource* source) override {
            if (auto* typed = dynamic_cast<const DataBinding::TypedDataSource<T>*>(source))
                (mOwner->*mHandler)(typed->getValue());
        }

    private:
        Owner* mOwner;
        Handler mHandler;
    };
    Listener mListener;
};

class CanvasResizeDlg {
public:
    // The dialog over a document of that pixel size; `run` shows a layout.
    CanvasResizeDlg(const float& width, const float& height, ResizeDialogRunner run);
    ~CanvasResizeDlg();
    CanvasResizeDlg(const CanvasResizeDlg&) = delete;
    CanvasResizeDlg& operator=(const CanvasResizeDlg&) = delete;

    // Runs the dialog over the canvas and applies what OK confirms.
    void execute(Picture::canvas* target, const float& width, const float& height);

    void onConstrainCheckBox(const bool& on);
    void onResolutionUnitComboBox(const short& unit);
    void onDimensionUnitComboBox(const short& unit);
    void onWidthEditField(const float& value);
    void onHeightEditField(const float& value);
    void onResolutionEditField(const float& value);
    void onReset(const DataBinding::IEventSender* sender, const DataBinding::IEventArguments* arguments);

    // The text of the memory a picture of that size takes ("40 KB", "4 MB").
    static std::wstring calculateFileSize(float width, float height);

    template <class T> using Source = DataBinding::DataSource<T>;
    template <class T> using Prop = Property<T, CanvasResizeDlg>;
    using Format = Source<DataBinding::IDataFormatter*>;

    Source<std::wstring> widthLabel{"Dlg-Resize-Width-Label", std::wstring(), false};
    Source<std::wstring> heightLabel{"Dlg-Resize-Height-Label", std::wstring(), false};
    Source<std::wstring> currentSizeLabel{"Dlg-Resize-CurSize-Label", std::wstring(), false};
    Source<std::wstring> newSizeLabel{"Dlg-Resize-NewSize-Label", std::wstring(), false};
    Source<bool> widthEnable{"Dlg-Resize-NewWidth-All-Enabled", true, false};
    Source<bool> heightEnable{"Dlg-Resize-NewHeight-All-Enabled", true, false};
    Source<bool> percentWidthEnable{"Dlg-Resize-NewWidth-Percent-Enabled", true, false};
    Source<bool> percentHeightEnable{"Dlg-Resize-NewHeight-Percent-Enabled", true, false};
    Prop<bool> constrainProperty{"Dlg-Resize-Constrain", false, this, &CanvasResizeDlg::onConstrainCheckBox};
    Prop<short> resolutionUnit{"Dlg-Resize-NewResUnit", 0, this, &CanvasResizeDlg::onResolutionUnitComboBox};
    Prop<short> dimensionUnit{"Dlg-Resize-NewDimUnit", 0, this, &CanvasResizeDlg::onDimensionUnitComboBox};
    Prop<float> width{"Dlg-Resize-NewWidth-All-Edit", 0.0f, this, &CanvasResizeDlg::onWidthEditField};
    Prop<float> height{"Dlg-Resize-NewHeight-All-Edit", 0.0f, this, &CanvasResizeDlg::onHeightEditField};
    Prop<float> resolution{"Dlg-Resize-NewResolution-Edit", 0.2f, this, &CanvasResizeDlg::onResolutionEditField};
    Prop<float> percentWidth{"Dlg-Resize-NewWidth-Percent-Edit", 0.0f, this, &CanvasResizeDlg::onWidthEditField};
    Prop<float> percentHeight{"Dlg-Resize-NewHeight-Percent-Edit", 0.0f, this, &CanvasResizeDlg::onHeightEditField};
    Format resolutionFormat;
    Format dimensionFormat;
    Format percentWidthFormat;
    Format percentHeightFormat;
    // The layout file the external slot shows.
    Source<std::wstring> slotLayout{kResizeSlot, std::wstring(), false};

    DataBinding::UnsignedIntegerDataFormatter pixelFormatter;
    DataBinding::FloatDataFormatter inchFormatter, centimetreFormatter, pointFormatter, picaFormatter, columnFormatter;
    DataBinding::FloatDataFormatter percentWidthFormatter, percentHeightFormatter;
    DataBinding::FloatDataFormatter resolutionInchFormatter, resolutionCentimetreFormatter;

private:
    void changeSize(float value, int which);
    void freezeSizeLabels();
    void updateEditFields();
    void updateValueChanges(bool flag);
    void updateSize(float newW, float newH, bool viaPixels);
    void updateLabels(float w, float h, bool first);
    void setConstrainParams();
    void setSizes(Prop<float>& w, Prop<float>& h, float wv, float hv);
    void setPlainAndPercent(float w, float h);
    void updateLabelsStateAfterDimensionWasChanged();
    void updateLabelsDueToDimensionComboBoxState();
    void switchToPixelsOrPercentsFromOtherDimension(bool restore, short unit);
    void switchFromPixelsOrPercentsToOtherDimension(bool restore, DataBinding::IDataFormatter* formatter);
    void getSizesForCanvasResize(float& w, float& h);
    void loadLayout(const wchar_t* layout);
    DataBinding::IDataFormatter* physicalFormatter(short unit);
    static void setText(Source<std::wstring>& label, const std::wstring& text);
    static void setFlag(Source<bool>& flag, bool on);

    ResizeDialogRunner mRun;
    DataBinding::EventHandler<CanvasResizeDlg> resetHandler;
    bool handlersEnabled = true;
    bool constrain = false;
    bool constrainAtOpen = false;
    bool sizeEdited = false;
    bool pixelOrPercentShown = false;
    float baseResolution = 300.0f;
    float documentWidth, documentHeight, aspectRatio;
    float pixelsPerPercentWidth, pixelsPerPercentHeight;
    float lastEnteredResolution = 0.0f;
    float baseWidth, baseHeight, newWidth, newHeight, typedWidth, typedHeight;
    Picture::canvas* targetCanvas = nullptr;
};

// The command: the dialog over the document in front; nothing without one.
void canvas_resize(const ResizeDialogRunner& run);

} // namespace Zantiq::Orvella::Resample
