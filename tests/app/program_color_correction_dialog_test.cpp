// Effects > Tonal Control > Correct Colours in the started program, its
// semi-modal dialog driven as a user would through its curve control's events,
// its channel radio, sliders and preset list: the curves preview on the
// document's display and not in its pixels, Cancel leaves the picture and the
// menus as they were, OK burns the tables in as one step that records its
// line and leaves the menus working, Undo takes it back and the line plays
// back to the same pixels.
#include "databinding/data_source_registry.h"
#include "databinding/events.h"
#include "databinding/list_data_source.h"
#include "databinding/typed_data_source.h"
#include "document/edit_area.h"
#include "effects/effects_manager.h"
#include "effects/tonal/tonal_enumerations.h"
#include "imaging/transfer_tables.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "platform/binding/data_binding_events.h"
#include "platform/services/app_services.h"
#include "platform/ui/mouse_event_arguments.h"
#include "program_fixture.h"
#include "resources/progress.h"
#include "resources/string_lists.h"
#include "semi_modal_answers.h"
#include "support/session_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace program_color_correction_dialog_test {

namespace Orvella = Zantiq::Orvella;
namespace DB = Zantiq::Orvella::DataBinding;
namespace Fx = Zantiq::Orvella::Effects;
using Pixels = std::vector<uint32_t>;

// Drives the real dialog without a user: the semi-modal host is replaced by one that keeps the
// request and its ok and cancel answers, and the tests change the dialog through named events and
// data sources. Each test compares three things: the document's pixels, the global transfer tables
// and the tables the display draws through. While the dialog is open only the two sets of tables
// may differ from identity; the pixels change on OK.
class ProgramColorCorrectionDialog : public app_test::DocumentProgramTest {
protected:
    void SetUp() override {
        DocumentProgramTest::SetUp();
        // The host must be in place before the command runs, since the dialog asks it to open; the
        // previous one is kept for TearDown to put back.
        before = Fx::SemiModalHost::set(&host);
        area = new Orvella::Document::EditArea(Orvella::Platform::Rect{0, 0, 200, 200}, *doc, nullptr);
        Orvella::Document::EditArea::SetCurrent(area);
        // Red follows the column and green the row, while blue stays 0x70, so each channel has its
        // own known range. Red is 40 at x 0 and reaches its top, 40 + 159 = 199, at x 53; green
        // stays within 50 to 198.
        Pixels row(size_t(doc->width));
        for (int y = 0; y < doc->height; ++y) {
            for (int x = 0; x < doc->width; ++x)
                row[size_t(x)] = uint32_t(40 + (x * 3) % 160) << 16 | uint32_t(50 + (y * 2) % 150) << 8 | 0x70u;
            ASSERT_TRUE(tile_store::put_row(doc->pixel_db.get(), y, 0, doc->width, row.data()));
        }
    }
    void TearDown() override {
        // A test that stopped at a failed assertion may leave its dialog open. It is cancelled
        // first, while the view, the host and the document it works on still exist.
        if (Orvella::Effects::SemiModalDialog* open = Orvella::Effects::SemiModalDialog::current()) open->onCancel();
        // The current view is cleared before the delete, so that no pointer to a freed view stays
        // current.
        Orvella::Document::EditArea::SetCurrent(nullptr);
        delete area;
        Fx::SemiModalHost::set(before);
        DocumentProgramTest::TearDown();
    }
    // The curve control's events, fired by name as its picture fires them.
    static void Fire(const char* name, int x, int y) {
        const Orvella::Framework::MouseEventArguments at(x, y);
        DB::Event fired;
        ASSERT_TRUE(DB::EventResponderRegistry::instance()->bind(name, &fired)) << name;
        fired.fireEvent(nullptr, &at);
    }
    // A whole gesture: press, a drag through the halfway point, a drag to the end, release.
    // Control y runs downwards, so the untouched curve lies at y = 255 - x: x 100 is picked at y
    // 155, and dragging to a smaller y raises the output.
    static void DragCurve(int x, int fromY, int toY) {
        Fire("onPickCurveLine", x, fromY);
        Fire("onMouseDrag", x, (fromY + toY) / 2);
        Fire("onMouseDrag", x, toY);
        Fire("color-correction-curve-up", x, toY);
    }
    // T must be the exact value type of the source: the cast gives null for any other, so a float
    // slider cannot be reached as a short.
    template <class T> static DB::TypedDataSource<T>* Source(const char* name) {
        return dynamic_cast<DB::TypedDataSource<T>*>(DB::DataSourceRegistry::instance()->find(name, false));
    }
    // The method list and the preset list share this one key type, so one helper serves both.
    static DB::ListDataSource<Fx::ColorCorrectionMethod>* List(const char* name) {
        return dynamic_cast<DB::ListDataSource<Fx::ColorCorrectionMethod>*>(
            DB::DataSourceRegistry::instance()->find(name, false));
    }
    static bool TablesAreIdentity() {
        const Orvella::Imaging::TransferTables& t = Orvella::Imaging::transfer_tables();
        for (int i = 0; i < 256; ++i)
            if (t.red[size_t(i)] != i || t.green[size_t(i)] != i || t.blue[size_t(i)] != i) return false;
        return true;
    }
    // The tables the document's display draws the canvas through.
    static bool DisplayIsIdentity() {
        unsigned char tables[1024];
        EXPECT_TRUE(tile_store::read_transfer_tables(tables));
        for (int i = 0; i < 1024; ++i)
            if (tables[i] != (i & 0xFF)) return false;
        return true;
    }
    // Works out in the test what burning the tables in should give: each colour byte is looked up
    // in its own channel's table and the top byte is kept. A pixel 0x00283270 takes red[40],
    // green[50] and blue[112].
    static Pixels Through(const Pixels& pixels, const Orvella::Imaging::TransferTables& t) {
        Pixels out = pixels;
        for (uint32_t& p : out)
            p = (p & 0xFF000000u) | uint32_t(t.red[(p >> 16) & 0xFF]) << 16 | uint32_t(t.green[(p >> 8) & 0xFF]) << 8 |
                t.blue[p & 0xFF];
        return out;
    }
    // The command returns while the dialog is still open, so the caller can go on to edit in it.
    // An empty answer means success.
    std::string Open() {
        const std::string answer = shell->handle({"command", "MenuTonalControl|Correct_Colors"});
        EXPECT_NE(Orvella::Effects::SemiModalDialog::current(), nullptr) << "the dialog stays open beside the document";
        return answer;
    }
    int Steps() { return countqueue(&doc->undo_queue); }
    static bool MenusModal() { return _AppServices()->in_modal_menu_state(); }

    app_test::SemiModalAnswers host;
    Fx::ISemiModalHost* before = nullptr;
    Orvella::Document::EditArea* area = nullptr;
};

TEST_F(ProgramColorCorrectionDialog, CancelLeavesThePictureAndTheMenusAsTheyWere) {
    const Pixels original = Read(doc);
    const int steps = Steps();
    std::string recorded;
    {
        orvella_test::RecordingChannel channel;
        ASSERT_EQ(Open(), "");
        ASSERT_EQ(host.asked.size(), 1u);
        EXPECT_EQ(host.asked[0], L"EffectsManager/FX Color Correction Dialog");
        DragCurve(128, 127, 60);
        // The drag above edited the master curve, which is selected at opening. Radio value 0
        // turns to red, 1 is green and 2 is blue, so the brightness below goes to red alone.
        Source<short>("color-correction-selected-channel-radio")->setValue(0, nullptr);
        Source<float>("color-correction-bright")->setValue(0.6f, nullptr);
        EXPECT_FALSE(TablesAreIdentity());
        EXPECT_FALSE(DisplayIsIdentity()) << "the display previews the curves";
        EXPECT_EQ(Read(doc), original) << "the pixels wait for OK";
        app_test::PressAnswer(host.last->cancel);
        // Read after the answer is pressed, so a line recorded while closing would be caught too.
        recorded = channel.text();
    }
    EXPECT_EQ(Orvella::Effects::SemiModalDialog::current(), nullptr);
    EXPECT_TRUE(TablesAreIdentity());
    EXPECT_TRUE(DisplayIsIdentity());
    EXPECT_EQ(Read(doc), original);
    EXPECT_EQ(Steps(), steps);
    EXPECT_EQ(recorded, "");
    EXPECT_FALSE(MenusModal());
    EXPECT_FALSE(Fx::EffectsManager::getInstance()->runOpen());
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

TEST_F(ProgramColorCorrectionDialog, OkAppliesEveryWayOfEditingInOneStepThatUndoesAndPlaysBack) {
    const Pixels original = Read(doc);
    const int steps = Steps();
    std::string recorded;
    Pixels expected;
    {
        orvella_test::RecordingChannel channel;
        ASSERT_EQ(Open(), "");
        DragCurve(100, 155, 110); // the master raised around 100
        Source<short>("color-correction-selected-channel-radio")->setValue(1, nullptr);
        Source<float>("color-correction-contrast")->setValue(0.4f, nullptr); // green's contrast
        ASSERT_TRUE(List("color-correction-method")->setSelectedKey(Fx::cm_freehand));
        Source<short>("color-correction-selected-channel-radio")->setValue(2, nullptr);
        // Freehand drawing needs no pick on the line first: the drags themselves set the curve,
        // and the release ends the stroke.
        Fire("onMouseDrag", 200, 100); // blue drawn freehand
        Fire("onMouseDrag", 230, 90);
        Fire("color-correction-curve-up", 230, 90);
        ASSERT_TRUE(List("color-correction-method")->setSelectedKey(Fx::cm_advanced));
        Source<short>("color-correction-selected-channel-radio")->setValue(0, nullptr);
        Source<float>("color-correction-midtone")->setValue(-20.0f, nullptr); // red's midtone
        EXPECT_EQ(Read(doc), original);
        // Taken before OK, because closing the dialog sets the tables back to identity. The check
        // below it makes sure the edits changed something, or the later comparison would prove
        // nothing.
        expected = Through(original, Orvella::Imaging::transfer_tables());
        ASSERT_NE(expected, original);
        app_test::PressAnswer(host.last->ok);
        recorded = channel.text();
    }
    EXPECT_EQ(Orvella::Effects::SemiModalDialog::current(), nullptr);
    const Pixels applied = Read(doc);
    EXPECT_EQ(applied, expected) << "the previewed tables burnt in";
    EXPECT_TRUE(TablesAreIdentity());
    EXPECT_TRUE(DisplayIsIdentity()) << "the display no longer adds them";
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_FALSE(MenusModal()) << "the menus work again after OK";
    // Searching backwards from position 0 can match only at the start, so this tests that the
    // recording begins with the command's line.
    EXPECT_EQ(recorded.rfind("correct_colors\n", 0), 0u) << recorded;
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Read(doc), original) << "undo restores exactly";

    ASSERT_EQ(Play("cc.txt", recorded), "");
    EXPECT_EQ(Read(doc), applied) << "the recorded line plays back to the same pixels";
    // Undo took the first step away and the replay added its own, so the count is again one above
    // the start.
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

TEST_F(ProgramColorCorrectionDialog, AutomaticPointsRepeatWithThePreviewUntilReset) {
    const Pixels original = Read(doc);
    ASSERT_EQ(Open(), "");
    ASSERT_TRUE(List("color-correction-preset")->setSelectedKey(Fx::u_autoset));
    EXPECT_EQ(pg_bar_stack, 0) << "the count's progress report is closed again";
    std::wstring title;
    EXPECT_TRUE(GetIndexString(title, 1, 167)) << "the count's progress title ships";
    // The picture's red runs 40..199: the automatic black point takes it to 0.
    EXPECT_EQ(Orvella::Imaging::transfer_tables().red[40], 0);
    EXPECT_EQ(Orvella::Imaging::transfer_tables().red[199], 255);
    // Kept as the yardstick for the rest of the test: the repeated preview and the final OK must
    // both give these pixels.
    const Pixels automatic = Through(original, Orvella::Imaging::transfer_tables());
    EXPECT_EQ(Read(doc), original);

    // The preview switched off and on repeats the preset; Reset ends it.
    Source<bool>("preview")->setValue(false, nullptr);
    EXPECT_TRUE(TablesAreIdentity());
    Source<bool>("preview")->setValue(true, nullptr);
    EXPECT_EQ(Through(original, Orvella::Imaging::transfer_tables()), automatic);
    Fire("onResetEffect", 0, 0);
    EXPECT_TRUE(TablesAreIdentity());
    // Switching the preview off and on is what repeated the preset above, so doing it again shows
    // whether Reset made the dialog forget it.
    Source<bool>("preview")->setValue(false, nullptr);
    Source<bool>("preview")->setValue(true, nullptr);
    EXPECT_TRUE(TablesAreIdentity()) << "after Reset the preset is not repeated";
    // Going through u_none makes u_autoset a fresh choice, whatever key the list still held after
    // Reset.
    ASSERT_TRUE(List("color-correction-preset")->setSelectedKey(Fx::u_none));
    ASSERT_TRUE(List("color-correction-preset")->setSelectedKey(Fx::u_autoset));
    app_test::PressAnswer(host.last->ok);
    EXPECT_EQ(Read(doc), automatic);
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

} // namespace program_color_correction_dialog_test
