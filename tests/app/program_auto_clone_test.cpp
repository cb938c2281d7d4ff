// Auto Clone in the started program: the Esoterica command stamps cloner dabs
// in the source's colours until the user stops it, as one undo step; the
// line it records paints the same dabs again; a played "auto_clone N" line
// paints the same pixels for the same seed on any thread count, and a brush
// that stamps no single dab leaves the document alone.
#include "autopaint/auto_clone.h"
#include "brush/engine/engine_context.h"
#include "commands/command_table.h"
#include "picture/canvas.h"
#include "picture/undo_names.h"
#include "platform/strings/string_conversions.h"
#include "program_fixture.h"
#include "striped_clone_fixture.h"
#include "resources/event_clock.h"
#include "utility/random.h"

#include <gtest/gtest.h>
#include <omp.h>

#include "support/current_brush.h"
#include <string>
#include <vector>

namespace Utility = Zantiq::Orvella::Utility;

namespace program_auto_clone_test {

using Pixels = std::vector<uint32_t>;

constexpr const char* kAutoClone = "MenuEsoterica|Auto_Clone";

class ProgramAutoClone : public app_test::StripedCloneProgramTest {
protected:
    // The menu command, stopped by a press after `presses` dabs.
    void Command(int presses) {
        stopper.asked = 0;
        stopper.presses = presses;
        EventClock::set(&stopper);
        ASSERT_TRUE(Run(kAutoClone));
        EventClock::set(nullptr);
    }
    struct Painted {
        int pixels = 0, red = 0, blue = 0;
    };
    Painted Count(const Pixels& p) const {
        Painted n;
        for (size_t i = 0; i < p.size(); ++i) {
            if (p[i] == white[i]) continue;
            ++n.pixels;
            n.red += (p[i] & 0xFFFFFF) == kRed;
            n.blue += (p[i] & 0xFFFFFF) == kBlue;
        }
        return n;
    }
};

TEST_F(ProgramAutoClone, TheCommandStampsSourceColouredDabsUntilThePressAsOneStepThatUndoes) {
    const int steps = Steps();
    clone->changes = false;
    Command(60);
    EXPECT_EQ(stopper.asked, 60) << "the press is looked for after every dab";
    const Pixels painted = Read(clone);
    const Painted n = Count(painted);
    EXPECT_GT(n.red, 0);
    EXPECT_GT(n.blue, 0) << "the cloner's dabs carry the source's colours";
    EXPECT_EQ(Steps(), steps + 1) << "the run is one step";
    EXPECT_EQ(w_to_utf8(undo_entry_name(clone->get_latest_commited_undo())), "Auto Clone");
    EXPECT_TRUE(bool(clone->changes));

    // More dabs before the press paint more.
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Read(clone), white);
    Command(600);
    EXPECT_GT(Count(Read(clone)).pixels, n.pixels);
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

TEST_F(ProgramAutoClone, TheCommandsDabsAreThoseItsLinePlaysFromTheSameSeed) {
    Utility::seed = 77;
    Utility::random_going = true;
    Command(150);
    const Pixels run = Read(clone);
    ASSERT_NE(run, white);
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    ASSERT_EQ(Read(clone), white);
    // The line the command records holds the dabs it painted.
    EXPECT_EQ(Play("again.txt", "start_random 77\nauto_clone 150\n"), "");
    EXPECT_EQ(Read(clone), run);
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Play("fewer.txt", "start_random 77\nauto_clone 149\n"), "");
    EXPECT_NE(Read(clone), run);
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

TEST_F(ProgramAutoClone, APlayedLineRepeatsItsDabsForTheSameSeedOnAnyThreadCount) {
    const int threads = omp_get_max_threads();
    auto Played = [&](int n, int from, const std::string& count) {
        omp_set_num_threads(n);
        const std::string script = "start_random " + std::to_string(from) + "\nauto_clone " + count + "\n";
        EXPECT_EQ(Play("auto.txt", script), "");
        const Pixels out = Read(clone);
        EXPECT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
        return out;
    };
    const Pixels first = Played(1, 41, "300");
    omp_set_num_threads(threads);
    EXPECT_GT(Count(first).pixels, 0);
    EXPECT_EQ(Played(4, 41, "300"), first);
    EXPECT_NE(Played(1, 42, "300"), first) << "another seed, other places";
    EXPECT_GT(Count(Played(1, 41, "900")).pixels, Count(first).pixels) << "the count is the dabs painted";
    omp_set_num_threads(threads);
}

TEST_F(ProgramAutoClone, OutOfRangeCountsAndBrushesThatStampNoDabLeaveTheDocumentAlone) {
    const int steps = Steps();
    // A line's negative count is held to none.
    EXPECT_EQ(Play("none.txt", "start_random 3\nauto_clone -25\nauto_clone 0\n"), "");
    EXPECT_EQ(Read(clone), white);
    EXPECT_EQ(Steps(), steps) << "no dab, no step";
    EXPECT_NE(Play("text.txt", "auto_clone many\n"), "") << "a count that is no number is refused";
    EXPECT_NE(Play("more.txt", "auto_clone 5 6\n"), "") << "so is more after it";
    EXPECT_EQ(Read(clone), white);

    // A media dab (camel hair and beyond) cannot be stamped: the item is
    // off, and the command itself does nothing and never asks for the press.
    const int dabType = active_brush().bdef.dab_type;
    active_brush().bdef.dab_type = 8;
    EXPECT_FALSE(is_command_enabled(kAutoClone, ""));
    stopper.presses = 5;
    EventClock::set(&stopper);
    Zantiq::Orvella::AutoPaint::do_auto_clone();
    EventClock::set(nullptr);
    active_brush().bdef.dab_type = dabType;
    EXPECT_EQ(stopper.asked, 0);
    EXPECT_EQ(Read(clone), white);
    EXPECT_EQ(Steps(), steps);
}

TEST_F(ProgramAutoClone, TheMenuItemIsOffForMediaDabsAndTheWetOilsPlainDabs) {
    auto Enabled = [] { return is_command_enabled(kAutoClone, ""); };
    EXPECT_TRUE(Enabled());
    const int dabType = active_brush().bdef.dab_type, penType = active_brush().bdef.pen_type;
    active_brush().bdef.pen_type = 30;
    active_brush().bdef.dab_type = 3;
    EXPECT_FALSE(Enabled()) << "the wet oil method with a plain dab";
    active_brush().bdef.pen_type = int16_t(penType);
    EXPECT_TRUE(Enabled());
    active_brush().bdef.dab_type = 10;
    EXPECT_FALSE(Enabled()) << "a media dab";
    active_brush().bdef.dab_type = dabType;
    active_brush().bdef.pen_type = int16_t(penType);
}

} // namespace program_auto_clone_test
