// The edge effect layer plug-in. The layer's record travels packed; every
// render unpacks a copy, checks its ranges and renders the base picture
// through the engine into the result picture. The kind (1 burn, 2 tear,
// 3 bevel) is the reference each menu item was registered with, handed back
// in every layer message.
#include "plugins/builtin/edge_layer.h"

#include <cstdint>
#include <cstring>
#include <iterator>

#include "plugins/builtin/edge_render.h"
#include "plugins/builtin/edge_settings.h"
#include "plugins/builtin/layer_plugin.h"

namespace Zantiq::Orvella::Plugins::Builtin::Edges {
namespace {

// kImports below gives the shell the address of each of these pointers. ENTRYPOINT brackets its
// own handlers with acquireSuites and releaseSuites, so a helper that uses a suite must run inside
// that bracket.
const XqzBlockSuite* sMemory = nullptr;
const XqzArtMaterialSuite* sArtMaterial = nullptr;
const XqzFloaterSuite* sFloater = nullptr;
const XqzPictureSuite* sPicture = nullptr;
const XqzLensHostSuite* sHost = nullptr;
const XqzEdgeHostSuite* sEdgeHost = nullptr;

const SuiteImport kImports[] = {
    {kXqzBlockSuite, kXqzBlockSuiteVersion, reinterpret_cast<const void**>(&sMemory)},
    {kXqzArtMaterialSuite, kXqzArtMaterialSuiteVersion, reinterpret_cast<const void**>(&sArtMaterial)},
    {kXqzFloaterSuite, kXqzFloaterSuiteVersion, reinterpret_cast<const void**>(&sFloater)},
    {kXqzPictureSuite, kXqzPictureSuiteVersion, reinterpret_cast<const void**>(&sPicture)},
    {kXqzLensHostSuite, kXqzLensHostSuiteVersion, reinterpret_cast<const void**>(&sHost)},
    {kXqzEdgeHostSuite, kXqzEdgeHostSuiteVersion, reinterpret_cast<const void**>(&sEdgeHost)},
};

// Declared ahead of its body because the shell object takes its address while it is being
// constructed.
int32_t AddMenuItems(XqzPluginMessage* message);
BrushShell shell(kImports, int(std::size(kImports)), {AddMenuItems, nullptr, nullptr});

bool same(const char* a, const char* b) { return std::strcmp(a, b) == 0; }
// The reference carries a small integer cast to a pointer, not an address, so it is cast back and
// must not be dereferenced. AddMenuItems makes the opposite cast.
int64_t kind_of(const XqzPluginMessage& header) { return int64_t(reinterpret_cast<intptr_t>(header.plugin_ref)); }

int32_t AddMenuItems(XqzPluginMessage*) {
    // The loop needs the kind constants to be consecutive from burn to bevel. The first
    // registration that fails ends it and its code goes back to the caller.
    for (int64_t kind = kBurn; kind <= kBevel; ++kind) {
        if (int32_t result = add_layer_menu_item(*sFloater, reinterpret_cast<void*>(intptr_t(kind)), kind_name(kind),
                                                 kind_identifier(kind)))
            return result;
    }
    return kXqzNoError;
}

// The settings handle of a layer, unpacked; 'CANT' without one of 120 bytes.
int32_t read_record(void* layer, EdgeRecord& record) {
    // The handle stays the layer's own: it is read here and not disposed. The size must match
    // exactly, whereas set_defaults also accepts a longer handle.
    XqzHandle block = nullptr;
    if (int32_t result = sFloater->GetPackData(layer, &block)) return result;
    int64_t held = 0;
    if (block == nullptr || *block == nullptr || sHost->GetHandleSize(block, &held) != kXqzNoError ||
        held != int64_t(kRecordSize))
        return kXqzCannot;
    unpack(reinterpret_cast<const uint8_t*>(*block), record);
    // The layer comes from the call and not from the stored bytes, because do_edge_effect renders
    // into whatever record.floater names.
    record.floater = layer;
    return kXqzNoError;
}

// The caller owns the handle until Pack or NewFloater accepts it, and disposes it when that call
// fails. Null is the one sign of failure, which the callers report as out of memory.
XqzHandle new_handle(const EdgeRecord& record) {
    XqzHandle block = nullptr;
    if (sMemory->NewHandle(int64_t(kRecordSize), &block) != kXqzNoError || block == nullptr || *block == nullptr)
        return nullptr;
    pack(record, reinterpret_cast<uint8_t*>(*block));
    return block;
}

// The base picture into `pixels` (rows x columns), through the layer suite
// (the picture suite does not take a base picture, which has left the
// document's list); what the base does not cover reads transparent.
int32_t read_base(void* layer, int rows, int columns, uint32_t* pixels) {
    // A top byte of 255 means fully transparent, and the blending code skips such pixels. The fill
    // comes first so that pixels the suite leaves alone hold a defined value.
    std::fill(pixels, pixels + size_t(rows) * size_t(columns), 0xFFFFFFFFu);
    const XqzRect rect{0, 0, int16_t(rows), int16_t(columns)};
    XqzFloaterPicture picture{0, 0, int16_t(rows), int16_t(columns), pixels};
    return sFloater->GetBaseFloaterRect(layer, &rect, &picture);
}

int32_t write_result(void* layer, int rows, int columns, uint32_t* pixels) {
    XqzPicture result_picture = nullptr;
    if (int32_t result = sPicture->GetFloaterResultPicture(layer, &result_picture)) return result;
    // Rows go out one at a time and the first failure stops the loop, so rows already put stay in
    // the result picture. Redrawing is left to the caller, which does it only after full success.
    for (int v = 0; v < rows; ++v)
        if (int32_t result = sPicture->PutPictureRow(result_picture, kPictureLayerColor, int16_t(v), 0,
                                                     int16_t(columns), pixels + size_t(v) * size_t(columns)))
            return result;
    return kXqzNoError;
}

void redraw(void* layer) { (void)sFloater->Redraw(layer, nullptr); }

// The layer's base picture shown unchanged.
int32_t show_base(void* layer) {
    XqzRect size{};
    if (int32_t result = sFloater->GetSize(layer, &size)) return result;
    const int rows = size.bottom - size.top, columns = size.right - size.left;
    // An empty layer has nothing to copy and counts as success, and no block of zero bytes is
    // asked for.
    if (rows < 1 || columns < 1) return kXqzNoError;
    void* block = nullptr;
    // The cast on the first factor makes the whole product 64-bit. One block serves both steps,
    // filled by read_base and then written out unchanged.
    if (sMemory->AllocateBlock(int64_t(rows) * columns * 4, &block) != kXqzNoError || block == nullptr)
        return kXqzOutOfMemory;
    auto* pixels = static_cast<uint32_t*>(block);
    int32_t result = read_base(layer, rows, columns, pixels);
    if (result == kXqzNoError) result = write_result(layer, rows, columns, pixels);
    (void)sMemory->DisposeBlock(block);
    if (result == kXqzNoError) redraw(layer);
    return result;
}

// The work planes, allocated through the block suite and freed by `free`.
struct Blocks {
    // There is one slot for each take in do_edge_effect, eight in all, so another plane needs a
    // larger array. There is no destructor: every way out after the first take has to call free.
    void* held[8] = {};
    int count = 0;
    template <typename T>
    bool take(size_t bytes, T*& out) {
        out = nullptr;
        // Zero bytes succeeds and leaves the pointer null. That is how a plane the effect does not
        // need is marked, and do_edge_effect later tests texture and pattern for null.
        if (bytes == 0) return true;
        void* block = nullptr;
        if (sMemory->AllocateBlock(int64_t(bytes), &block) != kXqzNoError || block == nullptr) return false;
        held[count++] = block;
        out = static_cast<T*>(block);
        return true;
    }
    void free() {
        for (int i = 0; i < count; ++i) (void)sMemory->DisposeBlock(held[i]);
        // Resetting the count makes a second call harmless. The pointers handed out by take are
        // not cleared, so the planes must not be read after this.
        count = 0;
    }
};

// Renders a layer's effect from a record; the layer shows its base picture
// when the record cannot be rendered. Running out of memory is told here
// unless the caller tells its failures itself (`tell` false: the dialog).
int32_t do_edge_effect(EdgeRecord& record, bool tell = true) {
    void* layer = record.floater;
    if (record_fault(record) != nullptr) {
        (void)show_base(layer);
        return kXqzBadParameter;
    }
    if (record.effectOff) return show_base(layer);
    // The test uses the content size held in the record, not the layer's present size. A content
    // of 1 by 3 pixels is refused, while 2 by 2 gives 4 and is rendered.
    if (std::min(record.rows, record.cols) < 1 || int(record.rows) * int(record.cols) < 4) {
        (void)show_base(layer);
        return kXqzCannot;
    }
    EdgeParams p;
    prepare_params(record, p);
    XqzRect size{};
    if (int32_t result = sFloater->GetSize(layer, &size)) return result;
    int rows = size.bottom - size.top, columns = size.right - size.left;
    // A bevel reaching beyond the content grows the layer about its centre.
    if (record.effectKind == kBevel && (rows != p.pRows || columns != p.pCols)) {
        // The difference is split between opposite sides, with the odd pixel going to the bottom
        // or right: a dy of 5 gives 2 above and 3 below. A negative difference shrinks the layer
        // in the same way. If either call fails, rows and columns keep their earlier values and
        // the render goes on at that size.
        const int dy = p.pRows - rows, dx = p.pCols - columns;
        const XqzRect amounts{int16_t(dy / 2), int16_t(dx / 2), int16_t(dy - dy / 2), int16_t(dx - dx / 2)};
        if (sFloater->SetSize(layer, &amounts) == kXqzNoError && sFloater->GetSize(layer, &size) == kXqzNoError) {
            rows = size.bottom - size.top;
            columns = size.right - size.left;
        }
    }
    // The planes are the layer's size, grown or not.
    p.pRows = rows;
    p.pCols = columns;
    // Vertices are the corners of pixels, so their grid has one more row and one more column than
    // the picture.
    p.vRows = rows + 1;
    p.vCols = columns + 1;
    int16_t patternRows = 0, patternCols = 0;
    if (record.effectKind == kBevel && record.reflection > 0) {
        (void)sArtMaterial->GetPatternSize(&patternRows, &patternCols);
        // Each side is raised to at least 2 and then held to the layer's own size: a pattern 64
        // high over a layer of 40 rows is taken as 40. The zeros left by a failed size query
        // become 2.
        patternRows = int16_t(std::min<int>(std::max<int>(patternRows, 2), rows));
        patternCols = int16_t(std::min<int>(std::max<int>(patternCols, 2), columns));
    }
    PlaneSizes sizes;
    Blocks blocks;
    EdgePlanes planes;
    planes.pRows = rows;
    planes.pCols = columns;
    planes.vRows = p.vRows;
    planes.vCols = p.vCols;
    uint8_t* texture = nullptr;
    uint32_t* pattern = nullptr;
    // plane_sizes has to run first because the takes read its results, and the short circuit
    // ensures that. A total that is too large ends in the same branch as a failed allocation.
    if (!plane_sizes(record, p, patternRows, patternCols, sizes) || !blocks.take(sizes.pixels, planes.pixels) ||
        !blocks.take(sizes.vertices, planes.vertices) || !blocks.take(sizes.heights, planes.heights) ||
        !blocks.take(sizes.edger, planes.edger) || !blocks.take(sizes.vertexZ, planes.vertexZ) ||
        !blocks.take(sizes.smooth, planes.smooth) || !blocks.take(sizes.texture, texture) ||
        !blocks.take(sizes.pattern, pattern)) {
        // The planes go back before show_base runs, since it allocates a block of its own and
        // memory is already short.
        blocks.free();
        if (tell) (void)sEdgeHost->EdgeAlert();
        (void)show_base(layer);
        return kXqzOutOfMemory;
    }
    int32_t result = read_base(layer, rows, columns, planes.pixels);
    // The paper and pattern are fetched only when their planes were allocated, and only while no
    // earlier step has failed.
    if (result == kXqzNoError && texture) {
        AM1Data paper{XqzRect{0, 0, int16_t(rows), int16_t(columns)}, texture};
        result = sArtMaterial->GetPaper(&paper);
        planes.texture = texture;
    }
    if (result == kXqzNoError && pattern) {
        AM4Data data{XqzRect{0, 0, patternRows, patternCols}, pattern};
        result = sArtMaterial->GetPattern(&data);
        planes.pattern = pattern;
        planes.patternRows = patternRows;
        planes.patternCols = patternCols;
    }
    if (result != kXqzNoError) {
        blocks.free();
        (void)show_base(layer);
        return result;
    }
    // The render works in place on planes.pixels. The seed is computed from the record, so the
    // same settings give the same ragged edge at each redo, undo or reopening.
    render_edges(record, p, planes, record_seed(record));
    result = write_result(layer, rows, columns, planes.pixels);
    blocks.free();
    if (result == kXqzNoError) redraw(layer);
    return result;
}

// The stored defaults of the kind, else the built-in ones.
int32_t set_defaults(EdgeRecord& record) {
    XqzHandle stored = nullptr;
    uint8_t name[32];
    XqzAddFloaterData unused;
    // effectKind must be set before this function is called, since it chooses the name under which
    // defaults are looked up. Only the second name buffer is used afterwards.
    fill_item_names(unused.name, name, "", kind_identifier(record.effectKind));
    int64_t held = 0;
    if (sFloater->GetDefaults(name, &stored) == kXqzNoError && stored != nullptr && *stored != nullptr &&
        sHost->GetHandleSize(stored, &held) == kXqzNoError && held >= int64_t(kRecordSize)) {
        // The stored values go into a copy that starts from the record, so fields they do not set
        // keep their present values and the record stays untouched until the copy has passed its
        // check. The stored handle is disposed on either path.
        EdgeRecord candidate = record;
        apply_stored_defaults(reinterpret_cast<const uint8_t*>(*stored), candidate);
        (void)sMemory->DisposHandle(stored);
        // Stored defaults out of range are passed over.
        if (record_fault(candidate) == nullptr) {
            record = candidate;
            return kXqzNoError;
        }
    } else if (stored != nullptr) {
        (void)sMemory->DisposHandle(stored);
    }
    return set_builtin_defaults(record) ? kXqzNoError : kXqzBadParameter;
}

// The record the open dialog's layer was last rendered with.
EdgeRecord dialog_rendered;
bool redo_effect = false;

int32_t dialog_redo(void* layer, const uint8_t* proposed, uint8_t forced) {
    // edge_dialog sets dialog_rendered.floater before the dialog opens and clears it afterwards,
    // so a call for another layer, or after the dialog has closed, is refused.
    if (layer == nullptr || proposed == nullptr || layer != dialog_rendered.floater) return kXqzBadParameter;
    EdgeRecord next;
    unpack(proposed, next);
    next.floater = layer;
    // The kind is that of the open dialog, whatever the proposed bytes say.
    next.effectKind = dialog_rendered.effectKind;
    if (record_fault(next) != nullptr) return kXqzBadParameter;
    uint8_t a[kRecordSize], b[kRecordSize];
    pack(dialog_rendered, a);
    pack(next, b);
    // Switching showEdger or effectOff renders even with the preview off. Otherwise a render needs
    // the preview on and a difference at byte 32 or later, as differences in earlier bytes do not
    // count.
    if (!forced && !redo_effect && next.showEdger == dialog_rendered.showEdger &&
        next.effectOff == dialog_rendered.effectOff) {
        // The proposal is not stored here, so dialog_rendered goes on describing the last render
        // and the next comparison is made against that.
        if (!next.preview) return kXqzNoError;
        if (std::memcmp(a + 32, b + 32, kRecordSize - 32) == 0) return kXqzNoError;
    }
    redo_effect = false;
    dialog_rendered = next;
    // The dialog tells the user when this fails.
    return do_edge_effect(dialog_rendered, false);
}

int32_t dialog_profile(const uint8_t* proposed, int16_t width, int16_t height, uint32_t* pixels) {
    if (proposed == nullptr) return kXqzBadParameter;
    EdgeRecord record;
    unpack(proposed, record);
    return draw_profile(record, width, height, pixels) ? kXqzNoError : kXqzBadParameter;
}

const XqzEdgeDialogCalls kDialogCalls = {dialog_redo, dialog_profile};

// Runs the kind's dialog on a copy of the record; on OK the record takes
// the choice (checked), on cancel it is left as it was.
int32_t edge_dialog(EdgeRecord& record, bool is_new) {
    uint8_t working[kRecordSize];
    // The dialog edits these bytes in place. They live on this stack frame, so the request holds
    // good only until ShowEdgeDialog returns.
    pack(record, working);
    dialog_rendered = record;
    XqzEdgeDialogRequest request{};
    request.layer = record.floater;
    request.settings = working;
    request.calls = &kDialogCalls;
    request.is_new = is_new ? 1 : 0;
    const int32_t result = sEdgeHost->ShowEdgeDialog(&request);
    // Clearing the layer closes dialog_redo to further calls before the result is looked at.
    dialog_rendered.floater = nullptr;
    if (result != kXqzNoError) {
        // The layer shows its stored settings again.
        (void)do_edge_effect(record);
        return result;
    }
    EdgeRecord chosen;
    unpack(working, chosen);
    // The layer, the kind and effectDone are taken from the record again, so the dialog's bytes
    // cannot change them.
    chosen.floater = record.floater;
    chosen.effectKind = record.effectKind;
    chosen.effectDone = record.effectDone;
    if (record_fault(chosen) != nullptr) {
        (void)do_edge_effect(record);
        return kXqzBadParameter;
    }
    record = chosen;
    (void)do_edge_effect(record);
    return kXqzNoError;
}

// Sizes, defaults and the first render of a new layer, its dialog, and its
// settings stored.
int32_t one_pack_round(int64_t kind, void* layer) {
    XqzRect size{};
    if (int32_t result = sFloater->GetSize(layer, &size)) return result;
    EdgeRecord record;
    record.rows = int16_t(size.bottom - size.top);
    record.cols = int16_t(size.right - size.left);
    // The longer side, but at least 1, so that an empty layer does not yield a size of zero.
    record.size = std::max(std::max(int16_t(1), record.rows), record.cols);
    record.floater = layer;
    record.effectKind = kind;
    (void)set_defaults(record);
    // The dialog opens only after a successful first render. After a failed one the record is
    // still packed, with effectDone 0, and Options then refuses to edit that layer.
    record.effectDone = do_edge_effect(record) == kXqzNoError ? 1 : 0;
    if (record.effectDone) {
        // Cancel leaves before anything is packed, and MenuHit then takes the whole layer back.
        if (int32_t result = edge_dialog(record, true)) return result;
    }
    XqzHandle block = new_handle(record);
    if (block == nullptr) return kXqzOutOfMemory;
    const int32_t result = sFloater->Pack(layer, block, nullptr);
    // Once Pack has succeeded the handle is the layer's, so it is disposed only on failure.
    if (result != kXqzNoError) (void)sMemory->DisposHandle(block);
    return result;
}

int32_t MenuHit(XqzFloaterMessage* message) {
    const int64_t kind = kind_of(message->header);
    if (kind < kBurn || kind > kBevel) return kXqzBadParameter;
    // The checkpoint is taken before the layer exists, so going back to it on cancel removes the
    // layer as well. Other errors do not revert.
    void* checkpoint = nullptr;
    (void)sHost->GetUndoCheckpoint(&checkpoint);
    // These settings only give the new layer something to hold: its size is not known yet, and
    // one_pack_round builds a full record once the layer is there.
    EdgeRecord initial;
    initial.effectKind = kind;
    (void)set_defaults(initial);
    XqzHandle block = new_handle(initial);
    if (block == nullptr) return kXqzOutOfMemory;
    void* layer = nullptr;
    const int32_t made = sFloater->NewFloater(message->header.plugin_ref, &layer, kind_name(kind),
                                              kXqzFloaterOnSelection, 0, 0, block);
    if (made != kXqzNoError || layer == nullptr) {
        (void)sMemory->DisposHandle(block);
        return made != kXqzNoError ? made : kXqzCannot;
    }
    message->layer = layer;
    const int32_t result = one_pack_round(kind, layer);
    if (result == kXqzUserCancelled && checkpoint != nullptr) (void)sHost->RevertToUndoCheckpoint(checkpoint);
    return result;
}

int32_t Options(XqzFloaterMessage* message) {
    const int64_t kind = kind_of(message->header);
    void* layer = message->layer;
    if (layer == nullptr) return kXqzBadParameter;
    EdgeRecord record;
    const bool read = read_record(layer, record) == kXqzNoError && record_fault(record) == nullptr;
    if (!read || !record.effectDone) {
        (void)sEdgeHost->EdgeAlert();
        return kXqzCannot;
    }
    // The kind of the menu item wins when it is in range, otherwise the one in the record stands.
    // Overhang belongs to the bevel alone and is cleared for the other kinds.
    record.effectKind = kind >= kBurn && kind <= kBevel ? kind : record.effectKind;
    if (record.effectKind != kBevel) record.overhang = 0;
    XqzHandle before = nullptr;
    if (int32_t result = sFloater->GetPackData(layer, &before)) return result;
    if (int32_t result = edge_dialog(record, false)) return result;
    // Both handles are allocated before the undo step starts, so running out of memory leaves the
    // stored settings as they were.
    XqzHandle next = new_handle(record);
    if (next == nullptr) return kXqzOutOfMemory;
    // The undo step keeps the settings before the change.
    XqzHandle kept = nullptr;
    if (sMemory->NewHandle(int64_t(kRecordSize), &kept) != kXqzNoError || kept == nullptr || *kept == nullptr) {
        (void)sMemory->DisposHandle(next);
        return kXqzOutOfMemory;
    }
    std::memcpy(*kept, *before, kRecordSize);
    XqzFloaterControlUndo step{};
    step.layer = layer;
    step.pack_data = kept;
    step.name = kind_name(record.effectKind);
    // On failure both handles are still owned here and are disposed. On success the undo step
    // holds the old settings, and the new ones are packed into the layer.
    if (int32_t result = sFloater->InitUndo(&step)) {
        (void)sMemory->DisposHandle(kept);
        (void)sMemory->DisposHandle(next);
        return result;
    }
    (void)sFloater->Pack(layer, next, nullptr);
    return kXqzNoError;
}

int32_t UpdateUndo(XqzFloaterUndoMessage* message) {
    EdgeRecord record;
    // The picture is rendered afresh from the settings the layer holds when the message arrives. A
    // missing layer or an unreadable record is passed over and still reported as success.
    if (message->layer != nullptr && read_record(message->layer, record) == kXqzNoError)
        (void)do_edge_effect(record);
    return kXqzNoError;
}

int32_t ENTRYPOINT(const char* selector, void* raw) {
    auto* header = static_cast<XqzPluginMessage*>(raw);
    if (selector == nullptr || header == nullptr) return kXqzBadParameter;
    const bool menu_hit = same(selector, kXqzFloaterMenuHitSelector), options = same(selector, kXqzFloaterOptionsSelector);
    const bool undo = same(selector, kXqzFloaterUndoSelector) || same(selector, kXqzFloaterRedoSelector);
    // The result picture is always kept rendered: render, resize, update
    // areas, lock and unlock need nothing.
    if (same(selector, kXqzFloaterRenderSelector) || same(selector, kXqzFloaterResizeSelector) ||
        same(selector, kXqzFloaterUpdateRectSelector) || same(selector, kXqzLockSelector) ||
        same(selector, kXqzUnlockSelector))
        return kXqzNoError;
    // Selectors not handled here go to the shell, which was given AddMenuItems. The suites are
    // acquired below only for the menu, options and undo or redo messages.
    if (!(menu_hit || options || undo)) return shell.entry(selector, raw);
    if (header->basic == nullptr) return kXqzBadParameter;
    if (int32_t result = shell.acquireSuites(header->basic)) return result;
    int32_t result = kXqzNoError;
    if (menu_hit) result = MenuHit(static_cast<XqzFloaterMessage*>(raw));
    else if (options) result = Options(static_cast<XqzFloaterMessage*>(raw));
    else result = UpdateUndo(static_cast<XqzFloaterUndoMessage*>(raw));
    (void)shell.releaseSuites(header->basic);
    return result;
}

Plugin plugin(ENTRYPOINT, builtin_interface_version);

} // namespace

XqzEntryFunction entry_function() { return ENTRYPOINT; }

} // namespace Zantiq::Orvella::Plugins::Builtin::Edges
