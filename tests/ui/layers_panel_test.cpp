// The layers panel's list: rows read from the layers data source with their
// nesting, visibility and lock, rebuilt when the source reports a change, and
// the user's edits sent back as the source's requests.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QStandardItemModel>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QTreeWidgetItem>

#include <map>
#include <vector>

#include "databinding/layers_data_source.h"
#include "databinding/layers_model.h"
#include "picture/cruiser.h"
#include "picture/layers_neighbour.h"
#include "platform/image/image_buffer.h"
#include "ui/layers_panel.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace {

using namespace Zantiq::Orvella;
using DataBinding::LayerFields;

// Reads the names and flags straight from the layers of the test.
struct FieldsReader : DataBinding::ILayerFields {
    LayerFields readLayer(const Picture::cruiser& item) const override {
        LayerFields fields;
        fields.name = item.name.GetUTF8();
        fields.hidden = (item.flags & Picture::kCruiserHidden) != 0;
        fields.locked = (item.flags & Picture::kCruiserLocked) != 0;
        fields.open = item.is_open;
        return fields;
    }
};

// Keeps the layer of every request of one kind.
struct RequestWatch : DataBinding::EventResponder {
    void onEvent(const DataBinding::IEvent*, const DataBinding::IEventSender*,
                 const DataBinding::IEventArguments* arguments) override {
        if (const auto* request = dynamic_cast<const DataBinding::LayerEventArgs*>(arguments))
            items.push_back(request->Item());
        if (const auto* flag = dynamic_cast<const DataBinding::BoolLayerEventArgs*>(arguments))
            flags.push_back(flag->Argument());
    }
    std::vector<DataBinding::LayerListItem*> items;
    std::vector<bool> flags;
};

class LayersPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        DataBinding::LayerFieldsSlot::set(&reader);
        group.name.FromUTF8("Group 1");
        group.kind = Picture::kCruiserGroup;
        group.is_open = true;
        inner.name.FromUTF8("Inner");
        top.name.FromUTF8("Top");
        top.flags = Picture::kCruiserLocked;
        groupItem = std::make_unique<DataBinding::GroupItem>(&group);
        innerItem = std::make_unique<DataBinding::LayerItem>(&inner);
        topItem = std::make_unique<DataBinding::LayerItem>(&top);
        for (DataBinding::LayerListItem* item :
             {static_cast<DataBinding::LayerListItem*>(groupItem.get()), static_cast<DataBinding::LayerListItem*>(innerItem.get()),
              static_cast<DataBinding::LayerListItem*>(topItem.get())})
            item->SetDataSource(&source);
        source.SetRowSource([this] {
            return std::vector<DataBinding::LayerRow>{{topItem.get(), 0}, {groupItem.get(), 0}, {innerItem.get(), 1}};
        });
    }
    void TearDown() override { DataBinding::LayerFieldsSlot::set(nullptr); }

    FieldsReader reader;
    DataBinding::LayersDataSource source{false};
    Picture::cruiser_group group;
    Picture::cruiser inner, top;
    std::unique_ptr<DataBinding::GroupItem> groupItem;
    std::unique_ptr<DataBinding::LayerItem> innerItem, topItem;
};

TEST_F(LayersPanelTest, RowsFollowTheSourceAndEditsBecomeRequests) {
    // The panel finds its source by name; this one is handed over through the registry's lookup.
    UI::LayersPanel panel("no-such-source");
    EXPECT_EQ(panel.topLevelItemCount(), 0); // no source: no rows, nothing breaks

    DataBinding::LayersDataSource named(true);
    named.SetRowSource([this] {
        return std::vector<DataBinding::LayerRow>{{topItem.get(), 0}, {groupItem.get(), 0}, {innerItem.get(), 1}};
    });
    UI::LayersPanel bound("layer-list");
    ASSERT_EQ(bound.topLevelItemCount(), 2);
    QTreeWidgetItem* topRow = bound.topLevelItem(0);
    QTreeWidgetItem* groupRow = bound.topLevelItem(1);
    EXPECT_EQ(topRow->text(UI::LayersPanel::kName), QStringLiteral("Top"));
    EXPECT_EQ(topRow->checkState(UI::LayersPanel::kLocked), Qt::Checked);
    EXPECT_EQ(topRow->checkState(UI::LayersPanel::kVisible), Qt::Checked);
    ASSERT_EQ(groupRow->childCount(), 1);
    EXPECT_EQ(groupRow->child(0)->text(UI::LayersPanel::kName), QStringLiteral("Inner"));
    EXPECT_EQ(bound.itemOf(groupRow->child(0)), innerItem.get());

    RequestWatch visibility, names;
    named.mVisibilityChangeRequested.registerForEvent(&visibility);
    named.mNameChangeRequested.registerForEvent(&names);
    for (auto* item : {static_cast<DataBinding::LayerListItem*>(topItem.get()), static_cast<DataBinding::LayerListItem*>(innerItem.get())})
        item->SetDataSource(&named);
    groupRow->child(0)->setCheckState(UI::LayersPanel::kVisible, Qt::Unchecked);
    EXPECT_EQ(visibility.items, std::vector<DataBinding::LayerListItem*>{innerItem.get()});
    EXPECT_EQ(visibility.flags, std::vector<bool>{false});
    topRow->setText(UI::LayersPanel::kName, QStringLiteral("Sky"));
    EXPECT_EQ(names.items, std::vector<DataBinding::LayerListItem*>{topItem.get()});

    // A change the source reports is read again.
    inner.flags |= Picture::kCruiserHidden;
    named.notify(nullptr);
    ASSERT_EQ(bound.topLevelItemCount(), 2);
    EXPECT_EQ(bound.topLevelItem(1)->child(0)->checkState(UI::LayersPanel::kVisible), Qt::Unchecked);
    named.mVisibilityChangeRequested.unregisterForEvent(&visibility, false);
    named.mNameChangeRequested.unregisterForEvent(&names, false);
}

// A closed group lists no members but keeps its arrow; opening it asks the
// source to open the group, once the view is done with the row.
TEST_F(LayersPanelTest, AClosedGroupCanBeOpened) {
    group.is_open = false;
    DataBinding::LayersDataSource named(true);
    named.SetRowSource([this] {
        std::vector<DataBinding::LayerRow> rows{{topItem.get(), 0}, {groupItem.get(), 0}};
        if (group.is_open) rows.push_back({innerItem.get(), 1});
        return rows;
    });
    for (DataBinding::LayerListItem* item : {static_cast<DataBinding::LayerListItem*>(groupItem.get()),
                                             static_cast<DataBinding::LayerListItem*>(innerItem.get()),
                                             static_cast<DataBinding::LayerListItem*>(topItem.get())})
        item->SetDataSource(&named);
    UI::LayersPanel panel("layer-list");
    QTreeWidgetItem* groupRow = panel.topLevelItem(1);
    ASSERT_NE(groupRow, nullptr);
    EXPECT_EQ(groupRow->childCount(), 0);
    EXPECT_EQ(groupRow->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    EXPECT_EQ(panel.topLevelItem(0)->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicatorWhenChildless);

    RequestWatch opened;
    named.mExpandedChangeRequested.registerForEvent(&opened);
    panel.expandItem(groupRow);
    EXPECT_TRUE(opened.items.empty()) << "not while the view opens the row";
    QCoreApplication::processEvents();
    EXPECT_EQ(opened.items, std::vector<DataBinding::LayerListItem*>{groupItem.get()});
    EXPECT_EQ(opened.flags, std::vector<bool>{true});
    named.mExpandedChangeRequested.unregisterForEvent(&opened, false);
}

// In a panel as narrow as a small screen's side column, the name takes at
// least half the list's width; the layer's kind is in the name's tool tip.
TEST_F(LayersPanelTest, TheNameHasRoomInANarrowPanel) {
    DataBinding::LayersDataSource named(true);
    named.SetRowSource([this] { return std::vector<DataBinding::LayerRow>{{topItem.get(), 0}}; });
    UI::LayersPanel panel("layer-list");
    panel.resize(250, 200);
    panel.show();
    QCoreApplication::processEvents();
    EXPECT_GE(panel.columnWidth(UI::LayersPanel::kName), panel.viewport()->width() / 2);
    ASSERT_EQ(panel.topLevelItemCount(), 1);
    EXPECT_TRUE(panel.topLevelItem(0)->toolTip(UI::LayersPanel::kName).startsWith(QStringLiteral("Top (")));
}

// Each layer's image in one colour the test chooses.
struct ColourPreviews : DataBinding::ILayerItemServices {
    Platform::ImageBuffer* getCruiserPreview(Picture::cruiser* item) override {
        auto& image = images[item];
        const std::vector<unsigned int> words(16, colours[item]);
        image.fromRawPixels(4, 4, words.data(), 0xFF000000u);
        return &image;
    }
    std::map<Picture::cruiser*, unsigned int> colours;
    std::map<Picture::cruiser*, Platform::ImageBuffer> images;
};

// A layer operation that only reports a change.
struct Reported {
    Layers::OperationChangeDescription change;
    Layers::OperationChangeDescription operator()(DataBinding::LayersDataSource*) { return change; }
    bool allowNotification() const { return true; }
};

QRgb Middle(QTreeWidgetItem* row) {
    const QIcon icon = row->icon(UI::LayersPanel::kName);
    if (icon.isNull() || icon.availableSizes().isEmpty()) return 0;
    const QImage image = icon.pixmap(icon.availableSizes().first()).toImage();
    return image.pixel(image.width() / 2, image.height() / 2) & 0xFFFFFFu;
}

// The changed-thumbnail notice redraws the rows of its layer and keeps the
// list as it is; any other change reads the rows again.
TEST_F(LayersPanelTest, AThumbnailNoticeRedrawsItsLayersRowOnly) {
    ColourPreviews previews;
    DataBinding::ILayerItemServices* before = DataBinding::LayerItemServices::set(&previews);
    previews.colours = {{&top, 0x0000FFu}, {&inner, 0x0000FFu}, {&group, 0x0000FFu}};
    DataBinding::LayersDataSource named(true);
    named.SetRowSource([this] {
        return std::vector<DataBinding::LayerRow>{{topItem.get(), 0}, {groupItem.get(), 0}, {innerItem.get(), 1}};
    });
    UI::LayersPanel panel("layer-list");
    ASSERT_EQ(panel.topLevelItemCount(), 2);
    QTreeWidgetItem* topRow = panel.topLevelItem(0);
    QTreeWidgetItem* innerRow = panel.topLevelItem(1)->child(0);
    ASSERT_NE(innerRow, nullptr);
    EXPECT_EQ(Middle(innerRow), 0x0000FFu) << std::hex << Middle(innerRow);

    // Both layers change; the notice names one of them.
    previews.colours[&top] = previews.colours[&inner] = 0xFF0000u;
    Reported notice{{Layers::kOperationDone, Layers::kChangeThumbnail,
                     static_cast<DataBinding::ILayerListItem*>(innerItem.get()), false}};
    named.PerformOperation(notice);
    ASSERT_EQ(panel.topLevelItem(1)->child(0), innerRow) << "the rows stay";
    EXPECT_EQ(panel.topLevelItem(0), topRow);
    EXPECT_EQ(Middle(innerRow), 0xFF0000u) << std::hex << Middle(innerRow);
    EXPECT_EQ(Middle(topRow), 0x0000FFu) << "a row the notice does not name is not drawn again";

    // A notice without a layer changes nothing.
    Reported none{{Layers::kOperationDone, Layers::kChangeThumbnail,
                   static_cast<DataBinding::ILayerListItem*>(nullptr), false}};
    named.PerformOperation(none);
    EXPECT_EQ(panel.topLevelItem(0), topRow);
    EXPECT_EQ(Middle(topRow), 0x0000FFu);

    Reported other{{Layers::kOperationDone, Layers::kChangeVisibility,
                    static_cast<DataBinding::ILayerListItem*>(topItem.get())}};
    named.PerformOperation(other);
    ASSERT_EQ(panel.topLevelItemCount(), 2);
    EXPECT_EQ(Middle(panel.topLevelItem(0)), 0xFF0000u) << "the rebuilt list reads every image";
    DataBinding::LayerItemServices::set(before);
}

TEST(ListChoiceBoxTest, ShowsTheListsEntriesAndSelectionAndAPickSelectsInTheList) {
    DataBinding::ListDataSource<unsigned long> list("test-choice-list", 0ul, false);
    list.addBack(0ul, L"Default");
    list.addBack(8ul, L"Normal");
    list.addBack(11ul, L"Multiply", false);
    list.setSelectedKey(8ul);
    UI::ListChoiceBox box("test-choice-list");
    ASSERT_EQ(box.count(), 3);
    EXPECT_EQ(box.itemText(2), QStringLiteral("Multiply"));
    EXPECT_EQ(box.currentIndex(), 1);
    list.setSelectedIndex(0); // the owner reselects: the box follows
    EXPECT_EQ(box.currentIndex(), 0);
    box.activated(1); // the user picks an entry
    EXPECT_EQ(list.getSelectedKey(), 8ul);
    list.setSelectedIndex(DataBinding::NoSelection);
    EXPECT_FALSE(box.isEnabled()); // nothing to show: no current layer
    UI::ListChoiceBox missing("no-such-list");
    EXPECT_EQ(missing.count(), 0);
}

// Entries that come after the box was made (a list file read later, items
// added or taken away) show at once.
TEST(ListChoiceBoxTest, EntriesAddedLaterShow) {
    DataBinding::ListDataSource<unsigned long> list("test-late-list", 0ul, false);
    UI::ListChoiceBox box("test-late-list");
    EXPECT_EQ(box.count(), 0);
    list.addBack(0ul, L"Default");
    list.addBack(11ul, L"Multiply");
    ASSERT_EQ(box.count(), 2);
    EXPECT_EQ(box.itemText(1), QStringLiteral("Multiply"));
    list.remove_at(0);
    ASSERT_EQ(box.count(), 1);
    EXPECT_EQ(box.itemText(0), QStringLiteral("Multiply"));
}

// An entry the list disables shows but cannot be picked, and follows the
// list when its flag changes later.
TEST(ListChoiceBoxTest, DisabledEntriesCannotBePicked) {
    DataBinding::ListDataSource<short> list("test-short-choice-list", short(0), false);
    list.addBack(short(0), L"Single");
    list.addBack(short(1), L"Multi", false);
    list.addBack(short(2), L"Rake");
    list.setSelectedIndex(0);
    UI::ListChoiceBox box("test-short-choice-list");
    auto* model = qobject_cast<QStandardItemModel*>(box.model());
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(box.count(), 3);
    EXPECT_FALSE(model->item(1)->isEnabled());
    EXPECT_TRUE(model->item(2)->isEnabled());
    list.setIsEnabledAtIndex(2, false);
    list.setIsEnabledAtIndex(1, true);
    EXPECT_TRUE(qobject_cast<QStandardItemModel*>(box.model())->item(1)->isEnabled());
    EXPECT_FALSE(qobject_cast<QStandardItemModel*>(box.model())->item(2)->isEnabled());
}

} // namespace
