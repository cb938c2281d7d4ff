// The record pool the mosaic's tiles and attribute records are carved from:
// chunks of record space, each managed as a ring of address-ordered holes
// searched first-fit from a roving start, every record behind a 16-byte
// header that names its chunk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Zantiq::Orvella::Effects {

class MosaicRecordPool {
public:
    // The mosaic's own pool: 60000 bytes of records per chunk, 300 holes.
    static constexpr int kMosaicChunkSize = 60000;
    static constexpr int kMosaicHolesPerChunk = 300;
    static constexpr int kHeaderSize = 16;

    MosaicRecordPool(int chunk_size = kMosaicChunkSize, int holes_per_chunk = kMosaicHolesPerChunk);
    ~MosaicRecordPool();
    MosaicRecordPool(const MosaicRecordPool&) = delete;
    MosaicRecordPool& operator=(const MosaicRecordPool&) = delete;

    // Whether the first chunk could be made.
    bool usable() const { return !mChunks.empty(); }
    // A record of at least `length` bytes, its address just past the header,
    // or null (negative length, no room, a record not smaller than a chunk:
    // that is reported as an error).
    void* allocate(int length);
    // Drops one use of a record; the last returns its space to its chunk. A
    // record of another pool is reported and left alone.
    void release(void* record);

    // For tests and the memory report: the holes of a chunk as (offset from
    // the chunk's record space, size), in address order.
    size_t chunk_count() const { return mChunks.size(); }
    std::vector<std::pair<int, int>> holes(size_t chunk) const;
    // How many more chunks may be made (a test lowers it to run out).
    void set_chunks_left(int left) { mChunksLeft = left; }

private:
    struct Chunk;
    struct Hole {
        int next = -1;
        int prev = -1;
        int size = 0;
        uint8_t* start = nullptr;
    };

    Chunk* addChunk();
    int takeDescriptor(Chunk& chunk);
    static void freeDescriptor(Chunk& chunk, int hole);
    uint8_t* cutFrom(Chunk& chunk, int hole, int size);

    int mChunkSize;
    int mHolesPerChunk;
    int mChunksLeft = 2147483647;
    std::vector<std::unique_ptr<Chunk>> mChunks; // the ring, in order of creation after the first
    size_t mCurrentChunk = 0;
    int mCurrentHole = -1;
};

} // namespace Zantiq::Orvella::Effects
