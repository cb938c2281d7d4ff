// The Serigraphy dialog, its target, its menu item and its record's playback.
#include "effects/surface/serigraphy_dialog.h"

#include <algorithm>
#include <utility>

#include "canvasedit/flip_operations.h"
#include "commands/command_table.h"
#include "commands/menu_refresh.h"
#include "commands/menu_update_rules.h"
#include "databinding/data_source_registry.h"
#include "databinding/typed_data_source.h"
#include "document/doc_event.h"
#include "document/edit_area.h"
#include "effects/dialog_slider_ends.h"
#include "effects/effect_layer_check.h"
#include "effects/effects.h"
#include "effects/preview_writer.h"
#include "effects/surface/serigraphy_script.h"
#include "picture/canvas.h"
#include "picture/document_windows_neighbour.h"
#include "picture/picture_fill.h"
#include "picture/selections_neighbour.h"
#include "picture/undo.h"
#include "platform/classic/quickdraw.h"
#include "platform/core/main_thread.h"
#include "platform/core/registered.h"
#include "resample/pixel_loads.h"
#include "resources/alerts.h"
#include "script/session.h"
#include "tools/dropper_tool.h"

namespace Zantiq::Orvella::Effects {

namespace {

constexpr int kSerigraphyNormalCursor = -1;
// The answers of the question on OK, and of the one before a second layer.
constexpr short kSerigraphyCloseCreates = 2, kSerigraphyCloseStays = 3, kSerigraphySameColourGoesOn = 1;
// The token of the script line "undo".
constexpr short kUndoLineToken = 35;

void SetSerigraphyCursor(int number) {
    Registered<Picture::IDocumentWindows>::get().set_cursor(number);
}

} // namespace

// ---------------------------------------------------------------- the target

bool EffectArea::setup(bool commitSilently) {
    // Fills in docCanvas, target, bounds and useSelection for show() and playRecord(). It gives
    // false without an open document or valid pixels, for a selected group, for a layer that
    // cannot become an image layer, and for an area that comes out empty. The caller must then
    // leave the area unused.
    Document::EditArea* edit = Document::EditArea::GetCurrent();
    Picture::canvas* c = edit != nullptr ? edit->GetCanvas() : nullptr;
    if (c == nullptr || !c->pixel_db.valid()) return false;
    docCanvas = c;
    // Asked once, before any commit below, and the one answer decides both whether bounds is
    // clipped and what useSelection says.
    const bool selected = Registered<Picture::ISelections>::get().is_selection_effect(c);
    Picture::cruiser* item = c->selected_cruiser;
    if (item != nullptr && item != c) {
        if (item->kind == Picture::kCruiserGroup) return false;
        auto* l = dynamic_cast<Picture::layer*>(item);
        if (l == nullptr || item->kind != Picture::kCruiserImage || !l->pixel_db.valid()) {
            // Shapes, text, dynamic and wet layers become image layers first.
            const bool committed = commitSilently ? CanvasEdit::commit_for_flip(item) : check_effect_layer(c);
            // playRecord() passes true and commits without the dialog's layer check; show() passes
            // false and goes through check_effect_layer.
            if (!committed) return false;
            // The commit may have put another object in place of the item, so the layer is read
            // again from the canvas and the old item pointer is not used after this.
            l = dynamic_cast<Picture::layer*>(c->selected_cruiser);
            if (l == nullptr || l->kind != Picture::kCruiserImage || !l->pixel_db.valid()) return false;
        }
        target = l;
        // A Rect is written top, left, bottom, right, so the height comes before the width.
        const Rect whole{0, 0, l->height, l->width};
        bounds = whole;
        if (selected) {
            Rect onLayer = c->effect_rect;
            // effect_rect is in canvas coordinates, while bounds for a layer counts from the
            // layer's own corner. With the layer at h 30, v 20, an effect rectangle starting at
            // left 50, top 60 starts at left 20, top 40 on the layer.
            OffsetRect(&onLayer, short(-l->h), short(-l->v));
            (void)SectRect(&onLayer, &whole, &bounds);
        }
    } else {
        target = c;
        const Rect whole{0, 0, c->height, c->width};
        bounds = whole;
        if (selected) (void)SectRect(&c->effect_rect, &whole, &bounds);
    }
    useSelection = selected;
    // A selection that misses the target altogether leaves an empty intersection, and it is
    // refused here rather than in the two branches.
    return !EmptyRect(&bounds);
}

// ---------------------------------------------------------------- properties

template <class T>
SerigraphyProperty<T>::SerigraphyProperty(const std::string& name, T& field, bool persistent,
                                          std::function<void()> changed)
    : mSource(name, field, persistent), mField(field), mChanged(std::move(changed)) {
    // The source and the record's field are two copies of one value. From this registration on,
    // onSourceChanged carries each new value from the source into the field.
    mSource.registerForChangeNotifications(this, false);
    // A value the store kept replaces the record's.
    mField = mSource.getValue();
}

// The body runs before mSource is destroyed, so the source is still there to drop its pointer to
// this listener.
template <class T> SerigraphyProperty<T>::~SerigraphyProperty() { mSource.unregisterForChangeNotifications(this); }

template <class T> void SerigraphyProperty<T>::onSourceChanged(const DataBinding::IDataSource*) {
    // The field is written before the callback runs, because the callback redraws the preview from
    // the record and would otherwise show the previous value.
    mField = mSource.getValue();
    if (mChanged) mChanged();
}

// The template's bodies stand in this file only, so a property of another value type needs its own
// line here or it will not link.
template class SerigraphyProperty<unsigned int>;
template class SerigraphyProperty<float>;

// Hears the program's current colour.
class SerigraphyDialog::ColourListener final : public DataBinding::IDataListener {
public:
    // Finds the colour source by name. The cast gives null when there is no such source or it
    // holds another type; the listener then stays idle, which is why every use of mSource tests it
    // first.
    explicit ColourListener(SerigraphyDialog& owner)
        : mOwner(owner), mSource(dynamic_cast<DataBinding::TypedDataSource<unsigned int>*>(
                             DataBinding::DataSourceRegistry::instance()->find(std::string("current-color-rgb"),
                                                                               false))) {
        if (mSource != nullptr) mSource->registerForChangeNotifications(this, false);
    }
    ~ColourListener() override {
        if (mSource != nullptr) mSource->unregisterForChangeNotifications(this);
    }
    ColourListener(const ColourListener&) = delete;
    ColourListener& operator=(const ColourListener&) = delete;
    void onSourceChanged(const DataBinding::IDataSource*) override {
        if (mSource != nullptr) mOwner.onCurrentColorChanged(mSource->getValue());
    }

private:
    SerigraphyDialog& mOwner;
    DataBinding::TypedDataSource<unsigned int>* mSource;
};

namespace {

// Calls a member of the dialog for every change of the pane's rectangle.
class SerigraphyRectListener final : public DataBinding::IDataListener {
public:
    // Holds the source by reference and unregisters from it in the destructor, so the source must
    // outlive this listener.
    SerigraphyRectListener(DataBinding::IDataSource& source, std::function<void(const DataBinding::IDataSource*)> call)
        : mSource(source), mCall(std::move(call)) {
        mSource.registerForChangeNotifications(this, false);
    }
    ~SerigraphyRectListener() override { mSource.unregisterForChangeNotifications(this); }
    SerigraphyRectListener(const SerigraphyRectListener&) = delete;
    SerigraphyRectListener& operator=(const SerigraphyRectListener&) = delete;
    void onSourceChanged(const DataBinding::IDataSource* source) override { mCall(source); }

private:
    DataBinding::IDataSource& mSource;
    std::function<void(const DataBinding::IDataSource*)> mCall;
};

} // namespace

// ---------------------------------------------------------------- the dialog

SerigraphyDialog::SerigraphyDialog(const std::wstring& name, const EffectArea& area,
                                   const SerigraphyArguments& arguments)
    : SemiModalDialog(name, false), mArguments(arguments),
      mMatchColor(kMatchColorName, mArguments.matchColor, false, [this] { onPropertyChanged(); }),
      mFillColor(kFillColorName, mArguments.fillColor, false, [this] { onPropertyChanged(); }),
      mSmoothing(kSmoothingName, mArguments.smoothing, true, [this] { onPropertyChanged(); }),
      mThreshold(kThresholdName, mArguments.threshold, true, [this] { onPropertyChanged(); }),
      mDistanceWeighting(kDistanceWeightingName, mArguments.distanceWeighting, true, [this] { onPropertyChanged(); }),
      mHueWeighting(kHueWeightingName, mArguments.hueWeighting, true, [this] { onPropertyChanged(); }),
      mSatWeighting(kSatWeightingName, mArguments.satWeighting, true, [this] { onPropertyChanged(); }),
      mLumWeighting(kLumWeightingName, mArguments.lumWeighting, true, [this] { onPropertyChanged(); }),
      mCurrentColorListener(std::make_unique<ColourListener>(*this)),
      mCreateLayerHandler(kCreateLayerName, this, &SerigraphyDialog::onCreateLayer),
      mResetHandler(kResetName, this, &SerigraphyDialog::onReset),
      mMatchFocusHandler(kMatchFocusName, this, &SerigraphyDialog::onMatchGotFocus),
      mFillFocusHandler(kFillFocusName, this, &SerigraphyDialog::onFillGotFocus),
      mPreviewSource(kPreviewName, &mPreviewImage, false), mPreviewRect(kPreviewRectName, Platform::Rect{}, false),
      mPreviewRectListener(std::make_unique<SerigraphyRectListener>(
          mPreviewRect, [this](const DataBinding::IDataSource* source) { onPreviewRectChanged(source); })),
      mMiniPreview(kPreviewPrefix, this), mArea(area) {
    // A stored value outside the ranges a layer takes goes back to the default.
    if (!serigraphy_arguments_valid(mArguments)) {
        // A reset that changes a value runs onPropertyChanged, which sets mChanged. It is cleared
        // again afterwards, so that OK does not ask about settings the user has not touched.
        resetSliders();
        mChanged = false;
    }
}

SerigraphyDialog::~SerigraphyDialog() = default;

// Puts back the six numeric settings only. The two colours are left out, so the constructor can
// repair stored sliders and keep the colours show() passed in.
void SerigraphyDialog::resetSliders() {
    mSmoothing.reset();
    mThreshold.reset();
    mDistanceWeighting.reset();
    mHueWeighting.reset();
    mSatWeighting.reset();
    mLumWeighting.reset();
}

bool SerigraphyDialog::startPreview() {
    const Platform::Rect& pane = mPreviewRect.getValue();
    // Each side is chosen on its own: a pane that has no size yet, as at first, gets the default,
    // and a large one is held to 8191 before the cast. A width of 40000 becomes 8191, where a bare
    // cast to a 16-bit short would turn it negative.
    const short width = pane.width > 0 ? short(std::min<int32_t>(pane.width, 8191)) : kDefaultPreviewWidth;
    const short height = pane.height > 0 ? short(std::min<int32_t>(pane.height, 8191)) : kDefaultPreviewHeight;
    const Rect frame{0, 0, height, width};
    return prev_init_pix_buf(mArea.target, &mArea.bounds, &frame, false, true, false);
}

bool SerigraphyDialog::open() {
    if (!SemiModalDialog::open()) return false;
    // The preview needs the pane's rectangle, so the base dialog opens first. On failure the
    // dialog is closed again and false tells show() to delete it.
    if (!startPreview()) {
        (void)stop_alert(kOutOfMemoryAlert);
        close();
        return false;
    }
    redrawPreview(false);
    // Set last, so that colour and pane changes arriving while the dialog opens are ignored by the
    // handlers that test it.
    mActive = true;
    return true;
}

void SerigraphyDialog::redrawPreview(bool) {
    Picture::picture* shown = nullptr;
    Rect r{0, 0, 0, 0};
    // Without a picture to show there is nothing to draw. Property changes can call this before
    // the preview has started, so the early return matters.
    preview_clip_rect(&shown, &r, false);
    if (shown == nullptr) return;
    const int width = r.right - r.left, height = r.bottom - r.top;
    if (width <= 0 || height <= 0) return;
    // The pane's picture is made anew only when its size differs; otherwise its words are
    // overwritten in place.
    if (mPreviewImage.pixels == nullptr || mPreviewImage.width != static_cast<unsigned long>(width) ||
        mPreviewImage.height != static_cast<unsigned long>(height))
        mPreviewImage.makeBlankPicture(static_cast<unsigned long>(width), static_cast<unsigned long>(height));
    (void)spot_color_rect(shown, nullptr, r, mArea.useSelection, true, mArguments);
    const PreviewPixels& display = preview_writer().display();
    const uint32_t* front = prev_pix_buf_get_front_buf_base();
    // The copy below reads width words from each display row, so a display narrower than the
    // rectangle would be read past the row's end.
    if (front == nullptr || mPreviewImage.pixels == nullptr || display.width < width) return;
    // The pane's words: alpha 255, then blue, green, red from the high byte
    // down; the mask byte is dropped. The display's rows are the frame's width.
    for (int y = 0; y < height && y < display.height; ++y) {
        // The two buffers have different row lengths. With a display 128 wide and a rectangle 100
        // wide, row 2 is read from word 256 and written from word 200.
        const uint32_t* from = front + size_t(y) * size_t(display.width);
        unsigned int* to = mPreviewImage.pixels + size_t(y) * size_t(width);
        for (int x = 0; x < width; ++x) {
            const uint32_t w = from[x];
            // Red and blue trade places and green stays: 0x40112233 becomes 0xFF332211.
            to[x] = 0xFF000000u | (w & 0xFFu) << 16 | (w & 0xFF00u) | (w >> 16 & 0xFFu);
        }
    }
    // The pixels changed behind the same pointer, so the source's listeners have to be told
    // explicitly.
    mPreviewSource.notify(nullptr);
}

void SerigraphyDialog::onPropertyChanged() {
    // Marks settings that no layer has been made from yet; onOK asks its question only while this
    // is set.
    mChanged = true;
    redrawPreview(false);
}

void SerigraphyDialog::onCurrentColorChanged(unsigned int colour) {
    if (!mActive) return;
    // The colour goes to the match colour while that field has the focus and otherwise to the fill
    // colour. The top byte is dropped, and setting the property brings the new preview.
    if (mMatchHasFocus) mMatchColor.setValue(colour & 0x00FFFFFFu);
    else mFillColor.setValue(colour & 0x00FFFFFFu);
}

void SerigraphyDialog::onColorSelectChanged() {
    onCurrentColorChanged(Tools::DropperColors::get().ActiveColorValue());
}

// Size changes before mActive is set need no answer here, because open() starts the preview at the
// pane's size itself.
void SerigraphyDialog::onPreviewRectChanged(const DataBinding::IDataSource*) {
    // The pane took another size: the preview starts again at it.
    if (!mActive) return;
    if (startPreview()) redrawPreview(false);
}

bool SerigraphyDialog::onSemiModalMouseDown(const Document::DocEvent& event) {
    // The colour is read from the composited document, not from the target layer alone, so the
    // user picks what is seen at that point.
    const uint32_t colour =
        load_pixel_composited(mArea.docCanvas, short(event.picturePoint.h), short(event.picturePoint.v)) & 0x00FFFFFFu;
    // Setting the program's colour can come back through the colour listener, which changes only
    // one of the two fields. Both are therefore set explicitly afterwards, and a click leaves
    // match and fill equal.
    Tools::DropperColors::get().SetRGB(colour, 0);
    mMatchColor.setValue(colour);
    mFillColor.setValue(colour);
    return SemiModalDialog::onSemiModalMouseDown(event);
}

bool SerigraphyDialog::onSemiModalMouseMove(const Document::DocEvent& event) {
    SetSerigraphyCursor(kPickCursor);
    return SemiModalDialog::onSemiModalMouseMove(event);
}

void SerigraphyDialog::openUndo() {
    // The first layer opens the undo step and later layers of the same opening join it.
    if (mUndoOpened) return;
    // Noted before the first layer changes the document, so that onCancel can put the flag back as
    // it was.
    mChangedBefore = mArea.docCanvas != nullptr && mArea.docCanvas->changes;
    // When the step cannot be opened this stays false: createLayer's callback passes that on, and
    // a later layer tries again.
    mUndoOpened = Picture::init_operations_undo(kSpotColorToken, nullptr);
}

bool SerigraphyDialog::createLayer() {
    // The first layer opens the step once its ink is separated.
    const bool made =
        create_spot_layer(mArea.docCanvas, mArea.target, mArea.bounds, mArea.useSelection, mArguments, [this] {
            openUndo();
            return mUndoOpened;
        }) == SpotColorResult::done;
    // Counts finished layers only, since onCancel writes one undo line to the recording for each.
    if (made) ++mLayersMade;
    return made;
}

void SerigraphyDialog::onCreateLayer(const DataBinding::IEventSender*, const DataBinding::IEventArguments*) {
    // The match colour is looked up among the fill colours of layers already made. After a layer
    // with both colours 0x336699, a second one matching 0x336699 asks first.
    const uint32_t key = mArguments.matchColor & 0x00FFFFFFu;
    if (mUsedColors.count(key) != 0 &&
        caution_alert(kSameColourList, kSameColour, TKvoStringUTF8(), 2) != kSerigraphySameColourGoesOn) {
        // Declining counts as dealing with these settings, so OK will not ask about them again
        // until something changes.
        mChanged = false;
        return;
    }
    // A stopped layer leaves the settings to be made into a layer still.
    if (!createLayer()) return;
    // The fill colour is kept: with colours picked on the document it is the
    // match colour.
    mUsedColors.insert(mArguments.fillColor & 0x00FFFFFFu);
    mChanged = false;
}

// Resets the settings only; layers already made and their undo step stay as they are.
void SerigraphyDialog::onReset(const DataBinding::IEventSender*, const DataBinding::IEventArguments*) {
    SemiModalDialog::reset();
    mMatchColor.reset();
    mFillColor.reset();
    resetSliders();
}

void SerigraphyDialog::finish() {
    // Ends the preview and closes the undo step if a layer opened one. The base's onOK comes last,
    // and nothing of the dialog is used after it.
    prev_term_pix_buf();
    mActive = false;
    // The layers of this opening are one finished undo step.
    if (mUndoOpened) Picture::done_with_undo();
    menu_update();
    SemiModalDialog::onOK();
}

void SerigraphyDialog::onOK() {
    if (mChanged) {
        // Asked only for settings not yet made into a layer. Answer 3 keeps the dialog open,
        // answer 2 makes the layer and then closes, and other answers close without it. After
        // answer 2 the dialog closes whether or not the layer was finished.
        const short answer = stop_alert(kCloseQuestionList, kCloseQuestion, TKvoStringUTF8(), 3);
        if (answer == kSerigraphyCloseStays) return;
        if (answer == kSerigraphyCloseCreates) (void)createLayer();
    }
    finish();
}

void SerigraphyDialog::onCancel() {
    mActive = false;
    Picture::canvas* c = mArea.docCanvas;
    // The edit area and the undo flag are taken before close(), and the steps after it work from
    // these local copies.
    Document::EditArea* opened = editArea();
    const bool undoLayers = mUndoOpened;
    close();
    prev_term_pix_buf();
    if (undoLayers) {
        // All layers of this opening share one undo step, so a single undo removes them together.
        Picture::undo(true, true);
        // Each layer's line played is its own step: a recording takes each back.
        for (int i = 0; i < mLayersMade; ++i) rec_token(kUndoLineToken);
        // Cleared only if the document had no changes before the first layer; earlier unsaved
        // changes must keep it marked as changed.
        if (c != nullptr && !mChangedBefore) c->changes.setSilently(false);
        // With an edit area its window is redrawn; without one the canvas itself is invalidated.
        if (opened != nullptr)
            Registered<Picture::IDocumentWindows>::get().invalidate(opened);
        else if (c != nullptr) Picture::inval_picture_rect(c, nullptr);
        menu_update();
    }
    // The dialog must have come from new, as in show(), and nothing may touch its members after
    // this line.
    delete this;
}

// ---------------------------------------------------------------- entries

void SerigraphyDialog::show() {
    ORVELLA_ASSERT_MAIN_THREAD();
    if (Document::EditArea::GetCurrent() == nullptr) return;
    EffectArea area;
    // Runs before the dialog exists, so a refused layer check or an empty area ends the command
    // with nothing to clean up.
    if (!area.setup(false)) return;
    SerigraphyArguments arguments;
    const uint32_t current = Tools::DropperColors::get().ActiveColorValue() & 0x00FFFFFFu;
    // Both colours start at the program's current colour without its top byte.
    arguments.matchColor = arguments.fillColor = current;
    SetSerigraphyCursor(kSerigraphyNormalCursor);
    auto* dialog = new SerigraphyDialog(kSerigraphyLayout, area, arguments);
    // Once open, the dialog outlives this function and is not freed here; only one that failed to
    // open is deleted below.
    if (dialog->open()) return;
    dialog->close();
    delete dialog;
}

void SerigraphyDialog::playRecord(const SerigraphyArguments& arguments) {
    ORVELLA_ASSERT_MAIN_THREAD();
    // The arguments are checked before setup(), because setup may already turn the selected layer
    // into an image layer.
    if (Document::EditArea::GetCurrent() == nullptr || !serigraphy_arguments_valid(arguments)) return;
    EffectArea area;
    if (!area.setup(true)) return;
    // The step opens once the ink is separated: a stopped separation leaves none.
    bool opened = false;
    const SpotColorResult made =
        create_spot_layer(area.docCanvas, area.target, area.bounds, area.useSelection, arguments, [&opened] {
            // Runs only when the separation reaches the point of adding the layer; opened then
            // records whether there is a step to finish or take back.
            opened = Picture::init_operations_undo(kSpotColorToken, nullptr);
            return opened;
        });
    // The step is finished first and then undone if the layer failed, so a failure after opening
    // takes the whole step back.
    if (opened) Picture::done_with_undo();
    if (made == SpotColorResult::failed && opened) Picture::undo(true, true);
    menu_update();
}

namespace {

void CMDSpotColor(const CMDParams&) {
    // The same name that attach_serigraphy gives the command; the two must stay alike for the last
    // effect to lead back to this menu item.
    set_last_effect("MenuSurfaceControl|Serigraphy");
    SerigraphyDialog::show();
}

} // namespace

// Called through the start-up row below; it connects the menu command and the script side
// together.
void attach_serigraphy() {
    attach_command("MenuSurfaceControl|Serigraphy", &CMDSpotColor, nullptr);
    attach_serigraphy_script();
}
// Its start-up.
extern const EffectStartUpRow kSerigraphyStartUp{
    "serigraphy", {"declared-effects"}, &without_services<&attach_serigraphy>};

// What its sliders show where the layout gives no ends (the first list that
// states a source's ends gives them).
extern const SliderEndsRow kSerigraphyShownSlidersEnds{260, [](const std::string& source) {
    return shown_in(kSerigraphyShownSliders, source);
}};

} // namespace Zantiq::Orvella::Effects
