// Tests of the brush-category name table: the lookup-file reader, both lookups and the
// override names.
#include "resources/category_names.h"

#include "platform/strings/string_table.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A length-prefixed copy of a short text.
struct PName {
    // Takes at most 255 bytes of text, since the length must fit in the first byte and the copy in
    // the rest.
    explicit PName(const std::string& s) {
        bytes[0] = static_cast<unsigned char>(s.size());
        std::copy(s.begin(), s.end(), bytes + 1);
    }
    unsigned char bytes[256] = {};
    // Lets a PName be passed directly as an input name or as the buffer a lookup writes to.
    operator unsigned char*() { return bytes; }
};

// Takes the length from byte 0, so no terminating NUL is needed.
std::string str(const unsigned char* p) { return std::string(reinterpret_cast<const char*>(p + 1), p[0]); }

class CategoryNames : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Display strings of two string-list entries used by the lookup files below.
        const fs::path file = fs::temp_directory_path() / ("category_strings_" + std::to_string(::getpid()) + ".xml");
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before it is loaded. Entries 2 and 3 share a display name on purpose, for the lookup
        // from name to key.
        std::ofstream(file) << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<strings><category key=\"Str#\">"
                               "<string key=\"30901_1\" value=\"Oil Paints\"/>"
                               "<string key=\"30901_2\" value=\"Pencils\"/>"
                               "<string key=\"30901_3\" value=\"Pencils\"/>"
                               "</category></strings>\n";
        Zantiq::Orvella::Platform::String::Table::instance()->load(TKvoStringUTF8(file.string()), false, false);
        fs::remove(file);
    }
    // The table is a single shared instance, so entries and overrides are cleared before and after
    // each test to keep one from leaking into the next.
    void SetUp() override {
        table = CCategoryNameLookupTable::getInstance();
        table->clear();
        table->clearOverrides();
        dir = fs::temp_directory_path() / ("category_names_" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override {
        table->clear();
        table->clearOverrides();
        fs::remove_all(dir);
    }
    // Writes <dir>/<name>.xml and returns <dir>/<name>.
    std::string writeLookup(const std::string& name, const std::string& text) {
        // Binary mode keeps the line feeds exactly as written. The extension is left off the
        // returned path because load adds it.
        std::ofstream(dir / (name + ".xml"), std::ios::binary) << text;
        return (dir / name).string();
    }
    // Ignores the result of getName, and an unknown key comes back as itself. Tests that must
    // prove a key is absent therefore call getName directly.
    std::string nameOf(const std::string& key) {
        PName k(key);
        unsigned char out[256];
        table->getName(k, out);
        return str(out);
    }

    CCategoryNameLookupTable* table = nullptr;
    fs::path dir;
};

const char* kHeader = "<brush-category-lookup>\n";

} // namespace

TEST_F(CategoryNames, LoadsEntriesAndResolvesDisplayNames) {
    const std::string base = writeLookup(
        "lookup", std::string(kHeader) +
                      "  <category list=\"30901\" index=\"1\" key=\"Oils\"/>\n"
                      "  <category list=\"30901\" index=\"9\" key=\"Chalk\"/>\n"
                      "  <category list=\"30901\" index=\"2\" key=\"Pencils Key\"/>\n"
                      "</brush-category-lookup>\n"
                      "  <category list=\"30901\" index=\"3\" key=\"After\"/>\n");
    table->load(TKvoStringUTF8(base + "/"));  // a trailing separator is dropped
    EXPECT_EQ("Oil Paints", nameOf("Oils"));
    EXPECT_EQ("Chalk", nameOf("Chalk"));  // no entry 9: the key is its own name
    EXPECT_EQ("Pencils", nameOf("Pencils Key"));
    // Had the line been read, entry 3 would have given "Pencils"; getting the key back shows that
    // it was not.
    EXPECT_EQ("After", nameOf("After"));  // after the closing line: not read

    PName n("Oil Paints");
    unsigned char key[256];
    EXPECT_TRUE(table->getKey(n, key));
    EXPECT_EQ("Oils", str(key));
}

TEST_F(CategoryNames, MalformedLinesEndLoading) {
    // Each bad line goes between a good "First" and a good "Later": the first must survive and the
    // second must never be reached. The element is called c here and category elsewhere, so its
    // name plays no part.
    const std::pair<const char*, const char*> stoppers[] = {
        {"zero list", "<c list=\"0\" index=\"1\" key=\"X\"/>\n"},
        {"negative index", "<c list=\"30901\" index=\"-1\" key=\"X\"/>\n"},
        {"not a number", "<c list=\"abc\" index=\"1\" key=\"X\"/>\n"},
        {"two values", "<c list=\"30901\" index=\"1\"/>\n"},
        {"leading quote", "\"30901\" \"1\" \"X\"/>\n"},
    };
    for (auto [what, line] : stoppers) {
        const std::string base = writeLookup("bad", std::string(kHeader) +
                                                        "<c list=\"30901\" index=\"1\" key=\"First\"/>\n" + line +
                                                        "<c list=\"30901\" index=\"2\" key=\"Later\"/>\n");
        table->load(TKvoStringUTF8(base));
        EXPECT_EQ("Oil Paints", nameOf("First")) << what;
        unsigned char out[256];
        PName later("Later");
        EXPECT_FALSE(table->getName(later, out)) << what;
        PName x("X");
        EXPECT_FALSE(table->getName(x, out)) << what;
    }
}

TEST_F(CategoryNames, MissingMarkerOrFileEmptiesTheNames) {
    // Added beforehand to show that load discards earlier entries even when it finds nothing to
    // read.
    table->add(30901, 1, "Kept?");
    const std::string base = writeLookup("nomarker", "<other-root>\n<c list=\"30901\" index=\"1\" key=\"A\"/>\n");
    table->load(TKvoStringUTF8(base));
    unsigned char out[256];
    PName a("A"), kept("Kept?");
    EXPECT_FALSE(table->getName(a, out));
    EXPECT_FALSE(table->getName(kept, out));

    table->add(30901, 1, "Kept?");
    table->load(TKvoStringUTF8((dir / "absent").string()));
    EXPECT_FALSE(table->getName(kept, out));

    // A marker line that ends the file (no line feed) reads nothing more.
    const std::string only = writeLookup("only", "<brush-category-lookup>");
    table->load(TKvoStringUTF8(only));
    EXPECT_FALSE(table->getName(kept, out));
}

TEST_F(CategoryNames, LongLinesAndKeys) {
    // The line is 31 bytes up to the key, 300 of key and 3 after it, 334 in all. Entries 7 and 8
    // have no display string, so both keys serve as their own names.
    const std::string longKey(300, 'k');
    const std::string base = writeLookup(
        "long", std::string(kHeader) + "<c list=\"30901\" index=\"7\" key=\"" + longKey + "\"/>\n" +
                    "<c list=\"30901\" index=\"8\" key=\"Next\"/>\n");
    table->load(TKvoStringUTF8(base));
    // A key of 300 bytes is stored cut to 255 bytes; its line fits the 511-byte buffer.
    EXPECT_EQ(longKey.substr(0, 255), nameOf(longKey.substr(0, 255)));
    EXPECT_EQ("Next", nameOf("Next"));

    // A line of more than 511 bytes: its rest is read as a line of its own, which ends loading.
    const std::string pad(600, ' ');
    const std::string base2 = writeLookup(
        "longline", std::string(kHeader) + "<c list=\"30901\" index=\"1\" key=\"Head\"/>" + pad + "\n" +
                        "<c list=\"30901\" index=\"2\" key=\"Tail\"/>\n");
    table->load(TKvoStringUTF8(base2));
    EXPECT_EQ("Oil Paints", nameOf("Head"));
    unsigned char out[256];
    PName tail("Tail");
    EXPECT_FALSE(table->getName(tail, out));
}

TEST_F(CategoryNames, OverridesAndLookups) {
    table->add(30901, 1, "Oils");
    table->add(30901, 2, "B-Pencils");
    table->add(30901, 3, "A-Pencils");
    table->add(30999, 1, "Nameless");
    PName key("Oils"), over("My Oils");
    // An override hides the display name without replacing it: once overrides are cleared, "Oil
    // Paints" shows again.
    table->setName(key, over);
    EXPECT_TRUE(table->isOverrideKey("Oils"));
    EXPECT_EQ("My Oils", nameOf("Oils"));
    table->clearOverrides();
    EXPECT_FALSE(table->isOverrideKey("Oils"));
    EXPECT_EQ("Oil Paints", nameOf("Oils"));

    // An unknown key comes back unchanged, with false.
    unsigned char out[256];
    PName unknown("Unknown");
    EXPECT_FALSE(table->getName(unknown, out));
    EXPECT_EQ("Unknown", str(out));

    // A shared display name gives the key that sorts first; the same buffer works.
    PName shared("Pencils");
    // "A-Pencils" wins although "B-Pencils" was added first, so the order of adding does not
    // matter.
    EXPECT_TRUE(table->getKey(shared, shared));
    EXPECT_EQ("A-Pencils", str(shared));
    PName none("Nothing Like It");
    EXPECT_FALSE(table->getKey(none, none));
    // A failed getKey leaves an empty string in the buffer, unlike getName, which hands back the
    // key it was given.
    EXPECT_EQ(0, none.bytes[0]);
    // Overrides are not searched by getKey.
    table->setName(key, over);
    PName overName("My Oils");
    EXPECT_FALSE(table->getKey(overName, out));

    table->clear();
    PName oilPaints("Oil Paints");
    // The display string is still in the string table, but with the entries gone no key leads to
    // it.
    EXPECT_FALSE(table->getKey(oilPaints, out));
}
