// Equalize and Negative in the started program: each menu item (Equalize's
// through its dialog) and script line changes the document in one undo step,
// the same every run.
#include "answering_dialogs.h"
#include "databinding/events.h"
#include "effects/effects_manager.h"
#include "masks/channel_list.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "program_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace program_tonal_corrections_test {

using Pixels = std::vector<uint32_t>;

class ProgramTonalCorrections : public app_test::DocumentProgramTest {
protected:
    // A ramp over the middle levels 60..160 only.
    void NarrowRamp() {
        Pixels row(size_t(doc->width));
        for (int y = 0; y < doc->height; ++y) {
            for (int x = 0; x < doc->width; ++x) {
                const uint32_t v = 60u + uint32_t((x * 100) / (doc->width - 1));
                row[size_t(x)] = v << 16 | v << 8 | v;
            }
            ASSERT_TRUE(tile_store::put_row(doc->pixel_db.get(), y, 0, doc->width, row.data()));
        }
    }
    int Steps() { return countqueue(&doc->undo_queue); }
    std::string Menu(const std::string& key) { return shell->handle({"command", key}); }
    static std::pair<uint32_t, uint32_t> BlueRange(const Pixels& p) {
        uint32_t least = 255, most = 0;
        for (uint32_t v : p) {
            least = std::min(least, v & 0xFFu);
            most = std::max(most, v & 0xFFu);
        }
        return {least, most};
    }
};

TEST_F(ProgramTonalCorrections, EqualizeFromTheMenuAndTheLine) {
    ASSERT_NE(Zantiq::Orvella::Effects::EffectsManager::getInstance()->findEffect("Equalize"), nullptr);
    NarrowRamp();
    const Pixels before = Read(doc);
    // The menu item's dialog, Auto Set and OK take the points from the
    // picture: the ramp spreads over nearly the whole range.
    int steps = Steps();
    app_test::AnsweringDialogHost dialogs;
    dialogs.install();
    dialogs.work = [] {
        auto* autoSet =
            Zantiq::Orvella::DataBinding::EventResponderRegistry::instance()->find("onEqualizeAutoSetClick");
        EXPECT_NE(autoSet, nullptr);
        if (autoSet) autoSet->onEvent(nullptr, nullptr, nullptr);
        return 1;
    };
    ASSERT_EQ(Menu("MenuTonalControl|Equalize"), "");
    dialogs.uninstall();
    const Pixels menu = Read(doc);
    EXPECT_EQ(Steps(), steps + 1);
    const auto [least, most] = BlueRange(menu);
    EXPECT_LT(least, 20u);
    EXPECT_GT(most, 235u);
    ASSERT_EQ(Menu("MenuEdit|Undo"), "");
    EXPECT_EQ(Read(doc), before);

    const std::string line = "equalize black_point 60 white_point 160 gamma 128 gamma_width 256\n";
    steps = Steps();
    ASSERT_EQ(Play("equalize.txt", line), "");
    const Pixels first = Read(doc);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(BlueRange(first), (std::pair<uint32_t, uint32_t>{0u, 255u}));
    ASSERT_EQ(Menu("MenuEdit|Undo"), "");
    ASSERT_EQ(Play("equalize.txt", line), "");
    EXPECT_EQ(Read(doc), first) << "the same pixels every run";
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

TEST_F(ProgramTonalCorrections, NegativeInvertsTheColoursOrTheChannelBeingEdited) {
    ASSERT_NE(Zantiq::Orvella::Effects::EffectsManager::getInstance()->findEffect("Negative"), nullptr);
    NarrowRamp();
    const Pixels before = Read(doc);
    Pixels inverted = before;
    for (uint32_t& v : inverted) v ^= 0x00FFFFFFu;
    // Twice from the menu: back where it began, two undo steps.
    const int steps = Steps();
    ASSERT_EQ(Menu("MenuTonalControl|Negative"), "");
    EXPECT_EQ(Read(doc), inverted) << "colours inverted, mask bytes kept";
    ASSERT_EQ(Menu("MenuTonalControl|Negative"), "");
    EXPECT_EQ(Read(doc), before);
    EXPECT_EQ(Steps(), steps + 2);
    // The line, the same every run.
    ASSERT_EQ(Play("negative.txt", "negative\n"), "");
    EXPECT_EQ(Read(doc), inverted);
    ASSERT_EQ(Menu("MenuEdit|Undo"), "");
    EXPECT_EQ(Read(doc), before);
    // A line with more after its keyword is refused and changes nothing.
    EXPECT_NE(Play("negative.txt", "negative 3\n"), "");
    EXPECT_EQ(Read(doc), before);
    alerts.texts.clear();

    // With a new channel (all 0) being edited its values are inverted and
    // the colours stay.
    ASSERT_EQ(Menu("MenuMasksPal|New"), "");
    ASSERT_NE(doc->current_mask, nullptr);
    ASSERT_EQ(doc->current_mask->type, mask_channel);
    ASSERT_EQ(Menu("MenuTonalControl|Negative"), "");
    EXPECT_EQ(Read(doc), before);
    for (int y = 0; y < doc->height; y += 7)
        for (int x = 0; x < doc->width; x += 5) {
            uint8_t v = 0;
            ASSERT_TRUE(get_mask_span_packed(doc->current_mask->mask, short(y), short(x), 1, &v));
            EXPECT_EQ(v, 255) << x << "," << y;
        }
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

} // namespace program_tonal_corrections_test
