// The started program's channels panel, opened from the Window menu: a row
// per channel with its eye and name, clicks that show, hide and select
// channels, the thumbnail size chosen in the panel's menu; and the Window
// menu's hide/show-panels item with the palettes' visibility sources.
#include "window_fixture.h"

#include "commands/command_table.h"
#include "databinding/data_source_registry.h"
#include "databinding/typed_data_source.h"
#include "masks/channel_list.h"
#include "masks/channel_view.h"
#include "ui/channels_list.h"

#include <QHeaderView>
#include <QTreeWidgetItem>

namespace {

using Zantiq::Orvella::UI::ChannelsList;

class ChannelsPanel : public window_test::WindowTest {
protected:
    ChannelsList* OpenList() {
        QDockWidget* dock = window().palette("Channels");
        EXPECT_NE(dock, nullptr);
        if (dock == nullptr) return nullptr;
        EXPECT_TRUE(dock->isHidden());
        Menu("Panel|Channels");
        EXPECT_FALSE(dock->isHidden());
        return dock->findChild<ChannelsList*>(QStringLiteral("channels-list"));
    }
    static bool Eye(ChannelsList* list, int row) {
        return list->topLevelItem(row)->data(ChannelsList::kEye, ChannelsList::kVisibleRole).toBool();
    }
    static void Click(ChannelsList* list, int row, int column) {
        QTreeWidgetItem* item = list->topLevelItem(row);
        const QRect cell = list->visualItemRect(item);
        const int x = list->header()->sectionPosition(column) + list->header()->sectionSize(column) / 2;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(x, cell.center().y()));
    }
    static Zantiq::Orvella::DataBinding::TypedDataSource<bool>* Visibility(const char* name) {
        return dynamic_cast<Zantiq::Orvella::DataBinding::TypedDataSource<bool>*>(
            Zantiq::Orvella::DataBinding::DataSourceRegistry::instance()->find(name, false));
    }
};

// A new channel gets its row; a click on its eye hides it (in the document
// and on the eye), a click on its name makes it the current channel and
// selects the row.
TEST_F(ChannelsPanel, RowsShowTheChannelsAndClicksReachTheDocument) {
    ChannelsList* list = OpenList();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_TRUE(Eye(list, 0));
    Menu("MenuMasksPal|New");
    ASSERT_EQ(list->topLevelItemCount(), 2);
    mask_entry* entry = get_nth_mask(document, 1);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(list->topLevelItem(1)->text(ChannelsList::kName).toStdString(), std::string(entry->name.GetUTF8()));
    ASSERT_TRUE(Zantiq::Orvella::Masks::mask_is_visible(entry));
    EXPECT_TRUE(Eye(list, 1));

    Click(list, 1, ChannelsList::kEye);
    entry = get_nth_mask(document, 1);
    EXPECT_FALSE(Zantiq::Orvella::Masks::mask_is_visible(entry));
    EXPECT_FALSE(Eye(list, 1));

    select_mask(document, get_nth_mask(document, 0), false);
    ASSERT_TRUE(list->topLevelItem(0)->isSelected());
    Click(list, 1, ChannelsList::kName);
    EXPECT_EQ(document->current_mask, get_nth_mask(document, 1));
    EXPECT_TRUE(list->topLevelItem(1)->isSelected());
    EXPECT_FALSE(list->topLevelItem(0)->isSelected());
}

// The panel's menu chooses the icon size; only the chosen item is checked.
TEST_F(ChannelsPanel, ThePanelMenuChoosesTheThumbnailSize) {
    ChannelsList* list = OpenList();
    ASSERT_NE(list, nullptr);
    PaletteMenu("Channels", QStringLiteral("Large Thumbnail Mask"));
    EXPECT_EQ(list->iconSize(), QSize(96, 96));
    EXPECT_TRUE(is_command_checked("MenuLayers|Large_Thumbnail_Mask", {}));
    EXPECT_FALSE(is_command_checked("MenuLayers|Small_Thumbnail_Mask", {}));
    PaletteMenu("Channels", QStringLiteral("No Thumbnail Mask"));
    EXPECT_EQ(list->iconSize(), QSize(14, 14));
    PaletteMenu("Channels", QStringLiteral("Small Thumbnail Mask"));
    EXPECT_EQ(list->iconSize(), QSize(32, 32));
}

// Hide Panels hides every palette and writes the sources false; the item
// again brings back exactly the ones that were open. A source written shows
// its dock, a dock closed writes its source.
TEST_F(ChannelsPanel, HideAndShowPanelsFollowTheVisibilitySources) {
    ASSERT_NE(OpenList(), nullptr);
    QDockWidget* layers = window().palette("Layers");
    QDockWidget* channels = window().palette("Channels");
    QDockWidget* looks = window().palette("Looks");
    ASSERT_TRUE(layers && channels && looks);
    auto* layersVisible = Visibility("layers-palette-visible");
    ASSERT_NE(layersVisible, nullptr);
    ASSERT_FALSE(layers->isHidden());
    ASSERT_TRUE(looks->isHidden());

    Menu("MenuWindow|Hide_Panels");
    EXPECT_TRUE(layers->isHidden());
    EXPECT_TRUE(channels->isHidden());
    EXPECT_FALSE(layersVisible->getValue());
    EXPECT_EQ(window().action("MenuWindow|Hide_Panels")->text(), QStringLiteral("Show Panels"));
    Menu("MenuWindow|Hide_Panels");
    EXPECT_FALSE(layers->isHidden());
    EXPECT_FALSE(channels->isHidden());
    EXPECT_TRUE(looks->isHidden());
    EXPECT_TRUE(layersVisible->getValue());

    layers->close();
    EXPECT_FALSE(layersVisible->getValue());
    layersVisible->setValue(true, nullptr);
    EXPECT_FALSE(layers->isHidden());
    Menu("Panel|Layers");
    EXPECT_TRUE(layers->isHidden());
    EXPECT_FALSE(layersVisible->getValue());
}

} // namespace
