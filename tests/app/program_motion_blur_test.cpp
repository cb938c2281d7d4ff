// Motion Blur's dialog in the started program: Effects > Focus > Motion Blur
// opens it modally with 10 pixels, 0 radians and thinness 0.1 previewed on
// the document; Cancel changes nothing; OK applies one undo step and records
// the "motion_blur" line, which plays back to the same pixels; the dialog's
// own preview switch takes the preview back and brings it again, and OK with
// it off still applies once; values the effect refuses are neither applied
// nor recorded; the values come back at the next opening and Reset puts
// back the first ones.
#include "answering_dialogs.h"
#include "databinding/events.h"
#include "effects/effects_manager.h"
#include "effects/focus/motion_blur_effect.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "program_fixture.h"
#include "support/session_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace program_motion_blur_test {

namespace Fx = Zantiq::Orvella::Effects;
using Pixels = std::vector<uint32_t>;

class ProgramMotionBlur : public app_test::DocumentProgramTest {
protected:
    void SetUp() override {
        DocumentProgramTest::SetUp();
        dialogs.install();
        dialogs.resettable = {Fx::kMotionBlurRadiusName, Fx::kMotionBlurAngleName, Fx::kMotionBlurThinnessName};
    }
    void TearDown() override {
        dialogs.uninstall();
        DocumentProgramTest::TearDown();
    }
    static auto* Source(const char* name) { return app_test::RegisteredSource<float>(name); }
    static auto* OwnPreview() { return app_test::RegisteredSource<bool>(Fx::kMotionBlurPreviewName); }
    // Sets the three sliders; false when one is not registered.
    static bool Set(float radius, float angle, float thinness) {
        auto *r = Source(Fx::kMotionBlurRadiusName), *a = Source(Fx::kMotionBlurAngleName),
             *t = Source(Fx::kMotionBlurThinnessName);
        if (!r || !a || !t) return false;
        r->setValue(radius, nullptr);
        a->setValue(angle, nullptr);
        t->setValue(thinness, nullptr);
        return true;
    }
    // A checkerboard of 5-pixel squares: a blur in any direction changes it.
    void Checks() {
        Pixels row(size_t(doc->width));
        for (int y = 0; y < doc->height; ++y) {
            for (int x = 0; x < doc->width; ++x) row[size_t(x)] = ((x / 5 + y / 5) % 2) ? 0x00F0D020u : 0x00102080u;
            ASSERT_TRUE(tile_store::put_row(doc->pixel_db.get(), y, 0, doc->width, row.data()));
        }
    }
    int Steps() { return countqueue(&doc->undo_queue); }
    std::string Open() {
        orvella_test::RecordingChannel channel;
        EXPECT_EQ(shell->handle({"command", "MenuFocus|Motion_Blur"}), "");
        return channel.text();
    }
    app_test::AnsweringDialogHost dialogs;
};

TEST_F(ProgramMotionBlur, TheDialogPreviewsCancelsAndAppliesOneStepThatPlaysBack) {
    Checks();
    const Pixels before = Read(doc);
    const int steps = Steps();
    // The opening values, played, for the pixels the dialog must preview.
    ASSERT_EQ(Play("blur.txt", "motion_blur radius 10 angle 0 thinness 0.1\n"), "");
    const Pixels opening = Read(doc);
    ASSERT_NE(opening, before);
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");

    Pixels shown;
    dialogs.work = [&] {
        auto *r = Source(Fx::kMotionBlurRadiusName), *a = Source(Fx::kMotionBlurAngleName),
             *t = Source(Fx::kMotionBlurThinnessName);
        EXPECT_TRUE(r && a && t && OwnPreview()) << "the dialog's values are registered while it shows";
        if (!r || !a || !t) return 0;
        EXPECT_FLOAT_EQ(r->getValue(), 10.0f);
        EXPECT_FLOAT_EQ(a->getValue(), 0.0f);
        EXPECT_FLOAT_EQ(t->getValue(), 0.1f);
        shown = Read(doc);
        return 0;
    };
    EXPECT_EQ(Open(), "") << "Cancel records nothing";
    ASSERT_EQ(dialogs.asked.size(), 1u) << "the menu item opens the dialog";
    EXPECT_EQ(dialogs.asked[0], L"EffectsManager/FX Motion Blur Dialog");
    EXPECT_EQ(shown, opening) << "the opening values preview at once";
    EXPECT_EQ(Read(doc), before) << "Cancel changes nothing";
    EXPECT_EQ(Steps(), steps);

    dialogs.work = [&] {
        EXPECT_TRUE(Set(6.0f, 1.2f, 0.4f));
        shown = Read(doc);
        return 1;
    };
    const std::string recorded = Open();
    const Pixels applied = Read(doc);
    EXPECT_EQ(applied, shown) << "OK applies what the preview showed";
    EXPECT_NE(applied, before);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_FALSE(Fx::EffectsManager::getInstance()->runOpen());
    EXPECT_NE(recorded.find("motion_blur radius    6.00000 angle    1.20000 thinness    0.40000\n"), std::string::npos)
        << recorded;
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Read(doc), before) << "undo restores exactly";
    ASSERT_EQ(Play("recorded.txt", recorded), "");
    EXPECT_EQ(Read(doc), applied) << "the recorded line plays back to the same pixels";
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");

    // The values come back; Reset puts back the first ones.
    dialogs.work = [&] {
        EXPECT_FLOAT_EQ(Source(Fx::kMotionBlurRadiusName) ? Source(Fx::kMotionBlurRadiusName)->getValue() : 0, 6.0f);
        auto* reset = Zantiq::Orvella::DataBinding::EventResponderRegistry::instance()->find("onResetEffect");
        EXPECT_NE(reset, nullptr);
        if (reset) reset->onEvent(nullptr, nullptr, nullptr);
        shown = Read(doc);
        return 0;
    };
    (void)Open();
    EXPECT_EQ(shown, opening) << "after Reset the first opening's preview";
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

TEST_F(ProgramMotionBlur, TheDialogsOwnPreviewSwitchAndOkWithItOff) {
    Checks();
    const Pixels before = Read(doc);
    const int steps = Steps();
    Pixels on, off, again;
    dialogs.work = [&] {
        auto* own = OwnPreview();
        EXPECT_NE(own, nullptr);
        if (!own) return 0;
        on = Read(doc);
        own->setValue(false, nullptr);
        off = Read(doc);
        own->setValue(true, nullptr);
        again = Read(doc);
        own->setValue(false, nullptr);
        return 1;
    };
    const std::string recorded = Open();
    EXPECT_NE(on, before);
    EXPECT_EQ(off, before) << "switched off: the preview taken back";
    EXPECT_EQ(again, on) << "switched on: the same preview again";
    EXPECT_EQ(Read(doc), on) << "OK with the dialog's preview off still applies";
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_NE(recorded.find("motion_blur radius   10.00000"), std::string::npos) << recorded;
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

TEST_F(ProgramMotionBlur, ValuesTheEffectRefusesAreNeitherAppliedNorRecorded) {
    Checks();
    const Pixels before = Read(doc);
    const int steps = Steps();
    const struct {
        float radius, angle, thinness;
    } refused[] = {{0.5f, 0.0f, 0.1f}, {101.0f, 0.0f, 0.1f}, {10.0f, 3.1421f, 0.1f}, {10.0f, -0.01f, 0.1f},
                   {10.0f, 0.0f, 1.01f}};
    for (const auto& r : refused) {
        SCOPED_TRACE(r.radius);
        SCOPED_TRACE(r.angle);
        SCOPED_TRACE(r.thinness);
        dialogs.work = [&] {
            EXPECT_TRUE(Set(r.radius, r.angle, r.thinness));
            return 1;
        };
        EXPECT_EQ(Open(), "");
        EXPECT_EQ(Read(doc), before);
        EXPECT_EQ(Steps(), steps);
    }
    // The limits themselves (and an angle of pi) run.
    dialogs.work = [&] {
        EXPECT_TRUE(Set(100.0f, 3.142f, 1.0f));
        return 1;
    };
    EXPECT_NE(Open().find("motion_blur radius  100.00000 angle    3.14200 thinness    1.00000"), std::string::npos);
    EXPECT_EQ(Steps(), steps + 1);
    dialogs.work = [&] {
        EXPECT_TRUE(Set(1.0f, 3.14159274f, 0.1f));
        return 1;
    };
    EXPECT_NE(Open(), "");
    EXPECT_EQ(Steps(), steps + 2);
    // Put the values back for the tests after.
    dialogs.work = [&] {
        EXPECT_TRUE(Set(10.0f, 0.0f, 0.1f));
        return 0;
    };
    (void)Open();
}

} // namespace program_motion_blur_test
