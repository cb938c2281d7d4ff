// Tests of a document's auto-painting settings: the record every canvas
// holds, and the stored record of native documents, saved and reopened
// exactly, and mended or refused with a warning when damaged.
#include <gtest/gtest.h>

#include <cstring>

#include "autopaint/ap_document_settings.h"
#include "autopaint/ap_styles.h"
#include "fileio/fileio_fixture.h"
#include "fileio/riff_container.h"
#include "fileio/riff_parts.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace FileIO = Zantiq::Orvella::FileIO;

namespace autopaint_test {
namespace {

using namespace Zantiq::Orvella::AutoPaint;

// A record with recognisable values in many fields: 0x12345678 has four different bytes, so a
// wrong byte order shows, while the pressure is negative and the length is the largest signed
// 32-bit number.
AutoPaintingSettings Sample() {
    AutoPaintingSettings s;
    SetTextField(s.brushCategory, "Acrylics");
    SetTextField(s.brushVariant, "Opaque");
    s.randomStrokes = true;
    s.smartStrokeStyle = 3;
    s.smartStrokeDetail = 0x8000;
    // The defaults replace the whole pass structure, so the change to the eighth pass has to come
    // after them.
    s.smartStrokesStyle = DefaultSmartStrokesPasses();
    SetTextField(s.smartStrokesStyle.brushVariant[7], "Pass eight");
    // The stroke's name starts with its length: byte 0 holds 4 and the four characters follow
    // without an end byte.
    s.strokeName[0] = 4;
    std::memcpy(s.strokeName + 1, "Zag!", 4);
    s.shape = 9;
    s.randomness = 0x12345678;
    s.pressure = -0x10000;
    s.length = 0x7FFFFFFF;
    s.rotation = 0x28354;
    s.brushSize = 0xC000;
    s.speed = 0x20000;
    s.numberOfStrokes = 0x10001;
    return s;
}

// An intact record must come through unpacking without a note and pack to the same bytes again.
// Damage inside a record of the right size is mended and noted; a record of another size is
// refused.
TEST(DocumentSettingsRecord, RecordsAreMendedWhereDamagedAndRefusedWhenShort) {
    const AutoPaintingSettings sample = Sample();
    const std::vector<uint8_t> good = PackSettingsRecord(sample);
    ASSERT_EQ(good.size(), 11872u);
    AutoPaintingSettings back;
    std::string note;
    ASSERT_TRUE(UnpackSettingsRecord(good, back, note));
    EXPECT_TRUE(note.empty()) << note;
    EXPECT_EQ(PackSettingsRecord(back), good);

    // Each case damages one place and names a piece of text the note must contain. The functions
    // are plain pointers, so the lambdas cannot capture anything and work on their argument alone.
    struct Case {
        const char* what;
        void (*damage)(std::vector<uint8_t>&);
        const char* noted;
        void (*check)(const AutoPaintingSettings&);
    };
    // Numbers here are stored low byte first: F4 01 at 516 is 0x01F4 = 500, mended to 20, and FD
    // FF at 524 is -3, mended to 0. The byte at 11831 is the high half of the stroke number, so
    // 0x80 there turns 9 negative. A length byte of 200 at 11729 comes back as 100.
    const Case cases[] = {
        {"category without an end", [](std::vector<uint8_t>& r) { std::memset(&r[0], 'c', 256); }, "cut to 255",
         [](const AutoPaintingSettings& s) { EXPECT_EQ(TextField(s.brushCategory), std::string(255, 'c')); }},
        {"pass text without an end", [](std::vector<uint8_t>& r) { std::memset(&r[524 + 5844 + 256 * 19], 'v', 256); },
         "cut to 255",
         [](const AutoPaintingSettings& s) {
             // Index 19 is the last of the 20 passes. Its text starts at 524 + 5844 + 4864 =
             // 11232, and all 256 bytes are filled, so the last one has to give way to the end
             // byte.
             EXPECT_EQ(TextField(s.smartStrokesStyle.brushVariant[19]).size(), 255u);
         }},
        {"pass count 99", [](std::vector<uint8_t>& r) { r[524] = 99; }, "pass count",
         [](const AutoPaintingSettings& s) { EXPECT_EQ(s.smartStrokesStyle.passCount, 20); }},
        {"pass count -3", [](std::vector<uint8_t>& r) { r[524] = 0xFD, r[525] = 0xFF; }, "pass count",
         [](const AutoPaintingSettings& s) { EXPECT_EQ(s.smartStrokesStyle.passCount, 0); }},
        {"style number 500", [](std::vector<uint8_t>& r) { r[516] = 0xF4, r[517] = 0x01; }, "style number",
         [](const AutoPaintingSettings& s) { EXPECT_EQ(s.smartStrokeStyle, 20); }},
        {"stroke name of 200", [](std::vector<uint8_t>& r) { r[11729] = 200; }, "stroke name",
         [](const AutoPaintingSettings& s) { EXPECT_EQ(s.strokeName[0], 100); }},
        {"negative stroke", [](std::vector<uint8_t>& r) { r[11831] = 0x80; }, "stroke number",
         [](const AutoPaintingSettings& s) { EXPECT_EQ(s.shape, 0); }},
        {"flag of 7", [](std::vector<uint8_t>& r) { r[11836] = 7; }, "flags",
         [](const AutoPaintingSettings& s) { EXPECT_TRUE(s.randomPressure); }},
    };
    for (const Case& c : cases) {
        // Every case starts from a fresh copy of the intact record, so damage does not add up from
        // case to case.
        std::vector<uint8_t> r = good;
        c.damage(r);
        AutoPaintingSettings mended;
        ASSERT_TRUE(UnpackSettingsRecord(r, mended, note)) << c.what;
        EXPECT_NE(note.find(c.noted), std::string::npos) << c.what << ": " << note;
        c.check(mended);
        // The rest of the record is as stored.
        EXPECT_EQ(mended.numberOfStrokes, sample.numberOfStrokes) << c.what;
        // These two values lie behind the damaged places, so they also show that mending one field
        // shifts nothing after it.
        EXPECT_EQ(mended.speed, sample.speed) << c.what;
    }
    // No bytes at all, one too few and one too many: the size has to be exactly 11872. The
    // settings passed in start as the sample and must still pack to the same bytes, since a
    // refusal leaves them alone.
    for (size_t size : {size_t(0), size_t(11871), size_t(11873)}) {
        AutoPaintingSettings untouched = sample;
        EXPECT_FALSE(UnpackSettingsRecord(std::vector<uint8_t>(size, 1), untouched, note)) << size;
        EXPECT_EQ(PackSettingsRecord(untouched), good);
    }
}

class DocumentSettingsTest : public FileIOTest {
protected:
    // The settings are attached before a test makes its document, as the tests use the document's
    // autopaint pointer right away.
    void SetUp() override {
        FileIOTest::SetUp();
        AttachDocumentSettings();
    }
    // Writes the document to memory as a file would hold it. A failed write marks the test as
    // failed but does not stop it, and whatever was written is returned.
    std::string Save(Picture::canvas* c) {
        std::stringstream stream(std::ios::in | std::ios::out | std::ios::binary);
        std::string error;
        EXPECT_TRUE(FileIO::write_RIFF(stream, c, {}, error)) << error;
        return stream.str();
    }
};

TEST_F(DocumentSettingsTest, ADocumentsSettingsAreSavedAndReopenedExactly) {
    Picture::canvas* c = Document(8, 8);
    ASSERT_NE(c->autopaint, nullptr);
    // Settings the document never had of its own are not written.
    {
        const std::string plain = Save(c);
        std::stringstream in(plain, std::ios::in | std::ios::binary);
        std::string why;
        auto block = FileIO::RiffReader::open(in, long(plain.size()), 256, 0, why);
        ASSERT_TRUE(block) << why;
        std::vector<uint8_t> none;
        // A false return here means that the file holds no such record.
        EXPECT_FALSE(block->read_resource(FileIO::kAutoPaintType, 0, none));
    }
    // Assigning through this call makes the settings the document's own, so the second save writes
    // the record that the first one left out.
    DocumentSettingsToChange(*c->autopaint) = Sample();
    const std::string bytes = Save(c);
    // In the file the six values from randomness on are big-endian.
    std::stringstream in(bytes, std::ios::in | std::ios::binary);
    std::string why;
    auto block = FileIO::RiffReader::open(in, long(bytes.size()), 256, 0, why);
    ASSERT_TRUE(block) << why;
    std::vector<uint8_t> stored;
    ASSERT_TRUE(block->read_resource(FileIO::kAutoPaintType, 0, stored));
    // The bytes at 11832 are 12 34 56 78 in this order, unlike the pass count in the record test
    // above, which has its low byte first.
    EXPECT_EQ(FileIO::get_be32(&stored[11832]), 0x12345678u);
    EXPECT_EQ(FileIO::get_be32(&stored[11864]), 0x20000u);

    FileIO::RiffReadResult back = Open(bytes);
    ASSERT_NE(back.document, nullptr) << back.error;
    EXPECT_TRUE(back.warnings.empty());
    ASSERT_NE(back.document->autopaint, nullptr);
    // Both sides are packed so that one comparison covers every stored field.
    EXPECT_EQ(PackSettingsRecord(back.document->autopaint->settings), PackSettingsRecord(Sample()));
    // Read from the file, they are the document's own and saved again alike.
    EXPECT_EQ(Save(back.document), bytes);
}

TEST_F(DocumentSettingsTest, ADamagedRecordIsMendedWithAWarningAndTheRestOfTheDocumentKept) {
    Picture::canvas* c = Document(8, 8, 3);
    AutoPaintingSettings damaged = Sample();
    // Fill both brush names to the end and give a pass count beyond the room.
    std::memset(damaged.brushVariant, 'x', sizeof damaged.brushVariant);
    // The writer stores this number as it is; it is brought down to 20 when the file is opened,
    // which is where the warning comes from.
    damaged.smartStrokesStyle.passCount = 300;
    DocumentSettingsToChange(*c->autopaint) = damaged;
    // Taken before the save, to compare with the reopened document's picture at the end.
    const std::vector<unsigned int> pixels = Pixels(c, {0, 0, 8, 8});
    FileIO::RiffReadResult back = Open(Save(c));
    ASSERT_NE(back.document, nullptr) << back.error;
    // Two fields are damaged, but the notes about one record are gathered in a single warning.
    ASSERT_EQ(back.warnings.size(), 1u);
    EXPECT_NE(back.warnings[0].find("auto-painting settings"), std::string::npos) << back.warnings[0];
    EXPECT_NE(back.warnings[0].find("pass count"), std::string::npos) << back.warnings[0];
    const AutoPaintingSettings& s = back.document->autopaint->settings;
    // The field was filled without an end byte, so its last character is given up and 255 remain.
    EXPECT_EQ(TextField(s.brushVariant), std::string(255, 'x'));
    EXPECT_EQ(s.smartStrokesStyle.passCount, 20);
    // An undamaged field of the same record keeps its value; the record is not replaced by
    // defaults as a whole.
    EXPECT_EQ(s.numberOfStrokes, damaged.numberOfStrokes);
    EXPECT_EQ(Pixels(back.document, {0, 0, 8, 8}), pixels);
}

} // namespace
} // namespace autopaint_test
