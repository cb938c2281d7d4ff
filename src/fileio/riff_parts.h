// The pieces of the native document writer and reader that its files share:
// the document-level settings records, the note pair, the layer blocks, and
// moving pixel rows between the tile store and scan lines.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fileio/native_records.h"
#include "fileio/riff_container.h"
#include "fileio/riff_document.h"
#include "picture/database_handle.h"
#include "picture/picture_forward.h"
#include "platform/strings/kvo_string.h"
#include "rip/rip_forward.h"

namespace Zantiq::Orvella::FileIO {

// Resource types of documents and layers.
inline constexpr uint32_t kPaperColorType = FourCharCode("PCOL");
inline constexpr uint32_t kNoteType = FourCharCode("NOTE");
inline constexpr uint32_t kNoteUtf8Type = FourCharCode("NTEU");
inline constexpr uint32_t kWrapType = FourCharCode("WRAP");
inline constexpr uint32_t kCloneSourcePrefsType = FourCharCode("CSPR");
inline constexpr uint32_t kColorFlagsType = FourCharCode("CFLG");
inline constexpr uint32_t kPreviewType = FourCharCode("TJPG");
inline constexpr uint32_t kPaperTextureType = FourCharCode("FSPG");
inline constexpr uint32_t kMosaicType = FourCharCode("MOSA");
inline constexpr uint32_t kRulerType = FourCharCode("RULR");
inline constexpr uint32_t kGuidesType = FourCharCode("GUID");
inline constexpr uint32_t kImpastoType = FourCharCode("EIMP");
inline constexpr uint32_t kAutoPaintType = FourCharCode("APST");
inline constexpr uint32_t kProfileType = FourCharCode("PRFL");
inline constexpr uint32_t kPathsType = FourCharCode("FSKT");
inline constexpr uint32_t kCloneSourceNameType = FourCharCode("CSCN");
inline constexpr uint32_t kLayerRecordType = FourCharCode("IPAR");
inline constexpr uint32_t kUnicodeNameType = FourCharCode("UniN");
inline constexpr uint32_t kChannelRecordType = FourCharCode("MASK");

constexpr uint32_t kNativeVersion = 0x22000;
constexpr uint32_t kHeaderOnlyVersion = 0x20000;
// Chunks every picture block shares: the wet plane, then the channels from
// chunk 3 (8-bit values), an empty chunk, the impasto depth (depth words).
constexpr int kWetChunk = 2;
constexpr int kFirstChannelChunk = 3;
constexpr int kChannelKind = 8;
constexpr int kDepthKind = 9;
// Header real of a document block.
constexpr float kDocumentHeaderReal = 1.8f;

// The document-level settings records of a document block.
void write_resources(Picture::canvas& document, RiffWriter& block, bool preview);
// Restores them; false, with the reason, for a record too damaged to use.
// Records nothing in the program keeps are told in `warnings`.
bool read_resources(Picture::canvas& document, RiffReader& block, std::vector<std::string>& warnings, std::string& error);

// A note as "NOTE" (256-byte length-prefixed) and "NTEU" (UTF-8); nothing
// for an empty note.
void write_note(RiffWriter& block, const TKvoStringUTF8& note);
// "NTEU" when present, else "NOTE", else empty.
TKvoStringUTF8 read_note(RiffReader& block);
// The UTF-8 text of a string ("" when it has none).
inline std::string utf8(const TKvoStringUTF8& text) { return text.GetUTF8() ? text.GetUTF8() : ""; }

// The name as a length-prefixed 8-bit string of at most `most` bytes.
void put_short_name(uint8_t* field, const TKvoStringUTF8& name, size_t most);
// Reads a length-prefixed 8-bit name from a field of `size` bytes into
// `name`, up to its first NUL: the UTF-8 forms end there too, so a name
// reads and saves the same whichever form it came from.
void read_short_name(const uint8_t* field, size_t size, TKvoStringUTF8& name);

// Whether a row of a plane is one pixel word throughout, told without
// reading its pixels (false when that is not known cheaply).
using SolidRow = std::function<bool(int row, uint32_t& value)>;

// The Huffman dictionary (unless raw), the empty chunk table and chunk 0 of
// a block whose header is written: one line per row, fetched as pixel words
// unless `solid` tells the row's one value.
// `tables`: the bytes of header and level table before the dictionary.
bool write_main_chunk(RiffWriter& block, int tables, int chunk_entries, bool raw,
                      const std::function<bool(int row, uint32_t* words)>& fetch,
                      const SolidRow& solid = {});

// One more chunk of a block: a line per row, fetched as pixel words unless
// `solid` tells the row's one value.
bool write_plane_chunk(RiffWriter& block, int kind, int number,
                       const std::function<bool(int row, uint32_t* words)>& fetch,
                       const SolidRow& solid = {});

// A row of a plane read through get_row_extended at (row + top, left):
// one value when every tile it crosses is constant.
SolidRow solid_rows(const Picture::picture_database& plane, int top, int left, int columns);

// Pixel words to the little-endian bytes of a scan line and back.
void words_to_line(const uint32_t* words, int count, uint8_t* line);
void line_to_words(const uint8_t* line, int count, uint32_t* words);

// The layer blocks of a document, planned with every record they need
// before the first byte is written; false, with the reason, when the
// document holds something that cannot be stored.
struct LayerBlocks;
// Frees a plan; the plan's type is complete only where it is made.
struct LayerBlocksDeleter {
    void operator()(LayerBlocks* blocks) const;
};
using LayerBlocksPlan = std::unique_ptr<LayerBlocks, LayerBlocksDeleter>;
LayerBlocksPlan plan_layer_blocks(Picture::canvas& document, std::string& error);
size_t layer_block_count(const LayerBlocks& blocks);
// The pixel lines of the layers' main planes.
double layer_block_lines(const LayerBlocks& blocks);
// Writes them after the document block (closed with "more" when there are any).
bool write_layer_blocks(std::ostream& stream, LayerBlocks& blocks, bool raw, std::string& error);
// Reads the layer blocks that follow the document block at `next` (its
// data length field). False, with the reason, on a refused file; what was
// kept with a loss is told in `warnings`.
bool read_layers(std::istream& stream, long length, long base, long next, Picture::canvas& document,
                 const RiffReadOptions& options, std::vector<std::string>& warnings, std::string& error);

// A layer-mask block at the stream's position, and reading an opened one.
bool write_layer_mask(std::ostream& stream, const LayerMaskData& mask, bool raw, bool more, std::string& error);
bool read_layer_mask(RiffReader& block, LayerMaskData& mask, std::string& error);

// The "MASK" and "UniN" records of channels (ids 1, 2, ...), and reading
// the channel chunks (from chunk 3 while they exist) with their records.
void write_channel_records(RiffWriter& block, const std::vector<ChannelData>& channels);
// The chunks of channels from chunk 3 on; every channel covers the block.
void write_channel_chunks(RiffWriter& block, const std::vector<ChannelData>& channels);
bool read_channels(RiffReader& block, int rows, int columns, std::vector<ChannelData>& channels,
                   std::string& error);

// Disposes of every layer of a document (on a refused read).
void dispose_layer_tree(Picture::canvas& document);

// Reads every line of the current chunk into a database at (top, left).
// `adjust`, when given, changes each word read before it is stored.
bool read_plane(RiffReader& block, RIP::IPictureDatabase* db, int top, int left, std::vector<uint8_t>& line,
                std::vector<uint32_t>& words, bool* saw_mask, bool strip_mask, std::string& error,
                uint32_t (*adjust)(uint32_t) = nullptr);

// A layer's impasto heights are stored from the flat level (0: flat, as the
// format has always held them); its depth plane holds them from kDepthFlat.
uint32_t layer_height_to_file(uint32_t word);
uint32_t layer_height_from_file(uint32_t word);

} // namespace Zantiq::Orvella::FileIO
