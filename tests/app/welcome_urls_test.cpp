// The welcome pages' query arguments, the language map, the "<LangCode>"
// token and the channel tags.
#include "app/welcome_urls.h"
#include "platform/xml/xml_document.h"

#include <gtest/gtest.h>

namespace welcome_urls_test {
namespace {

using namespace Zantiq::Orvella::App;

// The helpers under test edit a string in place, so each check sees what earlier calls left
// behind. Tab names and numbers convert both ways with "learn" as the fallback, and a language
// code comes from a map parsed out of memory. Failed lookups give an empty string, or false with
// the output untouched.
TEST(WelcomeUrls, ArgumentsAreAddedOnce) {
    std::string url = "file:///welcome/index.html";
    AppendTabArgument(url, 2);
    EXPECT_EQ(url, "file:///welcome/index.html?tab=start");
    AppendOnlineStatus(url, true);
    EXPECT_EQ(url, "file:///welcome/index.html?tab=start&isonline=true");
    AppendOnlineStatus(url, false);
    // Both arguments are already present, so the first values stay: tab 3 does not turn "start"
    // into "gallery".
    AppendTabArgument(url, 3);
    EXPECT_EQ(url, "file:///welcome/index.html?tab=start&isonline=true");
    std::string offline = "page.html?x=1";
    AppendOnlineStatus(offline, false);
    EXPECT_EQ(offline, "page.html?x=1&isonline=false");

    // "twoletterlang=" holds "lang=": no language follows it; the other
    // order adds both.
    std::string two = "p.html?twoletterlang=en";
    AppendLanguageCode(two, false);
    EXPECT_EQ(two, "p.html?twoletterlang=en");
    std::string both = "p.html";
    AppendLanguageCode(both, false);
    const std::string once = both;
    AppendLanguageCode(both, true);
    EXPECT_EQ(both, once);
    // rfind from position 0 is a prefix test, which leaves the language code itself open.
    EXPECT_EQ(once.rfind("p.html?lang=", 0), 0u);
    AppendTwoLetterLanguageCode(both);
    EXPECT_EQ(both.rfind(once + "&twoletterlang=", 0), 0u);
}

TEST(WelcomeUrls, TabNames) {
    struct Case {
        const char* name;
        int tab;
    } names[] = {{"learn", 0}, {"start", 2}, {"gallery", 3}, {"Start", 0}, {"", 0}, {"galleryx", 0}};
    // Matching is exact and case-sensitive; an unknown name gives 0, the same number as "learn".
    for (const Case& c : names) EXPECT_EQ(GetTabFromString(c.name), c.tab) << c.name;
    EXPECT_EQ(GetTabStringFromTab(7), "learn");
    EXPECT_EQ(GetTabStringFromTab(1), "learn");
    EXPECT_EQ(GetTabStringFromTab(3), "gallery");
}

TEST(WelcomeUrls, LanguageMapMatchesWithoutRegardToCase) {
    Zantiq::Orvella::Platform::XML::Document map;
    // Four entries must be passed over or outranked: a wrong element name, an empty folder, a
    // missing lproj, and "uk", which matches but comes after "en".
    ASSERT_TRUE(map.loadFromMemory("<map><other lproj=\"English.lproj\" folder=\"xx\"/>"
                                   "<language lproj=\"english.LPROJ\" folder=\"\"/>"
                                   "<language folder=\"zz\"/>"
                                   "<language lproj=\"ENGLISH.lproj\" folder=\"en\"/>"
                                   "<language lproj=\"English.lproj\" folder=\"uk\"/></map>"));
    EXPECT_EQ(LanguageCodeFromMap(map, "English.lproj"), "en");
    EXPECT_EQ(LanguageCodeFromMap(map, "German.lproj"), "");
    Zantiq::Orvella::Platform::XML::Document empty;
    EXPECT_EQ(LanguageCodeFromMap(empty, "English.lproj"), "");
}

TEST(WelcomeUrls, EveryTokenIsReplaced) {
    std::string url = "https://example.org/<LangCode>/help/<LangCode>.html?l=<LangCode";
    // The replacement contains the token itself, so the search must resume after the inserted text
    // or it would never end. The unclosed "<LangCode" stays.
    ParseUrlReplaceTokens(url, "<LangCode>x");
    EXPECT_EQ(url, "https://example.org/<LangCode>x/help/<LangCode>x.html?l=<LangCode");
}

TEST(WelcomeUrls, AChannelTagWithoutAnEntryLeavesTheAddress) {
    std::string url = "unchanged";
    CLeftChannelTag left;
    EXPECT_FALSE(left.GetURL(url));
    EXPECT_FALSE(left.GetURL(L"NoSuchChannel", url));
    EXPECT_EQ(url, "unchanged");
}

} // namespace
} // namespace welcome_urls_test
