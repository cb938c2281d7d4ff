// The category data file and the variant header file: the writers' exact
// text, round trips with characters that need escaping, and what the
// readers accept, ignore and refuse.
#include "brushlib/category_data.h"
#include "brushlib/variant_header.h"
#include "brushlib_fixture.h"
#include "support/expat_feeds.h"

#include <cstdint>

namespace brushlib_test {

namespace {

// The error position is thrown away, for tests that only ask how the parse ended. `data` goes in
// as the caller left it, which matters because the reader fills the record rather than resetting
// it.
CategoryDataResult Parse(const std::string& text, CategoryData& data) {
    unsigned long line = 0, column = 0;
    return parse_category_data(text, data, line, column);
}

// The body is pasted in as it stands, without escaping, so a case has to supply ready XML. An
// unclosed element in it makes the whole document malformed, which one test below relies on.
std::string Document(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<orvella-brush-category-data>" + body +
           "</orvella-brush-category-data>\n";
}

} // namespace

// The comparison covers the whole text, tabs and line ends included. It also fixes what a default
// record leaves out: an empty hidden list still writes its element, while empty groups and content
// links write nothing.
TEST(CategoryData, APlainCategoryWritesElevenLines) {
    CategoryData data;
    data.currentVariant = L"Soft";
    EXPECT_EQ(category_data_text(data),
              "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n"
              "<!-- Orvella 12 Brush Category Data -->\n"
              "<orvella-brush-category-data>\n"
              "\t<status-parameters\n"
              "\t\tcurrent-variant=\"Soft\"\n"
              "\t\tname-override=\"\"\n"
              "\t\tvisible=\"true\">\n"
              "\t</status-parameters>\n"
              "\t<hidden-variants/>\n"
              "\t<first-use time=\"0\" />\n"
              "</orvella-brush-category-data>\n");
}

TEST(CategoryData, EverythingWrittenReadsBack) {
    CategoryData written;
    // This name holds the four characters the writer has to escape; the override below holds an
    // apostrophe and a letter outside ASCII, which should pass through unchanged.
    written.currentVariant = L"Ink & \"Quill\" <b>";
    written.nameOverride = L"\u00c9tudes's";
    written.visible = false;
    // The keys are deliberately not in alphabetical order. `hiddenKeys` is compared as a vector,
    // so sorting them on the way out or in would fail the test.
    written.hiddenKeys = {L"B<", L"A&"};
    written.groupKeys = {L"sketch", L"paint"};
    written.firstUseTime = -86400;
    written.contentLinks[L"A&"] = {{L"papers|x", L"papers|y"}, {L"flow|d", L"flow|d"}};
    const std::string text = category_data_text(written);
    // The raw text is checked as well as the round trip, so a mistake that writer and reader share
    // cannot cancel itself out.
    EXPECT_NE(text.find("Ink &amp; &quot;Quill&quot; &lt;b&gt;"), std::string::npos);
    EXPECT_NE(text.find("\u00c9tudes's"), std::string::npos) << "the apostrophe stays";
    CategoryData read;
    ASSERT_EQ(Parse(text, read), CategoryDataResult::kRead);
    EXPECT_EQ(read.currentVariant, written.currentVariant);
    EXPECT_EQ(read.nameOverride, written.nameOverride);
    EXPECT_EQ(read.visible, written.visible);
    EXPECT_EQ(read.hiddenKeys, written.hiddenKeys);
    EXPECT_EQ(read.groupKeys, written.groupKeys);
    EXPECT_EQ(read.firstUseTime, written.firstUseTime);
    EXPECT_EQ(read.contentLinks, written.contentLinks);
}

TEST(CategoryData, TheReaderTakesAnyOrderAndIgnoresTheUnknown) {
    // `defaultVisible` is what the record holds before the parse, `visible` what it must hold
    // afterwards. "TRUE" gives false, since only the exact lower-case word counts. A time is read
    // as leading blanks, a sign and then digits up to the first other character: " -7z" gives -7,
    // " -x5" has no digit after the sign and gives 0, and twenty nines stop at INT64_MAX instead
    // of wrapping round.
    const struct {
        const char* what;
        std::string body;
        bool defaultVisible;
        bool visible;
        int64_t firstUse;
        std::set<std::wstring> groups;
    } cases[] = {
        {"visible other than true", "<status-parameters current-variant=\"a\" visible=\"TRUE\"/>", true, false, 0, {}},
        {"no visible keeps the default", "<status-parameters current-variant=\"a\"/>", false, false, 0, {}},
        {"first use without digits", "<status-parameters current-variant=\"a\"/><first-use time=\" -x5\"/>", true, true, 0, {}},
        {"first use past 2038", "<status-parameters current-variant=\"a\"/><first-use time=\"4102444800\"/>", true, true, 4102444800, {}},
        {"first use long before 1970", "<status-parameters current-variant=\"a\"/><first-use time=\"-4102444800\"/>", true, true, -4102444800, {}},
        {"first use beyond 64 bits", "<status-parameters current-variant=\"a\"/><first-use time=\"99999999999999999999\"/>", true, true, INT64_MAX, {}},
        {"the later first use wins", "<first-use time=\"5\"/><status-parameters current-variant=\"a\"/><first-use time=\" -7z\"/>", true, true, -7, {}},
        {"groups repeated, nested in unknown elements",
         "<group key=\"g\"/><other><group key=\"h\"/></other><group key=\"g\"/><status-parameters current-variant=\"a\"/>",
         true, true, 0, {L"g", L"h"}},
    };
    for (const auto& c : cases) {
        CategoryData data;
        // Set before the parse, because an absent attribute leaves the field alone: the second
        // case starts at false and must stay there.
        data.visible = c.defaultVisible;
        ASSERT_EQ(Parse(Document(c.body), data), CategoryDataResult::kRead) << c.what;
        EXPECT_EQ(data.visible, c.visible) << c.what;
        EXPECT_EQ(data.firstUseTime, c.firstUse) << c.what;
        EXPECT_EQ(data.groupKeys, c.groups) << c.what;
    }
}

TEST(CategoryData, LinksWithoutAVariantAreDroppedAndWithoutACurrentIdLinkToThemselves) {
    CategoryData data;
    ASSERT_EQ(Parse(Document("<status-parameters current-variant=\"a\"/><content>"
                             "<link default-id=\"x\" current-id=\"y\"/>"
                             "<link variant-key=\"\" default-id=\"x\"/>"
                             "<link variant-key=\"v\" default-id=\"d\"/></content>"),
                    data),
              CategoryDataResult::kRead);
    // The count comes first because it shows that neither of the first two links was filed under
    // an empty key.
    ASSERT_EQ(data.contentLinks.size(), 1u);
    EXPECT_EQ(data.contentLinks[L"v"], (ContentLinkList{{L"d", L"d"}}));
}

TEST(CategoryData, BadFilesChangeOnlyWhatTheyMay) {
    // One record runs through every parse in this test, so each check sees what the earlier calls
    // left behind. Moving or removing a call changes the later expectations.
    CategoryData data;
    data.currentVariant = L"kept";
    data.hiddenKeys = {L"h"};
    // Not well-formed: nothing changes.
    EXPECT_EQ(Parse(Document("<status-parameters current-variant=\"x\">"), data), CategoryDataResult::kMalformed);
    // An empty text has no root element, so it counts as malformed and not as a record full of
    // defaults.
    EXPECT_EQ(Parse("", data), CategoryDataResult::kMalformed);
    EXPECT_EQ(data.currentVariant, L"kept");
    // No current variant (here: a root of another name): only the first use and groups.
    const std::string other = "<other-root><status-parameters current-variant=\"x\"/></other-root>";
    // The text is well formed and does hold a current variant, but under a root of another name,
    // so the result is `kNoCurrentVariant` and not `kMalformed`.
    EXPECT_EQ(Parse(other, data), CategoryDataResult::kNoCurrentVariant);
    // This result does not mean an untouched record: the group and the time 9 are taken over,
    // while the current variant keeps its old value.
    EXPECT_EQ(Parse(Document("<group key=\"g\"/><first-use time=\"9\"/>"), data), CategoryDataResult::kNoCurrentVariant);
    EXPECT_EQ(data.currentVariant, L"kept");
    EXPECT_EQ(data.hiddenKeys, std::vector<std::wstring>{L"h"});
    EXPECT_EQ(data.firstUseTime, 9);
    EXPECT_EQ(data.groupKeys, std::set<std::wstring>{L"g"});
    // An empty name override keeps the name.
    data.nameOverride = L"Shown";
    EXPECT_EQ(Parse(Document("<status-parameters current-variant=\"\" name-override=\"\"/>"), data), CategoryDataResult::kRead);
    EXPECT_EQ(data.nameOverride, L"Shown");
    // An empty current variant differs from a missing one. It counts as given, so the parse
    // succeeds and "kept" is overwritten, whereas the empty override next to it is passed over.
    EXPECT_EQ(data.currentVariant, L"");
}

TEST(VariantHeader, TheTwoFormsAndTheirReading) {
    BrushVariantHeader header;
    // With `hasNameOverride` unset the header shrinks to an empty element without the attribute.
    EXPECT_EQ(header.text(), "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n"
                             "<!-- Orvella 12 Brush Variant Header -->\n"
                             "<orvella-brush-variant-header/>\n");
    header.nameOverride = L"Fine & \"dry\" <2B>";
    header.hasNameOverride = true;
    const std::string text = header.text();
    EXPECT_NE(text.find("<orvella-brush-variant-header\n\tname-override=\"Fine &amp; &quot;dry&quot; &lt;2B&gt;\"/>\n"),
              std::string::npos)
        << text;
    BrushVariantHeader read;
    ASSERT_TRUE(read.fromText(text));
    EXPECT_TRUE(read.hasNameOverride);
    EXPECT_EQ(read.nameOverride, header.nameOverride);
    // The empty form leaves the record; a malformed text changes nothing.
    ASSERT_TRUE(read.fromText(BrushVariantHeader().text()));
    // Reading a header without a name does not clear an earlier one. A caller that reuses a record
    // therefore still sees the old name.
    EXPECT_EQ(read.nameOverride, header.nameOverride);
    // The attribute is complete here and only the end of the tag is missing, yet "x" must not
    // reach the record.
    EXPECT_FALSE(read.fromText("<orvella-brush-variant-header name-override=\"x\""));
    EXPECT_FALSE(read.fromText(""));
    EXPECT_EQ(read.nameOverride, header.nameOverride);
    // Only a first attribute named name-override counts, anywhere in the document.
    BrushVariantHeader other;
    ASSERT_TRUE(other.fromText("<a><orvella-brush-variant-header x=\"1\" name-override=\"no\"/>"
                               "<orvella-brush-variant-header name-override=\"yes\"/></a>"));
    EXPECT_EQ(other.nameOverride, L"yes");
}

// Names with tabs, line breaks and other control characters: the ones XML
// carries survive both files (raw, a reader would turn them into spaces),
// the others are dropped and the file still reads.
TEST(VariantHeader, WhitespaceInNamesSurvivesBothFiles) {
    // `name` is what gets written and `read` what must come back. A tab, line feed or carriage
    // return survives attribute reading only as a character reference. The bell character has no
    // valid form in XML 1.0, so "bell\x07" comes back as "bell".
    const struct {
        std::wstring name, read;
    } cases[] = {
        {L"a\tb\nc\rd", L"a\tb\nc\rd"},
        {L"  two  ", L"  two  "},
        {L"bell\x07", L"bell"},
    };
    for (const auto& c : cases) {
        BrushVariantHeader header;
        header.nameOverride = c.name;
        header.hasNameOverride = true;
        BrushVariantHeader read;
        ASSERT_TRUE(read.fromText(header.text()));
        EXPECT_EQ(read.nameOverride, c.read);

        CategoryData data;
        // The same name goes into three fields, so the current variant, the override and the
        // hidden key all have to handle these characters.
        data.currentVariant = c.name;
        data.nameOverride = c.name;
        data.hiddenKeys = {c.name};
        CategoryData back;
        ASSERT_EQ(Parse(category_data_text(data), back), CategoryDataResult::kRead);
        EXPECT_EQ(back.currentVariant, c.read);
        EXPECT_EQ(back.nameOverride, c.read);
        EXPECT_EQ(back.hiddenKeys, std::vector<std::wstring>{c.read});
    }
}

// Expat scans an unfinished token again with every piece it is given: both
// readers hand it their whole text in one call, so a long attribute costs
// time linear in its length.
TEST(VariantHeader, BothReadersHandExpatTheWholeText) {
    const std::string longName(200000, 'n');
    BrushVariantHeader header;
    header.nameOverride = std::wstring(longName.begin(), longName.end());
    header.hasNameOverride = true;
    const std::string headerText = header.text();
    {
        // The counter has a block of its own, so it sees the header parse only and not the
        // category parse further down.
        orvella_test::ExpatFeedCount count;
        BrushVariantHeader read;
        ASSERT_TRUE(read.fromText(headerText));
        EXPECT_EQ(read.nameOverride.size(), longName.size());
        // One call whose largest piece equals the whole text proves the point without measuring
        // time, which would vary from machine to machine.
        EXPECT_EQ(count.feeds().calls, 1u);
        EXPECT_EQ(count.feeds().largest, headerText.size());
    }
    CategoryData data;
    data.currentVariant = header.nameOverride;
    // The thousand keys add many short elements to the one long attribute, so both kinds of bulk
    // go through the single call.
    for (int i = 0; i < 1000; ++i) data.hiddenKeys.push_back(L"v" + std::to_wstring(i));
    const std::string categoryText = category_data_text(data);
    {
        orvella_test::ExpatFeedCount count;
        CategoryData read;
        ASSERT_EQ(Parse(categoryText, read), CategoryDataResult::kRead);
        EXPECT_EQ(read.hiddenKeys.size(), 1000u);
        EXPECT_EQ(count.feeds().calls, 1u);
        EXPECT_EQ(count.feeds().largest, categoryText.size());
    }
    // A malformed text still tells where it fails.
    unsigned long line = 0, column = 0;
    CategoryData bad;
    // Half the text leaves the root unclosed, and "<<" is not well formed in any place, so this
    // parse has to fail.
    EXPECT_EQ(parse_category_data(categoryText.substr(0, categoryText.size() / 2) + "<<", bad, line, column),
              CategoryDataResult::kMalformed);
    // `line` starts at 0, so a value above 1 shows that the parser's real position was passed
    // back.
    EXPECT_GT(line, 1u);
}

} // namespace brushlib_test
