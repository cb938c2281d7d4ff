// The metal layer: its metaballs and their field, the settings block and
// its checks, the record pool, and the metal drawn from the field (coverage,
// shading from a map or the picture beneath, the overlay), over pictures
// held in memory; and the host's environment maps.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "plugins/builtin/liquid_lens_field.h"
#include "plugins/builtin/metaball_draw.h"
#include "plugins/builtin/metaball_field.h"
#include "plugins/builtin/metaball_layer.h"
#include "plugins/host/metaball_host_suite.h"

namespace metaball_layer_test {

namespace Metal = Zantiq::Orvella::Plugins::Builtin::DodoviVarud;

// The memset clears the bytes the assignments below don't set, reserved and selected among them,
// so records compare and write out the same on each run. The derived values (outer radius, falloff
// scale, boxes) are computed last because they depend on the fields set before; change a field
// afterwards and they go stale.
Metaball Ball(float x, float y, float radius, float smoothness = 1.0f, float amount = 1.0f, uint8_t invert = 0) {
    Metaball b;
    std::memset(&b, 0, sizeof b);
    b.center_x = x;
    b.center_y = y;
    b.radius = radius;
    b.smoothness = smoothness;
    b.amount = amount;
    b.invert = invert;
    metaball_calc_dependents(&b);
    return b;
}

// A layer held in memory: its field, its pixels (cleared) and the list.
struct Layer {
    int16_t rows, columns;
    // The field is kept as raw 32-bit words holding the bits of floats, one per pixel, row after
    // row; Field() turns a word back into a number.
    std::vector<uint32_t> field_words, pixels;
    LiquidMemoryPicture base{}, result{};
    MetaballLinks balls{};
    // The list links to records in this vector, so they must not move while the layer lives.
    std::vector<Metaball> held;
    std::vector<uint32_t> rows3;
    MetaballCanvas canvas{};
    MetaballMap map{};

    Layer(int16_t r, int16_t c)
        : rows(r), columns(c), field_words(size_t(r) * size_t(c)), pixels(size_t(r) * size_t(c), kMetaballClearPixel),
          rows3(3 * (size_t(c) + 1)) {
        metaball_list_init(&balls);
        // Growing past 64 records would reallocate the vector and leave the list pointing at freed
        // memory; a test that adds more must raise this first.
        held.reserve(64);
        // From here the canvas works on this object's own buffers and list, so the buffers are
        // sized in the initialisers and the list is set up before the binding.
        metaball_bind_memory(&canvas, &base, &result, field_words.data(), pixels.data(), r, c, rows3.data(), &balls);
        EXPECT_EQ(metaball_clear_field(&canvas.field, canvas.rowval1), kXqzNoError);
    }
    // A copy's canvas would still be bound to the members of the layer it was copied from.
    Layer(const Layer&) = delete;
    // The record is stored first and then linked and added through held.back(), so the list refers
    // to the kept copy and not to the caller's temporary.
    void Add(const Metaball& b) {
        held.push_back(b);
        metaball_list_append(&balls, &held.back());
        EXPECT_EQ(metaball_add_in(&canvas.field, &held.back(), canvas.rowval1), kXqzNoError);
    }
    float Field(int h, int v) const {
        float f;
        // Copying the bits avoids reading a uint32_t through a float pointer, which the aliasing
        // rules forbid.
        std::memcpy(&f, &field_words[size_t(v) * size_t(columns) + size_t(h)], 4);
        return f;
    }
    uint32_t Pixel(int h, int v) const { return pixels[size_t(v) * size_t(columns) + size_t(h)]; }
    int32_t Draw(const MetaballSettings& s) {
        const XqzRect whole{0, 0, rows, columns};
        return metaball_draw(&canvas, &s, &whole);
    }
};

// With surface tension off, coverage comes from the field values as they stand, without the square
// roots, so expected masks can be worked out by hand.
MetaballSettings Flat() {
    MetaballSettings s = metaball_initial_settings();
    s.surface_tension = 0;
    return s;
}

// ---------------------------------------------------------------- the field

TEST(MetaballField, ALoneMetaballCoversExactlyTheDiscOfItsRadius) {
    for (float smoothness : {0.25f, 0.6f, 1.0f}) {
        const Metaball b = Ball(20.0f, 20.0f, 8.0f, smoothness);
        // (28, 20) lies exactly one radius from the centre. The contribution there is 0.5 whatever
        // the smoothness, and as the field stores the sum less 0.5, the rim is where the field
        // crosses 0.
        EXPECT_NEAR(metaball_contribution(&b, 28.0f, 20.0f), 0.5f, 1e-6f) << smoothness;
        Layer l(40, 40);
        l.Add(b);
        for (int v = 0; v < 40; ++v)
            for (int h = 0; h < 40; ++h) {
                const float d = std::hypot(float(h) - 20.0f, float(v) - 20.0f);
                // On the rim itself rounding alone would settle the sign, as at (28, 20) where d
                // is exactly 8.
                if (std::fabs(d - 8.0f) < 0.01f) continue;
                EXPECT_EQ(l.Field(h, v) > 0.0f, d < 8.0f) << h << "," << v << " smoothness " << smoothness;
            }
    }
    // A smoothness of 0 is a hard disc, its field finite everywhere.
    for (float smoothness : {0.0f, -0.5f}) {
        // A smoothness below 0 must act as 0: a step that gives 1 up to and including the radius
        // of 4 and 0 beyond it, with no ramp between.
        const Metaball hard = Ball(10, 10, 4, smoothness);
        EXPECT_EQ(hard.falloff_scale, 0.0f);
        for (float d : {0.0f, 3.99f, 4.0f, 4.01f, 9.0f}) {
            const float f = metaball_contribution(&hard, 10.0f + d, 10.0f);
            EXPECT_TRUE(std::isfinite(f)) << d;
            EXPECT_EQ(f, d <= 4.0f ? 1.0f : 0.0f) << d << " smoothness " << smoothness;
        }
    }
    // Smoothness 1 or more has no hard core.
    EXPECT_EQ(Ball(0, 0, 5, 1.5f).inner_radius, 0.0f);
    // The centre (10.3, 4.6) rounds to the pixel (10, 5). The centre box begins two pixels left of
    // it, at 8, and its bottom, 8, is exclusive: two pixels below and one more. The radius
    // rectangle encloses the disc in whole pixels: its top edge at 1.6 gives 1 and its right edge
    // at 13.3 gives 14.
    const Metaball b = Ball(10.3f, 4.6f, 3.0f);
    EXPECT_EQ(b.center.h, 10);
    EXPECT_EQ(b.center.v, 5);
    EXPECT_EQ(b.center_box.left, 8);
    EXPECT_EQ(b.center_box.bottom, 8);
    EXPECT_EQ(b.radius_rect.top, 1);
    EXPECT_EQ(b.radius_rect.right, 14);
}

TEST(MetaballField, TwoOverlappingMetaballsMergeAndTakingOneOutRestoresTheField) {
    Layer l(30, 60);
    l.Add(Ball(20, 15, 8));
    // Kept to compare with the field after the second metaball has come and gone.
    const std::vector<uint32_t> one = l.field_words;
    // Midway between two centres 20 apart, each alone gives 0.25 or so: merged.
    l.Add(Ball(40, 15, 8));
    // Adding 0.5 undoes the offset built into the field and leaves the bare sum. The point is 10
    // from both centres and the two are alike, so twice the first one's share stands for both.
    EXPECT_LE(l.Field(30, 15) + 0.5f - 2 * metaball_contribution(&l.held[0], 30, 15), 1e-6f);
    EXPECT_GT(l.Field(30, 15), 0.0f);
    EXPECT_LT(metaball_contribution(&l.held[0], 30, 15), 0.5f);
    // Off the layer the list gives what the field would hold.
    float vector[60];
    // Row 14 is worked out from the list alone, from column 0 for 60 columns, and must agree with
    // what adding the metaballs one by one left in the field.
    metaball_vector(&l.balls, 0, 14, 60, vector);
    for (int h = 0; h < 60; ++h) EXPECT_FLOAT_EQ(vector[h], l.Field(h, 14)) << h;
    ASSERT_EQ(metaball_take_out(&l.canvas.field, &l.held[1], l.canvas.rowval1), kXqzNoError);
    // Taking a metaball out must leave its own invert flag as it was, or a later add would
    // subtract it.
    EXPECT_EQ(l.held[1].invert, 0);
    for (size_t k = 0; k < one.size(); ++k) {
        float a, b;
        std::memcpy(&a, &one[k], 4);
        std::memcpy(&b, &l.field_words[k], 4);
        // Adding and then subtracting floats can leave a small rounding residue, so the restored
        // field is near the first one and need not match it bit for bit.
        EXPECT_NEAR(a, b, 1e-6f) << k;
    }
    // An inverted twin takes it out as well; a metaball off the layer touches nothing.
    l.Add(Ball(20, 15, 8, 1.0f, 1.0f, 1));
    l.Add(Ball(-50, -50, 8));
    // With the first metaball cancelled by its twin and the second already taken out, the row is
    // back at -0.5, the value of an empty field.
    for (int h = 0; h < 60; ++h) EXPECT_NEAR(l.Field(h, 15), -0.5f, 1e-6f) << h;
}

// ---------------------------------------------------------------- the block

std::vector<uint8_t> Written(const MetaballSettings& s, const std::vector<Metaball>& balls) {
    // Linking changes the records, so the list is built over a copy and the caller's vector stays
    // untouched. Head and copy end with this call; the bytes returned don't depend on them.
    MetaballLinks head;
    metaball_list_init(&head);
    std::vector<Metaball> held = balls;
    for (Metaball& b : held) metaball_list_append(&head, &b);
    std::vector<uint8_t> block(size_t(metaball_block_size(int32_t(held.size()))));
    metaball_write_block(&s, &head, block.data());
    return block;
}

// The values are chosen so that a swapped byte or a misplaced field shows: few of them read the
// same in either byte order.
TEST(MetaballBlock, WritesBigEndianAndReadsBackByteForByte) {
    MetaballSettings s = metaball_initial_settings();
    s.metal_type = 3;
    s.global_refraction = 32768;
    s.dialog_x = 321;
    Metaball a = Ball(12.5f, -3.25f, 7.0f, 0.6f, 0.83f, 1);
    a.reserved = 0xA1B2C3D4u;
    a.selected = 1;
    const std::vector<uint8_t> block = Written(s, {a, Ball(1, 2, 3)});
    // 36 bytes of header, 28 for each record and a 4-byte trailer: 36 + 56 + 4 = 96.
    ASSERT_EQ(block.size(), 40u + 28u * 2u);
    EXPECT_EQ(metaball_block_fault(block.data(), block.size()), nullptr);
    // The count, 2, is in bytes 4 to 7 and the metal type, 3, in bytes 8 and 9, high byte first.
    const uint8_t header[] = {0, 3, 1, 0, 0, 0, 0, 2, 0, 3, 0, 0, 0, 1, 0, 0};
    EXPECT_EQ(std::memcmp(block.data(), header, sizeof header), 0);
    // 12.5 is 0x41480000 and -3.25 is 0xC0500000 as floats; the reserved word follows them and
    // must survive unchanged.
    const uint8_t record[] = {0x41, 0x48, 0, 0, 0xC0, 0x50, 0, 0, 0xA1, 0xB2, 0xC3, 0xD4};
    EXPECT_EQ(std::memcmp(block.data() + 36, record, sizeof record), 0);
    EXPECT_EQ(block[36 + 24], 1);
    EXPECT_EQ(block[36 + 25], 1);
    // The trailer begins with dialog_x in two bytes: 321 is 0x0141.
    EXPECT_EQ(block[block.size() - 4], 0x01);
    EXPECT_EQ(block[block.size() - 3], 0x41);

    MetaballSettings read = metaball_initial_settings();
    metaball_read_settings(block.data(), block.size(), &read);
    EXPECT_EQ(read.metal_type, 3);
    EXPECT_EQ(read.dialog_x, 321);
    EXPECT_FLOAT_EQ(read.emap_zscale, 10.0f);
    std::vector<Metaball> balls(2);
    for (int32_t i = 0; i < 2; ++i) metaball_read_record(block.data(), i, &balls[size_t(i)]);
    EXPECT_EQ(balls[0].reserved, 0xA1B2C3D4u);
    // The outer radius has no place in the record, so reading must derive it again: (1 + 0.6) x 7
    // = 11.2.
    EXPECT_FLOAT_EQ(balls[0].outer_radius, 1.6f * 7.0f);
    EXPECT_EQ(Written(read, balls), block);

    // Without its exact trailer the place of the dialog is (100, 100).
    std::vector<uint8_t> longer = block;
    // One byte too many makes the trailer inexact. read still holds 321 from the good block, so
    // the 100 below shows that the reader sets the default itself.
    longer.push_back(7);
    metaball_read_settings(longer.data(), longer.size(), &read);
    EXPECT_EQ(read.dialog_x, 100);
    EXPECT_EQ(read.dialog_y, 100);
    // The trailer is optional: a block that ends right after its records is still valid.
    EXPECT_EQ(metaball_block_fault(block.data(), block.size() - 4), nullptr);
}

TEST(MetaballBlock, ABlockThatCannotBeReadSafelyIsRefusedBeforeAnyRender) {
    const std::vector<uint8_t> good = Written(metaball_initial_settings(), {Ball(5, 5, 4), Ball(9, 9, 2)});
    // Writes high byte first, as the block does: the shifts run 24, 16, 8, 0.
    auto put32 = [](std::vector<uint8_t>& b, size_t at, uint32_t v) {
        for (int k = 0; k < 4; ++k) b[at + size_t(k)] = uint8_t(v >> (24 - 8 * k));
    };
    auto putf = [&](std::vector<uint8_t>& b, size_t at, float f) {
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        put32(b, at, bits);
    };
    struct Case {
        const char* what;
        void (*change)(std::vector<uint8_t>&);
    };
    // A lambda that captures can't become a plain function pointer, and the cases need plain ones.
    // They reach the two writers through these static pointers instead, which must be set before a
    // case runs.
    static decltype(put32)* p32 = nullptr;
    static decltype(putf)* pf = nullptr;
    p32 = &put32;
    pf = &putf;
    // Records start at byte 36 and the second at 36 + 28; within a record the radius is at 12, the
    // smoothness at 16 and the amount at 20. Fixed-point values count 65536 as 1, so 65537 is the
    // smallest refraction above it. The huge count would overflow 32 bits if multiplied by 28.
    const Case cases[] = {
        {"a count above the records held", [](std::vector<uint8_t>& b) { (*p32)(b, 4, 3); }},
        {"a huge count", [](std::vector<uint8_t>& b) { (*p32)(b, 4, 0x7FFFFFFF); }},
        {"a negative count", [](std::vector<uint8_t>& b) { (*p32)(b, 4, 0xFFFFFFFF); }},
        {"a short header", [](std::vector<uint8_t>& b) { b.resize(20); }},
        {"a smoothness of 0", [](std::vector<uint8_t>& b) { (*pf)(b, 36 + 28 + 16, 0.0f); }},
        {"a negative smoothness", [](std::vector<uint8_t>& b) { (*pf)(b, 36 + 16, -1.0f); }},
        {"a radius of 0", [](std::vector<uint8_t>& b) { (*pf)(b, 36 + 12, 0.0f); }},
        {"a centre not a number", [](std::vector<uint8_t>& b) { (*pf)(b, 36, std::nanf("")); }},
        {"an infinite amount", [](std::vector<uint8_t>& b) { (*pf)(b, 36 + 20, INFINITY); }},
        {"tool 0", [](std::vector<uint8_t>& b) { b[1] = 0; }},
        {"metal type 0", [](std::vector<uint8_t>& b) { b[9] = 0; }},
        {"a refraction above 1", [](std::vector<uint8_t>& b) { (*p32)(b, 32, 65537); }},
        {"a negative spacing", [](std::vector<uint8_t>& b) { (*p32)(b, 28, 0xFFFF0000u); }},
    };
    for (const Case& c : cases) {
        // Each case damages a fresh copy, so a refusal comes from that one change.
        std::vector<uint8_t> b = good;
        c.change(b);
        EXPECT_NE(metaball_block_fault(b.data(), b.size()), nullptr) << c.what;
    }
    EXPECT_EQ(metaball_block_fault(good.data(), good.size()), nullptr);
    // 40 is the right size for a block with no metaballs, so the null pointer must be the reason
    // for the refusal.
    EXPECT_NE(metaball_block_fault(nullptr, 40), nullptr);
}

// ---------------------------------------------------------------- the pool

void* Allocate(void* context, int64_t bytes) {
    // The context is the count of blocks outstanding; Release takes it down again, so 0 at the end
    // means that nothing leaked.
    ++*static_cast<int*>(context);
    return std::malloc(size_t(bytes));
}
void Release(void* context, void* block) {
    --*static_cast<int*>(context);
    std::free(block);
}

TEST(MetaballPool, RecordsComeFromBlocksFoundThroughTheBitmapAndGoBackOnce) {
    int live = 0;
    MetaballPool* pool = metaball_pool_new(128, 3, Allocate, Release, &live);
    ASSERT_NE(pool, nullptr);
    // 136 is a multiple of 8, so records that follow one another in a block keep an 8-byte
    // alignment.
    EXPECT_EQ(pool->slot_size, 136);
    EXPECT_EQ(pool->bitmap_bytes, 8);
    std::vector<void*> taken;
    // At three records a block, seven fill two blocks and take one slot of a third, leaving two
    // slots free.
    for (int k = 0; k < 7; ++k) taken.push_back(metaball_pool_take(pool));
    for (void* record : taken)
        EXPECT_EQ(reinterpret_cast<uintptr_t>(record) % alignof(Metaball), 0u) << "a record holds pointers";
    EXPECT_EQ(live, 3); // the first block with the table, and two more
    for (size_t i = 0; i < taken.size(); ++i)
        for (size_t j = i + 1; j < taken.size(); ++j) EXPECT_NE(taken[i], taken[j]);
    // Giving back tells its outcomes apart: 0 is done, 3 a slot already free, 1 an address in none
    // of the pool's blocks, 2 an address inside a block but not at the start of a record.
    EXPECT_EQ(metaball_pool_give(pool, taken[4]), 0);
    EXPECT_EQ(metaball_pool_give(pool, taken[4]), 3);
    int other = 0;
    EXPECT_EQ(metaball_pool_give(pool, &other), 1);
    EXPECT_EQ(metaball_pool_give(pool, static_cast<uint8_t*>(taken[1]) + 4), 2);
    // The free slot is found again before a block is added.
    taken.push_back(metaball_pool_take(pool));
    taken.push_back(metaball_pool_take(pool));
    // Three blocks hold nine records. Six were out after the give and two more have been taken, so
    // the one slot left is the one given back, and no fourth block is needed.
    EXPECT_EQ(metaball_pool_take(pool), taken[4]);
    EXPECT_EQ(live, 3);
    // Freeing the pool releases its blocks even though records are still out, so their pointers
    // are dead from here on.
    metaball_pool_free(pool);
    EXPECT_EQ(live, 0);
}

// ---------------------------------------------------------------- drawing

// A map whose pixel (row, column) is row * 16 + column in green and blue.
std::vector<uint32_t> NamedMap(int16_t rows, int16_t columns) {
    std::vector<uint32_t> m(1 + size_t(rows) * size_t(columns));
    // The first word holds the two sizes as 16-bit numbers in the machine's own byte order, rows
    // first; the pixels follow from the second word.
    std::memcpy(&m[0], &rows, 2);
    std::memcpy(reinterpret_cast<uint8_t*>(&m[0]) + 2, &columns, 2);
    // Steps of 16 leave room to see a blend: halfway between columns 0 and 1 reads 8. They also
    // limit the map to 16 rows and columns before a value outgrows its byte.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            m[1 + size_t(r) * size_t(columns) + size_t(c)] = 0x400000u | uint32_t(r * 16) << 8 | uint32_t(c * 16);
    return m;
}

TEST(MetaballDraw, TheMetalCoversItsDiscWithSoftEdgesAndLeavesTheRestClear) {
    Layer l(40, 40);
    l.Add(Ball(20, 20, 10, 0.5f));
    const std::vector<uint32_t> m = NamedMap(4, 4);
    ASSERT_TRUE(metaball_map_from_block(reinterpret_cast<const uint8_t*>(m.data()), m.size() * 4, &l.map));
    l.canvas.map = &l.map;
    ASSERT_EQ(l.Draw(Flat()), kXqzNoError);
    int edges = 0;
    for (int v = 0; v < 40; ++v)
        for (int h = 0; h < 40; ++h) {
            // The top byte is the inverse of coverage: 0 is solid metal and 255 is clear.
            const uint32_t mask = l.Pixel(h, v) >> 24;
            // A pixel's square spans (h, v) to (h + 1, v + 1).
            const float nearest = std::hypot(std::max(0.0f, std::fabs(float(h) + 0.5f - 20.0f) - 0.5f),
                                             std::max(0.0f, std::fabs(float(v) + 0.5f - 20.0f) - 0.5f));
            // A pixel whose farthest corner is within the disc must be solid, and one whose
            // nearest point is outside must be untouched. The 0.1 of slack is there because the
            // edge is placed between field samples and strays a little from the true circle.
            const float farthest = std::hypot(std::fabs(float(h) + 0.5f - 20.0f) + 0.5f, std::fabs(float(v) + 0.5f - 20.0f) + 0.5f);
            if (farthest < 9.9f) EXPECT_EQ(mask, 0u) << h << "," << v;
            if (nearest > 10.1f) EXPECT_EQ(l.Pixel(h, v), kMetaballClearPixel) << h << "," << v;
            if (mask > 0 && mask < 255) ++edges;
        }
    // The rim is about 63 pixels long (2 x pi x 10), so a soft edge all the way round gives well
    // over 40 partial pixels.
    EXPECT_GT(edges, 40);
    // Flat metal (the core) shows the map's centre: between the four middle pixels.
    EXPECT_EQ(l.Pixel(20, 20) & 0xFFFFFF, 0x401818u);
}

TEST(MetaballDraw, CoverageFollowsTheCornerTableAndSurfaceTensionTakesRoots) {
    // The top-left pixel of a 2 x 2 field holding its four corners.
    struct Case {
        // a and b are the top left and top right corners, c and d the bottom ones, in the order
        // the field stores them. The edge crosses a side in proportion to the values at its ends.
        float a, b, c, d;
        // With 0.25 against -0.75 the edge cuts each side at 1/4, covering 1/32 of the pixel: 255
        // - 8 = 247. The roots 0.5 and -0.866 move the cut to 0.366, covering about 0.067: 255 -
        // 17 = 238.
        uint8_t tension;
        uint32_t mask;
    } cases[] = {
        {0.5f, -0.5f, -0.5f, -0.5f, 0, 223},   // corner a: 1/2 x 1/2 x 1/2 = 1/8
        {0.5f, 0.5f, -0.5f, -0.5f, 0, 128},    // the top half
        {0.5f, -0.5f, -0.5f, 0.5f, 0, 191},    // two opposite corners, not joined
        {0.5f, 0.5f, 0.5f, -0.5f, 0, 32},      // all but d
        {0.5f, 0.5f, 0.5f, 0.5f, 0, 0},        // wholly inside
        {0.25f, -0.75f, -0.75f, -0.75f, 0, 247},
        {0.25f, -0.75f, -0.75f, -0.75f, 1, 238}, // 0.5 and -0.866 after the roots
        {0.0f, -0.5f, -0.5f, -0.5f, 0, 255},   // a corner at 0 is outside: not written
    };
    for (const Case& k : cases) {
        Layer l(2, 2);
        const float f[4] = {k.a, k.b, k.c, k.d};
        std::memcpy(l.field_words.data(), f, sizeof f);
        MetaballSettings s = Flat();
        s.surface_tension = k.tension;
        // A pixel needs the field at its right and lower neighbours too, so in a 2 x 2 field just
        // the first pixel has all four corners.
        const XqzRect one{0, 0, 1, 1};
        ASSERT_EQ(metaball_draw(&l.canvas, &s, &one), kXqzNoError);
        EXPECT_EQ(l.Pixel(0, 0) >> 24, k.mask) << k.a << " " << k.b << " " << k.c << " " << k.d;
    }
}

// Places are 16.16 fixed point, column before row, with pixel centres at the halves. So 65536, or
// 1.0, lies midway between the first two centres, at 0.5 and 1.5.
TEST(MetaballDraw, MapsAreSampledBetweenPixelCentresAndTinyMapsHoldTheirOnePixel) {
    const std::vector<uint32_t> wide = NamedMap(1, 3), single = NamedMap(1, 1), square = NamedMap(2, 2);
    MetaballMap m{};
    auto load = [&](const std::vector<uint32_t>& block) {
        EXPECT_TRUE(metaball_map_from_block(reinterpret_cast<const uint8_t*>(block.data()), block.size() * 4, &m));
    };
    load(square);
    EXPECT_EQ(metaball_map_sample(&m, 65536, 65536), 0x400808u); // the middle: the mean of four
    EXPECT_EQ(metaball_map_sample(&m, 0, 0), 0x400000u);          // held to the first centre
    // Held just short of the last centre, as the fraction has 15 bits.
    EXPECT_EQ(metaball_map_sample(&m, 2 << 16, 2 << 16), 0x400F0Fu);
    load(single);
    // With one pixel there is no neighbour to blend with, and a place as far out as 16.0 must
    // still stay inside the map.
    for (int32_t at : {0, 32768, 65536, 1 << 20})
        EXPECT_EQ(metaball_map_sample(&m, at, at), 0x400000u) << at;
    load(wide);
    EXPECT_EQ(metaball_map_sample(&m, 65536, 1 << 20), 0x400008u); // between columns 0 and 1 of the one row
    // The last centre is worth 32; held just short of it, the blend from 16 comes to 31, or 0x1F.
    EXPECT_EQ(metaball_map_sample(&m, 3 << 16, 0), 0x40001Fu);
    // A block too short for its size, or of no rows, is no map.
    EXPECT_FALSE(metaball_map_from_block(reinterpret_cast<const uint8_t*>(square.data()), square.size() * 4 - 1, &m));
    const std::vector<uint32_t> empty = NamedMap(0, 5);
    // The length passed is ample for a map without rows, so the refusal has to come from the sizes
    // in the first word.
    EXPECT_FALSE(metaball_map_from_block(reinterpret_cast<const uint8_t*>(empty.data()), 400, &m));
}

// The picture beneath: its colour names the whole pixel of the place asked.
int32_t Beneath(XqzPicture, uint32_t* out, int32_t x, int32_t y) {
    *out = 0xFF000000u | uint32_t((y >> 16) & 0xFF) << 8 | uint32_t((x >> 16) & 0xFF);
    return kXqzNoError;
}

TEST(MetaballDraw, RefractionShowsThePictureBeneathDisplacedAndBlendsWithTheMap) {
    Layer l(40, 40);
    l.Add(Ball(20, 20, 12, 0.5f));
    const std::vector<uint32_t> m = NamedMap(4, 4);
    ASSERT_TRUE(metaball_map_from_block(reinterpret_cast<const uint8_t*>(m.data()), m.size() * 4, &l.map));
    l.canvas.map = &l.map;
    l.canvas.sample = Beneath;
    // The layer's pixel (20, 20) lies at (120, 70) in the picture, so the colour expected at the
    // core has 70 in green and 120 in blue.
    l.canvas.origin_left = 100;
    l.canvas.origin_top = 50;
    MetaballSettings s = Flat();
    // 65536 is full refraction: the metal takes its colour from the picture and none from the map.
    s.global_refraction = 65536;
    ASSERT_EQ(l.Draw(s), kXqzNoError);
    // At the top of the core the field is flat: the pixel beneath shows.
    EXPECT_EQ(l.Pixel(20, 20) & 0xFFFFFF, uint32_t(70) << 8 | 120);
    // Off the centre the slope moves the sample and widens the interest.
    EXPECT_NE(l.Pixel(13, 20) & 0xFF, uint32_t(113));
    EXPECT_LT(l.canvas.interest.left, 0);
    // The same pixel is kept at full refraction and at none, to serve as the two ends of the blend
    // checked below.
    const uint32_t refracted = l.Pixel(13, 20);
    s.global_refraction = 0;
    ASSERT_EQ(l.Draw(s), kXqzNoError);
    const uint32_t reflected = l.Pixel(13, 20);
    s.global_refraction = 32768;
    ASSERT_EQ(l.Draw(s), kXqzNoError);
    for (int k = 0; k < 3; ++k) {
        const int t = int(reflected >> (16 - 8 * k) & 0xFF), p = int(refracted >> (16 - 8 * k) & 0xFF);
        // The half refraction becomes a 15-bit weight of 16384, and the other 16384 rounds to
        // nearest. From t = 10 to p = 21 the step is (11 x 16384 + 16384) >> 15 = 6, giving 16.
        EXPECT_EQ(int(l.Pixel(13, 20) >> (16 - 8 * k) & 0xFF), t + (((p - t) * 16384 + 16384) >> 15)) << k;
    }
    // No map: black metal, its coverage kept.
    l.canvas.map = nullptr;
    ASSERT_EQ(l.Draw(s), kXqzNoError);
    // The top byte of 0 is full coverage. The refraction is still at half, yet none of the picture
    // shows: without a map the metal is plain black.
    EXPECT_EQ(l.Pixel(20, 20), 0u);
}

TEST(MetaballDraw, FieldsADocumentMayHoldDrawWithinTheirRanges) {
    Layer l(3, 3);
    // Differences between neighbours here overflow or are not numbers, and turning such a slope
    // into a map or picture position without bounds would read outside the pixels.
    const float bad[9] = {std::nanf(""), INFINITY, -INFINITY, 3e38f, -3e38f, 0.5f, std::nanf(""), 1e-40f, 2.0f};
    std::memcpy(l.field_words.data(), bad, sizeof bad);
    const std::vector<uint32_t> m = NamedMap(2, 2);
    ASSERT_TRUE(metaball_map_from_block(reinterpret_cast<const uint8_t*>(m.data()), m.size() * 4, &l.map));
    l.canvas.map = &l.map;
    l.canvas.sample = Beneath;
    // No refraction, a mixture and full refraction take the shading through the map, both sources
    // and the picture.
    for (int32_t refraction : {0, 40000, 65536}) {
        // The initial settings are used instead of Flat(), so surface tension stays as a new layer
        // has it.
        MetaballSettings s = metaball_initial_settings();
        s.global_refraction = refraction;
        // A large scale steepens the slopes further, pushing positions far past the map's edges.
        // The colours aren't compared; the drawing has to finish without an error.
        s.emap_zscale = 1000.0f;
        EXPECT_EQ(l.Draw(s), kXqzNoError);
    }
}

TEST(MetaballDraw, HandlesShowCirclesAndSquaresThroughTheMetalAtHalfStrength) {
    Layer l(40, 40);
    l.Add(Ball(12, 20, 6));
    l.Add(Ball(30, 20, 5, 1.0f, 1.0f, 1));
    // Set on the stored record, since that is the one the list links to and the overlay reads.
    l.held[0].selected = 1;
    MetaballSettings s = Flat();
    s.show_handles = 1;
    ASSERT_EQ(l.Draw(s), kXqzNoError);
    // The selected one's square is filled; the other's framed, its middle clear.
    EXPECT_EQ(l.Pixel(30, 18), 0x008080FFu);
    // An inverted metaball lowers the field, so there is no metal here and the inside of the frame
    // keeps the clear value.
    EXPECT_EQ(l.Pixel(30, 20), kMetaballClearPixel);
    // Under the metal, half the square's colour and half the metal's (black: no map).
    EXPECT_EQ(l.Pixel(12, 20), 0x0040407Fu);
    // Circles: the inverted one's light red, where no metal is.
    EXPECT_EQ(l.Pixel(34, 20), 0x00FFC0C0u);
}

// ---------------------------------------------------------------- the layer and its maps

TEST(MetaballLayer, ANewLayerStartsWithADropAndItsSplashesInsideIt) {
    // Sizes are rows, then columns: a small wide layer and a large tall one, to try the placing
    // and the limits on the radius at both ends.
    for (const auto& size : {std::pair<int16_t, int16_t>{80, 120}, {3000, 2000}}) {
        Metaball start[Metal::kStartingMetaballs];
        Metal::starting_metaballs(size.first, size.second, start);
        for (const Metaball& b : start) {
            EXPECT_GT(b.center_x, 0.0f);
            EXPECT_LT(b.center_x, float(size.second));
            EXPECT_GT(b.center_y, 0.0f);
            EXPECT_LT(b.center_y, float(size.first));
            // This is the scale for a smoothness of 1, where the falloff runs from the centre to
            // twice the radius. It also shows that the derived values were computed, so the
            // records can be added to a field as they are.
            EXPECT_EQ(b.falloff_scale, 1.0f / (2.0f * b.radius));
        }
        EXPECT_GE(start[0].radius, 6.0f);
        EXPECT_LE(start[0].radius, 120.0f);
    }
}

TEST(MetalMaps, EveryMapIsASphereOfSkyAndGroundTheSameOnEveryCall) {
    namespace Host = Zantiq::Orvella::Plugins::Host;
    // Maps are numbered from 1, so 0 and the number after the last are the nearest invalid ones on
    // either side; both give an empty map and not an error.
    EXPECT_TRUE(Host::metal_map_pixels(0).empty());
    EXPECT_TRUE(Host::metal_map_pixels(Host::kMetalMapCount + 1).empty());
    for (int16_t n = 1; n <= Host::kMetalMapCount; ++n) {
        const std::vector<uint32_t>& map = Host::metal_map_pixels(n);
        ASSERT_EQ(map.size(), size_t(Host::kMetalMapSize) * size_t(Host::kMetalMapSize));
        auto brightness = [&](int row, int column) {
            const uint32_t p = map[size_t(row) * size_t(Host::kMetalMapSize) + size_t(column)];
            return int(p >> 16 & 0xFF) + int(p >> 8 & 0xFF) + int(p & 0xFF);
        };
        // Both samples are in the middle column, at mirrored heights: c / 3 rows from the top for
        // the sky, and as far from the bottom for the ground.
        const int c = Host::kMetalMapSize / 2;
        // Facing up, the metal sees the sky; facing down, the ground.
        EXPECT_GT(brightness(c / 3, c), brightness(2 * c - c / 3, c)) << n;
        EXPECT_EQ(map, Host::metal_map_pixels(n));
    }
}

} // namespace metaball_layer_test
