// The reader of earlier releases' portfolio files: header, attribute chain,
// typed records and pixel tiles, each checked against its block and the
// file before it is read.
#include "content/types/portfolio_port.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

namespace Zantiq::Orvella::Content {

namespace {

// Reads a block-structured, big-endian portfolio file and hands out its records and tiles in this
// machine's byte order. Opening measures the stream and reads the header words;
// start_attr_traversal then places the port behind that header in block 0, and each next call
// reads one record and follows the chain when a block is used up. Position, visited blocks and
// error text live in the port, so it carries one traversal at a time, and the lookups by name
// restart it. File access goes through portfolio_port::read, which refuses ranges outside the
// measured size.
constexpr uint32_t PortCode(const char (&c)[5]) {
    return uint32_t(uint8_t(c[0])) << 24 | uint32_t(uint8_t(c[1])) << 16 | uint32_t(uint8_t(c[2])) << 8 |
           uint32_t(uint8_t(c[3]));
}
// The first character lands in the top byte, as PortBe32 reads a stored type, so "FREE" is
// 0x46524545 and types compare as plain numbers.
constexpr uint32_t kFreeRecord = PortCode("FREE");
constexpr uint32_t kPathRecord = PortCode("FSKT");
constexpr uint32_t kLayerRecord = PortCode("FLOT");

uint32_t PortBe32(const unsigned char* p) {
    // Each byte is widened before its shift; a byte of 0x80 or more shifted by 24 would overflow a
    // signed int.
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

void PortHost32(unsigned char* p) {
    // Converts in place, so it must run exactly once per field: on a little-endian machine a
    // second pass would restore the file's order.
    const uint32_t v = PortBe32(p);
    std::memcpy(p, &v, 4);
}
void PortHost16(unsigned char* p) {
    const uint16_t v = uint16_t(p[0] << 8 | p[1]);
    std::memcpy(p, &v, 2);
}
int16_t PortBe16s(const unsigned char* p) { return int16_t(uint16_t(p[0] << 8 | p[1])); }

// The layer record's table entries; -1 when its counts are negative.
long LayerTableEntries(const unsigned char* body) {
    // Reads the counts in file order, so it has to run before the body is converted. 3 rows and 4
    // columns give 12 entries, or 6 when the pair flag is set.
    const uint32_t flags = PortBe32(body);
    const long rows = PortBe16s(body + 8), cols = PortBe16s(body + 10);
    if (rows < 0 || cols < 0) return -1;
    return (flags & kPortLayerPairTable) ? rows * 2 : rows * cols;
}

// Turns a body of its type into this machine's order; false when a layer
// record's fixed part or table lies beyond the body.
bool ConvertPortBody(uint32_t type, std::vector<unsigned char>& body, std::string& error) {
    unsigned char* b = body.data();
    const std::size_t n = body.size();
    if (type == kFreeRecord) {
        // Only the first two words of a free record are turned; the rest stays as stored.
        for (std::size_t at = 0; at + 4 <= std::min<std::size_t>(n, 8); at += 4) PortHost32(b + at);
    } else if (type == kPathRecord) {
        // One to three bytes left over at the end are not touched.
        for (std::size_t at = 0; at + 4 <= n; at += 4) PortHost32(b + at);
    } else if (type == kLayerRecord) {
        // Must come first, since the table count is read from inside the fixed part.
        if (n < std::size_t(kPortLayerTableOffset)) {
            error = "a layer record is shorter than its fixed part";
            return false;
        }
        const long entries = LayerTableEntries(b);
        if (entries < 0 || std::size_t(kPortLayerTableOffset) + std::size_t(entries) * 4 > n) {
            error = "a layer record's table lies beyond its body";
            return false;
        }
        // The two lists cover bytes 0 to 55 and 120 to 123. The gap is the name, a length byte and
        // its characters, which has no byte order.
        static constexpr unsigned char kWords[] = {0, 12, 20, 24, 28, 32, 36, 40, 44, 48, 52};
        static constexpr unsigned char kHalves[] = {4, 6, 8, 10, 16, 18, 120, 122};
        for (unsigned char at : kWords) PortHost32(b + at);
        for (unsigned char at : kHalves) PortHost16(b + at);
        for (long i = 0; i < entries; ++i) PortHost32(b + kPortLayerTableOffset + 4 * i);
    }
    return true;
}

// Reads and converts the record whose header is at (block, offset); the
// record must lie inside its block and the file.
PortRecordBody ReadPortRecord(portfolio_port* port, int32_t block, int32_t offset, uint32_t* type,
                              uint32_t* length) {
    unsigned char head[kPortRecordHeaderSize];
    if (offset < 0 || offset + kPortRecordHeaderSize > kPortBlockSize) {
        port->setError("a record header lies beyond its block");
        return std::nullopt;
    }
    const long at = long(block) * kPortBlockSize + offset;
    if (!port->read(at, reinterpret_cast<char*>(head), kPortRecordHeaderSize)) {
        port->setError("a record header lies beyond the end of the file");
        return std::nullopt;
    }
    // The stored length counts the header itself, so the next record begins at offset + length.
    // Type and length are handed back even if a later check fails.
    const uint32_t size = PortBe32(head);
    *type = PortBe32(head + 4);
    *length = size;
    // The lower bound keeps the body size below from wrapping around as an unsigned value, and
    // makes every accepted record move the traversal forward.
    if (size < uint32_t(kPortRecordHeaderSize) || long(size) > kPortBlockSize - offset) {
        port->setError("a record's length does not fit its block");
        return std::nullopt;
    }
    if (at + long(size) > port->fileSize()) {
        port->setError("a record lies beyond the end of the file");
        return std::nullopt;
    }
    std::vector<unsigned char> body(size - kPortRecordHeaderSize);
    if (!body.empty() &&
        !port->read(at + kPortRecordHeaderSize, reinterpret_cast<char*>(body.data()), long(body.size()))) {
        port->setError("a record could not be read");
        return std::nullopt;
    }
    std::string error;
    if (!ConvertPortBody(*type, body, error)) {
        port->setError(error);
        return std::nullopt;
    }
    return body;
}

// Moves the traversal into the next attribute block; false at the end of
// the chain, or when the block lies outside the file or was entered before.
bool EnterNextPortBlock(portfolio_port* port) {
    const int32_t next = port->nextBlock;
    // -1 is the regular end of the chain and sets no error, unlike the other refusals here.
    if (next == -1) return false;
    std::vector<int32_t>& visited = port->visitedBlocks();
    // Dividing the file size avoids multiplying an unchecked block number. Block 0 is refused
    // because the traversal starts there.
    if (next <= 0 || long(next) > (port->fileSize() - kPortBlockHeaderSize) / kPortBlockSize) {
        port->setError("the attribute chain names a block outside the file");
        return false;
    }
    // Without this a chain that points back to an earlier block would be walked forever.
    if (std::find(visited.begin(), visited.end(), next) != visited.end()) {
        port->setError("the attribute chain loops");
        return false;
    }
    unsigned char head[kPortBlockHeaderSize];
    if (!port->read(long(next) * kPortBlockSize, reinterpret_cast<char*>(head), kPortBlockHeaderSize)) {
        port->setError("an attribute block header could not be read");
        return false;
    }
    // The position changes only once the new block's header has been read. Its first word names
    // the following block.
    visited.push_back(next);
    port->currentBlock = next;
    port->nextBlock = int32_t(PortBe32(head));
    port->offset = int32_t(kPortBlockHeaderSize);
    return true;
}

// The next record of the chain for which `wanted` holds, skipping others.
template <class Wanted> PortRecordBody NextPortRecord(portfolio_port* port, uint32_t* type, attr_pointer* where,
                                                      Wanted wanted) {
    // A negative current block marks a finished traversal, so further calls keep returning nothing
    // until start_attr_traversal runs again.
    if (port == nullptr || port->currentBlock < 0) return std::nullopt;
    for (;;) {
        if (port->offset + kPortRecordHeaderSize > kPortBlockSize) {
            // The rest of a block too small for a header holds none.
            if (!EnterNextPortBlock(port)) {
                port->currentBlock = -1;
                return std::nullopt;
            }
        }
        uint32_t recordType = 0, length = 0;
        // Taken before the offset moves on, so `where` names this record's own header and can be
        // given to read_attr.
        const int32_t block = port->currentBlock, at = port->offset;
        PortRecordBody body = ReadPortRecord(port, block, at, &recordType, &length);
        if (!body) {
            // A damaged record ends the traversal: what follows cannot be found.
            port->currentBlock = -1;
            return std::nullopt;
        }
        // Advances before the type is tested, so skipped records are passed as well.
        port->offset += int32_t(length);
        if (!wanted(recordType)) continue;
        if (type) *type = recordType;
        if (where) *where = attr_pointer{block, at};
        return body;
    }
}

// The flags of a converted layer body.
uint32_t PortLayerFlags(const std::vector<unsigned char>& body) {
    // The body is already in this machine's order, and conversion has refused any layer shorter
    // than its fixed part, so a plain copy of the first word is enough.
    uint32_t flags = 0;
    std::memcpy(&flags, body.data(), 4);
    return flags;
}

bool SamePortName(const std::vector<unsigned char>& body, const unsigned char* name) {
    constexpr std::size_t kNameAt = 56, kNameRoom = 64;
    // Both names start with a length byte. For length 3, byte 56 holds 3 and bytes 57 to 59 are
    // compared, case included. The limit of 63 keeps the comparison inside the name's room.
    const std::size_t length = body[kNameAt];
    if (length >= kNameRoom || length != name[0]) return false;
    return std::memcmp(body.data() + kNameAt + 1, name + 1, length) == 0;
}

} // namespace

portfolio_port::~portfolio_port() = default;

bool portfolio_port::OpenStream(std::unique_ptr<std::iostream> stream) {
    mStream = std::move(stream);
    if (!mStream || !*mStream) return false;
    mStream->seekg(0, std::ios::end);
    const auto end = mStream->tellg();
    if (end < 0) return false;
    // Has to be set before the first read, which checks its range against it. The size is not
    // measured again later.
    mSize = long(end);
    unsigned char head[kPortHeaderSize];
    if (!read(0, reinterpret_cast<char*>(head), kPortHeaderSize)) return false;
    // Word 3 of these nine is the first block of the attribute chain.
    for (int i = 0; i < 9; ++i) mHeader[i] = int32_t(PortBe32(head + 4 * i));
    return true;
}

bool portfolio_port::read(long at, char* buffer, long length) {
    // Comparing with mSize - at, rather than adding at and length, cannot overflow.
    if (!mStream || at < 0 || length < 0 || at > mSize || length > mSize - at) return false;
    // A failed earlier read leaves the stream's error state set, and seeking and reading would
    // then fail too.
    mStream->clear();
    mStream->seekg(at);
    mStream->read(buffer, length);
    return bool(*mStream);
}

void portfolio_port::flush() {
    if (mStream) mStream->flush();
}

TKvoStringUTF8 portfolio_port::getFileName() const {
    const std::string path = mPath.GetUTF8();
    const std::size_t slash = path.find_last_of('/');
    return TKvoStringUTF8(slash == std::string::npos ? path : path.substr(slash + 1));
}

portfolio_port* open_port_file(const TKvoStringUTF8& path) {
    std::unique_ptr<portfolio_port> port(new portfolio_port());
    port->mPath = path;
    const std::string name = path.GetUTF8();
    // Opening for both reading and writing does not create a missing file. If it fails, the file
    // is tried for reading alone and the port is marked read-only.
    auto stream = std::make_unique<std::fstream>(name, std::ios::in | std::ios::out | std::ios::binary);
    port->mReadOnly = !stream->is_open();
    if (!stream->is_open()) stream = std::make_unique<std::fstream>(name, std::ios::in | std::ios::binary);
    if (!stream->is_open() || !port->OpenStream(std::move(stream))) return nullptr;
    return port.release();
}

portfolio_port* open_port_bytes(const std::string& bytes) {
    std::unique_ptr<portfolio_port> port(new portfolio_port());
    if (!port->OpenStream(std::make_unique<std::stringstream>(bytes, std::ios::in | std::ios::binary)))
        return nullptr;
    return port.release();
}

void close_port_file(portfolio_port* port) {
    if (port == nullptr) return;
    port->flush();
    delete port;
}

bool read_data_tile(portfolio_port* port, unsigned long index, unsigned char* tile) {
    // The index counts blocks, not tiles. Bounding it here keeps the multiplication below small;
    // whether the whole tile is present is left to read.
    if (port == nullptr || tile == nullptr || index > (unsigned long)(port->fileSize() / kPortBlockSize)) return false;
    // Reading into a buffer of its own leaves the caller's tile unchanged on failure.
    std::vector<unsigned char> read(kPortTileSize);
    if (!port->read(long(index) * kPortBlockSize, reinterpret_cast<char*>(read.data()), kPortTileSize)) return false;
    for (long at = 0; at < kPortTileSize; at += 4) PortHost32(read.data() + at);
    std::memcpy(tile, read.data(), kPortTileSize);
    return true;
}

int start_attr_traversal(portfolio_port* port) {
    if (port == nullptr) return -1;
    port->setError({});
    // Block 0 counts as visited from the start. Its records follow the file header, not a block
    // header.
    port->visitedBlocks().assign(1, 0);
    port->currentBlock = 0;
    port->offset = int32_t(kPortHeaderSize);
    port->nextBlock = port->header()[3];
    // -1 comes back for a null port, but also for a file whose chain has no further block; block 0
    // may still hold records then.
    return port->nextBlock;
}

PortRecordBody next_general_attr(portfolio_port* port, uint32_t* type, attr_pointer* where) {
    return NextPortRecord(port, type, where, [](uint32_t t) { return t != kFreeRecord; });
}

PortRecordBody next_attr(portfolio_port* port, uint32_t* type, attr_pointer* where) {
    return NextPortRecord(port, type, where, [](uint32_t t) { return t == kLayerRecord; });
}

PortRecordBody read_attr(portfolio_port* port, const attr_pointer* where, uint32_t* type) {
    // The type stays 0 on every failure. The traversal's position is not touched, so records can
    // be fetched by address in the middle of one.
    if (type) *type = 0;
    if (port == nullptr || where == nullptr || where->block < 0) return std::nullopt;
    // A coarse limit that still admits a partial last block; ReadPortRecord checks the exact
    // range.
    if (long(where->block) >= port->fileSize() / kPortBlockSize + 1) {
        port->setError("the record's block lies outside the file");
        return std::nullopt;
    }
    uint32_t recordType = 0, length = 0;
    PortRecordBody body = ReadPortRecord(port, where->block, where->offset, &recordType, &length);
    if (body && type) *type = recordType;
    return body;
}

PortRecordBody get_FLOT_resource(portfolio_port* port, const unsigned char* name) {
    attr_pointer where;
    if (port == nullptr || name == nullptr) return std::nullopt;
    (void)start_attr_traversal(port);
    // The first match in chain order wins, so later layers of the same name are not reached. Any
    // traversal already under way is lost, and after a match the port stands just behind the found
    // record.
    while (PortRecordBody body = next_attr(port, nullptr, &where))
        if ((PortLayerFlags(*body) & kPortLayerNamed) && SamePortName(*body, name)) return body;
    return std::nullopt;
}

bool lookup_FLOT_resource(portfolio_port* port, const unsigned char* name, attr_pointer* where) {
    attr_pointer found;
    if (port != nullptr && name != nullptr) {
        (void)start_attr_traversal(port);
        while (PortRecordBody body = next_attr(port, nullptr, &found))
            if ((PortLayerFlags(*body) & kPortLayerNamed) && SamePortName(*body, name)) {
                if (where) *where = found;
                return true;
            }
    }
    // Written for null arguments too. read_attr refuses the negative block, so a failed lookup's
    // result can be passed straight to it.
    if (where) *where = attr_pointer{-1, 0};
    return false;
}

} // namespace Zantiq::Orvella::Content
