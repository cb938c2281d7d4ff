// The Distress dialog in the started program: Effects > Surface Control >
// Distress opens it modally with the first values previewed on paper;
// Cancel changes nothing; OK applies one undo step whose recorded line plays
// back to the same pixels; the values come back at the next opening and
// Reset puts back only them; a value the effect refuses, or a run the user
// stops, leaves no step and records nothing; the texture list offers the
// document's channels after a separator.
#include "answering_dialogs.h"
#include "databinding/data_source.h"
#include "databinding/data_source_registry.h"
#include "databinding/events.h"
#include "databinding/list_data_source.h"
#include "effects/effects_manager.h"
#include "effects/surface/distress_dialog.h"
#include "masks/channel_list.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "program_fixture.h"
#include "resources/event_clock.h"
#include "support/session_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace program_distress_dialog_test {

namespace DB = Zantiq::Orvella::DataBinding;
namespace Fx = Zantiq::Orvella::Effects;
using Pixels = std::vector<uint32_t>;
using Dialog = Fx::DistressDialog;

// Once on, asks the next run that looks to stop (the run keeps the answer).
struct StoppingClock final : IEventClock {
    // Reading the flag also clears it, so arming the clock once stops at most one run. It also
    // leaves a trace: a false flag after arming proves that something polled the clock.
    bool user_cancelled() override {
        const bool stop = on;
        on = false;
        return stop;
    }
    bool on = false;
};

// The tests steer the dialog through named data sources, not through its controls. Work handed to
// Open runs while the dialog shows, so a preview has to be read inside that work and compared
// after Open returns.
class ProgramDistressDialog : public app_test::DocumentProgramTest {
protected:
    // The texture list is left out of the resettable names, which fits the first test's rule that
    // Reset keeps the chosen texture.
    void SetUp() override {
        DocumentProgramTest::SetUp();
        host.install();
        host.resettable = {Dialog::kEdgeSizeName, Dialog::kEdgeAmountName, Dialog::kSmoothingName,
                           Dialog::kVarianceName, Dialog::kThresholdName};
    }
    void TearDown() override {
        host.uninstall();
        DocumentProgramTest::TearDown();
    }
    // Dark on the left, a light grey on the right, with a soft step between.
    void Halves() {
        // One row is built and written to every line, so the step is a straight vertical edge. A
        // failed ASSERT here leaves only this helper, not the test that called it.
        Pixels row(size_t(doc->width));
        for (int x = 0; x < doc->width; ++x) {
            const int d = x - doc->width / 2;
            // The ramp meets both flat sides without a jump: d = -4 gives 0x20 (32), d = 0 gives
            // 32 + 4 * 168 / 8 = 116, and d = 4 gives 32 + 168 = 200, which is 0xC8. Each pixel
            // between rises by 21.
            const uint32_t v = d < -4 ? 0x20u : d > 4 ? 0xC8u : uint32_t(0x20 + (d + 4) * (0xC8 - 0x20) / 8);
            row[size_t(x)] = v << 16 | v << 8 | v;
        }
        for (int y = 0; y < doc->height; ++y)
            ASSERT_TRUE(tile_store::put_row(doc->pixel_db.get(), y, 0, doc->width, row.data()));
    }
    // Tests compare this with a count taken earlier in the same test, so steps already in the
    // queue do not matter.
    int Steps() { return countqueue(&doc->undo_queue); }
    void Undo() { ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), ""); }
    static auto* Value(const char* name) { return app_test::RegisteredSource<float>(name); }
    // Null means either that the name is not registered or that its source has another type. Open
    // uses it both ways: it must be non-null while the dialog shows and null afterwards.
    static DB::ListDataSource<short>* Using() {
        return dynamic_cast<DB::ListDataSource<short>*>(
            DB::DataSourceRegistry::instance()->find(std::string(Dialog::kUsingName), false));
    }
    // A missing flag reads as false but also fails the test, so EXPECT_FALSE(Shown(...)) cannot
    // pass just because a name is absent.
    static bool Shown(const char* name) {
        auto* flag = app_test::RegisteredSource<bool>(name);
        EXPECT_NE(flag, nullptr) << name;
        return flag != nullptr && flag->getValue();
    }
    // Sets the five values; false when one is not registered.
    static bool Set(float edgeSize, float edgeAmount, float smoothing, float variance, float threshold) {
        // Names and values are paired by position, so both arrays must keep the same order.
        const char* names[] = {Dialog::kEdgeSizeName, Dialog::kEdgeAmountName, Dialog::kSmoothingName,
                               Dialog::kVarianceName, Dialog::kThresholdName};
        const float values[] = {edgeSize, edgeAmount, smoothing, variance, threshold};
        for (int i = 0; i < 5; ++i) {
            auto* source = Value(names[i]);
            if (source == nullptr) return false;
            // The values arrive one at a time, so the dialog passes through mixtures: after the
            // first call it has the new edge size with the four old values. Read the picture only
            // after Set returns.
            source->setValue(values[i], nullptr);
        }
        return true;
    }
    // Opens the dialog, runs `work` while it shows and answers OK or Cancel;
    // the line recorded meanwhile.
    std::string Open(const std::function<void()>& work, bool ok) {
        // The channel must exist before the menu command runs, and its text is taken before it
        // goes out of scope.
        orvella_test::RecordingChannel channel;
        // This lambda holds references to Open's own parameters, so it must not stay in the host
        // after Open returns.
        host.work = [&] {
            // Checking here lets the callbacks use Using() and these two values without null
            // checks. A missing source becomes a test failure instead of a crash.
            if (Value(Dialog::kEdgeSizeName) == nullptr || Value(Dialog::kThresholdName) == nullptr ||
                Using() == nullptr)
                ADD_FAILURE() << "the dialog's sources are registered while it shows";
            else
                work();
            // 1 answers OK and 0 answers Cancel. An ASSERT that fails inside the work returns only
            // from the work, so the dialog still gets its answer.
            return ok ? 1 : 0;
        };
        EXPECT_EQ(shell->handle({"command", "MenuSurfaceControl|Distress"}), "");
        // Drops the references to this call's parameters; a dialog opened outside Open is then
        // simply cancelled.
        host.work = [] { return 0; };
        EXPECT_EQ(Using(), nullptr) << "the list goes with the dialog";
        // Whatever the answer was, no effect run may be left open for the next opening to trip
        // over.
        EXPECT_FALSE(Fx::EffectsManager::getInstance()->runOpen());
        return channel.text();
    }
    // Use this only for lines that make exactly one undo step. After a refused line, the Undo
    // would take back some earlier change instead.
    Pixels Played(const std::string& line) {
        EXPECT_EQ(Play(line), "") << line;
        const Pixels out = Read(doc);
        Undo();
        return out;
    }
    // These are the dialog's opening values written as a script line, which gives the tests a
    // reference picture made without the dialog. Here using 0 is the paper, the list's first row.
    static constexpr const char* kFirstLine =
        "distress edge_size 12 edge_amount 0.5 smoothing 3 variance 0.6 threshold 0.5 using 0\n";

    app_test::AnsweringDialogHost host;
};

TEST_F(ProgramDistressDialog, TheDialogPreviewsCancelsAndAppliesOneStepThatPlaysBack) {
    Halves();
    const Pixels before = Read(doc);
    const int steps = Steps();
    const Pixels opening = Played(kFirstLine);
    // If the effect changed nothing, the preview and Cancel comparisons below would all hold
    // without proving anything.
    ASSERT_NE(opening, before);

    Pixels shown;
    EXPECT_EQ(Open(
                  [&] {
                      EXPECT_FLOAT_EQ(Value(Dialog::kEdgeSizeName)->getValue(), 12.0f);
                      EXPECT_FLOAT_EQ(Value(Dialog::kEdgeAmountName)->getValue(), 0.5f);
                      EXPECT_FLOAT_EQ(Value(Dialog::kSmoothingName)->getValue(), 3.0f);
                      EXPECT_FLOAT_EQ(Value(Dialog::kVarianceName)->getValue(), 0.6f);
                      EXPECT_FLOAT_EQ(Value(Dialog::kThresholdName)->getValue(), 0.5f);
                      EXPECT_EQ(Using()->getSelectedIndex(), 0u) << "paper at every opening";
                      EXPECT_TRUE(Shown(Dialog::kShowPaperName));
                      EXPECT_FALSE(Shown(Dialog::kShowPatternName));
                      shown = Read(doc);
                  },
                  false),
              "")
        << "Cancel records nothing";
    ASSERT_EQ(host.asked.size(), 1u) << "the menu item opens the dialog";
    EXPECT_EQ(host.asked[0], L"EffectsManager/FX Distress Dialog");
    EXPECT_EQ(shown, opening) << "the opening values preview at once";
    EXPECT_EQ(Read(doc), before) << "Cancel puts the picture back exactly";
    EXPECT_EQ(Steps(), steps);

    const std::string recorded = Open(
        [&] {
            ASSERT_TRUE(Set(20.0f, 0.8f, 2.0f, 0.3f, 0.7f));
            shown = Read(doc);
        },
        true);
    const Pixels applied = Read(doc);
    EXPECT_EQ(applied, shown) << "OK applies what the preview showed";
    EXPECT_NE(applied, opening) << "each move previews";
    EXPECT_EQ(Steps(), steps + 1);
    // Numbers are written with five decimals in a field of eight characters: 20.00000 fills it,
    // while 0.80000 gets a leading space, hence the double blanks.
    EXPECT_NE(recorded.find("distress edge_size 20.00000 edge_amount  0.80000 smoothing  2.00000 variance  0.30000 "
                            "threshold  0.70000 using 0\n"),
              std::string::npos)
        << recorded;
    Undo();
    EXPECT_EQ(Read(doc), before) << "undo restores exactly";
    EXPECT_EQ(Played(recorded), applied) << "the recorded line plays back to the same pixels";

    // The values come back; Reset puts back the first ones and keeps the texture.
    (void)Open(
        [&] {
            // The remembered values are those of the last OK, even though its step has since been
            // undone.
            EXPECT_FLOAT_EQ(Value(Dialog::kEdgeSizeName)->getValue(), 20.0f);
            EXPECT_FLOAT_EQ(Value(Dialog::kThresholdName)->getValue(), 0.7f);
            ASSERT_TRUE(Using()->setSelectedIndex(1));
            auto* reset = DB::EventResponderRegistry::instance()->find("onResetEffect");
            ASSERT_NE(reset, nullptr);
            reset->onEvent(nullptr, nullptr, nullptr);
            EXPECT_FLOAT_EQ(Value(Dialog::kEdgeSizeName)->getValue(), 12.0f);
            EXPECT_FLOAT_EQ(Value(Dialog::kThresholdName)->getValue(), 0.5f);
            EXPECT_EQ(Using()->getSelectedIndex(), 1u) << "Reset keeps the texture";
            // The reference picture was made with paper, so the list must go back to row 0 before
            // the preview can match it.
            ASSERT_TRUE(Using()->setSelectedIndex(0));
            shown = Read(doc);
        },
        false);
    EXPECT_EQ(shown, opening) << "after Reset the first opening's preview";
    EXPECT_EQ(Read(doc), before);
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

TEST_F(ProgramDistressDialog, ARefusedOrStoppedRunLeavesNoStepAndRecordsNothing) {
    Halves();
    const Pixels before = Read(doc);
    const int steps = Steps();
    // NaN compares false with every bound, so a range test that only looks for too small or too
    // large would let it through.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each row moves one value and leaves the others at 12, 0.5, 3, 0.6 and 0.5, so a failure
    // points to a single range. The rows that run span 0.1 to 100, 0.01 to 1, 1 to 100, 0.01 to 2
    // and 0.01 to 3.
    const struct Case {
        float edgeSize, edgeAmount, smoothing, variance, threshold;
        bool runs;
    } cases[] = {
        // Each end of each range runs...
        {0.1f, 0.5f, 3, 0.6f, 0.5f, true},  {100, 0.5f, 3, 0.6f, 0.5f, true},  {12, 0.01f, 3, 0.6f, 0.5f, true},
        {12, 1, 3, 0.6f, 0.5f, true},       {12, 0.5f, 1, 0.6f, 0.5f, true},   {12, 0.5f, 100, 0.6f, 0.5f, true},
        {12, 0.5f, 3, 0.01f, 0.5f, true},   {12, 0.5f, 3, 2, 0.5f, true},      {12, 0.5f, 3, 0.6f, 0.01f, true},
        {12, 0.5f, 3, 0.6f, 3, true},
        // ... and just outside, or not a number, it does not.
        {0.09f, 0.5f, 3, 0.6f, 0.5f, false}, {100.1f, 0.5f, 3, 0.6f, 0.5f, false},
        {12, 0.009f, 3, 0.6f, 0.5f, false},  {12, 1.01f, 3, 0.6f, 0.5f, false},
        {12, 0.5f, 0.99f, 0.6f, 0.5f, false}, {12, 0.5f, 100.5f, 0.6f, 0.5f, false},
        {12, 0.5f, 3, 0.009f, 0.5f, false},  {12, 0.5f, 3, 2.01f, 0.5f, false},
        {12, 0.5f, 3, 0.6f, 0.009f, false},  {12, 0.5f, 3, 0.6f, 3.01f, false},
        {nan, 0.5f, 3, 0.6f, 0.5f, false},   {12, 0.5f, 3, nan, 0.5f, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << k.edgeSize << " " << k.edgeAmount << " " << k.smoothing << " "
                                          << k.variance << " " << k.threshold);
        Pixels shown;
        const std::string recorded = Open(
            [&] {
                // All five are set every time, so nothing remembered from the previous case can
                // leak into this one.
                ASSERT_TRUE(Set(k.edgeSize, k.edgeAmount, k.smoothing, k.variance, k.threshold));
                shown = Read(doc);
            },
            true);
        if (k.runs) {
            EXPECT_NE(recorded.find("distress "), std::string::npos);
            EXPECT_EQ(Steps(), steps + 1);
            EXPECT_NE(Read(doc), before);
            // The next case compares against the same untouched picture and step count, so an
            // accepted run has to be taken back here.
            Undo();
        } else {
            EXPECT_EQ(shown, before) << "a refused value shows the picture as it was";
            EXPECT_EQ(recorded, "") << "nothing recorded";
            EXPECT_EQ(Steps(), steps) << "no undo step";
        }
        EXPECT_EQ(Read(doc), before);
    }

    // A line whose values the effect refuses: no step, and a recording
    // running meanwhile gets nothing.
    {
        // The block ends this recording before Open starts its own below.
        orvella_test::RecordingChannel channel;
        (void)Play("refused.txt",
                   "distress edge_size 0.05 edge_amount 0.5 smoothing 3 variance 0.6 threshold 0.5 using 0\n");
        EXPECT_EQ(Read(doc), before);
        EXPECT_EQ(Steps(), steps);
        EXPECT_EQ(channel.text().find("distress "), std::string::npos) << channel.text();
    }

    // The user stops the run that OK makes with the preview off.
    StoppingClock clock;
    // The clock is a local object, so the previous one must be put back before the test returns.
    // The ASSERTs in between sit inside the lambda and cannot skip that.
    IEventClock* was = EventClock::set(&clock);
    const std::string stopped = Open(
        [&] {
            ASSERT_TRUE(Set(12, 0.5f, 3, 0.6f, 0.5f));
            auto* preview = app_test::RegisteredSource<bool>("preview");
            ASSERT_NE(preview, nullptr);
            preview->setValue(false, nullptr);
            // Armed last on purpose: with the preview still on, setting a value could start a run
            // that uses up the single stop before OK's run begins.
            clock.on = true;
        },
        true);
    EventClock::set(was);
    EXPECT_FALSE(clock.on) << "the run looked";
    EXPECT_EQ(stopped, "") << "a stopped run records nothing";
    EXPECT_EQ(Steps(), steps);
    EXPECT_EQ(Read(doc), before);
}

TEST_F(ProgramDistressDialog, TheTextureListTheSeparatorAndTheChannels) {
    Halves();
    const Pixels before = Read(doc);
    // The clone source is the embedded image: neither selector shows for it.
    auto* cloneType = app_test::RegisteredSource<std::wstring>("Panel-CloneSource-SourceType");
    // Holds a source of the test's own only when the program has not registered one; otherwise the
    // existing source is set instead.
    std::unique_ptr<DB::DataSource<std::wstring>> ownType;
    if (cloneType == nullptr) ownType = std::make_unique<DB::DataSource<std::wstring>>(
                                  "Panel-CloneSource-SourceType", L"Image", false);
    else cloneType->setValue(L"Image", nullptr);
    (void)Open(
        [&] {
            EXPECT_EQ(Using()->count(), 2u) << "without channels only the list file's rows";
            ASSERT_TRUE(Using()->setSelectedIndex(1));
            EXPECT_FALSE(Shown(Dialog::kShowPaperName));
            EXPECT_FALSE(Shown(Dialog::kShowPatternName));
        },
        false);
    if (ownType) ownType->finalize();
    ownType.reset();

    // Taken before the channel exists and from the same pixels, so later differences come from the
    // texture alone.
    const Pixels paper = Played(kFirstLine);
    // One channel, full, and the picture current again.
    ASSERT_EQ(shell->handle({"command", "MenuMasksPal|New"}), "");
    ASSERT_EQ(shell->handle({"command", "MenuMasksPal|Invert"}), "");
    select_mask(doc, get_nth_mask(doc, 0), false);
    const Pixels channel = Played(
        "distress edge_size 12 edge_amount 0.5 smoothing 3 variance 0.6 threshold 0.5 using 3\n");
    // Without this difference, the checks below could not tell the separator's preview from the
    // channel's.
    ASSERT_NE(channel, paper) << "the full channel lifts every value";
    Pixels separator, first;
    const std::string recorded = Open(
        [&] {
            // Two rows from the list file, the separator at index 2 and the one channel at index 3
            // make four. The row index is also the number after using in the recorded line.
            ASSERT_EQ(Using()->count(), 4u);
            EXPECT_EQ(Using()->getValueAtIndex(2), L"-");
            EXPECT_FALSE(Using()->getIsEnabledAtIndex(2));
            // Being disabled does not stop code from selecting the row, so the dialog has to cope
            // with it. The selection before it was row 0, so the preview should stay on paper.
            ASSERT_TRUE(Using()->setSelectedIndex(2));
            EXPECT_FALSE(Shown(Dialog::kShowPaperName)) << "the separator shows neither selector";
            EXPECT_FALSE(Shown(Dialog::kShowPatternName));
            separator = Read(doc);
            ASSERT_TRUE(Using()->setSelectedIndex(3));
            first = Read(doc);
        },
        true);
    EXPECT_EQ(separator, paper) << "the separator keeps the texture it had";
    EXPECT_EQ(first, channel) << "the first channel is the line's using 3";
    EXPECT_EQ(Read(doc), channel);
    // The line break in the searched text ends the number, so a line with using 30 would not
    // match.
    EXPECT_NE(recorded.find("using 3\n"), std::string::npos) << recorded;
    Undo();
    EXPECT_EQ(Read(doc), before);
    // The line names the channel only by number, so it replays correctly only while that channel
    // is still in the document. The Undo above must therefore take back the effect and nothing
    // more.
    EXPECT_EQ(Played(recorded), channel) << "the recorded line replays the channel's texture";
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

} // namespace program_distress_dialog_test
