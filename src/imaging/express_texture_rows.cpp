// Express Texture's levels and rows.
#include "imaging/express_texture_rows.h"

#include <algorithm>
#include <cstdint>

#include "imaging/transfer_tables.h"

namespace Zantiq::Orvella::Imaging {

ExpressTextureFactors express_texture_factors(double threshold, double grain, double contrast) {
    ExpressTextureFactors f;
    f.grain = int32_t(grain * 65536.0 + 0.5);
    f.contrast = int32_t(contrast * contrast * 65536.0 + 0.5);
    // The threshold is rounded to a whole level before it is multiplied by C, so an offset
    // brightness equal to that level comes out at 128 under any contrast. A threshold of 0.5 gives
    // level 128, and at contrast 1 K is 128 x 65536.
    f.threshold = int32_t(255.0 * threshold + 0.5) * f.contrast;
    return f;
}

uint8_t express_texture_level(const ExpressTextureFactors& f, int base, int texture) {
    const int32_t offset = int32_t((int64_t(f.grain) * texture) >> 16);
    // Within the factors' ranges the product and the difference fit 32 bits.
    const int32_t stretched = int32_t(int64_t(f.contrast) * (base + offset) - f.threshold);
    // The shift rounds down, below zero too. With G 32768, C 65536 and a threshold level of 128,
    // base 100 under texture 100 gives 100 + 50 - 128 = 22, stored as 150.
    return uint8_t(std::clamp((stretched >> 16) + 128, 0, 255));
}

void express_texture_row(const ExpressTextureFactors& f, ExpressTextureRow kind,
                         const uint8_t* texture, uint32_t* row, int width) {
    for (int i = 0; i < width; ++i) {
        const uint32_t p = row[i];
        switch (kind) {
        case ExpressTextureRow::kColour: {
            const uint32_t v = express_texture_level(f, histogram_luminance(p), texture[i]);
            row[i] = (p & 0xFF000000u) | (v << 16) | (v << 8) | v;
            break;
        }
        case ExpressTextureRow::kMaskByte:
            row[i] = (p & 0x00FFFFFFu) |
                     (uint32_t(express_texture_level(f, int(p >> 24), texture[i])) << 24);
            break;
        case ExpressTextureRow::kValue:
            // The upper three bytes of the word become zero here, whereas the other two kinds keep
            // the bytes they do not change.
            row[i] = express_texture_level(f, int(p & 0xFFu), texture[i]);
            break;
        }
    }
}

} // namespace Zantiq::Orvella::Imaging
