// Property lists and bounding boxes: what a list fills and when it counts
// as whole, lists that run past their end, the number syntax of bounding
// boxes, and the lines they are read from.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "plugins/host/property_lists.h"
#include "support/test_support.h"

namespace {

using namespace Zantiq::Orvella::Plugins::Host;

// Builds a property list in native byte order.
struct ListBuilder {
    // The 8-byte list header: the first four bytes stay 0, and done() writes the property count
    // into the last four. Properties are appended behind it.
    std::vector<unsigned char> bytes = std::vector<unsigned char>(8, 0);
    int32_t count = 0;
    void put32(int32_t v) {
        const auto* p = reinterpret_cast<const unsigned char*>(&v);
        bytes.insert(bytes.end(), p, p + 4);
    }
    // Each property is a 16-byte header (vendor, key, a zero word, length) and its data, padded to
    // a multiple of 4. The length counts the data without the padding: the five bytes of
    // text("Blur") take up 8, but 5 is written. A `claimed` of zero or more replaces only the
    // written length; the data stays as given.
    ListBuilder& add(const char* key, std::vector<unsigned char> data, int32_t claimed = -1) {
        put32(0x3842494D); // vendor
        // The first character goes into the highest byte of the word. The casts to uint8_t keep a
        // character above 127 from spreading its sign over the other bytes.
        put32(int32_t(uint32_t(uint8_t(key[0])) << 24 | uint32_t(uint8_t(key[1])) << 16 |
                      uint32_t(uint8_t(key[2])) << 8 | uint8_t(key[3])));
        put32(0);
        put32(claimed >= 0 ? claimed : int32_t(data.size()));
        bytes.insert(bytes.end(), data.begin(), data.end());
        while (bytes.size() % 4) bytes.push_back(0);
        ++count;
        return *this;
    }
    static std::vector<unsigned char> word(int32_t v) {
        std::vector<unsigned char> out(4);
        std::memcpy(out.data(), &v, 4);
        return out;
    }
    // A string is one length byte and then its characters, with no terminator. The length is cut
    // to a byte, so `s` may hold at most 255 characters.
    static std::vector<unsigned char> text(const std::string& s) {
        std::vector<unsigned char> out{static_cast<unsigned char>(s.size())};
        out.insert(out.end(), s.begin(), s.end());
        return out;
    }
    // INT32_MIN stands for "use the true count", which leaves 0, -1 and -3 free as counts a test
    // can claim. The bytes are returned as a copy.
    std::vector<unsigned char> done(int32_t claimed_count = INT32_MIN) {
        const int32_t n = claimed_count != INT32_MIN ? claimed_count : count;
        std::memcpy(bytes.data() + 4, &n, 4);
        return bytes;
    }
};

// Takes the length from the first byte, so an empty string and one that was never filled both come
// out as "" if that byte is 0.
std::string list_text(const unsigned char* p) { return std::string(reinterpret_cast<const char*>(p + 1), p[0]); }

TEST(PropertyLists, AListWithKindNameCategoryAndVersionIsWholeAndLaterPropertiesWin) {
    ListBuilder b;
    // The code property holds two words in a row, offset then length, 8 bytes in all.
    std::vector<unsigned char> code = ListBuilder::word(0x100);
    const std::vector<unsigned char> length = ListBuilder::word(0x2000);
    code.insert(code.end(), length.begin(), length.end());
    // "name" comes twice to show that the later one replaces the first, and "host" stands between
    // them to show that the walk steps over a key it has no field for.
    const auto list = b.add("kind", ListBuilder::word(0x38424646))
                          .add("name", ListBuilder::text("First"))
                          .add("host", ListBuilder::text("skipped data of any length"))
                          .add("name", ListBuilder::text("Emboss"))
                          .add("catg", ListBuilder::text("Stylize"))
                          .add("ivrs", ListBuilder::word(7))
                          .add("pwpc", code)
                          .done();
    PlugInInfo info;
    EXPECT_TRUE(get_pipl_info(list.data(), list.size(), info));
    EXPECT_EQ(info.kind, 0x38424646u);
    EXPECT_EQ(list_text(info.name), "Emboss");
    EXPECT_EQ(list_text(info.category), "Stylize");
    EXPECT_EQ(info.version, 7);
    // Both are expected at -1 even though the list gives a code offset and length, so those two
    // values must not spill into these fields.
    EXPECT_EQ(info.code_fields, -1);
    EXPECT_EQ(info.code_fields_short, -1);
    EXPECT_EQ(info.code_offset, 0x100);
    EXPECT_EQ(info.code_length, 0x2000);
}

TEST(PropertyLists, MissingPropertiesAndDamagedListsAnswerFalse) {
    struct Case {
        const char* what;
        std::vector<unsigned char> list;
        const char* name; // what is filled all the same
    };
    // The lambda returns the builder by value, so the reference that add() gives to a temporary is
    // copied before the temporary ends, and each case extends its own list.
    const auto whole = [] {
        return ListBuilder().add("kind", ListBuilder::word(1)).add("name", ListBuilder::text("Blur"));
    };
    // The list is 96 bytes: 8 of header, then 20, 24, 24 and 20. Taking off 6 removes the
    // version's 4 data bytes and the last 2 of its header, so kind, name and category are whole
    // and the version cannot be read.
    std::vector<unsigned char> cut = whole().add("catg", ListBuilder::text("Sharpen")).add("vers", ListBuilder::word(1)).done();
    cut.resize(cut.size() - 6);
    // The expected name shows how far the reading got. It is "Blur" where the trouble comes after
    // the name property, and empty where the count admits no property, the name has no length
    // byte, or the list is shorter than its 8-byte header.
    const Case cases[] = {
        {"no category", whole().add("vers", ListBuilder::word(1)).done(), "Blur"},
        {"count zero", whole().done(0), ""},
        {"negative count", whole().done(-3), ""},
        {"count past the properties", whole().done(40), "Blur"},
        {"last property cut short", cut, "Blur"},
        {"length past the end", whole().add("catg", ListBuilder::text("x"), 1 << 30).done(), "Blur"},
        {"negative length", whole().add("catg", ListBuilder::text("x"), int32_t(0x80000000)).done(), "Blur"},
        {"string longer than its data", whole().add("catg", {200, 'a', 'b'}).done(), "Blur"},
        {"empty name data", ListBuilder().add("name", {}).done(), ""},
        {"short version", whole().add("vers", {1, 2}).done(), "Blur"},
        {"short kind", ListBuilder().add("kind", {1}).done(), ""},
        {"short code", whole().add("pwpc", ListBuilder::word(1)).done(), "Blur"},
        {"header only", std::vector<unsigned char>(7, 0), ""},
    };
    for (const Case& c : cases) {
        PlugInInfo info;
        // If the old length byte survived, the cases that expect an empty name would read back
        // three characters.
        info.name[0] = 3; // cleared first
        EXPECT_FALSE(get_pipl_info(c.list.data(), c.list.size(), info)) << c.what;
        EXPECT_EQ(list_text(info.name), c.name) << c.what;
    }
    PlugInInfo info;
    // A null list is refused even when the size given with it is not zero.
    EXPECT_FALSE(get_pipl_info(nullptr, 100, info));
}

// The walk every reader of a list goes through: the keys it gives, and
// whether it marks the list damaged, for lists cut at each kind of edge.
TEST(PropertyLists, TheWalkGivesTheWholePropertiesAndMarksTheRestDamaged) {
    const auto two = [] { return ListBuilder().add("kind", ListBuilder::word(1)).add("name", ListBuilder::text("Ab")); };
    std::vector<unsigned char> header_cut = two().add("vers", ListBuilder::word(1)).done();
    header_cut.resize(header_cut.size() - 4 - 8); // the last header's first 8 bytes stay
    // The last data of 3 bytes ends the list without its padding byte.
    std::vector<unsigned char> unpadded = two().done();
    unpadded.pop_back();
    // The same bytes as `unpadded`, but the count promises a third property. The walk would have
    // to step over the absent padding byte to reach it, so here the list counts as damaged.
    std::vector<unsigned char> unpadded_more = two().done(3);
    unpadded_more.pop_back();
    struct Case {
        const char* what;
        std::vector<unsigned char> list;
        std::vector<std::string> keys;
        bool damaged;
    };
    // The count, not the end of the bytes, ends a whole list: with a count of one the name
    // property is left unread and nothing is damaged. A count of zero or less gives no keys and no
    // damage either. The "catg" case claims 9 bytes where only 4 are left.
    const Case cases[] = {
        {"whole", two().done(), {"kind", "name"}, false},
        {"count of one", two().done(1), {"kind"}, false},
        {"count zero", two().done(0), {}, false},
        {"negative count", two().done(-1), {}, false},
        {"a header cut short", header_cut, {"kind", "name"}, true},
        {"data past the end", two().add("catg", ListBuilder::text("x"), 9).done(), {"kind", "name"}, true},
        {"the last padding past the end", unpadded, {"kind", "name"}, false},
        {"one counted after the last padding", unpadded_more, {"kind", "name"}, true},
    };
    for (const Case& c : cases) {
        PropertyWalk walk(c.list.data(), c.list.size());
        ListProperty property;
        std::vector<std::string> keys;
        // damaged() is asked only after next() has answered false, since the damage is met during
        // the walk. The key is split highest byte first, the reverse of how add() packs it.
        while (walk.next(property))
            keys.push_back({char(property.key >> 24), char(property.key >> 16), char(property.key >> 8), char(property.key)});
        EXPECT_EQ(keys, c.keys) << c.what;
        EXPECT_EQ(walk.damaged(), c.damaged) << c.what;
    }
}

// At the edge of the bytes a property has: a string's length byte counts
// only the bytes after it, and a property's length only the bytes left after
// its 16-byte header (the category is the list's last property, of 4 bytes
// with its padding).
TEST(PropertyLists, StringsAndLengthsAtTheEdgeOfTheirBytes) {
    const auto start = [] {
        return ListBuilder().add("kind", ListBuilder::word(1)).add("name", ListBuilder::text("Blur"));
    };
    struct Case {
        const char* what;
        std::vector<unsigned char> list;
        const char* category; // null: the list is refused
    };
    // The data {3, 'a', 'b', 'c'} is 4 bytes, so 3 is the largest length byte that fits and 4
    // already reaches one byte too far. With a single byte of data, only a length byte of 0 fits.
    std::vector<Case> cases = {
        {"a length byte of the data length less one",
         start().add("catg", {3, 'a', 'b', 'c'}).add("vers", ListBuilder::word(1)).done(), "abc"},
        {"a length byte of the data length",
         start().add("catg", {4, 'a', 'b', 'c'}).add("vers", ListBuilder::word(1)).done(), nullptr},
        {"a length byte of 0 in one byte", start().add("catg", {0}).add("vers", ListBuilder::word(1)).done(), ""},
        {"a length byte of 1 in one byte",
         start().add("catg", {1}).add("vers", ListBuilder::word(1)).done(), nullptr},
        {"a length of what is left after the header",
         start().add("vers", ListBuilder::word(1)).add("catg", ListBuilder::text("xy"), 4).done(), "xy"},
    };
    // The category has 4 bytes left, so these claim 5, 6, 19 and 20. The last two would still fit
    // if the 16 header bytes were wrongly counted as part of what is left.
    for (int32_t past : {1, 2, 15, 16})
        cases.push_back({"a length past what is left after the header",
                         start().add("vers", ListBuilder::word(1)).add("catg", ListBuilder::text("xy"), 4 + past).done(),
                         nullptr});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlugInInfo info;
        EXPECT_EQ(get_pipl_info(c.list.data(), c.list.size(), info), c.category != nullptr);
        if (c.category) EXPECT_EQ(list_text(info.category), c.category);
        // The name comes before the property at fault, so it is filled in refused lists too.
        EXPECT_EQ(list_text(info.name), "Blur");
    }
}

TEST(BoundingBoxes, NumbersAreFixedPointWithFourDigitsEachSide) {
    struct Case {
        const char* text;
        bool parses;
        Fixed value;
        size_t used;
    };
    // Values are 16.16 fixed point. "12.34567x" uses four decimals, 3456 * 65536 / 10000 = 22649,
    // giving 786432 + 22649 = 809081, yet the cursor moves 8 characters, past the fifth decimal as
    // well. A fifth digit before the point refuses the number, and at least one digit is needed on
    // either side.
    const Case cases[] = {
        {"612 ", true, 612 << 16, 3},
        {"12.34567x", true, (12 << 16) + int32_t((int64_t(3456) << 16) / 10000), 8},
        {"-.5", true, -(1 << 15), 3},
        {"9999", true, 9999 << 16, 4},
        {"12345", false, 0, 0},
        {"-", false, 0, 0},
        {".", false, 0, 0},
        {"-x", false, 0, 0},
        {"abc", false, 0, 0},
        {"7.", true, 7 << 16, 2},
    };
    for (const Case& c : cases) {
        const char* cursor = c.text;
        Fixed value = 99;
        EXPECT_EQ(getfixed(cursor, value), c.parses) << c.text;
        // A refused number leaves the cursor where it was, hence the 0 in those rows.
        EXPECT_EQ(size_t(cursor - c.text), c.used) << c.text;
        if (c.parses) EXPECT_EQ(value, c.value) << c.text;
    }
}

TEST(BoundingBoxes, TheBoundingBoxLineOfAPostScriptFileIsRead) {
    struct Case {
        std::string file;
        int result;
    };
    const std::string head = "%!PS-Adobe-3.0 EPSF-3.0\r";
    // A first line that can be read must look like PostScript, as the GIF case shows. The two runs
    // of 'y' mark the longest line that still lets the search go on: 254 characters before the
    // line end pass, 255 do not. A box with one bad number is refused as a whole.
    const Case cases[] = {
        {head + "%%Creator: x\r%%BoundingBox: 0 0 612 792\r", kBoundingBoxRead},
        {head + "%%BoundingBox:\t0\n", kBoundingBoxNone},
        {head + "%%BoundingBox: (atend)\n", kBoundingBoxNone},
        {head + "%%BoundingBox: 0 0 12345 1\n", kBoundingBoxNone},
        {head + "%%Title: none\n", kBoundingBoxNone},
        {"GIF89a\n%%BoundingBox: 0 0 612 792\n", kBoundingBoxNone},
        // A first line that cannot be read does not stop the search.
        {std::string(300, 'x') + "\n%%BoundingBox: 0 0 612 792\n", kBoundingBoxRead},
        // Lines end at a line feed and at a NUL too.
        {std::string("%!PS\n%%Pages: 1") + '\0' + "%%BoundingBox: 0 0 612 792", kBoundingBoxRead},
        {head + std::string(254, 'y') + "\r%%BoundingBox: 0 0 612 792\r", kBoundingBoxRead},
        {head + std::string(255, 'y') + "\r%%BoundingBox: 0 0 612 792\r", kBoundingBoxNone},
        {"", kBoundingBoxNone},
    };
    for (const Case& c : cases) {
        std::istringstream in(c.file);
        // None of the accepted boxes contains 1, so a 1 left in place shows that the entry was not
        // written.
        Fixed box[4] = {1, 1, 1, 1};
        EXPECT_EQ(bounding_box_of(in, box), c.result) << c.file.substr(0, 60);
        if (c.result == kBoundingBoxRead) {
            EXPECT_EQ(box[0], 0);
            EXPECT_EQ(box[1], 0);
            EXPECT_EQ(box[2], 612 << 16);
            EXPECT_EQ(box[3], 792 << 16);
        } else {
            EXPECT_EQ(box[2], 1) << "box written for a refused file";
        }
    }
    orvella_test::ScratchFolder scratch;
    Fixed box[4] = {};
    EXPECT_EQ(getBoundingBox(scratch.path() + "/missing.eps", box), kBoundingBoxNoFile);
    // The same reading through a file on disk, with a fraction and a negative number: 20.5 becomes
    // 1310720 + 32768 = 1343488, and -40 becomes -2621440.
    const std::string path = scratch.write("page.eps", head + "%%BoundingBox: 10 20.5 30 -40\n");
    EXPECT_EQ(getBoundingBox(path, box), kBoundingBoxRead);
    EXPECT_EQ(box[1], (20 << 16) + (1 << 15));
    EXPECT_EQ(box[3], -(40 << 16));
}

} // namespace
