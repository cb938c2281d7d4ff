// The document's guide settings: stored records read back unchanged, wrong
// lengths and unusable values refused, and the grids following size changes,
// flips and rotations.
#include <cmath>
#include <cstring>
#include <numbers>

#include "picture/guide_settings.h"
#include "picture/guide_tools_neighbour.h"
#include "picture_fixture.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace {

// Drives the guide record writer and reader as a pair, then the grids' own pad, flip and rotate
// calls. A typical record test switches a guide on in the fixture's canvas, writes it to bytes,
// alters or cuts those bytes, and reads them into a second canvas, whose fields show what the
// reader applied. Switching on comes first, because a guide that is off yields no record. The byte
// helpers place values at fixed offsets, so these tests also pin the record layout. The geometry
// tests need no bytes: they set the document's new size first and then call the grid method.
constexpr double kPi = std::numbers::pi;

// The members are protected because each TEST_F body is a class derived from this one. The two
// byte writers are static so that the lambdas in the table of spoiled records can call them
// without a capture, which lets those lambdas convert to plain function pointers.
class GuideSettingsTest : public PictureTest {
protected:
    // The stored form of one record of `doc`, which must be written.
    std::vector<uint8_t> Stored(FourCharCode type) {
        std::vector<uint8_t> bytes;
        // ASSERT_TRUE would not compile here, since it returns without a value. After a failure
        // the test therefore carries on with whatever the writer left in the vector.
        EXPECT_TRUE(write_guide_record(doc, type, bytes));
        return bytes;
    }
    // Writes over eight bytes already present and does not grow the vector, so at + 8 must lie
    // within it. Byte i is taken from the value by shifting, lowest first, which makes the result
    // the same on any host. With big set, the lowest byte lands at at + 7; otherwise it lands at
    // at.
    static void PutDouble(std::vector<uint8_t>& bytes, size_t at, double v, bool big) {
        uint64_t bits;
        std::memcpy(&bits, &v, 8);
        for (int i = 0; i < 8; ++i) bytes[at + size_t(big ? 7 - i : i)] = uint8_t(bits >> (8 * i));
    }
    // Big-endian only: PutU32(b, 4, 8) leaves 0, 0, 0, 8 in bytes 4 to 7. Negative fields are
    // written as their two's complement, so 0xFFFFFFFF stands for -1.
    static void PutU32(std::vector<uint8_t>& bytes, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes[at + size_t(3 - i)] = uint8_t(v >> (8 * i));
    }
    // Google Test builds a new fixture for each test, so this canvas starts at its defaults and no
    // test sees another's changes.
    Picture::canvas doc{false};
};

TEST_F(GuideSettingsTest, DisabledGuidesAreNotStoredAndNewCanvasesKeepTheirDefaults) {
    std::vector<uint8_t> bytes;
    for (FourCharCode type : {Picture::kGoldenGridType, Picture::kLayoutGridType, Picture::kPerspectiveGridType, Picture::kSymmetryType})
        EXPECT_FALSE(write_guide_record(doc, type, bytes));
    // The same vector went through all four refused writes, so this also shows that a refusal
    // appends nothing.
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(doc.golden_grid.orientation, 2);
    EXPECT_EQ(doc.golden_grid.size, 100.0);
    EXPECT_EQ(doc.golden_grid.opacity, 75);
    EXPECT_EQ(doc.golden_grid.levels, 15);
    EXPECT_EQ(doc.layout_grid.vertical_divisions, 3);
    EXPECT_FALSE(doc.perspective_guides.in_use);
    EXPECT_TRUE(doc.perspective_guides.horizon_visible);
    // Comparing the bits holds the two float defaults to their exact value, with no rounding
    // allowance. The first pattern is 0.15f, which the read-back test expects again.
    uint32_t bits;
    std::memcpy(&bits, &doc.perspective_guides.secondary_line_opacity, 4);
    EXPECT_EQ(bits, 0x3E19999Au);
    std::memcpy(&bits, &doc.perspective_guides.secondary_line_density, 4);
    EXPECT_EQ(bits, 0x3E490FDBu);
}

TEST_F(GuideSettingsTest, RecordsReadBackUnchanged) {
    // Each guide needs its own switch set here, or the writer would refuse its record and Stored
    // would fail the test.
    doc.golden_grid_enabled = true;
    doc.golden_grid.orientation = 5;
    doc.golden_grid.size = 61.8;
    doc.golden_grid.location_h = -0.25;
    doc.golden_grid.spiral_on = false;
    doc.layout_grid_enabled = true;
    doc.layout_grid.size_linked = true;
    doc.layout_grid.angle = 1.25;
    doc.layout_grid.horizontal_divisions = 7;
    doc.perspective_guides.in_use = true;
    doc.perspective_guides.num_points = 2;
    doc.perspective_guides.points[1].num_control_points = 2;
    // In 16.16 fixed point these are 1.0 and -2.5. The negative one shows that the sign survives
    // the trip.
    doc.perspective_guides.points[1].position = {0x10000, -0x28000};
    doc.symmetry.symmetricalPainting = true;
    doc.symmetry.paintingMode = 1;
    doc.symmetry.segmentNumber = 8;
    doc.symmetry.centre_h = 120.5;

    // One canvas takes all four records in turn and is checked only afterwards, so a record that
    // overwrote another guide's fields would show up below.
    Picture::canvas copy(false);
    for (FourCharCode type : {Picture::kGoldenGridType, Picture::kLayoutGridType, Picture::kPerspectiveGridType, Picture::kSymmetryType}) {
        const std::vector<uint8_t> bytes = Stored(type);
        EXPECT_EQ(Picture::read_guide_record(copy, type, bytes.data(), bytes.size()),
                  Picture::guide_record_status::ok);
    }
    EXPECT_TRUE(copy.golden_grid_enabled);
    EXPECT_EQ(copy.golden_grid.orientation, 5);
    // Exact comparison is intended although 61.8 has no exact binary form: the record carries the
    // full double, so not even the last bit may change.
    EXPECT_EQ(copy.golden_grid.size, 61.8);
    EXPECT_EQ(copy.golden_grid.location_h, -0.25);
    EXPECT_FALSE(copy.golden_grid.spiral_on);
    EXPECT_TRUE(copy.layout_grid.size_linked);
    EXPECT_EQ(copy.layout_grid.angle, 1.25);
    EXPECT_EQ(copy.layout_grid.horizontal_divisions, 7);
    EXPECT_TRUE(copy.perspective_guides.in_use);
    EXPECT_EQ(copy.perspective_guides.num_points, 2);
    EXPECT_EQ(copy.perspective_guides.points[1].position.y, -0x28000);
    // This test never sets the opacity; it is the default that was written out and must come back
    // exactly.
    EXPECT_EQ(copy.perspective_guides.secondary_line_opacity, 0.15f);
    EXPECT_EQ(copy.symmetry.paintingMode, 1);
    EXPECT_EQ(copy.symmetry.segmentNumber, 8);
    EXPECT_EQ(copy.symmetry.centre_h, 120.5);
}

TEST_F(GuideSettingsTest, LayoutRecordMixesByteOrders) {
    doc.layout_grid_enabled = true;
    const std::vector<uint8_t> bytes = Stored(Picture::kLayoutGridType);
    ASSERT_EQ(bytes.size(), Picture::kLayoutGridBytes);
    // The double 100.0 has the bits 0x4059000000000000, so 0x59, 0x40 at the end means lowest byte
    // first. The integers around it are stored highest byte first, as the next checks show with 3
    // as 0x00, 0x03.
    const std::vector<uint8_t> size(bytes.begin() + 16, bytes.begin() + 24);
    EXPECT_EQ(size, (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0x59, 0x40}));
    EXPECT_EQ(bytes[4], 0x00);
    EXPECT_EQ(bytes[5], 0x03);
    EXPECT_EQ(bytes[3], 0x01); // enabled, big-endian
}

TEST_F(GuideSettingsTest, LayoutAngleIsBroughtIntoOneTurn) {
    struct Case {
        double stored, read;
    };
    // One turn is added or taken off: 7.0 becomes about 0.717 and -1.0 about 5.283. Exactly one
    // turn stays as it is and does not become 0, so the range is closed at its upper end.
    const Case cases[] = {{7.0, 7.0 - 2 * kPi}, {-1.0, 2 * kPi - 1.0}, {2 * kPi, 2 * kPi},
                          {0.5, 0.5}};
    doc.layout_grid_enabled = true;
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = Stored(Picture::kLayoutGridType);
        // The angle goes straight into the bytes, at offset 48 and lowest byte first, so that it
        // is the reader that meets a value outside one turn.
        PutDouble(bytes, 48, c.stored, false);
        Picture::canvas copy(false);
        ASSERT_EQ(read_guide_record(copy, Picture::kLayoutGridType, bytes.data(), bytes.size()),
                  Picture::guide_record_status::ok);
        EXPECT_DOUBLE_EQ(copy.layout_grid.angle, c.read) << c.stored;
    }
    // Far outside one turn still ends, inside one turn.
    const double far = Picture::normalize_guide_angle(1e300);
    // Taking off one turn at a time could not get here: near 1e300 neighbouring doubles lie much
    // further apart than 2 * kPi, so each subtraction would leave the value unchanged. Only the
    // range is checked, not a particular angle.
    EXPECT_GE(far, 0.0);
    EXPECT_LE(far, 2 * kPi);
}

TEST_F(GuideSettingsTest, WrongLengthsAreRefusedAndLeaveTheGuide) {
    doc.golden_grid_enabled = doc.layout_grid_enabled = true;
    doc.perspective_guides.in_use = true;
    doc.symmetry.symmetricalPainting = true;
    struct Case {
        FourCharCode type;
        size_t length;
        Picture::guide_record_status status;
    };
    // The golden record is 68 bytes, so 67 and 69 miss it by one on either side. A perspective
    // record may vary in length but must hold its 58-byte fixed part and at least one 30-byte
    // point, which makes 88 the shortest accepted.
    const Case cases[] = {
        {Picture::kGoldenGridType, 67, Picture::guide_record_status::wrong_length},
        {Picture::kGoldenGridType, 69, Picture::guide_record_status::wrong_length},
        {Picture::kLayoutGridType, 73, Picture::guide_record_status::wrong_length},
        {Picture::kSymmetryType, 41, Picture::guide_record_status::wrong_length},
        {Picture::kSymmetryType, 0, Picture::guide_record_status::wrong_length},
        {Picture::kPerspectiveGridType, 87, Picture::guide_record_status::wrong_length},
        {Picture::kPerspectiveGridType, 88, Picture::guide_record_status::ok},
        {FourCC("XXXX"), 10, Picture::guide_record_status::unknown_type},
    };
    for (const Case& c : cases) {
        // The zeros behind the stored record supply the extra bytes for the lengths that are too
        // long, so those inputs are a valid record with a tail. For a type that writes nothing,
        // the input is all zeros.
        std::vector<uint8_t> bytes(200, 0);
        std::vector<uint8_t> stored;
        if (write_guide_record(doc, c.type, stored)) std::copy(stored.begin(), stored.end(), bytes.begin());
        // Only `length` bytes are handed over: ASan sees any read past them.
        std::vector<uint8_t> exact(bytes.begin(), bytes.begin() + long(c.length));
        Picture::canvas copy(false);
        EXPECT_EQ(Picture::read_guide_record(copy, c.type, exact.data(), exact.size()), c.status)
            << guide_record_status_text(c.status) << " " << c.length;
        if (c.status != Picture::guide_record_status::ok) {
            EXPECT_FALSE(copy.golden_grid_enabled);
            EXPECT_FALSE(copy.perspective_guides.in_use);
        }
    }
    Picture::canvas copy(false);
    // The length is the right one here, so it is the null pointer alone that gets the record
    // refused.
    EXPECT_EQ(read_guide_record(copy, Picture::kGoldenGridType, nullptr, 68),
              Picture::guide_record_status::wrong_length);
}

TEST_F(GuideSettingsTest, ShortPerspectiveRecordReadsOnlyThePointsItHolds) {
    doc.perspective_guides.in_use = true;
    doc.perspective_guides.num_points = 3;
    for (int i = 0; i < 3; ++i) doc.perspective_guides.points[i].position = {i + 1, i + 1};
    std::vector<uint8_t> bytes = Stored(Picture::kPerspectiveGridType);
    bytes.resize(88); // the fixed part and one point record; the count still says 3
    Picture::canvas copy(false);
    // A marker that the record cannot contain: the second point was stored as 2, so 77 afterwards
    // proves the reader left that point alone.
    copy.perspective_guides.points[1].position = {77, 77};
    ASSERT_EQ(read_guide_record(copy, Picture::kPerspectiveGridType, bytes.data(), bytes.size()),
              Picture::guide_record_status::ok);
    EXPECT_EQ(copy.perspective_guides.points[0].position.x, 1);
    EXPECT_EQ(copy.perspective_guides.points[1].position.x, 77); // kept
    // The count is cut from the stored 3 to the one point that was present, so later code does not
    // take the untouched points for stored ones.
    EXPECT_EQ(copy.perspective_guides.num_points, 1);
}

TEST_F(GuideSettingsTest, UnusableValuesRefuseTheWholeRecord) {
    doc.golden_grid_enabled = doc.layout_grid_enabled = true;
    doc.perspective_guides.in_use = true;
    doc.symmetry.symmetricalPainting = true;
    struct Case {
        const char* what;
        FourCharCode type;
        void (*spoil)(std::vector<uint8_t>&);
    };
    // Each entry spoils one field of an otherwise valid record, using that field's own offset and
    // byte order; the layout angle is the one written lowest byte first. The value -1e300 is a
    // finite double, but a float ends near 3.4e38. Point records begin at byte 58, so 58 + 2 is
    // the first point's control point count.
    const Case cases[] = {
        {"golden size not a number", Picture::kGoldenGridType,
         [](std::vector<uint8_t>& b) { PutDouble(b, 8, std::nan(""), true); }},
        {"golden orientation 8", Picture::kGoldenGridType, [](std::vector<uint8_t>& b) { PutU32(b, 4, 8); }},
        {"golden orientation -1", Picture::kGoldenGridType, [](std::vector<uint8_t>& b) { PutU32(b, 4, 0xFFFFFFFFu); }},
        {"layout angle infinite", Picture::kLayoutGridType,
         [](std::vector<uint8_t>& b) { PutDouble(b, 48, INFINITY, false); }},
        {"negative point count", Picture::kPerspectiveGridType,
         [](std::vector<uint8_t>& b) { PutU32(b, 54, 0xFFFFFFFFu); }},
        {"negative vanishing points", Picture::kPerspectiveGridType,
         [](std::vector<uint8_t>& b) { PutU32(b, 6, 0x80000000u); }},
        {"perspective opacity past a float's range", Picture::kPerspectiveGridType,
         [](std::vector<uint8_t>& b) { PutDouble(b, 26, -1e300, true); }},
        {"three control points", Picture::kPerspectiveGridType,
         [](std::vector<uint8_t>& b) { PutU32(b, 58 + 2, 3); }},
        {"negative segments", Picture::kSymmetryType,
         [](std::vector<uint8_t>& b) { PutU32(b, 22, 0xFFFFFFF0u); }},
        {"symmetry centre not a number", Picture::kSymmetryType,
         [](std::vector<uint8_t>& b) { PutDouble(b, 26, std::nan(""), true); }},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = Stored(c.type);
        c.spoil(bytes);
        Picture::canvas copy(false);
        EXPECT_EQ(Picture::read_guide_record(copy, c.type, bytes.data(), bytes.size()),
                  Picture::guide_record_status::out_of_range)
            << c.what;
        // The stored bytes have the guide switched on, so a reader that applied fields before
        // checking them all would leave one of these flags set.
        EXPECT_FALSE(copy.golden_grid_enabled) << c.what;
        EXPECT_FALSE(copy.layout_grid_enabled) << c.what;
        EXPECT_FALSE(copy.perspective_guides.in_use) << c.what;
        EXPECT_FALSE(copy.symmetry.symmetricalPainting) << c.what;
    }
}

TEST_F(GuideSettingsTest, SymmetryModeOutsideTheTwoKeepsTheModeAndAppliesTheRest) {
    doc.symmetry.symmetricalPainting = true;
    doc.symmetry.segmentNumber = 5;
    std::vector<uint8_t> bytes = Stored(Picture::kSymmetryType);
    // The first two bytes hold the mode, highest byte first, so this stores mode 2. Unlike the
    // values in the test above, it does not refuse the record.
    bytes[0] = 0;
    bytes[1] = 2;
    Picture::canvas copy(false);
    // Starting from 1 tells a kept mode apart from both the stored 2 and a reset to 0.
    copy.symmetry.paintingMode = 1;
    ASSERT_EQ(read_guide_record(copy, Picture::kSymmetryType, bytes.data(), bytes.size()),
              Picture::guide_record_status::ok);
    EXPECT_EQ(copy.symmetry.paintingMode, 1);
    EXPECT_TRUE(copy.symmetry.symmetricalPainting);
    // The planes are derived from what was read: five kaleidoscope segments.
    EXPECT_EQ(copy.symmetry.planeCount, 5);
}

TEST_F(GuideSettingsTest, PaddingKeepsLengthsAndPlaces) {
    doc.golden_grid_enabled = doc.layout_grid_enabled = true;
    doc.layout_grid.size_linked = true;
    doc.width = 150; // 100 x 100 padded by 50 on the left
    doc.height = 100;
    doc.PadGoldenGrid(0, 50, 0, 0);
    doc.PadLayoutGrid(0, 50, 0, 0);
    // Location is a fraction of the document measured from its centre. The old centre now lies at
    // 50 + 50 = 100 and the new one at 75, so the offset is 25 / 150. Size is a percentage, so the
    // same length becomes 100 * 100 / 150.
    EXPECT_NEAR(doc.golden_grid.location_h, 0.16667, 1e-4);
    EXPECT_NEAR(doc.golden_grid.size, 66.667, 1e-3);
    EXPECT_EQ(doc.golden_grid.location_v, 0.0);
    EXPECT_NEAR(doc.layout_grid.horizontal_size, 66.667, 1e-3);
    EXPECT_EQ(doc.layout_grid.vertical_size, 100.0);
    // Only the width changed, so the two percentages now differ and the link between them has to
    // be dropped.
    EXPECT_FALSE(doc.layout_grid.size_linked);

    Picture::canvas off(false);
    off.width = 150;
    off.height = 100;
    off.PadGoldenGrid(0, 50, 0, 0);
    off.FlipGoldenGrid(true);
    off.RotateGoldenGrid(kPi / 2, 100, 150);
    EXPECT_EQ(off.golden_grid.size, 100.0); // disabled: unchanged
    EXPECT_EQ(off.golden_grid.orientation, 2);
    EXPECT_EQ(off.golden_grid.angle, 0.0);
}

TEST_F(GuideSettingsTest, FlipsMapTheOrientation) {
    struct Case {
        int8_t before;
        bool horizontal;
        int8_t after;
    };
    // Within 0 to 7 these pairs match an exclusive or with 4 for a horizontal flip (7 gives 3) and
    // with 6 for a vertical one (5 gives 3). The value 9 is outside that range and passes through
    // unchanged.
    const Case cases[] = {{0, true, 4}, {1, true, 5}, {2, true, 6}, {7, true, 3},
                          {0, false, 6}, {2, false, 4}, {5, false, 3}, {9, true, 9}};
    for (const Case& c : cases)
        EXPECT_EQ(Picture::flip_golden_orientation(c.before, c.horizontal), c.after) << int(c.before);
    doc.golden_grid_enabled = true;
    doc.golden_grid.location_h = 0.2;
    doc.golden_grid.location_v = 0.1;
    doc.golden_grid.angle = 0.3;
    doc.FlipGoldenGrid(true);
    EXPECT_EQ(doc.golden_grid.orientation, 6);
    EXPECT_EQ(doc.golden_grid.location_h, -0.2);
    EXPECT_EQ(doc.golden_grid.angle, 0.3);
    doc.FlipGoldenGrid(false); // with the first: the half turn
    // The two flips run in sequence on the same grid: 2 became 6, and 6 becomes 0.
    EXPECT_EQ(doc.golden_grid.orientation, 0);
    EXPECT_EQ(doc.golden_grid.location_v, -0.1);
}

TEST_F(GuideSettingsTest, RotationTurnsTheGridWithTheDocument) {
    doc.golden_grid_enabled = doc.layout_grid_enabled = true;
    doc.width = 100;
    doc.height = 200; // was 200 wide and 100 high
    // The document already has its turned size, so the size before the turn is passed in as width
    // and height.
    doc.RotateGoldenGrid(kPi / 2, 200, 100);
    doc.RotateLayoutGrid(-kPi / 2, 200, 100);
    EXPECT_DOUBLE_EQ(doc.golden_grid.angle, kPi / 2);
    // A turn of -kPi / 2 from 0 is stored as three quarters of a turn, because the angle is kept
    // from going negative.
    EXPECT_DOUBLE_EQ(doc.layout_grid.angle, 2 * kPi - kPi / 2);
    // a centred grid stays centred
    EXPECT_NEAR(doc.golden_grid.location_h, 0.0, 1e-12);
    EXPECT_NEAR(doc.golden_grid.location_v, 0.0, 1e-12);
}

} // namespace
