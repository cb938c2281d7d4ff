// Image maps of an exported picture: the three forms line by line, circles
// and polygons, and texts from layers that try to break out of their line,
// their attribute or the HTML comment they are written in.
#include "formats/image_maps.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <regex>

namespace {

using namespace Zantiq::Orvella::Formats;
using Kind = MapRegion::Kind;

// Checks the NCSA, CERN and client-side texts made from an ImageMap, and the files written from
// them. Exact texts pin the sample map line by line, while small readers turn each form back into
// ReadRegion values, which are compared with what Expected derives from the same regions. The
// readers bring all three forms to one shape, so one comparison serves them all. Other tests cover
// hostile layer texts, refused file names, failing writes and the rounding of coordinates.
ImageMap SampleMap() {
    ImageMap map;
    map.imageName = "pic.gif";
    map.productName = "Orvella";
    map.defaultUrl = "http://x.example/";
    // One more than the regions below, so the 5 in the closing line of each form has to come from
    // this field and not from counting regions.
    map.total = 5;
    map.withUrls = 4;
    map.regions = {
        {Kind::Rectangle, "Sky", "http://x.example/sky", 10, 20, 110, 70, {}},
        {Kind::Circle, "Sun", "http://x.example/sun", 0, 0, 40, 44, {}},
        {Kind::Polygon, "Hill", "http://x.example/hill", 0, 0, 0, 0, {{1, 2}, {30, 4}, {15, 40}}},
        {Kind::Polygon, "Flat", "http://x.example/flat", 0, 0, 0, 0, {}},
    };
    // The client-side form has a list of its own; a test that changes only one of the two lists
    // leaves the other forms as they were.
    map.clientSideRegions = map.regions;
    return map;
}

// One region as a map file gives it back: its kind, address and numbers
// (a circle's centre and radius, a polygon's points).
struct ReadRegion {
    std::string kind, url;
    // A rectangle gives left, top, right, bottom; a circle its centre and then its radius twice; a
    // polygon its points as x, y, x, y. The readers and Expected must keep to this same layout, as
    // the comparison is member by member.
    std::vector<int> numbers;
    bool operator==(const ReadRegion&) const = default;
};

// Collects the integers in order and skips whatever stands between them, so "(10,20) (110,70)" and
// "10,20 110,70" both give 10, 20, 110, 70. Addresses have to be cut off first, or their digits
// would be counted too.
std::vector<int> NumbersIn(const std::string& text) {
    std::vector<int> out;
    const std::regex number("-?[0-9]+");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), number); it != std::sregex_iterator(); ++it)
        out.push_back(std::stoi(it->str()));
    return out;
}

std::vector<std::string> LinesOf(const std::string& text) {
    EXPECT_EQ(text.find('\n'), std::string::npos);
    // Needs a text that is not empty. Characters after the last carriage return would be dropped
    // by the loop below, so a missing one at the end has to be reported here.
    EXPECT_EQ(text.back(), '\r');
    std::vector<std::string> lines;
    std::string line;
    for (char c : text) {
        if (c != '\r') {
            line += c;
            continue;
        }
        lines.push_back(line);
        line.clear();
    }
    return lines;
}

// The regions of a server-side map, read the way an HTTP server reads them,
// and its default address.
std::vector<ReadRegion> ReadServerMap(const std::string& text, bool cern, std::string& fallback) {
    std::vector<ReadRegion> out;
    for (const std::string& line : LinesOf(text)) {
        // The CERN form has a bare "default" line ahead of its regions. It must be skipped here:
        // taken for the default address below, its seven characters would make substr(8) throw.
        if (line.empty() || line[0] == '#' || line == "default") continue;
        const std::string word = line.substr(0, line.find(' '));
        if (word == "default") {
            fallback = line.substr(8);
            continue;
        }
        ReadRegion r;
        // CERN spells out "rectangle" and "polygon"; both become the short words that the other
        // two forms use.
        r.kind = word == "rectangle" ? "rect" : word == "polygon" ? "poly" : word;
        if (cern) {
            r.url = line.substr(line.rfind(' ') + 1);
            r.numbers = NumbersIn(line.substr(0, line.rfind(' ')));
            if (r.kind == "circle") r.numbers.push_back(r.numbers.back()); // radius twice, as NCSA below
        } else {
            // In the NCSA form the address is the second word and ends at the next space, which
            // works only while the writer leaves no space in an address.
            const std::size_t urlEnd = line.find(' ', word.size() + 1);
            r.url = line.substr(word.size() + 1, urlEnd - word.size() - 1);
            r.numbers = NumbersIn(line.substr(urlEnd));
            // NCSA gives the circle's edge point: its radius is the distance.
            if (r.kind == "circle") r.numbers = {r.numbers[0], r.numbers[1], r.numbers[2] - r.numbers[0],
                                                 r.numbers[2] - r.numbers[0]};
        }
        out.push_back(r);
    }
    return out;
}

std::string Unescaped(std::string text) {
    const std::pair<const char*, const char*> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&amp;", "&"}};
    // The ampersand comes last in the list, so that "&amp;lt;" ends as "&lt;" and not as "<". Each
    // search goes on one character past the replacement, so an ampersand just put in is not read
    // as the start of another entity.
    for (const auto& [entity, c] : entities)
        for (std::size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1))
            text.replace(at, std::strlen(entity), c);
    return text;
}

std::vector<ReadRegion> ReadClientSideMap(const std::string& text, std::string& fallback) {
    std::vector<ReadRegion> out;
    // The coordinates are optional because the default area has none. An address ends at the first
    // raw quote, so one the writer failed to escape would spoil the match. The comma after a
    // polygon's last number is accepted here and ignored by NumbersIn.
    const std::regex area("<area shape=\"([a-z]+)\" href=\"([^\"]*)\"(?: coords=\"([-0-9,]*)\")?>");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), area); it != std::sregex_iterator(); ++it) {
        if ((*it)[1] == "default") {
            fallback = Unescaped((*it)[2]);
            continue;
        }
        ReadRegion r{(*it)[1], Unescaped((*it)[2]), NumbersIn((*it)[3])};
        if (r.kind == "circle") r.numbers.push_back(r.numbers.back());
        out.push_back(r);
    }
    return out;
}

// What a map should give back for a region.
ReadRegion Expected(const MapRegion& r) {
    switch (r.kind) {
    case Kind::Rectangle: return {"rect", r.url, {r.left, r.top, r.right, r.bottom}};
    case Kind::Circle: {
        // The radius is half the shorter side, in whole numbers. Bounds of 100, 10, 140, 50 give
        // the centre 120, 30 and the radius 20.
        const int radius = std::min(std::abs((r.bottom - r.top) / 2), (r.right - r.left) / 2);
        return {"circle", r.url, {(r.left + r.right) / 2, (r.top + r.bottom) / 2, radius, radius}};
    }
    case Kind::Polygon: {
        ReadRegion read{"poly", r.url, {}};
        for (const auto& [x, y] : r.points) read.numbers.insert(read.numbers.end(), {x, y});
        return read;
    }
    // Leaves the switch for the empty region below, which equals nothing a reader returns for a
    // real area.
    case Kind::None: break;
    }
    return {};
}

// The exact texts also pin the line ends, which are single carriage returns, and what each form
// writes for "Flat", the polygon without points: NCSA only its name, CERN its address alone, the
// client-side form just the end of a tag.
TEST(ImageMaps, TheThreeFormsLineByLine) {
    const ImageMap map = SampleMap();
    EXPECT_EQ(NcsaMapText(map),
              "#\r# WWW NCSA Image Map file for 'pic.gif'\r#\r# Created by Orvella\r#\r#\r"
              "# Sky\rrect http://x.example/sky 10,20 110,70\r"
              "# Sun\rcircle http://x.example/sun 20,22 40,22\r"
              "# Hill\rpoly http://x.example/hill 1,2 30,4 15,40 \r"
              "# Flat\r\r"
              "default http://x.example/\r\r# 5 total floaters, 4 have URLs\r\r");
    EXPECT_EQ(CernMapText(map),
              "#\r# WWW CERN Image Map file for 'pic.gif'\r#\r# Created by Orvella\r#\r#\r\rdefault\r"
              "# Sky\rrectangle (10,20) (110,70) http://x.example/sky\r"
              "# Sun\rcircle (20,22) 20 http://x.example/sun\r"
              "# Hill\rpolygon (1,2) (30,4) (15,40) http://x.example/hill\r"
              "# Flat\rhttp://x.example/flat\r"
              "default http://x.example/\r# 5 total floaters, 4 have URLs\r\r");
    EXPECT_EQ(ClientSideMapText(map),
              "<!--\r WWW Client Side Image Map file for 'pic.gif'\r\r Created by Orvella\r\r-->\r"
              "<img src=\"pic.gif\" usemap=\"#pic.gif\">\r\r\r<map name=\"pic.gif\">\r"
              "<area shape=\"rect\" href=\"http://x.example/sky\" coords=\"10,20,110,70\">\r"
              "<area shape=\"circle\" href=\"http://x.example/sun\" coords=\"20,22,20\">\r"
              "<area shape=\"poly\" href=\"http://x.example/hill\" coords=\"1,2,30,4,15,40,\">\r\r"
              "\">\r\r"
              "<area shape=\"default\" href=\"http://x.example/\">\r</map>\r\r"
              "<!-- 5 total floaters, 4 have URLs -->\r\r");
}

TEST(ImageMaps, CirclesOfLongBoundsAreRectanglesInTheClientSideMap) {
    ImageMap map = SampleMap();
    const struct {
        int right, bottom;
        bool circle;
    } cases[] = {{40, 40, true}, {40, 34, true}, {40, 30, false}, {40, 0, false}, {40, 1, false}};
    // At a width of 40 the change from circle to rectangle lies between the heights 34 and 30.
    // Heights 0 and 1 both halve to 0 in whole numbers, so they try the degenerate end. Exactly
    // one of the two shapes must appear in each case.
    for (const auto& c : cases) {
        map.clientSideRegions = {{Kind::Circle, "c", "u", 0, 0, c.right, c.bottom, {}}};
        const std::string text = ClientSideMapText(map);
        EXPECT_EQ(text.find("shape=\"circle\"") != std::string::npos, c.circle) << c.right << "x" << c.bottom;
        EXPECT_EQ(text.find("shape=\"rect\"") != std::string::npos, !c.circle) << c.right << "x" << c.bottom;
    }
}

TEST(ImageMaps, LayerTextsCannotBreakOutOfWhereTheyAreWritten) {
    ImageMap map = SampleMap();
    map.imageName = "a\"b<c>.gif";
    map.productName = "P --> <script>";
    map.defaultUrl = "javascript:x' onclick='y";
    // The carriage return in the name would start a forged "rect" line in a server-side map, and
    // the quote and bracket in the address would end its attribute and tag in the HTML.
    map.regions = {{Kind::Rectangle, "Name\rrect evil 0,0 9,9\n", "http://x.example/a b\"><script>alert(1)</script>", 0,
                    0, 1, 1, {}}};
    map.clientSideRegions = map.regions;
    const std::string cs = ClientSideMapText(map);
    EXPECT_EQ(cs.find("<script"), std::string::npos) << cs;
    EXPECT_EQ(cs.find("\"><"), std::string::npos) << cs;
    EXPECT_NE(cs.find("href=\"http://x.example/a b&quot;&gt;&lt;script&gt;alert(1)&lt;/script&gt;\""), std::string::npos)
        << cs;
    EXPECT_NE(cs.find("<img src=\"a&quot;b&lt;c&gt;.gif\" usemap=\"#a&quot;b&lt;c&gt;.gif\">"), std::string::npos) << cs;
    EXPECT_NE(cs.find("href=\"javascript:x&#39; onclick=&#39;y\""), std::string::npos) << cs;
    // The comment is closed only by its own end.
    EXPECT_EQ(cs.find("-->"), cs.find("\r-->\r") + 1) << cs;

    // A name or URL never starts a line of its own in the server-side maps,
    // and a URL stays one word.
    for (const std::string& text : {NcsaMapText(map), CernMapText(map)}) {
        EXPECT_EQ(text.find("\rrect evil"), std::string::npos) << text;
        EXPECT_EQ(text.find('\n'), std::string::npos) << text;
        // Only the space is encoded here, as it would split the address in two. Quotes and angle
        // brackets stay raw in these plain text forms, unlike in the HTML.
        EXPECT_NE(text.find("http://x.example/a%20b\"><script>alert(1)</script>"), std::string::npos) << text;
    }
}

TEST(ImageMaps, WrittenBesideTheImageAndOnlyThere) {
    orvella_test::ScratchFolder folder;
    ImageMap map = SampleMap();
    // The CERN flag is left out on purpose, so that the check for its file below shows that only
    // the requested forms are written.
    ASSERT_TRUE(WriteImageMaps(map, folder.path(), kNcsaMap | kClientSideMap).ok);
    EXPECT_EQ(orvella_test::ScratchFolder::read(folder / "pic.gif.NCSA.map"), NcsaMapText(map));
    EXPECT_EQ(orvella_test::ScratchFolder::read(folder / "pic.gif.CS.htm"), ClientSideMapText(map));
    EXPECT_FALSE(std::filesystem::exists(folder / "pic.gif.CERN.map"));

    // The image name becomes part of the map's file name, so names that hold a path, are empty or
    // mean the parent folder must be refused.
    for (const char* name : {"../pic.gif", "a/b.gif", "", ".."}) {
        map.imageName = name;
        const WriteResult refused = WriteImageMaps(map, folder.path(), kCernMap);
        EXPECT_FALSE(refused.ok) << name;
        EXPECT_NE(refused.error.find("not a file name"), std::string::npos) << name;
    }
    map.imageName = "pic.gif";
    // The folder does not exist, and the writer must report that rather than create it.
    const WriteResult failed = WriteImageMaps(map, folder / "missing", kCernMap);
    EXPECT_FALSE(failed.ok);
    EXPECT_NE(failed.error.find("cannot be written"), std::string::npos);
}


TEST(ImageMaps, EachFormReadBackGivesItsRegionsAndDefault) {
    ImageMap map;
    map.imageName = "scene.jpg";
    map.productName = "Orvella";
    // The ampersand has to be escaped in the HTML form and left alone in the other two, yet all
    // three must read back to this same address.
    map.defaultUrl = "http://x.example/home?a=1&b=2";
    // Each polygon here has points: the readers could not recover a region from what the forms
    // write for one without.
    map.regions = {
        {Kind::Rectangle, "Door", "http://x.example/door", 5, 6, 70, 90, {}},
        {Kind::Circle, "Moon", "http://x.example/moon", 100, 10, 140, 50, {}},
        {Kind::Polygon, "Roof", "http://x.example/roof?x=\"1\"", 0, 0, 0, 0, {{0, 50}, {60, 0}, {120, 50}}},
    };
    // The client-side form visits the layers from the last back.
    map.clientSideRegions.assign(map.regions.rbegin(), map.regions.rend());
    for (const bool cern : {false, true}) {
        // Declared inside the loop, so each form has to supply the default address itself.
        std::string fallback;
        const std::vector<ReadRegion> read = ReadServerMap(cern ? CernMapText(map) : NcsaMapText(map), cern, fallback);
        // Stops the test on a wrong count, since the loop below indexes the expected regions by
        // the same number.
        ASSERT_EQ(read.size(), map.regions.size()) << cern;
        // A server-side address is one word; a quote in it stays as it is.
        for (size_t i = 0; i < read.size(); ++i) EXPECT_EQ(read[i], Expected(map.regions[i])) << cern << " " << i;
        EXPECT_EQ(fallback, map.defaultUrl) << cern;
    }
    std::string fallback;
    const std::vector<ReadRegion> read = ReadClientSideMap(ClientSideMapText(map), fallback);
    ASSERT_EQ(read.size(), map.clientSideRegions.size());
    for (size_t i = 0; i < read.size(); ++i) EXPECT_EQ(read[i], Expected(map.clientSideRegions[i])) << i;
    EXPECT_EQ(fallback, map.defaultUrl) << "the escaped ampersand reads back";
}

TEST(ImageMaps, OutlinePointsRoundHalvesUp) {
    const struct {
        int32_t fixed;
        int whole;
    } cases[] = {{0x000A8000, 11}, {0x000A7D70, 10}, {0x000A0000, 10}, {-0x00008000, 0}, {-0x00018000, -1}};
    for (const auto& c : cases) EXPECT_EQ(MapCoordinate(c.fixed), c.whole) << c.fixed;
}

TEST(ImageMaps, AGifsMapsAreEachTriedAJpegsStopAtTheFirstFailure) {
    orvella_test::ScratchFolder folder;
    const ImageMap map = SampleMap();
    // A folder where the NCSA map's file would go keeps it from being written.
    std::filesystem::create_directory(folder / "pic.gif.NCSA.map");
    const unsigned all = kNcsaMap | kCernMap | kClientSideMap;
    // With true as the last argument, writing ends at the first failure. This call has to come
    // before the other one, whose CERN file would otherwise already be there when its absence is
    // checked.
    const WriteResult jpeg = WriteImageMaps(map, folder.path(), all, true);
    EXPECT_FALSE(jpeg.ok);
    EXPECT_NE(jpeg.error.find("pic.gif.NCSA.map"), std::string::npos) << jpeg.error;
    EXPECT_FALSE(std::filesystem::exists(folder / "pic.gif.CERN.map"));
    // With false the remaining forms are still written, but the result stays a failure and names
    // the file that could not be made.
    const WriteResult gif = WriteImageMaps(map, folder.path(), all, false);
    EXPECT_FALSE(gif.ok);
    EXPECT_NE(gif.error.find("pic.gif.NCSA.map"), std::string::npos) << gif.error;
    EXPECT_EQ(orvella_test::ScratchFolder::read(folder / "pic.gif.CERN.map"), CernMapText(map));
    EXPECT_EQ(orvella_test::ScratchFolder::read(folder / "pic.gif.CS.htm"), ClientSideMapText(map));
}

} // namespace

