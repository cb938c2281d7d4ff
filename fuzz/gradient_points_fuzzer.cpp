// The point table of a control-point gradient read from outside bytes: a
// 2-byte little-endian count, then the stored points and segments. A table
// the reader accepts holds 2 to 24 points read within the block, writes back
// exactly the bytes it was read from, commits into a gradient and loads from
// it again unchanged, and samples every place and colour order without
// fault; anything else is a fault.
#include "content/types/current_gradient.h"
#include "content/types/gradient_item.h"
#include "content/types/gradient_points.h"
#include "palettes/gradient_point_table.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {
using namespace Zantiq::Orvella;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const int samples = int16_t(uint16_t(data[0] | data[1] << 8));
    const unsigned char* block = data + 2;
    const size_t blockSize = size - 2;
    Content::GradientPointRow row;
    if (!Content::ReadGradientPoints(block, blockSize, samples, row)) {
        if (row.count != 0) std::abort();
        return 0;
    }
    if (row.count < 2 || row.count > 24 || Content::GradientPointBytes(row.count) > blockSize) std::abort();
    const std::vector<unsigned char> written = Content::WriteGradientPoints(row);
    if (written.size() != Content::GradientPointBytes(row.count) ||
        std::memcmp(written.data(), block, written.size()) != 0)
        std::abort();

    // Through the editor's table: loaded from a gradient, committed into the
    // edited one, which then holds the same bytes.
    Content::Gradient source;
    source.Revision = Content::kGradientControlPoints;
    source.Samples = int16_t(samples);
    source.SetData(block, (unsigned long)blockSize);
    Palettes::GradientPointTable& table = Palettes::GradientPointTable::instance();
    if (!table.load(source) || !table.commit()) std::abort();
    unsigned long committedSize = 0;
    const unsigned char* committed = Content::GetEditItem().GetData(committedSize);
    if (committed == nullptr || committedSize != written.size() || std::memcmp(committed, written.data(), committedSize))
        std::abort();

    volatile uint32_t sink = 0;
    for (int16_t order = 0; order <= 6; ++order)
        for (int32_t u = -16; u <= 0x10010; u += 0x0FFF) {
            sink = sink ^ Content::SampleGradientPoints(row, Content::OrderedGradientFraction(order, u));
        }
    for (int32_t u : {INT32_MIN, -1, 0, 1, 0x10000, INT32_MAX}) sink = sink ^ Content::SampleGradientPoints(row, u);
    (void)sink;
    return 0;
}
