// The lens layer plug-ins' shared protocol.
#include "plugins/builtin/layer_plugin.h"

#include <algorithm>
#include <iterator>

#include "plugins/builtin/brightness_contrast_layer.h"
#include "plugins/builtin/equalize_kernels.h"
#include "plugins/builtin/equalize_layer.h"
#include "plugins/builtin/glass_layer.h"
#include "plugins/builtin/liquid_lens_layer.h"
#include "plugins/builtin/posterize_layer.h"

namespace Zantiq::Orvella::Plugins::Builtin {

namespace {

bool same(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

// The lens suites in import order, then `more` (the constructors see that they fit).
int copy_lens_imports(LensSuites& suites, std::span<const SuiteImport> more, SuiteImport (&out)[kMaxImports]) {
    // Each entry holds the address of a pointer inside `suites`, so that object must stay in place
    // for as long as the import table is used.
    const SuiteImport lens[] = {
        {kXqzBlockSuite, kXqzBlockSuiteVersion, reinterpret_cast<const void**>(&suites.memory)},
        {kXqzFloaterSuite, kXqzFloaterSuiteVersion, reinterpret_cast<const void**>(&suites.floater)},
        {kXqzPictureSuite, kXqzPictureSuiteVersion, reinterpret_cast<const void**>(&suites.picture)},
        {kXqzLensHostSuite, kXqzLensHostSuiteVersion, reinterpret_cast<const void**>(&suites.host)}};
    int count = 0;
    for (const SuiteImport& import : lens) out[count++] = import;
    for (const SuiteImport& import : more) out[count++] = import;
    return count;
}

// The shell's start-up adds nothing itself: the lens shell registers the
// menu item once the start-up has succeeded.
int32_t no_brushes(XqzPluginMessage*) { return kXqzNoError; }

} // namespace

// copy_lens_imports fills imports_ while the arguments of shell_ are evaluated, and its count
// tells shell_ how many entries are in use: the four lens suites plus those in `more`.
LensShell::LensShell(LensSuites& suites, const char* menu_name, const char* identifier, LensHandlers handlers,
                     std::span<const SuiteImport> more)
    : suites_(suites), menu_name_(menu_name), identifier_(identifier), handlers_(handlers),
      shell_(imports_, copy_lens_imports(suites, more, imports_), {no_brushes, nullptr, nullptr}) {}

// Sorts the selectors into three groups: lock and unlock are answered at once, the four lens
// selectors go to the handlers with the suites acquired around the call, and the rest go to the
// inner shell.
int32_t LensShell::entry(const char* selector, void* raw) {
    auto* header = static_cast<XqzPluginMessage*>(raw);
    if (selector == nullptr || header == nullptr) return kXqzBadParameter;
    const bool menu_hit = same(selector, kXqzFloaterMenuHitSelector), options = same(selector, kXqzFloaterOptionsSelector);
    const bool render = same(selector, kXqzFloaterRenderSelector), update = same(selector, kXqzFloaterUpdateRectSelector);
    // Lock and unlock (a stroke on the layer) need nothing of a lens.
    if (same(selector, kXqzLockSelector) || same(selector, kXqzUnlockSelector)) return kXqzNoError;
    // These selectors return before the lens path, so `raw` is read here only as the common
    // message header, not as a floater message.
    if (!(menu_hit || options || render || update)) {
        const int32_t result = shell_.entry(selector, raw);
        // A failed start-up returns its own code and adds no menu item. After a successful one the
        // item is added through suites_.floater, which start-up must therefore have filled in.
        if (result != kXqzNoError || !same(selector, kXqzStartupSelector)) return result;
        return add_layer_menu_item(*suites_.floater, header->plugin_ref, menu_name_, identifier_);
    }
    if (header->basic == nullptr) return kXqzBadParameter;
    // The handlers use the suite pointers without testing them, so a failed acquire has to return
    // before any handler runs. Past this point each path reaches the release below.
    if (int32_t result = shell_.acquireSuites(header->basic)) return result;
    auto* message = static_cast<XqzFloaterMessage*>(raw);
    int32_t result = kXqzNoError;
    // The first three handlers are called without a null test and must be supplied. Only
    // update_rect may be null, in which case the changed area clipped to the layer is the answer.
    if (menu_hit) result = handlers_.menu_hit(message);
    else if (options) result = handlers_.options(message);
    else if (render) result = handlers_.render(message);
    else if (handlers_.update_rect != nullptr) result = handlers_.update_rect(static_cast<XqzFloaterUpdateMessage*>(raw));
    else result = answer_covered_area(suites_, static_cast<XqzFloaterUpdateMessage*>(raw));
    (void)shell_.releaseSuites(header->basic);
    // The handler's code is what the caller gets; a failure to release the suites does not replace
    // it.
    return result;
}

// The data is zeroed first, so a field that fill_item_names does not set reaches the host as zero.
int32_t add_layer_menu_item(const XqzFloaterSuite& floater, void* ref, const char* name, const char* identifier) {
    XqzAddFloaterData data;
    std::memset(&data, 0, sizeof data);
    fill_item_names(data.name, data.identifier, name, identifier);
    return floater.AddMenuItem(ref, &data, 0);
}

// The stored block must be exactly `size` bytes: a 12-byte block read as 16 answers kXqzCannot.
// `out` is written only on success, and the layer's block is neither changed nor disposed of.
int32_t read_settings(const LensSuites& suites, void* layer, size_t size, uint8_t* out) {
    XqzHandle block = nullptr;
    if (int32_t result = suites.floater->GetPackData(layer, &block)) return result;
    int64_t held = 0;
    if (block == nullptr || *block == nullptr || suites.host->GetHandleSize(block, &held) != kXqzNoError ||
        held != int64_t(size))
        return kXqzCannot;
    std::memcpy(out, *block, size);
    return kXqzNoError;
}

// The caller owns the returned handle until a layer takes it over, and must dispose of it if no
// layer is made.
XqzHandle new_settings(const LensSuites& suites, const uint8_t* bytes, size_t size) {
    XqzHandle block = nullptr;
    if (suites.memory->NewHandle(int64_t(size), &block) != kXqzNoError || block == nullptr || *block == nullptr)
        return nullptr;
    std::memcpy(*block, bytes, size);
    return block;
}

int32_t new_lens_layer(const LensSuites& suites, void* plugin_ref, const char* name, const uint8_t* defaults,
                       size_t size, void** layer, void** checkpoint) {
    *layer = nullptr;
    *checkpoint = nullptr;
    (void)suites.host->GetUndoCheckpoint(checkpoint);
    // The checkpoint is taken before this allocation. A failure here has made no layer, so there
    // is nothing to revert.
    XqzHandle block = new_settings(suites, defaults, size);
    if (block == nullptr) return kXqzCannot;
    // On success the settings block goes with the new layer and must not be disposed of here. On
    // failure it still belongs to this function, which frees it after reverting.
    const int32_t result = suites.floater->NewFloater(plugin_ref, layer, name, kXqzFloaterLens, 0, 0, block);
    if (result == kXqzNoError && *layer != nullptr) return kXqzNoError;
    if (*checkpoint != nullptr) (void)suites.host->RevertToUndoCheckpoint(*checkpoint);
    (void)suites.memory->DisposHandle(block);
    *layer = nullptr;
    // This can be kXqzNoError when the host reported success but gave no layer, so callers must
    // test the layer pointer as well as the code.
    return result;
}

// A null return means that no layer was made, and `code` says why, though it may still be
// kXqzNoError. `checkpoint` is filled in as by new_lens_layer, so a caller can undo the layer
// later.
void* new_menu_hit_layer(const LensSuites& suites, XqzFloaterMessage* message, const char* name,
                         const uint8_t* defaults, size_t size, void** checkpoint, int32_t* code) {
    void* layer = nullptr;
    *code = new_lens_layer(suites, message->header.plugin_ref, name, defaults, size, &layer, checkpoint);
    if (*code != kXqzNoError || layer == nullptr) return nullptr;
    message->layer = layer;
    return layer;
}

// Works a row at a time through one buffer: the composite beneath is read into it, mapped in place
// and written to the layer's own picture. A layer 200 columns wide needs 800 bytes, whatever its
// height.
int32_t render_through_table(const LensSuites& suites, void* layer, const uint8_t table[256]) {
    XqzRect size{};
    if (int32_t result = suites.floater->GetSize(layer, &size)) return result;
    const int rows = size.bottom - size.top, columns = size.right - size.left;
    // An empty layer counts as rendered, and returning here avoids asking for a block of zero or
    // negative size.
    if (rows < 1 || columns < 1) return kXqzNoError;
    XqzPicture result_picture = nullptr;
    if (int32_t result = suites.picture->GetFloaterResultPicture(layer, &result_picture)) return result;
    void* block = nullptr;
    if (suites.memory->AllocateBlock(int64_t(columns) * 4, &block) != kXqzNoError || block == nullptr)
        return kXqzOutOfMemory;
    auto* row = static_cast<uint32_t*>(block);
    int32_t result = kXqzNoError;
    // Rows are numbered from the layer rectangle's own top, not from 0. The first failing write
    // ends the loop, and rows already written stay written.
    for (int v = size.top; v < size.bottom && result == kXqzNoError; ++v) {
        result = suites.picture->GetCompositeRow(layer, int16_t(v), size.left, int16_t(columns), row);
        // This one code is taken as a row with nothing to read: it becomes white and goes through
        // the table like the others. Any other failure stops the render.
        if (result == kXqzBadParameter) {
            std::fill(row, row + columns, 0xFFFFFFFFu);
            result = kXqzNoError;
        }
        if (result != kXqzNoError) break;
        tone_map_row(table, row, columns);
        result = suites.picture->PutPictureRow(result_picture, kPictureLayerColor, int16_t(v), size.left,
                                               int16_t(columns), row);
    }
    (void)suites.memory->DisposeBlock(block);
    // The loop is left by its condition or by break, not by return, so the row buffer is disposed
    // of on success and failure alike.
    return result;
}

int32_t render_settings(const LensSuites& suites, void* layer, const uint8_t* block, bool (*usable)(const uint8_t*),
                        void (*table)(const uint8_t*, uint8_t[256])) {
    uint8_t tones[256];
    // The check comes first because `table` builds its 256 entries from the block's contents and
    // has no way to report a bad one.
    if (!usable(block)) return kXqzCannot;
    table(block, tones);
    return render_through_table(suites, layer, tones);
}

int32_t render_stored_settings(const LensSuites& suites, void* layer, size_t size, bool (*usable)(const uint8_t*),
                               void (*table)(const uint8_t*, uint8_t[256])) {
    uint8_t block[64];
    // read_settings copies `size` bytes into this fixed buffer, so a kind with more than 64 bytes
    // of settings is refused before the copy.
    if (size > sizeof block) return kXqzCannot;
    if (int32_t result = read_settings(suites, layer, size, block)) return result;
    return render_settings(suites, layer, block, usable, table);
}

int32_t render_with_dialog(const LensSuites& suites, const PreviewingDialog& dialog, void* layer, size_t size,
                           bool (*usable)(const uint8_t*), void (*table)(const uint8_t*, uint8_t[256])) {
    // While the dialog is open, its own layer is drawn from the working copy, so unsaved changes
    // show. `copy` must therefore hold a live block whenever `open` is set for a layer.
    if (dialog.open && layer == dialog.layer)
        return render_settings(suites, layer, reinterpret_cast<const uint8_t*>(*dialog.copy), usable, table);
    // Other layers are skipped while a dialog is open: they report success and keep the pixels
    // they have.
    if (dialog.open) return kXqzNoError;
    return render_stored_settings(suites, layer, size, usable, table);
}

int32_t render_message_with_dialog(const LensSuites& suites, const PreviewingDialog& dialog,
                                   const XqzFloaterMessage* message, size_t size, bool (*usable)(const uint8_t*),
                                   void (*table)(const uint8_t*, uint8_t[256])) {
    if (message->layer == nullptr) return kXqzBadParameter;
    return render_with_dialog(suites, dialog, message->layer, size, usable, table);
}

// Suits lenses whose pixels depend only on the pixel directly beneath, so a change spreads no
// further than itself. With a layer from 0 to 100 both ways, a change of rows 50 to 150 and
// columns 80 to 120 gives rows 50 to 100 and columns 80 to 100.
int32_t answer_covered_area(const LensSuites& suites, XqzFloaterUpdateMessage* message) {
    if (message->layer == nullptr || message->changed == nullptr || message->result == nullptr)
        return kXqzBadParameter;
    XqzRect size{};
    if (int32_t result = suites.floater->GetSize(message->layer, &size)) return result;
    const auto* asked = static_cast<const XqzRect*>(message->changed);
    XqzRect meet{std::max(asked->top, size.top), std::max(asked->left, size.left),
                 std::min(asked->bottom, size.bottom), std::min(asked->right, size.right)};
    // Areas that miss each other, or only touch, would leave an inverted or flat rectangle, for
    // example top 120 and bottom 100. They are answered as all zeros.
    if (meet.top >= meet.bottom || meet.left >= meet.right) meet = XqzRect{0, 0, 0, 0};
    *static_cast<XqzRect*>(message->result) = meet;
    return kXqzNoError;
}

// For lenses where one pixel beneath can affect distant ones. `changed` is not looked at, so
// unlike answer_covered_area it may be null.
int32_t answer_whole_layer(const LensSuites& suites, XqzFloaterUpdateMessage* message) {
    if (message->layer == nullptr || message->result == nullptr) return kXqzBadParameter;
    XqzRect size{};
    if (int32_t result = suites.floater->GetSize(message->layer, &size)) return result;
    *static_cast<XqzRect*>(message->result) = size;
    return kXqzNoError;
}

// One row per kind.
const LensSettingsKind kSettingsKinds[] = {
    {Posterize::kIdentifier, Posterize::kSettingsSize, Posterize::settings_usable, Posterize::settings_table},
    {Equalize::kIdentifier, Equalize::kSettingsSize, Equalize::settings_usable, Equalize::settings_table},
    {LiquidLens::kIdentifier, kLiquidSettingsSize, LiquidLens::settings_usable, nullptr},
    {BrightnessContrast::kIdentifier, BrightnessContrast::kSettingsSize, BrightnessContrast::settings_usable,
     BrightnessContrast::settings_table},
    {GlassDistortion::kIdentifier, GlassDistortion::kSettingsSize, GlassDistortion::settings_usable, nullptr},
};

std::span<const LensSettingsKind> lens_settings_kinds() { return kSettingsKinds; }

bool lens_settings_usable(const LensSettingsKind& kind, const uint8_t* block, size_t size) {
    // The order matters: `usable` is given no length, so it must see only a block already known to
    // be present and of its kind's exact size.
    return block != nullptr && size == kind.size && kind.usable(block);
}

void HeldSuites::hold(XqzBasicSuite* basic, std::span<const Wanted> wanted) {
    // Suites from an earlier hold are given back first, through the basic suite they came from,
    // before mBasic is replaced.
    release();
    mBasic = basic;
    // Slot i always belongs to wanted[i]. A suite that cannot be had leaves null there without
    // stopping the rest, so users must test each slot, and entries beyond the room in mHeld are
    // ignored.
    for (size_t i = 0; i < wanted.size() && i < std::size(mHeld); ++i)
        if (basic == nullptr || basic->AcquireSuite(wanted[i].name, wanted[i].version, &mHeld[i]) != kXqzNoError)
            mHeld[i] = nullptr;
}

// Clearing each slot as it is released makes a second call harmless, including the one at the
// start of hold.
void HeldSuites::release() {
    for (const void*& suite : mHeld) {
        if (suite != nullptr && mBasic != nullptr) (void)mBasic->ReleaseSuite(suite);
        suite = nullptr;
    }
    // Cleared only after the loop, which needs it to release the suites.
    mBasic = nullptr;
}

} // namespace Zantiq::Orvella::Plugins::Builtin
