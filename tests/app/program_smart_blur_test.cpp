// Effects > Focus > Smart Blur in the started program, its dialog answered as a
// user would: the amount moved, then Cancel (the document as before, no step,
// nothing recorded) or OK (one step that undo takes back exactly); the menu
// item answers now, and the amount comes back at the next opening.
#include "app/shell.h"
#include "databinding/data_source_registry.h"
#include "databinding/typed_data_source.h"
#include "effects/effects_manager.h"
#include "effects/semi_modal_dialog.h"
#include "effects/focus/smart_blur_passes.h"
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

namespace Picture = Zantiq::Orvella::Picture;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace program_smart_blur_test {

namespace Orvella = Zantiq::Orvella;
namespace DB = Zantiq::Orvella::DataBinding;
using Pixels = std::vector<uint32_t>;

// The program's dialog service answering with the test's work.
class ProgramSmartBlur : public app_test::DocumentProgramTest {
protected:
    void SetUp() override {
        DocumentProgramTest::SetUp();
        host.install();
    }
    void TearDown() override {
        host.uninstall();
        DocumentProgramTest::TearDown();
    }
    static void Stripes(Picture::canvas* c) {
        Pixels row(size_t(c->width));
        for (int y = 0; y < c->height; ++y) {
            for (int x = 0; x < c->width; ++x) row[size_t(x)] = ((x / 3 + y / 4) % 3) ? 0x00E02010u : 0x00103080u;
            ASSERT_TRUE(tile_store::put_row(c->pixel_db.get(), y, 0, c->width, row.data()));
        }
    }
    static DB::TypedDataSource<float>* Amount() {
        return dynamic_cast<DB::TypedDataSource<float>*>(
            DB::DataSourceRegistry::instance()->find(std::string("smart-blur-amount"), false));
    }
    int Steps() { return countqueue(&doc->undo_queue); }

    app_test::AnsweringDialogHost host;
};

TEST_F(ProgramSmartBlur, TheMenuItemPreviewsCancelsAndAppliesInOneStep) {
    Stripes(doc);
    const Pixels original = Read(doc);
    const int steps = Steps();
    Pixels previewed;
    host.work = [&] {
        auto* amount = Amount();
        EXPECT_NE(amount, nullptr) << "the dialog's amount is registered while it shows";
        if (amount) amount->setValue(0.6f, nullptr);
        previewed = Read(doc);
        return 0;
    };
    std::string recorded;
    {
        orvella_test::RecordingChannel channel;
        ASSERT_EQ(shell->handle({"command", "MenuFocus|Smart_Blur"}), "");
        recorded = channel.text();
    }
    ASSERT_EQ(host.asked.size(), 1u) << "the menu item answers";
    EXPECT_EQ(host.asked[0], L"EffectsManager/FX Smart Blur Dialog");
    EXPECT_NE(previewed, original) << "the preview showed on the document";
    EXPECT_EQ(Read(doc), original) << "Cancel: as before";
    EXPECT_EQ(Steps(), steps);

    // OK at the amount the dialog was left at.
    float opened = -1.0f;
    host.work = [&] {
        if (auto* amount = Amount()) opened = amount->getValue();
        return 1;
    };
    ASSERT_EQ(shell->handle({"command", "MenuFocus|Smart_Blur"}), "");
    EXPECT_EQ(opened, 0.6f) << "the last amount comes back";
    EXPECT_EQ(Read(doc), previewed);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_FALSE(Orvella::Effects::EffectsManager::getInstance()->runOpen());
    // The Edit menu names the step after the effect.
    std::wstring caption;
    ASSERT_TRUE(undo_menu_text(doc, false, caption));
    EXPECT_NE(caption.find(L"Smart Blur"), std::wstring::npos) << std::string(caption.begin(), caption.end());
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Read(doc), original) << "undo restores exactly";
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

} // namespace program_smart_blur_test
