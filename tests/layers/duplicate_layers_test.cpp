// Deep copies of layers: pixels and attributes, a group's members in order,
// a copy placed elsewhere, a failed member taking the whole copy back, and a
// layer made from a canvas.
#include "layers_fixture.h"

#include "layers/duplicate_layers.h"
#include "picture/layers_neighbour.h"
#include "platform/classic/quickdraw.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;
namespace Layers = Zantiq::Orvella::Layers;

namespace {

class DuplicateLayers : public LayersTest {
protected:
    static std::vector<unsigned int> Pixels(Picture::picture* p, int row) {
        std::vector<unsigned int> out(size_t(p->width));
        EXPECT_TRUE(tile_store::get_row(p->pixel_db.get(), row, 0, p->width, out.data()));
        return out;
    }
    static void Dispose(Picture::cruiser* item) {
        if (item->kind == Picture::kCruiserGroup || item->kind == Picture::kCruiserImage)
            DisposeTree(&static_cast<Picture::cruiser_group*>(item)->children);
        dispose_cruiser(item);
    }
};

TEST_F(DuplicateLayers, AnImageLayerIsCopiedWithItsPixelsAndAttributes) {
    Picture::canvas* c = Document(16, 16);
    Picture::layer* l = Layer(c);
    FillRect(l, Rect{2, 3, 6, 9}, 0x40112233u);
    l->opacity = 1234;
    l->composite_method = 7;
    l->name.FromUTF8("Sky");
    l->note.FromUTF8("a note");
    Picture::cruiser* copy = Layers::duplicate_cruiser(nullptr, l, nullptr);
    ASSERT_NE(copy, nullptr);
    auto* cl = dynamic_cast<Picture::layer*>(copy);
    ASSERT_NE(cl, nullptr);
    EXPECT_EQ(copy->link.next, nullptr) << "the copy is in no list";
    EXPECT_EQ(Pixels(cl, 4), Pixels(l, 4));
    EXPECT_EQ(cl->opacity, 1234);
    EXPECT_EQ(cl->composite_method, 7);
    EXPECT_EQ(std::string(copy->name.GetUTF8()), "Sky");
    EXPECT_EQ(std::string(copy->note.GetUTF8()), "a note");
    // The copy owns its pixels: painting it leaves the source alone.
    FillRect(cl, Rect{0, 0, 16, 16}, 0x00000000u);
    EXPECT_EQ(Pixels(l, 4)[4], 0x40112233u);
    Dispose(copy);
}

TEST_F(DuplicateLayers, ACopyPlacedElsewhereCarriesItsPixelsThere) {
    Picture::canvas* c = Document(16, 16);
    Picture::layer* l = Layer(c);
    FillRect(l, Rect{2, 2, 4, 4}, 0x00FF0000u);
    const Rect r{7, 5, 23, 21}; // moved 5 right and 7 down
    Picture::cruiser* copy = Layers::duplicate_cruiser(nullptr, l, &r);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->bounds.left, 5);
    EXPECT_EQ(copy->bounds.top, 7);
    auto* cl = static_cast<Picture::layer*>(copy);
    // Canvas point (7, 9) = the source's (2, 2).
    EXPECT_EQ(Pixels(cl, 9 - cl->v)[size_t(7 - cl->h)], 0x00FF0000u);
    Dispose(copy);
}

TEST_F(DuplicateLayers, AGroupIsCopiedWithItsMembersInOrderOrNotAtAll) {
    Picture::canvas* c = Document(16, 16);
    Picture::cruiser_group* g = Group(c, true);
    Picture::layer* a = Layer(g);
    Picture::layer* b = Layer(g);
    a->name.FromUTF8("a");
    b->name.FromUTF8("b");
    Picture::cruiser* copy = Layers::duplicate_cruiser(nullptr, g, nullptr);
    ASSERT_NE(copy, nullptr);
    auto* cg = static_cast<Picture::cruiser_group*>(copy);
    EXPECT_TRUE(cg->is_open);
    ASSERT_EQ(countqueue(&cg->children), 2);
    EXPECT_EQ(std::string(Picture::cruiser::FromLink(cg->children.next)->name.GetUTF8()), "a");
    EXPECT_EQ(std::string(Picture::cruiser::FromLink(cg->children.prev)->name.GetUTF8()), "b");
    Dispose(copy);
    // A shape cannot be copied without the shapes area: the group copy fails
    // as a whole and the source keeps its members.
    Shape(g);
    EXPECT_EQ(Layers::duplicate_cruiser(nullptr, g, nullptr), nullptr);
    EXPECT_EQ(countqueue(&g->children), 3);
    // With a target layer only image and watercolour layers are copied.
    EXPECT_EQ(Layers::duplicate_cruiser(a, g, nullptr), nullptr);
    EXPECT_EQ(Layers::duplicate_cruiser(nullptr, nullptr, nullptr), nullptr);
}

TEST_F(DuplicateLayers, TheModelAnswersWithTheDeepCopy) {
    Picture::canvas* c = Document(8, 8);
    Picture::layer* l = Layer(c);
    Rect b = l->bounds;
    Picture::cruiser* copy = Registered<Picture::ILayersModel>::get().duplicate_cruiser(l, &b);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->kind, Picture::kCruiserImage);
    Dispose(copy);
}

TEST_F(DuplicateLayers, ABlankCopyMakesThePlanesItsCallerWritesAndCopiesTheRest) {
    // A layer with pixels, impasto and marker paint: the blank copy has all
    // three planes, the pixels and impasto at their fill, the marker paint
    // and the attributes copied. Only an image layer has a blank copy.
    Picture::canvas* c = Document(16, 300);
    Picture::layer* l = Layer(c);
    FillRect(l, Rect{2, 3, 6, 290}, 0x40112233u);
    for (Picture::picture_database* db : {&l->depth_db, &l->marker_db}) {
        Picture::picture_database::new_database(*db, l, l->width, l->height, l->pixel_db);
        ASSERT_TRUE(db->valid());
        db->enabled = true;
        const std::vector<unsigned int> row(300, db == &l->depth_db ? 7u : 9u);
        ASSERT_TRUE(tile_store::put_row(db->get(), 4, 0, 300, row.data()));
    }
    l->opacity = 1234;
    l->name.FromUTF8("Sky");
    Rect b = l->bounds;
    Picture::cruiser* copy = Registered<Picture::ILayersModel>::get().duplicate_layer_blank(l, &b);
    ASSERT_NE(copy, nullptr);
    auto* cl = static_cast<Picture::layer*>(copy);
    EXPECT_EQ(cl->opacity, 1234);
    EXPECT_EQ(std::string(copy->name.GetUTF8()), "Sky");
    EXPECT_TRUE(EqualRect(&copy->bounds, &l->bounds));
    ASSERT_TRUE(cl->depth_db.valid() && cl->marker_db.valid());
    const auto row = [](Picture::picture_database& db) {
        std::vector<unsigned int> out(300);
        EXPECT_TRUE(tile_store::get_row(db.get(), 4, 0, 300, out.data()));
        return out;
    };
    EXPECT_EQ(row(cl->pixel_db), std::vector<unsigned int>(300, tile_store::fill_value(cl->pixel_db.get())));
    EXPECT_EQ(row(cl->depth_db), std::vector<unsigned int>(300, tile_store::fill_value(cl->depth_db.get())));
    EXPECT_EQ(row(cl->marker_db), row(l->marker_db));
    Dispose(copy);
    Picture::cruiser_group* g = Group(c, true);
    EXPECT_EQ(Layers::duplicate_layer_blank(g, nullptr), nullptr);
    EXPECT_EQ(Layers::duplicate_layer_blank(nullptr, nullptr), nullptr);
}

TEST_F(DuplicateLayers, ACanvasBecomesAnOpaqueFloatingLayer) {
    Picture::canvas* c = Document(8, 8, 0xFF102030u); // nothing selected: mask 255
    c->name.FromUTF8("Paper");
    Picture::layer* l = Layers::create_layer_from_canvas(c);
    ASSERT_NE(l, nullptr);
    EXPECT_TRUE(l->is_floating);
    EXPECT_EQ(Pixels(l, 3)[3], 0x00102030u) << "the colour, opaque";
    EXPECT_EQ(std::string(l->name.GetUTF8()), "Paper");
    EXPECT_EQ(Layers::create_layer_from_canvas(nullptr), nullptr);
    dispose_cruiser(l);
}

} // namespace
