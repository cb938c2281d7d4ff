// Effects > Fill's semi-modal dialog in the started program: it opens on the
// colour, which starts from and follows the current colour, shows the
// selector of the source chosen, previews every change, Cancel puts the
// picture back exactly, OK applies one undo step whose recorded line replays
// to the same pixels, the amount is kept for the next opening and Reset puts
// back the colour and amount 1.
#include "databinding/data_source_registry.h"
#include "databinding/events.h"
#include "databinding/list_data_source.h"
#include "databinding/typed_data_source.h"
#include "effects/effects_manager.h"
#include "effects/semi_modal_dialog.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "answering_dialogs.h"
#include "fill_dialog_answers.h"
#include "program_fixture.h"
#include "selection/paint_bucket.h"
#include "support/session_text.h"
#include "tools/dropper_tool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tile_store = Zantiq::Orvella::Picture::tile_store;
namespace Selection = Zantiq::Orvella::Selection;

namespace program_fill_dialog_test {

namespace Orvella = Zantiq::Orvella;
using Pixels = std::vector<uint32_t>;

// The dialog stays open while the test code runs on, so a test opens it, changes its data sources,
// reads the document's pixels as the preview and then presses an answer.
class ProgramFillDialog : public app_test::DocumentProgramTest {
protected:
    void TearDown() override {
        // A failed ASSERT leaves the test with the dialog still open; cancelling it here comes
        // before the base class takes the document's fixture down.
        if (Orvella::Effects::SemiModalDialog* open = Orvella::Effects::SemiModalDialog::current()) open->onCancel();
        // The fill source is shared with the paint bucket and outlives the dialog, so it goes back
        // to 0, the colour.
        Selection::external_set_fill_with(0);
        DocumentProgramTest::TearDown();
    }
    // Neighbouring columns get different greys, so a picture that is not put back exactly shows up
    // in the pixel comparison. An ASSERT failing here ends only this helper, not the test that
    // called it.
    void Ramp() {
        Pixels row(size_t(doc->width));
        for (int y = 0; y < doc->height; ++y) {
            for (int x = 0; x < doc->width; ++x) {
                // Dividing by width - 1 makes the last column 255: in a document 101 wide, x = 50
                // gives 12750 / 100 = 127, the pixel 0x7F7F7F. The width must be above 1.
                const uint32_t v = uint32_t((x * 255) / (doc->width - 1));
                row[size_t(x)] = v << 16 | v << 8 | v;
            }
            ASSERT_TRUE(tile_store::put_row(doc->pixel_db.get(), y, 0, doc->width, row.data()));
        }
    }
    int Steps() { return countqueue(&doc->undo_queue); }
    static auto* Amount() { return app_test::RegisteredSource<float>("fill-amount"); }
    static auto* Colour() { return app_test::RegisteredSource<unsigned int>("selected-fill-dialog-color"); }
    // A flag that is not registered counts as not shown, so only a true result proves that the
    // source exists.
    static bool Shows(const char* flag) {
        auto* source = app_test::RegisteredSource<bool>(flag);
        return source != nullptr && source->getValue();
    }
    // With no dialog open this only sets the colour the next opening starts from; an open dialog
    // is also told, which makes it take the colour over.
    static void CurrentColour(uint32_t rgb) {
        Orvella::Tools::DropperColors::get().SetRGB(rgb, 0);
        if (Orvella::Effects::SemiModalDialog* open = Orvella::Effects::SemiModalDialog::current()) open->onColorSelectChanged();
    }
    // Gives the pixels a line leaves and then undoes it, so the document is as before for the next
    // call. That holds only if the line makes exactly one undo step.
    Pixels Played(const std::string& line) {
        EXPECT_EQ(Play("line.txt", line), "") << line;
        const Pixels out = Read(doc);
        EXPECT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
        return out;
    }
    // The checks at the end let the tests use the sources without testing for null after a
    // successful opening.
    void Open() {
        fills.ShowDocument();
        ASSERT_EQ(shell->handle({"command", "MenuEffects|Fill"}), "");
        ASSERT_NE(Orvella::Effects::SemiModalDialog::current(), nullptr) << "the dialog stays open beside the document";
        ASSERT_NE(fills.host.last, nullptr);
        ASSERT_NE(Amount(), nullptr);
        ASSERT_NE(Colour(), nullptr);
        ASSERT_NE(app_test::FillDialogAnswers::FillWith(), nullptr);
    }
    void Press(bool ok) { app_test::PressAnswer(ok ? fills.host.last->ok : fills.host.last->cancel); }

    app_test::FillDialogAnswers fills;
};

TEST_F(ProgramFillDialog, ItPreviewsCancelsExactlyAndAppliesOneStepThatReplays) {
    Ramp();
    const Pixels before = Read(doc);
    const Pixels red = Played("edit_fill apreture_type 0 amount 1 red1 255 green1 0 blue1 0\n");
    const Pixels blue = Played("edit_fill apreture_type 0 amount 1 red1 0 green1 0 blue1 255\n");
    const Pixels weaveHalf = Played("edit_fill apreture_type 3 amount 0.5 red1 0 green1 0 blue1 0\n");
    ASSERT_NE(red, before);
    ASSERT_NE(weaveHalf, before);
    // The played weave line leaves its source chosen, and Undo takes back only pixels. Starting
    // from 0 makes the later check for the weave depend on OK having set it.
    Selection::external_set_fill_with(0);
    const int steps = Steps();
    CurrentColour(0xFF0000u);

    Open();
    EXPECT_EQ(fills.host.asked.back(), L"EffectsManager/FX Fill Dialog");
    EXPECT_EQ(app_test::FillDialogAnswers::FillWith()->getSelectedIndex(), 0u) << "the colour first";
    EXPECT_EQ(app_test::FillDialogAnswers::FillWith()->count(), 4u);
    EXPECT_TRUE(Shows("fill-dialog-show-current-color"));
    EXPECT_EQ(Colour()->getValue(), 0xFF0000u) << "the current colour";
    // Matches the line played with amount 1, so the dialog must open at the full amount here.
    EXPECT_EQ(Read(doc), red) << "previewed at once";
    CurrentColour(0x0000FFu);
    EXPECT_EQ(Colour()->getValue(), 0x0000FFu) << "the colour follows the current colour";
    EXPECT_EQ(Read(doc), blue);
    Press(false);
    EXPECT_EQ(Read(doc), before) << "Cancel puts the picture back exactly";
    EXPECT_EQ(Steps(), steps);

    // The weave at half the amount: OK is one step whose line replays.
    orvella_test::RecordingChannel channel;
    Open();
    ASSERT_TRUE(app_test::FillDialogAnswers::FillWith()->setSelectedIndex(3));
    EXPECT_TRUE(Shows("fill-dialog-show-current-weave"));
    EXPECT_FALSE(Shows("fill-dialog-show-current-color"));
    Amount()->setValue(0.5f, nullptr);
    // The reference line carried black while the current colour is now blue, so equality also
    // requires that the colour takes no part in a weave fill.
    EXPECT_EQ(Read(doc), weaveHalf) << "each change previewed";
    Press(true);
    // Taken before the Undo below, so the text replayed later ends with what OK recorded.
    const std::string recorded = channel.text();
    EXPECT_EQ(Read(doc), weaveHalf);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(Selection::get_fill_with_value(), Selection::kFillWithWeave) << "the paint bucket's source follows";
    EXPECT_NE(recorded.find("edit_fill apreture_type 3 amount    0.50000"), std::string::npos) << recorded;
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Read(doc), before) << "undo restores exactly";
    EXPECT_EQ(Played(recorded), weaveHalf) << recorded;
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

TEST_F(ProgramFillDialog, TheAmountIsKeptTheListShowsEachSelectorAndResetPutsBackTheColour) {
    Open();
    Amount()->setValue(0.25f, nullptr);
    auto* list = app_test::FillDialogAnswers::FillWith();
    struct Case {
        unsigned long entry;
        const char* shown;
    };
    // The dialog opens on entry 0, so the order 1, 3, 0 makes each choice a real change and has
    // the colour selector come back. Entry 2 needs a clone source and is left out.
    for (const Case& k : {Case{1, "fill-dialog-show-gradient"}, Case{3, "fill-dialog-show-current-weave"},
                          Case{0, "fill-dialog-show-current-color"}}) {
        ASSERT_TRUE(list->setSelectedIndex(k.entry));
        for (const char* flag : {"fill-dialog-show-gradient", "fill-dialog-show-current-weave",
                                 "fill-dialog-show-current-color", "fill-dialog-show-pattern"})
            EXPECT_EQ(Shows(flag), std::string(flag) == k.shown) << k.entry << " " << flag;
    }
    // Closing on the weave makes the next opening's entry 0 a fresh start, not a leftover.
    ASSERT_TRUE(list->setSelectedIndex(3));
    Press(false);

    Open();
    EXPECT_FLOAT_EQ(Amount()->getValue(), 0.25f) << "the amount of the last opening";
    EXPECT_EQ(app_test::FillDialogAnswers::FillWith()->getSelectedIndex(), 0u) << "every opening on the colour";
    // Entry, amount (still 0.25) and current colour now all differ from what Reset must give.
    ASSERT_TRUE(app_test::FillDialogAnswers::FillWith()->setSelectedIndex(1));
    CurrentColour(0x00FF00u);
    auto* handler = Orvella::DataBinding::EventResponderRegistry::instance()->find("onResetEffect");
    ASSERT_NE(handler, nullptr);
    handler->onEvent(nullptr, nullptr, nullptr);
    EXPECT_EQ(Amount()->getValue(), 1.0f);
    EXPECT_EQ(app_test::FillDialogAnswers::FillWith()->getSelectedIndex(), 0u);
    EXPECT_TRUE(Shows("fill-dialog-show-current-color"));
    EXPECT_FALSE(Shows("fill-dialog-show-gradient"));
    // The full amount hides whatever lay beneath, so every pixel must be exactly green, its top
    // byte 0 as well.
    EXPECT_EQ(Pixels(Read(doc)), Pixels(size_t(doc->width) * size_t(doc->height), 0x00FF00u))
        << "the last preview fills with the colour at amount 1";
    Press(false);
}

} // namespace program_fill_dialog_test
