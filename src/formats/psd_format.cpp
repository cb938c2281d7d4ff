// Layered PSD files, read and written from the format's public description.
// Read: version 1 files of 8 or 16 bits a channel in greyscale, RGB, CMYK
// or indexed colour (layers and picture), raw, PackBits- or ZIP-coded
// channels; each layer with its name (the Unicode one when present), place,
// opacity, visibility and blend mode, mapped to a composite method where one
// matches, and its layer mask, and the groups around the layers; layer
// channels raw, PackBits-coded or
// ZIP-coded (zlib, with or without row prediction); a file whose layer
// records or layer channel data are damaged opens as its merged picture alone. Written: 8-bit RGB with
// each layer's colour and alpha channels, its mask, the groups around the
// layers (passing them through), and the flattened picture, PackBits-coded
// unless asked otherwise.
#include "formats/format_support.h"
#include "formats/psd_blend_modes.h"
#include "formats/psd_layers_read.h"

#include <zlib.h>

#include <algorithm>
#include <map>

namespace Zantiq::Orvella::Formats {

namespace {

constexpr unsigned kPsdGray = 1, kPsdIndexed = 2, kPsdRGB = 3, kPsdCMYK = 4;
constexpr int kPsdAlphaChannel = -1;
constexpr int kPsdMaskChannel = -2;
constexpr int kPsdRealMaskChannel = -3;
constexpr uint8_t kPsdMaskRelative = 0x01, kPsdMaskDisabled = 0x02;
// Channel compressions: raw, PackBits, ZIP, ZIP of row differences.
constexpr unsigned kPsdRaw = 0, kPsdPackBits = 1, kPsdZip = 2, kPsdZipPredicted = 3;
constexpr uint8_t kPsdHidden = 0x02;
// A record's pixels mean nothing (a group's records), with the bit that says
// the flag is set.
constexpr uint8_t kPsdNoPixels = 0x18;
// The name the divider below a group's members takes.
constexpr const char* kPsdGroupEndName = "</Layer group>";
// The largest side a version 1 file holds.
constexpr uint32_t kPsdMostSide = 30000;


// The Pascal name: bytes above 127 are taken as Latin-1.
std::string psdLatinName(const uint8_t* bytes, size_t length) {
    std::string name;
    for (size_t i = 0; i < length; ++i) PsdAppendUtf8(name, bytes[i]);
    return name;
}

std::vector<uint16_t> psdUtf16(const std::string& text) {
    std::vector<uint16_t> units;
    for (size_t i = 0; i < text.size();) {
        const uint8_t b = uint8_t(text[i]);
        uint32_t c = b;
        int more = 0;
        if (b >= 0xF0) {
            c = b & 7;
            more = 3;
        } else if (b >= 0xE0) {
            c = b & 15;
            more = 2;
        } else if (b >= 0xC0) {
            c = b & 31;
            more = 1;
        }
        ++i;
        for (int k = 0; k < more && i < text.size(); ++k, ++i) c = c << 6 | (uint8_t(text[i]) & 0x3F);
        if (c >= 0x10000) {
            c -= 0x10000;
            units.push_back(uint16_t(0xD800 + (c >> 10)));
            units.push_back(uint16_t(0xDC00 + (c & 0x3FF)));
        } else {
            units.push_back(uint16_t(c));
        }
    }
    return units;
}

struct PsdChannelInfo {
    int id;
    uint64_t length;
};

struct PsdLayerRecord {
    int64_t top, left, bottom, right;
    std::vector<PsdChannelInfo> channels;
    uint32_t blend;
    uint8_t opacity;
    uint8_t clipping = 0;
    uint8_t flags;
    std::string name;
    PsdLayerExtras extras;
    // The layer mask's place, default and flags, when it has one.
    bool hasMask = false;
    int64_t maskTop = 0, maskLeft = 0, maskBottom = 0, maskRight = 0;
    uint8_t maskDefault = 255, maskFlags = 0;
    uint64_t width() const { return uint64_t(right - left); }
    uint64_t height() const { return uint64_t(bottom - top); }
    uint64_t maskWidth() const { return uint64_t(maskRight - maskLeft); }
    uint64_t maskHeight() const { return uint64_t(maskBottom - maskTop); }
};

// The least number of bytes coded data can take for `size` bytes of samples:
// PackBits gives at most 128 bytes for two.
uint64_t psdLeastCoded(uint64_t size) {
    return (size + 127) / 128 * 2;
}

using PsdCmykRows = std::function<void(const uint8_t* cmyk, size_t count, uint8_t* rgba)>;

// Turns planes of a colour mode into RGBA. CMYK planes hold 255 for no ink;
// with `cmyk`, they go through that conversion instead of the plain one.
void psdPlanesToRGBA(unsigned mode, const std::map<int, std::vector<uint8_t>>& planes, size_t count,
                     uint8_t* rgba, const std::vector<uint8_t>* palette, const PsdCmykRows* cmyk = nullptr) {
    auto plane = [&](int id) -> const uint8_t* {
        auto found = planes.find(id);
        return found == planes.end() || found->second.size() < count ? nullptr : found->second.data();
    };
    const uint8_t* alpha = plane(kPsdAlphaChannel);
    const uint8_t* c0 = plane(0);
    const uint8_t* c1 = plane(1);
    const uint8_t* c2 = plane(2);
    const uint8_t* c3 = plane(3);
    if (mode == kPsdCMYK && cmyk != nullptr && *cmyk) {
        // Ink amounts, a band at a time, through the colour management.
        constexpr size_t kBand = 4096;
        std::vector<uint8_t> inks(std::min(count, kBand) * 4);
        for (size_t at = 0; at < count; at += kBand) {
            const size_t n = std::min(kBand, count - at);
            for (size_t i = 0; i < n; ++i) {
                const size_t k = at + i;
                inks[i * 4 + 0] = uint8_t(255 - (c0 ? c0[k] : 255));
                inks[i * 4 + 1] = uint8_t(255 - (c1 ? c1[k] : 255));
                inks[i * 4 + 2] = uint8_t(255 - (c2 ? c2[k] : 255));
                inks[i * 4 + 3] = uint8_t(255 - (c3 ? c3[k] : 255));
            }
            (*cmyk)(inks.data(), n, rgba + at * 4);
            for (size_t i = 0; i < n; ++i)
                rgba[(at + i) * 4 + 3] = alpha ? alpha[at + i] : 255;
        }
        return;
    }
    for (size_t i = 0; i < count; ++i, rgba += 4) {
        switch (mode) {
        case kPsdGray: rgba[0] = rgba[1] = rgba[2] = c0 ? c0[i] : 0; break;
        case kPsdIndexed:
            for (int k = 0; k < 3; ++k)
                rgba[k] = c0 && palette && palette->size() >= 768 ? (*palette)[size_t(k) * 256 + c0[i]] : 0;
            break;
        case kPsdCMYK: {
            const unsigned k = c3 ? c3[i] : 255;
            rgba[0] = uint8_t(((c0 ? c0[i] : 255) * k + 127) / 255);
            rgba[1] = uint8_t(((c1 ? c1[i] : 255) * k + 127) / 255);
            rgba[2] = uint8_t(((c2 ? c2[i] : 255) * k + 127) / 255);
            break;
        }
        default:
            rgba[0] = c0 ? c0[i] : 0;
            rgba[1] = c1 ? c1[i] : 0;
            rgba[2] = c2 ? c2[i] : 0;
        }
        rgba[3] = alpha ? alpha[i] : 255;
    }
}

// The layer records of the layer section; false when damaged.
bool psdReadRecords(ByteReader& in, int count, std::vector<PsdLayerRecord>& records, std::string& error) {
    for (int i = 0; i < count; ++i) {
        PsdLayerRecord r;
        r.top = int32_t(in.be32());
        r.left = int32_t(in.be32());
        r.bottom = int32_t(in.be32());
        r.right = int32_t(in.be32());
        const unsigned channels = in.be16();
        if (!in.ok()) break;
        if (channels > 56) {
            error = "the PSD file's layer " + std::to_string(i + 1) + " has a damaged channel count";
            return false;
        }
        for (unsigned c = 0; c < channels; ++c) {
            const int id = int16_t(in.be16());
            r.channels.push_back({id, in.be32()});
        }
        if (in.be32() != PsdKey("8BIM") && in.ok()) {
            error = "the PSD file's layer " + std::to_string(i + 1) + " is damaged";
            return false;
        }
        r.blend = in.be32();
        r.opacity = in.u8();
        r.clipping = in.u8();
        r.flags = in.u8();
        in.u8();
        ByteReader extra = in.sub(in.be32());
        ByteReader maskData = extra.sub(extra.be32());
        if (maskData.size() >= 20) {
            r.maskTop = int32_t(maskData.be32());
            r.maskLeft = int32_t(maskData.be32());
            r.maskBottom = int32_t(maskData.be32());
            r.maskRight = int32_t(maskData.be32());
            r.maskDefault = maskData.u8();
            r.maskFlags = maskData.u8();
            r.hasMask = maskData.ok();
            if (r.hasMask && (r.maskBottom < r.maskTop || r.maskRight < r.maskLeft)) {
                error = "the PSD file's layer " + std::to_string(i + 1) + " has a damaged mask size";
                return false;
            }
        }
        extra.skip(extra.be32()); // blending ranges
        const unsigned nameLength = extra.u8();
        if (extra.need(nameLength)) r.name = psdLatinName(extra.here(), nameLength);
        extra.skip(nameLength);
        // The Pascal name is padded to a multiple of four with its length byte.
        extra.skip((4 - (nameLength + 1) % 4) % 4);
        while (extra.ok() && extra.remaining() >= 12) {
            const uint32_t signature = extra.be32();
            const uint32_t key = extra.be32();
            if (signature != PsdKey("8BIM") && signature != PsdKey("8B64")) break;
            ByteReader block = extra.sub(extra.be32());
            if (extra.ok()) PsdReadLayerBlock(key, block, r.extras);
        }
        if (r.extras.hasUnicodeName) r.name = r.extras.unicodeName;
        if (!in.ok()) break;
        if (r.bottom < r.top || r.right < r.left) {
            error = "the PSD file's layer " + std::to_string(i + 1) + " has a damaged size";
            return false;
        }
        records.push_back(std::move(r));
    }
    if (!in.ok()) {
        error = "the PSD file's layer " + std::to_string(records.size() + 1) + " runs past the layer information";
        return false;
    }
    return true;
}

struct PsdHeader {
    unsigned channels, depth, mode;
    uint64_t width, height;
};

// What is kept of an area of a layer (its pixels or its mask) in picture
// coordinates, and where that part starts in the area's own rows and columns.
// An area no document could hold (a side beyond the largest) keeps only what
// lies on the picture; any other area is kept whole, off the picture too.
struct PsdKept {
    int64_t top = 0, left = 0;
    uint64_t width = 0, height = 0;
    // Where the kept part starts in the area.
    uint64_t fromRow = 0, fromColumn = 0;
    bool cropped = false;
};

PsdKept psdKeptArea(int64_t top, int64_t left, int64_t bottom, int64_t right, uint64_t pictureWidth,
                    uint64_t pictureHeight) {
    PsdKept kept;
    kept.top = top;
    kept.left = left;
    kept.width = uint64_t(right - left);
    kept.height = uint64_t(bottom - top);
    if (kept.width <= kMostPictureSide && kept.height <= kMostPictureSide) return kept;
    kept.cropped = true;
    const int64_t w = int64_t(pictureWidth), h = int64_t(pictureHeight);
    const int64_t t = std::clamp<int64_t>(top, 0, h), l = std::clamp<int64_t>(left, 0, w);
    const int64_t b = std::clamp<int64_t>(bottom, t, h), r = std::clamp<int64_t>(right, l, w);
    kept.top = t;
    kept.left = l;
    // Nothing on the picture: no pixels at all.
    kept.width = b > t ? uint64_t(r - l) : 0;
    kept.height = r > l ? uint64_t(b - t) : 0;
    kept.fromRow = uint64_t(t - top);
    kept.fromColumn = uint64_t(l - left);
    return kept;
}

// The fewest bytes after its compression word that a channel of `width` x
// `height` samples can be stored in: a PackBits row holds at most 128 bytes
// in two, after its two-byte count, and zlib packs at most 1032 bytes into
// one. A length a file states below this cannot hold the channel.
uint64_t psdLeastChannelBytes(unsigned compression, uint64_t width, uint64_t height, unsigned bytesPerSample) {
    const uint64_t rowBytes = width * bytesPerSample;
    switch (compression) {
    case kPsdRaw: return rowBytes * height;
    case kPsdPackBits: return height * (2 + psdLeastCoded(rowBytes));
    case kPsdZip:
    case kPsdZipPredicted: return rowBytes * height / 1032;
    default: return 0;
    }
}

// Undoes the row prediction of one ZIP-coded row: each sample was stored as
// its difference from the one before it.
void psdUndoPrediction(uint8_t* row, uint64_t width, unsigned bytesPerSample) {
    if (bytesPerSample == 1) {
        for (uint64_t x = 1; x < width; ++x) row[x] = uint8_t(row[x] + row[x - 1]);
        return;
    }
    for (uint64_t x = 1; x < width; ++x) {
        const unsigned previous = unsigned(row[(x - 1) * 2]) << 8 | row[(x - 1) * 2 + 1];
        const unsigned value = (previous + (unsigned(row[x * 2]) << 8 | row[x * 2 + 1])) & 0xFFFF;
        row[x * 2] = uint8_t(value >> 8);
        row[x * 2 + 1] = uint8_t(value);
    }
}

// Inflates a ZIP-coded channel a row at a time into `row`, handing each row
// to `take`; false when the data is damaged or gives another number of
// bytes than `rows` rows.
template <class Take>
bool psdInflateRows(const ByteReader& data, uint8_t* row, size_t rowBytes, uint64_t rows, Take&& take) {
    if (data.remaining() > 0xFFFFFFFFu || rowBytes > 0xFFFFFFFFu) return false;
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) return false;
    stream.next_in = const_cast<Bytef*>(data.here());
    stream.avail_in = uInt(data.remaining());
    int status = Z_OK;
    bool whole = true;
    for (uint64_t y = 0; whole && y < rows; ++y) {
        stream.next_out = row;
        stream.avail_out = uInt(rowBytes);
        while (stream.avail_out > 0 && status == Z_OK) status = inflate(&stream, Z_NO_FLUSH);
        whole = stream.avail_out == 0 && (status == Z_OK || (status == Z_STREAM_END && y + 1 == rows));
        if (whole) take(y);
    }
    // Nothing may follow the last row.
    if (whole && status == Z_OK) {
        uint8_t more = 0;
        stream.next_out = &more;
        stream.avail_out = 1;
        while (status == Z_OK && stream.avail_out == 1) status = inflate(&stream, Z_NO_FLUSH);
        whole = status == Z_STREAM_END && stream.avail_out == 1;
    }
    inflateEnd(&stream);
    return whole && status == Z_STREAM_END;
}

// One channel of a layer (width x height samples of 8 or 16 bits, rounded to
// 8 bits) from its own byte range: its compression, then its data. Only the
// kept part is held, kept.width x kept.height samples at `to`, `stride` bytes
// apart; rows below it are not decoded. "" when read, else why not.
std::string psdReadChannel(ByteReader data, uint64_t width, uint64_t height, unsigned bytesPerSample,
                           const PsdKept& kept, uint8_t* to, size_t stride, std::vector<uint8_t>& scratch) {
    const unsigned compression = data.be16();
    if (!data.ok()) return Truncated("PSD");
    if (compression > kPsdZipPredicted)
        return "a compression (" + std::to_string(compression) + ") that is not supported";
    // What the stated length can hold decides before anything is made.
    if (data.remaining() < psdLeastChannelBytes(compression, width, height, bytesPerSample)) return Truncated("PSD");
    const uint64_t rowBytes = width * bytesPerSample;
    scratch.resize(size_t(rowBytes));
    // The kept columns of the row in `scratch`, when the row is kept.
    const auto keep = [&](uint64_t y) {
        if (y < kept.fromRow || y - kept.fromRow >= kept.height) return;
        uint8_t* line = to + (y - kept.fromRow) * kept.width * stride;
        const uint8_t* from = scratch.data() + kept.fromColumn * bytesPerSample;
        if (bytesPerSample == 1 && stride == 1) {
            std::copy(from, from + kept.width, line);
            return;
        }
        for (uint64_t x = 0; x < kept.width; ++x)
            line[x * stride] = bytesPerSample == 1 ? from[x] : Sample16To8(unsigned(from[x * 2]) << 8 | from[x * 2 + 1]);
    };
    if (compression == kPsdZip || compression == kPsdZipPredicted) {
        const bool read = psdInflateRows(data, scratch.data(), size_t(rowBytes), height, [&](uint64_t y) {
            if (compression == kPsdZipPredicted) psdUndoPrediction(scratch.data(), width, bytesPerSample);
            keep(y);
        });
        return read ? std::string() : "damaged ZIP-coded channel data";
    }
    const uint64_t rows = kept.fromRow + kept.height;
    if (compression == kPsdRaw) {
        for (uint64_t y = 0; y < rows; ++y) {
            if (y < kept.fromRow) {
                data.skip(rowBytes);
                continue;
            }
            if (!data.bytes(scratch.data(), size_t(rowBytes))) return "damaged channel data";
            keep(y);
        }
        return {};
    }
    std::vector<uint16_t> rowCounts(static_cast<size_t>(height));
    for (uint16_t& count : rowCounts) count = data.be16();
    for (uint64_t y = 0; y < rows; ++y) {
        ByteReader row = data.sub(rowCounts[size_t(y)]);
        if (!data.ok()) return "damaged channel data";
        if (y < kept.fromRow) continue;
        if (!UnpackBitsRow(row, scratch.data(), size_t(rowBytes))) return "damaged channel data";
        keep(y);
    }
    return {};
}

// Refuses, from the lengths the records state and before any plane is made,
// a layer section that cannot hold its channels: their lengths together
// beyond the section, or a channel shorter than its samples can be stored in.
bool psdChannelsFit(const ByteReader& layerInfo, const std::vector<PsdLayerRecord>& records, const PsdHeader& header,
                    std::string& error) {
    uint64_t total = 0;
    for (const PsdLayerRecord& r : records)
        for (const PsdChannelInfo& channel : r.channels) total += channel.length;
    if (total > layerInfo.remaining()) {
        error = Truncated("PSD");
        return false;
    }
    uint64_t at = layerInfo.position();
    for (const PsdLayerRecord& r : records) {
        const bool pixels = r.extras.section == PsdSection::none && r.extras.adjustment.empty();
        for (const PsdChannelInfo& channel : r.channels) {
            const uint64_t from = at;
            at += channel.length;
            const bool mask = channel.id == kPsdMaskChannel && r.hasMask;
            if (!pixels || (!mask && (channel.id < kPsdAlphaChannel || channel.id >= int(header.channels))))
                continue;
            const uint64_t w = mask ? r.maskWidth() : r.width(), h = mask ? r.maskHeight() : r.height();
            if (w == 0 || h == 0) continue;
            ByteReader data(layerInfo.here() - layerInfo.position() + from, size_t(channel.length));
            const unsigned compression = data.be16();
            if (!data.ok() || data.remaining() < psdLeastChannelBytes(compression, w, h, header.depth / 8)) {
                error = Truncated("PSD");
                return false;
            }
        }
    }
    return true;
}

// The rows of one layer channel, decoded in order from its own byte range
// (its compression word first), so that a layer decodes a row of each of its
// channels at a time. ZIP-coded channels keep their stream open between rows.
class PsdChannelRows {
public:
    PsdChannelRows() = default;
    PsdChannelRows(const PsdChannelRows&) = delete;
    PsdChannelRows& operator=(const PsdChannelRows&) = delete;
    ~PsdChannelRows() {
        if (mInflating) inflateEnd(&mStream);
    }

    // "" when the rows can be read, else why not; nothing is decoded yet.
    std::string start(ByteReader data, uint64_t width, uint64_t height, unsigned bytesPerSample) {
        mCompression = data.be16();
        if (!data.ok()) return Truncated("PSD");
        if (mCompression > kPsdZipPredicted)
            return "a compression (" + std::to_string(mCompression) + ") that is not supported";
        if (data.remaining() < psdLeastChannelBytes(mCompression, width, height, bytesPerSample))
            return Truncated("PSD");
        mWidth = width;
        mBytesPerSample = bytesPerSample;
        mRowBytes = width * bytesPerSample;
        if (mCompression == kPsdPackBits) {
            mCounts.resize(static_cast<size_t>(height));
            for (uint16_t& count : mCounts) count = data.be16();
        }
        if (mCompression == kPsdZip || mCompression == kPsdZipPredicted) {
            if (data.remaining() > 0xFFFFFFFFu || mRowBytes > 0xFFFFFFFFu || inflateInit(&mStream) != Z_OK)
                return kDamagedZip;
            mInflating = true;
            mStream.next_in = const_cast<Bytef*>(data.here());
            mStream.avail_in = uInt(data.remaining());
        }
        mData = data;
        return {};
    }

    // The next row's samples into `row` (mRowBytes of them); "" when read.
    // With `skip` the row is passed over (not decoded where it need not be).
    std::string next(uint8_t* row, bool skip) {
        const uint64_t y = mRow++;
        if (mInflating) {
            mStream.next_out = row;
            mStream.avail_out = uInt(mRowBytes);
            while (mStream.avail_out > 0 && mStatus == Z_OK) mStatus = inflate(&mStream, Z_NO_FLUSH);
            if (mStream.avail_out != 0 || (mStatus != Z_OK && mStatus != Z_STREAM_END)) return kDamagedZip;
            if (mCompression == kPsdZipPredicted && !skip) psdUndoPrediction(row, mWidth, mBytesPerSample);
            return {};
        }
        if (mCompression == kPsdRaw) {
            if (skip ? !mData.skip(mRowBytes) : !mData.bytes(row, size_t(mRowBytes))) return kDamaged;
            return {};
        }
        ByteReader coded = mData.sub(mCounts[size_t(y)]);
        if (!mData.ok() || (!skip && !UnpackBitsRow(coded, row, size_t(mRowBytes)))) return kDamaged;
        return {};
    }

    // After the rows wanted: a ZIP stream must give exactly `height` rows
    // (`scratch` takes the rest). "" when it does.
    std::string finish(uint64_t height, uint8_t* scratch) {
        if (!mInflating) return {};
        while (mRow < height)
            if (const std::string problem = next(scratch, true); !problem.empty()) return problem;
        if (mStatus == Z_OK) {
            uint8_t more = 0;
            mStream.next_out = &more;
            mStream.avail_out = 1;
            while (mStatus == Z_OK && mStream.avail_out == 1) mStatus = inflate(&mStream, Z_NO_FLUSH);
            if (mStream.avail_out != 1) return kDamagedZip;
        }
        return mStatus == Z_STREAM_END ? std::string() : kDamagedZip;
    }

private:
    static constexpr const char* kDamaged = "damaged channel data";
    static constexpr const char* kDamagedZip = "damaged ZIP-coded channel data";
    ByteReader mData{nullptr, 0};
    unsigned mCompression = kPsdRaw;
    uint64_t mWidth = 0, mRowBytes = 0, mRow = 0;
    unsigned mBytesPerSample = 1;
    std::vector<uint16_t> mCounts;
    z_stream mStream{};
    bool mInflating = false;
    int mStatus = Z_OK;
};

// A layer channel whose rows are read one at a time.
struct PsdLayerChannel {
    int id;
    PsdChannelRows rows;
};

// How a layer's channels are read: the record's size, the parts of the
// layer and of its mask that are kept, and whether the channels' samples go
// straight into their bytes of the layer's pixels (grey and RGB) or through
// a row of planes converted to RGBA (other modes).
struct PsdLayerPlan {
    uint64_t width, height;
    PsdKept kept, maskKept;
    unsigned bytesPerSample;
    bool direct;
    int colours;

    PsdLayerPlan(const PsdHeader& header, const PsdLayerRecord& record)
        : width(record.width()), height(record.height()),
          kept(psdKeptArea(record.top, record.left, record.bottom, record.right, header.width, header.height)),
          maskKept(psdKeptArea(record.maskTop, record.maskLeft, record.maskBottom, record.maskRight, header.width,
                               header.height)),
          bytesPerSample(header.depth / 8), direct(header.mode == kPsdRGB || header.mode == kPsdGray),
          colours(header.mode == kPsdRGB ? 3 : 1) {}
    uint64_t count() const { return kept.width * kept.height; }
};

// Says in `error` what is wrong with the layer's data; false.
bool psdLayerDamaged(const LayerDescription& layer, const std::string& problem, std::string& error) {
    error = problem == Truncated("PSD") ? problem : "the PSD file's layer \"" + layer.name + "\" has " + problem;
    return false;
}

// Takes each channel's byte range from `in`: the layer mask's channel is
// read whole into the layer's mask, the rows of the channels the layer shows
// are started; the others are passed over. False when damaged.
bool psdStartLayerChannels(ByteReader& in, const PsdHeader& header, const PsdLayerRecord& record,
                           const PsdLayerPlan& plan, LayerDescription& layer,
                           std::vector<std::unique_ptr<PsdLayerChannel>>& channels, std::vector<uint8_t>& scratch,
                           std::string& error) {
    for (const PsdChannelInfo& channel : record.channels) {
        ByteReader data = in.sub(channel.length);
        if (!in.ok()) {
            error = Truncated("PSD");
            return false;
        }
        const bool mask = channel.id == kPsdMaskChannel && record.hasMask;
        // Other masks (vector and real user masks) are not read.
        if (!mask && (channel.id < kPsdAlphaChannel || channel.id >= int(header.channels) || plan.count() == 0))
            continue;
        // Channels beyond the mode's colours and alpha mean nothing to the layer.
        if (!mask && plan.direct && channel.id >= plan.colours) continue;
        if (mask) {
            const PsdKept& maskKept = plan.maskKept;
            if (record.maskWidth() == 0 || record.maskHeight() == 0 || maskKept.width == 0 || maskKept.height == 0)
                continue;
            layer.mask.gray.assign(size_t(maskKept.width * maskKept.height), 0);
            const std::string problem = psdReadChannel(data, record.maskWidth(), record.maskHeight(),
                                                       plan.bytesPerSample, maskKept, layer.mask.gray.data(), 1,
                                                       scratch);
            if (!problem.empty()) return psdLayerDamaged(layer, problem, error);
            continue;
        }
        auto rows = std::make_unique<PsdLayerChannel>();
        rows->id = channel.id;
        if (const std::string problem = rows->rows.start(data, plan.width, plan.height, plan.bytesPerSample);
            !problem.empty())
            return psdLayerDamaged(layer, problem, error);
        channels.push_back(std::move(rows));
    }
    return true;
}

// The layer's mask as its record places it; a mask whose channel is missing
// shows what its default shows.
void psdTakeLayerMask(const PsdLayerRecord& record, const PsdKept& maskKept, LayerDescription& layer) {
    layer.hasMask = true;
    layer.mask.left = int(maskKept.left);
    layer.mask.top = int(maskKept.top);
    layer.mask.width = uint32_t(maskKept.width);
    layer.mask.height = uint32_t(maskKept.height);
    layer.mask.outside = record.maskDefault;
    layer.mask.disabled = (record.maskFlags & kPsdMaskDisabled) != 0;
    layer.mask.relative = (record.maskFlags & kPsdMaskRelative) != 0;
    layer.mask.gray.resize(size_t(maskKept.width * maskKept.height), record.maskDefault);
}

// The next row of every channel, decoded in order (into `scratch`); when
// `row` is given, its kept samples become the row's RGBA pixels, directly or
// through `planes`. "" when read, else what is wrong.
std::string psdReadLayerRow(const std::vector<std::unique_ptr<PsdLayerChannel>>& channels, const PsdHeader& header,
                            const PsdLayerPlan& plan, uint8_t* row, std::map<int, std::vector<uint8_t>>& planes,
                            std::vector<uint8_t>& scratch, const std::vector<uint8_t>& palette,
                            const PsdCmykRows* cmyk) {
    const bool wanted = row != nullptr, direct = plan.direct;
    const PsdKept& kept = plan.kept;
    const unsigned bytesPerSample = plan.bytesPerSample;
    const size_t stride = size_t(kept.width) * 4;
    if (wanted && direct)
        for (size_t i = 0; i < stride; i += 4) row[i] = row[i + 1] = row[i + 2] = 0, row[i + 3] = 255;
    for (const auto& channel : channels) {
        if (std::string problem = channel->rows.next(scratch.data(), !wanted); !problem.empty()) return problem;
        if (!wanted) continue;
        const uint8_t* from = scratch.data() + kept.fromColumn * bytesPerSample;
        uint8_t* to = direct ? row + (channel->id == kPsdAlphaChannel ? 3 : channel->id) : planes[channel->id].data();
        const size_t step = direct ? 4 : 1;
        for (uint64_t x = 0; x < kept.width; ++x)
            to[x * step] = bytesPerSample == 1 ? from[x] : Sample16To8(unsigned(from[x * 2]) << 8 | from[x * 2 + 1]);
    }
    if (!wanted) return {};
    if (direct && header.mode == kPsdGray)
        for (size_t i = 0; i < stride; i += 4) row[i + 1] = row[i + 2] = row[i];
    // Indexed layers take their colours from the file's palette, as the picture does.
    if (!direct) psdPlanesToRGBA(header.mode, planes, size_t(kept.width), row, &palette, cmyk);
    return {};
}

// The channels of one layer, each from its own byte range, decoded a row of
// each at a time; the kept rows go into the layer's pixels, or with
// limits.takeLayerRows to its taker a band at a time. False when damaged.
bool psdReadLayer(ByteReader& in, const PsdHeader& header, const std::vector<uint8_t>& palette,
                  const PsdLayerRecord& record, LayerDescription& layer, std::string& error,
                  const PsdCmykRows* cmyk, const ReadLimits& limits, size_t index, bool& refused) {
    const PsdLayerPlan plan(header, record);
    const PsdKept& kept = plan.kept;
    std::vector<std::unique_ptr<PsdLayerChannel>> channels;
    std::vector<uint8_t> scratch;
    if (!psdStartLayerChannels(in, header, record, plan, layer, channels, scratch, error)) return false;
    if (record.hasMask) psdTakeLayerMask(record, plan.maskKept, layer);
    if (plan.count() == 0) return true;
    // Where the kept rows go: a band handed over, or the whole layer.
    const bool banded = bool(limits.takeLayerRows);
    const uint32_t band = banded ? std::max<uint32_t>(limits.bandRows, 1) : uint32_t(kept.height);
    const size_t stride = size_t(kept.width) * 4;
    std::vector<uint8_t> bandPixels;
    std::vector<uint8_t>& out = banded ? bandPixels : layer.rgba;
    out.resize(stride * std::min<uint64_t>(band, kept.height));
    std::map<int, std::vector<uint8_t>> planes;
    if (!plan.direct)
        for (const auto& channel : channels) planes[channel->id].assign(size_t(kept.width), 0);
    scratch.resize(size_t(plan.width * plan.bytesPerSample));
    for (uint64_t y = 0; y < kept.fromRow + kept.height; ++y) {
        const bool wanted = y >= kept.fromRow;
        const uint64_t keptRow = y - kept.fromRow;
        uint8_t* row = wanted ? out.data() + (keptRow % band) * stride : nullptr;
        if (const std::string problem = psdReadLayerRow(channels, header, plan, row, planes, scratch, palette, cmyk);
            !problem.empty())
            return psdLayerDamaged(layer, problem, error);
        if (!wanted) continue;
        const bool bandDone = (keptRow + 1) % band == 0 || keptRow + 1 == kept.height;
        if (banded && bandDone) {
            const uint32_t top = uint32_t(keptRow / band * band), rows = uint32_t(keptRow + 1 - top);
            if (!limits.takeLayerRows(index, layer, top, rows, out.data())) {
                error = "the PSD file's layer \"" + layer.name + "\" could not be kept";
                refused = true;
                return false;
            }
        }
    }
    for (const auto& channel : channels)
        if (const std::string problem = channel->rows.finish(plan.height, scratch.data()); !problem.empty())
            return psdLayerDamaged(layer, problem, error);
    return true;
}

// The file's header, refused where this reader cannot open what it states;
// `colours` is the count of colour channels of its mode. Empty when it opens.
std::string psdReadHeader(ByteReader& in, PsdHeader& header, unsigned& colours) {
    if (in.be32() != PsdKey("8BPS")) return "the file is not a PSD picture";
    const unsigned version = in.be16();
    in.skip(6);
    header.channels = in.be16();
    header.height = in.be32();
    header.width = in.be32();
    header.depth = in.be16();
    header.mode = in.be16();
    if (!in.ok()) return Truncated("PSD");
    if (version == 2) return "large-document PSD files (version 2) are not supported";
    if (version != 1) return "the PSD file's version (" + std::to_string(version) + ") is not supported";
    if (header.channels < 1 || header.channels > 56) return "the PSD file's channel count is damaged";
    if (header.depth != 8 && header.depth != 16)
        return "PSD files of " + std::to_string(header.depth) + " bits a channel are not supported";
    colours = header.mode == kPsdCMYK ? 4 : header.mode == kPsdRGB ? 3 : 1;
    if (header.mode != kPsdGray && header.mode != kPsdRGB && header.mode != kPsdCMYK && header.mode != kPsdIndexed)
        return "the PSD file's colour mode (" + std::to_string(header.mode) + ") is not supported";
    if (header.channels < colours) return "the PSD file has fewer channels than its colour mode needs";
    if (header.mode == kPsdIndexed && header.depth != 8) return "the PSD file's indexed colours are damaged";
    return {};
}

// Image resources: the resolution is the one read, and the ICC colour
// profile is kept as stored.
void psdReadResources(ByteReader resources, double& resolution, std::vector<uint8_t>& iccProfile) {
    while (resources.ok() && resources.remaining() >= 12) {
        if (resources.be32() != PsdKey("8BIM")) break;
        const unsigned id = resources.be16();
        const unsigned nameLength = resources.u8();
        resources.skip(nameLength + ((nameLength + 1) % 2));
        const uint32_t length = resources.be32();
        ByteReader block = resources.sub(length);
        resources.skip(length % 2);
        if (id == 0x03ED) {
            const uint32_t fixed = block.be32();
            if (block.ok() && fixed > 0) resolution = fixed / 65536.0;
        }
        if (id == 0x040F && block.ok() && block.size() > 0)
            iccProfile.assign(block.here(), block.here() + block.size());
    }
}

// Files of 16 bits a channel may keep their layers in a block after the
// global layer mask instead ('Lr16'): that block, when the layer section
// holds one, else `layerInfo` as it is.
ByteReader psdLayerBlockAfterMask(const ByteReader& layerSection, const ByteReader& layerInfo) {
    ByteReader rest = layerSection;
    rest.skip(rest.remaining() >= 4 ? rest.be32() : 0);
    while (rest.ok() && rest.remaining() >= 12) {
        const uint32_t signature = rest.be32();
        const uint32_t key = rest.be32();
        if (signature != PsdKey("8BIM") && signature != PsdKey("8B64")) break;
        ByteReader block = rest.sub(rest.be32());
        if (rest.ok() && (key == PsdKey("Lr16") || key == PsdKey("Layr"))) return block;
    }
    return layerInfo;
}

// A record that is a group's or an adjustment: it has no pixels this reader keeps.
bool psdHoldsNoPixels(const PsdLayerRecord& r) {
    return r.extras.section != PsdSection::none || !r.extras.adjustment.empty();
}

// The bytes the pixel layers hold (their kept pixels and their masks'),
// counted until they pass what may be held; a layer or mask whose side is
// beyond the limit is refused. Empty when none is.
std::string psdLayerBytes(const std::vector<PsdLayerRecord>& records, const PsdHeader& header,
                          const ReadLimits& limits, uint64_t& layerBytes) {
    for (const PsdLayerRecord& r : records) {
        if (psdHoldsNoPixels(r)) continue;
        if (r.width() > limits.maxSide || r.height() > limits.maxSide)
            return "the PSD file's layer \"" + r.name + "\" is larger than " + std::to_string(limits.maxSide) +
                   " pixels a side";
        if (r.hasMask && (r.maskWidth() > limits.maxSide || r.maskHeight() > limits.maxSide))
            return "the PSD file's layer \"" + r.name + "\" has a mask larger than " +
                   std::to_string(limits.maxSide) + " pixels a side";
        const PsdKept kept = psdKeptArea(r.top, r.left, r.bottom, r.right, header.width, header.height);
        const PsdKept mask = psdKeptArea(r.maskTop, r.maskLeft, r.maskBottom, r.maskRight, header.width, header.height);
        layerBytes += kept.width * kept.height * 4 + (r.hasMask ? mask.width * mask.height : 0);
        if (layerBytes > limits.maxBytes) break;
    }
    return {};
}

// The pixel layers as they will open, their places and masks without
// pixels, for the reader's caller to tell whether it can hold them.
std::vector<LayerDescription> psdDeclaredLayers(const std::vector<PsdLayerRecord>& records, const PsdHeader& header) {
    std::vector<LayerDescription> declared;
    for (const PsdLayerRecord& r : records) {
        if (psdHoldsNoPixels(r)) continue;
        const PsdKept kept = psdKeptArea(r.top, r.left, r.bottom, r.right, header.width, header.height);
        LayerDescription layer;
        layer.name = r.name;
        layer.left = int(kept.left);
        layer.top = int(kept.top);
        layer.width = uint32_t(kept.width);
        layer.height = uint32_t(kept.height);
        if (r.hasMask) {
            const PsdKept mask = psdKeptArea(r.maskTop, r.maskLeft, r.maskBottom, r.maskRight, header.width,
                                             header.height);
            layer.hasMask = true;
            layer.mask.left = int(mask.left);
            layer.mask.top = int(mask.top);
            layer.mask.width = uint32_t(mask.width);
            layer.mask.height = uint32_t(mask.height);
        }
        declared.push_back(std::move(layer));
    }
    return declared;
}

// A group's own record or the divider below its members (`layer` named
// from it), added to the picture's layers; `groupsOpen` holds where each
// group still open began in the list. What a group keeps of its mode and
// opacity is noted as unheld.
void psdAddGroupRecord(const PsdLayerRecord& record, LayerDescription& layer, std::vector<size_t>& groupsOpen,
                       PictureDescription& picture, PsdUnheldNote& unheld) {
    const PsdLayerExtras& extras = record.extras;
    const short normal = PsdMethodOfBlendKey(PsdKey("norm")).method;
    layer.role = extras.section == PsdSection::groupBegin ? LayerRole::groupBegin : LayerRole::group;
    layer.expanded = extras.section == PsdSection::groupOpen;
    if (layer.role == LayerRole::groupBegin) groupsOpen.push_back(picture.layers.size());
    if (layer.role == LayerRole::group) {
        // Groups here pass their layers through, at full opacity. A
        // normal group blends its layers as one picture first, which
        // differs when one of them has another method.
        const size_t begin = groupsOpen.empty() ? picture.layers.size() : groupsOpen.back();
        if (!groupsOpen.empty()) groupsOpen.pop_back();
        const uint32_t mode = extras.sectionBlend != 0 ? extras.sectionBlend : record.blend;
        const bool mixed = std::any_of(picture.layers.begin() + std::ptrdiff_t(begin), picture.layers.end(),
                                       [&](const LayerDescription& member) {
                                           return member.role == LayerRole::pixels &&
                                                  member.compositeMethod != normal;
                                       });
        if (mode != PsdKey("pass") && (mode != PsdKey("norm") || mixed))
            unheld.add(layer.name, "its group mode '" + PsdKeyText(mode) + "' (its layers pass through)");
        if (record.opacity != 255)
            unheld.add(layer.name, "its group opacity of " + std::to_string((record.opacity * 100 + 127) / 255) +
                                       "% (kept at full)");
    }
    picture.layers.push_back(std::move(layer));
}

// A pixel layer's opacity and composite method from its record, and what of
// the record it cannot hold noted as unheld.
void psdTakeLayerLook(const PsdLayerRecord& record, const PsdHeader& header, const PsdKept& kept,
                      LayerDescription& layer, PsdUnheldNote& unheld) {
    const PsdLayerExtras& extras = record.extras;
    if (kept.cropped || (record.hasMask && psdKeptArea(record.maskTop, record.maskLeft, record.maskBottom,
                                                       record.maskRight, header.width, header.height)
                                               .cropped))
        unheld.add(layer.name, "what lies beyond the picture (left out: the layer is larger than " +
                                   std::to_string(kMostPictureSide) + " pixels a side)");
    // Without layer effects the fill opacity scales the layer as its opacity does.
    layer.opacity = uint8_t((record.opacity * extras.fillOpacity + 127) / 255);
    // A mode with no method of its own opens as the nearest method; a key
    // that is no mode opens as normal.
    const PsdMethodOfKey method = PsdMethodOfBlendKey(record.blend);
    layer.compositeMethod = method.method;
    if (!method.exact && method.known)
        unheld.add(layer.name, "its blend mode " + PsdBlendModeName(record.blend) + " ('" + PsdKeyText(record.blend) +
                                   "', opened as " + PsdBlendModeName(PsdBlendModeOfMethod(method.method).key) +
                                   ", the nearest method)");
    else if (!method.exact)
        unheld.add(layer.name, "its blend mode '" + PsdKeyText(record.blend) + "' (opened as normal)");
    if (!extras.keptAsPixels.empty()) unheld.add(layer.name, extras.keptAsPixels + " (kept as its pixels)");
    for (const std::string& what : extras.unheld) unheld.add(layer.name, what);
    if (record.clipping != 0) unheld.add(layer.name, "its clipping to the layer below (left out)");
    if (std::any_of(record.channels.begin(), record.channels.end(),
                    [](const PsdChannelInfo& c) { return c.id == kPsdRealMaskChannel; }))
        unheld.add(layer.name, "its second layer mask (left out)");
}

// The layers of the records, their channels read from `layerInfo` in
// order, added to the picture. Empty when they all open, else the reason;
// `refused` says it is the caller's refusal of a layer's rows, not damage.
std::string psdOpenLayers(ByteReader& layerInfo, const std::vector<PsdLayerRecord>& records, const PsdHeader& header,
                          const std::vector<uint8_t>& palette, const PsdCmykRows& cmykRows,
                          const ReadLimits& limits, PictureDescription& picture, PsdUnheldNote& unheld,
                          bool& refused) {
    // Where each group still open began in the list; the pixel layers so far.
    std::vector<size_t> groupsOpen;
    size_t pixelLayers = 0;
    std::string error;
    for (const PsdLayerRecord& record : records) {
        const PsdLayerExtras& extras = record.extras;
        const auto passOver = [&] {
            for (const PsdChannelInfo& channel : record.channels) layerInfo.skip(channel.length);
            return layerInfo.ok();
        };
        LayerDescription layer;
        layer.name = record.name;
        layer.opacity = record.opacity;
        layer.visible = !(record.flags & kPsdHidden);
        if (extras.section != PsdSection::none) {
            // No pixels of a group's own are read.
            if (!passOver()) return Truncated("PSD");
            psdAddGroupRecord(record, layer, groupsOpen, picture, unheld);
            continue;
        }
        if (!extras.adjustment.empty()) {
            if (!passOver()) return Truncated("PSD");
            unheld.add(layer.name, "a " + extras.adjustment + " adjustment layer (left out)");
            continue;
        }
        const PsdKept kept =
            psdKeptArea(record.top, record.left, record.bottom, record.right, header.width, header.height);
        layer.left = int(kept.left);
        layer.top = int(kept.top);
        layer.width = uint32_t(kept.width);
        layer.height = uint32_t(kept.height);
        if (!psdReadLayer(layerInfo, header, palette, record, layer, error, &cmykRows, limits, pixelLayers++, refused))
            return error;
        psdTakeLayerLook(record, header, kept, layer, unheld);
        picture.layers.push_back(std::move(layer));
    }
    return {};
}

// The inflating streams of a ZIP-coded flattened picture, one for each
// channel read, each placed at its channel's first row.
class PsdFlattenedZip {
public:
    PsdFlattenedZip() = default;
    PsdFlattenedZip(const PsdFlattenedZip&) = delete;
    PsdFlattenedZip& operator=(const PsdFlattenedZip&) = delete;
    ~PsdFlattenedZip() {
        for (z_stream& stream : mStreams) inflateEnd(&stream);
    }

    bool truncated = false;

    // Streams for `channels` channels of `rows` rows of `rowBytes` bytes
    // from the data `in` holds (at least `least` bytes); false when damaged.
    bool start(const ByteReader& in, unsigned channels, uint64_t rows, size_t rowBytes, uint64_t least) {
        if (in.remaining() < std::max<uint64_t>(least, 2)) {
            truncated = true;
            return false;
        }
        if (in.remaining() > 0xFFFFFFFFu || rowBytes > 0xFFFFFFFFu) return false;
        mRowBytes = rowBytes;
        mStatus.assign(channels, Z_OK);
        mStreams.reserve(channels);
        z_stream scout{};
        if (inflateInit(&scout) != Z_OK) return false;
        scout.next_in = const_cast<Bytef*>(in.here());
        scout.avail_in = uInt(in.remaining());
        int status = Z_OK;
        std::vector<uint8_t> row(rowBytes);
        bool whole = true;
        for (unsigned c = 0; whole && c < channels; ++c) {
            mStreams.emplace_back();
            if (inflateCopy(&mStreams.back(), &scout) != Z_OK) {
                mStreams.pop_back();
                whole = false;
                break;
            }
            mStatus[c] = status;
            // Past this channel's rows to the next one's first.
            for (uint64_t y = 0; c + 1 < channels && whole && y < rows; ++y)
                whole = inflateRow(scout, status, row.data());
        }
        inflateEnd(&scout);
        return whole;
    }

    // The next row of channel `c` into `row`; false when damaged.
    bool next(unsigned c, uint8_t* row) { return c < mStreams.size() && inflateRow(mStreams[c], mStatus[c], row); }

    // After the last channel of the file: its stream ends there, whole
    // (its check value read). False when it does not.
    bool ends() {
        if (mStreams.empty()) return false;
        z_stream& stream = mStreams.back();
        int& status = mStatus.back();
        uint8_t more = 0;
        while (status == Z_OK) {
            stream.next_out = &more;
            stream.avail_out = 1;
            status = inflate(&stream, Z_NO_FLUSH);
            if (stream.avail_out == 0) return false;
        }
        return status == Z_STREAM_END;
    }

private:
    bool inflateRow(z_stream& stream, int& status, uint8_t* row) const {
        stream.next_out = row;
        stream.avail_out = uInt(mRowBytes);
        while (stream.avail_out > 0 && status == Z_OK) status = inflate(&stream, Z_NO_FLUSH);
        return stream.avail_out == 0 && (status == Z_OK || status == Z_STREAM_END);
    }

    size_t mRowBytes = 0;
    std::vector<z_stream> mStreams;
    std::vector<int> mStatus;
};

// The flattened picture: every channel's rows, raw, PackBits- or ZIP-coded, read
// from `in` (the rest of the file `data` holds). `alpha` says whether its
// channel after the colours is the picture's alpha. Empty when it opens.
std::string psdReadFlattened(ByteReader& in, const uint8_t* data, size_t size, const PsdHeader& header,
                             unsigned colours, bool alpha, const std::vector<uint8_t>& palette,
                             const PsdCmykRows& cmykRows, const ReadLimits& limits, PictureDescription& picture) {
    const unsigned compression = in.be16();
    if (!in.ok()) return Truncated("PSD");
    if (compression > kPsdZipPredicted)
        return "the PSD file's picture uses a compression (" + std::to_string(compression) + ") that is not supported";
    const unsigned read = colours + (alpha ? 1 : 0);
    const unsigned bytesPerSample = header.depth / 8;
    const uint64_t rowBytes = header.width * bytesPerSample;
    // A ZIP-coded picture is one stream of every channel's rows, channel
    // after channel: each channel read is inflated by a stream of its own,
    // copied from one that passes over the channels before it, so that a
    // row of each is decoded at a time without holding the planes.
    PsdFlattenedZip zip;
    if (compression >= kPsdZip &&
        !zip.start(in, read, header.height, size_t(rowBytes), psdLeastChannelBytes(compression, header.width,
                                                                                     header.height, bytesPerSample)))
        return zip.truncated ? Truncated("PSD") : std::string("the PSD file's picture data is damaged or truncated");
    std::vector<uint16_t> rowCounts;
    if (compression == 1) {
        if (in.remaining() / 2 / header.channels < header.height) return Truncated("PSD");
        for (uint64_t i = 0; i < header.height * header.channels; ++i) rowCounts.push_back(in.be16());
    }
    const uint64_t least = compression == 0   ? rowBytes * header.height * read
                           : compression == 1 ? psdLeastCoded(rowBytes) * header.height * read
                                              : 0;
    if (in.remaining() < least) return Truncated("PSD");
    picture.width = uint32_t(header.width);
    picture.height = uint32_t(header.height);
    // Row y of channel c starts where the rows before it in the file end, so
    // the picture decodes a row of each channel at a time and is held a band
    // at a time (whole when no one takes the bands).
    const size_t base = in.position();
    std::vector<uint64_t> starts;
    if (compression == 1) {
        starts.reserve(size_t(read * header.height));
        uint64_t at = base;
        for (uint64_t i = 0; i < read * header.height; ++i) {
            starts.push_back(at);
            at += rowCounts[size_t(i)];
        }
    }
    const uint32_t bandRows = BandRows(limits);
    RowsInOrder rows(picture, limits, bandRows);
    std::map<int, std::vector<uint8_t>> line;
    std::vector<uint8_t> scratch(static_cast<size_t>(rowBytes));
    for (unsigned c = 0; c < read; ++c) line[c == colours ? kPsdAlphaChannel : int(c)].resize(size_t(header.width));
    for (uint64_t y = 0; y < header.height; ++y) {
        for (unsigned c = 0; c < read; ++c) {
            const uint64_t row = c * header.height + y;
            ByteReader source(data, size);
            bool decoded = false;
            if (compression >= kPsdZip) {
                decoded = zip.next(c, scratch.data());
                if (decoded && compression == kPsdZipPredicted)
                    psdUndoPrediction(scratch.data(), header.width, bytesPerSample);
            } else if (compression == 0) {
                decoded = source.seek(base + row * rowBytes) && source.bytes(scratch.data(), size_t(rowBytes));
            } else if (source.seek(starts[size_t(row)])) {
                ByteReader coded = source.sub(rowCounts[size_t(row)]);
                decoded = source.ok() && UnpackBitsRow(coded, scratch.data(), size_t(rowBytes));
            }
            if (!decoded) return "the PSD file's picture data is damaged or truncated";
            uint8_t* to = line[c == colours ? kPsdAlphaChannel : int(c)].data();
            for (uint64_t x = 0; x < header.width; ++x)
                to[x] = bytesPerSample == 1 ? scratch[size_t(x)]
                                            : Sample16To8(unsigned(scratch[size_t(x * 2)]) << 8 | scratch[size_t(x * 2 + 1)]);
        }
        psdPlanesToRGBA(header.mode, line, size_t(header.width), rows.row(uint32_t(y)), &palette, &cmykRows);
        if (!rows.finish(uint32_t(y))) return "the picture's pixels could not be kept";
    }
    // The stream holds nothing past the file's last channel.
    if (compression >= kPsdZip && read == header.channels && !zip.ends())
        return "the PSD file's picture data is damaged or truncated";
    if (bandRows == 0) NoteAlpha(picture);
    return {};
}

} // namespace

// A PSD file starts with its signature.
bool SniffPSD(const uint8_t* head, size_t size, const uint8_t*, size_t) {
    return StartsWith(head, size, "8BPS", 4);
}

ReadResult ReadPSD(const uint8_t* data, size_t size, const ReadLimits& limits) {
    ByteReader in(data, size);
    PsdHeader header{};
    unsigned colours = 0;
    if (const std::string problem = psdReadHeader(in, header, colours); !problem.empty()) return Refused(problem);

    // Colour mode data: the palette of indexed pictures, 256 reds, greens, blues.
    ByteReader modeData = in.sub(in.be32());
    if (!in.ok()) return Refused(Truncated("PSD"));
    std::vector<uint8_t> palette;
    if (header.mode == kPsdIndexed) {
        if (modeData.size() != 768) return Refused("the PSD file's colour palette is damaged");
        palette.assign(modeData.here(), modeData.here() + 768);
    }
    double resolution = 72.0;
    std::vector<uint8_t> iccProfile;
    psdReadResources(in.sub(in.be32()), resolution, iccProfile);
    if (!in.ok()) return Refused(Truncated("PSD"));
    // A CMYK picture's colours: asked before any pixel is read.
    PsdCmykRows cmykRows;
    if (header.mode == kPsdCMYK) {
        ReadLimits::CmykConversion conversion = CmykConversionOf(limits, iccProfile);
        if (conversion.refused) return Refused(conversion.why);
        cmykRows = std::move(conversion.rows);
    }

    // The layer section.
    ByteReader layerSection = in.sub(in.be32());
    if (!in.ok()) return Refused(Truncated("PSD"));
    std::vector<PsdLayerRecord> records;
    bool mergedAlpha = false;
    std::string error;
    ByteReader layerInfo = layerSection.sub(layerSection.size() >= 4 ? layerSection.be32() : 0);
    if (!layerSection.ok()) return Refused(Truncated("PSD"));
    if (layerInfo.size() < 2) layerInfo = psdLayerBlockAfterMask(layerSection, layerInfo);
    // Layer records that cannot be read leave the merged picture, which the
    // file keeps apart from them: it opens alone, named as what it is.
    std::string damagedLayers;
    if (layerInfo.size() >= 2) {
        const int count = int16_t(layerInfo.be16());
        mergedAlpha = count < 0;
        if (!psdReadRecords(layerInfo, std::abs(count), records, damagedLayers)) records.clear();
    }
    uint64_t layerBytes = 0;
    if (const std::string problem = psdLayerBytes(records, header, limits, layerBytes); !problem.empty())
        return Refused(problem);
    // The channels' stated lengths must hold what they declare before any
    // is read; when they cannot, the layers are not read (as damaged records).
    if (!records.empty() && !psdChannelsFit(layerInfo, records, header, error)) {
        damagedLayers = error;
        records.clear();
        layerBytes = 0;
    }
    ReadResult result;
    PictureDescription& picture = result.picture;
    // The flattened picture is read as planes of one byte a sample (its
    // colours and perhaps alpha) before they are interleaved.
    // (Sides beyond the limit are refused below, before any product matters.)
    const bool inLimits = header.width <= limits.maxSide && header.height <= limits.maxSide;
    // Held: the layers (a band of each when they are taken as they decode)
    // and the flattened picture, a row of each channel.
    const uint64_t heldLayerBytes = limits.takeLayerRows ? 0 : layerBytes;
    const uint64_t planeBytes = inLimits ? header.width * std::min<uint64_t>(header.channels, colours + 1) : 0;
    if (!CheckPictureSize(header.width, header.height, heldLayerBytes + planeBytes, limits, "PSD", error))
        return Refused(error);
    if (limits.layersDeclared && !limits.layersDeclared(psdDeclaredLayers(records, header)))
        return Refused("the PSD file's layers cannot be held");
    picture.resolution = resolution;
    picture.iccProfile = std::move(iccProfile);
    PsdUnheldNote unheld;
    if (header.depth == 16) unheld.addFile("its 16-bit channels (read as 8 bits)");
    // Damaged layer data leaves the merged picture as damaged records do:
    // the layers read so far go, and it opens alone.
    bool refused = false;
    if (const std::string problem =
            psdOpenLayers(layerInfo, records, header, palette, cmykRows, limits, picture, unheld, refused);
        !problem.empty()) {
        if (refused) return Refused(problem);
        damagedLayers = problem;
        picture.layers.clear();
        unheld = PsdUnheldNote();
        if (header.depth == 16) unheld.addFile("its 16-bit channels (read as 8 bits)");
    }
    PsdBalanceGroups(picture.layers, unheld);
    if (!unheld.empty()) picture.notes.push_back(unheld.text());
    if (!damagedLayers.empty()) {
        picture.mergedPictureOnly = true;
        picture.notes.push_back("its layers cannot be read (" + damagedLayers +
                                "): only the merged picture the file keeps of them is opened, without layers");
    }
    // Layers that make the picture leave its flattened copy unread when asked.
    if (limits.layersOnly && !picture.layers.empty()) {
        picture.width = uint32_t(header.width);
        picture.height = uint32_t(header.height);
        result.ok = true;
        return result;
    }
    const bool alpha = header.mode != kPsdIndexed && header.channels > colours &&
                       (mergedAlpha || records.empty());
    if (const std::string problem =
            psdReadFlattened(in, data, size, header, colours, alpha, palette, cmykRows, limits, picture);
        !problem.empty())
        return Refused(problem);
    result.ok = true;
    return result;
}

namespace {

// One channel's data as a PSD layer or picture stores it: PackBits rows
// with their byte counts first, or raw rows.
// `stride` bytes a pixel, the channel's byte at `channel` in each.
void psdEncodePlane(const uint8_t* rgba, size_t width, size_t height, int channel, bool raw,
                    std::vector<uint8_t>& counts, std::vector<uint8_t>& coded, size_t stride = 4) {
    // An empty layer (no width or no height) has no rows at all.
    if (width == 0 || height == 0) return;
    std::vector<uint8_t> row(width);
    for (size_t y = 0; y < height; ++y) {
        const uint8_t* from = rgba + y * width * stride + size_t(channel);
        for (size_t x = 0; x < width; ++x) row[x] = from[x * stride];
        if (raw) {
            coded.insert(coded.end(), row.begin(), row.end());
            continue;
        }
        const size_t before = coded.size();
        PackBitsRow(row.data(), width, coded);
        const size_t length = coded.size() - before;
        counts.push_back(uint8_t(length >> 8));
        counts.push_back(uint8_t(length));
    }
}

constexpr int kPsdWrittenChannels[4] = {kPsdAlphaChannel, 0, 1, 2};

int psdRgbaIndex(int channel) {
    return channel == kPsdAlphaChannel ? 3 : channel;
}

// A mask is written when it has pixels that all lie in its description.
bool writesMask(const LayerDescription& layer) {
    return layer.hasMask && layer.mask.width > 0 && layer.mask.height > 0 &&
           layer.mask.gray.size() == size_t(layer.mask.width) * layer.mask.height;
}

} // namespace

namespace {

// The channel data of a PSD written a band of rows at a time: each channel's
// rows go to a store of their own as they are coded, their byte counts (two
// bytes a row, PackBits only) are kept, and the channel is copied to the file
// once what precedes it is written.
struct PsdChannelRun {
    std::vector<uint8_t> counts;
    uint64_t from = 0;
    uint64_t length = 0;
};

class PsdPlaneSpill {
public:
    explicit PsdPlaneSpill(ByteSink& sink) : mSink(sink) {}
    // The store of one channel slot (0 to 4), made on first use.
    SpillStore* store(size_t slot) {
        if (slot >= mStores.size()) mStores.resize(slot + 1);
        if (!mStores[slot]) mStores[slot] = mSink.makeSpill();
        return mStores[slot].get();
    }

private:
    ByteSink& mSink;
    std::vector<std::unique_ptr<SpillStore>> mStores;
};

// Codes `rows` rows of one channel (byte `channel` of each `stride`-byte
// pixel) onto the run, its rows into the slot's store.
bool psdSpillRows(const uint8_t* samples, size_t width, size_t rows, int channel, size_t stride, bool raw,
                  SpillStore& store, PsdChannelRun& run, std::vector<uint8_t>& coded) {
    coded.clear();
    psdEncodePlane(samples, width, rows, channel, raw, run.counts, coded, stride);
    run.length += coded.size();
    return store.append(coded.data(), coded.size());
}

// Codes a picture of `width` x `height` RGBA pixels, from `rgba` or asked
// for a band at a time from `give`, into one run per channel of `channels`
// (RGBA byte indices), slot i taking channels[i]. False when the rows cannot
// be had (`stopped` set) or stored.
bool psdSpillPicture(const uint8_t* rgba, const std::function<bool(uint32_t, uint32_t, uint8_t*)>& give,
                     uint32_t bandRows, size_t width, size_t height, const std::vector<int>& channels, bool raw,
                     PsdPlaneSpill& spill, std::vector<PsdChannelRun>& runs, bool& stopped) {
    runs.assign(channels.size(), PsdChannelRun{});
    std::vector<SpillStore*> stores;
    for (size_t i = 0; i < channels.size(); ++i) {
        SpillStore* store = spill.store(i);
        if (!store) return false;
        runs[i].from = store->size();
        stores.push_back(store);
    }
    if (width == 0 || height == 0) return true;
    const size_t stride = width * 4;
    const bool banded = !rgba && give;
    const uint32_t band = banded ? std::max<uint32_t>(bandRows, 1) : uint32_t(height);
    std::vector<uint8_t> rows, coded;
    if (banded) rows.resize(stride * std::min<size_t>(band, height));
    for (size_t top = 0; top < height; top += band) {
        const size_t count = std::min<size_t>(band, height - top);
        const uint8_t* from = rgba ? rgba + top * stride : rows.data();
        if (banded && !give(uint32_t(top), uint32_t(count), rows.data())) {
            stopped = true;
            return false;
        }
        for (size_t i = 0; i < channels.size(); ++i)
            if (!psdSpillRows(from, width, count, channels[i], 4, raw, *stores[i], runs[i], coded)) return false;
    }
    return true;
}

} // namespace

WriteResult WritePSD(const PictureDescription& picture, std::vector<uint8_t>& out, const WriteOptions& options) {
    return WriteIntoVector(out, [&](ByteSink& sink) { return WritePSD(picture, sink, options); });
}

namespace {

// What the parts of a PSD being written share: the sink, the stores of the
// channels coded ahead of their place, and `head`, where what is not channel
// rows is made before it is handed to the sink.
struct PsdWriting {
    explicit PsdWriting(ByteSink& sink, bool rawRows) : out(sink), spill(sink), raw(rawRows) {}
    ByteSink& out;
    PsdPlaneSpill spill;
    std::vector<uint8_t> head;
    ByteWriter w{head};
    bool raw;
    // The pixels could not be had (rather than the file written).
    bool stopped = false;

    // Hands `head` to the sink.
    bool flush() {
        if (!out.append(head)) return false;
        head.clear();
        return true;
    }
    bool patchBe32(uint64_t at, uint64_t value) {
        const uint8_t bytes[4] = {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
        return out.writeAt(at, bytes, 4);
    }
    // A channel as a layer stores it: its compression, its row byte counts
    // and its rows (kept in the store of `slot`).
    bool writeChannel(const PsdChannelRun& run, size_t slot) {
        const uint8_t compression[2] = {0, uint8_t(raw ? 0 : 1)};
        SpillStore* store = spill.store(slot);
        return store && out.append(compression, 2) && out.append(run.counts) &&
               store->copyTo(run.from, run.length, out);
    }
};

uint64_t psdChannelLength(const PsdChannelRun& run) {
    return 2 + run.counts.size() + run.length;
}

// Whether the picture and its layers (and their masks) fit a version 1 file;
// when not, `result` says why.
bool psdFitsSides(const PictureDescription& picture, WriteResult& result) {
    if (!FitsSides(picture, kPsdMostSide, "PSD", result)) return false;
    for (const LayerDescription& layer : picture.layers)
        if (layer.width > kPsdMostSide || layer.height > kPsdMostSide ||
            (layer.hasMask && (layer.mask.width > kPsdMostSide || layer.mask.height > kPsdMostSide))) {
            result.error = "layer \"" + layer.name + "\" is too large for a PSD file";
            return false;
        }
    return true;
}

// The file header (8-bit RGB, with the picture's transparency as a fourth
// channel when `alpha`), no colour mode data, and the image resources: the
// resolution, in pixels per inch, and the ICC profile when there is one
// (padded to an even length).
void psdWriteHeader(ByteWriter& w, const PictureDescription& picture, bool alpha) {
    w.text("8BPS");
    w.be16(1);
    w.zeros(6);
    w.be16(alpha ? 4 : 3);
    w.be32(picture.height);
    w.be32(picture.width);
    w.be16(8);
    w.be16(kPsdRGB);
    w.be32(0); // no colour mode data
    const size_t profileBytes = picture.iccProfile.size() <= 0x7FFFFFF0u ? picture.iccProfile.size() : 0;
    w.be32(uint32_t(28 + (profileBytes > 0 ? 12 + profileBytes + profileBytes % 2 : 0)));
    w.text("8BIM");
    w.be16(0x03ED);
    w.be16(0); // empty name, padded
    w.be32(16);
    const auto fixed = uint32_t(picture.resolution * 65536.0 + 0.5);
    w.be32(fixed);
    w.be16(1);
    w.be16(1);
    w.be32(fixed);
    w.be16(1);
    w.be16(1);
    if (profileBytes > 0) {
        w.text("8BIM");
        w.be16(0x040F);
        w.be16(0);
        w.be32(uint32_t(profileBytes));
        w.bytes(picture.iccProfile.data(), profileBytes);
        if (profileBytes % 2) w.u8(0);
    }
}

// Codes each layer's channels (alpha, red, green, blue, then its mask) into
// the stores ahead of the records, which give their lengths. False when a
// layer's rows cannot be had or stored.
bool psdSpillLayers(PsdWriting& f, const PictureDescription& picture, const WriteOptions& options,
                    std::vector<std::vector<PsdChannelRun>>& layerRuns) {
    layerRuns.assign(picture.layers.size(), {});
    std::vector<int> layerChannels;
    for (int channel : kPsdWrittenChannels) layerChannels.push_back(psdRgbaIndex(channel));
    for (size_t i = 0; i < picture.layers.size(); ++i) {
        const LayerDescription& layer = picture.layers[i];
        const bool asked = layer.rgba.empty() && layer.giveRows;
        if (!psdSpillPicture(asked ? nullptr : layer.rgba.data(), layer.giveRows, options.bandRows, layer.width,
                             layer.height, layerChannels, f.raw, f.spill, layerRuns[i], f.stopped))
            return false;
        if (!writesMask(layer)) continue;
        SpillStore* store = f.spill.store(4);
        PsdChannelRun run;
        std::vector<uint8_t> coded;
        if (!store) return false;
        run.from = store->size();
        if (!psdSpillRows(layer.mask.gray.data(), layer.mask.width, layer.mask.height, 0, 1, f.raw, *store, run, coded))
            return false;
        layerRuns[i].push_back(std::move(run));
    }
    return true;
}

// A layer record's mask data: its place, the value outside it, its flags
// and two bytes of padding; four zero bytes without a mask.
void psdWriteMaskData(ByteWriter& w, const LayerDescription& layer, bool mask) {
    if (!mask) {
        w.be32(0); // no layer mask
        return;
    }
    w.be32(20);
    w.be32(uint32_t(layer.mask.top));
    w.be32(uint32_t(layer.mask.left));
    w.be32(uint32_t(layer.mask.top + int(layer.mask.height)));
    w.be32(uint32_t(layer.mask.left + int(layer.mask.width)));
    w.u8(layer.mask.outside);
    w.u8((layer.mask.disabled ? kPsdMaskDisabled : 0) | (layer.mask.relative ? kPsdMaskRelative : 0));
    w.be16(0);
}

// A layer record's names: the Pascal one in Latin-1 (others as '?'), then
// the Unicode one; a group's records then say what part of the group they are.
void psdWriteLayerNames(ByteWriter& w, const LayerDescription& layer, bool section) {
    const std::string name = layer.role == LayerRole::groupBegin ? std::string(kPsdGroupEndName) : layer.name;
    std::string latin;
    for (uint16_t unit : psdUtf16(name))
        if (latin.size() < 255) latin += unit < 256 ? char(unit) : '?';
    w.u8(unsigned(latin.size()));
    w.bytes(latin.data(), latin.size());
    w.zeros((4 - (latin.size() + 1) % 4) % 4);
    const std::vector<uint16_t> units = psdUtf16(name);
    w.text("8BIMluni");
    w.be32(uint32_t(4 + units.size() * 2 + (units.size() % 2) * 2));
    w.be32(uint32_t(units.size()));
    for (uint16_t unit : units) w.be16(unit);
    if (units.size() % 2) w.be16(0);
    if (section) {
        // The section: the divider below the members, or the group, open or closed.
        w.text("8BIMlsct");
        w.be32(12);
        w.be32(layer.role == LayerRole::groupBegin ? 3 : layer.expanded ? 1 : 2);
        w.text("8BIMpass");
    }
}

// One layer record: its place, its channels and their lengths (`runs`), its
// blend mode, opacity and flags, then its extra data.
void psdWriteLayerRecord(ByteWriter& w, const LayerDescription& layer, const std::vector<PsdChannelRun>& runs) {
    w.be32(uint32_t(layer.top));
    w.be32(uint32_t(layer.left));
    w.be32(uint32_t(layer.top + int(layer.height)));
    w.be32(uint32_t(layer.left + int(layer.width)));
    const bool mask = writesMask(layer);
    w.be16(mask ? 5 : 4);
    size_t next = 0;
    for (int channel : kPsdWrittenChannels) {
        w.be16(uint16_t(channel));
        w.be32(uint32_t(psdChannelLength(runs[next++])));
    }
    if (mask) {
        w.be16(uint16_t(kPsdMaskChannel));
        w.be32(uint32_t(psdChannelLength(runs[next++])));
    }
    // A group passes its layers through; its records hold no pixels.
    const bool section = layer.role != LayerRole::pixels;
    w.text("8BIM");
    w.be32(layer.role == LayerRole::group ? PsdKey("pass") : PsdBlendModeOfMethod(layer.compositeMethod).key);
    w.u8(layer.opacity);
    w.u8(0);
    w.u8((layer.visible ? 0 : kPsdHidden) | (section ? kPsdNoPixels : 0));
    w.u8(0);
    const size_t extraAt = w.size();
    w.be32(0);
    psdWriteMaskData(w, layer, mask);
    w.be32(0); // no blending ranges
    psdWriteLayerNames(w, layer, section);
    w.patchBe32(extraAt, uint32_t(w.size() - extraAt - 4));
}

// The layer and mask section's layer information (the layers' records, then
// their channels) and the empty global layer mask, which stays in `head`.
bool psdWriteLayers(PsdWriting& f, const PictureDescription& picture, const WriteOptions& options, bool alpha) {
    const uint64_t infoAt = f.out.size();
    f.w.be32(0);
    // A negative count says the picture's extra channel is its transparency.
    f.w.be16(uint16_t(alpha ? -int(picture.layers.size()) : int(picture.layers.size())));
    std::vector<std::vector<PsdChannelRun>> layerRuns;
    if (!psdSpillLayers(f, picture, options, layerRuns)) return false;
    for (size_t i = 0; i < picture.layers.size(); ++i) psdWriteLayerRecord(f.w, picture.layers[i], layerRuns[i]);
    if (!f.flush()) return false;
    for (size_t i = 0; i < picture.layers.size(); ++i)
        for (size_t c = 0; c < layerRuns[i].size(); ++c)
            if (!f.writeChannel(layerRuns[i][c], c)) return false;
    if ((f.out.size() - infoAt) % 2) f.w.u8(0);
    if (!f.flush()) return false;
    if (!f.patchBe32(infoAt, f.out.size() - infoAt - 4)) return false;
    f.w.be32(0); // no global layer mask
    return true;
}

// The flattened picture: all byte counts first, then all rows.
bool psdWriteFlattened(PsdWriting& f, const PictureDescription& picture, const WriteOptions& options, bool alpha) {
    std::vector<int> channels = {0, 1, 2};
    if (alpha) channels.push_back(3);
    std::vector<PsdChannelRun> runs;
    const bool asked = picture.rgba.empty() && options.giveRows;
    if (!psdSpillPicture(asked ? nullptr : picture.rgba.data(), options.giveRows, options.bandRows, picture.width,
                         picture.height, channels, f.raw, f.spill, runs, f.stopped))
        return false;
    for (const PsdChannelRun& run : runs)
        if (!f.out.append(run.counts)) return false;
    for (size_t c = 0; c < runs.size(); ++c) {
        SpillStore* store = f.spill.store(c);
        if (!store || !store->copyTo(runs[c].from, runs[c].length, f.out)) return false;
    }
    return true;
}

} // namespace

WriteResult WritePSD(const PictureDescription& picture, ByteSink& out, const WriteOptions& options) {
    WriteResult result;
    if (!psdFitsSides(picture, result)) return result;
    const bool alpha = options.saveAlpha && picture.hasAlpha;
    PsdWriting f(out, options.psdUncompressed);
    const auto failed = [&] {
        result.error = f.stopped ? "the picture's pixels could not be had" : "the PSD file cannot be written";
        return result;
    };
    psdWriteHeader(f.w, picture, alpha);
    // The layer and mask section's length, known once it is written.
    const uint64_t sectionAt = out.size() + f.head.size();
    f.w.be32(0);
    if (!f.flush()) return failed();
    if (!picture.layers.empty() && !psdWriteLayers(f, picture, options, alpha)) return failed();
    f.w.be16(f.raw ? 0 : 1);
    if (!f.flush() || !f.patchBe32(sectionAt, out.size() - sectionAt - 4 - 2)) return failed();
    if (!psdWriteFlattened(f, picture, options, alpha)) return failed();
    if (out.size() > 0xFFFFFFFFu) {
        result.error = "the picture is too large for a PSD file";
        return result;
    }
    result.ok = true;
    return result;
}

} // namespace Zantiq::Orvella::Formats
