// The mosaic's record pool: chunks of record space with address-ordered
// hole rings, first-fit allocation from a roving start and freeing that
// joins a record to the holes beside it.
#include "effects/esoterica/mosaic_pool.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "resources/alerts.h"
#include "utility/tile_memory.h"

namespace Zantiq::Orvella::Effects {

// One block of record space with a fixed table of descriptors for its free stretches. Holes name
// each other by index in a ring sorted by address. Record headers hold the chunk's address, so a
// chunk must stay where it was made, even when its place in the pool's list shifts.
struct MosaicRecordPool::Chunk {
    MosaicRecordPool* pool = nullptr;
    std::unique_ptr<uint8_t[]> data;
    std::vector<Hole> holes;
    // Bit i % 8 of byte i / 8 is set while holes[i] is in use.
    std::vector<uint8_t> bitmap;
    int firstHole = -1;
};

namespace {

// What precedes every record handed out.
struct MosaicRecordHeader {
    int32_t use_count;
    // Includes this header and the rounding, so a release gives back exactly what was cut.
    int32_t size;
    void* chunk;
};
static_assert(sizeof(MosaicRecordHeader) == MosaicRecordPool::kHeaderSize);

// Records are cut at multiples of 4 bytes, so a header may lie off the
// 8-byte boundary its pointer needs: it is copied in and out whole.
MosaicRecordHeader ReadHeader(const uint8_t* at) {
    MosaicRecordHeader header;
    std::memcpy(&header, at, sizeof header);
    return header;
}
void WriteHeader(uint8_t* at, const MosaicRecordHeader& header) { std::memcpy(at, &header, sizeof header); }

// A hole must be this much larger than a record to be cut from.
constexpr int kMosaicHoleSlack = 20;

// The first clear bit among the first n bits, n when all are set.
int FirstClearMosaicBit(const std::vector<uint8_t>& bitmap, int n) {
    for (int i = 0; i < n; ++i)
        if ((bitmap[size_t(i) / 8] & (1u << (i % 8))) == 0) return i;
    return n;
}

} // namespace

MosaicRecordPool::MosaicRecordPool(int chunk_size, int holes_per_chunk)
    : mChunkSize(chunk_size), mHolesPerChunk(holes_per_chunk) {
    if (mChunkSize > kHeaderSize && mHolesPerChunk > 0) (void)addChunk();
}

// Defined here because destroying the chunks needs the complete Chunk type.
MosaicRecordPool::~MosaicRecordPool() = default;

MosaicRecordPool::Chunk* MosaicRecordPool::addChunk() {
    // One bit per hole, rounded up to whole 4-byte words: 300 holes need 38 bytes and get 40.
    const size_t bitmapBytes = ((size_t(mHolesPerChunk) + 7) / 8 + 3) / 4 * 4;
    const size_t total = sizeof(Chunk) + bitmapBytes + sizeof(Hole) * size_t(mHolesPerChunk) + size_t(mChunkSize);
    if (!Utility::TileMemoryPrep(total)) return nullptr;
    auto chunk = std::unique_ptr<Chunk>(new (std::nothrow) Chunk);
    if (!chunk) return nullptr;
    try {
        chunk->data.reset(new uint8_t[size_t(mChunkSize)]);
        chunk->holes.resize(size_t(mHolesPerChunk));
        chunk->bitmap.assign(bitmapBytes, 0);
        // Room is reserved while a failure can still be caught, so the insert below has nothing
        // left to allocate and a failed addChunk leaves the pool unchanged.
        mChunks.reserve(mChunks.size() + 1);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    chunk->pool = this;
    chunk->bitmap[0] = 1;
    Hole& whole = chunk->holes[0];
    whole.next = whole.prev = 0;
    whole.size = mChunkSize;
    whole.start = chunk->data.get();
    chunk->firstHole = 0;
    // A further chunk joins the ring right after the first.
    const size_t at = mChunks.empty() ? 0 : 1;
    // The newest chunk takes second place: A, B and C end up as A, C, B. The search position is
    // set anew because the indices behind the first chunk have moved.
    mChunks.insert(mChunks.begin() + ptrdiff_t(at), std::move(chunk));
    mCurrentChunk = at;
    mCurrentHole = 0;
    --mChunksLeft;
    return mChunks[at].get();
}

// Cuts from the hole's low end, so the hole keeps its descriptor and its place in the ring. The
// caller must have made this the current chunk, because mCurrentHole is an index into that chunk's
// table.
uint8_t* MosaicRecordPool::cutFrom(Chunk& chunk, int hole, int size) {
    Hole& h = chunk.holes[size_t(hole)];
    uint8_t* record = h.start;
    h.start += size;
    h.size -= size;
    mCurrentHole = h.prev;
    WriteHeader(record, MosaicRecordHeader{1, size, &chunk});
    return record + kHeaderSize;
}

void* MosaicRecordPool::allocate(int length) {
    if (length < 0 || mChunks.empty()) return nullptr;
    // A length of 10 becomes 12 + 16 = 28. The 64-bit sum keeps lengths near the int limit from
    // wrapping before the size test.
    const long long rounded = (static_cast<long long>(length) + 3) / 4 * 4 + kHeaderSize;
    if (rounded >= mChunkSize) {
        error("Corrupt hole size in VLRALLOC");
        return nullptr;
    }
    const int size = int(rounded);
    const size_t count = mChunks.size();
    for (size_t step = 0; step < count; ++step) {
        const size_t at = (mCurrentChunk + step) % count;
        Chunk& chunk = *mChunks[at];
        // The roving hole belongs to the current chunk alone; the others are searched from their
        // lowest hole.
        const int begin = step == 0 && mCurrentHole >= 0 ? mCurrentHole : chunk.firstHole;
        if (begin < 0) continue;
        int hole = begin;
        do {
            if (chunk.holes[size_t(hole)].size >= size + kMosaicHoleSlack) {
                mCurrentChunk = at;
                return cutFrom(chunk, hole, size);
            }
            hole = chunk.holes[size_t(hole)].next;
        } while (hole != begin);
    }
    if (mChunksLeft <= 0) return nullptr;
    Chunk* fresh = addChunk();
    if (fresh == nullptr) return nullptr;
    // No slack is asked of a fresh chunk; the size test above ensures that the record fits and
    // leaves a hole of at least one byte.
    return cutFrom(*fresh, fresh->firstHole, size);
}

int MosaicRecordPool::takeDescriptor(Chunk& chunk) {
    const int free = FirstClearMosaicBit(chunk.bitmap, mHolesPerChunk);
    if (free >= mHolesPerChunk) return -1;
    chunk.bitmap[size_t(free) / 8] = uint8_t(chunk.bitmap[size_t(free) / 8] | (1u << (free % 8)));
    return free;
}

// Neither firstHole nor mCurrentHole is corrected here, so the caller must not leave either on
// this descriptor.
void MosaicRecordPool::freeDescriptor(Chunk& chunk, int hole) {
    Hole& h = chunk.holes[size_t(hole)];
    chunk.holes[size_t(h.prev)].next = h.next;
    chunk.holes[size_t(h.next)].prev = h.prev;
    h = Hole{};
    chunk.bitmap[size_t(hole) / 8] = uint8_t(chunk.bitmap[size_t(hole) / 8] & ~(1u << (hole % 8)));
}

void MosaicRecordPool::release(void* record) {
    if (record == nullptr) return;
    auto* start = static_cast<uint8_t*>(record) - kHeaderSize;
    MosaicRecordHeader header = ReadHeader(start);
    auto* chunk = static_cast<Chunk*>(header.chunk);
    // The address from the header is only compared here, and not followed until it matches a chunk
    // of this pool.
    const bool ours = std::any_of(mChunks.begin(), mChunks.end(),
                                  [chunk](const std::unique_ptr<Chunk>& c) { return c.get() == chunk; });
    if (!ours) {
        error("Bad Table Address in VLRFREE");
        return;
    }
    if (--header.use_count > 0) {
        WriteHeader(start, header);
        return;
    }
    const int size = header.size;
    uint8_t* end = start + size;
    // A new hole in front of `before` (-1: at the end of the ring).
    const auto addHole = [&](int before) {
        const int fresh = takeDescriptor(*chunk);
        if (fresh < 0) return; // no descriptor left: the space stays lost
        Hole& n = chunk->holes[size_t(fresh)];
        n.start = start;
        n.size = size;
        if (chunk->firstHole < 0) {
            n.next = n.prev = fresh;
            chunk->firstHole = fresh;
            return;
        }
        // In a ring, the place before the first hole is also the end. With -1 the new hole goes
        // there and firstHole stays, which makes it the last; inserted before a named first hole,
        // it becomes the first.
        const int next = before < 0 ? chunk->firstHole : before;
        n.next = next;
        n.prev = chunk->holes[size_t(next)].prev;
        chunk->holes[size_t(n.prev)].next = fresh;
        chunk->holes[size_t(next)].prev = fresh;
        if (before == chunk->firstHole) chunk->firstHole = fresh;
    };
    if (chunk->firstHole < 0) {
        addHole(-1);
        return;
    }
    int hole = chunk->firstHole;
    do {
        Hole& h = chunk->holes[size_t(hole)];
        // The record touches the hole below it. If the next hole starts where the record ends, all
        // three join: holes 0-100 and 128-200 around a record at 100-128 become 0-200.
        if (h.start + h.size == start) {
            h.size += size;
            const int next = h.next;
            Hole& n = chunk->holes[size_t(next)];
            if (next != hole && n.start == end) {
                h.size += n.size;
                // The next search must not start at a descriptor about to be freed, whose links
                // become -1.
                if (mChunks[mCurrentChunk].get() == chunk && mCurrentHole == next) mCurrentHole = hole;
                freeDescriptor(*chunk, next);
            }
            return;
        }
        if (h.start == end) {
            h.start = start;
            h.size += size;
            return;
        }
        // This is the first hole beyond the record and none touched it; inserting here keeps the
        // address order that the joining relies on.
        if (h.start > end) {
            addHole(hole);
            return;
        }
        hole = h.next;
    } while (hole != chunk->firstHole);
    addHole(-1);
}

// After one 28-byte cut from a fresh chunk of 60000 bytes, the answer is the single pair (28,
// 59972).
std::vector<std::pair<int, int>> MosaicRecordPool::holes(size_t chunk) const {
    std::vector<std::pair<int, int>> found;
    if (chunk >= mChunks.size()) return found;
    const Chunk& c = *mChunks[chunk];
    if (c.firstHole < 0) return found;
    int hole = c.firstHole;
    do {
        const Hole& h = c.holes[size_t(hole)];
        found.emplace_back(int(h.start - c.data.get()), h.size);
        hole = h.next;
    } while (hole != c.firstHole);
    return found;
}

} // namespace Zantiq::Orvella::Effects
