// The liquid lens layer's settings block, declared once as a table of
// fields from which packing, reading and range checks are made.
#include "plugins/builtin/liquid_lens_settings.h"

#include "plugins/host/orvella_plugin.h"

// Carries the settings between the struct and the stored bytes, and sizes the square work area for
// one ball. Both directions pass through an array of 64-bit values indexed like kFields, so
// to_values, from_values and the table must keep one order; an entry moved in one alone would land
// at another field's offset and range. Only reading checks ranges, so packing relies on the
// caller's values being in range.
enum { kField16 = 2, kField32 = 4, kFieldByte = 1 };

typedef struct SettingsField {
    int offset, width;
    int64_t lowest, highest;
} SettingsField;

// Multiplies instead of shifting because a left shift of a negative value is undefined in C;
// FIXED(-16) is -1048576.
#define FIXED(v) ((int64_t)(v) * 65536)

// Stored order; the tool is its low byte, sign-extended.
static const SettingsField kFields[] = {
    {0, kFieldByte, 0, 7},                 // tool
    {4, kField32, FIXED(-16), FIXED(16)},  // global_scale
    {8, kField32, 0, FIXED(4)},            // global_smoothness
    {12, kField32, 0, FIXED(1000)},        // global_size
    {16, kField32, 0, FIXED(4)},           // global_spacing
    {20, kField16, INT16_MIN, INT16_MAX},  // dialog_x
    {22, kField16, INT16_MIN, INT16_MAX},  // dialog_y
};
enum { kFieldCount = (int)(sizeof kFields / sizeof kFields[0]) };

static void to_values(const LiquidSettings* s, int64_t v[kFieldCount]) {
    v[0] = s->tool;
    v[1] = s->global_scale;
    v[2] = s->global_smoothness;
    v[3] = s->global_size;
    v[4] = s->global_spacing;
    v[5] = s->dialog_x;
    v[6] = s->dialog_y;
}

static void from_values(const int64_t v[kFieldCount], LiquidSettings* s) {
    s->tool = (int16_t)v[0];
    s->global_scale = (int32_t)v[1];
    s->global_smoothness = (int32_t)v[2];
    s->global_size = (int32_t)v[3];
    s->global_spacing = (int32_t)v[4];
    s->dialog_x = (int16_t)v[5];
    s->dialog_y = (int16_t)v[6];
}

LiquidSettings liquid_initial_settings(void) {
    LiquidSettings s;
    s.tool = 1;
    s.global_scale = 0x10000;
    s.global_smoothness = 0x10000;
    s.global_size = 0xA0000;
    s.global_spacing = 0xCED9;
    s.dialog_x = 100;
    s.dialog_y = 100;
    return s;
}

void liquid_pack_settings(const LiquidSettings* settings, uint8_t block[kLiquidSettingsSize]) {
    int64_t v[kFieldCount];
    to_values(settings, v);
    for (int i = 0; i < kLiquidSettingsSize; ++i) block[i] = 0;
    for (int f = 0; f < kFieldCount; ++f) {
        // The conversion wraps modulo 2^32, so a negative value keeps its two's complement bytes:
        // a dialog_x of -2 is stored as FF FE.
        const uint32_t bits = (uint32_t)v[f];
        for (int b = 0; b < kFields[f].width; ++b)
            block[kFields[f].offset + b] = (uint8_t)(bits >> (8 * (kFields[f].width - 1 - b)));
    }
}

int32_t liquid_read_settings(const uint8_t* block, size_t size, LiquidSettings* out) {
    if (block == NULL || size != kLiquidSettingsSize) return kXqzCannot;
    int64_t v[kFieldCount];
    for (int f = 0; f < kFieldCount; ++f) {
        uint32_t bits = 0;
        for (int b = 0; b < kFields[f].width; ++b) bits = (bits << 8) | block[kFields[f].offset + b];
        // Moves the field's sign bit up to bit 31. For a two-byte field the shift is 16: FFFE
        // becomes FFFE0000 and comes back as -2.
        const int shift = 32 - 8 * kFields[f].width;
        // Sign-extend from the field's width.
        v[f] = (int64_t)(int32_t)(bits << shift) >> shift;
        if (v[f] < kFields[f].lowest || v[f] > kFields[f].highest) return kXqzCannot;
    }
    // Reached only once every field has passed, so a refused block leaves no half-filled result; a
    // null `out` makes the call a pure check.
    if (out != NULL) from_values(v, out);
    return kXqzNoError;
}

// Radius 10.0 with smoothness 1.0 gives a reach of 2 x 20 + 1 = 41, hence 41 x 41 x 8 = 13448
// bytes. A reach that is not positive, or is above a million, answers 0.
int64_t liquid_work_area_bytes(int32_t size, int32_t smoothness) {
    const double radius = size / 65536.0, s = smoothness / 65536.0;
    const float reach = (float)((s + 1.0) * (2.0 * radius) + 1.0);
    if (!(reach > 0.0f) || reach > 1.0e6f) return 0;
    int64_t n = (int64_t)reach;
    if (reach > (float)n) n += 1;
    return n * n * 8;
}
