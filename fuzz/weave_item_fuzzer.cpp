// A stored weave: any bytes as the item's data block (cut or padded to a
// weave's 6,408 bytes; the raw bytes too, which must be refused unless they
// have that size) and the rendering numbers taken from its last bytes,
// converted into a weaving, rendered flat and shaded into a small preview
// and a fill row, and written back. A block that does not convert back to
// the same size, or a conversion of a block of another size, is a fault.
#include "content/types/weave_item.h"
#include "content/types/weaving.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace Zantiq::Orvella::Content;
    Weave raw(L"raw");
    raw.SetData(data, size);
    weaving probe;
    if (raw.ToWeaving(&probe) != (size == WeaveBlock::kSize)) std::abort();

    std::string block(reinterpret_cast<const char*>(data), std::min(size, WeaveBlock::kSize));
    block.resize(WeaveBlock::kSize, '\0');
    Weave item(L"fuzz");
    item.SetData(reinterpret_cast<const unsigned char*>(block.data()), block.size());
    int16_t numbers[5] = {1, 2, 1, 2, 1};
    if (size > WeaveBlock::kSize) {
        const std::size_t extra = std::min<std::size_t>(size - WeaveBlock::kSize, sizeof numbers);
        std::memcpy(numbers, data + WeaveBlock::kSize, extra);
    }
    // Keep the cells small, so a preview stays cheap.
    auto small = [](int16_t v) { return int16_t(v % 9); };
    item.mRenderType = int16_t(1 + (numbers[0] & 1));
    item.mWarpThickness = small(numbers[1]);
    item.mWarpSpacing = small(numbers[2]);
    item.mWeftThickness = small(numbers[3]);
    item.mWeftSpacing = small(numbers[4]);
    weaving w;
    if (!item.ToWeaving(&w)) std::abort();
    std::vector<uint32_t> pixels(40 * 48);
    render_weaving_preview(pixels.data(), 40, 48, &w);
    w.render_type = int16_t(3 - w.render_type);
    render_weaving_preview(pixels.data(), 40, 48, &w);
    Weave back(L"back");
    if (!back.FromWeaving(&w)) std::abort();
    unsigned long stored = 0;
    if (!back.GetData(stored) || stored != WeaveBlock::kSize) std::abort();
    return 0;
}
