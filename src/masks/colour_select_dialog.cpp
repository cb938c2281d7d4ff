// The Colour Select dialog: set-up of both commands, the change handlers
// that recompute the tables and redraw the preview, the apply step with its
// undo entries and script record, and the cancel that takes back the new
// channel.
#include "masks/colour_select_dialog.h"

#include <algorithm>
#include <cmath>

#include "masks/channel_list.h"
#include "masks/channel_view.h"
#include "masks/colour_range_script.h"
#include "masks/drawing_mode.h"
#include "document/doc_event.h"
#include "document/pointer_entry.h"
#include "picture/canvas.h"
#include "picture/document_windows_neighbour.h"
#include "picture/masks_neighbour.h"
#include "picture/picture_fill.h"
#include "picture/undo.h"
#include "picture/undo_codes.h"
#include "picture/undo_entry.h"
#include "platform/classic/quickdraw.h"
#include "platform/strings/string_table.h"
#include "resources/alerts.h"
#include "resources/common_routines.h"
#include "selection/selection_marquee.h"
#include "selection/selection_state.h"

namespace Zantiq::Orvella::Masks {

// redrawPreview asks for this tint on each draw instead of keeping it, so a changed mask colour
// shows at the next redraw. The result stays 0 if compute_mask_color writes nothing.
uint32_t IColourSelectHost::mask_colour() {
    uint32_t rgb = 0;
    compute_mask_color(&rgb, 1);
    return rgb;
}

namespace {

using Zantiq::Orvella::DataBinding::IDataSource;
using Zantiq::Orvella::DataBinding::TypedDataSource;

// Tags the selection's undo entry only; the new-channel command files its entry under
// kNewChannelUndoCode.
constexpr short kColourSelectUndoCode = 109;
constexpr short kNoUndoAlert = 249;
constexpr int kArrowCursor = -1;
constexpr int kDrawInsideSelection = 2;
constexpr int kPickCursor = 204;

void ArrowCursor() {
    Registered<Picture::IDocumentWindows>::get().set_cursor(kArrowCursor);
}

// Looks the title up in the string table and falls back to the English words when `found` comes
// back false, so the window still has a title without a table entry.
std::wstring TitleOf(bool select) {
    bool found = false;
    const std::wstring key = select ? L"TitleColourSelect" : L"TitleNewFromColourRange";
    std::wstring text =
        Zantiq::Orvella::Platform::String::Table::instance()->getString(L"Colour Select Dialog", key, found);
    if (!found) text = select ? L"Colour Select" : L"New From Colour Range";
    return text;
}

} // namespace

// mPreviewSource is given the address of mPreviewImage, so later draws fill that same image in
// place. The sources start at the defaults; the colour starts at 0 and gets its real value from
// set_colour.
ColourSelectDialog::ColourSelectDialog(bool scripted, bool select)
    : mHRange("colour-select-h-range", DEFAULT_H_RANGE, false),
      mHFeather("colour-select-h-feather", DEFAULT_H_FEATHER, false),
      mSRange("colour-select-s-range", DEFAULT_S_RANGE, false),
      mSFeather("colour-select-s-feather", DEFAULT_S_FEATHER, false),
      mVRange("colour-select-v-range", DEFAULT_V_RANGE, false),
      mVFeather("colour-select-v-feather", DEFAULT_V_FEATHER, false),
      mInverted("colour-select-inverted", DEFAULT_INVERTED, false),
      mColour("colour-select-colour", 0u, false),
      mPreviewSource("colour-select-preview", &mPreviewImage, false),
      mTitle("colour-select-title", TitleOf(select), false),
      mSelectMode(select),
      mScripted(scripted) {
    // A scripted dialog shows no window, so it has no reset button to listen to.
    if (!scripted)
        mResetHandler = std::make_unique<Zantiq::Orvella::DataBinding::EventHandler<ColourSelectDialog>>(
            "on-colour-select-reset", this, &ColourSelectDialog::on_reset);
}

ColourSelectDialog::~ColourSelectDialog() {
    // The listeners (declared after the sources) leave them first.
    mResetHandler.reset();
    tables.dispose_scc_tables();
}

// Copies the seven slider and check box values into the parameters. The colour is left out on
// purpose: it reaches the parameters through set_colour or on_colour_changed.
void ColourSelectDialog::TakeSourceValues() {
    ColourSelectArguments& p = tables.params;
    p.h_range = mHRange.getValue();
    p.h_feather = mHFeather.getValue();
    p.s_range = mSRange.getValue();
    p.s_feather = mSFeather.getValue();
    p.v_range = mVRange.getValue();
    p.v_feather = mVFeather.getValue();
    p.inverted = mInverted.getValue();
}

// Used by the open window only. The sources must be copied before init_data, and the first table
// computation comes after it, because init_data allocates the tables and picks up the current
// colour. False means there is nothing to work on and the window must close.
bool ColourSelectDialog::set_up() {
    // The flag keeps a second call from binding the listeners twice. The order matters for the
    // last one: set_colour refers to the colour's listener as index 7.
    if (!mAttached) {
        mListeners[0].bind(&mHRange, this, &ColourSelectDialog::on_h_range_slider_changed, false);
        mListeners[1].bind(&mHFeather, this, &ColourSelectDialog::on_h_feather_slider_changed, false);
        mListeners[2].bind(&mSRange, this, &ColourSelectDialog::on_s_range_slider_changed, false);
        mListeners[3].bind(&mSFeather, this, &ColourSelectDialog::on_s_feather_slider_changed, false);
        mListeners[4].bind(&mVRange, this, &ColourSelectDialog::on_v_range_slider_changed, false);
        mListeners[5].bind(&mVFeather, this, &ColourSelectDialog::on_v_feather_slider_changed, false);
        mListeners[6].bind(&mInverted, this, &ColourSelectDialog::on_inv_check_box_changed, false);
        mListeners[7].bind(&mColour, this, &ColourSelectDialog::on_colour_changed, false);
        mAttached = true;
    }
    TakeSourceValues();
    if (!init_data()) return false;
    execute_changes();
    return true;
}

// Chooses the pixels to read, creates the channel for New From Colour Range, and then either
// applies at once (scripted) or readies the window. A scripted run returns false even after it has
// applied, so false means "no window to go on with" and not always failure.
bool ColourSelectDialog::init_data() {
    mCanvas = Picture::canvas::GetCanvasMainBuffer();
    if (mCanvas == nullptr) return false;
    Selection::deselect_step(mCanvas);
    auto* layer = dynamic_cast<Picture::picture*>(mCanvas->selected_cruiser);
    const Rect whole{0, 0, mCanvas->height, mCanvas->width};
    if (layer != nullptr && layer != mCanvas) {
        // Groups hold no pixels; other kinds would need turning into image
        // layers first, which is not offered here.
        if (layer->kind != Picture::kCruiserImage) return false;
        // The layer's rectangle on the canvas, clipped to it; a layer wholly outside leaves
        // nothing to select. Example: a 200 by 100 layer at h 50, v -20 on a 640 by 480 canvas
        // spans top -20, left 50, bottom 80, right 250, and is clipped to top 0, left 50, bottom
        // 80, right 250.
        Rect planes{layer->v, layer->h, int16_t(layer->v + layer->height), int16_t(layer->h + layer->width)};
        Rect on_canvas{0, 0, 0, 0};
        if (!SectRect(&planes, &whole, &on_canvas)) return false;
        mTarget = layer;
        mArea = on_canvas;
        // Into the layer's own coordinates: the example becomes top 20, left 0, bottom 100, right
        // 200, so the 20 rows above the canvas are skipped.
        OffsetRect(&mArea, int16_t(-layer->h), int16_t(-layer->v));
    } else {
        mTarget = mCanvas;
        mArea = whole;
    }
    mNewChannelMode = !mSelectMode;
    if (mNewChannelMode) {
        // The channel comes first because the list entry is built around it and takes its name. If
        // the entry fails, the channel is deleted again so that no channel stays without an entry.
        mNewChannel = new_user_mask(mCanvas, mCanvas, TKvoStringUTF8());
        if (mNewChannel == nullptr) return false;
        TKvoStringUTF8 name = mNewChannel->name;
        mNewEntry = new_mask(mCanvas, mCanvas, mask_channel, name, mNewChannel);
        if (mNewEntry == nullptr) {
            delete_user_mask(mCanvas, mNewChannel);
            mNewChannel = nullptr;
            return false;
        }
        // The new entry must be the current one: without `to_selection`, selcm_rect writes into
        // the current channel, and this selection is what leads it there.
        select_mask(mCanvas, mNewEntry, false);
        set_mask_visibility(mCanvas, mNewEntry, true);
        ChannelListViews::get().mask_list_changed();
    }
    // From here two copies of the area are kept: mTargetArea in the target's coordinates for
    // reading pixels, mArea in canvas coordinates for undo and redraw. In the example, mArea goes
    // back to top 0, left 50, bottom 80, right 250.
    mTargetArea = mArea;
    if (mTarget != mCanvas) OffsetRect(&mArea, mTarget->h, mTarget->v);
    // The parameters and their fixed copies were stored by set_params, so the tables can be filled
    // directly. The inversion has to be copied by hand, since this path does not go through
    // recompute_if_valid and mask_value reads tables_inverted.
    if (mScripted) {
        if (!tables.alloc_scc_tables()) {
            stop_alert(kOutOfMemoryAlert);
            return false;
        }
        tables.tables_inverted = tables.params.inverted;
        tables.scm_change_proc();
        do_change();
        return false;
    }
    mHavePreview = true;
    ArrowCursor();
    // Sets the colour before the tables are first computed; set_up does that through
    // execute_changes once this returns.
    set_colour(ColourSelectHost::get().current_colour());
    (void)tables.alloc_scc_tables(); // without tables the dialog stays, without a preview
    return true;
}

// ---------------------------------------------------------------- changes

template <float ColourSelectArguments::*Field>
void ColourSelectDialog::FloatChanged(Zantiq::Orvella::DataBinding::ResettableDataSource<float>& own,
                                      const IDataSource* source) {
    // Listeners get an untyped source, so one that does not carry a float is ignored.
    const auto* typed = dynamic_cast<const TypedDataSource<float>*>(source);
    if (typed == nullptr) return;
    const float value = typed->getValue();
    // When the value came from a source other than the dialog's own, it is copied there, so that a
    // later TakeSourceValues reads the same number.
    if (typed != &own && (own.getValue() != value || std::isnan(own.getValue()))) own.setValue(value, nullptr);
    // Stored before the recomputation, which reads the parameters. A value out of bounds or NaN
    // fails the check there, and the tables and preview stay as they were.
    tables.params.*Field = value;
    execute_changes();
}

// The six slider handlers differ only in the parameter and source they name; the two must belong
// together, or a slider would change another component.
void ColourSelectDialog::on_h_range_slider_changed(const IDataSource* s) {
    FloatChanged<&ColourSelectArguments::h_range>(mHRange, s);
}
void ColourSelectDialog::on_h_feather_slider_changed(const IDataSource* s) {
    FloatChanged<&ColourSelectArguments::h_feather>(mHFeather, s);
}
void ColourSelectDialog::on_s_range_slider_changed(const IDataSource* s) {
    FloatChanged<&ColourSelectArguments::s_range>(mSRange, s);
}
void ColourSelectDialog::on_s_feather_slider_changed(const IDataSource* s) {
    FloatChanged<&ColourSelectArguments::s_feather>(mSFeather, s);
}
void ColourSelectDialog::on_v_range_slider_changed(const IDataSource* s) {
    FloatChanged<&ColourSelectArguments::v_range>(mVRange, s);
}
void ColourSelectDialog::on_v_feather_slider_changed(const IDataSource* s) {
    FloatChanged<&ColourSelectArguments::v_feather>(mVFeather, s);
}

// Works like FloatChanged for a bool. It needs execute_changes and not Refill, because only the
// full recomputation carries the inversion from the parameters into tables_inverted.
void ColourSelectDialog::on_inv_check_box_changed(const IDataSource* source) {
    const auto* typed = dynamic_cast<const TypedDataSource<bool>*>(source);
    if (typed == nullptr) return;
    const bool value = typed->getValue();
    if (typed != &mInverted && mInverted.getValue() != value) mInverted.setValue(value, nullptr);
    tables.params.inverted = value;
    execute_changes();
}

// The colour button of the window picks a colour: it becomes the current
// colour, and the tables follow it.
void ColourSelectDialog::on_colour_changed(const IDataSource* source) {
    const auto* typed = dynamic_cast<const TypedDataSource<unsigned int>*>(source);
    if (typed == nullptr) return;
    // The top byte is cleared because a recorded token with any of those bits set is refused at
    // playback. The colour has no fixed copy, so Refill is enough to move the tables to it.
    tables.params.colour = typed->getValue() & 0x00FFFFFFu;
    ColourSelectHost::get().set_current_colour(tables.params.colour);
    Refill();
}

// Puts the ranges, feathers and inversion back to their defaults; the picked colour is kept.
void ColourSelectDialog::on_reset(const Zantiq::Orvella::DataBinding::IEventSender*,
                                  const Zantiq::Orvella::DataBinding::IEventArguments*) {
    // Each reset notifies its listener, which recomputes; the last pass
    // below covers the case where nothing changed.
    mHRange.reset();
    mHFeather.reset();
    mSRange.reset();
    mSFeather.reset();
    mVRange.reset();
    mVFeather.reset();
    mInverted.reset();
    TakeSourceValues();
    execute_changes();
}

// Updates the parameter and the source but not the tables. The colour's own listener is passed
// along with the value, and callers follow with Refill or a recomputation themselves.
void ColourSelectDialog::set_colour(uint32_t rgb) {
    tables.params.colour = rgb & 0x00FFFFFFu;
    mColour.setValue(tables.params.colour, &mListeners[7]);
}

// Recomputes from the existing fixed copies, so it suits a change of colour only; changed ranges
// or feathers need execute_changes.
void ColourSelectDialog::Refill() {
    if (!tables.has_tables()) return;
    tables.scm_change_proc();
    redrawPreview(false);
}

// Picks the composite colour at a canvas point and makes it the current colour too. False, with
// nothing changed, when there is no canvas or the point yields no colour.
bool ColourSelectDialog::pick_at(int h, int v) {
    uint32_t rgb = 0;
    if (mCanvas == nullptr || !ColourSelectHost::get().composite_colour(mCanvas, h, v, rgb)) return false;
    set_colour(rgb);
    ColourSelectHost::get().set_current_colour(tables.params.colour);
    Refill();
    return true;
}

// Follows a current colour changed elsewhere. It only reads that colour and does not set it again,
// unlike pick_at.
void ColourSelectDialog::on_colour_select_changed() {
    set_colour(ColourSelectHost::get().current_colour());
    Refill();
}

// False when the parameters are out of bounds or the tables are absent; the last preview then
// stays in place.
bool ColourSelectDialog::execute_changes() {
    if (!tables.recompute_if_valid()) return false;
    ArrowCursor();
    redrawPreview(false);
    return true;
}

// Does nothing before init_data has finished for a window, and nothing once OK or Cancel has
// cleared mHavePreview.
void ColourSelectDialog::redrawPreview(bool plain) {
    if (!mHavePreview || !tables.has_tables() || mTarget == nullptr) return;
    if (!draw_colour_range_preview(tables, mTarget, mTargetArea, mTarget != mCanvas,
                                   ColourSelectHost::get().mask_colour(), plain, kColourPreviewSide, mPreviewImage))
        return;
    ++mPreviewDraws;
    // The source holds a pointer that never changes while the pixels behind it do, so its
    // listeners have to be told by hand.
    mPreviewSource.notify(nullptr);
}

// ---------------------------------------------------------------- applying

void ColourSelectDialog::exit() {
    Picture::done_with_undo();
    tables.dispose_scc_tables();
}

// Applies the tables in a fixed order: undo and clearing for a selection, then the pixels, then
// the undo entry for a new channel, and last the redraw and the script record.
void ColourSelectDialog::do_change() {
    if (mCanvas == nullptr || mTarget == nullptr) return;
    // A local copy, because the undo and redraw calls take the rectangle by pointer and mArea
    // should keep its value.
    Rect area = mArea;
    aborted = false;
    if (mNewChannelMode) {
        Selection::deselect_step(mCanvas);
    } else {
        // The old selection has to be saved before it is cleared below, or undo would have only
        // the emptied one to bring back. Without that entry the command stops with the selection
        // untouched.
        if (!mCanvas->undo_suspended && !save_selection_undo(mCanvas, &area, kColourSelectUndoCode)) {
            stop_alert(kOutOfMemoryAlert);
            tables.dispose_scc_tables();
            return;
        }
        // The marquee is off while the selection is rewritten and comes back on after the new one
        // is activated.
        Selection::set_marquee_state(mCanvas, false);
        (void)Selection::clear_selection(mCanvas);
        Registered<Picture::IMasks>::get().external_set_pencil(kDrawInsideSelection);
    }
    if (tables.has_tables()) {
        (void)selcm_rect(tables, mCanvas, mTarget, mTargetArea, mSelectMode);
    } else {
        stop_alert(kOutOfMemoryAlert); // nothing to apply with
    }
    if (mNewChannelMode && !mCanvas->undo_suspended) {
        // Without an undo entry the channel could not be taken back, so it is removed at once,
        // list entry before channel, and the pointers are cleared so that nothing deletes them
        // twice.
        if (!init_other_undo(mCanvas, Picture::undo_op::channel_added, kNewChannelUndoCode, false)) {
            stop_alert(kNoUndoAlert);
            delete_mask(mCanvas, mNewEntry);
            delete_user_mask(mCanvas, mNewChannel);
            mNewEntry = nullptr;
            mNewChannel = nullptr;
            exit();
            return;
        }
        if (Picture::undo_stack_entry* e = newest_undo_entry(mCanvas)) {
            e->canvas_ = mCanvas;
            e->channel_predecessor = mNewChannel; // undoing takes this channel out
        }
    }
    // selcm_rect leaves this set after a cancel. Returning here keeps a cancelled run from marking
    // the document changed or recording a script line.
    if (aborted) {
        aborted = false;
        exit();
        return;
    }
    // A selection needs its outline rebuilt over the area; a channel needs the picture redrawn and
    // the channel panel reloaded.
    if (mSelectMode) {
        mCanvas->has_path_selection = false;
        mCanvas->has_mask_selection = false;
        Selection::dirty_selection(mCanvas, &area);
        Selection::activate(mCanvas);
        Selection::set_marquee_state(mCanvas, true);
    } else {
        Picture::inval_picture_rect(mCanvas, &area);
        ChannelListViews::get().reload_panel(mCanvas);
    }
    mCanvas->changes = true;
    rec_colour_mask(mSelectMode, tables.params);
    exit();
}

// The preview is switched off first, so no change arriving while the mask is applied redraws it.
// Disposing again covers the return in do_change that happens before any clean-up.
void ColourSelectDialog::on_ok() {
    mHavePreview = false;
    do_change();
    tables.dispose_scc_tables();
}

// Also runs when set_up failed, so the canvas, entry and channel may each still be null.
void ColourSelectDialog::on_cancel() {
    mHavePreview = false;
    if (mNewChannelMode && mCanvas != nullptr) {
        if (mNewEntry != nullptr) delete_mask(mCanvas, mNewEntry);
        if (mNewChannel != nullptr) delete_user_mask(mCanvas, mNewChannel);
        mNewEntry = nullptr;
        mNewChannel = nullptr;
        // The deleted entry was the current one, so the first entry of the list takes its place.
        select_mask(mCanvas, get_nth_mask(mCanvas, 0), false);
        ChannelListViews::get().mask_list_changed();
        ChannelListViews::get().reload_panel(mCanvas);
    }
    tables.dispose_scc_tables();
    if (mCanvas != nullptr) mCanvas->Invalidate();
}

// ---------------------------------------------------------------- entries

void show_colour_select_scripted(bool select, const ColourSelectArguments& params) {
    // Calls init_data directly: set_up would overwrite the given parameters with the sources'
    // defaults. The dialog lives on the stack and is gone when the step ends.
    ColourSelectDialog dialog(true, select);
    dialog.tables.set_params(params);
    (void)dialog.init_data();
}

namespace {

// The open window: it owns the dialog and, while open, takes the document's
// pointer events. A press on its document picks the colour under it; presses
// on other documents do nothing. OK or Cancel closes and deletes it.
class ColourSelectWindow final : public Zantiq::Orvella::Document::ISemiModalPointer {
public:
    explicit ColourSelectWindow(bool select) : mDialog(false, select) {}

    void open() {
        if (!mDialog.set_up()) {
            close(false);
            return;
        }
        // The previous pointer handler is kept so that close can put it back.
        mBefore = Zantiq::Orvella::Document::SemiModalPointer::set(this);
        // Result 1 is OK and every other result cancels. close deletes this object, so no member
        // may be used after it.
        if (!ColourSelectHost::get().show_dialog(kColourSelectLayout, [this](int result) { close(result == 1); }))
            close(false);
    }

    // Returns true for presses on other documents as well, though only the dialog's own document
    // is picked from.
    bool mouseDown(const Zantiq::Orvella::Document::DocEvent& event) override {
        Registered<Picture::IDocumentWindows>::get().set_cursor(kPickCursor);
        if (event.GetCanvas() == mDialog.document()) (void)mDialog.pick_at(event.picturePoint.h, event.picturePoint.v);
        return true;
    }
    bool mouseMove(const Zantiq::Orvella::Document::DocEvent&) override {
        Registered<Picture::IDocumentWindows>::get().set_cursor(kPickCursor);
        return true;
    }
    bool mouseUp(const Zantiq::Orvella::Document::DocEvent&) override { return true; }
    void currentColourChanged() { mDialog.on_colour_select_changed(); }

private:
    // The one way out for a window, which must have been made with new. The earlier handler
    // returns only if this window is still the registered one, so a later handler is not
    // displaced.
    void close(bool ok) {
        if (&Zantiq::Orvella::Document::SemiModalPointer::get() == this)
            Zantiq::Orvella::Document::SemiModalPointer::set(mBefore);
        if (ok)
            mDialog.on_ok();
        else
            mDialog.on_cancel();
        // Must stay the last statement, as the members are gone after it.
        delete this;
    }

    ColourSelectDialog mDialog;
    Zantiq::Orvella::Document::ISemiModalPointer* mBefore = nullptr;
};

} // namespace

// A scripted call without values runs at once with the default parameters, whose colour is 0,
// black.
void show_colour_select(bool scripted, bool select) {
    if (scripted) {
        show_colour_select_scripted(select, ColourSelectArguments{});
        return;
    }
    // One window that picks from the documents at a time.
    if (Zantiq::Orvella::Document::SemiModalPointer::isRegistered()) return;
    (new ColourSelectWindow(select))->open();
}

void colour_select_current_colour_changed() {
    if (!Zantiq::Orvella::Document::SemiModalPointer::isRegistered()) return;
    // The registered handler may be of another kind, so the cast lets the change through only to a
    // colour-range window.
    if (auto* window = dynamic_cast<ColourSelectWindow*>(&Zantiq::Orvella::Document::SemiModalPointer::get()))
        window->currentColourChanged();
}

} // namespace Zantiq::Orvella::Masks
