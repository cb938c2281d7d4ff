// The thumbnail list settings: sizes of the modes, the two stored records
// (defaults, range checks, writing at shut-down), mode changes that tell
// the list's update category, and the channel list menu's check marks.
#include "palettes/thumb_list_settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "commands/command_table.h"
#include "commands/menu_state.h"
#include "commands/update_dispatch.h"
#include "databinding/layers_data_source.h"
#include "databinding/palette_object_proxy.h"
#include "databinding/quiet_palette_object.h"
#include "layerops/layer_operation.h"
#include "platform/classic/memory.h"
#include "prefs/record_store_locations.h"
#include "prefs/settings_store.h"
#include "support/test_support.h"

namespace thumb_list_settings_test {
namespace {

namespace Layers = Zantiq::Orvella::Layers;

class FolderWorkspace : public Zantiq::Orvella::Prefs::IWorkspaceContent {
public:
    explicit FolderWorkspace(std::string folder) : mFolder(std::move(folder)) {}
    TKvoStringUTF8 GetUserFolderPath() override { return TKvoStringUTF8((mFolder + "/").c_str()); }
    TKvoStringUTF8 GetDefaultFileName(int, int) override { return TKvoStringUTF8("Settings.sqlite"); }

private:
    std::string mFolder;
};

// A control of an update category that keeps what it was told.
class CategoryControl : public Zantiq::Orvella::DataBinding::QuietPaletteObject<> {
public:
    void Update(bool) override { told = true; }
    bool told = false;
};

class ThumbListSettingsTest : public ::testing::Test {
protected:
    void SetUp() override { settings().Reset(); }
    void TearDown() override {
        settings().Reset();
        Zantiq::Orvella::LayerOps::OrvellaLayersDataSource()->SetThumbnailSize(Layers::kThumbnailSmall);
    }
    static CThumbListSettings& settings() { return CThumbListSettings::GetThumbListSettings(); }
    static void Store(short id, int32_t value) {
        Handle h = NewHandle(4);
        ASSERT_NE(h, nullptr);
        std::memcpy(*h, &value, 4);
        ASSERT_TRUE(OrvellaSettings::UpdateByOstAndId(h, CThumbListSettings::kRecordType, id, TKvoStringUTF8("PRTS")));
        DisposeHandle(h);
    }
    static int32_t Stored(short id) {
        Handle h = OrvellaSettings::GetByOstAndId(CThumbListSettings::kRecordType, id);
        if (h == nullptr) return -100;
        int32_t value = 0;
        EXPECT_EQ(GetHandleSize(h), Size(4));
        std::memcpy(&value, *h, 4);
        DisposeHandle(h);
        return value;
    }
    orvella_test::ScratchFolder folder;
    FolderWorkspace workspace{folder.path()};
    orvella_test::ScopedSlot<Zantiq::Orvella::Prefs::WorkspaceContentSlot> scoped{&workspace};
};

TEST_F(ThumbListSettingsTest, ModesGiveTheirSizes) {
    const std::pair<int, short> table[] = {{0, 14}, {1, 32}, {2, 64}, {3, 96}, {4, 14}, {-1, 14}, {200, 14}};
    for (const auto& [mode, size] : table) EXPECT_EQ(CThumbListSettings::SizeOfMode(mode), size) << mode;
}

// No records: both modes 1. Out-of-range values (7, -1) read as 1; a valid
// one is kept; nothing is written before the records were read.
TEST_F(ThumbListSettingsTest, ReadingFallsBackToSmall) {
    settings().WriteSettings();
    EXPECT_EQ(Stored(1), -100);
    settings().Init();
    EXPECT_EQ(settings().GetFloaterThumbnailSize(), 32);
    EXPECT_EQ(settings().GetMaskThumbnailSize(), 32);
    EXPECT_EQ(settings().ReadSettings(short(2)), 1);

    const struct {
        int32_t stored;
        int8_t mode;
    } cases[] = {{7, 1}, {-1, 1}, {3, 3}, {0, 0}};
    for (const auto& c : cases) {
        Store(CThumbListSettings::kChannelListId, c.stored);
        Store(CThumbListSettings::kLayerListId, 2);
        settings().ReadSettings();
        EXPECT_EQ(settings().ChannelMode(), c.mode) << c.stored;
        EXPECT_EQ(settings().LayerMode(), 2);
    }
}

// Shut-down writes both records, the layer one from the layers panel's
// size (whatever Init handed it), also when nothing changed.
TEST_F(ThumbListSettingsTest, ShutDownWritesBothRecords) {
    Store(CThumbListSettings::kLayerListId, 2);
    Store(CThumbListSettings::kChannelListId, 3);
    settings().Init();
    const Layers::ThumbnailSize shown =
        Zantiq::Orvella::LayerOps::OrvellaLayersDataSource()->GetThumbnailSize();
    const int32_t layerMode = shown == Layers::kThumbnailNone     ? 0
                              : shown == Layers::kThumbnailMedium ? 2
                              : shown == Layers::kThumbnailLarge  ? 3
                                                                  : 1;
    settings().WriteSettings();
    EXPECT_EQ(Stored(CThumbListSettings::kLayerListId), layerMode);
    EXPECT_EQ(Stored(CThumbListSettings::kChannelListId), 3);
    // Unchanged, both are written again (a deleted record comes back).
    OrvellaSettings::DeleteByOstAndId(CThumbListSettings::kRecordType, CThumbListSettings::kChannelListId);
    settings().WriteSettings();
    EXPECT_EQ(Stored(CThumbListSettings::kChannelListId), 3);
}

// A new channel mode tells category 223; the current mode or 4 tells
// nothing; mode 0 gives 14-pixel rows.
TEST_F(ThumbListSettingsTest, AModeChangeTellsTheListsCategory) {
    CategoryControl control;
    ASSERT_TRUE(update_table_manager(true, CThumbListSettings::kChannelListCategory, &control));
    settings().MasksThumbnailModeChange(1);
    EXPECT_FALSE(control.told);
    settings().MasksThumbnailModeChange(4);
    EXPECT_FALSE(control.told);
    EXPECT_EQ(settings().ChannelMode(), 1);
    settings().MasksThumbnailModeChange(0);
    EXPECT_TRUE(control.told);
    EXPECT_EQ(settings().GetMaskThumbnailSize(), 14);
    update_table_manager(false, CThumbListSettings::kChannelListCategory, &control);

    CategoryControl layers;
    ASSERT_TRUE(update_table_manager(true, CThumbListSettings::kLayerListCategory, &layers));
    settings().FloatersThumbnailModeChange(3);
    EXPECT_TRUE(layers.told);
    EXPECT_EQ(settings().GetFloaterThumbnailSize(), 96);
    update_table_manager(false, CThumbListSettings::kLayerListCategory, &layers);
}

// The channel list menu's items run through the command table: after the
// large one, only it shows the check mark, whatever the layer mode; in a
// modal menu state the update says no and marks nothing.
TEST_F(ThumbListSettingsTest, TheMenuItemsChooseAndCheckTheChannelSize) {
    Zantiq::Orvella::Palettes::AttachThumbnailSizeCommands();
    settings().FloatersThumbnailModeChange(0);
    ASSERT_TRUE(execute_command("MenuLayers|Large_Thumbnail_Mask", CMDParams()));
    EXPECT_EQ(settings().ChannelMode(), 3);
    const char* keys[] = {"MenuLayers|No_Thumbnail_Mask", "MenuLayers|Small_Thumbnail_Mask",
                          "MenuLayers|Medium_Thumbnail_Mask", "MenuLayers|Large_Thumbnail_Mask"};
    for (int mode = 0; mode < 4; ++mode) EXPECT_EQ(is_command_checked(keys[mode], {}), mode == 3) << keys[mode];

    CMDUpdateParams params;
    EXPECT_TRUE(CMDMasksMenuToggleLargeThumbnailModeUpdate(params));
    EXPECT_EQ(params.checkState, 1);
    EXPECT_TRUE(CMDMasksMenuToggleSmallThumbnailModeUpdate(params));
    EXPECT_EQ(params.checkState, 2);
    in_modal_menu_state = true;
    CMDUpdateParams modal;
    EXPECT_FALSE(CMDMasksMenuToggleNoThumbnailModeUpdate(modal));
    EXPECT_EQ(modal.checkState, 0);
    in_modal_menu_state = false;
}

} // namespace
} // namespace thumb_list_settings_test
