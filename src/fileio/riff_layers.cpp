// The layer blocks of a native document: one block per image layer (its
// pixels, record, name and note) or group (header and record only), written
// depth first; reading rebuilds the nesting from each record's depth.
#include "fileio/riff_parts.h"

#include <algorithm>
#include <cstring>
#include <istream>
#include <ostream>

#include "layers/layer_create.h"
#include "layers/layers_model.h"
#include "picture/canvas.h"
#include "picture/picture_create.h"
#include "picture/tile_store.h"

namespace fileio {

namespace {

constexpr int kLayerChunks = 5;
constexpr int kLayerKind = 7;
constexpr int kDepthKind = 9;
// Chunks of a layer without channels: its medium plane and its impasto depth.
constexpr int kMediumChunk = 1;
constexpr int kWetChunk = 2;
constexpr int kDepthChunk = 4;
constexpr size_t kLayerRecordBytes = 544;
// The shortest layer record that holds every field read here.
constexpr size_t kLayerRecordLeast = 348;
constexpr int kCompositeMethods = 26;
constexpr int kDepthMethods = 4;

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
    return kind == kCruiserImage || kind == kCruiserWaterColor || kind == kCruiserLiquidInk;
}

const char* kindName(int16_t kind) {
    switch (kind) {
    case kCruiserShape:
        return "a vector shape";
    case kCruiserPlugin:
        return "a plug-in layer";
    case kCruiserText:
        return "a text layer";
    default:
        return "a layer of an unknown kind";
    }
}

struct Placed {
    cruiser* item;
    int depth;
};

// Every item depth first, a container before its members.
void collect(queue* list, int depth, std::vector<Placed>& out) {
    for (queue* link = list->next; link != list; link = link->next) {
        cruiser* item = cruiser::FromLink(link);
        out.push_back({item, depth});
        if (item->kind == kCruiserGroup || isPixelKind(item->kind))
            collect(&static_cast<cruiser_group*>(item)->children, depth + 1, out);
    }
}

// The rectangle a pixel layer's block covers: its bounds, at least a pixel.
Rect blockRect(const cruiser& item) {
    Rect r = item.bounds;
    if (r.bottom <= r.top) r.bottom = int16_t(r.top + 1);
    if (r.right <= r.left) r.right = int16_t(r.left + 1);
    return r;
}

void writeLayerRecord(RiffWriter& block, cruiser& item, int depth) {
    uint8_t record[kLayerRecordBytes] = {};
    record[8] = item.selected ? 1 : 0;
    put_be16(record + 28, uint16_t(depth));
    put_short_name(record + 32, item.name, 255);
    put_be32(record + 336, item.flags);
    if (auto* l = dynamic_cast<layer*>(&item); l != nullptr && isPixelKind(item.kind)) {
        put_be32(record + 0, uint32_t(l->feathered ? l->feather : 0));
        put_be16(record + 12, uint16_t(l->composite_method));
        put_be16(record + 30, l->opacity);
        put_be16(record + 346, uint16_t(l->depth_method));
    }
    block.add_resource(kLayerRecordType, 0, "", record, sizeof record);
    const std::string name = utf8(item.name);
    block.add_resource(kUnicodeNameType, 0, "", name.c_str(), name.size() + 1);
    write_note(block, item.note);
}

bool writePixelLayer(std::ostream& stream, layer& l, int placedDepth, bool raw, bool last, std::string& error) {
    const Rect r = blockRect(l);
    const int rows = r.bottom - r.top, columns = r.right - r.left;
    const bool depth = l.depth_db.valid();
    const int chunks = kLayerChunks + (depth ? 1 : 0);
    RiffWriter block(stream, rows, columns, kLayerKind, chunks, raw, -1);
    RiffHeader& h = block.header();
    h.version = kNativeVersion;
    h.rows = int16_t(rows);
    h.columns = int16_t(columns);
    h.flags = uint16_t(kLayerBlock | (raw ? kRiffRaw : 0) | (l.selected ? kSelectedBit : 0) |
                       (l.mask_protect ? kItemMaskBit : 0) | (l.mask_inverted ? kItemMaskInvertedBit : 0) |
                       (l.kind == kCruiserWaterColor ? kWaterColorBit : 0) |
                       (l.kind == kCruiserLiquidInk ? kLiquidInkBit : 0));
    h.kind = kLayerKind;
    h.levels = 256;
    h.resolution_whole = int16_t(l.opacity);
    h.top = r.top;
    h.left = r.left;
    h.header_long = l.kind == kCruiserImage && l.feathered ? l.feather : 0;
    block.write_header();

    // Every plane is read at the layer's own offset inside it.
    auto from = [&](const picture_database& plane) {
        return [&](int i, uint32_t* words) {
            if (tile_store::get_row_extended(plane.get(), r.top + i - l.v, r.left - l.h, columns, words)) return true;
            error = "the pixels of the layer \"" + utf8(l.name) + "\" cannot be read";
            return false;
        };
    };
    if (!write_main_chunk(block, kRiffHeaderSize, chunks, raw, from(l.pixel_db))) return false;
    if (l.water_db.valid() && !write_plane_chunk(block, kLayerKind, kMediumChunk, from(l.water_db))) return false;
    if (depth && !write_plane_chunk(block, kDepthKind, kDepthChunk, from(l.depth_db))) return false;
    writeLayerRecord(block, l, placedDepth);
    block.end_resources();
    block.close(!last);
    return true;
}

void writeGroup(std::ostream& stream, cruiser& group, int depth, bool raw, bool last) {
    RiffWriter block(stream, 0, 0, kLayerKind, 0, raw, -1);
    RiffHeader& h = block.header();
    h.version = kHeaderOnlyVersion;
    h.flags = uint16_t(kLayerBlock | (group.selected ? kSelectedBit : 0));
    h.kind = kLayerKind;
    h.levels = 256;
    h.top = group.bounds.top;
    h.left = group.bounds.left;
    block.write_header();
    writeLayerRecord(block, group, depth);
    block.end_resources();
    block.close(!last);
}

void disposeTree(queue* list) {
    while (!emptyqueue(list)) {
        queue* first = list->next;
        cruiser* item = cruiser::FromLink(first);
        if (item->kind == kCruiserGroup || isPixelKind(item->kind))
            disposeTree(&static_cast<cruiser_group*>(item)->children);
        remqueue(first);
        dispose_cruiser(item);
    }
}

} // namespace

bool has_layers(canvas& c) { return !emptyqueue(&c.children); }

bool check_layers_writable(canvas& c, std::string& error) {
    std::vector<Placed> items;
    collect(&c.children, 1, items);
    for (const Placed& p : items) {
        cruiser* item = p.item;
        if (item->kind == kCruiserGroup) continue;
        if (!isPixelKind(item->kind) || dynamic_cast<layer*>(item) == nullptr) {
            error = "the document holds " + std::string(kindName(item->kind)) + " (\"" + utf8(item->name) +
                    "\"), which the native format cannot store yet";
            return false;
        }
        if (static_cast<layer*>(item)->wet_db.valid()) {
            error = "the layer \"" + utf8(item->name) + "\" holds wet paint, which the native format cannot store yet";
            return false;
        }
        if (item->mask != nullptr) {
            error = "the layer \"" + utf8(item->name) + "\" has a layer mask, which the native format cannot store yet";
            return false;
        }
        const Rect r = blockRect(*item);
        if (line_bytes(kLayerKind, r.right - r.left) > kMostLineBytes) {
            error = "the layer \"" + utf8(item->name) + "\" is wider than the native format allows";
            return false;
        }
    }
    return true;
}

bool write_layers(std::ostream& stream, canvas& c, bool raw, std::string& error) {
    std::vector<Placed> items;
    collect(&c.children, 1, items);
    for (size_t i = 0; i < items.size(); ++i) {
        const bool last = i + 1 == items.size();
        cruiser* item = items[i].item;
        if (item->kind == kCruiserGroup)
            writeGroup(stream, *item, items[i].depth, raw, last);
        else if (!writePixelLayer(stream, *static_cast<layer*>(item), items[i].depth, raw, last, error))
            return false;
    }
    return true;
}

void dispose_layer_tree(canvas& c) { disposeTree(&c.children); }

bool read_layers(std::istream& stream, long length, long base, long next, canvas& c, std::string& error) {
    std::vector<cruiser_group*> path{&c};
    std::vector<uint8_t> line, data;
    std::vector<uint32_t> words;
    while (next != 0) {
        if (next < 0 || next >= length - base) {
            error = "a block points to a next block outside the file";
            return false;
        }
        base += next;
        auto block = RiffReader::open(stream, length, 256, base, error);
        if (!block) {
            error = "a layer block is damaged: " + error;
            return false;
        }
        const RiffHeader& h = block->header();
        next = h.data_length;
        // Files of the current form nest members inside image layers too.
        const bool currentForm = h.version > 0x21FFF;
        if (h.flags & kLayerMaskBit) {
            error = "the document holds a layer mask, which this program cannot open yet";
            return false;
        }
        const bool pixels = h.rows != 0 || h.columns != 0;
        if (!pixels && (h.flags & (kShapeBit | kPluginBit | kTextBit))) {
            error = std::string("the document holds ") +
                    kindName(h.flags & kShapeBit ? kCruiserShape : h.flags & kPluginBit ? kCruiserPlugin : kCruiserText) +
                    ", which this program cannot open yet";
            return false;
        }
        cruiser* item = nullptr;
        if (pixels) {
            if (int(h.top) + h.rows > 32767 || int(h.left) + h.columns > 32767) {
                error = "a layer lies beyond the largest coordinates a document has";
                return false;
            }
            if (h.chunk[kWetChunk] != 0 || block->chunk_kind(3) >= 0) {
                error = "a layer holds wet paint or channels, which this program cannot open yet";
                return false;
            }
            const int depthKind = block->chunk_kind(kDepthChunk);
            if (depthKind >= 0 && depthKind != kDepthKind) {
                error = "a layer holds a chunk of an unknown kind";
                return false;
            }
            Rect r{h.top, h.left, int16_t(h.top + h.rows), int16_t(h.left + h.columns)};
            layer* l = make_floating_picture(&c, &r, 0xFF000000u, true, 0, 0, false);
            if (l == nullptr) {
                error = "no memory for a layer of " + std::to_string(h.columns) + " x " + std::to_string(h.rows);
                return false;
            }
            l->kind = (h.flags & kLiquidInkBit) ? kCruiserLiquidInk
                      : (h.flags & kWaterColorBit) ? kCruiserWaterColor
                                                   : kCruiserImage;
            l->bounds = r;
            l->h = r.left;
            l->v = r.top;
            l->mask_protect = (h.flags & kItemMaskBit) != 0;
            l->mask_inverted = (h.flags & kItemMaskInvertedBit) != 0;
            l->opacity = uint16_t(h.resolution_whole);
            l->feathered = h.header_long > 0;
            l->feather = std::max(h.header_long, 0);
            append_cruiser(&path.back()->children, l);
            layers::name_this_layer(l, &c);
            item = l;
            line.resize(size_t(4 * h.columns) + 16);
            words.resize(size_t(h.columns));
            // The pixels, then the medium plane and the impasto depth when stored.
            struct Plane {
                int chunk;
                picture_database* db;
                unsigned int fill;
            };
            const Plane planes[] = {{0, &l->pixel_db, 0},
                                    {kMediumChunk, &l->water_db, 0xFFFFFFFFu},
                                    {kDepthChunk, &l->depth_db, 0}};
            for (const Plane& plane : planes) {
                const RiffReader::Chunk found = block->chunk(plane.chunk);
                if (found == RiffReader::Chunk::Absent) continue;
                if (found == RiffReader::Chunk::Outside) {
                    error = "a layer's chunk lies outside the file";
                    return false;
                }
                if (plane.chunk != 0 &&
                    (!picture_database::new_database(*plane.db, l, l->width, l->height, plane.fill, tile_data_pixels,
                                                     true, 0, 0) ||
                     !plane.db->valid())) {
                    error = "no memory for a plane of a layer";
                    return false;
                }
                if (!read_plane(*block, plane.db->get(), r.top - l->v, r.left - l->h, line, words, nullptr, false,
                                error))
                    return false;
            }
        } else {
            cruiser_group* g = layers::make_empty_cruiser_group();
            if (g == nullptr) {
                error = "no memory for a layer group";
                return false;
            }
            g->bounds = Rect{h.top, h.left, h.top, h.left};
            append_cruiser(&path.back()->children, g);
            item = g;
        }
        item->selected = (h.flags & kSelectedBit) != 0;

        const bool hasRecord = block->read_resource(kLayerRecordType, 0, data);
        if (hasRecord && data.size() < kLayerRecordLeast) {
            error = "a layer record (IPAR) is " + std::to_string(data.size()) + " bytes long, shorter than " +
                    std::to_string(kLayerRecordLeast);
            return false;
        }
        int depth = int(path.size());
        if (hasRecord) {
            const uint8_t* rec = data.data();
            if (rec[10] != 0) {
                error = "the document holds a reference layer, which this program cannot open yet";
                return false;
            }
            item->selected = rec[8] != 0;
            depth = std::max<int>(int16_t(get_be16(rec + 28)), 1);
            unsigned char pascal[256];
            std::memcpy(pascal, rec + 32, 256);
            item->name.FromPPtr(pascal);
            item->flags = get_be32(rec + 336);
            if (auto* l = dynamic_cast<layer*>(item); l != nullptr && pixels) {
                const int32_t feather = int32_t(get_be32(rec));
                l->feathered = feather >= 1;
                l->feather = std::max(feather, 0);
                const int method = get_be16(rec + 12);
                l->composite_method = int16_t(method < kCompositeMethods ? method : 0);
                l->opacity = get_be16(rec + 30);
                const int depthMethod = get_be16(rec + 346);
                l->depth_method = int16_t(depthMethod < kDepthMethods ? depthMethod : 0);
            }
        }
        if (block->read_resource(kUnicodeNameType, 0, data)) {
            const auto end = std::find(data.begin(), data.end(), uint8_t(0));
            const std::string text(data.begin(), end);
            item->name.FromUTF8(text.c_str());
        }
        item->note = read_note(*block);

        // Nesting: the record's depth names the container, at most one
        // deeper than the current one.
        cruiser_group* container = path.back();
        if (hasRecord) {
            const size_t d = std::min<size_t>(size_t(depth), path.size());
            container = path[d - 1];
            if (container != path.back()) {
                remqueue(&item->link);
                append_cruiser(&container->children, item);
            }
            path.resize(d);
            if (!pixels || currentForm) path.push_back(static_cast<cruiser_group*>(item));
        }
        item->in_group = container != &c;
    }
    for (queue* link = c.children.next; link != &c.children; link = link->next) {
        cruiser* item = cruiser::FromLink(link);
        if (item->kind == kCruiserGroup) layers::compute_group_rect(static_cast<cruiser_group*>(item));
    }
    return true;
}

} // namespace fileio
