// Shapes in native documents: every shape record a saved document holds is
// read into a document shape and written back byte for byte, and a document
// of shapes opened and saved again is the same file.
#include "fileio/fileio_fixture.h"

#include <algorithm>
#include <iterator>

#include "platform/classic/memory.h"
#include "shapes/native_shapes.h"
#include "shapes/packed_shapes.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace FileIO = Zantiq::Orvella::FileIO;

namespace Shapes = Zantiq::Orvella::Shapes;

namespace {

// The path is relative to the test data folder and is resolved by test_data_path in each test.
const std::string kShapesDocument = "documents/shapes.rif";

std::string ReadFile(const std::string& path) {
    // Binary mode keeps line-ending translation from altering bytes that are later compared
    // exactly. A file that cannot be opened gives an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every shape of a layer list, at any depth of groups.
template <class T> void CollectShapes(Utility::queue* list, std::vector<T*>& out) {
    // The list is circular and its head is only a marker, so the walk starts after the head and
    // stops on reaching it again. An empty list points at itself and the loop body never runs.
    for (Utility::queue* q = list->next; q != list; q = q->next) {
        Picture::cruiser* item = Picture::cruiser::FromLink(q);
        if (auto* s = dynamic_cast<T*>(item)) out.push_back(s);
        if (auto* g = dynamic_cast<Picture::cruiser_group*>(item)) CollectShapes(&g->children, out);
    }
}

std::vector<uint8_t> Packed(const FileIO::ShapeRecord& r) {
    std::vector<uint8_t> out;
    std::string error;
    // EXPECT is used since ASSERT can only return from a void function. On failure the caller
    // still gets whatever bytes were packed.
    EXPECT_TRUE(FileIO::pack_shape(r, out, error)) << error;
    return out;
}

class NativeShapesTest : public FileIOTest {
protected:
    void TearDown() override {
        // Clears the registration so that a handler installed by one test does not reach the next,
        // whose documents are expected to hold kept_shape items.
        Registered<FileIO::INativeShapes>::set(nullptr);
        FileIOTest::TearDown();
    }
};

TEST_F(NativeShapesTest, EveryKeptRecordOfASavedDocumentIsReadAndWrittenBackByteForByte) {
    const std::string bytes = ReadFile(orvella_test::test_data_path(kShapesDocument));
    ASSERT_FALSE(bytes.empty());
    FileIO::RiffReadResult r = Open(bytes);
    ASSERT_NE(r.document, nullptr) << r.error;
    std::vector<FileIO::kept_shape*> kept;
    CollectShapes(&r.document->children, kept);
    // Without a minimum, a document yielding no kept shapes would pass the loop below without
    // checking anything.
    ASSERT_GE(kept.size(), 3u);
    int subShapes = 0;
    for (FileIO::kept_shape* k : kept) {
        Picture::shape s;
        std::string error;
        ASSERT_TRUE(Shapes::shape_from_record(k->record, s, error)) << error;
        subShapes += countqueue(&s.children);
        FileIO::ShapeRecord again;
        Shapes::record_from_shape(s, again);
        EXPECT_EQ(Packed(again), Packed(k->record)) << k->record.name();
        // The record alone, as the packed form holds it.
        uint8_t record[Shapes::kShapeRecordSize];
        int16_t length = 0;
        Shapes::externalize_shape(record, s, length);
        EXPECT_EQ(length, 108);
        // The first 108 bytes of the kept form are the record itself, so they must equal what
        // externalize_shape writes.
        EXPECT_TRUE(std::equal(record, record + 108, k->record.form.begin()));
    }
    EXPECT_GE(subShapes, 2) << "the document holds compound shapes";
}

TEST_F(NativeShapesTest, ADocumentOfShapesOpensAsDocumentShapesAndSavesAsTheSameFile) {
    // Must come before Open, because the installed handler decides which type the reader makes.
    Shapes::install_native_shapes();
    const std::string bytes = ReadFile(orvella_test::test_data_path(kShapesDocument));
    FileIO::RiffReadResult r = Open(bytes);
    ASSERT_NE(r.document, nullptr) << r.error;
    std::vector<Picture::shape*> made;
    CollectShapes(&r.document->children, made);
    ASSERT_GE(made.size(), 3u);
    // Matching on shape alone would not rule out a kept_shape, hence this second cast.
    for (Picture::shape* s : made) EXPECT_EQ(dynamic_cast<FileIO::kept_shape*>(s), nullptr) << "a document shape";
    Picture::shape* compound = made[0];
    EXPECT_STREQ(compound->name.GetUTF8(), "Compound");
    EXPECT_STREQ(compound->note.GetUTF8(), "a shape with a hole");
    EXPECT_EQ(countqueue(&compound->children), 1);
    EXPECT_EQ(compound->point_count, 4);
    EXPECT_EQ(compound->bounds.top, 2);
    EXPECT_EQ(compound->bounds.left, 3);
    EXPECT_EQ(Save(r.document), bytes);
}

} // namespace
