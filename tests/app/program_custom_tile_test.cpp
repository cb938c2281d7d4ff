// Custom Tile in the started program: the "custom_tile" line tiles the
// document in one undo step, the same every run; Effects > Esoterica >
// Custom Tile opens its semi-modal dialog, which previews bricks at once,
// cancels back to the exact pixels, applies one step whose recorded line
// replays to the same pixels, keeps its values and the grout colour of the
// last OK for the next opening, and resets to black grout and the first
// values.
#include "answering_dialogs.h"
#include "databinding/data_source_registry.h"
#include "databinding/events.h"
#include "databinding/list_data_source.h"
#include "databinding/typed_data_source.h"
#include "document/edit_area.h"
#include "effects/effects_manager.h"
#include "effects/semi_modal_dialog.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "program_fixture.h"
#include "semi_modal_answers.h"
#include "support/session_text.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace program_custom_tile_test {

namespace Orvella = Zantiq::Orvella;
namespace DB = Zantiq::Orvella::DataBinding;
using Pixels = std::vector<uint32_t>;

class ProgramCustomTile : public app_test::DocumentProgramTest {
protected:
    void SetUp() override {
        DocumentProgramTest::SetUp();
        before = Orvella::Effects::SemiModalHost::set(&host);
        area = new Orvella::Document::EditArea(Orvella::Platform::Rect{0, 0, 200, 200}, *doc, nullptr);
        Orvella::Document::EditArea::SetCurrent(area);
    }
    void TearDown() override {
        if (Orvella::Effects::SemiModalDialog* open = Orvella::Effects::SemiModalDialog::current()) open->onCancel();
        Orvella::Document::EditArea::SetCurrent(nullptr);
        delete area;
        Orvella::Effects::SemiModalHost::set(before);
        DocumentProgramTest::TearDown();
    }
    // Diagonal bands: every tile and every joint shows.
    void Bands() {
        Pixels row(size_t(doc->width));
        for (int y = 0; y < doc->height; ++y) {
            for (int x = 0; x < doc->width; ++x) row[size_t(x)] = ((x + y) / 4) % 3 == 0 ? 0x00E0C0A0u : 0x00204060u;
            ASSERT_TRUE(tile_store::put_row(doc->pixel_db.get(), y, 0, doc->width, row.data()));
        }
    }
    int Steps() { return countqueue(&doc->undo_queue); }
    static auto* Width() { return app_test::RegisteredSource<float>("custom-tile-brick-width"); }
    static auto* Colour() { return app_test::RegisteredSource<unsigned int>("custom-tile-dialog-grout-color"); }
    static DB::ListDataSource<short>* Using() {
        return dynamic_cast<DB::ListDataSource<short>*>(
            DB::DataSourceRegistry::instance()->find(std::string("custom-tile-using-combo"), false));
    }
    static bool Flag(const char* name) {
        auto* flag = app_test::RegisteredSource<bool>(name);
        EXPECT_NE(flag, nullptr) << name;
        return flag != nullptr && flag->getValue();
    }
    // The pixels a played line gives, taken back afterwards.
    Pixels Played(const std::string& line) {
        EXPECT_EQ(Play("tile.txt", line), "") << line;
        const Pixels out = Read(doc);
        EXPECT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
        return out;
    }
    // Opens the dialog from its menu item, runs `work` while it is open and
    // presses OK or Cancel; the line recorded meanwhile.
    std::string Open(const std::function<void()>& work, bool ok) {
        orvella_test::RecordingChannel channel;
        EXPECT_EQ(shell->handle({"command", "MenuEsoterica|Custom_Tile"}), "");
        EXPECT_NE(Orvella::Effects::SemiModalDialog::current(), nullptr) << "the dialog stays open beside the document";
        if (Width() == nullptr || Colour() == nullptr || Using() == nullptr)
            ADD_FAILURE() << "the dialog's sources are registered while it is open";
        else
            work();
        if (host.last != nullptr) app_test::PressAnswer(ok ? host.last->ok : host.last->cancel);
        EXPECT_EQ(Orvella::Effects::SemiModalDialog::current(), nullptr);
        return channel.text();
    }

    app_test::SemiModalAnswers host;
    Orvella::Effects::ISemiModalHost* before = nullptr;
    Orvella::Document::EditArea* area = nullptr;
};

// Bricks of `width` x 6 in grout `rgb`, the other values at their first ones.
std::string BricksLine(int width, int red) {
    return "custom_tile using 0 red1 " + std::to_string(red) +
           " green1 0 blue1 0 use_grout 1 blur_radius 2 blur_passes 2 thickness 1 brick_width " +
           std::to_string(width) + " brick_height 6 angle  0.0 scale 10.0 threshold 128\n";
}

TEST_F(ProgramCustomTile, TheLineTilesTheDocumentInOneStepTheSameEveryRun) {
    ASSERT_NE(Orvella::Effects::EffectsManager::getInstance()->findEffect("CustomTile"), nullptr)
        << "registered by the started program";
    Bands();
    const Pixels before = Read(doc);
    const std::string line = "custom_tile using 0 red1 200 green1 10 blue1 10 use_grout 1 blur_radius 1 "
                             "blur_passes 1 thickness 2 brick_width 9 brick_height 5 angle 0 scale 10 threshold 128\n";
    const int steps = Steps();
    ASSERT_EQ(Play("tile.txt", line), "");
    const Pixels first = Read(doc);
    EXPECT_NE(first, before);
    EXPECT_EQ(Steps(), steps + 1);
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Read(doc), before);
    ASSERT_EQ(Play("tile.txt", line), "");
    EXPECT_EQ(Read(doc), first) << "the same pixels every run";
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

TEST_F(ProgramCustomTile, TheDialogPreviewsCancelsAppliesWhatReplaysAndKeepsItsValues) {
    Bands();
    const Pixels before = Read(doc);
    const Pixels firstBricks = Played(BricksLine(12, 0));
    const Pixels redBricks = Played(BricksLine(9, 255));
    ASSERT_NE(firstBricks, before);
    ASSERT_NE(redBricks, firstBricks);
    const int steps = Steps();

    // The first opening: bricks of 12 x 6 in black grout, previewed at once.
    Pixels opening;
    std::string recorded = Open(
        [&] {
            EXPECT_EQ(host.asked.back(), L"EffectsManager/FX Custom Tile Dialog");
            EXPECT_EQ(Using()->getSelectedIndex(), 0u);
            EXPECT_EQ(Width()->getValue(), 12.0f);
            EXPECT_EQ(Colour()->getValue(), 0u);
            opening = Read(doc);
            // Hexagons, then Cancel: the figures' flag is up while it shows.
            ASSERT_TRUE(Using()->setSelectedIndex(1));
            EXPECT_TRUE(Flag("custom-tile-show-figures-set"));
            EXPECT_FALSE(Flag("custom-tile-show-bricks-set"));
            EXPECT_NE(Read(doc), opening);
        },
        false);
    EXPECT_EQ(opening, firstBricks);
    EXPECT_EQ(Read(doc), before) << "Cancel puts the picture back exactly";
    EXPECT_EQ(Steps(), steps);
    EXPECT_EQ(recorded, "");

    // A width typed as 9.4 (kept whole: 9) and red grout: OK is one step
    // whose line replays to the same pixels.
    recorded = Open(
        [&] {
            // Every opening is on bricks, its flag up whatever was kept.
            EXPECT_EQ(Using()->getSelectedIndex(), 0u);
            EXPECT_TRUE(Flag("custom-tile-show-bricks-set"));
            EXPECT_FALSE(Flag("custom-tile-show-figures-set"));
            Width()->setValue(9.4f, nullptr);
            EXPECT_EQ(Width()->getValue(), 9.0f);
            Colour()->setValue(0x00FF0000u, nullptr);
        },
        true);
    const Pixels applied = Read(doc);
    EXPECT_EQ(applied, redBricks);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_NE(recorded.find(BricksLine(9, 255)), std::string::npos) << recorded;
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Read(doc), before) << "undo restores exactly";
    EXPECT_EQ(Played(recorded), applied) << recorded;

    // Reopened: the width and the grout colour of the last OK come back and
    // preview; Reset turns the grout black and the width back to 12.
    Pixels reopened, reset;
    (void)Open(
        [&] {
            EXPECT_EQ(Width()->getValue(), 9.0f);
            EXPECT_EQ(Colour()->getValue(), 0x00FF0000u);
            reopened = Read(doc);
            auto* handler = DB::EventResponderRegistry::instance()->find("onResetEffect");
            ASSERT_NE(handler, nullptr);
            handler->onEvent(nullptr, nullptr, nullptr);
            EXPECT_EQ(Width()->getValue(), 12.0f);
            EXPECT_EQ(Colour()->getValue(), 0u);
            reset = Read(doc);
        },
        false);
    EXPECT_EQ(reopened, redBricks);
    EXPECT_EQ(reset, firstBricks);
    EXPECT_EQ(Read(doc), before);
    EXPECT_EQ(Steps(), steps);
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

} // namespace program_custom_tile_test
