// The metal layer's metaballs: soft round blobs that each add to (or, when
// inverted, take from) a scalar field, the field itself (one float a layer
// pixel, -0.5 plus the sum of the contributions; the metal lies where it is
// above 0), the settings block the layer stores (big-endian), and the pool
// of fixed-size records the metaballs live in. Plain C; pictures are reached
// through row procedures of the picture suite's shape.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "plugins/host/orvella_plugin.h"

#ifdef __cplusplus
extern "C" {
#endif

// The links of the circular list of metaballs; an empty list's head points
// at itself both ways.
typedef struct MetaballLinks {
    struct MetaballLinks* next;
    struct MetaballLinks* previous;
} MetaballLinks;

typedef struct Metaball {
    MetaballLinks links;
    float center_x, center_y; // layer pixels (h, v), fractional
    uint32_t reserved;        // kept with the metaball, never read
    float radius;
    float smoothness;         // the soft edge's width relative to the radius
    float amount;             // the field at the core
    uint8_t invert;           // 1: the metaball takes its contribution away
    uint8_t selected;
    // Derived by metaball_calc_dependents.
    float bounds_left, bounds_top, bounds_right, bounds_bottom;
    float inner_radius, outer_radius, inner_radius_sq, outer_radius_sq;
    float falloff_scale;
    XqzRect radius_rect; // around the centre at `radius`
    XqzRect outer_rect;  // the pixels a change of the metaball touches
    XqzRect center_box;  // the 5 x 5 handle square around the rounded centre
    XqzPoint center;     // the rounded centre
} Metaball;

// The field below which no metal shows, and the field of a cleared layer.
#define kMetaballClearField (-0.5f)

// Makes the derived fields from the centre, radius and smoothness. A
// smoothness of 0 (or less) gives a hard disc of the radius: the amount
// inside it, nothing outside.
void metaball_calc_dependents(Metaball* ball);
// The metaball's contribution at a point (its sign as `invert` says).
float metaball_contribution(const Metaball* ball, float column, float row);

void metaball_list_init(MetaballLinks* head);
void metaball_list_append(MetaballLinks* head, Metaball* ball);
void metaball_list_remove(Metaball* ball);
// The number of elements of a circular list.
int32_t metaball_list_count(const MetaballLinks* head);
#define METABALL_OF(link) ((Metaball*)(link))

typedef int32_t (*MetaballRowProc)(XqzPicture picture, int8_t type, int16_t v, int16_t h, int16_t count,
                                   uint32_t* words);

// The field of a layer: its base picture (plane 0, one float a word) and
// the layer's size.
typedef struct MetaballField {
    XqzPicture base;
    MetaballRowProc get_row, put_row;
    int16_t rows, columns;
} MetaballField;

// Adds the metaball's contribution into the field over its box (clipped to
// the layer), row by row through `row` (room for `columns` floats). 0, or
// the first failing row call's code.
int32_t metaball_add_in(const MetaballField* field, const Metaball* ball, float* row);
// Takes a metaball out of the field again (adds it with `invert` toggled).
int32_t metaball_take_out(const MetaballField* field, Metaball* ball, float* row);
// -0.5 plus the contributions of every metaball of the list at the n points
// (h + k, v), k = 0 .. n - 1: the field as the list makes it, for points
// outside the layer.
void metaball_vector(const MetaballLinks* balls, int32_t h, int32_t v, int32_t n, float* out);
// Writes -0.5 into every field pixel; 0 or the failing call's code.
int32_t metaball_clear_field(const MetaballField* field, float* row);

// The live settings. The Fixed values are 16.16.
typedef struct MetaballSettings {
    int16_t tool; // 1 circle, 2 select, 3 brush
    uint8_t force_erase, force_move;
    int32_t global_size, global_smoothness, global_amount, global_spacing, global_scale, global_refraction;
    float emap_zscale; // always global_scale / 65536 x 10
    uint8_t surface_tension, show_handles;
    int16_t metal_type;
    float brush_radius, brush_smoothness, brush_amount;
    int16_t dialog_x, dialog_y;
} MetaballSettings;

MetaballSettings metaball_initial_settings(void);

// The stored block: a 36-byte header, 28 bytes per metaball, a 4-byte
// trailer; every field big-endian.
#define kMetaballHeaderSize 36
#define kMetaballRecordSize 28
#define kMetaballTrailerSize 4
// The most metaballs a block may hold.
#define kMetaballMaxCount 500000
// The highest metal type a block may ask for.
#define kMetaballMaxMetalType 256

int64_t metaball_block_size(int32_t count);
// Null when the block can be read: a header, a count from 0 to the most
// and no more records than the block holds, settings in their ranges (tool
// 1 to 3, metal type 1 to the highest, refraction 0 to 1.0, relief -100 to
// 100, size 0 to 2000, smoothness 0 to 4, amount -16 to 16, spacing 0 to
// 16) and every metaball with a finite centre within 100000 pixels, a radius
// from 1/65536 to 32767, a smoothness from 1/65536 to 64 and an amount
// within 1000. Otherwise what is wrong.
const char* metaball_block_fault(const uint8_t* block, size_t size);
// The count a checked block holds.
int32_t metaball_block_count(const uint8_t* block);
// Reads a checked block's settings into `settings` (the brush values and
// the flags the block does not carry stay) and its `index`th record into
// `ball` (derived fields made). The dialog's place is read when the block
// has its trailer, else it is (100, 100).
void metaball_read_settings(const uint8_t* block, size_t size, MetaballSettings* settings);
void metaball_read_record(const uint8_t* block, int32_t index, Metaball* ball);
// Writes the block of the settings and the list (metaball_block_size of
// its count bytes): flags as 0 or 1, the unused bytes 0.
void metaball_write_block(const MetaballSettings* settings, const MetaballLinks* balls, uint8_t* block);

// The pool the records come from: blocks of `count` slots found through a
// bitmap. Its memory comes from `allocate` and goes back to `release`.
typedef void* (*MetaballAllocate)(void* context, int64_t bytes);
typedef void (*MetaballRelease)(void* context, void* block);
typedef struct MetaballPoolBlock MetaballPoolBlock;
typedef struct MetaballPool {
    MetaballAllocate allocate;
    MetaballRelease release;
    void* context;
    int32_t record_size, slot_size, count, bitmap_bytes;
    MetaballPoolBlock* first;
    MetaballPoolBlock* current;
    int32_t next_index;
} MetaballPool;

// A new pool of records of `size` bytes, `count` to a block; null when its
// memory cannot be had.
MetaballPool* metaball_pool_new(int32_t size, int32_t count, MetaballAllocate allocate, MetaballRelease release,
                                void* context);
// A record (not cleared), or null when no block can be added.
void* metaball_pool_take(MetaballPool* pool);
// Gives a record back: 0; 1 when it is none of the pool's, 2 when it lies
// outside its block's slots, 3 when it is free already (nothing changes).
int32_t metaball_pool_give(MetaballPool* pool, void* record);
// Frees every block and the pool.
void metaball_pool_free(MetaballPool* pool);

#ifdef __cplusplus
}
#endif
