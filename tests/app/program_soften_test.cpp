// Super Soften and the pattern shift in the started program: the played
// "super_soften" line blurs the document in one undo step, the same every
// run; Effects > Focus > Super Soften's dialog previews, cancels, applies
// and keeps its values, and Reset puts them back; a pattern
// document saved and opened again shifts from "shift_pattern" and records
// the amount brought into range.
#include "answering_dialogs.h"
#include "app/shell.h"
#include "databinding/data_source.h"
#include "effects/effects_manager.h"
#include "effects/focus/super_soften_effect.h"
#include "databinding/data_source_registry.h"
#include "databinding/events.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "program_fixture.h"
#include "support/session_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace program_soften_test {

using Pixels = std::vector<uint32_t>;

// Each test starts the program anew: a running program would keep
// the values the dialog keeps from the test before.
class ProgramSoften : public app_test::OwnStartProgramTest {
protected:
    void SetUp() override {
        DocumentProgramTest::SetUp();
        dialogs.install();
        dialogs.resettable = {"SuperSoften-Dialog-Pixels", "SuperSoften-Dialog-WrapAround"};
    }
    void TearDown() override {
        dialogs.uninstall();
        DocumentProgramTest::TearDown();
    }
    static auto* RadiusSource() { return app_test::RegisteredSource<float>("SuperSoften-Dialog-Pixels"); }
    static auto* Wraps() { return app_test::RegisteredSource<bool>("SuperSoften-Dialog-WrapAround"); }
    // Stripes of colour, 7 pixels wide, the same in every run.
    static void Stripes(Picture::canvas* c) {
        Pixels row(size_t(c->width));
        for (int y = 0; y < c->height; ++y) {
            for (int x = 0; x < c->width; ++x)
                row[size_t(x)] = ((x / 7 + y / 5) % 2) ? 0x00FF2000u : 0x000040FFu;
            ASSERT_TRUE(tile_store::put_row(c->pixel_db.get(), y, 0, c->width, row.data()));
        }
    }
    int Steps() { return countqueue(&doc->undo_queue); }
    app_test::AnsweringDialogHost dialogs;
};

TEST_F(ProgramSoften, ThePlayedLineBlursInOneStepTheSameEveryRun) {
    Stripes(doc);
    const Pixels before = Read(doc);
    const int steps = Steps();
    ASSERT_EQ(Play("soften.txt", "super_soften radius 4.000 wraps 0\n"), "");
    const Pixels first = Read(doc);
    EXPECT_NE(first, before);
    EXPECT_EQ(Steps(), steps + 1);
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Read(doc), before);
    ASSERT_EQ(Play("soften.txt", "super_soften radius 4.000 wraps 0\n"), "");
    EXPECT_EQ(Read(doc), first) << "the same pixels every run";
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

TEST_F(ProgramSoften, TheMenuItemsDialogPreviewsCancelsAndAppliesTheValuesItKeeps) {
    Stripes(doc);
    const Pixels before = Read(doc);
    // Played, for the pixels the dialog must give.
    ASSERT_EQ(Play("soften.txt", "super_soften radius 2.500 wraps 1\n"), "");
    const Pixels played = Read(doc);
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    ASSERT_EQ(Read(doc), before);

    // The radius and Wrap set, then Cancel.
    Pixels opening, previewed;
    dialogs.work = [&] {
        auto* pixels = RadiusSource();
        auto* wraps = Wraps();
        EXPECT_TRUE(pixels && wraps) << "the dialog's values are registered while it shows";
        if (!pixels || !wraps) return 0;
        EXPECT_EQ(pixels->getValue(), 3.0f) << "3 pixels, no wrap the first time";
        EXPECT_FALSE(wraps->getValue());
        opening = Read(doc);
        pixels->setValue(2.5f, nullptr);
        wraps->setValue(true, nullptr);
        return 0;
    };
    const int steps = Steps();
    ASSERT_EQ(shell->handle({"command", "MenuFocus|Super_Soften"}), "");
    ASSERT_EQ(dialogs.asked.size(), 1u) << "the menu item answers";
    EXPECT_EQ(dialogs.asked[0], L"EffectsManager/FX SuperSoften Dialog");
    EXPECT_NE(opening, before) << "the opening values preview at once";
    EXPECT_EQ(Read(doc), before) << "Cancel changes nothing";
    EXPECT_EQ(Steps(), steps);

    // OK at the values kept from the last opening: the played line's pixels.
    std::string recorded;
    dialogs.work = [&] {
        EXPECT_EQ(RadiusSource() ? RadiusSource()->getValue() : 0.0f, 2.5f) << "the values come back";
        EXPECT_TRUE(Wraps() && Wraps()->getValue());
        return 1;
    };
    {
        orvella_test::RecordingChannel channel;
        ASSERT_EQ(shell->handle({"command", "MenuFocus|Super_Soften"}), "");
        recorded = channel.text();
    }
    EXPECT_EQ(Read(doc), played);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_NE(recorded.find("super_soften radius    2.500 wraps 1"), std::string::npos) << recorded;
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Read(doc), before) << "undo restores exactly";

    // Reset puts back 3 pixels without wrapping.
    dialogs.work = [&] {
        auto* reset = Zantiq::Orvella::DataBinding::EventResponderRegistry::instance()->find("onResetEffect");
        EXPECT_NE(reset, nullptr);
        if (reset) reset->onEvent(nullptr, nullptr, nullptr);
        EXPECT_EQ(RadiusSource() ? RadiusSource()->getValue() : 0.0f, 3.0f);
        EXPECT_FALSE(Wraps() && Wraps()->getValue());
        previewed = Read(doc);
        return 0;
    };
    ASSERT_EQ(shell->handle({"command", "MenuFocus|Super_Soften"}), "");
    EXPECT_EQ(previewed, opening) << "the preview after Reset is the first opening's";
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

TEST_F(ProgramSoften, TheLineAndTheDialogRunThroughTheEffectsManager) {
    namespace Fx = Zantiq::Orvella::Effects;
    // Super Soften under its registry name, counting the passes it is given.
    struct Counting : Fx::SuperSoftenEffect {
        bool execute(Fx::IEffectArguments* a, Rect* r, bool p, bool m, bool d) override {
            ++passes;
            return Fx::SuperSoftenEffect::execute(a, r, p, m, d);
        }
        int passes = 0;
    };
    Fx::EffectsManager* manager = Fx::EffectsManager::getInstance();
    ASSERT_NE(manager->findEffect("SuperSoften"), nullptr) << "registered by the started program";
    auto counting = std::make_unique<Counting>();
    Counting* effect = counting.get();
    ASSERT_TRUE(manager->registerEffect("SuperSoften", std::move(counting)));
    Stripes(doc);
    const int steps = Steps();
    ASSERT_EQ(Play("soften.txt", "super_soften radius 3.000 wraps 0\n"), "");
    EXPECT_EQ(effect->passes, 1);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_FALSE(manager->runOpen()) << "the run is closed";
    // The dialog previews once at opening, once more for the wrap switch
    // alone, and OK with the preview on runs no further pass.
    dialogs.work = [&] {
        if (auto* wraps = Wraps()) wraps->setValue(true, nullptr);
        return 1;
    };
    ASSERT_EQ(shell->handle({"command", "MenuFocus|Super_Soften"}), "");
    EXPECT_EQ(effect->passes, 3);
    EXPECT_EQ(Steps(), steps + 2);
    ASSERT_TRUE(manager->registerEffect("SuperSoften", std::make_unique<Fx::SuperSoftenEffect>()));
}

TEST_F(ProgramSoften, APatternDocumentShiftsFromTheScriptLine) {
    ASSERT_EQ(Play("new.txt",
                   "new width 100 height 40 resolution 72.00000 width_unit 1 height_unit 1 resolution_unit 1 "
                   "paper_color red 255 green 255 blue 255\n"),
              "");
    Picture::canvas* made = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_EQ(made->width, 100);
    Stripes(made);
    made->is_pattern = true;
    made->pattern_type = 1;
    const Pixels before = Read(made);
    const std::string path = scratch.path() + "/pattern.rif";
    ASSERT_EQ(shell->handleRemote({"save", path}), "");
    ASSERT_EQ(shell->handle({"open", path}), "");
    Picture::canvas* pattern = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(pattern, made);
    ASSERT_TRUE(pattern->is_pattern) << "the pattern flag is kept in the file";
    ASSERT_EQ(Read(pattern), before);
    doc = pattern;
    const int steps = Steps();
    std::string recorded;
    {
        orvella_test::RecordingChannel channel;
        ASSERT_EQ(Play("shift.txt", "shift_pattern dx -5 dy 0\n"), "");
        recorded = channel.text();
    }
    EXPECT_NE(recorded.find("shift_pattern dx 95 dy 0\n"), std::string::npos) << recorded;
    const Pixels after = Read(pattern);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 100; ++x)
            ASSERT_EQ(after[size_t(y) * 100 + x], before[size_t(y) * 100 + (x + 5) % 100]) << x << "," << y;
    EXPECT_EQ(Steps(), steps + 1);
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Read(pattern), before);
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

} // namespace program_soften_test
