// The Canvas Surface Lighting dialog: edits the main canvas's impasto lighting
// while the user watches the canvas (every change shows at once on the canvas
// and its liquid-ink layers), with a sphere preview in which lights are
// added, selected and dragged. OK records the lighting for scripts; Cancel and
// Reset return to the copy saved at the first opening since program start.
#pragma once

#include <string>

#include "databinding/data_source.h"
#include "databinding/reflect_binding.h"
#include "effects/semi_modal_dialog.h"
#include "effects/surface/light_sphere.h"
#include "picture/picture_forward.h"
#include "platform/binding/data_binding_events.h"
#include "platform/core/registered.h"
#include "platform/image/image_buffer.h"
#include "platform/services/framework_forward.h"
#include "platform/ui/ui_geometry.h"
#include "wet/impasto_lighting.h"

namespace Zantiq::Orvella::Effects {

inline constexpr const wchar_t* kSurfaceLightingLayout = L"Canvas Surface Lighting";

// The lighting saved at the first opening of the dialog since program start,
// which Cancel and Reset return to; the program's dialog memory keeps it.
class SurfaceLightingMemory {
public:
    emap_impasto saved;
    bool initialized = false;
};

// Empties the program's saved lighting (each start-up).
void install_surface_lighting();

} // namespace Zantiq::Orvella::Effects

namespace Zantiq::Orvella::Effects {

class CanvasSurfaceLightingDialog {
public:
    // The lighting's preview host: the dialog's 200 x 200 image and rectangle,
    // and the news of the lighting passed on to the dialog's sources.
    class PreviewDelegate : public emap_impasto::IPreviewDelegate {
    public:
        explicit PreviewDelegate(CanvasSurfaceLightingDialog& dialog) : mDialog(dialog) {}
        Platform::ImageBuffer& getPreviewImageBufer() override;
        Rect getPreviewRect() const override;
        // Turns the 0x00RRGGBB words into the window's red, green, blue,
        // alpha bytes (alpha 255) and tells the preview's listeners.
        void notifyPreviewDraw(emap_impasto&) override;
        void notifyCurrentIlluminantChanged(emap_impasto& lighting) override;
        void notifyNumIlluminantsChanged(emap_impasto& lighting) override;
        // While the dialog previews, the map is made from the lights as OK
        // applies them (held to the recorded line's precision).
        void holdForMap(emap_impasto& lighting) override;

    private:
        CanvasSurfaceLightingDialog& mDialog;
    };

    static constexpr int kPreviewSide = Effects::LightSphere::kSide;
    static constexpr float kExposureAtOpening = 1.41f;
    static constexpr int kRemoveLightKey = 117;

    // Gives the canvas a lighting when it has none, hands the lighting the
    // preview, makes the sources with the lighting's values and fills the
    // saved copy at the first opening since program start.
    explicit CanvasSurfaceLightingDialog(Picture::canvas* c);
    ~CanvasSurfaceLightingDialog();
    CanvasSurfaceLightingDialog(const CanvasSurfaceLightingDialog&) = delete;
    CanvasSurfaceLightingDialog& operator=(const CanvasSurfaceLightingDialog&) = delete;

    // Binds the handlers, then redraws map, preview, canvas and liquid ink.
    void setupDialog();
    void registerEventHandlers();
    void unregisterEventHandlers();
    // Records the lighting (and the display switch when it changed).
    void onOK();
    // Returns to the saved copy; records nothing.
    void onCancel();
    void resetDialog();

    // The main canvas's lighting (null without one); the current edit
    // area's canvas (the main canvas without an edit area).
    emap_impasto* getCanvasMainBufImpasto() const;
    Picture::canvas* getCanvas() const;
    // Redraws every liquid-ink layer of the canvas whole, and the canvas.
    void updateLiquidInkLayersSurfaceLighting() const;

    void onAmountSliderChanged(const DataBinding::IDataSource* source);
    void onPictureSliderChanged(const DataBinding::IDataSource* source);
    void onShineSliderChanged(const DataBinding::IDataSource* source);
    void onReflectionSliderChanged(const DataBinding::IDataSource* source);
    void onBrightnessSliderChanged(const DataBinding::IDataSource* source);
    void onConcentrationSliderChanged(const DataBinding::IDataSource* source);
    void onExposureSliderChanged(const DataBinding::IDataSource* source);
    void onLightSliderChanged(const DataBinding::IDataSource* source);
    void onColorSelectorChanged(const DataBinding::IDataSource* source);
    void onEnableImpastoChanged(const DataBinding::IDataSource* source);
    void onSimpleDirectionChanged(const DataBinding::IDataSource* source);
    void onPreviewMouseDown(const DataBinding::IEventSender*, const DataBinding::IEventArguments* arguments);
    void onPreviewDrag(const DataBinding::IEventSender*, const DataBinding::IEventArguments* arguments);
    void onPreviewMouseUp(const DataBinding::IEventSender*, const DataBinding::IEventArguments*) {}
    void onPresetSelectedChanged(const DataBinding::IEventSender*, const DataBinding::IEventArguments*) {}
    void onReset(const DataBinding::IEventSender*, const DataBinding::IEventArguments*) { resetDialog(); }
    // The colour selector takes the application's current colour.
    void onClolorWeelColorChanged();
    // Key 117 removes the selected light unless it is the only one.
    void onKeyDown(int keyCode);

    // The window shown (not owned): set on opening, cleared on closing.
    Framework::IDialog* window = nullptr;
    bool impastoShownAtOpening() const { return mImpastoShownAtOpening; }
    const Platform::ImageBuffer& previewImage() const { return mSphere.image(); }

private:
    // Stores trunc(v x scale) into one of the lighting's surface values and
    // redraws the canvas when it shows impasto.
    void SurfaceValueChanged(const DataBinding::IDataSource* source, float scale, int16_t Picture::CEmap::*field);

    DataBinding::EventHandler<CanvasSurfaceLightingDialog> mPresetHandler;
    DataBinding::EventHandler<CanvasSurfaceLightingDialog> mResetHandler;
    DataBinding::EventHandler<CanvasSurfaceLightingDialog> mPreviewDownHandler;
    DataBinding::EventHandler<CanvasSurfaceLightingDialog> mPreviewDragHandler;
    DataBinding::EventHandler<CanvasSurfaceLightingDialog> mPreviewUpHandler;
    DataBinding::DataSource<bool> mSimpleDirection, mEnableImpasto, mEnabledLightSlider;
    DataBinding::DataSource<float> mAmount, mPicture, mShine, mReflection, mBrightness, mConcentration, mExposure,
        mLight;
    // The selected light's colour well: its id and its colour (0x00RRGGBB).
    DataBinding::DataSource<std::wstring> mColourId;
    DataBinding::DataSource<unsigned int> mColour;
    DataBinding::ReflectBinding<CanvasSurfaceLightingDialog> mBindings[11];
    Effects::LightSphere mSphere;
    bool mImpastoShownAtOpening = false;
    // A liquid-ink layer could not be redrawn and the user was told.
    mutable bool mInkRedrawFailureTold = false;
    bool mRegistered = false;
    // Opened and neither confirmed nor cancelled: the canvas shows what OK
    // would apply.
    bool mPreviewing = false;
    PreviewDelegate mDelegate;
};

// The semi-modal host of the dialog: the document stays live beside it, its
// presses, releases and moves reach no tool, and keys in the dialog reach
// the dialog.
template <class T> class CanvasSurfaceLightingSemiModalDialog : public Effects::SemiModalDialog {
public:
    explicit CanvasSurfaceLightingSemiModalDialog(Picture::canvas* c)
        : SemiModalDialog(Effects::kSurfaceLightingLayout, false), mDialog(c) {}

    // Shows the window, binds the handlers and redraws; false (nothing
    // shown) when another semi-modal window is open or none can be shown.
    bool open() override {
        if (!SemiModalDialog::open()) return false;
        mDialog.window = dialog();
        mDialog.setupDialog();
        return true;
    }
    void onOK() override {
        mDialog.onOK();
        SemiModalDialog::onOK();
    }
    void onCancel() override {
        mDialog.onCancel();
        SemiModalDialog::onCancel();
    }
    void onColorSelectChanged() override { mDialog.onClolorWeelColorChanged(); }
    bool onSemiModalMouseDown(const Document::DocEvent&) override { return true; }
    bool onSemiModalMouseUp(const Document::DocEvent&) override { return true; }
    bool onSemiModalMouseMove(const Document::DocEvent&) override { return true; }
    void onSemiModalKeyDownOnDialog(int keyCode) override { mDialog.onKeyDown(keyCode); }

    T& hosted() { return mDialog; }

private:
    T mDialog;
};

// The entry of Canvas > Surface Lighting on the main canvas: opens the
// dialog, or cancels it at once (the lighting back to the saved copy) when
// it cannot open. False when it did not open.
bool canvas_surface_lighting(Picture::canvas* c);

} // namespace Zantiq::Orvella::Effects
