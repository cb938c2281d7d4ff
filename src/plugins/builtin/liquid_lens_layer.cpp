// The liquid lens layer plug-in. Its settings are program-wide and follow
// the layer rendered last; the displacement field is each layer's own, in
// its base picture (dx in the colour plane, dy in the temporary one).
#include "plugins/builtin/liquid_lens_layer.h"

#include "plugins/builtin/layer_plugin.h"
#include "plugins/builtin/liquid_lens_stroke.h"

namespace Zantiq::Orvella::Plugins::Builtin::LiquidLens {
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
int32_t add_balls(void* layer, LiquidMetaball* balls, int count, float amount);
// Whether a layer is the one the open dialog edits.
bool dialog_layer(const void* layer);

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
    if (layer == nullptr || block == nullptr || drops < 0 || drops > 10000 || !dialog_layer(layer))
        return kXqzBadParameter;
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
        ball.vector_y = -amount * radius;
        ball.radius = radius + next_unit(state) * 0.6f * radius;
        ball.smoothness = smooth;
        ball.invert = 0;
        ball.ball_kind = 1;
        result = add_ball_with(layer, ball, amount);
    }
    return result;
}

int32_t clear_on(void*, void* layer);
int32_t stroke_on(void*, void* layer, const char* block, int16_t phase, int32_t x, int32_t y, int32_t pressure,
                  uint16_t modifiers);
int32_t ball_on(void*, void* layer, const char* block, int32_t h, int32_t v, int32_t to_h, int32_t to_v,
                uint16_t modifiers);
void finish_on(void*, void* layer, uint8_t ok);

// The dialog open on a layer (one at a time): what its end needs, the
// suites held while it is open, and the stroke under way.
struct Session {
    bool open = false;
    void* layer = nullptr;
    XqzHandle copy = nullptr;
    // The undo checkpoint from before the dialog: before the layer was made
    // for a new one, before the dialog's named step for an existing one.
    void* checkpoint = nullptr;
    bool is_new = false;
    // An existing layer's named step: opened, and holding the field and
    // pixels too. Without it the field is kept here for Cancel.
    bool step_begun = false, step_whole = false;
    SavedField saved;
    HeldSuites suites;
    LiquidStroke stroke{};
};
Session session;

// The suites a dialog's calls need stay acquired while it is open, past the
// handler that opened it.
constexpr HeldSuites::Wanted kHeldSuites[] = {{kXqzBlockSuite, kXqzBlockSuiteVersion},
                                              {kXqzFloaterSuite, kXqzFloaterSuiteVersion},
                                              {kXqzPictureSuite, kXqzPictureSuiteVersion},
                                              {kXqzLensHostSuite, kXqzLensHostSuiteVersion}};

void hold_suites(XqzBasicSuite* basic) { session.suites.hold(basic, kHeldSuites); }

void let_suites_go() { session.suites.release(); }

// One undo step named for the layer, opened before the dialog changes
// anything: it keeps the block, the whole field and the pixels as they are,
// so that undo after OK gives all of them back and Cancel, reverting past
// it, does too.
// Whether the step was opened (`begun`) and holds all three.
void open_named_step(void* layer, const uint8_t* stored, bool& begun, bool& whole) {
    begun = whole = false;
    XqzHandle old_block = new_settings(suites, stored, kLiquidSettingsSize);
    if (old_block == nullptr) return;
    XqzFloaterControlUndo step{};
    step.layer = layer;
    step.pack_data = old_block;
    step.name = kName;
    if (suites.floater->InitUndo(&step) != kXqzNoError) {
        (void)suites.memory->DisposHandle(old_block);
        return;
    }
    begun = true;
    XqzPicture base = nullptr, result = nullptr;
    int16_t rows = 0, columns = 0;
    if (suites.picture->GetFloaterBasePicture(layer, &base) != kXqzNoError || base == nullptr ||
        suites.picture->GetFloaterResultPicture(layer, &result) != kXqzNoError ||
        suites.picture->GetPictureSize(result, &rows, &columns) != kXqzNoError)
        return;
    XqzFloaterPictureUndo pixels{};
    pixels.picture = base;
    pixels.rect = XqzRect{0, 0, rows, columns};
    pixels.save_now = 1;
    pixels.plane0 = 1;
    pixels.plane3 = 1;
    if (suites.floater->PicUndo(&pixels, nullptr) != kXqzNoError) return;
    pixels.picture = layer;
    pixels.plane3 = 0;
    whole = suites.floater->PicUndo(&pixels, nullptr) == kXqzNoError;
}

// The dialog's end. OK hands the copy to the layer and takes its settings
// for the next balls; Cancel goes back to the checkpoint, which takes a new
// layer away and gives an existing one its field, pixels and block back.
void finish_session(bool ok) {
    if (!session.open) return;
    session.open = false;
    session.stroke.started = 0;
    LiquidSettings chosen{};
    if (ok && liquid_read_settings(reinterpret_cast<const uint8_t*>(*session.copy), kLiquidSettingsSize, &chosen) !=
                  kXqzNoError)
        ok = false;
    if (ok && suites.floater->Pack(session.layer, session.copy, nullptr) != kXqzNoError) ok = false;
    if (ok) {
        apply_settings(chosen);
    } else {
        (void)suites.memory->DisposHandle(session.copy);
        if ((session.is_new || session.step_begun) && session.checkpoint != nullptr)
            (void)suites.host->RevertToUndoCheckpoint(session.checkpoint);
        // Without an undo step holding the field, the one saved at opening
        // is written back.
        if (!session.is_new && !session.step_whole) (void)restore_field(session.layer, session.saved);
    }
    if (session.saved.words != nullptr) (void)suites.memory->DisposeBlock(session.saved.words);
    session.saved = SavedField{};
    session.copy = nullptr;
    session.layer = nullptr;
    let_suites_go();
}

bool dialog_layer(const void* layer) { return session.open && layer != nullptr && layer == session.layer; }

void finish_on(void*, void* layer, uint8_t ok) {
    if (session.open && layer == session.layer) finish_session(ok != 0);
}

// Shows the dialog on a copy of the stored block, with rain, clear and the
// tools on the layer's field. Answers 0 when it was shown (it may still be
// open: its end comes through finish_on), 'STOP' when it was cancelled
// before the call returned, or the code of what failed.
int32_t run_dialog(const XqzFloaterMessage* message, void* layer, bool is_new, void* creation_checkpoint) {
    if (session.open) return kXqzCannot;
    uint8_t stored[kLiquidSettingsSize];
    if (read_settings(suites, layer, kLiquidSettingsSize, stored) != kXqzNoError) return kXqzNoError;
    XqzHandle copy = new_settings(suites, stored, kLiquidSettingsSize);
    if (copy == nullptr) return kXqzCannot;
    session = Session{};
    session.layer = layer;
    session.copy = copy;
    session.is_new = is_new;
    int32_t result = kXqzNoError;
    if (is_new) {
        session.checkpoint = creation_checkpoint;
    } else {
        (void)suites.host->GetUndoCheckpoint(&session.checkpoint);
        open_named_step(layer, stored, session.step_begun, session.step_whole);
        if (!session.step_whole) result = save_field(layer, session.saved);
    }
    if (result != kXqzNoError) {
        (void)suites.memory->DisposHandle(copy);
        if (session.step_begun && session.checkpoint != nullptr)
            (void)suites.host->RevertToUndoCheckpoint(session.checkpoint);
        if (session.saved.words != nullptr) (void)suites.memory->DisposeBlock(session.saved.words);
        session = Session{};
        return result;
    }
    session.open = true;
    hold_suites(message->header.basic);
    result = call_with_suite<XqzLensToolsDialogSuite>(
        message->header.basic, kXqzLensToolsDialogSuite, kXqzLensToolsDialogSuiteVersion,
        [&](const XqzLensToolsDialogSuite& dialogs) {
            const XqzLensDialogTools tools{nullptr, rain_on, clear_on, stroke_on, ball_on, finish_on};
            return dialogs.ShowLensToolsDialog(kIdentifier, layer, copy, is_new ? 1 : 0, &tools);
        });
    // Still open beside the document: it ends later.
    if (result == kXqzLensDialogStillOpen && session.open) return kXqzNoError;
    // Answered without the dialog's own end (no window to ask in, or it
    // could not be shown): the copy as it stands is kept unless cancelled.
    const bool cancelled = result == kXqzUserCancelled;
    finish_session(!cancelled);
    return cancelled ? kXqzUserCancelled : kXqzNoError;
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
    // A cancelled new layer goes (back to the checkpoint); one the dialog
    // could not be shown for stays.
    return run_dialog(message, layer, true, checkpoint) == kXqzUserCancelled ? kXqzUserCancelled : kXqzNoError;
}

int32_t Options(XqzFloaterMessage* message) {
    if (message->layer == nullptr) return kXqzBadParameter;
    (void)run_dialog(message, message->layer, false, nullptr);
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

LensShell shell(suites, kName, kIdentifier, {MenuHit, Options, Render, UpdateRect});

int32_t ENTRYPOINT(const char* selector, void* message) { return shell.entry(selector, message); }

Plugin plugin(ENTRYPOINT, builtin_interface_version);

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
    liquid_calc_dependents(&ball);
    return add_balls(layer, &ball, 1, amount);
}

} // namespace

namespace {

// Balls added to a layer's field in turn, then the area they changed
// rendered and redrawn once.
int32_t add_balls(void* layer, LiquidMetaball* balls, int count, float amount) {
    if (count <= 0) return kXqzNoError;
    Bound bound;
    bind_layer(layer, bound);
    if (bound.result != kXqzNoError) return release(bound, bound.result);
    XqzRect changed{0, 0, 0, 0};
    bool any = false;
    int32_t result = kXqzNoError;
    for (int i = 0; i < count && result == kXqzNoError; ++i) {
        XqzRect box{};
        if (!liquid_ball_box(&bound.b, &balls[i], &box)) continue;
        const int64_t bytes = int64_t(liquid_ball_work_words(&bound.b, &balls[i], amount)) * 4;
        if (!work_room(bytes)) {
            result = kXqzOutOfMemory;
            break;
        }
        result = liquid_add_ball(&bound.b, &balls[i], amount, dab_buffer, size_t(dab_buffer_size / 4));
        if (result != kXqzNoError) break;
        if (!any) {
            changed = box;
        } else {
            if (box.top < changed.top) changed.top = box.top;
            if (box.left < changed.left) changed.left = box.left;
            if (box.bottom > changed.bottom) changed.bottom = box.bottom;
            if (box.right > changed.right) changed.right = box.right;
        }
        any = true;
    }
    if (any) {
        const int32_t rendered = render_rect(bound, changed);
        if (rendered == kXqzNoError) (void)suites.floater->Redraw(layer, &changed);
        if (result == kXqzNoError) result = rendered;
    }
    return release(bound, result);
}

int32_t render_whole(void* layer) {
    Bound bound;
    bind_layer(layer, bound);
    int32_t result = bound.result;
    if (result == kXqzNoError) result = render_rect(bound, bound.b.clip);
    if (result == kXqzNoError) result = suites.floater->Redraw(layer, nullptr);
    return release(bound, result);
}

// What a dialog's edit may work on: the open dialog's layer, with a usable
// copy of the settings.
int32_t edit_settings(void* layer, const char* block, LiquidSettings& out) {
    if (!dialog_layer(layer) || block == nullptr) return kXqzBadParameter;
    return liquid_read_settings(reinterpret_cast<const uint8_t*>(block), kLiquidSettingsSize, &out);
}

LiquidToolBrush brush_of(const LiquidSettings& chosen) {
    LiquidToolBrush brush{};
    brush.radius = chosen.global_size / 65536 != 0 ? float(chosen.global_size / 65536.0) : brush_radius;
    brush.smoothness =
        chosen.global_smoothness / 65536 != 0 ? float(chosen.global_smoothness / 65536.0) : brush_smoothness;
    brush.amount = float(chosen.global_scale / 65536.0);
    brush.spacing = float(chosen.global_spacing / 65536.0);
    return brush;
}

// A document position in 16.16 made the layer's own, held to the pixel range.
int32_t layer_fixed(int32_t document, int16_t origin) {
    int64_t local = int64_t(document) - int64_t(origin) * 65536;
    const int64_t most = int64_t(32767) * 65536;
    if (local > most) local = most;
    if (local < -most) local = -most;
    return int32_t(local);
}

int32_t layer_origin(void* layer, int16_t& top, int16_t& left) {
    XqzRect global{};
    const int32_t result = suites.floater->GetGlobalRect(layer, &global);
    top = global.top;
    left = global.left;
    return result;
}

constexpr uint16_t kOptionKey = 0x0800;
// The ball kind each stroke tool lays (0: not a stroke tool).
constexpr uint8_t kStrokeKinds[8] = {0, 1, 5, 6, 3, 4, 0, 2};

int32_t stroke_on(void*, void* layer, const char* block, int16_t phase, int32_t x, int32_t y, int32_t pressure,
                  uint16_t modifiers) {
    LiquidSettings chosen{};
    if (int32_t refused = edit_settings(layer, block, chosen)) return refused;
    if (phase < 0 || phase > 2) return kXqzBadParameter;
    if (phase == 2) {
        session.stroke.started = 0;
        return kXqzNoError;
    }
    int16_t top = 0, left = 0;
    if (int32_t result = layer_origin(layer, top, left)) return result;
    const int32_t lx = layer_fixed(x, left), ly = layer_fixed(y, top);
    const LiquidToolBrush brush = brush_of(chosen);
    if (phase == 0) {
        const uint8_t kind = chosen.tool >= 0 && chosen.tool < 8 ? kStrokeKinds[chosen.tool] : 0;
        if (kind == 0) return kXqzCannot;
        const bool option = (modifiers & kOptionKey) != 0;
        liquid_stroke_first(&session.stroke, lx, ly, &brush, kind, option ? 1 : 0);
        // Option at the press also renders the whole layer again first.
        return option ? render_whole(layer) : kXqzNoError;
    }
    // Pressure between none and full; anything else (a bad reading) is full.
    if (pressure < 0 || pressure > 65536) pressure = 65536;
    LiquidMetaball balls[kLiquidStrokeMostBalls];
    const int laid = liquid_stroke_next(&session.stroke, lx, ly, pressure, &brush, balls);
    return add_balls(layer, balls, laid, brush.amount);
}

int32_t ball_on(void*, void* layer, const char* block, int32_t h, int32_t v, int32_t to_h, int32_t to_v,
                uint16_t modifiers) {
    LiquidSettings chosen{};
    if (int32_t refused = edit_settings(layer, block, chosen)) return refused;
    const int32_t most = 32767;
    if (h < -most || h > most || v < -most || v > most || to_h < -most || to_h > most || to_v < -most || to_v > most)
        return kXqzBadParameter;
    int16_t top = 0, left = 0;
    if (int32_t result = layer_origin(layer, top, left)) return result;
    const LiquidToolBrush brush = brush_of(chosen);
    LiquidMetaball ball{};
    // As wide as the drag, up to the widest brush a block may hold.
    if (!liquid_drag_ball(h - left, v - top, to_h - left, to_v - top, brush.smoothness,
                          (modifiers & kOptionKey) != 0 ? 1 : 0, 1000.0f, &ball))
        return kXqzNoError;
    return add_balls(layer, &ball, 1, brush.amount);
}

int32_t clear_on(void*, void* layer) {
    return dialog_layer(layer) ? clear_field(layer) : kXqzBadParameter;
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

} // namespace Zantiq::Orvella::Plugins::Builtin::LiquidLens
