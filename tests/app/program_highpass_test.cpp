// Highpass in the started program: Effects > Esoterica > Highpass opens its
// dialog, which previews its first values at once, cancels, applies and
// records the values it keeps, and Reset puts back 3 pixels with the
// Gaussian aperture; the recorded line plays back to the same pixels.
#include "answering_dialogs.h"
#include "databinding/events.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "program_fixture.h"
#include "support/session_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace program_highpass_test {

using Pixels = std::vector<uint32_t>;

class ProgramHighpass : public app_test::DocumentProgramTest {
protected:
    void SetUp() override {
        DocumentProgramTest::SetUp();
        dialogs.install();
        dialogs.resettable = {"highpass-amount", "highpass-aperture"};
    }
    void TearDown() override {
        dialogs.uninstall();
        DocumentProgramTest::TearDown();
    }
    static auto* Amount() { return app_test::RegisteredSource<float>("highpass-amount"); }
    static auto* Aperture() { return app_test::RegisteredSource<std::wstring>("highpass-aperture"); }
    static auto* Switch() { return app_test::RegisteredSource<bool>("highpass-preview"); }
    // Blocks of colour, the same in every run.
    static void Blocks(Picture::canvas* c) {
        Pixels row(size_t(c->width));
        for (int y = 0; y < c->height; ++y) {
            for (int x = 0; x < c->width; ++x)
                row[size_t(x)] = ((x / 9 + y / 6) % 2) ? 0x00E08020u : 0x00204090u;
            ASSERT_TRUE(tile_store::put_row(c->pixel_db.get(), y, 0, c->width, row.data()));
        }
    }
    int Steps() { return countqueue(&doc->undo_queue); }
    app_test::AnsweringDialogHost dialogs;
};

TEST_F(ProgramHighpass, TheMenuItemsDialogPreviewsCancelsAndAppliesTheValuesItKeeps) {
    Blocks(doc);
    const Pixels before = Read(doc);
    const int steps = Steps();

    // The first values preview at once; another amount and aperture, Cancel.
    Pixels opening;
    dialogs.work = [&] {
        EXPECT_TRUE(Amount() && Aperture() && Switch()) << "the dialog's values are registered while it shows";
        if (!Amount() || !Aperture() || !Switch()) return 0;
        EXPECT_EQ(Amount()->getValue(), 3.0f);
        EXPECT_EQ(Aperture()->getValue(), L"1");
        EXPECT_TRUE(Switch()->getValue());
        opening = Read(doc);
        Amount()->setValue(6.0f, nullptr);
        Aperture()->setValue(L"2", nullptr);
        return 0;
    };
    ASSERT_EQ(shell->handle({"command", "MenuEsoterica|Highpass"}), "");
    ASSERT_EQ(dialogs.asked.size(), 1u) << "the menu item answers";
    EXPECT_EQ(dialogs.asked[0], L"EffectsManager/FX Highpass Dialog");
    EXPECT_NE(opening, before) << "the opening values preview at once";
    EXPECT_EQ(Read(doc), before) << "Cancel changes nothing";
    EXPECT_EQ(Steps(), steps);

    // Reopened at the kept values; OK applies them in one step, recorded.
    std::string recorded;
    dialogs.work = [&] {
        EXPECT_EQ(Amount() ? Amount()->getValue() : 0.0f, 6.0f) << "the values come back";
        EXPECT_EQ(Aperture() ? Aperture()->getValue() : L"", L"2");
        return 1;
    };
    {
        orvella_test::RecordingChannel channel;
        ASSERT_EQ(shell->handle({"command", "MenuEsoterica|Highpass"}), "");
        recorded = channel.text();
    }
    const Pixels applied = Read(doc);
    EXPECT_NE(applied, before);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_NE(recorded.find("highpass aperture_type 2 amount    6.00000\n"), std::string::npos) << recorded;
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Read(doc), before) << "undo restores exactly";
    ASSERT_EQ(Play("highpass.txt", recorded), "");
    EXPECT_EQ(Read(doc), applied) << "the recorded line plays to the same pixels";
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");

    // Reset: 3 pixels, Gaussian, previewed as at the first opening.
    Pixels reset;
    dialogs.work = [&] {
        auto* handler = Zantiq::Orvella::DataBinding::EventResponderRegistry::instance()->find("onResetEffect");
        EXPECT_NE(handler, nullptr);
        if (handler) handler->onEvent(nullptr, nullptr, nullptr);
        EXPECT_EQ(Amount() ? Amount()->getValue() : 0.0f, 3.0f);
        EXPECT_EQ(Aperture() ? Aperture()->getValue() : L"", L"1");
        reset = Read(doc);
        return 0;
    };
    ASSERT_EQ(shell->handle({"command", "MenuEsoterica|Highpass"}), "");
    EXPECT_EQ(reset, opening);
    EXPECT_EQ(Read(doc), before);
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

} // namespace program_highpass_test
