#include "selection_fixture.h"

#include "selection/merge_floater.h"
#include "picture/paint_surface.h"
#include "support/test_support.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

using namespace Zantiq::Orvella::Selection;
using namespace selection_test;

class MergeFloater : public SelectionTest {
protected:
    Picture::layer* Layer(Picture::canvas* c, Picture::cruiser_group* parent, Rect r, unsigned int fill) {
        Picture::layer* l = Picture::make_picture_scrap(short(r.bottom - r.top), short(r.right - r.left), fill, false);
        EXPECT_NE(l, nullptr);
        l->kind = Picture::kCruiserImage;
        l->opacity = 0xFFFF;
        l->h = r.left;
        l->v = r.top;
        l->bounds = r;
        append_cruiser(&parent->children, l);
        (void)c;
        return l;
    }
    static unsigned int PixelAt(Picture::picture* p, int h, int v) {
        unsigned int value = 0;
        EXPECT_TRUE(tile_store::get_row(p->pixel_db.get(), v - p->v, h - p->h, 1, &value));
        return value;
    }
    void TearDown() override {
        for (Picture::canvas* c : mCanvases)
            while (!emptyqueue(&c->children)) {
                Utility::queue* first = c->children.next;
                remqueue(first);
                auto* item = Picture::cruiser::FromLink(first);
                if (auto* g = dynamic_cast<Picture::cruiser_group*>(item))
                    while (!emptyqueue(&g->children)) {
                        Utility::queue* inner = g->children.next;
                        remqueue(inner);
                        dispose_cruiser(Picture::cruiser::FromLink(inner));
                    }
                dispose_cruiser(item);
            }
        SelectionTest::TearDown();
    }
};

// The pixel rule: a transparent floating pixel or a zero opacity leaves the
// layer pixel; a transparent layer pixel takes the floating one as it is; an
// opaque one over an opaque layer replaces its colour.
TEST_F(MergeFloater, PixelRule) {
    struct Case {
        unsigned int l, f, opacity, expected;
    };
    const Case cases[] = {
        {0x00102030u, 0xFFAABBCCu, 0xFFFF, 0x00102030u},
        {0x00102030u, 0x00AABBCCu, 0, 0x00102030u},
        {0xFF102030u, 0x80AABBCCu, 0xFFFF, 0x80AABBCCu},
        {0x00102030u, 0x00AABBCCu, 0xFFFF, 0x00A9BACBu},
    };
    for (const Case& k : cases)
        EXPECT_EQ(merge_pixel(k.l, k.f, k.opacity, false), k.expected) << std::hex << k.l << " " << k.f;
    // The weight of a full opacity is 32640 of 32768: an opaque floating
    // pixel lands within one step of its colour. Half opacity lands between.
    const unsigned int half = merge_pixel(0x00000000u, 0x00FE0000u, 0x8000, false);
    EXPECT_NEAR(int(half >> 16 & 0xFF), 127, 2);
}

// A floating selection held by an image layer merges into it and leaves the
// tree; undo gives both back; one held by the canvas is not merged.
TEST_F(MergeFloater, MergesIntoItsLayerWithUndo) {
    Picture::canvas* c = Document();
    Picture::layer* l = Layer(c, c, Rect{0, 0, 40, 60}, 0x00102030u);
    Picture::layer* f = Layer(c, l, Rect{5, 5, 10, 10}, 0x00AABBCCu);
    c->selected_cruiser = f;
    EXPECT_FALSE(drop_floater_on_layer(c, l, false)); // held by the canvas
    EXPECT_EQ(newest_undo_entry(c), nullptr);
    ASSERT_TRUE(drop_floater_on_layer(c, nullptr, false));
    EXPECT_TRUE(emptyqueue(&l->children));
    EXPECT_EQ(PixelAt(l, 6, 6) & 0xFFFFFFu, 0xA9BACBu);
    EXPECT_EQ(PixelAt(l, 20, 20), 0x00102030u);
    Picture::undo(false);
    EXPECT_EQ(countqueue(&l->children), 1);
    EXPECT_EQ(PixelAt(l, 6, 6), 0x00102030u);
    EXPECT_EQ(c->selected_cruiser, f);
    Picture::redo();
    EXPECT_TRUE(emptyqueue(&l->children));
    EXPECT_EQ(PixelAt(l, 6, 6) & 0xFFFFFFu, 0xA9BACBu);
}

// A surface whose row writes fail, as a full tile store's do.
class MergeFloaterUnwritableRows : public Picture::IPaintSurface {
public:
    Picture::pixel_status write_row(RIP::IPictureDatabase*, int, int, int, const uint32_t*) override {
        note_failure(Picture::pixel_status::unwritable);
        return Picture::pixel_status::unwritable;
    }
};

// A merge whose rows cannot be written fails: the layer keeps its pixels
// and the floater stays, with nothing left to undo.
TEST_F(MergeFloater, UnwritableRowsLeaveLayerAndFloaterAsTheyWere) {
    Picture::canvas* c = Document();
    Picture::layer* l = Layer(c, c, Rect{0, 0, 40, 60}, 0x00102030u);
    Picture::layer* f = Layer(c, l, Rect{5, 5, 10, 10}, 0x00AABBCCu);
    c->selected_cruiser = f;
    MergeFloaterUnwritableRows unwritable;
    {
        orvella_test::ScopedSlot<Picture::PaintSurface> failing(&unwritable);
        EXPECT_FALSE(drop_floater_on_layer(c, nullptr, false));
    }
    EXPECT_EQ(countqueue(&l->children), 1);
    EXPECT_EQ(c->selected_cruiser, f);
    EXPECT_EQ(PixelAt(l, 6, 6), 0x00102030u);
    EXPECT_EQ(PixelAt(f, 6, 6), 0x00AABBCCu);
    EXPECT_EQ(newest_undo_entry(c), nullptr);
}
