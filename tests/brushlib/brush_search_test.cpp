// The brush search: the metadata files (layout byte for byte, the values
// derived from the brush, hidden variants), the keyword matcher and the
// folder query, the client's order of events, and the result list.
#include "brushlib/brush_category_library.h"
#include "brushlib/brush_search_controller.h"
#include "brushlib/brush_search_metadata.h"
#include "brushlib/brush_search_query.h"
#include "brushlib/category_data.h"
#include "brushlib/current_variant.h"
#include "brushlib/library_opening.h"
#include "brushlib/variant_header.h"
#include "brushlib_fixture.h"
#include "platform/image/image_buffer.h"
#include "platform/strings/kvo_string.h"
#include "platform/strings/string_table.h"

#include <utf8proc.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>

namespace BrushDef = Zantiq::Orvella::BrushDef;

namespace brushlib_test {

using namespace Zantiq::Orvella::BrushLib::Search;
using Zantiq::Orvella::Platform::String::Table;

namespace {

// The string-table entries the metadata values come from.
const char* const kSearchStrings = R"(<?xml version="1.0" encoding="utf-8"?>
<strings>
	<category key="DabType"><string key="a" value="Circular" /><string key="b" value="Elliptic" /></category>
	<category key="StrokeType"><string key="a" value="Single" /></category>
	<category key="Method"><string key="m0" value="Buildup" /><string key="m1" value="Cover" /><string key="m2" value="" /><string key="m3" value="" /><string key="m4" value="" /><string key="m5" value="" /><string key="m6" value="" /><string key="m7" value="" /><string key="m8" value="" /><string key="m9" value="No Method" /></category>
	<category key="SubMethod"><string key="Soft Cover" value="Soft Cover" /></category>
	<category key="BrushExpression"><string key="Random" value="Random" /><string key="Pressure" value="Pressure" /></category>
	<category key="BrushBehaviorsMetadata"><string key="Impasto" value="Impasto" /><string key="Grain" value="Grain" /></category>
	<category key="SearchMetadataKeyMap"><string key="15.0" value="Orvella" /></category>
	<category key="NTS Search"><string key="InstallFolder" value="Index" /><string key="BrushesFolder" value="Brushes" /></category>
	<category key="Search"><string key="ResultDisplay_Brush" value="{brush} in {category}" /><string key="NoResults" value="None" /><string key="InProgress" value="Busy" /></category>
</strings>)";

// A definition that uses no expression and no behaviour: an eraser dab
// (no grain, no method).
BrushDef::BrushDefinition PlainBrush() {
    BrushDef::BrushDefinition b;
    b.radius = 4;
    // With this dab type the metadata text leaves the dab type, method and subcategory values
    // empty. Tests that need those values filled set another type first.
    b.dab_type = 6;
    b.pen_type = 35;
    return b;
}

// Remembers what a search told it, in order.
class RecordingDelegate : public SearchDelegate {
public:
    // Answering false asks for the results as one set, so the tests expect "results" and never
    // "one" between "began" and "ended".
    bool WantsIndividualResults() override { return false; }
    void SearchBegan() override { events.push_back("began"); }
    void IndividualSearchResultFound(const std::wstring&) override { events.push_back("one"); }
    void SearchResultSetFound(const std::vector<std::wstring>& found) override {
        events.push_back("results");
        // The paths are replaced, not appended, so after each set the delegate holds that set
        // alone, and an empty set clears what an earlier search left.
        paths = found;
    }
    void SearchEnded() override { events.push_back("ended"); }
    std::vector<std::string> events;
    std::vector<std::wstring> paths;
};

} // namespace

class BrushSearch : public BrushLibraryTest {
protected:
    void SetUp() override {
        BrushLibraryTest::SetUp();
        // The string table is shared through a static instance. It is finalized before the load
        // and again in TearDown, so the values the tests compare with, such as "Single" or "None",
        // come from kSearchStrings alone.
        Table::finalize();
        ASSERT_TRUE(Table::instance()->load(TKvoStringUTF8(scratch.write("search-strings.xml", kSearchStrings)), false,
                                            false));
        StartContents();
        RegisterBrushSearchIndex();
    }
    void TearDown() override {
        Table::finalize();
        BrushLibraryTest::TearDown();
    }
    // Cuts paths down to file names, so expectations do not depend on where the scratch folder
    // lies. Order and duplicates are kept, since some tests check the sorting and others the same
    // name found in two folders.
    std::vector<std::string> Names(const std::vector<std::wstring>& paths) {
        std::vector<std::string> names;
        for (const std::wstring& p : paths) names.push_back(std::filesystem::path(U(p)).filename().string());
        return names;
    }
};

TEST_F(BrushSearch, MetadataFileIsWrittenByteForByte) {
    BrushDef::BrushDefinition b = PlainBrush();
    // The layout is fixed to the byte: a byte order mark first, a tab before each newline, and no
    // newline after the last brace. The application name carries a leading space. An empty single
    // value still has its three tabs of indentation, while an empty list of expressions or
    // behaviours leaves a line with no indentation at all.
    const std::string expected =
        "\xEF\xBB\xBF{\t\n\tBrushFinderFile\t\n\t{\t\n"
        "\t\tbffversion\t\n\t\t[\t\n\t\t\t15.0\t\n\t\t]\t\n"
        "\t\tbfflanguage\t\n\t\t[\t\n\t\t\ten\t\n\t\t]\t\n"
        "\t\tbffappName\t\n\t\t[\t\n\t\t\t Orvella\t\n\t\t]\t\n"
        "\t\tbffcategory\t\n\t\t[\t\n\t\t\tPens\t\n\t\t]\t\n"
        "\t\tbffvariant\t\n\t\t[\t\n\t\t\tFine Tip\t\n\t\t]\t\n"
        "\t\tbffdabtype\t\n\t\t[\t\n\t\t\t\t\n\t\t]\t\n"
        "\t\tbffstroketype\t\n\t\t[\t\n\t\t\tSingle\t\n\t\t]\t\n"
        "\t\tbffmethod\t\n\t\t[\t\n\t\t\t\t\n\t\t]\t\n"
        "\t\tbffsubcategory\t\n\t\t[\t\n\t\t\t\t\n\t\t]\t\n"
        "\t\tbffsource\t\n\t\t[\t\n\t\t\t\t\n\t\t]\t\n"
        "\t\tbffexpressions\t\n\t\t[\t\n\t\n\t\t]\t\n"
        "\t\tbffbehaviors\t\n\t\t[\t\n\t\n\t\t]\t\n"
        "\t}\t\n}";
    EXPECT_EQ(BrushMetadata::metadataText(L"Pens", L"Fine Tip", b), expected);
    const std::string out = scratch / "out.txt";
    ASSERT_TRUE(BrushMetadata::writeBDefMetadataJSON(L"Pens", L"Fine Tip", b, W(out)));
    EXPECT_EQ(Read(out), expected);
    // The writer does not create missing parent folders; it returns false, so a caller has to make
    // the folder first.
    EXPECT_FALSE(BrushMetadata::writeBDefMetadataJSON(L"Pens", L"Fine Tip", b, W(scratch / "missing/dir/out.txt")));
    // A dab with methods: a method type without a submethod shows the empty key.
    b.dab_type = 1;
    const std::string methods = BrushMetadata::metadataText(L"Pens", L"Fine Tip", b);
    // Dab types count from zero: 1 gives the second DabType entry of kSearchStrings, "Elliptic".
    EXPECT_NE(methods.find("\t\tbffdabtype\t\n\t\t[\t\n\t\t\tElliptic\t\n"), std::string::npos);
    EXPECT_NE(methods.find("\t\tbffmethod\t\n\t\t[\t\n\t\t\tNo Method\t\n"), std::string::npos);
    EXPECT_NE(methods.find("\t\tbffsubcategory\t\n\t\t[\t\n\t\t\t??\t\n"), std::string::npos);
}

TEST_F(BrushSearch, ValuesFollowTheBrush) {
    struct Case {
        const char* what;
        void (*change)(BrushDef::BrushDefinition&);
        std::vector<std::string> expressions, behaviours;
    } cases[] = {
        {"plain", [](BrushDef::BrushDefinition&) {}, {}, {}},
        {"random size only", [](BrushDef::BrushDefinition& b) { b.radius_animator = 10; }, {"Random"}, {}},
        {"pressure twice, random", [](BrushDef::BrushDefinition& b) {
             // Two animators share the value 4, yet "Pressure" is expected once: expressions are
             // collected without duplicates. The expected order also has "Pressure" before
             // "Random", although the string table lists them the other way round.
             b.opacity_animator = 4;
             b.grain_animator = 4;
             b.dynamic_stamp_speckle_thickness_animator = 10;
         }, {"Pressure", "Random"}, {}},
        {"impasto", [](BrushDef::BrushDefinition& b) { b.z_drawing_mask = 3; }, {}, {"Impasto"}},
        {"a cloning method, its name missing from the table", [](BrushDef::BrushDefinition& b) { b.pen_type = 11; }, {},
         {"?Clone Color?"}},
    };
    // Each row changes a fresh PlainBrush, so no setting leaks from one case into the next. In the
    // last row pen type 11 leads to the behaviour key "Clone Color", which BrushBehaviorsMetadata
    // does not hold, so the key itself comes back between question marks.
    for (const Case& c : cases) {
        BrushDef::BrushDefinition b = PlainBrush();
        c.change(b);
        EXPECT_EQ(BrushMetadata::getBrushExpressions(b), c.expressions) << c.what;
        EXPECT_EQ(BrushMetadata::getBrushBehaviors(b), c.behaviours) << c.what;
    }
    BrushDef::BrushDefinition b = PlainBrush();
    const char name[] = "XQZ WQK Blur Brush";
    // The identifier is a counted string: byte 0 holds the length, here 18, and the characters
    // follow without a terminating zero. The expected key drops the first two words, "XQZ WQK ",
    // and turns the remaining space into an underscore: "Blur Brush" becomes "Blur_Brush".
    b.identifier[0] = sizeof name - 1;
    std::memcpy(b.identifier + 1, name, sizeof name - 1);
    EXPECT_EQ(BrushMetadata::getPluginKey(b), "Plugins|Blur_Brush");
    // Only the length byte changes; the old characters stay behind it. The identifier is now just
    // "XQZ", with nothing after the leading words, so the key is empty. Code that read past the
    // length would still find the brush name.
    b.identifier[0] = 3;
    EXPECT_EQ(BrushMetadata::getPluginKey(b), "");
    // Only the first entry spells out std::pair: the list's type is deduced from it and the other
    // braced entries are converted to that type. Pen types 45 and 46 are neighbours of which only
    // the first has a submethod key.
    for (auto [pen, key] : {std::pair{2, "Soft Cover"}, {35, ""}, {0, ""}, {46, ""}, {45, "Grainy Marker Soft Cover"}}) {
        b.pen_type = int16_t(pen);
        EXPECT_EQ(BrushMetadata::getBrushSubMethodKey(b), key) << pen;
    }
}

TEST_F(BrushSearch, UserLibraryFilesAreWrittenThenFound) {
    UserFile("Lib/Pens/Fine Tip.xml", VariantText(5));
    UserFile("Lib/Pens/c_Cached.xml", VariantText(5));
    UserFile("Lib/Pens/Hidden.xml", VariantText(5));
    UserFile("Lib/Pens/Broken.xml", "<not a brush");
    CategoryData data;
    data.currentVariant = L"Fine Tip";
    // Variants are hidden by key, which is the file name without its extension.
    data.hiddenKeys = {L"Hidden"};
    UserFile("Lib/Pens/Category.data", category_data_text(data));
    AppFile("Lib/Pens/Fine Tip.xml", VariantText(5));
    ASSERT_TRUE(open_brush_library(L"Lib", false));
    // Written: the plain and the hidden variant; the cached copy is left out
    // and the broken file is not counted.
    EXPECT_EQ(BrushMetadata::createCurrentUserBrushLibraryMetadata(W(userBrushes + "Lib/")), 2);
    // A hidden variant still gets a file and counts towards the two written, but the file holds
    // only the byte order mark, so no word can be found in it.
    EXPECT_EQ(Read(userBrushes + "Lib/Pens/Hidden.txt"), "\xEF\xBB\xBF");
    EXPECT_FALSE(std::filesystem::exists(userBrushes + "Lib/Pens/c_Cached.txt"));
    EXPECT_FALSE(std::filesystem::exists(userBrushes + "Lib/Pens/Broken.txt"));
    const std::string text = Read(userBrushes + "Lib/Pens/Fine Tip.txt");
    // The tabs before the name and the tab and newline after it pin down the whole value line. A
    // longer name that merely contains these words would not pass.
    EXPECT_NE(text.find("\t\t\tFine Tip\t\n"), std::string::npos);
    EXPECT_NE(text.find("\t\t\tPens\t\n"), std::string::npos);

    // The application's variants go to the index folder beside the workspaces.
    EXPECT_EQ(BrushMetadata::createCurrentInstalledBrushLibraryMetadata(), 1);
    const std::wstring index = BrushMetadata::GetCurrentBrushLibraryInstalledSearchIndexPath();
    // "Index" and "Brushes" are the InstallFolder and BrushesFolder strings of the test's table,
    // and "Lib" is the open library. Only this part of the path is compared, because what comes
    // before it depends on the scratch folder.
    EXPECT_NE(index.find(L" Config/Index/Brushes/Lib"), std::wstring::npos) << U(index);
    EXPECT_TRUE(std::filesystem::exists(U(index) + "/Pens/Fine Tip.txt"));

    // Both scopes hold "Fine Tip.txt": each file is found, the user's first
    // only by its path.
    RecordingDelegate delegate;
    // The words are matched without regard to case and may stand in different values: "fine" is in
    // the variant's name, "PENS" in its category. The double space adds an empty keyword, which
    // matches everything and so does not narrow the result.
    EXPECT_TRUE(SearchClient(&delegate).UpdateSearchQuery(L"fine  PENS"));
    EXPECT_EQ(delegate.events, (std::vector<std::string>{"began", "results", "ended"}));
    EXPECT_EQ(Names(delegate.paths), (std::vector<std::string>{"Fine Tip.txt", "Fine Tip.txt"}));
    // A search without a delegate, or without a folder to search, is refused with false.
    EXPECT_FALSE(SearchClient().UpdateSearchQuery(L"fine"));
    EXPECT_FALSE(SearchClient::UpdateSearchQuery({}, L"fine", &delegate));
}

TEST_F(BrushSearch, InstalledIndexTakesEachVariantsNameFromTheFirstHeaderThatIsAFile) {
    for (const char* variant : {"Fine", "Wide", "Odd", "Dry", "Gone"})
        AppFile(std::string("Lib/Pens/") + variant + ".xml", VariantText(5));
    // The user's cached header before the user's own, the application's last;
    // a folder where a header belongs is no header.
    UserFile("Lib/Pens/c_Fine.header", BrushVariantHeader{L"Cached Fine", true}.text());
    UserFile("Lib/Pens/Fine.header", BrushVariantHeader{L"User Fine", true}.text());
    AppFile("Lib/Pens/Fine.header", BrushVariantHeader{L"App Fine", true}.text());
    AppFile("Lib/Pens/Wide.header", BrushVariantHeader{L"App Wide", true}.text());
    // A folder takes the place of the user's header for Odd. A lookup that only asked whether the
    // path exists would stop here and never reach the application's header.
    std::filesystem::create_directories(userBrushes + "Lib/Pens/Odd.header");
    AppFile("Lib/Pens/Odd.header", BrushVariantHeader{L"App Odd", true}.text());
    // The user's category data hides a variant and names the category.
    CategoryData data;
    data.hiddenKeys = {L"Gone"};
    data.nameOverride = L"My Pens";
    UserFile("Lib/Pens/Category.data", category_data_text(data));
    ASSERT_TRUE(open_brush_library(L"Lib", false));

    // The hidden variant counts too: all five application variants get an index file, and the one
    // for Gone holds just the byte order mark.
    ASSERT_EQ(BrushMetadata::createCurrentInstalledBrushLibraryMetadata(), 5);
    // The index folder is named after the category's key, "Pens", although the text inside the
    // files shows the overriding name "My Pens".
    const std::string index = U(BrushMetadata::GetCurrentBrushLibraryInstalledSearchIndexPath()) + "/Pens/";
    // Fine has three headers and takes the cached one. Wide has only the application's, and Odd
    // falls through to the application's past the folder. Dry has no header, so its key serves as
    // its name.
    const struct {
        const char* file;
        const char* name;
    } shown[] = {{"Fine", "Cached Fine"}, {"Wide", "App Wide"}, {"Odd", "App Odd"}, {"Dry", "Dry"}};
    for (const auto& v : shown) {
        const std::string text = Read(index + v.file + ".txt");
        EXPECT_NE(text.find(std::string("\t\t\t") + v.name + "\t\n"), std::string::npos) << v.file;
        EXPECT_NE(text.find("\t\t\tMy Pens\t\n"), std::string::npos) << v.file;
    }
    EXPECT_EQ(Read(index + "Gone.txt"), "\xEF\xBB\xBF");
}

TEST_F(BrushSearch, QueryMatchesEveryKeywordFoldedOnceSortedByName) {
    const std::string root = scratch.folder("scope");
    // The literals are split because a hex escape takes in every hex digit that follows: without
    // the break, the "C" of "Crème" and the last "e" of "Brûlée" would become part of the escapes
    // before them.
    scratch.write("scope/b.txt", "\xEF\xBB\xBF" "Cr\xC3\xA8me Br\xC3\xBBl\xC3\xA9" "e");
    scratch.write("scope/sub/A.TXT", "CREME brulee and more");
    // Holds both words but has another extension; only text files are searched, with the extension
    // in either case, as A.TXT shows.
    scratch.write("scope/c.md", "creme brulee");
    scratch.write("scope/d.txt", "creme only");
    // The bytes FF and FE never occur in UTF-8, so this file is left out even though both words
    // are in it. The count of 16 covers the 15 bytes of text and the literal's terminating zero.
    scratch.write("scope/e.txt", std::string("creme brulee \xFF\xFE", 16));
    scratch.write("scope/f.txt", "it's creme brulee");
    // The words come first and the padding alone reaches the limit, so the file is twelve bytes
    // too large and is skipped whole, not searched up to the limit.
    scratch.write("scope/big.txt", "creme brulee" + std::string(kMaxSearchedFileBytes, ' '));
    // The same folder twice still gives each file once.
    const std::vector<std::wstring> scopes = {W(root), W(root + "/sub/"), W(scratch / "missing")};
    // The keywords may come in any order, and the scope that does not exist is passed over without
    // failing the query.
    EXPECT_EQ(Names(RunMetadataQuery(scopes, "brulee creme")), (std::vector<std::string>{"A.TXT", "b.txt", "f.txt"}));
    EXPECT_EQ(Names(RunMetadataQuery(scopes, "crème  BRÛLÉE")), (std::vector<std::string>{"A.TXT", "b.txt", "f.txt"}));
    EXPECT_EQ(Names(RunMetadataQuery(scopes, "it\\'s")), (std::vector<std::string>{"f.txt"}));
    // The question mark stands for one character, and "only" narrows the match to d.txt.
    EXPECT_EQ(Names(RunMetadataQuery(scopes, "cr?me only")), (std::vector<std::string>{"d.txt"}));
    EXPECT_TRUE(RunMetadataQuery(scopes, "absent").empty());

    // Adjacent spaces are not merged: each gap gives an empty keyword, and an empty query gives
    // one empty keyword, not an empty list.
    EXPECT_EQ(SplitKeywords("a  b"), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(SplitKeywords(""), (std::vector<std::string>{""}));
    // A quote reaches the matcher escaped and stands for itself.
    RecordingDelegate delegate;
    EXPECT_TRUE(SearchClient::UpdateSearchQuery({W(root)}, L"it's", &delegate));
    EXPECT_EQ(Names(delegate.paths), (std::vector<std::string>{"f.txt"}));
    // The stale path shows that a search without matches still delivers its empty set; had the
    // delegate not been called, the path would remain.
    delegate.paths.push_back(L"stale");
    EXPECT_TRUE(SearchClient::UpdateSearchQuery({W(root)}, L"nothing-like-this", &delegate));
    EXPECT_TRUE(delegate.paths.empty());
}

TEST_F(BrushSearch, KeywordPatterns) {
    struct Case {
        const char* pattern;
        const char* text;
        bool matches;
    } cases[] = {
        {"", "", true},          {"oil", "Real Oil", true},   {"o*l", "Real Oil", true},
        {"o?l", "Real Oil", true}, {"x*", "Real Oil", false}, {"\\*", "a*b", true},
        {"\\*", "ab", false},    {"ÉTÉ", "ete", true},        {"**", "", true},
        {"a*b*c", "aXbYc", true}, {"a*b*c", "aXbY", false},
    };
    // A pattern folds itself, while the text must be folded beforehand: "ÉTÉ" finds "ete". It may
    // match anywhere in the text, with "*" for any run of characters, even none, and "?" for
    // exactly one. "a*b*c" fails on "aXbY" because no "c" follows the "b".
    for (const Case& c : cases) {
        std::u32string text;
        ASSERT_TRUE(FoldForSearch(c.text, text));
        EXPECT_EQ(KeywordPattern(c.pattern).matches(text), c.matches) << c.pattern << " in " << c.text;
    }
}

namespace {

// Whether the text holds every keyword, every byte through utf8proc's full
// folding: what the search's byte path for ASCII text has to agree with.
bool FullyFoldedMatch(std::string text, const std::string& query) {
    // compare stops at the end of the text, so a text shorter than three bytes is handled too and
    // simply keeps its bytes.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
    utf8proc_uint8_t* mapped = nullptr;
    // Decomposing splits "É" into a letter and its accent, stripping marks drops the accent, and
    // case folding makes the letter small, which leaves "e". Patterns and texts only meet if both
    // went through the same steps.
    const auto options = utf8proc_option_t(UTF8PROC_STABLE | UTF8PROC_DECOMPOSE | UTF8PROC_CASEFOLD |
                                           UTF8PROC_STRIPMARK | UTF8PROC_IGNORE);
    const utf8proc_ssize_t length = utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(text.data()),
                                                 utf8proc_ssize_t(text.size()), &mapped, options);
    // utf8proc_map returns a negative value for invalid UTF-8. Such a text matches no query, not
    // even an empty one.
    if (length < 0) return false;
    std::u32string folded;
    for (utf8proc_ssize_t i = 0; i < length;) {
        utf8proc_int32_t c = 0;
        i += utf8proc_iterate(mapped + i, length - i, &c);
        folded.push_back(char32_t(c));
    }
    // utf8proc allocates the mapped text with malloc and leaves it to the caller to free.
    std::free(mapped);
    for (const std::string& word : SplitKeywords(query))
        if (!KeywordPattern(word).matches(folded)) return false;
    return true;
}

} // namespace

TEST_F(BrushSearch, ByteMatchingAgreesWithFullFolding) {
    // The texts cover plain ASCII, accents, broken UTF-8, a byte order mark alone and no bytes at
    // all. The one with a zero byte inside is given its length of 9, as the literal would
    // otherwise end after "air".
    const std::string texts[] = {
        "Fine Airbrush\tSoft Cover\t\n",
        "fINE aIRBRUSH sOFT",
        "\xEF\xBB\xBF" "{\t\n\tBrushFinderFile\t\n\t\tAirbrush\t\n\t\tPressure\t\n}",
        "Cr\xC3\xA8me Br\xC3\xBBl\xC3\xA9" "e airbrush",
        "\xEF\xBB\xBF" "\xC3\x89T\xC3\x89 Pinceau",
        "airbrush \xFF\xFE",        // invalid UTF-8
        "airbrush \xC3",            // cut inside a character
        "\xEF\xBB\xBF" "AIR\xC0\xAF", // an overlong form
        "soft\nround\tpressure",
        std::string("air\0brush", 9),
        "",
        "\xEF\xBB\xBF",
        "\xE2\x84\xAA" "elvin \xEF\xAC\x81ne", // the Kelvin sign and the "fi" ligature fold to letters
        "a*b?c\\d it's",
    };
    const std::string queries[] = {
        "AIRBRUSH", "airbrush", "soft round", "cr\xC3\xA8me  BR\xC3\x9BL\xC3\x89" "E", "CREME", "\xC3\xA9t\xC3\xA9",
        "kelvin fine", "a?r*sh", "air*", "\\*b", "it\\'s", "", " ", "x", "\xE6\x97\xA5", "pressure SOFT", "*",
        "brush?", "?",
    };
    const std::string root = scratch.folder("fold");
    std::vector<std::string> names;
    for (size_t i = 0; i < std::size(texts); ++i) {
        // The names run from f10 to f23, with odd indexes getting the upper-case extension. Every
        // third file, starting with the first, lies two folders down, so the query has to descend
        // to find it.
        names.push_back("f" + std::to_string(10 + i) + (i % 2 ? ".TXT" : ".txt"));
        scratch.write("fold/" + std::string(i % 3 ? "" : "deep/er/") + names.back(), texts[i]);
    }
    // A link to a file counts as the file; a link to a folder is not followed.
    std::filesystem::create_symlink(root + "/f11.TXT", root + "/link.txt");
    // This file would match "airbrush", so following the folder link would add a name that no
    // query expects.
    scratch.write("outside/hidden.txt", "airbrush");
    std::filesystem::create_directory_symlink(scratch.folder("outside"), root + "/deep/away");

    size_t matched = 0;
    for (const std::string& query : queries) {
        std::vector<KeywordPattern> keywords;
        for (const std::string& word : SplitKeywords(query)) keywords.emplace_back(word);
        std::set<std::string> expected;
        for (size_t i = 0; i < std::size(texts); ++i) {
            const bool match = FullyFoldedMatch(texts[i], query);
            // The matcher is checked on the text in memory first; the same answers then form the
            // set of files the folder query has to return.
            EXPECT_EQ(TextMatchesKeywords(texts[i], keywords), match) << "query '" << query << "' text " << i;
            if (match) expected.insert(names[i]);
            matched += match;
        }
        // The link has the contents of f11.TXT, so it is expected exactly when that file is.
        if (expected.count("f11.TXT")) expected.insert("link.txt");
        const std::vector<std::string> found = Names(RunMetadataQuery({W(root)}, query));
        EXPECT_EQ(std::set<std::string>(found.begin(), found.end()), expected) << "query '" << query << "'";
        // Comparing sets hides duplicates; the count shows whether a file was returned twice.
        EXPECT_EQ(found.size(), expected.size()) << "query '" << query << "'";
    }
    // Two matchers that both rejected everything would agree as well, so more than 40 of the 266
    // pairs of text and query have to match.
    EXPECT_GT(matched, 40u); // the table reaches both answers
}

TEST_F(BrushSearch, ResultsOneItemPerVariantOrderedHiddenCategoriesLeftOut) {
    AppFile("Lib/Pens/Fine.xml", VariantText(5));
    AppFile("Lib/Pens/Wide.xml", VariantText(5));
    AppFile("Lib/acrylics/Dry.xml", VariantText(5));
    AppFile("Lib/Secret/Sly.xml", VariantText(5));
    for (const char* icon : {"Lib/Pens.jpg", "Lib/Secret.jpg"}) AppFile(icon, "not a picture");
    Zantiq::Orvella::Platform::ImageBuffer picture;
    picture.makeSolidPicture(4, 4, 0xFF336699u);
    ASSERT_TRUE(picture.saveToJPG(TKvoStringUTF8(W(scratch.folder("app/Resources/Brushes/Lib") + "/acrylics.jpg"))));
    UserFile("Lib/Pens/c_Fine.xml", VariantText(6));
    ASSERT_TRUE(open_brush_library(L"Lib", false));
    BrushCategoryLibrary* categories = BrushCategoryLibrary::Current(state);
    ASSERT_NE(categories, nullptr);
    ASSERT_NE(categories->GetItem(L"Secret"), nullptr);
    categories->GetItem(L"Secret")->SetVisible(false);
    // Hiding a category does not keep it out of the index: Sly is among the four files written,
    // and is left out only when the results are listed.
    ASSERT_EQ(BrushMetadata::createCurrentInstalledBrushLibraryMetadata(), 4);
    // The user's cached copy of Fine governs it; Wide's user file no longer
    // says "Circular", so its index file does not count.
    ASSERT_TRUE(BrushMetadata::writeCachedVariantMetadataJSON(L"Pens", L"Fine"));
    ASSERT_TRUE(BrushMetadata::writeCachedVariantMetadataJSON(L"Pens", L"Wide"));
    const std::string wide = userBrushes + "Lib/Pens/c_Wide.txt";
    std::string text = Read(wide);
    // The variant's name in the user's file becomes "Thin", while the index file still says
    // "Wide". Since the user's file decides, the search for "Wide" further down finds nothing.
    text.replace(text.find("Wide\t"), 4, "Thin");
    scratch.write(wide.substr(scratch.path().size() + 1), text);

    SearchController& search = SearchController::Instance();
    search.SearchBegan();
    search.query().setValue(L"\t", nullptr);  // two empty keywords: everything
    auto& list = search.results();
    std::vector<std::string> shown;
    for (unsigned long i = 0; i < list.count(); ++i) shown.push_back(U(list.getKeyAtIndex(i)->GetKey()));
    // Fine has both an index file and a user file but is listed once. Wide keeps its key although
    // its text now says "Thin", and "acrylics" comes before "Pens" because case is ignored.
    EXPECT_EQ(shown, (std::vector<std::string>{"acrylics|Dry", "Pens|Fine", "Pens|Wide"}));
    // The display name is the ResultDisplay_Brush string with its two placeholders filled in.
    EXPECT_EQ(U(list.getKeyAtIndex(1)->GetDisplayName()), "Fine in Pens");
    EXPECT_EQ(list.getSelectedIndex(), Zantiq::Orvella::DataBinding::NoSelection);

    // Setting the query value runs the search before it returns, so the list can be checked at
    // once.
    search.query().setValue(L"Wide", nullptr);
    ASSERT_EQ(list.count(), 1u);
    EXPECT_EQ(list.getKeyAtIndex(0)->GetType(), "not_valid");
    // An empty query keeps the list; no match shows the no-results item.
    search.query().setValue(L"", nullptr);
    EXPECT_EQ(list.count(), 1u);
    search.query().setValue(L"nothing-matches-this", nullptr);
    ASSERT_EQ(list.count(), 1u);
    EXPECT_EQ(list.getKeyAtIndex(0)->GetType(), "not_valid");
    EXPECT_EQ(search.GetSearchItem(L""), nullptr);

    // Choosing a result makes it the current brush.
    search.query().setValue(L"Dry", nullptr);
    ASSERT_EQ(list.count(), 1u);
    ASSERT_NE(search.GetSearchItem(L"brush-variants|Lib|acrylics|Dry"), nullptr);
    // The category's icon, encoded once; a category without a readable one has none.
    unsigned long size = 0;
    const unsigned char* icon = list.getKeyAtIndex(0)->GetIcon(size);
    ASSERT_NE(icon, nullptr);
    EXPECT_GT(size, 2u);
    // A JPEG stream starts with the byte FF.
    EXPECT_EQ(icon[0], 0xFF);
    EXPECT_EQ(list.getKeyAtIndex(0)->GetIcon(size), icon);
    EXPECT_EQ(BrushSearchItem(W(userBrushes + "Lib/Pens/c_Fine.txt")).GetIcon(size), nullptr);
    // Names outside ASCII are read from the path's bytes, whatever the locale.
    EXPECT_EQ(BrushSearchItem(W(userBrushes + "Lib/\u00d6lfarben/c_Pinsel \u00fc.txt")).GetKey(),
              L"\u00d6lfarben|Pinsel \u00fc");
    // Selecting the entry is what installs the brush: the category and variant below change
    // without any further call.
    list.setSelectedIndex(0);
    // The streamed message is evaluated only when the expectation fails, so front is never called
    // on an empty list.
    EXPECT_TRUE(host.reports.empty()) << host.reports.front();
    EXPECT_EQ(U(state.installed_category), "acrylics");
    EXPECT_EQ(U(state.installed_variant), "Dry");
}

TEST_F(BrushSearch, ResultOrderIgnoresAsciiCase) {
    // By plain character codes "Banana" would come first, since capitals sort before small
    // letters.
    EXPECT_EQ(SearchController::CompareResultsCaseInsensitive(L"apple", L"Banana"), -1);
    EXPECT_EQ(SearchController::CompareResultsCaseInsensitive(L"PEN", L"pen"), 0);
    // When one name begins with the whole of the other, the longer one comes after it.
    EXPECT_EQ(SearchController::CompareResultsCaseInsensitive(L"pens", L"Pen"), 1);
}

} // namespace brushlib_test
