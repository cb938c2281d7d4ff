// The layered PSD reader over generated files that walk each field to its
// edges: masks larger than the picture and cropped to it in every coding,
// masks whose channel is missing, channels missing, extra or numbered past
// the colours, layers and masks of no size, channel counts at their limit and
// channel lengths just past their section.
#include "format_test_pictures.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <memory>

using namespace format_tests;

namespace {

constexpr unsigned kGrey = 1, kRgb = 3;
constexpr int kAlpha = -1, kMask = -2;
constexpr unsigned kRaw = 0, kPackBits = 1, kZip = 2;

// One channel of a generated layer: its id, its data as stored (the
// compression word first) and how many bytes more its record states.
struct EdgeChannel {
    int id;
    std::vector<uint8_t> stored;
    uint32_t statedMore = 0;
};

// One generated layer record, with its mask block when `mask` is set.
struct EdgeRecord {
    int32_t top = 0, left = 0, bottom = 0, right = 0;
    std::string name = "layer";
    uint8_t flags = 0;
    bool mask = false;
    int32_t maskTop = 0, maskLeft = 0, maskBottom = 0, maskRight = 0;
    uint8_t maskDefault = 255, maskFlags = 0;
    std::vector<EdgeChannel> channels;
};

// `samples` (one byte each, `width` to a row) stored in `compression`.
std::vector<uint8_t> Stored(unsigned compression, const std::vector<uint8_t>& samples, uint64_t width) {
    Bytes b;
    b.be16(compression);
    if (compression == kRaw) {
        b.data.insert(b.data.end(), samples.begin(), samples.end());
    } else if (compression == kPackBits) {
        // Each row as literal runs of up to 128 bytes.
        const uint64_t rows = width == 0 ? 0 : samples.size() / width;
        std::vector<uint8_t> coded;
        for (uint64_t y = 0; y < rows; ++y) {
            const size_t before = coded.size();
            for (uint64_t x = 0; x < width; x += 128) {
                const uint64_t n = std::min<uint64_t>(128, width - x);
                coded.push_back(uint8_t(n - 1));
                coded.insert(coded.end(), samples.begin() + std::ptrdiff_t(y * width + x),
                             samples.begin() + std::ptrdiff_t(y * width + x + n));
            }
            b.be16(unsigned(coded.size() - before));
        }
        b.data.insert(b.data.end(), coded.begin(), coded.end());
    } else {
        uLongf size = compressBound(uLong(samples.size()));
        std::vector<uint8_t> out(size);
        EXPECT_EQ(compress(out.data(), &size, samples.data(), uLong(samples.size())), Z_OK);
        b.data.insert(b.data.end(), out.begin(), out.begin() + std::ptrdiff_t(size));
    }
    return b.data;
}

// A version 1 PSD of `mode` with `channels` planes, those records bottom
// first and a raw flattened picture of 200; with `cutAfterLayers` the file
// ends with its layer information (as a file cut there would).
std::vector<uint8_t> EdgePsd(uint32_t w, uint32_t h, unsigned mode, unsigned channels,
                             const std::vector<EdgeRecord>& records, bool cutAfterLayers = false) {
    Bytes info;
    info.be16(unsigned(records.size()));
    for (const EdgeRecord& r : records) {
        info.be32(uint32_t(r.top)).be32(uint32_t(r.left)).be32(uint32_t(r.bottom)).be32(uint32_t(r.right));
        info.be16(unsigned(r.channels.size()));
        for (const EdgeChannel& c : r.channels) info.be16(uint16_t(c.id)).be32(uint32_t(c.stored.size()) + c.statedMore);
        info.text("8BIMnorm").u8(255).u8(0).u8(r.flags).u8(0);
        Bytes extra;
        if (r.mask) {
            extra.be32(20).be32(uint32_t(r.maskTop)).be32(uint32_t(r.maskLeft)).be32(uint32_t(r.maskBottom));
            extra.be32(uint32_t(r.maskRight)).u8(r.maskDefault).u8(r.maskFlags).be16(0);
        } else {
            extra.be32(0);
        }
        extra.be32(0);
        extra.u8(unsigned(r.name.size())).text(r.name).fill((4 - (r.name.size() + 1) % 4) % 4);
        info.be32(uint32_t(extra.data.size()));
        info.data.insert(info.data.end(), extra.data.begin(), extra.data.end());
    }
    for (const EdgeRecord& r : records)
        for (const EdgeChannel& c : r.channels) info.data.insert(info.data.end(), c.stored.begin(), c.stored.end());
    if (info.data.size() % 2) info.u8(0);
    Bytes b;
    b.text("8BPS").be16(1).fill(6).be16(channels).be32(h).be32(w).be16(8).be16(mode);
    b.be32(0).be32(0);
    b.be32(uint32_t(4 + info.data.size() + (cutAfterLayers ? 0 : 4))).be32(uint32_t(info.data.size()));
    b.data.insert(b.data.end(), info.data.begin(), info.data.end());
    if (cutAfterLayers) return b.data;
    b.be32(0);
    b.be16(0).fill(size_t(w) * h * channels, 200);
    return b.data;
}

// An RGB layer at (left, top), w x h, every colour channel `grey` and its
// transparency `alpha`, stored raw.
EdgeRecord PlainLayer(int32_t left, int32_t top, uint32_t w, uint32_t h, uint8_t grey, uint8_t alpha = 255) {
    EdgeRecord r;
    r.left = left;
    r.top = top;
    r.right = left + int32_t(w);
    r.bottom = top + int32_t(h);
    const size_t n = size_t(w) * h;
    r.channels.push_back({kAlpha, Stored(kRaw, std::vector<uint8_t>(n, alpha), w)});
    for (int id = 0; id < 3; ++id) r.channels.push_back({id, Stored(kRaw, std::vector<uint8_t>(n, grey), w)});
    return r;
}

// The mask samples of a w x h mask: each row's number, so a row out of place shows.
std::vector<uint8_t> RowNumbers(uint64_t w, uint64_t h) {
    std::vector<uint8_t> samples(size_t(w * h));
    for (uint64_t y = 0; y < h; ++y)
        for (uint64_t x = 0; x < w; ++x) samples[size_t(y * w + x)] = uint8_t(y * 7 + x + 1);
    return samples;
}

TEST(PsdFieldEdges, MasksOpenAsTheirPartOnThePictureInEveryCoding) {
    // A 6 x 4 picture; masks larger than any picture keep only what lies on
    // it, others keep their whole area, off the picture too.
    constexpr int32_t kHuge = int32_t(kMostPictureSide) + 1;
    const struct {
        const char* label;
        int32_t top, left, bottom, right;
        // What is kept: its place and size, and where it starts in the mask.
        int keptTop, keptLeft;
        uint32_t keptWidth, keptHeight;
        uint32_t fromRow, fromColumn;
    } table[] = {
        {"inside the picture", 1, 2, 3, 5, 1, 2, 3, 2, 0, 0},
        {"off the picture, kept whole", -2, -3, 5, 8, -2, -3, 11, 7, 0, 0},
        {"taller than any picture, from above it", -3, 1, kHuge - 3, 3, 0, 1, 2, 4, 3, 0},
        {"taller than any picture, down to its last row", 1, 0, kHuge + 1, 6, 1, 0, 6, 3, 0, 0},
        {"wider than any picture, one row below it", 0, -2, 5, kHuge - 2, 0, 0, 6, 4, 0, 2},
        {"wider than any picture, its rows inside", 2, 0, 3, kHuge, 2, 0, 6, 1, 0, 0},
    };
    for (const auto& row : table)
        for (const unsigned compression : {kRaw, kPackBits, kZip}) {
            SCOPED_TRACE(std::string(row.label) + ", compression " + std::to_string(compression));
            EdgeRecord layer = PlainLayer(0, 0, 6, 4, 90);
            layer.mask = true;
            layer.maskTop = row.top;
            layer.maskLeft = row.left;
            layer.maskBottom = row.bottom;
            layer.maskRight = row.right;
            layer.maskDefault = 0;
            const uint64_t mw = uint64_t(row.right - row.left), mh = uint64_t(row.bottom - row.top);
            const std::vector<uint8_t> samples = RowNumbers(mw, mh);
            layer.channels.push_back({kMask, Stored(compression, samples, mw)});
            const ReadResult read = Read(EdgePsd(6, 4, kRgb, 3, {layer, PlainLayer(1, 1, 2, 2, 40)}));
            ASSERT_TRUE(read.ok) << read.error;
            ASSERT_EQ(read.picture.layers.size(), 2u);
            const LayerDescription& back = read.picture.layers[0];
            ASSERT_TRUE(back.hasMask);
            EXPECT_EQ(back.mask.top, row.keptTop);
            EXPECT_EQ(back.mask.left, row.keptLeft);
            ASSERT_EQ(back.mask.width, row.keptWidth);
            ASSERT_EQ(back.mask.height, row.keptHeight);
            EXPECT_EQ(back.mask.outside, 0);
            std::vector<uint8_t> expected;
            for (uint64_t y = 0; y < row.keptHeight; ++y)
                for (uint64_t x = 0; x < row.keptWidth; ++x)
                    expected.push_back(samples[size_t((y + row.fromRow) * mw + x + row.fromColumn)]);
            EXPECT_EQ(back.mask.gray, expected);
            ASSERT_EQ(back.rgba.size(), 6u * 4 * 4) << "the layer's pixels are untouched by its mask";
            EXPECT_EQ(back.rgba[4 * 4 * 3 + 4 * 5], 90);
            EXPECT_EQ(back.rgba[4 * 4 * 3 + 4 * 5 + 3], 255);
            // The layer after the mask reads from where the mask's channel ends.
            const LayerDescription& next = read.picture.layers[1];
            ASSERT_EQ(next.rgba.size(), 16u);
            EXPECT_EQ(next.rgba[0], 40);
            EXPECT_EQ(next.rgba[3], 255);
        }
}

TEST(PsdFieldEdges, AMaskWithoutItsChannelOpensAtItsDefault) {
    // The record places a mask but no channel holds it: the mask shows what
    // its default shows everywhere, as the other program shows it.
    for (const uint8_t fallback : {uint8_t(0), uint8_t(255), uint8_t(128)}) {
        SCOPED_TRACE(int(fallback));
        EdgeRecord layer = PlainLayer(0, 0, 4, 3, 70);
        layer.mask = true;
        layer.maskTop = 1;
        layer.maskLeft = -1;
        layer.maskBottom = 3;
        layer.maskRight = 2;
        layer.maskDefault = fallback;
        const ReadResult read = Read(EdgePsd(4, 3, kRgb, 3, {layer}));
        ASSERT_TRUE(read.ok) << read.error;
        ASSERT_EQ(read.picture.layers.size(), 1u);
        const LayerDescription& back = read.picture.layers[0];
        ASSERT_TRUE(back.hasMask);
        EXPECT_EQ(back.mask.width, 3u);
        EXPECT_EQ(back.mask.height, 2u);
        EXPECT_EQ(back.mask.outside, fallback);
        EXPECT_EQ(back.mask.gray, std::vector<uint8_t>(6, fallback));
    }
}

TEST(PsdFieldEdges, ChannelsMissingExtraOrPastTheColoursLeaveTheLayerWhatItHolds) {
    // A 3 x 2 picture of `planes` channels (colours, then spot channels or
    // saved selections); the layer's channels in their order.
    const std::vector<uint8_t> ones(6, 11), twos(6, 22), threes(6, 33), clear(6, 0), half(6, 128);
    const auto raw = [](const std::vector<uint8_t>& s) { return Stored(kRaw, s, 3); };
    const struct {
        const char* label;
        unsigned mode, planes;
        std::vector<EdgeChannel> channels;
        // The first pixel as it opens.
        std::vector<unsigned> pixel;
    } table[] = {
        {"every channel", kRgb, 3, {{kAlpha, raw(half)}, {0, raw(ones)}, {1, raw(twos)}, {2, raw(threes)}}, {11, 22, 33, 128}},
        {"no transparency: opaque", kRgb, 3, {{0, raw(ones)}, {1, raw(twos)}, {2, raw(threes)}}, {11, 22, 33, 255}},
        {"a colour missing: none of it", kRgb, 3, {{kAlpha, raw(half)}, {0, raw(ones)}, {2, raw(threes)}}, {11, 0, 33, 128}},
        {"no channels at all", kRgb, 3, {}, {0, 0, 0, 255}},
        {"a spot channel after the colours", kRgb, 4, {{0, raw(ones)}, {1, raw(twos)}, {2, raw(threes)}, {3, raw(clear)}}, {11, 22, 33, 255}},
        {"a spot channel after the transparency", kRgb, 4, {{kAlpha, raw(half)}, {0, raw(ones)}, {1, raw(twos)}, {2, raw(threes)}, {3, raw(clear)}}, {11, 22, 33, 128}},
        {"two extra channels", kRgb, 5, {{3, raw(clear)}, {4, raw(clear)}, {0, raw(ones)}, {1, raw(twos)}, {2, raw(threes)}}, {11, 22, 33, 255}},
        {"a channel past the file's", kRgb, 3, {{0, raw(ones)}, {1, raw(twos)}, {2, raw(threes)}, {3, raw(clear)}}, {11, 22, 33, 255}},
        {"a second mask, not read", kRgb, 3, {{-3, raw(clear)}, {0, raw(ones)}, {1, raw(twos)}, {2, raw(threes)}}, {11, 22, 33, 255}},
        {"the same colour twice: the later", kRgb, 3, {{0, raw(ones)}, {0, raw(twos)}, {1, raw(twos)}, {2, raw(threes)}}, {22, 22, 33, 255}},
        {"grey with a spot channel", kGrey, 2, {{0, raw(ones)}, {1, raw(clear)}}, {11, 11, 11, 255}},
        {"grey with a spot channel and transparency", kGrey, 2, {{kAlpha, raw(half)}, {0, raw(ones)}, {1, raw(clear)}}, {11, 11, 11, 128}},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.label);
        EdgeRecord layer;
        layer.right = 3;
        layer.bottom = 2;
        layer.channels = row.channels;
        const ReadResult read = Read(EdgePsd(3, 2, row.mode, row.planes, {layer}));
        ASSERT_TRUE(read.ok) << read.error;
        ASSERT_EQ(read.picture.layers.size(), 1u);
        const std::vector<uint8_t>& rgba = read.picture.layers[0].rgba;
        ASSERT_EQ(rgba.size(), 24u);
        for (size_t at = 0; at < rgba.size(); at += 4)
            EXPECT_EQ((std::vector<unsigned>{rgba[at], rgba[at + 1], rgba[at + 2], rgba[at + 3]}), row.pixel) << at / 4;
    }
}

TEST(PsdFieldEdges, LayersAndMasksOfNoSizeOpenEmptyAndTheNextLayerReadsOn) {
    // A channel of a layer with no pixels holds its compression word, or
    // nothing at all; either way the next layer's channels follow.
    const struct {
        const char* label;
        int32_t top, left, bottom, right;
        size_t storedBytes; // of each channel
    } table[] = {
        {"no height", 2, 1, 2, 4, 2},
        {"no height, channels of no bytes", 2, 1, 2, 4, 0},
        {"no width", 0, 3, 3, 3, 2},
        {"no width, channels of no bytes", 0, 3, 3, 3, 0},
        {"neither", 1, 1, 1, 1, 2},
        {"no height, off the picture", -9, -9, -9, 20, 2},
    };
    for (const auto& row : table)
        for (const unsigned compression : {kRaw, kPackBits, kZip}) {
            SCOPED_TRACE(std::string(row.label) + ", compression " + std::to_string(compression));
            EdgeRecord empty;
            empty.name = "empty";
            empty.top = row.top;
            empty.left = row.left;
            empty.bottom = row.bottom;
            empty.right = row.right;
            for (const int id : {kAlpha, 0, 1, 2}) {
                std::vector<uint8_t> stored = row.storedBytes == 0 ? std::vector<uint8_t>() : Stored(kRaw, {}, 1);
                if (compression == kZip && !stored.empty()) stored = Stored(kZip, {}, 1);
                else if (!stored.empty()) stored[1] = uint8_t(compression);
                empty.channels.push_back({id, stored});
            }
            // A mask of no height beside it.
            empty.mask = true;
            empty.maskTop = 1;
            empty.maskLeft = 0;
            empty.maskBottom = 1;
            empty.maskRight = 3;
            const ReadResult read = Read(EdgePsd(5, 4, kRgb, 3, {PlainLayer(0, 0, 2, 2, 10), empty, PlainLayer(2, 1, 3, 2, 60)}));
            ASSERT_TRUE(read.ok) << read.error;
            ASSERT_EQ(read.picture.layers.size(), 3u);
            const LayerDescription& back = read.picture.layers[1];
            EXPECT_EQ(back.name, "empty");
            EXPECT_EQ(uint64_t(back.width) * back.height, 0u);
            EXPECT_TRUE(back.rgba.empty());
            EXPECT_TRUE(back.mask.gray.empty());
            const LayerDescription& next = read.picture.layers[2];
            EXPECT_EQ(next.left, 2);
            EXPECT_EQ(next.top, 1);
            EXPECT_EQ(next.rgba, std::vector<uint8_t>({60, 60, 60, 255, 60, 60, 60, 255, 60, 60, 60, 255,
                                                       60, 60, 60, 255, 60, 60, 60, 255, 60, 60, 60, 255}));
        }
}

TEST(PsdFieldEdges, ChannelCountsOpenUpToTheirLimitAndNoFurther) {
    // 56 channels a file and a layer open; 57 do not.
    for (const unsigned count : {55u, 56u, 57u}) {
        SCOPED_TRACE(count);
        const bool opens = count <= 56;
        {
            const ReadResult read = Read(EdgePsd(2, 1, kRgb, count, {PlainLayer(0, 0, 2, 1, 30)}));
            EXPECT_EQ(read.ok, opens) << read.error;
            if (opens) {
                ASSERT_EQ(read.picture.layers.size(), 1u);
                EXPECT_EQ(read.picture.layers[0].rgba[0], 30);
            } else {
                EXPECT_NE(read.error.find("channel count"), std::string::npos) << read.error;
            }
        }
        {
            // A layer of as many channels: its colours and then extra ones.
            EdgeRecord layer = PlainLayer(0, 0, 2, 1, 30);
            for (unsigned id = 3; layer.channels.size() < count; ++id)
                layer.channels.push_back({int(id), Stored(kRaw, {0, 0}, 2)});
            const ReadResult read = Read(EdgePsd(2, 1, kRgb, 56, {layer}));
            ASSERT_TRUE(read.ok) << read.error;
            if (opens) {
                ASSERT_EQ(read.picture.layers.size(), 1u);
                EXPECT_EQ(read.picture.layers[0].rgba, std::vector<uint8_t>({30, 30, 30, 255, 30, 30, 30, 255}));
                EXPECT_FALSE(read.picture.mergedPictureOnly);
            } else {
                EXPECT_TRUE(read.picture.layers.empty());
                EXPECT_TRUE(read.picture.mergedPictureOnly);
            }
        }
    }
}

TEST(PsdFieldEdges, ChannelLengthsPastTheirSectionLeaveTheMergedPicture) {
    // The last channel of the last layer states from one to four bytes more
    // than the section holds; the section ends the layer information, or the
    // whole file. No layer opens: the merged picture after the section opens
    // alone, its note saying the layers are cut short, and a file cut at the
    // section's end, without it, is refused as cut short.
    for (const bool cut : {false, true})
        for (uint32_t more = 0; more <= 4; ++more) {
            SCOPED_TRACE(std::string(cut ? "at the file's end" : "before the picture") + ", " + std::to_string(more));
            EdgeRecord last = PlainLayer(0, 0, 2, 2, 50);
            last.channels.back().statedMore = more;
            // Stored as PackBits, the channel's rows take what its counts give.
            last.channels.back().stored = Stored(kPackBits, {50, 50, 50, 50}, 2);
            std::vector<uint8_t> bytes = EdgePsd(2, 2, kRgb, 3, {PlainLayer(0, 0, 2, 2, 10), last}, cut);
            // A heap block of its own, so a read past it shows.
            const std::unique_ptr<uint8_t[]> file(new uint8_t[bytes.size()]);
            std::copy(bytes.begin(), bytes.end(), file.get());
            const ReadResult read = ReadPicture(file.get(), bytes.size(), FileType::PSD);
            if (more == 0 && !cut) {
                ASSERT_TRUE(read.ok) << read.error;
                ASSERT_EQ(read.picture.layers.size(), 2u);
                EXPECT_EQ(read.picture.layers[1].rgba[2], 50);
                continue;
            }
            if (more == 0) continue; // a file without its picture: refused or not, the layers are whole
            if (!cut) {
                ASSERT_TRUE(read.ok) << read.error;
                EXPECT_TRUE(read.picture.mergedPictureOnly);
                EXPECT_TRUE(read.picture.layers.empty());
                ASSERT_EQ(read.picture.notes.size(), 1u);
                EXPECT_NE(read.picture.notes[0].find("truncated"), std::string::npos) << read.picture.notes[0];
                continue;
            }
            EXPECT_FALSE(read.ok);
            EXPECT_NE(read.error.find("truncated"), std::string::npos) << read.error;
            EXPECT_TRUE(read.picture.layers.empty());
        }
}

} // namespace
