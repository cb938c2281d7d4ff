// The text tool's property bar in the window: its font menu lists every
// listed font and a font chosen there sets the clicked text's font, which
// Edit > Undo takes back; its curve pop-up sets the text on its curve and
// enables the position on the curve; the screen shows the document after
// them, and a text made smaller from the bar leaves nothing where it was. Its
// size slider shows points, takes keys, a typed size and a short drag. A
// bar wider than the window scrolls with its row in view, and the whole bar
// fits a window of a 1920-pixel screen.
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
#include <QLabel>
#include <QLineEdit>
#include <QStyleOptionSlider>
#include <QPushButton>
#include <QDockWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <vector>

namespace Text = Zantiq::Orvella::Text;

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
    // Before any text, the font menu already shows the font a text gets.
    if (auto* menu = Bar()->findChild<QComboBox*>(QStringLiteral("text-font-source")))
        EXPECT_EQ(menu->currentIndex(), Text::TextToolControls::instance().font_index - 1);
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
    const std::vector<CFont*>& listed = Text::TextToolControls::instance().fonts();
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
        if (slider->toolTip() == QStringLiteral("Position")) centering = slider;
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

// A text made smaller from the bar leaves nothing on screen where it was: its
// font for a narrower one, its size lowered.
TEST_F(TextBarWindow, ASmallerTextLeavesNothingWhereItWas) {
    const std::vector<CFont*>& listed = Text::TextToolControls::instance().fonts();
    const auto row_of = [&](const char* name) {
        for (size_t row = 0; row < listed.size(); ++row)
            if (std::string(listed[row]->PlatformFont()->Name().GetUTF8()) == name) return int(row);
        return -1;
    };
    const int wide = row_of("DejaVu Sans"), narrow = row_of("DejaVu Sans Condensed");
    ASSERT_GE(wide, 0);
    ASSERT_GE(narrow, 0);
    // The current text layer, as the layers panel makes one current; the
    // bar's controls are worked with the brush current, so that no text box
    // lies over the view.
    const int at[2] = {40 * 65536, 150 * 65536};
    text_cruiser* t = new_text(at, document, nullptr);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->text->ChangeFont(listed[size_t(wide)]), 1);
    t->text->SetPointSize(40.0f);
    t->text->ChangeText(TKvoStringUTF8("Narrowing"));
    t->text->UpdateFloaterBounds();
    insqueue(document->children.prev, &t->link);
    Neighbour<ILayersModel>::get().set_floating_picture(document, t, true, true);
    panel->rebuild();
    document->Invalidate();
    screen_check::SettleThrottledRedraws(view);
    ASSERT_EQ(Mismatch(), "");

    auto* fonts = Bar()->findChild<QComboBox*>(QStringLiteral("text-font-source"));
    ASSERT_NE(fonts, nullptr);
    const int right = t->bounds.right;
    fonts->setCurrentIndex(narrow);
    screen_check::SettleThrottledRedraws(view);
    ASSERT_EQ(t->text->font, listed[size_t(narrow)]);
    ASSERT_LT(t->bounds.right, right - 10) << "the text is narrower";
    EXPECT_EQ(Mismatch(), "") << "a narrower font";

    QSlider* size = nullptr;
    for (QSlider* slider : Bar()->findChildren<QSlider*>())
        if (slider->toolTip() == QStringLiteral("Size")) size = slider;
    ASSERT_NE(size, nullptr);
    size->setValue(12); // points
    screen_check::SettleThrottledRedraws(view);
    ASSERT_FLOAT_EQ(t->text->pointSize, 12.0f);
    EXPECT_EQ(Mismatch(), "") << "a smaller size";
}

// The size slider shows the size in points and moves a point a key (ten a
// page), a typed size sets it, and a 30-pixel drag leaves the letters
// within the canvas; the text's letters follow each change.
TEST_F(TextBarWindow, TheSizeSliderShowsItsPointsAndTakesKeysATypedSizeAndAShortDrag) {
    window().toolButton(Tools::kTextToolNumber)->click();
    screen_check::Settle();
    view->setFocus();
    const QPoint middle(view->width() / 2, view->height() / 2);
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, middle);
    screen_check::Settle();
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, middle);
    screen_check::Settle();
    QTest::keyClicks(view, QStringLiteral("Hi"));
    screen_check::Settle();
    auto* text = dynamic_cast<text_cruiser*>(document->selected_cruiser);
    ASSERT_NE(text, nullptr);

    QSlider* size = window_test::SliderWithTip(Bar(), QStringLiteral("Size"));
    ASSERT_NE(size, nullptr);
    QLabel* number = nullptr;
    for (QLabel* label : size->parentWidget()->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
        number = label;
    ASSERT_NE(number, nullptr);
    size->setValue(24);
    screen_check::Settle();
    ASSERT_FLOAT_EQ(text->text->pointSize, 24.0f);
    EXPECT_EQ(number->text(), QStringLiteral("24"));

    // The keys: a point a press, ten a page.
    size->setFocus();
    for (int press = 0; press < 3; ++press) QTest::keyClick(size, Qt::Key_Right);
    screen_check::Settle();
    EXPECT_FLOAT_EQ(text->text->pointSize, 27.0f);
    EXPECT_EQ(number->text(), QStringLiteral("27"));
    QTest::keyClick(size, Qt::Key_PageDown);
    screen_check::Settle();
    EXPECT_FLOAT_EQ(text->text->pointSize, 17.0f);

    // A typed size.
    QTest::mouseClick(number, Qt::LeftButton);
    auto* typed = number->findChild<QLineEdit*>();
    ASSERT_NE(typed, nullptr);
    typed->selectAll();
    QTest::keyClicks(typed, QStringLiteral("48"));
    QTest::keyClick(typed, Qt::Key_Return);
    screen_check::Settle();
    EXPECT_FLOAT_EQ(text->text->pointSize, 48.0f);
    EXPECT_EQ(number->text(), QStringLiteral("48"));

    // A 30-pixel drag of its handle, from a small size.
    size->setValue(12);
    screen_check::Settle();
    QStyleOptionSlider option;
    option.initFrom(size);
    option.orientation = size->orientation();
    option.minimum = size->minimum();
    option.maximum = size->maximum();
    option.sliderPosition = option.sliderValue = size->value();
    const QRect handle = size->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, size);
    window_test::WindowTest::DragOn(size, handle.center(), handle.center() + QPoint(30, 0));
    screen_check::Settle();
    EXPECT_GT(text->text->pointSize, 12.0f) << "the drag moved it";
    EXPECT_LT(text->bounds.bottom - text->bounds.top, document->height) << "at " << text->text->pointSize << " points";
    Menu("MenuEdit|Undo");
}

// In a window narrower than the bar, the bar scrolls sideways with its whole
// row in view above the scroll bar, and its sliders keep a usable length.
TEST_F(TextBarWindow, ABarWiderThanTheWindowScrollsWithItsRowInView) {
    window().resize(900, window().height());
    window().toolButton(Tools::kTextToolNumber)->click();
    screen_check::Settle();
    auto* scroller = Bar()->findChild<QScrollArea*>(QStringLiteral("TextTool-scroller"));
    ASSERT_NE(scroller, nullptr);
    ASSERT_TRUE(scroller->horizontalScrollBar()->isVisible()) << "the bar is wider than the window";
    EXPECT_GE(scroller->viewport()->height(), scroller->widget()->minimumSizeHint().height())
        << "the scroll bar lies under the row, not over it";
    for (QSlider* slider : Bar()->findChildren<QSlider*>())
        EXPECT_GE(slider->width(), 64) << slider->toolTip().toStdString();
}

// The bar's whole row, its colour button and reset included, needs no more
// room than a window on a 1920-pixel screen has (its frame aside), so there
// it shows whole, with no sideways scrolling.
TEST_F(TextBarWindow, TheWholeBarFitsAWindowOnA1920PixelScreen) {
    window().toolButton(Tools::kTextToolNumber)->click();
    screen_check::Settle();
    QDockWidget* bar = Bar();
    auto* scroller = bar->findChild<QScrollArea*>(QStringLiteral("TextTool-scroller"));
    ASSERT_NE(scroller, nullptr);
    ASSERT_TRUE(bar->isVisible());
    // What the dock takes beside its row: its grip and margins.
    const int around = bar->width() - scroller->viewport()->width();
    const int needed = scroller->widget()->minimumSizeHint().width() + around;
    EXPECT_LE(needed, 1920 - 16) << "the row needs " << needed << " pixels";
}

} // namespace
