// The hints panel's controller and map file: which page each context shows,
// when listeners hear of it, and what a damaged or hostile map file does.
#include "remote/hints_panel.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

using namespace Zantiq::Orvella;
using HintsPanel::Context;
using HintsPanel::HintsPanelController;

namespace {

// The ids a language's string table would give: the key texts themselves,
// except where a test says otherwise.
HintsPanel::HintIdOf KeyTexts() {
    // The function captures nothing, so it can outlive this call, and it hands the reader a string
    // of its own for each context.
    return [](Context c) { return std::string(HintsPanel::context_key(c)); };
}

// Counts calls and ignores which source changed, so a test can tell a repeated notification from a
// single one, which comparing the shown value could not.
struct CountingListener : DataBinding::IDataListener {
    int heard = 0;
    void onSourceChanged(const DataBinding::IDataSource*) override { ++heard; }
};

// The hints go in as they are, without escaping, so callers pass finished markup.
std::string MapOf(const std::string& hints) { return "<?xml version=\"1.0\"?>\n<Map>" + hints + "</Map>\n"; }

// Each test has its own folder. Tests write the map before they construct a controller, and
// construct a new controller for each new map.
class HintsPanelControllerTest : public ::testing::Test {
protected:
    // The trailing slash is needed because page names are appended directly, both in url() and for
    // the map file.
    std::string folder() const { return scratch.path() + "/"; }
    // Builds the expected address without escaping, so it suits only names that need none. An
    // empty page gives the folder's own address.
    std::string url(const std::string& page) const { return "file://" + folder() + page; }
    std::string shown(const HintsPanelController& c) const { return w_to_utf8(c.getValue()); }
    orvella_test::ScratchFolder scratch;
};

TEST_F(HintsPanelControllerTest, EachContextShowsItsPageAndListenersHearOnlyChanges) {
    // One map holds the odd cases together: a foreign element, a context named twice, two contexts
    // sharing a page, and an id that belongs to no context.
    scratch.write(HintsPanel::kHintsMapFileName,
                  MapOf("<Hint id=\"Index\" page=\"Index.html\"/><Hint id=\"Cloning\" page=\"Clone.html\"/>"
                        "<Other id=\"Particle\" page=\"No.html\"/>"
                        "<Hint id=\"Impasto\" page=\"Thick.html\"/><Hint id=\"Impasto\" page=\"Later.html\"/>"
                        "<Hint id=\"Captured\" page=\"Later.html\"/><Hint id=\"Nobody\" page=\"X.html\"/>"));
    HintsPanelController controller(folder(), KeyTexts());
    // Neither the "Other" element nor the unknown id "Nobody" counts as a problem; both are passed
    // over silently.
    EXPECT_TRUE(controller.problems().empty());
    // Before the first switch the panel is blank; it does not show the folder.
    EXPECT_EQ(shown(controller), "about:blank");
    CountingListener listener;
    // The first step expects a count of 1, so registering with false must not call the listener by
    // itself.
    controller.registerForChangeNotifications(&listener, false);

    // The count runs on through the table, so the order of the steps matters: Captured stays at 3
    // only because Impasto has just shown the same page.
    const struct {
        Context context;
        std::string shows;
        int heard;
    } steps[] = {
        {Context::Index, url("Index.html"), 1},
        {Context::Index, url("Index.html"), 1},      // the same context again: nobody hears
        {Context::Cloning, url("Clone.html"), 2},
        {Context::Impasto, url("Later.html"), 3},    // the later element for a context wins
        {Context::Captured, url("Later.html"), 3},   // another context, the same page: nobody hears
        {Context::Particle, url(""), 4},             // only "Hint" elements count: the folder itself
        {Context::GenericTool, url(""), 4},          // no entry: the folder itself, nobody hears
    };
    for (const auto& step : steps) {
        controller.switchContext(step.context);
        EXPECT_EQ(shown(controller), step.shows) << int(step.context);
        EXPECT_EQ(listener.heard, step.heard) << int(step.context);
    }
}

TEST_F(HintsPanelControllerTest, IdsComeFromTheStringTableNotTheKeyTexts) {
    // Two elements compete for Cloning, one by its key text and one by the table's text. Only the
    // second may match, so Key.html must not show.
    scratch.write(HintsPanel::kHintsMapFileName,
                  MapOf("<Hint id=\"Cloning\" page=\"Key.html\"/><Hint id=\"Klonen\" page=\"Table.html\"/>"));
    HintsPanelController controller(folder(), [](Context c) {
        return c == Context::Cloning ? std::string("Klonen") : std::string();
    });
    controller.switchContext(Context::Cloning);
    EXPECT_EQ(shown(controller), url("Table.html"));
    // A context the table has no text for matches no element, not even id="".
    scratch.write(HintsPanel::kHintsMapFileName, MapOf("<Hint page=\"Empty.html\"/>"));
    // The element has no id and the table gives empty text. If those two were taken as equal,
    // Index would show Empty.html.
    HintsPanelController second(folder(), [](Context) { return std::string(); });
    second.switchContext(Context::Index);
    EXPECT_EQ(shown(second), url(""));
    // A map that does not read: every context shows the hints folder itself.
    scratch.write(HintsPanel::kHintsMapFileName, "<Hints><Hint id=");
    // A failed read still leaves a usable controller: it reports a problem and goes on switching.
    HintsPanelController broken(folder(), KeyTexts());
    EXPECT_FALSE(broken.problems().empty());
    broken.switchContext(Context::Index);
    EXPECT_EQ(shown(broken), url(""));
}

TEST_F(HintsPanelControllerTest, AddressesAreEncodedAndAMissingFolderShowsNothing) {
    // Slashes stay, while the space, "#" and "%" are escaped; a bare "#" would start a fragment
    // and cut the path short. The accented letter is two UTF-8 bytes and gives two escapes.
    EXPECT_EQ(HintsPanel::hint_page_url("/a b/#x%/", "p\xC3\xA9.html"), "file:///a%20b/%23x%25/p%C3%A9.html");
    EXPECT_EQ(HintsPanel::hint_page_url("", "Index.html"), "about:blank");
    EXPECT_EQ(HintsPanel::hint_page_url("/hints/", ""), "file:///hints/") << "no page: the folder itself";
    HintsPanelController lost("", KeyTexts());
    lost.switchContext(Context::Index);
    EXPECT_EQ(shown(lost), "about:blank");
    // The missing folder is reported once, and switching context adds no second report.
    ASSERT_EQ(lost.problems().size(), 1u);
}

TEST(HintsMapReader, RefusesHostileFilesWithAClearError) {
    orvella_test::ScratchFolder scratch;
    const auto ids = KeyTexts();
    // The padding alone is as long as the limit, so the tags around it push the text over. It is
    // well-formed, which leaves length as the only reason to refuse it.
    const std::string big = MapOf(std::string(HintsPanel::kMaxHintsMapBytes, ' '));
    // In the entity case each level is ten times the one before: a is 10 bytes, b 100, and f
    // 1,000,000, so the page would expand to 10,000,000 bytes from a very short file.
    const struct {
        const char* what;
        std::string text;
        const char* error;
    } refused[] = {
        {"not XML", "<Map><Hint id=\"Index\"", "not well-formed"},
        {"empty", "", "not well-formed"},
        {"too long", big, "longer than"},
        {"an entity bomb", "<!DOCTYPE m [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
                           "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
                           "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\"><!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">]>"
                           "<Map><Hint id=\"Index\" page=\"&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;\"/></Map>",
         "not well-formed"},
    };
    for (const auto& c : refused) {
        // The map starts with an entry, so the emptiness check below proves that a failed read
        // clears old pages.
        HintsPanel::HintsMap map{{Context::Index, "old.html"}};
        std::string error;
        std::vector<std::string> problems;
        EXPECT_FALSE(HintsPanel::read_hints_map(c.text, ids, map, error, problems)) << c.what;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
        EXPECT_TRUE(map.empty()) << c.what;
    }

    // Files that are not plain files, or loop, are refused before reading.
    const std::string loop = scratch / "loop.xml";
    // The link points at itself, so following it can never reach a file.
    ASSERT_EQ(symlink(loop.c_str(), loop.c_str()), 0);
    const std::string fifo = scratch / "fifo.xml";
    // Nobody writes to this pipe, so a plain blocking open would wait for ever and hang the test.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string huge = scratch.write("huge.xml", big);
    for (const std::string& path : {loop, fifo, scratch.path(), huge, scratch / "missing.xml"}) {
        HintsPanel::HintsMap map;
        std::string error;
        std::vector<std::string> problems;
        EXPECT_FALSE(HintsPanel::load_hints_map(path, ids, map, error, problems)) << path;
        // The error has to name the path, so that a reader of the message knows which file was
        // refused.
        EXPECT_NE(error.find(path), std::string::npos) << error;
    }
}

TEST(HintsMapReader, SkipsPagesOutsideTheFolderAndNamesThem) {
    // "a/../../b.html" starts inside the folder, but its second ".." climbs out of it, so checking
    // only the first segment would not do.
    const std::string pages[] = {"/etc/passwd", "../up.html",      "a/../../b.html", "http://example.com/x",
                                 "a//b.html",   "dir\\file.html", "./x.html",       "c:/x.html",
                                 std::string(300, 'a')};
    std::string text = "<Map><Hint id=\"Index\" page=\"sub/Good page.html\"/>";
    // Every bad page is given to Cloning and the good one to Index, so a map of size 1 shows that
    // no bad page got in.
    for (const std::string& page : pages) text += "<Hint id=\"Cloning\" page=\"" + page + "\"/>";
    text += "</Map>";
    HintsPanel::HintsMap map;
    std::string error;
    std::vector<std::string> problems;
    // A bad page does not fail the whole read: the call succeeds, keeps the good entry and adds
    // one problem for each page skipped.
    ASSERT_TRUE(HintsPanel::read_hints_map(text, KeyTexts(), map, error, problems)) << error;
    EXPECT_EQ(map.size(), 1u);
    EXPECT_EQ(map[Context::Index], "sub/Good page.html");
    EXPECT_EQ(problems.size(), std::size(pages));
    for (const std::string& problem : problems) EXPECT_NE(problem.find("skipped"), std::string::npos) << problem;
}

TEST(HintsMapReader, ShippedMapNamesAPageForEveryContextAndEachExists) {
    const std::string folder = std::string(orvella_test::resources_dir()) + "/en.lproj/Hints/";
    HintsPanel::HintsMap map;
    std::string error;
    std::vector<std::string> problems;
    ASSERT_TRUE(HintsPanel::load_hints_map(folder + HintsPanel::kHintsMapFileName, KeyTexts(), map, error, problems))
        << error;
    EXPECT_TRUE(problems.empty());
    // Unknown ids are skipped without a report, so a misspelt id in the shipped map shows only as
    // a count that is too small.
    EXPECT_EQ(map.size(), size_t(HintsPanel::kContextCount));
    for (const auto& [context, page] : map) {
        struct stat info {};
        // The page is looked up by its plain name on disk, not by its escaped address.
        EXPECT_EQ(stat((folder + page).c_str(), &info), 0) << page;
    }
}

} // namespace
