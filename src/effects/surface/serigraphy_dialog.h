// The Serigraphy dialog (semi-modal): the colour to match is picked by
// clicking the document, the fill colour and the closeness settings are set
// in the dialog, a small pannable preview shows the separation, and each
// press of its create button adds one spot-colour layer; all the layers of one
// opening are one undo step, which Cancel takes back. Also the record's
// playback from a script and Effects > Surface Control > Serigraphy.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <set>
#include <string>

#include "databinding/data_source.h"
#include "databinding/resettable_data_source.h"
#include "databinding/shown_slider.h"
#include "effects/mini_preview_controller.h"
#include "effects/semi_modal_dialog.h"
#include "effects/surface/spot_color_layers.h"
#include "picture/picture_forward.h"
#include "platform/binding/data_binding_events.h"
#include "platform/classic/mac_types.h"
#include "platform/image/image_buffer.h"
#include "platform/ui/ui_geometry.h"

namespace Zantiq::Orvella::Effects {

inline constexpr const wchar_t* kSerigraphyLayout = L"Serigraphy";

// Where a Serigraphy operation works: the document's canvas, the current
// layer (or the canvas itself), the rectangle in the target's coordinates and
// whether a selection limits it.
struct EffectArea {
    Picture::canvas* docCanvas = nullptr;
    Picture::picture* target = nullptr;
    Rect bounds{0, 0, 0, 0};
    bool useSelection = false;

    // From the current edit area; a layer that is not made of pixels is
    // committed first (silently, or after asking). False without a document,
    // for a layer group, or when the commit is declined or fails.
    bool setup(bool commitSilently);
};

// A named, resettable value mirrored into a field of the dialog's record;
// every change of the value sets the field and calls the dialog.
template <class T> class SerigraphyProperty final : public DataBinding::IDataListener {
public:
    SerigraphyProperty(const std::string& name, T& field, bool persistent, std::function<void()> changed);
    ~SerigraphyProperty() override;
    SerigraphyProperty(const SerigraphyProperty&) = delete;
    SerigraphyProperty& operator=(const SerigraphyProperty&) = delete;

    void onSourceChanged(const DataBinding::IDataSource* source) override;
    void setValue(const T& value) { mSource.setValue(value, nullptr); }
    void reset() { mSource.reset(); }
    const T& value() const { return mSource.getValue(); }

private:
    DataBinding::ResettableDataSource<T> mSource;
    T& mField;
    std::function<void()> mChanged;
};

class SerigraphyDialog final : public SemiModalDialog, public IMiniPreviewDrawingDelegate {
public:
    static constexpr const char* kMatchColorName = "serigraphy-match-color";
    static constexpr const char* kFillColorName = "serigraphy-fill-color";
    static constexpr const char* kSmoothingName = "serigraphy-smoothing";
    static constexpr const char* kThresholdName = "serigraphy-threshold";
    static constexpr const char* kDistanceWeightingName = "serigraphy-distance-weighting";
    static constexpr const char* kHueWeightingName = "serigraphy-hue-weighting";
    static constexpr const char* kSatWeightingName = "serigraphy-sat-weighting";
    static constexpr const char* kLumWeightingName = "serigraphy-lum-weighting";
    static constexpr const char* kCreateLayerName = "serigraphy-onCreateLayer";
    static constexpr const char* kResetName = "serigraphy-onReset";
    static constexpr const char* kMatchFocusName = "serigraphy-onGotFocus-matchColor";
    static constexpr const char* kFillFocusName = "serigraphy-onGotFocus-fillColor";
    static constexpr const char* kPreviewName = "serigraphy-preview";
    static constexpr const char* kPreviewRectName = "serigraphy-preview-rect";
    static constexpr const char* kPreviewPrefix = "serigraphy";
    // The pane's size while the interface has not given one.
    static constexpr short kDefaultPreviewWidth = 200, kDefaultPreviewHeight = 150;
    static constexpr int kPickCursor = 204;
    // The question on OK after a change (create 2, stay 3, close 1) and the
    // one before a second layer of a colour (go on 1).
    static constexpr short kCloseQuestionList = 111, kCloseQuestion = 537;
    static constexpr short kSameColourList = 222, kSameColour = 531;

    // The menu item: the current colour to match and fill with, the other
    // values as kept; the dialog opens beside the document and deletes itself
    // when it ends. Nothing without a document or when the layer can't be used.
    static void show();
    // A played "spot_color" line: one layer as its own undo step, a dynamic
    // layer committed without asking; nothing without a document.
    static void playRecord(const SerigraphyArguments& arguments);

    SerigraphyDialog(const std::wstring& name, const EffectArea& area, const SerigraphyArguments& arguments);
    ~SerigraphyDialog() override;

    // Shows the dialog and starts its preview; false when it cannot open.
    bool open() override;
    // Asks first when a setting changed since the last layer; may make a
    // last layer; ends the undo step of the layers and closes.
    void onOK() override;
    // Closes and takes back every layer this opening made, as one "undo"
    // line each in a recording (a played line is a step of its own), and the
    // document is unchanged again when it was before.
    void onCancel() override;
    // A click on the document picks its colour for both colours and as the
    // program's current colour.
    bool onSemiModalMouseDown(const Document::DocEvent& event) override;
    bool onSemiModalMouseMove(const Document::DocEvent& event) override;
    // The colour controls set the current colour: the focused colour takes it.
    void onColorSelectChanged() override;
    void redrawPreview(bool flag) override;

    void onCreateLayer(const DataBinding::IEventSender* sender, const DataBinding::IEventArguments* arguments);
    void onReset(const DataBinding::IEventSender* sender, const DataBinding::IEventArguments* arguments);
    void onMatchGotFocus(const DataBinding::IEventSender*, const DataBinding::IEventArguments*) {
        mMatchHasFocus = true;
    }
    void onFillGotFocus(const DataBinding::IEventSender*, const DataBinding::IEventArguments*) {
        mMatchHasFocus = false;
    }

    const SerigraphyArguments& arguments() const { return mArguments; }
    const Platform::ImageBuffer& previewImage() const { return mPreviewImage; }
    const EffectArea& area() const { return mArea; }
    bool changed() const { return mChanged; }
    bool undoOpened() const { return mUndoOpened; }
    bool active() const { return mActive; }

private:
    class ColourListener;

    void onPropertyChanged();
    // The six sliders back to their defaults.
    void resetSliders();
    void onCurrentColorChanged(unsigned int colour);
    void onPreviewRectChanged(const DataBinding::IDataSource* source);
    // Starts the shared preview over the target at the pane's size.
    bool startPreview();
    void openUndo();
    // One layer into the opening's undo step (which the first layer made
    // opens); false when it was stopped or could not be made.
    bool createLayer();
    void finish();

    SerigraphyArguments mArguments;
    SerigraphyProperty<unsigned int> mMatchColor;
    SerigraphyProperty<unsigned int> mFillColor;
    SerigraphyProperty<float> mSmoothing;
    SerigraphyProperty<float> mThreshold;
    SerigraphyProperty<float> mDistanceWeighting;
    SerigraphyProperty<float> mHueWeighting;
    SerigraphyProperty<float> mSatWeighting;
    SerigraphyProperty<float> mLumWeighting;
    std::unique_ptr<ColourListener> mCurrentColorListener;
    DataBinding::EventHandler<SerigraphyDialog> mCreateLayerHandler;
    DataBinding::EventHandler<SerigraphyDialog> mResetHandler;
    DataBinding::EventHandler<SerigraphyDialog> mMatchFocusHandler;
    DataBinding::EventHandler<SerigraphyDialog> mFillFocusHandler;
    Platform::ImageBuffer mPreviewImage;
    DataBinding::DataSource<Platform::ImageBuffer*> mPreviewSource;
    DataBinding::DataSource<Platform::Rect> mPreviewRect;
    std::unique_ptr<DataBinding::IDataListener> mPreviewRectListener;
    MiniPreviewController mMiniPreview;
    bool mActive = false;
    bool mMatchHasFocus = true;
    bool mChanged = false;
    bool mUndoOpened = false;
    // Whether the document was changed when the layers' step opened, and the
    // layers made since.
    bool mChangedBefore = false;
    int mLayersMade = 0;
    std::set<uint32_t> mUsedColors;
    EffectArea mArea;
};

// What the dialog's sliders show: the ranges a record takes.
inline constexpr std::array<DataBinding::ShownSlider, 6> kSerigraphyShownSliders{{
    {SerigraphyDialog::kSmoothingName,
     DataBinding::slider_shows_ends(0.0f, kMostSpotSmoothing, 10, 1)},
    {SerigraphyDialog::kThresholdName,
     DataBinding::slider_shows_ends(0.0f, kMostSpotThreshold, 100, 2)},
    {SerigraphyDialog::kDistanceWeightingName,
     DataBinding::slider_shows_ends(0.0f, kMostSpotWeighting, 100, 2)},
    {SerigraphyDialog::kHueWeightingName,
     DataBinding::slider_shows_ends(0.0f, kMostSpotWeighting, 100, 2)},
    {SerigraphyDialog::kSatWeightingName,
     DataBinding::slider_shows_ends(0.0f, kMostSpotWeighting, 100, 2)},
    {SerigraphyDialog::kLumWeightingName,
     DataBinding::slider_shows_ends(0.0f, kMostSpotWeighting, 100, 2)},
}};

// Effects > Surface Control > Serigraphy and the "spot_color" line; once at
// start-up.
void attach_serigraphy();

} // namespace Zantiq::Orvella::Effects
