// The filter brushes' 3x3 filters, per 8-bit channel.
#include "plugins/builtin/relief_filters.h"

static int32_t clamp255(int32_t x) { return x < 0 ? 0 : (x > 255 ? 255 : x); }

int32_t relief_comb_kernel(int32_t direction) {
    const int32_t turn = (int32_t)((double)direction / 411776.0 * 65536.0);
    return (int32_t)((((int64_t)turn * 16 + 32768) >> 16) & 15) & 7;
}

// Neighbours in reading order: UL, U, UR, L, C, R, DL, D, DR.
enum { UL, U, UR, L, C, R, DL, D, DR };

// The comb's added and subtracted neighbours per kernel (four each; -1 ends).
static const int8_t kCombAdded[8][4] = {
    {L, R, -1, -1}, {L, R, UL, DR}, {UL, DR, -1, -1}, {U, D, UL, DR},
    {U, D, -1, -1}, {U, D, UR, DL}, {UR, DL, -1, -1}, {L, R, UR, DL},
};
static const int8_t kCombTaken[8][4] = {
    {U, D, -1, -1}, {U, D, UR, DL}, {UR, DL, -1, -1}, {L, R, UR, DL},
    {L, R, -1, -1}, {L, R, UL, DR}, {UL, DR, -1, -1}, {U, D, UL, DR},
};

static int32_t filter_channel(ReliefFilter filter, int32_t kernel, const int32_t n[9]) {
    switch (filter) {
    case kReliefBlur:
        return (n[UL] + 2 * n[U] + n[UR] + 2 * n[L] + 4 * n[C] + 2 * n[R] + n[DL] + 2 * n[D] + n[DR] + 8) >> 4;
    case kReliefSharpen:
        return clamp255(
            (16 * n[C] - (n[UL] + 2 * n[U] + n[UR] + 2 * n[L] + 2 * n[R] + n[DL] + 2 * n[D] + n[DR]) + 2) >> 2);
    case kReliefEmboss: return clamp255(2 * n[C] - n[DR]);
    case kReliefComb: {
        int32_t v = n[C];
        for (int i = 0; i < 4; ++i) {
            if (kCombAdded[kernel][i] >= 0) v += n[kCombAdded[kernel][i]];
            if (kCombTaken[kernel][i] >= 0) v -= n[kCombTaken[kernel][i]];
        }
        return clamp255(v);
    }
    }
    return n[C];
}

void relief_filter_row(ReliefFilter filter, int32_t comb_kernel, int keep_top, const uint32_t* above,
                       const uint32_t* row, const uint32_t* below, int32_t width, uint32_t* out) {
    const int32_t kernel = comb_kernel & 7;
    for (int32_t x = 0; x < width; ++x) {
        const uint32_t* rows[3] = {above + x, row + x, below + x};
        uint32_t pixel = 0;
        for (int shift = 0; shift <= 24; shift += 8) {
            if (shift == 24 && (filter != kReliefBlur || keep_top)) {
                pixel |= row[x + 1] & 0xFF000000u;
                break;
            }
            int32_t n[9];
            for (int i = 0; i < 9; ++i) n[i] = (int32_t)((rows[i / 3][i % 3] >> shift) & 0xFF);
            pixel |= (uint32_t)filter_channel(filter, kernel, n) << shift;
        }
        out[x] = pixel;
    }
}
