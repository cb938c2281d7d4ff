// The fill of the main canvas's current target: which picture, which
// rectangle, which fill routine and source, and what is redrawn, marked and
// restored around it.
#include "canvasedit/fill.h"

#include "canvasedit/edit_shared.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "canvasedit/fill_scripts.h"
#include "commands/command_table.h"
#include "commands/menu_update_rules.h"
#include "layerops/layer_picking.h"
#include "layers/layer_convert.h"
#include "layers/layers_model.h"
#include "layers/vector_layers.h"
#include "picture/canvas.h"
#include "picture/clone_source_neighbour.h"
#include "picture/picture_fill.h"
#include "picture/selections_neighbour.h"
#include "picture/undo.h"
#include "picture/undo_names.h"
#include "picture/undo_neighbour.h"
#include "platform/classic/quickdraw.h"
#include "platform/core/main_thread.h"
#include "resources/alerts.h"
#include "resources/common_routines.h"
#include "selection/paint_bucket.h"
#include "selection/rect_fills.h"
#include "selection/region_paint.h"
#include "selection/selection_marquee.h"
#include "selection/selection_state.h"

namespace Zantiq::Orvella::CanvasEdit {

namespace {

using LayerOps::Picking;

// The preserve-transparency setting as it was, written back on every way out.
class KeepPreserveTransparency {
public:
    // Reads the setting when the fill begins, so the object must exist before anything in the fill
    // changes the setting.
    KeepPreserveTransparency() : mWas(Picking().preserve_transparency()) {}
    ~KeepPreserveTransparency() { Picking().set_preserve_transparency(mWas, false); }
    // No copies, as each copy would write the old value back once more when it ends.
    KeepPreserveTransparency(const KeepPreserveTransparency&) = delete;
    KeepPreserveTransparency& operator=(const KeepPreserveTransparency&) = delete;

private:
    bool mWas;
};

// The fill source of one fill, the previous one put back afterwards.
class FillSourceForOneFill {
public:
    // The old source is read before the new one is set. With kKeepFillSource neither the
    // constructor nor the destructor touches the setting.
    explicit FillSourceForOneFill(int16_t kind) : mKind(kind), mWas(Selection::get_fill_with_value()) {
        if (mKind != kKeepFillSource) Selection::external_set_fill_with(mKind);
    }
    ~FillSourceForOneFill() {
        if (mKind != kKeepFillSource) Selection::external_set_fill_with(mWas);
    }
    FillSourceForOneFill(const FillSourceForOneFill&) = delete;
    FillSourceForOneFill& operator=(const FillSourceForOneFill&) = delete;

private:
    int16_t mKind, mWas;
};

// Asks whether to commit a layer that is not plain pixels and commits it in
// its own undo step; the image layer that took its place, or null when the
// user declined or it cannot be committed (reference layers are the layer
// operations' and are not committed here).
Picture::layer* CommitToImageLayer(Picture::canvas* c, Picture::cruiser* item) {
    // The reference test comes first, so the user is not asked about a layer that would be refused
    // anyway.
    if (is_reference_layer(item) || !Layers::commit_all_dialog(item)) return nullptr;
    Layers::LayersModel* model = Layers::installed_model();
    if (model == nullptr) return nullptr;
    Layers::convert_run run;
    Layers::convert_to_floater_proc(*model, item, run);
    // Closes the undo step the conversion opened, so that undoing the fill does not also undo the
    // commit.
    if (run.undo_going) Picture::done_with_undo();
    // The selection is read again because the conversion puts another layer in the place of item;
    // the pointer passed in is not used after this.
    Picture::cruiser* now = c->selected_cruiser;
    if (now == nullptr || now->kind != Picture::kCruiserImage || is_reference_layer(now)) return nullptr;
    return dynamic_cast<Picture::layer*>(now);
}

// The rows of the current fill source for a fill into `target`; null when
// the program has none for that source.
std::unique_ptr<Selection::FillSource> MakeSource(Picture::canvas* c, Picture::picture* target, uint32_t fill_pix) {
    // Reads the setting as it stands now, so a source meant for one fill must still be in force
    // here. The colour argument matters only to the colour source; a code below 0 or above
    // kLastFillSource gives null.
    const int16_t code = Selection::get_fill_with_value();
    if (code == Selection::kFillWithColour) return std::make_unique<Selection::ColourSource>(fill_pix);
    if (code < 0 || code > kLastFillSource) return nullptr;
    return Selection::PaintBucketHost::get().make_fill_source(code, c, target);
}

// How the selection limits a fill.
enum class Through { rectangle, selection_mask, channel, channel_in_selection };

// Steps 5 to 7 of a fill: the seed point, the source, the routine; the undo
// step ended unless previewing.
bool RunFill(Picture::canvas* c, Picture::picture* target, const Rect& r, Through through, bool preview, bool undo,
             double opacity) {
    FillState& s = fill_state();
    // Records the canvas and the target in the shared state before the source is made.
    s.pb_buffer = c;
    s.pb_picture = target;
    std::unique_ptr<Selection::FillSource> source = MakeSource(c, target, s.fill_pix);
    if (!source) return false;
    // A preview needs the buffer in the fill state to be there already; this function does not
    // make one.
    if (preview && s.preview == nullptr) return false;
    Selection::RectFill rf;
    rf.c = c;
    rf.target = target;
    // A borrowed pointer: source keeps the rows alive until this function returns, after the fill
    // routine is done.
    rf.source = source.get();
    rf.opacity = opacity;
    rf.preview = preview ? s.preview : nullptr;
    rf.undo_kind = undo ? kFillUndoCode : 0;
    // Taken at this moment, so a caller that wants another value must set it before calling, as
    // Fill does after a commit.
    rf.preserve_transparency = Picking().preserve_transparency();
    bool ok = false;
    switch (through) {
    // The last argument says whether the selection also limits a fill of the channel.
    case Through::channel: ok = Selection::fillmask(rf, r, false); break;
    case Through::channel_in_selection: ok = Selection::fillmask(rf, r, true); break;
    case Through::rectangle: ok = Selection::fillselection(rf, r); break;
    case Through::selection_mask: ok = Selection::fillfrisket(rf, r, false); break;
    }
    if (ok && !preview && undo) {
        // The step is ended first, so that the newest entry is this fill's own when it is named.
        Picture::done_with_undo();
        name_undo_after_item(newest_undo_entry(c), "MenuEffects|Fill");
    }
    return ok;
}

// Works in a fixed order: check the canvas and the source, find the target (committing a layer if
// need be), find the rectangle, set the source, colour and seed, run the fill, then redraw and
// mark the document. A null colour means the host's current fill colour.
bool Fill(int16_t kind, bool preview, bool undo, const uint32_t* colour) {
    ORVELLA_ASSERT_MAIN_THREAD();
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr || c->width <= 0 || c->height <= 0) return false;
    // A missing clone source is said before anything changes (a layer to be
    // committed first, for instance).
    const int16_t source_kind = kind != kKeepFillSource ? kind : Selection::get_fill_with_value();
    // A preview with no clone source fails without an alert.
    if (!fill_source_ready(source_kind, !preview)) return false;
    // Must come before the commit below, which turns the setting on for this fill only.
    KeepPreserveTransparency keep;
    FillState& s = fill_state();
    s.pb_buffer = c;
    Selection::selection_effect_target how = Selection::selection_effect(c, false);

    Picture::picture* target = c;
    Picture::layer* on_layer = nullptr;
    if (how.on_layer) {
        Picture::cruiser* current = c->selected_cruiser;
        // A group has no single picture to fill, so it is refused before any question is asked.
        if (current == nullptr || current->kind == Picture::kCruiserGroup) return false;
        if (current->kind != Picture::kCruiserImage || is_reference_layer(current)) {
            if (CommitToImageLayer(c, current) == nullptr) return false;
            // The committed layer keeps its transparent areas.
            Picking().set_preserve_transparency(true, false);
            // The commit replaced the layer, so the target is worked out again; without a layer
            // target now, the fill stops.
            how = Selection::selection_effect(c, true);
            if (!how.on_layer) return false;
        }
        on_layer = dynamic_cast<Picture::layer*>(c->selected_cruiser);
        // Tested for committed and ordinary layers alike, as the fill needs an image layer that
        // has pixels.
        if (on_layer == nullptr || on_layer->kind != Picture::kCruiserImage || on_layer->pixel_db.get() == nullptr)
            return false;
        target = on_layer;
    }
    Rect r = c->effect_rect;
    if (on_layer != nullptr && !how.on_channel && !Selection::is_selection(c)) {
        // Nothing selected: the part of the layer that lies on the canvas.
        r = Rect{0, 0, c->height, c->width};
        OffsetRect(&r, short(-on_layer->h), short(-on_layer->v));
        r.top = std::max<short>(r.top, 0);
        r.left = std::max<short>(r.left, 0);
        r.bottom = std::min<short>(r.bottom, on_layer->height);
        r.right = std::min<short>(r.right, on_layer->width);
    }
    // A layer lying wholly off the canvas ends here, with the fill source not yet touched.
    if (r.bottom <= r.top || r.right <= r.left) return false;

    // Set only after the early returns, and in force until Fill ends, because RunFill reads the
    // setting when it makes the source.
    FillSourceForOneFill source(kind);
    s.totrect = r;
    // Keeps the low 24 bits, so 0xFF112233 becomes 0x00112233.
    s.fill_pix = (colour != nullptr ? *colour : Selection::PaintBucketHost::get().fill_colour()) & 0x00FFFFFFu;
    // The middle of the rectangle, rounded toward zero: left 10 and right 21 give 15. The sum is
    // an int, so two large 16-bit sides do not overflow.
    s.gseedx = int16_t((r.left + r.right) / 2);
    s.gseedy = int16_t((r.top + r.bottom) / 2);
    // A channel target goes before the selection's shape. A rectangular selection needs no mask,
    // as r alone bounds it.
    const Through through = how.on_channel    ? (how.rectangular ? Through::channel : Through::channel_in_selection)
                            : how.rectangular ? Through::rectangle
                                              : Through::selection_mask;
    const bool ok = RunFill(c, target, r, through, preview, undo, s.fill_opacity());
    if (!ok) {
        // The abort flag is shared, so it is lowered here to keep it from stopping later work.
        if (aborted) aborted = false;
        stop_alert(kFillFailedAlert);
        return false;
    }
    // A preview leaves the document unmarked and asks for no redraw here.
    if (preview) return true;
    Rect shown = r;
    if (on_layer != nullptr) {
        // Back from layer to canvas coordinates for the redraw; in the example above, top 0, left
        // 100, bottom 150, right 400.
        OffsetRect(&shown, on_layer->h, on_layer->v);
        Registered<Picture::ISelections>::get().inval_floating_selection(c, on_layer, &shown);
    }
    Picture::inval_picture_rect(c, &shown);
    c->changes = true;
    Registered<Picture::IUndoServices>::get().menu_update();
    return true;
}

// An effect fill of the main canvas's `target` with the current source.
bool EffectFill(Picture::picture* target, const Rect& r, Through through, double opacity) {
    // Sets neither seed, colour nor total rectangle: it uses what prepare_effect_fill left in the
    // fill state. It makes no undo step, asks for no redraw and shows no alert, so those stay with
    // the calling effect.
    ORVELLA_ASSERT_MAIN_THREAD();
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr || target == nullptr || !fill_source_ready(Selection::get_fill_with_value(), false)) return false;
    // NaN is tested by itself because clamp would let it through, its comparisons all being false.
    const double held = std::isnan(opacity) ? 1.0 : std::clamp(opacity, 0.0, 1.0);
    const bool ok = RunFill(c, target, r, through, false, false, held);
    if (!ok && aborted) aborted = false;
    return ok;
}

// The program's fill of a document that embeds itself as its clone source:
// the document's fill with the paper colour, with no undo of its own.
class ProgramCloneSourceServices : public Picture::ICloneSourceServices {
public:
    void fill_document(Picture::canvas* c, uint32_t colour) override {
        // do_fill_with_colour works on the main canvas whatever document is meant, so a request
        // for another one is dropped.
        if (c == nullptr || c != Picture::canvas::GetCanvasMainBuffer()) return;
        // The paper colour whatever the fill source is.
        (void)do_fill_with_colour(Selection::kFillWithColour, false, false, colour);
    }
};

// One function for each source, the source being part of its type, so that it can be attached as a
// plain command. The change lasts, unlike that of FillSourceForOneFill.
template <int16_t Source>
void FillSourceCommand(const CMDParams&) {
    Selection::external_set_fill_with(Source);
}

} // namespace

void FillState::set_fill_opacity(double opacity) {
    // NaN counts as fully opaque; 1.7 is held to 1 and -0.2 to 0.
    mOpacity = std::isnan(opacity) ? 1.0 : std::clamp(opacity, 0.0, 1.0);
}

FillState& fill_state() {
    ORVELLA_ASSERT_MAIN_THREAD();
    // One state for the whole program, made at the first call; each fill overwrites what the last
    // one left, hence the main-thread check.
    static FillState state;
    return state;
}

bool do_fill(int16_t kind, bool preview, bool undo) { return Fill(kind, preview, undo, nullptr); }

bool do_fill_with_colour(int16_t kind, bool preview, bool undo, uint32_t colour) {
    return Fill(kind, preview, undo, &colour);
}

// Fills one piece with the current source and leaves redrawing and marking the document to the
// caller. The canvas is the one in the fill state, or the main canvas when none is set there.
bool fill_rect(Picture::picture* target, const Rect& r, bool preview, bool undo) {
    FillState& s = fill_state();
    Picture::canvas* c = s.pb_buffer != nullptr ? s.pb_buffer : Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr || target == nullptr) return false;
    // The seed comes from the total rectangle, not from r, so pieces filled one after another
    // share one middle: with a total from 0 to 400, a piece from 0 to 100 still has its seed at
    // 200.
    const Rect seedFrom = s.totrect;
    s.gseedx = int16_t((seedFrom.left + seedFrom.right) / 2);
    s.gseedy = int16_t((seedFrom.top + seedFrom.bottom) / 2);
    bool rectangle = false;
    // The call writes rectangle before the right side of && reads it; the two must stay in this
    // order.
    const bool masked = Selection::is_selection(c, &rectangle) && !rectangle;
    const Through through = Selection::current_channel(c).kind != 0
                                ? (masked ? Through::channel_in_selection : Through::channel)
                                : (masked ? Through::selection_mask : Through::rectangle);
    const bool ok = RunFill(c, target, r, through, preview, undo, s.fill_opacity());
    if (!ok && aborted) aborted = false;
    return ok;
}

void fill_with_checkerboard(Picture::picture* p, PictureLayerType plane, uint32_t first, uint32_t second, int16_t square) {
    // A square below 1 is refused, as the loop divides by it.
    if (p == nullptr || p->height <= 0 || p->width <= 0 || square < 1) return;
    for (int x = 0; x < p->width; ++x)
        for (int y = 0; y < p->height; ++y) {
            // The squares are counted from one pixel before the edge: with square 8, x 0 to 6 give
            // 0 and x 7 to 14 give 1. Where both counts are even or both odd the pixel gets first,
            // so the top-left square has that colour when square is above 1.
            const bool same = ((x + 1) / square) % 2 == ((y + 1) / square) % 2;
            save_pixel_layer(p, plane, short(x), short(y), same ? first : second);
        }
}

bool fill_source_ready(int16_t kind, bool say) {
    // Sources other than the clone source pass at once.
    if (kind != Selection::kFillWithClone || Picture::clone_source != nullptr) return true;
    if (say) (void)stop_alert(kFillAlertList, kNoCloneSourceToFillIndex, TKvoStringUTF8(), 0);
    return false;
}

// Call this before the effect_fill functions. The source set here stays set; an effect that wants
// the old one back must restore it itself.
void prepare_effect_fill(int16_t fill_with, uint32_t colour, const Rect& r) {
    Selection::external_set_fill_with(fill_with);
    FillState& s = fill_state();
    s.fill_pix = colour & 0x00FFFFFFu;
    s.totrect = r;
    s.gseedx = int16_t((r.left + r.right) / 2);
    s.gseedy = int16_t((r.top + r.bottom) / 2);
}

bool effect_fill_frisket(Picture::picture* target, const Rect& r, double opacity) {
    return EffectFill(target, r, Through::selection_mask, opacity);
}

bool effect_fill_selection(Picture::picture* target, const Rect& r, double opacity) {
    return EffectFill(target, r, Through::rectangle, opacity);
}

// With obey_selection the selection limits the channel fill as well; without it only r and the
// channel do.
bool effect_fill_mask(Picture::picture* target, const Rect& r, double opacity, bool obey_selection) {
    return EffectFill(target, r, obey_selection ? Through::channel_in_selection : Through::channel, opacity);
}

void attach_fill() {
    // Static, since the registry is given its address and the object must outlive this call.
    static ProgramCloneSourceServices services;
    Registered<Picture::ICloneSourceServices>::set(&services);
    attach_command("MenuOther|Fill_Mode_Color", &FillSourceCommand<Selection::kFillWithColour>, &CMDNoDocumentUpdate);
    attach_command("MenuOther|Fill_Mode_Grad", &FillSourceCommand<Selection::kFillWithGradient>, &CMDNoDocumentUpdate);
    // The clone source has an update rule of its own; the other three sources share one.
    attach_command("MenuOther|Fill_Mode_CloneSource", &FillSourceCommand<Selection::kFillWithClone>,
                   &CMDContextFillCloneUpdate);
    attach_command("MenuOther|Fill_Mode_Weave", &FillSourceCommand<Selection::kFillWithWeave>, &CMDNoDocumentUpdate);
    attach_fill_script_handlers();
}

} // namespace Zantiq::Orvella::CanvasEdit
