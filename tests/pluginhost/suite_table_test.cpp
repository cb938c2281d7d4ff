// Suites by name and version: which requests the table accepts, that a suite
// keeps one table for the run, and that the bridged table is a second table
// with the same entries.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "plugins/host/art_suites.h"
#include "plugins/host/output_preview_suite.h"
#include "plugins/host/plugin_registry.h"
#include "plugins/host/suite_table.h"

namespace {

using namespace Zantiq::Orvella::Plugins::Host;

struct Request {
    const char* name;
    int32_t version;
    int32_t result;
};

TEST(SuiteTable, AcceptsExactNamesUpToTheHighestVersion) {
    const Request cases[] = {
        {"XQZ Output Preview", 1, kXqzNoError},
        {"XQZ Output Preview", 2, kXqzNoSuchSuite},
        {"XQZ Output Preview", 0, kXqzNoError},
        {"XQZ Output Preview", INT32_MIN, kXqzNoError},
        {"xqz output preview", 1, kXqzNoSuchSuite},
        {"XQZ Output Preview ", 1, kXqzNoSuchSuite},
        {"XQZ Output", 1, kXqzNoSuchSuite},
        {"XQZ Picture Suite", 2, kXqzNoError},
        {"XQZ Picture Suite", 3, kXqzNoSuchSuite},
        {"xqz picture suite", 2, kXqzNoSuchSuite},
        {"", 1, kXqzNoSuchSuite},
        {nullptr, 1, kXqzNoSuchSuite},
        {"AI Layer Suite", 4, kXqzNoError},
        {"AI Layer Suite", 5, kXqzNoSuchSuite},
        {"XQZ Art Material Suite", 1, kXqzNoError},
        {"AI XQZ User Suite", 1, kXqzNoError},
        {"AI XQZ User Suite", 2, kXqzNoSuchSuite},
        {"AI Block Suite", 2, kXqzNoError},
        {"AI Mac User Suite", 3, kXqzNoError},
    };
    for (const Request& c : cases) {
        const void* table = &c; // anything but null, to see it cleared
        EXPECT_EQ(xqzAcquireSuite(c.name, c.version, &table), c.result)
            << (c.name ? c.name : "(null)") << " " << c.version;
        EXPECT_EQ(table != nullptr, c.result == kXqzNoError) << (c.name ? c.name : "(null)");
    }
    EXPECT_EQ(xqzAcquireSuite("XQZ Picture Suite", 1, nullptr), kXqzBadParameter);
}

TEST(SuiteTable, KeepsOneTableAndABridgedTwinWithTheSameEntries) {
    const void* first = nullptr;
    const void* second = nullptr;
    const void* bridged = nullptr;
    ASSERT_EQ(xqzAcquireSuite(kXqzOutputPreviewSuite, 1, &first), kXqzNoError);
    ASSERT_EQ(xqzAcquireSuite(kXqzOutputPreviewSuite, -1, &second), kXqzNoError);
    ASSERT_EQ(xqzAcquireSuiteCFM(kXqzOutputPreviewSuite, 1, &bridged), kXqzNoError);
    EXPECT_EQ(first, second);
    EXPECT_NE(first, bridged);
    EXPECT_EQ(std::memcmp(first, bridged, sizeof(XqzOutputPreviewSuite)), 0);

    EXPECT_EQ(xqzReleaseSuite(first), kXqzNoError);
    EXPECT_EQ(xqzReleaseSuite(first), kXqzNoError);
    const void* again = nullptr;
    ASSERT_EQ(xqzAcquireSuite(kXqzOutputPreviewSuite, 1, &again), kXqzNoError);
    EXPECT_EQ(again, first);
    // The table is still whole after the releases.
    EXPECT_EQ(static_cast<const XqzOutputPreviewSuite*>(first)->AddOutputPreview(nullptr, nullptr),
              kXqzBadParameter);
}

TEST(SuiteTable, BasicSuitesHandOutTheirOwnForms) {
    const void* plain = nullptr;
    const void* bridged = nullptr;
    ASSERT_EQ(basic_suite()->AcquireSuite(kXqzOutputPreviewSuite, 1, &plain), kXqzNoError);
    ASSERT_EQ(basic_suite_cfm()->AcquireSuite(kXqzOutputPreviewSuite, 1, &bridged), kXqzNoError);
    EXPECT_NE(plain, bridged);
    EXPECT_EQ(basic_suite()->ReleaseSuite(plain), kXqzNoError);
}

// Plug-ins keep the tables they were handed: every suite's plain and bridged
// tables stay where they were, whole, through a new start of the plug-ins.
TEST(SuiteTable, EveryTableKeepsItsAddressThroughANewStart) {
    struct Held {
        const void* plain = nullptr;
        const void* bridged = nullptr;
    };
    std::vector<Held> held;
    for (const SuiteRow& row : suite_rows()) {
        Held h;
        ASSERT_EQ(xqzAcquireSuite(row.name, row.highest_version, &h.plain), kXqzNoError) << row.name;
        ASSERT_EQ(xqzAcquireSuiteCFM(row.name, row.highest_version, &h.bridged), kXqzNoError) << row.name;
        ASSERT_NE(h.plain, nullptr) << row.name;
        EXPECT_NE(h.plain, h.bridged) << row.name;
        // The same entries, but for the brush suite's own bridged tracking.
        int differing = 0;
        for (int slot = 0; slot < row.slot_count; ++slot)
            differing += std::memcmp(static_cast<const void* const*>(h.plain) + slot,
                                     static_cast<const void* const*>(h.bridged) + slot, sizeof(void*)) != 0;
        EXPECT_EQ(differing, std::strcmp(row.name, kXqzBrushSuite) == 0 ? 1 : 0) << row.name;
        EXPECT_EQ(xqzReleaseSuite(h.plain), kXqzNoError);
        EXPECT_EQ(xqzReleaseSuiteCFM(h.bridged), kXqzNoError);
        held.push_back(h);
    }
    const XqzBasicSuite* basic = basic_suite();
    const XqzBasicSuite* bridged_basic = basic_suite_cfm();
    EXPECT_NE(basic, bridged_basic);

    before_install_plugins();
    reset_art_suites();

    EXPECT_EQ(basic_suite(), basic);
    EXPECT_EQ(basic_suite_cfm(), bridged_basic);
    EXPECT_EQ(basic->AcquireSuite, &xqzAcquireSuite);
    EXPECT_EQ(bridged_basic->AcquireSuite, &xqzAcquireSuiteCFM);
    for (size_t i = 0; i < suite_rows().size(); ++i) {
        const SuiteRow& row = suite_rows()[i];
        const void* plain = nullptr;
        const void* bridged = nullptr;
        ASSERT_EQ(basic->AcquireSuite(row.name, row.highest_version, &plain), kXqzNoError) << row.name;
        ASSERT_EQ(bridged_basic->AcquireSuite(row.name, row.highest_version, &bridged), kXqzNoError) << row.name;
        EXPECT_EQ(plain, held[i].plain) << row.name;
        EXPECT_EQ(bridged, held[i].bridged) << row.name;
        // The builders hand out the same tables the acquisition does.
        EXPECT_EQ(row.plain(), plain) << row.name;
        EXPECT_EQ(row.bridged(), bridged) << row.name;
    }
}

// Every suite the host offers is in the table once, with its highest
// version, the table in the byte order of the names, whichever header
// declares each row.
TEST(SuiteTable, HoldsEachKnownSuiteOnceInNameOrder) {
    struct Known {
        const char* name;
        int32_t highest_version;
    };
    const Known known[] = {
        {"AI Art Suite", 2},
        {"AI Block Suite", 2},
        {"AI Document View Suite", 2},
        {"AI File Format Suite", 4},
        {"AI Group Suite", 2},
        {"AI Layer Suite", 4},
        {"AI Mac File Format Suite", 2},
        {"AI Mac Plugin Suite", 2},
        {"AI Mac User Suite", 3},
        {"AI Matching Art Suite", 2},
        {"AI Path Style Suite", 2},
        {"AI Path Suite", 2},
        {"AI Plugin Suite", 2},
        {"AI User Suite", 2},
        {"AI XQZ User Suite", 1},
        {"XQZ Art Material Suite", 1},
        {"XQZ Edge Host Suite", 1},
        {"XQZ Glass Dialog Suite", 1},
        {"XQZ Go Plugin Brush", 2},
        {"XQZ Lens Dialog Suite", 1},
        {"XQZ Lens Host Suite", 1},
        {"XQZ Lens Tools Dialog Suite", 1},
        {"XQZ Metal Dialog Suite", 1},
        {"XQZ Metal Map Suite", 1},
        {"XQZ Orvella Pack Suite", 1},
        {"XQZ Output Preview", 1},
        {"XQZ Picture Suite", 2},
        {"XQZ Plugin Floater Suite", 1},
        {"XQZ Side Dialog Suite", 1},
    };
    // The table is in name order with no name twice; a suite added beside
    // these needs no change here.
    const auto rows = suite_rows();
    for (size_t i = 1; i < rows.size(); ++i)
        EXPECT_LT(std::string(rows[i - 1].name), std::string(rows[i].name)) << "row " << i;
    for (size_t i = 0; i < rows.size(); ++i)
        // Each row's builders make its own tables, apart from every other row's.
        for (size_t j = 0; j < i; ++j)
            EXPECT_NE(rows[i].plain(), rows[j].plain()) << rows[i].name << " / " << rows[j].name;
    for (const Known& k : known) {
        const auto found = std::find_if(rows.begin(), rows.end(),
                                        [&k](const SuiteRow& row) { return std::string(row.name) == k.name; });
        ASSERT_NE(found, rows.end()) << k.name;
        EXPECT_EQ(found->highest_version, k.highest_version) << k.name;
        const void* table = nullptr;
        EXPECT_EQ(xqzAcquireSuite(k.name, k.highest_version, &table), kXqzNoError) << k.name;
        EXPECT_EQ(table, found->plain()) << k.name;
        EXPECT_EQ(xqzAcquireSuite(k.name, k.highest_version + 1, &table), kXqzNoSuchSuite) << k.name;
    }
}

// A table that could not be made is made on the next request; each key keeps
// its own tables, and a key past the last entry gets none rather than
// another key's.
TEST(SuiteTable, KeptTablesRetryAFailedMakingAndNeverShareAnEntry) {
    SuiteTables tables;
    const XqzOutputPreviewSuite functions = {xqzAddOutputPreview, nullptr, nullptr};
    int made = 0;
    auto failing = [&made]() -> XqzOutputPreviewSuite* {
        ++made;
        return nullptr;
    };
    auto making = [&made, &functions] {
        ++made;
        return new XqzOutputPreviewSuite(functions);
    };
    EXPECT_EQ(tables.keep<XqzOutputPreviewSuite>(&functions, false, failing), nullptr);
    const void* plain = tables.keep<XqzOutputPreviewSuite>(&functions, false, making);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(tables.keep<XqzOutputPreviewSuite>(&functions, false, making), plain);
    EXPECT_EQ(made, 2);
    const void* bridged = tables.keep<XqzOutputPreviewSuite>(&functions, true, making);
    EXPECT_NE(bridged, plain);
    EXPECT_EQ(made, 3);

    std::vector<int> keys(suite_rows().size());
    std::vector<const void*> kept;
    for (size_t i = 1; i < keys.size(); ++i)
        kept.push_back(tables.keep<XqzOutputPreviewSuite>(&keys[i], false, making));
    for (const void* table : kept) {
        EXPECT_NE(table, nullptr);
        EXPECT_NE(table, plain);
    }
    EXPECT_EQ(tables.keep<XqzOutputPreviewSuite>(&keys[0], false, making), nullptr);
    EXPECT_EQ(tables.keep<XqzOutputPreviewSuite>(&functions, false, making), plain);
    EXPECT_EQ(tables.basic(false)->AcquireSuite, &xqzAcquireSuite);
    EXPECT_EQ(tables.basic(true)->AcquireSuite, &xqzAcquireSuiteCFM);
}

} // namespace
