// The colour mixer in the started window: the Window menu shows the Mixer
// palette with its pad view and swatches, and the tools read the keys held
// on the keyboard (the modifiers and the space bar) as the window system
// tells them.
#include "platform/ui/keyboard_state.h"
#include "tools/tool.h"
#include "ui/mixer_widgets.h"

#include <QDockWidget>
#include <QToolButton>

#include "window_fixture.h"

namespace {

using namespace Zantiq::Orvella;

using MixerWindow = window_test::WindowTest;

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
}

TEST_F(MixerWindow, ToolsReadTheKeysHeldNow) {
    Tools::IToolEnvironment& keys = Tools::ToolEnvironment::get();
    window().activateWindow();
    QWidget* target = view;
    EXPECT_FALSE(keys.IsSpaceDown());
    QTest::keyPress(target, Qt::Key_Space, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_TRUE(keys.IsSpaceDown());
    EXPECT_EQ(keys.CurrentModifiers() & Tools::kModifierMask, Tools::kCommandKey | Tools::kOptionKey);
    QTest::keyRelease(target, Qt::Key_Space);
    EXPECT_FALSE(keys.IsSpaceDown());
    QTest::keyClick(target, Qt::Key_F19, Qt::ShiftModifier);
    QTest::keyClick(target, Qt::Key_F19);
    EXPECT_EQ(keys.CurrentModifiers() & Tools::kModifierMask, 0u) << "nothing is held any more";
    EXPECT_FALSE(keys.IsSpaceDown());
}

} // namespace
