// The kaleidoscope lens layer plug-in. Its side length is program-wide: the
// last size chosen or accepted in its dialog, which every new layer starts
// from (no larger than the document's smaller side).
#include "plugins/builtin/kaleidoscope_layer.h"

#include <algorithm>
#include <cstring>

#include "plugins/builtin/kaleidoscope_fold.h"
#include "plugins/builtin/layer_plugin.h"

namespace Zantiq::Orvella::Plugins::Builtin::KaleidoLens {
namespace {

LensSuites suites;
// The side last chosen or accepted, for every kaleidoscope layer.
float sizeGl = 100.0f;
// The largest side the dialog accepts: the document's smaller side.
float maxSizePictureGl = 0.0f;
// Set while the dialog is up; renders are skipped meanwhile.
uint8_t inDialogGl = 0;

// The arguments passed to and from the dialog.
struct KaleidoscopePluginsArguments {
    float size = 0;
    void* layer = nullptr;
    bool is_new_layer = false;
};

// The layer becomes n by n, its top-left corner kept; nothing for n = 0 or
// a layer of that size already.
void resize_layer(void* layer, int n) {
    XqzRect size{};
    if (n <= 0 || suites.floater->GetSize(layer, &size) != kXqzNoError) return;
    const int rows = size.bottom - size.top, columns = size.right - size.left;
    if (n == columns && n == rows) return;
    const XqzRect amounts{0, 0, int16_t(n - rows), int16_t(n - columns)};
    if (suites.floater->SetSize(layer, &amounts) != kXqzNoError) return;
    const XqzRect interest{0, 0, int16_t(n), int16_t(n)};
    (void)suites.floater->SetInterestRect(layer, &interest);
}

// Columns of the reads down columns gathered at a time.
constexpr int kDownBand = 256;

// The whole layer, folded from what lies beneath it. The runs down columns
// are gathered a band of columns at a time, each row of the band read once
// along the row, rather than a pixel per read. Nothing is written without
// the buffers ('!MEM'); a failing write answers its code, and the host then
// keeps the layer's last pixels.
int32_t render_layer(void* layer) {
    XqzRect size{};
    if (int32_t result = suites.floater->GetSize(layer, &size)) return result;
    const int h = size.bottom - size.top, w = size.right - size.left;
    if (h < 1 || w < 1) return kXqzNoError;
    XqzPicture picture = nullptr;
    if (int32_t result = suites.picture->GetFloaterResultPicture(layer, &picture)) return result;
    const int last = std::min(kaleido_last_row(h), h - 1);
    // Row j reads down column j at most min(j, w / 2) rows.
    const int down_rows = std::min(last, w / 2);
    void* block = nullptr;
    if (suites.memory->AllocateBlock((int64_t(w) + int64_t(kDownBand) * down_rows) * 4, &block) != kXqzNoError ||
        block == nullptr)
        return kXqzOutOfMemory;
    auto* buffer = static_cast<uint32_t*>(block);
    uint32_t* down = buffer + w;
    int32_t result = kXqzNoError;
    for (int first = 0; first <= last && result == kXqzNoError; first += kDownBand) {
        const int end = std::min(first + kDownBand, last + 1), across = end - first;
        // Rows 0 to min(end - 1, w / 2) - 1 of columns first to end - 1.
        // Beneath the canvas's edge the host gives white and says so: those
        // pixels fold like any other.
        const int rows = std::min(end - 1, w / 2);
        for (int i = 0; i < rows; ++i)
            (void)suites.picture->GetCompositeRow(layer, int16_t(i), int16_t(first), int16_t(across),
                                                  down + size_t(i) * size_t(across));
        for (int j = first; j < end && result == kXqzNoError; ++j) {
            std::memset(buffer, 0, size_t(w) * 4);
            const KaleidoRowReads reads = kaleido_row_reads(j, w);
            if (reads.along_count > 0)
                (void)suites.picture->GetCompositeRow(layer, int16_t(j), reads.along_first, reads.along_count,
                                                      buffer + j);
            for (int i = 0; i < reads.down_count; ++i) buffer[i] = down[size_t(i) * size_t(across) + size_t(j - first)];
            kaleido_finish_row(buffer, w);
            result = suites.picture->PutPictureRow(picture, kPictureLayerColor, int16_t(j), 0, int16_t(w), buffer);
            if (result == kXqzNoError && j > 0 && h - j != j)
                result =
                    suites.picture->PutPictureRow(picture, kPictureLayerColor, int16_t(h - j), 0, int16_t(w), buffer);
        }
    }
    (void)suites.memory->DisposeBlock(block);
    return result;
}

void size_accepted(float side) { sizeGl = side; }

// Runs the side dialog; true when the user cancelled. On OK a new layer's
// size becomes the program-wide one; an existing layer is resized to it.
// Without a dialog to show, it is as OK with nothing changed.
bool show_kaleidoscope_dialog(KaleidoscopePluginsArguments& arguments, XqzBasicSuite* basic) {
    const void* table = nullptr;
    if (basic->AcquireSuite(kXqzSideDialogSuite, kXqzSideDialogSuiteVersion, &table) != kXqzNoError ||
        table == nullptr)
        return false;
    XqzSideDialog dialog{};
    dialog.side = arguments.size;
    dialog.smallest = kSmallestSize;
    dialog.largest = maxSizePictureGl;
    dialog.accepted = size_accepted;
    const int32_t result = static_cast<const XqzSideDialogSuite*>(table)->RunSideDialog(&dialog);
    (void)basic->ReleaseSuite(table);
    if (result == kXqzNotImplemented || result == kXqzBadParameter) return false;
    arguments.size = dialog.side;
    if (result != kXqzNoError) return true;
    if (!arguments.is_new_layer && arguments.layer != nullptr) resize_layer(arguments.layer, int(arguments.size));
    sizeGl = arguments.size;
    return false;
}

// The smaller side of a document's canvas; 0 when it cannot be had.
float smaller_side(XqzPicture canvas) {
    int16_t rows = 0, columns = 0;
    if (canvas == nullptr || suites.picture->GetPictureSize(canvas, &rows, &columns) != kXqzNoError) return 0;
    return float(std::min(rows, columns));
}

int32_t MenuHit(XqzFloaterMessage* message) {
    void* checkpoint = nullptr;
    (void)suites.host->GetUndoCheckpoint(&checkpoint);
    XqzPicture canvas = nullptr;
    if (int32_t result = suites.picture->GetCurrentCanvas(&canvas)) return result;
    maxSizePictureGl = smaller_side(canvas);
    sizeGl = std::min(maxSizePictureGl, 100.0f);
    KaleidoscopePluginsArguments arguments;
    arguments.size = sizeGl;
    arguments.is_new_layer = true;
    inDialogGl = 1;
    const bool cancelled = show_kaleidoscope_dialog(arguments, message->header.basic);
    inDialogGl = 0;
    if (cancelled) return kXqzUserCancelled;
    void* layer = nullptr;
    const int32_t made = suites.floater->NewFloater(message->header.plugin_ref, &layer, kName,
                                                    kXqzFloaterLens | kXqzFloaterFixedCanvas, kStartSide, kStartSide,
                                                    nullptr);
    if (made != kXqzNoError || layer == nullptr) {
        if (checkpoint != nullptr) (void)suites.host->RevertToUndoCheckpoint(checkpoint);
        return made;
    }
    message->layer = layer;
    // The fold reads only the top-left triangle of the layer's upper half.
    const XqzRect interest{0, 0, 51, 51};
    (void)suites.floater->SetInterestRect(layer, &interest);
    resize_layer(layer, int(sizeGl));
    (void)render_layer(layer);
    (void)suites.floater->Redraw(layer, nullptr);
    return kXqzNoError;
}

int32_t Options(XqzFloaterMessage* message) {
    if (message->layer == nullptr) return kXqzBadParameter;
    void* canvas = nullptr;
    if (suites.floater->GetParentCanvas(message->layer, &canvas) != kXqzNoError) return kXqzNoError;
    maxSizePictureGl = smaller_side(canvas);
    KaleidoscopePluginsArguments arguments;
    arguments.size = sizeGl;
    arguments.layer = message->layer;
    inDialogGl = 1;
    (void)show_kaleidoscope_dialog(arguments, message->header.basic);
    inDialogGl = 0;
    // A resized layer shows its new pixels at once.
    if (render_layer(message->layer) == kXqzNoError) (void)suites.floater->Redraw(message->layer, nullptr);
    return kXqzNoError;
}

int32_t Render(XqzFloaterMessage* message) {
    if (inDialogGl) return kXqzNoError;
    if (message->layer == nullptr) return kXqzBadParameter;
    return render_layer(message->layer);
}

// Every pixel depends on pixels elsewhere beneath: the whole layer.
int32_t UpdateRect(XqzFloaterUpdateMessage* message) { return answer_whole_layer(suites, message); }

LensShell shell(suites, kName, kIdentifier, {MenuHit, Options, Render, UpdateRect});

int32_t ENTRYPOINT(const char* selector, void* message) { return shell.entry(selector, message); }

Plugin plugin(ENTRYPOINT, builtin_interface_version);

} // namespace

XqzEntryFunction entry_function() { return ENTRYPOINT; }

} // namespace Zantiq::Orvella::Plugins::Builtin::KaleidoLens
