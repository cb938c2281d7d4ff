// The plug-in layer suite and the registry of plug-in layer kinds.
#include "plugins/host/plugin_layer_suite.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "layers/layer_create.h"
#include "layers/merge_pictures.h"
#include "layers/selection_stats.h"
#include "picture/canvas.h"
#include "picture/cruiser.h"
#include "picture/document_windows_neighbour.h"
#include "picture/layers_neighbour.h"
#include "picture/picture.h"
#include "picture/picture_create.h"
#include "picture/selections_neighbour.h"
#include "picture/tile_store.h"
#include "picture/undo.h"
#include "picture/undo_entry.h"
#include "picture/undo_records.h"
#include "platform/classic/memory.h"
#include "platform/classic/quickdraw.h"
#include "prefs/settings_store.h"
#include "plugins/host/lens_display.h"
#include "plugins/host/picture_suite.h"
#include "plugins/host/plugin_layers.h"
#include "plugins/host/plugin_registry.h"
#include "plugins/host/suite_table.h"
#include "resources/alerts.h"
#include "rip/tile.h"
#include "utility/queues.h"

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace Zantiq::Orvella::Plugins::Host {
namespace {

// Counts the layers made through new_floater in this run. finish_new_layer raises it and nothing
// here lowers it, so it says how many were made, not how many still exist.
int made_layers = 0;

constexpr short kInvalidLayerAlert = 589;
constexpr short kNewLayerUndo = 283;
constexpr short kPluginStateUndo = 264;
constexpr uint32_t kBlankPixel = 0xFF000000u;
constexpr uint32_t kDefaultsType = 0x50474446u; // 'PGDF'
// The two name limits leave out the terminating zero: bounded_text looks for it within 256 bytes,
// so 255 characters pass and 256 are refused.
constexpr size_t kMaxUndoName = 255;
constexpr size_t kMaxLayerName = 255;

// Searches a circular list and its nested groups depth first, comparing addresses. `wanted` itself
// is not read, so a pointer to a layer that has gone is simply not found. `found` is written only
// on a match; callers start it at null.
bool in_tree(Utility::queue& list, const void* wanted, Picture::cruiser*& found) {
    for (Utility::queue* q = list.next; q != &list; q = q->next) {
        Picture::cruiser* item = Picture::cruiser::FromLink(q);
        if (item == wanted) {
            found = item;
            return true;
        }
        // The item was compared before this descent, so a group can be found itself as well as the
        // layers inside it.
        if (auto* group = dynamic_cast<Picture::cruiser_group*>(item); group && in_tree(group->children, wanted, found))
            return true;
    }
    return false;
}

// The layer of an operation. A missing reference or argument gives 'PARM';
// a reference that is not a plug-in layer of the document gives 'PARM' and
// alert 589.
Picture::cruiser_plugin* layer_for(const void* reference, bool arguments_given, int32_t& result) {
    // The error is set first so that both early returns carry it; only a confirmed layer changes
    // it to success. Callers can therefore return `result` whenever the layer is null.
    result = kXqzBadParameter;
    if (reference == nullptr || !arguments_given) return nullptr;
    Picture::cruiser_plugin* layer = confirmed_plugin_layer(reference);
    if (layer == nullptr) {
        (void)stop_alert(kInvalidLayerAlert);
        return nullptr;
    }
    result = kXqzNoError;
    return layer;
}

// Equal edges pass, so an empty rectangle counts as ordered; only a reversed one is refused.
bool rect_ordered(const XqzRect& r) { return r.top <= r.bottom && r.left <= r.right; }


// Meant for sums worked out as int before they are narrowed to int16_t. A top of 32000 and a
// height of 1000 give 33000, which would turn negative if it were stored unchecked.
bool fits16(int value) { return value >= -32768 && value <= 32767; }

// A text of at most `most` bytes read no further than most + 1 bytes.
bool bounded_text(const char* text, size_t most, std::string& out) {
    if (text == nullptr) return false;
    // The search covers one byte more than `most` so that a text of exactly `most` characters
    // still shows its terminator. Without a zero in that range the text is refused and `out` keeps
    // its old value.
    const void* end = std::memchr(text, 0, most + 1);
    if (end == nullptr) return false;
    out.assign(text, static_cast<const char*>(end));
    return true;
}

// A length byte and its characters; false for a length over `most`.
bool counted_text(const uint8_t* text, size_t most, std::string& out) {
    // With `most` at 255, as the defaults calls pass it, the length byte cannot exceed the limit
    // and only a null text fails.
    if (text == nullptr || text[0] > most) return false;
    out.assign(reinterpret_cast<const char*>(text + 1), text[0]);
    return true;
}

// The kind a new layer belongs to: the kind of the call in progress, else
// the last one registered; null when there is no kind at all.
AI_plugin_instance* kind_for_new_layer() {
    // The kind of the call in progress is accepted only if it is filed among the layer kinds,
    // because the running plug-in may be of another sort.
    for (AI_plugin_instance* kind : registry().floater_kinds)
        if (kind == gPcp) return kind;
    AI_plugin_instance* last = nullptr;
    // No break here: later records overwrite earlier ones, which leaves the one registered last.
    for (const auto& record : registry().records)
        if (record->kind == kPluginLayerKind) last = record.get();
    return last;
}

// Without a canvas the number comes from made_layers, which finish_new_layer has already raised,
// so a first layer called "Glow" becomes "Glow 1". With a canvas, the name goes on as a pattern
// with %d for the number.
void name_new_layer(Picture::canvas* c, Picture::cruiser_plugin* layer, const std::string& name) {
    if (c == nullptr) {
        layer->name = TKvoStringUTF8(name + " " + std::to_string(made_layers));
        return;
    }
    Layers::set_cruiser_name_to_highest_number(c, TKvoStringUTF8(name + " %d"), layer->name);
}

// Gives an open undo entry the plug-in's name for its step.
void name_undo_entry(Picture::canvas* c, const std::string& name) {
    Picture::undo_stack_entry* entry = newest_undo_entry(c);
    if (entry == nullptr) return;
    // The block is zeroed and one character longer than the name, so the terminator is already in
    // place: "Blur" takes five wide characters. If the allocation fails, the entry keeps the name
    // it had.
    Handle h = NewHandleClear(static_cast<Size>((name.size() + 1) * sizeof(wchar_t)));
    if (h == nullptr) return;
    auto* text = reinterpret_cast<wchar_t*>(*h);
    // Each byte becomes one wide character. The cast stops bytes above 127 from being
    // sign-extended where char is signed: 0xE9 becomes 0x00E9, not a negative value.
    for (size_t i = 0; i < name.size(); ++i) text[i] = static_cast<unsigned char>(name[i]);
    // The old name is released only now that its replacement exists, and the entry then owns the
    // new handle.
    if (entry->name_handle) DisposeHandle(reinterpret_cast<Handle>(entry->name_handle));
    entry->name_handle = reinterpret_cast<wchar_t**>(h);
}

// Opens an undo step for a change of plug-in settings and puts one state record in it. The step
// must be opened first, since name_undo_entry works on the canvas's newest entry. The record call
// takes a pointer it may write through, so it gets a copy and the caller's request stays as it
// was.
int32_t open_state_step(Picture::canvas* c, const std::string& name, const Picture::plugin_state_request& request) {
    if (!init_operations_undo(kPluginStateUndo, c)) return kXqzOutOfMemory;
    name_undo_entry(c, name);
    Picture::plugin_state_request copy = request;
    return add_undo_plugin_floater(&copy) ? kXqzNoError : kXqzOutOfMemory;
}

// A picture the plug-in may save for undo: the canvas, a picture of its
// layer tree, or the base picture of one of its plug-in layers.
Picture::picture* undo_picture_of(const void* handle) {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr || handle == nullptr) return nullptr;
    if (handle == c) return c;
    Picture::cruiser* found = nullptr;
    // A handle found in the tree is settled here: if the item is not a picture the cast gives
    // null, and the base pictures are not searched.
    if (in_tree(c->children, handle, found)) return dynamic_cast<Picture::picture*>(found);
    std::vector<Picture::cruiser_plugin*> layers;
    // Base pictures hang off their plug-in layers and not off the tree's lists, so every plug-in
    // layer has to be visited. Lists still to be walked wait here, and nested groups add theirs as
    // they are met.
    std::vector<Utility::queue*> lists{&c->children};
    while (!lists.empty()) {
        // The list is taken off before it is walked, because pushing a group's list during the
        // walk may move the vector's storage.
        Utility::queue* list = lists.back();
        lists.pop_back();
        for (Utility::queue* q = list->next; q != list; q = q->next) {
            Picture::cruiser* item = Picture::cruiser::FromLink(q);
            if (auto* group = dynamic_cast<Picture::cruiser_group*>(item)) lists.push_back(&group->children);
            if (auto* p = dynamic_cast<Picture::cruiser_plugin*>(item)) {
                Picture::picture* base = floater_base_picture(p);
                if (base != nullptr && base == handle) return base;
            }
        }
    }
    return nullptr;
}

// The parts of making a layer that both ways share: the kind, the
// settings, the host's care, the count, the new current layer.
void finish_new_layer(Picture::canvas* c, Picture::cruiser_plugin* made, AI_plugin_instance* kind, uint32_t flags, XqzHandle pack_data) {
    // The layer keeps the plug-in's pack handle itself, not a copy, so from here on the handle
    // belongs to the layer. Kind, flags and settings are filled in before the layer is handed to
    // adopt_plugin_layer.
    made->kind = Picture::kCruiserPlugin;
    made->plugin_flags = flags;
    made->plugin_instance = kind;
    made->plugin_data = reinterpret_cast<Handle>(pack_data);
    adopt_plugin_layer(made, c);
    ++made_layers;
}

// The last part of making a layer, for both ways. The caller must have opened the undo step and
// added its records already, because done_with_undo ends that step. After that the layer tool is
// chosen, the old selection is dropped, and the new layer becomes the current one and is redrawn
// over its bounds.
void select_new_layer(Picture::canvas* c, Picture::cruiser_plugin* made) {
    Picture::ILayersModel& layers = Registered<Picture::ILayersModel>::get();
    layers.RunCreateRawLayer(c, made);
    Picture::done_with_undo();
    layers.layers_changed(c);
    c->changes = true;
    LayerSuiteHost::get().choose_layer_tool();
    Picture::ISelections& selections = Registered<Picture::ISelections>::get();
    selections.do_selection_none(c);
    layers.set_floating_picture(c, made, true, false);
    selections.inval_floating_selection(c, made, &made->bounds);
    layers.update_menus();
}

// A layer made on the current image layer (or the floated selection): that
// layer becomes its base picture, and it takes the base's place, name and
// look. One undo step gives the base back.
int32_t new_floater_from_current(Picture::canvas* c, AI_plugin_instance* kind, void** out, uint32_t flags,
                                 XqzHandle pack_data) {
    ILayerSuiteHost& host = LayerSuiteHost::get();
    // float_selection is tried only when there is no current layer; if it gives nothing either,
    // there is nothing to build on.
    if (c->selected_cruiser == nullptr && host.float_selection(c) == nullptr) return kXqzCannot;
    Layers::selection_stats stats;
    (void)Layers::floating_selection_stats(stats);
    // Exactly one thing may be selected, and not a group. Two pictures fail on the sum; a single
    // group has a sum of 1 and needs the second test.
    if (stats.groups + stats.shapes + stats.pictures > 1 || stats.groups == 1) return kXqzCannot;
    // Read only now, because floating the selection above may have changed which layer is current.
    Picture::cruiser* current = c->selected_cruiser;
    if (current == nullptr) return kXqzCannot;
    auto* as_layer = dynamic_cast<Picture::layer*>(current);
    const bool image = current->kind == Picture::kCruiserImage && as_layer != nullptr && !as_layer->is_reference;
    // Any other layer becomes an image layer first, when the user agrees.
    if (!image) {
        if (!host.commit_to_image_layer(current, kind->name)) return kXqzUserCancelled;
        // The commit may have put another layer in place of the old one, so the current layer is
        // read and tested again and the earlier pointers are not used.
        current = c->selected_cruiser;
        as_layer = dynamic_cast<Picture::layer*>(current);
        if (current == nullptr || current->kind != Picture::kCruiserImage || as_layer == nullptr || as_layer->is_reference)
            return kXqzCannot;
    }
    Picture::layer* base = as_layer;
    if (!Layers::convert_layer_to_floater(base)) return kXqzCannot;
    auto* made = new (std::nothrow) Picture::cruiser_plugin;
    if (made == nullptr) return kXqzOutOfMemory;
    // The new layer gets its own pixels at the base's size, filled with the blank value. The
    // base's pixels stay with the base, and the plug-in draws its result here through render.
    if (make_picture_scrap(made, base->height, base->width, kBlankPixel, true) == nullptr) {
        delete made;
        return kXqzOutOfMemory;
    }
    made->opacity = 0xFFFF;
    made->depth = 1;
    made->composite_method = base->composite_method;
    made->depth_method = base->depth_method;
    made->selected = base->selected;
    made->h = base->h;
    made->v = base->v;
    made->bounds = base->bounds;
    made->flags = base->flags;
    made->note = base->note;
    made->name = base->name;
    // The base is recorded on the layer before finish_new_layer takes the layer over, so the layer
    // already has its base picture when it is adopted.
    made->plugin_object = base;
    set_floater_base_picture(made, base);
    finish_new_layer(c, made, kind, flags, pack_data);
    *out = made;
    (void)init_operations_undo(kNewLayerUndo, c);
    // The new layer is linked in beside the base while the base is still in the list. Once the
    // base has been taken out, its place in the stack would be lost.
    insqueue(&base->link, &made->link);
    Picture::ILayersModel& layers = Registered<Picture::ILayersModel>::get();
    // The base leaves the list (the undo step holds it as the layer's base).
    add_undo_delete(base, base);
    layers.removeFromLayerView(base);
    layers.DisposeWrapperForCruiser(base);
    // Naming the base in the insert record ties the two together, so undoing the step can put the
    // base back where the new layer was.
    add_undo_insert(made, base, c);
    select_new_layer(c, made);
    return kXqzNoError;
}

// ---- the suite's operations, in slot order

int32_t new_floater(void*, void** out, const char* name, uint32_t flags, int16_t height, int16_t width,
                    XqzHandle pack_data) {
    // Checks its arguments, then either hands over to new_floater_from_current or makes a layer of
    // the given size, with a blank base if asked. `out` is cleared first, so it stays null on
    // failures before a layer is ready.
    if (out == nullptr) return kXqzBadParameter;
    *out = nullptr;
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr) return kXqzNoDocument;
    std::string layer_name;
    // Both sizes must be zero or neither: 0 by 0 asks for the canvas size, while 100 by 0 is
    // refused.
    if (!bounded_text(name, kMaxLayerName, layer_name) || height < 0 || width < 0 || (height == 0) != (width == 0))
        return kXqzBadParameter;
    // Without a registered kind the layer would belong to no plug-in.
    AI_plugin_instance* kind = kind_for_new_layer();
    if (kind == nullptr) return kXqzCannot;
    // This way takes its size and name from the current layer, so the checked name, height and
    // width go unused.
    if (flags & kXqzFloaterOnSelection) return new_floater_from_current(c, kind, out, flags, pack_data);
    // Testing the height is enough, because the check above lets it be zero only together with the
    // width.
    if (height == 0) {
        height = c->height;
        width = c->width;
    }
    auto* made = new (std::nothrow) Picture::cruiser_plugin;
    if (made == nullptr) return kXqzOutOfMemory;
    Picture::layer* base = nullptr;
    if (flags & kXqzFloaterBlankBase) {
        base = new (std::nothrow) Picture::layer;
        // Deleting a null base is harmless, so one exit serves both a failed object and failed
        // pixels.
        if (base == nullptr || make_picture_scrap(base, height, width, kBlankPixel, true) == nullptr) {
            delete base;
            delete made;
            (void)stop_alert(kOutOfMemoryAlert);
            return kXqzOutOfMemory;
        }
    }
    if (make_picture_scrap(made, height, width, kBlankPixel, true) == nullptr) {
        delete base;
        delete made;
        return kXqzOutOfMemory;
    }
    // A layer of the canvas's own size stays at 0,0; only other sizes are centred.
    int top = 0, left = 0;
    if (height != c->height || width != c->width) {
        // Centred on the view's centre (16.16, rounded).
        const int32_t centre_h = c->picture_centre[0], centre_v = c->picture_centre[1];
        // A centre of 0,0 is taken as not set, and the middle of the canvas is used instead.
        const bool has_centre = centre_h != 0 || centre_v != 0;
        // Adding half a unit rounds the 16.16 value: 0x00648000 is 100.5 and gives 101. A layer 50
        // wide then starts at 101 - 25 = 76. The sum is done in 64 bits so that a large centre
        // cannot overflow.
        const int x = has_centre ? static_cast<int>((int64_t(centre_h) + 0x8000) >> 16) : c->width / 2;
        const int y = has_centre ? static_cast<int>((int64_t(centre_v) + 0x8000) >> 16) : c->height / 2;
        left = x - width / 2;
        top = y - height / 2;
    }
    // All four edges are checked as int before `place` narrows them, since the bounds hold 16-bit
    // values.
    if (!fits16(top) || !fits16(left) || !fits16(top + height) || !fits16(left + width)) {
        delete base;
        delete made;
        return kXqzBadParameter;
    }
    // Placed, and given the attributes of a new layer (opaque, normal).
    auto place = [&](Picture::layer* item) {
        item->opacity = 0xFFFF;
        item->depth = 1;
        item->h = static_cast<int16_t>(left);
        item->v = static_cast<int16_t>(top);
        item->bounds = Rect{int16_t(top), int16_t(left), int16_t(top + height), int16_t(left + width)};
    };
    place(made);
    made->selected = false;
    made->flags = 0;
    if (base != nullptr) {
        // The base gets the same position as the layer, so a point in one lies over the same point
        // in the other.
        place(base);
        made->plugin_object = base;
        set_floater_base_picture(made, base);
    }
    finish_new_layer(c, made, kind, flags, pack_data);
    *out = made;
    (void)init_operations_undo(kNewLayerUndo, c);
    // The name is chosen before the layer joins the canvas's list, so the layer does not take part
    // in the search for the highest number.
    name_new_layer(c, made, layer_name);
    append_cruiser(&c->children, made);
    // There is no replaced layer here, so the record names none and undo just takes the new layer
    // away.
    add_undo_insert(made, nullptr, c);
    select_new_layer(c, made);
    return kXqzNoError;
}

// Registers a layer kind for the plug-in. The counted identifier and the name are copied into
// strings first, so the registry call does not work on the plug-in's own buffers. A registry that
// returns no record is reported as a bad parameter.
int32_t add_menu_item(void* plugin_ref, const XqzAddFloaterData* data, uint32_t flags) {
    if (data == nullptr) return kXqzBadParameter;
    std::string identifier;
    if (!counted_text(data->identifier, kMaxIdentifierLength, identifier)) return kXqzBadParameter;
    // The name is read no further than its 128 characters.
    std::u32string name;
    for (size_t i = 0; i < 128 && data->name[i] != 0; ++i) name += static_cast<char32_t>(data->name[i]);
    AI_plugin_instance* record =
        add_AIplugin(kPluginLayerKind, name, identifier, kPluginLayerKind, data->file_type, plugin_ref, flags);
    return record ? kXqzNoError : kXqzBadParameter;
}

// Gives the layer new settings and takes over the handle. With a null `undo_name` the old settings
// are freed and nothing can be undone; any other name, even an empty one, opens an undo step that
// keeps the old settings and the pixels.
int32_t pack(void* reference, XqzHandle pack_data, const char* undo_name) {
    int32_t result;
    Picture::cruiser_plugin* layer = layer_for(reference, true, result);
    if (layer == nullptr) return result;
    std::string name;
    if (undo_name != nullptr && !bounded_text(undo_name, kMaxUndoName, name)) return kXqzBadParameter;
    auto incoming = reinterpret_cast<Handle>(pack_data);
    // The same settings again: the layer keeps them (an undo record holding
    // the layer's own handle would free it twice).
    if (incoming == layer->plugin_data) return kXqzNoError;
    // A layer without a known parent falls back to the active canvas, so the document is still
    // marked as changed.
    Picture::canvas* c = parent_canvas_of(layer);
    if (c == nullptr) c = Picture::canvas::GetCanvasMainBuffer();
    if (c) c->changes = true;
    if (undo_name == nullptr) {
        if (layer->plugin_data) DisposeHandle(layer->plugin_data);
        layer->plugin_data = incoming;
        return kXqzNoError;
    }
    Picture::plugin_state_request state;
    state.layer = layer;
    // The old handle goes to the undo record instead of being disposed, so undo can exchange it
    // with the new one.
    state.swap_data = layer->plugin_data;
    // The layer's size travels in the record's user value as the raw bytes of a rectangle at the
    // origin: bounds from 10 to 110 down and 20 to 220 across give {0, 0, 100, 200}.
    const XqzRect size{0, 0, int16_t(layer->bounds.bottom - layer->bounds.top),
                       int16_t(layer->bounds.right - layer->bounds.left)};
    int64_t value = 0;
    std::memcpy(&value, &size, sizeof size);
    state.user_value = static_cast<intptr_t>(value);
    // If the step cannot be opened, the layer still holds its old settings and the new handle has
    // not been taken.
    if (int32_t opened = open_state_step(c, name, state); opened != kXqzNoError) return opened;
    // The record now owns the old settings.
    layer->plugin_data = incoming;
    auto save_whole = [](Picture::picture* p, bool sizes) {
        Picture::plugin_picture_request request;
        // The whole picture is asked for, with the copy made at once, because the plug-in is free
        // to draw over these pixels as soon as this call returns.
        request.layer = p;
        request.area = Rect{0, 0, p->height, p->width};
        request.copy_now = true;
        request.save_pixels = true;
        request.resized = sizes;
        return add_undo_plugin_floater_picture(&request) != 0;
    };
    Picture::picture* base = floater_base_picture(layer);
    bool saved = true;
    // The base is saved only for layers made with one, on the selection or with a blank base.
    // Sizes are recorded for the layer alone, and a failed base skips the layer's copy.
    if (base != nullptr && (layer->plugin_flags & (kXqzFloaterOnSelection | kXqzFloaterBlankBase)))
        saved = save_whole(base, false);
    saved = saved && save_whole(layer, true);
    return saved ? kXqzNoError : kXqzOutOfMemory;
}

// Hands out the layer's own handle, not a copy. It remains the layer's property, and `out` is
// untouched when the reference is refused.
int32_t get_pack_data(void* reference, XqzHandle* out) {
    int32_t result;
    Picture::cruiser_plugin* layer = layer_for(reference, out != nullptr, result);
    if (layer) *out = reinterpret_cast<XqzHandle>(layer->plugin_data);
    return result;
}

int32_t set_interest_rect(void* reference, const XqzRect* rect) {
    int32_t result;
    Picture::cruiser_plugin* layer = layer_for(reference, rect != nullptr, result);
    if (layer == nullptr) return result;
    if (!rect_ordered(*rect)) return kXqzBadParameter;
    // The interest rectangle is kept for layers in the host's care, so a layer that is not yet
    // there is adopted first.
    if (!is_adopted(layer)) adopt_plugin_layer(layer, nullptr);
    set_lens_interest(layer, rect_of(*rect));
    return kXqzNoError;
}

int32_t get_interest_rect(void* reference, XqzRect* out) {
    int32_t result;
    Picture::cruiser_plugin* layer = layer_for(reference, out != nullptr, result);
    if (layer) *out = xqz_of(lens_interest(layer));
    return result;
}

// Copies a full picture from the plug-in into the layer's tiles, without redrawing; showing it is
// left to redraw. A picture marked not valid is accepted as nothing to do, even before the
// reference is checked.
int32_t render(void* reference, const XqzFloaterPicture* pixels) {
    if (reference == nullptr || pixels == nullptr || pixels->pixels == nullptr) return kXqzBadParameter;
    if (pixels->valid == 0) return kXqzNoError;
    int32_t result;
    Picture::cruiser_plugin* layer = layer_for(reference, true, result);
    if (layer == nullptr) return result;
    const int rows = pixels->rows, columns = pixels->columns;
    // The block must match the layer's bounds exactly, as its rows are read by its own column
    // count. It must also fit the stored picture, because the rows are written from 0,0.
    if (rows != layer->bounds.bottom - layer->bounds.top || columns != layer->bounds.right - layer->bounds.left ||
        rows > layer->height || columns > layer->width || !layer->pixel_db.valid())
        return kXqzCannot;
    std::vector<uint32_t> row;
    try {
        // One element is the least, so that the row pointer is usable even for a picture without
        // columns.
        row.resize(static_cast<size_t>(std::max(columns, 1)));
    } catch (const std::bad_alloc&) {
        return kXqzOutOfMemory;
    }
    const auto* from = reinterpret_cast<const unsigned char*>(pixels->pixels);
    // Source rows follow each other without padding: with 200 columns a row is 800 bytes and row 3
    // starts at byte 2400. Each one is copied to an aligned buffer before it goes to the tiles.
    const size_t row_bytes = static_cast<size_t>(columns) * sizeof(uint32_t);
    for (int v = 0; v < rows; ++v) {
        std::memcpy(row.data(), from + row_bytes * static_cast<size_t>(v), row_bytes);
        if (!tile_store::put_row(layer->pixel_db.get(), v, 0, columns, row.data())) return kXqzOutOfMemory;
    }
    return kXqzNoError;
}

// A null rectangle means the whole layer, which is why layer_for is told the arguments are
// complete whatever `rect` holds.
int32_t redraw(void* reference, const XqzRect* rect) {
    int32_t result;
    Picture::cruiser_plugin* layer = layer_for(reference, true, result);
    if (layer == nullptr) return result;
    Rect area = layer->bounds;
    if (rect != nullptr) {
        if (!rect_ordered(*rect)) return kXqzBadParameter;
        // The rectangle is in the layer's coordinates and moves to the canvas's by the layer's
        // position. For a layer at v 20, h 50, {0, 0, 10, 10} becomes {20, 50, 30, 60}.
        const int top = rect->top + layer->v, left = rect->left + layer->h;
        const int bottom = rect->bottom + layer->v, right = rect->right + layer->h;
        if (!fits16(top) || !fits16(left) || !fits16(bottom) || !fits16(right)) return kXqzBadParameter;
        area = Rect{int16_t(top), int16_t(left), int16_t(bottom), int16_t(right)};
    }
    Picture::canvas* c = parent_canvas_of(layer);
    redraw_behind(c ? c : Picture::canvas::GetCanvasMainBuffer(), layer, area);
    return kXqzNoError;
}

int32_t get_base_floater_rect(void* reference, const XqzRect* rect, XqzFloaterPicture* out) {
    if (reference == nullptr || out == nullptr || out->pixels == nullptr || rect == nullptr) return kXqzBadParameter;
    int32_t result;
    Picture::cruiser_plugin* layer = layer_for(reference, true, result);
    if (layer == nullptr) return result;
    Picture::picture* base = floater_base_picture(layer);
    if (base == nullptr || !rect_ordered(*rect)) return kXqzBadParameter;
    const int rows = rect->bottom - rect->top, columns = rect->right - rect->left;
    // The caller's block must have exactly the rectangle's size, because the offsets below are
    // worked out from that column count.
    if (out->rows != rows || out->columns != columns) return kXqzBadParameter;
    // Only the part inside the base is read; the block's other pixels are left as the caller had
    // them. With rows -5 to 10 on a base 8 high, rows 0 to 7 are copied.
    const int top = std::max<int>(rect->top, 0), bottom = std::min<int>(rect->bottom, base->height);
    const int left = std::max<int>(rect->left, 0), right = std::min<int>(rect->right, base->width);
    if (top < bottom && left < right && base->pixel_db.valid()) {
        std::vector<uint32_t> row(static_cast<size_t>(right - left));
        auto* into = reinterpret_cast<unsigned char*>(out->pixels);
        for (int v = top; v < bottom; ++v) {
            (void)tile_store::get_row(base->pixel_db.get(), v, left, right - left, row.data());
            // The offset counts from the corner asked for, not the clipped one: with a top of -5,
            // base row 0 lands in row 5 of the block.
            const size_t at = (static_cast<size_t>(v - rect->top) * static_cast<size_t>(columns) +
                               static_cast<size_t>(left - rect->left)) * sizeof(uint32_t);
            std::memcpy(into + at, row.data(), row.size() * sizeof(uint32_t));
        }
    }
    // Set even when the rectangle misses the base entirely, in which case no pixel was written.
    out->valid = 1;
    return kXqzNoError;
}

// The four fields are amounts for the canvas's sides, not a rectangle, so they are not tested for
// order. The canvas below cannot be null, since layer_for has just found the layer in it.
int32_t set_size(void* reference, const XqzRect* amounts) {
    int32_t result;
    Picture::cruiser_plugin* layer = layer_for(reference, amounts != nullptr, result);
    if (layer == nullptr) return result;
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    // The layer's own refusal of canvas changes is lifted for its own call,
    // and the canvas-size operation works on the current layer: the layer
    // is made current for the call, whatever was current before.
    const uint32_t kept = layer->plugin_flags;
    layer->plugin_flags &= ~static_cast<uint32_t>(kXqzFloaterFixedCanvas);
    Picture::cruiser* current = c->selected_cruiser;
    c->set_selected_cruiser(layer);
    const bool changed =
        LayerSuiteHost::get().change_canvas_size(c, amounts->top, amounts->left, amounts->bottom, amounts->right);
    // The resize may have removed the layer, so it is looked up again by address before its flags
    // are written back.
    if (confirmed_plugin_layer(layer) == layer) layer->plugin_flags = kept;
    Picture::cruiser* still = nullptr;
    // The earlier current layer returns only if it is still in the tree. Flags and selection are
    // put back before the outcome is tested, so a refused resize restores them too.
    if (current == nullptr || in_tree(c->children, current, still)) c->set_selected_cruiser(current);
    if (!changed) return kXqzCannot;
    c->changes = true;
    return kXqzNoError;
}

// Gives the size of the stored picture at the origin, while get_global_rect gives the layer's
// place on the canvas.
int32_t get_size(void* reference, XqzRect* out) {
    int32_t result;
    Picture::cruiser_plugin* layer = layer_for(reference, out != nullptr, result);
    if (layer) *out = XqzRect{0, 0, layer->height, layer->width};
    return result;
}

int32_t get_global_rect(void* reference, XqzRect* out) {
    int32_t result;
    Picture::cruiser_plugin* layer = layer_for(reference, out != nullptr, result);
    if (layer) *out = xqz_of(layer->bounds);
    return result;
}

// Answers 1 or 0, not an error code. With no canvas, no current layer or no kind record the answer
// is 0.
int32_t current_floater_is_mine(const uint8_t* identifier) {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (identifier == nullptr || c == nullptr || c->selected_cruiser == nullptr) return 0;
    Picture::cruiser_plugin* current = confirmed_plugin_layer(c->selected_cruiser);
    AI_plugin_instance* record = kind_record_of(current);
    if (record == nullptr) return 0;
    // The record's field: a length byte, the characters, zeros after.
    uint8_t field[32] = {};
    // This counts on the identifier having at most 31 characters, the room left after the length
    // byte.
    field[0] = static_cast<uint8_t>(record->identifier.size());
    std::memcpy(field + 1, record->identifier.data(), record->identifier.size());
    // The length byte is compared first, so identifiers of different lengths part at once. For
    // "ABCD" the bytes 4, A, B, C, D, 0 are compared and the zero ends it, so the caller's text
    // needs a zero after its last character.
    for (size_t i = 0; i < sizeof field; ++i) {
        if (identifier[i] != field[i]) return 0;
        if (identifier[i] == 0) return 1;
    }
    return 1;
}

int32_t set_private_data(void* reference, XqzHandle data) {
    int32_t result;
    Picture::cruiser_plugin* layer = layer_for(reference, true, result);
    if (layer == nullptr) return result;
    auto incoming = reinterpret_cast<Handle>(data);
    // The layer owns its private handle, so the old one is freed unless it is being set again;
    // freeing it then would leave the layer with a dead handle. Passing null just clears it.
    if (layer->plugin_params && layer->plugin_params != incoming) DisposeHandle(layer->plugin_params);
    layer->plugin_params = incoming;
    return kXqzNoError;
}

int32_t get_private_data(void* reference, XqzHandle* out) {
    int32_t result;
    Picture::cruiser_plugin* layer = layer_for(reference, out != nullptr, result);
    if (layer) *out = reinterpret_cast<XqzHandle>(layer->plugin_params);
    return result;
}

// Opens an undo step with the plug-in's own record, without touching the layer's current settings.
// The canvas and the layer are both checked before the step is opened, so a refused call leaves no
// empty step.
int32_t init_undo(const XqzFloaterControlUndo* step) {
    if (step == nullptr) return kXqzBadParameter;
    std::string name;
    if (step->name != nullptr && !bounded_text(step->name, kMaxUndoName, name)) return kXqzBadParameter;
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr) return kXqzNoDocument;
    Picture::cruiser_plugin* layer = confirmed_plugin_layer(step->layer);
    // The record exchanges the settings with the layer's: it must be a layer
    // of the document and a handle the layer does not hold already.
    auto swap = reinterpret_cast<Handle>(step->pack_data);
    if (layer == nullptr || (swap != nullptr && swap == layer->plugin_data)) return kXqzBadParameter;
    Picture::plugin_state_request state;
    state.layer = layer;
    state.private_data = static_cast<Handle>(step->undo_value);
    state.swap_data = swap;
    state.user_value = static_cast<intptr_t>(step->stored_value);
    state.rerender = step->rerender != 0;
    return open_state_step(c, name, state);
}

// The newest change record of the canvas's open entry.
Picture::undo_change* newest_record(Picture::canvas* c) {
    Picture::undo_stack_entry* entry = undo_records_entry(c);
    // The list is circular, so a `prev` that points back at the head means there are no records.
    if (entry == nullptr || entry->changes.prev == nullptr || entry->changes.prev == &entry->changes) return nullptr;
    return reinterpret_cast<Picture::undo_change*>(entry->changes.prev);
}

// Adds a record of one picture to the open undo step. The record it returns is what tile_undo_rect
// later takes to save more tiles.
int32_t pic_undo(const XqzFloaterPictureUndo* request, void** record) {
    if (record) *record = nullptr;
    if (request == nullptr) return kXqzBadParameter;
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr) return kXqzNoDocument;
    // The picture handle is looked up by address before use, so only pictures of the active
    // document are accepted.
    Picture::picture* target = undo_picture_of(request->picture);
    if (target == nullptr || !rect_ordered(request->rect)) return kXqzBadParameter;
    Picture::plugin_picture_request saved;
    saved.layer = target;
    saved.area = rect_of(request->rect);
    saved.copy_now = request->save_now != 0;
    saved.resized = request->save_sizes != 0;
    // Planes 0, 3 and 4 of the request select pixels, wet and depth; the others are not looked at
    // here.
    saved.save_pixels = request->plane0 != 0;
    saved.save_wet = request->plane3 != 0;
    saved.save_depth = request->plane4 != 0;
    if (add_undo_plugin_floater_picture(&saved) == 0) return kXqzOutOfMemory;
    // Records join at the end of the list, so the one just added is the newest.
    if (record) *record = newest_record(c);
    return kXqzNoError;
}

// A picture-change record of the canvas's open entry; null for anything else.
Picture::undo_change_plugin_pictures* open_picture_record(Picture::canvas* c, const void* record) {
    Picture::undo_stack_entry* entry = undo_records_entry(c);
    if (entry == nullptr || record == nullptr || entry->changes.next == nullptr) return nullptr;
    // The plug-in's pointer is compared with each record of the open entry and the type is read
    // only from the matching one, so a pointer from a finished step is refused unread.
    for (Utility::queue* q = entry->changes.next; q != &entry->changes; q = q->next) {
        auto* change = reinterpret_cast<Picture::undo_change*>(q);
        if (change == record && change->type == Picture::undo_change_type::plugin_pictures)
            return static_cast<Picture::undo_change_plugin_pictures*>(change);
    }
    return nullptr;
}

// Saves the tiles under a rectangle into a picture record, for a plug-in that is about to draw
// there. A plane the record does not keep counts as success with nothing saved.
int32_t tile_undo_rect(void* record, int16_t plane, const XqzRect* rect) {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr) return kXqzNoDocument;
    if (undo_records_entry(c) == nullptr) return kXqzCannot;
    Picture::undo_change_plugin_pictures* pictures = open_picture_record(c, record);
    if (pictures == nullptr || rect == nullptr || !rect_ordered(*rect)) return kXqzBadParameter;
    auto* target = dynamic_cast<Picture::picture*>(pictures->object);
    if (target == nullptr) return kXqzNoError;
    Picture::picture_database* from = nullptr;
    Picture::picture_database* into = nullptr;
    if (plane == kPictureLayerColor && pictures->has_pixels) {
        from = &target->pixel_db;
        into = &pictures->pixels_db;
    } else if (plane == kPictureLayerTemp && pictures->has_wet) {
        from = &target->wet_db;
        into = &pictures->wet_db;
    }
    if (from == nullptr || !from->valid() || !into->valid()) return kXqzNoError;
    // The area is clipped to the picture and then turned into tile numbers. The last tile comes
    // from the edge minus 1, so an area ending exactly on a tile border does not take in the next
    // tile.
    const int top = std::max<int>(rect->top, 0), bottom = std::min<int>(rect->bottom, target->height);
    const int left = std::max<int>(rect->left, 0), right = std::min<int>(rect->right, target->width);
    // An empty area must stop here, because its last tile could come before its first.
    if (top >= bottom || left >= right) return kXqzNoError;
    (void)tile_store::save_range(from->get(), pictures->aliased, into->get(), top / RIP::kTileSize, left / RIP::kTileSize,
                                 (bottom - 1) / RIP::kTileSize, (right - 1) / RIP::kTileSize);
    return kXqzNoError;
}

// Stores a plug-in's default settings under the 'PGDF' type and its counted name, the same pair
// get_defaults looks up.
int32_t set_defaults(const uint8_t* name, XqzHandle data) {
    std::string key;
    if (!counted_text(name, 255, key) || data == nullptr) return kXqzBadParameter;
    return OrvellaSettings::UpdateByOstAndName(reinterpret_cast<Handle>(data), kDefaultsType, TKvoStringUTF8(key))
               ? kXqzNoError
               : kXqzCannot;
}

int32_t get_defaults(const uint8_t* name, XqzHandle* out) {
    // With nowhere to put the answer the call succeeds without looking anything up, even when the
    // name is bad.
    if (out == nullptr) return kXqzNoError;
    *out = nullptr;
    std::string key;
    if (!counted_text(name, 255, key)) return kXqzBadParameter;
    Handle found = OrvellaSettings::GetByOstAndName(kDefaultsType, TKvoStringUTF8(key));
    // Having no stored defaults gets its own error, so a plug-in can tell it from a bad name.
    if (found == nullptr) return kXqzNoSuchSelector;
    *out = reinterpret_cast<XqzHandle>(found);
    return kXqzNoError;
}

// Gives the active canvas when the layer has no known parent, as pack and redraw do.
int32_t get_parent_canvas(void* reference, void** out) {
    int32_t result;
    Picture::cruiser_plugin* layer = layer_for(reference, out != nullptr, result);
    if (layer == nullptr) return result;
    Picture::canvas* c = parent_canvas_of(layer);
    *out = c ? c : Picture::canvas::GetCanvasMainBuffer();
    return kXqzNoError;
}

// Plug-ins reach these by position, so the order is part of the contract: an entry that moves
// sends existing plug-ins to the wrong function.
const XqzFloaterSuite kFunctions = {
    new_floater,      add_menu_item,         pack,
    get_pack_data,    set_interest_rect,     get_interest_rect,
    render,           redraw,                get_base_floater_rect,
    set_size,         get_size,              get_global_rect,
    current_floater_is_mine, set_private_data, get_private_data,
    init_undo,        pic_undo,              tile_undo_rect,
    set_defaults,     get_defaults,          get_parent_canvas,
};
// The checks stop the build when a structure shared with plug-ins changes size. They do not notice
// two slots or two fields of equal size changing places.
static_assert(sizeof(XqzFloaterSuite) == 21 * sizeof(void*));
static_assert(sizeof(XqzAddFloaterData) == 548);
static_assert(sizeof(XqzFloaterPicture) == 14);
static_assert(sizeof(XqzFloaterControlUndo) == 48);
static_assert(sizeof(XqzFloaterPictureUndo) == 32);
static_assert(sizeof(XqzFloaterResizeMessage) == 40);

} // namespace

const void* xqzFloaterInit() { return keep_table(kFunctions, false); }
const void* xqzFloaterInitCFM() { return keep_table(kFunctions, true); }
const XqzFloaterSuite& floater_suite_functions() { return kFunctions; }

// The gate for references coming from plug-ins: the address must be in the active canvas's tree,
// and both the stored kind and the real type must say plug-in layer. A layer of another open
// document is refused.
Picture::cruiser_plugin* confirmed_plugin_layer(const void* reference) {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    Picture::cruiser* found = nullptr;
    if (c == nullptr || reference == nullptr || !in_tree(c->children, reference, found)) return nullptr;
    if (found->kind != Picture::kCruiserPlugin) return nullptr;
    return dynamic_cast<Picture::cruiser_plugin*>(found);
}

int32_t is_valid_pfloater(const void* reference) {
    return confirmed_plugin_layer(reference) ? kXqzNoError : kXqzBadParameter;
}

int npfloaters() { return made_layers; }

// Lets code outside this namespace block use the same tile saving as the suite's slot.
int32_t pf_tileundorect(void* record, int16_t plane, const XqzRect* rect) { return tile_undo_rect(record, plane, rect); }

void add_plugin_floater(AI_plugin_instance* record) {
    if (record == nullptr) return;
    auto& kinds = registry().floater_kinds;
    // Keeps the kinds sorted by name, with equal names in the order they were added. The search
    // relies on the list already being sorted, so kinds should be added only here. Adding "Edge"
    // to "Blur" and "Glow" puts it at 1 and moves "Glow" to 2, so positions fetched earlier may be
    // out of date.
    auto at = std::upper_bound(kinds.begin(), kinds.end(), record,
                               [](const AI_plugin_instance* a, const AI_plugin_instance* b) { return a->name < b->name; });
    kinds.insert(at, record);
    record->in_export_menu = 1;
}

int getMenuIdByIdentifier(std::string_view identifier) {
    const auto& kinds = registry().floater_kinds;
    // The last kind filed under an identifier owns its menu position.
    for (size_t i = kinds.size(); i-- > 0;)
        if (kinds[i]->identifier == identifier) return static_cast<int>(i);
    return -1;
}

// Takes the first kind with the identifier, while getMenuIdByIdentifier takes the last. With
// duplicates at 1 and 3 this returns the kind at 1 and the menu position is 3.
AI_plugin_instance* lookup_plugin_floater(std::string_view identifier) {
    for (AI_plugin_instance* kind : registry().floater_kinds)
        if (kind->identifier == identifier) return kind;
    return nullptr;
}

} // namespace Zantiq::Orvella::Plugins::Host
