// The glass distortion lens layer plug-in. Every render prepares the image
// beneath the layer (in the shape of its base layer when it was made from
// one) in memory, distorts it there and writes each row once; nothing is
// written unless all the memory could be had, so a failed render keeps the
// last pixels. The layer's block stays big-endian: the dialog edits its own
// values and the block changes only with OK.
#include "plugins/builtin/glass_layer.h"

#include <algorithm>
#include <limits>

#include "plugins/builtin/glass_displace.h"
#include "plugins/builtin/layer_plugin.h"

namespace Zantiq::Orvella::Plugins::Builtin::GlassDistortion {
namespace {

LensSuites suites;
// The host's basic suite, kept from the first selector: the dialog's calls
// come between selectors and acquire the art material suite through it.
XqzBasicSuite* basic = nullptr;
// Set while a handler opens the dialog; renders asked for meanwhile wait.
bool in_dialog = false;

int32_t UpdateRect(XqzFloaterUpdateMessage* message) { return answer_whole_layer(suites, message); }

// Blocks of the block suite, freed together by release() (a plug-in's
// code unwinds nothing, so no destructor does it).
class Blocks {
public:
    void release() {
        for (int i = 0; i < held; ++i) (void)suites.memory->DisposeBlock(blocks[i]);
        held = 0;
    }
    // Null when the block cannot be had (or its size is not positive).
    template <class T>
    T* get(int64_t count) {
        void* block = nullptr;
        if (count <= 0 || count > INT64_MAX / int64_t(sizeof(T)) || held == kMost ||
            suites.memory->AllocateBlock(count * int64_t(sizeof(T)), &block) != kXqzNoError || block == nullptr)
            return nullptr;
        blocks[held++] = block;
        return static_cast<T*>(block);
    }

private:
    static constexpr int kMost = 8;
    void* blocks[kMost] = {};
    int held = 0;
};

// Where the heights of a render come from.
struct HeightSource {
    const XqzArtMaterialSuite* art = nullptr;
    XqzPicture picture = nullptr;
    XqzRect global{};
    int32_t width = 0;
    int16_t source = 0;
    bool inverted = false;
    uint8_t* grain = nullptr;
    uint32_t* pixels = nullptr;
};

int heights_of_row(void* context, int32_t row, int32_t count, const uint32_t* layer_row, int16_t* heights) {
    auto& s = *static_cast<HeightSource*>(context);
    switch (s.source) {
    case kGlassFromPaper: {
        // The grain moves with the layer: layer coordinates.
        AM1Data request{{int16_t(row), 0, int16_t(row + 1), int16_t(count)}, s.grain};
        if (s.art == nullptr || s.art->GetPaper(&request) != kXqzNoError) return 0;
        glass_grain_heights(s.grain, count, s.inverted, heights);
        return 1;
    }
    case kGlassFromImage:
        glass_luminance_heights(layer_row, s.width, count, s.inverted, heights);
        return 1;
    case kGlassFromClone: {
        // The clone source stays with the document: document coordinates.
        AM4Data request{{int16_t(s.global.top + row), s.global.left, int16_t(s.global.top + row + 1),
                         int16_t(s.global.left + count)},
                        s.pixels};
        if (s.art == nullptr || s.art->GetCloneLum(&request) != kXqzNoError) return 0;
        glass_luminance_heights(s.pixels, count, count, s.inverted, heights);
        return 1;
    }
    case kGlassFromCanvasMask:
        if (suites.picture->GetPictureRow(s.picture, kPictureLayerComposite, int16_t(row), 0, int16_t(count),
                                          s.pixels) != kXqzNoError)
            return 0;
        glass_mask_heights(s.pixels, count, s.inverted, heights);
        return 1;
    default:
        return 0;
    }
}

struct RowWriter {
    XqzPicture picture;
    int32_t width;
};

int32_t write_row(void* context, int32_t row, const uint32_t* pixels) {
    auto& w = *static_cast<RowWriter*>(context);
    return suites.picture->PutPictureRow(w.picture, kPictureLayerColor, int16_t(row), 0, int16_t(w.width),
                                         const_cast<uint32_t*>(pixels));
}

// A pixel of the layer the lens was made from over the composite beneath
// it: the image the layer showed, which the lens bends, in the base's
// shape (its mask byte; 0 is opaque, 255 clear).
uint32_t over_beneath(uint32_t base, uint32_t beneath) {
    const uint32_t clear = base >> 24, cover = 255 - clear;
    uint32_t out = base & 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8) {
        const uint32_t b = base >> shift & 0xFF, u = beneath >> shift & 0xFF;
        out |= ((b * cover + u * clear + 127) / 255) << shift;
    }
    return out;
}

// Prepares the layer's pixels (the composite beneath, with the layer it
// was made from laid over it in its shape, or opaque) and distorts them,
// in memory from `blocks`.
int32_t distort_layer(void* layer, const Settings& settings, Blocks& blocks) {
    XqzRect size{};
    XqzPicture picture = nullptr;
    if (int32_t result = suites.floater->GetSize(layer, &size)) return result;
    if (int32_t result = suites.picture->GetFloaterResultPicture(layer, &picture)) return result;
    const int32_t rows = size.bottom - size.top, columns = size.right - size.left;
    if (rows < 1 || columns < 1) return kXqzNoError;
    const bool soft = settings.softness > 0;
    GlassWork work{};
    work.image = blocks.get<uint32_t>(int64_t(rows) * columns);
    work.rows[0] = blocks.get<int16_t>(columns + 1);
    work.rows[1] = blocks.get<int16_t>(columns + 1);
    work.line = blocks.get<uint32_t>(columns + 1);
    HeightSource source;
    source.picture = picture;
    source.width = columns;
    source.source = settings.using_source;
    source.inverted = settings.inverted != 0;
    uint32_t* base_row = nullptr;
    XqzPicture base = nullptr;
    if (settings.from_layer != 0 && suites.picture->GetFloaterBasePicture(layer, &base) == kXqzNoError &&
        base != nullptr)
        base_row = blocks.get<uint32_t>(columns);
    bool missing = work.image == nullptr || work.rows[0] == nullptr || work.rows[1] == nullptr ||
                   work.line == nullptr || (base != nullptr && base_row == nullptr);
    if (source.source == kGlassFromPaper) missing |= (source.grain = blocks.get<uint8_t>(columns + 1)) == nullptr;
    if (source.source == kGlassFromClone || source.source == kGlassFromCanvasMask)
        missing |= (source.pixels = blocks.get<uint32_t>(columns + 1)) == nullptr;
    if (soft) {
        missing |= (work.field = blocks.get<int32_t>(int64_t(rows) * columns)) == nullptr;
        // Without the smoothing's line the heights stay as they are.
        work.blur = blocks.get<int32_t>(glass_blur_length(columns, rows, settings.softness));
    }
    if (missing) return kXqzOutOfMemory;

    for (int32_t y = 0; y < rows; ++y) {
        uint32_t* row = work.image + int64_t(y) * columns;
        int32_t result = suites.picture->GetCompositeRow(layer, int16_t(y), 0, int16_t(columns), row);
        // A row beneath that lies off the canvas reads white.
        if (result == kXqzBadParameter) std::fill(row, row + columns, 0xFFFFFFFFu);
        else if (result != kXqzNoError) return result;
        if (base_row != nullptr &&
            suites.picture->GetPictureRow(base, kPictureLayerColor, int16_t(y), 0, int16_t(columns), base_row) ==
                kXqzNoError)
            for (int32_t x = 0; x < columns; ++x) row[x] = over_beneath(base_row[x], row[x]);
        else
            for (int32_t x = 0; x < columns; ++x) row[x] &= 0x00FFFFFFu;
    }

    const XqzArtMaterialSuite* art = nullptr;
    const bool needs_art = source.source == kGlassFromPaper || source.source == kGlassFromClone;
    if (needs_art && basic != nullptr)
        (void)basic->AcquireSuite(kXqzArtMaterialSuite, kXqzArtMaterialSuiteVersion,
                                  reinterpret_cast<const void**>(&art));
    source.art = art;
    if (source.source == kGlassFromClone) (void)suites.floater->GetGlobalRect(layer, &source.global);
    const GlassSettings glass{settings.amount,   settings.normalize,    settings.softness,
                              settings.samples,  settings.using_source, settings.inverted};
    RowWriter writer{picture, columns};
    int32_t stopped = 0;
    if (soft)
        (void)glass_distort_soft(&glass, columns, rows, &work, heights_of_row, &source, write_row, &writer, &stopped);
    else
        (void)glass_distort_plain(&glass, columns, rows, &work, heights_of_row, &source, write_row, &writer, &stopped);
    if (art != nullptr) (void)basic->ReleaseSuite(art);
    return stopped;
}

// '!MEM' with nothing written when the memory cannot be had; 'CANT' for
// settings that cannot be rendered.
int32_t update_floater(void* layer, const Settings& settings) {
    if (!values_usable(settings)) return kXqzCannot;
    Blocks blocks;
    const int32_t result = distort_layer(layer, settings, blocks);
    blocks.release();
    return result;
}

// The layer's stored block; false without a block of the right size.
bool stored_settings(void* layer, Settings& out) {
    uint8_t block[kSettingsSize];
    if (read_settings(suites, layer, kSettingsSize, block) != kXqzNoError) return false;
    out = unpack(block);
    return true;
}

Settings with_options(Settings settings, const XqzGlassOptions& options) {
    settings.amount = options.amount;
    settings.softness = options.softness;
    settings.samples = options.samples;
    settings.using_source = options.using_source;
    settings.inverted = options.inverted != 0 ? 1 : 0;
    settings.preview = options.preview != 0 ? 1 : 0;
    return settings;
}

int32_t render_and_redraw(void* layer, const Settings& settings) {
    const int32_t result = update_floater(layer, settings);
    redraw_layer(suites, layer);
    return result;
}

int32_t preview(void* layer, const XqzGlassOptions* options) {
    if (layer == nullptr || options == nullptr) return kXqzBadParameter;
    if (options->preview == 0) return kXqzNoError;
    Settings stored;
    if (!stored_settings(layer, stored)) return kXqzCannot;
    const Settings shown = with_options(stored, *options);
    if (!values_usable(shown)) return kXqzBadParameter;
    return render_and_redraw(layer, shown);
}

int32_t ok(void* layer, const XqzGlassOptions* options, uint8_t is_new) {
    if (layer == nullptr || options == nullptr) return kXqzBadParameter;
    Settings stored;
    if (!stored_settings(layer, stored)) return kXqzCannot;
    const Settings chosen = with_options(stored, *options);
    if (!values_usable(chosen)) return kXqzBadParameter;
    uint8_t bytes[kSettingsSize];
    pack(chosen, bytes);
    XqzHandle block = new_settings(suites, bytes, kSettingsSize);
    if (block == nullptr) return kXqzCannot;
    // The undo step keeps the pixels of the stored settings, not a preview's.
    if (is_new == 0) (void)update_floater(layer, stored);
    const int32_t result = suites.floater->Pack(layer, block, is_new != 0 ? nullptr : kName);
    if (result != kXqzNoError) (void)suites.memory->DisposHandle(block);
    return result;
}

void cancelled(void* layer) {
    Settings stored;
    if (layer != nullptr && stored_settings(layer, stored)) (void)render_and_redraw(layer, stored);
}

const XqzGlassDialogCalls kCalls = {preview, ok, cancelled};

// Opens the options dialog on the layer's settings (the defaults where the
// stored ones cannot be shown); it returns at once.
int32_t open_dialog(const XqzFloaterMessage* message, void* layer, bool create, void* checkpoint) {
    Settings working;
    if (stored_settings(layer, working) && !values_usable(working)) {
        const uint8_t from_layer = working.from_layer;
        working = Settings{};
        working.from_layer = from_layer;
    }
    XqzGlassDialogRequest request{};
    request.layer = layer;
    request.checkpoint = checkpoint;
    request.options = XqzGlassOptions{working.amount, working.softness, working.samples, working.using_source,
                                      working.inverted, working.preview, {0, 0}};
    request.is_new = create ? 1 : 0;
    request.calls = &kCalls;
    const XqzGlassDialogSuite* dialogs = nullptr;
    if (message->header.basic->AcquireSuite(kXqzGlassDialogSuite, kXqzGlassDialogSuiteVersion,
                                            reinterpret_cast<const void**>(&dialogs)) != kXqzNoError ||
        dialogs == nullptr)
        return kXqzNoError;
    in_dialog = true;
    const int32_t result = dialogs->ShowGlassDialog(&request);
    in_dialog = false;
    (void)message->header.basic->ReleaseSuite(dialogs);
    return result;
}

int32_t MenuHit(XqzFloaterMessage* message) {
    basic = message->header.basic;
    void* checkpoint = nullptr;
    (void)suites.host->GetUndoCheckpoint(&checkpoint);
    uint8_t defaults[kSettingsSize];
    pack(Settings{}, defaults);
    XqzHandle block = new_settings(suites, defaults, kSettingsSize);
    if (block == nullptr) return kXqzCannot;
    void* layer = nullptr;
    // Made from the current layer or floating selection, keeping its name;
    // without one, a lens over the selection's bounds or the whole canvas.
    int32_t result = suites.floater->NewFloater(message->header.plugin_ref, &layer, "",
                                                kXqzFloaterOnSelection | kXqzFloaterLens, 100, 100, block);
    if (result == kXqzCannot) {
        (*block)[0] = 0;
        result = suites.floater->NewFloater(message->header.plugin_ref, &layer, kName, kXqzFloaterLens, 0, 0, block);
    }
    if (result != kXqzNoError || layer == nullptr) {
        if (checkpoint != nullptr) (void)suites.host->RevertToUndoCheckpoint(checkpoint);
        (void)suites.memory->DisposHandle(block);
        return result != kXqzNoError ? result : kXqzCannot;
    }
    message->layer = layer;
    Settings made;
    if (stored_settings(layer, made)) (void)render_and_redraw(layer, made);
    return open_dialog(message, layer, true, checkpoint);
}

int32_t Options(XqzFloaterMessage* message) {
    basic = message->header.basic;
    if (message->layer == nullptr) return kXqzBadParameter;
    (void)open_dialog(message, message->layer, false, nullptr);
    return kXqzNoError;
}

int32_t Render(XqzFloaterMessage* message) {
    basic = message->header.basic;
    if (in_dialog) return kXqzNoError;
    if (message->layer == nullptr) return kXqzBadParameter;
    Settings stored;
    if (!stored_settings(message->layer, stored)) return kXqzCannot;
    return update_floater(message->layer, stored);
}

LensShell shell(suites, kName, kIdentifier, {MenuHit, Options, Render, UpdateRect});

int32_t ENTRYPOINT(const char* selector, void* message) { return shell.entry(selector, message); }

Plugin plugin(ENTRYPOINT, builtin_interface_version);

} // namespace

Settings unpack(const uint8_t* b) {
    Settings s;
    s.from_layer = b[0];
    s.amount = be_float(b + 4);
    s.samples = be16(b + 8);
    s.normalize = be_float(b + 12);
    s.inverted = b[16];
    s.preview = b[17];
    s.softness = be32(b + 20);
    s.using_source = be16(b + 24);
    s.reserved_a = be16(b + 26);
    s.reserved_b = be16(b + 28);
    return s;
}

void pack(const Settings& s, uint8_t* b) {
    std::memset(b, 0, kSettingsSize);
    b[0] = s.from_layer;
    put_be_float(b + 4, s.amount);
    put_be16(b + 8, s.samples);
    put_be_float(b + 12, s.normalize);
    b[16] = s.inverted;
    b[17] = s.preview;
    put_be32(b + 20, s.softness);
    put_be16(b + 24, s.using_source);
    put_be16(b + 26, s.reserved_a);
    put_be16(b + 28, s.reserved_b);
}

bool values_usable(const Settings& s) {
    return s.amount >= 0.0f && s.amount <= kMostAmount && s.samples >= 0 && s.samples <= kMostSamples &&
           s.normalize >= 0.0f && s.normalize <= std::numeric_limits<float>::max() && s.softness >= 0 && s.softness <= kMostSoftness &&
           s.using_source >= kGlassFromPaper && s.using_source <= kGlassFromCanvasMask;
}

bool settings_usable(const uint8_t* block) { return values_usable(unpack(block)); }

XqzEntryFunction entry_function() { return ENTRYPOINT; }

} // namespace Zantiq::Orvella::Plugins::Builtin::GlassDistortion
