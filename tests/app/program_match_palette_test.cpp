// Match Palette in the started program with two documents open: Effects >
// Tonal Control > Match Palette lists the open documents, previews against
// the one made last and against another when chosen, cancels back to the
// exact pixels, applies in one undo step that records its line (which replays
// to the same pixels), keeps
// its weights for the next opening, and Reset puts the weights back but
// keeps the chosen document.
#include "answering_dialogs.h"
#include "databinding/events.h"
#include "databinding/list_data_source.h"
#include "databinding/data_source_registry.h"
#include "document/documents.h"
#include "document/edit_area.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "program_fixture.h"
#include "support/session_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace program_match_palette_test {

using Pixels = std::vector<uint32_t>;
namespace Orvella = Zantiq::Orvella;

// Runs the Match Palette effect on one document against another and compares whole pixel buffers
// at each stage. SetUp leaves two painted documents open: `warm` as the source and the inherited
// `doc` as the target. Each test stage first stores a callback in `dialogs.work`, then calls
// Open(), which runs the callback while the dialog is up; its return value answers the dialog, 0
// for Cancel and 1 for OK. The stages depend on their order, because weights set in one opening
// are expected in the next and the buffers `self` and `matched` serve as references later.
class ProgramMatchPalette : public app_test::DocumentProgramTest {
protected:
    void SetUp() override {
        DocumentProgramTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so the check is
        // needed to stop here too.
        if (HasFatalFailure()) return;
        dialogs.install();
        // The five weights are listed but not match-palette-source, in line with Reset keeping the
        // chosen document.
        dialogs.resettable = {"match-palette-color", "match-palette-color-variance", "match-palette-brightness",
                              "match-palette-brightness-variance", "match-palette-amount"};
        // Two documents in windows: the first warm stripes, the second (in front) cool noise.
        ASSERT_TRUE(Orvella::Document::new_file(30, 40, 72.0, 0, 0, 0xFFFFFFFFu, nullptr));
        // The main buffer follows the newest document, so this pointer has to be taken before the
        // second new_file call.
        warm = Picture::canvas::GetCanvasMainBuffer();
        // Blocks of 5 by 3 pixels alternate between two colours: (0, 0) gives 0, so F0C080, and
        // (5, 0) gives 1, so E06020.
        Paint(warm, [](int x, int y) { return ((x / 5 + y / 3) % 2) ? 0x00E06020u : 0x00F0C080u; });
        ASSERT_TRUE(Orvella::Document::new_file(30, 40, 72.0, 0, 0, 0xFFFFFFFFu, nullptr));
        doc = Picture::canvas::GetCanvasMainBuffer();
        ASSERT_NE(doc, warm);
        // The factor runs from 0 to 39, so no channel carries into its neighbour: (1, 0) gives 7
        // and 27476E, and the largest factor, 39, gives 4767AE.
        Paint(doc, [](int x, int y) { return uint32_t(0x00204060u + ((x * 7 + y * 13) % 40) * 0x010102u); });
    }
    void TearDown() override {
        dialogs.uninstall();
        DocumentProgramTest::TearDown();
    }
    // Fills the canvas from a colour function of x and y, reusing one row buffer and storing it
    // row by row.
    template <class F> static void Paint(Picture::canvas* c, F colour) {
        Pixels row(size_t(c->width));
        for (int y = 0; y < c->height; ++y) {
            for (int x = 0; x < c->width; ++x) row[size_t(x)] = colour(x, y);
            ASSERT_TRUE(tile_store::put_row(c->pixel_db.get(), y, 0, c->width, row.data()));
        }
    }
    // Looked up afresh at each use, and null when no such source is registered, so callers test
    // the result first.
    static auto* Weight(const char* name) { return app_test::RegisteredSource<float>(name); }
    static Orvella::DataBinding::ListDataSource<short>* Sources() {
        return dynamic_cast<Orvella::DataBinding::ListDataSource<short>*>(
            Orvella::DataBinding::DataSourceRegistry::instance()->find("match-palette-source", false));
    }
    // The place of a document in the Window menu's list.
    static unsigned long PlaceOf(Picture::canvas* c) {
        // The index in this list doubles as the index in the dialog's source list; null windows
        // are skipped but still take up a place.
        const auto& windows = Orvella::Document::windows_on_menu();
        for (size_t i = 0; i < windows.size(); ++i)
            if (windows[i] != nullptr && windows[i]->GetCanvas() == c) return (unsigned long)i;
        return Orvella::DataBinding::NoSelection;
    }
    std::string Open() { return shell->handle({"command", "MenuTonalControl|Match_Palette"}); }
    // Counts the undo entries of the target only, not those of the source document.
    int Steps() { return countqueue(&doc->undo_queue); }
    app_test::AnsweringDialogHost dialogs;
    Picture::canvas* warm = nullptr;
};

TEST_F(ProgramMatchPalette, TheMenuItemsDialogPreviewsCancelsAndAppliesAgainstTheChosenDocument) {
    const Pixels before = Read(doc);
    const Pixels warmBefore = Read(warm);
    const int steps = Steps();

    // The documents listed; the one made last is chosen and previewed at once.
    Pixels self, matched;
    dialogs.work = [&] {
        auto* list = Sources();
        EXPECT_TRUE(list && Weight("match-palette-color") && Weight("match-palette-amount"));
        // ASSERT macros need a function returning void, so this callback, which returns an int,
        // checks again by hand and cancels.
        if (!list || !Weight("match-palette-color") || !Weight("match-palette-amount")) return 0;
        EXPECT_EQ(list->count(), (unsigned long)Orvella::Document::windows_on_menu().size());
        EXPECT_GE(list->count(), 2u);
        EXPECT_EQ(list->getSelectedIndex(), PlaceOf(doc)) << "the document made last";
        EXPECT_EQ(list->getValueAtIndex(PlaceOf(warm)), std::wstring(warm->file_name));
        EXPECT_EQ(Weight("match-palette-color")->getValue(), 0.0f);
        EXPECT_EQ(Weight("match-palette-amount")->getValue(), 1.0f);
        // With colour and brightness at full weight, the choice of source shows clearly in the
        // preview.
        Weight("match-palette-color")->setValue(1.0f, nullptr);
        Weight("match-palette-brightness")->setValue(1.0f, nullptr);
        // Taken while the document is still matched against itself; the Reset stage compares with
        // it.
        self = Read(doc);
        (void)list->setSelectedIndex(PlaceOf(warm));
        matched = Read(doc);
        return 0;
    };
    ASSERT_EQ(Open(), "");
    ASSERT_EQ(dialogs.asked.size(), 1u) << "the menu item answers";
    EXPECT_EQ(dialogs.asked[0], L"EffectsManager/FX Match Palette Dialog");
    EXPECT_NE(self, before) << "the match against itself previews at once (conversion rounding)";
    EXPECT_NE(matched, self) << "choosing the other document previews against it";
    EXPECT_EQ(Read(doc), before) << "Cancel changes nothing";
    EXPECT_EQ(Read(warm), warmBefore) << "the source is never changed";
    EXPECT_EQ(Steps(), steps);

    // Reopened at the kept weights; the other document chosen, OK applies in one step.
    std::string recorded;
    dialogs.work = [&] {
        EXPECT_EQ(Weight("match-palette-color") ? Weight("match-palette-color")->getValue() : 0.0f, 1.0f)
            << "the weights come back";
        EXPECT_EQ(Weight("match-palette-brightness") ? Weight("match-palette-brightness")->getValue() : 0.0f, 1.0f);
        if (auto* list = Sources()) (void)list->setSelectedIndex(PlaceOf(warm));
        return 1;
    };
    {
        // The channel lives only around this opening, so the text holds what applying the effect
        // recorded and nothing from earlier stages.
        orvella_test::RecordingChannel channel;
        ASSERT_EQ(Open(), "");
        recorded = channel.text();
    }
    // Holds only if the weights set before the Cancel were kept, since this opening sets none
    // itself.
    EXPECT_EQ(Read(doc), matched) << "OK applies what the preview showed";
    EXPECT_EQ(Steps(), steps + 1);
    // Searching backwards from position 0 can only match at the start, so this is a prefix test;
    // what follows the amount is left uncompared.
    EXPECT_EQ(recorded.rfind("match_palette color 1 color_variance 0 brightness 1 brightness_variance 0 amount 1 ", 0),
              0u)
        << recorded;
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Read(doc), before) << "undo restores exactly";
    // The recorded line replays the match without the source document.
    ASSERT_EQ(shell->handle({"play", scratch.write("match.txt", "is_orvella_3\nscript_version_number version 15\n" +
                                                                 recorded)}),
              "");
    // The undo just before put the original pixels back, so the equality comes from the replay
    // alone.
    EXPECT_EQ(Read(doc), matched) << "the line replays to what OK applied";
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");

    // Reset: the weights back, the chosen document kept.
    Pixels reset;
    dialogs.work = [&] {
        if (auto* list = Sources()) (void)list->setSelectedIndex(PlaceOf(warm));
        // Moves one variance off its first value, so Reset has more to restore than the kept
        // colour and brightness weights of 1.
        Weight("match-palette-color-variance")->setValue(-0.5f, nullptr);
        auto* handler = Orvella::DataBinding::EventResponderRegistry::instance()->find("onResetEffect");
        EXPECT_NE(handler, nullptr);
        if (handler) handler->onEvent(nullptr, nullptr, nullptr);
        for (const char* name : {"match-palette-color", "match-palette-color-variance", "match-palette-brightness",
                                 "match-palette-brightness-variance"})
            EXPECT_EQ(Weight(name) ? Weight(name)->getValue() : -9.0f, 0.0f) << name;
        EXPECT_EQ(Weight("match-palette-amount") ? Weight("match-palette-amount")->getValue() : 0.0f, 1.0f);
        EXPECT_EQ(Sources() ? Sources()->getSelectedIndex() : 0ul, PlaceOf(warm)) << "the document is kept";
        reset = Read(doc);
        return 0;
    };
    ASSERT_EQ(Open(), "");
    // `self` was taken at full weights against the document itself and this one at zero weights
    // against the other, yet both leave only the rounding.
    EXPECT_EQ(reset, self) << "weights 0 against any document change only by rounding";
    EXPECT_EQ(Read(doc), before);
    // The message is evaluated only on failure, so front() is never called on an empty list.
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

} // namespace program_match_palette_test
