// Dye Concentration in the started program: the "adjust_dye_concentration"
// line fades or deepens the document's dye with its own factors in one undo
// step, the same every run, and a line whose source is the list's number 0
// changes nothing; Effects > Surface Control > Dye Concentration opens its
// semi-modal dialog, which previews each change, shows the selector of the
// chosen source, follows and sets the current colour, cancels, applies one
// step whose recorded line replays to the same pixels, keeps its factors for
// the next opening, refuses factors above 8 and resets to uniform, 1 and 0.5.
#include "databinding/data_source_registry.h"
#include "databinding/events.h"
#include "databinding/list_data_source.h"
#include "databinding/typed_data_source.h"
#include "document/edit_area.h"
#include "effects/effects_manager.h"
#include "effects/semi_modal_dialog.h"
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

namespace program_dye_concentration_test {

namespace Orvella = Zantiq::Orvella;
namespace DB = Zantiq::Orvella::DataBinding;
using Pixels = std::vector<uint32_t>;

class ProgramDyeConcentration : public app_test::DocumentProgramTest {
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
    // A grey ramp across the document: every weight from the image's luminance.
    void Ramp() {
        Pixels row(size_t(doc->width));
        for (int y = 0; y < doc->height; ++y) {
            for (int x = 0; x < doc->width; ++x) {
                const uint32_t v = uint32_t(40 + (x * 180) / (doc->width - 1));
                row[size_t(x)] = v << 16 | (v / 2) << 8 | v / 3;
            }
            ASSERT_TRUE(tile_store::put_row(doc->pixel_db.get(), y, 0, doc->width, row.data()));
        }
    }
    int Steps() { return countqueue(&doc->undo_queue); }
    static int Sum(uint32_t p) { return int(((p >> 16) & 255) + ((p >> 8) & 255) + (p & 255)); }
    static auto* Maximum() { return app_test::RegisteredSource<float>("adjust-dye-maximum"); }
    static auto* Minimum() { return app_test::RegisteredSource<float>("adjust-dye-minimum"); }
    static auto* Colour() { return app_test::RegisteredSource<unsigned int>("selected-dye-conc-color"); }
    static bool Shown(const char* name) {
        auto* flag = app_test::RegisteredSource<bool>(name);
        EXPECT_NE(flag, nullptr) << name;
        return flag != nullptr && flag->getValue();
    }
    static DB::ListDataSource<short>* Using() {
        return dynamic_cast<DB::ListDataSource<short>*>(
            DB::DataSourceRegistry::instance()->find(std::string("adjust-dye-concentration-using"), false));
    }
    static uint32_t CurrentColour() { return Orvella::Tools::DropperColors::get().ActiveColorValue() & 0xFFFFFFu; }
    // The current colour changed, and the open dialog told as the window's
    // colour palette tells it.
    static void SetCurrentColour(uint32_t rgb) {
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
    static void Reset() {
        auto* handler = DB::EventResponderRegistry::instance()->find("onResetEffect");
        ASSERT_NE(handler, nullptr);
        handler->onEvent(nullptr, nullptr, nullptr);
    }
    // Opens the dialog, runs `work` while it is open and presses OK or
    // Cancel; the line recorded meanwhile.
    std::string Open(const std::function<void()>& work, bool ok) {
        orvella_test::RecordingChannel channel;
        EXPECT_EQ(shell->handle({"command", "MenuSurfaceControl|Dye_Concentration"}), "");
        EXPECT_NE(Orvella::Effects::SemiModalDialog::current(), nullptr) << "the dialog stays open beside the document";
        if (Maximum() == nullptr || Minimum() == nullptr || Colour() == nullptr || Using() == nullptr)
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

TEST_F(ProgramDyeConcentration, TheLineChangesTheDocumentInOneStepTheSameEveryRun) {
    auto* manager = Orvella::Effects::EffectsManager::getInstance();
    ASSERT_NE(manager->findEffect("DyeConcentration"), nullptr) << "registered by the started program";
    Ramp();
    const Pixels before = Read(doc);
    const std::string line = "adjust_dye_concentration maximum 0.25 minimum 0.25 using 1\n";
    int steps = Steps();
    ASSERT_EQ(Play("dye.txt", line), "");
    const Pixels first = Read(doc);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_GT(Sum(first[0]), Sum(before[0])) << "a fainter dye is lighter";
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Read(doc), before);
    ASSERT_EQ(Play("dye.txt", line), "");
    EXPECT_EQ(Read(doc), first) << "the same pixels every run";
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");

    steps = Steps();
    ASSERT_EQ(Play("dye.txt", "adjust_dye_concentration maximum 2 minimum 1 using 5\n"), "");
    EXPECT_EQ(Read(doc), before);
    EXPECT_EQ(Steps(), steps);
}

TEST_F(ProgramDyeConcentration, TheDialogPreviewsCancelsAppliesWhatReplaysAndKeepsItsFactors) {
    Ramp();
    const Pixels before = Read(doc);
    const Pixels deep = Played("adjust_dye_concentration maximum 2 minimum 2 using 1\n");
    const Pixels weighed = Played("adjust_dye_concentration maximum 2 minimum 0.5 using 3\n");
    ASSERT_LT(Sum(deep[0]), Sum(before[0])) << "a deeper dye is darker";
    ASSERT_NE(weighed, deep);
    const int steps = Steps();
    SetCurrentColour(0xFF0000u);

    // Uniform at first, the colour selector shown with the current colour;
    // the colour follows the current colour and sets it.
    Pixels uniform;
    std::string recorded = Open(
        [&] {
            EXPECT_EQ(host.asked.back(), L"EffectsManager/FX Adjust Dye Concentration");
            EXPECT_EQ(Using()->getSelectedIndex(), 0u);
            EXPECT_EQ(Using()->count(), 4u) << "one channel entry: no separator, no channels";
            EXPECT_TRUE(Shown("selected-dye-conc-color-visiable"));
            EXPECT_EQ(Colour()->getValue(), 0xFF0000u);
            Maximum()->setValue(2.0f, nullptr);
            Minimum()->setValue(2.0f, nullptr);
            uniform = Read(doc);
            SetCurrentColour(0x0000FFu);
            EXPECT_EQ(Colour()->getValue(), 0x0000FFu) << "the dialog's colour follows the current colour";
            Colour()->setValue(0x00FF00u, nullptr);
            EXPECT_EQ(CurrentColour(), 0x00FF00u) << "and sets it";
        },
        false);
    EXPECT_EQ(uniform, deep);
    EXPECT_EQ(Read(doc), before) << "Cancel puts the picture back";
    EXPECT_EQ(Steps(), steps);
    EXPECT_EQ(recorded, "");

    // The image's luminance between 0.5 and 2: OK is one step whose line
    // replays to the same pixels.
    recorded = Open(
        [&] {
            EXPECT_EQ(Read(doc), deep) << "the remembered factors preview at once";
            ASSERT_TRUE(Using()->setSelectedIndex(2));
            Minimum()->setValue(0.5f, nullptr);
        },
        true);
    const Pixels applied = Read(doc);
    EXPECT_EQ(applied, weighed);
    EXPECT_EQ(Steps(), steps + 1);
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Read(doc), before) << "undo restores exactly";
    EXPECT_EQ(Played(recorded), applied) << recorded;

    // The factors come back, the source does not; a factor above 8 previews
    // nothing and OK then applies and records nothing, while 8 itself runs.
    recorded = Open(
        [&] {
            EXPECT_EQ(Maximum()->getValue(), 2.0f);
            EXPECT_EQ(Minimum()->getValue(), 0.5f);
            EXPECT_EQ(Using()->getSelectedIndex(), 0u) << "every opening starts uniform";
            Maximum()->setValue(8.0f, nullptr);
            EXPECT_LT(Sum(Read(doc)[0]), Sum(deep[0])) << "8 is the deepest factor";
            Maximum()->setValue(8.5f, nullptr);
            EXPECT_EQ(Read(doc), before);
        },
        true);
    EXPECT_EQ(Read(doc), before);
    EXPECT_EQ(Steps(), steps);
    EXPECT_EQ(recorded, "");
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

TEST_F(ProgramDyeConcentration, EachSourceShowsItsSelectorAndResetGoesBackToUniform) {
    Ramp();
    const Pixels before = Read(doc);
    const Pixels reset = Played("adjust_dye_concentration maximum 1 minimum 0.5 using 1\n");
    SetCurrentColour(0x123456u);
    struct Row {
        unsigned long index;
        bool colour, paper, pattern;
    };
    (void)Open(
        [&] {
            for (const Row& row : {Row{1, false, true, false}, Row{2, false, false, false},
                                   Row{3, false, false, true}, Row{0, true, false, false}}) {
                ASSERT_TRUE(Using()->setSelectedIndex(row.index));
                EXPECT_EQ(Shown("selected-dye-conc-color-visiable"), row.colour) << row.index;
                EXPECT_EQ(Shown("show-selected-paper-visiable"), row.paper) << row.index;
                EXPECT_EQ(Shown("show-selected-pattern-visiable"), row.pattern) << row.index;
            }
            // With an image as the clone source no pattern is shown.
            auto* type = app_test::RegisteredSource<std::wstring>("Panel-CloneSource-SourceType");
            ASSERT_NE(type, nullptr);
            const std::wstring kept = type->getValue();
            type->setValue(L"Image", nullptr);
            ASSERT_TRUE(Using()->setSelectedIndex(3));
            EXPECT_FALSE(Shown("show-selected-pattern-visiable"));
            type->setValue(kept, nullptr);

            ASSERT_TRUE(Using()->setSelectedIndex(1));
            Maximum()->setValue(3.0f, nullptr);
            Minimum()->setValue(2.5f, nullptr);
            SetCurrentColour(0x00FF00u);
            Reset();
            EXPECT_EQ(Maximum()->getValue(), 1.0f);
            EXPECT_EQ(Minimum()->getValue(), 0.5f);
            EXPECT_EQ(Using()->getSelectedIndex(), 0u);
            EXPECT_TRUE(Shown("selected-dye-conc-color-visiable"));
            EXPECT_FALSE(Shown("show-selected-paper-visiable"));
            EXPECT_EQ(CurrentColour(), 0x123456u) << "the colour of the opening comes back";
            EXPECT_EQ(Colour()->getValue(), 0x123456u);
            EXPECT_EQ(Read(doc), reset);
        },
        false);
    EXPECT_EQ(Read(doc), before);
}

TEST_F(ProgramDyeConcentration, TheChannelsFollowTheSeparatorAndTheirLinesReplay) {
    Ramp();
    const Pixels before = Read(doc);
    // Four new channels: the list offers "-" and four channel rows, the last
    // one being source 9.
    for (int i = 0; i < 4; ++i) ASSERT_EQ(shell->handle({"command", "MenuMasksPal|New"}), "");
    // The last one full, so that each channel gives other pixels.
    ASSERT_EQ(shell->handle({"command", "MenuMasksPal|Invert"}), "");
    // The picture, not the last new channel, is what the effect changes.
    select_mask(doc, get_nth_mask(doc, 0), false);
    const std::string recorded = Open(
        [&] {
            ASSERT_EQ(Using()->count(), 9u);
            EXPECT_FALSE(Using()->getIsEnabledAtIndex(4)) << "the separator";
            EXPECT_TRUE(Using()->getIsEnabledAtIndex(8));
            ASSERT_TRUE(Using()->setSelectedIndex(8));
            Maximum()->setValue(2.0f, nullptr);
            Minimum()->setValue(0.25f, nullptr);
        },
        true);
    const Pixels applied = Read(doc);
    EXPECT_LT(Sum(applied[0]), Sum(before[0])) << "a full channel weighs the most factor";
    EXPECT_NE(recorded.find("using 9"), std::string::npos) << recorded;
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Read(doc), before);
    EXPECT_EQ(Played(recorded), applied) << recorded;
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

} // namespace program_dye_concentration_test
