/*
 * Resizes a paper record's one-byte grain in two passes, columns first and then rows, into a newly
 * allocated record. Each source row is padded with its wrapped neighbours and filtered
 * horizontally into one slot of a four-row ring. Each output row then blends the four ring rows
 * around its source position. Source rows enter in ascending order, so the ring must be seeded
 * with the row above the first before the loop starts.
 */
#include "resample/paper_resize.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "platform/classic/fix_math.h"
#include "platform/classic/memory.h"
#include "resample/resizepic.h"
#include "resources/alerts.h"
#include "rip/tile_manager.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace Zantiq::Orvella::Resample {
namespace {

int16_t read16(const char* at) {
    int16_t v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

// Copying by bytes matters here: the grain offset sits at byte 18, which is not a multiple of
// four.
int32_t read32(const char* at) {
    int32_t v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

// Horizontal pass of a prepared row (last byte, the row, first two bytes).
void paper_row_pass(const uint8_t* prepared, int new_width, Fixed step, std::vector<int16_t>& out) {
    const CubicTables& tables = cubic_tables();
    int64_t x = 0;
    for (int k = 0; k < new_width; ++k, x += step) {
        const int x0 = int(x >> 16);
        // The top eight fraction bits choose one of 256 weight sets; the padding byte in front
        // makes prepared[x0] the left neighbour of source column x0.
        const int16_t* w = tables.fixed[(x >> 8) & 255];
        const int32_t sum = w[0] * prepared[x0] + w[1] * prepared[x0 + 1] + w[2] * prepared[x0 + 2] +
                            w[3] * prepared[x0 + 3];
        out[size_t(k)] = int16_t(sum >> 8);
    }
}

} // namespace
} // namespace Zantiq::Orvella::Resample

char** resize_paper_texture(char** paper, int scale) {
    using namespace Zantiq::Orvella::Resample;
    if (paper == nullptr || *paper == nullptr || scale <= 0) return nullptr;
    const long size = GetHandleSize(paper);
    if (size < kPaperHeaderBytes) return nullptr;
    const char* record = *paper;
    const int width = read16(record + 2), height = read16(record + 4);
    const int32_t grain_offset = read32(record + 18);
    // A record read from a file is checked before its grain is touched.
    if (width <= 0 || height <= 0 || grain_offset < 0 ||
        int64_t(grain_offset) + int64_t(width) * height > size)
        return nullptr;
    // Rounds to nearest: width 101 at scale 0x8000 gives 50.5, hence 51.
    const int64_t new_width = (int64_t(width) * scale + 0x8000) >> 16;
    const int64_t new_height = (int64_t(height) * scale + 0x8000) >> 16;
    if (new_width == width && new_height == height) return nullptr;
    // Both sizes must fit the header's signed 16-bit fields and the 16-bit FixRatio arguments.
    if (new_width < 1 || new_height < 1 || new_width > 0x7FFF || new_height > 0x7FFF) return nullptr;
    const unsigned long long room =
        (unsigned long long)(new_height) * (unsigned long long)(new_width + std::max<int64_t>(new_width + 100, 300)) + 32022;
    if (!RIP::ITileManager::instance()->memory_prep(room)) {
        stop_alert(11);
        return nullptr;
    }
    std::vector<int16_t> ring[4];
    std::vector<uint8_t> prepared;
    // The buffers come before the new handle, so a failed allocation here leaves no handle to
    // release.
    try {
        for (auto& row : ring) row.assign(size_t(new_width) + 1, 0);
        prepared.assign(size_t(width) + 3, 0);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    char** made = NewHandle(Size(new_width * new_height + kPaperHeaderBytes));
    if (made == nullptr) return nullptr;
    record = *paper; // the handle's block may have moved
    char* out = *made;
    // Header fields other than width, height and grain offset stay zero; they are not copied from
    // the source.
    std::memset(out, 0, kPaperHeaderBytes);
    const int16_t w16 = int16_t(new_width), h16 = int16_t(new_height);
    const int32_t offset = kPaperHeaderBytes;
    std::memcpy(out + 2, &w16, 2);
    std::memcpy(out + 4, &h16, 2);
    std::memcpy(out + 18, &offset, 4);

    const auto* grain = reinterpret_cast<const uint8_t*>(record + grain_offset);
    const auto prepare = [&](int row) {
        const uint8_t* src = grain + size_t(row) * size_t(width);
        std::memcpy(prepared.data() + 1, src, size_t(width));
        prepared[0] = src[width - 1];
        prepared[size_t(width) + 1] = src[0];
        prepared[size_t(width) + 2] = src[width > 1 ? 1 : 0];
    };
    const Fixed s = FixRatio(int16_t(width), int16_t(new_width));
    const Fixed t = FixRatio(int16_t(height), int16_t(new_height));
    prepare(height - 1);
    paper_row_pass(prepared.data(), int(new_width), s, ring[0]); // row -1
    int read = 0;
    const CubicTables& tables = cubic_tables();
    int64_t y = 0;
    auto* dest = reinterpret_cast<uint8_t*>(out + kPaperHeaderBytes);
    for (int j = 0; j < new_height; ++j, y += t) {
        const int y0 = int(y >> 16);
        // Source row r lives in slot (r + 1) & 3. When halving, the second output row has y0 = 2:
        // rows 3 and 4 overwrite slots 0 and 1, leaving rows 1 to 4 available. Skipped positions
        // still load every row in turn, and the modulo wraps past the bottom.
        while (y0 + 2 >= read) {
            prepare(read % height);
            paper_row_pass(prepared.data(), int(new_width), s, ring[(read + 1) & 3]);
            ++read;
        }
        const int16_t* w = tables.fixed[(y >> 8) & 255];
        for (int k = 0; k < new_width; ++k) {
            int32_t r = 0;
            for (int i = 0; i < 4; ++i) r += w[i] * ring[(y0 + i) & 3][size_t(k)];
            // Adding 0x20000 rounds the 18-bit shift; the upper test starts at the first sum that
            // would round to 255.
            dest[size_t(j) * size_t(new_width) + size_t(k)] =
                r < -0x20000 ? 0 : r > 0x3F9FFFF ? 255 : uint8_t((r + 0x20000) >> 18);
        }
    }
    return made;
}
