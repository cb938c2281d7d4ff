/*
 * Reads picture rows and channel values for a region search, then paints what the search marked:
 * plain, feathered, cel, or outside a rectangle. The two region sources cache one row at a time
 * and turn it into match values, while the fills take the finished bit mask and its bounding
 * rectangle from SeedSearch. FillFrame opens a fill in a fixed order: row buffers, then the
 * source, then the undo entry. After that, pixels go run by run from the FillSource through the
 * frame's buffers to the tile store, or as luminance to the channel's store. A failed read or
 * write ends the fill with false, and runs already written stay written.
 */
#include "selection/region_paint.h"

#include <algorithm>
#include <new>
#include <vector>

#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "picture/undo.h"
#include "picture/undo_masks.h"
#include "platform/classic/quickdraw.h"
#include "platform/core/registered.h"
#include "utility/color_mix.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace Zantiq::Orvella::Selection {

// A null picture yields a size of 0 by 0. load needs a real picture, so no value may be asked of
// such a source.
PictureRegionSource::PictureRegionSource(Picture::picture* p, LayerReading reading)
    : mPicture(p), mReading(reading), mWidth(p ? p->width : 0), mHeight(p ? p->height : 0) {}

// Keeps one row, so a search moving along a row reads the store once for it. The row number is
// recorded before the read, so a failed row stays cached as zeros and is not retried while the
// search remains on it. mFailed is not cleared by later good rows, which lets a caller check it
// after the whole search.
bool PictureRegionSource::load(int y) {
    if (y == mRowY) return true;
    if (mRow.size() != size_t(mWidth)) mRow.assign(size_t(mWidth), 0);
    mRowY = y;
    if (tile_store::get_row(mPicture->pixel_db.get(), y, 0, mWidth, mRow.data())) return true;
    std::fill(mRow.begin(), mRow.end(), 0u);
    mFailed = true;
    return false;
}

// x indexes the cached row directly, so it must lie in 0..width - 1. On an unreadable row the
// layer rule is applied to 0.
uint32_t PictureRegionSource::value(int x, int y) {
    load(y);
    return read_layer_pixel(mRow[size_t(x)], mReading);
}

// Bypasses the layer rule, so the top byte arrives as stored; the cel match on a channel tests
// that byte.
uint32_t PictureRegionSource::picture_pixel(int x, int y) {
    load(y);
    return mRow[size_t(x)];
}

// The result has three states. Kind 0 means no channel is current; a kind with a null store means
// a channel is current but has no values to read or paint; with a store, area, dh and dv are valid
// too. A caller therefore has to look at both kind and store.
ChannelTarget current_channel(Picture::canvas* c) {
    ChannelTarget t;
    if (c == nullptr || c->current_mask == nullptr) return t;
    Picture::IChannels& channels = Registered<Picture::IChannels>::get();
    const int kind = channels.mask_entry_kind(c->current_mask);
    if (kind != Picture::kMaskEntryChannel && kind != Picture::kMaskEntryLayerChannel && kind != Picture::kMaskEntryLayerMask) return t;
    t.kind = kind;
    void* mask = channels.mask_entry_mask(c->current_mask);
    Picture::picture_database* db = mask != nullptr ? channels.mask_database(mask) : nullptr;
    if (db == nullptr || !db->valid()) return t;
    const Rect canvasRect{0, 0, c->height, c->width};
    t.area = canvasRect;
    if (kind == Picture::kMaskEntryLayerMask) {
        // A layer mask's store starts at the corner of its full rectangle
        // and reaches the canvas's far edges.
        const Rect full = channels.GetFullRect(static_cast<layer_mask*>(mask));
        // The area is clipped to the canvas's top and left edges, but the offsets keep the
        // unclipped corner so that store points still come out right. With full.left at -20 the
        // area starts at column 0, dh is -20, and canvas column 5 is store column 25.
        t.area.top = std::max<short>(full.top, 0);
        t.area.left = std::max<short>(full.left, 0);
        t.dh = full.left;
        t.dv = full.top;
    } else if (kind == Picture::kMaskEntryLayerChannel) {
        // A layer's own channel has the layer's size and lies where the
        // layer lies.
        t.owner = dynamic_cast<Picture::layer*>(channels.mask_entry_layer(c->current_mask));
        if (t.owner == nullptr) return t;
        t.dh = t.owner->h;
        t.dv = t.owner->v;
        t.area = Rect{t.owner->v, t.owner->h, short(t.owner->v + t.owner->height), short(t.owner->h + t.owner->width)};
        // A layer lying wholly off the canvas gets an empty area, so its channel reads as 0 at all
        // canvas points.
        if (!SectRect(&t.area, &canvasRect, &t.area)) t.area = Rect{0, 0, 0, 0};
    }
    t.store = db->get();
    return t;
}

// A layer's own channel is saved with its layer, so the canvas rectangle is first shifted into
// layer coordinates: with the layer at column 40, canvas column 50 becomes 10. The other kinds
// pass the canvas rectangle on as it is.
bool save_channel_for_undo(Picture::canvas* c, const ChannelTarget& channel, const Rect& r, short kind) {
    Rect u = r;
    if (channel.kind != Picture::kMaskEntryLayerChannel) return save_for_undo_inner(c, &u, true, kind);
    if (channel.owner == nullptr) return false;
    OffsetRect(&u, short(-channel.dh), short(-channel.dv));
    return save_floating_for_undo_inner(c, channel.owner, &u, true, kind);
}

// The channel is held by reference, so the ChannelTarget must outlive this source. The canvas is
// read as stored because the cel test needs its unaltered top byte.
ChannelRegionSource::ChannelRegionSource(Picture::canvas* c, const ChannelTarget& channel)
    : mChannel(channel), mPixels(c, LayerReading::as_stored) {}

int ChannelRegionSource::width() const { return mPixels.width(); }
int ChannelRegionSource::height() const { return mPixels.height(); }

// The cached row spans the area's columns rather than the canvas's, so index 0 is canvas column
// area.left. Subtracting dv and dh turns the canvas point into a store point. As with pictures, a
// failed row stays cached as zeros and sets mFailed for good.
bool ChannelRegionSource::load(int y) {
    if (y == mRowY) return true;
    const Rect& a = mChannel.area;
    const int width = a.right - a.left;
    if (mRow.size() != size_t(width)) mRow.assign(size_t(width), 0);
    std::fill(mRow.begin(), mRow.end(), 0u);
    mRowY = y;
    if (mChannel.store != nullptr &&
        mChannel.store->pb_get_mask(short(y - mChannel.dv), short(a.left - mChannel.dh), short(width), mRow.data(), 3,
                                    false) == RIP::PixelStatus::done)
        return true;
    // A failed read may have filled part of the row, so it is cleared again.
    std::fill(mRow.begin(), mRow.end(), 0u);
    mFailed = true;
    return false;
}

// The bounds test has to come before the load, since the cached row has no entries for columns
// outside the area. Such points give 0 and can still match a seed whose own value is 0.
uint32_t ChannelRegionSource::value(int x, int y) {
    const Rect& a = mChannel.area;
    if (x < a.left || x >= a.right || y < a.top || y >= a.bottom) return 0;
    load(y);
    return mRow[size_t(x - a.left)] & 0xFF000000u;
}

void ColourSource::get(int, int, int count, uint32_t* out) { std::fill(out, out + count, mPix); }

// The weights add up to 100 and the 50 rounds to nearest, so white gives exactly 255 and pure red
// gives 77. The top byte is ignored.
unsigned int fill_luminance(uint32_t colour) {
    const unsigned r = (colour >> 16) & 0xFFu, g = (colour >> 8) & 0xFFu, b = colour & 0xFFu;
    return (30u * r + 59u * g + 11u * b + 50u) / 100u;
}

// Coverage falls linearly from 256 at the tolerance. Inside the feather band it reaches 0 at
// tolerance + feather; for edge pixels, and for those beyond the band, it reaches 0 at distance
// 256. With tolerance 56, feather 100 and d = 106, an inner pixel gets 256 - 50 * 256 / 100 = 128
// and an edge pixel 256 - 50 * 256 / 200 = 192.
int feather_coverage(int d, int tolerance, int feather, bool edge) {
    if (edge || d > tolerance + feather) {
        // Keeps the divisor below above zero.
        if (tolerance >= 256) return 256;
        return std::clamp(256 - ((d - tolerance) * 256) / (256 - tolerance), 0, 256);
    }
    // Past this line d lies in tolerance + 1 .. tolerance + feather, so feather is at least 1 and
    // the division is defined.
    if (d <= tolerance) return 256;
    return 256 - ((d - tolerance) * 256) / feather;
}

namespace {

// The row buffers and the undo entry every fill starts with. The source is
// started and the buffers made before undo is saved, so a fill that cannot
// start leaves no entry behind.
class FillFrame {
public:
    // Keeps a reference to the fill, which must live as long as the frame.
    FillFrame(const RegionFill& fill, int width) : mFill(fill), mWidth(width) {}
    ~FillFrame() {
        if (mStarted) mFill.source->end();
    }
    // `bits`: the region is the set bits of the search's mask inside
    // `area`; null: all of `area`.
    bool open(Rect area, const RegionBits* bits) {
        if (mFill.pb_buffer == nullptr || mFill.pb_picture == nullptr || mFill.source == nullptr) return false;
        try {
            // Sized for a full row once, so no run needs an allocation while painting.
            target.resize(size_t(mWidth));
            fill.resize(size_t(mWidth));
        } catch (const std::bad_alloc&) {
            return false;
        }
        FillRegion region;
        region.area = area;
        region.c = mFill.pb_buffer;
        region.target = mFill.pb_picture;
        if (!on_canvas()) {
            region.dh = mFill.pb_picture->h;
            region.dv = mFill.pb_picture->v;
        }
        if (bits != nullptr) {
            region.kind = FillRegion::Kind::bits;
            // The mask is handed over from its row 0, not from the area's top, so the source
            // indexes it with target coordinates. The pointer leads into the search's own mask and
            // holds while that mask is neither reset nor disposed.
            region.bits = bits->row(0);
            region.bitrowbytes = bits->bitrowbytes();
            region.bit_width = bits->width();
            region.bit_height = bits->height();
        }
        mFill.source->set_region(region);
        if (!mFill.source->start(area)) return false;
        // Set before undo is saved, so that a failed save still has the destructor call end on the
        // started source.
        mStarted = true;
        if (mFill.channel != nullptr) return save_channel_for_undo(mFill.pb_buffer, *mFill.channel, area, mFill.undo_kind);
        const bool ok = on_canvas() ? save_for_undo(mFill.pb_buffer, &area, mFill.undo_kind)
                                    : save_floating_for_undo(mFill.pb_buffer, mFill.pb_picture, &area, mFill.undo_kind);
        return ok;
    }
    bool on_canvas() const { return mFill.pb_picture == mFill.pb_buffer; }
    // Whole pixels are written (the transparency may change) on a layer
    // without preserve transparency.
    bool writes_whole_on_layer() const { return !on_canvas() && !mFill.preserve_transparency; }
    bool read(int y, int x, int count) {
        return tile_store::get_row(mFill.pb_picture->pixel_db.get(), y, x, count, target.data());
    }
    // Writes `count` pixels of `fill`; without `whole` the target's top
    // bytes (read into `target`) stay.
    bool write(int y, int x, int count, bool whole) {
        // The caller must have read the same run into target first. A target of 0x40112233 and a
        // fill of 0x00AABBCC give 0x40AABBCC.
        if (!whole) {
            for (int i = 0; i < count; ++i)
                fill[size_t(i)] = (target[size_t(i)] & 0xFF000000u) | (fill[size_t(i)] & 0x00FFFFFFu);
        }
        return tile_store::put_row(mFill.pb_picture->pixel_db.get(), y, x, count, fill.data());
    }
    std::vector<uint32_t> target, fill;

private:
    const RegionFill& mFill;
    int mWidth;
    bool mStarted = false;
};

// Calls `run(y, left, count)` for every maximal run of set bits in the rows
// and columns of `totrect`; stops at the first run that fails.
template <class Run>
bool ForEachRun(const RegionBits& bits, const Rect& r, Run run) {
    for (int y = r.top; y < r.bottom; ++y) {
        const uint8_t* row = bits.row(y);
        // With bits 2, 3, 4 and 7 set in columns 0 to 9, run is called with (y, 2, 3) and then (y,
        // 7, 1).
        int x = r.left;
        while (x < r.right) {
            if (!tbit(row, x)) {
                ++x;
                continue;
            }
            int end = x + 1;
            while (end < r.right && tbit(row, end)) ++end;
            if (!run(y, x, end - x)) return false;
            x = end;
        }
    }
    return true;
}

// Opens a frame over the search's marked rectangle and calls
// `paint(frame, y, x, count)` for each marked run; true at once when nothing
// is marked.
template <class Paint>
bool FillMarkedRuns(SeedSearch& search, const RegionFill& fill, Paint paint) {
    RegionBits& bits = search.bits();
    const Rect r = bits.totrect;
    if (RectIsEmpty(r)) return true;
    FillFrame frame(fill, bits.width());
    if (!frame.open(r, &bits)) return false;
    return ForEachRun(bits, r, [&](int y, int x, int count) { return paint(frame, y, x, count); });
}

} // namespace

bool fillbitset(SeedSearch& search, const RegionFill& fill) {
    if (const ChannelTarget* channel = fill.channel) {
        // The channel takes each source pixel's luminance; the search ran
        // inside the channel's area, so every run lies in its store.
        if (channel->store == nullptr) return false;
        return FillMarkedRuns(search, fill, [&](FillFrame& frame, int y, int x, int count) {
            fill.source->get(x, y, count, frame.fill.data());
            // The luminance goes to the top byte, the same place where ChannelRegionSource
            // delivers a channel's values.
            for (int i = 0; i < count; ++i) frame.fill[size_t(i)] = fill_luminance(frame.fill[size_t(i)]) << 24;
            return channel->store->pb_put_mask(short(y - channel->dv), short(x - channel->dh), short(count),
                                               frame.fill.data(), 3, false) == RIP::PixelStatus::done;
        });
    }
    // A region matched by transparency is written whole with its top bytes cleared. Otherwise the
    // target's top bytes survive, which is why the run has to be read first.
    const bool whole = fill.search_visibility_mask;
    return FillMarkedRuns(search, fill, [&](FillFrame& frame, int y, int x, int count) {
        if (!whole && !frame.read(y, x, count)) return false;
        fill.source->get(x, y, count, frame.fill.data());
        if (whole)
            for (int i = 0; i < count; ++i) frame.fill[size_t(i)] &= 0x00FFFFFFu;
        return frame.write(y, x, count, whole);
    });
}

bool grow_bitset_area(SeedSearch& search) {
    RegionBits& bits = search.bits();
    const Rect lim = search.limit();
    if (RectIsEmpty(lim)) return true;
    const int rows = lim.bottom - lim.top, rowBytes = bits.bitrowbytes();
    std::vector<uint8_t> old;
    try {
        // Neighbours are judged on this copy. Testing the live mask would let a freshly set pixel
        // count as a neighbour and spread the growth on to the right and downwards.
        old.assign(bits.row(lim.top), bits.row(lim.top) + size_t(rows) * size_t(rowBytes));
    } catch (const std::bad_alloc&) {
        return false;
    }
    auto was = [&](int x, int y) {
        return y >= lim.top && y < lim.bottom && x >= lim.left && x < lim.right &&
               tbit(old.data() + size_t(y - lim.top) * size_t(rowBytes), x);
    };
    // Bits are set directly, without RegionBits::set, because the bounding rectangle is widened in
    // one step afterwards.
    for (int y = lim.top; y < lim.bottom; ++y)
        for (int x = lim.left; x < lim.right; ++x)
            if (!was(x, y) && (was(x - 1, y) || was(x + 1, y) || was(x, y - 1) || was(x, y + 1)))
                sbit(bits.row(y), x);
    // The ring lies within one pixel of the old rectangle.
    Rect& t = bits.totrect;
    // An empty rectangle stays empty; widening it would make a region out of nothing.
    if (!RectIsEmpty(t)) {
        t.top = short(std::max<int>(t.top - 1, lim.top));
        t.left = short(std::max<int>(t.left - 1, lim.left));
        t.bottom = short(std::min<int>(t.bottom + 1, lim.bottom));
        t.right = short(std::min<int>(t.right + 1, lim.right));
    }
    return true;
}

// Works pixel by pixel: the distance from the seed gives a coverage, and the coverage decides how
// much of the source replaces the target. The distance is taken from the search's source, so it
// follows the same layer reading as the match did.
void feather_run(SeedSearch& search, bool antialias, bool by_transparency, int y, int x, int count,
                 const uint32_t* target, uint32_t* fill) {
    const RegionBits& bits = search.bits();
    const Rect& r = bits.totrect;
    const MatchSettings& m = search.settings();
    const uint32_t seed = search.seed_pix();
    // Points beyond the mask count as outside the region, so a region touching the picture's
    // border has an edge there.
    auto in = [&](int px, int py) {
        return px >= 0 && py >= 0 && px < bits.width() && py < bits.height() && bits.test(px, py);
    };
    auto isEdge = [&](int px, int py) {
        if (!antialias) return false;
        // Pixels on the bounding rectangle's rim have a neighbour outside the region by
        // definition, so the eight lookups are skipped.
        if (py == r.top || py == r.bottom - 1 || px == r.left || px == r.right - 1) return true;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if ((dx != 0 || dy != 0) && !in(px + dx, py + dy)) return true;
        return false;
    };
    for (int i = 0; i < count; ++i) {
        const uint32_t o = target[i], s = fill[i];
        const int d = colour_distance(search.source().value(x + i, y), seed);
        // Within the tolerance every pixel, edge or not, takes all of the
        // source: the neighbour test is needed only beyond it.
        const int a = d <= m.fill_tolerance ? 256 : feather_coverage(d, m.fill_tolerance, m.fill_feather, isEdge(x + i, y));
        uint32_t out = o;
        // At coverage 0 the target pixel stays as it was, top byte included, even when whole
        // pixels are written.
        if (a > 0) {
            // Here a covered pixel ends with a clear top byte. At partial coverage the mix weight
            // is the target's own top byte times 257, which stretches 0..255 to 0..65535; 128
            // becomes 32896.
            if (by_transparency) {
                out = a == 256
                          ? (s & 0x00FFFFFFu)
                          : (Utility::mix_colors(o, s, uint16_t((o >> 24) * 257u)) & 0x00FFFFFFu);
            } else {
                out = o & 0xFF000000u;
                for (int shift = 0; shift <= 16; shift += 8) {
                    const unsigned sc = (s >> shift) & 0xFFu, oc = (o >> shift) & 0xFFu;
                    // With a = 192, a source of 200 over a target of 100 gives (38400 + 6400) >> 8
                    // = 175.
                    out |= ((unsigned(a) * sc + unsigned(256 - a) * oc) >> 8) << shift;
                }
            }
        }
        fill[i] = out;
    }
}

bool feather_fillbitset(SeedSearch& search, const RegionFill& fill) {
    // Growth has to come before the frame is opened, because the bounding rectangle fixes both the
    // undo area and the runs. If it runs out of memory the region is unchanged and the fill goes
    // on without the extra ring.
    if (fill.fill_antialias) grow_bitset_area(search);
    const bool byTransparency = fill.search_visibility_mask;
    return FillMarkedRuns(search, fill, [&](FillFrame& frame, int y, int x, int count) {
        if (!frame.read(y, x, count)) return false;
        fill.source->get(x, y, count, frame.fill.data());
        feather_run(search, fill.fill_antialias, byTransparency, y, x, count, frame.target.data(), frame.fill.data());
        return frame.write(y, x, count, byTransparency);
    });
}

namespace {

// The source darkened toward black where the target's top byte says line.
void CelPixels(std::vector<uint32_t>& fill, const std::vector<uint32_t>& target, int count) {
    for (int i = 0; i < count; ++i) {
        const unsigned m = target[size_t(i)] >> 24;
        const uint32_t s = fill[size_t(i)] & 0x00FFFFFFu;
        // Full value is copied as it is, since the scaling below would lose a step: 200 would come
        // out as 199.
        if (m == 255) {
            fill[size_t(i)] = s;
            continue;
        }
        uint32_t out = 0;
        // m * 257 stretches the byte to 0..65535 as a 16-bit fraction. With m = 128 a component of
        // 200 becomes 100, and with m = 0 it becomes black.
        for (int shift = 0; shift <= 16; shift += 8) out |= ((((s >> shift) & 0xFFu) * m * 257u) >> 16) << shift;
        fill[size_t(i)] = out;
    }
}

} // namespace

// The target must be read even when whole pixels are written, because its top byte sets the
// darkening.
bool cel_fillbitset(SeedSearch& search, const RegionFill& fill) {
    return FillMarkedRuns(search, fill, [&](FillFrame& frame, int y, int x, int count) {
        if (!frame.read(y, x, count)) return false;
        fill.source->get(x, y, count, frame.fill.data());
        CelPixels(frame.fill, frame.target, count);
        return frame.write(y, x, count, frame.writes_whole_on_layer());
    });
}

// Paints the bounding rectangle row by row, leaving out inner's columns on the rows it crosses.
// The mask's bits are not consulted, just its rectangle.
bool filloutsideselection(SeedSearch& search, const RegionFill& fill, const Rect& inner) {
    RegionBits& bits = search.bits();
    const Rect r = bits.totrect;
    if (RectIsEmpty(r)) return true;
    FillFrame frame(fill, bits.width());
    // Without bits the source is told the region is the full rectangle, inner included, and undo
    // covers the same area.
    if (!frame.open(r, nullptr)) return false;
    const bool whole = frame.writes_whole_on_layer();
    auto piece = [&](int y, int x0, int x1) {
        // An empty piece is a success, so a rectangle flush with a side needs no special case.
        if (x1 <= x0) return true;
        if (!frame.read(y, x0, x1 - x0)) return false;
        fill.source->get(x0, y, x1 - x0, frame.fill.data());
        for (int i = 0; i < x1 - x0; ++i) frame.fill[size_t(i)] &= 0x00FFFFFFu;
        return frame.write(y, x0, x1 - x0, whole);
    };
    for (int y = r.top; y < r.bottom; ++y) {
        const bool crosses = y >= inner.top && y < inner.bottom && inner.left < r.right && inner.right > r.left;
        if (!crosses) {
            if (!piece(y, r.left, r.right)) return false;
            continue;
        }
        // With the region in columns 0 to 100 and inner in 30 to 60, the pieces are 0 to 30 and 60
        // to 100. The min and max keep both pieces within the region when inner sticks out.
        if (!piece(y, r.left, std::min<int>(inner.left, r.right))) return false;
        if (!piece(y, std::max<int>(inner.right, r.left), r.right)) return false;
    }
    return true;
}

} // namespace Zantiq::Orvella::Selection
