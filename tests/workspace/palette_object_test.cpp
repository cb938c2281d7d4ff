// Palette objects: records packed in both byte orders, the defaults of
// unpacked layout flags and names, moves, resizes and hit tests, and the
// command they own.
#include "workspace/custom_pal_commands.h"
#include "workspace/palette_object.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

const unsigned char kName[] = "\x05Inks!";

// Rectangles are listed as top, left, bottom, right, so this frame is 20 high and 40 wide. The
// sample is returned through a copy on purpose: tests using it also depend on the copy
// constructor.
palette_obj Sample(uint32_t flags) {
    const Rect r{10, 20, 30, 60};
    palette_obj object(7, -3, flags, &r, kName);
    object.roRect = Rect{1, 2, 3, 4};
    object.stateValue = 9;
    // A copy carries every field but the fourth rectangle.
    palette_obj copy(object);
    EXPECT_EQ(copy.stateValue, 9);
    EXPECT_EQ(copy.roRect.right, 4);
    return copy;
}

TEST(PaletteObject, RecordsReadBackFromTheBigEndianModes) {
    const uint32_t flags = 0x0F00 | 0x12340000u;
    palette_obj object(7, -3, flags, nullptr, kName);
    // The constructor got no rectangle, so all four are set here. Their values differ, so two
    // rectangles exchanged while packing would show.
    object.frame = Rect{10, 20, 30, 60};
    object.updateRect = Rect{11, 21, 31, 61};
    object.roRect = Rect{1, 2, 3, 4};
    object.extraRect = Rect{-5, -6, 7, 8};
    for (short mode : {short(1), short(2)}) {
        std::vector<char> buffer(packed_palette_obj::kSize);
        // pack moves this pointer past what it wrote, 76 bytes, so records can be written one
        // after another into one buffer.
        char* out = buffer.data();
        object.pack(out, mode);
        EXPECT_EQ(out - buffer.data(), 76);
        // Big-endian: the id's high byte first, the name at 44 untouched.
        EXPECT_EQ(buffer[0], 0);
        EXPECT_EQ(buffer[1], 7);
        EXPECT_EQ(std::memcmp(buffer.data() + 44, kName, 6), 0);
        const char* in = buffer.data();
        // unpack takes the record's size off the bytes left, 76 down to 0, and advances the input
        // pointer in the same way.
        size_t left = buffer.size();
        std::unique_ptr<palette_obj> back = palette_obj::unpack(in, left);
        ASSERT_TRUE(back);
        EXPECT_EQ(left, 0u);
        EXPECT_EQ(back->objectId, 7);
        EXPECT_EQ(back->objectType, -3);
        EXPECT_EQ(back->layoutFlags, flags);
        EXPECT_EQ(back->updateRect.right, 61);
        EXPECT_EQ(back->extraRect.top, -5);
        EXPECT_EQ(std::memcmp(back->name, kName, 6), 0);
    }
    // Mode 0 keeps the machine's order, a short buffer gives nothing.
    std::vector<char> buffer(packed_palette_obj::kSize);
    char* out = buffer.data();
    object.pack(out, 0);
    int16_t id;
    // Copied with memcpy so that the two bytes are read in the machine's own order; the check for
    // 7 then holds on either kind of machine.
    std::memcpy(&id, buffer.data(), 2);
    EXPECT_EQ(id, 7);
    const char* in = buffer.data();
    // One byte short of a record. The input pointer must stay where it was, so the caller has not
    // lost its place.
    size_t left = 75;
    EXPECT_FALSE(palette_obj::unpack(in, left));
    EXPECT_EQ(in, buffer.data());
}

TEST(PaletteObject, UnpackedFlagsAndNamesGetTheirDefaults) {
    struct Case { uint32_t flags; const char* name; size_t nameBytes; uint32_t flagsRead; size_t nameLength; };
    // The flags form two pairs, 0x0800 with 0x0400 and 0x0200 with 0x0100, and a pair with neither
    // bit gets its higher one: 0 becomes 0x0A00 and 0x0100 becomes 0x0900. A name that is a single
    // carriage return reads as empty; a longer name starting with one is kept.
    const Case cases[] = {
        {0, "\x01\r", 2, 0x0A00, 0},
        {0x0500, "\x02\rx", 3, 0x0500, 2},
        {0x0100, "\x01z", 2, 0x0900, 1},
    };
    for (const Case& c : cases) {
        packed_palette_obj packed;
        palette_obj object(1, 1, c.flags, nullptr, reinterpret_cast<const unsigned char*>(c.name));
        char* out = reinterpret_cast<char*>(packed.bytes);
        object.pack(out, 1);
        const char* in = reinterpret_cast<const char*>(packed.bytes);
        palette_obj back(in);
        EXPECT_EQ(back.layoutFlags, c.flagsRead) << c.flags;
        EXPECT_EQ(back.name[0], c.nameLength) << c.flags;
    }
}

TEST(PaletteObject, MovesResizesAndHits) {
    palette_obj moved = Sample(0x0F00);
    EXPECT_EQ(moved.extraRect.bottom, 0);
    moved.extraRect = Rect{-5, -6, 7, 8};
    // The first number is horizontal and the second vertical: left goes from 20 to 25 and top from
    // 10 to 7. The other rectangles shift by the same amounts.
    moved.translate(5, -3);
    EXPECT_EQ(moved.frame.left, 25);
    EXPECT_EQ(moved.frame.top, 7);
    EXPECT_EQ(moved.roRect.right, 9);
    EXPECT_EQ(moved.extraRect.bottom, 4);
    EXPECT_EQ(moved.extraRect.top, -8);

    struct Case { uint32_t flags; Rect frame; };
    const Case cases[] = {
        {0x0F00, Rect{10, 20, 50, 70}},  // stretches, top left stays
        {0x0A00, Rect{10, 20, 30, 60}},  // pinned to the top left
        {0x0500, Rect{30, 30, 50, 70}},  // moves with the bottom right
    };
    for (const Case& c : cases) {
        palette_obj object = Sample(c.flags);
        // The parent grows by 10 across and 20 down. Stretching moves bottom from 30 to 50 and
        // right from 60 to 70; following the corner moves all four edges. updateRect ends equal to
        // the frame, while roRect keeps its place.
        object.OnParentResize(10, 20);
        EXPECT_EQ(std::memcmp(&object.frame, &c.frame, sizeof(Rect)), 0) << c.flags;
        EXPECT_EQ(std::memcmp(&object.updateRect, &c.frame, sizeof(Rect)), 0) << c.flags;
        EXPECT_EQ(object.roRect.bottom, 3);
    }

    palette_obj hit = Sample(0);
    // Points are vertical first: 15 lies between top 10 and bottom 30, and 25 between left 20 and
    // right 60.
    EXPECT_TRUE(hit.PtInside(Point{15, 25}));
    EXPECT_EQ(hit.FindObject(Point{15, 25}), &hit);
    EXPECT_FALSE(hit.PtInside(Point{2, 3})) << "the second area counts only when the object says so";
    EXPECT_EQ(hit.FindObject(Point{2, 3}), nullptr);
}

TEST(PaletteObject, OwnsItsCommandButNotACopy) {
    // Counts its destructions in the test's variable, which must outlive the object.
    struct Counted : Zantiq::Orvella::Commands::CCmdMenuCmd {
        explicit Counted(int& n) : CCmdMenuCmd("MenuEdit|Undo"), deaths(n) {}
        ~Counted() override { ++deaths; }
        int& deaths;
    };
    int deaths = 0;
    {
        auto object = std::make_unique<palette_obj>();
        object->setCommand(new Counted(deaths));
        palette_obj copy(*object);
        EXPECT_EQ(copy.getCommand(), nullptr);
        object->setCommand(new Counted(deaths));
        // Setting a second command deletes the first. The second dies with the object at the end
        // of the block, giving 2. The copy holds null, so destroying it deletes nothing.
        EXPECT_EQ(deaths, 1);
    }
    EXPECT_EQ(deaths, 2);
}

} // namespace
