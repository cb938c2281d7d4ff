// Image maps of an exported picture: the three forms line by line, circles
// and polygons, and texts from layers that try to break out of their line,
// their attribute or the HTML comment they are written in.
#include "formats/image_maps.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace Zantiq::Orvella::Formats;
using Kind = MapRegion::Kind;

ImageMap SampleMap() {
    ImageMap map;
    map.imageName = "pic.gif";
    map.productName = "Orvella";
    map.defaultUrl = "http://x.example/";
    map.total = 5;
    map.withUrls = 4;
    map.regions = {
        {Kind::Rectangle, "Sky", "http://x.example/sky", 10, 20, 110, 70, {}},
        {Kind::Circle, "Sun", "http://x.example/sun", 0, 0, 40, 44, {}},
        {Kind::Polygon, "Hill", "http://x.example/hill", 0, 0, 0, 0, {{1, 2}, {30, 4}, {15, 40}}},
        {Kind::Polygon, "Flat", "http://x.example/flat", 0, 0, 0, 0, {}},
    };
    return map;
}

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
    for (const auto& c : cases) {
        map.regions = {{Kind::Circle, "c", "u", 0, 0, c.right, c.bottom, {}}};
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
    map.regions = {{Kind::Rectangle, "Name\rrect evil 0,0 9,9\n", "http://x.example/a b\"><script>alert(1)</script>", 0,
                    0, 1, 1, {}}};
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
        EXPECT_NE(text.find("http://x.example/a%20b\"><script>alert(1)</script>"), std::string::npos) << text;
    }
}

TEST(ImageMaps, WrittenBesideTheImageAndOnlyThere) {
    orvella_test::ScratchFolder folder;
    ImageMap map = SampleMap();
    ASSERT_TRUE(WriteImageMaps(map, folder.path(), kNcsaMap | kClientSideMap).ok);
    EXPECT_EQ(orvella_test::ScratchFolder::read(folder / "pic.gif.NCSA.map"), NcsaMapText(map));
    EXPECT_EQ(orvella_test::ScratchFolder::read(folder / "pic.gif.CS.htm"), ClientSideMapText(map));
    EXPECT_FALSE(std::filesystem::exists(folder / "pic.gif.CERN.map"));

    for (const char* name : {"../pic.gif", "a/b.gif", "", ".."}) {
        map.imageName = name;
        const WriteResult refused = WriteImageMaps(map, folder.path(), kCernMap);
        EXPECT_FALSE(refused.ok) << name;
        EXPECT_NE(refused.error.find("not a file name"), std::string::npos) << name;
    }
    map.imageName = "pic.gif";
    const WriteResult failed = WriteImageMaps(map, folder / "missing", kCernMap);
    EXPECT_FALSE(failed.ok);
    EXPECT_NE(failed.error.find("cannot be written"), std::string::npos);
}

} // namespace
