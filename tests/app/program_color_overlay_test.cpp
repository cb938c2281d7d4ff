// Colour Overlay in the started program: the "color_overlay_with_color" line
// tints the document with its own colour in one undo step, the same every
// run; Effects > Surface Control > Colour Overlay opens its semi-modal
// dialog, which takes the current colour and follows it, previews each
// change, cancels, applies one step whose recorded line replays to the same
// pixels, keeps its values and its list entry for the next opening, refuses
// a model it does not know and resets to opacity 1, the dye and the paper.
#include "brush/engine/engine_context.h"
#include "databinding/data_source_registry.h"
#include "databinding/events.h"
#include "databinding/list_data_source.h"
#include "databinding/typed_data_source.h"
#include "document/edit_area.h"
#include "effects/effects_manager.h"
#include "effects/semi_modal_dialog.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "answering_dialogs.h"
#include "program_fixture.h"
#include "semi_modal_answers.h"
#include "support/session_text.h"
#include "tools/dropper_tool.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace program_color_overlay_test {

namespace Orvella = Zantiq::Orvella;
namespace DB = Zantiq::Orvella::DataBinding;
using Pixels = std::vector<uint32_t>;

// The program without a clone source while it lives.
struct NoCloneSource {
    NoCloneSource() : kept(Picture::clone_source) { Picture::clone_source = nullptr; }
    ~NoCloneSource() { Picture::clone_source = kept; }
    Picture::picture* kept;
};

class ProgramColorOverlay : public app_test::DocumentProgramTest {
protected:
    void SetUp() override {
        DocumentProgramTest::SetUp();
        before = Orvella::Effects::SemiModalHost::set(&host);
        area =
            new Orvella::Document::EditArea(Orvella::Platform::Rect{0, 0, 200, 200}, *doc, nullptr);
        Orvella::Document::EditArea::SetCurrent(area);
    }
    void TearDown() override {
        if (Orvella::Effects::SemiModalDialog* open = Orvella::Effects::SemiModalDialog::current()) open->onCancel();
        Orvella::Document::EditArea::SetCurrent(nullptr);
        delete area;
        Orvella::Effects::SemiModalHost::set(before);
        DocumentProgramTest::TearDown();
    }
    void Ramp() {
        Pixels row(size_t(doc->width));
        for (int y = 0; y < doc->height; ++y) {
            for (int x = 0; x < doc->width; ++x) {
                const uint32_t v = uint32_t((x * 255) / (doc->width - 1));
                row[size_t(x)] = v << 16 | v << 8 | v;
            }
            ASSERT_TRUE(tile_store::put_row(doc->pixel_db.get(), y, 0, doc->width, row.data()));
        }
    }
    int Steps() { return countqueue(&doc->undo_queue); }
    static auto* Opacity() { return app_test::RegisteredSource<float>("Color-Overlay-Opacity"); }
    static auto* Model() { return app_test::RegisteredSource<std::wstring>("Color-Overlay-Model"); }
    static auto* Colour() {
        return app_test::RegisteredSource<unsigned int>("Color-Overlay-SelectedColor");
    }
    static DB::ListDataSource<short>* Using() {
        return dynamic_cast<DB::ListDataSource<short>*>(
            DB::DataSourceRegistry::instance()->find(std::string("Color-Overlay-Using"), false));
    }
    // The current colour changed, and the open dialog told as the window's
    // colour palette tells it.
    static void CurrentColour(uint32_t rgb) {
        Orvella::Tools::DropperColors::get().SetRGB(rgb, 0);
        if (Orvella::Effects::SemiModalDialog* open = Orvella::Effects::SemiModalDialog::current()) open->onColorSelectChanged();
    }
    // The pixels a played line gives, taken back afterwards.
    Pixels Played(const std::string& line) {
        EXPECT_EQ(Play(line), "") << line;
        const Pixels out = Read(doc);
        EXPECT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
        return out;
    }
    // Opens the dialog, runs `work` while it is open and presses OK or
    // Cancel; the line recorded meanwhile.
    std::string Open(const std::function<void()>& work, bool ok) {
        orvella_test::RecordingChannel channel;
        EXPECT_EQ(shell->handle({"command", "MenuSurfaceControl|Color_Overlay"}), "");
        EXPECT_NE(Orvella::Effects::SemiModalDialog::current(), nullptr)
            << "the dialog stays open beside the document";
        if (Opacity() == nullptr || Model() == nullptr || Colour() == nullptr ||
            Using() == nullptr) {
            ADD_FAILURE() << "the dialog's sources are registered while it is open";
        } else {
            work();
        }
        if (host.last != nullptr) app_test::PressAnswer(ok ? host.last->ok : host.last->cancel);
        EXPECT_EQ(Orvella::Effects::SemiModalDialog::current(), nullptr);
        return channel.text();
    }

    app_test::SemiModalAnswers host;
    Orvella::Effects::ISemiModalHost* before = nullptr;
    Orvella::Document::EditArea* area = nullptr;
};

TEST_F(ProgramColorOverlay, TheLineTintsTheDocumentInOneStepTheSameEveryRun) {
    auto* manager = Orvella::Effects::EffectsManager::getInstance();
    ASSERT_NE(manager->findEffect("ColorOverlay"), nullptr) << "registered by the started program";
    Ramp();
    const Pixels before = Read(doc);
    // A full red coat weighed by the image's luminance: black stays black,
    // white turns red.
    const std::string line =
        "color_overlay_with_color opacity 1 using 3 model 1 red1 255 green1 0 blue1 0\n";
    const int steps = Steps();
    ASSERT_EQ(Play("overlay.txt", line), "");
    const Pixels first = Read(doc);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(first[0] & 0xFF00FFu, 0u);
    EXPECT_EQ(first[size_t(doc->width) - 1] & 0xFFFFFFu, 0xFF0000u);
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Read(doc), before);
    ASSERT_EQ(Play("overlay.txt", line), "");
    EXPECT_EQ(Read(doc), first) << "the same pixels every run";
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

TEST_F(ProgramColorOverlay, TheDialogFollowsTheColourPreviewsCancelsAndAppliesWhatReplays) {
    Ramp();
    const Pixels before = Read(doc);
    const Pixels redPaper =
        Played("color_overlay_with_color opacity 1 using 2 model 0 red1 255 green1 0 blue1 0\n");
    const Pixels bluePaper =
        Played("color_overlay_with_color opacity 1 using 2 model 0 red1 0 green1 0 blue1 255\n");
    const Pixels blueImage =
        Played("color_overlay_with_color opacity 0.5 using 3 model 1 red1 0 green1 0 blue1 255\n");
    ASSERT_NE(redPaper, before);
    ASSERT_NE(blueImage, bluePaper);
    const int steps = Steps();
    CurrentColour(0xFF0000u);

    // The first opening: opacity 1, the paper, the dye, the current colour.
    Pixels opening, followed;
    std::string recorded;
    {
        const NoCloneSource noClone;
        recorded = Open(
            [&] {
                EXPECT_EQ(host.asked.back(), L"EffectsManager/FX Color Overlay Dialog");
                EXPECT_EQ(Opacity()->getValue(), 1.0f);
                EXPECT_EQ(Model()->getValue(), L"0");
                EXPECT_EQ(Using()->getSelectedIndex(), 1u) << "the paper at first";
                EXPECT_FALSE(Using()->getIsEnabledAtIndex(3))
                    << "no clone source: its luminance cannot be chosen";
                EXPECT_FALSE(Using()->getIsEnabledAtIndex(4)) << "the separator";
                EXPECT_EQ(Colour()->getValue(), 0xFF0000u);
                opening = Read(doc);
                CurrentColour(0x0000FFu);
                EXPECT_EQ(Colour()->getValue(), 0x0000FFu)
                    << "the dialog's colour follows the current colour";
                followed = Read(doc);
            },
            false);
    }
    EXPECT_EQ(opening, redPaper);
    EXPECT_EQ(followed, bluePaper);
    EXPECT_EQ(Read(doc), before) << "Cancel changes nothing";
    EXPECT_EQ(Steps(), steps);
    EXPECT_EQ(recorded, "");

    // The image's luminance, half opacity, hiding power: OK is one step
    // whose line replays to the same pixels.
    recorded = Open(
        [&] {
            ASSERT_TRUE(Using()->setSelectedIndex(2));
            Opacity()->setValue(0.5f, nullptr);
            Model()->setValue(L"1", nullptr);
        },
        true);
    const Pixels applied = Read(doc);
    EXPECT_EQ(applied, blueImage);
    EXPECT_EQ(Steps(), steps + 1);
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Read(doc), before) << "undo restores exactly";
    EXPECT_EQ(Played(recorded), applied) << recorded;

    // The values and the list entry come back; a model the effect does not
    // know previews nothing, and OK then applies nothing.
    recorded = Open(
        [&] {
            EXPECT_EQ(Using()->getSelectedIndex(), 2u) << "the entry of the last opening";
            EXPECT_EQ(Using()->getIsEnabledAtIndex(3), Picture::clone_source != nullptr);
            EXPECT_EQ(Opacity()->getValue(), 0.5f);
            EXPECT_EQ(Model()->getValue(), L"1");
            EXPECT_EQ(Read(doc), blueImage);
            Model()->setValue(L"2", nullptr);
            EXPECT_EQ(Read(doc), before);
        },
        true);
    EXPECT_EQ(Read(doc), before);
    EXPECT_EQ(Steps(), steps);
    EXPECT_EQ(recorded, "");
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

TEST_F(ProgramColorOverlay, ResetPutsBackOpacityTheDyeAndThePaperAndKeepsTheColour) {
    Ramp();
    const Pixels before = Read(doc);
    const Pixels bluePaper =
        Played("color_overlay_with_color opacity 1 using 2 model 0 red1 0 green1 0 blue1 255\n");
    CurrentColour(0x0000FFu);
    Pixels reset;
    (void)Open(
        [&] {
            ASSERT_TRUE(Using()->setSelectedIndex(0));
            Opacity()->setValue(-0.25f, nullptr);
            Model()->setValue(L"1", nullptr);
            auto* handler = DB::EventResponderRegistry::instance()->find("onResetEffect");
            ASSERT_NE(handler, nullptr);
            handler->onEvent(nullptr, nullptr, nullptr);
            EXPECT_EQ(Opacity()->getValue(), 1.0f);
            EXPECT_EQ(Model()->getValue(), L"0");
            EXPECT_EQ(Using()->getSelectedIndex(), 1u);
            EXPECT_EQ(Colour()->getValue(), 0x0000FFu) << "the colour stays";
            reset = Read(doc);
        },
        false);
    EXPECT_EQ(reset, bluePaper);
    EXPECT_EQ(Read(doc), before);
    // Reset chose the paper for the next opening too.
    (void)Open([&] { EXPECT_EQ(Using()->getSelectedIndex(), 1u); }, false);
}

} // namespace program_color_overlay_test
