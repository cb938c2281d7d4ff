// The liquid lens layer's settings block: 24 bytes, every field big-endian,
// made fresh with zeros where no field lies and read back only after its
// size and every field's range are checked. Plain C.
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define kLiquidSettingsSize 24

// The settings as the module keeps them (16.16 values for the four
// amounts).
typedef struct LiquidSettings {
    int16_t tool;          // the selected tool, 0 to 7
    int32_t global_scale;  // the amount
    int32_t global_smoothness;
    int32_t global_size;   // the brush radius in pixels
    int32_t global_spacing; // as a fraction of the radius
    int16_t dialog_x, dialog_y;
} LiquidSettings;

// tool 1, amount 1.0, smoothness 1.0, size 10.0, spacing 0xCED9, dialog at
// (100, 100).
LiquidSettings liquid_initial_settings(void);

// A fresh block: the fields in stored order, bytes 1 to 3 zero.
void liquid_pack_settings(const LiquidSettings* settings, uint8_t block[kLiquidSettingsSize]);

// Reads a stored block. 0 when it is 24 bytes long and every field lies in
// its range (tool 0 to 7; amount -16 to 16; smoothness 0 to 4; size 0 to
// 1000 pixels; spacing 0 to 4; the dialog's place any); otherwise 'CANT' and
// `out` untouched. Bytes 1 to 3 are not read, so a block kept as it came
// writes back byte for byte.
int32_t liquid_read_settings(const uint8_t* block, size_t size, LiquidSettings* out);

// The bytes of the ball work area for one ball of that radius and
// smoothness (16.16): n x n x 8 with n = ceil((smoothness + 1) x 2 x radius
// + 1); 64-bit, so the largest settings the reader lets in cannot overflow.
int64_t liquid_work_area_bytes(int32_t size, int32_t smoothness);

#ifdef __cplusplus
}
#endif
