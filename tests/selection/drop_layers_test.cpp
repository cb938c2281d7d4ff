#include "selection_fixture.h"

#include "layers/layer_tree.h"
#include "layers/row_composite.h"
#include "picture/display_services.h"
#include "script/playback.h"
#include "selection/drop_layers.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

using namespace Zantiq::Orvella::Selection;
namespace Layers = Zantiq::Orvella::Layers;

using namespace selection_test;

class DropLayers : public SelectionTest {
protected:
    // An opaque layer of one colour over `r` of the canvas, on top.
    Picture::layer* Layer(Picture::canvas* c, Rect r, unsigned int colour) {
        Picture::layer* l = Picture::make_picture_scrap(short(r.bottom - r.top), short(r.right - r.left), colour, false);
        EXPECT_NE(l, nullptr);
        l->kind = Picture::kCruiserImage;
        l->opacity = 0xFFFF;
        l->h = r.left;
        l->v = r.top;
        l->bounds = r;
        append_cruiser(&c->children, l);
        return l;
    }
    static std::vector<Picture::cruiser*> Members(Picture::canvas* c) {
        std::vector<Picture::cruiser*> out;
        for (Utility::queue* q = c->children.next; q != &c->children; q = q->next)
            out.push_back(Picture::cruiser::FromLink(q));
        return out;
    }
    static unsigned int PixelAt(Picture::picture* p, int h, int v) {
        unsigned int value = 0;
        EXPECT_TRUE(tile_store::get_row(p->pixel_db.get(), v, h, 1, &value));
        return value;
    }
    void TearDown() override {
        for (Picture::canvas* c : mCanvases) DisposeLayers(c);
        SelectionTest::TearDown();
    }
};

// The selected layers land bottom-most first, so the upper one ends on top;
// undo takes the pixels back and puts the layers back in their places; redo
// drops them again.
TEST_F(DropLayers, SelectedLayersDropInOrderAndUndoPutsThemBack) {
    Picture::canvas* c = Document();
    Picture::layer* low = Layer(c, Rect{0, 0, 20, 20}, 0x00FF0000u);
    Picture::layer* unselected = Layer(c, Rect{0, 30, 10, 40}, 0x0000FF00u);
    Picture::layer* high = Layer(c, Rect{10, 10, 30, 30}, 0x000000FFu);
    low->selected = high->selected = true;
    const std::vector<unsigned int> before = Pixels(c);
    const std::vector<Picture::cruiser*> order = Members(c);

    ASSERT_TRUE(drop_layers(c, true));
    EXPECT_EQ(Members(c), std::vector<Picture::cruiser*>{unselected});
    EXPECT_EQ(PixelAt(c, 5, 5) & 0xFFFFFFu, 0xFF0000u);
    EXPECT_EQ(PixelAt(c, 15, 15) & 0xFFFFFFu, 0x0000FFu);
    EXPECT_EQ(PixelAt(c, 35, 5), before[5 * 60 + 35]);
    const std::vector<unsigned int> dropped = Pixels(c);

    Picture::undo(false);
    EXPECT_EQ(Members(c), order);
    EXPECT_EQ(Pixels(c), before);
    Picture::redo();
    EXPECT_EQ(Members(c), std::vector<Picture::cruiser*>{unselected});
    EXPECT_EQ(Pixels(c), dropped);
}

// Layers that lie next to each other go back in their order, after the
// first undo and after an undo of the redone drop alike.
TEST_F(DropLayers, UndoPutsNeighbouringLayersBackInTheirOrder) {
    Picture::canvas* c = Document();
    Layer(c, Rect{0, 0, 20, 20}, 0x00FF0000u);
    Layer(c, Rect{5, 5, 25, 25}, 0x0000FF00u);
    Layer(c, Rect{10, 10, 30, 30}, 0x000000FFu);
    const std::vector<Picture::cruiser*> order = Members(c);
    const std::vector<unsigned int> before = Pixels(c);
    ASSERT_TRUE(drop_all(c, true));
    ASSERT_TRUE(Members(c).empty());
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Picture::undo(false);
        EXPECT_EQ(Members(c), order);
        EXPECT_EQ(Pixels(c), before);
        Picture::redo();
        EXPECT_TRUE(Members(c).empty());
    }
}

// A layer that cannot be composited (a shape: its rasterising is not here)
// stays in the document and the drop says so; the others drop.
TEST_F(DropLayers, ALayerThatCannotBeCompositedIsKept) {
    Picture::canvas* c = Document();
    Picture::layer* l = Layer(c, Rect{0, 0, 10, 10}, 0x00FF0000u);
    auto* s = new Picture::shape;
    s->kind = Picture::kCruiserShape;
    s->bounds = Rect{0, 0, 5, 5};
    append_cruiser(&c->children, s);
    l->selected = s->selected = true;
    EXPECT_FALSE(drop_layers(c, true));
    EXPECT_EQ(Members(c), std::vector<Picture::cruiser*>{s});
    EXPECT_EQ(PixelAt(c, 1, 1) & 0xFFFFFFu, 0xFF0000u);
}

// Drop all removes hidden layers without compositing them.
TEST_F(DropLayers, DropAllLeavesHiddenLayersOut) {
    Picture::canvas* c = Document();
    Layer(c, Rect{0, 0, 10, 10}, 0x00FF0000u);
    Picture::layer* hidden = Layer(c, Rect{0, 0, 10, 10}, 0x0000FF00u);
    hidden->flags |= Picture::kCruiserHidden;
    ASSERT_TRUE(drop_all(c, false));
    EXPECT_TRUE(Members(c).empty());
    EXPECT_EQ(PixelAt(c, 1, 1) & 0xFFFFFFu, 0xFF0000u);
}

// Playback of drop_floating_selection imprints the current layer and keeps
// it; a current layer off the canvas makes the playback fail.
TEST_F(DropLayers, DropSelectionTokenImprintsOrFails) {
    bool ok = false;
    for (const char* line : {"drop_floating_selection\n", "drop_floating_selection masked\n"}) {
        SCOPED_TRACE(line);
        const std::vector<unsigned char> script = orvella_test::session_from_text(line, &ok);
        ASSERT_TRUE(ok);
        EXPECT_EQ(orvella_test::session_to_text(script), line);

        Picture::canvas* c = Document();
        Picture::layer* l = Layer(c, Rect{0, 0, 10, 10}, 0x00FF0000u);
        c->selected_cruiser = l;
        EXPECT_TRUE(playback_session(script.data(), script.size(), "drop", false));
        EXPECT_EQ(PixelAt(c, 1, 1) & 0xFFFFFFu, 0xFF0000u);
        EXPECT_EQ(Members(c), std::vector<Picture::cruiser*>{l});
        // The token procedure itself answers false, which ends the playback.
        l->bounds = Rect{100, 100, 110, 110}; // off the canvas
        session_channel* channel = session_init(1, script.data(), script.size());
        ASSERT_NE(channel, nullptr);
        token_header header{};
        ASSERT_EQ(session_get_header(channel, &header), 0);
        EXPECT_FALSE(proc_drop_selection(kRequestReplay, channel, &header, nullptr, false));
        session_dispose(channel);
        c->selected_cruiser = nullptr;
    }
    orvella_test::session_from_text("drop_floating_selection all\n", &ok);
    EXPECT_FALSE(ok);
}

// Deleting the current layer keeps it in the undo entry and records the
// token, which plays back to the same list; undo puts it back in its place.
TEST_F(DropLayers, DeleteKeepsTheLayerForUndoAndReplays) {
    Picture::canvas* c = Document();
    Picture::layer* low = Layer(c, Rect{0, 0, 10, 10}, 0x00FF0000u);
    Picture::layer* high = Layer(c, Rect{0, 0, 10, 10}, 0x0000FF00u);
    const std::vector<unsigned int> before = Pixels(c);
    c->selected_cruiser = low;
    std::vector<unsigned char> script;
    {
        Recording recording;
        ASSERT_TRUE(kill_floating_selection(c, low, true));
        script = recording.bytes();
    }
    EXPECT_EQ(orvella_test::session_to_text(script), "delete_floating_selection\n");
    EXPECT_EQ(Members(c), std::vector<Picture::cruiser*>{high});
    EXPECT_EQ(Pixels(c), before);
    Picture::undo(false);
    EXPECT_EQ(Members(c), (std::vector<Picture::cruiser*>{low, high}));
    Picture::redo();
    EXPECT_EQ(Members(c), std::vector<Picture::cruiser*>{high});

    c->selected_cruiser = high;
    ASSERT_TRUE(playback_session(script.data(), script.size(), "delete", false));
    EXPECT_TRUE(Members(c).empty());

    // An open group stays.
    Picture::cruiser_group* open = Layers::make_empty_cruiser_group();
    open->is_open = true;
    append_cruiser(&c->children, open);
    EXPECT_FALSE(kill_floating_selection(c, open, true));
    EXPECT_EQ(Members(c), std::vector<Picture::cruiser*>{open});
}

// A layer mask in use on one layer: hidden (0) left of column 12 of the
// layer's tile, shown (255) from there on.
class DropMaskDisplay : public Picture::ICanvasDisplay {
public:
    bool layer_mask_in_use(Picture::cruiser* item) override { return item == masked; }
    uint8_t* layer_mask_apply_tile(Picture::cruiser* item, int, int, Picture::picture*) override {
        return item == masked ? mask.data() : nullptr;
    }
    Picture::cruiser* masked = nullptr;
    std::vector<uint8_t> mask = [] {
        std::vector<uint8_t> bytes(size_t(RIP::kTileSize) * 4 * RIP::kTileSize, 255);
        for (size_t row = 0; row < size_t(RIP::kTileSize); ++row)
            std::fill_n(bytes.begin() + std::ptrdiff_t(row * 4 * RIP::kTileSize), 12, uint8_t(0));
        return bytes;
    }();
};

// Dropping a layer whose layer mask is in use lands on the canvas as the
// composite shows it: hidden where the mask hides it.
TEST_F(DropLayers, ADropAppliesTheLayersMaskAsTheCompositeDoes) {
    DropMaskDisplay display;
    Registered<Picture::ICanvasDisplay>::set(&display);
    Picture::canvas* c = Document();
    Picture::layer* l = Layer(c, Rect{4, 4, 24, 34}, 0x000000FFu);
    display.masked = l;
    Layers::RowCompositor compositor;
    ASSERT_TRUE(compositor.init());
    std::vector<unsigned int> composite(size_t(c->height) * size_t(c->width));
    for (int y = 0; y < c->height; ++y)
        ASSERT_TRUE(compositor.pb_get_composited(c, y, 0, c->width, &composite[size_t(y) * size_t(c->width)],
                                                 false, false, false));
    // The composite itself hides the layer's left columns.
    EXPECT_EQ(composite[10 * 60 + 8] & 0xFFFFFFu, 10u * 1000 + 8);
    EXPECT_EQ(composite[10 * 60 + 20] & 0xFFFF00u, 0u);
    EXPECT_GE(composite[10 * 60 + 20] & 0xFFu, 0xF0u);
    l->selected = true;
    ASSERT_TRUE(drop_layers(c, false));
    const std::vector<unsigned int> dropped = Pixels(c);
    for (size_t i = 0; i < dropped.size(); ++i)
        ASSERT_EQ(dropped[i] & 0xFFFFFFu, composite[i] & 0xFFFFFFu) << "pixel " << i % 60 << "," << i / 60;
    Registered<Picture::ICanvasDisplay>::set(nullptr);
}
