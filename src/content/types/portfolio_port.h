// Portfolio files of earlier releases read record by record: blocks of
// 57856 bytes, a header, a chain of attribute blocks holding typed records
// (layers, path selections, free space) and pixel tiles, all big-endian and
// turned into this machine's order as they are read. The file is outside
// input: every block number, offset, length and table size is checked
// against the block and the file before anything is read or allocated, and
// a chain that comes back to a block it has visited ends with an error.
#pragma once

#include "platform/strings/kvo_string.h"

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Zantiq::Orvella::Content {

inline constexpr long kPortBlockSize = 57856;
inline constexpr long kPortTileSize = 57600;
inline constexpr long kPortHeaderSize = 164;
inline constexpr long kPortBlockHeaderSize = 24;
inline constexpr long kPortRecordHeaderSize = 16;
// Where the table of a layer record's body begins.
inline constexpr long kPortLayerTableOffset = 248;
// Flags of a layer record: the table holds two entries per row; the record
// is named.
inline constexpr uint32_t kPortLayerPairTable = 0x01, kPortLayerNamed = 0x10;

// A record's place: its attribute block and the offset of its header there.
struct attr_pointer {
    int32_t block = -1;
    int32_t offset = 0;
};

// A record's body as read and converted; none when the record could not be
// read.
using PortRecordBody = std::optional<std::vector<unsigned char>>;

// One open port file and the state of its record traversal.
class portfolio_port {
public:
    ~portfolio_port();
    portfolio_port(const portfolio_port&) = delete;
    portfolio_port& operator=(const portfolio_port&) = delete;

    // Reads `length` bytes at `offset`; false, reading nothing, when the
    // file is shorter or the range is negative.
    bool read(long offset, char* buffer, long length);
    bool readOnly() const { return mReadOnly; }
    void flush();
    // The last component of the path.
    TKvoStringUTF8 getFileName() const;
    long fileSize() const { return mSize; }
    // The nine header integers, converted.
    const int32_t* header() const { return mHeader; }
    // Why the last traversal or read ended early; empty when it did not.
    const std::string& lastError() const { return mError; }
    void setError(const std::string& why) { mError = why; }
    // The attribute blocks the current traversal has entered (block 0 first).
    std::vector<int32_t>& visitedBlocks() { return mVisited; }

    // Traversal state: -1 until a traversal starts.
    int32_t currentBlock = -1, nextBlock = -1, offset = -1;

private:
    friend portfolio_port* open_port_file(const TKvoStringUTF8& path);
    friend portfolio_port* open_port_bytes(const std::string& bytes);
    portfolio_port() = default;
    bool OpenStream(std::unique_ptr<std::iostream> stream);

    TKvoStringUTF8 mPath;
    std::unique_ptr<std::iostream> mStream;
    bool mReadOnly = true;
    long mSize = 0;
    int32_t mHeader[9] = {};
    std::string mError;
    std::vector<int32_t> mVisited;
};

// Null when the file cannot be opened or is shorter than its header.
portfolio_port* open_port_file(const TKvoStringUTF8& path);
// A port over bytes in memory (read only).
portfolio_port* open_port_bytes(const std::string& bytes);
// A null port is ignored.
void close_port_file(portfolio_port* port);

// The tile of that index (57600 bytes at index x 57856) into `tile`, turned
// into this machine's order; false, `tile` untouched, when the file is too
// short for it.
bool read_data_tile(portfolio_port* port, unsigned long index, unsigned char* tile);

// Starts a traversal at block 0, offset 164; the number of the next
// attribute block (-1: none).
int start_attr_traversal(portfolio_port* port);
// The next record that is not free space, or (next_attr) the next layer
// record; none at the end of the chain or when the chain is damaged (a
// record too short or beyond its block, a block outside the file or met
// twice, a layer record whose table lies beyond its body: lastError says).
PortRecordBody next_general_attr(portfolio_port* port, uint32_t* type, attr_pointer* where);
PortRecordBody next_attr(portfolio_port* port, uint32_t* type, attr_pointer* where);
// The record at a place; `type` is 0 when there is none.
PortRecordBody read_attr(portfolio_port* port, const attr_pointer* where, uint32_t* type);
// The first named layer record whose name (a length byte and the bytes)
// equals `name` byte for byte, and its place.
PortRecordBody get_FLOT_resource(portfolio_port* port, const unsigned char* name);
bool lookup_FLOT_resource(portfolio_port* port, const unsigned char* name, attr_pointer* where);

} // namespace Zantiq::Orvella::Content
