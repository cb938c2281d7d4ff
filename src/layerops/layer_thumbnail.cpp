// A layer's thumbnail, summed from its rows. The panel asks for it at every
// rebuild, so it is compiled as a pixel kernel (optimised in every build).
#include "layerops/layer_thumbnail.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "picture/picture.h"
#include "picture/tile_store.h"
#include "platform/image/image_buffer.h"

namespace Zantiq::Orvella::LayerOperations {

bool make_layer_thumbnail(picture& p, Utility::ImageBuffer& out) {
    constexpr int kEdge = 32;
    constexpr int kBandRows = 4;
    const int w = p.width, h = p.height;
    const int tw = std::max(1, w >= h ? kEdge : kEdge * w / h), th = std::max(1, h >= w ? kEdge : kEdge * h / w);
    const bool layerPixels = !p.document_canvas;
    std::vector<unsigned int> row(static_cast<size_t>(w));
    std::vector<unsigned int> pixels(static_cast<size_t>(tw) * static_cast<size_t>(th));
    // Per thumbnail column: the weight and the weighted channels summed.
    std::vector<uint64_t> sums(static_cast<size_t>(tw) * 5);
    for (int y = 0; y < th; ++y) {
        const int top = int(int64_t(y) * h / th), bottom = std::max(top + 1, int(int64_t(y + 1) * h / th));
        const int rows = std::min(kBandRows, bottom - top);
        std::fill(sums.begin(), sums.end(), 0);
        for (int k = 0; k < rows; ++k) {
            const int sourceRow = top + k * (bottom - top) / rows;
            if (!tile_store::get_row(p.pixel_db.get(), sourceRow, 0, w, row.data())) return false;
            for (int x = 0; x < tw; ++x) {
                const int left = int(int64_t(x) * w / tw), right = std::max(left + 1, int(int64_t(x + 1) * w / tw));
                uint64_t* sum = &sums[size_t(x) * 5];
                for (int sx = left; sx < right; ++sx) {
                    const unsigned int word = row[size_t(sx)];
                    const uint64_t weight = layerPixels ? 255u - (word >> 24) : 1u;
                    sum[0] += weight;
                    sum[1] += 1;
                    for (int c = 0; c < 3; ++c) sum[2 + c] += weight * ((word >> (16 - 8 * c)) & 0xFFu);
                }
            }
        }
        for (int x = 0; x < tw; ++x) {
            const uint64_t* sum = &sums[size_t(x) * 5];
            unsigned int word = 0;
            if (sum[0] > 0)
                for (int c = 0; c < 3; ++c)
                    word |= unsigned((sum[2 + c] + sum[0] / 2) / sum[0]) << (16 - 8 * c);
            // A layer's transparency is the mean of its pixels'; the
            // canvas's mask byte is not shown.
            if (layerPixels) word |= (255u - unsigned((sum[0] + sum[1] / 2) / sum[1])) << 24;
            pixels[size_t(y) * size_t(tw) + size_t(x)] = word;
        }
    }
    if (p.document_canvas)
        out.fromRawPixels(unsigned(tw), unsigned(th), pixels.data(), 0xFF000000u);
    else
        out.fromRawPixelsInvertedAlpha(unsigned(tw), unsigned(th), pixels.data());
    return true;
}

} // namespace Zantiq::Orvella::LayerOperations
