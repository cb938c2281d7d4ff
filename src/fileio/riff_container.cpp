/*
 * Writes and reads one picture block: a fixed big-endian header, chunks of raw or Huffman-coded
 * scan lines, and a list of resources. Offsets stored in a block count from its base, so a block
 * can sit anywhere in a larger stream. The writer appends chunks and resources while noting their
 * offsets in its header, then goes back and writes the header over the start of the block. The
 * reader checks the header and resource list on opening, then hands out lines one by one from the
 * chunk last selected. Both sides share a single stream position, so the order of calls matters.
 */
#include "fileio/riff_container.h"

#include "fileio/file_progress.h"

#include <algorithm>
#include <cstring>
#include <istream>
#include <ostream>

namespace Zantiq::Orvella::FileIO {

// Shifting instead of copying memory gives the same bytes on every host: 0x1234 is stored as 12
// 34.
void put_be16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v >> 8);
    p[1] = uint8_t(v);
}

void put_be32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

uint16_t get_be16(const uint8_t* p) { return uint16_t((p[0] << 8) | p[1]); }

// Each of the upper three bytes is widened before its shift; a plain int would overflow when the
// top byte is 0x80 or more.
uint32_t get_be32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

// The fields fill bytes 0 to 63 without a gap, and from_bytes reads the same offsets. Moving or
// resizing a field here must be matched there, and blocks already written would no longer read
// correctly.
void RiffHeader::to_bytes(uint8_t* out) const {
    std::memset(out, 0, kRiffHeaderSize);
    put_be32(out + 0, version);
    put_be16(out + 4, uint16_t(rows));
    put_be16(out + 6, uint16_t(columns));
    put_be16(out + 8, flags);
    put_be16(out + 10, uint16_t(kind));
    put_be16(out + 12, uint16_t(levels));
    for (int i = 0; i < 3; ++i) put_be32(out + 14 + 4 * i, uint32_t(chunk[i]));
    put_be32(out + 26, uint32_t(chunk_table));
    put_be16(out + 30, uint16_t(resolution_whole));
    put_be16(out + 32, resolution_fraction);
    put_be16(out + 34, uint16_t(dictionary_size));
    put_be16(out + 36, uint16_t(top));
    put_be16(out + 38, uint16_t(left));
    uint32_t realBits;
    // The bit pattern is copied, not converted, so the value goes through the same big-endian path
    // as the integers and comes back unchanged.
    std::memcpy(&realBits, &real, 4);
    put_be32(out + 40, realBits);
    for (int i = 0; i < 4; ++i) put_be16(out + 44 + 2 * i, uint16_t(rect[i]));
    put_be32(out + 52, uint32_t(resource_list));
    put_be32(out + 56, uint32_t(data_length));
    put_be32(out + 60, uint32_t(header_long));
}

// The casts to signed types bring negative values back: FF FF in the rows field becomes -1, which
// RiffReader::open then refuses. Nothing is checked here.
RiffHeader RiffHeader::from_bytes(const uint8_t* in) {
    RiffHeader h;
    h.version = get_be32(in + 0);
    h.rows = int16_t(get_be16(in + 4));
    h.columns = int16_t(get_be16(in + 6));
    h.flags = get_be16(in + 8);
    h.kind = int16_t(get_be16(in + 10));
    h.levels = int16_t(get_be16(in + 12));
    for (int i = 0; i < 3; ++i) h.chunk[i] = int32_t(get_be32(in + 14 + 4 * i));
    h.chunk_table = int32_t(get_be32(in + 26));
    h.resolution_whole = int16_t(get_be16(in + 30));
    h.resolution_fraction = get_be16(in + 32);
    h.dictionary_size = int16_t(get_be16(in + 34));
    h.top = int16_t(get_be16(in + 36));
    h.left = int16_t(get_be16(in + 38));
    const uint32_t realBits = get_be32(in + 40);
    std::memcpy(&h.real, &realBits, 4);
    for (int i = 0; i < 4; ++i) h.rect[i] = int16_t(get_be16(in + 44 + 2 * i));
    h.resource_list = int32_t(get_be32(in + 52));
    h.data_length = int32_t(get_be32(in + 56));
    h.header_long = int32_t(get_be32(in + 60));
    return h;
}

// ---------------------------------------------------------------- writing

RiffWriter::RiffWriter(std::ostream& stream, int rows, int columns, int kind, int chunk_entries, bool raw,
                       long base)
    : mStream(stream), mBase(base < 0 ? long(stream.tellp()) : base),
      mCoder(kind, std::max(columns, 1), raw), mChunks(size_t(std::max(chunk_entries, 0))),
      mHeaderOnly(rows == 0 && columns == 0) {
    // Only raw lines pass through this buffer, since coded lines come back from the coder in its
    // own record. A block of 0 by 0 has no lines and gets no buffer.
    if (!mHeaderOnly) mStored.resize(size_t(line_bytes(kind, columns)) + 16);
}

// Writes wherever the stream stands. close() calls it again at the block's base, so the header's
// room must already be taken there before any chunk follows, or the first data would be
// overwritten.
void RiffWriter::write_header() {
    uint8_t bytes[kRiffHeaderSize];
    mHeader.to_bytes(bytes);
    mStream.write(reinterpret_cast<const char*>(bytes), kRiffHeaderSize);
}

// First pass of Huffman coding: every line to be coded is counted before write_dictionary builds
// the code from the totals. A line that is counted and later scanned advances the progress by two
// units.
void RiffWriter::count(const uint8_t* line, ByteCounts& counts) {
    mCoder.count(line, counts);
    FileProgress::advance(1.0);
}

void RiffWriter::count_constant(uint32_t value, ByteCounts& counts) {
    mCoder.count_constant(value, counts);
    FileProgress::advance(1.0);
}

// Must come after the counting and before the first coded line, since scan() encodes with the code
// built here. The number of entries is only returned: it has to reach the header's
// dictionary_size, from which the reader learns how many four-byte entries to load.
int RiffWriter::write_dictionary(const ByteCounts& counts) {
    mCode.build(counts);
    const std::vector<uint8_t> bytes = mCode.dictionary_bytes();
    mStream.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // The coder goes back to its starting state, so that nothing left from the counting pass
    // affects the lines now to be written.
    mCoder.restart();
    return mCode.entries();
}

// Evenness is measured from the block's base, not from the start of the stream. With a base of 101
// and the stream at 164, the distance is 63, so one zero byte is added.
void RiffWriter::padToEven() {
    if ((long(mStream.tellp()) - mBase) & 1) mStream.put(0);
}

// Starts a chunk at the current position; the scan calls that follow belong to it. Numbers 0 to 2
// have slots in the header, higher ones are found only through the chunk table. The reader takes
// the kind of chunks 0 to 2 from the header, so their `kind` must agree with it.
void RiffWriter::chunk(int kind, int number) {
    padToEven();
    const int32_t offset = int32_t(long(mStream.tellp()) - mBase);
    if (number >= 0 && number <= 2) mHeader.chunk[number] = offset;
    mCoder.set_kind(kind);
    mCoder.restart();
    if (number >= 0 && size_t(number) < mChunks.size()) mChunks[size_t(number)] = {int16_t(kind), offset};
}

void RiffWriter::scan(const uint8_t* line) {
    FileProgress::advance(1.0);
    // A raw line is stored without a record head, so its length must follow from the header alone:
    // mHeader.columns has to be set before the first raw line. A coded line carries its own
    // length.
    if (mCoder.raw()) {
        const int n = line_bytes(mCoder.kind(), mHeader.columns);
        mCoder.pack_raw(line, mStored.data());
        mStream.write(reinterpret_cast<const char*>(mStored.data()), n);
        return;
    }
    const LineCoder::Record record = mCoder.encode(line, mCode);
    mStream.write(reinterpret_cast<const char*>(record.data), record.size);
}

void RiffWriter::scan_constant(uint32_t value) {
    if (mCoder.raw()) {
        // Stored lines hold every pixel, four-byte pixels in reverse order.
        FileProgress::advance(1.0);
        const int n = line_bytes(mCoder.kind(), mHeader.columns);
        uint8_t* stored = mStored.data();
        // For the value 0x11223344 each four-byte pixel is stored as 11 22 33 44, the highest byte
        // first. One-byte kinds use only the lowest byte, 0x44.
        if (is_word_kind(mCoder.kind()))
            for (int i = 0; i < n; i += 4)
                for (int k = 0; k < 4; ++k)
                    stored[i + k] = uint8_t(value >> (8 * (3 - k)));
        else
            std::memset(stored, int(value & 0xFF), size_t(n));
        mStream.write(reinterpret_cast<const char*>(stored), n);
        return;
    }
    FileProgress::advance(1.0);
    const LineCoder::Record record = mCoder.encode_constant(value, mCode);
    mStream.write(reinterpret_cast<const char*>(record.data), record.size);
}

// Records follow each other without a gap, as the reader steps from one to the next by their
// lengths. Once the first is written, no chunk may start until end_resources has closed the list.
void RiffWriter::add_resource(uint32_t type, int16_t id, const std::string& name, const void* data, size_t size) {
    const size_t nameLength = std::min<size_t>(name.size(), 255);
    // The field holds a length byte, the name and, if needed, a zero to make it even: a name of 3
    // bytes takes 4, one of 4 bytes takes 6. The cut at 255 keeps the length within its byte and
    // the field within the 256 bytes the reader accepts.
    const int nameField = nameLength == 0 ? 0 : int((nameLength + 1 + 1) & ~size_t(1));
    uint8_t head[kResourceHeaderSize];
    put_be32(head + 0, uint32_t(kResourceHeaderSize + nameField + ((size + 1) & ~size_t(1))));
    put_be32(head + 4, type);
    put_be16(head + 8, uint16_t(id));
    put_be16(head + 10, uint16_t(kResourceHeaderSize + nameField));
    // The record length above counts the padding byte, this size does not: 5 bytes of data are
    // stored as 6 but read back as 5.
    put_be32(head + 12, uint32_t(size));
    put_be16(head + 16, uint16_t(nameField));
    // Only the first resource sets the list's offset, which cannot be known earlier.
    if (!mHasResources) {
        padToEven();
        mHeader.resource_list = int32_t(long(mStream.tellp()) - mBase);
        mHasResources = true;
    }
    mStream.write(reinterpret_cast<const char*>(head), kResourceHeaderSize);
    if (nameField > 0) {
        std::vector<char> field(size_t(nameField), 0);
        field[0] = char(nameLength);
        std::memcpy(&field[1], name.data(), nameLength);
        mStream.write(field.data(), nameField);
    }
    if (size > 0) mStream.write(static_cast<const char*>(data), std::streamsize(size));
    if (size & 1) mStream.put(0);
}

// A record length of zero ends the list. A resource added afterwards would lie behind this mark,
// where the reader never looks.
void RiffWriter::end_resources() {
    if (!mHasResources) return;
    const char zeros[4] = {0, 0, 0, 0};
    mStream.write(zeros, 4);
}

// Completes the header and chunk table once all offsets are known; this needs a seekable stream.
// Without `final` the data length stays as it was.
void RiffWriter::close(bool final) {
    if (final) {
        long length = long(mStream.tellp()) - mBase;
        if (length & 1) {
            mStream.put(0);
            ++length;
        }
        mHeader.data_length = int32_t(length);
    }
    mStream.flush();
    // The end is remembered so the stream can be put back there, letting the caller append after
    // the block.
    const std::streampos end = mStream.tellp();
    mStream.seekp(mBase);
    write_header();
    // Three chunks fit in the header, so a table is written only from four entries on, and only
    // where chunk_table names a place. Its room, 8 bytes an entry, must have been reserved there,
    // as these bytes overwrite what they meet.
    if (mChunks.size() >= 4 && mHeader.chunk_table != 0) {
        std::vector<uint8_t> table(mChunks.size() * 8, 0);
        for (size_t i = 0; i < mChunks.size(); ++i) {
            // An entry is the kind in bytes 0 and 1, two zero bytes, then the offset in bytes 4 to
            // 7. An offset of 0 reads back as an absent chunk.
            put_be16(&table[8 * i], uint16_t(mChunks[i].kind));
            put_be32(&table[8 * i + 4], uint32_t(mChunks[i].offset));
        }
        mStream.seekp(mBase + mHeader.chunk_table);
        mStream.write(reinterpret_cast<const char*>(table.data()), std::streamsize(table.size()));
    }
    mStream.seekp(end);
}

// ---------------------------------------------------------------- reading

bool RiffReader::readAt(long position, void* into, size_t size) {
    // `position` counts from the start of the stream, not from the base. Comparing the size with
    // what remains avoids a sum that could overflow.
    if (position < 0 || position > mLength || size > size_t(mLength - position)) return false;
    // A stream that once hit its end refuses further reads until its state is cleared; clearing
    // again afterwards keeps a short read from spoiling the next one.
    mStream.clear();
    mStream.seekg(position);
    mStream.read(static_cast<char*>(into), std::streamsize(size));
    const bool good = size_t(mStream.gcount()) == size;
    mStream.clear();
    return good;
}

std::unique_ptr<RiffReader> RiffReader::open(std::istream& stream, long stream_length, int wanted_levels,
                                             long base, std::string& error) {
    std::unique_ptr<RiffReader> r(new RiffReader(stream, stream_length, base));
    uint8_t bytes[kRiffHeaderSize];
    if (!r->readAt(base, bytes, kRiffHeaderSize)) {
        error = "it is cut short inside a block header";
        return nullptr;
    }
    // `h` refers to the reader's own header, not a copy.
    RiffHeader& h = r->mHeader = RiffHeader::from_bytes(bytes);
    r->mKind = h.kind;
    if (h.rows < 0 || h.columns < 0) {
        error = "a block declares a negative size";
        return nullptr;
    }
    // Resources are listed before the header-only return, so a block without lines still offers
    // them. Such a reader has no coder, and scan() on it fails.
    if (h.resource_list != 0 && !r->listResources(error)) return nullptr;
    if ((h.rows == 0 && h.columns == 0) || (h.flags & kRiffHeaderOnly)) return r;

    const std::string size = std::to_string(h.columns) + " x " + std::to_string(h.rows) + " pixels";
    if (h.rows == 0 || h.columns == 0) {
        error = "a block declares a size of " + size + ", empty in one direction only";
        return nullptr;
    }
    const int length = line_bytes(h.kind, h.columns);
    if (length > kMostLineBytes) {
        error = "a block declares a size of " + size + ", which no scan line can hold";
        return nullptr;
    }
    // Every line takes a record of 4 bytes at least (or its raw bytes):
    // a block cannot hold more lines than the rest of the file has room for.
    const long least = (h.flags & kRiffRaw) ? long(length) : long(kLeastRecordSize);
    if (long(h.rows) * least > stream_length - base) {
        error = "a block declares " + std::to_string(h.rows) + " lines, more than the file holds";
        return nullptr;
    }
    // Samples are spread over the wanted levels by dividing by one less than
    // the stored count: a single stored level is read only where one is wanted.
    const int fewestLevels = wanted_levels == 1 ? 1 : 2;
    if (h.levels < fewestLevels || h.levels > 256) {
        error = "a block declares " + std::to_string(h.levels) + " sample level" + (h.levels == 1 ? "" : "s") +
                " (" + std::to_string(fewestLevels) + " to 256 are possible";
        if (h.levels == 1) error += ": one level cannot be spread over " + std::to_string(wanted_levels);
        error += ")";
        return nullptr;
    }
    r->mLevels = h.levels;
    for (int v = 0; v < 256; ++v) r->mRemapTable[v] = uint8_t(v);
    long position = base + kRiffHeaderSize;
    // The level table is stepped over, not read; it takes 4 bytes a level for kind 1 and one byte
    // otherwise. The dictionary starts right after it.
    if (!(h.flags & kRiffNoLevelTable)) position += h.kind == 1 ? 4L * h.levels : h.levels;
    if (wanted_levels != h.levels) {
        r->mRemap = true;
        // From 16 levels to 256, sample 1 becomes 255 * 1 / 15 = 17 and sample 15 becomes 255. The
        // divisor cannot be zero: a single stored level is accepted only when one is wanted, and
        // then this branch is skipped.
        for (int v = 0; v < h.levels; ++v) r->mRemapTable[v] = uint8_t((wanted_levels - 1) * v / (h.levels - 1));
    }
    if (h.dictionary_size > HuffmanCode::kMostEntries) {
        error = "its Huffman dictionary has " + std::to_string(h.dictionary_size) +
                " entries (at most 511 are possible)";
        return nullptr;
    }
    if (h.dictionary_size > 0) {
        std::vector<uint8_t> dictionary(size_t(h.dictionary_size) * 4);
        if (!r->readAt(position, dictionary.data(), dictionary.size())) {
            error = "it is cut short inside a Huffman dictionary";
            return nullptr;
        }
        if (!r->mCode.load(dictionary.data(), h.dictionary_size, error)) return nullptr;
    }
    // Without a dictionary of its own a block can hold no Huffman-coded
    // line: the built-in dictionary older files rely on is not part of this
    // program, and such a line is refused when it is met.
    r->setLines(h.rows, h.columns);
    return r;
}

// The buffers allow four bytes a pixel whatever the kind, because a chunk from the table may have
// another kind than its block. The coder is new, so a line count in progress is lost.
void RiffReader::setLines(int rows, int columns) {
    mRows = rows;
    mColumns = columns;
    mCoder = std::make_unique<LineCoder>(mKind, columns, (mHeader.flags & kRiffRaw) != 0);
    mRecord.resize(size_t(max_record_size(4 * columns)) + 32);
    mLine.resize(size_t(4 * columns) + 16);
}

bool RiffReader::listResources(std::string& error) {
    long position = mBase + mHeader.resource_list;
    for (;;) {
        uint8_t head[kResourceHeaderSize];
        // Only the length is read at first: the closing zero may be the last 4 bytes of the file,
        // with no room for a whole record head.
        if (!readAt(position, head, 4)) {
            error = "its resource list runs past the end of the file";
            return false;
        }
        const uint32_t recordLength = get_be32(head);
        if (recordLength == 0) return true;
        if (!readAt(position, head, kResourceHeaderSize)) {
            error = "its resource list runs past the end of the file";
            return false;
        }
        RiffResource res;
        res.type = get_be32(head + 4);
        res.id = int16_t(get_be16(head + 8));
        const uint32_t headerLength = get_be16(head + 10);
        res.size = get_be32(head + 12);
        const uint32_t nameField = get_be16(head + 16);
        // The order of the tests matters: the record is known to be at least as long as its head
        // before the two are subtracted, so the difference cannot wrap. The limit of 256 also
        // keeps the name within the buffer below.
        if (nameField > 256 || headerLength != kResourceHeaderSize + nameField ||
            recordLength < headerLength || res.size > recordLength - headerLength ||
            long(recordLength) > mLength - position) {
            error = "a resource record of its resource list is damaged";
            return false;
        }
        if (nameField > 0) {
            uint8_t name[256];
            if (!readAt(position + kResourceHeaderSize, name, nameField)) {
                error = "its resource list runs past the end of the file";
                return false;
            }
            // The length byte counts too: a name of 5 needs a field of at least 6.
            if (name[0] + 1u > nameField) {
                error = "a resource name is longer than its field";
                return false;
            }
            res.name.assign(reinterpret_cast<const char*>(name + 1), name[0]);
        }
        res.data_position = position + long(headerLength);
        mResources.push_back(std::move(res));
        position += long(recordLength);
        if (mResources.size() > size_t(mLength / kResourceHeaderSize)) {
            error = "its resource list does not end";
            return false;
        }
    }
}

// Of several resources with the same type and id, the first in the list wins.
const RiffResource* RiffReader::find_resource(uint32_t type, int16_t id) const {
    for (const RiffResource& r : mResources)
        if (r.type == type && r.id == id) return &r;
    return nullptr;
}

// False means either that there is no such resource or that its data could not be read. Reading
// moves the stream, so a chunk being scanned must be selected again afterwards.
bool RiffReader::read_resource(uint32_t type, int16_t id, std::vector<uint8_t>& data) {
    const RiffResource* r = find_resource(type, id);
    if (r == nullptr) return false;
    data.resize(r->size);
    return r->size == 0 || readAt(r->data_position, data.data(), r->size);
}

// Selects a chunk and leaves the stream at its first line, ready for scan(). An offset of zero
// means the chunk is absent; one beyond the block's part of the stream, or a block without lines,
// gives Outside.
RiffReader::Chunk RiffReader::chunk(int number) {
    long offset = 0;
    if (number >= 0 && number <= 2) {
        offset = mHeader.chunk[number];
        mKind = mHeader.kind;
    } else {
        if (mHeader.chunk_table == 0 || mHeader.version < 0x21000) return Chunk::Absent;
        uint8_t entry[8];
        // Table entries are 8 bytes each and numbered from 0, so chunk 5 is found 40 bytes into
        // the table.
        if (!readAt(mBase + long(mHeader.chunk_table) + 8L * number, entry, 8)) return Chunk::Outside;
        offset = int32_t(get_be32(entry + 4));
        if (offset != 0) mKind = int16_t(get_be16(entry));
    }
    if (offset == 0) return Chunk::Absent;
    if (offset < 0 || offset >= mLength - mBase || !mCoder) return Chunk::Outside;
    // An earlier chunk_sized may have left another line size behind; the block's own is restored
    // here.
    if (mRows != mHeader.rows || mColumns != mHeader.columns) setLines(mHeader.rows, mHeader.columns);
    mCoder->set_kind(mKind);
    mCoder->restart();
    mStream.clear();
    mStream.seekg(mBase + offset);
    return Chunk::Present;
}

RiffReader::Chunk RiffReader::chunk_sized(int number, int rows, int columns) {
    const Chunk found = chunk(number);
    if (found != Chunk::Present) return found;
    // A line at most a pixel longer than the block's: no more memory than
    // the block's own lines take.
    if (rows < 1 || columns < 1 || columns > mHeader.columns + 1 ||
        line_bytes(mKind, columns) > kMostLineBytes)
        return Chunk::Outside;
    // The stream already stands at the chunk's first line and is not touched; only the coder and
    // buffers are replaced, so the kind must be set and the coder restarted again.
    setLines(rows, columns);
    mCoder->set_kind(mKind);
    mCoder->restart();
    return found;
}

// Gives -1 for a chunk that is absent or whose entry cannot be read. The selected kind stays, but
// looking into the table moves the stream, so this must not be called between the lines of a
// chunk.
int RiffReader::chunk_kind(int number) {
    if (number <= 2) return mHeader.chunk[number >= 0 ? number : 0] != 0 ? mHeader.kind : -1;
    if (mHeader.chunk_table == 0 || mHeader.version < 0x21000) return -1;
    uint8_t entry[8];
    if (!readAt(mBase + long(mHeader.chunk_table) + 8L * number, entry, 8)) return -1;
    return get_be32(entry + 4) == 0 ? -1 : int16_t(get_be16(entry));
}

// Delivers the next line of the selected chunk, or kChunkDone after its last. With a null `out`
// the line is still read and decoded, which skips it.
int RiffReader::scan(uint8_t* out) {
    if (!mCoder) return kReadFailed;
    if (mCoder->line() >= mRows) return kChunkDone;
    // How far into the file the reading has come, now and then.
    if ((mCoder->line() & 31) == 0)
        if (const std::streamoff at = mStream.tellg(); at > 0) FileProgress::reach(double(at));
    const int length = line_bytes(mKind, mColumns);
    // Four-byte kinds need the room of a word a pixel; a chunk of another
    // kind in a block of one-byte pixels has no room for them.
    if (length > int(mLine.size()) - 16) return kBadMethod;
    // Four-byte lines that need no level or remap step are decoded straight into `out`.
    const bool straight = out != nullptr && is_word_kind(mKind) && !mRemap;
    // Other lines are decoded into the reader's buffer, as they may be changed in place or widened
    // before they reach `out`.
    uint8_t* line = straight ? out : mLine.data();
    if (mCoder->raw()) {
        mStream.read(reinterpret_cast<char*>(mRecord.data()), length);
        if (mStream.gcount() != length) return kReadFailed;
        mCoder->unpack_raw(mRecord.data(), line);
        mCoder->next_line();
    } else {
        uint8_t* record = mRecord.data();
        mStream.read(reinterpret_cast<char*>(record), 4);
        if (mStream.gcount() != 4) return kReadFailed;
        const int size = get_be16(record + 2);
        // The stored length includes the 4 bytes already read. It is checked before the rest is
        // fetched because mRecord has room only for the longest record a line allows.
        if (size < kLeastRecordSize || size > max_record_size(length)) return kBadLength;
        mStream.read(reinterpret_cast<char*>(record + 4), size - 4);
        if (mStream.gcount() != size - 4) return kReadFailed;
        switch (mCoder->decode(record, size, mCode, line)) {
        case LineCoder::Decoded::Line:
            break;
        case LineCoder::Decoded::BadLength:
            return kBadLength;
        case LineCoder::Decoded::NoDictionary:
            return kNoDictionary;
        case LineCoder::Decoded::BadMethod:
        case LineCoder::Decoded::Damaged:
            return kBadMethod;
        }
    }
    if (out == nullptr) return kLine;
    // Kind 0 is inverted in the stored levels, so this must come before the remap. With 16 levels
    // spread over 256, a stored 3 becomes 12, then 204, and the pixel is written as 204, 204, 204,
    // 255.
    if (mKind == 0)
        for (int i = 0; i < length; ++i) line[i] = uint8_t(mLevels - 1 - line[i]);
    if (mRemap)
        for (int i = 0; i < length; ++i) line[i] = mRemapTable[line[i]];
    if (mKind == 0) {
        for (int i = 0; i < length; ++i) {
            out[4 * i] = out[4 * i + 1] = out[4 * i + 2] = line[i];
            out[4 * i + 3] = 255;
        }
    } else if ((is_word_kind(mKind) || mKind == 8) && line != out) {
        std::memcpy(out, line, size_t(length));
    }
    return kLine;
}

// The default also covers kChunkDone, which a caller meets when it asks for more lines than the
// chunk has.
std::string RiffReader::scan_problem(int result) {
    switch (result) {
    case kBadMethod:
        return "a scan line is damaged (unknown coding or data past its line)";
    case kBadLength:
        return "a scan line record has a length outside what its line allows";
    case kNoDictionary:
        return "a scan line relies on the built-in Huffman dictionary, which this program does not have";
    case kReadFailed:
        return "the file ends inside a scan line";
    default:
        return "a chunk holds fewer lines than its block declares";
    }
}

} // namespace Zantiq::Orvella::FileIO
