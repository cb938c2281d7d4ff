// Graphic Print: the blur and curve pass and the store procedure.
#include "plugins/builtin/glow_print.h"

#include "plugins/builtin/relief_filters.h"

// Entry i (1 to 254) is y x 255 truncated, for x the single-precision sum
// of i - 1 steps of 1/255 and y = 0.5 (2x)^1.6 below the middle, else
// 1 - 0.5 (2 (1 - x))^1.6; kept as a table so that no power is taken here.
const uint8_t graphic_print_curve[256] = {
    0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3,
    4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 10, 10, 11, 11, 12,
    13, 13, 14, 15, 16, 16, 17, 18, 19, 19, 20, 21, 22, 23, 24, 24,
    25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40,
    41, 42, 43, 44, 45, 46, 47, 48, 49, 51, 52, 53, 54, 55, 56, 58,
    59, 60, 61, 62, 64, 65, 66, 67, 69, 70, 71, 73, 74, 75, 76, 78,
    79, 80, 82, 83, 85, 86, 87, 89, 90, 92, 93, 94, 96, 97, 99, 100,
    102, 103, 105, 106, 108, 109, 111, 112, 114, 115, 117, 118, 120, 121, 123, 125,
    126, 128, 129, 131, 133, 134, 136, 137, 139, 140, 142, 143, 145, 146, 148, 149,
    151, 152, 154, 155, 157, 158, 160, 161, 162, 164, 165, 167, 168, 169, 171, 172,
    174, 175, 176, 178, 179, 180, 181, 183, 184, 185, 187, 188, 189, 190, 192, 193,
    194, 195, 196, 198, 199, 200, 201, 202, 203, 205, 206, 207, 208, 209, 210, 211,
    212, 213, 214, 215, 216, 217, 218, 219, 220, 221, 222, 223, 224, 225, 226, 227,
    228, 229, 230, 230, 231, 232, 233, 234, 235, 235, 236, 237, 238, 238, 239, 240,
    241, 241, 242, 243, 243, 244, 244, 245, 246, 246, 247, 247, 248, 248, 249, 249,
    250, 250, 251, 251, 252, 252, 252, 253, 253, 253, 254, 254, 254, 254, 254, 255,
};

ReliefStoreSuites glow_store_suites = {0, 0, 0};

void graphic_print_row(const uint32_t* above, const uint32_t* row, const uint32_t* below, int32_t width,
                       uint32_t* out, const void* data) {
    (void)data;
    relief_filter_row(kReliefBlur, 0, 1, above, row, below, width, out);
    for (int32_t x = 0; x < width; ++x) {
        const uint32_t p = out[x];
        out[x] = (p & 0xFF000000u) | (uint32_t)graphic_print_curve[(p >> 16) & 0xFF] << 16 |
                 (uint32_t)graphic_print_curve[(p >> 8) & 0xFF] << 8 | graphic_print_curve[p & 0xFF];
    }
}

void graphic_print_store(void* stroke, void* pen, XqzPoint at, int* position, void* target, XqzBrushState* state) {
    (void)stroke;
    (void)position;
    (void)target;
    // The drawing modes 2 and 3 weigh by the pixel's own top byte; the top
    // byte never changes.
    const ReliefStoreKind kind = {graphic_print_row, 0, 0, 0};
    relief_store_dab(&glow_store_suites, pen, at, 0, state, &kind);
}
