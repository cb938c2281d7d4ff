// Shapes in native documents opened by the started program: they become
// document shapes with their sub-shapes and notes, and saving the document
// from the request line writes the same file.
#include "fileio/native_content.h"
#include "picture/canvas.h"
#include "picture/picture.h"
#include "picture/undo_records.h"
#include "shapes/shape_paths.h"
#include "program_fixture.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace FileIO = Zantiq::Orvella::FileIO;

namespace Shapes = Zantiq::Orvella::Shapes;

namespace app_test {
namespace {

const std::string kShapesDocument = orvella_test::test_data_path("documents/shapes.rif");
// The same document as the whole program saves it: with the empty mosaic
// block that every saved document carries.
const std::string kShapesSaved = orvella_test::test_data_path("documents/shapes_saved.rif");

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class DocumentShapesTest : public ShellProgramTest {};

TEST_F(DocumentShapesTest, OpenedShapesAreDocumentShapesAndSaveAsTheSameShapes) {
    ASSERT_TRUE(shell->launch({{"open", kShapesDocument}}));
    Picture::canvas* document = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(document, nullptr);
    std::vector<Picture::shape*> shapes;
    for (Utility::queue* q = document->children.next; q != &document->children; q = q->next)
        if (auto* s = dynamic_cast<Picture::shape*>(Picture::cruiser::FromLink(q))) shapes.push_back(s);
    ASSERT_EQ(shapes.size(), 3u);
    for (Picture::shape* s : shapes) EXPECT_EQ(dynamic_cast<FileIO::kept_shape*>(s), nullptr) << s->name.GetUTF8();
    EXPECT_STREQ(shapes[0]->note.GetUTF8(), "a shape with a hole");
    EXPECT_EQ(countqueue(&shapes[0]->children), 1);
    EXPECT_STREQ(shapes[2]->name.GetUTF8(), "Nested");
    ASSERT_EQ(countqueue(&shapes[2]->children), 1);
    auto* ring = static_cast<Picture::shape*>(Picture::cruiser::FromLink(shapes[2]->children.next));
    EXPECT_EQ(countqueue(&ring->children), 1);

    orvella_test::ScratchFolder scratch;
    const std::string saved = scratch / "again.rif";
    EXPECT_EQ(shell->handle({"save", saved}), "");
    EXPECT_EQ(orvella_test::ScratchFolder::read(saved), ReadFile(kShapesSaved));

    // The picture model moves and re-bounds shapes (undo) through the shape
    // walks the program registered: a copy of the shape with a hole, moved
    // by whole pixels, has the same rectangle moved.
    ASSERT_TRUE(Registered<Picture::IShapes>::isRegistered());
    Picture::shape* still = Shapes::copyshape(shapes[0]);
    Picture::shape* moved = Shapes::copyshape(shapes[0]);
    ASSERT_NE(still, nullptr);
    ASSERT_NE(moved, nullptr);
    Registered<Picture::IShapes>::get().shape_bounds(still);
    Registered<Picture::IShapes>::get().shape_trans_fixed(moved, 2 * 0x10000, -3 * 0x10000);
    EXPECT_LT(still->bounds.left, still->bounds.right);
    EXPECT_EQ(moved->bounds.left, still->bounds.left + 2);
    EXPECT_EQ(moved->bounds.top, still->bounds.top - 3);
    EXPECT_EQ(moved->bounds.right, still->bounds.right + 2);
    EXPECT_EQ(moved->bounds.bottom, still->bounds.bottom - 3);
    still->Dispose();
    moved->Dispose();
}

} // namespace
} // namespace app_test
