// Apply Surface Texture through the effects framework: the height rows of
// each source, the run over the rows, and the menu item.
#include "effects/surface_texture_effect.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "canvasedit/edit_shared.h"
#include "commands/command_table.h"
#include "content/types/paper.h"
#include "effects/dye_weight_rows.h"
#include "effects/effect_utils.h"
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

namespace Zantiq::Orvella::Effects {

namespace {

namespace Im = Imaging;

// The progress titles in string list 1: the mean slope, the shading.
constexpr short kReliefMeasureTitle = 94, kReliefShadeTitle = 95;

// The nothrow form yields an empty pointer when memory runs out, so callers test it instead of
// catching an exception. The elements start uninitialised.
template <class T> std::unique_ptr<T[]> ReliefBuffer(size_t n) { return std::unique_ptr<T[]>(new (std::nothrow) T[n]); }

// A run can be stopped from the progress display or through the caller's own cancel object, which
// is optional.
bool ReliefCancelled(const SurfaceTextureArguments& a, int finished, int rows) {
    if (EffectRowProgress::cancelled(finished, rows)) return true;
    return a.cancel != nullptr && a.cancel->requested();
}

// The rows of heights of a run's source: the target's picture row (kept for
// the shading) and the clone source's, the grain or the channel's values.
class ReliefHeightRows {
public:
    // `room` must cover the widest row asked for, which is the rectangle's width plus one.
    // Allocation failures are left for ready() to report.
    ReliefHeightRows(const SurfaceTextureArguments& a, IPictureDatabase* db, size_t room) : mArgs(a), mDb(db) {
        mPicture = ReliefBuffer<uint32_t>(room);
        mOther = ReliefBuffer<uint32_t>(room);
        mBytes = ReliefBuffer<uint8_t>(room);
        mSource.from = a.usingCode;
        // Channel codes count up from kReliefFromChannel, so that code itself asks for channel 1
        // and the next one for channel 2. A channel that cannot be found gives flat heights and
        // not a failed run.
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
        if (row < 0) row = mArgs.patternMode ? mArgs.height - 1 : 0;
        uint32_t* out = mPicture.get();
        // Callers ask for one pixel more than they shade, so a rectangle inside the picture
        // overruns by one column at most. With width 100, left 60 and count 41, columns 60 to 99
        // are read below and out[40] is filled separately.
        if (left + count <= mArgs.width) return tile_store::get_row(mDb, row, left, count, out);
        if (!tile_store::get_row(mDb, row, left, count - 1, out)) return false;
        // Needs a count of at least 2, which holds because empty rectangles are turned away before
        // any row is read.
        if (!mArgs.patternMode) out[count - 1] = out[count - 2];
        else if (left == 0) out[count - 1] = out[0];
        else return tile_store::get_row(mDb, row, 0, 1, out + count - 1);
        return true;
    }

    // `count` heights of target row `row` from `left`; the picture row stays
    // in pictureRow().
    bool fill(int row, int left, int count, int16_t* heights) {
        // Mapped here as well as in readPictureRow because the paper, clone and channel reads
        // below use `row` too and must stay on the same line as the picture.
        if (row < 0) row = mArgs.patternMode ? mArgs.height - 1 : 0;
        // Read whatever the source is, even for flat heights, because the shading changes this row
        // in place and stores it.
        if (!readPictureRow(row, left, count)) return false;
        const short v = short(row + mArgs.originV), h = short(left + mArgs.originH);
        const bool inv = mArgs.inverted;
        const uint32_t* p = mPicture.get();
        uint32_t* c = mOther.get();
        uint8_t* m = mBytes.get();
        switch (mSource.from) {
        case kReliefFromPaper:
            Content::Paper::GetGrain(v, h, short(count), m, true);
            // Paper heights are inverted by changing the sign: a grain of 55 gives 200, or -200
            // when inverted. The height type must therefore be signed.
            for (int k = 0; k < count; ++k) heights[k] = int16_t(inv ? m[k] - 255 : 255 - m[k]);
            return true;
        case kReliefFromStrokes:
            masks::clone_get(v, h, short(count), c);
            for (int k = 0; k < count; ++k) {
                int s = 0;
                // Adds the absolute differences of the three low bytes and leaves the top byte
                // out. 0xFF8040 against 0xF08050 gives 15 + 0 + 16 = 31; the largest sum, 765,
                // still fits the 16-bit height.
                for (int shift : {16, 8, 0}) s += std::abs(int((p[k] >> shift) & 0xFFu) - int((c[k] >> shift) & 0xFFu));
                heights[k] = int16_t(inv ? 255 - s / 3 : s);
            }
            return true;
        // Only `p` is redirected to the clone row, then the luminance loop of the next case does
        // the work. The picture row itself must stay intact for the shading.
        case kReliefFromCloneSource: masks::clone_get_lum(v, h, short(count), c); p = c; [[fallthrough]];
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
        // Equal heights everywhere, also used when a channel was not found.
        default: std::fill(heights, heights + count, int16_t(0)); return true;
        }
    }

private:
    // The channel's values into mBytes, the right edge as the picture's.
    bool fillChannel(int row, int left, int count) {
        uint8_t* m = mBytes.get();
        // A source found without a channel object takes the top byte of each picture pixel, so
        // 0x80FF0000 gives 128. The picture row must already be filled; its last pixel has been
        // wrapped or repeated, so no edge handling is needed.
        if (mSource.channel == nullptr) {
            for (int k = 0; k < count; ++k) m[k] = uint8_t(mPicture[size_t(k)] >> 24);
            return true;
        }
        // Channels are read at the target's own row and column, without the origin offsets that
        // the paper and clone reads add. `row` must already have been mapped by fill().
        if (left + count <= mArgs.width) return get_mask_span_packed(mSource.channel, short(row), short(left), short(count), m);
        if (!get_mask_span_packed(mSource.channel, short(row), short(left), short(count - 1), m)) return false;
        if (!mArgs.patternMode) m[count - 1] = m[count - 2];
        else if (left == 0) m[count - 1] = m[0];
        else return get_mask_span_packed(mSource.channel, short(row), 0, 1, m + count - 1);
        return true;
    }

    // Held by reference, so the arguments must outlive this object.
    const SurfaceTextureArguments& mArgs;
    IPictureDatabase* mDb;
    DyeWeightSource mSource;
    std::unique_ptr<uint32_t[]> mPicture, mOther;
    std::unique_ptr<uint8_t[]> mBytes;
};

// Where the height rows of the measuring and the shading come from.
class ReliefRows {
public:
    virtual ~ReliefRows() = default;
    // w + 1 heights of row r from the rectangle's left; the picture row
    // (w + 1 pixels) into pictureRow().
    virtual bool heights(int r, int16_t* out) = 0;
};

// The mean slope and the shading of the rectangle over two height rows that
// swap roles; 0 after a cancel.
float ShadeRelief(const SurfaceTextureArguments& a, IPictureDatabase* db, const Rect& rect, bool maskBySelection,
                  ReliefRows& rows, ReliefHeightRows& source) {
    const int w = rect.right - rect.left, h = rect.bottom - rect.top;
    // One height more than the pixels shaded, for the column just right of the rectangle.
    auto here = ReliefBuffer<int16_t>(size_t(w) + 1), above = ReliefBuffer<int16_t>(size_t(w) + 1);
    auto unshaded = ReliefBuffer<uint32_t>(size_t(w) + 1);
    if (!here || !above || !unshaded) {
        (void)stop_alert(kOutOfMemoryAlert);
        return 0.0f;
    }
    float mean = a.slopeNormalizer;
    // A normalizer of zero asks for a measuring pass over the whole rectangle; any other value is
    // used as the mean and the pass is skipped. Measuring writes nothing, so a cancel here leaves
    // the pixels untouched.
    if (mean == 0.0f) {
        const EffectRowProgress progress(kReliefMeasureTitle);
        if (!rows.heights(rect.top - 1, above.get())) return 0.0f;
        float total = 0.0f;
        for (int j = 0; j < h; ++j) {
            if (!rows.heights(rect.top + j, here.get())) return 0.0f;
            total = Im::relief_slope_sum(here.get(), above.get(), w, total);
            if (ReliefCancelled(a, j + 1, h)) return 0.0f;
            // Swapping the pointers makes the row just read the upper neighbour of the next one
            // without a copy; the older buffer is overwritten next.
            std::swap(here, above);
        }
        mean = Im::relief_mean_slope(total, w, h);
    }
    const float scale = Im::relief_slope_scale(a.lighting.amount, mean);
    const EffectRowProgress progress(kReliefShadeTitle);
    // Starts again from the row above the rectangle, since measuring left the last row in `above`.
    // For a pattern this reads the bottom row before any shading reaches it.
    if (!rows.heights(rect.top - 1, above.get())) return 0.0f;
    for (int j = 0; j < h; ++j) {
        const int r = rect.top + j;
        // Heights are taken before this row is stored, and the row above comes from the swapped
        // buffer, not from the database. Reading it again would take heights from pixels already
        // shaded when the picture is its own source.
        if (!rows.heights(r, here.get())) return 0.0f;
        uint32_t* row = source.pictureRow();
        // Shading overwrites `row`, so the pixels the selection mask has to bring back are saved
        // first.
        if (maskBySelection) std::copy(row, row + w, unshaded.get());
        Im::shade_relief_row(here.get(), above.get(), w, scale, a.lighting, row);
        if (maskBySelection)
            restore_frisket_mask(a.originH, a.originV, a.isCanvas, short(r), short(rect.left), short(w), row,
                                 unshaded.get(), kFrisketColourBlend);
        // Stores `w` pixels; the extra one on the right was only needed for its height. Rows are
        // stored as they are finished, so a later cancel leaves the earlier ones shaded in the
        // database and reports 0.
        if (!tile_store::put_row(db, r, rect.left, w, row)) return 0.0f;
        if (ReliefCancelled(a, j + 1, h)) return 0.0f;
        std::swap(here, above);
    }
    // The mean doubles as the success sign: execute() treats 0 as a run that did not complete.
    return mean;
}

// Reads heights straight from the source for a fixed rectangle. The source is borrowed and must be
// the one ShadeRelief takes its picture rows from.
class PlainReliefRows : public ReliefRows {
public:
    PlainReliefRows(ReliefHeightRows& source, const Rect& rect) : mSource(source), mRect(rect) {}
    bool heights(int r, int16_t* out) override {
        return mSource.fill(r, mRect.left, mRect.right - mRect.left + 1, out);
    }

private:
    ReliefHeightRows& mSource;
    Rect mRect;
};

bool ReliefLightsAccepted(const CEmap& l) {
    // The count is checked before the loop uses it as an index limit. Finiteness needs its own
    // test because a NaN exposure would pass both range comparisons.
    if (l.num_illuminants < 1 || l.num_illuminants > kEmapSlots || !std::isfinite(l.exposure) || l.exposure < 0.0f ||
        l.exposure > 2.0f)
        return false;
    for (int i = 0; i < l.num_illuminants; ++i) {
        const illuminant& light = l.illuminants[i];
        bool finite = std::isfinite(light.brightness);
        for (int k = 0; k < 3; ++k) finite = finite && std::isfinite(light.direction[k]) && std::isfinite(light.color[k]);
        if (!finite || light.concentration < 0 || light.concentration > 255) return false;
    }
    return true;
}

bool ReliefShare(int16_t v) { return v >= 0 && v <= 4096; }

void SurfaceTextureMenuCommand(const CMDParams&) { (void)run_surface_texture(SurfaceTextureArguments{}); }

} // namespace

SurfaceTextureArguments::SurfaceTextureArguments() {
    lighting.init_lightvec();
    (void)lighting.compute_map();
    lighting.impasto_init();
}

float apply_surface_texture(const SurfaceTextureArguments& a, IPictureDatabase* db, const Rect& rect,
                            bool maskBySelection) {
    const int w = rect.right - rect.left, h = rect.bottom - rect.top;
    // Nothing to work on gives 0 without an alert, and guarantees rows of at least two pixels
    // further down.
    if (db == nullptr || w <= 0 || h <= 0) return 0.0f;
    ReliefHeightRows source(a, db, size_t(w) + 1);
    if (!source.ready()) {
        (void)stop_alert(kOutOfMemoryAlert);
        return 0.0f;
    }
    PlainReliefRows rows(source, rect);
    return ShadeRelief(a, db, rect, maskBySelection, rows, source);
}

// Checks everything a run depends on, including a null argument pointer. `usingCode` has no upper
// limit here, as a code past the existing channels falls back to flat heights.
bool SurfaceTextureEffect::acceptsArguments(const IEffectArguments* args) {
    const auto* a = SurfaceTextureArguments::of(args);
    if (a == nullptr || a->isMask || a->usingCode < 1 || a->softness != 0 ||
        !std::isfinite(a->slopeNormalizer) || a->slopeNormalizer < 0.0f || a->slopeNormalizer > kMostSlopeNormalizer)
        return false;
    const emap_impasto& l = a->lighting;
    return l.amount >= 0 && l.amount <= kMostReliefAmount && ReliefShare(l.picture) && ReliefShare(l.shine) &&
           ReliefShare(l.reflection) && ReliefLightsAccepted(l);
}

bool SurfaceTextureEffect::execute(IEffectArguments* args, Rect* rect, bool, bool maskBySelection, bool) {
    auto* a = SurfaceTextureArguments::of(args);
    if (rect == nullptr || !acceptsArguments(a)) return false;
    // An explicit database wins over the target picture's. With neither, the null pointer reaches
    // apply_surface_texture, which returns 0, so the effect reports failure.
    IPictureDatabase* db = a->database != nullptr      ? a->database
                           : a->targetPicture != nullptr ? a->targetPicture->pixel_db.get()
                                                         : nullptr;
    // A stop asked for by the user, in either form, takes the run back whole.
    return apply_surface_texture(*a, db, *rect, maskBySelection) != 0.0f;
}

bool SurfaceTextureEffect::record(IEffectArguments* args) {
    return acceptsArguments(SurfaceTextureArguments::of(args));
}

bool run_surface_texture(const SurfaceTextureArguments& settings) {
    ORVELLA_ASSERT_MAIN_THREAD();
    ::canvas* c = ::canvas::GetCanvasMainBuffer();
    if (c == nullptr) return false;
    // Only the pixels of an image layer or the canvas change.
    const cruiser* item = c->selected_cruiser;
    // No selection, or the canvas itself, is accepted; any other selected item must be an image
    // layer that is not a reference layer.
    if (item != nullptr && item != c && (item->kind != kCruiserImage || CanvasEdit::is_reference_layer(item)))
        return false;
    // A local copy, because the manager takes a changeable pointer and the caller's settings are
    // const.
    SurfaceTextureArguments args = settings;
    EffectsManager* manager = EffectsManager::getInstance();
    bool applied = false;
    if (manager->createEffect(kSurfaceTextureName, &args, false, kSurfaceTextureUndoCode)) {
        applied = manager->executeEffect(&args);
        // Recorded only after a successful run, so a cancelled or refused one leaves no record.
        if (applied) (void)manager->recordEffect(&args);
    }
    // Called whether or not the effect was created or succeeded, and before `args`, whose address
    // the manager was given, goes out of scope.
    manager->deleteEffect();
    return applied;
}

void attach_surface_texture_effect() {
    attach_command("MenuSurfaceControl|Apply_Surface_Tex", &SurfaceTextureMenuCommand, &CMDNoDocumentUpdate);
}

} // namespace Zantiq::Orvella::Effects
