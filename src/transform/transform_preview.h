// One transformed source (the canvas or one layer) while the transform is
// open: private copies of its pixels and depth inside the source rectangle
// with the selection applied, what it was before for putting it back, the
// source lifted out so the user sees the pixels move, and a private
// full-canvas layer the distortion engine draws the preview into.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "picture/picture_forward.h"
#include "platform/classic/mac_types.h"
#include "rip/rip_forward.h"
#include "transform/distortion_engine.h"

namespace Zantiq::Orvella::Document {
class EditArea;
}

namespace Zantiq::Orvella::Transform {

class CHandles;

// Where the preview takes its scratch rows and per-thread row buffers from:
// the heap, unless a caller lends its own.
class RowMemory {
public:
    virtual ~RowMemory() = default;
    // `words` words, or null when they can't be had.
    virtual uint32_t* Take(std::size_t words);
    virtual void Give(uint32_t* words);
};
RowMemory& HeapRowMemory();

class CPreview {
public:
    explicit CPreview(CHandles& handles);
    ~CPreview();
    CPreview(const CPreview&) = delete;
    CPreview& operator=(const CPreview&) = delete;

    // Copies the source inside r (the canvas when `source` is null) with the
    // canvas selection applied, keeps what it was, and makes the preview
    // layer and the row buffers for `threads` threads (0: every OpenMP
    // thread). False when the preview has no pixels (its scratch rows or
    // stores could not be had): such a preview must not be committed.
    bool Init(const Rect& r, Document::EditArea* area, Picture::canvas* c, Picture::layer* source, bool selected,
              unsigned threads = 0, RowMemory& memory = HeapRowMemory());
    // With `draw`: lifts the source once (unless keepSource) and clears the
    // preview layer; with `full` as well, renders the frame into it.
    void Draw(bool draw, bool full);
    // The drag's preview: like Draw(true, true), but sampled once per
    // `step` x `step` block of the canvas (about one sample per window pixel
    // at the view's zoom), at the block's centre, and that word given to the
    // whole block; only what the last draft covered is cleared first.
    void DrawDraft();
    void EraseBackground();
    void Erase() { EraseBackground(); }
    // Redraws the frame's old and new bounds.
    void Invalidate();
    void RedrawEditArea(const Rect& r);
    // Writes the saved pixels (and depth) back into the source.
    void Restore();
    // The copy of the canvas under the source rectangle, which only a commit
    // that carries the selection reads: given back before a commit without
    // one makes its result, and copied again for a later commit with one
    // (false when it cannot be had).
    void ReleaseCanvasCopy();
    bool KeepCanvasCopy();
    // The saved copy of the source, given back before a commit makes its
    // result where nothing reads it any more: the source is not lifted, or
    // the copy holds the words of sourcePixels (a layer lifted without a
    // selection), from which Restore then reads. The result's tiles take its
    // memory rather than pages the system must supply.
    void ReleaseSavedCopy();
    // Frees the stores, the preview layer and the row buffers.
    void Dispose();
    void Finalize();

    // Whether the preview holds its source's pixels (Init succeeded).
    bool HasPixels() const { return hasPixels; }
    bool HasDepth() const { return sourceDepth != nullptr; }
    unsigned ThreadCount() const { return unsigned(rows.size()); }
    // The calling OpenMP thread's row buffers; false unless all it needs exist.
    bool GetBuffersForCurrentThread(RowBuffers& out) const;
    bool GetBuffersOf(unsigned thread, RowBuffers& out) const;

    Document::EditArea* editArea = nullptr;
    Picture::canvas* canvas_ = nullptr;
    Picture::picture* source = nullptr;
    bool sourceSelected = false;
    int32_t height = 0, width = 0;
    RIP::IPictureDatabase* sourcePixels = nullptr;
    RIP::IPictureDatabase* sourceDepth = nullptr;
    RIP::IPictureDatabase* savedPixels = nullptr;
    RIP::IPictureDatabase* savedDepth = nullptr;
    RIP::IPictureDatabase* savedCanvas = nullptr;
    Picture::layer* previewLayer = nullptr;
    Rect sourceRect = {0, 0, 0, 0};
    Rect lastBounds = {0, 0, 0, 0};
    Rect canvasRect = {0, 0, 0, 0};
    uint32_t step = 0;
    CHandles* handles = nullptr;
    bool keepSource = false;
    bool moveOnly = false;
    bool notLifted = true;
    // Whether savedPixels holds the words of sourcePixels and savedDepth
    // those of sourceDepth (a layer lifted without a selection).
    bool savedIsSource = false;
    // The last Remove left every word of the source inside sourceRect clear
    // (no selection: it lifted all of it).
    bool clearedWhole = false;
    // The last Draw or DrawDraft could not write all it drew into the
    // preview layer (a tile could not be had): what shows is not the frame,
    // and it is drawn again when the drag ends. Only the screen reads the
    // preview layer; a commit renders from the source.
    bool drawIncomplete = false;

    // Lifts the source out of the document (once the preview holds it):
    // the selected part, or all of it, becomes clear (the paper for the
    // canvas) and flat. A row the source cannot take (no tile to be had)
    // puts back the rows lifted so far, and the source stays not lifted.
    void Remove();

private:
    // The saved words (and relief) of the first `rows` rows of the source
    // rectangle written back into the source, through `row` (width words).
    void PutBack(int rows, uint32_t* row);
    // A lift that failed at row `rows` - 1: those rows go back.
    void Unlift(int rows, uint32_t* row);
    void FreeRows();
    bool SourceIsCanvas() const;

    // The document rectangle to clear before the next draft; `drawnAll`:
    // the last drawing may have written anywhere in the layer.
    Rect drawnRect = {0, 0, 0, 0};
    bool drawnAll = true;
    // The draft's samples, one word per block, kept from step to step.
    RIP::IPictureDatabase* draftPixels = nullptr;
    RIP::IPictureDatabase* draftDepth = nullptr;
    int draftWidth = 0, draftHeight = 0;
    std::vector<uint32_t> draftRow;

    bool hasPixels = false;
    RowMemory* rowMemory = nullptr;
    std::vector<RowBuffers> rows; // one per thread
};

} // namespace Zantiq::Orvella::Transform
