// The twenty tile-to-view procedures and their transfer tables. All share one traversal of the
// tile area; each differs only in the rule that makes a view pixel from the tile words.
#include "rip/picture_transfer.h"

#include "rip/rip_color_helpers.h"

#include <array>
#include <cstdint>

namespace Zantiq::Orvella::RIP {

namespace {

using TransferBlock = std::array<unsigned char, 4 * 256>;

// Four tables of 256 bytes, red, green, blue, alpha, each the identity until loaded.
constexpr TransferBlock IdentityBlock() {
    TransferBlock block{};
    for (int i = 0; i < 4 * 256; ++i)
        block[size_t(i)] = (unsigned char)(i & 0xFF);
    return block;
}

TransferBlock transfer_block = IdentityBlock();
unsigned char* const transfer_table_red = transfer_block.data();
// Pointed at their blocks from the start so that no procedure can meet a null table;
// RIP_setup_transfer_tables points them again.
unsigned char* transfer_table_green = transfer_block.data() + 256;
unsigned char* transfer_table_blue = transfer_block.data() + 512;
unsigned char* transfer_table_alpha = transfer_block.data() + 768;

constexpr unsigned int kRed = 0x00FF0000;

// T(p): the colour through the transfer tables; top byte 0.
inline unsigned int T(unsigned int p) {
    return unsigned(transfer_table_red[(p >> 16) & 0xFF]) << 16 |
           unsigned(transfer_table_green[(p >> 8) & 0xFF]) << 8 |
           unsigned(transfer_table_blue[p & 0xFF]);
}

// H(x): all four bytes halved.
inline unsigned int H(unsigned int x) {
    return (x >> 1) & 0x7F7F7F7F;
}

// The four selection tints of colour o by the picture tile's top byte m.
inline unsigned int Frisket(unsigned int o, unsigned int m) {
    if (m == 0) return kRed;
    if (m == 255) return o;
    return RIP_mix_colors(o, kRed, (unsigned short)(0xFFFF - 257 * m));
}
inline unsigned int TFrisket(unsigned int o, unsigned int m) {
    if (m == 0) return RIP_mix_colors(o, kRed, 0x8000);
    if (m == 255) return o;
    return RIP_mix_colors(o, kRed, (unsigned short)(32895 - 129 * m));
}
inline unsigned int FrisketInverted(unsigned int o, unsigned int m) {
    if (m == 0) return o;
    if (m == 255) return kRed;
    return RIP_mix_colors(o, kRed, (unsigned short)(257 * m));
}
inline unsigned int TFrisketInverted(unsigned int o, unsigned int m) {
    if (m == 0) return o;
    if (m == 255) return RIP_mix_colors(o, kRed, 0x8000);
    return RIP_mix_colors(o, kRed, (unsigned short)(129 * m));
}

// The traversal shared by every procedure: rows and columns of the area divided by the
// reduction, one tile word in r along a row and tile_step words between drawn rows. The rule
// receives the words of the first N tiles at the same position.
template <int N, class Rule>
inline void TransferArea(ITile* const (&tiles)[5], unsigned int* view, short tile_step,
                         short view_stride, short reduction, const Rect* area, Rule rule) {
    const int r = reduction;
    if (r < 1) return; // a reduction below 1 draws nothing rather than dividing by zero
    const int rows = short((area->bottom - area->top) / r);
    const int cols = short((area->right - area->left) / r);
    if (rows < 1 || cols < 1) return;
    view += area->left / r + (area->top / r) * view_stride;
    const long start = long(area->top) * kTileSize + area->left;
    const unsigned int* data[N];
    for (int k = 0; k < N; ++k)
        data[k] = tiles[k]->Data() + start;
    for (int i = 0; i < rows; ++i) {
        const long row = long(i) * tile_step;
        unsigned int* out = view + long(i) * view_stride;
        for (int j = 0; j < cols; ++j) {
            const long at = row + long(j) * r;
            unsigned int words[N];
            for (int k = 0; k < N; ++k)
                words[k] = data[k][at];
            out[j] = rule(words);
        }
    }
}

} // namespace

bool RIP_setup_transfer_tables() {
    transfer_table_green = transfer_block.data() + 256;
    transfer_table_blue = transfer_block.data() + 512;
    transfer_table_alpha = transfer_block.data() + 768;
    return true;
}

void RIP_load_transfer_tables(const unsigned char* red, const unsigned char* green,
                              const unsigned char* blue, const unsigned char* alpha) {
    const unsigned char* sources[4] = {red, green, blue, alpha};
    for (int t = 0; t < 4; ++t)
        for (int i = 0; i < 256; ++i)
            transfer_block[size_t(t * 256 + i)] =
                sources[t] ? sources[t][i] : (unsigned char)i;
}

// Each procedure names its tile count and rule; the arguments pass straight to the traversal.
#define ORVELLA_TILE_TO_VIEW(name, count, ...)                                                    \
    void name(ITile* t1, ITile* t2, ITile* t3, ITile* t4, ITile* t5, unsigned int* view,       \
              short tile_step, short view_stride, short reduction, Rect* area) {               \
        ITile* const tiles[5] = {t1, t2, t3, t4, t5};                                          \
        TransferArea<count>(tiles, view, tile_step, view_stride, reduction, area,              \
                            [](const unsigned int* w) -> unsigned int { __VA_ARGS__ });        \
    }

ORVELLA_TILE_TO_VIEW(tile_to_view_transfer, 1, return T(w[0]);)
ORVELLA_TILE_TO_VIEW(tile_to_view_transfer_frisket, 1, return Frisket(T(w[0]), w[0] >> 24);)
ORVELLA_TILE_TO_VIEW(tile_to_view_transfer_tfrisket, 1, return TFrisket(T(w[0]), w[0] >> 24);)
ORVELLA_TILE_TO_VIEW(tile_to_view_transfer_frisket_inverted, 1,
                     return FrisketInverted(T(w[0]), w[0] >> 24);)
ORVELLA_TILE_TO_VIEW(tile_to_view_transfer_tfrisket_inverted, 1,
                     return TFrisketInverted(T(w[0]), w[0] >> 24);)
ORVELLA_TILE_TO_VIEW(tile_to_view_btransfer_frisket_inverted, 1, {
    const unsigned int p = w[0], m = p >> 24;
    if (m == 0) return T(p);
    if (m == 255) return p;
    return RIP_mix_colors(T(p), p, (unsigned short)(257 * m));
})

ORVELLA_TILE_TO_VIEW(tile_to_view_frisket, 1, return Frisket(w[0], w[0] >> 24);)
ORVELLA_TILE_TO_VIEW(tile_to_view_tfrisket, 1, return TFrisket(w[0], w[0] >> 24);)
ORVELLA_TILE_TO_VIEW(tile_to_view_frisket_inverted, 1, return FrisketInverted(w[0], w[0] >> 24);)
ORVELLA_TILE_TO_VIEW(tile_to_view_tfrisket_inverted, 1,
                     return TFrisketInverted(w[0], w[0] >> 24);)

ORVELLA_TILE_TO_VIEW(tile_to_view_tracing, 2, return H(w[0]) + H(w[1]);)
ORVELLA_TILE_TO_VIEW(tile_to_view_tracing_frisket, 2,
                     return Frisket(H(w[0]) + H(w[1]), w[0] >> 24);)
ORVELLA_TILE_TO_VIEW(tile_to_view_tracing_tfrisket, 2,
                     return TFrisket(H(w[0]) + H(w[1]), w[0] >> 24);)
ORVELLA_TILE_TO_VIEW(tile_to_view_tracing_frisket_inverted, 2,
                     return FrisketInverted(H(w[0]) + H(w[1]), w[0] >> 24);)
ORVELLA_TILE_TO_VIEW(tile_to_view_tracing_tfrisket_inverted, 2,
                     return TFrisketInverted(H(w[0]) + H(w[1]), w[0] >> 24);)
ORVELLA_TILE_TO_VIEW(tile_to_view_tracing3, 3, return H(w[0]) + w[1] + w[2];)
ORVELLA_TILE_TO_VIEW(tile_to_view_tracing4, 4, return H(w[0]) + w[1] + w[2] + w[3];)
ORVELLA_TILE_TO_VIEW(tile_to_view_tracing5, 5, return H(w[0]) + w[1] + w[2] + w[3] + w[4];)

ORVELLA_TILE_TO_VIEW(tile_to_view_mask, 1, return (w[0] >> 24) * 0x010101u;)
ORVELLA_TILE_TO_VIEW(tile_to_view_mask_transfer, 1,
                     return unsigned(transfer_table_alpha[w[0] >> 24]) * 0x010101u;)

#undef ORVELLA_TILE_TO_VIEW

} // namespace Zantiq::Orvella::RIP
