// The layer blocks of a native document: one block per image layer (its
// pixels, planes, channels, record, name and note) or group (header and
// record only), shapes and text layers (header and their records), plug-in
// layers (a record block, a block of their own pixels and one of their
// carried picture), the source picture after a reference layer, and a
// layer-mask block after a layer that has a mask. Written depth first;
// reading rebuilds the nesting from each record's depth.
#include "fileio/riff_parts.h"

#include <algorithm>
#include <cstring>
#include <istream>
#include <ostream>

#include "fileio/native_content.h"
#include "layers/layer_create.h"
#include "layers/layer_rects.h"
#include "layers/layers_model.h"
#include "picture/canvas.h"
#include "picture/impasto_shading.h"
#include "picture/picture_create.h"
#include "picture/tile_store.h"
#include "platform/strings/text_encoding.h"
#include "rip/picture_database.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace Layers = Zantiq::Orvella::Layers;

namespace Zantiq::Orvella::FileIO {

namespace {

constexpr int kLayerChunks = 5;
constexpr int kLayerKind = 7;

// Chunks of a layer: its medium plane, its wet plane, then its channels
// from chunk 3, an empty chunk and its impasto depth.
constexpr int kMediumChunk = 1;

constexpr size_t kLayerRecordBytes = 544;
// The shortest layer record that holds every field read here.
constexpr size_t kLayerRecordLeast = 348;
constexpr int kCompositeMethods = 26;
constexpr int kDepthMethods = 4;

inline constexpr uint32_t kTextType = FourCharCode("TEXT");
inline constexpr uint32_t kTextUtf8Type = FourCharCode("utxt");
inline constexpr uint32_t kTextDepthType = FourCharCode("TXGL");
inline constexpr uint32_t kPluginType = FourCharCode("PGFL");
inline constexpr uint32_t kLiquidInkType = FourCharCode("LIPR");

// Layer block flags.
enum : uint16_t {
    kLayerBlock = 0x0110,
    kWaterColorBit = 0x0008,
    kLiquidInkBit = 0x0020,
    kLayerMaskBit = 0x0040,
    kTextBit = 0x0080,
    kSelectedBit = 0x0200,
    kItemMaskBit = 0x0400,
    kItemMaskInvertedBit = 0x2000,
    kShapeBit = 0x4000,
    kPluginBit = 0x8000,
};

bool isPixelKind(int16_t kind) {
    return kind == Picture::kCruiserImage || kind == Picture::kCruiserWaterColor || kind == Picture::kCruiserLiquidInk;
}

struct Placed {
    Picture::cruiser* item;
    int depth;
};

// Every item depth first, a container before its members.
void collect(Utility::queue* list, int depth, std::vector<Placed>& out) {
    for (Utility::queue* link = list->next; link != list; link = link->next) {
        Picture::cruiser* item = Picture::cruiser::FromLink(link);
        out.push_back({item, depth});
        if (item->kind == Picture::kCruiserGroup || isPixelKind(item->kind))
            collect(&static_cast<Picture::cruiser_group*>(item)->children, depth + 1, out);
    }
}

// The rectangle a pixel layer's block covers: its bounds, at least a pixel.
Rect blockRect(const Picture::cruiser& item) {
    Rect r = item.bounds;
    if (r.bottom <= r.top) r.bottom = int16_t(r.top + 1);
    if (r.right <= r.left) r.right = int16_t(r.left + 1);
    return r;
}

// Whether a layer's depth plane holds impasto heights (a watercolour or
// liquid-ink layer's holds its own medium).
bool HoldsImpasto(const Picture::cruiser& item) { return item.kind != Picture::kCruiserWaterColor && item.kind != Picture::kCruiserLiquidInk; }

std::string quoted(const Picture::cruiser& item) { return "\"" + utf8(item.name) + "\""; }

// How a warning names a text layer that was not made: by its text (the first
// line, at most 40 bytes of whole characters), or by where it stands when it
// has no text to show.
std::string textLayerNamed(const std::string& text, const RiffHeader& h) {
    std::string shown;
    if (KvoComposeUTF8(text, shown)) shown = shown.substr(0, shown.find_first_of("\r\n"));
    if (shown.empty())
        return "at (" + std::to_string(h.left) + ", " + std::to_string(h.top) + ")";
    if (shown.size() > 40) {
        size_t end = 40;
        while (end > 0 && (uint8_t(shown[end]) & 0xC0) == 0x80) --end;
        shown = shown.substr(0, end) + "...";
    }
    return "\"" + shown + "\"";
}

// Why a block of `rows` lines of `columns` pixels of the layer kind cannot
// be stored (empty when it can): its lines must fit a scan line and its row
// count the header's 16 bits. The writer and the reader ask the same.
std::string blockTooLarge(const std::string& what, int rows, int columns) {
    if (line_bytes(kLayerKind, columns) > kMostLineBytes)
        return what + " is " + std::to_string(columns) + " pixels wide, wider than the native format allows (" +
               std::to_string(kMostLineBytes / line_bytes(kLayerKind, 1)) + ")";
    if (rows > 32767)
        return what + " is " + std::to_string(rows) + " pixels high, higher than the native format allows (32767)";
    return {};
}

void put_le32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

// The reference fields of a layer record: the transform's two matrices at
// kRefTransform, its source and destination points at kRefPoints (in the
// record's spare tail, zero in records of layers that are no reference).
constexpr size_t kGroupOpen = 9;
constexpr size_t kRefFlag = 10, kRefOption = 14, kRefMode = 18, kRefH = 288, kRefV = 292, kRefTransform = 296,
                 kRefAux = 328, kRefPoints = 348;
constexpr int32_t Picture::ref_trans::*kRefMatrixTerms[8] = {
    &Picture::ref_trans::forwards_xx,  &Picture::ref_trans::forwards_xy,  &Picture::ref_trans::forwards_yx,  &Picture::ref_trans::forwards_yy,
    &Picture::ref_trans::backwards_xx, &Picture::ref_trans::backwards_xy, &Picture::ref_trans::backwards_yx, &Picture::ref_trans::backwards_yy};
constexpr int32_t Picture::ref_trans::*kRefPointTerms[4] = {&Picture::ref_trans::source_x, &Picture::ref_trans::source_y, &Picture::ref_trans::dest_x,
                                                    &Picture::ref_trans::dest_y};

void writeLayerRecord(RiffWriter& block, Picture::cruiser& item, int depth, bool as_image, const Picture::picture* source) {
    uint8_t record[kLayerRecordBytes] = {};
    record[8] = item.selected ? 1 : 0;
    // A group open in the layer list keeps that in the byte after the
    // selected flag, which other layers leave 0.
    if (item.kind == Picture::kCruiserGroup) record[kGroupOpen] = item.is_open ? 1 : 0;
    put_be16(record + 28, uint16_t(depth));
    put_short_name(record + 32, item.name, 255);
    put_be32(record + 336, item.flags);
    if (auto* l = dynamic_cast<Picture::layer*>(&item); l != nullptr && (as_image || isPixelKind(item.kind))) {
        put_be32(record + 0, uint32_t(l->feathered ? l->feather : 0));
        put_be16(record + 12, uint16_t(l->composite_method));
        put_be16(record + 30, l->opacity);
        put_be16(record + 346, uint16_t(l->depth_method));
        if (source != nullptr) {
            record[kRefFlag] = 1;
            record[kRefOption] = l->reference_option ? 1 : 0;
            put_be16(record + kRefMode, uint16_t(l->reference_mode));
            // 16.16 offsets from the source; one of 32768 pixels or more wraps
            // as the field's 32 bits do.
            put_le32(record + kRefH, uint32_t(int32_t(l->h) - source->bounds.left) << 16);
            put_le32(record + kRefV, uint32_t(int32_t(l->v) - source->bounds.top) << 16);
            for (int i = 0; i < 8; ++i)
                put_be32(record + kRefTransform + 4 * i, uint32_t(l->reference_transform.*kRefMatrixTerms[i]));
            for (int i = 0; i < 4; ++i)
                put_be32(record + kRefPoints + 4 * i, uint32_t(l->reference_transform.*kRefPointTerms[i]));
            put_be32(record + kRefAux, uint32_t(l->reference_aux));
        }
    }
    block.add_resource(kLayerRecordType, 0, "", record, sizeof record);
    const std::string name = utf8(item.name);
    block.add_resource(kUnicodeNameType, 0, "", name.c_str(), name.size() + 1);
}

// One pixel block as the writer plans it.
struct PixelPlan {
    Picture::layer* item = nullptr;
    int depth = 1;
    bool as_image = false;          // written as an image layer whatever its kind
    const Picture::picture* source = nullptr; // for a reference layer: its source picture
    std::vector<ChannelData> channels;
    std::vector<uint8_t> paths; // packed path selections, empty for none
    std::vector<uint8_t> liquid_ink; // a liquid-ink layer's parameter block, empty for none
};

bool writePixelLayer(std::ostream& stream, const PixelPlan& plan, bool raw, bool last, std::string& error) {
    Picture::layer& l = *plan.item;
    const Rect r = blockRect(l);
    const int rows = r.bottom - r.top, columns = r.right - r.left;
    const int16_t kind = plan.as_image ? int16_t(Picture::kCruiserImage) : l.kind;
    const bool depth = l.depth_db.valid();
    // A liquid-ink layer's wet plane is its ink colour, always kept.
    const bool wet = l.wet_db.valid() &&
                     (l.kind == Picture::kCruiserLiquidInk || !Registered<INativeWet>::get().all_dry(l));
    const int n = int(plan.channels.size());
    const int chunks = kLayerChunks + n + (depth ? 1 : 0);
    RiffWriter block(stream, rows, columns, kLayerKind, chunks, raw, -1);
    RiffHeader& h = block.header();
    h.version = kNativeVersion;
    h.rows = int16_t(rows);
    h.columns = int16_t(columns);
    h.flags = uint16_t(kLayerBlock | (raw ? kRiffRaw : 0) | (l.selected ? kSelectedBit : 0) |
                       (l.mask_protect ? kItemMaskBit : 0) | (l.mask_inverted ? kItemMaskInvertedBit : 0) |
                       (kind == Picture::kCruiserWaterColor ? kWaterColorBit : 0) |
                       (kind == Picture::kCruiserLiquidInk ? kLiquidInkBit : 0));
    h.kind = kLayerKind;
    h.levels = 256;
    h.resolution_whole = int16_t(l.opacity);
    h.top = r.top;
    h.left = r.left;
    if (wet) {
        h.rect[0] = r.top;
        h.rect[1] = r.left;
        h.rect[2] = r.bottom;
        h.rect[3] = r.right;
    }
    h.header_long = kind == Picture::kCruiserImage && l.feathered ? l.feather : 0;
    block.write_header();

    // Every plane is read at the layer's own offset inside it.
    auto from = [&](const Picture::picture_database& plane) {
        return [&](int i, uint32_t* words) {
            if (tile_store::get_row_extended(plane.get(), r.top + i - l.v, r.left - l.h, columns, words)) return true;
            error = "the pixels of the layer " + quoted(l) + " cannot be read";
            return false;
        };
    };
    auto solid = [&](const Picture::picture_database& plane) {
        return solid_rows(plane, r.top - l.v, r.left - l.h, columns);
    };
    if (!write_main_chunk(block, kRiffHeaderSize, chunks, raw, from(l.pixel_db), solid(l.pixel_db)))
        return false;
    if (l.water_db.valid() &&
        !write_plane_chunk(block, kLayerKind, kMediumChunk, from(l.water_db), solid(l.water_db)))
        return false;
    if (wet && !write_plane_chunk(block, kLayerKind, kWetChunk, from(l.wet_db), solid(l.wet_db)))
        return false;
    write_channel_chunks(block, plan.channels);
    if (depth) {
        std::function<bool(int, uint32_t*)> heights = from(l.depth_db);
        SolidRow flat = solid(l.depth_db);
        // An image layer's heights are stored from the flat level; the wet
        // layers' own planes as they stand.
        if (HoldsImpasto(l)) {
            heights = [read = heights, columns](int i, uint32_t* words) {
                if (!read(i, words)) return false;
                for (int x = 0; x < columns; ++x) words[x] = layer_height_to_file(words[x]);
                return true;
            };
            flat = [constant = flat](int y, uint32_t& value) {
                if (!constant || !constant(y, value)) return false;
                value = layer_height_to_file(value);
                return true;
            };
        }
        if (!write_plane_chunk(block, kDepthKind, kFirstChannelChunk + n + 1, heights, flat)) return false;
    }
    write_channel_records(block, plan.channels);
    writeLayerRecord(block, l, plan.depth, plan.as_image, plan.source);
    if (!plan.liquid_ink.empty())
        block.add_resource(kLiquidInkType, 0, "", plan.liquid_ink.data(), plan.liquid_ink.size());
    if (!plan.paths.empty()) block.add_resource(kPathsType, 0, "Friskets", plan.paths.data(), plan.paths.size());
    write_note(block, l.note);
    block.end_resources();
    block.close(!last);
    return true;
}

void writeGroup(std::ostream& stream, Picture::cruiser& group, int depth, bool raw, bool last) {
    RiffWriter block(stream, 0, 0, kLayerKind, 0, raw, -1);
    RiffHeader& h = block.header();
    h.version = kHeaderOnlyVersion;
    h.flags = uint16_t(kLayerBlock | (group.selected ? kSelectedBit : 0));
    h.kind = kLayerKind;
    h.levels = 256;
    h.top = group.bounds.top;
    h.left = group.bounds.left;
    block.write_header();
    writeLayerRecord(block, group, depth, false, nullptr);
    write_note(block, group.note);
    block.end_resources();
    block.close(!last);
}

// A header-only block of a shape, text or plug-in layer; `body` adds what
// follows its header.
void writeHeaderOnly(std::ostream& stream, Picture::cruiser& item, uint16_t kindBit, bool raw, bool last,
                     const std::function<void(RiffWriter&)>& body) {
    RiffWriter block(stream, 0, 0, kLayerKind, 0, raw, -1);
    RiffHeader& h = block.header();
    h.version = kHeaderOnlyVersion;
    h.flags = uint16_t(kLayerBlock | kindBit | (item.selected ? kSelectedBit : 0));
    h.kind = kLayerKind;
    h.levels = 256;
    h.top = item.bounds.top;
    h.left = item.bounds.left;
    block.write_header();
    body(block);
    block.end_resources();
    block.close(!last);
}

} // namespace

bool write_layer_mask(std::ostream& stream, const LayerMaskData& mask, bool raw, bool more, std::string& error) {
    const int rows = mask.rows(), columns = mask.columns();
    if (rows < 1 || columns < 1 || mask.values.size() != size_t(rows) * size_t(columns)) {
        error = "a layer mask's values do not fill its rectangle";
        return false;
    }
    if (error = blockTooLarge("a layer mask", rows, columns); !error.empty()) return false;
    RiffWriter block(stream, rows, columns, kLayerKind, 0, raw, -1);
    RiffHeader& h = block.header();
    h.version = kHeaderOnlyVersion;
    h.rows = int16_t(rows);
    h.columns = int16_t(columns);
    h.flags = uint16_t(kLayerBlock | kLayerMaskBit | (raw ? kRiffRaw : 0));
    h.kind = kLayerKind;
    h.levels = 256;
    h.top = mask.full.top;
    h.left = mask.full.left;
    h.real = mask_header_real(mask);
    block.write_header();
    auto fetch = [&](int y, uint32_t* words) {
        const uint8_t* row = mask.values.data() + size_t(y) * size_t(columns);
        for (int x = 0; x < columns; ++x) words[x] = mask_word(row[x]);
        return true;
    };
    if (!write_main_chunk(block, kRiffHeaderSize, 0, raw, fetch)) return false;
    block.end_resources();
    block.close(more);
    return true;
}

bool read_layer_mask(RiffReader& block, LayerMaskData& mask, std::string& error) {
    const RiffHeader& h = block.header();
    if (h.rows < 1 || h.columns < 1 || int(h.top) + h.rows > 32767 || int(h.left) + h.columns > 32767) {
        error = "a layer mask block has no rectangle a mask can have";
        return false;
    }
    if (error = blockTooLarge("a layer mask", h.rows, h.columns); !error.empty()) return false;
    if (!mask_from_header_real(h.real, mask)) {
        error = "a layer mask block's fill and flags are damaged";
        return false;
    }
    if (block.chunk(0) != RiffReader::Chunk::Present) {
        error = "a layer mask block has no mask values inside the file";
        return false;
    }
    mask.full = Rect{h.top, h.left, int16_t(h.top + h.rows), int16_t(h.left + h.columns)};
    mask.values.clear();
    std::vector<uint8_t> line(size_t(4 * h.columns) + 16);
    for (int y = 0; y < h.rows; ++y) {
        const int result = block.scan(line.data());
        if (result != RiffReader::kLine) {
            error = RiffReader::scan_problem(result);
            return false;
        }
        // Grown line by line: only lines the file really holds take memory.
        for (int x = 0; x < h.columns; ++x) mask.values.push_back(line[size_t(4 * x + 1)]);
    }
    return true;
}

// Writes a picture's channels from chunk 3 on; every channel covers the
// block's rectangle.
void write_channel_chunks(RiffWriter& block, const std::vector<ChannelData>& channels) {
    const int columns = block.header().columns;
    std::vector<uint8_t> line(size_t(columns) + 16);
    for (size_t k = 0; k < channels.size(); ++k) {
        const ChannelData& ch = channels[k];
        block.chunk(kChannelKind, kFirstChannelChunk + int(k));
        for (int y = 0; y < ch.rows; ++y) {
            const uint8_t* row = ch.values.data() + size_t(y) * size_t(columns);
            for (int x = 0; x < columns; ++x) line[size_t(x)] = ch.polarity == 0 ? uint8_t(255 - row[x]) : row[x];
            block.scan(line.data());
        }
    }
}

void write_channel_records(RiffWriter& block, const std::vector<ChannelData>& channels) {
    for (size_t k = 0; k < channels.size(); ++k) {
        uint8_t record[kChannelRecordBytes];
        pack_channel_record(channels[k], record);
        block.add_resource(kChannelRecordType, int16_t(k + 1), "", record, sizeof record);
        block.add_resource(kUnicodeNameType, int16_t(k + 1), "", channels[k].name.c_str(), channels[k].name.size() + 1);
    }
}

bool read_channels(RiffReader& block, int rows, int columns, std::vector<ChannelData>& channels, std::string& error) {
    channels.clear();
    std::vector<uint8_t> data;
    for (int k = 0;; ++k) {
        const int number = kFirstChannelChunk + k;
        if (block.chunk_kind(number) < 0) break;
        if (block.chunk_kind(number) != kChannelKind) {
            error = "a channel chunk is of kind " + std::to_string(block.chunk_kind(number));
            return false;
        }
        if (block.chunk(number) != RiffReader::Chunk::Present) {
            error = "a channel's chunk lies outside the file";
            return false;
        }
        // Every line takes a record of a few bytes at least: chunks that all
        // point at the same lines cannot make more channels than the file holds.
        if (long(k + 1) * rows * kLeastRecordSize > block.stream_length() - block.base()) {
            error = "a block declares more channels than the file holds";
            return false;
        }
        ChannelData ch;
        ch.rows = rows;
        ch.columns = columns;
        std::vector<uint8_t> line(size_t(columns) + 16);
        for (int y = 0; y < rows; ++y) {
            const int result = block.scan(line.data());
            if (result != RiffReader::kLine) {
                error = RiffReader::scan_problem(result);
                return false;
            }
            ch.values.insert(ch.values.end(), line.begin(), line.begin() + columns);
        }
        if (block.read_resource(kChannelRecordType, int16_t(k + 1), data) &&
            unpack_channel_record(data.data(), data.size(), ch) && ch.polarity == 0)
            for (uint8_t& v : ch.values) v = uint8_t(255 - v);
        if (block.read_resource(kUnicodeNameType, int16_t(k + 1), data)) {
            const auto end = std::find(data.begin(), data.end(), uint8_t(0));
            ch.name.assign(data.begin(), end);
        }
        channels.push_back(std::move(ch));
    }
    return true;
}


namespace {

// The blocks to write, in file order, each gathered with everything it
// needs before the first byte is written.
struct LayerPlan {
    std::vector<std::function<bool(std::ostream&, bool raw, bool last, std::string&)>> blocks;
    // The pixel lines of the layers' main planes, for the write's progress.
    double lines = 0.0;
};

bool planMask(Picture::cruiser& item, LayerPlan& plan, std::string& error) {
    if (item.mask == nullptr) return true;
    LayerMaskData mask;
    if (!Registered<INativeMasks>::get().get_layer_mask(item, mask, error)) return false;
    plan.blocks.push_back([mask = std::move(mask)](std::ostream& s, bool raw, bool last, std::string& e) {
        return write_layer_mask(s, mask, raw, !last, e);
    });
    return true;
}

bool planPixels(Picture::layer& l, int depth, bool as_image, const Picture::picture* source, LayerPlan& plan, std::string& error) {
    PixelPlan p;
    p.item = &l;
    p.depth = depth;
    p.as_image = as_image;
    p.source = source;
    if (!Registered<INativeMasks>::get().channels(l, p.channels, error)) return false;
    if (!Registered<INativePaths>::get().pack_paths(l, p.paths, error)) return false;
    if (LiquidInkRecord ink; !as_image && l.kind == Picture::kCruiserLiquidInk &&
                             Registered<INativeLiquidInk>::get().liquid_ink_record(l, ink))
        pack_liquid_ink(ink, p.liquid_ink);
    const Rect r = blockRect(l);
    if (error = blockTooLarge("the layer " + quoted(l), r.bottom - r.top, r.right - r.left); !error.empty())
        return false;
    for (const ChannelData& ch : p.channels)
        if (ch.rows != r.bottom - r.top || ch.columns != r.right - r.left ||
            ch.values.size() != size_t(ch.rows) * size_t(ch.columns)) {
            error = "a channel of the layer " + quoted(l) + " does not cover the layer";
            return false;
        }
    plan.lines += r.bottom - r.top;
    plan.blocks.push_back([p = std::move(p)](std::ostream& s, bool raw, bool last, std::string& e) {
        return writePixelLayer(s, p, raw, last, e);
    });
    return true;
}

bool planItem(Picture::cruiser* item, int depth, LayerPlan& plan, std::string& error) {
    switch (item->kind) {
    case Picture::kCruiserGroup:
        plan.blocks.push_back([item, depth](std::ostream& s, bool raw, bool last, std::string&) {
            writeGroup(s, *item, depth, raw, last);
            return true;
        });
        return planMask(*item, plan, error);
    case Picture::kCruiserShape: {
        ShapeRecord record;
        if (!Registered<INativeShapes>::get().shape_record(*item, record, error)) return false;
        record.set_depth(depth); // where the shape stands now
        std::vector<uint8_t> bytes;
        if (!pack_shape(record, bytes, error)) return false;
        plan.blocks.push_back([item, bytes = std::move(bytes)](std::ostream& s, bool raw, bool last, std::string&) {
            writeHeaderOnly(s, *item, kShapeBit, raw, last, [&](RiffWriter& b) {
                b.stream().write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
            });
            return true;
        });
        return planMask(*item, plan, error);
    }
    case Picture::kCruiserText: {
        TextRecord record;
        if (!Registered<INativeText>::get().text_record(*item, record, error)) return false;
        record.depth = depth;
        plan.blocks.push_back([item, record = std::move(record)](std::ostream& s, bool raw, bool last, std::string&) {
            writeHeaderOnly(s, *item, kTextBit, raw, last, [&](RiffWriter& b) {
                b.add_resource(kTextType, 0, "", record.text_record.data(), record.text_record.size());
                b.add_resource(kTextUtf8Type, 0, "", record.text.c_str(), record.text.size() + 1);
                uint8_t d[2];
                put_be16(d, uint16_t(record.depth));
                b.add_resource(kTextDepthType, 0, "", d, 2);
            });
            return true;
        });
        return planMask(*item, plan, error);
    }
    case Picture::kCruiserPlugin: {
        auto* p = dynamic_cast<Picture::cruiser_plugin*>(item);
        if (p == nullptr) break;
        if (p->bounds.bottom <= p->bounds.top && p->bounds.right <= p->bounds.left) return true;
        PluginRecord record;
        if (!Registered<INativePlugins>::get().plugin_record(*p, record, error)) return false;
        auto* carried = dynamic_cast<Picture::layer*>(p->plugin_object);
        if (p->plugin_object != nullptr && carried == nullptr) {
            error = "the plug-in layer " + quoted(*p) + " carries something other than a picture";
            return false;
        }
        // The base picture is stored for a layer built on one (flag bits 0
        // and 1), as the next pixel block after the layer's own.
        record.set_base_follows((record.flags() & 3u) != 0 && carried != nullptr);
        if (!record.base_follows()) carried = nullptr;
        std::vector<uint8_t> bytes;
        pack_plugin(record, bytes);
        plan.blocks.push_back([p, bytes = std::move(bytes)](std::ostream& s, bool raw, bool last, std::string&) {
            writeHeaderOnly(s, *p, kPluginBit, raw, last,
                            [&](RiffWriter& b) { b.add_resource(kPluginType, 0, "", bytes.data(), bytes.size()); });
            return true;
        });
        if (!planPixels(*p, depth, true, nullptr, plan, error)) return false;
        // The layer's own mask comes before the carried picture: a mask
        // block belongs to the layer read last.
        if (!planMask(*p, plan, error)) return false;
        if (carried != nullptr) {
            // The carried picture is an image layer at the plug-in layer's depth.
            carried->kind = Picture::kCruiserImage;
            carried->depth = int16_t(depth);
            if (!planPixels(*carried, depth, true, nullptr, plan, error)) return false;
            return planMask(*carried, plan, error);
        }
        return true;
    }
    default:
        break;
    }
    auto* l = dynamic_cast<Picture::layer*>(item);
    if (l == nullptr || !isPixelKind(item->kind)) {
        error = "the document holds a layer of an unknown kind (" + quoted(*item) + ")";
        return false;
    }
    const Picture::picture* source = l->is_reference ? l->reference_source : nullptr;
    if (!planPixels(*l, depth, false, source, plan, error)) return false;
    if (source != nullptr) {
        auto* s = dynamic_cast<Picture::layer*>(l->reference_source);
        if (s == nullptr) {
            error = "the reference layer " + quoted(*l) + " has a source this program cannot store";
            return false;
        }
        if (!planPixels(*s, depth, true, nullptr, plan, error)) return false;
    }
    return planMask(*l, plan, error);
}

bool planLayers(Picture::canvas& c, LayerPlan& plan, std::string& error) {
    std::vector<Placed> items;
    collect(&c.children, 1, items);
    for (const Placed& p : items)
        if (!planItem(p.item, p.depth, plan, error)) return false;
    return true;
}

} // namespace

struct LayerBlocks {
    LayerPlan plan;
};

void LayerBlocksDeleter::operator()(LayerBlocks* blocks) const { delete blocks; }

LayerBlocksPlan plan_layer_blocks(Picture::canvas& c, std::string& error) {
    LayerBlocksPlan blocks(new LayerBlocks());
    if (!planLayers(c, blocks->plan, error)) return nullptr;
    return blocks;
}

size_t layer_block_count(const LayerBlocks& blocks) { return blocks.plan.blocks.size(); }

double layer_block_lines(const LayerBlocks& blocks) { return blocks.plan.lines; }

bool write_layer_blocks(std::ostream& stream, LayerBlocks& blocks, bool raw, std::string& error) {
    auto& list = blocks.plan.blocks;
    for (size_t i = 0; i < list.size(); ++i)
        if (!list[i](stream, raw, i + 1 == list.size(), error)) return false;
    return true;
}

void dispose_layer_tree(Picture::canvas& c) {
    while (!emptyqueue(&c.children)) {
        Utility::queue* first = c.children.next;
        Picture::cruiser* item = Picture::cruiser::FromLink(first);
        remqueue(first);
        if (item->kind == Picture::kCruiserGroup || isPixelKind(item->kind)) {
            // Members first, then the container.
            auto* g = static_cast<Picture::cruiser_group*>(item);
            while (!emptyqueue(&g->children)) {
                Utility::queue* m = g->children.next;
                remqueue(m);
                append_cruiser(&c.children, Picture::cruiser::FromLink(m));
            }
        }
        dispose_cruiser(item);
    }
}

namespace {

// The reader of the layer blocks after a document block: its nesting path,
// the layer made last (which a layer-mask block belongs to) and the
// reference or plug-in layer whose companion blocks are still to come.
class LayerReader {
public:
    LayerReader(std::istream& stream, long length, Picture::canvas& c, const RiffReadOptions& options,
                std::vector<std::string>& warnings)
        : mStream(stream), mLength(length), mCanvas(c), mOptions(options), mWarnings(warnings), mPath{&c} {}

    bool read(long base, long next, std::string& error);

private:
    bool readBlock(RiffReader& block, std::string& error);
    bool readMask(RiffReader& block, std::string& error);
    bool readShape(RiffReader& block, std::string& error);
    bool readText(RiffReader& block, std::string& error);
    bool readPlugin(RiffReader& block, std::string& error);
    bool readGroup(RiffReader& block, std::string& error);
    // A pixel block: a new layer, or the companion a pending layer waits for.
    bool readPixels(RiffReader& block, std::string& error);
    // A layer of the block's rectangle with every plane of the block read
    // into it; `into` reuses a plug-in layer.
    Picture::layer* makePixelLayer(RiffReader& block, Picture::layer* into, std::string& error);
    bool readPlanes(RiffReader& block, Picture::layer& l, std::string& error);
    // The record, names and note of a pixel layer or group; the depth the
    // record gives (0 without one).
    bool readRecord(RiffReader& block, Picture::cruiser& item, bool pixels, int& depth, std::string& error);
    void nest(Picture::cruiser* item, int depth, bool container);
    // The rectangle a container's members cover, nested containers given
    // theirs first. A group takes it; a pixel layer keeps its block's
    // rectangle, which its channels cover, so that it saves as it was read.
    Rect coverMembers(Picture::cruiser_group& container);
    // Without layer groups: says once that the document's groups are left out.
    bool skipGroup();
    // With special layers not expected: says so once.
    void noteSpecial();
    // An item made from a shape or text block is of the block's kind,
    // whatever kind its record names: the writer picks a block by kind.
    void keepBlockKind(Picture::cruiser& item, int16_t kind, const char* what);
    // The parameter block of a liquid-ink layer, when its block holds one.
    bool readLiquidInk(RiffReader& block, Picture::layer& l, std::string& error);
    void append(Picture::cruiser* item) { append_cruiser(&mPath.back()->children, item); }
    // A shape or text layer: appended, nested at its depth, never a container.
    void placeLeaf(Picture::cruiser* item, uint16_t flags, int depth) {
        item->selected = (flags & kSelectedBit) != 0;
        append(item);
        nest(item, depth, false);
        mLastMade = item;
    }

    std::istream& mStream;
    long mLength;
    Picture::canvas& mCanvas;
    const RiffReadOptions& mOptions;
    std::vector<std::string>& mWarnings;
    std::vector<Picture::cruiser_group*> mPath;
    bool mCurrentForm = false;
    Picture::cruiser* mLastMade = nullptr;
    Picture::layer* mPendingReference = nullptr;
    Picture::cruiser_plugin* mPendingPlugin = nullptr;
    bool mWaitOwnPixels = false;
    bool mWaitPicture = false;
    bool mPluginLoaded = false;
    bool mSkippedLayer = false; // the block before was a group or text layer left out
    bool mGroupsTold = false;
    bool mSpecialTold = false;
    std::vector<uint8_t> mLine, mData;
    std::vector<uint32_t> mWords;
};

void LayerReader::nest(Picture::cruiser* item, int depth, bool container) {
    // The depth names the container, at most one deeper than the current
    // one; without groups every layer stands at the top level.
    if (!mOptions.layer_groups) depth = 1;
    const size_t d = std::min<size_t>(size_t(std::max(depth, 1)), mPath.size());
    Picture::cruiser_group* into = mPath[d - 1];
    if (into != mPath.back()) {
        Utility::remqueue(&item->link);
        append_cruiser(&into->children, item);
    }
    mPath.resize(d);
    if (container) mPath.push_back(static_cast<Picture::cruiser_group*>(item));
    item->in_group = into != &mCanvas;
}

bool LayerReader::skipGroup() {
    static const std::string kGroupsLeftOut =
        "the document's layer groups were left out (groups are not part of this edition): "
        "their layers stand at the top level";
    if (!mGroupsTold) mWarnings.push_back(kGroupsLeftOut);
    mGroupsTold = true;
    mSkippedLayer = true;
    return true;
}

void LayerReader::noteSpecial() {
    if (!mOptions.no_special_layers || mSpecialTold) return;
    static const std::string kSpecialKept =
        "the document holds shape, text, plug-in, watercolour or liquid-ink layers, which this "
        "edition does not offer: they are kept as they are";
    mWarnings.push_back(kSpecialKept);
    mSpecialTold = true;
}

void LayerReader::keepBlockKind(Picture::cruiser& item, int16_t kind, const char* what) {
    if (item.kind == kind) return;
    mWarnings.push_back(std::string("the ") + what + " " + quoted(item) + " names the layer kind " +
                        std::to_string(item.kind) + " in its record: it is read as a " + what);
    item.kind = kind;
}

bool LayerReader::read(long base, long next, std::string& error) {
    while (next != 0) {
        if (next < 0 || next >= mLength - base) {
            error = "a block points to a next block outside the file";
            return false;
        }
        base += next;
        auto block = RiffReader::open(mStream, mLength, 256, base, error);
        if (!block) {
            error = "a layer block is damaged: " + error;
            return false;
        }
        next = block->header().data_length;
        mCurrentForm = block->header().version > 0x21FFF;
        if (!readBlock(*block, error)) return false;
    }
    if (mPendingReference != nullptr || mWaitOwnPixels || mWaitPicture) {
        error = "the document ends before the blocks a reference or plug-in layer announces";
        return false;
    }
    coverMembers(mCanvas);
    return true;
}

Rect LayerReader::coverMembers(Picture::cruiser_group& container) {
    Rect joined{0, 0, 0, 0};
    bool first = true;
    for (Utility::queue* link = container.children.next; link != &container.children;
         link = link->next) {
        Picture::cruiser* member = Picture::cruiser::FromLink(link);
        if (member->kind == Picture::kCruiserGroup || isPixelKind(member->kind)) {
            auto& inner = *static_cast<Picture::cruiser_group*>(member);
            const Rect covered = coverMembers(inner);
            if (member->kind == Picture::kCruiserGroup && !emptyqueue(&inner.children)) member->bounds = covered;
        }
        joined = first ? member->bounds : Layers::join_rects(joined, member->bounds);
        first = false;
    }
    return joined;
}

bool LayerReader::readBlock(RiffReader& block, std::string& error) {
    const RiffHeader& h = block.header();
    // A group or a text layer left out takes its layer mask with it.
    const bool afterSkippedLayer = mSkippedLayer;
    mSkippedLayer = false;
    if (h.flags & kLayerMaskBit) return afterSkippedLayer || readMask(block, error);
    if (h.rows != 0 || h.columns != 0) return readPixels(block, error);
    if (mPendingReference != nullptr || mWaitOwnPixels || mWaitPicture) {
        error = "a reference or plug-in layer is not followed by the pixel blocks it announces";
        return false;
    }
    mPendingPlugin = nullptr;
    if (h.flags & kShapeBit) return readShape(block, error);
    if (h.flags & kPluginBit) return readPlugin(block, error);
    if (h.flags & kTextBit) return readText(block, error);
    return readGroup(block, error);
}

bool LayerReader::readMask(RiffReader& block, std::string& error) {
    if (mLastMade == nullptr) {
        error = "a layer mask block comes before any layer";
        return false;
    }
    LayerMaskData mask;
    if (!read_layer_mask(block, mask, error)) return false;
    return Registered<INativeMasks>::get().attach_layer_mask(mCanvas, *mLastMade, std::move(mask),
                                                             error);
}

bool LayerReader::readShape(RiffReader& block, std::string& error) {
    const RiffHeader& h = block.header();
    noteSpecial();
    // The record lies between the header and the next block (or the file's end).
    const long start = block.base() + kRiffHeaderSize;
    const long end = h.data_length > 0 ? std::min<long>(block.base() + h.data_length, mLength) : mLength;
    if (end <= start) {
        error = "a shape block holds no shape record";
        return false;
    }
    mData.resize(size_t(end - start));
    if (!block.read_at(kRiffHeaderSize, mData.data(), mData.size())) {
        error = "a shape record runs past the end of the file";
        return false;
    }
    ShapeRecord record;
    size_t position = 0;
    if (!unpack_shape(mData.data(), mData.size(), position, record, error)) return false;
    const int depth = record.depth();
    Picture::cruiser* s = Registered<INativeShapes>::get().make_shape(mCanvas, std::move(record), error);
    if (s == nullptr) return false;
    // A shape made by the shapes area has its bounds from its record; a kept
    // one stands at the block's corner.
    if (dynamic_cast<kept_shape*>(s) != nullptr) s->bounds = Rect{h.top, h.left, h.top, h.left};
    keepBlockKind(*s, Picture::kCruiserShape, "shape");
    placeLeaf(s, h.flags, depth);
    return true;
}

bool LayerReader::readText(RiffReader& block, std::string& error) {
    const RiffHeader& h = block.header();
    noteSpecial();
    TextRecord record;
    if (!block.read_resource(kTextType, 0, record.text_record)) {
        error = "a text layer has no text record (TEXT)";
        return false;
    }
    if (block.read_resource(kTextUtf8Type, 0, mData)) {
        const auto end = std::find(mData.begin(), mData.end(), uint8_t(0));
        record.text.assign(mData.begin(), end);
    }
    if (block.read_resource(kTextDepthType, 0, mData) && mData.size() >= 2)
        record.depth = std::max<int>(int16_t(get_be16(mData.data())), 1);
    const int depth = record.depth;
    const std::string named = textLayerNamed(record.text, h);
    std::string leftOut;
    Picture::cruiser* t = Registered<INativeText>::get().make_text(mCanvas, std::move(record), h.top, h.left,
                                                          error, leftOut);
    if (t == nullptr && error.empty() && !leftOut.empty()) {
        // The rest of the document is read; the layer's mask goes with it.
        mWarnings.push_back("the text layer " + named + " was left out: " + leftOut);
        mSkippedLayer = true;
        return true;
    }
    if (t == nullptr) return false;
    keepBlockKind(*t, Picture::kCruiserText, "text layer");
    placeLeaf(t, h.flags, depth);
    return true;
}

bool LayerReader::readPlugin(RiffReader& block, std::string& error) {
    const RiffHeader& h = block.header();
    noteSpecial();
    if (!block.read_resource(kPluginType, 0, mData)) {
        error = "a plug-in layer has no plug-in record (PGFL)";
        return false;
    }
    PluginRecord record;
    if (!unpack_plugin(mData.data(), mData.size(), record, error)) return false;
    INativePlugins& plugins = Registered<INativePlugins>::get();
    Picture::cruiser_plugin* p = plugins.make_plugin(mCanvas);
    if (p == nullptr) {
        error = "no memory for a plug-in layer";
        return false;
    }
    p->kind = Picture::kCruiserPlugin;
    p->bounds = Rect{h.top, h.left, h.top, h.left};
    p->selected = (h.flags & kSelectedBit) != 0;
    append(p);
    Layers::name_this_layer(p, &mCanvas);
    // The layer's own pixels follow, then its base picture when the record
    // says so.
    mWaitOwnPixels = true;
    mWaitPicture = record.base_follows();
    const std::string kind = record.kind();
    std::string note;
    mPluginLoaded = plugins.load_plugin_noted(*p, std::move(record), note);
    if (mPluginLoaded && !note.empty()) mWarnings.push_back(note);
    if (!mPluginLoaded)
        mWarnings.push_back("the plug-in layer kind \"" + kind +
                            "\" is not installed: its layer keeps its pixels as an image layer");
    mPendingPlugin = p;
    mLastMade = p;
    return true;
}

bool LayerReader::readGroup(RiffReader& block, std::string& error) {
    const RiffHeader& h = block.header();
    if (!mOptions.layer_groups) return skipGroup();
    Picture::cruiser_group* g = Layers::make_empty_cruiser_group();
    if (g == nullptr) {
        error = "no memory for a layer group";
        return false;
    }
    g->bounds = Rect{h.top, h.left, h.top, h.left};
    g->selected = (h.flags & kSelectedBit) != 0;
    append(g);
    int depth = 0;
    if (!readRecord(block, *g, false, depth, error)) return false;
    if (depth > 0) nest(g, depth, true);
    mLastMade = g;
    return true;
}

bool LayerReader::readRecord(RiffReader& block, Picture::cruiser& item, bool pixels, int& depth, std::string& error) {
    depth = 0;
    if (block.read_resource(kLayerRecordType, 0, mData)) {
        if (mData.size() < kLayerRecordLeast) {
            error = "a layer record (IPAR) is " + std::to_string(mData.size()) + " bytes long, shorter than " +
                    std::to_string(kLayerRecordLeast);
            return false;
        }
        const uint8_t* rec = mData.data();
        item.selected = rec[8] != 0;
        if (item.kind == Picture::kCruiserGroup) item.is_open = rec[kGroupOpen] != 0;
        depth = std::max<int>(int16_t(get_be16(rec + 28)), 1);
        read_short_name(rec + 32, 256, item.name);
        item.flags = get_be32(rec + 336);
        if (auto* l = dynamic_cast<Picture::layer*>(&item); l != nullptr && pixels) {
            const int32_t feather = int32_t(get_be32(rec));
            l->feathered = feather >= 1;
            l->feather = std::max(feather, 0);
            const int method = get_be16(rec + 12);
            l->composite_method = int16_t(method < kCompositeMethods ? method : 0);
            l->opacity = get_be16(rec + 30);
            const int depthMethod = get_be16(rec + 346);
            l->depth_method = int16_t(depthMethod < kDepthMethods ? depthMethod : 0);
            if (rec[kRefFlag] != 0) {
                l->is_reference = true;
                l->reference_option = rec[kRefOption] != 0;
                l->reference_mode = int16_t(get_be16(rec + kRefMode));
                for (int i = 0; i < 8; ++i)
                    l->reference_transform.*kRefMatrixTerms[i] = int32_t(get_be32(rec + kRefTransform + 4 * i));
                if (mData.size() >= kRefPoints + 16)
                    for (int i = 0; i < 4; ++i)
                        l->reference_transform.*kRefPointTerms[i] = int32_t(get_be32(rec + kRefPoints + 4 * i));
                l->reference_aux = int16_t(get_be32(rec + kRefAux));
            }
        }
    }
    if (block.read_resource(kUnicodeNameType, 0, mData)) {
        const auto end = std::find(mData.begin(), mData.end(), uint8_t(0));
        const std::string text(mData.begin(), end);
        item.name.FromUTF8(text.c_str());
    }
    // A later layer without a name of its own is numbered past this one's.
    Layers::note_layer_name(&mCanvas, item.name);
    item.note = read_note(block);
    return true;
}

bool LayerReader::readPlanes(RiffReader& block, Picture::layer& l, std::string& error) {
    const RiffHeader& h = block.header();
    const Rect r{h.top, h.left, int16_t(h.top + h.rows), int16_t(h.left + h.columns)};
    // The pixels, then the medium, wet and depth planes when stored.
    struct Plane {
        int chunk;
        Picture::picture_database* db;
        unsigned int fill;
    };
    std::vector<ChannelData> channels;
    if (!read_channels(block, h.rows, h.columns, channels, error)) return false;
    const int depthChunk = kFirstChannelChunk + int(channels.size()) + 1;
    const int depthKind = mCurrentForm ? block.chunk_kind(depthChunk) : -1;
    if (depthKind >= 0 && depthKind != kDepthKind) {
        error = "a layer holds a chunk of an unknown kind";
        return false;
    }
    const Plane planes[] = {{0, &l.pixel_db, 0},
                            {kMediumChunk, &l.water_db, 0xFFFFFFFFu},
                            {kWetChunk, &l.wet_db, 0},
                            {depthKind >= 0 ? depthChunk : -1, &l.depth_db, HoldsImpasto(l) ? Picture::kDepthFlat : 0u}};
    for (const Plane& plane : planes) {
        if (plane.chunk < 0) continue;
        const RiffReader::Chunk found = block.chunk(plane.chunk);
        if (found == RiffReader::Chunk::Absent) continue;
        if (found == RiffReader::Chunk::Outside) {
            error = "a layer's chunk lies outside the file";
            return false;
        }
        // A liquid-ink or watercolour layer's own planes (of their own types
        // and fills) are read into.
        const bool own = (l.kind == Picture::kCruiserLiquidInk || l.kind == Picture::kCruiserWaterColor) && plane.db->valid();
        if (plane.chunk != 0 && !own &&
            (!Picture::picture_database::new_database(*plane.db, &l, l.width, l.height, plane.fill, RIP::tile_data_pixels, true, 0,
                                             0) ||
             !plane.db->valid())) {
            error = "no memory for a plane of a layer";
            return false;
        }
        // An image layer's heights come from the flat level the file stores them from.
        const bool heights = plane.db == &l.depth_db && !own && HoldsImpasto(l);
        if (!read_plane(block, plane.db->get(), r.top - l.v, r.left - l.h, mLine, mWords, nullptr, false, error,
                        heights ? layer_height_from_file : nullptr))
            return false;
        if (plane.chunk == kWetChunk) Registered<INativeWet>::get().wet_plane_read(l);
    }
    Registered<INativeWet>::get().planes_read(l);
    if (!Registered<INativeMasks>::get().add_channels(mCanvas, l, std::move(channels), error))
        return false;
    // Path selections count with their own code, whatever the item-mask bit
    // says: the writer stores them for every layer that has them.
    if (block.read_resource(kPathsType, 0, mData) && mData.size() >= 4 &&
        get_be32(mData.data()) == kPathsType)
        return Registered<INativePaths>::get().unpack_paths(mCanvas, l, mData, error);
    return true;
}

bool LayerReader::readLiquidInk(RiffReader& block, Picture::layer& l, std::string& error) {
    if (!block.read_resource(kLiquidInkType, 0, mData)) return true;
    LiquidInkRecord record;
    if (!unpack_liquid_ink(mData.data(), mData.size(), record, error)) return false;
    Registered<INativeLiquidInk>::get().set_liquid_ink_record(l, std::move(record));
    return true;
}

Picture::layer* LayerReader::makePixelLayer(RiffReader& block, Picture::layer* into, std::string& error) {
    const RiffHeader& h = block.header();
    if (int(h.top) + h.rows > 32767 || int(h.left) + h.columns > 32767) {
        error = "a layer lies beyond the largest coordinates a document has";
        return nullptr;
    }
    // Lines of a one-byte kind may be wider than the writer's lines of pixel words.
    if (error = blockTooLarge("a layer", h.rows, h.columns); !error.empty()) return nullptr;
    Rect r{h.top, h.left, int16_t(h.top + h.rows), int16_t(h.left + h.columns)};
    auto noMemory = [&]() -> Picture::layer* {
        error = "no memory for a layer of " + std::to_string(h.columns) + " x " + std::to_string(h.rows);
        return nullptr;
    };
    // A liquid-ink layer is the liquid-ink area's own kind, given its planes here.
    Picture::layer* ink = nullptr;
    if (into == nullptr && (h.flags & kLiquidInkBit)) {
        ink = Registered<INativeLiquidInk>::get().make_liquid_ink(mCanvas, r);
        if (ink == nullptr) return noMemory();
    } else if (into == nullptr && (h.flags & kWaterColorBit)) {
        // A watercolour layer is the wet-media area's own kind with its own
        // planes; without that area, an image layer of its kind.
        ink = Registered<INativeWet>::get().make_water_color(mCanvas, r);
        if (ink != nullptr && !ink->pixel_db.valid()) {
            dispose_cruiser(ink);
            return noMemory();
        }
    }
    if (ink != nullptr && !ink->pixel_db.valid()) {
        if (make_picture_scrap(ink, h.rows, h.columns, 0xFF000000u, false) == nullptr) {
            dispose_cruiser(ink);
            return noMemory();
        }
        // Framed as make_floating_picture frames a layer over its rectangle.
        ink->frame_h = std::max<int16_t>(r.left, 0);
        ink->frame_v = std::max<int16_t>(r.top, 0);
        ink->is_floating = true;
        ink->height = int16_t(tile_store::tiles_down(ink->pixel_db.get()) * RIP::kTileSize);
        ink->width = int16_t(tile_store::tiles_across(ink->pixel_db.get()) * RIP::kTileSize);
    }
    Picture::layer* l = ink != nullptr    ? ink
               : into != nullptr ? make_picture_scrap(into, h.rows, h.columns, 0xFF000000u, false)
                                 : Picture::make_floating_picture(&mCanvas, &r, 0xFF000000u, true, 0, 0, false);
    if (l == nullptr) return noMemory();
    if (into == nullptr)
        l->kind = (h.flags & kLiquidInkBit) ? Picture::kCruiserLiquidInk
                  : (h.flags & kWaterColorBit) ? Picture::kCruiserWaterColor
                                               : Picture::kCruiserImage;
    l->bounds = r;
    l->h = r.left;
    l->v = r.top;
    l->mask_protect = (h.flags & kItemMaskBit) != 0;
    l->mask_inverted = (h.flags & kItemMaskInvertedBit) != 0;
    l->opacity = uint16_t(h.resolution_whole);
    l->feathered = h.header_long > 0;
    l->feather = std::max(h.header_long, 0);
    mLine.resize(size_t(4 * h.columns) + 16);
    mWords.resize(size_t(h.columns));
    return l;
}

bool LayerReader::readPixels(RiffReader& block, std::string& error) {
    const RiffHeader& h = block.header();
    if (block.chunk_kind(kFirstChannelChunk) >= 0 && !mCurrentForm) {
        error = "a layer of an older form holds channels";
        return false;
    }
    int depth = 0;
    if (mPendingPlugin != nullptr && mWaitOwnPixels) {
        // The plug-in layer's own pixels: read into it, placed at its depth.
        Picture::cruiser_plugin* p = mPendingPlugin;
        if (makePixelLayer(block, p, error) == nullptr) return false;
        p->kind = Picture::kCruiserPlugin;
        const bool selected = p->selected;
        if (!readPlanes(block, *p, error) || !readRecord(block, *p, true, depth, error)) return false;
        p->selected = selected;
        nest(p, depth > 0 ? depth : int(mPath.size()), false);
        mWaitOwnPixels = false;
        if (!mPluginLoaded) {
            p->kind = Picture::kCruiserImage;
            if (!mWaitPicture) mPendingPlugin = nullptr;
        } else if (!mWaitPicture) {
            mPendingPlugin = nullptr;
        }
        mLastMade = p;
        return true;
    }
    if (mPendingPlugin != nullptr && mWaitPicture) {
        // The picture a plug-in layer carries: kept by the layer, in no list.
        Picture::layer* pic = makePixelLayer(block, nullptr, error);
        if (pic == nullptr) return false;
        pic->kind = Picture::kCruiserImage;
        Picture::cruiser_plugin* p = mPendingPlugin;
        mPendingPlugin = nullptr;
        mWaitPicture = false;
        if (!readPlanes(block, *pic, error) || !readRecord(block, *pic, true, depth, error)) {
            dispose_cruiser(pic);
            return false;
        }
        if (mPluginLoaded) {
            dispose_cruiser(p->plugin_object);
            p->plugin_object = pic;
            mLastMade = pic;
        } else {
            dispose_cruiser(pic);
            mLastMade = p;
        }
        return true;
    }
    mPendingPlugin = nullptr;
    if (mPendingReference != nullptr) {
        // The source picture of a reference layer: kept by the layer, in no list.
        Picture::layer* ref = mPendingReference;
        mPendingReference = nullptr;
        Picture::layer* source = makePixelLayer(block, nullptr, error);
        if (source == nullptr) return false;
        source->kind = Picture::kCruiserImage;
        if (!readPlanes(block, *source, error) || !readRecord(block, *source, true, depth, error)) {
            dispose_cruiser(source);
            return false;
        }
        source->is_reference = false;
        ref->reference_source = source;
        ++source->use_count;
        return true;
    }

    Picture::layer* l = makePixelLayer(block, nullptr, error);
    if (l == nullptr) return false;
    append(l);
    // Named for the moment: its record names it, and the name that stays is noted there.
    Layers::name_this_layer(l, &mCanvas, false);
    l->selected = (h.flags & kSelectedBit) != 0;
    if (!readPlanes(block, *l, error) || !readRecord(block, *l, true, depth, error)) return false;
    // A small image layer keeps its pixels alone and gives its tile back.
    if (l->kind == Picture::kCruiserImage && RIP::FitsOnePatch(h.columns, h.rows))
        l->pixel_db.get()->KeepSmallCellsAsPatches();
    if (depth > 0) nest(l, depth, mCurrentForm);
    if (l->kind == Picture::kCruiserLiquidInk && !readLiquidInk(block, *l, error)) return false;
    if (l->kind == Picture::kCruiserWaterColor || l->kind == Picture::kCruiserLiquidInk) noteSpecial();
    if (l->is_reference) mPendingReference = l;
    mLastMade = l;
    return true;
}

} // namespace

bool read_layers(std::istream& stream, long length, long base, long next, Picture::canvas& c,
                 const RiffReadOptions& options, std::vector<std::string>& warnings, std::string& error) {
    LayerReader reader(stream, length, c, options, warnings);
    return reader.read(base, next, error);
}

} // namespace Zantiq::Orvella::FileIO
