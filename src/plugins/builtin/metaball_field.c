// The metal layer's metaballs, field, settings block and record pool.
#include "plugins/builtin/metaball_field.h"

#include <math.h>
#include <string.h>

// Keeps a layer's metaballs and the field they add up to, and moves both the settings and the
// balls to and from a big-endian byte block. Each ball carries values derived from its centre,
// radius and smoothness, which metaball_calc_dependents must refresh before the ball is added to
// the field or evaluated. The stored field is changed one ball at a time by metaball_add_in and
// metaball_take_out, while metaball_vector computes the same sum from the list for places that are
// not stored. A block has to pass metaball_block_fault before the read functions use it, since
// they check nothing. Records come from a pool that grows by whole blocks.
static int32_t floor_to_int(float x) { return (int32_t)floorf(x); }
static int32_t ceil_to_int(float x) { return -(int32_t)floorf(-x); }
static int32_t round_half_away(float x) {
    return x >= 0.0f ? (int32_t)floor((double)x + 0.5) : -(int32_t)floor(0.5 - (double)x);
}

// Values out of range stick at the limits instead of wrapping, so a ball far outside the layer
// gets a rectangle at the edge of the 16-bit range and not one on the wrong side.
static int16_t to16(int32_t x) { return (int16_t)(x < -32768 ? -32768 : x > 32767 ? 32767 : x); }

static XqzRect rect16(int32_t top, int32_t left, int32_t bottom, int32_t right) {
    XqzRect r;
    r.top = to16(top);
    r.left = to16(left);
    r.bottom = to16(bottom);
    r.right = to16(right);
    return r;
}

// Has to run again after any change to the centre, radius or smoothness. Radius 10 with smoothness
// 0.6 gives an inner radius of 4, an outer radius of 16 and a fall-off scale of 1/12.
void metaball_calc_dependents(Metaball* b) {
    const float smoothness = b->smoothness > 0.0f ? b->smoothness : 0.0f;
    const float inner = (1.0f - smoothness) * b->radius;
    // A smoothness above 1 would make the inner radius negative; at 0 the fall-off starts right at
    // the centre.
    b->inner_radius = inner > 0.0f ? inner : 0.0f;
    b->outer_radius = (1.0f + smoothness) * b->radius;
    b->inner_radius_sq = b->inner_radius * b->inner_radius;
    b->outer_radius_sq = b->outer_radius * b->outer_radius;
    b->bounds_left = b->center_x - b->outer_radius;
    b->bounds_top = b->center_y - b->outer_radius;
    b->bounds_right = b->center_x + b->outer_radius;
    b->bounds_bottom = b->center_y + b->outer_radius;
    // A soft edge of no width (smoothness 0) would make the fall-off
    // infinite: such a metaball is a hard disc of its radius instead.
    const float width = b->outer_radius - b->inner_radius;
    b->falloff_scale = width > 1e-30f ? 1.0f / width : 0.0f;
    b->radius_rect = rect16(floor_to_int(b->center_y - b->radius), floor_to_int(b->center_x - b->radius),
                            ceil_to_int(b->center_y + b->radius), ceil_to_int(b->center_x + b->radius));
    b->outer_rect = rect16(floor_to_int(b->bounds_top), floor_to_int(b->bounds_left), ceil_to_int(b->bounds_bottom),
                           ceil_to_int(b->bounds_right));
    const int32_t cv = round_half_away(b->center_y), ch = round_half_away(b->center_x);
    // Five pixels each way about the rounded centre, with the far edges exclusive: a centre at
    // 10.5 rounds to 11 and covers 9 to 13.
    b->center_box = rect16(cv - 2, ch - 2, cv + 3, ch + 3);
    b->center.v = to16(cv);
    b->center.h = to16(ch);
}

// The contribution at a squared distance within the outer radius.
static float contribution_at(const Metaball* b, float d2) {
    float value;
    if (d2 < b->inner_radius_sq) {
        value = b->amount;
    } else {
        // t goes from 0 at the inner radius to 1 at the outer, and the cubic falls from the full
        // amount to 0 with no slope at either end; at t = 0.5 it leaves half. For a hard disc the
        // scale is 0, so t stays 0 and the full amount reaches the edge.
        const float t = (float)((sqrt((double)d2) - (double)b->inner_radius) * (double)b->falloff_scale);
        value = b->amount * (1.0f - (3.0f - 2.0f * t) * t * t);
    }
    return b->invert == 1 ? -value : value;
}

float metaball_contribution(const Metaball* b, float column, float row) {
    const float dx = column - b->center_x, dy = row - b->center_y;
    const float d2 = dx * dx + dy * dy;
    if (d2 > b->outer_radius_sq) return 0.0f;
    return contribution_at(b, d2);
}

// The list is a ring through its head, so an empty one points at itself and adding or removing
// needs no null tests.
void metaball_list_init(MetaballLinks* head) { head->next = head->previous = head; }

// Linking in just before the head puts the ball at the end. The ball must not be in a list
// already, as its old neighbours would still point to it.
void metaball_list_append(MetaballLinks* head, Metaball* ball) {
    MetaballLinks* link = &ball->links;
    link->previous = head->previous;
    link->next = head;
    head->previous->next = link;
    head->previous = link;
}

void metaball_list_remove(Metaball* ball) {
    MetaballLinks* link = &ball->links;
    link->previous->next = link->next;
    link->next->previous = link->previous;
    // Pointing the ball at itself makes a second removal harmless. The record is not released
    // here.
    link->next = link->previous = link;
}

int32_t metaball_list_count(const MetaballLinks* head) {
    int32_t n = 0;
    for (const MetaballLinks* l = head->next; l != head; l = l->next) ++n;
    return n;
}

// Adds one ball to the stored field by reading, changing and writing back the part of each row
// within its bounds. The buffer must hold as many floats as the layer has columns. If a row call
// fails, the rows already written keep the addition.
int32_t metaball_add_in(const MetaballField* field, const Metaball* b, float* row) {
    int32_t top = floor_to_int(b->bounds_top), left = floor_to_int(b->bounds_left);
    int32_t bottom = ceil_to_int(b->bounds_bottom), right = ceil_to_int(b->bounds_right);
    if (bottom <= 0 || right <= 0 || top >= field->rows || left >= field->columns) return kXqzNoError;
    if (top < 0) top = 0;
    if (left < 0) left = 0;
    if (bottom > field->rows) bottom = field->rows;
    if (right > field->columns) right = field->columns;
    const int16_t count = (int16_t)(right - left);
    // The field's pixels are the bits of floats, so the same memory is handed to the row calls as
    // words and added to as floats.
    uint32_t* words = (uint32_t*)(void*)row;
    for (int32_t v = top; v < bottom; ++v) {
        int32_t result = field->get_row(field->base, kPictureLayerColor, (int16_t)v, (int16_t)left, count, words);
        if (result != kXqzNoError) return result;
        const float dy = (float)v - b->center_y;
        for (int32_t h = left; h < right; ++h) {
            const float dx = (float)h - b->center_x;
            const float d2 = dx * dx + dy * dy;
            if (d2 > b->outer_radius_sq) continue;
            row[h - left] += contribution_at(b, d2);
        }
        result = field->put_row(field->base, kPictureLayerColor, (int16_t)v, (int16_t)left, count, words);
        if (result != kXqzNoError) return result;
    }
    return kXqzNoError;
}

int32_t metaball_take_out(const MetaballField* field, Metaball* ball, float* row) {
    // Adding the ball with its sign turned cancels its earlier contribution, provided its values
    // have not changed since it was added. The sign is restored even when a row fails. Float
    // rounding can leave a small remainder in the field.
    ball->invert = ball->invert == 1 ? 0 : 1;
    const int32_t result = metaball_add_in(field, ball, row);
    ball->invert = ball->invert == 1 ? 0 : 1;
    return result;
}

void metaball_vector(const MetaballLinks* balls, int32_t h, int32_t v, int32_t n, float* out) {
    for (int32_t k = 0; k < n; ++k) out[k] = kMetaballClearField;
    const float fv = (float)v;
    for (const MetaballLinks* l = balls->next; l != balls; l = l->next) {
        const Metaball* b = (const Metaball*)l;
        // A ball whose bounds miss this row or run of columns is passed over. The tests are
        // negated so that bounds that are not numbers are passed over too, before they reach the
        // integer conversions below.
        if (!(b->bounds_top <= fv && fv <= b->bounds_bottom)) continue;
        if (!(b->bounds_left <= (float)(h + n - 1) && (float)h <= b->bounds_right)) continue;
        // The range comes from the bounding square, and metaball_contribution still tests the
        // circle. Bounds of 3.5 to 8.5 with h = 5 and n = 3 give -2 and 4, cut to 0 and 3.
        int32_t first = floor_to_int(b->bounds_left - (float)h);
        int32_t end = floor_to_int(b->bounds_right - (float)h) + 1;
        if (first < 0) first = 0;
        if (end > n) end = n;
        for (int32_t k = first; k < end; ++k) out[k] += metaball_contribution(b, (float)(h + k), fv);
    }
}

int32_t metaball_clear_field(const MetaballField* field, float* row) {
    for (int32_t k = 0; k < field->columns; ++k) row[k] = kMetaballClearField;
    for (int16_t v = 0; v < field->rows; ++v) {
        const int32_t result =
            field->put_row(field->base, kPictureLayerColor, v, 0, field->columns, (uint32_t*)(void*)row);
        if (result != kXqzNoError) return result;
    }
    return kXqzNoError;
}

MetaballSettings metaball_initial_settings(void) {
    MetaballSettings s;
    memset(&s, 0, sizeof s);
    s.tool = 3;
    s.global_size = 0;
    s.global_smoothness = 39322; // 0.6
    s.global_amount = 65536;
    s.global_spacing = 52953; // 0.808
    s.global_scale = 65536;
    // Agrees with global_scale above: metaball_read_settings derives it as ten times the scale,
    // and 65536 stands for 1.0.
    s.emap_zscale = 10.0f;
    s.global_refraction = 0;
    s.surface_tension = 1;
    s.show_handles = 0;
    s.metal_type = 1;
    s.brush_radius = 10.0f;
    s.brush_smoothness = 1.0f;
    s.brush_amount = 0.83f;
    s.dialog_x = s.dialog_y = 100;
    return s;
}

// Put together byte by byte, most significant first, so the result depends neither on the
// processor's byte order nor on the alignment of p.
static int32_t get32(const uint8_t* p) {
    return (int32_t)((uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | (uint32_t)p[3]);
}
static int16_t get16(const uint8_t* p) { return (int16_t)(uint16_t)((unsigned)p[0] << 8 | p[1]); }
static float getf(const uint8_t* p) {
    const uint32_t bits = (uint32_t)get32(p);
    float f;
    memcpy(&f, &bits, sizeof f);
    return f;
}
static void put32(uint8_t* p, uint32_t v) {
    p[0] = (uint8_t)(v >> 24);
    p[1] = (uint8_t)(v >> 16);
    p[2] = (uint8_t)(v >> 8);
    p[3] = (uint8_t)v;
}
static void put16(uint8_t* p, int16_t v) {
    p[0] = (uint8_t)((uint16_t)v >> 8);
    p[1] = (uint8_t)v;
}
static void putf(uint8_t* p, float f) {
    uint32_t bits;
    memcpy(&bits, &f, sizeof bits);
    put32(p, bits);
}

int64_t metaball_block_size(int32_t count) {
    return kMetaballHeaderSize + (int64_t)kMetaballRecordSize * count + kMetaballTrailerSize;
}

int32_t metaball_block_count(const uint8_t* block) { return get32(block + 4); }

static int fixed_within(const uint8_t* p, double low, double high) {
    const double v = get32(p) / 65536.0;
    return v >= low && v <= high;
}

static int float_within(float v, double low, double high) { return isfinite(v) && v >= low && v <= high; }

// Returns null for a block that can be read, otherwise a text naming the first thing wrong. The
// text is a constant and is not to be freed.
const char* metaball_block_fault(const uint8_t* block, size_t size) {
    if (block == NULL || size < kMetaballHeaderSize) return "the block is shorter than its header";
    const int32_t n = get32(block + 4);
    // The count is limited before it is used to work out the size and to walk the records.
    if (n < 0 || n > kMetaballMaxCount) return "the metaball count is out of range";
    // The trailer may be missing; metaball_read_settings then falls back to a default dialog
    // position.
    if ((int64_t)size < metaball_block_size(n) - kMetaballTrailerSize) return "the block holds fewer metaballs than its count";
    const int8_t tool = (int8_t)block[1];
    if (tool < 1 || tool > 3) return "the tool is out of range";
    const int16_t metal = get16(block + 8);
    if (metal < 1 || metal > kMetaballMaxMetalType) return "the metal type is out of range";
    if (!fixed_within(block + 12, -100.0, 100.0)) return "the relief is out of range";
    if (!fixed_within(block + 16, 0.0, 4.0)) return "the smoothness is out of range";
    if (!fixed_within(block + 20, 0.0, 2000.0)) return "the size is out of range";
    if (!fixed_within(block + 24, -16.0, 16.0)) return "the amount is out of range";
    if (!fixed_within(block + 28, 0.0, 16.0)) return "the spacing is out of range";
    // metaball_draw counts on this range: 65536 selects pure refraction, and values between are
    // halved to a 15-bit weight.
    if (!fixed_within(block + 32, 0.0, 1.0)) return "the refraction is out of range";
    for (int32_t i = 0; i < n; ++i) {
        const uint8_t* r = block + kMetaballHeaderSize + (size_t)i * kMetaballRecordSize;
        if (!float_within(getf(r), -100000.0, 100000.0) || !float_within(getf(r + 4), -100000.0, 100000.0))
            return "a metaball's centre is out of range";
        if (!float_within(getf(r + 12), 1.0 / 65536.0, 32767.0)) return "a metaball's radius is out of range";
        if (!float_within(getf(r + 16), 1.0 / 65536.0, 64.0)) return "a metaball's smoothness is out of range";
        if (!float_within(getf(r + 20), -1000.0, 1000.0)) return "a metaball's amount is out of range";
    }
    return NULL;
}

void metaball_read_settings(const uint8_t* block, size_t size, MetaballSettings* s) {
    // Any nonzero byte becomes 1, which matters because the drawing code compares these flags with
    // 1.
    s->show_handles = block[0] != 0;
    s->tool = (int8_t)block[1];
    s->surface_tension = block[2] != 0;
    s->metal_type = get16(block + 8);
    s->global_scale = get32(block + 12);
    s->global_smoothness = get32(block + 16);
    s->global_size = get32(block + 20);
    s->global_amount = get32(block + 24);
    s->global_spacing = get32(block + 28);
    s->global_refraction = get32(block + 32);
    // The relief is stored only as the fixed-point scale, so the float is derived here: 32768
    // gives 5.0. The brush values are not in the block and stay as the caller had them.
    s->emap_zscale = (float)(s->global_scale / 65536.0 * 10.0);
    const int64_t whole = metaball_block_size(get32(block + 4));
    // Only a block of exactly the full size is taken to end in the dialog position; a shorter or
    // longer one gets the default.
    if ((int64_t)size == whole) {
        s->dialog_x = get16(block + whole - 4);
        s->dialog_y = get16(block + whole - 2);
    } else {
        s->dialog_x = s->dialog_y = 100;
    }
}

// The index is not checked against the count. The links are not touched, so the ball still has to
// be appended to a list.
void metaball_read_record(const uint8_t* block, int32_t index, Metaball* b) {
    const uint8_t* r = block + kMetaballHeaderSize + (size_t)index * kMetaballRecordSize;
    b->center_x = getf(r);
    b->center_y = getf(r + 4);
    b->reserved = (uint32_t)get32(r + 8);
    b->radius = getf(r + 12);
    b->smoothness = getf(r + 16);
    b->amount = getf(r + 20);
    b->invert = r[24] != 0;
    b->selected = r[25] != 0;
    metaball_calc_dependents(b);
}

void metaball_write_block(const MetaballSettings* s, const MetaballLinks* balls, uint8_t* block) {
    const int32_t n = metaball_list_count(balls);
    // The block must have room for metaball_block_size of the list's count. Zeroing it first gives
    // the bytes that no field uses a fixed value, so equal settings and balls give equal blocks.
    memset(block, 0, (size_t)metaball_block_size(n));
    block[0] = s->show_handles != 0;
    block[1] = (uint8_t)s->tool;
    block[2] = s->surface_tension != 0;
    put32(block + 4, (uint32_t)n);
    put16(block + 8, s->metal_type);
    // The order must match the offsets 12, 16, 20, 24, 28 and 32 from which metaball_read_settings
    // takes them.
    const int32_t fixed[6] = {s->global_scale,  s->global_smoothness, s->global_size,
                              s->global_amount, s->global_spacing,    s->global_refraction};
    for (int k = 0; k < 6; ++k) put32(block + 12 + 4 * k, (uint32_t)fixed[k]);
    uint8_t* r = block + kMetaballHeaderSize;
    for (const MetaballLinks* l = balls->next; l != balls; l = l->next, r += kMetaballRecordSize) {
        const Metaball* b = (const Metaball*)l;
        putf(r, b->center_x);
        putf(r + 4, b->center_y);
        put32(r + 8, b->reserved);
        putf(r + 12, b->radius);
        putf(r + 16, b->smoothness);
        putf(r + 20, b->amount);
        r[24] = b->invert;
        r[25] = b->selected;
    }
    // After the loop r is just past the last record, where the trailer begins, also when the list
    // is empty.
    put16(r, s->dialog_x);
    put16(r + 2, s->dialog_y);
}

// A block of the pool: its bitmap, then its slots, each an 8-byte pointer
// back to the block and then the record.
struct MetaballPoolBlock {
    MetaballPoolBlock* next;
    uint8_t* bitmap;
    uint8_t* slots;
};

static int64_t block_bytes(const MetaballPool* pool) {
    return (int64_t)sizeof(MetaballPoolBlock) + pool->bitmap_bytes + (int64_t)pool->slot_size * pool->count;
}

static void lay_out_block(MetaballPool* pool, MetaballPoolBlock* block) {
    block->next = NULL;
    block->bitmap = (uint8_t*)(block + 1);
    block->slots = block->bitmap + pool->bitmap_bytes;
    // Only the bitmap is cleared, marking every slot free. The records themselves are not
    // initialised, so whoever takes one must fill it in.
    memset(block->bitmap, 0, (size_t)pool->bitmap_bytes);
}

MetaballPool* metaball_pool_new(int32_t size, int32_t count, MetaballAllocate allocate, MetaballRelease release,
                                void* context) {
    if (size < 1 || count < 1 || allocate == NULL || release == NULL) return NULL;
    // The sizes are worked out in a local copy first, because the amount to allocate depends on
    // them.
    MetaballPool layout;
    memset(&layout, 0, sizeof layout);
    layout.record_size = size;
    // Slots and bitmap in whole 8-byte words, so that every record (after
    // its block pointer) lies on an 8-byte boundary as its pointers need.
    layout.slot_size = ((size + 7) / 8) * 8 + 8;
    layout.count = count;
    // One bit a slot, rounded up to bytes and then to whole words: 100 slots need 13 bytes and get
    // 16.
    layout.bitmap_bytes = (((count + 7) / 8) + 7) / 8 * 8;
    // The table and the first block in one allocation.
    const int64_t table = ((int64_t)sizeof(MetaballPool) + 7) / 8 * 8;
    uint8_t* memory = (uint8_t*)allocate(context, table + block_bytes(&layout));
    if (memory == NULL) return NULL;
    MetaballPool* pool = (MetaballPool*)(void*)memory;
    *pool = layout;
    pool->allocate = allocate;
    pool->release = release;
    pool->context = context;
    pool->first = pool->current = (MetaballPoolBlock*)(void*)(memory + table);
    lay_out_block(pool, pool->first);
    pool->next_index = 0;
    return pool;
}

static int bit_set(const MetaballPoolBlock* b, int32_t i) { return (b->bitmap[i >> 3] >> (i & 7)) & 1; }

static void* take_slot(MetaballPool* pool, MetaballPoolBlock* b, int32_t i) {
    b->bitmap[i >> 3] = (uint8_t)(b->bitmap[i >> 3] | (1u << (i & 7)));
    uint8_t* slot = b->slots + (size_t)i * (size_t)pool->slot_size;
    memcpy(slot, &b, sizeof b);
    pool->current = b;
    // The next search starts after this slot, so a run of takes does not test the full slots at
    // the front again.
    pool->next_index = i + 1 < pool->count ? i + 1 : 0;
    return slot + 8;
}

static int32_t find_clear(const MetaballPool* pool, const MetaballPoolBlock* b, int32_t from, int32_t to) {
    for (int32_t i = from; i < to && i < pool->count; ++i)
        if (!bit_set(b, i)) return i;
    return -1;
}

// Looks from the last position to the end of the current block, then through the other blocks,
// then through the start of the current one. Only when every slot is in use is a new block
// allocated, and null is returned if that fails.
void* metaball_pool_take(MetaballPool* pool) {
    if (pool == NULL) return NULL;
    MetaballPoolBlock* start = pool->current;
    const int32_t start_index = pool->next_index;
    int32_t i = find_clear(pool, start, start_index, pool->count);
    if (i >= 0) return take_slot(pool, start, i);
    // The blocks after the current one, wrapping round the chain.
    for (MetaballPoolBlock* b = start->next != NULL ? start->next : pool->first; b != start;
         b = b->next != NULL ? b->next : pool->first) {
        i = find_clear(pool, b, 0, pool->count);
        if (i >= 0) return take_slot(pool, b, i);
    }
    i = find_clear(pool, start, 0, start_index);
    if (i >= 0) return take_slot(pool, start, i);
    MetaballPoolBlock* added = (MetaballPoolBlock*)pool->allocate(pool->context, block_bytes(pool));
    if (added == NULL) return NULL;
    lay_out_block(pool, added);
    // The new block goes in second place, because the first block must stay first: it shares its
    // allocation with the pool's table.
    added->next = pool->first->next;
    pool->first->next = added;
    return take_slot(pool, added, 0);
}

// Returns 0 when the slot is freed, 1 for null or an address outside the pool, 2 for an address
// within a block that does not start a record, and 3 for a slot that is already free. Blocks that
// become empty are kept until metaball_pool_free.
int32_t metaball_pool_give(MetaballPool* pool, void* record) {
    if (pool == NULL || record == NULL) return 1;
    const uint8_t* at = (const uint8_t*)record;
    // The block is found by address, so that a record of another pool is
    // never read.
    for (MetaballPoolBlock* b = pool->first; b != NULL; b = b->next) {
        const uint8_t* slots = b->slots;
        const uint8_t* end = slots + (size_t)pool->slot_size * (size_t)pool->count;
        if (at < (const uint8_t*)b || at >= end + 8) continue;
        // The block's own header, its bitmap and the first slot's pointer lie below the first
        // record; testing for them here keeps the subtraction that follows from wrapping.
        if (at < slots + 8) return 2;
        const size_t offset = (size_t)(at - slots - 8);
        // With slots of 112 bytes, offset 224 is slot 2, while 230 falls inside it and is refused.
        if (offset % (size_t)pool->slot_size != 0 || offset / (size_t)pool->slot_size >= (size_t)pool->count) return 2;
        const int32_t i = (int32_t)(offset / (size_t)pool->slot_size);
        if (!bit_set(b, i)) return 3;
        b->bitmap[i >> 3] = (uint8_t)(b->bitmap[i >> 3] & ~(1u << (i & 7)));
        return 0;
    }
    return 1;
}

void metaball_pool_free(MetaballPool* pool) {
    if (pool == NULL) return;
    // Starts at the second block, as the first goes with the table in the last release. Every
    // record taken from the pool is invalid afterwards.
    MetaballPoolBlock* b = pool->first->next;
    while (b != NULL) {
        // The link is read before the release, since the block's memory is gone after it.
        MetaballPoolBlock* next = b->next;
        pool->release(pool->context, b);
        b = next;
    }
    pool->release(pool->context, pool);
}
