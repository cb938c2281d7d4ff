// Collapsing groups: the merge rule, a group replaced by its merge with undo,
// which groups collapse and which need a commit.
#include <gtest/gtest.h>

#include "layers/collapse.h"
#include "layers/layer_mask_cache.h"
#include "layers_fixture.h"
#include "picture/undo.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace {

using namespace Zantiq::Orvella::Layers;

// Groups are built with the fixture's helpers, then merged at different levels: collapse_scan
// merges a run of pixels, collapse_proc a whole group into a given layer, and collapse_group puts
// a new layer in the group's place, while collapse_group_2 returns one that is linked nowhere. The
// top byte of a pixel is transparency, so 0x00 is opaque and 0xFF empty. A Rect is top, left,
// bottom, right, but PixelAt takes the column before the row.
class CollapseTest : public LayersTest {};

TEST_F(CollapseTest, ThePlainRuleMergesColourAndCoverage) {
    // In the first case transparency 0x80 leaves coverage 0x7F, so red becomes 0x7F and the blue
    // beneath keeps 0x80. In the last, opacity 0x8000 halves only the coverage: the colour stays
    // full red and the top byte becomes 0x7F.
    const struct {
        uint32_t source, destination;
        uint16_t opacity;
        bool masked, inverted;
        uint32_t expected;
    } cases[] = {
        {0x80FF0000u, 0x000000FFu, 0xFFFF, true, false, 0x007F0080u}, // half red over opaque blue
        {0x00123456u, 0xFF000000u, 0xFFFF, true, false, 0x00123456u}, // over nothing: taken straight
        {0xFF123456u, 0x00ABCDEFu, 0xFFFF, true, false, 0x00ABCDEFu}, // transparent: unchanged
        {0xFF123456u, 0x00ABCDEFu, 0xFFFF, false, false, 0x00123456u}, // not masked: opaque
        {0x00123456u, 0x00ABCDEFu, 0xFFFF, true, true, 0x00ABCDEFu},  // inverted: top byte 0 covers nothing
        {0x00FF0000u, 0xFF000000u, 0x8000, true, false, 0x7FFF0000u}, // half opacity over nothing
    };
    for (const auto& k : cases) {
        // The merge writes over its destination, so each case works on a copy.
        uint32_t d = k.destination;
        collapse_scan(&k.source, &d, 1, k.masked, k.inverted, k.opacity, false, true);
        EXPECT_EQ(d, k.expected) << std::hex << k.source << " over " << k.destination;
    }
}

TEST_F(CollapseTest, AGroupCollapsesIntoOneLayerInItsPlaceAndUndoBringsItBack) {
    Picture::canvas* c = Document(30, 40);
    Picture::layer* below = Layer(c);
    Picture::cruiser_group* g = Group(c, true);
    g->name = TKvoStringUTF8("Group");
    Picture::layer* member = Layer(g);
    member->bounds = Rect{4, 5, 14, 25};
    FillRect(member, Rect{4, 5, 14, 25}, 0x00336699u);
    Picture::layer* top = Layer(c);
    EXPECT_FALSE(collapsable_group(g)); // no current layer yet
    model->set_floating_picture(c, g, true, true);
    ASSERT_TRUE(collapsable_group(g));
    // The rows before and after are the same picture.
    std::vector<uint32_t> before(40), after(40);
    ASSERT_TRUE(model->pb_get_composited(c, 9, 0, 40, before.data()));
    // The undo record is opened before the collapse and closed after it, so that one undo reverses
    // the whole replacement.
    ASSERT_TRUE(init_operations_undo(136, c));
    Picture::layer* made = collapse_group(*model, g, 0, 0, true, 0, true);
    ASSERT_NE(made, nullptr);
    Picture::done_with_undo();
    // Sibling links run from the bottom layer up, so the new layer must sit between the two old
    // neighbours.
    EXPECT_EQ(Picture::cruiser::FromLink(below->link.next), made);
    EXPECT_EQ(Picture::cruiser::FromLink(made->link.next), top);
    EXPECT_EQ(std::string(made->name), "Group");
    EXPECT_EQ(c->selected_cruiser, made);
    EXPECT_EQ(PixelAt(made, 10, 8), 0x00336699u);
    // Column 4 is just left of the member's first column, 5, so the merged layer must still be
    // empty there.
    EXPECT_EQ(PixelAt(made, 4, 8) >> 24, 255u);
    ASSERT_TRUE(model->pb_get_composited(c, 9, 0, 40, after.data()));
    EXPECT_EQ(before, after);
    Picture::undo(false);
    EXPECT_EQ(Picture::cruiser::FromLink(below->link.next), g);
    // The pointers are compared, so undo has to bring back the same group and member, not copies.
    EXPECT_EQ(Picture::cruiser::FromLink(g->children.next), member);
}

TEST_F(CollapseTest, WatercolourStopsACollapseAndOtherKindsNeedACommit) {
    Picture::canvas* c = Document(10, 10);
    Picture::cruiser_group* g = Group(c);
    Picture::layer* plain = Layer(g);
    // The current layer here is a member, not the group itself, and the group still counts as
    // collapsable.
    model->set_floating_picture(c, plain, true, true);
    EXPECT_TRUE(collapsable_group(g));
    EXPECT_FALSE(group_needs_commit(g));
    Shape(g);
    EXPECT_TRUE(group_needs_commit(g));
    Picture::cruiser_group* inner = Group(g);
    // The watercolour layer sits one group deeper, so the check on the outer group has to look
    // inside nested groups.
    Layer(inner)->kind = Picture::kCruiserWaterColor;
    EXPECT_FALSE(collapsable_group(g));
    EXPECT_FALSE(collapsable_group(nullptr)); // the current layer is no group
    EXPECT_EQ(collapse_group_2(nullptr), nullptr);
    // This call still merges a group holding a watercolour layer; it does not apply the
    // collapsable_group test.
    Picture::layer* copy = collapse_group_2(inner);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->link.next, nullptr); // inserted nowhere
    // No layer list holds the copy, so the caller must dispose of it.
    dispose_cruiser(copy);
}

// A merge that cannot write its rows is reported, never taken for a whole one:
// the group stays as it was.
TEST_F(CollapseTest, AMergeThatCannotWriteIsRefusedAndTheGroupStays) {
    Picture::canvas* c = Document(20, 20);
    Picture::cruiser_group* g = Group(c, true);
    Picture::layer* member = Layer(g);
    member->bounds = Rect{2, 2, 12, 12};
    FillRect(member, Rect{2, 2, 12, 12}, 0x00336699u);
    Picture::layer* destination = Layer(c);
    // Without its pixel database the destination has nowhere to store the merged rows.
    destination->pixel_db.dispose();
    EXPECT_FALSE(collapse_proc(g, destination, true));
    EXPECT_FALSE(collapse_proc(nullptr, destination, true));
    Picture::layer* whole = Layer(c);
    // The same group merges into an intact layer, so the refusals left its pixels usable. Even a
    // successful collapse_proc leaves the group's members linked.
    EXPECT_TRUE(collapse_proc(g, whole, true));
    EXPECT_EQ(PixelAt(whole, 5, 5), 0x00336699u);
    EXPECT_EQ(Picture::cruiser::FromLink(g->children.next), member);
}

} // namespace

namespace {

using namespace Zantiq::Orvella::Layers;

// Covers the picture a group is rendered into and keeps in lm_cache, from its creation to its
// release.
class LayerMaskCacheTest : public LayersTest {};

TEST_F(LayerMaskCacheTest, AGroupIsRenderedIntoItsCacheAndAnImageLayerIsItsOwn) {
    Picture::canvas* c = Document(20, 30);
    Picture::layer* image = Layer(c);
    EXPECT_EQ(CreateLMCache(image), image);
    EXPECT_EQ(image->lm_cache, nullptr);
    Picture::cruiser_group* g = Group(c);
    g->name = TKvoStringUTF8("G");
    Picture::layer* member = Layer(g);
    member->bounds = Rect{2, 3, 8, 12};
    FillRect(member, Rect{2, 3, 8, 12}, 0x00102030u);
    g->bounds = member->bounds;
    // Both flags are set beforehand so the checks can tell them apart: rendering must clear
    // cache_dirty but leave view_mask alone.
    g->cache_dirty = true;
    g->view_mask = true;
    Picture::picture* cache = CreateLMCache(g);
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(g->lm_cache, cache);
    EXPECT_FALSE(g->cache_dirty);
    EXPECT_TRUE(g->view_mask);
    EXPECT_EQ(std::string(cache->name), "G");
    uint32_t v = 0;
    // Cache rows and columns count from the cache's own origin, so canvas row 5, column 6 is
    // shifted by v and h first. With an origin at row 2, column 3 it would be read at row 3,
    // column 3.
    ASSERT_TRUE(tile_store::get_row(cache->pixel_db.get(), 5 - cache->v, 6 - cache->h, 1, &v));
    EXPECT_EQ(v, 0x00102030u);
    // Rebuilding replaces the cache; releasing marks it dirty.
    EXPECT_NE(CreateLMCache(g), nullptr);
    DestroyLMCache(g);
    EXPECT_EQ(g->lm_cache, nullptr);
    EXPECT_TRUE(g->cache_dirty);
}

} // namespace
