// The transform's screen preview: merging the previews' sources once into a
// tinted store, and sampling it through the frame one cell per window pixel
// (nearest sample, no antialiasing, no inside test) into the view's buffer.
#include "transform/transform_screen_preview.h"

#include <omp.h>

#include <algorithm>
#include <cmath>

#include "document/edit_area.h"
#include "document/overlay.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "transform/transform_preview.h"

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace Zantiq::Orvella::Transform {
namespace {

constexpr int kScreenTile = 240;

uint32_t silhouetteAlpha(uint32_t sourceWord, uint32_t tint) {
    const uint32_t o = 255u - (sourceWord >> 24);
    return o * (tint >> 24) / 255u;
}

CDoublePoint screenAlong(const CDoublePoint& origin, const CDoublePoint& edge, double t) {
    return {origin.x + t * edge.x, origin.y + t * edge.y};
}

CDoubleLine screenLine(const CDoublePoint& a, const CDoublePoint& b) {
    CDoubleLine line;
    line.GetThruFloatPoints(a, b);
    return line;
}

int16_t screenShort(double v) {
    if (std::isnan(v)) return 0;
    return int16_t(std::clamp(std::trunc(v), -32768.0, 32767.0));
}

bool sameTransform(const COffsetAffine2D& a, const COffsetAffine2D& b) {
    return a.a == b.a && a.b == b.b && a.c == b.c && a.d == b.d && a.dx == b.dx && a.dy == b.dy && a.sx == b.sx &&
           a.sy == b.sy;
}

bool sameRect(const Rect& a, const Rect& b) {
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

} // namespace

void CopyRowTint(uint32_t* dst, const uint32_t* src, int count, uint32_t tint) {
    for (int i = 0; i < count; ++i) dst[i] = (src[i] & 0x00FFFFFFu) | (tint & 0xFF000000u);
}

void DecodeRowTint(uint32_t* dst, const uint32_t* src, int count, uint32_t tint) {
    const uint32_t a = tint >> 24;
    for (int i = 0; i < count; ++i) {
        const uint32_t t = src[i] >> 24;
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

void MaxAlphaTint(uint32_t* dst, const uint32_t* src, int count, uint32_t tint) {
    for (int i = 0; i < count; ++i)
        dst[i] = (tint & 0x00FFFFFFu) | (std::max(dst[i] >> 24, silhouetteAlpha(src[i], tint)) << 24);
}

void CanvasAlphaTint(uint32_t* dst, const uint32_t* src, int count, uint32_t tint) {
    for (int i = 0; i < count; ++i) dst[i] = (tint & 0x00FFFFFFu) | (silhouetteAlpha(src[i], tint) << 24);
}

void FillErrorTint(uint32_t* dst, int count, uint32_t tint) {
    const int whole = count - count % 4;
    for (int i = 0; i < whole; i += 4) {
        dst[i] = dst[i + 1] = tint;
        dst[i + 2] = dst[i + 3] = ~tint;
    }
    for (int i = whole; i < count; ++i) dst[i] = tint;
}

void CopyRowInMode(int mode, uint32_t* dst, const uint32_t* src, int count, uint32_t tint) {
    switch (mode) {
    case kCopyTint: CopyRowTint(dst, src, count, tint); break;
    case kDecodeTint: DecodeRowTint(dst, src, count, tint); break;
    case kMaxAlphaTint: MaxAlphaTint(dst, src, count, tint); break;
    case kCanvasAlphaTint: CanvasAlphaTint(dst, src, count, tint); break;
    default: FillErrorTint(dst, count, tint); break;
    }
}

ScreenView ScreenViewOf(const canvas& c, int displayScale) {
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
    const canvas* c = area.GetCanvas();
    return c ? ScreenViewOf(*c, area.displayScale()) : ScreenView{};
}

CTransformScreenPreview::~CTransformScreenPreview() { OnCancel(); }

void CTransformScreenPreview::OnCancel() {
    if (mOwnsStore && mStore) tile_store::dispose(mStore);
    mStore = nullptr;
    mOwnsStore = false;
}

bool CTransformScreenPreview::SetupSource(IPictureDatabase* store, const Rect* rect, const Rect* mapped) {
    OnCancel();
    if (store) {
        mStore = store;
    } else {
        if (rect == nullptr || rect->bottom <= rect->top || rect->right <= rect->left) return false;
        IPictureDatabase* made = tile_store::create(short(rect->right - rect->left), short(rect->bottom - rect->top),
                                                    0u, tile_data_pixels, 0, 0);
        if (!tile_store::live(made)) {
            tile_store::dispose(made);
            return false;
        }
        mStore = made;
        mOwnsStore = true;
    }
    if (rect) mStoreRect = *rect;
    if (mapped) mMappedRect = *mapped;
    mPixelsStale = true;
    return true;
}

void CTransformScreenPreview::MergeIntoPreview(IPictureDatabase* source, const Rect& area, const Rect& sourceRect,
                                               int mode, uint32_t tint) {
    if (!mOwnsStore || mStore == nullptr || source == nullptr) return;
    // Only what lies in both the merged store and the source.
    const int top = std::max({int(area.top), int(mStoreRect.top), int(sourceRect.top)});
    const int left = std::max({int(area.left), int(mStoreRect.left), int(sourceRect.left)});
    const int bottom = std::min({int(area.bottom), int(mStoreRect.bottom), int(sourceRect.bottom)});
    const int right = std::min({int(area.right), int(mStoreRect.right), int(sourceRect.right)});
    if (top >= bottom || left >= right) return;
    const int count = right - left;
    std::vector<uint32_t> from(static_cast<size_t>(count)), into(static_cast<size_t>(count));
    for (int y = top; y < bottom; ++y) {
        if (!tile_store::get_row(source, y - sourceRect.top, left - sourceRect.left, count, from.data())) continue;
        if (!tile_store::get_row(mStore, y - mStoreRect.top, left - mStoreRect.left, count, into.data())) continue;
        CopyRowInMode(mode, into.data(), from.data(), count, tint);
        (void)tile_store::put_row(mStore, y - mStoreRect.top, left - mStoreRect.left, count, into.data());
    }
}

bool CTransformScreenPreview::Build(const std::vector<std::unique_ptr<CPreview>>& previews, const CHandles& handles) {
    mHandles = &handles;
    if (previews.empty()) return false;
    Rect r = previews.front()->sourceRect;
    for (const auto& p : previews) {
        const Rect& s = p->sourceRect;
        r = Rect{std::min(r.top, s.top), std::min(r.left, s.left), std::max(r.bottom, s.bottom),
                 std::max(r.right, s.right)};
        if (p->notLifted && !p->keepSource) p->Remove();
    }
    if (!SetupSource(nullptr, &r, &r)) return false;
    const bool canvasAlone = previews.size() == 1 && previews.front()->source != nullptr &&
                             previews.front()->source == previews.front()->canvas_;
    const int mode = canvasAlone ? kCanvasAlphaTint : kMaxAlphaTint;
    for (const auto& p : previews)
        if (p->HasPixels()) MergeIntoPreview(p->sourcePixels, p->sourceRect, p->sourceRect, mode, kScreenPreviewTint);
    return true;
}

bool CTransformScreenPreview::IsRectGood(const ScreenView& view) const {
    return !mPixels.empty() && sameTransform(mViewTransform, view.transforms.picture_to_window) &&
           sameRect(mPixelRect, view.viewRect);
}

bool CTransformScreenPreview::CreatePixelRect(const ScreenView& view) {
    if (IsRectGood(view)) return true;
    const Rect& v = view.viewRect;
    const int width = std::max(0, v.right - v.left), height = std::max(0, v.bottom - v.top);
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

bool CTransformScreenPreview::FrameMoved() const {
    if (mHandles == nullptr) return false;
    for (int i = 0; i < 4; ++i)
        if (mHandles->corners[i].x != mSampledCorners[i].x || mHandles->corners[i].y != mSampledCorners[i].y)
            return true;
    return false;
}

bool CTransformScreenPreview::UpdatePreviewPixels(const ScreenView& view, bool* changed) {
    if (mStore == nullptr || mHandles == nullptr) {
        if (changed) *changed = false;
        return false;
    }
    CreatePixelRect(view);
    if (FrameMoved()) mPixelsStale = true;
    if (changed) *changed = mPixelsStale;
    if (!mPixelsStale) return true;
    std::fill(mPixels.begin(), mPixels.end(), 0u);
    if (!mPixels.empty()) {
        CDistortSettings settings;
        DistortPreviewInit(settings, view);
        const double zoom = view.zoom / 65536.0;
        const int32_t step = zoom > 0 ? int32_t(std::max(1.0, std::ceil(1.0 / zoom))) : 1;
        DistortPreviewBands(settings, settings.width, step);
    }
    for (int i = 0; i < 4; ++i) mSampledCorners[i] = mHandles->corners[i];
    mPixelsStale = false;
    return true;
}

void CTransformScreenPreview::Draw(Document::IOverlayContext& context, const ScreenView& view) {
    if (!UpdatePreviewPixels(view) || mPixels.empty()) return;
    context.DrawPixels(mPixels.data(), mPixelWidth, mPixelHeight, mPixelRect.left, mPixelRect.top);
}

uint32_t CTransformScreenPreview::PixelAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= mPixelWidth || y >= mPixelHeight || mPixels.empty()) return 0;
    return mPixels[size_t(y) * size_t(mPixelWidth) + size_t(x)];
}

void CTransformScreenPreview::DistortPreviewInit(CDistortSettings& s, const ScreenView& view) {
    mColumnsReady = false;
    const Rect& r = mMappedRect;
    const int xs[4] = {r.left, r.right, r.right, r.left}, ys[4] = {r.top, r.top, r.bottom, r.bottom};
    CDoublePoint w[4];
    for (int k = 0; k < 4; ++k) {
        const CDoublePoint d = mHandles ? DistortPoint(*mHandles, xs[k], ys[k]) : CDoublePoint{double(xs[k]), double(ys[k])};
        Point in{screenShort(d.y), screenShort(d.x)}, out{0, 0};
        view.transforms.picture_point_to_window_point(&in, &out);
        const int sc = std::max(1, view.scale);
        w[k] = {double(out.h / sc - mPixelRect.left), double(out.v / sc - mPixelRect.top)};
    }
    s.corner0 = w[0];
    s.corner1 = w[1];
    s.corner2 = w[2];
    s.corner3 = w[3];
    s.leftEdge = {w[3].x - w[0].x, w[3].y - w[0].y};
    s.rightEdge = {w[2].x - w[1].x, w[2].y - w[1].y};
    s.topEdge = {w[1].x - w[0].x, w[1].y - w[0].y};
    s.bottomEdge = {w[2].x - w[3].x, w[2].y - w[3].y};
    const auto length = [](const CDoublePoint& v) { return std::sqrt(v.x * v.x + v.y * v.y); };
    s.topLength = length(s.topEdge);
    s.bottomLength = length(s.bottomEdge);
    s.leftLength = length(s.leftEdge);
    s.rightLength = length(s.rightEdge);
    s.bottom = r.bottom;
    s.left = r.left;
    s.top = r.top;
    s.right = r.right;
    s.width = r.right - r.left;
    s.height = r.bottom - r.top;
    s.firstRow = r.top;
    const double t = PerspectifyNormalizedCoordinate(s.topLength, s.bottomLength, 0.0);
    s.firstLinePoint = screenAlong(s.corner0, s.leftEdge, t);
}

namespace {

// The merged store's words of one band's row, tile by tile as the cells
// move on (the tile in use held locked).
class ScreenTileReader {
public:
    ScreenTileReader(IPictureDatabase* store, const Rect& at) : mStore(store), mAt(at) {}
    ~ScreenTileReader() { tile_store::unlock_tile(mHeld); }
    ScreenTileReader(const ScreenTileReader&) = delete;
    ScreenTileReader& operator=(const ScreenTileReader&) = delete;
    uint32_t operator()(int row, int column) {
        const int y = row - mAt.top, x = column - mAt.left;
        if (y < 0 || x < 0 || y >= mAt.bottom - mAt.top || x >= mAt.right - mAt.left) return 0;
        const int tileRow = y / kScreenTile, tileColumn = x / kScreenTile;
        if (tileRow != mTileRow || tileColumn != mTileColumn) {
            mTileRow = tileRow;
            mTileColumn = tileColumn;
            tile_store::unlock_tile(mHeld);
            mHeld = nullptr;
            mWords = nullptr;
            mValue = 0;
            if (!tile_store::tile_solid(mStore, tileColumn, tileRow, &mValue)) {
                mHeld = tile_store::load_tile(mStore, tileColumn, tileRow);
                tile_store::lock_tile(mHeld);
                mWords = mHeld ? tile_store::tile_pixels(mHeld) : nullptr;
            }
        }
        return mWords ? mWords[(y % kScreenTile) * kScreenTile + x % kScreenTile] : mValue;
    }

private:
    IPictureDatabase* mStore;
    Rect mAt;
    int mTileRow = -1, mTileColumn = -1;
    const uint32_t* mWords = nullptr;
    uint32_t mValue = 0; // the tile's one value when it is constant
    ITile* mHeld = nullptr;
};

// The merged store's row of a band read whole, for a thread of its own.
class ScreenRowReader {
public:
    ScreenRowReader(IPictureDatabase* store, const Rect& at, std::vector<uint32_t>& row)
        : mStore(store), mAt(at), mRow(row) {}
    uint32_t operator()(int row, int column) {
        const int width = mAt.right - mAt.left, y = row - mAt.top, x = column - mAt.left;
        if (y < 0 || x < 0 || y >= mAt.bottom - mAt.top || x >= width) return 0;
        if (y != mLoaded) {
            mLoaded = y;
            mRow.assign(size_t(width), 0u);
            if (!tile_store::get_row(mStore, y, 0, width, mRow.data())) std::fill(mRow.begin(), mRow.end(), 0u);
        }
        return mRow[size_t(x)];
    }

private:
    IPictureDatabase* mStore;
    Rect mAt;
    std::vector<uint32_t>& mRow;
    int mLoaded = -1;
};

} // namespace

template <class Read, class Write>
void CTransformScreenPreview::SampleBand(const CDistortSettings& s, int32_t step, int32_t i, Read& read,
                                         Write& write) const {
    const int32_t l = s.firstRow + i * step;
    if (l >= s.bottom) return;
    const auto rowAt = [&](int32_t r) {
        return PerspectifyNormalizedCoordinate(s.topLength, s.bottomLength,
                                               std::min(1.0, double(r - s.top) / s.height));
    };
    const double uA = rowAt(l), uB = rowAt(l + step);
    CDoubleLine A = screenLine(screenAlong(s.corner0, s.leftEdge, uA), screenAlong(s.corner1, s.rightEdge, uA));
    const CDoublePoint bFirst = screenAlong(s.corner0, s.leftEdge, uB);
    CDoubleLine B = screenLine(bFirst, screenAlong(s.corner1, s.rightEdge, uB));
    if (A.invalid) A.FixInvalid(B, s.firstLinePoint);
    else if (B.invalid) B.FixInvalid(A, bFirst);
    if (A.invalid || B.invalid) return;
    const bool lowerIsEdge = uB == 1.0;

    // Each cell's corners on the band's row lines; the left ones are the
    // previous cell's right ones when the cells share their line.
    CDoublePoint rightA, rightB;
    bool rightOnA = false, rightOnB = false, havePrevious = false;
    for (size_t k = 0; k < mColumns.size(); ++k) {
        const ColumnBand& band = mColumns[k];
        if (band.left.invalid || band.right.invalid) {
            havePrevious = false;
            continue;
        }
        CDoublePoint q[4];
        bool on[4];
        if (havePrevious && band.sharesLeft) {
            q[0] = rightA, on[0] = rightOnA;
            q[3] = rightB, on[3] = rightOnB;
        } else {
            on[0] = q[0].LinesIntersect(band.left, A);
            on[3] = q[3].LinesIntersect(band.left, B);
        }
        on[1] = q[1].LinesIntersect(band.right, A);
        on[2] = q[2].LinesIntersect(band.right, B);
        rightA = q[1], rightOnA = on[1];
        rightB = q[2], rightOnB = on[2];
        havePrevious = true;
        if (!(on[0] && on[1] && on[2] && on[3])) continue;
        int maxY = 0, minY = 0, minX = 0, maxX = 0;
        GetBoundingBoxOf4FloatPoints(maxY, minY, minX, maxX, q);
        // The box clipped to the buffer; its first column and row are
        // always written, its far side only inside the frame.
        const int x0 = std::max(minX, 0), y0 = std::max(minY, 0);
        const int x1 = std::min(std::max(band.v == 1.0 ? maxX - 1 : maxX, minX), mPixelWidth - 1);
        const int y1 = std::min(std::max(lowerIsEdge ? maxY - 1 : maxY, minY), mPixelHeight - 1);
        if (x0 > x1 || y0 > y1) continue;
        write(x0, y0, x1, y1, read(l, s.left + int32_t(k) * step));
    }
}

void CTransformScreenPreview::DistortPreview(const CDistortSettings& s, int32_t width, int32_t step, int32_t i) {
    if (step <= 0 || width <= 0 || s.height <= 0 || mPixels.empty() || mStore == nullptr) return;
    if (!mColumnsReady || mColumnsWidth != width || mColumnsStep != step) PrepareColumns(s, width, step);
    ScreenTileReader read(mStore, mStoreRect);
    const auto write = [this](int x0, int y0, int x1, int y1, uint32_t value) {
        for (int y = y0; y <= y1; ++y) {
            uint32_t* row = mPixels.data() + size_t(y) * size_t(mPixelWidth);
            std::fill(row + x0, row + x1 + 1, value);
        }
    };
    SampleBand(s, step, i, read, write);
}

void CTransformScreenPreview::DistortPreviewBands(const CDistortSettings& s, int32_t width, int32_t step) {
    if (step <= 0 || width <= 0 || s.height <= 0 || mPixels.empty() || mStore == nullptr) return;
    const int32_t bands = (s.height + step - 1) / step;
    const int threads = int(mThreads ? mThreads : unsigned(getThreadCount()));
    if (threads <= 1 || bands < 2) {
        for (int32_t i = 0; i < bands; ++i) DistortPreview(s, width, step, i);
        return;
    }
    // The cells' boxes of every band worked out on several threads, then
    // filled in the order they are drawn one after another, each thread
    // into its own strip of rows: the silhouette is the same at any thread
    // count.
    PrepareColumns(s, width, step);
    if (mBoxes.size() < size_t(bands)) mBoxes.resize(size_t(bands));
#pragma omp parallel num_threads(threads)
    {
        std::vector<uint32_t> row;
#pragma omp for schedule(static)
        for (int32_t i = 0; i < bands; ++i) {
            std::vector<ScreenBox>& boxes = mBoxes[size_t(i)];
            boxes.clear();
            ScreenRowReader read(mStore, mStoreRect, row);
            const auto keep = [&boxes](int x0, int y0, int x1, int y1, uint32_t value) {
                boxes.push_back(ScreenBox{x0, y0, x1, y1, value});
            };
            SampleBand(s, step, i, read, keep);
        }
#pragma omp barrier
        const int strips = omp_get_num_threads(), strip = omp_get_thread_num();
        const int top = int(int64_t(mPixelHeight) * strip / strips);
        const int bottom = int(int64_t(mPixelHeight) * (strip + 1) / strips);
        for (int32_t i = 0; i < bands; ++i)
            for (const ScreenBox& box : mBoxes[size_t(i)]) {
                const int y0 = std::max(box.y0, top), y1 = std::min(box.y1, bottom - 1);
                for (int y = y0; y <= y1; ++y) {
                    uint32_t* out = mPixels.data() + size_t(y) * size_t(mPixelWidth);
                    std::fill(out + box.x0, out + box.x1 + 1, box.value);
                }
            }
    }
}

void CTransformScreenPreview::PrepareColumns(const CDistortSettings& s, int32_t width, int32_t step) {
    mColumns.clear();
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
        return screenLine(first, screenAlong(s.corner3, s.bottomEdge, v));
    };
    const auto same = [](const CDoubleLine& a, const CDoubleLine& b) {
        return a.invalid == b.invalid && a.a == b.a && a.b == b.b && a.c == b.c;
    };
    // From the frame's left edge, a band of step columns at a time; an
    // invalid line takes its neighbour's direction (the new line first,
    // through its own first point; else the previous one, through its own).
    CDoublePoint previousFirst;
    CDoubleLine previous = columnLine(columnAt(s.left, false), previousFirst);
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
            band.sharesLeft = false;
        }
        band.left = previous;
        band.right = next;
        if (!mColumns.empty() && !same(mColumns.back().right, band.left)) band.sharesLeft = false;
        if (mColumns.empty()) band.sharesLeft = false;
        mColumns.push_back(band);
        previous = next;
        previousFirst = nextFirst;
    }
}

} // namespace Zantiq::Orvella::Transform
