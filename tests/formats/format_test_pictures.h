// Pictures and byte builders the format tests share.
#pragma once

#include "formats/foreign_files.h"
#include "support/golden_image.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace format_tests {

using namespace Zantiq::Orvella::Formats;

// A picture whose every pixel differs from its neighbours: a gradient in red
// and green, a pattern in blue, and (with alpha) a ramp of transparency with
// fully clear and fully opaque pixels.
inline PictureDescription Pattern(uint32_t width, uint32_t height, bool alpha) {
    PictureDescription picture;
    picture.width = width;
    picture.height = height;
    picture.hasAlpha = alpha;
    picture.rgba.resize(size_t(width) * height * 4);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            uint8_t* p = &picture.rgba[(size_t(y) * width + x) * 4];
            p[0] = uint8_t(x * 255 / (width > 1 ? width - 1 : 1));
            p[1] = uint8_t(y * 255 / (height > 1 ? height - 1 : 1));
            p[2] = uint8_t((x * 7 + y * 13) & 0xFF);
            p[3] = alpha ? uint8_t((x + y) % 3 == 0 ? 0 : (x + y) % 3 == 1 ? 255 : 40 + (x * 11) % 200) : 255;
        }
    return picture;
}

// A picture of few colours (fits a GIF's table exactly).
inline PictureDescription FewColors(uint32_t width, uint32_t height) {
    PictureDescription picture = Pattern(width, height, false);
    for (size_t i = 0; i < picture.rgba.size(); i += 4) {
        picture.rgba[i] &= 0xE0;
        picture.rgba[i + 1] &= 0xE0;
        picture.rgba[i + 2] = 0x40;
    }
    return picture;
}

inline std::vector<uint8_t> Encode(const PictureDescription& picture, FileType type, const WriteOptions& options = {}) {
    std::vector<uint8_t> bytes;
    const WriteResult written = WritePicture(picture, type, bytes, options);
    if (!written.ok) bytes.clear();
    return bytes;
}

// Bytes built field by field, in either byte order.
struct Bytes {
    std::vector<uint8_t> data;
    Bytes& u8(unsigned v) {
        data.push_back(uint8_t(v));
        return *this;
    }
    Bytes& le16(unsigned v) { return u8(v & 0xFF).u8(v >> 8); }
    Bytes& le32(uint32_t v) { return le16(v & 0xFFFF).le16(v >> 16); }
    Bytes& be16(unsigned v) { return u8(v >> 8).u8(v & 0xFF); }
    Bytes& be32(uint32_t v) { return be16(v >> 16).be16(v & 0xFFFF); }
    Bytes& text(const std::string& s) {
        data.insert(data.end(), s.begin(), s.end());
        return *this;
    }
    Bytes& fill(size_t n, uint8_t v = 0) {
        data.insert(data.end(), n, v);
        return *this;
    }
    Bytes& list(std::initializer_list<unsigned> values) {
        for (unsigned v : values) u8(v);
        return *this;
    }
};

// Appends a PNG chunk: its length, type, data and CRC.
inline void PngChunk(Bytes& out, const char* type, const std::vector<uint8_t>& data) {
    out.text(orvella_test::PngChunk(type, std::string(data.begin(), data.end())));
}

// A PNG's signature and header chunk (not interlaced).
inline Bytes PngStart(uint32_t width, uint32_t height, unsigned depth, unsigned colorType) {
    Bytes png;
    png.list({0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'});
    PngChunk(png, "IHDR", Bytes().be32(width).be32(height).list({depth, colorType, 0, 0, 0}).data);
    return png;
}

// The JPEG with an EXIF block holding the orientation, in either byte order.
inline std::vector<uint8_t> WithExifOrientation(std::vector<uint8_t> jpeg, uint32_t orientation, bool little,
                                                unsigned type = 3) {
    Bytes exif;
    exif.text(std::string("Exif\0\0", 6));
    auto u16 = [&](unsigned v) { little ? exif.le16(v) : exif.be16(v); };
    auto u32 = [&](uint32_t v) { little ? exif.le32(v) : exif.be32(v); };
    exif.text(little ? "II" : "MM");
    u16(42);
    u32(8);
    u16(2);
    // A resolution unit before the orientation, as cameras write.
    u16(0x0128), u16(3), u32(1), u16(2), u16(0);
    // The orientation's value as its type stores it, from the field's first byte.
    u16(0x0112), u16(type), u32(1);
    if (type == 1 || type == 6 || type == 2)
        exif.list({uint8_t(orientation), 0, 0, 0});
    else if (type == 4 || type == 9)
        u32(orientation);
    else
        u16(orientation & 0xFFFF), u16(0);
    u32(0);
    Bytes segment;
    segment.list({0xFF, 0xE1}).be16(unsigned(exif.data.size() + 2));
    segment.data.insert(segment.data.end(), exif.data.begin(), exif.data.end());
    jpeg.insert(jpeg.begin() + 2, segment.data.begin(), segment.data.end());
    return jpeg;
}

inline ReadResult Read(const std::vector<uint8_t>& bytes, const ReadLimits& limits = {}) {
    return ReadPicture(bytes.data(), bytes.size(), FileType::None, limits);
}

// The RGBA of one pixel of a read picture.
inline std::vector<unsigned> Pixel(const PictureDescription& picture, uint32_t x, uint32_t y) {
    const uint8_t* p = &picture.rgba[(size_t(y) * picture.width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// A flat 8-bit CMYK PSD picture: `planes` are cyan, magenta, yellow and
// black with 255 for no ink, and `icc` (when not empty) is embedded as the
// file's profile.
inline std::vector<uint8_t> cmykPsd(const std::vector<uint8_t>& icc, const std::vector<std::vector<unsigned>>& planes,
                                    uint32_t w, uint32_t h) {
    Bytes b;
    b.text("8BPS").be16(1).fill(6).be16(4).be32(h).be32(w).be16(8).be16(4);
    b.be32(0);
    Bytes resources;
    if (!icc.empty()) {
        resources.text("8BIM").be16(0x040F).be16(0).be32(uint32_t(icc.size()));
        resources.data.insert(resources.data.end(), icc.begin(), icc.end());
        if (icc.size() % 2) resources.u8(0);
    }
    b.be32(uint32_t(resources.data.size()));
    b.data.insert(b.data.end(), resources.data.begin(), resources.data.end());
    b.be32(0).be16(0);
    for (const auto& plane : planes)
        for (unsigned v : plane) b.u8(v);
    return b.data;
}

// An uncompressed 8-bit CMYK TIFF picture (little-endian, one strip):
// `inks` are four bytes a pixel, cyan first, 255 for full ink, and `icc`
// (when not empty) is embedded as the file's profile.
inline std::vector<uint8_t> cmykTiff(const std::vector<uint8_t>& icc, const std::vector<uint8_t>& inks, uint32_t w,
                                     uint32_t h) {
    const bool profile = !icc.empty();
    const uint16_t entries = profile ? 12 : 11;
    const uint32_t ifd = 8, bits = ifd + 2 + entries * 12u + 4, pixels = bits + 8,
                   iccAt = pixels + uint32_t(inks.size());
    Bytes b;
    b.text("II").le16(42).le32(ifd);
    b.le16(entries);
    auto entry = [&](unsigned tag, unsigned type, uint32_t count, uint32_t value) {
        b.le16(tag).le16(type).le32(count);
        type == 3 && count == 1 ? b.le16(value).le16(0) : b.le32(value);
    };
    entry(256, 4, 1, w);
    entry(257, 4, 1, h);
    entry(258, 3, 4, bits);
    entry(259, 3, 1, 1);
    entry(262, 3, 1, 5);
    entry(273, 4, 1, pixels);
    entry(277, 3, 1, 4);
    entry(278, 4, 1, h);
    entry(279, 4, 1, uint32_t(inks.size()));
    entry(284, 3, 1, 1);
    entry(332, 3, 1, 1);
    if (profile) entry(34675, 7, uint32_t(icc.size()), iccAt);
    b.le32(0);
    b.le16(8).le16(8).le16(8).le16(8);
    b.data.insert(b.data.end(), inks.begin(), inks.end());
    b.data.insert(b.data.end(), icc.begin(), icc.end());
    return b.data;
}

// A CMYK conversion for readers that records the profiles it is asked with
// and the inks it converts, and gives pixel i of a row the RGB (10 + i, 20, 30).
struct RecordedCmyk {
    std::vector<std::vector<uint8_t>> asked;
    std::vector<uint8_t> inks;
    std::function<ReadLimits::CmykConversion(const std::vector<uint8_t>&)> hook() {
        return [this](const std::vector<uint8_t>& profile) {
            asked.push_back(profile);
            ReadLimits::CmykConversion conversion;
            conversion.rows = [this](const uint8_t* cmyk, size_t count, uint8_t* rgba) {
                inks.insert(inks.end(), cmyk, cmyk + count * 4);
                for (size_t i = 0; i < count; ++i)
                    rgba[i * 4] = uint8_t(10 + i), rgba[i * 4 + 1] = 20, rgba[i * 4 + 2] = 30;
            };
            return conversion;
        };
    }
};

// One layer record of a hand-made PSD: its rectangle, mode, opacity,
// clipping and flags, Pascal name, layer mask block (empty: none), additional
// blocks (key and data) and channels (id and samples, raw or coded as
// `compression` says).
struct PsdRecord {
    int32_t top = 0, left = 0, bottom = 0, right = 0;
    std::string blend = "norm";
    uint8_t opacity = 255, clipping = 0, flags = 0;
    std::string name;
    std::vector<uint8_t> mask;
    std::vector<std::pair<std::string, std::vector<uint8_t>>> blocks;
    std::vector<std::pair<int, std::vector<uint8_t>>> channels;
    uint16_t compression = 0;
};

// A group section block ('lsct'): its type (1 open, 2 closed, 3 the divider
// below the members), then the group's mode when given.
inline std::vector<uint8_t> PsdSectionBlock(uint32_t type, const std::string& mode = "") {
    Bytes b;
    b.be32(type);
    if (!mode.empty()) b.text("8BIM").text(mode);
    return b.data;
}

// A version 1 PSD of `mode` (1 grey, 3 RGB, 4 CMYK) and `depth` bits a
// channel with those layer records, bottom first, every channel raw, and a
// flattened picture of `channels` planes of 255; with `deepBlock` the layers
// stand in an 'Lr16' block after the global layer mask, as deeper files keep
// them.
inline std::vector<uint8_t> LayeredPsd(uint32_t w, uint32_t h, unsigned mode, unsigned channels,
                                       const std::vector<PsdRecord>& records, unsigned depth = 8,
                                       bool deepBlock = false) {
    Bytes info;
    info.be16(unsigned(records.size()));
    for (const PsdRecord& r : records) {
        info.be32(uint32_t(r.top)).be32(uint32_t(r.left)).be32(uint32_t(r.bottom)).be32(uint32_t(r.right));
        info.be16(unsigned(r.channels.size()));
        for (const auto& channel : r.channels) info.be16(uint16_t(channel.first)).be32(uint32_t(2 + channel.second.size()));
        info.text("8BIM").text(r.blend).u8(r.opacity).u8(r.clipping).u8(r.flags).u8(0);
        Bytes extra;
        extra.be32(uint32_t(r.mask.size()));
        extra.data.insert(extra.data.end(), r.mask.begin(), r.mask.end());
        extra.be32(0);
        const size_t named = std::min<size_t>(r.name.size(), 255);
        extra.u8(unsigned(named)).text(r.name.substr(0, named)).fill((4 - (named + 1) % 4) % 4);
        for (const auto& block : r.blocks) {
            extra.text("8BIM").text(block.first).be32(uint32_t(block.second.size()));
            extra.data.insert(extra.data.end(), block.second.begin(), block.second.end());
        }
        info.be32(uint32_t(extra.data.size()));
        info.data.insert(info.data.end(), extra.data.begin(), extra.data.end());
    }
    for (const PsdRecord& r : records)
        for (const auto& channel : r.channels) {
            info.be16(r.compression);
            info.data.insert(info.data.end(), channel.second.begin(), channel.second.end());
        }
    if (info.data.size() % 2) info.u8(0);
    Bytes b;
    b.text("8BPS").be16(1).fill(6).be16(channels).be32(h).be32(w).be16(depth).be16(mode);
    b.be32(0).be32(0);
    if (deepBlock) {
        b.be32(uint32_t(4 + 4 + 12 + info.data.size())).be32(0).be32(0);
        b.text("8BIMLr16").be32(uint32_t(info.data.size()));
    } else {
        b.be32(uint32_t(4 + info.data.size() + 4)).be32(uint32_t(info.data.size()));
    }
    b.data.insert(b.data.end(), info.data.begin(), info.data.end());
    if (!deepBlock) b.be32(0);
    b.be16(0).fill(size_t(w) * h * channels * depth / 8, 255);
    return b.data;
}

} // namespace format_tests
