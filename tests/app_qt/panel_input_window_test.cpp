// The wheel and the keys over the panels in the started program: the wheel
// over a drop-down that does not have the keyboard (the toolbox's screen
// mode, a property bar's pop-up) leaves it as it is, and changes it once a
// click has given it the keyboard; after a click in a panel (a slider, the
// layers) a tool's key still chooses the tool, while letters typed into the
// brush selector's lists find a row by its name, and letters typed into a
// text on the canvas go on into the text.
#include "session_replay_fixture.h"

#include "text/text_object.h"
#include "tools/shape_tool.h"
#include "tools/tool_numbers.h"
#include "tools/tool_selector.h"

#include <QComboBox>
#include <QDockWidget>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QWheelEvent>

namespace Picture = Zantiq::Orvella::Picture;
using session_replay::PictureDifference;

namespace {

namespace Tools = Zantiq::Orvella::Tools;

class PanelInput : public window_test::WindowTest {
protected:
    // One notch of the wheel turned down over the middle of `widget`.
    static void WheelDown(QWidget* widget) {
        const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
        QWheelEvent wheel(at, widget->mapToGlobal(at), QPoint(0, -120), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(widget, &wheel);
    }
    QComboBox* ScreenMode() {
        QDockWidget* toolbox = window().palette("Toolbox");
        return toolbox ? toolbox->findChild<QComboBox*>(QStringLiteral("current-screen-mode-flyout-button")) : nullptr;
    }
};

TEST_F(PanelInput, TheWheelChangesOnlyADropDownThatHasTheKeyboard) {
    QComboBox* mode = ScreenMode();
    ASSERT_NE(mode, nullptr);
    mode->setCurrentIndex(0);
    view->setFocus();
    ASSERT_FALSE(mode->hasFocus());
    WheelDown(mode);
    EXPECT_EQ(mode->currentIndex(), 0) << "the wheel passing over the toolbox leaves the screen mode";
    EXPECT_EQ(mode->focusPolicy(), Qt::StrongFocus) << "the wheel gives it no keyboard";

    // A bar's pop-up too: the paint bucket's.
    window().toolButton(30)->click();
    screen_check::Settle();
    QDockWidget* bar = window().palette("PaintBucket");
    ASSERT_NE(bar, nullptr);
    const QList<QComboBox*> popups = bar->findChildren<QComboBox*>();
    ASSERT_FALSE(popups.isEmpty());
    for (QComboBox* popup : popups) {
        if (popup->count() < 2) continue;
        popup->setCurrentIndex(0);
        WheelDown(popup);
        EXPECT_EQ(popup->currentIndex(), 0) << popup->toolTip().toStdString();
    }

    // Clicked, it has the keyboard, and the wheel chooses.
    window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    mode->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(mode->hasFocus());
    WheelDown(mode);
    EXPECT_EQ(mode->currentIndex(), 1);
    mode->setCurrentIndex(0);
}

// A tool's key reaches the window wherever a click in a panel's controls
// left the keyboard (a slider, the layers): T chooses the text tool, B the
// brush again. (The brush selector's lists keep their letters: see
// PanelTypeAhead.)
TEST_F(PanelInput, AToolsKeyChoosesItAfterAClickInAPanel) {
    window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    QDockWidget* layers = window().palette("Layers");
    ASSERT_NE(layers, nullptr);
    auto* opacity = layers->findChild<QSlider*>(QStringLiteral("layer-opacity"));
    ASSERT_NE(opacity, nullptr);
    QWidget* const clicked[] = {opacity, panel};
    for (QWidget* target : clicked) {
        SCOPED_TRACE(target->objectName().toStdString());
        ASSERT_TRUE(Tools::set_tool(Tools::kBrushToolNumber));
        const QPoint at(target->width() / 2, target->height() / 2);
        QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, at);
        screen_check::Settle();
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, Qt::Key_T);
        screen_check::Settle();
        EXPECT_EQ(Tools::g_Tool().number(), Tools::kTextToolNumber)
            << "T typed at " << focus->metaObject()->className() << " " << focus->objectName().toStdString();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_B);
        screen_check::Settle();
        EXPECT_EQ(Tools::g_Tool().number(), Tools::kBrushToolNumber);
    }
}

// Letters typed into a text on the canvas after a click in a panel go on
// into the text: the tools' keys among them (T, X) neither choose a tool
// nor end the typing. A panel's text field keeps its own letters.
TEST_F(PanelInput, TypingIntoATextGoesOnAfterAClickInAPanel) {
    NewDocumentInView(400, 300);
    window().toolButton(Tools::kTextToolNumber)->click();
    screen_check::Settle();
    view->setFocus();
    const QPoint middle(view->width() / 2, view->height() / 2);
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, middle);
    screen_check::Settle();
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, middle);
    screen_check::Settle();
    QTest::keyClicks(view, QStringLiteral("Wa"));
    screen_check::Settle();
    auto* text = dynamic_cast<Picture::text_cruiser*>(document->selected_cruiser);
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(std::string(text->text->placedText.GetUTF8()), "Wa");

    QDockWidget* papers = window().palette("Papers");
    ASSERT_NE(papers, nullptr);
    auto* list = papers->findChild<QListWidget*>();
    ASSERT_NE(list, nullptr);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(8, 8));
    screen_check::Settle();
    ASSERT_EQ(QApplication::focusWidget(), list) << "the click gave the list the keyboard";
    for (const QChar letter : QStringLiteral("ve Tx"))
        QTest::keyClick(QApplication::focusWidget(), letter.toLatin1());
    screen_check::Settle();
    EXPECT_EQ(Tools::g_Tool().number(), Tools::kTextToolNumber) << "no tool's key was taken";
    text = dynamic_cast<Picture::text_cruiser*>(document->selected_cruiser);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text->text->placedText.GetUTF8()), "Wave Tx");

    // The brush search's field keeps what is typed into it.
    QDockWidget* searchPanel = window().palette("Search");
    ASSERT_NE(searchPanel, nullptr);
    if (searchPanel->isHidden()) Menu("MenuWindow|Search");
    auto* search = searchPanel->findChild<QLineEdit*>(QStringLiteral("searchcontroller.querystring"));
    ASSERT_NE(search, nullptr);
    search->setFocus();
    QTest::keyClicks(search, QStringLiteral("oil"));
    EXPECT_EQ(search->text(), QStringLiteral("oil"));
    EXPECT_EQ(std::string(text->text->placedText.GetUTF8()), "Wave Tx");
    search->clear();
}

class PanelTypeAhead : public session_replay::SessionReplayWindow {};

// Letters typed into the brush selector's category list or variant grid,
// after a click in it, find the row whose name they begin, tool keys among
// them (W, T, I, B, G): the brush tool stays, and what the find chooses is
// recorded as a click on the row records it, so that the strokes painted
// with the variants found replay to the window's picture.
TEST_F(PanelTypeAhead, LettersTypedInTheBrushSelectorsListsFindARowAndReplay) {
    ASSERT_NO_FATAL_FAILURE(NewDocumentInView(240, 180));
    window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    ASSERT_NO_FATAL_FAILURE(ChooseVariant(QStringLiteral("Basic Round"), QStringLiteral("Round")));
    ASSERT_NO_FATAL_FAILURE(ChooseTool(Tools::kBrushToolNumber));
    Menu("MenuScriptsPal|Record_Script");
    ASSERT_TRUE(script_recording().full_recording);
    struct Case {
        QListWidget* list;
        const char* typed;
        const char* found;
    };
    const Case cases[] = {{categories, "water", "Watercolor"},
                          {categories, "imp", "Impasto"},
                          {variants, "gr", "Grainy Depth"},
                          {categories, "bl", "Blenders"},
                          {categories, "TB", "Blenders"}}; // found nothing: taken all the same
    int y = -70;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // A find begins afresh after the list's pause between keys.
        QTest::qWait(QApplication::keyboardInputInterval() + 100);
        QTest::mouseClick(c.list->viewport(), Qt::LeftButton, Qt::NoModifier,
                          c.list->visualItemRect(c.list->currentItem()).center());
        screen_check::Settle();
        ASSERT_EQ(QApplication::focusWidget(), c.list) << "the click gave the list the keyboard";
        for (const char* k = c.typed; *k != 0; ++k) QTest::keyClick(c.list, *k);
        screen_check::Settle();
        ASSERT_NE(c.list->currentItem(), nullptr);
        EXPECT_EQ(c.list->currentItem()->text().toStdString(), c.found);
        EXPECT_EQ(Tools::g_Tool().number(), Tools::kBrushToolNumber) << "no tool's key was taken";
        Stroke({-90, y}, {80, y + 10});
        y += 30;
    }
    PictureDifference d;
    const std::string text = ReplayedDiffers(d);
    EXPECT_EQ(d.pixels, 0) << "pixels differ, by up to " << d.most << "/255; the recording:\n" << text;
    EXPECT_NE(text.find("variant \"Orvella Brushes\" \"Impasto\" \"Grainy Depth\""), std::string::npos) << text;
}

} // namespace
