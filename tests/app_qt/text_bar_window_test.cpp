// The text tool's property bar in the window: its font menu lists every
// listed font and a font chosen there sets the clicked text's font, which
// Edit > Undo takes back; its curve pop-up sets the text on its curve and
// enables the position on the curve; the screen shows the document after
// them.
#include "window_fixture.h"

#include "picture/canvas.h"
#include "picture/layers_neighbour.h"
#include "platform/font/kvo_font.h"
#include "shapekernel/font_cache.h"
#include "text/text_controls.h"
#include "text/text_object.h"
#include "tools/shape_tool.h"
#include "tools/tool_numbers.h"
#include "tools/tool_selector.h"

#include <QComboBox>
#include <QDockWidget>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <vector>

namespace {

using window_test::WindowTest;
namespace Tools = Zantiq::Orvella::Tools;

class TextBarWindow : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        if (HasFatalFailure()) return;
        NewDocumentInView(400, 300);
    }
    QDockWidget* Bar() { return window().palette("TextTool"); }
    // The bar's pop-up whose tool tip (its label) is that text.
    QComboBox* Popup(const QString& label) {
        for (QComboBox* box : Bar()->findChildren<QComboBox*>())
            if (box->toolTip() == label) return box;
        return nullptr;
    }
};

TEST_F(TextBarWindow, TheFontMenuAndTheCurvePopupChangeTheClickedText) {
    window().toolButton(Tools::kTextToolNumber)->click();
    ASSERT_EQ(Tools::g_Tool().number(), Tools::kTextToolNumber);
    screen_check::Settle();
    ASSERT_NE(Bar(), nullptr);
    EXPECT_FALSE(Bar()->isHidden());
    // A click in the middle of the view makes a text layer there.
    view->setFocus();
    const QPoint middle(view->width() / 2, view->height() / 2);
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, middle);
    screen_check::Settle();
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, middle);
    screen_check::Settle();
    for (const char* key : {"W", "a", "v", "e"}) QTest::keyClicks(view, QString::fromLatin1(key));
    screen_check::Settle();
    auto* text = dynamic_cast<text_cruiser*>(document->selected_cruiser);
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(std::string(text->text->placedText.GetUTF8()), "Wave");

    auto* fonts = Bar()->findChild<QComboBox*>(QStringLiteral("text-font-source"));
    ASSERT_NE(fonts, nullptr) << "the bar has its font menu";
    const std::vector<CFont*>& listed = text_layers::TextToolControls::instance().fonts();
    ASSERT_EQ(fonts->count(), int(listed.size()));
    ASSERT_GT(fonts->count(), 1);
    int other = -1;
    for (int row = 0; row < fonts->count(); ++row) {
        EXPECT_EQ(fonts->itemText(row).toStdString(), std::string(listed[size_t(row)]->PlatformFont()->Name().GetUTF8()));
        if (listed[size_t(row)] != text->text->font) other = row;
    }
    ASSERT_GE(other, 0);
    CFont* const before = text->text->font;
    fonts->setCurrentIndex(other); // the user picks a font
    screen_check::Settle();
    EXPECT_EQ(text->text->font, listed[size_t(other)]);
    Menu("MenuEdit|Undo");
    screen_check::Settle();
    EXPECT_EQ(text->text->font, before) << "one undo step";

    QComboBox* curve = Popup(QStringLiteral("Curve"));
    ASSERT_NE(curve, nullptr);
    QSlider* centering = nullptr;
    for (QSlider* slider : Bar()->findChildren<QSlider*>())
        if (slider->toolTip() == QStringLiteral("Position on Curve")) centering = slider;
    ASSERT_NE(centering, nullptr);
    EXPECT_FALSE(centering->isEnabled()) << "no position on a straight baseline";
    curve->setCurrentIndex(curve->findData(QVariant(2))); // the user picks a curve style
    screen_check::Settle();
    EXPECT_EQ(text->text->curveMode, 2) << "the text is on its curve";
    EXPECT_TRUE(centering->isEnabled());
    // Without the text tool's box over it, the screen shows the document.
    Neighbour<ILayersModel>::get().set_floating_picture(document, nullptr, true, true);
    text->selected = false;
    window().toolButton(Tools::kBrushToolNumber)->click();
    screen_check::SettleThrottledRedraws(view);
    EXPECT_EQ(Mismatch(), "");
}

} // namespace
