// Targa pictures, read from the format's public description: colour-mapped
// (8 and 16-bit indices into 15, 16, 24 or 32-bit colours), true colour (15,
// 16, 24, 32-bit) and greyscale (8-bit, 16-bit with alpha), plain or
// run-length coded, in any of the four row orders. Written as 24-bit, or
// 32-bit with 8 alpha bits when the picture has transparency to keep,
// run-length coded by default, top row first, with the version 2 footer.
#include "formats/format_support.h"
#include "formats/quantizer.h"

#include <algorithm>
#include <cstring>

namespace Zantiq::Orvella::Formats {

namespace {

constexpr char kTargaFooter[] = "TRUEVISION-XFILE.";

// A 15 or 16-bit Targa colour: five bits each of red, green and blue, the top
// bit as alpha when the picture says it has one.
void targa16(unsigned word, bool alpha, uint8_t* to) {
    to[0] = uint8_t(((word >> 10) & 31) * 255 / 31);
    to[1] = uint8_t(((word >> 5) & 31) * 255 / 31);
    to[2] = uint8_t((word & 31) * 255 / 31);
    to[3] = alpha ? ((word & 0x8000) ? 255 : 0) : 255;
}

// One pixel's bytes as RGBA; `alphaBits` from the descriptor.
void targaColor(const uint8_t* p, unsigned bytes, unsigned alphaBits, uint8_t* to) {
    switch (bytes) {
    case 2: targa16(unsigned(p[0] | p[1] << 8), alphaBits > 0, to); break;
    case 3:
        to[0] = p[2];
        to[1] = p[1];
        to[2] = p[0];
        to[3] = 255;
        break;
    default:
        to[0] = p[2];
        to[1] = p[1];
        to[2] = p[0];
        to[3] = alphaBits ? p[3] : 255;
    }
}

// A Targa header that holds together: known image and colour-map types,
// pixel depths the types allow, a colour map only where one is used.
bool plausibleTarga(const uint8_t* h, size_t size) {
    if (size < 18) return false;
    const unsigned mapType = h[1], imageType = h[2], mapEntryBits = h[7], depth = h[16];
    const unsigned width = h[12] | h[13] << 8, height = h[14] | h[15] << 8;
    if (mapType > 1 || width == 0 || height == 0 || (h[17] & 0xC0) != 0) return false;
    switch (imageType) {
    case 1:
    case 9:
        return mapType == 1 && (depth == 8 || depth == 16) &&
               (mapEntryBits == 15 || mapEntryBits == 16 || mapEntryBits == 24 || mapEntryBits == 32);
    case 2:
    case 10:
        return mapType == 0 && (depth == 15 || depth == 16 || depth == 24 || depth == 32);
    case 3:
    case 11:
        return mapType == 0 && (depth == 8 || depth == 16);
    default:
        return false;
    }
}

} // namespace

// A Targa file has no signature: it is told by the footer of the format's
// second version or by a header that holds together, the weakest check.
bool SniffTarga(const uint8_t* head, size_t size, const uint8_t* tail, size_t tailSize) {
    if (tail && tailSize >= 18 && std::memcmp(tail + tailSize - 18, "TRUEVISION-XFILE.\0", 18) == 0) return true;
    return plausibleTarga(head, size);
}

ReadResult ReadTarga(const uint8_t* data, size_t size, const ReadLimits& limits) {
    ByteReader in(data, size);
    const unsigned idLength = in.u8(), mapType = in.u8(), imageType = in.u8();
    const unsigned mapFirst = in.le16(), mapLength = in.le16(), mapBits = in.u8();
    in.skip(4);
    const unsigned width = in.le16(), height = in.le16(), depth = in.u8(), descriptor = in.u8();
    if (!in.ok()) return Refused(Truncated("Targa"));
    const bool coded = imageType >= 9;
    const unsigned kind = coded ? imageType - 8 : imageType;
    if (kind < 1 || kind > 3 || mapType > 1)
        return Refused("the Targa file's image type (" + std::to_string(imageType) + ") is not supported");
    const unsigned alphaBits = descriptor & 15;
    const bool rightToLeft = descriptor & 0x10, topDown = descriptor & 0x20;
    if (kind == 1 ? (depth != 8 && depth != 16) : kind == 2 ? (depth != 15 && depth != 16 && depth != 24 && depth != 32)
                                                            : (depth != 8 && depth != 16))
        return Refused("the Targa file's depth of " + std::to_string(depth) + " bits is not supported");
    in.skip(idLength);
    std::vector<std::array<uint8_t, 4>> palette;
    if (mapType == 1) {
        if (mapBits != 15 && mapBits != 16 && mapBits != 24 && mapBits != 32)
            return Refused("the Targa file's colour map is damaged (" + std::to_string(mapBits) + "-bit entries)");
        const unsigned entry = (mapBits + 7) / 8;
        ByteReader colors = in.sub(uint64_t(mapLength) * entry);
        if (!in.ok()) return Refused("the Targa file's colour map is truncated");
        // A colour map is only read for colour-mapped pictures; others skip it.
        if (kind == 1)
            for (unsigned i = 0; i < mapLength; ++i) {
                std::array<uint8_t, 4> c{};
                targaColor(colors.here(), entry, mapBits == 32 ? alphaBits : (mapBits == 16 ? alphaBits : 0), c.data());
                colors.skip(entry);
                palette.push_back(c);
            }
    }
    if (kind == 1 && palette.empty()) return Refused("the Targa file's colour map is missing");
    const unsigned bytes = (depth + 7) / 8;
    const uint64_t pixels = uint64_t(width) * height;
    // Plain data must be all there; a run-length packet of 1 + `bytes` bytes
    // gives at most 128 pixels.
    const uint64_t have = in.remaining();
    if (coded ? have / (1 + bytes) * 128 < pixels : have / bytes < pixels) return Refused(Truncated("Targa"));

    ReadResult result;
    std::string error;
    if (!AllocatePicture(result.picture, width, height, 0, limits, "Targa", error)) return Refused(error);
    auto put = [&](uint64_t i, const uint8_t* p) {
        const size_t row = size_t(i / width), column = size_t(i % width);
        const size_t y = topDown ? row : height - 1 - row;
        const size_t x = rightToLeft ? width - 1 - column : column;
        uint8_t* to = result.picture.rgba.data() + (y * width + x) * 4;
        if (kind == 1) {
            const unsigned index = bytes == 2 ? unsigned(p[0] | p[1] << 8) : p[0];
            if (index >= mapFirst && index - mapFirst < palette.size()) {
                std::memcpy(to, palette[index - mapFirst].data(), 4);
            } else {
                to[0] = to[1] = to[2] = 0;
                to[3] = 255;
            }
        } else if (kind == 3) {
            to[0] = to[1] = to[2] = p[0];
            to[3] = bytes == 2 ? p[1] : 255;
        } else {
            targaColor(p, bytes, alphaBits, to);
        }
    };
    uint64_t done = 0;
    while (done < pixels) {
        if (!coded) {
            put(done++, in.here());
            in.skip(bytes);
            continue;
        }
        const unsigned packet = in.u8();
        const uint64_t count = std::min<uint64_t>((packet & 0x7F) + 1, pixels - done);
        if (packet & 0x80) {
            if (!in.need(bytes)) break;
            for (uint64_t k = 0; k < count; ++k) put(done++, in.here());
            in.skip(bytes);
        } else {
            if (!in.need(uint64_t(bytes) * count)) break;
            for (uint64_t k = 0; k < count; ++k) {
                put(done++, in.here());
                in.skip(bytes);
            }
        }
        if (!in.ok()) break;
    }
    if (!in.ok() || done < pixels) return Refused(Truncated("Targa"));
    NoteAlpha(result.picture);
    result.ok = true;
    return result;
}

WriteResult WriteTarga(const PictureDescription& picture, std::vector<uint8_t>& out, const WriteOptions& options) {
    WriteResult result;
    if (!FitsSides(picture, 0xFFFF, "Targa", result)) return result;
    const bool alpha = options.saveAlpha && picture.hasAlpha;
    const unsigned bytes = alpha ? 4 : 3;
    // The most the rows can take: every pixel plus a packet byte for each.
    out.reserve(18 + size_t(picture.width) * picture.height * (bytes + 1) + 26);
    ByteWriter w(out);
    w.u8(0);
    w.u8(0);
    w.u8(options.compress ? 10 : 2);
    w.zeros(5);
    w.le16(0);
    w.le16(0);
    w.le16(picture.width);
    w.le16(picture.height);
    w.u8(bytes * 8);
    w.u8((alpha ? 8 : 0) | 0x20);
    auto pixel = [&](const uint8_t* p) {
        w.u8(p[2]);
        w.u8(p[1]);
        w.u8(p[0]);
        if (alpha) w.u8(p[3]);
    };
    auto same = [&](const uint8_t* a, const uint8_t* b) { return std::memcmp(a, b, bytes == 4 ? 4 : 3) == 0; };
    for (uint32_t y = 0; y < picture.height; ++y) {
        const uint8_t* row = picture.rgba.data() + size_t(y) * picture.width * 4;
        if (!options.compress) {
            for (uint32_t x = 0; x < picture.width; ++x) pixel(row + x * 4);
            continue;
        }
        // Packets stay within a row, as version 2 readers expect.
        for (uint32_t x = 0; x < picture.width;) {
            uint32_t run = 1;
            while (x + run < picture.width && run < 128 && same(row + (x + run) * 4, row + x * 4)) ++run;
            if (run > 1) {
                w.u8(0x80 | (run - 1));
                pixel(row + x * 4);
                x += run;
                continue;
            }
            uint32_t count = 1;
            while (x + count < picture.width && count < 128 &&
                   !(x + count + 1 < picture.width && same(row + (x + count) * 4, row + (x + count + 1) * 4)))
                ++count;
            w.u8(count - 1);
            for (uint32_t k = 0; k < count; ++k) pixel(row + (x + k) * 4);
            x += count;
        }
    }
    // The version 2 footer: no extension or developer area.
    w.le32(0);
    w.le32(0);
    w.bytes(kTargaFooter, sizeof kTargaFooter);
    result.ok = true;
    return result;
}

} // namespace Zantiq::Orvella::Formats
