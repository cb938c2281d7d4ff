// Costs of the picture model: creating and disposing a 4000 by 3000 document
// with five layers, filling and copying a 2048 by 2048 layer rectangle, and
// saving that layer for undo tile by tile and undoing and redoing it.
#include <benchmark/benchmark.h>

#include "picture/picture_create.h"
#include "picture/picture_fill.h"
#include "picture/undo.h"
#include "rip/tile_manager.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace RIP = Zantiq::Orvella::RIP;

namespace {

// Pictures are made with the height before the width, so these two are passed in the order they
// stand here.
constexpr short kDocHeight = 3000, kDocWidth = 4000;
constexpr short kPictureSide = 2048;

// The tile store as start-up leaves it: its budget drawn from physical memory.
void PrepareStore() { RIP::ITileManager::instance()->SetPhysicalMemoryUsage(75); }

// Making and disposing both fall inside the timed loop, and an item is one whole document with its
// five layers, not a pixel.
void BM_CanvasWithFiveLayers(benchmark::State& state) {
    PrepareStore();
    for (auto _ : state) {
        Picture::canvas* doc = Picture::make_picture(kDocHeight, kDocWidth, "", 0xFFFFFFFFu, false, false);
        if (doc == nullptr) {
            state.SkipWithError("document not made");
            return;
        }
        for (int i = 0; i < 5; ++i)
            append_cruiser(&doc->children,
                           Picture::make_picture_scrap(kDocHeight, kDocWidth, 0xFF000000u, false));
        // The head of the list is read afresh on each pass and unlinked before it is disposed, so
        // the loop never follows a link inside a freed layer. The document goes last, once its
        // list is empty.
        while (!emptyqueue(&doc->children)) {
            Utility::queue* first = doc->children.next;
            remqueue(first);
            dispose_cruiser(Picture::cruiser::FromLink(first));
        }
        dispose_picture(doc);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CanvasWithFiveLayers)->Unit(benchmark::kMillisecond);

void BM_LayerFill(benchmark::State& state) {
    PrepareStore();
    Picture::layer* l = Picture::make_picture_scrap(kPictureSide, kPictureSide, 0xFF000000u, false);
    Rect r = {0, 0, kPictureSide, kPictureSide};
    unsigned int colour = 0;
    for (auto _ : state) {
        // The count's low byte is added to the base, so consecutive fills differ in colour and the
        // sequence repeats after 256. At 255 the sum carries into the next byte: 0x00102030 + 0xFF
        // = 0x0010212F, still with a zero top byte.
        if (!fill_picture_rect(l, &r, 0x00102030u + (colour++ & 0xFF), true, false)) {
            state.SkipWithError("fill refused");
            break;
        }
    }
    // Items are pixels, 2048 x 2048 = 4,194,304 for each fill.
    state.SetItemsProcessed(state.iterations() * int64_t(kPictureSide) * kPictureSide);
    dispose_picture(l);
}
BENCHMARK(BM_LayerFill)->Unit(benchmark::kMillisecond);

void BM_LayerBlit(benchmark::State& state) {
    PrepareStore();
    Picture::layer* source = Picture::make_picture_scrap(kPictureSide, kPictureSide, 0xFF000000u, false);
    Picture::layer* dest = Picture::make_picture_scrap(kPictureSide, kPictureSide, 0xFF000000u, false);
    Rect r = {0, 0, kPictureSide, kPictureSide};
    fill_picture_rect(source, &r, 0x00405060u, true, false);
    // Argument 0 passes a mask with all 32 bits set, argument 1 one whose top byte is clear, so
    // the two runs time the same copy under each mask.
    const unsigned int mask = state.range(0) ? 0x00FFFFFFu : 0xFFFFFFFFu;
    for (auto _ : state) {
        if (!blit_pd(&r, 0, 0, mask, source, dest)) {
            state.SkipWithError("copy refused");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kPictureSide) * kPictureSide);
    dispose_picture(source);
    dispose_picture(dest);
}
BENCHMARK(BM_LayerBlit)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A current document holding one 2048 by 2048 layer, with room for the
// undo levels the benchmarks open.
struct UndoDocument {
    // When the document cannot be made, both pointers stay null, so users test doc before anything
    // else. The layer gets its starting colour here, before TouchAll opens an undo entry.
    UndoDocument() {
        PrepareStore();
        doc = Picture::make_picture(kPictureSide, kPictureSide, "", 0xFFFFFFFFu, false, false);
        if (doc == nullptr) return;
        Picture::canvas::SetCanvasMainBuffer(doc);
        l = Picture::make_picture_scrap(kPictureSide, kPictureSide, 0xFF000000u, false);
        append_cruiser(&doc->children, l);
        Rect r = {0, 0, kPictureSide, kPictureSide};
        fill_picture_rect(l, &r, 0x00405060u, true, false);
    }
    // Undo entries are dropped while the layer they were opened for still exists, and the document
    // stops being the current one before its layers and then itself are disposed.
    ~UndoDocument() {
        if (doc == nullptr) return;
        doc->dispose_undo_redo();
        Picture::canvas::SetCanvasMainBuffer(nullptr);
        while (!emptyqueue(&doc->children)) {
            Utility::queue* first = doc->children.next;
            remqueue(first);
            dispose_cruiser(Picture::cruiser::FromLink(first));
        }
        dispose_picture(doc);
    }
    // Opens a painting entry for the layer and touches every tile once,
    // as a stroke over the whole layer does; false when a save failed.
    bool TouchAll() {
        // The entry opened here is left open, also when a tile fails; closing it with
        // done_with_undo is up to the caller.
        if (!init_floating_undo(doc, l, false, 1, nullptr, false)) return false;
        // Rounded up, so a side that is no multiple of the tile size still counts its last,
        // partial tile. One count serves both directions because the layer is square.
        const int tiles = (kPictureSide + RIP::kTileSize - 1) / RIP::kTileSize;
        for (int row = 0; row < tiles; ++row)
            for (int column = 0; column < tiles; ++column)
                if (Picture::touch_tile(l->pixel_db.get(), short(column), short(row), true, nullptr) != 0)
                    return false;
        return true;
    }
    Picture::canvas* doc = nullptr;
    // Linked into the document's children, through which the destructor disposes it, so it must
    // not be disposed separately.
    Picture::layer* l = nullptr;
};

void BM_UndoFirstTouchSave(benchmark::State& state) {
    UndoDocument d;
    if (d.doc == nullptr) {
        state.SkipWithError("document not made");
        return;
    }
    for (auto _ : state) {
        if (!d.TouchAll()) {
            state.SkipWithError("tile not saved");
            break;
        }
        Picture::done_with_undo();
        state.PauseTiming();
        // Dropping the entry, outside the timing, makes the next pass open a new one and save the
        // tiles again, and keeps entries from piling up over the iterations.
        d.doc->dispose_undo_redo();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kPictureSide) * kPictureSide);
}
BENCHMARK(BM_UndoFirstTouchSave)->Unit(benchmark::kMillisecond);

void BM_UndoAndRedoLayerChange(benchmark::State& state) {
    UndoDocument d;
    if (d.doc == nullptr || !d.TouchAll()) {
        state.SkipWithError("layer not saved");
        return;
    }
    Rect r = {0, 0, kPictureSide, kPictureSide};
    // The fill must come after TouchAll and before done_with_undo: the tiles are saved with the
    // old colour 0x00405060, then changed to 0x00102030 within the same entry, which gives undo
    // and redo two different states to swap.
    fill_picture_rect(d.l, &r, 0x00102030u, true, false);
    Picture::done_with_undo();
    for (auto _ : state) {
        // Each undo is paired with a redo, so every iteration starts from the same filled layer
        // and one entry serves them all.
        Picture::undo(false);
        Picture::redo();
        if (Picture::last_undo_result() != 0) {
            state.SkipWithError("undo or redo not done");
            break;
        }
    }
    // An undo and its redo together count the layer's pixels once, so the rate is for pairs, not
    // single steps.
    state.SetItemsProcessed(state.iterations() * int64_t(kPictureSide) * kPictureSide);
}
BENCHMARK(BM_UndoAndRedoLayerChange)->Unit(benchmark::kMillisecond);

} // namespace
