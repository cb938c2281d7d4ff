// The perspective guides' record in native documents: a set-up canvas's
// guides reopen exactly whether or not they are switched on, a canvas never
// set up stores none, and the counts the guides can't use are mended with a
// warning instead of losing the guides.
#include "transform/perspective_guide_settings.h"

#include "fileio/fileio_fixture.h"
#include "fileio/riff_container.h"
#include "picture/guide_settings.h"
#include "platform/core/registered.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace FileIO = Zantiq::Orvella::FileIO;

namespace perspective_guide_settings_test {

namespace Transform = Zantiq::Orvella::Transform;

// Takes a canvas's guides through their stored binary record and back, both directly with the pack
// and unpack functions and through whole saved documents. AttachPerspectiveGuideRecords must run
// before a document is saved or opened, so the fixture does it in SetUp and puts the earlier
// registration back afterwards. Most damage is made by overwriting bytes at fixed offsets of a
// good record: the header takes 58 bytes, with the entry count in its last four, and entries of 30
// bytes follow. Unpacking then either mends a value and leaves a note, or refuses the record.
constexpr int32_t kGuideFixedOne = 0x10000;

class PerspectiveGuideRecordTest : public FileIOTest {
protected:
    void SetUp() override {
        FileIOTest::SetUp();
        // The registration is shared by the program. When there was none, mBefore stays null and
        // TearDown sets null again, so the attached records do not leak into other tests.
        if (Registered<FileIO::INativeDocumentRecords>::isRegistered())
            mBefore = &Registered<FileIO::INativeDocumentRecords>::get();
        Transform::AttachPerspectiveGuideRecords();
    }
    void TearDown() override {
        Registered<FileIO::INativeDocumentRecords>::set(mBefore);
        FileIOTest::TearDown();
    }

    // Guides set up with a different value in every field.
    static void SetUpGuides(Picture::PerspectiveGuidesData& p) {
        // Set up but switched off is the telling combination: storing must depend on in_use, not
        // on enabled.
        p.in_use = true;
        p.enabled = false;
        p.snap = true;
        p.primary_visible = true;
        p.secondary_visible = false;
        p.horizon_visible = true;
        p.num_points = 3;
        p.primary_line_color = 0x123456;
        p.primary_line_opacity = 0.15f;
        p.secondary_line_color = 0x654321;
        p.secondary_line_opacity = 0.3f;
        p.secondary_line_density = 0.19634954f;
        p.horizon_line_color = 0xC02020;
        p.horizon_line_opacity = 0.7f;
        for (int i = 0; i < 3; ++i) {
            Picture::VanishingPoint& v = p.points[i];
            v.enable = i != 1;
            // This covers each count a point may have, 0, 1 and 2, so a good record needs no
            // mending.
            v.num_control_points = i;
            // The quarter pixel and the added i use the low bits of the 16.16 value, so a round
            // trip that went through whole pixels or fractions of the canvas would show up as a
            // difference.
            v.position = {-1500 * kGuideFixedOne - kGuideFixedOne / 4 + i, 40 * kGuideFixedOne + i};
            v.control_points[0] = {7 * kGuideFixedOne + i, -9 * kGuideFixedOne};
            // Values at both ends of the int32_t range check that the stored form keeps the sign
            // and all 32 bits.
            v.control_points[1] = {INT32_MIN + i, INT32_MAX - i};
        }
    }

    // The floats are compared exactly on purpose. They are stored as doubles, and widening a float
    // to double and narrowing it again gives back the same value.
    static void ExpectSameGuides(const Picture::PerspectiveGuidesData& a, const Picture::PerspectiveGuidesData& b) {
        EXPECT_EQ(a.in_use, b.in_use);
        EXPECT_EQ(a.enabled, b.enabled);
        EXPECT_EQ(a.snap, b.snap);
        EXPECT_EQ(a.primary_visible, b.primary_visible);
        EXPECT_EQ(a.secondary_visible, b.secondary_visible);
        EXPECT_EQ(a.horizon_visible, b.horizon_visible);
        EXPECT_EQ(a.num_points, b.num_points);
        EXPECT_EQ(a.primary_line_color, b.primary_line_color);
        EXPECT_EQ(a.primary_line_opacity, b.primary_line_opacity);
        EXPECT_EQ(a.secondary_line_color, b.secondary_line_color);
        EXPECT_EQ(a.secondary_line_opacity, b.secondary_line_opacity);
        EXPECT_EQ(a.secondary_line_density, b.secondary_line_density);
        EXPECT_EQ(a.horizon_line_color, b.horizon_line_color);
        EXPECT_EQ(a.horizon_line_opacity, b.horizon_line_opacity);
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            const Picture::VanishingPoint &u = a.points[i], &v = b.points[i];
            EXPECT_EQ(u.enable, v.enable);
            EXPECT_EQ(u.num_control_points, v.num_control_points);
            EXPECT_EQ(u.position.x, v.position.x);
            EXPECT_EQ(u.position.y, v.position.y);
            for (int k = 0; k < 2; ++k) {
                EXPECT_EQ(u.control_points[k].x, v.control_points[k].x);
                EXPECT_EQ(u.control_points[k].y, v.control_points[k].y);
            }
        }
    }

    // The stored record of guides set up as above.
    std::vector<uint8_t> Stored() {
        Picture::canvas* c = Document(8, 10);
        // The points get 0, 1 and 2 control points and num_points is 3; the expected values in the
        // case tables below start from these.
        SetUpGuides(c->perspective_guides);
        std::vector<uint8_t> record;
        EXPECT_TRUE(Transform::PackPerspectiveGuides(*c, record));
        return record;
    }
    // The cast to unsigned keeps the bit pattern, so -1 is stored as FF FF FF FF and reads back as
    // -1.
    static void PutSigned(std::vector<uint8_t>& r, size_t at, int32_t v) { FileIO::put_be32(&r[at], uint32_t(v)); }
    static size_t ResourceData(const std::string& bytes) {
        // The tag sits four bytes into its block. The 16-bit value at offset 10 of the block is
        // the distance from the block's start to the record's first byte, so the record is found
        // without assuming a fixed header length.
        const size_t at = bytes.find("3PPG");
        EXPECT_NE(at, std::string::npos);
        return at - 4 + FileIO::get_be16(reinterpret_cast<const uint8_t*>(bytes.data()) + at - 4 + 10);
    }

private:
    FileIO::INativeDocumentRecords* mBefore = nullptr;
};

TEST_F(PerspectiveGuideRecordTest, SetUpGuidesReopenExactlyEvenWhenSwitchedOff) {
    Picture::canvas* c = Document(24, 30);
    SetUpGuides(c->perspective_guides);
    const std::string bytes = Save(c);
    ASSERT_NE(bytes.find("3PPG"), std::string::npos) << "guides set up but off are stored";
    FileIO::RiffReadResult r = Open(bytes);
    ASSERT_NE(r.document, nullptr) << r.error;
    EXPECT_TRUE(r.warnings.empty());
    ExpectSameGuides(r.document->perspective_guides, c->perspective_guides);

    // The stored form as the format gives it: big-endian, doubles, three entries.
    std::vector<uint8_t> record;
    ASSERT_TRUE(Transform::PackPerspectiveGuides(*c, record));
    ASSERT_EQ(record.size(), Picture::kPerspectiveGridBytes);
    EXPECT_EQ(int32_t(FileIO::get_be32(&record[54])), 3);
    // 58 is where the first entry starts and 6 the place of its x position, after the enable field
    // and the 32-bit control point count at offset 2.
    EXPECT_EQ(int32_t(FileIO::get_be32(&record[58 + 6])), -1500 * kGuideFixedOne - kGuideFixedOne / 4);
    uint64_t bits = 0;
    // The eight bytes are joined with the highest first, then copied into a double as bits; a
    // numeric cast would convert the integer's value instead.
    for (int i = 0; i < 8; ++i) bits = bits << 8 | record[14 + size_t(i)];
    double opacity = 0;
    std::memcpy(&opacity, &bits, 8);
    // The expected value is the float 0.15f widened, which differs from the double 0.15 because
    // the two round differently.
    EXPECT_EQ(opacity, double(0.15f));
}

TEST_F(PerspectiveGuideRecordTest, GuidesNeverSetUpAreNotStored) {
    Picture::canvas* c = Document(24, 30);
    c->perspective_guides.enabled = true; // on, but never set up
    const std::string bytes = Save(c);
    EXPECT_EQ(bytes.find("3PPG"), std::string::npos);
    FileIO::RiffReadResult r = Open(bytes);
    ASSERT_NE(r.document, nullptr) << r.error;
    EXPECT_FALSE(r.document->perspective_guides.in_use);
    // With no record to read, the opened canvas keeps its defaults, in which the horizon is
    // visible.
    EXPECT_TRUE(r.document->perspective_guides.horizon_visible);
}

TEST_F(PerspectiveGuideRecordTest, StoredCountsAreMendedOrReadAsTheFormatSays) {
    struct Case {
        const char* what;
        // Plain function pointers are enough because the lambdas capture nothing; each changes one
        // or two fields of a fresh record.
        void (*spoil)(std::vector<uint8_t>&);
        int32_t numPoints;
        int32_t controlPoints[3];
        bool entryRead[3]; // whether an entry came in (else the point keeps 99)
        const char* note;  // empty: nothing mended
    };
    // Offset 6 holds the number of points and offset 54 the number of entries, and they are
    // treated separately. A negative number of points still lets three entries in, while an entry
    // count below the number of points lowers it: with 2 entries, 3 points become 2. That lowering
    // leaves no note, even for the entry count of -1, where the note speaks of the entry count
    // alone.
    const Case cases[] = {
        {"as written", [](std::vector<uint8_t>&) {}, 3, {0, 1, 2}, {true, true, true}, ""},
        {"three control points become two",
         [](std::vector<uint8_t>& r) { PutSigned(r, 58 + 2, 3); }, 3, {2, 1, 2}, {true, true, true},
         "vanishing point 1's number of control points 3 became 2"},
        {"negative control points become none",
         [](std::vector<uint8_t>& r) { PutSigned(r, 58 + 60 + 2, INT32_MIN); }, 3, {0, 1, 0}, {true, true, true},
         "vanishing point 3's number of control points -2147483648 became 0"},
        {"a negative number of points becomes none",
         [](std::vector<uint8_t>& r) { PutSigned(r, 6, -5); }, 0, {0, 1, 2}, {true, true, true},
         "a number of vanishing points -5 became 0"},
        {"a negative entry count reads no entry",
         [](std::vector<uint8_t>& r) { PutSigned(r, 54, -1); }, 0, {99, 99, 99}, {false, false, false},
         "a count of vanishing-point entries -1 became 0"},
        {"an entry count of five reads three",
         [](std::vector<uint8_t>& r) { PutSigned(r, 54, 5); }, 3, {0, 1, 2}, {true, true, true}, ""},
        {"an entry count of two reads two and caps the points",
         [](std::vector<uint8_t>& r) { PutSigned(r, 54, 2); }, 2, {0, 1, 99}, {true, true, false}, ""},
        {"a control count past the entries read is left alone",
         [](std::vector<uint8_t>& r) {
             PutSigned(r, 54, 1);
             // This damages the second entry while the count of 1 ends reading after the first, so
             // the 9 is neither taken over nor reported.
             PutSigned(r, 58 + 30 + 2, 9);
         },
         1, {0, 99, 99}, {true, false, false}, ""},
        {"a switch byte of 2 reads as on", [](std::vector<uint8_t>& r) { r[0] = 2; }, 3, {0, 1, 2},
         {true, true, true}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> record = Stored();
        c.spoil(record);
        Picture::canvas* into = Document(8, 10);
        // 99 is not a count the unpacking can produce, since it limits what it reads to 0 through
        // 2. Finding it afterwards proves that the point's entry was not read.
        for (Picture::VanishingPoint& v : into->perspective_guides.points) v.num_control_points = 99;
        std::string note;
        ASSERT_TRUE(Transform::UnpackPerspectiveGuides(*into, record, note));
        EXPECT_EQ(note, c.note);
        const Picture::PerspectiveGuidesData& p = into->perspective_guides;
        EXPECT_TRUE(p.in_use);
        EXPECT_EQ(p.num_points, c.numPoints);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(p.points[i].num_control_points, c.controlPoints[i]) << i;
            if (c.entryRead[i]) EXPECT_GE(p.points[i].num_control_points, 0);
            if (c.entryRead[i]) EXPECT_LE(p.points[i].num_control_points, 2);
        }
    }

    // The switch read as on is written back as 1.
    std::vector<uint8_t> record = Stored();
    // Unpacking turns the byte into a bool, so the 2 itself is lost and packing writes the plain
    // 1.
    record[0] = 2;
    Picture::canvas* into = Document(8, 10);
    std::string note;
    ASSERT_TRUE(Transform::UnpackPerspectiveGuides(*into, record, note));
    std::vector<uint8_t> again;
    ASSERT_TRUE(Transform::PackPerspectiveGuides(*into, again));
    EXPECT_EQ(again[0], 1);
}

TEST_F(PerspectiveGuideRecordTest, RecordsTooShortOrWithoutNumbersAreLeftOutAndSaySo) {
    struct Case {
        const char* what;
        void (*spoil)(std::vector<uint8_t>&);
        const char* note;
    };
    // The least length of 88 is the 58-byte header plus one entry of 30, so 87 bytes cannot hold
    // even a single point.
    const Case cases[] = {
        {"87 bytes", [](std::vector<uint8_t>& r) { r.resize(87); }, "it is 87 bytes long, shorter than 88"},
        {"an opacity not a number",
         [](std::vector<uint8_t>& r) {
             const double nan = std::nan("");
             uint64_t bits;
             std::memcpy(&bits, &nan, 8);
             // The NaN replaces the double at offset 26, written highest byte first as the record
             // stores it: i = 0 shifts by 56 and i = 7 by 0.
             for (int i = 0; i < 8; ++i) r[26 + size_t(i)] = uint8_t(bits >> (56 - 8 * i));
         },
         "an opacity or the density is not a number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> record = Stored();
        c.spoil(record);
        Picture::canvas* into = Document(8, 10);
        std::string note;
        EXPECT_FALSE(Transform::UnpackPerspectiveGuides(*into, record, note));
        EXPECT_EQ(note, c.note);
        EXPECT_FALSE(into->perspective_guides.in_use);
        // The record has snap on, so finding it off shows that a refused record did not leave part
        // of its values on the canvas.
        EXPECT_FALSE(into->perspective_guides.snap);
    }
}

TEST_F(PerspectiveGuideRecordTest, ADocumentWithAnUnusableControlCountKeepsItsGuidesAndWarns) {
    Picture::canvas* c = Document(24, 30);
    SetUpGuides(c->perspective_guides);
    std::string bytes = Save(c);
    const size_t data = ResourceData(bytes);
    // The 7 goes over the second entry's control point count in the saved file. Four bytes replace
    // four, so the lengths and offsets around the record still hold.
    FileIO::put_be32(reinterpret_cast<uint8_t*>(&bytes[data + 58 + 30 + 2]), 7);
    FileIO::RiffReadResult r = Open(bytes);
    ASSERT_NE(r.document, nullptr) << r.error;
    ASSERT_EQ(r.warnings.size(), 1u);
    EXPECT_EQ(r.warnings[0], "the document's perspective guides (3PPG) were read with changes: vanishing point 2's "
                             "number of control points 7 became 2");
    const Picture::PerspectiveGuidesData& p = r.document->perspective_guides;
    EXPECT_TRUE(p.in_use);
    EXPECT_TRUE(p.snap);
    EXPECT_EQ(p.points[1].num_control_points, 2);
    // The third point follows the damaged entry; its unchanged position shows that the mending did
    // not disturb the reading of later entries.
    EXPECT_EQ(p.points[2].position.x, c->perspective_guides.points[2].position.x);
}

} // namespace perspective_guide_settings_test
