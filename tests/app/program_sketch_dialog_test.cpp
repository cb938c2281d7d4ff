// The Sketch dialog in the started program: Effects > Surface Control >
// Sketch opens it modally with 1.66, 3.11, 0, 0.12 and 0.68 previewed on the
// document; Cancel changes nothing; OK applies one undo step and records the
// "sketch" line, which plays back to the same pixels; the dialog's own
// preview switch takes the preview back and brings it again, sliders moved
// while it is off preview nothing, and OK with it off applies once; values
// the effect refuses are neither applied nor recorded; the values come back
// at the next opening, reach the first preview, and Reset puts back the
// first ones.
#include "answering_dialogs.h"
#include "databinding/events.h"
#include "effects/effects_manager.h"
#include "effects/surface/sketch_effect.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "program_fixture.h"
#include "support/session_text.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace program_sketch_dialog_test {

namespace Fx = Zantiq::Orvella::Effects;
using Pixels = std::vector<uint32_t>;
// The dialog's kept sources, its own preview switch and its defaults.
struct Dialog {
    static constexpr const char* kSensitivityName = Fx::kSketchSensitivityName;
    static constexpr const char* kSmoothingName = Fx::kSketchSmoothingName;
    static constexpr const char* kGrainName = Fx::kSketchGrainName;
    static constexpr const char* kThresholdHighName = Fx::kSketchThresholdHighName;
    static constexpr const char* kThresholdLowName = Fx::kSketchThresholdLowName;
    static constexpr const char* kPreviewName = Fx::kSketchPreviewName;
    static constexpr Fx::SketchSettings kDefaults = Fx::kSketchDefaults;
};

// Fixture for the Sketch dialog: it starts the program with a document, answers the dialog through
// `dialogs`, and compares pixels and undo counts around each opening. Tests draw with Checks
// first, note the pixels and the step count, then call Open.
class ProgramSketchDialog : public app_test::DocumentProgramTest {
protected:
    void SetUp() override {
        DocumentProgramTest::SetUp();
        // The answering host goes in once the program is set up and comes out before the program
        // is torn down, so no menu command here meets an unanswered dialog.
        dialogs.install();
        dialogs.resettable = {Dialog::kSensitivityName, Dialog::kSmoothingName, Dialog::kGrainName,
                              Dialog::kThresholdHighName, Dialog::kThresholdLowName};
    }
    void TearDown() override {
        dialogs.uninstall();
        DocumentProgramTest::TearDown();
    }
    // Null while no source of that name and type is registered; Set and Open use this to tell
    // whether the dialog is showing.
    static auto* Source(const char* name) { return app_test::RegisteredSource<float>(name); }
    static auto* OwnPreview() { return app_test::RegisteredSource<bool>(Dialog::kPreviewName); }
    // Sets the five sliders; false when one is not registered.
    static bool Set(const Fx::SketchSettings& s) {
        const struct {
            const char* name;
            float value;
        } rows[] = {{Dialog::kSensitivityName, s.sensitivity},
                    {Dialog::kSmoothingName, s.smoothing},
                    {Dialog::kGrainName, s.grain},
                    {Dialog::kThresholdHighName, s.thresholdHigh},
                    {Dialog::kThresholdLowName, s.thresholdLow}};
        // The sources are written one after another, so with the preview on the picture passes
        // through mixed settings and only the last write gives the wanted five. A missing source
        // stops the loop, and the ones before it keep their new values.
        for (const auto& r : rows) {
            auto* source = Source(r.name);
            if (source == nullptr) return false;
            source->setValue(r.value, nullptr);
        }
        return true;
    }
    // Squares of 6 pixels in two greys: edges everywhere for the sketch.
    void Checks() {
        Pixels row(size_t(doc->width));
        for (int y = 0; y < doc->height; ++y) {
            // The parity of the two square indices picks the grey: x 0 to 5 at y 0 gives 0 and the
            // dark grey, x 6 gives 1 and the light one, and x 6 at y 6 gives 2, dark again.
            for (int x = 0; x < doc->width; ++x) row[size_t(x)] = ((x / 6 + y / 6) % 2) ? 0x00E0E0E0u : 0x00303030u;
            // A failed ASSERT here leaves only this helper; the calling test runs on with a partly
            // drawn picture.
            ASSERT_TRUE(tile_store::put_row(doc->pixel_db.get(), y, 0, doc->width, row.data()));
        }
    }
    // Tests compare this with a count taken earlier, never with a fixed number, so steps already
    // in the queue do not matter.
    int Steps() { return countqueue(&doc->undo_queue); }
    void Undo() { ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), ""); }
    // Opens the dialog, runs `work` while it shows and answers OK or Cancel;
    // the line recorded meanwhile.
    std::string Open(const std::function<void()>& work, bool ok) {
        // The channel exists before the menu command runs and is read after it, so it also catches
        // anything recorded while the dialog shows.
        orvella_test::RecordingChannel channel;
        // The answer is given inside the handle call below: `work` runs first, then 1 stands for
        // OK and 0 for Cancel. The callback holds references to this function's arguments, so it
        // must not outlive the call.
        dialogs.work = [&] {
            // The work passed in uses the sources without null checks, so it is skipped when they
            // are missing. ADD_FAILURE is used because an ASSERT cannot return from a lambda that
            // yields an int.
            if (Source(Dialog::kSensitivityName) == nullptr || OwnPreview() == nullptr)
                ADD_FAILURE() << "the dialog's sources are registered while it shows";
            else
                work();
            return ok ? 1 : 0;
        };
        EXPECT_EQ(shell->handle({"command", "MenuSurfaceControl|Sketch"}), "");
        // Replaces the callback that refers to locals of this call; a dialog opened later by other
        // means is simply cancelled.
        dialogs.work = [] { return 0; };
        EXPECT_EQ(OwnPreview(), nullptr) << "the switch goes with the dialog";
        // After either answer the effects manager must have no run left open, or the next opening
        // would start from an unfinished one.
        EXPECT_FALSE(Fx::EffectsManager::getInstance()->runOpen());
        return channel.text();
    }
    // Gives the pixels a script line produces and takes the step back again, so the document is as
    // before and the result can serve as the expected picture.
    Pixels Played(const std::string& line) {
        EXPECT_EQ(Play(line), "") << line;
        const Pixels out = Read(doc);
        Undo();
        return out;
    }
    app_test::AnsweringDialogHost dialogs;
};

TEST_F(ProgramSketchDialog, TheDialogPreviewsCancelsAndAppliesOneStepThatPlaysBack) {
    Checks();
    const Pixels before = Read(doc);
    const int steps = Steps();
    const Pixels opening =
        Played("sketch sensitivity 1.66 smoothing 3.11 grain 0 threshold_high 0.12 threshold_low 0.68\n");
    // If the effect left the checks unchanged, the later comparisons with `opening` and `before`
    // would prove nothing.
    ASSERT_NE(opening, before);

    Pixels shown;
    EXPECT_EQ(Open(
                  [&] {
                      EXPECT_FLOAT_EQ(Source(Dialog::kSensitivityName)->getValue(), 1.66f);
                      EXPECT_FLOAT_EQ(Source(Dialog::kSmoothingName)->getValue(), 3.11f);
                      EXPECT_FLOAT_EQ(Source(Dialog::kGrainName)->getValue(), 0.0f);
                      EXPECT_FLOAT_EQ(Source(Dialog::kThresholdHighName)->getValue(), 0.12f);
                      EXPECT_FLOAT_EQ(Source(Dialog::kThresholdLowName)->getValue(), 0.68f);
                      EXPECT_TRUE(OwnPreview()->getValue());
                      // Read while the dialog is still up, because Cancel takes the preview away
                      // before Open returns.
                      shown = Read(doc);
                  },
                  false),
              "")
        << "Cancel records nothing";
    ASSERT_EQ(dialogs.asked.size(), 1u) << "the menu item opens the dialog";
    EXPECT_EQ(dialogs.asked[0], L"EffectsManager/FX Sketch Dialog");
    EXPECT_EQ(shown, opening) << "the opening values preview at once";
    EXPECT_EQ(Read(doc), before) << "Cancel puts the picture back exactly";
    EXPECT_EQ(Steps(), steps);

    const std::string recorded = Open(
        [&] {
            // All five values differ from the opening ones, so a slider that was ignored would
            // show in the pixels or in the recorded line. A failing ASSERT leaves only the lambda.
            ASSERT_TRUE(Set({2.5f, 1.5f, 0.5f, 0.4f, 0.1f}));
            shown = Read(doc);
        },
        true);
    const Pixels applied = Read(doc);
    EXPECT_EQ(applied, shown) << "OK applies what the preview showed";
    EXPECT_NE(applied, opening) << "each move previews";
    EXPECT_EQ(Steps(), steps + 1);
    // Numbers are recorded with five decimals and padded, so 2.5 reads as two spaces and 2.50000.
    // A search is used since the channel may hold other lines too.
    EXPECT_NE(recorded.find("sketch sensitivity  2.50000 smoothing  1.50000 grain  0.50000 threshold_high  0.40000 "
                            "threshold_low  0.10000\n"),
              std::string::npos)
        << recorded;
    // The step has to go before the recorded line is played, or the sketch would be applied on top
    // of a sketch.
    Undo();
    EXPECT_EQ(Read(doc), before) << "undo restores exactly";
    EXPECT_EQ(Played(recorded), applied) << "the recorded line plays back to the same pixels";

    // The values come back and reach the first preview; Reset puts back the first ones.
    Pixels first;
    (void)Open(
        [&] {
            first = Read(doc);
            EXPECT_FLOAT_EQ(Source(Dialog::kSensitivityName)->getValue(), 2.5f);
            EXPECT_FLOAT_EQ(Source(Dialog::kThresholdLowName)->getValue(), 0.1f);
            // With the switch off, Reset can be checked to leave it off; turning it on afterwards
            // then shows a preview made from the reset values.
            OwnPreview()->setValue(false, nullptr);
            auto* reset = Zantiq::Orvella::DataBinding::EventResponderRegistry::instance()->find("onResetEffect");
            ASSERT_NE(reset, nullptr);
            reset->onEvent(nullptr, nullptr, nullptr);
            EXPECT_FALSE(OwnPreview()->getValue()) << "Reset keeps the dialog's switch";
            OwnPreview()->setValue(true, nullptr);
            shown = Read(doc);
        },
        false);
    EXPECT_EQ(first, applied) << "the kept values preview at the opening";
    EXPECT_EQ(shown, opening) << "after Reset the first opening's preview";
    EXPECT_EQ(Read(doc), before);
    // The streamed message is evaluated only on failure, so front() is not called on an empty
    // list.
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

TEST_F(ProgramSketchDialog, TheDialogsOwnPreviewSwitchAndOkWithItOff) {
    Checks();
    const Pixels before = Read(doc);
    const int steps = Steps();
    // The expected result comes from a script line, independent of the dialog, and is undone
    // before the dialog opens.
    const Pixels moved =
        Played("sketch sensitivity 3 smoothing 2 grain 0 threshold_high 0.3 threshold_low 0.5\n");
    Pixels on, off, again, whileOff;
    const std::string recorded = Open(
        [&] {
            on = Read(doc);
            OwnPreview()->setValue(false, nullptr);
            off = Read(doc);
            OwnPreview()->setValue(true, nullptr);
            again = Read(doc);
            OwnPreview()->setValue(false, nullptr);
            ASSERT_TRUE(Set({3.0f, 2.0f, 0.0f, 0.3f, 0.5f}));
            whileOff = Read(doc);
        },
        true);
    EXPECT_NE(on, before);
    EXPECT_EQ(off, before) << "switched off: the preview taken back";
    EXPECT_EQ(again, on) << "switched on: the same preview again";
    EXPECT_EQ(whileOff, before) << "a slider moved while off previews nothing";
    // Comparing with `moved` catches both a missing and a doubled application, since a second pass
    // would start from sketched pixels.
    EXPECT_EQ(Read(doc), moved) << "OK with the dialog's preview off applies the values once";
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_NE(recorded.find("sketch sensitivity  3.00000"), std::string::npos) << recorded;
    Undo();
    EXPECT_EQ(Read(doc), before);
    (void)Open([&] { ASSERT_TRUE(Set(Dialog::kDefaults)); }, false);
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

TEST_F(ProgramSketchDialog, ValuesTheEffectRefusesAreNeitherAppliedNorRecorded) {
    Checks();
    const Pixels before = Read(doc);
    const int steps = Steps();
    const Fx::SketchSettings d = Dialog::kDefaults;
    // The first two rows are the accepted ends: sensitivity 1 to 4, smoothing 1 to 6, grain 0 to
    // 2, thresholds 0 to 1. Each other row moves one value 0.01 outside and keeps the defaults
    // elsewhere; the high threshold is tried above its range and the low one below.
    const struct {
        Fx::SketchSettings values;
        bool runs;
    } cases[] = {
        {{1.0f, 1.0f, 0.0f, 0.0f, 0.0f}, true},   {{4.0f, 6.0f, 2.0f, 1.0f, 1.0f}, true},
        {{0.99f, d.smoothing, d.grain, d.thresholdHigh, d.thresholdLow}, false},
        {{4.01f, d.smoothing, d.grain, d.thresholdHigh, d.thresholdLow}, false},
        {{d.sensitivity, 0.99f, d.grain, d.thresholdHigh, d.thresholdLow}, false},
        {{d.sensitivity, 6.01f, d.grain, d.thresholdHigh, d.thresholdLow}, false},
        {{d.sensitivity, d.smoothing, -0.01f, d.thresholdHigh, d.thresholdLow}, false},
        {{d.sensitivity, d.smoothing, 2.01f, d.thresholdHigh, d.thresholdLow}, false},
        {{d.sensitivity, d.smoothing, d.grain, 1.01f, d.thresholdLow}, false},
        {{d.sensitivity, d.smoothing, d.grain, d.thresholdHigh, -0.01f}, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(::testing::Message() << k.values.sensitivity << " " << k.values.smoothing << " "
                                          << k.values.grain << " " << k.values.thresholdHigh << " "
                                          << k.values.thresholdLow);
        const std::string recorded = Open([&] { ASSERT_TRUE(Set(k.values)); }, true);
        if (k.runs) {
            EXPECT_NE(recorded.find("sketch "), std::string::npos);
            // The count is compared with the same `steps` in each case, which holds because an
            // accepted case is undone before the next one.
            EXPECT_EQ(Steps(), steps + 1);
            Undo();
        } else {
            EXPECT_EQ(recorded, "") << "nothing recorded";
            EXPECT_EQ(Steps(), steps) << "no undo step";
        }
        EXPECT_EQ(Read(doc), before);
    }
    (void)Open([&] { ASSERT_TRUE(Set(Dialog::kDefaults)); }, false);
}

} // namespace program_sketch_dialog_test
