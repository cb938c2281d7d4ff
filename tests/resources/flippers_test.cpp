// Tests of the classic resource byte-order converters: the type table, the stored
// layouts, the direction of counts, round trips, and records that are too short or
// carry hostile counts (run in exactly-sized heap buffers so stray accesses show).
#include "resources/byte_swap_common.h"
#include "resources/core_endian.h"
#include "resources/flippers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <utility>
#include <vector>

namespace {

// A heap block of exactly `size` bytes, so the address sanitizer sees any access
// beyond the record.
class ExactBuffer {
public:
    // A zero-size block still has a non-null address, but no byte of it may be touched.
    explicit ExactBuffer(size_t size) : mSize(size), mData(new char[size == 0 ? 0 : size]) {}
    ExactBuffer(const std::vector<unsigned char>& bytes) : ExactBuffer(bytes.size()) {
        // An empty vector may hand out a null pointer, which memcpy must not receive even for zero
        // bytes.
        if (!bytes.empty())
            std::memcpy(mData.get(), bytes.data(), bytes.size());
    }
    char* data() { return mData.get(); }
    size_t size() const { return mSize; }
    std::vector<unsigned char> bytes() const {
        return std::vector<unsigned char>(mData.get(), mData.get() + mSize);
    }
    // Whether the buffer holds exactly `bytes`.
    bool holds(const std::vector<unsigned char>& bytes) const {
        // Compares in place without making a copy, as the round-trip test calls this for thousands
        // of records.
        return bytes.size() == mSize && (mSize == 0 || std::memcmp(mData.get(), bytes.data(), mSize) == 0);
    }

private:
    size_t mSize;
    std::unique_ptr<char[]> mData;
};

// Neighbouring bytes differ by 7 modulo 256, starting 14, 21, 28 for seed 1. The bytes within a
// field are therefore all different, and a missed or misplaced reversal shows.
std::vector<unsigned char> pattern(size_t size, unsigned seed = 1) {
    std::vector<unsigned char> v(size);
    for (size_t i = 0; i < size; ++i)
        v[i] = static_cast<unsigned char>(i * 7 + seed * 13 + 1);
    return v;
}

// Field list as offset and width in bytes.
using Fields = std::vector<std::pair<size_t, size_t>>;

// Works on its own copy, so the caller's input stays available for comparison. A field listed
// twice would be turned back again.
std::vector<unsigned char> withFieldsReversed(std::vector<unsigned char> v, const Fields& fields) {
    for (auto [off, width] : fields)
        std::reverse(v.begin() + off, v.begin() + off + width);
    return v;
}

// A stride of 0 packs the fields end to end: offset 0, width 2 and count 5 give fields at 0, 2, 4,
// 6 and 8. Otherwise the stride is the distance between starts.
void add(Fields& f, size_t off, size_t width, size_t count = 1, size_t stride = 0) {
    for (size_t i = 0; i < count; ++i)
        f.push_back({off + i * (stride ? stride : width), width});
}

// Runs one conversion on an exactly sized copy. A toNative of 1 means that counts inside the
// record are still big-endian, 0 that they are native. ByteSwapper must return 1 even if it
// converts nothing.
std::vector<unsigned char> swapped(unsigned int toNative, unsigned int type,
                                   const std::vector<unsigned char>& in) {
    ExactBuffer buf(in);
    // EXPECT is used because ASSERT cannot appear in a function that returns a value.
    EXPECT_EQ(1, ByteSwapper(toNative, type, buf.size(), buf.data()));
    return buf.bytes();
}

// The four-character code of a four-letter text.
unsigned int code(const char* s) {
    // The cast to an unsigned byte comes before the shift, so a character above 127 cannot spread
    // its sign over the other bytes.
    return unsigned(uint8_t(s[0])) << 24 | unsigned(uint8_t(s[1])) << 16 |
           unsigned(uint8_t(s[2])) << 8 | unsigned(uint8_t(s[3]));
}

// Stores a count in file order, for records that are about to be read.
void put16be(std::vector<unsigned char>& v, size_t off, uint16_t x) {
    v[off] = uint8_t(x >> 8);
    v[off + 1] = uint8_t(x);
}
// Stores a count in native order, for records about to be written; the tests take the host to be
// little-endian.
void put16le(std::vector<unsigned char>& v, size_t off, uint16_t x) {
    v[off] = uint8_t(x);
    v[off + 1] = uint8_t(x >> 8);
}

} // namespace

TEST(ResourceTypeTable, HoldsTheTypesInOrder) {
    EXPECT_EQ(0x50494348u, FourCC("PICH"));
    // A zero entry closes the table, which is why real types must be non-zero.
    EXPECT_EQ(0u, gl_AppResType[kAppResTypeCount]);
    for (int i = 0; i < kAppResTypeCount; ++i)
        EXPECT_NE(0u, gl_AppResType[i]) << i;
    const std::pair<int, const char*> known[] = {
        {0, "nrct"},  {3, "FSVG"},  {41, "SESP"}, {49, "SESP"}, {62, "PICH"},
        {77, "ThSz"}, {92, "BMP "}, {91, "PNGf"}, {96, "GRST"}, {106, "CSNM"}};
    for (auto [pos, name] : known)
        EXPECT_EQ(code(name), gl_AppResType[pos]) << name;
    // SESP stands at positions 41 and 49, and the search returns the first.
    EXPECT_EQ(41, FindAppResType(FourCC("SESP")));
    // WRAP has a layout of its own but no place in the table.
    EXPECT_EQ(-1, FindAppResType(FourCC("WRAP")));
    // The search must not report the terminator as a match for 0.
    EXPECT_EQ(-1, FindAppResType(0));
}

TEST(ResourceTypeTable, InstallFlippersInstallsEveryTypeButWrap) {
    InstallFlippers();
    for (int i = 0; i < kAppResTypeCount; ++i) {
        // Both outputs start with the opposite of what is expected, so a call that fills in
        // neither is noticed.
        CoreEndianFlipProc proc = nullptr;
        void* refcon = reinterpret_cast<void*>(1);
        ASSERT_EQ(noErr, CoreEndianGetFlipper(kCoreEndianResourceManagerDomain, gl_AppResType[i],
                                              &proc, &refcon));
        EXPECT_EQ(&MyCoreEndianFlipProc, proc);
        EXPECT_EQ(nullptr, refcon);
    }
    CoreEndianFlipProc proc = nullptr;
    // A null refcon output is accepted. WRAP is absent from the table, so nothing was installed
    // for it.
    EXPECT_EQ(handlerNotFoundErr,
              CoreEndianGetFlipper(kCoreEndianResourceManagerDomain, FourCC("WRAP"), &proc, nullptr));

    // Through the service, a read resource arrives in native order.
    std::vector<unsigned char> v = {0x12, 0x34, 0x56, 0x78};
    ExactBuffer buf(v);
    // The final 0 says that the data is not yet in native order.
    EXPECT_EQ(noErr, CoreEndianFlipData(kCoreEndianResourceManagerDomain, FourCC("PCOL"), 128,
                                        buf.data(), buf.size(), 0));
    EXPECT_EQ((std::vector<unsigned char>{0x78, 0x56, 0x34, 0x12}), buf.bytes());
}

// Each fixed layout as the file format gives it: the listed fields are reversed and every
// other byte stays.
TEST(ResourceFlippers, FixedLayoutsConvertExactlyTheirFields) {
    struct Case {
        const char* type;
        size_t size;
        Fields fields;
    };
    std::vector<Case> cases;
    // Returns a reference into the newest case. The next push_back may move the vector, so each
    // layout is completed inside its own braces before another is started.
    auto c = [&](const char* t, size_t size) -> Fields& {
        cases.push_back({t, size, {}});
        return cases.back().fields;
    };
    { Fields& f = c("PCOL", 4); add(f, 0, 4); }
    { Fields& f = c("SCKS", 2); add(f, 0, 2); }
    { Fields& f = c("SLDS", 4); add(f, 0, 2, 2); }
    { Fields& f = c("CSPR", 6); add(f, 2, 4); }
    { Fields& f = c("MASK", 8); add(f, 2, 2); add(f, 4, 4); }
    { Fields& f = c("RULR", 12); add(f, 2, 2); add(f, 4, 4, 2); }
    { Fields& f = c("LITP", 10); add(f, 0, 2, 5); }
    { Fields& f = c("PPIC", 20); add(f, 0, 2, 10); }
    { Fields& f = c("P3P8", 8); add(f, 0, 2, 4); }
    { Fields& f = c("PSTS", 16); add(f, 0, 2, 5); add(f, 12, 4); }
    { Fields& f = c("SKPS", 20); add(f, 0, 4, 5); }
    { Fields& f = c("PGPS", 36); add(f, 0, 4, 9); }
    { Fields& f = c("WCPS", 24); add(f, 2, 2, 3); add(f, 8, 4, 4); }
    { Fields& f = c("FSPG", 22); add(f, 0, 2, 5); add(f, 10, 4, 3); }
    { Fields& f = c("UPPS", 48); add(f, 0, 8, 6); }
    { Fields& f = c("GGPS", 56);
      // The 8-byte values start at 2 and 10, not on multiples of 8. The bytes at 0, 18, 24 and 30,
      // and the one after each, belong to no field and must stay.
      add(f, 2, 8); add(f, 10, 8); add(f, 20, 4); add(f, 26, 4); add(f, 32, 4);
      add(f, 36, 8); add(f, 44, 8); add(f, 52, 2); add(f, 54, 2); }
    { Fields& f = c("LGPS", 62);
      // Five 8-byte values run from 8 to 47. The pairs of bytes at 0, 6, 48 and 54 are left as
      // they are.
      add(f, 2, 2, 2); add(f, 8, 8, 5); add(f, 50, 4); add(f, 56, 4); add(f, 60, 2); }
    { Fields& f = c("PGFL", 50); add(f, 34, 4); add(f, 38, 2, 4); add(f, 46, 4); }
    { Fields& f = c("ZORE", 708);
      // Two long runs stay untouched, 4 to 67 and 70 to 643.
      add(f, 2, 2); add(f, 68, 2); add(f, 644, 4); add(f, 648, 2); add(f, 650, 2);
      add(f, 656, 4); for (size_t o : {664, 668, 672, 678, 682}) add(f, o, 4);
      add(f, 690, 2); add(f, 692, 4); add(f, 698, 2); add(f, 700, 4); add(f, 706, 2); }
    { Fields& f = c("GRST", 66);
      add(f, 0, 4, 5); add(f, 20, 4, 2); add(f, 28, 2, 4); add(f, 38, 2, 4); add(f, 50, 2);
      add(f, 52, 4, 2); add(f, 60, 2); add(f, 64, 2); }
    { Fields& f = c("LIPR", 50); add(f, 0, 4, 8); add(f, 32, 2, 3); add(f, 40, 4); add(f, 44, 2, 3); }
    { Fields& f = c("SHPF", 60); add(f, 0, 4, 12); add(f, 48, 2, 4); add(f, 56, 4); }
    { Fields& f = c("IPAR", 348);
      // The 256 bytes from 32 to 287 stay as they are.
      add(f, 0, 4, 2); add(f, 12, 2); add(f, 16, 2, 2); add(f, 20, 4, 2); add(f, 28, 2, 2);
      add(f, 288, 4, 2); add(f, 296, 4, 8); add(f, 328, 4, 3); add(f, 346, 2); }
    // Both types share a single layout of 452 bytes.
    for (const char* t : {"FSVG", "BCVG"}) {
        Fields& f = c(t, 452);
        add(f, 0, 2); add(f, 2, 4, 13); add(f, 54, 2, 2); add(f, 58, 4); add(f, 62, 2, 2);
        add(f, 66, 4, 10); add(f, 106, 2, 2); add(f, 110, 4); add(f, 114, 2, 3);
        add(f, 120, 4, 4); add(f, 136, 2); add(f, 138, 4, 3); add(f, 154, 2, 3);
        add(f, 162, 4, 2); for (size_t o : {170, 172, 176, 178}) add(f, o, 2);
        add(f, 182, 4); add(f, 190, 4); add(f, 194, 2, 2);
        for (size_t o : {202, 210, 214, 218}) add(f, o, 4);
        add(f, 224, 2); add(f, 226, 4, 4); for (size_t o : {274, 354, 418}) add(f, o, 4);
        add(f, 422, 2, 2); for (size_t o : {426, 442, 446}) add(f, o, 4); add(f, 450, 2);
    }
    { Fields& f = c("FSEP", 4400);
      add(f, 0, 2, 2); add(f, 4, 12, 8); add(f, 100, 2, 10);
      // The first four blocks are 174 bytes long and the last four 294, so the starts step by 174
      // up to 1174 and by 294 after it.
      const size_t blocks[] = {478, 652, 826, 1000, 1174, 1468, 1762, 2056};
      for (int i = 0; i < 8; ++i) {
          size_t b = blocks[i];
          // A block holds a 16-bit value, three 12-byte values, four bytes that stay, then 11 or
          // 21 more 12-byte values: 42 + 11 * 12 = 174 and 42 + 21 * 12 = 294.
          add(f, b, 2); add(f, b + 2, 12, 3); add(f, b + 42, 12, i < 4 ? 11 : 21);
      }
      // The last block ends at 2056 + 294 = 2350, where four tables of 512 bytes begin. They end
      // at 4398, leaving room for the final 16-bit value.
      for (size_t t : {2350, 2862, 3374, 3886}) add(f, t, 2, 256);
      add(f, 4398, 2); }
    // Arrays and tables sized from the record.
    { Fields& f = c("BMP ", 11); add(f, 0, 4, 2); }
    { Fields& f = c("nrct", 7); add(f, 0, 2, 3); }
    { Fields& f = c("WRAP", 4); add(f, 0, 2, 2); }
    { Fields& f = c("ARPL", 40); add(f, 0, 4, 8); }
    { Fields& f = c("SCKT", 140); add(f, 64, 4); add(f, 132, 4); }
    { Fields& f = c("GUID", 36); for (size_t g = 0; g < 3; ++g) { add(f, g * 12 + 2, 4); add(f, g * 12 + 6, 4); } }
    { Fields& f = c("FENC", 35); for (size_t e = 0; e < 2; ++e) { add(f, e * 16 + 2, 2, 3); add(f, e * 16 + 8, 4, 2); } }
    { Fields& f = c("PST2", 11); add(f, 0, 2); add(f, 2, 4, 2); }
    { Fields& f = c("FLO2", 21); add(f, 0, 2); add(f, 2, 2); add(f, 6, 2); add(f, 8, 4); add(f, 12, 2, 2); add(f, 16, 2, 2); }
    { Fields& f = c("SCDA", 27); add(f, 0, 2, 8); add(f, 16, 4, 2); }

    // Some sizes end in a partial value on purpose. The 11 bytes of "BMP " hold two 32-bit values,
    // and the remaining 3 bytes must not move.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.type);
        const unsigned int type = code(k.type);
        auto in = pattern(k.size);
        auto expected = withFieldsReversed(in, k.fields);
        // The same fields are expected whether the record is read or written, so both directions
        // must give identical bytes.
        EXPECT_EQ(expected, swapped(1, type, in));
        EXPECT_EQ(expected, swapped(0, type, in));
    }
}

TEST(ResourceFlippers, GuidConvertsValuesAndLeavesGuideHeads) {
    auto in = pattern(36);
    auto out = swapped(1, FourCC("GUID"), in);
    for (size_t g = 0; g < 3; ++g) {
        // Two bytes at the start and two at the end of each 12-byte record keep their places.
        for (size_t b : {0, 1, 10, 11})
            EXPECT_EQ(in[g * 12 + b], out[g * 12 + b]);
        // The two 32-bit values sit at 2 and 6; within each, byte b must land at 3 - b.
        for (size_t o : {2, 6})
            for (size_t b = 0; b < 4; ++b)
                EXPECT_EQ(in[g * 12 + o + b], out[g * 12 + o + 3 - b]);
    }
}

TEST(ResourceFlippers, TypesWithoutLayoutAreLeftAlone) {
    // PNGf is in the type table and still has no layout, so being installed does not mean being
    // converted.
    for (const char* t : {"FSRA", "WEAV", "FSCM", "DDSS", "ABOU", "PNGf", "zzzz"}) {
        auto in = pattern(64);
        EXPECT_EQ(in, swapped(1, code(t), in)) << t;
        EXPECT_EQ(in, swapped(0, code(t), in)) << t;
    }
}

TEST(ResourceFlippers, FixedRecordsShorterThanTheirLayoutAreLeftAlone) {
    // For types with a table or pixels behind a header, the size given is that of the header, such
    // as 34 for PLOC and 8 for PICH.
    const std::pair<const char*, size_t> full[] = {
        {"PCOL", 4}, {"CSPR", 6}, {"RULR", 12}, {"PGPS", 36}, {"UPPS", 48},
        {"ZORE", 708}, {"GRST", 66}, {"LIPR", 50}, {"SHPF", 60}, {"IPAR", 348},
        {"FSVG", 452}, {"FSEP", 4400}, {"FSMX", 944}, {"FLOT", 16}, {"SCDA", 16},
        {"P3BP", 14}, {"PICH", 8}, {"ENVM", 4}, {"PLOC", 34}};
    for (auto [t, size] : full) {
        const unsigned int type = code(t);
        // One byte too few must leave the whole record alone, even the fields that would still
        // fit.
        for (size_t s : {size_t(0), size - 1}) {
            auto in = pattern(s);
            EXPECT_EQ(in, swapped(1, type, in)) << t << " " << s;
            EXPECT_EQ(in, swapped(0, type, in)) << t << " " << s;
        }
    }
}

TEST(ResourceFlippers, PixelBlocks) {
    auto rectBE = [](int16_t top, int16_t left, int16_t bottom, int16_t right, size_t size) {
        std::vector<unsigned char> v = pattern(size);
        put16be(v, 0, uint16_t(top));
        put16be(v, 2, uint16_t(left));
        put16be(v, 4, uint16_t(bottom));
        put16be(v, 6, uint16_t(right));
        return v;
    };
    Fields rectFields;
    add(rectFields, 0, 2, 4);

    // Negative area: only the Rect.
    auto neg = rectBE(10, 0, 5, 4, 40);
    // The height is 5 - 10 = -5 and the width 4, an area of -20.
    EXPECT_EQ(withFieldsReversed(neg, rectFields), swapped(1, FourCC("PICH"), neg));

    // Zero area: all trailing data as 32-bit values (a partial value stays).
    auto zero = rectBE(3, 3, 3, 9, 8 + 13);
    // The 13 trailing bytes hold three 32-bit values, and the last byte stays.
    Fields z = rectFields;
    add(z, 8, 4, 3);
    EXPECT_EQ(withFieldsReversed(zero, z), swapped(1, FourCC("RETP"), zero));

    // 2 x 3 pixels with exactly 2n trailing bytes: 16-bit values.
    auto half = rectBE(0, 0, 2, 3, 8 + 12);
    // The area is n = 6, and 12 bytes are exactly 2n, so the pixels are taken as 16-bit values.
    Fields h = rectFields;
    add(h, 8, 2, 6);
    EXPECT_EQ(withFieldsReversed(half, h), swapped(1, FourCC("SESP"), half));

    // 2 x 3 pixels with 4n bytes: 32-bit values.
    auto full = rectBE(0, 0, 2, 3, 8 + 24);
    Fields f = rectFields;
    add(f, 8, 4, 6);
    EXPECT_EQ(withFieldsReversed(full, f), swapped(1, FourCC("P3PC"), full));

    // Fewer than 2n bytes: only the Rect.
    auto few = rectBE(0, 0, 2, 3, 8 + 11);
    // Eleven bytes are one short of 2n = 12, so not even the complete pixels are converted.
    EXPECT_EQ(withFieldsReversed(few, rectFields), swapped(1, FourCC("FSBI"), few));

    // Written from native order: the area comes from the native coordinates.
    std::vector<unsigned char> nat(8 + 24);
    // Top and left are already 0 in the zero-filled vector; bottom 2 and right 3 are stored in
    // native order.
    put16le(nat, 4, 2);
    put16le(nat, 6, 3);
    // The area has to be taken before the coordinates are reversed. Afterwards they would read 512
    // by 768, far more pixels than 24 bytes can hold.
    EXPECT_EQ(withFieldsReversed(nat, f), swapped(0, FourCC("PICH"), nat));

    // ENVM: width and height, then the same rule.
    std::vector<unsigned char> env = pattern(4 + 8);
    // Two by two gives n = 4, and the 8 trailing bytes are 2n, so four 16-bit values are reversed.
    put16be(env, 0, 2);
    put16be(env, 2, 2);
    Fields e;
    add(e, 0, 2, 2);
    add(e, 4, 2, 4);
    EXPECT_EQ(withFieldsReversed(env, e), swapped(1, FourCC("ENVM"), env));
}

TEST(ResourceFlippers, CountedTablesTakeTheCountInNativeOrder) {
    // ENCV with two entries, once read (big-endian) and once written (native).
    Fields f;
    add(f, 0, 2, 2);
    // The 32-byte entries follow a 4-byte header. In each, one 32-bit value at 16 and two 16-bit
    // values at 20 are reversed and the rest stays.
    for (size_t e = 0; e < 2; ++e) {
        add(f, 4 + e * 32 + 16, 4);
        add(f, 4 + e * 32 + 20, 2, 2);
    }
    auto be = pattern(4 + 64);
    put16be(be, 0, 2);
    EXPECT_EQ(withFieldsReversed(be, f), swapped(1, FourCC("ENCV"), be));
    auto nat = pattern(4 + 64);
    put16le(nat, 0, 2);
    EXPECT_EQ(withFieldsReversed(nat, f), swapped(0, FourCC("ENCV"), nat));
    // The same bytes taken in the wrong order (512 entries) would not fit: header only.
    Fields head;
    add(head, 0, 2, 2);
    // Taken as 512, the count would need 4 + 512 * 32 = 16388 bytes, while the record has 68.
    EXPECT_EQ(withFieldsReversed(nat, head), swapped(1, FourCC("ENCV"), nat));

    // P5RE: count below 1 converts only the first four bytes.
    auto p5 = pattern(4 + 42);
    // As a signed 16-bit number 0xFFFF is -1, which must not be taken for 65535 entries.
    put16be(p5, 0, 0xFFFF);
    EXPECT_EQ(withFieldsReversed(p5, head), swapped(1, FourCC("P5RE"), p5));
    put16be(p5, 0, 1);
    Fields p;
    add(p, 0, 2, 2);
    // In the single 42-byte entry, six 32-bit values start after its first 10 bytes, and its last
    // 8 bytes stay.
    add(p, 4 + 10, 4, 6);
    EXPECT_EQ(withFieldsReversed(p5, p), swapped(1, FourCC("P5RE"), p5));
}

TEST(ResourceFlippers, SavedStrokeEntrySizeFollowsTheCount) {
    // 38 bytes whose count reads 1 one way and 256 the other: one 36-byte entry.
    Fields one;
    add(one, 0, 2);
    // Eight 32-bit values cover 32 of the entry's 36 bytes; its last four stay.
    add(one, 2, 4, 8);
    // All four pairings of stored count and direction must convert the same fields, so the
    // direction alone cannot decide how the count is read. One entry fits, 2 + 36 = 38, while 256
    // entries do not.
    for (bool bigEndianCount : {true, false}) {
        auto v = pattern(38);
        if (bigEndianCount)
            put16be(v, 0, 1);
        else
            put16le(v, 0, 1);
        EXPECT_EQ(withFieldsReversed(v, one), swapped(1, FourCC("STRK"), v));
        EXPECT_EQ(withFieldsReversed(v, one), swapped(0, FourCC("STRK"), v));
    }
    // Two 28-byte entries.
    auto two = pattern(2 + 56);
    put16be(two, 0, 2);
    Fields t;
    add(t, 0, 2);
    // With two entries the 56 bytes divide into 28 each, and here all fourteen 32-bit values are
    // reversed with no bytes left over.
    add(t, 2, 4, 14);
    EXPECT_EQ(withFieldsReversed(two, t), swapped(1, FourCC("STRK"), two));
    // A size that fits neither reading: only the count.
    auto odd = pattern(2 + 50);
    // Fifty bytes cannot be divided into 3 equal entries, nor into the 768 that the other byte
    // order would give.
    put16be(odd, 0, 3);
    Fields c;
    add(c, 0, 2);
    EXPECT_EQ(withFieldsReversed(odd, c), swapped(1, FourCC("STRK"), odd));
}

TEST(ResourceFlippers, LocatorTable) {
    Fields header;
    add(header, 0, 2);
    add(header, 2, 2);
    add(header, 4, 2, 4);
    add(header, 12, 2, 4);
    add(header, 20, 2);
    add(header, 22, 2, 4);
    // Bytes 30 and 31 are skipped, so the last header value starts at 32 and the entries at 34.
    add(header, 32, 2);
    Fields all = header;
    for (size_t e = 0; e < 2; ++e) {
        size_t b = 34 + e * 492;
        add(all, b, 2, 3);
        add(all, b + 8, 2);
        add(all, b + 10, 2, 4);
        // The 47 slots of 10 bytes run from 18 to 487 within the entry, and two 16-bit values
        // complete its 492 bytes. In each slot, the two bytes after the 32-bit value stay.
        for (size_t s = 0; s < 47; ++s) {
            add(all, b + 18 + s * 10, 4);
            add(all, b + 18 + s * 10 + 6, 2, 2);
        }
        add(all, b + 488, 2, 2);
    }
    auto v = pattern(34 + 2 * 492);
    put16be(v, 2, 2);
    EXPECT_EQ(withFieldsReversed(v, all), swapped(1, FourCC("PLOC"), v));
    auto n = pattern(34 + 2 * 492);
    put16le(n, 2, 2);
    EXPECT_EQ(withFieldsReversed(n, all), swapped(0, FourCC("PLOC"), n));
    // Entries that do not all fit: the header only.
    auto shortRec = pattern(34 + 2 * 492 - 1);
    put16be(shortRec, 2, 2);
    EXPECT_EQ(withFieldsReversed(shortRec, header), swapped(1, FourCC("PLOC"), shortRec));
}

TEST(ResourceFlippers, SeparationMatrix) {
    Fields fixed;
    add(fixed, 0, 2, 2);
    add(fixed, 68, 12, 2);
    add(fixed, 92, 12, 4);
    // Sixteen groups of three 12-byte values run from 204 to 780, where the next run of twelve
    // begins. The fixed part ends at 932 + 12 = 944, the smallest size that is converted.
    for (size_t g = 0; g < 16; ++g)
        add(fixed, 204 + 36 * g, 12, 3);
    add(fixed, 780, 12, 12);
    add(fixed, 924, 2, 4);
    add(fixed, 932, 12);

    // n = 2: eight cells of four 16-bit values from 1436.
    auto v = pattern(1436 + 64);
    put16be(v, 2, 2);
    Fields all = fixed;
    // Eight cells of 8 bytes need 64 bytes, exactly what follows 1436.
    add(all, 1436, 2, 32);
    EXPECT_EQ(withFieldsReversed(v, all), swapped(1, FourCC("FSMX"), v));

    // n = 0: nothing from 944 on.
    auto z = pattern(1436 + 64);
    put16le(z, 2, 0);
    EXPECT_EQ(withFieldsReversed(z, fixed), swapped(0, FourCC("FSMX"), z));

    // n = 3 but room for two: the cells stay.
    auto big = pattern(1436 + 64);
    put16be(big, 2, 3);
    // The cells are converted all together or not at all, so the eight that would fit are left
    // alone as well.
    EXPECT_EQ(withFieldsReversed(big, fixed), swapped(1, FourCC("FSMX"), big));
}

TEST(ResourceFlippers, BlockP3BPConvertsItsPixelsOnlyForAZeroLeadByte) {
    Fields head;
    // The first two bytes belong to no field, the lead byte among them.
    add(head, 2, 4, 2);
    add(head, 10, 2, 2);
    auto v = pattern(14 + 9);
    v[0] = 0;
    Fields all = head;
    // Nine trailing bytes give two 32-bit pixels and one byte that stays.
    add(all, 14, 4, 2);
    EXPECT_EQ(withFieldsReversed(v, all), swapped(1, FourCC("P3BP"), v));
    // Nothing but the lead byte changes, so the different result can come only from it.
    v[0] = 1;
    EXPECT_EQ(withFieldsReversed(v, head), swapped(1, FourCC("P3BP"), v));
}

TEST(ResourceFlippers, TypeIndexFormAndCoreEndianForm) {
    auto in = pattern(4);
    int pcol = FindAppResType(FourCC("PCOL"));
    ASSERT_GE(pcol, 0);
    ExactBuffer a(in);
    // The cast picks the overload: an unsigned short is a position in the type table, an unsigned
    // int a four-character code.
    EXPECT_EQ(1, ByteSwapper(1u, static_cast<unsigned short>(pcol), a.size(), a.data()));
    EXPECT_EQ(swapped(1, FourCC("PCOL"), in), a.bytes());
    ExactBuffer b(in);
    // PCOL is a single 32-bit value without a count, so the direction makes no difference.
    EXPECT_EQ(1, myAppByteSwap(0u, static_cast<unsigned short>(pcol), b.size(), b.data()));
    EXPECT_EQ(a.bytes(), b.bytes());
    // A position past the table converts nothing.
    for (int pos : {kAppResTypeCount, 500, 65535}) {
        // The position equal to the count is the zero terminator, the nearest one that must
        // convert nothing.
        const auto idx = static_cast<unsigned short>(pos);
        ExactBuffer c(in);
        EXPECT_EQ(1, ByteSwapper(1u, idx, c.size(), c.data()));
        EXPECT_EQ(in, c.bytes());
    }
    // The flipper proc: a non-zero currently-native flag means the count is read as is.
    auto nat = pattern(4 + 32);
    put16le(nat, 0, 1);
    ExactBuffer d(nat);
    // The flag has the opposite sense to the first argument of ByteSwapper: 1 here corresponds to
    // 0 there.
    EXPECT_EQ(noErr, MyCoreEndianFlipProc(FourCC("rsrc"), FourCC("ENCV"), 128, d.data(),
                                          d.size(), 1, nullptr));
    EXPECT_EQ(swapped(0, FourCC("ENCV"), nat), d.bytes());
    // A null pointer with size 0 is accepted and reports success, both here and in ByteSwapper.
    EXPECT_EQ(noErr, MyCoreEndianFlipProc(FourCC("rsrc"), FourCC("ENCV"), 128, nullptr, 0, 0, nullptr));
    EXPECT_EQ(1, ByteSwapper(1u, FourCC("PICH"), 0, nullptr));
}

// Every installed type, and WRAP, for many sizes and contents: writing then reading
// restores every byte, and nothing outside the exact buffer is touched.
TEST(ResourceFlippers, RoundTripsAndHostileRecords) {
    std::vector<unsigned int> types(gl_AppResType, gl_AppResType + kAppResTypeCount);
    types.push_back(FourCC("WRAP"));
    std::vector<size_t> sizes;
    // Small sizes are tried without gaps, covering records that end inside a header or a first
    // entry.
    for (size_t s = 0; s <= 130; ++s)
        sizes.push_back(s);
    // Sizes on both sides of a layout's end test its length checks; 526, for instance, is a PLOC
    // header of 34 plus one entry of 492.
    for (size_t base : {348, 452, 492, 526, 708, 944, 1436, 1444, 1500, 4400})
        for (size_t s = base - 3; s <= base + 3; ++s)
            sizes.push_back(s);
    // Random contents are slices of one random pool, at a random offset for
    // each record, so that every record still gets bytes of its own.
    std::mt19937 rng(12345);
    const size_t largest = *std::max_element(sizes.begin(), sizes.end());
    // The pool is larger than the largest record, so the choice of offset below has room to vary
    // at every size.
    std::vector<unsigned char> pool(largest * 4);
    for (size_t i = 0; i < pool.size(); ++i)
        pool[i] = uint8_t(rng());
    for (unsigned int type : types) {
        for (size_t size : sizes) {
            // The first two fills read the same in either byte order: 0xFF turns 16-bit counts
            // into -1 and 0x7F turns them into 32639. The third fill is random.
            for (int fill = 0; fill < 3; ++fill) {
                std::vector<unsigned char> in(size);
                if (size != 0 && fill == 2)
                    std::memcpy(in.data(), pool.data() + rng() % (pool.size() - size + 1), size);
                else if (size != 0)
                    std::memset(in.data(), fill == 0 ? 0xFF : 0x7F, size);
                ExactBuffer buf(in);
                // Writing takes counts in native order and leaves them big-endian, which is how
                // the next call expects them. If the two calls read a count differently, they
                // would convert different stretches and the record would not return.
                ByteSwapper(0u, type, buf.size(), buf.data());
                ByteSwapper(1u, type, buf.size(), buf.data());
                ASSERT_TRUE(buf.holds(in)) << std::hex << type << std::dec << " size " << size;
                // Reading then writing restores too.
                ByteSwapper(1u, type, buf.size(), buf.data());
                // The opposite order is a separate test, because the first call now takes its
                // counts as big-endian.
                ByteSwapper(0u, type, buf.size(), buf.data());
                ASSERT_TRUE(buf.holds(in)) << std::hex << type << std::dec << " size " << size;
            }
        }
    }
}

TEST(ByteSwapPrimitives, SingleValues) {
    unsigned short w = 0x1234;
    Wmb_ByteSwapWORD(&w);
    EXPECT_EQ(0x3412, w);
    int i = 0x11223344;
    Wmb_ByteSwapINT(&i);
    EXPECT_EQ(0x44332211, i);
    float f;
    uint32_t fb = 0x3F800000;
    std::memcpy(&f, &fb, 4);
    Wmb_ByteSwapFLOAT(&f);
    // Patterns go in and out through memcpy and are compared as integers, because a reversed float
    // may not be an ordinary number.
    std::memcpy(&fb, &f, 4);
    EXPECT_EQ(0x0000803Fu, fb);
    double d;
    uint64_t db = 0x0102030405060708ull;
    std::memcpy(&d, &db, 8);
    Wmb_ByteSwapDOUBLE(&d);
    std::memcpy(&db, &d, 8);
    EXPECT_EQ(0x0807060504030201ull, db);

    // The stored 32-bit long: only four bytes at the pointer.
    unsigned char longBytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // A long may take 8 bytes in memory, but the stored value has 4; bytes 5 to 8 act as guards.
    Wmb_ByteSwapLONG(reinterpret_cast<long*>(longBytes));
    EXPECT_EQ((std::vector<unsigned char>{4, 3, 2, 1, 5, 6, 7, 8}),
              std::vector<unsigned char>(longBytes, longBytes + 8));

    double881 x;
    unsigned char xb[12];
    for (int k = 0; k < 12; ++k)
        xb[k] = uint8_t(k);
    std::memcpy(&x, xb, 12);
    // All 12 bytes are reversed as one value, so byte k ends up at 11 - k.
    Wmb_ByteSwap881(&x);
    std::memcpy(xb, &x, 12);
    for (int k = 0; k < 12; ++k)
        EXPECT_EQ(11 - k, xb[k]);

    Rect r{0x0102, 0x0304, 0x0506, 0x0708};
    // Each coordinate is reversed in its own place, and their order does not change.
    Wmb_ByteSwapRect(&r);
    EXPECT_EQ(0x0201, r.top);
    EXPECT_EQ(0x0403, r.left);
    EXPECT_EQ(0x0605, r.bottom);
    EXPECT_EQ(0x0807, r.right);

    const unsigned char src[8] = {0xFF, 0xFE, 0x00, 0x10, 0x01, 0x00, 0x7F, 0xFF};
    Rect g{};
    // Reads four big-endian values from raw bytes into a separate Rect: FF FE is -2 and 01 00 is
    // 256.
    Wmb_GetByteSwapRect(src, g);
    EXPECT_EQ(-2, g.top);
    EXPECT_EQ(16, g.left);
    EXPECT_EQ(256, g.bottom);
    EXPECT_EQ(32767, g.right);
}

TEST(ByteSwapPrimitives, ArraysTakeLengthsInBytes) {
    // Seven bytes: one 32-bit value, the last three bytes stay.
    ExactBuffer b(std::vector<unsigned char>{1, 2, 3, 4, 5, 6, 7});
    Wmb_ByteSwapINTS(reinterpret_cast<int*>(b.data()), 7);
    EXPECT_EQ((std::vector<unsigned char>{4, 3, 2, 1, 5, 6, 7}), b.bytes());
    ExactBuffer l(std::vector<unsigned char>{1, 2, 3, 4, 5, 6, 7, 8, 9});
    // The step is 4 bytes whatever the size of a long, so 9 bytes hold two values and one byte
    // stays.
    Wmb_ByteSwapLONGS(reinterpret_cast<long*>(l.data()), 9);
    EXPECT_EQ((std::vector<unsigned char>{4, 3, 2, 1, 8, 7, 6, 5, 9}), l.bytes());

    // Words: the vector steps and the scalar tail agree, at any alignment and length.
    for (size_t offset : {0, 1}) {
        // The lengths lie on, just below and just above multiples of 32, with odd ones among them.
        for (size_t bytes : {0, 1, 2, 31, 32, 33, 64, 65, 97, 130}) {
            // With an offset of 1, the words start at an odd address, and the byte in front
            // becomes a guard that must not change.
            ExactBuffer w(pattern(offset + bytes));
            auto expected = w.bytes();
            // Testing k + 1 leaves out an odd last byte, so 33 bytes give 16 swaps, and it also
            // copes with a length of 0, where bytes - 1 would wrap around.
            for (size_t k = 0; k + 1 < bytes; k += 2)
                std::swap(expected[offset + k], expected[offset + k + 1]);
            Wmb_ByteSwapWORDS(reinterpret_cast<unsigned short*>(w.data() + offset), bytes);
            EXPECT_EQ(expected, w.bytes()) << offset << " " << bytes;
        }
    }
}
