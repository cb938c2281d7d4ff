// Windows and OS/2 bitmaps, read from the format's public description: 1, 4
// and 8-bit indexed (uncompressed, RLE8, RLE4), 16 and 32-bit with or without
// bit-field masks, 24-bit; rows bottom-up or top-down. Written as 24-bit, or
// 32-bit with an alpha mask when the picture has transparency to keep.
#include "formats/format_support.h"
#include "formats/quantizer.h"

#include <algorithm>

namespace Zantiq::Orvella::Formats {

namespace {

constexpr uint32_t kBmpRgb = 0, kBmpRle8 = 1, kBmpRle4 = 2, kBmpBitFields = 3, kBmpAlphaBitFields = 6;

// One channel of a bit-field mask: where it sits and how wide it is.
struct BmpChannel {
    // The mask stays in its place within the pixel word, while max is the same mask moved down to
    // bit 0. For 0x03E0, shift is 5 and max is 31.
    uint32_t mask = 0;
    int shift = 0;
    uint32_t max = 0;

    // An empty mask has to leave early, because the loop below waits for a set bit and would never
    // end. It keeps max at 0, which the other methods take as an absent channel.
    explicit BmpChannel(uint32_t m = 0) : mask(m) {
        if (!m) return;
        while (!(m & 1)) {
            m >>= 1;
            ++shift;
        }
        max = m;
    }
    // Scaled to 0-255; `absent` when the mask is empty.
    uint8_t value(uint32_t word, uint8_t absent) const {
        if (!max) return absent;
        // Adding half of max rounds to the nearest step: 16 in a 5-bit channel gives (16 * 255 +
        // 15) / 31 = 132. The product is 64 bits wide because a mask may cover the whole word.
        return uint8_t((uint64_t((word & mask) >> shift) * 255 + max / 2) / max);
    }
    // An unbroken run of ones shares no bit with its successor, as 31 & 32 is 0. A mask with a
    // gap, such as binary 101, gives 5 & 6 = 4 and fails.
    bool contiguous() const { return !max || (max & (max + 1)) == 0; }
};

struct BmpHeader {
    int64_t width = 0;
    int64_t height = 0;
    bool topDown = false;
    unsigned bits = 0;
    uint32_t compression = kBmpRgb;
    uint32_t colorsUsed = 0;
    uint32_t masks[4] = {0, 0, 0, 0};
    // Set only when the header gives a nonzero fourth mask; otherwise the alpha channel is built
    // empty and pixels read through masks come out opaque.
    bool alphaMask = false;
    double resolution = 72.0;
};

// A palette may hold fewer colours than the pixel bits can name, so an index past its end gives
// opaque black and does not read beyond the vector.
void putIndexed(uint8_t* to, const std::vector<PaletteColor>& palette, unsigned index) {
    if (index < palette.size()) {
        to[0] = palette[index][0];
        to[1] = palette[index][1];
        to[2] = palette[index][2];
    } else {
        to[0] = to[1] = to[2] = 0;
    }
    to[3] = 255;
}

// Run-length coded rows (RLE8 or RLE4): pixels the codes skip keep the
// first palette colour.
bool decodeBmpRle(ByteReader& in, const BmpHeader& h, const std::vector<PaletteColor>& palette,
                  PictureDescription& picture) {
    const bool four = h.compression == kBmpRle4;
    const int64_t width = h.width, height = h.height;
    for (size_t i = 0; i < picture.rgba.size(); i += 4) putIndexed(&picture.rgba[i], palette, 0);
    int64_t x = 0, y = 0;
    // x moves on even when the pixel falls outside, so a run that overshoots the right edge is
    // dropped and does not wrap into the next row. y counts from the bottom, hence the flipped
    // row.
    auto put = [&](unsigned index) {
        if (x < width && y < height) {
            const size_t row = size_t(height - 1 - y);
            putIndexed(&picture.rgba[(row * size_t(width) + size_t(x)) * 4], palette, index);
        }
        ++x;
    };
    while (y < height) {
        const unsigned count = in.u8(), value = in.u8();
        if (!in.ok()) return false;
        if (count > 0) {
            // In RLE4 the two halves of the value byte alternate, high half first: count 5 with
            // value 0x12 puts 1, 2, 1, 2, 1.
            for (unsigned i = 0; i < count; ++i) put(four ? ((i & 1) ? value & 15 : value >> 4) : value);
            continue;
        }
        // A zero count makes the second byte a code: 0 ends the row, 1 ends the picture, 2 moves
        // the position, and 3 or more announces that many literal pixels.
        if (value == 0) {
            x = 0;
            ++y;
        } else if (value == 1) {
            return true;
        } else if (value == 2) {
            // The move goes right and up the picture, and the pixels passed over keep the fill
            // from the start. Landing at or above the top simply ends the loop.
            x += in.u8();
            y += in.u8();
            if (!in.ok()) return false;
        } else {
            // RLE4 packs two literal pixels in a byte, rounded up: 5 pixels take 3 bytes, and the
            // odd byte count then calls for one byte of padding.
            const unsigned bytes = four ? (value + 1) / 2 : value;
            ByteReader run = in.sub(bytes);
            if (!in.ok()) return false;
            for (unsigned i = 0; i < value; ++i) {
                const unsigned byte = run.here()[four ? i / 2 : i];
                put(four ? ((i & 1) ? byte & 15 : byte >> 4) : byte);
            }
            if (bytes & 1) in.skip(1);
            if (!in.ok()) return false;
        }
    }
    // Rows that run out without an end code still count as a complete picture.
    return true;
}

} // namespace

// A BMP file starts with "BM" and an info header of a known size.
bool SniffBMP(const uint8_t* head, size_t size, const uint8_t*, size_t) {
    // The info header's size lies in bytes 14 to 17, so 18 bytes are the least that can be judged.
    if (!StartsWith(head, size, "BM", 2) || size < 18) return false;
    const uint32_t infoSize = head[14] | head[15] << 8 | head[16] << 16 | uint32_t(head[17]) << 24;
    return infoSize == 12 || infoSize == 40 || infoSize == 52 || infoSize == 56 || infoSize == 64 ||
           infoSize == 108 || infoSize == 124;
}

// Reads the headers first, then checks depth, compression, palette and data length before any
// pixel memory is asked for. Run-length data goes to decodeBmpRle; other rows are unpacked here by
// their stride.
ReadResult ReadBMP(const uint8_t* data, size_t size, const ReadLimits& limits) {
    ByteReader in(data, size);
    if (in.u8() != 'B' || in.u8() != 'M') return Refused("the file is not a BMP picture");
    in.skip(8);
    const uint32_t pixelOffset = in.le32();
    const uint32_t infoSize = in.le32();
    if (!in.ok()) return Refused(Truncated("BMP"));
    BmpHeader h;
    // This short header has unsigned 16-bit sides and no compression or resolution field, so the
    // defaults in BmpHeader stand and its rows are taken as bottom-up.
    if (infoSize == 12) {
        h.width = in.le16();
        h.height = in.le16();
        in.le16();
        h.bits = in.le16();
    } else if (infoSize >= 40 && infoSize <= 124) {
        h.width = int32_t(in.le32());
        const int32_t height = int32_t(in.le32());
        h.topDown = height < 0;
        // Widened before the sign is turned, since the lowest 32-bit value, -2147483648, has no
        // positive counterpart in 32 bits.
        h.height = h.topDown ? -int64_t(height) : height;
        in.le16();
        h.bits = in.le16();
        h.compression = in.le32();
        in.le32();
        const uint32_t ppm = in.le32();
        in.le32();
        h.colorsUsed = in.le32();
        in.le32();
        // The field counts pixels per metre and an inch is 0.0254 m, so 2835 becomes about 72 per
        // inch. Zero leaves the default of 72.
        if (ppm > 0) h.resolution = ppm * 0.0254;
        // The masks start at byte 54 either way: inside a longer header, or directly behind a
        // 40-byte one whose compression announces them.
        if (infoSize >= 52 || h.compression == kBmpBitFields || h.compression == kBmpAlphaBitFields) {
            for (int i = 0; i < 3; ++i) h.masks[i] = in.le32();
            if (infoSize >= 56 || h.compression == kBmpAlphaBitFields) {
                h.masks[3] = in.le32();
                h.alphaMask = h.masks[3] != 0;
            }
        }
        // Leaves the reader where a palette would begin. Behind a 40-byte header the masks come
        // first, which puts it at byte 66 with three masks or 70 with four.
        if (infoSize > 40) in.seek(14 + uint64_t(infoSize));
        else if (h.compression == kBmpBitFields || h.compression == kBmpAlphaBitFields)
            in.seek(14 + 40 + (h.compression == kBmpAlphaBitFields ? 16 : 12));
    } else {
        return Refused("the BMP file's header kind (" + std::to_string(infoSize) + " bytes) is not supported");
    }
    if (!in.ok()) return Refused(Truncated("BMP"));
    // A width of at least 1 also keeps the stride below above zero, and the length check divides
    // by it.
    if (h.width <= 0) return Refused("the BMP file declares a damaged width");

    const bool indexed = h.bits == 1 || h.bits == 4 || h.bits == 8;
    const bool rle = h.compression == kBmpRle8 || h.compression == kBmpRle4;
    const bool fields = h.compression == kBmpBitFields || h.compression == kBmpAlphaBitFields;
    if (!(indexed || h.bits == 16 || h.bits == 24 || h.bits == 32))
        return Refused("the BMP file's depth of " + std::to_string(h.bits) + " bits is not supported");
    // Each compression fits only certain depths: RLE8 needs 8 bits, RLE4 needs 4, masks need 16 or
    // 32, and anything else must be uncompressed.
    if (h.compression == kBmpRle8 ? h.bits != 8 : h.compression == kBmpRle4 ? h.bits != 4
        : fields ? (h.bits != 16 && h.bits != 32) : h.compression != kBmpRgb)
        return Refused("the BMP file's compression (" + std::to_string(h.compression) + ") is not supported");
    if (rle && h.topDown) return Refused("the BMP file is damaged: run-length rows cannot run top-down");

    std::vector<PaletteColor> palette;
    if (indexed) {
        const uint32_t most = 1u << h.bits;
        // A stored count of zero means the full table, such as 16 colours at 4 bits.
        const uint32_t count = h.colorsUsed ? h.colorsUsed : most;
        if (count > most) return Refused("the BMP file's palette is damaged (" + std::to_string(count) + " colours)");
        // Entries behind the 12-byte header are three bytes, the others four with the last one
        // ignored. Both store blue first.
        const unsigned entry = infoSize == 12 ? 3 : 4;
        ByteReader colors = in.sub(uint64_t(count) * entry);
        if (!in.ok()) return Refused("the BMP file's palette is truncated");
        for (uint32_t i = 0; i < count; ++i) {
            const uint8_t b = colors.u8(), g = colors.u8(), r = colors.u8();
            if (entry == 4) colors.u8();
            palette.push_back({r, g, b});
        }
    }

    // Rows are padded to whole 4-byte units: 5 pixels at 24 bits are 120 bits, and (120 + 31) / 32
    // * 4 gives 16 bytes.
    const uint64_t stride = (uint64_t(h.width) * h.bits + 31) / 32 * 4;
    // Uncompressed rows must all be there; run-length codes give at most 255
    // pixels for two bytes, or skip with a delta, so only a start is needed.
    if (pixelOffset > size || (!rle && (size - pixelOffset) / stride < uint64_t(h.height)))
        return Refused(Truncated("BMP"));
    ReadResult result;
    std::string error;
    if (!AllocatePicture(result.picture, uint64_t(h.width), uint64_t(h.height), 0, limits, "BMP", error))
        return Refused(error);
    result.picture.resolution = h.resolution;
    if (!in.seek(pixelOffset)) return Refused(Truncated("BMP"));
    if (rle) {
        if (!decodeBmpRle(in, h, palette, result.picture)) return Refused(Truncated("BMP"));
        result.ok = true;
        return result;
    }
    // The division above has already bounded this product by the file's size, so it cannot
    // overflow. The row pointers below rely on these bytes being there.
    if (!in.need(stride * uint64_t(h.height))) return Refused(Truncated("BMP"));

    // Uncompressed pixels use fixed masks, 5 bits a channel at 16 bits and 8 at 32, replacing
    // colour masks a longer header may have carried.
    if (!fields) {
        if (h.bits == 16) {
            h.masks[0] = 0x7C00;
            h.masks[1] = 0x03E0;
            h.masks[2] = 0x001F;
        } else if (h.bits == 32) {
            h.masks[0] = 0x00FF0000;
            h.masks[1] = 0x0000FF00;
            h.masks[2] = 0x000000FF;
            // Plain 32-bit rows keep their fourth byte unused, unless a
            // header of the newer kinds names it as alpha.
            if (!h.alphaMask) h.masks[3] = 0;
        }
    }
    const BmpChannel channels[4] = {BmpChannel(h.masks[0]), BmpChannel(h.masks[1]), BmpChannel(h.masks[2]),
                                    BmpChannel(h.alphaMask ? h.masks[3] : 0)};
    // value() scales by max and would give wrong shades for a mask with gaps.
    for (const BmpChannel& channel : channels)
        if (!channel.contiguous()) return Refused("the BMP file's colour masks are damaged");

    const size_t width = size_t(h.width);
    for (int64_t row = 0; row < h.height; ++row) {
        const uint8_t* from = in.here() + size_t(row) * stride;
        // The first stored row is the bottom of the picture unless the height was negative.
        const size_t y = h.topDown ? size_t(row) : size_t(h.height - 1 - row);
        uint8_t* to = result.picture.rgba.data() + y * width * 4;
        for (size_t x = 0; x < width; ++x, to += 4) {
            switch (h.bits) {
            // The leftmost pixel is the highest bit: x = 10 reads bit 5 of byte 1.
            case 1: putIndexed(to, palette, (from[x / 8] >> (7 - x % 8)) & 1); break;
            case 4: putIndexed(to, palette, (from[x / 2] >> ((x & 1) ? 0 : 4)) & 15); break;
            case 8: putIndexed(to, palette, from[x]); break;
            case 24:
                to[0] = from[x * 3 + 2];
                to[1] = from[x * 3 + 1];
                to[2] = from[x * 3];
                break;
            default: {
                // Words are little-endian. The top byte is made unsigned before its shift so that
                // it cannot run into the sign bit of an int.
                const uint32_t word = h.bits == 16 ? uint32_t(from[x * 2] | from[x * 2 + 1] << 8)
                                                   : uint32_t(from[x * 4] | from[x * 4 + 1] << 8 |
                                                              from[x * 4 + 2] << 16 | uint32_t(from[x * 4 + 3]) << 24);
                to[0] = channels[0].value(word, 0);
                to[1] = channels[1].value(word, 0);
                to[2] = channels[2].value(word, 0);
                to[3] = channels[3].value(word, 255);
            }
            }
        }
    }
    NoteAlpha(result.picture);
    result.ok = true;
    return result;
}

// Appends headers and rows to the output in file order. The height is written positive, so the
// rows must follow from the bottom up.
WriteResult WriteBMP(const PictureDescription& picture, std::vector<uint8_t>& out, const WriteOptions& options) {
    WriteResult result;
    // The header's sides are signed 32-bit fields, and a height above this limit would read back
    // as negative.
    if (!FitsSides(picture, 0x7FFFFFFF, "BMP", result)) return result;
    const bool alpha = options.saveAlpha && picture.hasAlpha;
    const unsigned bits = alpha ? 32 : 24;
    // The longer header is needed to hold the alpha mask.
    const uint32_t infoSize = alpha ? 108 : 40;
    const uint64_t stride = (uint64_t(picture.width) * bits + 31) / 32 * 4;
    const uint64_t pixelBytes = stride * picture.height;
    const uint64_t total = 14 + infoSize + pixelBytes;
    // The file size is stored in a 32-bit field at the start.
    if (total > 0xFFFFFFFFu) {
        result.error = "the picture is too large for a BMP file";
        return result;
    }
    out.reserve(size_t(total));
    ByteWriter w(out);
    w.text("BM");
    w.le32(uint32_t(total));
    w.le32(0);
    w.le32(14 + infoSize);
    w.le32(infoSize);
    w.le32(picture.width);
    w.le32(picture.height);
    w.le16(1);
    w.le16(bits);
    w.le32(alpha ? kBmpBitFields : kBmpRgb);
    w.le32(uint32_t(pixelBytes));
    // Turns pixels per inch into pixels per metre, rounded: 72 / 0.0254 + 0.5 is cut to 2835.
    const auto ppm = uint32_t(picture.resolution / 0.0254 + 0.5);
    w.le32(ppm);
    w.le32(ppm);
    w.le32(0);
    w.le32(0);
    if (alpha) {
        // The masks are for red, green, blue and alpha in little-endian words, which matches the
        // blue, green, red, alpha byte order of the rows below.
        w.le32(0x00FF0000);
        w.le32(0x0000FF00);
        w.le32(0x000000FF);
        w.le32(0xFF000000);
        w.text("BGRs"); // the sRGB colour space, stored little-endian
        // Fills the header to its declared size: 40 bytes of basic fields, 16 of masks, 4 of
        // colour space and these 48 make 108.
        w.zeros(36 + 12);
    }
    // At 24 bits, 5 pixels take 15 of a 16-byte stride and leave one byte to fill; at 32 bits
    // nothing is left.
    const size_t padding = size_t(stride - uint64_t(picture.width) * (bits / 8));
    for (uint32_t row = 0; row < picture.height; ++row) {
        const uint8_t* from = picture.rgba.data() + size_t(picture.height - 1 - row) * picture.width * 4;
        for (uint32_t x = 0; x < picture.width; ++x, from += 4) {
            w.u8(from[2]);
            w.u8(from[1]);
            w.u8(from[0]);
            if (alpha) w.u8(from[3]);
        }
        w.zeros(padding);
    }
    result.ok = true;
    return result;
}

} // namespace Zantiq::Orvella::Formats
