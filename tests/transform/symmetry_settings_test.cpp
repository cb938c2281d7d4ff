// The symmetry settings: the record's defaults and centring, the planes it
// derives, and its record in native documents (written only while painting
// with symmetry, reopening exactly, a segment number beyond the plane table
// mended with a warning).
#include "transform/symmetry_settings.h"

#include "fileio/fileio_fixture.h"
#include "fileio/riff_container.h"
#include "picture/guide_settings.h"
#include "platform/core/registered.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace FileIO = Zantiq::Orvella::FileIO;

namespace symmetry_settings_test {

namespace Transform = Zantiq::Orvella::Transform;

constexpr double kSymPi = std::numbers::pi;

// Settings with a value in every field other than the defaults.
void SetUpSymmetry(Picture::CSymmetryData& s) {
    // Mode 1 derives planes from segmentNumber alone, so the 7 below gives seven planes and the
    // two plane flags change none of them. The flags are still flipped from their defaults so that
    // a record that lost them would show.
    s.paintingMode = 1;
    s.symmetricalPainting = true;
    s.angleOffset = 0.3;
    s.planesVisibility = false;
    s.color = 0x00123456;
    s.verticalPlane = false;
    s.horizontalPlane = true;
    s.segmentNumber = 7;
    s.centre_h = 12.25;
    s.centre_v = -3.5;
    // Comes last because the planes are worked out from the mode, the flags and the segment number
    // set above; a field changed after this call would leave planeCount and planeAngles stale.
    s.UpdatePlanes();
}

// Swaps the registered native document records for the symmetry ones during each test and puts the
// earlier registration back afterwards, so tests that run later in the same process do not see the
// change. The helpers build a valid packed record, find it inside saved bytes and compare two sets
// of settings.
class SymmetryRecordTest : public FileIOTest {
protected:
    void SetUp() override {
        FileIOTest::SetUp();
        // The earlier registration has to be read before AttachSymmetryRecords runs. With none
        // registered, mBefore stays null, and TearDown hands that null back.
        if (Registered<FileIO::INativeDocumentRecords>::isRegistered())
            mBefore = &Registered<FileIO::INativeDocumentRecords>::get();
        Transform::AttachSymmetryRecords();
    }
    void TearDown() override {
        Registered<FileIO::INativeDocumentRecords>::set(mBefore);
        FileIOTest::TearDown();
    }

    // Doubles are compared exactly, since the record keeps all their bits. The plane count and
    // angles are compared too, although 42 bytes could not hold twelve 8-byte angles: they match
    // only if the reader derives them again.
    static void ExpectSame(const Picture::CSymmetryData& a, const Picture::CSymmetryData& b) {
        EXPECT_EQ(a.paintingMode, b.paintingMode);
        EXPECT_EQ(a.symmetricalPainting, b.symmetricalPainting);
        EXPECT_EQ(a.angleOffset, b.angleOffset);
        EXPECT_EQ(a.planesVisibility, b.planesVisibility);
        EXPECT_EQ(a.color, b.color);
        EXPECT_EQ(a.verticalPlane, b.verticalPlane);
        EXPECT_EQ(a.horizontalPlane, b.horizontalPlane);
        EXPECT_EQ(a.segmentNumber, b.segmentNumber);
        EXPECT_EQ(a.planeCount, b.planeCount);
        EXPECT_EQ(a.planeAngles, b.planeAngles);
        EXPECT_EQ(a.centre_h, b.centre_h);
        EXPECT_EQ(a.centre_v, b.centre_v);
    }
    // A valid 42-byte record for tests to damage at chosen offsets. The check is an EXPECT because
    // gtest's ASSERT macros cannot be used in a function that returns a value.
    std::vector<uint8_t> Stored() {
        Picture::canvas* c = Document(8, 10);
        SetUpSymmetry(c->symmetry);
        std::vector<uint8_t> record;
        EXPECT_TRUE(Transform::PackSymmetrySettings(*c, record));
        return record;
    }
    // Finds where the symmetry record's data begins in a saved file. The block starts 4 bytes
    // before its SPIO tag, and the big-endian 16-bit number 10 bytes into the block is the
    // distance from the block's start to its data. With the tag at 100 and a stored 12, the data
    // begins at 96 + 12 = 108. The file must have been saved with symmetry on, or it holds no tag.
    static size_t ResourceData(const std::string& bytes) {
        const size_t at = bytes.find("SPIO");
        EXPECT_NE(at, std::string::npos);
        return at - 4 + FileIO::get_be16(reinterpret_cast<const uint8_t*>(bytes.data()) + at - 4 + 10);
    }

private:
    // Not owned here, only kept for TearDown; null means that nothing was registered before.
    FileIO::INativeDocumentRecords* mBefore = nullptr;
};

TEST(SymmetryDataTest, NewRecordsHoldTheDefaultsAndPicturesAreCentred) {
    const Picture::CSymmetryData fresh;
    EXPECT_EQ(fresh.paintingMode, 0);
    EXPECT_FALSE(fresh.symmetricalPainting);
    EXPECT_TRUE(fresh.planesVisibility);
    EXPECT_EQ(fresh.color, 0x008ECB2Eu);
    EXPECT_TRUE(fresh.verticalPlane);
    EXPECT_FALSE(fresh.horizontalPlane);
    EXPECT_EQ(fresh.segmentNumber, 3);
    // No planes although verticalPlane is on, because symmetrical painting is off.
    EXPECT_EQ(fresh.planeCount, 0);
    EXPECT_EQ(fresh.centre_h, 0.0);

    // ResetData takes the height first and keeps the painting mode.
    Picture::CSymmetryData s;
    SetUpSymmetry(s);
    // The centre is half of each side: 600 / 2 = 300 across and 400 / 2 = 200 down. Starting from
    // seven planes also shows that a reset clears the derived ones.
    s.ResetData(400, 600);
    EXPECT_EQ(s.paintingMode, 1);
    EXPECT_FALSE(s.symmetricalPainting);
    EXPECT_EQ(s.angleOffset, 0.0);
    EXPECT_EQ(s.segmentNumber, 3);
    EXPECT_EQ(s.planeCount, 0);
    EXPECT_EQ(s.centre_h, 300.0);
    EXPECT_EQ(s.centre_v, 200.0);
}

TEST_F(SymmetryRecordTest, ANewPictureIsCentredWithSymmetryOff) {
    const Picture::canvas* c = Document(400, 600);
    EXPECT_EQ(c->symmetry.centre_h, 300.0);
    EXPECT_EQ(c->symmetry.centre_v, 200.0);
    EXPECT_EQ(c->symmetry.paintingMode, 0);
    EXPECT_FALSE(c->symmetry.symmetricalPainting);
    EXPECT_EQ(c->symmetry.planeCount, 0);
}

// Mode 0 takes the two flags, vertical first at angle 0 and horizontal at a quarter turn, and
// ignores the segment number. Mode 1 ignores the flags and spreads n planes over half a turn at k
// * pi / n, so three segments give 0, 60 and 120 degrees. With painting off, or in another mode
// such as 5, there are no planes.
TEST(SymmetryDataTest, PlanesFollowModePlanesAndSegments) {
    const double h = kSymPi / 2;
    struct Case {
        const char* what;
        bool on;
        int8_t mode;
        bool vertical, horizontal;
        int32_t segments;
        std::vector<double> angles;
    };
    const Case cases[] = {
        {"off", false, 1, true, true, 6, {}},
        {"mirror, vertical", true, 0, true, false, 6, {0.0}},
        {"mirror, horizontal", true, 0, false, true, 6, {h}},
        {"mirror, both", true, 0, true, true, 6, {0.0, h}},
        {"mirror, neither", true, 0, false, false, 6, {}},
        {"three segments", true, 1, false, false, 3, {0.0, kSymPi / 3, 2 * kSymPi / 3}},
        {"one segment", true, 1, false, false, 1, {0.0}},
        {"no segment", true, 1, false, false, 0, {}},
        {"an unknown mode", true, 5, true, true, 4, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Picture::CSymmetryData s;
        s.planeAngles.fill(9.0); // stale angles are cleared
        s.symmetricalPainting = c.on;
        s.paintingMode = c.mode;
        s.verticalPlane = c.vertical;
        s.horizontalPlane = c.horizontal;
        s.segmentNumber = c.segments;
        s.UpdatePlanes();
        ASSERT_EQ(s.planeCount, int32_t(c.angles.size()));
        // Runs over the whole table, not just the planes in use, so a 9.0 left behind past
        // planeCount fails.
        for (size_t k = 0; k < s.planeAngles.size(); ++k)
            EXPECT_DOUBLE_EQ(s.planeAngles[k], k < c.angles.size() ? c.angles[k] : 0.0) << k;
    }
    Picture::CSymmetryData twelve;
    twelve.symmetricalPainting = true;
    twelve.paintingMode = 1;
    twelve.segmentNumber = 12;
    twelve.UpdatePlanes();
    EXPECT_EQ(twelve.planeCount, 12);
    EXPECT_DOUBLE_EQ(twelve.planeAngles[11], 11 * kSymPi / 12);
    // A number beyond the table that slipped past its writer derives the 12
    // planes the table holds and writes nothing past it.
    Picture::CSymmetryData beyond = twelve;
    // The limit applies to the spacing as well as the count: the last angle stays 11 * pi / 12,
    // where dividing by 40 would give 11 * pi / 40.
    beyond.segmentNumber = 40;
    beyond.UpdatePlanes();
    EXPECT_EQ(beyond.planeCount, 12);
    EXPECT_DOUBLE_EQ(beyond.planeAngles[11], 11 * kSymPi / 12);
}

TEST(SymmetryDataTest, CopyingDerivesThePlanesAgain) {
    Picture::CSymmetryData source;
    source.symmetricalPainting = true;
    source.horizontalPlane = true; // stale: planeCount still 0
    Picture::CSymmetryData copy;
    // Assigning to an existing object runs the assignment operator, while the declaration further
    // down runs the copy constructor; both must derive the planes. The vertical plane is on by
    // default, so with the horizontal one the count is 2.
    copy = source;
    EXPECT_EQ(copy.planeCount, 2);
    EXPECT_EQ(copy.planeAngles[1], kSymPi / 2);
    const Picture::CSymmetryData constructed(source);
    EXPECT_EQ(constructed.planeCount, 2);
}

TEST_F(SymmetryRecordTest, SettingsReopenExactlyAndAreStoredOnlyWhilePainting) {
    Picture::canvas* c = Document(24, 30);
    const std::string off = Save(c);
    EXPECT_EQ(off.find("SPIO"), std::string::npos) << "symmetry off is not stored";

    SetUpSymmetry(c->symmetry);
    const std::string bytes = Save(c);
    ASSERT_NE(bytes.find("SPIO"), std::string::npos);
    FileIO::RiffReadResult r = Open(bytes);
    ASSERT_NE(r.document, nullptr) << r.error;
    EXPECT_TRUE(r.warnings.empty());
    ExpectSame(r.document->symmetry, c->symmetry);

    // The stored form: 42 bytes, big-endian.
    std::vector<uint8_t> record;
    ASSERT_TRUE(Transform::PackSymmetrySettings(*c, record));
    ASSERT_EQ(record.size(), Picture::kSymmetryBytes);
    const std::vector<uint8_t> head(record.begin(), record.begin() + 4);
    // The mode and the painting switch take two bytes each, high byte first, so both values of 1
    // read as 0, 1.
    EXPECT_EQ(head, (std::vector<uint8_t>{0, 1, 0, 1}));
    EXPECT_EQ(FileIO::get_be32(&record[14]), 0x00123456u);
    EXPECT_EQ(FileIO::get_be32(&record[22]), 7u);
    uint64_t bits = 0;
    // Building the integer from the high byte down and then copying its bits gives the same double
    // whatever the machine's byte order. 12.25 is stored as 40 28 80 followed by five zero bytes.
    for (int i = 0; i < 8; ++i) bits = bits << 8 | record[26 + size_t(i)];
    double centre = 0;
    std::memcpy(&centre, &bits, 8);
    EXPECT_EQ(centre, 12.25);
}

TEST_F(SymmetryRecordTest, SegmentNumbersBeyondThePlaneTableAreMended) {
    struct Case {
        int32_t stored, kept;
        const char* note;
    };
    const Case cases[] = {
        {13, 12, "a number of segments 13 became 12"},
        {INT32_MAX, 12, "a number of segments 2147483647 became 12"},
        {-5, 0, "a number of segments -5 became 0"},
        {12, 12, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.stored);
        std::vector<uint8_t> record = Stored();
        // Bytes 22 to 25 hold the segment number. The cast stores -5 as FFFFFFFB, so the reader
        // has to take the field as signed to mend it to 0 rather than 12.
        FileIO::put_be32(&record[22], uint32_t(k.stored));
        Picture::canvas* c = Document(8, 10);
        std::string note;
        ASSERT_TRUE(Transform::UnpackSymmetrySettings(*c, record, note));
        EXPECT_EQ(note, k.note);
        EXPECT_EQ(c->symmetry.segmentNumber, k.kept);
        // The stored record has painting on and mode 1, so the number of planes equals the mended
        // segment number, even when that is 0.
        EXPECT_EQ(c->symmetry.planeCount, k.kept);
        EXPECT_EQ(c->symmetry.horizontalPlane, true); // the rest is kept
    }
}

TEST_F(SymmetryRecordTest, RecordsOfAnotherLengthOrWithoutNumbersAreLeftOut) {
    std::vector<uint8_t> nan = Stored();
    // Bytes 4 to 11 are the rotation; a double with all its bits set is not a number.
    for (size_t i = 4; i < 12; ++i) nan[i] = 0xFF;
    std::vector<uint8_t> shorter = Stored();
    shorter.pop_back();
    std::vector<uint8_t> longer = Stored();
    longer.push_back(0);
    const struct {
        std::vector<uint8_t> record;
        const char* note;
    } cases[] = {
        {nan, "the rotation or the centre is not a number"},
        {shorter, "it is 41 bytes long, not 42"},
        {longer, "it is 43 bytes long, not 42"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.note);
        Picture::canvas* c = Document(8, 10);
        // Taken before unpacking: a refused record must leave the picture's settings as they were,
        // unlike a mended one, which is applied and returns true.
        const Picture::CSymmetryData before = c->symmetry;
        std::string note;
        EXPECT_FALSE(Transform::UnpackSymmetrySettings(*c, k.record, note));
        EXPECT_EQ(note, k.note);
        ExpectSame(c->symmetry, before);
    }
}

TEST_F(SymmetryRecordTest, ADocumentWithTooManySegmentsOpensWithTwelveAndWarns) {
    Picture::canvas* c = Document(24, 30);
    SetUpSymmetry(c->symmetry);
    std::string bytes = Save(c);
    // Overwrites four bytes in place, so the file's length and the sizes and offsets stored in it
    // still hold.
    FileIO::put_be32(reinterpret_cast<uint8_t*>(&bytes[ResourceData(bytes) + 22]), 40);
    FileIO::RiffReadResult r = Open(bytes);
    ASSERT_NE(r.document, nullptr) << r.error;
    ASSERT_EQ(r.warnings.size(), 1u);
    // The reader puts the name of the settings in front of the note that UnpackSymmetrySettings
    // returned.
    EXPECT_EQ(r.warnings[0],
              "the document's symmetry settings (SPIO) were read with changes: a number of segments 40 became 12");
    EXPECT_EQ(r.document->symmetry.segmentNumber, 12);
    EXPECT_EQ(r.document->symmetry.planeCount, 12);
    EXPECT_EQ(r.document->symmetry.centre_h, 12.25);
}

} // namespace symmetry_settings_test
