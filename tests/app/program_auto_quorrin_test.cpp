// Auto Quorrin in the started program: the Esoterica command repaints the
// clone document with the source's colours as one undo step and records its
// line; the line paints the same pixels for the same seed on any thread
// count; a cancelled run, a wet brush, a missing clone source and a line with
// more after the keyword leave the document alone.
#include "autopaint/auto_quorrin.h"
#include "brush/engine/engine_context.h"
#include "commands/command_table.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "picture/undo_names.h"
#include "platform/strings/string_conversions.h"
#include "program_fixture.h"
#include "striped_clone_fixture.h"
#include "resources/event_clock.h"
#include "script/recording.h"
#include "script/session.h"
#include "selection/rect_selection.h"
#include "selection/selection_state.h"
#include "support/session_text.h"
#include "utility/random.h"

#include <gtest/gtest.h>
#include <omp.h>

#include "support/current_brush.h"
#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace program_auto_quorrin_test {

using Pixels = std::vector<uint32_t>;

constexpr const char* kAutoQuorrin = "MenuEsoterica|Auto_Quorrin";

class ProgramAutoQuorrin : public app_test::StripedCloneProgramTest {
protected:
    // Tally of the pixels that differ from the white clone; red, blue and other add up to pixels.
    struct Painted {
        int pixels = 0, red = 0, blue = 0, other = 0;
    };
    // A pixel counts as changed when any of its 32 bits differ from white, but its colour is
    // matched on the low 24 bits only, so the top byte cannot hide a red or blue dab.
    Painted Count(const Pixels& p) const {
        Painted n;
        for (size_t i = 0; i < p.size(); ++i) {
            if (p[i] == white[i]) continue;
            ++n.pixels;
            const uint32_t c = p[i] & 0xFFFFFF;
            n.red += c == kRed;
            n.blue += c == kBlue;
        }
        // The remainder is what matches neither stripe: 100 changed pixels with 60 red and 30 blue
        // leave 10 other.
        n.other = n.pixels - n.red - n.blue;
        return n;
    }
    // What `run` records, as text.
    template <class F> std::string Recorded(F run) {
        // The storage type is switched to 1 only while the session starts and is put back before
        // the null check, so the early return cannot leave it changed.
        const short storage = script_sessions().session_storage_type;
        script_sessions().session_storage_type = 1;
        session_channel* channel = start_recording_session(true);
        script_sessions().session_storage_type = storage;
        // A fatal ASSERT needs a function returning void, so this helper reports the failure and
        // returns an empty string itself.
        EXPECT_NE(channel, nullptr);
        if (channel == nullptr) return "";
        run();
        token_end(channel);
        const auto* start = reinterpret_cast<const unsigned char*>(*channel->buffer);
        // The bytes are copied out of the channel's buffer after token_end and before the session
        // is disposed, so the decoding below works on its own copy.
        const std::vector<unsigned char> bytes(start, start + channel_bytes_written(channel));
        session_dispose(channel);
        return orvella_test::session_to_text(bytes);
    }
};

TEST_F(ProgramAutoQuorrin, TheCommandRepaintsTheCloneInSourceColoursAsOneStepAndRecordsItsLine) {
    const int steps = Steps();
    clone->changes = false;
    const std::string text = Recorded([] { EXPECT_TRUE(Run(kAutoQuorrin)); });
    // The newline is part of the search: the keyword must end its line, just as the played line
    // accepts nothing after it.
    EXPECT_NE(text.find("auto_quorrin\n"), std::string::npos) << text;
    const Pixels painted = Read(clone);
    // With 10000 pixels in the clone, more than 7500 must have changed.
    const Painted n = Count(painted);
    // Dabs are spread over the whole canvas: most of it is covered.
    EXPECT_GT(n.pixels, int(painted.size()) * 3 / 4);
    EXPECT_GT(n.red, 0);
    EXPECT_GT(n.blue, 0) << "the cloner's dabs carry the source's colours";
    EXPECT_EQ(Steps(), steps + 1) << "the rendering is one step";
    EXPECT_EQ(w_to_utf8(undo_entry_name(clone->get_latest_commited_undo())), "Auto Quorrin");
    EXPECT_TRUE(bool(clone->changes));
    for (size_t i = 0; i < painted.size(); ++i)
        if ((painted[i] >> 24) != (white[i] >> 24)) {
            ADD_FAILURE() << "the mask byte changed at " << i;
            break;
        }
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Read(clone), white);
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

TEST_F(ProgramAutoQuorrin, ThePlayedLinePaintsTheSamePixelsForTheSameSeedOnAnyThreadCount) {
    const int threads = omp_get_max_threads();
    // Each call seeds, paints, reads and undoes, so every run starts from the same white clone and
    // only the thread count and seed vary.
    auto Played = [&](int n, int from) {
        omp_set_num_threads(n);
        EXPECT_EQ(Play("quorrin.txt", "start_random " + std::to_string(from) + "\nauto_quorrin\n"), "");
        const Pixels out = Read(clone);
        EXPECT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
        return out;
    };
    const Pixels first = Played(1, 41);
    omp_set_num_threads(threads);
    // Without this, runs that painted nothing would pass the equality checks below.
    EXPECT_GT(Count(first).pixels, 0);
    EXPECT_EQ(Played(4, 41), first);
    EXPECT_EQ(Played(1, 41), first) << "the clock plays no part";
    omp_set_num_threads(threads);
    // The menu command paints what its line plays from the same seed.
    Utility::seed = 41;
    // Together with the seed, this does by hand what start_random 41 does in the script. The last
    // Played call undid its run, so the command also starts from white.
    Utility::random_going = true;
    ASSERT_TRUE(Run(kAutoQuorrin));
    EXPECT_EQ(Read(clone), first);
}

TEST_F(ProgramAutoQuorrin, ASelectionKeepsTheRenderingInsideItsRectangle) {
    // The order is top, left, bottom, right. A clone 400 wide and 200 high gives 50, 100, 100,
    // 200: 5000 pixels, a sixteenth of the canvas.
    const Rect inside{int16_t(clone->height / 4), int16_t(clone->width / 4), int16_t(clone->height / 2),
                      int16_t(clone->width / 2)};
    ASSERT_TRUE(Zantiq::Orvella::Selection::make_rect_selection(clone, inside, Zantiq::Orvella::Selection::kNew, false));
    ASSERT_EQ(Play("quorrin.txt", "auto_quorrin\n"), "");
    const Pixels out = Read(clone);
    int in = 0, painted = 0, outside = 0;
    for (int y = 0; y < clone->height; ++y)
        for (int x = 0; x < clone->width; ++x) {
            const size_t i = size_t(y) * size_t(clone->width) + size_t(x);
            // Bottom and right are exclusive, so the rectangle's height is bottom minus top.
            const bool within = y >= inside.top && y < inside.bottom && x >= inside.left && x < inside.right;
            const bool changed = out[i] != white[i];
            in += within;
            painted += within && changed;
            outside += !within && changed;
        }
    // Coverage may have gaps, since no seed is set and the dabs may fall anywhere inside; the
    // count outside has no such tolerance.
    EXPECT_GT(painted, in * 3 / 4) << "the rectangle is covered";
    EXPECT_EQ(outside, 0) << "nothing outside it";
}

TEST_F(ProgramAutoQuorrin, ACancelledRunLeavesTheDocumentAsItWasAndRecordsNothing) {
    const int steps = Steps();
    clone->changes = false;
    // Cancelled during the blur, then during the dabs.
    for (int presses : {3, 2000}) {
        // The count would otherwise carry over from the first pass and bring the second cancel too
        // early.
        stopper.asked = 0;
        stopper.presses = presses;
        EventClock::set(&stopper);
        const std::string text = Recorded([] { (void)Run(kAutoQuorrin); });
        // The stopper is taken off before the checks, so the run after the loop is not cancelled
        // by it.
        EventClock::set(nullptr);
        // Shows that the run got as far as the cancel; one that finished after fewer questions
        // fails here.
        EXPECT_GE(stopper.asked, presses);
        // Searched without the newline, so the keyword in any form counts as a recorded line.
        EXPECT_EQ(text.find("auto_quorrin"), std::string::npos) << presses << "\n" << text;
        EXPECT_EQ(Read(clone), white) << presses;
        EXPECT_EQ(Steps(), steps) << presses;
        EXPECT_FALSE(bool(clone->changes)) << presses;
    }
    // The cancel does not stay behind: the next run paints.
    ASSERT_TRUE(Run(kAutoQuorrin));
    EXPECT_NE(Read(clone), white);
}

TEST_F(ProgramAutoQuorrin, AWetBrushAMissingSourceAndExtraTextLeaveTheDocumentAlone) {
    const int steps = Steps();
    EXPECT_NE(Play("more.txt", "auto_quorrin 5\n"), "") << "nothing may follow the keyword";
    EXPECT_EQ(Read(clone), white);
    // Emptied so that the single alert expected below can only be the wet brush's.
    alerts.texts.clear();

    const uint8_t wet = active_brush().bdef.wet;
    active_brush().bdef.wet = 1;
    EXPECT_EQ(Play("wet.txt", "auto_quorrin\n"), "");
    // Put back before the ASSERT, which leaves the test on failure and would keep the brush wet
    // for whatever runs next.
    active_brush().bdef.wet = wet;
    ASSERT_EQ(alerts.texts.size(), 1u);
    EXPECT_NE(alerts.texts.front().find("wet brush"), std::string::npos) << alerts.texts.front();
    EXPECT_EQ(Read(clone), white);
    EXPECT_EQ(Steps(), steps);

    Picture::picture* source = Picture::clone_source;
    // Only the global pointer is cleared for the one line, then restored before the checks. The
    // script still returns no error: a missing source is not a refused line.
    Picture::clone_source = nullptr;
    EXPECT_EQ(Play("none.txt", "auto_quorrin\n"), "");
    Picture::clone_source = source;
    EXPECT_EQ(Read(clone), white);
    EXPECT_EQ(Steps(), steps);
}

TEST_F(ProgramAutoQuorrin, TheMenuItemIsOffForTheWetOilsPlainDabs) {
    auto Enabled = [] { return is_command_enabled(kAutoQuorrin, ""); };
    EXPECT_TRUE(Enabled());
    const int dabType = active_brush().bdef.dab_type, penType = active_brush().bdef.pen_type;
    // Dab type 3 appears with both pen types: off with 30, on with the brush's own. The dab alone
    // therefore does not switch the item off; the pairing does.
    struct Case {
        int dab, pen;
        bool on;
    } const cases[] = {{3, 30, false}, {48, 30, false}, {3, penType, true}};
    for (const Case& c : cases) {
        active_brush().bdef.dab_type = c.dab;
        active_brush().bdef.pen_type = int16_t(c.pen);
        EXPECT_EQ(Enabled(), c.on) << c.dab << " " << c.pen;
    }
    // The checks in the loop are non-fatal, so the brush is restored even when a case fails.
    active_brush().bdef.dab_type = dabType;
    active_brush().bdef.pen_type = int16_t(penType);
}

} // namespace program_auto_quorrin_test
