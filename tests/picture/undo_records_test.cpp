// Change records of shapes, plug-in and text layers, the shape data and
// attribute records: what they save and how undo and redo replay them. (The
// records of layer structure and reference layers, and what destroying an
// entry of every record type frees, are tested with the layers model.)
#include "undo_records_fixture.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace {

// Takes change records through one cycle: a test opens an entry on a new canvas, adds records,
// closes it with done_with_undo and replays it with undo and redo. A replay exchanges the recorded
// state with the live one, so the same record serves the next replay in the opposite direction,
// and several tests repeat the pair to prove it. Text insertions and deletions are recorded once
// the text has changed, whereas pixels, shape data, attributes and text parameters must be
// recorded while the old values still stand.
TEST_F(UndoRecordsTest, TextInsertAndDeleteRecordsFlipAndRestoreTheText) {
    struct Case {
        const char* name;
        std::u16string before, after; // the layer's text around the edit
        bool inserted;
        short position;
        const char* piece;
    };
    // The replay works on the range from position up to, but not including, end. In the first case
    // undo cuts 2 to 5 out of xyabcz and leaves xyz; in the second it puts ab back at 1 in xyz and
    // gives xabyz. The third starts from an empty text.
    const Case cases[] = {
        {"insert", u"xyz", u"xyabcz", true, 2, "abc"},
        {"delete", u"xabyz", u"xyz", false, 1, "ab"},
        {"insert at the start", u"", u"hi", true, 0, "hi"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Picture::canvas* c = Document(50, 50);
        Picture::text_cruiser t;
        // The text is put into its state after the edit first, since an insertion or deletion
        // record describes an edit already made and is given only the piece.
        text.text[&t] = k.after;
        ASSERT_TRUE(init_operations_undo(317, c));
        if (k.inserted)
            add_undo_text_insert(&t, k.position, TKvoStringUTF8(k.piece));
        else
            add_undo_text_delete(&t, k.position, short(k.position + std::strlen(k.piece)),
                                 TKvoStringUTF8(k.piece));
        Picture::undo_stack_entry* e = c->get_latest_active_undo();
        // The cast needs the queue link to be the first thing in the record. The pointer stays in
        // use across undo and redo, because a replay rewrites the record in place.
        auto* r = reinterpret_cast<Picture::undo_change_text*>(e->changes.next);
        // An insertion records end -1 whatever its length.
        EXPECT_EQ(r->end, k.inserted ? -1 : short(k.position + std::strlen(k.piece)));
        Picture::done_with_undo();
        const int renames = text.renames;
        Picture::undo(false);
        EXPECT_EQ(text.text[&t], k.before);
        EXPECT_EQ(r->type,
                  k.inserted ? Picture::undo_change_type::text_deleted : Picture::undo_change_type::text_inserted);
        // An undone insertion becomes a deletion record, which needs a real end, 2 + 3 = 5 for
        // abc; an undone deletion becomes an insertion record and goes back to -1.
        EXPECT_EQ(r->end, k.inserted ? short(k.position + std::strlen(k.piece)) : -1);
        Picture::redo();
        EXPECT_EQ(text.text[&t], k.after);
        EXPECT_EQ(r->type,
                  k.inserted ? Picture::undo_change_type::text_inserted : Picture::undo_change_type::text_deleted);
        EXPECT_EQ(text.renames, renames + 2);
        // The records refer to t, which ends with this pass of the loop, so they have to be freed
        // first.
        c->dispose_undo_redo();
    }
}

// Undo and redo swap the saved parameters with the live ones. After both exchanges each record
// still owns one set, so disposal has to free exactly one of each kind.
TEST_F(UndoRecordsTest, TextParameterRecordsExchangeAndAreFreedOnce) {
    Picture::canvas* c = Document(50, 50);
    Picture::text_cruiser t;
    text.size[&t] = 12;
    text.curve[&t] = 3;
    ASSERT_TRUE(init_operations_undo(318, c));
    add_undo_text_parameters(&t);
    add_undo_text_curve_parameters(&t);
    text.size[&t] = 24;
    text.curve[&t] = 9;
    Picture::done_with_undo();
    Picture::undo(false);
    EXPECT_EQ(text.size[&t], 12);
    EXPECT_EQ(text.curve[&t], 3);
    EXPECT_EQ(text.updates, 2);
    Picture::redo();
    EXPECT_EQ(text.size[&t], 24);
    EXPECT_EQ(text.curve[&t], 9);
    c->dispose_undo_redo();
    EXPECT_EQ(text.freed_parameters, 1);
    EXPECT_EQ(text.freed_curves, 1);
    // Without a record from the text code nothing is recorded.
    Registered<Picture::ITextLayers>::set(nullptr);
    // The operation still opens without the text service; the two calls below then add nothing and
    // leave an empty entry.
    ASSERT_TRUE(init_operations_undo(318, c));
    add_undo_text_parameters(&t);
    add_undo_text_curve_parameters(&t);
    EXPECT_TRUE(emptyqueue(&c->get_latest_active_undo()->changes));
    Picture::done_with_undo();
}

TEST_F(UndoRecordsTest, PluginPictureAreaOutsideTheLayerAddsNothing) {
    Picture::canvas* c = Document(100, 100);
    Picture::layer* l = Picture::make_picture_scrap(300, 300, 0, false);
    append_cruiser(&c->children, l);
    ASSERT_TRUE(init_operations_undo(7, c));
    Picture::undo_stack_entry* e = c->get_latest_active_undo();
    // Rect lists top, left, bottom, right, with bottom and right exclusive. The first area ends at
    // row 0 and the second starts at column 300 of a layer whose columns run from 0 to 299, so
    // both only touch an edge. The result is still 1, as having nothing to save is no failure.
    const Rect outside[] = {
        {-50, 0, 0, 100},     // above
        {0, 300, 100, 400},   // right of it
        {400, 400, 500, 500}, // beyond both
        {10, 10, 10, 50},     // empty
    };
    for (const Rect& area : outside) {
        Picture::plugin_picture_request request;
        request.layer = l;
        request.area = area;
        request.save_pixels = request.copy_now = true;
        EXPECT_EQ(add_undo_plugin_floater_picture(&request), 1);
    }
    EXPECT_TRUE(emptyqueue(&e->changes));
    Picture::done_with_undo();
}

TEST_F(UndoRecordsTest, PluginPictureSavesTheTileRangeOfTheClippedArea) {
    Picture::canvas* c = Document(100, 100);
    Picture::layer* l = Picture::make_picture_scrap(720, 720, 0, false);
    append_cruiser(&c->children, l);
    ASSERT_TRUE(init_operations_undo(7, c));
    Picture::undo_stack_entry* e = c->get_latest_active_undo();
    Picture::plugin_picture_request request;
    request.layer = l;
    request.area = Rect{-30, 100, 480, 240}; // rows 0..479, columns 100..239
    request.save_pixels = request.copy_now = true;
    ASSERT_EQ(add_undo_plugin_floater_picture(&request), 1);
    ASSERT_EQ(Types(e), (std::vector<int>{7}));
    auto* r = static_cast<Picture::undo_change_plugin_pictures*>(reinterpret_cast<Picture::undo_change*>(e->changes.next));
    EXPECT_TRUE(r->has_pixels);
    EXPECT_FALSE(r->has_wet);
    EXPECT_FALSE(r->depth_db.valid());
    // Tiles are 240 pixels square, so the layer has three each way. The last row 479 falls in tile
    // row 479 / 240 = 1 and the last column 239 in tile column 0, which marks two of the nine
    // cells. Taking the right edge 240 as inclusive would mark column 1 too.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            EXPECT_EQ(tile_store::cell_saved(r->pixels_db.get(), column, row),
                      column == 0 && row <= 1)
                << column << "," << row;
    Picture::done_with_undo();
}

TEST_F(UndoRecordsTest, PluginPictureSavedAtOnceRestoresTheLayerThroughTheSwapFile) {
    TightBudget();
    // 100 tiles: more than the pool holds, so they live in the swap file.
    Picture::canvas* c = Document(300, 300);
    Picture::layer* l = Picture::make_picture_scrap(2400, 2400, 0, false);
    append_cruiser(&c->children, l);
    Paint(l, Rect{0, 0, 2400, 2400}, 2);
    // If the swap file were not open, the record would not alias and the test would miss the path
    // it is about.
    ASSERT_TRUE(tile_store::swap_file_open());
    const auto before = Rows(l);
    ASSERT_TRUE(init_operations_undo(7, c));
    ASSERT_TRUE(c->get_latest_active_undo()->temp_file_open); // the record aliases
    Picture::plugin_picture_request request;
    request.layer = l;
    // Rows 100 to 999 lie in tile rows 0 to 4 and columns 300 to 1199 in tile columns 1 to 4, so
    // 20 of the 100 tiles are concerned, some only partly covered by the area.
    request.area = Rect{100, 300, 1000, 1200};
    request.save_pixels = request.copy_now = true;
    ASSERT_EQ(add_undo_plugin_floater_picture(&request), 1);
    Picture::undo_stack_entry* e = c->get_latest_active_undo();
    EXPECT_TRUE(static_cast<Picture::undo_change_plugin_pictures*>(
                    reinterpret_cast<Picture::undo_change*>(e->changes.next))->aliased);
    Paint(l, Rect{100, 300, 1000, 1200}, 3);
    Picture::done_with_undo();
    const auto after = Rows(l);
    // Guards the rounds below, which would pass without a real exchange if the paint had changed
    // nothing.
    ASSERT_NE(after, before);
    for (int round = 0; round < 3; ++round) {
        Picture::undo(false);
        EXPECT_EQ(Rows(l), before);
        Picture::redo();
        EXPECT_EQ(Rows(l), after);
    }
}

TEST_F(UndoRecordsTest, PluginPicturesOfTwoLayersAreBothRedrawn) {
    Picture::canvas* c = Document(1000, 1000);
    Picture::layer* a = Picture::make_picture_scrap(240, 240, 0, false);
    Picture::layer* b = Picture::make_picture_scrap(240, 240, 0, false);
    a->h = 10;
    a->v = 20;
    b->h = 600;
    b->v = 700;
    append_cruiser(&c->children, a);
    append_cruiser(&c->children, b);
    ASSERT_TRUE(init_operations_undo(7, c));
    for (Picture::layer* l : {a, b}) {
        Picture::plugin_picture_request request;
        request.layer = l;
        // The area is only 100 by 100 pixels, but whole tiles are exchanged, so the redraw grows
        // to 240 by 240.
        request.area = Rect{0, 0, 100, 100};
        request.save_pixels = request.copy_now = true;
        ASSERT_EQ(add_undo_plugin_floater_picture(&request), 1);
        Paint(l, Rect{0, 0, 100, 100}, 6);
    }
    Picture::done_with_undo();
    Picture::undo(false);
    // One tile of each layer, at the layers' places on the canvas.
    EXPECT_EQ(Picture::undo_redraw.top, 20);
    EXPECT_EQ(Picture::undo_redraw.left, 10);
    // The two redraw areas are joined: top and left come from a, bottom and right from b, 700 +
    // 240 = 940 and 600 + 240 = 840.
    EXPECT_EQ(Picture::undo_redraw.bottom, 700 + 240);
    EXPECT_EQ(Picture::undo_redraw.right, 600 + 240);
}

// With resized set, a replay swaps the layer's database as a whole together with its size, bounds
// and origin, since planes of different sizes have no matching tiles to exchange one for one.
TEST_F(UndoRecordsTest, ResizedPluginPictureExchangesWholePlanesAndGeometry) {
    Picture::canvas* c = Document(400, 400);
    Picture::layer* l = Picture::make_picture_scrap(240, 240, 0, false);
    append_cruiser(&c->children, l);
    Paint(l, Rect{0, 0, 240, 240}, 4);
    l->bounds = Rect{10, 20, 250, 260};
    l->h = 20;
    l->v = 10;
    const auto before = Rows(l);
    ASSERT_TRUE(init_operations_undo(7, c));
    Picture::plugin_picture_request request;
    request.layer = l;
    request.area = Rect{0, 0, 240, 240};
    request.save_pixels = request.copy_now = request.resized = true;
    ASSERT_EQ(add_undo_plugin_floater_picture(&request), 1);
    // The plug-in gives the layer new, larger planes.
    Picture::picture_database larger;
    Picture::picture_database::new_database(larger, l, 480, 300, l->pixel_db);
    l->pixel_db = larger;
    larger.release();
    l->height = 300;
    l->width = 480;
    l->bounds = Rect{0, 0, 300, 480};
    l->h = l->v = 0;
    Paint(l, Rect{0, 0, 300, 480}, 5);
    // Kept to compare identity: redo has to bring back this very database, not a copy with equal
    // pixels.
    RIP::IPictureDatabase* grown = l->pixel_db.get();
    const auto after = Rows(l);
    Picture::done_with_undo();
    for (int round = 0; round < 2; ++round) {
        Picture::undo(false);
        EXPECT_EQ(l->height, 240);
        EXPECT_EQ(l->width, 240);
        EXPECT_EQ(l->h, 20);
        EXPECT_EQ(l->bounds.right, 260);
        EXPECT_EQ(l->pixel_db.owner, l);
        EXPECT_EQ(Rows(l), before);
        Picture::redo();
        EXPECT_EQ(l->pixel_db.get(), grown);
        EXPECT_EQ(l->width, 480);
        EXPECT_EQ(Rows(l), after);
    }
}

// A record that shared the old planes would lose its pixels when they are freed in mid-operation.
// So a resized save has to be a copy, even where a partial save would alias.
TEST_F(UndoRecordsTest, ResizedPluginPictureSurvivesTheOldPlanesGoingWhileTheSwapFileIsOpen) {
    // The plug-in saves the whole layer, then gives it new planes and lets
    // the old ones go before the operation is closed.
    TightBudget();
    Picture::canvas* c = Document(300, 300);
    Picture::layer* l = Picture::make_picture_scrap(2400, 2400, 0, false);
    append_cruiser(&c->children, l);
    Paint(l, Rect{0, 0, 2400, 2400}, 8);
    ASSERT_TRUE(tile_store::swap_file_open());
    const auto before = Rows(l);
    ASSERT_TRUE(init_operations_undo(7, c));
    ASSERT_TRUE(c->get_latest_active_undo()->temp_file_open);
    Picture::plugin_picture_request request;
    request.layer = l;
    request.area = Rect{0, 0, 2400, 2400};
    request.save_pixels = request.copy_now = request.resized = true;
    ASSERT_EQ(add_undo_plugin_floater_picture(&request), 1);
    Picture::undo_stack_entry* e = c->get_latest_active_undo();
    EXPECT_FALSE(static_cast<Picture::undo_change_plugin_pictures*>(
                     reinterpret_cast<Picture::undo_change*>(e->changes.next))->aliased); // copied
    Picture::picture_database smaller;
    Picture::picture_database::new_database(smaller, l, 480, 480, l->pixel_db);
    l->pixel_db = smaller; // the old planes are freed here
    smaller.release();
    l->height = l->width = 480;
    Paint(l, Rect{0, 0, 480, 480}, 9);
    const auto after = Rows(l);
    Picture::done_with_undo();
    EXPECT_EQ(Picture::undo_errors_in_operation, 0);
    for (int round = 0; round < 2; ++round) {
        Picture::undo(false);
        EXPECT_EQ(l->height, 2400);
        EXPECT_EQ(Rows(l), before);
        Picture::redo();
        EXPECT_EQ(Rows(l), after);
    }
}

// The request hands over the older data as swap_data while the layer already holds the current
// handle. Replays exchange the two and call the plug-in with false for undo and true for redo.
TEST_F(UndoRecordsTest, PluginStateExchangesDataAndCallsThePlugin) {
    Picture::canvas* c = Document(100, 100);
    auto* p = new Picture::cruiser_plugin;
    p->kind = Picture::kCruiserPlugin;
    append_cruiser(&c->children, p);
    p->plugin_data = NewHandle(8);
    Handle now = p->plugin_data;
    Handle old = NewHandle(16);
    ASSERT_TRUE(init_operations_undo(7, c));
    Picture::plugin_state_request request;
    request.layer = p;
    request.swap_data = old;
    request.private_data = NewHandle(4);
    request.user_value = 77;
    request.rerender = true;
    ASSERT_EQ(add_undo_plugin_floater(&request), 1);
    Picture::done_with_undo();
    Picture::undo(false);
    EXPECT_EQ(p->plugin_data, old);
    Picture::redo();
    EXPECT_EQ(p->plugin_data, now);
    EXPECT_TRUE(Picture::do_pf_rerender);
    EXPECT_EQ(host.calls, (std::vector<std::pair<Picture::cruiser*, bool>>{{p, false}, {p, true}}));
    // After the redo the record holds old again, so disposal frees that handle and leaves now with
    // the layer.
    c->dispose_undo_redo(); // frees the private data and the swapped handle
}

// Undo must take the records of an entry from newest to oldest. The shape then goes from 0x33 by
// way of 0x22 to 0x11; in the opposite order the second exchange would leave it at 0x22.
TEST_F(UndoRecordsTest, ShapeDataRestoresTheOutlineExactly) {
    Picture::canvas* c = Document(100, 100);
    Picture::shape s;
    // Disposes the previous points, so a record that still shared that handle would be left with
    // freed memory. It does not set h and v, which the test does itself.
    auto outline = [](Picture::shape& t, int16_t count, uint8_t fill, Rect b, int32_t param) {
        if (t.points) DisposeHandle(t.points);
        // One point more than the count is stored, at 40 bytes each: a count of 3 takes 160 bytes.
        t.points = NewHandle(Size(count + 1) * 40);
        std::memset(*t.points, fill, size_t(count + 1) * 40);
        t.point_count = count;
        t.bounds = b;
        t.flags = uint32_t(param);
        t.shape_param1 = param;
        t.shape_param4 = -param;
    };
    // Rect starts with top and left, so h is compared with its second number and v with its first,
    // 2 and 1 for the first outline. The byte check includes the extra point.
    auto same = [](Picture::shape& t, int16_t count, uint8_t fill, Rect b, int32_t param) {
        EXPECT_EQ(t.point_count, count);
        ASSERT_NE(t.points, nullptr);
        for (size_t i = 0; i < size_t(count + 1) * 40; ++i) ASSERT_EQ(uint8_t((*t.points)[i]), fill);
        EXPECT_EQ(t.bounds.left, b.left);
        EXPECT_EQ(t.bounds.bottom, b.bottom);
        EXPECT_EQ(t.h, b.left);
        EXPECT_EQ(t.v, b.top);
        EXPECT_EQ(t.flags, uint32_t(param));
        EXPECT_EQ(t.shape_param1, param);
        EXPECT_EQ(t.shape_param4, -param);
    };
    outline(s, 3, 0x11, Rect{1, 2, 30, 40}, 5);
    s.h = 2;
    s.v = 1;
    ASSERT_TRUE(init_operations_undo(7, c));
    // Two changes of the same shape inside one operation.
    add_shape_data_swap(&s);
    outline(s, 6, 0x22, Rect{5, 6, 50, 60}, 6);
    add_shape_data_swap(&s);
    outline(s, 1, 0x33, Rect{7, 8, 70, 80}, 7);
    s.h = 8;
    s.v = 7;
    Picture::done_with_undo();
    for (int round = 0; round < 2; ++round) {
        Picture::undo(false);
        same(s, 3, 0x11, Rect{1, 2, 30, 40}, 5);
        Picture::redo();
        same(s, 1, 0x33, Rect{7, 8, 70, 80}, 7);
    }
    c->dispose_undo_redo();
}

TEST_F(UndoRecordsTest, ShapeAttributesRestoreExactlyNewestFirst) {
    Picture::canvas* c = Document(100, 100);
    Picture::shape s;
    // Fields are derived from n with different factors, so two fields mixed up in a record would
    // show: n = 2 gives 20, 40 and 60 for the colours and the stroke width. The name takes one
    // digit, so n must stay below 10.
    auto style = [](Picture::shape& t, int n) {
        t.flags = uint32_t(n);
        t.name = TKvoStringUTF8(std::string("shape ") + char('0' + n));
        t.shape_flag1 = n % 2;
        t.shape_flag2 = !(n % 2);
        t.fill_color = uint32_t(n * 10);
        t.stroke_color = uint32_t(n * 20);
        t.stroke_width = n * 30;
        t.shape_value = n * 40;
        t.shape_short = int16_t(n * 50);
        t.fill_opacity = int16_t(n * 60);
        t.stroke_opacity = int16_t(n * 70);
    };
    auto styled = [](Picture::shape& t, int n) {
        EXPECT_EQ(t.flags, uint32_t(n));
        EXPECT_EQ(std::string(t.name), std::string("shape ") + char('0' + n));
        EXPECT_EQ(t.shape_flag1, bool(n % 2));
        EXPECT_EQ(t.shape_flag2, !(n % 2));
        EXPECT_EQ(t.fill_color, uint32_t(n * 10));
        EXPECT_EQ(t.stroke_color, uint32_t(n * 20));
        EXPECT_EQ(t.stroke_width, n * 30);
        EXPECT_EQ(t.shape_value, n * 40);
        EXPECT_EQ(t.shape_short, n * 50);
        EXPECT_EQ(t.fill_opacity, n * 60);
        EXPECT_EQ(t.stroke_opacity, n * 70);
    };
    style(s, 1);
    ASSERT_TRUE(init_other_undo(c, Picture::undo_op::shape_attributes, 200, false));
    add_shape_attr_swap(&s);
    style(s, 2);
    add_shape_attr_swap(&s);
    style(s, 3);
    Picture::done_with_undo();
    for (int round = 0; round < 2; ++round) {
        Picture::undo(false);
        styled(s, 1);
        Picture::redo();
        styled(s, 3);
    }
    // Two records replayed in two directions over two rounds make 2 x 2 x 2 = 8 bounds calls.
    EXPECT_EQ(shapes.bounds, 8);
    c->dispose_undo_redo();
}

// The search goes down through nested containers but answers with the one directly under the
// canvas, not with the nearest.
TEST_F(UndoRecordsTest, OutermostEnclosingGroupSearchesIntoGroupsAndLayers) {
    Picture::canvas* c = Document(100, 100);
    auto* g = new Picture::cruiser_group;
    g->kind = Picture::kCruiserGroup;
    auto* inner = new Picture::cruiser_group;
    inner->kind = Picture::kCruiserGroup;
    Picture::layer* host_layer = Picture::make_picture_scrap(10, 10, 0, false);
    Picture::layer* deep = Picture::make_picture_scrap(10, 10, 0, false);
    Picture::layer* member = Picture::make_picture_scrap(10, 10, 0, false);
    Picture::layer* top = Picture::make_picture_scrap(10, 10, 0, false);
    Picture::layer* stray = Picture::make_picture_scrap(10, 10, 0, false);
    append_cruiser(&c->children, g);
    append_cruiser(&g->children, inner);
    append_cruiser(&inner->children, deep);
    append_cruiser(&c->children, host_layer);
    append_cruiser(&host_layer->children, member); // an image layer with members
    append_cruiser(&c->children, top);
    EXPECT_EQ(undo_outermost_enclosing_group(c, deep), g);
    EXPECT_EQ(undo_outermost_enclosing_group(c, member), host_layer);
    // A direct child of the canvas gives null, and so does a layer that is not in the document;
    // the result does not tell the two apart.
    EXPECT_EQ(undo_outermost_enclosing_group(c, top), nullptr);
    EXPECT_EQ(undo_outermost_enclosing_group(c, stray), nullptr);
    delete stray;
    // The deepest list goes first: disposing the members of g frees inner, whose own list could
    // not be reached afterwards.
    DisposeMembers(&inner->children);
    DisposeMembers(&g->children);
    DisposeMembers(&host_layer->children);
}

} // namespace
