// Effects > Focus > Sharpen and Soften in the started program: each dialog
// opens at its first values previewing what the played line of those values
// gives, moves, cancels, applies as one undo step and records a line that
// replays to the same pixels, comes back with its kept values, resets, and
// puts back kept values its effect would refuse; Sharpen's channel switches
// follow the aperture, Soften's own preview switch gates its previews.
#include "answering_dialogs.h"
#include "databinding/events.h"
#include "effects/effects_manager.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "program_fixture.h"
#include "support/session_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace program_sharpen_soften_test {

using Pixels = std::vector<uint32_t>;

class ProgramSharpenSoften : public app_test::DocumentProgramTest {
protected:
    void SetUp() override {
        DocumentProgramTest::SetUp();
        dialogs.install();
        dialogs.resettable = {"sharpen-amount", "sharpen-highlight", "sharpen-shadow", "sharpen-apeture",
                              "sharpen-red",    "sharpen-green",     "sharpen-blue",   "enabled-checkbox",
                              "soften-amount",  "soften-aperture"};
    }
    void TearDown() override {
        dialogs.uninstall();
        DocumentProgramTest::TearDown();
    }
    template <class T> static auto* Source(const char* name) { return app_test::RegisteredSource<T>(name); }
    // Colours changing from pixel to pixel, which either aperture changes.
    static void Stripes(Picture::canvas* c) {
        Pixels row(size_t(c->width));
        for (int y = 0; y < c->height; ++y) {
            for (int x = 0; x < c->width; ++x) {
                const uint32_t v = uint32_t((x * 37 + y * 91 + (x / 7 + y / 5) % 2 * 80) % 200 + 28);
                row[size_t(x)] = v << 16 | (255 - v) << 8 | (v / 2);
            }
            ASSERT_TRUE(tile_store::put_row(c->pixel_db.get(), y, 0, c->width, row.data()));
        }
    }
    int Steps() { return countqueue(&doc->undo_queue); }
    // The pixels a played line gives, taken back after.
    Pixels PlayedPixels(const std::string& line) {
        EXPECT_EQ(Play("fx.txt", line), "");
        const Pixels out = Read(doc);
        EXPECT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
        return out;
    }
    std::string Menu(const char* item, std::string* recorded = nullptr) {
        orvella_test::RecordingChannel channel;
        std::string answer = shell->handle({"command", item});
        if (recorded) *recorded = channel.text();
        return answer;
    }
    static void Reset() {
        auto* reset = Zantiq::Orvella::DataBinding::EventResponderRegistry::instance()->find("onResetEffect");
        EXPECT_NE(reset, nullptr);
        if (reset) reset->onEvent(nullptr, nullptr, nullptr);
    }
    app_test::AnsweringDialogHost dialogs;
};

TEST_F(ProgramSharpenSoften, SharpensFromItsDialogAndRecordsALineThatReplays) {
    Stripes(doc);
    const Pixels before = Read(doc);
    const Pixels firstValues =
        PlayedPixels("sharpen aperture_type 1 amount 1 highlight 1 shadow 1 red 1 green 1 blue 1\n");
    const Pixels disc = PlayedPixels("sharpen aperture_type 2 amount 4 highlight 0.5 shadow 1 red 1 green 1 blue 1\n");
    ASSERT_NE(disc, before);
    const int steps = Steps();

    // First opening: the first values previewed; the circular aperture
    // switches the channels off and previews the disc; Cancel.
    Pixels opening, previewed;
    bool channelsBefore = false, channelsAfter = true;
    dialogs.work = [&] {
        auto* amount = Source<float>("sharpen-amount");
        auto* highlight = Source<float>("sharpen-highlight");
        auto* aperture = Source<std::wstring>("sharpen-apeture");
        auto* channels = Source<bool>("enabled-checkbox");
        EXPECT_TRUE(amount && highlight && aperture && channels) << "registered while it shows";
        if (!amount || !highlight || !aperture || !channels) return 0;
        opening = Read(doc);
        channelsBefore = channels->getValue();
        aperture->setValue(L"2", nullptr);
        amount->setValue(4.0f, nullptr);
        highlight->setValue(0.5f, nullptr);
        channelsAfter = channels->getValue();
        previewed = Read(doc);
        return 0;
    };
    ASSERT_EQ(Menu("MenuFocus|Sharpen"), "");
    ASSERT_EQ(dialogs.asked.size(), 1u) << "the menu item answers";
    EXPECT_EQ(dialogs.asked[0], L"EffectsManager/FX Sharpen Dialog");
    EXPECT_EQ(opening, firstValues);
    EXPECT_TRUE(channelsBefore);
    EXPECT_FALSE(channelsAfter) << "the channels apply to the Gaussian aperture only";
    EXPECT_EQ(previewed, disc);
    EXPECT_EQ(Read(doc), before) << "Cancel changes nothing";
    EXPECT_EQ(Steps(), steps);

    // Reopened with the kept values: OK applies them as one step and records
    // a line that replays to the same pixels.
    std::string recorded;
    bool channelsReopened = true;
    dialogs.work = [&] {
        auto* channels = Source<bool>("enabled-checkbox");
        channelsReopened = channels != nullptr && channels->getValue();
        return 1;
    };
    ASSERT_EQ(Menu("MenuFocus|Sharpen", &recorded), "");
    EXPECT_FALSE(channelsReopened) << "a kept circular aperture keeps the channels off";
    EXPECT_EQ(Read(doc), disc);
    EXPECT_EQ(Steps(), steps + 1);
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Read(doc), before);
    ASSERT_NE(recorded.find("sharpen aperture_type 2"), std::string::npos) << recorded;
    ASSERT_EQ(Play("again.txt", recorded.substr(recorded.find("sharpen"))), "");
    EXPECT_EQ(Read(doc), disc) << "the recorded line replays to the dialog's pixels";
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");

    // Reset: the first values again; an amount beyond the range is then
    // neither applied nor recorded, and comes back as 1 at the next opening.
    dialogs.work = [&] {
        Reset();
        EXPECT_EQ(Read(doc), firstValues);
        if (auto* amount = Source<float>("sharpen-amount")) amount->setValue(150.0f, nullptr);
        EXPECT_EQ(Read(doc), before);
        return 1;
    };
    ASSERT_EQ(Menu("MenuFocus|Sharpen", &recorded), "");
    EXPECT_EQ(recorded.find("sharpen"), std::string::npos) << recorded;
    EXPECT_EQ(Read(doc), before);
    EXPECT_EQ(Steps(), steps);
    float reopened = 0;
    dialogs.work = [&] {
        reopened = Source<float>("sharpen-amount") ? Source<float>("sharpen-amount")->getValue() : 0.0f;
        return 0;
    };
    ASSERT_EQ(Menu("MenuFocus|Sharpen"), "");
    EXPECT_EQ(reopened, 1.0f);
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

TEST_F(ProgramSharpenSoften, SoftensFromItsDialogWithItsOwnPreviewSwitch) {
    Stripes(doc);
    const Pixels before = Read(doc);
    const Pixels firstValues = PlayedPixels("soften aperture_type 1 amount 15.53\n");
    const Pixels disc = PlayedPixels("soften aperture_type 2 amount 6\n");
    ASSERT_NE(firstValues, before);
    ASSERT_NE(disc, before);
    const int steps = Steps();

    Pixels opening, previewed, switchedOff;
    dialogs.work = [&] {
        auto* amount = Source<float>("soften-amount");
        auto* aperture = Source<std::wstring>("soften-aperture");
        auto* own = Source<bool>("soften-preview");
        EXPECT_TRUE(amount && aperture && own) << "registered while it shows";
        if (!amount || !aperture || !own) return 0;
        opening = Read(doc);
        aperture->setValue(L"2", nullptr);
        amount->setValue(6.0f, nullptr);
        previewed = Read(doc);
        own->setValue(false, nullptr);
        switchedOff = Read(doc);
        amount->setValue(9.0f, nullptr);
        EXPECT_EQ(Read(doc), before) << "nothing previews while the switch is off";
        amount->setValue(6.0f, nullptr);
        return 0;
    };
    ASSERT_EQ(Menu("MenuFocus|Soften"), "");
    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_EQ(dialogs.asked[0], L"EffectsManager/FX Soften Dialog");
    EXPECT_EQ(opening, firstValues);
    EXPECT_EQ(previewed, disc);
    EXPECT_EQ(switchedOff, before) << "switching the preview off puts the document back";
    EXPECT_EQ(Read(doc), before);
    EXPECT_EQ(Steps(), steps);

    // The switch stays off at the next opening: nothing previews, OK applies once.
    std::string recorded;
    Pixels reopened;
    dialogs.work = [&] {
        reopened = Read(doc);
        return 1;
    };
    ASSERT_EQ(Menu("MenuFocus|Soften", &recorded), "");
    EXPECT_EQ(reopened, before);
    EXPECT_EQ(Read(doc), disc);
    EXPECT_EQ(Steps(), steps + 1);
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    ASSERT_NE(recorded.find("soften aperture_type 2"), std::string::npos) << recorded;
    ASSERT_EQ(Play("again.txt", recorded.substr(recorded.find("soften"))), "");
    EXPECT_EQ(Read(doc), disc) << "the recorded line replays to the dialog's pixels";
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");

    // Reset leaves the switch as it is; an aperture the effect refuses is
    // neither applied nor recorded, and comes back as "1".
    bool ownAfterReset = true;
    dialogs.work = [&] {
        if (auto* own = Source<bool>("soften-preview")) own->setValue(true, nullptr);
        EXPECT_EQ(Read(doc), disc);
        if (auto* own = Source<bool>("soften-preview")) own->setValue(false, nullptr);
        Reset();
        ownAfterReset = Source<bool>("soften-preview") && Source<bool>("soften-preview")->getValue();
        if (auto* aperture = Source<std::wstring>("soften-aperture")) aperture->setValue(L"x", nullptr);
        return 1;
    };
    ASSERT_EQ(Menu("MenuFocus|Soften", &recorded), "");
    EXPECT_FALSE(ownAfterReset) << "Reset leaves the preview switch";
    EXPECT_EQ(recorded.find("soften"), std::string::npos) << recorded;
    EXPECT_EQ(Read(doc), before);
    EXPECT_EQ(Steps(), steps);
    std::wstring aperture;
    dialogs.work = [&] {
        if (auto* a = Source<std::wstring>("soften-aperture")) aperture = a->getValue();
        return 0;
    };
    ASSERT_EQ(Menu("MenuFocus|Soften"), "");
    EXPECT_EQ(aperture, L"1");
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

} // namespace program_sharpen_soften_test
