// Brightness and Contrast in the started program: the played
// "brightness_contrast" line in one undo step, the same every run; the menu
// item's dialog previewing, cancelling, applying and keeping its values, its
// own preview switch, Reset, and kept values the effect would refuse; a
// cancelled dialog leaves the document counted as unchanged.
#include "answering_dialogs.h"
#include "databinding/events.h"
#include "effects/effects_manager.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "program_fixture.h"
#include "support/session_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace program_brightness_contrast_test {

using Pixels = std::vector<uint32_t>;

// Each test starts the program anew: a running program would keep
// the values the dialog keeps from the test before.
class ProgramBrightnessContrast : public app_test::OwnStartProgramTest {
protected:
    void SetUp() override {
        DocumentProgramTest::SetUp();
        dialogs.install();
        dialogs.resettable = {"brightness-contrast-brightness", "brightness-contrast-contrast"};
    }
    void TearDown() override {
        dialogs.uninstall();
        DocumentProgramTest::TearDown();
    }
    static auto* Brightness() { return app_test::RegisteredSource<float>("brightness-contrast-brightness"); }
    static auto* Contrast() { return app_test::RegisteredSource<float>("brightness-contrast-contrast"); }
    static auto* OwnPreview() { return app_test::RegisteredSource<bool>("brightness-contrast-preview"); }
    void Ramp() {
        Pixels row(size_t(doc->width));
        for (int y = 0; y < doc->height; ++y) {
            for (int x = 0; x < doc->width; ++x) {
                const uint32_t v = uint32_t((x * 255) / (doc->width - 1));
                row[size_t(x)] = v << 16 | (255 - v) << 8 | uint32_t(y % 256);
            }
            ASSERT_TRUE(tile_store::put_row(doc->pixel_db.get(), y, 0, doc->width, row.data()));
        }
    }
    int Steps() { return countqueue(&doc->undo_queue); }
    std::string Menu() { return shell->handle({"command", "MenuTonalControl|BrightnessContrast"}); }
    app_test::AnsweringDialogHost dialogs;
};

TEST_F(ProgramBrightnessContrast, ThePlayedLineChangesTheDocumentInOneStepTheSameEveryRun) {
    ASSERT_NE(Zantiq::Orvella::Effects::EffectsManager::getInstance()->findEffect("BrightnessContrast"), nullptr);
    Ramp();
    const Pixels before = Read(doc);
    const int steps = Steps();
    ASSERT_EQ(Play("bc.txt", "brightness_contrast brightness 40 contrast -25\n"), "");
    const Pixels first = Read(doc);
    EXPECT_NE(first, before);
    EXPECT_EQ(Steps(), steps + 1);
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Read(doc), before);
    ASSERT_EQ(Play("bc.txt", "brightness_contrast brightness 40 contrast -25\n"), "");
    EXPECT_EQ(Read(doc), first) << "the same pixels every run";
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

TEST_F(ProgramBrightnessContrast, TheDialogPreviewsCancelsAppliesAndKeepsItsValues) {
    Ramp();
    const Pixels before = Read(doc);
    ASSERT_EQ(Play("bc.txt", "brightness_contrast brightness 30 contrast 45\n"), "");
    const Pixels played = Read(doc);
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    const int steps = Steps();

    // First opening: both 0, the preview on and unchanged; moved, then Cancel.
    Pixels previewed;
    dialogs.work = [&] {
        EXPECT_TRUE(Brightness() && Contrast() && OwnPreview()) << "registered while it shows";
        if (!Brightness() || !Contrast() || !OwnPreview()) return 0;
        EXPECT_EQ(Brightness()->getValue(), 0.0f);
        EXPECT_EQ(Contrast()->getValue(), 0.0f);
        EXPECT_TRUE(OwnPreview()->getValue());
        EXPECT_EQ(Read(doc), before) << "0 and 0 change nothing";
        Brightness()->setValue(30.0f, nullptr);
        Contrast()->setValue(45.0f, nullptr);
        previewed = Read(doc);
        return 0;
    };
    ASSERT_EQ(Menu(), "");
    ASSERT_EQ(dialogs.asked.size(), 1u) << "the menu item answers";
    EXPECT_EQ(dialogs.asked[0], L"EffectsManager/FX Brightness Contrast Dialog");
    EXPECT_EQ(previewed, played) << "the preview is the played line's";
    EXPECT_EQ(Read(doc), before) << "Cancel changes nothing";
    EXPECT_EQ(Steps(), steps);

    // Reopened: the values come back; the preview switched off puts the
    // document back, and OK applies once and records.
    std::string recorded;
    dialogs.work = [&] {
        EXPECT_EQ(Brightness() ? Brightness()->getValue() : 0.0f, 30.0f);
        EXPECT_EQ(Contrast() ? Contrast()->getValue() : 0.0f, 45.0f);
        EXPECT_EQ(Read(doc), played);
        if (OwnPreview()) OwnPreview()->setValue(false, nullptr);
        EXPECT_EQ(Read(doc), before) << "preview off: the document as before";
        return 1;
    };
    {
        orvella_test::RecordingChannel channel;
        ASSERT_EQ(Menu(), "");
        recorded = channel.text();
    }
    EXPECT_EQ(Read(doc), played);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_NE(recorded.find("brightness_contrast brightness 30.00000 contrast 45.00000"), std::string::npos)
        << recorded;
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Read(doc), before);

    // Reset: both back to 0, the preview on again at this opening.
    dialogs.work = [&] {
        EXPECT_TRUE(OwnPreview() && OwnPreview()->getValue()) << "the preview is on at every opening";
        auto* reset = Zantiq::Orvella::DataBinding::EventResponderRegistry::instance()->find("onResetEffect");
        EXPECT_NE(reset, nullptr);
        if (reset) reset->onEvent(nullptr, nullptr, nullptr);
        EXPECT_EQ(Brightness() ? Brightness()->getValue() : 1.0f, 0.0f);
        EXPECT_EQ(Contrast() ? Contrast()->getValue() : 1.0f, 0.0f);
        EXPECT_EQ(Read(doc), before);
        return 0;
    };
    ASSERT_EQ(Menu(), "");
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

TEST_F(ProgramBrightnessContrast, ValuesTheEffectRefusesAreNeitherAppliedNorRecorded) {
    Ramp();
    const Pixels before = Read(doc);
    const int steps = Steps();
    // A slider beyond the range: OK applies nothing and records nothing.
    std::string recorded;
    dialogs.work = [&] {
        if (Brightness()) Brightness()->setValue(150.0f, nullptr);
        EXPECT_EQ(Read(doc), before);
        return 1;
    };
    {
        orvella_test::RecordingChannel channel;
        ASSERT_EQ(Menu(), "");
        recorded = channel.text();
    }
    EXPECT_EQ(recorded.find("brightness_contrast"), std::string::npos) << recorded;
    EXPECT_EQ(Read(doc), before);
    EXPECT_EQ(Steps(), steps);
    // The value kept from that opening comes back as 0 at the next one.
    float reopened = -1.0f;
    dialogs.work = [&] {
        reopened = Brightness() ? Brightness()->getValue() : -1.0f;
        return 0;
    };
    ASSERT_EQ(Menu(), "");
    EXPECT_EQ(reopened, 0.0f);
}

TEST_F(ProgramBrightnessContrast, ACancelledPreviewLeavesTheDocumentUnchangedAndOKChangesIt) {
    Ramp();
    doc->changes.setSilently(false);
    dialogs.work = [&] {
        if (Brightness()) Brightness()->setValue(30.0f, nullptr);
        return 0;
    };
    ASSERT_EQ(Menu(), "");
    EXPECT_FALSE(doc->changes) << "Cancel: nothing to save";
    dialogs.work = [] { return 1; };
    ASSERT_EQ(Menu(), "");
    EXPECT_TRUE(doc->changes) << "OK changed the document";
    // A document changed before keeps its mark through a Cancel.
    dialogs.work = [] { return 0; };
    ASSERT_EQ(Menu(), "");
    EXPECT_TRUE(doc->changes);
}

} // namespace program_brightness_contrast_test
