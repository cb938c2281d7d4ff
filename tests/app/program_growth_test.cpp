// Effects > Esoterica > Growth in the started program: the menu item opens
// the dialog beside the document and draws its preview; drags on the
// document draw growths there at once (a click draws none); Cancel after
// three growths puts the document back exactly with no step; OK keeps the
// growths as one step named after the effect that undo takes back exactly; a
// value outside its range leaves the preview as it was; Reset brings the
// defaults back.
#include "app/shell.h"
#include "databinding/data_source_registry.h"
#include "databinding/events.h"
#include "databinding/typed_data_source.h"
#include "document/doc_event.h"
#include "document/documents.h"
#include "document/edit_area.h"
#include "document/pointer_entry.h"
#include "effects/effects_manager.h"
#include "effects/esoterica/growth_dialog.h"
#include "effects/semi_modal_dialog.h"
#include "effects/semi_modal_effects_dialog.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "picture/undo_names.h"
#include "platform/binding/data_binding_events.h"
#include "platform/services/user_experience_facets.h"
#include "program_fixture.h"
#include "semi_modal_answers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace program_growth_test {

namespace Orvella = Zantiq::Orvella;
namespace DB = Zantiq::Orvella::DataBinding;
namespace Fx = Zantiq::Orvella::Effects;
using Pixels = std::vector<uint32_t>;
using Dlg = Fx::EsotericaGrowthDialog;

// Fixture for the growth dialog on a flat grey document. The dialog answers through `host` instead
// of a real window, and mouse events go through the shared semi-modal pointer to an edit area the
// fixture owns. Tests call Open first, then Drag, then Press a button of `host.last`, comparing
// pixels with `original` and undo counts with Steps.
class ProgramGrowth : public app_test::DocumentProgramTest {
protected:
    void SetUp() override {
        DocumentProgramTest::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so without this check
        // the code below would go on with a document that may not be there.
        if (HasFatalFailure()) return;
        before = Fx::SemiModalHost::set(&host);
        area = new Orvella::Document::EditArea(Orvella::Platform::Rect{0, 0, 200, 200}, *doc, nullptr);
        Orvella::Document::EditArea::SetCurrent(area);
        // One row buffer serves every line, so the whole document has a single colour and any
        // pixel a growth touches can show up in a comparison.
        Pixels row(size_t(doc->width), 0x00F0F0F0u);
        for (int y = 0; y < doc->height; ++y)
            ASSERT_TRUE(tile_store::put_row(doc->pixel_db.get(), y, 0, doc->width, row.data()));
        // Read back from the store rather than built by hand, so later comparisons set like
        // against like.
        original = Read(doc);
    }
    void TearDown() override {
        // A test that stopped at a failed ASSERT can leave its dialog open. It is cancelled first,
        // while the edit area and the host are both still in place.
        if (Orvella::Effects::SemiModalDialog* open = Orvella::Effects::SemiModalDialog::current()) open->onCancel();
        // Cleared before the delete so that the current area never points at freed memory.
        Orvella::Document::EditArea::SetCurrent(nullptr);
        delete area;
        Fx::SemiModalHost::set(before);
        DocumentProgramTest::TearDown();
    }
    // The result points into the dialog now open, so each opening needs a fresh call. It is null
    // when no growth dialog is current, which callers must check, since EXPECT does not stop the
    // test.
    Dlg* Open() {
        EXPECT_EQ(shell->handle({"command", "MenuEsoterica|Growth"}), "");
        auto* open = dynamic_cast<Fx::SemiModalEffectsDialog<Dlg>*>(Orvella::Effects::SemiModalDialog::current());
        EXPECT_NE(open, nullptr) << "the menu item opens the dialog beside the document";
        return open != nullptr ? &open->hosted() : nullptr;
    }
    // Window and picture points are the same here, and each event is 10 ticks later than the one
    // before, so a drag's events stay in time order.
    Orvella::Document::DocEvent At(int h, int v) {
        Orvella::Document::DocEvent e(area);
        e.windowPoint = Orvella::Document::DocPoint{h, v};
        e.picturePoint = Orvella::Document::DocPoint{h, v};
        e.when = ticks;
        ticks += 10;
        return e;
    }
    // A press at (h, v) dragged `length` pixels to the right.
    void Drag(int h, int v, int length) {
        auto& pointer = Orvella::Document::SemiModalPointer::get();
        (void)pointer.mouseDown(At(h, v));
        // Moves come every 4 pixels and stop short of the end, which the release supplies: length
        // 30 moves at 4, 8, up to 28 and releases at 30. Length 0 makes no move at all, which is a
        // plain click.
        for (int d = 4; d < length; d += 4) (void)pointer.mouseMove(At(h + d, v));
        (void)pointer.mouseUp(At(h + length, v));
    }
    // Fires a click at an OK or Cancel button and expects the dialog to be gone afterwards, so it
    // does not suit buttons that leave it open, such as Reset.
    static void Press(DB::IEventResponder* button) {
        ASSERT_NE(button, nullptr);
        DB::EventClick click;
        click.registerForEvent(button);
        click.fireEvent(nullptr);
        EXPECT_EQ(Orvella::Effects::SemiModalDialog::current(), nullptr) << "the dialog closed";
    }
    // The cast also yields null when the source of that name holds another type than T.
    template <class T> static DB::TypedDataSource<T>* Source(const char* name) {
        return dynamic_cast<DB::TypedDataSource<T>*>(DB::DataSourceRegistry::instance()->find(std::string(name), false));
    }
    int Steps() { return countqueue(&doc->undo_queue); }

    // Installed by address in SetUp, so TearDown must put `before` back while this member still
    // exists.
    app_test::SemiModalAnswers host;
    Fx::ISemiModalHost* before = nullptr;
    Orvella::Document::EditArea* area = nullptr;
    uint32_t ticks = 100;
    Pixels original;
};

TEST_F(ProgramGrowth, DragsDrawGrowthsThatCancelTakesBackAndOkKeepsAsOneStep) {
    const int steps = Steps();
    Dlg* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(host.asked.size(), 1u);
    EXPECT_EQ(host.asked[0], Fx::kGrowthLayout);
    EXPECT_EQ(dialog->previewsDrawn(), 1) << "the preview drawn at the opening";
    EXPECT_EQ(dialog->previewImage().width, unsigned(Fx::kGrowthPreviewEdge));
    EXPECT_EQ(Read(doc), original) << "nothing drawn before a drag";
    // A click without a drag draws nothing.
    Drag(60, 60, 0);
    EXPECT_EQ(Read(doc), original);
    EXPECT_TRUE(dialog->arguments().growths.empty());
    Drag(40, 40, 30);
    const Pixels one = Read(doc);
    EXPECT_NE(one, original) << "a drag draws a growth at once";
    Drag(100, 50, 25);
    Drag(60, 70, 20);
    EXPECT_EQ(dialog->arguments().growths.size(), 3u);
    EXPECT_NE(Read(doc), one);
    Press(host.last->cancel);
    EXPECT_EQ(Read(doc), original) << "Cancel takes every growth back";
    EXPECT_EQ(Steps(), steps);

    dialog = Open();
    ASSERT_NE(dialog, nullptr);
    Drag(50, 50, 30);
    Drag(90, 40, 20);
    const Pixels kept = Read(doc);
    // Without a visible change here, both the OK and the undo comparisons below would pass
    // trivially.
    ASSERT_NE(kept, original);
    Press(host.last->ok);
    EXPECT_EQ(Read(doc), kept) << "OK keeps them";
    EXPECT_EQ(Steps(), steps + 1) << "as one step";
    EXPECT_FALSE(Fx::EffectsManager::getInstance()->runOpen());
    std::wstring caption;
    ASSERT_TRUE(undo_menu_text(doc, false, caption));
    // The failure message narrows the caption character by character, which is enough for plain
    // ASCII text.
    EXPECT_NE(caption.find(L"Growth"), std::wstring::npos) << std::string(caption.begin(), caption.end());
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Read(doc), original) << "undo restores exactly";

    // OK without a growth leaves no step.
    ASSERT_NE(Open(), nullptr);
    Press(host.last->ok);
    // The count went to steps + 1 with the OK and back to steps with the undo, so an empty OK must
    // leave it there.
    EXPECT_EQ(Steps(), steps);
    // The streamed part is evaluated only when the check fails, so front() is never called on an
    // empty list.
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

TEST_F(ProgramGrowth, AValueOutOfRangeLeavesThePreviewAndResetBringsTheDefaultsBack) {
    Dlg* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    auto* flatness = Source<float>(Dlg::kFlatnessName);
    auto* thickness = Source<float>(Dlg::kThicknessName);
    auto* fractal = Source<bool>(Dlg::kFractalName);
    ASSERT_NE(flatness, nullptr);
    ASSERT_NE(thickness, nullptr);
    ASSERT_NE(fractal, nullptr);
    // Counted from here because opening the dialog has already drawn a preview.
    const int drawn = dialog->previewsDrawn();
    flatness->setValue(0.5f, nullptr);
    EXPECT_EQ(dialog->previewsDrawn(), drawn + 1) << "each accepted change redraws";
    flatness->setValue(1.6f, nullptr);
    thickness->setValue(0.34f, nullptr);
    EXPECT_EQ(dialog->previewsDrawn(), drawn + 1) << "values out of range draw nothing";
    // Exact comparison is right: the same float literal went in, and a value clamped to the range
    // would differ.
    EXPECT_EQ(dialog->settings().flatness, 1.6f) << "but are kept";
    // No growth is drawn with values out of range either.
    Drag(40, 40, 30);
    EXPECT_EQ(Read(doc), original);
    // Moved off its default so that the check after Reset proves it was switched back on.
    fractal->setValue(false, nullptr);
    DB::IEventResponder* reset = DB::EventResponderRegistry::instance()->find(Dlg::kResetEventName);
    ASSERT_NE(reset, nullptr);
    // Called directly on the responder, since the dialog has to stay open for the checks that
    // follow.
    reset->onEvent(nullptr, nullptr, nullptr);
    EXPECT_EQ(dialog->settings().flatness, 0.75f);
    EXPECT_EQ(dialog->settings().thickness, 0.06f);
    EXPECT_TRUE(dialog->settings().fractal);
    // The bound source has to follow as well, not just the dialog's settings, or the control would
    // go on showing 1.6.
    EXPECT_EQ(flatness->getValue(), 0.75f);
    // Only a lower bound, leaving open how many redraws the reset takes.
    EXPECT_GT(dialog->previewsDrawn(), drawn + 1);
    Press(host.last->cancel);
    EXPECT_EQ(Read(doc), original);
}

} // namespace program_growth_test
