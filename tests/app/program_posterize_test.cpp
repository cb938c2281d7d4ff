// Posterize in the started program: the "posterize" line in one undo step,
// the same every run, a count the effect refuses stopping its script; and the
// menu item's dialog answered as a user would.
#include "databinding/data_source_registry.h"
#include "databinding/resettable_data_source.h"
#include "databinding/typed_data_source.h"
#include "effects/effects_manager.h"
#include "effects/semi_modal_dialog.h"
#include "databinding/events.h"
#include "platform/services/user_experience_facets.h"
#include "support/session_text.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "answering_dialogs.h"
#include "program_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace program_posterize_test {

namespace Orvella = Zantiq::Orvella;
using Pixels = std::vector<uint32_t>;

// Tests here paint a known gradient, run the effect and judge the outcome by the set of channel
// values left in the document. Dialog runs go through the answering host, which calls a test's
// work function while the dialog shows and takes its return value as the answer: 0 cancels, 1
// accepts.
class ProgramPosterize : public app_test::DocumentProgramTest {
protected:
    void SetUp() override {
        DocumentProgramTest::SetUp();
        // Installed once the base fixture has started the program; TearDown undoes the two in the
        // opposite order.
        host.install();
        host.resettable = {"Posterize-Dialog-Levels"};
    }
    void TearDown() override {
        host.uninstall();
        DocumentProgramTest::TearDown();
    }
    // Null when no source of that name is registered or it holds another type, so callers check
    // before use.
    static Orvella::DataBinding::TypedDataSource<float>* Levels() {
        return dynamic_cast<Orvella::DataBinding::TypedDataSource<float>*>(
            Orvella::DataBinding::DataSourceRegistry::instance()->find(std::string("Posterize-Dialog-Levels"), false));
    }
    // A failed row write ends this helper but not the calling test, which goes on with a partly
    // painted document.
    void Ramp() {
        Pixels row(size_t(doc->width));
        for (int y = 0; y < doc->height; ++y) {
            for (int x = 0; x < doc->width; ++x) {
                // Dividing by width - 1 makes the last column reach 255: at width 101, column 50
                // gives 127 and column 100 gives 255. A document one pixel wide would divide by
                // zero.
                const uint32_t v = uint32_t((x * 255) / (doc->width - 1));
                // The middle channel falls while the outer two rise, so a mix-up of channels shows
                // in the pixels.
                row[size_t(x)] = v << 16 | (255 - v) << 8 | v;
            }
            ASSERT_TRUE(tile_store::put_row(doc->pixel_db.get(), y, 0, doc->width, row.data()));
        }
    }
    int Steps() { return countqueue(&doc->undo_queue); }
    // The channel values a picture holds.
    static std::set<uint32_t> Values(const Pixels& p) {
        std::set<uint32_t> out;
        for (uint32_t v : p)
            for (int shift : {0, 8, 16}) out.insert((v >> shift) & 0xFF);
        return out;
    }

    app_test::AnsweringDialogHost host;
};

TEST_F(ProgramPosterize, TheLinePosterizesTheDocumentInOneStep) {
    auto* manager = Zantiq::Orvella::Effects::EffectsManager::getInstance();
    ASSERT_NE(manager->findEffect("Posterize"), nullptr) << "registered by the started program";
    Ramp();
    const Pixels before = Read(doc);
    // Counted after the gradient is painted, so the difference later belongs to the effect alone.
    const int steps = Steps();
    ASSERT_EQ(Play("posterize.txt", "posterize levels 3\n"), "");
    const Pixels three = Read(doc);
    EXPECT_EQ(Steps(), steps + 1);
    // Three levels split 0..255 in two: 255 * 1 / 2 is 127 in whole numbers.
    EXPECT_EQ(Values(three), (std::set<uint32_t>{0, 127, 255}));
    // The second run must start from the unposterized gradient, or equal pixels would prove
    // nothing about repeatability.
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Read(doc), before);
    ASSERT_EQ(Play("posterize.txt", "posterize levels 3\n"), "");
    EXPECT_EQ(Read(doc), three) << "the same pixels every run";
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    // Checked before the refused line below, which raises an alert itself. The front() text is
    // read only when the check fails, and then the list is not empty.
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();

    // A count the effect refuses stops the script before any work.
    (void)Play("posterize.txt", "posterize levels 200\n");
    EXPECT_FALSE(alerts.texts.empty());
    EXPECT_EQ(Read(doc), before);
    EXPECT_EQ(Steps(), steps);
}

// The dialog answered as a user would: the slider moved (7.9 is 7 levels),
// Cancel; then OK at the count it reopens with, recorded and undone; Reset
// always goes back to 8.
TEST_F(ProgramPosterize, TheMenuItemsDialogPreviewsCancelsAndAppliesTheCountItKeeps) {
    Ramp();
    const Pixels before = Read(doc);
    const int steps = Steps();
    Pixels previewed;
    host.work = [&] {
        auto* levels = Levels();
        // EXPECT with an early return, because ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_NE(levels, nullptr) << "the dialog's count is registered while it shows";
        if (!levels) return 0;
        EXPECT_EQ(levels->getValue(), 8.0f) << "8 the first time";
        EXPECT_EQ(Values(Read(doc)).size(), 8u) << "the opening count previews at once";
        levels->setValue(7.9f, nullptr);
        previewed = Read(doc);
        return 0;
    };
    std::string recorded;
    {
        orvella_test::RecordingChannel channel;
        ASSERT_EQ(shell->handle({"command", "MenuTonalControl|Posterize"}), "");
        recorded = channel.text();
    }
    ASSERT_EQ(host.asked.size(), 1u) << "the menu item answers";
    EXPECT_EQ(host.asked[0], L"EffectsManager/FX Posterize Dialog");
    EXPECT_EQ(Values(previewed).size(), 7u);
    EXPECT_EQ(Read(doc), before) << "Cancel: as before";
    EXPECT_EQ(Steps(), steps);
    EXPECT_EQ(recorded.find("posterize"), std::string::npos) << recorded;

    float opened = 0;
    // The slider is left alone, so whatever OK applies comes from the count kept after the Cancel.
    host.work = [&] {
        if (auto* levels = Levels()) opened = levels->getValue();
        return 1;
    };
    {
        orvella_test::RecordingChannel channel;
        ASSERT_EQ(shell->handle({"command", "MenuTonalControl|Posterize"}), "");
        recorded = channel.text();
    }
    // The fraction survives: 7.9 is kept as set, although the picture and the recorded line use 7.
    EXPECT_EQ(opened, 7.9f) << "the last count comes back";
    EXPECT_EQ(Read(doc), previewed);
    EXPECT_EQ(Steps(), steps + 1);
    // The line break in the searched text matters: without it, "levels 7.9" would match too.
    EXPECT_NE(recorded.find("posterize levels 7\n"), std::string::npos) << recorded;
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Read(doc), before) << "undo restores exactly";

    // Reset, then OK: 8 levels whatever was kept.
    host.work = [&] {
        auto* levels = Levels();
        if (!levels) return 0;
        // Moves away from 8 first, so that finding 8 afterwards shows Reset did the work.
        levels->setValue(3.0f, nullptr);
        auto* reset = Zantiq::Orvella::DataBinding::EventResponderRegistry::instance()->find("onResetEffect");
        EXPECT_NE(reset, nullptr);
        if (reset) reset->onEvent(nullptr, nullptr, nullptr);
        EXPECT_EQ(levels->getValue(), 8.0f);
        return 1;
    };
    ASSERT_EQ(shell->handle({"command", "MenuTonalControl|Posterize"}), "");
    EXPECT_EQ(Values(Read(doc)).size(), 8u);
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

} // namespace program_posterize_test
