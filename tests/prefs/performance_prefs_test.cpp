// Tests of the performance preferences: the start-up rules for memory and
// thread counts, writing the three settings, the flags mirrored into the
// legacy record, refreshing, unreadable stored values and a damaged file.
#include "user_prefs_fixture.h"

#include "prefs/performance_prefs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <omp.h>
#include <optional>
#include <sys/stat.h>
#include "support/test_support.h"

namespace UserPreferences = Zantiq::Orvella::Prefs::UserPreferences;

namespace orvella_prefs_test {
namespace {

using Zantiq::Orvella::DataBinding::TypedDataSource;

// The source is looked up by name at each call. The result is null both when nothing is registered
// under the name and when the source found does not hold a bool, so SetUp asserts on it before
// dereferencing.
TypedDataSource<bool>* brushMultiCore() {
    return dynamic_cast<TypedDataSource<bool>*>(
        _AppServices()->findDataSource(std::string("brush-multicore-enabled"), false));
}

// The settings under test are globals that outlive a test, so SetUp assigns each of them anew.
// TearDown puts back only the thread count, which code outside these tests shares.
class PerformancePrefsTest : public PrefsTest {
protected:
    void SetUp() override {
        PrefsTest::SetUp();
        // This must be read before a test calls omp_set_num_threads, because omp_get_max_threads
        // then reports the new setting and the original can no longer be recovered.
        mThreads = omp_get_max_threads();
        // The values every run starts with.
        sAreaAveraging = true;
        sCloneSourceRefDoNotWarn = false;
        gMemoryMax = 80.0f;
        gMulticoreMax = 0;
        gMulticoreValue = 1;
        // A failed ASSERT returns from SetUp and the test body is skipped, which keeps the next
        // line from dereferencing null. TearDown still runs.
        ASSERT_NE(brushMultiCore(), nullptr);
        *brushMultiCore() = true;
    }
    void TearDown() override {
        omp_set_num_threads(mThreads);
        PrefsTest::TearDown();
    }
    // The value 1 is a valid argument for omp_set_num_threads, which needs a positive count,
    // should TearDown run before SetUp has stored the real one.
    int mThreads = 1;
};

// Each row plays one program start: a machine offering so many threads, a preferences file with or
// without the two counts, and the maximum and number expected to be in force afterwards.
TEST_F(PerformancePrefsTest, ThreadCountsAreValidatedAtStartUp) {
    struct Case {
        int offered;
        const char* storedMax;    // null: not stored
        const char* storedNumber; // null: not stored
        int max, number;
    };
    // The maximum follows the machine, not the file. A stored number is kept when it fits, as 6 of
    // 8 or 2 of 2. Otherwise half of the offered count is used, rounded down but at least 1: 8
    // gives 4, 3 gives 1, and 1 gives 1 rather than 0. Stored values of 9, 0 and -3 on eight
    // threads all end as 4, and a file from an 8-thread machine read on 4 threads gives 4 and 2.
    const Case cases[] = {
        {8, nullptr, nullptr, 8, 4}, {1, nullptr, nullptr, 1, 1}, {3, nullptr, nullptr, 3, 1},
        {8, "8", "6", 8, 6},         {4, "8", "6", 4, 2},         {8, "8", "9", 8, 4},
        {8, "8", "0", 8, 4},         {8, "8", "-3", 8, 4},        {2, "2", "2", 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offered << " " << (c.storedMax ? c.storedMax : "-")
                                        << " " << (c.storedNumber ? c.storedNumber : "-"));
        // The previous row left its results in these globals. Without the reset a row could pass
        // on values that its own file never supplied.
        gMulticoreMax = 0;
        gMulticoreValue = 1;
        std::vector<std::pair<std::string, std::string>> entries;
        // A null text leaves the entry out of the document altogether, which is a different case
        // from an entry whose text is empty or unreadable.
        if (c.storedMax) entries.emplace_back("multicore-max-cores", c.storedMax);
        if (c.storedNumber) entries.emplace_back("multicore-number-of-cores", c.storedNumber);
        // The serializer of the previous row is dropped before the new file is written, so that
        // the initialization below loads this row's document and not one still held in memory.
        Zantiq::Orvella::DataBinding::DataSourceSerializer::FinalizeInstances();
        writeFile(prefsPath(), prefsDocument(entries));
        // The OpenMP limit stands in for the machine's core count, so the rows do not depend on
        // the hardware the tests run on.
        omp_set_num_threads(c.offered);

        InitializePerformanceDatasources();
        EXPECT_EQ(gMulticoreMax.getValue(), c.max);
        EXPECT_EQ(gMulticoreValue.getValue(), c.number);
        // Start-up also applies the chosen number to OpenMP. The limit therefore no longer equals
        // the offered count afterwards, and every row has to set it again.
        EXPECT_EQ(omp_get_max_threads(), c.number);
        // The brush switch is derived from the number of threads: it is on for 2 or more and off
        // for 1, whatever it held before.
        EXPECT_EQ(brushMultiCore()->getValue(), c.number > 1);
        EXPECT_FLOAT_EQ(gMemoryMax.getValue(), 80.0f);
        EXPECT_TRUE(PerformanceFailedRestores().empty());
    }
}

// This covers the order of precedence for the memory percentage: a stored value first, then the
// application default if it is large enough, then the initial 80.
TEST_F(PerformancePrefsTest, MemoryComesFromTheFileOrALargeEnoughApplicationDefault) {
    struct Case {
        const char* stored;     // null: not stored
        const char* appDefault; // null: absent
        float memory;
        const char* storedAfter; // text in the document afterwards
    };
    // The default must lie above 5: "5.0" is refused and leaves 80, while "5.5" is taken. A
    // default that is taken is also put into the document, but falling back to 80 stores nothing.
    // In the fifth row the stored 60 wins over a default of 50.
    const Case cases[] = {
        {nullptr, nullptr, 80.0f, "<absent>"},
        {nullptr, "5.0", 80.0f, "<absent>"},
        {nullptr, "5.5", 5.5f, "5.5"},
        {nullptr, "nonsense", 80.0f, "<absent>"},
        {"60", "50", 60.0f, "60"},
        {"37.5", nullptr, 37.5f, "37.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << (c.stored ? c.stored : "-") << " " << (c.appDefault ? c.appDefault : "-"));
        Zantiq::Orvella::DataBinding::DataSourceSerializer::FinalizeInstances();
        ::unlink(prefsPath().c_str());
        // The previous row's file has just been unlinked, so a row without a stored value starts
        // with no file at all, not merely with a document lacking the entry.
        if (c.stored) writeFile(prefsPath(), prefsDocument({{"memory-max-allowed", c.stored}}));
        // The map is emptied first, or a row with a null default would inherit the default of the
        // row before it.
        mDefaults.clear();
        if (c.appDefault) mDefaults["memory-max-allowed-percent"] = c.appDefault;
        gMemoryMax = 80.0f;

        InitializePerformanceDatasources();
        EXPECT_FLOAT_EQ(gMemoryMax.getValue(), c.memory);
        EXPECT_EQ(storedText("memory-max-allowed"), c.storedAfter);
    }
}

TEST_F(PerformancePrefsTest, UnreadableStoredSettingsCountAsAbsentAndAreReported) {
    omp_set_num_threads(8);
    mDefaults["memory-max-allowed-percent"] = "50";
    writeFile(prefsPath(), prefsDocument({{"memory-max-allowed", "lots"},
                                          {"multicore-max-cores", "8"},
                                          {"multicore-number-of-cores", "six"}}));
    startUp();
    InitializePerformanceDatasources(); // never throws
    // The text "lots" is no number, so the application default is consulted as if nothing were
    // stored, and 50 is above the lower limit.
    EXPECT_FLOAT_EQ(gMemoryMax.getValue(), 50.0f);
    EXPECT_EQ(gMulticoreMax.getValue(), 8);
    // The maximum was read as 8, and the initial 1 lies within 1 to 8. It stays, unlike the
    // out-of-range 0 and 9 of the start-up test, which become 4.
    EXPECT_EQ(gMulticoreValue.getValue(), 1); // the initial value
    // The comparison covers order as well as content. The readable maximum, stored between the two
    // bad entries, is not in the list.
    EXPECT_EQ(PerformanceFailedRestores(),
              (std::vector<std::string>{"memory-max-allowed", "multicore-number-of-cores"}));
    // The unreadable memory text is replaced at once by the chosen value.
    EXPECT_EQ(storedText("memory-max-allowed"), "50");
}

TEST_F(PerformancePrefsTest, DamagedFileFallsBackToDefaultsAndIsKeptAside) {
    omp_set_num_threads(4);
    // The text breaks off inside an attribute value, so not even one data source element is
    // complete and nothing can be restored from it.
    const std::string damaged = "<?xml version=\"1.0\"?><preferences><datasource name=\"area-avera";
    writeFile(prefsPath(), damaged);
    startUp();
    InitializePerformanceDatasources();
    EXPECT_TRUE(sAreaAveraging.getValue());
    EXPECT_FLOAT_EQ(gMemoryMax.getValue(), 80.0f);
    // With no usable file the count follows the rule for a first start: half of 4 offered threads.
    EXPECT_EQ(gMulticoreValue.getValue(), 2);
    EXPECT_EQ(serializer()->loadStatus(),
              Zantiq::Orvella::DataBinding::DataSourceSerializer::LoadStatus::Damaged);
    // The copy must match byte for byte, so the damaged content is neither repaired nor cut short
    // when it is set aside.
    EXPECT_EQ(readFile(serializer()->keptAsidePath()), damaged);

    // Saving writes a whole new file and leaves no temporary file behind.
    WritePerformanceDatasources();
    Zantiq::Orvella::DataBinding::DataSourceSerializer::FinalizeInstances();
    // A separate document reads the file from disk, so the check covers what was really saved and
    // not the serializer's own copy in memory.
    Zantiq::Orvella::Platform::XML::Document reread;
    // The assertion has to be fatal because the next line dereferences the root, which needs a
    // successful load.
    ASSERT_TRUE(reread.load(utf8(prefsPath())));
    EXPECT_EQ(reread.root->children.count("datasource"), 3u);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(mFolder + "/Orvella"))
        names.push_back(entry.path().filename().string());
    // The order in which directory_iterator returns entries is unspecified, so the names are
    // sorted before they are compared with a fixed list.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"UserPrefs.xml", "UserPrefs.xml.damaged"}));
}

TEST_F(PerformancePrefsTest, WriteAddsTheThreeSettingsOnceAndReplacesTheirTexts) {
    omp_set_num_threads(8);
    InitializePerformanceDatasources();
    WritePerformanceDatasources();
    EXPECT_EQ(storedText("memory-max-allowed"), "80");
    EXPECT_EQ(storedText("multicore-max-cores"), "8");
    EXPECT_EQ(storedText("multicore-number-of-cores"), "4");
    // A binary float holds 42.25 exactly, so the stored text and the value read back later can be
    // compared without rounding differences.
    gMemoryMax = 42.25f;
    gMulticoreValue = 7;
    WritePerformanceDatasources();
    EXPECT_EQ(storedText("memory-max-allowed"), "42.25");
    EXPECT_EQ(storedText("multicore-number-of-cores"), "7");
    // Two writes have taken place, yet there are still three elements: the second write found the
    // existing entries by name and replaced their texts instead of appending new ones.
    EXPECT_EQ(serializer()->document().root->children.count("datasource"), 3u);

    // Read back at the next start.
    Zantiq::Orvella::DataBinding::DataSourceSerializer::FinalizeInstances();
    // The globals go back to their initial values so that 42.25 and 7 can only come from the file.
    gMemoryMax = 80.0f;
    gMulticoreValue = 1;
    // Start-up lowered the OpenMP limit to its chosen count. Left like that, the next start would
    // see fewer threads than the stored maximum of 8 and would not keep the 7.
    omp_set_num_threads(8); // the same machine
    InitializePerformanceDatasources();
    EXPECT_FLOAT_EQ(gMemoryMax.getValue(), 42.25f);
    EXPECT_EQ(gMulticoreValue.getValue(), 7);
}

TEST_F(PerformancePrefsTest, SwitchesAreMirroredIntoTheLegacyRecordFlags) {
    // The reference stays bound to the byte in the record, so each later check reads what the
    // listeners have just written.
    unsigned char& flags = mRecord[UserPreferences::kLegacyPrefsMiscFlags];
    // The start value agrees with the switches as SetUp leaves them: bit 0x08, for area averaging,
    // is set and bit 0x80, for the clone warning, is clear. Clearing 0x08 turns 0x5F into 0x57,
    // setting 0x80 gives 0xD7, and setting 0x08 again gives 0xDF. The other bits must survive each
    // step.
    flags = 0x5F;
    sAreaAveraging = false;
    EXPECT_EQ(flags, 0x57);
    sCloneSourceRefDoNotWarn = true;
    EXPECT_EQ(flags, 0xD7);
    sAreaAveraging = true;
    EXPECT_EQ(flags, 0xDF);
    // An unchanged value tells nobody, so the record is left alone.
    flags = 0x00;
    sAreaAveraging = true;
    sCloneSourceRefDoNotWarn = true;
    EXPECT_EQ(flags, 0x00);
    // This is a real change and does notify, but bit 0x80 is already clear. That the byte stays 0
    // shows that only the switch's own bit is written, since area averaging is still on and its
    // bit 0x08 is not set again.
    sCloneSourceRefDoNotWarn = false;
    EXPECT_EQ(flags, 0x00);
    EXPECT_EQ(mRecord[0], 0);
    EXPECT_EQ(mRecord[2], 0);
}

TEST_F(PerformancePrefsTest, RefreshNotifiesTheThreeCountsWithoutChangingThem) {
    omp_set_num_threads(6);
    InitializePerformanceDatasources();
    CountingListener max, number, brush, memory;
    // Passing false keeps the registration itself from notifying, so a count of 1 below comes from
    // the refresh alone.
    gMulticoreMax.registerForChangeNotifications(&max, false);
    gMulticoreValue.registerForChangeNotifications(&number, false);
    brushMultiCore()->registerForChangeNotifications(&brush, false);
    gMemoryMax.registerForChangeNotifications(&memory, false);
    RefreshPerformanceDatasources();
    EXPECT_EQ(max.calls, 1);
    EXPECT_EQ(number.calls, 1);
    EXPECT_EQ(brush.calls, 1);
    // Memory is not among the sources that are refreshed, so its listener hears nothing.
    EXPECT_EQ(memory.calls, 0);
    EXPECT_EQ(gMulticoreMax.getValue(), 6);
    EXPECT_EQ(gMulticoreValue.getValue(), 3);
    EXPECT_TRUE(brushMultiCore()->getValue());
}

// An edition that keeps the memory settings in the workspace configuration
// folder.
class ConfigFolderServices : public Zantiq::Orvella::Framework::ICombinedServices {
public:
    ::Rect getMainMonitorRect(bool) override { return ::Rect{0, 0, 768, 1024}; }
    void adjustRectForScrollBars(Zantiq::Orvella::Platform::Rect&) const override {}
    bool memoryPrepare(unsigned long) override { return true; }
    // Only the feature that moves the settings is on. Every other name is answered with false, so
    // no other optional behaviour is switched on by accident.
    bool FeatureEnabled(const std::string& name) override {
        return name == "MemorySettingsInConfigFolder";
    }
};

// The string lives at namespace scope because the local class in the test below cannot use the
// automatic variables of the function around it.
std::wstring gConfigFolder;

TEST_F(PerformancePrefsTest, ConfigFolderEditionsKeepTheSettingsInTheWorkspaceConfigFolder) {
    ConfigFolderServices services;
    // Declared after the services object, this is destroyed before it, so the slot does not keep
    // pointing at a destroyed object.
    orvella_test::ScopedSlot<Zantiq::Orvella::Framework::AppServicesSlot> restoreServices(&services);
    const std::string folder = mFolder + "/Workspaces Config";
    ASSERT_TRUE(Zantiq::Orvella::Platform::Linux::MakeFolders(folder, 0700));
    gConfigFolder = utf8_to_w(folder);
    struct TestConfigFolder : IWorkspaceConfigFolder {
        std::wstring config_folder() override { return gConfigFolder; }
    } test_config_folder;
    // The earlier provider is kept and put back further down, because test_config_folder is a
    // local object and must not stay registered once the test returns.
    IWorkspaceConfigFolder* const folder_before = WorkspaceConfigFolder::set(&test_config_folder);
    omp_set_num_threads(2);
    InitializePerformanceDatasources();
    WritePerformanceDatasources();
    // The second write still has to reach the first folder. The value 12 found there below shows
    // that the path was not asked for again after this change.
    gConfigFolder = L"/nonexistent"; // the path was found once
    gMemoryMax = 12.0f;
    WritePerformanceDatasources();
    Zantiq::Orvella::DataBinding::DataSourceSerializer::FinalizeInstances();
    WorkspaceConfigFolder::set(folder_before);

    const std::string config = readFile(folder + "/UserPrefs.xml");
    EXPECT_NE(config.find("<datasource name=\"memory-max-allowed\">12</datasource>"),
              std::string::npos);
    EXPECT_NE(config.find("<datasource name=\"multicore-max-cores\">2</datasource>"),
              std::string::npos);
    // The ordinary preferences file must not receive a second copy of the setting.
    EXPECT_EQ(readFile(prefsPath()).find("memory-max-allowed"), std::string::npos);
}

} // namespace
} // namespace orvella_prefs_test
