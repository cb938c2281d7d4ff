// A transform's preview of one source: copying and lifting the source,
// the private preview layer, drawing through the distortion engine and
// putting the source back.
#include "transform/transform_preview.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "document/edit_area.h"
#include "layerops/layer_operation.h"
#include "picture/canvas.h"
#include "picture/impasto_shading.h"
#include "picture/layers_neighbour.h"
#include "picture/media_neighbour.h"
#include "picture/picture.h"
#include "picture/picture_create.h"
#include "picture/pixel_handles.h"
#include "picture/tile_store.h"
#include "platform/classic/quickdraw.h"
#include "platform/core/registered.h"
#include "selection/selection_state.h"
#include "transform/transform_handles.h"
#include "utility/queues.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace Zantiq::Orvella::Transform {
namespace {

constexpr uint32_t kClearWord = 0xFF000000u;
constexpr uint32_t kClearDepth = 0xFF008000u;
constexpr int kPreviewMargin = 100;

// The high byte counts what is missing: 255 is clear and 0 solid. In the canvas words the same
// byte holds the selection, with 255 for a pixel outside it.
uint32_t previewMaskOf(uint32_t w) { return w >> 24; }
uint32_t previewWithMask(uint32_t w, uint32_t m) { return (w & 0x00FFFFFFu) | (m << 24); }

// The part of a run of canvas columns [column, column + count) that lies in
// a store of the given size, as an offset into the run and a length.
bool previewClipRun(int storeWidth, int storeHeight, int row, int column, int count, int& skip, int& length) {
    // skip and length are set on success alone. A store 100 wide and a run of 20 from column -5
    // give skip 5 and length 15.
    if (row < 0 || row >= storeHeight) return false;
    const int from = std::max(column, 0), to = std::min(column + count, storeWidth);
    if (from >= to) return false;
    skip = from - column;
    length = to - from;
    return true;
}

// Reads what of the run lies in the picture's store; the rest of `dst` is
// left as it was.
void readClipped(RIP::IPictureDatabase* db, const Picture::picture& p, int canvasRow, int canvasColumn, int count,
                 uint32_t* dst) {
    int skip = 0, length = 0;
    const int row = canvasRow - p.v, column = canvasColumn - p.h;
    if (db == nullptr || !previewClipRun(p.width, p.height, row, column, count, skip, length)) return;
    (void)tile_store::get_row(db, row, column + skip, length, dst + skip);
}

// False when the store could not take the run.
bool writeClipped(RIP::IPictureDatabase* db, const Picture::picture& p, int canvasRow, int canvasColumn, int count,
                  const uint32_t* src) {
    int skip = 0, length = 0;
    const int row = canvasRow - p.v, column = canvasColumn - p.h;
    // A run wholly outside the store has nothing to write and counts as success, so a rectangle
    // reaching past the layer does not look like a failed lift.
    if (db == nullptr || !previewClipRun(p.width, p.height, row, column, count, skip, length)) return true;
    return tile_store::put_row(db, row, column + skip, length, src + skip);
}

// A partly selected depth value keeps `share` (0 to 255) of its relief above
// the flat value f: f + ((share·257/4)·(d − f)) >> 14 in the low half.
uint32_t keepRelief(uint32_t word, uint32_t f, int shareTimes257Over4) {
    const int d = int(word & 0xFFFFu);
    // A share of 128 gives 8224, and a relief of 100 keeps 8224·100 >> 14 = 50. A share of 255
    // would give 16383 of 16384 and lose a unit, so the callers leave fully kept values untouched
    // instead of passing them here.
    const int v = int(f & 0xFFFFu) + ((shareTimes257Over4 * (d - int(f & 0xFFFFu))) >> 14);
    return (word & 0xFFFF0000u) | (uint32_t(v) & 0xFFFFu);
}

// A scratch block of rows taken from a RowMemory and given back at the end.
class ScratchRows {
public:
    // get() is null when memory ran out, so users test it first. The words need filling before
    // they are read, and the memory has to outlive the block.
    ScratchRows(RowMemory& memory, std::size_t words) : mMemory(memory), mWords(memory.Take(words)) {}
    ~ScratchRows() {
        if (mWords) mMemory.Give(mWords);
    }
    ScratchRows(const ScratchRows&) = delete;
    ScratchRows& operator=(const ScratchRows&) = delete;
    uint32_t* get() const { return mWords; }

private:
    RowMemory& mMemory;
    uint32_t* mWords;
};

// Keeps the layers panel quiet while the preview builds its private layer.
class QuietLayersPanel {
public:
    // The source is remembered, so that the filter pushed here is popped from the same one; with a
    // null source both halves do nothing.
    QuietLayersPanel() : mSource(LayerOps::OrvellaLayersDataSource()) {
        if (mSource) {
            mSource->PushFilter();
            mSource->Filter().DisallowAll();
        }
    }
    ~QuietLayersPanel() {
        if (mSource) mSource->PopFilter();
    }
    QuietLayersPanel(const QuietLayersPanel&) = delete;
    QuietLayersPanel& operator=(const QuietLayersPanel&) = delete;

private:
    LayerOps::LayersDataSource* mSource;
};

// Clearing the pointer makes a second call do nothing, as when Dispose follows one of the Release
// methods.
void disposeStore(RIP::IPictureDatabase*& db) {
    if (db) tile_store::dispose(db);
    db = nullptr;
}

} // namespace

// Gives null instead of throwing; ScratchRows and GetBuffersOf pass this on to their callers.
uint32_t* RowMemory::Take(std::size_t words) { return new (std::nothrow) uint32_t[words]; }
void RowMemory::Give(uint32_t* words) { delete[] words; }

RowMemory& HeapRowMemory() {
    static RowMemory heap;
    return heap;
}

CPreview::CPreview(CHandles& h) : handles(&h) {}

CPreview::~CPreview() { Dispose(); }

bool CPreview::SourceIsCanvas() const { return source != nullptr && source == canvas_; }

// Builds the private layer, then the copies of source and canvas under r, then the threads' row
// buffers. hasPixels turns true at the very end, so after a false return Remove, Restore and the
// draws leave the source untouched, until Dispose or another Init clears the parts already built.
bool CPreview::Init(const Rect& r, Document::EditArea* area, Picture::canvas* c, Picture::layer* layerSource, bool selected,
                    unsigned threads, RowMemory& memory) {
    // Disposing comes before rowMemory is replaced, because the old row buffers must go back to
    // the memory they came from.
    Dispose();
    QuietLayersPanel quiet;
    hasPixels = savedIsSource = false;
    rowMemory = &memory;
    editArea = area;
    canvas_ = c;
    source = layerSource ? static_cast<Picture::picture*>(layerSource) : static_cast<Picture::picture*>(c);
    sourceSelected = selected;
    if (c == nullptr) return false;

    previewLayer = Picture::make_picture_scrap(short(c->height + kPreviewMargin), short(c->width + kPreviewMargin),
                                      kClearWord, false);
    if (previewLayer == nullptr) return false;
    previewLayer->h = previewLayer->v = 0;
    previewLayer->bounds = Rect{0, 0, c->height, c->width};
    previewLayer->kind = Picture::kCruiserImage;
    // The preview layer takes the blending settings of the layer it previews, so that it is
    // composited in the same way.
    if (layerSource) {
        previewLayer->composite_method = layerSource->composite_method;
        previewLayer->depth_method = layerSource->depth_method;
        previewLayer->opacity = layerSource->opacity;
    } else {
        previewLayer->composite_method = 0;
        previewLayer->depth_method = 3;
        previewLayer->opacity = 65535;
    }
    previewLayer->flags &= ~uint32_t(Picture::kCruiserHidden);
    append_cruiser(&c->children, previewLayer);
    previewLayer->setPrivate();

    sourceRect = r;
    height = r.bottom - r.top;
    width = r.right - r.left;
    canvasRect = Rect{0, 0, c->height, c->width};
    if (height <= 0 || width <= 0) return false;

    // sourcePixels is what the frame carries, savedPixels what PutBack returns to the source, and
    // savedCanvas the canvas words with their selection bytes.
    sourcePixels = tile_store::create(short(width), short(height), kClearWord, RIP::tile_data_pixels, 0, 0);
    savedPixels = tile_store::create(short(width), short(height), kClearWord, RIP::tile_data_pixels, 0, 0);
    savedCanvas = tile_store::create(short(width), short(height), kClearWord, RIP::tile_data_pixels, 0, 0);
    const bool depth = source->depth_db.valid();
    if (depth) {
        Registered<Picture::IMediaState>::get().create_impasto_db(previewLayer);
        sourceDepth = tile_store::create(short(width), short(height), Picture::kDepthFlat, RIP::tile_data_int32, 0, 65535);
        savedDepth = tile_store::create(short(width), short(height), Picture::kDepthFlat, RIP::tile_data_int32, 0, 65535);
    }
    if (!tile_store::live(sourcePixels) || !tile_store::live(savedPixels) || !tile_store::live(savedCanvas) ||
        (depth && (!tile_store::live(sourceDepth) || !tile_store::live(savedDepth))))
        return false;

    ScratchRows scratch(memory, std::size_t(width) * 3);
    if (scratch.get() == nullptr) return false;
    // One block serves three rows: S for the source, K for the canvas and D for the relief.
    uint32_t* S = scratch.get();
    uint32_t* K = S + width;
    uint32_t* D = K + width;
    const bool selection = Selection::is_selection(c);
    const bool canvasSource = SourceIsCanvas();
    // Only a selection or the canvas changes the lifted words and relief
    // from the saved ones.
    savedIsSource = !selection && !canvasSource;
    const uint32_t f = Picture::kDepthFlat;
    for (int i = 0; i < height; ++i) {
        const int y = r.top + i;
        std::fill(S, S + width, kClearWord);
        std::fill(K, K + width, kClearWord);
        readClipped(source->pixel_db.get(), *source, y, r.left, width, S);
        readClipped(c->pixel_db.get(), *c, y, r.left, width, K);
        // Both rows are saved before S is masked below; saved later, Restore would bring back the
        // masked pixels.
        if (!tile_store::put_row(savedPixels, i, 0, width, S) || !tile_store::put_row(savedCanvas, i, 0, width, K))
            return false;
        // A layer lifted whole is lifted as it is.
        for (int j = 0; (selection || canvasSource) && j < width; ++j) {
            // Beyond the canvas there is no selection to read, so the words stay as the source
            // gave them.
            const int x = r.left + j;
            if (x < 0 || x >= c->width || y < 0 || y >= c->height) continue;
            // The emptier of the two bytes wins: a solid pixel, 0, under a selection byte of 100
            // is lifted with 100. A canvas without a selection is lifted solid.
            if (selection)
                S[j] = previewWithMask(S[j], std::max(previewMaskOf(S[j]), previewMaskOf(K[j])));
            else
                S[j] = previewWithMask(S[j], 0);
        }
        if (!tile_store::put_row(sourcePixels, i, 0, width, S)) return false;
        if (depth) {
            std::fill(D, D + width, tile_store::fill_value(source->depth_db.get()));
            readClipped(source->depth_db.get(), *source, y, r.left, width, D);
            if (!tile_store::put_row(savedDepth, i, 0, width, D)) return false;
            if (selection)
                for (int j = 0; j < width; ++j) {
                    // Outside the selection the lifted relief is flat. A partly selected pixel
                    // with s 64 carries 191 of 255 of its relief, and one with s 0 carries it
                    // unchanged.
                    const uint32_t s = previewMaskOf(K[j]);
                    if (s == 255) D[j] = f;
                    else if (s > 0) D[j] = keepRelief(D[j], f, int((255 - s) * 257 / 4));
                }
            if (!tile_store::put_row(sourceDepth, i, 0, width, D)) return false;
        }
    }
    lastBounds = r;
    const int zoom = area && area->GetCanvas() ? area->GetCanvas()->zoom : c->zoom;
    // The document pixels that fall on one window pixel, rounded up: a zoom of 0.3 gives 4, and
    // 100 % or more gives 1.
    step = zoom > 0 ? uint32_t(std::max(1.0, std::ceil(1.0 / (zoom / 65536.0)))) : 1u;

    const unsigned count = threads ? threads : unsigned(getThreadCount());
    rows.assign(count, RowBuffers{});
    const std::size_t words = std::size_t(width) + 1;
    // A buffer that could not be had stays null and does not fail Init; GetBuffersOf reports it to
    // whoever asks for that thread's rows.
    for (RowBuffers& b : rows) {
        b.source = memory.Take(words);
        b.selection = memory.Take(words);
        b.nextSource = memory.Take(words);
        b.nextSelection = memory.Take(words);
        if (depth) {
            b.depth = memory.Take(words);
            b.nextDepth = memory.Take(words);
        }
    }
    c->changes = true;
    moveOnly = true;
    hasPixels = true;
    return true;
}

bool CPreview::GetBuffersOf(unsigned thread, RowBuffers& out) const {
    if (thread >= rows.size()) return false;
    // out is filled before the test, so after a false return it may hold null pointers.
    out = rows[thread];
    const bool colour = out.source && out.selection && out.nextSource && out.nextSelection;
    return colour && (!HasDepth() || (out.depth && out.nextDepth));
}

// Cuts the selected share, or the whole rectangle, out of the source, so that the picture does not
// show both there and in the preview. A failed write puts back the rows touched so far and leaves
// notLifted set for another try.
void CPreview::Remove() {
    clearedWhole = false;
    if (canvas_ == nullptr || source == nullptr || !hasPixels) {
        notLifted = false;
        return;
    }
    // Without scratch rows the source stays as it is and is not taken for
    // lifted: the next draw, or the commit, tries again.
    ScratchRows scratch(*rowMemory, std::size_t(width) * 3);
    if (scratch.get() == nullptr) return;
    notLifted = false;
    uint32_t* S = scratch.get();
    uint32_t* K = S + width;
    uint32_t* D = K + width;
    const bool selection = Selection::is_selection(canvas_);
    const bool canvasSource = SourceIsCanvas();
    const bool depth = source->depth_db.valid();
    const uint32_t f = depth ? tile_store::fill_value(source->depth_db.get()) : Picture::kDepthFlat;
    const uint32_t paper = Picture::GetBackgroundColor() & 0x00FFFFFFu;
    const Rect& r = sourceRect;
    // Without a selection every lifted pixel becomes the same word (clear,
    // or the paper on the canvas) over a flat relief, whatever was there.
    if (!selection) {
        std::fill(S, S + width, canvasSource ? paper : kClearWord);
        std::fill(D, D + width, Picture::kDepthFlat);
        for (int i = 0; i < height; ++i) {
            const int y = r.top + i;
            bool written = writeClipped(source->pixel_db.get(), *source, y, r.left, width, S);
            if (depth) written = writeClipped(source->depth_db.get(), *source, y, r.left, width, D) && written;
            if (!written) {
                // Row i may be half written, its pixels but not its relief, so it is among the
                // rows put back.
                Unlift(i + 1, K);
                return;
            }
        }
        // On the canvas the cut-out pixels become paper, not clear, so the flag stays off there.
        clearedWhole = !canvasSource;
        return;
    }
    for (int i = 0; i < height; ++i) {
        const int y = r.top + i;
        std::fill(S, S + width, kClearWord);
        std::fill(K, K + width, kClearWord);
        std::fill(D, D + width, f);
        readClipped(source->pixel_db.get(), *source, y, r.left, width, S);
        readClipped(canvas_->pixel_db.get(), *canvas_, y, r.left, width, K);
        if (depth) readClipped(source->depth_db.get(), *source, y, r.left, width, D);
        for (int j = 0; j < width; ++j) {
            const uint32_t s = previewMaskOf(K[j]);
            if (s >= 255) continue;
            if (canvasSource) {
                // The canvas pixel is given the unselected share and the paper the selected one;
                // their bytes, 255 - s and s, add up to 255.
                S[j] = previewWithMask(S[j], 255 - s);
                AlphaBlend(&S[j], paper | (s << 24));
            } else {
                // o is how solid the layer's pixel is and a how much of it is selected: with o 200
                // and a 150, 50 remains and the byte becomes 205. Where the selection takes as
                // much as there is, the pixel is cleared.
                const int o = 255 - int(previewMaskOf(S[j])), a = 255 - int(s);
                S[j] = previewWithMask(S[j], o - a <= 0 ? 255u : uint32_t(255 - (o - a)));
            }
            // Here s is the share that stays behind, the counterpart of the 255 - s lifted in
            // Init.
            if (s == 0) D[j] = f;
            else D[j] = keepRelief(D[j], f, int((s * 257) >> 2));
        }
        bool written = writeClipped(source->pixel_db.get(), *source, y, r.left, width, S);
        if (depth) written = writeClipped(source->depth_db.get(), *source, y, r.left, width, D) && written;
        if (!written) {
            Unlift(i + 1, S);
            return;
        }
    }
}

void CPreview::Unlift(int rows, uint32_t* row) {
    // Lifting again reads what the source holds, which a selection would cut
    // out twice where it was lifted already: the source goes back whole.
    PutBack(rows, row);
    notLifted = true;
    clearedWhole = false;
}

// Writes the first rows of the saved copies back over the source, with row as scratch. Where
// ReleaseSavedCopy has let them go because the lifted copies are identical, those are read
// instead; with neither at hand the source is left alone.
void CPreview::PutBack(int rows, uint32_t* row) {
    RIP::IPictureDatabase* pixels = savedPixels ? savedPixels : savedIsSource ? sourcePixels : nullptr;
    RIP::IPictureDatabase* relief = savedDepth ? savedDepth : savedIsSource ? sourceDepth : nullptr;
    const bool depth = source->depth_db.valid() && relief;
    for (int i = 0; i < rows; ++i) {
        if (pixels && tile_store::get_row(pixels, i, 0, width, row))
            (void)writeClipped(source->pixel_db.get(), *source, sourceRect.top + i, sourceRect.left, width, row);
        if (depth && tile_store::get_row(relief, i, 0, width, row))
            (void)writeClipped(source->depth_db.get(), *source, sourceRect.top + i, sourceRect.left, width, row);
    }
}

void CPreview::EraseBackground() {
    if (previewLayer == nullptr) return;
    bool cleared = tile_store::for_each_tile(previewLayer->pixel_db.get(), [](unsigned int* words, int count) {
        std::fill(words, words + count, kClearWord);
    });
    // cleared stands last in this test, so the relief is cleared even when the pixels failed.
    if (previewLayer->depth_db.valid())
        cleared = tile_store::for_each_tile(previewLayer->depth_db.get(), [](unsigned int* words, int count) {
                      std::fill(words, words + count, kClearDepth);
                  }) &&
                  cleared;
    // A failure noted earlier is kept, so both draws reset the flag before they call this.
    drawIncomplete = drawIncomplete || !cleared;
}

void CPreview::Draw(bool draw, bool full) {
    if (!draw) return;
    // A lift that failed, or was undone by Restore, is made up for here before anything is drawn.
    if (!keepSource && notLifted) Remove();
    drawIncomplete = false;
    EraseBackground();
    // The next draft then clears the whole layer, as drawnRect tells nothing about a full draw.
    drawnAll = true;
    if (full && hasPixels && handles &&
        ApplyDistort(*this, *handles, nullptr, nullptr, 0, 0, int32_t(step), canvas_ && Selection::is_selection(canvas_)) ==
            DistortResult::refused)
        drawIncomplete = true;
}

namespace {

// Fills the rows of r (clipped to the store) with `word`; false when a row
// could not be written.
bool fillRect(RIP::IPictureDatabase* db, const Rect& r, uint32_t word, std::vector<uint32_t>& row) {
    // A missing relief store or an empty width has nothing to fill and counts as done. One failed
    // row does not stop the others.
    if (db == nullptr || r.right <= r.left) return true;
    row.assign(size_t(r.right - r.left), word);
    bool filled = true;
    for (int y = r.top; y < r.bottom; ++y) filled &= tile_store::put_row(db, y, r.left, r.right - r.left, row.data());
    return filled;
}

// A store of samples the size asked for, cleared to `fill`; the old one is
// kept when it has that size.
bool draftStore(RIP::IPictureDatabase*& db, int width, int height, bool resized, uint32_t fill, RIP::tile_data_type type) {
    // On failure db is left null, so the next call builds a store again even at the same size.
    const auto made = [&] {
        disposeStore(db);
        db = tile_store::create(short(width), short(height), fill, type, 0, type == RIP::tile_data_int32 ? 65535 : 0);
        if (tile_store::live(db)) return true;
        disposeStore(db);
        return false;
    };
    if ((resized || db == nullptr) && !made()) return false;
    if (tile_store::for_each_tile(db, [fill](unsigned int* words, int count) { std::fill(words, words + count, fill); }))
        return true;
    // A tile that could not be had keeps the last draft's samples: a new
    // store reads as `fill` throughout without tiles of its own.
    return made();
}

// Each of `count` samples written `block` times in a row; the blocks of the
// zooms that fit a large picture into a window have the width unrolled.
template <int Block> void spreadSamplesOf(const uint32_t* samples, int count, uint32_t* out) {
    for (int i = 0; i < count; ++i, out += Block)
        for (int r = 0; r < Block; ++r) out[r] = samples[i];
}

// out must hold count·block words: samples a, b with a block of 3 become a a a b b b.
void spreadSamples(const uint32_t* samples, int count, int block, uint32_t* out) {
    switch (block) {
    case 1: std::copy(samples, samples + count, out); return;
    case 2: spreadSamplesOf<2>(samples, count, out); return;
    case 3: spreadSamplesOf<3>(samples, count, out); return;
    case 4: spreadSamplesOf<4>(samples, count, out); return;
    default:
        for (int i = 0; i < count; ++i, out += block) std::fill(out, out + block, samples[i]);
    }
}

} // namespace

// The frame is rendered with one sample for a block of step × step pixels into a small store, and
// the samples are then repeated over the preview layer. drawnRect remembers the part written, so
// that the next draft can clear or overwrite that part instead of the whole layer.
void CPreview::DrawDraft() {
    if (!keepSource && notLifted) Remove();
    if (previewLayer == nullptr || canvas_ == nullptr || handles == nullptr) return;
    RIP::IPictureDatabase* pixels = previewLayer->pixel_db.get();
    RIP::IPictureDatabase* depth = previewLayer->depth_db.valid() ? previewLayer->depth_db.get() : nullptr;
    // step is 0 after Finalize, and the divisions below need at least 1.
    const int block = int(std::max<uint32_t>(step, 1));
    // The blocks tile the canvas from its top-left corner.
    const Rect view = canvasRect;
    // What the last draft drew is cleared by spreading the cleared samples
    // over it along with the new ones, when it lies on the blocks.
    const Rect old = drawnRect;
    // The right and bottom need not fall on a block border, because the canvas edge may cut the
    // last block short.
    const bool oldOnBlocks = !drawnAll && old.right > old.left && view.bottom > view.top && old.top >= view.top &&
                             old.left >= view.left && old.bottom <= view.bottom && old.right <= view.right &&
                             (old.top - view.top) % block == 0 && (old.left - view.left) % block == 0;
    // A last draw that was not wholly written may have left words anywhere
    // in the layer: all of it is cleared.
    if (drawnAll || drawIncomplete) {
        drawIncomplete = false;
        EraseBackground();
    } else if (!oldOnBlocks || !hasPixels) {
        const bool cleared = fillRect(pixels, old, kClearWord, draftRow);
        // Both stores are filled in either case, since cleared is tested after the second call.
        drawIncomplete = !(fillRect(depth, old, kClearDepth, draftRow) && cleared);
    }
    drawnAll = false;
    // Emptied before the ways out below, so that a draft given up early leaves no stale rectangle.
    drawnRect = Rect{0, 0, 0, 0};
    if (!hasPixels || view.bottom <= view.top) return;
    // When old lies on the blocks, its clearing was put off until the spread; a way out before
    // that has to do it here.
    const auto clearOld = [&] {
        if (!oldOnBlocks) return;
        const bool cleared = fillRect(pixels, old, kClearWord, draftRow);
        drawIncomplete = !(fillRect(depth, old, kClearDepth, draftRow) && cleared) || drawIncomplete;
    };
    // Rounded up, so that a cut block at the edge gets a sample too: 1001 pixels in blocks of 4
    // make 251.
    const int width = (view.right - view.left + block - 1) / block, height = (view.bottom - view.top + block - 1) / block;
    const bool resized = width != draftWidth || height != draftHeight;
    if (!draftStore(draftPixels, width, height, resized, kClearWord, RIP::tile_data_pixels) ||
        (depth && !draftStore(draftDepth, width, height, resized, kClearDepth, RIP::tile_data_int32))) {
        // A size of 0 matches no view, so the next draft makes its stores anew.
        draftWidth = draftHeight = 0;
        clearOld();
        return;
    }
    draftWidth = width;
    draftHeight = height;
    // The frame in blocks of the canvas: sample (i, j) is taken at
    // the centre of the block whose top-left document pixel is view origin +
    // block·(i, j), away from the cells' borders where a frame on whole
    // pixels puts the blocks' corners.
    CHandles blocks = *handles;
    const double half = block > 1 ? 0.5 : 0.0;
    for (CHandles::CNode& n : blocks.corners) {
        n.x = (n.x - view.left) / block - half;
        n.y = (n.y - view.top) / block - half;
    }
    const DistortResult rendered = ApplyDistortPreviewInto(*this, blocks, draftPixels, depth ? draftDepth : nullptr, width,
                                                          height, int32_t(step));
    if (rendered != DistortResult::done && rendered != DistortResult::refused) {
        clearOld();
        return;
    }
    // Samples that could not be written read as the store's clear words: the
    // draft is spread all the same, and drawn again when the drag ends.
    if (rendered == DistortResult::refused) drawIncomplete = true;
    // Only the blocks the frame can reach are spread into the layer.
    double x0 = blocks.corners[0].x, x1 = x0, y0 = blocks.corners[0].y, y1 = y0;
    for (const CHandles::CNode& n : blocks.corners) {
        x0 = std::min(x0, n.x), x1 = std::max(x1, n.x);
        y0 = std::min(y0, n.y), y1 = std::max(y1, n.y);
    }
    int i0 = std::max(int(std::floor(x0)) - 2, 0), i1 = std::min(int(std::ceil(x1)) + 2, width - 1);
    int j0 = std::max(int(std::floor(y0)) - 2, 0), j1 = std::min(int(std::ceil(y1)) + 2, height - 1);
    if (oldOnBlocks) {
        const int oi0 = (old.left - view.left) / block, oj0 = (old.top - view.top) / block;
        const int oi1 = (old.right - view.left + block - 1) / block - 1, oj1 = (old.bottom - view.top + block - 1) / block - 1;
        // A frame wholly off the canvas gives an empty range; the old one then takes its place,
        // and its samples, being clear, wipe the last draft.
        if (i0 > i1 || j0 > j1) i0 = oi0, i1 = oi1, j0 = oj0, j1 = oj1;
        i0 = std::min(i0, oi0), i1 = std::max(i1, oi1), j0 = std::min(j0, oj0), j1 = std::max(j1, oj1);
    }
    if (i0 > i1 || j0 > j1) return;
    const int left = view.left + i0 * block, right = std::min<int>(view.left + (i1 + 1) * block, view.right);
    const int top = view.top + j0 * block, bottom = std::min<int>(view.top + (j1 + 1) * block, view.bottom);
    drawnRect = Rect{int16_t(top), int16_t(left), int16_t(bottom), int16_t(right)};
    const int samples = i1 - i0 + 1, span = right - left;
    std::vector<uint32_t> sampled(static_cast<size_t>(samples));
    // The row holds whole blocks, though put_row writes just span words of it when the canvas edge
    // cuts the last block.
    draftRow.resize(size_t(samples) * size_t(block));
    bool spreadWhole = true;
    const auto spread = [&](RIP::IPictureDatabase* from, RIP::IPictureDatabase* into) {
        for (int j = j0; j <= j1; ++j) {
            if (!tile_store::get_row(from, j, i0, samples, sampled.data())) continue;
            spreadSamples(sampled.data(), samples, block, draftRow.data());
            const int y = view.top + j * block;
            for (int r = 0; r < block && y + r < bottom; ++r)
                spreadWhole &= tile_store::put_row(into, y + r, left, span, draftRow.data());
        }
    };
    spread(draftPixels, pixels);
    if (depth) spread(draftDepth, depth);
    if (!spreadWhole) drawIncomplete = true;
}

void CPreview::Invalidate() {
    if (handles == nullptr) return;
    // Kept before lastBounds changes: the redraw has to cover the place the frame left as well as
    // the one it took.
    const Rect old = lastBounds;
    CDoublePoint points[4];
    for (int i = 0; i < 4; ++i) points[i] = {handles->corners[i].x, handles->corners[i].y};
    int maxY = 0, minY = 0, minX = 0, maxX = 0;
    GetBoundingBoxOf4FloatPoints(maxY, minY, minX, maxX, points);
    const auto s = [](int v) { return int16_t(std::clamp(v, -32768, 32767)); };
    lastBounds = Rect{s(minY), s(minX), s(maxY), s(maxX)};
    const Rect both = UnitedRects(old, lastBounds);
    RedrawEditArea(both);
}

void CPreview::RedrawEditArea(const Rect& r) {
    // Falls back on the current area when the one given to Init is no longer current.
    Document::EditArea* area = editArea && editArea->IsCurrent() ? editArea : Document::EditArea::GetCurrent();
    if (area == nullptr || handles == nullptr) return;
    Rect redraw = handles->GetInvalidationRect(area, &r);
    area->drawPicture(&redraw, false);
}

// Undoes Remove from the saved copies and sets notLifted, so that the next draw cuts the source
// out again. Without a scratch row it returns with the state unchanged. It has to come before
// Dispose, which frees the copies.
void CPreview::Restore() {
    if (canvas_ == nullptr || source == nullptr || keepSource || !hasPixels) return;
    ScratchRows scratch(*rowMemory, std::size_t(width));
    if (scratch.get() == nullptr) return;
    PutBack(height, scratch.get());
    notLifted = true;
    clearedWhole = false;
    canvas_->changes = true;
}

void CPreview::ReleaseCanvasCopy() { disposeStore(savedCanvas); }

void CPreview::ReleaseSavedCopy() {
    // The copies may go when the source is not to be cut, or when the lifted ones hold the same
    // words; otherwise PutBack would have nothing to write.
    if (!keepSource && !savedIsSource) return;
    disposeStore(savedPixels);
    disposeStore(savedDepth);
}

// Takes the canvas as it stands at this call, which matters if it has changed since Init.
bool CPreview::KeepCanvasCopy() {
    if (tile_store::live(savedCanvas) || !hasPixels) return true;
    savedCanvas = tile_store::create(short(width), short(height), kClearWord, RIP::tile_data_pixels, 0, 0);
    if (!tile_store::live(savedCanvas)) return false;
    ScratchRows scratch(*rowMemory, std::size_t(width));
    if (scratch.get() == nullptr) return false;
    uint32_t* K = scratch.get();
    for (int i = 0; i < height; ++i) {
        std::fill(K, K + width, kClearWord);
        readClipped(canvas_->pixel_db.get(), *canvas_, sourceRect.top + i, sourceRect.left, width, K);
        if (!tile_store::put_row(savedCanvas, i, 0, width, K)) return false;
    }
    return true;
}

// Null entries, left by a failed Take or a source without relief, are skipped.
void CPreview::FreeRows() {
    for (RowBuffers& b : rows)
        for (uint32_t* p : {b.source, b.selection, b.depth, b.nextSource, b.nextSelection, b.nextDepth})
            if (p && rowMemory) rowMemory->Give(p);
    rows.clear();
}

// Frees what Init and the drafts built but does not put the source back. The pointers to source,
// canvas and edit area stay; Finalize clears those.
void CPreview::Dispose() {
    disposeStore(sourcePixels);
    disposeStore(sourceDepth);
    disposeStore(savedPixels);
    disposeStore(savedDepth);
    disposeStore(savedCanvas);
    if (previewLayer) {
        QuietLayersPanel quiet;
        // Unlinking comes before the layer is freed, so that the canvas's list of children does
        // not point at dead memory.
        if (previewLayer->link.next) Utility::remqueue(&previewLayer->link);
        previewLayer->link.next = previewLayer->link.prev = nullptr;
        Registered<Picture::ILayersModel>::get().DisposeWrapperForCruiser(previewLayer);
        dispose_picture_scrap(previewLayer);
        previewLayer = nullptr;
    }
    FreeRows();
    disposeStore(draftPixels);
    disposeStore(draftDepth);
    draftWidth = draftHeight = 0;
    drawnAll = true;
    hasPixels = false;
}

// Frees nothing, so the stores still need Dispose; with canvas_ and source null, Remove leaves the
// picture alone and Restore returns at once.
void CPreview::Finalize() {
    height = width = 0;
    step = 0;
    keepSource = moveOnly = savedIsSource = false;
    source = nullptr;
    canvas_ = nullptr;
    editArea = nullptr;
    notLifted = true;
    clearedWhole = false;
}

} // namespace Zantiq::Orvella::Transform
