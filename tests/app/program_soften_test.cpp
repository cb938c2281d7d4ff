// Super Soften and the pattern shift in the started program: the played
// "super_soften" line blurs the document in one undo step, the same every
// run; Effects > Focus > Super Soften runs on the dialog's answer; a pattern
// document saved and opened again shifts from "shift_pattern" and records
// the amount brought into range.
#include "app/shell.h"
#include "canvasedit/super_soften.h"
#include "databinding/data_source.h"
#include "effects/effects_manager.h"
#include "effects/super_soften_effect.h"
#include "databinding/data_source_registry.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "program_fixture.h"
#include "support/session_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace program_soften_test {

using Pixels = std::vector<uint32_t>;

class ProgramSoften : public app_test::DocumentProgramTest {
protected:
    // Stripes of colour, 7 pixels wide, the same in every run.
    static void Stripes(canvas* c) {
        Pixels row(size_t(c->width));
        for (int y = 0; y < c->height; ++y) {
            for (int x = 0; x < c->width; ++x)
                row[size_t(x)] = ((x / 7 + y / 5) % 2) ? 0x00FF2000u : 0x000040FFu;
            ASSERT_TRUE(tile_store::put_row(c->pixel_db.get(), y, 0, c->width, row.data()));
        }
    }
    int Steps() { return countqueue(&doc->undo_queue); }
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

TEST_F(ProgramSoften, TheMenuItemRunsOnTheDialogsAnswer) {
    Stripes(doc);
    const Pixels before = Read(doc);
    // Played, for the pixels the menu must give.
    ASSERT_EQ(Play("soften.txt", "super_soften radius 2.500 wraps 1\n"), "");
    const Pixels played = Read(doc);
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    ASSERT_EQ(Read(doc), before);

    // The dialog answered as a user would: the radius typed, Wrap checked, OK.
    std::vector<std::wstring> asked;
    const auto answer = [&asked](bool ok) {
        return [&asked, ok](const std::wstring& layout) {
            asked.push_back(layout);
            auto* registry = Zantiq::Orvella::DataBinding::DataSourceRegistry::instance();
            auto* radius = dynamic_cast<Zantiq::Orvella::DataBinding::DataSource<double>*>(
                registry->find(std::string("Dlg-Super-Soften-Radius"), false));
            auto* wraps = dynamic_cast<Zantiq::Orvella::DataBinding::DataSource<bool>*>(
                registry->find(std::string("Dlg-Super-Soften-Wraps"), false));
            EXPECT_NE(radius, nullptr);
            EXPECT_NE(wraps, nullptr);
            if (radius) radius->setValue(2.5, nullptr);
            if (wraps) wraps->setValue(true, nullptr);
            return ok ? 1 : 0;
        };
    };
    const int steps = Steps();
    Zantiq::Orvella::CanvasEdit::install_super_soften_dialog(answer(false));
    ASSERT_EQ(shell->handle({"command", "MenuFocus|Super_Soften"}), "");
    EXPECT_EQ(Read(doc), before) << "Cancel changes nothing";
    EXPECT_EQ(Steps(), steps);
    Zantiq::Orvella::CanvasEdit::install_super_soften_dialog(answer(true));
    ASSERT_EQ(shell->handle({"command", "MenuFocus|Super_Soften"}), "");
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0], L"Super Soften");
    EXPECT_EQ(Read(doc), played);
    EXPECT_EQ(Steps(), steps + 1);
    Zantiq::Orvella::CanvasEdit::install_super_soften_dialog({});
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

TEST_F(ProgramSoften, TheLineAndTheMenuRunThroughTheEffectsManager) {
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
    Zantiq::Orvella::CanvasEdit::install_super_soften_dialog([](const std::wstring&) { return 1; });
    ASSERT_EQ(shell->handle({"command", "MenuFocus|Super_Soften"}), "");
    Zantiq::Orvella::CanvasEdit::install_super_soften_dialog({});
    EXPECT_EQ(effect->passes, 2);
    EXPECT_EQ(Steps(), steps + 2);
    ASSERT_TRUE(manager->registerEffect("SuperSoften", std::make_unique<Fx::SuperSoftenEffect>()));
}

TEST_F(ProgramSoften, APatternDocumentShiftsFromTheScriptLine) {
    ASSERT_EQ(Play("new.txt",
                   "new width 100 height 40 resolution 72.00000 width_unit 1 height_unit 1 resolution_unit 1 "
                   "paper_color red 255 green 255 blue 255\n"),
              "");
    canvas* made = canvas::GetCanvasMainBuffer();
    ASSERT_EQ(made->width, 100);
    Stripes(made);
    made->is_pattern = true;
    made->pattern_type = 1;
    const Pixels before = Read(made);
    const std::string path = scratch.path() + "/pattern.rif";
    ASSERT_EQ(shell->handleRemote({"save", path}), "");
    ASSERT_EQ(shell->handle({"open", path}), "");
    canvas* pattern = canvas::GetCanvasMainBuffer();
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
