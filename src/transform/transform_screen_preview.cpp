// The transform's screen preview: merging the previews' sources once into a
// tinted store, and sampling it through the frame one cell per window pixel
// (nearest sample, no antialiasing, no inside test) into the view's buffer.
#include "transform/transform_screen_preview.h"

#include <omp.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "document/edit_area.h"
#include "document/overlay.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "platform/classic/quickdraw.h"
#include "transform/double_geometry.h"
#include "transform/transform_preview.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace Zantiq::Orvella::Transform {
namespace {

// Turns the sources of a running transform into one tinted silhouette and draws it, bent to the
// frame's shape, into a buffer of window pixels. Build lifts the sources and merges them into an
// owned store; UpdatePreviewPixels then projects the frame into the buffer and samples the store
// band by band. Two things are reused between drag steps: the merged store with the words picked
// from it, guarded by the counter mStoreMade, and the row crossings, guarded by mColumnsMade.
// Column lines must exist before a band is sampled or the picked words are counted. A stale flag,
// the view and the frame's corners decide whether the buffer is sampled again.
constexpr int kScreenTile = 240;

// The top byte of a source word counts transparency, so it is inverted before the tint's alpha
// scales it. A top byte of 55 under a tint alpha of 128 gives 200 * 128 / 255 = 100.
uint32_t silhouetteAlpha(uint32_t sourceWord, uint32_t tint) {
    const uint32_t o = 255u - (sourceWord >> 24);
    return o * (tint >> 24) / 255u;
}

CDoublePoint screenAlong(const CDoublePoint& origin, const CDoublePoint& edge, double t) {
    return {origin.x + t * edge.x, origin.y + t * edge.y};
}

// Clamps before the cast, since a double outside the 16-bit range has no defined conversion:
// 40000.7 becomes 32767. NaN would pass through the clamp, so it is answered first.
int16_t screenShort(double v) {
    if (std::isnan(v)) return 0;
    return int16_t(std::clamp(std::trunc(v), -32768.0, 32767.0));
}

// Compares exactly, with no tolerance: a tiny difference costs one more sampling, while a
// tolerance could leave pixels that belong to another view.
bool sameTransform(const Utility::COffsetAffine2D& a, const Utility::COffsetAffine2D& b) {
    return a.a == b.a && a.b == b.b && a.c == b.c && a.d == b.d && a.dx == b.dx && a.dy == b.dy && a.sx == b.sx &&
           a.sy == b.sy;
}

bool sameRect(const Rect& a, const Rect& b) {
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

} // namespace

// Keeps the source's colour and puts the tint's alpha in place of its top byte; the source's
// transparency is dropped.
void CopyRowTint(uint32_t* dst, const uint32_t* src, int count, uint32_t tint) {
    for (int i = 0; i < count; ++i) dst[i] = (src[i] & 0x00FFFFFFu) | (tint & 0xFF000000u);
}

// Turns transparency into alpha scaled by the tint, and fades the colour toward white by the same
// opacity. The multiply by 257 and shift by 16 stand in for a rounded division by 255: colour 55
// at top byte 155 has opacity 100, so 200 * 100 * 257 + 32768 shifted gives 78, and the result is
// 177.
void DecodeRowTint(uint32_t* dst, const uint32_t* src, int count, uint32_t tint) {
    const uint32_t a = tint >> 24;
    for (int i = 0; i < count; ++i) {
        const uint32_t t = src[i] >> 24;
        // An opaque word needs no fading, so its colour passes through untouched and its alpha is
        // the tint's own.
        if (t == 0) {
            dst[i] = (src[i] & 0x00FFFFFFu) | (a << 24);
            continue;
        }
        const uint32_t o = 255u - t;
        uint32_t word = (o * a / 255u) << 24;
        for (int shift = 0; shift <= 16; shift += 8) {
            const uint32_t c = (src[i] >> shift) & 0xFFu;
            word |= (255u - (((255u - c) * o * 257u + 32768u) >> 16)) << shift;
        }
        dst[i] = word;
    }
}

// Reads the destination's alpha and keeps the larger of the two, so overlapping sources don't add
// up to a darker patch and the order of merging doesn't matter. The colour is the tint's
// throughout.
void MaxAlphaTint(uint32_t* dst, const uint32_t* src, int count, uint32_t tint) {
    for (int i = 0; i < count; ++i)
        dst[i] = (tint & 0x00FFFFFFu) | (std::max(dst[i] >> 24, silhouetteAlpha(src[i], tint)) << 24);
}

// Overwrites without looking at what the destination held, so it suits a store that takes a single
// source.
void CanvasAlphaTint(uint32_t* dst, const uint32_t* src, int count, uint32_t tint) {
    for (int i = 0; i < count; ++i) dst[i] = (tint & 0x00FFFFFFu) | (silhouetteAlpha(src[i], tint) << 24);
}

// Two words of tint, then two of its complement, repeated; a remainder below four is plain tint.
// Six words come out as tint, tint, inverse, inverse, tint, tint.
void FillErrorTint(uint32_t* dst, int count, uint32_t tint) {
    const int whole = count - count % 4;
    for (int i = 0; i < whole; i += 4) {
        dst[i] = dst[i + 1] = tint;
        dst[i + 2] = dst[i + 3] = ~tint;
    }
    for (int i = whole; i < count; ++i) dst[i] = tint;
}

// A mode outside the four known ones paints the stripes of FillErrorTint and ignores the source,
// so a wrong mode shows on screen.
void CopyRowInMode(int mode, uint32_t* dst, const uint32_t* src, int count, uint32_t tint) {
    switch (mode) {
    case kCopyTint: CopyRowTint(dst, src, count, tint); break;
    case kDecodeTint: DecodeRowTint(dst, src, count, tint); break;
    case kMaxAlphaTint: MaxAlphaTint(dst, src, count, tint); break;
    case kCanvasAlphaTint: CanvasAlphaTint(dst, src, count, tint); break;
    default: FillErrorTint(dst, count, tint); break;
    }
}

// Holds the scale at 1 or more so that the divisions below are defined. Only the window rectangle
// is divided here; the transforms stay in undivided window units, and DistortPreviewInit divides
// the points they produce by the same scale.
ScreenView ScreenViewOf(const Picture::canvas& c, int displayScale) {
    ScreenView view;
    view.scale = std::max(1, displayScale);
    const int s = view.scale;
    view.viewRect = Rect{int16_t(c.window_rect.top / s), int16_t(c.window_rect.left / s),
                         int16_t(c.window_rect.bottom / s), int16_t(c.window_rect.right / s)};
    view.transforms = c.transforms;
    view.zoom = c.zoom;
    return view;
}

ScreenView ScreenViewOf(const Document::EditArea& area) {
    const Picture::canvas* c = area.GetCanvas();
    return c ? ScreenViewOf(*c, area.displayScale()) : ScreenView{};
}

CTransformScreenPreview::~CTransformScreenPreview() { OnCancel(); }

// Disposes of the store only when it was made here; a lent one is merely let go. Raising
// mStoreMade makes the words kept in mCorners count as out of date.
void CTransformScreenPreview::OnCancel() {
    ++mStoreMade;
    if (mOwnsStore && mStore) tile_store::dispose(mStore);
    mStore = nullptr;
    mOwnsStore = false;
}

// With a store given, borrows it; otherwise makes one the size of rect and owns it. The former
// store goes first, so after a failure there is none. For a borrowed store a null rect or mapped
// leaves the earlier rectangle in force. Ownership matters later: MergeIntoPreview and
// PrepareCorners do nothing with a borrowed store.
bool CTransformScreenPreview::SetupSource(RIP::IPictureDatabase* store, const Rect* rect, const Rect* mapped) {
    OnCancel();
    if (store) {
        mStore = store;
    } else {
        if (rect == nullptr || rect->bottom <= rect->top || rect->right <= rect->left) return false;
        RIP::IPictureDatabase* made = tile_store::create(short(rect->right - rect->left), short(rect->bottom - rect->top),
                                                    0u, RIP::tile_data_pixels, 0, 0);
        if (!tile_store::live(made)) {
            tile_store::dispose(made);
            return false;
        }
        mStore = made;
        mOwnsStore = true;
    }
    if (rect) mStoreRect = *rect;
    if (mapped) mMappedRect = *mapped;
    ++mStoreMade;
    // The buffer still shows the former store, and neither the view nor the frame need have
    // changed, so only this flag brings about a new sampling.
    mPixelsStale = true;
    return true;
}

// Works in document coordinates and subtracts each store's own origin per row. Nothing to merge
// (no owned store, no source, no overlap) counts as success; false means that a row could not be
// written back.
bool CTransformScreenPreview::MergeIntoPreview(RIP::IPictureDatabase* source, const Rect& area, const Rect& sourceRect,
                                               int mode, uint32_t tint) {
    if (!mOwnsStore || mStore == nullptr || source == nullptr) return true;
    // Only what lies in both the merged store and the source.
    const int top = std::max({int(area.top), int(mStoreRect.top), int(sourceRect.top)});
    const int left = std::max({int(area.left), int(mStoreRect.left), int(sourceRect.left)});
    const int bottom = std::min({int(area.bottom), int(mStoreRect.bottom), int(sourceRect.bottom)});
    const int right = std::min({int(area.right), int(mStoreRect.right), int(sourceRect.right)});
    if (top >= bottom || left >= right) return true;
    // Raised before the first write, so corner words picked from the earlier contents are not used
    // again, even if the merge stops short of some rows.
    ++mStoreMade;
    const int count = right - left;
    std::vector<uint32_t> from(static_cast<size_t>(count)), into(static_cast<size_t>(count));
    bool merged = true;
    for (int y = top; y < bottom; ++y) {
        if (!tile_store::get_row(source, y - sourceRect.top, left - sourceRect.left, count, from.data())) continue;
        // The destination row is read first because kMaxAlphaTint compares with the alpha already
        // there.
        if (!tile_store::get_row(mStore, y - mStoreRect.top, left - mStoreRect.left, count, into.data())) continue;
        CopyRowInMode(mode, into.data(), from.data(), count, tint);
        merged &= tile_store::put_row(mStore, y - mStoreRect.top, left - mStoreRect.left, count, into.data());
    }
    return merged;
}

// Keeps a pointer to handles, which must outlive the sampling, and expects no null entry in
// previews. Sources are lifted before the store is made, so they stay lifted even when this
// returns false.
bool CTransformScreenPreview::Build(const std::vector<std::unique_ptr<CPreview>>& previews, const CHandles& handles) {
    mHandles = &handles;
    if (previews.empty()) return false;
    Rect r = previews.front()->sourceRect;
    for (const auto& p : previews) {
        const Rect& s = p->sourceRect;
        r = UnitedRects(r, s);
        if (p->notLifted && !p->keepSource) p->Remove();
    }
    if (!SetupSource(nullptr, &r, &r)) return false;
    // A canvas on its own has nothing to be combined with, so its alpha is written directly;
    // otherwise the sources are combined by the larger alpha.
    const bool canvasAlone = previews.size() == 1 && previews.front()->source != nullptr &&
                             previews.front()->source == previews.front()->canvas_;
    const int mode = canvasAlone ? kCanvasAlphaTint : kMaxAlphaTint;
    bool merged = true;
    for (const auto& p : previews)
        if (p->HasPixels()) merged &= MergeIntoPreview(p->sourcePixels, p->sourceRect, p->sourceRect, mode, kScreenPreviewTint);
    // A store not wholly merged is dropped: the tool, which owns none now,
    // builds it again when it next draws the preview.
    if (!merged) OnCancel();
    return merged;
}

// Answers only for the view: the buffer exists and was laid out for this transform and rectangle.
// Changes of the frame or of the store are caught by FrameMoved and mPixelsStale.
bool CTransformScreenPreview::IsRectGood(const ScreenView& view) const {
    return !mPixels.empty() && sameTransform(mViewTransform, view.transforms.picture_to_window) &&
           sameRect(mPixelRect, view.viewRect);
}

bool CTransformScreenPreview::CreatePixelRect(const ScreenView& view) {
    if (IsRectGood(view)) return true;
    const Rect& v = view.viewRect;
    const int width = std::max(0, v.right - v.left), height = std::max(0, v.bottom - v.top);
    // A view that moves without changing size keeps its buffer and is only marked stale. On a new
    // size the old buffer is let go before the new one is asked for, so the two need not be held
    // together. An empty view leaves no buffer.
    if (width != mPixelWidth || height != mPixelHeight || mPixels.empty()) {
        mPixels.clear();
        mPixels.shrink_to_fit();
        if (width > 0 && height > 0) mPixels.assign(size_t(width) * size_t(height), 0u);
    }
    mPixelRect = v;
    mPixelWidth = width;
    mPixelHeight = height;
    mViewTransform = view.transforms.picture_to_window;
    mPixelsStale = true;
    return true;
}

// Compares with the corners recorded at the last sampling, so a drag step that returns to the same
// place costs no new sampling.
bool CTransformScreenPreview::FrameMoved() const {
    if (mHandles == nullptr) return false;
    for (int i = 0; i < 4; ++i)
        if (mHandles->corners[i].x != mSampledCorners[i].x || mHandles->corners[i].y != mSampledCorners[i].y)
            return true;
    return false;
}

// False when there is no store or frame to draw. Otherwise the view is checked first, then the
// frame, and `changed` is reported before the stale flag is cleared below.
bool CTransformScreenPreview::UpdatePreviewPixels(const ScreenView& view, bool* changed) {
    if (mStore == nullptr || mHandles == nullptr) {
        if (changed) *changed = false;
        return false;
    }
    CreatePixelRect(view);
    if (FrameMoved()) mPixelsStale = true;
    if (changed) *changed = mPixelsStale;
    if (!mPixelsStale) return true;
    if (!mPixels.empty()) {
        CDistortSettings settings;
        DistortPreviewInit(settings, view);
        const double zoom = view.zoom / 65536.0;
        // The step is the number of document pixels per window pixel, rounded up: a zoom word of
        // 16384 is 0.25 and gives 4, a zoom of 0.4 gives 2.5 and so 3. At full size or larger it
        // is 1, and a zoom of zero also gives 1 rather than a division by zero.
        const int32_t step = zoom > 0 ? int32_t(std::max(1.0, std::ceil(1.0 / zoom))) : 1;
        SampleAllBands(settings, settings.width, step, true);
    }
    // Recorded after the sampling, even when the buffer is empty; CreatePixelRect marks an empty
    // buffer stale again on the next call.
    for (int i = 0; i < 4; ++i) mSampledCorners[i] = mHandles->corners[i];
    mPixelsStale = false;
    return true;
}

void CTransformScreenPreview::Draw(Document::IOverlayContext& context, const ScreenView& view) {
    if (!UpdatePreviewPixels(view) || mPixels.empty()) return;
    context.DrawPixels(mPixels.data(), mPixelWidth, mPixelHeight, mPixelRect.left, mPixelRect.top);
}

// Coordinates count from the buffer's top left, not the window's; outside it the answer is 0, the
// same as a cleared pixel.
uint32_t CTransformScreenPreview::PixelAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= mPixelWidth || y >= mPixelHeight || mPixels.empty()) return 0;
    return mPixels[size_t(y) * size_t(mPixelWidth) + size_t(x)];
}

// Carries the mapped rectangle's corners through the frame, then through the view, into buffer
// coordinates. The order is top left, top right, bottom right, bottom left. Without a frame the
// corners stay where they are.
void CTransformScreenPreview::DistortPreviewInit(CDistortSettings& s, const ScreenView& view) {
    // The column lines hang from the corners set below, so those made for the former corners must
    // not be used by DistortPreview.
    mColumnsReady = false;
    const Rect& r = mMappedRect;
    const int xs[4] = {r.left, r.right, r.right, r.left}, ys[4] = {r.top, r.top, r.bottom, r.bottom};
    CDoublePoint w[4];
    for (int k = 0; k < 4; ++k) {
        const CDoublePoint d = mHandles ? DistortPoint(*mHandles, xs[k], ys[k]) : CDoublePoint{double(xs[k]), double(ys[k])};
        Point in{screenShort(d.y), screenShort(d.x)}, out{0, 0};
        view.transforms.picture_point_to_window_point(&in, &out);
        const int sc = std::max(1, view.scale);
        // The division is done in whole numbers before the offset is taken off, so corners fall on
        // whole buffer pixels: 205 at scale 2 with a left of 10 gives 102 - 10 = 92.
        w[k] = {double(out.h / sc - mPixelRect.left), double(out.v / sc - mPixelRect.top)};
    }
    s.SetCorners(w[0], w[1], w[2], w[3]);
    s.bottom = r.bottom;
    s.left = r.left;
    s.top = r.top;
    s.right = r.right;
    s.width = r.right - r.left;
    s.height = r.bottom - r.top;
    s.firstRow = r.top;
    const double t = PerspectifyNormalizedCoordinate(s.topLength, s.bottomLength, 0.0);
    // A point on the first row's line, through which SampleBand lays a replacement when that line
    // has no direction of its own. It needs the lengths, so it comes after SetCorners.
    s.firstLinePoint = screenAlong(s.corner0, s.leftEdge, t);
}

namespace {

// The merged store's words of one band's row, tile by tile as the cells
// move on (the tile in use held locked).
class ScreenTileReader {
public:
    ScreenTileReader(RIP::IPictureDatabase* store, const Rect& at) : mStore(store), mAt(at) {}
    ~ScreenTileReader() { tile_store::unlock_tile(mHeld); }
    ScreenTileReader(const ScreenTileReader&) = delete;
    ScreenTileReader& operator=(const ScreenTileReader&) = delete;
    uint32_t operator()(int row, int column, size_t) {
        const int y = row - mAt.top, x = column - mAt.left;
        // Cells outside the store read as clear. The test also keeps x and y from being negative,
        // which the division and remainder below rely on.
        if (y < 0 || x < 0 || y >= mAt.bottom - mAt.top || x >= mAt.right - mAt.left) return 0;
        const int tileRow = y / kScreenTile, tileColumn = x / kScreenTile;
        // Neighbouring cells mostly fall in the same tile, so the lookup and the lock are done
        // only on a change. The former tile is unlocked first, and its pointer and value are reset
        // so that nothing of it can be returned for the new one.
        if (tileRow != mTileRow || tileColumn != mTileColumn) {
            mTileRow = tileRow;
            mTileColumn = tileColumn;
            tile_store::unlock_tile(mHeld);
            mHeld = nullptr;
            mWords = nullptr;
            mValue = 0;
            // A tile of one value is answered from mValue without loading its pixels.
            if (!tile_store::tile_solid(mStore, tileColumn, tileRow, &mValue)) {
                mHeld = tile_store::load_tile(mStore, tileColumn, tileRow);
                tile_store::lock_tile(mHeld);
                mWords = mHeld ? tile_store::tile_pixels(mHeld) : nullptr;
            }
        }
        // For x = 500, y = 250 the tile is column 2, row 1, and the word is number 10 * 240 + 20 =
        // 2420 in it. Without pixels the tile's single value is given, or 0 if the tile could not
        // be loaded.
        return mWords ? mWords[(y % kScreenTile) * kScreenTile + x % kScreenTile] : mValue;
    }

private:
    RIP::IPictureDatabase* mStore;
    Rect mAt;
    int mTileRow = -1, mTileColumn = -1;
    const uint32_t* mWords = nullptr;
    uint32_t mValue = 0; // the tile's one value when it is constant
    RIP::ITile* mHeld = nullptr;
};

// The merged store's row of a band read whole, for a thread of its own.
class ScreenRowReader {
public:
    ScreenRowReader(RIP::IPictureDatabase* store, const Rect& at, std::vector<uint32_t>& row)
        : mStore(store), mAt(at), mRow(row) {}
    uint32_t operator()(int row, int column, size_t) {
        const int width = mAt.right - mAt.left, y = row - mAt.top, x = column - mAt.left;
        if (y < 0 || x < 0 || y >= mAt.bottom - mAt.top || x >= width) return 0;
        // A band asks for one row only, so the store is read once per band. The row is cleared
        // again after a failed read, which makes its cells clear rather than partly filled.
        if (y != mLoaded) {
            mLoaded = y;
            mRow.assign(size_t(width), 0u);
            if (!tile_store::get_row(mStore, y, 0, width, mRow.data())) std::fill(mRow.begin(), mRow.end(), 0u);
        }
        return mRow[size_t(x)];
    }

private:
    RIP::IPictureDatabase* mStore;
    Rect mAt;
    std::vector<uint32_t>& mRow;
    int mLoaded = -1;
};

// The kept words at the cells' corners: band `(row - firstRow) / step`,
// column band k.
class ScreenCornerReader {
public:
    ScreenCornerReader(const uint32_t* words, size_t columns, int32_t firstRow, int32_t step)
        : mWords(words), mColumns(columns), mFirstRow(firstRow), mStep(step) {}
    // Ignores the column and goes by its index k. The row must be firstRow plus a multiple of
    // step, as SampleBand passes it: with firstRow 10 and step 4, row 18 is band 2. The band found
    // is remembered, so each thread needs a copy of its own.
    uint32_t operator()(int row, int, size_t k) {
        if (row != mRow) {
            mRow = row;
            mBand = mWords + size_t((row - mFirstRow) / mStep) * mColumns;
        }
        return mBand[k];
    }

private:
    const uint32_t* mWords;
    size_t mColumns;
    int32_t mFirstRow, mStep;
    int mRow = INT_MIN;
    const uint32_t* mBand = nullptr;
};

} // namespace

namespace {

// Truncation toward zero held inside the int range, not a number giving 0:
// the bounding box's rounding of a crossing, without branches so that a
// whole row of crossings is worked out in one pass.
inline int32_t truncatedPixel(double v) {
    // Limits the value before the cast, which is undefined outside the int range; crossings of
    // nearly parallel lines can lie that far out. So -2.7 gives -2 and 1e12 gives 2147483647.
    const double held = v != v ? 0.0 : std::min(std::max(v, double(INT32_MIN)), double(INT32_MAX));
    return int32_t(held);
}

bool sameLine(const CDoubleLine& a, const CDoubleLine& b) {
    return a.invalid == b.invalid && a.a == b.a && a.b == b.b && a.c == b.c;
}

} // namespace

// Crosses one row line with the right line of each column and stamps the result with the line and
// mColumnsMade, by which SampleBand knows whether it can be reused. It changes only `out`, so
// threads may run it together on separate results.
void CTransformScreenPreview::Cross(const CDoubleLine& line, RowCrossings& out) const {
    const size_t n = mRightA.size();
    out.line = line;
    out.columns = mColumnsMade;
    out.x.resize(n);
    out.y.resize(n);
    out.on.resize(n);
    const double* ra = mRightA.data();
    const double* rb = mRightB.data();
    const double* rc = mRightC.data();
    int32_t* xs = out.x.data();
    int32_t* ys = out.y.data();
    uint8_t* on = out.on.data();
    const double la = line.a, lb = line.b, lc = line.c;
    // The very sums and quotients of CDoublePoint::LinesIntersect(right,
    // line); a parallel pair divides by a near zero into a value never used.
    for (size_t k = 0; k < n; ++k) {
        // Lines are a*x + b*y + c = 0. The column x = 5 (1, 0, -5) and the row y = 3 (0, 1, -3)
        // give a determinant of 1 and the crossing (5, 3).
        const double det = ra[k] * lb - rb[k] * la;
        on[k] = std::fabs(det) >= kDoubleTolerance;
        xs[k] = truncatedPixel((rb[k] * lc - lb * rc[k]) / det);
        ys[k] = truncatedPixel((la * rc[k] - ra[k] * lc) / det);
    }
}

template <class Read, class Write>
void CTransformScreenPreview::SampleBand(const CDistortSettings& s, int32_t step, int32_t i, BandCrossings& crossings,
                                         Read& read, Write& write) const {
    // Band i covers rows l to l + step and takes its words from row l. With height 10 and step 4
    // the bands start at 0, 4 and 8, and rowAt stops the last one at the frame's lower edge
    // instead of at row 12.
    const int32_t l = s.firstRow + i * step;
    if (l >= s.bottom) return;
    const auto rowAt = [&](int32_t r) {
        return PerspectifyNormalizedCoordinate(s.topLength, s.bottomLength,
                                               std::min(1.0, double(r - s.top) / s.height));
    };
    const double uA = rowAt(l), uB = rowAt(l + step);
    CDoubleLine A = LineThroughPoints(screenAlong(s.corner0, s.leftEdge, uA), screenAlong(s.corner1, s.rightEdge, uA));
    const CDoublePoint bFirst = screenAlong(s.corner0, s.leftEdge, uB);
    CDoubleLine B = LineThroughPoints(bFirst, screenAlong(s.corner1, s.rightEdge, uB));
    // A row line whose two ends coincide has no direction and borrows that of the band's other
    // line, through its own starting point. If neither has one, there is nothing to draw.
    if (A.invalid) A.FixInvalid(B, s.firstLinePoint);
    else if (B.invalid) B.FixInvalid(A, bFirst);
    if (A.invalid || B.invalid) return;
    const bool lowerIsEdge = uB == 1.0;

    // Where both row lines cross every column's right line; the previous
    // band's lower line is usually this band's upper one.
    RowCrossings& upper = crossings.upper;
    RowCrossings& lower = crossings.lower;
    // The stamp is compared as well as the line: the same row line crosses other column lines
    // elsewhere once PrepareColumns has run again.
    const auto ready = [this](const RowCrossings& r, const CDoubleLine& line) {
        return r.columns == mColumnsMade && sameLine(r.line, line);
    };
    if (!ready(upper, A)) {
        // Swapping moves the former lower crossings up and leaves the other arrays to be
        // overwritten, so bands taken in order need one Cross each after the first, without new
        // memory.
        if (ready(lower, A)) std::swap(upper, lower);
        else Cross(A, upper);
    }
    if (!ready(lower, B)) Cross(B, lower);

    // Each cell's corners on the band's row lines; the left ones are the
    // previous cell's right ones when the cells share their line.
    const int32_t* ax = upper.x.data();
    const int32_t* ay = upper.y.data();
    const uint8_t* aOn = upper.on.data();
    const int32_t* bx = lower.x.data();
    const int32_t* by = lower.y.data();
    const uint8_t* bOn = lower.on.data();
    const int lastX = mPixelWidth - 1, lastY = mPixelHeight - 1;
    bool havePrevious = false;
    for (size_t k = 0; k < mColumns.size(); ++k) {
        const ColumnBand& band = mColumns[k];
        if (band.left.invalid || band.right.invalid) {
            havePrevious = false;
            continue;
        }
        int32_t x0, y0, x3, y3;
        bool on0, on3;
        // The arrays hold crossings with right lines only. When the left line is the previous
        // column's right one, entry k - 1 is this cell's left side; otherwise the two crossings
        // are worked out here.
        if (havePrevious && band.sharesLeft) {
            x0 = ax[k - 1], y0 = ay[k - 1], on0 = aOn[k - 1];
            x3 = bx[k - 1], y3 = by[k - 1], on3 = bOn[k - 1];
        } else {
            CDoublePoint q0, q3;
            on0 = q0.LinesIntersect(band.left, A);
            on3 = q3.LinesIntersect(band.left, B);
            x0 = truncatedPixel(q0.x), y0 = truncatedPixel(q0.y);
            x3 = truncatedPixel(q3.x), y3 = truncatedPixel(q3.y);
        }
        // Set before the cell can be skipped, because entry k of the arrays is valid for the next
        // cell whether or not this one is drawn.
        havePrevious = true;
        if (!(on0 && aOn[k] && bOn[k] && on3)) continue;
        // The cell is drawn as the upright box around its four corners, so boxes of a slanted
        // frame overlap and the later cell wins. The order of the calls to `write` therefore
        // decides the picture.
        const int minX = std::min(std::min(x0, ax[k]), std::min(bx[k], x3));
        const int maxX = std::max(std::max(x0, ax[k]), std::max(bx[k], x3));
        const int minY = std::min(std::min(y0, ay[k]), std::min(by[k], y3));
        const int maxY = std::max(std::max(y0, ay[k]), std::max(by[k], y3));
        // The box clipped to the buffer; its first column and row are
        // always written, its far side only inside the frame.
        const int bx0 = std::max(minX, 0), by0 = std::max(minY, 0);
        // Inner cells include their far side, which the next cell then covers; the last column
        // stops one pixel short, so x from 10 to 14 fills 10 to 13. Holding the end at minX or
        // above keeps a cell one pixel wide from vanishing.
        const int bx1 = std::min(std::max(band.v == 1.0 ? maxX - 1 : maxX, minX), lastX);
        const int by1 = std::min(std::max(lowerIsEdge ? maxY - 1 : maxY, minY), lastY);
        if (bx0 > bx1 || by0 > by1) continue;
        write(bx0, by0, bx1, by1, read(l, s.left + int32_t(k) * step, k));
    }
}

namespace {

// Fills a box of a buffer `width` words wide, rows y0 to y1 and columns x0
// to x1. Zoomed out the boxes are two or three words across and one to
// three rows down: those take two pairs of words on each of three rows (the
// same word written more than once where the box is smaller), so that
// their sizes, which change from cell to cell, cost no jumps.
inline void fillBox(uint32_t* pixels, size_t width, int x0, int y0, int x1, int y1, uint32_t value) {
    // Takes widths of 2 to 4 and heights of 1 to 3; a width of 1 or an inverted height wraps to a
    // huge unsigned number and goes to the plain loops. Columns 5 to 7 are written as 5, 6 and 6,
    // 7, and rows 8 to 9 as 8, 9, 9. The box must lie inside the buffer.
    if (unsigned(x1 - x0 - 1) < 3u && unsigned(y1 - y0) < 3u) {
        const uint64_t pair = uint64_t(value) << 32 | value;
        const int rows[3] = {y0, std::min(y0 + 1, y1), y1};
        for (const int y : rows) {
            uint32_t* row = pixels + size_t(y) * width;
            std::memcpy(row + x0, &pair, sizeof pair);
            std::memcpy(row + x1 - 1, &pair, sizeof pair);
        }
        return;
    }
    for (int y = y0; y <= y1; ++y) {
        uint32_t* row = pixels + size_t(y) * width;
        for (int x = x0; x <= x1; ++x) row[x] = value;
    }
}

} // namespace

// Draws one band over what the buffer holds. It shares mCrossings and the column lines, so calls
// must not overlap. The lines are remade only for a new width or step, or after
// DistortPreviewInit.
void CTransformScreenPreview::DistortPreview(const CDistortSettings& s, int32_t width, int32_t step, int32_t i) {
    if (step <= 0 || width <= 0 || s.height <= 0 || mPixels.empty() || mStore == nullptr) return;
    if (!mColumnsReady || mColumnsWidth != width || mColumnsStep != step) PrepareColumns(s, width, step);
    ScreenTileReader read(mStore, mStoreRect);
    uint32_t* pixels = mPixels.data();
    const size_t pixelWidth = size_t(mPixelWidth);
    const auto write = [pixels, pixelWidth](int x0, int y0, int x1, int y1, uint32_t value) {
        fillBox(pixels, pixelWidth, x0, y0, x1, y1, value);
    };
    SampleBand(s, step, i, mCrossings, read, write);
}

void CTransformScreenPreview::DistortPreviewBands(const CDistortSettings& s, int32_t width, int32_t step) {
    SampleAllBands(s, width, step, false);
}

// Keeps the word at each cell's top left corner. These words don't depend on where the frame's
// corners are, so a drag finds them unchanged. False at step 1 and for a borrowed store, whose
// changes mStoreMade doesn't count.
bool CTransformScreenPreview::PrepareCorners(const CDistortSettings& s, int32_t step, int threads) {
    if (!mOwnsStore || mStore == nullptr || step < 2) return false;
    // Rounded up, so a partial last band counts: height 10 at step 4 gives 3. The column count
    // comes from mColumns, so PrepareColumns must have run for this step.
    const int32_t bands = (s.height + step - 1) / step;
    const size_t columns = mColumns.size();
    CornerWords& c = mCorners;
    if (c.store == mStoreMade && c.step == step && c.bands == bands && c.columns == columns &&
        c.firstRow == s.firstRow && c.left == s.left && c.words.size() == size_t(bands) * columns)
        return true;
    c.words.resize(size_t(bands) * columns);
    uint32_t* words = c.words.data();
#pragma omp parallel num_threads(std::max(1, threads))
    {
        // The row buffer and reader belong to one thread, and each band writes its own stretch of
        // words, so the loop needs no locking.
        std::vector<uint32_t> row;
        ScreenRowReader read(mStore, mStoreRect, row);
#pragma omp for schedule(static)
        for (int32_t i = 0; i < bands; ++i) {
            const int32_t l = s.firstRow + i * step;
            uint32_t* out = words + size_t(i) * columns;
            for (size_t k = 0; k < columns; ++k) out[k] = read(l, s.left + int32_t(k) * step, k);
        }
    }
    c.store = mStoreMade;
    c.step = step;
    c.bands = bands;
    c.columns = columns;
    c.firstRow = s.firstRow;
    c.left = s.left;
    return true;
}

void CTransformScreenPreview::SampleAllBands(const CDistortSettings& s, int32_t width, int32_t step, bool clear) {
    if (step <= 0 || width <= 0 || s.height <= 0 || mPixels.empty() || mStore == nullptr) {
        // With nothing to sample the buffer must still lose its old picture when the caller asked
        // for clearing.
        if (clear) std::fill(mPixels.begin(), mPixels.end(), 0u);
        return;
    }
    const int32_t bands = (s.height + step - 1) / step;
    // The limit bounds the box lists, of which there are as many as the thread count squared.
    const int threads = std::min(int(mThreads ? mThreads : unsigned(getThreadCount())), 256);
    // Remade on each call, since the settings may hold new corners; it must precede
    // PrepareCorners, which uses the number of columns.
    PrepareColumns(s, width, step);
    // Zoomed out, the words at the cells' corners are kept from one drag
    // step to the next: a band then reads one short run of words instead
    // of one word in every few across the store's tiles.
    const bool corners = PrepareCorners(s, step, threads);
    const ScreenCornerReader cornerReader(mCorners.words.data(), mCorners.columns, s.firstRow, step);
    if (threads <= 1 || bands < 2 || mPixelHeight < 2) {
        if (clear) std::fill(mPixels.begin(), mPixels.end(), 0u);
        if (!corners) {
            for (int32_t i = 0; i < bands; ++i) DistortPreview(s, width, step, i);
            return;
        }
        ScreenCornerReader read = cornerReader;
        uint32_t* pixels = mPixels.data();
        const size_t pixelWidth = size_t(mPixelWidth);
        const auto write = [pixels, pixelWidth](int x0, int y0, int x1, int y1, uint32_t value) {
            fillBox(pixels, pixelWidth, x0, y0, x1, y1, value);
        };
        for (int32_t i = 0; i < bands; ++i) SampleBand(s, step, i, mCrossings, read, write);
        return;
    }
    // Each thread works out the cells' boxes of its own run of bands and
    // files them by the strips of rows they touch; then each thread fills
    // its own strip from every run in turn. The boxes reach each pixel in
    // the order they are drawn one after another, so the silhouette is the
    // same at any thread count.
#pragma omp parallel num_threads(threads)
    {
        // The team can be smaller than the number asked for, so strips and runs are divided by its
        // real size. Ten bands among four threads start at 0, 2, 5 and 7.
        const int team = omp_get_num_threads(), me = omp_get_thread_num();
        // Strip k holds the rows from stripTop(k) to stripTop(k + 1).
        const auto stripTop = [this, team](int k) { return int(int64_t(mPixelHeight) * k / team); };
#pragma omp single
        {
            // Sized by one thread while the others wait at the end of the single block; the
            // pointers taken afterwards stay valid because nothing resizes these arrays again in
            // this pass.
            mBoxes.resize(size_t(team) * size_t(team));
            mThreadCrossings.resize(size_t(team));
            mRowStrip.resize(size_t(mPixelHeight));
            for (int strip = 0; strip < team; ++strip) {
                std::fill(mRowStrip.begin() + stripTop(strip), mRowStrip.begin() + stripTop(strip + 1),
                          uint16_t(strip));
            }
        }
        // Row `me` of the lists belongs to this thread while boxes are filed; clearing keeps their
        // memory for the next drag step.
        std::vector<ScreenBox>* mine = mBoxes.data() + size_t(me) * size_t(team);
        for (int strip = 0; strip < team; ++strip) mine[strip].clear();
        const uint16_t* rowStrip = mRowStrip.data();
        const auto keep = [mine, rowStrip](int x0, int y0, int x1, int y1, uint32_t value) {
            // 16 bits are enough: boxes are already clipped to the buffer, whose sides come from
            // 16-bit rectangle edges and so never exceed 65535.
            const ScreenBox box{uint16_t(x0), uint16_t(y0), uint16_t(x1), uint16_t(y1), value};
            for (int strip = rowStrip[y0], last = rowStrip[y1]; strip <= last; ++strip) mine[strip].push_back(box);
        };
        BandCrossings& crossings = mThreadCrossings[size_t(me)];
        // Runs are unbroken stretches of bands, which keeps the reuse of the lower crossings in
        // SampleBand and lets the runs be replayed in drawing order.
        const int32_t first = int32_t(int64_t(bands) * me / team), end = int32_t(int64_t(bands) * (me + 1) / team);
        if (corners) {
            ScreenCornerReader read = cornerReader;
            for (int32_t i = first; i < end; ++i) SampleBand(s, step, i, crossings, read, keep);
        } else {
            std::vector<uint32_t> row;
            ScreenRowReader read(mStore, mStoreRect, row);
            for (int32_t i = first; i < end; ++i) SampleBand(s, step, i, crossings, read, keep);
        }
#pragma omp barrier
        // From here the lists of the other threads are read, so all of them had to be finished at
        // the barrier. Each thread clears and fills only its own rows.
        const int top = stripTop(me), bottom = stripTop(me + 1);
        uint32_t* pixels = mPixels.data();
        const size_t pixelWidth = size_t(mPixelWidth);
        if (clear) std::fill(pixels + size_t(top) * pixelWidth, pixels + size_t(bottom) * pixelWidth, 0u);
        // Runs are taken in rising order to keep later cells on top. A box reaching into several
        // strips is cut to this one; where a strip has no rows, with more threads than rows, the
        // cut box is inverted and fillBox writes nothing.
        for (int run = 0; run < team; ++run)
            for (const ScreenBox& box : mBoxes[size_t(run) * size_t(team) + size_t(me)])
                fillBox(pixels, pixelWidth, box.x0, std::max(int(box.y0), top), box.x1,
                        std::min(int(box.y1), bottom - 1), box.value);
    }
}

// Lays out the columns' lines from the top edge to the bottom edge, and copies the right lines
// into separate arrays for Cross. Raising mColumnsMade makes all earlier crossings out of date.
void CTransformScreenPreview::PrepareColumns(const CDistortSettings& s, int32_t width, int32_t step) {
    mColumns.clear();
    mRightA.clear();
    mRightB.clear();
    mRightC.clear();
    ++mColumnsMade;
    mColumnsWidth = width;
    mColumnsStep = step;
    mColumnsReady = true;
    if (width <= 0 || step <= 0) return;
    const auto columnAt = [&](int32_t c, bool clamp) {
        const double t = double(c - s.left) / width;
        return PerspectifyNormalizedCoordinate(s.leftLength, s.rightLength, clamp ? std::min(1.0, t) : t);
    };
    const auto columnLine = [&](double v, CDoublePoint& first) {
        first = screenAlong(s.corner0, s.topEdge, v);
        return LineThroughPoints(first, screenAlong(s.corner3, s.bottomEdge, v));
    };
    const auto same = [](const CDoubleLine& a, const CDoubleLine& b) {
        return a.invalid == b.invalid && a.a == b.a && a.b == b.b && a.c == b.c;
    };
    // From the frame's left edge, a band of step columns at a time; an
    // invalid line takes its neighbour's direction (the new line first,
    // through its own first point; else the previous one, through its own).
    CDoublePoint previousFirst;
    CDoubleLine previous = columnLine(columnAt(s.left, false), previousFirst);
    // Runs once per started step: width 10 at step 4 gives columns at 0, 4 and 8 from the left,
    // the last one's right side held at 1.0, which SampleBand tests to find the frame's edge.
    for (int32_t c = s.left, done = 0; width - done * step > 0; c += step, ++done) {
        ColumnBand band;
        band.v = columnAt(c + step, true);
        CDoublePoint nextFirst;
        CDoubleLine next = columnLine(band.v, nextFirst);
        band.sharesLeft = true;
        if (next.invalid) {
            next.FixInvalid(previous, nextFirst);
        } else if (previous.invalid) {
            previous.FixInvalid(next, previousFirst);
            // The left line has just been given a direction, while the previous column still
            // stores it as invalid, so that column's crossings can't serve for this one.
            band.sharesLeft = false;
        }
        band.left = previous;
        band.right = next;
        if (!mColumns.empty() && !same(mColumns.back().right, band.left)) band.sharesLeft = false;
        if (mColumns.empty()) band.sharesLeft = false;
        mColumns.push_back(band);
        mRightA.push_back(next.a);
        mRightB.push_back(next.b);
        mRightC.push_back(next.c);
        // Passes on the line as repaired, so the next column's left is the very line stored as
        // this one's right and the crossings can be shared.
        previous = next;
        previousFirst = nextFirst;
    }
}

} // namespace Zantiq::Orvella::Transform
