// Make Mosaic: the dialog beside the document whose mode turns canvas strokes
// into laying, erasing, selecting or recolouring tiles or placing the sites
// of a tessellation, with the tile panels' buttons, Clear and Rebuild.
#include "effects/esoterica/make_mosaic_dialog.h"

#include <cmath>
#include <cwchar>
#include <string>

#include "brush/engine/chosen_brush.h"
#include "brush/engine/engine_context.h"
#include "brushparams/brush_options.h"
#include "commands/command_table.h"
#include "commands/menu_update_rules.h"
#include "document/doc_event.h"
#include "document/edit_commands.h"
#include "document/edit_area.h"
#include "document/overlay.h"
#include "effects/dialog_slider_ends.h"
#include "effects/effects.h"
#include "effects/esoterica/mosaic_laying.h"
#include "effects/esoterica/mosaic_panels.h"
#include "effects/esoterica/mosaic_store.h"
#include "effects/esoterica/tess_apply.h"
#include "effects/esoterica/tess_overlay.h"
#include "effects/esoterica/mosaic_script.h"
#include "effects/semi_modal_dialog.h"
#include "effects/show_dialogs.h"
#include "picture/canvas.h"
#include "picture/picture_fill.h"
#include "picture/undo.h"
#include "picture/undo_codes.h"
#include "picture/undo_mosaic.h"
#include "platform/strings/string_table.h"
#include "resources/alerts.h"
#include "resources/localized_resources.h"
#include "tools/dropper_tool.h"
#include "utility/queues.h"

namespace Zantiq::Orvella::Effects {

namespace {

// Stop alert: the mosaic could not be started on the canvas.
constexpr short kMakeMosaicStartAlert = 20;
// Caution alert of list 222: take every tile out?
constexpr short kMakeMosaicAlertList = 222, kMakeMosaicClearQuestion = 302;
// The tile settings' defaults in pixels, as the sliders show them.
constexpr float kMakeMosaicWidth = 5.8f, kMakeMosaicLength = 8.0f, kMakeMosaicGrout = 2.0f;
// The least width under light pressure and the random tolerances, as
// fractions; the angle spread in radians (14 degrees).
constexpr float kMakeMosaicPressure = 0.5f, kMakeMosaicRandomWidth = 0.06f,
                kMakeMosaicRandomLength = 0.06f, kMakeMosaicRandomAngle = 0.24434599f,
                kMakeMosaicRandomGrout = 0.31f;
// The classic key codes of A, D, C, V and T.
constexpr int kMakeMosaicKeyA = 0, kMakeMosaicKeyD = 2, kMakeMosaicKeyC = 8, kMakeMosaicKeyV = 9,
              kMakeMosaicKeyT = 17;

// What the drag under way does, held in mStroke_ from mouse down to mouse up. Strokes that place
// tessellation sites are not among these: mTessBusy follows them, and mStroke_ stays at
// kMosaicNoStroke meanwhile.
enum : int {
    kMosaicNoStroke = 0,
    kMosaicLayStroke = 1,
    kMosaicEraseStroke = 2,
    kMosaicRecolourStroke = 3,
    kMosaicSelectStroke = 4
};

// Pixels to 16.16, rounded to the nearest step: 5.8 gives 380108.8, then 380109.3 with the half
// added, cut to 380109. The cut goes toward zero, so the rounding holds for values from 0 up,
// which is what takeSettings lets through.
int32_t MakeMosaicFixed(float pixels) {
    return int32_t(std::trunc(double(pixels) * 65536.0 + 0.5));
}

// The clone source and colour variability panels' items.
constexpr const char* kMakeMosaicCloneSourcePanel = "Panel|CloneSource";
constexpr const char* kMakeMosaicVariabilityPanel = "Panel|Color Variability";
// A mode's picture is a small one; anything larger is refused unread.
constexpr unsigned long kMakeMosaicLargestPicture = 512;

// The three phases of a stroke that places sites.
enum : int { kTessStrokeBegin = 0, kTessStrokeSample = 1, kTessStrokeEnd = 2 };

// The window shows the panel of that menu item; a panel it does not have is
// said to be not available, as its menu item says.
void MakeMosaicShowPanel(const char* item) {
    if (Commands::CommandHost().RunUnknownItem(item, std::string())) return;
    CMDNotAvailable(CMDParams(0, 0, item, std::string(), item));
}

// Fills left, top, right and bottom in 16.16, so a canvas 800 wide has its right bound at
// 52428800. A side must stay below 32768 pixels for the shifted value to fit 32 bits.
void MakeMosaicWholeCanvas(const Picture::canvas* c, int32_t* bounds) {
    bounds[0] = 0;
    bounds[1] = 0;
    bounds[2] = int32_t(c->width) << 16;
    bounds[3] = int32_t(c->height) << 16;
}

} // namespace

// The sources start with their names and default values here, but their change handlers are bound
// in setupEffect, once there is a canvas to act on. The button handlers take this object at once,
// and each of them must also stand in the destructor's list.
EsotericaMakeMosaicDialog::EsotericaMakeMosaicDialog(Brush::IChosenBrush* brush)
    : mModeSource(kModeName, 0, false), mTilesLabel(kTilesLabelName, L"0", false),
      mWidth(kWidthName, kMakeMosaicWidth, true), mLength(kLengthName, kMakeMosaicLength, true),
      mGrout(kGroutName, kMakeMosaicGrout, true), mPressure(kPressureName, kMakeMosaicPressure, true),
      mRandomWidth(kRandomWidthName, kMakeMosaicRandomWidth, true),
      mRandomLength(kRandomLengthName, kMakeMosaicRandomLength, true),
      mRandomAngle(kRandomAngleName, kMakeMosaicRandomAngle, true),
      mRandomGrout(kRandomGroutName, kMakeMosaicRandomGrout, true),
      mSliderSet(kSliderSetName, 0, true), mDimensionsShown(kDimensionsShownName, true, false),
      mRandomnessShown(kRandomnessShownName, false, false), mRecolour(kRecolourName, L"1", false),
      mTessTile(kTessTileName, 0, true), mTessSpace(kTessSpaceName, 0, true),
      mTileColour(kTileColourName, 0u, false), mGroutColour(kGroutColourName, 0u, false),
      mCloneColour(kCloneColourName, false, false), mTracingPaper(kTracingPaperName, false, false),
      mTriangles(kTrianglesName, false, true), mRespectEdges(kRespectEdgesName, false, true), mBrush(brush),
      mPictureSource(kPictureName, &mPicture, false), mApplyPanel(kApplyPanelName, true, false),
      mSelectPanel(kSelectPanelName, false, false), mColourPanel(kColourPanelName, false, false),
      mStrokeFillPanel(kStrokeFillPanelName, false, false),
      mRenderPanel(kRenderPanelName, false, false), mTessPanel(kTessPanelName, false, false),
      mClear(kClearEventName, this, &EsotericaMakeMosaicDialog::onClear),
      mRebuild(kRebuildEventName, this, &EsotericaMakeMosaicDialog::onRebuild),
      mSelectAll(kSelectAllEventName, this, &EsotericaMakeMosaicDialog::onSelectAll),
      mDeselectAll(kDeselectAllEventName, this, &EsotericaMakeMosaicDialog::onDeselectAll),
      mColour(kColourEventName, this, &EsotericaMakeMosaicDialog::onColour),
      mTint(kTintEventName, this, &EsotericaMakeMosaicDialog::onTint),
      mVary(kVaryEventName, this, &EsotericaMakeMosaicDialog::onVary),
      mStroke(kStrokeEventName, this, &EsotericaMakeMosaicDialog::onStrokeSelections),
      mFill(kFillEventName, this, &EsotericaMakeMosaicDialog::onFillSelections),
      mRender(kRenderEventName, this, &EsotericaMakeMosaicDialog::onRenderTiles),
      mTessAdd(kTessAddPointsEventName, this, &EsotericaMakeMosaicDialog::onTessAddPoints),
      mTessApply(kTessApplyEventName, this, &EsotericaMakeMosaicDialog::onTessApply),
      mCloneSource(kCloneSourceEventName, this, &EsotericaMakeMosaicDialog::onCloneSource),
      mColourVariability(kColourVariabilityEventName, this,
                         &EsotericaMakeMosaicDialog::onColourVariability) {}

// Every button handler was built with a pointer to this object, so all fourteen are cleared before
// the members go. A handler added to the constructor belongs in this list too.
EsotericaMakeMosaicDialog::~EsotericaMakeMosaicDialog() {
    for (auto* h : {&mClear, &mRebuild, &mSelectAll, &mDeselectAll, &mColour, &mTint, &mVary,
                    &mStroke, &mFill, &mRender, &mTessAdd, &mTessApply, &mCloneSource,
                    &mColourVariability})
        h->clear();
}

// Ties the dialog to the canvas, brings the sources and the laying settings into step, then starts
// a mosaic or takes up the one already there. False, when there is no canvas or the mosaic cannot
// be started, means that the dialog has nothing to work on. The undo checkpoint has to be taken
// before a fresh mosaic opens its step, or Cancel would leave that step behind.
bool EsotericaMakeMosaicDialog::setupEffect() {
    mArea = Document::EditArea::GetCurrent();
    mCanvas = mArea != nullptr ? mArea->GetCanvas() : Picture::canvas::GetCanvasMainBuffer();
    if (mCanvas == nullptr) return false;
    for (DataBinding::ResettableDataSource<float>* s :
         {&mWidth, &mLength, &mGrout, &mPressure, &mRandomWidth, &mRandomLength, &mRandomAngle,
          &mRandomGrout})
        mBindings.bind(s, this, &EsotericaMakeMosaicDialog::onSettingChanged, false);
    // Read once by hand, so that the laying settings match the sliders before the first stroke and
    // not only after a slider moves.
    takeSettings();
    mBindings.bind(&mSliderSet, this, &EsotericaMakeMosaicDialog::onSliderSetChanged, true);
    // The recolouring choice starts at the main colour each time.
    mRecolour.setValue(L"1", nullptr);
    // The mode and mShownMode are set together, before onModeChanged is bound, so that going back
    // to the first mode is not taken for a change of mode that has to be acted on.
    mModeSource.setValue(0, nullptr);
    mShownMode = MakeMosaicMode::apply_tiles;
    mBindings.bind(&mModeSource, this, &EsotericaMakeMosaicDialog::onModeChanged, false);
    for (DataBinding::ResettableDataSource<short>* s : {&mTessTile, &mTessSpace})
        mBindings.bind(s, this, &EsotericaMakeMosaicDialog::onTessListChanged, false);
    for (DataBinding::DataSource<unsigned int>* s : {&mTileColour, &mGroutColour})
        mBindings.bind(s, this, &EsotericaMakeMosaicDialog::onColourChosen, false);
    for (DataBinding::ResettableDataSource<bool>* s :
         {&mCloneColour, &mTracingPaper, &mTriangles, &mRespectEdges})
        mBindings.bind(s, this, &EsotericaMakeMosaicDialog::onBoxChanged, false);
    // Reads the clone colour and tracing paper boxes from the brush and the document, since those
    // two show a state kept outside the dialog.
    showBoxes();
    mosaic_laying().start_with_triangles = mTriangles.getValue();
    restartTessellation();
    showMode();
    // The newest undo entry before the dialog does anything. onCancel undoes steps until this one
    // is the newest again.
    mStepAtOpening = Picture::get_undo_checkpoint();
    // Kept so that Cancel can mark the canvas unchanged again, but only if it was unchanged when
    // the dialog opened.
    mChangedAtOpening = mCanvas->changes;
    // Two states mean that there is no mosaic yet: a queue whose link is still null, and a linked
    // queue with no tiles. The null test comes first, so that emptyqueue is asked only about a
    // linked queue.
    if (mCanvas->mosaic_tiles.next == nullptr || emptyqueue(&mCanvas->mosaic_tiles)) {
        // A fresh mosaic: the canvas as it was is kept for undo.
        Rect whole{0, 0, int16_t(mCanvas->height), int16_t(mCanvas->width)};
        // When no step could be opened there is none to close, so this way out does not call
        // done_with_undo; the next one does.
        if (!init_other_undo(mCanvas, Picture::undo_op::mosaic_initialised, kInitMosaicToken, false))
            return false;
        // The order matters: the pixels are saved before init_mosaic works on the canvas, and if
        // the saving fails init_mosaic is not run at all. Rect takes top, left, bottom, right,
        // hence the height before the width.
        if (!background_undo_save(mCanvas, &whole, false) || !init_mosaic(mCanvas)) {
            Picture::done_with_undo();
            (void)stop_alert(kMakeMosaicStartAlert);
            return false;
        }
        Picture::done_with_undo();
    } else {
        // The canvas already has tiles, so no undo step is opened and its pixels are not saved;
        // the recording gets its line only when the allocation succeeded.
        if (!alloc_td(mCanvas)) return false;
        rec_alloc_fd();
    }
    // The frame along the image's edges, when the setting is kept on.
    mosaic_laying().forget_canvas(mCanvas);
    // The box may have been left on from an earlier opening, so no change of it would lay the
    // frame now. The line recorded here is answered by a false one when the frame is taken off
    // again.
    if (mRespectEdges.getValue()) {
        mosaic_laying().turn_on_respect_edge(mCanvas);
        rec_respect_edge(true);
    }
    showColours();
    showTileCount();
    return true;
}

// Drops any stroke under way, then finishes by mode: sites become tiles through applyTessellation,
// and in the other modes a frame that is on is taken off and the recording told so. The tiles
// themselves need nothing here, since each stroke was closed at its mouse up.
void EsotericaMakeMosaicDialog::onOK() {
    mStroke_ = kMosaicNoStroke;
    // Sites placed and not yet applied become tiles; otherwise the frame
    // tiles go.
    if (mode() == MakeMosaicMode::make_tessellation)
        applyTessellation();
    else if (mRespectEdges.getValue()) {
        mosaic_laying().turn_off_respect_edge(mCanvas);
        // A replay lays the frame from the opening's line: it goes again.
        rec_respect_edge(false);
    }
    if (mArea != nullptr) mArea->invalidateWindow();
}

// Takes the canvas back to the checkpoint of setupEffect by undoing one step at a time.
// Picture::undo is given no canvas, so nothing is done unless the main canvas is still the one the
// dialog opened on. The frame goes first, because no undo step would remove it.
void EsotericaMakeMosaicDialog::onCancel() {
    mStroke_ = kMosaicNoStroke;
    if (mCanvas == nullptr || Picture::canvas::GetCanvasMainBuffer() != mCanvas) return;
    // The frame tiles the opening laid are no undo step of their own.
    if (mRespectEdges.getValue()) {
        mosaic_laying().turn_off_respect_edge(mCanvas);
        rec_respect_edge(false);
    }
    // Each step is undone as Undo does it, so that a recording takes it back
    // too; the steps undone are not left to redo.
    const auto newest = [this]() -> void* {
        // The newest undo entry, or the canvas's own address when the queue is empty, so that
        // there is a value to compare with the checkpoint in both cases.
        return emptyqueue(&mCanvas->undo_queue) ? static_cast<void*>(mCanvas)
                                                : Picture::base_undo_stack_entry::FromLink(mCanvas->undo_queue.next);
    };
    bool undone = false;
    // With step A newest at the opening and B and C made since, C and then B are undone and the
    // loop stops at A. The test for an empty queue ends it even if the checkpoint is no longer in
    // the queue.
    while (mStepAtOpening != nullptr && newest() != mStepAtOpening && !emptyqueue(&mCanvas->undo_queue)) {
        Picture::undo(false);
        // A failed undo leaves the newest entry where it is, so going on would try the same step
        // for ever.
        if (Picture::last_undo_result() != 0) break;
        undone = true;
    }
    // Redo entries and the change mark are touched only if a step was really undone. A canvas that
    // already had changes at the opening keeps its mark.
    if (undone) {
        mCanvas->clean_redo_stack();
        Picture::update_save_undo_redo_state();
        if (!mChangedAtOpening) mCanvas->changes.setSilently(false);
    }
    if (mArea != nullptr) mArea->invalidateWindow();
}

void EsotericaMakeMosaicDialog::onSettingChanged(const DataBinding::IDataSource*) {
    takeSettings();
}

// Copies the eight sliders into the laying settings as 16.16 numbers, whichever of them changed. A
// value that is refused leaves its setting as it was, so the slider and the setting can differ
// until a valid value comes.
void EsotericaMakeMosaicDialog::takeSettings() {
    MosaicSettings& s = mosaic_laying().settings;
    // Values outside what a tile can be are not taken.
    const auto take = [](float v, float least, float most, bool leastIncluded, int32_t& setting) {
        // Width and length must be above 0, while the others may be 0: a width of 0 is ignored, a
        // grout of 0 is taken. The upper end is included, so a width of 200 passes and 201 does
        // not. Infinities and NaN are refused before they reach the conversion to an integer.
        if (std::isfinite(v) && (v > least || (leastIncluded && v == least)) && v <= most)
            setting = MakeMosaicFixed(v);
    };
    take(mWidth.getValue(), 0.0f, 200.0f, false, s.base_tile_width);
    take(mLength.getValue(), 0.0f, 200.0f, false, s.base_tile_height);
    take(mGrout.getValue(), 0.0f, 50.0f, true, s.grout_width);
    take(mPressure.getValue(), 0.0f, 1.0f, true, s.pressure_min_fraction);
    take(mRandomWidth.getValue(), 0.0f, 1.0f, true, s.random_width_tolerance);
    take(mRandomLength.getValue(), 0.0f, 1.0f, true, s.random_length_tolerance);
    // In radians, unlike the fractions around it, hence its own upper end; the default of
    // 0.24434599 is stored as 16013.
    take(mRandomAngle.getValue(), 0.0f, 3.2f, true, s.random_angle_spread);
    take(mRandomGrout.getValue(), 0.0f, 1.0f, true, s.random_grout_tolerance);
}

// Goes by mShownMode, so mShownMode must be up to date before this is called, as it is in
// onModeChanged. Outside the laying mode both groups are hidden, whatever the slider set says;
// within it, 1 shows randomness and any other value dimensions.
void EsotericaMakeMosaicDialog::onSliderSetChanged(const DataBinding::IDataSource*) {
    // The laying panel shows its dimension or its randomness sliders.
    const bool laying = mShownMode == MakeMosaicMode::apply_tiles;
    const bool randomness = mSliderSet.getValue() == 1;
    const auto show = [](DataBinding::DataSource<bool>& sliders, bool on) {
        // Written only when it differs, so that a panel already in the right state is not set
        // again.
        if (sliders.getValue() != on) sliders.setValue(on, nullptr);
    };
    show(mDimensionsShown, laying && !randomness);
    show(mRandomnessShown, laying && randomness);
}

// Counts the tiles without those of the edge frame: 40 in the queue with 12 of them frame tiles
// give 28. The queue is a ring through the canvas's own link, so the walk ends on coming back to
// it; a link that is still null means no mosaic and counts as 0.
int EsotericaMakeMosaicDialog::tileCount() const {
    if (mCanvas == nullptr || mCanvas->mosaic_tiles.next == nullptr) return 0;
    int n = 0;
    for (Utility::queue* q = mCanvas->mosaic_tiles.next; q != &mCanvas->mosaic_tiles; q = q->next)
        if (!mosaic_laying().is_edge_tile(Picture::mosaic_tile_of(q))) ++n;
    return n;
}

void EsotericaMakeMosaicDialog::showTileCount() {
    // While the tessellation is built the label counts its sites.
    const int n = mShownMode == MakeMosaicMode::make_tessellation ? mTess.point_count() : tileCount();
    mTilesLabel.setValue(std::to_wstring(n), nullptr);
}

// The order matters. The sites are applied while mShownMode still names the tessellation; only
// then does it change, because showMode, the slider groups and the tile count all read it. A
// notification that leaves the mode as it is does nothing.
void EsotericaMakeMosaicDialog::onModeChanged(const DataBinding::IDataSource*) {
    const MakeMosaicMode now = mode();
    if (now == mShownMode) return;
    // Leaving the tessellation turns its sites into tiles.
    if (mShownMode == MakeMosaicMode::make_tessellation) applyTessellation();
    mShownMode = now;
    mStroke_ = kMosaicNoStroke;
    showMode();
    showTileCount();
    if (mArea != nullptr) mArea->invalidateWindow();
}

// Shows the current colour and the paper colour in the two colour sources. The flag makes
// onColourChosen ignore these writes, which would otherwise be taken for the user's choice and
// sent back. The top byte is masked off, so both hold 24-bit colours.
void EsotericaMakeMosaicDialog::showColours() {
    if (mCanvas == nullptr) return;
    mShowingColours = true;
    mTileColour.setValue(Tools::DropperColors::get().ActiveColorValue() & 0x00FFFFFFu, nullptr);
    mGroutColour.setValue(mCanvas->paper_color & 0x00FFFFFFu, nullptr);
    mShowingColours = false;
}

void EsotericaMakeMosaicDialog::onColorSelectChanged() { showColours(); }

// Shows the two boxes whose state lives outside the dialog. The flag keeps onBoxChanged from
// acting on these writes as if the user had clicked.
void EsotericaMakeMosaicDialog::showBoxes() {
    mShowingBoxes = true;
    mCloneColour.setValue(brushClonesColour(), nullptr);
    mTracingPaper.setValue(Document::is_tracing_paper_on(), nullptr);
    mShowingBoxes = false;
}

// Asks the brush that was handed over when the dialog was made; without one, colour is not cloned.
// applyTessellation passes the answer on, so sites become tiles under the same choice that the box
// shows.
bool EsotericaMakeMosaicDialog::brushClonesColour() const {
    return mBrush != nullptr && mBrush->definition().clone_sample != 0;
}

// One handler for four boxes, told apart by the address of the source. The flag also covers
// onClear, which unticks the edge box itself and must not come through here.
void EsotericaMakeMosaicDialog::onBoxChanged(const DataBinding::IDataSource* source) {
    if (mShowingBoxes || mCanvas == nullptr) return;
    if (source == &mCloneColour) {
        set_use_clone_color(mCloneColour.getValue());
    } else if (source == &mTracingPaper) {
        // Without a clone source there is nothing to trace: the box stays off.
        (void)Document::toggle_tracing_paper(true, mTracingPaper.getValue());
        showBoxes();
        if (mArea != nullptr) mArea->invalidateWindow();
    } else if (source == &mTriangles) {
        mosaic_laying().start_with_triangles = mTriangles.getValue();
    } else if (source == &mRespectEdges) {
        // No undo step is opened here for the frame, so the change mark and the recorded line are
        // both set by hand.
        const bool on = mRespectEdges.getValue();
        if (on)
            mosaic_laying().turn_on_respect_edge(mCanvas);
        else
            mosaic_laying().turn_off_respect_edge(mCanvas);
        mCanvas->changes = true;
        rec_respect_edge(on);
        showTileCount();
    }
}

void EsotericaMakeMosaicDialog::onCloneSource(const Sender*, const Arguments*) {
    MakeMosaicShowPanel(kMakeMosaicCloneSourcePanel);
}

void EsotericaMakeMosaicDialog::onColourVariability(const Sender*, const Arguments*) {
    MakeMosaicShowPanel(kMakeMosaicVariabilityPanel);
}

// The two colours go different ways: the tile colour becomes the current colour for tiles still to
// be laid, while the grout colour changes the canvas and the tiles on it.
void EsotericaMakeMosaicDialog::onColourChosen(const DataBinding::IDataSource* source) {
    if (mShowingColours || mCanvas == nullptr) return;
    if (source == &mTileColour) {
        // The tiles are laid in the current colour.
        Tools::DropperColors::get().SetRGB(mTileColour.getValue() & 0x00FFFFFFu, 0);
        return;
    }
    // Compared without the top byte, so a paper colour of 0xFF336699 and a choice of 0x00336699
    // count as equal and no step is made for nothing.
    const uint32_t grout = mGroutColour.getValue() & 0x00FFFFFFu;
    if (grout == (mCanvas->paper_color & 0x00FFFFFFu)) return;
    // Every tile is drawn again against the new grout, as one step.
    if (!change_mosaic_grout_colour(mCanvas, grout)) {
        // The grout was not changed, so the source goes back to the paper colour the canvas still
        // has.
        showColours();
        return;
    }
    if (mArea != nullptr) mArea->invalidateWindow();
}

// Shows the panel of mShownMode and hides the others; remove_tiles has none of the six, so all of
// them are hidden for it. The picture is released before the new one is looked up, so a mode
// without a picture does not keep showing the last one.
void EsotericaMakeMosaicDialog::showMode() {
    const MakeMosaicMode m = mShownMode;
    const auto show = [](DataBinding::DataSource<bool>& panel, bool on) {
        if (panel.getValue() != on) panel.setValue(on, nullptr);
    };
    show(mApplyPanel, m == MakeMosaicMode::apply_tiles);
    show(mSelectPanel, m == MakeMosaicMode::select_tiles);
    show(mColourPanel, m == MakeMosaicMode::change_colour);
    show(mStrokeFillPanel, m == MakeMosaicMode::stroke_fill);
    show(mRenderPanel, m == MakeMosaicMode::render_tiles);
    show(mTessPanel, m == MakeMosaicMode::make_tessellation);
    onSliderSetChanged(&mSliderSet);
    // The string table names the mode's picture file among the resources.
    mPicture.releaseMemory();
    bool found = false;
    const std::wstring name = Platform::String::Table::instance()->getString(
        kPicturesCategory, std::to_wstring(int(m)), found);
    TKvoStringUTF8 path;
    if (found && !name.empty() &&
        getNonLocalizedResource(TKvoStringUTF8(name), path)) {
        // The size is judged before the pixels are taken, ends included: 512 by 512 passes, 513 by
        // 10 does not.
        const auto accept = [](unsigned long width, unsigned long height) {
            return width <= kMakeMosaicLargestPicture && height <= kMakeMosaicLargestPicture;
        };
        if (mPicture.fromFileAccepting(path, accept) != Platform::ImageBuffer::FileRead::Read)
            mPicture.releaseMemory();
    }
    // The source holds a pointer to mPicture, and that pointer stays the same while the picture
    // behind it changes, so whoever watches it has to be told by hand.
    mPictureSource.notify(nullptr);
}

// The kind of tile is handed to draw_sub_div, so a change of it has to redraw the overlay. A
// change of layout is passed on without a redraw.
void EsotericaMakeMosaicDialog::onTessListChanged(const DataBinding::IDataSource* source) {
    if (source == &mTessTile) {
        if (mTess.onComboBoxChanged(mTessTile.getValue(), Tessellation::kTessTileListName) &&
            mArea != nullptr)
            mArea->invalidateWindow();
    } else {
        (void)mTess.onComboBoxChanged(mTessSpace.getValue(), Tessellation::kTessSpaceListName);
    }
}

// init_data comes first because it puts the tessellation back to its first kind and layout; the
// choices in the lists are then sent again, so that what they show is what is used.
void EsotericaMakeMosaicDialog::restartTessellation() {
    if (mCanvas == nullptr) return;
    mTess.init_data(mCanvas->width, mCanvas->height);
    // The panel starts at its first kind and layout; the lists' choices stay.
    (void)mTess.onComboBoxChanged(mTessTile.getValue(), Tessellation::kTessTileListName);
    (void)mTess.onComboBoxChanged(mTessSpace.getValue(), Tessellation::kTessSpaceListName);
}

// Ends the tessellation in hand, from OK, the Apply button or a change of mode. The busy flag is
// dropped first, so that a stroke still under way places no more sites. With no sites nothing is
// applied, but the tessellation starts afresh all the same.
void EsotericaMakeMosaicDialog::applyTessellation() {
    if (mCanvas == nullptr) return;
    mTessBusy = false;
    if (mTess.point_count() > 0) (void)Tessellation::tess_apply_in_program(mTess, mCanvas, brushClonesColour());
    restartTessellation();
    showTileCount();
    if (mArea != nullptr) mArea->invalidateWindow();
}

void EsotericaMakeMosaicDialog::onTessAddPoints(const Sender*, const Arguments*) {
    if (mCanvas == nullptr || mode() != MakeMosaicMode::make_tessellation) return;
    (void)mTess.on_add_points_button(Tessellation::tess_clone_sampler());
    showTileCount();
    if (mArea != nullptr) mArea->invalidateWindow();
}

void EsotericaMakeMosaicDialog::onTessApply(const Sender*, const Arguments*) {
    if (mode() == MakeMosaicMode::make_tessellation) applyTessellation();
}

// One event of a stroke that places sites: begin, then samples, then end. Begin sets mTessBusy,
// and the other two do nothing without it, so samples that arrive after Clear or Apply has ended
// the stroke are ignored.
void EsotericaMakeMosaicDialog::tessStroke(const Document::DocEvent& event, int phase) {
    if (mCanvas == nullptr) return;
    Tessellation::TessStrokeSample sample;
    sample.window = {event.windowPoint.h << 16, event.windowPoint.v << 16};
    // The whole-pixel point of the event serves when there is no edit area: 120 becomes 7864320.
    // With an area, the window point is converted instead, which can keep fractions of a picture
    // pixel.
    int32_t at[2] = {event.picturePoint.h << 16, event.picturePoint.v << 16};
    if (mArea != nullptr) {
        Point window = event.windowPoint.toPoint();
        mArea->window_point_to_picture_fixed(&window, at);
    }
    sample.picture = {at[0], at[1]};
    sample.time = int32_t(event.when);
    switch (phase) {
    case kTessStrokeBegin:
        mTessBusy = true;
        // Ink left from an earlier stroke goes before the new one begins, so that the overlay
        // draws only the dots of this stroke.
        mTess.clear_ink();
        mTess.stroke_begin(sample, uint16_t(event.modifiers & Document::kModCommand));
        break;
    case kTessStrokeSample:
        if (!mTessBusy) return;
        (void)mTess.stroke_sample(sample);
        break;
    default:
        if (!mTessBusy) return;
        (void)mTess.stroke_sample(sample);
        // The last sample is already in by now. The stroke is ended before its pending sites are
        // inserted, and the ink is cleared after that; the count is shown last, so that it
        // includes the new sites.
        mTess.stroke_end();
        // The sites the stroke placed go in; their ink is gone.
        (void)mTess.insert_pending_points();
        mTess.clear_ink();
        mTessBusy = false;
        showTileCount();
        break;
    }
    if (mArea != nullptr) mArea->invalidateWindow();
}

// Draws over the canvas without changing it: the sites and lines of the tessellation in that mode,
// otherwise the outlines of the selected tiles. Points are kept in 16.16 picture coordinates and
// converted at each drawing, so they follow the view.
void EsotericaMakeMosaicDialog::onSemiModalOverlayDraw(Document::IOverlayContext& context,
                                                       Document::EditArea* area) {
    if (area == nullptr) area = mArea;
    if (area == nullptr || mCanvas == nullptr) return;
    if (mShownMode == MakeMosaicMode::make_tessellation) {
        if (mTessBusy) {
            // The sites of the stroke under way, as dots.
            context.SetPen(0xFF000000u, 1);
            context.SetBrush(0xFFFFFFFFu);
            for (Tessellation::TessFixedPoint p : mTess.ink_points()) {
                int in[2] = {p.x, p.y};
                Point w{};
                area->picture_fixed_to_window_point(in, &w);
                // The corners of a small square around the point: for 10, 20 they are 9, 19, then
                // 11, 19, then 11, 21, then 9, 21.
                const int dot[8] = {w.h - 1, w.v - 1, w.h + 1, w.v - 1,
                                    w.h + 1, w.v + 1, w.h - 1, w.v + 1};
                context.DrawPoly(dot, 4, true);
            }
        }
        if (area->GetCanvas() == mCanvas)
            Tessellation::draw_sub_div(*area, context, mTess.subdivision(), mTess.tile_kind());
        return;
    }
    // The selected tiles, outlined.
    context.SetPen(0xFF000080u, 1);
    context.SetBrush(0);
    std::vector<int> xy;
    for (mosaic_tile* t : MosaicTileSelection::selected_tiles(mCanvas)) {
        // A selected tile may have no outline, or one without points; there is nothing to draw for
        // it.
        if (t->outline == nullptr || t->outline->points.empty()) continue;
        xy.clear();
        for (const Imaging::TilePoint& p : t->outline->points) {
            int in[2] = {p.x, p.y};
            Point w{};
            area->picture_fixed_to_window_point(in, &w);
            xy.push_back(w.h);
            xy.push_back(w.v);
        }
        // The vector holds h and v in turn, so the number of points is half its size: a tile of
        // four corners fills eight entries.
        context.DrawPoly(xy.data(), int(xy.size() / 2), true);
    }
    context.SetPen(0, 0);
}

// The choice is kept as text. "3" gives the third choice, while "9", an empty text or one that
// does not start with a number falls back to the main colour.
MosaicRecolour EsotericaMakeMosaicDialog::recolourChoice() const {
    const std::wstring text = mRecolour.getValue();
    const long v = std::wcstol(text.c_str(), nullptr, 10);
    return v >= 1 && v <= 5 ? MosaicRecolour(int16_t(v)) : MosaicRecolour::main_colour;
}

// Sends one point of the drag to whatever mStroke_ names. Only the mouse down passes first as
// true; moves and the mouse up pass false, so a click without a move still gives a first and a
// next point.
void EsotericaMakeMosaicDialog::strokeAt(const Document::DocEvent& event, bool first) {
    if (mCanvas == nullptr) return;
    int32_t at[2] = {event.picturePoint.h << 16, event.picturePoint.v << 16};
    if (mArea != nullptr) {
        Point window = event.windowPoint.toPoint();
        mArea->window_point_to_picture_fixed(&window, at);
    }
    switch (mStroke_) {
    case kMosaicLayStroke:
        if (first)
            mosaic_laying().first_point(mCanvas, {at[0], at[1]});
        else
            mosaic_laying().next_point(mCanvas, {at[0], at[1]}, 0x10000);
        break;
    case kMosaicEraseStroke:
        mosaic_laying().erase_point(mCanvas, at[0], at[1]);
        break;
    case kMosaicRecolourStroke:
        (void)mosaic_tile_selection().recolour_point(mCanvas, at[0], at[1]);
        break;
    case kMosaicSelectStroke:
        if (first) {
            // When the press is refused the stroke ends here, so the moves that follow do not drag
            // a selection that was never begun.
            if (!mosaic_tile_selection().select_press(mCanvas, at[0], at[1]))
                mStroke_ = kMosaicNoStroke;
        } else {
            mosaic_tile_selection().select_drag(mCanvas, at[0], at[1]);
        }
        break;
    default:
        break;
    }
}

// Picks the kind of stroke from the mode and the keys, then hands over the first point. In the
// three laying modes Shift comes before Option, and Option before Command; Control counts as
// Option. The picking keys return at once, because they start no stroke.
void EsotericaMakeMosaicDialog::onSemiModalMouseDown(const Document::DocEvent& event,
                                                     Document::EditArea* area) {
    if (area != nullptr) mArea = area;
    if (mCanvas == nullptr) return;
    const bool shift = (event.modifiers & Document::kModShift) != 0;
    const bool option = (event.modifiers & (Document::kModOption | Document::kModControl)) != 0;
    if (mode() == MakeMosaicMode::make_tessellation) {
        // Cleared so that onSemiModalMouseMove does not feed a tile stroke alongside the sites.
        mStroke_ = kMosaicNoStroke;
        tessStroke(event, kTessStrokeBegin);
        return;
    }
    switch (mode()) {
    case MakeMosaicMode::apply_tiles:
    case MakeMosaicMode::stroke_fill:
    case MakeMosaicMode::render_tiles: {
        if (shift) {
            mStroke_ = kMosaicEraseStroke;
            break;
        }
        int32_t at[2] = {event.picturePoint.h << 16, event.picturePoint.v << 16};
        if (option) {
            // Option picks the colour of the tile there.
            (void)mosaic_tile_selection().pick_tile_colour(mCanvas, at[0], at[1]);
            mStroke_ = kMosaicNoStroke;
            return;
        }
        if ((event.modifiers & Document::kModCommand) != 0) {
            // Command takes the settings the tile there was laid with; the
            // sliders keep showing theirs.
            const mosaic_tile* t = pick_tile(mCanvas, at[0], at[1]);
            // With no tile under the point, or no attributes for it, the settings stay as they
            // are; the press still starts no stroke.
            if (const mosaic_attributes* a =
                    t != nullptr ? get_mosaic_attributes(mCanvas, t->attributes_index) : nullptr) {
                int32_t values[8];
                mosaic_attribute_values(*a, values);
                mosaic_laying().settings.set_values(values);
            }
            mStroke_ = kMosaicNoStroke;
            return;
        }
        const MosaicSettings& s = mosaic_laying().settings;
        // A tile without width or length cannot be laid. The sliders cannot bring in a 0, but the
        // settings can also come from a tile through set_values, so they are checked at each
        // press.
        mStroke_ =
            s.base_tile_width != 0 && s.base_tile_height != 0 ? kMosaicLayStroke : kMosaicNoStroke;
        break;
    }
    case MakeMosaicMode::remove_tiles:
        mStroke_ = kMosaicEraseStroke;
        break;
    case MakeMosaicMode::change_colour:
        mStroke_ = kMosaicRecolourStroke;
        // Must come before the first point is recoloured. The keys are read here once, so pressing
        // or releasing them during the drag does not change the recolouring.
        mosaic_tile_selection().recolour_begin(
            mosaic_recolour_for_keys(recolourChoice(), shift, option));
        break;
    case MakeMosaicMode::select_tiles:
        mStroke_ = kMosaicSelectStroke;
        break;
    default:
        mStroke_ = kMosaicNoStroke;
        break;
    }
    strokeAt(event, true);
}

void EsotericaMakeMosaicDialog::onSemiModalMouseMove(const Document::DocEvent& event) {
    if (mTessBusy) tessStroke(event, kTessStrokeSample);
    if (mStroke_ != kMosaicNoStroke) strokeAt(event, false);
}

// Gives the stroke its last point and then closes it with the end call of its kind. Selecting has
// no end call. A press that only picked a colour or settings left no stroke, so nothing is done
// for it.
void EsotericaMakeMosaicDialog::onSemiModalMouseUp(const Document::DocEvent& event,
                                                   Document::EditArea*) {
    if (mTessBusy) {
        tessStroke(event, kTessStrokeEnd);
        return;
    }
    if (mStroke_ == kMosaicNoStroke || mCanvas == nullptr) return;
    strokeAt(event, false);
    switch (mStroke_) {
    case kMosaicLayStroke:
        mosaic_laying().stroke_end(mCanvas);
        break;
    case kMosaicEraseStroke:
        mosaic_laying().erase_end(mCanvas);
        break;
    case kMosaicRecolourStroke:
        mosaic_tile_selection().recolour_end(mCanvas);
        break;
    default:
        break;
    }
    mStroke_ = kMosaicNoStroke;
    showTileCount();
    if (mArea != nullptr) mArea->invalidateWindow();
}

// The keys stand for the buttons of the selection panel and work only in that mode. The handlers
// do not use their two arguments, so null is passed.
void EsotericaMakeMosaicDialog::onSemiModalKeyDownOnDialog(int keyCode) {
    if (mode() != MakeMosaicMode::select_tiles) return;
    switch (keyCode) {
    case kMakeMosaicKeyA:
        onSelectAll(nullptr, nullptr);
        break;
    case kMakeMosaicKeyD:
        onDeselectAll(nullptr, nullptr);
        break;
    case kMakeMosaicKeyC:
        onColour(nullptr, nullptr);
        break;
    case kMakeMosaicKeyV:
        onVary(nullptr, nullptr);
        break;
    case kMakeMosaicKeyT:
        onTint(nullptr, nullptr);
        break;
    default:
        break;
    }
}

void EsotericaMakeMosaicDialog::onSelectAll(const Sender*, const Arguments*) {
    mosaic_tile_panels().select_all_tiles(mCanvas);
}
void EsotericaMakeMosaicDialog::onDeselectAll(const Sender*, const Arguments*) {
    mosaic_tile_panels().deselect_all_tiles(mCanvas);
}
void EsotericaMakeMosaicDialog::onColour(const Sender*, const Arguments*) {
    (void)mosaic_tile_panels().colour_all_tiles(mCanvas);
}
void EsotericaMakeMosaicDialog::onTint(const Sender*, const Arguments*) {
    (void)mosaic_tile_panels().tint_all_tiles(mCanvas);
}
void EsotericaMakeMosaicDialog::onVary(const Sender*, const Arguments*) {
    (void)mosaic_tile_panels().vary_all_tiles(mCanvas);
}
// Unlike colouring or tinting, this can change the number of tiles, so the count is shown again;
// the same goes for filling.
void EsotericaMakeMosaicDialog::onStrokeSelections(const Sender*, const Arguments*) {
    mosaic_tile_panels().mosaic_stroke_all_selections(mCanvas);
    showTileCount();
}
void EsotericaMakeMosaicDialog::onFillSelections(const Sender*, const Arguments*) {
    mosaic_tile_panels().mosaic_fill_all_selections(mCanvas);
    showTileCount();
}
// The line is recorded and the canvas marked as changed only when the rendering succeeded.
void EsotericaMakeMosaicDialog::onRenderTiles(const Sender*, const Arguments*) {
    if (mCanvas == nullptr || !mosaic_tile_panels().render_tiles_into_channel(mCanvas)) return;
    rec_render_tiles_into_mask();
    mCanvas->changes = true;
}

// Draws the mosaic again over the whole canvas. The tile count is left alone, and no undo step is
// opened here.
void EsotericaMakeMosaicDialog::onRebuild(const Sender*, const Arguments*) {
    if (mCanvas == nullptr) return;
    int32_t whole[4];
    MakeMosaicWholeCanvas(mCanvas, whole);
    mosaic_laying().rerender_mosaic_rect(mCanvas, whole, true);
    mCanvas->changes = true;
    rec_rerender_mosaic();
}

// In the tessellation mode this drops the sites and touches no tile. Otherwise, once confirmed, it
// takes the tiles out into one undo step, removes the frame, fills the canvas with the paper
// colour and records the reset.
void EsotericaMakeMosaicDialog::onClear(const Sender*, const Arguments*) {
    if (mCanvas == nullptr) return;
    // While the tessellation is built Clear throws its sites away.
    if (mode() == MakeMosaicMode::make_tessellation) {
        mTessBusy = false;
        mTess.on_clear_button();
        showTileCount();
        if (mArea != nullptr) mArea->invalidateWindow();
        return;
    }
    if (mCanvas->mosaic_tiles.next == nullptr) return;
    // Asked first, Cancel the default: only the first button clears.
    const TKvoStringUTF8 none;
    _ParamText(none, none, none, none);
    if (caution_alert(kMakeMosaicAlertList, kMakeMosaicClearQuestion, TKvoStringUTF8(), 2) != 1)
        return;
    // Every tile goes into one step, which undo puts back.
    bool opened = false;
    // The step is opened at the first tile, so a mosaic without tiles leaves no empty step in the
    // undo queue.
    while (!emptyqueue(&mCanvas->mosaic_tiles)) {
        if (!opened &&
            !init_other_undo(mCanvas, Picture::undo_op::mosaic_tiles_erased, kEraseTilesToken, false))
            break;
        opened = true;
        Utility::queue* first = mCanvas->mosaic_tiles.next;
        // A tile that the step takes is unlinked from the canvas, which leaves its link null. If
        // the link is still set the tile has stayed at the head of the queue, and the loop would
        // meet it again without end.
        Picture::add_undo_mosaic_erased(Picture::mosaic_tile_of(first));
        // A tile the step could not take stays where it is.
        if (first->next != nullptr) break;
    }
    if (opened) Picture::done_with_undo();
    // The frame goes with the tiles, and the setting with it.
    mosaic_laying().turn_off_respect_edge(mCanvas);
    // The box is unticked under the flag, since the frame has just been removed; onBoxChanged
    // would remove it once more and record a line of its own beside the reset.
    mShowingBoxes = true;
    mRespectEdges.setValue(false, nullptr);
    mShowingBoxes = false;
    Rect whole{0, 0, int16_t(mCanvas->height), int16_t(mCanvas->width)};
    (void)Picture::fill_picture_rect(mCanvas, &whole, mCanvas->paper_color, false, false);
    mCanvas->changes = true;
    Picture::inval_picture_rect(mCanvas, &whole);
    rec_reset_mosaic();
    showTileCount();
}

namespace {

// Opening can fail, for instance when setupEffect returns false, so the command looks for a
// current dialog before it is remembered as the last effect.
void MakeMosaicMenuCommand(const CMDParams& params) {
    showEffectDialogModeless<EsotericaMakeMosaicDialog>(kMakeMosaicLayout, true, params.brush);
    // The item is remembered as the last effect once its dialog is open.
    if (SemiModalDialog::current() != nullptr) set_last_effect(kMakeMosaicCommand);
}

bool MakeMosaicMenuUpdate(CMDUpdateParams& params) {
    return CMDNoDocumentUpdate(params) && effectDialogMayOpen();
}

} // namespace

void attach_make_mosaic_command() {
    attach_command(kMakeMosaicCommand, &MakeMosaicMenuCommand, &MakeMosaicMenuUpdate);
}
// Its start-up.
extern const EffectStartUpRow kMakeMosaicStartUp{
    "make-mosaic", {"declared-effects"}, &without_services<&attach_make_mosaic_command>};

// What its sliders show where the layout gives no ends (the first list that
// states a source's ends gives them).
extern const SliderEndsRow kMakeMosaicShownSlidersEnds{270, [](const std::string& source) {
    return shown_in(kMakeMosaicShownSliders, source);
}};

} // namespace Zantiq::Orvella::Effects
