// Depth of Field through the effects framework: the steering values (a channel's read where the target lies on the canvas),
// the room asked of the tile manager, the pass of the imaging library over a
// copy of the target, the selection blend and the write back.
#include "effects/focus/depth_of_field_effect.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "content/types/paper.h"
#include "effects/effect_utils.h"
#include "imaging/depth_of_field.h"
#include "masks/channel_list.h"
#include "masks/clone_span.h"
#include "masks/layer_mask.h"
#include "picture/canvas.h"
#include "picture/obey_frisket.h"
#include "picture/picture.h"
#include "picture/tile_store.h"
#include "resources/alerts.h"
#include "utility/tile_memory.h"

namespace Zantiq::Orvella::Effects {

namespace {

// The title of the progress report, in string list 1, and the alert of no memory.
constexpr short kDepthProgressTitle = 732;
constexpr short kDepthNoMemoryAlert = 11;

uint8_t DepthLuminance(uint32_t p) {
    return uint8_t((((p >> 16) & 0xFF) * 30 + ((p >> 8) & 0xFF) * 59 + (p & 0xFF) * 11) / 100);
}

// The channel a source of 5 and up names (list position using - 4), and
// where its values lie: a canvas channel over the canvas, a layer's own
// channel over that layer, a layer mask at its place on the canvas.
struct DepthChannel {
    mask_type kind = mask_composite;
    user_mask* values = nullptr;
    int16_t originH = 0, originV = 0; // the channel's corner on the canvas
    int width = 0, height = 0;        // its extent
};

// Null for source 4 (the list's separator) and for a position the list lacks
// or whose entry holds no values.
bool DepthFindChannel(int16_t usingSource, DepthChannel& out) {
    if (usingSource <= kDepthSeparator) return false;
    const mask_entry* entry = get_indexed_mask(usingSource - kDepthSeparator, false);
    if (entry == nullptr || entry->mask == nullptr) return false;
    const Picture::picture* owner = nullptr;
    switch (entry->type) {
    case mask_channel: owner = Picture::canvas::GetCanvasMainBuffer(); break;
    case mask_layer_channel: owner = entry->owner; break;
    case mask_layer_mask: break;
    default: return false;
    }
    out.kind = entry->type;
    out.values = entry->mask;
    if (owner != nullptr) {
        out.originH = entry->type == mask_layer_channel ? owner->h : int16_t(0);
        out.originV = entry->type == mask_layer_channel ? owner->v : int16_t(0);
        out.width = owner->width;
        out.height = owner->height;
        return out.width > 0 && out.height > 0;
    }
    return true;
}

// The channel's values of `count` pixels from the canvas position (row, left).
// Past the channel's rows the edge row is repeated (or the other side read
// when the target wraps); columns past its sides repeat the nearest value
// read, or wrap. A layer mask gives its outside value beyond its rectangle.
bool DepthChannelRow(const DepthChannel& ch, bool wraps, int row, int left, int count, uint8_t* out) {
    if (ch.kind == mask_layer_mask) return layer_mask_row(static_cast<const layer_mask*>(ch.values), row, left, count, out);
    const int h = ch.height, w = ch.width;
    int y = row - ch.originV;
    if (y < 0) y = wraps ? ((y % h) + h) % h : 0;
    else if (y >= h) y = wraps ? y % h : h - 1;
    int x = left - ch.originH;
    const int inFirst = std::max(x, 0), inEnd = std::min(x + count, w);
    if (inFirst < inEnd && !get_mask_span_packed(ch.values, short(y), short(inFirst), short(inEnd - inFirst),
                                                 out + (inFirst - x)))
        return false;
    for (int i = 0; i < count; ++i, ++x) {
        if (x >= 0 && x < w) continue;
        if (wraps) {
            const int at = ((x % w) + w) % w;
            if (!get_mask_span_packed(ch.values, short(y), short(at), 1, out + i)) return false;
        } else if (inFirst < inEnd) {
            out[i] = out[(x < 0 ? inFirst : inEnd - 1) - (left - ch.originH)];
        } else if (!get_mask_span_packed(ch.values, short(y), short(x < 0 ? 0 : w - 1), 1, out + i)) {
            // No column of the run lies over the channel: its nearest side.
            return false;
        }
    }
    return true;
}

// The steering value of every pixel of `r`, row by row; false for a source
// the effect cannot read. Every source is read at the pixel's place on the
// canvas.
bool DepthSteering(const DepthOfFieldArguments& a, const Rect& r, const std::vector<uint32_t>& copy,
                   std::vector<uint8_t>& out) {
    const int w = r.right - r.left;
    DepthChannel channel;
    if (a.usingSource > kDepthFromCloneSource && !DepthFindChannel(a.usingSource, channel)) return false;
    std::vector<unsigned char> grain(static_cast<size_t>(w));
    std::vector<uint32_t> clone(static_cast<size_t>(w));
    for (int y = r.top; y < r.bottom; ++y) {
        uint8_t* row = out.data() + size_t(y - r.top) * size_t(w);
        const short v = short(y + a.originV), h = short(r.left + a.originH);
        switch (a.usingSource) {
        case kDepthFromNothing: std::fill(row, row + w, uint8_t(255)); break;
        case kDepthFromPaper:
            Content::Paper::GetDocumentGrain(v, h, short(w), grain.data(), true);
            std::copy(grain.begin(), grain.end(), row);
            break;
        case kDepthFromImage:
            for (int x = 0; x < w; ++x)
                row[x] = DepthLuminance(copy[size_t(y) * size_t(a.width) + size_t(r.left + x)]);
            break;
        case kDepthFromCloneSource:
            Masks::clone_get_lum(v, h, short(w), clone.data());
            for (int x = 0; x < w; ++x)
                row[x] = DepthLuminance(clone[size_t(x)]);
            break;
        default:
            if (!DepthChannelRow(channel, a.patternMode, v, h, w, row)) return false;
            break;
        }
    }
    return true;
}

// The bytes a run holds besides the target: its copy, the blurred rows, the
// steering values, the weight tables of the 256 apertures and the rectangle
// with the widest aperture's margin round it, which the sums read.
unsigned long long DepthRunBytes(int width, int height, int w, int h, int32_t least, int32_t most) {
    unsigned long long cells = 0;
    int margin = 0;
    for (int k = 0; k < Imaging::kLensApertures; ++k) {
        const Imaging::LensAperture aperture(Imaging::lens_aperture_radius(least, most, k));
        cells += (unsigned long long)aperture.side() * (unsigned long long)aperture.side();
        margin = std::max(margin, aperture.extent());
    }
    const unsigned long long padded =
        (unsigned long long)(w + 2 * margin + 8) * (unsigned long long)(h + 2 * margin);
    return 4ull * ((unsigned long long)width * (unsigned long long)height + (unsigned long long)w * h) +
           (unsigned long long)w * h + 4ull * cells + 4ull * padded;
}

} // namespace

bool DepthOfFieldEffect::execute(IEffectArguments* args, Rect* rect, bool, bool maskBySelection, bool) {
    auto* a = DepthOfFieldArguments::of(args);
    if (rect == nullptr || !acceptsArguments(a)) return false;
    WorkedTarget t;
    if (!open_worked_target(*a, *rect, t)) return false;
    if (t.empty()) return true;
    const int width = t.width, height = t.height, w = t.w, h = t.h;
    const Rect r = t.r;

    const auto fixed = [](float v) { return int32_t(std::floor(double(v) * 65536.0 + 0.5)); };
    const int32_t least = fixed(a->minimum), most = fixed(a->maximum);
    // The tile manager makes the room first; without it nothing changes.
    if (!Utility::TileMemoryPrep(DepthRunBytes(width, height, w, h, least, most))) {
        stop_alert(kDepthNoMemoryAlert);
        return false;
    }
    const bool values = a->isMask;
    std::vector<uint32_t> copy, blurred;
    std::vector<uint8_t> steering;
    try {
        steering.resize(size_t(w) * size_t(h));
    } catch (const std::bad_alloc&) {
        stop_alert(kDepthNoMemoryAlert);
        return false;
    }
    if (!copy_whole_target(t, values, kDepthNoMemoryAlert, copy, blurred)) return false;
    if (!DepthSteering(*a, r, copy, steering)) return false;

    const bool transparent = a->itemProtect && !a->isCanvas && !a->isMask;
    const Imaging::ApertureMode mode = values        ? Imaging::ApertureMode::channel
                                       : transparent ? Imaging::ApertureMode::alpha
                                                     : Imaging::ApertureMode::colour;
    {
        const EffectRowProgress progress(kDepthProgressTitle);
        const Imaging::WarpSource source{copy.data(), width, height};
        const bool done = Imaging::depth_of_field_rect(
            source, a->patternMode, r, least, most, steering.data(), mode, a->itemInverted,
            blurred.data(), [&](int rows) { return run_stopped(*a, rows, h); });
        // A stop asked for by the user takes the run back whole.
        if (!done) return false;
    }
    return put_worked_rect(*a, t.db, values, r, maskBySelection, transparent, blurred.data(), copy.data());
}

} // namespace Zantiq::Orvella::Effects
