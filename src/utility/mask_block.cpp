// The mask block's own operations: filling, compositing a flat colour through
// the mask, uniting masks and writing a mask into a picture's mask bytes.
#include "utility/composite.h"
#include "utility/pixel_blocks.h"

#include <cstring>

namespace Zantiq::Orvella::Utility {

namespace Utility = Zantiq::Orvella::Utility;

void CMask8::Fill(unsigned char value) {
    if (height <= 0 || width <= 0) return;
    for (int r = 0; r < height; ++r) std::memset(Row(r), value, size_t(width));
}

void CMask8::Composite(CPicture* picture, CPixel colour, short method, int opacity) {
    if (!picture) return;
    for (int r = 0; r < height; ++r)
        composite_flat_color8(method, opacity, picture->Row(r), colour, Row(r), short(width));
}

void CMask8::FrontToBackComposite(CPicture* picture, CPixel colour, short /*method*/, int opacity) {
    if (!picture) return;
    for (int r = 0; r < height; ++r)
        f2b_composite_flat_color8(opacity, picture->Row(r), colour, Row(r), short(width));
}

void CMask8::UnionProc(CMask8* other) {
    if (!other) return;
    for (int r = 0; r < other->height; ++r) {
        const unsigned char* s = other->Row(r);
        unsigned char* d = Row(r);
        for (int x = 0; x < other->width; ++x) {
            const int sv = s[x], dv = d[x];
            if (sv == 0 || dv == 255) continue;
            if (sv == 255 || dv == 0) {
                d[x] = (unsigned char)sv;
                continue;
            }
            // About 255 - (255 - s)(255 - d) / 255.
            d[x] = (unsigned char)(sv + (((255 - sv) * dv * 257) >> 16));
        }
    }
}

void CMask8::InsertAlpha(CPicture* picture) {
    if (!picture) return;
    for (int r = 0; r < height; ++r) {
        const unsigned char* m = Row(r);
        CPixel* p = picture->Row(r);
        for (int x = 0; x < width; ++x) p[x] = (p[x].value & 0x00FFFFFFu) | (uint32_t(255 - m[x]) << 24);
    }
}

} // namespace Zantiq::Orvella::Utility
