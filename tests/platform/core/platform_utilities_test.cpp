// Platform utilities: tick clock, address escaping and the launcher that
// opens addresses (replaced by harmless programs here), and the saved
// reachability answer. No browser is opened and no network is used.
#include "platform/core/platform_utilities.h"

#include "platform/classic/events.h"

#include <gtest/gtest.h>

namespace {

TKvoStringUTF8 UtilText(const char* utf8) {
    TKvoStringUTF8 s;
    s.FromUTF8(utf8);
    return s;
}

class PlatformUtilitiesTest : public ::testing::Test {
protected:
    void TearDown() override {
        TKvoPlatformUtilities::SetBrowserLauncher(nullptr);
        TKvoPlatformUtilities::SetMakerHostName("");
    }
};

TEST_F(PlatformUtilitiesTest, TickCountIsTheClassicClock) {
    const UInt32 before = ::TickCount();
    const UInt32 ticks = TKvoPlatformUtilities::TickCount();
    EXPECT_GE(ticks, before);
    EXPECT_LE(ticks, ::TickCount());
}

TEST_F(PlatformUtilitiesTest, EscapesOnlyCharactersIllegalInAnAddress) {
    struct Case {
        const char* address;
        const char* escaped;
    };
    for (const Case& c : {
             Case{"http://example.com/a b", "http://example.com/a%20b"},
             Case{"https://h/p?q=1&r=a+b#frag", "https://h/p?q=1&r=a+b#frag"},
             Case{"file:///tmp/caf\xC3\xA9.html", "file:///tmp/caf%C3%A9.html"},
             Case{"http://h/<x>\"{|}\\^`[]", "http://h/%3Cx%3E%22%7B%7C%7D%5C%5E%60%5B%5D"},
             Case{"http://h/100%25-_.!~*'()", "http://h/100%25-_.!~*'()"},
             Case{"a\tb\nc", "a%09b%0Ac"},
             Case{"", ""},
         }) {
        std::string escaped;
        EXPECT_TRUE(TKvoPlatformUtilities::PercentEscapeAddress(UtilText(c.address), escaped)) << c.address;
        EXPECT_EQ(escaped, c.escaped);
    }
    TKvoStringUTF8 lone;
    lone += (unsigned short)0xD800;
    std::string escaped = "x";
    EXPECT_FALSE(TKvoPlatformUtilities::PercentEscapeAddress(lone, escaped));
}

TEST_F(PlatformUtilitiesTest, OpeningAnswersWhetherTheLauncherSucceeded) {
    TKvoPlatformUtilities::SetBrowserLauncher("true");
    EXPECT_TRUE(TKvoPlatformUtilities::OpenURLInBrowser(UtilText("http://example.com/a b")));
    EXPECT_TRUE(TKvoPlatformUtilities::OpenLocalURLInBrowser(UtilText("file:///tmp/index.html")));
    // No address, or one the launcher would take for an option.
    EXPECT_FALSE(TKvoPlatformUtilities::OpenURLInBrowser(TKvoStringUTF8()));
    EXPECT_FALSE(TKvoPlatformUtilities::OpenURLInBrowser(UtilText("--help")));

    TKvoPlatformUtilities::SetBrowserLauncher("false");
    EXPECT_FALSE(TKvoPlatformUtilities::OpenURLInBrowser(UtilText("http://example.com/")));
    TKvoPlatformUtilities::SetBrowserLauncher("no-such-launcher-program-here");
    EXPECT_FALSE(TKvoPlatformUtilities::OpenLocalURLInBrowser(UtilText("file:///tmp/")));
}

TEST_F(PlatformUtilitiesTest, ArgumentReachesTheLauncherUnchangedByAnyShell) {
    // "test" exits 0 only when its arguments form a true expression: a single
    // non-empty string is true, so shell words or globbing would show.
    TKvoPlatformUtilities::SetBrowserLauncher("test");
    EXPECT_TRUE(TKvoPlatformUtilities::OpenURLInBrowser(UtilText("http://h/$(false);*")));
}

TEST_F(PlatformUtilitiesTest, ReachabilityFlags) {
    EXPECT_FALSE(TKvoPlatformUtilities::IsReachable(0));
    EXPECT_TRUE(TKvoPlatformUtilities::IsReachable(0x2));
    EXPECT_FALSE(TKvoPlatformUtilities::IsReachable(0x2 | 0x4));
    EXPECT_FALSE(TKvoPlatformUtilities::IsReachable(0x4));
    EXPECT_TRUE(TKvoPlatformUtilities::IsReachable(0x2 | 0x10000));
}

TEST_F(PlatformUtilitiesTest, ProbeOfTheMakersHost) {
    // Before any successful probe, and with no host name to probe, the site
    // counts as not reachable.
    EXPECT_FALSE(TKvoPlatformUtilities::GetSavedInternetAccessStatus());
    EXPECT_FALSE(TKvoPlatformUtilities::CanAccessInternet());
    EXPECT_EQ(TKvoPlatformUtilities::GetSavedReachabilityFlags(), 0u);

    EXPECT_TRUE(TKvoPlatformUtilities::HostNameResolves("localhost"));
    EXPECT_FALSE(TKvoPlatformUtilities::HostNameResolves(""));
    TKvoPlatformUtilities::SetMakerHostName("localhost");
    EXPECT_EQ(TKvoPlatformUtilities::GetMakerHostName(), "localhost");
    EXPECT_TRUE(TKvoPlatformUtilities::CanAccessInternet());
    EXPECT_TRUE(TKvoPlatformUtilities::GetSavedInternetAccessStatus());

    // A host name that cannot be probed leaves the saved answer as it was.
    TKvoPlatformUtilities::SetMakerHostName("");
    TKvoPlatformUtilities::UpdateSavedInternetAccessStatus();
    EXPECT_TRUE(TKvoPlatformUtilities::GetSavedInternetAccessStatus());

}

TEST_F(PlatformUtilitiesTest, FunctionPointerConversionsAreIdentities) {
    int target = 0;
    EXPECT_EQ(MachOFunctionPointerForCFMFunctionPointer(&target), &target);
    EXPECT_EQ(CFMFunctionPointerForMachOFunctionPointer(&target), &target);
    EXPECT_EQ(CFMFunctionPointerForMachOFunctionPointer(nullptr), nullptr);
}

} // namespace
