// The metal layer plug-in. The settings are program-wide and follow the
// layer rendered last; each layer's field is its own, in its base picture.
// The metaballs live only while a layer is worked on (a render or a new
// layer): outside that a layer is its block and its two pictures.
#include "plugins/builtin/metaball_layer.h"

#include <cstring>

#include "plugins/builtin/layer_plugin.h"
#include "plugins/builtin/metaball_tools.h"
#include "plugins/builtin/plugin_shell.h"

namespace Zantiq::Orvella::Plugins::Builtin::DodoviVarud {
namespace {

LensSuites suites;
const XqzMetalMapSuite* sMaps = nullptr;
// Imported after the lens suites.
const SuiteImport kMapImport[] = {
    {kXqzMetalMapSuite, kXqzMetalMapSuiteVersion, reinterpret_cast<const void**>(&sMaps)},
};

MetaballSettings settings = metaball_initial_settings();
// Set while the plug-in draws on a layer itself: renders asked for then
// are answered at once.
uint8_t nested_drawing = 0;

void* allocate(void*, int64_t bytes) {
    void* block = nullptr;
    return suites.memory->AllocateBlock(bytes, &block) == kXqzNoError ? block : nullptr;
}
void release(void*, void* block) { (void)suites.memory->DisposeBlock(block); }

// One layer worked on: its pictures, size and place, the metaballs and
// their pool, the map and the three scratch rows. Plain data, closed by
// hand on every path.
struct WorkingSet {
    MetaballCanvas canvas{};
    MetaballLinks balls{};
    MetaballPool* pool = nullptr;
    MetaballMap map{};
    XqzHandle map_handle = nullptr;
    void* layer = nullptr;
};

int32_t open_set(void* layer, WorkingSet& set, int32_t records) {
    set.layer = layer;
    metaball_list_init(&set.balls);
    MetaballCanvas& c = set.canvas;
    c.balls = &set.balls;
    c.field.get_row = suites.picture->GetPictureRow;
    c.field.put_row = suites.picture->PutPictureRow;
    c.sample = suites.picture->GetCompositePixelInterp;
    c.beneath = layer;
    int32_t result = suites.picture->GetFloaterResultPicture(layer, &c.result);
    if (result == kXqzNoError) result = suites.picture->GetFloaterBasePicture(layer, &c.field.base);
    if (result == kXqzNoError && (c.result == nullptr || c.field.base == nullptr)) result = kXqzCannot;
    if (result == kXqzNoError) result = suites.picture->GetPictureSize(c.result, &c.field.rows, &c.field.columns);
    XqzRect global{};
    if (result == kXqzNoError) result = suites.floater->GetGlobalRect(layer, &global);
    if (result != kXqzNoError) return result;
    c.origin_top = global.top;
    c.origin_left = global.left;
    const int64_t bytes = (int64_t(c.field.columns > 0 ? c.field.columns : 0) + 1) * 4;
    void* rows[3] = {allocate(nullptr, bytes), allocate(nullptr, bytes), allocate(nullptr, bytes)};
    c.rowval1 = static_cast<float*>(rows[0]);
    c.rowval2 = static_cast<float*>(rows[1]);
    c.scanbuf = static_cast<uint32_t*>(rows[2]);
    set.pool = metaball_pool_new(int32_t(sizeof(Metaball)), records, allocate, release, nullptr);
    if (c.rowval1 == nullptr || c.rowval2 == nullptr || c.scanbuf == nullptr || set.pool == nullptr)
        return kXqzOutOfMemory;
    return kXqzNoError;
}

// Closes the set; answers `result`.
int32_t close_set(WorkingSet& set, int32_t result) {
    MetaballCanvas& c = set.canvas;
    void* rows[3] = {c.rowval1, c.rowval2, c.scanbuf};
    for (void* row : rows)
        if (row != nullptr) release(nullptr, row);
    c.rowval1 = c.rowval2 = nullptr;
    c.scanbuf = nullptr;
    metaball_list_init(&set.balls);
    metaball_pool_free(set.pool);
    set.pool = nullptr;
    if (set.map_handle != nullptr) (void)suites.memory->DisposHandle(set.map_handle);
    set.map_handle = nullptr;
    c.map = nullptr;
    return result;
}

static_assert(sizeof(Metaball) <= 128, "a metaball record fits the pool's 128-byte slots");

// The map of the settings' metal type, checked before it is used: the
// host's maps by number, the one after them the clone source (map 1 when
// there is none). A type beyond that is refused ('CANT'); a map that cannot
// be had leaves the metal black.
int32_t setup_map(WorkingSet& set) {
    int16_t highest = 0;
    if (sMaps->CountMetalMaps(&highest) != kXqzNoError) highest = 0;
    if (settings.metal_type < 1 || settings.metal_type > highest + 1) return kXqzCannot;
    XqzHandle handle = nullptr;
    if (settings.metal_type == highest + 1 && sMaps->GetCloneSourceMap(&handle) != kXqzNoError) handle = nullptr;
    if (handle == nullptr && sMaps->GetMetalMap(settings.metal_type == highest + 1 ? int16_t(1) : settings.metal_type,
                                                &handle) != kXqzNoError)
        handle = nullptr;
    if (handle == nullptr) return kXqzNoError;
    set.map_handle = handle;
    int64_t size = 0;
    if (*handle != nullptr && suites.host->GetHandleSize(handle, &size) == kXqzNoError &&
        metaball_map_from_block(reinterpret_cast<const uint8_t*>(*handle), size_t(size), &set.map))
        set.canvas.map = &set.map;
    return kXqzNoError;
}

// The layer's block, checked: 0 with its bytes in `block` and its size;
// 'PARM' without one; 'CANT' for one that cannot be read.
int32_t stored_block(void* layer, const uint8_t*& block, size_t& size) {
    XqzHandle handle = nullptr;
    if (int32_t result = suites.floater->GetPackData(layer, &handle)) return result;
    if (handle == nullptr || *handle == nullptr) return kXqzBadParameter;
    int64_t held = 0;
    if (suites.host->GetHandleSize(handle, &held) != kXqzNoError || held < 0) return kXqzCannot;
    block = reinterpret_cast<const uint8_t*>(*handle);
    size = size_t(held);
    return metaball_block_fault(block, size) == nullptr ? kXqzNoError : kXqzCannot;
}

// The block's metaballs appended to the set's list.
int32_t unpack_metaballs(WorkingSet& set, const uint8_t* block) {
    const int32_t n = metaball_block_count(block);
    for (int32_t i = 0; i < n; ++i) {
        auto* ball = static_cast<Metaball*>(metaball_pool_take(set.pool));
        if (ball == nullptr) return kXqzOutOfMemory;
        std::memset(ball, 0, sizeof *ball);
        metaball_read_record(block, i, ball);
        metaball_list_append(&set.balls, ball);
    }
    return kXqzNoError;
}

int32_t draw(WorkingSet& set, const XqzRect& area) {
    const uint8_t was = nested_drawing;
    nested_drawing = 1;
    const int32_t result = metaball_draw(&set.canvas, &settings, &area);
    nested_drawing = was;
    return result;
}

// A new layer's block: the current settings and the set's metaballs.
XqzHandle new_block(const WorkingSet& set) {
    const int64_t size = metaball_block_size(metaball_list_count(&set.balls));
    XqzHandle block = nullptr;
    if (suites.memory->NewHandle(size, &block) != kXqzNoError || block == nullptr || *block == nullptr) return nullptr;
    metaball_write_block(&settings, &set.balls, reinterpret_cast<uint8_t*>(*block));
    return block;
}

// The new layer's field cleared, its pixels transparent, its starting
// metaballs added and drawn, and its block stored (the making is the undo
// step).
int32_t fill_new_layer(WorkingSet& set) {
    MetaballCanvas& c = set.canvas;
    int32_t result = metaball_clear_field(&c.field, c.rowval1);
    const XqzRect whole{0, 0, c.field.rows, c.field.columns};
    if (result == kXqzNoError) result = metaball_paint_rect(&c, &whole, kMetaballClearPixel);
    Metaball start[kStartingMetaballs];
    starting_metaballs(c.field.rows, c.field.columns, start);
    for (const Metaball& made : start) {
        if (result != kXqzNoError) break;
        auto* ball = static_cast<Metaball*>(metaball_pool_take(set.pool));
        if (ball == nullptr) break;
        *ball = made;
        metaball_list_append(&set.balls, ball);
        result = metaball_add_in(&c.field, ball, c.rowval1);
    }
    if (result == kXqzNoError) result = setup_map(set);
    c.interest = whole;
    if (result == kXqzNoError) result = draw(set, whole);
    XqzHandle block = result == kXqzNoError ? new_block(set) : nullptr;
    if (result == kXqzNoError && block == nullptr) result = kXqzOutOfMemory;
    if (result == kXqzNoError) result = suites.floater->Pack(set.layer, block, nullptr);
    else if (block != nullptr) (void)suites.memory->DisposHandle(block);
    if (result == kXqzNoError) (void)suites.floater->SetInterestRect(set.layer, &c.interest);
    return result;
}

// ---- The dialog: an edit of one layer's metaballs while it is open.

int32_t track_on(void*, void* layer, int16_t tool, int16_t phase, int32_t x, int32_t y, int32_t pressure,
                 uint16_t modifiers);
int32_t command_on(void*, void* layer, int16_t what, uint32_t seed, uint16_t modifiers);
int32_t outline_on(void*, void* layer, XqzRect* rect, int16_t* shape);
void finish_on(void*, void* layer, uint8_t ok);

// The dialog open on a layer (one at a time): its metaballs, bound and
// kept for the whole edit, the copy of the settings the dialog shows, the
// settings it opened with (for Reset), and the suites its calls need.
struct Session {
    bool open = false;
    void* layer = nullptr;
    XqzHandle copy = nullptr;
    // Before the layer was made (a new one), or before the named step that
    // keeps the block, the field and the pixels (an existing one).
    void* checkpoint = nullptr;
    bool is_new = false;
    // Set by the first edit the dialog asks for.
    bool edited = false;
    WorkingSet set;
    MetaballEdit edit{};
    MetaballSettings saved{};
    HeldSuites suites;
};
Session session;

bool dialog_layer(const void* layer) { return session.open && layer != nullptr && layer == session.layer; }

// The size of the copy: a block of no metaballs.
constexpr int64_t kCopySize = kMetaballHeaderSize + kMetaballTrailerSize;

void write_copy() {
    if (session.copy == nullptr || *session.copy == nullptr) return;
    MetaballLinks none;
    metaball_list_init(&none);
    metaball_write_block(&settings, &none, reinterpret_cast<uint8_t*>(*session.copy));
}

// The dialog's settings taken from the copy, checked first; 'PARM' for a
// copy that cannot be read.
int32_t take_copy() {
    int64_t size = 0;
    if (session.copy == nullptr || *session.copy == nullptr ||
        suites.host->GetHandleSize(session.copy, &size) != kXqzNoError ||
        size != kCopySize)
        return kXqzBadParameter;
    const auto* block = reinterpret_cast<const uint8_t*>(*session.copy);
    if (metaball_block_fault(block, size_t(size)) != nullptr || metaball_block_count(block) != 0)
        return kXqzBadParameter;
    metaball_read_settings(block, size_t(size), &settings);
    return kXqzNoError;
}

// What the last edit changed drawn and shown; the copy shows the sliders'
// new values.
int32_t show_changes(int32_t result) {
    MetaballEdit& e = session.edit;
    session.edited = true;
    if (e.changed_any) {
        const int32_t drawn = draw(session.set, e.changed);
        if (drawn == kXqzNoError) (void)suites.floater->Redraw(session.layer, &e.changed);
        if (result == kXqzNoError) result = drawn;
        e.changed_any = 0;
    }
    write_copy();
    return result;
}

constexpr HeldSuites::Wanted kHeldSuites[] = {{kXqzBlockSuite, kXqzBlockSuiteVersion},
                                              {kXqzFloaterSuite, kXqzFloaterSuiteVersion},
                                              {kXqzPictureSuite, kXqzPictureSuiteVersion},
                                              {kXqzLensHostSuite, kXqzLensHostSuiteVersion},
                                              {kXqzMetalMapSuite, kXqzMetalMapSuiteVersion}};

// The suites the dialog's calls need stay acquired while it is open, past
// the handler that opened it.
void hold_suites(XqzBasicSuite* basic) { session.suites.hold(basic, kHeldSuites); }

void let_suites_go() { session.suites.release(); }

// An existing layer's edit is one undo step named for the layer, opened
// before anything changes: it keeps the block, the field and the pixels, so
// that undo after OK and Cancel (reverting past it) give all three back.
bool open_named_step(void* layer, const uint8_t* stored, size_t size) {
    XqzHandle old_block = nullptr;
    if (suites.memory->NewHandle(int64_t(size), &old_block) != kXqzNoError || old_block == nullptr) return false;
    std::memcpy(*old_block, stored, size);
    XqzFloaterControlUndo step{};
    step.layer = layer;
    step.pack_data = old_block;
    step.name = kName;
    if (suites.floater->InitUndo(&step) != kXqzNoError) {
        (void)suites.memory->DisposHandle(old_block);
        return false;
    }
    XqzPicture base = nullptr, result = nullptr;
    int16_t rows = 0, columns = 0;
    if (suites.picture->GetFloaterBasePicture(layer, &base) != kXqzNoError || base == nullptr ||
        suites.picture->GetFloaterResultPicture(layer, &result) != kXqzNoError ||
        suites.picture->GetPictureSize(result, &rows, &columns) != kXqzNoError)
        return false;
    XqzFloaterPictureUndo pixels{};
    pixels.picture = base;
    pixels.rect = XqzRect{0, 0, rows, columns};
    pixels.save_now = 1;
    pixels.plane0 = 1;
    if (suites.floater->PicUndo(&pixels, nullptr) != kXqzNoError) return false;
    pixels.picture = layer;
    return suites.floater->PicUndo(&pixels, nullptr) == kXqzNoError;
}

// The dialog's end. OK stores the metaballs and settings in the layer (the
// step is open already, or the making is the step); Cancel goes back to
// the checkpoint, which takes a new layer away and gives an existing one
// its block, field and pixels back.
void finish_session(bool ok) {
    if (!session.open) return;
    session.open = false;
    if (ok && take_copy() != kXqzNoError) ok = false;
    // OK with nothing edited keeps the layer as it is: a new layer stays,
    // an existing one leaves no step.
    const bool unchanged = ok && !session.edited;
    XqzHandle block = ok && !unchanged ? new_block(session.set) : nullptr;
    if (ok && !unchanged && (block == nullptr || suites.floater->Pack(session.layer, block, nullptr) != kXqzNoError)) {
        if (block != nullptr) (void)suites.memory->DisposHandle(block);
        ok = false;
    }
    if (unchanged) {
        settings = session.saved;
        if (!session.is_new && session.checkpoint != nullptr)
            (void)suites.host->RevertToUndoCheckpoint(session.checkpoint);
    } else if (ok) {
        (void)suites.floater->SetInterestRect(session.layer, &session.set.canvas.interest);
    } else {
        settings = session.saved;
        if (session.checkpoint != nullptr) (void)suites.host->RevertToUndoCheckpoint(session.checkpoint);
    }
    (void)close_set(session.set, kXqzNoError);
    if (session.copy != nullptr) (void)suites.memory->DisposHandle(session.copy);
    session.copy = nullptr;
    session.layer = nullptr;
    nested_drawing = 0;
    let_suites_go();
}

void finish_on(void*, void* layer, uint8_t ok) {
    if (dialog_layer(layer)) finish_session(ok != 0);
}

// A document position in 16.16 made the layer's own pixels, held to the
// layer's coordinate range.
float layer_pixel(int32_t document, int16_t origin) {
    double v = double(document) / 65536.0 - double(origin);
    return float(v < -32767.0 ? -32767.0 : v > 32767.0 ? 32767.0 : v);
}

int32_t track_on(void*, void* layer, int16_t tool, int16_t phase, int32_t x, int32_t y, int32_t pressure,
                 uint16_t modifiers) {
    if (!dialog_layer(layer) || phase < 0 || phase > 2) return kXqzBadParameter;
    if (phase == 0 && (tool < kMetaballCircle || tool > kMetaballEraser)) return kXqzBadParameter;
    MetaballEdit& e = session.edit;
    if (phase != 0 && e.drag == 0) return kXqzNoError;
    if (int32_t refused = take_copy()) return refused;
    const MetaballCanvas& c = session.set.canvas;
    const float h = layer_pixel(x, c.origin_left), v = layer_pixel(y, c.origin_top);
    // Pressure between none and full; anything else (a bad reading) is full.
    const float p = pressure >= 0 && pressure <= 65536 ? float(pressure / 65536.0) : 1.0f;
    int32_t result = kXqzNoError;
    if (phase == 0) result = metaball_edit_press(&e, tool, h, v, p, modifiers);
    else if (phase == 1) result = metaball_edit_drag(&e, h, v, p);
    else result = metaball_edit_release(&e, h, v);
    return show_changes(result);
}

int32_t command_on(void*, void* layer, int16_t what, uint32_t seed, uint16_t modifiers) {
    if (!dialog_layer(layer) || what < kXqzMetalRainDrop || what > kXqzMetalRedrawAll) return kXqzBadParameter;
    MetaballEdit& e = session.edit;
    if (e.drag != 0) return kXqzCannot;
    if (what != kXqzMetalReset && what != kXqzMetalClear && what != kXqzMetalDelete && what != kXqzMetalRainDrop)
        if (int32_t refused = take_copy()) return refused;
    int32_t result = kXqzNoError;
    const int16_t had_map = settings.metal_type;
    switch (what) {
    case kXqzMetalRainDrop: {
        uint32_t state = seed;
        result = metaball_edit_rain_drop(&e, &state, modifiers);
        break;
    }
    case kXqzMetalClear: result = metaball_edit_clear(&e); break;
    case kXqzMetalDelete: result = metaball_edit_delete_selected(&e); break;
    case kXqzMetalReset: result = metaball_edit_reset(&e, &session.saved); break;
    case kXqzMetalSizes:
        for (int which = 0; which < 3 && result == kXqzNoError; ++which) result = metaball_edit_scale(&e, which);
        break;
    default: metaball_edit_touch_all(&e); break;
    }
    if (settings.metal_type != had_map || what == kXqzMetalReset || what == kXqzMetalMapChanged) {
        // A map that cannot be had for the type shows map 1's.
        if (session.set.map_handle != nullptr) (void)suites.memory->DisposHandle(session.set.map_handle);
        session.set.map_handle = nullptr;
        session.set.canvas.map = nullptr;
        if (setup_map(session.set) != kXqzNoError) {
            settings.metal_type = 1;
            (void)setup_map(session.set);
        }
        metaball_edit_touch_all(&e);
    }
    return show_changes(result);
}

int32_t outline_on(void*, void* layer, XqzRect* rect, int16_t* shape) {
    if (!dialog_layer(layer) || rect == nullptr || shape == nullptr) return kXqzBadParameter;
    const MetaballEdit& e = session.edit;
    const MetaballCanvas& c = session.set.canvas;
    *shape = e.outline_shape;
    *rect = XqzRect{0, 0, 0, 0};
    if (e.outline_shape == 0) return kXqzNoError;
    auto held = [](int32_t v) { return int16_t(v < -32767 ? -32767 : v > 32767 ? 32767 : v); };
    *rect = XqzRect{held(e.outline.top + c.origin_top), held(e.outline.left + c.origin_left),
                    held(e.outline.bottom + c.origin_top), held(e.outline.right + c.origin_left)};
    return kXqzNoError;
}

// Opens the edit and shows the dialog on it. 0 when it was shown (it may
// still be open: its end comes through finish_on), 'STOP' when it was
// cancelled before the call returned, or the code of what failed.
int32_t run_dialog(XqzFloaterMessage* message, void* layer, bool is_new, void* creation_checkpoint) {
    if (session.open) return kXqzCannot;
    const uint8_t* block = nullptr;
    size_t size = 0;
    if (int32_t result = stored_block(layer, block, size)) return result;
    session.layer = layer;
    session.is_new = is_new;
    session.edit = MetaballEdit{};
    session.edited = false;
    session.checkpoint = creation_checkpoint;
    if (!is_new) {
        session.checkpoint = nullptr;
        (void)suites.host->GetUndoCheckpoint(&session.checkpoint);
        if (!open_named_step(layer, block, size)) {
            // Without a step to hold the field the edit could not be put back.
            if (session.checkpoint != nullptr) (void)suites.host->RevertToUndoCheckpoint(session.checkpoint);
            session.layer = nullptr;
            return kXqzCannot;
        }
        if (stored_block(layer, block, size) != kXqzNoError) return kXqzCannot;
    }
    MetaballSettings read = settings;
    metaball_read_settings(block, size, &read);
    settings = read;
    session.saved = settings;
    nested_drawing = 1;
    session.open = true;
    int32_t result = open_set(layer, session.set, 1000);
    if (result == kXqzNoError) result = setup_map(session.set);
    if (result == kXqzNoError) result = unpack_metaballs(session.set, block);
    MetaballCanvas& c = session.set.canvas;
    if (result == kXqzNoError && suites.floater->GetInterestRect(layer, &c.interest) != kXqzNoError)
        c.interest = XqzRect{0, 0, c.field.rows, c.field.columns};
    if (result == kXqzNoError &&
        (suites.memory->NewHandle(kCopySize, &session.copy) != kXqzNoError || session.copy == nullptr))
        result = kXqzOutOfMemory;
    hold_suites(message->header.basic);
    if (result != kXqzNoError) {
        finish_session(false);
        return result;
    }
    metaball_edit_open(&session.edit, &c, &session.set.balls, session.set.pool, &settings);
    // The window opens showing what the next drop takes (or the chosen
    // drops' values), as it does after every tool action: a new layer's
    // block holds size 0, which no drop is made with.
    metaball_edit_reset_sliders(&session.edit);
    session.saved.global_size = settings.global_size;
    session.saved.global_smoothness = settings.global_smoothness;
    session.saved.global_amount = settings.global_amount;
    write_copy();
    result = call_with_suite<XqzMetalDialogSuite>(
        message->header.basic, kXqzMetalDialogSuite, kXqzMetalDialogSuiteVersion,
        [&](const XqzMetalDialogSuite& dialogs) {
            const XqzMetalDialogTools tools{nullptr, track_on, command_on, outline_on, finish_on};
            return dialogs.ShowMetalDialog(layer, session.copy, is_new ? 1 : 0, &tools);
        });
    if (result == kXqzMetalDialogStillOpen && session.open) return kXqzNoError;
    const bool cancelled = result == kXqzUserCancelled;
    finish_session(!cancelled);
    return cancelled ? kXqzUserCancelled : kXqzNoError;
}

int32_t Options(XqzFloaterMessage* message) {
    if (message->layer == nullptr) return kXqzBadParameter;
    const int32_t result = run_dialog(message, message->layer, false, nullptr);
    return result == kXqzUserCancelled ? kXqzNoError : result;
}

int32_t MenuHit(XqzFloaterMessage* message) {
    void* checkpoint = nullptr;
    (void)suites.host->GetUndoCheckpoint(&checkpoint);
    void* layer = nullptr;
    // The host may ask for a render as soon as the layer exists, before it
    // has a block: the plug-in draws it itself.
    nested_drawing = 1;
    int32_t result =
        suites.floater->NewFloater(message->header.plugin_ref, &layer, kName,
                             kXqzFloaterBlankBase | kXqzFloaterLens | kXqzFloaterFixedCanvas, 0, 0, nullptr);
    if (result == kXqzNoError && layer == nullptr) result = kXqzCannot;
    if (result == kXqzNoError) {
        WorkingSet set;
        result = open_set(layer, set, 200);
        if (result == kXqzNoError) result = fill_new_layer(set);
        result = close_set(set, result);
    }
    nested_drawing = 0;
    if (result != kXqzNoError) {
        if (checkpoint != nullptr) (void)suites.host->RevertToUndoCheckpoint(checkpoint);
        return result;
    }
    message->layer = layer;
    (void)suites.floater->Redraw(layer, nullptr);
    // The new layer's dialog; cancelled, the layer goes (back to the
    // checkpoint).
    if (run_dialog(message, layer, true, checkpoint) != kXqzUserCancelled) return kXqzNoError;
    message->layer = nullptr;
    return kXqzUserCancelled;
}

// The layer's metaballs drawn over the asked area (the whole layer without
// one) from its field; the block is checked before anything is drawn.
int32_t Render(XqzFloaterMessage* message) {
    if (nested_drawing) return kXqzNoError;
    if (message->layer == nullptr) return kXqzBadParameter;
    const uint8_t* block = nullptr;
    size_t size = 0;
    if (int32_t result = stored_block(message->layer, block, size)) return result;
    MetaballSettings read = settings;
    metaball_read_settings(block, size, &read);
    const MetaballSettings kept = settings;
    settings = read;
    WorkingSet set;
    int32_t result = open_set(message->layer, set, 200);
    if (result == kXqzNoError) result = setup_map(set);
    if (result == kXqzNoError) result = unpack_metaballs(set, block);
    MetaballCanvas& c = set.canvas;
    if (result == kXqzNoError && suites.floater->GetInterestRect(message->layer, &c.interest) != kXqzNoError)
        c.interest = XqzRect{0, 0, c.field.rows, c.field.columns};
    XqzRect area{0, 0, c.field.rows, c.field.columns};
    if (message->data != nullptr) area = *static_cast<const XqzRect*>(message->data);
    if (result == kXqzNoError) result = draw(set, area);
    if (result == kXqzNoError) result = suites.floater->SetInterestRect(message->layer, &c.interest);
    // A block that could not be drawn leaves the settings as they were.
    if (result != kXqzNoError) settings = kept;
    return close_set(set, result);
}

// A change beneath reaches the whole layer when the metal refracts it or
// reflects the clone source (which may be the picture beneath); metal that
// only reflects one of the host's maps shows nothing of it, so nothing is
// rendered again.
int32_t UpdateRect(XqzFloaterUpdateMessage* message) {
    if (message->layer == nullptr || message->result == nullptr) return kXqzBadParameter;
    XqzRect size{};
    if (int32_t result = suites.floater->GetSize(message->layer, &size)) return result;
    XqzRect answer{0, 0, int16_t(size.bottom - size.top), int16_t(size.right - size.left)};
    const uint8_t* block = nullptr;
    size_t bytes = 0;
    int16_t highest = 0;
    if (stored_block(message->layer, block, bytes) == kXqzNoError &&
        sMaps->CountMetalMaps(&highest) == kXqzNoError) {
        MetaballSettings stored = settings;
        metaball_read_settings(block, bytes, &stored);
        if (stored.global_refraction == 0 && stored.metal_type <= highest) answer = XqzRect{0, 0, 0, 0};
    }
    *static_cast<XqzRect*>(message->result) = answer;
    return kXqzNoError;
}

LensShell shell(suites, kName, kIdentifier, {MenuHit, Options, Render, UpdateRect}, kMapImport);

int32_t ENTRYPOINT(const char* selector, void* message) { return shell.entry(selector, message); }

Plugin plugin(ENTRYPOINT, builtin_interface_version);

} // namespace

XqzEntryFunction entry_function() { return ENTRYPOINT; }

void starting_metaballs(int16_t rows, int16_t columns, Metaball out[kStartingMetaballs]) {
    // Offsets from the centre and radii, in units of the drop's radius.
    static const float kPlaces[kStartingMetaballs][3] = {
        {0.0f, 0.0f, 1.0f},     {1.15f, -0.45f, 0.75f}, {-1.05f, 0.5f, 0.7f},
        {0.35f, 1.1f, 0.55f},   {2.0f, -0.95f, 0.45f},  {-1.9f, -0.6f, 0.35f},
    };
    float unit = float(rows < columns ? rows : columns) / 8.0f;
    unit = unit < 6.0f ? 6.0f : unit > 120.0f ? 120.0f : unit;
    for (int k = 0; k < kStartingMetaballs; ++k) {
        Metaball& b = out[k];
        std::memset(&b, 0, sizeof b);
        b.center_x = float(columns) / 2.0f + kPlaces[k][0] * unit;
        b.center_y = float(rows) / 2.0f + kPlaces[k][1] * unit;
        b.radius = kPlaces[k][2] * unit;
        b.smoothness = 1.0f;
        b.amount = 1.0f;
        metaball_calc_dependents(&b);
    }
}

} // namespace Zantiq::Orvella::Plugins::Builtin::DodoviVarud
