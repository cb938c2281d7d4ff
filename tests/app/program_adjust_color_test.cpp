// Effects > Tonal Control > Adjust Colours in the started program, its
// semi-modal dialog answered as a user would: a slider moved shows on the
// document, Cancel puts it back with no step and no line, OK is one step
// that records its line and that undo takes back; the values come back at the
// next opening, and the recorded lines (and a selected-colour line) play back
// to the same pixels.
#include "databinding/data_source_registry.h"
#include "databinding/list_data_source.h"
#include "databinding/typed_data_source.h"
#include "document/edit_area.h"
#include "effects/effects_manager.h"
#include "effects/semi_modal_dialog.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "platform/binding/data_binding_events.h"
#include "platform/services/user_experience_facets.h"
#include "program_fixture.h"
#include "semi_modal_answers.h"
#include "support/session_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace program_adjust_color_test {

namespace Orvella = Zantiq::Orvella;
namespace DB = Zantiq::Orvella::DataBinding;
using Pixels = std::vector<uint32_t>;

using app_test::SemiModalAnswers;

class ProgramAdjustColor : public app_test::DocumentProgramTest {
protected:
    void SetUp() override {
        DocumentProgramTest::SetUp();
        before = Orvella::Effects::SemiModalHost::set(&host);
        // The document's view, as its window gives it.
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
    static void Colours(Picture::canvas* c) {
        Pixels row(size_t(c->width));
        for (int y = 0; y < c->height; ++y) {
            for (int x = 0; x < c->width; ++x)
                row[size_t(x)] =
                    uint32_t((x * 6) & 0xFF) << 16 | uint32_t((y * 5) & 0xFF) << 8 | 0x60u;
            ASSERT_TRUE(tile_store::put_row(c->pixel_db.get(), y, 0, c->width, row.data()));
        }
    }
    static DB::TypedDataSource<float>* Slider(const char* name) {
        return dynamic_cast<DB::TypedDataSource<float>*>(
            DB::DataSourceRegistry::instance()->find(std::string(name), false));
    }
    static DB::ListDataSource<short>* Using() {
        return dynamic_cast<DB::ListDataSource<short>*>(
            DB::DataSourceRegistry::instance()->find(std::string("adjust-colour-using"), false));
    }
    static void Press(DB::IEventResponder* button) {
        ASSERT_NE(button, nullptr);
        app_test::PressAnswer(button);
    }
    int Steps() { return countqueue(&doc->undo_queue); }

    SemiModalAnswers host;
    Orvella::Effects::ISemiModalHost* before = nullptr;
    Orvella::Document::EditArea* area = nullptr;
};

TEST_F(ProgramAdjustColor, TheMenuItemPreviewsCancelsAndAppliesInOneStepThatPlaysBack) {
    Colours(doc);
    const Pixels original = Read(doc);
    const int steps = Steps();
    std::string recorded;
    Pixels previewed;
    {
        orvella_test::RecordingChannel channel;
        ASSERT_EQ(shell->handle({"command", "MenuTonalControl|Adjust_Colors"}), "");
        ASSERT_EQ(host.asked.size(), 1u) << "the menu item answers";
        EXPECT_EQ(host.asked[0], L"EffectsManager/FX Adjust Color Dialog");
        ASSERT_NE(Orvella::Effects::SemiModalDialog::current(), nullptr)
            << "the dialog stays open beside the document";
        auto* hue = Slider("adjust-colour-hue");
        ASSERT_NE(hue, nullptr);
        hue->setValue(0.25f, nullptr);
        previewed = Read(doc);
        EXPECT_NE(previewed, original) << "the preview shows on the document";
        Press(host.last->cancel);
        recorded = channel.text();
    }
    EXPECT_EQ(Orvella::Effects::SemiModalDialog::current(), nullptr);
    EXPECT_EQ(Read(doc), original) << "Cancel: as before";
    EXPECT_EQ(Steps(), steps);
    EXPECT_EQ(recorded, "");

    // Opened again: the hue comes back; saturation and the image's luminance, then OK.
    {
        orvella_test::RecordingChannel channel;
        ASSERT_EQ(shell->handle({"command", "MenuTonalControl|Adjust_Colors"}), "");
        auto* hue = Slider("adjust-colour-hue");
        ASSERT_NE(hue, nullptr);
        EXPECT_EQ(hue->getValue(), 0.25f) << "the last hue comes back";
        EXPECT_EQ(Read(doc), previewed) << "the first preview shows at once";
        Slider("adjust-colour-saturation")->setValue(-0.5f, nullptr);
        ASSERT_NE(Using(), nullptr);
        ASSERT_TRUE(Using()->setSelectedIndex(2));
        Press(host.last->ok);
        recorded = channel.text();
    }
    const Pixels applied = Read(doc);
    EXPECT_NE(applied, previewed);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_FALSE(Orvella::Effects::EffectsManager::getInstance()->runOpen());
    EXPECT_EQ(recorded, "adjust_colors using 3 h    0.25000 s   -0.50000 v    0.00000\n");
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Read(doc), original) << "undo restores exactly";

    // The recorded line plays back to the same pixels, in one step.
    ASSERT_EQ(Play("adjust.txt", recorded), "");
    EXPECT_EQ(Read(doc), applied);
    EXPECT_EQ(Steps(), steps + 1);
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");

    // Adjust Selected Colours from its line: only colours near the chosen red change.
    ASSERT_EQ(Play("selected.txt",
                   "adjust_selected_colors using 1 h 0.5 s 0 v 0 hf 0.1 he 0.5 sf 1 se 0.5 vf 1 "
                   "ve 0.5 red 240 green 0 blue 96\n"),
              "");
    const Pixels selected = Read(doc);
    EXPECT_NE(selected, original);
    EXPECT_EQ(selected[0], original[0]) << "a dark blue far from the chosen red is left";
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

} // namespace program_adjust_color_test
