// The liquid lens layer plug-in. Its settings are program-wide and follow
// the layer rendered last; the displacement field is each layer's own, in
// its base picture (dx in the colour plane, dy in the temporary one).
#include "plugins/builtin/liquid_lens_layer.h"

#include "plugins/builtin/layer_plugin.h"

namespace Zantiq::Orvella::Builtin::LiquidLens {
namespace {

LensSuites suites;
LiquidSettings settings = liquid_initial_settings();
// The radius and soft edge balls are made with; a 0 setting keeps the last.
float brush_radius = 10.0f;
float brush_smoothness = 1.0f;
// Set while the plug-in draws on a layer itself: renders asked for then are
// refused.
uint8_t nested_drawing = 0;
// The ball work area, which only grows.
uint32_t* dab_buffer = nullptr;
int64_t dab_buffer_size = 0;

int32_t AddMenuItem(XqzPluginMessage* message);
int32_t MenuHit(XqzFloaterMessage* message);
int32_t Options(XqzFloaterMessage* message);
int32_t Render(XqzFloaterMessage* message);
int32_t UpdateRect(XqzFloaterUpdateMessage* message);

LensShell shell(suites, kName, kIdentifier, {MenuHit, Options, Render, UpdateRect}, AddMenuItem);

int32_t AddMenuItem(XqzPluginMessage* message) { return shell.add_menu_item(message); }

void apply_settings(const LiquidSettings& s) {
    settings = s;
    if (s.global_size / 65536 != 0) brush_radius = float(s.global_size / 65536.0);
    if (s.global_smoothness / 65536 != 0) brush_smoothness = float(s.global_smoothness / 65536.0);
}

// A layer bound for one piece of work: its pictures, size and place, and
// its three row buffers. Plain data, released by hand on every path (the
// plug-in takes no unwinding support from the C++ runtime).
struct Bound {
    LiquidLensBinding b{};
    LiquidRowCache beneath{};
    int32_t result = kXqzNoError;
};

void bind_layer(void* layer, Bound& bound) {
    LiquidLensBinding& b = bound.b;
    // The composite beneath is sampled from whole rows of it, read once.
    LiquidRowCache& beneath = bound.beneath;
    liquid_cache_reset(&beneath);
    beneath.layer = layer;
    beneath.read_row = suites.picture->GetCompositeRow;
    b.layer = &beneath;
    b.get_row = suites.picture->GetPictureRow;
    b.put_row = suites.picture->PutPictureRow;
    b.sample = liquid_cached_sample;
    int32_t& result = bound.result;
    XqzPicture document = nullptr;
    result = suites.picture->GetCurrentCanvas(&document);
    if (result == kXqzNoError)
        result = suites.picture->GetPictureSize(document, &beneath.document_rows, &beneath.document_columns);
    if (result == kXqzNoError) result = suites.picture->GetFloaterResultPicture(layer, &b.result);
    if (result == kXqzNoError) result = suites.picture->GetFloaterBasePicture(layer, &b.base);
    if (result == kXqzNoError && b.base == nullptr) result = kXqzCannot;
    if (result == kXqzNoError) result = suites.picture->GetPictureSize(b.result, &b.rows, &b.columns);
    XqzRect global{};
    if (result == kXqzNoError) result = suites.floater->GetGlobalRect(layer, &global);
    if (result != kXqzNoError) return;
    b.origin_top = beneath.origin_top = global.top;
    b.origin_left = beneath.origin_left = global.left;
    void* cache = nullptr;
    const int64_t cache_bytes = int64_t(kLiquidCacheSlots) * (beneath.document_columns > 0 ? beneath.document_columns : 1) * 4;
    if (suites.memory->AllocateBlock(cache_bytes, &cache) != kXqzNoError || cache == nullptr) {
        result = kXqzOutOfMemory;
        return;
    }
    beneath.rows = static_cast<uint32_t*>(cache);
    b.clip = XqzRect{0, 0, b.rows, b.columns};
    const int64_t bytes = int64_t(b.columns > 0 ? b.columns : 1) * 4;
    uint32_t** rows[3] = {&b.rowval1, &b.rowval2, &b.scanbuf};
    for (uint32_t** row : rows) {
        void* block = nullptr;
        if (suites.memory->AllocateBlock(bytes, &block) != kXqzNoError || block == nullptr) {
            result = kXqzOutOfMemory;
            return;
        }
        *row = static_cast<uint32_t*>(block);
    }
}

// Frees the row buffers; answers `result`.
int32_t release(Bound& bound, int32_t result) {
    uint32_t* rows[4] = {bound.b.rowval1, bound.b.rowval2, bound.b.scanbuf, bound.beneath.rows};
    for (uint32_t* row : rows)
        if (row != nullptr) (void)suites.memory->DisposeBlock(row);
    bound.b.rowval1 = bound.b.rowval2 = bound.b.scanbuf = bound.beneath.rows = nullptr;
    return result;
}

// Renders a rectangle of a bound layer with renders from the host held off.
int32_t render_rect(const Bound& bound, const XqzRect& rect) {
    nested_drawing = 1;
    const int32_t result = liquid_render_rect(&bound.b, &rect);
    nested_drawing = 0;
    return result;
}

// The layer's settings block, when it has one: 0 and the settings taken
// into the module; 'CANT' for a block of the wrong size or out of range
// (nothing taken). A layer without a block keeps the settings as they are.
int32_t load_settings(void* layer) {
    XqzHandle block = nullptr;
    if (int32_t result = suites.floater->GetPackData(layer, &block)) return result;
    if (block == nullptr) return kXqzNoError;
    uint8_t bytes[kLiquidSettingsSize];
    if (int32_t result = read_settings(suites, layer, kLiquidSettingsSize, bytes)) return result;
    LiquidSettings stored{};
    if (int32_t result = liquid_read_settings(bytes, sizeof bytes, &stored)) return result;
    apply_settings(stored);
    return kXqzNoError;
}

// A new layer: no displacement anywhere and transparent pixels, with the
// current settings stored in it (the making is the undo step).
int32_t MenuHit(XqzFloaterMessage* message) {
    uint8_t bytes[kLiquidSettingsSize];
    liquid_pack_settings(&settings, bytes);
    XqzHandle block = new_settings(suites, bytes, sizeof bytes);
    if (block == nullptr) return kXqzCannot;
    void* checkpoint = nullptr;
    (void)suites.host->GetUndoCheckpoint(&checkpoint);
    void* layer = nullptr;
    const int32_t made = suites.floater->NewFloater(
        message->header.plugin_ref, &layer, kName, kXqzFloaterBlankBase | kXqzFloaterLens | kXqzFloaterFixedCanvas,
        0, 0, block);
    if (made != kXqzNoError || layer == nullptr) {
        if (checkpoint != nullptr) (void)suites.host->RevertToUndoCheckpoint(checkpoint);
        (void)suites.memory->DisposHandle(block);
        return made;
    }
    message->layer = layer;
    Bound bound;
    bind_layer(layer, bound);
    int32_t result = bound.result;
    if (result == kXqzNoError) result = suites.picture->AllocateTempLayer(bound.b.base, 1);
    if (result == kXqzNoError) result = liquid_clear_field(&bound.b);
    result = release(bound, result);
    if (result != kXqzNoError) {
        if (checkpoint != nullptr) (void)suites.host->RevertToUndoCheckpoint(checkpoint);
        message->layer = nullptr;
        return result;
    }
    (void)suites.floater->Redraw(layer, nullptr);
    return kXqzNoError;
}

// The layer's own dialog is not here yet: its settings stay as they are.
int32_t Options(XqzFloaterMessage* message) { return message->layer == nullptr ? kXqzBadParameter : kXqzNoError; }

int32_t Render(XqzFloaterMessage* message) {
    if (nested_drawing) return kXqzNoError;
    if (message->layer == nullptr) return kXqzBadParameter;
    Bound bound;
    bind_layer(message->layer, bound);
    int32_t result = bound.result;
    if (result == kXqzNoError) result = load_settings(message->layer);
    if (result == kXqzNoError) result = render_rect(bound, bound.b.clip);
    return release(bound, result);
}

// Every pixel may show what lies anywhere beneath: the whole layer.
int32_t UpdateRect(XqzFloaterUpdateMessage* message) { return answer_whole_layer(suites, message); }

int32_t ENTRYPOINT(const char* selector, void* message) { return shell.entry(selector, message); }
int32_t interface_version() { return builtin_interface_version(); }

Plugin plugin(ENTRYPOINT, interface_version);

// Room for a ball's box: grown (never shrunk) from the block suite.
bool work_room(int64_t bytes) {
    if (dab_buffer != nullptr && dab_buffer_size >= bytes) return true;
    if (dab_buffer != nullptr) (void)suites.memory->DisposeBlock(dab_buffer);
    dab_buffer = nullptr;
    dab_buffer_size = 0;
    void* block = nullptr;
    if (suites.memory->AllocateBlock(bytes, &block) != kXqzNoError || block == nullptr) return false;
    dab_buffer = static_cast<uint32_t*>(block);
    dab_buffer_size = bytes;
    return true;
}

} // namespace

XqzEntryFunction entry_function() { return ENTRYPOINT; }

bool settings_usable(const uint8_t* block) {
    return liquid_read_settings(block, kLiquidSettingsSize, nullptr) == kXqzNoError;
}

int32_t add_ball(void* layer, LiquidMetaball ball) {
    Bound bound;
    bind_layer(layer, bound);
    if (bound.result != kXqzNoError) return release(bound, bound.result);
    liquid_calc_dependents(&ball);
    XqzRect box{};
    if (!liquid_ball_box(&bound.b, &ball, &box)) return release(bound, kXqzNoError);
    const int64_t bytes = int64_t(box.right - box.left) * int64_t(box.bottom - box.top) * 8;
    if (!work_room(bytes)) return release(bound, kXqzOutOfMemory);
    const float amount = float(settings.global_scale / 65536.0);
    int32_t result = liquid_add_ball(&bound.b, &ball, amount, dab_buffer, size_t(dab_buffer_size / 4));
    if (result == kXqzNoError) result = render_rect(bound, box);
    if (result == kXqzNoError) result = suites.floater->Redraw(layer, &box);
    return release(bound, result);
}

int32_t clear_field(void* layer) {
    Bound bound;
    bind_layer(layer, bound);
    int32_t result = bound.result;
    if (result == kXqzNoError) result = liquid_clear_field(&bound.b);
    if (result == kXqzNoError) result = suites.floater->Redraw(layer, nullptr);
    return release(bound, result);
}

} // namespace Zantiq::Orvella::Builtin::LiquidLens
