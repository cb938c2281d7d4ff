// Apply Surface Texture through the effects framework: the height rows of
// each source, the run over the rows as they are or through a softened field
// of heights.
#include "effects/surface/surface_texture_effect.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "canvasedit/edit_shared.h"
#include "content/types/paper.h"
#include "effects/surface/dye_weight_rows.h"
#include "effects/effect_utils.h"
#include "effects/tonal/transfer_correction.h"
#include "effects/surface/surface_texture_script.h"
#include "imaging/apply_screen_rows.h"
#include "imaging/surface_relief.h"
#include "masks/channel_list.h"
#include "masks/clone_span.h"
#include "picture/canvas.h"
#include "picture/obey_frisket.h"
#include "picture/picture.h"
#include "picture/tile_store.h"
#include "platform/core/main_thread.h"
#include "resources/alerts.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace Zantiq::Orvella::Effects {

namespace {

namespace Im = Imaging;

// The progress titles in string list 1: the heights and the mean slope, the
// shading, the softening.
constexpr short kReliefMeasureTitle = 94, kReliefShadeTitle = 95, kReliefSoftenTitle = 101;

// Gives null instead of throwing when memory runs out, and leaves the elements uninitialised, so
// callers test the pointer and write a row before reading it.
template <class T> std::unique_ptr<T[]> ReliefBuffer(size_t n) { return std::unique_ptr<T[]>(new (std::nothrow) T[n]); }

// Called once a row is finished, so a run stops at row boundaries. The progress display is asked
// first and the record's own cancel object, which may be null, only when that has not stopped the
// run.
bool ReliefCancelled(const SurfaceTextureArguments& a, int finished, int rows) {
    if (EffectRowProgress::cancelled(finished, rows)) return true;
    return a.cancel != nullptr && a.cancel->requested();
}

// The rows of heights of a run's source: the target's picture row (kept for
// the shading) and the clone source's, the grain or the channel's values.
class ReliefHeightRows {
public:
    // `room` must cover the longest row later asked of fill or readPictureRow, since neither
    // checks its count against the buffers. A code of 6 or more is looked up as channel code - 5,
    // so code 8 asks for channel 3. `from` is set again after the lookup, so that fill's switch
    // sees 6 for every channel found and 5, the flat field, for one that is not.
    ReliefHeightRows(const SurfaceTextureArguments& a, RIP::IPictureDatabase* db, size_t room) : mArgs(a), mDb(db) {
        mPicture = ReliefBuffer<uint32_t>(room);
        mOther = ReliefBuffer<uint32_t>(room);
        mBytes = ReliefBuffer<uint8_t>(room);
        mSource.from = a.usingCode;
        if (a.usingCode >= kReliefFromChannel &&
            find_dye_weight_channel(a.usingCode - (kReliefFromChannel - 1), mSource) != DyeChannelLookup::kFound)
            mSource.from = kReliefFlat;
        else if (a.usingCode >= kReliefFromChannel)
            mSource.from = kReliefFromChannel;
    }
    bool ready() const { return mPicture && mOther && mBytes; }
    uint32_t* pictureRow() const { return mPicture.get(); }

    // `count` pixels of target row `row` from `left`: a row above the top
    // is the last one of a pattern, else the first; a last pixel beyond the
    // right edge wraps to column 0 of a pattern, else repeats the one before.
    bool readPictureRow(int row, int left, int count) {
        // Shading starts one row above the rectangle, so a rectangle at the top of the picture
        // asks for row -1. With a height of 100 that becomes row 99 of a pattern, otherwise row 0.
        if (row < 0) row = mArgs.patternMode ? mArgs.height - 1 : 0;
        uint32_t* out = mPicture.get();
        // At most one pixel may lie beyond the right edge, and count must then be at least 2. For
        // a width of 100, left 0 and count 101, 100 pixels are read and out[100] is copied from
        // out[0] for a pattern or from out[99] otherwise. A pattern row starting further right has
        // no column 0 in the buffer, so that pixel is read separately.
        if (left + count <= mArgs.width) return tile_store::get_row(mDb, row, left, count, out);
        if (!tile_store::get_row(mDb, row, left, count - 1, out)) return false;
        if (!mArgs.patternMode) out[count - 1] = out[count - 2];
        else if (left == 0) out[count - 1] = out[0];
        else return tile_store::get_row(mDb, row, 0, 1, out + count - 1);
        return true;
    }

    // `count` heights of target row `row` from `left`; the picture row stays
    // in pictureRow().
    bool fill(int row, int left, int count, int16_t* heights) {
        // The row is brought inside the picture here as well as in readPictureRow, because the
        // grain, clone and channel reads below use it too.
        if (row < 0) row = mArgs.patternMode ? mArgs.height - 1 : 0;
        // The picture row is read whatever the source is: the shading writes its result over these
        // pixels, and the strokes and some channels take their heights from them.
        if (!readPictureRow(row, left, count)) return false;
        // Grain and clone source are addressed in document positions, so the target's origin is
        // added. The picture and channel rows keep the target's own coordinates.
        const short v = short(row + mArgs.originV), h = short(left + mArgs.originH);
        const bool inv = mArgs.inverted;
        const uint32_t* p = mPicture.get();
        uint32_t* c = mOther.get();
        uint8_t* m = mBytes.get();
        switch (mSource.from) {
        case kReliefFromPaper:
            Content::Paper::GetDocumentGrain(v, h, short(count), m, true);
            // Inverting negates the height: a grain byte of 200 gives 55, or -55 when inverted.
            // Heights can therefore be negative, and the buffers must stay signed.
            for (int k = 0; k < count; ++k) heights[k] = int16_t(inv ? m[k] - 255 : 255 - m[k]);
            return true;
        case kReliefFromStrokes:
            Masks::clone_get(v, h, short(count), c);
            for (int k = 0; k < count; ++k) {
                int s = 0;
                // The height is the sum of the red, green and blue differences between picture and
                // clone source, 0 to 765. Differences of 30, 20 and 10 give 60; inverted, their
                // mean of 20 is taken from 255, which gives 235.
                for (int shift : {16, 8, 0}) s += std::abs(int((p[k] >> shift) & 0xFFu) - int((c[k] >> shift) & 0xFFu));
                heights[k] = int16_t(inv ? 255 - s / 3 : s);
            }
            return true;
        // The clone source goes into its own buffer and only the local pointer moves to it before
        // the luminance code is shared. Reading it into mPicture would make the shading work on
        // the clone source's pixels.
        case kReliefFromCloneSource: Masks::clone_get_lum(v, h, short(count), c); p = c; [[fallthrough]];
        case kReliefFromImage:
            for (int k = 0; k < count; ++k) {
                const int l = Im::screen_luminance(p[k]);
                heights[k] = int16_t(inv ? 255 - l : l);
            }
            return true;
        case kReliefFromChannel:
            if (!fillChannel(row, left, count)) return false;
            for (int k = 0; k < count; ++k) heights[k] = int16_t(inv ? 255 - m[k] : m[k]);
            return true;
        // A flat source still succeeds, with the picture row already read, so the shading runs
        // over level heights.
        default: std::fill(heights, heights + count, int16_t(0)); return true;
        }
    }

private:
    // The channel's values into mBytes, the right edge as the picture's.
    bool fillChannel(int row, int left, int count) {
        uint8_t* m = mBytes.get();
        // A source without a channel object takes its values from the top byte of the picture's
        // pixels. This relies on fill having just read the same row and span into mPicture, whose
        // right edge is already handled.
        if (mSource.channel == nullptr) {
            for (int k = 0; k < count; ++k) m[k] = uint8_t(mPicture[size_t(k)] >> 24);
            return true;
        }
        if (left + count <= mArgs.width) return get_mask_span_packed(mSource.channel, short(row), short(left), short(count), m);
        if (!get_mask_span_packed(mSource.channel, short(row), short(left), short(count - 1), m)) return false;
        if (!mArgs.patternMode) m[count - 1] = m[count - 2];
        else if (left == 0) m[count - 1] = m[0];
        else return get_mask_span_packed(mSource.channel, short(row), 0, 1, m + count - 1);
        return true;
    }

    // Held by reference, so the record must outlive this object.
    const SurfaceTextureArguments& mArgs;
    RIP::IPictureDatabase* mDb;
    DyeWeightSource mSource;
    std::unique_ptr<uint32_t[]> mPicture, mOther;
    std::unique_ptr<uint8_t[]> mBytes;
};

// Where the height rows of the measuring and the shading come from: the
// source directly, or the softened field.
class ReliefRows {
public:
    virtual ~ReliefRows() = default;
    // w + 1 heights of row r from the rectangle's left; the picture row
    // (w + 1 pixels) into pictureRow().
    virtual bool heights(int r, int16_t* out) = 0;
    virtual bool fromField() const = 0;
};

// The mean slope and the shading of the rectangle over two height rows that
// swap roles; 0 after a cancel.
float ShadeRelief(const SurfaceTextureArguments& a, RIP::IPictureDatabase* db, const Rect& rect, bool maskBySelection,
                  ReliefRows& rows, ReliefHeightRows& source) {
    // Each row needs w + 1 heights and the row above it, hence buffers one longer than the
    // rectangle is wide.
    const int w = rect.right - rect.left, h = rect.bottom - rect.top;
    auto here = ReliefBuffer<int16_t>(size_t(w) + 1), above = ReliefBuffer<int16_t>(size_t(w) + 1);
    auto unshaded = ReliefBuffer<uint32_t>(size_t(w) + 1);
    if (!here || !above || !unshaded) {
        (void)stop_alert(kOutOfMemoryAlert);
        return 0.0f;
    }
    // A slope given in the record skips the measuring pass; 0 asks for it. Measuring needs a
    // complete pass of its own, because the scale of the first shaded row depends on the heights
    // of all rows.
    float mean = a.slopeNormalizer;
    if (mean == 0.0f) {
        const EffectRowProgress progress(kReliefMeasureTitle);
        if (!rows.heights(rect.top - 1, above.get())) return 0.0f;
        float total = 0.0f;
        for (int j = 0; j < h; ++j) {
            if (!rows.heights(rect.top + j, here.get())) return 0.0f;
            total = Im::relief_slope_sum(here.get(), above.get(), w, total);
            if (ReliefCancelled(a, j + 1, h)) return 0.0f;
            // The row just used becomes the row above for the next one. Only the pointers change
            // places, and the old upper row is overwritten by the next read.
            std::swap(here, above);
        }
        mean = Im::relief_mean_slope(total, w, h);
    }
    const float scale = Im::relief_slope_scale(a.lighting.amount, mean);
    const EffectRowProgress progress(kReliefShadeTitle);
    // The measuring pass left the last row of the rectangle in `above`, so the row over the top is
    // read again. It must be read before any row is written, as for a pattern it can be the bottom
    // row, which this loop shades later.
    if (!rows.heights(rect.top - 1, above.get())) return 0.0f;
    for (int j = 0; j < h; ++j) {
        const int r = rect.top + j;
        if (!rows.heights(r, here.get())) return 0.0f;
        // These are the pixels that the heights call just above left in the source's buffer. They
        // are shaded in place, so no other read through `source` may come between that call and
        // put_row.
        uint32_t* row = source.pictureRow();
        // Shading overwrites the row, so its unshaded pixels are kept for restore_frisket_mask to
        // blend back according to the selection.
        if (maskBySelection) std::copy(row, row + w, unshaded.get());
        Im::shade_relief_row(here.get(), above.get(), w, scale, a.lighting, row);
        if (maskBySelection)
            restore_frisket_mask(a.originH, a.originV, a.isCanvas, short(r), short(rect.left), short(w), row,
                                 unshaded.get(), Picture::kFrisketColourBlend);
        // Writing into the picture being read works because each row's heights are taken before it
        // is stored, and the next row uses the heights kept in `above`, not the shaded pixels.
        if (!tile_store::put_row(db, r, rect.left, w, row)) return 0.0f;
        if (ReliefCancelled(a, j + 1, h)) return 0.0f;
        std::swap(here, above);
    }
    return mean;
}

// Passes the source's heights straight on. The extra column comes from the picture, or from the
// source's edge rule where the rectangle touches the right side.
class PlainReliefRows : public ReliefRows {
public:
    PlainReliefRows(ReliefHeightRows& source, const Rect& rect) : mSource(source), mRect(rect) {}
    bool heights(int r, int16_t* out) override {
        return mSource.fill(r, mRect.left, mRect.right - mRect.left + 1, out);
    }
    bool fromField() const override { return false; }

private:
    ReliefHeightRows& mSource;
    Rect mRect;
};

// The heights of a band round the rectangle, times 64, softened in place by
// separable box passes, then read back as 16-bit heights.
class SoftReliefRows : public ReliefRows {
public:
    // The band is the rectangle widened by the softening's margin and cut to the picture: rows 10
    // to 60 with a margin of 20 in a picture 100 high give rows 0 to 80. The field's allocation
    // may fail, so ready() must be asked before derive().
    SoftReliefRows(const SurfaceTextureArguments& a, ReliefHeightRows& source, const Rect& rect)
        : mArgs(a), mSource(source), mRect(rect), mSoft(Im::relief_softening(a.softness)) {
        const int v = mSoft.margin();
        mTop = std::max(0, rect.top - v);
        mBottom = std::min<int>(a.height, rect.bottom + v);
        mLeft = std::max(0, rect.left - v);
        mRight = std::min<int>(a.width, rect.right + v);
        mField.reset(new (std::nothrow) int32_t[size_t(mBottom - mTop) * size_t(mRight - mLeft)]);
        // Wrapping needs the opposite edges in the field, which is certain only when the rectangle
        // is the whole picture. The limits below then equal the picture's sides, so they serve as
        // the wrapping period.
        mWrap = rect.bottom - rect.top == a.height && rect.right - rect.left == a.width && a.patternMode;
        // The softening reads no further than the rectangle on the main
        // canvas, and no further than the picture anywhere.
        const int grown = mSoft.u;
        mLimitBottom = a.isCanvas ? rect.bottom : std::min<int>(a.height, rect.bottom + grown);
        mLimitRight = a.isCanvas ? rect.right : std::min<int>(a.width, rect.right + grown);
    }
    bool ready() const { return mField != nullptr; }

    // The band's heights; false after a cancel or a failed read.
    bool derive() {
        // The band lies inside the picture, so these reads need no extra column. All of it must be
        // read before shading starts writing to the same picture.
        const int width = mRight - mLeft, rows = mBottom - mTop;
        auto line = ReliefBuffer<int16_t>(size_t(width));
        if (!line) return false;
        const EffectRowProgress progress(kReliefMeasureTitle);
        for (int y = mTop; y < mBottom; ++y) {
            if (!mSource.fill(y, mLeft, width, line.get())) return false;
            int32_t* out = at(y, mLeft);
            // A height of 255 is held as 16320. The slopes measured later are in these 1/64 units,
            // and a slope given in the record for a softened run is used in them too.
            for (int k = 0; k < width; ++k) out[k] = int32_t(line[size_t(k)]) * 64;
            if (ReliefCancelled(mArgs, y - mTop + 1, rows)) return false;
        }
        return true;
    }

    // Two passes of 2r + 1, two more of 2x + 1 when x > 0; a cancel ends
    // the softening where it stands.
    void soften() {
        // Each rectangle adds the border the next box pass uses up. For columns 100 to 200 with u
        // = 4, r = 3 and x = 2, a is 96 to 204, b is 93 to 207 and c is 91 to 209; the first pass
        // reads b's width and stores a's.
        const Rect a = Grown(mRect, mSoft.u), b = Grown(a, mSoft.r), c = Grown(b, mSoft.x);
        const int span = std::max(c.right - c.left, c.bottom - c.top) + 16;
        auto in = ReliefBuffer<int32_t>(size_t(span)), out = ReliefBuffer<int32_t>(size_t(span));
        // There is no result to tell the caller that the softening stopped early. The shading that
        // follows uses the field as it stands and asks about a cancel itself.
        if (!in || !out) {
            (void)stop_alert(kOutOfMemoryAlert);
            return;
        }
        int steps = (a.bottom - a.top) + (b.right - b.left);
        if (mSoft.x > 0) steps += (b.bottom - b.top) + (c.right - c.left);
        const EffectRowProgress progress(kReliefSoftenTitle);
        int done = 0;
        // `into` gives the lines to work through and `over` the stretch read along each of them.
        // The whole line is copied to `in` before anything is stored, so the field can be softened
        // in place without a box taking in values already changed on that line.
        const auto pass = [&](bool rowsPass, const Rect& over, const Rect& into, int radius) {
            const int first = rowsPass ? into.top : into.left, last = rowsPass ? into.bottom : into.right;
            const int from = rowsPass ? over.left : over.top, to = rowsPass ? over.right : over.bottom;
            for (int line = first; line < last; ++line) {
                readSpan(rowsPass, line, from, to, in.get());
                Im::relief_box_span(in.get(), to - from, radius, out.get());
                // The first and last `radius` entries have no full box around them, so only the
                // part between them is stored.
                storeSpan(rowsPass, line, from + radius, to - radius, out.get() + radius);
                if (ReliefCancelled(mArgs, ++done, steps)) return false;
            }
            return true;
        };
        // The column pass works on what the row pass stored, and the second pair on the result of
        // the first. A cancel in any pass skips those after it.
        if (!pass(true, b, a, mSoft.r) || !pass(false, b, b, mSoft.r)) return;
        if (mSoft.x > 0 && pass(true, c, b, mSoft.x)) (void)pass(false, c, c, mSoft.x);
    }

    bool heights(int r, int16_t* out) override {
        const int w = mRect.right - mRect.left;
        // The field holds heights only, so the picture row is read here for the shading to have
        // pixels to work on.
        if (!mSource.readPictureRow(r, mRect.left, w + 1)) return false;
        if (r < 0) r = mArgs.patternMode ? mRect.bottom - mRect.top - 1 : 0;
        for (int k = 0; k < w; ++k) out[k] = int16_t(value(r, mRect.left + k));
        // Without a pattern the extra height repeats the last column of the rectangle: for w =
        // 100, out[100] equals out[99].
        if (!mArgs.patternMode) out[w] = out[w - 1];
        else out[w] = mRect.left == 0 ? out[0] : int16_t(value(r, 0));
        return true;
    }
    bool fromField() const override { return true; }

private:
    static Rect Grown(const Rect& r, int by) {
        // The sides may go below 0 or past the picture; readSpan and storeSpan deal with such
        // positions.
        return Rect{short(r.top - by), short(r.left - by), short(r.bottom + by), short(r.right + by)};
    }
    // There is no range check here: value() clamps its position first and storeSpan tests it
    // against the band.
    int32_t* at(int y, int x) { return mField.get() + size_t(y - mTop) * size_t(mRight - mLeft) + size_t(x - mLeft); }
    // The field's word at (y, x), held to the band.
    int32_t value(int y, int x) {
        return *at(std::clamp(y, mTop, mBottom - 1), std::clamp(x, mLeft, mRight - 1));
    }

    // The span of `line` (a row, or a column) over [from, to): outside the
    // limits a pattern wraps; otherwise a channel counts as 255 and the
    // other sources repeat their nearest value inside.
    void readSpan(bool rowsPass, int line, int from, int to, int32_t* span) {
        // `across` limits which lines exist and `along` the positions on a line; they change
        // places between row and column passes. Both ranges start at 0.
        const int across = rowsPass ? mLimitBottom : mLimitRight, along = rowsPass ? mLimitRight : mLimitBottom;
        const bool channel = mArgs.usingCode >= kReliefFlat;
        if (line < 0 || line >= across) {
            if (!mWrap && channel) {
                std::fill(span, span + (to - from), 255);
                return;
            }
            line = mWrap ? (line < 0 ? line + across : line - across) : (line < 0 ? 0 : across - 1);
        }
        // The first and last positions of this span that lie inside the limits, which stand in for
        // positions before and after them.
        const int inFirst = std::max(from, 0), inLast = std::min(to, along) - 1;
        for (int p = from; p < to; ++p) {
            int q = p;
            if (p < 0 || p >= along) {
                if (mWrap) q = p < 0 ? p + along : p - along;
                else if (channel) {
                    span[p - from] = 255;
                    continue;
                } else q = p < 0 ? inFirst : inLast;
            }
            span[p - from] = rowsPass ? value(line, q) : value(q, line);
        }
    }
    // Stores [from, to) of a span inside the limits.
    void storeSpan(bool rowsPass, int line, int from, int to, const int32_t* values) {
        const int across = rowsPass ? mLimitBottom : mLimitRight, along = rowsPass ? mLimitRight : mLimitBottom;
        // Lines outside the limits are worked through like the others, but their results are
        // dropped here.
        if (line < 0 || line >= across) return;
        for (int p = std::max(from, 0); p < std::min(to, along); ++p) {
            const int y = rowsPass ? line : p, x = rowsPass ? p : line;
            // The limits can reach beyond the band, and at() would then address memory outside the
            // field.
            if (y >= mTop && y < mBottom && x >= mLeft && x < mRight) *at(y, x) = values[p - from];
        }
    }

    const SurfaceTextureArguments& mArgs;
    ReliefHeightRows& mSource;
    Rect mRect;
    Im::ReliefSoftening mSoft;
    int mTop = 0, mBottom = 0, mLeft = 0, mRight = 0;
    int mLimitBottom = 0, mLimitRight = 0;
    bool mWrap = false;
    std::unique_ptr<int32_t[]> mField;
};

bool ReliefLightsAccepted(const Picture::CEmap& l) {
    // The count is checked before the loop uses it as an index bound. The exposure needs the
    // isfinite test because a NaN would pass both comparisons.
    if (l.num_illuminants < 1 || l.num_illuminants > Picture::kEmapSlots || !std::isfinite(l.exposure) || l.exposure < 0.0f ||
        l.exposure > 2.0f)
        return false;
    for (int i = 0; i < l.num_illuminants; ++i) {
        const Picture::illuminant& light = l.illuminants[i];
        bool finite = std::isfinite(light.brightness);
        // Direction and colour need only be finite; no range is set for them. Slots beyond the
        // count are not looked at.
        for (int k = 0; k < 3; ++k) finite = finite && std::isfinite(light.direction[k]) && std::isfinite(light.color[k]);
        if (!finite || light.concentration < 0 || light.concentration > 255) return false;
    }
    return true;
}

bool ReliefShare(int16_t v) { return v >= 0 && v <= 4096; }

} // namespace

SurfaceTextureArguments::SurfaceTextureArguments() {
    // The lights are set before compute_map, which builds the environment map from them.
    lighting.init_lightvec();
    (void)lighting.compute_map();
    lighting.impasto_init();
}

float apply_surface_texture(const SurfaceTextureArguments& a, RIP::IPictureDatabase* db, const Rect& rect,
                            bool maskBySelection) {
    const int w = rect.right - rect.left, h = rect.bottom - rect.top;
    if (db == nullptr || w <= 0 || h <= 0) return 0.0f;
    const Im::ReliefSoftening soft = Im::relief_softening(a.softness);
    // Room for the longer of the rectangle's row and the band's, plus the extra column. A
    // rectangle from column 100 to 300 with a margin of 60 in a picture 1000 wide has a band of
    // 320 columns, so room is 321.
    const size_t room = size_t(std::max(w, std::min<int>(a.width, rect.right + soft.margin()) -
                                               std::max(0, rect.left - soft.margin()))) + 1;
    ReliefHeightRows source(a, db, room);
    if (!source.ready()) {
        (void)stop_alert(kOutOfMemoryAlert);
        return 0.0f;
    }
    if (a.softness <= 0) {
        PlainReliefRows rows(source, rect);
        return ShadeRelief(a, db, rect, maskBySelection, rows, source);
    }
    SoftReliefRows rows(a, source, rect);
    if (!rows.ready()) {
        (void)stop_alert(kOutOfMemoryAlert);
        return 0.0f;
    }
    // The order is fixed: the field is filled from the untouched picture, then softened, and only
    // then does shading write rows back.
    if (!rows.derive()) return 0.0f;
    rows.soften();
    return ShadeRelief(a, db, rect, maskBySelection, rows, source);
}

bool surface_texture_taken(const SurfaceTextureArguments& a) {
    // The source code has no upper bound here, since a channel that is not found later becomes a
    // flat field.
    if (a.isMask || a.usingCode < 1 || a.softness < 0 || a.softness > kMostReliefSoftness ||
        !std::isfinite(a.slopeNormalizer) || a.slopeNormalizer < 0.0f || a.slopeNormalizer > kMostSlopeNormalizer)
        return false;
    const emap_impasto& l = a.lighting;
    return l.amount >= 0 && l.amount <= kMostReliefAmount && ReliefShare(l.picture) && ReliefShare(l.shine) &&
           ReliefShare(l.reflection) && ReliefLightsAccepted(l);
}

bool SurfaceTextureEffect::execute(IEffectArguments* args, Rect* rect, bool, bool maskBySelection, bool) {
    // The record is read for its database only after it has been accepted. A result of 0 becomes
    // false, whichever step stopped the run.
    auto* a = SurfaceTextureArguments::of(args);
    if (rect == nullptr || !acceptsArguments(a)) return false;
    RIP::IPictureDatabase* db = a->targetDatabase();
    // A stop asked for by the user, in either form, takes the run back whole.
    return apply_surface_texture(*a, db, *rect, maskBySelection) != 0.0f;
}

bool run_surface_texture(const SurfaceTextureArguments& settings) {
    // Holding the values to the script line changes them, so it is done on a copy; the effect then
    // runs with the held values and the caller's settings stay as they were.
    SurfaceTextureArguments args = settings;
    hold_to_surface_texture_line(args);
    return run_pixel_effect(kSurfaceTextureName, args, kSurfaceTextureUndoCode);
}

} // namespace Zantiq::Orvella::Effects
