// Lens layers: what changed behind them, and rendering them again.
#include "plugins/host/plugin_layers.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "picture/canvas.h"
#include "picture/cruiser.h"
#include "fileio/native_content.h"
#include "layers/duplicate_layers.h"
#include "picture/picture.h"
#include "picture/tile_store.h"
#include "platform/classic/memory.h"
#include "platform/classic/quickdraw.h"
#include "platform/core/registered.h"
#include "platform/services/app_services.h"
#include "picture/document_windows_neighbour.h"
#include "picture/layers_neighbour.h"
#include "plugins/host/host_services.h"
#include "plugins/host/lens_display.h"
#include "plugins/host/picture_suite.h"
#include "plugins/host/plugin_registry.h"
#include "resources/alerts.h"

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace Zantiq::Orvella::Plugins::Host {
namespace {

// What the host keeps for a plug-in layer it made, read or copied.
struct LensState {
    Rect interest{0, 0, 0, 0};
    Rect pending{0, 0, 0, 0};
    bool lens = false;
    Picture::canvas* parent = nullptr;
    // The kind whose module this layer holds loaded; null when none.
    AI_plugin_instance* held = nullptr;
};

std::map<const Picture::base_cruiser*, LensState>& lenses() {
    static std::map<const Picture::base_cruiser*, LensState> kept;
    return kept;
}

int live_lenses = 0;

// Gives back a layer's hold on its module; the last one unloads it. A kind
// the registry no longer holds (a new start) has nothing to give back.
void release_hold(AI_plugin_instance* record) {
    if (record == nullptr) return;
    bool registered = false;
    for (const auto& kept : registry().records) registered = registered || kept.get() == record;
    if (!registered || record->module == nullptr || record->module->layer_count <= 0) return;
    if (--record->module->layer_count == 0) (void)unload_AIplugin(record);
}

void forget(const Picture::base_cruiser* item) {
    auto found = lenses().find(item);
    if (found == lenses().end()) return;
    if (found->second.lens) --live_lenses;
    AI_plugin_instance* held = found->second.held;
    lenses().erase(found);
    release_hold(held);
}

int16_t drag_h = 0;
int16_t drag_v = 0;

// Forgets a lens layer as it is destroyed, then tells whoever came before.
class ForgetDestroyedLenses final : public Picture::ICruiserLifetime {
public:
    Picture::ICruiserLifetime* before = nullptr;
    void destroyed(const Picture::base_cruiser* item) override {
        forget(item);
        forget_floater_base_picture(item);
        if (before) before->destroyed(item);
    }
};

void watch_lifetimes() {
    std::unique_ptr<Picture::ICruiserLifetime>& kept = host_services().lens_lifetimes;
    if (kept != nullptr) return;
    auto watcher = std::make_unique<ForgetDestroyedLenses>();
    watcher->before = Registered<Picture::ICruiserLifetime>::set(watcher.get());
    kept = std::move(watcher);
}

Rect moved(Rect r, int dh, int dv) {
    OffsetRect(&r, static_cast<short>(dh), static_cast<short>(dv));
    return r;
}

void grow(Rect& into, const Rect& by) {
    if (EmptyRect(&by)) return;
    if (EmptyRect(&into)) into = by;
    else UnionRect(&into, &by, &into);
}

// A send made while another plug-in call may be in progress: the record of
// that call is put back afterwards.
int32_t send_keeping_pcp(AI_plugin_instance* record, const char* selector, XqzPluginMessage* message) {
    AI_plugin_instance* outer = gPcp;
    const int32_t result = call_AIplugin(record, selector, message);
    gPcp = outer;
    return result;
}

// A plug-in layer message with only the layer in it.
int32_t send_for_layer(Picture::cruiser_plugin* layer, const char* selector, bool keep_pcp) {
    AI_plugin_instance* record = kind_record_of(layer);
    if (record == nullptr) return kXqzBadParameter;
    XqzFloaterMessage message;
    pf_create_message(layer, selector, &message);
    return keep_pcp ? send_keeping_pcp(record, selector, &message.header)
                    : call_AIplugin(record, selector, &message.header);
}

void send_update(Picture::cruiser_plugin* layer, const Rect& changed, Rect& result) {
    result = Rect{0, 0, 0, 0};
    AI_plugin_instance* record = kind_record_of(layer);
    if (record == nullptr) return;
    XqzFloaterUpdateMessage message;
    std::memset(&message, 0, sizeof message);
    message.layer = layer;
    message.changed = &changed;
    message.result = &result;
    (void)send_keeping_pcp(record, kXqzFloaterUpdateRectSelector, &message.header);
}

// The state of a live lens layer; only plug-in layers with the lens flag
// have one.
LensState* lens_of(Picture::cruiser* item) {
    if (item == nullptr || item->kind != Picture::kCruiserPlugin) return nullptr;
    auto* plugin = dynamic_cast<Picture::cruiser_plugin*>(item);
    if (plugin == nullptr || (plugin->plugin_flags & Picture::kPluginLens) == 0) return nullptr;
    auto found = lenses().find(item);
    return found == lenses().end() || !found->second.lens ? nullptr : &found->second;
}

// Walks `list` bottom to top, depth first into open groups, telling each
// lens after `from` (or from the start) of the growing area.
void tell_lenses(Utility::queue& list, Picture::cruiser* from, bool include_from, bool& started,
                 Rect& area) {
    for (Utility::queue* q = list.next; q != &list; q = q->next) {
        Picture::cruiser* item = Picture::cruiser::FromLink(q);
        if (!started && item == from) {
            started = true;
            if (!include_from) continue;
        }
        if (started) {
            LensState* lens = lens_of(item);
            if (lens && (item->flags & Picture::kCruiserHidden) == 0) {
                Rect interest = moved(lens->interest, item->h, item->v);
                Rect meet;
                if (SectRect(&interest, &area, &meet)) {
                    Rect changed = moved(area, -item->h, -item->v);
                    Rect result;
                    send_update(static_cast<Picture::cruiser_plugin*>(item), changed, result);
                    if (!EmptyRect(&result)) {
                        grow(lens->pending, result);
                        grow(area, moved(result, item->h, item->v));
                    }
                }
            }
        }
        if (auto* group = dynamic_cast<Picture::cruiser_group*>(item); group && item->kind == Picture::kCruiserGroup && item->is_open)
            tell_lenses(group->children, from, include_from, started, area);
    }
}

// Plug-in layers are copied here; shapes and text by the copiers before.
class PluginLayerCopies final : public Layers::ChainedLayerCopies {
public:
    Picture::cruiser* copy_plugin(Picture::cruiser_plugin* p) override { return pf_copy(p); }
};

// An own copy of a handle's bytes; false when it cannot be made.
bool own_copy(Handle source, Handle& into) {
    into = nullptr;
    if (source == nullptr) return true;
    Handle h = source;
    if (HandToHand(&h) != noErr || h == nullptr) return false;
    into = h;
    return true;
}

} // namespace

AI_plugin_instance* kind_record_of(Picture::cruiser_plugin* layer) {
    if (layer == nullptr || layer->plugin_instance == nullptr) return nullptr;
    for (const auto& record : registry().records)
        if (record.get() == layer->plugin_instance) return record.get();
    return nullptr;
}

void pf_render(Picture::cruiser_plugin* layer, Rect* area) {
    AI_plugin_instance* record = kind_record_of(layer);
    if (record == nullptr || area == nullptr) return;
    // The pixels the plug-in may write, as they are: a failed render puts
    // them back, so the layer keeps its last good pixels.
    const int top = std::max<int>(area->top, 0), bottom = std::min<int>(area->bottom, layer->height);
    const int left = std::max<int>(area->left, 0), right = std::min<int>(area->right, layer->width);
    const bool keep = top < bottom && left < right && layer->pixel_db.valid();
    // Renders come on the main thread: one buffer serves them all and stays
    // as large as the largest (a fresh one per render of a large lens cost
    // more than the render itself); a render inside a render takes its own.
    static std::vector<uint32_t> shared;
    static bool shared_busy = false;
    std::vector<uint32_t> own;
    const bool nested = shared_busy;
    std::vector<uint32_t>& kept = nested ? own : shared;
    shared_busy = true;
    struct Release {
        bool nested;
        ~Release() {
            if (!nested) shared_busy = false;
        }
    } release{nested};
    if (keep) {
        const size_t count = static_cast<size_t>(bottom - top) * static_cast<size_t>(right - left);
        if (kept.size() < count) kept.resize(count);
        for (int v = top; v < bottom; ++v)
            (void)tile_store::get_row(layer->pixel_db.get(), v, left, right - left,
                                      kept.data() + static_cast<size_t>(v - top) * static_cast<size_t>(right - left));
    }
    XqzFloaterMessage message;
    pf_create_message(layer, kXqzFloaterRenderSelector, &message);
    message.data = area;
    const int32_t result = send_keeping_pcp(record, kXqzFloaterRenderSelector, &message.header);
    if (result == kXqzNoError) return;
    // Putting the kept rows back is itself the failure path: the failure is
    // told below whatever of them the layer takes.
    if (keep)
        for (int v = top; v < bottom; ++v)
            (void)tile_store::put_row(layer->pixel_db.get(), v, left, right - left,
                                      kept.data() + static_cast<size_t>(v - top) * static_cast<size_t>(right - left));
    (void)note_alert_plugin(0, result, nullptr);
}

Picture::cruiser_plugin* pf_copy(Picture::cruiser_plugin* source) {
    if (source == nullptr) return nullptr;
    // A layer read from a document keeps the record it is saved with again;
    // its copy must keep one too, or the document could not be saved.
    Picture::cruiser_plugin* copy = nullptr;
    if (auto* kept = dynamic_cast<FileIO::kept_plugin*>(source)) {
        auto* kept_copy = new FileIO::kept_plugin;
        kept_copy->record = kept->record;
        copy = kept_copy;
    } else {
        copy = new Picture::cruiser_plugin;
    }
    if (source->plugin_object != nullptr) {
        copy->plugin_object = Layers::duplicate_cruiser(nullptr, source->plugin_object, nullptr);
        if (copy->plugin_object == nullptr) {
            delete copy;
            return nullptr;
        }
    }
    if (!own_copy(source->plugin_data, copy->plugin_data) || !own_copy(source->plugin_params, copy->plugin_params)) {
        delete copy;
        return nullptr;
    }
    // The pixels are copied as those of an image layer; on failure the copy
    // is disposed of there.
    const int16_t kind = source->kind;
    source->kind = Picture::kCruiserImage;
    copy->kind = Picture::kCruiserImage;
    Picture::cruiser* made = Layers::duplicate_cruiser(copy, source, nullptr);
    source->kind = kind;
    if (made == nullptr) return nullptr;
    copy->kind = Picture::kCruiserPlugin;
    copy->selected = source->selected;
    copy->flags = source->flags;
    copy->plugin_flags = source->plugin_flags;
    copy->plugin_instance = source->plugin_instance;
    if (Picture::picture* base = floater_base_picture(source); base != nullptr && base == source->plugin_object)
        set_floater_base_picture(copy, dynamic_cast<Picture::picture*>(copy->plugin_object));
    if (auto found = lenses().find(source); found != lenses().end()) {
        const LensState from = found->second;
        adopt_plugin_layer(copy, from.parent);
        LensState& state = lenses()[copy];
        state.interest = from.interest;
        if (state.lens) state.pending = Rect{0, 0, source->bounds.bottom, source->bounds.right};
    }
    return copy;
}

void register_plugin_layer_copies() {
    std::unique_ptr<Layers::ILayerCopies>& kept = host_services().layer_copies;
    if (kept == nullptr) kept = std::make_unique<PluginLayerCopies>();
    auto* copies = static_cast<PluginLayerCopies*>(kept.get());
    join_chain(*copies, &Layers::ChainedLayerCopies::behind);
}

void adopt_plugin_layer(Picture::cruiser_plugin* layer, Picture::canvas* parent) {
    if (layer == nullptr) return;
    watch_lifetimes();
    forget(layer);
    LensState state;
    state.parent = parent ? parent : Picture::canvas::GetCanvasMainBuffer();
    state.lens = (layer->plugin_flags & Picture::kPluginLens) != 0;
    if (state.lens) {
        state.interest = moved(layer->bounds, -layer->h, -layer->v);
        ++live_lenses;
    }
    // A lens, or a layer that asks for it, keeps its module loaded; the
    // first such layer loads it again.
    AI_plugin_instance* record = kind_record_of(layer);
    if (record && record->module && (layer->plugin_flags & (Picture::kPluginLens | Picture::kPluginHoldsUse)) != 0) {
        if (record->module->layer_count++ == 0) (void)load_AIplugin(record, true);
        state.held = record;
    }
    lenses()[layer] = state;
    if (state.lens) watch_display();
}

void adopt_lens_layer(Picture::cruiser_plugin* layer) {
    if (layer == nullptr || (layer->plugin_flags & Picture::kPluginLens) == 0) return;
    adopt_plugin_layer(layer, nullptr);
}

int lens_count() { return live_lenses; }

void forget_plugin_layer(const Picture::cruiser_plugin* layer) { forget(layer); }

bool is_adopted(const Picture::cruiser_plugin* layer) { return layer && lenses().count(layer) != 0; }

Picture::canvas* parent_canvas_of(const Picture::cruiser_plugin* layer) {
    auto found = lenses().find(layer);
    return found == lenses().end() ? nullptr : found->second.parent;
}

Rect lens_interest(const Picture::cruiser_plugin* layer) {
    auto found = lenses().find(layer);
    return found == lenses().end() ? Rect{0, 0, 0, 0} : found->second.interest;
}

void set_lens_interest(Picture::cruiser_plugin* layer, const Rect& interest) {
    auto found = lenses().find(layer);
    if (found != lenses().end()) found->second.interest = interest;
}

Rect lens_pending(const Picture::cruiser_plugin* layer) {
    auto found = lenses().find(layer);
    return found == lenses().end() ? Rect{0, 0, 0, 0} : found->second.pending;
}

Rect inval_back(Picture::canvas* document, Picture::cruiser* layer, const Rect* area, bool include_layer) {
    if (document == nullptr) document = Picture::canvas::GetCanvasMainBuffer();
    if (document == nullptr) return Rect{0, 0, 0, 0};
    Rect grown;
    if (area) grown = *area;
    else if (layer) grown = layer->bounds;
    else grown = Rect{0, 0, document->height, document->width};
    if (lens_count() == 0) return grown;
    // The canvas itself lies beneath every layer.
    if (layer == document) layer = nullptr;
    bool started = layer == nullptr;
    tell_lenses(document->children, layer, include_layer, started, grown);
    return grown;
}

void set_drag_delta(int16_t dh, int16_t dv) {
    drag_h = dh;
    drag_v = dv;
}

void pf_update_lens(Picture::cruiser_group* group, Rect* area, bool moving) {
    if (lens_count() == 0 || group == nullptr || area == nullptr) return;
    const bool dragging = drag_h != 0 || drag_v != 0;
    for (Utility::queue* q = group->children.next; q != &group->children; q = q->next) {
        Picture::cruiser* item = Picture::cruiser::FromLink(q);
        if (item->kind == Picture::kCruiserGroup) {
            if (auto* sub = dynamic_cast<Picture::cruiser_group*>(item)) pf_update_lens(sub, area, moving || item->selected);
            continue;
        }
        LensState* lens = lens_of(item);
        if (lens == nullptr) continue;
        const bool empty = EmptyRect(&lens->pending) != 0;
        const bool as_moved = dragging && (moving || item->selected);
        if (empty && !as_moved) continue;
        Rect render = lens->pending;
        if (as_moved) {
            item->h = static_cast<int16_t>(item->h + drag_h);
            item->v = static_cast<int16_t>(item->v + drag_v);
            render = moved(item->bounds, -item->h, -item->v);
        }
        pf_render(static_cast<Picture::cruiser_plugin*>(item), &render);
        lens->pending = Rect{0, 0, 0, 0};
        grow(*area, moved(render, item->h, item->v));
        if (as_moved) {
            item->h = static_cast<int16_t>(item->h - drag_h);
            item->v = static_cast<int16_t>(item->v - drag_v);
        }
    }
}

Rect inval_back(Picture::canvas* document, Picture::cruiser* layer, const Rect* area, bool invalidate_window, bool include_layer,
                Rect* out) {
    if (document == nullptr) document = Picture::canvas::GetCanvasMainBuffer();
    if (out) *out = Rect{0, 0, 0, 0};
    if (document == nullptr) return Rect{0, 0, 0, 0};
    Rect grown = inval_back(document, layer, area, include_layer);
    Document::EditArea* edit = invalidate_window ? document->GetEditArea() : nullptr;
    if (edit == nullptr) return grown;
    // The windows take the rectangle in picture coordinates and show it
    // wherever the view puts it.
    const int margin = 4 + (layer && layer->mask ? 50 : 0);
    const int left = grown.left - margin, top = grown.top - margin;
    const int right = grown.right + margin, bottom = grown.bottom + margin;
    Registered<Picture::IDocumentWindows>::get().invalidate(edit, left, top, right - left, bottom - top);
    if (out) {
        auto clamp16 = [](int value) { return static_cast<int16_t>(std::clamp(value, -32768, 32767)); };
        *out = Rect{clamp16(top), clamp16(left), clamp16(bottom), clamp16(right)};
    }
    return grown;
}

int pf_create_message(Picture::cruiser_plugin* layer, const char*, XqzFloaterMessage* message) {
    if (message == nullptr) return 1;
    std::memset(message, 0, sizeof *message);
    message->layer = layer;
    return 1;
}

void pf_options(Picture::cruiser* item) {
    if (item == nullptr || item->kind != Picture::kCruiserPlugin) return;
    if (auto* layer = dynamic_cast<Picture::cruiser_plugin*>(item)) (void)send_for_layer(layer, kXqzFloaterOptionsSelector, false);
}

void pf_lock(Picture::cruiser_plugin* layer) { (void)send_for_layer(layer, kXqzLockSelector, true); }
void pf_unlock(Picture::cruiser_plugin* layer) { (void)send_for_layer(layer, kXqzUnlockSelector, true); }

int pf_resize(Picture::cruiser_plugin* layer, int16_t top, int16_t left, int16_t bottom, int16_t right) {
    AI_plugin_instance* record = kind_record_of(layer);
    if (record == nullptr) return 1;
    XqzFloaterResizeMessage message;
    std::memset(&message, 0, sizeof message);
    message.layer = layer;
    message.top = top;
    message.bottom = bottom;
    message.right = right;
    message.left = left;
    (void)call_AIplugin(record, kXqzFloaterResizeSelector, &message.header);
    return 1;
}

void assign_parent_pic(Picture::canvas* document, Picture::cruiser* item) {
    if (item == nullptr) return;
    if (auto* layer = dynamic_cast<Picture::cruiser_plugin*>(item); layer && item->kind == Picture::kCruiserPlugin) {
        if (auto found = lenses().find(layer); found != lenses().end()) found->second.parent = document;
        else adopt_plugin_layer(layer, document);
    }
    if (auto* group = dynamic_cast<Picture::cruiser_group*>(item); group && item->kind == Picture::kCruiserGroup)
        for (Utility::queue* q = group->children.next; q != &group->children; q = q->next)
            assign_parent_pic(document, Picture::cruiser::FromLink(q));
}

bool are_plugin_floaters(Picture::cruiser_group* group) {
    if (group == nullptr) return false;
    for (Utility::queue* q = group->children.next; q != &group->children; q = q->next) {
        Picture::cruiser* item = Picture::cruiser::FromLink(q);
        if (item->kind == Picture::kCruiserPlugin && item->selected) return true;
    }
    return false;
}

namespace {
// The name of the current plug-in layer kind: nothing in the program names
// one, so it stays empty.
const std::u32string& current_kind_name() {
    static const std::u32string none;
    return none;
}
} // namespace

int get_current_pfloater() {
    if (!_AppServices()->FeatureEnabled("PluginsCode")) return -1;
    const auto& kinds = registry().floater_kinds;
    for (size_t i = 0; i < kinds.size() && kinds[i] != nullptr; ++i)
        if (kinds[i]->name == current_kind_name()) return static_cast<int>(i);
    return -1;
}

int cur_pfloater_needs_selection() {
    for (AI_plugin_instance* kind : registry().floater_kinds)
        if (kind->in_export_menu != 0 && kind->name == current_kind_name()) return kind->flags & 1u;
    return 0;
}

void pf_set_composite_method(short method) {
    (void)Registered<Picture::ILayersModel>::get().SetAlgorithm(method);
}

} // namespace Zantiq::Orvella::Plugins::Host
