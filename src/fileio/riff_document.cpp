// The document block of a native file: the canvas pixels coded with a
// dictionary built from their own statistics, the document settings, and
// the chain of layer blocks after it.
#include "fileio/riff_document.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <istream>
#include <ostream>

#include "fileio/file_progress.h"
#include "fileio/native_content.h"
#include "fileio/riff_parts.h"
#include "layers/layer_tree.h"
#include "picture/canvas.h"
#include "picture/clone_sources.h"
#include "picture/impasto_shading.h"
#include "picture/picture_create.h"
#include "picture/tile_store.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace Layers = Zantiq::Orvella::Layers;

namespace Zantiq::Orvella::FileIO {

namespace {

// This kind is written in the document block's header and given to its pixel, wet and clone-source
// chunks. readCloneSources also compares it with chunk_kind to tell a clone source's chunk from
// another, so the writer and the reader must change together.
constexpr int kDocumentKind = 7;
// Pixels, (an older wet plane), the wet plane, the end of the channel list
// and two spare entries; then one per channel, clone source and impasto.
constexpr int kDocumentChunks = 6;

constexpr uint32_t kCloneNameType = FourCharCode("CSNM");
// A document block of an older form keeps its wet plane in chunk 1.
constexpr uint16_t kOlderWetBit = 0x0008;
constexpr int kOlderWetChunk = 1;

// Row `r` of a clone-source image centred on a canvas-size plane of the
// background value (cropped to its middle when larger).
bool cloneRow(const Picture::CloneSourceImage& image, int rows, int columns, uint32_t background, int r,
              std::vector<uint32_t>& words) {
    std::fill(words.begin(), words.end(), background);
    // A taller image gives a negative top, so the same subtraction centres and crops. With 100
    // rows, an image 40 high has top 30 and fills rows 30 to 69; one 160 high has top -30, so row
    // 0 takes image row 30 and row 99 takes row 129.
    const int top = (rows - image.height) / 2;
    const int copied = std::min<int>(image.height, rows - top);
    // Rows above or below the image stay as the fill left them, which is a good result and not a
    // failure; false is kept for a row that cannot be read.
    if (r - top < 0 || r - top >= copied) return true;
    // One of the two offsets is always 0. In 100 columns an image 40 wide lands at destination 30
    // from source 0 with count 40; one 160 wide is read from source 30 into destination 0 with
    // count 100.
    const int destination = image.width < columns ? (columns - image.width) / 2 : 0;
    const int source = image.width < columns ? 0 : (image.width - columns) / 2;
    const int count = std::min<int>(image.width, columns - destination);
    return tile_store::get_row(image.pixels.get(), r - top, source, count, words.data() + destination);
}

// Writes the clone-source chunks and their names.
bool writeCloneSources(RiffWriter& block, Picture::canvas& c, int first, std::string& error) {
    const int rows = c.height, columns = c.width;
    // The margins around a smaller image take the canvas plane's own fill value, since the chunk
    // has the block's full size and must hold a value for each pixel.
    const uint32_t background = tile_store::fill_value(c.pixel_db.get());
    std::vector<uint32_t> words(static_cast<size_t>(columns));
    std::vector<uint8_t> line(static_cast<size_t>(4 * columns));
    for (size_t k = 0; k < c.clone_images.size(); ++k) {
        const Picture::CloneSourceImage& image = *c.clone_images[k];
        // The chunk numbers follow the order of clone_images, as do the name records of
        // writeCloneNames; the reader pairs chunk first + k with name k by that order alone.
        block.chunk(kDocumentKind, first + int(k));
        for (int r = 0; r < rows; ++r) {
            if (!cloneRow(image, rows, columns, background, r, words)) {
                error = "the clone source \"" + utf8(image.name) + "\" cannot be read";
                return false;
            }
            words_to_line(words.data(), columns, line.data());
            block.scan(line.data());
        }
    }
    return true;
}

void writeCloneNames(RiffWriter& block, Picture::canvas& c) {
    for (size_t k = 0; k < c.clone_images.size(); ++k) {
        const std::string name = utf8(c.clone_images[k]->name);
        // The record id is the canvas height plus the index: on a canvas 600 high the names have
        // ids 600, 601, 602. The size counts the terminating zero, where the reader cuts the name
        // off.
        block.add_resource(kCloneNameType, int16_t(c.height + int(k)), "", name.c_str(), name.size() + 1);
    }
}

// Reads the clone sources named from id `height` on, one chunk each.
bool readCloneSources(RiffReader& block, Picture::canvas& c, int first, std::vector<uint8_t>& line,
                      std::vector<uint32_t>& words, std::string& error) {
    std::vector<uint8_t> data;
    // No count is stored: the list ends at the first id without a record, so names must be
    // numbered without gaps. The bound keeps the id within int16_t.
    for (int k = 0; c.height + k <= 32767; ++k) {
        if (!block.read_resource(kCloneNameType, int16_t(c.height + k), data)) break;
        // The name ends at its first zero byte, or at the end of the record when it has none, so
        // c_str below sees a terminated string whatever the record holds.
        const auto end = std::find(data.begin(), data.end(), uint8_t(0));
        const std::string utf8(data.begin(), end);
        TKvoStringUTF8 name;
        name.FromUTF8(utf8.c_str());
        if (block.chunk_kind(first + k) != kDocumentKind) break;
        // The search runs before the new image joins clone_images, so it meets just the earlier
        // ones and a name cannot match itself.
        if (name.IsEmpty() || CloneSourceImageFind(c, name) != nullptr) {
            error = "a clone source has an empty or repeated name";
            return false;
        }
        auto* image = new Picture::CloneSourceImage(&c, c.height, c.width, name);
        // The image joins the canvas's list before its pixels are read, so the error returns below
        // leave it with the canvas and not as a loose pointer; open_RIFF then disposes of the
        // whole document.
        c.clone_images.push_back(image);
        if (block.chunk(first + k) != RiffReader::Chunk::Present) {
            error = "a clone source's chunk lies outside the file";
            return false;
        }
        if (!image->pixels.valid() ||
            !read_plane(block, image->pixels.get(), 0, 0, line, words, nullptr, false, error))
            return false;
    }
    return true;
}
// The table stands between the header and the dictionary, one byte for each of the 256 levels, and
// write_RIFF adds this size when it works out where the dictionary begins.
constexpr int kLevelTableBytes = 256;

// The wet plane of an older form: chunk 1 holds the lines of the wet
// rectangle only (header rectangle: top, left, bottom, right), each line a
// pixel longer than the rectangle is wide; they go to the canvas-size wet
// plane at the rectangle's place.
bool readOlderWetPlane(RiffReader& block, Picture::canvas& c, std::string& error) {
    const RiffHeader& h = block.header();
    const int top = h.rect[0], left = h.rect[1], bottom = h.rect[2], right = h.rect[3];
    // The rectangle comes from the file, so it is checked before its differences size the buffers
    // and place the rows. Empty and inverted rectangles are refused too, which keeps rows and
    // columns at 1 or more.
    if (top < 0 || left < 0 || bottom <= top || right <= left || bottom > c.height || right > c.width) {
        error = "the document's wet plane of an older form has a rectangle outside the canvas";
        return false;
    }
    const int rows = bottom - top, columns = right - left;
    // The extra pixel must be part of the line length or the decoder would be out of step with the
    // record. A rectangle 10, 20, 50, 100 gives 40 lines of 81 pixels, of which 80 are kept.
    switch (block.chunk_sized(kOlderWetChunk, rows, columns + 1)) {
    case RiffReader::Chunk::Absent:
        // The flag without a chunk is accepted: the document simply gets no wet plane from here,
        // and wet_db is not created.
        return true;
    case RiffReader::Chunk::Outside:
        error = "the document's wet plane of an older form lies outside the file";
        return false;
    case RiffReader::Chunk::Present:
        break;
    }
    if (!Picture::picture_database::new_database(c.wet_db, &c, c.width, c.height, 0, RIP::tile_data_pixels, true, 0, 0) ||
        !c.wet_db.valid()) {
        error = "no memory for the document's wet plane";
        return false;
    }
    std::vector<uint8_t> line(size_t(4 * (columns + 1)) + 16);
    std::vector<uint32_t> words(static_cast<size_t>(columns));
    for (int y = 0; y < rows; ++y) {
        const int result = block.scan(line.data());
        if (result != RiffReader::kLine) {
            error = RiffReader::scan_problem(result);
            return false;
        }
        // Converting columns words, not columns + 1, is what drops the extra pixel at the end of
        // the line.
        line_to_words(line.data(), columns, words.data());
        if (!tile_store::put_row(c.wet_db.get(), top + y, left, columns, words.data())) {
            error = "no memory for the document's wet plane";
            return false;
        }
    }
    return true;
}

} // namespace

// The least significant byte goes first whatever the processor: 0x11223344 becomes 44 33 22 11.
// The line must have room for 4 * count bytes.
void words_to_line(const uint32_t* words, int count, uint8_t* line) {
    for (int i = 0; i < count; ++i) {
        const uint32_t w = words[i];
        line[4 * i] = uint8_t(w);
        line[4 * i + 1] = uint8_t(w >> 8);
        line[4 * i + 2] = uint8_t(w >> 16);
        line[4 * i + 3] = uint8_t(w >> 24);
    }
}

void line_to_words(const uint8_t* line, int count, uint32_t* words) {
    for (int i = 0; i < count; ++i)
        words[i] = uint32_t(line[4 * i]) | (uint32_t(line[4 * i + 1]) << 8) | (uint32_t(line[4 * i + 2]) << 16) |
                   (uint32_t(line[4 * i + 3]) << 24);
}

namespace {

// The bytes of a line of pixel words: the words themselves where they are
// stored little-endian, else converted into `line`.
const uint8_t* lineBytes(const std::vector<uint32_t>& words, std::vector<uint8_t>& line) {
    // The pointer returned belongs to one of the two vectors, so it is good until that vector is
    // next written or resized. In the converting branch the line must already hold four bytes for
    // each word.
    if constexpr (std::endian::native == std::endian::little) {
        return reinterpret_cast<const uint8_t*>(words.data());
    } else {
        words_to_line(words.data(), int(words.size()), line.data());
        return line.data();
    }
}

} // namespace

// Builds the test the chunk writers use to skip fetching a row of one value. Rows are counted from
// `top`, and `value` is set only when the answer is true. The function keeps the bare database
// pointer, so the plane must outlive it.
SolidRow solid_rows(const Picture::picture_database& plane, int top, int left, int columns) {
    RIP::IPictureDatabase* db = plane.get();
    return [db, top, left, columns](int row, uint32_t& value) {
        unsigned int v = 0;
        if (!tile_store::row_solid(db, row + top, left, columns, &v)) return false;
        value = v;
        return true;
    };
}

// Writes the dictionary, the space for the chunk table and chunk 0, in that order. The caller must
// have written the header and any level table, `tables` bytes in all, because the offsets below
// are worked out from it. When not raw, rows are visited twice, once to count and once to code, so
// `fetch` and `solid` must give the same answers both times.
bool write_main_chunk(RiffWriter& block, int tables, int chunk_entries, bool raw,
                      const std::function<bool(int, uint32_t*)>& fetch, const SolidRow& solid) {
    RiffHeader& h = block.header();
    const int rows = h.rows, columns = h.columns;
    std::vector<uint32_t> words(static_cast<size_t>(columns));
    std::vector<uint8_t> line(static_cast<size_t>(4 * columns));
    int entries = 0;
    if (!raw) {
        ByteCounts counts{};
        for (int y = 0; y < rows; ++y) {
            // Rows of one value are counted from the value alone.
            if (uint32_t value = 0; solid && solid(y, value)) {
                block.count_constant(value, counts);
                continue;
            }
            // No error text is set here, as `fetch` is expected to leave its own reason with the
            // caller.
            if (!fetch(y, words.data())) return false;
            block.count(lineBytes(words, line), counts);
        }
        entries = block.write_dictionary(counts);
    }
    h.dictionary_size = int16_t(entries);
    // The table follows the dictionary, which takes 4 bytes an entry. With 320 bytes of header and
    // levels and 200 entries it starts at 320 + 800 = 1120; a raw block has no entries, so it
    // starts at 320.
    h.chunk_table = tables + 4 * entries;
    const std::vector<char> table(size_t(8 * chunk_entries), 0);
    // Zeros hold the place of the table, 8 bytes an entry, because chunk offsets are not known
    // until the chunks are written; close completes it. The entry count must therefore be final
    // before the first chunk.
    block.stream().write(table.data(), std::streamsize(table.size()));
    return write_plane_chunk(block, h.kind, 0, fetch, solid);
}

// Writes one full-size plane with the code the block already has; nothing is counted here. In a
// coded block the main chunk, whose counts build the dictionary, must come first.
bool write_plane_chunk(RiffWriter& block, int kind, int number,
                       const std::function<bool(int, uint32_t*)>& fetch, const SolidRow& solid) {
    const int rows = block.header().rows, columns = block.header().columns;
    std::vector<uint32_t> words(static_cast<size_t>(columns));
    std::vector<uint8_t> line(static_cast<size_t>(4 * columns));
    block.chunk(kind, number);
    for (int y = 0; y < rows; ++y) {
        if (uint32_t value = 0; solid && solid(y, value)) {
            block.scan_constant(value);
            continue;
        }
        if (!fetch(y, words.data())) return false;
        block.scan(lineBytes(words, line));
    }
    return true;
}

// Null is accepted. The current-document pointer is cleared first so that it does not go on
// pointing at a disposed canvas, and the layers go before the picture that holds them.
void dispose_document(Picture::canvas* c) {
    if (c == nullptr) return;
    if (Picture::canvas::GetCanvasMainBuffer() == c) Picture::canvas::SetCanvasMainBuffer(nullptr);
    dispose_layer_tree(*c);
    Picture::dispose_picture(c);
}

// Twelve bytes are needed because the kind is the 16-bit field at bytes 10 and 11, after the
// version, rows, columns and flags. A version must lie in the range and end in a zero byte:
// 0x21F00 passes, 0x21F01 does not. The kinds are the two that open_RIFF accepts.
bool looks_like_RIFF(const unsigned char* head, size_t size) {
    if (size < 12) return false;
    const uint32_t version = get_be32(head);
    const int kind = int16_t(get_be16(head + 10));
    return version >= 0x20000 && version <= 0x22FFF && (version & 0xFF) == 0 && (kind == 0 || kind == 7);
}

// Gathers and checks channels, paths and the layer plan before the first byte goes out, so a
// document refused for one of them leaves the stream untouched. A failure after that, such as a
// row that cannot be read, leaves a partial block behind.
bool write_RIFF(std::ostream& stream, Picture::canvas* c, const RiffWriteOptions& options, std::string& error) {
    if (c == nullptr || !tile_store::live(c->pixel_db.get())) {
        error = "the document has no pixels to write";
        return false;
    }
    const int rows = c->height, columns = c->width;
    if (columns < 1 || rows < 1 || line_bytes(kDocumentKind, columns) > kMostLineBytes) {
        error = "the document is " + std::to_string(columns) + " pixels wide; the native format holds at most " +
                std::to_string(kMostLineBytes / 4);
        return false;
    }
    if (c->water_db.valid()) {
        error = "the document's canvas holds a medium plane, which the native format has no place for";
        return false;
    }
    std::vector<ChannelData> channels;
    if (!Registered<INativeMasks>::get().channels(*c, channels, error)) return false;
    for (const ChannelData& ch : channels)
        if (ch.rows != rows || ch.columns != columns || ch.values.size() != size_t(rows) * size_t(columns)) {
            error = "a channel of the document does not cover the canvas";
            return false;
        }
    std::vector<uint8_t> paths;
    if (!Registered<INativePaths>::get().pack_paths(*c, paths, error)) return false;
    LayerBlocksPlan layerBlocks = plan_layer_blocks(*c, error);
    if (!layerBlocks) return false;
    // Every main plane's lines are counted, then coded (stored only: once).
    FileProgress::setTotal((options.raw ? 1.0 : 2.0) * (double(rows) + layer_block_lines(*layerBlocks)));
    // A wet plane that is dry throughout is left out, and the reader takes the absent chunk to
    // mean no wet plane.
    const bool wet = c->wet_db.valid() && !Registered<INativeWet>::get().all_dry(*c);
    const bool depth = c->depth_db.valid();
    const int n = int(channels.size());
    // Channels take consecutive numbers and the next entry ends their list, hence the + 1. The
    // reader finds this number again from its count of channels, so the sum must match the one in
    // open_RIFF.
    const int depthChunk = kFirstChannelChunk + n + 1;
    const int firstClone = depthChunk + (depth ? 1 : 0);
    // Two channels, an impasto plane and three clone sources give 6 + 2 + 1 + 3 = 12 entries. This
    // number sizes the table that write_main_chunk reserves.
    const int chunks = kDocumentChunks + n + (depth ? 1 : 0) + int(c->clone_images.size());
    RiffWriter block(stream, rows, columns, kDocumentKind, chunks, options.raw, -1);
    RiffHeader& h = block.header();
    h.version = kNativeVersion;
    h.rows = int16_t(rows);
    h.columns = int16_t(columns);
    h.flags = uint16_t(0x0002 | (options.raw ? kRiffRaw : 0));
    h.kind = kDocumentKind;
    h.levels = 256;
    const double resolution = c->resolution > 0 ? c->resolution : 72.0;
    // The resolution is stored as 16.16 fixed point, rounded: 300.5 becomes 19693568, whose halves
    // are 300 and 32768. The cap at 32767 keeps the whole part inside int16_t.
    const uint32_t fixed = uint32_t(std::min(resolution, 32767.0) * 65536.0 + 0.5);
    h.resolution_whole = int16_t(fixed >> 16);
    h.resolution_fraction = uint16_t(fixed);
    h.real = kDocumentHeaderReal;
    // The dictionary size and chunk table position are still unknown here. write_main_chunk sets
    // them in the same header through `h`, and close writes the header again.
    block.write_header();
    uint8_t levels[kLevelTableBytes];
    // Each level maps to itself, so the table changes no value.
    for (int i = 0; i < kLevelTableBytes; ++i) levels[i] = uint8_t(i);
    stream.write(reinterpret_cast<const char*>(levels), kLevelTableBytes);

    auto fetch = [&](int y, uint32_t* words) {
        if (tile_store::get_row(c->pixel_db.get(), y, 0, columns, words)) return true;
        error = "row " + std::to_string(y) + " of the document's pixels cannot be read";
        return false;
    };
    if (!write_main_chunk(block, kRiffHeaderSize + kLevelTableBytes, chunks, options.raw, fetch,
                          solid_rows(c->pixel_db, 0, 0, columns)))
        return false;
    auto from = [&](const Picture::picture_database& plane) {
        return [&](int y, uint32_t* words) {
            if (tile_store::get_row(plane.get(), y, 0, columns, words)) return true;
            error = "row " + std::to_string(y) + " of the document's planes cannot be read";
            return false;
        };
    };
    if (wet && !write_plane_chunk(block, kDocumentKind, kWetChunk, from(c->wet_db),
                                  solid_rows(c->wet_db, 0, 0, columns)))
        return false;
    write_channel_chunks(block, channels);
    if (depth && !write_plane_chunk(block, kDepthKind, depthChunk, from(c->depth_db),
                                    solid_rows(c->depth_db, 0, 0, columns)))
        return false;
    if (!writeCloneSources(block, *c, firstClone, error)) return false;
    writeCloneNames(block, *c);
    write_channel_records(block, channels);
    // Clone names, channel records and paths are written whatever `with_resources` says, and
    // open_RIFF likewise reads them without asking; the option governs the settings records.
    if (!paths.empty()) block.add_resource(kPathsType, 0, "Friskets", paths.data(), paths.size());
    if (options.with_resources) write_resources(*c, block, options.with_preview);
    block.end_resources();
    const bool more = layer_block_count(*layerBlocks) > 0;
    // The data length is filled in only when layer blocks follow. The reader uses it both as the
    // sign that there are layers and as the offset of the first one.
    block.close(more);
    if (more && !write_layer_blocks(stream, *layerBlocks, options.raw, error)) return false;
    stream.flush();
    // Stream errors stay set once they occur, so this one test after the flush also catches failed
    // writes from the steps before it.
    if (!stream) {
        error = "the document could not be written (the stream failed)";
        return false;
    }
    return true;
}

// The low 24 bits move by the flat level, around their range: the two are
// each other's inverse, so a plane travels through a file unchanged.
uint32_t layer_height_to_file(uint32_t word) {
    // The mask lets the subtraction wrap without touching the top byte. A height at the flat level
    // is stored as 0 and one step below it as 0xFFFFFF; adding the level back wraps that to one
    // step below flat again.
    return (word & 0xFF000000u) | ((word - Picture::kDepthFlat) & 0x00FFFFFFu);
}

uint32_t layer_height_from_file(uint32_t word) {
    return (word & 0xFF000000u) | ((word + Picture::kDepthFlat) & 0x00FFFFFFu);
}

// Reads the current chunk into `db` with its first pixel at `top`, `left`; the caller must have
// positioned the block with chunk first. `line` needs room for a decoded line, while `words` is
// grown here. On failure, bands already handed over stay in the database, so the caller has to
// discard it.
bool read_plane(RiffReader& block, RIP::IPictureDatabase* db, int top, int left, std::vector<uint8_t>& line,
                std::vector<uint32_t>& words, bool* saw_mask, bool strip_mask, std::string& error,
                uint32_t (*adjust)(uint32_t)) {
    const int rows = block.header().rows, columns = block.header().columns;
    // The lines are gathered into bands that end where a row of tiles ends and handed to the
    // store together: a tile a band covers whole is written without being filled first. A line
    // the database cannot hold fails as a single row write would, after the lines before it.
    const int grid_rows = RIP::kTileSize * tile_store::tiles_down(db);
    const bool columns_fit = left >= 0 && left + columns <= RIP::kTileSize * tile_store::tiles_across(db);
    const size_t band_rows = size_t(std::min(rows, RIP::kTileSize));
    // A band never has more rows than a tile, nor more than the plane, so this is the largest it
    // can need. The buffer is not shrunk, which lets one vector serve plane after plane.
    if (words.size() < band_rows * size_t(columns)) words.resize(band_rows * size_t(columns));
    // Lines of four bytes a pixel are the band's words byte for byte on a little-endian processor:
    // they are read straight into the band.
    const bool straight = std::endian::native == std::endian::little &&
                          (is_word_kind(block.kind()) || block.kind() == 0);
    int band_top = top, band_count = 0;
    auto flush = [&] {
        // An empty band counts as success, so the last call is harmless when the final row has
        // just completed a band.
        const bool ok = band_count == 0 ||
                        tile_store::put_rows(db, band_top, left, band_count, columns, words.data());
        band_top += band_count;
        band_count = 0;
        if (!ok) error = "no memory for the pixels of the document";
        return ok;
    };
    for (int y = 0; y < rows; ++y) {
        uint32_t* row = words.data() + size_t(band_count) * size_t(columns);
        const int result = block.scan(straight ? reinterpret_cast<uint8_t*>(row) : line.data());
        if (result != RiffReader::kLine) {
            error = RiffReader::scan_problem(result);
            return false;
        }
        // The line is decoded before its place is checked, so a damaged line is reported ahead of
        // a lack of room. The result of flush is ignored because the answer is false either way.
        if (!columns_fit || top + y < 0 || top + y >= grid_rows) {
            flush();
            error = "no memory for the pixels of the document";
            return false;
        }
        if (!straight) line_to_words(line.data(), columns, row);
        // The mask must be looked for before it is stripped, or `saw_mask` would stay false. Once
        // it is true, later rows are not searched.
        if (saw_mask && !*saw_mask)
            for (int x = 0; x < columns && !*saw_mask; ++x) *saw_mask = (row[x] >> 24) != 0;
        if (strip_mask)
            for (int x = 0; x < columns; ++x) row[x] &= 0x00FFFFFFu;
        if (adjust)
            for (int x = 0; x < columns; ++x) row[x] = adjust(row[x]);
        ++band_count;
        // Bands follow the database's tile rows, not the plane's own first row. Were tiles 128
        // rows high, a plane of 200 rows placed at 100 would go in bands of 28, 128 and 44.
        if ((top + y + 1) % RIP::kTileSize == 0 && !flush()) return false;
    }
    return flush();
}

// Reads the document block, then its extra planes, records and layers, into a new canvas.
// `result.document` is set as the very last step, so each earlier return hands back null; once the
// canvas exists, errors must leave through `fail`, which disposes of it.
RiffReadResult open_RIFF(std::istream& stream, long length, const TKvoStringUTF8& path,
                         const RiffReadOptions& options) {
    RiffReadResult result;
    std::string& error = result.error;
    auto block = RiffReader::open(stream, length, 256, 0, error);
    if (!block) {
        error = "not a native document: " + error;
        return result;
    }
    const RiffHeader& h = block->header();
    if (h.kind != 0 && h.kind != 7) {
        error = "not a native document: its pixel kind is " + std::to_string(h.kind);
        return result;
    }
    // The size is tested before make_picture, so a header cannot ask for a canvas larger than a
    // document may be.
    if (h.rows < 1 || h.columns < 1 || h.rows > Picture::kMaxDocumentSide || h.columns > Picture::kMaxDocumentSide) {
        error = "the document's size " + std::to_string(h.columns) + " x " + std::to_string(h.rows) +
                " is not one a document may have (1 to " + std::to_string(Picture::kMaxDocumentSide) + " a side)";
        return result;
    }
    // Colour-managed: its profile comes from the "PRFL" record.
    Picture::canvas* c = Picture::make_picture(h.rows, h.columns, path, 0x00FFFFFFu, false, true);
    if (c == nullptr) {
        error = "no memory for a document of " + std::to_string(h.columns) + " x " + std::to_string(h.rows);
        return result;
    }
    auto fail = [&](const std::string& why) {
        error = why;
        dispose_document(c);
        return result;
    };
    result.raw = (h.flags & kRiffRaw) != 0;
    c->resolution = float(h.resolution());
    // A zero, tiny or negative resolution in the header becomes 72, the value write_RIFF also
    // falls back to.
    if (c->resolution < 0.2f) c->resolution = 72.0f;
    c->resolution_units = (h.flags & 0x0004) ? 2 : 1;

    std::vector<uint8_t> line(size_t(4 * h.columns) + 16);
    std::vector<uint32_t> words(size_t(h.columns));
    switch (block->chunk(0)) {
    // A missing pixel chunk is no error: the canvas keeps the pixels make_picture gave it.
    case RiffReader::Chunk::Absent:
        break;
    case RiffReader::Chunk::Outside:
        return fail("its pixel chunk lies outside the file");
    case RiffReader::Chunk::Present:
        if (!read_plane(*block, c->pixel_db.get(), 0, 0, line, words, &result.has_selection, options.strip_mask,
                        error))
            return fail(error);
        break;
    }
    auto readInto = [&](int number, Picture::picture_database& db, const char* what) {
        const RiffReader::Chunk found = block->chunk(number);
        // An absent chunk leaves `db` as it was. For the wet plane this keeps what
        // readOlderWetPlane may just have read.
        if (found == RiffReader::Chunk::Absent) return true;
        if (found == RiffReader::Chunk::Outside) {
            error = std::string("its ") + what + " lies outside the file";
            return false;
        }
        if (!Picture::picture_database::new_database(db, c, c->width, c->height, 0, RIP::tile_data_pixels, true, 0, 0) ||
            !db.valid()) {
            error = std::string("no memory for its ") + what;
            return false;
        }
        return read_plane(*block, db.get(), 0, 0, line, words, nullptr, false, error);
    };
    if ((h.flags & kOlderWetBit) && !readOlderWetPlane(*block, *c, error)) return fail(error);
    if (!readInto(kWetChunk, c->wet_db, "wet plane")) return fail(error);
    if (c->wet_db.valid()) Registered<INativeWet>::get().wet_plane_read(*c);
    std::vector<ChannelData> channels;
    if (!read_channels(*block, h.rows, h.columns, channels, error)) return fail(error);
    // The count must be taken here, before add_channels below is given the channels by move.
    const int depthChunk = kFirstChannelChunk + int(channels.size()) + 1;
    int firstClone = depthChunk;
    // The kind stored in the chunk table tells whether this entry is the impasto plane. If it is
    // not, the clone sources start at this same number, just as write_RIFF numbers them when there
    // is no impasto plane.
    if (h.version > 0x21FFF && block->chunk_kind(depthChunk) == kDepthKind) {
        if (!readInto(depthChunk, c->depth_db, "impasto plane")) return fail(error);
        firstClone = depthChunk + 1;
    }
    if (h.version > 0x21FFF && !readCloneSources(*block, *c, firstClone, line, words, error)) return fail(error);
    if (!Registered<INativeMasks>::get().add_channels(*c, *c, std::move(channels), error))
        return fail(error);
    // A document without the record passes, since read_resource returns false and the rest is not
    // evaluated; a record that is there but cannot be unpacked refuses the file.
    if (std::vector<uint8_t> paths;
        block->read_resource(kPathsType, 0, paths) &&
        !Registered<INativePaths>::get().unpack_paths(*c, *c, paths, error))
        return fail(error);
    if (options.with_resources && !read_resources(*c, *block, result.warnings, error)) return fail(error);
    if (!c->clone_images.empty()) LoadCloneSourceList(*c);
    c->selection_visible = false;
    c->selection_bounds = Rect{0, 0, h.rows, h.columns};

    // A data length of 0 means that no layer blocks follow; otherwise it is where they begin,
    // counted from the document block at 0.
    if (h.data_length != 0 && !read_layers(stream, length, 0, h.data_length, *c, options, result.warnings, error))
        return fail(error);
    // The layer that was chosen when the document was saved (the first one
    // marked selected, top down) is its current layer again, so that what the
    // layers panel highlights is what paints and what its lists show.
    Picture::cruiser* chosen = nullptr;
    Layers::ListWalk walk;
    walk.traverse(c, [&](Picture::cruiser_group*, Picture::cruiser* item, int, int) {
        // True carries the walk on to the next item and false ends it at the first match. Private
        // layers are passed over even when marked selected.
        if (!item->selected || item->isPrivateLayer()) return true;
        chosen = item;
        return false;
    }, 1);
    // With no marked layer the canvas's own selection is left alone; otherwise the canvas gives up
    // its selected state to the layer.
    if (chosen != nullptr) {
        c->set_selected_cruiser(chosen);
        c->selected = false;
    }
    result.document = c;
    return result;
}

} // namespace Zantiq::Orvella::FileIO
