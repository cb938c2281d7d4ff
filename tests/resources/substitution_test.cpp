// Tests of the string substitution service: tag form and parsing, the pair
// and tag lookups with their fallbacks in every output form, overrides, the
// legacy name search, the substitution pair of brush variant files, and the
// substitution resource file.
#include "resources/substitution.h"

#include "indexed_strings_fixture.h"

#include "platform/strings/string_conversions.h"
#include "resources/resource_manager.h"
#include "resources/reverse_lookup.h"
#include "resources/string_lists.h"
#include "support/expat_feeds.h"

#include <cstring>
#include <vector>

namespace {

using namespace orvella_test;

CStringSubstitution& service() {
    return *CStringSubstitution::getInstance();
}

// A 256-byte heap buffer pre-filled with a length-prefixed text.
std::vector<unsigned char> buffer256(const std::string& initial = "") {
    std::vector<unsigned char> b(256, 0);
    const std::string p = pstr(initial);
    std::memcpy(b.data(), p.data(), p.size());
    return b;
}

// ---- tags ----

TEST(SubstitutionTag, Format) {
    EXPECT_EQ(CStringSubstitution::formatTag(17500, 1), "<str t=17500 i=001>");
    EXPECT_EQ(CStringSubstitution::formatTag(17000, 42), "<str t=17000 i=042>");
    EXPECT_EQ(CStringSubstitution::formatTag(5, 0), "<str t=00005 i=000>");
    EXPECT_EQ(CStringSubstitution::formatTag(-1, 2), "<str t=-0001 i=002>");
    EXPECT_EQ(CStringSubstitution::formatTag(17500, 1000), "<str t=17500 i=1000>");
}

TEST(SubstitutionTag, GetTags) {
    struct Case {
        const char* key;
        bool ok;
        short list, index;
    } const cases[] = {
        {"<str t=17500 i=001>", true, 17500, 1},
        {"<str t=17500 i=001>Basic Paper</str>", true, 17500, 1},
        {"<str t=-0001 i=002>", true, -1, 2},
        {"<str t=00005 i=1000>", true, 5, 100}, // at most 3 index digits
        {"<str t=17500 i=001", true, 17500, 1}, // the ">" is not checked
        {"<str t=abc i=001>", false, -1, -1},
        {"<str t=17500 x=001>", false, 17500, -1},
        {" <str t=17500 i=001>", false, -1, -1},
        {"<STR t=17500 i=001>", false, -1, -1},
        {"<str t=", false, -1, -1},
        {"", false, -1, -1},
    };
    CStringSubstitution subst;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        short list = -1, index = -1;
        EXPECT_EQ(subst.getTags(c.key, list, index), c.ok);
        EXPECT_EQ(list, c.list);
        EXPECT_EQ(index, c.index);
    }
}

TEST(SubstitutionTag, EmbeddedString) {
    CStringSubstitution subst;
    std::wstring out = L"kept";
    // 25 characters or fewer: out untouched.
    EXPECT_TRUE(subst.getEmbeddedString("<str t=17500 i=001></str>", out));
    EXPECT_EQ(out, L"kept");
    out.clear();
    EXPECT_FALSE(subst.getEmbeddedString("<str t=17500 i=001></str>", out));
    // 26 characters: one stored character.
    EXPECT_TRUE(subst.getEmbeddedString("<str t=17500 i=001>X</str>", out));
    EXPECT_EQ(out, L"X");
    // Characters, not bytes, are counted.
    EXPECT_TRUE(subst.getEmbeddedString("<str t=17500 i=001>Papier gr\xC3\xA9</str>", out));
    EXPECT_EQ(out, L"Papier gr\u00E9");
    out = L"kept";
    EXPECT_TRUE(subst.getEmbeddedString(nullptr, out));
    EXPECT_EQ(out, L"kept");
}

// ---- lookups ----

using Substitution = IndexedStrings;

TEST_F(Substitution, TagLookupFallbacks) {
    struct Case {
        const char* key;
        bool ok;
        std::wstring text;
    } const cases[] = {
        {"<str t=17500 i=001>", true, L"Basic Paper"},
        // The entry wins over the stored text.
        {"<str t=17500 i=003>Old Name</str>", true, L"Hot Press"},
        // Missing entry, no stored text: the marker of the unpadded pair.
        {"<str t=17500 i=099>", true, L"?17500_99?"},
        {"<str t=17500 i=099></str>", true, L"?17500_99?"},
        // Missing entry with a stored text and six closing characters.
        {"<str t=17500 i=099>Old Paper</str>", true, L"Old Paper"},
        {"<str t=17500 i=099>Old Paper123456", true, L"Old Paper"},
        // Not a tag: false, the key itself.
        {"Basic Paper", false, L"Basic Paper"},
        {"<str t=oops>", false, L"<str t=oops>"},
        {"", false, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        std::wstring wide = L"previous";
        EXPECT_EQ(service().getDisplayString(std::string(c.key), wide), c.ok);
        EXPECT_EQ(wide, c.text);

        std::string narrow = "previous";
        EXPECT_EQ(service().getDisplayString(std::string(c.key), narrow), c.ok);
        EXPECT_EQ(narrow, w_to_mb(c.text));

        std::vector<unsigned char> p = buffer256("previous");
        const std::string key = pstr(c.key);
        EXPECT_EQ(service().getDisplayString(bytes(key), p.data()), c.ok);
        EXPECT_EQ(fromPstr(p.data()), w_to_mb(c.text));

        std::vector<unsigned char> cut = buffer256("previous");
        EXPECT_EQ(service().getDisplayString(utf8(c.key), cut.data()), c.ok);
        EXPECT_EQ(fromPstr(cut.data()), w_to_mb(c.text));
    }
}

TEST_F(Substitution, TagWithoutEntryGivesMarkerOfUnpaddedPair) {
    ScratchFolder empty;
    ScopedEnv resources{"ORVELLA_RESOURCES", empty.path().c_str()};
    std::wstring text;
    EXPECT_TRUE(service().getDisplayString(std::string("<str t=17500 i=001>"), text));
    EXPECT_EQ(text, L"?17500_1?");
    EXPECT_TRUE(
        service().getDisplayString(std::string("<str t=17500 i=001>Basic Paper</str>"), text));
    EXPECT_EQ(text, L"Basic Paper");
}

TEST_F(Substitution, OverLongDisplayStrings) {
    const std::string stored(300, 'S');
    const std::string tag = "<str t=17500 i=099>" + stored + "</str>";
    // The program-string form cuts to 255 bytes.
    std::vector<unsigned char> cut = buffer256();
    EXPECT_TRUE(service().getDisplayString(utf8(tag), cut.data()));
    EXPECT_EQ(cut[0], 255);
    EXPECT_EQ(fromPstr(cut.data()), std::string(255, 'S'));
    // The wide form keeps all of it.
    std::wstring wide;
    EXPECT_TRUE(service().getDisplayString(tag, wide));
    EXPECT_EQ(wide, std::wstring(300, L'S'));
    // A length-prefixed key cannot hold the tag; a stored text that
    // makes the result too long for a length-prefixed string leaves it empty.
    const std::string shortTag = "<str t=17500 i=099>" + std::string(230, 'T') + "</str>";
    ASSERT_LE(shortTag.size(), 255u);
    std::vector<unsigned char> p = buffer256("previous");
    EXPECT_TRUE(service().getDisplayString(bytes(pstr(shortTag)), p.data()));
    EXPECT_EQ(fromPstr(p.data()), std::string(230, 'T'));
    loadTestEntries();
    std::vector<unsigned char> tooLong = buffer256("previous");
    EXPECT_TRUE(service().getDisplayString(bytes(pstr("<str t=00008 i=002>")), tooLong.data()));
    EXPECT_EQ(tooLong[0], 0);
}

TEST_F(Substitution, PairLookup) {
    loadTestEntries();
    std::wstring wide = L"previous";
    EXPECT_TRUE(service().getDisplayString(17500, 2, std::string(), wide));
    EXPECT_EQ(wide, L"Artists Canvas");

    // Missing: false, the marker written (wide and length-prefixed forms).
    wide = L"previous";
    EXPECT_FALSE(service().getDisplayString(17500, 99, std::string("Lost"), wide));
    EXPECT_EQ(wide, L"?17500_99?");
    std::vector<unsigned char> p = buffer256("previous");
    EXPECT_FALSE(service().getDisplayString(17500, 99, static_cast<const unsigned char*>(nullptr),
                                            p.data()));
    EXPECT_EQ(fromPstr(p.data()), "?17500_99?");
    // The narrow form stays untouched on failure.
    std::string narrow = "previous";
    EXPECT_FALSE(service().getDisplayString(17500, 99, std::string(), narrow));
    EXPECT_EQ(narrow, "previous");
    EXPECT_TRUE(service().getDisplayString(17503, 2, std::string(), narrow));
    EXPECT_EQ(narrow, "Spectrum");

    // An empty entry: true, output kept.
    wide = L"previous";
    EXPECT_TRUE(service().getDisplayString(8, 1, std::string(), wide));
    EXPECT_EQ(wide, L"previous");
    p = buffer256("previous");
    EXPECT_TRUE(service().getDisplayString(8, 1, bytes(pstr("x")), p.data()));
    EXPECT_EQ(fromPstr(p.data()), "previous");
    narrow = "previous";
    EXPECT_TRUE(service().getDisplayString(8, 1, std::string(), narrow));
    EXPECT_EQ(narrow, "previous");
}

TEST_F(Substitution, OverridesWin) {
    CStringSubstitution& s = service();
    EXPECT_FALSE(s.isOverrideKey(L"Mystery"));
    s.setDisplayString(L"Mystery", L"Shown");
    s.setDisplayString(L"Mystery", L"Shown Again");
    EXPECT_TRUE(s.isOverrideKey(L"Mystery"));
    std::wstring value = L"untouched";
    EXPECT_FALSE(s.getOverrideValue(L"mystery", value));
    EXPECT_EQ(value, L"untouched");
    EXPECT_TRUE(s.getOverrideValue(L"Mystery", value));
    EXPECT_EQ(value, L"Shown Again");

    // A pair lookup whose legacy text is the key: the override, even though
    // the table lacks the entry.
    std::wstring wide;
    EXPECT_TRUE(s.getDisplayString(17500, 99, std::string("Mystery"), wide));
    EXPECT_EQ(wide, L"Shown Again");
    std::vector<unsigned char> p = buffer256();
    EXPECT_TRUE(s.getDisplayString(17500, 99, bytes(pstr("Mystery")), p.data()));
    EXPECT_EQ(fromPstr(p.data()), "Shown Again");

    // A tag as the key overrides the tag lookup.
    s.setDisplayString(L"<str t=17500 i=001>", L"Tagged");
    EXPECT_TRUE(s.getDisplayString(std::string("<str t=17500 i=001>"), wide));
    EXPECT_EQ(wide, L"Tagged");
}

TEST_F(Substitution, LookupsRecordNameAndKey) {
    CReverseLookup lookup;
    const std::string key = pstr("<str t=17500 i=004>");
    std::vector<unsigned char> out = buffer256();
    EXPECT_TRUE(service().getDisplayString(bytes(key), out.data(), lookup));
    EXPECT_EQ(fromPstr(out.data()), "Cold Press");

    std::wstring wide;
    const std::string key2 = pstr("<str t=17504 i=001>");
    EXPECT_TRUE(service().getDisplayString(bytes(key2), wide, lookup));
    EXPECT_EQ(wide, L"Tartan");

    service().setDisplayString(L"<str t=17000 i=077>", L"Acorns", lookup);

    struct Case {
        const char* name;
        const char* key;
    } const cases[] = {
        {"Cold Press", "<str t=17500 i=004>"},
        {"Tartan", "<str t=17504 i=001>"},
        {"Acorns", "<str t=17000 i=077>"},
        {"Never Shown", "Never Shown"},
    };
    for (const Case& c : cases) {
        std::vector<unsigned char> found = buffer256();
        lookup.getKey(bytes(pstr(c.name)), found.data());
        EXPECT_EQ(fromPstr(found.data()), c.key) << c.name;
    }
}

// ---- legacy names ----

TEST_F(Substitution, ConvertLegacyName) {
    struct Case {
        const char* name;
        StringSubtitutionTableIDs list;
        bool found;
        const char* result;
    } const cases[] = {
        {"Hot Press", kPaperNameTable, true, "<str t=17500 i=003>"},
        {"Basic Paper", kPaperNameTable, true, "<str t=17500 i=001>"},
        {"Pine Cones", kNozzleNameTable, true, "<str t=17000 i=004>"},
        {"Sunset", kGradientNameTable, true, "<str t=17503 i=003>"},
        {"Herringbone", kWeaveNameTable, true, "<str t=17504 i=002>"},
        {"hot press", kPaperNameTable, false, "hot press"}, // case counts
        {"Hot Press ", kPaperNameTable, false, "Hot Press "},
        {"Tartan", kPaperNameTable, false, "Tartan"},
        {"", kPaperNameTable, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TKvoStringUTF8 name = utf8(c.name);
        EXPECT_EQ(CStringSubstitution::ConvertLegacyName(name, c.list), c.found);
        EXPECT_EQ(std::string(name.GetUTF8()), c.result);
    }
    // A name with no length-prefixed form matches nothing.
    TKvoStringUTF8 longName = utf8(std::string(300, 'x'));
    EXPECT_FALSE(CStringSubstitution::ConvertLegacyName(longName, kPaperNameTable));
    EXPECT_EQ(longName.Length(), 300u);
}

TEST_F(Substitution, LegacySearchStopsAtFirstGap) {
    loadTestEntries();
    struct Case {
        const char* name;
        short list;
        bool found;
        const char* tag;
    } const cases[] = {
        {"Alpha", 5, true, "<str t=00005 i=001>"},
        {"Twice", 5, true, "<str t=00005 i=002>"}, // the lower index wins
        {"Beyond the gap", 5, false, ""},          // entry 4 is missing
        {"Later", 6, false, ""},                   // entry 1 is empty
        {"Second only", 7, false, ""},             // entry 1 is missing
        {"Negative list", -5, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TKvoStringUTF8 key = utf8("previous");
        EXPECT_EQ(service().getKeyFromLegacyString(utf8(c.name), c.list, key), c.found);
        EXPECT_EQ(std::string(key.GetUTF8()), c.tag);

        std::vector<unsigned char> p = buffer256("previous");
        EXPECT_EQ(service().getKeyFromLegacyString(bytes(pstr(c.name)), c.list, p.data()), c.found);
        EXPECT_EQ(fromPstr(p.data()), c.tag);
    }
    std::vector<unsigned char> p = buffer256("previous");
    EXPECT_FALSE(service().getKeyFromLegacyString(nullptr, 5, p.data()));
    EXPECT_EQ(p[0], 0);
}

// ---- brush variant files ----

TEST(SubstitutionIndex, BrushVariantFiles) {
    struct Case {
        const char* file;
        bool ok;
        short list, index;
    } const cases[] = {
        {"variant_full.xml", true, 17500, 3},
        {"variant_several.xml", true, 2, 5},
        {"variant_late.xml", true, 17503, 42},
        {"variant_latin1.xml", true, 17000, 4},
        // Both numbers known in a piece that then fails: stored, false.
        {"variant_broken_after.xml", false, 17504, 2},
        {"variant_table_only.xml", false, -7, -7},
        {"variant_broken_before.xml", false, -7, -7},
        {"no_such_variant.xml", false, -7, -7},
    };
    CStringSubstitution subst;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        short list = -7, index = -7;
        EXPECT_EQ(subst.getSubstitutionIndex(utf8(dataPath(c.file)), list, index), c.ok);
        EXPECT_EQ(list, c.list);
        EXPECT_EQ(index, c.index);
    }
}

// Expat scans an unfinished token again with every piece it is given: the
// file reaches it in one call, so a long attribute costs time linear in its
// length, and the numbers after it are still found.
TEST(SubstitutionIndex, TheFileReachesExpatWhole) {
    ScratchFolder folder;
    const std::string text = "<?xml version=\"1.0\"?>\n<brush-variant>\n<format-control-parameters variant-name=\"" +
                             std::string(300000, 'v') +
                             "\" substitution-table=\"17001\" substitution-index=\"9\"/>\n</brush-variant>\n";
    folder.write("long.xml", text);
    orvella_test::ExpatFeedCount count;
    CStringSubstitution subst;
    short list = -7, index = -7;
    EXPECT_TRUE(subst.getSubstitutionIndex(utf8(folder / "long.xml"), list, index));
    EXPECT_EQ(list, 17001);
    EXPECT_EQ(index, 9);
    EXPECT_EQ(count.feeds().calls, 1u);
    EXPECT_EQ(count.feeds().largest, text.size());
}

TEST(SubstitutionIndex, ElementHandlers) {
    using State = CStringSubstitution::ParseState;
    const char* both[] = {
        "substitution-index", "7", "substitution-table", "17001", "variant-name", "x", nullptr};
    State state;
    CStringSubstitution::BrushXmlTagStart(&state, "other-element", both);
    EXPECT_EQ(state.list, -1);
    CStringSubstitution::BrushXmlTagStart(&state, "format-control-parameters", both);
    EXPECT_EQ(state.list, 17001);
    EXPECT_EQ(state.index, 7);
    EXPECT_TRUE(state.done);
    // Nothing is taken once done.
    const char* later[] = {"substitution-table", "1", nullptr};
    CStringSubstitution::BrushXmlTagStart(&state, "format-control-parameters", later);
    EXPECT_EQ(state.list, 17001);

    // Null arguments and odd values are harmless; values are kept in 16 bits.
    CStringSubstitution::BrushXmlTagStart(nullptr, "format-control-parameters", both);
    State odd;
    CStringSubstitution::BrushXmlTagStart(&odd, nullptr, both);
    CStringSubstitution::BrushXmlTagStart(&odd, "format-control-parameters", nullptr);
    const char* big[] = {"substitution-table", "65537", "substitution-index", "junk", nullptr};
    CStringSubstitution::BrushXmlTagStart(&odd, "format-control-parameters", big);
    EXPECT_EQ(odd.list, 1);
    EXPECT_EQ(odd.index, 0);
    EXPECT_TRUE(odd.done);

    State ending;
    CStringSubstitution::BrushXmlTagEnd(&ending, "stroke-parameters");
    EXPECT_FALSE(ending.done);
    CStringSubstitution::BrushXmlTagEnd(&ending, "format-control-parameters");
    EXPECT_TRUE(ending.done);
    CStringSubstitution::BrushXmlTagEnd(nullptr, "format-control-parameters");
}

// ---- lifetime and resource file ----

TEST_F(Substitution, InstanceLifetime) {
    CStringSubstitution* first = CStringSubstitution::getInstance();
    EXPECT_EQ(CStringSubstitution::getInstance(), first);
    EXPECT_FALSE(CStringSubstitution::initInstance()); // no resource file at start-up
    EXPECT_EQ(first->resourceFile(), -1);
    CStringSubstitution::shutdown();
    EXPECT_EQ(CStringSubstitution::mypInstance, nullptr);
    // A miss of the indexed string lookup creates it again.
    std::wstring text;
    EXPECT_FALSE(GetIndexString(text, 17, 3));
    EXPECT_NE(CStringSubstitution::mypInstance, nullptr);
}

TEST_F(Substitution, OpenResourceFileWithoutFile) {
    const short before = CurResFile();
    service().openResourceFile(); // entry 4000_3 names no shipped file
    EXPECT_EQ(service().resourceFile(), -1);
    EXPECT_EQ(CurResFile(), before);
}

TEST_F(Substitution, OpenResourceFileFromLanguageFolder) {
    ScratchFolder resources;
    resources.write("en.lproj/StringData.xml",
                    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<strings><category key=\"Str#\">"
                    "<string key=\"4000_3\" value=\"Substitution.rsrc\"/>"
                    "<string key=\"17500_1\" value=\"Scratch Paper\"/>"
                    "</category></strings>\n");
    ASSERT_EQ(CreateResourceFileAtPath((resources / "en.lproj/Substitution.rsrc").c_str()), noErr);
    ScopedEnv folder{"ORVELLA_RESOURCES", resources.path().c_str()};

    const short before = CurResFile();
    service().openResourceFile();
    const short file = service().resourceFile();
    EXPECT_NE(file, -1);
    EXPECT_EQ(CurResFile(), before);
    EXPECT_TRUE(CStringSubstitution::initInstance());
    // Once open, it stays; lookups run with it current and restore the
    // current file afterwards.
    service().openResourceFile();
    EXPECT_EQ(service().resourceFile(), file);
    std::wstring text;
    EXPECT_TRUE(service().getDisplayString(std::string("<str t=17500 i=001>"), text));
    EXPECT_EQ(text, L"Scratch Paper");
    EXPECT_EQ(CurResFile(), before);
    CStringSubstitution::shutdown(); // closes the file
    EXPECT_EQ(FindOpenResourceFile((resources / "en.lproj/Substitution.rsrc").c_str()), -1);
}

} // namespace
