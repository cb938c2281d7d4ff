// Tests of the layer change descriptions and the notification filter.
#include "databinding/layer_change.h"
#include "databinding/layer_item.h"

#include <gtest/gtest.h>

namespace Zantiq::Orvella::DataBinding {
namespace {

using namespace Layers;

TEST(NotificationFilterTest, AllowAndDisallowPerKind) {
    NotificationFilter filter;
    EXPECT_TRUE(filter.AllAllowed());
    EXPECT_FALSE(filter.AllDisallowed());

    filter.Disallow(kChangeSelected);
    EXPECT_FALSE(filter.AllAllowed());
    EXPECT_FALSE(filter.IsAllowed(kChangeSelected));
    EXPECT_TRUE(filter.IsAllowed(kChangeSelectionExtended));
    EXPECT_FALSE(filter.AllDisallowed());

    filter.DisallowAll();
    EXPECT_TRUE(filter.AllDisallowed());
    filter.Allow(kChangeBatch);
    EXPECT_TRUE(filter.IsAllowed(kChangeBatch));
    EXPECT_FALSE(filter.IsAllowed(kChangeAll));
    EXPECT_FALSE(filter.AllDisallowed());

    filter.AllowAll();
    EXPECT_TRUE(filter.AllAllowed());
}

TEST(NotificationFilterTest, KindOutsideTheFifteenIsNeverAllowedNorStored) {
    NotificationFilter filter;
    const auto outside = static_cast<ChangeDescription>(15);
    EXPECT_FALSE(filter.IsAllowed(outside));
    filter.Allow(static_cast<ChangeDescription>(200));
    filter.Disallow(outside);
    EXPECT_TRUE(filter.AllAllowed());
}

TEST(OperationChangeDescriptionTest, DefaultReportsNothing) {
    const OperationChangeDescription description;
    EXPECT_EQ(description.GetResult(), kOperationNothingDone);
    EXPECT_EQ(description.GetChangeDescription(), kChangeAll);
    EXPECT_EQ(description.GetArgumentScalar(), nullptr);
    EXPECT_EQ(description.GetArgumentInserted().index, 0u);
    EXPECT_FALSE(description.GetArgumentBool().flag);
    EXPECT_EQ(description.NotSpecified(), ~0ul);
}

TEST(OperationChangeDescriptionTest, EachFormReadsBackAndCopies) {
    LayerItem item;
    GroupItem group;
    ILayerListItem* itemFace = &item;
    IGroupItem* groupFace = &group;

    const OperationChangeDescription inserted(kOperationDone, kChangeInserted, itemFace,
                                              OperationChangeDescription().NotSpecified());
    EXPECT_EQ(inserted.GetArgumentInserted().item, itemFace);
    EXPECT_EQ(inserted.GetArgumentInserted().index, ~0ul);

    const OperationChangeDescription moved(kOperationDone, kChangeMoved, itemFace, groupFace, 3ul);
    const OperationChangeDescription copy = moved;
    EXPECT_EQ(copy.GetResult(), kOperationDone);
    EXPECT_EQ(copy.GetChangeDescription(), kChangeMoved);
    EXPECT_EQ(copy.GetArgumentMoved().item, itemFace);
    EXPECT_EQ(copy.GetArgumentMoved().group, groupFace);
    EXPECT_EQ(copy.GetArgumentMoved().index, 3u);
    EXPECT_EQ(copy.GetArgumentScalar(), itemFace);

    const OperationChangeDescription visibility(kOperationDone, kChangeVisibility, itemFace, true);
    EXPECT_EQ(visibility.GetArgumentBool().item, itemFace);
    EXPECT_TRUE(visibility.GetArgumentBool().flag);

    const OperationChangeDescription size(kOperationDone, kChangeThumbnailSize, kThumbnailLarge);
    EXPECT_EQ(size.GetArgumentThumbnailSize(), kThumbnailLarge);
    EXPECT_EQ(static_cast<int>(size.GetArgumentThumbnailSize()), 128);
}

TEST(OperationChangeDescriptionTest, OtherFormReadsTheSharedStorage) {
    LayerItem item;
    // An index with every bit set, read as a flag: the shared byte, as 0 or 1.
    const OperationChangeDescription inserted(kOperationDone, kChangeInserted, &item, ~0ul);
    EXPECT_EQ(inserted.GetArgumentBool().item, static_cast<ILayerListItem*>(&item));
    EXPECT_TRUE(inserted.GetArgumentBool().flag);
    // A size read as an item: the size byte sits where the item's first byte is.
    const OperationChangeDescription size(kOperationDone, kChangeThumbnailSize, kThumbnailMedium);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(size.GetArgumentScalar()) & 0xFF, 64u);
}

TEST(OperationChangeDescriptionTest, ThumbnailSizeValuesAreEdgesInPixels) {
    EXPECT_EQ(sizeof(ThumbnailSize), 1u);
    EXPECT_EQ(sizeof(OperationResult), 1u);
    EXPECT_EQ(sizeof(ChangeDescription), 1u);
    EXPECT_EQ(int(kThumbnailNone), 0);
    EXPECT_EQ(int(kThumbnailSmall), 32);
    EXPECT_EQ(int(kThumbnailMedium), 64);
    EXPECT_EQ(int(kThumbnailLarge), 128);
    EXPECT_EQ(int(kChangeBatch), 14);
}

} // namespace
} // namespace Zantiq::Orvella::DataBinding
