// The wheel and the keys over the panels in the started program: the wheel
// over a drop-down that does not have the keyboard (the toolbox's screen
// mode, a property bar's pop-up) leaves it as it is, and changes it once a
// click has given it the keyboard; after a click in a panel (a list, a
// slider, the layers) a tool's key still chooses the tool, and letters
// typed into a text on the canvas go on into the text.
#include "window_fixture.h"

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

// A tool's key reaches the window wherever a click in a panel left the
// keyboard (a list, a slider, the layers): T chooses the text tool, B the
// brush again.
TEST_F(PanelInput, AToolsKeyChoosesItAfterAClickInAPanel) {
    window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    QDockWidget* brushes = window().palette("Brushes");
    QDockWidget* layers = window().palette("Layers");
    ASSERT_TRUE(brushes && layers);
    auto* variants = brushes->findChild<QListWidget*>(QStringLiteral("brush-variant-list"));
    auto* categories = brushes->findChild<QListWidget*>(QStringLiteral("brush-category-list"));
    auto* opacity = layers->findChild<QSlider*>(QStringLiteral("layer-opacity"));
    ASSERT_TRUE(variants && categories && opacity);
    QWidget* const clicked[] = {variants->viewport(), categories->viewport(), opacity, panel};
    for (QWidget* target : clicked) {
        SCOPED_TRACE(target->parentWidget() ? target->parentWidget()->objectName().toStdString()
                                            : target->objectName().toStdString());
        ASSERT_TRUE(Tools::set_tool(Tools::kBrushToolNumber));
        // A click where a painter clicks it: a list's first row, the middle of the rest.
        const QPoint at = target == variants->viewport() || target == categories->viewport()
                              ? QPoint(8, 8)
                              : QPoint(target->width() / 2, target->height() / 2);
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

} // namespace
