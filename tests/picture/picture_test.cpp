// Pictures, layers, plug-in layers, shapes and text objects: holders,
// tear-down order, the global pointers, private layers, Commit and the dump.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

#include "picture/picture_create.h"
#include "picture/media_neighbour.h"
#include "picture_fixture.h"
#include "platform/classic/memory.h"
#include "rip/workers_within.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace display_scratch = Zantiq::Orvella::Picture::display_scratch;

namespace {

class PictureObjectsTest : public PictureTest {};

// The media neighbour as the tests watch it.
class RecordingMedia : public Picture::IMediaState {
public:
    Picture::picture* GetCurrentPatternFromLibrary() override { return pattern; }
    void set_clone_to_pattern(Picture::picture* p) override { Picture::clone_source = p; }
    void release_plugin(void* instance, bool lens, bool holds_use) override {
        released.push_back({instance, lens, holds_use});
    }
    struct Release {
        void* instance;
        bool lens, holds_use;
    };
    Picture::picture* pattern = nullptr;
    std::vector<Release> released;
};

TEST_F(PictureObjectsTest, DisposeCountsHoldersDown) {
    struct Case {
        int16_t use_count;
        bool deleted;
        int16_t left;
    };
    for (const Case& c : {Case{0, true, 0}, Case{1, true, 0}, Case{3, false, 2}}) {
        SCOPED_TRACE(c.use_count);
        Picture::picture* p = new Picture::picture();
        Picture::main_drawing_picture = p; // cleared only when the object goes
        p->use_count = c.use_count;
        p->Dispose();
        EXPECT_EQ(Picture::main_drawing_picture == nullptr, c.deleted);
        if (!c.deleted) {
            EXPECT_EQ(p->use_count, c.left);
            p->use_count = 1;
            p->Dispose();
            EXPECT_EQ(Picture::main_drawing_picture, nullptr);
        }
    }
}

TEST_F(PictureObjectsTest, DestroyingAPictureDisposesPlanesThatUndoStillShares) {
    Picture::layer* l = Picture::make_picture_scrap(100, 100, 0xFF000000u, false);
    ASSERT_NE(l, nullptr);
    Picture::picture_database kept = l->pixel_db; // as an undo entry keeps it
    ASSERT_TRUE(kept.valid());
    dispose_picture(l);
    EXPECT_FALSE(kept.valid());
    EXPECT_EQ(kept.get(), nullptr);
}

TEST_F(PictureObjectsTest, DestroyingTheCloneSourceFallsBackToTheCurrentPattern) {
    RecordingMedia media;
    Registered<Picture::IMediaState>::set(&media);
    Picture::picture pattern;
    for (Picture::picture* current : {&pattern, static_cast<Picture::picture*>(nullptr)}) {
        media.pattern = current;
        Picture::picture* p = new Picture::picture();
        Picture::clone_source = p;
        p->Dispose();
        // Without a pattern the clone source stays null.
        EXPECT_EQ(Picture::clone_source, current);
        Picture::clone_source = nullptr;
    }
    Registered<Picture::IMediaState>::set(nullptr);
}

TEST_F(PictureObjectsTest, DumpWritesTitleAndEachPlaneThatHoldsADatabase) {
    Picture::layer* l = Picture::make_picture_scrap(10, 10, 0xFF000000u, false);
    const std::string path = mRoot + "/dump.txt";
    l->dump_to_text_file(path, "first", false, true);
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    const std::string dump = text.str();
    EXPECT_EQ(dump.rfind("first\npd\n", 0), 0u);
    for (const char* tag : {"\nfd\n", "\nwd\n", "\ndd\n", "\ntd\n"})
        EXPECT_EQ(dump.find(tag), std::string::npos) << tag;

    // Appending adds; an unopenable path writes nothing and reports nothing.
    l->dump_to_text_file(path, "second", true, true);
    std::ifstream again(path);
    std::stringstream both;
    both << again.rdbuf();
    EXPECT_NE(both.str().find("second\npd\n"), std::string::npos);
    l->dump_to_text_file(mRoot + "/missing/folder/dump.txt", "x", false, true);
    EXPECT_FALSE(std::filesystem::exists(mRoot + "/missing"));
    dispose_picture(l);
}

TEST_F(PictureObjectsTest, OnlyLayersCanBePrivate) {
    Picture::picture p;
    Picture::shape s;
    Picture::text_cruiser t;
    Picture::layer l;
    EXPECT_FALSE(p.isPrivateLayer());
    EXPECT_FALSE(s.isPrivateLayer());
    EXPECT_FALSE(t.isPrivateLayer());
    EXPECT_FALSE(l.isPrivateLayer());
    l.setPrivate();
    EXPECT_TRUE(l.isPrivateLayer());
    ASSERT_EQ(layers.made_private.size(), 1u);
    EXPECT_EQ(layers.made_private[0], &l);
}

TEST_F(PictureObjectsTest, PluginLayerGivesItsPluginBackAndFreesWhatItOwns) {
    RecordingMedia media;
    Registered<Picture::IMediaState>::set(&media);
    struct Case {
        uint32_t flags;
        bool lens, holds_use;
    };
    int instance = 0;
    for (const Case& c : {Case{0, false, false}, Case{Picture::kPluginLens, true, true},
                          Case{Picture::kPluginHoldsUse, false, true}}) {
        media.released.clear();
        auto* plugin = new Picture::cruiser_plugin();
        plugin->plugin_instance = &instance;
        plugin->plugin_flags = c.flags;
        plugin->plugin_data = NewHandle(16);
        plugin->plugin_params = NewHandle(8);
        plugin->plugin_object = new Picture::shape();
        plugin->Dispose(); // ASan checks the handles and the object are freed
        ASSERT_EQ(media.released.size(), 1u);
        EXPECT_EQ(media.released[0].lens, c.lens);
        EXPECT_EQ(media.released[0].holds_use, c.holds_use);
    }
    Registered<Picture::IMediaState>::set(nullptr);
}

TEST_F(PictureObjectsTest, ShapeFreesItsPointsAndChildren) {
    auto* s = new Picture::shape();
    EXPECT_EQ(s->kind, Picture::kCruiserShape);
    s->points = NewHandle(24);
    append_cruiser(&s->children, new Picture::shape());
    append_cruiser(&s->children, new Picture::text_cruiser());
    s->Dispose(); // ASan checks nothing is left behind
}

// The masks neighbour as the tests watch it: the layer masks given back. A
// picture's own tear-down gives back its mask and lets go of it, as the
// channels code does.
class MaskGiveBacks : public Picture::IMasks {
public:
    void dispose_mask_params(Picture::picture* p) override {
        if (p->mask == nullptr) return;
        if (p->lm_cache != nullptr && p->lm_cache->mask == p->mask) p->lm_cache->mask = nullptr;
        disposed.push_back(p->mask);
        p->mask = nullptr;
    }
    void dispose_layer_mask(layer_mask* m) override { disposed.push_back(m); }
    std::vector<layer_mask*> disposed;
};

// Every kind of layer gives back the layer mask it holds, once, as it goes;
// a mask cache that borrowed the mask lets go of it.
TEST_F(PictureObjectsTest, EveryLayerKindGivesBackItsLayerMaskOnce) {
    MaskGiveBacks masks;
    Registered<Picture::IMasks>::set(&masks);
    int stand_ins[4];
    Picture::cruiser* items[] = {new Picture::cruiser_group(), new Picture::shape(), new Picture::text_cruiser(),
                                 new Picture::layer()};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        auto* mask = reinterpret_cast<layer_mask*>(&stand_ins[i]);
        items[i]->mask = mask;
        Picture::picture cache;
        cache.mask = mask;
        items[i]->lm_cache = &cache;
        masks.disposed.clear();
        Picture::dispose_cruiser(items[i]);
        EXPECT_EQ(masks.disposed, std::vector<layer_mask*>{mask});
        EXPECT_EQ(cache.mask, nullptr);
    }
    Registered<Picture::IMasks>::set(nullptr);
}

TEST_F(PictureObjectsTest, FloatingReferenceLayerDisposesItsSource) {
    Picture::layer* l = new Picture::layer();
    Picture::picture* source = new Picture::picture();
    l->is_floating = true;
    l->is_reference = true;
    l->reference_source = source;
    Picture::main_drawing_picture = source;
    l->Dispose();
    EXPECT_EQ(Picture::main_drawing_picture, nullptr); // the source went with it
}

// Many threads, more than there are processors, read four-by-four blocks of a
// layer's colour plane at once through the picture model's block read (the
// read of the picture suite's interpolation): each sees the layer's pixels,
// and all end in good time rather than queueing for the tile pool's lock.
TEST_F(PictureObjectsTest, CrowdedBlockReadsOfALayerSeeItsPixelsAndEndInTime) {
    namespace tile_store = Zantiq::Orvella::Picture::tile_store;
    constexpr int kSide = 700;
    Picture::layer* l = Picture::make_picture_scrap(kSide, kSide, 0xFF000000u, false);
    ASSERT_NE(l, nullptr);
    const auto word = [](int x, int y) { return (uint32_t(x) * 2654435761u) ^ (uint32_t(y) * 40503u); };
    std::vector<unsigned int> row(kSide);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) row[size_t(x)] = word(x, y);
        ASSERT_TRUE(tile_store::put_row(l->pixel_db.get(), y, 0, kSide, row.data()));
    }
    std::atomic<long> wrong{0}, failed{0};
    const bool inTime = RunOnWorkersWithin(CrowdedThreadCount(), std::chrono::seconds(20),
                                           [&](int thread, const std::atomic<bool>& stop) {
        unsigned int block[16];
        uint32_t at = uint32_t(thread) * 2654435761u + 7;
        for (int i = 0; i < 48000 && !stop; ++i) {
            at = at * 1664525u + 1013904223u;
            const int x = int((at >> 8) % (kSide - 3)), y = int((at >> 20) % (kSide - 3));
            if (!tile_store::get_rows(l->pixel_db.get(), y, x, 4, 4, block)) ++failed;
            for (int k = 0; k < 16; ++k) wrong += block[k] != word(x + k % 4, y + k / 4);
        }
    });
    EXPECT_TRUE(inTime);
    EXPECT_EQ(failed.load(), 0);
    EXPECT_EQ(wrong.load(), 0);
    dispose_picture(l);
}

TEST_F(PictureObjectsTest, CommitThatCannotCopyReportsAndLeavesTheLayer) {
    Picture::canvas* doc = Picture::make_picture(100, 100, "", 0xFFFFFFFFu, false, false);
    Picture::canvas::SetCanvasMainBuffer(doc);
    Picture::layer* l = new Picture::layer();
    append_cruiser(&doc->children, l);
    l->selected = true;
    EXPECT_FALSE(l->Commit());
    EXPECT_EQ(alerts.styles.size(), 1u);
    EXPECT_TRUE(l->selected);
    EXPECT_EQ(doc->children.next, &l->link);
    DisposeMembers(&doc->children);
    Picture::dispose_picture(doc);
}

TEST_F(PictureObjectsTest, CommitPutsTheCopyInTheLayersPlace) {
    Picture::canvas* doc = Picture::make_picture(100, 100, "", 0xFFFFFFFFu, false, false);
    Picture::canvas::SetCanvasMainBuffer(doc);
    Picture::layer* below = new Picture::layer();
    Picture::layer* l = new Picture::layer();
    Picture::layer* above = new Picture::layer();
    for (Picture::layer* each : {below, l, above}) append_cruiser(&doc->children, each);
    Picture::layer* copy = new Picture::layer();
    layers.copy_to_return = copy;
    l->selected = true;
    EXPECT_TRUE(l->Commit());
    EXPECT_FALSE(l->selected);
    EXPECT_EQ(doc->children.next, &below->link);
    EXPECT_EQ(below->link.next, &copy->link);
    EXPECT_EQ(copy->link.next, &above->link);
    EXPECT_EQ(layers.deleted, std::vector<Picture::cruiser*>{l});
    EXPECT_EQ(layers.raw_created, std::vector<Picture::cruiser*>{copy});
    EXPECT_EQ(layers.floating, copy);
    l->Dispose(); // kept by the undo record in the program
    DisposeMembers(&doc->children);
    Picture::dispose_picture(doc);
}

TEST_F(PictureObjectsTest, PictureInitSucceedsAndShutDownFreesTheScratch) {
    EXPECT_EQ(Picture::picture_init(), 1);
    Picture::canvas* doc = Picture::make_picture(10, 10, "", 0xFFFFFFFFu, false, false);
    ASSERT_NE(display_scratch::buffer_guards(), nullptr);
    ASSERT_TRUE(Picture::reallocate_ppof_buffer(480));
    Picture::deinitializeDisplayCode();
    EXPECT_EQ(display_scratch::buffer_guards(), nullptr);
    EXPECT_EQ(Picture::get_ppof_buf(), nullptr);
    EXPECT_EQ(Picture::get_ppof_pixel_cnt(), 0);
    Picture::dispose_picture(doc);
}

// The scratch holds tiles grabbed from the tile manager: finishing the manager
// (a test's tear-down, the raster store's shut-down) gives them back first, so
// that the display's later shut-down never reaches tiles already freed, and
// the next document makes the scratch again from the new manager.
TEST_F(PictureObjectsTest, FinishingTheTileManagerGivesBackTheScratchFirst) {
    Picture::canvas* doc = Picture::make_picture(10, 10, "", 0xFFFFFFFFu, false, false);
    ASSERT_NE(display_scratch::buffer_guards(), nullptr);
    Picture::dispose_picture(doc);
    RIP::ITileManager::finalize();
    EXPECT_EQ(display_scratch::buffer_guards(), nullptr);
    EXPECT_EQ(display_scratch::wet_tiles(), nullptr);
    Picture::deinitializeDisplayCode(); // nothing left to give back

    RIP::ITileManager::instance()->SetPhysicalMemoryUsage(75);
    doc = Picture::make_picture(10, 10, "", 0xFFFFFFFFu, false, false);
    display_scratch::buffer_guard* guards = display_scratch::buffer_guards();
    ASSERT_NE(guards, nullptr);
    ASSERT_NE(guards[0].buffers[0], nullptr);
    guards[0].buffers[0][0] = 0x12345678u; // a live tile of the new manager
    Picture::dispose_picture(doc);
    Picture::deinitializeDisplayCode();
}

} // namespace

namespace {

// A row run changed in place: the pieces come tile by tile in order, each
// holding what get_row reads there (a constant cell's value too), and what
// the change leaves is what get_row then reads; the run's neighbours and the
// rest of a constant cell keep their values; a run off the grid fails.
TEST_F(PictureObjectsTest, ARowRunChangedInPlaceTileByTile) {
    namespace tile_store = Zantiq::Orvella::Picture::tile_store;
    RIP::IPictureDatabase* db = tile_store::create(600, 300, 0x11223344u, RIP::tile_data_type(0), 0.0, 0.0);
    ASSERT_TRUE(tile_store::live(db));
    std::vector<unsigned int> row(600);
    for (int x = 0; x < 300; ++x) row[size_t(x)] = 0x01000000u | unsigned(x);
    ASSERT_TRUE(tile_store::put_row(db, 7, 0, 300, row.data())); // the first two cells real, the third constant
    unsigned int value = 0;
    ASSERT_TRUE(tile_store::tile_solid(db, 2, 0, &value));
    std::vector<unsigned int> before(600), after(600);
    ASSERT_TRUE(tile_store::get_row(db, 7, 0, 600, before.data()));
    std::vector<std::pair<int, int>> pieces;
    bool same = true;
    ASSERT_TRUE(tile_store::change_row(db, 7, 100, 450, [&](unsigned int* words, int pos, int count) {
        pieces.emplace_back(pos, count);
        for (int i = 0; i < count; ++i) {
            same = same && words[i] == before[size_t(100 + pos + i)];
            words[i] = ~words[i];
        }
    }));
    EXPECT_TRUE(same);
    EXPECT_EQ(pieces, (std::vector<std::pair<int, int>>{{0, 140}, {140, 240}, {380, 70}}));
    ASSERT_TRUE(tile_store::get_row(db, 7, 0, 600, after.data()));
    for (int x = 0; x < 600; ++x)
        EXPECT_EQ(after[size_t(x)], x >= 100 && x < 550 ? ~before[size_t(x)] : before[size_t(x)]) << x;
    ASSERT_TRUE(tile_store::get_row(db, 8, 480, 120, row.data()));
    EXPECT_EQ(std::count(row.begin(), row.begin() + 120, 0x11223344u), 120);
    // The grid is three cells across and two down.
    EXPECT_FALSE(tile_store::change_row(db, 7, 700, 100, [](unsigned int*, int, int) {}));
    EXPECT_FALSE(tile_store::change_row(db, 480, 0, 10, [](unsigned int*, int, int) {}));
    tile_store::dispose(db);
}

} // namespace
