// The transform's screen preview: a tinted silhouette of what the open
// transform holds, sampled through the frame at window resolution into a
// buffer the size of the view, so that a drag step costs one read per window
// pixel instead of a render of every source pixel into the document.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "picture/canvas_transforms.h"
#include "picture/picture_forward.h"
#include "platform/classic/mac_types.h"
#include "rip/rip_forward.h"
#include "transform/distortion_engine.h"
#include "transform/transform_handles.h"

namespace Zantiq::Orvella::Document {
class EditArea;
class IOverlayContext;
} // namespace Zantiq::Orvella::Document

namespace Zantiq::Orvella::Transform {

class CPreview;

// The tint of the silhouette: display alpha 192 (top byte), a grey-blue.
inline constexpr uint32_t kScreenPreviewTint = 0xC0AAAABAu;

// How a source row goes into the merged store: its colour with the tint's
// alpha, its colour laid over white, the tint by the larger alpha, the tint
// by the source's alpha. Any other mode fills an error pattern.
enum ScreenCopyMode : int { kCopyTint = 0, kDecodeTint = 1, kMaxAlphaTint = 2, kCanvasAlphaTint = 3 };

// The row kernels of the copy modes: `count` source words (top byte the
// transparency) into display words (top byte the display alpha).
void CopyRowTint(uint32_t* dst, const uint32_t* src, int count, uint32_t tint);
void DecodeRowTint(uint32_t* dst, const uint32_t* src, int count, uint32_t tint);
void MaxAlphaTint(uint32_t* dst, const uint32_t* src, int count, uint32_t tint);
void CanvasAlphaTint(uint32_t* dst, const uint32_t* src, int count, uint32_t tint);
void FillErrorTint(uint32_t* dst, int count, uint32_t tint);
void CopyRowInMode(int mode, uint32_t* dst, const uint32_t* src, int count, uint32_t tint);

// What the screen preview needs of a view: its rectangle in window pixels,
// the canvas's maps between picture and window, its zoom (16.16) and the
// window pixels per overlay pixel.
struct ScreenView {
    Rect viewRect = {0, 0, 0, 0};
    Picture::CanvasTransforms transforms;
    int32_t zoom = 0x10000;
    int scale = 1;
};
ScreenView ScreenViewOf(const Picture::canvas& c, int displayScale = 1);
ScreenView ScreenViewOf(const Document::EditArea& area);

class CTransformScreenPreview {
public:
    CTransformScreenPreview() = default;
    ~CTransformScreenPreview();
    CTransformScreenPreview(const CTransformScreenPreview&) = delete;
    CTransformScreenPreview& operator=(const CTransformScreenPreview&) = delete;

    // Drops an owned store and forgets the current one; then takes `store`,
    // or without one makes an owned store the size of `rect` (false when
    // there is no rect or the store cannot be had). `rect` and `mapped` set
    // where the store lies and the rectangle sent through the frame.
    bool SetupSource(RIP::IPictureDatabase* store, const Rect* rect, const Rect* mapped);
    // Copies `area` of `source` (lying at `sourceRect`) into the owned store;
    // false when a row could not be written into it.
    bool MergeIntoPreview(RIP::IPictureDatabase* source, const Rect& area, const Rect& sourceRect, int mode,
                          uint32_t tint);
    // The merged source of every preview: the union of their rectangles,
    // each merged by the larger alpha (by its own for the canvas alone).
    // Sources not lifted yet are lifted, so the user sees them cut out
    // while the silhouette shows where they go. False when the store cannot
    // be had or written whole (it is dropped then).
    bool Build(const std::vector<std::unique_ptr<CPreview>>& previews, const CHandles& handles);

    bool IsRectGood(const ScreenView& view) const;
    // Follows the view: a change of it recomputes the silhouette, a change
    // of its size reallocates the buffer.
    bool CreatePixelRect(const ScreenView& view);
    // Recomputes the silhouette when the view or the frame changed or it
    // was marked stale; `changed` says whether it did. False without a
    // store (nothing to draw).
    bool UpdatePreviewPixels(const ScreenView& view, bool* changed = nullptr);
    // Updates and draws the silhouette with its top left at the view's.
    void Draw(Document::IOverlayContext& context, const ScreenView& view);
    void MarkStale() { mPixelsStale = true; }
    // How many threads sample the bands (0: every OpenMP thread); the
    // silhouette is the same at any count.
    void SetThreads(unsigned threads) { mThreads = threads; }
    // Drops an owned store.
    void OnCancel();

    bool HasStore() const { return mStore != nullptr; }
    bool OwnsStore() const { return mOwnsStore; }
    RIP::IPictureDatabase* Store() const { return mStore; }
    const Rect& StoreRect() const { return mStoreRect; }
    const Rect& PixelRect() const { return mPixelRect; }
    int PixelWidth() const { return mPixelWidth; }
    int PixelHeight() const { return mPixelHeight; }
    const uint32_t* Pixels() const { return mPixels.empty() ? nullptr : mPixels.data(); }
    // The buffer's word at a window point relative to the view; 0 outside.
    uint32_t PixelAt(int x, int y) const;

    // The mapping in window pixels relative to the view, and one band of
    // source rows (`step` of them from band i) sampled into the buffer.
    void DistortPreviewInit(CDistortSettings& settings, const ScreenView& view);
    void DistortPreview(const CDistortSettings& settings, int32_t width, int32_t step, int32_t i);
    // Every band, on the threads SetThreads gives.
    void DistortPreviewBands(const CDistortSettings& settings, int32_t width, int32_t step);

private:
    // The two column lines of one column band, the same for every band of
    // rows; `sharesLeft` when its left line is the previous band's right one.
    struct ColumnBand {
        CDoubleLine left, right;
        double v = 0; // where its right line lies across the frame
        bool sharesLeft = false;
    };
    // Where one row line crosses every column band's right line, truncated
    // to window pixels; `on` is 0 where they are parallel. `columns` names
    // the column lines it was worked out for.
    struct RowCrossings {
        CDoubleLine line;
        unsigned columns = 0;
        std::vector<int32_t> x, y;
        std::vector<uint8_t> on;
    };
    // A band's upper and lower row lines' crossings; the lower ones serve as
    // the next band's upper ones when the two lines are the same.
    struct BandCrossings {
        RowCrossings upper, lower;
    };
    // A cell's box, clipped to the buffer, and its word.
    struct ScreenBox {
        uint16_t x0, y0, x1, y1; // inside the buffer
        uint32_t value;
    };
    bool FrameMoved() const;
    // Makes the merged store's words at every cell's corner, band by band,
    // unless they are kept already for these cells; false when the store is
    // not owned (its words may change behind the preview) or the cells are
    // single pixels (the store is read as it is).
    bool PrepareCorners(const CDistortSettings& settings, int32_t step, int threads);
    void PrepareColumns(const CDistortSettings& settings, int32_t width, int32_t step);
    void Cross(const CDoubleLine& line, RowCrossings& out) const;
    // Every band; with `clear` the buffer is emptied first.
    void SampleAllBands(const CDistortSettings& settings, int32_t width, int32_t step, bool clear);
    // Band i's cells in the order they are drawn: `read(row, column)` gives
    // the merged store's word at a document point, `write(x0, y0, x1, y1,
    // value)` fills a box clipped to the buffer.
    template <class Read, class Write>
    void SampleBand(const CDistortSettings& settings, int32_t step, int32_t i, BandCrossings& crossings, Read& read,
                    Write& write) const;

    Rect mMappedRect = {0, 0, 0, 0};
    Rect mStoreRect = {0, 0, 0, 0};
    RIP::IPictureDatabase* mStore = nullptr;
    Rect mPixelRect = {0, 0, 0, 0};
    int mPixelWidth = 0, mPixelHeight = 0;
    Utility::COffsetAffine2D mViewTransform;
    std::vector<uint32_t> mPixels;
    std::vector<ColumnBand> mColumns;
    // The column bands' right lines, one array per coefficient, so that a
    // row line crosses all of them in one pass.
    std::vector<double> mRightA, mRightB, mRightC;
    unsigned mColumnsMade = 0; // counts the column lines worked out
    BandCrossings mCrossings;  // of the bands sampled one at a time
    std::vector<BandCrossings> mThreadCrossings;
    // Per thread and strip of rows, the boxes that thread found in that
    // strip, in the order they are drawn.
    std::vector<std::vector<ScreenBox>> mBoxes;
    std::vector<uint16_t> mRowStrip;
    // The merged store's words at the cells' corners, one row per band and
    // one word per column band, and what they were taken for.
    struct CornerWords {
        std::vector<uint32_t> words;
        size_t columns = 0;
        int32_t bands = 0, firstRow = 0, left = 0, step = 0;
        unsigned store = 0;
    } mCorners;
    unsigned mStoreMade = 0; // counts the changes of the merged store
    unsigned mThreads = 0;
    int32_t mColumnsWidth = 0, mColumnsStep = 0;
    bool mColumnsReady = false;
    const CHandles* mHandles = nullptr;
    CHandles::CNode mSampledCorners[4];
    bool mPixelsStale = false;
    bool mOwnsStore = false;
};

} // namespace Zantiq::Orvella::Transform
