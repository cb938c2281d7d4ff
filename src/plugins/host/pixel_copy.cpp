// Rectangle copies between described pixel buffers, row converters and
// row down-scalers.
#include "plugins/host/pixel_copy.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <tmmintrin.h>
#endif

namespace Zantiq::Orvella::Plugins::Host {
namespace {

// How a source's pixel values are found.
enum class SourceKind {
    // No readable layout; can_copy_pixels turns it into a refusal. RGB and CMYK sources also end
    // up here, because they are copied plane by plane and never pass through read_value.
    None,
    OneBit,      // bitmap or 1-bit grayscale: entries 0 and 1 of the red table
    GrayPacked,  // 2 or 4 bits per pixel
    Gray8,       // the first byte of each pixel
    // Accepted for planar gray destinations alone: converts refuses it for interleaved and planar
    // RGB ones.
    Gray16,      // a gray byte and an alpha byte
    Index1,      // 1-bit indices
    IndexPacked, // 2- or 4-bit indices
    Index8,
    // Accepted for planar RGB and planar gray destinations, refused for interleaved ones.
    Index16,     // an index byte and an alpha byte
};

// Where the converted values go.
enum class DestKind { None, Interleaved4, Interleaved3, PlanarRGB, PlanarGray };

// Indexed sources need all three tables, since read_value indexes them without a check. Grayscale
// and bitmap sources do not come through here; they may have no table at all.
bool has_tables(const sEntireImageInfo& info) {
    return info.redTable != nullptr && info.greenTable != nullptr && info.blueTable != nullptr;
}

// Picks the reader from mode and bits per pixel. None means the source cannot be converted, which
// covers indexed sources lacking a colour table. read_value relies on these checks and repeats
// none of them.
SourceKind source_kind(const sEntireImageInfo& src) {
    const int bits = src.bitsPerPixel;
    switch (src.mode) {
    case kOrvImageModeBitmap:
        return bits == 1 ? SourceKind::OneBit : SourceKind::None;
    case kOrvImageModeGrayscale:
        if (bits == 1) return SourceKind::OneBit;
        if (bits == 2 || bits == 4) return SourceKind::GrayPacked;
        if (bits == 16) return SourceKind::Gray16;
        // Depths from 8 bits up, other than 16, use the first byte of each pixel as the gray
        // value, so a 24-bit grayscale pixel gives its byte 0 and the other two are ignored.
        return bits >= 8 && src.colBytes >= 1 ? SourceKind::Gray8 : SourceKind::None;
    case kOrvImageModeIndexed:
        if (!has_tables(src)) return SourceKind::None;
        if (bits == 1) return SourceKind::Index1;
        if (bits == 2 || bits == 4) return SourceKind::IndexPacked;
        if (bits == 8) return src.colBytes >= 1 ? SourceKind::Index8 : SourceKind::None;
        if (bits == 16) return src.colBytes >= 1 ? SourceKind::Index16 : SourceKind::None;
        return SourceKind::None;
    default:
        return SourceKind::None;
    }
}

// The shape follows from the bytes between pixels. With 3 or 4 the converted bytes go to fixed
// places and the colour codes are not consulted; with 1 each value goes to the plane its colour
// code names. A CMYK destination one byte apart has no shape here and is refused.
DestKind dest_kind(const sEntireImageInfo& dst) {
    if (dst.mode != kOrvImageModeGrayscale && dst.mode != kOrvImageModeRGB && dst.mode != kOrvImageModeCMYK)
        return DestKind::None;
    if (dst.colBytes == 4) return DestKind::Interleaved4;
    if (dst.colBytes == 3) return DestKind::Interleaved3;
    if (dst.colBytes == 1 && dst.mode == kOrvImageModeRGB) return DestKind::PlanarRGB;
    if (dst.colBytes == 1 && dst.mode == kOrvImageModeGrayscale) return DestKind::PlanarGray;
    return DestKind::None;
}

// The first position of a buffer whose colour code is the plane, or -1.
int position_of(const sEntireImageInfo& info, int plane) {
    // The search stops at plane_positions, which is at most 16, so unused entries of colorCodes
    // are never matched.
    const int positions = plane_positions(info);
    for (int k = 0; k < positions; ++k)
        if (info.colorCodes[k] == plane) return k;
    return -1;
}

// Chooses between the two ways to copy. An RGB source has its planes moved unchanged whatever the
// destination mode, and CMYK moves unchanged into CMYK. Everything else goes through source_kind
// and convert, where CMYK into RGB or gray finds no reader and fails.
bool plane_copy(const sEntireImageInfo& src, const sEntireImageInfo& dst) {
    return src.mode == kOrvImageModeRGB || (src.mode == kOrvImageModeCMYK && dst.mode == kOrvImageModeCMYK);
}

// Whether a converted source has somewhere to go in this destination.
bool converts(SourceKind s, const sEntireImageInfo& dst) {
    switch (dest_kind(dst)) {
    case DestKind::Interleaved4:
    case DestKind::Interleaved3:
        // No conversion of a gray or index byte with its alpha into colour
        // bytes: refused rather than leaving the destination's old bytes.
        return s != SourceKind::Gray16 && s != SourceKind::Index16;
    case DestKind::PlanarRGB:
        if (s == SourceKind::Gray16) return false;
        // convert uses these three positions as byte offsets without testing them, so a missing
        // one (-1) has to be refused here. The alpha position may be missing and is tested there.
        return position_of(dst, 0) >= 0 && position_of(dst, 1) >= 0 && position_of(dst, 2) >= 0;
    case DestKind::PlanarGray:
        if (s == SourceKind::Index1 || s == SourceKind::IndexPacked) return false;
        // The gray value goes to the plane with code 0, which must exist. Alpha goes to the plane
        // with code 1 if there is one.
        return position_of(dst, 0) >= 0;
    case DestKind::None:
        return false;
    }
    return false;
}

// One converted pixel. Gray sources repeat their value in r, g and b, so a gray destination can
// take r alone. The a field means something just when has_alpha is set; otherwise the
// destination's alpha plane is left as it was.
struct Value {
    uint8_t r, g, b, a;
    bool has_alpha;
};

// The value of pixel x (counted from the row's start) of one source row.
Value read_value(SourceKind kind, const sEntireImageInfo& src, const uint8_t* row, int x, bool complement_rule) {
    const int bits = src.bitsPerPixel;
    // Pixels are packed from the high bit down. With 2 bits a pixel, x = 5 starts at bit 10: byte
    // 1, bit 2 within it, so the shift is 8 - 2 - 2 = 4 and the mask is 3. Since x selects the
    // bits, row must be the row's true start and not the clipped left edge.
    auto packed = [&] {
        const long bit = static_cast<long>(x) * bits;
        const int shift = 8 - bits - static_cast<int>(bit & 7);
        return (row[bit >> 3] >> shift) & ((1 << bits) - 1);
    };
    auto pixel = [&] { return row + static_cast<long>(x) * src.colBytes; };
    auto table = [&](int index) {
        return Value{src.redTable[index], src.greenTable[index], src.blueTable[index], 0, false};
    };
    auto gray = [](int g) { return Value{uint8_t(g), uint8_t(g), uint8_t(g), 0, false}; };
    switch (kind) {
    case SourceKind::OneBit: {
        // With no table both entries count as 0. Equal entries would make both bit values look the
        // same, so a clear bit then gets the complement: without a table a set bit gives 0 and a
        // clear bit 255. With entries 255 and 0 the table is used as it stands.
        const int e0 = src.redTable != nullptr ? src.redTable[0] : 0;
        const int e1 = src.redTable != nullptr ? src.redTable[1] : 0;
        if (packed() != 0) return gray(e1);
        return gray(e0 == e1 ? 255 - e1 : e0);
    }
    case SourceKind::GrayPacked:
        // Stretches the value over the full byte range: 15 * 17 = 255 for 4 bits and 3 * 85 = 255
        // for 2 bits.
        return gray(packed() * (bits == 4 ? 17 : 85));
    case SourceKind::Gray8:
        return gray(*pixel());
    case SourceKind::Gray16: {
        Value v = gray(*pixel());
        // Alpha lies planeBytes after the gray byte, so it need not be the next byte.
        v.a = pixel()[src.planeBytes];
        v.has_alpha = true;
        return v;
    }
    case SourceKind::Index1: {
        // Set for interleaved destinations: the two red entries then act as gray levels under the
        // same rule as OneBit. For planar RGB the full colours of the tables are used instead.
        if (complement_rule) {
            const int e0 = src.redTable[0], e1 = src.redTable[1];
            if (packed() != 0) return gray(e1);
            return gray(e0 == e1 ? 255 - e1 : e0);
        }
        return table(packed());
    }
    case SourceKind::IndexPacked:
        return table(packed());
    case SourceKind::Index8:
        return table(*pixel());
    case SourceKind::Index16: {
        Value v = table(*pixel());
        v.a = pixel()[src.planeBytes];
        v.has_alpha = true;
        return v;
    }
    case SourceKind::None:
        break;
    }
    return Value{0, 0, 0, 0, false};
}

// The area both sections can supply. Rows and columns are shared, while each side keeps its own
// start.
struct Clipped {
    int src_top, src_left, dst_top, dst_left, rows, columns;
};

// Clips both sections to their buffers; false for a negative size.
bool clip(const sEntireImageInfo& src, const sSectionInfo& ss, const sEntireImageInfo& dst, const sSectionInfo& ds,
          Clipped& out) {
    // Each section is cut to its own buffer, and a cut on one side does not move the start on the
    // other. Coordinates are read as signed 16-bit values. A section from 10 to 200 in a buffer
    // 100 high gives 90 rows; one starting at 120 gives -20, which clip reports as a failure.
    auto clip_one = [](const sEntireImageInfo& info, const sSectionInfo& s, int& top, int& left, int& rows,
                       int& cols) {
        top = std::max<int>(int16_t(s.top), 0);
        left = std::max<int>(int16_t(s.left), 0);
        const int bottom = std::min<int>(int16_t(s.bottom), int16_t(info.height));
        const int right = std::min<int>(int16_t(s.right), int16_t(info.width));
        rows = bottom - top;
        cols = right - left;
    };
    int src_rows, src_cols, dst_rows, dst_cols;
    clip_one(src, ss, out.src_top, out.src_left, src_rows, src_cols);
    clip_one(dst, ds, out.dst_top, out.dst_left, dst_rows, dst_cols);
    out.rows = std::min(src_rows, dst_rows);
    out.columns = std::min(src_cols, dst_cols);
    // Zero rows or columns is still a success; CopyPixelsRect then returns without touching a
    // buffer.
    return out.rows >= 0 && out.columns >= 0;
}

// Here y and x count from the clipped corner, and the result is the first byte of the pixel; the
// caller adds the plane offset. The products are taken as long so that large buffers are not
// limited to int arithmetic where long is wider.
uint8_t* dst_pixel(const sEntireImageInfo& dst, const Clipped& c, int y, int x) {
    return dst.baseAddr + static_cast<long>(c.dst_top + y) * dst.rowBytes +
           static_cast<long>(c.dst_left + x) * dst.colBytes;
}

// These kinds find their pixels by bit position, so convert must leave their row pointer at the
// row's start and pass the left edge in x.
bool packed_kind(SourceKind kind) {
    return kind == SourceKind::OneBit || kind == SourceKind::GrayPacked || kind == SourceKind::Index1 ||
           kind == SourceKind::IndexPacked;
}

// One plane of the list: where it comes from (-1: the fill) and goes.
struct PlaneMove {
    // Byte offsets from the start of a pixel: the plane's position times planeBytes.
    long from, to;
};

// N planes of consecutive bytes from pixels SrcStep bytes apart to pixels
// DstStep bytes apart (`in` and `out` at the first plane): with everything
// known here the loop is a plain strided copy the compiler can widen.
template <int N, long SrcStep, long DstStep>
void move_run(const uint8_t* in, uint8_t* out, int columns) {
    for (int x = 0; x < columns; ++x)
        for (int k = 0; k < N; ++k) out[long(x) * DstStep + k] = in[long(x) * SrcStep + k];
}

// The word loops below place bytes by shifting, which holds when the lowest byte comes first in
// memory. On other processors they are skipped and move_run does the whole row.
constexpr bool kLowByteFirst = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;

// memcpy allows a load from an unaligned address and avoids reading bytes through a pointer of
// another type.
uint64_t bytes_as_u64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}
uint32_t bytes_as_u32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// Three planes from pixels four bytes apart to pixels three bytes apart,
// four pixels a step through 64-bit words. A step reads up to the next
// pixel's first byte, so the last pixel is always left to the byte loop.
#if defined(__x86_64__) || defined(__i386__)
#define ORVELLA_PIXEL_COPY_SHUFFLES 1
// The same two runs through byte shuffles of 16 bytes, on processors that
// have them; each returns how many pixels it moved.
__attribute__((target("ssse3"))) int shuffle_three_of_four(const uint8_t* in, uint8_t* out, int columns) {
    // Drops every fourth byte and closes the gaps, leaving 12 packed bytes at the low end; an
    // index of -1 yields zero.
    const __m128i pick = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    int x = 0;
    for (; x + 5 <= columns; x += 4) {
        const __m128i v = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 4L * x)), pick);
        // Stores 8 bytes and then 4, exactly four output pixels. A full 16-byte store would
        // overwrite the bytes after them, and on the last step could run past the row.
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 3L * x), v);
        const int rest = _mm_cvtsi128_si32(_mm_srli_si128(v, 8));
        std::memcpy(out + 3L * x + 8, &rest, 4);
    }
    return x;
}
__attribute__((target("ssse3"))) int shuffle_three_into_four(const uint8_t* in, uint8_t* out, int columns) {
    const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    // Selects byte 3 of each group of four, whose old value is merged back. When out points at the
    // second byte of an ARGB pixel, that byte is the next pixel's first byte, so alpha survives.
    const __m128i kept = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    int x = 0;
    // A load takes 16 bytes, which is five pixels of three bytes and one byte more, so six pixels
    // must remain for it to stay inside the row.
    for (; x + 6 <= columns; x += 4) {
        const __m128i v = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 3L * x)), spread);
        __m128i* to = reinterpret_cast<__m128i*>(out + 4L * x);
        _mm_storeu_si128(to, _mm_or_si128(_mm_and_si128(_mm_loadu_si128(to), kept), v));
    }
    return x;
}
// The processor is asked once and the answer kept. The two shuffle functions are built for ssse3
// regardless of the rest of the code, so they may be called only when this returns true.
bool have_shuffles() {
    static const bool have = __builtin_cpu_supports("ssse3");
    return have;
}
#endif

// Each stage carries on from the pixel x where the one before stopped. For 9 columns the steps
// move 8 pixels and move_run the last; for 8 columns one step moves 4 and move_run the other 4.
void move_three_of_four(const uint8_t* in, uint8_t* out, int columns) {
    int x = 0;
#ifdef ORVELLA_PIXEL_COPY_SHUFFLES
    if (have_shuffles()) x = shuffle_three_of_four(in, out, columns);
#endif
    if (kLowByteFirst)
        for (; x + 5 <= columns; x += 4) {
            const uint64_t lo = bytes_as_u64(in + 4L * x), hi = bytes_as_u64(in + 4L * x + 8);
            // Bytes 0-2 and 4-6 of lo become output bytes 0-5, and the first two bytes of hi fill
            // 6 and 7. The next line packs what remains: byte 2 of hi, then its bytes 4-6.
            const uint64_t first = (lo & 0xFFFFFFu) | ((lo >> 8) & 0xFFFFFF000000u) | (hi << 48);
            const auto rest = static_cast<uint32_t>(((hi >> 16) & 0xFFu) | ((hi >> 24) & 0xFFFFFF00u));
            std::memcpy(out + 3L * x, &first, 8);
            std::memcpy(out + 3L * x + 8, &rest, 4);
        }
    move_run<3, 4, 3>(in + 4L * x, out + 3L * x, columns - x);
}

// Three planes from pixels three bytes apart into pixels four bytes apart,
// four pixels a step; each fourth byte keeps its value (it is written back
// as read), and the last pixel is left to the byte loop.
void move_three_into_four(const uint8_t* in, uint8_t* out, int columns) {
    int x = 0;
#ifdef ORVELLA_PIXEL_COPY_SHUFFLES
    if (have_shuffles()) x = shuffle_three_into_four(in, out, columns);
#endif
    // The shuffles need six pixels and this loop five, so it can still take one step after them.
    // For 9 columns the shuffles move 4, this loop 4 and move_run the last one.
    if (kLowByteFirst)
        for (; x + 5 <= columns; x += 4) {
            const uint64_t lo = bytes_as_u64(in + 3L * x);
            // Four bytes are enough: with the 8 in lo they make the 12 bytes of four source
            // pixels, and nothing beyond them is read.
            const uint64_t hi = bytes_as_u32(in + 3L * x + 8);
            const uint64_t w0 = lo & 0xFFFFFFu, w1 = (lo >> 24) & 0xFFFFFFu;
            // The third pixel straddles the two loads: bytes 6 and 7 of lo, then byte 0 of hi. The
            // fourth is bytes 1-3 of hi.
            const uint64_t w2 = ((lo >> 48) & 0xFFFFu) | ((hi & 0xFFu) << 16), w3 = (hi >> 8) & 0xFFFFFFu;
            constexpr uint64_t kKept = 0xFF000000FF000000u;
            const uint64_t first = (bytes_as_u64(out + 4L * x) & kKept) | w0 | (w1 << 32);
            const uint64_t second = (bytes_as_u64(out + 4L * x + 8) & kKept) | w2 | (w3 << 32);
            std::memcpy(out + 4L * x, &first, 8);
            std::memcpy(out + 4L * x + 8, &second, 8);
        }
    move_run<3, 3, 4>(in + 3L * x, out + 4L * x, columns - x);
}

// A row whose planes lie in consecutive bytes on both sides, between the
// host's four bytes a pixel and a plug-in's three or four; false for any
// other shape.
template <int N>
bool move_consecutive(const uint8_t* in, uint8_t* out, int columns, long src_step, long dst_step) {
    // The three-plane cases come first because they have faster routines; other plane counts use
    // the fixed-step loops. Equal steps of three match nothing here and go back to the general
    // loop in move_pixels.
    if (N == 3 && src_step == 4 && dst_step == 3) move_three_of_four(in, out, columns);
    else if (N == 3 && src_step == 3 && dst_step == 4) move_three_into_four(in, out, columns);
    else if (src_step == 4 && dst_step == 3) move_run<N, 4, 3>(in, out, columns);
    else if (src_step == 3 && dst_step == 4) move_run<N, 3, 4>(in, out, columns);
    else if (src_step == 4 && dst_step == 4) move_run<N, 4, 4>(in, out, columns);
    else return false;
    return true;
}

// Pixel by pixel, all planes of a pixel together (N planes). The offsets
// are held in locals so that byte stores cannot be taken to change them.
template <int N>
void move_pixels(const sEntireImageInfo& src, sEntireImageInfo& dst, const Clipped& c, const PlaneMove* moves,
                 uint8_t fill) {
    long from[N], to[N];
    bool filled = false, consecutive = true;
    for (int k = 0; k < N; ++k) {
        from[k] = moves[k].from, to[k] = moves[k].to;
        filled = filled || from[k] < 0;
        // Both sides must rise by one byte from plane to plane. A missing plane can pass this test
        // by accident: offsets -1, 0, 1 look consecutive. That is why the filled case is kept away
        // from move_consecutive below.
        consecutive = consecutive && from[k] == from[0] + k && to[k] == to[0] + k;
    }
    const long src_step = src.colBytes, dst_step = dst.colBytes;
    for (int y = 0; y < c.rows; ++y) {
        const uint8_t* in = src.baseAddr + static_cast<long>(c.src_top + y) * src.rowBytes +
                            static_cast<long>(c.src_left) * src_step;
        uint8_t* out = dst_pixel(dst, c, y, 0);
        if (!filled) {
            if (consecutive && move_consecutive<N>(in + from[0], out + to[0], c.columns, src_step, dst_step))
                continue;
            for (int x = 0; x < c.columns; ++x, in += src_step, out += dst_step)
                for (int k = 0; k < N; ++k) out[to[k]] = in[from[k]];
            continue;
        }
        for (int x = 0; x < c.columns; ++x, in += src_step, out += dst_step)
            for (int k = 0; k < N; ++k) out[to[k]] = from[k] < 0 ? fill : in[from[k]];
    }
}

// Turns the plane list into byte offsets once, then moves the pixels. A listed plane the source
// lacks is written with the destination's dummy value; one the destination lacks goes to the
// position equal to its index in the list.
void copy_planes(const sEntireImageInfo& src, sEntireImageInfo& dst, const Clipped& c, const sPlanesList& planes) {
    const int dst_positions = plane_positions(dst);
    const int count = std::clamp<int>(planes.count, 0, 16);
    const auto fill = static_cast<uint8_t>(dst.dummyPlaneValue & 0xFF);
    PlaneMove moves[16];
    int n = 0;
    for (int i = 0; i < count; ++i) {
        const int plane = planes.plane[i];
        const int from = position_of(src, plane);
        int to = position_of(dst, plane);
        if (to < 0) to = i;
        // With planes 0, 1, 2, 3 and a destination holding codes 0, 1, 2 in three positions, plane
        // 3 falls back to position 3, which does not exist, so three planes are copied. Later list
        // entries are dropped too, even if they would have a position.
        if (to >= dst_positions) break; // no position for it: the copy ends here
        moves[n++] = PlaneMove{from < 0 ? -1 : static_cast<long>(from) * src.planeBytes,
                               static_cast<long>(to) * dst.planeBytes};
    }
    switch (n) {
    case 0: return;
    case 1: return move_pixels<1>(src, dst, c, moves, fill);
    case 2: return move_pixels<2>(src, dst, c, moves, fill);
    case 3: return move_pixels<3>(src, dst, c, moves, fill);
    case 4: return move_pixels<4>(src, dst, c, moves, fill);
    default:
        // Longer lists go in groups of four over the whole area, with a shorter last group: 6
        // planes are one pass of 4 and one of 2.
        for (int k = 0; k < n; k += 4) {
            const int left = std::min(4, n - k);
            if (left == 4) move_pixels<4>(src, dst, c, moves + k, fill);
            else if (left == 3) move_pixels<3>(src, dst, c, moves + k, fill);
            else if (left == 2) move_pixels<2>(src, dst, c, moves + k, fill);
            else move_pixels<1>(src, dst, c, moves + k, fill);
        }
    }
}

// Converts pixel by pixel through read_value. It relies on can_copy_pixels having accepted the
// pair, as it does not test the plane positions it needs, apart from the optional alpha.
void convert(const sEntireImageInfo& src, SourceKind kind, sEntireImageInfo& dst, const Clipped& c) {
    const DestKind to = dest_kind(dst);
    const bool interleaved = to == DestKind::Interleaved4 || to == DestKind::Interleaved3;
    // Used by the planar cases; a code the destination lacks gives -1.
    const long pos[4] = {position_of(dst, 0), position_of(dst, 1), position_of(dst, 2), position_of(dst, 3)};
    const long plane_bytes = dst.planeBytes;
    for (int y = 0; y < c.rows; ++y) {
        const uint8_t* row = src.baseAddr + static_cast<long>(c.src_top + y) * src.rowBytes;
        int offset = c.src_left;
        if (!packed_kind(kind)) {
            row += static_cast<long>(c.src_left) * src.colBytes;
            offset = 0;
        }
        for (int x = 0; x < c.columns; ++x) {
            const Value v = read_value(kind, src, row, offset + x, interleaved);
            uint8_t* out = dst_pixel(dst, c, y, x);
            switch (to) {
            case DestKind::Interleaved4:
                // The first byte is cleared and not kept, unlike in a plane copy, where a plane
                // that is not written keeps its old value.
                out[0] = 0, out[1] = v.r, out[2] = v.g, out[3] = v.b;
                break;
            case DestKind::Interleaved3:
                out[0] = v.r, out[1] = v.g, out[2] = v.b;
                break;
            case DestKind::PlanarRGB:
                out[pos[0] * plane_bytes] = v.r;
                out[pos[1] * plane_bytes] = v.g;
                out[pos[2] * plane_bytes] = v.b;
                if (v.has_alpha && pos[3] >= 0) out[pos[3] * plane_bytes] = v.a;
                break;
            case DestKind::PlanarGray:
                // Takes the red value. For an indexed source that is the red table entry, with no
                // weighting of green and blue.
                out[pos[0] * plane_bytes] = v.r;
                if (v.has_alpha && pos[1] >= 0) out[pos[1] * plane_bytes] = v.a;
                break;
            case DestKind::None:
                break;
            }
        }
    }
}

// Widens 0-31 to 0-255 by repeating the top bits at the bottom: 31 gives 248 + 7 = 255, 16 gives
// 128 + 4 = 132, and 0 stays 0.
uint8_t five_bits(int v) { return static_cast<uint8_t>(8 * v + v / 4); }

// Converts n pixels one at a time. Widening converters walk back to front
// and the others front to back, so that src and dst may be one buffer.
template <int In, int Out, typename F>
void each_pixel(int n, const uint8_t* src, uint8_t* dst, F f) {
    for (int k = 0; k < n; ++k) {
        // Going from 1 to 4 bytes with n = 3 in one buffer, pixel 2 is written to bytes 8-11
        // first, while source bytes 0 and 1 are still intact. Walking forward would overwrite byte
        // 1 before it was read. This holds when both pointers start at the same address.
        const int i = Out > In ? n - 1 - k : k;
        // The pixel is copied out before its result is stored, so f may fill out in whatever order
        // it likes even when both lie in the same bytes.
        uint8_t in[In];
        std::memcpy(in, src + static_cast<long>(i) * In, In);
        uint8_t out[Out];
        f(in, out);
        std::memcpy(dst + static_cast<long>(i) * Out, out, Out);
    }
}

// Averages a box of w source pixels for each output pixel, byte by byte, while the start moves on
// by the unrounded step. With srcCount 10, dstCount 4 and x = 2.5, w is 2 and the boxes start at
// 0, 2, 5 and 7, so pixels 4 and 9 are not used.
template <int Bytes>
void scale_down(int srcCount, int dstCount, const uint8_t* src, uint8_t* dst, float x) {
    if (dstCount < 1 || srcCount < 1) return;
    // A step below 1 still moves on (boxes of one pixel); no step at all
    // (zero, negative, not a number) moves one pixel at a time.
    if (!std::isfinite(x) || !(x > 0.0f)) x = 1.0f;
    const int w = std::clamp(static_cast<int>(std::floor(static_cast<double>(x))), 1, srcCount);
    float p = 0.0f;
    for (int i = 0; i < dstCount; ++i) {
        // Limiting the position before the cast keeps it within int range when the steps run far
        // past the source.
        int s = static_cast<int>(std::min(std::floor(p), static_cast<float>(srcCount)));
        // Holds the last boxes inside the source. As w is at most srcCount the start cannot go
        // below 0; output pixels beyond the end repeat the final box.
        if (s + w >= srcCount) s = srcCount - w;
        for (int b = 0; b < Bytes; ++b) {
            int sum = 0;
            for (int k = 0; k < w; ++k) sum += src[static_cast<long>(s + k) * Bytes + b];
            // Integer division drops the fraction: 10 and 13 average to 11.
            dst[static_cast<long>(i) * Bytes + b] = static_cast<uint8_t>(sum / w);
        }
        p += x;
    }
}

} // namespace

// The larger of whole bytes per pixel and the plane count, so a 32-bit buffer that declares 3
// planes has 4 positions. The limit of 16 bounds every walk over colorCodes.
int plane_positions(const sEntireImageInfo& info) {
    return std::clamp(std::max(info.bitsPerPixel / 8, info.planes), 0, 16);
}

// Decides from the descriptions alone whether CopyPixelsRect has a way from src to dst; base
// addresses and sections are not looked at.
bool can_copy_pixels(const sEntireImageInfo& src, const sEntireImageInfo& dst) {
    if (dst.mode != kOrvImageModeGrayscale && dst.mode != kOrvImageModeRGB && dst.mode != kOrvImageModeCMYK)
        return false;
    if (plane_copy(src, dst)) return plane_positions(src) > 0 && plane_positions(dst) > 0;
    const SourceKind kind = source_kind(src);
    return kind != SourceKind::None && converts(kind, dst);
}

int32_t CopyPixelsRect(const sEntireImageInfo* src, const sSectionInfo* srcSection, sEntireImageInfo* dst,
                       const sSectionInfo* dstSection, const sPlanesList* planes) {
    if (src == nullptr || srcSection == nullptr || dst == nullptr || dstSection == nullptr || planes == nullptr)
        return kOrvImageFailed;
    if (dst->mode != kOrvImageModeGrayscale && dst->mode != kOrvImageModeRGB && dst->mode != kOrvImageModeCMYK)
        return kOrvImageFailed;
    Clipped c{};
    if (!clip(*src, *srcSection, *dst, *dstSection, c)) return kOrvImageFailed;
    // An empty area succeeds before the base addresses and layouts are examined, so even a null
    // buffer is accepted when there is nothing to copy.
    if (c.rows == 0 || c.columns == 0) return kOrvImageNoError;
    if (src->baseAddr == nullptr || dst->baseAddr == nullptr) return kOrvImageFailed;
    if (!can_copy_pixels(*src, *dst)) return kOrvImageFailed;
    if (plane_copy(*src, *dst))
        copy_planes(*src, *dst, c, *planes);
    else
        convert(*src, source_kind(*src), *dst, c);
    return kOrvImageNoError;
}

int32_t CopyPixelsFromRectToRect_CanHandleThisSrcImage(const sEntireImageInfo* src) {
    if (src == nullptr) return kOrvImageFailed;
    const int bits = src->bitsPerPixel, planes = src->planes;
    bool accepted = false;
    switch (src->mode) {
    case kOrvImageModeBitmap:
        accepted = planes == 1 && bits == 1;
        break;
    case kOrvImageModeGrayscale:
        accepted = (planes == 1 && (bits == 2 || bits == 4) && src->depth == bits) || (planes >= 1 && bits >= 8);
        break;
    case kOrvImageModeIndexed:
        accepted = (planes == 1 && (bits == 2 || bits == 4 || bits == 8) && src->depth == bits) ||
                   (planes == 2 && bits == 16);
        break;
    case kOrvImageModeRGB:
        accepted = planes >= 3 && bits >= 24 && src->depth == 8;
        break;
    case kOrvImageModeCMYK:
        accepted = planes >= 4 && bits >= 32 && src->depth == 8;
        break;
    default:
        break;
    }
    // Passing the test above is not enough. A 16-bit grayscale source gets this far, but is
    // refused below because gray with alpha has no conversion into four interleaved bytes.
    if (!accepted) return kOrvImageFailed;
    // Acquired pixels go into the host's ARGB buffers; a layout without a
    // conversion into them would only fail on every strip.
    sEntireImageInfo host{};
    host.mode = kOrvImageModeRGB;
    host.bitsPerPixel = 32;
    host.planes = 4;
    host.depth = 8;
    host.colBytes = 4;
    host.planeBytes = 1;
    // Code 3 comes first and codes 0, 1, 2 follow, matching the order in which convert writes
    // four-byte pixels.
    const int16_t argb[4] = {3, 0, 1, 2};
    std::copy(argb, argb + 4, host.colorCodes);
    return can_copy_pixels(*src, host) ? kOrvImageNoError : kOrvImageFailed;
}

namespace {
float dpi(int32_t res) {
    if (res == 0) return 72.0f;
    // Resolution is 16.16 fixed point with a signed whole part: 0x00488000 is 72 + 32768 / 65536 =
    // 72.5. Zero counts as unset and gives 72.
    return static_cast<float>(static_cast<int16_t>(static_cast<uint32_t>(res) >> 16)) +
           static_cast<float>(static_cast<uint32_t>(res) & 0xFFFFu) / 65536.0f;
}
} // namespace

float GethDPI_From_sEntireImageInfo(const sEntireImageInfo* info) { return info == nullptr ? 72.0f : dpi(info->hRes); }
float GetvDPI_From_sEntireImageInfo(const sEntireImageInfo* info) { return info == nullptr ? 72.0f : dpi(info->vRes); }

// ---- row converters

void SpreadRow_8PixelsPerByte_To_1PixelPerByte(int n, const uint8_t* src, uint8_t* dst) {
    // Runs from the last pixel down so that one buffer can serve as both: dst[i] covers source
    // byte i, whose pixels 8i to 8i + 7 have already been spread. The results are 0 or 1, not 0 or
    // 255.
    for (int i = n - 1; i >= 0; --i) dst[i] = static_cast<uint8_t>((src[i >> 3] >> (7 - (i & 7))) & 1);
}

void SpreadRow_2PixelsPerByte_To_1PixelPerByte(int n, const uint8_t* src, uint8_t* dst) {
    // The even pixel is the high half of the byte. The backward walk allows a shared buffer here
    // as well.
    for (int i = n - 1; i >= 0; --i) dst[i] = static_cast<uint8_t>((i & 1) ? src[i >> 1] & 0x0F : src[i >> 1] >> 4);
}

void ConvertRow_8BitIndicesIntoBGRXColorTable_To_32Bit(int n, const uint8_t* table, const uint8_t* src, uint8_t* dst) {
    each_pixel<1, 4>(n, src, dst, [table](const uint8_t* in, uint8_t* out) {
        // Index 3 reads table bytes 12-14; the fourth byte of an entry is ignored. The table must
        // reach as far as the largest index in the row and must not lie in the buffer being
        // written.
        const uint8_t* e = table + in[0] * 4;
        out[0] = 0, out[1] = e[2], out[2] = e[1], out[3] = e[0];
    });
}

void ConvertRow_8BitIndicesIntoBGRColorTable_To_32Bit(int n, const uint8_t* table, const uint8_t* src, uint8_t* dst) {
    each_pixel<1, 4>(n, src, dst, [table](const uint8_t* in, uint8_t* out) {
        const uint8_t* e = table + in[0] * 3;
        out[0] = 0, out[1] = e[2], out[2] = e[1], out[3] = e[0];
    });
}

void ConvertRow_8BitGray_To_32Bit(int n, const uint8_t* src, uint8_t* dst) {
    each_pixel<1, 4>(n, src, dst, [](const uint8_t* in, uint8_t* out) { out[0] = 0, out[1] = out[2] = out[3] = in[0]; });
}

void ConvertRow_16BitPC_To_24BitBGR(int n, const uint8_t* src, uint8_t* dst) {
    each_pixel<2, 3>(n, src, dst, [](const uint8_t* in, uint8_t* out) {
        // The low byte comes first. Blue is the lowest five bits and is written first; the top bit
        // is dropped. The word 0x7C00 gives 0, 0, 255.
        const int w = in[0] | in[1] << 8;
        out[0] = five_bits(w & 31), out[1] = five_bits((w >> 5) & 31), out[2] = five_bits((w >> 10) & 31);
    });
}

namespace {
// Splits a 1-5-5-5 word into alpha, red, green and blue bytes, the top bit becoming 0 or 255:
// 0xFC00 gives 255, 255, 0, 0. The callers differ just in the byte order from which they build the
// word.
void word_to_argb(int w, uint8_t* out) {
    out[0] = (w & 0x8000) ? 255 : 0;
    out[1] = five_bits((w >> 10) & 31), out[2] = five_bits((w >> 5) & 31), out[3] = five_bits(w & 31);
}
} // namespace

void ConvertRow_16Bit_To_32Bit(int n, const uint8_t* src, uint8_t* dst) {
    each_pixel<2, 4>(n, src, dst, [](const uint8_t* in, uint8_t* out) { word_to_argb(in[0] << 8 | in[1], out); });
}

void ConvertRow_16BitPC_To_32Bit(int n, const uint8_t* src, uint8_t* dst) {
    each_pixel<2, 4>(n, src, dst, [](const uint8_t* in, uint8_t* out) { word_to_argb(in[0] | in[1] << 8, out); });
}

void ConvertRow_24BitBGR_To_32Bit(int n, const uint8_t* src, uint8_t* dst) {
    each_pixel<3, 4>(n, src, dst, [](const uint8_t* in, uint8_t* out) { out[0] = 0, out[1] = in[2], out[2] = in[1], out[3] = in[0]; });
}

void ConvertRow_24BitRGB_To_32Bit0RGB(int n, const uint8_t* src, uint8_t* dst) {
    each_pixel<3, 4>(n, src, dst, [](const uint8_t* in, uint8_t* out) { out[0] = 0, out[1] = in[0], out[2] = in[1], out[3] = in[2]; });
}

void ConvertRow_32BitBGRA_To_24BitBGR(int n, const uint8_t* src, uint8_t* dst) {
    each_pixel<4, 3>(n, src, dst, [](const uint8_t* in, uint8_t* out) { out[0] = in[0], out[1] = in[1], out[2] = in[2]; });
}

void ConvertRow_32BitARGB_To_24BitRGB(int n, const uint8_t* src, uint8_t* dst) {
    each_pixel<4, 3>(n, src, dst, [](const uint8_t* in, uint8_t* out) { out[0] = in[1], out[1] = in[2], out[2] = in[3]; });
}

void ConvertRow_32BitARGB_To_32BitRGBA(int n, const uint8_t* src, uint8_t* dst) {
    each_pixel<4, 4>(n, src, dst, [](const uint8_t* in, uint8_t* out) { out[0] = in[1], out[1] = in[2], out[2] = in[3], out[3] = in[0]; });
}

void ConvertRow_32Bit_ReverseByteOrder(int n, const uint8_t* src, uint8_t* dst) {
    each_pixel<4, 4>(n, src, dst, [](const uint8_t* in, uint8_t* out) { out[0] = in[3], out[1] = in[2], out[2] = in[1], out[3] = in[0]; });
}

// Reversing B, G, R, A gives A, R, G, B, so alpha is carried into the first byte, where the 24-bit
// converters write 0.
void ConvertRow_32BitBGRA_To_32Bit(int n, const uint8_t* src, uint8_t* dst) { ConvertRow_32Bit_ReverseByteOrder(n, src, dst); }

// ---- down-scalers

void ScaleDown_ARGB_Row(int srcCount, int dstCount, const uint8_t* src, uint8_t* dst, float x) {
    scale_down<4>(srcCount, dstCount, src, dst, x);
}
void ScaleDown_RGB_Row(int srcCount, int dstCount, const uint8_t* src, uint8_t* dst, float x) {
    scale_down<3>(srcCount, dstCount, src, dst, x);
}
void ScaleDown_Gray_Row(int srcCount, int dstCount, const uint8_t* src, uint8_t* dst, float x) {
    scale_down<1>(srcCount, dstCount, src, dst, x);
}

} // namespace Zantiq::Orvella::Plugins::Host
