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

// The field as it stood when a dialog opened (dx rows, then dy rows), put
// back when the dialog is cancelled.
struct SavedField {
    uint32_t* words = nullptr;
    int16_t rows = 0, columns = 0;
};

int32_t save_field(void* layer, SavedField& saved) {
    Bound bound;
    bind_layer(layer, bound);
    int32_t result = bound.result;
    const LiquidLensBinding& b = bound.b;
    if (result == kXqzNoError && b.rows > 0 && b.columns > 0) {
        void* block = nullptr;
        result = suites.memory->AllocateBlock(int64_t(b.rows) * b.columns * 8, &block);
        if (result == kXqzNoError && block == nullptr) result = kXqzOutOfMemory;
        saved.words = static_cast<uint32_t*>(block);
        saved.rows = b.rows;
        saved.columns = b.columns;
        const int8_t planes[2] = {kLiquidDxPlane, kLiquidDyPlane};
        for (int p = 0; p < 2 && result == kXqzNoError; ++p)
            for (int16_t i = 0; i < b.rows && result == kXqzNoError; ++i)
                result = b.get_row(b.base, planes[p], i, 0, b.columns,
                                   saved.words + (size_t(p) * b.rows + size_t(i)) * size_t(b.columns));
    }
    return release(bound, result);
}

// Writes the saved field back and renders the whole layer from it.
int32_t restore_field(void* layer, const SavedField& saved) {
    Bound bound;
    bind_layer(layer, bound);
    int32_t result = bound.result;
    const LiquidLensBinding& b = bound.b;
    if (result == kXqzNoError && saved.words != nullptr && b.rows == saved.rows && b.columns == saved.columns) {
        const int8_t planes[2] = {kLiquidDxPlane, kLiquidDyPlane};
        for (int p = 0; p < 2 && result == kXqzNoError; ++p)
            for (int16_t i = 0; i < b.rows && result == kXqzNoError; ++i)
                result = b.put_row(b.base, planes[p], i, 0, b.columns,
                                   saved.words + (size_t(p) * b.rows + size_t(i)) * size_t(b.columns));
    }
    if (result == kXqzNoError) result = render_rect(bound, b.clip);
    if (result == kXqzNoError) result = suites.floater->Redraw(layer, nullptr);
    return release(bound, result);
}

int32_t add_ball_with(void* layer, LiquidMetaball ball, float amount);

// The numbers rain falls by: xorshift from the seed the dialog draws from
// the layer's settings, never the clock, so a script rains alike every run.
float next_unit(uint32_t& state) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return float(state >> 8) / 16777216.0f;
}

// Drops of kind 1 at places drawn from `seed`, each dragging the picture
// downward under it; radius 1 to 1.6 times the brush radius.
int32_t rain_on(void*, void* layer, const char* block, uint32_t seed, int32_t drops) {
    if (layer == nullptr || block == nullptr || drops < 0 || drops > 10000) return kXqzBadParameter;
    LiquidSettings chosen{};
    if (liquid_read_settings(reinterpret_cast<const uint8_t*>(block), kLiquidSettingsSize, &chosen) != kXqzNoError)
        return kXqzCannot;
    const float radius = chosen.global_size / 65536 != 0 ? float(chosen.global_size / 65536.0) : brush_radius;
    const float smooth =
        chosen.global_smoothness / 65536 != 0 ? float(chosen.global_smoothness / 65536.0) : brush_smoothness;
    const float amount = float(chosen.global_scale / 65536.0);
    XqzPicture result_picture = nullptr;
    int16_t rows = 0, columns = 0;
    int32_t result = suites.picture->GetFloaterResultPicture(layer, &result_picture);
    if (result == kXqzNoError) result = suites.picture->GetPictureSize(result_picture, &rows, &columns);
    uint32_t state = seed != 0 ? seed : 0x9E3779B9u;
    for (int32_t k = 0; k < drops && result == kXqzNoError; ++k) {
        LiquidMetaball ball{};
        ball.center_x = float(columns) * next_unit(state);
        ball.center_y = float(rows) * next_unit(state);
        ball.vector_x = 0.0f;
        ball.vector_y = -radius;
        ball.radius = radius + next_unit(state) * 0.6f * radius;
        ball.smoothness = smooth;
        ball.invert = 0;
        ball.ball_kind = 1;
        result = add_ball_with(layer, ball, amount);
    }
    return result;
}

int32_t clear_on(void*, void* layer) { return layer == nullptr ? kXqzBadParameter : clear_field(layer); }

// Shows the dialog on a copy of the stored block, with rain and clear on
// the layer's field. OK hands the copy to the layer (an undo step named
// `undo_name` unless null) and takes its settings for the next balls;
// Cancel puts the field back as it was and keeps the block.
int32_t run_dialog(const XqzFloaterMessage* message, void* layer, const char* undo_name) {
    uint8_t stored[kLiquidSettingsSize];
    if (read_settings(suites, layer, kLiquidSettingsSize, stored) != kXqzNoError) return kXqzNoError;
    XqzHandle copy = new_settings(suites, stored, kLiquidSettingsSize);
    if (copy == nullptr) return kXqzCannot;
    SavedField saved;
    int32_t result = save_field(layer, saved);
    const XqzLensToolsDialogSuite* dialogs = nullptr;
    if (result == kXqzNoError)
        result = message->header.basic->AcquireSuite(kXqzLensToolsDialogSuite, kXqzLensToolsDialogSuiteVersion,
                                                     reinterpret_cast<const void**>(&dialogs));
    if (result == kXqzNoError && dialogs != nullptr) {
        const XqzLensDialogTools tools{nullptr, rain_on, clear_on};
        result = dialogs->ShowLensToolsDialog(kIdentifier, layer, copy, undo_name == nullptr ? 1 : 0, &tools);
        (void)message->header.basic->ReleaseSuite(dialogs);
    }
    LiquidSettings chosen{};
    if (result == kXqzNoError &&
        liquid_read_settings(reinterpret_cast<const uint8_t*>(*copy), kLiquidSettingsSize, &chosen) != kXqzNoError)
        result = kXqzBadParameter;
    if (result == kXqzNoError) result = suites.floater->Pack(layer, copy, undo_name);
    if (result == kXqzNoError) {
        apply_settings(chosen);
    } else {
        (void)suites.memory->DisposHandle(copy);
        (void)restore_field(layer, saved);
    }
    if (saved.words != nullptr) (void)suites.memory->DisposeBlock(saved.words);
    return result;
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
    const int32_t answer = run_dialog(message, layer, nullptr);
    // A cancelled new layer goes; one the dialog could not be shown for stays.
    if (answer == kXqzUserCancelled && checkpoint != nullptr) (void)suites.host->RevertToUndoCheckpoint(checkpoint);
    return answer == kXqzUserCancelled ? kXqzUserCancelled : kXqzNoError;
}

int32_t Options(XqzFloaterMessage* message) {
    if (message->layer == nullptr) return kXqzBadParameter;
    (void)run_dialog(message, message->layer, kName);
    return kXqzNoError;
}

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
    return add_ball_with(layer, ball, float(settings.global_scale / 65536.0));
}

namespace {

int32_t add_ball_with(void* layer, LiquidMetaball ball, float amount) {
    Bound bound;
    bind_layer(layer, bound);
    if (bound.result != kXqzNoError) return release(bound, bound.result);
    liquid_calc_dependents(&ball);
    XqzRect box{};
    if (!liquid_ball_box(&bound.b, &ball, &box)) return release(bound, kXqzNoError);
    const int64_t bytes = int64_t(box.right - box.left) * int64_t(box.bottom - box.top) * 8;
    if (!work_room(bytes)) return release(bound, kXqzOutOfMemory);
    int32_t result = liquid_add_ball(&bound.b, &ball, amount, dab_buffer, size_t(dab_buffer_size / 4));
    if (result == kXqzNoError) result = render_rect(bound, box);
    if (result == kXqzNoError) result = suites.floater->Redraw(layer, &box);
    return release(bound, result);
}

} // namespace

int32_t clear_field(void* layer) {
    Bound bound;
    bind_layer(layer, bound);
    int32_t result = bound.result;
    if (result == kXqzNoError) result = liquid_clear_field(&bound.b);
    if (result == kXqzNoError) result = suites.floater->Redraw(layer, nullptr);
    return release(bound, result);
}

} // namespace Zantiq::Orvella::Builtin::LiquidLens
