// The environment map: flat surfaces unchanged, slopes lit by their lights,
// the stored record's round trip and refusals, and concurrent readers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>
#include <vector>

#include "picture/canvas.h"
#include "picture/display_services.h"
#include "picture/emap.h"
#include "picture/impasto_shading.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace {

// Colours go in with four fraction bits, so an 8-bit channel is passed times 16: 0x80 becomes
// 2048, and full white 4080. A null record leaves the shading to the lighting's own map and
// surface values.
uint32_t Shade(const Picture::CEmap& e, short nx, short ny, short r, short g, short b, const Picture::photvecent* rec = nullptr) {
    const short normal[2] = {nx, ny};
    const short rgb[3] = {r, g, b};
    return e.xrender_shade(normal, rec, rgb);
}

// The offset counts bytes in the packed record and the value goes in as the host orders it. memcpy
// puts no alignment demand on the offset.
void PutShort(Picture::packed_emap_impasto& p, size_t at, int16_t v) { std::memcpy(p.bytes + at, &v, 2); }
void PutFloat(Picture::packed_emap_impasto& p, size_t at, float v) { std::memcpy(p.bytes + at, &v, 4); }

// A lighting whose values differ from one another, so that two swapped fields would show in the
// record and shading tests. Light 0 keeps what the constructor gave it; only light 1 is filled in.
Picture::CEmap TwoLights() {
    Picture::CEmap e;
    e.num_illuminants = 2;
    e.illuminants[1] = {3, 12, 0.7f, {0.6f, -0.3f, 0.5f}, {1.0f, 0.5f, 0.25f}};
    e.exposure = 1.25f;
    e.amount = 140;
    e.shine = 2000;
    e.picture = 3000;
    e.reflection = 500;
    e.framework_vector[1] = 7.5f;
    e.framework_value = -2.0f;
    // The map is worked out from the lights, so both calls come after the last change to them.
    // EXPECT rather than ASSERT, because a function that returns a value cannot hold a fatal
    // assertion.
    e.init_lightvec();
    EXPECT_TRUE(e.compute_map());
    return e;
}

} // namespace

TEST(Emap, FlatSurfaceShowsItsColourUnderAnyLighting) {
    const Picture::CEmap plain;
    Picture::CEmap coloured = TwoLights();
    // TwoLights leaves picture at 3000 and exposure at 1.25, neither of which promises the plain
    // paint on a flat surface. Picture is read while shading, but exposure goes into the map,
    // which is therefore made again.
    coloured.picture = 4096;
    coloured.exposure = 1.0f;
    ASSERT_TRUE(coloured.compute_map());
    for (const Picture::CEmap* e : {&plain, static_cast<const Picture::CEmap*>(&coloured)}) {
        Picture::emap_entry entry;
        const short flat[2] = {0, 0};
        // In an entry 4096 stands for one. A flat normal must find no highlight in e[0] and a
        // factor of one in each of the three others: 2048 x 4096 / 4096 is 2048 again, which shows
        // as 0x80.
        e->get_emap(e->emap, flat, &entry);
        EXPECT_EQ(entry.e[0], 0);
        for (int k = 1; k < 4; ++k) EXPECT_EQ(entry.e[k], 4096);
        EXPECT_EQ(Shade(*e, 0, 0, 0x12 * 16, 0x80 * 16, 0xFE * 16), 0x001280FEu);
    }
}

TEST(Emap, SlopesFacingTheLightBrightenAndTheOthersDarken) {
    const Picture::CEmap e; // the light comes from the upper left
    // A positive second component tilts the normal upward, so (-1500, 1500) leans to the upper
    // left. The paint is 0x80 in each channel, which makes 0x80 the level that both slopes are
    // measured against.
    const uint32_t toward = Shade(e, -1500, 1500, 2048, 2048, 2048);
    const uint32_t away = Shade(e, 1500, -1500, 2048, 2048, 2048);
    EXPECT_GT(toward & 0xFF, 0x80u);
    EXPECT_LT(away & 0xFF, 0x80u);
    // The result keeps its top byte clear: the caller keeps its alpha.
    EXPECT_EQ(toward >> 24, 0u);
    // A coloured light tints the slope facing it.
    Picture::CEmap red;
    // Only the first colour component is left, the one that lights bits 16 to 23. The paint is
    // grey, so a difference between the channels can come from the light alone.
    red.illuminants[0].color[1] = red.illuminants[0].color[2] = 0.0f;
    ASSERT_TRUE(red.compute_map());
    const uint32_t tinted = Shade(red, -1500, 1500, 2048, 2048, 2048);
    EXPECT_GT((tinted >> 16) & 0xFF, tinted & 0xFF);
}

// A steep slope turned from every light, as at the foot of a thick stroke,
// darkens the paint but keeps its hue: no shadow is black.
TEST(Emap, ShadowsDarkenThePaintButNeverToBlack) {
    // All three normals are nearly as long as the rim's 4096: (2896, -2896) has a length of about
    // 4095.6, and the shortest, (-300, -4000), about 4011.
    const struct {
        short x, y;
    } slopes[] = {{4000, -800}, {2896, -2896}, {-300, -4000}};
    for (const Picture::CEmap& e : {Picture::CEmap(), TwoLights()})
        for (const auto& n : slopes) {
            const uint32_t paint = Shade(e, n.x, n.y, 0x2A * 16, 0x63 * 16, 0xB5 * 16);
            // The flat colour is taken under the same lighting, since the second one need not show
            // plain paint. Where flat blue is 0xB5, or 181, the shadow may sink to 45 but no
            // lower, and must stay below 181.
            const uint32_t flat = Shade(e, 0, 0, 0x2A * 16, 0x63 * 16, 0xB5 * 16);
            EXPECT_GE(paint & 0xFF, (flat & 0xFF) / 4) << n.x << ", " << n.y << ": " << std::hex << paint;
            EXPECT_LT(paint & 0xFF, flat & 0xFF);
            EXPECT_GT(paint & 0xFF, paint >> 16 & 0xFF) << "still blue";
        }
}

TEST(Emap, SurfaceValuesShowWithoutANewMap) {
    Picture::CEmap e;
    const uint32_t before = Shade(e, -1500, 1500, 1000, 2000, 3000);
    // Shine and picture are read at each shading and are not baked into the map, so no compute_map
    // follows these changes. A lighting whose lights or exposure change does need one.
    e.shine = 4096 * 3;
    EXPECT_NE(Shade(e, -1500, 1500, 1000, 2000, 3000), before);
    e.shine = 1434;
    e.picture = 0; // only the relief shows, in grey
    // With picture at 0 the three different paint channels drop out, and a flat surface gives the
    // middle grey 0x80 in each.
    EXPECT_EQ(Shade(e, 0, 0, 1000, 2000, 3000), 0x00808080u);
}

TEST(Emap, LitRecordTakesItsOwnTerms) {
    const Picture::CEmap e;
    Picture::photvecent rec;
    // A lit record brings its own ambient, diffuse and specular terms in place of the map's. The
    // channels 160, 1600 and 4080 divided by 16 give 0x0A, 0x64 and 0xFF.
    rec.lit = 1;
    rec.ambient = 0.3f;
    rec.diffuse = 0.7f;
    rec.specular = 0.0f;
    // Flat: ambient + diffuse x 1 = 1.0.
    EXPECT_EQ(Shade(e, 0, 0, 160, 1600, 4080, &rec), 0x000A64FFu);
    rec.ambient = 0.0f;
    rec.diffuse = 0.5f;
    // Half of 4080 is 2040, and 2040 / 16 is 127.5: the fraction is cut off, not rounded, hence
    // 0x7F and not 0x80.
    EXPECT_EQ(Shade(e, 0, 0, 4080, 4080, 4080, &rec), 0x007F7F7Fu);
}

TEST(Emap, RecordRoundTripsEveryValueAndAllTwentySlots) {
    Picture::CEmap e = TwoLights();
    // Slot 17 lies beyond the count of two, so it takes no part in the shading and the map made
    // earlier still holds.
    e.illuminants[17].brightness = 0.123f; // an unused slot keeps its values
    Picture::packed_emap_impasto record;
    e.pack_values(&record);
    Picture::CEmap back;
    ASSERT_TRUE(back.unpack_emap_impasto(&record));
    Picture::packed_emap_impasto again;
    back.pack_values(&again);
    // Equal bytes show that unpacking loses nothing that packing writes. A value that packing
    // itself left out would pass unnoticed here, so a few fields are also compared directly below.
    EXPECT_EQ(std::memcmp(record.bytes, again.bytes, Picture::packed_emap_impasto::kSize), 0);
    EXPECT_EQ(back.illuminants[17].brightness, 0.123f);
    EXPECT_EQ(back.amount, 140);
    EXPECT_EQ(back.framework_value, -2.0f);
    // It shades with the values without a further compute_map.
    EXPECT_EQ(Shade(back, -900, 1300, 1000, 2000, 3000), Shade(e, -900, 1300, 1000, 2000, 3000));
    // The reserved bytes stay zero; swapping twice gives the record back.
    for (size_t at : {size_t(0), size_t(1), size_t(2), size_t(3), size_t(672), size_t(701)})
        EXPECT_EQ(record.bytes[at], 0) << at;
    Picture::packed_emap_impasto swapped = record;
    swap_packed_emap_impasto(swapped);
    // A swap that did nothing would also give the record back after two calls, so one swap must
    // first be seen to change it.
    EXPECT_NE(std::memcmp(record.bytes, swapped.bytes, Picture::packed_emap_impasto::kSize), 0);
    swap_packed_emap_impasto(swapped);
    EXPECT_EQ(std::memcmp(record.bytes, swapped.bytes, Picture::packed_emap_impasto::kSize), 0);
}

TEST(Emap, RecordWithBadValuesIsRefusedAndChangesNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // One float holds either kind of value; the short ones are all small enough to be exact.
    // isFloat picks how many bytes are written, and keeps NaN and infinity away from the cast to
    // int16_t, which is undefined for them. In the offsets, 2 and 4 are the concentration and
    // brightness of the first light, and 32 steps on to the second light, where 12 falls within
    // its direction.
    const struct {
        const char* name;
        size_t at;
        bool isFloat;
        float value;
    } cases[] = {
        {"no lights", Picture::packed_emap_impasto::kNumIlluminants, false, 0},
        {"negative count", Picture::packed_emap_impasto::kNumIlluminants, false, -3},
        {"more lights than slots", Picture::packed_emap_impasto::kNumIlluminants, false, 21},
        {"huge count", Picture::packed_emap_impasto::kNumIlluminants, false, 32767},
        {"concentration beyond 255", Picture::packed_emap_impasto::kIlluminants + 2, false, 300},
        {"brightness not a number", Picture::packed_emap_impasto::kIlluminants + 4, true, nan},
        {"direction infinite", Picture::packed_emap_impasto::kIlluminants + 32 + 12, true, INFINITY},
        {"exposure not a number", Picture::packed_emap_impasto::kExposure, true, nan},
    };
    const Picture::CEmap source = TwoLights();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Picture::packed_emap_impasto record;
        // Each case starts from a fresh, valid record, so the one value written over it is the
        // only ground for refusal.
        source.pack_values(&record);
        if (c.isFloat)
            PutFloat(record, c.at, c.value);
        else
            PutShort(record, c.at, int16_t(c.value));
        Picture::CEmap target;
        Picture::packed_emap_impasto before, after;
        // The packed form stands for all stored values at once. Comparing it before and after
        // catches an unpack that takes over some fields and only then meets the bad one.
        target.pack_values(&before);
        EXPECT_FALSE(target.unpack_emap_impasto(&record));
        target.pack_values(&after);
        EXPECT_EQ(std::memcmp(before.bytes, after.bytes, Picture::packed_emap_impasto::kSize), 0);
    }
    Picture::CEmap target;
    EXPECT_FALSE(target.unpack_emap_impasto(nullptr));
}

TEST(Emap, CopiesShadeAlikeAndReadersShareALighting) {
    const Picture::CEmap e = TwoLights();
    Picture::CEmap copy;
    copy = e;
    const Picture::CEmap constructed(e);
    // Assignment must give the copy a map of its own; with a shared pointer, changing or
    // destroying one lighting would reach the other.
    EXPECT_NE(copy.emap, e.emap);
    std::vector<uint32_t> expected;
    // 33 normals from rim to rim, the second component at half the first. The loops below run
    // through n in the same order, so a running index finds the matching colour.
    for (int n = -4096; n <= 4096; n += 256) expected.push_back(Shade(e, short(n), short(n / 2), 800, 1600, 3200));
    for (const Picture::CEmap* other : {static_cast<const Picture::CEmap*>(&copy), &constructed}) {
        size_t i = 0;
        for (int n = -4096; n <= 4096; n += 256)
            EXPECT_EQ(Shade(*other, short(n), short(n / 2), 800, 1600, 3200), expected[i++]);
    }
    std::vector<std::thread> readers;
    // One counter for each thread, so the readers write to no common element and need no lock. The
    // lighting and the expected colours are only read.
    std::vector<int> wrong(4, 0);
    for (int t = 0; t < 4; ++t)
        readers.emplace_back([&, t] {
            for (int round = 0; round < 50; ++round) {
                size_t i = 0;
                for (int n = -4096; n <= 4096; n += 256)
                    if (Shade(e, short(n), short(n / 2), 800, 1600, 3200) != expected[i++]) ++wrong[t];
            }
        });
    // The counters are read only after every join, which makes the threads' last writes visible
    // here.
    for (auto& r : readers) r.join();
    for (int w : wrong) EXPECT_EQ(w, 0);
}

TEST(Emap, NormalsBeyondTheRimReadTheRim) {
    const Picture::CEmap e;
    Picture::emap_entry rim, beyond;
    // 4096 is the full length of a normal's component and so the map's edge. The largest short
    // must be held to that edge instead of indexing past the map.
    const short atRim[2] = {4096, 0}, past[2] = {32767, 0};
    e.get_emap(e.emap, atRim, &rim);
    e.get_emap(e.emap, past, &beyond);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(rim.e[k], beyond.e[k]);
}

// The display and the composited rows take the canvas's own lighting unless a
// display of the program answers otherwise; a canvas without one shades with
// the default lighting.
TEST(Emap, TheCanvasLightingIsWhatTheDisplayShadesWith) {
    Picture::canvas c(false);
    Picture::ICanvasDisplay display;
    // Null means that the canvas has no lighting of its own, and a null canvas gives the same
    // answer. This is checked before the canvas is given one below.
    EXPECT_EQ(display.impasto_lighting(&c), nullptr);
    EXPECT_EQ(display.impasto_lighting(nullptr), nullptr);
    c.impasto = new Picture::CEmap();
    EXPECT_EQ(display.impasto_lighting(&c), c.impasto);
    const Picture::CEmap& fallback = Picture::default_emap();
    const Picture::CEmap fresh;
    EXPECT_EQ(Shade(fallback, -1000, 700, 500, 1500, 2500), Shade(fresh, -1000, 700, 500, 1500, 2500));
}

namespace {

// A clone source that answers in bands and has none between them, so a row
// crosses both.
class BandedClone : public Picture::CEmap {
public:
    // Bands 700 wide and 900 high. At (1000, 1000) the sum is 1 + 1 = 2 and the colour is 1000,
    // 1000, 4000; at (1000, 2000) it is 1 + 2 = 3, which divides by three, so there is none and
    // out stays untouched.
    bool get_clone_color(int x, int y, short* out) const override {
        if ((x / 700 + y / 900) % 3 == 0) return false;
        out[0] = short(x % 4096);
        out[1] = short(y % 4096);
        out[2] = short((x + 3 * y) % 4096);
        return true;
    }
};

} // namespace

// A row shaded in one call gives each pixel what xrender_shade without a
// record gives it, over the lightings' edges, every kind of normal, the top
// byte's edge values and rows of odd lengths.
TEST(Emap, RowShadingMatchesThePixelShadingBitForBit) {
    // Spreads the lights with fixed formulas, so every run sees the same ones. Concentration stays
    // within 0 to 255. Brightness climbs by 0.15 from -1.0 and turns positive only at the eighth
    // light, so the cases with three, four and five lights have negative ones alone.
    const auto manyLights = [](int count) {
        Picture::CEmap e;
        e.num_illuminants = int16_t(count);
        for (int k = 0; k < count; ++k)
            e.illuminants[k] = {0, int16_t((k * 53) % 256), -1.0f + 0.15f * float(k % 21),
                                {std::cos(0.7f * float(k)), std::sin(1.3f * float(k)), 0.2f * float(k % 5) - 0.3f},
                                {float(k % 3) / 2.0f, float(k % 4) / 3.0f, 1.0f - float(k % 5) / 4.0f}};
        e.init_lightvec();
        EXPECT_TRUE(e.compute_map());
        return e;
    };
    struct Case {
        const char* name;
        Picture::CEmap lighting;
        // Runs on the test's own copy of the lighting, after it is copied; null leaves the copy as
        // it is. A case that changes lights or exposure makes the map again itself.
        void (*adjust)(Picture::CEmap&);
    } cases[] = {
        {"default", Picture::CEmap(), nullptr},
        {"two lights with reflection", TwoLights(), nullptr},
        {"five lights", manyLights(5), nullptr},
        {"twenty lights", manyLights(20), nullptr},
        {"lights off",
         Picture::CEmap(),
         [](Picture::CEmap& e) {
             for (Picture::illuminant& l : e.illuminants) l.brightness = 0.0f;
             EXPECT_TRUE(e.compute_map());
         }},
        {"no map", Picture::CEmap(), [](Picture::CEmap& e) { e.emap = nullptr; }},
        {"exposure 0",
         TwoLights(),
         [](Picture::CEmap& e) {
             e.exposure = 0.0f;
             EXPECT_TRUE(e.compute_map());
         }},
        {"exposure beyond its top",
         manyLights(3),
         [](Picture::CEmap& e) {
             e.exposure = 50.0f;
             EXPECT_TRUE(e.compute_map());
         }},
        {"surface values at their tops",
         manyLights(4),
         [](Picture::CEmap& e) {
             // The ends of the 16-bit range, here and in the next case, where the row and the
             // pixel shading would part if one of them clamped or rounded an intermediate result
             // differently.
             e.shine = 32767;
             e.picture = 32767;
             e.reflection = 32767;
             e.amount = 32767;
         }},
        {"surface values at their bottoms",
         manyLights(4),
         [](Picture::CEmap& e) {
             e.shine = -32768;
             e.picture = -32768;
             e.reflection = -32768;
             e.amount = -32768;
         }},
        {"relief only, full reflection",
         TwoLights(),
         [](Picture::CEmap& e) {
             e.picture = 0;
             e.reflection = 4096;
             e.shine = 0;
         }},
    };
    std::vector<int16_t> normals;
    // 12 by 7 chosen pairs put zero, the rim, one step either side of it and the extremes of a
    // short together. The 300 scattered ones that follow reach 4500 in the first component, a
    // little past the rim, making 384 normals in all.
    for (int v : {0, 1, -1, 4095, 4096, 4097, -4096, -4097, 32767, -32768, 2048, -2047})
        for (int w : {0, 4096, -4096, 32767, -32768, 1234, -3000}) {
            normals.push_back(int16_t(v));
            normals.push_back(int16_t(w));
        }
    for (int k = 0; k < 300; ++k) {
        normals.push_back(int16_t(int((unsigned(k) * 2654435761u >> 7) % 9001u) - 4500));
        normals.push_back(int16_t(int((unsigned(k) * 40503u) % 8193u) - 4096));
    }
    const int most = int(normals.size() / 2);
    // One pixel more than there are normals, so that the longest row has room for its guard too.
    std::vector<uint32_t> pixels(size_t(most) + 1);
    const uint32_t tops[] = {0x00000000u, 0xFF000000u, 0x01000000u, 0x80000000u};
    // Every seventh pixel is white and every eleventh black, white winning where both fall, as at
    // 77. The others get scattered colours, and the four top bytes take turns throughout.
    for (int k = 0; k < most; ++k)
        pixels[size_t(k)] = tops[k % 4] | ((k % 7 == 0) ? 0x00FFFFFFu : (k % 11 == 0) ? 0u : (unsigned(k) * 2246822519u) & 0xFFFFFFu);
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        BandedClone lighting;
        // Assigning through the base copies the lighting's values and map but leaves the object a
        // BandedClone, so its get_clone_color still answers.
        static_cast<Picture::CEmap&>(lighting) = c.lighting;
        if (c.adjust != nullptr) c.adjust(lighting);
        const Picture::CEmap& e = lighting;
        for (int count : {0, 1, 3, 17, 257, most}) {
            SCOPED_TRACE(count);
            std::vector<uint32_t> row = pixels;
            // The guard sits just behind the row and replaces that pixel in the copy only. With a
            // count of 0 it is the first element, so even an empty row may write nothing.
            const uint32_t guard = row[size_t(count)] = 0x5A5A5A5Au;
            e.shade_row(normals.data(), count, row.data());
            for (int k = 0; k < count; ++k) {
                // Read from the untouched pixels, as shade_row has already written its result over
                // the row. The expected value joins the shaded lower 24 bits with this pixel's own
                // top byte.
                const uint32_t p = pixels[size_t(k)];
                const short rgb[3] = {short((p >> 16 & 0xFF) * 16), short((p >> 8 & 0xFF) * 16), short((p & 0xFF) * 16)};
                const uint32_t want = (e.xrender_shade(&normals[size_t(2 * k)], nullptr, rgb) & 0xFFFFFFu) | (p & 0xFF000000u);
                ASSERT_EQ(row[size_t(k)], want) << "pixel " << k << " normal " << normals[size_t(2 * k)] << ", "
                                                << normals[size_t(2 * k + 1)];
            }
            EXPECT_EQ(row[size_t(count)], guard) << "written past the row";
        }
    }
}

// A normal at an entry's own place reads that entry whole, at each edge and
// corner of the map too, and one beyond the rim the rim's: the map is
// filled with entries that name their row and column.
TEST(Emap, ANormalAtAnEntrysPlaceReadsThatEntryAtEveryEdge) {
    // With five entries a side the middle is 2 and the steps are exact: columns 0 to 4 lie at
    // -4096, -2048, 0, 2048 and 4096. A size that did not divide evenly would put normals between
    // entries.
    constexpr int n = 5, c = (n - 1) / 2;
    std::vector<Picture::emap_entry> map(size_t(n * n));
    // Row 3, column 4 holds 304, 3, 4 and 7. A trace of a neighbour would shift the first value by
    // column or by hundreds for a row, and the constant 7 shows that the entry is read at full
    // weight.
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) map[size_t(i * n + j)] = {{int16_t(100 * i + j), int16_t(i), int16_t(j), 7}};
    const Picture::CEmap e;
    Picture::CEmap sized = e;
    // get_emap takes the map as an argument but its side length from the object, so the two must
    // agree. The object's own map is not resized by this, and is not read here.
    sized.emap_size = n;
    // The normal's component for column (or, upward, row) k; past the rim on each side.
    const auto at = [&](int k) { return short((k - c) * 4096 / c); };
    const short beyond[2] = {-32768, 32767};
    for (int i = -1; i <= n; ++i)
        for (int j = -1; j <= n; ++j) {
            SCOPED_TRACE(::testing::Message() << "row " << i << " column " << j);
            const short x = j < 0 ? beyond[0] : j >= n ? beyond[1] : at(j);
            // Rows run downward while the normal's second component points up, hence the minus:
            // row 0 lies at 4096, and the place above it takes 32767.
            const short y = i < 0 ? beyond[1] : i >= n ? beyond[0] : short(-at(i));
            const short normal[2] = {x, y};
            Picture::emap_entry out{};
            sized.get_emap(map.data(), normal, &out);
            // Row -1 with column 5 must read the top right corner, row 0 and column 4, whose first
            // value is 4.
            const int row = std::clamp(i, 0, n - 1), column = std::clamp(j, 0, n - 1);
            EXPECT_EQ(out.e[0], 100 * row + column);
            EXPECT_EQ(out.e[1], row);
            EXPECT_EQ(out.e[2], column);
            EXPECT_EQ(out.e[3], 7);
        }
}
