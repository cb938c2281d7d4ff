// Edit > Fade and the "fade" line in the started program: each moves the
// pixels of the last step back towards what they were by its percentage as an
// undo step of its own, the menu item by the percentage last played; a line
// outside 0 to 100 is refused; on a layer the mask byte fades too; a fade the
// user stops is taken back whole.
#include "effects/fade_command.h"
#include "picture/canvas.h"
#include "picture/picture.h"
#include "picture/tile_store.h"
#include "picture/undo.h"
#include "program_fixture.h"
#include "resources/event_clock.h"
#include "support/session_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace program_fade_test {

using Pixels = std::vector<uint32_t>;

class ProgramFade : public app_test::DocumentProgramTest {
protected:
    // A grey ramp across the document, then Apply Screen over it as the step to fade.
    void RampAndScreen() {
        Pixels row(size_t(doc->width));
        for (int y = 0; y < doc->height; ++y) {
            for (int x = 0; x < doc->width; ++x) {
                const uint32_t v = uint32_t((x * 255) / (doc->width - 1));
                row[size_t(x)] = v << 16 | v << 8 | v;
            }
            ASSERT_TRUE(tile_store::put_row(doc->pixel_db.get(), y, 0, doc->width, row.data()));
        }
        ramp = Read(doc);
        ASSERT_EQ(shell->handle({"command", "MenuSurfaceControl|Apply_Screen"}), "");
        screened = Read(doc);
        ASSERT_NE(screened, ramp);
    }
    int Steps() { return countqueue(&doc->undo_queue); }
    // Each colour byte of `now` moved towards `before` by `percent`, the mask
    // byte kept, or moved as well when `mask`.
    static Pixels Faded(const Pixels& now, const Pixels& before, int percent, bool mask = false) {
        const int s = int(percent / 100.0 * 65535 + 0.5) / 2;
        Pixels out(now.size());
        for (size_t i = 0; i < now.size(); ++i) {
            uint32_t p = mask ? 0u : now[i] & 0xFF000000u;
            for (int shift = 0; shift <= (mask ? 24 : 16); shift += 8) {
                const int a = int(now[i] >> shift & 0xFF), b = int(before[i] >> shift & 0xFF);
                p |= uint32_t(a + (((b - a) * s + 16383) >> 15)) << shift;
            }
            out[i] = p;
        }
        return out;
    }
    Pixels ramp, screened;
};

TEST_F(ProgramFade, TheMenuItemAndTheLineFadeTheLastStepAsAStepOfTheirOwn) {
    RampAndScreen();
    const int steps = Steps();
    // The menu item fades by half at first.
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Fade"}), "");
    EXPECT_EQ(Read(doc), Faded(screened, ramp, 50));
    EXPECT_EQ(Steps(), steps + 1);
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Read(doc), screened) << "undo takes the fade back alone";

    const struct {
        const char* line;
        int percent;
    } lines[] = {{"fade 100\n", 100}, {"fade 0\n", 0}, {"fade 25\n", 25}};
    for (const auto& l : lines) {
        ASSERT_EQ(Play(l.line), "") << l.line;
        EXPECT_EQ(Read(doc), Faded(screened, ramp, l.percent)) << l.line;
        EXPECT_EQ(Steps(), steps + 1) << l.line;
        ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
        ASSERT_EQ(Read(doc), screened);
    }
    // The menu item now fades by the percentage last played.
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Fade"}), "");
    EXPECT_EQ(Read(doc), Faded(screened, ramp, 25));
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

TEST_F(ProgramFade, LinesTakeOnlyAPercentageAndTheTokenItsForm) {
    const struct {
        const char* line;
        bool read;
    } cases[] = {{"fade 50\n", true}, {"fade 0\n", true},     {"fade 100\n", true}, {"fade 150\n", false},
                 {"fade -1\n", false}, {"fade\n", false},       {"fade 5 5\n", false}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.line);
        bool read = false;
        const std::vector<unsigned char> bytes = orvella_test::session_from_text(
            std::string("is_orvella_3\nscript_version_number version 15\n") + k.line, &read);
        EXPECT_EQ(read, k.read);
        const std::string text = orvella_test::session_to_text(bytes);
        if (k.read) EXPECT_NE(text.find(k.line), std::string::npos) << text;
        else EXPECT_EQ(text.find("fade"), std::string::npos) << text;
    }
    // Token 36, ten bytes, the percentage last.
    orvella_test::RecordingChannel channel;
    Zantiq::Orvella::Effects::rec_fade(50);
    const std::vector<unsigned char> bytes = channel.bytes();
    const unsigned char token[] = {0, 36, 0, 0, 0, 0, 0, 10, 0, 50};
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), std::begin(token), std::end(token)), bytes.end());

    // A refused line changes nothing, not even the remembered percentage.
    RampAndScreen();
    const int steps = Steps();
    EXPECT_NE(Play("fade 150\n"), "");
    EXPECT_EQ(Read(doc), screened);
    EXPECT_EQ(Steps(), steps);
    EXPECT_EQ(Zantiq::Orvella::Effects::fade_memory().percentage, 50);
}

TEST_F(ProgramFade, OnALayerTheMaskByteFadesToo) {
    ASSERT_EQ(shell->handle({"command", "MenuLayers|New_Layer"}), "");
    picture* l = dynamic_cast<picture*>(doc->selected_cruiser);
    ASSERT_NE(l, nullptr);
    ASSERT_NE(static_cast<canvas*>(l), doc);
    const Pixels empty = Read(l);
    // A painted step: opaque colours over part of the layer.
    Rect area{0, 0, l->height, int16_t(l->width / 2)};
    ASSERT_TRUE(save_floating_for_undo(doc, doc->selected_cruiser, &area, 7));
    Pixels row(size_t(area.right), 0xFF204080u);
    for (int y = area.top; y < area.bottom; ++y)
        ASSERT_TRUE(tile_store::put_row(l->pixel_db.get(), y, 0, area.right, row.data()));
    done_with_undo();
    const Pixels painted = Read(l);
    ASSERT_NE(painted, empty);
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Fade"}), "");
    EXPECT_EQ(Read(l), Faded(painted, empty, 50, true));
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Read(l), painted);
}

TEST_F(ProgramFade, AFadeTheUserStopsIsTakenBackWhole) {
    RampAndScreen();
    const int steps = Steps();
    struct Cancelling : IEventClock {
        bool user_cancelled() override { return true; }
    } cancelling;
    EventClock::set(&cancelling);
    (void)shell->handle({"command", "MenuEdit|Fade"});
    (void)Play("fade 100\n");
    EventClock::set(nullptr);
    EXPECT_EQ(Read(doc), screened) << "the stopped fades changed nothing";
    EXPECT_EQ(Steps(), steps) << "and left no step";
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Read(doc), ramp) << "the step before them is whole";
}

} // namespace program_fade_test
