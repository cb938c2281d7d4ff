// The web control without a web engine: the script statements it builds,
// which navigations its views may make, and the process-wide link table
// that own-scheme links are dispatched through.
#include "app/web_control.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace web_control_test {
namespace {

using namespace Zantiq::Orvella::App;
using orvella_test::ScopedSlot;

// A view that keeps what the control asked of it.
class RecordingView : public IWebView {
public:
    // The log belongs to the factory and is only referred to, so it can still be read when the
    // control has destroyed its view. The factory must outlive its views.
    explicit RecordingView(std::vector<std::string>& log) : mLog(log) {}
    void navigate(const std::string& url, bool) override { mLog.push_back("navigate " + url); }
    void reload() override { mLog.push_back("reload"); }
    // Scripts are logged without a prefix, so that a test can compare the statement exactly as the
    // page would get it.
    void runJavaScript(const std::string& script) override { mLog.push_back(script); }
    void show(bool) override { mLog.push_back("show"); }

private:
    std::vector<std::string>& mLog;
};

class RecordingViews : public IWebViews {
public:
    std::unique_ptr<IWebView> create(uintptr_t, const Rect&, bool, IWebViewEvents*) override {
        // Counted apart from the log, to tell a second view from a second call on the first.
        ++made;
        return std::make_unique<RecordingView>(log);
    }
    std::vector<std::string> log;
    int made = 0;
};

// What the link handlers were given, in order.
std::vector<std::string> gHandled;
// A table row holds a plain function pointer, which cannot carry any state, so the handlers write
// to a global list.
bool First(const char* url) {
    gHandled.push_back(std::string("first ") + url);
    return true;
}
bool Second(const char* url) {
    gHandled.push_back(std::string("second ") + url);
    return true;
}

CWebControl::LinkAssociation Row(const std::string& prefix, bool (*handler)(const char*)) {
    CWebControl::LinkAssociation row{};
    // copy() writes no terminator. The row was zeroed above and the last byte is never written, so
    // the prefix stays terminated however long it is.
    prefix.copy(row.prefix, sizeof row.prefix - 1);
    row.handler = handler;
    return row;
}

class WebControl : public ::testing::Test {
protected:
    void SetUp() override {
        // The link table and the folder are static and outlive a control, so they are cleared on
        // both sides of a test.
        CWebControl::ClearAssociations();
        gHandled.clear();
        CWebControl::SetTrustedFolder("/opt/orvella/resources/");
    }
    void TearDown() override {
        CWebControl::ClearAssociations();
        CWebControl::SetTrustedFolder("");
    }
    RecordingViews views;
    // Declared after the views, so it is destroyed before the object it points to.
    ScopedSlot<WebViews> slot{&views};
};

TEST(WebControlScripts, StringLiteralsCannotBeEndedByTheirText) {
    const std::string kLong(5000, 'x');
    const struct {
        // Quotes, backslashes and line ends would end or break the literal. "<" becomes \x3C so
        // that a "</script>" in the text cannot close the script element around it. U+2028 and
        // U+2029 are escaped because older JavaScript takes them as line ends. Other UTF-8 text
        // passes through unchanged. The explicit length of 8 keeps the NUL in its case.
        std::string text, literal;
    } cases[] = {
        {"plain", "\"plain\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"back\\slash", "\"back\\\\slash\""},
        {"two\nlines\r", "\"two\\nlines\\r\""},
        {"</script><b>", "\"\\x3C/script>\\x3Cb>\""},
        {std::string("nul\0tab\t", 8), "\"nul\\x00tab\\x09\""},
        {"line\xE2\x80\xA8para\xE2\x80\xA9", "\"line\\u2028para\\u2029\""},
        {"caf\xC3\xA9", "\"caf\xC3\xA9\""},
        // Page-given addresses are long: no buffer cuts them.
        {kLong, "\"" + kLong + "\""},
    };
    // Only the first 20 bytes go into the message, which keeps a failure of the 5,000-character
    // case readable.
    for (const auto& c : cases) EXPECT_EQ(JavaScriptStringLiteral(c.text), c.literal) << c.text.substr(0, 20);
}

TEST(WebControlScripts, OnlyPlainNamesAreWrittenIntoStatements) {
    // A name goes into the statement without quotes, so it is checked instead of escaped: parts
    // joined by single dots, none of them empty or starting with a digit.
    for (const char* good : {"global_version", "$x", "loadImage", "window.global_left_frame", "a1"})
        EXPECT_TRUE(IsScriptName(good)) << good;
    for (const char* bad : {"", "1a", "a;alert(1)", "a b", "a.", ".a", "a..b", "x=1", "f()", "a-b"})
        EXPECT_FALSE(IsScriptName(bad)) << bad;
}

TEST_F(WebControl, StatementsReachThePageWithTheirValuesEscaped) {
    CWebControl control;
    ASSERT_TRUE(control.Initialize());
    ASSERT_TRUE(control.Initialize()); // one view, made once
    EXPECT_EQ(views.made, 1);
    EXPECT_TRUE(control.SetJavascriptValue("global_version", "1.0 \"beta\""));
    EXPECT_TRUE(control.CallJavascriptFunction("loadImage"));
    // A name that is no plain script name runs nothing.
    EXPECT_FALSE(control.SetJavascriptValue("x=alert(1);y", "v"));
    EXPECT_FALSE(control.CallJavascriptFunction("alert(1)"));
    // The two refused names left no entry, so nothing of them reached the page.
    ASSERT_EQ(views.log.size(), 2u);
    EXPECT_EQ(views.log[0], "global_version = \"1.0 \\\"beta\\\"\";");
    EXPECT_EQ(views.log[1], "loadImage();");

    // Element changes: ids and texts are literals, texts go in as text.
    views.log.clear();
    control.AddOptionToSelect("mru", "a\"b");
    control.SetSelectValue("workspaces", 3);
    control.SetCheckboxValue("showCheck", true);
    control.SetElementText("MRU1", "<i>x</i>");
    ASSERT_EQ(views.log.size(), 4u);
    // Only the parts that carry the values are looked for; the wording around them may change
    // without failing the test.
    EXPECT_NE(views.log[0].find("getElementById(\"mru\")"), std::string::npos);
    EXPECT_NE(views.log[0].find("createTextNode(\"a\\\"b\")"), std::string::npos);
    // The index is written as a number, without quotes.
    EXPECT_NE(views.log[1].find("options.item(3)"), std::string::npos);
    EXPECT_NE(views.log[2].find("e.checked=true"), std::string::npos);
    EXPECT_NE(views.log[3].find("textContent=\"\\x3Ci>x\\x3C/i>\""), std::string::npos);
    // Through innerHTML the text would be parsed as markup; textContent shows it as it stands.
    EXPECT_EQ(views.log[3].find("innerHTML"), std::string::npos);
}

TEST_F(WebControl, PagesLoadAsFileAddressesWithTheirQuery) {
    CWebControl control;
    const std::string query = "?lang=English.lproj&tab=learn";
    // Initialize() was not called here: the control gets its view when it first navigates.
    control.Navigate("/opt/orvella/resources/Welcome Book/WelcomeRight.html", &query);
    control.Navigate("/opt/orvella/resources/a#b.html", nullptr);
    ASSERT_EQ(views.log.size(), 2u);
    // The path is escaped but the query is added as given, so its "?", "&" and "=" keep their
    // meaning.
    EXPECT_EQ(views.log[0],
              "navigate file:///opt/orvella/resources/Welcome%20Book/WelcomeRight.html?lang=English.lproj&tab=learn");
    // An unescaped "#" would start a fragment, and the page looked for would be "a".
    EXPECT_EQ(views.log[1], "navigate file:///opt/orvella/resources/a%23b.html");
}

TEST_F(WebControl, PageCompleteCallbacksNeedAView) {
    // Static because the lambda has to become a plain function pointer and cannot capture. It is
    // cleared first, since it keeps its contents when the test is repeated in one run.
    static std::vector<std::string> loads;
    loads.clear();
    CWebControl control;
    auto load = [](const char* url) { loads.push_back(url); };
    control.SetPageCompleteCallback(load, nullptr); // no view yet: not kept
    control.frameLoaded("file:///a");
    control.Initialize();
    control.SetPageCompleteCallback(load, nullptr);
    control.frameLoaded("file:///b");
    control.navigationStarted(); // no navigate callback: nothing
    // The load of "a" is missing: a callback given before there is a view is dropped, not kept for
    // later.
    EXPECT_EQ(loads, std::vector<std::string>{"file:///b"});
}

TEST(WebControlNavigation, ViewsLoadOnlyTheProgramsPages) {
    const std::string folder = "/opt/orvella/resources/";
    const struct {
        const char* url;
        WebNavigation expected;
    } cases[] = {
        {"file:///opt/orvella/resources/WelcomeBook/WelcomeLeft.html?lang=x", WebNavigation::Load},
        {"file:///opt/orvella/resources/About/../WelcomeBook/a.html#top", WebNavigation::Load},
        {"about:blank", WebNavigation::Load},
        {"orvella://mru/1", WebNavigation::OwnLink},
        {"ORVELLA://new/", WebNavigation::OwnLink},
        // Outside the folder, by steps or escapes.
        {"file:///opt/orvella/resources/../secret.html", WebNavigation::Refuse},
        {"file:///opt/orvella/resources/%2E%2E/secret.html", WebNavigation::Refuse},
        {"file:///opt/orvella/resources%2Fx.html", WebNavigation::Refuse},
        {"file:///opt/orvella/resources-other/x.html", WebNavigation::Refuse},
        {"file:///opt/orvella/resources/", WebNavigation::Refuse},
        {"file:///opt/orvella/resources/a%00.html", WebNavigation::Refuse},
        {"file://server/opt/orvella/resources/a.html", WebNavigation::Refuse},
        // Online frames and other schemes never load.
        {"http://example.com/offer.html", WebNavigation::Refuse},
        {"https://example.com/offer.html", WebNavigation::Refuse},
        {"ftp://example.com/", WebNavigation::Refuse},
        {"data:text/html,<a href=orvella://exit/>", WebNavigation::Refuse},
        {"javascript:alert(1)", WebNavigation::Refuse},
        {"", WebNavigation::Refuse},
    };
    for (const auto& c : cases) EXPECT_EQ(ClassifyNavigation(c.url, folder), c.expected) << c.url;
    // With no folder set, no file address can lie inside it.
    EXPECT_EQ(ClassifyNavigation("file:///x/a.html", ""), WebNavigation::Refuse);
}

TEST_F(WebControl, OwnLinksRunOnlyFromTheProgramsPagesAndNeverNavigate) {
    const CWebControl::LinkAssociation rows[] = {Row("orvella://new/", &First)};
    CWebControl::Associate(rows, 1);
    CWebControl control;
    const std::string local = "file:///opt/orvella/resources/WelcomeBook/WelcomeRight.html?lang=x";
    // False tells the view not to go there. An own link is handed to its handler during this call
    // and still gives false, so the page stays as it is.
    EXPECT_FALSE(control.navigationRequested("orvella://new/", true, local));
    EXPECT_FALSE(control.navigationRequested("orvella://new/a", false, local)); // from a frame of that page
    // A view that shows anything else takes no action from it.
    EXPECT_FALSE(control.navigationRequested("orvella://new/b", true, "https://example.com/"));
    EXPECT_FALSE(control.navigationRequested("orvella://new/c", true, "file:///tmp/evil.html"));
    EXPECT_FALSE(control.navigationRequested("orvella://new/d", true, ""));
    // The links b, c and d match the row just as well; only the address of the page they came from
    // kept them from the handler.
    EXPECT_EQ(gHandled, (std::vector<std::string>{"first orvella://new/", "first orvella://new/a"}));
    // The first page is asked for while the view shows nothing yet, so an empty current address
    // must not stop it.
    EXPECT_TRUE(control.navigationRequested(local, true, ""));
    EXPECT_FALSE(control.navigationRequested("https://example.com/", false, local));
}

TEST_F(WebControl, TheFirstMatchingPrefixTakesTheLink) {
    const CWebControl::LinkAssociation rows[] = {Row("orvella://open", &First), Row("orvella://open_pp/", &Second),
                                                 Row("orvella://mru/", &Second)};
    // Rows are tried in the order given, and the longest match gets no preference. A prefix that
    // begins another one has to stand after it if both are to be reached.
    EXPECT_TRUE(CWebControl::Associate(rows, 3));
    CWebControl::HandleCallback("orvella://open_pp/x"); // the shorter prefix listed first wins
    CWebControl::HandleCallback("orvella://mru/2");
    CWebControl::HandleCallback("orvella://MRU/2"); // prefixes compare exactly
    CWebControl::HandleCallback("orvella://nothing");
    CWebControl::HandleCallback(nullptr);
    EXPECT_EQ(gHandled, (std::vector<std::string>{"first orvella://open_pp/x", "second orvella://mru/2"}));

    // The same rows again (every opening registers them) change nothing.
    gHandled.clear();
    CWebControl::Associate(rows, 3);
    // Without this check for rows already present, a second registration would leave six.
    EXPECT_EQ(CWebControl::AssociationCount(), 3);
    CWebControl::HandleCallback("orvella://mru/3");
    EXPECT_EQ(gHandled, std::vector<std::string>{"second orvella://mru/3"});
}

TEST_F(WebControl, LongLinksAndPrefixesAreCut) {
    CWebControl::HandleCallback("orvella://mru/1"); // empty table: nothing
    EXPECT_TRUE(gHandled.empty());
    const std::string longPrefix = "orvella://" + std::string(300, 'p');
    CWebControl::LinkAssociation rows[2] = {Row("orvella://mru/", &First), {}};
    // Cuts the 310-byte prefix to 255 bytes; the braces above have zeroed the row around it.
    longPrefix.copy(rows[1].prefix, 255);
    rows[1].handler = &Second;
    CWebControl::Associate(rows, 2);
    const std::string url = "orvella://mru/" + std::string(2000 - 14, '7');
    CWebControl::HandleCallback(url.c_str());
    ASSERT_EQ(gHandled.size(), 1u);
    // A link that is too long is still handled, but its handler gets only the first 1,023 bytes.
    EXPECT_EQ(gHandled[0], "first " + url.substr(0, 1023));
    // The link is longer than the stored prefix. It matches because only the bytes that were kept
    // are compared.
    CWebControl::HandleCallback(longPrefix.c_str()); // its first 255 bytes match
    ASSERT_EQ(gHandled.size(), 2u);
    EXPECT_EQ(gHandled[1].substr(0, 7), "second ");
}

} // namespace
} // namespace web_control_test
