// The paint well in the program on screen: on white paper a stroke whose
// well resaturates little and bleeds much thins its colour towards the paper,
// and never paints darker than the colour loaded, at its start or later.
#include "window_fixture.h"

#include "picture/canvas.h"
#include "picture/tile_store.h"

#include <string>

namespace well_thinning_window_test {

class WellThinningWindow : public window_test::WindowTest {
protected:
    static std::string Stroke(int y) {
        std::string s = "stroke_start\n";
        for (int i = 0; i < 40; ++i)
            s += "pnt x " + std::to_string(20 + 5 * i) + ".0 y " + std::to_string(y) + ".0 time " +
                 std::to_string(100 + 2 * i) + " prs 1.0\n";
        return s + "stroke_end\n";
    }
};

TEST_F(WellThinningWindow, TheWellThinsPaintTowardsThePaperAndNeverDarkensIt) {
    NewDocumentInView(240, 160);
    const uint32_t blue = 0x2A63B5u; // 42, 99, 181
    const struct {
        int resaturation, bleed, y;
        bool thinned; // lighter than the paint along the whole stroke
    } cases[] = {{15, 76, 30, true}, {50, 50, 70, true}, {15, 0, 110, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "resaturation " << c.resaturation << " bleed " << c.bleed);
        ASSERT_EQ(PlayLines("stroke.txt", "variant \"Orvella Brushes\" \"Basic Round\" \"Round\"\n"
                                     "color red 42 green 99 blue 181\nresaturation_slider " +
                                         std::to_string(c.resaturation) + " percent\nbleed_slider " +
                                         std::to_string(c.bleed) + " percent\n" + Stroke(c.y)),
                  "");
        for (int x = 22; x < 200; x += 6) {
            const uint32_t p = DocumentPixel(x, c.y);
            for (int shift = 0; shift <= 16; shift += 8) {
                const uint32_t got = p >> shift & 0xFF, paint = blue >> shift & 0xFF;
                EXPECT_GE(got + 2, paint) << "x " << x << ": darker than the paint, " << std::hex << p;
                if (c.thinned) EXPECT_GT(got, paint + 10) << "x " << x << ": not thinned, " << std::hex << p;
            }
        }
    }
    screen_check::Settle();
    EXPECT_EQ(Mismatch(), "");
}

} // namespace well_thinning_window_test
