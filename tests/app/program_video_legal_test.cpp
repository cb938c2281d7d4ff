// Effects > Tonal Control > Video Legal Colours in the started program, its
// dialog answered as a user would: NTSC previewed at opening, PAL chosen and
// then NTSC again (the preview as at first), Cancel (nothing changes, nothing
// recorded) and OK (one step, recorded, undone exactly); the played line gives
// the pixels the dialog gives.
#include "databinding/data_source_registry.h"
#include "databinding/list_data_source.h"
#include "effects/effects_manager.h"
#include "effects/semi_modal_dialog.h"
#include "effects/tonal/tonal_enumerations.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "picture/undo_names.h"
#include "platform/services/user_experience_facets.h"
#include "answering_dialogs.h"
#include "program_fixture.h"
#include "support/session_text.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace program_video_legal_test {

namespace Orvella = Zantiq::Orvella;
namespace DB = Zantiq::Orvella::DataBinding;
namespace Fx = Zantiq::Orvella::Effects;
using Pixels = std::vector<uint32_t>;

// Drives the menu command through the shell while the installed dialog host stands in for the
// user. A test sets host.work, which runs while the dialog shows: it can change the selected
// system and read the document's pixels, and its return value closes the dialog, 0 as Cancel and 1
// as OK.
class ProgramVideoLegal : public app_test::DocumentProgramTest {
protected:
    void SetUp() override {
        DocumentProgramTest::SetUp();
        host.install();
    }
    // Reverse order of SetUp: the host is taken out before the base fixture tears down.
    void TearDown() override {
        host.uninstall();
        DocumentProgramTest::TearDown();
    }
    // Saturated bands (red, green, yellow, cyan, magenta, blue) over grey.
    void Bands() {
        // Cells 7 pixels wide and 5 high step through the seven colours, shifted by one in each
        // row of cells: x 14, y 5 gives 2 + 1 = 3, cyan.
        const uint32_t colours[] = {0x00FF0000u, 0x0000FF00u, 0x00FFFF00u, 0x0000FFFFu,
                                    0x00FF00FFu, 0x000000FFu, 0x00808080u};
        Pixels row(size_t(doc->width));
        for (int y = 0; y < doc->height; ++y) {
            for (int x = 0; x < doc->width; ++x) row[size_t(x)] = colours[size_t((x / 7 + y / 5) % 7)];
            ASSERT_TRUE(tile_store::put_row(doc->pixel_db.get(), y, 0, doc->width, row.data()));
        }
    }
    // Null when no list of that name and type is registered. The list is there while the dialog
    // shows, so call this from host.work and look it up afresh each time.
    static DB::ListDataSource<Fx::ComponentSystems>* Systems() {
        return dynamic_cast<DB::ListDataSource<Fx::ComponentSystems>*>(
            DB::DataSourceRegistry::instance()->find(std::string(Fx::kVideoSystemList), false));
    }
    // Tests compare this with a count taken after Bands(), so whatever the queue held before does
    // not matter.
    int Steps() { return countqueue(&doc->undo_queue); }

    app_test::AnsweringDialogHost host;
};

TEST_F(ProgramVideoLegal, TheDialogPreviewsEachSystemAndAppliesTheChosenOneInOneStep) {
    Bands();
    const Pixels original = Read(doc);
    const int steps = Steps();
    Pixels ntsc, pal, ntscAgain;
    host.work = [&] {
        auto* systems = Systems();
        // EXPECT and an explicit return, since ASSERT returns no value and cannot be used in a
        // lambda that returns int.
        EXPECT_NE(systems, nullptr) << "the dialog's list is registered while it shows";
        if (!systems) return 0;
        EXPECT_EQ(systems->count(), 2u) << "the shipped list file is read";
        EXPECT_EQ(systems->getSelectedKey(), Fx::cs_NTSC) << "every showing starts at NTSC";
        // The preview is written into the document itself, so reading its pixels captures it.
        ntsc = Read(doc);
        EXPECT_TRUE(systems->setSelectedKey(Fx::cs_PAL));
        pal = Read(doc);
        EXPECT_TRUE(systems->setSelectedKey(Fx::cs_NTSC));
        // Equal to the first NTSC preview only if each preview starts from the original pixels,
        // not from the PAL result.
        ntscAgain = Read(doc);
        return 0;
    };
    std::string recorded;
    {
        // The channel lives for this one command; its text is copied out before it goes.
        orvella_test::RecordingChannel channel;
        ASSERT_EQ(shell->handle({"command", "MenuTonalControl|Video_Legal_Colors"}), "");
        recorded = channel.text();
    }
    ASSERT_EQ(host.asked.size(), 1u) << "the menu item answers";
    EXPECT_EQ(host.asked[0], L"EffectsManager/FX VideoLegalColors Dialog");
    EXPECT_NE(ntsc, original) << "the preview showed at once";
    EXPECT_NE(pal, ntsc);
    EXPECT_EQ(ntscAgain, ntsc);
    EXPECT_EQ(Read(doc), original) << "Cancel: as before";
    EXPECT_EQ(Steps(), steps);
    EXPECT_EQ(recorded.find("enforce_video_legal"), std::string::npos) << recorded;

    // PAL and OK: one step, recorded with its system.
    host.work = [&] {
        if (auto* systems = Systems()) (void)systems->setSelectedKey(Fx::cs_PAL);
        return 1;
    };
    {
        orvella_test::RecordingChannel channel;
        ASSERT_EQ(shell->handle({"command", "MenuTonalControl|Video_Legal_Colors"}), "");
        recorded = channel.text();
    }
    EXPECT_EQ(Read(doc), pal);
    // The previews add no steps of their own; only OK does.
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_NE(recorded.find("enforce_video_legal system 2"), std::string::npos) << recorded;
    std::wstring caption;
    ASSERT_TRUE(undo_menu_text(doc, false, caption));
    EXPECT_NE(caption.find(L"Video Legal"), std::wstring::npos) << std::string(caption.begin(), caption.end());
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Read(doc), original) << "undo restores exactly";

    // The played line gives the dialog's pixels, in one step; a system past
    // PAL is taken as PAL.
    ASSERT_EQ(Play("legal.txt", "enforce_video_legal system 7\n"), "");
    // System 7 ends as 2, the number recorded for PAL above.
    EXPECT_EQ(Read(doc), pal);
    // Still one step over the start, not two: the undone step no longer counts.
    EXPECT_EQ(Steps(), steps + 1);
    // The message after << is evaluated only on failure, so front() is never called on an empty
    // list.
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

TEST_F(ProgramVideoLegal, ABadLineStopsItsScriptBeforeAnyWork) {
    Bands();
    const Pixels original = Read(doc);
    // A missing system, one that is not a number, and a valid one followed by an extra word.
    for (const char* line : {"enforce_video_legal\n", "enforce_video_legal system x\n",
                             "enforce_video_legal system 1 more\n"}) {
        // Otherwise an alert from the previous line would satisfy the check for this one.
        alerts.texts.clear();
        (void)Play("legal.txt", line);
        EXPECT_FALSE(alerts.texts.empty()) << line;
        EXPECT_EQ(Read(doc), original) << line;
    }
}

} // namespace program_video_legal_test
