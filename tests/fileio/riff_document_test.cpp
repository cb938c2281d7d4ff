// A document saved in the native format opens as the same document: canvas
// pixels, settings, and every kind of layer with its nesting, names, notes,
// methods, opacities and pixels; stored raw or coded alike.
#include "fileio_fixture.h"

#include "fileio/native_documents.h"
#include "picture/impasto_shading.h"
#include "picture/clone_sources.h"
#include "fileio/riff_container.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;
namespace FileIO = Zantiq::Orvella::FileIO;


// Holds the one document used by both the save-and-open test and the copy test. Layers are
// compared as a whole tree by ExpectSameTree, but canvas properties are compared one by one, so a
// new canvas property set here also needs its own check in the first test.
class RiffDocumentTest : public FileIOTest {
protected:
    // The tree built here is Sky, Wash, Ink, Trees[Leaf, Trunk[Knot]] and a last layer with a very
    // long name. Trees is a group and Trunk an ordinary layer that holds another layer, so both
    // kinds of nesting must come back with the same depth and order. Document takes the height
    // first: 37 rows of 53 columns.
    Picture::canvas* LayeredDocument() {
        Picture::canvas* c = Document(37, 53);
        c->paper_color = 0x00C0B0A0u;
        c->note.FromUTF8("a note on the whole document");
        c->resolution = 150.5f;
        c->is_pattern = true;
        c->pattern_type = 2;
        c->pattern_shift = 7;

        // A Rect lists top, left, bottom, right. This one starts 5 rows above and 3 columns left
        // of the canvas, which makes 25 rows by 33 columns, so negative positions and pixels
        // beyond the canvas edge must survive too.
        Picture::layer* first = Layer(c, Rect{-5, -3, 20, 30}, 2);
        // The escapes are two-byte UTF-8 characters, so the name has more bytes than characters
        // and a mix-up of the two counts would show.
        first->name.FromUTF8("Sky \xC3\xA9t\xC3\xA9");
        first->opacity = 40000;
        first->composite_method = 7;
        first->depth_method = 2;
        first->feathered = true;
        first->feather = 3;
        first->mask_protect = true;
        first->note.FromUTF8("sketch");
        first->flags = Picture::kCruiserHidden | Picture::kCruiserLocked;

        Picture::layer* wet = Layer(c, Rect{10, 10, 30, 50}, 3, Picture::kCruiserWaterColor);
        wet->name.FromUTF8("Wash");
        wet->mask_inverted = true;
        Picture::layer* ink = Layer(c, Rect{0, 0, 37, 53}, 4, Picture::kCruiserLiquidInk);
        ink->name.FromUTF8("Ink");
        // One layer alone carries this mark; the reader has to turn it back into the canvas's
        // selected_cruiser.
        ink->selected = true;

        Picture::cruiser_group* group = Group(c);
        group->name.FromUTF8("Trees");
        group->note.FromUTF8("grouped");
        Picture::layer* inGroup = Layer(group, Rect{1, 2, 3, 4}, 5);
        inGroup->name.FromUTF8("Leaf");
        Picture::layer* holder = Layer(group, Rect{5, 5, 25, 25}, 6);
        holder->name.FromUTF8("Trunk");
        Picture::layer* member = Layer(holder, Rect{6, 6, 9, 9}, 7);
        member->name.FromUTF8("Knot");
        // Comes after the group in the list, so a reader that did not close Trees in time would
        // put it inside. Its rectangle ends exactly at the canvas's bottom right corner.
        Picture::layer* after = Layer(c, Rect{30, 40, 37, 53}, 8);
        // 300 bytes are more than a single length byte can count, which stops at 255.
        after->name.FromUTF8(std::string(300, 'n').c_str());
        return c;
    }
};

TEST_F(RiffDocumentTest, SaveThenOpenGivesTheSameDocument) {
    // Both codings must give the same document, so the expectations are identical in the two
    // passes and only the raw flag and the label differ.
    for (bool raw : {false, true}) {
        Picture::canvas* c = LayeredDocument();
        const std::string bytes = Save(c, raw);
        ASSERT_FALSE(bytes.empty());
        FileIO::RiffReadResult back = Open(bytes);
        ASSERT_NE(back.document, nullptr) << back.error;
        Picture::canvas* d = back.document;
        // The reader reports the coding it found in the file, not one it was told, since Open is
        // given nothing but the bytes.
        EXPECT_EQ(back.raw, raw);
        EXPECT_TRUE(back.has_selection); // mask bytes in the canvas pixels
        EXPECT_EQ(d->height, c->height);
        EXPECT_EQ(d->width, c->width);
        EXPECT_TRUE(Pixels(c, Rect{0, 0, 37, 53}) == Pixels(d, Rect{0, 0, 37, 53}));
        EXPECT_EQ(d->paper_color, c->paper_color);
        EXPECT_EQ(std::string(d->note), std::string(c->note));
        // Compared within a thousandth, so a small rounding of 150.5 in the stored form is
        // accepted.
        EXPECT_NEAR(d->resolution, 150.5f, 0.001f);
        EXPECT_TRUE(d->is_pattern);
        EXPECT_EQ(d->pattern_type, 2);
        EXPECT_EQ(d->pattern_shift, 7);
        ExpectSameTree(&c->children, &d->children, raw ? "raw" : "coded");
        // The layer marked selected is the current one again.
        ASSERT_NE(d->selected_cruiser, nullptr);
        EXPECT_STREQ(d->selected_cruiser->name.GetUTF8(), "Ink");
        EXPECT_TRUE(d->selected_cruiser->selected);
        // Being current is exclusive: once a layer is current, the canvas must not carry the mark
        // as well.
        EXPECT_FALSE(d->selected) << "the canvas is not the current one";
    }
    // With no layer marked, the canvas stays current.
    Picture::canvas* plain = Document(9, 9);
    Layer(plain, Rect{0, 0, 9, 9}, 2);
    FileIO::RiffReadResult back = Open(Save(plain));
    ASSERT_NE(back.document, nullptr) << back.error;
    EXPECT_EQ(back.document->selected_cruiser, nullptr);
}

// Lines are handed to the store in bands that end on tile rows: pictures spanning several tile
// rows and columns, with partial tiles at their right and bottom edges, come back exactly.
TEST_F(RiffDocumentTest, PicturesAcrossTileRowsOpenExactly) {
    for (bool raw : {false, true}) {
        Picture::canvas* c = Document(500, 490, 3);
        // 250 rows by 486 columns, wide and starting off the canvas; the next layer is 481 rows by
        // 241 columns, tall and starting inside it. Different proportions and origins keep row and
        // column mistakes from cancelling out.
        Layer(c, Rect{-5, -3, 245, 483}, 4);
        Layer(c, Rect{7, 11, 488, 252}, 5);
        const std::string bytes = Save(c, raw);
        ASSERT_FALSE(bytes.empty());
        FileIO::RiffReadResult back = Open(bytes);
        ASSERT_NE(back.document, nullptr) << back.error;
        EXPECT_TRUE(Pixels(c, Rect{0, 0, 500, 490}) == Pixels(back.document, Rect{0, 0, 500, 490}));
        ExpectSameTree(&c->children, &back.document->children, raw ? "raw" : "coded");
    }
}

TEST_F(RiffDocumentTest, DocumentWithoutLayersIsOneBlock) {
    Picture::canvas* c = Document(9, 1); // one-pixel lines: the shortest records
    const std::string bytes = Save(c);
    const FileIO::RiffHeader h = FileIO::RiffHeader::from_bytes(reinterpret_cast<const uint8_t*>(bytes.data()));
    EXPECT_EQ(h.version, 0x22000u);
    // Zero means that no further block follows this one. In a document with layers the field is
    // the distance to the next block.
    EXPECT_EQ(h.data_length, 0);
    // The whole word is compared, so a stray bit fails too, such as 0x0008, which marks the older
    // form of the wet plane.
    EXPECT_EQ(h.flags, 0x0002);
    EXPECT_GT(h.dictionary_size, 0); // our own dictionary is always written
    // The dictionary starts right after the 320-byte header and takes four bytes per entry. With
    // 10 entries the chunk table would stand at 360, and the pixels, 48 bytes further on, at 408.
    EXPECT_EQ(h.chunk_table, 320 + 4 * h.dictionary_size);
    EXPECT_EQ(h.chunk[0], h.chunk_table + 8 * 6);
    FileIO::RiffReadResult back = Open(bytes);
    ASSERT_NE(back.document, nullptr) << back.error;
    EXPECT_TRUE(Pixels(c, Rect{0, 0, 9, 1}) == Pixels(back.document, Rect{0, 0, 9, 1}));
    EXPECT_TRUE(emptyqueue(&back.document->children));
}

TEST_F(RiffDocumentTest, LayersTheFormatCannotCarryRefuseTheSave) {
    Picture::canvas* c = Document(8, 8);
    auto* text = new Picture::text_cruiser;
    text->kind = Picture::kCruiserText;
    text->name.FromUTF8("Title");
    append_cruiser(&c->children, text);
    std::stringstream stream(std::ios::in | std::ios::out | std::ios::binary);
    std::string error;
    // The writer is called directly on a stream of the test's own, so that both the message and
    // the untouched stream can be looked at afterwards.
    EXPECT_FALSE(FileIO::write_RIFF(stream, c, {}, error));
    EXPECT_NE(error.find("text layer"), std::string::npos) << error;
    EXPECT_TRUE(stream.str().empty()); // refused before anything is written
}

TEST_F(RiffDocumentTest, DocumentsCopyThroughTheNativeFormat) {
    FileIO::install_native_documents();
    // Runs on each way out of the test, including the early return of a failed ASSERT, so the
    // registration does not leak into later tests.
    orvella_test::AtScopeExit remove([] { FileIO::remove_native_documents(); });
    Picture::canvas* c = LayeredDocument();
    // The copy is handed to the fixture at once, before anything that can end the test early.
    Picture::canvas* copy = Keep(c->duplicate());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(Pixels(c, Rect{0, 0, 37, 53}) == Pixels(copy, Rect{0, 0, 37, 53}));
    ExpectSameTree(&c->children, &copy->children, "copy");
}

TEST_F(RiffDocumentTest, CloneSourcesTravelCentredOnTheCanvas) {
    Picture::canvas* c = Document(10, 12);
    // The canvas's fill value is what surrounds a source smaller than the canvas once it has been
    // read back.
    const unsigned int background = tile_store::fill_value(c->pixel_db.get());
    struct Source {
        const char* name;
        short height, width;
    };
    // The canvas is 10 rows by 12 columns: the first source is smaller in both directions and the
    // second larger in both, so one is padded and the other cropped.
    const Source sources[] = {{"small", 4, 6}, {"large \xE2\x9C\x93", 14, 20}};
    for (int k = 0; k < 2; ++k) {
        TKvoStringUTF8 name;
        name.FromUTF8(sources[k].name);
        auto* image = new Picture::CloneSourceImage(c, sources[k].height, sources[k].width, name);
        // Each source gets its own seed, so the expected value can be computed below with Pattern,
        // and swapped sources would be noticed.
        Paint(image->pixels.get(), sources[k].height, sources[k].width, 20 + k);
        c->clone_images.push_back(image);
    }
    c->clone_prefs.current_name.FromUTF8("small");
    FileIO::RiffReadResult back = Open(Save(c));
    ASSERT_NE(back.document, nullptr) << back.error;
    Picture::canvas* d = back.document;
    ASSERT_EQ(d->clone_images.size(), 2u);
    EXPECT_EQ(std::string(d->clone_prefs.current_name.GetUTF8()), "small");
    std::vector<unsigned int> row(12);
    for (int k = 0; k < 2; ++k) {
        const Picture::CloneSourceImage& image = *d->clone_images[size_t(k)];
        EXPECT_EQ(std::string(image.name.GetUTF8()), sources[k].name);
        // Stored as a canvas-size plane: the small image centred on the
        // background, the large one cropped to its middle.
        const int top = (10 - sources[k].height) / 2;
        // Vertically one signed number is enough: top is 3 for the small source and -2 for the
        // large one. Horizontally the same shift is split in two, left being the margin on the
        // canvas (3 for the small source) and from the columns cropped off the source (4 for the
        // large one).
        const int left = sources[k].width < 12 ? (12 - sources[k].width) / 2 : 0;
        const int from = sources[k].width < 12 ? 0 : (sources[k].width - 12) / 2;
        for (int y = 0; y < 10; ++y) {
            ASSERT_TRUE(tile_store::get_row(image.pixels.get(), y, 0, 12, row.data()));
            for (int x = 0; x < 12; ++x) {
                // Maps a canvas pixel back to the source. For the large source, canvas pixel 0,0
                // is source row 2, column 4; for the small one, canvas row 3, column 3 is its
                // first pixel.
                const int iy = y - top, ix = x - left + from;
                const bool inside = iy >= 0 && iy < sources[k].height && x >= left && ix < sources[k].width;
                EXPECT_EQ(row[size_t(x)], inside ? Pattern(iy, ix, 20 + k) : background)
                    << sources[k].name << " at " << y << "," << x;
            }
        }
    }
}

TEST_F(RiffDocumentTest, MediumAndDepthPlanesOfLayersTravelWithThem) {
    Picture::canvas* c = Document(20, 24);
    Picture::layer* wash = Layer(c, Rect{2, 3, 18, 20}, 3, Picture::kCruiserWaterColor);
    // new_database takes the width before the height, whereas Paint below takes rows before
    // columns: this layer is 16 rows by 17 columns.
    ASSERT_TRUE(Picture::picture_database::new_database(wash->water_db, wash, wash->width, wash->height, 0xFFFFFFFFu,
                                               RIP::tile_data_pixels, true, 0, 0));
    Paint(wash->water_db.get(), 16, 17, 11);
    Picture::layer* raised = Layer(c, Rect{0, 0, 20, 24}, 4);
    ASSERT_TRUE(Picture::picture_database::new_database(raised->depth_db, raised, raised->width, raised->height, Picture::kDepthFlat,
                                               RIP::tile_data_pixels, true, 0, 0));
    Paint(raised->depth_db.get(), 20, 24, 12);
    // Flat, raised, carved below the flat level, and at the ends of the range.
    const uint32_t heights[5] = {Picture::kDepthFlat, Picture::kDepthFlat + 7, Picture::kDepthFlat - 3, 0u, 0x00FFFFFFu};
    // Overwrites part of painted row 3, from column 2 on, after Paint so that the chosen heights
    // stay in place.
    ASSERT_TRUE(tile_store::put_row(raised->depth_db.get(), 3, 2, 5, heights));
    for (bool raw : {false, true}) {
        FileIO::RiffReadResult back = Open(Save(c, raw));
        ASSERT_NE(back.document, nullptr) << back.error;
        ExpectSameTree(&c->children, &back.document->children, "planes");
        // The static_casts are unchecked and rely on list order: the first child is the wash and
        // the second the raised layer.
        auto* readWash = static_cast<Picture::layer*>(Picture::cruiser::FromLink(back.document->children.next));
        auto* readRaised = static_cast<Picture::layer*>(Picture::cruiser::FromLink(back.document->children.next->next));
        // Sized for the wider plane. The medium's rows fill just the first 17 entries; the rest
        // stay zero in both vectors and compare equal.
        std::vector<unsigned int> a(24), b(24);
        for (int y = 0; y < 16; ++y) {
            ASSERT_TRUE(tile_store::get_row(wash->water_db.get(), y, 0, 17, a.data()));
            ASSERT_TRUE(tile_store::get_row(readWash->water_db.get(), y, 0, 17, b.data()));
            EXPECT_EQ(a, b) << "medium row " << y;
        }
        for (int y = 0; y < 20; ++y) {
            ASSERT_TRUE(tile_store::get_row(raised->depth_db.get(), y, 0, 24, a.data()));
            ASSERT_TRUE(tile_store::get_row(readRaised->depth_db.get(), y, 0, 24, b.data()));
            EXPECT_EQ(a, b) << "depth row " << y;
        }
        // A plane the layer did not have must not appear on reading.
        EXPECT_FALSE(readRaised->water_db.valid());
    }
    // The canvas's impasto depth travels too.
    ASSERT_TRUE(Picture::picture_database::new_database(c->depth_db, c, c->width, c->height, 0, RIP::tile_data_pixels, true, 0, 0));
    // Added after the loop, so the passes above cover a canvas without a depth plane and this last
    // save one that has it.
    Paint(c->depth_db.get(), 20, 24, 14);
    FileIO::RiffReadResult back = Open(Save(c));
    ASSERT_NE(back.document, nullptr) << back.error;
    ASSERT_TRUE(back.document->depth_db.valid());
    std::vector<unsigned int> a(24), b(24);
    for (int y = 0; y < 20; ++y) {
        ASSERT_TRUE(tile_store::get_row(c->depth_db.get(), y, 0, 24, a.data()));
        ASSERT_TRUE(tile_store::get_row(back.document->depth_db.get(), y, 0, 24, b.data()));
        EXPECT_EQ(a, b) << "canvas depth row " << y;
    }
}
