// The Make Mosaic dialog (semi-modal): while it stays open beside the
// document, strokes on the canvas lay tiles, erase them, select them or
// recolour them as its mode says, each stroke one undo step and one script
// line; its buttons colour, tint or vary the selected tiles, lay tiles along
// or inside the path selections, render the tiles into a channel, clear the
// mosaic or draw it again. Its tessellation mode takes sites from strokes and
// the automatic layouts, shows the triangles or cells over the canvas and
// turns them into tiles. Opening it on a canvas without tiles starts a
// mosaic (one undo step); OK and Cancel keep what the strokes did.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "databinding/data_source.h"
#include "databinding/reflect_binding.h"
#include "databinding/resettable_data_source.h"
#include "databinding/shown_slider.h"
#include "effects/effects_dialog.h"
#include "effects/esoterica/mosaic_tile_selection.h"
#include "effects/esoterica/tess_panel.h"
#include "picture/picture_forward.h"
#include "platform/binding/data_binding_events.h"
#include "platform/image/image_buffer.h"

namespace Zantiq::Orvella::Brush {
class IChosenBrush;
}

namespace Zantiq::Orvella::Effects {

inline constexpr const wchar_t* kMakeMosaicLayout = L"EsotericaMosaicTess/Esoterica MT Main Dialog";
inline constexpr const char* kMakeMosaicCommand = "MenuEsoterica|Make_Mosaic_Tessell";

// The modes of the dialog's list, in its order.
enum class MakeMosaicMode : int16_t {
    apply_tiles = 0,
    remove_tiles = 1,
    select_tiles = 2,
    change_colour = 3,
    stroke_fill = 4,
    render_tiles = 5,
    make_tessellation = 6,
};

class EsotericaMakeMosaicDialog : public EffectsDialog {
public:
    static constexpr SemiModalHooks kSemiModalHooks{.colour = true,
                                                    .mouseDown = true,
                                                    .mouseUp = true,
                                                    .mouseMove = true,
                                                    .keyOnDialog = true,
                                                    .overlay = true};
    static constexpr const char* kModeName = "esoterica-mt-main-combo";
    static constexpr const char* kTilesLabelName = "esoterica-main-label-tiles";
    static constexpr const char* kClearEventName = "on-esoterica-mt-main-clear";
    static constexpr const char* kRebuildEventName = "on-esoterica-mt-main-rebuild";
    static constexpr const char* kWidthName = "esoterica-mt-apply-dim-width";
    static constexpr const char* kLengthName = "esoterica-mt-apply-dim-length";
    static constexpr const char* kGroutName = "esoterica-mt-apply-dim-grout";
    static constexpr const char* kPressureName = "esoterica-mt-apply-dim-pressure";
    static constexpr const char* kRandomWidthName = "esoterica-mt-apply-rand-width";
    static constexpr const char* kRandomLengthName = "esoterica-mt-apply-rand-length";
    static constexpr const char* kRandomAngleName = "esoterica-mt-apply-rand-pressure";
    static constexpr const char* kRandomGroutName = "esoterica-mt-apply-rand-grout";
    // Which sliders show: 0 the dimensions, 1 the randomness.
    static constexpr const char* kSliderSetName = "esoterica-mt-apply-combo";
    static constexpr const char* kDimensionsShownName = "esoterica-mt-apply-dim-sl-vis";
    static constexpr const char* kRandomnessShownName = "esoterica-mt-apply-rand-sl-vis";
    // The recolouring panel's button for the colour variability panel.
    static constexpr const char* kColourVariabilityEventName = "on-esoterica-mt-change-set-hsv";
    static constexpr const char* kRecolourName = "esoterica-mt-change-colour-radio";
    static constexpr const char* kSelectAllEventName = "on-esoterica-mt-select-sel-all";
    static constexpr const char* kDeselectAllEventName = "on-esoterica-mt-select-deselect-all";
    static constexpr const char* kColourEventName = "on-esoterica-mt-select-colour";
    static constexpr const char* kTintEventName = "on-esoterica-mt-select-tint";
    static constexpr const char* kVaryEventName = "on-esoterica-mt-select-vary";
    static constexpr const char* kStrokeEventName = "on-esoterica-mt-str-fill-stroke-sel";
    static constexpr const char* kFillEventName = "on-esoterica-mt-str-fill-fill-sel";
    static constexpr const char* kRenderEventName = "on-esoterica-mt-render-render-mask";
    static constexpr const char* kTessTileName = "esoterica-mt-tess-combo-tile";
    static constexpr const char* kTessSpaceName = "esoterica-mt-tess-combo-space";
    static constexpr const char* kTessAddPointsEventName = "on-esoterica-mt-tess-add-points";
    static constexpr const char* kTessApplyEventName = "on-esoterica-mt-tess-apply";
    // The picture of the mode, and whether each mode's panel shows.
    static constexpr const char* kPictureName = "esoterica-main-mt-static-image";
    static constexpr const char* kApplyPanelName = "esoterica-mt-main-apply-panel";
    static constexpr const char* kSelectPanelName = "esoterica-mt-main-select-panel";
    static constexpr const char* kColourPanelName = "esoterica-mt-main-colour-panel";
    static constexpr const char* kStrokeFillPanelName = "esoterica-mt-main-stroke-fill-panel";
    static constexpr const char* kRenderPanelName = "esoterica-mt-main-render-panel";
    static constexpr const char* kTessPanelName = "esoterica-mt-main-tess-panel";
    // The tile and grout colours (0x00RRGGBB).
    static constexpr const char* kTileColourName = "esoterica-mt-apply-tile-col";
    static constexpr const char* kGroutColourName = "esoterica-mt-apply-grout-col";
    // The boxes: the brush's clone colour, tracing paper, laying from
    // triangles, the frame along the image's edges; the clone source panel.
    static constexpr const char* kCloneColourName = "esoterica-mt-apply-clone-col";
    static constexpr const char* kTracingPaperName = "esoterica-mt-apply-use-paper";
    static constexpr const char* kTrianglesName = "esoterica-mt-apply-start-triangle";
    static constexpr const char* kRespectEdgesName = "esoterica-mt-apply-respect-image";
    static constexpr const char* kCloneSourceEventName = "on-esoterica-mt-apply-clone";
    // The string table category naming each mode's picture, by mode number.
    static constexpr const wchar_t* kPicturesCategory = L"EsotericaMosaicTessDlgStaticImgs";

    // `brush`: the chosen brush the menu command was handed, whose clone
    // colour the dialog shows and the tessellation's tiles follow (null: none).
    explicit EsotericaMakeMosaicDialog(Brush::IChosenBrush* brush);
    ~EsotericaMakeMosaicDialog() override;

    // Takes the current canvas and starts its mosaic when it has no tiles
    // (the canvas kept for undo, one step); false when none could be made.
    bool setupEffect() override;
    IEffectArguments* getParams() override { return nullptr; }
    // The strokes were each their own step: OK only ends the dialog.
    void onOK() override;
    // Takes back everything done since the dialog opened, the start of the
    // mosaic and the frame along the edges among it: the document is as it
    // was, with no step and no change mark it did not have.
    void onCancel() override;

    // A press begins the stroke of the mode (shift erases in the laying
    // mode), moves continue it, the release ends it.
    void onSemiModalMouseDown(const Document::DocEvent& event, Document::EditArea* area) override;
    void onSemiModalMouseMove(const Document::DocEvent& event) override;
    void onSemiModalMouseUp(const Document::DocEvent& event, Document::EditArea* area) override;
    // In the select mode A, D, C, V and T select all, deselect all, colour,
    // vary and tint.
    void onSemiModalKeyDownOnDialog(int keyCode) override;
    // The current colour changed: the tile colour follows it.
    void onColorSelectChanged() override;
    // The tessellation while it is built (its ink while a stroke places
    // sites), otherwise the outlines of the selected tiles.
    void onSemiModalOverlayDraw(Document::IOverlayContext& context, Document::EditArea* area) override;

    MakeMosaicMode mode() const { return MakeMosaicMode(mModeSource.getValue()); }
    // The tiles of the canvas, as the label shows them.
    int tileCount() const;
    Picture::canvas* target() const { return mCanvas; }
    Tessellation::TessellationPanel& tessellation() { return mTess; }
    // The picture shown for the mode (empty when its file is missing).
    const Platform::ImageBuffer& modePicture() const { return mPicture; }

    void onClear(const DataBinding::IEventSender* sender,
                 const DataBinding::IEventArguments* arguments);
    void onRebuild(const DataBinding::IEventSender* sender,
                   const DataBinding::IEventArguments* arguments);

private:
    void onSettingChanged(const DataBinding::IDataSource* source);
    void onModeChanged(const DataBinding::IDataSource* source);
    void onTessListChanged(const DataBinding::IDataSource* source);
    void onColourChosen(const DataBinding::IDataSource* source);
    void onBoxChanged(const DataBinding::IDataSource* source);
    // The clone colour and tracing paper boxes show the program's state.
    void showBoxes();
    // Whether the brush the dialog was handed takes the clone colour.
    bool brushClonesColour() const;
    // The swatches show the current colour and the canvas's grout colour.
    void showColours();
    void takeSettings();
    void showTileCount();
    // The panel buttons.
    using Sender = DataBinding::IEventSender;
    using Arguments = DataBinding::IEventArguments;
    void onSelectAll(const Sender*, const Arguments*);
    void onDeselectAll(const Sender*, const Arguments*);
    void onColour(const Sender*, const Arguments*);
    void onTint(const Sender*, const Arguments*);
    void onVary(const Sender*, const Arguments*);
    void onStrokeSelections(const Sender*, const Arguments*);
    void onFillSelections(const Sender*, const Arguments*);
    void onRenderTiles(const Sender*, const Arguments*);
    void onTessAddPoints(const Sender*, const Arguments*);
    void onTessApply(const Sender*, const Arguments*);
    void onCloneSource(const Sender*, const Arguments*);
    void onColourVariability(const Sender*, const Arguments*);
    void onSliderSetChanged(const DataBinding::IDataSource* source);
    // Turns the sites into tiles (nothing without sites) and starts a new
    // tessellation with the lists' choices.
    void applyTessellation();
    void restartTessellation();
    // The mode's picture and panel.
    void showMode();
    void tessStroke(const Document::DocEvent& event, int phase);
    void strokeAt(const Document::DocEvent& event, bool first);
    MosaicRecolour recolourChoice() const;

    Picture::canvas* mCanvas = nullptr;
    Document::EditArea* mArea = nullptr;
    // The newest undo step when the dialog opened (the canvas when there was
    // none), and whether the document was changed then.
    void* mStepAtOpening = nullptr;
    bool mChangedAtOpening = false;
    DataBinding::ResettableDataSource<short> mModeSource;
    DataBinding::DataSource<std::wstring> mTilesLabel;
    DataBinding::ResettableDataSource<float> mWidth, mLength, mGrout, mPressure, mRandomWidth,
        mRandomLength, mRandomAngle, mRandomGrout;
    DataBinding::ResettableDataSource<short> mSliderSet;
    DataBinding::DataSource<bool> mDimensionsShown, mRandomnessShown;
    DataBinding::ResettableDataSource<std::wstring> mRecolour;
    DataBinding::ResettableDataSource<short> mTessTile, mTessSpace;
    DataBinding::DataSource<unsigned int> mTileColour, mGroutColour;
    // Set while the swatches are filled from outside, so that they are not
    // taken as the user's choice.
    bool mShowingColours = false;
    DataBinding::ResettableDataSource<bool> mCloneColour, mTracingPaper, mTriangles, mRespectEdges;
    bool mShowingBoxes = false;
    Brush::IChosenBrush* mBrush;
    Platform::ImageBuffer mPicture;
    DataBinding::DataSource<Platform::ImageBuffer*> mPictureSource;
    DataBinding::DataSource<bool> mApplyPanel, mSelectPanel, mColourPanel, mStrokeFillPanel,
        mRenderPanel, mTessPanel;
    DataBinding::EventHandler<EsotericaMakeMosaicDialog> mClear, mRebuild;
    DataBinding::EventHandler<EsotericaMakeMosaicDialog> mSelectAll, mDeselectAll, mColour, mTint,
        mVary, mStroke, mFill, mRender, mTessAdd, mTessApply, mCloneSource,
        mColourVariability;
    DataBinding::VirtualReflectManyBindings mBindings;
    // The stroke under way: 0 none, else the mode it follows (laying,
    // erasing, recolouring, selecting).
    int mStroke_ = 0;
    // The mode last shown, so that leaving the tessellation applies it.
    MakeMosaicMode mShownMode = MakeMosaicMode::apply_tiles;
    Tessellation::TessellationPanel mTess;
    // A stroke is placing sites: their ink is drawn.
    bool mTessBusy = false;
};

// What the dialog's sliders show: a tile's width and length from a tenth of
// a pixel to 10 pixels in tenths, its grout up to 5 pixels in tenths; the
// least width under light pressure and the random tolerances as fractions in
// hundredths, the angle spread up to 3.14 radians in hundredths. The dialog
// takes more than they show.
inline constexpr std::array<DataBinding::ShownSlider, 8> kMakeMosaicShownSliders{{
    {EsotericaMakeMosaicDialog::kWidthName, DataBinding::slider_shows_ends(0.1f, 10.0f, 10, 1)},
    {EsotericaMakeMosaicDialog::kLengthName, DataBinding::slider_shows_ends(0.1f, 10.0f, 10, 1)},
    {EsotericaMakeMosaicDialog::kGroutName, DataBinding::slider_shows_ends(0.0f, 5.0f, 10, 1)},
    {EsotericaMakeMosaicDialog::kPressureName, DataBinding::slider_shows_ends(0.0f, 1.0f, 100, 2)},
    {EsotericaMakeMosaicDialog::kRandomWidthName,
     DataBinding::slider_shows_ends(0.0f, 1.0f, 100, 2)},
    {EsotericaMakeMosaicDialog::kRandomLengthName,
     DataBinding::slider_shows_ends(0.0f, 1.0f, 100, 2)},
    {EsotericaMakeMosaicDialog::kRandomAngleName,
     DataBinding::slider_shows_ends(0.0f, 3.14f, 100, 2)},
    {EsotericaMakeMosaicDialog::kRandomGroutName,
     DataBinding::slider_shows_ends(0.0f, 1.0f, 100, 2)},
}};

// The Make Mosaic item of the Esoterica menu.
void attach_make_mosaic_command();

} // namespace Zantiq::Orvella::Effects
