// The auto-painting palette in the program on screen: the Window menu opens
// it with the shipped styles in its style choice; choosing a style, ticking
// Random Strokes and moving a slider set what the next run paints with; Play
// paints the clone, and a run started with Escape held paints less.
#include "window_fixture.h"

#include "autopaint/autopainting.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "script/auto_playback.h"
#include "utility/random.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QPushButton>
#include <QSlider>

#include <chrono>
#include <thread>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace autopainting_window_test {
namespace {

namespace AP = Zantiq::Orvella::AutoPaint;
using window_test::WindowTest;
using Pixels = std::vector<uint32_t>;

class AutopaintingWindow : public WindowTest {
protected:
    void TearDown() override {
        AP::AutoPainting::instance()->settings() = saved;
        WindowTest::TearDown();
    }
    template <class W> W* Child(const QString& text) { return window_test::ChildWithText<W>(dock, text); }
    QSlider* SliderOf(const QString& tip) { return window_test::SliderWithTip(dock, tip); }
    static Pixels Read(Picture::picture* c) { return app_test::PicturePixels(c); }
    std::string Play(const std::string& name, const std::string& lines) {
        const std::string path = scratch.write(name, "is_orvella_3\nscript_version_number version 15\n" + lines);
        return shell->handle({"play", path});
    }
    static size_t Differing(const Pixels& a, const Pixels& b) {
        size_t n = 0;
        for (size_t i = 0; i < a.size(); ++i) n += (a[i] & 0xFFFFFFu) != (b[i] & 0xFFFFFFu);
        return n;
    }
    QDockWidget* dock = nullptr;
    AP::AutoPaintingSettings saved = AP::AutoPainting::instance()->settings();
};

TEST_F(AutopaintingWindow, ThePaletteChoosesTheStyleAndTheStrokesAndPlayPaintsTheClone) {
    NewDocumentInView(80, 60);
    if (HasFatalFailure()) return;
    // Red and blue bands to clone from.
    Pixels row(80);
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 80; ++x) row[size_t(x)] = (x / 20) % 2 ? 0x001430B4u : 0x00C80A14u;
        ASSERT_TRUE(tile_store::put_row(document->pixel_db.get(), y, 0, 80, row.data()));
    }
    const Pixels source = Read(document);
    ASSERT_EQ(Play("clone.txt", "quick_clone clear_image 1 tracing_paper 0 switch_brush 1 clone_color 1\n"
                                "edit_fill apreture_type 0 amount 1 red1 255 green1 255 blue1 255\n"
                                "variant \"Orvella Brushes\" \"Cloners\" \"Straight Cloner\"\nclone_type 0\n"),
              "");
    Picture::canvas* clone = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(clone, document);
    screen_check::Settle();

    dock = window().palette("Autopainting");
    ASSERT_NE(dock, nullptr);
    EXPECT_FALSE(dock->isVisible()) << "closed in the default layout";
    Menu("Panel|Autopainting");
    screen_check::Settle();
    ASSERT_TRUE(dock->isVisible());

    // The switches show the settings of the style current at start.
    AP::AutoPaintingSettings& s = AP::AutoPainting::instance()->settings();
    QCheckBox* smart = Child<QCheckBox>(QStringLiteral("Smart Stroke Painting"));
    ASSERT_NE(smart, nullptr);
    EXPECT_EQ(smart->isChecked(), s.smartStrokes);
    EXPECT_TRUE(s.smartStrokes) << "the first shipped style paints smart strokes";
    auto* styles = dock->findChild<QComboBox*>(QStringLiteral("autopainting-styles"));
    ASSERT_NE(styles, nullptr);
    ASSERT_GE(styles->count(), 3);
    const int copy = styles->findText(QStringLiteral("Source Copy"));
    ASSERT_GE(copy, 0);
    styles->setCurrentIndex(copy == 0 ? 1 : 0);
    styles->setCurrentIndex(copy);
    EXPECT_TRUE(s.sourceCopy);
    QCheckBox* random = Child<QCheckBox>(QStringLiteral("Random Strokes"));
    ASSERT_NE(random, nullptr);
    EXPECT_FALSE(random->isChecked());

    // Play copies the source onto the clone.
    QPushButton* play = Child<QPushButton>(QStringLiteral("Play"));
    ASSERT_NE(play, nullptr);
    ASSERT_TRUE(play->isEnabled());
    QTest::mouseClick(play, Qt::LeftButton);
    screen_check::Settle();
    EXPECT_EQ(Differing(Read(clone), source), 0u) << "the run copied the source";

    // Random strokes paint instead, at the randomness of the slider.
    ASSERT_EQ(Play("white.txt", "edit_fill apreture_type 0 amount 1 red1 255 green1 255 blue1 255\n"), "");
    const Pixels white = Read(clone);
    ASSERT_TRUE(random->isEnabled());
    // On its box: the rest of a stretched check box's width takes no click.
    QTest::mouseClick(random, Qt::LeftButton, {}, QPoint(6, random->height() / 2));
    EXPECT_TRUE(random->isChecked());
    EXPECT_TRUE(s.randomStrokes);
    EXPECT_FALSE(s.sourceCopy);
    EXPECT_FALSE(s.smartStrokes);
    QSlider* randomness = SliderOf(QStringLiteral("Randomness"));
    ASSERT_NE(randomness, nullptr);
    randomness->setValue(40);
    EXPECT_EQ(s.randomness, 26214);
    QSlider* speed = SliderOf(QStringLiteral("Speed"));
    ASSERT_NE(speed, nullptr);
    speed->setValue(100);
    EXPECT_EQ(s.speed, 0x10000);
    s.numberOfStrokes = 0x2000;
    Utility::seed = 11;
    Utility::random_going = true;
    QTest::mouseClick(play, Qt::LeftButton);
    screen_check::Settle();
    const Pixels full = Read(clone);
    const size_t painted = Differing(full, white);
    EXPECT_GT(painted, 0u) << "strokes were painted";
    EXPECT_GT(Differing(full, source), 0u) << "not a copy";

    // With Escape held, the same run stops at its first test.
    ASSERT_EQ(Play("white2.txt", "edit_fill apreture_type 0 amount 1 red1 255 green1 255 blue1 255\n"), "");
    Utility::seed = 11;
    Utility::random_going = true;
    QTest::keyPress(view, Qt::Key_Escape);
    // The cancel keys are read afresh once the last reading is older than
    // its poll interval: the run ended just before must not answer for it.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    QTest::mouseClick(play, Qt::LeftButton);
    QTest::keyRelease(view, Qt::Key_Escape);
    screen_check::Settle();
    EXPECT_LT(Differing(Read(clone), white), painted) << "the stopped run painted less";
    EXPECT_FALSE(AP::AutoPainting::isAutopaintingOrUnderpaintingPlaying());
}

} // namespace
} // namespace autopainting_window_test
