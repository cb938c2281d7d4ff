// Effects > Esoterica > Pop Art Fill in the started program, its semi-modal
// dialog answered as a user would: a change of a value previews on the
// document at once; Cancel puts the document back with no step; OK is one
// step named after the effect that undo takes back exactly; the colours of
// the last OK (not of a Cancel) come back at the next opening, and Reset
// brings back the record's own colours.
#include "app/shell.h"
#include "databinding/data_source_registry.h"
#include "databinding/events.h"
#include "databinding/list_data_source.h"
#include "databinding/typed_data_source.h"
#include "document/documents.h"
#include "document/edit_area.h"
#include "effects/effects_manager.h"
#include "effects/esoterica/pop_art_fill_dialog.h"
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

namespace Picture = Zantiq::Orvella::Picture;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace program_pop_art_fill_test {

namespace Orvella = Zantiq::Orvella;
namespace DB = Zantiq::Orvella::DataBinding;
using Pixels = std::vector<uint32_t>;
using Dlg = Orvella::Effects::EsotericaPopArtFillDlg;

class ProgramPopArtFill : public app_test::DocumentProgramTest {
protected:
    void SetUp() override {
        DocumentProgramTest::SetUp();
        if (HasFatalFailure()) return;
        // A document in a window: a semi-modal dialog opens beside one.
        ASSERT_TRUE(Orvella::Document::new_file(120, 90, 72.0, 0, 0, 0xFFFFFFFFu, nullptr));
        ASSERT_NE(Orvella::Document::EditArea::GetCurrent(), nullptr);
        doc = Picture::canvas::GetCanvasMainBuffer();
        before = Orvella::Effects::SemiModalHost::set(&host);
        Pixels row(size_t(doc->width));
        for (int y = 0; y < doc->height; ++y) {
            for (int x = 0; x < doc->width; ++x) row[size_t(x)] = uint32_t((x * 255) / doc->width) * 0x010101u;
            ASSERT_TRUE(tile_store::put_row(doc->pixel_db.get(), y, 0, doc->width, row.data()));
        }
        original = Read(doc);
    }
    void TearDown() override {
        Orvella::Effects::SemiModalHost::set(before);
        DocumentProgramTest::TearDown();
    }
    template <class T> static DB::TypedDataSource<T>* Source(const char* name) {
        return dynamic_cast<DB::TypedDataSource<T>*>(DB::DataSourceRegistry::instance()->find(std::string(name), false));
    }
    // The menu item; the dialog it opened, beside the document.
    Dlg* Open() {
        EXPECT_EQ(shell->handle({"command", "MenuEsoterica|Pop_Art_Fill"}), "");
        auto* open = dynamic_cast<Orvella::Effects::SemiModalEffectsDialog<Dlg>*>(Orvella::Effects::SemiModalDialog::current());
        EXPECT_NE(open, nullptr) << "the menu item opens the dialog beside the document";
        return open != nullptr ? &open->hosted() : nullptr;
    }
    static void Press(DB::IEventResponder* button) {
        ASSERT_NE(button, nullptr);
        DB::EventClick click;
        click.registerForEvent(button);
        click.fireEvent(nullptr);
        EXPECT_EQ(Orvella::Effects::SemiModalDialog::current(), nullptr) << "the dialog closed";
    }
    int Steps() { return countqueue(&doc->undo_queue); }

    app_test::SemiModalAnswers host;
    Orvella::Effects::ISemiModalHost* before = nullptr;
    Pixels original;
};

TEST_F(ProgramPopArtFill, TheMenuItemPreviewsCancelsAndAppliesInOneStepAndRemembersTheColoursOfOk) {
    const int steps = Steps();
    Dlg* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(host.asked.size(), 1u);
    EXPECT_EQ(host.asked[0], L"EffectsManager/FX Esoterica Pop Art Fill Dialog");
    EXPECT_EQ(dialog->arguments().first_colour, 0u) << "the first opening: black";
    EXPECT_EQ(dialog->arguments().second_colour & 0x00FFFFFFu, 0x00FFFFFEu) << "and (255, 255, 254)";
    const Pixels first = Read(doc);
    EXPECT_NE(first, original) << "the first preview shows at once";
    auto* contrast = Source<float>(Dlg::kContrastName);
    auto* dab = Source<unsigned int>(Dlg::kDabColourName);
    auto* background = Source<unsigned int>(Dlg::kBackgroundColourName);
    ASSERT_NE(contrast, nullptr);
    ASSERT_NE(dab, nullptr);
    ASSERT_NE(background, nullptr);
    contrast->setValue(0.0f, nullptr);
    const Pixels flat = Read(doc);
    EXPECT_NE(flat, first) << "a value's change previews";
    // Contrast 0: the middle blend everywhere.
    EXPECT_EQ(flat.front() & 0x00FFFFFFu, flat.back() & 0x00FFFFFFu);
    contrast->setValue(3.0f, nullptr);
    EXPECT_EQ(Read(doc), first) << "previews never pile up";
    dab->setValue(0x00C02020u, nullptr);
    EXPECT_NE(Read(doc), first) << "a colour's change previews";
    Press(host.last->cancel);
    EXPECT_EQ(Read(doc), original) << "Cancel: as before";
    EXPECT_EQ(Steps(), steps);

    // The colours of a Cancel are not kept; those of an OK are.
    dialog = Open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->arguments().first_colour, 0u);
    Source<unsigned int>(Dlg::kDabColourName)->setValue(0x00C02020u, nullptr);
    Source<unsigned int>(Dlg::kBackgroundColourName)->setValue(0x0020C0E0u, nullptr);
    const Pixels applied = Read(doc);
    Press(host.last->ok);
    EXPECT_EQ(Read(doc), applied) << "OK keeps the preview";
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_FALSE(Orvella::Effects::EffectsManager::getInstance()->runOpen());
    std::wstring caption;
    ASSERT_TRUE(undo_menu_text(doc, false, caption));
    EXPECT_NE(caption.find(L"Pop Art"), std::wstring::npos) << std::string(caption.begin(), caption.end());
    for (uint32_t p : applied) {
        const uint32_t c = p & 0x00FFFFFFu;
        EXPECT_TRUE(c == 0x00C02020u || c == 0x0020C0E0u || ((c >> 16) & 0xFF) <= 0xC0) << std::hex << p;
    }
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Read(doc), original) << "undo restores exactly";

    dialog = Open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->arguments().first_colour, 0x00C02020u) << "the colours of the last OK";
    EXPECT_EQ(dialog->arguments().second_colour & 0x00FFFFFFu, 0x0020C0E0u);
    // Reset: the record's own colours, not the remembered ones.
    DB::EventClick reset;
    DB::IEventResponder* handler = DB::EventResponderRegistry::instance()->find(Orvella::Effects::EffectsDialog::kResetHandlerName);
    ASSERT_NE(handler, nullptr);
    reset.registerForEvent(handler);
    reset.fireEvent(nullptr);
    EXPECT_EQ(dialog->arguments().first_colour, 0u);
    EXPECT_EQ(dialog->arguments().second_colour & 0x00FFFFFFu, 0x00FFFFFEu);
    EXPECT_EQ(Read(doc), first) << "Reset previews the first values again";
    // The separator gives nothing to print: the document as before.
    auto* sources = dynamic_cast<DB::ListDataSource<short>*>(
        DB::DataSourceRegistry::instance()->find(std::string(Dlg::kSourceListName), false));
    ASSERT_NE(sources, nullptr);
    ASSERT_TRUE(sources->setSelectedIndex(3));
    EXPECT_EQ(dialog->arguments().using_, 3);
    EXPECT_EQ(Read(doc), original);
    Press(host.last->cancel);
    EXPECT_EQ(Read(doc), original);
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

} // namespace program_pop_art_fill_test
