// The line "place_elements": values held to their ranges as read and printed
// with the two runs of tabs, the elements' bytes over "hex_data" lines, and
// the lines and stored tokens that are refused.
#include "effects_fixture.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "effects/esoterica/place_elements_effect.h"
#include "support/session_text.h"

namespace effects_test {
namespace {

namespace Imaging = Zantiq::Orvella::Imaging;

constexpr const char* kPlaceScriptHead = "is_orvella_3\nscript_version_number version 15\n";
constexpr const char* kTabs = " \t\t\t\t\t\t\t\t\t\t ";
// One element: row 60, column 40, depth 0.5, direction (0, 0, 1).
constexpr const char* kOneElement = "  hex_data  0028003C3F000000000000000000000000000000\n";

class PlaceElementsScriptTest : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        AttachDeclaredLines<Fx::PlaceElementsArguments>();
    }
};

TEST_F(PlaceElementsScriptTest, LinesAreHeldToTheirRangesAndPrintedWithTheirTabs) {
    const std::string one = std::string(kOneElement);
    const struct {
        std::string lines;
        std::string printed; // empty: refused
    } cases[] = {
        {"place_elements niterations 100 npoints 53 nlevels 2 radius_fraction 1 win_oversizing 2.5 ambient_amt 0.7 "
         "dot_power 3 display_iterations 0 delay_time 1 cull_interiors 1 size 0\n",
         std::string("place_elements niterations 100 npoints 53 nlevels 2") + kTabs +
             "radius_fraction  1.00000 win_oversizing  2.50000 ambient_amt  0.70000 dot_power 3" + kTabs +
             "display_iterations 0 delay_time 1 cull_interiors 1 size 0\n"},
        // Every value past its range is taken to the nearer end.
        {"place_elements niterations 5000 npoints 2 nlevels 9 radius_fraction -1 win_oversizing 50 ambient_amt 3 "
         "dot_power 99 display_iterations 7 delay_time 99 cull_interiors 5 size 20\n" + one,
         std::string("place_elements niterations 1000 npoints 4 nlevels 3") + kTabs +
             "radius_fraction  0.00000 win_oversizing 10.00000 ambient_amt  2.00000 dot_power 10" + kTabs +
             "display_iterations 1 delay_time 30 cull_interiors 1 size 20\n" + one},
        // Its own printed form reads back, tabs and all.
        {std::string("place_elements niterations 7 npoints 9 nlevels 1") + kTabs +
             "radius_fraction  0.50000 win_oversizing  1.00000 ambient_amt  0.25000 dot_power 2" + kTabs +
             "display_iterations 0 delay_time 1 cull_interiors 0 size 20\n" + one,
         "niterations 7 npoints 9 nlevels 1"},
        // Data short of its size, a malformed pair, no data at all.
        {"place_elements niterations 1 npoints 4 nlevels 1 radius_fraction 1 win_oversizing 1 ambient_amt 1 "
         "dot_power 1 display_iterations 0 delay_time 1 cull_interiors 1 size 40\n" + one,
         ""},
        {"place_elements niterations 1 npoints 4 nlevels 1 radius_fraction 1 win_oversizing 1 ambient_amt 1 "
         "dot_power 1 display_iterations 0 delay_time 1 cull_interiors 1 size 4\n  hex_data  0G000000\n",
         ""},
        {"place_elements niterations 1 npoints 4 nlevels 1 radius_fraction 1 win_oversizing 1 ambient_amt 1 "
         "dot_power 1 display_iterations 0 delay_time 1 cull_interiors 1 size 4\n",
         ""},
        // An element whose depth is not a number.
        {"place_elements niterations 1 npoints 4 nlevels 1 radius_fraction 1 win_oversizing 1 ambient_amt 1 "
         "dot_power 1 display_iterations 0 delay_time 1 cull_interiors 1 size 20\n"
         "  hex_data  0028003C7FC00000000000000000000000000000\n",
         ""},
        {"place_elements niterations 1 npoints 4\n", ""},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.lines);
        bool read = false;
        const std::vector<unsigned char> bytes = orvella_test::session_from_text(kPlaceScriptHead + k.lines, &read);
        EXPECT_EQ(read, !k.printed.empty());
        const std::string text = orvella_test::session_to_text(bytes);
        if (!k.printed.empty())
            EXPECT_NE(text.find(k.printed), std::string::npos) << text;
        else
            EXPECT_EQ(text.find("place_elements"), std::string::npos) << text;
    }
}

// A recording of what the effect takes, printed and read again, is the
// same token byte for byte (its shares chosen to print exactly): the
// settings, the byte count and the elements (none, one, or several); a
// record it refuses writes nothing.
TEST_F(PlaceElementsScriptTest, ARecordedTokenPrintedReadsBackToItsBytes) {
    const Fx::EffectDeclaration<Fx::PlaceElementsArguments>& d =
        Fx::declaration<Fx::PlaceElementsArguments>();
    const Imaging::SphereElement a{60, 40, 0.5f, 0.0f, 0.0f, 1.0f},
        b{-3, 700, 0.25f, 0.6f, 0.0f, 0.8f};
    const struct {
        const char* what;
        std::vector<Imaging::SphereElement> elements;
        float ambient;
        bool written;
    } cases[] = {
        {"no element", {}, 0.75f, true},
        {"one element", {a}, 0.25f, true},
        {"two elements", {a, b}, 2.0f, true},
        {"an ambient share past its range", {a}, 2.5f, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        Fx::PlaceElementsArguments args;
        args.settings.iterations = 7, args.settings.points = 9, args.settings.levels = 1;
        args.settings.radiusFraction = 0.5f, args.settings.oversizing = 1.0f,
        args.settings.dotPower = 2;
        args.settings.ambient = k.ambient;
        args.elementsGiven = true;
        args.elements = k.elements;
        std::vector<unsigned char> recorded;
        {
            orvella_test::RecordingChannel channel;
            EXPECT_EQ(d.recordInRange(args), k.written);
            recorded = channel.bytes();
        }
        const std::string text = orvella_test::session_to_text(recorded);
        if (!k.written) {
            EXPECT_EQ(text.find("place_elements"), std::string::npos) << text;
            continue;
        }
        ASSERT_NE(text.find("place_elements niterations 7 npoints 9 nlevels 1"), std::string::npos)
            << text;
        bool read = false;
        const std::vector<unsigned char> again = orvella_test::session_from_text(text, &read);
        EXPECT_TRUE(read) << text;
        EXPECT_EQ(again, recorded) << text;
    }
}

// A stored token is checked as it is read: a count that disagrees with its
// length, or a value outside its range, refuses it.
TEST_F(PlaceElementsScriptTest, StoredTokensOutsideTheirFormAreRefused) {
    bool read = false;
    const std::vector<unsigned char> whole = orvella_test::session_from_text(
        std::string(kPlaceScriptHead) +
            "place_elements niterations 100 npoints 53 nlevels 2 radius_fraction 1 win_oversizing 2.5 ambient_amt 0.7 "
            "dot_power 3 display_iterations 0 delay_time 1 cull_interiors 1 size 20\n" +
            kOneElement,
        &read);
    ASSERT_TRUE(read);
    // Header 261 of 82 bytes: three shorts, three reals of 12 bytes, four
    // shorts, the count, the element.
    const unsigned char head[] = {1, 5, 0, 0, 0, 0, 0, 82};
    const auto at = std::search(whole.begin(), whole.end(), std::begin(head), std::end(head));
    ASSERT_NE(at, whole.end());
    const size_t start = size_t(at - whole.begin());
    EXPECT_NE(orvella_test::session_to_text(whole).find("hex_data"), std::string::npos);
    struct Edit {
        size_t offset;
        unsigned char value;
        const char* what;
    };
    for (const Edit& e : {Edit{8 + 3, 2, "points 2"}, Edit{8 + 5, 4, "levels 4"},
                          Edit{8 + 6 + 36 + 8 + 3, 21, "a count of 21"}}) {
        std::vector<unsigned char> bytes = whole;
        bytes[start + e.offset] = e.value;
        EXPECT_EQ(orvella_test::session_to_text(bytes).find("hex_data"), std::string::npos) << e.what;
    }
}

} // namespace
} // namespace effects_test
