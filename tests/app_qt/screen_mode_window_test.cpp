// The toolbox's screen-mode choice and button in the program on screen: the
// button switches the chosen mode; the single-document view cannot be
// switched while the presentation mode is on, and the presentation mode
// ends the single-document view.
#include "window_fixture.h"

#include "document_qt/qt_doc_window.h"
#include "document/edit_area.h"
#include "document/edit_commands.h"

#include <QComboBox>
#include <QDockWidget>
#include <QPushButton>

#include <tuple>

namespace screen_mode_window_test {
namespace {

using window_test::WindowTest;

class ScreenModeWindow : public WindowTest {
protected:
    static bool SingleDocumentView() { return Zantiq::Orvella::Document::single_document_view_source().getValue(); }
    // Chooses the mode in the toolbox and clicks its button.
    void Switch(int mode) {
        QDockWidget* toolbox = window().palette("Toolbox");
        ASSERT_NE(toolbox, nullptr);
        auto* choice = toolbox->findChild<QComboBox*>();
        ASSERT_NE(choice, nullptr);
        choice->setCurrentIndex(mode);
        QPushButton* button = nullptr;
        for (QPushButton* b : toolbox->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("Switch Screen Mode")) button = b;
        ASSERT_NE(button, nullptr);
        button->click();
        screen_check::Settle();
    }
};

TEST_F(ScreenModeWindow, TheToolboxButtonSwitchesTheChosenMode) {
    NewDocumentInView(120, 80);
    ASSERT_FALSE(window().presenting());
    ASSERT_FALSE(SingleDocumentView());
    auto frame = [] {
        auto* area = Zantiq::Orvella::Document::EditArea::GetCurrent();
        auto* w = area ? dynamic_cast<Zantiq::Orvella::Document::QtUi::DocWindow*>(area->getWindow()) : nullptr;
        return w ? w->getContentFrame() : Rect{};
    };
    const Rect ordinary = frame();

    Switch(0);
    EXPECT_TRUE(SingleDocumentView());
    // The presentation mode ends the single-document view.
    Switch(1);
    EXPECT_TRUE(window().presenting());
    EXPECT_FALSE(SingleDocumentView());
    // While presenting, the single-document view does not switch.
    Switch(0);
    EXPECT_TRUE(window().presenting());
    EXPECT_FALSE(SingleDocumentView());
    Switch(1);
    EXPECT_FALSE(window().presenting());
    // Back to the frame from before the single-document view.
    const Rect back = frame();
    EXPECT_EQ(std::tie(back.top, back.left, back.bottom, back.right),
              std::tie(ordinary.top, ordinary.left, ordinary.bottom, ordinary.right));
    Switch(0);
    EXPECT_TRUE(SingleDocumentView());
    Switch(0);
    EXPECT_FALSE(SingleDocumentView());
    EXPECT_EQ(screen_check::CanvasMismatch(document), "");
}

} // namespace
} // namespace screen_mode_window_test
