// Adjust Selected Colours in the started program: Effects > Tonal Control >
// Adjust Selected Colours opens its semi-modal dialog with the current colour
// to change and its nine sliders at their defaults; each change previews,
// Cancel puts the picture back exactly, a click on the document picks the
// colour there (and makes it the current colour), OK applies one undo step
// whose recorded line plays back to the same pixels, the sliders and the
// chosen source come back at the next opening, a kept source that no longer
// fits the list starts uniform, and Reset puts back the defaults, the colour
// of the opening and the uniform source.
#include "databinding/data_source_registry.h"
#include "databinding/events.h"
#include "databinding/list_data_source.h"
#include "databinding/typed_data_source.h"
#include "document/doc_event.h"
#include "document/edit_area.h"
#include "effects/dialog_memory.h"
#include "effects/semi_modal_dialog.h"
#include "effects/tonal/adjust_selected_colors_dialog.h"
#include "masks/channel_list.h"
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

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace program_adjust_selected_colors_test {

namespace Orvella = Zantiq::Orvella;
namespace DB = Zantiq::Orvella::DataBinding;
using Pixels = std::vector<uint32_t>;
using Dlg = Orvella::Effects::AdjustSelectedColorsDialog;

constexpr uint32_t kRed = 0x00C02020u, kBlue = 0x002040C0u;

// Each test starts the program anew: a running program would keep
// the values the dialog keeps from the test before.
class ProgramAdjustSelectedColors : public app_test::OwnStartProgramTest {
protected:
    void SetUp() override {
        DocumentProgramTest::SetUp();
        if (HasFatalFailure()) return;
        before = Orvella::Effects::SemiModalHost::set(&host);
        area = new Orvella::Document::EditArea(Orvella::Platform::Rect{0, 0, 200, 200}, *doc, nullptr);
        Orvella::Document::EditArea::SetCurrent(area);
        (void)Orvella::Effects::DialogMemoryOfProgram().adjustSelectedColors.lend(&memory);
        // The left half red, the right half blue.
        Pixels row(size_t(doc->width));
        for (int x = 0; x < doc->width; ++x) row[size_t(x)] = x < doc->width / 2 ? kRed : kBlue;
        for (int y = 0; y < doc->height; ++y)
            ASSERT_TRUE(tile_store::put_row(doc->pixel_db.get(), y, 0, doc->width, row.data()));
        Orvella::Tools::DropperColors::get().SetRGB(kRed, 0);
    }
    void TearDown() override {
        if (Orvella::Effects::SemiModalDialog* open = Orvella::Effects::SemiModalDialog::current()) open->onCancel();
        (void)Orvella::Effects::DialogMemoryOfProgram().adjustSelectedColors.lend(nullptr);
        Orvella::Document::EditArea::SetCurrent(nullptr);
        delete area;
        Orvella::Effects::SemiModalHost::set(before);
        DocumentProgramTest::TearDown();
    }
    static auto* Slider(const char* name) { return app_test::RegisteredSource<float>(name); }
    static auto* Colour() { return app_test::RegisteredSource<unsigned int>(Dlg::kColourName); }
    static bool Shown(const char* name) {
        auto* flag = app_test::RegisteredSource<bool>(name);
        EXPECT_NE(flag, nullptr) << name;
        return flag != nullptr && flag->getValue();
    }
    static DB::ListDataSource<short>* Using() {
        return dynamic_cast<DB::ListDataSource<short>*>(
            DB::DataSourceRegistry::instance()->find(std::string(Dlg::kUsingName), false));
    }
    static uint32_t CurrentColour() { return Orvella::Tools::DropperColors::get().ActiveColorValue() & 0xFFFFFFu; }
    // A click on the document as its entry hands it to the open dialog.
    void Click(int h, int v) {
        Orvella::Document::DocEvent e(area);
        e.windowPoint = Orvella::Document::DocPoint{h, v};
        e.picturePoint = Orvella::Document::DocPoint{h, v};
        if (Orvella::Effects::SemiModalDialog* open = Orvella::Effects::SemiModalDialog::current()) (void)open->onSemiModalMouseDown(e);
    }
    static void Reset() {
        auto* handler = DB::EventResponderRegistry::instance()->find("onResetEffect");
        ASSERT_NE(handler, nullptr);
        handler->onEvent(nullptr, nullptr, nullptr);
    }
    // Opens the dialog, runs `work` while it is open and presses OK or
    // Cancel; the lines recorded meanwhile.
    std::string Open(const std::function<void()>& work, bool ok) {
        orvella_test::RecordingChannel channel;
        EXPECT_EQ(shell->handle({"command", "MenuTonalControl|Adj_Sel_Colors"}), "");
        EXPECT_NE(Orvella::Effects::SemiModalDialog::current(), nullptr) << "the dialog stays open beside the document";
        if (Slider(Dlg::kReplaceHueName) == nullptr || Colour() == nullptr || Using() == nullptr)
            ADD_FAILURE() << "the dialog's sources are registered while it is open";
        else
            work();
        if (host.last != nullptr) app_test::PressAnswer(ok ? host.last->ok : host.last->cancel);
        EXPECT_EQ(Orvella::Effects::SemiModalDialog::current(), nullptr);
        return channel.text();
    }
    // Whether the left (red) and right (blue) halves changed from `base`.
    void Changed(const Pixels& pixels, const Pixels& base, bool left, bool right) {
        const size_t leftAt = 2, rightAt = size_t(doc->width) - 3;
        EXPECT_EQ(pixels[leftAt] != base[leftAt], left) << std::hex << pixels[leftAt];
        EXPECT_EQ(pixels[rightAt] != base[rightAt], right) << std::hex << pixels[rightAt];
    }
    int Steps() { return countqueue(&doc->undo_queue); }

    app_test::SemiModalAnswers host;
    Orvella::Effects::ISemiModalHost* before = nullptr;
    Orvella::Document::EditArea* area = nullptr;
    Orvella::Effects::AdjustSelectedColorsMemory memory;
};

TEST_F(ProgramAdjustSelectedColors, TheDialogPreviewsPicksCancelsAndAppliesWhatReplays) {
    const Pixels original = Read(doc);
    const int steps = Steps();

    // The defaults and the current colour; a hue shift changes the red half only.
    Pixels redShifted, blueShifted;
    std::string recorded = Open(
        [&] {
            EXPECT_EQ(host.asked.back(), L"EffectsManager/FX AdjustSelectedColors Dialog");
            const struct {
                const char* name;
                float value;
            } defaults[] = {{Dlg::kHueRangeName, 0.2f},        {Dlg::kHueFeatherName, 0.1f},
                            {Dlg::kSaturationRangeName, 1.0f}, {Dlg::kSaturationFeatherName, 0.5f},
                            {Dlg::kValueRangeName, 1.0f},      {Dlg::kValueFeatherName, 0.5f},
                            {Dlg::kReplaceHueName, 0.0f},      {Dlg::kReplaceSaturationName, 0.0f},
                            {Dlg::kReplaceValueName, 0.0f}};
            for (const auto& d : defaults) EXPECT_EQ(Slider(d.name) ? Slider(d.name)->getValue() : -9.0f, d.value) << d.name;
            EXPECT_EQ(Using()->getSelectedIndex(), 0u);
            EXPECT_TRUE(Shown(Dlg::kUniformShownName));
            EXPECT_FALSE(Shown(Dlg::kPaperShownName));
            EXPECT_EQ(Colour()->getValue(), kRed) << "the current colour is the colour to change";
            EXPECT_EQ(Read(doc), original) << "no change at the defaults";
            Slider(Dlg::kReplaceHueName)->setValue(0.25f, nullptr);
            redShifted = Read(doc);
            Changed(redShifted, original, true, false);
            // A click on the blue half picks blue, as the current colour too.
            Click(doc->width - 2, 3);
            EXPECT_EQ(Colour()->getValue(), kBlue);
            EXPECT_EQ(CurrentColour(), kBlue);
            blueShifted = Read(doc);
            Changed(blueShifted, original, false, true);
        },
        false);
    EXPECT_EQ(Read(doc), original) << "Cancel puts the picture back exactly";
    EXPECT_EQ(Steps(), steps);
    EXPECT_EQ(recorded, "");
    EXPECT_EQ(CurrentColour(), kBlue) << "Cancel keeps the colour picked";

    // Reopened at the kept sliders and the current colour; the image's
    // luminance weighs; OK is one step whose line replays.
    Pixels weighed;
    recorded = Open(
        [&] {
            EXPECT_EQ(Slider(Dlg::kReplaceHueName)->getValue(), 0.25f) << "the sliders come back";
            EXPECT_EQ(Colour()->getValue(), kBlue);
            EXPECT_EQ(Read(doc), blueShifted) << "the kept values preview at once";
            ASSERT_TRUE(Using()->setSelectedIndex(2));
            EXPECT_FALSE(Shown(Dlg::kUniformShownName));
            weighed = Read(doc);
            EXPECT_NE(weighed, blueShifted) << "the image's luminance weighs the change";
        },
        true);
    const Pixels applied = Read(doc);
    EXPECT_EQ(applied, weighed);
    EXPECT_EQ(Steps(), steps + 1);
    ASSERT_NE(recorded.find("adjust_selected_colors"), std::string::npos) << recorded;
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Read(doc), original) << "undo restores exactly";
    ASSERT_EQ(Play("selected.txt", recorded), "");
    EXPECT_EQ(Read(doc), applied) << "the recorded line plays to the same pixels: " << recorded;
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");

    // The source of the OK comes back; Reset puts back the defaults, the
    // colour of this opening and the uniform source.
    Orvella::Tools::DropperColors::get().SetRGB(kRed, 0);
    recorded = Open(
        [&] {
            EXPECT_EQ(Using()->getSelectedIndex(), 2u) << "the source of the last OK";
            Click(doc->width - 2, 3);
            EXPECT_EQ(Colour()->getValue(), kBlue);
            Reset();
            EXPECT_EQ(Slider(Dlg::kReplaceHueName)->getValue(), 0.0f);
            EXPECT_EQ(Slider(Dlg::kHueRangeName)->getValue(), 0.2f);
            EXPECT_EQ(Colour()->getValue(), kRed) << "the colour of the opening";
            EXPECT_EQ(Using()->getSelectedIndex(), 0u);
            EXPECT_TRUE(Shown(Dlg::kUniformShownName));
            EXPECT_EQ(Read(doc), original);
            Slider(Dlg::kReplaceHueName)->setValue(0.25f, nullptr);
            EXPECT_EQ(Read(doc), redShifted) << "the red again, uniformly";
        },
        false);
    EXPECT_EQ(Read(doc), original);
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

TEST_F(ProgramAdjustSelectedColors, AKeptSourceThatNoLongerFitsTheListStartsUniform) {
    for (short kept : {short(5), short(0), short(9), short(-3)}) {
        memory.selectedUsing = kept;
        (void)Open([&] { EXPECT_EQ(Using()->getSelectedIndex(), 0u) << kept; }, false);
    }
    memory.selectedUsing = 4;
    (void)Open([&] { EXPECT_EQ(Using()->getSelectedIndex(), 3u); }, false);
}

TEST_F(ProgramAdjustSelectedColors, TheChannelsFollowTheSeparatorWhichNeverComesBack) {
    const Pixels original = Read(doc);
    // Two new channels, the last one full: the list offers "-" and two channel rows.
    for (int i = 0; i < 2; ++i) ASSERT_EQ(shell->handle({"command", "MenuMasksPal|New"}), "");
    ASSERT_EQ(shell->handle({"command", "MenuMasksPal|Invert"}), "");
    select_mask(doc, get_nth_mask(doc, 0), false);
    memory.selectedUsing = 5;
    const std::string recorded = Open(
        [&] {
            ASSERT_EQ(Using()->count(), 7u);
            EXPECT_EQ(Using()->getSelectedIndex(), 0u) << "a kept separator starts uniform";
            EXPECT_FALSE(Using()->getIsEnabledAtIndex(4)) << "the separator";
            Slider(Dlg::kReplaceHueName)->setValue(0.25f, nullptr);
            // The separator weighs nothing: the preview leaves the picture.
            ASSERT_TRUE(Using()->setSelectedIndex(4));
            EXPECT_EQ(Read(doc), original);
            ASSERT_TRUE(Using()->setSelectedIndex(6));
            Changed(Read(doc), original, true, false);
        },
        true);
    EXPECT_NE(recorded.find("using 7"), std::string::npos) << recorded;
    EXPECT_EQ(memory.selectedUsing, 7);
    const Pixels applied = Read(doc);
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    ASSERT_EQ(Play("selected.txt", recorded), "");
    EXPECT_EQ(Read(doc), applied) << recorded;
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    (void)Open([&] { EXPECT_EQ(Using()->getSelectedIndex(), 6u) << "the channel of the last OK"; }, false);
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

} // namespace program_adjust_selected_colors_test
