// Path selections of the canvas and of layers saved in native documents and
// read back exactly (a layer's whether or not its item mask is on); damaged
// stored path selections are refused.
#include "fileio/fileio_fixture.h"
#include "frisket_fixture.h"
#include "masks/frisket_pack.h"
#include "masks/native_paths.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Masks = Zantiq::Orvella::Masks;
namespace FileIO = Zantiq::Orvella::FileIO;

namespace {

using masks_test::ExpectSameQueue;
using masks_test::fx;
using masks_test::group;
using masks_test::records;
using masks_test::square;
using masks_test::with_holes;

// Adds the selection and path services to the document fixture. Tests append path selections to
// the queues of a canvas or its layers, send the document through Save and Open, and compare the
// queues with the flags outside kStoredFlags left out.
class DocumentPathsTest : public FileIOTest {
protected:
    void SetUp() override {
        FileIOTest::SetUp();
        // Setting a registration hands back the one it replaces; it is kept so that TearDown can
        // restore it instead of leaving the slot empty.
        mSelectionsBefore =
            Registered<Picture::ISelections>::set(&Zantiq::Orvella::Selection::Selections::instance());
        ASSERT_TRUE(Masks::paths_init());
    }
    // The documents' fixture goes first, with the path services still in place, and the earlier
    // selection service is put back last.
    void TearDown() override {
        FileIOTest::TearDown();
        Registered<FileIO::INativePaths>::set(nullptr);
        Zantiq::Orvella::Selection::PathSelections::set(nullptr);
        Registered<Picture::ISelections>::set(mSelectionsBefore);
    }
    // Appends in the order given, so the queue order is known when it is compared with the one
    // read back.
    static void Add(Picture::picture* p, std::initializer_list<frisket*> list) {
        for (frisket* f : list)
            append_frisket(&p->frisket_queue, f);
    }
    // Flags a document read back may differ in: it marks them the selection.
    static constexpr uint16_t kStoredFlags =
        uint16_t(0xFFFF & ~(FRI_SELECTED | FRI_RENDERED | FRI_FROM_MASK | FRI_CONTROL_POINTS));

private:
    Picture::ISelections* mSelectionsBefore = nullptr;
};

TEST_F(DocumentPathsTest, CanvasAndLayerPathSelectionsReopenExactly) {
    Picture::canvas* c = Document(40, 40);
    frisket* named =
        with_holes(square(2, 2, 20, FRI_WINDING | FRI_RENDERED), {square(6, 6, 4, FRI_INVERTED)});
    named->name = TKvoStringUTF8("Window");
    // A radius with a fraction shows that the stored form keeps more than whole pixels.
    named->feather_radius = fx(3.25);
    named->opacity = 0xFFFF;
    // One group inside another, so that reading back has to rebuild two levels and not just a flat
    // list.
    frisket* nested = group(
        {square(25, 25, 3), group({square(30, 30, 2, FRI_NO_AREA | FRI_STORED_0200)}, true)}, true);
    nested->name = TKvoStringUTF8("Pair");
    Add(c, {named, nested, square(1, 30, 5, FRI_INVERTED | FRI_BEZIER_CLOSED)});
    Picture::layer* obeying = Layer(c, Rect{4, 4, 20, 24}, 2);
    obeying->mask_protect = true;
    frisket* on_layer = square(1, 1, 6, FRI_RENDERED);
    on_layer->name = TKvoStringUTF8("On the layer");
    on_layer->feather_radius = fx(1);
    Add(obeying, {on_layer, group({square(2, 2, 2)}, false)});
    Picture::layer* second = Layer(c, Rect{0, 0, 10, 10}, 3);
    second->mask_protect = true;
    Add(second, {square(0, 0, 9)});

    const std::string bytes = Save(c);
    FileIO::RiffReadResult back = Open(bytes);
    ASSERT_NE(back.document, nullptr) << back.error;
    ExpectSameQueue(&c->frisket_queue, &back.document->frisket_queue, kStoredFlags);
    // Layers are reached by their position among the children, which is the order of the Layer
    // calls above: obeying first, second after it.
    Picture::layer* obeying_back = static_cast<Picture::layer*>(Picture::cruiser::FromLink(back.document->children.next));
    ExpectSameQueue(&obeying->frisket_queue, &obeying_back->frisket_queue, kStoredFlags);
    Picture::layer* second_back = static_cast<Picture::layer*>(Picture::cruiser::FromLink(back.document->children.next->next));
    ExpectSameQueue(&second->frisket_queue, &second_back->frisket_queue, kStoredFlags);
    // Read with a document, they are its selection.
    for (frisket* f : records(&back.document->frisket_queue))
        EXPECT_EQ(f->flags & (FRI_SELECTED | FRI_RENDERED), FRI_SELECTED | FRI_RENDERED);
    // Saved again, read and saved once more, the document holds the same bytes.
    const std::string again = Save(back.document);
    // The comparison is between the second and third saves, not with the first. Reading marks the
    // canvas's path selections as selected and rendered, so the first save may differ from the
    // second in those flags; from then on the bytes must stay the same.
    FileIO::RiffReadResult twice = Open(again);
    ASSERT_NE(twice.document, nullptr) << twice.error;
    EXPECT_EQ(Save(twice.document), again);
}

// One layer has its item mask off and the other on, and both carry path selections. Dropping the
// paths of the layer whose mask is off, or turning that mask on to keep them, would fail here.
TEST_F(DocumentPathsTest, LayerPathSelectionsReopenWhetherOrNotItsItemMaskIsOn) {
    Picture::canvas* c = Document(24, 24);
    Picture::layer* plain = Layer(c, Rect{2, 2, 18, 18}, 2);
    plain->mask_protect = false;
    Add(plain, {square(1, 1, 5), square(8, 8, 3, FRI_INVERTED)});
    Picture::layer* obeying = Layer(c, Rect{0, 0, 10, 10}, 3);
    obeying->mask_protect = true;
    Add(obeying, {square(2, 2, 4)});

    FileIO::RiffReadResult back = Open(Save(c));
    ASSERT_NE(back.document, nullptr) << back.error;
    Picture::layer* plain_back = static_cast<Picture::layer*>(Picture::cruiser::FromLink(back.document->children.next));
    Picture::layer* obeying_back = static_cast<Picture::layer*>(Picture::cruiser::FromLink(back.document->children.next->next));
    ExpectSameQueue(&plain->frisket_queue, &plain_back->frisket_queue, kStoredFlags);
    ExpectSameQueue(&obeying->frisket_queue, &obeying_back->frisket_queue, kStoredFlags);
    // The item mask of each layer stays as it was.
    EXPECT_FALSE(plain_back->mask_protect);
    EXPECT_TRUE(obeying_back->mask_protect);
}

TEST_F(DocumentPathsTest, DamagedStoredPathSelectionsAreRefusedWithTheReason) {
    Picture::canvas* c = Document(8, 8);
    Add(c, {square(1, 1, 2)});
    std::vector<uint8_t> stored;
    std::string error;
    ASSERT_TRUE(Masks::NativePaths::instance().pack_paths(*c, stored, error)) << error;
    ASSERT_EQ(stored[0], 0x46) << "documents hold the magic most significant byte first";
    // The target already holds one path selection of its own, so a refused read that added to the
    // queue or emptied it would change the count of 1 checked below.
    Picture::canvas* other = Document(8, 8);
    Add(other, {square(5, 5, 1)});
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> cut = stored;
    cut.resize(stored.size() - 4);
    std::vector<uint8_t> odd = stored;
    // One extra byte means the length can no longer be a whole number of four-byte words.
    odd.push_back(0);
    std::vector<uint8_t> far = stored;
    // Byte 8 is the most significant byte of the third word. Setting it to 0x7F makes that word at
    // least 2130706432, far past the end of these few bytes, while leaving the sign bit clear so
    // that it still reads as a positive offset.
    far[8] = 0x7F;
    const Case cases[] = {{"cut short", cut}, {"not whole words", odd}, {"offset far beyond", far}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Cleared so that a message left by the case before cannot satisfy the search for the
        // reason.
        error.clear();
        EXPECT_FALSE(Masks::NativePaths::instance().unpack_paths(*other, *other, k.bytes, error));
        EXPECT_NE(error.find("damaged"), std::string::npos) << error;
        EXPECT_EQ(records(&other->frisket_queue).size(), 1u);
    }
    // An empty queue stores nothing at all.
    Picture::canvas* bare = Document(4, 4);
    // The vector still holds the bytes packed earlier, so finding it empty afterwards shows that
    // packing replaces old contents and does not append to them.
    ASSERT_TRUE(Masks::NativePaths::instance().pack_paths(*bare, stored, error));
    EXPECT_TRUE(stored.empty());
}

} // namespace
