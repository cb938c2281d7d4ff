// Soften, Sharpen, Highpass, Motion Blur and Pop Art Fill in the started
// program: each played script line, with either aperture, and the Highpass
// dialog's OK change the document in one undo step through the effects
// manager, the same every run,
// and Undo takes it back; an "image_processor" line sharpens as the sharpen
// line of its values does, and its other operations change nothing.
#include "answering_dialogs.h"
#include "commands/menu_update_rules.h"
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

namespace program_image_effects_test {

using Pixels = std::vector<uint32_t>;

class ProgramImageEffects : public app_test::DocumentProgramTest {
protected:
    // Stripes of two lightnesses, which the lightness-only disc Sharpen and
    // Highpass change too.
    static void Stripes(Picture::canvas* c) {
        Pixels row(size_t(c->width));
        for (int y = 0; y < c->height; ++y) {
            for (int x = 0; x < c->width; ++x) row[size_t(x)] = ((x / 7 + y / 5) % 2) ? 0x00FF2000u : 0x00204080u;
            ASSERT_TRUE(tile_store::put_row(c->pixel_db.get(), y, 0, c->width, row.data()));
        }
    }
    int Steps() { return countqueue(&doc->undo_queue); }
};

TEST_F(ProgramImageEffects, EachPlayedLineChangesTheDocumentInOneStepTheSameEveryRun) {
    auto* manager = Zantiq::Orvella::Effects::EffectsManager::getInstance();
    for (const char* name : {"Soften", "Sharpen", "Highpass", "MotionBlur", "PopArtFill"})
        EXPECT_NE(manager->findEffect(name), nullptr) << name << " registered by the started program";
    Stripes(doc);
    const Pixels before = Read(doc);
    const char* lines[] = {
        "soften aperture_type 1 amount 3.5\n",
        "sharpen aperture_type 1 amount 2 highlight 1 shadow 0.5 red 1 green 1 blue 0\n",
        "highpass aperture_type 1 amount 4\n",
        "soften aperture_type 2 amount 3\n",
        "sharpen aperture_type 2 amount 2.5 highlight 1 shadow 0.5 red 1 green 1 blue 1\n",
        "highpass aperture_type 2 amount 6\n",
        "motion_blur radius 5 angle 0.5 thinness 0.25\n",
        "pop_art using 0 scale 1 red1 0 green1 0 blue1 0 red2 255 green2 255 blue2 254 inverted 1 contrast 3\n",
    };
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        const int steps = Steps();
        ASSERT_EQ(Play("fx.txt", line), "");
        const Pixels first = Read(doc);
        EXPECT_NE(first, before);
        EXPECT_EQ(Steps(), steps + 1);
        EXPECT_FALSE(manager->runOpen());
        ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
        EXPECT_EQ(Read(doc), before);
        ASSERT_EQ(Play("fx.txt", line), "");
        EXPECT_EQ(Read(doc), first) << "the same pixels every run";
        ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
        EXPECT_EQ(Read(doc), before);
    }
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

TEST_F(ProgramImageEffects, TheHighpassMenuItemsDialogAppliesInOneStepTheSameEveryRun) {
    auto* manager = Zantiq::Orvella::Effects::EffectsManager::getInstance();
    EXPECT_NE(manager->findEffect("MotionBlur"), nullptr);
    Stripes(doc);
    const Pixels before = Read(doc);
    // Soften, Sharpen, Motion Blur and Highpass open their dialogs; OK.
    app_test::AnsweringDialogHost dialogs;
    dialogs.install();
    dialogs.work = [] { return 1; };
    for (const char* item : {"MenuEsoterica|Highpass"}) {
        SCOPED_TRACE(item);
        const int steps = Steps();
        ASSERT_EQ(shell->handle({"command", item}), "");
        const Pixels first = Read(doc);
        EXPECT_NE(first, before);
        EXPECT_EQ(Steps(), steps + 1);
        EXPECT_FALSE(manager->runOpen());
        EXPECT_EQ(Zantiq::Orvella::Commands::EffectMemory::instance().last(), item) << "the last effect used";
        ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
        EXPECT_EQ(Read(doc), before);
        ASSERT_EQ(shell->handle({"command", item}), "");
        EXPECT_EQ(Read(doc), first) << "the same pixels every run";
        ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    }
    EXPECT_EQ(dialogs.asked.size(), 2u);
    dialogs.uninstall();
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

TEST_F(ProgramImageEffects, AnImageProcessorLineSharpensAsItsSharpenLineDoes) {
    Stripes(doc);
    const Pixels before = Read(doc);
    // Its aperture 1 is the disc: the sharpen line's aperture 2.
    ASSERT_EQ(Play("fx.txt", "sharpen aperture_type 2 amount 3 highlight 0.8 shadow 0.4 red 1 green 0 blue 1\n"), "");
    const Pixels sharpened = Read(doc);
    ASSERT_NE(sharpened, before);
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    const int steps = Steps();
    ASSERT_EQ(Play("fx.txt", "image_processor operation 1 aperture_type 1 amount 3 highlight 0.8 shadow 0.4 "
                             "sharpen_red 1 sharpen_green 0 sharpen_blue 1\n"),
              "");
    EXPECT_EQ(Read(doc), sharpened);
    EXPECT_EQ(Steps(), steps + 1);
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    // Operations 0 and 2 read, print and play, changing nothing; values
    // outside their ranges are held to them.
    for (const char* line : {"image_processor operation 0 aperture_type 0 amount 250 highlight 2 shadow -1 "
                             "sharpen_red 7 sharpen_green 0 sharpen_blue 0\n",
                             "image_processor operation 2 aperture_type 1 amount 5 highlight 0.5 shadow 0.5 "
                             "sharpen_red 1 sharpen_green 1 sharpen_blue 1\n"}) {
        SCOPED_TRACE(line);
        ASSERT_EQ(Play("fx.txt", line), "");
        EXPECT_EQ(Read(doc), before);
        EXPECT_EQ(Steps(), steps);
    }
    bool read = false;
    const std::string text = orvella_test::session_to_text(orvella_test::session_from_text(
        "is_orvella_3\nscript_version_number version 15\nimage_processor operation 0 aperture_type 0 amount 250 "
        "highlight 2 shadow -1 sharpen_red 7 sharpen_green 0 sharpen_blue 0\n",
        &read));
    ASSERT_TRUE(read);
    EXPECT_NE(text.find("image_processor operation 0 aperture_type 0 amount 100.00000 highlight  1.00000 shadow  "
                        "0.00000 sharpen_red 1 sharpen_green 0 sharpen_blue 0\n"),
              std::string::npos)
        << text;
    // A line without all its values is refused.
    EXPECT_NE(Play("fx.txt", "image_processor operation 1\n"), "");
    EXPECT_EQ(Read(doc), before);
}

} // namespace program_image_effects_test
