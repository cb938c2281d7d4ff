// Tests of the Performance and Shapes page groups: memory share and its
// megabyte text, the scratch volume list, undo levels, the performance
// switches and core counts, and the shape flags and colours.
#include "platform/strings/string_table.h"
#include "prefs/performance_page.h"
#include "prefs/shapes_page.h"
#include "prefs_dialog_fixture.h"

namespace UserPreferences = Zantiq::Orvella::Prefs::UserPreferences;

namespace orvella_prefs_test {
namespace {

using PerformancePageTest = PrefsDialogTest;
using ShapesPageTest = PrefsDialogTest;
using Zantiq::Orvella::Platform::String::Table;

constexpr std::uint64_t kMinimumFree = 20971520ull;

TEST_F(PerformancePageTest, MemoryShareReadsAndCommitsAsPercent) {
    gMemoryMax.setValue(80.0f, nullptr);
    struct Case {
        float share, stored;
    };
    for (const Case& c :
         {Case{0.8f, 80.0f}, Case{0.755f, 76.0f}, Case{0.754f, 75.0f}, Case{0.0f, 0.0f}}) {
        PerformanceDataSources page;
        EXPECT_FLOAT_EQ(shown<float>("preferences-performance-memory-use"),
                        gMemoryMax.getValue() / 100.0f);
        edit<float>("preferences-performance-memory-use", c.share);
        page.Commit();
        EXPECT_EQ(gMemoryMax.getValue(), c.stored) << c.share;
    }
    EXPECT_EQ(storedText("memory-max-allowed"), "0");
}

class MemoryTextTest : public PerformancePageTest {
protected:
    void TearDown() override {
        Table::finalize();
        PerformancePageTest::TearDown();
    }
    void useText(const std::string& value) {
        const std::string path = mFolder + "/strings.xml";
        writeFile(path,
                  "<?xml version=\"1.0\" encoding=\"utf-8\"?><strings>"
                  "<category key=\"Preferences Dialog\"><string key=\"MemoryUsageInMB\" value=\"" +
                      value + "\"/></category></strings>");
        ASSERT_TRUE(Table::instance()->load(utf8(path), false, false));
    }
};

TEST_F(MemoryTextTest, FollowsTheShareAndTheInstalledMemory) {
    useText("{1} MB of {2} MB ({1})");
    gMemoryMax.setValue(50.0f, nullptr);
    PerformanceDataSources page;
    EXPECT_EQ(page.totalMemoryMB(), 16384);
    EXPECT_EQ(shown<std::wstring>("preferences-performance-memory-use-mb"),
              L"8192 MB of 16384 MB (8192)");
    RecordingListener<std::wstring> heard;
    source<std::wstring>("preferences-performance-memory-use-mb")
        ->registerForChangeNotifications(&heard, false);
    edit<float>("preferences-performance-memory-use", 0.3f);
    // 16384 x 0.3 in single precision is 4915.2: truncated.
    EXPECT_EQ(heard.values, std::vector<std::wstring>{L"4915 MB of 16384 MB (4915)"});
    host.memoryMB = 1000;
    page.onIPCMemorySwapChanged(nullptr);
    EXPECT_EQ(heard.values.back(), L"300 MB of 1000 MB (300)");
    page.onIPCMemorySwapChanged(nullptr); // same text: nobody hears
    EXPECT_EQ(heard.values.size(), 2u);
}

TEST_F(MemoryTextTest, TextWithoutPlaceholdersIsShownUnchanged) {
    useText("Memory");
    PerformanceDataSources page;
    EXPECT_EQ(shown<std::wstring>("preferences-performance-memory-use-mb"), L"Memory");
}

TEST_F(PerformancePageTest, ScratchListOffersWritableLocalVolumesWithRoom) {
    host.volumes = {volume("Locked", 1ull << 40, true),
                    volume("Network", 1ull << 40, false, true),
                    volume("Excluded", 1ull << 40, false, false, true),
                    volume("Tight", kMinimumFree - 1),
                    volume("Edge", kMinimumFree),
                    volume("Big", 1ull << 40)};
    UserPreferences::specific_temp_file_volume.set(utf8("Big"));
    PerformanceDataSources page;
    auto* list = dynamic_cast<DB::ListDataSource<TKvoStringUTF8>*>(
        DB::BindingServices()->findDataSource("preferences-performance-scratch", false));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 2u);
    EXPECT_EQ(text(list->getKeyAtIndex(0)), "Edge");
    EXPECT_EQ(list->getValueAtIndex(1), L"Big");
    EXPECT_TRUE(list->getIsEnabledAtIndex(0) && list->getIsEnabledAtIndex(1));
    EXPECT_EQ(list->getSelectedIndex(), 1u);
    list->setSelectedIndex(0);
    page.Commit();
    EXPECT_EQ(text(UserPreferences::specific_temp_file_volume.get()), "Edge");
}

TEST_F(PerformancePageTest, ScratchVolumeNotMountedSelectsTheFirst) {
    host.volumes = {volume("One", 1ull << 30), volume("Two", 1ull << 30)};
    UserPreferences::specific_temp_file_volume.set(utf8("Gone"));
    PerformanceDataSources page;
    EXPECT_EQ(shown<unsigned long>("preferences-performance-scratch"), 0u);
    page.Commit();
    EXPECT_EQ(text(UserPreferences::specific_temp_file_volume.get()), "One");
}

TEST_F(PerformancePageTest, ScratchSelectionNoneOrBeyondTheList) {
    UserPreferences::specific_temp_file_volume.set(utf8("Kept"));
    {
        PerformanceDataSources page; // no volume qualifies
        EXPECT_EQ(shown<unsigned long>("preferences-performance-scratch"), DB::NoSelection);
        page.Commit();
        EXPECT_EQ(text(UserPreferences::specific_temp_file_volume.get()), "Kept");
    }
    host.volumes = {volume("One", 1ull << 30)};
    PerformanceDataSources page;
    edit<unsigned long>("preferences-performance-scratch", 4); // as a bound control may
    page.Commit();
    EXPECT_EQ(text(UserPreferences::specific_temp_file_volume.get()), "");
}

TEST_F(PerformancePageTest, UndoLevelsRoundToNearest) {
    host.maxUndo = 32;
    struct Case {
        float shown;
        SInt16 stored;
    };
    for (const Case& c : {Case{19.5f, 20}, Case{19.4f, 19}, Case{0.2f, 0}, Case{1e7f, 32767}}) {
        PerformanceDataSources page;
        EXPECT_FLOAT_EQ(shown<float>("preferences-performance-undo-levels"),
                        static_cast<float>(host.maxUndo));
        edit<float>("preferences-performance-undo-levels", c.shown);
        page.Commit();
        EXPECT_EQ(host.maxUndo, c.stored);
        EXPECT_EQ(host.undoLevelsUpdated.back(), c.stored);
    }
}

TEST_F(PerformancePageTest, SwitchesAndCores) {
    highQuality.setValue(false, nullptr);
    sAreaAveraging.setValue(true, nullptr);
    sCloneSourceRefDoNotWarn.setValue(true, nullptr);
    struct Case {
        int max;
        bool enabled;
    };
    for (const Case& c : {Case{1, false}, Case{2, true}, Case{0, false}}) {
        gMulticoreMax.setValue(c.max, nullptr);
        gMulticoreValue.setValue(1, nullptr);
        PerformanceDataSources page;
        EXPECT_EQ(shown<bool>("multicore-slider-enabled"), c.enabled);
        EXPECT_EQ(shown<double>("multicore-slider-max"), c.max);
        EXPECT_EQ(shown<float>("multicore-slider-value"), 1.0f);
    }
    PerformanceDataSources page;
    EXPECT_FALSE(shown<bool>("preferences-performance-high-quality-display"));
    EXPECT_TRUE(shown<bool>("preferences-performance-area-average"));
    EXPECT_FALSE(shown<bool>("preferences-general-clone-reference-warn"));
    edit<bool>("preferences-performance-high-quality-display", true);
    edit<bool>("preferences-performance-area-average", false);
    edit<bool>("preferences-general-clone-reference-warn", true);
    edit<double>("multicore-slider-max", 8.7);
    edit<float>("multicore-slider-value", 3.9f);
    page.Commit();
    EXPECT_TRUE(highQuality.getValue());
    EXPECT_FALSE(sAreaAveraging.getValue());
    EXPECT_FALSE(sCloneSourceRefDoNotWarn.getValue());
    EXPECT_EQ(gMulticoreMax.getValue(), 8);
    EXPECT_EQ(gMulticoreValue.getValue(), 3);
    EXPECT_EQ(storedText("multicore-max-cores"), "8");
    EXPECT_EQ(storedText("multicore-number-of-cores"), "3");
}

// ---- Shapes ----

TEST_F(ShapesPageTest, FlagsReadAndCommitUnchanged) {
    PD::setField<UInt32>(shapes, PD::ShapeField::shape_flags, 0x100 | 26);
    {
        ShapesDataSources page;
        const std::pair<const char*, bool> flags[] = {
            {"preferences-shapes-color-ondraw-fill", false},
            {"preferences-shapes-color-ondraw-stroke", true},
            {"preferences-shapes-color-onclose-fill", false},
            {"preferences-shapes-color-onclose-stroke", true},
            {"preferences-shapes-big-handles", true}};
        for (const auto& [name, value] : flags)
            EXPECT_EQ(shown<bool>(name), value) << name;
        EXPECT_EQ(shown<unsigned int>("preferences-shapes-wing-bezier"), 0x6060FFu);
        EXPECT_EQ(shown<unsigned int>("preferences-shapes-outline-path"), 0x6060FFu);
        EXPECT_EQ(shown<unsigned int>("preferences-shapes-point-anchor"), 0xFF0000u);
        page.Commit();
    }
    EXPECT_EQ(PD::getField<UInt32>(shapes, PD::ShapeField::shape_flags), 0x100u | 26u);
}

TEST_F(ShapesPageTest, CommitWritesFlagsAndColours) {
    ShapesDataSources page;
    edit<bool>("preferences-shapes-color-ondraw-fill", true);
    edit<bool>("preferences-shapes-color-ondraw-stroke", false);
    edit<bool>("preferences-shapes-color-onclose-fill", true);
    edit<unsigned int>("preferences-shapes-wing-bezier", 0xFFFFFFFFu);
    edit<unsigned int>("preferences-shapes-outline-path", 0x1u);
    edit<unsigned int>("preferences-shapes-point-anchor", 0x80000000u);
    page.Commit();
    EXPECT_EQ(PD::getField<UInt32>(shapes, PD::ShapeField::shape_flags),
              0x01u | 0x04u | 0x08u | 0x10u);
    EXPECT_EQ(PD::getField<UInt32>(shapes, PD::ShapeField::wing_bezier_color), 0xFFFFFFFFu);
    EXPECT_EQ(PD::getField<UInt32>(shapes, PD::ShapeField::outline_path_color), 0x1u);
    EXPECT_EQ(PD::getField<UInt32>(shapes, PD::ShapeField::point_anchor_color), 0x80000000u);
    EXPECT_TRUE(host.log.empty()); // nothing saved by the group
}

} // namespace
} // namespace orvella_prefs_test
