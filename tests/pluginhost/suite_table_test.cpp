// Suites by name and version: which requests the table accepts, that a suite
// keeps one table for the run, and that the bridged table is a second table
// with the same entries.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "plugins/host/suite_table.h"

namespace {

using namespace Zantiq::Orvella::PluginHost;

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

} // namespace
