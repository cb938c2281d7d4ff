#include "selection/rect_fills.h"

#include <algorithm>
#include <new>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "picture/canvas.h"
#include "picture/layer_bounds.h"
#include "picture/obey_frisket.h"
#include "picture/tile_store.h"
#include "picture/undo.h"
#include "picture/undo_masks.h"
#include "rip/picture_database.h"
#include "platform/classic/quickdraw.h"
#include "utility/color_mix.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace Zantiq::Orvella::Selection {

uint16_t fill_opacity_fraction(double opacity) {
    const double v = opacity * 65536.0 + 0.5;
    if (!(v > 0)) return 0;
    return uint16_t(std::min(65535.0, v));
}

uint32_t layer_blend(uint32_t old, uint32_t source, unsigned int j) {
    if (j >= 255) return source & 0x00FFFFFFu;
    if (j == 0) return old;
    const int L = int(old >> 24), J = int(j);
    uint32_t colour = old & 0x00FFFFFFu;
    int newL = 0;
    if (L > 0) {
        const uint32_t k = 65535u - 257u * uint32_t(L);
        uint32_t white = 0;
        for (int shift = 0; shift <= 16; shift += 8) {
            const uint32_t c = (colour >> shift) & 0xFFu;
            white |= (255u - (((255u - c) * k + 32768u) >> 16)) << shift;
        }
        colour = white;
        newL = L == 255 ? 255 - J : 255 - J - (((255 - L) * (255 - J) * 257 + 32768) >> 16);
    }
    int ch[3];
    const int step = (J * 257) >> 1;
    for (int i = 0; i < 3; ++i) {
        const int c = int((colour >> (16 - 8 * i)) & 0xFFu), s = int((source >> (16 - 8 * i)) & 0xFFu);
        ch[i] = c + (((s - c) * step + 16384) >> 15);
    }
    int top = newL;
    if (newL > 0 && newL < 255) {
        const int q = std::min({ch[0], ch[1], ch[2], newL});
        const int scale = 8355840 / (255 - q);
        for (int& c : ch) c = ((c - q) * scale + 16384) >> 15;
        top = q;
    }
    return uint32_t(top & 0xFF) << 24 | uint32_t(ch[0] & 0xFF) << 16 | uint32_t(ch[1] & 0xFF) << 8 |
           uint32_t(ch[2] & 0xFF);
}

namespace {

// Clips the rectangle to the picture and, for a layer, to the canvas under
// it; false when nothing is left.
bool ClipFill(const RectFill& f, Rect& r) {
    const Rect own{0, 0, f.target->height, f.target->width};
    if (!SectRect(&r, &own, &r)) return false;
    if (f.target != f.c) {
        Rect onCanvas = r;
        OffsetRect(&onCanvas, f.target->h, f.target->v);
        const Rect canvasRect{0, 0, f.c->height, f.c->width};
        if (!SectRect(&onCanvas, &canvasRect, &onCanvas)) return false;
        OffsetRect(&onCanvas, short(-f.target->h), short(-f.target->v));
        r = onCanvas;
    }
    return true;
}

// The buffers, source and undo of a rectangle fill. The source is started
// and the buffers made before undo is saved: a fill that cannot start leaves
// no undo entry for a change it did not make.
class RectFrame {
public:
    explicit RectFrame(const RectFill& f, const ChannelTarget* channel = nullptr) : mF(f), mChannel(channel) {}
    ~RectFrame() {
        if (mStarted) mF.source->end();
        if (mPreviewing) mF.preview->preview_write_end();
    }
    // `throughSelection`: the region is the selected pixels under `r`.
    bool open(const Rect& r, bool saveUndo, bool mask, bool sampleOnCanvas, bool throughSelection = false) {
        const int width = r.right - r.left;
        try {
            old.resize(size_t(width));
            row.resize(size_t(width));
            sel.resize(size_t(width));
        } catch (const std::bad_alloc&) {
            return false;
        }
        FillRegion region;
        region.kind = throughSelection ? FillRegion::Kind::selection : FillRegion::Kind::rectangle;
        region.area = r;
        region.c = mF.c;
        region.target = mF.target;
        if (!on_canvas()) {
            region.dh = mF.target->h;
            region.dv = mF.target->v;
        }
        mF.source->set_region(region);
        Rect area = r;
        if (sampleOnCanvas && !on_canvas()) OffsetRect(&area, mF.target->h, mF.target->v);
        if (!mF.source->start(area)) return false;
        mStarted = true;
        if (mF.preview) {
            mF.preview->preview_write_start(r);
            mPreviewing = true;
            return true;
        }
        if (!saveUndo) return true;
        if (mChannel != nullptr) return save_channel_for_undo(mF.c, *mChannel, r, mF.undo_kind);
        Rect u = r;
        return on_canvas() ? save_for_undo_inner(mF.c, &u, mask, mF.undo_kind)
                           : save_floating_for_undo_inner(mF.c, mF.target, &u, mask, mF.undo_kind);
    }
    bool on_canvas() const { return mF.target == mF.c; }
    bool whole_pixels() const { return !on_canvas() && !mF.preserve_transparency; }
    bool read(int y, int x, int count) {
        return tile_store::get_row(mF.target->pixel_db.get(), y, x, count, old.data());
    }
    // Writes `row`: whole pixels, or the colour with the old top bytes.
    bool write(int y, int x, int count, bool whole) {
        if (!whole)
            for (int i = 0; i < count; ++i)
                row[size_t(i)] = (old[size_t(i)] & 0xFF000000u) | (row[size_t(i)] & 0x00FFFFFFu);
        if (mPreviewing) {
            mF.preview->preview_write_next_scan(row.data(), count);
            return true;
        }
        return tile_store::put_row(mF.target->pixel_db.get(), y, x, count, row.data());
    }
    void finish() {
        if (!mPreviewing && !on_canvas() && !mF.preserve_transparency)
            if (auto* l = dynamic_cast<Picture::layer*>(mF.target)) recompute_mask_bounds(l, false);
        mF.c->changes = mF.c->changes || !mPreviewing;
    }
    bool previewing() const { return mPreviewing; }
    std::vector<uint32_t> old, row, sel;

private:
    const RectFill& mF;
    const ChannelTarget* mChannel;
    bool mStarted = false, mPreviewing = false;
};

bool Ready(const RectFill& f) { return f.c != nullptr && f.target != nullptr && f.source != nullptr; }

// `fillmask` into the current channel: the values' low bytes take the
// luminance. The rectangle is moved onto the canvas and into the channel's
// area; undo keeps the channel's values (a layer's own channel with its layer).
bool fill_channel(const RectFill& f, const ChannelTarget& channel, Rect r, bool obey_selection) {
    if (channel.store == nullptr) return false;
    RectFill onCanvas = f;
    onCanvas.target = f.c;
    if (f.target != f.c) OffsetRect(&r, f.target->h, f.target->v);
    if (!SectRect(&r, &channel.area, &r)) return true;
    RectFrame frame(onCanvas, &channel);
    if (!frame.open(r, f.undo_kind != 0, true, false)) return false;
    const uint16_t C = fill_opacity_fraction(f.opacity);
    const bool full = C == 65535;
    const int width = r.right - r.left;
    const short x = short(r.left - channel.dh);
    for (int y = r.top; y < r.bottom; ++y) {
        const short row = short(y - channel.dv);
        std::fill(frame.old.begin(), frame.old.end(), 0u);
        if (channel.store->pb_get_mask(row, x, short(width), frame.old.data(), 0, false) != RIP::PixelStatus::done)
            return false;
        f.source->get(r.left, y, width, frame.row.data());
        for (int i = 0; i < width; ++i) {
            const uint32_t o = frame.old[size_t(i)], wanted = fill_luminance(frame.row[size_t(i)]);
            frame.row[size_t(i)] =
                full ? wanted : (Utility::mix_colors(o, wanted, C) & 0x00FFFFFFu);
        }
        if (obey_selection) {
            if (!tile_store::get_row(f.c->pixel_db.get(), y, r.left, width, frame.sel.data())) return false;
            Picture::mask_restore(frame.row.data(), frame.old.data(), frame.sel.data(), width);
        }
        if (frame.previewing()) {
            for (int i = 0; i < width; ++i) frame.row[size_t(i)] = (frame.row[size_t(i)] & 0xFFu) * 0x010101u;
            frame.write(y, r.left, width, true);
            continue;
        }
        if (channel.store->pb_put_mask(row, x, short(width), frame.row.data(), 0, false) != RIP::PixelStatus::done)
            return false;
    }
    frame.finish();
    return true;
}

} // namespace

bool fillselection(const RectFill& f, Rect r) {
    if (!Ready(f)) return false;
    if (!ClipFill(f, r)) return true;
    RectFrame frame(f);
    if (!frame.open(r, f.undo_kind != 0, false, true)) return false;
    const uint16_t C = fill_opacity_fraction(f.opacity);
    const bool full = C == 65535, whole = frame.whole_pixels();
    const int width = r.right - r.left;
    for (int y = r.top; y < r.bottom; ++y) {
        if (!frame.read(y, r.left, width)) return false;
        f.source->get(r.left, y, width, frame.row.data());
        for (int i = 0; i < width; ++i) {
            const uint32_t o = frame.old[size_t(i)], s = frame.row[size_t(i)] & 0x00FFFFFFu;
            if (whole)
                frame.row[size_t(i)] = layer_blend(o, s, full ? 255u : unsigned(C) / 256u);
            else
                frame.row[size_t(i)] = full ? s : Utility::mix_colors(o, s, C);
        }
        if (!frame.write(y, r.left, width, whole)) return false;
    }
    frame.finish();
    return true;
}

namespace {

// layer_blend of a fully clear layer pixel (top byte 255) for one source
// colour, remembered per amount: such a pixel's colour does not enter it
// (unless nothing is laid, which leaves it as it was).
class ClearPixelBlends {
public:
    uint32_t get(uint32_t old, uint32_t source, unsigned j) {
        if (j == 0) return old;
        if (j > 255) j = 255;
        if (mKnown[j] && mSource[j] == source) return mValue[j];
        mKnown[j] = true;
        mSource[j] = source;
        return mValue[j] = layer_blend(old, source, j);
    }

private:
    bool mKnown[256] = {};
    uint32_t mSource[256] = {}, mValue[256] = {};
};

// Which of the sixteen words from `words` have the top byte `want` (given
// as want << 24): a bit for each, the first word's lowest.
inline unsigned TopBytesEqual16(const uint32_t* words, uint32_t want) {
#if defined(__SSE2__)
    const __m128i top = _mm_set1_epi32(int(0xFF000000u)), w = _mm_set1_epi32(int(want));
    unsigned bits = 0;
    for (int k = 0; k < 4; ++k) {
        const __m128i v = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(words + 4 * k)), top);
        bits |= unsigned(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(v, w)))) << (4 * k);
    }
    return bits;
#else
    unsigned bits = 0;
    for (int i = 0; i < 16; ++i) bits |= unsigned((words[i] & 0xFF000000u) == want) << i;
    return bits;
#endif
}

// Where the first word from `x` whose top byte is not `top` lies (`width`
// when none is), sixteen words a step.
int SkipTopBytes(const uint32_t* words, int x, int width, uint32_t top) {
    const uint32_t want = top << 24;
    for (; x + 16 <= width; x += 16)
        if (const unsigned equal = TopBytesEqual16(words + x, want); equal != 0xFFFFu)
            return x + __builtin_ctz(~equal);
    while (x < width && (words[x] >> 24) == top) ++x;
    return x;
}

// Where the first word from `x` whose top byte is `top` lies (`width` when
// none is), sixteen words a step.
int FindTopByte(const uint32_t* words, int x, int width, uint32_t top) {
    const uint32_t want = top << 24;
    for (; x + 16 <= width; x += 16)
        if (const unsigned equal = TopBytesEqual16(words + x, want); equal != 0)
            return x + __builtin_ctz(equal);
    while (x < width && (words[x] >> 24) != top) ++x;
    return x;
}

// Whether the colour bytes of `count` source words are all one colour.
bool OneColour(const uint32_t* words, int count) {
    uint32_t differ = 0;
    for (int i = 1; i < count; ++i) differ |= (words[i] ^ words[0]) & 0x00FFFFFFu;
    return differ == 0;
}

// One colour laid fully on whole layer pixels through the selection: the
// selection byte alone picks the result for fully selected and for clear
// pixels (the table's, by the byte); other pixels are blended.
struct PlainFill {
    uint32_t colour = 0;
    uint32_t fullByte = 0; // the byte that lays the colour fully
    bool outside = false;
    uint32_t table[256] = {};

    void prepare(uint32_t c, bool fillOutside) {
        colour = c;
        outside = fillOutside;
        fullByte = outside ? 255u : 0u;
        for (unsigned b = 0; b < 256; ++b) {
            const unsigned a = outside ? 255u - b : b;
            table[b] = a == 0 ? colour : layer_blend(0xFF000000u, colour, 255u - a);
        }
    }
    uint32_t one(uint32_t o, uint32_t b) const {
        return o >= 0xFF000000u || b == fullByte ? table[b] : layer_blend(o, colour, outside ? b : 255u - b);
    }
    // `count` layer words `at` under the selection words `bytes` (whose top
    // bytes count), the rows two below in the same tile asked for meanwhile.
    void lay(const uint32_t* bytes, uint32_t* at, int count) const {
        for (int i = 0; i < count; i += 16) __builtin_prefetch(at + 2 * RIP::kTileSize + i, 1);
        // Eight pixels a step; eight fully selected take the colour whatever
        // they held.
        int i = 0;
        for (; i + 8 <= count; i += 8) {
            uint32_t differ = 0;
            for (int k = i; k < i + 8; ++k) differ |= (bytes[k] >> 24) ^ fullByte;
            if (differ == 0) {
                std::fill_n(at + i, 8, colour);
                continue;
            }
            for (int k = i; k < i + 8; ++k) at[k] = one(at[k], bytes[k] >> 24);
        }
        for (; i < count; ++i) at[i] = one(at[i], bytes[i] >> 24);
    }
    // `count` layer words under one selection byte throughout.
    void lay_solid(uint32_t b, uint32_t* at, int count) const {
        if (b == fullByte) {
            std::fill_n(at, count, colour);
            return;
        }
        for (int i = 0; i < count; ++i) at[i] = one(at[i], b);
    }
};

// The plain fill of a layer whose tiles lie on the canvas's (its offset a
// whole number of tiles), tile by tile: each pair of tiles is had once, the
// selection read where it lies; a selection tile of one byte the fill leaves
// alone is passed over, and a layer tile is only written where it changes.
bool PlainFillByTiles(RIP::IPictureDatabase* selection, RIP::IPictureDatabase* pixels, const Rect& r, int dh, int dv,
                      uint32_t untouched, const PlainFill& plain) {
    for (int ty = r.top / RIP::kTileSize; ty * RIP::kTileSize < r.bottom; ++ty)
        for (int tx = r.left / RIP::kTileSize; tx * RIP::kTileSize < r.right; ++tx) {
            const int top = std::max<int>(r.top, ty * RIP::kTileSize), bottom = std::min<int>(r.bottom, (ty + 1) * RIP::kTileSize);
            const int left = std::max<int>(r.left, tx * RIP::kTileSize), right = std::min<int>(r.right, (tx + 1) * RIP::kTileSize);
            const int sx = tx + dh / RIP::kTileSize, sy = ty + dv / RIP::kTileSize, width = right - left;
            RIP::TilePin layerTile;
            const auto layerRow = [&](int y) -> uint32_t* {
                if (!layerTile && !(layerTile = pixels->RunTile(tx, ty, true))) return nullptr;
                return layerTile->Data() + size_t(y - ty * RIP::kTileSize) * RIP::kTileSize + size_t(left - tx * RIP::kTileSize);
            };
            unsigned int solid = 0;
            if (tile_store::tile_solid(selection, sx, sy, &solid)) {
                if (solid >> 24 == untouched) continue;
                for (int y = top; y < bottom; ++y) {
                    uint32_t* at = layerRow(y);
                    if (at == nullptr) return false;
                    plain.lay_solid(solid >> 24, at, width);
                }
                continue;
            }
            const RIP::TilePin selectionTile = selection->RunTile(sx, sy, false);
            if (!selectionTile) return false;
            for (int y = top; y < bottom; ++y) {
                const uint32_t* piece = selectionTile->Data() + size_t(y - ty * RIP::kTileSize) * RIP::kTileSize +
                                        size_t(left - tx * RIP::kTileSize);
                for (int i = 0; i < width; i += 16) __builtin_prefetch(piece + 2 * RIP::kTileSize + i, 0);
                for (int x = 0; x < width;) {
                    x = SkipTopBytes(piece, x, width, untouched);
                    const int start = x;
                    x = FindTopByte(piece, x, width, untouched);
                    if (x == start) break;
                    uint32_t* at = layerRow(y);
                    if (at == nullptr) return false;
                    plain.lay(piece + start, at + start, x - start);
                }
            }
        }
    return true;
}

} // namespace

bool fillfrisket(const RectFill& f, Rect r, bool outside) {
    if (!Ready(f)) return false;
    if (!ClipFill(f, r)) return true;
    RectFrame frame(f);
    if (!frame.open(r, f.undo_kind != 0, false, true, !outside)) return false;
    const uint16_t C = fill_opacity_fraction(f.opacity);
    const bool full = C == 65535, whole = frame.whole_pixels();
    const int width = r.right - r.left;
    ClearPixelBlends clear;
    // The plain fill, for the colour `plainColour` (none yet: no colour has
    // top bits).
    PlainFill plainFill;
    uint32_t plainColour = 0xFF000000u;
    // The pixel `o` filled with `s` (colour bytes only) where the selection
    // byte is `a`; the old top byte kept unless whole pixels are laid.
    const auto fill = [&](uint32_t o, uint32_t s, unsigned a) {
        if (outside) a = 255u - a;
        if (a == 255 || C == 0) return o;
        if (whole) {
            const unsigned j = full ? 255u - a : (unsigned(C) * (255u - a) + 32768u) >> 16;
            return o >= 0xFF000000u ? clear.get(o, s, j) : layer_blend(o, s, j);
        }
        uint32_t out = 0;
        if (a == 0) {
            out = full ? s : Utility::mix_colors(s, o, uint16_t(65536u - C));
        } else {
            const uint16_t w = uint16_t(65535u - 257u * a);
            out = full ? Utility::mix_colors(o, s, w)
                       : Utility::mix_colors(o, Utility::mix_colors(s, o, uint16_t(65536u - C)), w);
        }
        return (o & 0xFF000000u) | (out & 0x00FFFFFFu);
    };
    // The byte of a selection value that leaves its pixel as it is.
    const uint32_t untouched = outside ? 0u : 255u;
    uint32_t sourceColour = 0;
    const bool oneColour = f.source->one_colour(&sourceColour);
    const auto onTiles = [](int offset) { return (offset % RIP::kTileSize + RIP::kTileSize) % RIP::kTileSize == 0; };
    if (!frame.previewing() && whole && full && oneColour && onTiles(f.target->h) && onTiles(f.target->v)) {
        plainFill.prepare(sourceColour, outside);
        if (!PlainFillByTiles(f.c->pixel_db.get(), f.target->pixel_db.get(), r, f.target->h, f.target->v, untouched,
                              plainFill))
            return false;
        frame.finish();
        return true;
    }
    for (int y = r.top; y < r.bottom; ++y) {
        if (frame.previewing()) {
            if (!frame.read(y, r.left, width)) return false;
            if (frame.on_canvas())
                frame.sel = frame.old;
            else if (!tile_store::get_row_extended(f.c->pixel_db.get(), y + f.target->v, r.left + f.target->h,
                                                   width, frame.sel.data()))
                return false;
            f.source->get(r.left, y, width, frame.row.data());
            for (int i = 0; i < width; ++i)
                frame.row[size_t(i)] = fill(frame.old[size_t(i)], frame.row[size_t(i)] & 0x00FFFFFFu,
                                            frame.sel[size_t(i)] >> 24);
            if (!frame.write(y, r.left, width, true)) return false;
            continue;
        }
        // A source of one colour laid fully on whole pixels needs no rows:
        // the selection byte alone picks each result (below).
        if (!(whole && full && oneColour)) f.source->get(r.left, y, width, frame.row.data());
        const uint32_t* source = frame.row.data();
        RIP::IPictureDatabase* db = f.target->pixel_db.get();
        if (frame.on_canvas()) {
            // The selection is each pixel's own top byte.
            if (!tile_store::change_row(db, y, r.left, width, [&](uint32_t* at, int pos, int count) {
                    for (int i = 0; i < count; ++i) at[i] = fill(at[i], source[pos + i] & 0x00FFFFFFu, at[i] >> 24);
                }))
                return false;
            continue;
        }
        // Only the runs of pixels the selection lets the fill reach change.
        const uint32_t* sel = frame.sel.data();
        // Whole pixels of one colour laid fully: the selection byte alone
        // picks the result for fully selected and for clear pixels, whose
        // results are the table's (by the pixel's selection byte).
        const bool plain = whole && full && width > 0 && (oneColour || OneColour(source, width));
        const uint32_t colour = oneColour ? sourceColour : width > 0 ? source[0] & 0x00FFFFFFu : 0;
        if (plain && colour != plainColour) {
            plainColour = colour;
            plainFill.prepare(colour, outside);
        }
        // Tile by tile: a selection cell of one value the fill leaves alone
        // is passed over without reading it; a cell of pixels of its own is
        // read where it lies.
        RIP::IPictureDatabase* selection = f.c->pixel_db.get();
        const int selectionRow = y + f.target->v;
        const bool rowInGrid = selectionRow >= 0 && selectionRow < RIP::kTileSize * tile_store::tiles_down(selection);
        for (int from = 0; from < width;) {
            const int onCanvas = r.left + f.target->h + from;
            const int to = std::min(width, from + RIP::kTileSize - (onCanvas % RIP::kTileSize + RIP::kTileSize) % RIP::kTileSize);
            unsigned int solid = 0;
            const bool isSolid = tile_store::row_solid(selection, selectionRow, onCanvas, to - from, &solid);
            if (isSolid && solid >> 24 == untouched) {
                from = to;
                continue;
            }
            RIP::TilePin pin;
            const uint32_t* piece = nullptr;
            if (!isSolid && rowInGrid && onCanvas >= 0 && onCanvas + (to - from) <= RIP::kTileSize * tile_store::tiles_across(selection)) {
                pin = selection->RunTile(onCanvas / RIP::kTileSize, selectionRow / RIP::kTileSize, false);
                if (pin) {
                    piece = pin->Data() + size_t(selectionRow % RIP::kTileSize) * RIP::kTileSize + size_t(onCanvas % RIP::kTileSize);
                    // The same columns two rows down, asked for now.
                    for (int i = 0; i < to - from; i += 16) __builtin_prefetch(piece + 2 * RIP::kTileSize + i, 0);
                }
            }
            if (piece == nullptr) {
                if (!tile_store::get_row_extended(selection, selectionRow, onCanvas, to - from, frame.sel.data() + from))
                    return false;
                piece = sel + from;
            }
            for (int x = 0; x < to - from;) {
                x = SkipTopBytes(piece, x, to - from, untouched);
                const int start = x;
                x = FindTopByte(piece, x, to - from, untouched);
                if (x == start) break;
                if (!tile_store::change_row(db, y, r.left + from + start, x - start, [&](uint32_t* at, int pos, int count) {
                        const uint32_t* bytes = piece + start + pos;
                        if (plain) {
                            plainFill.lay(bytes, at, count);
                            return;
                        }
                        const uint32_t* laid = source + from + start + pos;
                        for (int i = 0; i < count; ++i) at[i] = fill(at[i], laid[i] & 0x00FFFFFFu, bytes[i] >> 24);
                    }))
                    return false;
            }
            from = to;
        }
    }
    frame.finish();
    return true;
}

bool fillmask(const RectFill& f, Rect r, bool obey_selection, const LayerMaskMode& mode) {
    if (!Ready(f)) return false;
    if (!ClipFill(f, r)) return true;
    if (const ChannelTarget channel = current_channel(f.c); channel.kind != 0)
        return fill_channel(f, channel, r, obey_selection);
    RectFrame frame(f);
    if (!frame.open(r, f.undo_kind != 0, true, false)) return false;
    const uint16_t C = fill_opacity_fraction(f.opacity);
    const bool full = C == 65535, onCanvas = frame.on_canvas();
    const int width = r.right - r.left;
    std::vector<uint32_t> kept;
    for (int y = r.top; y < r.bottom; ++y) {
        if (!frame.read(y, r.left, width)) return false;
        f.source->get(r.left, y, width, frame.row.data());
        for (int i = 0; i < width; ++i) {
            const uint32_t o = frame.old[size_t(i)];
            const unsigned l = fill_luminance(frame.row[size_t(i)]), T = o >> 24;
            unsigned top;
            if (onCanvas || (mode.per_layer_mask && !mode.masking))
                top = l;
            else if (mode.per_layer_mask && !mode.inverted)
                top = 255u - ((255u - T) * (255u - l)) / 255u;
            else
                top = l * T / 255u;
            const uint32_t wanted = (o & 0x00FFFFFFu) | top << 24;
            frame.row[size_t(i)] =
                full ? wanted
                     : (o & 0x00FFFFFFu) | (Utility::mix_colors_mask(o, wanted, C) & 0xFF000000u);
        }
        if (obey_selection)
            restore_frisket_mask(f.target, short(y), short(r.left), short(width), frame.row.data(), frame.old.data(),
                                 Picture::kFrisketColourBlend);
        if (frame.previewing())
            for (int i = 0; i < width; ++i) frame.row[size_t(i)] = (frame.row[size_t(i)] >> 24) * 0x010101u;
        if (!frame.write(y, r.left, width, true)) return false;
    }
    frame.finish();
    return true;
}

} // namespace Zantiq::Orvella::Selection
