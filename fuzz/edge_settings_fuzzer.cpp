// The settings record of the edge layers (burn, tear, bevel), as documents
// carry it: a plug-in layer's save object ("PGFL", in file order) of one of
// the three kinds, or a bare 120-byte block. A block the range check
// accepts must pack back to the same bytes (the host reference aside) and
// render on a small layer without leaving its planes; burnt and torn edges
// never touch a pixel outside the content.
#include "fileio/native_records.h"
#include "plugins/builtin/edge_render.h"
#include "plugins/builtin/edge_settings.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace FileIO = Zantiq::Orvella::FileIO;

namespace {

namespace Edges = Zantiq::Orvella::Plugins::Builtin::Edges;

void check(const uint8_t* block, size_t size) {
    if (Edges::block_fault(block, size) != nullptr) return;
    Edges::EdgeRecord r;
    Edges::unpack(block, r);
    uint8_t again[Edges::kRecordSize];
    Edges::pack(r, again);
    if (std::memcmp(again + 8, block + 8, Edges::kRecordSize - 8) != 0) std::abort();
    // A small layer: an ellipse of content in a layer of up to 24 x 24.
    r.rows = int16_t(2 + uint16_t(r.rows) % 23);
    r.cols = int16_t(2 + uint16_t(r.cols) % 23);
    r.size = std::max<int16_t>({1, r.rows, r.cols});
    if (Edges::record_fault(r) != nullptr) return;
    Edges::EdgeParams p;
    Edges::prepare_params(r, p);
    if (size_t(p.edgerSpan) * size_t(p.edgerSpan) > (1u << 22) || p.pRows * p.pCols > (1 << 16)) return;
    std::vector<uint32_t> pixels(size_t(p.pRows) * size_t(p.pCols), 0xFFFFFFFFu);
    auto inside = [&](int x, int y) {
        const double dx = (x + 0.5 - p.pCols / 2.0) / (r.cols / 2.0), dy = (y + 0.5 - p.pRows / 2.0) / (r.rows / 2.0);
        return dx * dx + dy * dy < 1;
    };
    for (int y = 0; y < p.pRows; ++y)
        for (int x = 0; x < p.pCols; ++x)
            if (inside(x, y)) pixels[size_t(y) * size_t(p.pCols) + size_t(x)] = 0x20806040u;
    const size_t vertices = size_t(p.vRows) * size_t(p.vCols);
    std::vector<uint8_t> flags(vertices), texture(pixels.size(), 0x80);
    std::vector<float> heights(pixels.size()), edger(size_t(p.edgerSpan) * size_t(p.edgerSpan)), z(vertices),
        smooth(size_t(std::max(p.vRows, p.vCols)));
    std::vector<uint32_t> pattern(4, 0x00FF8000u);
    Edges::EdgePlanes planes{p.pRows, p.pCols, p.vRows, p.vCols, pixels.data(), flags.data(), heights.data(),
                             edger.data(), z.data(), smooth.data(), r.usePaperTexture ? texture.data() : nullptr,
                             pattern.data(), 2, 2};
    Edges::render_edges(r, p, planes, Edges::record_seed(r));
    if (r.effectKind == Edges::kBevel) return;
    for (int y = 0; y < p.pRows; ++y)
        for (int x = 0; x < p.pCols; ++x)
            if (!inside(x, y) && pixels[size_t(y) * size_t(p.pCols) + size_t(x)] != 0xFFFFFFFFu) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FileIO::PluginRecord record;
    std::string error;
    if (FileIO::unpack_plugin(data, size, record, error)) {
        const std::string identifier = record.kind();
        const std::vector<uint8_t> pack = record.pack();
        for (int64_t kind = Edges::kBurn; kind <= Edges::kBevel; ++kind)
            if (identifier == Edges::kind_identifier(kind)) check(pack.data(), pack.size());
        return 0;
    }
    check(data, size);
    return 0;
}
