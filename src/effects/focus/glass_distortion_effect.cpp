// Glass Distortion through the effects framework: the height map from its
// source, the normaliser and scale, the optional softening of the map, the
// displaced samples written by the kind of target.
#include "effects/focus/glass_distortion_effect.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "canvasedit/edit_shared.h"
#include "content/types/paper.h"
#include "effects/effect_utils.h"
#include "effects/tonal/transfer_correction.h"
#include "effects/focus/glass_distortion_script.h"
#include "imaging/displacement_sampling.h"
#include "imaging/glass_distortion_rows.h"
#include "layerops/layer_picking.h"
#include "masks/channel_list.h"
#include "masks/clone_span.h"
#include "picture/canvas.h"
#include "picture/obey_frisket.h"
#include "picture/picture.h"
#include "picture/tile_store.h"
#include "platform/core/main_thread.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace Zantiq::Orvella::Effects {

namespace {

namespace Im = Imaging;

// The progress titles of the passes, in string list 1.
constexpr short kGlassMeasureTitle = 178, kGlassSoftenedMeasureTitle = 94,
                kGlassDisplaceTitle = 177;

// What the displaced samples change.
enum class GlassTarget : uint8_t {
    kColour,         // the colour bytes; each pixel keeps its mask byte
    kMaskByte,       // the mask bytes only (the transparency being edited)
    kChannel,        // the values of the channel or layer mask being edited
    kProtectedLayer, // all four bytes of a layer whose transparency is protected
};

// The kind of target by the flags init derived.
GlassTarget GlassTargetOf(const GlassDistortionArgs& a) {
    if (a.isMask) return GlassTarget::kChannel;
    if (a.typeOneChannel) return GlassTarget::kMaskByte;
    if (a.useLayerMasking) return GlassTarget::kProtectedLayer;
    return GlassTarget::kColour;
}

Im::PlaneEdges GlassEdgesOf(const IEffectArguments& a) {
    if (!a.patternMode) return Im::PlaneEdges::kClamp;
    switch (a.patternType) {
    case 2:
        return Im::PlaneEdges::kWrapRowsShifted;
    case 3:
        return Im::PlaneEdges::kWrapColumnsShifted;
    default:
        return Im::PlaneEdges::kWrap;
    }
}

// A whole picture (or channel, in the low byte of each word) held in memory,
// so that every sample reads the pixels as they were before the run.
struct GlassPlane {
    std::vector<uint32_t> words;
    Im::SamplePlane plane;

    bool load(RIP::IPictureDatabase* db, int width, int height, bool channel, Im::PlaneEdges edges,
              int shift) {
        if (db == nullptr || width <= 0 || height <= 0) return false;
        words.assign(size_t(width) * size_t(height), 0);
        for (int y = 0; y < height; ++y) {
            uint32_t* row = words.data() + size_t(y) * size_t(width);
            const bool read = channel ? get_mask_span(db, short(y), 0, short(width), row, 0)
                                      : tile_store::get_row(db, y, 0, width, row);
            if (!read) return false;
        }
        plane = {words.data(), width, height, width, edges, shift};
        return true;
    }
};

// The height map's rows, read from the map's picture (the canvas under a
// channel, else the target) and its source; from the picture's words when
// they are held in memory already (`held`, rows `width` apart).
class GlassMapRows {
public:
    GlassMapRows(const GlassDistortionArgs& a, RIP::IPictureDatabase* pixels, const uint32_t* held)
        : mArgs(a), mPixels(pixels), mHeld(held), mWraps(a.patternMode) {}

    // n values of row `row` from column `left`; a row above the top is the
    // last row of a wrapping picture, else the first. A pixel row passing the
    // right edge ends with column 0 of a wrapping picture, else repeats its
    // last pixel.
    bool read(int row, int left, int n, int16_t* out) {
        if (row < 0) row = mWraps ? mArgs.height - 1 : 0;
        const size_t count = size_t(n);
        const short v = short(row + mArgs.originV), h = short(left + mArgs.originH);
        if (mArgs.usingSource == kGlassFromPaper) {
            mGrain.resize(count);
            Content::Paper::GetDocumentGrain(v, h, short(n), mGrain.data(), true);
            for (size_t i = 0; i < count; ++i)
                out[i] = Im::glass_grain_height(mGrain[i], mArgs.inverted != 0);
            return true;
        }
        if (mArgs.usingSource != kGlassFromCloneSource && !readPixels(row, left, n)) return false;
        if (mArgs.usingSource != kGlassFromImage) {
            mClone.resize(count);
            Masks::clone_get_lum(v, h, short(n), mClone.data());
        }
        for (size_t i = 0; i < count; ++i) {
            switch (mArgs.usingSource) {
            case kGlassFromBrushStrokes:
                out[i] = Im::glass_difference_height(mRow[i], mClone[i], mArgs.inverted != 0);
                break;
            case kGlassFromImage:
                out[i] = Im::glass_luminance_height(mRow[i], mArgs.inverted != 0);
                break;
            default:
                out[i] = Im::glass_luminance_height(mClone[i], mArgs.inverted != 0);
                break;
            }
        }
        return true;
    }

private:
    bool readPixels(int row, int left, int n) {
        mRow.resize(size_t(n));
        const int inside = std::min(n, mArgs.width - left);
        if (inside <= 0) return false;
        const uint32_t* held =
            mHeld != nullptr ? mHeld + size_t(row) * size_t(mArgs.width) : nullptr;
        if (held != nullptr)
            std::copy(held + left, held + left + inside, mRow.begin());
        else if (!tile_store::get_row(mPixels, row, left, inside, mRow.data()))
            return false;
        for (int i = inside; i < n; ++i) {
            if (!mWraps)
                mRow[size_t(i)] = mRow[size_t(i - 1)];
            else if (held != nullptr)
                mRow[size_t(i)] = held[i - inside];
            else if (!tile_store::get_row(mPixels, row, i - inside, 1, &mRow[size_t(i)]))
                return false;
        }
        return true;
    }

    const GlassDistortionArgs& mArgs;
    RIP::IPictureDatabase* mPixels;
    const uint32_t* mHeld;
    bool mWraps;
    std::vector<uint8_t> mGrain;
    std::vector<uint32_t> mRow, mClone;
};

// The map softened: rows of the rectangle grown by the filter's reach, the
// plain values times 64 stored and filtered.
class SoftenedGlassMap {
public:
    bool build(GlassMapRows& rows, const GlassDistortionArgs& a, const Rect& rect,
               const Im::GlassSoftenRadii& radii, EffectRunCancel* cancel) {
        const int width = a.width, height = a.height;
        // The row above the rectangle and the column right of it are stored too.
        const int margin = std::max(radii.margin(), 1), reach = std::max(radii.reach(), 1);
        mWraps = a.patternMode;
        // A wrapping picture's map is read round its edges: it is stored whole.
        mPlane.area =
            mWraps ? Im::GlassArea{0, 0, width, height}
                   : Im::GlassArea{std::max(0, rect.left - reach), std::max(0, rect.top - reach),
                                   std::min(width, rect.right + reach),
                                   std::min(height, rect.bottom + reach)};
        mPlane.stride = mPlane.area.right - mPlane.area.left;
        mValues.assign(size_t(mPlane.stride) * size_t(mPlane.area.bottom - mPlane.area.top), 0);
        mPlane.values = mValues.data();
        const Im::GlassArea stored =
            mWraps ? mPlane.area
                   : Im::GlassArea{std::max(0, rect.left - margin), std::max(0, rect.top - margin),
                                   std::min(width, rect.right + margin),
                                   std::min(height, rect.bottom + margin)};
        const int left = stored.left, right = stored.right;
        std::vector<int16_t> row(size_t(right - left));
        for (int y = stored.top; y < stored.bottom; ++y) {
            if (!rows.read(y, left, right - left, row.data())) return false;
            for (int x = left; x < right; ++x)
                mPlane.at(x, y) = int32_t(row[size_t(x - left)]) * 64;
        }
        const Im::GlassArea limits{rect.left, rect.top, rect.right, rect.bottom};
        const bool whole =
            rect.left == 0 && rect.top == 0 && rect.right == width && rect.bottom == height;
        // A stop asked for during the filtering only ends the filtering.
        Im::soften_glass_map(mPlane, limits, radii, whole && mWraps,
                             [cancel] { return cancel != nullptr && cancel->requested(); });
        return true;
    }

    // width + 1 values of a row from column `left`, by the rules of the plain map's rows.
    void read(int row, int left, int n, int16_t* out) const {
        if (row < 0) row = mWraps ? mHeightForWrap - 1 : 0;
        for (int i = 0; i < n; ++i) {
            int x = left + i;
            if (x >= mPlane.area.right) x = mWraps ? 0 : x - 1;
            out[i] = int16_t(mPlane.at(x, row));
        }
    }

    void setHeight(int height) { mHeightForWrap = height; }

private:
    Im::GlassMapPlane mPlane;
    std::vector<int32_t> mValues;
    bool mWraps = false;
    int mHeightForWrap = 0;
};

} // namespace

GlassDistortionEffect* glass_distortion_effect() {
    return dynamic_cast<GlassDistortionEffect*>(
        EffectsManager::getInstance()->findEffect(kGlassDistortionName));
}

void GlassDistortionArgs::init(Picture::picture* p) {
    IEffectArguments::init(p);
    initInternal(p);
}

void GlassDistortionArgs::init(Picture::canvas* c, user_mask* m) {
    IEffectArguments::init(c, m);
    initInternal(c);
}

void GlassDistortionArgs::initInternal(Picture::picture* p) {
    const Picture::canvas* main = Picture::canvas::GetCanvasMainBuffer();
    const mask_entry* entry = main != nullptr ? main->current_mask : nullptr;
    channelTarget =
        entry != nullptr && entry->type >= mask_channel && entry->type <= mask_layer_mask;
    typeOneChannel = entry != nullptr && entry->type == mask_transparency;
    useLayerMasking = layerMaskInverted = false;
    // A layer's own masking applies unless a channel is being edited.
    const auto* l = dynamic_cast<const Picture::layer*>(p);
    if (l != nullptr && !channelTarget && !typeOneChannel && !LayerOps::Picking().preserve_transparency() &&
        l->mask_protect) {
        useLayerMasking = true;
        layerMaskInverted = l->mask_inverted;
    }
    target = p;
}

bool GlassDistortionEffect::execute(IEffectArguments* args, Rect* rect, bool, bool maskBySelection,
                                    bool) {
    auto* a = GlassDistortionArgs::of(args);
    if (rect == nullptr || !acceptsArguments(a)) return false;
    RIP::IPictureDatabase* db = a->targetDatabase();
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (db == nullptr || c == nullptr || a->width <= 0 || a->height <= 0) return false;
    const GlassTarget kind = GlassTargetOf(*a);
    const bool channel = kind == GlassTarget::kChannel;
    Rect area = *rect;
    // Displaced pixels of a layer may land past its former bounds.
    if ((kind == GlassTarget::kProtectedLayer || kind == GlassTarget::kMaskByte) &&
        !maskBySelection)
        area = Rect{short(std::max(0, area.top - kGlassLayerGrowth)),
                    short(std::max(0, area.left - kGlassLayerGrowth)),
                    short(std::min<int>(a->height, area.bottom + kGlassLayerGrowth)),
                    short(std::min<int>(a->width, area.right + kGlassLayerGrowth))};
    area = Rect{std::max<short>(area.top, 0), std::max<short>(area.left, 0),
                std::min<short>(area.bottom, a->height), std::min<short>(area.right, a->width)};
    const int w = area.right - area.left, h = area.bottom - area.top;
    if (w <= 0 || h <= 0) return false;

    // The samples: the target as it is, or for a layer the canvas below it.
    const bool behind = played.fromBehind && !channel && !a->isCanvas;
    GlassPlane source;
    const bool loaded =
        behind
            ? source.load(c->pixel_db.get(), c->width, c->height, false, Im::PlaneEdges::kClamp, 0)
            : source.load(db, a->width, a->height, channel, GlassEdgesOf(*a), a->patternShift);
    if (!loaded) return false;
    // The map reads the image under a channel, else the target itself.
    // The target's own words, held unless the samples come from the canvas below.
    const uint32_t* held = behind ? nullptr : source.words.data();
    GlassMapRows mapRows(*a, channel ? c->pixel_db.get() : db, channel ? nullptr : held);
    const auto map = Im::GlassMap(a->map);
    const bool softened = a->softness > 0;
    SoftenedGlassMap softMap;
    softMap.setHeight(a->height);
    if (softened &&
        !softMap.build(mapRows, *a, area, Im::glass_soften_radii(a->softness), a->cancel))
        return false;
    std::vector<int16_t> cur(size_t(w) + 1), prev(size_t(w) + 1);
    const auto readMap = [&](int row, int16_t* out) {
        if (softened) {
            softMap.read(row, area.left, w + 1, out);
            return true;
        }
        return mapRows.read(row, area.left, w + 1, out);
    };
    const auto stopped = [&](int done) { return run_stopped(*a, done, h); };

    double normaliser = played.normaliser;
    if (normaliser == 0) {
        const EffectRowProgress progress(softened ? kGlassSoftenedMeasureTitle
                                                  : kGlassMeasureTitle);
        double sum = 0;
        if (!readMap(area.top - 1, prev.data())) return false;
        for (int y = area.top; y < area.bottom; ++y) {
            if (!readMap(y, cur.data())) return false;
            sum += Im::glass_row_measure(map, cur.data(), prev.data(), w);
            std::swap(cur, prev);
            if (stopped(y + 1 - area.top)) return false;
        }
        normaliser = sum / (double(w) * double(h));
    }
    const int32_t scale = Im::glass_scale(a->amount, normaliser);
    const Im::GlassSteering steering = Im::glass_steering(a->direction);
    const Im::SampleForm form = a->quality == kGlassFast ? Im::SampleForm::kNearest
                                : kind == GlassTarget::kProtectedLayer
                                    ? Im::SampleForm::kBilinearTransparent
                                    : Im::SampleForm::kBilinear;
    const int64_t offsetH = behind ? int64_t(a->originH) * 65536 : 0,
                  offsetV = behind ? int64_t(a->originV) * 65536 : 0;
    const Picture::FrisketBlendMode blend =
        kind == GlassTarget::kMaskByte || kind == GlassTarget::kProtectedLayer
            ? Picture::kFrisketFullBlend
            : Picture::kFrisketColourBlend;
    std::vector<int32_t> dx(static_cast<size_t>(w)), dy(static_cast<size_t>(w));
    std::vector<uint32_t> samples(static_cast<size_t>(w)), own(static_cast<size_t>(w)),
        out(static_cast<size_t>(w));

    const EffectRowProgress progress(kGlassDisplaceTitle);
    if (!readMap(area.top - 1, prev.data())) return false;
    for (int y = area.top; y < area.bottom; ++y) {
        if (!readMap(y, cur.data())) return false;
        Im::glass_displacements(map, steering, scale, cur.data(), prev.data(), w, softened,
                                dx.data(), dy.data());
        Im::displace_row(source.plane, int64_t(area.left) * 65536 + offsetH,
                         int64_t(y) * 65536 + offsetV, dx.data(), dy.data(), w, a->variance, form,
                         samples.data());
        if (held != nullptr) {
            const uint32_t* row = held + size_t(y) * size_t(a->width) + size_t(area.left);
            std::copy(row, row + w, own.begin());
        } else if (!tile_store::get_row(db, y, area.left, w, own.data())) {
            return false;
        }
        for (size_t i = 0; i < size_t(w); ++i) {
            switch (kind) {
            case GlassTarget::kColour:
                out[i] = (own[i] & 0xFF000000u) | (samples[i] & 0x00FFFFFFu);
                break;
            case GlassTarget::kMaskByte:
                out[i] = (samples[i] & 0xFF000000u) | (own[i] & 0x00FFFFFFu);
                break;
            case GlassTarget::kChannel:
                out[i] = samples[i] & 0xFFu;
                break;
            case GlassTarget::kProtectedLayer:
                out[i] = samples[i];
                break;
            }
        }
        if (maskBySelection)
            restore_frisket_mask(channel ? short(0) : a->originH, channel ? short(0) : a->originV,
                                 channel || a->isCanvas, short(y), area.left, short(w), out.data(),
                                 own.data(), blend);
        const bool written = channel
                                 ? put_mask_span(db, short(y), area.left, short(w), out.data(), 0)
                                 : tile_store::put_row(db, y, area.left, w, out.data());
        if (!written) return false;
        std::swap(cur, prev);
        // A stop asked for by the user during the pass takes it back whole.
        if (stopped(y + 1 - area.top)) return false;
    }
    return true;
}

bool GlassDistortionEffect::record(IEffectArguments* args) {
    const auto* a = GlassDistortionArgs::of(args);
    if (!acceptsArguments(a)) return false;
    rec_glass_distortion(*a, played);
    return true;
}

bool run_glass_distortion(const GlassDistortionArgs& settings) {
    GlassDistortionArgs args = settings;
    return run_pixel_effect(kGlassDistortionName, args, kGlassDistortionToken, true);
}

} // namespace Zantiq::Orvella::Effects
