// Grid Paper in the started program: Effects > Esoterica > Grid Paper opens
// its dialog drawing, which previews, cancels, applies in one undo step and
// records the "grid_paper" line, which plays back to the same pixels; Canvas
// > Grid > Grid Options opens the same dialog on the document grid, whose OK
// keeps the new spacing and colour with no pixel changed and whose Cancel
// puts the grid back.
#include "answering_dialogs.h"
#include "document/grid.h"
#include "picture/canvas.h"
#include "picture/guide_overlay.h"
#include "picture/tile_store.h"
#include "program_fixture.h"
#include "support/session_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace program_grid_paper_test {

using Pixels = std::vector<uint32_t>;

// Each test starts the program anew: a running program would keep
// the grid's settings from the test before.
class ProgramGridPaper : public app_test::OwnStartProgramTest {
protected:
    // The grid record, its extras and the shown flag are process-wide, so they are copied before
    // the test values go in; TearDown writes the copies back.
    void SetUp() override {
        DocumentProgramTest::SetUp();
        savedGrid = Picture::global_grid_data();
        savedExtras = grid_extras();
        savedShown = Picture::grid_tracing;
        // The two spacings differ from each other and from the values the tests enter (5, 13 and
        // 15), so a kept setting can be told from an edited one.
        Picture::global_grid_data().h_spacing = 7.0f;
        Picture::global_grid_data().v_spacing = 9.0f;
        // Colours are packed as 0x00RRGGBB: this one is red 0, green 0, blue 192.
        Picture::global_grid_data().grid_color = 0x000000C0u;
        dialogs.install();
    }
    void TearDown() override {
        dialogs.uninstall();
        Picture::global_grid_data() = savedGrid;
        grid_extras() = savedExtras;
        Picture::grid_tracing = savedShown;
        DocumentProgramTest::TearDown();
    }
    // Looked up by name at each call, because the source is there only while the dialog shows;
    // callers check for null before using it.
    static auto* Horizontal() { return app_test::RegisteredSource<float>("GridPaper-Dialog-HorizontalSpacing"); }
    static auto* Colour() { return app_test::RegisteredSource<unsigned int>("GridPaper-Dialog-Color"); }
    // Tests compare this count with one taken at their start, so only the difference matters.
    int Steps() { return countqueue(&doc->undo_queue); }

    // Runs `work` while a dialog is open and takes its result as the answer: 0 is Cancel, 1 is OK.
    // `asked` gathers the names of the dialogs opened.
    app_test::AnsweringDialogHost dialogs;
    Picture::grid_record savedGrid;
    grid_extra_settings savedExtras;
    bool savedShown = false;
};

TEST_F(ProgramGridPaper, TheDrawingDialogPreviewsCancelsAndAppliesWhatItsLinePlaysBack) {
    const Pixels before = Read(doc);
    const int steps = Steps();
    Pixels opening;
    dialogs.work = [&] {
        EXPECT_TRUE(Horizontal() && Colour()) << "the dialog's values are registered while it shows";
        // EXPECT_TRUE does not stop the lambda, so this return keeps a missing source from being
        // dereferenced below.
        if (!Horizontal()) return 0;
        EXPECT_EQ(Horizontal()->getValue(), 7.0f) << "the document grid's spacing";
        // The preview can be read only here, since Cancel has taken it away by the time handle()
        // returns.
        opening = Read(doc);
        return 0;
    };
    ASSERT_EQ(shell->handle({"command", "MenuEsoterica|Grid_Paper"}), "");
    ASSERT_EQ(dialogs.asked.size(), 1u) << "the menu item answers";
    EXPECT_EQ(dialogs.asked[0], L"EffectsManager/FX GridPaper Dialog");
    EXPECT_NE(opening, before) << "the grid paper previews at once";
    EXPECT_EQ(Read(doc), before) << "Cancel changes nothing";
    EXPECT_EQ(Steps(), steps);
    EXPECT_EQ(Picture::global_grid_read().h_spacing, 7.0f);

    std::string recorded;
    dialogs.work = [&] {
        if (Horizontal()) Horizontal()->setValue(5.0f, nullptr);
        if (Colour()) Colour()->setValue(0x00204060u, nullptr);
        return 1;
    };
    {
        // The block ends the channel before the undo and the playback, so `recorded` holds only
        // what this dialog run wrote.
        orvella_test::RecordingChannel channel;
        ASSERT_EQ(shell->handle({"command", "MenuEsoterica|Grid_Paper"}), "");
        recorded = channel.text();
    }
    const Pixels drawn = Read(doc);
    EXPECT_NE(drawn, before);
    // Two values were set and previewed, yet OK leaves a single undo step.
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_NE(recorded.find("spacing x    5.000"), std::string::npos) << recorded;
    // 0x00204060 splits into 0x20 = 32, 0x40 = 64 and 0x60 = 96.
    EXPECT_NE(recorded.find("grid_paper2 color red 32 green 64 blue 96"), std::string::npos) << recorded;
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Read(doc), before) << "undo restores exactly";
    // Played on the undone picture, so both drawings start from the same pixels and the step count
    // again ends one above the start.
    ASSERT_EQ(Play("grid.txt", recorded), "");
    EXPECT_EQ(Read(doc), drawn) << "the recorded line draws the same grid paper";
    EXPECT_EQ(Steps(), steps + 1);
    // The streamed front() is evaluated only when the check fails, that is, when the list has an
    // entry.
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

TEST_F(ProgramGridPaper, GridOptionsEditsTheDocumentGridAndCancelPutsItBack) {
    const Pixels before = Read(doc);
    const int steps = Steps();
    dialogs.work = [&] {
        if (Horizontal()) Horizontal()->setValue(13.0f, nullptr);
        if (Colour()) Colour()->setValue(0x00FF8000u, nullptr);
        // Read from the document grid itself while the dialog is still open, not from the dialog's
        // source.
        EXPECT_EQ(Picture::global_grid_read().h_spacing, 13.0f) << "the grid follows live";
        return 0;
    };
    ASSERT_EQ(shell->handle({"command", "MenuGrid|Grid_Options"}), "");
    ASSERT_EQ(dialogs.asked.size(), 1u) << "the menu item answers";
    EXPECT_EQ(Picture::global_grid_read().h_spacing, 7.0f) << "Cancel puts the grid back";
    EXPECT_EQ(Picture::global_grid_read().grid_color, 0x000000C0u);

    // Both values differ from the cancelled run's (15 against 13, 0x00FF8001 against 0x00FF8000),
    // so a leftover of that run cannot pass for this one.
    dialogs.work = [&] {
        if (Horizontal()) Horizontal()->setValue(15.0f, nullptr);
        if (Colour()) Colour()->setValue(0x00FF8001u, nullptr);
        return 1;
    };
    std::string recorded;
    {
        orvella_test::RecordingChannel channel;
        ASSERT_EQ(shell->handle({"command", "MenuGrid|Grid_Options"}), "");
        recorded = channel.text();
    }
    EXPECT_EQ(Picture::global_grid_read().h_spacing, 15.0f) << "OK keeps the new spacing";
    EXPECT_EQ(Picture::global_grid_read().grid_color, 0x00FF8001u);
    EXPECT_EQ(Read(doc), before) << "no pixel changes";
    EXPECT_EQ(Steps(), steps);
    // The same dialog records a "grid_paper" line when it draws; editing the document grid must
    // not, or playback would paint a grid into the picture.
    EXPECT_EQ(recorded.find("grid_paper"), std::string::npos) << recorded;
}

} // namespace program_grid_paper_test
