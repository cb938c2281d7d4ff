// Undo of lattice watercolour and wet-oil strokes over the real tile store:
// the engine's databases saved by first touch and by area and exchanged back
// exactly with the layer's planes, the engine asked whether it is ready, a
// lost wet-oil layer replaced for every entry that lost it, and finalising
// deferred to the end of a group.
#include <string>
#include <vector>

#include "picture/undo_lattice.h"
#include "undo_fixture.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace {

// The tests compare sizes and hash rows against this one number, so every plane and database they
// touch is made 500 square. It does not divide evenly into tiles: the third tile in each direction
// is only partly covered.
constexpr short kSize = 500; // 3 x 3 tiles

// The engine with real databases of its own, logging what undo asks of it.
class FakeLattice : public Picture::ILatticeWatercolor {
public:
    // Needs a live document, which is passed to each new database, so tests call it right after
    // Document. The pigment databases alternate between pixel and float words, while water is all
    // float and oil all pixels; a database saved in an undo entry has to match its counterpart's
    // type to be exchanged with it.
    void Make(Picture::canvas* c) {
        for (auto& db : water)
            Picture::picture_database::new_database(db, c, kSize, kSize, 0, RIP::tile_data_float, true, 0, 0);
        const RIP::tile_data_type pigment_types[4] = {RIP::tile_data_pixels, RIP::tile_data_float,
                                                 RIP::tile_data_pixels, RIP::tile_data_float};
        for (int i = 0; i < 4; ++i)
            Picture::picture_database::new_database(pigment[i], c, kSize, kSize, 0, pigment_types[i], true,
                                           0, 0);
        for (auto& db : oil)
            Picture::picture_database::new_database(db, c, kSize, kSize, 0, RIP::tile_data_pixels, true, 0, 0);
    }
    // Drops the engine's references to its databases. TearDown calls it after the documents are
    // disposed and before the base class goes on to the tile store.
    void Release() {
        for (auto& db : water) db.release();
        for (auto& db : pigment) db.release();
        for (auto& db : oil) db.release();
    }

    bool IsNewOilLayer() override { return new_oil_layer; }
    void Finalize(bool, bool) override { log.push_back("finalize"); }
    bool DatabasesAreCreated() override { return created; }
    // Answering yes also marks the databases as created, and that mark stays. A test that sets
    // created to false and ready to true therefore gets an engine whose databases come into being
    // during the question, so DatabasesAreCreated answers differently before and after it.
    bool IsReady(int width, int height, bool) override {
        log.push_back("ready " + std::to_string(width) + "x" + std::to_string(height));
        created = created || ready;
        return ready;
    }
    Picture::picture_database* water_database(int i) override { return &water[i]; }
    Picture::picture_database* pigment_database(int i) override { return &pigment[i]; }
    Picture::picture_database* oil_database(int i) override { return &oil[i]; }
    Picture::layer* wet_oil_layer() override { return wet_oil; }
    void UndoTempWCLayer() override { log.push_back("temp layer"); }
    void UndoWCReset() override { log.push_back("wc reset"); }
    void UndoOilReset() override { log.push_back("oil reset"); }
    // The new layer is appended to the document's children, so it is freed with the document and
    // not by the engine. It becomes the wet-oil layer only when is_oil is set. The model is
    // recorded but not copied from, so content found in the layer later must have come from the
    // undo exchange or from the opaque black fill.
    Picture::layer* create_water_color_layer(Picture::canvas* c, bool, bool is_oil, Picture::picture* model) override {
        log.push_back("create");
        models.push_back(model);
        Picture::layer* made = Picture::make_picture_scrap(kSize, kSize, 0xFF000000u, false);
        append_cruiser(&c->children, made);
        if (is_oil) wet_oil = made;
        return made;
    }

    Picture::picture_database water[3], pigment[4], oil[4];
    Picture::layer* wet_oil = nullptr;
    bool new_oil_layer = false;
    bool created = true;
    bool ready = true;
    std::vector<std::string> log;
    std::vector<Picture::picture*> models;
};

// Stands for the brush that is current at the moment undo asks. Tests change it between recording
// a stroke and undoing it, because the choice of databases is made at the first moment and the
// choice between reset and finalise at the second.
class FakeBrush : public Picture::ILatticeBrush {
public:
    bool is_LBM_watercolor() override { return watercolour; }
    int32_t dab_type() override { return dab; }
    int16_t method() override { return pen_type; }
    void Watercolour() { watercolour = true, dab = 0, pen_type = 25; }
    void WetOil() { watercolour = false, dab = 0, pen_type = 30; }
    bool watercolour = false;
    int32_t dab = 0;
    int16_t pen_type = 0;
};

class UndoLatticeTest : public UndoTest {
protected:
    void SetUp() override {
        UndoTest::SetUp();
        // Engine and brush are members of the fixture, so the registrations must be cleared in
        // TearDown, before the members are destroyed.
        Registered<Picture::ILatticeWatercolor>::set(&engine);
        Registered<Picture::ILatticeBrush>::set(&brush);
    }
    void TearDown() override {
        // The documents (and the entries saved from the engine) go before
        // the engine's own databases, and both before the tile store.
        for (Picture::canvas* c : mCanvases) {
            // The current document is cleared before it is disposed, so that no freed canvas stays
            // registered as current.
            if (Picture::canvas::GetCanvasMainBuffer() == c) Picture::canvas::SetCanvasMainBuffer(nullptr);
            DisposeMembers(&c->children);
            Picture::dispose_picture(c);
        }
        // The base class's TearDown disposes whatever is still in this list, so leaving the
        // canvases in it would free them twice.
        mCanvases.clear();
        engine.Release();
        Registered<Picture::ILatticeWatercolor>::set(nullptr);
        Registered<Picture::ILatticeBrush>::set(nullptr);
        UndoTest::TearDown();
    }

    // A document with a watercolour layer of the engine's size, whose colour
    // and water planes hold content.
    Picture::layer* WatercolourLayer(Picture::canvas* c) {
        Picture::layer* l = Picture::make_picture_scrap(kSize, kSize, 0xFF000000u, false);
        Picture::picture_database::new_database(l->water_db, l, kSize, kSize, 0, RIP::tile_data_float, true, 0,
                                       0);
        append_cruiser(&c->children, l);
        c->selected_cruiser = l;
        return l;
    }

    // Writes a pattern over a rectangle of a database.
    static void Write(RIP::IPictureDatabase* db, Rect r, unsigned int seed) {
        std::vector<unsigned int> row(size_t(r.right - r.left));
        for (int y = r.top; y < r.bottom; ++y) {
            for (int x = r.left; x < r.right; ++x)
                row[size_t(x - r.left)] = (seed * 2654435761u) ^ unsigned(x * 7 + y * 131);
            ASSERT_TRUE(tile_store::put_row(db, y, r.left, r.right - r.left, row.data()));
        }
    }

    // A stroke's first-touch path over the tiles of a rectangle: each tile
    // is saved into `saved` before it changes, then written.
    static void Stroke(RIP::IPictureDatabase* db, RIP::IPictureDatabase* saved, Rect r, unsigned int seed) {
        // Right and bottom are exclusive, hence the minus one: a rectangle that ends exactly at
        // kTileSize gives (kTileSize - 1) / kTileSize = 0 and does not touch the next tile. Every
        // tile must be touched before Write runs, or the saved copy would already hold the new
        // pattern.
        for (int row = r.top / RIP::kTileSize; row <= (r.bottom - 1) / RIP::kTileSize; ++row)
            for (int column = r.left / RIP::kTileSize; column <= (r.right - 1) / RIP::kTileSize; ++column)
                ASSERT_EQ(Picture::touch_tile(db, short(column), short(row), true, saved), 0);
        Write(db, r, seed);
    }

    // One hash per row of every database given: every word counts.
    static std::vector<uint64_t> Hashes(const std::vector<RIP::IPictureDatabase*>& dbs) {
        std::vector<uint64_t> hashes;
        std::vector<unsigned int> row(kSize);
        for (RIP::IPictureDatabase* db : dbs)
            for (int y = 0; y < kSize; ++y) {
                // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used
                // in a function that returns one.
                EXPECT_TRUE(tile_store::get_row(db, y, 0, kSize, row.data()));
                uint64_t h = 1469598103934665603ull;
                for (unsigned int v : row) h = (h ^ v) * 1099511628211ull;
                hashes.push_back(h);
            }
        return hashes;
    }

    // Nine databases: the layer's colour and water planes, three of water and four of pigment. The
    // oil databases are left out, so a comparison of this state says nothing about them.
    std::vector<RIP::IPictureDatabase*> WatercolourState(Picture::layer* l) {
        std::vector<RIP::IPictureDatabase*> dbs = {l->pixel_db.get(), l->water_db.get()};
        for (auto& db : engine.water) dbs.push_back(db.get());
        for (auto& db : engine.pigment) dbs.push_back(db.get());
        return dbs;
    }

    // New entries are linked in at the head of the list, so the first link is the latest one. Call
    // it straight after opening an entry, before another is added.
    static Picture::undo_stack_entry* Newest(Picture::canvas* c) {
        return static_cast<Picture::undo_stack_entry*>(
            Picture::base_undo_stack_entry::FromLink(c->current_undo_list->next));
    }

    FakeLattice engine;
    FakeBrush brush;
};

TEST_F(UndoLatticeTest, WatercolourStrokeUndoesAndRedoesEngineDatabasesAndLayerPlanes) {
    // This replaces the tile store, so it must come before Document and Make take tiles from it.
    TightBudget();
    Picture::canvas* c = Document(kSize, kSize);
    engine.Make(c);
    Picture::layer* l = WatercolourLayer(c);
    const Rect whole = {0, 0, kSize, kSize};
    Write(l->pixel_db.get(), whole, 1);
    Write(l->water_db.get(), whole, 2);
    for (int i = 0; i < 3; ++i) Write(engine.water[i].get(), whole, 10 + i);
    for (int i = 0; i < 4; ++i) Write(engine.pigment[i].get(), whole, 20 + i);
    const auto before = Hashes(WatercolourState(l));

    // The brush has to be set before the entry is opened, since the entry makes its saved
    // databases according to the brush it finds then.
    brush.Watercolour();
    ASSERT_TRUE(init_floating_undo(c, l, false, 12, nullptr, true));
    Picture::undo_stack_entry* entry = Newest(c);
    ASSERT_TRUE(entry->lbm_water && entry->lbm_pigment);
    ASSERT_FALSE(entry->lbm_oil);

    // The stroke touches the top left tiles of everything, twice (saved once);
    // a flow step then saves the bottom right by area, over a tile the
    // stroke saved already, and changes it.
    const Rect first = {10, 10, 300, 300}, second = {100, 100, 250, 470};
    // The second rectangle touches tiles that the first has already saved and changed. Were they
    // saved again, the entry would hold the stroke's own pattern for them and undo could not bring
    // back the earlier rows.
    for (const Rect& r : {first, second}) {
        Stroke(l->pixel_db.get(), nullptr, r, 3);
        Stroke(l->water_db.get(), entry->plane2_db.get(), r, 4);
        for (int i = 0; i < 3; ++i)
            Stroke(engine.water[i].get(), entry->water_db[i].get(), r, 30 + i);
        for (int i = 0; i < 4; ++i)
            Stroke(engine.pigment[i].get(), entry->pigment_db[i].get(), r, 40 + i);
    }
    Rect flow = {300, 300, 500, 500}; // one tile of it already saved
    // One call saves the area for the layer's planes and the engine's databases alike, which is
    // why all nine may be written straight afterwards. It has to run before those writes.
    ASSERT_TRUE(save_pixels_for_undo(c, l, &flow, false));
    for (RIP::IPictureDatabase* db : WatercolourState(l)) Write(db, flow, 5);
    Picture::done_with_undo();
    const auto after = Hashes(WatercolourState(l));
    // Without a real difference between the two states, the comparisons below would pass even if
    // undo did nothing.
    ASSERT_NE(after, before);

    engine.log.clear();
    // Undo and redo swap contents between entry and document, so a copy lost or damaged in one
    // exchange may show only in the next. Repeating the pair catches that.
    for (int round = 0; round < 3; ++round) {
        Picture::undo(false);
        ASSERT_EQ(Picture::last_undo_result(), 0);
        EXPECT_EQ(Hashes(WatercolourState(l)), before) << "undo " << round;
        Picture::redo();
        EXPECT_EQ(Hashes(WatercolourState(l)), after) << "redo " << round;
    }
    // A watercolour method keeps the engine running: it is reset, never
    // finalised, after each exchange.
    std::vector<std::string> expected;
    // Three rounds of one undo and one redo make six exchanges, each logging the question and then
    // the reset: twelve lines in all.
    for (int step = 0; step < 6; ++step) {
        expected.push_back("ready 500x500");
        expected.push_back("wc reset");
    }
    EXPECT_EQ(engine.log, expected);
}

// Engine.Make is not called here, so the engine's own databases are empty. The types and tile
// counts checked below therefore cannot have been read from them.
TEST_F(UndoLatticeTest, LatticeDatabasesFollowTheBrushAndTheEntry) {
    Picture::canvas* c = Document(kSize, kSize);
    Picture::layer* l = WatercolourLayer(c);
    Picture::layer* wet_oil = Picture::make_picture_scrap(kSize, kSize, 0xFF000000u, false);
    append_cruiser(&c->children, wet_oil);
    struct Case {
        const char* name;
        bool watercolour;
        int32_t dab;
        int16_t method;
        bool has_wet_oil, lattice, mask;
        bool water, pigment, oil;
    };
    // Water is saved for both lattice brushes, pigment only for watercolour, and oil only for wet
    // oil when the engine has a wet-oil layer. Dabs 49 and 3 count as wet oil with method 30 while
    // dab 20 does not. Mask mode, or a stroke not opened as lattice, turns all three off whatever
    // the brush.
    const Case cases[] = {
        {"watercolour brush", true, 0, 25, false, true, false, true, true, false},
        {"wet-oil brush", false, 49, 30, true, true, false, true, false, true},
        {"wet-oil brush, no wet-oil layer", false, 3, 30, false, true, false, true, false, false},
        {"oil method, other dab", false, 20, 30, true, true, false, false, false, false},
        {"plain brush", false, 0, 1, true, true, false, false, false, false},
        {"not a lattice stroke", true, 0, 25, true, false, false, false, false, false},
        {"mask mode", true, 0, 25, true, true, true, false, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        brush.watercolour = k.watercolour;
        brush.dab = k.dab;
        brush.pen_type = k.method;
        engine.wet_oil = k.has_wet_oil ? wet_oil : nullptr;
        ASSERT_TRUE(init_floating_undo(c, l, k.mask, 12, nullptr, k.lattice));
        Picture::undo_stack_entry* e = Newest(c);
        EXPECT_EQ(e->lbm_water, k.water);
        EXPECT_EQ(e->lbm_pigment, k.pigment);
        EXPECT_EQ(e->lbm_oil, k.oil);
        // The entry remembers the engine's wet-oil layer here, which in this test is a different
        // layer from the stroke's target l.
        EXPECT_EQ(e->lbm_layer, k.oil ? wet_oil : nullptr);
        for (auto& db : e->water_db) {
            ASSERT_EQ(db.valid(), k.water);
            if (k.water) {
                EXPECT_EQ(db->DataType(), RIP::tile_data_float);
                EXPECT_EQ(tile_store::tiles_across(db.get()), 3);
            }
        }
        const RIP::tile_data_type pigment_types[4] = {RIP::tile_data_pixels, RIP::tile_data_float,
                                                 RIP::tile_data_pixels, RIP::tile_data_float};
        for (int i = 0; i < 4; ++i) {
            ASSERT_EQ(e->pigment_db[i].valid(), k.pigment);
            if (k.pigment) {
                EXPECT_EQ(e->pigment_db[i]->DataType(), pigment_types[i]);
            }
        }
        for (auto& db : e->oil_db) {
            ASSERT_EQ(db.valid(), k.oil);
            if (k.oil) {
                EXPECT_EQ(db->DataType(), RIP::tile_data_pixels);
            }
        }
        Picture::done_with_undo();
    }
}

TEST_F(UndoLatticeTest, AfterExchangeTheCurrentBrushChoosesResetOrFinalize) {
    Picture::canvas* c = Document(kSize, kSize);
    engine.Make(c);
    Picture::layer* l = WatercolourLayer(c);
    struct Case {
        bool watercolour;
        int16_t method;
        const char* then;
    };
    // Methods 25 and 29 reset, while their neighbours 24 and 30 finalise. Method 27 lies between
    // them but still finalises, because the brush is not a watercolour one: both conditions must
    // hold.
    const Case cases[] = {
        {true, 25, "wc reset"},
        {true, 29, "wc reset"},
        {true, 24, "finalize"},
        {true, 30, "finalize"},
        {false, 27, "finalize"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.method));
        brush.Watercolour();
        ASSERT_TRUE(init_floating_undo(c, l, false, 12, nullptr, true));
        Picture::done_with_undo();
        // Changed only after the entry was recorded with a watercolour brush, so the outcome shows
        // that the brush at the time of undo decides, not the one that made the stroke. No tile
        // was saved, yet the exchange still asks the engine.
        brush.watercolour = k.watercolour;
        brush.pen_type = k.method;
        engine.log.clear();
        Picture::undo(false);
        EXPECT_EQ(engine.log, (std::vector<std::string>{"ready 500x500", k.then}));
    }
}

TEST_F(UndoLatticeTest, EngineNotReadyExchangesNothing) {
    Picture::canvas* c = Document(kSize, kSize);
    engine.Make(c);
    Picture::layer* l = WatercolourLayer(c);
    brush.Watercolour();
    const Rect r = {0, 0, 200, 200};
    // Changes one plane of the layer and one of the engine, so that an exchange of only one side
    // would be noticed. A failed ASSERT leaves only the lambda, not the test.
    auto stroke = [&](unsigned int seed) {
        ASSERT_TRUE(init_floating_undo(c, l, false, 12, nullptr, true));
        Picture::undo_stack_entry* entry = Newest(c);
        Stroke(l->pixel_db.get(), nullptr, r, seed);
        Stroke(engine.water[0].get(), entry->water_db[0].get(), r, seed + 1);
        Picture::done_with_undo();
    };
    stroke(7);
    const auto after = Hashes(WatercolourState(l));
    engine.ready = false;
    engine.log.clear();
    Picture::undo(false);
    // The refusal holds back the layer's colour plane too, not just the engine's databases, so the
    // two cannot drift apart. The entry still moves to the redo queue, and neither reset nor
    // finalise follows.
    EXPECT_EQ(Hashes(WatercolourState(l)), after);
    EXPECT_EQ(engine.log, std::vector<std::string>{"ready 500x500"});
    EXPECT_EQ(Count(&c->redo_queue), 1);

    // Ready once the question has made its databases: finalised before the
    // exchange, which then takes place.
    engine.ready = true;
    engine.created = false;
    // Taken after the refused undo, so it still includes the first stroke with seed 7. Undoing the
    // second stroke must return to this state and not to the blank one.
    const auto before = Hashes(WatercolourState(l));
    stroke(9);
    engine.log.clear();
    Picture::undo(false);
    EXPECT_EQ(engine.log,
              (std::vector<std::string>{"ready 500x500", "finalize", "wc reset"}));
    EXPECT_EQ(Hashes(WatercolourState(l)), before);
}

TEST_F(UndoLatticeTest, LostWetOilLayerIsReplacedForEveryEntryThatLostIt) {
    Picture::canvas* c = Document(kSize, kSize);
    engine.Make(c);
    Picture::layer* plain = WatercolourLayer(c);
    Picture::layer* wet_oil = Picture::make_picture_scrap(kSize, kSize, 0xFF000000u, false);
    append_cruiser(&c->children, wet_oil);
    engine.wet_oil = wet_oil;

    // A plain stroke, then three wet-oil strokes on the wet-oil layer.
    ASSERT_TRUE(save_floating_for_undo(c, plain, nullptr, 12));
    Picture::undo_stack_entry* oldest = Newest(c);
    brush.WetOil();
    std::vector<Picture::undo_stack_entry*> strokes;
    for (unsigned int seed : {1u, 2u, 3u}) {
        ASSERT_TRUE(init_floating_undo(c, wet_oil, false, 12, nullptr, true));
        strokes.push_back(Newest(c));
        ASSERT_TRUE(strokes.back()->lbm_oil);
        // For a wet-oil stroke, the colour tiles of the wet-oil layer go to the entry's first oil
        // database. The 100 x 100 rectangle lies within a single tile, so the rest of the layer is
        // never saved.
        Stroke(wet_oil->pixel_db.get(), strokes.back()->oil_db[0].get(), Rect{0, 0, 100, 100},
               seed);
    }
    Picture::done_with_undo();
    Picture::undo(false); // the newest stroke waits in the redo queue

    // The engine removes its wet-oil layer; the entries lose their target.
    Utility::remqueue(&wet_oil->link);
    dispose_cruiser(wet_oil);
    engine.wet_oil = nullptr;
    // The fake engine does not tell the entries that its layer is gone, so the test clears their
    // targets by hand. The plain stroke's entry keeps its target, as its layer still exists.
    for (Picture::undo_stack_entry* e : strokes) e->target = nullptr;

    engine.log.clear();
    Picture::undo(false);
    ASSERT_EQ(engine.models.size(), 1u);
    EXPECT_EQ(engine.models[0], static_cast<Picture::picture*>(strokes[1]->lbm_layer));
    Picture::layer* made = engine.wet_oil;
    ASSERT_NE(made, nullptr);
    // The entry waiting in the redo queue gets the new layer as well, not only the one being
    // undone; otherwise a later redo would find no target and make a second layer.
    for (Picture::undo_stack_entry* e : strokes) EXPECT_EQ(e->target, made);
    EXPECT_EQ(oldest->target, plain);
    // The layer is made before the engine is asked whether it is ready, so the exchange already
    // has a target when it starts.
    EXPECT_EQ(engine.log.front(), "create");
    // The wet oil from before the undone stroke comes back in the new layer.
    EXPECT_EQ(PixelAt(made, 5, 5), 2654435761u ^ unsigned(5 * 7 + 5 * 131));
    EXPECT_EQ(PixelAt(made, 300, 300), 0xFF000000u);
    EXPECT_EQ(Count(&c->redo_queue), 2);

    // The others find their target and create nothing more.
    Picture::undo(false);
    Picture::redo();
    Picture::redo();
    EXPECT_EQ(engine.models.size(), 1u);
}

TEST_F(UndoLatticeTest, GroupFinalizesOnceAfterItsMembersOnRedo) {
    Picture::canvas* c = Document(kSize, kSize);
    engine.Make(c);
    Picture::layer* a = WatercolourLayer(c);
    Picture::layer* b = WatercolourLayer(c);
    Picture::layer* wet_oil = Picture::make_picture_scrap(kSize, kSize, 0xFF000000u, false);
    append_cruiser(&c->children, wet_oil);
    engine.wet_oil = wet_oil;
    brush.WetOil();
    // Entries opened between these two calls become members of one group, so a single undo or redo
    // steps both. Both layers have the same size, so the log shows how often the engine is asked
    // but not which member goes first.
    c->startMetaUndo(0, 12);
    for (Picture::layer* l : {a, b}) ASSERT_TRUE(init_floating_undo(c, l, false, 12, nullptr, true));
    c->finalizeMetaUndo(true);
    Picture::done_with_undo();
    // Another brush at the time of undo: each exchange asks to finalise.
    brush.pen_type = 1;

    engine.log.clear();
    Picture::undo(false);
    // Undoing members finalise one by one.
    EXPECT_EQ(engine.log, (std::vector<std::string>{"ready 500x500", "finalize", "ready 500x500",
                                                    "finalize"}));
    engine.log.clear();
    Picture::redo();
    // On redo both members are exchanged first and one finalise follows the last of them, where
    // undo logged one after each member.
    EXPECT_EQ(engine.log,
              (std::vector<std::string>{"ready 500x500", "ready 500x500", "finalize"}));
}

TEST_F(UndoLatticeTest, UndoingTheStrokeThatMadeTheWetOilLayerRemovesIt) {
    Picture::canvas* c = Document(kSize, kSize);
    engine.Make(c);
    Picture::layer* l = WatercolourLayer(c);
    Picture::layer* wet_oil = Picture::make_picture_scrap(kSize, kSize, 0xFF000000u, false);
    append_cruiser(&c->children, wet_oil);
    engine.wet_oil = wet_oil;
    // Set before the entry is opened, as it would be when the stroke itself has just made the
    // wet-oil layer. On undo the request to remove that layer then takes the place of the finalise
    // that method 1 would otherwise bring. The fake only logs the request, so the layer stays
    // among the document's children and is freed with them.
    engine.new_oil_layer = true;
    brush.WetOil();
    ASSERT_TRUE(init_floating_undo(c, l, false, 12, nullptr, true));
    Picture::done_with_undo();
    brush.pen_type = 1; // the exchange asks to finalise
    engine.log.clear();
    Picture::undo(false);
    EXPECT_EQ(engine.log, (std::vector<std::string>{"ready 500x500", "temp layer"}));
    engine.log.clear();
    Picture::redo();
    // A top-level redo keeps the request to itself.
    EXPECT_EQ(engine.log, std::vector<std::string>{"ready 500x500"});
}

// An area saved over a tile that the entry saved on its first touch keeps
// that first copy, copied or aliased.
class UndoAreaSaveTest : public UndoTest {
protected:
    // Three patterns tell the copies apart: 1 is the original, 2 is painted after the first touch
    // and 3 after the area save. If the area save replaced the copy of the first tile, undo would
    // bring back pattern 2 there instead of 1.
    void AreaAfterFirstTouch(Picture::canvas* c, bool aliased) {
        Paint(c, Rect{0, 0, c->height, c->width}, 1);
        const auto before = Rows(c);
        ASSERT_TRUE(init_undo(c, false, 12, nullptr));
        ASSERT_EQ(c->get_latest_active_undo()->temp_file_open, aliased);
        // Only this tile is saved by touch, so the 240 x 240 painting that follows has to stay
        // inside it. The area saved next is twice as long and also takes in a tile that was not
        // saved before.
        ASSERT_EQ(Picture::touch_tile(c->pixel_db.get(), 0, 0, true, nullptr), 0);
        Paint(c, Rect{0, 0, 240, 240}, 2);
        Rect area = {0, 0, 240, 480};
        ASSERT_TRUE(background_undo_save(c, &area, false));
        Paint(c, area, 3);
        Picture::done_with_undo();
        const auto after = Rows(c);
        for (int round = 0; round < 2; ++round) {
            Picture::undo(false);
            EXPECT_EQ(Rows(c), before);
            Picture::redo();
            EXPECT_EQ(Rows(c), after);
        }
    }
};

TEST_F(UndoAreaSaveTest, AreaOverAFirstTouchKeepsTheFirstCopy) {
    AreaAfterFirstTouch(Document(480, 480), false);
}

TEST_F(UndoAreaSaveTest, AliasedAreaOverAFirstTouchKeepsTheFirstCopy) {
    // At four bytes a pixel, 2400 x 2400 comes to 23,040,000 bytes, about 22 MiB, which is more
    // than the 16 MiB of tiles allowed, so part of the picture must go to the swap file.
    TightBudget();
    Picture::canvas* c = Document(2400, 2400);
    // This first painting fills the tiles so that the swap file is open before the entry is made;
    // the helper then paints its own pattern 1 and checks that the entry really is aliased.
    Paint(c, Rect{0, 0, 2400, 2400}, 0);
    ASSERT_TRUE(tile_store::swap_file_open());
    AreaAfterFirstTouch(c, true);
}

} // namespace
