// The request router and its XML replies.
#include "remote/api_replies.h"
#include "remote/connect_api.h"
#include "remote/live_state.h"
#include "platform/image/image_buffer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Zantiq::Orvella::Remote;

namespace {

// Returns what follows the blank line that ends the HTTP head. The reply must have one: without it
// npos + 4 wraps round to 3 and the cut falls in the wrong place.
std::string body(const ApiReply& reply) { return reply.bytes.substr(reply.bytes.find("\r\n\r\n") + 4); }

class Router : public ::testing::Test {
protected:
    void SetUp() override {
        API::Shutdown();
        // Posted calls are counted and thrown away, so selected commands stay in the queue where a
        // test can count them.
        API::setMainThreadPost([this](std::function<void()>) { ++posted; });
        state.productName = "A<B&C\"";
        // The empty part between the dots is there on purpose: /api/version must skip it and
        // report 1 and 2.
        state.version = "1..2";
        state.brushes = {{"Lib\"x", {{"Cat<1>", "cat1", {{"Var 'A'", "var&a"}}}, {"Empty", "e", {}}}}};
        state.content = {{"CCmdSetPaper", {{"papers", {{"Fine", "fine"}}}}}};
        state.commands = {{"New…", "File|New\"\x01"}};
        state.palettes = {{"Pal<", 3, "<palette id=\"3\"/>\n"}};
        state.iconPngs["item"] = std::string("\x89PNG", 4);
    }
    void TearDown() override {
        API::Shutdown();
        // The hook captures this fixture, so it has to go before the fixture does.
        API::setMainThreadPost(nullptr);
    }
    ApiReply route(std::string_view path, std::string_view query = {}) {
        return route_api_request(path, query, state, *API::Instance());
    }
    ApiState state;
    int posted = 0;
};

// The version, brushes, commands and content lists accept a longer path, as "versions" and
// "listing" show, while cp/list must match whole. Palette and icon selections also need a guid
// that the state holds: 3 is the fixture's palette, 4 is nobody's.
TEST_F(Router, PathsAreMatchedByPrefixOrWholeAsTheTableSays) {
    struct Case {
        const char* path;
        const char* query;
        bool handled;
    } cases[] = {
        {"/api/version", "", true},          {"/api/versions", "", true},
        {"/api/12.1/version", "", false},    {"/api/12.1/cp/list", "", true},
        {"/api/12.1/cp/list/", "", false},   {"/api/12.1/cp/lists", "", false},
        {"/api/12.1/commands/listing", "", true}, {"/api/12.1/brushes/list/x", "", true},
        {"/api/12.1/content/list", "", true}, {"/api/12.1/image/list", "", false},
        {"/api/12.1/commands/select", "", false}, {"/api/12.1/commands/select", "guid=", false},
        {"/api/12.1/cp/select", "guid=3", true}, {"/api/12.1/cp/select", "guid=4", false},
        {"/api/12.1/image/select", "guid=item", true}, {"/api/12.1/image/select", "guid=other", false},
        {"/api/12.1/content/select", "type=CCmdFormatDisk&lib=a&item=b", false},
        {"/index.html", "", false},          {"/api/12.1/", "", false},
    };
    for (const Case& c : cases) EXPECT_EQ(route(c.path, c.query).handled, c.handled) << c.path << "?" << c.query;
}

TEST_F(Router, EveryAttributeIsEscapedTypeAndGuidToo) {
    EXPECT_EQ(body(route("/api/version")),
              "<host-info name=\"A&lt;B&amp;C&quot;\" version=\"1..2\" appversion=\"1\" majorrevision=\"2\" />\n");
    EXPECT_EQ(body(route("/api/12.1/brushes/list")),
              "<brush-list>\n\t<library key=\"Lib&quot;x\">\n"
              "\t\t<category name=\"Cat&lt;1&gt;\" key=\"cat1\">\n"
              "\t\t\t<variant name=\"Var &apos;A&apos;\" key=\"var&amp;a\"/>\n\t\t</category>\n"
              "\t\t<category name=\"Empty\" key=\"e\">\n\t\t</category>\n\t</library>\n</brush-list>\n");
    // A control character becomes a numeric reference, here &#1;, while the UTF-8 ellipsis passes
    // through unchanged.
    EXPECT_EQ(body(route("/api/12.1/commands/list")),
              "<commands>\n\t<command name=\"New…\" guid=\"File|New&quot;&#1;\" />\n</commands>\n");
    EXPECT_EQ(body(route("/api/12.1/cp/list")),
              "<custom-palettes>\n\t<palette name=\"Pal&lt;\" id=\"3\" />\n</custom-palettes>\n");
    // The fixture's own type has nothing to escape, so this test puts in one that has.
    state.content[0].type = "T\"<";
    EXPECT_NE(body(route("/api/12.1/content/list")).find("<content type=\"T&quot;&lt;\">"), std::string::npos);
}

TEST_F(Router, SelectionsAreAcknowledgedAndQueuedNotRun) {
    ApiReply reply = route("/api/12.1/brushes/select", "lib=A");
    ASSERT_TRUE(reply.handled);
    EXPECT_EQ(reply.bytes, kAcknowledgeReply);
    // The variable's name matches in either case and %7C decodes to a bar. Neither this guid nor
    // the lib=A above is listed in the state, yet both are accepted, unlike an unknown palette or
    // icon.
    EXPECT_TRUE(route("/api/12.1/commands/select", "GUID=File%7CNew").handled);
    EXPECT_TRUE(route("/api/12.1/content/select", "type=CCmdSetPaper&lib=papers&item=fine").handled);
    // Each of the three selections added one command and posted one call.
    EXPECT_EQ(API::Instance()->queued(), 3u);
    EXPECT_EQ(posted, 3);
}

TEST_F(Router, IconRepliesCarryTheirLength) {
    ApiReply reply = route("/api/12.1/image/select", "guid=item");
    EXPECT_NE(reply.bytes.find("Content-Length: 4 \r\n"), std::string::npos);
    EXPECT_EQ(body(reply), std::string("\x89PNG", 4));
}

TEST(RemoteQuery, VariablesAndPaletteIds) {
    std::string value;
    // The value x+y%41%zz shows the decoding: a plus becomes a space, %41 becomes A, and %zz stays
    // as it is because it is not hexadecimal.
    EXPECT_TRUE(query_variable("a=1&Guid=x+y%41%zz", "guid", value));
    EXPECT_EQ(value, "x yA%zz");
    EXPECT_FALSE(query_variable("xguid=1", "guid", value));
    // A value one byte over the limit is refused, not cut short; one exactly at the limit passes.
    EXPECT_FALSE(query_variable("guid=" + std::string(kMaxQueryValue + 1, 'a'), "guid", value));
    EXPECT_TRUE(query_variable("guid=" + std::string(kMaxQueryValue, 'a'), "guid", value));
    struct Id {
        const char* text;
        // Numbers outside a short are clamped, so 70000 gives 32767. Leading blanks and trailing
        // letters are ignored, text without digits gives 0, and blanks alone give -1.
        short id;
    } ids[] = {{"abc", 0}, {"70000", 32767}, {"-70000", -32768}, {"  12x", 12}, {"   ", -1}, {"-", 0},
               {"99999999999999999999", 32767}};
    for (const Id& c : ids) EXPECT_EQ(palette_id_from_text(c.text), c.id) << c.text;
}

} // namespace

namespace {

// The width and height a PNG's header gives.
std::pair<unsigned, unsigned> PngSize(const std::string& png) {
    // Reads four bytes, highest first, as PNG stores them. Going through uint8_t keeps a byte
    // above 0x7F from being sign-extended.
    auto word = [&](size_t at) {
        return unsigned(uint8_t(png[at])) << 24 | unsigned(uint8_t(png[at + 1])) << 16 |
               unsigned(uint8_t(png[at + 2])) << 8 | unsigned(uint8_t(png[at + 3]));
    };
    // The width sits at byte 16, after the 8-byte signature and the header chunk's length and
    // type, and the height at 20. Shorter data gives 0 by 0, which matches no expected size.
    return png.size() < 24 ? std::pair<unsigned, unsigned>{0, 0} : std::pair{word(16), word(20)};
}

TEST(RemoteIcons, LargeIconsAreSentAt128AndOthersUnchanged) {
    struct Size {
        // The shape is kept: 512 by 300 shrinks by four to 128 by 75. An icon of 256 is not yet
        // large enough to be reduced.
        unsigned w, h, sentW, sentH;
    } sizes[] = {{512, 300, 128, 75}, {256, 256, 256, 256}, {32, 32, 32, 32}};
    for (const Size& s : sizes) {
        Zantiq::Orvella::Platform::ImageBuffer icon;
        icon.makeSolidPicture(s.w, s.h, 0xFF00FF00u);
        EXPECT_EQ(PngSize(icon_png(icon)), std::pair(s.sentW, s.sentH)) << s.w << "x" << s.h;
    }
    EXPECT_TRUE(icon_png(Zantiq::Orvella::Platform::ImageBuffer()).empty());
}

} // namespace
