// The layer-mask commands with their undo entries and script lines
// "new_layer_mask", "new_layer_mask_from_trans", "apply_layer_mask",
// "delete_layer_mask" and "copy_mask_to_floater" (bare tokens: the keyword
// alone on its line).
#include "masks/layer_mask_commands.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "commands/menu_refresh.h"
#include "masks/channel_attributes.h"
#include "masks/channel_command_seams.h"
#include "masks/channel_commands.h"
#include "masks/channel_list.h"
#include "masks/channel_view.h"
#include "masks/layer_mask.h"
#include "masks/row_buffer.h"
#include "picture/canvas.h"
#include "picture/picture.h"
#include "picture/picture_fill.h"
#include "picture/tile_store.h"
#include "picture/undo.h"
#include "resources/alerts.h"
#include "script/builtin_vocabulary.h"
#include "script/script_out.h"
#include "script/script_parsers.h"
#include "script/session.h"
#include "script/token_descriptor.h"
#include "script/vocabulary.h"
#include "script/vocabulary_rows.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;
namespace Masks = Zantiq::Orvella::Masks;

namespace {

constexpr short kLayerMaskUndoAlert = 249;
constexpr short kLayerMaskMemoryAlert = 11;
constexpr short kCopyToLayerToken = kCopyMaskToFloaterScriptLine.token;
constexpr short kNewLayerMaskToken = kNewLayerMaskScriptLine.token;
constexpr short kApplyLayerMaskToken = kApplyLayerMaskScriptLine.token;
constexpr short kFromTransparencyToken = kNewLayerMaskFromTransScriptLine.token;

Picture::canvas* MaskCommandCanvas() { return Picture::canvas::GetCanvasMainBuffer(); }

// The current layer of the main canvas, when it has one.
Picture::cruiser* MaskCommandLayer(Picture::canvas* c) { return c != nullptr ? c->selected_cruiser : nullptr; }

Rect CanvasRectOf(const Picture::canvas* c) { return Rect{0, 0, c->height, c->width}; }

// The layer's pixels are its own: an image layer that is not a reference
// layer, or a watercolour layer. Applying a mask writes there, and undo
// restores there.
bool PlainPixels(const Picture::cruiser* l) {
    const auto* p = dynamic_cast<const Picture::layer*>(l);
    if (p == nullptr) return false;
    return l->kind == Picture::kCruiserWaterColor || (l->kind == Picture::kCruiserImage && !p->is_reference);
}

mask_entry* LayerMaskChannelEntry(Picture::canvas* c) {
    for (Utility::queue* q = c->channels.next; q != &c->channels; q = q->next)
        if (mask_entry::FromLink(q)->type == mask_layer_mask) return mask_entry::FromLink(q);
    return nullptr;
}

// Opens an undo entry of `kind` for the layer; false after alert 249.
bool OpenLayerMaskChannelEntry(Picture::canvas* c, Picture::cruiser* l, Picture::undo_op kind, short token, layer_mask* kept) {
    Picture::undo_stack_entry* e = OpenChannelUndoEntry(c, kind, token, kLayerMaskUndoAlert);
    if (e == nullptr) return false;
    e->target = c;
    e->layer_ = l;
    e->detached_layer_mask = kept; // the entry owns it from now on
    return true;
}

// What every command ends with: the canvas shows the layer again through its
// mask, the view flags and the channel list follow, the document is changed;
// a new mask becomes the current channel, hidden, and that choice is recorded.
void LayerMaskCommandTail(Picture::canvas* c, Picture::cruiser* l, bool select) {
    c->Invalidate();
    Rect whole = CanvasRectOf(c);
    Picture::inval_picture_rect(c, &whole);
    l->cache_dirty = true;
    Masks::set_floater_mask_visibility(l);
    mask_list_reset();
    Masks::update_canvas_view_mask();
    c->changes = true;
    if (select) {
        if (mask_entry* e = LayerMaskChannelEntry(c)) {
            select_mask(c, e, false);
            (void)Masks::set_mask_visibility(c, e, false);
            rec_select_mask(c, e);
        }
    }
    ChannelListViews::get().layer_mask_editing_changed(c, l);
}

// Removes the layer's mask with an entry of its own and records it.
bool DeleteLayerMask(Picture::canvas* c, Picture::cruiser* l) {
    if (c == nullptr || l == nullptr || l->mask == nullptr) return false;
    if (!OpenLayerMaskChannelEntry(c, l, Picture::undo_op::layer_mask_deleted, kDeleteLayerMaskToken, nullptr)) return false;
    rec_token(kDeleteLayerMaskToken);
    layer_mask* gone = Masks::LayerMaskRemoval::get().remove(c, l);
    if (Picture::undo_stack_entry* e = newest_undo_entry(c)) e->detached_layer_mask = gone;
    LayerMaskCommandTail(c, l, false);
    Picture::done_with_undo();
    return gone != nullptr;
}

class LayerMaskDeletion : public IChannelLayerMasks {
public:
    bool delete_layer_mask(Picture::canvas* c, Picture::cruiser* l) override { return DeleteLayerMask(c, l); }
};

// The five lines are the keyword alone; playback goes on whatever the
// command did.
template <void (*Command)()> bool PlayBare(const Zantiq::Orvella::Script::NoValues&) {
    Command();
    return true;
}

template <void (*Command)()>
bool BareLayerMaskLine(short request, session_channel* channel, char** text, short token, const char* keyword) {
    return Zantiq::Orvella::Script::HandleToken(Zantiq::Orvella::Script::BareLine(token, keyword), PlayBare<Command>,
                                                request, channel, nullptr, text);
}

void NewFromTransparencyOfCurrent() { new_layer_mask_from_trans(nullptr); }

} // namespace

namespace Zantiq::Orvella::Masks {

// Headless: the mask leaves the channel list (the composite becomes current
// when the mask was) and then the layer.
layer_mask* ILayerMaskRemoval::remove(Picture::canvas* c, Picture::cruiser* l) {
    if (c == nullptr || l == nullptr || l->mask == nullptr) return nullptr;
    layer_mask* m = l->mask;
    m->visible = false;
    if (c->current_mask != nullptr && c->current_mask->mask == m) {
        mask_entry* composite = emptyqueue(&c->channels) ? nullptr : mask_entry::FromLink(c->channels.next);
        select_mask(c, composite, false);
    }
    l->mask = nullptr;
    return m;
}

void attach_layer_mask_commands(bool attach) {
    static LayerMaskDeletion deletion;
    attach_script_handler("proc_new_layer_mask", attach ? proc_new_layer_mask : nullptr);
    attach_script_handler("proc_delete_layer_mask", attach ? proc_delete_layer_mask : nullptr);
    attach_script_handler("proc_apply_layer_mask", attach ? proc_apply_layer_mask : nullptr);
    attach_script_handler("proc_new_layer_mask_from_trans", attach ? proc_new_layer_mask_from_trans : nullptr);
    attach_script_handler("proc_copy_mask_to_floater", attach ? proc_copy_mask_to_floater : nullptr);
    ChannelLayerMasks::set(attach ? &deletion : nullptr);
}

} // namespace Zantiq::Orvella::Masks

// ---------------------------------------------------------------- commands

void new_layer_mask() {
    Picture::canvas* c = MaskCommandCanvas();
    Picture::cruiser* l = MaskCommandLayer(c);
    if (l == nullptr || l->mask != nullptr) return;
    // The whole layer shows: every value 255 over the layer and the canvas.
    if (!Masks::LayerMaskCreation::get().create(c, l, l->bounds, CanvasRectOf(c), 255) || l->mask == nullptr) return;
    if (!OpenLayerMaskChannelEntry(c, l, Picture::undo_op::layer_mask_added, kNewLayerMaskToken, nullptr)) {
        dispose_layer_mask(l);
        LayerMaskCommandTail(c, l, false);
        return;
    }
    rec_token(kNewLayerMaskToken);
    LayerMaskCommandTail(c, l, true);
    Picture::done_with_undo();
    menu_update();
}

void new_layer_mask_from_trans(Picture::cruiser* given) {
    Picture::canvas* c = MaskCommandCanvas();
    Picture::cruiser* l = given != nullptr ? given : MaskCommandLayer(c);
    if (c == nullptr || l == nullptr || l->kind != Picture::kCruiserImage) return;
    auto* p = dynamic_cast<Picture::layer*>(l);
    if (p == nullptr) return;
    // The entry keeps the layer's pixels and its mask as they were, so undo
    // gives both back exactly (moving the opacity back out of the mask would
    // round: an opaque pixel would come back at transparency 1).
    if (!init_layer_mask_undo(c, p, kFromTransparencyToken)) return;
    if (Picture::undo_stack_entry* e = newest_undo_entry(c)) e->canvas_ = c;
    rec_token(kFromTransparencyToken);
    // A mask the layer had is the entry's now; the new one is made afresh.
    if (l->mask != nullptr) (void)Masks::LayerMaskRemoval::get().remove(c, l);
    if (!copy_transparency_to_layer_mask(p, p, CanvasRectOf(c), true)) stop_alert(kLayerMaskMemoryAlert);
    LayerMaskCommandTail(c, l, true);
    Picture::done_with_undo();
    menu_update();
}

void layer_mask_apply() {
    Picture::canvas* c = MaskCommandCanvas();
    Picture::cruiser* l = MaskCommandLayer(c);
    if (l == nullptr || l->mask == nullptr) return;
    // A layer whose pixels are not its own (text, shapes, references) keeps
    // its mask: its mask-cache picture would change with no way back.
    if (!PlainPixels(l)) return;
    if (!init_layer_mask_undo(c, dynamic_cast<Picture::layer*>(l), kApplyLayerMaskToken)) return;
    if (Picture::undo_stack_entry* e = newest_undo_entry(c)) e->canvas_ = c;
    rec_token(kApplyLayerMaskToken);
    (void)apply_layer_mask(l);
    // The entry already holds the mask; the removal hands back the same one.
    (void)Masks::LayerMaskRemoval::get().remove(c, l);
    LayerMaskCommandTail(c, l, false);
    Picture::done_with_undo();
    menu_update();
}

void layer_mask_delete() {
    Picture::canvas* c = MaskCommandCanvas();
    if (DeleteLayerMask(c, MaskCommandLayer(c))) menu_update();
}

void layer_mask_enable() {
    Picture::canvas* c = MaskCommandCanvas();
    Picture::cruiser* l = MaskCommandLayer(c);
    if (l == nullptr || l->mask == nullptr) return;
    l->mask->enabled = !l->mask->enabled;
    LayerMaskCommandTail(c, l, false);
    menu_update();
}

void do_copy_to_floater_mask() {
    Picture::canvas* c = MaskCommandCanvas();
    Picture::cruiser* l = MaskCommandLayer(c);
    mask_entry* from = c != nullptr ? c->current_mask : nullptr;
    if (l == nullptr || from == nullptr) return;
    if (from->type != mask_channel && from->type != mask_layer_channel && from->type != mask_layer_mask) return;
    if (l->kind != Picture::kCruiserImage && l->kind != Picture::kCruiserWaterColor) return;
    auto* p = dynamic_cast<Picture::picture*>(l);
    user_mask* channel = from->type == mask_layer_mask ? static_cast<user_mask*>(l->mask) : from->mask;
    if (p == nullptr || channel == nullptr || !p->pixel_db.valid()) return;
    // The layer's planes in canvas coordinates, cut to what a canvas channel
    // covers (a layer's channel and mask cover it all).
    int left = std::max<int>(p->bounds.left, p->h), right = std::min<int>(p->bounds.right, p->h + p->width);
    int top = std::max<int>(p->bounds.top, p->v), bottom = std::min<int>(p->bounds.bottom, p->v + p->height);
    if (from->type == mask_channel) {
        left = std::max(left, 0), right = std::min<int>(right, c->width);
        top = std::max(top, 0), bottom = std::min<int>(bottom, c->height);
    }
    if (right <= left || bottom <= top) return;
    const int w = right - left;
    std::vector<uint32_t> pixels;
    std::vector<uint8_t> values;
    if (!Masks::sized_row(pixels, w) || !Masks::sized_row(values, w)) {
        stop_alert(kLayerMaskMemoryAlert);
        return;
    }
    Rect local{int16_t(top - p->v), int16_t(left - p->h), int16_t(bottom - p->v), int16_t(right - p->h)};
    if (!save_floating_for_undo_inner(c, l, &local, false, kCopyToLayerToken)) return;
    RIP::IPictureDatabase* db = p->pixel_db.get();
    bool whole = true;
    for (int y = top; y < bottom && whole; ++y) {
        // A layer's channel is kept in the layer's own coordinates, a layer
        // mask at its place on the canvas, a canvas channel in the canvas's.
        bool read = false;
        if (from->type == mask_layer_mask)
            read = layer_mask_row(l->mask, y, left, w, values.data());
        else if (from->type == mask_layer_channel)
            read = get_mask_span_packed(channel, short(y - p->v), short(left - p->h), short(w), values.data());
        else
            read = get_mask_span_packed(channel, short(y), short(left), short(w), values.data());
        whole = read && tile_store::get_row(db, y - p->v, left - p->h, w, pixels.data());
        if (!whole) break;
        // The channel value becomes the transparency byte.
        for (int x = 0; x < w; ++x)
            pixels[size_t(x)] = (pixels[size_t(x)] & 0x00FFFFFFu) | uint32_t(values[size_t(x)]) << 24;
        whole = tile_store::put_row(db, y - p->v, left - p->h, w, pixels.data());
    }
    if (!whole) stop_alert(kLayerMaskMemoryAlert);
    Picture::done_with_undo();
    rec_token(kCopyToLayerToken);
    l->cache_dirty = true;
    c->Invalidate();
    Rect r = CanvasRectOf(c);
    Picture::inval_picture_rect(c, &r);
    c->changes = true;
    menu_update();
}

// ---------------------------------------------------------------- script lines

bool proc_new_layer_mask(short request, session_channel* channel, token_header*, char** text, bool) {
    return BareLayerMaskLine<&new_layer_mask>(request, channel, text, kNewLayerMaskToken, "new_layer_mask");
}

bool proc_delete_layer_mask(short request, session_channel* channel, token_header*, char** text, bool) {
    return BareLayerMaskLine<&layer_mask_delete>(request, channel, text, kDeleteLayerMaskToken, "delete_layer_mask");
}

bool proc_apply_layer_mask(short request, session_channel* channel, token_header*, char** text, bool) {
    return BareLayerMaskLine<&layer_mask_apply>(request, channel, text, kApplyLayerMaskToken, "apply_layer_mask");
}

bool proc_new_layer_mask_from_trans(short request, session_channel* channel, token_header*, char** text, bool) {
    return BareLayerMaskLine<&NewFromTransparencyOfCurrent>(request, channel, text, kFromTransparencyToken,
                                                    "new_layer_mask_from_trans");
}

bool proc_copy_mask_to_floater(short request, session_channel* channel, token_header*, char** text, bool) {
    return BareLayerMaskLine<&do_copy_to_floater_mask>(request, channel, text, kCopyToLayerToken, "copy_mask_to_floater");
}
