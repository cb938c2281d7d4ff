// The colour mixer in the started window: the Window menu shows the Mixer
// palette with its pad view and swatches; a drag with the oil paint tool
// paints the pad and the view shows exactly the pad's rendering; the sample
// tool takes the colour under the pointer; a swatch click picks its colour;
// and the tools read the keys held on the keyboard (the modifiers and the
// space bar) as the window system tells them.
#include "brush/engine/mixer_brush_wells.h"
#include "color/color_sets.h"
#include "color/current_color.h"
#include "color/mixer/color_mix_canvas.h"
#include "color/mixer/mixer_state.h"
#include "color/mixer/mixer_swatches.h"
#include "platform/services/color_mixer.h"
#include "platform/ui/keyboard_state.h"
#include "tools/tool.h"
#include "ui/mixer_widgets.h"

#include <QComboBox>
#include <QDialog>
#include <QSlider>
#include <QEnterEvent>
#include <QDockWidget>
#include <QMenu>
#include <QToolButton>

#include "window_fixture.h"

namespace Brush = Zantiq::Orvella::Brush;
namespace Mixer = Zantiq::Orvella::Color::Mixer;

namespace {

using namespace Zantiq::Orvella;

// Fixture for tests that drive the mixer by real widget events and then read its state through
// singletons and static accessors. The tool, current colour and changed flag live outside the
// palette, so each test sets those it relies on before it acts. Tests that paint or store a swatch
// clear somethingChanged at their end, leaving the mixer unmarked.
class MixerWindow : public window_test::WindowTest {
protected:
    // Opens the Mixer palette from the Window menu; null when it has none.
    QDockWidget* OpenMixer() {
        // The menu item is a toggle: triggered on an open palette it hides it. Call this once per
        // test, while the palette is still closed as the default workspace leaves it.
        Menu("Panel|Mixer");
        return window().palette("Mixer");
    }
};

TEST_F(MixerWindow, TheWindowMenuShowsTheMixerPalette) {
    QDockWidget* mixer = window().palette("Mixer");
    ASSERT_NE(mixer, nullptr);
    EXPECT_TRUE(mixer->isHidden()) << "the default workspace keeps it closed";
    ASSERT_NE(window().action("Panel|Mixer"), nullptr);
    Menu("Panel|Mixer");
    EXPECT_FALSE(mixer->isHidden());
    EXPECT_NE(mixer->findChild<UI::MixerPadView*>(), nullptr);
    EXPECT_NE(mixer->findChild<UI::MixerSwatchGrid*>(), nullptr);
    EXPECT_NE(mixer->findChild<QToolButton*>(QStringLiteral("MixerBar|Menu")), nullptr);
    Menu("Panel|Mixer");
    EXPECT_TRUE(mixer->isHidden());
    // The workspace's start-up flips the pad's brush loading once: on.
    EXPECT_TRUE(CColorMixCanvas::IsMixerBrushLoading());
}

// The view's pixels against the pad's own rendering of the whole view.
void expectViewShowsThePad(UI::MixerPadView& view) {
    Framework::IColorMixCanvas* pad = Framework::ColorMixerSource::get().getColorMixer();
    // A fatal assertion here returns from this helper only; the calling test carries on with its
    // next line.
    ASSERT_NE(pad, nullptr);
    const QImage& shown = view.picture();
    ASSERT_FALSE(shown.isNull());
    const int w = shown.width(), h = shown.height();
    // The rows must be generated before getPixelRowPointer is asked for them. The request starts
    // at 0,0 and has the picture's own size, so x and y mean the same pixel on both sides of the
    // comparison.
    pad->generatePixelRowPointers(0, 0, short(w), short(h), short(w), short(h));
    for (int y = 0; y < h; ++y) {
        const unsigned int* row = pad->getPixelRowPointer(short(y));
        ASSERT_NE(row, nullptr);
        // Only the low 24 bits are compared, because QImage::pixel puts alpha in the top byte. The
        // first mismatch ends the check, so a failure reports one pixel, not thousands.
        for (int x = 0; x < w; ++x)
            if ((shown.pixel(x, y) & 0xFFFFFFu) != (row[x] & 0xFFFFFFu))
                FAIL() << "view pixel " << x << "," << y << " is " << std::hex << shown.pixel(x, y) << ", the pad "
                       << row[x];
    }
}

// Chooses a mixer tool in the palette's pop-up, as a click on it would.
void chooseTool(QDockWidget& mixer, int tool) {
    QComboBox* tools = nullptr;
    // The tool pop-up is recognised by its contents: findData gives -1 for a box without an entry
    // whose data is 5, the pan tool.
    for (QComboBox* box : mixer.findChildren<QComboBox*>())
        if (box->findData(QVariant(5)) >= 0) tools = box;
    ASSERT_NE(tools, nullptr);
    // An unlisted tool gives index -1, which deselects the box. The check after it reads the
    // mixer's own tool, so it also proves that the pop-up's change arrived there.
    tools->setCurrentIndex(tools->findData(QVariant(tool)));
    EXPECT_EQ(CColorMixCanvas::GetMixerPaletteTool(), tool);
}

// Works in three steps that build on each other: clear the pad for a bare reference picture, paint
// across its middle, then sample that same middle point.
TEST_F(MixerWindow, TheOilToolPaintsThePadTheViewShowsAndTheSampleToolTakesItsColour) {
    QDockWidget* mixer = OpenMixer();
    ASSERT_NE(mixer, nullptr);
    auto* view = mixer->findChild<UI::MixerPadView*>();
    ASSERT_NE(view, nullptr);
    screen_check::Settle();
    ASSERT_TRUE(CColorMixCanvas::instance().IsSetUp()) << "showing the view made the pad";
    // The drag runs from a quarter to three quarters of the width: at 60 pixels that is 15 to 45,
    // a stroke 30 pixels long.
    ASSERT_GE(view->width(), 60);
    ASSERT_GE(view->height(), 60);

    // The palette's menu clears the pad.
    auto* menuButton = mixer->findChild<QToolButton*>(QStringLiteral("MixerBar|Menu"));
    ASSERT_NE(menuButton, nullptr);
    // Emitting aboutToShow by hand runs what the menu does before it opens without popping it up,
    // so the item can be looked up and its enabled state trusted.
    emit menuButton->menu()->aboutToShow();
    QAction* clear = menuButton->menu()->findChild<QAction*>(QStringLiteral("MenuMixerPal|Clear_Mixer_Pad"));
    ASSERT_NE(clear, nullptr);
    ASSERT_TRUE(clear->isEnabled());
    clear->trigger();
    expectViewShowsThePad(*view);
    // copy() takes pixels of its own, so the stroke painted later cannot change the picture it is
    // compared with.
    const QImage bare = view->picture().copy();
    const QRgb background = bare.pixel(view->width() / 2, view->height() / 2);

    chooseTool(*mixer, 0);
    Zantiq::Orvella::Color::CurrentColor::instance().set_color_rgb(0x2040C0u, true);
    // Cleared right before the drag, so that a flag left set by clearing the pad or changing the
    // colour cannot pass for the stroke's own.
    Mixer::State().somethingChanged = false;
    const QPoint from(view->width() / 4, view->height() / 2), to(view->width() * 3 / 4, view->height() / 2);
    DragOn(view, from, to);
    EXPECT_TRUE(Mixer::State().somethingChanged) << "a stroke changes the mixer";
    EXPECT_NE(view->picture(), bare) << "the stroke shows";
    const QPoint middle(view->width() / 2, view->height() / 2);
    EXPECT_NE(view->picture().pixel(middle), background);
    expectViewShowsThePad(*view);

    // The sample tool takes the pad's colour under the pointer.
    chooseTool(*mixer, 2);
    // The current colour is still the one painted with, so it is moved to a green the pad does not
    // hold; otherwise a click that sampled nothing could go unnoticed.
    Zantiq::Orvella::Color::CurrentColor::instance().set_color_rgb(0x00FF00u, true);
    QTest::mouseClick(view, Qt::LeftButton, {}, middle);
    ASSERT_NE(Zantiq::Orvella::Color::CurrentColor::instance().activeRGB, nullptr);
    const uint32_t sampled = *Zantiq::Orvella::Color::CurrentColor::instance().activeRGB & 0xFFFFFFu;
    EXPECT_NE(sampled, 0x00FF00u);
    bool nearby = false;
    // Any of the nine pixels around the click may match, which allows one pixel of offset between
    // the pointer and the point sampled.
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            nearby = nearby || (view->picture().pixel(middle + QPoint(dx, dy)) & 0xFFFFFFu) == sampled;
    EXPECT_TRUE(nearby) << std::hex << sampled << " is not what the view shows there";
    Mixer::State().somethingChanged = false;
}

TEST_F(MixerWindow, ASwatchClickPicksItsColourAndAShiftClickStoresTheCurrentOne) {
    QDockWidget* mixer = OpenMixer();
    ASSERT_NE(mixer, nullptr);
    auto* grid = mixer->findChild<UI::MixerSwatchGrid*>();
    ASSERT_NE(grid, nullptr);
    screen_check::Settle();
    // The program made the swatches at start-up: the grid shows all 42.
    ASSERT_EQ(grid->swatches().size(), 42u);
    MixerSwatchColours& swatches = MixerSwatchColours::instance();
    // Serves twice: as the colour the plain click must pick, and as the value put back at the end,
    // since the swatches are shared by the whole program.
    const unsigned int kept = swatches.GetColour(5);
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellRect(5).center());
    ASSERT_NE(Zantiq::Orvella::Color::CurrentColor::instance().activeRGB, nullptr);
    EXPECT_EQ(*Zantiq::Orvella::Color::CurrentColor::instance().activeRGB & 0xFFFFFFu, kept & 0xFFFFFFu);

    // After the plain click the current colour equals the swatch's own, so storing it would change
    // nothing; a different colour makes the store visible.
    Zantiq::Orvella::Color::CurrentColor::instance().set_color_rgb(0x102030u, true);
    QTest::mouseClick(grid, Qt::LeftButton, Qt::ShiftModifier, grid->cellRect(5).center());
    EXPECT_EQ(swatches.GetColour(5), 0x102030u);
    EXPECT_EQ(grid->swatches()[5].rgb, 0x102030u) << "the grid shows the stored colour";
    swatches.SetColour(5, kept);
    Mixer::State().somethingChanged = false;
}

TEST_F(MixerWindow, KeysHeldOverThePadSwitchItsToolWhileTheyAreHeld) {
    QDockWidget* mixer = OpenMixer();
    ASSERT_NE(mixer, nullptr);
    auto* pad = mixer->findChild<UI::MixerPadView*>();
    ASSERT_NE(pad, nullptr);
    screen_check::Settle();
    chooseTool(*mixer, 0);
    // The enter event is built by hand, as the test does not move the real pointer. The leave
    // event at the end undoes it.
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), pad->mapToGlobal(QPointF(10, 10)));
    QApplication::sendEvent(pad, &enter);
    EXPECT_EQ(pad->cursor().shape(), Qt::CrossCursor) << "the oil paint cursor";

    // Option: the sample tool while it is held.
    QTest::keyPress(pad, Qt::Key_Alt, Qt::AltModifier);
    // The tool reported is the one in force, not the one chosen in the pop-up, so a held key shows
    // here and its release must bring back 0.
    EXPECT_EQ(CColorMixCanvas::GetMixerPaletteTool(), 2);
    QTest::keyRelease(pad, Qt::Key_Alt, Qt::NoModifier);
    EXPECT_EQ(CColorMixCanvas::GetMixerPaletteTool(), 0);
    // The space bar: the pan tool and its hand.
    QTest::keyPress(pad, Qt::Key_Space);
    EXPECT_EQ(CColorMixCanvas::GetMixerPaletteTool(), 5);
    EXPECT_EQ(pad->cursor().shape(), Qt::OpenHandCursor);
    QTest::keyRelease(pad, Qt::Key_Space);
    EXPECT_EQ(CColorMixCanvas::GetMixerPaletteTool(), 0);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(pad, &leave);
}

TEST_F(MixerWindow, ToolsReadTheKeysHeldNow) {
    Tools::IToolEnvironment& keys = Tools::ToolEnvironment::get();
    window().activateWindow();
    QWidget* target = view;
    EXPECT_FALSE(keys.IsSpaceDown());
    QTest::keyPress(target, Qt::Key_Space, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_TRUE(keys.IsSpaceDown());
    // Both modifiers came with the space press: Control reads as the command key and Alt as the
    // option key.
    EXPECT_EQ(keys.CurrentModifiers() & Tools::kModifierMask, Tools::kCommandKey | Tools::kOptionKey);
    QTest::keyRelease(target, Qt::Key_Space);
    EXPECT_FALSE(keys.IsSpaceDown());
    // The second click carries no modifiers, so the Shift of the first must not linger in what the
    // tools read.
    QTest::keyClick(target, Qt::Key_F19, Qt::ShiftModifier);
    QTest::keyClick(target, Qt::Key_F19);
    EXPECT_EQ(keys.CurrentModifiers() & Tools::kModifierMask, 0u) << "nothing is held any more";
    EXPECT_FALSE(keys.IsSpaceDown());
}

// Red paint on the pad, multi-sampled, charges the brush: a Round Bristle
// stroke played next paints the mixer's red although the current colour is
// green; and "New Colour Set Mixer Pad" makes a set of the pad's colours, as
// many as the dialog asked for.
TEST_F(MixerWindow, MultiSamplingChargesTheBrushAndThePadMakesAColourSet) {
    QDockWidget* mixer = OpenMixer();
    ASSERT_NE(mixer, nullptr);
    auto* pad = mixer->findChild<UI::MixerPadView*>();
    ASSERT_NE(pad, nullptr);
    screen_check::Settle();
    // Starts from a cleared pad, so that older paint cannot mix into the red and push it past the
    // limits checked below.
    CColorMixCanvas::DoMixerPaletteClear(true);
    chooseTool(*mixer, 0);
    Zantiq::Orvella::Color::CurrentColor::instance().set_color_rgb(0xD01010u, true);
    const QPoint middle(pad->width() / 2, pad->height() / 2);
    // Five strokes at offsets -12, -6, 0, 6 and 12, each 100 pixels long, build a band of red
    // around the point sampled later rather than a single thin line.
    for (int dy = -12; dy <= 12; dy += 6)
        DragOn(pad, middle + QPoint(-50, dy), middle + QPoint(50, dy), {}, 24);

    chooseTool(*mixer, 3);
    // The order matters: a colour change empties the wells, so green has to be set before the
    // click that charges them. Green also makes a stroke that ignores the wells easy to tell
    // apart.
    Zantiq::Orvella::Color::CurrentColor::instance().set_color_rgb(0x10C010u, true);
    ASSERT_FALSE(Brush::MixerBrushWells::get().charge_well_from_mixer())
        << "a colour change empties the wells";
    QTest::mouseClick(pad, Qt::LeftButton, {}, middle);
    ASSERT_TRUE(Brush::MixerBrushWells::get().charge_well_from_mixer());
    const uint32_t centre = Brush::MixerBrushWells::get().mixer_well_color(0, 0);
    // The paint was red 208, green 16; the limits of 150 and 80 leave room for mixing, while the
    // current green (red 16, green 192) would fail both.
    EXPECT_GT(centre >> 24, 200u) << std::hex << centre;
    EXPECT_GT((centre >> 16) & 0xFF, 150u) << std::hex << centre;
    EXPECT_LT((centre >> 8) & 0xFF, 80u) << std::hex << centre;

    // The script sets no colour, because that would empty the wells just charged.
    const std::string script = scratch.write(
        "charged.txt", "is_orvella_3\nscript_version_number version 15\n"
                       "variant \"Orvella Brushes\" \"Bristle Oils\" \"Round Bristle\"\nstroke_start\n"
                       "pnt x 40.0 y 60.0 time 100 prs 1.0\npnt x 80.0 y 60.0 time 101 prs 1.0\n"
                       "pnt x 120.0 y 60.0 time 102 prs 1.0\npnt x 160.0 y 60.0 time 103 prs 1.0\nstroke_end\n");
    ASSERT_EQ(shell->handle({"play", script}), "");
    int reddish = 0, greenish = 0;
    const std::vector<uint32_t> pixels = screen_check::Composite(document);
    for (uint32_t p : pixels) {
        const int r = int((p >> 16) & 0xFF), g = int((p >> 8) & 0xFF), b = int(p & 0xFF);
        // A channel must lead both others by more than 60: 208,16,16 counts as reddish and
        // 16,192,16 as greenish, while white, grey and black paper count as neither.
        if (r > g + 60 && r > b + 60) ++reddish;
        if (g > r + 60 && g > b + 60) ++greenish;
    }
    EXPECT_GT(reddish, 20) << "the stroke paints the mixer's paint";
    EXPECT_EQ(greenish, 0) << "not the current colour";

    const size_t setsBefore = Color::ColorSets::instance().sets.size();
    // Registered before the menu item is triggered, because the dialog is answered while trigger()
    // runs. The 8 set here is the upper limit checked on the new set's size.
    WhenDialogShows([](QDialog& dialog) {
        for (QSlider* slider : dialog.findChildren<QSlider*>()) slider->setValue(8);
        dialog.accept();
    });
    auto* menuButton = mixer->findChild<QToolButton*>(QStringLiteral("MixerBar|Menu"));
    ASSERT_NE(menuButton, nullptr);
    emit menuButton->menu()->aboutToShow();
    QAction* make = menuButton->menu()->findChild<QAction*>(QStringLiteral("MenuMixerPal|New_Color_Set_Mixer_Pad"));
    ASSERT_NE(make, nullptr);
    make->trigger();
    EXPECT_EQ(dialogsShown, 1);
    Color::ColorSets& sets = Color::ColorSets::instance();
    ASSERT_EQ(sets.sets.size(), setsBefore + 1) << "a new set";
    const auto& made = sets.currentSet().entries;
    EXPECT_GE(made.size(), 2u) << "the background and the red at least";
    EXPECT_LE(made.size(), 8u);
    bool red = false;
    // Uses the same limits as the well's colour. A grey or white entry cannot pass, since its
    // equal channels are never above 150 and below 80 at once.
    for (const auto& e : made) red = red || (((e.colour >> 16) & 0xFF) > 150 && ((e.colour >> 8) & 0xFF) < 80);
    EXPECT_TRUE(red) << "the pad's red is in the set";
    Mixer::State().somethingChanged = false;
}

} // namespace
