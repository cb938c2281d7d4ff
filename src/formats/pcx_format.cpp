// PCX pictures, read from the format's public description: 1-bit, 1-bit in
// two to four planes and 4-bit with the header's 16-colour palette, 8-bit
// with the 256-colour palette at the file's end, and 24 and 32-bit in three
// or four planes; run-length coded or plain. Written as 24-bit in three
// run-length coded planes (alpha is not kept).
#include "formats/format_support.h"
#include "formats/quantizer.h"

#include <algorithm>

namespace Zantiq::Orvella::Formats {

namespace {

constexpr size_t kPcxHeaderSize = 128;

// Run-length decoding of a PCX stream: a run may carry on into the next
// line, so the decoder keeps its state from line to line.
class PcxDecoder {
public:
    PcxDecoder(ByteReader& in, bool coded) : mIn(in), mCoded(coded) {}
    bool line(uint8_t* to, size_t size) {
        if (!mCoded) return mIn.bytes(to, size);
        size_t done = 0;
        while (done < size) {
            if (mRun == 0) {
                const uint8_t b = mIn.u8();
                if (!mIn.ok()) return false;
                if ((b & 0xC0) == 0xC0) {
                    mRun = b & 0x3F;
                    mValue = mIn.u8();
                    if (!mIn.ok()) return false;
                } else {
                    mRun = 1;
                    mValue = b;
                }
                continue;
            }
            const size_t n = std::min(size - done, mRun);
            std::memset(to + done, mValue, n);
            done += n;
            mRun -= n;
        }
        return true;
    }

private:
    ByteReader& mIn;
    bool mCoded;
    size_t mRun = 0;
    uint8_t mValue = 0;
};

} // namespace

// A PCX file starts with its maker byte, a known version, coding and
// pixel depth.
bool SniffPCX(const uint8_t* head, size_t size, const uint8_t*, size_t) {
    return size >= 4 && head[0] == 0x0A && head[1] <= 5 && head[1] != 1 && head[2] <= 1 &&
           (head[3] == 1 || head[3] == 2 || head[3] == 4 || head[3] == 8);
}

ReadResult ReadPCX(const uint8_t* data, size_t size, const ReadLimits& limits) {
    ByteReader in(data, size);
    if (!in.need(kPcxHeaderSize)) return Refused(Truncated("PCX"));
    const uint8_t* h = in.here();
    if (h[0] != 0x0A) return Refused("the file is not a PCX picture");
    const unsigned encoding = h[2], bits = h[3], planes = h[65];
    const int xMin = int16_t(h[4] | h[5] << 8), yMin = int16_t(h[6] | h[7] << 8);
    const int xMax = int16_t(h[8] | h[9] << 8), yMax = int16_t(h[10] | h[11] << 8);
    const unsigned dpi = unsigned(h[12] | h[13] << 8);
    const size_t bytesPerLine = size_t(h[66] | h[67] << 8);
    if (encoding > 1) return Refused("the PCX file's encoding (" + std::to_string(encoding) + ") is not supported");
    if (xMax < xMin || yMax < yMin) return Refused("the PCX file declares a damaged size");
    const uint64_t width = uint64_t(xMax - xMin) + 1, height = uint64_t(yMax - yMin) + 1;
    const bool mono = bits == 1 && planes == 1;
    const bool ega = (bits == 1 && planes >= 2 && planes <= 4) || (bits == 4 && planes == 1);
    const bool paletted = bits == 8 && planes == 1;
    const bool direct = bits == 8 && (planes == 3 || planes == 4);
    if (!(mono || ega || paletted || direct))
        return Refused("the PCX file's layout (" + std::to_string(bits) + " bits in " + std::to_string(planes) +
                       " planes) is not supported");
    if (bytesPerLine < (width * bits + 7) / 8) return Refused("the PCX file's line length is damaged");

    std::vector<PaletteColor> palette;
    if (mono) {
        palette = {{0, 0, 0}, {255, 255, 255}};
    } else if (ega) {
        for (int i = 0; i < 16; ++i) palette.push_back({h[16 + i * 3], h[17 + i * 3], h[18 + i * 3]});
    } else if (paletted) {
        // 256 colours after a marker byte, at the very end of the file.
        if (size < kPcxHeaderSize + 769 || data[size - 769] != 0x0C)
            return Refused("the PCX file's 256-colour palette is missing or damaged");
        for (int i = 0; i < 256; ++i) {
            const uint8_t* c = data + size - 768 + i * 3;
            palette.push_back({c[0], c[1], c[2]});
        }
    }
    // Every two coded bytes give at most 63 bytes of lines: a file too short
    // for its declared size is refused before anything is allocated.
    const uint64_t dataBytes = size - kPcxHeaderSize - (paletted ? 769 : 0);
    const uint64_t needed = uint64_t(bytesPerLine) * planes * height;
    if (encoding == 1 ? dataBytes / 2 * 63 + 63 < needed : dataBytes < needed) return Refused(Truncated("PCX"));
    ReadResult result;
    std::string error;
    // The line buffer is bytesPerLine for each plane.
    const uint64_t lineBytes = uint64_t(bytesPerLine) * planes;
    if (!AllocatePicture(result.picture, width, height, lineBytes, limits, "PCX", error)) return Refused(error);
    if (dpi > 0) result.picture.resolution = dpi;
    in.skip(kPcxHeaderSize);
    // The palette at the end is not picture data.
    ByteReader pixels = in.sub(in.remaining() - (paletted ? 769 : 0));
    PcxDecoder decoder(pixels, encoding == 1);
    std::vector<uint8_t> line(static_cast<size_t>(lineBytes));
    for (size_t y = 0; y < height; ++y) {
        if (!decoder.line(line.data(), line.size())) return Refused(Truncated("PCX"));
        uint8_t* to = result.picture.rgba.data() + y * size_t(width) * 4;
        for (size_t x = 0; x < width; ++x, to += 4) {
            if (direct) {
                for (unsigned c = 0; c < planes; ++c) to[c] = line[c * bytesPerLine + x];
                continue;
            }
            unsigned index = 0;
            if (bits == 8) {
                index = line[x];
            } else if (bits == 4) {
                index = (line[x / 2] >> ((x & 1) ? 0 : 4)) & 15;
            } else {
                for (unsigned p = 0; p < planes; ++p)
                    index |= unsigned((line[p * bytesPerLine + x / 8] >> (7 - x % 8)) & 1) << p;
            }
            const PaletteColor& c = palette[std::min<size_t>(index, palette.size() - 1)];
            to[0] = c[0];
            to[1] = c[1];
            to[2] = c[2];
        }
    }
    NoteAlpha(result.picture);
    result.ok = true;
    return result;
}

WriteResult WritePCX(const PictureDescription& picture, std::vector<uint8_t>& out, const WriteOptions&) {
    WriteResult result;
    if (!FitsSides(picture, 0x7FFF, "PCX", result)) return result;
    const size_t bytesPerLine = (size_t(picture.width) + 1) & ~size_t(1);
    // The most the rows can take: two bytes for every sample.
    out.reserve(kPcxHeaderSize + bytesPerLine * 3 * 2 * picture.height);
    ByteWriter w(out);
    w.u8(0x0A);
    w.u8(5);
    w.u8(1);
    w.u8(8);
    w.le16(0);
    w.le16(0);
    w.le16(picture.width - 1);
    w.le16(picture.height - 1);
    const auto dpi = unsigned(std::clamp(picture.resolution + 0.5, 1.0, 65535.0));
    w.le16(dpi);
    w.le16(dpi);
    w.zeros(48);
    w.u8(0);
    w.u8(3);
    w.le16(unsigned(bytesPerLine));
    w.le16(1);
    w.zeros(kPcxHeaderSize - w.size());
    std::vector<uint8_t> plane(bytesPerLine, 0);
    for (uint32_t y = 0; y < picture.height; ++y) {
        const uint8_t* from = picture.rgba.data() + size_t(y) * picture.width * 4;
        for (int c = 0; c < 3; ++c) {
            for (size_t x = 0; x < picture.width; ++x) plane[x] = from[x * 4 + size_t(c)];
            // Runs stay within each plane's line.
            for (size_t x = 0; x < bytesPerLine;) {
                size_t run = 1;
                while (x + run < bytesPerLine && run < 63 && plane[x + run] == plane[x]) ++run;
                if (run > 1 || (plane[x] & 0xC0) == 0xC0) w.u8(0xC0 | unsigned(run));
                w.u8(plane[x]);
                x += run;
            }
        }
    }
    result.ok = true;
    return result;
}

} // namespace Zantiq::Orvella::Formats
