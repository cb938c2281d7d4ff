// Making documents, scrap pictures and floating layers, reverting the current
// document and disposing of pictures.
#include "support/test_support.h"
#include "picture/masks_neighbour.h"
#include "picture/picture_create.h"
#include <omp.h>

#include "picture_fixture.h"
#include "platform/strings/string_table.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;
namespace display_scratch = Zantiq::Orvella::Picture::display_scratch;

namespace {

// Makes documents, scrap pictures and floating layers through the creation calls, then checks
// their fields, pixels and shared databases. Every test gets a fresh tile store from the base
// fixture, along with recorders for alerts and cursor changes. Pictures are disposed of within the
// test that made them, while the store is still running. Reverting takes no document argument, so
// those tests first install one as the canvas main buffer.
class PictureCreateTest : public PictureTest {};

TEST_F(PictureCreateTest, DocumentSizesMustLieInTheAllowedRange) {
    struct Case {
        short height, width;
        bool made;
    };
    // Height comes first. Both sides may run from 1 to 16382: 16383, 0 and negative values are
    // refused on either side. 240 x 241 goes one pixel past a tile edge in width.
    const Case cases[] = {{16382, 1, true},  {1, 16382, true},  {16383, 10, false},
                          {10, 16383, false}, {0, 10, false},    {10, 0, false},
                          {-5, 10, false},    {240, 241, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.height << " x " << c.width);
        // Cleared for each size, so the expectations below see only the cursor changes of this one
        // call.
        windows.cursors.clear();
        Picture::canvas* doc = Picture::make_picture(c.height, c.width, "", 0xFFFFFFFFu, true, false);
        EXPECT_EQ(doc != nullptr, c.made);
        if (!doc) {
            EXPECT_TRUE(windows.cursors.empty()); // no cursor change
            continue;
        }
        EXPECT_EQ(doc->height, c.height);
        EXPECT_EQ(doc->width, c.width);
        EXPECT_EQ(doc->bounds.bottom, c.height);
        EXPECT_EQ(doc->bounds.right, c.width);
        EXPECT_TRUE(doc->pixel_db.valid());
        // Exactly one change is recorded. A scrap picture made with its wait cursor also records a
        // closing -1, but a document leaves that to its caller.
        EXPECT_EQ(windows.cursors, std::vector<int>{4}); // the caller ends the wait
        Picture::dispose_picture(doc);
    }
}

TEST_F(PictureCreateTest, NewDocumentDefaults) {
    Picture::canvas* doc = Picture::make_picture(100, 300, "/home/user/art/new.rif", 0xFF336699u, false, false);
    ASSERT_NE(doc, nullptr);
    // PixelAt takes column then row, so this is the last pixel of a picture 100 high and 300 wide.
    EXPECT_EQ(PixelAt(doc, 299, 99), 0xFF336699u);
    EXPECT_TRUE(doc->document_canvas);
    EXPECT_TRUE(doc->selected);
    EXPECT_EQ(doc->selected_cruiser, nullptr);
    EXPECT_EQ(doc->window, nullptr);
    // Zoom and centre are fixed point with 16 fraction bits, so 0x10000 is 1.0. The centre holds
    // the horizontal part first: 300 / 2 = 150, then 100 / 2 = 50.
    EXPECT_EQ(doc->zoom, 0x10000);
    EXPECT_EQ(doc->picture_centre[0], 150 * 0x10000);
    EXPECT_EQ(doc->picture_centre[1], 50 * 0x10000);
    EXPECT_EQ(doc->window_rect.top, 100);
    EXPECT_EQ(doc->window_rect.right, 300);
    // The full path is split: the name goes to file_name and name, and path_posix keeps the folder
    // with its closing slash.
    EXPECT_EQ(std::string(doc->file_name), "new.rif");
    EXPECT_EQ(std::string(doc->name), "new.rif");
    EXPECT_EQ(std::string(doc->path_posix), "/home/user/art/");
    EXPECT_EQ(doc->doc_header1, 256);
    EXPECT_EQ(doc->doc_header2, 7);
    EXPECT_FLOAT_EQ(doc->resolution, 72.0f);
    EXPECT_EQ(doc->resolution_units, 1);
    EXPECT_EQ(doc->channel_counter, 1);
    ASSERT_NE(doc->ruler, nullptr);
    EXPECT_EQ(doc->ruler->unit, 2);
    ASSERT_NE(doc->guides, nullptr);
    EXPECT_TRUE(emptyqueue(&doc->guides->horizontal));
    // The picture centre sits on the window centre.
    Point middle = {50, 150}, window{};
    // Point lists the vertical part first, so the middle is row 50, column 150.
    doc->_picture_point_to_window_point(&middle, &window);
    EXPECT_EQ(window.h, 200);
    EXPECT_EQ(window.v, 200);
    Picture::dispose_picture(doc);
}

TEST_F(PictureCreateTest, NewDocumentGetsItsSelectionChannel) {
    // The expected mask name is an English string, so the resource folder and language are set
    // first. The fixture holds both settings until it is destroyed.
    SaveEnv("ORVELLA_RESOURCES", orvella_test::resources_dir());
    SaveEnv("LANG", "en_US.UTF-8");
    // The table is finalized after the environment changes, so no strings from before are used,
    // and again at the end so that this test's strings aren't left for the next.
    Zantiq::Orvella::Platform::String::Table::finalize();
    struct Masks : Picture::IMasks {
        mask_entry* new_mask(Picture::canvas*, Picture::picture*, int kind, const TKvoStringUTF8& name) override {
            kinds.push_back(kind);
            names.push_back(std::string(name));
            // The address of a plain int stands in for a mask entry. It serves only for comparison
            // and must not be dereferenced as one.
            return reinterpret_cast<mask_entry*>(&entry);
        }
        void select_mask(Picture::canvas*, mask_entry* e, bool refresh) override {
            selected = e;
            refreshed = refresh;
        }
        int entry = 0;
        std::vector<int> kinds;
        std::vector<std::string> names;
        mask_entry* selected = nullptr;
        // Starts true, so the later false proves that select_mask was called without a refresh.
        bool refreshed = true;
    } masks;
    // The registry holds the address of a local object, so it must be unset before this test
    // returns.
    Registered<Picture::IMasks>::set(&masks);
    Picture::canvas* doc = Picture::make_picture(10, 10, "", 0, false, false);
    EXPECT_EQ(masks.kinds, std::vector<int>{0});
    EXPECT_EQ(masks.names, std::vector<std::string>{"Selection"});
    EXPECT_EQ(doc->current_mask, masks.selected);
    EXPECT_NE(doc->current_mask, nullptr);
    EXPECT_FALSE(masks.refreshed);
    // The pointer leads to an int, not a real mask entry, so it is cleared before the document is
    // disposed of.
    doc->current_mask = nullptr;
    Picture::dispose_picture(doc);
    Registered<Picture::IMasks>::set(nullptr);
    Zantiq::Orvella::Platform::String::Table::finalize();
}

TEST_F(PictureCreateTest, AGivenDatabaseIsSharedNotCopied) {
    Picture::layer* scrap = Picture::make_picture_scrap(50, 60, 0xFF000000u, false);
    Picture::picture_database given = scrap->pixel_db;
    Picture::canvas* doc = make_picture_givendb(50, 60, "", given, 0, false, false);
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(doc->pixel_db.shares_with(scrap->pixel_db));
    // The three holders are the scrap, the local handle and the document. A copied database would
    // not be counted with them.
    EXPECT_EQ(doc->pixel_db.reference_count(), 3);
    Picture::dispose_picture(doc);
    dispose_picture(scrap);
}

TEST_F(PictureCreateTest, SecondDocumentKeepsTheScratchArrays) {
    Picture::canvas* first = Picture::make_picture(10, 10, "", 0, false, false);
    display_scratch::buffer_guard* guards = display_scratch::buffer_guards();
    ASSERT_NE(guards, nullptr);
    // The scratch arrays are sized by OpenMP's thread limit: one guard and one buffer per thread,
    // and four tiles per thread.
    EXPECT_EQ(display_scratch::buffer_guard_count(), omp_get_max_threads());
    EXPECT_EQ(display_scratch::max_buffers(), omp_get_max_threads());
    EXPECT_EQ(display_scratch::max_tiles(), 4 * omp_get_max_threads());
    RIP::ITile** wet = display_scratch::wet_tiles();
    Picture::canvas* second = Picture::make_picture(10, 10, "", 0, false, false);
    // Unchanged addresses show that the second document did not allocate the arrays again, so
    // pointers taken earlier remain usable.
    EXPECT_EQ(display_scratch::buffer_guards(), guards);
    EXPECT_EQ(display_scratch::wet_tiles(), wet);
    EXPECT_NE(guards[0].buffers[0], nullptr); // a tile's pixels
    Picture::dispose_picture(second);
    Picture::dispose_picture(first);
}

TEST_F(PictureCreateTest, ScrapPictures) {
    EXPECT_EQ(Picture::make_picture_scrap(0, 10, 0, false), nullptr);
    EXPECT_EQ(Picture::make_picture_scrap(10, -1, 0, false), nullptr);
    Picture::layer* l = Picture::make_picture_scrap(30, 20, 0x80112233u, true);
    ASSERT_NE(l, nullptr);
    // A scrap starts and ends its own wait: cursor 4, then -1. The two refused sizes above left no
    // entry.
    EXPECT_EQ(windows.cursors, (std::vector<int>{4, -1}));
    EXPECT_EQ(l->height, 30);
    EXPECT_EQ(l->width, 20);
    EXPECT_FALSE(l->document_canvas);
    EXPECT_EQ(l->width_units, 2);
    EXPECT_EQ(l->height_units, 2);
    EXPECT_EQ(l->resolution_units, 1);
    EXPECT_FLOAT_EQ(l->resolution, 72.0f);
    EXPECT_EQ(PixelAt(l, 19, 29), 0x80112233u);

    // Giving the same layer a new database lets go of the old one.
    Picture::picture_database old = l->pixel_db;
    // The local handle keeps the old database alive, so its count falling to 1 shows that the
    // layer has released its own reference.
    EXPECT_EQ(make_picture_scrap(l, 5, 500, 0xFF000000u, false), l);
    EXPECT_FALSE(l->pixel_db.shares_with(old));
    EXPECT_EQ(old.reference_count(), 1);
    EXPECT_EQ(l->width, 500);
    EXPECT_EQ(Picture::make_picture_scrap(nullptr, 5, 5, 0, true), nullptr);
    // A refused size must leave the layer as it was, so its width is still 500 afterwards.
    EXPECT_EQ(make_picture_scrap(l, 0, 5, 0, false), nullptr);
    EXPECT_EQ(l->width, 500);
    dispose_picture_scrap(l);
}

TEST_F(PictureCreateTest, FloatingLayerFrames) {
    Picture::canvas* doc = Picture::make_picture(100, 100, "", 0xFFFFFFFFu, false, false);
    struct Case {
        Rect r;
        bool given;
        int offH, offV;
        int tilesAcross, tilesDown;
        int frameH, frameV;
    };
    // Tile counts round up: 400 / 240 needs 2 and 500 / 240 needs 3. By default the rectangle
    // gains 50 on each side here, so one starting at 10 has its frame at 60, while a negative
    // start counts as 0 and gives 50. With a given frame nothing is added: 500 wide takes 3 tiles
    // and 10 high takes 1.
    const Case cases[] = {
        // default frame: the grown canvas (200 x 200) holds the grown rectangle
        {{10, 10, 20, 30}, false, 0, 0, 1, 1, 60, 60},
        {{-8, -5, 20, 30}, false, 0, 0, 1, 1, 50, 50},
        {{0, 0, 400, 300}, false, 0, 0, 2, 3, 50, 50}, // 400 x 500
        // a given frame with given offsets
        {{0, 0, 10, 500}, true, 7, 9, 3, 1, 7, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.r.top << "," << c.r.left << "," << c.r.bottom << ","
                                        << c.r.right);
        // The call takes a pointer to a changeable rectangle, so it gets a copy and the table
        // stays constant.
        Rect r = c.r;
        Picture::layer* l = Picture::make_floating_picture(doc, &r, 0xFF000000u, c.given, c.offH, c.offV, false);
        ASSERT_NE(l, nullptr);
        EXPECT_TRUE(l->is_floating);
        EXPECT_EQ(tile_store::tiles_across(l->pixel_db.get()), c.tilesAcross);
        EXPECT_EQ(tile_store::tiles_down(l->pixel_db.get()), c.tilesDown);
        // The layer's size is that of its whole tiles, not of the rectangle asked for.
        EXPECT_EQ(l->width, c.tilesAcross * 240);
        EXPECT_EQ(l->height, c.tilesDown * 240);
        EXPECT_EQ(l->frame_h, c.frameH);
        EXPECT_EQ(l->frame_v, c.frameV);
        dispose_picture(l);
    }
    // Without a canvas the frame is the rectangle itself.
    Rect r = {10, 10, 20, 30};
    // The size is 30 - 10 = 20 wide and 20 - 10 = 10 high, not rounded to tiles. The offsets of 5
    // have no effect on the frame.
    Picture::layer* bare = Picture::make_floating_picture(nullptr, &r, 0, false, 5, 5, false);
    ASSERT_NE(bare, nullptr);
    EXPECT_FALSE(bare->is_floating);
    EXPECT_EQ(bare->width, 20);
    EXPECT_EQ(bare->height, 10);
    EXPECT_EQ(bare->frame_h, 0);
    dispose_picture(bare);
    // Top equals bottom, so there is no height. An empty rectangle and a null one both give no
    // layer.
    Rect empty = {10, 10, 10, 30};
    EXPECT_EQ(Picture::make_floating_picture(nullptr, &empty, 0, false, 0, 0, false), nullptr);
    EXPECT_EQ(Picture::make_floating_picture(doc, nullptr, 0, false, 0, 0, false), nullptr);
    Picture::dispose_picture(doc);
}

TEST_F(PictureCreateTest, RevertAtTheSameSizeOnlyClearsTheHistory) {
    Picture::canvas* doc = Picture::make_picture(100, 100, "", 0xFFFFFFFFu, false, false);
    // revert_picture works on the canvas main buffer and answers with that same document, so it
    // has to be set first.
    Picture::canvas::SetCanvasMainBuffer(doc);
    int freed = 0;
    // One entry goes on each history queue. The entries count their own destruction, so 2 means
    // that both queues were emptied and the entries deleted.
    insqueue(&doc->undo_queue, &(new CountedEntry(freed))->link);
    insqueue(&doc->redo_queue, &(new CountedEntry(freed))->link);
    Picture::layer* l = new Picture::layer();
    append_cruiser(&doc->children, l);
    EXPECT_EQ(Picture::revert_picture(100, 100, false), doc);
    EXPECT_EQ(freed, 2);
    EXPECT_EQ(doc->children.next, &l->link); // layers stay
    // The revert kept this layer, so the test has to unlink and dispose of it before the document
    // goes.
    DisposeMembers(&doc->children);
    Picture::dispose_picture(doc);
}

TEST_F(PictureCreateTest, RevertToAnotherSizeDropsLayersAndResizesThePlane) {
    Picture::canvas* doc = Picture::make_picture(100, 100, "", 0xFFFFFFFFu, false, false);
    Picture::canvas::SetCanvasMainBuffer(doc);
    append_cruiser(&doc->children, new Picture::layer()); // ASan checks it is disposed of
    EXPECT_EQ(Picture::revert_picture(500, 700, false), doc);
    EXPECT_TRUE(emptyqueue(&doc->children));
    EXPECT_EQ(doc->height, 500);
    EXPECT_EQ(doc->width, 700);
    EXPECT_EQ(doc->bounds.right, 700);
    // 700 / 240 and 500 / 240 both round up to 3 tiles.
    EXPECT_EQ(tile_store::tiles_across(doc->pixel_db.get()), 3);
    EXPECT_EQ(tile_store::tiles_down(doc->pixel_db.get()), 3);
    EXPECT_EQ(doc->channel_counter, 1);
    // No alert so far, so the single one counted below belongs to the refused size.
    EXPECT_TRUE(alerts.styles.empty());

    // A size the document can't have is refused with alert 73.
    EXPECT_EQ(Picture::revert_picture(0, 700, false), nullptr);
    EXPECT_EQ(alerts.styles.size(), 1u);
    // The refusal comes before any change: the document keeps the height from the successful
    // revert.
    EXPECT_EQ(doc->height, 500);
    Picture::dispose_picture(doc);
    // Without a current document there is nothing to revert, and even an allowed size gives null.
    Picture::canvas::SetCanvasMainBuffer(nullptr);
    EXPECT_EQ(Picture::revert_picture(10, 10, true), nullptr);
}

TEST_F(PictureCreateTest, DisposeOfNullDoesNothing) {
    Picture::dispose_picture(nullptr);
    Picture::dispose_picture_scrap(nullptr);
}

TEST_F(PictureCreateTest, SwappedDatabasesPointTheirTilesBack) {
    Picture::layer* a = Picture::make_picture_scrap(240, 240, 0xFF000000u, false);
    Picture::layer* b = Picture::make_picture_scrap(240, 240, 0xFF000000u, false);
    SetPixel(a, 5, 5, 0x00ABCDEFu);
    SetPixel(b, 5, 5, 0x00123456u);
    // Only the database handles change places. The tiles still name the picture they were made
    // for, so each database is then told its new picture.
    std::swap(a->pixel_db, b->pixel_db);
    database_new_picture(a->pixel_db, a);
    database_new_picture(b->pixel_db, b);
    EXPECT_EQ(PixelAt(a, 5, 5), 0x00123456u);
    EXPECT_EQ(PixelAt(b, 5, 5), 0x00ABCDEFu);
    dispose_picture(a);
    dispose_picture(b);
}

} // namespace
